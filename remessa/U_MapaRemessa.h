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
    enum TClasse { PeloPreenchimento, Texto, Digitos, ValorPago, Data };
    TClasse Classe = PeloPreenchimento;
    const char* Mascara = nullptr;  // a date's: "ddmmyyyy", "yyyymmdd", "ddmmyy" or "yymmdd"
};
inline constexpr TTipoCampo Alfa{TTipoCampo::Texto};
inline constexpr TTipoCampo ValorPago{TTipoCampo::ValorPago};  // the digits of an amount paid, never zero
inline constexpr TTipoCampo DataDDMMAAAA{TTipoCampo::Data, "ddmmyyyy"};
inline constexpr TTipoCampo DataDDMMAA{TTipoCampo::Data, "ddmmyy"};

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
