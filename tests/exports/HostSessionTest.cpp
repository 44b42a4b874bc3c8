// A host's session with the plug-in: the host binds its handle, calls one
// export of each family and closes the handle as the product's host does.

#include "hostsim/DemoData.h"
#include "hostsim/DemoReturns.h"
#include "hostsim/EnvioPagamento.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/Impressos.h"
#include "hostsim/ProcessarRetorno.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace {

// The texts of the statements open on the handle, one a line.
std::string OpenStatements(sqlite3* db) {
    std::string texts;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s)) texts += sqlite3_sql(s) + std::string("\n");
    return texts;
}

template <typename F>
F Procedure(void* plugin, const char* name) {
    auto* procedure = reinterpret_cast<F>(dlsym(plugin, name));
    if (!procedure) ADD_FAILURE() << "the plug-in lacks " << name;
    return procedure;
}

// Its code goes with the plug-in; the windows it owns go with it.
void FreeForm(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name)) return delete w;
    ADD_FAILURE() << "no form " << name;
}

struct TFamily {
    const char* name;
    std::function<void(void* plugin)> run;
};

// Each export is called with the host's objects made as the host makes them.
// The host's own queries run on its own "Data_Base" for the job alone, so
// whatever stays on the handle after it is the plug-in's.
TEST(HostSession, EveryExportLeavesTheHandleAsItFoundItAndTheHandleCloses) {
    QTemporaryDir pasta;
    auto host = THostDatabase::Create(pasta.path());
    FillDemoData(*host, pasta.path());
    host->Exec("INSERT INTO TORVA.TORVA_SESSION VALUES ('*BDE*DEFAULT COMPANY', 1, '1'), ('*BDE*LANGUAGE', 2, '1')");
    // Messages take their default answers; the boleto's printer is chosen.
    qputenv("TARVELO_SCRIPTED_ANSWERS", "print");
    qputenv("TARVELO_PRINT_FOLDER", QFile::encodeName(pasta.path()));
    void* plugin = dlopen(TARVELO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    TarveloHostConnection connection = host->Connection();
    Procedure<void (*)(void*, void*, void*)>(plugin, "DBSync")(nullptr, &connection, nullptr);
    EXPECT_EQ(OpenStatements(host->Handle()), "") << "DBSync";

    using TModalExport = void (*)(void*, std::uintptr_t);
    const TFamily families[] = {
        {"remittance",
         [&](void* p) {
             THostEnvioPagamento envio;
             ASSERT_TRUE(envio.Posiciona(3));
             TF_Enviar_Pagamento_Banco* e = &envio.Envio;
             TF_Enviar_Pagamento_Banco_Senha* s = &envio.Senha;
             Procedure<void (*)(TF_Enviar_Pagamento_Banco**, TF_Enviar_Pagamento_Banco_Senha**)>(
                 p, "ex_gera_pagamento_eletronico_bradescocnab240")(&e, &s);
         }},
        {"return",
         [&](void* p) {
             const QList<TSentRemittance> sent = SentRemittances(host->Connection());
             ASSERT_EQ(sent.size(), 1);
             const TBankAnswer answer = BankAnswersOf(sent[0]).back();
             AnswerRemittance(sent[0], answer);
             THostProcessarRetorno retorno;
             retorno.Escolhe(answer.file);
             TF_Processar_Retorno* form = &retorno.Form;
             Procedure<void (*)(TF_Processar_Retorno**)>(p, ReturnExportOf(sent[0].bank, sent[0].layout))(&form);
             EXPECT_FALSE(retorno.Form.Q_Retorno->IsEmpty());
         }},
        {"credit form",
         [&](void* p) {
             Procedure<TModalExport>(p, "Ex_F_Identificacao_Credito")(nullptr, 0);
             FreeForm("F_Identificacao_Credito");
         }},
        {"cheque form",
         [&](void* p) {
             Procedure<TModalExport>(p, "ex_impressao_cheque_morvent")(nullptr, 0);
             FreeForm("F_Impressao_Cheque_Morvent");
         }},
        {"boleto",
         [&](void* p) {
             THostBoletos boletos(5001, 101, std::make_shared<TImpressoraMatricial>(pasta.filePath("boleto.prn")));
             TDataSet* dados = &boletos.Q_Boleto;
             TRDprint* impressora = &boletos.RDprint;
             Procedure<void (*)(TDataSet**, TRDprint**)>(p, "ex_impressao_boleto_peskoran")(&dados, &impressora);
         }},
    };
    for (const TFamily& family : families) {
        SCOPED_TRACE(family.name);
        {
            TDatabase hostDatabase(QStringLiteral("Data_Base"));
            hostDatabase.AdoptHandle(&connection);
            family.run(plugin);
        }
        EXPECT_EQ(OpenStatements(host->Handle()), "");
    }
    EXPECT_TRUE(QFile::exists(pasta.filePath("boleto.prn")));
    EXPECT_EQ(host->Close(), SQLITE_OK);
    Procedure<void (*)()>(plugin, "LibExit")();
    EXPECT_EQ(dlclose(plugin), 0);
}

}  // namespace
