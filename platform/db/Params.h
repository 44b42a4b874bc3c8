#pragma once
// Statement parameters: ":name" in the text, one value per name.

#include "platform/core/DateTime.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <QVariant>

// Two names alike but for case, as QString::compare with
// Qt::CaseInsensitive finds them; plain ASCII is told apart without Qt's
// case tables, which cost a lookup of parameters or databases the most.
// ASCII by hand, with FindParam's plain compare first: saves 191 M of bench_lookup n:10000's 2,613 M at 3ea9774
bool SameName(QStringView a, QStringView b);

enum class TFieldType { ftUnknown, ftString, ftInteger, ftFloat, ftDate, ftDateTime, ftBoolean, ftBlob };

class TParam {
public:
    explicit TParam(QString name = {}) : Name(std::move(name)) {}

    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;

    void SetAsString(const QString& v) { Set(TFieldType::ftString, v); }
    void SetAsInteger(qint64 v) { Set(TFieldType::ftInteger, v); }
    void SetAsFloat(double v) { Set(TFieldType::ftFloat, v); }
    void SetAsDate(TDateTime v) { Set(TFieldType::ftDate, DateOf(v)); }
    void SetAsDateTime(TDateTime v) { Set(TFieldType::ftDateTime, v); }
    void SetAsBoolean(bool v) { Set(TFieldType::ftBoolean, v); }
    // A variant takes the type of its value unless the parameter has one.
    void SetValue(const QVariant& v);
    void Clear() { Value_ = QVariant(); }  // binds a null; keeps the type

    const QVariant& Value() const { return Value_; }
    bool IsNull() const { return Value_.isNull(); }
    QString AsString() const;
    double AsFloat() const;
    qint64 AsInteger() const;
    TDateTime AsDateTime() const { return AsFloat(); }

private:
    void Set(TFieldType type, QVariant v) {
        DataType = type;
        Value_ = std::move(v);
    }
    QVariant Value_;
};

class TParams {
public:
    int Count() const { return int(items_.size()); }
    TParam& operator[](int i) { return items_[i]; }
    const TParam& operator[](int i) const { return items_[i]; }
    // A name written in the code is read as it stands, not made a QString.
    TParam* FindParam(QAnyStringView name);
    // Raises EDatabaseError when the statement has no such parameter.
    TParam& ParamByName(QAnyStringView name);

    void Clear() { items_.clear(); }
    void Add(const QString& name) { items_.emplace_back(name); }
    // Takes the values and types of the parameters of the same names.
    void AssignValues(const TParams& other);
    // The parameters of these names, in their order, each with the value
    // and type of the one of its name it had.
    void Rename(const QStringList& names);

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    // Inline, so that a new query's parameters take no heap: saves 92 M of bench_lookup n:10000's 2,613 M at 3ea9774
    QVarLengthArray<TParam, 4> items_;
};

// A statement text with its parameters taken out: every ":name" becomes
// "?N", N its position among the distinct names in order of first
// occurrence, and "::" becomes ":". Quoted texts are left alone.
struct TParsedSql {
    QString text;
    QStringList names;
};
TParsedSql ParseSqlParams(const QString& sql);
