#include "retorno/U_ProcessarRetornoREAL.h"

#include "retorno/U_ProcessarRetornoCNAB240.h"

namespace {

// "00" and "BD" accept alike; AGENDAMENTO is never written.
TVeredito AceitoOuAgendado(int, const QStringList& ocorrencias) {
    if (ocorrencias[0].isEmpty()) return TVeredito::Nenhum;
    return ocorrencias[0] == u"00" || ocorrencias[0] == u"BD" ? TVeredito::Aceito : TVeredito::Rejeitado;
}

}  // namespace

const TLeitorRetorno& LeitorReal() {
    static const TLeitorRetorno leitor = [] {
        TLeitorRetorno real = LeitorCNAB240();
        real.Arquivo.BancoDoLeitor = QStringLiteral("356");
        real.Comentario = QStringLiteral("/*PRG #7967*/");
        // Real pays on the date it was sent for: the amount and date of the remittance.
        TSegmentoRetorno& a = real.Segmentos[0];
        a.ValorDocumento = a.ValorPagamento = {120, 134};
        a.Pagamento = {94, 101};
        // A J-52 counts, and carries a name where a J has its seu número.
        real.Ignora = nullptr;
        real.SemItem = ComplementoJ52;
        real.LetrasDoTipo = QString();
        real.Veredito = AceitoOuAgendado;
        real.GravaAgendamento = false;
        return real;
    }();
    return leitor;
}

void ProcessarRetornoReal(TF_Processar_Retorno*& F_Processar_Retorno) { ExecutaRetorno(LeitorReal(), *F_Processar_Retorno); }
