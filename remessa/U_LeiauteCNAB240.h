#pragma once
// The parts of the FEBRABAN CNAB 240 payment records that every bank's
// layout writes alike, as tables of the record builders, and the values
// and checks their generators share. A layout puts its records together
// from these and states only its own fields.

#include "remessa/U_RegistroCNAB240.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class TGeracaoRemessa;
struct TGeradorRemessa;
class TQuery;

// ---------------------------------------------------------------- modalities

using TModalidades = std::vector<const char*>;

bool Em(const QString& modalidade, const TModalidades& modalidades);
QString Modalidade(const TContextoCnab240& c);      // the item's
QString ModalidadeLote(const TContextoCnab240& c);  // the lote's
std::function<bool(const TContextoCnab240&)> ModalidadeEm(TModalidades modalidades);

// ---------------------------------------------------------------- checks

// Blank after trimming.
bool Vazio(TQuery& a, const char* coluna);
bool AlgumVazio(TQuery& a, std::initializer_list<const char*> colunas);

// A title number as a credit in account of document type 01 or 03 takes
// it: its first 10 characters, without their first "-" and then their
// first "/"; and whether that reads as a number.
QString NumeroTituloPreparado(const QString& NumeroTitulo);
bool TituloNumerico(const QString& NumeroTitulo);

// A bill of modality 31 whose bar code was not read or typed in full, or
// that lacks its due-date factor: problems of the check pass.
void VerificaCodigoBarras31(const TGeracaoRemessa& g);

// A title without its service type, or a bill of modality 13, 19 or 28
// without its typed line, and any item without its modality: problems of
// the check pass.
void VerificaServicoEModalidade(const TGeracaoRemessa& g);

// Bradesco's checks of a payee's bank, agency, account and title number,
// in its two layouts; the modalities of credits in another bank's account
// are the layout's.
void VerificaContasBradesco(const TGeracaoRemessa& g, const TModalidades& creditosOutroBanco);

// A modality the layout writes no detail record for: its item would be
// counted and totalled in its lote with nothing in the file.
void ModalidadeSemRegistro(const TGeracaoRemessa& g, const QString& modalidade);

// ---------------------------------------------------------------- values

double ValorPagamento(const TContextoCnab240& c);
// The older generators' rule for a title's additions and deductions
// (AcrescimosDescontos), for a layout's AcrescimosDeducoes.
void AcrescimosDeducoesTitulo(TContextoCnab240& c, TDateTime Hoje);
double Acrescimos(const TContextoCnab240& c);
double Deducoes(const TContextoCnab240& c);
// What the bill is worth before its additions and deductions.
double ValorNominal(const TContextoCnab240& c);
double Mora(const TContextoCnab240& c);
double MoraEOutrasEntidades(const TContextoCnab240& c);
// The share of an amount in the accumulated gross revenue, in hundredths of
// a percent, to the nearest; a half goes to the even neighbour. Worked out
// in cents, so a half is a half.
qint64 ParticipacaoReceitaBruta(double Valor, double ReceitaBruta);
// The DARF Simples percentage of the amount with two decimals, in that many digits.
TFonteCampo PercentualReceitaBruta(TNumeroCampo valor = ValorPagamento, int digitos = 7);
// An empty text: blanks or zeros, as the field fills it.
TFonteCampo Vazia();
inline const TNumeroCampo DataPagamento = NumeroDoPagamento("data_pagamento");
// The item's amount as a field's source, named by the column it comes from.
inline const TNumeroCampo ValorAPagar{ValorPagamento, QStringLiteral("VALOR_BRUTO")};

// ---------------------------------------------------------------- steps

// Cut, upper-cased, filled, and only then the accents removed.
inline const std::vector<TPasso> TextoCortado30 = {Primeiros(30), Maiusculas, ComBrancos, SemAcentos};
std::vector<TPasso> TextoCortado(int n);
std::vector<TPasso> SemAcentosPrimeiros(int n);
std::vector<TPasso> SoDigitosPrimeiros(int n);
std::vector<TPasso> SoDigitosSemAcentosPrimeiros(int n);

// ---------------------------------------------------------------- control records

// Columns 1-8 of every record: the bank, the lote and the record type.
TTabelaCnab240 ChaveCnab240(TFonteCampo banco, TFonteCampo lote, const char* tipo);
extern const TTabelaCnab240 Reservado9a17;

// Columns 18-32 and 53-102 of both headers: the company and its account.
extern const TTabelaCnab240 EmpresaInscricao;
extern const TTabelaCnab240 EmpresaConta;

// File header: columns 33-52 (the agreement), 133-163 (the generation) and 172-240.
extern const TTabelaCnab240 HeaderArquivoConvenio;
extern const TTabelaCnab240 HeaderArquivoGeracao;
extern const TTabelaCnab240 HeaderArquivoReservado;

// Lote header: columns 9-17 (the service, with the lote's layout version)
// and 103-222 (the company's address).
TTabelaCnab240 ServicoLote(TFonteCampo versao);
extern const TTabelaCnab240 EnderecoEmpresa;

// Columns 18-240 of the lote and file trailers.
extern const TTabelaCnab240 TotaisLote;
extern const TTabelaCnab240 TotaisArquivo;

// ---------------------------------------------------------------- detail records

// Columns 9-14 of a detail record: its number in the lote and its segment.
TTabelaCnab240 InicioDetalhe(const char* segmento);
extern const TTabelaCnab240 InicioA, InicioB, InicioJ, InicioN, InicioO, InicioW;
// Columns 15-17 of segments A, J, N and O.
extern const TTabelaCnab240 Movimento;

// Segment A: columns 21-43 (the payee's account) and 44-177 (the payment).
extern const TTabelaCnab240 AContaFavorecido;
extern const TTabelaCnab240 APagamento;

// Segment B: columns 18-32 (the payee), 33-62 (the street), 63-127 (the
// rest of the address) and 128-226 (due date and amounts).
extern const TTabelaCnab240 BInscricaoFavorecido;
extern const TTabelaCnab240 BEndereco;
extern const TTabelaCnab240 BComplemento;
extern const TTabelaCnab240 BValores;

// Segment J: columns 18-61 (the bar code) and 62-240.
extern const TTabelaCnab240 JCodigoBarras;
extern const TTabelaCnab240 JFim;

// Segment J-52: columns 15-17, 18-131 (payer and beneficiary) and 132-240 (the drawer).
extern const TTabelaCnab240 J52Inicio;
extern const TTabelaCnab240 J52Pessoas;
extern const TTabelaCnab240 J52Sacador;

// Segment N: columns 18-132, the tax forms' columns 133-230, and 231-240.
extern const TTabelaCnab240 NInicio;
extern const TTabelaCnab240 NDarf;
extern const TTabelaCnab240 NGps;
extern const TTabelaCnab240 NDarfSimples;
extern const TTabelaCnab240 NDarj;
extern const TTabelaCnab240 NGare;  // also the other state taxes of modalities 23 and 24
// Columns 133-161 of the vehicle taxes (modalities 25, 26 and 27): the year, the vehicle and its place.
extern const TTabelaCnab240 NVeiculo;
extern const TTabelaCnab240 NFim;

// Segment O: columns 18-240.
extern const TTabelaCnab240 OCorpo;

// Segment W: columns 15-240, the FGTS complement of a segment O.
extern const TTabelaCnab240 WFgts;

// ---------------------------------------------------------------- the file

// A detail record of the current item.
using TDetalheCnab240 = QString (*)(const TContextoCnab240&);

// A layout on the standard's frame: the bank of its control records, the
// columns of them that are its own, and its detail records.
struct TLeiauteCnab240 {
    TFonteCampo Banco;             // columns 1-3
    TTabelaCnab240 BancoArquivo;   // file header, columns 103-132
    TTabelaCnab240 VersaoArquivo;  // file header, columns 164-171: layout version and recording density
    TTabelaCnab240 ServicoLote;    // lote header, columns 9-17
    TTabelaCnab240 ConvenioLote;   // lote header, columns 33-52
    TTabelaCnab240 FimLote;        // lote header, columns 223-240
    // The current item's detail records, in order, by the lote's modality.
    std::vector<TDetalheCnab240> (*Detalhes)(const TContextoCnab240&);
    // Fields of the control records in place of the standard's.
    TTabelaCnab240 DiferencasHeaderArquivo = {};
    TTabelaCnab240 DiferencasHeaderLote = {};
    TTabelaCnab240 DiferencasTrailerLote = {};
    TTabelaCnab240 DiferencasTrailerArquivo = {};
    // Further fields of the lote trailer, chosen by what the lote wrote.
    const TTabelaCnab240* (*VarianteTrailerLote)(const TContextoCnab240& c) = nullptr;
    // The item's additions and deductions, and what it adds to its lote's total.
    void (*AcrescimosDeducoes)(TContextoCnab240& c, TDateTime Hoje) = AcrescimosDeducoesCnab240;
    double (*ValorNoLote)(const TContextoCnab240& c) = ValorPagamento;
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
