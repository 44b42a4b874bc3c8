// The library's start-up runs when the host loads it; what the application
// object still owns goes when the host unloads it.

#include "frame/Tarvelo.h"
#include "platform/ui/Form.h"
#include "platform/report/QuickRep.h"
#include "platform/ui/Interaction.h"

#include <cstdio>

namespace {

[[gnu::constructor]] void LoadTimeEntry() {
    InstallScriptedInteractionFromEnvironment();
    // Without a user to look, a preview only says what it would show.
    if (qEnvironmentVariableIsSet("TARVELO_SCRIPTED_ANSWERS"))
        SetReportPreviewer([](TQuickRep& report) {
            std::printf("[preview] %s: %d page(s)\n", qPrintable(report.ReportTitle), report.PageCount());
        });
    Tarvelo::LibInit();
}

[[gnu::destructor]] void UnloadEntry() { Application().Shutdown(); }

}  // namespace
