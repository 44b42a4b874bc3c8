#pragma once
// What the server's benches share: the server they run on, a job's and its
// floor's wall time and round trips taken round after round, and the lines
// they print. A round trip's latency on a network is simulated: each adds
// its 0.5 ms to the wall time measured on the local socket.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <libpq-fe.h>
#include <vector>

constexpr double LatenciaMs = 0.5;  // a round trip on a company's network

// The server's libpq connection string: the argument "--server=..." or
// TARVELO_TEST_SERVER, as scripts/with-test-server sets it; empty when
// there is neither, and the bench is skipped.
inline QString Servidor(int argc, char** argv) {
    for (int a = 1; a < argc; ++a)
        if (std::strncmp(argv[a], "--server=", 9) == 0) return QString::fromUtf8(argv[a] + 9);
    return qEnvironmentVariable("TARVELO_TEST_SERVER");
}

// A whole number given as "--NAME=N", or the default.
inline int Argumento(int argc, char** argv, const char* nome, int padrao) {
    const std::string prefixo = std::string("--") + nome + "=";
    for (int a = 1; a < argc; ++a)
        if (std::strncmp(argv[a], prefixo.c_str(), prefixo.size()) == 0) return std::atoi(argv[a] + prefixo.size());
    return padrao;
}

inline int SemServidor(const char* bench) {
    std::printf("%s: skipped, no PostgreSQL server: give its libpq connection string as --server=... or in"
                " TARVELO_TEST_SERVER (scripts/with-test-server sets it)\n", bench);
    return 0;
}

// A run's wall time and the round trips it made.
struct TMedida {
    double ms = 0;
    std::uint64_t idasEVoltas = 0;
    double ComLatencia() const { return ms + double(idasEVoltas) * LatenciaMs; }
};

// One run timed on the clock; the run returns its round trips.
inline TMedida Cronometra(const std::function<std::uint64_t()>& run) {
    const auto inicio = std::chrono::steady_clock::now();
    const std::uint64_t idas = run();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count(), idas};
}

// The fastest of the rounds so far.
inline void Guarda(TMedida& melhor, const TMedida& rodada) {
    if (melhor.ms == 0 || rodada.ms < melhor.ms) melhor = rodada;
}

// The job beside its floor: round trips a unit, wall time without and with
// the network's latency, and the ratios beside their targets; false when a
// target is missed.
inline bool Imprime(const char* job, int unidades, const char* unidade, const TMedida& run, const TMedida& piso,
                    double idasPorUnidade, double razaoComLatencia) {
    const double idas = double(run.idasEVoltas) / unidades, idasPiso = double(piso.idasEVoltas) / unidades;
    const double razao = run.ms / piso.ms, razaoLatencia = run.ComLatencia() / piso.ComLatencia();
    std::printf("%s, %d %ss:\n", job, unidades, unidade);
    std::printf("  round trips: %llu, %.4f a %s (floor %llu, %.4f; at most %.2f)\n",
                static_cast<unsigned long long>(run.idasEVoltas), idas, unidade,
                static_cast<unsigned long long>(piso.idasEVoltas), idasPiso, idasPorUnidade);
    std::printf("  wall: %.1f ms, floor %.1f ms, ratio %.2f\n", run.ms, piso.ms, razao);
    std::printf("  wall with %.1f ms a round trip added: %.1f ms, floor %.1f ms, ratio %.2f (at most %.1f)\n", LatenciaMs,
                run.ComLatencia(), piso.ComLatencia(), razaoLatencia, razaoComLatencia);
    return idas <= idasPorUnidade && razaoLatencia <= razaoComLatencia;
}

// The floor's own round trips: what it sent, in a pipeline, and one wait
// for the server's answers.
class Pipeline {
public:
    explicit Pipeline(PGconn* conn) : conn_(conn) { PQenterPipelineMode(conn_); }
    ~Pipeline() { PQexitPipelineMode(conn_); }

    void Envia(const char* sql, std::initializer_list<const char*> valores) {
        const std::vector<const char*> v(valores);
        if (!PQsendQueryParams(conn_, sql, int(v.size()), nullptr, v.data(), nullptr, nullptr, 0)) Falha("send");
        ++enviados_;
    }
    // The answers, one result a statement, after one round trip.
    std::vector<PGresult*> Respostas() {
        PQpipelineSync(conn_);
        ++IdasEVoltas;
        std::vector<PGresult*> respostas;
        while (int(respostas.size()) < enviados_) {
            PGresult* r = PQgetResult(conn_);
            if (!r) continue;  // the end of one statement's results
            const ExecStatusType status = PQresultStatus(r);
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Falha(PQresultErrorMessage(r));
            respostas.push_back(r);
        }
        for (bool sync = false; !sync;)  // past the last statement's end, the sync's answer
            if (PGresult* r = PQgetResult(conn_)) {
                sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
                PQclear(r);
            }
        enviados_ = 0;
        return respostas;
    }

    static inline std::uint64_t IdasEVoltas = 0;

private:
    [[noreturn]] static void Falha(const char* motivo) {
        std::fprintf(stderr, "floor: %s\n", motivo);
        std::exit(2);
    }
    PGconn* conn_;
    int enviados_ = 0;
};
