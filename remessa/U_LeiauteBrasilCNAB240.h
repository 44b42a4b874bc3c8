#pragma once
// Banco do Brasil's CNAB 240 file: its control records and its detail
// records on the standard's frame. Banco Real writes the same records and
// hands each writer the fields it writes in their place.

#include "remessa/U_LeiauteCNAB240.h"

// The control records; the layout's Detalhes are the generator's.
TLeiauteCnab240 LeiauteBrasil();

// The detail records of the current item, with the bank's own fields.
QString SegmentoABrasil(const TContextoCnab240& c, const TDiferencasCnab240& banco = {});
QString SegmentoBBrasil(const TContextoCnab240& c, const TDiferencasCnab240& banco = {});
QString SegmentoJBrasil(const TContextoCnab240& c, const TDiferencasCnab240& banco = {});
QString RegistroJ52Brasil(const TContextoCnab240& c);
QString SegmentoOBrasil(const TContextoCnab240& c, const TDiferencasCnab240& banco = {});
QString SegmentoWBrasil(const TContextoCnab240& c, const TDiferencasCnab240& banco = {});
// Segment N in the tax form of the lote's modality; blanks in columns
// 133-230 for a modality Banco do Brasil has no form for.
QString SegmentoNBrasil(const TContextoCnab240& c, const TDiferencasCnab240& banco = {});
