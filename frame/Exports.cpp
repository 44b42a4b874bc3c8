// The export table: the procedures the host finds by name. Each forwards
// its arguments unchanged; whatever the body raises reaches the host.

#include "frame/Tarvelo.h"

#define TARVELO_EXPORT extern "C" __attribute__((visibility("default")))

TARVELO_EXPORT void DBSync(void*, void* handle, void*) {
    Tarvelo::DBSync(static_cast<const TarveloHostConnection*>(handle));
}

TARVELO_EXPORT void LibExit() { Tarvelo::LibExit(); }
