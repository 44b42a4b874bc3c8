#pragma once
/* The host's open database connection, as the host hands it to DBSync.
   The library borrows the handle and never closes it. */

#ifdef __cplusplus
extern "C" {
#endif

struct TarveloHostConnection {
    const char* driver; /* "sqlite3" or "postgresql" */
    void* handle;       /* the native handle: a sqlite3* or a PGconn* */
};

#ifdef __cplusplus
}
#endif
