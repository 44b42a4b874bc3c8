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
    auto n = [&](const QString& campo) { return int(banco.FieldByName(campo).AsInteger()); };
    auto posicao = [&](const char* campo) {
        const QString nome = QString::fromLatin1(campo);
        return TPosicaoCheque{n(QStringLiteral("LINHA_") + nome), n(QStringLiteral("COLUNA_") + nome)};
    };
    TGeometriaCheque g;
    g.largura = n(QStringLiteral("LARGURA"));
    g.quantidadeCheques = n(QStringLiteral("QUANTIDADE_CHEQUES"));
    g.quantidadeLinhas = n(QStringLiteral("QUANTIDADE_LINHAS"));
    g.oitavos = n(QStringLiteral("IMPRESSAO_OITAVOS")) == 1;
    g.valor = posicao("VALOR");
    g.extenso1 = posicao("EXTENSO1");
    g.extenso2 = posicao("EXTENSO2");
    g.nominal = posicao("NOMINAL");
    g.data = posicao("DATA");
    g.ano = posicao("ANO");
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
    const auto imprime = [&](const TPosicaoCheque& p, const QString& texto) {
        impressora.Imp(p.linha, p.coluna + deslocamento, texto);
    };
    const QString valor = FormatFloat(QStringLiteral("###,###,##0.00"), face.valor);
    imprime(g.valor, u'(' + valor + u')');
    const TLinhasExtenso extenso = LinhasExtenso(valor, face.palavras.toUpper(), face.comValor);
    imprime(g.extenso1, extenso.linha1);
    imprime(g.extenso2, extenso.linha2);
    imprime(g.nominal, face.nominal + Asteriscos(55 - int(face.nominal.size())));
    const TDateParts data = DecodeDate(face.data);
    const QString mes = data.month >= 1 && data.month <= 12 ? MesExtenso(std::uint8_t(data.month)).left(9) : QString();
    imprime(g.data, face.cidade + QStringLiteral(", ") + QStringLiteral("%1").arg(data.day, 2, 10, QLatin1Char('0')) +
                        QStringLiteral("    ") + mes);
    imprime(g.ano, QStringLiteral("%1").arg(data.year, 4, 10, QLatin1Char('0')));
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
    const int coluna = g.largura * posicao + 5, linha = g.extenso1.linha;
    impressora.Imp(linha, coluna, QStringLiteral("Este cheque destina-se ao pagamento de: "));
    impressora.Imp(linha, coluna + 41, texto.left(20));
    if (texto.size() <= 20) return;
    for (int i = 0; i < 5; ++i) impressora.Imp(linha + 1 + i, coluna, texto.mid(20 + 60 * i, 60));
}
