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

// ---------------------------------------------------------------- detail records

const TTabelaCampos Chave = ChaveCnab240(Fixo("001"), DoLote("numero_lote"), "3");

// The item reference of every segment but A.
const TFonteCampo SeuNumero = DoArquivo("sequencial_item_pagamento");
const std::vector<TPasso> PassosSeuNumero = {Primeiros(20), Maiusculas, ComBrancos, SemAcentos};
const TNumeroCampo Vencimento = NumeroDoArquivo("data_vencimento_sem_formato");

// Clearing code of segment A; the first rule that applies.
TFonteCampo Camara() {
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

const TTabelaCampos ACamara = {{18, 3, Camara(), {}}};
const TTabelaCampos AContaVazia = {{21, 23, Vazia(), {ComBrancos}}};
const TTabelaCampos AFim = {
    {178, 52, Vazia(), {ComBrancos}},
    {230, 1, Fixo("0"), {ComZeros}},
    {231, 10, Vazia(), {ComBrancos}},
};
const TTabelaCampos ASeuNumero = {
    {74, 20, Aplicado(SeuNumero, [](const QString& numero) { return numero.trimmed(); }), {ComBrancos}},
};
const TTabelaCampos ASemDigitoAgencia = {{29, 1, Vazia(), {ComBrancos}}};

const TTabelaCampos BReservado = {{15, 3, Vazia(), {ComBrancos}}};
const TTabelaCampos BSemZero = {{226, 1, Vazia(), {ComBrancos}}};
const TTabelaCampos BFim = {{227, 14, Vazia(), {ComBrancos}}};

const TTabelaCampos JBrasil = {
    {18, 44, FonteCodigoBarras("data_vencimento_sem_formato"), {SemAcentos, Maiusculas, ComZeros}, DigitosCodigoBarras},
    {92, 8, Data(Vencimento), {}, DataDDMMAAAA},
    {183, 20, SeuNumero, PassosSeuNumero},
    {203, 20, DoArquivo("nosso_numero"), {Primeiros(20), ComBrancos}},
};

const TTabelaCampos J52Banco = {{1, 3, DoParametro("codigo_banco"), {ComZeros}}};

const TTabelaCampos NBrasil = {
    {18, 20, SeuNumero, PassosSeuNumero},
    {111, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComZeros}},
};
const TTabelaCampos NDarfReferencia = {{143, 17, DoArquivo("numero_referencia_tributo"), {Primeiros(17), ComZeros}}};
const TTabelaCampos NSemTributo = {{133, 98, Vazia(), {ComBrancos}}};

const TTabelaCampos OBrasil = {
    {92, 8, Data(Vencimento), {}, DataDDMMAAAA},
    {100, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {123, 20, SeuNumero, PassosSeuNumero},
};

const TTabelaCampos& Tributo(const QString& modalidade) {
    if (modalidade == u"16") return NDarf;
    if (modalidade == u"17") return NGps;
    if (modalidade == u"18") return NDarfSimples;
    if (modalidade == u"21") return NDarj;
    if (Em(modalidade, {"22", "23", "24"})) return NGare;
    return NSemTributo;
}

}  // namespace

TLeiauteCnab240 LeiauteBrasil() {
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

TRegistroMontado SegmentoABrasil(const TContextoRegistro& c, const TDiferencas& banco) {
    const QString modalidade = ModalidadeLote(c);
    TDiferencas proprias = {&ASeuNumero};
    if (modalidade == u"03") proprias.push_back(&ASemDigitoAgencia);
    return RegistroCnab240(c,
                           {&Chave, &InicioA, &Movimento, &ACamara, modalidade == u"10" ? &AContaVazia : &AContaFavorecido,
                            &APagamento, &AFim},
                           Junta(proprias, banco));
}

TRegistroMontado SegmentoBBrasil(const TContextoRegistro& c, const TDiferencas& banco) {
    return RegistroCnab240(c, {&Chave, &InicioB, &BReservado, &BInscricaoFavorecido, &BEndereco, &BComplemento, &BValores, &BFim},
                           Junta({&BSemZero}, banco));
}

TRegistroMontado SegmentoJBrasil(const TContextoRegistro& c, const TDiferencas& banco) {
    return RegistroCnab240(c, {&Chave, &InicioJ, &Movimento, &JCodigoBarras, &JFim}, Junta({&JBrasil}, banco));
}

TRegistroMontado RegistroJ52Brasil(const TContextoRegistro& c) {
    return RegistroCnab240(c, {&Chave, &InicioJ, &J52Inicio, &J52Pessoas, &J52Sacador}, {&J52Banco});
}

TRegistroMontado SegmentoOBrasil(const TContextoRegistro& c, const TDiferencas& banco) {
    return RegistroCnab240(c, {&Chave, &InicioO, &Movimento, &OCorpo}, Junta({&OBrasil}, banco));
}

TRegistroMontado SegmentoWBrasil(const TContextoRegistro& c, const TDiferencas& banco) {
    return RegistroCnab240(c, {&Chave, &InicioW, &WFgts}, banco);
}

TRegistroMontado SegmentoNBrasil(const TContextoRegistro& c, const TDiferencas& banco) {
    const TTabelaCampos& tributo = Tributo(ModalidadeLote(c));
    TDiferencas proprias = {&NBrasil};
    if (&tributo == &NDarf) proprias.push_back(&NDarfReferencia);
    return RegistroCnab240(c, {&Chave, &InicioN, &Movimento, &NInicio, &tributo, &NFim}, Junta(proprias, banco));
}
