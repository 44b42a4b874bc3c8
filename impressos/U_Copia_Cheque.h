#pragma once
// The paper copy of a cheque: a fixed text page of 34 lines with the bank,
// agency, date, number, amount, amount in words, payee and the titles the
// cheque pays, 14 titles a page; a longer list goes on over continuation
// pages of the same copy number.

#include "platform/core/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TTituloCopia {
    QString codigoEspecie;
    QString numeroTitulo;  // as the query pads it, 10 characters
    QString razaoSocial;
    double valorLiquido = 0;
};

struct TCopiaCheque {
    double numeroCopia = 0;
    QString nomeBanco, agencia;
    TDateTime data = 0;
    QString documento;
    double valor = 0;
    QString extenso;  // the amount in words, as the component gives it
    QString nominal;
    QList<TTituloCopia> titulos;
};

QStringList LinhasCopiaCheque(const TCopiaCheque& copia);
