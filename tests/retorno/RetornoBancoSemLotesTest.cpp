// The bank's answers in its own layouts: the demo's Bradesco PAGFOR and
// Safra remittances, answered by the bank stand-in and read back through
// the banks' readers, item by item.

#include "hostsim/BancoSemLotes.h"
#include "hostsim/DemoData.h"
#include "hostsim/ProcessarRetorno.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "retorno/U_ProcessarRetornoBradesco.h"
#include "retorno/U_ProcessarRetornoSafra.h"
#include "retorno/U_ProcessarRetornoUnibanco.h"
#include "support/HostDb.h"
#include "support/TextLines.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

const TDateTime DiaDoPagamento = 46372.75;  // 16/12/2026 18:00
const TDateTime VesperaDoPagamento = 46371.75;

QString Fixture(const char* nome) { return QStringLiteral(TARVELO_FIXTURES "/remessa/") + nome; }

class RetornoBancoSemLotesTest : public HostDbTest {
protected:
    // Every batch of the demo sent.
    RetornoBancoSemLotesTest() {
        FillDemoData(*host, pasta.path());
        host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E'");
    }

    QString Retorno() const { return pasta.filePath("RETORNO.RET"); }

    // Q_Retorno's rows: item, modality id, document and paid amounts, first code, verdict and its date.
    QStringList Le(void (*leitor)(TF_Processar_Retorno*&)) {
        THostProcessarRetorno retorno;
        retorno.Escolhe(Retorno());
        TF_Processar_Retorno* form = &retorno.Form;
        leitor(form);
        QStringList lidos;
        TQuery& q = *retorno.Form.Q_Retorno;
        for (q.First(); !q.Eof(); q.Next())
            lidos << QStringList{QString::number(q.FieldByName("NUMERO_PAGAMENTO").AsFloat()), q.FieldByName("ID_TITULO_PAGAR_MODALIDADE").AsString(),
                                 FormatFloat("0.00", q.FieldByName("VALOR_DOCUMENTO").AsFloat()),
                                 FormatFloat("0.00", q.FieldByName("VALOR_PAGAMENTO").AsFloat()), q.FieldByName("IR1").AsString(),
                                 q.FieldByName("SITUACAO").AsString(),
                                 q.FieldByName("DATA_PAGAMENTO").IsNull() ? QString() : DateToStr(q.FieldByName("DATA_PAGAMENTO").AsDateTime())}
                         .join(u'|');
        return lidos;
    }

    QTemporaryDir pasta;
};

// Every item sent, titles and the transfer alike, comes back once with its
// own amounts and verdict: the DOC refused, the others paid on the payment
// day; the evening before, the bank confirms the scheduling.
TEST_F(RetornoBancoSemLotesTest, EachDemoRemittanceComesBackItemByItem) {
    const struct {
        const char* caso;
        const char* remessa;
        void (*leitor)(TF_Processar_Retorno*&);
        TDateTime processamento;
        TResposta resposta;
        QStringList esperado;
    } casos[] = {
        // Bradesco's return carries the amounts as sent; a transfer row has no modality.
        {"Bradesco, payment day",
         "bradesco_pagfor_pagamento4.rem",
         ProcessarRetornoBradesco,
         DiaDoPagamento,
         TResposta::Pagamento,
         {"401|401|1654,40|1504,00|BW|OK|16/12/2026", "402|402|317,95|324,45|AD|REJEITADO|", "403|403|10254,10|10254,10|BW|OK|16/12/2026",
          "404|404|1234,56|1234,56|BW|OK|16/12/2026", "405|405|730,00|730,00|BW|OK|16/12/2026", "406|406|215,30|215,30|BW|OK|16/12/2026",
          "407|407|4100,00|4100,00|BW|OK|16/12/2026", "408|408|980,25|980,25|BW|OK|16/12/2026", "409|409|0,00|650,00|BW|OK|16/12/2026",
          "450|0|0,00|5004,00|BW|OK|16/12/2026"}},
        {"Bradesco, scheduling",
         "bradesco_pagfor_pagamento4.rem",
         ProcessarRetornoBradesco,
         VesperaDoPagamento,
         TResposta::Agendamento,
         {"401|401|1654,40|1504,00|BD|OK|16/12/2026", "402|402|317,95|324,45|AD|REJEITADO|", "403|403|10254,10|10254,10|BD|OK|16/12/2026",
          "404|404|1234,56|1234,56|BD|OK|16/12/2026", "405|405|730,00|730,00|BD|OK|16/12/2026", "406|406|215,30|215,30|BD|OK|16/12/2026",
          "407|407|4100,00|4100,00|BD|OK|16/12/2026", "408|408|980,25|980,25|BD|OK|16/12/2026", "409|409|0,00|650,00|BD|OK|16/12/2026",
          "450|0|0,00|5004,00|BD|OK|16/12/2026"}},
        // Safra states the amount paid only when it paid, a boleto's in its one
        // amount column; a scheduled item (kind "C") has no payment date, so no
        // verdict.
        {"Safra, payment day",
         "safra_pagamento9.rem",
         ProcessarRetornoSafra,
         DiaDoPagamento,
         TResposta::Pagamento,
         {"901|901|1509,00|1509,00|00|OK|16/12/2026", "902|902|329,45|0,00|12|REJEITADO|", "903|903|10259,10|10259,10|00|OK|16/12/2026",
          "904|904|1234,56|1234,56|00|OK|16/12/2026", "905|905|870,00|870,00|00|OK|16/12/2026", "950|0|5009,00|5009,00|00|OK|16/12/2026"}},
        {"Safra, scheduling",
         "safra_pagamento9.rem",
         ProcessarRetornoSafra,
         VesperaDoPagamento,
         TResposta::Agendamento,
         {"901|901|1509,00|1509,00|00||", "902|902|329,45|0,00|12|REJEITADO|", "903|903|10259,10|10259,10|00||",
          "904|904|1235,56|1235,56|00||", "905|905|870,00|870,00|00||", "950|0|5009,00|5009,00|00||"}},
        // Unibanco's reader looks up payment items only, never the transfer; a
        // scheduled item is not to be processed yet, so it has no verdict. Its
        // own boleto (809) carries the amount paid apart.
        {"Unibanco, payment day",
         "unibanco_pagamento8.rem",
         ProcessarRetornoUnibanco,
         DiaDoPagamento,
         TResposta::Pagamento,
         {"801|801|1508,00|1508,00||OK|16/12/2026", "802|802|328,45|328,45||OK|16/12/2026", "803|803|10258,10|10258,10||OK|16/12/2026",
          "804|804|1234,56|1234,56||OK|16/12/2026", "805|805|730,00|730,00||OK|16/12/2026", "806|806|262,50|262,50||OK|16/12/2026", "807|807|2345,67|2345,67||OK|16/12/2026",
          "808|808|1800,00|1800,00||OK|16/12/2026", "809|809|500,00|500,00||OK|16/12/2026"}},
        {"Unibanco, scheduling",
         "unibanco_pagamento8.rem",
         ProcessarRetornoUnibanco,
         VesperaDoPagamento,
         TResposta::Agendamento,
         {"801|801|1508,00|1508,00|||", "802|802|328,45|328,45|||", "803|803|10258,10|10258,10|||", "804|804|1234,56|1234,56|||",
          "805|805|730,00|730,00|||", "806|806|262,50|262,50|||", "807|807|2345,67|2345,67|||", "808|808|1800,00|1800,00|||",
          "809|809|500,00|0,00|||"}},
        // A day late, the bank refuses every item, in each layout's own columns:
        // Bradesco's codes, Safra's status and code, Unibanco's first code of
        // each kind; Unibanco's own boleto carries none, so it has no verdict.
        {"Bradesco, a day late",
         "bradesco_pagfor_pagamento4.rem",
         ProcessarRetornoBradesco,
         DiaDoPagamento + 1,
         TResposta::Pagamento,
         {"401|401|1654,40|1504,00|AP|REJEITADO|", "402|402|317,95|324,45|AD|REJEITADO|", "403|403|10254,10|10254,10|AP|REJEITADO|",
          "404|404|1234,56|1234,56|AP|REJEITADO|", "405|405|730,00|730,00|AP|REJEITADO|", "406|406|215,30|215,30|AP|REJEITADO|",
          "407|407|4100,00|4100,00|AP|REJEITADO|", "408|408|980,25|980,25|AP|REJEITADO|", "409|409|0,00|650,00|AP|REJEITADO|",
          "450|0|0,00|5004,00|AP|REJEITADO|"}},
        {"Safra, a day late",
         "safra_pagamento9.rem",
         ProcessarRetornoSafra,
         DiaDoPagamento + 1,
         TResposta::Pagamento,
         {"901|901|1509,00|0,00|12|REJEITADO|", "902|902|329,45|0,00|12|REJEITADO|", "903|903|10259,10|0,00|12|REJEITADO|",
          "904|904|1235,56|1235,56|12|REJEITADO|", "905|905|870,00|0,00|12|REJEITADO|", "950|0|5009,00|0,00|12|REJEITADO|"}},
        {"Unibanco, a day late",
         "unibanco_pagamento8.rem",
         ProcessarRetornoUnibanco,
         DiaDoPagamento + 1,
         TResposta::Pagamento,
         {"801|801|1508,00|1508,00|AP|REJEITADO|", "802|802|328,45|328,45|AP|REJEITADO|", "803|803|10258,10|10258,10|AP|REJEITADO|",
          "804|804|1234,56|1234,56|AP|REJEITADO|", "805|805|730,00|730,00|AP|REJEITADO|", "806|806|262,50|262,50|AP|REJEITADO|",
          "807|807|2345,67|2345,67|AP|REJEITADO|", "808|808|1800,00|1800,00|AP|REJEITADO|", "809|809|500,00|0,00|||"}},
    };
    for (const auto& c : casos) {
        RespondeRemessaSemLotes(Fixture(c.remessa), Retorno(), c.processamento, c.resposta);
        EXPECT_EQ(Le(c.leitor), c.esperado) << c.caso;
    }
}

// Bradesco's first detail, edited as the cases say, judged by the rules
// every layout shares.
TEST_F(RetornoBancoSemLotesTest, TheBankJudgesEachItemByItsAmountAndDate) {
    const auto troca = [](QString& linha, int de, int ate, const char* texto) { linha.replace(de - 1, ate - de + 1, QString::fromLatin1(texto)); };
    const struct {
        const char* caso;
        std::function<void(QString&)> edita;
        TDateTime processamento;
        const char* codigo;
    } casos[] = {
        {"paid on its day", [](QString&) {}, DiaDoPagamento, "BW"},
        {"dated after the processing day", [](QString&) {}, VesperaDoPagamento, "BD"},
        {"an amount of zero", [&](QString& l) { troca(l, 205, 219, "000000000000000"); }, DiaDoPagamento, "AR"},
        {"a payment date that is no date", [&](QString& l) { troca(l, 266, 273, "20261131"); }, DiaDoPagamento, "AP"},
    };
    for (const auto& c : casos) {
        QStringList linhas = ReadLines(Fixture("bradesco_pagfor_pagamento4.rem"));
        c.edita(linhas[1]);
        const QString remessa = pasta.filePath("EDITADA.REM");
        WriteLines(remessa, linhas);
        RespondeRemessaSemLotes(remessa, Retorno(), c.processamento);
        const QStringList resposta = ReadLines(Retorno());
        EXPECT_EQ(CampoBruto(resposta[1], {279, 288}), QString::fromLatin1(c.codigo).leftJustified(10)) << c.caso;
        // Only the header and the codes change.
        EXPECT_EQ(QString(resposta[1]).replace(278, 10, QString(10, u' ')), linhas[1]) << c.caso;
    }
}

TEST_F(RetornoBancoSemLotesTest, TheBankRefusesAFileThatIsNoRemittanceOfItsLayouts) {
    RespondeRemessaSemLotes(Fixture("bradesco_pagfor_pagamento4.rem"), Retorno(), DiaDoPagamento);
    // A payment return (68) of the processing day, no remittance (106).
    const QString cabecalho = ReadLines(Retorno())[0];
    EXPECT_EQ(CampoBruto(cabecalho, {68, 68}) + CampoBruto(cabecalho, {79, 92}) + CampoBruto(cabecalho, {106, 106}), "2202612161800001");
    QStringList curta = ReadLines(Fixture("safra_pagamento9.rem"));
    curta[3].chop(1);
    const QString cortada = pasta.filePath("CURTA.REM");
    WriteLines(cortada, curta);
    for (const QString& arquivo : {Retorno(), cortada, Fixture("bradesco_cnab240_pagamento3.rem")}) {
        try {
            RespondeRemessaSemLotes(arquivo, pasta.filePath("OUTRO.RET"), DiaDoPagamento);
            ADD_FAILURE() << "answered " << arquivo.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(arquivo)) << e.what();
        }
        EXPECT_FALSE(QFile::exists(pasta.filePath("OUTRO.RET")));
    }
}

}  // namespace
