#pragma once
// The fields of every record a run writes through its tables, kept by line,
// so that the file check reads each line back against the table that wrote
// it: a digit field holds digits, a date a real date, the payment amount is
// not zero, and every byte is printable ASCII. Records of any width.
//
// As the run writes the file, each field is also checked as built, by the
// same rules and by what its bank checks more (width, check digits,
// documents), and each fault is told with the field, its columns and the
// item.

#include "platform/core/TextFile.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The file of the run: every record goes through it, and the file check
// reads it back closed. Only one run may be in progress in a process.
extern TTextFile ArqRemessa;

// What a field holds, for the check. A field that says nothing holds what
// its fill says, as the layout tables write it: zeros for digits, blanks
// for text.
struct TTipoCampo {
    enum TClasse {
        PeloPreenchimento, Texto, Digitos, ValorPago, Data, Hora,
        CodigoBarras,    // 44 digits: a boleto's, or a utility bill's (first digit 8), with their check digit
        LinhaDigitavel,  // a boleto's 47 digits or a utility bill's 48, with every check digit; blank or zeros for none
        Documento,       // a CPF or CNPJ: digits, not all zeros; capital letters only in a valid CNPJ
        DocumentoOuNenhum,  // the same, or zeros for none
        LetrasEDigitos,     // capital letters and digits only, as a vehicle's plate
    };
    TClasse Classe = PeloPreenchimento;
    // A date's: "ddmmyyyy", "yyyymmdd", "ddmmyy" or "yymmdd"; a time's: "hhnnss" or "hhnn".
    const char* Mascara = nullptr;
};
inline constexpr TTipoCampo Alfa{TTipoCampo::Texto};
inline constexpr TTipoCampo ValorPago{TTipoCampo::ValorPago};  // the digits of an amount paid, never zero
inline constexpr TTipoCampo DataDDMMAAAA{TTipoCampo::Data, "ddmmyyyy"};
inline constexpr TTipoCampo DataDDMMAA{TTipoCampo::Data, "ddmmyy"};
// The moment of writing.
inline constexpr TTipoCampo HoraHHMMSS{TTipoCampo::Hora, "hhnnss"};
inline constexpr TTipoCampo HoraHHMM{TTipoCampo::Hora, "hhnn"};
inline constexpr TTipoCampo DigitosCodigoBarras{TTipoCampo::CodigoBarras};
inline constexpr TTipoCampo DigitosLinhaDigitavel{TTipoCampo::LinhaDigitavel};
inline constexpr TTipoCampo CpfCnpj{TTipoCampo::Documento};
inline constexpr TTipoCampo CpfCnpjOuNenhum{TTipoCampo::DocumentoOuNenhum};
inline constexpr TTipoCampo LetrasEDigitos{TTipoCampo::LetrasEDigitos};

struct TCampoEscrito {
    int Pos;
    int Len;
    TTipoCampo Tipo;  // resolved: never PeloPreenchimento
    QString Nome;     // the data it carries, for the messages; may be empty
};

// What a value is wrong with as the bank reads it, in a field of that width
// and kind: its width, its characters, its kind; or nothing.
QString DefeitoDoValor(int largura, const TTipoCampo& tipo, QStringView valor);

// Consecutive fields of a record (U_Registro's TCampo), and the tables a
// bank writes in place of some of another's.
struct TCampo;
using TTabelaCampos = std::vector<TCampo>;
using TDiferencas = std::vector<const TTabelaCampos*>;

// What a record was built from: its width, the tables it chose and the
// difference tables over them. Tables are declared once, so their places
// name the layout for as long as the file is written.
struct TLeiauteRegistro {
    int Largura = 0;
    std::vector<const TTabelaCampos*> Tabelas;
    TDiferencas Diferencas;
    bool operator==(const TLeiauteRegistro&) const = default;
};
// The fields the layout writes, in their order (the record engine's, U_Registro).
std::vector<TCampoEscrito> CamposEscritos(const TLeiauteRegistro& leiaute);

struct TFalhaCampo {
    TCampoEscrito Campo;
    QString Defeito;
};

// A record as built: its line, what it was built from (the record's own,
// which lives while the record does), and its fields' faults (none for a
// sound record).
struct TRegistroMontado {
    QString Linha;
    const TLeiauteRegistro* Leiaute;
    std::vector<TFalhaCampo> Falhas;
};

// A bank reads a file of six-digit record numbers; the problem of a file
// of more records, told by the check pass that counts them and by the
// writing that reaches them.
constexpr qint64 MaiorNumeroDeRegistros = 999999;
QString FalhaRegistrosDemais();

// The writer's records checked as they are written through ArqRemessa.
// Each fault goes to the callback with the item's reference (empty for a
// control record). A file of more records than a bank reads ends the
// writing at the first one too many.
using TRegistraFalha = std::function<void(const QString& falha, const QString& referencia)>;
void ConfereAoGravar(const std::function<void()>& escreve, const TRegistraFalha& registra);
// Writes the record's line through ArqRemessa and keeps its layout and the
// item it carries (its reference) for the file check; while the records are
// checked, its faults are told.
void GravaRegistro(const TRegistroMontado& registro, const QString& referencia = QString());
// A line of no table: the file check reads only its characters.
void GravaLinhaSemLeiaute(const QString& linha);
// A run starts with no line known.
void LimpaMapaRemessa();

// The faults of a line of the closed file of ArqRemessa, as read back
// (its number from 1), each naming its line, columns, the field, what it
// should hold and the item.
void FalhasDaLinha(qint64 numero, const QString& linha, QStringList& falhas);

// Whether a line of another file is the line n (from 1) of the file the
// run wrote last, but for the moment of writing its time fields carry: the
// same record written at another moment.
bool MesmoRegistro(qint64 n, QStringView escrita, QStringView outra);
