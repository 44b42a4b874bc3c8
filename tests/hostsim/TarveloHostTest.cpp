// tarvelo-host as a user runs it: the demo into a folder, then a return
// file and a batch of that folder's database through named exports.

#include "hostsim/DemoData.h"
#include "hostsim/HostDatabase.h"
#include "retorno/U_RetornoPagamento.h"
#include "support/EscPBytes.h"
#include "support/ProcessoHost.h"
#include "support/TextLines.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TSaida Executa(const QStringList& argumentos) { return ExecutaHost(QStringLiteral(TARVELO_HOST_PATH), argumentos, 60000); }

// The demo's payment day, after the day it runs: "OK dd/mm/yyyy".
QString PagoNoDia() { return QStringLiteral("OK ") + DateToStr(DemoDate(2026, 12, 16)); }

class TarveloHostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pasta = new QTemporaryDir;
        demo = new TSaida(Executa({"demo", pasta->path()}));
    }
    static void TearDownTestSuite() {
        delete demo;
        delete pasta;
    }

    static QDir Retornos() { return QDir(pasta->filePath("retorno")); }
    // The return the bank sent for its own code.
    static QString RetornoDoBanco(const char* banco) {
        for (const QString& nome : Retornos().entryList({"*.RET"}, QDir::Files))
            if (ReadLines(Retornos().filePath(nome)).value(0).startsWith(QLatin1String(banco))) return Retornos().filePath(nome);
        return {};
    }

    static QTemporaryDir* pasta;
    static TSaida* demo;
};
QTemporaryDir* TarveloHostTest::pasta = nullptr;
TSaida* TarveloHostTest::demo = nullptr;

TEST_F(TarveloHostTest, TheDemoShowsPaidScheduledAndRefusedItemsOfEverySegmentKind) {
    ASSERT_EQ(demo->codigo, 0) << qPrintable(demo->err);
    QSet<QString> vistos;
    for (const QString& nome : Retornos().entryList({"*.RET"}, QDir::Files))
        for (const QString& linha : ReadLines(Retornos().filePath(nome))) {
            const QChar segmento = linha.size() > 13 ? linha[13] : QChar();
            if (CampoBruto(linha, {8, 8}) != u"3" || !QStringLiteral("AJON").contains(segmento)) continue;
            if (segmento == u'J' && Campo(linha, {15, 15}).isEmpty()) continue;  // J-52
            const QString ir1 = CampoBruto(linha, {231, 232});
            vistos << QString(segmento) + (ir1 == u"00" ? "paid" : ir1 == u"BD" ? "scheduled" : "refused");
        }
    for (const char* segmento : {"A", "J", "O", "N"})
        for (const char* veredito : {"paid", "scheduled", "refused"})
            EXPECT_TRUE(vistos.contains(QString::fromLatin1(segmento) + QString::fromLatin1(veredito))) << segmento << ' ' << veredito;

    // Banco Real's first item, a credit in account refused without a
    // payment date, is rejected; a paid item shows its date.
    const QString real = ReadLines(RetornoDoBanco("356")).value(2);
    EXPECT_EQ(CampoBruto(real, {14, 14}) + CampoBruto(real, {155, 162}) + CampoBruto(real, {231, 232}), "A00000000AP");
    EXPECT_TRUE(demo->out.contains(QRegularExpression(QStringLiteral("\n +1 ACO FORTE DISTRIBUIDORA LT 356/03456-7/12345-6 +[\\d.,]+ AP +"
                                                                     "REJEITADO - AP Data Lançamento Inválido\n"))))
        << qPrintable(demo->out);
    EXPECT_TRUE(demo->out.contains(PagoNoDia() + QStringLiteral(" - 00 Crédito ou Débito Efetivado")));
}

// What the demo's printers were sent: printable ASCII between the printer's
// commands, and every job closed by the reset, so the one after it, a print
// file's copies too, starts from the printer's defaults.
TEST_F(TarveloHostTest, EveryDemoPrintFileIsPlainAsciiAndEachJobEndsWithTheReset) {
    ASSERT_EQ(demo->codigo, 0) << qPrintable(demo->err);
    const QDir dir(pasta->path());
    const QStringList arquivos = dir.entryList({"cheques.prn", "boleto-*.prn", "duplicata-*.prn"}, QDir::Files);
    EXPECT_EQ(arquivos.size(), 8) << qPrintable(arquivos.join(u' '));  // cheques, five boleto layouts, two duplicatas
    for (const QString& nome : arquivos) {
        QFile arquivo(dir.filePath(nome));
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << qPrintable(nome);
        const QByteArray bytes = arquivo.readAll();
        const TLeituraEscP leitura = LeEscP(bytes);
        EXPECT_EQ(leitura.defeitos, QStringList()) << qPrintable(nome);
        EXPECT_TRUE(bytes.endsWith("\x1b@")) << qPrintable(nome);
        for (const qsizetype abertura : leitura.aberturas)
            EXPECT_TRUE(abertura == 0 || bytes.mid(abertura - 2, 2) == "\x1b@") << qPrintable(nome) << " at " << abertura;
    }
}

// Banks read their files as text without accents or cedilla, every record
// ended by CR LF: every file the demo sends holds nothing else.
TEST_F(TarveloHostTest, EveryRemittanceTheDemoWritesIsPrintableAsciiInLinesOfCrLf) {
    ASSERT_EQ(demo->codigo, 0) << qPrintable(demo->err);
    const QDir remessas(pasta->filePath("remessa"));
    const QStringList nomes = remessas.entryList(QDir::Files);
    EXPECT_GE(nomes.size(), 12);
    for (const QString& nome : nomes) {
        QFile arquivo(remessas.filePath(nome));
        ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly)) << qPrintable(nome);
        const QByteArray bytes = arquivo.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n")) << qPrintable(nome);
        qsizetype primeiro = -1;
        for (qsizetype i = 0; i < bytes.size() && primeiro < 0; ++i) {
            const char ch = bytes[i];
            const bool fimDeLinha = ch == '\r' ? bytes.mid(i + 1, 1) == "\n" : ch == '\n' && i > 0 && bytes[i - 1] == '\r';
            if (!fimDeLinha && (ch < ' ' || ch > '~')) primeiro = i;
        }
        EXPECT_EQ(primeiro, -1) << qPrintable(nome) << ": byte " << (primeiro < 0 ? 0 : int(uchar(bytes[primeiro])));
    }
}

// A bank pays a boleto by its bar code: the due date the demo's segment J
// states is the one the code's factor stands for, whatever day it runs.
TEST_F(TarveloHostTest, EverySegmentJStatesTheDueDateOfItsBarCode) {
    ASSERT_EQ(demo->codigo, 0) << qPrintable(demo->err);
    const QDir remessas(pasta->filePath("remessa"));
    const QDate fatorMil(2025, 2, 22);
    int boletos = 0;
    for (const QString& nome : remessas.entryList(QDir::Files))
        for (const QString& linha : ReadLines(remessas.filePath(nome))) {
            if (linha.size() != 240 || CampoBruto(linha, {8, 8}) != u"3" || CampoBruto(linha, {14, 14}) != u"J") continue;
            const QString codigo = CampoBruto(linha, {18, 61});
            const QDate vencimento = QDate::fromString(CampoBruto(linha, {92, 99}), QStringLiteral("ddMMyyyy"));
            if (!vencimento.isValid() || codigo.count(u'0') == codigo.size()) continue;  // a J-52, or a PIX by key
            ++boletos;
            EXPECT_EQ(codigo.mid(5, 4).toInt(), 1000 + fatorMil.daysTo(vencimento))
                << qPrintable(nome) << ": " << qPrintable(codigo) << " due " << qPrintable(vencimento.toString(Qt::ISODate));
        }
    EXPECT_GE(boletos, 15);
}

// The verdict tables the demo printed for a batch, one per answer of the
// bank: each row's verdict, the amount before it.
QList<QStringList> Veredictos(const QString& saida, int lote) {
    QList<QStringList> tabelas;
    const QStringList linhas = saida.split(u'\n');
    const QString inicio = QStringLiteral("return of batch %1, ").arg(lote);
    const QRegularExpression linha(QStringLiteral("^ +\\d+ .* ([\\d.]+,\\d\\d) \\S* *(OK \\S+|REJEITADO|sem situação)"));
    for (int i = 0; i < linhas.size(); ++i) {
        if (!linhas[i].startsWith(inicio)) continue;
        QStringList tabela;
        for (int j = i + 1; j < linhas.size() && linhas[j].startsWith(u' '); ++j)
            if (const auto m = linha.match(linhas[j]); m.hasMatch()) tabela << m.captured(1) + u' ' + m.captured(2);
        tabelas << tabela;
    }
    return tabelas;
}

// Bradesco PAGFOR, Unibanco and Safra answer in their own layouts: the
// scheduling confirmation the evening before, then the payment day's
// return, every item read back with its amount and verdict. The DOCs are
// refused; Unibanco and Safra give a scheduled item no verdict yet.
TEST_F(TarveloHostTest, TheDemoReadsTheBanksOwnLayoutsBackItemByItem) {
    ASSERT_EQ(demo->codigo, 0) << qPrintable(demo->err);
    const QStringList bradesco{"1.504,00", "324,45", "10.254,10", "1.234,56", "730,00", "215,30", "4.100,00", "980,25", "650,00", "5.004,00"};
    const QStringList unibanco{"1.508,00", "328,45", "10.258,10", "1.234,56", "730,00", "262,50", "2.345,67", "1.800,00"};
    const QStringList safra{"1.509,00", "0,00", "10.259,10", "1.234,56", "870,00", "5.009,00"};
    const QString pago = PagoNoDia();
    const auto tabela = [](const QStringList& valores, const QString& veredito, int recusado = -1) {
        QStringList linhas;
        for (int i = 0; i < valores.size(); ++i) linhas << valores[i] + u' ' + (i == recusado ? "REJEITADO" : veredito);
        return linhas;
    };
    EXPECT_EQ(Veredictos(demo->out, 4), (QList<QStringList>{tabela(bradesco, pago, 1), tabela(bradesco, pago, 1)}));
    // Unibanco's own boleto states the amount paid apart, only once paid.
    EXPECT_EQ(Veredictos(demo->out, 8), (QList<QStringList>{tabela(unibanco + QStringList{"0,00"}, "sem situação"),
                                                            tabela(unibanco + QStringList{"500,00"}, pago)}));
    QStringList agendados = tabela(safra, "sem situação", 1);
    agendados[3] = "1.235,56 sem situação";  // a scheduled boleto shows its document's amount
    EXPECT_EQ(Veredictos(demo->out, 9), (QList<QStringList>{agendados, tabela(safra, pago, 1)}));
}

// Credit 1, part of it settled by title, is identified in the credit form
// by a title, part of a cheque and a return of the rest.
TEST_F(TarveloHostTest, TheDemoIdentifiesACreditByATitleAChequeAndAReturn) {
    ASSERT_EQ(demo->codigo, 0) << qPrintable(demo->err);
    EXPECT_TRUE(demo->out.contains(QStringLiteral("  credit 1 identified by:\n"
                                                  "    title DP-1001   gross 1.365,50  net 1.380,99\n"
                                                  "    title DP-1002   gross   820,40  net   820,40\n"
                                                  "    cheque 000102   gross   100,00  net   100,00\n"
                                                  "    return DEV-1    gross    19,01  net    19,01\n")))
        << qPrintable(demo->out.mid(demo->out.indexOf("credits of")));
    EXPECT_TRUE(demo->out.contains(QStringLiteral("    credit 1     gross 1.365,50  surcharges  15,00 +   0,49  discounts   0,00  "
                                                  "net 1.380,99  IDENTIFICADO")));
}

TEST_F(TarveloHostTest, AReturnFileIsReadThroughTheNamedExport) {
    const QString sicoob = RetornoDoBanco("756");
    ASSERT_FALSE(sicoob.isEmpty());
    const TSaida lido = Executa({"return", pasta->path(), "ex_processar_retorno_cnab240", sicoob});
    EXPECT_EQ(lido.codigo, 0) << qPrintable(lido.err);
    EXPECT_TRUE(lido.out.contains(QStringLiteral(" ID FORNECEDOR "))) << qPrintable(lido.out);
    EXPECT_TRUE(lido.out.contains(QStringLiteral("REJEITADO - AD Forma de Lançamento Inválida")));

    // An export that raises ends the command with its message.
    const TSaida recusado = Executa({"return", pasta->path(), "ex_processar_retorno_brasil", sicoob});
    EXPECT_EQ(recusado.codigo, 1);
    EXPECT_TRUE(recusado.err.contains(QStringLiteral("ex_processar_retorno_brasil failed: "))) << qPrintable(recusado.err);
    EXPECT_TRUE(recusado.err.contains(QStringLiteral("\"756\" como banco")));

}

TEST_F(TarveloHostTest, ABatchIsSentThroughTheNamedExportAndTheFileNamed) {
    const QStringList bradesco{"remittance", pasta->path(), "ex_gera_pagamento_eletronico_bradescocnab240", "3"};
    const TSaida jaEnviado = Executa(bradesco);
    EXPECT_EQ(jaEnviado.codigo, 1);
    EXPECT_TRUE(jaEnviado.err.contains(QStringLiteral("batch 3 was sent as "))) << qPrintable(jaEnviado.err);

    // A tester puts it back to approved, and it is sent again into a file of its own.
    const TSaida reposto = Executa({"reset", pasta->path(), "3"});
    EXPECT_EQ(reposto.codigo, 0) << qPrintable(reposto.err);
    EXPECT_TRUE(reposto.out.startsWith(u"batch 3 is approved again; the file it was sent as, PG")) << qPrintable(reposto.out);
    const QStringList antes = QDir(pasta->filePath("remessa")).entryList(QDir::Files);
    const TSaida enviado = Executa(bradesco);
    EXPECT_EQ(enviado.codigo, 0) << qPrintable(enviado.err);
    const QRegularExpressionMatch arquivo =
        QRegularExpression(QStringLiteral("the file went to (\\S+/remessa/PG\\d+\\.REM)\n")).match(enviado.out);
    ASSERT_TRUE(arquivo.hasMatch()) << qPrintable(enviado.out);
    EXPECT_TRUE(QFileInfo(arquivo.captured(1)).isFile());
    EXPECT_FALSE(antes.contains(QFileInfo(arquivo.captured(1)).fileName()));

    // A cancelled run sends nothing: the command fails.
    THostDatabase::Create(pasta->path())
        ->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A' WHERE SEQUENCIAL_PAGAMENTO = 3;"
               "UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET DIRETORIO_ARQUIVO_REMESSA = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 3");
    const TSaida cancelado = Executa(bradesco);
    EXPECT_EQ(cancelado.codigo, 1);
    EXPECT_TRUE(cancelado.err.contains(QStringLiteral("batch 3 was not sent"))) << qPrintable(cancelado.err);
}

// A payment date the host's query cannot format fails that query: an error, like any other.
TEST_F(TarveloHostTest, ABatchWhosePaymentQueryFailsIsAnError) {
    const auto db = THostDatabase::Create(pasta->path());
    QString data;
    db->Query("SELECT DATA_PAGAMENTO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 5",
              [&](const QStringList& row) { data = row[0]; });
    ASSERT_FALSE(data.isEmpty());
    db->Exec(QStringLiteral("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', DATA_PAGAMENTO = %1"
                            " WHERE SEQUENCIAL_PAGAMENTO = 5")
                 .arg(QDate(1899, 12, 30).daysTo(QDate(12000, 1, 5))));
    const TSaida saida = Executa({"remittance", pasta->path(), "ex_gera_pagamento_eletronico_itau", "5"});
    db->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', DATA_PAGAMENTO = " + data +
             " WHERE SEQUENCIAL_PAGAMENTO = 5");
    EXPECT_EQ(saida.codigo, 1) << qPrintable(saida.err);
    EXPECT_TRUE(saida.err.contains(QStringLiteral("tarvelo-host: the host's payment queries failed: "))) << qPrintable(saida.err);
}

// Another process holding the database past the wait fails the host's own
// statements as it fails the export's: the message and exit 1, no abort.
TEST_F(TarveloHostTest, ADatabaseAnotherProcessHoldsEndsTheCommandWithItsMessage) {
    const auto outro = THostDatabase::Create(pasta->path());
    outro->Exec("BEGIN EXCLUSIVE");
    const TSaida saida = Executa({"remittance", pasta->path(), "ex_gera_pagamento_eletronico_itau", "5"});
    outro->Exec("ROLLBACK");
    EXPECT_EQ(saida.codigo, 1) << qPrintable(saida.err);
    EXPECT_TRUE(saida.err.contains(QStringLiteral("tarvelo-host: O banco de dados está ocupado por outra operação "
                                                  "(database is locked): tente novamente quando ela terminar.\n")))
        << qPrintable(saida.err);
}

// A bind the plug-in refuses (the session rows it reads cannot be deleted)
// is told while the plug-in that raised it is loaded: exit 1, no crash.
TEST_F(TarveloHostTest, AFailedBindIsToldAndTheCommandEndsWithoutACrash) {
    const auto db = THostDatabase::Create(pasta->path());
    db->Exec("CREATE TRIGGER TORVA.SESSAO_PRESA BEFORE DELETE ON TORVA_SESSION BEGIN SELECT RAISE(ABORT, 'sessão presa'); END");
    const TSaida saida = Executa({"remittance", pasta->path(), "ex_gera_pagamento_eletronico_itau", "5"});
    db->Exec("DROP TRIGGER TORVA.SESSAO_PRESA; DELETE FROM TORVA.TORVA_SESSION");
    EXPECT_EQ(saida.codigo, 1) << qPrintable(saida.err);
    EXPECT_TRUE(saida.err.contains(QStringLiteral("tarvelo-host: the plug-in could not be bound to the database (DBSync failed): ")))
        << qPrintable(saida.err);
    EXPECT_TRUE(saida.err.contains(QStringLiteral("sessão presa"))) << qPrintable(saida.err);
}

// Every wrong input ends at once, without a crash or a wait, with what was
// wrong and what to do instead.
TEST_F(TarveloHostTest, EveryWrongInputIsRefusedWithWhatWasWrongAndWhatToDo) {
    ASSERT_EQ(demo->codigo, 0) << qPrintable(demo->err);
    const QString dir = pasta->path(), arquivo = RetornoDoBanco("756");
    struct TCaso {
        QStringList argumentos;
        int codigo;
        QStringList ditos;  // what the messages say, in order
    };
    const TCaso casos[] = {
        {{"remittance", dir, "ex_processar_retorno_cnab240", "3"}, 2,
         {"ex_processar_retorno_cnab240 is not a remittance export; name one of:", "\n  ex_gera_pagamento_eletronico_cnab240\n"}},
        {{"return", dir, "ex_gera_pagamento_eletronico_itau", arquivo}, 2,
         {"ex_gera_pagamento_eletronico_itau is not a return export; name one of:", "\n  ex_processar_retorno_cnab240\n"}},
        {{"return", dir, "LibExit", arquivo}, 2, {"LibExit is not a return export; name one of:"}},
        {{"remittance", dir, "LibExit", "3"}, 2, {"LibExit is not a remittance export; name one of:"}},
        {{"return", dir, "Ex_F_Identificacao_Credito", arquivo}, 2, {"Ex_F_Identificacao_Credito is not a return export"}},
        {{"return", dir, "ex_nenhum", arquivo}, 2, {"ex_nenhum is not a return export; name one of:"}},
        {{"remittance", dir, "ex_gera_pagamento_eletronico_itau", "99"}, 1,
         {"no batch 99 in this demo database: name one of TORVA_FIN.PAGAMENTO_ELETRONICO"}},
        {{"remittance", dir, "ex_gera_pagamento_eletronico_bradesco", "4"}, 1,
         {"batch 4 was sent as ", ": only an approved batch is sent"}},
        {{"remittance", dir, "ex_gera_pagamento_eletronico_itau", "cinco"}, 1, {"cinco is no batch number: give the number of a batch"}},
        {{"reset", dir, "cinco"}, 1, {"cinco is no batch number: give the number of a batch"}},
        {{"reset", dir, "99"}, 1, {"no batch 99 in this demo database"}},
        {{"reset", dir, "13"}, 1, {"batch 13 is not sent (state A): only a sent batch is reset"}},
        {{"return", dir, "ex_processar_retorno_cnab240", arquivo, "--plugin", dir + "/nenhum.so"}, 1,
         {"cannot load " + dir + "/nenhum.so"}},
        {{"return", dir, "ex_processar_retorno_cnab240", arquivo, "--plugin"}, 2, {"usage: tarvelo-host demo DIR"}},
        {{"return", dir, "ex_processar_retorno_cnab240"}, 2, {"usage: tarvelo-host demo DIR"}},
        // the later commands find the server in the folder
        {{"reset", dir, "3", "--server", "host=/nenhum"}, 2, {"usage: tarvelo-host demo DIR"}},
        {{"demo", pasta->filePath("sem-servidor"), "--server"}, 2, {"usage: tarvelo-host demo DIR"}},
        {{"demo", pasta->filePath("sem-servidor"), "--server", "host=/nenhum"}, 1, {"tarvelo-host: Servidor PostgreSQL inacessível: "}},
    };
    for (const TCaso& caso : casos) {
        const TSaida saida = Executa(caso.argumentos);
        EXPECT_EQ(saida.codigo, caso.codigo) << qPrintable(caso.argumentos.join(u' ')) << '\n' << qPrintable(saida.err);
        qsizetype depois = 0;
        for (const QString& dito : caso.ditos) {
            depois = saida.err.indexOf(dito, depois);
            EXPECT_GE(depois, 0) << qPrintable(dito) << " in\n" << qPrintable(saida.err);
        }
        EXPECT_FALSE(saida.err.contains(u"No such plugin")) << qPrintable(saida.err);
    }
}

TEST_F(TarveloHostTest, HelpIsTheUsageOnTheStandardOutput) {
    const TSaida ajuda = Executa({"--help"});
    EXPECT_EQ(ajuda.codigo, 0);
    EXPECT_TRUE(ajuda.out.startsWith(u"usage: tarvelo-host demo DIR")) << qPrintable(ajuda.out);
    EXPECT_EQ(ajuda.err, QString());
}

// A demo folder copied, then moved, writes its remittances into itself.
TEST_F(TarveloHostTest, ACopiedOrMovedDemoFolderSendsIntoItself) {
    ASSERT_EQ(demo->codigo, 0) << qPrintable(demo->err);
    const QTemporaryDir outra;
    const QString copia = outra.filePath("copia"), movida = outra.filePath("movida");
    ASSERT_EQ(QProcess::execute("cp", {"-a", pasta->path(), copia}), 0);
    const QStringList originais = QDir(pasta->filePath("remessa")).entryList(QDir::Files);
    for (const QString& destino : {copia, movida}) {
        if (destino == movida) ASSERT_TRUE(QDir().rename(copia, movida));
        THostDatabase::Create(destino)->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A' WHERE SEQUENCIAL_PAGAMENTO = 5");
        const TSaida saida = Executa({"remittance", destino, "ex_gera_pagamento_eletronico_itau", "5"});
        EXPECT_EQ(saida.codigo, 0) << qPrintable(saida.err);
        EXPECT_TRUE(saida.out.contains("the file went to " + destino + "/remessa/PG")) << qPrintable(saida.out);
    }
    EXPECT_EQ(QDir(pasta->filePath("remessa")).entryList(QDir::Files), originais);
}

TEST_F(TarveloHostTest, AFolderWithoutADemoIsRefusedAndLeftAlone) {
    const QString vazia = pasta->filePath("sem-demo");
    const TSaida saida = Executa({"return", vazia, "ex_processar_retorno_cnab240", "X.RET"});
    EXPECT_EQ(saida.codigo, 1);
    EXPECT_TRUE(saida.err.contains(QStringLiteral("holds no demo database"))) << qPrintable(saida.err);
    EXPECT_FALSE(QFileInfo::exists(vazia));
    EXPECT_EQ(Executa({"remittance", pasta->path(), "ex_x"}).codigo, 2);  // the usage
}

}  // namespace
