#include "impressos/U_Impressao_Cheque_Morvent.h"
#include "impressos/U_Impressao_Cheque_Adiciona_Morvent.h"

#include "frame/forms/C_PesquisaGlobal.h"
#include "hostsim/HostServer.h"
#include "platform/core/Exceptions.h"
#include "support/HostDb.h"
#include "support/LinhasGravadas.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bradesco prints two cheques across; account 3 has three cheques waiting
// and two numbered ones, "999" and "1000"; the first pays two titles.
const char* const Dados = R"(
INSERT INTO TORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CIDADE) VALUES (1, 'Morvent', 'São Paulo');
INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE, LARGURA, QUANTIDADE_CHEQUES, QUANTIDADE_LINHAS,
    IMPRESSAO_OITAVOS) VALUES (237, 'Bradesco', 3, 90, 2, 24, 1), (1, 'Banco do Brasil', NULL, 80, 1, 24, 0);
INSERT INTO TORVA_FIN.AGENCIA (CODIGO_BANCO, CODIGO_AGENCIA, DIGITO_AGENCIA, NOME) VALUES (237, 3456, '7', 'Agência Industrial');
INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA, NUMERO_CONTA, NOME_CONTA)
    VALUES (3, 1, 237, 3456, '98765', 'Conta Pagamentos'), (4, 1, 237, 3456, '11111', 'Conta Vazia');
INSERT INTO TORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA, CODIGO_ESPECIE_MOVIMENTO,
    DOCUMENTO, VALOR, CODIGO_EMPRESA, NOMINAL) VALUES
    (10, 3, 46372, 'CHE', '-', 1234.56, 1, 'Aço Forte Distribuidora Ltda'),
    (11, 3, 46372, 'CHE', '-', 320.45, 1, 'José da Conceição'),
    (12, 3, 46373, 'CHE', '-', 1500, 1, 'Construção Ltda'),
    (13, 3, 46300, 'CHE', '999', 10, 1, 'Antigo'),
    (14, 3, 46301, 'CHE', '1000', 20, 1, 'Antigo'),
    (15, 3, 46301, 'DEB', '5000', 20, 1, NULL);
INSERT INTO TORVA_FIN.ESPECIE_TITULO VALUES (1, 'DP', 'Duplicata'), (2, 'NF', 'Nota fiscal');
INSERT INTO TORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, NUMERO_TITULO_BANCO, SEQUENCIAL_ESPECIE_TITULO)
    VALUES (100, ' 4521 ', '.', 1), (101, '4522', 'BX-9', 2);
INSERT INTO TORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_MOVIMENTO_BANCARIO,
    VALOR_LIQUIDO) VALUES (1, 100, 10, 600), (2, 101, 10, 634.56);
)";

constexpr std::chrono::milliseconds Espera{200};

QString Pergunta(const QString& impressora) {
    return "A impressora \"" + impressora + "\" não respondeu: verifique o papel e a conexão. Tentar novamente?";
}

// A printer that takes no byte: a FIFO whose reader reads nothing and whose
// room is already taken. Libera reads what filled it, so that the job goes
// in; Recebido is what came after, up to the job's end.
struct TImpressoraParada {
    explicit TImpressoraParada(const QString& pasta) : fifo(QDir(pasta).filePath("parada")) {
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        leitor = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        enchedor = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const char bloco[4096] = {};
        while (::write(enchedor, bloco, sizeof bloco) > 0) {
        }
        ::close(enchedor);
    }
    ~TImpressoraParada() { ::close(leitor); }
    TImpressoraParada(const TImpressoraParada&) = delete;
    TImpressoraParada& operator=(const TImpressoraParada&) = delete;

    void Libera() {
        char bloco[4096];
        while (::read(leitor, bloco, sizeof bloco) > 0) {
        }
    }
    QByteArray Recebido() {
        QByteArray bytes;
        char bloco[4096];
        for (ssize_t n; (n = ::read(leitor, bloco, sizeof bloco)) > 0;) bytes.append(bloco, n);
        return bytes;
    }

    QString fifo;
    int leitor = -1, enchedor = -1;
};

class ImpressaoChequeTest : public HostDbTest {
protected:
    // The database in memory, or in the folder given.
    explicit ImpressaoChequeTest(const QString& pastaDoBanco = {}) : HostDbTest(pastaDoBanco) {
        host->Exec(QString::fromUtf8(Dados));
        form.reset(CreateForm<TF_Impressao_Cheque_Morvent>());
        form->RDprint1.Saida = impressora;
    }

    void EscolheConta(TF_Impressao_Cheque_Morvent& f) {
        f.QuorvelSpinEdit1->SetValue(237);
        f.QuorvelSpinEdit1Exit(nullptr);  // the bank's default account comes with it
        f.b_executaClick(nullptr);
    }
    void SemCopiaNemRelacao() {
        ui.Script().Answer(mrNo);
        ui.Script().Answer(mrNo);
    }
    // The cheques numbered from inicial to final, printed and accepted.
    void ImprimeFaixa(int inicial, int final) {
        EscolheConta(*form);
        form->QuorvelSpinEdit3->SetValue(inicial);
        form->QuorvelSpinEdit4->SetValue(final);
        Imprime();
    }
    // A print run of the account's three cheques, one payee changed first.
    void ImprimeOsTresComNominal() {
        EscolheConta(*form);
        form->TB_Work_Cheque.Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", {11});
        form->TB_Work_Cheque.Edit();
        form->TB_Work_Cheque.FieldByName("NOMINAL").SetAsString(QStringLiteral("José C. Silva"));  // as the edit dialog posts it
        form->TB_Work_Cheque.Post();
        form->GravaWorkCheque();
        Imprime();
    }
    // The form's print run, printed and accepted, with no copy or list.
    void Imprime() {
        ui.Script().Answer(mrYes);
        ui.Script().AnswerText(QStringLiteral("print"));
        ui.Script().Answer(mrNo);
        SemCopiaNemRelacao();
        form->B_PrintClick(nullptr);
    }
    static void NaBase(const QString& sql) {
        TQuery q(QStringLiteral("Data_Base"));
        q.SQL.Add(sql);
        q.ExecSQL();
    }
    QString Documentos() { return Scalar("SELECT GROUP_CONCAT(DOCUMENTO || ':' || NOMINAL, '|') FROM (SELECT * FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO < 13 ORDER BY 1)"); }

    ScriptedUi ui;
    std::shared_ptr<TImpressoraGravadora> impressora = std::make_shared<TImpressoraGravadora>();
    TFormPtr<TF_Impressao_Cheque_Morvent> form;
};

TEST_F(ImpressaoChequeTest, TheAccountListsItsChequesAndProposesTheNextNumberByValue) {
    EscolheConta(*form);
    EXPECT_EQ(form->Edit2->Text(), QStringLiteral("Bradesco"));
    EXPECT_EQ(form->Edit1->Text(), QStringLiteral("3456"));
    EXPECT_EQ(form->Edit4->Text(), QStringLiteral("Conta Pagamentos"));
    EXPECT_EQ(form->seq_conta, 3);
    EXPECT_EQ(form->QuorvelSpinEdit3->Value(), 1001);  // not 1000 again, as text order gave
    EXPECT_EQ(form->TB_Work_Cheque.RecordCount(), 3);
    EXPECT_DOUBLE_EQ(form->Q_Total.FieldByName("VALOR").AsFloat(), 3055.01);
    EXPECT_EQ(form->DBEdit1->text(), QStringLiteral("3.055,01"));
    EXPECT_TRUE(form->B_Print->isEnabled());

    form->QuorvelSpinEdit2->SetValue(11111);  // an account with no cheque
    form->QuorvelSpinEdit3->SetValue(0);
    form->b_executaClick(nullptr);
    EXPECT_EQ(form->QuorvelSpinEdit3->Value(), 1);
    EXPECT_TRUE(form->TB_Work_Cheque.IsEmpty());
    EXPECT_FALSE(form->B_Print->isEnabled());
}

TEST_F(ImpressaoChequeTest, UnknownBankAgencyOrAccountSayWhich) {
    form->QuorvelSpinEdit1->SetValue(999);
    form->QuorvelSpinEdit1Exit(nullptr);
    form->QuorvelSpinEdit1->SetValue(237);
    form->Edit1->SetText(QStringLiteral("1"));
    form->Edit1Exit(nullptr);
    form->QuorvelSpinEdit2->SetValue(5);
    form->QuorvelSpinEdit2Exit(nullptr);
    EXPECT_EQ(ui.Script().Messages(),
              (QStringList{"Banco Inexistente !", "Agência Inexistente !", "Conta Inexistente !"}));
    EXPECT_EQ(form->seq_conta, 0);
}

// Each search offers what its word finds among the bank's, agency's or
// company's rows, and its pick runs the edit's exit step; a cancel keeps all.
TEST_F(ImpressaoChequeTest, SearchesPickBankAgencyAndAccountAndRunTheirExitSteps) {
    host->Exec("INSERT INTO TORVA_FIN.AGENCIA (CODIGO_BANCO, CODIGO_AGENCIA, NOME) VALUES (237, 1200, 'Agência Centro');"
               "INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_EMPRESA, CODIGO_BANCO, CODIGO_AGENCIA,"
               " NUMERO_CONTA, NOME_CONTA) VALUES (5, 2, 237, 3456, '22222', 'CONTA DE OUTRA EMPRESA');"
               "UPDATE TORVA_FIN.BANCO SET NOME = 'BRADESCO' WHERE CODIGO_BANCO = 237;");  // the word is matched upper-cased
    TFormPtr<TF_PesquisaGlobal> pesquisa(CreateForm<TF_PesquisaGlobal>());
    F_PesquisaGlobal = pesquisa.get();
    struct Oferta {
        QStringList colunas, linhas;
    };
    // Searches with the word, picks the row whose first column is the value
    // (none: cancels) and tells what was offered.
    auto pesquisaCom = [&](TSpeedButton* botao, const char* palavra, const char* valor) {
        Oferta oferta;
        WhileModal<TF_PesquisaGlobal>([&] { botao->Click(); return 0; }, [&](TF_PesquisaGlobal& d) {
            d.Word_Search->SetText(QString::fromUtf8(palavra));
            d.B_Pesquisa->Click();
            for (int c = 0; c < d.Query->FieldCount(); ++c) oferta.colunas << d.Query->Fields(c).FieldName();
            for (d.Query->First(); !d.Query->Eof(); d.Query->Next()) oferta.linhas << d.Query->Fields(0).AsString();
            if (!valor) return d.B_Cancela->Click();
            for (d.Query->First(); d.Query->Fields(0).AsString() != QLatin1String(valor);) d.Query->Next();
            d.B_OK->Click();
        });
        return oferta;
    };

    Oferta bancos = pesquisaCom(form->b_conta, "BRAD", "237");
    EXPECT_EQ(bancos.colunas, (QStringList{"Código", "Nome do Banco"}));
    EXPECT_EQ(bancos.linhas, QStringList{"237"});
    EXPECT_EQ(form->Edit2->Text(), QStringLiteral("BRADESCO"));
    EXPECT_EQ(form->seq_conta, 3);  // the bank's default account came with it

    Oferta agencias = pesquisaCom(form->SpeedButton3, "", "1200");
    EXPECT_EQ(agencias.colunas, (QStringList{"Código", "Nome"}));
    EXPECT_EQ(agencias.linhas, (QStringList{"1200", "3456"}));
    EXPECT_EQ(form->Edit1->Text(), QStringLiteral("1200"));
    EXPECT_EQ(form->Edit3->Text(), QStringLiteral("Agência Centro"));

    pesquisaCom(form->SpeedButton3, "", "3456");
    Oferta contas = pesquisaCom(form->SpeedButton4, "", "98765");
    EXPECT_EQ(contas.colunas, (QStringList{"Nro. da Conta", "Nome"}));
    EXPECT_EQ(contas.linhas, (QStringList{"11111", "98765"}));  // not the other company's
    EXPECT_EQ(form->QuorvelSpinEdit2->Value(), 98765);
    EXPECT_EQ(form->Edit4->Text(), QStringLiteral("Conta Pagamentos"));

    pesquisaCom(form->b_conta, "", nullptr);
    EXPECT_EQ(form->QuorvelSpinEdit1->Value(), 237);
    EXPECT_EQ(form->seq_conta, 3);
    F_PesquisaGlobal = nullptr;
}

TEST_F(ImpressaoChequeTest, APrintRunNumbersThePrintedFacesAndHidesThem) {
    ImprimeOsTresComNominal();

    EXPECT_EQ(Documentos(), QStringLiteral("1001:Aço Forte Distribuidora Ltda|1003:José C. Silva|1002:Construção Ltda"));
    EXPECT_TRUE(form->TB_Work_Cheque.IsEmpty());
    EXPECT_FALSE(form->B_Print->isEnabled());
    EXPECT_EQ(form->clausula_in_movimento, QStringLiteral("10,12,11"));
    ASSERT_EQ(impressora->Trabalhos.size(), 1u);
    const TTrabalhoTexto& faces = impressora->Trabalhos[0];
    EXPECT_EQ(faces.lpp, TLinhasPorPolegada::Oito);
    EXPECT_EQ(faces.colunas, 180);
    ASSERT_EQ(faces.paginas.size(), 2u);  // two across, then a new page
    const QStringList p1 = faces.Grade(0), p2 = faces.Grade(1);
    EXPECT_EQ(p1[1].mid(57, 10), QStringLiteral("(1.234,56)"));
    EXPECT_EQ(p1[1].mid(147, 10), QStringLiteral("(1.500,00)"));
    EXPECT_EQ(p2[1].mid(57, 8), QStringLiteral("(320,45)"));
    EXPECT_EQ(p2[8].mid(7, 14), QStringLiteral("José C. Silva*"));
    EXPECT_EQ(p1[10].mid(33, 28), QStringLiteral("São Paulo, 16    Dezembro   "));
    EXPECT_EQ(p1[10].mid(71, 4), QStringLiteral("2026"));
    // Opened again, the form lists only what is still to number.
    TFormPtr<TF_Impressao_Cheque_Morvent> outro(CreateForm<TF_Impressao_Cheque_Morvent>());
    EscolheConta(*outro);
    EXPECT_TRUE(outro->TB_Work_Cheque.IsEmpty());
    EXPECT_EQ(outro->QuorvelSpinEdit3->Value(), 1004);
}

// Two clerks on the account's waiting cheques, each with the list it read:
// the second is refused before anything is printed, whether the first
// numbered its cheques or gave the number it would give; no cheque gets
// two numbers, no number two cheques.
TEST_F(ImpressaoChequeTest, TwoClerksNeverNumberAChequeTwiceNorGiveANumberTwice) {
    const auto imprime = [&](TF_Impressao_Cheque_Morvent& f) {
        ui.Script().Answer(mrYes);
        ui.Script().AnswerText(QStringLiteral("print"));
        ui.Script().Answer(mrNo);
        SemCopiaNemRelacao();
        f.B_PrintClick(nullptr);
    };
    TFormPtr<TF_Impressao_Cheque_Morvent> outro(CreateForm<TF_Impressao_Cheque_Morvent>());
    outro->RDprint1.Saida = impressora;
    EscolheConta(*form);
    EscolheConta(*outro);
    form->QuorvelSpinEdit4->SetValue(1001);  // the first cheque only
    imprime(*form);
    const QString numerados = Documentos();
    EXPECT_EQ(numerados, QStringLiteral("1001:Aço Forte Distribuidora Ltda|-:José da Conceição|-:Construção Ltda"));

    ui.Script().Answer(mrYes);
    EXPECT_THROW(outro->B_PrintClick(nullptr), EAbort);
    EXPECT_EQ(ui.Script().Messages().last(),
              QStringLiteral("O cheque de Aço Forte Distribuidora Ltda já foi numerado em outra impressão: nenhum cheque foi "
                             "numerado agora. Feche a impressão de cheques e abra-a de novo para ver os cheques ainda a imprimir."));

    TFormPtr<TF_Impressao_Cheque_Morvent> novo(CreateForm<TF_Impressao_Cheque_Morvent>());
    novo->RDprint1.Saida = impressora;
    EscolheConta(*novo);
    ASSERT_EQ(novo->TB_Work_Cheque.RecordCount(), 2);
    novo->QuorvelSpinEdit3->SetValue(1001);  // the number the first clerk gave
    ui.Script().Answer(mrYes);
    EXPECT_THROW(novo->B_PrintClick(nullptr), EAbort);
    EXPECT_EQ(ui.Script().Messages().last(),
              QStringLiteral("O número 1001 já foi dado a outro cheque desta conta: nenhum cheque foi numerado agora. Informe "
                             "outra numeração inicial."));
    EXPECT_EQ(Documentos(), numerados);
    EXPECT_EQ(impressora->Trabalhos.size(), 1u);
}

// The other clerk on a connection of its own, on a database in a file,
// numbering while this clerk's printer dialog is up: after this run's
// check before printing, before its numbers go in. The faces went to the
// printer, and no cheque of this run is numbered, the clerk told why and
// which leaves printed are void.
class DoisCaixasChequeTest : public PastaDoBanco, public ImpressaoChequeTest {
protected:
    DoisCaixasChequeTest() : ImpressaoChequeTest(pastaDoBanco.path()), outro(THostDatabase::Create(pastaDoBanco.path())) {}

    std::unique_ptr<THostDatabase> outro;
};

TEST_F(DoisCaixasChequeTest, WhatTheOtherClerkNumberedWhileThePrinterWasAskedIsNotNumberedAgain) {
    const struct {
        const char* caso;
        const char* numera;  // on the other connection
        const char* desfaz;
        const char* mensagem;
    } casos[] = {
        {"the other clerk numbered the first cheque",
         "UPDATE TORVA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '77' WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 10",
         "UPDATE TORVA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = '-' WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 10",
         "O cheque de Aço Forte Distribuidora Ltda já foi numerado em outra impressão: nenhum cheque foi numerado agora. As "
         "folhas impressas agora não valem: inutilize as folhas 1001 (Aço Forte Distribuidora Ltda), 1002 (Construção Ltda) e "
         "1003 (José da Conceição). Feche a impressão de cheques e abra-a de novo para ver os cheques ainda a imprimir."},
        {"the other clerk gave 1002, this run's second number, to a cheque of the account",
         "INSERT INTO TORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA,"
         " CODIGO_ESPECIE_MOVIMENTO, DOCUMENTO, VALOR, CODIGO_EMPRESA, NOMINAL) VALUES (16, 3, 46374, 'CHE', '1002', 5, 1, 'Outro')",
         "DELETE FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 16",
         "O número 1002 já foi dado a outro cheque desta conta: nenhum cheque foi numerado agora. As folhas impressas agora não "
         "valem: inutilize as folhas 1001 (Aço Forte Distribuidora Ltda), 1002 (Construção Ltda) e 1003 (José da Conceição). "
         "Informe outra numeração inicial."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const size_t trabalhos = impressora->Trabalhos.size();
        EscolheConta(*form);
        ui.Script().OnDialog = [&](const TDialogRecord& d) {
            if (d.kind == TDialogRecord::Kind::PrintSetup) outro->Exec(QString::fromUtf8(c.numera));
        };
        ui.Script().Answer(mrYes);
        ui.Script().AnswerText(QStringLiteral("print"));
        EXPECT_THROW(form->B_PrintClick(nullptr), EAbort);
        ui.Script().OnDialog = {};
        EXPECT_EQ(ui.Script().Messages().last(), QString::fromUtf8(c.mensagem));
        EXPECT_EQ(impressora->Trabalhos.size(), trabalhos + 1);
        outro->Exec(QString::fromUtf8(c.desfaz));
        EXPECT_EQ(Documentos(), QStringLiteral("-:Aço Forte Distribuidora Ltda|-:José da Conceição|-:Construção Ltda"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DOCUMENTO = '-'").arg(form->WorkCheque())),
                  QStringLiteral("3"));
    }
}

// A printed cheque added again, as the add dialog adds it from the printed
// ones of its day, gets a new number at the next run, alone or with the
// cheques waiting; a second clerk who listed it with its old number is
// refused when it has the new one.
TEST_F(ImpressaoChequeTest, AReprintedChequeGetsANewNumber) {
    const struct {
        const char* caso;
        int final;  // of the range from 1001
        const char* documentos;  // of cheques 10 to 14
    } casos[] = {
        {"alone", 1001, "-:Aço Forte Distribuidora Ltda|-:José da Conceição|-:Construção Ltda|999:Antigo|1001:Antigo"},
        {"with the waiting cheques", 999999,
         "1001:Aço Forte Distribuidora Ltda|1003:José da Conceição|1002:Construção Ltda|999:Antigo|1004:Antigo"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        host->Exec("UPDATE TORVA_FIN.MOVIMENTO_BANCARIO SET DOCUMENTO = CASE SEQUENCIAL_MOVIMENTO_BANCARIO WHEN 13 THEN '999'"
                   " WHEN 14 THEN '1000' ELSE '-' END WHERE SEQUENCIAL_MOVIMENTO_BANCARIO BETWEEN 10 AND 14");
        form.reset(CreateForm<TF_Impressao_Cheque_Morvent>());
        form->RDprint1.Saida = impressora;
        EscolheConta(*form);
        if (c.final == 1001)
            NaBase(QStringLiteral("DELETE FROM %1").arg(form->WorkCheque()));
        WhileModal<TF_Impressao_Cheque_Adiciona_Morvent>([&] { form->b_adiciona->Click(); return 0; },
                                                         [&](TF_Impressao_Cheque_Adiciona_Morvent& d) {
                                                             d.QuorvelRadioGroup1->SetValue("1");
                                                             d.QuorvelRadioGroup1Click(nullptr);
                                                             d.QuorvelDateTimeEdit1->SetDate(46301);
                                                             d.QuorvelDateTimeEdit2->SetDate(46301);
                                                             d.b_executa->Click();
                                                             d.Q_Impresso.Locate("SEQUENCIAL_MOVIMENTO_BANCARIO", {14});
                                                             d.B_Sair->Click();
                                                             d.b_cancela->Click();
                                                         });
        TFormPtr<TF_Impressao_Cheque_Morvent> outro(CreateForm<TF_Impressao_Cheque_Morvent>());
        outro->RDprint1.Saida = impressora;
        EscolheConta(*outro);
        NaBase(QStringLiteral("DELETE FROM %1").arg(outro->WorkCheque()));
        NaBase(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(outro->WorkCheque(), form->WorkCheque()));
        form->QuorvelSpinEdit3->SetValue(1001);
        form->QuorvelSpinEdit4->SetValue(c.final);
        const size_t trabalhos = impressora->Trabalhos.size();
        Imprime();
        EXPECT_EQ(impressora->Trabalhos.size(), trabalhos + 1);
        EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(DOCUMENTO || ':' || NOMINAL, '|') FROM (SELECT * FROM TORVA_FIN.MOVIMENTO_BANCARIO"
                         " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO BETWEEN 10 AND 14 ORDER BY 1)"),
                  QString::fromUtf8(c.documentos));
        EXPECT_TRUE(form->TB_Work_Cheque.IsEmpty());

        outro->MostraConta();
        outro->QuorvelSpinEdit3->SetValue(2001);
        ui.Script().Answer(mrYes);
        EXPECT_THROW(outro->B_PrintClick(nullptr), EAbort);
        EXPECT_EQ(ui.Script().Messages().last(),
                  QString::fromUtf8(c.final == 1001 ? "O cheque de Antigo já foi numerado em outra impressão, com o número 1001, depois "
                                                      "de listado aqui: nenhum cheque foi numerado agora. Exclua-o da lista e, para "
                                                      "reimprimi-lo, adicione-o de novo entre os impressos."
                                                    : "O cheque de Aço Forte Distribuidora Ltda já foi numerado em outra impressão: "
                                                      "nenhum cheque foi numerado agora. Feche a impressão de cheques e abra-a de novo "
                                                      "para ver os cheques ainda a imprimir."));
        EXPECT_EQ(impressora->Trabalhos.size(), trabalhos + 1);
    }
}

TEST_F(ImpressaoChequeTest, ARangeTakesTheFirstChequesInTheOrderShown) {
    ImprimeFaixa(50, 51);
    EXPECT_EQ(Documentos(), QStringLiteral("50:Aço Forte Distribuidora Ltda|-:José da Conceição|51:Construção Ltda"));
    EXPECT_EQ(form->TB_Work_Cheque.RecordCount(), 1);
}

TEST_F(ImpressaoChequeTest, ACancelledSetupOrNoPrintsAndNumbersNothing) {
    EscolheConta(*form);
    ui.Script().Answer(mrYes);
    ui.Script().AnswerText(QString());  // the printer dialog cancelled
    ui.Script().Answer(mrNo);
    SemCopiaNemRelacao();
    form->B_PrintClick(nullptr);
    ui.Script().Answer(mrNo);
    ui.Script().Answer(mrNo);
    SemCopiaNemRelacao();
    form->B_PrintClick(nullptr);
    EXPECT_EQ(Documentos(), QStringLiteral("-:Aço Forte Distribuidora Ltda|-:José da Conceição|-:Construção Ltda"));
    EXPECT_EQ(form->TB_Work_Cheque.RecordCount(), 3);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DOCUMENTO = '-'").arg(form->WorkCheque())), QStringLiteral("3"));
    EXPECT_TRUE(impressora->Trabalhos.empty());
}

// Faces that did not reach the printer, or a number a movement refused,
// leave every movement and the work table unnumbered and listed; the error
// says why.
TEST_F(ImpressaoChequeTest, AFailedSendNumbersNothingAndLeavesTheWorkTableAsItWas) {
    QTemporaryDir pasta;
    const QString fifo = QDir(pasta.path()).filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A printer that stopped taking bytes, the clerk not trying it again.
    const TImpressoraParada parada(pasta.path());
    // A printer's link whose device is gone, and a device unplugged.
    const QString sumido = pasta.filePath("lp-sumido"), link = pasta.filePath("impressora");
    ASSERT_TRUE(QFile::link(sumido, link));
    const QString desligado = QStringLiteral("/dev/tarvelo-lp-desligado");
    // A device named through a folder's link into /dev.
    const QString pastaDev = pasta.filePath("dev"), pelaPasta = pastaDev + "/tarvelo-lp-desligado";
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev"), pastaDev));
    const struct {
        const char* caso;
        const char* preparo;  // before the form opens
        QString dispositivo;  // none: the recording printer
        QString motivo;       // what the error says
        bool perguntada = false;  // the clerk is asked whether to try again, and says no
    } casos[] = {
        {"a printer that stopped", "", parada.fifo,
         "Nenhum cheque foi numerado: A impressora \"" + parada.fifo + "\" não respondeu em 0,2 segundos", true},
        {"the device's folder does not exist", "", pasta.filePath("nao/existe/lp0"), "Nenhum cheque foi numerado: A impressora \""},
        {"a FIFO nobody reads", "", fifo, "Nenhum cheque foi numerado: A impressora \"" + fifo + "\" não respondeu"},
        {"a link whose device is gone", "", link, "Nenhum cheque foi numerado: A impressora \"" + link + "\" não pôde ser aberta: "},
        {"a device unplugged", "", desligado,
         "Nenhum cheque foi numerado: A impressora \"" + desligado + "\" não pôde ser aberta: "},
        {"a device unplugged, named through a folder's link into /dev", "", pelaPasta,
         "Nenhum cheque foi numerado: A impressora \"" + pelaPasta + "\" não pôde ser aberta: "},
        {"a device unplugged, named with a doubled slash", "", "/" + desligado,
         "Nenhum cheque foi numerado: A impressora \"/" + desligado + "\" não pôde ser aberta: "},
        {"a device unplugged, named through a parent folder", "", pasta.filePath("../../dev/tarvelo-lp-desligado"),
         "Nenhum cheque foi numerado: A impressora \"" + pasta.filePath("../../dev/tarvelo-lp-desligado") + "\" não pôde ser aberta: "},
        {"a full device", "", "/dev/full", QString::fromLocal8Bit(std::strerror(ENOSPC))},
        {"a text off the page", "UPDATE TORVA_FIN.BANCO SET LINHA_ANO = 25 WHERE CODIGO_BANCO = 237", {},
         "Nenhum cheque foi numerado: Posição de impressão fora da página: linha 25"},
        {"the second movement refuses its number",
         "UPDATE TORVA_FIN.BANCO SET LINHA_ANO = 11 WHERE CODIGO_BANCO = 237;"
         "CREATE TRIGGER TORVA_FIN.RECUSA BEFORE UPDATE ON MOVIMENTO_BANCARIO WHEN NEW.SEQUENCIAL_MOVIMENTO_BANCARIO = 12"
         " BEGIN SELECT RAISE(ABORT, 'movimento bloqueado'); END;",
         {}, "movimento bloqueado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        host->Exec(QString::fromUtf8(c.preparo));
        TFormPtr<TF_Impressao_Cheque_Morvent> f(CreateForm<TF_Impressao_Cheque_Morvent>());
        f->RDprint1.Saida = c.dispositivo.isEmpty() ? std::shared_ptr<TSaidaTexto>(impressora)
                                                    : std::make_shared<TImpressoraMatricial>(c.dispositivo, Espera);
        EscolheConta(*f);
        ui.Script().Answer(mrYes);
        ui.Script().AnswerText(QStringLiteral("print"));
        if (c.perguntada) ui.Script().Answer(mrNo);
        const qsizetype antes = ui.Script().Messages().size();
        QString erro;
        try {
            f->B_PrintClick(nullptr);
        } catch (const Exception& e) {
            erro = e.Message();
        }
        EXPECT_TRUE(erro.contains(c.motivo)) << erro.toStdString();
        EXPECT_EQ(ui.Script().Messages().mid(antes).filter(QStringLiteral("Tentar novamente?")),
                  c.perguntada ? QStringList{Pergunta(c.dispositivo)} : QStringList());
        EXPECT_EQ(Documentos(), QStringLiteral("-:Aço Forte Distribuidora Ltda|-:José da Conceição|-:Construção Ltda"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(DOCUMENTO || IMPRIME) FROM %1").arg(f->WorkCheque())),
                  QStringLiteral("-1,-1,-1"));
        EXPECT_EQ(f->TB_Work_Cheque.RecordCount(), 3);
    }
    EXPECT_FALSE(QFile::exists(sumido));
    EXPECT_FALSE(QFile::exists(desligado));
}

// The printer stops in the middle of the faces; the clerk sees to it and
// has it go on: the printer gets the whole job once, and the cheques are
// numbered after it took the last byte.
TEST_F(ImpressaoChequeTest, APrinterThatStopsGoesOnWhenTheClerkSaysSoAndTheChequesAreNumbered) {
    QTemporaryDir pasta;
    TImpressoraParada parada(pasta.path());
    form->RDprint1.Saida = std::make_shared<TImpressoraMatricial>(parada.fifo, Espera);
    EscolheConta(*form);
    ui.Script().Answer(mrYes);
    ui.Script().AnswerText(QStringLiteral("print"));
    ui.Script().Answer(mrYes);  // try again
    ui.Script().Answer(mrNo);
    SemCopiaNemRelacao();
    QString numerados;
    ui.Script().OnDialog = [&](const TDialogRecord& d) {
        if (d.text != Pergunta(parada.fifo)) return;
        numerados = Documentos();
        parada.Libera();
    };
    form->B_PrintClick(nullptr);
    EXPECT_EQ(numerados, QStringLiteral("-:Aço Forte Distribuidora Ltda|-:José da Conceição|-:Construção Ltda"));
    EXPECT_EQ(Documentos(), QStringLiteral("1001:Aço Forte Distribuidora Ltda|1003:José da Conceição|1002:Construção Ltda"));
    const QByteArray trabalho = parada.Recebido();
    EXPECT_TRUE(trabalho.startsWith("\x1b@")) << trabalho.left(16).toHex().toStdString();
    EXPECT_TRUE(trabalho.endsWith("\f\x1b@")) << trabalho.right(16).toHex().toStdString();
    for (const char* nominal : {"Aco Forte Distribuidora Ltda", "Jose da Conceicao", "Construcao Ltda"})
        EXPECT_EQ(trabalho.count(nominal), 1) << nominal;
}

TEST_F(ImpressaoChequeTest, ARangeOfOneNumberPrintsAndNumbersOneCheque) {
    ImprimeFaixa(1001, 1001);
    EXPECT_EQ(Documentos(), QStringLiteral("1001:Aço Forte Distribuidora Ltda|-:José da Conceição|-:Construção Ltda"));
    EXPECT_EQ(form->TB_Work_Cheque.RecordCount(), 2);
    ASSERT_EQ(impressora->Trabalhos.size(), 1u);
    EXPECT_EQ(impressora->Trabalhos[0].paginas.size(), 1u);
}

TEST_F(ImpressaoChequeTest, ABadRangeIsRefused) {
    EscolheConta(*form);
    form->QuorvelSpinEdit3->SetValue(0);
    form->B_PrintClick(nullptr);
    form->QuorvelSpinEdit3->SetValue(10);
    form->QuorvelSpinEdit4->SetValue(9);
    form->B_PrintClick(nullptr);
    EXPECT_EQ(ui.Script().Messages(), (QStringList{"Número inicial e/ou final não pode ser ZERO !",
                                                   "Número inicial não pode ser maior que o final !"}));
    EXPECT_EQ(Documentos().count(u'-'), 3);
}

TEST_F(ImpressaoChequeTest, BacksListTheTitlesOfTheChequesThatPaySome) {
    EscolheConta(*form);
    ui.Script().AnswerText(QStringLiteral("print"));
    form->b_versoClick(nullptr);
    ASSERT_EQ(impressora->Trabalhos.size(), 1u);
    const TTrabalhoTexto& versos = impressora->Trabalhos[0];
    ASSERT_EQ(versos.paginas.size(), 1u);  // the cheques without titles take no place
    EXPECT_EQ(versos.Grade(0)[4].mid(4, 40), QStringLiteral("Este cheque destina-se ao pagamento de: "));
    EXPECT_EQ(versos.Grade(0)[4].mid(45, 17), QStringLiteral("DP-4521, NF-BX-9 "));  // the title's own number for "."
    EXPECT_EQ(versos.Grade(0)[5].trimmed(), QString());
}

TEST_F(ImpressaoChequeTest, EachFormHasItsOwnWorkTableAndDeletesTouchOnlyIt) {
    TFormPtr<TF_Impressao_Cheque_Morvent> outro(CreateForm<TF_Impressao_Cheque_Morvent>());
    EscolheConta(*form);
    EscolheConta(*outro);
    ui.Script().Answer(mrYes);
    form->b_excluiClick(nullptr);
    EXPECT_EQ(form->TB_Work_Cheque.RecordCount(), 2);
    EXPECT_EQ(outro->TB_Work_Cheque.RecordCount(), 3);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE CODIGO_ESPECIE_MOVIMENTO = 'CHE'"), QStringLiteral("5"));
    const QString tabela = outro->WorkCheque();
    outro.reset();
    EXPECT_THROW(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(tabela)), EDatabaseError);  // dropped with its form
}

// ---------------------------------------------------------------- on the server

// The cheque numbering on the database server: the account's cheques
// copied to PostgreSQL, a clerk's print run on SQLite, then on the server
// through a form bound to its session, numbers the same cheques, prints the
// same faces and says the same. Skipped without a server (TARVELO_TEST_SERVER).
class ChequeServidorTest;

struct TChequeServidor {
    const char* caso;
    void (ChequeServidorTest::*passos)();
};

void PrintTo(const TChequeServidor& caso, std::ostream* os) { *os << caso.caso; }

class ChequeServidorTest : public ImpressaoChequeTest, public ::testing::WithParamInterface<TChequeServidor> {
protected:
    void SetUp() override {
        if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
        server = THostServerDatabase::CopyOf(*host, TestServer());
        server->SetClock(QStringLiteral("2026-12-16 10:30:00"));
    }
    // The forms go before the library lets go of the server's session.
    ~ChequeServidorTest() override {
        if (!server) return;
        form.reset();
        database.DetachHandle();
    }

    // What the run left: the movements, each printed page, the messages.
    QStringList Resultado() {
        QStringList resultado = LinhasGravadas({"TORVA_FIN.MOVIMENTO_BANCARIO"});
        for (const TTrabalhoTexto& trabalho : impressora->Trabalhos)
            for (int p = 0; p < int(trabalho.paginas.size()); ++p) resultado << trabalho.Grade(p);
        return resultado << ui.Script().Messages().mid(mensagensDeOutraCorrida);
    }

public:
    void NumeraTodos() { ImprimeOsTresComNominal(); }
    void NumeraFaixa() { ImprimeFaixa(50, 51); }
    // The first cheque numbered; a form of the list before it, and one
    // giving its number again, are refused.
    void RecusaONumerado() {
        EscolheConta(*form);
        TFormPtr<TF_Impressao_Cheque_Morvent> antigo(CreateForm<TF_Impressao_Cheque_Morvent>());
        antigo->RDprint1.Saida = impressora;
        EscolheConta(*antigo);
        form->QuorvelSpinEdit4->SetValue(1001);
        Imprime();
        ui.Script().Answer(mrYes);
        EXPECT_THROW(antigo->B_PrintClick(nullptr), EAbort);
        TFormPtr<TF_Impressao_Cheque_Morvent> novo(CreateForm<TF_Impressao_Cheque_Morvent>());
        EscolheConta(*novo);
        novo->QuorvelSpinEdit3->SetValue(1001);
        ui.Script().Answer(mrYes);
        EXPECT_THROW(novo->B_PrintClick(nullptr), EAbort);
    }

protected:
    std::unique_ptr<THostServerDatabase> server;
    TarveloHostConnection connection{};
    qsizetype mensagensDeOutraCorrida = 0;
};

TEST_P(ChequeServidorTest, TheRunNumbersAndPrintsAsOnSqlite) {
    const QStringList antes = LinhasGravadas({"TORVA_FIN.MOVIMENTO_BANCARIO"});
    (this->*GetParam().passos)();
    const QStringList noSqlite = Resultado();
    ASSERT_NE(LinhasGravadas({"TORVA_FIN.MOVIMENTO_BANCARIO"}), antes) << "the run numbered nothing on SQLite";
    form.reset();
    impressora->Trabalhos.clear();
    mensagensDeOutraCorrida = ui.Script().Messages().size();
    connection = server->Connection();
    database.AdoptHandle(&connection);
    form.reset(CreateForm<TF_Impressao_Cheque_Morvent>());
    form->RDprint1.Saida = impressora;
    EXPECT_EQ(LinhasGravadas({"TORVA_FIN.MOVIMENTO_BANCARIO"}), antes);
    (this->*GetParam().passos)();
    EXPECT_EQ(Resultado(), noSqlite);
}

INSTANTIATE_TEST_SUITE_P(postgresql, ChequeServidorTest,
                         ::testing::Values(TChequeServidor{"numera_todos", &ChequeServidorTest::NumeraTodos},
                                           TChequeServidor{"numera_faixa", &ChequeServidorTest::NumeraFaixa},
                                           TChequeServidor{"recusa_o_numerado", &ChequeServidorTest::RecusaONumerado}),
                         [](const auto& info) { return std::string(info.param.caso); });

}  // namespace
