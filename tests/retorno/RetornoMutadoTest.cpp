// A valid CNAB 240 return mutated as a hostile tester would (digits,
// blanks, letters, bytes above 0x7F, cut and lengthened lines): the reader
// either refuses the file before any row, or writes for every found detail
// the row a strict reading of its line gives, up to the first field that is
// not exactly its kind, which ends the reading.

#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/Windows1252.h"
#include "retorno/RetornoFixture.h"

#include <QDate>
#include <algorithm>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

enum class TDesfecho { Lido, ArquivoRecusado, CampoRecusado };

struct TLeitura {
    TDesfecho desfecho = TDesfecho::Lido;
    QStringList linhas;  // ID|NUMERO_PAGAMENTO|NUMERO_TITULO|BANCO|CONTA|VALOR|VENCIMENTO|SITUACAO|PAGAMENTO|IR1|FORMA|CODIGO_BANCO
};

QString Col(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

bool Digitos(const QString& texto) {
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A number field the layout may leave blank: spaces only.
bool Branco(const QString& texto) { return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c == u' '; }); }

// A number column shows the number without its leading zeros.
QString Numero(const QString& digitos) { return QString::number(digitos.toLongLong()); }

std::optional<QString> Data(const QString& texto) {
    if (texto.size() != 8 || !Digitos(texto)) return std::nullopt;
    const QDate data(texto.mid(4).toInt(), texto.mid(2, 2).toInt(), texto.left(2).toInt());
    if (!data.isValid() || data.year() < 1900 || data.year() > 2099) return std::nullopt;
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

struct TSegmento {
    QChar letra;
    int seu, banco, conta, contaAte, valor, vencimento, pagamento;  // first columns; conta 0: none
};
const TSegmento Segmentos[] = {
    {u'A', 74, 21, 30, 41, 163, 94, 155},
    {u'J', 183, 18, 0, 0, 153, 92, 145},
    {u'O', 123, 18, 42, 48, 108, 92, 100},
    {u'N', 18, 1, 0, 0, 96, 88, 88},
};

// The fixture's items: 101 to 111 but 106, of titles 4900 + the number.
std::optional<int> ItemEnviado(const QString& seuNumero, QString& digitos) {
    if (seuNumero.startsWith(u'T')) return std::nullopt;
    for (const QChar c : seuNumero.startsWith(u'D') ? seuNumero.mid(1) : seuNumero)
        if (c >= u'0' && c <= u'9') digitos += c;
    if (digitos.isEmpty()) return std::nullopt;
    const double n = digitos.toDouble();
    if (n < 101 || n > 111 || n == 106) return std::nullopt;
    return int(n);
}

// The row of a found detail, or none when a field is not exactly its kind.
std::optional<QString> Linha(const QString& l, const TSegmento& s, int id, const QString& digitos, int item, const QString& forma) {
    const QString banco = Col(l, s.banco, s.banco + 2);
    if (!Branco(banco) && !Digitos(banco)) return std::nullopt;
    QString conta;
    if (s.conta && (s.letra == u'A' || (Digitos(banco) && banco.toInt() == 356))) {
        conta = Col(l, s.conta, s.contaAte);
        if (!Branco(conta) && !Digitos(conta)) return std::nullopt;
    }
    const QString valor = Col(l, s.valor, s.valor + 14);
    const QString codigoBanco = Col(l, 1, 3);
    if (!Digitos(valor) || !Digitos(codigoBanco)) return std::nullopt;
    const qint64 centavos = valor.toLongLong();
    const QString ir1 = Col(l, 231, 232).trimmed();
    const QString pagamento = Col(l, s.pagamento, s.pagamento + 7);
    QString situacao, dataPagamento;
    if (!ir1.isEmpty() && ir1 != u"00" && ir1 != u"BD") situacao = QStringLiteral("REJEITADO");
    else if (!ir1.isEmpty() && !pagamento.trimmed().isEmpty() && pagamento.trimmed() != u"00000000") {
        const auto data = Data(pagamento);
        if (!data) return std::nullopt;
        situacao = QStringLiteral("OK");
        dataPagamento = *data;
    }
    return QStringList{QString::number(id), digitos, QString::number(4900 + item), Digitos(banco) ? Numero(banco) : QString(),
                       Branco(conta) ? QString() : Numero(conta),
                       QStringLiteral("%1,%2").arg(centavos / 100).arg(centavos % 100, 2, 10, QChar(u'0')),
                       Data(Col(l, s.vencimento, s.vencimento + 7)).value_or(QString()), situacao, dataPagamento, ir1, forma,
                       Numero(codigoBanco)}
        .join(u'|');
}

// What a strict reader of the fixture's layout makes of the lines.
TLeitura LeituraEstrita(const QStringList& linhas) {
    const bool larguras = std::all_of(linhas.begin(), linhas.end(), [](const QString& l) { return l.size() == 240; });
    if (linhas.size() < 2 || !larguras || Col(linhas[0], 8, 8) != u"0" || Col(linhas[0], 143, 143) != u"2" ||
        !Digitos(Col(linhas[0], 1, 3)) || Col(linhas.last(), 8, 8) != u"9")
        return {TDesfecho::ArquivoRecusado, {}};
    TLeitura leitura;
    QString forma;
    int tratados = 0;
    for (const QString& l : linhas) {
        if (Col(l, 8, 8).trimmed() == u"1") {
            if (!Digitos(Col(l, 12, 13))) return {TDesfecho::CampoRecusado, leitura.linhas};
            forma = Numero(Col(l, 12, 13));
            continue;
        }
        if (Col(l, 8, 8) != u"3") continue;
        const auto s = std::find_if(std::begin(Segmentos), std::end(Segmentos), [&](const TSegmento& s) { return Col(l, 14, 14) == s.letra; });
        if (s == std::end(Segmentos) || (s->letra == u'J' && Branco(Col(l, 15, 15)) && Col(l, 18, 19).trimmed() == u"52")) continue;
        ++tratados;
        QString digitos;
        const auto item = ItemEnviado(Col(l, s->seu, s->seu + 19).trimmed(), digitos);
        if (!item) continue;
        const auto linha = Linha(l, *s, tratados, digitos, *item, forma);
        if (!linha) return {TDesfecho::CampoRecusado, leitura.linhas};
        leitura.linhas << *linha;
    }
    return leitura;
}

// Random edits, half of them in the columns where the fields are.
class TMutador {
public:
    QString Muta(QStringList& linhas) {
        QStringList feitas;
        int numero = -1;
        for (int n = Entre(1, 3); n > 0; --n) {
            // Often the line edited before, so one field takes two edits.
            if (numero < 0 || Entre(0, 1)) numero = Entre(0, int(linhas.size()) - 1);
            QString& l = linhas[numero];
            const int coluna = Entre(0, 1) ? Colunas[Entre(0, int(Colunas.size()) - 1)] : Entre(1, 240);
            const int i = std::min(coluna, int(l.size())) - 1;
            const int tipo = Entre(0, 5);
            const QChar c = Caractere(tipo);
            feitas << QStringLiteral("line %1 col %2 %3 U+%4").arg(numero + 1).arg(coluna).arg(tipo).arg(c.unicode(), 4, 16);
            if (i < 0) continue;
            if (tipo == 4) l.remove(i, 1);
            else if (tipo == 5) l.insert(i, c);
            else l[i] = c;
        }
        return feitas.join(u", ");
    }

private:
    int Entre(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(aleatorio_); }
    QChar Caractere(int tipo) {
        switch (tipo) {
        case 0: return QChar(u'0' + Entre(0, 9));
        case 1: return u' ';
        case 2: return QStringLiteral("TD-+,.eX")[Entre(0, 7)];
        case 3: return FromWindows1252(QByteArray(1, char(Entre(0x80, 0xFF))))[0];
        default: return QChar(u'0' + Entre(0, 9));
        }
    }
    // Where the fields are: bank codes, record type, segment, form of
    // launch, accounts, seu números, dates, amounts, the header's code and IR1.
    static std::vector<int> DosCampos() {
        std::vector<int> colunas;
        for (const auto [de, ate] : {std::pair{1, 3}, {8, 8}, {12, 23}, {30, 42}, {74, 80}, {88, 110}, {123, 126}, {143, 143},
                                     {145, 177}, {183, 188}, {231, 232}})
            for (int c = de; c <= ate; ++c) colunas.push_back(c);
        return colunas;
    }
    const std::vector<int> Colunas = DosCampos();
    std::mt19937 aleatorio_{20261216};
};

class RetornoMutadoTest : public ProcessarRetornoTest {
protected:
    QStringList Lidas() {
        TQuery& q = *retorno.Form.Q_Retorno;
        QStringList linhas;
        const auto texto = [&](const char* coluna) { return q.FieldByName(QString::fromLatin1(coluna)).AsString(); };
        for (q.First(); !q.Eof(); q.Next())
            linhas << QStringList{texto("ID"), texto("NUMERO_PAGAMENTO"), texto("NUMERO_TITULO"), texto("BANCO"),
                                  texto("CONTA_CORRENTE"), FormatFloat("0.00", q.FieldByName("VALOR_PAGAMENTO").AsFloat()),
                                  texto("DATA_VENCIMENTO"), texto("SITUACAO"), texto("DATA_PAGAMENTO"), texto("IR1"),
                                  texto("FORMA_PAGAMENTO"), texto("CODIGO_BANCO")}
                          .join(u'|');
        return linhas;
    }
};

TEST_F(RetornoMutadoTest, EveryRowIsTheStrictReadingOfItsLineOrTheFileIsRefused) {
    const QStringList original = ReadLines(Fixture("CNAB240_SEGMENTOS.RET"));
    ASSERT_EQ(LeituraEstrita(original).linhas.size(), 10);
    TMutador mutador;
    int desfechos[3] = {};
    for (int n = 0; n < 1000; ++n) {
        QStringList linhas = original;
        const QString mutacao = mutador.Muta(linhas);
        const TLeitura esperada = LeituraEstrita(linhas);
        TDesfecho desfecho = TDesfecho::Lido;
        try {
            Le(Grava(linhas));
        } catch (const EInOutError&) {
            desfecho = TDesfecho::ArquivoRecusado;
        } catch (const EConvertError&) {
            desfecho = TDesfecho::CampoRecusado;
        }
        ++desfechos[int(desfecho)];
        ASSERT_EQ(int(desfecho), int(esperada.desfecho)) << mutacao.toStdString();
        ASSERT_EQ(Lidas(), esperada.linhas) << mutacao.toStdString();
    }
    // Each way a reading ends was tried.
    for (const int vezes : desfechos) EXPECT_GT(vezes, 20);
}

}  // namespace
