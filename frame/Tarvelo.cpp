#include "frame/Tarvelo.h"

#include "frame/U_Datamodule_Library.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "frame/forms/C_PesquisaGlobal5.h"
#include "frame/forms/C_PesquisaGlobal5Report.h"
#include "frame/U_Erro.h"
#include "frame/U_RotinasBD.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/oracle/OracleDialect.h"
#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"

namespace Tarvelo {

namespace {

// The functions of the host's packages that every export's forms call.
const QStringList FuncoesDeQualquerExportacao{"TORVA.PKG_TORVA.GET_EMPRESA", "TORVA.PKG_TORVA.GET_NO_INSERT",
                                              "TORVA.PKG_TORVA.GET_NO_UPDATE", "TORVA.PKG_TORVA.GET_NO_DELETE",
                                              "TORVA.PERMISSAO_EMPRESA"};

int LanguageOf(const TDatabase& db) {
    bool ok = false;
    const int language = db.ParamValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    return ok ? language : 1;
}

// The global goes empty before its form is freed.
template <typename F>
void Libera(F*& global) {
    F* form = global;
    global = nullptr;
    form->Free();
}

}  // namespace

void LibInit() {
    F_PesquisaGlobal = CreateForm<TF_PesquisaGlobal>(Application().Owner());
    F_PesquisaGlobal2 = CreateForm<TF_PesquisaGlobal2>(Application().Owner());
    F_PesquisaGlobal5 = CreateForm<TF_PesquisaGlobal5>(Application().Owner());
    F_PesquisaGlobal5Report = CreateForm<TF_PesquisaGlobal5Report>(Application().Owner());
    F_Erro = new TF_Erro(Application().Owner());
    DataModule_Library = new TDataModule_Library;
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
}

// A bind the database cannot serve is refused before the session rows are
// read: the library is left unbound and the host's rows as they were.
void DBSync(const TarveloHostConnection* handle) {
    Application().Owner();
    SetExceptionHandler([](const std::exception& e) { F_Erro->Translate(nullptr, e); });
    TDatabase& db = DataModule_Library->Database1;
    while (db.DataSetCount() > 0) db.DataSets(db.DataSetCount() - 1).Close();
    db.Close();
    try {
        db.AdoptHandle(handle);
        const QStringList lacking = db.Connection().Lacking(OracleSchemas(), FuncoesDeQualquerExportacao);
        if (!lacking.isEmpty())
            throw EDatabaseError(QStringLiteral("DBSync: o banco de dados entregue não tem o que a biblioteca usa: %1. "
                                                "Nada foi vinculado.")
                                     .arg(lacking.join(QStringLiteral(", "))));
        const QString text = LeSessaoBDE();
        db.DetachHandle();
        db.SetParams(text.split(u'\n', Qt::SkipEmptyParts));
        db.AdoptHandle(handle);
    } catch (...) {
        db.DetachHandle();
        throw;
    }
    DataModule_Library->siLangDispatcher_Main.ActiveLanguage = LanguageOf(db);
}

// The multi-select search stays with the application object until unload.
void LibExit() {
    Libera(F_PesquisaGlobal);
    Libera(F_PesquisaGlobal2);
    Libera(F_PesquisaGlobal5);
    Libera(F_Erro);
    TDataModule_Library* dataModule = DataModule_Library;
    DataModule_Library = nullptr;
    delete dataModule;
    SetExceptionHandler({});
}

void ShowForm(TForm* form, bool modal) {
    const TDateTime serverTime = DataServidor();
    const TDateTime localTime = Now();
    if (!modal) return form->Show();
    if (serverTime - 0.125 > localTime || serverTime + 0.125 < localTime)
        MessageDlg(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                   TMsgDlgType::mtWarning, mbOK);
    else
        form->ShowModal();
    form->Free();
}

}  // namespace Tarvelo
