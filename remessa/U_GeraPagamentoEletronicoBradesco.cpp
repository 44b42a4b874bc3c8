#include "remessa/U_GeraPagamentoEletronicoBradesco.h"

#include "frame/U_RotinasTexto.h"
#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_LeiauteComum.h"
#include "remessa/U_LeiauteSemLotes.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_Registro.h"

namespace {

constexpr int Largura = 500;
constexpr TTipoCampo DataAAAAMMDD{TTipoCampo::Data, "yyyymmdd"};

// ---------------------------------------------------------------- conditions

using TCondicao = std::function<bool(const TContextoRegistro&)>;

bool Titulo(const TContextoRegistro& c) { return c.Arquivo().FieldByName("tipo").AsString() == u"D"; }
bool BancoBradesco(const TContextoRegistro& c) { return c.Arquivo().FieldByName("codigo_banco_fornecedor").AsFloat() == 237; }
bool BoletoBradesco(const TContextoRegistro& c) { return Modalidade(c) == u"31" && BancoBradesco(c); }
bool Rastreamento(const TContextoRegistro& c) { return Modalidade(c) == u"30"; }
// A title of modality 01 of document type 01 or 03 carries its number as a number.
bool DocumentoNumerado(const TContextoRegistro& c) {
    return Titulo(c) && Modalidade(c) == u"01" && Em(c.Arquivo().FieldByName("tipo_documento").AsString(), {"01", "03"});
}

// ---------------------------------------------------------------- sources

// A company by its CNPJ, a person by its CPF's first nine digits, four
// zeros and its check digits.
TFonteCampo InscricaoPagado() {
    return Aplicado(DocumentoPagado(), [](const QString& documento) {
        return documento.size() == 11 ? documento.left(9) + QStringLiteral("0000") + documento.right(2) : documento;
    });
}

// Bradesco itself for its own credits; the payee's bank for the others;
// nothing for a modality the layout does not know.
TFonteCampo BancoPagado() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        const QString modalidade = Modalidade(c);
        if (Em(modalidade, {"01", "02", "05"})) return QStringLiteral("237");
        if (Em(modalidade, {"03", "07", "08", "30", "31"})) return c.Arquivo().FieldByName("codigo_banco_fornecedor").AsString();
        return std::nullopt;
    };
}

TFonteCampo DataDescontoLimite() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        TQuery& a = c.Arquivo();
        if (a.FieldByName("data_desconto").IsNull() && c.ValorDeducoes > 0) return a.FieldByName("data_vencimento").AsString();
        return a.FieldByName("data_desconto").AsString();
    };
}

double ValorDocumento(const TContextoRegistro& c) {
    if (!Titulo(c)) return 0;
    if (Modalidade(c) == u"31") return c.Arquivo().FieldByName("valor_documento").AsFloat();
    return ValorNominal(c);
}
// A detail never carries both: the discount wins.
double Desconto(const TContextoRegistro& c) { return c.ValorDeducoes > 0 ? c.ValorDeducoes : 0; }
double Acrescimo(const TContextoRegistro& c) { return c.ValorDeducoes <= 0 && c.ValorAcrescimos > 0 ? c.ValorAcrescimos : 0; }

TFonteCampo TipoDocumento() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        if (!Titulo(c)) return QStringLiteral("01");
        if (Modalidade(c) != u"01") return QStringLiteral("04");
        return c.Arquivo().FieldByName("tipo_documento").AsString();
    };
}

TFonteCampo NumeroTituloPreparadoDoArquivo() {
    return Aplicado(DoArquivo("numero_titulo"), NumeroTituloPreparado);
}

TFonteCampo NoArquivoSe(TCondicao condicao, const QString& coluna, const QString& senao) {
    return Se(std::move(condicao), DoArquivo(coluna), Fixo(senao));
}

// ---------------------------------------------------------------- header

const TTabelaCampos Header = {
    {1, 1, Fixo("0"), {ComZeros}},
    {2, 8, DoParametro("identificacao_empresa"), {ComZeros}},
    {10, 1, Fixo("2"), {ComZeros}},
    {11, 15, DocumentoDaEmpresa(DoParametro("cnpj_empresa")), {ComZeros}, CpfCnpj},
    {26, 40, DoParametro("razao_social_empresa"), {Primeiros(40), Maiusculas, ComBrancos, SemAcentos}},
    {66, 2, Fixo("20"), {ComZeros}},
    {68, 1, Fixo("1"), {ComZeros}},
    {69, 5, DoPagamento("numero_pagamento"), {ComZeros}},
    {74, 5, Fixo("00000"), {ComZeros}},
    {79, 8, Hoje("yyyymmdd"), {}, DataAAAAMMDD},
    {87, 6, Data([](const TContextoRegistro&) { return Now(); }, QStringLiteral("hhnnss")), {ComZeros}, HoraHHMMSS},
    {93, 13, Vazia(), {ComBrancos}},
    {106, 1, Fixo("0"), {ComZeros}},
    {107, 388, Vazia(), {ComBrancos}},
    {495, 6, Fixo("000001"), {ComZeros}},
};

// ---------------------------------------------------------------- detail

const TTabelaCampos Pagado = {
    {1, 1, Fixo("1"), {ComZeros}},
    {2, 1, TipoPessoaPagado(), {ComZeros}},
    {3, 15, InscricaoPagado(), {ComZeros}, CpfCnpj},
    {18, 30, DoPagado("razao_social_fornecedor", "razao_social_favorecido"), TextoCortado30},
    {48, 40, Se(ComFavorecido, Vazia(), DoArquivo("endereco_fornecedor")), SemAcentosPrimeiros(40)},
    {88, 8, Se(ComFavorecido, Fixo("00000000"), Aplicado(DoArquivo("cep_fornecedor"), CompletaZeros8)),
     {Primeiros(8), ComZeros}},
    {96, 3, BancoPagado(), {ComZeros}},
};

// Columns 99-119: the payee's agency and account, as the modality has them.
const TTabelaCampos ContaCompleta = {
    {99, 5, DoArquivo("codigo_agencia_fornecedor"), {ComZeros}},
    {104, 1, DoArquivo("digito_agencia_fornecedor"), {ComBrancos}},
    {105, 13, DoArquivo("conta_corrente"), {ComZeros}},
    {118, 2, Aplicado(Trecho(DoArquivo("digito_conta_corrente"), 1, 2), TiraBrancos), {ComBrancos}},
};
const TTabelaCampos AgenciaCheque = {
    {99, 5, DoArquivo("codigo_agencia_fornecedor"), {ComZeros}},
    {104, 1, DoArquivo("digito_agencia_fornecedor"), {ComZeros}, Alfa},
    {105, 13, Fixo("0000000000000"), {ComZeros}},
    {118, 2, Vazia(), {ComBrancos}},
};
const TTabelaCampos SemConta = {
    {99, 5, Fixo("00000"), {ComZeros}},
    {104, 1, Vazia(), {ComBrancos}},
    {105, 13, Fixo("0000000000000"), {ComZeros}},
    {118, 2, Vazia(), {ComBrancos}},
};

// ContaCompleta, AgenciaCheque or SemConta.
size_t Conta(const TContextoRegistro& c) {
    if (BoletoBradesco(c) || Em(Modalidade(c), {"01", "03", "05", "07", "08"})) return 0;
    if (Modalidade(c) == u"02") return 1;
    return 2;
}

const TTabelaCampos Documento = {
    {120, 16, Se(Rastreamento, Aplicado(DoArquivo("codigo_rastreamento"), TiraBrancos), SeuNumero()), {ComBrancos}},
    {136, 3, NoArquivoSe(BoletoBradesco, "carteira", "000"), {ComZeros}},
    {139, 12, NoArquivoSe(BoletoBradesco, "nosso_numero", "000000000000"), {ComZeros}},
    {151, 15, Vazia(), {ComBrancos}},
    {166, 8, DoArquivo("data_vencimento"), {ComZeros}, DataAAAAMMDD},
    {174, 8, DoArquivo("data_emissao"), {ComZeros}, DataAAAAMMDD},
    {182, 8, DataDescontoLimite(), {ComZeros}, DataAAAAMMDD},
    {190, 1, Fixo("0"), {ComZeros}},
    {191, 4, NoArquivoSe(ModalidadeEm({"31"}), "fator_vencimento", "0000"), {ComZeros}},
    {195, 10, Centavos(ValorDocumento, 10), {ComZeros}},
    {205, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {220, 15, Centavos(Desconto), {ComZeros}},
    {235, 15, Centavos(Acrescimo), {ComZeros}},
    {250, 2, TipoDocumento(), {ComZeros}},
    {252, 10, Se(DocumentoNumerado, NumeroTituloPreparadoDoArquivo(), Fixo("0000000000")), {SemAcentos, ComZeros}},
    {262, 2, Vazia(), {ComBrancos}},
    {264, 2, DoArquivo("modalidade_pagamento"), {ComZeros}},
    {266, 8, DoPagamento("Data_Pagamento_Arquivo"), {}, DataAAAAMMDD},
    {274, 3, Vazia(), {ComBrancos}},
    {277, 2, Fixo("01"), {ComZeros}},
    {279, 10, Vazia(), {ComBrancos}},
    {289, 1, Se(Rastreamento, Fixo("5"), Fixo("0")), {ComZeros}},
    {290, 2, Fixo("00"), {ComZeros}},
    {292, 4, DoArquivo("hora_consulta_saldo"), {ComBrancos}},
    {296, 76, Vazia(), {ComBrancos}},
    {372, 2, Vazia(), {ComBrancos}},
};

// Columns 374-413: what the modality adds.
const TTabelaCampos SemComplemento = {{374, 40, Vazia(), {ComBrancos}}};
const TTabelaCampos ComplementoCheque = {{374, 40, DoArquivo("Instrucao"), SemAcentosPrimeiros(40)}};
const TTabelaCampos ComplementoDocTed = {
    {374, 1, Trecho(DoArquivo("campo_livre"), 1), {SemAcentos, Maiusculas, ComBrancos}},
    {375, 6, Fixo("000000"), {ComZeros}, Alfa},
    {381, 2, DoArquivo("finalidade_doc"), {ComZeros}, Alfa},
    {383, 2, DoArquivo("tipo_conta_titulo_pagar"), {ComZeros}},
    {385, 29, Vazia(), {ComBrancos}},
};
const TTabelaCampos ComplementoBoleto = {
    {374, 25, DoArquivo("campo_livre"), {Primeiros(25), Maiusculas, ComBrancos}, {TTipoCampo::Digitos}},
    {399, 1, DigitoCodigoBarras(), {}},
    {400, 1, Trecho(DoArquivo("CODIGO_INDICE"), 1), {}, Alfa},
    {401, 13, Vazia(), {ComBrancos}},
};
const TTabelaCampos ComplementoRastreamento = {
    {374, 25, DoArquivo("campo_livre"), {SemAcentos, Primeiros(25), Maiusculas, ComBrancos}},
    {399, 1, Trecho(DoArquivo("DIGITO_CODIGO_BARRA"), 1), {ComBrancos}},
    {400, 1, Trecho(DoArquivo("MOEDA"), 1), {ComBrancos}},
    {401, 2, DoArquivo("RECONHECIMENTO_DIVIDA"), {ComBrancos}},
    {403, 4, DoArquivo("CODIGO_MOTIVO_ALEGACAO"), {ComBrancos}},
    {407, 7, Vazia(), {ComBrancos}},
};
// A modality the layout does not know writes nothing here: its line is
// short and the file check rejects it.
const TTabelaCampos ModalidadeDesconhecida = {{374, 40, Nada(), {}}};

// SemComplemento, ComplementoCheque, ComplementoDocTed, ComplementoBoleto,
// ComplementoRastreamento or ModalidadeDesconhecida.
size_t Complemento(const TContextoRegistro& c) {
    const QString modalidade = Modalidade(c);
    if (Em(modalidade, {"01", "05"})) return 0;
    if (modalidade == u"02") return 1;
    if (Em(modalidade, {"03", "07", "08"})) return 2;
    if (modalidade == u"31") return 3;
    if (modalidade == u"30") return BancoBradesco(c) ? 0 : 4;
    return 5;
}

const TTabelaCampos FimDetalhe = {
    {414, 2, Fixo("00"), {ComZeros}},
    {416, 35, Aplicado(DoArquivo("numero_titulo"), [](const QString& s) { return TiraBrancos(RemoveAcentos(s)); }),
     {ComBrancos}},
    {451, 22, Vazia(), {ComBrancos}},
    {473, 5, Se([](const TContextoRegistro& c) { return c.Arquivo().FieldByName("origem").AsString() == u"L"; },
                Fixo("00298"), Fixo("00000")),
     {ComZeros}},
    {478, 1, Vazia(), {ComBrancos}},
    {479, 1, NoArquivoSe(ModalidadeEm({"01", "05"}), "tipo_conta", "0"), {ComZeros}},
    {480, 7, DoParametro("conta_complementar"), {ComZeros}},
    {487, 8, Vazia(), {ComBrancos}},
};

// ---------------------------------------------------------------- trailer

const TTabelaCampos Trailer = {
    {1, 1, Fixo("9"), {ComZeros}},
    {2, 6, Inteiro([](const TContextoRegistro& c) { return c.SequencialArquivo; }), {ComZeros}},
    {8, 17, Centavos([](const TContextoRegistro& c) { return c.Senha.SomaValoresPagamento; }, 17), {ComZeros}},
    {25, 470, Vazia(), {ComBrancos}},
    {495, 6, Inteiro([](const TContextoRegistro&) { return QtdeDetalhes + 2; }), {ComZeros}},
};

const TTabelaCampos Sequencial = SequencialDoRegistro(495);

const TRegistro RegistroHeader(Largura, {Header});
const TRegistro RegistroDetalhe(Largura, {Pagado, {{ContaCompleta, AgenciaCheque, SemConta}, Conta}, Documento,
                                          {{SemComplemento, ComplementoCheque, ComplementoDocTed, ComplementoBoleto,
                                            ComplementoRastreamento, ModalidadeDesconhecida},
                                           Complemento},
                                          FimDetalhe, Sequencial});
const TRegistro RegistroTrailer(Largura, {Trailer});

const TLeiauteSemLotes Leiaute = {&RegistroHeader, RegistroDetalhe, RegistroTrailer, {"31"}};

// ---------------------------------------------------------------- checks

void VerificaItem(TGeracaoRemessa& g) { VerificaContasBradesco(g, {"03", "07", "08"}); }

}  // namespace

void GeraPagamentoEletronicoBradesco(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7326");
    gerador.DiretorioEstrito = false;
    gerador.VerificaItem = VerificaItem;
    gerador.Transferencias = {"01", "03", "05", "07", "08"};
    UsaLeiauteSemLotes(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
