#include "hostsim/DemoData.h"

#include "hostsim/HostDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include "platform/core/Exceptions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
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

void RunDemoScript(THostDatabase& db, const QString& resource) {
    QFile script(resource);
    if (!script.open(QIODevice::ReadOnly)) throw EInOutError(QStringLiteral("Dados de demonstração não encontrados: %1").arg(resource));
    db.Exec(QString::fromUtf8(script.readAll()));
}

}  // namespace

QString DemoRemittanceFolder(const QString& bankFilesFolder) { return bankFilesFolder + QStringLiteral("/remessa/"); }

void FillDemoData(THostDatabase& db, const QString& bankFilesFolder) {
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
    RunDemoScript(db, QStringLiteral(":/hostsim/demo/pagamentos.sql"));
    RunDemoScript(db, QStringLiteral(":/hostsim/demo/ocorrencias.sql"));
    RunDemoScript(db, QStringLiteral(":/hostsim/demo/creditos.sql"));
    RunDemoScript(db, QStringLiteral(":/hostsim/demo/cheques.sql"));
    RunDemoScript(db, QStringLiteral(":/hostsim/demo/impressos.sql"));

    const QString remessa = DemoRemittanceFolder(bankFilesFolder);
    const QString retorno = bankFilesFolder + QStringLiteral("/retorno/");
    QDir().mkpath(remessa);
    QDir().mkpath(retorno);
    TQuery folders(QStringLiteral("Demo_Host"));
    folders.SQL.Add("UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
    folders.SQL.Add("   SET DIRETORIO_ARQUIVO_REMESSA = :remessa, DIRETORIO_ARQUIVO_RETORNO = :retorno");
    folders.ParamByName("remessa").SetAsString(remessa);
    folders.ParamByName("retorno").SetAsString(retorno);
    folders.ExecSQL();
}
