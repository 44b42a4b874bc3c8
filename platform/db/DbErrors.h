#pragma once
// What every driver tells of a database that another user's work holds.

#include <QString>

// The server's or the engine's reason, said as the user's next step.
inline QString BusyDatabaseMessage(const QString& reason) {
    return QStringLiteral("O banco de dados está ocupado por outra operação (%1): tente novamente quando ela terminar.").arg(reason);
}
