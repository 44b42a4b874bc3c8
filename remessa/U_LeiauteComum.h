#pragma once
// The values, checks and steps the banks' layouts share, of any width, as
// sources and steps of the record tables.

#include "remessa/registro/U_Registro.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class TGeracaoRemessa;
class TQuery;

// ---------------------------------------------------------------- modalities

using TModalidades = std::vector<const char*>;

bool Em(const QString& modalidade, const TModalidades& modalidades);
QString Modalidade(const TContextoRegistro& c);      // the item's
QString ModalidadeLote(const TContextoRegistro& c);  // the lote's
std::function<bool(const TContextoRegistro&)> ModalidadeEm(TModalidades modalidades);

// A record's part chosen by a modality, the item's (Modalidade) or the
// lote's (ModalidadeLote): the alternative of the first case that holds
// it, the last one given for any other.
struct TCasoModalidade {
    TModalidades Modalidades;
    TRegistro::TAlternativa Alternativa;
};
TRegistro::TParte PorModalidade(QString (*modalidade)(const TContextoRegistro&), std::vector<TCasoModalidade> casos,
                                TRegistro::TAlternativa outra);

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

// A tax item of the DARF Simples (modality 18, or the layout's) whose
// accumulated gross revenue is 0 cannot have its percentage: a problem of
// the check pass.
void VerificaReceitaBrutaSimples(const TGeracaoRemessa& g);
void VerificaReceitaBruta(const TGeracaoRemessa& g, const QString& modalidade);

// ---------------------------------------------------------------- values

double ValorPagamento(const TContextoRegistro& c);
// The older generators' rule for a title's additions and deductions
// (AcrescimosDescontos), for a layout's AcrescimosDeducoes.
void AcrescimosDeducoesTitulo(TContextoRegistro& c, TDateTime Hoje);
double Acrescimos(const TContextoRegistro& c);
double Deducoes(const TContextoRegistro& c);
// What the bill is worth before its additions and deductions.
double ValorNominal(const TContextoRegistro& c);
double Mora(const TContextoRegistro& c);
double MoraEOutrasEntidades(const TContextoRegistro& c);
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
// A vehicle's plate, the old ABC1234 or the Mercosul ABC1D23, as text:
// its letters and digits in capitals, zero-filled (field kind LetrasEDigitos).
inline const std::vector<TPasso> Placa = {Maiusculas, SemAcentos, SoLetrasEDigitos, ComZeros};
// A number of which no digit may be lost, as a RENAVAM's check digit:
// its digits, zero-filled, never cut, so that one longer than the field is refused.
inline const std::vector<TPasso> NumeroInteiro = {SoDigitos, SemZerosAMais, ComZeros};
