#include "retorno/U_ProcessarRetornoSantander.h"

#include "retorno/U_ProcessarRetornoCNAB240.h"

namespace {

// Only "00", in any of the five codes, accepts; an item scheduled ("BD")
// is neither paid nor refused.
TVeredito Pago(int, const QStringList& ocorrencias) {
    if (ocorrencias.join(QString()).isEmpty()) return TVeredito::Nenhum;
    if (ocorrencias.contains(u"00")) return TVeredito::Aceito;
    return ocorrencias.contains(u"BD") ? TVeredito::Nenhum : TVeredito::Rejeitado;
}

}  // namespace

const TLeitorRetorno& LeitorSantander() {
    static const TLeitorRetorno leitor = [] {
        TLeitorRetorno santander = LeitorCNAB240();
        santander.Arquivo.BancoDoLeitor = QStringLiteral("033");
        santander.Arquivo.CodigoRemessa = QStringLiteral("1");
        santander.Comentario = QString();
        // The bank of every segment but A is the file's own.
        santander.Segmentos = {
            // segment, seu número, name, bank, agency, digit, account, digit, document, paid, due, payment date
            {u'A', {74, 93}, {44, 73}, {21, 23}, {24, 28}, {29, 29}, {30, 41}, {42, 42}, {120, 134}, {163, 177}, {94, 101}, {155, 162}},
            {u'I', {136, 155}, {33, 72}, {1, 3}, {}, {}, {}, {}, {113, 127}, {113, 127}, {128, 135}, {128, 135}, TResumo::Fornecedor},
            {u'J', {183, 202}, {62, 91}, {1, 3}, {}, {}, {}, {}, {100, 114}, {153, 167}, {92, 99}, {145, 152}, TResumo::Fornecedor},
            {u'O', {123, 142}, {62, 91}, {1, 3}, {}, {}, {}, {}, {108, 122}, {108, 122}, {92, 99}, {100, 107}, TResumo::Fornecedor},
            {u'N', {18, 37}, {58, 87}, {1, 3}, {}, {}, {}, {}, {96, 110}, {96, 110}, {88, 95}, {88, 95}},
        };
        santander.LetrasDoTipo = QString();
        santander.Veredito = Pago;
        santander.SemPagamento = {QStringLiteral("00000000")};
        santander.GravaAgendamento = false;
        santander.TipoRetorno = TipoPelosPagamentos;
        // A scheduling confirmation leaves the caption as it is.
        santander.Titulo = [](const TLeitura& leitura) { return leitura.ComPagamento ? TituloPagamentos(leitura) : QString(); };
        // A scheduling confirmation settles nothing.
        santander.PodeProcessar = [](const TLeitura& leitura) { return leitura.PagamentoAProcessar; };
        return santander;
    }();
    return leitor;
}

// As Itaú's: a scheduling confirmation's kind until the reading says otherwise.
void ProcessarRetornoSantander(TF_Processar_Retorno*& F_Processar_Retorno) {
    F_Processar_Retorno->TipoRetorno = 1;
    ExecutaRetorno(LeitorSantander(), *F_Processar_Retorno);
}
