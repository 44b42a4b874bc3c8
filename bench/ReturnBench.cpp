// A CNAB 240 payment return read into the host's return form, against a
// host database holding every item sent, in a batch sent from an account
// of the file's bank: details per second, the file pass with a lookup of
// items never sent (so no row, read by the engine alone, with no form)
// beside it, and its floor: a program written
// by hand on raw SQLite that reads the file's bytes (and reads them again
// to sum its lines against the first reading's, as the run does), checks every line's
// width and characters, that each record is one the layout knows, of the
// header's bank, each detail inside its lote, and the trailers' counts,
// reads each segment A detail's fields strictly (its reference, codes and
// the lote's form of launch too, as the run reads them), looks its item up
// (sent, in a batch of the file's bank, its title settled or not) with one
// prepared statement, and keeps its row with the run's verdict, field by field; the
// bench fails when the floor's rows are not the run's. Both are timed
// warm: each round reads once untimed, on the same form or into the same
// rows, and at 100,000 details times one reading, so the figures are the
// fastest and the median of the five rounds' readings. The largest return
// a file counts, of nearly a million details, is read once, cold, for the
// resident memory at its peak.

#include "bench/QtBenchmark.h"
#include "bench/Rounds.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/ProcessarRetorno.h"
#include "platform/core/TextFile.h"
#include "platform/db/Database.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace {

constexpr int MostDetails = 100000;
constexpr int Million = 1000000;
// A million details less what a file's 999,999 records leave for its
// headers and trailers, rounded: the largest return a CNAB 240 file counts.
constexpr int Largest = 999000;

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

struct Fixture {
    std::unique_ptr<THostDatabase> host = THostDatabase::Create();
    TDatabase database{QStringLiteral("Data_Base")};
    QTemporaryDir folder;
    std::map<std::pair<int, bool>, QString> files;

    Fixture() {
        host->Exec(QStringLiteral("INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_BANCO, CODIGO_AGENCIA)"
                                  " VALUES (1, 1, 1234);"
                                  "INSERT INTO TORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, SITUACAO)"
                                  " VALUES (1, 1, 'E');"
                                  "INSERT INTO TORVA_FIN.OCORRENCIA_RETORNO (CODIGO_BANCO, DIGITO_BANCARIO) VALUES (1, '00'), (1, 'AG');"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SELECT i, 1, i * 3, i * 7, NULL FROM n")
                       .arg(Million));
        const TarveloHostConnection connection = host->Connection();
        database.AdoptHandle(&connection);
    }
    const QString& File(int details, bool withNumbers) {
        QString& path = files[{details, withNumbers}];
        if (path.isEmpty()) path = WriteReturn(folder.path(), details, withNumbers);
        return path;
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Resident memory after each reading on one form.
std::map<std::string, std::vector<double>> Memory;
// The million details' reading: resident before it and at its peak.
double MillionBefore = 0, MillionPeak = 0;

// The rows of the last reading, as the run and the floor keep them: each
// row's ID, verdict, name, summary, amounts and dates.
std::map<int, std::string> RunRows;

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

void Read(benchmark::State& state, bool withNumbers) {
    const int details = int(state.range(0));
    const QString& path = Shared().File(details, withNumbers);
    // The file pass has no row to write: the engine reads it with no form.
    std::optional<THostProcessarRetorno> retorno;
    if (withNumbers) retorno.emplace().Escolhe(path);
    TF_Processar_Retorno* form = withNumbers ? &retorno->Form : nullptr;
    std::vector<double> memory;
    const auto read = [&] {
        if (details == Largest) MillionBefore = ResidentMb(), ResetPeak();
        {
            const TStatementScope call;  // as the export's: what the reading prepared goes as it returns
            if (withNumbers) ProcessarRetornoCNAB240(form);
            else LeRetorno(LeitorCNAB240(), path, [](const TRespostaRetorno&) {});
        }
        if (details == Largest) MillionPeak = PeakResidentMb();
        memory.push_back(ResidentMb());
    };
    if (details != Largest) read();  // the warm-up, as the floor's
    for (auto _ : state) read();
    if (withNumbers && retorno->Form.Q_Retorno->RecordCount() != details) state.SkipWithError("not every item was found");
    if (withNumbers && details != Largest) RunRows[details] = RowsOf(*retorno->Form.Q_Retorno);
    Memory[std::string(withNumbers ? "BM_Return/" : "BM_FilePass/") + std::to_string(details)] = memory;
    state.counters["details/s"] = benchmark::Counter(double(details), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Return(benchmark::State& state) { Read(state, true); }
void BM_FilePass(benchmark::State& state) { Read(state, false); }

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

std::string Text(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt, column))) : std::string();
}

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

// The floor of a reading: the file's lines parsed with plain code, each
// segment A detail's fields read strictly, its item looked up with one
// prepared statement and its row kept.
void BM_Floor(benchmark::State& state) {
    const int details = int(state.range(0));
    QFile file(Shared().File(details, true));
    sqlite3* db = Shared().host->Handle();
    sqlite3_stmt* lookup = nullptr;
    sqlite3_stmt* codes = nullptr;
    sqlite3_prepare_v3(db, "SELECT DIGITO_BANCARIO FROM TORVA_FIN.OCORRENCIA_RETORNO WHERE CODIGO_BANCO = ?1", -1,
                       SQLITE_PREPARE_PERSISTENT, &codes, nullptr);
    sqlite3_prepare_v3(db,
                       "SELECT I.SEQUENCIAL_TITULO_PAGAR, I.ID_TITULO_PAGAR_MODALIDADE,"
                       " (SELECT COUNT(*) FROM TORVA_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_PAGAR"
                       " AND T.DATA_BAIXA IS NOT NULL)"
                       " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I"
                       " WHERE I.SEQUENCIAL_ITEM_PAGAMENTO = ?1 AND (I.RETORNO <> 'O' OR I.RETORNO IS NULL)"
                       " AND EXISTS (SELECT 1 FROM TORVA_FIN.PAGAMENTO_ELETRONICO P, TORVA_FIN.CONTA_CORRENTE C"
                       " WHERE P.SEQUENCIAL_PAGAMENTO = I.SEQUENCIAL_PAGAMENTO AND P.SITUACAO = 'E'"
                       " AND C.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE AND C.CODIGO_BANCO = ?2)",
                       -1, SQLITE_PREPARE_PERSISTENT, &lookup, nullptr);
    // The rows and the file's bytes stay from one reading to the next.
    std::vector<Row> rows;
    rows.reserve(size_t(file.size() / 242));
    size_t kept = 0;
    QByteArray text;
    int faults = 0;
    // The file's bytes, and the sum of its lines' bytes, as the run takes them.
    const auto bytes = [&] {
        file.open(QIODevice::ReadOnly);
        text.resize(file.size());
        file.read(text.data(), text.size());
        file.close();
    };
    const auto lineSum = [](const char* line, size_t sum) { return qHash(QByteArrayView(line, 240), sum); };
    const auto read = [&] {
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
                sqlite3_bind_int64(codes, 1, banco);
                while (sqlite3_step(codes) == SQLITE_ROW) known.emplace_back(Text(codes, 0));
                sqlite3_reset(codes);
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
            sqlite3_bind_int64(lookup, 1, number);
            sqlite3_bind_int64(lookup, 2, banco);
            if (sqlite3_step(lookup) != SQLITE_ROW) {
                sqlite3_reset(lookup);
                continue;
            }
            if (kept == rows.size()) rows.emplace_back();
            Row& r = rows[kept++];
            r.titulo = sqlite3_column_double(lookup, 0);
            r.idModalidade = sqlite3_column_double(lookup, 1);
            const bool settled = sqlite3_column_int(lookup, 2) > 0;
            sqlite3_reset(lookup);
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
        benchmark::DoNotOptimize(rows.data());
    };
    read();  // the warm-up, which makes the rows the readings after it reuse
    for (auto _ : state) read();
    sqlite3_finalize(lookup);
    sqlite3_finalize(codes);
    std::string digest;
    for (size_t i = 0; i < kept; ++i)
        digest += Digest(rows[i].id, rows[i].situacao, rows[i].fornecedor, rows[i].resumo, rows[i].valorPagamento, rows[i].pagamento);
    const auto run = RunRows.find(details);
    if (faults || int(kept) != details) state.SkipWithError("the floor did not read every detail");
    else if (run == RunRows.end() || run->second != digest) state.SkipWithError("the floor's rows are not the run's");
    state.counters["details/s"] = benchmark::Counter(double(details), benchmark::Counter::kIsIterationInvariantRate);
}

// Prints, after the run, the reading beside its floor, the cost of 100,000
// details against 1,000 and the memory of the repeated readings and of a
// million details.
class ReturnReporter : public RoundsReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintRatio("BM_Return", "BM_Floor", MostDetails, "details", 1.5);
        PrintGrowth("BM_Return", 1000, MostDetails, 110);
        for (const auto& [name, resident] : Memory) {
            std::printf("%s: resident %.1f MB after the first reading", name.c_str(), resident.front());
            if (resident.size() > 1) std::printf(", %.1f MB after the second", resident[1]);
            if (resident.size() > 2) std::printf(", %.1f MB after the last", resident.back());
            std::printf("\n");
        }
        if (MillionPeak > 0)
            std::printf("%d details: resident %.0f MB at the peak (at most 300), %.0f MB before; %.0f bytes a detail\n", Largest,
                        MillionPeak, MillionBefore, (MillionPeak - MillionBefore) * 1024 * 1024 / Largest);
        PrintLoad();
    }
};

}  // namespace

int main(int argc, char** argv) {
    RegisterRounds("BM_Return", BM_Return, "BM_Floor", BM_Floor, {1000, MostDetails},
                   [](benchmark::internal::Benchmark* b, int details) { b->Iterations(details == MostDetails ? 1 : 100); });
    for (int details : {1000, MostDetails})
        RegisterOnce("BM_FilePass", BM_FilePass, details, details == MostDetails ? 3 : 100);
    RegisterOnce("BM_Return", BM_Return, Largest, 1);
    ReturnReporter reporter;
    return RunQtBenchmarks(argc, argv, reporter);
}
