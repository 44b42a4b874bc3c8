// The remittance run end to end on the host's database, with a small
// layout of the test's own: a 400-column file of header, details, trailer.

#include "frame/forms/U_Relatorio_Default.h"
#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/TextFile.h"
#include "platform/report/QuickRep.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_MapaRemessa.h"
#include "remessa/registro/U_Registro.h"
#include "support/ComandosOuvidos.h"
#include "support/HostDb.h"
#include "support/NaTela.h"
#include "support/ScriptedUi.h"
#include "support/TestImages.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

// The room left on the disk for the files of one folder, where the test
// mounts no small file system: -1 for no limit. A write past it is cut
// short, and the next one refused, as on a full disk.
std::atomic<qint64> Espaco{-1};
QByteArray PastaCheia;

bool NaPastaCheia(int fd) {
    char caminho[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), caminho, sizeof caminho);
    return n > 0 && QByteArray(caminho, n).startsWith(PastaCheia);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t n) {
    using TWrite = ssize_t (*)(int, const void*, size_t);
    static const auto sistema = reinterpret_cast<TWrite>(::dlsym(RTLD_NEXT, "write"));
    if (Espaco < 0 || !NaPastaCheia(fd)) return sistema(fd, bytes, n);
    const qint64 cabe = std::min<qint64>(Espaco, qint64(n));
    if (cabe == 0) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t escritos = sistema(fd, bytes, size_t(cabe));
    if (escritos > 0) Espaco -= escritos;
    return escritos;
}

// The semantics of a network share over one folder, below the library, as
// the manuals of flock(2), fcntl(2), rename(2) and link(2) give them for NFS
// and CIFS: renameat2's flags refused; on NFS a link() made whose reply is
// lost (the retransmission answers EEXIST) and flock() carried by byte-range
// locks, exclusive only on a descriptor open for writing; on CIFS no links
// and locks that bar every other handle's reads and writes. Every lock asked
// on the folder's files is counted: the protocol takes none.
enum class TPartilha { Local, Nfs, Cifs };
std::atomic<TPartilha> Partilha{TPartilha::Local};
QByteArray PastaPartilhada;
std::atomic<int> LinksPerdidos{0}, LinksFeitos{0}, Travas{0};

bool NaPartilha(const char* caminho) {
    return Partilha != TPartilha::Local && caminho && QByteArray(caminho).startsWith(PastaPartilhada);
}

extern "C" int renameat2(int de, const char* origem, int para, const char* destino, unsigned int opcoes) noexcept {
    using TRename = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto sistema = reinterpret_cast<TRename>(::dlsym(RTLD_NEXT, "renameat2"));
    if (opcoes != 0 && NaPartilha(destino)) {
        errno = EINVAL;
        return -1;
    }
    return sistema(de, origem, para, destino, opcoes);
}

extern "C" int link(const char* origem, const char* destino) noexcept {
    using TLink = int (*)(const char*, const char*);
    static const auto sistema = reinterpret_cast<TLink>(::dlsym(RTLD_NEXT, "link"));
    if (!NaPartilha(destino)) return sistema(origem, destino);
    ++LinksFeitos;
    if (Partilha == TPartilha::Cifs) {
        errno = EPERM;
        return -1;
    }
    const int feito = sistema(origem, destino);
    if (feito == 0 && LinksPerdidos > 0) {
        --LinksPerdidos;
        errno = EEXIST;
        return -1;
    }
    return feito;
}

extern "C" int flock(int fd, int operacao) noexcept {
    using TFlock = int (*)(int, int);
    static const auto sistema = reinterpret_cast<TFlock>(::dlsym(RTLD_NEXT, "flock"));
    char caminho[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), caminho, sizeof caminho - 1);
    caminho[n > 0 ? n : 0] = 0;
    if (!NaPartilha(caminho)) return sistema(fd, operacao);
    ++Travas;
    if (Partilha == TPartilha::Nfs && (operacao & LOCK_EX) && (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return -1;
    }
    return sistema(fd, operacao);
}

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
            GravaLinhaSemLeiaute(PreencheBrancos("0REMESSA ACAO", 400));
            for (a.First(); !a.Eof(); a.Next()) {
                const double valor = a.FieldByName("VALOR_BRUTO").AsFloat();
                GravaLinhaSemLeiaute(PreencheBrancos("1" + a.FieldByName("CGC_FORNECEDOR").AsString(), 385) +
                                     PreencheZeros(FormatFloat("0", valor * 100), 15));
                g.Senha.SomaValoresPagamento += valor;
                ++QtdeDetalhes;
            }
            GravaLinhaSemLeiaute(PreencheBrancos("9", 400));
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
    // Every entry of a folder, the hidden ones too.
    static QStringList Entradas(const QString& pasta) {
        return QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList Entradas() const { return Entradas(Pasta()); }
    static void Grava(const QString& caminho, const QByteArray& bytes) {
        QFile file(caminho);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QByteArray Bytes(const QString& caminho) {
        QFile file(caminho);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString JaExiste(const QString& caminho) const {
        return "O arquivo " + caminho + " já existe no diretório! Por favor, digite outro nome!";
    }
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
    EXPECT_TRUE(bytes.startsWith("0REMESSA ACAO"));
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

// Another run sends the batch while this one writes its file: the mark
// finds the batch no longer approved and changes nothing, the file goes,
// and the user is told where the batch went.
TEST_F(RemessaPagamentoTest, ABatchSentMeanwhileIsNotMarkedAgain) {
    SetEtapaRemessa([this](TEtapaRemessa etapa) {
        if (etapa == TEtapaRemessa::Verificado)
            host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', NOME_ARQUIVO = 'PG151207'"
                       " WHERE SEQUENCIAL_PAGAMENTO = 9");
    });
    envio->Senha.QtdeRegistrosArquivo = 7;
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(),
              QStringList{"O pagamento 9 já foi enviado no arquivo PG151207.REM: nada foi gravado agora. Atualize a lista de pagamentos!"});
    EXPECT_TRUE(Entradas().isEmpty());
    EXPECT_EQ(Situacao(), "E|PG151207");
    EXPECT_EQ(Contadores(), "0,0");
    EXPECT_EQ(envio->Senha.QtdeRegistrosArquivo, 7);

    // The other run's file took the name this run computed: the user is told
    // where the batch went, not asked for another name.
    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL WHERE SEQUENCIAL_PAGAMENTO = 9");
    SetEtapaRemessa([this](TEtapaRemessa etapa) {
        if (etapa != TEtapaRemessa::Verificado) return;
        Grava(Nome(0), "outro envio\r\n");
        host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', NOME_ARQUIVO = 'PG151200'"
                   " WHERE SEQUENCIAL_PAGAMENTO = 9");
    });
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages().last(),
              "O pagamento 9 já foi enviado no arquivo PG151200.REM: nada foi gravado agora. Atualize a lista de pagamentos!");
    EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
    EXPECT_EQ(Bytes(Nome(0)), "outro envio\r\n");
    QFile::remove(Nome(0));

    // A batch the host no longer lists as approved is refused before anything.
    SetEtapaRemessa({});
    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'C', NOME_ARQUIVO = NULL WHERE SEQUENCIAL_PAGAMENTO = 9");
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages().last(),
              "O pagamento 9 não está mais aprovado: nada foi gravado. Atualize a lista de pagamentos!");
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_TRUE(Entradas().isEmpty());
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

// A title settled while the file is written is refused at the mark, by
// its title, and nothing goes: whichever step the run had reached.
TEST_F(RemessaPagamentoTest, ATitleSettledAfterTheCheckPassIsRefusedAtTheMark) {
    for (const TEtapaRemessa quando : {TEtapaRemessa::ItensVerificados, TEtapaRemessa::Verificado}) {
        SCOPED_TRACE(int(quando));
        SetEtapaRemessa([&](TEtapaRemessa etapa) {
            if (etapa == quando)
                host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46371 WHERE SEQUENCIAL_TITULO_PAGAR = 903");
        });
        const qsizetype vistas = ui.Script().Messages().size();
        EXPECT_THROW(Executa(), EAbort);
        EXPECT_EQ(ui.Script().Messages().mid(vistas), QStringList{"Envio do arquivo cancelado !"});
        EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(SEQUENCIAL_TITULO_PAGAR || '|' || OBSERVACAO) FROM TORVA_FIN.LOG_REMESSA_PAGFOR"),
                  QString::fromUtf8("903|Título já está liquidado!"));
        ASSERT_EQ(previews.size(), 1);
        EXPECT_TRUE(previews[0].contains(QStringLiteral("NF-903"))) << qPrintable(previews[0]);
        EXPECT_TRUE(Entradas().isEmpty());
        EXPECT_EQ(Situacao(), "A|");
        EXPECT_EQ(Contadores(), "0,0");
        host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL");
        previews.clear();
        Reabre();
    }
}

// A title sent in another batch is refused until the bank answered that
// item: then its answer decides, and the title may go again.
TEST_F(RemessaPagamentoTest, ATitleSentInAnotherBatchWaitsForTheBanksAnswer) {
    host->Exec("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO"
               " (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE)"
               " VALUES (9901, 1, 901, 901);"
               "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', NOME_ARQUIVO = 'PG141200' WHERE SEQUENCIAL_PAGAMENTO = 1");
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(SEQUENCIAL_TITULO_PAGAR || '/' || CODIGO_FORNECEDOR || '|' || OBSERVACAO)"
                     " FROM TORVA_FIN.LOG_REMESSA_PAGFOR"),
              QString::fromUtf8("901/10|Título já enviado no pagamento 1 (arquivo PG141200)"));
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Envio do arquivo cancelado !"});
    EXPECT_TRUE(Entradas().isEmpty());
    EXPECT_EQ(Situacao(), "A|");

    host->Exec("UPDATE TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET RETORNO = 'O' WHERE SEQUENCIAL_ITEM_PAGAMENTO = 9901");
    Executa();
    EXPECT_EQ(Situacao(), "E|PG151201");  // the payment date's counter goes on from the other batch's
}

// The hourglass shows from the run's start to its end, over what it asks,
// and goes whatever way the run ends.
TEST_F(RemessaPagamentoTest, TheWaitCursorLastsTheRunAndGoesAfterIt) {
    QList<bool> ocupado;
    ui.Script().OnDialog = [&](const TDialogRecord&) { ocupado << ui.Script().Busy(); };
    const auto escreve = gerador.Escreve;
    const struct {
        const char* caso;
        const char* sql;
        std::function<void(TGeracaoRemessa&)> escreve;
        bool escrito;    // the run reaches its writing
        int mensagens;   // what it tells the user
    } casos[] = {
        {"sound", "", escreve, true, 1},
        {"refused", "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 901", escreve, false, 1},
        {"failing", "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL",
         [](TGeracaoRemessa&) { throw EDatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel")); }, true, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        host->Exec(QString::fromLatin1(c.sql));
        host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A'");
        Reabre();
        ocupado.clear();
        bool escrevendo = false;
        gerador.Escreve = [&](TGeracaoRemessa& g) {
            escrevendo = ui.Script().Busy();
            c.escreve(g);
        };
        try {
            Executa();
        } catch (const Exception&) {
        }
        EXPECT_FALSE(ui.Script().Busy());
        EXPECT_EQ(ocupado.size(), c.mensagens);
        EXPECT_FALSE(ocupado.contains(false));
        EXPECT_EQ(escrevendo, c.escrito);
    }
}

// The run reads under transactions of its own; none is left open, whatever
// way it ends.
TEST_F(RemessaPagamentoTest, ARunLeavesNoTransactionOpen) {
    TDatabase& db = TDatabase::ByName(QStringLiteral("Data_Base"));
    const auto escreve = gerador.Escreve;
    gerador.Escreve = [](TGeracaoRemessa&) { throw EDatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel")); };
    EXPECT_THROW(Executa(), EDatabaseError);
    EXPECT_FALSE(db.InTransaction());

    gerador.Escreve = escreve;
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 901");
    Reabre();
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_FALSE(db.InTransaction());

    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL");
    Reabre();
    Executa();
    EXPECT_FALSE(db.InTransaction());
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
    EXPECT_TRUE(QString(previews[1]).replace(u'\n', u' ').contains("Modalidade de pagamento inválida ou não preenchida!"));  // wrapped in its column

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
    Grava(Nome(0), "antigo");
    ui.Script().AnswerText("");  // the dialog cancelled
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{JaExiste(Nome(0))});
    EXPECT_EQ(Bytes(Nome(0)), "antigo");
    EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});  // the file written for it is gone
    EXPECT_EQ(Situacao(), "A|");

    // A chosen name that exists as well brings the dialog back.
    Grava(Nome(5), "outro antigo");
    ui.Script().AnswerText("pg151205.rem");
    ui.Script().AnswerText("");
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages().mid(1), (QStringList{JaExiste(Nome(0)), JaExiste(Nome(5))}));
    EXPECT_EQ(Bytes(Nome(5)), "outro antigo");
    EXPECT_EQ(Situacao(), "A|");

    ASSERT_TRUE(QFile::remove(Nome(5)));
    ui.Script().AnswerText("pg151205");  // the dialog puts its extension
    Executa();
    EXPECT_TRUE(Bytes(Nome(5)).startsWith("0REMESSA"));
    EXPECT_EQ(Situacao(), "E|PG151205");
}

// The messages answered from the script, the name asked in Qt's own dialog.
class TDialogoDeNomeReal : public TScriptedInteraction {
public:
    bool OpenFile(TOpenDialogRequest& request) override { return TQtInteraction().OpenFile(request); }
};

// The dialog a clerk meets when the computed name is taken: a name that does
// not exist yet is typed and the batch is sent under it.
TEST_F(RemessaPagamentoTest, ANewNameTypedInTheNameDialogSendsTheBatchUnderIt) {
    Grava(Nome(0), "antigo");
    Application().Owner();  // Qt's Portuguese comes with the library's window, as in the host
    auto* script = new TDialogoDeNomeReal;
    script->OnUnexpected = [](const QString& text) { ADD_FAILURE() << "unexpected dialog: " << text.toStdString(); };
    const TInteractionScope escopo{std::unique_ptr<TInteraction>(script)};
    QStringList colunasCortadas;
    QTimer::singleShot(0, [&] {
        auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialogo, nullptr);
        dialogo->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialogo));
        EXPECT_EQ(ForaDaTela(*dialogo), QStringList());
        dialogo->grab().save(TestImagePath(QStringLiteral("nome-da-remessa.png")));
        const QHeaderView* cabecalho = dialogo->findChild<QTreeView*>()->header();
        for (int c = 0; c < cabecalho->count(); ++c) {
            const QString titulo = cabecalho->model()->headerData(c, Qt::Horizontal).toString();
            if (!cabecalho->isSectionHidden(c) && cabecalho->sectionSize(c) < cabecalho->fontMetrics().horizontalAdvance(titulo))
                colunasCortadas << titulo;
        }
        EXPECT_EQ(cabecalho->model()->headerData(0, Qt::Horizontal).toString(), "Nome");
        auto* nome = dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nome, nullptr);
        nome->clear();
        QTest::keyClicks(nome, "PG151207.REM");
        QTest::keyClick(nome, Qt::Key_Return);
    });
    Executa();
    EXPECT_EQ(colunasCortadas, QStringList{});
    EXPECT_EQ(script->Messages(), (QStringList{JaExiste(Nome(0)), "Arquivo " + Nome(7) + " gerado !"}));
    EXPECT_EQ(Bytes(Nome(0)), "antigo");
    EXPECT_TRUE(Bytes(Nome(7)).startsWith("0REMESSA"));
    EXPECT_EQ(Situacao(), "E|PG151207");
}

// The name typed is a bare name of the form the host's counter reads, in
// the remittance folder; any other brings the dialog back with the rule,
// and nothing is written anywhere.
TEST_F(RemessaPagamentoTest, ATypedNameIsABareNameOfTheCountersFormInTheFolder) {
    const QString fora = dir.filePath("fora"), trabalho = dir.filePath("a/b");
    ASSERT_TRUE(QDir().mkpath(fora) && QDir().mkpath(trabalho));
    const QString antes = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(trabalho));
    const auto volta = qScopeGuard([&] { QDir::setCurrent(antes); });
    Grava(Nome(0), "antigo");
    const QString sessenta = "PG" + QString(58, u'1');
    const struct {
        const char* caso;
        QString resposta;
        QString puro;  // what is stored; empty: refused
    } casos[] = {
        {"a bare name", "PG151207", "PG151207"},
        {"the folder's own path, in small letters", Pasta() + "pg151207.rem", "PG151207"},
        {"sixty characters", sessenta, sessenta},
        {"not of the form", "SEMDIR", {}},
        {"up two folders", "../../ESCAPED", {}},
        {"up two folders, of the form", "../../PG151207.REM", {}},
        {"an absolute path elsewhere", fora + "/PG151207.REM", {}},
        {"a folder inside", Pasta() + "sub/PG151207.REM", {}},
        {"the folder itself", Pasta(), {}},
        {"a control character", "PG1512\n07.REM", {}},
        {"a line end before the extension", "PG151207\n.REM", {}},
        {"a tab after it", "PG151207.REM\t", {}},
        {"seventy characters", "PG" + QString(68, u'1'), {}},
        {"letters at the counter", "PG1512XY.REM", {}},
        {"another extension", "PG151207.TXT", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qsizetype vistas = ui.Script().Messages().size();
        ui.Script().AnswerText(c.resposta);
        if (c.puro.isEmpty()) {
            ui.Script().AnswerText("");
            EXPECT_THROW(Executa(), EAbort);
            const QStringList mensagens = ui.Script().Messages().mid(vistas);
            ASSERT_EQ(mensagens.size(), 2);
            EXPECT_EQ(mensagens[0], JaExiste(Nome(0)));
            EXPECT_TRUE(mensagens[1].startsWith("O nome do arquivo deve ser PG, o dia e o mês com quatro dígitos e o contador"));
            for (const QString& parte : {QStringLiteral("(como PG151201.REM)"), QStringLiteral("até 60 caracteres"),
                                         "fica em " + Pasta() + ". Por favor, digite outro nome!"})
                EXPECT_TRUE(mensagens[1].contains(parte)) << qPrintable(mensagens[1]);
            EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
            EXPECT_EQ(Situacao(), "A|");
        } else {
            Executa();
            EXPECT_EQ(ui.Script().Messages().last(), "Arquivo " + Pasta() + c.puro + ".REM gerado !");
            QStringList esperadas{"PG151200.REM", c.puro + ".REM"};
            esperadas.sort();
            EXPECT_EQ(Entradas(), esperadas);
            EXPECT_EQ(Situacao(), "E|" + c.puro);
            ASSERT_TRUE(QFile::remove(Pasta() + c.puro + ".REM"));
            host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL WHERE SEQUENCIAL_PAGAMENTO = 9");
            Reabre();
        }
        EXPECT_TRUE(Entradas(fora).isEmpty());
        EXPECT_TRUE(Entradas(trabalho).isEmpty());
        EXPECT_EQ(Entradas(dir.path()), (QStringList{"a", "fora", "remessa", "retorno"}));
    }
}

// A link is written through neither at the temporary file nor at the
// final name: what it points at stays as it was.
TEST_F(RemessaPagamentoTest, ALinkIsNeverWrittenThrough) {
    const QString fora = dir.filePath("fora");
    ASSERT_TRUE(QDir().mkpath(fora));
    const QString alvo = fora + "/alvo";
    Grava(alvo, "alheio");
    ASSERT_TRUE(QFile::link(alvo, Nome(0) + ".tmp"));  // where the temporary file once was
    Executa();
    EXPECT_EQ(Bytes(alvo), "alheio");
    EXPECT_TRUE(Bytes(Nome(0)).startsWith("0REMESSA"));
    EXPECT_EQ(Entradas(), (QStringList{"PG151200.REM", "PG151200.REM.tmp"}));
    EXPECT_EQ(Situacao(), "E|PG151200");

    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A' WHERE SEQUENCIAL_PAGAMENTO = 9");
    Reabre();
    const auto Link = [](const QString& caminho) {
        return "O arquivo " + caminho + " é um link: a remessa não é gravada através de links. Por favor, digite outro nome!";
    };
    // A dangling link at the computed name, then a link to a file at the typed one.
    ASSERT_TRUE(QFile::link(fora + "/novo.REM", Nome(1)));
    ASSERT_TRUE(QFile::link(alvo, Nome(2)));
    ui.Script().AnswerText("PG151202");
    ui.Script().AnswerText("");
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages().mid(1), (QStringList{Link(Nome(1)), Link(Nome(2))}));
    EXPECT_EQ(Entradas(fora), QStringList{"alvo"});
    EXPECT_EQ(Bytes(alvo), "alheio");
    EXPECT_EQ(Situacao(), "A|PG151200");
    EXPECT_EQ(Contadores(), "1,0");
}

// The host's database in a file, which a child process shares as another
// workstation would.
class RemessaEmArquivoTest : public RemessaPagamentoTest {
protected:
    RemessaEmArquivoTest() {
        envio.reset();
        database.DetachHandle();
        host = THostDatabase::Create(base.path());
        const TarveloHostConnection connection = host->Connection();
        database.AdoptHandle(&connection);
        FillDemoData(*host, dir.path());
        host->Exec("UPDATE TORVA.CONFIG_TORVA SET VALIDAR_CNPJ_CPF = 0");
        Reabre();
    }

    QTemporaryDir base;
};

// Another workstation holds the database past the mark's wait: the mark
// changes nothing, the file goes, and the clerk is told to send again.
TEST_F(RemessaEmArquivoTest, AMarkThatWaitsPastItsTimeTellsTheClerkToSendAgain) {
    const auto outra = THostDatabase::Create(base.path());
    SetEtapaRemessa([&](TEtapaRemessa etapa) {
        if (etapa != TEtapaRemessa::Verificado) return;
        outra->Exec("BEGIN IMMEDIATE");
        sqlite3_busy_timeout(host->Handle(), 100);
    });
    QString mensagem;
    try {
        Executa();
    } catch (const EDatabaseError& e) {
        mensagem = e.Message();
    }
    outra->Exec("ROLLBACK");
    EXPECT_TRUE(mensagem.startsWith(QString::fromUtf8("O pagamento 9 não pôde ser marcado como enviado: O banco de dados está ocupado")))
        << qPrintable(mensagem);
    EXPECT_TRUE(mensagem.endsWith(QString::fromUtf8("Nada foi gravado: envie o pagamento novamente."))) << qPrintable(mensagem);
    EXPECT_TRUE(Entradas().isEmpty());
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_EQ(Contadores(), "0,0");
}

// A run killed in a child process leaves the database as a killed process does.
class RemessaInterrompidaTest : public RemessaEmArquivoTest {
protected:
    // A run of the batch killed once its file had its name, before the batch was marked.
    QByteArray Mata() {
        GTEST_FLAG_SET(death_test_style, "fast");
        SetEtapaRemessa([](TEtapaRemessa etapa) {
            if (etapa == TEtapaRemessa::Renomeado) std::raise(SIGKILL);
        });
        EXPECT_EXIT(Executa(), ::testing::KilledBySignal(SIGKILL), "");
        SetEtapaRemessa({});
        EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
        EXPECT_EQ(Situacao(), "A|");
        return Bytes(Nome(0));
    }
    QString Pergunta(const QString& caminho) const {
        return "O arquivo " + caminho +
               " deste pagamento foi gravado por um envio interrompido antes de marcar o pagamento como enviado, e pode"
               " já ter ido ao banco. Sim: o pagamento foi enviado neste arquivo, marque-o como enviado. Não: apague este"
               " arquivo e grave um novo. Cancelar: não faça nada.";
    }
};

// On the day of the killed run the rerun finds the file of this very batch
// and marks the batch; other lines there may have gone to the bank, and the
// user is asked.
TEST_F(RemessaInterrompidaTest, ARerunTakesOverTheFileOfARunKilledBeforeItsCommit) {
    const QByteArray deixado = Mata();
    ASSERT_TRUE(deixado.endsWith("\r\n"));

    QByteArray outroValor = deixado;
    outroValor.replace("000000000150900", "000000000150901");
    const struct {
        const char* caso;
        QByteArray bytes;
    } outros[] = {
        {"an amount changed", outroValor},
        {"a line more", deixado + deixado.right(402)},
    };
    for (const auto& o : outros) {
        SCOPED_TRACE(o.caso);
        ASSERT_NE(o.bytes, deixado);
        Grava(Nome(0), o.bytes);
        ui.Script().Answer(mrCancel);
        EXPECT_THROW(Executa(), EAbort);
        EXPECT_EQ(ui.Script().Messages().last(), Pergunta(Nome(0)));
        EXPECT_EQ(Bytes(Nome(0)), o.bytes);
        EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
        EXPECT_EQ(Situacao(), "A|");
    }

    Grava(Nome(0), deixado);
    Grava(Pasta() + ".PG151200.REM.9.0123456789abcdef.tmp", "meio");  // what a run of this batch killed while writing left
    // What a run of another batch still to be sent is writing: it stays.
    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A' WHERE SEQUENCIAL_PAGAMENTO = 1");
    const QString vivo = QStringLiteral(".PG151200.REM.1.fedcba9876543210.tmp");
    Grava(Pasta() + vivo, "meio");
    const qsizetype vistas = ui.Script().Messages().size();
    Executa();
    EXPECT_EQ(ui.Script().Messages().mid(vistas), QStringList{"Arquivo " + Nome(0) + " gerado !"});
    EXPECT_EQ(Bytes(Nome(0)), deixado);
    EXPECT_EQ(Entradas(), (QStringList{vivo, "PG151200.REM"}));
    EXPECT_EQ(Situacao(), "E|PG151200");
    EXPECT_EQ(Contadores(), "1,0");
}

// A file of the batch cut short (by an earlier version's copy, a full disk)
// went in no whole remittance: the rerun never asks whether it went, on
// the day, when it is shorter than the batch's own file, or a day later,
// when it is empty or ends within a line; it goes, and the batch is written
// whole under a name of the rerun's day.
TEST_F(RemessaInterrompidaTest, AFileCutShortIsNeverAskedAbout) {
    const QByteArray deixado = Mata();
    const struct {
        const char* caso;
        QByteArray bytes;
        TDateTime dia;
        const char* nome;
    } casos[] = {
        {"the trailer missing", deixado.left(deixado.lastIndexOf("9 ")), EncodeDate(2026, 12, 15), "PG151200.REM"},
        {"cut within a line", deixado.left(deixado.size() / 2 + 7), EncodeDate(2026, 12, 15), "PG151200.REM"},
        {"empty", QByteArray(), EncodeDate(2026, 12, 15), "PG151200.REM"},
        {"a day later, cut within a line", deixado.left(deixado.size() / 2 + 7), EncodeDate(2026, 12, 16), "PG161200.REM"},
        {"a day later, empty", QByteArray(), EncodeDate(2026, 12, 16), "PG161200.REM"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const QString& entrada : Entradas()) QFile::remove(Pasta() + entrada);
        Grava(Nome(0), c.bytes);
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL,"
                                  " ARQUIVO_EM_ENVIO = '%1', DATA_ARQUIVO_EM_ENVIO = %2 WHERE SEQUENCIAL_PAGAMENTO = 9")
                       .arg(Nome(0))
                       .arg(EncodeDate(2026, 12, 15)));
        const TDateTime dia = c.dia;
        SetClock([dia] { return dia + 0.4; });
        Reabre();
        const qsizetype vistas = ui.Script().Messages().size();
        Executa();
        const QString novo = Pasta() + QLatin1String(c.nome);
        EXPECT_EQ(ui.Script().Messages().mid(vistas), QStringList{"Arquivo " + novo + " gerado !"});
        EXPECT_EQ(Entradas(), QStringList{QLatin1String(c.nome)});
        if (c.dia == EncodeDate(2026, 12, 15)) EXPECT_EQ(Bytes(novo), deixado);
        else EXPECT_TRUE(Bytes(novo).endsWith("\r\n"));
        EXPECT_EQ(Situacao(), "E|" + QFileInfo(novo).completeBaseName());
    }
}

// The rerun takes over the killed run's file while another station marks
// the batch: it is told where the batch went, and the counter rose once.
TEST_F(RemessaInterrompidaTest, ARerunTakingOverWhileAnotherStationMarksTheBatchIsTold) {
    const QByteArray deixado = Mata();
    SetEtapaRemessa([this](TEtapaRemessa etapa) {
        if (etapa == TEtapaRemessa::Verificado)
            host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', NOME_ARQUIVO = 'PG151200',"
                       " ARQUIVO_EM_ENVIO = NULL WHERE SEQUENCIAL_PAGAMENTO = 9;"
                       "UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGA_ELETRONICO ="
                       " IFNULL(SEQUENCIAL_PAGA_ELETRONICO, 0) + 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 9");
    });
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(),
              QStringList{"O pagamento 9 já foi enviado no arquivo PG151200.REM: nada foi gravado agora. Atualize a lista de pagamentos!"});
    EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
    EXPECT_EQ(Bytes(Nome(0)), deixado);
    EXPECT_EQ(Situacao(), "E|PG151200");
    EXPECT_EQ(Contadores(), "1,0");
}

// A run killed while it wrote leaves its hidden file; its rerun removes it
// even when its check pass refuses the batch.
TEST_F(RemessaInterrompidaTest, ARerunRefusedByItsCheckPassRemovesTheKilledRunsFile) {
    GTEST_FLAG_SET(death_test_style, "fast");
    SetEtapaRemessa([](TEtapaRemessa etapa) {
        if (etapa == TEtapaRemessa::Escrito) std::raise(SIGKILL);
    });
    EXPECT_EXIT(Executa(), ::testing::KilledBySignal(SIGKILL), "");
    SetEtapaRemessa({});
    ASSERT_EQ(Entradas().size(), 1);
    EXPECT_TRUE(Entradas()[0].startsWith(".PG151200.REM.")) << qPrintable(Entradas()[0]);
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 901");
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Envio do arquivo cancelado !"});
    EXPECT_TRUE(Entradas().isEmpty());
    EXPECT_EQ(Situacao(), "A|");
}

// A day later the rerun writes nothing before the user says what became
// of the file: cancelled, nothing changes; sent in it, the batch is marked
// with it; not sent, it goes and a new file of the day takes its place.
TEST_F(RemessaInterrompidaTest, ADayLaterTheUserSaysWhetherTheFileWentToTheBank) {
    const QByteArray deixado = Mata();
    SetClock([] { return EncodeDate(2026, 12, 16) + 0.4; });
    Reabre();

    ui.Script().Answer(mrCancel);
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{Pergunta(Nome(0))});
    EXPECT_EQ(ui.Script().Dialogs().back().type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
    EXPECT_EQ(Bytes(Nome(0)), deixado);
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_EQ(Contadores(), "0,0");

    ui.Script().Answer(mrYes);
    Executa();
    EXPECT_EQ(ui.Script().Messages().mid(1), (QStringList{Pergunta(Nome(0)), "Arquivo " + Nome(0) + " gerado !"}));
    EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
    EXPECT_EQ(Bytes(Nome(0)), deixado);
    EXPECT_EQ(Situacao(), "E|PG151200");
    EXPECT_EQ(Contadores(), "1,0");

    // The same batch interrupted again, as the killed run leaves it.
    host->Exec(QStringLiteral("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL,"
                              " ARQUIVO_EM_ENVIO = '%1', DATA_ARQUIVO_EM_ENVIO = %2 WHERE SEQUENCIAL_PAGAMENTO = 9")
                   .arg(Nome(0))
                   .arg(EncodeDate(2026, 12, 15)));
    ui.Script().Answer(mrNo);
    Executa();
    const QString novo = Pasta() + "PG161200.REM";
    EXPECT_EQ(ui.Script().Messages().mid(3), (QStringList{Pergunta(Nome(0)), "Arquivo " + novo + " gerado !"}));
    EXPECT_EQ(Entradas(), QStringList{"PG161200.REM"});
    EXPECT_TRUE(Bytes(novo).startsWith("0REMESSA"));
    EXPECT_EQ(Situacao(), "E|PG161200");
    EXPECT_EQ(Scalar("SELECT NVL(ARQUIVO_EM_ENVIO, '-') FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 9"), "-");
}

// Two workstations on one database: while this run waits at a step, a
// whole run of another batch goes in a child process, on a connection of
// its own. Batch 19 is on batch 9's account and payment date.
class DuasEstacoesTest : public RemessaEmArquivoTest {
protected:
    DuasEstacoesTest() {
        CopiaLote(9, 19);
        host->Exec("INSERT INTO TORVA_FIN.LOG_REMESSA_PAGFOR VALUES (501, 10, 'Problema do pagamento 5', 5)");
    }
    // How the other batch's run ended: 0 marked, 1 cancelled, 2 an error.
    int OutraEstacao(double lote) { return Fim(Inicia(lote)); }
    // The other batch's run started in a child process, with its own steps' observer.
    pid_t Inicia(double lote, std::function<void(TEtapaRemessa)> etapa = {}) {
        std::fflush(nullptr);
        const pid_t filho = ::fork();
        if (filho == 0) {
            SetEtapaRemessa(std::move(etapa));
            database.DetachHandle();
            const auto propria = THostDatabase::Create(base.path());
            const TarveloHostConnection connection = propria->Connection();
            database.AdoptHandle(&connection);
            int fim = 2;
            try {
                THostEnvioPagamento outro;
                if (outro.Posiciona(lote)) ExecutaRemessa(gerador, outro.Envio, outro.Senha);
                fim = 0;
            } catch (const EAbort&) {
                fim = 1;
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
            std::_Exit(fim);
        }
        return filho;
    }
    static int Fim(pid_t filho) {
        int estado = 0;
        ::waitpid(filho, &estado, 0);
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
    }
    QString SituacaoDe(int lote) {
        return Scalar(QStringLiteral("SELECT SITUACAO || '|' || NOME_ARQUIVO FROM TORVA_FIN.PAGAMENTO_ELETRONICO"
                                     " WHERE SEQUENCIAL_PAGAMENTO = %1").arg(lote));
    }
    QString LogDe(int lote) {
        return Scalar(QStringLiteral("SELECT GROUP_CONCAT(SEQUENCIAL_TITULO_PAGAR || '|' || OBSERVACAO, ';')"
                                     " FROM TORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_PAGAMENTO = %1").arg(lote));
    }
};

// A run decides on its own batch's problems, whichever run of another
// batch slips in at the worst moment of it, and a title never goes out in
// two files.
TEST_F(DuasEstacoesTest, ARunOfAnotherBatchSlippedInChangesNothingOfThisOnesDecision) {
    const char* const Diferentes =
        "UPDATE TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGAMENTO = 19 WHERE SEQUENCIAL_TITULO_PAGAR = 904;"
        "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 901";
    const char* const MesmosTitulos =
        "INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO"
        " (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE)"
        " SELECT SEQUENCIAL_ITEM_PAGAMENTO + 1000, 19, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE"
        " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 9";
    QStringList emDois;  // every title of batch 9
    for (const char* titulo : {"901", "902", "903", "904", "905"})
        emDois << titulo + QString::fromUtf8("|Título já enviado no pagamento 19 (arquivo PG151200)");
    const QString EmDois = emDois.join(u';');
    const QString Liquidado = QString::fromUtf8("901|Título já está liquidado!");
    const struct {
        const char* caso;
        const char* dados;
        int lote;  // this run's
        TEtapaRemessa quando;
        int outro;  // the batch of the run slipped in
        int fimOutro;
        QString log;  // this batch's rows, as "title|message;..."; none when it is sent
        QString situacoes;  // of batches 9 and 19
        bool nomeTomado = false;  // the other file took this one's name: the user types another
    } casos[] = {
        {"a sound batch between the checks of one with a settled title and its decision", Diferentes, 9,
         TEtapaRemessa::ItensVerificados, 19, 0, Liquidado, "A|,E|PG151200"},
        {"a batch with a settled title between the checks of a sound one and its decision", Diferentes, 19,
         TEtapaRemessa::ItensVerificados, 9, 1, "", "A|,E|PG151200"},
        {"a batch of the same titles between the checks and the decision", MesmosTitulos, 9,
         TEtapaRemessa::ItensVerificados, 19, 0, EmDois,
         "A|,E|PG151200"},
        {"a batch of the same titles between the file's check and the mark", MesmosTitulos, 9,
         TEtapaRemessa::Verificado, 19, 0, EmDois, "A|,E|PG151200", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        host->Exec(c.dados);
        int fimOutro = -1;
        SetEtapaRemessa([&](TEtapaRemessa etapa) {
            if (etapa == c.quando) fimOutro = OutraEstacao(c.outro);
        });
        ASSERT_TRUE(envio->Posiciona(c.lote));
        const qsizetype vistas = ui.Script().Messages().size();
        QStringList mensagens{"Envio do arquivo cancelado !"};
        if (c.nomeTomado) {
            ui.Script().AnswerText(Nome(1));
            mensagens.prepend(JaExiste(Nome(0)));
        }
        if (c.log.isEmpty()) {
            Executa();
            EXPECT_TRUE(previews.isEmpty());
        } else {
            EXPECT_THROW(Executa(), EAbort);
            EXPECT_EQ(ui.Script().Messages().mid(vistas), mensagens);
            ASSERT_EQ(previews.size(), 1);
            const QString relatorio = QString(previews[0]).replace(u'\n', u' ');  // its reasons wrap in their column
            for (const QString& row : c.log.split(u';')) EXPECT_TRUE(relatorio.contains(row.section(u'|', 1))) << qPrintable(row);
            EXPECT_FALSE(previews[0].contains(QStringLiteral("Problema do pagamento 5")));
        }
        EXPECT_EQ(fimOutro, c.fimOutro);
        EXPECT_EQ(LogDe(c.lote), c.log);
        EXPECT_EQ(SituacaoDe(9) + ',' + SituacaoDe(19), c.situacoes);
        EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});  // the one sent, no hidden file
        EXPECT_EQ(Contadores(), "1,0");
        EXPECT_EQ(LogDe(5), QStringLiteral("501|Problema do pagamento 5"));

        // Back to the demo's batches for the next case.
        SetEtapaRemessa({});
        host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL;"
                   "UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGA_ELETRONICO = 0;"
                   "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL;"
                   "DELETE FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_ITEM_PAGAMENTO > 1000;"
                   "UPDATE TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGAMENTO = 9 WHERE SEQUENCIAL_TITULO_PAGAR = 904;"
                   "DELETE FROM TORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_PAGAMENTO <> 5");
        QFile::remove(Nome(0));
        previews.clear();
        Reabre();
    }
}

// A byte through a pipe, one way: a step of one process waits for the other's.
struct TSinal {
    int fds[2] = {-1, -1};
    TSinal() { EXPECT_EQ(::pipe(fds), 0); }
    ~TSinal() {
        for (const int fd : fds) ::close(fd);
    }
    void Da() const { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
    void Espera() const {
        char c = 0;
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
    }
};

// Two marks of batches of the same titles at the worst moment: the other
// station's run reaches its mark while this one has marked and not yet
// committed. It waits for this one's locks, then finds the titles sent,
// and one file goes. The mark's statements come in their order: the
// batch's row locked, its titles' rows locked in their keys' order, the
// looks again, then the guarded update.
TEST_F(DuasEstacoesTest, TwoMarksOfTheSameTitlesLockInOneOrderAndOneFileGoes) {
    CopiaItens(9, 19, 1000);
    const TSinal pronto, vai;
    pid_t outra = -1;
    QElapsedTimer espera;
    SetEtapaRemessa([&](TEtapaRemessa etapa) {
        if (etapa == TEtapaRemessa::ItensVerificados) {
            // The other run checks and writes its file while this one holds nothing of the database.
            outra = Inicia(19, [&](TEtapaRemessa dela) {
                if (dela != TEtapaRemessa::Verificado) return;
                ui.Script().AnswerText(Nome(1));  // this run's file will have taken the name it computed
                pronto.Da();
                vai.Espera();
            });
            pronto.Espera();
        } else if (etapa == TEtapaRemessa::Renomeado) {
            vai.Da();
            espera.start();
            QThread::msleep(300);  // the other run's mark is at the database's door meanwhile
        }
    });
    QStringList vistos;
    {
        const TComandosOuvidos ouvidos(host->Handle());
        Executa();
        vistos = ouvidos.Vistos();
    }
    EXPECT_EQ(Fim(outra), 1);
    EXPECT_GE(espera.elapsed(), 300);
    EXPECT_EQ(SituacaoDe(9) + ',' + SituacaoDe(19), "E|PG151200,A|");
    QStringList emNove;
    for (const char* titulo : {"901", "902", "903", "904", "905"})
        emNove << titulo + QString::fromUtf8("|Título já enviado no pagamento 9 (arquivo PG151200)");
    EXPECT_EQ(LogDe(19), emNove.join(u';'));
    EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
    EXPECT_EQ(Contadores(), "1,0");

    qsizetype em = Primeiro(vistos, {"SET ARQUIVO_EM_ENVIO = ?"});
    for (const QStringList& passo : QList<QStringList>{{"BEGIN IMMEDIATE"},
                                                      {"FROM TORVA_FIN.PAGAMENTO_ELETRONICO", "/*FOR UPDATE*/"},
                                                      {"FROM TORVA_FIN.TITULO_PAGAR", "ORDER BY", "/*FOR UPDATE*/"},
                                                      {"DATA_BAIXA IS NOT NULL"},
                                                      {"P.SITUACAO = 'E'"},
                                                      {"SET SITUACAO = 'E'", "AND SITUACAO = 'A'"},
                                                      {"COMMIT"}}) {
        em = Primeiro(vistos, passo, em + 1);
        EXPECT_GE(em, 0) << qPrintable(passo.join(u' ')) << '\n' << qPrintable(vistos.join(u'\n'));
        if (em < 0) break;
    }
}

// Another run of the same batch clears its rows before this one reads
// them: this run still knows its own problems.
TEST_F(DuasEstacoesTest, ARunOfTheSameBatchClearingTheLogLeavesThisOneItsProblems) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 901");
    SetEtapaRemessa([this](TEtapaRemessa etapa) {
        if (etapa == TEtapaRemessa::ItensVerificados)
            host->Exec("DELETE FROM TORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_PAGAMENTO = 9");
    });
    EXPECT_THROW(Executa(), EAbort);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Envio do arquivo cancelado !"});
    EXPECT_TRUE(Entradas().isEmpty());
    EXPECT_EQ(Situacao(), "A|");
}

// What runs killed while they wrote left goes with the next run of any
// batch: a file older than a day by the folder's clock, or of a batch the
// database no longer holds as to be sent; what a run of a batch still to
// be sent writes stays, and so does what no run names so.
TEST_F(RemessaPagamentoTest, AHiddenFileOlderThanARunOrOfABatchNoLongerToBeSentGoes) {
    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A' WHERE SEQUENCIAL_PAGAMENTO = 1;"
               "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E' WHERE SEQUENCIAL_PAGAMENTO = 2");
    const QString vivo = QStringLiteral(".PG141201.TXT.1.fedcba9876543210.tmp");
    const QString alheio = QStringLiteral(".PG141200.REM.curto.tmp");
    const struct {
        QString nome;
        int dias;  // its age
    } arquivos[] = {
        {".PG141200.REM.0123456789abcdef.tmp", 1},    // an earlier version's, a day old
        {".PG141200.REM.1.0123456789abcdeg.tmp", 2},  // of a batch to be sent, but older than any run
        {".PG141200.REM.2.0123456789abcdeh.tmp", 0},  // of a batch sent
        {".PG141200.REM.77.0123456789abcdei.tmp", 0}, // of a batch gone
        {vivo, 0},
        {alheio, 3},
    };
    for (const auto& a : arquivos) {
        Grava(Pasta() + a.nome, "meio");
        QFile file(Pasta() + a.nome);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Dated from the folder's own clock, as the file server dates it.
        const QDateTime feito = QFileInfo(file).lastModified();
        ASSERT_TRUE(file.setFileTime(feito.addDays(-a.dias).addSecs(-60), QFileDevice::FileModificationTime));
    }
    Executa();
    EXPECT_EQ(Entradas(), (QStringList{alheio, vivo, "PG151200.REM"}));
    EXPECT_EQ(Situacao(), "E|PG151200");
}

// On a share whose renames replace, another program puts its file under
// the name between the run's rename and its commit: the batch is not
// marked with it, and that file stays as it is.
TEST_F(RemessaPagamentoTest, AFilePutInTheRunsPlaceBeforeTheCommitIsNotMarked) {
    SetEtapaRemessa([&](TEtapaRemessa etapa) {
        if (etapa != TEtapaRemessa::Renomeado) return;
        Grava(Pasta() + "alheio", "alheio\r\n");
        ASSERT_TRUE(::rename(QFile::encodeName(Pasta() + "alheio").constData(), QFile::encodeName(Nome(0)).constData()) == 0);
    });
    try {
        Executa();
        ADD_FAILURE() << "marked with another program's file";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(" foi substituído por outro enquanto o pagamento era marcado"))) << e.what();
    }
    EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
    EXPECT_EQ(Bytes(Nome(0)), "alheio\r\n");
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_EQ(Contadores(), "0,0");
}

// Another run's clean-up takes this run's file as it is made: the run
// makes another and sends the batch.
TEST_F(RemessaPagamentoTest, AFileTakenAsItIsMadeIsMadeAgain) {
    QStringList tomados;
    SetEtapaRemessa([&](TEtapaRemessa etapa) {
        if (etapa != TEtapaRemessa::Criado || !tomados.isEmpty()) return;
        tomados << ArqRemessa.FileName();
        QFile::remove(tomados[0]);
    });
    Executa();
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Arquivo " + Nome(0) + " gerado !"});
    EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
    EXPECT_TRUE(Bytes(Nome(0)).startsWith("0REMESSA ACAO"));
    EXPECT_EQ(Situacao(), "E|PG151200");
    EXPECT_TRUE(QFileInfo(tomados[0]).fileName().startsWith(".PG151200.REM.9.")) << qPrintable(tomados[0]);

    // A rerun of the batch takes the file once written, before it has its
    // name: the run is told, writes nothing and marks nothing.
    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL WHERE SEQUENCIAL_PAGAMENTO = 9");
    QFile::remove(Nome(0));
    Reabre();
    for (const TEtapaRemessa quando : {TEtapaRemessa::Escrito, TEtapaRemessa::Verificado}) {
        SCOPED_TRACE(int(quando));
        SetEtapaRemessa([&](TEtapaRemessa etapa) {
            if (etapa == quando) QFile::remove(ArqRemessa.FileName());
        });
        EXPECT_THROW(Executa(), EAbort);
        EXPECT_EQ(ui.Script().Messages().last(),
                  "O pagamento 9 está sendo enviado por outro envio, que apagou o arquivo que este gravava: nada foi gravado agora."
                  " Atualize a lista de pagamentos!");
        EXPECT_TRUE(Entradas().isEmpty());
        EXPECT_EQ(Situacao(), "A|");
        EXPECT_EQ(Contadores(), "1,0");
    }
}

// The folder on a share of NFS and of SMB semantics: the remittance goes
// once, under its name, with the reply to its link() lost; a killed run's
// file of the batch goes and another batch's live one stays; no lock is
// asked, and a name taken is never replaced.
class PastaPartilhadaTest : public RemessaPagamentoTest {
protected:
    ~PastaPartilhadaTest() override { Partilha = TPartilha::Local; }
};

TEST_F(PastaPartilhadaTest, TheFolderProtocolHoldsOnNfsAndSmb) {
    PastaPartilhada = QFile::encodeName(Pasta());
    const QString vivo = QStringLiteral(".PG151200.REM.1.fedcba9876543210.tmp");
    for (const TPartilha partilha : {TPartilha::Nfs, TPartilha::Cifs}) {
        SCOPED_TRACE(partilha == TPartilha::Nfs ? "NFS" : "CIFS");
        Partilha = partilha;
        LinksPerdidos = 1;
        LinksFeitos = Travas = 0;
        Grava(Pasta() + ".PG151200.REM.9.0123456789abcdef.tmp", "meio");
        Grava(Pasta() + vivo, "meio");
        Executa();
        EXPECT_EQ(ui.Script().Messages().last(), "Arquivo " + Nome(0) + " gerado !");
        EXPECT_EQ(Entradas(), (QStringList{vivo, "PG151200.REM"}));
        EXPECT_TRUE(Bytes(Nome(0)).startsWith("0REMESSA ACAO"));
        EXPECT_EQ(Situacao(), "E|PG151200");
        EXPECT_EQ(Contadores(), "1,0");
        EXPECT_EQ(LinksFeitos, 1);
        EXPECT_EQ(Travas, 0);

        Grava(Pasta() + "novo", "novo");
        EXPECT_FALSE(RenameNew(Pasta() + "novo", Nome(0)));
        EXPECT_TRUE(Bytes(Nome(0)).startsWith("0REMESSA ACAO"));
        EXPECT_EQ(Bytes(Pasta() + "novo"), "novo");

        for (const QString& entrada : Entradas()) QFile::remove(Pasta() + entrada);
        host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL WHERE SEQUENCIAL_PAGAMENTO = 9;"
                   "UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGA_ELETRONICO = 0");
        Reabre();
    }
}

// A file system of `tamanho` bytes over the folder, in a mount namespace
// of this process's own; false where the system allows none.
bool MontaDiscoPequeno(const QString& pasta, qint64 tamanho) {
    const auto grava = [](const char* arquivo, const std::string& texto) {
        const int fd = ::open(arquivo, O_WRONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::write(fd, texto.data(), texto.size()) == ssize_t(texto.size());
        if (fd >= 0) ::close(fd);
        return ok;
    };
    const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        if (!grava("/proc/self/setgroups", "deny") || !grava("/proc/self/uid_map", "0 " + uid + " 1") ||
            !grava("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("tmpfs", QFile::encodeName(pasta).constData(), "tmpfs", 0,
                   ("size=" + std::to_string(tamanho)).c_str()) == 0;
}

// A disk that fills while the file is written, at the start, in the middle
// of its first block or of its last: the user is told the remittance's
// name and the system's cause, nothing is marked and no file stays. On a
// small file system of the test's own where the system allows one to be
// mounted, and always with the disk's refusal put under the text file.
TEST_F(RemessaPagamentoTest, AFullDiskIsToldByTheRemittancesNameAndNothingIsMarked) {
    // A file over two blocks of the text file's buffer.
    gerador.Escreve = [](TGeracaoRemessa& g) {
        g.Senha.ValorTotalPagar = 0;
        for (int n = 0; n < 200; ++n) GravaLinhaSemLeiaute(PreencheBrancos("1", 400));
    };
    constexpr qint64 Tamanho = 72 * 1024;
    const QString esperada = "Não foi possível gravar o arquivo de remessa " + Nome(0) + ": " + SystemErrorText(ENOSPC) +
                             ". O disco está cheio: libere espaço e gere a remessa novamente.";
    for (const bool real : {true, false})
        for (const qint64 espaco : {qint64(0), qint64(4096), qint64(68 * 1024)}) {
            SCOPED_TRACE((real ? "a small file system, " : "a refusal under the text file, ") + std::to_string(espaco) +
                         " bytes left");
            int canal[2];
            ASSERT_EQ(::pipe(canal), 0);
            std::fflush(nullptr);
            const pid_t filho = ::fork();
            if (filho == 0) {
                ::close(canal[0]);
                QString resultado = "sem disco";
                if (!real || MontaDiscoPequeno(Pasta(), Tamanho)) {
                    if (real) Grava(Pasta() + "enche", QByteArray(Tamanho - espaco, 'x'));
                    PastaCheia = QFile::encodeName(Pasta());
                    Espaco = real ? -1 : espaco;
                    QString mensagem;
                    try {
                        Executa();
                    } catch (const std::exception& e) {
                        mensagem = ExceptionMessage(e);
                    }
                    Espaco = -1;
                    QStringList entradas = Entradas();
                    entradas.removeAll("enche");
                    resultado = QStringList{mensagem, entradas.join(u' '), Situacao(), Contadores()}.join(u'\n');
                }
                const QByteArray bytes = resultado.toUtf8();
                const bool ok = ::write(canal[1], bytes.constData(), size_t(bytes.size())) == bytes.size();
                std::_Exit(ok ? 0 : 1);
            }
            ::close(canal[1]);
            QByteArray bytes;
            char bloco[4096];
            for (ssize_t n; (n = ::read(canal[0], bloco, sizeof bloco)) > 0;) bytes.append(bloco, n);
            ::close(canal[0]);
            int estado = 0;
            ::waitpid(filho, &estado, 0);
            ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
            if (bytes == "sem disco") {
                std::printf("no small file system could be mounted here: the refusal under the text file stands for it\n");
                continue;
            }
            EXPECT_EQ(QString::fromUtf8(bytes).split(u'\n'), (QStringList{esperada, "", "A|", "0,0"}));
        }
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
    EXPECT_TRUE(Entradas().isEmpty());  // a rejected file is not kept, under any name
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
    const TEtapaRemessa etapas[] = {TEtapaRemessa::Criado, TEtapaRemessa::Escrito, TEtapaRemessa::Verificado,
                                    TEtapaRemessa::Renomeado};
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
        EXPECT_TRUE(Entradas().isEmpty()) << int(quebra);
        EXPECT_EQ(Situacao(), "A|");
        EXPECT_EQ(Contadores(), "0,0");
        EXPECT_EQ(envio->Senha.SomaValoresPagamento, 0);
        EXPECT_EQ(envio->Senha.QtdeRegistrosArquivo, 7);
    }
    SetEtapaRemessa({});

    // The generator's own error in the middle of its records.
    auto escreve = gerador.Escreve;
    gerador.Escreve = [escreve](TGeracaoRemessa& g) {
        GravaLinhaSemLeiaute(PreencheBrancos("0", 400));
        g.Arquivo().FieldByName("QTDE_LOTES");
    };
    EXPECT_THROW(Executa(), EDatabaseError);
    EXPECT_TRUE(Entradas().isEmpty());
    EXPECT_EQ(Situacao(), "A|");

    // Marking refused by the database: the file goes with it.
    gerador.Escreve = escreve;
    host->Exec("CREATE TRIGGER TORVA_FIN.RECUSA BEFORE UPDATE OF SITUACAO ON PAGAMENTO_ELETRONICO"
               " BEGIN SELECT RAISE(ABORT, 'recusado'); END");
    EXPECT_THROW(Executa(), EDatabaseError);
    EXPECT_TRUE(Entradas().isEmpty());
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_EQ(Contadores(), "0,0");

    host->Exec("DROP TRIGGER TORVA_FIN.RECUSA");
    Executa();  // no file of its own in the way
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Arquivo " + Nome(0) + " gerado !"});
    EXPECT_EQ(Entradas(), QStringList{"PG151200.REM"});
    EXPECT_EQ(Situacao(), "E|PG151200");
}

}  // namespace
