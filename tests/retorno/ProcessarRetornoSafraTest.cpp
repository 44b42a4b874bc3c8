// The Safra 400-column return reader on the host's return form, with a
// return file laid out by hand after the bank's layout.

#include "platform/core/Exceptions.h"
#include "retorno/RetornoFixture.h"
#include "retorno/U_ProcessarRetornoSafra.h"
#include "support/ScriptedUi.h"

namespace {

// Lines of SAFRA_400.RET, header first.
enum { Cabecalho, L101, C102, K103, K104, A105, L999, K107, T201, A108, Zero, L106 };

class ProcessarRetornoSafraTest : public ProcessarRetornoTest {
protected:
    ProcessarRetornoSafraTest() {
        EnviadoAo(422);
        host->Exec("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
                   "SEQUENCIAL_CONTA_DESTINO) VALUES (201, 1, 2)");
    }
    void Le(const QString& caminho) { ProcessarRetornoTest::Le(caminho, ProcessarRetornoSafra); }
    QString Editado(const std::function<void(QStringList&)>& edita) {
        return ProcessarRetornoTest::Editado("SAFRA_400.RET", edita);
    }

    ScriptedUi ui;
};

TEST_F(ProcessarRetornoSafraTest, EveryKindOfRecordFillsItsOwnColumns) {
    retorno.Form.TipoRetorno = 1;  // as an earlier scheduling confirmation left it
    Le(Fixture("SAFRA_400.RET"));
    // Kind "A", kind "K" with status 11 and a reference of zeros are never
    // looked up, whatever the line before them found.
    EXPECT_EQ(Favorecidos(), (QStringList{
                                 "1|DISTRIBUIDORA DE ACO FORTE|237/0003456/12345678|101|1511|1511|D|0|0|NF-1001|7001|",
                                 "2|JOSE DA CONCEICAO|341/0004567/54321|102|320,45|320,45|D|0|0|NF-1002|7002|",
                                 "3|CONSTRUCAO LTDA|/CONSTRUCAO LTDA|103|10250,1|10250,1|D|0|0|NF-1003|7003|",
                                 "4|PAPELARIA CENTRAL|/PAPELARIA CENTRAL|104|50|50|D|0|0|NF-1004|7004|",
                                 "8|MORVENT INDUSTRIA E COMERC|422/0000123/765432|201|500|500|X|0|0||0|",
                             }));
    EXPECT_EQ(Linhas({"ID", "CGC", "IR1", "IR2", "IR3", "IR4", "IR5", "DATA_VENCIMENTO", "SITUACAO", "DATA_PAGAMENTO"}),
              (QStringList{
                  "1|02345678000155|00|00|00|00|00|16/12/2026|OK|16/12/2026",
                  "2|00123456780901||00|00|00|00|20/12/2026||",  // kind "C" has no payment date, nor a status
                  "3|04567890000177|12|BD1|00|00|00|16/12/2026|REJEITADO|",  // a rejected status, whatever its codes
                  "4|05678901000188|13|R01|R02|R03|R04|16/12/2026|REJEITADO|",
                  "8|12345678000190|00|00|00|00|00|16/12/2026|OK|16/12/2026",
              }));
    EXPECT_EQ(retorno.Form.TipoRetorno, 0);
    EXPECT_TRUE(retorno.Form.b_processa->isEnabled());
    EXPECT_EQ(retorno.Form.Label8->Caption(), QString::fromUtf8("Confirmação de Agendamento"));  // left as it was
}

// A payee whose CNPJ holds letters is read as its numeric twin, its document as the bank wrote it.
TEST_F(ProcessarRetornoSafraTest, AnAlphanumericDocumentReadsAsItsNumericTwin) {
    const std::initializer_list<const char*> colunas = {"ID", "CGC", "IR1", "DATA_VENCIMENTO", "SITUACAO", "DATA_PAGAMENTO"};
    Le(Fixture("SAFRA_400.RET"));
    QStringList esperado = Linhas(colunas);
    const QStringList favorecidos = Favorecidos();
    esperado[0].replace("02345678000155", "12ABC34501DE35");
    Le(Editado([](QStringList& linhas) { linhas[L101].replace(62, 14, "12ABC34501DE35"); }));
    EXPECT_EQ(Linhas(colunas), esperado);
    EXPECT_EQ(Favorecidos(), favorecidos);
}

// Safra pays only on its paid status; a status of the list is a rejection
// and carries the bank's codes; any other gives no verdict.
TEST_F(ProcessarRetornoSafraTest, OnlyAStatusOfTheListCarriesTheBanksCodes) {
    struct Caso {
        const char* situacao;
        const char* primeiro;
        const char* demais;
        const char* esperado;  // IR1 to IR5, SITUACAO
    };
    const Caso casos[] = {
        {"12", "AB1", "", "12|AB1|00|00|00|REJEITADO"},
        {"12", "AB1", "R02R0", "12|AB1|R02|R0|00|REJEITADO"},
        {"12", "AB1", "R02R03R0", "12|AB1|R02|R03|R0|REJEITADO"},
        {"21", "AB1", "R02R03R04", "21|AB1|R02|R03|R04|REJEITADO"},
        // The further codes start where their text does.
        {"12", "AB1", "   R03R04", "12|AB1|R03|R04|00|REJEITADO"},
        {"12", "AB1", "      R03", "12|AB1|R03|00|00|REJEITADO"},
        {"21", "00", "R02R03R04", "21|00|R02|R03|R04|REJEITADO"},
        {"17", "AB1", "R02R03R04", "17|00|00|00|00|"},
        {"00", "AB1", "R02R03R04", "00|00|00|00|00|OK"},
    };
    for (const Caso& c : casos) {
        Le(Editado([&](QStringList& l) {
            Troca(l[K103], 109, 110, c.situacao);
            Troca(l[K103], 166, 168, c.primeiro);
            Troca(l[K103], 169, 273, c.demais);
            l = QStringList{l[Cabecalho], l[K103], l.last()};
        }));
        EXPECT_EQ(Linhas({"IR1", "IR2", "IR3", "IR4", "IR5", "SITUACAO"}), QStringList{c.esperado}) << c.situacao << c.demais;
    }
}

TEST_F(ProcessarRetornoSafraTest, TwoDigitYearsAreOfThisCenturyAndATransferNeverFindsATitle) {
    Le(Editado([](QStringList& l) {
        Troca(l[L101], 147, 152, "150324");
        Troca(l[L101], 385, 390, "150399");
        Troca(l[K103], 38, 38, "T");  // transfer number 121-135 blank: no lookup
        Troca(l[T201], 121, 135, "000000000000101");  // no transfer 101; payment item 101 exists
    }));
    EXPECT_EQ(Linhas({"ID", "DATA_VENCIMENTO", "DATA_PAGAMENTO"}).first(), QStringLiteral("1|15/03/2024|15/03/2099"));
    EXPECT_EQ(Linhas({"ID"}), (QStringList{"1", "2", "4"}));
}

TEST_F(ProcessarRetornoSafraTest, ARemittanceOrAnotherBanksFileWritesNothing) {
    for (const auto& edita : std::vector<std::function<void(QStringList&)>>{
             [](QStringList& l) { Troca(l[Cabecalho], 77, 79, "237"); },
             [](QStringList& l) { Troca(l[Cabecalho], 2, 2, "3"); },
             [](QStringList& l) { l.clear(); },
             [](QStringList& l) { l[C102].chop(1); },
         }) {
        EXPECT_THROW(Le(Editado(edita)), EInOutError);
        EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
    }
    EXPECT_THROW(Le(Editado([](QStringList& l) { Troca(l[Cabecalho], 2, 2, "1"); })), EAbort);
    ASSERT_EQ(ui.Script().Dialogs().size(), 1u);
    EXPECT_EQ(ui.Script().Dialogs()[0].text, QString::fromUtf8("Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"));
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());

    // An amount is read strictly.
    EXPECT_THROW(Le(Editado([](QStringList& l) { Troca(l[K104], 358, 370, "00000000050,0"); })), EConvertError);
    EXPECT_TRUE(NadaAProcessar());
}

}  // namespace
