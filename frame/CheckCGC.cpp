#include "frame/CheckCGC.h"

namespace {

// The blank, every character from "-" to "9" ("-", ".", "/" and the digits)
// and the letters, which only the root and the order may hold.
bool PermitidoCGC(QChar c) {
    return c == u' ' || (c >= u'-' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

constexpr int Letras = 12;
constexpr int Pesos1[] = {6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr int Pesos2[] = {5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};

}  // namespace

bool TCheckCGC::ValidaNumero(const QString& Texto) const {
    return ConfereDigitos(Texto, PermitidoCGC, Letras, Pesos1, Pesos2);
}
