#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_RegistroCNAB240.h"
#include "remessa/U_RemessaPagamento.h"

#include <cmath>

namespace {

using TModalidades = std::vector<const char*>;

bool Em(const QString& modalidade, const TModalidades& modalidades) {
    for (const char* m : modalidades)
        if (modalidade == QLatin1String(m)) return true;
    return false;
}

const TModalidades Pix = {"45", "47"};
const TModalidades Creditos = {"01", "02", "03", "41", "43", "44"};
const TModalidades CodigoDeBarras = {"30", "31"};
const TModalidades Tributos = {"16", "17", "18", "21", "22", "23", "24"};

QString Modalidade(const TContextoCnab240& c) { return c.Arquivo().FieldByName("modalidade_pagamento").AsString(); }
QString ModalidadeLote(const TContextoCnab240& c) { return c.Lote().FieldByName("modalidade_pagamento").AsString(); }

std::function<bool(const TContextoCnab240&)> ModalidadeEm(TModalidades modalidades) {
    return [modalidades](const TContextoCnab240& c) { return Em(Modalidade(c), modalidades); };
}

// ---------------------------------------------------------------- checks

bool Vazio(TQuery& a, const char* coluna) { return a.FieldByName(QLatin1String(coluna)).AsString().trimmed().isEmpty(); }

bool AlgumVazio(TQuery& a, std::initializer_list<const char*> colunas) {
    for (const char* coluna : colunas)
        if (Vazio(a, coluna)) return true;
    return false;
}

bool NumeroTituloConverte(const QString& numeroTitulo) {
    QString numero = numeroTitulo.left(10);
    for (const QChar separador : {u'-', u'/'})
        if (const qsizetype at = numero.indexOf(separador); at >= 0) numero.remove(at, 1);
    try {
        StrToFloat(numero);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

void VerificaItem(TGeracaoRemessa& g) {
    TQuery& a = g.Arquivo();
    const QString modalidade = a.FieldByName("modalidade_pagamento").AsString();
    const bool titulo = a.FieldByName("tipo").AsString() == u"D";
    const bool bradesco = a.FieldByName("codigo_banco_fornecedor").AsFloat() == 237;
    const bool boletoBradesco = modalidade == u"31" && bradesco;
    const std::initializer_list<const char*> contaCompleta = {"codigo_agencia_fornecedor", "digito_agencia_fornecedor",
                                                              "conta_corrente", "digito_conta_corrente"};

    if (Em(modalidade, {"03", "41", "43", "44", "31"}) && Vazio(a, "codigo_banco_fornecedor"))
        g.Registra("Código banco fornecedor incorreto!");
    if (boletoBradesco && AlgumVazio(a, contaCompleta))
        g.Registra("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
    if (modalidade == u"02" && AlgumVazio(a, {"codigo_agencia_fornecedor", "digito_agencia_fornecedor"}))
        g.Registra("Verifique a Agencia e dígito da Agência!");
    if (Em(modalidade, {"01", "05"}) && AlgumVazio(a, contaCompleta))
        g.Registra("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
    if (Em(modalidade, {"03", "41", "43", "44"}) &&
        AlgumVazio(a, {"codigo_agencia_fornecedor", "conta_corrente", "digito_conta_corrente"}))
        g.Registra("Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!");
    if (boletoBradesco && Vazio(a, "carteira"))
        g.Registra("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (boletoBradesco && Vazio(a, "nosso_numero"))
        g.Registra("O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (titulo && modalidade == u"01" && Em(a.FieldByName("tipo_documento").AsString(), {"01", "03"}) &&
        !NumeroTituloConverte(a.FieldByName("numero_titulo").AsString()))
        g.Registra("Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    if (modalidade == u"31") {
        const QString campo = a.FieldByName("codigo_banco_fornecedor").AsString() == u"237" ? "nosso_numero" : "campo_livre";
        if (a.FieldByName(campo).AsString().trimmed().size() < 5 || Vazio(a, "DIGITO_CODIGO_BARRA") ||
            Vazio(a, "CODIGO_INDICE"))
            g.Registra("A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!");
        if (Vazio(a, "fator_vencimento"))
            g.Registra("O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!");
    }
    VerificaReceitaBrutaSimples(g);
}

// ---------------------------------------------------------------- sources

double ValorPagamento(const TContextoCnab240& c) { return c.ValorPagamento; }
double ValorNominal(const TContextoCnab240& c) { return c.ValorPagamento - c.ValorAcrescimos + c.ValorDeducoes; }
double Mora(const TContextoCnab240& c) { return c.Arquivo().FieldByName("VALOR_MORA").AsFloat(); }
double MoraEOutrasEntidades(const TContextoCnab240& c) {
    return Mora(c) + c.Arquivo().FieldByName("valor_outras_entidades").AsFloat();
}

TFonteCampo NoArquivoSe(TModalidades modalidades, const QString& coluna) {
    return Se(ModalidadeEm(modalidades), DoArquivo(coluna), Fixo(""));
}

// The lote's version by its modality; a modality of none of the rows
// writes nothing, unless the item row Q_Arquivo stands on pays FGTS.
TFonteCampo VersaoLote() {
    return [](const TContextoCnab240& c) -> TValorCampo {
        const QString modalidade = ModalidadeLote(c);
        if (Em(modalidade, Creditos) || Em(modalidade, Pix)) return QStringLiteral("045");
        if (Em(modalidade, CodigoDeBarras)) return QStringLiteral("040");
        if (modalidade == u"11" || c.Arquivo().FieldByName("pagamento_fgts").AsString() == u"1" || Em(modalidade, Tributos))
            return QStringLiteral("012");
        return std::nullopt;
    };
}

// Clearing code of segment A.
TFonteCampo Camara() {
    return [](const TContextoCnab240& c) -> TValorCampo {
        const QString modalidade = Modalidade(c);
        if (Em(modalidade, Pix)) return QStringLiteral("009");
        if (c.Arquivo().FieldByName("codigo_banco_fornecedor").AsFloat() == 237) return QStringLiteral("000");
        if (modalidade == u"03") return QStringLiteral("700");
        if (Em(modalidade, {"41", "43", "44"})) return QStringLiteral("018");
        return QStringLiteral("000");
    };
}

TFonteCampo TipoContaFinalidade() {
    return [](const TContextoCnab240& c) -> TValorCampo {
        if (!Em(Modalidade(c), {"03", "41", "43", "44"})) return QString();
        return Em(c.Arquivo().FieldByName("tipo_conta_titulo_pagar").AsString(), {"02", "12"}) ? QStringLiteral("PP")
                                                                                               : QStringLiteral("CC");
    };
}

// The DARF Simples percentage, two decimals: halves go to the even neighbour.
TFonteCampo PercentualReceitaBruta() {
    return [](const TContextoCnab240& c) -> TValorCampo {
        const double percentual = c.ValorPagamento / c.Arquivo().FieldByName("valor_receita_bruta_acumulada").AsFloat() * 10000;
        return FormatFloat(QStringLiteral("0000000"), std::nearbyint(percentual));
    };
}

TFonteCampo Vazia() { return Fixo(""); }
const TNumeroCampo DataPagamento = NumeroDoPagamento("data_pagamento");
const std::vector<TPasso> TextoCortado30 = {Primeiros(30), Maiusculas, ComBrancos, SemAcentos};
std::vector<TPasso> SemAcentosPrimeiros(int n) { return {SemAcentos, Primeiros(n), Maiusculas, ComBrancos}; }
std::vector<TPasso> SoDigitosPrimeiros(int n) { return {SoDigitos, Primeiros(n), ComZeros}; }
std::vector<TPasso> SoDigitosSemAcentosPrimeiros(int n) { return {SoDigitos, SemAcentos, Primeiros(n), ComZeros}; }

// ---------------------------------------------------------------- control records

// Columns 1-8 of every record: the bank, the lote and the record type.
TTabelaCnab240 Chave(TFonteCampo lote, const char* tipo) {
    return {
        {1, 3, Fixo("237"), {ComZeros}},
        {4, 4, std::move(lote), {ComZeros}},
        {8, 1, Fixo(QString::fromLatin1(tipo)), {ComZeros}},
    };
}

const TTabelaCnab240 Reservado9a17 = {{9, 9, Vazia(), {ComBrancos}}};

// Columns 18-32 and 53-102 of both headers: the company and its account.
const TTabelaCnab240 EmpresaInscricao = {
    {18, 1, Inteiro(NumeroDoParametro("tipo_inscricao_empresa")), {ComZeros}},
    {19, 14, DoParametro("cnpj_empresa"), SoDigitosPrimeiros(14)},
};
const TTabelaCnab240 EmpresaConta = {
    {53, 5, DoParametro("codigo_agencia"), {Primeiros(5), ComZeros}},
    {58, 1, DoParametro("digito_agencia"), {Primeiros(1), ComBrancos}},
    {59, 12, DoParametro("numero_conta"), {Primeiros(12), ComZeros}},
    {71, 1, Trecho(DoParametro("digito_conta"), 1), {Maiusculas, ComBrancos}},
    {72, 1, Trecho(DoParametro("digito_conta"), 2), {Maiusculas, ComBrancos}},
    {73, 30, DoParametro("razao_social_empresa"), TextoCortado30},
};

const TTabelaCnab240 ChaveHeaderArquivo = Chave(Fixo("0000"), "0");
const TTabelaCnab240 HeaderArquivoConvenio = {{33, 20, DoParametro("codigo_convenio_pagamento"), {ComBrancos}}};
const TTabelaCnab240 HeaderArquivoFim = {
    {103, 30, Fixo("BANCO BRADESCO"), {ComBrancos}},
    {133, 10, Vazia(), {ComBrancos}},
    {143, 1, Fixo("1"), {ComZeros}},
    {144, 8, Data([](const TContextoCnab240&) { return Date(); }), {}},
    {152, 6, Data([](const TContextoCnab240&) { return Now(); }, QStringLiteral("hhnnss")), {}},
    {158, 6, DoPagamento("numero_pagamento"), {ComZeros}},
    {164, 3, Fixo("089"), {ComZeros}},
    {167, 5, Fixo("01600"), {ComZeros}},
    {172, 20, Se([](const TContextoCnab240& c) { return c.Pagamento().FieldByName("REMESSA_PIX").AsFloat() == 1; },
                  Fixo("PIX"), Vazia()),
     {ComBrancos}},
    {192, 20, Vazia(), {ComBrancos}},
    {212, 29, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 ChaveHeaderLote = Chave(DoLote("numero_lote"), "1");
const TTabelaCnab240 HeaderLoteInicio = {
    {9, 1, Fixo("C"), {ComBrancos}},
    {10, 2, DoLote("finalidade_doc"), {ComZeros}},
    {12, 2, DoLote("modalidade_pagamento"), {ComZeros}},
    {14, 3, VersaoLote(), {ComZeros}},
    {17, 1, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 HeaderLoteConvenio = {{33, 20, DoParametro("codigo_convenio_pagamento"), {Primeiros(9), ComBrancos}}};
const TTabelaCnab240 HeaderLoteFim = {
    {103, 40, Vazia(), {ComBrancos}},
    {143, 30, DoParametro("endereco"), TextoCortado30},
    {173, 5, Vazia(), {ComBrancos}},
    {178, 15, Vazia(), {ComBrancos}},
    {193, 20, DoParametro("cidade"), {Primeiros(20), Maiusculas, ComBrancos, SemAcentos}},
    {213, 5, DoParametro("cep"), {ComZeros}},
    {218, 3, DoParametro("complemento_cep"), {ComZeros}},
    {221, 2, DoParametro("uf"), {Primeiros(2), Maiusculas, ComBrancos, SemAcentos}},
    {223, 2, Fixo("01"), {ComZeros}},
    {225, 16, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 ChaveTrailerLote = Chave(DoLote("numero_lote"), "5");
const TTabelaCnab240 TrailerLote = {
    {18, 6, Inteiro([](const TContextoCnab240& c) { return c.QtdeRegistrosLote; }), {ComZeros}},
    {24, 18, Centavos([](const TContextoCnab240& c) { return c.ValorTotalLote; }, 18), {ComZeros}},
    {42, 18, Vazia(), {ComZeros}},
    {60, 6, Fixo("000000"), {ComZeros}},
    {66, 165, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 ChaveTrailerArquivo = Chave(Fixo("9999"), "9");
const TTabelaCnab240 TrailerArquivo = {
    {18, 6, DoLote("qtde_lotes"), {ComZeros}},
    {24, 6, Inteiro([](const TContextoCnab240& c) { return c.Senha.QtdeRegistrosArquivo; }), {ComZeros}},
    {30, 6, Fixo("000000"), {ComZeros}},
    {36, 205, Vazia(), {ComBrancos}},
};

// ---------------------------------------------------------------- detail records

const TTabelaCnab240 ChaveDetalhe = Chave(DoLote("numero_lote"), "3");

// Columns 9-14 of a detail record: its number in the lote and its segment.
TTabelaCnab240 InicioDetalhe(const char* segmento) {
    return {
        {9, 5, Inteiro([](const TContextoCnab240& c) { return c.SequencialLote; }), {ComZeros}},
        {14, 1, Fixo(QString::fromLatin1(segmento)), {ComBrancos}},
    };
}

const TTabelaCnab240 InicioA = InicioDetalhe("A");
const TTabelaCnab240 InicioB = InicioDetalhe("B");
const TTabelaCnab240 InicioJ = InicioDetalhe("J");
const TTabelaCnab240 InicioN = InicioDetalhe("N");
const TTabelaCnab240 InicioO = InicioDetalhe("O");
const TTabelaCnab240 InicioW = InicioDetalhe("W");

// Columns 15-17 of segments A, J, N and O.
const TTabelaCnab240 Movimento = {
    {15, 1, Fixo("0"), {ComZeros}},
    {16, 2, Fixo("00"), {ComZeros}},
};

const TTabelaCnab240 ACamara = {{18, 3, Camara(), {ComZeros}}};
const TTabelaCnab240 AContaFavorecido = {
    {21, 3, DoArquivo("codigo_banco_fornecedor"), {ComZeros}},
    {24, 5, DoArquivo("codigo_agencia_fornecedor"), {ComZeros}},
    {29, 1, DoArquivo("digito_agencia_fornecedor"), {Primeiros(1), ComBrancos}},
    {30, 12, DoArquivo("conta_corrente"), {ComZeros}},
    {42, 1, Trecho(Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), 1), {ComBrancos}},
    {43, 1, Trecho(Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), 2), {ComBrancos}},
};
const TTabelaCnab240 AContaPix = {{21, 23, Vazia(), {ComBrancos}}};
const TTabelaCnab240 AFim = {
    {44, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {74, 20, SeuNumero(), {ComBrancos}},
    {94, 8, Data(DataPagamento), {}},
    {102, 3, Fixo("BRL"), {ComBrancos}},
    {105, 15, Vazia(), {ComZeros}},
    {120, 15, Centavos(ValorPagamento), {ComZeros}},
    {135, 20, Vazia(), {ComBrancos}},
    {155, 8, Vazia(), {ComZeros}},
    {163, 15, Vazia(), {ComZeros}},
    {178, 40, NoArquivoSe(Pix, "INFORMACAO_PIX"), {ComBrancos}},
    // Blanks where the modality has no purpose.
    {218, 2, Se(ModalidadeEm({"03"}), DoArquivo("finalidade_doc"), Fixo("  ")), {ComZeros}},
    {220, 5, Se(ModalidadeEm({"41", "43", "44"}), DoArquivo("finalidade_doc"), Fixo("     ")), {ComZeros}},
    {225, 2, TipoContaFinalidade(), {ComBrancos}},
    {227, 3, Vazia(), {ComBrancos}},
    {230, 1, Fixo("0"), {ComZeros}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 BFavorecido = {
    {15, 3, NoArquivoSe(Pix, "TIPO_CHAVE"), {ComBrancos}},
    {18, 1, TipoPessoa("tipo_pessoa_favorecido"), {ComZeros}},
    {19, 14, DoArquivo("cnpj_favorecido"), SoDigitosPrimeiros(14)},
};
const TTabelaCnab240 BEndereco = {{33, 30, DoArquivo("endereco_fornecedor"), SemAcentosPrimeiros(30)}};
const TTabelaCnab240 BQrCode = {{33, 30, DoArquivo("PIX_QRCODE"), {ComBrancos}}};
const TTabelaCnab240 BComplemento = {
    {63, 5, Vazia(), {ComBrancos}},
    {68, 15, Vazia(), {ComBrancos}},
    {83, 15, DoArquivo("BAIRRO_FORNECEDOR"), SemAcentosPrimeiros(15)},
    {98, 20, DoArquivo("CIDADE_FORNECEDOR"), SemAcentosPrimeiros(20)},
    {118, 5, Trecho(Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8), 1, 5), {ComZeros}},
    {123, 3, Trecho(Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8), 6, 3), {ComBrancos}},
    {126, 2, DoArquivo("UF_FORNECEDOR"), {Maiusculas, ComBrancos}},
};
const TTabelaCnab240 BInformacaoPix = {{63, 65, DoArquivo("INFORMACAO_PIX"), {ComBrancos}}};
const TTabelaCnab240 BValores = {
    {128, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}},
    {136, 15, Centavos(ValorPagamento), {ComZeros}},
    {151, 15, Centavos(NumeroDoArquivo("ABATIMENTO")), {ComZeros}},
    {166, 15, Centavos([](const TContextoCnab240& c) { return c.ValorDeducoes; }), {ComZeros}},
    {181, 15, Centavos(Mora), {ComZeros}},
    {196, 15, Vazia(), {ComZeros}},
    {211, 15, Vazia(), {ComBrancos}},
    {226, 1, Fixo("0"), {ComZeros}},
};
const TTabelaCnab240 BChavePix = {{128, 99, DoArquivo("CHAVE_PIX"), {ComBrancos}}};
const TTabelaCnab240 BFim = {{227, 14, Vazia(), {ComBrancos}}};

const TTabelaCnab240 JCodigoBarras = {
    {18, 44, [](const TContextoCnab240& c) -> TValorCampo { return CodigoBarrasCnab240(c); },
     {SemAcentos, Maiusculas, ComZeros}},
};
const TTabelaCnab240 JPix = {{18, 44, Vazia(), {ComZeros}}};
const TTabelaCnab240 JFim = {
    {62, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {92, 8, Data(NumeroDoArquivo("DATA_VENCIMENTO_ORIGINAL")), {}},
    {100, 15, Centavos(ValorNominal), {ComZeros}},
    {115, 15, Centavos([](const TContextoCnab240& c) { return c.ValorDeducoes; }), {ComZeros}},
    {130, 15, Centavos([](const TContextoCnab240& c) { return c.ValorAcrescimos; }), {ComZeros}},
    {145, 8, Data(DataPagamento), {}},
    {153, 15, Centavos(ValorPagamento), {ComZeros}},
    {168, 15, Vazia(), {ComZeros}},
    {183, 20, SeuNumero(), {ComBrancos}},
    {203, 20, Vazia(), {ComBrancos}},
    {223, 2, DoArquivo("codigo_indice"), {ComZeros}},
    {225, 6, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 J52Partes = {
    {15, 1, Vazia(), {ComBrancos}},
    {16, 2, Se(ModalidadeEm(Pix), Fixo("01"), Fixo("00")), {ComZeros}},
    {18, 2, Fixo("52"), {ComZeros}},
    {20, 1, TipoPessoa("TIPO_PESSOA_PAGADOR"), {ComZeros}},
    {21, 15, DoArquivo("CNPJ_CPF_PAGADOR"), SoDigitosPrimeiros(15)},
    {36, 40, DoArquivo("RAZAO_SOCIAL_PAGADOR"), SemAcentosPrimeiros(40)},
    {76, 1, TipoPessoa("TIPO_PESSOA_FAVORECIDO"), {ComZeros}},
    {77, 15, DoArquivo("CNPJ_FAVORECIDO"), SoDigitosPrimeiros(15)},
    {92, 40, DoArquivo("RAZAO_SOCIAL_FAVORECIDO"), SemAcentosPrimeiros(40)},
};
const TTabelaCnab240 J52Sacador = {
    {132, 1, TipoPessoa("TIPO_PESSOA_SACADOR"), {ComZeros}},
    {133, 15, DoArquivo("CNPJ_CPF_SACADOR"), SoDigitosPrimeiros(15)},
    {148, 40, DoArquivo("RAZAO_SOCIAL_SACADOR"), SemAcentosPrimeiros(40)},
    {188, 53, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 J52QrCode = {
    {132, 79, DoArquivo("PIX_QRCODE"), {ComBrancos}},
    {211, 30, DoArquivo("CHAVE_PIX"), {ComBrancos}},
};
const TTabelaCnab240 J52ChavePix = {{132, 109, Vazia(), {ComBrancos}}};

const TTabelaCnab240 NInicio = {
    {18, 20, SeuNumero(), {ComBrancos}},
    {38, 20, Vazia(), {ComBrancos}},
    {58, 30, DoArquivo("nome_contribuinte"), TextoCortado30},
    {88, 8, Data(DataPagamento), {}},
    {96, 15, Centavos(ValorPagamento), {ComZeros}},
    {111, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComBrancos}},
    {117, 2, DoArquivo("tipo_contribuinte"), {Primeiros(2), ComZeros}},
    {119, 14, DoArquivo("id_contribuinte"), SoDigitosPrimeiros(14)},
};
const TTabelaCnab240 NDarf = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {143, 17, DoArquivo("numero_referencia_tributo"), {Primeiros(17), ComBrancos}},
    {160, 15, Centavos(ValorPagamento), {ComZeros}},
    {175, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {190, 15, Centavos(MoraEOutrasEntidades), {ComZeros}},
    {205, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}},
    {213, 18, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NGps = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {141, 15, Centavos(ValorPagamento), {ComZeros}},
    {156, 15, Centavos(NumeroDoArquivo("valor_outras_entidades")), {ComZeros}},
    {171, 15, Vazia(), {ComZeros}},
    {186, 45, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NDarfSimples = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {143, 15, Centavos(NumeroDoArquivo("valor_receita_bruta_acumulada")), {ComZeros}},
    {158, 7, PercentualReceitaBruta(), {ComZeros}},
    {165, 15, Centavos(ValorPagamento), {ComZeros}},
    {180, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {195, 15, Centavos(MoraEOutrasEntidades), {ComZeros}},
    {210, 21, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NGare = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComZeros}},
    {135, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}},
    {143, 12, DoArquivo("inscricao_estadual_tributo"), SoDigitosSemAcentosPrimeiros(12)},
    {155, 13, DoArquivo("codigo_divida_ativa"), SoDigitosSemAcentosPrimeiros(13)},
    {168, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {174, 13, DoArquivo("numero_parcela_notificacao"), SoDigitosSemAcentosPrimeiros(13)},
    {187, 15, Centavos(ValorPagamento), {ComZeros}},
    {202, 14, Centavos(MoraEOutrasEntidades, 14), {ComZeros}},
    {216, 14, Centavos(NumeroDoArquivo("MULTA"), 14), {ComZeros}},
    {230, 1, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NDarj = {
    {133, 8, DoArquivo("inscricao_estadual_tributo"), SoDigitosSemAcentosPrimeiros(8)},
    {141, 16, DoArquivo("numero_titulo"), SoDigitosSemAcentosPrimeiros(16)},
    {157, 15, Centavos(ValorPagamento), {ComZeros}},
    {172, 15, Vazia(), {ComZeros}},
    {187, 15, Centavos(Mora), {ComZeros}},
    {202, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {217, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}},
    {225, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
};
const TTabelaCnab240 NFim = {{231, 10, Vazia(), {ComBrancos}}};

const TTabelaCnab240 OCorpo = {
    {18, 44, DoArquivo("codigo_barra_boleto"), {Primeiros(44), SemAcentos, Maiusculas, ComBrancos}},
    {62, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {92, 8, Data(NumeroDoArquivo("data_vencimento_boleto")), {}},
    {100, 8, Data(NumeroDoArquivo("data_pagamento_boleto")), {}},
    {108, 15, Centavos(ValorPagamento), {ComZeros}},
    {123, 20, SeuNumero(), {ComBrancos}},
    {143, 20, DoArquivo("nosso_numero"), {Primeiros(20), ComBrancos}},
    {163, 68, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 WCorpo = {
    {15, 1, Fixo("1"), {ComZeros}},
    {16, 1, Fixo("1"), {ComZeros}},
    {17, 80, Vazia(), {ComBrancos}},
    {97, 80, Vazia(), {ComBrancos}},
    {177, 2, Fixo("01"), {ComZeros}},
    {179, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComBrancos}},
    {185, 2, DoArquivo("tipo_contribuinte"), {Primeiros(2), ComBrancos}},
    {187, 14, DoArquivo("id_contribuinte"), {SoLetrasEDigitos, Primeiros(14), ComBrancos}},
    {201, 16, DoArquivo("id_fgts"), {Primeiros(16), ComBrancos}},
    {217, 9, DoArquivo("numero_lacre_conect_social"), {Primeiros(9), ComZeros}},
    {226, 2, DoArquivo("digito_lacre_conect_social"), {Primeiros(2), ComZeros}},
    {228, 1, Vazia(), {ComBrancos}},
    {229, 2, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

QString SegmentoA(const TContextoCnab240& c) {
    const bool pix = Em(Modalidade(c), Pix);
    return RegistroCnab240(c, {&ChaveDetalhe, &InicioA, &Movimento, &ACamara, pix ? &AContaPix : &AContaFavorecido, &AFim});
}

QString SegmentoB(const TContextoCnab240& c) {
    const bool pix = Em(Modalidade(c), Pix);
    return RegistroCnab240(c, {&ChaveDetalhe, &InicioB, &BFavorecido, Modalidade(c) == u"47" ? &BQrCode : &BEndereco,
                               pix ? &BInformacaoPix : &BComplemento, pix ? &BChavePix : &BValores, &BFim});
}

QString SegmentoJ(const TContextoCnab240& c) {
    return RegistroCnab240(c, {&ChaveDetalhe, &InicioJ, &Movimento, Em(Modalidade(c), Pix) ? &JPix : &JCodigoBarras, &JFim});
}

QString RegistroJ52(const TContextoCnab240& c) {
    const QString modalidade = Modalidade(c);
    const TTabelaCnab240* fim = Em(modalidade, CodigoDeBarras) ? &J52Sacador
                                : modalidade == u"47"          ? &J52QrCode
                                                               : &J52ChavePix;
    return RegistroCnab240(c, {&ChaveDetalhe, &InicioJ, &J52Partes, fim});
}

QString SegmentoN(const TContextoCnab240& c) {
    const QString modalidade = ModalidadeLote(c);
    const TTabelaCnab240* tributo = modalidade == u"16"   ? &NDarf
                                    : modalidade == u"17" ? &NGps
                                    : modalidade == u"18" ? &NDarfSimples
                                    : modalidade == u"21" ? &NDarj
                                                          : &NGare;
    return RegistroCnab240(c, {&ChaveDetalhe, &InicioN, &Movimento, &NInicio, tributo, &NFim});
}

QString SegmentoO(const TContextoCnab240& c) { return RegistroCnab240(c, {&ChaveDetalhe, &InicioO, &Movimento, &OCorpo}); }

QString GravaSegmentoW(const TContextoCnab240& c) { return RegistroCnab240(c, {&ChaveDetalhe, &InicioW, &WCorpo}); }

using TRegistroDetalhe = QString (*)(const TContextoCnab240&);

// The item's detail records, in order, by the lote's modality.
std::vector<TRegistroDetalhe> Detalhes(const TContextoCnab240& c) {
    const QString modalidade = ModalidadeLote(c);
    if (Em(modalidade, Creditos)) return {SegmentoA, SegmentoB};
    if (Em(modalidade, Pix)) return {SegmentoA, SegmentoB, SegmentoJ, RegistroJ52};
    if (Em(modalidade, CodigoDeBarras)) return {SegmentoJ, RegistroJ52};
    if (modalidade == u"11") {
        if (c.Arquivo().FieldByName("pagamento_fgts").AsString() == u"1") return {SegmentoO, GravaSegmentoW};
        return {SegmentoO};
    }
    if (Em(modalidade, Tributos)) return {SegmentoN};
    return {};
}

// ---------------------------------------------------------------- writing

class TEscritaBradesco {
public:
    explicit TEscritaBradesco(TGeracaoRemessa& g) : c_(g.Envio, g.Senha) {}

    void Escreve() {
        TF_Enviar_Pagamento_Banco_Senha& senha = c_.Senha;
        // The whole batch's total, for the file check to compare with what was written.
        senha.ValorTotalPagar = c_.Arquivo().FieldByName("VALOR_TOTAL").AsFloat();
        QtdeDetalhes = 0;
        c_.QtdeRegistrosLote = 1;
        c_.ValorTotalLote = 0;
        senha.QtdeRegistrosArquivo = 0;
        senha.SomaValoresPagamento = 0;

        TQuery& lote = c_.Lote();
        lote.Close();
        lote.ParamByName("sequencial_pagamento").SetAsFloat(c_.Pagamento().FieldByName("sequencial_pagamento").AsFloat());
        lote.Open();
        bool headerGravado = false;
        for (lote.First(); !lote.Eof(); lote.Next()) {
            if (!headerGravado) {
                Controle(RegistroCnab240(c_, {&ChaveHeaderArquivo, &Reservado9a17, &EmpresaInscricao, &HeaderArquivoConvenio,
                                              &EmpresaConta, &HeaderArquivoFim}));
                headerGravado = true;
            }
            Controle(RegistroCnab240(c_, {&ChaveHeaderLote, &HeaderLoteInicio, &EmpresaInscricao, &HeaderLoteConvenio, &EmpresaConta,
                                          &HeaderLoteFim}));
            ++c_.QtdeRegistrosLote;
            EscreveItens();
            Controle(RegistroCnab240(c_, {&ChaveTrailerLote, &Reservado9a17, &TrailerLote}));
            c_.QtdeRegistrosLote = 1;
            c_.ValorTotalLote = 0;
        }
        ++senha.QtdeRegistrosArquivo;
        ++senha.QtdeRegistrosControle;
        ArqRemessa.WriteLn(RegistroCnab240(c_, {&ChaveTrailerArquivo, &Reservado9a17, &TrailerArquivo}));
    }

private:
    void Controle(const QString& registro) {
        ArqRemessa.WriteLn(registro);
        ++c_.Senha.QtdeRegistrosControle;
        ++c_.Senha.QtdeRegistrosArquivo;
    }

    // The lote's items: Q_Arquivo again, on the lote's modality and purpose.
    void AbreItensDoLote() {
        TQuery& a = c_.Arquivo();
        const QString finalidade = c_.Lote().FieldByName("finalidade_doc").AsString();
        a.Close();
        a.SQL.Clear();
        a.SQL.SetText(c_.Envio.SQLOriginalArquivo);
        a.SQL.Add("WHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ");
        a.SQL.Add(finalidade.isEmpty() ? "  AND V.FINALIDADE_DOC is null " : "  AND V.FINALIDADE_DOC = :FINALIDADE_DOC ");
        a.ParamByName("sequencial_pagamento").SetAsFloat(c_.Pagamento().FieldByName("sequencial_pagamento").AsFloat());
        a.ParamByName("data_pagamento").SetAsDateTime(c_.Pagamento().FieldByName("data_pagamento").AsDateTime());
        a.ParamByName("modalidade_pagamento").SetAsString(ModalidadeLote(c_));
        if (!finalidade.isEmpty()) a.ParamByName("finalidade_doc").SetAsString(finalidade);
        a.Open();
    }

    void EscreveItens() {
        AbreItensDoLote();
        TQuery& a = c_.Arquivo();
        if (a.IsEmpty()) return;
        c_.SequencialLote = 0;
        for (a.First(); !a.Eof(); a.Next()) EscreveItem();
    }

    void EscreveItem() {
        ++c_.SequencialLote;
        c_.ValorPagamento = c_.Arquivo().FieldByName("VALOR_BRUTO").AsFloat();
        AcrescimosDeducoesCnab240(c_, Date());
        const std::vector<TRegistroDetalhe> registros = Detalhes(c_);
        for (size_t i = 0; i < registros.size(); ++i) {
            if (i > 0) {
                ++c_.SequencialLote;
                ContaDetalhe();
            }
            ArqRemessa.WriteLn(registros[i](c_));
        }
        ContaDetalhe();
        c_.ValorTotalLote += c_.ValorPagamento;
        // Only what the file carries counts towards the total the check compares.
        if (!registros.empty()) c_.Senha.SomaValoresPagamento += c_.ValorPagamento;
    }

    void ContaDetalhe() {
        ++QtdeDetalhes;
        ++c_.QtdeRegistrosLote;
        ++c_.Senha.QtdeRegistrosArquivo;
    }

    TContextoCnab240 c_;
};

}  // namespace

void GeraPagamentoEletronicoBradescoCNAB240(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7863");
    gerador.MensagemModalidade = QStringLiteral("Modalidade de pagamento inválida ou não preenchida!");
    gerador.VerificaItem = VerificaItem;
    gerador.ErroNaEscrita = TErroNaEscrita::Descarta;
    gerador.Escreve = [](TGeracaoRemessa& g) { TEscritaBradesco(g).Escreve(); };
    ExecutaRemessa(gerador, *Envio, *Senha);
}
