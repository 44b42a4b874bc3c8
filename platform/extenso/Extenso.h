#pragma once
// The amount in words in Portuguese, as cheques, receipts and duplicatas
// print it: lower case, from integer cents, empty for 0 and from one
// trillion up. The currency words are the component's properties.

#include <QString>

// Cents of an amount, to the nearest cent.
qint64 CentavosDe(double valor);

class TExtenso {
public:
    QString Unidade = QStringLiteral("real");
    QString Unidades = QStringLiteral("reais");
    QString Centavo = QStringLiteral("centavo");
    QString Centavos = QStringLiteral("centavos");

    QString GetExtenso(qint64 centavos) const;
    QString GetExtenso(double valor) const { return GetExtenso(CentavosDe(valor)); }

    // Setting the value recomputes the text.
    double Value() const { return value_; }
    void SetValue(double valor);
    const QString& Text() const { return text_; }

private:
    double value_ = 0;
    QString text_;
};
