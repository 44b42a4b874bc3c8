// The Bradesco CNAB 240 remittance of a batch of 10,000 and 100,000 items,
// end to end on a hostsim database: check pass, writing, file check and
// closing updates. Beside it its floor, a program written by hand on raw
// SQLite that writes the run's file byte for byte but for the time its
// header gives: the run's queries in SQLite's own SQL and functions, each
// prepared once; the check pass with the run's lookups (a title settled
// already, a title sent in another batch, the supplier's kind of person
// when the configuration, read for each title, has documents checked) and
// its checks, on the batch's items fetched once and kept packed in memory,
// as a dataset keeps them; each lote walks its own rows of that fetch, in
// its order, as the run does, and their records are computed field by field
// as the layout writes them (the bill's bar code and its digit, the
// additions and deductions, each tax's own form, the lote's version, the
// kinds of person as 1 and 2), each number checked to be digits and each
// date a year a bank reads, as the run checks each field it builds; the
// file flushed, read back and checked, each field of digits and each date
// again; the reads of the run's mark, its titles locked and those settled
// or sent since the check pass. It leaves out the closing updates, a few
// statements a run: the host's tables carry triggers in the dialect, which
// raw SQLite cannot run. The bench fails, naming the first line, when the
// floor's file is not the run's. The items are the demo's Bradesco titles
// (one of every kind the layout writes) repeated in turn. A batch of
// 530,000 items, near the most a file numbers, is run once for the resident
// memory at its peak, and a batch of a million items once for the time its
// refusal takes.

#include "bench/QtBenchmark.h"
#include "bench/RemessaPiso.h"
#include "bench/Rounds.h"
#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "hostsim/HostDatabase.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/OracleServer.h"
#include "platform/report/QuickRep.h"
#include "platform/ui/Interaction.h"
#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <set>
#include <span>
#include <unistd.h>

namespace {

constexpr int Tamanhos[] = {10000, 100000};
// The largest batch whose file the bank numbers (999,999 records in the
// mix), written once for the resident memory at its peak; and a million
// items, which no file numbers, refused once for the time it takes.
constexpr int MaiorArquivo = 530000;
constexpr int Milhao = 1000000;

// The run's last file of each batch size, for the floor's to match.
std::map<int, QByteArray> ArquivoDaRemessa;

// The host's database lives in files in memory, so that the floor opens it
// on a connection of its own, which has SQLite's own functions and not the
// dialect's, and so that its pages are not the process's; the files are
// written there too, so that a busy disk does not time their flushes.
struct Fixture {
    QTemporaryDir pasta{QStringLiteral("/dev/shm/tarvelo-bench-XXXXXX")};
    QTemporaryDir banco{QStringLiteral("/dev/shm/tarvelo-bench-XXXXXX")};
    std::unique_ptr<THostDatabase> host = THostDatabase::Create(banco.path());
    TDatabase database{QStringLiteral("Data_Base")};
    TInteractionScope interacao{std::make_unique<TScriptedInteraction>()};
    sqlite3* piso = nullptr;

    Fixture() {
        // The million items' refusal shows its report to nobody.
        SetReportPreviewer([](TQuickRep&) {});
        FillDemoData(*host, pasta.path());
        for (int itens : Tamanhos) AcrescentaLote(*host, itens);
        const TarveloHostConnection connection = host->Connection();
        database.AdoptHandle(&connection);
        const QDir dir(banco.path());
        sqlite3_open_v2(dir.filePath(QStringLiteral("MAIN.db")).toUtf8().constData(), &piso, SQLITE_OPEN_READWRITE, nullptr);
        for (const QString& schema : OracleSchemas())
            sqlite3_exec(piso, QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(dir.filePath(schema + ".db"), schema).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
        GuardaTodasAsPaginas(true);
    }
    ~Fixture() { sqlite3_close_v2(piso); }

    // For the timed rounds both connections keep every page they read, as
    // a database in memory would; the memory of the million items is read
    // with SQLite's own cache, as the host's connection has it, so that the
    // peak is the run's and not the pages the bench chose to keep.
    void GuardaTodasAsPaginas(bool todas) {
        const QStringList schemas = QStringList(OracleSchemas()) << QStringLiteral("main");
        for (sqlite3* db : {host->Handle(), piso}) {
            for (const QString& schema : schemas)
                sqlite3_exec(db, QStringLiteral("PRAGMA %1.cache_size = %2").arg(schema, todas ? "-4000000" : "-2000").toUtf8().constData(),
                             nullptr, nullptr, nullptr);
            sqlite3_db_release_memory(db);
        }
        ::malloc_trim(0);  // what the caches let go goes back to the system
    }

    // The batches of single runs, made when their run first needs them.
    void Prepara(int lote) {
        if ((lote == MaiorArquivo || lote == Milhao) && feitos_.insert(lote).second) AcrescentaLote(*host, lote);
        Aprova(lote);
    }

    // The batch approved again and its file gone, as before the first run.
    void Aprova(int lote) { AprovaDeNovo(*host, pasta.path(), lote); }
    // The file the run left in the remittance folder.
    QByteArray ArquivoDeixado() { return ::ArquivoDeixado(pasta.path()); }
    bool Enviado(int lote) {
        bool enviado = false;
        host->Query(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = %1").arg(lote),
                    [&](const QStringList& row) { enviado = row[0] == u"E"; });
        return enviado;
    }

private:
    std::set<int> feitos_;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The resident memory of the largest file's run: before it and at its peak.
double ResidenteAntes = 0, ResidentePico = 0;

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
            if (itens == MaiorArquivo) f.GuardaTodasAsPaginas(false), ResidenteAntes = ResidentMb(), ResetPeak();
            state.ResumeTiming();
            try {
                const TStatementScope call;  // as the export's: what the run prepared goes as it returns
                GeraPagamentoEletronicoBradescoCNAB240(envio, senha);
            } catch (const EAbort&) {
                if (itens != Milhao) throw;  // a refusal of another batch fails the bench
            }
            state.PauseTiming();
            if (itens == MaiorArquivo) ResidentePico = PeakResidentMb(), f.GuardaTodasAsPaginas(true);
        }
        // No CNAB 240 file counts a million records: that batch is refused in its check pass.
        if (itens != Milhao && !f.Enviado(itens)) {
            state.SkipWithError("the batch was not marked sent");
            break;
        }
        if (itens != Milhao && itens != MaiorArquivo) ArquivoDaRemessa[itens] = f.ArquivoDeixado();
        state.ResumeTiming();
    }
    state.counters["items/s"] = benchmark::Counter(double(itens), benchmark::Counter::kIsIterationInvariantRate);
}


// The lookups of the run's check pass, each prepared once.
class Verificacao : public VerificacaoDoItem {
public:
    Verificacao(sqlite3* db, double pagamento)
        : liquidado_(PreparaPiso(db, "SELECT sequencial_titulo_pagar, codigo_fornecedor FROM TORVA_FIN.TITULO_PAGAR"
                                     " WHERE sequencial_titulo_pagar = ?1 AND data_baixa IS NOT NULL")),
          enviado_(PreparaPiso(db, "SELECT p.sequencial_pagamento, p.nome_arquivo"
                                   " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO i, TORVA_FIN.PAGAMENTO_ELETRONICO p"
                                   " WHERE i.sequencial_titulo_pagar = ?1 AND (i.retorno <> 'O' OR i.retorno IS NULL)"
                                   " AND p.sequencial_pagamento = i.sequencial_pagamento"
                                   " AND p.sequencial_pagamento <> ?2 AND p.situacao = 'E'")),
          validaDocumentos_(PreparaPiso(db, "SELECT validar_cnpj_cpf FROM TORVA.CONFIG_TORVA")),
          pessoa_(PreparaPiso(db, "SELECT tipo_pessoa FROM TORVA_MAT.FORNECEDOR WHERE codigo_fornecedor = ?1")),
          titulos_(PreparaPiso(db, "SELECT T.SEQUENCIAL_TITULO_PAGAR FROM TORVA_FIN.TITULO_PAGAR T"
                                   " WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT SEQUENCIAL_TITULO_PAGAR"
                                   " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = ?1)"
                                   " ORDER BY T.SEQUENCIAL_TITULO_PAGAR")),
          liquidados_(PreparaPiso(db, "SELECT t.sequencial_titulo_pagar, t.codigo_fornecedor FROM TORVA_FIN.TITULO_PAGAR t"
                                      " WHERE t.sequencial_titulo_pagar IN (SELECT sequencial_titulo_pagar"
                                      " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE sequencial_pagamento = ?1)"
                                      " AND t.data_baixa IS NOT NULL ORDER BY t.sequencial_titulo_pagar")),
          enviados_(PreparaPiso(db, "SELECT p.sequencial_pagamento, p.nome_arquivo, i.sequencial_titulo_pagar, t.codigo_fornecedor"
                                    " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO i, TORVA_FIN.PAGAMENTO_ELETRONICO p,"
                                    " TORVA_FIN.TITULO_PAGAR t"
                                    " WHERE i.sequencial_titulo_pagar IN (SELECT sequencial_titulo_pagar"
                                    " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE sequencial_pagamento = ?1)"
                                    " AND t.sequencial_titulo_pagar = i.sequencial_titulo_pagar"
                                    " AND (i.retorno <> 'O' OR i.retorno IS NULL)"
                                    " AND p.sequencial_pagamento = i.sequencial_pagamento"
                                    " AND p.sequencial_pagamento <> ?1 AND p.situacao = 'E'"
                                    " ORDER BY i.sequencial_titulo_pagar, p.sequencial_pagamento")) {
        sqlite3_bind_double(enviado_, 2, pagamento);
        for (sqlite3_stmt* s : {titulos_, liquidados_, enviados_}) sqlite3_bind_double(s, 1, pagamento);
    }
    ~Verificacao() {
        for (sqlite3_stmt* s : {liquidado_, enviado_, validaDocumentos_, pessoa_, titulos_, liquidados_, enviados_})
            sqlite3_finalize(s);
    }

    // The run's reads at its mark: the batch's titles in their keys' order,
    // as it locks them, then those settled or sent in another batch since
    // the check pass.
    void NaMarca() {
        double titulos = 0;
        while (sqlite3_step(titulos_) == SQLITE_ROW) titulos += sqlite3_column_double(titulos_, 0);
        sqlite3_reset(titulos_);
        benchmark::DoNotOptimize(titulos);
        for (sqlite3_stmt* s : {liquidados_, enviados_}) {
            while (sqlite3_step(s) == SQLITE_ROW) ++Problemas;
            sqlite3_reset(s);
        }
    }

protected:
    int Recusas(const Item& i) override { return Conta(liquidado_, i) + Conta(enviado_, i); }
    bool ValidaDocumentos() override {
        const bool valida = sqlite3_step(validaDocumentos_) == SQLITE_ROW && Texto(validaDocumentos_, 0) == "1";
        sqlite3_reset(validaDocumentos_);
        return valida;
    }
    bool Fisica(const Item& i) override {
        sqlite3_bind_double(pessoa_, 1, i.N(codigo_fornecedor));
        const bool fisica = sqlite3_step(pessoa_) == SQLITE_ROW && Texto(pessoa_, 0) == "F";
        sqlite3_reset(pessoa_);
        return fisica;
    }

private:
    static int Conta(sqlite3_stmt* s, const Item& i) {
        sqlite3_bind_double(s, 1, i.N(sequencial_titulo_pagar));
        int linhas = 0;
        while (sqlite3_step(s) == SQLITE_ROW) ++linhas;
        sqlite3_reset(s);
        return linhas;
    }
    sqlite3_stmt *liquidado_, *enviado_, *validaDocumentos_, *pessoa_, *titulos_, *liquidados_, *enviados_;
};


// The floor's run: the one read, the check pass, the file written, read
// back and checked, and put in its place; what it wrote is returned. Not
// inlined, so that a profile counts it apart from its set-up.
[[gnu::noinline]] QByteArray RemessaDoPiso(sqlite3* db, sqlite3_stmt* todos, sqlite3_stmt* lotes, const int* colunas,
                                           Verificacao& verificacao, const Empresa& e, Itens& fetch, Lotes& doPagamento,
                                           const QByteArray& temporario, const QString& caminho) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);  // one read of the database, as the run's
    doPagamento.Le(lotes);
    fetch.Limpa();
    qint64 total = 0;
    for (size_t linha = 0; sqlite3_step(todos) == SQLITE_ROW; ++linha) {  // the one fetch and the check pass
        fetch.Acrescenta(todos, colunas);
        const Item i{&fetch, linha};
        if (linha == 0) verificacao.Pagamento(e, i);
        verificacao.DoItem(i, e);
        doPagamento.Acrescenta(i, linha);
        total += EmCentavos(i.N(valor_bruto));
    }
    sqlite3_reset(todos);
    benchmark::DoNotOptimize(total);

    const QByteArray escrito = EscreveArquivo(fetch, doPagamento, e, temporario);
    verificacao.NaMarca();
    QFile::remove(caminho);
    QFile::rename(QString::fromLocal8Bit(temporario), caminho);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return escrito;
}

void BM_PisoRemessa(benchmark::State& state) {
    Fixture& f = Shared();
    const int itens = int(state.range(0));
    f.Prepara(itens);
    THostEnvioPagamento host;
    if (!host.Posiciona(itens)) return state.SkipWithError("batch not found");
    sqlite3* db = f.piso;
    const Empresa e = EmpresaDoPagamento(host);

    sqlite3_stmt* todos = PreparaPiso(db, TextoDoPiso("Arquivo"));
    sqlite3_stmt* lotes = PreparaPiso(db, TextoDoPiso("Lote"));
    for (sqlite3_stmt* s : {todos, lotes}) {
        Liga(s, ":SEQUENCIAL_PAGAMENTO", double(itens));
        Liga(s, ":DATA_PAGAMENTO", e.dataPagamento);
    }
    int colunas[NumeroDeColunas];
    for (int c = 0; c < NumeroDeColunas; ++c) colunas[c] = Coluna(todos, NomesDasColunas[c]);
    Verificacao verificacao(db, double(itens));

    const QString caminho = f.pasta.filePath(QStringLiteral("PISO.REM"));
    const QByteArray temporario = (caminho + QStringLiteral(".tmp")).toLocal8Bit();
    Problemas = 0;
    QByteArray escrito;
    Itens fetch;
    Lotes doPagamento;
    for (auto _ : state)
        escrito = RemessaDoPiso(db, todos, lotes, colunas, verificacao, e, fetch, doPagamento, temporario, caminho);
    for (sqlite3_stmt* s : {todos, lotes}) sqlite3_finalize(s);
    const auto run = ArquivoDaRemessa.find(itens);
    const std::string diferenca = run == ArquivoDaRemessa.end() ? "the run left no file" : PrimeiraDiferenca(escrito, run->second);
    if (Problemas) state.SkipWithError("the floor found faults in the batch or in its file");
    else if (!diferenca.empty()) {
        std::fprintf(stderr, "BM_PisoRemessa/%d: the floor's file is not the run's: %s\n", itens, diferenca.c_str());
        state.SkipWithError(("the floor's file is not the run's: " + diferenca.substr(0, diferenca.find(':'))).c_str());
    }
    state.counters["items/s"] = benchmark::Counter(double(itens), benchmark::Counter::kIsIterationInvariantRate);
}

// Prints, after the run, each size's time beside its floor, the cost of
// 100,000 items against 10,000, and the memory of a million items.
class RemessaReporter : public RoundsReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (int itens : Tamanhos) PrintRatio("BM_RemessaBradescoCNAB240", "BM_PisoRemessa", itens, "items", 1.3);
        PrintGrowth("BM_RemessaBradescoCNAB240", 10000, 100000, 10.5);
        if (ResidentePico > 0)
            std::printf("%d items: resident %.0f MB at the peak, %.0f MB before; %.0f bytes an item (at most 400)\n",
                        MaiorArquivo, ResidentePico, ResidenteAntes,
                        (ResidentePico - ResidenteAntes) * 1024 * 1024 / MaiorArquivo);
        if (const std::vector<double> recusa = Times("BM_RemessaBradescoCNAB240", Milhao); !recusa.empty())
            std::printf("%d items: refused in %.2f s of CPU (at most 5)\n", Milhao, recusa.front() / 1000);
        PrintLoad();
    }
};

}  // namespace

int main(int argc, char** argv) {
    RegisterRounds("BM_RemessaBradescoCNAB240", BM_RemessaBradescoCNAB240, "BM_PisoRemessa", BM_PisoRemessa,
                   {Tamanhos[0], Tamanhos[1]}, [](benchmark::internal::Benchmark* b, int itens) {
                       b->Iterations(itens >= 100000 ? 1 : 5);
                   });
    RegisterOnce("BM_RemessaBradescoCNAB240", BM_RemessaBradescoCNAB240, MaiorArquivo, 1);
    RegisterOnce("BM_RemessaBradescoCNAB240", BM_RemessaBradescoCNAB240, Milhao, 1);
    RemessaReporter reporter;
    return RunQtBenchmarks(argc, argv, reporter);
}
