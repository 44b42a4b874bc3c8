#include "frame/DeploymentSettings.h"
#include "frame/Tarvelo.h"
#include "frame/U_Datamodule_Library.h"
#include "frame/U_Erro.h"
#include "frame/U_ProcessarContabilizacaoInconsistencia.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "frame/forms/C_PesquisaGlobal5.h"
#include "frame/forms/C_PesquisaGlobal5Report.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/HostServer.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/Guard.h"
#include "platform/db/sqlite/OracleServer.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUi.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

class LibraryFrameTest : public ::testing::Test {
protected:
    LibraryFrameTest() { Tarvelo::LibInit(); }
    ~LibraryFrameTest() override {
        if (F_Erro) Tarvelo::LibExit();
        SetClock({});
        SetServerClock({});
    }

    void WriteSession(THostDatabase& db, const QList<std::tuple<const char*, int, const char*>>& rows) {
        for (const auto& [name, order, value] : rows)
            db.Exec(QStringLiteral("INSERT INTO TORVA.TORVA_SESSION VALUES ('%1', %2, %3)")
                        .arg(QString::fromUtf8(name))
                        .arg(order)
                        .arg(value ? "'" + QString::fromUtf8(value) + "'" : QStringLiteral("NULL")));
    }

    void Bind(THostDatabase& db) {
        const TarveloHostConnection connection = db.Connection();
        Tarvelo::DBSync(&connection);
    }

    TDatabase& Database1() { return DataModule_Library->Database1; }
    int Language() { return DataModule_Library->siLangDispatcher_Main.ActiveLanguage; }

    QString Scalar(const QString& sql) {
        TQuery q("Data_Base");
        q.SQL.Add(sql);
        q.Open();
        return q.Fields(0).AsString();
    }

    ScriptedUi ui;
    std::unique_ptr<THostDatabase> host = THostDatabase::Create();
};

TEST_F(LibraryFrameTest, DBSyncAdoptsTheSessionParametersAndTheLanguage) {
    WriteSession(*host, {{"*BDE*LANGUAGE", 2, "3"}, {"*BDE*DEFAULT COMPANY", 1, "5"}, {"*BDE*NADA", 3, nullptr}});
    Bind(*host);
    EXPECT_EQ(Database1().Params(), (QStringList{"DEFAULT COMPANY=5", "LANGUAGE=3", "NADA="}));
    EXPECT_EQ(Language(), 3);
    EXPECT_EQ(Database1().Handle()->handle, host->Handle());
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TORVA.TORVA_SESSION"), "0");
    EXPECT_EQ(host->Session().empresa, 1);  // adopting runs none of the own connection's statements

    TQuery open("data_base");
    open.SQL.Add("SELECT 1 FROM DUAL");
    open.Open();
    auto second = THostDatabase::Create();
    Bind(*second);  // the rows were deleted by the first call
    EXPECT_FALSE(open.Active());
    EXPECT_EQ(Database1().Params(), QStringList());
    EXPECT_EQ(Language(), 1);
    EXPECT_EQ(Database1().Handle()->handle, second->Handle());
}

// A bind the database cannot serve is refused naming what it lacks; the
// library is left unbound, even when it was bound before, and the host's
// session rows are still there for a bind that can be served.
TEST_F(LibraryFrameTest, ABindTheDatabaseCannotServeIsRefusedByNameAndLeavesNothingBound) {
    std::unique_ptr<THostServerDatabase> server;
    PGconn* fechada = PQconnectdb("host=/nada dbname=nada connect_timeout=1");
    const auto semServidor = qScopeGuard([&] { PQfinish(fechada); });
    struct Caso {
        const char* engano;
        const char* motivo;  // what the refusal names
        std::function<TarveloHostConnection()> prepara;
        bool servidor = false;
    } const casos[] = {
        {"a schema missing", "o esquema TORVA_COOP",
         [&] { host->Exec("DETACH DATABASE TORVA_COOP"); return host->Connection(); }},
        {"a package function of no arguments missing", "a função TORVA.PKG_TORVA.GET_NO_INSERT",
         [&] {
             sqlite3_create_function(host->Handle(), "TORVA$PKG_TORVA$GET_NO_INSERT", 0, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
             return host->Connection();
         }},
        {"a closed connection", "não está aberta", [&] { return TarveloHostConnection{"postgresql", fechada}; }},
        {"no orafce on the server", "a extensão orafce",
         [&] { server->Exec("DROP EXTENSION orafce CASCADE"); return server->Connection(); }, true},
        {"a schema missing on the server", "o esquema TORVA_COOP",
         [&] { server->Exec("DROP SCHEMA torva_coop CASCADE"); return server->Connection(); }, true},
        {"a package function missing on the server", "a função TORVA.PKG_TORVA.GET_NO_INSERT",
         [&] { server->Exec("DROP FUNCTION torva.\"pkg_torva$get_no_insert\""); return server->Connection(); }, true},
        {"a PGconn* handed over as sqlite3", "não é uma conexão SQLite aberta",
         [&] { return TarveloHostConnection{"sqlite3", server->Handle()}; }, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.engano);
        if (caso.servidor && TestServer().isEmpty()) continue;
        host = THostDatabase::Create();
        if (caso.servidor) server = THostServerDatabase::CopyOf(*host, TestServer());
        Bind(*host);
        const TarveloHostConnection connection = caso.prepara();
        const auto valor = [&](const char* sql) {
            QString lido;
            if (!caso.servidor) {
                host->Query(QString::fromUtf8(sql), [&](const QStringList& row) { lido = row[0]; });
                return lido;
            }
            PGresult* r = PQexec(server->Handle(), sql);
            lido = QString::fromUtf8(PQgetvalue(r, 0, 0));
            PQclear(r);
            return lido;
        };
        if (connection.handle != fechada) (caso.servidor ? server->Exec(QStringLiteral("INSERT INTO torva.torva_session VALUES ('*BDE*LANGUAGE', 1, '3')"))
                                                        : WriteSession(*host, {{"*BDE*LANGUAGE", 1, "3"}}));
        try {
            Tarvelo::DBSync(&connection);
            ADD_FAILURE() << "bound";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(caso.motivo))) << e.Message().toStdString();
        }
        EXPECT_EQ(Database1().Handle(), nullptr);
        EXPECT_FALSE(Database1().Connected());
        if (connection.handle != fechada) EXPECT_EQ(valor("SELECT COUNT(*) FROM TORVA.TORVA_SESSION"), "1");
        if (caso.servidor) EXPECT_EQ(valor("SELECT COUNT(*) FROM pg_prepared_statements"), "0");
    }
}

// A package's function the database lacks is told as a missing function.
TEST_F(LibraryFrameTest, AMissingPackageFunctionIsToldAsAFunction) {
    Bind(*host);
    try {
        Scalar("SELECT TORVA.PKG_TORVA.GET_NADA FROM DUAL");
        ADD_FAILURE() << "read";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("no such function")) << e.Message().toStdString();
    }
}

TEST_F(LibraryFrameTest, ALanguageThatIsNoIntegerFallsBackToPortuguese) {
    for (const char* value : {"x", "", "2,5"}) {
        WriteSession(*host, {{"*BDE*LANGUAGE", 1, value}});
        Bind(*host);
        EXPECT_EQ(Language(), 1) << value;
    }
}

TEST_F(LibraryFrameTest, AnOwnConnectionRunsTheRoleNlsAndCompanyStatements) {
    QTemporaryDir dir;
    THostDatabase::Create(dir.path());
    qputenv("TARVELO_ROLE_PASSWORD", "ROLE29CHARS0000000000000000XY");
    Database1().SetParams({"SERVER NAME=" + dir.path(), "DEFAULT COMPANY=7"});
    Database1().Open();
    EXPECT_EQ(Scalar("select TORVA.PKG_TORVA.GET_EMPRESA from dual"), "7");
    Database1().Close();

    Database1().SetParams({"SERVER NAME=" + dir.path(), "DEFAULT COMPANY=sete"});
    Database1().Open();
    EXPECT_EQ(Scalar("select TORVA.PKG_TORVA.GET_EMPRESA from dual"), "1");
    Database1().Close();

    qunsetenv("TARVELO_ROLE_PASSWORD");
    try {
        Database1().Open();
        ADD_FAILURE() << "connected without the role's password";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("ORA-01979"));
    }
}

TEST_F(LibraryFrameTest, LibExitFreesTheSharedObjects) {
    Bind(*host);
    Tarvelo::LibExit();
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(TDatabase::Find("Data_Base"), nullptr);
    host->Exec("SELECT 1");  // the host's connection stays open
}

TEST_F(LibraryFrameTest, TheSearchDialogsComeFirstAndTheMultiSelectOneOutlivesLibExit) {
    const QList<TForm*> criados = ChildrenOfClass<TForm>(*Application().Owner(), Qt::FindDirectChildrenOnly);
    const QList<TForm*> esperados{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_PesquisaGlobal5Report, F_Erro};
    ASSERT_GE(criados.size(), esperados.size());
    EXPECT_EQ(criados.mid(criados.size() - esperados.size()), esperados);  // in the order of creation
    for (TForm* form : esperados) EXPECT_FALSE(form->isVisible());

    QList<QObject*> liberados;
    for (TForm* form : esperados)
        QObject::connect(form, &QObject::destroyed, [&liberados](QObject* o) { liberados << o; });
    const QList<QObject*> ordem{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5, F_Erro};
    QPointer<TForm> multipla = F_PesquisaGlobal5Report;
    Tarvelo::LibExit();
    EXPECT_EQ(liberados, ordem);
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    ASSERT_FALSE(multipla.isNull());  // the application object frees it at unload
    EXPECT_EQ(F_PesquisaGlobal5Report, multipla.data());
    multipla->Free();
}

TEST_F(LibraryFrameTest, ShowFormChecksTheServersClockForAModalForm) {
    Bind(*host);
    const TDateTime local = EncodeDate(2026, 12, 15) + 0.5;
    SetClock([=] { return local; });
    struct Case {
        double serverAhead;
        bool shown;
    };
    for (const Case c : {Case{0.125, true}, Case{-0.125, true}, Case{0.125 + 1.0 / 86400, false},
                         Case{-0.125 - 1.0 / 86400, false}}) {
        SetServerClock([=] { return local + c.serverAhead; });
        auto* form = CreateForm<TForm>();
        bool shown = false, freed = false;
        form->OnShow = [&] {
            shown = true;
            QTimer::singleShot(0, form, [form] { form->Close(); });
        };
        form->OnDestroy = [&] { freed = true; };
        Tarvelo::ShowForm(form, true);
        EXPECT_EQ(shown, c.shown) << c.serverAhead;
        EXPECT_TRUE(freed);
    }
    EXPECT_EQ(ui.Script().Messages(), (QStringList(2, "Data/hora do servidor é muito diferente do computador local.")));
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtWarning);

    auto* modeless = CreateForm<TForm>();
    Tarvelo::ShowForm(modeless, false);  // the clocks do not matter
    EXPECT_TRUE(modeless->isVisible());
    modeless->Free();
}

TEST_F(LibraryFrameTest, TranslateShowsTheDatabasesWordsAndKeepsTheRawMessage) {
    Bind(*host);
    Guarded([] { throw EDatabaseError("ORA-00942: table or view does not exist"); });
    Guarded([] { throw EConvertError("'x' não é um valor inteiro válido"); });
    Guarded([] { Abort(); });
    ASSERT_EQ(ui.Script().Dialogs().size(), 2u);
    EXPECT_EQ(ui.Script().Dialogs()[0].kind, TDialogRecord::Kind::Form);
    EXPECT_EQ(ui.Script().Dialogs()[0].text, "table or view does not exist");
    EXPECT_EQ(ui.Script().Dialogs()[1].text, "'x' não é um valor inteiro válido");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "'x' não é um valor inteiro válido");

    F_Erro->Copiarinformaestcnicas1Click(nullptr);
    EXPECT_EQ(ui.Script().ClipboardText(), "****** Mensagem Exibida ******\n'x' não é um valor inteiro válido\n\n"
                                           "****** Mensagem Técnica ******\n'x' não é um valor inteiro válido\n");
    F_Erro->Memo1->SetText("");
    F_Erro->Copiarinformaestcnicas1Click(nullptr);
    EXPECT_EQ(ui.Script().ClipboardText().split('\n')[1], "");
}

TEST_F(LibraryFrameTest, AnAccountingRefusalListsAndClearsTheInconsistencies) {
    Bind(*host);
    host->Session().inconsistencias = {{"1", "46371", "T-1", "NF", "123", "Conta sem centro de custo"},
                                       {"1", "46371", "T-2", "NF", "124", "Histórico inválido"}};
    Guarded([] { throw EDatabaseError("ORA-20001: falha CTB_ONLINE na contabilização"); });
    ASSERT_EQ(ui.Script().Dialogs().size(), 1u);
    EXPECT_EQ(ui.Script().Dialogs()[0].text, "Inconsistências Contábeis");
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->RecordCount(), 2);
    EXPECT_EQ(F_ProcessarContabilizacaoInconsistencia->cxGrid1->FooterText(0), "Total:2");
    TQuickRep& relatorio = F_ProcessarContabilizacaoInconsistencia->Relatorio;
    relatorio.Prepare();
    const QString texto = relatorio.Text();
    for (const char* esperado : {"Relação Inconsistências Contabilização", "Conta sem centro de custo", "Histórico inválido",
                                 "Torva - Sistemas Corporativos - RB", "Pag.:"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_TRUE(texto.contains(F_ProcessarContabilizacaoInconsistencia->sPeriodoContabil));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), "0");
    EXPECT_TRUE(F_Erro->sMensagemTecnica.isEmpty());

    Guarded([] { throw EDatabaseError("CTB_ONLINE sem linhas"); });  // nothing recorded: nothing shown
    EXPECT_EQ(ui.Script().Dialogs().size(), 1u);
    Guarded([] { throw EDatabaseError("ctb_online"); });  // the marker is case-sensitive
    EXPECT_EQ(ui.Script().Dialogs().size(), 2u);
}

TEST_F(LibraryFrameTest, AHandlerWhoseOwnLookupFailsShowsBothErrorsAndReturns) {
    Bind(*host);
    host->Session().conexaoPerdida = true;
    Guarded([] { throw EDatabaseError("ORA-00942: table or view does not exist"); });
    Guarded([] { throw EDatabaseError("ORA-20001: falha CTB_ONLINE na contabilização"); });
    const auto& dialogos = ui.Script().Dialogs();
    ASSERT_EQ(dialogos.size(), 2u);
    for (const auto& [dialogo, original] : {std::pair{dialogos[0], "table or view does not exist"},
                                            std::pair{dialogos[1], "falha CTB_ONLINE na contabilização"}}) {
        EXPECT_EQ(dialogo.kind, TDialogRecord::Kind::Message);
        EXPECT_EQ(dialogo.type, TMsgDlgType::mtError);
        EXPECT_TRUE(dialogo.text.contains(QString::fromUtf8(original))) << dialogo.text.toStdString();
        EXPECT_TRUE(dialogo.text.contains("ORA-03113: end-of-file on communication channel")) << dialogo.text.toStdString();
    }
}

TEST_F(LibraryFrameTest, TheGridTextsComeFromTheTranslationFileBesideTheHostProgram) {
    EXPECT_FALSE(DataModule_Library->cxLocalizer.Active);  // no file: no error either
    const QString path = QCoreApplication::applicationDirPath() + "/traducaodevexpress.ini";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Spanish]\nsGroupByBox=Arrastre aqui\n[English]\nsGroupByBox=Drag here\n");
    file.close();
    TDataModule_Library* first = DataModule_Library;
    DataModule_Library = nullptr;
    delete first;
    DataModule_Library = new TDataModule_Library;
    QFile::remove(path);
    EXPECT_TRUE(DataModule_Library->cxLocalizer.Active);
    EXPECT_EQ(DataModule_Library->cxLocalizer.Language, 1);
    EXPECT_EQ(DataModule_Library->cxLocalizer.Translate("sGroupByBox"), "Drag here");  // the second, in file order
}

// The printer's wait is seconds, five when not set; a value that is not a
// sensible number of seconds is an error that says where to correct it.
TEST(DeploymentSettings, ThePrintersWaitIsANumberOfSeconds) {
    const struct {
        const char* espera;
        long long ms;  // 0: refused
    } casos[] = {{"", 5000}, {"  ", 5000}, {"8", 8000}, {"0.2", 200}, {"2,5", 2500}, {"2.5", 2500}, {" 30 ", 30000},
                 {"0", 0},   {"-5", 0},   {"5s", 0},  {"abc", 0}, {"100000", 0}};
    for (const auto& c : casos) {
        TDeploymentSettings settings;
        settings.PrinterWait = QString::fromLatin1(c.espera);
        if (c.ms > 0) {
            EXPECT_EQ(settings.PrinterWaitTime().count(), c.ms) << c.espera;
            continue;
        }
        try {
            settings.PrinterWaitTime();
            ADD_FAILURE() << "taken: " << c.espera;
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("TARVELO_PRINTER_WAIT"))) << e.what();
        }
    }
}

}  // namespace
