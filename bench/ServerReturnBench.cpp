// A CNAB 240 payment return of 100,000 details read into the host's
// return form on the database server: the host's database with every item
// sent, made on PostgreSQL by the stand-in, the library bound to the
// server's session. Beside it its floor, the floor of the return on SQLite
// with its lookups made through libpq: the bank's codes and the file's
// references, one statement "= ANY" of each thousand of them, sent in one
// pipeline, one round trip. The bench fails when the floor's rows and
// verdicts are not the run's. It prints the round trips a detail, the wall
// time of the reading and of its floor, and both with 0.5 ms added a round
// trip. Arguments: --server=CONNINFO, --details=N.

#include "bench/RetornoPiso.h"
#include "bench/ServerRounds.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/HostServer.h"
#include "hostsim/ProcessarRetorno.h"
#include "platform/db/Database.h"
#include "platform/db/postgresql/PgConnection.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"

#include <QApplication>
#include <QTemporaryDir>
#include <unordered_map>

namespace {

constexpr int Rodadas = 3;
constexpr int Bloco = 1000;  // references a statement looks up

const char Codigos[] = "SELECT digito_bancario FROM TORVA_FIN.OCORRENCIA_RETORNO WHERE codigo_banco = $1::numeric";
const char Itens[] =
    "SELECT I.sequencial_item_pagamento, I.sequencial_titulo_pagar, I.id_titulo_pagar_modalidade,"
    " (SELECT count(*) FROM TORVA_FIN.TITULO_PAGAR T WHERE T.sequencial_titulo_pagar = I.sequencial_titulo_pagar"
    " AND T.data_baixa IS NOT NULL)"
    " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I"
    " WHERE I.sequencial_item_pagamento = ANY($1::numeric[]) AND (I.retorno <> 'O' OR I.retorno IS NULL)"
    " AND EXISTS (SELECT 1 FROM TORVA_FIN.PAGAMENTO_ELETRONICO P, TORVA_FIN.CONTA_CORRENTE C"
    " WHERE P.sequencial_pagamento = I.sequencial_pagamento AND P.situacao = 'E'"
    " AND C.sequencial_conta_corrente = P.sequencial_conta_corrente AND C.codigo_banco = $2::numeric)";

// The references of the file's segment A details that read as numbers,
// as arrays of a thousand.
std::vector<std::string> Referencias(const QByteArray& texto) {
    std::vector<std::string> blocos;
    int noBloco = 0;
    for (qsizetype at = 0; at + 240 <= texto.size(); at += 242) {
        const char* line = texto.constData() + at;
        if (line[7] != '3' || line[13] != 'A') continue;
        std::string_view reference = Field(line, 74, 93);
        if (reference.front() == 'D' || reference.front() == 'T') reference.remove_prefix(1);
        const size_t digitos = std::find_if_not(reference.begin(), reference.end(), [](char c) { return c >= '0' && c <= '9'; }) -
                               reference.begin();
        if (digitos == 0) continue;
        if (noBloco == 0) blocos.emplace_back("{");
        else blocos.back() += ',';
        blocos.back() += reference.substr(0, digitos);
        if (++noBloco == Bloco) blocos.back() += '}', noBloco = 0;
    }
    if (noBloco) blocos.back() += '}';
    return blocos;
}

// The floor's lookups: at the file's header, the bank's codes and every
// item the file names, in one round trip.
class Consultas {
public:
    Consultas(PGconn* conn, const FloorReader& reader) : conn_(conn), reader_(reader) {}

    void Codes(qint64 banco, std::vector<std::string>& known) {
        const QByteArray b = QByteArray::number(banco);
        const std::vector<std::string> blocos = Referencias(reader_.Text());
        Pipeline pipeline(conn_);
        pipeline.Envia(Codigos, {b.constData()});
        for (const std::string& bloco : blocos) pipeline.Envia(Itens, {bloco.c_str(), b.constData()});
        std::vector<PGresult*> respostas = pipeline.Respostas();
        for (int l = 0; l < PQntuples(respostas[0]); ++l) known.emplace_back(PQgetvalue(respostas[0], l, 0));
        itens_.clear();
        for (size_t r = 1; r < respostas.size(); ++r)
            for (int l = 0; l < PQntuples(respostas[r]); ++l)
                itens_[std::atoll(PQgetvalue(respostas[r], l, 0))] = {std::strtod(PQgetvalue(respostas[r], l, 1), nullptr),
                                                                      std::strtod(PQgetvalue(respostas[r], l, 2), nullptr),
                                                                      std::atoi(PQgetvalue(respostas[r], l, 3)) > 0};
        for (PGresult* r : respostas) PQclear(r);
    }
    std::optional<TItem> Find(qint64 number) const {
        const auto i = itens_.find(number);
        return i == itens_.end() ? std::nullopt : std::optional<TItem>(i->second);
    }

private:
    PGconn* conn_;
    const FloorReader& reader_;
    std::unordered_map<qint64, TItem> itens_;
};

}  // namespace

int main(int argc, char** argv) {
    const QString conninfo = Servidor(argc, argv);
    if (conninfo.isEmpty()) return SemServidor("bench_server_return");
    const int details = Argumento(argc, argv, "details", 100000);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    std::unique_ptr<THostDatabase> host = THostDatabase::Create();
    SentItems(*host, details);
    const std::unique_ptr<THostServerDatabase> servidor = THostServerDatabase::CopyOf(*host, conninfo);
    TarveloHostConnection connection = servidor->Connection();
    TDatabase database{QStringLiteral("Data_Base")};
    database.AdoptHandle(&connection);
    const QString path = WriteReturn(folder.path(), details, true);

    THostProcessarRetorno retorno;
    retorno.Escolhe(path);
    FloorReader reader(path);
    PGconn* sessao = servidor->NewSession();
    PQclear(PgExec(sessao, "SET jit = off"));  // as the library's statements run
    Consultas consultas(sessao, reader);
    TF_Processar_Retorno* form = &retorno.Form;
    TMedida run, piso;
    for (int rodada = 0; rodada < Rodadas; ++rodada) {
        Guarda(run, Cronometra([&] {
            const std::uint64_t antes = database.RoundTrips();
            {
                const TStatementScope call;  // as the export's: what the reading prepared goes as it returns
                ProcessarRetornoCNAB240(form);
            }
            return database.RoundTrips() - antes;
        }));
        Guarda(piso, Cronometra([&] {
            const std::uint64_t antes = Pipeline::IdasEVoltas;
            reader.Read([&](qint64 banco, std::vector<std::string>& known) { consultas.Codes(banco, known); },
                        [&](qint64 number, qint64) { return consultas.Find(number); });
            return Pipeline::IdasEVoltas - antes;
        }));
    }
    const bool metas = Imprime("CNAB 240 return on the server", details, "detail", run, piso, 0.01, 2.0);
    const bool lidos = reader.Faults() == 0 && int(reader.Kept()) == details;
    const bool iguais = RowsOf(*retorno.Form.Q_Retorno) == reader.Rows();
    if (!lidos) std::printf("FAILED: the floor did not read every detail\n");
    else if (!iguais) std::printf("FAILED: the floor's rows are not the run's\n");
    if (!metas) std::printf("some targets are missed\n");
    database.DetachHandle();
    return lidos && iguais ? 0 : 1;
}
