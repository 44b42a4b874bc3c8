#include "hostsim/DemoReturns.h"

#include "hostsim/BancoSemLotes.h"
#include "hostsim/Banks.h"
#include "hostsim/HostStatements.h"
#include "hostsim/ProcessarRetorno.h"
#include "platform/core/NumberFormat.h"

#include <QDir>

#include <algorithm>

namespace {

// The layouts the bank stand-in answers.
const struct {
    const char* layout;  // LEIAUTE_PAGFOR
    void (*answer)(const QString& remessa, const QString& retorno, TDateTime processamento, TResposta resposta);
} AnsweredLayouts[] = {
    {"CNAB 240", RespondeRemessaCnab240},
    {"CNAB 320", RespondeRemessaSemLotes},
    {"CNAB 400", RespondeRemessaSemLotes},
    {"CNAB 500", RespondeRemessaSemLotes},
};

// The reader of the bank's return in the layout; none when the bank has no
// reader of its own for it.
const TBankReader* ReaderOf(int bank, const QString& layout) {
    for (const TBank& row : Banks)
        if (row.reader && row.reader->bank == bank && layout == QLatin1String(row.reader->layout)) return &*row.reader;
    return nullptr;
}

// Banco Real's batch reaches the bank a day after its payment day, which
// refuses what has passed.
const struct {
    double batch;
    int daysLate;
} LateBatches[] = {{6, 1}};

int DaysLate(double batch) {
    for (const auto& late : LateBatches)
        if (late.batch == batch) return late.daysLate;
    return 0;
}

QString Verdict(TQuery& retorno) {
    const QString situacao = retorno.FieldByName("SITUACAO").AsString();
    if (situacao.isEmpty()) return QStringLiteral("sem situação");  // a code without its payment date
    if (situacao != u"OK") return situacao;
    const bool agendado = retorno.FieldByName("AGENDAMENTO").AsInteger() == 1;
    return situacao + u' ' + DateToStr(retorno.FieldByName("DATA_PAGAMENTO").AsDateTime()) +
           (agendado ? QStringLiteral(" (agendado)") : QString());
}

// The file of that name and any extension in the folder; empty when none.
QString FileNamed(const QString& folder, const QString& name) {
    const QDir dir(folder);
    const QStringList files = dir.entryList({name + QStringLiteral(".*")}, QDir::Files);
    return files.isEmpty() ? QString() : dir.filePath(files.first());
}

}  // namespace

QList<TSentRemittance> SentRemittances(const TarveloHostConnection& connection) {
    QStringList layouts;
    for (const auto& answered : AnsweredLayouts) layouts << QStringLiteral("'%1'").arg(QLatin1String(answered.layout));
    const THostStatements host(connection);
    THostQuery sent(host, "SELECT P.SEQUENCIAL_PAGAMENTO, P.CODIGO_BANCO, P.DATA_PAGAMENTO, P.NOME_ARQUIVO,"
                          "       R.DIRETORIO_ARQUIVO_REMESSA, R.DIRETORIO_ARQUIVO_RETORNO, R.LEIAUTE_PAGFOR"
                          "  FROM TORVA_FIN.V_PAGAMENTO_ELETRONICO P"
                          "  JOIN TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO R ON R.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE"
                          " WHERE P.SITUACAO = 'E' AND R.LEIAUTE_PAGFOR IN (" + layouts.join(u',') + ") AND P.NOME_ARQUIVO IS NOT NULL"
                          " ORDER BY P.SEQUENCIAL_PAGAMENTO");
    QList<TSentRemittance> remittances;
    for (sent.Open(); !sent.Eof(); sent.Next()) {
        const QString name = sent.FieldByName("NOME_ARQUIVO").AsString();
        const QString file = FileNamed(sent.FieldByName("DIRETORIO_ARQUIVO_REMESSA").AsString(), name);
        if (file.isEmpty()) continue;
        remittances.append({sent.FieldByName("SEQUENCIAL_PAGAMENTO").AsFloat(), int(sent.FieldByName("CODIGO_BANCO").AsInteger()),
                            sent.FieldByName("DATA_PAGAMENTO").AsDateTime(), file,
                            QDir(sent.FieldByName("DIRETORIO_ARQUIVO_RETORNO").AsString()).filePath(name + QStringLiteral(".RET")),
                            sent.FieldByName("LEIAUTE_PAGFOR").AsString()});
    }
    return remittances;
}

QString SentFileOf(const TarveloHostConnection& connection, double batch) {
    const THostStatements host(connection);
    THostQuery sent(host, "SELECT P.NOME_ARQUIVO, R.DIRETORIO_ARQUIVO_REMESSA"
                          "  FROM TORVA_FIN.PAGAMENTO_ELETRONICO P"
                          "  JOIN TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO R ON R.SEQUENCIAL_CONTA_CORRENTE = P.SEQUENCIAL_CONTA_CORRENTE"
                          " WHERE P.SITUACAO = 'E' AND P.NOME_ARQUIVO IS NOT NULL AND P.SEQUENCIAL_PAGAMENTO = :lote");
    sent.ParamByName("lote").SetAsFloat(batch);
    sent.Open();
    return sent.Eof() ? QString() : FileNamed(sent.FieldByName("DIRETORIO_ARQUIVO_REMESSA").AsString(), sent.FieldByName("NOME_ARQUIVO").AsString());
}

const char* ReturnExportOf(int bank, const QString& layout) {
    // Any other bank's return is read as plain CNAB 240.
    const TBankReader* reader = ReaderOf(bank, layout);
    return (reader ? reader : ReaderOf(0, QStringLiteral("CNAB 240")))->exportName;
}

QStringList ReturnExports() {
    QStringList exports;
    for (const TBank& row : Banks)
        if (row.reader) exports << QLatin1String(row.reader->exportName);
    return exports;
}

bool StandInAnswers(const QString& layout) {
    return std::any_of(std::begin(AnsweredLayouts), std::end(AnsweredLayouts),
                       [&](const auto& answered) { return layout == QLatin1String(answered.layout); });
}

void AnswerRemittance(const TSentRemittance& sent, const TBankAnswer& answer) {
    for (const auto& answered : AnsweredLayouts)
        if (sent.layout == QLatin1String(answered.layout)) return answered.answer(sent.remittance, answer.file, answer.processed, answer.kind);
}

QList<TBankAnswer> BankAnswersOf(const TSentRemittance& sent) {
    QList<TBankAnswer> answers;
    if (const TBankReader* reader = ReaderOf(sent.bank, sent.layout); reader && reader->confirmsScheduling)
        answers.append({TResposta::Agendamento, sent.paymentDate - 0.25,
                        QString(sent.answer).replace(QStringLiteral(".RET"), QStringLiteral("_AGENDAMENTO.RET"))});
    answers.append({TResposta::Pagamento, sent.paymentDate + DaysLate(sent.batch) + 0.75, sent.answer});
    return answers;
}

QStringList VerdictTable(THostProcessarRetorno& host) {
    TQuery& retorno = *host.Form.Q_Retorno;
    QStringList table{QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(QStringLiteral("ID"), 3)
                          .arg(QStringLiteral("FORNECEDOR"), -26)
                          .arg(QStringLiteral("CONTA"), -30)
                          .arg(QStringLiteral("VALOR"), 12)
                          .arg(QStringLiteral("CODIGOS"), -10)
                          .arg(QStringLiteral("SITUACAO"))};
    for (retorno.First(); !retorno.Eof(); retorno.Next()) {
        QString codes;
        for (const char* ir : {"IR1", "IR2", "IR3", "IR4", "IR5"}) codes += retorno.FieldByName(QString::fromLatin1(ir)).AsString();
        const QStringList meanings = host.Ocorrencias();
        table << QStringLiteral("%1 %2 %3 %4 %5 %6%7")
                     .arg(retorno.FieldByName("ID").AsString(), 3)
                     .arg(retorno.FieldByName("FORNECEDOR").AsString(), -26)
                     .arg(retorno.FieldByName("CAMPO_TOTAL").AsString().left(30), -30)
                     .arg(FormatFloat(QStringLiteral("#,##0.00"), retorno.FieldByName("VALOR_PAGAMENTO").AsFloat()), 12)
                     .arg(codes, -10)
                     .arg(Verdict(retorno))
                     .arg(meanings.isEmpty() ? QString() : QStringLiteral(" - ") + meanings.first());
    }
    retorno.First();
    return table;
}
