#include "frame/CheckDocumento.h"

#include <array>

namespace {

// Room for the digits of the longest document, the CNPJ: on the stack, which takes the check
// from 175 to 38 M instructions of bench_remessa_bradesco_cnab240 n:10000's 17,634 M (callgrind).
using TDigitos = std::array<int, 14>;

int DigitoVerificador(const TDigitos& digitos, std::span<const int> pesos) {
    int soma = 0;
    for (size_t i = 0; i < pesos.size(); ++i) soma += digitos[i] * pesos[i];
    return soma % 11 % 10;
}

}  // namespace

void TCheckDocumento::SetNumero(const QString& Valor) {
    if (Valor == Numero_) return;
    Numero_ = Valor;
    Valid = ValidaNumero(Valor);
}

bool TCheckDocumento::ConfereDigitos(const QString& Texto, bool (*Permitido)(QChar), std::span<const int> Pesos1,
                                     std::span<const int> Pesos2) {
    const size_t n = Pesos2.size() + 1;
    TDigitos digitos;
    Q_ASSERT(n <= digitos.size());
    size_t lidos = 0;
    for (const QChar c : Texto) {
        if (!Permitido(c)) return false;
        if (c < u'0' || c > u'9') continue;
        // More digits than the document has fail, whatever comes after them.
        if (lidos == n) return false;
        digitos[lidos++] = c.unicode() - u'0';
    }
    if (lidos == 0) return true;
    if (lidos != n) return false;
    return digitos[n - 2] == DigitoVerificador(digitos, Pesos1) && digitos[n - 1] == DigitoVerificador(digitos, Pesos2);
}
