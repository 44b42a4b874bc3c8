#include "remessa/U_GeraPagamentoEletronicoItau.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_LeiauteCNAB240.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_Registro.h"

#include <cmath>

namespace {

const TModalidades Creditos = {"01", "02", "03", "05", "06", "07", "10", "41", "43", "60", "45"};
const TModalidades CodigoDeBarras = {"30", "31"};
const TModalidades Contas = {"13", "19", "28"};
const TModalidades Tributos = {"16", "17", "18", "22", "25", "27"};
const TModalidades Pix = {"45", "47"};

// ---------------------------------------------------------------- checks

void VerificaItem(TGeracaoRemessa& g) {
    VerificaServicoEModalidade(g);
    VerificaReceitaBrutaSimples(g);
}

// ---------------------------------------------------------------- values

std::function<bool(const TContextoRegistro&)> LoteEm(TModalidades modalidades) {
    return [modalidades = std::move(modalidades)](const TContextoRegistro& c) { return Em(ModalidadeLote(c), modalidades); };
}

// A credit is worth what it pays; a bill or a tax what it was worth before
// its additions and deductions.
double Nominal(const TContextoRegistro& c) {
    const QString modalidade = ModalidadeLote(c);
    return Em(modalidade, Creditos) || modalidade == u"47" ? c.ValorPagamento : ValorNominal(c);
}

double MultaEMora(const TContextoRegistro& c) {
    return c.Arquivo().FieldByName("MULTA").AsFloat() + c.Arquivo().FieldByName("VALOR_MORA").AsFloat();
}

TFonteCampo SeuNumeroItau() { return Aplicado(DoArquivo("sequencial_item_pagamento"), TiraBrancos); }

// The DARF Simples percentage with two decimals; halves go to the even neighbour.
TFonteCampo PercentualSimples() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        const double percentual = Nominal(c) / c.Arquivo().FieldByName("valor_receita_bruta_acumulada").AsFloat() * 10000;
        return FormatFloat(QStringLiteral("0000"), std::nearbyint(percentual));
    };
}

// The payee's account digit at another bank: two characters, or a blank and one.
TFonteCampo DigitoContaOutroBanco() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        const QString digito = c.Arquivo().FieldByName("digito_conta_corrente").AsString().trimmed();
        return digito.size() >= 2 ? digito.left(2) : u' ' + digito;
    };
}

// ---------------------------------------------------------------- control records

const TTabelaCampos ContaEmpresa = {
    {58, 1, Vazia(), {ComBrancos}},
    {71, 1, Vazia(), {ComBrancos}},
    {72, 1, DoParametro("digito_conta"), {Primeiros(1), Maiusculas, ComZeros}},
};

const TTabelaCampos HeaderArquivo = [] {
    TTabelaCampos t = {
        {9, 6, Vazia(), {ComBrancos}},
        {15, 3, Fixo("080"), {ComZeros}},
        {33, 20, Vazia(), {ComBrancos}},
    };
    t.insert(t.end(), ContaEmpresa.begin(), ContaEmpresa.end());
    t.insert(t.end(), {
                          {158, 9, Vazia(), {ComZeros}},
                          {167, 5, Fixo("00000"), {ComZeros}},
                          {172, 69, Vazia(), {ComBrancos}},
                      });
    return t;
}();

const TTabelaCampos HeaderLote = [] {
    TTabelaCampos t = ContaEmpresa;
    t.push_back({173, 5, Fixo("00000"), {ComZeros}});
    return t;
}();

const TFonteCampo TotalLote = SomaEmCentavos(&TContextoRegistro::CentavosTotalLote);

// The tax lote's second total: the IPVA discounts, the GPS total again, or zeros.
TFonteCampo SegundoTotalTributos() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        const QString ultima = c.UltimaModalidadeEscrita;
        qint64 centavos = 0;
        if (ultima == u"25" || ultima == u"27") centavos = ModalidadeLote(c) == u"25" ? c.CentavosDeducoesLote : 0;
        if (ultima == u"17") centavos = c.CentavosTotalLote;
        return QString::number(centavos);
    };
}

const TTabelaCampos TrailerPagamentos = {{60, 171, Vazia(), {ComBrancos}}};
const TTabelaCampos TrailerContas = {
    {42, 15, TotalLote, {ComZeros}},
    {57, 174, Vazia(), {ComBrancos}},
};
const TTabelaCampos TrailerTributos = {
    {24, 14, TotalLote, {ComZeros}},
    {38, 14, SegundoTotalTributos(), {ComZeros}},
    {52, 14, SomaEmCentavos(&TContextoRegistro::CentavosAcrescimosLote), {ComZeros}},
    {66, 14, TotalLote, {ComZeros}},
    {80, 151, Vazia(), {ComBrancos}},
};

// By the segments last written, in this lote or, when it wrote none, before
// it: TrailerPagamentos, TrailerContas or TrailerTributos.
size_t VarianteTrailerLote(const TContextoRegistro& c) {
    if (Em(c.UltimaModalidadeEscrita, Tributos)) return 2;
    if (Em(c.UltimaModalidadeEscrita, Contas)) return 1;
    return 0;
}

// ---------------------------------------------------------------- detail records

const TTabelaCampos ChaveDetalhe = ChaveCnab240(Fixo("341"), DoLote("numero_lote"), "3");

const TTabelaCampos AContaPix = {
    {18, 3, Fixo("009"), {ComZeros}},
    {21, 23, Vazia(), {ComBrancos}},
};
const TTabelaCampos ABanco = {
    {18, 3, Fixo("000"), {ComZeros}},
    {21, 3, DoArquivo("codigo_banco_fornecedor"), {ComZeros}},
};
// A payee at Itaú: its agency, and its account but in modalities 02 and 10.
const TTabelaCampos AAgenciaItau = {
    {24, 1, Fixo("0"), {ComZeros}},
    {25, 4, DoArquivo("codigo_agencia_fornecedor"), {Primeiros(4), ComZeros}},
    {29, 1, Vazia(), {ComBrancos}},
    {30, 7, Fixo("0000000"), {ComZeros}},
};
const TTabelaCampos AContaItau = {
    {37, 5, DoArquivo("conta_corrente"), {ComZeros}},
    {42, 1, Vazia(), {ComBrancos}},
    {43, 1, Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), {Primeiros(1), ComBrancos}},
};
const TTabelaCampos ASemContaItau = {
    {37, 5, Fixo("00000"), {ComZeros}},
    {42, 1, Vazia(), {ComBrancos}},
    {43, 1, Fixo("0"), {ComZeros}},
};
const TTabelaCampos AContaOutroBanco = {
    {24, 5, DoArquivo("codigo_agencia_fornecedor"), {Primeiros(5), ComZeros}},
    {29, 1, Vazia(), {ComBrancos}},
    {30, 12, DoArquivo("conta_corrente"), {Primeiros(12), ComZeros}},
    {42, 2, DigitoContaOutroBanco(), {ComBrancos}},
};
const TTabelaCampos APagamento = {
    {44, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {74, 20, SeuNumeroItau(), {ComBrancos}},
    {94, 8, Data(NumeroDoArquivo("data_pagamento_sem_formato")), {}, DataDDMMAAAA},
    {102, 3, Fixo("009"), {ComBrancos}},
};
const TTabelaCampos AIspb = {
    {105, 8, DoArquivo("codigo_ispb"), {ComZeros}},
    {113, 2, Fixo("04"), {ComZeros}},
    {115, 5, Fixo("00000"), {ComZeros}},
};
const TTabelaCampos ASemIspb = {{105, 15, Vazia(), {ComZeros}}};
const TTabelaCampos AFim = {
    {120, 15, Centavos(Nominal), {ComZeros}},
    {135, 15, Vazia(), {ComBrancos}},
    {150, 5, Vazia(), {ComBrancos}},
    {155, 8, Vazia(), {ComZeros}},
    {163, 15, Vazia(), {ComZeros}},
    {178, 18, Vazia(), {ComBrancos}},
    {196, 2, Vazia(), {ComBrancos}},
    {198, 6, Fixo("000000"), {ComZeros}},
    {204, 14, DocumentoDoPagado(DoArquivo("cnpj_favorecido"), "tipo_pessoa_favorecido"), {ComZeros}, CpfCnpj},
    {218, 2, Vazia(), {ComBrancos}},
    {220, 5, Vazia(), {ComBrancos}},
    {225, 5, Vazia(), {ComBrancos}},
    {230, 1, Fixo("0"), {ComZeros}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCampos BTipoChave = {{15, 3, Se(LoteEm({"45"}), DoArquivo("tipo_chave"), Vazia()), {ComBrancos}}};
const TTabelaCampos BChavePix = {{128, 100, DoArquivo("CHAVE_PIX"), {Maiusculas, ComBrancos}}};
const TTabelaCampos BEmail = {{128, 100, DoArquivo("EMAIL_FORNECEDOR"), SemAcentosPrimeiros(100)}};
const TTabelaCampos BFim = {
    {228, 3, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCampos BTributoInicio = {{15, 18, Vazia(), {ComBrancos}}};
const TTabelaCampos BGare = {
    {128, 11, DoArquivo("FONE_FORNECEDOR"), {SoDigitos, SemAcentos, Primeiros(11), Maiusculas, ComBrancos}},
    {139, 14, Centavos(Acrescimos, 14), {ComZeros}},
    {153, 14, Centavos(NumeroDoArquivo("valor_honorario"), 14), {ComZeros}},
};
const TTabelaCampos BSemGare = {{128, 39, Vazia(), {ComBrancos}}};
const TTabelaCampos BTributoFim = {{167, 74, Vazia(), {ComBrancos}}};

const TTabelaCampos JPix = {{18, 44, Vazia(), {ComZeros}}};
const TTabelaCampos JFimItau = {
    {62, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {92, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {100, 15, Centavos(Nominal), {ComZeros}},
    {115, 15, Centavos(Deducoes), {ComZeros}},
    {130, 15, Centavos(MultaEMora), {ComZeros}},
    {145, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {153, 15, Centavos(Nominal), {ComZeros}},
    {168, 15, Vazia(), {ComZeros}},
    {183, 20, DoArquivo("sequencial_item_pagamento"), {Primeiros(20), Maiusculas, ComBrancos, SemAcentos}},
    {203, 13, Vazia(), {ComBrancos}},
    {216, 15, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCampos J52QrCode = {
    {132, 77, DoArquivo("PIX_QRCODE"), {ComBrancos}},
    {209, 32, DoArquivo("CHAVE_PIX"), {ComBrancos}},
};

const TTabelaCampos OCorpoItau = {
    {18, 48, DoArquivo("linha_digitavel_boleto"), {Primeiros(48), ComBrancos}, DigitosLinhaDigitavel},
    {66, 30, DoArquivo("nome_contribuinte"), {Primeiros(30), ComBrancos}},
    {96, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {104, 3, Fixo("REA"), {ComBrancos}},
    {107, 15, Centavos(Nominal), {ComZeros}},
    {122, 15, Centavos(Nominal), {ComZeros}},
    {137, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {145, 15, Vazia(), {ComZeros}},
    {160, 15, Vazia(), {ComBrancos}},
    {175, 20, SeuNumeroItau(), {ComBrancos}},
    {195, 21, Vazia(), {ComBrancos}},
    {216, 15, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

// Segment N: the tax form's columns 18-165 by the lote's modality.
const TFonteCampo Vencimento = Data(NumeroDoArquivo("data_vencimento_sem_formato"));
const TFonteCampo Pagamento = Data(DataPagamento);
const TCampo TipoContribuinte = {24, 1, DoArquivo("tipo_contribuinte"), {Primeiros(1), ComZeros}};
const TCampo IdContribuinte = {25, 14, DocumentoDoContribuinte(DoArquivo("id_contribuinte")), {ComZeros}, CpfCnpjOuNenhum};
const TCampo CodigoReceita = {20, 4, DoArquivo("codigo_receita_tributo"), {Primeiros(4), ComBrancos}};

const TTabelaCampos NGpsItau = {
    {18, 2, Fixo("01"), {ComZeros}},
    {20, 4, DoArquivo("codigo_parametro_pag_inss"), {Primeiros(4), ComZeros}},
    {24, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {30, 14, DocumentoDoContribuinte(DoArquivo("id_contribuinte")), {ComZeros}, CpfCnpjOuNenhum},
    {44, 14, Centavos(ValorAPagar, 14), {ComZeros}, ValorPago},
    {58, 14, Centavos(Acrescimos, 14), {ComZeros}},
    {72, 14, Vazia(), {ComZeros}},
    {86, 14, Centavos(Nominal, 14), {ComZeros}},
    {100, 8, Pagamento, {}, DataDDMMAAAA},
    {108, 8, Vazia(), {ComBrancos}},
    {116, 50, Vazia(), {ComBrancos}},
};
const TTabelaCampos NDarfItau = {
    {18, 2, Fixo("02"), {ComZeros}},
    CodigoReceita,
    TipoContribuinte,
    IdContribuinte,
    {39, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {47, 17, DoArquivo("numero_referencia_tributo"), {Primeiros(17), ComZeros}},
    {64, 14, Centavos(ValorAPagar, 14), {ComZeros}, ValorPago},
    {78, 14, Vazia(), {ComZeros}},
    {92, 14, Centavos(Acrescimos, 14), {ComZeros}},
    {106, 14, Centavos(Nominal, 14), {ComZeros}},
    {120, 8, Vencimento, {}, DataDDMMAAAA},
    {128, 8, Pagamento, {}, DataDDMMAAAA},
    {136, 30, Vazia(), {ComBrancos}},
};
const TTabelaCampos NDarfSimplesItau = {
    {18, 2, Fixo("03"), {ComZeros}},
    CodigoReceita,
    TipoContribuinte,
    IdContribuinte,
    {39, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {47, 9, Centavos(NumeroDoArquivo("valor_receita_bruta_acumulada"), 9), {ComZeros}},
    {56, 4, PercentualSimples(), {ComZeros}},
    {60, 4, Vazia(), {ComBrancos}},
    {64, 14, Centavos(ValorAPagar, 14), {ComZeros}, ValorPago},
    {78, 14, Centavos(NumeroDoArquivo("MULTA"), 14), {ComZeros}},
    {92, 14, Centavos(Mora, 14), {ComZeros}},
    {106, 14, Centavos(Nominal, 14), {ComZeros}},
    {120, 8, Vencimento, {}, DataDDMMAAAA},
    {128, 8, Pagamento, {}, DataDDMMAAAA},
    {136, 30, Vazia(), {ComBrancos}},
};
const TTabelaCampos NGareItau = {
    {18, 2, Fixo("05"), {ComZeros}},
    CodigoReceita,
    TipoContribuinte,
    IdContribuinte,
    {39, 12, DoArquivo("inscricao_estadual_tributo"), SoDigitosSemAcentosPrimeiros(12)},
    {51, 13, DoArquivo("codigo_divida_ativa"), SoDigitosSemAcentosPrimeiros(13)},
    {64, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {70, 13, DoArquivo("numero_parcela_notificacao"), SoDigitosSemAcentosPrimeiros(13)},
    {83, 14, Centavos(ValorAPagar, 14), {ComZeros}, ValorPago},
    {97, 14, Centavos(Mora, 14), {ComZeros}},
    {111, 14, Centavos(NumeroDoArquivo("MULTA"), 14), {ComZeros}},
    {125, 14, Centavos(Nominal, 14), {ComZeros}},
    {139, 8, Vencimento, {}, DataDDMMAAAA},
    {147, 8, Pagamento, {}, DataDDMMAAAA},
    {155, 11, Vazia(), {ComBrancos}},
};
const TTabelaCampos NIpvaDpvat = {
    {18, 2, Se(LoteEm({"25"}), Fixo("07"), Fixo("08")), {ComZeros}},
    {20, 4, Vazia(), {ComBrancos}},
    TipoContribuinte,
    IdContribuinte,
    {39, 4, DoArquivo("exercicio"), {Primeiros(4), ComZeros}},
    {43, 9, DoArquivo("renavam"), NumeroInteiro},
    {52, 2, DoArquivo("unidade_federativa"), {Primeiros(2), ComBrancos}},
    {54, 5, DoArquivo("codigo_municipio"), SoDigitosSemAcentosPrimeiros(5)},
    {59, 7, DoArquivo("placa"), Placa, LetrasEDigitos},
    {66, 1, DoArquivo("numero_parcela_notificacao"), {Primeiros(1), ComBrancos}},
    {67, 14, Centavos(Nominal, 14), {ComZeros}},
    {81, 14, Centavos(Deducoes, 14), {ComZeros}},
    {95, 14, Centavos(Nominal, 14), {ComZeros}},
    {109, 8, Vencimento, {}, DataDDMMAAAA},
    {117, 8, Pagamento, {}, DataDDMMAAAA},
    {125, 41, Vazia(), {ComBrancos}},
};
const TTabelaCampos NFimItau = {
    {166, 30, DoArquivo("nome_contribuinte"), TextoCortado30},
    {196, 20, SeuNumeroItau(), {ComBrancos}},
    {216, 15, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

bool PixPorChave(const TContextoRegistro& c) { return ModalidadeLote(c) == u"45"; }
const TNumeroCampo BancoFavorecido = NumeroDoArquivo("codigo_banco_fornecedor");

// The payee's bank and account: none for a PIX by key; at Itaú its agency,
// and its account but in modalities 02 and 10; at another bank both.
size_t ContaFavorecido(const TContextoRegistro& c) {
    if (PixPorChave(c)) return 0;
    if (BancoFavorecido(c) != 341) return 3;
    return Em(ModalidadeLote(c), {"02", "10"}) ? 2 : 1;
}

const TRegistro SegmentoA(LarguraCnab240,
                          {ChaveDetalhe, InicioA, Movimento,
                           {{AContaPix, TRegistro::TAlternativa({&ABanco, &AAgenciaItau, &AContaItau}),
                             TRegistro::TAlternativa({&ABanco, &AAgenciaItau, &ASemContaItau}),
                             TRegistro::TAlternativa({&ABanco, &AContaOutroBanco})},
                            ContaFavorecido},
                           APagamento, {{ASemIspb, AIspb}, [](const TContextoRegistro& c) { return Em(ModalidadeLote(c), Pix); }},
                           AFim});

// GravaSegmentoB: the payee, with the PIX key in place of the e-mail for a PIX by key.
const TRegistro GravaSegmentoB(LarguraCnab240, {ChaveDetalhe, InicioB, BTipoChave, BInscricaoFavorecido, BEndereco,
                                                BComplemento, {{BEmail, BChavePix}, PixPorChave}, BFim});

bool LoteEm47(const TContextoRegistro& c) { return ModalidadeLote(c) == u"47"; }

// The taxpayer's address after a segment N, with the phone and amounts of a GARE.
const TRegistro SegmentoBTributo(LarguraCnab240,
                                 {ChaveDetalhe, InicioB, BTributoInicio, BEndereco, BComplemento,
                                  {{BSemGare, BGare}, [](const TContextoRegistro& c) { return ModalidadeLote(c) == u"22"; }},
                                  BTributoFim});

const TRegistro SegmentoJ(LarguraCnab240, {ChaveDetalhe, InicioJ, Movimento, {{JCodigoBarras, JPix}, LoteEm47}, JFimItau});

const TRegistro SegmentoJ52(LarguraCnab240,
                            {ChaveDetalhe, InicioJ, Movimento, J52Pessoas, {{J52Sacador, J52QrCode}, LoteEm47}});

const TRegistro SegmentoO(LarguraCnab240, {ChaveDetalhe, InicioO, Movimento, OCorpoItau});

const TRegistro SegmentoN(LarguraCnab240,
                          {ChaveDetalhe, InicioN, Movimento,
                           PorModalidade(ModalidadeLote,
                                         {{{"17"}, NGpsItau}, {{"16"}, NDarfItau}, {{"18"}, NDarfSimplesItau}, {{"22"}, NGareItau}},
                                         NIpvaDpvat),
                           NFimItau});

std::vector<const TRegistro*> Detalhes(const TContextoRegistro& c) {
    const QString modalidade = ModalidadeLote(c);
    if (Em(modalidade, Creditos)) return {&SegmentoA, &GravaSegmentoB};
    if (modalidade == u"47") return {&SegmentoA, &GravaSegmentoB, &SegmentoJ, &SegmentoJ52};
    if (Em(modalidade, CodigoDeBarras)) return {&SegmentoJ, &SegmentoJ52, &GravaSegmentoB};
    if (Em(modalidade, Contas)) return {&SegmentoO};
    if (Em(modalidade, Tributos)) return {&SegmentoN, &SegmentoBTributo};
    return {};
}

const TLeiauteCnab240 Leiaute({
    .Banco = Fixo("341"),
    .BancoArquivo = {{103, 30, Fixo("BANCO ITAU SA"), {ComBrancos}}},
    .VersaoArquivo = {{164, 3, Vazia(), {ComZeros}}, {167, 5, Vazia(), {ComZeros}}},
    .ServicoLote = ServicoLote(Fixo("040")),
    .ConvenioLote = {{33, 20, Vazia(), {ComBrancos}}},
    .FimLote = {{223, 8, Vazia(), {ComBrancos}}, {231, 10, Vazia(), {ComBrancos}}},
    .Detalhes = Detalhes,
    .DiferencasHeaderArquivo = HeaderArquivo,
    .DiferencasHeaderLote = HeaderLote,
    .DiferencasTrailerArquivo = {{30, 211, Vazia(), {ComBrancos}}},
    .VariantesTrailerLote = {&TrailerPagamentos, &TrailerContas, &TrailerTributos},
    .VarianteTrailerLote = VarianteTrailerLote,
    .AcrescimosDeducoes = AcrescimosDeducoesTitulo,
    .ValorNoLote = Nominal,
});

}  // namespace

void GeraPagamentoEletronicoItau(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7990");
    gerador.MensagemModalidade = ModalidadeOuLancamentoInvalida;
    gerador.ModalidadeEmTransferencias = false;
    gerador.VerificaItem = VerificaItem;
    gerador.Transferencias = {"01", "03", "05", "06", "07", "41", "43"};
    UsaLeiauteCnab240(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
