#include "remessa/U_GeraPagamentoEletronicoCNAB240.h"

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

// The lotes whose header is written as for credits.
const TModalidades Creditos = {"01", "02", "03", "05", "41", "43", "44", "45", "47"};
const TModalidades ContaFavorecido = {"01", "03", "05", "41", "43"};
const TModalidades CodigoDeBarras = {"30", "31"};
const TModalidades Tributos = {"16", "17", "18"};
const TModalidades VersaoTributos = {"11", "16", "17", "18", "21", "22", "23", "24"};

QString Modalidade(const TContextoCnab240& c) { return c.Arquivo().FieldByName("modalidade_pagamento").AsString(); }
QString ModalidadeLote(const TContextoCnab240& c) { return c.Lote().FieldByName("modalidade_pagamento").AsString(); }

// ---------------------------------------------------------------- checks

QString Texto(TQuery& a, const char* coluna) { return a.FieldByName(QLatin1String(coluna)).AsString().trimmed(); }
bool Vazio(TQuery& a, const char* coluna) { return Texto(a, coluna).isEmpty(); }

bool AlgumVazio(TQuery& a, std::initializer_list<const char*> colunas) {
    for (const char* coluna : colunas)
        if (Vazio(a, coluna)) return true;
    return false;
}

// What the file writes a detail for; the other modalities would be counted
// and totalled in their lote with nothing in the file.
bool ModalidadeGerada(const QString& modalidade) {
    return Em(modalidade, ContaFavorecido) || Em(modalidade, CodigoDeBarras) || modalidade == u"11" ||
           Em(modalidade, Tributos);
}

void VerificaBoleto(TGeracaoRemessa& g) {
    TQuery& a = g.Arquivo();
    if (a.FieldByName("codigo_banco_fornecedor").AsFloat() == 237 && Vazio(a, "carteira"))
        g.Registra("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
    const char* chave = Texto(a, "codigo_banco_fornecedor") == u"237" ? "nosso_numero" : "campo_livre";
    if (Texto(a, chave).size() < 5 || Vazio(a, "digito_codigo_barra") || Vazio(a, "codigo_indice"))
        g.Registra("A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!");
    if (Vazio(a, "fator_vencimento"))
        g.Registra("O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!");
}

void VerificaItem(TGeracaoRemessa& g) {
    TQuery& a = g.Arquivo();
    const QString modalidade = Texto(a, "modalidade_pagamento");
    const std::initializer_list<const char*> agencia = {"codigo_agencia_fornecedor", "digito_agencia_fornecedor"};

    if ((Em(modalidade, ContaFavorecido) || Em(modalidade, CodigoDeBarras)) && Vazio(a, "codigo_banco_fornecedor"))
        g.Registra("Código banco fornecedor incorreto!");
    if (modalidade == u"02" && AlgumVazio(a, agencia))
        g.Registra("Verifique a Agencia e dígito da Agência!");
    if (Em(modalidade, ContaFavorecido) &&
        AlgumVazio(a, {"codigo_agencia_fornecedor", "digito_agencia_fornecedor", "conta_corrente", "digito_conta_corrente"}))
        g.Registra("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");
    if (modalidade == u"31") VerificaBoleto(g);
    if (Texto(a, "tipo") == u"D" && modalidade == u"01" && Em(Texto(a, "tipo_documento"), {"01", "03"}) &&
        !TituloNumerico(a.FieldByName("numero_titulo").AsString()))
        g.Registra("Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    TQuery& parametro = *g.Envio.Q_Parametro;
    if (Vazio(parametro, "versao_leiaute_arquivo_pagfor") || Vazio(parametro, "densidade_gravacao_pagfor"))
        g.Registra("Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" não estão preenchidos "
                   "corretamente no Cadastro do Banco " +
                   parametro.FieldByName("codigo_banco").AsString());
    if (!modalidade.isEmpty() && !ModalidadeGerada(modalidade))
        g.Registra("A modalidade de pagamento " + modalidade +
                   " não tem registro no arquivo CNAB 240: escolha outra modalidade para o pagamento!");
    VerificaReceitaBrutaSimples(g);
}

// ---------------------------------------------------------------- sources

double ValorPagamento(const TContextoCnab240& c) { return c.ValorPagamento; }
double Acrescimos(const TContextoCnab240& c) { return c.ValorAcrescimos; }
double Deducoes(const TContextoCnab240& c) { return c.ValorDeducoes; }
double ValorNominal(const TContextoCnab240& c) { return c.ValorPagamento - c.ValorAcrescimos + c.ValorDeducoes; }
double MoraEOutrasEntidades(const TContextoCnab240& c) {
    return NumeroDoArquivo("VALOR_MORA")(c) + NumeroDoArquivo("valor_outras_entidades")(c);
}

std::function<bool(const TContextoCnab240&)> ModalidadeEm(TModalidades modalidades) {
    return [modalidades = std::move(modalidades)](const TContextoCnab240& c) { return Em(Modalidade(c), modalidades); };
}
std::function<bool(const TContextoCnab240&)> LoteEm(TModalidades modalidades) {
    return [modalidades = std::move(modalidades)](const TContextoCnab240& c) { return Em(ModalidadeLote(c), modalidades); };
}

// The registry's version goes only to the credit lotes of bank 41.
TFonteCampo VersaoLote() {
    return [](const TContextoCnab240& c) -> TValorCampo {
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
    return [](const TContextoCnab240& c) -> TValorCampo {
        if (!Em(Modalidade(c), {"41", "43"})) return QString();
        return Em(c.Arquivo().FieldByName("tipo_conta_titulo_pagar").AsString(), {"02", "12"}) ? QStringLiteral("PP")
                                                                                               : QStringLiteral("CC");
    };
}

// Two decimals of a percentage; halves go to the even neighbour.
TFonteCampo PercentualReceitaBruta() {
    return [](const TContextoCnab240& c) -> TValorCampo {
        const double percentual = c.ValorPagamento / NumeroDoArquivo("valor_receita_bruta_acumulada")(c) * 10000;
        return FormatFloat(QStringLiteral("0000000"), std::nearbyint(percentual));
    };
}

TFonteCampo Vazia() { return Fixo(""); }
const TNumeroCampo DataPagamento = NumeroDoPagamento("data_pagamento");
// Cut, upper-cased, filled, and only then the accents removed.
const std::vector<TPasso> Texto30 = {Primeiros(30), Maiusculas, ComBrancos, SemAcentos};
std::vector<TPasso> SemAcentosPrimeiros(int n) { return {SemAcentos, Primeiros(n), Maiusculas, ComBrancos}; }
std::vector<TPasso> SoDigitosPrimeiros(int n) { return {SoDigitos, Primeiros(n), ComZeros}; }

// ---------------------------------------------------------------- control records

TTabelaCnab240 Inicio(TFonteCampo lote, const char* tipo) {
    return {
        {1, 3, DoParametro("codigo_banco"), {ComZeros}},
        {4, 4, std::move(lote), {ComZeros}},
        {8, 1, Fixo(QString::fromLatin1(tipo)), {ComZeros}},
    };
}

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
    {73, 30, DoParametro("razao_social_empresa"), Texto30},
};

const TTabelaCnab240 HeaderArquivoInicio = Inicio(Fixo("0000"), "0");
const TTabelaCnab240 HeaderArquivoReservado = {{9, 9, Vazia(), {ComBrancos}}};
const TTabelaCnab240 HeaderArquivoConvenio = {{33, 20, DoParametro("codigo_convenio_pagamento"), {ComBrancos}}};
const TTabelaCnab240 HeaderArquivoFim = {
    {103, 30, DoParametro("banco"), Texto30},
    {133, 10, Vazia(), {ComBrancos}},
    {143, 1, Fixo("1"), {ComZeros}},
    {144, 8, Data([](const TContextoCnab240&) { return Date(); }), {}},
    {152, 6, Data([](const TContextoCnab240&) { return Now(); }, QStringLiteral("hhnnss")), {}},
    {158, 6, DoPagamento("numero_pagamento"), {ComZeros}},
    {164, 3, DoParametro("versao_leiaute_arquivo_pagfor"), {ComZeros}},
    {167, 5, DoParametro("densidade_gravacao_pagfor"), {ComZeros}},
    {172, 20, Se([](const TContextoCnab240& c) { return NumeroDoPagamento("remessa_pix")(c) == 1; }, Fixo("PIX"), Vazia()),
     {ComBrancos}},
    {192, 20, Vazia(), {ComBrancos}},
    {212, 29, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 HeaderLoteInicio = Inicio(DoLote("numero_lote"), "1");
const TTabelaCnab240 HeaderLoteServico = {
    {9, 1, Fixo("C"), {ComBrancos}},
    {10, 2, DoLote("finalidade_doc"), {ComZeros}},
    {12, 2, DoLote("modalidade_pagamento"), {ComZeros}},
    {14, 3, VersaoLote(), {ComZeros}},
    {17, 1, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 HeaderLoteConvenio = {
    {33, 20, DoParametro("codigo_convenio_pagamento"), {Primeiros(9), ComZerosAte(9), ComBrancos}},
};
const TTabelaCnab240 HeaderLoteFim = {
    {103, 40, Vazia(), {ComBrancos}},
    {143, 30, DoParametro("endereco"), Texto30},
    {173, 5, Vazia(), {ComBrancos}},
    {178, 15, Vazia(), {ComBrancos}},
    {193, 20, DoParametro("cidade"), {Primeiros(20), Maiusculas, ComBrancos, SemAcentos}},
    {213, 5, DoParametro("cep"), {ComZeros}},
    {218, 3, DoParametro("complemento_cep"), {ComZeros}},
    {221, 2, DoParametro("uf"), {Primeiros(2), Maiusculas, ComBrancos, SemAcentos}},
    {223, 2, Se(LoteEm(Creditos), Fixo("01"), Vazia()), {ComBrancos}},
    {225, 16, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 TrailerLoteInicio = Inicio(DoLote("numero_lote"), "5");
const TTabelaCnab240 TrailerLoteFim = {
    {9, 9, Vazia(), {ComBrancos}},
    {18, 6, Inteiro([](const TContextoCnab240& c) { return c.QtdeRegistrosLote; }), {ComZeros}},
    {24, 18, Centavos([](const TContextoCnab240& c) { return c.ValorTotalLote; }, 18), {ComZeros}},
    {42, 18, Vazia(), {ComZeros}},
    {60, 6, Fixo("000000"), {ComZeros}},
    {66, 165, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 TrailerArquivoInicio = Inicio(Fixo("9999"), "9");
const TTabelaCnab240 TrailerArquivoFim = {
    {9, 9, Vazia(), {ComBrancos}},
    {18, 6, DoLote("qtde_lotes"), {ComZeros}},
    {24, 6, Inteiro([](const TContextoCnab240& c) { return c.Senha.QtdeRegistrosArquivo; }), {ComZeros}},
    {30, 6, Fixo("000000"), {ComZeros}},
    {36, 205, Vazia(), {ComBrancos}},
};

QString HeaderArquivo(const TContextoCnab240& c) {
    return RegistroCnab240(c, {&HeaderArquivoInicio, &HeaderArquivoReservado, &EmpresaInscricao, &HeaderArquivoConvenio,
                               &EmpresaConta, &HeaderArquivoFim});
}
QString HeaderLote(const TContextoCnab240& c) {
    return RegistroCnab240(c, {&HeaderLoteInicio, &HeaderLoteServico, &EmpresaInscricao, &HeaderLoteConvenio,
                               &EmpresaConta, &HeaderLoteFim});
}
QString TrailerLote(const TContextoCnab240& c) { return RegistroCnab240(c, {&TrailerLoteInicio, &TrailerLoteFim}); }
QString TrailerArquivo(const TContextoCnab240& c) {
    return RegistroCnab240(c, {&TrailerArquivoInicio, &TrailerArquivoFim});
}

// ---------------------------------------------------------------- detail records

TTabelaCnab240 InicioDetalhe(const char* segmento) {
    TTabelaCnab240 inicio = Inicio(DoLote("numero_lote"), "3");
    inicio.push_back({9, 5, Inteiro([](const TContextoCnab240& c) { return c.SequencialLote; }), {ComZeros}});
    inicio.push_back({14, 1, Fixo(QString::fromLatin1(segmento)), {ComBrancos}});
    return inicio;
}

const TTabelaCnab240 InicioA = InicioDetalhe("A");
const TTabelaCnab240 InicioB = InicioDetalhe("B");
const TTabelaCnab240 InicioJ = InicioDetalhe("J");
const TTabelaCnab240 InicioN = InicioDetalhe("N");
const TTabelaCnab240 InicioO = InicioDetalhe("O");

// Columns 15-17 of segments J, N and O.
const TTabelaCnab240 Movimento = {
    {15, 1, Fixo("0"), {ComZeros}},
    {16, 2, Fixo("00"), {ComZeros}},
};

const TTabelaCnab240 ACorpo = {
    {15, 1, Se(ModalidadeEm({"30"}), Fixo("5"), Fixo("0")), {ComZeros}},
    {16, 2, Fixo("00"), {ComZeros}},
    {18, 3, DoArquivo("codigo_compensacao"), {ComZeros}},
    {21, 3, DoArquivo("codigo_banco_fornecedor"), {ComZeros}},
    {24, 5, DoArquivo("codigo_agencia_fornecedor"), {ComZeros}},
    {29, 1, DoArquivo("digito_agencia_fornecedor"), {Primeiros(1), ComBrancos}},
    {30, 12, DoArquivo("conta_corrente"), {ComZeros}},
    {42, 1, Trecho(Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), 1), {ComBrancos}},
    {43, 1, Trecho(Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), 2), {ComBrancos}},
    {44, 30, DoArquivo("razao_social_favorecido"), Texto30},
    {74, 20, SeuNumero(), {ComBrancos}},
    {94, 8, Data(DataPagamento), {}},
    {102, 3, Fixo("BRL"), {ComBrancos}},
    {105, 15, Vazia(), {ComZeros}},
    {120, 15, Centavos(ValorPagamento), {ComZeros}},
    {135, 20, Vazia(), {ComBrancos}},
    {155, 8, Vazia(), {ComZeros}},
    {163, 15, Vazia(), {ComZeros}},
    {178, 40, Vazia(), {ComBrancos}},
    {218, 2, DoArquivo("comp_tipo_servico"), {ComZeros}},
    {220, 5, DoArquivo("finalidade_doc"), {ComZeros}},
    {225, 2, ComplementoFinalidade(), {ComBrancos}},
    {227, 3, Vazia(), {ComBrancos}},
    {230, 1, Fixo("0"), {ComZeros}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 BCorpo = {
    {15, 3, Vazia(), {ComBrancos}},
    {18, 1, TipoPessoa("tipo_pessoa_favorecido"), {ComZeros}},
    {19, 14, DoArquivo("cnpj_favorecido"), SoDigitosPrimeiros(14)},
    {33, 30, DoArquivo("endereco_fornecedor"), SemAcentosPrimeiros(30)},
    {63, 5, Vazia(), {ComBrancos}},
    {68, 15, Vazia(), {ComBrancos}},
    {83, 15, DoArquivo("bairro_fornecedor"), SemAcentosPrimeiros(15)},
    {98, 20, DoArquivo("cidade_fornecedor"), SemAcentosPrimeiros(20)},
    {118, 5, Trecho(Aplicado(DoArquivo("cep_fornecedor"), CompletaZeros8), 1, 5), {ComZeros}},
    {123, 3, Trecho(Aplicado(DoArquivo("cep_fornecedor"), CompletaZeros8), 6, 3), {ComBrancos}},
    {126, 2, DoArquivo("uf_fornecedor"), {Maiusculas, ComBrancos}},
    {128, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}},
    {136, 15, Centavos(ValorPagamento), {ComZeros}},
    {151, 15, Centavos(NumeroDoArquivo("abatimento")), {ComZeros}},
    {166, 15, Centavos(Deducoes), {ComZeros}},
    {181, 15, Centavos(NumeroDoArquivo("valor_mora")), {ComZeros}},
    {196, 15, Vazia(), {ComZeros}},
    {211, 15, Vazia(), {ComBrancos}},
    {226, 1, Fixo("0"), {ComZeros}},
    {227, 6, Vazia(), {ComZeros}},
    {233, 8, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 JCorpo = {
    {18, 44, [](const TContextoCnab240& c) -> TValorCampo { return CodigoBarrasCnab240(c); },
     {SemAcentos, Maiusculas, ComZeros}},
    {62, 30, DoArquivo("razao_social_favorecido"), Texto30},
    {92, 8, Data(NumeroDoArquivo("data_vencimento_original")), {}},
    {100, 15, Centavos(ValorNominal), {ComZeros}},
    {115, 15, Centavos(Deducoes), {ComZeros}},
    {130, 15, Centavos(Acrescimos), {ComZeros}},
    {145, 8, Data(DataPagamento), {}},
    {153, 15, Centavos(ValorPagamento), {ComZeros}},
    {168, 15, Vazia(), {ComZeros}},
    {183, 20, SeuNumero(), {ComBrancos}},
    {203, 20, Vazia(), {ComBrancos}},
    {223, 2, DoArquivo("codigo_indice"), {ComZeros}},
    {225, 6, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 J52Corpo = {
    {15, 1, Vazia(), {ComBrancos}},
    {16, 2, Fixo("00"), {ComZeros}},
    {18, 2, Fixo("52"), {ComZeros}},
    {20, 1, TipoPessoa("tipo_pessoa_pagador"), {ComZeros}},
    {21, 15, DoArquivo("cnpj_cpf_pagador"), SoDigitosPrimeiros(15)},
    {36, 40, DoArquivo("razao_social_pagador"), SemAcentosPrimeiros(40)},
    {76, 1, TipoPessoa("tipo_pessoa_favorecido"), {ComZeros}},
    {77, 15, DoArquivo("cnpj_favorecido"), SoDigitosPrimeiros(15)},
    {92, 40, DoArquivo("razao_social_favorecido"), SemAcentosPrimeiros(40)},
    {132, 1, TipoPessoa("tipo_pessoa_sacador"), {ComZeros}},
    {133, 15, DoArquivo("cnpj_cpf_sacador"), SoDigitosPrimeiros(15)},
    {148, 40, DoArquivo("razao_social_sacador"), SemAcentosPrimeiros(40)},
    {188, 53, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 OCorpo = {
    {18, 44, DoArquivo("codigo_barra_boleto"), {Primeiros(44), SemAcentos, Maiusculas, ComBrancos}},
    {62, 30, DoArquivo("razao_social_favorecido"), Texto30},
    {92, 8, Data(NumeroDoArquivo("data_vencimento_boleto")), {}},
    {100, 8, Data(NumeroDoArquivo("data_pagamento_boleto")), {}},
    {108, 15, Centavos(ValorPagamento), {ComZeros}},
    {123, 20, SeuNumero(), {ComBrancos}},
    {143, 20, DoArquivo("nosso_numero"), {Primeiros(20), ComBrancos}},
    {163, 68, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

// The FGTS complement takes its bank code from the batch.
const TTabelaCnab240 InicioW = {
    {1, 3, DoPagamento("codigo_banco"), {Primeiros(3), ComZeros}},
    {4, 4, DoLote("numero_lote"), {ComZeros}},
    {8, 1, Fixo("3"), {ComZeros}},
    {9, 5, Inteiro([](const TContextoCnab240& c) { return c.SequencialLote; }), {ComZeros}},
    {14, 1, Fixo("W"), {ComBrancos}},
};
const TTabelaCnab240 WCorpo = {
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

const TTabelaCnab240 NInicio = {
    {18, 20, SeuNumero(), {ComBrancos}},
    {38, 20, Vazia(), {ComBrancos}},
    {58, 30, DoArquivo("nome_contribuinte"), Texto30},
    {88, 8, Data(DataPagamento), {}},
    {96, 15, Centavos(ValorPagamento), {ComZeros}},
    {111, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComBrancos}},
    {117, 2, DoArquivo("tipo_contribuinte"), {Primeiros(2), ComZeros}},
    {119, 14, DoArquivo("id_contribuinte"), SoDigitosPrimeiros(14)},
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
};
const TTabelaCnab240 NDarf = {
    {135, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {143, 17, DoArquivo("numero_referencia_tributo"), {Primeiros(17), ComBrancos}},
    {160, 15, Centavos(ValorPagamento), {ComZeros}},
    {175, 15, Centavos(NumeroDoArquivo("multa")), {ComZeros}},
    {190, 15, Centavos(MoraEOutrasEntidades), {ComZeros}},
    {205, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}},
    {213, 18, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NGps = {
    {135, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {141, 15, Centavos(ValorPagamento), {ComZeros}},
    {156, 15, Centavos(NumeroDoArquivo("valor_outras_entidades")), {ComZeros}},
    {171, 15, Vazia(), {ComZeros}},
    {186, 45, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NDarfSimples = {
    {135, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {143, 15, Centavos(NumeroDoArquivo("valor_receita_bruta_acumulada")), {ComZeros}},
    {158, 7, PercentualReceitaBruta(), {ComZeros}},
    {165, 15, Centavos(ValorPagamento), {ComZeros}},
    {180, 15, Centavos(NumeroDoArquivo("multa")), {ComZeros}},
    {195, 15, Centavos(MoraEOutrasEntidades), {ComZeros}},
    {210, 21, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NFim = {{231, 10, Vazia(), {ComBrancos}}};

QString SegmentoA(const TContextoCnab240& c) { return RegistroCnab240(c, {&InicioA, &ACorpo}); }
QString SegmentoB(const TContextoCnab240& c) { return RegistroCnab240(c, {&InicioB, &BCorpo}); }
QString SegmentoJ(const TContextoCnab240& c) { return RegistroCnab240(c, {&InicioJ, &Movimento, &JCorpo}); }
QString SegmentoJ52(const TContextoCnab240& c) { return RegistroCnab240(c, {&InicioJ, &J52Corpo}); }
QString SegmentoO(const TContextoCnab240& c) { return RegistroCnab240(c, {&InicioO, &Movimento, &OCorpo}); }
QString GravaSegmentoW(const TContextoCnab240& c) { return RegistroCnab240(c, {&InicioW, &WCorpo}); }

QString SegmentoN(const TContextoCnab240& c) {
    const QString modalidade = ModalidadeLote(c);
    const TTabelaCnab240* tributo = modalidade == u"16" ? &NDarf : modalidade == u"17" ? &NGps : &NDarfSimples;
    return RegistroCnab240(c, {&InicioN, &Movimento, &NInicio, tributo, &NFim});
}

std::vector<TDetalheCnab240> Detalhes(const TContextoCnab240& c) {
    const QString modalidade = ModalidadeLote(c);
    if (Em(modalidade, ContaFavorecido)) return {SegmentoA, SegmentoB};
    if (Em(modalidade, CodigoDeBarras)) return {SegmentoJ, SegmentoJ52};
    if (modalidade == u"11") {
        if (c.Arquivo().FieldByName("pagamento_fgts").AsString() == u"1") return {SegmentoO, GravaSegmentoW};
        return {SegmentoO};
    }
    if (Em(modalidade, Tributos)) return {SegmentoN};
    return {};
}

const TLeiauteCnab240 Leiaute = {HeaderArquivo, HeaderLote, TrailerLote, TrailerArquivo, Detalhes};

}  // namespace

void GeraPagamentoEletronicoCNAB240(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7863");
    gerador.VerificaCpfCnpj = true;
    gerador.MensagemModalidade = QStringLiteral("Modalidade de pagamento inválida ou não preenchida!");
    gerador.VerificaItem = VerificaItem;
    gerador.ErroNaEscrita = TErroNaEscrita::Descarta;
    gerador.Escreve = [](TGeracaoRemessa& g) { EscreveLotesCnab240(g, Leiaute); };
    ExecutaRemessa(gerador, *Envio, *Senha);
}
