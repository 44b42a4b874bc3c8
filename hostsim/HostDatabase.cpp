#include "hostsim/HostDatabase.h"

#include "platform/core/Exceptions.h"
#include "platform/db/sqlite/OracleServer.h"
#include "platform/db/sqlite/SqliteErrors.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

THostSession& SessionOf(sqlite3_context* ctx) { return *static_cast<THostSession*>(sqlite3_user_data(ctx)); }

QString TextArg(sqlite3_value* v) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v))); }

void Fail(sqlite3_context* ctx, const QString& message) {
    sqlite3_result_error(ctx, message.toUtf8().constData(), -1);
}

bool ConexaoPerdida(sqlite3_context* ctx) {
    if (!SessionOf(ctx).conexaoPerdida) return false;
    Fail(ctx, QStringLiteral("ORA-03113: end-of-file on communication channel"));
    return true;
}

// The inconsistencies of the refused operation go into their table.
void RecordInconsistencies(sqlite3_context* ctx) {
    if (ConexaoPerdida(ctx)) return;
    sqlite3* db = sqlite3_context_db_handle(ctx);
    for (const QStringList& row : SessionOf(ctx).inconsistencias) {
        sqlite3_stmt* insert = nullptr;
        if (const int rc = sqlite3_prepare_v2(db,
                                              "INSERT INTO TORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, "
                                              "ESPECIE, DOCUMENTO, DESCRICAO_ERRO) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                              -1, &insert, nullptr);
            rc != SQLITE_OK)
            return FailAsStatement(ctx, db, rc);
        for (int i = 0; i < 6 && i < row.size(); ++i) {
            const QByteArray utf8 = row[i].toUtf8();
            sqlite3_bind_text(insert, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(insert);
        if (rc != SQLITE_DONE) FailAsStatement(ctx, db, rc);
        sqlite3_finalize(insert);
        if (rc != SQLITE_DONE) return;
    }
    sqlite3_result_null(ctx);
}

// What is still to pay of a title: its value until it is settled.
void OpenValue(sqlite3_context* ctx, double sequencial) {
    sqlite3_stmt* select = nullptr;
    sqlite3* db = sqlite3_context_db_handle(ctx);
    if (const int rc = sqlite3_prepare_v2(db,
                                          "SELECT CASE WHEN DATA_BAIXA IS NULL THEN VALOR_TITULO ELSE 0 END FROM TORVA_FIN.TITULO_PAGAR "
                                          "WHERE SEQUENCIAL_TITULO_PAGAR = ?1",
                                          -1, &select, nullptr);
        rc != SQLITE_OK)
        return FailAsStatement(ctx, db, rc);
    sqlite3_bind_double(select, 1, sequencial);
    const int rc = sqlite3_step(select);
    if (rc == SQLITE_ROW) sqlite3_result_value(ctx, sqlite3_column_value(select, 0));
    else if (rc == SQLITE_DONE) sqlite3_result_null(ctx);
    else FailAsStatement(ctx, db, rc);
    sqlite3_finalize(select);
}

QVariant VariantOf(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    default: return TextArg(v);
    }
}

void ResultOf(sqlite3_context* ctx, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return sqlite3_result_null(ctx);
    if (value.typeId() == QMetaType::Double) return sqlite3_result_double(ctx, value.toDouble());
    const QByteArray utf8 = value.toString().toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A routine written in SQL: its statements run in order with the
// routine's arguments as ?1, ?2, ...; the result is the first column of
// the last statement's first row. As an Oracle procedure, it is atomic:
// when one statement fails, none of the routine's statements is left.
void RunSqlRoutine(sqlite3_context* ctx, int argc, sqlite3_value** argv, const char* statements) {
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const auto fail = [&] {
        FailAsStatement(ctx, db, sqlite3_errcode(db));
        sqlite3_exec(db, "ROLLBACK TO host_routine; RELEASE host_routine", nullptr, nullptr, nullptr);
    };
    if (sqlite3_exec(db, "SAVEPOINT host_routine", nullptr, nullptr, nullptr) != SQLITE_OK)
        return FailAsStatement(ctx, db, sqlite3_errcode(db));
    const QByteArray all(statements);
    const char* tail = all.constData();
    sqlite3_result_null(ctx);
    while (tail && *tail) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) != SQLITE_OK) return fail();
        if (!stmt) continue;
        for (int i = 0; i < argc && i < sqlite3_bind_parameter_count(stmt); ++i) sqlite3_bind_value(stmt, i + 1, argv[i]);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
        else sqlite3_result_null(ctx);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return fail();
    }
    if (sqlite3_exec(db, "RELEASE host_routine", nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

// Open value of a receivable title at a date (?1 title, ?2 date): what the
// receipts up to that day have not paid. These routines are SQLite's own,
// past the dialect: their divisions are by reals, exact as Oracle's.
#define TITULO_ABERTO                                                                                              \
    "(SELECT T.VALOR - IFNULL((SELECT SUM(R.VALOR_BRUTO) FROM TORVA_FIN.RECEBIMENTO_TITULO R"                       \
    " WHERE R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER AND TRUNC(R.DATA) <= TRUNC(?2)), 0))"
#define DIAS_ATRASO "MAX(0, TRUNC(?2) - TRUNC(IFNULL(T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO)))"
#define MULTA_TITULO "CASE WHEN " DIAS_ATRASO " > 0 THEN ROUND(" TITULO_ABERTO " * T.MULTA / 100.0, 2) ELSE 0 END"
#define MORA_TITULO "ROUND(" TITULO_ABERTO " * T.MORA_DIARIA / 100.0 * " DIAS_ATRASO ", 2)"
#define DO_TITULO " FROM TORVA_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = ?1"
// A cheque's open value: what its settlements against bank movements left.
#define CHEQUE_ABERTO                                                                                              \
    "SELECT C.VALOR - IFNULL((SELECT SUM(M.VALOR_BRUTO) FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE M"                      \
    " WHERE M.SEQUENCIAL_CHEQUE_PRE = C.SEQUENCIAL_CHEQUE_PRE), 0)"                                                 \
    " FROM TORVA_FIN.CHEQUE_PRE C WHERE C.SEQUENCIAL_CHEQUE_PRE = ?1"
// What one unit of an index is worth in reais on a day (?1 index, ?2 day); the real (1) is worth 1.
#define COTACAO(indice)                                                                                            \
    "IFNULL((SELECT Q.VALOR FROM TORVA_FIN.COTACAO_INDICE Q WHERE Q.CODIGO_INDICE = " indice                       \
    " AND Q.DATA <= ?3 ORDER BY Q.DATA DESC LIMIT 1), CASE WHEN " indice " = 1 THEN 1 END)"

struct TSqlRoutine {
    const char* name;
    int args;
    const char* statements;
};

const TSqlRoutine SqlRoutines[] = {
    {"TORVA_FIN$PKG_TITULO_RECEBER$VALOR_ABERTO", 2, "SELECT " TITULO_ABERTO DO_TITULO},
    {"TORVA_FIN$PKG_TITULO_RECEBER$VALOR_MULTA", 2, "SELECT " MULTA_TITULO DO_TITULO},
    {"TORVA_FIN$PKG_TITULO_RECEBER$VALOR_MORA", 2, "SELECT " MORA_TITULO DO_TITULO},
    {"TORVA_FIN$PKG_TITULO_RECEBER$VALOR_ATUALIZADO", 2,
     "SELECT " TITULO_ABERTO " + " MULTA_TITULO " + " MORA_TITULO DO_TITULO},
    {"TORVA_FIN$PKG_CHEQUE_PRE$VALOR_ABERTO", 2, CHEQUE_ABERTO},
    {"TORVA_FIN$PKG_CHEQUE_PRE$VALOR_ATUALIZADO", 2, CHEQUE_ABERTO},
    // Undoes a title's identification: the link and the receipt it made.
    {"TORVA_FIN$PKG_CREDITO_IDENTIFICADO$EXCLUI_IDENTIFICACAO", 2,
     "DELETE FROM TORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_IDENTIFICADO = ?2;"
     "DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = ?1;"},
    // Instruction 2, the withdrawal, once for a title still to be sent.
    {"TORVA_FIN$PKG_INSTRUCAO_TITULO$GERAR_INSTRUCAO_RETIRADA_AUTO", 1,
     "INSERT INTO TORVA_FIN.INSTRUCAO_TITULO (SEQUENCIAL_TITULO_RECEBER, CODIGO_INSTRUCAO_COBRANCA, DATA)"
     " SELECT ?1, 2, TRUNC(SYSDATE()) WHERE NOT EXISTS (SELECT 1 FROM TORVA_FIN.INSTRUCAO_TITULO"
     " WHERE SEQUENCIAL_TITULO_RECEBER = ?1 AND CODIGO_INSTRUCAO_COBRANCA = 2 AND SEQUENCIAL_REMESSA IS NULL);"},
    {"TORVA_FIS$PKG_CONTA_CONTABIL$POSSUI_FILHOS", 1,
     "SELECT CASE WHEN EXISTS (SELECT 1 FROM TORVA_FIS.CONTA_CONTABIL P, TORVA_FIS.CONTA_CONTABIL F"
     " WHERE P.CODIGO_CONTA_CONTABIL = ?1 AND F.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
     " AND LENGTH(F.CONTA) > LENGTH(P.CONTA) AND SUBSTR(F.CONTA, 1, LENGTH(P.CONTA)) = CAST(P.CONTA AS TEXT)) THEN 1 ELSE 0 END"},
    // The title's customer, as the lists name a title.
    {"TORVA_FIN$DESCRICAO_TITULO_RECEBER", 1,
     "SELECT C.RAZAO_SOCIAL FROM TORVA_FIN.TITULO_RECEBER T, TORVA_FIN.CLIENTE C"
     " WHERE T.SEQUENCIAL_TITULO_RECEBER = ?1 AND C.CODIGO_CLIENTE = T.CODIGO_CLIENTE"},
    // How the cheque lists name a payable title: its supplier, or the customer refunded.
    {"TORVA_FIN$DESCRICAO_TITULO", 1,
     "SELECT COALESCE(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) FROM TORVA_FIN.TITULO_PAGAR T"
     " LEFT JOIN TORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
     " LEFT JOIN TORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE WHERE T.SEQUENCIAL_TITULO_PAGAR = ?1"},
    // The titles a cheque paid, as its receipt lists them: "NF-4522, DP-4521".
    {"TORVA_FIN$F_TITULOS_PAGOS_CHEQUE", 1,
     "SELECT GROUP_CONCAT(TITULO, ', ') FROM (SELECT TRIM(E.CODIGO_ESPECIE) || '-' || TRIM(T.NUMERO_TITULO) TITULO"
     " FROM TORVA_FIN.PAGAMENTO_TITULO P JOIN TORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR"
     " LEFT JOIN TORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
     " WHERE P.SEQUENCIAL_MOVIMENTO_BANCARIO = ?1 ORDER BY T.SEQUENCIAL_TITULO_PAGAR)"},
    // The factor from index ?1 to index ?2 on day ?3 ('R': the rates of the day).
    {"TORVA_FIN$CONVERSAO_MOEDAS", 4,
     "SELECT CASE WHEN ?1 = ?2 THEN 1 ELSE " COTACAO("?1") " * 1.0 / " COTACAO("?2") " END"},
};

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
         if (ConexaoPerdida(ctx)) return;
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
    {"TORVA_FIN$PKG_TITULO_PAGAR$VALOR_ABERTO", 1,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) { OpenValue(ctx, sqlite3_value_double(argv[0])); }},
    {"TORVA_FIN$PKG_CREDITO_INDEFINIDO$CLEAR_MOVIMENTO_BANCARIO", 0,
     [](sqlite3_context* ctx, int, sqlite3_value**) {
         SessionOf(ctx).movimentoCredito.clear();
         sqlite3_result_null(ctx);
     }},
    {"TORVA_FIN$PKG_CREDITO_INDEFINIDO$SET_MOVIMENTO_BANCARIO", 6,
     [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
         QVariantList& movimento = SessionOf(ctx).movimentoCredito;
         movimento.clear();
         for (int i = 0; i < argc; ++i) movimento << VariantOf(argv[i]);
         sqlite3_result_null(ctx);
     }},
    // The n-th value (from 1) handed over by SET_MOVIMENTO_BANCARIO; what the credit's trigger reads.
    {"HOST$MOVIMENTO_CREDITO", 1,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         const QVariantList& movimento = SessionOf(ctx).movimentoCredito;
         const int n = sqlite3_value_int(argv[0]);
         ResultOf(ctx, n >= 1 && n <= movimento.size() ? movimento[n - 1] : QVariant());
     }},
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

// A folder a workstation made before is used as it stands: a workstation
// starting beside a running one writes nothing, so waits on no lock.
bool SchemasMade(sqlite3* db) { return !SqliteRows(db, QStringLiteral("SELECT 1 FROM TORVA.sqlite_master LIMIT 1")).isEmpty(); }

// Every schema and its column checks at once, or none of them.
void MakeSchemas(sqlite3* db) {
    for (const QString& schema : OracleSchemas()) {
        const QString script = QStringLiteral(":/hostsim/schema/%1.sql").arg(schema);
        if (QFile::exists(script)) RunScript(db, script);
    }
    AddOracleColumnChecks(db);
}

}  // namespace

THostSession& RegisterHostPackages(sqlite3* db) {
    auto* session = new THostSession;
    // The session lives as long as this function: the connection frees it.
    sqlite3_create_function_v2(db, "HOST$SESSION", 0, SQLITE_UTF8, session,
                               [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_null(ctx); }, nullptr, nullptr,
                               [](void* p) { delete static_cast<THostSession*>(p); });
    for (const auto& p : Packages) sqlite3_create_function(db, p.name, p.args, SQLITE_UTF8, session, p.function, nullptr, nullptr);
    for (const auto& r : SqlRoutines)
        sqlite3_create_function(db, r.name, r.args, SQLITE_UTF8, const_cast<char*>(r.statements),
                                [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
                                    RunSqlRoutine(ctx, argc, argv, static_cast<const char*>(sqlite3_user_data(ctx)));
                                },
                                nullptr, nullptr);
    return *session;
}

std::unique_ptr<THostDatabase> THostDatabase::Create(const QString& folder) {
    Q_INIT_RESOURCE(hostsim_schema);
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&PackagesEntry));
    std::unique_ptr<THostDatabase> host(new THostDatabase);
    host->db_ = OpenOracleDatabase(folder);
    host->session_ = &RegisterHostPackages(host->db_);
    if (!SchemasMade(host->db_)) host->InTransaction([&] { MakeSchemas(host->db_); });
    return host;
}

bool THostDatabase::ExistsIn(const QString& folder) { return OracleDatabaseExists(folder); }

int THostDatabase::Close() {
    const int rc = sqlite3_close(db_);
    if (rc == SQLITE_OK) db_ = nullptr;
    return rc;
}

// A statement still open on the handle is a fault of whoever left it,
// named before the process ends.
THostDatabase::~THostDatabase() {
    if (!db_ || Close() == SQLITE_OK) return;
    std::fprintf(stderr, "tarvelo-host: the database cannot be closed: %s; finalise these statements first:\n", sqlite3_errmsg(db_));
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s)) std::fprintf(stderr, "  %s\n", sqlite3_sql(s));
    std::abort();
}

void THostDatabase::Exec(const QString& sql) {
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) RaiseSqliteError(db_, sql);
}

// The write lock of every schema from the start, as the library's own
// transactions take it: a transaction that read one schema and then waits
// to write another would wait on a writer waiting for it.
void THostDatabase::InTransaction(const std::function<void()>& work) {
    Exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    Exec(QStringLiteral("COMMIT"));
}

void THostDatabase::Query(const QString& sql, const std::function<void(const QStringList&)>& row) {
    for (const QStringList& values : SqliteRows(db_, sql)) row(values);
}
