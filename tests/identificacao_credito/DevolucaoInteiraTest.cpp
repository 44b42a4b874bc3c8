// The whole-credit return of credit 1 (2.320,40, movement 1) and the four
// writes of its save: the movement's number, the debit movement, the
// credit's identification date and its row. A write that fails, or the
// program killed at it, leaves the credit as it was; the next save writes
// one debit, linked. The database lives in files, so that what a killed
// child left is there to read.

#include "CreditoFormTest.h"
#include "frame/U_RotinasBD.h"

#include <QThreadPool>
#include <csignal>
#include <sqlite3.h>

namespace {

// A write of the save, as a trigger on its table finds it.
struct TEscrita {
    const char* nome;
    const char* esquema;
    const char* tabela;
    const char* evento;
    const char* quando;
};
const TEscrita Escritas[] = {
    {"the movement's number", "main", "SEQUENCES", "UPDATE", "NEW.NAME = 'TORVA_FIN.SQ_MOVIMENTO_BANCARIO'"},
    {"the debit movement", "TORVA_FIN", "MOVIMENTO_BANCARIO", "INSERT", "NEW.ORIGEM = 'B'"},
    {"the identification date", "TORVA_FIN", "CREDITO_INDEFINIDO", "UPDATE OF DATA_IDENTIFICACAO", "1"},
    {"the credit's row", "TORVA_FIN", "CREDITO_INDEFINIDO", "UPDATE OF SEQUENCIAL_MOVIMENTO_DEVOLUCAO", "1"},
};

class DevolucaoInteiraTest : public PastaDoBanco, public CreditoFormTest {
protected:
    DevolucaoInteiraTest() : CreditoFormTest(pastaDoBanco.path()) {
        Reinicia();
        Abre(true, true, false);
    }

    // Credit 1 to be returned whole, no debit written yet.
    void Reinicia() {
        host->Exec("DELETE FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'B';"
                   "UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET TIPO = 'V', DATA_ALTERACAO_TIPO = 46372, "
                   "HISTORICO_BANCARIO_DEVOLUCAO = 13, ESPECIE_MOVIMENTO_DEVOLUCAO = 'DVC', DOCUMENTO_DEVOLUCAO = 'DEV-1', "
                   "DATA_DEVOLUCAO = 46372.6, SEQUENCIAL_MOVIMENTO_DEVOLUCAO = NULL, DATA_IDENTIFICACAO = NULL "
                   "WHERE ID_CREDITO_INDEFINIDO = 1");
    }

    // The action runs as the write is about to be made.
    void Em(const TEscrita& e, const QString& acao) {
        host->Exec(QStringLiteral("CREATE TRIGGER %1.PONTO BEFORE %2 ON %3 WHEN %4 BEGIN SELECT %5; END")
                       .arg(QLatin1String(e.esquema), QLatin1String(e.evento), QLatin1String(e.tabela), QLatin1String(e.quando),
                            acao));
    }

    void Solta(const TEscrita& e) { host->Exec(QStringLiteral("DROP TRIGGER %1.PONTO").arg(QLatin1String(e.esquema))); }

    // The debit movements, those the credit names, and its identification date.
    QString Estado() {
        return NoBanco(
            "SELECT (SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE ORIGEM = 'B'), "
            "(SELECT COUNT(*) FROM TORVA_FIN.MOVIMENTO_BANCARIO M JOIN TORVA_FIN.CREDITO_INDEFINIDO C "
            "   ON C.SEQUENCIAL_MOVIMENTO_DEVOLUCAO = M.SEQUENCIAL_MOVIMENTO_BANCARIO AND M.VALOR = C.VALOR WHERE M.ORIGEM = 'B'), "
            "IFNULL(DATA_IDENTIFICACAO, '-') FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = 1");
    }
    static constexpr const char* Antes = "0|0|-";
    static constexpr const char* Depois = "1|1|46372";

    void Grava() {
        Altera(1, [&] {
            Detalhe().B_Grava->click();
            EXPECT_FALSE(Detalhe().isVisible());
        });
    }
};

// The write fails once; the user leaves the form without saving, then
// opens the credit again and saves it.
TEST_F(DevolucaoInteiraTest, AWriteThatFailsLeavesTheCreditAsItWasAndTheNextSaveWritesOneDebit) {
    for (const TEscrita& e : Escritas) {
        SCOPED_TRACE(e.nome);
        Em(e, "RAISE(ABORT, 'ORA-00060: deadlock detected while waiting for resource')");
        Altera(1, [&] {
            Detalhe().B_Grava->click();
            EXPECT_TRUE(Detalhe().isVisible());
            Solta(e);
            if (Q().UpdatesPending() || RegistroAlterado(&Q())) ui.Script().Answer(mrNo);
            Detalhe().B_Sair->click();
            EXPECT_FALSE(Detalhe().isVisible());
        });
        EXPECT_EQ(Estado(), Antes);
        EXPECT_TRUE(Q().FieldByName("SEQUENCIAL_MOVIMENTO_DEVOLUCAO").IsNull());
        EXPECT_FALSE(Q().UpdatesPending());
        Grava();
        EXPECT_EQ(Estado(), Depois);
        Reinicia();
    }
}

// Killed at any write the credit is as it was; killed once the save is
// done, it is saved. Either way the next save leaves one debit, linked.
TEST_F(DevolucaoInteiraTest, KilledAtAnyWriteTheCreditIsAsBeforeOrAsAfterItsSave) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // Painting hands work to the global pool's threads, which a forked child
    // does not have: none may be waiting when it is forked.
    const auto semLinhas = [] { QThreadPool::globalInstance()->waitForDone(); };
    sqlite3_create_function(host->Handle(), "MORRE", 0, SQLITE_UTF8, nullptr,
                            [](sqlite3_context*, int, sqlite3_value**) { std::raise(SIGKILL); }, nullptr, nullptr);
    for (const TEscrita& e : Escritas) {
        SCOPED_TRACE(e.nome);
        Em(e, "MORRE()");
        semLinhas();
        EXPECT_EXIT(Grava(), ::testing::KilledBySignal(SIGKILL), "");
        Solta(e);
        EXPECT_EQ(Estado(), Antes);
        Grava();
        EXPECT_EQ(Estado(), Depois);
        Reinicia();
    }
    semLinhas();
    EXPECT_EXIT(Altera(1, [&] {
        Detalhe().B_Grava->click();
        std::raise(SIGKILL);
    }),
                ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(Estado(), Depois);
    Grava();
    EXPECT_EQ(Estado(), Depois);
}

}  // namespace
