#include "remessa/U_LeiauteBrasilCNAB240.h"

#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"

namespace {

std::function<bool(const TContextoRegistro&)> LoteEm(TModalidades modalidades) {
    return [modalidades = std::move(modalidades)](const TContextoRegistro& c) { return Em(ModalidadeLote(c), modalidades); };
}

TDiferencas Junta(TDiferencas proprias, const TDiferencas& banco) {
    proprias.insert(proprias.end(), banco.begin(), banco.end());
    return proprias;
}

// ---------------------------------------------------------------- control records

// The payment agreement, its first nine digits, and the product code.
TTabelaCampos Convenio() {
    return {{33, 20, Aplicado(DoParametro("codigo_convenio_pagamento"),
                              [](const QString& convenio) { return PreencheZeros(convenio.left(9), 9) + "0126"; }),
             {ComBrancos}}};
}

TTabelaCampos DiferencasHeaderArquivo() {
    TTabelaCampos campos = Convenio();
    campos.insert(campos.end(), {
                                    {172, 20, Vazia(), {ComBrancos}},
                                    {212, 14, Vazia(), {ComBrancos}},
                                    {226, 3, Fixo("000"), {ComZeros}},
                                    {229, 12, Vazia(), {ComBrancos}},
                                });
    return campos;
}

}  // namespace

TDeclaracaoCnab240 LeiauteBrasil() {
    return {
        .Banco = Fixo("001"),
        .BancoArquivo = {{103, 30, Fixo("BANCO DO BRASIL"), {ComBrancos}}},
        .VersaoArquivo = {{164, 3, Fixo("030"), {ComZeros}}, {167, 5, Fixo("00000"), {ComZeros}}},
        .ServicoLote = ServicoLote(Fixo("020")),
        .ConvenioLote = Convenio(),
        .FimLote = {{223, 18, Vazia(), {ComBrancos}}},
        .Detalhes = nullptr,
        .DiferencasHeaderArquivo = DiferencasHeaderArquivo(),
        .DiferencasTrailerLote = {{60, 6, Se(LoteEm({"30", "31"}), Fixo("000000"), Vazia()), {ComBrancos}}},
    };
}

// ---------------------------------------------------------------- detail records

TFonteCampo CamaraBrasil() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        TQuery& a = c.Arquivo();
        const QString compensacao = a.FieldByName("codigo_compensacao").AsString();
        if (a.FieldByName("codigo_banco_fornecedor").AsFloat() == 1 || Em(Modalidade(c), {"02", "04", "05"}))
            return QStringLiteral("000");
        if (compensacao == u"018")
            return a.FieldByName("valor_documento").AsFloat() >= 5000 || a.FieldByName("valor_bruto").AsFloat() >= 5000
                       ? QStringLiteral("018")
                       : QStringLiteral("700");
        return AplicaPassos(compensacao, {Primeiros(3), Maiusculas, ComZeros, SemAcentos}, 3);
    };
}

// A DOC or TED (modality 03) leaves the agency's digit blank; a payment
// order (10) the whole account.
TRegistro::TParte ContaFavorecidoBrasil() {
    return PorModalidade(ModalidadeLote, {{{"03"}, {AContaFavorecido, {&ASemDigitoAgenciaBrasil}}}, {{"10"}, AContaVaziaBrasil}},
                         AContaFavorecido);
}

TRegistro SegmentoABrasil(const TDiferencas& banco, TRegistro::TParte conta) {
    return {LarguraCnab240,
            {ChaveBrasil, InicioA, Movimento, ACamaraBrasil, std::move(conta), APagamento, AFimBrasil},
            Junta({&ASeuNumeroBrasil}, banco)};
}

TRegistro SegmentoBBrasil(const TDiferencas& banco) {
    return {LarguraCnab240,
            {ChaveBrasil, InicioB, BReservadoBrasil, BInscricaoFavorecido, BEndereco, BComplemento, BValores, BFimBrasil},
            Junta({&BSemZeroBrasil}, banco)};
}

TRegistro SegmentoJBrasil(const TDiferencas& banco) {
    return {LarguraCnab240, {ChaveBrasil, InicioJ, Movimento, JCodigoBarras, JFim}, Junta({&JBrasil}, banco)};
}

TRegistro SegmentoOBrasil(const TDiferencas& banco) {
    return {LarguraCnab240, {ChaveBrasil, InicioO, Movimento, OCorpo}, Junta({&OBrasil}, banco)};
}

TRegistro SegmentoWBrasil(const TDiferencas& banco) { return {LarguraCnab240, {ChaveBrasil, InicioW, WFgts}, banco}; }
