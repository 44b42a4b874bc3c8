#pragma once
// The language dispatcher: the interface language by number, from 1.

#include <QStringList>

class TsiLangDispatcher {
public:
    explicit TsiLangDispatcher(QStringList languages) : Languages(std::move(languages)) {}
    QStringList Languages;
    int ActiveLanguage = 1;
};
