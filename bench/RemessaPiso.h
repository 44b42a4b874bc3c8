#pragma once
// What both floors of the Bradesco CNAB 240 remittance share, the one on
// raw SQLite and the one on the server through libpq: the batch made of
// the demo's titles, the items packed as one fetch gave them, and each
// record written field by field as the layout writes it, the file checked
// back and set against the run's. Each bench is a program of its own that
// includes it once.

#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "hostsim/HostDatabase.h"
#include "platform/core/DateTime.h"
#include "platform/db/Query.h"
#include "platform/db/sqlite/OracleServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int Modelos = 14;  // the demo's Bradesco titles, 301 to 314
// Past this many items a batch spreads them over four purposes of each modality.
constexpr int MaiorLoteDeUmaFinalidade = 100000;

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
// titles. A lote numbers at most 99,999 records: the batches past the
// timed ones take four purposes of each modality.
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
                             {"FINALIDADE_DOC", itens <= MaiorLoteDeUmaFinalidade ? "M.FINALIDADE_DOC" : "M.FINALIDADE_DOC + N.I / 14 % 4"}},
                            "FROM N, TORVA_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.ID_TITULO_PAGAR_MODALIDADE" + modelo));
    db.Exec(numeros + QStringLiteral("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO,"
                                     " SEQUENCIAL_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, ID_TITULO_PAGAR_MODALIDADE)"
                                     " SELECT %1, %2, %1, %1 FROM N;")
                          .arg(chave)
                          .arg(itens));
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

// ---------------------------------------------------------------- the floor's records

// The item columns the floor reads, by name; Coluna finds each once.
enum Col {
    tipo, sequencial_item_pagamento, sequencial_titulo_pagar, codigo_fornecedor, cgc_fornecedor, cgc_empresa,
    numero_titulo, tipo_documento, modalidade_pagamento, finalidade_doc, valor_bruto, valor_documento,
    codigo_banco_fornecedor, codigo_agencia_fornecedor, digito_agencia_fornecedor, conta_corrente, digito_conta_corrente,
    carteira, nosso_numero, campo_livre, digito_codigo_barra, codigo_indice, fator_vencimento, razao_social_favorecido,
    tipo_conta_titulo_pagar, cnpj_pix, codigo_ispb, tipo_chave, tipo_pessoa_favorecido, cnpj_favorecido, pix_qrcode,
    chave_pix, endereco_fornecedor, bairro_fornecedor, cidade_fornecedor, cep_fornecedor, uf_fornecedor,
    data_vencimento_sem_formato, data_vencimento_original, data_vencimento_boleto, data_pagamento_boleto,
    codigo_barra_boleto, despesas, taxa_boleto, valor_mora, multa, abatimento, desconto, tipo_desconto, data_desconto1,
    desconto_diario, tipo_pessoa_pagador, cnpj_cpf_pagador, razao_social_pagador, tipo_pessoa_sacador,
    cnpj_cpf_sacador, razao_social_sacador, nome_contribuinte, codigo_receita_tributo, tipo_contribuinte,
    id_contribuinte, exercicio, numero_referencia_tributo, valor_outras_entidades, valor_receita_bruta_acumulada,
    inscricao_estadual_tributo, codigo_divida_ativa, numero_parcela_notificacao, pagamento_fgts, id_fgts,
    numero_lacre_conect_social, digito_lacre_conect_social, NumeroDeColunas
};
constexpr const char* NomesDasColunas[] = {
    "tipo", "sequencial_item_pagamento", "sequencial_titulo_pagar", "codigo_fornecedor", "cgc_fornecedor", "cgc_empresa",
    "numero_titulo", "tipo_documento", "modalidade_pagamento", "finalidade_doc", "valor_bruto", "valor_documento",
    "codigo_banco_fornecedor", "codigo_agencia_fornecedor", "digito_agencia_fornecedor", "conta_corrente",
    "digito_conta_corrente", "carteira", "nosso_numero", "campo_livre", "digito_codigo_barra", "codigo_indice",
    "fator_vencimento", "razao_social_favorecido", "tipo_conta_titulo_pagar", "cnpj_pix", "codigo_ispb", "tipo_chave",
    "tipo_pessoa_favorecido", "cnpj_favorecido", "pix_qrcode", "chave_pix", "endereco_fornecedor", "bairro_fornecedor",
    "cidade_fornecedor", "cep_fornecedor", "uf_fornecedor", "data_vencimento_sem_formato", "data_vencimento_original",
    "data_vencimento_boleto", "data_pagamento_boleto", "codigo_barra_boleto", "despesas", "taxa_boleto", "valor_mora",
    "multa", "abatimento", "desconto", "tipo_desconto", "data_desconto1", "desconto_diario", "tipo_pessoa_pagador",
    "cnpj_cpf_pagador", "razao_social_pagador", "tipo_pessoa_sacador", "cnpj_cpf_sacador", "razao_social_sacador",
    "nome_contribuinte", "codigo_receita_tributo", "tipo_contribuinte", "id_contribuinte", "exercicio",
    "numero_referencia_tributo", "valor_outras_entidades", "valor_receita_bruta_acumulada", "inscricao_estadual_tributo",
    "codigo_divida_ativa", "numero_parcela_notificacao", "pagamento_fgts", "id_fgts", "numero_lacre_conect_social",
    "digito_lacre_conect_social"};
static_assert(std::size(NomesDasColunas) == NumeroDeColunas);

// A number's text as the host's dataset gives it: a whole number its
// digits, a fraction with a decimal comma.
std::string TextoDoNumero(double valor) {
    if (std::fabs(valor) < 1e15 && valor == std::trunc(valor)) return std::to_string(qint64(valor));
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.15g", valor);
    std::string r = texto;
    std::replace(r.begin(), r.end(), '.', ',');
    return r;
}

// The batch's items as the one fetch gave them, packed one after the
// other as a dataset keeps its rows: each cell its SQLite type and its
// bytes, a whole number's digits, a fraction's eight bytes, a text's
// characters.
class Itens {
public:
    void Acrescenta(sqlite3_stmt* stmt, const int* coluna) {
        for (int c = 0; c < NumeroDeColunas; ++c) {
            const int tipo = sqlite3_column_type(stmt, coluna[c]);
            inicio_.push_back(uint32_t(bytes_.size()));
            tipos_.push_back(uint8_t(tipo));
            if (tipo == SQLITE_FLOAT) {
                const double valor = sqlite3_column_double(stmt, coluna[c]);
                const auto* b = reinterpret_cast<const char*>(&valor);
                bytes_.insert(bytes_.end(), b, b + sizeof valor);
            } else if (tipo != SQLITE_NULL) {
                const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(stmt, coluna[c]));
                bytes_.insert(bytes_.end(), texto, texto + sqlite3_column_bytes(stmt, coluna[c]));
            }
        }
        inicio_.push_back(uint32_t(bytes_.size()));  // where the next row starts, or the end
    }
    // A cell of another source, as SQLite would have typed it: a fraction's eight bytes, else its text.
    void AcrescentaCelula(int tipo, std::string_view bytes) {
        inicio_.push_back(uint32_t(bytes_.size()));
        tipos_.push_back(uint8_t(tipo));
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    }
    void FechaLinha() { inicio_.push_back(uint32_t(bytes_.size())); }
    void Limpa() { bytes_.clear(), inicio_.clear(), tipos_.clear(); }
    size_t Linhas() const { return tipos_.size() / NumeroDeColunas; }

    int Tipo(size_t linha, Col c) const { return tipos_[linha * NumeroDeColunas + size_t(c)]; }
    std::string_view Bytes(size_t linha, Col c) const {
        const size_t k = linha * (NumeroDeColunas + 1) + size_t(c);
        return {bytes_.data() + inicio_[k], inicio_[k + 1] - inicio_[k]};
    }

private:
    std::vector<char> bytes_;
    std::vector<uint32_t> inicio_;
    std::vector<uint8_t> tipos_;
};

// A row of the items, its fields read as SQLite reads a column.
struct Item {
    const Itens* itens;
    size_t linha;

    int Tipo(Col c) const { return itens->Tipo(linha, c); }
    bool Nulo(Col c) const { return Tipo(c) == SQLITE_NULL; }
    std::string_view T(Col c) const {
        if (Tipo(c) == SQLITE_FLOAT) {  // none of the columns read as text is a fraction
            std::fprintf(stderr, "floor: column %s read as text\n", NomesDasColunas[c]);
            std::abort();
        }
        return itens->Bytes(linha, c);
    }
    double N(Col c) const {
        if (Tipo(c) == SQLITE_NULL) return 0;
        const std::string_view b = itens->Bytes(linha, c);
        double valor = 0;
        if (Tipo(c) == SQLITE_FLOAT) std::memcpy(&valor, b.data(), sizeof valor);
        else if (Tipo(c) == SQLITE_INTEGER) valor = double(Inteiro(b));
        else valor = std::strtod(std::string(b).c_str(), nullptr);
        return valor;
    }
    // A column's text as the host reads it, numbers as their digits.
    std::string S(Col c) const { return Tipo(c) == SQLITE_FLOAT ? TextoDoNumero(N(c)) : std::string(T(c)); }
    std::string SeuNumero() const {
        std::string r = std::string(T(tipo)) + S(sequencial_item_pagamento);
        const size_t de = r.find_first_not_of(' '), ate = r.find_last_not_of(' ');
        return de == r.npos ? std::string() : r.substr(de, ate - de + 1);
    }

private:
    static qint64 Inteiro(std::string_view digitos) {
        qint64 n = 0;
        std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
        return n;
    }
};

// An amount in whole cents: its 15 significant digits rounded half away from zero.
qint64 EmCentavos(double valor) {
    const double centavos = valor * 100;
    if (!(std::fabs(centavos) < 1e15)) return std::llround(centavos);
    const double inteiro = std::round(centavos);
    if (centavos == inteiro || std::fabs(centavos - inteiro) < std::fabs(centavos) * 0.25e-15) return qint64(inteiro);
    char texto[32];
    std::snprintf(texto, sizeof texto, "%.14e", std::fabs(centavos));
    const int expoente = std::atoi(std::strchr(texto, 'e') + 1);
    const std::string digitos = texto[0] + std::string(texto + 2, 14);
    qint64 n = 0;
    for (int i = 0; i <= expoente; ++i) n = n * 10 + (digitos[size_t(i)] - '0');
    if (expoente + 1 >= 0 && expoente + 1 < int(digitos.size()) && digitos[size_t(expoente + 1)] >= '5') ++n;
    return centavos < 0 ? -n : n;
}

// What Latin-1's accented letters and signs become, from U+00A0; a zero keeps the character.
constexpr char SemAcento[] = "\0Ic  yao\0 a\0 \0\0\0o 23\0u \0\0\0o\0    "
                             "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUY b"
                             "aaaaaaaceeeeiiii\0nooooo ouuuuy y";
static_assert(sizeof SemAcento == 97);

// How a text field takes the case of its letters.
enum class Caixa {
    Mantida,     // the accents' letters as they are
    AsciiAntes,  // a to z in capitals, then the accents' letters as they are
    Capitais,    // every letter in capitals
};

// The floor's faults; any fails the bench.
int Problemas = 0;

// A field the file check reads back: digits, or a date as ddmmyyyy.
struct Conferido {
    int pos, len;
    bool data;
    auto operator<=>(const Conferido&) const = default;
};

// A line of the file: each field written at its columns, a number's
// checked as it is written, as the run checks each field it builds, and
// noted for the file check.
class Linha {
public:
    explicit Linha(char* p, std::vector<Conferido>* conferidos = nullptr) : p_(p), conferidos_(conferidos) {}

    void Fixo(int pos, std::string_view texto) { std::memcpy(p_ + pos - 1, texto.data(), texto.size()); }
    // A text on the right, zeros before it, its first characters when it is longer.
    void Zeros(int pos, int len, std::string_view texto) {
        EscreveZeros(pos, len, texto);
        Anota({pos, len, false});
    }
    void Numero(int pos, int len, qint64 valor) {
        EscreveNumero(pos, len, valor);
        Anota({pos, len, false});
    }
    // The columns taken out, those after them moved to their place.
    void Remove(int pos, int len) {
        std::memmove(p_ + pos - 1, p_ + pos - 1 + len, size_t(240 - (pos - 1 + len)));
        if (!conferidos_) return;
        std::erase_if(*conferidos_, [&](const Conferido& c) { return c.pos >= pos && c.pos < pos + len; });
        for (Conferido& c : *conferidos_)
            if (c.pos >= pos + len) c.pos -= len;
    }
    void Centavos(int pos, int len, double valor) { Numero(pos, len, EmCentavos(valor)); }
    // The text's digits, the first that fit, with zeros before them.
    void Digitos(int pos, int len, std::string_view texto) {
        char digitos[256];
        int n = 0;
        for (const char c : texto)
            if (c >= '0' && c <= '9' && n < len) digitos[n++] = c;
        Zeros(pos, len, std::string_view(digitos, size_t(n)));
    }
    // The UTF-8 text as banks read it, cut and with blanks after it; a
    // quote is a blank.
    void Texto(int pos, int len, std::string_view texto, Caixa caixa = Caixa::Mantida) {
        char* campo = p_ + pos - 1;
        int n = 0;
        for (size_t i = 0; i < texto.size() && n < len; ++i) {
            char32_t c = uchar(texto[i]);
            if (c >= 0xC0) {  // a character of two or three bytes
                const int mais = c >= 0xE0 ? 2 : 1;
                c &= mais == 2 ? 0x0F : 0x1F;
                for (int k = 0; k < mais && i + 1 < texto.size(); ++k) c = (c << 6) | (uchar(texto[++i]) & 0x3F);
            }
            char letra = '?';
            if (c < 0x80) letra = c == '"' || c == '\'' ? ' ' : char(c);
            else if (c >= 0xA0 && c <= 0xFF) letra = SemAcento[c - 0xA0] ? SemAcento[c - 0xA0] : char(c);
            else letra = Outro(c);
            if (caixa == Caixa::AsciiAntes && c < 0x80) letra = Maiuscula(letra);
            if (caixa == Caixa::Capitais) letra = Maiuscula(letra);
            campo[n++] = letra;
        }
    }
    // ddmmyyyy of a day counted from 30/12/1899.
    void Data(int pos, double dia) {
        const qint64 z = qint64(dia) + 693899;  // days since 1/3/0000
        const qint64 era = z / 146097, doe = z - era * 146097;
        const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const qint64 mp = (5 * doy + 2) / 153;
        const qint64 mes = mp < 10 ? mp + 3 : mp - 9, ano = yoe + era * 400 + (mes <= 2);
        if (ano < 1997 || ano > 2099) ++Problemas;  // the years a bank reads
        EscreveNumero(pos, 2, doy - (153 * mp + 2) / 5 + 1);
        EscreveNumero(pos + 2, 2, mes);
        EscreveNumero(pos + 4, 4, ano);
        Anota({pos, 8, true});
    }

private:
    void EscreveZeros(int pos, int len, std::string_view texto) {
        const size_t n = std::min(texto.size(), size_t(len));
        std::memset(p_ + pos - 1, '0', size_t(len) - n);
        std::memcpy(p_ + pos - 1 + len - n, texto.data(), n);
        if (!std::all_of(p_ + pos - 1, p_ + pos - 1 + len, [](char c) { return c >= '0' && c <= '9'; })) ++Problemas;
    }
    void EscreveNumero(int pos, int len, qint64 valor) {
        char texto[24];
        EscreveZeros(pos, len, std::string_view(texto, size_t(std::to_chars(texto, texto + sizeof texto, valor).ptr - texto)));
    }
    void Anota(const Conferido& campo) {
        if (conferidos_) conferidos_->push_back(campo);
    }
    static char Maiuscula(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
    static char Outro(char32_t c) {
        switch (c) {
        case 0x152: return 'R';
        case 0x153: case 0x160: return 'S';
        case 0x178: return 'Y';
        case 0x17D: return 'Z';
        case 0x17E: return 'z';
        case 0x192: return 'f';
        case 0x201D: case 0x2020: case 0x2021: return ' ';
        default: return '?';
        }
    }
    char* p_;
    std::vector<Conferido>* conferidos_;
};

// The counts the records carry, kept as the run keeps them.
struct Contas {
    qint64 lote = 0, sequencial = 0, registrosLote = 1, registrosArquivo = 0, totalLote = 0;
    std::string qtdeLotes;
};

// The batch's account and payment, read once.
struct Empresa {
    std::string tipoInscricao, cnpj, convenio, agencia, digitoAgencia, conta, digitoConta, razaoSocial, endereco, cidade,
        cep, complementoCep, uf, numeroPagamento;
    double dataPagamento = 0, hoje = 0;
    std::string hora;
    bool pix = false;
};

// The batch's account and payment as the host's form has them, the day and the time of the file.
Empresa EmpresaDoPagamento(THostEnvioPagamento& host) {
    TQuery& pagamento = *host.Envio.Q_Pagamento;
    TQuery& parametro = *host.Envio.Q_Parametro;
    const auto p = [&](const char* coluna) { return parametro.FieldByName(QLatin1String(coluna)).AsString().toStdString(); };
    return {p("tipo_inscricao_empresa"), p("cnpj_empresa"), p("codigo_convenio_pagamento"), p("codigo_agencia"),
            p("digito_agencia"), p("numero_conta"), p("digito_conta"), p("razao_social_empresa"), p("endereco"),
            p("cidade"), p("cep"), p("complemento_cep"), p("uf"),
            pagamento.FieldByName("numero_pagamento").AsString().toStdString(),
            pagamento.FieldByName("data_pagamento").AsDateTime(), std::floor(Date()),
            FormatDateTime(QStringLiteral("hhnnss"), Now()).toStdString(),
            pagamento.FieldByName("remessa_pix").AsFloat() == 1};
}

constexpr std::initializer_list<const char*> Creditos = {"01", "02", "03", "41", "43", "44"}, Pix = {"45", "47"},
                                             CodigoDeBarras = {"30", "31"},
                                             Tributos = {"16", "17", "18", "21", "22", "23", "24"};

void Chave(Linha& l, qint64 lote, char tipo) {
    l.Fixo(1, "237");
    l.Numero(4, 4, lote);
    l.Fixo(8, std::string_view(&tipo, 1));
}

// Columns 18-102 of both headers: the company and its account.
void EmpresaEConta(Linha& l, const Empresa& e, int convenio) {
    l.Numero(18, 1, std::llround(std::atof(e.tipoInscricao.c_str())));
    l.Digitos(19, 14, e.cnpj);
    l.Texto(33, convenio, e.convenio);
    l.Zeros(53, 5, e.agencia);
    l.Texto(58, 1, e.digitoAgencia);
    l.Zeros(59, 12, e.conta);
    l.Texto(71, 2, e.digitoConta, Caixa::AsciiAntes);
    l.Texto(73, 30, e.razaoSocial, Caixa::Capitais);
}

void HeaderArquivo(Linha l, const Empresa& e) {
    Chave(l, 0, '0');
    EmpresaEConta(l, e, 20);
    l.Texto(103, 30, "BANCO BRADESCO");
    l.Fixo(143, "1");
    l.Data(144, e.hoje);
    l.Fixo(152, e.hora);
    l.Zeros(158, 6, e.numeroPagamento);
    l.Fixo(164, "08901600");
    if (e.pix) l.Fixo(172, "PIX");
}

// The lote's layout version by its modality; none for a modality of no
// records, unless the item row last read pays FGTS.
std::string_view VersaoDoLote(std::string_view modalidade, bool ultimoFgts) {
    if (Em(modalidade, Creditos) || Em(modalidade, Pix)) return "045";
    if (Em(modalidade, CodigoDeBarras)) return "040";
    if (modalidade == "11" || ultimoFgts || Em(modalidade, Tributos)) return "012";
    return {};
}

// A lote without a version writes none: the columns after it come 3 before
// their places and the line is shorter; its columns are returned.
size_t HeaderLote(Linha l, const Empresa& e, const Contas& n, std::string_view finalidade, std::string_view modalidade,
                  std::string_view versao) {
    Chave(l, n.lote, '1');
    l.Fixo(9, "C");
    l.Zeros(10, 2, finalidade);
    l.Zeros(12, 2, modalidade);
    l.Fixo(14, versao);
    EmpresaEConta(l, e, 9);
    l.Texto(143, 30, e.endereco, Caixa::Capitais);
    l.Texto(193, 20, e.cidade, Caixa::Capitais);
    l.Zeros(213, 5, e.cep);
    l.Zeros(218, 3, e.complementoCep);
    l.Texto(221, 2, e.uf, Caixa::Capitais);
    l.Fixo(223, "01");
    if (versao.empty()) l.Remove(14, 3);
    return versao.empty() ? 237 : 240;
}

void Detalhe(Linha& l, const Contas& n, char segmento) {
    Chave(l, n.lote, '3');
    l.Numero(9, 5, n.sequencial);
    l.Fixo(14, std::string_view(&segmento, 1));
}

// The item's additions and deductions: a title's expenses, fee, interest
// and fine; its rebate, its discount up to its date and its daily discount
// up to its due date.
struct Valores {
    double pagar = 0, acrescimos = 0, deducoes = 0;
};
Valores ValoresDoItem(const Item& i, const Empresa& e) {
    Valores v{i.N(valor_bruto)};
    if (i.T(tipo) != "D") return v;
    v.acrescimos = i.N(despesas) + i.N(taxa_boleto) + i.N(valor_mora) + i.N(multa);
    v.deducoes = i.N(abatimento);
    if (i.N(data_desconto1) >= e.dataPagamento)
        v.deducoes += i.T(tipo_desconto) == "P" ? i.N(valor_bruto) * i.N(desconto) / 100 : i.N(desconto);
    const double vencimento = i.N(data_vencimento_original);
    if (vencimento >= e.dataPagamento && e.hoje < vencimento) v.deducoes += i.N(desconto_diario) * (vencimento - e.hoje);
    return v;
}

// The payee's document in 14 digits, the bank's ISPB and the account's type, of a title.
std::string InformacaoPix(const Item& i) {
    if (i.T(tipo) != "D") return {};
    std::string digitos;
    for (const char c : i.T(cnpj_pix))
        if (c >= '0' && c <= '9') digitos += c;
    if (!digitos.empty()) digitos = digitos.size() >= 14 ? digitos.substr(0, 14) : std::string(14 - digitos.size(), '0') + digitos;
    return digitos + i.S(codigo_ispb) + std::string(i.T(tipo_conta_titulo_pagar));
}

void SegmentoA(Linha l, const Item& i, const Contas& n, const Empresa& e, const Valores& v) {
    const std::string_view modalidade = i.T(modalidade_pagamento);
    const bool pix = Em(modalidade, Pix);
    Detalhe(l, n, 'A');
    l.Fixo(15, "000");
    l.Fixo(18, pix                                      ? "009"
               : i.N(codigo_banco_fornecedor) == 237    ? "000"
               : modalidade == "03"                     ? "700"
               : Em(modalidade, {"41", "43", "44"})     ? "018"
                                                        : "000");
    if (!pix) {
        l.Zeros(21, 3, i.S(codigo_banco_fornecedor));
        l.Zeros(24, 5, i.S(codigo_agencia_fornecedor));
        l.Texto(29, 1, i.T(digito_agencia_fornecedor));
        l.Zeros(30, 12, i.S(conta_corrente));
        std::string_view digito = i.T(digito_conta_corrente);
        while (!digito.empty() && digito.front() == ' ') digito.remove_prefix(1);
        l.Texto(42, 2, digito);
    }
    l.Texto(44, 30, i.T(razao_social_favorecido), Caixa::Capitais);
    l.Texto(74, 20, i.SeuNumero());
    l.Data(94, e.dataPagamento);
    l.Fixo(102, "BRL000000000000000");
    l.Centavos(120, 15, v.pagar);
    l.Fixo(155, "00000000000000000000000");
    if (pix) l.Texto(178, 40, InformacaoPix(i));
    if (modalidade == "03") l.Zeros(218, 2, i.S(finalidade_doc));
    if (Em(modalidade, {"41", "43", "44"})) l.Zeros(220, 5, i.S(finalidade_doc));
    if (Em(modalidade, {"03", "41", "43", "44"}))
        l.Fixo(225, Em(i.T(tipo_conta_titulo_pagar), {"02", "12"}) ? "PP" : "CC");
    l.Fixo(230, "0");
}

void SegmentoB(Linha l, const Item& i, const Contas& n, const Valores& v) {
    const std::string_view modalidade = i.T(modalidade_pagamento);
    const bool pix = Em(modalidade, Pix);
    Detalhe(l, n, 'B');
    if (pix) l.Texto(15, 3, i.T(tipo_chave));
    l.Fixo(18, std::string_view(i.T(tipo_pessoa_favorecido) == "F" ? "1" : "2"));
    l.Digitos(19, 14, i.T(cnpj_favorecido));
    if (modalidade == "47") l.Texto(33, 30, i.T(pix_qrcode));
    else l.Texto(33, 30, i.T(endereco_fornecedor), Caixa::Capitais);
    if (pix) {
        l.Texto(63, 65, InformacaoPix(i));
        l.Texto(128, 99, i.T(chave_pix));
        return;
    }
    l.Texto(83, 15, i.T(bairro_fornecedor), Caixa::Capitais);
    l.Texto(98, 20, i.T(cidade_fornecedor), Caixa::Capitais);
    std::string cep;
    for (const char c : i.S(cep_fornecedor))
        if (c >= '0' && c <= '9' && !(cep.empty() && c == '0')) cep += c;
    if (cep.size() < 8) cep.insert(0, 8 - cep.size(), '0');
    l.Zeros(118, 5, std::string_view(cep).substr(0, 5));
    l.Texto(123, 3, std::string_view(cep).substr(5, 3));
    l.Texto(126, 2, i.T(uf_fornecedor), Caixa::AsciiAntes);
    l.Data(128, i.N(data_vencimento_sem_formato));
    l.Centavos(136, 15, v.pagar);
    l.Centavos(151, 15, i.N(abatimento));
    l.Centavos(166, 15, v.deducoes);
    l.Centavos(181, 15, i.N(valor_mora));
    l.Fixo(196, "000000000000000");
    l.Fixo(226, "0");
}

// The bar code's check digit, modulo 11 of the other 43 digits from the right.
char DigitoDoCodigo(const std::string& codigo) {
    int soma = 0, peso = 2;
    for (int p = 44; p >= 1; --p) {
        if (p == 5) continue;
        const char c = codigo[size_t(p - 1)];
        soma += (c >= '0' && c <= '9' ? c - '0' : 0) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return char('0' + (r == 0 || r == 1 || r == 10 ? 1 : 11 - r));
}

// Days since 07/10/1997, which after 9999 start again at 1000.
qint64 FatorDoVencimento(double vencimento) {
    const qint64 dias = qint64(std::floor(vencimento)) - 35710;
    return dias < 10000 ? dias : (dias - 10000) % 9000 + 1000;
}

// The bill's 44 characters: the payee's bank, currency 9, the due-date
// factor and the amount (the stored ones, or the due date's and the
// amount to pay), the free field; the check digit of the code as assembled.
std::string CodigoDoBoleto(const Item& i) {
    const bool documento = i.N(valor_documento) != 0;
    const std::string fator = documento ? std::string(i.T(fator_vencimento)) : std::to_string(FatorDoVencimento(i.N(data_vencimento_original)));
    const std::string valor = std::to_string(EmCentavos(documento ? i.N(valor_documento) : i.N(valor_bruto)));
    const auto zeros = [](const std::string& t, size_t n) { return t.size() >= n ? t : std::string(n - t.size(), '0') + t; };
    char livre[25];
    std::memset(livre, ' ', sizeof livre);
    Linha(livre).Texto(1, 25, i.T(campo_livre), Caixa::Capitais);
    std::string codigo = zeros(i.S(codigo_banco_fornecedor), 3) + "90" + zeros(fator, 4) + zeros(valor, 10) +
                         std::string(livre, sizeof livre);
    codigo.resize(44, '0');
    codigo[4] = DigitoDoCodigo(codigo);
    return codigo;
}

void SegmentoJ(Linha l, const Item& i, const Contas& n, const Empresa& e, const Valores& v) {
    Detalhe(l, n, 'J');
    l.Fixo(15, "000");
    if (Em(i.T(modalidade_pagamento), Pix)) l.Zeros(18, 44, "");
    else l.Zeros(18, 44, CodigoDoBoleto(i));
    l.Texto(62, 30, i.T(razao_social_favorecido), Caixa::Capitais);
    l.Data(92, i.N(data_vencimento_original));
    l.Centavos(100, 15, v.pagar - v.acrescimos + v.deducoes);
    l.Centavos(115, 15, v.deducoes);
    l.Centavos(130, 15, v.acrescimos);
    l.Data(145, e.dataPagamento);
    l.Centavos(153, 15, v.pagar);
    l.Fixo(168, "000000000000000");
    l.Texto(183, 20, i.SeuNumero());
    l.Zeros(223, 2, i.S(codigo_indice));
}

void RegistroJ52(Linha l, const Item& i, const Contas& n) {
    const std::string_view modalidade = i.T(modalidade_pagamento);
    Detalhe(l, n, 'J');
    l.Fixo(16, Em(modalidade, Pix) ? "0152" : "0052");
    l.Fixo(20, std::string_view(i.T(tipo_pessoa_pagador) == "F" ? "1" : "2"));
    l.Digitos(21, 15, i.T(cnpj_cpf_pagador));
    l.Texto(36, 40, i.T(razao_social_pagador), Caixa::Capitais);
    l.Fixo(76, std::string_view(i.T(tipo_pessoa_favorecido) == "F" ? "1" : "2"));
    l.Digitos(77, 15, i.T(cnpj_favorecido));
    l.Texto(92, 40, i.T(razao_social_favorecido), Caixa::Capitais);
    if (Em(modalidade, CodigoDeBarras)) {
        l.Fixo(132, std::string_view(i.T(tipo_pessoa_sacador) == "F" ? "1" : "2"));
        l.Digitos(133, 15, i.T(cnpj_cpf_sacador));
        l.Texto(148, 40, i.T(razao_social_sacador), Caixa::Capitais);
    } else if (modalidade == "47") {
        l.Texto(132, 79, i.T(pix_qrcode));
        l.Texto(211, 30, i.T(chave_pix));
    }
}

// The share of the amount in the accumulated gross revenue, in hundredths
// of a percent; a half goes to the even neighbour.
qint64 Percentual(double valor, double receita) {
    const qint64 d = std::llabs(EmCentavos(receita)), parte = EmCentavos(valor) * 10000, p = std::llabs(parte);
    if (d == 0) return 0;
    qint64 q = p / d;
    const qint64 resto2 = (p % d) * 2;
    if (resto2 > d || (resto2 == d && q % 2 == 1)) ++q;
    return (parte < 0) != (EmCentavos(receita) < 0) ? -q : q;
}

// Segment N with the tax form of the lote's modality.
void SegmentoN(Linha l, const Item& i, const Contas& n, const Empresa& e, const Valores& v, std::string_view modalidade) {
    Detalhe(l, n, 'N');
    l.Fixo(15, "000");
    l.Texto(18, 20, i.SeuNumero());
    l.Texto(58, 30, i.T(nome_contribuinte), Caixa::Capitais);
    l.Data(88, e.dataPagamento);
    l.Centavos(96, 15, v.pagar);
    l.Texto(111, 6, i.T(codigo_receita_tributo));
    l.Zeros(117, 2, i.S(tipo_contribuinte));
    l.Digitos(119, 14, i.T(id_contribuinte));
    const double mora = i.N(valor_mora), outras = mora + i.N(valor_outras_entidades);
    const std::string ano = i.S(exercicio);
    if (modalidade == "21") {  // DARJ
        l.Digitos(133, 8, i.T(inscricao_estadual_tributo));
        l.Digitos(141, 16, i.T(numero_titulo));
        l.Centavos(157, 15, v.pagar);
        l.Fixo(172, "000000000000000");
        l.Centavos(187, 15, mora);
        l.Centavos(202, 15, i.N(multa));
        l.Data(217, i.N(data_vencimento_sem_formato));
        l.Zeros(225, 6, std::string_view(ano).substr(0, 6));
        return;
    }
    l.Texto(133, 2, modalidade);
    if (modalidade == "16") {  // DARF
        l.Zeros(135, 8, std::string_view(ano).substr(0, 8));
        l.Texto(143, 17, i.T(numero_referencia_tributo));
        l.Centavos(160, 15, v.pagar);
        l.Centavos(175, 15, i.N(multa));
        l.Centavos(190, 15, outras);
        l.Data(205, i.N(data_vencimento_sem_formato));
    } else if (modalidade == "17") {  // GPS
        l.Zeros(135, 6, std::string_view(ano).substr(0, 6));
        l.Centavos(141, 15, v.pagar);
        l.Centavos(156, 15, i.N(valor_outras_entidades));
        l.Fixo(171, "000000000000000");
    } else if (modalidade == "18") {  // DARF Simples
        l.Zeros(135, 8, std::string_view(ano).substr(0, 8));
        l.Centavos(143, 15, i.N(valor_receita_bruta_acumulada));
        l.Numero(158, 7, Percentual(v.pagar, i.N(valor_receita_bruta_acumulada)));
        l.Centavos(165, 15, v.pagar);
        l.Centavos(180, 15, i.N(multa));
        l.Centavos(195, 15, outras);
    } else {  // GARE and the other state taxes
        l.Data(135, i.N(data_vencimento_sem_formato));
        l.Digitos(143, 12, i.T(inscricao_estadual_tributo));
        l.Digitos(155, 13, i.T(codigo_divida_ativa));
        l.Zeros(168, 6, std::string_view(ano).substr(0, 6));
        l.Digitos(174, 13, i.T(numero_parcela_notificacao));
        l.Centavos(187, 15, v.pagar);
        l.Centavos(202, 14, outras);
        l.Centavos(216, 14, i.N(multa));
    }
}

void SegmentoO(Linha l, const Item& i, const Contas& n, const Valores& v) {
    Detalhe(l, n, 'O');
    l.Fixo(15, "000");
    l.Texto(18, 44, i.T(codigo_barra_boleto), Caixa::Capitais);
    l.Texto(62, 30, i.T(razao_social_favorecido), Caixa::Capitais);
    l.Data(92, i.N(data_vencimento_boleto));
    l.Data(100, i.N(data_pagamento_boleto));
    l.Centavos(108, 15, v.pagar);
    l.Texto(123, 20, i.SeuNumero());
    l.Texto(143, 20, i.T(nosso_numero));
}

void SegmentoW(Linha l, const Item& i, const Contas& n) {
    Detalhe(l, n, 'W');
    l.Fixo(15, "11");
    l.Fixo(177, "01");
    l.Texto(179, 6, i.T(codigo_receita_tributo));
    l.Texto(185, 2, i.T(tipo_contribuinte));
    std::string id;
    for (const char c : i.T(id_contribuinte))
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) id += c;
    l.Texto(187, 14, id);
    l.Texto(201, 16, i.T(id_fgts));
    l.Zeros(217, 9, std::string_view(i.S(numero_lacre_conect_social)).substr(0, 9));
    l.Zeros(226, 2, std::string_view(i.S(digito_lacre_conect_social)).substr(0, 2));
}

void TrailerLote(Linha l, const Contas& n) {
    Chave(l, n.lote, '5');
    l.Numero(18, 6, n.registrosLote);
    l.Numero(24, 18, n.totalLote);
    l.Fixo(42, "000000000000000000000000");
}

void TrailerArquivo(Linha l, const Contas& n) {
    Chave(l, 9999, '9');
    l.Zeros(18, 6, n.qtdeLotes);
    l.Numero(24, 6, n.registrosArquivo);
    l.Fixo(30, "000000");
}

// The records of an item of its lote's modality, as the layout writes them.
enum class Segmento { A, B, J, J52, N, O, W };
std::span<const Segmento> SegmentosDoItem(std::string_view modalidade, bool fgts) {
    using enum Segmento;
    static constexpr Segmento Credito[] = {A, B}, DePix[] = {A, B, J, J52}, Boleto[] = {J, J52}, Fgts[] = {O, W},
                              Consumo[] = {O}, Tributo[] = {N};
    if (Em(modalidade, Creditos)) return Credito;
    if (Em(modalidade, Pix)) return DePix;
    if (Em(modalidade, CodigoDeBarras)) return Boleto;
    if (modalidade == "11") return fgts ? std::span<const Segmento>(Fgts) : std::span<const Segmento>(Consumo);
    if (Em(modalidade, Tributos)) return Tributo;
    return {};
}

// A CPF's or CNPJ's check digits, its text of digits and the marks of its
// typing; no digits at all pass, as the check pass reads a document.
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

// A document of the kind of person the file writes: digits that are a CPF
// for "F", a CNPJ for "J"; all zeros are the document check's.
bool DocumentoDaPessoa(std::string_view texto, std::string_view tipoPessoa) {
    std::string digitos;
    for (const char c : texto)
        if (c >= '0' && c <= '9') digitos += c;
    if (tipoPessoa != "F" && tipoPessoa != "J") return false;
    if (digitos.find_first_not_of('0') == digitos.npos) return true;
    digitos.erase(0, digitos.find_first_not_of('0'));
    const size_t largura = tipoPessoa == "F" ? 11 : 14;
    return digitos.size() <= largura && DocumentoValido(std::string(largura - digitos.size(), '0') + digitos, tipoPessoa == "F");
}

// The checks of the run's check pass, each floor making its lookups its own way.
class VerificacaoDoItem {
public:
    virtual ~VerificacaoDoItem() = default;

    // What the bank would refuse the whole file for: the company's documents and a day gone by.
    void Pagamento(const Empresa& e, const Item& primeiro) {
        const bool fisica = e.tipoInscricao == "01";
        for (const std::string_view documento : {std::string_view(e.cnpj), primeiro.T(cgc_empresa)})
            if (documento.find_first_of("123456789") == documento.npos || !DocumentoValido(documento, fisica)) ++Problemas;
        if (e.dataPagamento < e.hoje) ++Problemas;
    }

    void DoItem(const Item& i, const Empresa& e) {
        const std::string_view modalidade = i.T(modalidade_pagamento);
        const bool titulo = i.T(tipo) == "D";
        if (titulo) Problemas += Recusas(i);
        if (titulo && ValidaDocumentos())  // the supplier's document, as its kind of person reads it
            if (!DocumentoValido(i.T(cgc_fornecedor), Fisica(i))) ++Problemas;
        const auto vazio = [&](std::initializer_list<Col> colunas) {
            return std::any_of(colunas.begin(), colunas.end(),
                               [&](Col c) { return i.S(c).find_first_not_of(' ') == std::string::npos; });
        };
        if (titulo && vazio({modalidade_pagamento})) ++Problemas;
        if (!i.Nulo(data_pagamento_boleto) && i.N(data_pagamento_boleto) < e.hoje)
            ++Problemas;
        if (EmCentavos(i.N(valor_bruto)) <= 0) ++Problemas;
        // Bradesco's own: the payee's bank and account, the bills' and the DARF Simples' data.
        const bool outroBanco = Em(modalidade, {"03", "41", "43", "44"});
        const bool boletoBradesco = modalidade == "31" && i.N(codigo_banco_fornecedor) == 237;
        const std::initializer_list<Col> conta = {codigo_agencia_fornecedor, digito_agencia_fornecedor, conta_corrente,
                                                  digito_conta_corrente};
        if ((modalidade == "31" || outroBanco) && vazio({codigo_banco_fornecedor})) ++Problemas;
        if ((boletoBradesco || Em(modalidade, {"01", "05"})) && vazio(conta)) ++Problemas;
        if (modalidade == "02" && vazio({codigo_agencia_fornecedor, digito_agencia_fornecedor})) ++Problemas;
        if (outroBanco && vazio({codigo_agencia_fornecedor, conta_corrente, digito_conta_corrente})) ++Problemas;
        if (boletoBradesco && vazio({carteira, nosso_numero})) ++Problemas;
        if (titulo && modalidade == "01" && Em(i.T(tipo_documento), {"01", "03"}) && !TituloNumerico(i.T(numero_titulo)))
            ++Problemas;
        if (modalidade == "31" && vazio({digito_codigo_barra, codigo_indice, fator_vencimento})) ++Problemas;
        if (modalidade == "18" && i.N(valor_receita_bruta_acumulada) == 0) ++Problemas;
    }

protected:
    // An item's title settled already, or sent in another batch: how many of these.
    virtual int Recusas(const Item& i) = 0;
    // The setting, read for each title as the run reads it.
    virtual bool ValidaDocumentos() = 0;
    // Whether the item's supplier is a person.
    virtual bool Fisica(const Item& i) = 0;

private:
    // The first ten characters but the first "-" and "/" read as a number.
    static bool TituloNumerico(std::string_view numero) {
        std::string t(numero.substr(0, 10));
        for (const char c : {'-', '/'})
            if (const size_t at = t.find(c); at != t.npos) t.erase(at, 1);
        return !t.empty() && t.find_first_not_of("0123456789") == t.npos;
    }

};

// The file's lines into the buffer, flushed when it fills, and the fields
// each line has for the file check, kept once for the lines of one layout,
// as the run maps its file.
class Arquivo {
public:
    explicit Arquivo(std::FILE* file) : file_(file) {}
    ~Arquivo() { Fecha(); }
    // A blank line of 240 columns and CR LF.
    Linha Nova() {
        Guarda();
        if (usado_ + Largura > buffer_.size()) Fecha();
        char* linha = buffer_.data() + usado_;
        usado_ += Largura;
        std::memset(linha, ' ', 240);
        linha[240] = '\r';
        linha[241] = '\n';
        ++linhas_;
        return Linha(linha, &conferidos_);
    }
    // The last line shorter by the columns it did not write.
    void Encurta(size_t colunas) {
        char* fim = buffer_.data() + usado_ - 2 - (240 - colunas);
        fim[0] = '\r';
        fim[1] = '\n';
        usado_ -= 240 - colunas;
    }
    void Fecha() {
        Guarda();
        std::fwrite(buffer_.data(), 1, usado_, file_);
        usado_ = 0;
    }
    qint64 Linhas() const { return linhas_; }
    // The fields of a line from 0; none past the last.
    const std::vector<Conferido>& Conferidos(qint64 linha) const {
        static const std::vector<Conferido> nenhum;
        return linha < qint64(leiauteDaLinha_.size()) ? *leiautes_[leiauteDaLinha_[size_t(linha)]] : nenhum;
    }

private:
    // The fields of the line last written, once.
    void Guarda() {
        if (qint64(leiauteDaLinha_.size()) == linhas_) return;
        const auto [at, novo] = indices_.try_emplace(conferidos_, uint32_t(leiautes_.size()));
        if (novo) leiautes_.push_back(&at->first);
        leiauteDaLinha_.push_back(at->second);
        conferidos_.clear();
    }

    static constexpr size_t Largura = 242;
    std::FILE* file_;
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
    size_t usado_ = 0;
    qint64 linhas_ = 0;
    std::vector<Conferido> conferidos_;
    std::map<std::vector<Conferido>, uint32_t> indices_;
    std::vector<const std::vector<Conferido>*> leiautes_;
    std::vector<uint32_t> leiauteDaLinha_;
};

// The items of a lote, each with its records, as the run counts them: an
// item of no records takes a number and a count all the same.
void EscreveItens(Arquivo& arquivo, const Itens& itens, const std::vector<size_t>& doLote, const Empresa& e, Contas& n,
                  std::string_view modalidade, bool& ultimoFgts) {
    n.sequencial = 0;
    for (const size_t linha : doLote) {
        const Item i{&itens, linha};
        const Valores v = ValoresDoItem(i, e);
        ultimoFgts = i.T(pagamento_fgts) == "1";
        const std::span<const Segmento> segmentos = SegmentosDoItem(modalidade, ultimoFgts);
        ++n.sequencial;
        for (size_t k = 0; k < segmentos.size(); ++k) {
            if (k > 0) ++n.sequencial, ++n.registrosLote, ++n.registrosArquivo;
            switch (segmentos[k]) {
            case Segmento::A: SegmentoA(arquivo.Nova(), i, n, e, v); break;
            case Segmento::B: SegmentoB(arquivo.Nova(), i, n, v); break;
            case Segmento::J: SegmentoJ(arquivo.Nova(), i, n, e, v); break;
            case Segmento::J52: RegistroJ52(arquivo.Nova(), i, n); break;
            case Segmento::N: SegmentoN(arquivo.Nova(), i, n, e, v, modalidade); break;
            case Segmento::O: SegmentoO(arquivo.Nova(), i, n, v); break;
            case Segmento::W: SegmentoW(arquivo.Nova(), i, n); break;
            }
            if (segmentos[k] == Segmento::B || segmentos[k] == Segmento::J52)  // the payee as the file writes it
                if (!DocumentoDaPessoa(i.T(cnpj_favorecido), i.T(tipo_pessoa_favorecido))) ++Problemas;
        }
        ++n.registrosLote, ++n.registrosArquivo;
        n.totalLote += EmCentavos(v.pagar);
    }
}

// The batch's lotes, each its modality, its purpose and its items, as the
// run gives them: an item of no modality, or of a purpose that is an empty
// text, is in none; an item of no purpose is in the lote of none.
struct Lote {
    std::string modalidade, finalidade;
    std::vector<size_t> itens;
};
class Lotes {
public:
    void Le(sqlite3_stmt* lotes) {
        const int finalidade = Coluna(lotes, "finalidade_doc"), modalidade = Coluna(lotes, "modalidade_pagamento"),
                  quantos = Coluna(lotes, "qtde_lotes");
        lotes_.clear();
        qtde_.clear();
        while (sqlite3_step(lotes) == SQLITE_ROW) {
            lotes_.push_back({std::string(Texto(lotes, modalidade)), std::string(Texto(lotes, finalidade)), {}});
            qtde_ = std::to_string(sqlite3_column_int64(lotes, quantos));
        }
        sqlite3_reset(lotes);
    }
    // A lote of another source, in its order, and how many the batch has.
    void Novo(std::string modalidade, std::string finalidade, std::string quantos) {
        lotes_.push_back({std::move(modalidade), std::move(finalidade), {}});
        qtde_ = std::move(quantos);
    }
    void Limpa() { lotes_.clear(), qtde_.clear(); }
    void Acrescenta(const Item& i, size_t linha) {
        if (i.Nulo(modalidade_pagamento) || (!i.Nulo(finalidade_doc) && i.T(finalidade_doc).empty())) return;
        const std::string_view modalidade = i.T(modalidade_pagamento), finalidade = i.T(finalidade_doc);
        for (Lote& l : lotes_)
            if (l.modalidade == modalidade && l.finalidade == finalidade) return l.itens.push_back(linha);
    }
    std::vector<Lote>& operator*() { return lotes_; }
    const std::string& Quantos() const { return qtde_; }

private:
    std::vector<Lote> lotes_;
    std::string qtde_;
};

bool SoDigitos(const char* c, int len) { return std::all_of(c, c + len, [](char d) { return d >= '0' && d <= '9'; }); }

// A day of 1997 to 2099 as ddmmyyyy, or the zeros of none.
bool DiaValido(const char* c) {
    if (!SoDigitos(c, 8)) return false;
    if (std::all_of(c, c + 8, [](char d) { return d == '0'; })) return true;
    const auto numero = [&](int de, int len) {
        int n = 0;
        for (int k = de; k < de + len; ++k) n = n * 10 + (c[k] - '0');
        return n;
    };
    const int dia = numero(0, 2), mes = numero(2, 2), ano = numero(4, 4);
    static constexpr int Dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = ano % 4 == 0 && (ano % 100 != 0 || ano % 400 == 0);
    return ano >= 1997 && ano <= 2099 && mes >= 1 && mes <= 12 && dia >= 1 &&
           dia <= Dias[mes - 1] + (mes == 2 && bissexto);
}

// The file as it is on the disk: every line of 240 printable bytes and CR
// LF, its fields of digits and its dates read back as the run's check reads them.
void Confere(const QByteArray& texto, const Arquivo& arquivo) {
    qint64 lidas = 0;
    for (qsizetype at = 0; at < texto.size(); at += 242, ++lidas) {
        const char* linha = texto.constData() + at;
        if (at + 242 > texto.size() || linha[240] != '\r' || linha[241] != '\n' ||
            !std::all_of(linha, linha + 240, [](char c) { return c >= ' ' && c < 127; })) {
            ++Problemas;
            continue;
        }
        for (const Conferido& c : arquivo.Conferidos(lidas))
            if (!(c.data ? DiaValido(linha + c.pos - 1) : SoDigitos(linha + c.pos - 1, c.len))) ++Problemas;
    }
    if (lidas != arquivo.Linhas()) ++Problemas;
}

// The batch's file written from its items, lote by lote, flushed to the
// disk, read back and checked; what it holds is returned.
QByteArray EscreveArquivo(const Itens& fetch, Lotes& doPagamento, const Empresa& e, const QByteArray& temporario) {
    QByteArray escrito;
    std::FILE* file = std::fopen(temporario.constData(), "wb");
    {
        Arquivo escritor(file);
        Contas n;
        n.qtdeLotes = doPagamento.Quantos();
        bool ultimoFgts = false;
        for (const Lote& lote : *doPagamento) {
            if (++n.lote == 1) HeaderArquivo(escritor.Nova(), e), ++n.registrosArquivo;
            const size_t colunasDoHeader = HeaderLote(escritor.Nova(), e, n, lote.finalidade, lote.modalidade,
                                                      VersaoDoLote(lote.modalidade, ultimoFgts));
            if (colunasDoHeader < 240) escritor.Encurta(colunasDoHeader);
            ++n.registrosLote, ++n.registrosArquivo;
            EscreveItens(escritor, fetch, lote.itens, e, n, lote.modalidade, ultimoFgts);
            ++n.registrosArquivo;
            TrailerLote(escritor.Nova(), n);
            n.registrosLote = 1;
            n.totalLote = 0;
        }
        ++n.registrosArquivo;
        TrailerArquivo(escritor.Nova(), n);
        escritor.Fecha();
        std::fflush(file);
        ::fsync(::fileno(file));
        std::fclose(file);
        QFile lido(QString::fromLocal8Bit(temporario));
        lido.open(QIODevice::ReadOnly);
        escrito = lido.readAll();
        Confere(escrito, escritor);
    }
    return escrito;
}

// The first line of the floor's file that is not the run's, apart from the
// time the file header says it was written; empty when every byte agrees.
std::string PrimeiraDiferenca(const QByteArray& piso, const QByteArray& run) {
    const QList<QByteArray> a = piso.split('\n'), b = run.split('\n');
    for (qsizetype n = 0; n < std::max(a.size(), b.size()); ++n) {
        QByteArray x = n < a.size() ? a[n] : "(none)", y = n < b.size() ? b[n] : "(none)";
        if (n == 0 && x.size() > 157 && y.size() > 157) x.replace(151, 6, y.mid(151, 6));
        if (x != y)
            return QStringLiteral("line %1 differs:\n floor %2\n run   %3")
                .arg(n + 1)
                .arg(QString::fromLatin1(x.trimmed()), QString::fromLatin1(y.trimmed()))
                .toStdString();
    }
    return {};
}

// The batch approved again and the demo's remittance folder emptied, as
// before the batch's first run.
template <typename Banco>
void AprovaDeNovo(Banco& banco, const QString& pastaDemo, int lote) {
    banco.Exec(QStringLiteral("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL"
                              " WHERE SEQUENCIAL_PAGAMENTO = %1").arg(lote));
    QDir remessa(DemoRemittanceFolder(pastaDemo));
    for (const QString& f : remessa.entryList(QDir::Files)) remessa.remove(f);
}

// The one file a run left in the demo's remittance folder.
inline QByteArray ArquivoDeixado(const QString& pastaDemo) {
    QDir remessa(DemoRemittanceFolder(pastaDemo));
    const QStringList arquivos = remessa.entryList(QDir::Files);
    QFile file(arquivos.size() == 1 ? remessa.filePath(arquivos.front()) : QString());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace
