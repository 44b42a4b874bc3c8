#include "platform/textprint/RawPrinter.h"

#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/ui/Interaction.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

void Spooler(const QString& fila, const QByteArray& bytes) {
    QStringList argumentos;
    if (!fila.isEmpty()) argumentos << QStringLiteral("-d") << fila;
    argumentos << QStringLiteral("-o") << QStringLiteral("raw");
    QProcess lp;
    lp.start(QStringLiteral("lp"), argumentos);
    if (!lp.waitForStarted())
        throw EInOutError(QStringLiteral("O spooler de impressão (lp) não pôde ser iniciado: verifique se o CUPS está instalado."));
    lp.write(bytes);
    lp.closeWriteChannel();
    if (!lp.waitForFinished(60000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
        throw EInOutError(QStringLiteral("O spooler recusou a impressão na fila \"%1\": %2")
                              .arg(fila, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
}

QString Causa() { return QString::fromLocal8Bit(std::strerror(errno)); }

// `quando` says how long it was waited on, if it was.
[[noreturn]] void NaoRespondeu(const QString& caminho, const QString& quando = {}) {
    throw EInOutError(QStringLiteral("A impressora \"%1\" não respondeu%2: verifique se está ligada, com papel e conectada, "
                                     "e imprima novamente.")
                          .arg(caminho, quando));
}

bool TentaDeNovo(const QString& caminho) {
    return MessageDlg(QStringLiteral("A impressora \"%1\" não respondeu: verifique o papel e a conexão. Tentar novamente?")
                          .arg(caminho),
                      TMsgDlgType::mtConfirmation, mbYesNo) == mrYes;
}

// A reader gone away is an error of the write, not a signal that ends the host.
class TSemSigpipe {
public:
    TSemSigpipe() {
        sigset_t sigpipe;
        sigemptyset(&sigpipe);
        sigaddset(&sigpipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &sigpipe, &anterior_);
    }
    ~TSemSigpipe() {
        sigset_t sigpipe;
        sigemptyset(&sigpipe);
        sigaddset(&sigpipe, SIGPIPE);
        const timespec agora{};
        while (sigtimedwait(&sigpipe, nullptr, &agora) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &anterior_, nullptr);
    }
    TSemSigpipe(const TSemSigpipe&) = delete;
    TSemSigpipe& operator=(const TSemSigpipe&) = delete;

private:
    sigset_t anterior_{};
};

bool SobDev(const QByteArray& resolvido) { return resolvido == "/dev" || resolvido.startsWith("/dev/"); }

// The name with every link on its path followed; empty, errno set, when a
// part of it is not there.
QByteArray Resolvido(const QByteArray& nome) {
    char resolvido[PATH_MAX];
    return ::realpath(nome.constData(), resolvido) ? QByteArray(resolvido) : QByteArray();
}

// A device, or a link to one, is opened only when it is there: a printer
// unplugged or a link whose target is gone must not become a plain file
// that takes the job. The name is resolved whole, so that a folder's link
// into /dev is a device's name too. A name in an ordinary folder is a print
// file, made when missing, never through a link.
int AbreDispositivo(const QString& caminho) {
    const int escrita = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
    const QByteArray nome = QFile::encodeName(caminho);
    if (const QByteArray existente = Resolvido(nome); !existente.isEmpty())
        return ::open(existente.constData(), escrita | (SobDev(existente) ? 0 : O_NOFOLLOW));
    if (errno != ENOENT) return -1;
    struct stat info {};
    const QFileInfo arquivo(caminho);
    const QByteArray pasta = Resolvido(QFile::encodeName(arquivo.absolutePath()));
    if (pasta.isEmpty()) return -1;
    if (::lstat(nome.constData(), &info) == 0 || SobDev(pasta)) {
        errno = ENOENT;
        return -1;
    }
    return ::open((pasta + '/' + QFile::encodeName(arquivo.fileName())).constData(), escrita | O_CREAT | O_NOFOLLOW, 0666);
}

// Opened and written without blocking, so that a device that takes nothing
// for the wait given is reported instead of holding the cashier.
void Dispositivo(const QString& caminho, const QByteArray& bytes, std::chrono::milliseconds espera) {
    const int fd = AbreDispositivo(caminho);
    // ENXIO: a FIFO nobody reads, a port with no printer on it.
    if (fd < 0 && errno == ENXIO) NaoRespondeu(caminho);
    if (fd < 0) throw EInOutError(QStringLiteral("A impressora \"%1\" não pôde ser aberta: %2").arg(caminho, Causa()));
    const TSemSigpipe semSigpipe;
    QDeadlineTimer prazo(espera);
    bool esperou = false;
    for (qsizetype escritos = 0; escritos < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + escritos, size_t(bytes.size() - escritos));
        if (n > 0) {
            escritos += n;
            prazo.setRemainingTime(espera);
            esperou = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            const QString causa = Causa();
            ::close(fd);
            throw EInOutError(QStringLiteral("A impressora \"%1\" não aceitou a impressão: %2").arg(caminho, causa));
        }
        if (prazo.hasExpired()) {
            // A printer waiting for a leaf or for paper goes on once a person sees to it.
            if (TentaDeNovo(caminho)) {
                prazo.setRemainingTime(espera);
                continue;
            }
            ::close(fd);
            NaoRespondeu(caminho, QStringLiteral(" em %1 segundos").arg(FloatToStr(espera.count() / 1000.0)));
        }
        // A driver that cannot be waited on says it is ready when it is not.
        if (esperou) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pollfd pronto{fd, POLLOUT, 0};
        ::poll(&pronto, 1, int(prazo.remainingTime()));
        esperou = true;
    }
    if (::close(fd) != 0 && errno != EINTR)
        throw EInOutError(QStringLiteral("A impressora \"%1\" não aceitou a impressão: %2").arg(caminho, Causa()));
}

}  // namespace

void SendRaw(const QString& impressora, const QByteArray& bytes, std::chrono::milliseconds espera) {
    if (impressora.trimmed().isEmpty())
        throw EInOutError(QStringLiteral("Nenhuma impressora matricial foi definida: informe-a em TARVELO_PRINTER "
                                         "ou em Name da seção [Printer] de tarvelo.ini."));
    if (impressora.startsWith(QStringLiteral("lp:"))) return Spooler(impressora.mid(3), bytes);
    Dispositivo(impressora, bytes, espera);
}
