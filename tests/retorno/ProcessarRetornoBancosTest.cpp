// The readers of the banks' CNAB 240 variants on hand-laid returns: each
// line puts at its bank's columns what the reader's layout reads.

#include "platform/core/Exceptions.h"
#include "retorno/RetornoBancos.h"
#include "retorno/U_ProcessarRetornoBradescoCNAB240.h"
#include "retorno/U_ProcessarRetornoHSBC.h"
#include "retorno/U_ProcessarRetornoItau.h"
#include "retorno/U_ProcessarRetornoREAL.h"
#include "retorno/U_ProcessarRetornoSantander.h"
#include "support/ScriptedUi.h"

namespace {

using namespace retornos;

class ProcessarRetornoBancosTest : public ProcessarRetornoTest {
protected:
    // The return of those lines; the items were sent to the bank.
    QString Arquivo(const QString& banco, const QStringList& linhas, const char* tipoRetorno = " ") {
        EnviadoAo(banco.toInt());
        return Grava(retornos::Arquivo(banco, linhas, tipoRetorno));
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

TEST_F(ProcessarRetornoBancosTest, ItauReadsEachSegmentAtItsOwnColumns) {
    Le(Arquivo("341", ItauSegmentos()), ProcessarRetornoItau);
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

TEST_F(ProcessarRetornoBancosTest, SantanderReadsItsSegmentIAndTheFilesOwnBank) {
    Le(Arquivo("033", SantanderSegmentos()), ProcessarRetornoSantander);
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

TEST_F(ProcessarRetornoBancosTest, HsbcFindsATransferLotesItemsAmongTheTransferItemsAndCountsEveryJ52) {
    host->Exec("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
               "SEQUENCIAL_CONTA_DESTINO) VALUES (102, 1, 2), (150, 1, 2)");
    Le(Arquivo("399", HsbcSegmentos(), "0"), ProcessarRetornoHSBC);
    EXPECT_EQ(Linhas({"ID", "CAMPO_TOTAL", "NUMERO_PAGAMENTO", "VALOR_DOCUMENTO", "VALOR_PAGAMENTO", "TIPO", "NUMERO_TITULO",
                      "ID_TITULO_PAGAR_MODALIDADE", "TIPO_DOCUMENTO", "FORMA_PAGAMENTO"}),
              (QStringList{"1|399/03456-/12345-6|101|123,45|123,45|D|5001|7001|20|1", "2|399/03456-/12345-6|150|100|100|T|150|0|50|3",
                           "3|399/BOLETO      102|102|200|200|T|102|0|50|3",
                           "6|399/03456-/12345-6|104|100|100|D|5004|7004|20|1"}));
}

// ---------------------------------------------------------------- Real and Bradesco

TEST_F(ProcessarRetornoBancosTest, RealReadsTheRemittancesAmountAndDateAndEveryJ) {
    Le(Arquivo("356", RealSegmentos()), ProcessarRetornoReal);
    EXPECT_EQ(Linhas({"ID", "NUMERO_PAGAMENTO", "VALOR_PAGAMENTO", "SITUACAO", "DATA_PAGAMENTO", "AGENDAMENTO"}),
              (QStringList{"1|101|100|OK|16/12/2026|", "4|104|100|||", "5|105|100|REJEITADO||"}));
}

TEST_F(ProcessarRetornoBancosTest, BradescoShowsTheNumberWithoutItsZerosAndPassesOverEveryJ52) {
    Le(Arquivo("237", BradescoSegmentos()), ProcessarRetornoBradescoCNAB240);
    EXPECT_EQ(Linhas({"ID", "NUMERO_PAGAMENTO", "SITUACAO", "AGENDAMENTO"}), (QStringList{"1|101|OK|1", "4|104|OK|1"}));
    EXPECT_EQ(ValorSomenteNumeros("R$ 1.234-5"), 12345);
    EXPECT_EQ(ValorSomenteNumeros("sem"), 0);
}

}  // namespace
