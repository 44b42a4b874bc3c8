// The Bradesco CNAB 240 remittance of a batch of 1,000, 10,000 and 100,000
// items, end to end on a hostsim database: check pass, writing, file check
// and closing updates; beside it its floor, the same queries stepped with
// SQLite's own calls and two lines a item written with plain code. The
// items are the demo's Bradesco titles (one of every kind the layout
// writes) repeated in turn.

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
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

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
        state.ResumeTiming();
    }
    state.counters["items/s"] = benchmark::Counter(double(itens), benchmark::Counter::kIsIterationInvariantRate);
}

// A statement of the run as the dialect translates it, its parameters
// bound by name, stepped to its end; `row` sees each row.
template <typename Row>
void Percorre(sqlite3* db, const QString& oracle, const std::map<QString, QVariant>& valores, Row row) {
    const TParsedSql parsed = ParseSqlParams(oracle);
    const QByteArray sql =
        TranslateOracle(parsed.text, {RegisteredPackageFunctions(db)}).statements.front().sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) return;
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
    char linha[242];
    for (auto _ : state) {
        std::FILE* file = std::fopen(caminho.toLocal8Bit().constData(), "wb");
        Percorre(db, host.Envio.SQLOriginalArquivo, lote, [](sqlite3_stmt*) {});  // the check pass
        Percorre(db, host.Envio.Q_Lote->SQL.Text(), lote, [&](sqlite3_stmt* l) {
            EscreveLinha(file, l, linha);
            auto itensDoLote = lote;
            itensDoLote["MODALIDADE_PAGAMENTO"] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(l, 2)));
            const auto* finalidade = reinterpret_cast<const char*>(sqlite3_column_text(l, 1));
            QString texto = host.Envio.SQLOriginalArquivo + "\nWHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ";
            if (finalidade) {
                texto += "\n  AND V.FINALIDADE_DOC = :FINALIDADE_DOC ";
                itensDoLote["FINALIDADE_DOC"] = QString::fromUtf8(finalidade);
            } else {
                texto += "\n  AND V.FINALIDADE_DOC is null ";
            }
            Percorre(db, texto, itensDoLote, [&](sqlite3_stmt* item) {
                EscreveLinha(file, item, linha);
                EscreveLinha(file, item, linha);
            });
            EscreveLinha(file, l, linha);
        });
        std::fclose(file);
    }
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
