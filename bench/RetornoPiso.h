#pragma once
// What both floors of the return share, the one on raw SQLite and the one
// on the server through libpq: the return written, the file's lines parsed with plain code,
// each segment A detail's fields read strictly and its row kept with the
// run's verdict, the item of each looked up as the floor's engine does it;
// and the rows in a form set against the run's. Each bench is a program of
// its own that includes it once.

#include "hostsim/HostDatabase.h"
#include "platform/core/TextFile.h"
#include "platform/db/Query.h"

#include <QByteArray>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int Million = 1000000;

QString Record(std::initializer_list<std::pair<int, QString>> fields) {
    QString line(240, u' ');
    for (const auto& [column, text] : fields) line.replace(column - 1, text.size(), text);
    return line;
}

// A return of lotes of segment A details, at most 50,000 a lote, as their
// numbers and the trailers' counts hold them; each seu número carries its
// item's number, or one past every item sent.
QString WriteReturn(const QString& folder, int details, bool withNumbers) {
    constexpr int LoteSize = 50000;
    const QString path = QStringLiteral("%1/RET%2%3.RET").arg(folder).arg(details).arg(withNumbers ? "" : "X");
    const auto digits = [](qint64 n, int width) { return QStringLiteral("%1").arg(n, width, 10, QChar(u'0')); };
    TTextFile file;
    file.Rewrite(path);
    file.WriteLn(Record({{1, "00100000"}, {143, "2"}, {144, "16122026"}}));
    int lotes = 0;
    for (int first = 1; first <= details; first += LoteSize) {
        const QString lote = "001" + digits(++lotes, 4);
        const int last = std::min(details, first + LoteSize - 1);
        file.WriteLn(Record({{1, lote + "1C2001045"}}));
        for (int i = first; i <= last; ++i) {
            const QString reference = QStringLiteral("D%1").arg(withNumbers ? i : Million + i);
            file.WriteLn(Record({{1, lote + "3" + digits(i - first + 1, 5) + "A000000237034567000012345678X"},
                                 {44, QStringLiteral("FORNECEDOR %1").arg(i)},
                                 {74, reference},
                                 {94, "16122026BRL000000000000000"},
                                 {120, digits(i * 100 + 99, 15)},
                                 {155, "16122026"},
                                 {163, digits(i * 100 + 99, 15)},
                                 {231, i % 10 ? "00" : "AG"}}));
        }
        file.WriteLn(Record({{1, lote + "5"}, {18, digits(last - first + 3, 6)}}));
    }
    file.WriteLn(Record({{1, "00199999"}, {18, digits(lotes, 6)}, {24, digits(details + 2 * lotes + 2, 6)}}));
    file.Close();
    return path;
}

std::string Digest(int id, const std::string& situacao, const std::string& fornecedor, const std::string& resumo,
                   double pago, double pagamento) {
    return std::to_string(id) + '|' + situacao + '|' + fornecedor + '|' + resumo + '|' + std::to_string(qint64(pago * 100)) +
           '|' + std::to_string(qint64(pagamento)) + '\n';
}

std::string RowsOf(TQuery& retorno) {
    std::string rows;
    for (retorno.First(); !retorno.Eof(); retorno.Next())
        rows += Digest(int(retorno.FieldByName("ID").AsInteger()), retorno.FieldByName("SITUACAO").AsString().toStdString(),
                       retorno.FieldByName("FORNECEDOR").AsString().toStdString(),
                       retorno.FieldByName("CAMPO_TOTAL").AsString().toStdString(), retorno.FieldByName("VALOR_PAGAMENTO").AsFloat(),
                       retorno.FieldByName("DATA_PAGAMENTO").AsFloat());
    return rows;
}

// A row of the result, as the floor keeps it.
struct Row {
    int id;
    std::string situacao, fornecedor, agencia, digitoAgencia, digitoConta, resumo, numeroPagamento, tipo, numeroTitulo;
    qint64 banco, conta, codigoBanco;
    double valorDocumento, valorPagamento, vencimento, pagamento, idModalidade, titulo, tipoDocumento, formaPagamento;
    std::optional<double> agendamento;  // with the verdict
    std::array<std::string, 5> ocorrencias;
};

std::string_view Field(const char* line, int from, int to) { return {line + from - 1, size_t(to - from + 1)}; }


std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits over the field's whole width, or blanks for none; anything else is a fault.
bool Digits(std::string_view s, qint64& value, bool& none) {
    none = Trimmed(s).empty();
    if (none) return true;
    if (!AllDigits(s)) return false;
    value = 0;
    for (char c : s) value = value * 10 + (c - '0');
    return true;
}

// A real ddmmyyyy day of 1900 to 2099 as days since 30/12/1899.
bool Date(std::string_view s, double& days) {
    if (!AllDigits(s)) return false;
    const auto n = [&](int at, int count) {
        int v = 0;
        for (int i = at; i < at + count; ++i) v = v * 10 + (s[size_t(i)] - '0');
        return v;
    };
    const int d = n(0, 2), m = n(2, 2), y = n(4, 4);
    static constexpr int Month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1900 || y > 2099 || m < 1 || m > 12 || d < 1 || d > Month[m - 1] + (m == 2 && leap)) return false;
    const int yy = y - (m <= 2), era = yy / 400, yoe = yy - era * 400;
    const int doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    days = double(era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 693899);
    return true;
}

// A batch sent from an account of the file's bank, of the items 1 to
// `items`, and the bank's codes the return carries.
void SentItems(THostDatabase& host, int items) {
    host.Exec(QStringLiteral("INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_BANCO, CODIGO_AGENCIA)"
                             " VALUES (1, 1, 1234);"
                             "INSERT INTO TORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, SITUACAO)"
                             " VALUES (1, 1, 'E');"
                             "INSERT INTO TORVA_FIN.OCORRENCIA_RETORNO (CODIGO_BANCO, DIGITO_BANCARIO) VALUES (1, '00'), (1, 'AG');"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SELECT i, 1, i * 3, i * 7, NULL FROM n")
                   .arg(items));
}

// A sent item, as a lookup of its number finds it.
struct TItem {
    double titulo, idModalidade;
    bool settled;  // its title settled already
};

// The floor's reading of a file: its rows and the file's bytes stay from
// one reading to the next.
class FloorReader {
public:
    explicit FloorReader(const QString& path) : file(path) { rows.reserve(size_t(file.size() / 242)); }

    // One reading: `codes(banco, known)` gives the bank's codes, `lookup(number, banco)` a sent item.
    template <typename Codes, typename Lookup>
    void Read(Codes&& codes, Lookup&& lookup) {
        kept = 0;
        bytes();
        size_t sum = 0;
        std::string forma;
        int treated = 0;
        qint64 lines = 0, inLote = 0, lotes = 0, banco = 0;
        bool open = false;  // inside a lote
        const char* cabecalho = text.constData();  // the first line
        std::vector<std::string> known;
        // The trailers' counts agree with the lines, as the run checks them.
        const auto counts = [&](const char* line, int from, qint64 want) {
            qint64 n = 0;
            bool none = false;
            if (!Digits(Field(line, from, from + 5), n, none) || none || n != want) ++faults;
        };
        for (qsizetype at = 0, end = 0; at + 240 <= text.size(); at = end + 1) {
            const char* line = text.constData() + at;
            // Lines of 240 characters and their CR LF, records the layout knows, details inside their
            // lote, as the run refuses any other.
            end = text.indexOf('\n', at);
            if (end < 0) {
                ++faults;
                break;
            }
            if (end - at != 241 || line[240] != '\r') ++faults;
            if (std::any_of(line, line + 240, [](char c) { return uchar(c) < 0x20 || uchar(c) > 0x7E; })) ++faults;
            const char kind = line[7];
            if (!std::strchr("01359", kind) || (kind == '3' && (!open || !std::strchr("ABCDJNOWZ", line[13])))) ++faults;
            if (kind == '1') faults += open, open = true;
            if (kind == '5') faults += !open, open = false;
            ++lines;
            ++inLote;
            sum = lineSum(line, sum);
            if (std::memcmp(line, cabecalho, 3) != 0) ++faults;  // every record of the header's bank
            if (kind == '0') {  // the file's bank, whose sent items the details answer, and its codes
                bool none = false;
                if (!Digits(Field(line, 1, 3), banco, none) || none) ++faults;
                known.clear();
                codes(banco, known);
            }
            if (kind == '1') forma = Field(line, 12, 13), inLote = 1, faults += !AllDigits(forma);
            if (kind == '5') counts(line, 18, inLote), ++lotes;
            if (kind == '9') counts(line, 18, lotes), counts(line, 24, lines);
            if (kind != '3' || line[13] != 'A') continue;
            ++treated;
            // The reference as the run reads it: its kind letter, digits, then blanks.
            std::string_view reference = Field(line, 74, 93);
            if (reference.front() == 'D' || reference.front() == 'T') reference.remove_prefix(1);
            const auto digitsEnd = std::find_if_not(reference.begin(), reference.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (digitsEnd == reference.begin() || !Trimmed({digitsEnd, reference.end()}).empty()) {
                ++faults;
                continue;
            }
            qint64 number = 0;
            for (auto c = reference.begin(); c != digitsEnd; ++c) number = number * 10 + (*c - '0');
            const std::optional<TItem> item = lookup(number, banco);
            if (!item) continue;
            if (kept == rows.size()) rows.emplace_back();
            Row& r = rows[kept++];
            r.titulo = item->titulo;
            r.idModalidade = item->idModalidade;
            const bool settled = item->settled;
            r.id = treated;
            bool none = false;
            qint64 cents = 0;
            r.fornecedor = Trimmed(Field(line, 44, 73));
            if (!Digits(Field(line, 21, 23), r.banco, none)) ++faults;
            r.agencia = Trimmed(Field(line, 24, 28));
            r.digitoAgencia = Trimmed(Field(line, 29, 29));
            if (!Digits(Field(line, 30, 41), r.conta, none)) ++faults;
            r.digitoConta = Trimmed(Field(line, 42, 42));
            // The summary of what the columns kept: numbers lose their leading zeros.
            r.resumo = std::to_string(r.banco) + '/' + r.agencia + '-' + r.digitoAgencia + '/' + std::to_string(r.conta) + '-' +
                       r.digitoConta;
            r.numeroPagamento = std::to_string(number);
            r.tipo = "D";
            if (!Digits(Field(line, 163, 177), cents, none) || none) ++faults;
            r.valorDocumento = r.valorPagamento = double(cents) / 100;
            // Numbers in the form's columns, as the run keeps them.
            r.tipoDocumento = 0;
            qint64 formaPagamento = 0;
            if (!Digits(forma, formaPagamento, none)) ++faults;
            r.formaPagamento = double(formaPagamento);
            // Each code two digits or capitals, or blanks, as the run reads it.
            const auto codeChar = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); };
            for (int i = 0; i < 5; ++i) {
                const std::string_view code = Field(line, 231 + 2 * i, 232 + 2 * i);
                if (!(codeChar(code[0]) && codeChar(code[1])) && code != "  ") ++faults;
                r.ocorrencias[size_t(i)] = Trimmed(code);
            }
            r.numeroTitulo = std::to_string(qint64(r.titulo));
            if (!Date(Field(line, 94, 101), r.vencimento)) r.vencimento = 0;
            if (!Digits(Field(line, 1, 3), r.codigoBanco, none) || none) ++faults;
            // IR1 judges; a payment without its date has no verdict, a rejection stands without one.
            const std::string& first = r.ocorrencias[0];
            const std::string_view paidOn = Trimmed(Field(line, 155, 162));
            const bool undated = paidOn.empty() || paidOn == "00000000";
            r.situacao.clear();  // no verdict, no payment date
            r.pagamento = 0;
            r.agendamento.reset();
            // A code the bank's table lacks may mean anything: no verdict.
            const bool unknown = std::any_of(r.ocorrencias.begin(), r.ocorrencias.end(), [&](const std::string& code) {
                return !code.empty() && std::find(known.begin(), known.end(), code) == known.end();
            });
            // A title settled already is shown so, with no payment date.
            if (settled) r.situacao = "LIQUIDADO";
            if (settled || unknown || first.empty() || (undated && (first == "00" || first == "BD"))) continue;
            r.situacao = first == "00" || first == "BD" ? "OK" : "REJEITADO";
            r.agendamento = first == "BD" ? 1 : 0;
            if (r.situacao == "OK" && !Date(Field(line, 155, 162), r.pagamento)) ++faults;
        }
        // Read again and summed, as the run refuses a file changed in place while it was read.
        const qsizetype size = text.size();
        bytes();
        size_t again = 0;
        for (qsizetype at = 0; at + 240 <= text.size(); at += 242) again = lineSum(text.constData() + at, again);
        if (text.size() != size || again != sum) ++faults;
    }

    // The file's bytes as the last reading took them.
    const QByteArray& Text() const { return text; }
    int Faults() const { return faults; }
    size_t Kept() const { return kept; }
    std::string Rows() const {
        std::string digest;
        for (size_t i = 0; i < kept; ++i)
            digest += Digest(rows[i].id, rows[i].situacao, rows[i].fornecedor, rows[i].resumo, rows[i].valorPagamento, rows[i].pagamento);
        return digest;
    }

private:
    // The file's bytes, and the sum of its lines' bytes, as the run takes them.
    void bytes() {
        file.open(QIODevice::ReadOnly);
        text.resize(file.size());
        file.read(text.data(), text.size());
        file.close();
    }
    static size_t lineSum(const char* line, size_t sum) { return qHash(QByteArrayView(line, 240), sum); }

    QFile file;
    std::vector<Row> rows;
    size_t kept = 0;
    QByteArray text;
    int faults = 0;
};

}  // namespace
