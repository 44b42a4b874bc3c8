#include "impressos/U_Leiaute_Cheque.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/DataSet.h"
#include "platform/textprint/RDprint.h"

namespace {

QString Asteriscos(int n) { return ReplicaCaractere(u'*', n); }

// One line of the words from position p: its characters up to the last
// position; when the words end inside the line, one position is skipped,
// the next fills with "*" up to the fill limit and closes the line.
QString Trecho(const QString& w, int p, int ultima, int limite, bool& fechada) {
    QString linha;
    int alemDoFim = 0;
    fechada = false;
    for (; p <= ultima && alemDoFim < 2; ++p) {
        if (p <= w.size()) {
            linha += w[p - 1];
        } else if (++alemDoFim == 2) {
            linha += Asteriscos(limite - p) + u')';
            fechada = true;
        }
    }
    return linha;
}

}  // namespace

TGeometriaCheque TGeometriaCheque::DaLinha(TDataSet& banco) {
    auto n = [&](const char* campo) { return int(banco.FieldByName(QString::fromLatin1(campo)).AsInteger()); };
    TGeometriaCheque g;
    g.largura = n("LARGURA");
    g.quantidadeCheques = n("QUANTIDADE_CHEQUES");
    g.quantidadeLinhas = n("QUANTIDADE_LINHAS");
    g.oitavos = n("IMPRESSAO_OITAVOS") == 1;
    g.linhaValor = n("LINHA_VALOR");
    g.colunaValor = n("COLUNA_VALOR");
    g.linhaExtenso1 = n("LINHA_EXTENSO1");
    g.colunaExtenso1 = n("COLUNA_EXTENSO1");
    g.linhaExtenso2 = n("LINHA_EXTENSO2");
    g.colunaExtenso2 = n("COLUNA_EXTENSO2");
    g.linhaNominal = n("LINHA_NOMINAL");
    g.colunaNominal = n("COLUNA_NOMINAL");
    g.linhaData = n("LINHA_DATA");
    g.colunaData = n("COLUNA_DATA");
    g.linhaAno = n("LINHA_ANO");
    g.colunaAno = n("COLUNA_ANO");
    return g;
}

TLinhasExtenso LinhasExtenso(const QString& valor, const QString& palavras, bool comValor) {
    const int n = int(palavras.size());
    // Where the first line ends and the second's fill stops.
    const int fim1 = comValor ? 52 - int(valor.size()) : 55;
    const int limite2 = comValor ? 107 - int(valor.size()) : 110;
    bool fechada = false;
    TLinhasExtenso linhas;
    linhas.linha1 = (comValor ? u'(' + valor + QStringLiteral(")(") : QStringLiteral("(")) +
                    Trecho(palavras, 1, fim1, fim1, fechada);
    if (fechada) {
        // A line closed with no fill leaves one more "*" for the second.
        const int base = comValor ? 57 : 54;
        linhas.linha2 = u'(' + Asteriscos(n == fim1 - 2 ? base + 1 : base) + u')';
    } else {
        linhas.linha2 = Trecho(palavras, fim1 + 1, 110, limite2, fechada);
    }
    return linhas;
}

void PreparaFolha(TRDprint& impressora, const TGeometriaCheque& g, bool linhasPorPolegada) {
    if (linhasPorPolegada) impressora.TamanhoQteLPP = g.oitavos ? TLinhasPorPolegada::Oito : TLinhasPorPolegada::Seis;
    impressora.TamanhoQteColunas = g.largura * g.quantidadeCheques;
    impressora.TamanhoQteLinhas = g.quantidadeLinhas;
}

void ImprimeFace(TRDprint& impressora, const TGeometriaCheque& g, int posicao, const TFaceCheque& face) {
    const int deslocamento = g.largura * posicao;
    const QString valor = FormatFloat(QStringLiteral("###,###,##0.00"), face.valor);
    impressora.Imp(g.linhaValor, g.colunaValor + deslocamento, u'(' + valor + u')');
    const TLinhasExtenso extenso = LinhasExtenso(valor, face.palavras.toUpper(), face.comValor);
    impressora.Imp(g.linhaExtenso1, g.colunaExtenso1 + deslocamento, extenso.linha1);
    impressora.Imp(g.linhaExtenso2, g.colunaExtenso2 + deslocamento, extenso.linha2);
    impressora.Imp(g.linhaNominal, g.colunaNominal + deslocamento, face.nominal + Asteriscos(55 - int(face.nominal.size())));
    const TDateParts data = DecodeDate(face.data);
    const QString mes = data.month >= 1 && data.month <= 12 ? MesExtenso(std::uint8_t(data.month)).left(9) : QString();
    impressora.Imp(g.linhaData, g.colunaData + deslocamento,
                   face.cidade + QStringLiteral(", ") + QStringLiteral("%1").arg(data.day, 2, 10, QLatin1Char('0')) +
                       QStringLiteral("    ") + mes);
    impressora.Imp(g.linhaAno, g.colunaAno + deslocamento, QStringLiteral("%1").arg(data.year, 4, 10, QLatin1Char('0')));
}

QString TextoVerso(const QList<TTituloVerso>& titulos) {
    QStringList partes;
    for (const TTituloVerso& t : titulos) {
        const bool semNumeroBanco = t.numeroTituloBanco == u"." || t.numeroTituloBanco == u"-";
        partes << t.codigoEspecie + u'-' + (semNumeroBanco ? t.numeroTitulo : t.numeroTituloBanco);
    }
    return partes.join(QStringLiteral(", "));
}

void ImprimeVerso(TRDprint& impressora, const TGeometriaCheque& g, int posicao, const QString& texto) {
    const int coluna = g.largura * posicao + 5, linha = g.linhaExtenso1;
    impressora.Imp(linha, coluna, QStringLiteral("Este cheque destina-se ao pagamento de: "));
    impressora.Imp(linha, coluna + 41, texto.left(20));
    if (texto.size() <= 20) return;
    for (int i = 0; i < 5; ++i) impressora.Imp(linha + 1 + i, coluna, texto.mid(20 + 60 * i, 60));
}
