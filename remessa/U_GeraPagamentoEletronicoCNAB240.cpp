#include "remessa/U_GeraPagamentoEletronicoCNAB240.h"

#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_LeiauteCNAB240.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_Registro.h"

namespace {

// The lotes whose header is written as for credits.
const TModalidades Creditos = {"01", "02", "03", "05", "41", "43", "44", "45", "47"};
const TModalidades ContaFavorecido = {"01", "03", "05", "41", "43"};
const TModalidades CodigoDeBarras = {"30", "31"};
const TModalidades Tributos = {"16", "17", "18"};
const TModalidades VersaoTributos = {"11", "16", "17", "18", "21", "22", "23", "24"};

// ---------------------------------------------------------------- checks

QString Texto(TQuery& a, const char* coluna) { return a.FieldByName(QLatin1String(coluna)).AsString().trimmed(); }

// What the file writes a detail for; the other modalities would be counted
// and totalled in their lote with nothing in the file.
bool ModalidadeGerada(const QString& modalidade) {
    return Em(modalidade, ContaFavorecido) || Em(modalidade, CodigoDeBarras) || modalidade == u"11" ||
           Em(modalidade, Tributos);
}

void VerificaItem(TGeracaoRemessa& g) {
    TQuery& a = g.Arquivo();
    const QString modalidade = Texto(a, "modalidade_pagamento");

    if ((Em(modalidade, ContaFavorecido) || Em(modalidade, CodigoDeBarras)) && Vazio(a, "codigo_banco_fornecedor"))
        g.Registra(BancoIncorreto);
    if (modalidade == u"02" && AlgumVazio(a, {"codigo_agencia_fornecedor", "digito_agencia_fornecedor"}))
        g.Registra(AgenciaIncompleta);
    if (Em(modalidade, ContaFavorecido) &&
        AlgumVazio(a, {"codigo_agencia_fornecedor", "digito_agencia_fornecedor", "conta_corrente", "digito_conta_corrente"}))
        g.Registra(ContaEDigitosIncompletos);
    if (modalidade == u"31" && a.FieldByName("codigo_banco_fornecedor").AsFloat() == 237 && Vazio(a, "carteira"))
        g.Registra("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
    VerificaCodigoBarras31(g);
    if (Texto(a, "tipo") == u"D" && modalidade == u"01" && Em(Texto(a, "tipo_documento"), {"01", "03"}) &&
        !TituloNumerico(a.FieldByName("numero_titulo").AsString()))
        g.Registra("Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    TQuery& parametro = *g.Envio.Q_Parametro;
    if (Vazio(parametro, "versao_leiaute_arquivo_pagfor") || Vazio(parametro, "densidade_gravacao_pagfor"))
        g.Registra("Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão preenchidos "
                   "corretamente no Cadastro do Banco " +
                   parametro.FieldByName("codigo_banco").AsString());
    if (!modalidade.isEmpty() && !ModalidadeGerada(modalidade))
        ModalidadeSemRegistro(g, modalidade);
    VerificaReceitaBrutaSimples(g);
}

// ---------------------------------------------------------------- sources

std::function<bool(const TContextoRegistro&)> LoteEm(TModalidades modalidades) {
    return [modalidades = std::move(modalidades)](const TContextoRegistro& c) { return Em(ModalidadeLote(c), modalidades); };
}

// The registry's version goes only to the credit lotes of bank 41.
TFonteCampo VersaoLote() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        const QString modalidade = ModalidadeLote(c);
        if (Em(modalidade, Creditos))
            return NumeroDoParametro("codigo_banco")(c) == 41
                       ? c.Parametro().FieldByName("versao_leiaute_arquivo_pagfor").AsString()
                       : QStringLiteral("045");
        if (Em(modalidade, CodigoDeBarras)) return QStringLiteral("040");
        if (Em(modalidade, VersaoTributos)) return QStringLiteral("012");
        return std::nullopt;
    };
}

TFonteCampo ComplementoFinalidade() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        if (!Em(Modalidade(c), {"41", "43"})) return QString();
        return Em(c.Arquivo().FieldByName("tipo_conta_titulo_pagar").AsString(), {"02", "12"}) ? QStringLiteral("PP")
                                                                                               : QStringLiteral("CC");
    };
}

// ---------------------------------------------------------------- detail records

// The bank of every record is the paying account's.
const TFonteCampo Banco = DoParametro("codigo_banco");
const TTabelaCampos ChaveDetalhe = ChaveCnab240(Banco, DoLote("numero_lote"), "3");

const TTabelaCampos AMovimento = {
    {15, 1, Se(ModalidadeEm({"30"}), Fixo("5"), Fixo("0")), {ComZeros}},
    {16, 2, Fixo("00"), {ComZeros}},
    {18, 3, DoArquivo("codigo_compensacao"), {ComZeros}},
};
const TTabelaCampos AFim = {
    {178, 40, Vazia(), {ComBrancos}},
    {218, 2, DoArquivo("comp_tipo_servico"), {ComZeros}},
    {220, 5, DoArquivo("finalidade_doc"), {ComZeros}},
    {225, 2, ComplementoFinalidade(), {ComBrancos}},
    {227, 3, Vazia(), {ComBrancos}},
    {230, 1, Fixo("0"), {ComZeros}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCampos BReservado = {{15, 3, Vazia(), {ComBrancos}}};
const TTabelaCampos BFim = {
    {227, 6, Vazia(), {ComZeros}},
    {233, 8, Vazia(), {ComBrancos}},
};

// The FGTS complement takes its bank code from the batch.
const TTabelaCampos ChaveW = ChaveCnab240(Trecho(DoPagamento("codigo_banco"), 1, 3), DoLote("numero_lote"), "3");
const TTabelaCampos WCorpo = {
    {15, 1, Fixo("1"), {ComZeros}},
    {16, 1, Fixo("1"), {ComZeros}},
    {17, 80, Vazia(), {ComBrancos}},
    {97, 80, Vazia(), {ComBrancos}},
    {177, 2, Fixo("01"), {ComZeros}},
    {179, 9, DoArquivo("numero_lacre_conect_social"), {Primeiros(9), ComZeros}},
    {188, 2, DoArquivo("digito_lacre_conect_social"), {Primeiros(2), ComZeros}},
    {190, 39, Vazia(), {ComBrancos}},
    {229, 2, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TRegistro SegmentoA(LarguraCnab240, {ChaveDetalhe, InicioA, AMovimento, AContaFavorecido, APagamento, AFim});
const TRegistro SegmentoB(LarguraCnab240, {ChaveDetalhe, InicioB, BReservado, BInscricaoFavorecido, BEndereco, BComplemento,
                                           BValores, BFim});
const TRegistro SegmentoJ(LarguraCnab240, {ChaveDetalhe, InicioJ, Movimento, JCodigoBarras, JFim});
const TRegistro SegmentoJ52(LarguraCnab240, {ChaveDetalhe, InicioJ, J52Inicio, J52Pessoas, J52Sacador});
const TRegistro SegmentoO(LarguraCnab240, {ChaveDetalhe, InicioO, Movimento, OCorpo});
const TRegistro GravaSegmentoW(LarguraCnab240, {ChaveW, InicioW, WCorpo});
const TRegistro SegmentoN(LarguraCnab240, {ChaveDetalhe, InicioN, Movimento, NInicio,
                                           PorModalidade(ModalidadeLote, {{{"16"}, NDarf}, {{"17"}, NGps}}, NDarfSimples),
                                           NFim});

std::vector<const TRegistro*> Detalhes(const TContextoRegistro& c) {
    const QString modalidade = ModalidadeLote(c);
    if (Em(modalidade, ContaFavorecido)) return {&SegmentoA, &SegmentoB};
    if (Em(modalidade, CodigoDeBarras)) return {&SegmentoJ, &SegmentoJ52};
    if (modalidade == u"11") return SegmentosFgts(c, SegmentoO, GravaSegmentoW);
    if (Em(modalidade, Tributos)) return {&SegmentoN};
    return {};
}

const TLeiauteCnab240 Leiaute({
    .Banco = Banco,
    .BancoArquivo = {{103, 30, DoParametro("banco"), TextoCortado30}},
    .VersaoArquivo = {{164, 3, DoParametro("versao_leiaute_arquivo_pagfor"), {ComZeros}},
                      {167, 5, DoParametro("densidade_gravacao_pagfor"), {ComZeros}}},
    .ServicoLote = ServicoLote(VersaoLote()),
    .ConvenioLote = {{33, 20, DoParametro("codigo_convenio_pagamento"), {Primeiros(9), ComZerosAte(9), ComBrancos}}},
    .FimLote = {{223, 2, Se(LoteEm(Creditos), Fixo("01"), Vazia()), {ComBrancos}}, {225, 16, Vazia(), {ComBrancos}}},
    .Detalhes = Detalhes,
});

}  // namespace

void GeraPagamentoEletronicoCNAB240(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7863");
    gerador.VerificaItem = VerificaItem;
    UsaLeiauteCnab240(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
