#pragma once
// What a test plants at a name the library writes: a link to a file
// outside, a FIFO nobody reads, a device, and a folder on a disk of a few
// kilobytes, full or about to be. Mounting the small disk and making a
// device need root: a test asks whether it got them and skips without.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

enum class TEntradaPlantada { Link, Fifo, Dispositivo };

inline const char* Nome(TEntradaPlantada e) {
    switch (e) {
    case TEntradaPlantada::Link: return "a link to a file outside";
    case TEntradaPlantada::Fifo: return "a FIFO nobody reads";
    case TEntradaPlantada::Dispositivo: return "a device";
    }
    return "";
}

// False when the system does not allow it (a device without root).
inline bool Planta(TEntradaPlantada e, const QString& caminho, const QString& alvoDoLink) {
    const QByteArray nome = QFile::encodeName(caminho);
    switch (e) {
    case TEntradaPlantada::Link: return QFile::link(alvoDoLink, caminho);
    case TEntradaPlantada::Fifo: return ::mkfifo(nome.constData(), 0600) == 0;
    case TEntradaPlantada::Dispositivo: return ::mknod(nome.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // as /dev/null
    }
    return false;
}

// A tmpfs of 64 KiB.
class TDiscoPequeno {
public:
    TDiscoPequeno() {
        montado_ = dir_.isValid() &&
                   ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    }
    ~TDiscoPequeno() {
        if (montado_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    TDiscoPequeno(const TDiscoPequeno&) = delete;
    TDiscoPequeno& operator=(const TDiscoPequeno&) = delete;

    bool Montado() const { return montado_; }
    QDir Pasta() const { return QDir(dir_.path()); }
    // Fills the disk to its last byte; nothing when it was not mounted.
    void Enche() {
        if (!montado_) return;
        const int fd = ::open(QFile::encodeName(Pasta().filePath(QStringLiteral("enchimento"))).constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const QByteArray bloco(4096, 'x');
        while (fd >= 0 && ::write(fd, bloco.constData(), size_t(bloco.size())) > 0) {
        }
        while (fd >= 0 && ::write(fd, bloco.constData(), 1) > 0) {
        }
        if (fd >= 0) ::close(fd);
    }
    // What the disk holds besides its filling.
    QStringList Entradas() const {
        QStringList e = Pasta().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        e.removeOne(QStringLiteral("enchimento"));
        return e;
    }

private:
    QTemporaryDir dir_;
    bool montado_ = false;
};
