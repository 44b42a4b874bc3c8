// The credit list on the database server at 10,000 credits of the
// Bradesco account over the demo's three days, every state, half settled by
// a title, a third by a cheque, a fifth partly returned: the list opened
// with every state, then filtered to the pending ones, through the form on
// the server's session. Beside it its floor: the list's own statement, as
// the library sends it to the server, run through libpq on a session with
// jit off, one round trip a query. The bench fails when the floor's rows
// (each credit and what it has pending) are not the list's. It prints the
// round trips and the wall time of each, and both with 0.5 ms added a
// round trip. Arguments: --server=CONNINFO, --credits=N.

#include "bench/ServerRounds.h"
#include "hostsim/DemoData.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/HostServer.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "platform/core/DateTime.h"
#include "platform/db/Database.h"
#include "platform/db/Params.h"
#include "platform/db/oracle/OracleDialect.h"
#include "platform/db/postgresql/PgConnection.h"
#include "platform/ui/Interaction.h"
#include "tests/support/CreditosEmEscala.h"

#include <QApplication>
#include <QTemporaryDir>
#include <string>

namespace {

constexpr int Rodadas = 3;
constexpr Oid NumericOid = 1700, TimestampOid = 1114;

// Each credit of the list and what it has pending, in the list's order.
std::string Linhas(TQuery& q) {
    std::string linhas;
    for (q.First(); !q.Eof(); q.Next())
        linhas += std::to_string(q.FieldByName("ID_CREDITO_INDEFINIDO").AsInteger()) + ' ' +
                  std::to_string(std::llround(q.FieldByName("VL_PENDENTE").AsFloat() * 100)) + '\n';
    return linhas;
}
std::string Linhas(const PGresult* r) {
    std::string linhas;
    const int id = PQfnumber(r, "id_credito_indefinido"), pendente = PQfnumber(r, "vl_pendente");
    for (int l = 0; l < PQntuples(r); ++l)
        linhas += std::to_string(std::atoll(PQgetvalue(r, l, id))) + ' ' +
                  std::to_string(std::llround(std::strtod(PQgetvalue(r, l, pendente), nullptr) * 100)) + '\n';
    return linhas;
}

// The list's statement as the library sends it to the server, its
// parameters numbered and typed, and their values as the list gave them.
struct TConsulta {
    QByteArray sql;
    std::vector<QByteArray> valores;
    std::vector<Oid> tipos;
};
TConsulta ConsultaDaLista(TQuery& q) {
    const TParsedSql parsed = ParseSqlParams(q.SQL.Text());
    TConsulta c;
    QString sql = TranslateOracle(parsed.text, {TSqlEngine::PostgreSql, {}}).statements.front().sql;
    for (qsizetype n = parsed.names.size(); n >= 1; --n)  // ?12 before ?1
        sql.replace(QStringLiteral("?%1").arg(n), QStringLiteral("$%1").arg(n));
    c.sql = sql.toUtf8();
    for (const QString& name : parsed.names) {
        const bool data = name.startsWith(u"DATA", Qt::CaseInsensitive);
        const double valor = q.ParamByName(name).Value().toDouble();
        c.tipos.push_back(data ? TimestampOid : NumericOid);
        c.valores.push_back(data ? PgTimestampText(valor) : QByteArray::number(valor, 'g', 17));
    }
    return c;
}

PGresult* Executa(PGconn* conn, const TConsulta& c) {
    std::vector<const char*> valores;
    for (const QByteArray& v : c.valores) valores.push_back(v.constData());
    PGresult* r = PQexecParams(conn, c.sql.constData(), int(valores.size()), c.tipos.data(), valores.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "floor: %s\n%s\n", PQresultErrorMessage(r), c.sql.constData());
        std::exit(2);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const QString conninfo = Servidor(argc, argv);
    if (conninfo.isEmpty()) return SemServidor("bench_server_credit_list");
    const int creditos = Argumento(argc, argv, "credits", 10000);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    std::unique_ptr<THostDatabase> host = THostDatabase::Create();
    FillDemoData(*host, pasta.path());
    CresceCreditos(*host, creditos);
    const std::unique_ptr<THostServerDatabase> servidor = THostServerDatabase::CopyOf(*host, conninfo);
    servidor->SetClock(QStringLiteral("2026-12-16 12:00:00"));
    SetClock([] { return EncodeDate(2026, 12, 16) + 0.5; });
    TarveloHostConnection connection = servidor->Connection();
    TDatabase database{QStringLiteral("Data_Base")};
    database.AdoptHandle(&connection);
    const TInteractionScope interacao{std::make_unique<TScriptedInteraction>()};
    PGconn* piso = servidor->NewSession();
    PQclear(PgExec(piso, "SET jit = off"));

    TF_Identificacao_Credito* form = CreateForm<TF_Identificacao_Credito>();
    form->Show();
    TQuery& q = form->Q_Identificao_Credito;
    // The list with every state, then its filter to the pending ones, as the user asks them.
    const auto abre = [&](bool todos) {
        form->QuorvelDateTimeEdit1->SetDate(EncodeDate(2026, 12, 14));
        form->Edit2->SetText(QStringLiteral("98765"));
        form->CheckBox1->SetChecked(true);
        form->CheckBox2->SetChecked(todos);
        form->CheckBox3->SetChecked(todos);
        const std::uint64_t antes = database.RoundTrips();
        form->b_executa->Click();
        return database.RoundTrips() - antes;
    };
    bool iguais = true;
    for (const bool todos : {true, false}) {
        abre(todos);  // the statement, once, for the floor's
        const TConsulta consulta = ConsultaDaLista(q);
        const std::string daLista = Linhas(q);
        TMedida run, doPiso;
        std::string linhasDoPiso;
        for (int rodada = 0; rodada < Rodadas; ++rodada) {
            Guarda(run, Cronometra([&] { return abre(todos); }));
            Guarda(doPiso, Cronometra([&] {
                PGresult* r = Executa(piso, consulta);
                linhasDoPiso = Linhas(r);
                PQclear(r);
                return std::uint64_t(1);
            }));
        }
        const int linhas = int(q.RecordCount());
        std::printf("%s: %d rows of %d credits\n", todos ? "open" : "filter", linhas, creditos);
        const double razao = run.ms / doPiso.ms;
        std::printf("  round trips: %llu (floor %llu)\n", static_cast<unsigned long long>(run.idasEVoltas),
                    static_cast<unsigned long long>(doPiso.idasEVoltas));
        std::printf("  wall: %.1f ms, floor with jit off %.1f ms, ratio %.2f (at most 1.5)\n", run.ms, doPiso.ms, razao);
        std::printf("  wall with %.1f ms a round trip added: %.1f ms, floor %.1f ms, ratio %.2f\n", LatenciaMs, run.ComLatencia(),
                    doPiso.ComLatencia(), run.ComLatencia() / doPiso.ComLatencia());
        if (linhasDoPiso != daLista || Linhas(q) != daLista) {
            std::printf("FAILED: the floor's rows are not the list's\n");
            iguais = false;
        }
    }
    form->Free();
    database.DetachHandle();
    SetClock({});
    return iguais ? 0 : 1;
}
