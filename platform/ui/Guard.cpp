#include "platform/ui/Guard.h"

#include "platform/ui/Interaction.h"

#include <QtGlobal>

namespace {

std::function<void(const std::exception&)>& Handler() {
    static std::function<void(const std::exception&)> handler;
    return handler;
}

// The last resort: a plain box, and if even that fails, the log; a handler
// that fails must not end the host.
void MostraSemFalhar(const QString& texto) noexcept {
    try {
        Interaction().Message(texto, TMsgDlgType::mtError, mbOK);
    } catch (...) {
        qCritical("%s", qUtf8Printable(texto));
    }
}

}  // namespace

void HandleException(const std::exception& error) noexcept {
    if (dynamic_cast<const EAbort*>(&error)) return;
    if (!Handler()) return MostraSemFalhar(ExceptionMessage(error));
    QString falha;
    try {
        Handler()(error);
        return;
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        falha = ExceptionMessage(e);
    } catch (...) {
        falha = QStringLiteral("Erro desconhecido");
    }
    MostraSemFalhar(ExceptionMessage(error) + QStringLiteral("\n\nAo mostrar este erro ocorreu outro:\n") + falha);
}

void SetExceptionHandler(std::function<void(const std::exception&)> handler) { Handler() = std::move(handler); }
