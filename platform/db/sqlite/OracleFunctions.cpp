#include "platform/db/sqlite/OracleFunctions.h"

#include <sqlite3.h>

void RegisterOracleFunctions(sqlite3*) {}
