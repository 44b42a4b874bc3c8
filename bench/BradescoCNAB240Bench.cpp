// The Bradesco CNAB 240 remittance of a batch of 1,000, 10,000 and 100,000
// items, end to end on a hostsim database: check pass, writing, file check
// and closing updates; beside it its floor, the same database work done
// with SQLite's own calls (the check pass's query with each title's
// settlement lookup, the lotes' query and each lote's items) and the
// run's own records written with plain code: file header, each lote's
// header, the records the layout writes for each of its items and its
// trailer, the file trailer, the file flushed to the disk as the run's
// is. The floor's file must have as many lines as the run's. The items
// are the demo's Bradesco titles (one of every kind the layout writes)
// repeated in turn.

#include "bench/QtBenchmark.h"
#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "hostsim/HostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Params.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/OracleDialect.h"
#include "platform/db/sqlite/OracleServer.h"
#include "platform/ui/Interaction.h"
#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <unistd.h>

namespace {

constexpr int Modelos = 14;  // the demo's Bradesco titles, 301 to 314
constexpr int Tamanhos[] = {1000, 10000, 100000};

QStringList Colunas(THostDatabase& db, const QString& schema, const QString& tabela) {
    QStringList colunas;
    db.Query(QStringLiteral("SELECT name FROM %1.pragma_table_info('%2')").arg(schema, tabela),
             [&](const QStringList& row) { colunas << row[0]; });
    return colunas;
}

// INSERT of copies of rows: every column as it is but those the map gives.
QString Copia(THostDatabase& db, const QString& schema, const QString& tabela, const std::map<QString, QString>& trocas,
              const QString& de) {
    const QStringList colunas = Colunas(db, schema, tabela);
    QStringList valores;
    for (const QString& c : colunas) valores << (trocas.count(c) ? trocas.at(c) : "M." + c);
    return QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %4 %5;")
        .arg(schema, tabela, colunas.join(", "), valores.join(", "), de);
}

// A batch numbered by its size, on the Bradesco account, with that many titles.
void AcrescentaLote(THostDatabase& db, int itens) {
    const QString chave = QStringLiteral("(%1 + N.I)").arg(itens * 10);
    const QString numeros = QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < %1) ").arg(itens - 1);
    const QString modelo = QStringLiteral(" = 301 + N.I % %1").arg(Modelos);
    db.Exec(Copia(db, "TORVA_FIN", "PAGAMENTO_ELETRONICO", {{"SEQUENCIAL_PAGAMENTO", QString::number(itens)}},
                  "FROM TORVA_FIN.PAGAMENTO_ELETRONICO M WHERE M.SEQUENCIAL_PAGAMENTO = 3"));
    db.Exec(numeros + Copia(db, "TORVA_FIN", "TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", chave}},
                            "FROM N, TORVA_FIN.TITULO_PAGAR M WHERE M.SEQUENCIAL_TITULO_PAGAR" + modelo));
    db.Exec(numeros + Copia(db, "TORVA_FIN", "TITULO_PAGAR_MODALIDADE",
                            {{"ID_TITULO_PAGAR_MODALIDADE", chave}, {"SEQUENCIAL_TITULO_PAGAR", chave}},
                            "FROM N, TORVA_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.ID_TITULO_PAGAR_MODALIDADE" + modelo));
    db.Exec(numeros + QStringLiteral("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO,"
                                     " SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE)"
                                     " SELECT %1, %2, %1, %1 FROM N;")
                          .arg(chave)
                          .arg(itens));
}

// Lines of the run's last file, by batch size, for the floor to match.
std::map<int, qint64> LinhasDaRemessa;

qint64 Linhas(const QString& caminho) {
    QFile file(caminho);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return file.readAll().count('\n');
}

struct Fixture {
    QTemporaryDir pasta;
    std::unique_ptr<THostDatabase> host = THostDatabase::Create();
    TDatabase database{QStringLiteral("Data_Base")};
    TInteractionScope interacao{std::make_unique<TScriptedInteraction>()};

    Fixture() {
        FillDemoData(*host, pasta.path());
        for (int itens : Tamanhos) AcrescentaLote(*host, itens);
        const TarveloHostConnection connection = host->Connection();
        database.AdoptHandle(&connection);
    }

    // The batch approved again and its file gone, as before the first run.
    void Prepara(int lote) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL"
                                  " WHERE SEQUENCIAL_PAGAMENTO = %1").arg(lote));
        QDir remessa(DemoRemittanceFolder(pasta.path()));
        for (const QString& f : remessa.entryList(QDir::Files)) remessa.remove(f);
    }
    // Lines of the file the run left in the remittance folder.
    qint64 LinhasDoArquivo() {
        QDir remessa(DemoRemittanceFolder(pasta.path()));
        const QStringList arquivos = remessa.entryList(QDir::Files);
        return arquivos.size() == 1 ? Linhas(remessa.filePath(arquivos.front())) : -1;
    }
    bool Enviado(int lote) {
        bool enviado = false;
        host->Query(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = %1").arg(lote),
                    [&](const QStringList& row) { enviado = row[0] == u"E"; });
        return enviado;
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_RemessaBradescoCNAB240(benchmark::State& state) {
    Fixture& f = Shared();
    const int itens = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        f.Prepara(itens);
        {
            THostEnvioPagamento host;
            if (!host.Posiciona(itens)) {
                state.SkipWithError("batch not found");
                break;
            }
            TF_Enviar_Pagamento_Banco* envio = &host.Envio;
            TF_Enviar_Pagamento_Banco_Senha* senha = &host.Senha;
            state.ResumeTiming();
            GeraPagamentoEletronicoBradescoCNAB240(envio, senha);
            state.PauseTiming();
        }
        if (!f.Enviado(itens)) {
            state.SkipWithError("the batch was not marked sent");
            break;
        }
        LinhasDaRemessa[itens] = f.LinhasDoArquivo();
        state.ResumeTiming();
    }
    state.counters["items/s"] = benchmark::Counter(double(itens), benchmark::Counter::kIsIterationInvariantRate);
}

// A statement as the dialect translates it, prepared with SQLite's own call.
sqlite3_stmt* Prepara(sqlite3* db, const QString& oracle) {
    const QByteArray sql =
        TranslateOracle(oracle, {RegisteredPackageFunctions(db)}).statements.front().sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
    return stmt;
}

// A statement of the run, its parameters bound by name, stepped to its
// end; `row` sees each row.
template <typename Row>
void Percorre(sqlite3* db, const QString& oracle, const std::map<QString, QVariant>& valores, Row row) {
    const TParsedSql parsed = ParseSqlParams(oracle);
    sqlite3_stmt* stmt = Prepara(db, parsed.text);
    if (!stmt) return;
    for (int i = 0; i < parsed.names.size(); ++i) {
        const QVariant v = valores.count(parsed.names[i].toUpper()) ? valores.at(parsed.names[i].toUpper()) : QVariant();
        if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else if (v.isValid()) {
            sqlite3_bind_double(stmt, i + 1, v.toDouble());
        }
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
    sqlite3_finalize(stmt);
}

int Coluna(sqlite3_stmt* stmt, const char* nome) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        if (sqlite3_stricmp(sqlite3_column_name(stmt, c), nome) == 0) return c;
    return -1;
}

const char* Texto(sqlite3_stmt* stmt, int coluna) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, coluna));
    return text ? text : "";
}

bool Em(const char* modalidade, std::initializer_list<const char*> modalidades) {
    return std::any_of(modalidades.begin(), modalidades.end(), [&](const char* m) { return std::strcmp(m, modalidade) == 0; });
}

// The records the layout writes for an item of its lote's modality.
int RegistrosDoItem(const char* modalidade, bool fgts) {
    if (Em(modalidade, {"01", "02", "03", "41", "43", "44"})) return 2;
    if (Em(modalidade, {"45", "47"})) return 4;
    if (Em(modalidade, {"30", "31"})) return 2;
    if (std::strcmp(modalidade, "11") == 0) return fgts ? 2 : 1;
    if (Em(modalidade, {"16", "17", "18", "21", "22", "23", "24"})) return 1;
    return 0;
}

// The line of a row: its first columns side by side, cut to 240 bytes.
void EscreveLinha(std::FILE* file, sqlite3_stmt* stmt, char* linha) {
    std::memset(linha, ' ', 240);
    for (int c = 0, at = 0; c < sqlite3_column_count(stmt) && at < 240; ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        const int size = std::min(sqlite3_column_bytes(stmt, c), 240 - at);
        if (text) std::memcpy(linha + at, text, size_t(size));
        at += size;
    }
    linha[240] = '\r';
    linha[241] = '\n';
    std::fwrite(linha, 1, 242, file);
}

void BM_PisoRemessa(benchmark::State& state) {
    Fixture& f = Shared();
    const int itens = int(state.range(0));
    THostEnvioPagamento host;
    host.Posiciona(itens);
    sqlite3* db = f.host->Handle();
    const TDateTime data = host.Envio.Q_Pagamento->FieldByName("data_pagamento").AsDateTime();
    const std::map<QString, QVariant> lote{{"SEQUENCIAL_PAGAMENTO", itens}, {"DATA_PAGAMENTO", data}};
    const QString caminho = f.pasta.filePath(QStringLiteral("PISO.REM"));
    // The run's check of each title: is it settled already?
    sqlite3_stmt* liquidado = Prepara(db, ParseSqlParams("SELECT /*PRG #7863*/ sequencial_titulo_pagar, codigo_fornecedor"
                                                         " from torva_fin.Titulo_Pagar where sequencial_titulo_pagar ="
                                                         " :sequencial and data_baixa is not null")
                                              .text);
    char linha[242];
    for (auto _ : state) {
        std::FILE* file = std::fopen(caminho.toLocal8Bit().constData(), "wb");
        int tipo = -1, titulo = -1;
        Percorre(db, host.Envio.SQLOriginalArquivo, lote, [&](sqlite3_stmt* item) {  // the check pass
            if (tipo < 0) tipo = Coluna(item, "TIPO"), titulo = Coluna(item, "SEQUENCIAL_TITULO_PAGAR");
            if (std::strcmp(Texto(item, tipo), "D") != 0) return;
            sqlite3_bind_double(liquidado, 1, sqlite3_column_double(item, titulo));
            while (sqlite3_step(liquidado) == SQLITE_ROW) {
            }
            sqlite3_reset(liquidado);
        });
        bool primeiro = true;
        Percorre(db, host.Envio.Q_Lote->SQL.Text(), lote, [&](sqlite3_stmt* l) {
            if (primeiro) EscreveLinha(file, l, linha);  // the file header
            primeiro = false;
            EscreveLinha(file, l, linha);
            const std::string modalidade = Texto(l, 2);
            auto itensDoLote = lote;
            itensDoLote["MODALIDADE_PAGAMENTO"] = QString::fromStdString(modalidade);
            const auto* finalidade = reinterpret_cast<const char*>(sqlite3_column_text(l, 1));
            QString texto = host.Envio.SQLOriginalArquivo + "\nWHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ";
            if (finalidade) {
                texto += "\n  AND V.FINALIDADE_DOC = :FINALIDADE_DOC ";
                itensDoLote["FINALIDADE_DOC"] = QString::fromUtf8(finalidade);
            } else {
                texto += "\n  AND V.FINALIDADE_DOC is null ";
            }
            int fgts = -1;
            Percorre(db, texto, itensDoLote, [&](sqlite3_stmt* item) {
                if (fgts < 0) fgts = Coluna(item, "PAGAMENTO_FGTS");
                const int registros = RegistrosDoItem(modalidade.c_str(), std::strcmp(Texto(item, fgts), "1") == 0);
                for (int r = 0; r < registros; ++r) EscreveLinha(file, item, linha);
            });
            EscreveLinha(file, l, linha);
        });
        std::fwrite(linha, 1, 242, file);  // the file trailer
        std::fflush(file);
        ::fsync(::fileno(file));
        std::fclose(file);
    }
    sqlite3_finalize(liquidado);
    const auto run = LinhasDaRemessa.find(itens);
    if (run != LinhasDaRemessa.end() && Linhas(caminho) != run->second)
        state.SkipWithError("the floor's file has not as many lines as the run's");
    state.counters["items/s"] = benchmark::Counter(double(itens), benchmark::Counter::kIsIterationInvariantRate);
}

void Tamanho(benchmark::internal::Benchmark* b) {
    for (int itens : Tamanhos) b->Arg(itens);
    b->Unit(benchmark::kMillisecond)->MinTime(3);
}
BENCHMARK(BM_RemessaBradescoCNAB240)->Apply(Tamanho);
BENCHMARK(BM_PisoRemessa)->Apply(Tamanho);

// Prints, after the run, each size's time beside its floor, and the cost
// of 100,000 items against 10,000.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (!run.error_occurred) times_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (int itens : Tamanhos) {
            const double remessa = Time("BM_RemessaBradescoCNAB240", itens), piso = Time("BM_PisoRemessa", itens);
            if (remessa > 0 && piso > 0)
                std::printf("%6d items: %.1f ms (%.0f items/s), floor %.1f ms, ratio %.2f (at most 1.5)\n", itens,
                            remessa, itens / remessa * 1000, piso, remessa / piso);
        }
        const double dezMil = Time("BM_RemessaBradescoCNAB240", 10000), cemMil = Time("BM_RemessaBradescoCNAB240", 100000);
        if (dezMil > 0 && cemMil > 0) std::printf("100,000 items cost %.2f times 10,000 (at most 11)\n", cemMil / dezMil);
    }

private:
    double Time(const char* name, int itens) const {
        const auto it = times_.find(std::string(name) + "/" + std::to_string(itens));
        return it == times_.end() ? 0 : it->second;
    }
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return RunQtBenchmarks(argc, argv, reporter);
}
