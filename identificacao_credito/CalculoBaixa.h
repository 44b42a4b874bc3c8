#pragma once
// The arithmetic of a settlement by title or cheque: the figures a title
// is settled with, from its open amounts and the company's parameters, and
// the spreading of a title's or cheque's surcharges and discounts over the
// credits that pay it. Amounts of the spreading are integer cents.

#include "platform/core/DateTime.h"

#include <QtGlobal>
#include <vector>

// A title as its lookup reads it, at the base date.
struct TTituloEmAberto {
    double valor_aberto = 0, valor_atualizado = 0, valor_multa = 0, valor_mora = 0;
    double desconto = 0;  // a percentage of the open value, until data_desconto
    double abatimento = 0;
    int dias_atraso = 0;
    TDateTime data_desconto = 0;  // 0: none
    TDateTime data_base = 0;
};

// What goes into each surcharge and discount (the company's flags).
struct TParametrosBaixa {
    bool acrescimo1_multa = false, acrescimo1_mora = false, acrescimo2_multa = false, acrescimo2_mora = false;
    bool desconto1_desconto_ate = false, desconto1_abatimento = false, desconto2_desconto_ate = false,
         desconto2_abatimento = false;
};

struct TFigurasBaixa {
    double valor_bruto = 0, valor_liquido = 0, acrescimo1 = 0, acrescimo2 = 0, desconto1 = 0, desconto2 = 0;
};

// The penalty and interest go to the surcharges, the discount and the
// abatement to the discounts, as the flags say; what the title's updated
// value differs from that is added to surcharge 1 or discount 1, so that
// gross + surcharges - discounts is the updated value: the receipts then
// clear the open value.
TFigurasBaixa FigurasDoTitulo(const TTituloEmAberto& titulo, const TParametrosBaixa& parametros);

// A cheque settled against one credit: its open value gross, its interest
// (updated minus open value) only when the settlement kind calculates it,
// into surcharge 1 or surcharge 2 as the company's flag says.
TFigurasBaixa FigurasDoCheque(double ValorAberto, double ValorAtualizado, bool CalcularJuro, bool MoraNoAcrescimo1);

// One credit's receipt, in cents: bruto - descontos + acrescimos == liquido.
struct TParcelaCredito {
    qint64 bruto = 0, liquido = 0, acrescimo1 = 0, acrescimo2 = 0, desconto1 = 0, desconto2 = 0;
};

// Cents of an amount, rounded as the ",0.00" format rounds it.
qint64 Centavos(double valor);

// Spreads the totals over the credits, whose amounts (liquidos) are the
// receipts' net amounts, in their order.
std::vector<TParcelaCredito> RateiaPelosCreditos(const std::vector<qint64>& liquidos, qint64 acrescimo1, qint64 acrescimo2,
                                                 qint64 desconto1, qint64 desconto2);
