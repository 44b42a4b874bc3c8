#pragma once
// The frame the CPF and CNPJ checks share: a number as typed, and whether
// its check digits hold. A host form's resource starts Valid as true, which
// matches the empty number.

#include <QString>
#include <span>

class TCheckDocumento {
public:
    virtual ~TCheckDocumento() = default;

    const QString& Numero() const { return Numero_; }
    // Checks only a number that differs from the one held.
    void SetNumero(const QString& Valor);
    bool Valid = true;

    virtual bool ValidaNumero(const QString& Texto) const = 0;

protected:
    // Characters outside the allowed set fail at once; no digit or letter at
    // all passes; otherwise they must number the weights of the second check
    // digit plus one, a letter (in either case, valued as its capital's code
    // minus 48, as "0" to "9" are) only among the first `Letras`, and each
    // check digit is the weighted sum mod 11, mod 10.
    static bool ConfereDigitos(const QString& Texto, bool (*Permitido)(QChar), int Letras, std::span<const int> Pesos1,
                               std::span<const int> Pesos2);

private:
    QString Numero_;
};
