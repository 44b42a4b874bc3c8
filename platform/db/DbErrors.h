#pragma once
// What every driver tells of a database that another user's work holds.

#include "platform/core/Exceptions.h"

#include <QString>

// The session to the server lost: what the statement did, a commit's
// outcome among it, only the server knows.
class EConnectionLost : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// The server's or the engine's reason, said as the user's next step.
inline QString BusyDatabaseMessage(const QString& reason) {
    return QStringLiteral("O banco de dados está ocupado por outra operação (%1): tente novamente quando ela terminar.").arg(reason);
}

inline QString ConnectionLostMessage(const QString& reason) {
    return QStringLiteral("A conexão com o servidor do banco de dados caiu (%1): não se sabe se o último comando foi gravado. "
                          "Verifique a rede e o servidor e tente novamente.").arg(reason);
}

// A statement the server stopped at the time it allows one.
inline QString TimeoutMessage(const QString& reason) {
    return QStringLiteral("O comando passou do tempo que o servidor permite a um comando e foi interrompido (%1): nada dele "
                          "foi gravado. Tente novamente; se voltar a acontecer, peça ao administrador do banco de dados para "
                          "rever o tempo-limite da sessão (statement_timeout).").arg(reason);
}
