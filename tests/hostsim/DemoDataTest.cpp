// The demo's data as a bank checks it: bar codes and typed lines with their
// check digits, each boleto's bar code agreeing with its title, every CPF
// and CNPJ valid and of the kind its row says; and each receivable closed
// as the host closes it, once settled in full.

#include "frame/CheckCGC.h"
#include "frame/CheckCPF.h"
#include "frame/U_RotinasBD.h"
#include "hostsim/DemoData.h"
#include "support/HostDb.h"

#include <algorithm>
#include <cmath>

#include <QDate>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

int Digito(QChar c) { return c.unicode() - u'0'; }

bool SoDigitos(const QString& texto, int tamanho) {
    return texto.size() == tamanho && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.isDigit(); });
}

bool Arrecadacao(const QString& codigo) { return codigo.startsWith(u'8'); }

// A utility bill's digit follows its currency-code digit, the third: 6
// and 7 take modulo 10, 8 and 9 modulo 11.
int DigitoArrecadacao(const QString& numero, QChar moeda) { return moeda == u'6' || moeda == u'7' ? Modulo10(numero) : Modulo11Arrecadacao(numero); }

// The fault of a 44-digit bar code, empty when it is sound.
QString FalhaCodigoBarras(const QString& codigo) {
    if (!SoDigitos(codigo, 44)) return QStringLiteral("is not 44 digits");
    if (Arrecadacao(codigo)) {
        if (codigo[2] < u'6') return QStringLiteral("has no currency code of 6 to 9");
        const int dv = DigitoArrecadacao(codigo.left(3) + codigo.mid(4), codigo[2]);
        return Digito(codigo[3]) == dv ? QString() : QStringLiteral("should have %1 as its check digit").arg(dv);
    }
    const int dv = DVCodigoBarras(codigo);
    return Digito(codigo[4]) == dv ? QString() : QStringLiteral("should have %1 as its check digit").arg(dv);
}

// The bar code a typed line stands for, after the line's own check digits;
// the empty text, with the fault, when they fail.
QString CodigoDaLinha(const QString& linha, QString& falha) {
    if (SoDigitos(linha, 48) && Arrecadacao(linha)) {
        QString codigo;
        for (int bloco = 0; bloco < 4; ++bloco) {
            const QString parte = linha.mid(bloco * 12, 11);
            if (falha.isEmpty() && Digito(linha[bloco * 12 + 11]) != DigitoArrecadacao(parte, linha[2]))
                falha = QStringLiteral("has a wrong digit in its block %1").arg(bloco + 1);
            codigo += parte;
        }
        return falha.isEmpty() ? codigo : QString();
    }
    if (!SoDigitos(linha, 47)) {
        falha = QStringLiteral("is neither 47 nor 48 digits");
        return {};
    }
    for (const auto [de, tamanho] : {std::pair{0, 9}, {10, 10}, {21, 10}})
        if (falha.isEmpty() && Digito(linha[de + tamanho]) != Modulo10(linha.mid(de, tamanho)))
            falha = QStringLiteral("has a wrong digit in the field at %1").arg(de + 1);
    if (!falha.isEmpty()) return {};
    return linha.left(4) + linha[32] + linha.mid(33, 14) + linha.mid(4, 5) + linha.mid(10, 10) + linha.mid(21, 10);
}

// The due-date factor: 1000 again from 22/02/2025.
int Fator(double diaVencimento) { return 1000 + int(diaVencimento - QDate(2025, 2, 22).toJulianDay() + QDate(1899, 12, 30).toJulianDay()); }

class DemoDataTest : public HostDbTest {
protected:
    DemoDataTest() { FillDemoData(*host, pasta.path()); }

    // Every row of the statement, its first column naming what it is.
    QList<QStringList> Linhas(const QString& sql) {
        QList<QStringList> linhas;
        host->Query(sql, [&](const QStringList& linha) { linhas << linha; });
        return linhas;
    }

    QTemporaryDir pasta;
};

TEST_F(DemoDataTest, EveryCpfAndCnpjIsValidAndOfItsRowsKind) {
    // Kind: J a CNPJ, F a CPF, ? either by its length. A contributor of
    // type 2 is a company; of type 1 a company in GPS and FGTS, a person elsewhere.
    const auto documentos = Linhas(
        "SELECT 'supplier ' || CODIGO_FORNECEDOR, TIPO_PESSOA, CGC FROM TORVA_MAT.FORNECEDOR"
        " UNION ALL SELECT 'company ' || CODIGO_EMPRESA, TIPO_PESSOA, CGC FROM TORVA_FIS.EMPRESA"
        " UNION ALL SELECT 'account ' || SEQUENCIAL_CONTA_CORRENTE, 'J', CNPJ_EMPRESA FROM TORVA_FIN.CONTA_CORRENTE"
        " UNION ALL SELECT 'customer ' || CODIGO_CLIENTE, '?', CGC FROM TORVA_FIN.CLIENTE"
        " UNION ALL SELECT 'payee of ' || ID_TITULO_PAGAR_MODALIDADE, TIPO_PESSOA_FAVORECIDO, CNPJ_FAVORECIDO"
        "   FROM TORVA_FIN.TITULO_PAGAR_MODALIDADE"
        " UNION ALL SELECT 'payer of ' || ID_TITULO_PAGAR_MODALIDADE, TIPO_PESSOA_PAGADOR, CNPJ_CPF_PAGADOR"
        "   FROM TORVA_FIN.TITULO_PAGAR_MODALIDADE"
        " UNION ALL SELECT 'drawer of ' || ID_TITULO_PAGAR_MODALIDADE, TIPO_PESSOA_SACADOR, CNPJ_CPF_SACADOR"
        "   FROM TORVA_FIN.TITULO_PAGAR_MODALIDADE"
        " UNION ALL SELECT 'contributor of ' || ID_TITULO_PAGAR_MODALIDADE,"
        "        CASE WHEN TIPO_CONTRIBUINTE = '2' OR MODALIDADE_PAGAMENTO = '17' OR PAGAMENTO_FGTS = '1' THEN 'J' ELSE 'F' END,"
        "        ID_CONTRIBUINTE FROM TORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE TIPO_CONTRIBUINTE IS NOT NULL"
        " UNION ALL SELECT 'PIX key of ' || ID_TITULO_PAGAR_MODALIDADE, '?', CHAVE_PIX"
        "   FROM TORVA_FIN.TITULO_PAGAR_MODALIDADE WHERE TIPO_CHAVE = '03'");
    const TCheckCPF cpf;
    const TCheckCGC cnpj;
    int conferidos = 0;
    for (const QStringList& d : documentos) {
        if (d[2].isEmpty()) continue;
        QString digitos = d[2];
        digitos.remove(QRegularExpression(QStringLiteral("[./-]")));
        const QString tipo = d[1] == u"?" ? (digitos.size() == 11 ? "F" : "J") : d[1];
        ++conferidos;
        if (tipo == u"F") EXPECT_TRUE(SoDigitos(digitos, 11) && cpf.ValidaNumero(digitos)) << qPrintable(d[0]) << ": CPF " << qPrintable(d[2]);
        // A CNPJ given since July 2026 may hold capital letters.
        else if (tipo == u"J") EXPECT_TRUE(digitos.size() == 14 && cnpj.ValidaNumero(digitos) && digitos == digitos.toUpper())
            << qPrintable(d[0]) << ": CNPJ " << qPrintable(d[2]);
        else ADD_FAILURE() << qPrintable(d[0]) << ": a person of kind " << qPrintable(d[1]);
    }
    EXPECT_GT(conferidos, 100);
}

// On the data's own day and on days after it, which move every date.
TEST_F(DemoDataTest, EveryBarCodeHoldsAndEveryBoletoAgreesWithItsTitleOnAnyDay) {
    // A boleto's bar code is stored, typed or made of its fields as the
    // remittance writes it, with zeros for the amount of a boleto without
    // document value. The free field belongs to a boleto's modality only: a
    // DOC or TED of the 500-column layout keeps its kind there.
    const QString sql =
        "SELECT M.ID_TITULO_PAGAR_MODALIDADE, M.MODALIDADE_PAGAMENTO, T.VALOR_TITULO, T.DATA_VENCIMENTO,"
        "       M.DATA_VENCIMENTO_BOLETO, M.CODIGO_BARRA_BOLETO, M.LINHA_DIGITAVEL_BOLETO,"
        "       CASE WHEN M.CAMPO_LIVRE IS NOT NULL AND M.MODALIDADE_PAGAMENTO IN ('30', '31', 'COB') THEN"
        "            SUBSTR('000' || M.CODIGO_BANCO_FORNECEDOR, -3) || '9' || M.DIGITO_CODIGO_BARRA ||"
        "            SUBSTR('0000' || M.FATOR_VENCIMENTO, -4) ||"
        "            SUBSTR('0000000000' || CAST(ROUND(NVL(M.VALOR_DOCUMENTO, 0) * 100) AS INTEGER), -10) || M.CAMPO_LIVRE END"
        "  FROM TORVA_FIN.TITULO_PAGAR_MODALIDADE M JOIN TORVA_FIN.TITULO_PAGAR T"
        "    ON T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR";
    for (const int dias : {0, 1, 20, 200}) {
        SetClock([=] { return DemoDataDay() + dias + 0.4; });
        const auto db = THostDatabase::Create();
        FillDemoData(*db, pasta.path());
        QList<QStringList> codigos;
        db->Query(sql, [&](const QStringList& linha) { codigos << linha; });
        int boletos = 0, contas = 0;
        for (const QStringList& c : codigos) {
            const QString item = QStringLiteral("item %1, %2 days later").arg(c[0]).arg(dias);
            for (int coluna : {5, 6, 7}) {
                if (c[coluna].isEmpty()) continue;
                QString falha, codigo = c[coluna];
                if (coluna == 6) codigo = CodigoDaLinha(c[coluna], falha);
                if (falha.isEmpty()) falha = FalhaCodigoBarras(codigo);
                EXPECT_TRUE(falha.isEmpty()) << qPrintable(item) << ": " << qPrintable(c[coluna]) << ' ' << qPrintable(falha);
                if (!falha.isEmpty()) continue;
                if (Arrecadacao(codigo)) {
                    ++contas;
                    continue;
                }
                ++boletos;
                // A factor of zeros is a boleto without due date.
                if (codigo.mid(5, 4) != u"0000")
                    EXPECT_EQ(codigo.mid(5, 4), QString::number(Fator(c[3].toDouble()))) << qPrintable(item) << ": due date factor against the title's";
                if (!c[4].isEmpty() && codigo.mid(5, 4) != u"0000")
                    EXPECT_EQ(codigo.mid(5, 4), QString::number(Fator(c[4].toDouble()))) << qPrintable(item) << ": against the boleto's";
                const qint64 valor = codigo.mid(9, 10).toLongLong();
                if (valor != 0) EXPECT_EQ(valor, std::llround(c[2].toDouble() * 100)) << qPrintable(item) << ": amount";
            }
        }
        EXPECT_GT(boletos, 10);
        EXPECT_GT(contas, 10);
    }
}

// The credit form looks up only what has no settlement date: a title or
// cheque its settlements cover carries the day of the last one, and one
// with an amount still open carries none.
TEST_F(DemoDataTest, EveryTitleAndChequeIsClosedOnTheDayItsSettlementsCoverIt) {
    const auto recebiveis = Linhas(
        "SELECT 'title ' || T.SEQUENCIAL_TITULO_RECEBER, T.VALOR - IFNULL(SUM(R.VALOR_BRUTO), 0), MAX(R.DATA), T.DATA_BAIXA"
        "  FROM TORVA_FIN.TITULO_RECEBER T LEFT JOIN TORVA_FIN.RECEBIMENTO_TITULO R"
        "    ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER GROUP BY T.SEQUENCIAL_TITULO_RECEBER"
        " UNION ALL SELECT 'cheque ' || C.SEQUENCIAL_CHEQUE_PRE, C.VALOR - IFNULL(SUM(M.VALOR_BRUTO), 0), MAX(M.DATA), C.DATA_BAIXA"
        "  FROM TORVA_FIN.CHEQUE_PRE C LEFT JOIN TORVA_FIN.MOVIMENTO_CHEQUE_PRE M"
        "    ON M.SEQUENCIAL_CHEQUE_PRE = C.SEQUENCIAL_CHEQUE_PRE GROUP BY C.SEQUENCIAL_CHEQUE_PRE");
    int fechados = 0;
    for (const QStringList& r : recebiveis) {
        const bool aberto = std::llround(r[1].toDouble() * 100) > 0;
        fechados += !aberto;
        EXPECT_EQ(r[3], aberto ? QString() : r[2]) << qPrintable(r[0]) << (aberto ? " has an open amount" : " is settled in full");
    }
    EXPECT_GE(fechados, 2);
}

// Built on a later day, the demo has every date moved by the days between,
// the time of day kept and no date where there was none: its batches are
// paid the next day.
TEST_F(DemoDataTest, ADemoBuiltOnALaterDayHasItsDatesMovedByTheDaysBetween) {
    const QString datas =
        "SELECT 'batch ' || SEQUENCIAL_PAGAMENTO, DATA_PAGAMENTO FROM TORVA_FIN.PAGAMENTO_ELETRONICO"
        " UNION ALL SELECT 'payable ' || SEQUENCIAL_TITULO_PAGAR, DATA_VENCIMENTO FROM TORVA_FIN.TITULO_PAGAR"
        " UNION ALL SELECT 'credit ' || ID_CREDITO_INDEFINIDO, DATA_ESTORNO FROM TORVA_FIN.CREDITO_INDEFINIDO"
        " UNION ALL SELECT 'receivable ' || SEQUENCIAL_TITULO_RECEBER, DATA_BAIXA FROM TORVA_FIN.TITULO_RECEBER";
    const QList<QStringList> escritas = Linhas(datas);
    for (const int dias : {20, 200}) {
        SetClock([=] { return DemoDataDay() + dias + 0.9; });
        const auto depois = THostDatabase::Create();
        FillDemoData(*depois, pasta.path());
        QList<QStringList> movidas;
        depois->Query(datas, [&](const QStringList& linha) { movidas << linha; });
        ASSERT_EQ(movidas.size(), escritas.size());
        for (qsizetype i = 0; i < escritas.size(); ++i) {
            const QStringList &e = escritas[i], &m = movidas[i];
            ASSERT_EQ(m[0], e[0]);
            EXPECT_EQ(m[1].isEmpty(), e[1].isEmpty()) << qPrintable(e[0]);
            if (!e[1].isEmpty()) EXPECT_NEAR(m[1].toDouble(), e[1].toDouble() + dias, 1e-6) << qPrintable(e[0]) << ", " << dias << " days later";
            if (e[0].startsWith(u"batch")) EXPECT_EQ(m[1].toDouble(), Date() + 1) << qPrintable(e[0]);
        }
    }
}

// The checks themselves, on numbers worked out by hand.
TEST_F(DemoDataTest, TheChecksKnowASoundCodeFromAWrongOne) {
    EXPECT_EQ(FalhaCodigoBarras("00193373700000001000500940144816060680935031"), "");
    EXPECT_NE(FalhaCodigoBarras("00194373700000001000500940144816060680935031"), "");
    QString falha;
    EXPECT_EQ(CodigoDaLinha("00190500954014481606906809350314337370000000100", falha),
              "00193373700000001000500940144816060680935031");
    EXPECT_EQ(falha, "");
    EXPECT_EQ(CodigoDaLinha("00190500964014481606906809350314337370000000100", falha), "");
    EXPECT_NE(falha, "");
}

}  // namespace
