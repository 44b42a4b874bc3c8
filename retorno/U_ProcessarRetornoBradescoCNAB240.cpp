#include "retorno/U_ProcessarRetornoBradescoCNAB240.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"

const TLeitorRetorno& LeitorBradescoCNAB240() {
    static const TLeitorRetorno leitor = [] {
        TLeitorRetorno bradesco = LeitorCNAB240();
        bradesco.Arquivo.BancoDoLeitor = QStringLiteral("237");
        // Whatever its movement column holds, a J of "52" is no payment detail.
        bradesco.Ignora = ComplementoJ52;
        bradesco.NumeroSemZeros = true;
        return bradesco;
    }();
    return leitor;
}


double ValorSomenteNumeros(const QString& Texto) { return StrToFloatDef(SoNumeros(Texto), 0); }

void ProcessarRetornoBradescoCNAB240(TF_Processar_Retorno*& F_Processar_Retorno) {
    ExecutaRetorno(LeitorBradescoCNAB240(), *F_Processar_Retorno);
}
