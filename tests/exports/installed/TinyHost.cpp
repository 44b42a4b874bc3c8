// A host written from HOST.md and the installed files alone. On the
// product's database in FOLDER, or on the PostgreSQL server CONNINFO names
// (its dbname among them), it sends the approved Bradesco CNAB 240 batch
// BATCH, reads the bank's return RETURN-FILE, opens the credit list
// modally and closes it, each to its end, then releases the plug-in and
// closes its handle.
//
//   tiny-host QUERIES FOLDER BATCH RETURN-FILE [CONNINFO]
//
// QUERIES is the folder of this host's own statements, one file each.

#include "exports.h"
#include "frame/CheckCGC.h"
#include "frame/CheckCPF.h"
#include "host/U_Enviar_Pagamento_Banco.h"
#include "host/U_Processar_Retorno.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/TarveloHostConnection.h"
#include "platform/db/sqlite/OracleServer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Interaction.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <dlfcn.h>
#include <exception>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

int Fail(const char* what, const char* detail) {
    std::fprintf(stderr, "tiny-host: %s: %s\n", what, detail);
    return 1;
}

QString Statement(const QDir& queries, const char* name) {
    QFile file(queries.filePath(QLatin1String(name) + QStringLiteral(".sql")));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(std::string("no statement ") + name);
    return QString::fromUtf8(file.readAll()).trimmed();
}

template <typename F>
F* Export(void* plugin, const char* name) {
    auto* procedure = reinterpret_cast<F*>(dlsym(plugin, name));
    if (!procedure) throw std::runtime_error(std::string("the plug-in lacks ") + name);
    return procedure;
}

// The host's packages, as this host's database gives them: one company,
// every right, every company open to its user.
void RegisterPackages(sqlite3* db) {
    const auto one = [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); };
    const auto zero = [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 0); };
    sqlite3_create_function(db, "TORVA$PKG_TORVA$GET_EMPRESA", 0, SQLITE_UTF8, nullptr, one, nullptr, nullptr);
    for (const char* right : {"TORVA$PKG_TORVA$GET_NO_INSERT", "TORVA$PKG_TORVA$GET_NO_UPDATE", "TORVA$PKG_TORVA$GET_NO_DELETE"})
        sqlite3_create_function(db, right, 0, SQLITE_UTF8, nullptr, zero, nullptr, nullptr);
    sqlite3_create_function(db, "TORVA$PERMISSAO_EMPRESA", 1, SQLITE_UTF8, nullptr, one, nullptr, nullptr);
    sqlite3_create_function(db, "TORVA$PKG_ERRO$MENSAGEM_ERRO", 1, SQLITE_UTF8, nullptr,
                            [](sqlite3_context* ctx, int, sqlite3_value** argv) { sqlite3_result_value(ctx, argv[0]); }, nullptr,
                            nullptr);
}

// The host's own answer to a modal form it is shown: it closes it.
class TUser : public QObject {
public:
    explicit TUser(const char* form) : form_(form) {}

public slots:
    void CloseTheForm() {
        if (QWidget* w = QApplication::activeModalWidget(); w && w->objectName() == QLatin1String(form_)) {
            closed_ = true;
            w->close();
        }
    }

public:
    bool Closed() const { return closed_; }

private:
    const char* form_;
    bool closed_ = false;
};

QString BatchState(double batch) {
    TQuery state;
    state.SQL.Add("SELECT SITUACAO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = :batch");
    state.ParamByName("batch").SetAsFloat(batch);
    state.Open();
    return state.FieldByName("SITUACAO").AsString();
}

bool SendTheBatch(void* plugin, const QDir& queries, double batch) {
    TQuery pagamento, parametro, arquivo, remessa, lote;
    pagamento.SQL.SetText(Statement(queries, "Q_Pagamento"));
    parametro.SQL.SetText(Statement(queries, "Q_Parametro"));
    arquivo.SQL.SetText(Statement(queries, "Q_Arquivo"));
    remessa.SQL.SetText(Statement(queries, "Q_Remessa"));
    lote.SQL.SetText(Statement(queries, "Q_Lote"));
    pagamento.ParamByName("situacao").SetAsString(QStringLiteral("A"));
    pagamento.Open();
    if (!pagamento.Locate(QStringLiteral("SEQUENCIAL_PAGAMENTO"), {batch})) throw std::runtime_error("no approved batch");
    parametro.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetAsFloat(pagamento.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
    parametro.Open();
    TF_Enviar_Pagamento_Banco envio{&pagamento, nullptr, &parametro, &arquivo, &remessa, &lote, arquivo.SQL.Text()};
    TOpenDialog dialogo;
    dialogo.DefaultExt = QStringLiteral("REM");
    TCheckCGC cgc;
    TCheckCPF cpf;
    TF_Enviar_Pagamento_Banco_Senha senha;
    senha.OpenDialog1 = &dialogo;
    senha.CheckCGC1 = &cgc;
    senha.CheckCPF1 = &cpf;
    TF_Enviar_Pagamento_Banco* e = &envio;
    TF_Enviar_Pagamento_Banco_Senha* s = &senha;
    Export<decltype(ex_gera_pagamento_eletronico_bradescocnab240)>(plugin, "ex_gera_pagamento_eletronico_bradescocnab240")(&e, &s);
    const bool sent = BatchState(batch) == u"E";
    std::printf("remittance: batch %g %s, %g records, %.2f to pay\n", batch, sent ? "sent" : "not sent", senha.QtdeRegistrosArquivo,
                senha.ValorTotalPagar);
    return sent;
}

bool ReadTheReturn(void* plugin, const QDir& queries, const QString& path) {
    TF_Processar_Retorno form;
    TSpeedButton settle(&form);
    TEdit file(&form);
    TLabel kind(&form);
    TQuery rows, item;
    rows.SQL.SetText(Statement(queries, "Q_Retorno"));
    // The placeholder row's columns, typed as HOST.md gives them.
    for (const char* name : {"ID", "BANCO", "CONTA_CORRENTE", "VALOR_DOCUMENTO", "VALOR_PAGAMENTO", "TIPO_DOCUMENTO", "FORMA_PAGAMENTO",
                             "CODIGO_BANCO", "ID_TITULO_PAGAR_MODALIDADE", "PROCESSAR", "AGENDAMENTO"})
        rows.FieldDefs.push_back({QString::fromLatin1(name), TFieldType::ftFloat, 0});
    for (const char* name : {"DATA_VENCIMENTO", "DATA_PAGAMENTO"}) rows.FieldDefs.push_back({QString::fromLatin1(name), TFieldType::ftDateTime, 0});
    rows.CachedUpdates = true;
    rows.Open();
    item.SQL.SetText(Statement(queries, "Q_LocalizaPagamento"));
    settle.setEnabled(false);
    file.SetText(path);
    form.b_processa = &settle;
    form.Edit2 = &file;
    form.Label8 = &kind;
    form.Q_Retorno = &rows;
    form.Q_LocalizaPagamento = &item;
    TF_Processar_Retorno* held = &form;
    Export<decltype(ex_processar_retorno_bradescocnab240)>(plugin, "ex_processar_retorno_bradescocnab240")(&held);
    int paid = 0;
    for (rows.First(); !rows.Eof(); rows.Next()) paid += rows.FieldByName("SITUACAO").AsString().startsWith(u"OK");
    std::printf("return: %d rows, %d paid, settle button %s\n", rows.RecordCount(), paid, settle.isEnabled() ? "enabled" : "disabled");
    return settle.isEnabled() && rows.RecordCount() > 0;
}

bool OpenTheCreditList(void* plugin) {
    TUser user("F_Identificacao_Credito");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &user, &TUser::CloseTheForm);
    poll.start(50);
    Export<decltype(Ex_F_Identificacao_Credito)>(plugin, "Ex_F_Identificacao_Credito")(nullptr, 1);
    std::printf("credit list: shown and closed: %s\n", user.Closed() ? "yes" : "no");
    return user.Closed();
}

}  // namespace

// The session HOST.md asks of the server: the host's Oracle operators
// first, then orafce's, dates read day first.
PGconn* OpenServer(const char* conninfo) {
    const QByteArray options = QByteArray(conninfo) +
                               " options='-c search_path=host,oracle,\"$user\",public,pg_catalog -c DateStyle=ISO,DMY'";
    PGconn* conn = PQconnectdb(options.constData());
    if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
    return conn;
}

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) return Fail("usage", "tiny-host QUERIES FOLDER BATCH RETURN-FILE [CONNINFO]");
    // Unattended: the plug-in answers its own dialogs by their defaults.
    qputenv("TARVELO_SCRIPTED_ANSWERS", "");
    QApplication app(argc, argv);
    const QDir queries(QString::fromLocal8Bit(argv[1]));
    sqlite3* db = nullptr;
    PGconn* server = nullptr;
    const char session[] = "INSERT INTO TORVA.TORVA_SESSION VALUES ('*BDE*LANGUAGE', 1, '1')";
    if (argc == 6) {
        try {
            server = OpenServer(argv[5]);
        } catch (const std::exception& e) {
            return Fail("server", e.what());
        }
        PGresult* written = PQexec(server, session);
        const bool ok = PQresultStatus(written) == PGRES_COMMAND_OK;
        PQclear(written);
        if (!ok) return Fail("session", PQerrorMessage(server));
    } else {
        db = OpenOracleDatabase(QString::fromLocal8Bit(argv[2]));
        RegisterPackages(db);
        if (sqlite3_exec(db, session, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail("session", sqlite3_errmsg(db));
    }

    void* plugin = dlopen(TARVELO_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!plugin) return Fail("dlopen", dlerror());
    bool ok = false;
    try {
        TarveloHostConnection connection = server ? TarveloHostConnection{"postgresql", server} : TarveloHostConnection{"sqlite3", db};
        Export<decltype(DBSync)>(plugin, "DBSync")(nullptr, &connection, nullptr);
        // The host's own queries, on its own copy of the platform classes.
        TDatabase hostDatabase(QStringLiteral("Data_Base"));
        hostDatabase.AdoptHandle(&connection);
        ok = SendTheBatch(plugin, queries, QString::fromLocal8Bit(argv[3]).toDouble());
        ok = ReadTheReturn(plugin, queries, QString::fromLocal8Bit(argv[4])) && ok;
        ok = OpenTheCreditList(plugin) && ok;
    } catch (const std::exception& e) {
        return Fail("export", e.what());
    }
    Export<decltype(LibExit)>(plugin, "LibExit")();
    dlclose(plugin);
    if (server) {
        PGresult* left = PQexec(server, "SELECT COUNT(*) FROM pg_prepared_statements");
        const bool none = PQntuples(left) == 1 && QByteArray(PQgetvalue(left, 0, 0)) == "0";
        PQclear(left);
        PQfinish(server);
        if (!none) return Fail("server", "a statement is still prepared");
    } else if (sqlite3_close(db) != SQLITE_OK) {
        return Fail("sqlite3_close", "a statement is still open");
    }
    return ok ? 0 : 1;
}
