#include "remessa/U_LeiauteComum.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "remessa/U_AcrescimosDescontos.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_RemessaPagamento.h"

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

QString Modalidade(const TContextoRegistro& c) { return Item.modalidade.In(c.Arquivo()).AsString(); }
QString ModalidadeLote(const TContextoRegistro& c) {
    static const TFieldRef modalidade(QStringLiteral("modalidade_pagamento"));
    return modalidade.In(c.Lote()).AsString();
}

std::function<bool(const TContextoRegistro&)> ModalidadeEm(TModalidades modalidades) {
    return [modalidades = std::move(modalidades)](const TContextoRegistro& c) { return Em(Modalidade(c), modalidades); };
}

TRegistro::TParte PorModalidade(QString (*modalidade)(const TContextoRegistro&), std::vector<TCasoModalidade> casos,
                                TRegistro::TAlternativa outra) {
    std::vector<TModalidades> modalidades;
    std::vector<TRegistro::TAlternativa> alternativas;
    for (TCasoModalidade& caso : casos) {
        modalidades.push_back(std::move(caso.Modalidades));
        alternativas.push_back(std::move(caso.Alternativa));
    }
    alternativas.push_back(std::move(outra));
    return {std::move(alternativas), [modalidade, modalidades = std::move(modalidades)](const TContextoRegistro& c) {
                const QString escrita = modalidade(c);
                size_t caso = 0;
                while (caso < modalidades.size() && !Em(escrita, modalidades[caso])) ++caso;
                return caso;
            }};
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

    if ((modalidade == u"31" || Em(modalidade, creditosOutroBanco)) && Vazio(Item.banco.In(a)))
        g.Registra(BancoIncorreto);
    if (boletoBradesco && AlgumVazio(a, contaCompleta)) g.Registra(ContaEDigitosIncompletos);
    if (modalidade == u"02" && AlgumVazio(a, {&Item.agencia, &Item.digitoAgencia}))
        g.Registra(AgenciaIncompleta);
    if (Em(modalidade, {"01", "05"}) && AlgumVazio(a, contaCompleta)) g.Registra(ContaEDigitosIncompletos);
    if (Em(modalidade, creditosOutroBanco) && AlgumVazio(a, {&Item.agencia, &Item.conta, &Item.digitoConta}))
        g.Registra(ContaIncompleta);
    if (boletoBradesco && Vazio(Item.carteira.In(a)))
        g.Registra("O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (boletoBradesco && Vazio(Item.nossoNumero.In(a)))
        g.Registra("O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!");
    if (Item.tipo.In(a).AsString() == u"D" && modalidade == u"01" &&
        Em(Item.tipoDocumento.In(a).AsString(), {"01", "03"}) && !TituloNumerico(Item.numeroTitulo.In(a).AsString()))
        g.Registra("Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!");
    VerificaCodigoBarras31(g);
}

double ValorPagamento(const TContextoRegistro& c) { return c.ValorPagamento; }

void AcrescimosDeducoesTitulo(TContextoRegistro& c, TDateTime Hoje) {
    const TAcrescimosDescontos r =
        AcrescimosDescontos(c.Arquivo(), c.Pagamento().FieldByName("data_pagamento").AsDateTime(), Hoje);
    c.ValorAcrescimos = r.Acrescimos;
    c.ValorDeducoes = r.Descontos;
}
double Acrescimos(const TContextoRegistro& c) { return c.ValorAcrescimos; }
double Deducoes(const TContextoRegistro& c) { return c.ValorDeducoes; }
double ValorNominal(const TContextoRegistro& c) { return c.ValorPagamento - c.ValorAcrescimos + c.ValorDeducoes; }
double Mora(const TContextoRegistro& c) { return c.Arquivo().FieldByName("VALOR_MORA").AsFloat(); }
double MoraEOutrasEntidades(const TContextoRegistro& c) {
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
    return [valor = std::move(valor), digitos](const TContextoRegistro& c) -> TValorCampo {
        const double receita = c.Arquivo().FieldByName("valor_receita_bruta_acumulada").AsFloat();
        return PreencheZeros(QString::number(ParticipacaoReceitaBruta(valor(c), receita)), digitos);
    };
}

TFonteCampo Vazia() { return Fixo(""); }

std::vector<TPasso> TextoCortado(int n) { return {Primeiros(n), Maiusculas, ComBrancos, SemAcentos}; }
std::vector<TPasso> SemAcentosPrimeiros(int n) { return {SemAcentos, Primeiros(n), Maiusculas, ComBrancos}; }
std::vector<TPasso> SoDigitosPrimeiros(int n) { return {SoDigitos, Primeiros(n), ComZeros}; }
std::vector<TPasso> SoDigitosSemAcentosPrimeiros(int n) { return {SoDigitos, SemAcentos, Primeiros(n), ComZeros}; }

void VerificaReceitaBrutaSimples(const TGeracaoRemessa& g) { VerificaReceitaBruta(g, QStringLiteral("18")); }

void VerificaReceitaBruta(const TGeracaoRemessa& g, const QString& modalidade) {
    TQuery& a = g.Arquivo();
    if (a.FieldByName("modalidade_pagamento").AsString() != modalidade) return;
    if (a.FieldByName("valor_receita_bruta_acumulada").AsFloat() != 0) return;
    g.Registra("O título " + a.FieldByName("numero_titulo").AsString() +
               " é um DARF Simples sem receita bruta acumulada: informe a receita bruta acumulada do título"
               " para que o percentual possa ser calculado!");
}
