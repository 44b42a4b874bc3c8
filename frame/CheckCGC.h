#pragma once
// The CNPJ of a company: 14 characters, the last two its check digits. The
// first 12, the root and the order, are digits or, since July 2026, capital
// letters; a letter typed in lower case is the same letter.

#include "frame/CheckDocumento.h"

class TCheckCGC : public TCheckDocumento {
public:
    bool ValidaNumero(const QString& Texto) const override;
};
