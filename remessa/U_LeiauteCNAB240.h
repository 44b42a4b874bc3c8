#pragma once
// The parts of the FEBRABAN CNAB 240 payment records that every bank's
// layout writes alike, as tables of the record builders, and the values
// and checks their generators share. A layout puts its records together
// from these and states only its own fields.

#include "remessa/U_LeiauteComum.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class TGeracaoRemessa;
struct TGeradorRemessa;
class TQuery;

// A modality the layout writes no detail record for: its item would be
// counted and totalled in its lote with nothing in the file.
void ModalidadeSemRegistro(const TGeracaoRemessa& g, const QString& modalidade);

// ---------------------------------------------------------------- control records

// Columns 1-8 of every record: the bank, the lote and the record type.
TTabelaCampos ChaveCnab240(TFonteCampo banco, TFonteCampo lote, const char* tipo);
extern const TTabelaCampos Reservado9a17;

// Columns 18-32 and 53-102 of both headers: the company and its account.
extern const TTabelaCampos EmpresaInscricao;
extern const TTabelaCampos EmpresaConta;

// File header: columns 33-52 (the agreement), 133-163 (the generation) and 172-240.
extern const TTabelaCampos HeaderArquivoConvenio;
extern const TTabelaCampos HeaderArquivoGeracao;
extern const TTabelaCampos HeaderArquivoReservado;

// Lote header: columns 9-17 (the service, with the lote's layout version)
// and 103-222 (the company's address).
TTabelaCampos ServicoLote(TFonteCampo versao);
extern const TTabelaCampos EnderecoEmpresa;

// Columns 18-240 of the lote and file trailers.
extern const TTabelaCampos TotaisLote;
extern const TTabelaCampos TotaisArquivo;

// ---------------------------------------------------------------- detail records

// Columns 9-14 of a detail record: its number in the lote and its segment.
TTabelaCampos InicioDetalhe(const char* segmento);
extern const TTabelaCampos InicioA, InicioB, InicioJ, InicioN, InicioO, InicioW;
// Columns 15-17 of segments A, J, N and O.
extern const TTabelaCampos Movimento;

// Segment A: columns 21-43 (the payee's account) and 44-177 (the payment).
extern const TTabelaCampos AContaFavorecido;
extern const TTabelaCampos APagamento;

// Segment B: columns 18-32 (the payee), 33-62 (the street), 63-127 (the
// rest of the address) and 128-226 (due date and amounts).
extern const TTabelaCampos BInscricaoFavorecido;
extern const TTabelaCampos BEndereco;
extern const TTabelaCampos BComplemento;
extern const TTabelaCampos BValores;

// Segment J: columns 18-61 (the bar code) and 62-240.
extern const TTabelaCampos JCodigoBarras;
extern const TTabelaCampos JFim;

// Segment J-52: columns 15-17, 18-131 (payer and beneficiary) and 132-240 (the drawer).
extern const TTabelaCampos J52Inicio;
extern const TTabelaCampos J52Pessoas;
extern const TTabelaCampos J52Sacador;

// Segment N: columns 18-132, the tax forms' columns 133-230, and 231-240.
extern const TTabelaCampos NInicio;
extern const TTabelaCampos NDarf;
extern const TTabelaCampos NGps;
extern const TTabelaCampos NDarfSimples;
extern const TTabelaCampos NDarj;
extern const TTabelaCampos NGare;  // also the other state taxes of modalities 23 and 24
// Columns 133-161 of the vehicle taxes (modalities 25, 26 and 27): the year, the vehicle and its place.
extern const TTabelaCampos NVeiculo;
extern const TTabelaCampos NFim;

// Segment O: columns 18-240.
extern const TTabelaCampos OCorpo;

// Segment W: columns 15-240, the FGTS complement of a segment O.
extern const TTabelaCampos WFgts;

// ---------------------------------------------------------------- values

// The current item's additions and deductions: for a title (TIPO "D"),
// expenses, boleto fee, interest and fine; rebate, the discount when its
// date is on or after the payment date (a percentage when TIPO_DESCONTO is
// "P"), and the daily discount from today up to the original due date. A
// transfer has neither. A missing date is day zero.
void AcrescimosDeducoesCnab240(TContextoRegistro& c, TDateTime Hoje);

// ---------------------------------------------------------------- the file

constexpr int LarguraCnab240 = 240;

// A record of the tables, of 240 columns (Registro).
TRegistroMontado RegistroCnab240(const TContextoRegistro& c, std::initializer_list<const TTabelaCampos*> tabelas,
                                 TDiferencas diferencas = {});

// A detail record of the current item.
using TDetalheCnab240 = TRegistroMontado (*)(const TContextoRegistro&);

// A layout on the standard's frame: the bank of its control records, the
// columns of them that are its own, and its detail records.
struct TLeiauteCnab240 {
    TFonteCampo Banco;             // columns 1-3
    TTabelaCampos BancoArquivo;   // file header, columns 103-132
    TTabelaCampos VersaoArquivo;  // file header, columns 164-171: layout version and recording density
    TTabelaCampos ServicoLote;    // lote header, columns 9-17
    TTabelaCampos ConvenioLote;   // lote header, columns 33-52
    TTabelaCampos FimLote;        // lote header, columns 223-240
    // The current item's detail records, in order, by the lote's modality.
    std::vector<TDetalheCnab240> (*Detalhes)(const TContextoRegistro&);
    // Fields of the control records in place of the standard's.
    TTabelaCampos DiferencasHeaderArquivo = {};
    TTabelaCampos DiferencasHeaderLote = {};
    TTabelaCampos DiferencasTrailerLote = {};
    TTabelaCampos DiferencasTrailerArquivo = {};
    // Further fields of the lote trailer, chosen by what the lote wrote.
    const TTabelaCampos* (*VarianteTrailerLote)(const TContextoRegistro& c) = nullptr;
    // The item's additions and deductions, and what it adds to its lote's total.
    void (*AcrescimosDeducoes)(TContextoRegistro& c, TDateTime Hoje) = AcrescimosDeducoesCnab240;
    double (*ValorNoLote)(const TContextoRegistro& c) = ValorPagamento;
    // The lote header waits for the lote's first record: a lote that writes
    // none is its trailer alone.
    bool HeaderLoteNoPrimeiroRegistro = false;
    // The file header as soon as the file is open, also for a batch without lotes.
    bool HeaderArquivoNaAbertura = false;
    // The detail records of one item carry the item's number in the lote.
    bool SequencialPorItem = false;
};

// The generator's file of lotes through ArqRemessa: the file header when
// the first lote starts, or when the file opens if the layout says so; for
// each row of Q_Lote its header, its items (Q_Arquivo again, on the lote's
// modality and purpose) and its trailer; the file trailer. It keeps the
// counters the file check compares, with the batch's whole total to pay
// against the sum of the items the file carries, so an item left out of
// every lote fails the check. Its check pass logs a lote whose detail
// records would need six digits for their numbers, and a file of more
// lotes than four digits number.
void UsaLeiauteCnab240(TGeradorRemessa& gerador, const TLeiauteCnab240& leiaute);
