#include "retorno/U_ProcessarRetornoBrasil.h"

#include "retorno/U_ProcessarRetornoCNAB240.h"

// The CNAB 240 reader for the returns of bank 001 only.
const TLeitorRetorno& LeitorBrasil() {
    static const TLeitorRetorno leitor = [] {
        TLeitorRetorno brasil = LeitorCNAB240();
        brasil.Arquivo.BancoDoLeitor = QStringLiteral("001");
        return brasil;
    }();
    return leitor;
}

void ProcessarRetornoBrasil(TF_Processar_Retorno*& F_Processar_Retorno) {
    ExecutaRetorno(LeitorBrasil(), *F_Processar_Retorno);
}
