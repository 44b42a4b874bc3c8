// The library's start-up runs when the host loads it; what the application
// object still owns goes when the host unloads it.

#include "frame/DeploymentSettings.h"
#include "frame/Tarvelo.h"
#include "platform/report/QuickRep.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Form.h"
#include "platform/ui/Interaction.h"

namespace {

[[gnu::constructor]] void LoadTimeEntry() {
    InstallScriptedInteractionFromEnvironment();
    // Without a user to look, a preview says what it would show and keeps
    // the report as PDF in the deployment's report folder, if it names one.
    if (qEnvironmentVariableIsSet("TARVELO_SCRIPTED_ANSWERS"))
        SetReportPreviewer([](TQuickRep& report) { PreviewUnattended(report, TDeploymentSettings::Load().ReportFolder); });
    Tarvelo::LibInit();
}

[[gnu::destructor]] void UnloadEntry() { Application().Shutdown(); }

}  // namespace
