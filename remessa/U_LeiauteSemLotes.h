#pragma once
// The banks' own fixed-width layouts: a file of no lotes, with a header
// (most have one), a detail record for every item, titles and transfers
// alike, and a trailer, each record numbered in the file.

#include "remessa/U_LeiauteComum.h"

class TGeracaoRemessa;
struct TGeradorRemessa;

struct TLeiauteSemLotes {
    const TRegistro* Header;  // none for a file of details and trailer
    const TRegistro& Detalhe;
    const TRegistro& Trailer;
    // A title of these modalities without a document value carries
    // neither discount nor addition.
    TModalidades SemValorDocumento;
    // What the item adds to the file's figures once its amounts are known.
    void (*AntesDoDetalhe)(TContextoRegistro& c) = nullptr;
    // QtdeRegistrosArquivo counts the details, QtdeRegistrosControle the
    // header and trailer, and QtdeDetalhes them all; else only the details
    // are counted, in QtdeDetalhes.
    bool ContaRegistros = false;
    // What an item adds to the sum of the lines, SomaValoresPagamento.
    double (*ValorNoArquivo)(const TContextoRegistro& c) = ValorPagamento;
    // The total to pay adds ValorNoArquivo of every item, with a line or
    // not, in place of the batch's VALOR_TOTAL.
    bool TotalDosItens = false;
    // An item the layout has no line for: counted and numbered all the
    // same, but neither written nor in the sum of the lines.
    bool (*SemLinha)(const TContextoRegistro& c) = nullptr;
};

// The item's discount (ValorDeducoes) and addition (ValorAcrescimos) by
// the older generators' rule.
void AcrescimosDeducoesSemLotes(TContextoRegistro& c, const TModalidades& semValorDocumento);

// The generator's file through ArqRemessa. The total to pay is the
// batch's, or the items' with TotalDosItens, and the sum the lines', in
// whole cents; QtdeDetalhes counts the details.
void UsaLeiauteSemLotes(TGeradorRemessa& gerador, const TLeiauteSemLotes& leiaute);

// A favoured party named on the item is paid in the supplier's place.
bool ComFavorecido(const TContextoRegistro& c);
// The payee's column: the favoured party's when one is named, else the supplier's.
TFonteCampo DoPagado(const QString& fornecedor, const QString& favorecido);
// The payee's document, checked (DocumentoDoPagado): the favoured party's
// CNPJ_FAVORECIDO when one is named, else the supplier's CGC_FORNECEDOR.
TFonteCampo DocumentoPagado();
// The payee's person kind: "1" a person, "2" a company.
TFonteCampo TipoPessoaPagado();
TFonteCampo Hoje(const QString& mascara);

// The record's number in the file, zero-filled to six.
TTabelaCampos SequencialDoRegistro(int pos);
