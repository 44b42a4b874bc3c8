// tarvelo-host: plays the host's part. It builds a demo database, loads
// the plug-in, binds it to the database as the host does and runs the
// jobs of the demo; on a demo folder made before, it reads a return file
// or sends a batch through the export named. Without --gui every dialog
// is answered from the script and printed.

#include "hostsim/Banks.h"
#include "hostsim/DemoData.h"
#include "hostsim/DemoReturns.h"
#include "hostsim/EnvioPagamento.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/HostServer.h"
#include "hostsim/HostStatements.h"
#include "hostsim/IdentificacaoCredito.h"
#include "hostsim/ImpressaoCheque.h"
#include "hostsim/Impressos.h"
#include "hostsim/ProcessarRetorno.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <optional>

namespace {

using TDBSync = void (*)(void*, void*, void*);
using TLibExit = void (*)();
// Both arguments are the host's variables that hold its two forms.
using TRemessaExport = void (*)(TF_Enviar_Pagamento_Banco**, TF_Enviar_Pagamento_Banco_Senha**);
// The argument is the host's variable that holds its return form.
using TRetornoExport = void (*)(TF_Processar_Retorno**);

// A remittance of the demo: the batch, the export that writes it, what it is.
struct TRemittanceJob {
    double batch;
    const char* exportName;
    const char* layout;  // null: the export named on the command line
};

const char UsageText[] = "usage: tarvelo-host demo DIR [--server CONNINFO] [--gui] [--plugin PATH]\n"
                         "       tarvelo-host return DIR EXPORT FILE [--gui] [--plugin PATH]\n"
                         "       tarvelo-host remittance DIR EXPORT BATCH [--gui] [--plugin PATH]\n"
                         "       tarvelo-host reset DIR BATCH\n"
                         "The demo's database is made in DIR, or with --server on the PostgreSQL server\n"
                         "(with orafce) that the libpq connection string CONNINFO names, as a database\n"
                         "of its own that DIR/demo-server.txt names for the later commands. It stays\n"
                         "on the server till a demo is made again in DIR; drop it with dropdb NAME.\n";

int Usage() {
    std::fprintf(stderr, "%s", UsageText);
    return 2;
}

// The exports each command calls, as the table of banks names them: an
// export of another family takes other arguments.
QStringList RemittanceExports() {
    QStringList exports;
    for (const TBank& bank : Banks) exports << QLatin1String(bank.remittanceExport);
    return exports;
}

// Whether the command may call the export; if not, why, with the exports it may call.
bool ExportOfCommand(const QString& command, const QString& exportName) {
    const QStringList exports = command == u"return" ? ReturnExports() : RemittanceExports();
    if (exports.contains(exportName)) return true;
    std::fprintf(stderr, "tarvelo-host: %s is not a %s export; name one of:\n  %s\n", qPrintable(exportName), qPrintable(command),
                 qPrintable(exports.join(QStringLiteral("\n  "))));
    return false;
}

// The plug-in loaded with dlopen, as the host loads it.
class TPlugin {
public:
    // Null, with the reason printed, when it cannot be loaded.
    static std::unique_ptr<TPlugin> Load(const QString& path) {
        void* library = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "tarvelo-host: cannot load %s: %s\n", qPrintable(path), dlerror());
            return nullptr;
        }
        std::unique_ptr<TPlugin> plugin(new TPlugin(library));
        plugin->dbSync_ = reinterpret_cast<TDBSync>(dlsym(library, "DBSync"));
        plugin->libExit_ = reinterpret_cast<TLibExit>(dlsym(library, "LibExit"));
        if (!plugin->dbSync_ || !plugin->libExit_) {
            std::fprintf(stderr, "tarvelo-host: %s lacks its exports\n", qPrintable(path));
            return nullptr;
        }
        std::printf("plug-in loaded: %s\n", qPrintable(path));
        return plugin;
    }
    ~TPlugin() {
        if (libExit_) {
            libExit_();
            std::printf("plug-in released\n");
        }
        dlclose(library_);
    }

    void DBSync(TarveloHostConnection& connection) const { dbSync_(nullptr, &connection, nullptr); }
    // Null when the plug-in has no such export.
    template <typename TExport>
    TExport Export(const char* name) const {
        return reinterpret_cast<TExport>(dlsym(library_, name));
    }
    // As Export, with the lack printed.
    template <typename TExport>
    TExport Required(const char* name) const {
        const auto procedure = Export<TExport>(name);
        if (!procedure) std::fprintf(stderr, "tarvelo-host: the plug-in lacks %s\n", name);
        return procedure;
    }

private:
    explicit TPlugin(void* library) : library_(library) {}
    void* library_;
    TDBSync dbSync_ = nullptr;
    TLibExit libExit_ = nullptr;
};

// The file of a demo folder whose database is on a server: the server's
// connection string, then the database's name, a line each.
const char ServerFile[] = "demo-server.txt";

struct TDemoServer {
    QString server, database;
};

// The server database the folder's demo was made on; none when it was made on SQLite.
std::optional<TDemoServer> ServerOf(const QDir& dir) {
    QFile file(dir.filePath(QLatin1String(ServerFile)));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    if (lines.size() < 2 || lines[1].trimmed().isEmpty())
        throw EInOutError(QStringLiteral("%1 names no server database: make the demo again").arg(file.fileName()));
    return TDemoServer{lines[0].trimmed(), lines[1].trimmed()};
}

void RememberServer(const QDir& dir, const TDemoServer& server) {
    QFile file(dir.filePath(QLatin1String(ServerFile)));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
        file.write((server.server + u'\n' + server.database + u'\n').toUtf8()) < 0)
        throw EInOutError(QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString()));
}

// The demo's database and bank files are made anew, its database on a
// server dropped; nothing else in the folder is touched.
void RemoveOldDemo(QDir dir) {
    if (const std::optional<TDemoServer> old = ServerOf(dir)) {
        try {
            THostServerDatabase::Drop(old->server, old->database);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarvelo-host: the old demo's database %s stays on its server: %s\n", qPrintable(old->database),
                         qPrintable(ExceptionMessage(e)));
        }
    }
    for (const QString& file : dir.entryList({"*.db", "*.prn", "*.pdf", "Dup.txt", "Cheque.txt", ServerFile}, QDir::Files)) dir.remove(file);
    for (const char* bankFiles : {"remessa", "retorno"}) QDir(dir.filePath(QString::fromLatin1(bankFiles))).removeRecursively();
}

// The demo's database, on SQLite in its folder or on the server the folder names.
struct TDemoDatabase {
    std::unique_ptr<THostDatabase> lite;
    std::unique_ptr<THostServerDatabase> server;
    QString where;  // as the demo's output names it
    TarveloHostConnection Connection() const { return server ? server->Connection() : lite->Connection(); }
};

QString OnServer(const QDir& dir, const TDemoServer& made) {
    return QStringLiteral("%1 on the server, as %2 names it").arg(made.database, dir.filePath(QLatin1String(ServerFile)));
}

// On the server, SYSDATE reads the clock of this machine, as on SQLite:
// the clock as the command starts.
void SetServerClock(THostServerDatabase& server) {
    server.Exec(QStringLiteral("SET host.relogio = '%1'").arg(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), Now())));
}

// The demo made anew in the folder, or on the server: built on SQLite in
// memory, then copied there under a name of its own, which the folder
// keeps before the copy, so that a failed one is dropped too by the next.
TDemoDatabase MakeDemo(const QDir& dir, const QString& server) {
    TDemoDatabase db;
    if (server.isEmpty()) {
        db.lite = THostDatabase::Create(dir.path());
        FillDemoData(*db.lite, dir.path());
        db.where = dir.path();
        return db;
    }
    const TDemoServer made{server, QStringLiteral("tarvelo_demo_") + QUuid::createUuid().toString(QUuid::Id128)};
    RememberServer(dir, made);
    const std::unique_ptr<THostDatabase> lite = THostDatabase::Create();
    FillDemoData(*lite, dir.path());
    db.server = THostServerDatabase::CopyOf(*lite, made.server, made.database);
    SetServerClock(*db.server);
    db.where = OnServer(dir, made);
    return db;
}

// The database of a demo made before; none, with why, when the folder holds none.
std::optional<TDemoDatabase> OpenDemo(const QDir& dir) {
    TDemoDatabase db;
    if (const std::optional<TDemoServer> made = ServerOf(dir)) {
        if (!THostServerDatabase::Exists(made->server, made->database)) {
            std::fprintf(stderr, "tarvelo-host: the server has no database %s, which %s names: make the demo again with tarvelo-host demo %s --server CONNINFO\n",
                         qPrintable(made->database), qPrintable(dir.filePath(QLatin1String(ServerFile))), qPrintable(dir.path()));
            return std::nullopt;
        }
        db.server = THostServerDatabase::Open(made->server, made->database);
        SetServerClock(*db.server);
        db.where = OnServer(dir, *made);
    } else if (THostDatabase::ExistsIn(dir.path())) {
        db.lite = THostDatabase::Create(dir.path());
        db.where = dir.path();
    } else {
        std::fprintf(stderr, "tarvelo-host: %s holds no demo database: make one with tarvelo-host demo %s\n",
                     qPrintable(dir.path()), qPrintable(dir.path()));
        return std::nullopt;
    }
    return db;
}

void WriteSessionRows(const TarveloHostConnection& connection) {
    THostStatements host(connection);
    host.Exec("INSERT INTO TORVA.TORVA_SESSION VALUES ('*BDE*DEFAULT COMPANY', 1, '1')");
    host.Exec("INSERT INTO TORVA.TORVA_SESSION VALUES ('*BDE*LANGUAGE', 2, '1')");
}

qint64 SessionRows(const TarveloHostConnection& connection) {
    const THostStatements host(connection);
    THostQuery rows(host, "SELECT COUNT(*) LINHAS FROM TORVA.TORVA_SESSION");
    rows.Open();
    return rows.FieldByName("LINHAS").AsInteger();
}

// The batch's state and file name; none when there is no such batch.
QStringList BatchRow(const TarveloHostConnection& connection, double batch) {
    const THostStatements host(connection);
    THostQuery row(host, "SELECT SITUACAO, NOME_ARQUIVO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = :lote");
    row.ParamByName("lote").SetAsFloat(batch);
    row.Open();
    if (row.Eof()) return {};
    return {row.FieldByName("SITUACAO").AsString(), row.FieldByName("NOME_ARQUIVO").AsString()};
}

// Why a batch that is not approved is not sent, and what to do.
QString BatchRefusal(const TarveloHostConnection& db, double batch) {
    const QStringList row = BatchRow(db, batch);
    if (row.isEmpty()) return QStringLiteral("no batch %1 in this demo database: name one of TORVA_FIN.PAGAMENTO_ELETRONICO").arg(batch);
    if (row[0] == u"E") return QStringLiteral("batch %1 was sent as %2: only an approved batch is sent").arg(batch).arg(row[1]);
    return QStringLiteral("batch %1 is not approved (state %2): approve it first").arg(batch).arg(row[0]);
}

QString BatchState(const TarveloHostConnection& db, double batch) {
    const QStringList row = BatchRow(db, batch);
    return row.value(0) == u"E" ? QStringLiteral("sent as ") + row[1] : QStringLiteral("not sent");
}

// How a remittance job ended: the export returned, the plug-in cancelled
// it (having said why), or it failed.
enum class TRunEnd { Returned, Cancelled, Failed };

// The host opens its dispatch forms on the batch, calls the export and
// frees the forms; whatever the host's queries or the export raise ends
// that job only. Failed when the export is missing, the batch is not
// approved or anything but the silent abort was raised.
TRunEnd RunRemittance(const TPlugin& plugin, const TarveloHostConnection& db, const TRemittanceJob& job) {
    const auto generate = plugin.Required<TRemessaExport>(job.exportName);
    if (!generate) return TRunEnd::Failed;
    if (job.layout) std::printf("remittance %s, batch %g (%s):\n", job.layout, job.batch, job.exportName);
    else std::printf("remittance of batch %g (%s):\n", job.batch, job.exportName);
    TRunEnd end = TRunEnd::Returned;
    const char* step = "the host's payment queries";
    try {
        THostEnvioPagamento host;
        if (!host.Posiciona(job.batch)) {
            std::fprintf(stderr, "tarvelo-host: %s\n", qPrintable(BatchRefusal(db, job.batch)));
            return TRunEnd::Failed;
        }
        TF_Enviar_Pagamento_Banco* envio = &host.Envio;
        TF_Enviar_Pagamento_Banco_Senha* senha = &host.Senha;
        step = job.exportName;
        generate(&envio, &senha);
    } catch (const EAbort&) {
        std::printf("  cancelled\n");
        end = TRunEnd::Cancelled;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvelo-host: %s failed: %s\n", step, qPrintable(ExceptionMessage(e)));
        end = TRunEnd::Failed;
    }
    std::printf("  batch %g %s\n", job.batch, qPrintable(BatchState(db, job.batch)));
    return end;
}

// The host's return form on the file, read through the export, and the
// verdicts listed; false when the export raised.
bool ReadReturn(TRetornoExport read, const char* exportName, const QString& file) {
    THostProcessarRetorno host;
    host.Escolhe(file);
    TF_Processar_Retorno* form = &host.Form;
    try {
        read(&form);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvelo-host: %s failed: %s\n", exportName, qPrintable(ExceptionMessage(e)));
        return false;
    }
    std::printf("  %s, settle button %s\n", qPrintable(host.Form.Label8->Caption()),
                host.Form.b_processa->isEnabled() ? "enabled" : "disabled");
    for (const QString& line : VerdictTable(host)) std::printf("  %s\n", qPrintable(line));
    return true;
}

// The bank answers the remittance, the evening before its payment day
// when it confirms the scheduling and on its payment day; the host reads
// each answer back on its return form and lists the verdicts.
bool RunReturn(const TPlugin& plugin, const TSentRemittance& sent) {
    const char* exportName = ReturnExportOf(sent.bank, sent.layout);
    const auto read = plugin.Export<TRetornoExport>(exportName);
    if (!read) {
        // A bank whose own return layout the plug-in does not read yet.
        std::printf("return of batch %g, bank %d: not read, the plug-in has no %s\n", sent.batch, sent.bank, exportName);
        return true;
    }
    for (const TBankAnswer& answer : BankAnswersOf(sent)) {
        std::printf("return of batch %g, bank %d (%s):\n", sent.batch, sent.bank, exportName);
        try {
            AnswerRemittance(sent, answer);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarvelo-host: the bank could not answer %s: %s\n", qPrintable(sent.remittance),
                         qPrintable(ExceptionMessage(e)));
            return false;
        }
        std::printf("  the bank answered %s with %s on %s\n", qPrintable(sent.remittance), qPrintable(answer.file),
                    qPrintable(DateToStr(answer.processed)));
        if (!ReadReturn(read, exportName, answer.file)) return false;
    }
    return true;
}

bool RunReturns(const TPlugin& plugin, const TarveloHostConnection& db) {
    const QList<TSentRemittance> sent = SentRemittances(db);
    if (sent.isEmpty()) std::printf("return: there is no remittance to answer\n");
    bool ok = true;
    for (const TSentRemittance& remittance : sent) ok = RunReturn(plugin, remittance) && ok;
    return ok;
}

// A modal form's export run; what it raises ends that job only, and is
// said while the plug-in that raised it is still loaded.
bool RunModal(const char* exportName, const std::function<void()>& run) {
    try {
        run();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvelo-host: %s failed: %s\n", exportName, qPrintable(ExceptionMessage(e)));
        return false;
    }
}

// The cheque form, modal, on the demo's Bradesco cheques; the faces, backs
// and copies go to the printer the deployment setting names: a file here.
// The copy file, the issued-cheque list and the receipts stay in the folder.
bool RunCheques(const TPlugin& plugin, const TarveloHostConnection& db, const QString& printer, bool gui) {
    const auto open = plugin.Required<TChequeExport>("ex_impressao_cheque_morvent");
    if (!open) return false;
    std::printf("cheques of Bradesco account 3 (ex_impressao_cheque_morvent, modal):\n");
    if (!RunModal("ex_impressao_cheque_morvent", [&] { RunChequeForm(open, gui); })) return false;
    std::printf("  printed to %s\n", qPrintable(printer));
    for (const QString& line : ChequesNumerados(db)) std::printf("  cheque %s\n", qPrintable(line));
    bool left = true;
    for (const char* file : {"Cheque.txt", "F_Rel_Cheque_Emitido.pdf", "F_Recibo_Cheque.pdf"}) {
        const QString path = QFileInfo(printer).dir().filePath(QString::fromLatin1(file));
        left = QFileInfo::exists(path) && left;
        std::printf("  %s %s\n", qPrintable(path), QFileInfo::exists(path) ? "written" : "missing");
    }
    return gui || left;
}

// The boletos of an invoice each, in every layout, on the host's dot-matrix
// printer; each layout's pages go to a file of its own.
using TBoletoExport = void (*)(TDataSet**, TRDprint**);

struct TBoletoJob {
    const char* exportName;
    const char* arquivo;
    double notaSaida, primeiroBoleto;
};

const TBoletoJob BoletoJobs[] = {
    {"ex_impressao_boleto_peskoran", "boleto-peskoran.prn", 5001, 101},
    {"ex_imprime_boletos_nota_saida_banco_do_brasil", "boleto-banco-do-brasil.prn", 5002, 1001},
    {"ex_imprime_boletos_nota_saida_bradesco", "boleto-bradesco.prn", 5003, 2001},
    {"ex_imprime_boletos_nota_saida_credinosp", "boleto-credinosp.prn", 5004, 3001},
    {"ex_imprime_boletos_nota_saida_real", "boleto-real.prn", 5005, 4001},
};

QStringList TitulosImpressos(const TarveloHostConnection& connection, const QString& condicao, const QString& colunas) {
    const THostStatements host(connection);
    THostQuery impressos(host, "SELECT NUMERO_TITULO || ' ' || " + colunas + " TITULO FROM TORVA_FIN.TITULO_RECEBER WHERE " + condicao +
                                   " ORDER BY SEQUENCIAL_TITULO_RECEBER");
    QStringList titulos;
    for (impressos.Open(); !impressos.Eof(); impressos.Next()) titulos << impressos.FieldByName("TITULO").AsString();
    return titulos;
}

bool RunBoletos(const TPlugin& plugin, const TarveloHostConnection& db, const QDir& dir) {
    bool ok = true;
    for (const TBoletoJob& job : BoletoJobs) {
        const auto print = plugin.Required<TBoletoExport>(job.exportName);
        if (!print) {
            ok = false;
            continue;
        }
        const QString arquivo = dir.absoluteFilePath(QString::fromLatin1(job.arquivo));
        std::printf("boletos of invoice %g (%s):\n", job.notaSaida, job.exportName);
        try {
            THostBoletos host(job.notaSaida, job.primeiroBoleto, std::make_shared<TImpressoraMatricial>(arquivo));
            TDataSet* dados = &host.Q_Boleto;
            TRDprint* impressora = &host.RDprint;
            print(&dados, &impressora);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarvelo-host: %s failed: %s\n", job.exportName, e.what());
            ok = false;
            continue;
        }
        std::printf("  printed to %s\n", qPrintable(arquivo));
        for (const QString& t : TitulosImpressos(db, QStringLiteral("NOTA_SAIDA = %1").arg(job.notaSaida),
                                                 "'boleto ' || NUMERO_TITULO_BANCO || ', state ' || SITUACAO"))
            std::printf("  title %s\n", qPrintable(t));
    }
    return ok;
}

using TDuplicataExport = void (*)(TF_Nota_Faturada**);

bool RunDuplicata(const TPlugin& plugin, const char* exportName, THostNotaFaturada& host) {
    const auto print = plugin.Required<TDuplicataExport>(exportName);
    if (!print) return false;
    TF_Nota_Faturada* form = &host.Form;
    try {
        print(&form);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvelo-host: %s failed: %s\n", exportName, e.what());
        return false;
    }
    return true;
}

// The Gandrovick duplicatas of invoices 5001 and 5002 go to a print file
// and then to their printer; the Trasolene ones of three titles, one of a
// rural property's sale, to the invoice form's printer.
bool RunDuplicatas(const TPlugin& plugin, const TarveloHostConnection& db, const QDir& dir) {
    const QString printer = qEnvironmentVariable("TARVELO_PRINTER");
    const QString gandrovick = dir.absoluteFilePath(QStringLiteral("duplicata-gandrovick.prn"));
    const QString trasolene = dir.absoluteFilePath(QStringLiteral("duplicata-trasolene.prn"));
    qputenv("TARVELO_PRINTER", QFile::encodeName(gandrovick));
    std::printf("duplicatas of invoices 5001 and 5002 (ex_impressao_duplicata_gandrovick):\n");
    EscolheNotas({1, 2});
    THostNotaFaturada gandrovickHost(1, nullptr);
    bool ok = RunDuplicata(plugin, "ex_impressao_duplicata_gandrovick", gandrovickHost);
    qputenv("TARVELO_PRINTER", QFile::encodeName(printer));
    std::printf("  %s written and sent to %s\n", qPrintable(dir.absoluteFilePath(QStringLiteral("Dup.txt"))), qPrintable(gandrovick));

    std::printf("duplicatas of titles 2005, 2006 and 2010 (ex_impressao_duplicata_trasolene):\n");
    EscolheTitulos({2005, 2006, 2010});
    THostNotaFaturada trasoleneHost(3, std::make_shared<TImpressoraMatricial>(trasolene));
    ok = RunDuplicata(plugin, "ex_impressao_duplicata_trasolene", trasoleneHost) && ok;
    std::printf("  printed to %s\n", qPrintable(trasolene));
    for (const QString& t : TitulosImpressos(db, QStringLiteral("SITUACAO_DUPLICATA IS NOT NULL"), "'duplicata ' || SITUACAO_DUPLICATA"))
        std::printf("  title %s\n", qPrintable(t));
    return ok;
}

// The credit list, modal: a credit entered by hand on the Bradesco account, a title settled by two credits,
// a credit identified by a title, a cheque and a return.
bool RunCredits(const TPlugin& plugin, const TarveloHostConnection& db, bool gui) {
    const auto open = plugin.Required<TCreditoExport>("Ex_F_Identificacao_Credito");
    if (!open) return false;
    std::printf("credits of Bradesco account 3 (Ex_F_Identificacao_Credito, modal):\n");
    if (!RunModal("Ex_F_Identificacao_Credito", [&] { RunCreditList(open, gui); })) return false;
    const QStringList manuais = CreditosManuais(db);
    if (manuais.isEmpty()) std::printf("  no credit was entered by hand\n");
    for (const QString& line : manuais) std::printf("  credit %s\n", qPrintable(line));
    const QStringList recebimentos = RecebimentosDoTitulo(db, 1001);
    std::printf("  title 1001 settled by title:\n");
    for (const QString& line : recebimentos) std::printf("    %s\n", qPrintable(line));
    const QStringList baixas = BaixasDoCredito(db, 1);
    std::printf("  credit 1 identified by:\n");
    for (const QString& line : baixas) std::printf("    %s\n", qPrintable(line));
    return gui || (!manuais.isEmpty() && recebimentos.size() == 2 && baixas.size() == 4);
}

bool RunDemo(const TPlugin& plugin, const TarveloHostConnection& db, const QDir& dir, const QString& printer, bool gui) {
    bool ok = true;
    for (const TBank& bank : Banks)
        for (const TDemoJob& job : bank.jobs)
            ok = RunRemittance(plugin, db, {job.batch, bank.remittanceExport, job.caption}) != TRunEnd::Failed && ok;
    ok = RunReturns(plugin, db) && ok;
    ok = RunCheques(plugin, db, printer, gui) && ok;
    ok = RunBoletos(plugin, db, dir) && ok;
    ok = RunDuplicatas(plugin, db, dir) && ok;
    return RunCredits(plugin, db, gui) && ok;
}

// A host developer's own file through a named return export.
bool RunReturnCommand(const TPlugin& plugin, const QString& exportName, const QString& file) {
    const QByteArray name = exportName.toLatin1();
    const auto read = plugin.Required<TRetornoExport>(name.constData());
    if (!read) return false;
    std::printf("return %s (%s):\n", qPrintable(file), name.constData());
    return ReadReturn(read, name.constData(), QFileInfo(file).absoluteFilePath());
}

// The batch a command names; none, with why, when the text is no number.
std::optional<double> BatchNumber(const QString& batchText) {
    bool isNumber = false;
    const double batch = batchText.toDouble(&isNumber);
    if (isNumber) return batch;
    std::fprintf(stderr, "tarvelo-host: %s is no batch number: give the number of a batch\n", qPrintable(batchText));
    return std::nullopt;
}

// A batch of the database through a named remittance export.
bool RunRemittanceCommand(const TPlugin& plugin, const TarveloHostConnection& db, const QString& exportName, const QString& batchText) {
    const std::optional<double> number = BatchNumber(batchText);
    if (!number) return false;
    const double batch = *number;
    const QByteArray name = exportName.toLatin1();
    const TRunEnd end = RunRemittance(plugin, db, {batch, name.constData(), nullptr});
    if (end == TRunEnd::Failed) return false;
    // A cancelled run sent nothing, whatever another run may have sent meanwhile.
    const QString file = end == TRunEnd::Cancelled ? QString() : SentFileOf(db, batch);
    if (file.isEmpty()) {
        std::fprintf(stderr, "tarvelo-host: batch %g was not sent\n", batch);
        return false;
    }
    std::printf("  the file went to %s\n", qPrintable(file));
    return true;
}

// A sent batch back to approved, for a tester sending it again. Its file
// stays, and keeps its name in the batch, so that the next file of its day
// is numbered past it; a file a stopped run left is still taken over.
bool RunResetCommand(const TarveloHostConnection& db, const QString& batchText) {
    const std::optional<double> batch = BatchNumber(batchText);
    if (!batch) return false;
    const QStringList row = BatchRow(db, *batch);
    if (row.isEmpty() || row[0] != u"E") {
        const QString why = row.isEmpty() ? BatchRefusal(db, *batch)
                                          : QStringLiteral("batch %1 is not sent (state %2): only a sent batch is reset").arg(*batch).arg(row[0]);
        std::fprintf(stderr, "tarvelo-host: %s\n", qPrintable(why));
        return false;
    }
    const THostStatements host(db);
    THostQuery reset(host, "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A' WHERE SEQUENCIAL_PAGAMENTO = :lote AND SITUACAO = 'E'");
    reset.ParamByName("lote").SetAsFloat(*batch);
    reset.ExecSQL();
    std::printf("batch %g is approved again; the file it was sent as, %s, stays\n", *batch, qPrintable(row[1]));
    return true;
}

struct TCommand {
    QString name;
    int arguments;  // after the command's name
};
const TCommand Commands[] = {{"demo", 1}, {"return", 3}, {"remittance", 3}, {"reset", 2}};

bool KnownCommand(const QStringList& args) {
    for (const TCommand& command : Commands)
        if (!args.isEmpty() && args[0] == command.name && args.size() == command.arguments + 1) return true;
    return false;
}

// The command on its folder: the database opened (and made, for the demo),
// the plug-in loaded and bound to it, the jobs run; the exit status.
int RunCommand(const QStringList& args, bool gui, const QString& pluginPath, const QString& server) {
    const QString command = args[0];
    const bool demo = command == u"demo";
    const QDir dir(QDir(args[1]).absolutePath());
    const QString printer = dir.filePath(QStringLiteral("cheques.prn"));
    if (demo) {
        if (!QDir().mkpath(dir.path())) {
            std::fprintf(stderr, "tarvelo-host: cannot create %s\n", qPrintable(dir.path()));
            return 1;
        }
        RemoveOldDemo(dir);
        qputenv("TARVELO_PRINTER", QFile::encodeName(printer));
    }
    // Print files such as "Dup.txt", and the previews as PDF, go to the demo folder.
    qputenv("TARVELO_PRINT_FOLDER", QFile::encodeName(dir.path()));
    qputenv("TARVELO_REPORT_FOLDER", QFile::encodeName(dir.path()));
    std::optional<TDemoDatabase> db = demo ? MakeDemo(dir, server) : OpenDemo(dir);
    if (!db) return 1;
    TarveloHostConnection connection = db->Connection();
    if (command == u"reset") return RunResetCommand(connection, args[2]) ? 0 : 1;
    if (!demo) SetDemoBankFolders(connection, dir.path(), false);
    WriteSessionRows(connection);
    std::printf("demo database: %s\n", qPrintable(db->where));

    const auto plugin = TPlugin::Load(pluginPath);
    if (!plugin) return 1;
    std::printf("session parameters written: DEFAULT COMPANY=1, LANGUAGE=1\n");
    // What the plug-in throws is read while it is loaded: its type and its
    // text are the plug-in's, and go with it.
    try {
        plugin->DBSync(connection);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvelo-host: the plug-in could not be bound to the database (DBSync failed): %s\n", e.what());
        return 1;
    }
    std::printf("plug-in bound to the host's connection (driver %s); session rows left: %lld\n", connection.driver,
                SessionRows(connection));

    bool ok = true;
    {
        TDatabase hostDatabase(QStringLiteral("Data_Base"));  // the host's own queries run on it
        hostDatabase.AdoptHandle(&connection);
        if (demo) {
            std::printf("remittance files go to %s\n", qPrintable(DemoRemittanceFolder(dir.path())));
            ok = RunDemo(*plugin, connection, dir, printer, gui);
        } else if (command == u"return") ok = RunReturnCommand(*plugin, args[2], args[3]);
        else ok = RunRemittanceCommand(*plugin, connection, args[2], args[3]);
    }
    return ok ? 0 : 1;
}

QtMessageHandler QtsOwnHandler = nullptr;

// The offscreen platform cannot size a window by its hints and says so at
// every form: a notice, no error; all else Qt says goes on to stderr.
void WithoutSizeHintNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message == u"This plugin does not support propagateSizeHints()") return;
    if (QtsOwnHandler) QtsOwnHandler(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// What Qt needs of the environment to run offscreen without a session: a
// runtime folder of the user's own.
void QuietensQtsOffscreenNotices() {
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != u"offscreen") return;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // QTemporaryDir makes it the user's alone (0700), as Qt asks.
        static const QTemporaryDir runtime(QDir::tempPath() + QStringLiteral("/tarvelo-host-runtime-XXXXXX"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    QtsOwnHandler = qInstallMessageHandler(WithoutSizeHintNotice);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt is given none of the host's own words: it would read --plugin as its -plugin.
    QStringList args;
    bool gui = false;
    QString pluginPath = QStringLiteral(TARVELO_PLUGIN_PATH);
    QString server;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--help" || arg == u"-h") {
            std::printf("%s", UsageText);
            return 0;
        }
        if (arg == u"--gui") gui = true;
        else if (arg == u"--plugin" && i + 1 < argc) pluginPath = QString::fromLocal8Bit(argv[++i]);
        else if (arg == u"--plugin") return Usage();
        else if (arg == u"--server" && i + 1 < argc && !QString::fromLocal8Bit(argv[i + 1]).trimmed().isEmpty()) server = QString::fromLocal8Bit(argv[++i]);
        else if (arg == u"--server") return Usage();
        else args << arg;
    }
    if (!KnownCommand(args)) return Usage();
    const bool demo = args[0] == u"demo";
    // The later commands find the server in the folder.
    if (!server.isEmpty() && !demo) return Usage();
    if ((args[0] == u"return" || args[0] == u"remittance") && !ExportOfCommand(args[0], args[2])) return 2;
    if (!gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Dialogs are printed and answered from the script. The demo's cheque
        // run prints the faces, to the printer, then the backs, the copies and
        // the issued-cheque list; then come the receipts' printer, the five
        // boletos' printers, the Trasolene special conditions and its three
        // duplicatas' printers. A command's dialogs take their default answers.
        qputenv("TARVELO_SCRIPTED_ANSWERS",
                demo ? "6;print;6;print;6;6;print;print;print;print;print;print;3,50%;print;print;print" : "");
    }
    QuietensQtsOffscreenNotices();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    // What the host's own statements raise (a database another process holds
    // past the wait, say) ends the command as any other failure does.
    try {
        return RunCommand(args, gui, pluginPath, server);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvelo-host: %s\n", qPrintable(ExceptionMessage(e)));
        return 1;
    }
}
