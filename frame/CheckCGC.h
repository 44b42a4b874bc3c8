#pragma once
// The CNPJ of a company: 14 digits, the last two its check digits.

#include "frame/CheckDocumento.h"

class TCheckCGC : public TCheckDocumento {
public:
    bool ValidaNumero(const QString& Texto) const override;
};
