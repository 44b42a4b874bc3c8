#include "hostsim/DemoData.h"

#include "frame/U_RotinasBD.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/HostStatements.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "remessa/registro/U_Registro.h"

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

QString ComZeros(qint64 valor, int largura) { return QStringLiteral("%1").arg(valor, largura, 10, QChar(u'0')); }

// A boleto's code (not a utility bill's) that states a due date.
bool VenceNoCodigo(const QString& codigo) {
    return codigo.size() == 44 && !codigo.startsWith(u'8') && codigo.mid(5, 4) != u"0000";
}

// The code with the factor given and its check digit; the bank, the
// currency, the amount and the free field kept.
QString ComFator(const QString& codigo, int fator) {
    const QString semDigito = codigo.left(5) + ComZeros(fator, 4) + codigo.mid(9);
    return semDigito.left(4) + QString::number(DVCodigoBarras(semDigito)) + semDigito.mid(5);
}

// The FEBRABAN typed line of a boleto's code: the free field in three
// fields with their digits, then the code's digit, factor and amount.
QString LinhaDoCodigo(const QString& codigo) {
    const auto campo = [](const QString& digitos) { return digitos + QString::number(Modulo10(digitos)); };
    return campo(codigo.left(4) + codigo.mid(19, 5)) + campo(codigo.mid(24, 10)) + campo(codigo.mid(34, 10)) + codigo.mid(4, 15);
}

QString CodigoDaLinha(const QString& linha) {
    return linha.left(4) + linha.mid(32, 15) + linha.mid(4, 5) + linha.mid(10, 10) + linha.mid(21, 10);
}

// The boletos are written for their due dates as on the data's day; moved,
// each one's factor, bar code, typed line and digit follow its due date,
// so that a bank reading them finds the date it is given.
void BoletosNoVencimento(const THostStatements& host) {
    THostQuery boletos(host);
    boletos.SQL.Add("SELECT M.ID_TITULO_PAGAR_MODALIDADE, NVL(M.DATA_VENCIMENTO_BOLETO, T.DATA_VENCIMENTO) VENCIMENTO,");
    boletos.SQL.Add("       M.FATOR_VENCIMENTO, M.DIGITO_CODIGO_BARRA, M.CODIGO_BANCO_FORNECEDOR, M.VALOR_DOCUMENTO,");
    boletos.SQL.Add("       M.CAMPO_LIVRE, M.CODIGO_BARRA_BOLETO, M.LINHA_DIGITAVEL_BOLETO");
    boletos.SQL.Add("  FROM TORVA_FIN.TITULO_PAGAR_MODALIDADE M, TORVA_FIN.TITULO_PAGAR T");
    boletos.SQL.Add(" WHERE T.SEQUENCIAL_TITULO_PAGAR = M.SEQUENCIAL_TITULO_PAGAR");
    boletos.SQL.Add("   AND NVL(M.DATA_VENCIMENTO_BOLETO, T.DATA_VENCIMENTO) IS NOT NULL");
    THostQuery ajuste(host);
    ajuste.SQL.Add("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE");
    ajuste.SQL.Add("   SET FATOR_VENCIMENTO = :fator, DIGITO_CODIGO_BARRA = :digito,");
    ajuste.SQL.Add("       CODIGO_BARRA_BOLETO = :codigo, LINHA_DIGITAVEL_BOLETO = :linha");
    ajuste.SQL.Add(" WHERE ID_TITULO_PAGAR_MODALIDADE = :id");
    for (boletos.Open(); !boletos.Eof(); boletos.Next()) {
        const int fator = FatorVencimento(boletos.FieldByName("VENCIMENTO").AsDateTime());
        QVariant fatorGuardado = boletos.FieldByName("FATOR_VENCIMENTO").Value(), digito = boletos.FieldByName("DIGITO_CODIGO_BARRA").Value();
        QString codigo = boletos.FieldByName("CODIGO_BARRA_BOLETO").AsString(), linha = boletos.FieldByName("LINHA_DIGITAVEL_BOLETO").AsString();
        const QString campoLivre = boletos.FieldByName("CAMPO_LIVRE").AsString();
        // The code the remittance makes of the fields, with the factor stored.
        if (fatorGuardado.toInt() > 0 && campoLivre.size() == 25) {
            fatorGuardado = fator;
            const QString dosCampos = ComZeros(boletos.FieldByName("CODIGO_BANCO_FORNECEDOR").AsInteger(), 3) + QStringLiteral("90") +
                                      ComZeros(fator, 4) + ComZeros(qRound64(boletos.FieldByName("VALOR_DOCUMENTO").AsFloat() * 100), 10) +
                                      campoLivre;
            digito = DVCodigoBarras(dosCampos);
        }
        if (VenceNoCodigo(codigo)) codigo = ComFator(codigo, fator);
        if (linha.size() == 47 && VenceNoCodigo(CodigoDaLinha(linha))) linha = LinhaDoCodigo(ComFator(CodigoDaLinha(linha), fator));
        ajuste.ParamByName("fator").SetValue(fatorGuardado);
        ajuste.ParamByName("digito").SetValue(digito);
        ajuste.ParamByName("codigo").SetValue(codigo.isEmpty() ? QVariant() : QVariant(codigo));
        ajuste.ParamByName("linha").SetValue(linha.isEmpty() ? QVariant() : QVariant(linha));
        ajuste.ParamByName("id").SetAsFloat(boletos.FieldByName("ID_TITULO_PAGAR_MODALIDADE").AsFloat());
        ajuste.ExecSQL();
    }
}

}  // namespace

TDateTime DemoDataDay() { return EncodeDate(2026, 12, 15); }

TDateTime DemoDate(int year, int month, int day) { return EncodeDate(year, month, day) + DemoDays(); }

QString DemoRemittanceFolder(const QString& bankFilesFolder) { return bankFilesFolder + QStringLiteral("/remessa/"); }

// One transaction: the data syncs the disk once, and a failure leaves none of it.
void FillDemoData(THostDatabase& db, const QString& bankFilesFolder) {
    db.InTransaction([&] {
        db.Exec("INSERT INTO TORVA.CONFIG_TORVA (VALIDAR_CNPJ_CPF, PLANO_CONTAS_UNIFICADO) VALUES (1, 0)");
        {
            // The logo goes in as a bound blob, through the host's own statement.
            const THostStatements host(db.Connection());
            THostQuery company(host);
            company.SQL.Add("INSERT INTO TORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO)");
            company.SQL.Add("VALUES (1, 'Morvent Indústria e Comércio Ltda', :logo)");
            company.ParamByName("logo").SetValue(DemoLogo());
            company.ExecSQL();
            RunDemoScript(db, QStringLiteral(":/hostsim/demo/pagamentos.sql"));
            RunDemoScript(db, QStringLiteral(":/hostsim/demo/ocorrencias.sql"));
            RunDemoScript(db, QStringLiteral(":/hostsim/demo/creditos.sql"));
            RunDemoScript(db, QStringLiteral(":/hostsim/demo/segunda_empresa.sql"));
            RunDemoScript(db, QStringLiteral(":/hostsim/demo/terceira_empresa.sql"));
            RunDemoScript(db, QStringLiteral(":/hostsim/demo/cheques.sql"));
            RunDemoScript(db, QStringLiteral(":/hostsim/demo/impressos.sql"));
            MoveDates(db, DemoDays());
            BoletosNoVencimento(host);
        }
        SetDemoBankFolders(db.Connection(), bankFilesFolder, true);
    });
}

void SetDemoBankFolders(const TarveloHostConnection& connection, const QString& bankFilesFolder, bool everyAccount) {
    const QString remessa = DemoRemittanceFolder(bankFilesFolder);
    const QString retorno = bankFilesFolder + QStringLiteral("/retorno/");
    QDir().mkpath(remessa);
    QDir().mkpath(retorno);
    const THostStatements host(connection);
    THostQuery folders(host);
    folders.SQL.Add("UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO");
    folders.SQL.Add("   SET DIRETORIO_ARQUIVO_REMESSA = CASE WHEN :todas = 1 OR DIRETORIO_ARQUIVO_REMESSA IS NOT NULL THEN :remessa END,");
    folders.SQL.Add("       DIRETORIO_ARQUIVO_RETORNO = CASE WHEN :todas = 1 OR DIRETORIO_ARQUIVO_RETORNO IS NOT NULL THEN :retorno END");
    folders.ParamByName("todas").SetAsInteger(everyAccount ? 1 : 0);
    folders.ParamByName("remessa").SetAsString(remessa);
    folders.ParamByName("retorno").SetAsString(retorno);
    folders.ExecSQL();
}
