#include "remessa/U_GeraPagamentoEletronicoSantander.h"

#include "frame/U_RotinasTexto.h"
#include "platform/db/Query.h"
#include "remessa/U_LeiauteCNAB240.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_Registro.h"

namespace {

const TModalidades Creditos = {"01", "03", "05", "10", "20"};
const TModalidades CodigoDeBarras = {"30", "31"};
const TModalidades Tributos = {"16", "17", "18", "22", "23", "24", "25", "26", "27"};
const char* const CreditoIdentificado = "35";
const char* const ContaComCodigoDeBarras = "11";

// Segment I has these columns for the agreement, which the host builds of up to 20 characters.
constexpr int ColunasConvenioI = 9;

bool ModalidadeGerada(const QString& modalidade) {
    return Em(modalidade, Creditos) || modalidade == QLatin1String(CreditoIdentificado) ||
           Em(modalidade, CodigoDeBarras) || Em(modalidade, Tributos) || modalidade == QLatin1String(ContaComCodigoDeBarras);
}

// ---------------------------------------------------------------- checks

void VerificaItem(TGeracaoRemessa& g) {
    VerificaServicoEModalidade(g);
    VerificaReceitaBrutaSimples(g);
    const QString modalidade = g.Arquivo().FieldByName("modalidade_pagamento").AsString();
    if (!modalidade.trimmed().isEmpty() && !ModalidadeGerada(modalidade)) ModalidadeSemRegistro(g, modalidade.trimmed());
    // Which nine of its characters the bank wants there is not known: nothing is guessed.
    const QString convenio = g.Envio.Q_Parametro->FieldByName("codigo_convenio_santander").AsString();
    if (modalidade == QLatin1String(CreditoIdentificado) && convenio.size() > ColunasConvenioI)
        g.Registra("O convênio Santander " + convenio + " tem mais de 9 caracteres, e o segmento I (OCT identificada)"
                   " só tem as 9 colunas 176 a 184 para ele: informe na conta um convênio de até 9 dígitos"
                   " ou pague o item por outra modalidade!");
}

// ---------------------------------------------------------------- values

std::vector<TPasso> Cortado(int n) { return {Primeiros(n), Maiusculas, ComBrancos, SemAcentos}; }

const TFonteCampo Vencimento = Data(NumeroDoArquivo("data_vencimento_sem_formato"));
const TFonteCampo PagamentoItem = Data(NumeroDoArquivo("data_pagamento_sem_formato"));
const TFonteCampo PagamentoLote = Data(DataPagamento);
const TFonteCampo Item = DoArquivo("sequencial_item_pagamento");
const TCampo Convenio20 = {33, 20, DoParametro("codigo_convenio_santander"), {ComZeros}};

TCampo IdentificacaoEmpresa(int pos) { return {pos, 20, DoParametro("identificacao_empresa"), {ComZeros}}; }

// The lote's version, by the records its modality writes.
TFonteCampo VersaoLote() {
    return [](const TContextoRegistro& c) -> TValorCampo {
        const QString modalidade = ModalidadeLote(c);
        if (Em(modalidade, Creditos)) return QStringLiteral("031");
        if (modalidade == QLatin1String(CreditoIdentificado) || Em(modalidade, CodigoDeBarras)) return QStringLiteral("030");
        return QStringLiteral("010");
    };
}

// ---------------------------------------------------------------- control records

const TTabelaCampos ContaEmpresa = {
    {58, 1, DoParametro("digito_agencia"), {Primeiros(1), Maiusculas, ComZeros}},
    {71, 1, DoParametro("digito_conta"), {Primeiros(1), Maiusculas, ComZeros}},
    {72, 1, Vazia(), {ComBrancos}},
};

const TTabelaCampos HeaderArquivo = [] {
    TTabelaCampos t = {Convenio20};
    t.insert(t.end(), ContaEmpresa.begin(), ContaEmpresa.end());
    t.push_back({172, 69, Vazia(), {ComBrancos}});
    return t;
}();

const TTabelaCampos HeaderLote = [] {
    TTabelaCampos t = ContaEmpresa;
    t.push_back({173, 5, Vazia(), {ComZeros}});
    return t;
}();

// ---------------------------------------------------------------- detail records

const TTabelaCampos ChaveDetalhe = ChaveCnab240(Fixo("033"), DoLote("numero_lote"), "3");

const TTabelaCampos ACompensacao = {{18, 3, DoArquivo("codigo_compensacao"), {ComZeros}}};
const TTabelaCampos AFim = {
    {178, 40, DoArquivo("OBSERVACAO_PAGFOR"), {Primeiros(40), ComBrancos}},
    {218, 12, Vazia(), {ComBrancos}},
    {230, 1, Fixo("0"), {ComZeros}},
    {231, 10, Vazia(), {ComBrancos}},
};
const TTabelaCampos ADiferencas = {
    {24, 5, DoArquivo("codigo_agencia_fornecedor"), {Primeiros(5), ComZeros}},
    {29, 1, Vazia(), {ComBrancos}},
    {30, 12, DoArquivo("conta_corrente"), {Primeiros(12), ComZeros}},
    {74, 20, Aplicado(Item, TiraBrancos), {ComBrancos}},
    {94, 8, PagamentoItem, {}, DataDDMMAAAA},
    {135, 20, DoArquivo("nosso_numero"), {ComZeros}},
    {163, 15, Centavos(ValorAPagar), {ComZeros}},
};

const TTabelaCampos BInicio = {{15, 3, Vazia(), {ComBrancos}}};
const TTabelaCampos BDiferencas = {
    {118, 8, Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8), {Primeiros(8), ComZeros}},
    {136, 15, Centavos(ValorNominal), {ComZeros}},
    {166, 15, Centavos(NumeroDoArquivo("DESCONTO")), {ComZeros}},
    {196, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {211, 4, Data([](const TContextoRegistro&) { return Now(); }, QStringLiteral("hhnn")), {}, HoraHHMM},
    {215, 11, Vazia(), {ComBrancos}},
    {226, 4, Fixo("0183"), {ComZeros}},
    {230, 1, Fixo("0"), {ComZeros}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCampos InicioI = InicioDetalhe("I");
const TTabelaCampos ICorpo = {
    {18, 15, Vazia(), {ComBrancos}},
    {33, 40, DoParametro("razao_social_empresa"), Cortado(40)},
    {73, 40, Fixo("OCT identificada"), {ComBrancos}},
    {113, 15, Centavos(ValorNominal), {ComZeros}},
    {128, 8, PagamentoLote, {}, DataDDMMAAAA},
    {136, 20, Item, Cortado(20)},
    IdentificacaoEmpresa(156),
    {176, 9, DoParametro("codigo_convenio_santander"), {ComZeros}},
    {185, 56, Vazia(), {ComBrancos}},
};

const TTabelaCampos JCorpo = {
    {18, 44, DoArquivo("CODIGO_BARRA_BOLETO"), {Primeiros(44), ComZeros}, DigitosCodigoBarras},
    {62, 30, DoArquivo("razao_social_favorecido"), {Primeiros(30), ComBrancos}},
    {92, 8, Vencimento, {}, DataDDMMAAAA},
    {100, 15, Centavos(ValorNominal), {ComZeros}},
    {115, 15, Vazia(), {ComZeros}},
    {130, 15, Vazia(), {ComZeros}},
    {145, 8, PagamentoItem, {}, DataDDMMAAAA},
    {153, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {168, 15, Centavos(ValorNominal), {ComZeros}},
    {183, 20, Item, Cortado(20)},
    IdentificacaoEmpresa(203),
    {223, 18, Vazia(), {ComBrancos}},
};

// J-52 carries the account's bank code, not the constant.
const TTabelaCampos ChaveJ52 = ChaveCnab240(DoParametro("codigo_banco"), DoLote("numero_lote"), "3");

const TTabelaCampos NDiferencas = {
    {18, 20, Item, Cortado(20)},
    IdentificacaoEmpresa(38),
    {58, 30, DoArquivo("nome_contribuinte"), {Primeiros(30), ComBrancos}},
};

// Segment N's tax forms: the fields in place of the standard's form, and
// of the vehicle taxes (IPVA, licensing and DPVAT) what each carries from
// column 162.
const TTabelaCampos GpsDiferencas = {
    {117, 2, DoArquivo("tipo_contribuinte"), SoDigitosPrimeiros(2)},
    {156, 15, Centavos(Acrescimos), {ComZeros}},
};
const TTabelaCampos DarfDiferencas = {
    {135, 8, PagamentoLote, {}, DataDDMMAAAA},
    {143, 17, DoArquivo("numero_referencia_tributo"), {Primeiros(17), ComZeros}},
    {175, 15, Vazia(), {ComZeros}},
    {190, 15, Centavos(Acrescimos), {ComZeros}},
};
const TTabelaCampos DarfSimplesDiferencas = {
    {135, 8, PagamentoLote, {}, DataDDMMAAAA},
    {158, 7, PercentualReceitaBruta(ValorNominal), {ComZeros}},
    {195, 15, Centavos(Mora), {ComZeros}},
};
const TTabelaCampos GareDiferencas = {{202, 14, Centavos(Mora, 14), {ComZeros}}};
// A RENAVAM of eleven digits goes whole in the new RENAVAM's twelve
// columns; the old field's nine then carry zeros. Without the new one it
// is refused whole there.
TFonteCampo RenavamDeNoveDigitos() {
    return {[renavam = TFieldRef(QStringLiteral("renavam")), novo = TFieldRef(QStringLiteral("novo_renavam"))](
                const TContextoRegistro& c) -> TValorCampo {
                const auto digitos = [&c](const TFieldRef& coluna) {
                    const QString numero = SoNumeros(TextoDaColuna(coluna.In(c.Arquivo())));
                    qsizetype zeros = 0;
                    while (zeros < numero.size() && numero[zeros] == u'0') ++zeros;
                    return numero.mid(zeros);
                };
                const QString numero = digitos(renavam);
                return numero.size() > 9 && numero == digitos(novo) ? QString() : numero;
            },
            QStringLiteral("RENAVAM"),
            {},
            {{&TContextoRegistro::Arquivo, QStringLiteral("renavam")},
             {&TContextoRegistro::Arquivo, QStringLiteral("novo_renavam")}}};
}
const TTabelaCampos RenavamAntigo = {{139, 9, RenavamDeNoveDigitos(), {ComZeros}}};
const TTabelaCampos IpvaFim = {
    {162, 1, DoArquivo("numero_parcela_notificacao"), {Primeiros(1), ComBrancos}},
    {163, 12, DoArquivo("novo_renavam"), NumeroInteiro},
    {175, 56, Vazia(), {ComBrancos}},
};
const TTabelaCampos DpvatFim = {
    {162, 1, Fixo("5"), {ComBrancos}},
    {163, 12, DoArquivo("novo_renavam"), NumeroInteiro},
    {175, 56, Vazia(), {ComBrancos}},
};
const TTabelaCampos LicenciamentoFim = {
    {162, 1, Fixo("5"), {ComBrancos}},
    {163, 1, Fixo("1"), {ComBrancos}},
    {164, 12, DoArquivo("novo_renavam"), NumeroInteiro},
    {176, 55, Vazia(), {ComBrancos}},
};

const TTabelaCampos OCorpo = {
    {18, 44, DoArquivo("CODIGO_BARRA_BOLETO"), {Primeiros(44), ComZeros}, DigitosCodigoBarras},
    {62, 30, DoArquivo("nome_contribuinte"), {Primeiros(30), ComBrancos}},
    {92, 8, Vencimento, {}, DataDDMMAAAA},
    {100, 8, PagamentoLote, {}, DataDDMMAAAA},
    {108, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {123, 20, Item, Cortado(20)},
    IdentificacaoEmpresa(143),
    {163, 68, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TRegistro SegmentoA(LarguraCnab240,
                          {ChaveDetalhe, InicioA, Movimento, ACompensacao, AContaFavorecido, APagamento, AFim},
                          {&ADiferencas});

// GravaSegmentoB: the payee after a segment A, the taxpayer after a segment N.
const TRegistro GravaSegmentoB(LarguraCnab240,
                               {ChaveDetalhe, InicioB, BInicio, BInscricaoFavorecido, BEndereco, BComplemento, BValores},
                               {&BDiferencas});

const TRegistro SegmentoI(LarguraCnab240, {ChaveDetalhe, InicioI, Movimento, ICorpo});
const TRegistro SegmentoJ(LarguraCnab240, {ChaveDetalhe, InicioJ, Movimento, JCorpo});
const TRegistro RegistroJ52(LarguraCnab240, {ChaveJ52, InicioJ, J52Inicio, J52Pessoas, J52Sacador});
const TRegistro SegmentoO(LarguraCnab240, {ChaveDetalhe, InicioO, Movimento, OCorpo});

const TRegistro SegmentoN(LarguraCnab240,
                          {ChaveDetalhe, InicioN, Movimento, NInicio,
                           PorModalidade(ModalidadeLote,
                                         {{{"17"}, {NGps, {&GpsDiferencas}}},
                                          {{"16"}, {NDarf, {&DarfDiferencas}}},
                                          {{"18"}, {NDarfSimples, {&DarfSimplesDiferencas}}},
                                          {{"25"}, {NVeiculo, {&RenavamAntigo, &IpvaFim}}},
                                          {{"26"}, {NVeiculo, {&RenavamAntigo, &LicenciamentoFim}}},
                                          {{"27"}, {NVeiculo, {&RenavamAntigo, &DpvatFim}}}},
                                         {NGare, {&GareDiferencas}}),
                           NFim},
                          {&NDiferencas});

std::vector<const TRegistro*> Detalhes(const TContextoRegistro& c) {
    const QString modalidade = ModalidadeLote(c);
    if (Em(modalidade, Creditos)) return {&SegmentoA, &GravaSegmentoB};
    if (modalidade == QLatin1String(CreditoIdentificado)) return {&SegmentoI};
    if (Em(modalidade, CodigoDeBarras)) return {&SegmentoJ, &RegistroJ52};
    if (Em(modalidade, Tributos)) return {&SegmentoN, &GravaSegmentoB};
    if (modalidade == QLatin1String(ContaComCodigoDeBarras)) return {&SegmentoO};
    return {};
}

const TLeiauteCnab240 Leiaute({
    .Banco = Fixo("033"),
    .BancoArquivo = {{103, 30, Fixo("Banco Santander"), {ComBrancos}}},
    .VersaoArquivo = {{164, 3, Fixo("060"), {ComZeros}}, {167, 5, Fixo("00000"), {ComZeros}}},
    .ServicoLote = ServicoLote(VersaoLote()),
    .ConvenioLote = {Convenio20},
    .FimLote = {{223, 8, Vazia(), {ComBrancos}}, {231, 10, Vazia(), {ComBrancos}}},
    .Detalhes = Detalhes,
    .DiferencasHeaderArquivo = HeaderArquivo,
    .DiferencasHeaderLote = HeaderLote,
    .DiferencasTrailerArquivo = {{30, 211, Vazia(), {ComBrancos}}},
    .AcrescimosDeducoes = AcrescimosDeducoesTitulo,
    .HeaderLoteNoPrimeiroRegistro = true,
});

}  // namespace

void GeraPagamentoEletronicoSantander(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7990");
    gerador.MensagemModalidade = ModalidadeOuLancamentoInvalida;
    gerador.ModalidadeEmTransferencias = false;
    gerador.Extensao = QStringLiteral(".TXT");
    gerador.FimMensagemGerado = QStringLiteral(" gerado!");
    gerador.VerificaItem = VerificaItem;
    UsaLeiauteCnab240(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
