#pragma once
// The host's payment dispatch: the dispatch form and the confirmation form
// with their queries, opened and positioned on a batch as the host does
// before it calls a remittance export.

#include "frame/CheckCGC.h"
#include "frame/CheckCPF.h"
#include "host/U_Enviar_Pagamento_Banco.h"
#include "platform/db/Query.h"
#include "platform/ui/Interaction.h"

#include <memory>

// The design text of one of the host's queries.
QString HostQueryText(const QString& name);

class THostEnvioPagamento {
public:
    // The batches of a situation: 'A' approved, 'E' sent.
    explicit THostEnvioPagamento(const QString& situacao = QStringLiteral("A"));

    // The batch becomes the current row of Q_Pagamento and Q_Parametro is
    // opened on its account; false when the situation lists no such batch.
    bool Posiciona(double sequencialPagamento);

    TF_Enviar_Pagamento_Banco Envio;
    TF_Enviar_Pagamento_Banco_Senha Senha;

private:
    TQuery pagamento_, titulo_, parametro_, arquivo_, remessa_, lote_;
    TOpenDialog dialogo_;
    TCheckCGC cgc_;
    TCheckCPF cpf_;
};
