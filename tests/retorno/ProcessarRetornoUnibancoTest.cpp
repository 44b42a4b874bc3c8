// The Unibanco return reader on the host's return form, with a return file
// laid out by hand after the bank's layout: record types 1 and 2, the
// kinds of type 2 and the DARF and GPS forms.

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "retorno/RetornoFixture.h"
#include "retorno/U_ProcessarRetornoUnibanco.h"

namespace {

// Lines of UNIBANCO.RET, header first.
enum { Cabecalho, T101, K102, K103, K104, Darf105, Gps107, K112, T108, K999, K109, T106 };

class ProcessarRetornoUnibancoTest : public ProcessarRetornoTest {
protected:
    ProcessarRetornoUnibancoTest() {
        SetClock([] { return EncodeDate(2026, 12, 16); });
        EnviadoAo(409);
    }
    ~ProcessarRetornoUnibancoTest() override { SetClock({}); }
    void Le(const QString& caminho) { ProcessarRetornoTest::Le(caminho, ProcessarRetornoUnibanco); }
    QString Editado(const std::function<void(QStringList&)>& edita) {
        return ProcessarRetornoTest::Editado("UNIBANCO.RET", edita);
    }
};

TEST_F(ProcessarRetornoUnibancoTest, EveryRecordVariantFillsItsOwnColumns) {
    retorno.Form.TipoRetorno = 1;
    retorno.Form.Label8->SetCaption("antes");
    Le(Fixture("UNIBANCO.RET"));
    // The item of a batch never sent and the item never sent leave gaps.
    EXPECT_EQ(Favorecidos(), (QStringList{
                                 "1|DISTRIBUIDORA DE ACO FORTE|409/0345/123456-7/DISTRIBUIDORA DE ACO FORTE|0000000101|1511|1511|D|0||5001|7001|409",
                                 "2|JOSE DA CONCEICAO|341/4567-0/54321-9|000000000000102|320,45|320,45|D|0||5002|7002|409",
                                 "3|CONSTRUCAO LTDA|409/1234-3/98765-4|000000000000103|10250,1|10250,1|D|0||5003|7003|409",
                                 "4|ENERGIA ELETRICA PAULISTA|341/ENERGIA ELETRICA PAULISTA|000000000000104|1245,56|1245,56|D|0||5004|7004|409",
                                 "5|RECEITA FEDERAL DARF|409/DARF/RECEITA FEDERAL DARF|00000000105|123,45|123,45|D|0||5005|7005|409",
                                 "6|PREVIDENCIA SOCIAL||00000000107|543,21|543,21|D|0||5007|7007|409",
                                 "8|PAPELARIA CENTRAL|237/0123/111111-1/PAPELARIA CENTRAL|0000000108|50|50|D|0||5008|7008|409",
                                 "10|MECANICA IRMAOS SOUZA|33/2271-0/13000456-7|000000000000109|123,45|123,45|D|0||5009|7009|409",
                             }));
    EXPECT_EQ(Linhas({"ID", "IR1", "PROCESSAR", "DATA_VENCIMENTO", "SITUACAO", "DATA_PAGAMENTO"}),
              (QStringList{
                  "1||1|16/12/2026|OK|16/12/2026",
                  "2||1|20/12/2026|OK|16/12/2026",
                  "3|AG|1|16/12/2026|REJEITADO|",
                  "4||1|18/12/2026|OK|16/12/2026",
                  "5||1|15/03/2024|OK|15/03/2024",  // YYMMDD
                  "6||0|16/12/2026||",              // status 00: nothing to process
                  "8||0|16/12/2026||",              // status 99
                  "10|AG|1|16/12/2026||",           // payment date 000000
              }));
    EXPECT_TRUE(retorno.Form.b_processa->isEnabled());
    EXPECT_EQ(retorno.Form.TipoRetorno, 1);
    EXPECT_EQ(retorno.Form.Label8->Caption(), "antes");
}

// A type 2 record of a payment kind the table lacks has no key: it counts
// as a detail and is never found; a record of a type the layout lacks is
// told by its own column and value.
TEST_F(ProcessarRetornoUnibancoTest, AKindNotInTheTableIsSkippedAndTheOthersRead) {
    Le(Editado([](QStringList& l) { Troca(l[K103], 65, 65, "5"); }));
    EXPECT_EQ(Linhas({"ID", "NUMERO_PAGAMENTO"}),
              (QStringList{"1|0000000101", "2|000000000000102", "4|000000000000104", "5|00000000105", "6|00000000107",
                           "8|0000000108", "10|000000000000109"}));
    try {
        Le(Editado([](QStringList& l) { Troca(l[K103], 1, 1, "3"); }));
        ADD_FAILURE() << "read a record of type 3";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(u"a linha 4 não é um registro que o leiaute conheça (\"3\" na coluna 1)")) << e.what();
    }
}

TEST_F(ProcessarRetornoUnibancoTest, TheStatusAndTheCodesOfEachVariantDecideTheVerdict) {
    struct Caso {
        int linha;
        const char* situacao;
        int de;  // the first code's columns
        const char* codigo;
        const char* esperado;  // PROCESSAR, SITUACAO
    };
    const Caso casos[] = {
        {T101, "22", 384, "AG", "1|OK"},  // a type 1 has no codes
        {T101, "52", 384, "", "0|"},
        {K102, "17", 384, "", "0|"},
        {K102, "17", 384, "AG", "0|REJEITADO"},  // whatever its status
        {K104, "52", 378, "CC", "1|REJEITADO"},
        {K104, "52", 400, "CC", "1|OK"},  // kind 9 reads its codes from 378
        {Darf105, "52", 384, "AP", "1|REJEITADO"},
    };
    for (const Caso& c : casos) {
        Le(Editado([&](QStringList& l) {
            Troca(l[c.linha], 376, 377, c.situacao);
            Troca(l[c.linha], c.de, c.de + 1, c.codigo);
            l = QStringList{l[Cabecalho], l[c.linha], l.last()};
        }));
        EXPECT_EQ(Linhas({"PROCESSAR", "SITUACAO"}), QStringList{c.esperado}) << c.linha << ' ' << c.situacao << ' ' << c.codigo;
    }
}

TEST_F(ProcessarRetornoUnibancoTest, AHeaderAloneYieldsNoRowAndAnotherFileIsRefused) {
    Le(Editado([](QStringList& l) { l = QStringList{l[Cabecalho], l.last()}; }));
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
    EXPECT_TRUE(retorno.Form.b_processa->isEnabled());

    for (const auto& edita : std::vector<std::function<void(QStringList&)>>{
             [](QStringList& l) { Troca(l[Cabecalho], 2, 2, "1"); },     // a remittance
             [](QStringList& l) { Troca(l[Cabecalho], 67, 69, "341"); },  // another bank
             [](QStringList& l) { l.clear(); },
         }) {
        EXPECT_THROW(Le(Editado(edita)), EInOutError);
        EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
    }
    // An accepted item's payment date that is no date refuses the reading.
    EXPECT_THROW(Le(Editado([](QStringList& l) { Troca(l[K102], 351, 356, "311126"); })), EConvertError);
    EXPECT_TRUE(NadaAProcessar());
}

}  // namespace
