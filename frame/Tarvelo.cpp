#include "frame/Tarvelo.h"

#include "frame/U_Datamodule_Library.h"
#include "frame/forms/C_PesquisaGlobal.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "frame/forms/C_PesquisaGlobal5.h"
#include "frame/forms/C_PesquisaGlobal5Report.h"
#include "frame/U_Erro.h"
#include "frame/U_RotinasBD.h"
#include "platform/core/DateTime.h"
#include "platform/db/DataSet.h"
#include "platform/ui/Form.h"
#include "platform/ui/Guard.h"

namespace Tarvelo {

namespace {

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

void DBSync(const TarveloHostConnection* handle) {
    Application().Owner();
    SetExceptionHandler([](const std::exception& e) { F_Erro->Translate(nullptr, e); });
    TDatabase& db = DataModule_Library->Database1;
    while (db.DataSetCount() > 0) db.DataSets(db.DataSetCount() - 1).Close();
    db.Close();
    db.AdoptHandle(handle);
    const QString text = LeSessaoBDE();
    db.DetachHandle();
    db.SetParams(text.split(u'\n', Qt::SkipEmptyParts));
    db.AdoptHandle(handle);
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
