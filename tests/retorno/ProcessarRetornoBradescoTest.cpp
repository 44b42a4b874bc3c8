// The Bradesco 500-column return reader on the host's return form, with a
// return file laid out by hand after the bank's PAGFOR layout.

#include "platform/core/Exceptions.h"
#include "retorno/RetornoFixture.h"
#include "retorno/U_ProcessarRetornoBradesco.h"
#include "support/ScriptedUi.h"

namespace {

// Lines of BRADESCO_500.RET, header first.
enum { Cabecalho, D101, D102, D999, D103, T201, Sem104, Rast7005, Rast7999, D106 };

class ProcessarRetornoBradescoTest : public ProcessarRetornoTest {
protected:
    // Transfer 201; modality 7005 of item 105 and 7999 of none, by their tracking codes.
    ProcessarRetornoBradescoTest() {
        EnviadoAo(237);
        host->Exec("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
                   "SEQUENCIAL_CONTA_DESTINO) VALUES (201, 1, 2)");
        host->Exec("INSERT INTO TORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, "
                   "CODIGO_RASTREAMENTO) VALUES (7005, 5005, '0000000000007005'), (7999, 5999, '0000000000007999')");
    }
    void Le(const QString& caminho) { ProcessarRetornoTest::Le(caminho, ProcessarRetornoBradesco); }
    QString Editado(const std::function<void(QStringList&)>& edita) {
        return ProcessarRetornoTest::Editado("BRADESCO_500.RET", edita);
    }
    QStringList Situacoes() { return Linhas({"ID", "IR1", "IR2", "SITUACAO", "DATA_PAGAMENTO"}); }

    ScriptedUi ui;
};

TEST_F(ProcessarRetornoBradescoTest, APaymentConfirmationListsEveryDetailWhoseItemWasSent) {
    Le(Fixture("BRADESCO_500.RET"));
    // The item never sent (3), the modality of no item sent (8) and the one
    // already settled (9) leave gaps.
    EXPECT_EQ(Favorecidos(), (QStringList{
                                 "1|DISTRIBUIDORA DE ACO FORTE|237/03456-7/12345678-X|101|1511|1511|D|1|1|NF-1001/A|7001|",
                                 "2|JOSE DA CONCEICAO|341/04567-0/54321-9|102|320,45|320,45|D|4|3|NF-1002|7002|",
                                 "4|CONSTRUCAO LTDA|1/01234-3/98765-4|103|10250,1|10250,1|D|1|1|NF-1003|7003|",
                                 "5|MORVENT INDUSTRIA E COMERC|237/00123-4/765432-1|201|0|500|T|1|5||0|",
                                 "6|PAPELARIA CENTRAL|237/01234-3/11111-1|0000000104|50|50|X|1|1|NF-1004|7004|",
                                 "7|ENERGIA ELETRICA PAULISTA|341/00000-/0-|105|1245,56|1245,56|X|4|30|CONTA 12/2026|7005|",
                             }));
    EXPECT_EQ(Linhas({"ID", "CGC", "DATA_VENCIMENTO", "IR1", "IR2", "SITUACAO", "DATA_PAGAMENTO", "AGENDAMENTO"}),
              (QStringList{
                  "1|002345678000155|16/12/2026|BW||OK|16/12/2026|",
                  "2|000123456780901|20/12/2026|HF||OK|16/12/2026|",
                  "4|004567890000177|16/12/2026|AG|AN|REJEITADO||",
                  "5|012345678000190||BW||OK|16/12/2026|",
                  "6|005678901000188|16/12/2026|BW||OK|16/12/2026|",
                  "7|006789012000199|18/12/2026|BW||||",  // payment date "00000000"
              }));
    EXPECT_EQ(retorno.Form.TipoRetorno, 2);
    EXPECT_EQ(retorno.Form.Label8->Caption(), QString::fromUtf8("Confirmação de Pagamentos"));
    EXPECT_TRUE(retorno.Form.b_processa->isEnabled());
    EXPECT_EQ(retorno.Form.Q_Retorno->RecNo(), 1);
}

// A payee whose CNPJ holds letters is read as its numeric twin, its document as the bank wrote it.
TEST_F(ProcessarRetornoBradescoTest, AnAlphanumericDocumentReadsAsItsNumericTwin) {
    const std::initializer_list<const char*> colunas = {"ID", "CGC", "DATA_VENCIMENTO", "IR1", "IR2", "SITUACAO", "DATA_PAGAMENTO"};
    Le(Fixture("BRADESCO_500.RET"));
    QStringList esperado = Linhas(colunas);
    const QStringList favorecidos = Favorecidos();
    esperado[0].replace("002345678000155", "012ABC34501DE35");
    esperado[2].replace("004567890000177", "066473702GF0109");
    Le(Editado([](QStringList& linhas) {
        linhas[D101].replace(2, 15, "012ABC34501DE35");
        linhas[D103].replace(2, 15, "066473702GF0109");
    }));
    EXPECT_EQ(Linhas(colunas), esperado);
    EXPECT_EQ(Favorecidos(), favorecidos);
}

TEST_F(ProcessarRetornoBradescoTest, TheKindOfReturnDecidesWhichCodesAccept) {
    struct Caso {
        char tipo;  // header column 68
        const char* codigos;
        const char* esperado;  // SITUACAO
    };
    const Caso casos[] = {
        {'2', "BW", "OK"}, {'2', "AGHF", "OK"}, {'2', "BD", "REJEITADO"}, {'2', "HA", "REJEITADO"},
        {'1', "BD", "OK"}, {'1', "AGHA", "OK"}, {'1', "BW", "REJEITADO"},
        {'1', "AGHF", "OK"},  // a payment within a scheduling confirmation
    };
    for (const Caso& c : casos) {
        Le(Editado([&](QStringList& l) {
            Troca(l[Cabecalho], 68, 68, QString(QChar(c.tipo)));
            Troca(l[D101], 279, 288, c.codigos);
            l = QStringList{l[Cabecalho], l[D101], l.last()};
        }));
        EXPECT_EQ(Linhas({"SITUACAO"}), QStringList{c.esperado}) << c.tipo << ' ' << c.codigos;
    }
}

TEST_F(ProcessarRetornoBradescoTest, AScheduledFileWithNothingRejectedLeavesNothingToSettle) {
    const auto agendado = [&](const char* codigoD102) {
        return Editado([&](QStringList& l) {
            Troca(l[Cabecalho], 68, 68, "1");
            Troca(l[D101], 279, 288, "BD");
            Troca(l[D102], 279, 288, codigoD102);
            l = QStringList{l[Cabecalho], l[D101], l[D102], l[Rast7005], l.last()};
        });
    };
    retorno.Form.b_processa->setEnabled(true);
    Le(agendado("HA"));
    EXPECT_EQ(Situacoes(), (QStringList{"1|BD||OK|16/12/2026", "2|HA||OK|16/12/2026", "3|BW|||"}));
    EXPECT_EQ(retorno.Form.Label8->Caption(), QString::fromUtf8("Confirmação de Agendamento"));
    EXPECT_FALSE(retorno.Form.b_processa->isEnabled());

    Le(agendado("AG"));
    EXPECT_EQ(Situacoes(), (QStringList{"1|BD||OK|16/12/2026", "2|AG||REJEITADO|", "3|BW|||"}));
    EXPECT_TRUE(retorno.Form.b_processa->isEnabled());

    // A header and trailer alone: nothing rejected, nothing to settle.
    Le(Editado([](QStringList& l) {
        Troca(l[Cabecalho], 68, 68, "1");
        l = QStringList{l[Cabecalho], l.last()};
    }));
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
    EXPECT_FALSE(retorno.Form.b_processa->isEnabled());
}

TEST_F(ProcessarRetornoBradescoTest, ATransferReferenceNeverFindsATitleOfItsNumber) {
    Le(Editado([](QStringList& l) {
        Troca(l[D101], 120, 135, "T101");  // no transfer 101; payment item 101 exists
        Troca(l[D102], 120, 135, "D201");  // no payment item 201; transfer 201 exists
        Troca(l[D103], 120, 135, "D113");  // no such item
        Troca(l[D103], 264, 265, "01");
        Troca(l[T201], 264, 265, "30");   // a transfer is one whatever its modality
    }));
    EXPECT_EQ(Linhas({"ID", "NUMERO_PAGAMENTO", "TIPO"}).mid(0, 2), (QStringList{"5|201|T", "6|0000000104|X"}));
}

TEST_F(ProcessarRetornoBradescoTest, AFileThatIsNoBradescoReturnWritesNothing) {
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> edita;
    };
    const Caso recusados[] = {
        {"empty", [](QStringList& l) { l.clear(); }},
        {"another service", [](QStringList& l) { Troca(l[Cabecalho], 66, 67, "11"); }},
        {"no trailer", [](QStringList& l) { l.removeLast(); }},
        {"a line of 400 columns", [](QStringList& l) { l[D102].truncate(400); }},
    };
    for (const Caso& c : recusados) {
        EXPECT_THROW(Le(Editado(c.edita)), EInOutError) << c.nome;
        EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty()) << c.nome;
    }
    EXPECT_TRUE(ui.Script().Dialogs().empty());

    retorno.Form.b_processa->setEnabled(false);
    EXPECT_THROW(Le(Editado([](QStringList& l) { Troca(l[Cabecalho], 106, 106, "0"); })), EAbort);
    ASSERT_EQ(ui.Script().Dialogs().size(), 1u);
    EXPECT_EQ(ui.Script().Dialogs()[0].text, QString::fromUtf8("Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"));
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
    EXPECT_FALSE(retorno.Form.b_processa->isEnabled());

    EXPECT_THROW(Le(Editado([](QStringList& l) { Troca(l[Cabecalho], 68, 68, "X"); })), EConvertError);
}

TEST_F(ProcessarRetornoBradescoTest, AFieldThatIsNotWhatItSaysRefusesTheWholeReading) {
    struct Caso {
        int linha, de, ate;
        const char* texto;
        const char* campo;
    };
    const Caso casos[] = {
        {D103, 205, 219, "00000000102501,", "VALOR_PAGAMENTO"},
        {D103, 195, 204, "-000102501", "VALOR_DOCUMENTO"},
        {D103, 266, 273, "20261316", "DATA_PAGAMENTO"},  // an accepted item's
    };
    for (const Caso& c : casos) {
        try {
            Le(Editado([&](QStringList& l) {
                Troca(l[D103], 279, 288, "BW");
                Troca(l[c.linha], c.de, c.ate, c.texto);
            }));
            ADD_FAILURE() << c.campo;
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("linha 5: o campo %1").arg(c.campo))) << e.what();
        }
        EXPECT_TRUE(NadaAProcessar()) << c.campo;
    }
    // A due date that is no date only leaves the column empty.
    Le(Editado([](QStringList& l) { Troca(l[D101], 166, 173, "20260231"); }));
    EXPECT_EQ(Linhas({"DATA_VENCIMENTO"}).first(), QString());
}

}  // namespace
