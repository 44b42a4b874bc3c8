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

// Moves every DATE column of every table in every schema by the days.
void MoveDates(THostDatabase& db, int days) {
    if (days == 0) return;
    QList<QStringList> tables;  // schema and name
    db.Query("SELECT SCHEMA, NAME FROM PRAGMA_TABLE_LIST WHERE TYPE = 'table' AND SCHEMA <> 'temp' AND NAME NOT LIKE 'sqlite%'",
             [&](const QStringList& row) { tables << row; });
    QStringList updates;
    for (const QStringList& table : tables) {
        QStringList moves;
        db.Query(QStringLiteral("SELECT NAME FROM PRAGMA_TABLE_INFO('%1', '%2') WHERE UPPER(TYPE) = 'DATE'").arg(table[1], table[0]),
                 [&](const QStringList& row) { moves << QStringLiteral("%1 = %1 + %2").arg(row[0]).arg(days); });
        if (!moves.isEmpty()) updates << QStringLiteral("UPDATE %1.%2 SET %3;").arg(table[0], table[1], moves.join(u", "));
    }
    db.Exec(updates.join(u'\n'));
}

int DemoDays() { return int(Date() - DemoDataDay()); }

}  // namespace

TDateTime DemoDataDay() { return EncodeDate(2026, 12, 15); }

TDateTime DemoDate(int year, int month, int day) { return EncodeDate(year, month, day) + DemoDays(); }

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
    MoveDates(db, DemoDays());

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
