#include "retorno/U_ProcessarRetornoItau.h"

#include "retorno/U_ProcessarRetornoCNAB240.h"

namespace {

// A segment N of each tax form Itaú writes, at the columns and width it
// writes the form's amounts and dates: the tax, the total, due and paid.
TSegmentoRetorno SegmentoN(QStringList formas, TColunas documento, TColunas pago, TColunas vencimento, TColunas pagamento) {
    return {.Segmento = u'N', .SeuNumero = {196, 215}, .Fornecedor = {166, 195}, .Banco = {1, 3}, .ValorDocumento = documento,
            .ValorPagamento = pago, .Vencimento = vencimento, .Pagamento = pagamento, .Variante = {18, 19},
            .Variantes = std::move(formas)};
}

// A payment detail ("00") is paid; a scheduling detail is accepted by "BD".
TVeredito PagoOuAgendado(int, const QStringList& ocorrencias) {
    if (ocorrencias.join(QString()).isEmpty()) return TVeredito::Nenhum;
    return ocorrencias.contains(u"00") || ocorrencias.contains(u"BD") ? TVeredito::Aceito : TVeredito::Rejeitado;
}

}  // namespace

const TLeitorRetorno& LeitorItau() {
    static const TLeitorRetorno leitor = [] {
        TLeitorRetorno itau = LeitorCNAB240();
        itau.Arquivo.BancoDoLeitor = QStringLiteral("341");
        // Itaú writes a segment B after a bill's J-52 too.
        for (TComplemento& c : itau.Arquivo.Complementos)
            if (c.Segmento == u'B') c.De += u'J';
        itau.Comentario = QStringLiteral("/*PRG# 7327*/");
        itau.Segmentos = {
            // segment, seu número, name, bank, agency, digit, account, digit, document, paid, due, payment date
            {u'A', {74, 93}, {44, 73}, {21, 23}, {24, 28}, {29, 29}, {30, 41}, {42, 42}, {120, 134}, {163, 177}, {94, 101}, {155, 162}},
            {u'J', {183, 202}, {62, 91}, {18, 20}, {}, {}, {}, {}, {100, 114}, {153, 167}, {92, 99}, {145, 152}, TResumo::Fornecedor},
            {u'O', {175, 194}, {66, 95}, {18, 20}, {38, 41}, {}, {42, 48}, {}, {122, 136}, {122, 136}, {96, 103}, {137, 144},
             TResumo::Conta, 341},
            SegmentoN({"02", "03"}, {64, 77}, {106, 119}, {120, 127}, {128, 135}),  // DARF, DARF Simples
            SegmentoN({"05"}, {83, 96}, {125, 138}, {139, 146}, {147, 154}),        // GARE
            SegmentoN({"07", "08"}, {67, 80}, {95, 108}, {109, 116}, {117, 124}),  // IPVA, DPVAT
            SegmentoN({}, {44, 57}, {86, 99}, {100, 107}, {100, 107}),              // GPS and any other form
        };
        // A J-52 counts, and carries a name where a J has its seu número.
        itau.Ignora = nullptr;
        itau.SemItem = ComplementoJ52;
        itau.LetrasDoTipo = QString();
        itau.Veredito = PagoOuAgendado;
        itau.SemPagamento = {QStringLiteral("00000000")};
        itau.GravaAgendamento = false;
        itau.TipoRetorno = TipoPelosPagamentos;
        // The caption is that of the last detail, paid or scheduled.
        itau.Titulo = [](const TLeitura& leitura) {
            if (!leitura.ComDetalhe) return QString();
            return leitura.UltimoComPagamento ? TituloPagamentos(leitura) : TituloAgendamento(leitura);
        };
        // A scheduling confirmation is settled only when an item came back refused.
        itau.PodeProcessar = [](const TLeitura& leitura) { return leitura.PagamentoAProcessar || leitura.Rejeitado; };
        return itau;
    }();
    return leitor;
}

// The kind is a scheduling confirmation's until the reading says otherwise,
// a file it cannot open or refuses included.
void ProcessarRetornoItau(TF_Processar_Retorno*& F_Processar_Retorno) {
    F_Processar_Retorno->TipoRetorno = 1;
    ExecutaRetorno(LeitorItau(), *F_Processar_Retorno);
}
