#pragma once
// The folder as a network share's documented semantics have it, for the
// calls that give a name, in the test that links support/Compartilhamento.cpp:
// on SMB without links (a Windows server, or Samba without the Unix
// extensions) link() is refused, rename() replaces what holds the name, as
// it does on every share, and renameat2()'s RENAME_NOREPLACE is the client's
// own look-up before such a rename; on NFS link() is the server's, and its
// reply may be lost: the link made, the retried call told the name exists;
// renameat2() takes no flag. A share of no step the server decides alone
// makes no links and refuses an exclusive creation (EINVAL). A local disk
// is the system's own.

enum class TCompartilhamento { Local, Nfs, NfsRespostaPerdida, SmbSemLinks, SemPassoUnico };

void SimulaCompartilhamento(TCompartilhamento compartilhamento);

// The name of each, for a test's case.
inline const char* Nome(TCompartilhamento c) {
    switch (c) {
    case TCompartilhamento::Local: return "local";
    case TCompartilhamento::Nfs: return "nfs";
    case TCompartilhamento::NfsRespostaPerdida: return "nfs_resposta_perdida";
    case TCompartilhamento::SmbSemLinks: return "smb_sem_links";
    case TCompartilhamento::SemPassoUnico: return "sem_passo_unico";
    }
    return "";
}

inline constexpr TCompartilhamento Compartilhamentos[] = {TCompartilhamento::Local, TCompartilhamento::Nfs,
                                                          TCompartilhamento::NfsRespostaPerdida, TCompartilhamento::SmbSemLinks};
