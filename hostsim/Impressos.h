#pragma once
// The host's side of the boleto and duplicata exports: the boleto dataset
// of an invoice with the dot-matrix printer it prints on, and the invoice
// form with its duplicata queries, made as the host makes them before it
// calls an export.

#include "host/U_Nota_Faturada.h"
#include "platform/db/Query.h"
#include "platform/extenso/Extenso.h"
#include "platform/textprint/RDprint.h"

#include <QString>
#include <memory>

class THostBoletos {
public:
    // The titles of the invoice, numbered from the first boleto number on.
    THostBoletos(double notaSaida, double primeiroBoleto, std::shared_ptr<TSaidaTexto> saida);

    TQuery Q_Boleto;
    TRDprint RDprint;
};

class THostNotaFaturada {
public:
    // The invoice the user has selected, and the printer of its duplicatas.
    THostNotaFaturada(double sequencialNotaSaida, std::shared_ptr<TSaidaTexto> saida);

    TF_Nota_Faturada Form;

private:
    TQuery nota_, duplicata_, qtdeDistribuicao_, duplicataSemTitulo_, observacao_;
    TExtenso extenso_;
    TRDprint rdprint_;
};

// The host's choice of invoices (Gandrovick) or titles (Trasolene) in
// TORVA.CLAUSULA_IN, under the key the export reads.
void EscolheNotas(const QList<double>& sequenciaisNotaSaida);
void EscolheTitulos(const QList<double>& sequenciaisTituloReceber);
