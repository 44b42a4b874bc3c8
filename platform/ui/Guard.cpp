#include "platform/ui/Guard.h"

#include "platform/ui/Interaction.h"

namespace {

std::function<void(const std::exception&)>& Handler() {
    static std::function<void(const std::exception&)> handler;
    return handler;
}

}  // namespace

void HandleException(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error)) return;
    if (Handler()) {
        Handler()(error);
        return;
    }
    Interaction().Message(ExceptionMessage(error), TMsgDlgType::mtError, mbOK);
}

void SetExceptionHandler(std::function<void(const std::exception&)> handler) { Handler() = std::move(handler); }
