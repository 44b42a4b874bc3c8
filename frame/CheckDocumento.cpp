#include "frame/CheckDocumento.h"

#include <vector>

namespace {

int DigitoVerificador(const std::vector<int>& valores, std::span<const int> pesos) {
    int soma = 0;
    for (size_t i = 0; i < pesos.size(); ++i) soma += valores[i] * pesos[i];
    return soma % 11 % 10;
}

bool Digito(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

void TCheckDocumento::SetNumero(const QString& Valor) {
    if (Valor == Numero_) return;
    Numero_ = Valor;
    Valid = ValidaNumero(Valor);
}

bool TCheckDocumento::ConfereDigitos(const QString& Texto, bool (*Permitido)(QChar), int Letras, std::span<const int> Pesos1,
                                     std::span<const int> Pesos2) {
    const size_t n = Pesos2.size() + 1;
    std::vector<int> valores(n);
    size_t lidos = 0;
    for (const QChar c : Texto) {
        if (!Permitido(c)) return false;
        const QChar maiuscula = c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c;
        const bool letra = maiuscula >= u'A' && maiuscula <= u'Z';
        if (!letra && !Digito(c)) continue;
        // More characters than the document has fail, whatever comes after them.
        if (lidos == n || (letra && lidos >= size_t(Letras))) return false;
        valores[lidos++] = maiuscula.unicode() - u'0';
    }
    if (lidos == 0) return true;
    if (lidos != n) return false;
    return valores[n - 2] == DigitoVerificador(valores, Pesos1) && valores[n - 1] == DigitoVerificador(valores, Pesos2);
}
