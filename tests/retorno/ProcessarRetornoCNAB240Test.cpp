// The CNAB 240 return readers on the host's return form, with return files
// laid out by hand after the FEBRABAN layout.

#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "retorno/RetornoFixture.h"
#include "retorno/U_ProcessarRetornoBrasil.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"

#include <QFile>
#include <sys/stat.h>

namespace {

TEST_F(ProcessarRetornoTest, BothReadersFillARowForEveryHandledDetailWhoseItemWasSent) {
    // Details 5 to 7 are an item never sent, one already settled and one of
    // a batch never sent; the B and J-52 records between are not details.
    const QStringList favorecidos = {
        "1|DISTRIBUIDORA DE ACO FORTE|237/03456-7/12345678-X|101|1511|1511|D|0|1|5001|7001|1",
        "2|JOSE DA CONCEICAO|341/04567-0/54321-9|102|320,45|320,45|D|0|1|5002|7002|1",
        "3|CONSTRUCAO LTDA|1/01234-3/98765-4|103|10250,1|10250,1|D|0|1|5003|7003|1",
        "4|PAPELARIA CENTRAL|1/01234-3/11111-1|104|50|50|D|0|1|5004|7004|1",
        "8|MECANICA IRMAOS SOUZA|33/02271-0/13000456-7|0105|123,45|123,45|D|0|1|5005|7005|1",
        "9|ENERGIA ELETRICA PAULISTA |341/ENERGIA ELETRICA PAULISTA |107|1245,56|1245,56|D|0|31|5007|7007|1",
        "10|BOLETO DE BANCO 521|521/BOLETO DE BANCO 521|108|50|50|D|0|31|5008|7008|1",
        "11|BANCO REAL ARRECADACAO|356/5678-/7654321-|109|250,75|250,75|D|0|11|5009|7009|1",
        "12|ENERGIA ELETRICA PAULISTA |836/ENERGIA ELETRICA PAULISTA |110|123,45|123,45|D|0|11|5010|7010|1",
        "13|MORVENT INDUSTRIA E COMERC|1/-/-|111|987,65|987,65|D|0|16|5011|7011|1",
    };
    const QStringList veredictos = {
        "1|00|||||16/12/2026|OK|16/12/2026|0",
        "2|BD|00||||16/12/2026|OK|16/12/2026|1",
        "3|AG|00||||16/12/2026|REJEITADO||0",
        "4|AA|AB|AC|AD|AE|16/12/2026|REJEITADO||0",  // payment date "00000000"
        "8|00||||||||",                            // due date 31/02, payment date blank
        "9|00|||||20/12/2026|OK|16/12/2026|0",
        "10|CC|||||20/12/2026|REJEITADO||0",       // a J whose bar code begins with 52
        "11|00|||||18/12/2026|OK|16/12/2026|0",
        "12|BD|||||18/12/2026|OK|17/12/2026|1",
        "13|00|||||16/12/2026|OK|16/12/2026|0",
    };
    for (TLeitor leitor : {ProcessarRetornoCNAB240, ProcessarRetornoBrasil}) {
        retorno.Form.b_processa->setEnabled(false);
        Le(Fixture("CNAB240_SEGMENTOS.RET"), leitor);
        EXPECT_EQ(Favorecidos(), favorecidos);
        EXPECT_EQ(Veredictos(), veredictos);
        TQuery& q = *retorno.Form.Q_Retorno;
        EXPECT_EQ(q.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(q.RecNo(), 1);
        EXPECT_EQ(retorno.Form.TipoRetorno, 0);
        EXPECT_EQ(retorno.Form.Label8->Caption(), QString::fromUtf8("Confirmação de Pagamentos"));
        EXPECT_TRUE(retorno.Form.b_processa->isEnabled());
    }
}

TEST_F(ProcessarRetornoTest, LinesAsTheyMayComeFromABank) {
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> edita;
        QStringList esperado;  // ID, FORMA_PAGAMENTO, IR1, DATA_VENCIMENTO, SITUACAO of the first rows
    };
    const Caso casos[] = {
        {"a lote's own form of launch", [](QStringList& l) { Troca(l[1], 12, 13, "03"); },
         {"1|3|00|16/12/2026|OK", "2|3|BD|16/12/2026|OK"}},
        {"a due date of no real year is none", [](QStringList& l) { Troca(l[2], 94, 101, "16120202"); },
         {"1|1|00||OK", "2|1|BD|16/12/2026|OK"}},
        {"an item's own kind letter before its number", [](QStringList& l) { Troca(l[2], 74, 93, "D00101"); },
         {"1|1|00|16/12/2026|OK", "2|1|BD|16/12/2026|OK"}},
    };
    for (const Caso& c : casos) {
        Le(Editado(c.edita));
        EXPECT_EQ(Linhas({"ID", "FORMA_PAGAMENTO", "IR1", "DATA_VENCIMENTO", "SITUACAO"}).mid(0, int(c.esperado.size())), c.esperado)
            << c.nome;
    }
}

// Days counted from the file's digits: leap days and the ends of months and
// of the years read, and the days no calendar has.
TEST_F(ProcessarRetornoTest, ADueDateIsTheDayItsDigitsName) {
    const std::pair<const char*, const char*> casos[] = {
        {"29022000", "29/02/2000"}, {"29022024", "29/02/2024"}, {"01031900", "01/03/1900"}, {"01011900", "01/01/1900"},
        {"31122099", "31/12/2099"}, {"28021900", "28/02/1900"}, {"29021900", ""},           {"29022100", ""},
        {"31042026", ""},           {"00012026", ""},           {"01132026", ""},           {"31121899", ""},
    };
    for (const auto& [digitos, data] : casos) {
        Le(Editado([&](QStringList& l) { Troca(l[2], 94, 101, QString::fromLatin1(digitos)); }));
        EXPECT_EQ(Linhas({"DATA_VENCIMENTO"}).value(0), QString::fromLatin1(data)) << digitos;
    }
}

TEST_F(ProcessarRetornoTest, ARejectionStandsWithoutAPaymentDateAndAnAcceptanceNeedsOne) {
    struct Caso {
        const char* ir1;
        const char* pagamento;
        const char* esperado;  // SITUACAO, DATA_PAGAMENTO, AGENDAMENTO
    };
    const Caso casos[] = {
        {"AG", "00000000", "REJEITADO||0"}, {"AD", "        ", "REJEITADO||0"}, {"AG", "31022026", "REJEITADO||0"},
        {"00", "00000000", "||"},           {"BD", "        ", "||"},           {"BD", "17122026", "OK|17/12/2026|1"},
        {"  ", "16122026", "||"},  // no code, no verdict
    };
    for (const Caso& c : casos) {
        Le(Editado([&c](QStringList& l) {
            Troca(l[2], 155, 162, QString::fromLatin1(c.pagamento));
            Troca(l[2], 231, 232, QString::fromLatin1(c.ir1));
        }));
        EXPECT_EQ(Linhas({"SITUACAO", "DATA_PAGAMENTO", "AGENDAMENTO"}).value(0), c.esperado) << c.ir1 << " " << c.pagamento;
    }
}

// The generic layout writes "T" before a transfer item's number: its return
// must never settle the payment item that has the same number.
TEST_F(ProcessarRetornoTest, ATransferReferenceNeverFindsThePaymentItemOfItsNumber) {
    Le(Editado([](QStringList& l) { Troca(l[2], 74, 93, "T101"); }));
    const QStringList linhas = Linhas({"ID", "NUMERO_PAGAMENTO", "NUMERO_TITULO"});
    EXPECT_EQ(linhas.mid(0, 2), (QStringList{"2|102|5002", "3|103|5003"}));
    EXPECT_FALSE(linhas.join(u' ').contains(u"5001"));
}

TEST_F(ProcessarRetornoTest, AFileOfItsHeaderAndTrailerYieldsNoRowAndASecondReadingShowsOnlyItsOwn) {
    Le(Fixture("CNAB240_SEGMENTOS.RET"));
    ASSERT_EQ(retorno.Form.Q_Retorno->RecordCount(), 10);
    retorno.Form.b_processa->setEnabled(false);
    Le(Fixture("CNAB240_SEM_DETALHES.RET"));
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
    EXPECT_TRUE(retorno.Form.b_processa->isEnabled());
}

// Nothing is written for a file that is no return of the reader's layout
// and bank, and the form keeps what it showed.
TEST_F(ProcessarRetornoTest, AFileThatIsNoReturnOfTheReadersBankIsRefusedBeforeAnyRow) {
    struct Caso {
        const char* nome;
        std::function<QString()> arquivo;
        QString mensagem;  // %1: the file's path
        TLeitor leitor = ProcessarRetornoCNAB240;
    };
    const auto editado = [this](std::function<void(QStringList&)> edita) { return [this, edita] { return Editado(edita); }; };
    const auto recusado = [](const QString& problema, const QString& banco = {}) {
        return QStringLiteral("O arquivo %1 não é um retorno CNAB 240") + banco + QStringLiteral(": ") + problema +
               QStringLiteral(". Escolha o arquivo de retorno que o banco enviou.");
    };
    const QString naoComum =
        QStringLiteral("Não foi possível abrir o arquivo %1: não é um arquivo comum; escolha um arquivo de texto");
    const Caso casos[] = {
        {"an empty file", [this] { return Grava({}); }, recusado(QStringLiteral("o arquivo está vazio"))},
        {"details without header or trailer", editado([](QStringList& l) { l = l.mid(2, 3); }),
         recusado(QStringLiteral("a linha 1 não é o cabeçalho do arquivo (registro \"0\" na coluna 8)"))},
        {"no trailer", editado([](QStringList& l) { l.removeLast(); }),
         recusado(QStringLiteral("a última linha (25) não é o trailer do arquivo (registro \"9\" na coluna 8)"))},
        {"a remittance", editado([](QStringList& l) { Troca(l[0], 143, 143, "1"); }),
         recusado(QStringLiteral("o cabeçalho tem \"1\" na coluna 143, onde um retorno tem \"2\""))},
        {"a bank code that is no number", editado([](QStringList& l) { Troca(l[0], 1, 3, "0X1"); }),
         recusado(QStringLiteral("o cabeçalho tem \"0X1\" como banco, nas colunas 1 a 3"))},
        {"another bank's file read as Banco do Brasil's", editado([](QStringList& l) { Troca(l[0], 1, 3, "237"); }),
         recusado(QStringLiteral("o cabeçalho tem \"237\" como banco, nas colunas 1 a 3"), QStringLiteral(" do banco 001")),
         ProcessarRetornoBrasil},
        {"a detail of another bank", editado([](QStringList& l) { Troca(l[4], 1, 3, "237"); }),
         recusado(QStringLiteral("a linha 5 tem \"237\" como banco, nas colunas 1 a 3, e o cabeçalho tem \"001\""))},
        {"a detail's bank code that is no number", editado([](QStringList& l) { Troca(l[4], 1, 3, "0X1"); }),
         recusado(QStringLiteral("a linha 5 tem \"0X1\" como banco, nas colunas 1 a 3, e o cabeçalho tem \"001\""))},
        {"a detail's bank code with a blank", editado([](QStringList& l) { Troca(l[4], 1, 3, " 01"); }),
         recusado(QStringLiteral("a linha 5 tem \" 01\" como banco, nas colunas 1 a 3, e o cabeçalho tem \"001\""))},
        {"a header's bank damaged into another", editado([](QStringList& l) { Troca(l[0], 1, 3, "101"); }),
         recusado(QStringLiteral("a linha 2 tem \"001\" como banco, nas colunas 1 a 3, e o cabeçalho tem \"101\""))},
        {"a lote trailer of another bank", editado([](QStringList& l) { Troca(l[12], 1, 3, "237"); }),
         recusado(QStringLiteral("a linha 13 tem \"237\" como banco, nas colunas 1 a 3, e o cabeçalho tem \"001\""))},
        {"a file trailer of another bank", editado([](QStringList& l) { Troca(l.last(), 1, 3, "237"); }),
         recusado(QStringLiteral("a linha 26 tem \"237\" como banco, nas colunas 1 a 3, e o cabeçalho tem \"001\""))},
        {"a cut line", editado([](QStringList& l) { l[4].chop(1); }),
         recusado(QStringLiteral("a linha 5 tem 239 caracteres, não 240"))},
        {"a blank inserted", editado([](QStringList& l) { l[4].insert(170, u' '); }),
         recusado(QStringLiteral("a linha 5 tem 241 caracteres, não 240"))},
        {"a line past 64 KiB", editado([](QStringList& l) { l[4] = QString(70000, u'0'); }),
         QStringLiteral("A linha 5 do arquivo %1 passa de 65536 caracteres: escolha um arquivo de texto.")},
        {"a FIFO", [this] {
             const QString fifo = pasta.filePath("FIFO.RET");
             EXPECT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
             return fifo;
         }, naoComum},
        {"a folder", [this] { return pasta.path(); }, naoComum},
    };
    for (const Caso& c : casos) {
        Le(Fixture("CNAB240_SEGMENTOS.RET"));
        retorno.Form.TipoRetorno = 7;
        retorno.Form.Label8->SetCaption("antes");
        retorno.Form.b_processa->setEnabled(false);
        const QString arquivo = c.arquivo();
        try {
            Le(arquivo, c.leitor);
            ADD_FAILURE() << "read " << c.nome;
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), c.mensagem.arg(arquivo)) << c.nome;
        }
        EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty()) << c.nome;
        EXPECT_EQ(retorno.Form.TipoRetorno, 7) << c.nome;
        EXPECT_EQ(retorno.Form.Label8->Caption(), "antes") << c.nome;
        EXPECT_FALSE(retorno.Form.b_processa->isEnabled()) << c.nome;
    }
}

TEST_F(ProcessarRetornoTest, AFileThatCannotBeOpenedNamesItsPathAndLeavesTheResultEmptyAndUsable) {
    Le(Fixture("CNAB240_SEGMENTOS.RET"));
    retorno.Form.TipoRetorno = 7;
    retorno.Form.Label8->SetCaption("antes");
    retorno.Form.b_processa->setEnabled(false);
    const QString caminho = pasta.filePath("NAO_EXISTE.RET");
    try {
        Le(caminho);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(caminho)) << e.what();
    }
    TQuery& q = *retorno.Form.Q_Retorno;
    EXPECT_TRUE(q.IsEmpty());
    q.Append();
    q.FieldByName("ID").SetAsInteger(1);
    q.Post();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(retorno.Form.TipoRetorno, 7);
    EXPECT_EQ(retorno.Form.Label8->Caption(), "antes");
    EXPECT_FALSE(retorno.Form.b_processa->isEnabled());
}

// Fields are read exactly: a number or an amount is digits over its whole
// width, a date a real day; anything else is no other value.
TEST_F(ProcessarRetornoTest, AFieldThatIsNotExactlyItsKindRefusesTheWholeReading) {
    struct Caso {
        const char* campo;
        TColunas colunas;
        const char* texto;
    };
    // Line 5 is the second detail; the first is read before it.
    const Caso casos[] = {
        {"BANCO", {21, 23}, "AB1"},
        {"BANCO", {21, 23}, "-01"},
        {"CONTA_CORRENTE", {30, 41}, "+00000054321"},
        {"CONTA_CORRENTE", {30, 41}, "0000005 4321"},
        {"VALOR_PAGAMENTO", {163, 177}, "00000000000ABCD"},
        {"VALOR_PAGAMENTO", {163, 177}, "00000000001e308"},
        {"VALOR_PAGAMENTO", {163, 177}, "-00000000151100"},
        {"VALOR_PAGAMENTO", {163, 177}, "0000000003,2045"},
        {"VALOR_PAGAMENTO", {163, 177}, "000000000 32045"},
        {"VALOR_PAGAMENTO", {163, 177}, "               "},
        {"DATA_PAGAMENTO", {155, 162}, "32132026"},
        {"DATA_PAGAMENTO", {155, 162}, "16120202"},
        {"DATA_PAGAMENTO", {155, 162}, "1612202 "},
        {"DATA_PAGAMENTO", {155, 162}, "16/12/26"},
    };
    for (const Caso& c : casos) {
        retorno.Form.b_processa->setEnabled(false);
        retorno.Form.TipoRetorno = 7;
        retorno.Form.Label8->SetCaption("antes");
        const QString texto = QString::fromLatin1(c.texto);
        const QString arquivo = Editado([&](QStringList& l) { Troca(l[4], c.colunas.De, c.colunas.Ate, texto); });
        try {
            Le(arquivo);
            ADD_FAILURE() << "read " << c.campo << " " << c.texto;
        } catch (const EConvertError& e) {
            const QString esperado = QStringLiteral("Arquivo %1, linha 5: o campo %2 (%3) tem \"%4\"")
                                         .arg(arquivo, QLatin1String(c.campo),
                                              c.colunas.De == c.colunas.Ate ? QStringLiteral("na coluna %1").arg(c.colunas.De)
                                                                          : QStringLiteral("nas colunas %1 a %2").arg(c.colunas.De).arg(c.colunas.Ate),
                                              texto);
            EXPECT_TRUE(e.Message().startsWith(esperado)) << e.what();
        }
        EXPECT_TRUE(NadaAProcessar()) << c.campo << " " << c.texto;
        EXPECT_EQ(retorno.Form.Q_Retorno->State(), TDataSetState::dsBrowse);
        // Refused after its first detail, the reading says nothing of the file's kind.
        EXPECT_EQ(retorno.Form.TipoRetorno, 7) << c.campo << " " << c.texto;
        EXPECT_EQ(retorno.Form.Label8->Caption(), "antes") << c.campo << " " << c.texto;
    }
}

TEST_F(ProcessarRetornoTest, ALoteHeaderWhoseFormOfLaunchIsNoNumberEndsTheReadingAtItsLine) {
    const QString arquivo = Editado([](QStringList& l) { Troca(l[13], 12, 13, "3 "); });
    try {
        Le(arquivo);
        ADD_FAILURE() << "read";
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Arquivo %1, linha 14: o campo FORMA_PAGAMENTO").arg(arquivo))) << e.what();
    }
    EXPECT_TRUE(NadaAProcessar());
}

// A path is inserted into a message as a value, never read as its pattern.
TEST_F(ProcessarRetornoTest, APathWithPlaceholdersIsShownWhole) {
    const QString caminho = pasta.filePath(QStringLiteral("retorno %1 de %2.RET"));
    const std::pair<const char*, std::function<void(QStringList&)>> casos[] = {
        {"a refused file", [](QStringList& l) { Troca(l[4], 1, 3, "237"); }},
        {"a field that is no number", [](QStringList& l) { Troca(l[4], 163, 177, "00000000000ABCD"); }},
        {"a line past 64 KiB", [](QStringList& l) { l[4] = QString(70000, u'0'); }},
        {"a count of its trailer", [](QStringList& l) { Troca(l[12], 18, 23, "000099"); }},
    };
    for (const auto& [nome, edita] : casos) {
        QFile::remove(caminho);
        QFile::rename(Editado("CNAB240_SEGMENTOS.RET", edita, false), caminho);
        try {
            Le(caminho);
            ADD_FAILURE() << "read " << nome;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(caminho)) << nome << ": " << e.what();
        }
    }
}

TEST_F(ProcessarRetornoTest, ADatabaseErrorOfTheItemLookupReachesTheHost) {
    host->Exec("DROP TABLE TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO");
    EXPECT_THROW(Le(Fixture("CNAB240_SEGMENTOS.RET")), EDatabaseError);
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
}

}  // namespace
