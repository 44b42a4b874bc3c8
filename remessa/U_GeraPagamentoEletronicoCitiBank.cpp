#include "remessa/U_GeraPagamentoEletronicoCitiBank.h"

#include "frame/U_RotinasTexto.h"
#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_LeiauteComum.h"
#include "remessa/U_LeiauteSemLotes.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_Registro.h"

namespace {

constexpr TTipoCampo DataAAMMDD{TTipoCampo::Data, "yymmdd"};

bool Citibank(const TContextoRegistro& c) { return c.Arquivo().FieldByName("CODIGO_BANCO_FORNECEDOR").AsString() == u"745"; }

// ---------------------------------------------------------------- "PAY"

const TTabelaCampos Pagamento = {
    {1, 3, Fixo("PAY"), {ComBrancos}},
    {4, 3, Fixo("076"), {ComZeros}},
    {7, 10, DoParametro("NUMERO_CONTA"), {Primeiros(10), ComZeros}},
    {17, 6, Data(DataPagamento, QStringLiteral("yymmdd")), {}, DataAAMMDD},
    {23, 3, DoArquivo("CODIGO_COMPENSACAO"), {Primeiros(3), ComZeros}},
    {26, 15, Aplicado(DoArquivo("SEQUENCIAL_ITEM_PAGAMENTO"), TiraBrancos), {ComZeros}},
    {41, 8, Inteiro([](const TContextoRegistro& c) { return c.SequencialArquivo; }), {ComZeros}},
    {49, 14, DocumentoDoPagado(DoArquivo("CNPJ_FAVORECIDO"), "TIPO_PESSOA_FAVORECIDO"), {ComZeros}, CpfCnpj},
    {63, 3, Fixo("BRL"), {ComBrancos}},
    {66, 10, Vazia(), {ComBrancos}},
    {76, 15, Centavos(ValorNominal), {ComZeros}, ValorPago},
    {91, 6, Vazia(), {ComZeros}},
    {97, 30, Vazia(), {ComBrancos}},
    {127, 30, Vazia(), {ComBrancos}},
    {157, 6, Vazia(), {ComZeros}},
    {163, 2, Aplicado(DoArquivo("TIPO_DOCUMENTO"), TiraBrancos), {ComZeros}},
    {165, 2, Fixo("01"), {ComZeros}},
    {167, 80, DoArquivo("RAZAO_SOCIAL_FAVORECIDO"), TextoCortado(80)},
    {247, 30, DoArquivo("ENDERECO_FORNECEDOR"), TextoCortado(30)},
    {277, 15, DoArquivo("CIDADE_FORNECEDOR"), TextoCortado(15)},
    {292, 2, DoArquivo("UF_FORNECEDOR"), TextoCortado(2)},
    {294, 8, Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8), {ComZeros}},
    {302, 11, Vazia(), {ComZeros}},
};

// Columns 313-338: a beneficiary at another bank.
const TTabelaCampos OutroBanco = {
    {313, 3, DoArquivo("CODIGO_BANCO_FORNECEDOR"), {Primeiros(3), ComZeros}},
    {316, 4, DoArquivo("CODIGO_AGENCIA_FORNECEDOR"), {Primeiros(4), ComZeros}},
    {320, 4, Vazia(), {ComBrancos}},
    {324, 15, DoArquivo("CONTA_CORRENTE"), {Primeiros(15), ComZeros}},
};
const TTabelaCampos NoCitibank = {
    {313, 3, Vazia(), {ComZeros}},
    {316, 4, Vazia(), {ComZeros}},
    {320, 4, Vazia(), {ComBrancos}},
    {324, 15, Vazia(), {ComZeros}},
};

const TTabelaCampos Meio = {
    {339, 1, Vazia(), {ComBrancos}},
    {340, 2, Fixo("01"), {ComZeros}},
    {342, 30, Vazia(), {ComBrancos}},
    {372, 15, Vazia(), {ComBrancos}},
    {387, 2, Vazia(), {ComBrancos}},
    {389, 10, Vazia(), {ComZeros}},
    {399, 20, Vazia(), {ComZeros}},
    {419, 15, Vazia(), {ComZeros}},
};

// Columns 434-445: the account at Citibank itself.
const TTabelaCampos ContaOutroBanco = {
    {434, 10, Vazia(), {ComZeros}},
    {444, 2, Fixo("00"), {ComZeros}},
};
const TTabelaCampos ContaCitibank = {
    {434, 10, DoArquivo("CONTA_CORRENTE"), {Primeiros(10), ComZeros}},
    {444, 2, Fixo("01"), {ComZeros}},
};

const TTabelaCampos Fim = {
    {446, 3, DoArquivo("CODIGO_FILIAL"), {Primeiros(3), ComZeros}},
    {449, 50, DoArquivo("LINHA_DIGITAVEL_BOLETO"), {Primeiros(50), ComZeros}, DigitosLinhaDigitavel},
    {499, 5, Vazia(), {ComBrancos}},
    {504, 45, Vazia(), {ComBrancos}},
    {549, 52, Vazia(), {ComBrancos}},
};

// ---------------------------------------------------------------- "TRL"

TFonteCampo QtdePagamentos() { return DoArquivo("QTD_PAGAMENTOS"); }

const TTabelaCampos Totais = {
    {1, 3, Fixo("TRL"), {ComBrancos}},
    {4, 15, QtdePagamentos(), {Primeiros(15), ComZeros}},
    {19, 15, Centavos([](const TContextoRegistro& c) { return c.Senha.SomaValoresPagamento; }), {ComZeros}},
    {34, 15, Vazia(), {ComZeros}},
    {49, 15, QtdePagamentos(), {Primeiros(15), ComZeros}},
    {64, 37, Vazia(), {ComBrancos}},
};

const TRegistro RegistroPagamento(600, {Pagamento,
                                        {{OutroBanco, NoCitibank}, Citibank},
                                        Meio,
                                        {{ContaOutroBanco, ContaCitibank}, Citibank},
                                        Fim});
const TRegistro RegistroTrailer(100, {Totais});

const TLeiauteSemLotes Leiaute = {
    .Header = nullptr,
    .Detalhe = RegistroPagamento,
    .Trailer = RegistroTrailer,
    .SemValorDocumento = {},
    .ContaRegistros = true,
};

// ---------------------------------------------------------------- checks

void VerificaItem(TGeracaoRemessa& g) {
    TQuery& a = g.Arquivo();
    if (a.FieldByName("tipo").AsString() == u"D" && a.FieldByName("modalidade_pagamento").AsString() == u"073" &&
        a.FieldByName("codigo_filial").AsString().isEmpty())
        g.Registra("Na Modalidade (Cheque Administrativo) deve ser informado a \"Filial de Destino\"!");
}

}  // namespace

void GeraPagamentoEletronicoCitiBank(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7977");
    gerador.DiretorioEstrito = false;
    gerador.VerificaItem = VerificaItem;
    UsaLeiauteSemLotes(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
