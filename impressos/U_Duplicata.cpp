#include "impressos/U_Duplicata.h"

#include "frame/U_RotinasBD.h"
#include "platform/db/Query.h"

void MarcaDuplicataImpressa(double sequencialTituloReceber) {
    auto q = NovaQuery({"update TORVA_FIN.TITULO_RECEBER tr set situacao_duplicata = 'I'",
                        "where tr.sequencial_titulo_receber = :p_sequencial_titulo_receber",
                        "and tr.situacao_duplicata = 'G'"});
    q->ParamByName("p_sequencial_titulo_receber").SetAsFloat(sequencialTituloReceber);
    q->ExecSQL();
}
