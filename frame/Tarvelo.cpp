#include "frame/Tarvelo.h"

#include "frame/U_Datamodule_Library.h"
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

}  // namespace

void LibInit() {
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

void LibExit() {
    TF_Erro* erro = F_Erro;
    F_Erro = nullptr;
    erro->Free();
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
