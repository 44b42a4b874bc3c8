#pragma once
// Banco do Brasil's CNAB 240 file: its control records and its detail
// records on the standard's frame. Banco Real writes the same records and
// hands each record the fields it writes in their place.
//
// The bank's tables are defined here, inline, so that they are built
// before the records that either bank declares with them at start-up.

#include "remessa/U_LeiauteCNAB240.h"

// The control records; the layout's Detalhes are the generator's.
TDeclaracaoCnab240 LeiauteBrasil();

// ---------------------------------------------------------------- detail records

inline const TTabelaCampos ChaveBrasil = ChaveCnab240(Fixo("001"), DoLote("numero_lote"), "3");

// The item reference of every segment but A.
inline const TFonteCampo SeuNumeroBrasil = DoArquivo("sequencial_item_pagamento");
inline const std::vector<TPasso> PassosSeuNumeroBrasil = {Primeiros(20), Maiusculas, ComBrancos, SemAcentos};
inline const TNumeroCampo VencimentoBrasil = NumeroDoArquivo("data_vencimento_sem_formato");

// Clearing code of segment A; the first rule that applies.
TFonteCampo CamaraBrasil();

inline const TTabelaCampos ACamaraBrasil = {{18, 3, CamaraBrasil(), {}}};
inline const TTabelaCampos AContaVaziaBrasil = {{21, 23, Vazia(), {ComBrancos}}};
inline const TTabelaCampos AFimBrasil = {
    {178, 52, Vazia(), {ComBrancos}},
    {230, 1, Fixo("0"), {ComZeros}},
    {231, 10, Vazia(), {ComBrancos}},
};
inline const TTabelaCampos ASeuNumeroBrasil = {
    {74, 20, Aplicado(SeuNumeroBrasil, [](const QString& numero) { return numero.trimmed(); }), {ComBrancos}},
};
inline const TTabelaCampos ASemDigitoAgenciaBrasil = {{29, 1, Vazia(), {ComBrancos}}};

inline const TTabelaCampos BReservadoBrasil = {{15, 3, Vazia(), {ComBrancos}}};
inline const TTabelaCampos BSemZeroBrasil = {{226, 1, Vazia(), {ComBrancos}}};
inline const TTabelaCampos BFimBrasil = {{227, 14, Vazia(), {ComBrancos}}};

inline const TTabelaCampos JBrasil = {
    {18, 44, FonteCodigoBarras("data_vencimento_sem_formato"), {SemAcentos, Maiusculas, ComZeros}, DigitosCodigoBarras},
    {92, 8, Data(VencimentoBrasil), {}, DataDDMMAAAA},
    {183, 20, SeuNumeroBrasil, PassosSeuNumeroBrasil},
    {203, 20, DoArquivo("nosso_numero"), {Primeiros(20), ComBrancos}},
};

inline const TTabelaCampos J52BancoBrasil = {{1, 3, DoParametro("codigo_banco"), {ComZeros}}};

inline const TTabelaCampos NBrasil = {
    {18, 20, SeuNumeroBrasil, PassosSeuNumeroBrasil},
    {111, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComZeros}},
};
inline const TTabelaCampos NDarfReferenciaBrasil = {
    {143, 17, DoArquivo("numero_referencia_tributo"), {Primeiros(17), ComZeros}},
};
// Columns 133-230 of a modality Banco do Brasil has no tax form for.
inline const TTabelaCampos NSemTributoBrasil = {{133, 98, Vazia(), {ComBrancos}}};

inline const TTabelaCampos OBrasil = {
    {92, 8, Data(VencimentoBrasil), {}, DataDDMMAAAA},
    {100, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {123, 20, SeuNumeroBrasil, PassosSeuNumeroBrasil},
};

// The detail records, with the fields of the bank that writes them in
// place of Banco do Brasil's. Segment A's payee account is Banco do
// Brasil's choice unless the bank gives its own.
TRegistro::TParte ContaFavorecidoBrasil();
TRegistro SegmentoABrasil(const TDiferencas& banco = {}, TRegistro::TParte conta = ContaFavorecidoBrasil());
TRegistro SegmentoBBrasil(const TDiferencas& banco = {});
TRegistro SegmentoJBrasil(const TDiferencas& banco = {});
TRegistro SegmentoOBrasil(const TDiferencas& banco = {});
TRegistro SegmentoWBrasil(const TDiferencas& banco = {});
