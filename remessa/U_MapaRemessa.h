#pragma once
// The fields of every record a run writes through its tables, kept by line,
// so that the file check reads each line back against the table that wrote
// it: a digit field holds digits, a date a real date, the payment amount is
// not zero, and every byte is printable Windows-1252. Records of any width.

#include <QString>
#include <QStringList>
#include <vector>

// What a field holds, for the check. A field that says nothing holds what
// its fill says, as the layout tables write it: zeros for digits, blanks
// for text.
struct TTipoCampo {
    enum TClasse { PeloPreenchimento, Texto, Digitos, ValorPago, Data, Hora };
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

struct TCampoEscrito {
    int Pos;
    int Len;
    TTipoCampo Tipo;  // resolved: never PeloPreenchimento
    QString Nome;     // the data it carries, for the messages; may be empty
};

// The record the engine built last, waiting for the line it becomes.
void PreparaRegistro(const QString& linha, int largura, const std::vector<TCampoEscrito>& campos);
// Writes the line through ArqRemessa; when it is the record prepared, its
// fields and the item it carries (its reference) are kept for the check.
void GravaRegistro(const QString& linha, const QString& referencia = QString());
// A run starts with no line known.
void LimpaMapaRemessa();

// The faults of the lines of the closed file of ArqRemessa, as read back,
// line by line, each naming its line, columns, the field, what it should
// hold and the item.
QStringList FalhasDosCampos(const QStringList& linhas);

// Whether a line of another file is the line n (from 1) of the file the
// run wrote last, but for the moment of writing its time fields carry: the
// same record written at another moment.
bool MesmoRegistro(qint64 n, QStringView escrita, QStringView outra);
