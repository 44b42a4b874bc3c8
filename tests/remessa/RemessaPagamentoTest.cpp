// The remittance run end to end on the host's database, with a small
// layout of the test's own: a 400-column file of header, details, trailer.

#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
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
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class RemessaPagamentoTest : public HostDbTest {
protected:
    // The demo's Safra batch (9): five titles and a transfer, written in
    // 400 columns, which the file check takes for a "CNAB 400" layout.
    RemessaPagamentoTest() {
        SetClock([] { return EncodeDate(2026, 12, 15) + 0.4; });
        SetLogoSource([]() -> std::optional<QImage> { return std::nullopt; });
        SetReportPreviewer([this](TQuickRep& r) { previews << r.Text(); });
        FillDemoData(*host, dir.path());
        host->Exec("UPDATE TORVA.CONFIG_TORVA SET VALIDAR_CNPJ_CPF = 0");
        Reabre();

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
        SetEtapaRemessa({});
        SetReportPreviewer({});
        SetLogoSource({});
        SetClock({});
    }

    // The host opens its forms anew, as after a change of its data.
    void Reabre() {
        envio = std::make_unique<THostEnvioPagamento>();
        ASSERT_TRUE(envio->Posiciona(9));
    }
    QString Pasta() const { return DemoRemittanceFolder(dir.path()); }
    QString Nome(int contador) const { return Pasta() + QStringLiteral("PG15120%1.REM").arg(contador); }
    QString Situacao() {
        return Scalar("SELECT SITUACAO || '|' || NOME_ARQUIVO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 9");
    }
    // The paying account's counter, then the sum of the others'.
    QString Contadores() {
        return Scalar("SELECT SUM(CASE WHEN SEQUENCIAL_CONTA_CORRENTE = 9 THEN SEQUENCIAL_PAGA_ELETRONICO END) || ',' ||"
                      " SUM(CASE WHEN SEQUENCIAL_CONTA_CORRENTE <> 9 THEN SEQUENCIAL_PAGA_ELETRONICO END)"
                      " FROM TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
    }
    void Executa() { ExecutaRemessa(gerador, envio->Envio, envio->Senha); }

    ScriptedUi ui;
    QTemporaryDir dir;
    std::unique_ptr<THostEnvioPagamento> envio;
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
    EXPECT_EQ(bytes.count("\r\n"), 8);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(bytes.contains("000000000150900\r\n"));
    EXPECT_EQ(Situacao(), "E|PG151200");
    EXPECT_EQ(Contadores(), "1,0");  // only the paying account's counter moves

    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A'");
    Reabre();
    Executa();  // the payment date's next counter
    EXPECT_EQ(Situacao(), "E|PG151201");
    EXPECT_TRUE(QFile::exists(Nome(1)));
}

TEST_F(RemessaPagamentoTest, ASettledTitleIsReportedAndTheRunCancelled) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 901");
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Envio do arquivo cancelado !"});
    ASSERT_EQ(previews.size(), 1);
    for (const char* esperado : {"Título já está liquidado!", "NF-901", "Aço Forte Distribuidora Ltda",
                                 "Empresa: Morvent Indústria e Comércio Ltda", "Número Pagamento: 9"})
        EXPECT_TRUE(previews[0].contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_FALSE(QFile::exists(Nome(0)));
    EXPECT_EQ(Situacao(), "A|");

    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL");
    Executa();  // the log is emptied at the start of the next run
    EXPECT_EQ(Situacao(), "E|PG151200");
}

TEST_F(RemessaPagamentoTest, AFailingReportQueryReachesTheUser) {
    gerador.VerificaItem = [this](TGeracaoRemessa& g) {
        g.Registra("problema");
        host->Exec("ALTER TABLE TORVA_MAT.FORNECEDOR RENAME TO FORNECEDOR_FORA");
        gerador.VerificaItem = {};
    };
    EXPECT_THROW(Executa(), EDatabaseError);
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_TRUE(ui.Script().Messages().isEmpty());
    EXPECT_FALSE(QFile::exists(Nome(0)));
}

TEST_F(RemessaPagamentoTest, DocumentsAreCheckedWhenTheConfigurationAsks) {
    host->Exec("UPDATE TORVA_MAT.FORNECEDOR SET CGC = '98.765.432/0001-99' WHERE CODIGO_FORNECEDOR = 10;"
               "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 902;");
    Reabre();
    EXPECT_THROW(Executa(), EAbort);  // without the option only the modality counts
    ASSERT_EQ(previews.size(), 1);
    EXPECT_FALSE(previews[0].contains("98.765.432/0001-99"));

    host->Exec("UPDATE TORVA.CONFIG_TORVA SET VALIDAR_CNPJ_CPF = 1");
    EXPECT_THROW(Executa(), EAbort);
    ASSERT_EQ(previews.size(), 2);
    EXPECT_TRUE(previews[1].contains("CNPJ 98.765.432/0001-99 está inválido!"));
    EXPECT_FALSE(previews[1].contains("CPF 529.982.247-25"));
    EXPECT_TRUE(previews[1].contains("Modalidade de pagamento inválida ou não preenchida!"));

    // A transfer's problem names no title and the destination account's company.
    host->Exec("UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = NULL WHERE ID_ITEM_PAGAMENTO_TRANSF = 950");
    Reabre();
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(SEQUENCIAL_TITULO_PAGAR || '/' || CODIGO_FORNECEDOR) FROM TORVA_FIN.LOG_REMESSA_PAGFOR"
                     " WHERE OBSERVACAO LIKE 'Modalidade%'"),
              "902/11,0/1");
    EXPECT_EQ(previews.size(), 3);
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
    EXPECT_EQ(Situacao(), "A|");

    // A chosen name that exists as well brings the dialog back.
    QFile outro(Pasta() + "OUTRO.REM");
    ASSERT_TRUE(outro.open(QIODevice::WriteOnly));
    outro.write("outro antigo");
    outro.close();
    ui.Script().AnswerText(Pasta() + "outro.rem");
    ui.Script().AnswerText("");
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages().mid(1),
              (QStringList{"O arquivo " + Nome(0) + " já existe no diretório! Por favor, digite outro nome!",
                           "O arquivo " + Pasta() + "OUTRO.REM já existe no diretório! Por favor, digite outro nome!"}));
    ASSERT_TRUE(outro.open(QIODevice::ReadOnly));
    EXPECT_EQ(outro.readAll(), "outro antigo");
    outro.close();
    EXPECT_EQ(Situacao(), "A|");

    ASSERT_TRUE(outro.remove());
    ui.Script().AnswerText(Pasta() + "outro");
    Executa();
    EXPECT_TRUE(QFile::exists(Pasta() + "OUTRO.REM"));
    EXPECT_EQ(Situacao(), "E|OUTRO");
}

TEST_F(RemessaPagamentoTest, AMissingDirectoryOrAFaultyFileChangesNothing) {
    host->Exec("UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '  '");
    Reabre();
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"É necessário parametrizar o diretório do arquivo de remessa!"});
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtError);

    host->Exec(QStringLiteral("UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '%1'").arg(Pasta()));
    Reabre();
    auto escreve = gerador.Escreve;
    gerador.Escreve = [escreve](TGeracaoRemessa& g) {
        escreve(g);
        g.Senha.ValorTotalPagar += 0.01;  // the total no longer agrees
    };
    Executa();
    EXPECT_TRUE(ui.Script().Messages().last().startsWith("O Valor Total a Pagar não confere"));
    EXPECT_TRUE(QDir(Pasta()).isEmpty());  // a rejected file is not kept, under any name
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_EQ(Contadores(), "0,0");
}

TEST_F(RemessaPagamentoTest, AnAccountWithoutParametersHasNoDirectory) {
    host->Exec("DELETE FROM TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_CONTA_CORRENTE = 9");
    Reabre();
    for (const bool estrito : {true, false}) {
        gerador.DiretorioEstrito = estrito;
        EXPECT_THROW(Executa(), EAbort);
        EXPECT_EQ(ui.Script().Messages().last(), "É necessário parametrizar o diretório do arquivo de remessa!");
    }
    EXPECT_FALSE(QFile::exists(Nome(0)));
    EXPECT_EQ(Situacao(), "A|");
}

TEST_F(RemessaPagamentoTest, TheDirectoryTakesItsSeparatorAndMustExist) {
    const auto Diretorio = [this](const QString& diretorio) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = '%1'").arg(diretorio));
        Reabre();
    };
    Diretorio(dir.filePath("nao-existe/"));
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"É necessário parametrizar o diretório do arquivo de remessa!"});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nao-existe")));

    QString semBarra = Pasta();
    semBarra.chop(1);
    Diretorio(semBarra);
    Executa();
    EXPECT_TRUE(QFile::exists(Nome(0)));
    EXPECT_EQ(ui.Script().Messages().last(), "Arquivo " + Nome(0) + " gerado !");
}

// A run broken at any step of the file's way leaves the batch, its figures
// and the folder as they were, and tells the error; the next run is clean.
TEST_F(RemessaPagamentoTest, ARunBrokenAtAnyStepLeavesNothingHalfDone) {
    const TEtapaRemessa etapas[] = {TEtapaRemessa::Escrito, TEtapaRemessa::Verificado, TEtapaRemessa::Renomeado};
    for (const TEtapaRemessa quebra : etapas) {
        SetEtapaRemessa([quebra](TEtapaRemessa etapa) {
            if (etapa == quebra) throw EInOutError("Disco cheio");
        });
        envio->Senha.QtdeRegistrosArquivo = 7;
        try {
            Executa();
            ADD_FAILURE() << "no error at step " << int(quebra);
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), "Disco cheio");
        }
        EXPECT_TRUE(QDir(Pasta()).isEmpty()) << int(quebra);
        EXPECT_EQ(Situacao(), "A|");
        EXPECT_EQ(Contadores(), "0,0");
        EXPECT_EQ(envio->Senha.SomaValoresPagamento, 0);
        EXPECT_EQ(envio->Senha.QtdeRegistrosArquivo, 7);
    }
    SetEtapaRemessa({});

    // The generator's own error in the middle of its records.
    auto escreve = gerador.Escreve;
    gerador.Escreve = [escreve](TGeracaoRemessa& g) {
        ArqRemessa.WriteLn(PreencheBrancos("0", 400));
        g.Arquivo().FieldByName("QTDE_LOTES");
    };
    EXPECT_THROW(Executa(), EDatabaseError);
    EXPECT_TRUE(QDir(Pasta()).isEmpty());
    EXPECT_EQ(Situacao(), "A|");

    // Marking refused by the database: the file goes with it.
    gerador.Escreve = escreve;
    host->Exec("CREATE TRIGGER TORVA_FIN.RECUSA BEFORE UPDATE OF SITUACAO ON PAGAMENTO_ELETRONICO"
               " BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    EXPECT_THROW(Executa(), EDatabaseError);
    EXPECT_TRUE(QDir(Pasta()).isEmpty());
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_EQ(Contadores(), "0,0");

    host->Exec("DROP TRIGGER TORVA_FIN.RECUSA");
    Executa();  // no file of its own in the way
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Arquivo " + Nome(0) + " gerado !"});
    EXPECT_EQ(QDir(Pasta()).entryList(QDir::Files), QStringList{"PG151200.REM"});
    EXPECT_EQ(Situacao(), "E|PG151200");
}

}  // namespace
