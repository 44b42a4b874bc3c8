// Every export that commits its own work with a file or a print (a batch
// its check refuses, whose problems it logs, among them), called
// while the host holds a transaction open on the connection, on SQLite and
// on the database server: refused with the transaction named, nothing of
// its own written, and the host's transaction and its write as they were,
// undone by the host's rollback. Skipped on the server without one
// (TARVELO_TEST_SERVER).

#include "hostsim/HostServer.h"
#include "hostsim/Impressos.h"
#include "impressos/U_Impressao_Cheque_Morvent.h"
#include "platform/textprint/RDprint.h"
#include "support/Exportacoes.h"

#include <libpq-fe.h>

namespace {

struct TChamada {
    std::string caso;
    bool servidor;
    // The export's call; what it would change, read before and after.
    std::function<void(class TransacaoDoSistemaTest&)> chama;
    const char* estado;
};

void PrintTo(const TChamada& c, std::ostream* os) { *os << c.caso; }

class TransacaoDoSistemaTest : public RemessaTest, public ::testing::WithParamInterface<TChamada> {
public:
    TransacaoDoSistemaTest() : RemessaTest(nullptr, 0) {}

    void SetUp() override {
        if (!GetParam().servidor) return;
        if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
        server = THostServerDatabase::CopyOf(*host, TestServer());
        server->SetClock(QStringLiteral("2026-12-15 10:30:00"));
        connection = server->Connection();
        database.AdoptHandle(&connection);
    }
    ~TransacaoDoSistemaTest() override {
        if (server) database.DetachHandle();
    }

    // A statement of the host's own, on its handle.
    void DoSistema(const char* sql) {
        if (!server) return host->Exec(QString::fromLatin1(sql));
        PGresult* r = PQexec(server->Handle(), sql);
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
    }
    // Every row and column of what the export would change.
    QString Estado() {
        auto q = Query({QString::fromLatin1(GetParam().estado)});
        QStringList linhas;
        for (q->Open(); !q->Eof(); q->Next()) {
            QStringList colunas;
            for (int c = 0; c < q->FieldCount(); ++c) colunas << q->Fields(c).AsString();
            linhas << colunas.join(u'|');
        }
        return linhas.join(u'\n');
    }

    void Envia(const TExportacao& e) { Gera(e.exporta, e.pagamento); }
    TScriptedInteraction& Roteiro() { return ui.Script(); }

    std::unique_ptr<THostServerDatabase> server;
    TarveloHostConnection connection{};
};

TEST_P(TransacaoDoSistemaTest, IsRefusedAndLeavesTheHostsTransactionAsItWas) {
    const QString antes = Estado();
    const QString usuario = Scalar(QStringLiteral("SELECT USUARIO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 1"));
    DoSistema("BEGIN");
    DoSistema("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET USUARIO = 'SISTEMA' WHERE SEQUENCIAL_PAGAMENTO = 1");
    EXPECT_THROW(GetParam().chama(*this), EAbort);
    const QStringList mensagens = ui.Script().Messages();
    ASSERT_FALSE(mensagens.isEmpty());
    EXPECT_TRUE(mensagens.last().contains(QStringLiteral(" não foi iniciada: o sistema tem uma transação aberta nesta conexão")))
        << qPrintable(mensagens.join(u'\n'));
    EXPECT_TRUE(database.InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT USUARIO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 1")), "SISTEMA");
    DoSistema("ROLLBACK");
    EXPECT_EQ(Scalar(QStringLiteral("SELECT USUARIO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = 1")), usuario);
    EXPECT_EQ(Estado(), antes);
    EXPECT_TRUE(PastaVazia());
}

using TBoletoExport = void (*)(TDataSet**, TRDprint**);

// The invoices of the demo, one for each boleto layout.
const std::pair<const char*, double> Boletos[] = {
    {"ex_impressao_boleto_peskoran", 5001},         {"ex_imprime_boletos_nota_saida_banco_do_brasil", 5002},
    {"ex_imprime_boletos_nota_saida_bradesco", 5003}, {"ex_imprime_boletos_nota_saida_credinosp", 5004},
    {"ex_imprime_boletos_nota_saida_real", 5005},
};

std::vector<TChamada> Chamadas() {
    std::vector<TChamada> chamadas;
    for (const bool servidor : {false, true}) {
        const std::string motor = servidor ? "postgresql_" : "sqlite_";
        for (const TExportacao& e : Exportacoes)
            chamadas.push_back({motor + e.nome, servidor,
                                [e](TransacaoDoSistemaTest& t) {
                                    t.Envia(e);
                                },
                                "SELECT SEQUENCIAL_PAGAMENTO, SITUACAO, NOME_ARQUIVO, ARQUIVO_EM_ENVIO,"
                                " (SELECT COUNT(*) FROM TORVA_FIN.LOG_REMESSA_PAGFOR L"
                                "   WHERE L.SEQUENCIAL_PAGAMENTO = P.SEQUENCIAL_PAGAMENTO)"
                                " FROM TORVA_FIN.PAGAMENTO_ELETRONICO P ORDER BY SEQUENCIAL_PAGAMENTO"});
        for (const auto& [nome, nota] : Boletos)
            chamadas.push_back({motor + std::string(nome).substr(std::string(nome).rfind("boleto")), servidor,
                                [nome, nota](TransacaoDoSistemaTest&) {
                                    THostBoletos boletos(nota, 9001, std::make_shared<TImpressoraGravadora>());
                                    TDataSet* dados = &boletos.Q_Boleto;
                                    TRDprint* impressora = &boletos.RDprint;
                                    reinterpret_cast<TBoletoExport>(dlsym(RTLD_DEFAULT, nome))(&dados, &impressora);
                                },
                                "SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO, SITUACAO FROM TORVA_FIN.TITULO_RECEBER"
                                " ORDER BY SEQUENCIAL_TITULO_RECEBER"});
        chamadas.push_back({motor + "cheques", servidor,
                            [](TransacaoDoSistemaTest& t) {
                                TFormPtr<TF_Impressao_Cheque_Morvent> f(CreateForm<TF_Impressao_Cheque_Morvent>());
                                f->RDprint1.Saida = std::make_shared<TImpressoraGravadora>();
                                f->QuorvelSpinEdit1->SetValue(237);
                                f->QuorvelSpinEdit1Exit(nullptr);
                                f->b_executaClick(nullptr);
                                f->QuorvelSpinEdit3->SetValue(1001);
                                f->QuorvelSpinEdit4->SetValue(1001);
                                t.Roteiro().Answer(mrYes);
                                f->B_PrintClick(nullptr);
                            },
                            "SELECT SEQUENCIAL_MOVIMENTO_BANCARIO, DOCUMENTO FROM TORVA_FIN.MOVIMENTO_BANCARIO"
                            " ORDER BY SEQUENCIAL_MOVIMENTO_BANCARIO"});
    }
    return chamadas;
}

INSTANTIATE_TEST_SUITE_P(Exportacoes, TransacaoDoSistemaTest, ::testing::ValuesIn(Chamadas()), TNomeDoCaso());

}  // namespace
