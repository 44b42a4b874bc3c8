// The Bradesco CNAB 240 remittance of a batch of 10,000 and 100,000 items,
// end to end on a hostsim database: check pass, writing, file check and
// closing updates; beside it its floor, what a careful program written
// by hand on SQLite would do for the same file: the run's queries written
// for SQLite with its own functions and prepared once, the check pass with
// each title's settlement lookup and, as the configuration asks, its
// payee's kind of person looked up and document checked, each lote's
// items, the records the layout writes for each item written field by
// field, the file flushed to the disk and read back. The floor's file must
// hold the run's records, line by line. The items are the demo's Bradesco
// titles (one of every kind the layout writes) repeated in turn. A batch
// of a million items is run once for the resident memory at its peak.

#include "bench/QtBenchmark.h"
#include "bench/Rounds.h"
#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "hostsim/HostDatabase.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/OracleServer.h"
#include "platform/report/QuickRep.h"
#include "platform/ui/Interaction.h"
#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <span>
#include <unistd.h>

namespace {

constexpr int Modelos = 14;  // the demo's Bradesco titles, 301 to 314
constexpr int Tamanhos[] = {10000, 100000};
constexpr int Milhao = 1000000;

QStringList Colunas(THostDatabase& db, const QString& schema, const QString& tabela) {
    QStringList colunas;
    db.Query(QStringLiteral("SELECT name FROM %1.pragma_table_info('%2')").arg(schema, tabela),
             [&](const QStringList& row) { colunas << row[0]; });
    return colunas;
}

// INSERT of copies of rows: every column as it is but those the map gives.
QString Copia(THostDatabase& db, const QString& schema, const QString& tabela, const std::map<QString, QString>& trocas,
              const QString& de) {
    const QStringList colunas = Colunas(db, schema, tabela);
    QStringList valores;
    for (const QString& c : colunas) valores << (trocas.count(c) ? trocas.at(c) : "M." + c);
    return QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %4 %5;")
        .arg(schema, tabela, colunas.join(", "), valores.join(", "), de);
}

// A batch numbered by its size, on the Bradesco account, with that many
// titles. A lote numbers at most 99,999 records: a million items take four
// purposes of each modality.
void AcrescentaLote(THostDatabase& db, int itens) {
    const QString chave = QStringLiteral("(%1 + N.I)").arg(itens * 10);
    const QString numeros = QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < %1) ").arg(itens - 1);
    const QString modelo = QStringLiteral(" = 301 + N.I % %1").arg(Modelos);
    db.Exec(Copia(db, "TORVA_FIN", "PAGAMENTO_ELETRONICO", {{"SEQUENCIAL_PAGAMENTO", QString::number(itens)}},
                  "FROM TORVA_FIN.PAGAMENTO_ELETRONICO M WHERE M.SEQUENCIAL_PAGAMENTO = 3"));
    db.Exec(numeros + Copia(db, "TORVA_FIN", "TITULO_PAGAR", {{"SEQUENCIAL_TITULO_PAGAR", chave}},
                            "FROM N, TORVA_FIN.TITULO_PAGAR M WHERE M.SEQUENCIAL_TITULO_PAGAR" + modelo));
    db.Exec(numeros + Copia(db, "TORVA_FIN", "TITULO_PAGAR_MODALIDADE",
                            {{"ID_TITULO_PAGAR_MODALIDADE", chave}, {"SEQUENCIAL_TITULO_PAGAR", chave},
                             {"FINALIDADE_DOC", itens < Milhao ? "M.FINALIDADE_DOC" : "M.FINALIDADE_DOC + N.I / 14 % 4"}},
                            "FROM N, TORVA_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.ID_TITULO_PAGAR_MODALIDADE" + modelo));
    db.Exec(numeros + QStringLiteral("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO,"
                                     " SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE)"
                                     " SELECT %1, %2, %1, %1 FROM N;")
                          .arg(chave)
                          .arg(itens));
}

// The records of a file, each as its record type, a detail's segment and
// its length, for the floor to match the run's last file of each batch size.
std::map<int, QByteArray> RegistrosDaRemessa;

QByteArray Registros(const QString& caminho) {
    QFile file(caminho);
    if (!file.open(QIODevice::ReadOnly)) return "no file";
    QByteArray registros;
    for (const QByteArray& linha : file.readAll().split('\n'))
        if (linha.size() >= 14)
            registros += linha.mid(7, 1) + (linha[7] == '3' ? linha.mid(13, 1) : "-") + QByteArray::number(linha.size()) + ' ';
    return registros;
}

// The host's database lives in files in memory, so that the floor opens it
// on a connection of its own, which has SQLite's own functions and not the
// dialect's, and so that its pages are not the process's; the files are
// written there too, so that a busy disk does not time their flushes.
struct Fixture {
    QTemporaryDir pasta{QStringLiteral("/dev/shm/tarvelo-bench-XXXXXX")};
    QTemporaryDir banco{QStringLiteral("/dev/shm/tarvelo-bench-XXXXXX")};
    std::unique_ptr<THostDatabase> host = THostDatabase::Create(banco.path());
    TDatabase database{QStringLiteral("Data_Base")};
    TInteractionScope interacao{std::make_unique<TScriptedInteraction>()};
    sqlite3* piso = nullptr;

    Fixture() {
        // The million items' refusal shows its report to nobody.
        SetReportPreviewer([](TQuickRep&) {});
        FillDemoData(*host, pasta.path());
        for (int itens : Tamanhos) AcrescentaLote(*host, itens);
        const TarveloHostConnection connection = host->Connection();
        database.AdoptHandle(&connection);
        const QDir dir(banco.path());
        sqlite3_open_v2(dir.filePath(QStringLiteral("MAIN.db")).toUtf8().constData(), &piso, SQLITE_OPEN_READWRITE, nullptr);
        for (const QString& schema : OracleSchemas())
            sqlite3_exec(piso, QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(dir.filePath(schema + ".db"), schema).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
        GuardaTodasAsPaginas(true);
    }
    ~Fixture() { sqlite3_close_v2(piso); }

    // For the timed rounds both connections keep every page they read, as
    // a database in memory would; the memory of the million items is read
    // with SQLite's own cache, as the host's connection has it, so that the
    // peak is the run's and not the pages the bench chose to keep.
    void GuardaTodasAsPaginas(bool todas) {
        const QStringList schemas = QStringList(OracleSchemas()) << QStringLiteral("main");
        for (sqlite3* db : {host->Handle(), piso}) {
            for (const QString& schema : schemas)
                sqlite3_exec(db, QStringLiteral("PRAGMA %1.cache_size = %2").arg(schema, todas ? "-4000000" : "-2000").toUtf8().constData(),
                             nullptr, nullptr, nullptr);
            sqlite3_db_release_memory(db);
        }
        ::malloc_trim(0);  // what the caches let go goes back to the system
    }

    // The million items, made when their run first needs them.
    void Prepara(int lote) {
        if (lote == Milhao && !milhao_) AcrescentaLote(*host, Milhao), milhao_ = true;
        Aprova(lote);
    }

    // The batch approved again and its file gone, as before the first run.
    void Aprova(int lote) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL"
                                  " WHERE SEQUENCIAL_PAGAMENTO = %1").arg(lote));
        QDir remessa(DemoRemittanceFolder(pasta.path()));
        for (const QString& f : remessa.entryList(QDir::Files)) remessa.remove(f);
    }
    // The records of the file the run left in the remittance folder.
    QByteArray RegistrosDoArquivo() {
        QDir remessa(DemoRemittanceFolder(pasta.path()));
        const QStringList arquivos = remessa.entryList(QDir::Files);
        return arquivos.size() == 1 ? Registros(remessa.filePath(arquivos.front())) : "no single file";
    }
    bool Enviado(int lote) {
        bool enviado = false;
        host->Query(QStringLiteral("SELECT SITUACAO FROM TORVA_FIN.PAGAMENTO_ELETRONICO WHERE SEQUENCIAL_PAGAMENTO = %1").arg(lote),
                    [&](const QStringList& row) { enviado = row[0] == u"E"; });
        return enviado;
    }

private:
    bool milhao_ = false;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The resident memory of the million-item run: before it and at its peak.
double ResidenteAntes = 0, ResidentePico = 0;

void BM_RemessaBradescoCNAB240(benchmark::State& state) {
    Fixture& f = Shared();
    const int itens = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        f.Prepara(itens);
        {
            THostEnvioPagamento host;
            if (!host.Posiciona(itens)) {
                state.SkipWithError("batch not found");
                break;
            }
            TF_Enviar_Pagamento_Banco* envio = &host.Envio;
            TF_Enviar_Pagamento_Banco_Senha* senha = &host.Senha;
            if (itens == Milhao) f.GuardaTodasAsPaginas(false), ResidenteAntes = ResidentMb(), ResetPeak();
            state.ResumeTiming();
            try {
                GeraPagamentoEletronicoBradescoCNAB240(envio, senha);
            } catch (const EAbort&) {
                if (itens != Milhao) throw;  // a refusal of another batch fails the bench
            }
            state.PauseTiming();
            if (itens == Milhao) ResidentePico = PeakResidentMb(), f.GuardaTodasAsPaginas(true);
        }
        // No CNAB 240 file counts a million records: that batch is refused in its check pass.
        if (itens != Milhao && !f.Enviado(itens)) {
            state.SkipWithError("the batch was not marked sent");
            break;
        }
        if (itens != Milhao) RegistrosDaRemessa[itens] = f.RegistrosDoArquivo();
        state.ResumeTiming();
    }
    state.counters["items/s"] = benchmark::Counter(double(itens), benchmark::Counter::kIsIterationInvariantRate);
}

// ---------------------------------------------------------------- the floor

QByteArray TextoDoPiso(const char* nome) {
    QFile file(QStringLiteral(":/bench/floor/%1.sql").arg(QLatin1String(nome)));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

sqlite3_stmt* PreparaPiso(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    return stmt;
}

void Liga(sqlite3_stmt* stmt, const char* nome, double valor) {
    if (const int i = sqlite3_bind_parameter_index(stmt, nome)) sqlite3_bind_double(stmt, i, valor);
}
void Liga(sqlite3_stmt* stmt, const char* nome, const char* texto) {
    if (const int i = sqlite3_bind_parameter_index(stmt, nome)) sqlite3_bind_text(stmt, i, texto, -1, SQLITE_TRANSIENT);
}

int Coluna(sqlite3_stmt* stmt, const char* nome) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        if (sqlite3_stricmp(sqlite3_column_name(stmt, c), nome) == 0) return c;
    std::fprintf(stderr, "floor: no column %s\n", nome);
    std::abort();
}

std::string_view Texto(sqlite3_stmt* stmt, int coluna) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, coluna));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(stmt, coluna))) : std::string_view();
}

bool Em(std::string_view modalidade, std::initializer_list<const char*> modalidades) {
    return std::any_of(modalidades.begin(), modalidades.end(), [&](const char* m) { return modalidade == m; });
}

bool Branco(std::string_view texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c == ' '; });
}

// What a field of the floor's records writes: a column's digits with zeros
// in front, its text in capitals without accents and blanks after, an
// amount in cents, a date as ddmmyyyy, a fixed text, the item's reference
// or one of the run's counts.
enum class Tipo { Digitos, Texto, Centavos, Data, Fixo, Referencia, Conta };
// Where it comes from: "P:" the batch's account and payment, read once,
// "L:" the lote's row, "#" a count, else the item's row.
struct Campo {
    int pos, len;
    Tipo tipo;
    const char* fonte;
};
using Registro = std::vector<Campo>;

const Registro Chave(const char* tipo) {
    return {{1, 3, Tipo::Fixo, "237"}, {4, 4, Tipo::Conta, "#lote"}, {8, 1, Tipo::Fixo, tipo}};
}
Registro Junta(std::initializer_list<Registro> partes) {
    Registro r;
    for (const Registro& p : partes) r.insert(r.end(), p.begin(), p.end());
    return r;
}
const Registro Empresa = {
    {18, 1, Tipo::Digitos, "P:tipo_inscricao_empresa"}, {19, 14, Tipo::Digitos, "P:cnpj_empresa"},
    {33, 20, Tipo::Texto, "P:codigo_convenio_pagamento"}, {53, 5, Tipo::Digitos, "P:codigo_agencia"},
    {58, 1, Tipo::Texto, "P:digito_agencia"}, {59, 12, Tipo::Digitos, "P:numero_conta"},
    {71, 2, Tipo::Texto, "P:digito_conta"}, {73, 30, Tipo::Texto, "P:razao_social_empresa"},
};
const Registro Detalhe(const char* segmento) {
    return {{1, 3, Tipo::Fixo, "237"}, {4, 4, Tipo::Conta, "#lote"}, {8, 1, Tipo::Fixo, "3"},
            {9, 5, Tipo::Conta, "#sequencial"}, {14, 1, Tipo::Fixo, segmento}};
}

const Registro HeaderArquivo = Junta({Chave("0"), Empresa,
                                      {{103, 30, Tipo::Texto, "BANCO BRADESCO"}, {143, 1, Tipo::Fixo, "1"},
                                       {144, 8, Tipo::Data, "P:hoje"}, {152, 6, Tipo::Digitos, "P:hora"},
                                       {158, 6, Tipo::Digitos, "P:numero_pagamento"}, {164, 3, Tipo::Fixo, "089"},
                                       {167, 5, Tipo::Fixo, "01600"}}});
const Registro HeaderLote = Junta({Chave("1"), {{9, 1, Tipo::Fixo, "C"}, {10, 2, Tipo::Digitos, "L:finalidade_doc"},
                                                {12, 2, Tipo::Digitos, "L:modalidade_pagamento"}, {14, 3, Tipo::Fixo, "045"}},
                                   Empresa,
                                   {{143, 30, Tipo::Texto, "P:endereco"}, {193, 20, Tipo::Texto, "P:cidade"},
                                    {213, 5, Tipo::Digitos, "P:cep"}, {218, 3, Tipo::Digitos, "P:complemento_cep"},
                                    {221, 2, Tipo::Texto, "P:uf"}, {223, 2, Tipo::Fixo, "01"}}});
const Registro SegmentoA = Junta({Detalhe("A"),
                                  {{15, 3, Tipo::Fixo, "000"}, {18, 3, Tipo::Fixo, "000"},
                                   {21, 3, Tipo::Digitos, "codigo_banco_fornecedor"},
                                   {24, 5, Tipo::Digitos, "codigo_agencia_fornecedor"},
                                   {29, 1, Tipo::Texto, "digito_agencia_fornecedor"}, {30, 12, Tipo::Digitos, "conta_corrente"},
                                   {42, 2, Tipo::Texto, "digito_conta_corrente"}, {44, 30, Tipo::Texto, "razao_social_favorecido"},
                                   {74, 20, Tipo::Referencia, ""}, {94, 8, Tipo::Data, "P:data_pagamento"},
                                   {102, 3, Tipo::Fixo, "BRL"}, {105, 15, Tipo::Digitos, ""}, {120, 15, Tipo::Centavos, "valor_bruto"},
                                   {155, 8, Tipo::Digitos, ""}, {163, 15, Tipo::Digitos, ""},
                                   {178, 40, Tipo::Texto, "informacao_pix"}, {218, 2, Tipo::Texto, "finalidade_doc"},
                                   {230, 1, Tipo::Fixo, "0"}}});
const Registro SegmentoB = Junta({Detalhe("B"),
                                  {{18, 1, Tipo::Texto, "tipo_pessoa_favorecido"}, {19, 14, Tipo::Digitos, "cnpj_favorecido"},
                                   {33, 30, Tipo::Texto, "endereco_fornecedor"}, {83, 15, Tipo::Texto, "bairro_fornecedor"},
                                   {98, 20, Tipo::Texto, "cidade_fornecedor"}, {118, 8, Tipo::Digitos, "cep_fornecedor"},
                                   {126, 2, Tipo::Texto, "uf_fornecedor"}, {128, 8, Tipo::Data, "data_vencimento_sem_formato"},
                                   {136, 15, Tipo::Centavos, "valor_bruto"}, {151, 15, Tipo::Centavos, "abatimento"},
                                   {166, 15, Tipo::Centavos, "desconto"}, {181, 15, Tipo::Centavos, "valor_mora"},
                                   {196, 15, Tipo::Digitos, ""}, {226, 1, Tipo::Fixo, "0"}}});
const Registro SegmentoJ = Junta({Detalhe("J"),
                                  {{15, 3, Tipo::Fixo, "000"}, {18, 44, Tipo::Digitos, "codigo_barra_boleto"},
                                   {62, 30, Tipo::Texto, "razao_social_favorecido"},
                                   {92, 8, Tipo::Data, "data_vencimento_original"}, {100, 15, Tipo::Centavos, "valor_documento"},
                                   {115, 15, Tipo::Centavos, "desconto"}, {130, 15, Tipo::Centavos, "valor_mora"},
                                   {145, 8, Tipo::Data, "P:data_pagamento"}, {153, 15, Tipo::Centavos, "valor_bruto"},
                                   {168, 15, Tipo::Digitos, ""}, {183, 20, Tipo::Referencia, ""},
                                   {223, 2, Tipo::Digitos, "codigo_indice"}}});
const Registro RegistroJ52 = Junta({Detalhe("J"),
                                    {{16, 2, Tipo::Fixo, "00"}, {18, 2, Tipo::Fixo, "52"},
                                     {20, 1, Tipo::Texto, "tipo_pessoa_pagador"}, {21, 15, Tipo::Digitos, "cnpj_cpf_pagador"},
                                     {36, 40, Tipo::Texto, "razao_social_pagador"}, {76, 1, Tipo::Texto, "tipo_pessoa_favorecido"},
                                     {77, 15, Tipo::Digitos, "cnpj_favorecido"}, {92, 40, Tipo::Texto, "razao_social_favorecido"},
                                     {132, 1, Tipo::Texto, "tipo_pessoa_sacador"}, {133, 15, Tipo::Digitos, "cnpj_cpf_sacador"},
                                     {148, 40, Tipo::Texto, "razao_social_sacador"}}});
const Registro SegmentoN = Junta({Detalhe("N"),
                                  {{15, 3, Tipo::Fixo, "000"}, {18, 20, Tipo::Referencia, ""},
                                   {58, 30, Tipo::Texto, "nome_contribuinte"}, {88, 8, Tipo::Data, "P:data_pagamento"},
                                   {96, 15, Tipo::Centavos, "valor_bruto"}, {111, 6, Tipo::Texto, "codigo_receita_tributo"},
                                   {117, 2, Tipo::Digitos, "tipo_contribuinte"}, {119, 14, Tipo::Digitos, "id_contribuinte"},
                                   {133, 2, Tipo::Texto, "modalidade_pagamento"}, {135, 8, Tipo::Digitos, "exercicio"},
                                   {143, 17, Tipo::Texto, "numero_referencia_tributo"}, {160, 15, Tipo::Centavos, "valor_bruto"},
                                   {175, 15, Tipo::Centavos, "multa"}, {190, 15, Tipo::Centavos, "valor_mora"},
                                   {205, 8, Tipo::Data, "data_vencimento_sem_formato"}}});
const Registro SegmentoO = Junta({Detalhe("O"),
                                  {{15, 3, Tipo::Fixo, "000"}, {18, 44, Tipo::Texto, "codigo_barra_boleto"},
                                   {62, 30, Tipo::Texto, "razao_social_favorecido"},
                                   {92, 8, Tipo::Data, "data_vencimento_boleto"}, {100, 8, Tipo::Data, "data_pagamento_boleto"},
                                   {108, 15, Tipo::Centavos, "valor_bruto"}, {123, 20, Tipo::Referencia, ""},
                                   {143, 20, Tipo::Texto, "nosso_numero"}}});
const Registro SegmentoW = Junta({Detalhe("W"),
                                  {{15, 2, Tipo::Fixo, "11"}, {177, 2, Tipo::Fixo, "01"},
                                   {179, 6, Tipo::Texto, "codigo_receita_tributo"}, {185, 2, Tipo::Texto, "tipo_contribuinte"},
                                   {187, 16, Tipo::Texto, "id_fgts"}, {203, 9, Tipo::Texto, "numero_lacre_conect_social"},
                                   {212, 2, Tipo::Texto, "digito_lacre_conect_social"}}});
const Registro TrailerLote = Junta({Chave("5"), {{18, 6, Tipo::Conta, "#registros_lote"}, {24, 18, Tipo::Conta, "#total_lote"},
                                                 {42, 18, Tipo::Digitos, ""}, {60, 6, Tipo::Fixo, "000000"}}});
const Registro TrailerArquivo = Junta({{{1, 3, Tipo::Fixo, "237"}, {4, 4, Tipo::Fixo, "9999"}, {8, 1, Tipo::Fixo, "9"}},
                                       {{18, 6, Tipo::Conta, "#lotes"}, {24, 6, Tipo::Conta, "#registros"},
                                        {30, 6, Tipo::Fixo, "000000"}}});

// The records of an item of its lote's modality, as the layout writes them.
std::vector<const Registro*> RegistrosDoItem(std::string_view modalidade, bool fgts) {
    if (Em(modalidade, {"01", "02", "03", "41", "43", "44"})) return {&SegmentoA, &SegmentoB};
    if (Em(modalidade, {"45", "47"})) return {&SegmentoA, &SegmentoB, &SegmentoJ, &RegistroJ52};
    if (Em(modalidade, {"30", "31"})) return {&SegmentoJ, &RegistroJ52};
    if (modalidade == "11") return fgts ? std::vector<const Registro*>{&SegmentoO, &SegmentoW} : std::vector<const Registro*>{&SegmentoO};
    if (Em(modalidade, {"16", "17", "18", "21", "22", "23", "24"})) return {&SegmentoN};
    return {};
}

// A–Z from the accented letters of Latin-1, as the UTF-8 of their second byte after C3.
constexpr char SemAcento[] = "AAAAAAACEEEEIIIIDNOOOOO OUUUUY  AAAAAAACEEEEIIIIDNOOOOO OUUUUY Y";

// The counts a record may write.
struct Contas {
    qint64 lote = 0, sequencial = 0, registrosLote = 0, totalLote = 0, lotes = 0, registros = 0;
};

// A field found once: its column in the row it reads, or its fixed text.
struct Pronto {
    int pos, len;
    Tipo tipo;
    enum { Item, Lote, Constante, Contador } de;
    int coluna;
    std::string fixo;
    qint64 Contas::*conta;
};

class Escritor {
public:
    Escritor(std::FILE* file) : file_(file) {}

    // The record's fields found in the statements' columns and the constants.
    static std::vector<Pronto> Prepara(const Registro& r, sqlite3_stmt* item, sqlite3_stmt* lote,
                                       const std::map<std::string, std::string>& constantes) {
        std::vector<Pronto> prontos;
        for (const Campo& c : r) {
            Pronto p{c.pos, c.len, c.tipo, Pronto::Constante, -1, c.tipo == Tipo::Fixo || c.tipo == Tipo::Texto ? c.fonte : "", nullptr};
            const std::string fonte = c.fonte;
            if (fonte.rfind("P:", 0) == 0) {
                p.fixo = constantes.at(fonte.substr(2));
                if (p.tipo == Tipo::Data) p.coluna = std::stoi(p.fixo);
            } else if (fonte.rfind("L:", 0) == 0) {
                p.de = Pronto::Lote;
                p.coluna = Coluna(lote, fonte.c_str() + 2);
            } else if (fonte.rfind('#', 0) == 0) {
                static const std::map<std::string, qint64 Contas::*> contas = {
                    {"lote", &Contas::lote}, {"sequencial", &Contas::sequencial}, {"registros_lote", &Contas::registrosLote},
                    {"total_lote", &Contas::totalLote}, {"lotes", &Contas::lotes}, {"registros", &Contas::registros}};
                p.de = Pronto::Contador;
                p.conta = contas.at(fonte.substr(1));
            } else if (c.tipo == Tipo::Referencia) {
                p.de = Pronto::Item;
                p.coluna = Coluna(item, "sequencial_item_pagamento");
            } else if (!fonte.empty() && c.tipo != Tipo::Fixo && !(c.tipo == Tipo::Texto && fonte.find(' ') != fonte.npos)) {
                p.de = Pronto::Item;
                p.coluna = Coluna(item, c.fonte);
                p.fixo.clear();
            }
            prontos.push_back(std::move(p));
        }
        return prontos;
    }

    void Escreve(const std::vector<Pronto>& registro, sqlite3_stmt* item, sqlite3_stmt* lote, const Contas& contas) {
        char* linha = Linha();
        for (const Pronto& p : registro) {
            char* campo = linha + p.pos - 1;
            sqlite3_stmt* const stmt = p.de == Pronto::Lote ? lote : item;
            switch (p.tipo) {
            case Tipo::Fixo: std::memcpy(campo, p.fixo.data(), std::min(p.fixo.size(), size_t(p.len))); break;
            case Tipo::Texto: Letras(campo, p.len, p.de == Pronto::Constante ? std::string_view(p.fixo) : Texto(stmt, p.coluna)); break;
            case Tipo::Digitos:
                Digitos(campo, p.len, p.de == Pronto::Constante ? std::string_view(p.fixo) : p.coluna < 0 ? "" : Texto(stmt, p.coluna));
                break;
            case Tipo::Centavos: Numero(campo, p.len, std::llround(sqlite3_column_double(stmt, p.coluna) * 100)); break;
            case Tipo::Data:
                DataDDMMAAAA(campo, p.de == Pronto::Constante ? p.coluna : qint64(sqlite3_column_double(stmt, p.coluna)));
                break;
            case Tipo::Referencia: {
                campo[0] = Texto(item, 0) == "T" ? 'T' : 'D';
                char digitos[24];
                const auto fim = std::to_chars(digitos, digitos + sizeof digitos, sqlite3_column_int64(item, p.coluna)).ptr;
                std::memcpy(campo + 1, digitos, size_t(fim - digitos));
                break;
            }
            case Tipo::Conta: Numero(campo, p.len, contas.*p.conta); break;
            }
        }
        ++linhas_;
    }

    void Fecha() {
        std::fwrite(buffer_.data(), 1, usado_, file_);
        usado_ = 0;
    }
    qint64 Linhas() const { return linhas_; }

private:
    static constexpr size_t Largura = 242;

    // The next line, blank, in the buffer; a full buffer goes to the file.
    char* Linha() {
        if (usado_ + Largura > buffer_.size()) Fecha();
        char* linha = buffer_.data() + usado_;
        usado_ += Largura;
        std::memset(linha, ' ', 240);
        linha[240] = '\r';
        linha[241] = '\n';
        return linha;
    }
    static void Letras(char* campo, int len, std::string_view texto) {
        int n = 0;
        for (size_t i = 0; i < texto.size() && n < len; ++i) {
            unsigned char c = uchar(texto[i]);
            if (c == 0xC3 && i + 1 < texto.size()) c = uchar(SemAcento[(uchar(texto[++i]) - 0x80) & 63]);
            else if (c >= 0x80) continue;
            campo[n++] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        }
    }
    static void Digitos(char* campo, int len, std::string_view texto) {
        char digitos[64];
        int n = 0;
        for (char c : texto)
            if (c >= '0' && c <= '9' && n < len) digitos[n++] = c;
        std::memset(campo, '0', size_t(len - n));
        std::memcpy(campo + len - n, digitos, size_t(n));
    }
    static void Numero(char* campo, int len, qint64 valor) {
        for (int i = len - 1; i >= 0; --i, valor /= 10) campo[i] = char('0' + valor % 10);
    }
    // Days since 30/12/1899 as the civil calendar's day, month and year.
    static void DataDDMMAAAA(char* campo, qint64 dias) {
        if (dias <= 0) return static_cast<void>(std::memset(campo, '0', 8));
        const qint64 z = dias + 693899;  // days since 1/3/0000
        const qint64 era = z / 146097, doe = z - era * 146097;
        const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const qint64 mp = (5 * doy + 2) / 153;
        const qint64 mes = mp < 10 ? mp + 3 : mp - 9;
        Numero(campo, 2, doy - (153 * mp + 2) / 5 + 1);
        Numero(campo + 2, 2, mes);
        Numero(campo + 4, 4, yoe + era * 400 + (mes <= 2));
    }

    std::FILE* file_;
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
    size_t usado_ = 0;
    qint64 linhas_ = 0;
};

// The item columns the check pass reads.
struct ColunasDoItem {
    explicit ColunasDoItem(sqlite3_stmt* s)
        : tipo(Coluna(s, "tipo")), titulo(Coluna(s, "sequencial_titulo_pagar")), modalidade(Coluna(s, "modalidade_pagamento")),
          valor(Coluna(s, "valor_bruto")), banco(Coluna(s, "codigo_banco_fornecedor")),
          agencia(Coluna(s, "codigo_agencia_fornecedor")), conta(Coluna(s, "conta_corrente")),
          digito(Coluna(s, "digito_conta_corrente")), fgts(Coluna(s, "pagamento_fgts")),
          fornecedor(Coluna(s, "codigo_fornecedor")), documento(Coluna(s, "cgc_fornecedor")) {}
    int tipo, titulo, modalidade, valor, banco, agencia, conta, digito, fgts, fornecedor, documento;
};

// A CPF's or CNPJ's check digits, its text of digits and the marks of its typing.
bool DocumentoValido(std::string_view texto, bool fisica) {
    static constexpr int CpfPesos1[] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, CpfPesos2[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    static constexpr int CnpjPesos1[] = {6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9}, CnpjPesos2[] = {5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::span<const int> pesos1 = fisica ? std::span<const int>(CpfPesos1) : std::span<const int>(CnpjPesos1);
    const std::span<const int> pesos2 = fisica ? std::span<const int>(CpfPesos2) : std::span<const int>(CnpjPesos2);
    int digitos[16];
    size_t n = 0;
    for (const char c : texto) {
        const bool marca = c == ' ' || c == '-' || c == '.' || (!fisica && c == '/');
        if (!marca && (c < '0' || c > '9')) return false;
        if (c >= '0' && c <= '9') {
            if (n == std::size(digitos)) return false;
            digitos[n++] = c - '0';
        }
    }
    if (n == 0) return true;
    if (n != pesos2.size() + 1) return false;
    const auto digito = [&](std::span<const int> pesos) {
        int soma = 0;
        for (size_t i = 0; i < pesos.size(); ++i) soma += digitos[i] * pesos[i];
        return soma % 11 % 10;
    };
    return digitos[n - 2] == digito(pesos1) && digitos[n - 1] == digito(pesos2);
}

// The floor's faults; any fails the bench.
int Problemas = 0;

// The file as it is on the disk: every line of 240 printable bytes and CR LF.
void Confere(const QString& caminho, qint64 linhas) {
    QFile file(caminho);
    file.open(QIODevice::ReadOnly);
    const QByteArray texto = file.readAll();
    qint64 lidas = 0;
    for (qsizetype at = 0; at < texto.size(); at += 242, ++lidas) {
        const char* linha = texto.constData() + at;
        if (at + 242 > texto.size() || linha[240] != '\r' || linha[241] != '\n' ||
            !std::all_of(linha, linha + 240, [](char c) { return c >= ' ' && c < 127; }))
            ++Problemas;
    }
    if (lidas != linhas) ++Problemas;
}

void BM_PisoRemessa(benchmark::State& state) {
    Fixture& f = Shared();
    const int itens = int(state.range(0));
    f.Prepara(itens);
    THostEnvioPagamento host;
    if (!host.Posiciona(itens)) return state.SkipWithError("batch not found");
    sqlite3* db = f.piso;
    TQuery& pagamento = *host.Envio.Q_Pagamento;
    TQuery& parametro = *host.Envio.Q_Parametro;
    const double data = pagamento.FieldByName("data_pagamento").AsDateTime();
    std::map<std::string, std::string> constantes;
    for (const char* c : {"tipo_inscricao_empresa", "cnpj_empresa", "codigo_convenio_pagamento", "codigo_agencia", "digito_agencia",
                          "numero_conta", "digito_conta", "razao_social_empresa", "endereco", "cidade", "cep", "complemento_cep", "uf"})
        constantes[c] = parametro.FieldByName(QLatin1String(c)).AsString().toStdString();
    constantes["numero_pagamento"] = pagamento.FieldByName("numero_pagamento").AsString().toStdString();
    constantes["data_pagamento"] = std::to_string(qint64(data));
    constantes["hoje"] = std::to_string(qint64(Date()));
    constantes["hora"] = FormatDateTime(QStringLiteral("hhnnss"), Now()).toStdString();

    const QByteArray arquivo = TextoDoPiso("Arquivo");
    sqlite3_stmt* todos = PreparaPiso(db, arquivo);
    sqlite3_stmt* comFinalidade =
        PreparaPiso(db, arquivo + "\nWHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO AND V.FINALIDADE_DOC = :FINALIDADE_DOC");
    sqlite3_stmt* semFinalidade =
        PreparaPiso(db, arquivo + "\nWHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO AND V.FINALIDADE_DOC IS NULL");
    sqlite3_stmt* lotes = PreparaPiso(db, TextoDoPiso("Lote"));
    sqlite3_stmt* liquidado = PreparaPiso(db, "SELECT sequencial_titulo_pagar, codigo_fornecedor FROM TORVA_FIN.TITULO_PAGAR"
                                              " WHERE sequencial_titulo_pagar = ?1 AND data_baixa IS NOT NULL");
    sqlite3_stmt* enviado = PreparaPiso(db, "SELECT p.sequencial_pagamento, p.nome_arquivo"
                                            " FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO i, TORVA_FIN.PAGAMENTO_ELETRONICO p"
                                            " WHERE i.sequencial_titulo_pagar = ?1 AND (i.retorno <> 'O' OR i.retorno IS NULL)"
                                            " AND p.sequencial_pagamento = i.sequencial_pagamento"
                                            " AND p.sequencial_pagamento <> ?2 AND p.situacao = 'E'");
    sqlite3_bind_double(enviado, 2, double(itens));
    sqlite3_stmt* validaDocumentos = PreparaPiso(db, "SELECT validar_cnpj_cpf FROM TORVA.CONFIG_TORVA");
    sqlite3_stmt* pessoa = PreparaPiso(db, "SELECT tipo_pessoa FROM TORVA_MAT.FORNECEDOR WHERE codigo_fornecedor = ?1");
    for (sqlite3_stmt* s : {todos, comFinalidade, semFinalidade, lotes}) {
        Liga(s, ":SEQUENCIAL_PAGAMENTO", double(itens));
        Liga(s, ":DATA_PAGAMENTO", data);
    }
    const ColunasDoItem col(todos);
    const int finalidadeLote = Coluna(lotes, "finalidade_doc"), modalidadeLote = Coluna(lotes, "modalidade_pagamento"),
              qtdeLotes = Coluna(lotes, "qtde_lotes");
    std::map<const Registro*, std::vector<Pronto>> prontos;
    for (const Registro* r : {&HeaderArquivo, &HeaderLote, &SegmentoA, &SegmentoB, &SegmentoJ, &RegistroJ52, &SegmentoN,
                              &SegmentoO, &SegmentoW, &TrailerLote, &TrailerArquivo})
        prontos[r] = Escritor::Prepara(*r, todos, lotes, constantes);
    const auto& headerArquivo = prontos[&HeaderArquivo];
    const auto& headerLote = prontos[&HeaderLote];
    const auto& trailerLote = prontos[&TrailerLote];
    const auto& trailerArquivo = prontos[&TrailerArquivo];

    const QString caminho = f.pasta.filePath(QStringLiteral("PISO.REM"));
    const QByteArray temporario = (caminho + QStringLiteral(".tmp")).toLocal8Bit();
    Problemas = 0;
    for (auto _ : state) {
        qint64 total = 0;
        const bool valida = sqlite3_step(validaDocumentos) == SQLITE_ROW && sqlite3_column_int(validaDocumentos, 0) == 1;
        sqlite3_reset(validaDocumentos);
        while (sqlite3_step(todos) == SQLITE_ROW) {  // the check pass
            const std::string_view modalidade = Texto(todos, col.modalidade);
            const qint64 centavos = std::llround(sqlite3_column_double(todos, col.valor) * 100);
            if (Texto(todos, col.tipo) == "D") {
                sqlite3_bind_double(liquidado, 1, sqlite3_column_double(todos, col.titulo));
                while (sqlite3_step(liquidado) == SQLITE_ROW) ++Problemas;
                sqlite3_reset(liquidado);
                sqlite3_bind_double(enviado, 1, sqlite3_column_double(todos, col.titulo));
                while (sqlite3_step(enviado) == SQLITE_ROW) ++Problemas;
                sqlite3_reset(enviado);
            }
            if (Texto(todos, col.tipo) == "D" && valida) {  // the payee's document, as its kind of person reads it
                sqlite3_bind_double(pessoa, 1, sqlite3_column_double(todos, col.fornecedor));
                const bool fisica = sqlite3_step(pessoa) == SQLITE_ROW && Texto(pessoa, 0) == "F";
                sqlite3_reset(pessoa);
                if (!DocumentoValido(Texto(todos, col.documento), fisica)) ++Problemas;
            }
            if (Branco(modalidade) || centavos <= 0) ++Problemas;
            if (Em(modalidade, {"03", "41", "43", "44"}) &&
                (Texto(todos, col.banco).empty() || Texto(todos, col.agencia).empty() || Texto(todos, col.conta).empty() ||
                 Texto(todos, col.digito).empty()))
                ++Problemas;
            total += centavos;
        }
        sqlite3_reset(todos);
        benchmark::DoNotOptimize(total);

        std::FILE* file = std::fopen(temporario.constData(), "wb");
        Escritor escritor(file);
        Contas contas;
        while (sqlite3_step(lotes) == SQLITE_ROW) {
            if (++contas.lote == 1) {
                contas.lotes = sqlite3_column_int64(lotes, qtdeLotes);
                escritor.Escreve(headerArquivo, todos, lotes, contas);
            }
            escritor.Escreve(headerLote, todos, lotes, contas);
            contas.registrosLote = 1;
            contas.totalLote = contas.sequencial = 0;
            const std::string modalidade(Texto(lotes, modalidadeLote));
            const std::string finalidade(Texto(lotes, finalidadeLote));
            sqlite3_stmt* const item = finalidade.empty() ? semFinalidade : comFinalidade;
            Liga(item, ":MODALIDADE_PAGAMENTO", modalidade.c_str());
            Liga(item, ":FINALIDADE_DOC", finalidade.c_str());
            while (sqlite3_step(item) == SQLITE_ROW) {
                const auto registros = RegistrosDoItem(modalidade, Texto(item, col.fgts) == "1");
                for (const Registro* r : registros) {
                    ++contas.sequencial;
                    ++contas.registrosLote;
                    escritor.Escreve(prontos[r], item, lotes, contas);
                }
                if (!registros.empty()) contas.totalLote += std::llround(sqlite3_column_double(item, col.valor) * 100);
            }
            sqlite3_reset(item);
            ++contas.registrosLote;
            escritor.Escreve(trailerLote, todos, lotes, contas);
        }
        sqlite3_reset(lotes);
        contas.registros = escritor.Linhas() + 1;
        escritor.Escreve(trailerArquivo, todos, lotes, contas);
        escritor.Fecha();
        std::fflush(file);
        ::fsync(::fileno(file));
        std::fclose(file);
        Confere(QString::fromLocal8Bit(temporario), escritor.Linhas());
        QFile::remove(caminho);
        QFile::rename(QString::fromLocal8Bit(temporario), caminho);
    }
    for (sqlite3_stmt* s : {todos, comFinalidade, semFinalidade, lotes, liquidado, enviado, validaDocumentos, pessoa})
        sqlite3_finalize(s);
    const auto run = RegistrosDaRemessa.find(itens);
    if (Problemas) state.SkipWithError("the floor found faults in the batch or in its file");
    else if (run == RegistrosDaRemessa.end() || Registros(caminho) != run->second)
        state.SkipWithError("the floor's file does not hold the run's records");
    state.counters["items/s"] = benchmark::Counter(double(itens), benchmark::Counter::kIsIterationInvariantRate);
}

// Prints, after the run, each size's time beside its floor, the cost of
// 100,000 items against 10,000, and the memory of a million items.
class RemessaReporter : public RoundsReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (int itens : Tamanhos) PrintRatio("BM_RemessaBradescoCNAB240", "BM_PisoRemessa", itens, "items", 1.3);
        PrintGrowth("BM_RemessaBradescoCNAB240", 10000, 100000, 10.5);
        if (ResidentePico > 0)
            std::printf("%d items: resident %.0f MB at the peak (at most 1024), %.0f MB before; %.0f bytes an item\n", Milhao,
                        ResidentePico, ResidenteAntes, (ResidentePico - ResidenteAntes) * 1024 * 1024 / Milhao);
        PrintLoad();
    }
};

}  // namespace

int main(int argc, char** argv) {
    RegisterRounds("BM_RemessaBradescoCNAB240", BM_RemessaBradescoCNAB240, "BM_PisoRemessa", BM_PisoRemessa,
                   {Tamanhos[0], Tamanhos[1]}, [](benchmark::internal::Benchmark* b, int itens) {
                       b->Iterations(itens >= 100000 ? 1 : 5);
                   });
    RegisterOnce("BM_RemessaBradescoCNAB240", BM_RemessaBradescoCNAB240, Milhao, 1);
    RemessaReporter reporter;
    return RunQtBenchmarks(argc, argv, reporter);
}
