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

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// What a field holds, for the check. A field that says nothing holds what
// its fill says, as the layout tables write it: zeros for digits, blanks
// for text.
struct TTipoCampo {
    enum TClasse {
        PeloPreenchimento, Texto, Digitos, ValorPago, Data, Hora,
        CodigoBarras,    // 44 digits: a boleto's, or a utility bill's (first digit 8), with their check digit
        LinhaDigitavel,  // a boleto's 47 digits or a utility bill's 48, with every check digit; blank or zeros for none
        Documento,       // a CPF or CNPJ: digits, not all zeros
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

struct TCampoEscrito {
    int Pos;
    int Len;
    TTipoCampo Tipo;  // resolved: never PeloPreenchimento
    QString Nome;     // the data it carries, for the messages; may be empty
};

// The record the engine built last, waiting for the line it becomes.
void PreparaRegistro(const QString& linha, int largura, const std::vector<TCampoEscrito>& campos);

// The writer's records checked as they are built and written through
// ArqRemessa. Each fault goes to the callback with the item's reference
// (empty for a control record). A file of more records than a bank reads
// ends the writing at the first one too many.
using TRegistraFalha = std::function<void(const QString& falha, const QString& referencia)>;
void ConfereAoGravar(const std::function<void()>& escreve, const TRegistraFalha& registra);
bool EmConferencia();
// What is wrong with a field's value as built, or nothing; the check
// keeps it for the record's line.
void ConfereCampo(const TCampoEscrito& campo, QStringView valor);
// A source's word, while the records are checked, that the value it gives is one the bank
// refuses; the field being built takes it as its fault.
void RecusaValor(const QString& motivo);
// Writes the line through ArqRemessa; when it is the record prepared, its
// fields and the item it carries (its reference) are kept for the check.
void GravaRegistro(const QString& linha, const QString& referencia = QString());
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
