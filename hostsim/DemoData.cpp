#include "hostsim/DemoData.h"

#include "hostsim/HostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

QByteArray DemoLogo() {
    QImage logo(146, 47, QImage::Format_RGB32);
    logo.fill(QColor(0, 51, 102));
    QPainter p(&logo);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("MORVENT"));
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    logo.save(&buffer, "PNG");
    return png;
}

}  // namespace

void FillDemoData(THostDatabase& db) {
    db.Exec("INSERT INTO TORVA.CONFIG_TORVA (VALIDAR_CNPJ_CPF, PLANO_CONTAS_UNIFICADO) VALUES (1, 0)");
    // The logo goes in as a bound blob, through the host's own statement.
    TDatabase host(QStringLiteral("Demo_Host"));
    const TarveloHostConnection connection = db.Connection();
    host.AdoptHandle(&connection);
    TQuery company(QStringLiteral("Demo_Host"));
    company.SQL.Add("INSERT INTO TORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO)");
    company.SQL.Add("VALUES (1, 'Morvent Indústria e Comércio Ltda', :logo)");
    company.ParamByName("logo").SetValue(DemoLogo());
    company.ExecSQL();
}
