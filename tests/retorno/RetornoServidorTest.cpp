// The ten readers on the database server: the items a return answers, made
// on SQLite and copied to PostgreSQL, give the host's rows and verdicts on
// the server that they give on SQLite. Skipped without a server
// (TARVELO_TEST_SERVER).

#include "hostsim/HostServer.h"
#include "retorno/RetornoBancos.h"
#include "retorno/U_ProcessarRetornoBradescoCNAB240.h"
#include "retorno/U_ProcessarRetornoBrasil.h"
#include "retorno/U_ProcessarRetornoHSBC.h"
#include "retorno/U_ProcessarRetornoItau.h"
#include "retorno/U_ProcessarRetornoREAL.h"
#include "retorno/U_ProcessarRetornoSantander.h"
#include "support/ScriptedUi.h"

#include <QScopeGuard>

namespace {

struct TRetornoServidor {
    const char* caso;
    const char* fixture;  // none: the bank's hand-laid return of `segmentos`
    int banco;
    TLeitor leitor;
    QStringList (*segmentos)() = nullptr;
    const char* tipoRetorno = " ";
};

void PrintTo(const TRetornoServidor& caso, std::ostream* os) { *os << caso.caso; }

class RetornoServidorTest : public ProcessarRetornoTest, public ::testing::WithParamInterface<TRetornoServidor> {
protected:
    RetornoServidorTest() {
        SetClock([] { return EncodeDate(2026, 12, 16); });
        EnviadoAo(GetParam().banco);
        // a transfer and modalities of their tracking codes, as the banks' own layouts answer them
        host->Exec("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
                   "SEQUENCIAL_CONTA_DESTINO) VALUES (201, 1, 2)");
        host->Exec("INSERT INTO TORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, "
                   "CODIGO_RASTREAMENTO) VALUES (7005, 5005, '0000000000007005'), (7999, 5999, '0000000000007999')");
        // HSBC's transfer lote; item 102 a transfer and a title, which the other readers find ambiguous
        host->Exec("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
                   "SEQUENCIAL_CONTA_DESTINO) VALUES (102, 1, 2), (150, 1, 2)");
        const TRetornoServidor& caso = GetParam();
        arquivo = caso.fixture ? Fixture(caso.fixture)
                               : Grava(retornos::Arquivo(QStringLiteral("%1").arg(caso.banco, 3, 10, QChar(u'0')), caso.segmentos(),
                                                         caso.tipoRetorno));
    }
    ~RetornoServidorTest() override { SetClock({}); }

    QStringList LeituraCompleta() {
        retorno.Form.b_processa->setEnabled(false);
        retorno.Form.TipoRetorno = 7;
        Le(arquivo, GetParam().leitor);
        QStringList linhas = Favorecidos() + Veredictos();
        linhas << QString::number(retorno.Form.TipoRetorno) << retorno.Form.Label8->Caption()
               << (retorno.Form.b_processa->isEnabled() ? "habilitado" : "desabilitado");
        return linhas;
    }

    QString arquivo;
    ScriptedUi ui;
};

TEST_P(RetornoServidorTest, TheReadingIsTheOneOnSqlite) {
    if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
    const QStringList noSqlite = LeituraCompleta();
    ASSERT_GT(noSqlite.size(), 3);
    const auto server = THostServerDatabase::CopyOf(*host, TestServer());
    const TarveloHostConnection connection = server->Connection();
    database.AdoptHandle(&connection);
    const auto solta = qScopeGuard([&] { database.DetachHandle(); });  // before the host closes its session
    const std::uint64_t antes = database.RoundTrips();
    EXPECT_EQ(LeituraCompleta(), noSqlite);
    // the reading's statements, each prepared and run for the file's details at once, not a lookup a detail
    EXPECT_LE(database.RoundTrips() - antes, 16u);
}

INSTANTIATE_TEST_SUITE_P(
    postgresql, RetornoServidorTest,
    ::testing::Values(TRetornoServidor{"cnab240", "CNAB240_SEGMENTOS.RET", 1, ProcessarRetornoCNAB240},
                      TRetornoServidor{"brasil", "CNAB240_SEGMENTOS.RET", 1, ProcessarRetornoBrasil},
                      TRetornoServidor{"bradesco", "BRADESCO_500.RET", 237, ProcessarRetornoBradesco},
                      TRetornoServidor{"safra", "SAFRA_400.RET", 422, ProcessarRetornoSafra},
                      TRetornoServidor{"unibanco", "UNIBANCO.RET", 409, ProcessarRetornoUnibanco},
                      TRetornoServidor{"itau", nullptr, 341, ProcessarRetornoItau, retornos::ItauSegmentos},
                      TRetornoServidor{"santander", nullptr, 33, ProcessarRetornoSantander, retornos::SantanderSegmentos},
                      TRetornoServidor{"hsbc", nullptr, 399, ProcessarRetornoHSBC, retornos::HsbcSegmentos, "0"},
                      TRetornoServidor{"real", nullptr, 356, ProcessarRetornoReal, retornos::RealSegmentos},
                      TRetornoServidor{"bradesco_cnab240", nullptr, 237, ProcessarRetornoBradescoCNAB240, retornos::BradescoSegmentos}),
    [](const auto& info) { return std::string(info.param.caso); });

}  // namespace
