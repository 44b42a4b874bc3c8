#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"

#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_LeiauteCNAB240.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_Registro.h"

namespace {

const TModalidades Pix = {"45", "47"};
const TModalidades Creditos = {"01", "02", "03", "41", "43", "44"};
const TModalidades CodigoDeBarras = {"30", "31"};
const TModalidades Tributos = {"16", "17", "18", "21", "22", "23", "24"};

// ---------------------------------------------------------------- checks

void VerificaItem(TGeracaoRemessa& g) {
    VerificaContasBradesco(g, {"03", "41", "43", "44"});
    VerificaReceitaBrutaSimples(g);
}

// ---------------------------------------------------------------- sources

TFonteCampo NoArquivoSe(TModalidades modalidades, const QString& coluna) {
    return Se(ModalidadeEm(modalidades), DoArquivo(coluna), Fixo(""));
}

// The payee's document, bank and account of a PIX, which the host's query
// joins: the document as segment B writes it.
TFonteCampo InformacaoPix() {
    return ComDocumentoDoPagado(DoArquivo("INFORMACAO_PIX"), DoArquivo("cnpj_favorecido"), "tipo_pessoa_favorecido");
}

// The lote's version by its modality; a modality of none of the rows
// writes nothing, unless the item row Q_Arquivo stands on pays FGTS.
TFonteCampo VersaoLote() {
    return {[](const TContextoRegistro& c) -> TValorCampo {
                const QString modalidade = ModalidadeLote(c);
                if (Em(modalidade, Creditos) || Em(modalidade, Pix)) return QStringLiteral("045");
                if (Em(modalidade, CodigoDeBarras)) return QStringLiteral("040");
                if (modalidade == u"11" || c.Arquivo().FieldByName("pagamento_fgts").AsString() == u"1" ||
                    Em(modalidade, Tributos))
                    return QStringLiteral("012");
                return std::nullopt;
            },
            QStringLiteral("versão do leiaute do lote")};
}

// Clearing code of segment A.
TFonteCampo Camara() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        const QString modalidade = Modalidade(c);
        if (Em(modalidade, Pix)) return QStringLiteral("009");
        if (c.Arquivo().FieldByName("codigo_banco_fornecedor").AsFloat() == 237) return QStringLiteral("000");
        if (modalidade == u"03") return QStringLiteral("700");
        if (Em(modalidade, {"41", "43", "44"})) return QStringLiteral("018");
        return QStringLiteral("000");
    };
}

TFonteCampo TipoContaFinalidade() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        if (!Em(Modalidade(c), {"03", "41", "43", "44"})) return QString();
        return Em(c.Arquivo().FieldByName("tipo_conta_titulo_pagar").AsString(), {"02", "12"}) ? QStringLiteral("PP")
                                                                                               : QStringLiteral("CC");
    };
}

// ---------------------------------------------------------------- detail records

const TTabelaCampos ChaveDetalhe = ChaveCnab240(Fixo("237"), DoLote("numero_lote"), "3");

const TTabelaCampos ACamara = {{18, 3, Camara(), {ComZeros}}};
const TTabelaCampos AContaPix = {{21, 23, Vazia(), {ComBrancos}}};
const TTabelaCampos AFim = {
    {178, 40, Se(ModalidadeEm(Pix), InformacaoPix(), Fixo("")), {ComBrancos}},
    // Blanks where the modality has no purpose.
    {218, 2, Se(ModalidadeEm({"03"}), DoArquivo("finalidade_doc"), Fixo("  ")), {ComZeros}, Alfa},
    {220, 5, Se(ModalidadeEm({"41", "43", "44"}), DoArquivo("finalidade_doc"), Fixo("     ")), {ComZeros}, Alfa},
    {225, 2, TipoContaFinalidade(), {ComBrancos}},
    {227, 3, Vazia(), {ComBrancos}},
    {230, 1, Fixo("0"), {ComZeros}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCampos BTipoChave = {{15, 3, NoArquivoSe(Pix, "TIPO_CHAVE"), {ComBrancos}}};
const TTabelaCampos BQrCode = {{33, 30, DoArquivo("PIX_QRCODE"), {ComBrancos}}};
const TTabelaCampos BInformacaoPix = {{63, 65, InformacaoPix(), {ComBrancos}}};
const TTabelaCampos BChavePix = {{128, 99, DoArquivo("CHAVE_PIX"), {ComBrancos}}};
const TTabelaCampos BFim = {{227, 14, Vazia(), {ComBrancos}}};

const TTabelaCampos JPix = {{18, 44, Vazia(), {ComZeros}}};
const TTabelaCampos J52Movimento = {
    {15, 1, Vazia(), {ComBrancos}},
    {16, 2, Se(ModalidadeEm(Pix), Fixo("01"), Fixo("00")), {ComZeros}},
};
const TTabelaCampos J52QrCode = {
    {132, 79, DoArquivo("PIX_QRCODE"), {ComBrancos}},
    {211, 30, DoArquivo("CHAVE_PIX"), {ComBrancos}},
};
const TTabelaCampos J52ChavePix = {{132, 109, Vazia(), {ComBrancos}}};

bool EmPix(const TContextoRegistro& c) { return Em(Modalidade(c), Pix); }

const TRegistro SegmentoA(LarguraCnab240, {ChaveDetalhe, InicioA, Movimento, ACamara,
                                           {{AContaFavorecido, AContaPix}, EmPix}, APagamento, AFim});

// A PIX by QR code writes the code where a PIX by key writes the payee's street.
const TRegistro SegmentoB(LarguraCnab240,
                          {ChaveDetalhe, InicioB, BTipoChave, BInscricaoFavorecido,
                           {{BEndereco, BQrCode}, [](const TContextoRegistro& c) -> size_t { return Modalidade(c) == u"47"; }},
                           {{BComplemento, BInformacaoPix}, EmPix}, {{BValores, BChavePix}, EmPix}, BFim});

const TRegistro SegmentoJ(LarguraCnab240, {ChaveDetalhe, InicioJ, Movimento, {{JCodigoBarras, JPix}, EmPix}, JFim});

// The drawer of a bill, the QR code of a PIX by code, or blanks for a PIX by key.
const TRegistro RegistroJ52(LarguraCnab240,
                            {ChaveDetalhe, InicioJ, J52Movimento, J52Pessoas,
                             PorModalidade(Modalidade, {{CodigoDeBarras, J52Sacador}, {{"47"}, J52QrCode}}, J52ChavePix)});

const TRegistro SegmentoN(LarguraCnab240, {ChaveDetalhe, InicioN, Movimento, NInicio,
                                           PorModalidade(ModalidadeLote,
                                                         {{{"16"}, NDarf}, {{"17"}, NGps}, {{"18"}, NDarfSimples}, {{"21"}, NDarj}},
                                                         NGare),
                                           NFim});

const TRegistro SegmentoO(LarguraCnab240, {ChaveDetalhe, InicioO, Movimento, OCorpo});

const TRegistro GravaSegmentoW(LarguraCnab240, {ChaveDetalhe, InicioW, WFgts});

// The item's detail records, in order, by the lote's modality.
std::vector<const TRegistro*> Detalhes(const TContextoRegistro& c) {
    const QString modalidade = ModalidadeLote(c);
    if (Em(modalidade, Creditos)) return {&SegmentoA, &SegmentoB};
    if (Em(modalidade, Pix)) return {&SegmentoA, &SegmentoB, &SegmentoJ, &RegistroJ52};
    if (Em(modalidade, CodigoDeBarras)) return {&SegmentoJ, &RegistroJ52};
    if (modalidade == u"11") return SegmentosFgts(c, SegmentoO, GravaSegmentoW);
    if (Em(modalidade, Tributos)) return {&SegmentoN};
    return {};
}

const TLeiauteCnab240 Leiaute({
    .Banco = Fixo("237"),
    .BancoArquivo = {{103, 30, Fixo("BANCO BRADESCO"), {ComBrancos}}},
    .VersaoArquivo = {{164, 3, Fixo("089"), {ComZeros}}, {167, 5, Fixo("01600"), {ComZeros}}},
    .ServicoLote = ServicoLote(VersaoLote()),
    .ConvenioLote = {{33, 20, DoParametro("codigo_convenio_pagamento"), {Primeiros(9), ComBrancos}}},
    .FimLote = {{223, 2, Fixo("01"), {ComZeros}}, {225, 16, Vazia(), {ComBrancos}}},
    .Detalhes = Detalhes,
});

}  // namespace

void GeraPagamentoEletronicoBradescoCNAB240(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7863");
    gerador.VerificaItem = VerificaItem;
    // The bank reads the document the file carries, which its field checks; the registry's is not the file's.
    gerador.VerificaCpfCnpj = false;
    gerador.Transferencias = {"01", "03", "05", "41", "43", "44"};
    UsaLeiauteCnab240(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
