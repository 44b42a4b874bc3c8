#pragma once
// The parts of the FEBRABAN CNAB 240 payment records that every bank's
// layout writes alike, as tables of the record builders, and the values
// and checks their generators share. A layout puts its records together
// from these and states only its own fields.
//
// The tables are defined here, inline, so that they are built before the
// records any bank declares with them at start-up.

#include "frame/U_RotinasTexto.h"
#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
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
inline const TTabelaCampos Reservado9a17 = {{9, 9, Vazia(), {ComBrancos}}};

// Columns 18-32 and 53-102 of both headers: the company and its account.
inline const TTabelaCampos EmpresaInscricao = {
    {18, 1, Inteiro(NumeroDoParametro("tipo_inscricao_empresa")), {ComZeros}},
    {19, 14, DocumentoDaEmpresa(DoParametro("cnpj_empresa")), {ComZeros}, CpfCnpj},
};
inline const TTabelaCampos EmpresaConta = {
    {53, 5, DoParametro("codigo_agencia"), {Primeiros(5), ComZeros}},
    {58, 1, DoParametro("digito_agencia"), {Primeiros(1), ComBrancos}},
    {59, 12, DoParametro("numero_conta"), {Primeiros(12), ComZeros}},
    {71, 1, Trecho(DoParametro("digito_conta"), 1), {Maiusculas, ComBrancos}},
    {72, 1, Trecho(DoParametro("digito_conta"), 2), {Maiusculas, ComBrancos}},
    {73, 30, DoParametro("razao_social_empresa"), TextoCortado30},
};

// File header: columns 33-52 (the agreement), 133-163 (the generation) and 172-240.
inline const TTabelaCampos HeaderArquivoConvenio = {{33, 20, DoParametro("codigo_convenio_pagamento"), {ComBrancos}}};
inline const TTabelaCampos HeaderArquivoGeracao = {
    {133, 10, Vazia(), {ComBrancos}},
    {143, 1, Fixo("1"), {ComZeros}},
    {144, 8, Data([](const TContextoRegistro&) { return Date(); }), {}, DataDDMMAAAA},
    {152, 6, Data([](const TContextoRegistro&) { return Now(); }, QStringLiteral("hhnnss")), {}, HoraHHMMSS},
    {158, 6, DoPagamento("numero_pagamento"), {ComZeros}},
};
inline const TTabelaCampos HeaderArquivoReservado = {
    {172, 20, Se([](const TContextoRegistro& c) { return c.Pagamento().FieldByName("REMESSA_PIX").AsFloat() == 1; },
                  Fixo("PIX"), Vazia()),
     {ComBrancos}},
    {192, 20, Vazia(), {ComBrancos}},
    {212, 29, Vazia(), {ComBrancos}},
};

// Lote header: columns 9-17 (the service, with the lote's layout version)
// and 103-222 (the company's address).
TTabelaCampos ServicoLote(TFonteCampo versao);
inline const TTabelaCampos EnderecoEmpresa = {
    {103, 40, Vazia(), {ComBrancos}},
    {143, 30, DoParametro("endereco"), TextoCortado30},
    {173, 5, Vazia(), {ComBrancos}},
    {178, 15, Vazia(), {ComBrancos}},
    {193, 20, DoParametro("cidade"), {Primeiros(20), Maiusculas, ComBrancos, SemAcentos}},
    {213, 5, DoParametro("cep"), {ComZeros}},
    {218, 3, DoParametro("complemento_cep"), {ComZeros}},
    {221, 2, DoParametro("uf"), {Primeiros(2), Maiusculas, ComBrancos, SemAcentos}},
};

// Columns 18-240 of the lote and file trailers.
inline const TTabelaCampos TotaisLote = {
    {18, 6, Inteiro([](const TContextoRegistro& c) { return c.QtdeRegistrosLote; }), {ComZeros}},
    {24, 18, SomaEmCentavos(&TContextoRegistro::CentavosTotalLote), {ComZeros}},
    {42, 18, Vazia(), {ComZeros}},
    {60, 6, Fixo("000000"), {ComZeros}},
    {66, 165, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};
inline const TTabelaCampos TotaisArquivo = {
    {18, 6, DoLote("qtde_lotes"), {ComZeros}},
    {24, 6, Inteiro([](const TContextoRegistro& c) { return c.Senha.QtdeRegistrosArquivo; }), {ComZeros}},
    {30, 6, Fixo("000000"), {ComZeros}},
    {36, 205, Vazia(), {ComBrancos}},
};

// ---------------------------------------------------------------- detail records

// Columns 9-14 of a detail record: its number in the lote and its segment.
TTabelaCampos InicioDetalhe(const char* segmento);
inline const TTabelaCampos InicioA = InicioDetalhe("A");
inline const TTabelaCampos InicioB = InicioDetalhe("B");
inline const TTabelaCampos InicioJ = InicioDetalhe("J");
inline const TTabelaCampos InicioN = InicioDetalhe("N");
inline const TTabelaCampos InicioO = InicioDetalhe("O");
inline const TTabelaCampos InicioW = InicioDetalhe("W");
// Columns 15-17 of segments A, J, N and O.
inline const TTabelaCampos Movimento = {
    {15, 1, Fixo("0"), {ComZeros}},
    {16, 2, Fixo("00"), {ComZeros}},
};

// Segment A: columns 21-43 (the payee's account) and 44-177 (the payment).
inline const TTabelaCampos AContaFavorecido = {
    {21, 3, DoArquivo("codigo_banco_fornecedor"), {ComZeros}},
    {24, 5, DoArquivo("codigo_agencia_fornecedor"), {ComZeros}},
    {29, 1, DoArquivo("digito_agencia_fornecedor"), {Primeiros(1), ComBrancos}},
    {30, 12, DoArquivo("conta_corrente"), {ComZeros}},
    {42, 1, Trecho(Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), 1), {ComBrancos}},
    {43, 1, Trecho(Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), 2), {ComBrancos}},
};
inline const TTabelaCampos APagamento = {
    {44, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {74, 20, SeuNumero(), {ComBrancos}},
    {94, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {102, 3, Fixo("BRL"), {ComBrancos}},
    {105, 15, Vazia(), {ComZeros}},
    {120, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {135, 20, Vazia(), {ComBrancos}},
    {155, 8, Vazia(), {ComZeros}},
    {163, 15, Vazia(), {ComZeros}},
};

// Segment B: columns 18-32 (the payee), 33-62 (the street), 63-127 (the
// rest of the address) and 128-226 (due date and amounts).
inline const TTabelaCampos BInscricaoFavorecido = {
    {18, 1, TipoPessoaDoPagado("tipo_pessoa_favorecido"), {ComZeros}},
    {19, 14, DocumentoDoPagado(DoArquivo("cnpj_favorecido"), "tipo_pessoa_favorecido"), {ComZeros}, CpfCnpj},
};
inline const TTabelaCampos BEndereco = {{33, 30, DoArquivo("endereco_fornecedor"), SemAcentosPrimeiros(30)}};
inline const TTabelaCampos BComplemento = {
    {63, 5, Vazia(), {ComBrancos}},
    {68, 15, Vazia(), {ComBrancos}},
    {83, 15, DoArquivo("BAIRRO_FORNECEDOR"), SemAcentosPrimeiros(15)},
    {98, 20, DoArquivo("CIDADE_FORNECEDOR"), SemAcentosPrimeiros(20)},
    {118, 5, Trecho(Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8), 1, 5), {ComZeros}},
    {123, 3, Trecho(Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8), 6, 3), {ComBrancos}},
    {126, 2, DoArquivo("UF_FORNECEDOR"), {Maiusculas, ComBrancos}},
};
inline const TTabelaCampos BValores = {
    {128, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {136, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {151, 15, Centavos(NumeroDoArquivo("ABATIMENTO")), {ComZeros}},
    {166, 15, Centavos(Deducoes), {ComZeros}},
    {181, 15, Centavos(Mora), {ComZeros}},
    {196, 15, Vazia(), {ComZeros}},
    {211, 15, Vazia(), {ComBrancos}},
    {226, 1, Fixo("0"), {ComZeros}},
};

// Segment J: columns 18-61 (the bar code) and 62-240.
inline const TTabelaCampos JCodigoBarras = {
    {18, 44, FonteCodigoBarras(), {SemAcentos, Maiusculas, ComZeros}, DigitosCodigoBarras},
};
inline const TTabelaCampos JFim = {
    {62, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {92, 8, Data(NumeroDoArquivo("DATA_VENCIMENTO_ORIGINAL")), {}, DataDDMMAAAA},
    {100, 15, Centavos(ValorNominal), {ComZeros}},
    {115, 15, Centavos(Deducoes), {ComZeros}},
    {130, 15, Centavos(Acrescimos), {ComZeros}},
    {145, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {153, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {168, 15, Vazia(), {ComZeros}},
    {183, 20, SeuNumero(), {ComBrancos}},
    {203, 20, Vazia(), {ComBrancos}},
    {223, 2, DoArquivo("codigo_indice"), {ComZeros}},
    {225, 6, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

// Segment J-52: columns 15-17, 18-131 (payer and beneficiary) and 132-240 (the drawer).
inline const TTabelaCampos J52Inicio = {
    {15, 1, Vazia(), {ComBrancos}},
    {16, 2, Fixo("00"), {ComZeros}},
};
inline const TTabelaCampos J52Pessoas = {
    {18, 2, Fixo("52"), {ComZeros}},
    {20, 1, TipoPessoa("TIPO_PESSOA_PAGADOR"), {ComZeros}},
    {21, 15, DocumentoDoPagado(DoArquivo("CNPJ_CPF_PAGADOR"), "TIPO_PESSOA_PAGADOR"), {ComZeros}, CpfCnpjOuNenhum},
    {36, 40, DoArquivo("RAZAO_SOCIAL_PAGADOR"), SemAcentosPrimeiros(40)},
    {76, 1, TipoPessoaDoPagado("TIPO_PESSOA_FAVORECIDO"), {ComZeros}},
    {77, 15, DocumentoDoPagado(DoArquivo("CNPJ_FAVORECIDO"), "TIPO_PESSOA_FAVORECIDO"), {ComZeros}, CpfCnpj},
    {92, 40, DoArquivo("RAZAO_SOCIAL_FAVORECIDO"), SemAcentosPrimeiros(40)},
};
inline const TTabelaCampos J52Sacador = {
    {132, 1, TipoPessoa("TIPO_PESSOA_SACADOR"), {ComZeros}},
    {133, 15, DocumentoDoPagado(DoArquivo("CNPJ_CPF_SACADOR"), "TIPO_PESSOA_SACADOR"), {ComZeros}, CpfCnpjOuNenhum},
    {148, 40, DoArquivo("RAZAO_SOCIAL_SACADOR"), SemAcentosPrimeiros(40)},
    {188, 53, Vazia(), {ComBrancos}},
};

// Segment N: columns 18-132, the tax forms' columns 133-230, and 231-240.
inline const TTabelaCampos NInicio = {
    {18, 20, SeuNumero(), {ComBrancos}},
    {38, 20, Vazia(), {ComBrancos}},
    {58, 30, DoArquivo("nome_contribuinte"), TextoCortado30},
    {88, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {96, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {111, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComBrancos}},
    {117, 2, DoArquivo("tipo_contribuinte"), {Primeiros(2), ComZeros}},
    {119, 14, DocumentoDoContribuinte(DoArquivo("id_contribuinte")), {ComZeros}, CpfCnpjOuNenhum},
};
inline const TTabelaCampos NDarf = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {143, 17, DoArquivo("numero_referencia_tributo"), {Primeiros(17), ComBrancos}},
    {160, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {175, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {190, 15, Centavos(MoraEOutrasEntidades), {ComZeros}},
    {205, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {213, 18, Vazia(), {ComBrancos}},
};
inline const TTabelaCampos NGps = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {141, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {156, 15, Centavos(NumeroDoArquivo("valor_outras_entidades")), {ComZeros}},
    {171, 15, Vazia(), {ComZeros}},
    {186, 45, Vazia(), {ComBrancos}},
};
inline const TTabelaCampos NDarfSimples = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {143, 15, Centavos(NumeroDoArquivo("valor_receita_bruta_acumulada")), {ComZeros}},
    {158, 7, PercentualReceitaBruta(), {ComZeros}},
    {165, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {180, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {195, 15, Centavos(MoraEOutrasEntidades), {ComZeros}},
    {210, 21, Vazia(), {ComBrancos}},
};
inline const TTabelaCampos NDarj = {
    {133, 8, DoArquivo("inscricao_estadual_tributo"), SoDigitosSemAcentosPrimeiros(8)},
    {141, 16, DoArquivo("numero_titulo"), SoDigitosSemAcentosPrimeiros(16)},
    {157, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {172, 15, Vazia(), {ComZeros}},
    {187, 15, Centavos(Mora), {ComZeros}},
    {202, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {217, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {225, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
};
inline const TTabelaCampos NGare = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComZeros}},
    {135, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {143, 12, DoArquivo("inscricao_estadual_tributo"), SoDigitosSemAcentosPrimeiros(12)},
    {155, 13, DoArquivo("codigo_divida_ativa"), SoDigitosSemAcentosPrimeiros(13)},
    {168, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {174, 13, DoArquivo("numero_parcela_notificacao"), SoDigitosSemAcentosPrimeiros(13)},
    {187, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {202, 14, Centavos(MoraEOutrasEntidades, 14), {ComZeros}},
    {216, 14, Centavos(NumeroDoArquivo("MULTA"), 14), {ComZeros}},
    {230, 1, Vazia(), {ComBrancos}},
};  // also the other state taxes of modalities 23 and 24
// Columns 133-161 of the vehicle taxes (modalities 25, 26 and 27): the year, the vehicle and its place.
inline const TTabelaCampos NVeiculo = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 4, DoArquivo("exercicio"), {Primeiros(4), ComZeros}},
    {139, 9, DoArquivo("renavam"), NumeroInteiro},
    {148, 2, DoArquivo("unidade_federativa"), {Primeiros(2), ComBrancos}},
    {150, 5, DoArquivo("codigo_municipio"), SoDigitosSemAcentosPrimeiros(5)},
    {155, 7, DoArquivo("placa"), Placa, LetrasEDigitos},
};
inline const TTabelaCampos NFim = {{231, 10, Vazia(), {ComBrancos}}};

// Segment O: columns 18-240.
inline const TTabelaCampos OCorpo = {
    {18, 44, DoArquivo("codigo_barra_boleto"), {Primeiros(44), SemAcentos, Maiusculas, ComBrancos}, DigitosCodigoBarras},
    {62, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {92, 8, Data(NumeroDoArquivo("data_vencimento_boleto")), {}, DataDDMMAAAA},
    {100, 8, Data(NumeroDoArquivo("data_pagamento_boleto")), {}, DataDDMMAAAA},
    {108, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {123, 20, SeuNumero(), {ComBrancos}},
    {143, 20, DoArquivo("nosso_numero"), {Primeiros(20), ComBrancos}},
    {163, 68, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

// Segment W: columns 15-240, the FGTS complement of a segment O.
inline const TTabelaCampos WFgts = {
    {15, 1, Fixo("1"), {ComZeros}},
    {16, 1, Fixo("1"), {ComZeros}},
    {17, 80, Vazia(), {ComBrancos}},
    {97, 80, Vazia(), {ComBrancos}},
    {177, 2, Fixo("01"), {ComZeros}},
    {179, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComBrancos}},
    {185, 2, DoArquivo("tipo_contribuinte"), {Primeiros(2), ComBrancos}},
    {187, 14, DocumentoDoContribuinte(DoArquivo("id_contribuinte")), {ComBrancos}},
    {201, 16, DoArquivo("id_fgts"), {Primeiros(16), ComBrancos}},
    {217, 9, DoArquivo("numero_lacre_conect_social"), {Primeiros(9), ComZeros}},
    {226, 2, DoArquivo("digito_lacre_conect_social"), {Primeiros(2), ComZeros}},
    {228, 1, Vazia(), {ComBrancos}},
    {229, 2, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

// The detail records of a bill of modality 11: its segment O, and the
// segment W after it when the item pays the FGTS.
std::vector<const TRegistro*> SegmentosFgts(const TContextoRegistro& c, const TRegistro& o, const TRegistro& w);

// ---------------------------------------------------------------- values

// The current item's additions and deductions: for a title (TIPO "D"),
// expenses, boleto fee, interest and fine; rebate, the discount when its
// date is on or after the payment date (a percentage when TIPO_DESCONTO is
// "P"), and the daily discount from today up to the original due date. A
// transfer has neither. A missing date is day zero.
void AcrescimosDeducoesCnab240(TContextoRegistro& c, TDateTime Hoje);

// ---------------------------------------------------------------- the file

constexpr int LarguraCnab240 = 240;

// A layout on the standard's frame: the bank of its control records, the
// columns of them that are its own, and its detail records.
struct TDeclaracaoCnab240 {
    TFonteCampo Banco;             // columns 1-3
    TTabelaCampos BancoArquivo;   // file header, columns 103-132
    TTabelaCampos VersaoArquivo;  // file header, columns 164-171: layout version and recording density
    TTabelaCampos ServicoLote;    // lote header, columns 9-17
    TTabelaCampos ConvenioLote;   // lote header, columns 33-52
    TTabelaCampos FimLote;        // lote header, columns 223-240
    // The current item's detail records, in order, by the lote's modality.
    std::vector<const TRegistro*> (*Detalhes)(const TContextoRegistro&);
    // Fields of the control records in place of the standard's.
    TTabelaCampos DiferencasHeaderArquivo = {};
    TTabelaCampos DiferencasHeaderLote = {};
    TTabelaCampos DiferencasTrailerLote = {};
    TTabelaCampos DiferencasTrailerArquivo = {};
    // Further fields of the lote trailer, the one its rule chooses by what the lote wrote.
    std::vector<const TTabelaCampos*> VariantesTrailerLote = {};
    TRegistro::TEscolha VarianteTrailerLote = {};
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

// The layout with its control records, declared once, where the layout is.
class TLeiauteCnab240 : public TDeclaracaoCnab240 {
public:
    TLeiauteCnab240(TDeclaracaoCnab240 declaracao, std::source_location onde = std::source_location::current());
    TLeiauteCnab240(const TLeiauteCnab240&) = delete;
    TLeiauteCnab240& operator=(const TLeiauteCnab240&) = delete;

private:
    const TTabelaCampos chaveHeaderArquivo_, chaveHeaderLote_, chaveTrailerLote_, chaveTrailerArquivo_;

public:
    const TRegistro HeaderArquivo, HeaderLote, TrailerLote, TrailerArquivo;
};

// The generator's file of lotes through ArqRemessa: the file header when
// the first lote starts, or when the file opens if the layout says so; for
// each row of Q_Lote its header, its items (the rows of Q_Arquivo as the
// check pass read them that the item query of the lote's modality and
// purpose gives, in their order) and its trailer; the file trailer, with
// Q_Arquivo left read to its end. It keeps the
// counters the file check compares, with the batch's whole total to pay
// against the sum of the items the file carries, so an item left out of
// every lote fails the check. Its check pass logs a lote whose detail
// records would need six digits for their numbers, a file of more lotes
// than four digits number, and a file of more records than six.
void UsaLeiauteCnab240(TGeradorRemessa& gerador, const TLeiauteCnab240& leiaute);
