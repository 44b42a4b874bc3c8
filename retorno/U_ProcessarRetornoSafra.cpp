#include "retorno/U_ProcessarRetornoSafra.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "retorno/U_RetornoPagamento.h"

#include <algorithm>

namespace {

// The statuses of a paid item and of a rejected one, which carries the
// bank's codes; any other status is no verdict.
const QString Paga = QStringLiteral("00");
const QStringList Rejeicoes = {"11", "12", "13", "14", "15", "16", "19", "20", "21"};

// A transfer is found by its item number at 121-135; a payment item by the
// reference, unless the reference is zero or blank, the record is of kind
// "A", or it is of kind "K" with status 11. Every line decides for itself:
// one with no lookup is not found.
TReferencia ReferenciaSafra(const TLinhaRetorno& linha) {
    const TNumeroItem n = LeNumeroItem(linha, "SEU_NUMERO", {38, 62}, u"DT", true);
    if (n.Letra.isNull()) RecusaCampo(linha, "TIPO", {38, 38}, QStringLiteral("a letra D ou T"));
    const double referencia = n.Numero.isEmpty() ? 0 : StrToFloat(n.Numero);
    TReferencia r{std::nullopt, n.SemZeros()};
    if (n.Letra == u'T') {
        r.Tipo = TTipoItem::Transferencia;
        r.Marca = QStringLiteral("X");  // a transfer has no modality
        const TNumeroItem t = LeNumeroItem(linha, "NUMERO_TRANSFERENCIA", {121, 135}, {}, true);
        if (const double transferencia = t.Numero.isEmpty() ? 0 : StrToFloat(t.Numero); transferencia > 0) r.Sequencial = transferencia;
        return r;
    }
    r.Marca = n.Letra;
    const QString tipo = CampoBruto(linha.Texto, {108, 108});
    const bool semItem = tipo == u"A" || (tipo == u"K" && CampoBruto(linha.Texto, {109, 110}) == u"11");
    if (referencia > 0 && !semItem) r.Sequencial = referencia;
    return r;
}

// A rejection carries the status itself, the first code and up to three
// further codes of three characters each; a paid item "00" in all five;
// any other status is shown alone.
QStringList OcorrenciasSafra(const TLinhaRetorno& linha) {
    QStringList ocorrencias(5, Paga);
    const QString situacao = LeCodigo(linha, "SITUACAO", {109, 110});
    if (situacao == Paga) return ocorrencias;
    ocorrencias[0] = situacao;
    if (!Rejeicoes.contains(situacao)) return ocorrencias;
    ocorrencias[1] = LeCodigo(linha, "IR2", {166, 168}, 2);
    // The further codes follow one another from the first character of 169-273 that is not blank.
    constexpr TColunas demais{169, 273};
    const QStringView texto = Vista(linha.Texto, demais);
    const auto primeiro = std::find_if(texto.begin(), texto.end(), [](QChar ch) { return ch != u' '; });
    const int inicio = demais.De + int(primeiro - texto.begin());
    static const char* const nomes[] = {"IR3", "IR4", "IR5"};
    for (int i = 0; i < 3 && inicio + 3 * i <= demais.Ate; ++i) {
        const TColunas colunas{inicio + 3 * i, std::min(inicio + 3 * i + 2, demais.Ate)};
        if (const QString codigo = LeCodigo(linha, nomes[i], colunas, 2); !codigo.isEmpty()) ocorrencias[2 + i] = codigo;
    }
    return ocorrencias;
}

// By the status alone: a rejected item's further codes say why, not whether.
TVeredito VereditoSafra(int, const QStringList& ocorrencias) {
    if (ocorrencias[0] == Paga) return TVeredito::Aceito;
    return Rejeicoes.contains(ocorrencias[0]) ? TVeredito::Rejeitado : TVeredito::Nenhum;
}

TLeitorRetorno NovoLeitor() {
    TLeitorRetorno leitor;
    leitor.Arquivo = {.Leiaute = QStringLiteral("Safra de 400 colunas"),
                      .Largura = 400,
                      .TipoRegistro = {1, 1},
                      .TipoCabecalho = QStringLiteral("0"),
                      .TipoTrailer = QStringLiteral("9"),
                      .CodigoArquivo = {2, 2},
                      .CodigoRetorno = QStringLiteral("2"),
                      .CodigoRemessa = QStringLiteral("1"),
                      .Banco = {77, 79},
                      .BancoDoLeitor = QStringLiteral("422"),
                      .TipoDetalhe = QStringLiteral("1"),
                      .Segmento = {108, 108},
                      .RegistrosNoTrailer = {395, 400}};
    leitor.Comentario = QStringLiteral("/*PRG# 7327*/");
    const TSegmentoRetorno comum{.Fornecedor = {296, 325}, .Vencimento = {147, 152}, .Resumo = TResumo::Nenhum,
                                 .Cgc = {63, 76}, .NumeroTitulo = {80, 89}, .Datas = TFormatoData::DDMMAA_2000};
    const auto kind = [&](QChar tipo, TColunas banco, TColunas agencia, TColunas conta, TResumo resumo, TColunas documento,
                          TColunas pago, TColunas pagamento) {
        TSegmentoRetorno s = comum;
        s.Segmento = tipo;
        s.Banco = banco, s.Agencia = agencia, s.Conta = conta, s.Resumo = resumo;
        s.ValorDocumento = documento, s.ValorPagamento = pago, s.Pagamento = pagamento;
        return s;
    };
    TSegmentoRetorno avulso = comum;  // no account, no amounts, no payment date
    avulso.Segmento = u'A';
    leitor.Segmentos = {
        // kind, bank, agency, account, summary, document, paid, payment date
        kind(u'C', {127, 129}, {346, 352}, {353, 362}, TResumo::ContaSemDigitos, {153, 165}, {153, 165}, {}),
        kind(u'L', {247, 249}, {250, 256}, {260, 269}, TResumo::ContaSemDigitos, {153, 165}, {218, 230}, {385, 390}),
        kind(u'K', {}, {}, {}, TResumo::Fornecedor, {358, 370}, {358, 370}, {371, 376}),
        avulso,
    };
    leitor.LocalizaTransferencias = true;
    leitor.ReferenciaDaLinha = ReferenciaSafra;
    leitor.LeOcorrencias = OcorrenciasSafra;
    leitor.CodigosDoBanco = false;
    leitor.Veredito = VereditoSafra;
    leitor.SemPagamento = {QStringLiteral("000000"), QString()};
    leitor.RejeicaoSemPagamento = false;
    leitor.GravaAgendamento = false;
    leitor.Completa = [](TQuery& retorno, const QString&, const TSegmentoRetorno&) {
        retorno.FieldByName("FORMA_PAGAMENTO").SetAsInteger(0);
    };
    // The layout says no kind of return: a Safra file is a payment
    // confirmation, whatever an earlier reading on the form left.
    leitor.TipoRetorno = SempreTipoPagamentos;
    return leitor;
}

}  // namespace

const TLeitorRetorno& LeitorSafra() {
    static const TLeitorRetorno leitor = NovoLeitor();
    return leitor;
}

void ProcessarRetornoSafra(TF_Processar_Retorno*& F_Processar_Retorno) { ExecutaRetorno(LeitorSafra(), *F_Processar_Retorno); }
