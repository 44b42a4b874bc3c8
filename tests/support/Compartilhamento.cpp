#include "support/Compartilhamento.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TCompartilhamento Atual = TCompartilhamento::Local;

using TLink = int (*)(const char*, const char*);

TLink Proprio() {
    static const auto proprio = reinterpret_cast<TLink>(dlsym(RTLD_NEXT, "link"));
    return proprio;
}

}  // namespace

void SimulaCompartilhamento(TCompartilhamento compartilhamento) { Atual = compartilhamento; }

// The file layer's link() comes here before the system's.
extern "C" int link(const char* de, const char* para) noexcept {
    switch (Atual) {
    case TCompartilhamento::SmbSemLinks:
    case TCompartilhamento::SemPassoUnico: errno = EOPNOTSUPP; return -1;
    case TCompartilhamento::NfsRespostaPerdida:
        if (Proprio()(de, para) != 0) return -1;
        errno = EEXIST;  // the retried call finds what the first made
        return -1;
    case TCompartilhamento::Local:
    case TCompartilhamento::Nfs: break;
    }
    return Proprio()(de, para);
}

// renameat2()'s flags: NFS takes none; the SMB client takes RENAME_NOREPLACE
// as its own look-up of the name, then a rename that replaces, the server
// never asked; another client's file may come between the two.
extern "C" int renameat2(int de, const char* velho, int para, const char* novo, unsigned int flags) noexcept {
    using TRenameat2 = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto proprio = reinterpret_cast<TRenameat2>(dlsym(RTLD_NEXT, "renameat2"));
    switch (Atual) {
    case TCompartilhamento::Nfs:
    case TCompartilhamento::NfsRespostaPerdida:
        if (flags == 0) break;
        errno = EINVAL;
        return -1;
    case TCompartilhamento::SmbSemLinks:
    case TCompartilhamento::SemPassoUnico: {
        if (!(flags & RENAME_NOREPLACE)) break;
        struct stat estado {};
        if (::fstatat(para, novo, &estado, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return -1;
        }
        ::usleep(1000);  // the look-up's reply on its way back
        return ::renameat(de, velho, para, novo);
    }
    case TCompartilhamento::Local: break;
    }
    return proprio(de, velho, para, novo, flags);
}

// open()'s exclusive creation, where the share has none, of the file layer's claims.
extern "C" int open(const char* caminho, int opcoes, ...) {
    using TOpen = int (*)(const char*, int, ...);
    static const auto proprio = reinterpret_cast<TOpen>(dlsym(RTLD_NEXT, "open"));
    mode_t modo = 0;
    if (opcoes & O_CREAT) {
        va_list argumentos;
        va_start(argumentos, opcoes);
        modo = mode_t(va_arg(argumentos, int));
        va_end(argumentos);
    }
    const size_t n = std::strlen(caminho);
    if (Atual == TCompartilhamento::SemPassoUnico && (opcoes & O_EXCL) && n > 5 && std::strcmp(caminho + n - 5, ".nome") == 0) {
        errno = EINVAL;
        return -1;
    }
    return proprio(caminho, opcoes, modo);
}
