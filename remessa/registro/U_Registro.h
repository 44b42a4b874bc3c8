#pragma once
// Records of any width declared as tables of fields. A field has its first
// column, its width, where its value comes from and the steps the value
// goes through, in the layout's order. Filling never cuts: a value longer
// than its field lengthens the line and the file check rejects it. A field
// whose source gives nothing writes nothing, and the line is shorter.
//
// Every generator states its records with these tables and says only
// where its bank differs.

#include "host/U_Enviar_Pagamento_Banco.h"
#include "platform/core/DateTime.h"
#include "remessa/registro/U_MapaRemessa.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <source_location>
#include <string>
#include <type_traits>
#include <vector>

class TField;
class TQuery;

// The host's forms with the batch (Q_Pagamento), the account (Q_Parametro),
// the lote (Q_Lote) and the item (Q_Arquivo) on their current rows, and the
// figures of the lote and item being written.
struct TContextoRegistro {
    TContextoRegistro(TF_Enviar_Pagamento_Banco& envio, TF_Enviar_Pagamento_Banco_Senha& senha)
        : Envio(envio), Senha(senha) {}
    TF_Enviar_Pagamento_Banco& Envio;
    TF_Enviar_Pagamento_Banco_Senha& Senha;

    double SequencialLote = 0;     // the detail record's number in its lote
    double SequencialArquivo = 0;  // the record's number in a file of no lotes
    double QtdeRegistrosLote = 0;  // the lote's records, its header and trailer included
    qint64 CentavosTotalLote = 0;
    double ValorPagamento = 0;     // the item's VALOR_BRUTO
    double ValorAcrescimos = 0;
    double ValorDeducoes = 0;
    qint64 CentavosAcrescimosLote = 0;  // the lote's items' additions
    qint64 CentavosDeducoesLote = 0;    // and deductions
    // The lote modality of the last item that wrote records, kept from lote to lote.
    QString UltimaModalidadeEscrita;

    TQuery& Pagamento() const { return *Envio.Q_Pagamento; }
    TQuery& Parametro() const { return *Envio.Q_Parametro; }
    TQuery& Lote() const { return *Envio.Q_Lote; }
    TQuery& Arquivo() const { return *Envio.Q_Arquivo; }
};

// A field's value; no value means the field writes nothing. A source that
// gives a value the bank refuses says why, and the field takes it as its
// fault.
struct TValorCampo {
    TValorCampo(std::nullopt_t = std::nullopt) {}
    TValorCampo(QString texto) : Texto(std::move(texto)) {}
    explicit operator bool() const { return Texto.has_value(); }
    QString& operator*() { return *Texto; }
    const QString& operator*() const { return *Texto; }
    const QString* operator->() const { return &*Texto; }
    QString value_or(const QString& nenhum) const { return Texto.value_or(nenhum); }

    std::optional<QString> Texto;
    QString Recusa;  // empty for a value the bank reads
};

// A column of one of the host's queries that a source reads.
struct TColunaLida {
    TQuery& (TContextoRegistro::*Consulta)() const;
    QString Nome;
};
using TColunasLidas = std::vector<TColunaLida>;

// Where a field's value comes from, with the name of the data it reads, by
// which the file check names the field; a computed source may have none.
template <class R>
class TFonte {
public:
    TFonte() = default;
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, TFonte> && std::is_invocable_r_v<R, const F&, const TContextoRegistro&>)
    TFonte(F funcao, QString nome = {}, std::function<QString(const TContextoRegistro&)> lido = {}, TColunasLidas colunas = {})
        : funcao_(std::move(funcao)), nome_(std::move(nome)), lido_(std::move(lido)), colunas_(std::move(colunas)) {}
    R operator()(const TContextoRegistro& c) const { return funcao_(c); }
    const QString& Nome() const { return nome_; }
    // What it reads for the current rows: its name, or the name of the
    // source a choice takes for them.
    QString Lido(const TContextoRegistro& c) const { return lido_ ? lido_(c) : nome_; }
    // The host's columns it may read, for any rows, so that a test checks
    // them against the host's queries without building the record.
    const TColunasLidas& Colunas() const { return colunas_; }

private:
    std::function<R(const TContextoRegistro&)> funcao_;
    QString nome_;
    std::function<QString(const TContextoRegistro&)> lido_;
    TColunasLidas colunas_;
};
using TFonteCampo = TFonte<TValorCampo>;

struct TPasso {
    enum TAcao { Primeiros, Maiusculas, SemAcentos, SoDigitos, SoLetrasEDigitos, SemZerosAMais, Zeros, Brancos };
    TAcao Acao;
    int N = 0;  // Primeiros: how many; Zeros, Brancos: the width when not the field's
};

// The steps, in the words of the layout tables.
TPasso Primeiros(int n);  // the first n characters
// a to z only; a later SemAcentos upper-cases the letters it leaves
inline constexpr TPasso Maiusculas{TPasso::Maiusculas};
inline constexpr TPasso SemAcentos{TPasso::SemAcentos};  // RemoveAcentos
inline constexpr TPasso SoDigitos{TPasso::SoDigitos};
inline constexpr TPasso SoLetrasEDigitos{TPasso::SoLetrasEDigitos};  // a to z, A to Z and 0 to 9
// The zeros before a number dropped past the field's width, so that a
// number never loses a digit to the width: a longer one is refused whole.
inline constexpr TPasso SemZerosAMais{TPasso::SemZerosAMais};
inline constexpr TPasso ComZeros{TPasso::Zeros};      // on the left up to the field's width
inline constexpr TPasso ComBrancos{TPasso::Brancos};  // on the right up to the field's width
TPasso ComZerosAte(int largura);
TPasso ComBrancosAte(int largura);

struct TCampo {
    int Pos;  // first column, from 1
    int Len;
    TFonteCampo Fonte;
    std::vector<TPasso> Passos;
    TTipoCampo Tipo = {};  // what the file check expects, when not what the fill says
};

// Consecutive fields of a record are a TTabelaCampos, and a record is one
// or more of them; the file's map (U_MapaRemessa) knows a layout by its
// tables.

// An amount in whole cents, rounded once as FormatFloat rounds: sums of
// amounts add these, never the floating values.
qint64 EmCentavos(double Valor);

// The fills of ComZeros and ComBrancos. Never cut: a longer text comes back
// whole, and the file check rejects the line.
QString PreencheZeros(const QString& Texto, int Largura);
QString PreencheBrancos(const QString& Texto, int Largura);

// The value through the steps.
QString AplicaPassos(QString valor, const std::vector<TPasso>& passos, int largura);

// A record declared whole: its width, its parts and its differences. A
// part is one table, or a choice, by the current rows, among alternatives;
// an alternative is one or more tables, one after the other, and may carry
// differences of its own. A bank that writes another's records states its
// differences: each field of a difference table takes the place of the
// fields it overlaps, in the tables and in the difference tables before it;
// the record's differences come first, then those of the alternatives
// chosen, part by part.
//
// The declaration is checked when it is made, at start-up: every
// combination of alternatives, with its differences, declares columns 1 to
// the width without gap or overlap (std::logic_error otherwise); what the
// values make of the line is theirs. A record's tables are declared before
// it and outlive it.
class TRegistro {
public:
    // The alternative to write, by its place among the part's, from 0: a
    // rule of yes or no chooses the second for yes.
    using TEscolha = std::function<size_t(const TContextoRegistro&)>;
    struct TAlternativa {
        TAlternativa(const TTabelaCampos& tabela, TDiferencas diferencas = {})
            : Tabelas{&tabela}, Diferencas(std::move(diferencas)) {}
        TAlternativa(std::initializer_list<const TTabelaCampos*> tabelas, TDiferencas diferencas = {})
            : Tabelas(tabelas), Diferencas(std::move(diferencas)) {}
        std::vector<const TTabelaCampos*> Tabelas;
        TDiferencas Diferencas;
    };
    struct TParte {
        TParte(const TTabelaCampos& tabela) : Alternativas{tabela} {}
        TParte(std::vector<TAlternativa> alternativas, TEscolha escolha)
            : Alternativas(std::move(alternativas)), Escolha(std::move(escolha)) {}
        std::vector<TAlternativa> Alternativas;
        TEscolha Escolha;  // none when there is one alternative
    };

    TRegistro(int largura, std::vector<TParte> partes, TDiferencas diferencas = {},
              std::source_location declaracao = std::source_location::current());
    // A declared record stays where it was declared, in the list of them.
    TRegistro(const TRegistro&) = delete;
    TRegistro& operator=(const TRegistro&) = delete;
    ~TRegistro();

    // The record of the current rows.
    TRegistroMontado operator()(const TContextoRegistro& c) const;

    int Largura() const { return largura_; }
    // Where the record is declared: the bank's source file and line.
    const std::source_location& Declaracao() const { return declaracao_; }
    // Each combination of alternatives: what it is built from, and its
    // fields with the differences in their places, in the order of the columns.
    struct TCombinacao {
        TLeiauteRegistro Leiaute;
        std::vector<const TCampo*> Campos;
    };
    const std::vector<TCombinacao>& Combinacoes() const { return combinacoes_; }
    // The fields the current rows choose, in the order of the columns.
    const std::vector<const TCampo*>& Campos(const TContextoRegistro& c) const { return Escolhida(c).Campos; }
    // What is wrong with the declaration, or nothing: the check made when it is declared.
    std::optional<std::string> Falha() const;

    // Every record declared and not destroyed, in the order of declaration.
    static const std::vector<const TRegistro*>& Declarados();

private:
    const TCombinacao& Escolhida(const TContextoRegistro& c) const;

    int largura_;
    std::vector<TParte> partes_;
    TDiferencas diferencas_;
    std::source_location declaracao_;
    std::vector<TCombinacao> combinacoes_;
};

// Sources.
TFonteCampo Fixo(const QString& texto);
TFonteCampo Nada();
// A column of the current row as text.
TFonteCampo DoArquivo(const QString& coluna);
TFonteCampo DoLote(const QString& coluna);
TFonteCampo DoPagamento(const QString& coluna);
TFonteCampo DoParametro(const QString& coluna);

// A column's text; a whole number stored as a floating one keeps its digits.
QString TextoDaColuna(const TField& campo);

// Numbers and dates (a date is a number of days) for the sources below.
using TNumeroCampo = TFonte<double>;
TNumeroCampo NumeroDoArquivo(const QString& coluna);
TNumeroCampo NumeroDoLote(const QString& coluna);
TNumeroCampo NumeroDoPagamento(const QString& coluna);
TNumeroCampo NumeroDoParametro(const QString& coluna);

// A number written with its digits, without decimals.
TFonteCampo Inteiro(TNumeroCampo numero);
// An amount in whole cents (EmCentavos), with that many digits.
TFonteCampo Centavos(TNumeroCampo valor, int digitos = 15);
// A sum of the context in cents, as it stands.
TFonteCampo SomaEmCentavos(qint64 TContextoRegistro::*soma);
TFonteCampo Data(TNumeroCampo data, const QString& mascara = QStringLiteral("ddmmyyyy"));
// Characters of a source's text from a place (from 1); fewer past its end, and the rest for -1.
TFonteCampo Trecho(TFonteCampo fonte, int de, int quantos = 1);
// A source's text through a text routine (TiraBrancos, CompletaZeros8...).
TFonteCampo Aplicado(TFonteCampo fonte, std::function<QString(const QString&)> rotina);

// One source or the other, by the current rows.
TFonteCampo Se(std::function<bool(const TContextoRegistro&)> condicao, TFonteCampo sim, TFonteCampo nao);
// The person kind of Q_Arquivo's column: "1" when it is "F", else "2".
TFonteCampo TipoPessoa(const QString& coluna);
// The payee's kind of person, of Q_Arquivo's column: "1" for "F" (a
// person), "2" for "J" (a company). Any other, none included, is a kind no
// layout knows: the field is refused, naming it.
TFonteCampo TipoPessoaDoPagado(const QString& coluna);
// The characters of a CPF or CNPJ that a file writes: its digits and
// letters, the letters in capitals, without the blanks, points, slashes and
// hyphens of its typing. Nothing for a text that holds any other character.
std::optional<QString> DocumentoSemPontuacao(const QString& Documento);
// The payee's document of the source as the file writes it
// (DocumentoSemPontuacao, zero-filled by the field), refused unless the
// host's text is a valid document of the kind of person of the column: a
// CPF of 11 digits for "F", a CNPJ of 14 characters for "J". This is the one
// check of every document a layout writes for a payee, whatever the host's
// settings: the characters it gives are those it checked, so no dropped
// letter makes another company's number of it. A document of zeros is the
// field's check to tell.
TFonteCampo DocumentoDoPagado(TFonteCampo documento, const QString& colunaTipo);
// A host's text that carries the payee's document in its first 14
// characters (a PIX item's INFORMACAO_PIX), refused unless they are the
// document DocumentoDoPagado writes for the payee, zero-filled to 14: the
// host's query builds the text, and a document with its letters dropped
// there is another company's number. A document the payee's field refuses
// is that field's to tell.
TFonteCampo ComDocumentoDoPagado(TFonteCampo texto, TFonteCampo documento, const QString& colunaTipo);
// A tax's contributor's document as the file writes it, checked as
// DocumentoDoPagado checks it: a valid CPF or a valid CNPJ, whichever it is.
TFonteCampo DocumentoDoContribuinte(TFonteCampo documento);
// The paying company's document as the file writes it (DocumentoSemPontuacao),
// which the run checked before it wrote anything.
TFonteCampo DocumentoDaEmpresa(TFonteCampo documento);

// The item reference, "seu número": TIPO and SEQUENCIAL_ITEM_PAGAMENTO,
// trimmed (the record fills it). The return readers find the item by it.
TFonteCampo SeuNumero();

// The due-date factor of a bar code: days since 07/10/1997, held to four
// digits by the FEBRABAN rule of 22/02/2025 (after 9999 it starts again
// at 1000). Dates before 07/10/1997 keep the plain count.
int FatorVencimento(TDateTime Vencimento);

// The 44 characters of the current bill item's bar code, before the
// record's own steps. With VALOR_DOCUMENTO the stored factor is used;
// without it the factor comes from the due date of the column given and
// the amount from VALOR_BRUTO. The check digit is always that of the code
// as assembled.
TFonteCampo FonteCodigoBarras(const char* vencimento = "DATA_VENCIMENTO_ORIGINAL");
// The check digit of the code a layout writes in parts: the payee's bank,
// currency 9, the stored factor, VALOR_DOCUMENTO and the free field.
TFonteCampo DigitoCodigoBarras();
