// tarvelo-host: plays the host's part. It builds a demo database, loads
// the plug-in, binds it to the database as the host does and runs the
// jobs of the demo; without --gui every dialog is answered from the script
// and printed.

#include "hostsim/BancoCnab240.h"
#include "hostsim/DemoData.h"
#include "hostsim/DemoReturns.h"
#include "hostsim/EnvioPagamento.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/IdentificacaoCredito.h"
#include "hostsim/ImpressaoCheque.h"
#include "hostsim/Impressos.h"
#include "hostsim/ProcessarRetorno.h"
#include "platform/core/Exceptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <dlfcn.h>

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
    const char* layout;
};

const TRemittanceJob RemittanceJobs[] = {
    {3, "ex_gera_pagamento_eletronico_bradescocnab240", "Bradesco CNAB 240"},
    {4, "ex_gera_pagamento_eletronico_bradesco", "Bradesco PAGFOR 500"},
    {9, "ex_gera_pagamento_eletronico_safra", "Safra 400"},
    {10, "ex_gera_pagamento_eletronico_citibank", "Citibank PAY/TRL"},
    {8, "ex_gera_pagamento_eletronico_unibanco", "Unibanco 320"},
    {1, "ex_gera_pagamento_eletronico_brasil", "Banco do Brasil CNAB 240"},
    {6, "ex_gera_pagamento_eletronico_real", "Banco Real CNAB 240"},
    {5, "ex_gera_pagamento_eletronico_itau", "Itaú CNAB 240"},
    {2, "ex_gera_pagamento_eletronico_santander", "Santander CNAB 240"},
    {13, "ex_gera_pagamento_eletronico_santander", "Santander CNAB 240, an identified credit"},
    {7, "ex_gera_pagamento_eletronico_hsbc", "HSBC CNAB 240"},
    {12, "ex_gera_pagamento_eletronico_cnab240", "CNAB 240, Banco do Brasil"},
    {11, "ex_gera_pagamento_eletronico_cnab240", "CNAB 240, Sicoob"},
};

int Usage() {
    std::fprintf(stderr, "usage: tarvelo-host demo DIR [--gui] [--plugin PATH]\n");
    return 2;
}

// The demo's database and bank files are made anew; nothing else in the folder is touched.
void RemoveOldDemo(QDir dir) {
    for (const QString& file : dir.entryList({"*.db", "*.prn", "*.pdf", "Dup.txt", "Cheque.txt"}, QDir::Files)) dir.remove(file);
    for (const char* bankFiles : {"remessa", "retorno"}) QDir(dir.filePath(QString::fromLatin1(bankFiles))).removeRecursively();
}

void WriteSessionRows(THostDatabase& db) {
    db.Exec("INSERT INTO TORVA.TORVA_SESSION VALUES ('*BDE*DEFAULT COMPANY', 1, '1'), ('*BDE*LANGUAGE', 2, '1')");
}

int SessionRows(THostDatabase& db) {
    int rows = -1;
    db.Query("SELECT COUNT(*) FROM TORVA.TORVA_SESSION", [&](const QStringList& row) { rows = row[0].toInt(); });
    return rows;
}

QString BatchState(THostDatabase& db, double batch) {
    QString state;
    db.Query(QStringLiteral("SELECT SITUACAO, NOME_ARQUIVO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = %1").arg(batch),
             [&](const QStringList& row) { state = row[0] == u"E" ? QStringLiteral("sent as ") + row[1] : QStringLiteral("not sent"); });
    return state;
}

// An export of the plug-in; null, said on stderr, when it lacks it.
template <typename F>
F Export(void* library, const char* name) {
    auto f = reinterpret_cast<F>(dlsym(library, name));
    if (!f) std::fprintf(stderr, "tarvelo-host: the plug-in lacks %s\n", name);
    return f;
}

// The host opens its dispatch forms on the batch, calls the export and
// frees the forms; whatever the export raises ends that job only.
bool RunRemittance(void* library, THostDatabase& db, const TRemittanceJob& job) {
    auto generate = Export<TRemessaExport>(library, job.exportName);
    if (!generate) return false;
    std::printf("remittance %s, batch %g (%s):\n", job.layout, job.batch, job.exportName);
    bool ok = true;
    {
        THostEnvioPagamento host;
        if (!host.Posiciona(job.batch)) {
            std::fprintf(stderr, "tarvelo-host: batch %g is not an approved batch\n", job.batch);
            return false;
        }
        TF_Enviar_Pagamento_Banco* envio = &host.Envio;
        TF_Enviar_Pagamento_Banco_Senha* senha = &host.Senha;
        try {
            generate(&envio, &senha);
        } catch (const EAbort&) {
            std::printf("  cancelled\n");  // the plug-in has said why
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarvelo-host: %s failed: %s\n", job.exportName, e.what());
            ok = false;
        }
    }
    std::printf("  batch %g %s\n", job.batch, qPrintable(BatchState(db, job.batch)));
    return ok;
}

// The bank answers the remittance, the evening before its payment day
// when it confirms the scheduling and on its payment day; the host reads
// each answer back on its return form and lists the verdicts.
bool RunReturn(void* library, const TSentRemittance& sent) {
    const char* exportName = ReturnExportOf(sent.bank);
    auto read = reinterpret_cast<TRetornoExport>(dlsym(library, exportName));
    if (!read) {
        // A bank whose own return layout the plug-in does not read yet.
        std::printf("return of batch %g, bank %d: not read, the plug-in has no %s\n", sent.batch, sent.bank, exportName);
        return true;
    }
    for (const TBankAnswer& answer : BankAnswersOf(sent)) {
        std::printf("return of batch %g, bank %d (%s):\n", sent.batch, sent.bank, exportName);
        try {
            RespondeRemessaCnab240(sent.remittance, answer.file, answer.processed, answer.kind);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarvelo-host: the bank could not answer %s: %s\n", qPrintable(sent.remittance), e.what());
            return false;
        }
        std::printf("  the bank answered %s with %s\n", qPrintable(sent.remittance), qPrintable(answer.file));
        THostProcessarRetorno host;
        host.Escolhe(answer.file);
        TF_Processar_Retorno* form = &host.Form;
        try {
            read(&form);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarvelo-host: %s failed: %s\n", exportName, e.what());
            return false;
        }
        std::printf("  %s, settle button %s\n", qPrintable(host.Form.Label8->Caption()),
                    host.Form.b_processa->isEnabled() ? "enabled" : "disabled");
        for (const QString& line : VerdictTable(host)) std::printf("  %s\n", qPrintable(line));
    }
    return true;
}

bool RunReturns(void* library, THostDatabase& db) {
    const QList<TSentRemittance> sent = SentCnab240Remittances(db);
    if (sent.isEmpty()) std::printf("return: there is no CNAB 240 remittance to answer\n");
    bool ok = true;
    for (const TSentRemittance& remittance : sent) ok = RunReturn(library, remittance) && ok;
    return ok;
}

// The cheque form, modal, on the demo's Bradesco cheques; the faces, backs
// and copies go to the printer the deployment setting names: a file here.
// The copy file, the issued-cheque list and the receipts stay in the folder.
bool RunCheques(void* library, THostDatabase& db, const QString& printer, bool gui) {
    auto open = Export<TChequeExport>(library, "ex_impressao_cheque_morvent");
    if (!open) return false;
    std::printf("cheques of Bradesco account 3 (ex_impressao_cheque_morvent, modal):\n");
    RunChequeForm(open, gui);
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

QStringList TitulosImpressos(THostDatabase& db, const QString& condicao, const QString& colunas) {
    QStringList titulos;
    db.Query("SELECT NUMERO_TITULO || ' ' || " + colunas + " FROM TORVA_FIN.TITULO_RECEBER WHERE " + condicao +
                 " ORDER BY SEQUENCIAL_TITULO_RECEBER",
             [&](const QStringList& row) { titulos << row[0]; });
    return titulos;
}

bool RunBoletos(void* library, THostDatabase& db, const QDir& dir) {
    bool ok = true;
    for (const TBoletoJob& job : BoletoJobs) {
        auto print = reinterpret_cast<TBoletoExport>(dlsym(library, job.exportName));
        if (!print) {
            std::fprintf(stderr, "tarvelo-host: the plug-in lacks %s\n", job.exportName);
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

bool RunDuplicata(void* library, const char* exportName, THostNotaFaturada& host) {
    auto print = reinterpret_cast<TDuplicataExport>(dlsym(library, exportName));
    if (!print) {
        std::fprintf(stderr, "tarvelo-host: the plug-in lacks %s\n", exportName);
        return false;
    }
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
bool RunDuplicatas(void* library, THostDatabase& db, const QDir& dir) {
    const QString printer = qEnvironmentVariable("TARVELO_PRINTER");
    const QString gandrovick = dir.absoluteFilePath(QStringLiteral("duplicata-gandrovick.prn"));
    const QString trasolene = dir.absoluteFilePath(QStringLiteral("duplicata-trasolene.prn"));
    qputenv("TARVELO_PRINTER", QFile::encodeName(gandrovick));
    std::printf("duplicatas of invoices 5001 and 5002 (ex_impressao_duplicata_gandrovick):\n");
    EscolheNotas({1, 2});
    THostNotaFaturada gandrovickHost(1, nullptr);
    bool ok = RunDuplicata(library, "ex_impressao_duplicata_gandrovick", gandrovickHost);
    qputenv("TARVELO_PRINTER", QFile::encodeName(printer));
    std::printf("  %s written and sent to %s\n", qPrintable(dir.absoluteFilePath(QStringLiteral("Dup.txt"))), qPrintable(gandrovick));

    std::printf("duplicatas of titles 2005, 2006 and 2010 (ex_impressao_duplicata_trasolene):\n");
    EscolheTitulos({2005, 2006, 2010});
    THostNotaFaturada trasoleneHost(3, std::make_shared<TImpressoraMatricial>(trasolene));
    ok = RunDuplicata(library, "ex_impressao_duplicata_trasolene", trasoleneHost) && ok;
    std::printf("  printed to %s\n", qPrintable(trasolene));
    for (const QString& t : TitulosImpressos(db, QStringLiteral("SITUACAO_DUPLICATA IS NOT NULL"), "'duplicata ' || SITUACAO_DUPLICATA"))
        std::printf("  title %s\n", qPrintable(t));
    return ok;
}

// The credit list, modal: a credit entered by hand on the Bradesco account.
bool RunCredits(void* library, THostDatabase& db, bool gui) {
    auto open = Export<TCreditoExport>(library, "Ex_F_Identificacao_Credito");
    if (!open) return false;
    std::printf("credits of Bradesco account 3 (Ex_F_Identificacao_Credito, modal):\n");
    RunCreditList(open, gui);
    const QStringList manuais = CreditosManuais(db);
    if (manuais.isEmpty()) std::printf("  no credit was entered by hand\n");
    for (const QString& line : manuais) std::printf("  credit %s\n", qPrintable(line));
    return gui || !manuais.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const bool gui = args.removeAll("--gui") > 0;
    QString plugin = QStringLiteral(TARVELO_PLUGIN_PATH);
    if (const qsizetype at = args.indexOf("--plugin"); at >= 0 && at + 1 < args.size()) {
        plugin = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() != 2 || args[0] != u"demo") return Usage();
    if (!gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The cheque run: print the faces, to the printer, then the backs,
        // the copies and the issued-cheque list; the receipts' printer; the
        // five boletos' printers; the Trasolene special conditions and its
        // three duplicatas' printers.
        qputenv("TARVELO_SCRIPTED_ANSWERS", "6;print;6;print;6;6;print;print;print;print;print;print;3,50%;print;print;print");
    }
    QApplication app(argc, argv);

    const QDir dir(args[1]);
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "tarvelo-host: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }
    RemoveOldDemo(dir);
    const QString printer = QDir(dir.absolutePath()).filePath(QStringLiteral("cheques.prn"));
    qputenv("TARVELO_PRINTER", QFile::encodeName(printer));
    // Print files such as "Dup.txt", and the previews as PDF, go to the demo folder.
    qputenv("TARVELO_PRINT_FOLDER", QFile::encodeName(dir.absolutePath()));
    qputenv("TARVELO_REPORT_FOLDER", QFile::encodeName(dir.absolutePath()));
    auto db = THostDatabase::Create(dir.absolutePath());
    FillDemoData(*db, dir.absolutePath());
    WriteSessionRows(*db);
    std::printf("demo database: %s\n", qPrintable(dir.absolutePath()));

    void* library = dlopen(plugin.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "tarvelo-host: cannot load %s: %s\n", qPrintable(plugin), dlerror());
        return 1;
    }
    auto dbSync = reinterpret_cast<TDBSync>(dlsym(library, "DBSync"));
    auto libExit = reinterpret_cast<TLibExit>(dlsym(library, "LibExit"));
    if (!dbSync || !libExit) {
        std::fprintf(stderr, "tarvelo-host: %s lacks its exports\n", qPrintable(plugin));
        return 1;
    }
    std::printf("plug-in loaded: %s\n", qPrintable(plugin));

    TarveloHostConnection connection = db->Connection();
    std::printf("session parameters written: DEFAULT COMPANY=1, LANGUAGE=1\n");
    dbSync(nullptr, &connection, nullptr);
    std::printf("plug-in bound to the host's connection (driver %s); session rows left: %d\n", connection.driver,
                SessionRows(*db));
    std::printf("remittance files go to %s\n", qPrintable(DemoRemittanceFolder(dir.absolutePath())));

    bool ok = true;
    {
        TDatabase hostDatabase(QStringLiteral("Data_Base"));  // the host's own queries run on it
        hostDatabase.AdoptHandle(&connection);
        for (const TRemittanceJob& job : RemittanceJobs) ok = RunRemittance(library, *db, job) && ok;
        ok = RunReturns(library, *db) && ok;
        ok = RunCheques(library, *db, printer, gui) && ok;
        ok = RunBoletos(library, *db, dir) && ok;
        ok = RunDuplicatas(library, *db, dir) && ok;
        ok = RunCredits(library, *db, gui) && ok;
    }

    libExit();
    dlclose(library);
    std::printf("plug-in released\n");
    return ok ? 0 : 1;
}
