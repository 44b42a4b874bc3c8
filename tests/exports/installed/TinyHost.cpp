// The least a host does: it opens its database, binds the plug-in to it,
// reads a bank's return through the return export on its own return form,
// and releases the plug-in before it closes its database.
//
//   tiny-host FOLDER RETURN-FILE

#include "host/U_Processar_Retorno.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/TarveloHostConnection.h"
#include "platform/db/sqlite/OracleServer.h"
#include "platform/ui/Controls.h"

#include <QApplication>
#include <cstdio>
#include <dlfcn.h>
#include <sqlite3.h>

namespace {

// What the plug-in reads of this host's database for a return.
const char* const Schema = R"(
    CREATE TABLE TORVA.TORVA_SESSION (NAME VARCHAR2(100), N_VALUE NUMBER, C_VALUE VARCHAR2(4000));
    INSERT INTO TORVA.TORVA_SESSION VALUES ('*BDE*LANGUAGE', 1, '1');
    CREATE TABLE TORVA_FIN.OCORRENCIA_RETORNO (CODIGO_BANCO NUMBER, DIGITO_BANCARIO VARCHAR2(2), DESCRICAO VARCHAR2(100));
)";

int Fail(const char* what, const char* detail) {
    std::fprintf(stderr, "tiny-host: %s: %s\n", what, detail);
    return 1;
}

template <typename F>
F Export(void* plugin, const char* name) {
    return reinterpret_cast<F>(dlsym(plugin, name));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage", "tiny-host FOLDER RETURN-FILE");
    QApplication app(argc, argv);
    sqlite3* db = OpenOracleDatabase(QString::fromLocal8Bit(argv[1]));
    if (sqlite3_exec(db, Schema, nullptr, nullptr, nullptr) != SQLITE_OK) return Fail("schema", sqlite3_errmsg(db));

    void* plugin = dlopen(TARVELO_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    if (!plugin) return Fail("dlopen", dlerror());
    TarveloHostConnection connection{"sqlite3", db};
    Export<void (*)(void*, void*, void*)>(plugin, "DBSync")(nullptr, &connection, nullptr);
    bool enabled = false;
    {
        // The host's own queries, on its own copy of the platform classes.
        TDatabase hostDatabase(QStringLiteral("Data_Base"));
        hostDatabase.AdoptHandle(&connection);
        TF_Processar_Retorno form;
        TSpeedButton settle(&form);
        TEdit file(&form);
        TLabel kind(&form);
        TQuery rows, item;
        rows.SQL.Add("SELECT TO_NUMBER(NULL) ID FROM DUAL");
        rows.CachedUpdates = true;
        rows.Open();
        item.SQL.Add("SELECT SEQUENCIAL_ITEM_PAGAMENTO FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE ID_TITULO_PAGAR_MODALIDADE = :id");
        settle.setEnabled(false);
        file.SetText(QString::fromLocal8Bit(argv[2]));
        form.b_processa = &settle;
        form.Edit2 = &file;
        form.Label8 = &kind;
        form.Q_Retorno = &rows;
        form.Q_LocalizaPagamento = &item;
        TF_Processar_Retorno* held = &form;
        try {
            Export<void (*)(TF_Processar_Retorno**)>(plugin, "ex_processar_retorno_cnab240")(&held);
        } catch (const std::exception& e) {
            return Fail("ex_processar_retorno_cnab240", e.what());
        }
        enabled = settle.isEnabled();
        std::printf("%s: %d rows, settle button %s\n", qPrintable(kind.Caption()), rows.RecordCount(), enabled ? "enabled" : "disabled");
    }
    Export<void (*)()>(plugin, "LibExit")();
    dlclose(plugin);
    if (sqlite3_close(db) != SQLITE_OK) return Fail("sqlite3_close", "a statement is still open");
    return enabled ? 0 : 1;
}
