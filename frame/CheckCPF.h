#pragma once
// The CPF of a person: 11 digits, the last two its check digits.

#include "frame/CheckDocumento.h"

class TCheckCPF : public TCheckDocumento {
public:
    bool ValidaNumero(const QString& Texto) const override;
};
