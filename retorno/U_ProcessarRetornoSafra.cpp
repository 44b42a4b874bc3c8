#include "retorno/U_ProcessarRetornoSafra.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "retorno/U_RetornoPagamento.h"

namespace {

double Numero(const QString& texto) { return !texto.isEmpty() && SoNumeros(texto) == texto ? StrToFloat(texto) : 0; }

// A transfer is found by its item number at 121-135; a payment item by the
// reference, unless the reference is no positive number, the record is of
// kind "A", or it is of kind "K" with status 11. Every line decides for
// itself: one with no lookup is not found.
TReferencia ReferenciaSafra(const QString& linha) {
    const double referencia = Numero(Campo(linha, {39, 62}));
    TReferencia r{std::nullopt, FloatToStr(referencia)};
    const QString marca = Campo(linha, {38, 38});
    const QString tipo = CampoBruto(linha, {108, 108});
    if (marca == u"T") {
        r.Tipo = TTipoItem::Transferencia;
        r.Marca = QStringLiteral("X");  // a transfer has no modality
        if (const double transferencia = Numero(Campo(linha, {121, 135})); transferencia > 0) r.Sequencial = transferencia;
        return r;
    }
    r.Marca = marca;
    const bool semItem = tipo == u"A" || (tipo == u"K" && CampoBruto(linha, {109, 110}) == u"11");
    if (referencia > 0 && !semItem) r.Sequencial = referencia;
    return r;
}

// A status among these carries the bank's codes: the status itself, the
// first code and up to three further codes of three characters each.
// Any other status leaves "00" in all five.
QStringList OcorrenciasSafra(const QString& linha) {
    QStringList ocorrencias(5, QStringLiteral("00"));
    const QString situacao = CampoBruto(linha, {109, 110});
    if (!QStringLiteral("11,12,13,14,15,16,19,20,21").contains(situacao)) return ocorrencias;
    ocorrencias[0] = situacao;
    ocorrencias[1] = Campo(linha, {166, 168});
    const QString demais = Campo(linha, {169, 273});
    const int tamanhoMinimo[] = {1, 6, 9};
    for (int i = 0; i < 3; ++i)
        if (demais.size() >= tamanhoMinimo[i]) ocorrencias[2 + i] = demais.mid(3 * i, 3).trimmed();
    return ocorrencias;
}

TVeredito VereditoSafra(int, const QStringList& ocorrencias) {
    return ocorrencias.contains(u"00") ? TVeredito::Aceito : TVeredito::Rejeitado;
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
                      .Segmento = {108, 108}};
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
    leitor.Segmentos = {
        // kind, bank, agency, account, summary, document, paid, payment date
        kind(u'C', {127, 129}, {346, 352}, {353, 362}, TResumo::ContaSemDigitos, {153, 165}, {153, 165}, {}),
        kind(u'L', {247, 249}, {250, 256}, {260, 269}, TResumo::ContaSemDigitos, {153, 165}, {218, 230}, {385, 390}),
        kind(u'K', {}, {}, {}, TResumo::Fornecedor, {358, 370}, {358, 370}, {371, 376}),
        comum,  // any other kind: no account, no amounts, no payment date
    };
    leitor.LocalizaTransferencias = true;
    leitor.ReferenciaDaLinha = ReferenciaSafra;
    leitor.LeOcorrencias = OcorrenciasSafra;
    leitor.Veredito = VereditoSafra;
    leitor.SemPagamento = {QStringLiteral("000000"), QString()};
    leitor.RejeicaoSemPagamento = false;
    leitor.GravaAgendamento = false;
    leitor.Completa = [](TQuery& retorno, const QString&, const TSegmentoRetorno&) {
        retorno.FieldByName("FORMA_PAGAMENTO").SetAsInteger(0);
    };
    // The layout says no kind of return: a Safra file is a payment
    // confirmation, whatever an earlier reading on the form left.
    leitor.AposContagem = [](TF_Processar_Retorno& form) { form.TipoRetorno = 0; };
    leitor.AoFim = [](TF_Processar_Retorno& form, const TLeitura&) { form.b_processa->setEnabled(true); };
    return leitor;
}

}  // namespace

const TLeitorRetorno& LeitorSafra() {
    static const TLeitorRetorno leitor = NovoLeitor();
    return leitor;
}

void ProcessarRetornoSafra(TF_Processar_Retorno*& F_Processar_Retorno) { ExecutaRetorno(LeitorSafra(), *F_Processar_Retorno); }
