// Two tarvelo-host processes at once on one demo folder, as two users of
// one database: a pair exports the same batch, two different batches, one
// of them with a problem, or two batches of the same titles, or reads the
// same return, the second started a random gap after the first. Neither
// crashes, a batch reaches the folder and is marked once at most, a batch
// is refused for its own problems only, a title goes in one file, and
// whoever loses says why. The suite runs a few rounds of each; by hand,
// TARVELO_ROUNDS=200 runs as many and prints the figures.

#include "hostsim/HostDatabase.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace {

// The outcome of one run, filled in by Par. The tests take codigo 0 as a win, any other code
// without caiu as a loss that must explain itself, and caiu as a failure whatever the code.
struct TProcesso {
    bool caiu = false;  // a signal or no end in time
    int codigo = -1;
    QString saida;  // stdout then stderr
};

// What a loser tells, as the figures count it; empty for no clear message.
QString Motivo(const QString& saida) {
    // Order matters, since Motivo takes the first text found. The general cancellation message
    // stands last, so an output holding both "Título já enviado no pagamento" and the cancellation
    // counts under the other batch. The test of different batches compares with "refused for
    // problems of its own" literally, so a change of that wording must be made there too.
    static const std::pair<const char*, const char*> Motivos[] = {
        {"já foi enviado no arquivo", "sent by the other run"},
        {"não está mais aprovado", "no longer approved"},
        {": only an approved batch is sent", "sent when the host opened it"},
        {"O banco de dados está ocupado", "database busy past the wait"},
        {"Não foi possível gravar o arquivo", "the file's name taken meanwhile"},
        {"já existe no diretório! Por favor, digite outro nome!", "the name it computed taken, another asked for"},
        {"Título já enviado no pagamento", "its titles sent in the other batch"},
        {"está sendo enviado por outro envio, que apagou o arquivo", "its file taken over by the other run of the batch"},
        {"Envio do arquivo cancelado !", "refused for problems of its own"},
    };
    for (const auto& [texto, motivo] : Motivos)
        if (saida.contains(QString::fromUtf8(texto))) return QString::fromLatin1(motivo);
    // Empty makes ConfereOutro fail the test and count the loser under "no clear message".
    return {};
}

// Unset, not a number, zero or negative all fall back to 2 rounds, so the loops run at least once.
int Rodadas() {
    bool ok = false;
    const int pedidas = qEnvironmentVariableIntValue("TARVELO_ROUNDS", &ok);
    return ok && pedidas > 0 ? pedidas : 2;
}

class ConcorrenciaTest : public ::testing::Test {
protected:
    // Each test on a demo of its own: the sending rounds leave the batches as no demo does.
    ConcorrenciaTest() {
        QProcess demo;
        demo.start(QStringLiteral(TARVELO_HOST_PATH), {"demo", pasta.path()});
        // The result of the wait is not looked at here. A demo that failed or ran out of its two
        // minutes leaves saidaDemo short of jobs, and the ASSERT_GE on the number of jobs in each
        // test then stops it and prints what the demo said.
        demo.waitForFinished(120000);
        saidaDemo = QString::fromLocal8Bit(demo.readAllStandardOutput());
    }

    // Both processes of a round, the second `intervalo` milliseconds after the first.
    static std::pair<TProcesso, TProcesso> Par(const QStringList& argumentos, int intervalo) {
        return Par(argumentos, argumentos, intervalo);
    }
    // Results come back in the order of the arguments, not of finishing. The gap is measured
    // between the two calls to start. Both QProcess objects are locals, and their destructor kills
    // what still runs, so a process past its time does not live on into the next round.
    static std::pair<TProcesso, TProcesso> Par(const QStringList& uns, const QStringList& outros, int intervalo) {
        QProcess primeiro, segundo;
        primeiro.start(QStringLiteral(TARVELO_HOST_PATH), uns);
        QThread::msleep(intervalo);
        segundo.start(QStringLiteral(TARVELO_HOST_PATH), outros);
        const auto fim = [](QProcess& p) {
            TProcesso r;
            // waitForFinished also returns false when the program could not be started, so a wrong
            // path counts as a crash rather than as a loser with no message.
            r.caiu = !p.waitForFinished(120000) || p.exitStatus() == QProcess::CrashExit;
            r.codigo = p.exitCode();
            // Read after the wait, so the text is the whole output. Motivo searches both streams,
            // as it does not matter which one carried the message.
            r.saida = QString::fromLocal8Bit(p.readAllStandardOutput()) + QString::fromLocal8Bit(p.readAllStandardError());
            return r;
        };
        // Waiting for the first does not hold back the second, which is already running. Each has
        // its own two minutes, the second's counted from the end of the first's wait.
        TProcesso a = fim(primeiro);
        return {a, fim(segundo)};
    }

    // What the demo printed of its jobs: each capture of the pattern, once.
    QList<QStringList> Trabalhos(const char* padrao) const {
        QList<QStringList> trabalhos;
        // Multiline lets ^ and $ match at each line of the demo's output instead of at its two
        // ends.
        const QRegularExpression re(QString::fromUtf8(padrao), QRegularExpression::MultilineOption);
        for (auto it = re.globalMatch(saidaDemo); it.hasNext();) {
            // Entry 0 is the whole match; mid(1) drops it, so the first group of the pattern is at
            // index 0. A line "remittance x, batch 12 (ex_abc):" gives {"12", "ex_abc"}.
            const QStringList capturas = it.next().capturedTexts().mid(1);
            if (!trabalhos.contains(capturas)) trabalhos << capturas;
        }
        return trabalhos;
    }

    // Both processes take most of their half second to start: three gaps in
    // four fall within the first one's start, where their runs overlap, and
    // the rest up to after its end.
    int Intervalo() {
        // Draws 1, 2 and 3 give a gap of 0 to 150 ms, draw 0 one of 150 to 800 ms, both ends
        // included.
        const bool juntos = std::uniform_int_distribution<int>(0, 3)(aleatorio) > 0;
        return std::uniform_int_distribution<int>(juntos ? 0 : 150, juntos ? 150 : 800)(aleatorio);
    }

    // The batches the demo sent, with their exports: the one its check refuses is no contest.
    QList<QStringList> Enviados() const {
        // Each entry is the batch number, then the ex_ name, in the order the demo printed them.
        // The tests walk the list by index.
        QList<QStringList> lotes = Trabalhos(R"(^remittance .*, batch (\d+) \((ex_\w+)\):$)");
        // The words around the number keep batch 1 from matching the line of batch 12.
        lotes.removeIf([&](const QStringList& lote) { return !saidaDemo.contains("  batch " + lote[0] + " sent as "); });
        return lotes;
    }
    // The command line wants the ex_ name before the batch number, the reverse of their order in
    // the entry.
    QStringList Remessa(const QStringList& lote) const { return {"remittance", pasta.path(), lote[1], lote[0]}; }
    // The batches approved again with no file, their titles not settled, the folder empty.
    void Aprova(THostDatabase& db, const QStringList& lotes) {
        // Files and marks are reset together, because the tests compare the number of files in the
        // folder with the number of winners of that round alone.
        for (const QString& entrada : Entradas()) QFile::remove(Remessas().filePath(entrada));
        // Batches 12 and 15 give " IN (12,15)", used for the batches and again for their titles.
        const QString em = " IN (" + lotes.join(u',') + ")";
        // DATA_BAIXA has to be cleared as well: the batch given a settled title in round 0 of the
        // different batches test is the sound one in round 1, and would be refused for what the
        // earlier round left.
        db.Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL, ARQUIVO_EM_ENVIO = NULL,"
                " DATA_ARQUIVO_EM_ENVIO = NULL WHERE SEQUENCIAL_PAGAMENTO" + em + ";"
                "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_PAGAR IN"
                " (SELECT SEQUENCIAL_TITULO_PAGAR FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO" + em + ")");
    }
    // Stays empty when the batch has no row, which matches neither 'A' nor 'E' and so fails the
    // comparisons.
    static QString Situacao(THostDatabase& db, const QString& lote) {
        QString situacao;
        db.Query("SELECT SITUACAO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = " + lote,
                 [&](const QStringList& row) { situacao = row[0]; });
        return situacao;
    }
    // Both processes in a random order.
    std::pair<TProcesso, TProcesso> EmOrdemQualquer(const QStringList& um, const QStringList& outro, int intervalo) {
        if (std::uniform_int_distribution<int>(0, 1)(aleatorio) == 0) return Par(um, outro, intervalo);
        // Started the other way round, the results are swapped back, so the caller gets that of
        // `um` first whichever began.
        auto [b, a] = Par(outro, um, intervalo);
        return {a, b};
    }

    QDir Remessas() const { return QDir(pasta.filePath("remessa")); }
    // Hidden and system entries are listed too, so a temporary file left behind by a run counts as
    // a file in the folder.
    QStringList Entradas() const {
        return Remessas().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // The figures of a kind of round, printed at the end.
    struct TFiguras {
        // vencedores counts runs that ended with code 0, but in the different batches test those
        // of the sound batch alone.
        int rodadas = 0, quedas = 0, vencedores = 0;
        QMap<int, int> arquivos, marcas;  // how many rounds left so many
        QMap<QString, int> motivos;
    };
    // A map that a test does not fill prints nothing, so the return pairs show no lines on files
    // or marks.
    static void Imprime(const char* tipo, const TFiguras& f) {
        std::printf("%s: %d rounds, %d crashes, %d winners\n", tipo, f.rodadas, f.quedas, f.vencedores);
        for (auto it = f.arquivos.cbegin(); it != f.arquivos.cend(); ++it) std::printf("  %d rounds left %d files\n", it.value(), it.key());
        for (auto it = f.marcas.cbegin(); it != f.marcas.cend(); ++it) std::printf("  %d rounds made %d marks\n", it.value(), it.key());
        for (auto it = f.motivos.cbegin(); it != f.motivos.cend(); ++it)
            std::printf("  %d losers: %s\n", it.value(), qPrintable(it.key()));
    }

    // A loser of the round: no success, a clear message, counted.
    static void ConfereOutro(const TProcesso& p, TFiguras& f) {
        const QString motivo = Motivo(p.saida);
        EXPECT_TRUE(!motivo.isEmpty()) << "a loser without a clear message:\n" << qPrintable(p.saida);
        ++f.motivos[motivo.isEmpty() ? QStringLiteral("no clear message") : motivo];
    }

    QTemporaryDir pasta;
    QString saidaDemo;
    // Seeded afresh for each test, so a failing round can't be replayed from a seed. That is why
    // the messages give the gap.
    std::mt19937 aleatorio{std::random_device{}()};
};

TEST_F(ConcorrenciaTest, TwoProcessesSendingOneBatchSendItOnceAndTheLoserIsTold) {
    const QList<QStringList> lotes = Enviados();
    // An assertion that ends the test, as an empty list would make the modulus below a division by
    // zero.
    ASSERT_GE(lotes.size(), 12) << qPrintable(saidaDemo);
    TFiguras f;
    for (int rodada = 0; rodada < Rodadas(); ++rodada) {
        // Goes round the list: with 12 batches, round 14 takes the one at index 2 again.
        const QStringList& lote = lotes[rodada % lotes.size()];
        QString contador;
        {
            const auto db = THostDatabase::Create(pasta.path());
            for (const QString& entrada : Entradas()) QFile::remove(Remessas().filePath(entrada));
            db->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL, ARQUIVO_EM_ENVIO = NULL,"
                     " DATA_ARQUIVO_EM_ENVIO = NULL WHERE SEQUENCIAL_PAGAMENTO = " + lote[0]);
            // The account's counter before the round. It is put into the later query as text, so
            // it must hold a number, and NVL turns a null into 0.
            db->Query("SELECT NVL(SEQUENCIAL_PAGA_ELETRONICO, 0) FROM TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO P,"
                      " TORVA_FIN.PAGAMENTO_ELETRONICO E WHERE P.SEQUENCIAL_CONTA_CORRENTE = E.SEQUENCIAL_CONTA_CORRENTE"
                      " AND E.SEQUENCIAL_PAGAMENTO = " + lote[0],
                      [&](const QStringList& row) { contador = row[0]; });
        }
        const int intervalo = Intervalo();
        const auto [primeiro, segundo] = Par({"remittance", pasta.path(), lote[1], lote[0]}, intervalo);
        const QString rodadaDita = QStringLiteral("batch %1 (%2), gap %3 ms").arg(lote[0], lote[1]).arg(intervalo);

        QString situacao, marcas;
        THostDatabase::Create(pasta.path())
            ->Query("SELECT E.SITUACAO || '|' || IFNULL(E.NOME_ARQUIVO, '') || '|' || IFNULL(E.ARQUIVO_EM_ENVIO, ''),"
                    "       NVL(P.SEQUENCIAL_PAGA_ELETRONICO, 0) - " + contador +
                    "  FROM TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO P, TORVA_FIN.PAGAMENTO_ELETRONICO E"
                    " WHERE P.SEQUENCIAL_CONTA_CORRENTE = E.SEQUENCIAL_CONTA_CORRENTE AND E.SEQUENCIAL_PAGAMENTO = " + lote[0],
                    [&](const QStringList& row) {
                        // State, file name and path being sent are joined by bars, so one
                        // comparison checks all three. IFNULL keeps one null from making the whole
                        // text null.
                        situacao = row[0];
                        marcas = row[1];
                    });
        const QStringList arquivos = Entradas();
        ++f.rodadas;
        f.quedas += primeiro.caiu + segundo.caiu;
        ++f.arquivos[int(arquivos.size())];
        ++f.marcas[marcas.toInt()];
        EXPECT_FALSE(primeiro.caiu) << qPrintable(rodadaDita) << '\n' << qPrintable(primeiro.saida);
        EXPECT_FALSE(segundo.caiu) << qPrintable(rodadaDita) << '\n' << qPrintable(segundo.saida);
        // One file, under the name its mark gives, or none and no mark; no path left recorded.
        EXPECT_LE(arquivos.size(), 1) << qPrintable(rodadaDita) << ": " << qPrintable(arquivos.join(u' '));
        EXPECT_LE(marcas.toInt(), 1) << qPrintable(rodadaDita);
        // A file "abc.rem" demands "E|abc|": sent, its name recorded without the last extension,
        // and nothing after the second bar, where a path still recorded would show.
        if (arquivos.size() == 1)
            EXPECT_EQ(situacao, QStringLiteral("E|%1|").arg(QFileInfo(arquivos[0]).completeBaseName())) << qPrintable(rodadaDita);
        else
            EXPECT_EQ(situacao, QStringLiteral("A||")) << qPrintable(rodadaDita);
        const int vencedores = (primeiro.codigo == 0) + (segundo.codigo == 0);
        f.vencedores += vencedores;
        // Both may lose, leaving no file, but a code of 0 without a file, or a file whose run
        // reported failure, breaks the match.
        EXPECT_EQ(vencedores, arquivos.size()) << qPrintable(rodadaDita);
        for (const TProcesso* p : {&primeiro, &segundo})
            if (p->codigo != 0 && !p->caiu) ConfereOutro(*p, f);
    }
    Imprime("remittance pairs", f);
}

// Two batches of different accounts, one with a settled title: that one is
// refused, and the other is never refused for it.
TEST_F(ConcorrenciaTest, TwoProcessesSendingDifferentBatchesEachDecideOnTheirOwnProblems) {
    const QList<QStringList> lotes = Enviados();
    ASSERT_GE(lotes.size(), 12) << qPrintable(saidaDemo);
    TFiguras f;
    int problemasEnviados = 0, bonsRecusados = 0;
    for (int rodada = 0; rodada < Rodadas(); ++rodada) {
        const QStringList& bom = lotes[rodada % lotes.size()];
        // The distance from the sound batch runs from 1 to the size less 1, so the two are never
        // the same. With 12 batches, round 0 pairs index 0 with 1, and round 13 pairs index 1 with
        // (13 + 1 + 1) % 12 = 3. All 132 ordered pairs come up before one repeats.
        const QStringList& ruim = lotes[(rodada + 1 + rodada / lotes.size() % (lotes.size() - 1)) % lotes.size()];
        {
            const auto db = THostDatabase::Create(pasta.path());
            Aprova(*db, {bom[0], ruim[0]});
            // Must come after Aprova, which clears DATA_BAIXA on the titles of both batches. One
            // title, the lowest numbered, is enough to make the batch a problem one.
            db->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR ="
                     " (SELECT MIN(SEQUENCIAL_TITULO_PAGAR) FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO"
                     "   WHERE SEQUENCIAL_PAGAMENTO = " + ruim[0] + ")");
        }
        const int intervalo = Intervalo();
        const auto [doBom, doRuim] = EmOrdemQualquer(Remessa(bom), Remessa(ruim), intervalo);
        const QString rodadaDita = QStringLiteral("sound batch %1, batch %2 with a settled title, gap %3 ms")
                                       .arg(bom[0], ruim[0]).arg(intervalo);
        const auto db = THostDatabase::Create(pasta.path());
        ++f.rodadas;
        for (const TProcesso* p : {&doBom, &doRuim}) {
            f.quedas += p->caiu;
            EXPECT_FALSE(p->caiu) << qPrintable(rodadaDita) << '\n' << qPrintable(p->saida);
        }
        // Either sign is enough: a state moved away from 'A', or a run that claims success.
        const bool problemaEnviado = Situacao(*db, ruim[0]) != u"A" || doRuim.codigo == 0;
        // Losing for another reason, such as a busy database, is allowed to the sound batch; being
        // refused for problems is not.
        const bool bomRecusado = doBom.codigo != 0 && Motivo(doBom.saida) == u"refused for problems of its own";
        problemasEnviados += problemaEnviado;
        bonsRecusados += bomRecusado;
        EXPECT_FALSE(problemaEnviado) << qPrintable(rodadaDita) << '\n' << qPrintable(doRuim.saida);
        EXPECT_FALSE(bomRecusado) << qPrintable(rodadaDita) << '\n' << qPrintable(doBom.saida);
        // Checked both ways: a success must leave the batch marked, and a failure must leave it
        // approved for another try.
        EXPECT_EQ(Situacao(*db, bom[0]), doBom.codigo == 0 ? "E" : "A") << qPrintable(rodadaDita);
        f.vencedores += doBom.codigo == 0;
        // The problem batch is expected here in every round, so most of the "refused for problems
        // of its own" in the figures comes from it.
        for (const TProcesso* p : {&doBom, &doRuim})
            if (p->codigo != 0 && !p->caiu) ConfereOutro(*p, f);
    }
    Imprime("different batches", f);
    std::printf("  %d problem batches sent, %d sound batches refused for another's problems\n", problemasEnviados, bonsRecusados);
}

// A batch and a copy of it, the same titles on the same account: one of
// them goes to the bank, in one file.
TEST_F(ConcorrenciaTest, TwoBatchesOfTheSameTitlesGoInOneFile) {
    const QList<QStringList> lotes = Enviados();
    ASSERT_GE(lotes.size(), 12) << qPrintable(saidaDemo);
    TFiguras f;
    int titulosEmDois = 0;
    for (int rodada = 0; rodada < Rodadas(); ++rodada) {
        const QStringList& lote = lotes[rodada % lotes.size()];
        // Batch 12 gets the copy 1012. The items move by 1000000 in the same way, to keep their
        // numbers apart from the originals'.
        const QStringList copia{QString::number(lote[0].toInt() + 1000), lote[1]};
        {
            const auto db = THostDatabase::Create(pasta.path());
            // With more rounds than batches the same copy is made again, so the earlier one goes
            // first, its items before the batch they belong to.
            db->Exec("DELETE FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = " + copia[0] + ";"
                     "DELETE FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = " + copia[0] + ";"
                     "INSERT INTO TORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, CODIGO_EMPRESA,"
                     " SEQUENCIAL_CONTA_CORRENTE, DATA, USUARIO, DATA_PAGAMENTO, VALOR_TOTAL, TIPO, REMESSA_PIX)"
                     " SELECT " + copia[0] + ", " + copia[0] + ", CODIGO_EMPRESA, SEQUENCIAL_CONTA_CORRENTE, DATA, USUARIO,"
                     " DATA_PAGAMENTO, VALOR_TOTAL, TIPO, REMESSA_PIX FROM TORVA_FIN.PAGAMENTO_ELETRONICO"
                     " WHERE SEQUENCIAL_PAGAMENTO = " + lote[0] + ";"
                     "INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO"
                     " (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE)"
                     " SELECT SEQUENCIAL_ITEM_PAGAMENTO + 1000000, " + copia[0] + ", SEQUENCIAL_TITULO_PAGAR,"
                     " ID_TITULO_PAGAR_MODALIDADE FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO"
                     " WHERE SEQUENCIAL_PAGAMENTO = " + lote[0]);
            // The insert gives the copy no SITUACAO, so this has to follow it to put both batches
            // in the same approved state.
            Aprova(*db, {lote[0], copia[0]});
        }
        const int intervalo = Intervalo();
        const auto [primeiro, segundo] = Par(Remessa(lote), Remessa(copia), intervalo);
        const QString rodadaDita = QStringLiteral("batch %1 and its copy %2 (%3), gap %4 ms")
                                       .arg(lote[0], copia[0], lote[1]).arg(intervalo);
        const auto db = THostDatabase::Create(pasta.path());
        int emDois = 0;
        // Counts titles found in both batches when both are marked sent. One batch still at 'A'
        // makes it 0; two sent batches sharing five titles would make it 5.
        db->Query("SELECT COUNT(*) FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I, TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO C,"
                  " TORVA_FIN.PAGAMENTO_ELETRONICO P, TORVA_FIN.PAGAMENTO_ELETRONICO Q"
                  " WHERE I.SEQUENCIAL_PAGAMENTO = " + lote[0] + " AND C.SEQUENCIAL_PAGAMENTO = " + copia[0] +
                  "   AND C.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_PAGAR"
                  "   AND P.SEQUENCIAL_PAGAMENTO = I.SEQUENCIAL_PAGAMENTO AND Q.SEQUENCIAL_PAGAMENTO = C.SEQUENCIAL_PAGAMENTO"
                  "   AND P.SITUACAO = 'E' AND Q.SITUACAO = 'E'",
                  [&](const QStringList& row) { emDois = row[0].toInt(); });
        const QStringList arquivos = Entradas();
        ++f.rodadas;
        ++f.arquivos[int(arquivos.size())];
        titulosEmDois += emDois;
        for (const TProcesso* p : {&primeiro, &segundo}) {
            f.quedas += p->caiu;
            EXPECT_FALSE(p->caiu) << qPrintable(rodadaDita) << '\n' << qPrintable(p->saida);
        }
        EXPECT_EQ(emDois, 0) << qPrintable(rodadaDita) << '\n' << qPrintable(primeiro.saida) << qPrintable(segundo.saida);
        EXPECT_LE(arquivos.size(), 1) << qPrintable(rodadaDita) << ": " << qPrintable(arquivos.join(u' '));
        const int vencedores = (primeiro.codigo == 0) + (segundo.codigo == 0);
        f.vencedores += vencedores;
        // The two runs have different batch numbers, yet still one file at most is allowed, so two
        // successes fail here even if one file overwrote the other.
        EXPECT_EQ(vencedores, arquivos.size()) << qPrintable(rodadaDita);
        for (const TProcesso* p : {&primeiro, &segundo})
            if (p->codigo != 0 && !p->caiu) ConfereOutro(*p, f);
    }
    Imprime("batches of the same titles", f);
    std::printf("  %d titles in two files\n", titulosEmDois);
}

TEST_F(ConcorrenciaTest, TwoProcessesReadingOneReturnBothListIt) {
    // The match spans two lines of the demo's output: the ex_ name from the first, and from the
    // second the word after "with", which is passed on as the return to read.
    const QList<QStringList> retornos = Trabalhos(R"(^return of batch \d+, bank \d+ \((ex_\w+)\):\n  the bank answered \S+ with (\S+) on )");
    ASSERT_GE(retornos.size(), 8) << qPrintable(saidaDemo);
    TFiguras f;
    for (int rodada = 0; rodada < Rodadas(); ++rodada) {
        const QStringList& retorno = retornos[rodada % retornos.size()];
        const int intervalo = Intervalo();
        // Nothing is reset between rounds, unlike in the sending tests: the same return may be
        // read again when the list starts over.
        const auto [primeiro, segundo] = Par({"return", pasta.path(), retorno[0], retorno[1]}, intervalo);
        const QString rodadaDita = QStringLiteral("%1 (%2), gap %3 ms").arg(retorno[1], retorno[0]).arg(intervalo);
        ++f.rodadas;
        for (const TProcesso* p : {&primeiro, &segundo}) {
            f.quedas += p->caiu;
            EXPECT_FALSE(p->caiu) << qPrintable(rodadaDita) << '\n' << qPrintable(p->saida);
            // Reading is no contest, so both may win and a round can add 2 to vencedores. A
            // success must also show its listing, recognised by the settle button text, since the
            // code 0 alone would not prove it.
            if (p->codigo == 0) {
                ++f.vencedores;
                EXPECT_TRUE(p->saida.contains(QStringLiteral(", settle button "))) << qPrintable(rodadaDita) << '\n' << qPrintable(p->saida);
            } else if (!p->caiu) {
                ConfereOutro(*p, f);
            }
        }
    }
    Imprime("return pairs", f);
}

}  // namespace
