#include "platform/db/sqlite/OracleDialect.h"

#include "platform/core/Exceptions.h"

namespace {

enum class TokKind { Space, Comment, String, Quoted, Word, Number, Param, Punct };

struct Token {
    TokKind kind;
    QString text;
    bool Is(const char* word) const { return kind == TokKind::Word && text == QLatin1String(word); }
    bool IsPunct(const char* p) const { return kind == TokKind::Punct && text == QLatin1String(p); }
    bool Significant() const { return kind != TokKind::Space && kind != TokKind::Comment; }
};

using Tokens = std::vector<Token>;

[[noreturn]] void Unsupported(const QString& construct, const QString& sql) {
    throw EDatabaseError(QStringLiteral("Construção SQL não suportada: %1\n%2").arg(construct, sql));
}

bool IsWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Words come out in upper case, as Oracle reads names that are not quoted.
Tokens Tokenize(const QString& sql) {
    Tokens tokens;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        qsizetype j = i + 1;
        TokKind kind;
        if (c.isSpace()) {
            while (j < n && sql[j].isSpace()) ++j;
            kind = TokKind::Space;
        } else if (c == u'/' && j < n && sql[j] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), j + 1);
            j = end < 0 ? n : end + 2;
            kind = TokKind::Comment;
        } else if (c == u'-' && j < n && sql[j] == u'-') {
            while (j < n && sql[j] != u'\n') ++j;
            kind = TokKind::Comment;
        } else if (c == u'\'' || c == u'"') {
            for (;;) {
                while (j < n && sql[j] != c) ++j;
                if (j + 1 < n && sql[j + 1] == c) {
                    j += 2;
                    continue;
                }
                break;
            }
            j = std::min(j + 1, n);
            kind = c == u'\'' ? TokKind::String : TokKind::Quoted;
        } else if (IsWordStart(c)) {
            while (j < n && IsWordChar(sql[j])) ++j;
            kind = TokKind::Word;
        } else if (c.isDigit() || (c == u'.' && j < n && sql[j].isDigit())) {
            while (j < n && (sql[j].isDigit() || sql[j] == u'.')) ++j;
            if (j < n && (sql[j] == u'E' || sql[j] == u'e') && j + 1 < n &&
                (sql[j + 1].isDigit() || ((sql[j + 1] == u'+' || sql[j + 1] == u'-') && j + 2 < n && sql[j + 2].isDigit()))) {
                j += 2;
                while (j < n && sql[j].isDigit()) ++j;
            }
            kind = TokKind::Number;
        } else if (c == u'?') {
            while (j < n && sql[j].isDigit()) ++j;
            kind = TokKind::Param;
        } else {
            static const QStringList pairs{"||", "<=", ">=", "<>", "!=", ":="};
            if (j < n && pairs.contains(sql.mid(i, 2))) ++j;
            kind = TokKind::Punct;
        }
        QString text = sql.mid(i, j - i);
        if (kind == TokKind::Word) text = text.toUpper();
        tokens.push_back({kind, std::move(text)});
        i = j;
    }
    return tokens;
}

QString Join(const Tokens& tokens, size_t from = 0, size_t to = SIZE_MAX) {
    QString out;
    for (size_t i = from; i < std::min(to, tokens.size()); ++i) out += tokens[i].text;
    return out;
}

// Index of the next significant token from i on, or tokens.size().
size_t Next(const Tokens& t, size_t i) {
    while (i < t.size() && !t[i].Significant()) ++i;
    return i;
}

size_t Prev(const Tokens& t, size_t i) {
    while (i > 0) {
        --i;
        if (t[i].Significant()) return i;
    }
    return SIZE_MAX;
}

// A dotted name starting at i: its parts and the index after it.
struct DottedName {
    QStringList parts;
    size_t end;
};

DottedName ReadDotted(const Tokens& t, size_t i) {
    DottedName name{{t[i].text}, i + 1};
    while (name.end + 1 < t.size() && t[name.end].IsPunct(".") && t[name.end + 1].kind == TokKind::Word) {
        name.parts << t[name.end + 1].text;
        name.end += 2;
    }
    return name;
}

Token Word(const QString& text) { return {TokKind::Word, text}; }
Token Punct(const char* text) { return {TokKind::Punct, QString::fromLatin1(text)}; }

class StatementTranslator {
public:
    StatementTranslator(const TDialectCatalog& catalog, const QString& sql) : catalog_(catalog), sql_(sql) {}

    QString Translate(const Tokens& in) {
        Tokens out;
        RejectUnknown(in);
        for (size_t i = 0; i < in.size(); ++i) {
            const Token& tok = in[i];
            if (tok.kind == TokKind::String && tok.text == QLatin1String("''")) {
                out.push_back(Word(QStringLiteral("NULL")));  // the empty text is null in Oracle
                continue;
            }
            if (tok.kind != TokKind::Word) {
                out.push_back(tok);
                continue;
            }
            const size_t prev = Prev(in, i);
            if (prev != SIZE_MAX && in[prev].IsPunct(".")) {
                out.push_back(tok);
                continue;
            }
            if (tok.Is("DELETE")) {
                out.push_back(tok);
                const size_t next = Next(in, i + 1);
                if (next < in.size() && !in[next].Is("FROM")) {
                    out.push_back({TokKind::Space, QStringLiteral(" ")});
                    out.push_back(Word(QStringLiteral("FROM")));
                }
                continue;
            }
            if (tok.Is("MINUS")) {
                out.push_back(Word(QStringLiteral("EXCEPT")));
                continue;
            }
            const DottedName name = ReadDotted(in, i);
            const size_t after = Next(in, name.end);
            // "INSERT INTO schema.table (columns" names a table, not a call.
            const bool call = after < in.size() && in[after].IsPunct("(") && !(prev != SIZE_MAX && in[prev].Is("INTO"));
            const QString dotted = name.parts.join(u'.');
            if (name.parts.size() >= 2 && (name.parts.last() == u"NEXTVAL" || name.parts.last() == u"CURRVAL")) {
                const QString sequence = name.parts.mid(0, name.parts.size() - 1).join(u'.');
                out.push_back(Word(name.parts.last()));
                out.push_back(Punct("("));
                out.push_back({TokKind::String, u'\'' + sequence + u'\''});
                out.push_back(Punct(")"));
                i = name.end - 1;
            } else if (name.parts.size() >= 2 && (call || catalog_.functions.contains(dotted))) {
                out.push_back(Word(SqliteFunctionName(dotted)));
                if (!call) {
                    out.push_back(Punct("("));
                    out.push_back(Punct(")"));
                }
                i = name.end - 1;
            } else if (name.parts.size() == 1 && !call && (tok.Is("SYSDATE") || tok.Is("USER"))) {
                out.push_back(tok);
                out.push_back(Punct("("));
                out.push_back(Punct(")"));
            } else if (name.parts.size() == 1 && tok.Is("ROWNUM")) {
                out.push_back(Word(QStringLiteral("ROW_NUMBER() OVER ()")));
            } else {
                for (size_t k = i; k < name.end; ++k) out.push_back(in[k]);
                i = name.end - 1;
            }
        }
        return Join(out);
    }

private:
    void RejectUnknown(const Tokens& t) {
        static const char* unknown[] = {"CONNECT", "MERGE", "DECLARE", "ROWID", "LEVEL", "PRIOR"};
        for (size_t i = 0; i < t.size(); ++i) {
            for (const char* word : unknown)
                if (t[i].Is(word)) Unsupported(t[i].text, sql_);
            if (t[i].IsPunct("(") ) {
                const size_t plus = Next(t, i + 1);
                const size_t close = plus < t.size() ? Next(t, plus + 1) : plus;
                if (plus < t.size() && t[plus].IsPunct("+") && close < t.size() && t[close].IsPunct(")"))
                    Unsupported(QStringLiteral("(+)"), sql_);
            }
        }
    }

    const TDialectCatalog& catalog_;
    const QString& sql_;
};

// Statements of a block body, split at the semicolons outside parentheses.
std::vector<Tokens> SplitStatements(const Tokens& t, size_t from, size_t to) {
    std::vector<Tokens> statements(1);
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
        if (t[i].IsPunct("(")) ++depth;
        if (t[i].IsPunct(")")) --depth;
        if (depth == 0 && t[i].IsPunct(";")) {
            statements.emplace_back();
            continue;
        }
        statements.back().push_back(t[i]);
    }
    std::erase_if(statements, [](const Tokens& s) {
        return std::none_of(s.begin(), s.end(), [](const Token& tok) { return tok.Significant(); });
    });
    return statements;
}

TTranslatedStatement TranslateBlockStatement(const Tokens& s, const TDialectCatalog& catalog, const QString& sql) {
    const size_t first = Next(s, 0);
    const Token& head = s[first];
    const size_t second = Next(s, first + 1);
    if (head.Is("COMMIT") && second == s.size()) return {TTranslatedStatement::Kind::Commit, {}};
    if (head.Is("ROLLBACK") && second == s.size()) return {TTranslatedStatement::Kind::Rollback, {}};
    if (head.Is("NULL") && second == s.size()) return {TTranslatedStatement::Kind::Sql, QStringLiteral("SELECT NULL")};
    static const char* sqlHeads[] = {"SELECT", "INSERT", "UPDATE", "DELETE"};
    const bool isSql = std::any_of(std::begin(sqlHeads), std::end(sqlHeads), [&](const char* w) { return head.Is(w); });
    StatementTranslator translator(catalog, sql);
    if (isSql) return {TTranslatedStatement::Kind::Sql, translator.Translate(s)};
    // A procedure call, with or without its arguments.
    if (head.kind != TokKind::Word) Unsupported(head.text, sql);
    const DottedName name = ReadDotted(s, first);
    Tokens call(s.begin() + first, s.end());
    QString translated = translator.Translate(call);
    if (name.parts.size() == 1 && Next(s, name.end) == s.size()) translated += QStringLiteral("()");
    return {TTranslatedStatement::Kind::Sql, QStringLiteral("SELECT ") + translated};
}

QString Literal(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

// "SET ROLE name IDENTIFIED BY password": the host's database checks it.
TTranslation SetRole(const Tokens& t, size_t first, const QString& sql) {
    std::vector<size_t> at;
    for (size_t i = Next(t, first + 1); i < t.size(); i = Next(t, i + 1)) at.push_back(i);
    if (at.size() < 5 || !t[at[0]].Is("ROLE") || !t[at[2]].Is("IDENTIFIED") || !t[at[3]].Is("BY"))
        Unsupported(QStringLiteral("SET"), sql);
    const QString password = Join(t, at[4]).trimmed();
    TTranslation translation;
    translation.statements.push_back(
        {TTranslatedStatement::Kind::Sql,
         QStringLiteral("SELECT SET_ROLE(%1, %2)").arg(Literal(t[at[1]].text), Literal(password))});
    return translation;
}

}  // namespace

QString SqliteFunctionName(const QString& oracleName) { return QString(oracleName).toUpper().replace(u'.', u'$'); }

TTranslation TranslateOracle(const QString& sql, const TDialectCatalog& catalog) {
    const Tokens tokens = Tokenize(sql);
    TTranslation translation;
    const size_t first = Next(tokens, 0);
    if (first < tokens.size() && tokens[first].Is("BEGIN")) {
        size_t end = tokens.size();
        while (end > first) {
            const size_t last = Prev(tokens, end);
            if (last == SIZE_MAX) break;
            if (tokens[last].IsPunct(";")) {
                end = last;
                continue;
            }
            if (tokens[last].Is("END")) end = last;
            else Unsupported(QStringLiteral("bloco sem END"), sql);
            break;
        }
        translation.block = true;
        for (const Tokens& s : SplitStatements(tokens, first + 1, end))
            translation.statements.push_back(TranslateBlockStatement(s, catalog, sql));
        return translation;
    }
    if (first < tokens.size() && tokens[first].Is("SET")) return SetRole(tokens, first, sql);
    if (first < tokens.size() && (tokens[first].Is("DECLARE") || tokens[first].Is("ALTER")))
        Unsupported(tokens[first].text, sql);
    translation.statements.push_back({TTranslatedStatement::Kind::Sql, StatementTranslator(catalog, sql).Translate(tokens)});
    return translation;
}
