#include "remessa/U_GeraPagamentoEletronicoHSBC.h"

#include "platform/db/Query.h"
#include "remessa/U_LeiauteCNAB240.h"
#include "remessa/U_RemessaPagamento.h"

namespace {

const TModalidades CodigoDeBarras = {"30", "31"};

bool LoteDeBoletos(const TContextoRegistro& c) { return Em(ModalidadeLote(c), CodigoDeBarras); }

// ---------------------------------------------------------------- checks

// Modalities are compared as the host wrote them; "empty" is no text at
// all, where the other tests trim.
void VerificaItem(TGeracaoRemessa& g) {
    TQuery& a = g.Arquivo();
    const QString modalidade = a.FieldByName("modalidade_pagamento").AsString();
    const bool hsbc = a.FieldByName("codigo_banco_fornecedor").AsFloat() == 399;
    const auto vazia = [&a](const char* coluna) { return a.FieldByName(QLatin1String(coluna)).AsString().isEmpty(); };
    if (Em(modalidade, {"01", "02", "03", "05", "07", "30", "31", "34"}) && Vazio(a, "codigo_banco_fornecedor"))
        g.Registra(BancoIncorreto);
    if (Em(modalidade, {"01", "30", "31"}) && hsbc &&
        (vazia("codigo_agencia_fornecedor") || Vazio(a, "conta_corrente") || vazia("digito_conta_corrente")))
        g.Registra(ContaEDigitosIncompletos);
    if (modalidade == u"02" && Vazio(a, "codigo_agencia_fornecedor"))
        g.Registra(AgenciaIncompleta);
    if (modalidade == u"03" &&
        (AlgumVazio(a, {"codigo_agencia_fornecedor", "conta_corrente"}) || vazia("digito_conta_corrente")))
        g.Registra(ContaEDigitosIncompletos);
    if (Em(modalidade, CodigoDeBarras) && hsbc && Vazio(a, "carteira"))
        g.Registra(QStringLiteral("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 30 ou 31!"));
    if (modalidade == u"31" && hsbc && a.FieldByName("finalidade_doc").AsFloat() != 50 && Vazio(a, "nosso_numero"))
        g.Registra(QStringLiteral("O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!"));
}

// ---------------------------------------------------------------- values

// A credit's amount leaves out its additions; a boleto's is the title's
// value, its deductions added back.
double Nominal(const TContextoRegistro& c) {
    return LoteDeBoletos(c) ? ValorNominal(c) : c.ValorPagamento - c.ValorAcrescimos;
}

// Segment J carries the deductions, or else the additions.
double DeducoesJ(const TContextoRegistro& c) { return c.ValorDeducoes > 0 ? c.ValorDeducoes : 0; }
double AcrescimosJ(const TContextoRegistro& c) {
    return c.ValorDeducoes <= 0 && c.ValorAcrescimos > 0 ? c.ValorAcrescimos : 0;
}

TFonteCampo DocumentoFavorecido() { return DocumentoDoPagado(DoArquivo("cnpj_favorecido"), "tipo_pessoa_favorecido"); }

TFonteCampo PorModalidade(TModalidades modalidades, const char* fixo, TFonteCampo outra) {
    return Se(ModalidadeEm(std::move(modalidades)), Fixo(QString::fromLatin1(fixo)), std::move(outra));
}

// ---------------------------------------------------------------- control records

// Columns 18-72 of both headers; the file header's account digit is not cut.
TTabelaCampos Empresa(std::vector<TPasso> digito) {
    return {
        {18, 1, Fixo("2"), {ComZeros}},
        {19, 14, DocumentoDaEmpresa(DoParametro("cnpj_empresa")), {ComZeros}, CpfCnpj},
        {33, 6, DoParametro("identificacao_empresa"), {ComZeros}},
        {39, 14, Vazia(), {ComBrancos}},
        {53, 5, DoParametro("codigo_agencia"), {ComZeros}},
        {58, 1, Vazia(), {ComBrancos}},
        {59, 12, DoParametro("numero_conta_HSBC"), {ComZeros}},
        {71, 1, DoParametro("digito_conta_HSBC"), std::move(digito)},
        {72, 1, Vazia(), {ComBrancos}},
    };
}

TTabelaCampos HeaderArquivo() {
    TTabelaCampos t = Empresa({Maiusculas, ComBrancos});
    t.insert(t.end(), {
                          {172, 3, Fixo("CPG"), {ComBrancos}},
                          {175, 3, Fixo("Y2K"), {ComBrancos}},
                          {178, 63, Vazia(), {ComBrancos}},
                      });
    return t;
}

TTabelaCampos HeaderLote() {
    TTabelaCampos t = Empresa({Primeiros(1), Maiusculas, ComBrancos});
    t.push_back({10, 2, Se(LoteDeBoletos, Fixo("01"), DoLote("finalidade_doc")), {ComZeros}});
    return t;
}

const TTabelaCampos TrailerLoteBoletos = {
    {42, 1, Vazia(), {ComBrancos}},
    {43, 15, Vazia(), {ComZeros}},
    {58, 183, Vazia(), {ComBrancos}},
};
const TTabelaCampos TrailerLoteCreditos;

// ---------------------------------------------------------------- detail records

const TTabelaCampos Chave = ChaveCnab240(Fixo("399"), DoLote("numero_lote"), "3");

const TTabelaCampos A = {
    {18, 3, DoArquivo("CODIGO_COMPENSACAO"), {Primeiros(3), Maiusculas, SemAcentos, ComBrancos}},
    {21, 3, DoArquivo("codigo_banco_fornecedor"), {ComZeros}},
    {24, 5, PorModalidade({"05", "07", "34"}, "00000", DoArquivo("codigo_agencia_fornecedor")), {ComZeros}},
    {29, 1, Vazia(), {ComBrancos}},
    {30, 12,
     PorModalidade({"02", "34"}, "000000000000", PorModalidade({"07"}, "111111111111", DoArquivo("conta_corrente_HSBC"))),
     {ComZeros}},
    {42, 1,
     PorModalidade({"02", "34"}, "0",
                   PorModalidade({"07"}, "1", Trecho(Aplicado(DoArquivo("digito_conta_corrente_HSBC"), TiraBrancos), 1))),
     {ComBrancos}},
    {43, 1, Vazia(), {ComBrancos}},
    {44, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {74, 16, Aplicado(DoArquivo("sequencial_item_pagamento"), TiraBrancos), {ComBrancos}},
    {90, 4, Vazia(), {ComBrancos}},
    {94, 8, Data(NumeroDoArquivo("DATA_VENCIMENTO_SEM_FORMATO")), {}, DataDDMMAAAA},
    {102, 3, Fixo("R$"), {ComBrancos}},
    {105, 17, Vazia(), {ComBrancos}},
    {122, 13, Centavos(Nominal, 13), {ComZeros}, ValorPago},
    {135, 1, Fixo("N"), {ComBrancos}},
    {136, 94, Vazia(), {ComBrancos}},
    {230, 1, Fixo("0"), {ComZeros}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCampos BInicio = {{15, 3, Vazia(), {ComBrancos}}};
const TTabelaCampos BHsbc = {
    {19, 14, DocumentoFavorecido(), {ComZeros}, CpfCnpj},
    {118, 5, DoArquivo("CEP_FORNECEDOR"), {Primeiros(5), Maiusculas, ComBrancos}},
    {123, 3, Trecho(DoArquivo("CEP_FORNECEDOR"), 7, 3), {Maiusculas, ComBrancos}},
};
const TTabelaCampos BFim = {{128, 113, Vazia(), {ComBrancos}}};

const TTabelaCampos InicioD = InicioDetalhe("D");
const TTabelaCampos D = {
    {15, 25, Vazia(), {ComBrancos}},
    {40, 14, DocumentoFavorecido(), {ComZeros}, CpfCnpj},
    {54, 4, DoArquivo("CODIGO_PARAMETRO_PAG_INSS"), {ComZeros}},
    {58, 6, Trecho(DoArquivo("DATA_VENCIMENTO"), 3, 6), {ComZeros}},  // month and year of DDMMYYYY
    {64, 15, Centavos(Nominal), {ComZeros}},
    {79, 15, Vazia(), {ComZeros}},
    {94, 15, Centavos(Acrescimos), {ComZeros}},
    {109, 132, Vazia(), {ComBrancos}},
};

const TNumeroCampo ValorDocumento = NumeroDoArquivo("valor_documento");

// An empty check digit writes nothing: the line is short and the check rejects it.
const TTabelaCampos J = {
    {18, 3, DoArquivo("codigo_banco_fornecedor"), {ComZeros}},
    {21, 1, Fixo("9"), {ComZeros}},
    {22, 1, DigitoCodigoBarras(), {}, {TTipoCampo::Digitos}},
    {23, 4, DoArquivo("fator_vencimento"), {ComZeros}},
    {27, 10, Centavos(ValorDocumento, 10), {ComZeros}},
    {37, 25, DoArquivo("campo_livre"), {SemAcentos, Maiusculas, ComBrancos}, {TTipoCampo::Digitos}},
    {62, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {92, 8, DoArquivo("data_vencimento"), {ComZeros}},
    {100, 2, Vazia(), {ComBrancos}},
    {102, 13, Centavos(Nominal, 13), {ComZeros}, ValorPago},
    {115, 2, Vazia(), {ComBrancos}},
    {117, 13, Centavos(DeducoesJ, 13), {ComZeros}},
    {130, 2, Vazia(), {ComBrancos}},
    {132, 13, Centavos(AcrescimosJ, 13), {ComZeros}},
    {145, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {153, 2, Vazia(), {ComBrancos}},
    {155, 13, Centavos(ValorDocumento, 13), {ComZeros}},
    {168, 2, Vazia(), {ComBrancos}},
    {170, 13, Vazia(), {ComZeros}},
    {183, 20, DoArquivo("sequencial_item_pagamento"), {Primeiros(20), Maiusculas, SemAcentos, ComBrancos}},
    {203, 22, Vazia(), {ComBrancos}},
    {225, 1, Fixo("N"), {ComBrancos}},
    {226, 15, Vazia(), {ComBrancos}},
};

const TRegistro SegmentoA(LarguraCnab240, {Chave, InicioA, Movimento, A});
const TRegistro SegmentoB(LarguraCnab240, {Chave, InicioB, BInicio, BInscricaoFavorecido, BEndereco, BComplemento, BFim},
                          {&BHsbc});
const TRegistro SegmentoD(LarguraCnab240, {Chave, InicioD, D});
const TRegistro SegmentoJ(LarguraCnab240, {Chave, InicioJ, Movimento, J});

std::vector<const TRegistro*> Detalhes(const TContextoRegistro& c) {
    if (LoteDeBoletos(c)) return {&SegmentoJ};
    if (Modalidade(c) == u"34") return {&SegmentoA, &SegmentoB, &SegmentoD};
    return {&SegmentoA, &SegmentoB};
}

const TLeiauteCnab240 Leiaute({
    .Banco = Fixo("399"),
    .BancoArquivo = {{103, 30, DoParametro("banco"), TextoCortado30}},
    .VersaoArquivo = {{164, 3, Fixo("020"), {ComZeros}}, {167, 5, Fixo("01600"), {ComZeros}}},
    .ServicoLote = ServicoLote(Fixo("020")),
    .ConvenioLote = {},  // the company code, among the header's differences
    .FimLote = {{223, 1, Fixo("N"), {ComBrancos}}, {224, 17, Vazia(), {ComBrancos}}},
    .Detalhes = Detalhes,
    .DiferencasHeaderArquivo = HeaderArquivo(),
    .DiferencasHeaderLote = HeaderLote(),
    .DiferencasTrailerLote = {{24, 3, Vazia(), {ComBrancos}},
                              {27, 15, SomaEmCentavos(&TContextoRegistro::CentavosTotalLote), {ComZeros}},
                              {42, 199, Vazia(), {ComBrancos}}},
    .DiferencasTrailerArquivo = {{30, 211, Vazia(), {ComBrancos}}},
    .VariantesTrailerLote = {&TrailerLoteCreditos, &TrailerLoteBoletos},
    .VarianteTrailerLote = LoteDeBoletos,
    .AcrescimosDeducoes = AcrescimosDeducoesTitulo,
    .ValorNoLote = Nominal,
    .HeaderArquivoNaAbertura = true,
    .SequencialPorItem = true,
});

}  // namespace

void GeraPagamentoEletronicoHSBC(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    Senha->QtdeRegistrosArquivo = 0;
    Senha->QtdeRegistrosControle = 0;
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7325");
    gerador.VerificaItem = VerificaItem;
    gerador.Transferencias = {"01", "03", "05", "07", "41", "43"};
    UsaLeiauteCnab240(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
