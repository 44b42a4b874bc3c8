#include "frame/CheckDocumento.h"

#include <vector>

namespace {

int DigitoVerificador(const std::vector<int>& digitos, std::span<const int> pesos) {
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
    std::vector<int> digitos;
    for (const QChar c : Texto) {
        if (!Permitido(c)) return false;
        if (c >= u'0' && c <= u'9') digitos.push_back(c.unicode() - u'0');
    }
    if (digitos.empty()) return true;
    const size_t n = Pesos2.size() + 1;
    if (digitos.size() != n) return false;
    return digitos[n - 2] == DigitoVerificador(digitos, Pesos1) && digitos[n - 1] == DigitoVerificador(digitos, Pesos2);
}
