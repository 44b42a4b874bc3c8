// The remittance run end to end on the host's database, with a small
// layout of the test's own: a 400-column file of header, details, trailer.

#include "frame/CheckCGC.h"
#include "frame/CheckCPF.h"
#include "frame/forms/U_Relatorio_Default.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/report/QuickRep.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_RemessaPagamento.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class RemessaPagamentoTest : public HostDbTest {
protected:
    RemessaPagamentoTest() {
        SetClock([] { return EncodeDate(2026, 12, 15) + 0.4; });
        SetLogoSource([]() -> std::optional<QImage> { return std::nullopt; });
        SetReportPreviewer([this](TQuickRep& r) { previews << r.Text(); });
        host->Exec(QStringLiteral(
            "INSERT INTO TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO VALUES (7, 4, '%1', 'EMP'), (8, 9, '%1', 'EMP');"
            "INSERT INTO TORVA_FIN.PAGAMENTO_ELETRONICO VALUES (1, 101, 7, 46380, 'E', 'P', NULL);"
            "INSERT INTO TORVA_FIN.TITULO_PAGAR VALUES (5, 10, 'NF-5', NULL), (6, 11, 'NF-6', NULL);"
            "INSERT INTO TORVA_MAT.FORNECEDOR VALUES (10, 'Fornecedor Um', 'J'), (11, 'Fulano', 'F');"
            "CREATE TABLE TORVA_FIN.ITEM_TESTE (SEQUENCIAL_PAGAMENTO NUMBER(10), TIPO VARCHAR2(1),"
            " SEQUENCIAL_TITULO_PAGAR NUMBER(10), CODIGO_FORNECEDOR NUMBER(10), CGC_FORNECEDOR VARCHAR2(20),"
            " MODALIDADE_PAGAMENTO VARCHAR2(2), VALOR_BRUTO NUMBER(15,2));"
            "INSERT INTO TORVA_FIN.ITEM_TESTE VALUES (1, 'D', 5, 10, '11.222.333/0001-81', '01', 150.25),"
            " (1, 'D', 6, 11, '123.456.789-09', '03', 49.75);")
                       .arg(dir.path() + "/"));
        pagamento = Query({"SELECT P.SEQUENCIAL_PAGAMENTO, P.DATA_PAGAMENTO, 999 CODIGO_BANCO, 'CNAB 400' LEIAUTE_PAGFOR,",
                           "       'Demo Ltda' RAZAO_SOCIAL_EMPRESA, P.SEQUENCIAL_CONTA_CORRENTE",
                           "  FROM TORVA_FIN.PAGAMENTO_ELETRONICO P WHERE P.SEQUENCIAL_PAGAMENTO = 1"});
        parametro = Query({"SELECT DIRETORIO_ARQUIVO_REMESSA FROM TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO",
                           " WHERE SEQUENCIAL_CONTA_CORRENTE = 7"});
        arquivo = Query({});
        remessa = Query({"SELECT NVL(MAX(TO_NUMBER(SUBSTR(NOME_ARQUIVO,-2))),-1) + 1 remessa",
                         "  FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE TRUNC(DATA_PAGAMENTO) = :data"});
        pagamento->Open();
        parametro->Open();
        envio.Q_Pagamento = pagamento.get();
        envio.Q_Parametro = parametro.get();
        envio.Q_Arquivo = arquivo.get();
        envio.Q_Remessa = remessa.get();
        envio.SQLOriginalArquivo =
            "SELECT I.*, SUM(I.VALOR_BRUTO) OVER () VALOR_TOTAL FROM TORVA_FIN.ITEM_TESTE I\n"
            " WHERE I.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO AND :DATA_PAGAMENTO IS NOT NULL\n"
            " ORDER BY I.SEQUENCIAL_TITULO_PAGAR";
        dialogo.DefaultExt = "REM";
        senha.OpenDialog1 = &dialogo;
        senha.CheckCGC1 = &cgc;
        senha.CheckCPF1 = &cpf;

        gerador.Programa = "9999";
        gerador.VerificaCpfCnpj = true;
        gerador.MensagemModalidade = "Modalidade de pagamento inválida ou não preenchida!";
        gerador.Escreve = [](TGeracaoRemessa& g) {
            TQuery& a = g.Arquivo();
            g.Senha.ValorTotalPagar = a.FieldByName("VALOR_TOTAL").AsFloat();
            ArqRemessa.WriteLn(PreencheBrancos("0REMESSA AÇÃO", 400));
            for (a.First(); !a.Eof(); a.Next()) {
                const double valor = a.FieldByName("VALOR_BRUTO").AsFloat();
                ArqRemessa.WriteLn(PreencheBrancos("1" + a.FieldByName("CGC_FORNECEDOR").AsString(), 385) +
                                   PreencheZeros(FormatFloat("0", valor * 100), 15));
                g.Senha.SomaValoresPagamento += valor;
                ++QtdeDetalhes;
            }
            ArqRemessa.WriteLn(PreencheBrancos("9", 400));
        };
    }
    ~RemessaPagamentoTest() override {
        SetReportPreviewer({});
        SetLogoSource({});
        SetClock({});
    }

    QString Nome(int contador) const { return dir.filePath(QStringLiteral("PG15120%1.REM").arg(contador)); }
    QString Situacao() { return Scalar("SELECT SITUACAO || '|' || NOME_ARQUIVO FROM TORVA_FIN.PAGAMENTO_ELETRONICO"); }
    QString Contadores() {
        return Scalar("SELECT GROUP_CONCAT(SEQUENCIAL_PAGA_ELETRONICO) FROM TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
    }
    void Executa() { ExecutaRemessa(gerador, envio, senha); }

    ScriptedUi ui;
    QTemporaryDir dir;
    std::unique_ptr<TQuery> pagamento, parametro, arquivo, remessa;
    TF_Enviar_Pagamento_Banco envio;
    TF_Enviar_Pagamento_Banco_Senha senha;
    TOpenDialog dialogo;
    TCheckCGC cgc;
    TCheckCPF cpf;
    TGeradorRemessa gerador;
    QStringList previews;
};

TEST_F(RemessaPagamentoTest, ASoundBatchIsWrittenCheckedAndMarkedSent) {
    Executa();
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Arquivo " + Nome(0) + " gerado !"});
    QFile file(Nome(0));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith(QByteArray("0REMESSA A\xC7\xC3O")));  // Windows-1252
    EXPECT_EQ(bytes.count("\r\n"), 4);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(bytes.contains("000000000015025\r\n"));
    EXPECT_EQ(Situacao(), "E|PG151200");
    EXPECT_EQ(Contadores(), "5,9");  // only the paying account's counter moves

    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'P'");
    Executa();  // the payment date's next counter
    EXPECT_EQ(Situacao(), "E|PG151201");
    EXPECT_TRUE(QFile::exists(Nome(1)));
}

TEST_F(RemessaPagamentoTest, ASettledTitleIsReportedAndTheRunCancelled) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 5");
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Envio do arquivo cancelado !"});
    ASSERT_EQ(previews.size(), 1);
    for (const char* esperado : {"Título já está liquidado!", "NF-5", "Fornecedor Um", "Empresa: Demo Ltda", "Número Pagamento: 1"})
        EXPECT_TRUE(previews[0].contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(QFile::exists(Nome(0)));
    EXPECT_EQ(Situacao(), "P|");

    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL");
    Executa();  // the log is emptied at the start of the next run
    EXPECT_EQ(Situacao(), "E|PG151200");
}

TEST_F(RemessaPagamentoTest, DocumentsAreCheckedWhenTheConfigurationAsks) {
    host->Exec("UPDATE TORVA_FIN.ITEM_TESTE SET CGC_FORNECEDOR = '11.222.333/0001-82' WHERE CODIGO_FORNECEDOR = 10;"
               "UPDATE TORVA_FIN.ITEM_TESTE SET MODALIDADE_PAGAMENTO = ' ' WHERE CODIGO_FORNECEDOR = 11;");
    host->Exec("INSERT INTO TORVA.CONFIG_TORVA (VALIDAR_CNPJ_CPF) VALUES (1)");
    EXPECT_THROW(Executa(), EAbort);
    ASSERT_EQ(previews.size(), 1);
    EXPECT_TRUE(previews[0].contains("CNPJ 11.222.333/0001-82 está inválido!"));
    EXPECT_FALSE(previews[0].contains("CPF 123.456.789-09"));
    EXPECT_TRUE(previews[0].contains("Modalidade de pagamento inválida ou não preenchida!"));
}

TEST_F(RemessaPagamentoTest, AnExistingFileAsksForAnotherName) {
    QFile old(Nome(0));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("antigo");
    old.close();
    ui.Script().AnswerText("");  // the dialog cancelled
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(),
              QStringList{"O arquivo " + Nome(0) + " já existe no diretório! Por favor, digite outro nome!"});
    QFile same(Nome(0));
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), "antigo");
    EXPECT_EQ(Situacao(), "P|");

    ui.Script().AnswerText(dir.filePath("outro"));
    Executa();
    EXPECT_TRUE(QFile::exists(dir.filePath("OUTRO.REM")));
    EXPECT_EQ(Situacao(), "E|OUTRO");
}

TEST_F(RemessaPagamentoTest, AMissingDirectoryOrAFaultyFileChangesNothing) {
    host->Exec("UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '  '");
    parametro->Close();
    parametro->Open();
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"É necessário parametrizar o diretório do arquivo de remessa!"});
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtError);

    host->Exec(QStringLiteral("UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '%1/'").arg(dir.path()));
    parametro->Close();
    parametro->Open();
    auto escreve = gerador.Escreve;
    gerador.Escreve = [escreve](TGeracaoRemessa& g) {
        escreve(g);
        g.Senha.ValorTotalPagar += 0.01;  // the total no longer agrees
    };
    Executa();
    EXPECT_TRUE(ui.Script().Messages().last().startsWith("O Valor Total a Pagar não confere"));
    EXPECT_TRUE(QFile::exists(Nome(0)));  // the file stays
    EXPECT_EQ(Situacao(), "P|");
    EXPECT_EQ(Contadores(), "4,9");
}

}  // namespace
