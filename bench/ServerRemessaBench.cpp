// The Bradesco CNAB 240 remittance of a batch of 10,000 items on the
// database server: the demo's database with the batch, made on PostgreSQL
// by the stand-in, the library bound to the server's session. Beside it
// its floor, a program written with libpq that makes the run's reads and
// writes in the fewest round trips: the first sends the run's Q_Lote and
// Q_Arquivo, this joined to the check pass's lookups (a title settled,
// sent in another batch, the documents' setting, the supplier's kind of
// person); the second, after the file is written and checked, locks the
// batch and its titles, reads those settled or sent since, marks the batch
// sent with its file's name and commits. The file is written by the
// records of the floor on SQLite, from the rows as SQLite would type them;
// the bench fails, naming the first line, when it is not the run's but
// for the time in its header. Each prints the round trips an item, the
// wall time of the run and of its floor, and both with 0.5 ms added a
// round trip. Arguments: --server=CONNINFO, --items=N.

#include "bench/RemessaPiso.h"
#include "bench/ServerRounds.h"
#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "hostsim/HostDatabase.h"
#include "hostsim/HostServer.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/postgresql/PgConnection.h"
#include "platform/db/oracle/OracleDialect.h"
#include "platform/ui/Interaction.h"
#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <libpq-fe.h>

namespace {

constexpr int Rodadas = 3;
constexpr Oid NumericOid = 1700, Int2Oid = 21, Int4Oid = 23, Int8Oid = 20, Float4Oid = 700, Float8Oid = 701,
              TimestampOid = 1114, TimestamptzOid = 1184;

// The run's Q_Arquivo in the server's SQL, its parameters typed, joined
// to the check pass's lookups of each item.
QByteArray ArquivoComPesquisas() {
    QString arquivo = TranslateOracle(HostQueryText(QStringLiteral("Q_Arquivo")), {TSqlEngine::PostgreSql, {}}).statements.front().sql;
    arquivo.replace(QStringLiteral(":SEQUENCIAL_PAGAMENTO"), QStringLiteral("$1::numeric"), Qt::CaseInsensitive)
        .replace(QStringLiteral(":DATA_PAGAMENTO"), QStringLiteral("$2::timestamp"), Qt::CaseInsensitive);
    // Joined to the batch's rows, not a sub-query a row: the rows keep Q_Arquivo's order by their number.
    return QStringLiteral(
               "SELECT A.*, coalesce(s.liquidado, 0) + coalesce(r.enviados, 0) piso_recusas, c.validar_cnpj_cpf piso_valida,"
               " f.tipo_pessoa piso_pessoa, m.cnpj_favorecido cnpj_pix"
               " FROM (SELECT Q.*, row_number() OVER () piso_ordem FROM (%1) Q) A"
               " CROSS JOIN (SELECT validar_cnpj_cpf FROM TORVA.CONFIG_TORVA) c"
               " LEFT JOIN TORVA_MAT.FORNECEDOR f ON f.codigo_fornecedor = A.codigo_fornecedor"
               " LEFT JOIN (SELECT t.sequencial_titulo_pagar, 1 liquidado FROM TORVA_FIN.TITULO_PAGAR t"
               "   WHERE t.data_baixa IS NOT NULL AND t.sequencial_titulo_pagar IN (SELECT sequencial_titulo_pagar"
               "   FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE sequencial_pagamento = $1::numeric)) s"
               "   ON s.sequencial_titulo_pagar = A.sequencial_titulo_pagar"
               " LEFT JOIN (SELECT i.sequencial_titulo_pagar, count(*) enviados"
               "   FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO i, TORVA_FIN.PAGAMENTO_ELETRONICO p"
               "   WHERE i.sequencial_titulo_pagar IN (SELECT sequencial_titulo_pagar FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO"
               "     WHERE sequencial_pagamento = $1::numeric) AND (i.retorno <> 'O' OR i.retorno IS NULL)"
               "     AND p.sequencial_pagamento = i.sequencial_pagamento AND p.sequencial_pagamento <> $1::numeric"
               "     AND p.situacao = 'E' GROUP BY i.sequencial_titulo_pagar) r ON r.sequencial_titulo_pagar = A.sequencial_titulo_pagar"
               // the payee's document as it is, of which the floor's records write the Pix information
               " LEFT JOIN TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO i ON A.tipo = 'D' AND i.sequencial_item_pagamento = A.sequencial_item_pagamento"
               " LEFT JOIN TORVA_FIN.TITULO_PAGAR_MODALIDADE m ON m.id_titulo_pagar_modalidade = i.id_titulo_pagar_modalidade"
               " ORDER BY A.piso_ordem")
        .arg(arquivo)
        .toUtf8();
}

const char LoteDoServidor[] =
    "SELECT L.finalidade_doc, L.modalidade_pagamento, COUNT(*) OVER () qtde_lotes"
    "  FROM (SELECT CAST(M.FINALIDADE_DOC AS TEXT) finalidade_doc, M.MODALIDADE_PAGAMENTO"
    "          FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I"
    "          JOIN TORVA_FIN.TITULO_PAGAR_MODALIDADE M ON M.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE"
    "         WHERE I.SEQUENCIAL_PAGAMENTO = $1::numeric"
    "        UNION"
    "        SELECT CAST(T.FINALIDADE_DOC AS TEXT), T.MODALIDADE_PAGAMENTO"
    "          FROM TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA T"
    "         WHERE T.SEQUENCIAL_PAGAMENTO = $1::numeric) L"
    " WHERE L.finalidade_doc IS NOT NULL ORDER BY L.finalidade_doc, L.modalidade_pagamento";

// The mark, as the run's: the batch and its titles locked in their keys'
// order, the titles settled or sent in another batch since, then the
// batch sent, the account's counter and the file's name.
const char* const Marca[] = {
    "SELECT situacao FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE sequencial_pagamento = $1::numeric FOR UPDATE",
    "SELECT t.sequencial_titulo_pagar FROM TORVA_FIN.TITULO_PAGAR t WHERE t.sequencial_titulo_pagar IN"
    " (SELECT sequencial_titulo_pagar FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE sequencial_pagamento = $1::numeric)"
    " ORDER BY t.sequencial_titulo_pagar FOR UPDATE",
    "SELECT t.sequencial_titulo_pagar FROM TORVA_FIN.TITULO_PAGAR t WHERE t.sequencial_titulo_pagar IN"
    " (SELECT sequencial_titulo_pagar FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO WHERE sequencial_pagamento = $1::numeric)"
    " AND t.data_baixa IS NOT NULL",
    "SELECT p.sequencial_pagamento FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO i, TORVA_FIN.PAGAMENTO_ELETRONICO p"
    " WHERE i.sequencial_titulo_pagar IN (SELECT sequencial_titulo_pagar FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO"
    " WHERE sequencial_pagamento = $1::numeric) AND (i.retorno <> 'O' OR i.retorno IS NULL)"
    " AND p.sequencial_pagamento = i.sequencial_pagamento AND p.sequencial_pagamento <> $1::numeric AND p.situacao = 'E'",
    "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET situacao = 'E', arquivo_em_envio = NULL, data_arquivo_em_envio = NULL,"
    " nome_arquivo = $2::text WHERE sequencial_pagamento = $1::numeric AND situacao = 'A'",
    "UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET sequencial_paga_eletronico = COALESCE(sequencial_paga_eletronico, 0) + 1"
    " WHERE sequencial_conta_corrente = (SELECT sequencial_conta_corrente FROM TORVA_FIN.PAGAMENTO_ELETRONICO"
    " WHERE sequencial_pagamento = $1::numeric)",
};
constexpr int LeiturasDaMarca = 4;  // the mark reads first: a row of its third or fourth read is a fault

// Days since 1899-12-30 of a civil date, as a TDateTime counts them.
qint64 Dias(int ano, int mes, int dia) {
    ano -= mes <= 2;
    const qint64 era = (ano >= 0 ? ano : ano - 399) / 400;
    const qint64 doAno = ano - era * 400;
    const qint64 doCiclo = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    return era * 146097 + doAno * 365 + doAno / 4 - doAno / 100 + doCiclo - 693899;
}

// A number as SQLite keeps it in a column of numeric affinity: a whole one
// as its digits, else its eight bytes.
void Numero(Itens& itens, double valor) {
    if (valor == std::trunc(valor) && std::fabs(valor) < 1e15) return itens.AcrescentaCelula(SQLITE_INTEGER, std::to_string(qint64(valor)));
    itens.AcrescentaCelula(SQLITE_FLOAT, std::string_view(reinterpret_cast<const char*>(&valor), sizeof valor));
}

// A value of the server as the floor on SQLite reads it from the host's
// database there: a timestamp as the days of a TDateTime, a number by its
// affinity, a text its bytes.
void Celula(Itens& itens, const PGresult* linhas, int linha, int coluna) {
    if (PQgetisnull(linhas, linha, coluna)) return itens.AcrescentaCelula(SQLITE_NULL, {});
    const char* valor = PQgetvalue(linhas, linha, coluna);
    switch (PQftype(linhas, coluna)) {
    case TimestampOid:
    case TimestamptzOid: {
        int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0;
        double segundo = 0;
        std::sscanf(valor, "%d-%d-%d %d:%d:%lf", &ano, &mes, &dia, &hora, &minuto, &segundo);
        return Numero(itens, double(Dias(ano, mes, dia)) + (hora * 3600 + minuto * 60 + segundo) / 86400);
    }
    case NumericOid:
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case Float4Oid:
    case Float8Oid: return Numero(itens, std::strtod(valor, nullptr));
    default: itens.AcrescentaCelula(SQLITE_TEXT, std::string_view(valor, size_t(PQgetlength(linhas, linha, coluna))));
    }
}

void Limpa(std::vector<PGresult*>& respostas) {
    for (PGresult* r : respostas) PQclear(r);
    respostas.clear();
}

// The floor's lookups, as its one statement gave them for each item.
class VerificacaoNoServidor : public VerificacaoDoItem {
public:
    const PGresult* linhas = nullptr;
    int linha = 0, recusas = 0, valida = 0, pessoa = 0;

protected:
    int Recusas(const Item&) override { return std::atoi(PQgetvalue(linhas, linha, recusas)); }
    bool ValidaDocumentos() override { return std::string_view(PQgetvalue(linhas, linha, valida)) == "1"; }
    bool Fisica(const Item&) override { return std::string_view(PQgetvalue(linhas, linha, pessoa)) == "F"; }
};

struct Fixture {
    QTemporaryDir pasta{QStringLiteral("/dev/shm/tarvelo-bench-XXXXXX")};
    QTemporaryDir banco{QStringLiteral("/dev/shm/tarvelo-bench-XXXXXX")};
    std::unique_ptr<THostDatabase> host = THostDatabase::Create(banco.path());
    std::unique_ptr<THostServerDatabase> servidor;
    TarveloHostConnection connection{};
    TDatabase database{QStringLiteral("Data_Base")};
    TInteractionScope interacao{std::make_unique<TScriptedInteraction>()};
    PGconn* piso = nullptr;
    int itens;

    Fixture(const QString& conninfo, int itens) : itens(itens) {
        FillDemoData(*host, pasta.path());
        AcrescentaLote(*host, itens);
        servidor = THostServerDatabase::CopyOf(*host, conninfo);
        connection = servidor->Connection();
        database.AdoptHandle(&connection);
        piso = servidor->NewSession();
        PQclear(PgExec(piso, "SET jit = off"));  // compiling its statement would cost it more than it runs
    }
    ~Fixture() { database.DetachHandle(); }

    // The batch approved again and its file gone, as before the first run.
    void Aprova() { AprovaDeNovo(*servidor, pasta.path(), itens); }
    QByteArray ArquivoDeixado() { return ::ArquivoDeixado(pasta.path()); }
};

// The library's run, one host's call; its round trips, by the driver's count.
std::uint64_t Remessa(Fixture& f, THostEnvioPagamento& host) {
    TF_Enviar_Pagamento_Banco* envio = &host.Envio;
    TF_Enviar_Pagamento_Banco_Senha* senha = &host.Senha;
    const std::uint64_t antes = f.database.RoundTrips();
    {
        const TStatementScope call;  // as the export's: what the run prepared goes as it returns
        GeraPagamentoEletronicoBradescoCNAB240(envio, senha);
    }
    return f.database.RoundTrips() - antes;
}

// The floor's run: two round trips, the file written, read back and checked between them.
QByteArray RemessaDoPiso(Fixture& f, const Empresa& e, const QByteArray& arquivoSql, const QString& caminho) {
    const QByteArray sequencial = QByteArray::number(f.itens), dataPagamento = PgTimestampText(e.dataPagamento);
    const QByteArray nome = QFileInfo(caminho).fileName().toUtf8(), temporario = (caminho + QStringLiteral(".tmp")).toLocal8Bit();
    Pipeline pipeline(f.piso);
    pipeline.Envia("BEGIN", {});
    pipeline.Envia(LoteDoServidor, {sequencial.constData()});
    pipeline.Envia(arquivoSql.constData(), {sequencial.constData(), dataPagamento.constData()});
    std::vector<PGresult*> respostas = pipeline.Respostas();

    Lotes doPagamento;
    const PGresult* lotes = respostas[1];
    for (int l = 0; l < PQntuples(lotes); ++l)
        doPagamento.Novo(PQgetvalue(lotes, l, 1), PQgetvalue(lotes, l, 0), PQgetvalue(lotes, l, 2));
    const PGresult* linhas = respostas[2];
    int colunas[NumeroDeColunas];
    for (int c = 0; c < NumeroDeColunas; ++c)
        if ((colunas[c] = PQfnumber(linhas, NomesDasColunas[c])) < 0) std::fprintf(stderr, "floor: no column %s\n", NomesDasColunas[c]), std::exit(2);
    VerificacaoNoServidor verificacao;
    verificacao.linhas = linhas;
    verificacao.recusas = PQfnumber(linhas, "piso_recusas");
    verificacao.valida = PQfnumber(linhas, "piso_valida");
    verificacao.pessoa = PQfnumber(linhas, "piso_pessoa");
    Itens fetch;
    for (int linha = 0; linha < PQntuples(linhas); ++linha) {
        for (int c = 0; c < NumeroDeColunas; ++c) Celula(fetch, linhas, linha, colunas[c]);
        fetch.FechaLinha();
        const Item i{&fetch, size_t(linha)};
        verificacao.linha = linha;
        if (linha == 0) verificacao.Pagamento(e, i);
        verificacao.DoItem(i, e);
        doPagamento.Acrescenta(i, size_t(linha));
    }
    Limpa(respostas);

    const QByteArray escrito = EscreveArquivo(fetch, doPagamento, e, temporario);

    for (int s = 0; s < int(std::size(Marca)); ++s)
        pipeline.Envia(Marca[s], s == LeiturasDaMarca ? std::initializer_list<const char*>{sequencial.constData(), nome.constData()}
                                                      : std::initializer_list<const char*>{sequencial.constData()});
    pipeline.Envia("COMMIT", {});
    respostas = pipeline.Respostas();
    Problemas += PQntuples(respostas[2]) + PQntuples(respostas[3]);
    if (std::string_view(PQcmdTuples(respostas[LeiturasDaMarca])) != "1") ++Problemas;
    Limpa(respostas);
    QFile::remove(caminho);
    QFile::rename(QString::fromLocal8Bit(temporario), caminho);
    return escrito;
}

}  // namespace

int main(int argc, char** argv) {
    const QString conninfo = Servidor(argc, argv);
    if (conninfo.isEmpty()) return SemServidor("bench_server_remessa");
    const int itens = Argumento(argc, argv, "items", 10000);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fixture f(conninfo, itens);
    const QByteArray arquivoSql = ArquivoComPesquisas();
    const QString caminho = f.pasta.filePath(QStringLiteral("PISO.REM"));

    QByteArray daRemessa, doPiso;
    TMedida run, piso;
    for (int rodada = 0; rodada < Rodadas; ++rodada) {
        f.Aprova();
        {
            THostEnvioPagamento host;
            if (!host.Posiciona(itens)) return std::printf("FAILED: the batch is not on the server\n"), 1;
            Guarda(run, Cronometra([&] { return Remessa(f, host); }));
        }
        daRemessa = f.ArquivoDeixado();
        f.Aprova();
        THostEnvioPagamento host;
        host.Posiciona(itens);
        const Empresa e = EmpresaDoPagamento(host);
        Guarda(piso, Cronometra([&] {
            const std::uint64_t antes = Pipeline::IdasEVoltas;
            doPiso = RemessaDoPiso(f, e, arquivoSql, caminho);
            return Pipeline::IdasEVoltas - antes;
        }));
    }
    const bool metas = Imprime("Bradesco CNAB 240 remittance on the server", itens, "item", run, piso, 0.05, 2.0);
    const std::string diferenca = daRemessa.isEmpty() ? "the run left no file" : PrimeiraDiferenca(doPiso, daRemessa);
    if (Problemas) std::printf("FAILED: the floor found faults in the batch or in its file\n");
    if (!diferenca.empty()) std::printf("FAILED: the floor's file is not the run's: %s\n", diferenca.c_str());
    if (!metas) std::printf("some targets are missed\n");
    return Problemas || !diferenca.empty() ? 1 : 0;
}
