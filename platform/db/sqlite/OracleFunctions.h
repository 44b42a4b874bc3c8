#pragma once
// The Oracle functions the system's statements call, registered on a SQLite
// connection under their Oracle names.

struct sqlite3;

void RegisterOracleFunctions(sqlite3* db);
