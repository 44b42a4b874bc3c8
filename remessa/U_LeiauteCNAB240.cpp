#include "remessa/U_LeiauteCNAB240.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "remessa/U_AcrescimosDescontos.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_MapaRemessa.h"
#include "remessa/U_RemessaPagamento.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// The item columns read for every item, each found once for each set of
// fields Q_Arquivo opens with.
const struct {
    TFieldRef modalidade{QStringLiteral("modalidade_pagamento")};
    TFieldRef banco{QStringLiteral("codigo_banco_fornecedor")};
    TFieldRef agencia{QStringLiteral("codigo_agencia_fornecedor")};
    TFieldRef digitoAgencia{QStringLiteral("digito_agencia_fornecedor")};
    TFieldRef conta{QStringLiteral("conta_corrente")};
    TFieldRef digitoConta{QStringLiteral("digito_conta_corrente")};
    TFieldRef carteira{QStringLiteral("carteira")};
    TFieldRef nossoNumero{QStringLiteral("nosso_numero")};
    TFieldRef campoLivre{QStringLiteral("campo_livre")};
    TFieldRef digitoCodigoBarra{QStringLiteral("digito_codigo_barra")};
    TFieldRef codigoIndice{QStringLiteral("codigo_indice")};
    TFieldRef fatorVencimento{QStringLiteral("fator_vencimento")};
    TFieldRef tipo{QStringLiteral("tipo")};
    TFieldRef tipoDocumento{QStringLiteral("tipo_documento")};
    TFieldRef numeroTitulo{QStringLiteral("numero_titulo")};
    TFieldRef finalidade{QStringLiteral("finalidade_doc")};
    TFieldRef linhaDigitavel{QStringLiteral("linha_digitavel_boleto")};
} Item;

bool Vazio(const TField& campo) { return campo.AsString().trimmed().isEmpty(); }

bool AlgumVazio(TQuery& a, std::initializer_list<const TFieldRef*> colunas) {
    return std::any_of(colunas.begin(), colunas.end(), [&a](const TFieldRef* coluna) { return Vazio(coluna->In(a)); });
}

}  // namespace

bool Em(const QString& modalidade, const TModalidades& modalidades) {
    for (const char* m : modalidades)
        if (modalidade == QLatin1String(m)) return true;
    return false;
}

QString Modalidade(const TContextoCnab240& c) { return Item.modalidade.In(c.Arquivo()).AsString(); }
QString ModalidadeLote(const TContextoCnab240& c) {
    static const TFieldRef modalidade(QStringLiteral("modalidade_pagamento"));
    return modalidade.In(c.Lote()).AsString();
}

std::function<bool(const TContextoCnab240&)> ModalidadeEm(TModalidades modalidades) {
    return [modalidades = std::move(modalidades)](const TContextoCnab240& c) { return Em(Modalidade(c), modalidades); };
}

bool Vazio(TQuery& a, const char* coluna) { return Vazio(a.FieldByName(QLatin1String(coluna))); }

bool AlgumVazio(TQuery& a, std::initializer_list<const char*> colunas) {
    for (const char* coluna : colunas)
        if (Vazio(a, coluna)) return true;
    return false;
}

QString NumeroTituloPreparado(const QString& NumeroTitulo) {
    QString numero = NumeroTitulo.left(10);
    for (const QChar separador : {u'-', u'/'})
        if (const qsizetype at = numero.indexOf(separador); at >= 0) numero.remove(at, 1);
    return numero;
}

bool TituloNumerico(const QString& NumeroTitulo) {
    try {
        StrToFloat(NumeroTituloPreparado(NumeroTitulo));
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

void VerificaCodigoBarras31(const TGeracaoRemessa& g) {
    TQuery& a = g.Arquivo();
    if (Item.modalidade.In(a).AsString().trimmed() != u"31") return;
    // A Bradesco bill is keyed by its nosso número, any other by its free field.
    const bool bradesco = Item.banco.In(a).AsString().trimmed() == u"237";
    if ((bradesco ? Item.nossoNumero : Item.campoLivre).In(a).AsString().trimmed().size() < 5 ||
        AlgumVazio(a, {&Item.digitoCodigoBarra, &Item.codigoIndice}))
        g.Registra("A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!");
    if (Vazio(Item.fatorVencimento.In(a)))
        g.Registra("O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!");
}

void VerificaServicoEModalidade(const TGeracaoRemessa& g) {
    TQuery& a = g.Arquivo();
    if (Item.tipo.In(a).AsString() == u"D") {
        if (Vazio(Item.finalidade.In(a))) g.Registra("\"Tipo de Serviço\" inválido ou não preenchido!");
        if (Em(Item.modalidade.In(a).AsString().trimmed(), {"13", "19", "28"}) && Vazio(Item.linhaDigitavel.In(a)))
            g.Registra("\"Pagamento\" obriga que seja informado a linha digitável do boleto!");
    }
    if (Vazio(Item.modalidade.In(a))) g.Registra("Modalidade de pagamento inválida ou não preenchida!");
}

void VerificaContasBradesco(const TGeracaoRemessa& g, const TModalidades& creditosOutroBanco) {
    TQuery& a = g.Arquivo();
    const QString modalidade = Item.modalidade.In(a).AsString();
    const bool boletoBradesco = modalidade == u"31" && Item.banco.In(a).AsFloat() == 237;
    const std::initializer_list<const TFieldRef*> contaCompleta = {&Item.agencia, &Item.digitoAgencia, &Item.conta,
                                                                   &Item.digitoConta};
    const QString contaIncompleta =
        QStringLiteral("Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!");

    if ((modalidade == u"31" || Em(modalidade, creditosOutroBanco)) && Vazio(Item.banco.In(a)))
        g.Registra("Código banco fornecedor incorreto!");
    if (boletoBradesco && AlgumVazio(a, contaCompleta)) g.Registra(contaIncompleta);
    if (modalidade == u"02" && AlgumVazio(a, {&Item.agencia, &Item.digitoAgencia}))
        g.Registra("Verifique a Agencia e dígito da Agência!");
    if (Em(modalidade, {"01", "05"}) && AlgumVazio(a, contaCompleta)) g.Registra(contaIncompleta);
    if (Em(modalidade, creditosOutroBanco) && AlgumVazio(a, {&Item.agencia, &Item.conta, &Item.digitoConta}))
        g.Registra("Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!");
    if (boletoBradesco && Vazio(Item.carteira.In(a)))
        g.Registra("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (boletoBradesco && Vazio(Item.nossoNumero.In(a)))
        g.Registra("O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (Item.tipo.In(a).AsString() == u"D" && modalidade == u"01" &&
        Em(Item.tipoDocumento.In(a).AsString(), {"01", "03"}) && !TituloNumerico(Item.numeroTitulo.In(a).AsString()))
        g.Registra("Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    VerificaCodigoBarras31(g);
}

void ModalidadeSemRegistro(const TGeracaoRemessa& g, const QString& modalidade) {
    g.Registra("A modalidade de pagamento " + modalidade +
               " não tem registro no arquivo CNAB 240: escolha outra modalidade para o pagamento!");
}

double ValorPagamento(const TContextoCnab240& c) { return c.ValorPagamento; }

void AcrescimosDeducoesTitulo(TContextoCnab240& c, TDateTime Hoje) {
    const TAcrescimosDescontos r =
        AcrescimosDescontos(c.Arquivo(), c.Pagamento().FieldByName("data_pagamento").AsDateTime(), Hoje);
    c.ValorAcrescimos = r.Acrescimos;
    c.ValorDeducoes = r.Descontos;
}
double Acrescimos(const TContextoCnab240& c) { return c.ValorAcrescimos; }
double Deducoes(const TContextoCnab240& c) { return c.ValorDeducoes; }
double ValorNominal(const TContextoCnab240& c) { return c.ValorPagamento - c.ValorAcrescimos + c.ValorDeducoes; }
double Mora(const TContextoCnab240& c) { return c.Arquivo().FieldByName("VALOR_MORA").AsFloat(); }
double MoraEOutrasEntidades(const TContextoCnab240& c) {
    return Mora(c) + c.Arquivo().FieldByName("valor_outras_entidades").AsFloat();
}

qint64 ParticipacaoReceitaBruta(double Valor, double ReceitaBruta) {
    const qint64 receita = EmCentavos(ReceitaBruta);
    // The check pass keeps such an item from the file.
    if (receita == 0) throw EConvertError(QStringLiteral("A receita bruta acumulada é zero: o percentual não pode ser calculado."));
    const qint64 parte = EmCentavos(Valor) * 10000;
    const bool negativo = (parte < 0) != (receita < 0);
    const qint64 n = parte < 0 ? -parte : parte;
    const qint64 d = receita < 0 ? -receita : receita;
    qint64 q = n / d;
    const qint64 resto2 = (n % d) * 2;
    if (resto2 > d || (resto2 == d && q % 2 == 1)) ++q;
    return negativo ? -q : q;
}

TFonteCampo PercentualReceitaBruta(TNumeroCampo valor, int digitos) {
    return [valor = std::move(valor), digitos](const TContextoCnab240& c) -> TValorCampo {
        const double receita = c.Arquivo().FieldByName("valor_receita_bruta_acumulada").AsFloat();
        return PreencheZeros(QString::number(ParticipacaoReceitaBruta(valor(c), receita)), digitos);
    };
}

TFonteCampo Vazia() { return Fixo(""); }

std::vector<TPasso> TextoCortado(int n) { return {Primeiros(n), Maiusculas, ComBrancos, SemAcentos}; }
std::vector<TPasso> SemAcentosPrimeiros(int n) { return {SemAcentos, Primeiros(n), Maiusculas, ComBrancos}; }
std::vector<TPasso> SoDigitosPrimeiros(int n) { return {SoDigitos, Primeiros(n), ComZeros}; }
std::vector<TPasso> SoDigitosSemAcentosPrimeiros(int n) { return {SoDigitos, SemAcentos, Primeiros(n), ComZeros}; }

// ---------------------------------------------------------------- control records

TTabelaCnab240 ChaveCnab240(TFonteCampo banco, TFonteCampo lote, const char* tipo) {
    return {
        {1, 3, std::move(banco), {ComZeros}},
        {4, 4, std::move(lote), {ComZeros}},
        {8, 1, Fixo(QString::fromLatin1(tipo)), {ComZeros}},
    };
}

const TTabelaCnab240 Reservado9a17 = {{9, 9, Vazia(), {ComBrancos}}};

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

const TTabelaCnab240 HeaderArquivoConvenio = {{33, 20, DoParametro("codigo_convenio_pagamento"), {ComBrancos}}};
const TTabelaCnab240 HeaderArquivoGeracao = {
    {133, 10, Vazia(), {ComBrancos}},
    {143, 1, Fixo("1"), {ComZeros}},
    {144, 8, Data([](const TContextoCnab240&) { return Date(); }), {}, DataDDMMAAAA},
    {152, 6, Data([](const TContextoCnab240&) { return Now(); }, QStringLiteral("hhnnss")), {}, HoraHHMMSS},
    {158, 6, DoPagamento("numero_pagamento"), {ComZeros}},
};
const TTabelaCnab240 HeaderArquivoReservado = {
    {172, 20, Se([](const TContextoCnab240& c) { return c.Pagamento().FieldByName("REMESSA_PIX").AsFloat() == 1; },
                  Fixo("PIX"), Vazia()),
     {ComBrancos}},
    {192, 20, Vazia(), {ComBrancos}},
    {212, 29, Vazia(), {ComBrancos}},
};

TTabelaCnab240 ServicoLote(TFonteCampo versao) {
    return {
        {9, 1, Fixo("C"), {ComBrancos}},
        {10, 2, DoLote("finalidade_doc"), {ComZeros}},
        {12, 2, DoLote("modalidade_pagamento"), {ComZeros}},
        {14, 3, std::move(versao), {ComZeros}},
        {17, 1, Vazia(), {ComBrancos}},
    };
}

const TTabelaCnab240 EnderecoEmpresa = {
    {103, 40, Vazia(), {ComBrancos}},
    {143, 30, DoParametro("endereco"), TextoCortado30},
    {173, 5, Vazia(), {ComBrancos}},
    {178, 15, Vazia(), {ComBrancos}},
    {193, 20, DoParametro("cidade"), {Primeiros(20), Maiusculas, ComBrancos, SemAcentos}},
    {213, 5, DoParametro("cep"), {ComZeros}},
    {218, 3, DoParametro("complemento_cep"), {ComZeros}},
    {221, 2, DoParametro("uf"), {Primeiros(2), Maiusculas, ComBrancos, SemAcentos}},
};

const TTabelaCnab240 TotaisLote = {
    {18, 6, Inteiro([](const TContextoCnab240& c) { return c.QtdeRegistrosLote; }), {ComZeros}},
    {24, 18, SomaEmCentavos(&TContextoCnab240::CentavosTotalLote), {ComZeros}},
    {42, 18, Vazia(), {ComZeros}},
    {60, 6, Fixo("000000"), {ComZeros}},
    {66, 165, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 TotaisArquivo = {
    {18, 6, DoLote("qtde_lotes"), {ComZeros}},
    {24, 6, Inteiro([](const TContextoCnab240& c) { return c.Senha.QtdeRegistrosArquivo; }), {ComZeros}},
    {30, 6, Fixo("000000"), {ComZeros}},
    {36, 205, Vazia(), {ComBrancos}},
};

// ---------------------------------------------------------------- detail records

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

const TTabelaCnab240 Movimento = {
    {15, 1, Fixo("0"), {ComZeros}},
    {16, 2, Fixo("00"), {ComZeros}},
};

const TTabelaCnab240 AContaFavorecido = {
    {21, 3, DoArquivo("codigo_banco_fornecedor"), {ComZeros}},
    {24, 5, DoArquivo("codigo_agencia_fornecedor"), {ComZeros}},
    {29, 1, DoArquivo("digito_agencia_fornecedor"), {Primeiros(1), ComBrancos}},
    {30, 12, DoArquivo("conta_corrente"), {ComZeros}},
    {42, 1, Trecho(Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), 1), {ComBrancos}},
    {43, 1, Trecho(Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), 2), {ComBrancos}},
};
const TTabelaCnab240 APagamento = {
    {44, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {74, 20, SeuNumero(), {ComBrancos}},
    {94, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {102, 3, Fixo("BRL"), {ComBrancos}},
    {105, 15, Vazia(), {ComZeros}},
    {120, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {135, 20, Vazia(), {ComBrancos}},
    {155, 8, Vazia(), {ComZeros}},
    {163, 15, Vazia(), {ComZeros}},
};

const TTabelaCnab240 BInscricaoFavorecido = {
    {18, 1, TipoPessoaDoPagado("tipo_pessoa_favorecido"), {ComZeros}},
    {19, 14, DocumentoDoPagado(DoArquivo("cnpj_favorecido"), "tipo_pessoa_favorecido"), SoDigitosPrimeiros(14), CpfCnpj},
};
const TTabelaCnab240 BEndereco = {{33, 30, DoArquivo("endereco_fornecedor"), SemAcentosPrimeiros(30)}};
const TTabelaCnab240 BComplemento = {
    {63, 5, Vazia(), {ComBrancos}},
    {68, 15, Vazia(), {ComBrancos}},
    {83, 15, DoArquivo("BAIRRO_FORNECEDOR"), SemAcentosPrimeiros(15)},
    {98, 20, DoArquivo("CIDADE_FORNECEDOR"), SemAcentosPrimeiros(20)},
    {118, 5, Trecho(Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8), 1, 5), {ComZeros}},
    {123, 3, Trecho(Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8), 6, 3), {ComBrancos}},
    {126, 2, DoArquivo("UF_FORNECEDOR"), {Maiusculas, ComBrancos}},
};
const TTabelaCnab240 BValores = {
    {128, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {136, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {151, 15, Centavos(NumeroDoArquivo("ABATIMENTO")), {ComZeros}},
    {166, 15, Centavos(Deducoes), {ComZeros}},
    {181, 15, Centavos(Mora), {ComZeros}},
    {196, 15, Vazia(), {ComZeros}},
    {211, 15, Vazia(), {ComBrancos}},
    {226, 1, Fixo("0"), {ComZeros}},
};

const TTabelaCnab240 JCodigoBarras = {
    {18, 44, FonteCodigoBarras(), {SemAcentos, Maiusculas, ComZeros}, DigitosCodigoBarras},
};
const TTabelaCnab240 JFim = {
    {62, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {92, 8, Data(NumeroDoArquivo("DATA_VENCIMENTO_ORIGINAL")), {}, DataDDMMAAAA},
    {100, 15, Centavos(ValorNominal), {ComZeros}},
    {115, 15, Centavos(Deducoes), {ComZeros}},
    {130, 15, Centavos(Acrescimos), {ComZeros}},
    {145, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {153, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {168, 15, Vazia(), {ComZeros}},
    {183, 20, SeuNumero(), {ComBrancos}},
    {203, 20, Vazia(), {ComBrancos}},
    {223, 2, DoArquivo("codigo_indice"), {ComZeros}},
    {225, 6, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 J52Inicio = {
    {15, 1, Vazia(), {ComBrancos}},
    {16, 2, Fixo("00"), {ComZeros}},
};
const TTabelaCnab240 J52Pessoas = {
    {18, 2, Fixo("52"), {ComZeros}},
    {20, 1, TipoPessoa("TIPO_PESSOA_PAGADOR"), {ComZeros}},
    {21, 15, DoArquivo("CNPJ_CPF_PAGADOR"), SoDigitosPrimeiros(15)},
    {36, 40, DoArquivo("RAZAO_SOCIAL_PAGADOR"), SemAcentosPrimeiros(40)},
    {76, 1, TipoPessoaDoPagado("TIPO_PESSOA_FAVORECIDO"), {ComZeros}},
    {77, 15, DocumentoDoPagado(DoArquivo("CNPJ_FAVORECIDO"), "TIPO_PESSOA_FAVORECIDO"), SoDigitosPrimeiros(15), CpfCnpj},
    {92, 40, DoArquivo("RAZAO_SOCIAL_FAVORECIDO"), SemAcentosPrimeiros(40)},
};
const TTabelaCnab240 J52Sacador = {
    {132, 1, TipoPessoa("TIPO_PESSOA_SACADOR"), {ComZeros}},
    {133, 15, DoArquivo("CNPJ_CPF_SACADOR"), SoDigitosPrimeiros(15)},
    {148, 40, DoArquivo("RAZAO_SOCIAL_SACADOR"), SemAcentosPrimeiros(40)},
    {188, 53, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 NInicio = {
    {18, 20, SeuNumero(), {ComBrancos}},
    {38, 20, Vazia(), {ComBrancos}},
    {58, 30, DoArquivo("nome_contribuinte"), TextoCortado30},
    {88, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {96, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {111, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComBrancos}},
    {117, 2, DoArquivo("tipo_contribuinte"), {Primeiros(2), ComZeros}},
    {119, 14, DoArquivo("id_contribuinte"), SoDigitosPrimeiros(14)},
};
const TTabelaCnab240 NDarf = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {143, 17, DoArquivo("numero_referencia_tributo"), {Primeiros(17), ComBrancos}},
    {160, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {175, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {190, 15, Centavos(MoraEOutrasEntidades), {ComZeros}},
    {205, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {213, 18, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NGps = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {141, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {156, 15, Centavos(NumeroDoArquivo("valor_outras_entidades")), {ComZeros}},
    {171, 15, Vazia(), {ComZeros}},
    {186, 45, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NDarfSimples = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {143, 15, Centavos(NumeroDoArquivo("valor_receita_bruta_acumulada")), {ComZeros}},
    {158, 7, PercentualReceitaBruta(), {ComZeros}},
    {165, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {180, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {195, 15, Centavos(MoraEOutrasEntidades), {ComZeros}},
    {210, 21, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NGare = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComZeros}},
    {135, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {143, 12, DoArquivo("inscricao_estadual_tributo"), SoDigitosSemAcentosPrimeiros(12)},
    {155, 13, DoArquivo("codigo_divida_ativa"), SoDigitosSemAcentosPrimeiros(13)},
    {168, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {174, 13, DoArquivo("numero_parcela_notificacao"), SoDigitosSemAcentosPrimeiros(13)},
    {187, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {202, 14, Centavos(MoraEOutrasEntidades, 14), {ComZeros}},
    {216, 14, Centavos(NumeroDoArquivo("MULTA"), 14), {ComZeros}},
    {230, 1, Vazia(), {ComBrancos}},
};
const TTabelaCnab240 NDarj = {
    {133, 8, DoArquivo("inscricao_estadual_tributo"), SoDigitosSemAcentosPrimeiros(8)},
    {141, 16, DoArquivo("numero_titulo"), SoDigitosSemAcentosPrimeiros(16)},
    {157, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {172, 15, Vazia(), {ComZeros}},
    {187, 15, Centavos(Mora), {ComZeros}},
    {202, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {217, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {225, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
};
const TTabelaCnab240 NVeiculo = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 4, DoArquivo("exercicio"), {Primeiros(4), ComZeros}},
    {139, 9, DoArquivo("renavam"), SoDigitosSemAcentosPrimeiros(9)},
    {148, 2, DoArquivo("unidade_federativa"), {Primeiros(2), ComBrancos}},
    {150, 5, DoArquivo("codigo_municipio"), SoDigitosSemAcentosPrimeiros(5)},
    {155, 7, DoArquivo("placa"), SoDigitosSemAcentosPrimeiros(7)},
};
const TTabelaCnab240 NFim = {{231, 10, Vazia(), {ComBrancos}}};

const TTabelaCnab240 OCorpo = {
    {18, 44, DoArquivo("codigo_barra_boleto"), {Primeiros(44), SemAcentos, Maiusculas, ComBrancos}, DigitosCodigoBarras},
    {62, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {92, 8, Data(NumeroDoArquivo("data_vencimento_boleto")), {}, DataDDMMAAAA},
    {100, 8, Data(NumeroDoArquivo("data_pagamento_boleto")), {}, DataDDMMAAAA},
    {108, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {123, 20, SeuNumero(), {ComBrancos}},
    {143, 20, DoArquivo("nosso_numero"), {Primeiros(20), ComBrancos}},
    {163, 68, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCnab240 WFgts = {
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

// ---------------------------------------------------------------- the file

namespace {

const TTabelaCnab240 Nenhuma;

// Q_Lote on the batch's lotes.
void AbreLotes(const TContextoCnab240& c) {
    TQuery& lote = c.Lote();
    lote.Close();
    lote.ParamByName("sequencial_pagamento").SetAsFloat(c.Pagamento().FieldByName("sequencial_pagamento").AsFloat());
    lote.Open();
}

// The item query's WHERE that gives a lote its items: its modality and
// purpose, as a row of the lotes or of the items has them.
class TChaveLote {
public:
    std::pair<QString, QString> operator()(TQuery& q) const {
        return {modalidade_.In(q).AsString(), finalidade_.In(q).AsString()};
    }

private:
    const TFieldRef modalidade_{QStringLiteral("modalidade_pagamento")}, finalidade_{QStringLiteral("finalidade_doc")};
};

// The numbers an item's records take in its lote: one for an item of no
// record, or of a layout that numbers the items.
int NumerosDoItem(const TContextoCnab240& c, const TLeiauteCnab240& leiaute) {
    if (leiaute.SequencialPorItem) return 1;
    return std::max<int>(1, int(leiaute.Detalhes(c).size()));
}

// A detail record's number in its lote has five digits, a lote's number four.
constexpr int MaiorNumeroNoLote = 99999;
constexpr int MaiorNumeroDeLotes = 9999;

// Counted on the batch's items as the check pass holds them, each in the
// lote the writer would give it; the item that passes the last number
// carries the problem.
void VerificaLotesCnab240(TGeracaoRemessa& g, const TLeiauteCnab240& leiaute) {
    TContextoCnab240 c(g.Envio, g.Senha);
    AbreLotes(c);
    TQuery& lote = c.Lote();
    struct TNumeracao {
        TBookmark linha;
        qint64 numeros = 0;
    };
    const TChaveLote chaveDoLote, chaveDoItem;
    QHash<std::pair<QString, QString>, TNumeracao> lotes;
    for (lote.First(); !lote.Eof(); lote.Next()) lotes.insert(chaveDoLote(lote), {lote.GetBookmark()});
    if (lote.RecordCount() > MaiorNumeroDeLotes)
        GravaLogRemessa(QStringLiteral("O pagamento tem %1 lotes, mais do que os 9.999 que o arquivo numera:"
                                       " divida o pagamento em pagamentos menores!")
                            .arg(lote.RecordCount()),
                        0, 0);
    TQuery& a = c.Arquivo();
    for (a.First(); !a.Eof(); a.Next()) {
        const auto numeracao = lotes.find(chaveDoItem(a));
        if (numeracao == lotes.end()) continue;
        lote.GotoBookmark(numeracao->linha);
        const qint64 antes = numeracao->numeros;
        numeracao->numeros += NumerosDoItem(c, leiaute);
        if (antes <= MaiorNumeroNoLote && numeracao->numeros > MaiorNumeroNoLote)
            g.Registra(QStringLiteral("O lote da modalidade %1 passa de 99.999 registros, que o arquivo não consegue numerar:"
                                      " divida o pagamento em pagamentos menores!")
                           .arg(ModalidadeLote(c)));
    }
}

class TLotesCnab240 {
public:
    TLotesCnab240(TGeracaoRemessa& g, const TLeiauteCnab240& leiaute)
        : c_(g.Envio, g.Senha),
          leiaute_(leiaute),
          chaveHeaderArquivo_(ChaveCnab240(leiaute.Banco, Fixo("0000"), "0")),
          chaveHeaderLote_(ChaveCnab240(leiaute.Banco, DoLote("numero_lote"), "1")),
          chaveTrailerLote_(ChaveCnab240(leiaute.Banco, DoLote("numero_lote"), "5")),
          chaveTrailerArquivo_(ChaveCnab240(leiaute.Banco, Fixo("9999"), "9")),
          hoje_(Date()) {}

    void Escreve() {
        TF_Enviar_Pagamento_Banco_Senha& senha = c_.Senha;
        senha.ValorTotalPagar = double(TotalAPagar()) / 100;
        senha.SomaValoresPagamento = 0;
        senha.QtdeRegistrosArquivo = 0;
        QtdeDetalhes = 0;
        c_.QtdeRegistrosLote = 1;
        c_.CentavosTotalLote = 0;

        AbreLotes(c_);
        TQuery& lote = c_.Lote();
        if (leiaute_.HeaderArquivoNaAbertura) HeaderArquivo();
        for (lote.First(); !lote.Eof(); lote.Next()) {
            if (lote.RecNo() == 1 && !leiaute_.HeaderArquivoNaAbertura) HeaderArquivo();
            headerLoteEscrito_ = false;
            if (!leiaute_.HeaderLoteNoPrimeiroRegistro) HeaderLote();
            c_.CentavosAcrescimosLote = 0;
            c_.CentavosDeducoesLote = 0;
            EscreveItens();
            const TTabelaCnab240* variante = leiaute_.VarianteTrailerLote ? leiaute_.VarianteTrailerLote(c_) : &Nenhuma;
            Controle({&chaveTrailerLote_, &Reservado9a17, &TotaisLote}, {&leiaute_.DiferencasTrailerLote, variante});
            c_.QtdeRegistrosLote = 1;
            c_.CentavosTotalLote = 0;
        }
        Controle({&chaveTrailerArquivo_, &Reservado9a17, &TotaisArquivo}, {&leiaute_.DiferencasTrailerArquivo});
    }

private:
    // Every item of the batch, Q_Arquivo as the run opened it, each in whole cents.
    qint64 TotalAPagar() {
        TQuery& a = c_.Arquivo();
        qint64 total = 0;
        for (a.First(); !a.Eof(); a.Next()) total += EmCentavos(valorBruto_.In(a).AsFloat());
        return total;
    }

    void HeaderArquivo() {
        Controle({&chaveHeaderArquivo_, &Reservado9a17, &EmpresaInscricao, &HeaderArquivoConvenio, &EmpresaConta,
                  &leiaute_.BancoArquivo, &HeaderArquivoGeracao, &leiaute_.VersaoArquivo, &HeaderArquivoReservado},
                 {&leiaute_.DiferencasHeaderArquivo});
    }

    void HeaderLote() {
        Controle({&chaveHeaderLote_, &leiaute_.ServicoLote, &EmpresaInscricao, &leiaute_.ConvenioLote, &EmpresaConta,
                  &EnderecoEmpresa, &leiaute_.FimLote},
                 {&leiaute_.DiferencasHeaderLote});
        ++c_.QtdeRegistrosLote;
        headerLoteEscrito_ = true;
    }

    // Counted before it is written: the file trailer carries its own count.
    void Controle(std::initializer_list<const TTabelaCnab240*> tabelas,
                  const TDiferencasCnab240& diferencas = {}) {
        ++c_.Senha.QtdeRegistrosControle;
        ++c_.Senha.QtdeRegistrosArquivo;
        GravaRegistro(RegistroCnab240(c_, tabelas, diferencas));
    }

    void AbreItensDoLote() {
        TQuery& a = c_.Arquivo();
        TQuery& pagamento = c_.Pagamento();
        const QString finalidade = c_.Lote().FieldByName("finalidade_doc").AsString();
        a.Close();
        a.SQL.Clear();
        a.SQL.SetText(c_.Envio.SQLOriginalArquivo);
        a.SQL.Add("WHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ");
        a.SQL.Add(finalidade.isEmpty() ? "  AND V.FINALIDADE_DOC is null " : "  AND V.FINALIDADE_DOC = :FINALIDADE_DOC ");
        a.ParamByName("sequencial_pagamento").SetAsFloat(pagamento.FieldByName("sequencial_pagamento").AsFloat());
        a.ParamByName("data_pagamento").SetAsDateTime(pagamento.FieldByName("data_pagamento").AsDateTime());
        a.ParamByName("modalidade_pagamento").SetAsString(ModalidadeLote(c_));
        if (!finalidade.isEmpty()) a.ParamByName("finalidade_doc").SetAsString(finalidade);
        a.Open();
    }

    void EscreveItens() {
        AbreItensDoLote();
        TQuery& a = c_.Arquivo();
        c_.SequencialLote = 0;
        for (a.First(); !a.Eof(); a.Next()) EscreveItem();
    }

    void EscreveItem() {
        ++c_.SequencialLote;
        c_.ValorPagamento = valorBruto_.In(c_.Arquivo()).AsFloat();
        leiaute_.AcrescimosDeducoes(c_, hoje_);
        const std::vector<TDetalheCnab240> registros = leiaute_.Detalhes(c_);
        if (!registros.empty() && !headerLoteEscrito_) HeaderLote();
        const QString referencia = registros.empty() ? QString() : seuNumero_(c_).value_or(QString());
        for (size_t i = 0; i < registros.size(); ++i) {
            if (i > 0) {
                if (!leiaute_.SequencialPorItem) ++c_.SequencialLote;
                ContaDetalhe();
            }
            GravaRegistro(registros[i](c_), referencia);
        }
        ContaDetalhe();
        c_.CentavosTotalLote += EmCentavos(leiaute_.ValorNoLote(c_));
        c_.CentavosAcrescimosLote += EmCentavos(c_.ValorAcrescimos);
        c_.CentavosDeducoesLote += EmCentavos(c_.ValorDeducoes);
        // Only what the file carries counts towards the total the check compares.
        if (registros.empty()) return;
        somaCentavos_ += EmCentavos(c_.ValorPagamento);
        c_.Senha.SomaValoresPagamento = double(somaCentavos_) / 100;
        c_.UltimaModalidadeEscrita = ModalidadeLote(c_);
    }

    void ContaDetalhe() {
        ++QtdeDetalhes;
        ++c_.QtdeRegistrosLote;
        ++c_.Senha.QtdeRegistrosArquivo;
    }

    TContextoCnab240 c_;
    const TLeiauteCnab240& leiaute_;
    const TTabelaCnab240 chaveHeaderArquivo_, chaveHeaderLote_, chaveTrailerLote_, chaveTrailerArquivo_;
    const TDateTime hoje_;  // the day the file is made, for every item
    const TFieldRef valorBruto_{QStringLiteral("VALOR_BRUTO")};
    const TFonteCampo seuNumero_ = SeuNumero();
    qint64 somaCentavos_ = 0;
    bool headerLoteEscrito_ = false;
};

}  // namespace

void UsaLeiauteCnab240(TGeradorRemessa& gerador, const TLeiauteCnab240& leiaute) {
    gerador.VerificaLotes = [&leiaute](TGeracaoRemessa& g) { VerificaLotesCnab240(g, leiaute); };
    gerador.Escreve = [&leiaute](TGeracaoRemessa& g) { TLotesCnab240(g, leiaute).Escreve(); };
}
