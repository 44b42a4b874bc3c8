// The library's start-up runs when the host loads it; what the application
// object still owns goes when the host unloads it.

#include "frame/Tarvelo.h"
#include "platform/ui/Form.h"
#include "platform/ui/Interaction.h"

namespace {

[[gnu::constructor]] void LoadTimeEntry() {
    InstallScriptedInteractionFromEnvironment();
    Tarvelo::LibInit();
}

[[gnu::destructor]] void UnloadEntry() { Application().Shutdown(); }

}  // namespace
