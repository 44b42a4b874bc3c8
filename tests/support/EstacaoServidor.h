#pragma once
// Another workstation on the database server: a child process whose
// library is bound to a session of its own, as two workstations are two
// processes with a session each.

#include "hostsim/HostServer.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/TarveloHostConnection.h"

#include <cstdio>
#include <fcntl.h>
#include <libpq-fe.h>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

// One signal through a pipe, between processes.
struct TSinal {
    int fds[2] = {-1, -1};
    TSinal() { EXPECT_EQ(::pipe(fds), 0); }
    ~TSinal() {
        for (const int fd : fds) ::close(fd);
    }
    TSinal(const TSinal&) = delete;
    TSinal& operator=(const TSinal&) = delete;
    void Da() const { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
    void Espera() const {
        char c = 0;
        EXPECT_EQ(::read(fds[0], &c, 1), 1);
    }
};

// The job in a child process, the library let go of this process's session
// and bound to a new one: the child exits 0 when the job ran, 1 when it was
// cancelled (EAbort), 2 on an error, told on stderr.
inline pid_t NaOutraEstacao(TDatabase& database, THostServerDatabase& server, const std::function<void()>& job) {
    std::fflush(nullptr);
    const pid_t filho = ::fork();
    if (filho != 0) return filho;
    // The parent's session is the parent's: what letting it go would say on it (the statements it
    // keeps deallocated) goes nowhere.
    const int nada = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::dup2(nada, PQsocket(server.Handle()));
    ::close(nada);
    database.DetachHandle();
    const TarveloHostConnection propria{"postgresql", server.NewSession()};
    database.AdoptHandle(&propria);
    int fim = 2;
    try {
        job();
        fim = 0;
    } catch (const EAbort&) {
        fim = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    std::fflush(nullptr);
    std::_Exit(fim);  // the parent's database and sessions are the parent's to close
}

// How the child ended: its exit code, -1 when a signal killed it.
inline int Fim(pid_t filho) {
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}
