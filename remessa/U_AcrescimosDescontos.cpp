#include "remessa/U_AcrescimosDescontos.h"

#include "platform/db/DataSet.h"

#include <cmath>

double DescontoDoTitulo(TDataSet& a) {
    const double desconto = a.FieldByName("DESCONTO").AsFloat();
    if (a.FieldByName("TIPO_DESCONTO").AsString() == u"P") return a.FieldByName("VALOR_BRUTO").AsFloat() * desconto / 100;
    return desconto;
}

namespace {

// The daily discount up to the original due date, counted from today; a
// due date already past deducts nothing rather than charging the days.
double DescontoDiario(TDataSet& a, TDateTime pagamento, TDateTime hoje) {
    const TDateTime vencimento = a.FieldByName("DATA_VENCIMENTO_ORIGINAL").AsDateTime();
    const double diario = a.FieldByName("DESCONTO_DIARIO").AsFloat();
    if (vencimento < pagamento || diario <= 0 || DateOf(vencimento) <= DateOf(hoje)) return 0;
    return diario * (DateOf(vencimento) - DateOf(hoje));
}

}  // namespace

TAcrescimosDescontos AcrescimosDescontos(TDataSet& a, TDateTime DataPagamento, TDateTime Hoje) {
    if (a.FieldByName("TIPO").AsString() != u"D") return {};
    double despesas = a.FieldByName("DESPESAS").AsFloat();
    double mora = 0;
    if (a.FieldByName("DIAS_ATRASO").AsFloat() > 0) {
        const double multa = a.FieldByName("MULTA").AsFloat();
        if (despesas == 0) {
            despesas = multa;
            mora = a.FieldByName("VALOR_MORA").AsFloat();
        } else if (multa > 0) {
            mora = multa;
        } else if (a.FieldByName("MORA_DIARIA").AsFloat() > 0) {
            mora = a.FieldByName("VALOR_MORA").AsFloat();
        }
    }
    const double abatimentoTitulo = a.FieldByName("ABATIMENTO").AsFloat();
    double abatimento = abatimentoTitulo > 0 ? abatimentoTitulo : 0;
    double desconto = 0;
    // A missing discount date reads as the earliest date and never qualifies.
    const bool dentroDoDesconto = a.FieldByName("DATA_DESCONTO1").AsDateTime() >= DataPagamento;
    if (abatimento == 0) {
        if (dentroDoDesconto) abatimento = DescontoDoTitulo(a);
        desconto = DescontoDiario(a, DataPagamento, Hoje);
    } else if (dentroDoDesconto && a.FieldByName("DESCONTO").AsFloat() > 0) {
        desconto = DescontoDoTitulo(a);
    } else {
        desconto = DescontoDiario(a, DataPagamento, Hoje);
    }
    return {abatimento + desconto, despesas + mora};
}
