#include "hostsim/HostDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/sqlite/OracleServer.h"
#include "platform/db/sqlite/SqliteConnection.h"

#include <QFile>
#include <sqlite3.h>

namespace {

THostSession& SessionOf(sqlite3_context* ctx) { return *static_cast<THostSession*>(sqlite3_user_data(ctx)); }

QString TextArg(sqlite3_value* v) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v))); }

void Fail(sqlite3_context* ctx, const QString& message) {
    sqlite3_result_error(ctx, message.toUtf8().constData(), -1);
}

// The inconsistencies of the refused operation go into their table.
void RecordInconsistencies(sqlite3_context* ctx) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    for (const QStringList& row : SessionOf(ctx).inconsistencias) {
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO TORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
                           "DOCUMENTO, DESCRICAO_ERRO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                           -1, &insert, nullptr);
        for (int i = 0; i < 6 && i < row.size(); ++i) {
            const QByteArray utf8 = row[i].toUtf8();
            sqlite3_bind_text(insert, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(insert);
        sqlite3_finalize(insert);
        if (rc != SQLITE_DONE) return Fail(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_result_null(ctx);
}

// What is still to pay of a title: its value until it is settled.
void OpenValue(sqlite3_context* ctx, double sequencial) {
    sqlite3_stmt* select = nullptr;
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_prepare_v2(db,
                       "SELECT CASE WHEN DATA_BAIXA IS NULL THEN VALOR_TITULO ELSE 0 END FROM TORVA_FIN.TITULO_PAGAR "
                       "WHERE SEQUENCIAL_TITULO_PAGAR = ?1",
                       -1, &select, nullptr);
    sqlite3_bind_double(select, 1, sequencial);
    if (sqlite3_step(select) == SQLITE_ROW) sqlite3_result_value(ctx, sqlite3_column_value(select, 0));
    else sqlite3_result_null(ctx);
    sqlite3_finalize(select);
}

using TPackageFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

struct TPackageEntry {
    const char* name;
    int args;
    TPackageFunction function;
};

const TPackageEntry Packages[] = {
    {"TORVA$PKG_TORVA$GET_EMPRESA", 0,
     [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, SessionOf(ctx).empresa); }},
    {"TORVA$PKG_TORVA$SET_EMPRESA", 1,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         SessionOf(ctx).empresa = sqlite3_value_double(argv[0]);
         sqlite3_result_null(ctx);
     }},
    {"TORVA$PKG_TORVA$GET_NO_INSERT", 0,
     [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, SessionOf(ctx).noInsert); }},
    {"TORVA$PKG_TORVA$GET_NO_UPDATE", 0,
     [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, SessionOf(ctx).noUpdate); }},
    {"TORVA$PKG_TORVA$GET_NO_DELETE", 0,
     [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, SessionOf(ctx).noDelete); }},
    // Every company is open to the demo's user.
    {"TORVA$PERMISSAO_EMPRESA", 1, [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); }},
    {"TORVA$SET_NLS_PARAMETERS", 0, [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }},
    // The user's message of a database error: the text after its "ORA-nnnnn: " code.
    {"TORVA$PKG_ERRO$MENSAGEM_ERRO", 1,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         QString text = TextArg(argv[0]);
         if (text.startsWith(QStringLiteral("ORA-")) && text.indexOf(u':') > 0) text = text.mid(text.indexOf(u':') + 1).trimmed();
         const QByteArray utf8 = text.toUtf8();
         sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
     }},
    {"SET_ROLE", 2,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         const QString expected = qEnvironmentVariable("TARVELO_ROLE_PASSWORD");
         if (TextArg(argv[0]).compare(QStringLiteral("TORVA_USER"), Qt::CaseInsensitive) != 0)
             return Fail(ctx, QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(TextArg(argv[0])));
         if (expected.isEmpty() || TextArg(argv[1]) != expected)
             return Fail(ctx, QStringLiteral("ORA-01979: missing or invalid password for role 'TORVA_USER'"));
         sqlite3_result_null(ctx);
     }},
    // The digits of a text, in their order.
    {"TORVA$SO_NUMERO", 1,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
         QString digits;
         for (const QChar c : TextArg(argv[0]))
             if (c.isDigit()) digits += c;
         const QByteArray utf8 = digits.toUtf8();
         sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
     }},
    {"TORVA_FIN$PKG_TITULO_PAGAR$VALOR_ABERTO", 1,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) { OpenValue(ctx, sqlite3_value_double(argv[0])); }},
    {"TORVA_FIS$PKG_INCONSISTENCIA_CONTABIL$GRAVA_INCONSISTENCIA", 0,
     [](sqlite3_context* ctx, int, sqlite3_value**) { RecordInconsistencies(ctx); }},
    {"TORVA_FIS$PKG_INCONSISTENCIA_CONTABIL$ZERA_INCONSISTENCIA", 0,
     [](sqlite3_context* ctx, int, sqlite3_value**) {
         SessionOf(ctx).inconsistencias.clear();
         sqlite3_result_null(ctx);
     }},
};

int PackagesEntry(sqlite3* db, const char**, const sqlite3_api_routines*) {
    RegisterHostPackages(db);
    return SQLITE_OK;
}

void RunScript(sqlite3* db, const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) throw EDatabaseError(QStringLiteral("Script não encontrado: %1").arg(resource));
    if (sqlite3_exec(db, file.readAll().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        RaiseSqliteError(db, resource);
}

}  // namespace

THostSession& RegisterHostPackages(sqlite3* db) {
    auto* session = new THostSession;
    // The session lives as long as this function: the connection frees it.
    sqlite3_create_function_v2(db, "HOST$SESSION", 0, SQLITE_UTF8, session,
                               [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }, nullptr, nullptr,
                               [](void* p) { delete static_cast<THostSession*>(p); });
    for (const auto& p : Packages) sqlite3_create_function(db, p.name, p.args, SQLITE_UTF8, session, p.function, nullptr, nullptr);
    return *session;
}

std::unique_ptr<THostDatabase> THostDatabase::Create(const QString& folder) {
    Q_INIT_RESOURCE(hostsim_schema);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&PackagesEntry));
    std::unique_ptr<THostDatabase> host(new THostDatabase);
    host->db_ = OpenOracleDatabase(folder);
    host->session_ = &RegisterHostPackages(host->db_);
    for (const QString& schema : OracleSchemas()) {
        const QString script = QStringLiteral(":/hostsim/schema/%1.sql").arg(schema);
        if (QFile::exists(script)) RunScript(host->db_, script);
    }
    AddOracleColumnChecks(host->db_);
    return host;
}

THostDatabase::~THostDatabase() { sqlite3_close_v2(db_); }

void THostDatabase::Exec(const QString& sql) {
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) RaiseSqliteError(db_, sql);
}

void THostDatabase::Query(const QString& sql, const std::function<void(const QStringList&)>& row) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) RaiseSqliteError(db_, sql);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        row(values);
    }
    sqlite3_finalize(stmt);
}
