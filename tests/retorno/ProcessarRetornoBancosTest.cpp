// The readers of the banks' CNAB 240 variants on hand-laid returns: each
// line puts at its bank's columns what the reader's layout reads.

#include "platform/core/Exceptions.h"
#include "retorno/RetornoFixture.h"
#include "retorno/U_ProcessarRetornoBradescoCNAB240.h"
#include "retorno/U_ProcessarRetornoHSBC.h"
#include "retorno/U_ProcessarRetornoItau.h"
#include "retorno/U_ProcessarRetornoREAL.h"
#include "retorno/U_ProcessarRetornoSantander.h"
#include "support/ScriptedUi.h"

#include <utility>
#include <vector>

namespace {

using TCampos = std::vector<std::pair<int, QString>>;

// A 240-column record: the texts at their first columns, blanks elsewhere.
QString Registro(const QString& banco, const char* tipo, const TCampos& campos) {
    QString linha(240, u' ');
    Troca(linha, 1, 3, banco);
    Troca(linha, 8, 8, QString::fromLatin1(tipo));
    for (const auto& [coluna, texto] : campos) linha.replace(coluna - 1, texto.size(), texto);
    return linha;
}

QString Digitos(qint64 valor, int largura) { return QString::number(valor).rightJustified(largura, u'0'); }

class ProcessarRetornoBancosTest : public ProcessarRetornoTest {
protected:
    // Header (a return, with HSBC's kind of return at column 181), the lines
    // in their lotes, trailers that count them; the items sent to the bank.
    QString Arquivo(const QString& banco, const QStringList& linhas, const char* tipoRetorno = " ") {
        QStringList arquivo{Registro(banco, "0", {{143, "2"}, {181, QString::fromLatin1(tipoRetorno)}})};
        bool lote = false;
        for (const QString& linha : linhas) {
            const bool cabecalho = linha.mid(7, 1) == u"1";
            if (lote && cabecalho) arquivo << Registro(banco, "5", {});
            if (!lote && !cabecalho) arquivo << Lote(banco);
            lote = true;
            arquivo << linha;
        }
        if (lote) arquivo << Registro(banco, "5", {});
        arquivo << Registro(banco, "9", {});
        Reconta(arquivo, LeitorCNAB240().Arquivo);
        EnviadoAo(banco.toInt());
        return Grava(arquivo);
    }
    static QString Lote(const QString& banco, const char* servico = "20", const char* forma = "01") {
        return Registro(banco, "1", {{10, servico}, {12, forma}});
    }
    void Le(const QString& caminho, TLeitor leitor) {
        ui.Script().OnUnexpected = [](const QString& texto) { ADD_FAILURE() << "unexpected dialog: " << texto.toStdString(); };
        ProcessarRetornoTest::Le(caminho, leitor);
    }
    QStringList Estado() {
        return {QString::number(retorno.Form.TipoRetorno), retorno.Form.Label8->Caption(),
                retorno.Form.b_processa->isEnabled() ? "habilitado" : "desabilitado"};
    }

    ScriptedUi ui;
};

// ---------------------------------------------------------------- Itaú

QString ItauA(const char* item, const char* codigos, qint64 documento = 10000, qint64 pago = 9950) {
    return Registro("341", "3", {{14, "A"}, {21, "237"}, {24, "03456"}, {29, "7"}, {30, "000012345678"}, {42, "9"},
                                 {44, "FORNECEDOR A"}, {74, item}, {94, "16122026"}, {120, Digitos(documento, 15)},
                                 {155, "17122026"}, {163, Digitos(pago, 15)}, {231, codigos}});
}

// Itaú's N of each tax form: the amounts and dates where the form has them.
QString ItauN(const char* forma, const char* item, int documento, int pago, int vencimento, int pagamento) {
    return Registro("341", "3", {{14, "N"}, {18, forma}, {documento, Digitos(18000, 14)}, {pago, Digitos(18550, 14)},
                                 {vencimento, "15122026"}, {pagamento, "16122026"}, {166, "TRIBUTO"}, {196, item}, {231, "00"}});
}

TEST_F(ProcessarRetornoBancosTest, ItauReadsEachSegmentAtItsOwnColumns) {
    const QStringList linhas = {
        Lote("341"),
        ItauA("101", "00"),
        Registro("341", "3", {{14, "J"}, {18, "34191"}, {62, "BOLETO ITAU"}, {92, "20122026"}, {100, Digitos(20000, 15)},
                              {145, "16122026"}, {153, Digitos(20500, 15)}, {183, "102"}, {231, "00"}}),
        // A J-52 is a detail too: it counts, and its drawer's name in columns 183-202 is no seu número.
        Registro("341", "3", {{14, "J"}, {18, "521"}, {148, "SACADOR AVALISTA DO BOLETO LTDA"}}),
        Registro("341", "3", {{14, "O"}, {18, "341"}, {38, "1234"}, {42, "0056789"}, {66, "CONTA DE AGUA"}, {96, "18122026"},
                              {122, Digitos(4550, 15)}, {137, "16122026"}, {175, "104"}, {231, "00"}}),
        Registro("341", "3", {{14, "O"}, {18, "356"}, {38, "1234"}, {42, "0056789"}, {66, "CONTA DE LUZ"}, {96, "18122026"},
                              {122, Digitos(4550, 15)}, {137, "16122026"}, {175, "105"}, {231, "00"}}),
        ItauN("01", "107", 44, 86, 100, 100),   // GPS
        ItauN("02", "108", 64, 106, 120, 128),  // DARF
        ItauN("05", "109", 83, 125, 139, 147),  // GARE
        ItauN("07", "110", 67, 95, 109, 117),   // IPVA
        ItauA("112", "00"),                     // of a batch never sent: not found
    };
    Le(Arquivo("341", linhas), ProcessarRetornoItau);
    EXPECT_EQ(Linhas({"ID", "FORNECEDOR", "CAMPO_TOTAL", "NUMERO_PAGAMENTO", "VALOR_DOCUMENTO", "VALOR_PAGAMENTO", "DATA_VENCIMENTO",
                      "DATA_PAGAMENTO", "NUMERO_TITULO", "TIPO", "TIPO_DOCUMENTO", "CODIGO_BANCO"}),
              (QStringList{
                  "1|FORNECEDOR A|237/03456-7/12345678-9|101|100|99,5|16/12/2026|17/12/2026|5001|D|0|341",
                  "2|BOLETO ITAU|341/BOLETO ITAU|102|200|205|20/12/2026|16/12/2026|5002|D|0|341",
                  "4|CONTA DE AGUA|341/1234-/56789-|104|45,5|45,5|18/12/2026|16/12/2026|5004|D|0|341",
                  "5|CONTA DE LUZ|356/CONTA DE LUZ|105|45,5|45,5|18/12/2026|16/12/2026|5005|D|0|341",
                  "6|TRIBUTO|341/-/-|107|180|185,5|16/12/2026|16/12/2026|5007|D|0|341",
                  "7|TRIBUTO|341/-/-|108|180|185,5|15/12/2026|16/12/2026|5008|D|0|341",
                  "8|TRIBUTO|341/-/-|109|180|185,5|15/12/2026|16/12/2026|5009|D|0|341",
                  "9|TRIBUTO|341/-/-|110|180|185,5|15/12/2026|16/12/2026|5010|D|0|341",
              }));
}

TEST_F(ProcessarRetornoBancosTest, ItauTellsASchedulingFromAPaymentConfirmationByItsCodes) {
    struct Caso {
        const char* nome;
        QStringList codigos;     // of items 101, 102, 103
        QStringList situacoes;   // of their rows
        QStringList estado;      // TipoRetorno, caption, settle button
    };
    const Caso casos[] = {
        {"every item scheduled", {"BD", "AGABBD", "BD"}, {"OK", "OK", "OK"},
         {"1", "Confirmação de Agendamento", "desabilitado"}},
        {"one scheduling item refused", {"BD", "AG", "BD"}, {"OK", "REJEITADO", "OK"},
         {"1", "Confirmação de Agendamento", "habilitado"}},
        {"a payment, then a scheduling detail", {"00", "AG", "BD"}, {"OK", "REJEITADO", "OK"},
         {"0", "Confirmação de Agendamento", "habilitado"}},
        {"only a payment detail", {"BD", "BD", "AB00"}, {"OK", "OK", "OK"}, {"0", "Confirmação de Pagamentos", "habilitado"}},
        {"a detail without a code", {"BD", "  ", "BD"}, {"OK", "", "OK"}, {"1", "Confirmação de Agendamento", "desabilitado"}},
    };
    for (const Caso& c : casos) {
        retorno.Form.TipoRetorno = 7;
        Le(Arquivo("341", {Lote("341"), ItauA("101", qPrintable(c.codigos[0])), ItauA("102", qPrintable(c.codigos[1])),
                           ItauA("103", qPrintable(c.codigos[2]))}),
           ProcessarRetornoItau);
        EXPECT_EQ(Linhas({"SITUACAO"}), c.situacoes) << c.nome;
        EXPECT_EQ(Estado(), c.estado) << c.nome;
        EXPECT_EQ(Linhas({"AGENDAMENTO"}), QStringList(3, QString())) << c.nome;
    }
    // A blank payment date on an accepted item is no date.
    QString semData = ItauA("101", "00");
    Troca(semData, 155, 162, "        ");
    EXPECT_THROW(Le(Arquivo("341", {semData}), ProcessarRetornoItau), EConvertError);
}

// ---------------------------------------------------------------- Santander

QString SantanderA(const char* item, const char* codigos) {
    return Registro("033", "3", {{14, "A"}, {21, "033"}, {24, "03456"}, {30, "000000012345"}, {44, "FORNECEDOR A"}, {74, item},
                                 {94, "16122026"}, {120, Digitos(10000, 15)}, {155, "16122026"}, {163, Digitos(10000, 15)},
                                 {231, codigos}});
}

TEST_F(ProcessarRetornoBancosTest, SantanderReadsItsSegmentIAndTheFilesOwnBank) {
    const QStringList linhas = {
        Lote("033"),
        SantanderA("101", "00"),
        Registro("033", "3", {{14, "I"}, {33, "EMPRESA COM UM NOME DE QUARENTA LETRAS!!"}, {113, Digitos(30000, 15)},
                              {128, "16122026"}, {136, "102"}, {231, "00"}}),
        Registro("033", "3", {{14, "J"}, {18, "34191"}, {62, "BOLETO"}, {92, "20122026"}, {100, Digitos(20000, 15)},
                              {145, "16122026"}, {153, Digitos(20500, 15)}, {183, "103"}, {231, "00"}}),
        Registro("033", "3", {{14, "J"}, {15, " "}, {18, "52"}, {183, "104"}, {231, "00"}}),  // J-52: passed over
        Registro("033", "3", {{14, "O"}, {18, "836"}, {62, "CONTA DE LUZ"}, {92, "18122026"}, {100, "16122026"},
                              {108, Digitos(4550, 15)}, {123, "105"}, {231, "00"}}),
        Registro("033", "3", {{14, "N"}, {18, "107"}, {58, "TRIBUTO"}, {88, "16122026"}, {96, Digitos(18000, 15)}, {231, "00"}}),
    };
    Le(Arquivo("033", linhas), ProcessarRetornoSantander);
    EXPECT_EQ(Linhas({"ID", "FORNECEDOR", "CAMPO_TOTAL", "NUMERO_PAGAMENTO", "VALOR_DOCUMENTO", "VALOR_PAGAMENTO", "SITUACAO",
                      "DATA_PAGAMENTO"}),
              (QStringList{"1|FORNECEDOR A|33/03456-/12345-|101|100|100|OK|16/12/2026",
                           "2|EMPRESA COM UM NOME DE QUA|33/EMPRESA COM UM NOME DE QUA|102|300|300|OK|16/12/2026",
                           "3|BOLETO|33/BOLETO|103|200|205|OK|16/12/2026", "4|CONTA DE LUZ|33/CONTA DE LUZ|105|45,5|45,5|OK|16/12/2026",
                           "5|TRIBUTO|33/-/-|107|180|180|OK|16/12/2026"}));
    EXPECT_EQ(Estado(), (QStringList{"0", "Confirmação de Pagamentos", "habilitado"}));
}

TEST_F(ProcessarRetornoBancosTest, SantanderAcceptsOnlyAPaymentAndWarnsOfARemittance) {
    retorno.Form.Label8->SetCaption("antes");
    Le(Arquivo("033", {Lote("033"), SantanderA("101", "BD"), SantanderA("102", "AG00")}), ProcessarRetornoSantander);
    EXPECT_EQ(Linhas({"SITUACAO"}), (QStringList{"", "OK"}));
    EXPECT_EQ(Estado(), (QStringList{"0", "Confirmação de Pagamentos", "habilitado"}));

    // The one payment is of a title settled already: shown so, and nothing to process.
    host->Exec("INSERT INTO TORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, DATA_BAIXA) VALUES (5002, 46370)");
    Le(Arquivo("033", {Lote("033"), SantanderA("101", "BD"), SantanderA("102", "AG00")}), ProcessarRetornoSantander);
    EXPECT_EQ(Linhas({"SITUACAO", "DATA_PAGAMENTO"}), (QStringList{"|", "LIQUIDADO|"}));
    EXPECT_EQ(Estado(), (QStringList{"0", "Confirmação de Pagamentos", "desabilitado"}));
    host->Exec("DELETE FROM TORVA_FIN.TITULO_PAGAR");

    retorno.Form.Label8->SetCaption("antes");
    Le(Arquivo("033", {Lote("033"), SantanderA("101", "BD"), SantanderA("102", "BD"), SantanderA("103", "AG")}),
       ProcessarRetornoSantander);
    // A scheduled item is neither paid nor refused.
    EXPECT_EQ(Linhas({"SITUACAO"}), (QStringList{"", "", "REJEITADO"}));
    EXPECT_EQ(Estado(), (QStringList{"1", "antes", "desabilitado"}));

    QStringList remessa = ReadLines(Arquivo("033", {Lote("033"), SantanderA("101", "00")}));
    Troca(remessa[0], 143, 143, "1");
    retorno.Form.TipoRetorno = 7;
    retorno.Form.b_processa->setEnabled(true);
    EXPECT_THROW(Le(Grava(remessa), ProcessarRetornoSantander), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"});
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
    EXPECT_EQ(Estado(), (QStringList{"1", "antes", "desabilitado"}));
}

// ---------------------------------------------------------------- HSBC

QString HsbcA(const char* item, const char* codigos, const char* inteiro = "00000000100", const char* centavos = "00") {
    return Registro("399", "3", {{14, "A"}, {21, "399"}, {24, "03456"}, {30, "000000012345"}, {42, "6"}, {44, "FORNECEDOR A"},
                                 {74, item}, {94, "16122026"}, {122, inteiro}, {133, centavos}, {231, codigos}});
}

TEST_F(ProcessarRetornoBancosTest, HsbcJudgesTheFirstCodeByTheKindOfReturnItsHeaderStates) {
    struct Caso {
        const char* tipo;
        QStringList codigos;
        QStringList situacoes;
        QStringList estado;
    };
    const Caso casos[] = {
        {"1", {"BD", "BD"}, {"OK", "OK"}, {"1", "Consistência de Arquivo", "desabilitado"}},
        {"1", {"BD", "AG"}, {"OK", "REJEITADO"}, {"1", "Consistência de Arquivo", "habilitado"}},
        {"0", {"00", "AG00"}, {"OK", "REJEITADO"}, {"0", "Confirmação de Pagamentos", "habilitado"}},
        {"2", {"BD", "AG"}, {"REJEITADO", "REJEITADO"}, {"2", "Confirmação de Pagamentos", "habilitado"}},
    };
    for (const Caso& c : casos) {
        Le(Arquivo("399", {Lote("399"), HsbcA("101", qPrintable(c.codigos[0])), HsbcA("102", qPrintable(c.codigos[1]))}, c.tipo),
           ProcessarRetornoHSBC);
        EXPECT_EQ(Linhas({"SITUACAO"}), c.situacoes) << c.tipo << " " << c.codigos.join(',').toStdString();
        EXPECT_EQ(Estado(), c.estado) << c.tipo;
        EXPECT_EQ(Linhas({"IR2"}), QStringList(2, QString()));
    }
    try {
        Le(Arquivo("399", {Lote("399"), HsbcA("101", "00")}, " "), ProcessarRetornoHSBC);
        ADD_FAILURE() << "read a header without its kind of return";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains("o campo TipoRetorno (na coluna 181)")) << e.what();
    }
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
}

TEST_F(ProcessarRetornoBancosTest, HsbcFindsATransferLotesItemsAmongTheTransferItems) {
    host->Exec("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
               "SEQUENCIAL_CONTA_DESTINO) VALUES (102, 1, 2), (150, 1, 2)");
    const QStringList linhas = {
        Lote("399", "20", "01"),
        HsbcA("101", "00", "00000000123", "45"),
        Registro("399", "3", {{14, "B"}, {231, "00"}}),
        Registro("399", "3", {{14, "O"}, {123, "103"}, {231, "00"}}),  // O and N: passed over, not counted
        Registro("399", "3", {{14, "N"}, {18, "104"}, {231, "00"}}),
        Lote("399", "50", "03"),
        HsbcA("150", "00"),
        // The transfer's seu número lies inside the name.
        Registro("399", "3", {{14, "J"}, {18, "39991"}, {62, "BOLETO"}, {74, "102"}, {92, "20122026"}, {145, "16122026"},
                              {155, Digitos(20000, 13)}, {183, "105"}, {231, "00"}}),
        HsbcA("103", "00"),  // no transfer 103, and never payment item 103
    };
    Le(Arquivo("399", linhas, "0"), ProcessarRetornoHSBC);
    EXPECT_EQ(Linhas({"ID", "CAMPO_TOTAL", "NUMERO_PAGAMENTO", "VALOR_DOCUMENTO", "VALOR_PAGAMENTO", "TIPO", "NUMERO_TITULO",
                      "ID_TITULO_PAGAR_MODALIDADE", "TIPO_DOCUMENTO", "FORMA_PAGAMENTO"}),
              (QStringList{"1|399/03456-/12345-6|101|123,45|123,45|D|5001|7001|20|1", "2|399/03456-/12345-6|150|100|100|T|150|0|50|3",
                           "3|399/BOLETO      102|102|200|200|T|102|0|50|3"}));
}

// ---------------------------------------------------------------- Real and Bradesco

TEST_F(ProcessarRetornoBancosTest, RealReadsTheRemittancesAmountAndDateAndEveryJ) {
    const auto a = [](const char* item, const char* codigos, const char* pagamento) {
        return Registro("356", "3", {{14, "A"}, {21, "356"}, {44, "FORNECEDOR A"}, {74, item}, {94, pagamento},
                                     {120, Digitos(10000, 15)}, {155, "01012027"}, {163, Digitos(99999, 15)}, {231, codigos}});
    };
    const QStringList linhas = {
        Lote("356"),
        a("101", "BD", "16122026"),
        // A bill of a batch never sent: not found.
        Registro("356", "3", {{14, "J"}, {18, "35691"}, {183, "112"}, {231, "00"}}),
        // Its J-52 is handled: it counts, and its drawer's name is no seu número.
        Registro("356", "3", {{14, "J"}, {15, " "}, {18, "521"}, {148, "SACADOR AVALISTA DO BOLETO LTDA"}}),
        a("104", "00", "        "),   // a blank date is no date
        a("105", "AG", "00000000"),
    };
    Le(Arquivo("356", linhas), ProcessarRetornoReal);
    EXPECT_EQ(Linhas({"ID", "NUMERO_PAGAMENTO", "VALOR_PAGAMENTO", "SITUACAO", "DATA_PAGAMENTO", "AGENDAMENTO"}),
              (QStringList{"1|101|100|OK|16/12/2026|", "4|104|100|||", "5|105|100|REJEITADO||"}));
}

TEST_F(ProcessarRetornoBancosTest, BradescoShowsTheNumberWithoutItsZerosAndPassesOverEveryJ52) {
    const auto a = [](const char* item) {
        return Registro("237", "3", {{14, "A"}, {21, "237"}, {74, item}, {94, "16122026"}, {155, "16122026"},
                                     {163, Digitos(10000, 15)}, {231, "BD"}});
    };
    const QStringList linhas = {
        Lote("237"),
        a("D0000000101"),
        a("T102"),  // a transfer: never a title
        Registro("237", "3", {{14, "J"}, {18, "23791"}, {183, "D112"}, {231, "00"}}),  // of a batch never sent
        Registro("237", "3", {{14, "J"}, {15, "0"}, {18, "52"}, {183, "103"}, {231, "00"}}),  // passed over, not counted
        a("0104"),
    };
    Le(Arquivo("237", linhas), ProcessarRetornoBradescoCNAB240);
    EXPECT_EQ(Linhas({"ID", "NUMERO_PAGAMENTO", "SITUACAO", "AGENDAMENTO"}), (QStringList{"1|101|OK|1", "4|104|OK|1"}));
    EXPECT_EQ(ValorSomenteNumeros("R$ 1.234-5"), 12345);
    EXPECT_EQ(ValorSomenteNumeros("sem"), 0);
}

}  // namespace
