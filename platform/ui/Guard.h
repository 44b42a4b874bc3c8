#pragma once
// Every event handler of the library's forms runs through Guarded: an
// exception goes to the application's exception handler, the silent abort
// goes nowhere, and nothing crosses the Qt event loop. The create handler
// is the one left to its caller (CreateForm).

#include "platform/core/Exceptions.h"

#include <functional>

// The application's exception handler; shows the message unless replaced.
// A handler that raises in turn gives a plain box with both messages.
void HandleException(const std::exception& error) noexcept;
void SetExceptionHandler(std::function<void(const std::exception&)> handler);

template <typename F>
void Guarded(F&& handler) {
    try {
        handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(Exception(QStringLiteral("Erro desconhecido")));
    }
}
