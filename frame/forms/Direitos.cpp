#include "frame/forms/Direitos.h"

#include "frame/U_RotinasBD.h"
#include "platform/db/Query.h"

TDireitos LeDireitos() {
    auto q = NovaQuery({"SELECT NVL(torva.pkg_torva.get_NO_INSERT,0) NO_INSERT, NVL(torva.pkg_torva.get_NO_UPDATE,0) "
                        "NO_UPDATE, NVL(torva.pkg_torva.get_NO_DELETE,0) NO_DELETE from DUAL"});
    q->Open();
    const auto negado = [&](const char* coluna) { return q->FieldByName(coluna).AsInteger() == 1; };
    return {negado("NO_INSERT"), negado("NO_UPDATE"), negado("NO_DELETE")};
}
