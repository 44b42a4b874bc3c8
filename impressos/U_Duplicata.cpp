#include "impressos/U_Duplicata.h"

#include "frame/U_RotinasBD.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

void MarcaDuplicatasImpressas(const QList<double>& titulos) {
    auto q = NovaQuery({"update TORVA_FIN.TITULO_RECEBER tr set situacao_duplicata = 'I'",
                        "where tr.sequencial_titulo_receber = :p_sequencial_titulo_receber",
                        "and tr.situacao_duplicata = 'G'"});
    TDatabase& db = q->Database();
    const bool propria = !db.InTransaction();
    if (propria) db.StartTransaction();
    try {
        for (const double titulo : titulos) {
            q->ParamByName("p_sequencial_titulo_receber").SetAsFloat(titulo);
            q->ExecSQL();
        }
        if (propria) db.Commit();
    } catch (const EDatabaseError& e) {
        if (propria && db.InTransaction()) db.Rollback();
        throw EDatabaseError(QStringLiteral("As duplicatas foram impressas, mas não foram marcadas como impressas: %1").arg(e.Message()));
    }
}
