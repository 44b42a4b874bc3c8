#include "retorno/U_ProcessarRetornoHSBC.h"

#include "retorno/U_ProcessarRetornoCNAB240.h"

namespace {

// In a consistency return "BD" accepts, in a payment return "00".
TVeredito PrimeiraOcorrencia(int tipoRetorno, const QStringList& ocorrencias) {
    if (ocorrencias[0].isEmpty()) return TVeredito::Nenhum;
    return ocorrencias[0] == (tipoRetorno == 1 ? u"BD" : u"00") ? TVeredito::Aceito : TVeredito::Rejeitado;
}

}  // namespace

const TLeitorRetorno& LeitorHSBC() {
    static const TLeitorRetorno leitor = [] {
        TLeitorRetorno hsbc = LeitorCNAB240();
        hsbc.Arquivo.BancoDoLeitor = QStringLiteral("399");
        hsbc.Arquivo.ServicoLote = {10, 11};
        hsbc.Arquivo.SegmentosPassados << QStringLiteral("N") << QStringLiteral("O");
        hsbc.Comentario = QStringLiteral("/*PRG# 7328*/");
        hsbc.TipoRetornoNoCabecalho = {181, 181};
        // An amount is its last 13 digits; a transfer is found by columns 74-89 in both segments.
        hsbc.Segmentos = {
            {.Segmento = u'A', .SeuNumero = {74, 89}, .Fornecedor = {44, 73}, .Banco = {21, 23}, .Agencia = {24, 28},
             .Conta = {30, 41}, .DigitoConta = {42, 42}, .ValorDocumento = {122, 134}, .ValorPagamento = {122, 134},
             .Vencimento = {94, 101}, .Pagamento = {94, 101}},
            {.Segmento = u'J', .SeuNumero = {183, 202}, .Fornecedor = {62, 91}, .Banco = {18, 20}, .ValorDocumento = {155, 167},
             .ValorPagamento = {155, 167}, .Vencimento = {92, 99}, .Pagamento = {145, 152}, .Resumo = TResumo::Fornecedor,
             .SeuNumeroTransferencia = {74, 89}},
        };
        // A J-52 counts, and carries a name where a J has its seu número.
        hsbc.Ignora = nullptr;
        hsbc.SemItem = ComplementoJ52;
        hsbc.Ocorrencias = {{{231, 232}}};
        hsbc.LetrasDoTipo = QString();
        hsbc.ServicoTransferencia = QStringLiteral("50");
        hsbc.LocalizaTransferencias = true;
        hsbc.Veredito = PrimeiraOcorrencia;
        hsbc.SemPagamento = {QStringLiteral("00000000")};
        hsbc.GravaAgendamento = false;
        hsbc.TipoRetorno = TipoDoCabecalho;
        hsbc.Titulo = [](const TLeitura& leitura) {
            return leitura.TipoRetorno == 1 ? QStringLiteral("Consistência de Arquivo") : TituloPagamentos(leitura);
        };
        // A consistency return is settled only when the bank refused an item.
        hsbc.PodeProcessar = ProcessaForaDoAgendamento;
        return hsbc;
    }();
    return leitor;
}

void ProcessarRetornoHSBC(TF_Processar_Retorno*& F_Processar_Retorno) { ExecutaRetorno(LeitorHSBC(), *F_Processar_Retorno); }
