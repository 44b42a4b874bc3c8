#include "frame/U_Datamodule_Library.h"

#include "frame/DeploymentSettings.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/ui/Guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

// The parameters an own connection starts with; DBSync replaces them all.
QStringList DesignTimeParams() {
    const TDeploymentSettings settings = TDeploymentSettings::Load();
    return {"NET PROTOCOL=TNS", "OPEN MODE=READ/WRITE", "SCHEMA CACHE SIZE=8", "LANGDRIVER=BLLT1PT0",
            "SQLQRYMODE=SERVER", "SQLPASSTHRU MODE=SHARED AUTOCOMMIT", "SCHEMA CACHE TIME=-1", "MAX ROWS=-1",
            "BATCH COUNT=200", "ENABLE SCHEMA CACHE=FALSE", "SCHEMA CACHE DIR=", "ENABLE BCD=FALSE",
            "ENABLE INTEGERS=FALSE", "LIST SYNONYMS=NONE", "ROWSET SIZE=20", "BLOBS TO CACHE=6144", "BLOB SIZE=8192",
            "DEFAULT COMPANY=1", "SERVER NAME=" + settings.ServerName, "USER NAME=" + settings.UserName,
            "PASSWORD=" + settings.Password};
}

}  // namespace

// Sections are languages in the file's order, which gives their numbers.
bool TcxLocalizer::LoadFromFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return false;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EInOutError("Não foi possível ler o arquivo de tradução " + path);
    languages_.clear();
    texts_.clear();
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            languages_ << line.mid(1, line.size() - 2);
            texts_.append(QHash<QString, QString>());
        } else if (line.contains(u'=') && !texts_.isEmpty()) {
            texts_.last().insert(line.section(u'=', 0, 0).trimmed(), line.section(u'=', 1));
        }
    }
    return true;
}

QString TcxLocalizer::Translate(const QString& key) const {
    if (!Active || Language < 0 || Language >= texts_.size()) return key;
    return texts_[Language].value(key, key);
}

TDataModule_Library::TDataModule_Library() {
    Database1.DriverName = QStringLiteral("ORACLE");
    Database1.SetParams(DesignTimeParams());
    Database1.AfterConnect = [this](TDatabase& sender) { Database1AfterConnect(sender); };
    DataModuleCreate();
}

void TDataModule_Library::DataModuleCreate() {
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
    try {
        if (!cxLocalizer.LoadFromFile(path)) return;
        cxLocalizer.Language = std::min<int>(1, int(cxLocalizer.Languages().size()) - 1);
        cxLocalizer.Active = true;
    } catch (const std::exception& e) {
        // The data module is still made; the error is only shown.
        HandleException(e);
    }
}

void TDataModule_Library::Database1AfterConnect(TDatabase& Sender) {
    TQuery q(QStringLiteral("Data_Base"));
    q.SQL.Add("SET ROLE TORVA_USER IDENTIFIED BY " + TDeploymentSettings::Load().RolePassword);
    q.ExecSQL();
    q.SQL.Clear();
    q.SQL.Add("BEGIN TORVA.SET_NLS_PARAMETERS; END;");
    q.ExecSQL();
    q.SQL.Clear();
    q.SQL.Add("BEGIN TORVA.PKG_TORVA.SET_EMPRESA(:empresa); END;");
    q.ParamByName("empresa").SetAsFloat(StrToFloatDef(Sender.ParamValue("DEFAULT COMPANY"), 1));
    q.ExecSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    TQuery q(QStringLiteral("Data_Base"));
    q.SQL.Add("BEGIN TORVA.PKG_TORVA.SET_EMPRESA(:empresa); END;");
    q.ParamByName("empresa").SetAsFloat(codigo_empresa);
    q.ExecSQL();
}
