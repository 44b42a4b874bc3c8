#include "remessa/U_GeraPagamentoEletronicoReal.h"

#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_LeiauteBrasilCNAB240.h"
#include "remessa/U_RemessaPagamento.h"

namespace {

const TModalidades CodigoDeBarras = {"30", "31"};
const TModalidades Tributos = {"16", "17", "18", "19", "22", "23", "24", "25", "26", "27"};
const TModalidades Veiculos = {"25", "26", "27"};

// ---------------------------------------------------------------- values

// The lote's version: 010 for bills of utilities and taxes, 030 for the rest.
TFonteCampo VersaoLote() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        const int modalidade = StrToInt(ModalidadeLote(c));
        const bool tributo = modalidade == 11 || (modalidade >= 16 && modalidade <= 20) || (modalidade >= 22 && modalidade <= 27);
        return tributo ? QStringLiteral("010") : QStringLiteral("030");
    };
}

// The account's agency and number and "PG".
TTabelaCampos Convenio() {
    return {{33, 20, [](const TContextoRegistro& c) -> TValorCampo {
                 TQuery& p = c.Parametro();
                 return PreencheZeros(p.FieldByName("codigo_agencia").AsString().left(4), 4) +
                        PreencheZeros(p.FieldByName("numero_conta").AsString().left(7), 7) + "PG";
             },
             {ComBrancos}}};
}

// ---------------------------------------------------------------- Real's fields

const TTabelaCampos Banco = {{1, 3, Fixo("356"), {ComZeros}}};

const TTabelaCampos A = {
    {18, 3, DoArquivo("codigo_compensacao"), {Primeiros(3), ComZeros}},
    {94, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {120, 15, Centavos(ValorNominal), {ComZeros}},
};
const TTabelaCampos B = {
    {128, 8, Vazia(), {ComZeros}},
    {136, 15, Vazia(), {ComZeros}},
    {196, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {226, 1, Fixo("0"), {ComZeros}},
};
const TTabelaCampos J = {
    {153, 15, Centavos(NumeroDoArquivo("valor_documento")), {ComZeros}},
    {223, 2, Vazia(), {ComBrancos}},
};
const TTabelaCampos O = {{108, 15, Centavos(ValorNominal), {ComZeros}}};

const TTabelaCampos N = {
    {96, 15, Centavos(ValorNominal), {ComZeros}},
    {111, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComBrancos}},
};
const TTabelaCampos NDarfReal = {
    {160, 15, Centavos(ValorNominal), {ComZeros}},
    {190, 15, Centavos(Mora), {ComZeros}},
};
const TTabelaCampos NGpsReal = {
    {141, 15, Centavos(ValorNominal), {ComZeros}},
    {156, 15, Centavos(Acrescimos), {ComZeros}},
};
const TTabelaCampos NDarfSimplesReal = {
    {158, 7, PercentualReceitaBruta(ValorNominal), {ComZeros}},
    {165, 15, Centavos(ValorNominal), {ComZeros}},
    {195, 15, Centavos(Mora), {ComZeros}},
};
const TTabelaCampos NGareReal = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {187, 15, Centavos(ValorNominal), {ComZeros}},
    {202, 14, Centavos(Mora, 14), {ComZeros}},
};
// A municipal tax carries no tax fields.
const TTabelaCampos NSemTributo = {{111, 120, Vazia(), {ComBrancos}}};
// Columns 162-230 of the vehicle taxes, after the standard's vehicle.
const TTabelaCampos NVeiculoFim = {
    {162, 1, DoArquivo("numero_parcela_notificacao"), {Primeiros(1), ComBrancos}},
    {163, 1, Se([](const TContextoRegistro& c) { return ModalidadeLote(c) == u"26"; }, Fixo("1"), Vazia()), {ComBrancos}},
    {164, 67, Vazia(), {ComBrancos}},
};

// ---------------------------------------------------------------- detail records

const TRegistro SegmentoA = SegmentoABrasil({&Banco, &A}, AContaFavorecido);
const TRegistro SegmentoB = SegmentoBBrasil({&Banco, &B});
const TRegistro SegmentoJ = SegmentoJBrasil({&Banco, &J});
const TRegistro SegmentoO = SegmentoOBrasil({&Banco, &O});
const TRegistro GravaSegmentoW = SegmentoWBrasil({&Banco});
// Banco do Brasil's segment N with Real's tax forms.
const TRegistro SegmentoN(LarguraCnab240,
                          {ChaveBrasil, InicioN, Movimento, NInicio,
                           PorModalidade(ModalidadeLote,
                                         {{{"16"}, {NDarf, {&NDarfReferenciaBrasil, &NDarfReal}}},
                                          {{"17"}, {NGps, {&NGpsReal}}},
                                          {{"18"}, {NDarfSimples, {&NDarfSimplesReal}}},
                                          {{"19"}, {NSemTributoBrasil, {&NSemTributo}}},
                                          {Veiculos, {NSemTributoBrasil, {&NVeiculo, &NVeiculoFim}}}},
                                         {NGare, {&NGareReal}}),
                           NFim},
                          {&NBrasil, &Banco, &N});

std::vector<const TRegistro*> Detalhes(const TContextoRegistro& c) {
    const QString modalidade = ModalidadeLote(c);
    if (Em(modalidade, CodigoDeBarras)) return {&SegmentoJ};
    if (modalidade == u"11") return SegmentosFgts(c, SegmentoO, GravaSegmentoW);
    if (Em(modalidade, Tributos)) return {&SegmentoN};
    return {&SegmentoA, &SegmentoB};
}

const TLeiauteCnab240 Leiaute = [] {
    TDeclaracaoCnab240 real = LeiauteBrasil();
    real.Banco = Fixo("356");
    real.BancoArquivo = {{103, 30, Fixo("ABN AMRO REAL S.A."), {ComBrancos}}};
    real.VersaoArquivo = {{164, 3, Fixo("040"), {ComZeros}}, {167, 5, Fixo("00000"), {ComZeros}}};
    real.ServicoLote = ServicoLote(VersaoLote());
    real.ConvenioLote = Convenio();
    real.DiferencasHeaderArquivo = Convenio();
    real.DiferencasHeaderArquivo.insert(real.DiferencasHeaderArquivo.end(),
                                        {{172, 20, Vazia(), {ComBrancos}}, {212, 29, Vazia(), {ComBrancos}}});
    real.DiferencasTrailerLote = {};
    real.Detalhes = Detalhes;
    real.AcrescimosDeducoes = AcrescimosDeducoesTitulo;
    real.ValorNoLote = ValorNominal;
    return real;
}();

}  // namespace

void GeraPagamentoEletronicoReal(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7863");
    gerador.MensagemModalidade = ModalidadeOuLancamentoInvalida;
    gerador.VerificaItem = VerificaReceitaBrutaSimples;
    UsaLeiauteCnab240(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
