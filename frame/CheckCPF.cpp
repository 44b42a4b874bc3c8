#include "frame/CheckCPF.h"

namespace {

bool PermitidoCPF(QChar c) { return c == u' ' || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9'); }

// Ascending weights; the second check digit weighs the digits from the second on.
constexpr int Pesos1[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr int Pesos2[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

}  // namespace

bool TCheckCPF::ValidaNumero(const QString& Texto) const { return ConfereDigitos(Texto, PermitidoCPF, 0, Pesos1, Pesos2); }
