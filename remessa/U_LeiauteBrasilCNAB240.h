#pragma once
// Banco do Brasil's CNAB 240 file: its control records and its detail
// records on the standard's frame. Banco Real writes the same records and
// hands each writer the fields it writes in their place.

#include "remessa/U_LeiauteCNAB240.h"

// The control records; the layout's Detalhes are the generator's.
TLeiauteCnab240 LeiauteBrasil();

// The detail records of the current item, with the bank's own fields.
TRegistroMontado SegmentoABrasil(const TContextoRegistro& c, const TDiferencas& banco = {});
TRegistroMontado SegmentoBBrasil(const TContextoRegistro& c, const TDiferencas& banco = {});
TRegistroMontado SegmentoJBrasil(const TContextoRegistro& c, const TDiferencas& banco = {});
TRegistroMontado RegistroJ52Brasil(const TContextoRegistro& c);
TRegistroMontado SegmentoOBrasil(const TContextoRegistro& c, const TDiferencas& banco = {});
TRegistroMontado SegmentoWBrasil(const TContextoRegistro& c, const TDiferencas& banco = {});
// Segment N in the tax form of the lote's modality; blanks in columns
// 133-230 for a modality Banco do Brasil has no form for.
TRegistroMontado SegmentoNBrasil(const TContextoRegistro& c, const TDiferencas& banco = {});
