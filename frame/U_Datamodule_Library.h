#pragma once
// The library's one data module: the database component every query runs
// on ("Data_Base"), bound by DBSync to the host's connection, and the
// language dispatcher.

#include "platform/db/Database.h"
#include "platform/lang/siLang.h"

#include <QHash>
#include <QStringList>

// The grid texts of a translation file: an INI of one section per language.
class TcxLocalizer {
public:
    // False when there is no such file; a file that cannot be read raises.
    bool LoadFromFile(const QString& path);
    QStringList Languages() const { return languages_; }
    int Language = 0;  // counted from 0
    bool Active = false;
    QString Translate(const QString& key) const;

private:
    QStringList languages_;
    QList<QHash<QString, QString>> texts_;
};

class TDataModule_Library {
public:
    TDataModule_Library();

    TsiLangDispatcher siLangDispatcher_Main{{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}};
    TDatabase Database1{QStringLiteral("Data_Base")};
    TcxLocalizer cxLocalizer;

    void DataModuleCreate();
    void Database1AfterConnect(TDatabase& Sender);
    void SetEmpresa(double codigo_empresa);
};

extern TDataModule_Library* DataModule_Library;
