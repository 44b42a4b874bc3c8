// The CNAB 240 return readers on the host's return form, with return files
// laid out by hand after the FEBRABAN layout.

#include "hostsim/ProcessarRetorno.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "retorno/U_ProcessarRetornoBrasil.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"
#include "support/HostDb.h"
#include "support/TextLines.h"

#include <QTemporaryDir>
#include <functional>

namespace {

using TLeitor = void (*)(TF_Processar_Retorno*&);

QString Fixture(const char* name) { return QStringLiteral(TARVELO_FIXTURES "/retorno/") + QString::fromLatin1(name); }

// Columns a to b of a line replaced by a text of their width.
void Troca(QString& linha, int de, int ate, const QString& texto) { linha.replace(de - 1, ate - de + 1, texto); }

class ProcessarRetornoTest : public HostDbTest {
protected:
    // Payment items 101 to 111 of titles 5001 to 5011 and modalities 7001
    // to 7011; the bank's return already settled item 106.
    ProcessarRetornoTest() {
        host->Exec("WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 111) "
                   "INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO "
                   "SELECT i, 1, 4900 + i, 6900 + i, CASE WHEN i = 106 THEN 'O' END FROM n");
        retorno.Form.TipoRetorno = 7;
    }

    void Le(const QString& caminho, TLeitor leitor = ProcessarRetornoCNAB240) {
        retorno.Escolhe(caminho);
        TF_Processar_Retorno* form = &retorno.Form;
        leitor(form);
    }

    // The fixture with some of its lines changed, as a file of its own.
    QString Editado(const std::function<void(QStringList&)>& edita) {
        QStringList linhas = ReadLines(Fixture("CNAB240_SEGMENTOS.RET"));
        edita(linhas);
        const QString caminho = pasta.filePath(QStringLiteral("editado%1.RET").arg(++editados));
        WriteLines(caminho, linhas);
        return caminho;
    }

    // Each row of Q_Retorno as its columns' texts joined by "|".
    QStringList Linhas(std::initializer_list<const char*> colunas) {
        TQuery& q = *retorno.Form.Q_Retorno;
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList valores;
            for (const char* coluna : colunas) valores << q.FieldByName(QString::fromLatin1(coluna)).AsString();
            linhas << valores.join(u'|');
        }
        q.First();
        return linhas;
    }
    QStringList Favorecidos() {
        return Linhas({"ID", "FORNECEDOR", "CAMPO_TOTAL", "NUMERO_PAGAMENTO", "VALOR_DOCUMENTO", "VALOR_PAGAMENTO", "TIPO",
                       "TIPO_DOCUMENTO", "FORMA_PAGAMENTO", "NUMERO_TITULO", "ID_TITULO_PAGAR_MODALIDADE", "CODIGO_BANCO"});
    }
    QStringList Veredictos() {
        return Linhas({"ID", "IR1", "IR2", "IR3", "IR4", "IR5", "DATA_VENCIMENTO", "SITUACAO", "DATA_PAGAMENTO", "AGENDAMENTO"});
    }

    THostProcessarRetorno retorno;
    QTemporaryDir pasta;
    int editados = 0;
};

TEST_F(ProcessarRetornoTest, BothReadersFillARowForEveryHandledDetailWhoseItemWasSent) {
    // Details 5 to 7 are an item never sent, one already settled and a seu
    // número without digits; the B and J-52 records between are not details.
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
        QStringList esperado;  // ID, FORMA_PAGAMENTO, IR1, SITUACAO of the first rows
    };
    const Caso casos[] = {
        {"a detail before the first lote header", [](QStringList& l) { l.removeAt(1); }, {"1||00|OK", "2||BD|OK"}},
        {"a short line keeps the part it has", [](QStringList& l) { l[2].truncate(230); }, {"1|1||REJEITADO", "2|1|BD|OK"}},
        {"a lote's own form of launch", [](QStringList& l) { Troca(l[1], 12, 13, QStringLiteral("03")); }, {"1|3|00|OK", "2|3|BD|OK"}},
    };
    for (const Caso& c : casos) {
        Le(Editado(c.edita));
        EXPECT_EQ(Linhas({"ID", "FORMA_PAGAMENTO", "IR1", "SITUACAO"}).mid(0, 2), c.esperado) << c.nome;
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
    };
    for (const Caso& c : casos) {
        Le(Editado([&c](QStringList& l) {
            Troca(l[2], 155, 162, QString::fromLatin1(c.pagamento));
            Troca(l[2], 231, 232, QString::fromLatin1(c.ir1));
        }));
        EXPECT_EQ(Linhas({"SITUACAO", "DATA_PAGAMENTO", "AGENDAMENTO"}).value(0), c.esperado) << c.ir1 << " " << c.pagamento;
    }
}

TEST_F(ProcessarRetornoTest, AFileWithoutDetailsYieldsNoRowAndASecondReadingShowsOnlyItsOwn) {
    Le(Fixture("CNAB240_SEGMENTOS.RET"));
    ASSERT_EQ(retorno.Form.Q_Retorno->RecordCount(), 10);
    const QString vazio = pasta.filePath("VAZIO.RET");
    TTextFile().Rewrite(vazio);
    for (const QString& arquivo : {Fixture("CNAB240_SEM_DETALHES.RET"), vazio}) {
        retorno.Form.b_processa->setEnabled(false);
        Le(arquivo);
        EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty()) << arquivo.toStdString();
        EXPECT_TRUE(retorno.Form.b_processa->isEnabled());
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

TEST_F(ProcessarRetornoTest, AConversionErrorEndsTheReadingKeepingTheRowsBeforeIt) {
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> edita;
    };
    // Line 4 is the second detail; the first is read before it.
    const Caso casos[] = {
        {"a bank that is no number", [](QStringList& l) { Troca(l[4], 21, 23, QStringLiteral("AB1")); }},
        {"an amount that is no number", [](QStringList& l) { Troca(l[4], 163, 177, QStringLiteral("00000000000ABCD")); }},
        {"an accepted item paid on no date", [](QStringList& l) { Troca(l[4], 155, 162, QStringLiteral("32132026")); }},
        {"a bank code that is no number", [](QStringList& l) { Troca(l[4], 1, 3, QStringLiteral("0X1")); }},
    };
    for (const Caso& c : casos) {
        retorno.Form.b_processa->setEnabled(false);
        EXPECT_THROW(Le(Editado(c.edita)), EConvertError) << c.nome;
        EXPECT_EQ(Linhas({"ID", "NUMERO_PAGAMENTO"}), QStringList{"1|101"}) << c.nome;
        EXPECT_EQ(retorno.Form.Q_Retorno->State(), TDataSetState::dsBrowse) << c.nome;
        EXPECT_FALSE(retorno.Form.b_processa->isEnabled()) << c.nome;
    }
}

TEST_F(ProcessarRetornoTest, ADatabaseErrorOfTheItemLookupReachesTheHost) {
    host->Exec("DROP TABLE TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO");
    EXPECT_THROW(Le(Fixture("CNAB240_SEGMENTOS.RET")), EDatabaseError);
    EXPECT_TRUE(retorno.Form.Q_Retorno->IsEmpty());
}

}  // namespace
