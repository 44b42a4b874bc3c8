// Two workstations at once on the database server, each a process with a
// session of its own on a copy of the demo's database: a pair sends the
// same batch, two different batches, one of them with a problem, or two
// batches of the same titles, spends one credit on two titles whose sum
// exceeds it, or numbers the account's cheques. Each pair runs driven from
// inside, one station held at its worst point (its mark or insert made,
// not committed) while the other runs whole or waits on its locks, each
// way round; then by random gaps, the second started a random delay after
// the first. No
// batch is sent twice, no title goes in two files, no problem batch is
// sent, no credit is spent beyond its value, no cheque number is given
// twice, nobody crashes, and whoever loses says why. The suite runs a few
// rounds; by hand, TARVELO_ROUNDS=200 runs as many and prints the
// figures. Skipped without a server (TARVELO_TEST_SERVER).

#include "frame/U_RotinasBD.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo.h"
#include "impressos/U_Impressao_Cheque_Morvent.h"
#include "platform/db/DbErrors.h"
#include "platform/textprint/RDprint.h"
#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "remessa/U_GeraPagamentoEletronicoItau.h"
#include "support/EstacaoServidor.h"
#include "support/RemessaTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMap>
#include <QScopeGuard>
#include <QTableView>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <libpq-fe.h>
#include <random>

namespace {

int Rodadas() {
    bool ok = false;
    const int pedidas = qEnvironmentVariableIntValue("TARVELO_ROUNDS", &ok);
    return ok && pedidas > 0 ? pedidas : 3;
}

// What a loser was told, as the figures count it; empty for no clear message.
QString Motivo(const QString& relato) {
    static const std::pair<const char*, const char*> Motivos[] = {
        {"já foi enviado no arquivo", "sent by the other station"},
        {"não está mais aprovado", "no longer approved"},
        {"not listed by the host", "sent before the host listed it"},
        {"envie o pagamento novamente", "deadlock or lock wait past its time, told to send again"},
        {"Título já enviado no pagamento", "its titles sent in the other batch"},
        {"já existe no diretório! Por favor, digite outro nome!", "the name it computed taken, another asked for"},
        {"está sendo enviado por outro envio, que apagou o arquivo", "its file taken over by the other run of the batch"},
        {"gravou o seu arquivo enquanto este gravava", "the other run of the batch recorded its file meanwhile"},
        {"Envio do arquivo cancelado !", "refused for problems of its own"},
        {"maior que o valor em aberto do crédito", "the credit spent by the other clerk"},
        {"já foi numerado em outra impressão", "its cheques numbered by the other clerk"},
        {"já foi dado a outro cheque desta conta", "its numbers given by the other clerk"},
        {"no cheque waiting in the list", "its cheques numbered before its list was read"},
    };
    for (const auto& [texto, motivo] : Motivos)
        if (relato.contains(QString::fromUtf8(texto))) return QString::fromLatin1(motivo);
    return {};
}

// How a station ended: its exit code (NaOutraEstacao's, -1 killed) and
// what it was told, its messages and the error that ended it.
struct TFimEstacao {
    int codigo = -1;
    QString relato;
    bool Caiu() const { return codigo < 0; }
};

// A station under way: its process and the pipe it tells through.
struct TEstacao {
    pid_t pid = -1;
    int relato = -1;
    // Whether it has ended, leaving it to be waited for.
    bool Terminou() const {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    }
    TFimEstacao Fim() {
        TFimEstacao fim{::Fim(pid), {}};
        QByteArray bytes;
        char bloco[4096];
        for (ssize_t n; (n = ::read(relato, bloco, sizeof bloco)) > 0;) bytes.append(bloco, n);
        ::close(relato);
        fim.relato = QString::fromUtf8(bytes);
        return fim;
    }
};

// The figures of a pair in one mode, printed at its end.
struct TFiguras {
    int rodadas = 0, quedas = 0, vencedores = 0, esperas = 0;
    QMap<int, int> arquivos, marcas;  // how many rounds left so many
    QMap<QString, int> motivos;
    int violacoes = 0;  // of the pair's guarantee
    qint64 duracao = 0;  // of the first station's runs, in milliseconds
};

// A pair of stations: what a round starts from, each station's job, and
// the check of the round, which counts its figures.
using TTrabalho = std::function<void()>;
struct TPar {
    const char* nome;
    const char* garantia;  // what the pair's violations are, as printed
    std::function<void(int rodada)> prepara;
    std::function<std::pair<TTrabalho, TTrabalho>(int rodada)> trabalhos;
    std::function<void(int rodada, const TFimEstacao&, const TFimEstacao&, TFiguras&, const QString& dita)> confere;
};

class ConcorrenciaServidorTest : public RemessaTest {
protected:
    // Batch 19 is a copy of batch 3, the same titles on the same account.
    ConcorrenciaServidorTest() : RemessaTest(GeraPagamentoEletronicoBradescoCNAB240, 3) {
        CopiaLote(3, 19);
        CopiaItens(3, 19, 100000);
        SetEtapaRemessa({});
    }
    // The held station waits in tarvelo_espera for the parent's advisory
    // lock, once: at its mark's end through the remittance's stage, after
    // a link or a number through the triggers.
    void SetUp() override {
        if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
        server = THostServerDatabase::CopyOf(*host, TestServer());
        server->SetClock(QStringLiteral("2026-12-15 10:30:00"));
        server->Exec(R"(
CREATE FUNCTION public.tarvelo_espera() RETURNS integer LANGUAGE plpgsql AS $$
BEGIN
    IF current_setting('tarvelo.segura', true) = 'sim' THEN
        PERFORM set_config('tarvelo.segura', 'nao', false);
        PERFORM pg_advisory_lock(77);
        PERFORM pg_advisory_unlock(77);
    END IF;
    RETURN 0;
END $$;
CREATE FUNCTION public.tarvelo_espera_gatilho() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM public.tarvelo_espera();
    RETURN NULL;
END $$;
CREATE TRIGGER tarvelo_espera AFTER INSERT ON torva_fin.credito_identificado
    FOR EACH ROW EXECUTE FUNCTION public.tarvelo_espera_gatilho();
CREATE TRIGGER tarvelo_espera AFTER UPDATE OF documento ON torva_fin.movimento_bancario
    FOR EACH ROW EXECUTE FUNCTION public.tarvelo_espera_gatilho();)");
        connection = server->Connection();
        database.AdoptHandle(&connection);
    }
    ~ConcorrenciaServidorTest() override { database.DetachHandle(); }

    // A statement of PostgreSQL's own on the parent's session; its first value.
    QString Valor(const QString& sql) {
        PGresult* r = PQexec(server->Handle(), sql.toUtf8().constData());
        const ExecStatusType estado = PQresultStatus(r);
        EXPECT_TRUE(estado == PGRES_TUPLES_OK || estado == PGRES_COMMAND_OK) << PQresultErrorMessage(r) << sql.toStdString();
        const QString valor = estado == PGRES_TUPLES_OK && PQntuples(r) > 0 ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
        PQclear(r);
        return valor;
    }
    int Numero(const QString& sql) { return Valor(sql).toInt(); }
    // Sessions of this database waiting on the hold, or on a row or another lock.
    int Esperando(const char* espera) {
        return Numero(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                                     " AND wait_event_type = 'Lock' AND wait_event %1 'advisory'").arg(QLatin1String(espera)));
    }
    static bool Ate(const std::function<bool()>& condicao) {
        QElapsedTimer relogio;
        relogio.start();
        while (!condicao()) {
            if (relogio.elapsed() > 60000) return false;
            QThread::msleep(5);
        }
        return true;
    }

    // The job in a station of its own; held, it waits at its worst point.
    TEstacao Inicia(const TTrabalho& trabalho, bool segura) {
        int fds[2] = {-1, -1};
        EXPECT_EQ(::pipe(fds), 0);
        const pid_t pid = NaOutraEstacao(database, *server, [&] {
            ::close(fds[0]);
            QStringList inesperados;
            ui.Script().OnUnexpected = [&](const QString& dialogo) { inesperados << "unexpected dialog: " + dialogo; };
            QString erro;
            const auto relata = qScopeGuard([&] {
                const QByteArray relato =
                    (ui.Script().Messages() + inesperados + registrados + QStringList{erro}).join(u'\n').toUtf8();
                for (qsizetype feito = 0; feito < relato.size();) {
                    const ssize_t n = ::write(fds[1], relato.constData() + feito, size_t(relato.size() - feito));
                    if (n <= 0) break;
                    feito += n;
                }
            });
            try {
                if (segura) {
                    Executa(QStringLiteral("SELECT set_config('tarvelo.segura', 'sim', false) FROM DUAL"));
                    SetEtapaRemessa([](TEtapaRemessa etapa) {
                        if (etapa == TEtapaRemessa::Renomeado) Executa(QStringLiteral("SELECT public.tarvelo_espera() FROM DUAL"));
                    });
                }
                trabalho();
            } catch (const std::exception& e) {
                erro = QString::fromUtf8(e.what());
                throw;
            }
        });
        ::close(fds[1]);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);  // read once the station ended
        return {pid, fds[0]};
    }
    static void Executa(const QString& sql) {
        TQuery q(QStringLiteral("Data_Base"));
        q.SQL.Add(sql);
        q.Open();
    }

    // One station held past its mark while the other runs whole, or until
    // it waits on the held one's locks; then both to their end.
    std::pair<TFimEstacao, TFimEstacao> Conduzido(const TTrabalho& segurado, const TTrabalho& inteiro, TFiguras& f) {
        Valor(QStringLiteral("SELECT pg_advisory_lock(77)"));
        TEstacao a = Inicia(segurado, true);
        EXPECT_TRUE(Ate([&] { return Esperando("=") > 0 || a.Terminou(); })) << "the held station neither held nor ended";
        TEstacao b = Inicia(inteiro, false);
        EXPECT_TRUE(Ate([&] { return Esperando("<>") > 0 || b.Terminou(); })) << "the other station neither waited nor ended";
        f.esperas += Esperando("<>") > 0;
        Valor(QStringLiteral("SELECT pg_advisory_unlock(77)"));
        TFimEstacao fimA = a.Fim();
        return {fimA, b.Fim()};
    }
    // The second a random gap after the first, in a random order. A run
    // takes a tenth of a second or two (the figures give the first's): three
    // gaps in four fall within it, the rest up to after its end.
    std::pair<TFimEstacao, TFimEstacao> PorIntervalo(const TTrabalho& um, const TTrabalho& outro, int& intervalo, TFiguras& f) {
        const bool juntos = std::uniform_int_distribution<int>(0, 3)(aleatorio) > 0;
        intervalo = std::uniform_int_distribution<int>(juntos ? 0 : 100, juntos ? 100 : 400)(aleatorio);
        const bool invertido = std::uniform_int_distribution<int>(0, 1)(aleatorio) == 1;
        QElapsedTimer relogio;
        relogio.start();
        TEstacao primeira = Inicia(invertido ? outro : um, false);
        QThread::msleep(intervalo);
        TEstacao segunda = Inicia(invertido ? um : outro, false);
        TFimEstacao fimPrimeira = primeira.Fim();
        f.duracao += relogio.elapsed();
        TFimEstacao fimSegunda = segunda.Fim();
        return invertido ? std::pair{fimSegunda, fimPrimeira} : std::pair{fimPrimeira, fimSegunda};
    }

    // TARVELO_ROUNDS rounds driven, each station held by turns in every
    // second pair of rounds (four at least, so that each of a pair's two
    // cases is held each way round), then as many by random gaps.
    void Corre(const TPar& par) {
        TFiguras conduzidas, aleatorias;
        for (int rodada = 0; rodada < std::max(4, Rodadas()); ++rodada) {
            par.prepara(rodada);
            const auto [um, outro] = par.trabalhos(rodada);
            const bool primeiroSegurado = rodada / 2 % 2 == 0;
            const auto [fimUm, fimOutro] = primeiroSegurado ? Conduzido(um, outro, conduzidas) : [&] {
                const auto [b, a] = Conduzido(outro, um, conduzidas);
                return std::pair{a, b};
            }();
            Conta(par, rodada, fimUm, fimOutro, conduzidas,
                  QStringLiteral("driven round %1, station %2 held").arg(rodada).arg(primeiroSegurado ? 1 : 2));
        }
        for (int rodada = 0; rodada < Rodadas(); ++rodada) {
            par.prepara(rodada);
            const auto [um, outro] = par.trabalhos(rodada);
            int intervalo = 0;
            const auto [fimUm, fimOutro] = PorIntervalo(um, outro, intervalo, aleatorias);
            Conta(par, rodada, fimUm, fimOutro, aleatorias, QStringLiteral("round %1, gap %2 ms").arg(rodada).arg(intervalo));
        }
        Imprime(par, "driven", conduzidas);
        Imprime(par, "random gaps", aleatorias);
    }
    static void Conta(const TPar& par, int n, const TFimEstacao& um, const TFimEstacao& outro, TFiguras& f, const QString& rodada) {
        ++f.rodadas;
        for (const TFimEstacao* e : {&um, &outro}) {
            f.quedas += e->Caiu();
            EXPECT_FALSE(e->Caiu()) << qPrintable(rodada) << '\n' << qPrintable(e->relato);
            if (e->codigo == 0) {
                ++f.vencedores;
            } else if (!e->Caiu()) {
                const QString motivo = Motivo(e->relato);
                EXPECT_FALSE(motivo.isEmpty()) << qPrintable(rodada) << ": a loser without a clear message:\n" << qPrintable(e->relato);
                ++f.motivos[motivo.isEmpty() ? QStringLiteral("no clear message") : motivo];
            }
        }
        par.confere(n, um, outro, f, rodada);
    }
    static void Imprime(const TPar& par, const char* modo, const TFiguras& f) {
        std::printf("%s, %s: %d rounds, %d crashes, %d winners, %d %s", par.nome, modo, f.rodadas, f.quedas, f.vencedores,
                    f.violacoes, par.garantia);
        if (f.esperas) std::printf(", %d rounds the other station waited on the held one's locks", f.esperas);
        if (f.duracao) std::printf(", the first station's run %lld ms on average", f.duracao / f.rodadas);
        std::printf("\n");
        for (auto it = f.arquivos.cbegin(); it != f.arquivos.cend(); ++it) std::printf("  %d rounds left %d files\n", it.value(), it.key());
        for (auto it = f.marcas.cbegin(); it != f.marcas.cend(); ++it) std::printf("  %d rounds made %d marks\n", it.value(), it.key());
        for (auto it = f.motivos.cbegin(); it != f.motivos.cend(); ++it)
            std::printf("  %d losers: %s\n", it.value(), qPrintable(it.key()));
        std::fflush(stdout);
    }

    // ---- remittances

    // A bank's run of a batch as the host opens it; a second name for its
    // file, asked when the name it computed was taken.
    TTrabalho Remessa(TGerador gerador, double lote, int outroNome) {
        return [this, gerador, lote, outroNome] {
            ui.Script().AnswerText(QFileInfo(Arquivo(outroNome)).fileName());
            THostEnvioPagamento envio(QStringLiteral("A"));
            if (!envio.Posiciona(lote)) {
                MessageDlg(QStringLiteral("batch %1 not listed by the host").arg(lote), TMsgDlgType::mtInformation, mbOK);
                Abort();
            }
            TF_Enviar_Pagamento_Banco* e = &envio.Envio;
            TF_Enviar_Pagamento_Banco_Senha* s = &envio.Senha;
            try {
                gerador(e, s);
            } catch (const EAbort&) {
                try {
                    TQuery log(QStringLiteral("Data_Base"));
                    log.SQL.Add("SELECT OBSERVACAO FROM TORVA_FIN.LOG_REMESSA_PAGFOR WHERE SEQUENCIAL_PAGAMENTO = :lote");
                    log.ParamByName("lote").SetAsFloat(lote);
                    for (log.Open(); !log.Eof(); log.Next()) registrados << log.Fields(0).AsString();
                } catch (const EConnectionLost&) {
                    // a session the server ended holds no log to read
                }
                throw;
            }
        };
    }
    QStringList Entradas() const {
        return QDir(DemoRemittanceFolder(dir.path())).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // The batches approved again with no file, their titles not settled, the folder empty.
    void Aprova(const QString& lotes) {
        for (const QString& entrada : Entradas()) QFile::remove(DemoRemittanceFolder(dir.path()) + entrada);
        server->Exec("UPDATE torva_fin.pagamento_eletronico SET situacao = 'A', nome_arquivo = NULL, arquivo_em_envio = NULL,"
                     " data_arquivo_em_envio = NULL WHERE sequencial_pagamento IN (" + lotes + ");"
                     "DELETE FROM torva_fin.log_remessa_pagfor WHERE sequencial_pagamento IN (" + lotes + ");"
                     "UPDATE torva_fin.titulo_pagar SET data_baixa = NULL WHERE sequencial_titulo_pagar IN"
                     " (SELECT sequencial_titulo_pagar FROM torva_fin.item_pagamento_eletronico"
                     "   WHERE sequencial_pagamento IN (" + lotes + "))");
    }
    QString Situacao(int lote) {
        return Valor(QStringLiteral("SELECT situacao || '|' || COALESCE(nome_arquivo, '') FROM torva_fin.pagamento_eletronico"
                                    " WHERE sequencial_pagamento = %1").arg(lote));
    }
    // The marks the accounts' counters took since the round began.
    int Contadores() { return Numero("SELECT COALESCE(SUM(sequencial_paga_eletronico), 0) FROM torva_fin.parametro_pagamento_eletronico"); }

    // ---- credits

    // A clerk settles a title with credit 1 (2.320,40) in the identification
    // by title, opened from the credit list on credit 4, for the title's net.
    TTrabalho Baixa(const QString& titulo, const QString& liquido) {
        return [this, titulo, liquido] {
            SetClock([] { return EncodeDate(2026, 12, 16) + 0.5; });
            TF_Identificacao_Credito* lista = CreateForm<TF_Identificacao_Credito>();
            lista->Show();
            lista->QuorvelDateTimeEdit1->SetDate(EncodeDate(2026, 12, 14));
            lista->Edit2->SetText(QStringLiteral("98765"));
            lista->CheckBox1->SetChecked(true);
            lista->CheckBox2->SetChecked(false);
            lista->CheckBox3->SetChecked(false);
            lista->b_executa->Click();
            lista->Q_Identificao_Credito.Locate("ID_CREDITO_INDEFINIDO", {4});
            std::exception_ptr erro;  // nothing is thrown through the dialog's event loop
            WhileModal<TF_Identificacao_Credito_Por_Titulo>([&] { lista->btnPorTitulo->Click(); return 0; },
                                                            [&](TF_Identificacao_Credito_Por_Titulo& f) {
                try {
                    f.ComboBox1->SetItemIndex(0);
                    f.edPesquisa->SetText(titulo);
                    f.b_baixar->Click();
                    f.DBGrid1->View()->selectionModel()->select(f.DBGrid1->View()->model()->index(0, 0),
                                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
                    f.btnAdiciona->Click();
                    QAbstractItemModel& m = *f.DBGrid2->View()->model();
                    if (!m.setData(m.index(0, f.DBGrid2->ColumnCount() - 1), liquido, Qt::EditRole)) {
                        if (ui.Script().Messages().isEmpty())
                            throw std::runtime_error(QStringLiteral("the amount was refused untold: %1 credits attached, %2 pending")
                                                         .arg(f.qryCredito.RecordCount())
                                                         .arg(f.qryCreditoIndefinido.RecordCount())
                                                         .toStdString());
                        Abort();  // the clerk was told why
                    }
                    f.SpeedButton3Click(nullptr);
                } catch (...) {
                    erro = std::current_exception();
                    if (ui.Script().Messages().isEmpty())  // what the form held when it gave up untold
                        registrados << QStringLiteral("title %1, net %2, %3 credits attached, %4 pending")
                                           .arg(f.titulo_selecionado)
                                           .arg(f.lblValorLiquido->Caption())
                                           .arg(f.qryCredito.Active() ? f.qryCredito.RecordCount() : -1)
                                           .arg(f.qryCreditoIndefinido.Active() ? f.qryCreditoIndefinido.RecordCount() : -1);
                }
            });
            if (erro) std::rethrow_exception(erro);
        };
    }

    // ---- cheques

    // A clerk prints the account's waiting cheques from 1001 on, with only
    // the movements given left in its list, a printed one added as the add
    // dialog adds it for a reprint, and numbers them.
    TTrabalho Numera(std::initializer_list<int> movimentos, std::initializer_list<int> reimpressos = {}) {
        const QStringList lista = [&] {
            QStringList l{QStringLiteral("0")};
            for (const int m : movimentos) l << QString::number(m);
            return l;
        }();
        return [this, lista, reimpressos = QList<int>(reimpressos)] {
            TFormPtr<TF_Impressao_Cheque_Morvent> f(CreateForm<TF_Impressao_Cheque_Morvent>());
            f->RDprint1.Saida = std::make_shared<TImpressoraGravadora>();
            f->QuorvelSpinEdit1->SetValue(237);
            f->QuorvelSpinEdit1Exit(nullptr);  // the bank's default account comes with it
            f->b_executaClick(nullptr);
            TQuery deixa(QStringLiteral("Data_Base"));
            deixa.SQL.Add("DELETE FROM " + f->WorkCheque() + " WHERE SEQUENCIAL_MOVIMENTO_BANCARIO NOT IN (" + lista.join(u',') + ")");
            deixa.ExecSQL();
            for (const int m : reimpressos) {
                TQuery adiciona(QStringLiteral("Data_Base"));
                adiciona.SQL.Assign(f->InsereWorkCheque());
                adiciona.ParamByName("movimento").SetAsFloat(m);
                adiciona.ExecSQL();
            }
            f->MostraConta();
            if (f->TB_Work_Cheque.IsEmpty()) {
                MessageDlg(QStringLiteral("no cheque waiting in the list"), TMsgDlgType::mtInformation, mbOK);
                Abort();
            }
            f->QuorvelSpinEdit3->SetValue(1001);
            f->QuorvelSpinEdit4->SetValue(999 + lista.size() + reimpressos.size());
            TScriptedInteraction& script = ui.Script();
            script.Answer(mrYes);
            script.AnswerText(QStringLiteral("print"));
            for (int n = 0; n < 3; ++n) script.Answer(mrNo);  // no backs, copies nor list
            f->B_PrintClick(nullptr);
        };
    }

    std::unique_ptr<THostServerDatabase> server;
    TarveloHostConnection connection{};
    QStringList registrados;  // what a station's run logged against its titles, told with its messages
    std::mt19937 aleatorio{std::random_device{}()};
};

TEST_F(ConcorrenciaServidorTest, postgresqlTwoStationsSendingOneBatchSendItOnce) {
    int contador = 0;
    Corre({"the same batch twice", "batches sent twice",
           [&](int) {
               Aprova(QStringLiteral("3"));
               contador = Contadores();
           },
           [&](int) { return std::pair{Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 1), Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 2)}; },
           [&](int, const TFimEstacao& um, const TFimEstacao& outro, TFiguras& f, const QString& rodada) {
               const QStringList arquivos = Entradas();
               const int marcas = Contadores() - contador;
               ++f.arquivos[int(arquivos.size())];
               ++f.marcas[marcas];
               f.violacoes += arquivos.size() > 1 || marcas > 1;
               EXPECT_LE(arquivos.size(), 1) << qPrintable(rodada) << ": " << qPrintable(arquivos.join(u' '));
               EXPECT_LE(marcas, 1) << qPrintable(rodada);
               EXPECT_EQ((um.codigo == 0) + (outro.codigo == 0), arquivos.size()) << qPrintable(rodada);
               EXPECT_EQ(marcas, arquivos.size()) << qPrintable(rodada);
               if (arquivos.size() == 1) EXPECT_EQ(Situacao(3), "E|" + QFileInfo(arquivos[0]).completeBaseName()) << qPrintable(rodada);
               else EXPECT_EQ(Situacao(3), "A|") << qPrintable(rodada);
           }});
}

// A run started while the other run of its batch is at its mark, its file
// named, waits for that mark and is told the batch went, even when the
// named file is not the one it would write: it is no killed run's file.
TEST_F(ConcorrenciaServidorTest, postgresqlARunStartedDuringTheOthersMarkWaitsForItAndIsToldTheBatchWent) {
    Aprova(QStringLiteral("3"));
    Valor(QStringLiteral("SELECT pg_advisory_lock(77)"));
    TEstacao marcando = Inicia(Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 1), true);
    ASSERT_TRUE(Ate([&] { return Esperando("=") > 0; })) << "the first run never reached its mark";
    const QStringList arquivos = Entradas();
    ASSERT_EQ(arquivos.size(), 1);
    QFile nomeado(DemoRemittanceFolder(dir.path()) + arquivos[0]);
    ASSERT_TRUE(nomeado.open(QIODevice::Append));
    nomeado.write("\r\n");
    nomeado.close();
    TEstacao outra = Inicia(Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 2), false);
    EXPECT_TRUE(Ate([&] { return Esperando("<>") > 0 || outra.Terminou(); }));
    Valor(QStringLiteral("SELECT pg_advisory_unlock(77)"));
    EXPECT_EQ(marcando.Fim().codigo, 0);
    const TFimEstacao fim = outra.Fim();
    EXPECT_EQ(Motivo(fim.relato), "sent by the other station") << qPrintable(fim.relato);
    EXPECT_EQ(Situacao(3), "E|" + QFileInfo(arquivos[0]).completeBaseName());
}

// A run of the batch under way when another run of it is killed once its
// file took its name takes that file as the killed run's, as a run
// starting then would: the batch goes in one file.
TEST_F(ConcorrenciaServidorTest, postgresqlARunFindingTheFileOfAKilledRunOfItsBatchTakesIt) {
    Aprova(QStringLiteral("3"));
    Valor(QStringLiteral("SELECT pg_advisory_lock(77)"));
    const TTrabalho envia = Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 1);
    TEstacao emCurso = Inicia([&] {
        Executa(QStringLiteral("SELECT set_config('tarvelo.segura', 'sim', false) FROM DUAL"));
        SetEtapaRemessa([](TEtapaRemessa etapa) {
            if (etapa == TEtapaRemessa::ItensVerificados) Executa(QStringLiteral("SELECT public.tarvelo_espera() FROM DUAL"));
        });
        envia();
    }, false);
    ASSERT_TRUE(Ate([&] { return Esperando("=") > 0; })) << "the run never reached its check";
    const TTrabalho morre = Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 2);
    TEstacao morta = Inicia([&] {
        SetEtapaRemessa([](TEtapaRemessa etapa) {
            if (etapa == TEtapaRemessa::Renomeado) ::raise(SIGKILL);
        });
        morre();
    }, false);
    EXPECT_TRUE(morta.Fim().Caiu());
    EXPECT_EQ(Entradas(), QStringList{QFileInfo(Arquivo()).fileName()});
    Valor(QStringLiteral("SELECT pg_advisory_unlock(77)"));
    const TFimEstacao fim = emCurso.Fim();
    EXPECT_EQ(fim.codigo, 0) << qPrintable(fim.relato);
    EXPECT_EQ(Entradas(), QStringList{QFileInfo(Arquivo()).fileName()});
    EXPECT_EQ(Situacao(3), "E|PG151200");
}

// The server's session lost while the mark waits for its commit: whether
// it went only the server knows, so the file stays under its name and the
// clerk is told; the next run of the batch finds it and decides.
TEST_F(ConcorrenciaServidorTest, postgresqlAConnectionLostAtTheCommitKeepsTheFileForTheNextRun) {
    Aprova(QStringLiteral("3"));
    const TSinal nomeado, vai;
    const TTrabalho envia = Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 1);
    TEstacao perdida = Inicia([&] {
        SetEtapaRemessa([&](TEtapaRemessa etapa) {
            if (etapa != TEtapaRemessa::Renomeado) return;
            nomeado.Da();
            vai.Espera();
        });
        envia();
    }, false);
    nomeado.Espera();
    const QString marcando = QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                                            " AND state = 'idle in transaction'");
    ASSERT_EQ(Numero(marcando), 1);
    Valor(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database()"
                         " AND state = 'idle in transaction'"));
    EXPECT_TRUE(Ate([&] { return Numero(marcando) == 0; }));
    vai.Da();
    const TFimEstacao fim = perdida.Fim();
    EXPECT_EQ(fim.codigo, 1) << qPrintable(fim.relato);
    EXPECT_TRUE(fim.relato.contains(QStringLiteral("A conexão com o servidor caiu enquanto o pagamento 3 era marcado como enviado")))
        << qPrintable(fim.relato);
    EXPECT_EQ(Entradas(), QStringList{QFileInfo(Arquivo()).fileName()});
    EXPECT_EQ(Situacao(3), "A|");

    TEstacao proxima = Inicia(Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 2), false);
    const TFimEstacao decide = proxima.Fim();
    EXPECT_EQ(decide.codigo, 0) << qPrintable(decide.relato);
    EXPECT_EQ(Entradas(), QStringList{QFileInfo(Arquivo()).fileName()});
    EXPECT_EQ(Situacao(3), "E|PG151200");
}

// A run of another batch in the folder never waits for a mark: the sweep of
// what killed runs left reads the marking batch as last committed, and
// keeps its file, a live run's.
TEST_F(ConcorrenciaServidorTest, postgresqlARunOfAnotherBatchNeverWaitsForAMarkInTheFolder) {
    Aprova(QStringLiteral("3, 5"));
    Valor(QStringLiteral("SELECT pg_advisory_lock(77)"));
    TEstacao marcando = Inicia(Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 1), true);
    ASSERT_TRUE(Ate([&] { return Esperando("=") > 0; })) << "the run never reached its mark";
    const QString escrevendo = DemoRemittanceFolder(dir.path()) + ".PG151200.REM.3.AAAAAAAAAAAAAAAA.tmp";
    QFile arquivo(escrevendo);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    const TTrabalho itau = Remessa(GeraPagamentoEletronicoItau, 5, 2);
    TEstacao outra = Inicia([&] {
        Executa(QStringLiteral("SELECT set_config('lock_timeout', '2s', false) FROM DUAL"));
        itau();
    }, false);
    const TFimEstacao fim = outra.Fim();
    EXPECT_EQ(fim.codigo, 0) << qPrintable(fim.relato);
    EXPECT_TRUE(QFileInfo::exists(escrevendo));
    EXPECT_TRUE(Situacao(5).startsWith(u'E'));
    Valor(QStringLiteral("SELECT pg_advisory_unlock(77)"));
    EXPECT_EQ(marcando.Fim().codigo, 0);
    EXPECT_EQ(Situacao(3), "E|PG151200");
}

// Batches of two banks, the one with a settled title by turns: that one is
// refused, and the other is sent, never refused for it.
TEST_F(ConcorrenciaServidorTest, postgresqlTwoStationsSendingDifferentBatchesEachDecideOnTheirOwnProblems) {
    const auto ruim = [](int rodada) { return rodada % 2 == 0 ? 5 : 3; };
    Corre({"different batches, one with a problem", "problem batches sent",
           [&](int rodada) {
               Aprova(QStringLiteral("3, 5"));
               server->Exec(QStringLiteral("UPDATE torva_fin.titulo_pagar SET data_baixa = TIMESTAMP '2026-12-14 00:00:00'"
                                           " WHERE sequencial_titulo_pagar = (SELECT MIN(sequencial_titulo_pagar)"
                                           " FROM torva_fin.item_pagamento_eletronico WHERE sequencial_pagamento = %1)")
                                .arg(ruim(rodada)));
           },
           [&](int rodada) {
               // the sound one first
               TTrabalho bradesco = Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 1), itau = Remessa(GeraPagamentoEletronicoItau, 5, 2);
               return ruim(rodada) == 5 ? std::pair{bradesco, itau} : std::pair{itau, bradesco};
           },
           [&](int n, const TFimEstacao& bom, const TFimEstacao& doRuim, TFiguras& f, const QString& rodada) {
               const int problema = ruim(n), sadio = problema == 5 ? 3 : 5;
               const bool problemaEnviado = !Situacao(problema).startsWith(u'A') || doRuim.codigo == 0;
               f.violacoes += problemaEnviado;
               ++f.arquivos[int(Entradas().size())];
               EXPECT_FALSE(problemaEnviado) << qPrintable(rodada) << '\n' << qPrintable(doRuim.relato);
               EXPECT_EQ(Motivo(doRuim.relato), "refused for problems of its own") << qPrintable(rodada) << '\n' << qPrintable(doRuim.relato);
               EXPECT_EQ(bom.codigo, 0) << qPrintable(rodada) << '\n' << qPrintable(bom.relato);
               EXPECT_TRUE(Situacao(sadio).startsWith(u'E')) << qPrintable(rodada);
               EXPECT_EQ(Entradas().size(), 1) << qPrintable(rodada) << ": " << qPrintable(Entradas().join(u' '));
           }});
}

// A batch and its copy, the same titles on the same account: one of them
// goes to the bank, in one file.
TEST_F(ConcorrenciaServidorTest, postgresqlTwoBatchesOfTheSameTitlesGoInOneFile) {
    Corre({"batches of the same titles", "titles in two files",
           [&](int) { Aprova(QStringLiteral("3, 19")); },
           [&](int) { return std::pair{Remessa(GeraPagamentoEletronicoBradescoCNAB240, 3, 1), Remessa(GeraPagamentoEletronicoBradescoCNAB240, 19, 2)}; },
           [&](int, const TFimEstacao& um, const TFimEstacao& outro, TFiguras& f, const QString& rodada) {
               const int emDois = Numero("SELECT COUNT(*) FROM torva_fin.item_pagamento_eletronico i, torva_fin.item_pagamento_eletronico c,"
                                         " torva_fin.pagamento_eletronico p, torva_fin.pagamento_eletronico q"
                                         " WHERE i.sequencial_pagamento = 3 AND c.sequencial_pagamento = 19"
                                         " AND c.sequencial_titulo_pagar = i.sequencial_titulo_pagar"
                                         " AND p.sequencial_pagamento = 3 AND q.sequencial_pagamento = 19"
                                         " AND p.situacao = 'E' AND q.situacao = 'E'");
               const QStringList arquivos = Entradas();
               ++f.arquivos[int(arquivos.size())];
               f.violacoes += emDois;
               EXPECT_EQ(emDois, 0) << qPrintable(rodada) << '\n' << qPrintable(um.relato) << '\n' << qPrintable(outro.relato);
               EXPECT_LE(arquivos.size(), 1) << qPrintable(rodada) << ": " << qPrintable(arquivos.join(u' '));
               EXPECT_EQ((um.codigo == 0) + (outro.codigo == 0), arquivos.size()) << qPrintable(rodada);
           }});
}

// Title 1001 (1.530,99 on 16/12) and title 1002 (820,40), each by two
// clerks with credit 1 (2.320,40), which covers either and not both: one
// is saved, the other refused with nothing of it written.
TEST_F(ConcorrenciaServidorTest, postgresqlOneCreditSpentByTwoClerksIsNeverSpentBeyondItsValue) {
    server->SetClock(QStringLiteral("2026-12-16 12:00:00"));
    Corre({"one credit spent by two clerks", "credits spent beyond their value",
           [&](int) {
               server->Exec("DELETE FROM torva_fin.credito_identificado WHERE id_credito_indefinido = 1;"
                            "DELETE FROM torva_fin.recebimento_titulo WHERE sequencial_titulo_receber IN (1001, 1002);"
                            "UPDATE torva_fin.credito_indefinido SET data_identificacao = NULL WHERE id_credito_indefinido = 1");
           },
           [&](int) { return std::pair{Baixa(QStringLiteral("1001"), QStringLiteral("1530,99")), Baixa(QStringLiteral("1002"), QStringLiteral("820,40"))}; },
           [&](int, const TFimEstacao& um, const TFimEstacao& outro, TFiguras& f, const QString& rodada) {
               const QString gasto = Valor("SELECT COALESCE(SUM(r.valor_liquido), 0) FROM torva_fin.recebimento_titulo r"
                                           " JOIN torva_fin.credito_identificado c ON c.id_recebimento_titulo = r.id_recebimento_titulo"
                                           " WHERE c.id_credito_indefinido = 1");
               const int baixas = Numero("SELECT COUNT(*) FROM torva_fin.credito_identificado WHERE id_credito_indefinido = 1");
               ++f.marcas[baixas];
               f.violacoes += gasto.toDouble() > 2320.40 + 0.001;
               EXPECT_LE(gasto.toDouble(), 2320.40 + 0.001) << qPrintable(rodada);
               EXPECT_EQ((um.codigo == 0) + (outro.codigo == 0), baixas) << qPrintable(rodada) << '\n'
                                                                          << qPrintable(um.relato) << '\n' << qPrintable(outro.relato);
               EXPECT_EQ(baixas, 1) << qPrintable(rodada);
           }});
}

// The account's three waiting cheques from 1001 on, printed by two clerks
// with the same list, then, by turns, one cheque each from a list of its
// own, both from 1001, and a printed cheque reprinted by both: no number
// goes to two cheques, no cheque gets two.
TEST_F(ConcorrenciaServidorTest, postgresqlTheSameChequesNumberedByTwoClerksGetEachNumberOnce) {
    Corre({"cheques numbered by two clerks", "cheque numbers given twice",
           [&](int) {
               server->Exec("UPDATE torva_fin.movimento_bancario SET documento = CASE sequencial_movimento_bancario"
                            " WHEN 5002 THEN '1000' ELSE '-' END WHERE sequencial_movimento_bancario IN (5002, 5003, 5004, 5005)");
           },
           [&](int rodada) {
               switch (rodada % 3) {
               case 0: return std::pair{Numera({5003, 5004, 5005}), Numera({5003, 5004, 5005})};
               case 1: return std::pair{Numera({5003}), Numera({5004})};
               default: return std::pair{Numera({}, {5002}), Numera({}, {5002})};
               }
           },
           [&](int vez, const TFimEstacao& um, const TFimEstacao& outro, TFiguras& f, const QString& rodada) {
               const int repetidos = Numero("SELECT COUNT(*) FROM (SELECT documento FROM torva_fin.movimento_bancario"
                                            " WHERE sequencial_conta_corrente = 3 AND codigo_especie_movimento = 'CHE'"
                                            " AND documento <> '-' GROUP BY documento HAVING COUNT(*) > 1) d");
               const int numerados = Numero("SELECT COUNT(*) FROM torva_fin.movimento_bancario"
                                            " WHERE sequencial_movimento_bancario IN (5003, 5004, 5005) AND documento <> '-'");
               ++f.marcas[numerados];
               f.violacoes += repetidos;
               EXPECT_EQ(repetidos, 0) << qPrintable(rodada) << '\n' << qPrintable(um.relato) << '\n' << qPrintable(outro.relato);
               // A clerk who listed the reprint after the other's numbered it reprints it again, with the next number.
               const int sucessos = (um.codigo == 0) + (outro.codigo == 0);
               EXPECT_TRUE(sucessos == 1 || (vez % 3 == 2 && sucessos == 2))
                   << qPrintable(rodada) << '\n' << qPrintable(um.relato) << '\n' << qPrintable(outro.relato);
           }});
}

// The lists two clerks attach their credits in are each session's own: one
// clerk's key 1 neither hides credits from the other's list nor goes when
// the other empties its key.
TEST_F(ConcorrenciaServidorTest, postgresqlEachSessionKeepsItsOwnValueLists) {
    GravaClausulaIn(1, 1.0);
    PGconn* outra = server->NewSession();
    const auto lista = [&](PGconn* sessao) {
        PGresult* r = PQexec(sessao, "SELECT string_agg(numero::text, ',' ORDER BY numero) FROM torva.clausula_in WHERE chave = 1");
        const QString numeros = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return numeros;
    };
    PQclear(PQexec(outra, "INSERT INTO torva.clausula_in (chave, numero) VALUES (1, 4)"));
    EXPECT_EQ(lista(server->Handle()), "1");
    EXPECT_EQ(lista(outra), "4");
    ApagaClausulaIn(1);
    EXPECT_EQ(lista(server->Handle()), "");
    EXPECT_EQ(lista(outra), "4");
}

}  // namespace
