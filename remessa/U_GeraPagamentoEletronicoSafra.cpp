#include "remessa/U_GeraPagamentoEletronicoSafra.h"

#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_LeiauteComum.h"
#include "remessa/U_LeiauteSemLotes.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_Registro.h"

namespace {

constexpr int Largura = 400;

// ---------------------------------------------------------------- forms

// Whether the modality is a piece of the bank's list; nothing is no piece.
bool Ocorre(const QString& modalidade, const char* lista) {
    return !modalidade.isEmpty() && QLatin1String(lista).contains(modalidade);
}

enum class TForma { Credito, Cheque, Boleto };

TForma Forma(const TContextoRegistro& c) {
    const QString modalidade = Modalidade(c);
    if (Ocorre(modalidade, "CC, DOC, TED")) return TForma::Credito;
    if (Ocorre(modalidade, "CHQ")) return TForma::Cheque;
    return TForma::Boleto;
}

bool Credito(const TContextoRegistro& c) { return Forma(c) == TForma::Credito; }

// A part of the detail whose columns each form fills its own way.
TRegistro::TParte PorForma(const TTabelaCampos& credito, const TTabelaCampos& cheque, const TTabelaCampos& boleto) {
    return {{credito, cheque, boleto}, [](const TContextoRegistro& c) { return size_t(Forma(c)); }};
}

// The boletos' discounts and additions make the trailer's sums.
void AntesDoDetalhe(TContextoRegistro& c) {
    if (Forma(c) != TForma::Boleto) return;
    c.CentavosDeducoesLote += EmCentavos(c.ValorDeducoes);
    c.CentavosAcrescimosLote += EmCentavos(c.ValorAcrescimos);
}

// ---------------------------------------------------------------- values

TFonteCampo Centavos13(TNumeroCampo valor) { return Centavos(std::move(valor), 13); }

double ValorDetalhe(const TContextoRegistro& c) {
    return Ocorre(Modalidade(c), "CC, DOC, TED, CHQ") ? ValorPagamento(c) : ValorNominal(c);
}

// The item number with its digits, as every layout writes it.
TFonteCampo Referencia() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        TQuery& a = c.Arquivo();
        return a.FieldByName("tipo").AsString() +
               PreencheZeros(TextoDaColuna(a.FieldByName("sequencial_item_pagamento")).trimmed(), 24);
    };
}

TFonteCampo TotalEmCentavos() {
    return Centavos([](const TContextoRegistro& c) { return c.Senha.SomaValoresPagamento; });
}

// ---------------------------------------------------------------- header

const TTabelaCampos Header = {
    {1, 1, Fixo("0"), {ComZeros}},
    {2, 1, Fixo("1"), {ComZeros}},
    {3, 7, Fixo("REMESSA"), {ComBrancos}},
    {10, 2, Fixo("11"), {ComZeros}},
    {12, 15, Fixo("PAGTOS FORNECED"), {ComBrancos}},
    {27, 8, DoParametro("identificacao_empresa"), {Primeiros(8), ComZeros}},
    {35, 1, Fixo("S"), {ComBrancos}},
    {36, 2, Vazia(), {ComBrancos}},
    {38, 7, DoParametro("codigo_agencia"), {Primeiros(7), ComZeros}},
    {45, 2, Vazia(), {ComBrancos}},
    {47, 30, DoParametro("razao_social_empresa"), TextoCortado30},
    {77, 3, DoParametro("codigo_banco"), {Primeiros(3), ComZeros}},
    {80, 15, DoParametro("BANCO"), {Primeiros(15), Maiusculas, ComBrancos, SemAcentos}},
    {95, 6, Hoje("ddmmyy"), {}, DataDDMMAA},
    {101, 287, Vazia(), {ComBrancos}},
    {388, 1, Fixo("S"), {ComBrancos}},
    {389, 6, DoPagamento("numero_pagamento"), {Primeiros(6), ComZeros}},
    {395, 6, Fixo("000001"), {ComZeros}},
};

// ---------------------------------------------------------------- detail

// A numeric document as Safra reads it: all but its check digits
// zero-filled on the right to 13, then the check digits, cut to 14. A CNPJ
// with letters as it stands, so that the file carries the company's own.
TFonteCampo InscricaoPagado() {
    return Aplicado(DocumentoPagado(), [](const QString& documento) {
        if (documento.size() < 2 || !AllDigits(documento)) return documento;
        return (documento.left(documento.size() - 2).leftJustified(13, u'0', true) + documento.right(2)).left(14);
    });
}

const TTabelaCampos Inicio = {
    {1, 1, Fixo("1"), {ComZeros}},
    {2, 2, DoParametro("TIPO_INSCRICAO_EMPRESA"), {ComZeros}},
    {4, 14, DocumentoDaEmpresa(DoParametro("CNPJ_EMPRESA")), {ComZeros}, CpfCnpj},
    {18, 8, DoParametro("identificacao_empresa"), {Primeiros(8), ComZeros}},
    {26, 3, Vazia(), {ComBrancos}},
    {29, 7, DoParametro("codigo_agencia"), {Primeiros(7), ComZeros}},
    {36, 2, Vazia(), {ComBrancos}},
    {38, 25, Referencia(), {ComBrancos}},
    {63, 14, InscricaoPagado(), {ComZeros}, CpfCnpj},
    {77, 3, DoArquivo("TIPO_DOCUMENTO"), {Maiusculas, ComBrancos, SemAcentos}},
    {80, 10, Aplicado(DoArquivo("numero_titulo"), NumeroTituloPreparado), {ComBrancos}},
    {90, 1, Fixo("1"), {ComZeros}},
    {91, 16, Vazia(), {ComBrancos}},
    {107, 1, Se(Credito, TipoPessoaPagado(), Vazia()), {ComBrancos}},
    {108, 1, Fixo("C"), {ComBrancos}},
    {109, 2, DoArquivo("INDICATIVO_FORMA_PAGAMENTO"), {ComZeros}},
    {111, 10, DoArquivo("sequencial_titulo_pagar"), {ComZeros}},
    {121, 6, Data(NumeroDoArquivo("data_vencimento_sem_formato"), QStringLiteral("ddmmyy")), {}, DataDDMMAA},
    {127, 13, Centavos13(ValorDetalhe), {ComZeros}, ValorPago},
    {140, 3, DoArquivo("modalidade_pagamento"), {Primeiros(3), ComBrancos}},
};

// Columns 143-247: the payee's bank, or the boleto's.
const TTabelaCampos ContaCredito = {
    {143, 3, DoArquivo("codigo_banco_fornecedor"), {ComZeros}},
    {146, 7, DoArquivo("codigo_agencia_fornecedor"), {Primeiros(7), ComZeros}},
    {153, 3, Fixo("000"), {ComZeros}},
    {156, 10, DoArquivo("conta_corrente"), {Primeiros(10), ComZeros}},
    {166, 20, Vazia(), {ComBrancos}},
    {186, 7, DoParametro("codigo_agencia"), {Primeiros(7), ComZeros}},
    {193, 16, Vazia(), {ComBrancos}},
    {209, 8, DoArquivo("CODIGO_ISPB"), {Primeiros(8), ComZeros}},
    {217, 31, Vazia(), {ComBrancos}},
};
const TTabelaCampos ContaCheque = {
    {143, 23, Vazia(), {ComZeros}},
    {166, 20, Vazia(), {ComBrancos}},
    {186, 7, Vazia(), {ComZeros}},
    {193, 55, Vazia(), {ComBrancos}},
};
const TTabelaCampos ContaBoleto = {
    {143, 3, DoArquivo("codigo_banco_fornecedor"), {Primeiros(3), ComZeros}},
    {146, 7, Vazia(), {ComZeros}},
    {153, 3, Vazia(), {ComZeros}},
    {156, 10, Vazia(), {ComZeros}},
    {166, 20, Vazia(), {ComBrancos}},
    {186, 7, DoParametro("codigo_agencia"), {Primeiros(7), ComZeros}},
    {193, 16, Trecho(DoArquivo("nosso_numero"), 16, -1), {ComZeros}},
    {209, 39, Vazia(), {ComBrancos}},
};

// Columns 248-263.
const TTabelaCampos Zeros248 = {{248, 16, Vazia(), {ComZeros}}};
const TTabelaCampos DescontoBoleto = {
    {248, 3, DoArquivo("codigo_banco_fornecedor"), {ComZeros}},
    {251, 13, Centavos13(Deducoes), {ComZeros}},
};

const TTabelaCampos Favorecido = {
    {264, 30, DoPagado("razao_social_fornecedor", "razao_social_favorecido"), TextoCortado30},
};

// Columns 294-360.
const TTabelaCampos Brancos294 = {
    {294, 54, Vazia(), {ComBrancos}},
    {348, 13, Vazia(), {ComZeros}},
};
const TTabelaCampos CodigoBarrasBoleto = {
    {294, 10, Vazia(), {ComBrancos}},
    {304, 44, DoArquivo("CODIGO_BARRA_BOLETO"), {Primeiros(44), ComZeros}, DigitosCodigoBarras},
    {348, 13, Centavos13(Acrescimos), {ComZeros}},
};

const TTabelaCampos Pagamento = {
    {361, 6, Data(NumeroDoArquivo("data_pagamento_sem_formato"), QStringLiteral("ddmmyy")), {}, DataDDMMAA},
    {367, 13, Centavos13(ValorPagamento), {ComZeros}, ValorPago},
    {380, 4, Fixo("R$"), {ComBrancos}},
};

// Columns 384-394.
const TTabelaCampos FimCredito = {
    {384, 8, Vazia(), {ComBrancos}},
    {392, 1, Trecho(DoArquivo("DIGITO_AGENCIA_FORNECEDOR"), 1), {ComBrancos}},
    {393, 2, Vazia(), {ComBrancos}},
};
const TTabelaCampos Fim = {{384, 11, Vazia(), {ComBrancos}}};

const TTabelaCampos Sequencial = SequencialDoRegistro(395);

// ---------------------------------------------------------------- trailer

const TTabelaCampos Trailer = {
    {1, 1, Fixo("9"), {ComZeros}},
    {2, 123, Vazia(), {ComBrancos}},
    {125, 15, TotalEmCentavos(), {ComZeros}},
    {140, 109, Vazia(), {ComBrancos}},
    {249, 15, SomaEmCentavos(&TContextoRegistro::CentavosAcrescimosLote), {ComZeros}},
    {264, 82, Vazia(), {ComBrancos}},
    {346, 15, SomaEmCentavos(&TContextoRegistro::CentavosDeducoesLote), {ComZeros}},
    {361, 4, Vazia(), {ComBrancos}},
    {365, 15, TotalEmCentavos(), {ComZeros}},
    {380, 15, Vazia(), {ComBrancos}},
    {395, 6, Inteiro([](const TContextoRegistro& c) { return c.SequencialArquivo; }), {ComZeros}},
};

const TRegistro RegistroHeader(Largura, {Header});
const TRegistro RegistroDetalhe(Largura, {Inicio, PorForma(ContaCredito, ContaCheque, ContaBoleto),
                                          PorForma(Zeros248, Zeros248, DescontoBoleto), Favorecido,
                                          PorForma(Brancos294, Brancos294, CodigoBarrasBoleto), Pagamento,
                                          PorForma(FimCredito, Fim, Fim), Sequencial});
const TRegistro RegistroTrailer(Largura, {Trailer});

const TLeiauteSemLotes Leiaute = {&RegistroHeader, RegistroDetalhe, RegistroTrailer, {"COB", "CAB"}, AntesDoDetalhe};

}  // namespace

void GeraPagamentoEletronicoSafra(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7326");
    gerador.ModalidadeEmTransferencias = false;
    gerador.DiretorioEstrito = false;
    gerador.Transferencias = {"CC", "DOC", "TED"};
    UsaLeiauteSemLotes(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
