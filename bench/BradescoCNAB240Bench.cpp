// The Bradesco CNAB 240 remittance of a batch of 1,000 and of 10,000 items,
// end to end on a hostsim database: check pass, writing, file check and
// closing updates. The items are the demo's Bradesco titles (one of every
// kind the layout writes) repeated in turn.

#include "bench/QtBenchmark.h"
#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "hostsim/HostDatabase.h"
#include "platform/db/Database.h"
#include "platform/ui/Interaction.h"
#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

constexpr int Modelos = 14;  // the demo's Bradesco titles, 301 to 314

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
        for (int itens : {1000, 10000}) AcrescentaLote(*host, itens);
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

BENCHMARK(BM_RemessaBradescoCNAB240)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(3);

// Prints items per second of both sizes and the cost of the larger run
// against the smaller one after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            const bool grande = run.benchmark_name().find("/10000") != std::string::npos;
            (grande ? grande_ : pequeno_) = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (pequeno_ > 0 && grande_ > 0)
            std::printf("1,000 items: %.1f ms (%.0f items/s); 10,000 items: %.1f ms (%.0f items/s); ratio %.2f\n", pequeno_,
                        1000 / pequeno_ * 1000, grande_, 10000 / grande_ * 1000, grande_ / pequeno_);
    }

private:
    double pequeno_ = 0, grande_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return RunQtBenchmarks(argc, argv, reporter);
}
