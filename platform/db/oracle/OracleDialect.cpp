#include "platform/db/oracle/OracleDialect.h"

#include "platform/core/Exceptions.h"
#include "platform/db/SqlLines.h"

#include <QRegularExpression>
#include <algorithm>

const QStringList& OracleSchemas() {
    static const QStringList schemas{"TORVA",     "TORVA_FIN", "TORVA_MAT",  "TORVA_FIS",
                                     "TORVA_VEN", "TORVA_GER", "TORVA_COOP", "TORVA_RH"};
    return schemas;
}

namespace {

// ---------------------------------------------------------------- tokens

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
    throw EDatabaseError(QStringLiteral("Construção SQL não suportada: %1\n%2").arg(construct, StatementHeading(sql)));
}

bool IsWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

qsizetype EndOfQuoted(const QString& sql, qsizetype from, QChar quote) {
    qsizetype j = from;
    for (;;) {
        while (j < sql.size() && sql[j] != quote) ++j;
        if (j + 1 < sql.size() && sql[j + 1] == quote) {
            j += 2;
            continue;
        }
        return std::min(j + 1, sql.size());
    }
}

qsizetype EndOfNumber(const QString& sql, qsizetype j) {
    const qsizetype n = sql.size();
    while (j < n && (sql[j].isDigit() || sql[j] == u'.')) ++j;
    const bool exponent = j + 1 < n && (sql[j] == u'E' || sql[j] == u'e') &&
                          (sql[j + 1].isDigit() || ((sql[j + 1] == u'+' || sql[j + 1] == u'-') && j + 2 < n && sql[j + 2].isDigit()));
    if (!exponent) return j;
    j += 2;
    while (j < n && sql[j].isDigit()) ++j;
    return j;
}

// Words come out in upper case, as Oracle reads names that are not quoted.
Tokens Tokenize(const QString& sql) {
    Tokens tokens;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        qsizetype j = i + 1;
        TokKind kind = TokKind::Punct;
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
            j = EndOfQuoted(sql, j, c);
            kind = c == u'\'' ? TokKind::String : TokKind::Quoted;
        } else if (IsWordStart(c)) {
            while (j < n && IsWordChar(sql[j])) ++j;
            kind = TokKind::Word;
        } else if (c.isDigit() || (c == u'.' && j < n && sql[j].isDigit())) {
            j = EndOfNumber(sql, j);
            kind = TokKind::Number;
        } else if (c == u'?') {
            while (j < n && sql[j].isDigit()) ++j;
            kind = TokKind::Param;
        } else {
            static const QStringList pairs{"||", "<=", ">=", "<>", "!=", ":="};
            if (j < n && pairs.contains(sql.mid(i, 2))) ++j;
        }
        QString text = sql.mid(i, j - i);
        if (kind == TokKind::Word) text = text.toUpper();
        tokens.push_back({kind, std::move(text)});
        i = j;
    }
    return tokens;
}

Token Word(const QString& text) { return {TokKind::Word, text}; }
Token Punct(const char* text) { return {TokKind::Punct, QString::fromLatin1(text)}; }
Token Blank() { return {TokKind::Space, QStringLiteral(" ")}; }

size_t NextSignificant(const Tokens& t, size_t i) {
    while (i < t.size() && !t[i].Significant()) ++i;
    return i;
}

size_t PrevSignificant(const Tokens& t, size_t i) {
    while (i > 0)
        if (t[--i].Significant()) return i;
    return SIZE_MAX;
}

// "(+)" at i: the outer-join marker, not the arguments of a call.
bool OuterMarkerAt(const Tokens& t, size_t i) {
    const size_t plus = NextSignificant(t, i + 1);
    const size_t close = plus < t.size() ? NextSignificant(t, plus + 1) : plus;
    return t[i].IsPunct("(") && plus < t.size() && t[plus].IsPunct("+") && close < t.size() && t[close].IsPunct(")");
}

QString Literal(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

QString FunctionName(const QString& dotted, TSqlEngine engine) {
    return engine == TSqlEngine::Sqlite ? SqliteFunctionName(dotted) : PgFunctionName(dotted);
}

// ---------------------------------------------------------------- names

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

// SCHEMA.PKG_NAME.FUNCTION is a function of the product's packages even
// when the database lacks it: its error then names a missing function.
bool PackageFunction(const QStringList& parts) {
    return parts.size() == 3 && OracleSchemas().contains(parts[0]) && parts[1].startsWith(QLatin1String("PKG_"));
}

// Names, pseudo-columns, sequences and package calls; the empty text as
// null; DELETE without FROM; exact division.
Tokens TranslateWords(const Tokens& in, const TDialectCatalog& catalog) {
    Tokens out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& tok = in[i];
        if (tok.kind == TokKind::Quoted && catalog.engine == TSqlEngine::PostgreSql && tok.text == tok.text.toUpper()) {
            // Oracle's "VALOR" is the name VALOR; PostgreSQL folds the name to valor and keeps "VALOR" apart.
            out.push_back({TokKind::Quoted, tok.text.toLower()});
            continue;
        }
        if (tok.kind == TokKind::String && tok.text == QLatin1String("''")) {
            out.push_back(Word(QStringLiteral("NULL")));
            continue;
        }
        if (tok.IsPunct("/")) {
            // Oracle divides exactly; SQLite divides two integers as integers.
            out.insert(out.end(), {Punct("*"), {TokKind::Number, QStringLiteral("1.0")}, tok});
            continue;
        }
        const size_t prev = PrevSignificant(in, i);
        if (tok.kind != TokKind::Word || (prev != SIZE_MAX && in[prev].IsPunct("."))) {
            out.push_back(tok);
            continue;
        }
        if (tok.Is("SQL")) {
            // The cursor attributes of the block's last statement.
            const size_t percent = NextSignificant(in, i + 1);
            const size_t attribute = percent < in.size() ? NextSignificant(in, percent + 1) : percent;
            if (percent < in.size() && in[percent].IsPunct("%") && attribute < in.size()) {
                if (catalog.engine != TSqlEngine::Sqlite) Unsupported(QStringLiteral("SQL%") + in[attribute].text, QString());
                static const QHash<QString, QString> attributes{{"ROWCOUNT", "changes()"},
                                                                {"FOUND", "(changes() > 0)"},
                                                                {"NOTFOUND", "(changes() = 0)"}};
                const auto it = attributes.constFind(in[attribute].text);
                if (it == attributes.cend()) Unsupported(QStringLiteral("SQL%") + in[attribute].text, QString());
                out.push_back(Word(*it));
                i = attribute;
                continue;
            }
        }
        if (tok.Is("DELETE")) {
            out.push_back(tok);
            const size_t next = NextSignificant(in, i + 1);
            if (next < in.size() && !in[next].Is("FROM")) out.insert(out.end(), {Blank(), Word(QStringLiteral("FROM"))});
            continue;
        }
        const DottedName name = ReadDotted(in, i);
        const size_t after = NextSignificant(in, name.end);
        // "INSERT INTO schema.table (columns" names a table, not a call.
        const bool call = after < in.size() && in[after].IsPunct("(") && !OuterMarkerAt(in, after) &&
                          !(prev != SIZE_MAX && in[prev].Is("INTO"));
        const QString dotted = name.parts.join(u'.');
        const QString& last = name.parts.last();
        if (name.parts.size() >= 2 && (last == u"NEXTVAL" || last == u"CURRVAL")) {
            const QString sequence = name.parts.mid(0, name.parts.size() - 1).join(u'.');
            out.insert(out.end(), {Word(last), Punct("("), {TokKind::String, Literal(sequence)}, Punct(")")});
        } else if (name.parts.size() >= 2 && (call || catalog.functions.contains(dotted) || PackageFunction(name.parts))) {
            out.push_back(Word(FunctionName(dotted, catalog.engine)));
            if (!call) out.insert(out.end(), {Punct("("), Punct(")")});
        } else if (name.parts.size() == 1 && call && tok.Is("NVL") && catalog.engine == TSqlEngine::PostgreSql) {
            out.push_back(Word(QStringLiteral("COALESCE")));  // orafce's NVL cannot tell the type of two literals
        } else if (name.parts.size() == 1 && !call && tok.Is("USER") && catalog.engine == TSqlEngine::PostgreSql) {
            out.push_back(Word(QStringLiteral("UPPER(CURRENT_USER)")));  // Oracle's user names are upper case
        } else if (name.parts.size() == 1 && !call && (tok.Is("SYSDATE") || tok.Is("USER"))) {
            out.insert(out.end(), {tok, Punct("("), Punct(")")});
        } else {
            out.insert(out.end(), in.begin() + qsizetype(i), in.begin() + qsizetype(name.end));
        }
        i = name.end - 1;
    }
    return out;
}

// ---------------------------------------------------------------- structure

// A token, or a parenthesised group of nodes.
struct Node {
    Token token;
    std::vector<Node> children;
    bool group = false;

    bool Significant() const { return group || token.Significant(); }
    bool Is(const char* w) const { return !group && token.Is(w); }
    bool IsPunct(const char* p) const { return !group && token.IsPunct(p); }
    // "(+)", the outer-join marker.
    bool IsOuterMarker() const {
        if (!group) return false;
        int plus = 0, other = 0;
        for (const Node& c : children) {
            if (c.IsPunct("+")) ++plus;
            else if (c.Significant()) ++other;
        }
        return plus == 1 && other == 0;
    }
};

using Nodes = std::vector<Node>;

Nodes BuildTree(const Tokens& tokens, size_t& i, bool nested, const QString& sql) {
    Nodes nodes;
    while (i < tokens.size()) {
        const Token& t = tokens[i++];
        if (t.IsPunct("(")) {
            Node g{t, BuildTree(tokens, i, true, sql), true};
            nodes.push_back(std::move(g));
        } else if (t.IsPunct(")")) {
            if (nested) return nodes;
            Unsupported(QStringLiteral("parêntese sem par"), sql);
        } else {
            nodes.push_back({t, {}, false});
        }
    }
    if (nested) Unsupported(QStringLiteral("parêntese sem par"), sql);
    return nodes;
}

void Flatten(const Nodes& nodes, QString& out) {
    for (const Node& n : nodes) {
        if (!n.group) {
            out += n.token.text;
            continue;
        }
        out += u'(';
        Flatten(n.children, out);
        out += u')';
    }
}

Node WordNode(const QString& w) { return {Word(w), {}, false}; }
Node BlankNode() { return {Blank(), {}, false}; }

void Append(Nodes& to, const Nodes& from) { to.insert(to.end(), from.begin(), from.end()); }

// Splits nodes at top-level separators (commas, or the AND of a WHERE,
// leaving the AND of a BETWEEN alone).
std::vector<Nodes> SplitAt(const Nodes& nodes, const char* separator) {
    std::vector<Nodes> parts(1);
    bool between = false;
    for (const Node& n : nodes) {
        if (n.Is("BETWEEN")) between = true;
        const bool split = separator[0] == ',' ? n.IsPunct(",") : n.Is(separator);
        if (split && !(between && n.Is("AND"))) {
            parts.emplace_back();
            continue;
        }
        if (between && n.Is("AND")) between = false;
        parts.back().push_back(n);
    }
    return parts;
}

Nodes JoinParts(const std::vector<Nodes>& parts, const Node& separator) {
    Nodes out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) Append(out, {BlankNode(), separator, BlankNode()});
        Append(out, parts[i]);
    }
    return out;
}

const Node And = {Word(QStringLiteral("AND")), {}, false};
const Node Comma = {Punct(","), {}, false};

bool IsName(const Node& n) { return !n.group && (n.token.kind == TokKind::Quoted || n.token.kind == TokKind::Word); }

QString FirstWord(const Nodes& nodes) {
    for (const Node& n : nodes)
        if (n.Significant()) return n.group ? QString() : n.token.text;
    return {};
}

QString LastWord(const Nodes& nodes) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->Significant()) return !it->group && it->token.kind == TokKind::Word ? it->token.text : QString();
    return {};
}

class StructureTranslator {
public:
    StructureTranslator(const QString& sql, TSqlEngine engine) : sql_(sql), engine_(engine) {}

    void Translate(Nodes& nodes) {
        for (Node& n : nodes)
            if (n.group) Translate(n.children);
        if (engine_ == TSqlEngine::PostgreSql) {
            DecodeAsCase(nodes);
            ReplaceWithNulls(nodes);
            NameSubqueries(nodes);
        }
        // A chain of REPLACEs is one call: saves 304 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
        if (engine_ == TSqlEngine::Sqlite) FoldReplaceChains(nodes);
        // before the chains of || take the calls into groups of their own
        if (engine_ == TSqlEngine::PostgreSql) TextOfCaseArguments(nodes);
        ConcatChains(nodes, engine_);
        if (engine_ == TSqlEngine::PostgreSql) TextOfLikeOperands(nodes);
        if (FirstWord(nodes) == u"UPDATE") UpdateAlias(nodes);
        TranslateSelects(nodes);
        for (Node& n : nodes)
            if (n.Is("ROWNUM")) n = WordNode(QStringLiteral("ROW_NUMBER() OVER ()"));
            else if (n.IsOuterMarker()) Unsupported(QStringLiteral("(+)"), sql_);
    }

private:
    static bool IsOperand(const Node& n) {
        if (n.group) return true;
        switch (n.token.kind) {
        case TokKind::String:
        case TokKind::Quoted:
        case TokKind::Number:
        case TokKind::Param: return true;
        case TokKind::Word: return !IsKeyword(n.token.text);
        default: return false;
        }
    }

    static bool IsKeyword(const QString& w) {
        static const QSet<QString> keywords{"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "CASE", "WHEN", "THEN",
                                            "ELSE", "END", "ON", "BY", "SET", "AS", "IN", "LIKE", "BETWEEN", "IS",
                                            "DISTINCT", "ALL", "UNION", "HAVING", "VALUES", "ORDER", "GROUP"};
        return keywords.contains(w);
    }

    static bool IsArithmetic(const Node& n, bool additive) {
        return n.IsPunct("*") || n.IsPunct("/") || (additive && (n.IsPunct("+") || n.IsPunct("-")));
    }

    // A CASE expression is one primary: from CASE to its own END.
    static size_t CaseEndAfter(const Nodes& nodes, size_t caseAt) {
        int depth = 0;
        for (size_t i = caseAt; i < nodes.size(); ++i) {
            if (nodes[i].Is("CASE")) ++depth;
            else if (nodes[i].Is("END") && --depth == 0) return i + 1;
        }
        return caseAt;
    }

    static size_t CaseStartBefore(const Nodes& nodes, size_t endAt) {
        int depth = 0;
        for (size_t i = endAt + 1; i-- > 0;) {
            if (nodes[i].Is("END")) ++depth;
            else if (nodes[i].Is("CASE") && --depth == 0) return i;
        }
        return endAt + 1;
    }

    // The primary that ends just before `end` (a name, a call, a literal, a
    // group, a CASE expression), or `end` when there is none.
    static size_t PrimaryBefore(const Nodes& nodes, size_t end) {
        size_t i = end;
        while (i > 0 && !nodes[i - 1].Significant()) --i;
        if (i > 0 && nodes[i - 1].Is("END")) {
            const size_t start = CaseStartBefore(nodes, i - 1);
            return start < i ? start : end;
        }
        if (i == 0 || !IsOperand(nodes[i - 1])) return end;
        --i;
        const bool group = nodes[i].group;
        if (group && i > 0 && !nodes[i - 1].group && nodes[i - 1].token.kind == TokKind::Word &&
            !IsKeyword(nodes[i - 1].token.text))
            --i;  // a call
        while (i >= 2 && nodes[i - 1].IsPunct(".") && nodes[i - 2].token.kind == TokKind::Word) i -= 2;
        return i;
    }

    static size_t PrimaryAfter(const Nodes& nodes, size_t begin) {
        size_t i = begin;
        while (i < nodes.size() && !nodes[i].Significant()) ++i;
        if (i < nodes.size() && (nodes[i].IsPunct("-") || nodes[i].IsPunct("+"))) ++i;
        while (i < nodes.size() && !nodes[i].Significant()) ++i;
        if (i < nodes.size() && nodes[i].Is("CASE")) {
            const size_t stop = CaseEndAfter(nodes, i);
            return stop > i ? stop : begin;
        }
        if (i >= nodes.size() || !IsOperand(nodes[i])) return begin;
        const bool word = !nodes[i].group && nodes[i].token.kind == TokKind::Word;
        ++i;
        while (word && i + 1 < nodes.size() && nodes[i].IsPunct(".") && nodes[i + 1].token.kind == TokKind::Word) i += 2;
        if (word && i < nodes.size() && nodes[i].group) ++i;  // a call
        return i;
    }

    static std::vector<const Node*> SignificantOf(const Nodes& nodes) {
        std::vector<const Node*> significant;
        for (const Node& n : nodes)
            if (n.Significant()) significant.push_back(&n);
        return significant;
    }

    // Oracle's REPLACE takes a null (the empty text) to replace or to put
    // as nothing, and gives null for an empty result; PostgreSQL's gives null.
    static void ReplaceWithNulls(Nodes& nodes) {
        const Node empty = WordNode(QStringLiteral("''"));
        for (size_t i = 0; i < nodes.size(); ++i) {
            const size_t open = ArgumentsOf(nodes, i, "REPLACE");
            if (open == SIZE_MAX) continue;
            std::vector<Nodes> args = SplitAt(nodes[open].children, ",");
            if (args.size() != 2 && args.size() != 3) continue;
            if (args.size() == 2) args.push_back({WordNode(QStringLiteral("NULL"))});
            for (size_t k = 1; k < 3; ++k) {
                Nodes coalesced = args[k];
                Append(coalesced, {Comma, empty});
                args[k] = {WordNode(QStringLiteral("COALESCE")), Node{Punct("("), coalesced, true}};
            }
            nodes[i] = WordNode(QStringLiteral("NULLIF"));
            nodes[open].children = {WordNode(QStringLiteral("REPLACE")), Node{Punct("("), JoinParts(args, Comma), true}, Comma, empty};
        }
    }

    // A subquery in a FROM list gets a name where it has none: Oracle
    // needs none, PostgreSQL wants every one named.
    void NameSubqueries(Nodes& nodes) {
        static const QSet<QString> ends{"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "EXCEPT", "MINUS", "CONNECT"};
        static const QSet<QString> notAlias{"LEFT", "RIGHT", "INNER", "FULL", "CROSS", "JOIN", "ON", "FOR", "START"};
        bool inFrom = false;
        const Node* previous = nullptr;
        for (size_t i = 0; i < nodes.size(); ++i) {
            const Node& n = nodes[i];
            if (!n.Significant()) continue;
            if (!n.group && n.token.kind == TokKind::Word) {
                if (n.Is("FROM")) inFrom = true;
                else if (ends.contains(n.token.text)) inFrom = false;
            }
            const bool subquery = n.group && FirstWord(n.children) == u"SELECT";
            const bool place = previous && (previous->Is("FROM") || previous->Is("JOIN") || (inFrom && previous->IsPunct(",")));
            previous = &nodes[i];
            if (!subquery || !place) continue;
            size_t next = i + 1;
            while (next < nodes.size() && !nodes[next].Significant()) ++next;
            const bool named = next < nodes.size() && IsName(nodes[next]) && !IsKeyword(nodes[next].token.text) &&
                               !ends.contains(nodes[next].token.text) && !notAlias.contains(nodes[next].token.text);
            if (named) continue;
            nodes.insert(nodes.begin() + qsizetype(i) + 1, {BlankNode(), WordNode(QStringLiteral("SUBCONSULTA_%1").arg(++subqueries_))});
            previous = &nodes[i];
        }
    }

    // The group of arguments of a call of the function at i, or SIZE_MAX.
    static size_t ArgumentsOf(const Nodes& nodes, size_t i, const char* function) {
        if (!nodes[i].Is(function)) return SIZE_MAX;
        size_t open = i + 1;
        while (open < nodes.size() && !nodes[open].Significant()) ++open;
        return open < nodes.size() && nodes[open].group ? open : SIZE_MAX;
    }

    // DECODE(e, s1, r1, ..., default) as the CASE it is, a null matching a
    // null: orafce's DECODE cannot tell the type of literals alone.
    static void DecodeAsCase(Nodes& nodes) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            const size_t open = ArgumentsOf(nodes, i, "DECODE");
            if (open == SIZE_MAX) continue;
            const std::vector<Nodes> args = SplitAt(nodes[open].children, ",");
            if (args.size() < 3) continue;
            Nodes out{WordNode(QStringLiteral("CASE"))};
            for (size_t k = 1; k + 1 < args.size(); k += 2) {
                Append(out, {WordNode(QStringLiteral(" WHEN ")), Node{Punct("("), args[0], true},
                             WordNode(QStringLiteral(" IS NOT DISTINCT FROM ")), Node{Punct("("), args[k], true},
                             WordNode(QStringLiteral(" THEN ")), Node{Punct("("), args[k + 1], true}});
            }
            if (args.size() % 2 == 0) Append(out, {WordNode(QStringLiteral(" ELSE ")), Node{Punct("("), args.back(), true}});
            out.push_back(WordNode(QStringLiteral(" END")));
            nodes[i] = Node{Punct("("), out, true};
            nodes.erase(nodes.begin() + qsizetype(i) + 1, nodes.begin() + qsizetype(open) + 1);
        }
    }

    // REPLACE(REPLACE(x, a, b), c, d) becomes ORACLE$REPLACE(x, a, b, c, d):
    // one call doing the replacements in their order, instead of a call and
    // a text for each. The groups inside are folded first, so a chain of any
    // length ends as one call.
    static void FoldReplaceChains(Nodes& nodes) {
        const Node removal = WordNode(QStringLiteral("NULL"));
        for (size_t i = 0; i < nodes.size(); ++i) {
            const size_t open = ArgumentsOf(nodes, i, "REPLACE");
            if (open == SIZE_MAX) continue;
            const std::vector<Nodes> outer = SplitAt(nodes[open].children, ",");
            if (outer.size() != 2 && outer.size() != 3) continue;
            const std::vector<const Node*> first = SignificantOf(outer[0]);
            if (first.size() != 2 || !first[1]->group) continue;
            std::vector<Nodes> folded = SplitAt(first[1]->children, ",");
            if (first[0]->Is("REPLACE") && (folded.size() == 2 || folded.size() == 3)) {
                if (folded.size() == 2) folded.push_back({removal});
            } else if (!first[0]->Is("ORACLE$REPLACE")) {
                continue;
            }
            folded.push_back(outer[1]);
            folded.push_back(outer.size() == 3 ? outer[2] : Nodes{removal});
            nodes[i] = WordNode(QStringLiteral("ORACLE$REPLACE"));
            nodes[open].children = JoinParts(folded, Comma);
        }
    }

    // An operand of || as Oracle's text of it: a number without the zeros
    // of its scale (TO_CHAR, orafce's for numbers, the host's for texts).
    static Nodes AsText(const Nodes& operand) {
        const std::vector<const Node*> significant = SignificantOf(operand);
        const bool literal = significant.size() == 1 && !significant[0]->group &&
                             (significant[0]->Is("NULL") || significant[0]->token.kind == TokKind::String);
        if (literal) return operand;
        return {WordNode(QStringLiteral("TO_CHAR")), Node{Punct("("), operand, true}};
    }

    // A call that gives a text already.
    static bool GivesText(const Nodes& operand) {
        const std::vector<const Node*> significant = SignificantOf(operand);
        if (significant.size() == 1 && !significant[0]->group)
            return significant[0]->Is("NULL") || significant[0]->token.kind == TokKind::String;
        return significant.size() == 2 && significant[1]->group &&
               (significant[0]->Is("TO_CHAR") || significant[0]->Is("UPPER") || significant[0]->Is("LOWER"));
    }

    // Oracle's UPPER and LOWER of a number or a date change its text;
    // PostgreSQL's take a text alone.
    static void TextOfCaseArguments(Nodes& nodes) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            size_t open = ArgumentsOf(nodes, i, "UPPER");
            if (open == SIZE_MAX) open = ArgumentsOf(nodes, i, "LOWER");
            if (open == SIZE_MAX || SplitAt(nodes[open].children, ",").size() != 1 || GivesText(nodes[open].children)) continue;
            nodes[open].children = {WordNode(QStringLiteral("TO_CHAR")), Node{Punct("("), nodes[open].children, true}};
        }
    }

    // The arithmetic expression that ends just before `end`: its primaries
    // and the operators between them, which bind before a comparison.
    static size_t OperandBefore(const Nodes& nodes, size_t end) {
        size_t begin = PrimaryBefore(nodes, end);
        for (;;) {
            size_t k = begin;
            while (k > 0 && !nodes[k - 1].Significant()) --k;
            if (k == 0 || !IsArithmetic(nodes[k - 1], true)) break;
            const size_t before = PrimaryBefore(nodes, k - 1);
            if (before == k - 1) break;
            begin = before;
        }
        return begin;
    }

    // Oracle matches a number or a date with LIKE by its text.
    static void TextOfLikeOperands(Nodes& nodes) {
        for (size_t like = 0; like < nodes.size(); ++like) {
            if (!nodes[like].Is("LIKE")) continue;
            size_t end = like;
            while (end > 0 && !nodes[end - 1].Significant()) --end;
            if (end > 0 && nodes[end - 1].Is("NOT")) --end;
            const size_t begin = OperandBefore(nodes, end);
            const Nodes operand(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(end));
            if (begin == end || GivesText(operand)) continue;
            nodes.erase(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(end));
            nodes.insert(nodes.begin() + qsizetype(begin), {WordNode(QStringLiteral("TO_CHAR")), Node{Punct("("), operand, true}});
            like = begin + 2;
        }
    }

    // Oracle's "a || b" treats NULL as the empty text, and an empty result
    // is NULL; SQLite's and PostgreSQL's give NULL. Each chain becomes one
    // call. || binds like + and -, after * and /.
    static void ConcatChains(Nodes& nodes, TSqlEngine engine) {
        for (size_t op = 0; op < nodes.size(); ++op) {
            if (!nodes[op].IsPunct("||")) continue;
            const size_t begin = OperandBefore(nodes, op);
            std::vector<Nodes> operands{Nodes(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(op))};
            size_t end = op;
            while (end < nodes.size() && nodes[end].IsPunct("||")) {
                size_t stop = PrimaryAfter(nodes, end + 1);
                for (;;) {
                    size_t k = stop;
                    while (k < nodes.size() && !nodes[k].Significant()) ++k;
                    if (k >= nodes.size() || !IsArithmetic(nodes[k], false)) break;
                    const size_t after = PrimaryAfter(nodes, k + 1);
                    if (after == k + 1) break;
                    stop = after;
                }
                operands.emplace_back(nodes.begin() + qsizetype(end) + 1, nodes.begin() + qsizetype(stop));
                end = stop;
                while (end < nodes.size() && !nodes[end].Significant() && end + 1 < nodes.size() &&
                       nodes[end + 1].IsPunct("||"))
                    ++end;
            }
            if (engine == TSqlEngine::PostgreSql)
                for (Nodes& operand : operands) operand = AsText(operand);
            Node call{Punct("("), JoinParts(operands, Comma), true};
            if (engine == TSqlEngine::PostgreSql)
                call = {Punct("("), {WordNode(QStringLiteral("CONCAT")), call, Comma, WordNode(QStringLiteral("''"))}, true};
            const QString function = engine == TSqlEngine::Sqlite ? QStringLiteral("ORACLE$CONCAT") : QStringLiteral("NULLIF");
            nodes.erase(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(end));
            nodes.insert(nodes.begin() + qsizetype(begin), {WordNode(function), call});
            op = begin + 1;
        }
    }

    // The SELECT branches of this level, split at the set operators.
    void TranslateSelects(Nodes& nodes) {
        Nodes out;
        Nodes branch;
        bool inSelect = false;
        auto flush = [&] {
            if (inSelect) TranslateBranch(branch);
            Append(out, branch);
            branch.clear();
        };
        for (const Node& n : nodes) {
            if (n.Is("UNION") || n.Is("INTERSECT") || n.Is("EXCEPT") || n.Is("MINUS")) {
                flush();
                out.push_back(n.Is("MINUS") ? WordNode(QStringLiteral("EXCEPT")) : n);
                inSelect = false;
                continue;
            }
            if (n.Is("SELECT") && !inSelect) {
                flush();
                inSelect = true;
            }
            branch.push_back(n);
        }
        flush();
        nodes = std::move(out);
    }

    struct Clauses {
        size_t from = SIZE_MAX, where = SIZE_MAX, tail = SIZE_MAX, order = SIZE_MAX;
    };

    static Clauses FindClauses(const Nodes& b) {
        Clauses c;
        c.tail = b.size();
        for (size_t i = 0; i < b.size(); ++i) {
            if (b[i].Is("FROM") && c.from == SIZE_MAX) c.from = i;
            else if (b[i].Is("WHERE") && c.where == SIZE_MAX && c.from != SIZE_MAX) c.where = i;
            else if ((b[i].Is("GROUP") || b[i].Is("HAVING") || b[i].Is("ORDER")) && c.tail == b.size()) c.tail = i;
            if (b[i].Is("ORDER")) c.order = i;
        }
        return c;
    }

    void TranslateBranch(Nodes& branch) {
        const Clauses c = FindClauses(branch);
        if (c.from == SIZE_MAX || c.where == SIZE_MAX) return;
        const Nodes head(branch.begin(), branch.begin() + qsizetype(c.from) + 1);
        Nodes fromList(branch.begin() + qsizetype(c.from) + 1, branch.begin() + qsizetype(c.where));
        const Nodes whereList(branch.begin() + qsizetype(c.where) + 1, branch.begin() + qsizetype(c.tail));
        const Nodes tail(branch.begin() + qsizetype(c.tail), branch.end());

        std::vector<Nodes> conditions = SplitAt(whereList, "AND");
        Nodes limit;
        TakeRownumLimit(conditions, limit);
        const bool outer = OuterJoins(fromList, conditions);
        if (!outer && limit.empty()) return;

        Nodes rebuilt = head;
        Append(rebuilt, fromList);
        if (!conditions.empty()) {
            Append(rebuilt, {BlankNode(), WordNode(QStringLiteral("WHERE")), BlankNode()});
            Append(rebuilt, JoinParts(conditions, And));
            rebuilt.push_back(BlankNode());
        }
        if (limit.empty()) {
            Append(rebuilt, tail);
        } else {
            // ROWNUM limits the rows before they are ordered.
            const size_t order = c.order == SIZE_MAX ? tail.size() : c.order - c.tail;
            Append(rebuilt, Nodes(tail.begin(), tail.begin() + qsizetype(order)));
            Append(rebuilt, {BlankNode(), WordNode(QStringLiteral("LIMIT")), BlankNode()});
            Append(rebuilt, limit);
            // An OFFSET keeps SQLite from merging the limit with the outer
            // ordering, which would pick other rows.
            rebuilt.push_back(WordNode(QStringLiteral(" OFFSET 0")));
            if (order < tail.size()) {
                Nodes wrapped{WordNode(QStringLiteral("SELECT * FROM ")), Node{Punct("("), rebuilt, true}, BlankNode()};
                if (engine_ == TSqlEngine::PostgreSql) Append(wrapped, {WordNode(QStringLiteral("ROWNUM_LIMITE")), BlankNode()});  // PostgreSQL names every subquery
                Append(wrapped, UnqualifiedOrder(Nodes(tail.begin() + qsizetype(order), tail.end())));
                rebuilt = std::move(wrapped);
            }
        }
        branch = std::move(rebuilt);
    }

    // "ROWNUM <= n", "ROWNUM < n" or "ROWNUM = 1" among the conditions.
    void TakeRownumLimit(std::vector<Nodes>& conditions, Nodes& limit) {
        for (auto it = conditions.begin(); it != conditions.end(); ++it) {
            std::vector<const Node*> s;
            for (const Node& n : *it)
                if (n.Significant()) s.push_back(&n);
            if (s.size() < 3 || !s[0]->Is("ROWNUM")) continue;
            const QString op = s[1]->group ? QString() : s[1]->token.text;
            if (op != u"<=" && op != u"<" && op != u"=") Unsupported(QStringLiteral("ROWNUM ") + op, sql_);
            Nodes value(it->begin() + (s[2] - it->data()), it->end());
            if (op == u"<") {
                limit = {Node{Punct("("), value, true}, WordNode(QStringLiteral(" - 1"))};
            } else if (op == u"=") {
                limit = {WordNode(QStringLiteral("CASE WHEN ")), Node{Punct("("), value, true},
                         WordNode(QStringLiteral(" = 1 THEN 1 ELSE 0 END"))};
            } else {
                limit = value;
            }
            conditions.erase(it);
            return;
        }
    }

    static Nodes UnqualifiedOrder(Nodes order) {
        Nodes out;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + 1 < order.size() && !order[i].group && order[i].token.kind == TokKind::Word && order[i + 1].IsPunct(".")) {
                ++i;
                continue;
            }
            out.push_back(order[i]);
        }
        return out;
    }

    // Oracle's "a.x = b.y (+)": b becomes a LEFT JOIN on its conditions.
    bool OuterJoins(Nodes& fromList, std::vector<Nodes>& conditions) {
        QHash<QString, std::vector<Nodes>> joinsOf;
        const bool anyOr = std::any_of(conditions.begin(), conditions.end(), [](const Nodes& c) {
            return std::any_of(c.begin(), c.end(), [](const Node& n) { return n.Is("OR"); });
        });
        for (auto it = conditions.begin(); it != conditions.end();) {
            const QString alias = OuterAlias(*it);
            if (alias.isEmpty()) {
                ++it;
                continue;
            }
            joinsOf[alias].push_back(*it);
            it = conditions.erase(it);
        }
        if (joinsOf.isEmpty()) return false;
        if (anyOr) Unsupported(QStringLiteral("(+) com OR"), sql_);
        const std::vector<Nodes> items = SplitAt(fromList, ",");
        std::vector<Nodes> inner;
        Nodes joins;
        for (const Nodes& item : items) {
            const QString alias = LastWord(item);
            if (!joinsOf.contains(alias)) {
                inner.push_back(item);
                continue;
            }
            Append(joins, {BlankNode(), WordNode(QStringLiteral("LEFT JOIN"))});
            Append(joins, item);
            Append(joins, {BlankNode(), WordNode(QStringLiteral("ON")), BlankNode()});
            Append(joins, JoinParts(joinsOf.take(alias), And));
        }
        if (!joinsOf.isEmpty()) Unsupported(QStringLiteral("(+) de ") + joinsOf.keys().join(u','), sql_);
        // PostgreSQL lets a join's condition name only the tables joined before it, not those beside it in a list.
        Nodes rebuilt = JoinParts(inner, engine_ == TSqlEngine::PostgreSql ? WordNode(QStringLiteral("CROSS JOIN")) : Comma);
        Append(rebuilt, joins);
        rebuilt.push_back(BlankNode());
        fromList = std::move(rebuilt);
        return true;
    }

    // The alias marked "(+)" in a condition, with the marker taken out.
    QString OuterAlias(Nodes& condition) {
        for (size_t i = 0; i < condition.size(); ++i) {
            if (!condition[i].IsOuterMarker()) continue;
            size_t col = i;
            while (col > 0 && !condition[col - 1].Significant()) --col;
            if (col < 3 || !condition[col - 2].IsPunct(".")) Unsupported(QStringLiteral("(+)"), sql_);
            const QString alias = condition[col - 3].token.text;
            condition.erase(condition.begin() + qsizetype(i));
            return alias;
        }
        return {};
    }

    // "UPDATE table alias SET alias.column = ...": SQLite wants "AS alias"
    // and bare column names to set.
    void UpdateAlias(Nodes& nodes) {
        size_t i = 0;
        while (i < nodes.size() && !nodes[i].Is("UPDATE")) ++i;
        auto next = [&](size_t from) {
            while (from < nodes.size() && !nodes[from].Significant()) ++from;
            return from;
        };
        size_t name = next(i + 1);
        while (name + 2 < nodes.size() && nodes[name + 1].IsPunct(".")) name += 2;
        const size_t alias = next(name + 1);
        if (alias >= nodes.size() || nodes[alias].group || nodes[alias].token.kind != TokKind::Word ||
            nodes[alias].Is("SET"))
            return;
        const QString aliasName = nodes[alias].token.text;
        nodes.insert(nodes.begin() + qsizetype(alias), {WordNode(QStringLiteral("AS")), BlankNode()});
        for (size_t k = alias + 2; k + 2 < nodes.size() && !nodes[k].Is("WHERE"); ++k) {
            if (nodes[k].token.text == aliasName && nodes[k + 1].IsPunct(".") && !nodes[k].group) {
                const size_t after = next(k + 3);
                if (after < nodes.size() && nodes[after].IsPunct("="))
                    nodes.erase(nodes.begin() + qsizetype(k), nodes.begin() + qsizetype(k) + 2);
            }
        }
    }

    const QString& sql_;
    TSqlEngine engine_;
    int subqueries_ = 0;
};


bool IsAggregate(const Node& n) {
    return n.Is("COUNT") || n.Is("SUM") || n.Is("AVG") || n.Is("MIN") || n.Is("MAX");
}

// A bare ROWNUM in the select list of a plain query (no ordering, grouping,
// aggregates, DISTINCT or set operators) is the number of the row as it
// comes out: the driver counts the rows, which costs less than numbering
// them in a window. Returns its column, or -1 leaving the nodes as they are.
int TakeRowCounter(Nodes& nodes) {
    size_t select = 0;
    while (select < nodes.size() && !nodes[select].Significant()) ++select;
    if (select == nodes.size() || !nodes[select].Is("SELECT")) return -1;
    size_t from = SIZE_MAX;
    for (size_t i = select + 1; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        static const char* plain[] = {"UNION", "INTERSECT", "EXCEPT", "MINUS", "GROUP", "HAVING",
                                      "ORDER",  "OVER",      "DISTINCT", "UNIQUE"};
        if (std::any_of(std::begin(plain), std::end(plain), [&](const char* w) { return n.Is(w); })) return -1;
        if (from == SIZE_MAX && n.Is("FROM")) from = i;
        if (from == SIZE_MAX && IsAggregate(n)) return -1;
    }
    if (from == SIZE_MAX) return -1;
    int column = 0, found = -1;
    size_t at = 0;
    bool aliased = false, star = false;
    std::vector<size_t> item;  // the significant nodes of one select item
    auto check = [&] {
        if (!item.empty() && nodes[item.back()].IsPunct("*")) star = true;
        if (found >= 0 || item.empty() || !nodes[item[0]].Is("ROWNUM")) return;
        const bool bare = item.size() == 1 || (item.size() == 2 && IsName(nodes[item[1]])) ||
                          (item.size() == 3 && nodes[item[1]].Is("AS") && IsName(nodes[item[2]]));
        if (!bare) return;
        found = column;
        at = item[0];
        aliased = item.size() > 1;
    };
    for (size_t i = select + 1; i < from; ++i) {
        if (!nodes[i].Significant()) continue;
        if (!nodes[i].IsPunct(",")) {
            item.push_back(i);
            continue;
        }
        check();
        item.clear();
        ++column;
    }
    check();
    if (star || found < 0) return -1;
    nodes[at] = WordNode(aliased ? QStringLiteral("NULL") : QStringLiteral("NULL AS ROWNUM"));
    return found;
}

// A row lock at the statement's end is a plain read: SQLite's write lock,
// taken as the transaction begins, already orders the writers. The clause
// stays as a comment, so that the statement run still shows it.
Tokens WithoutRowLock(Tokens tokens) {
    const size_t update = PrevSignificant(tokens, tokens.size());
    const size_t clause = update == SIZE_MAX ? SIZE_MAX : PrevSignificant(tokens, update);
    if (clause == SIZE_MAX || !tokens[update].Is("UPDATE") || !tokens[clause].Is("FOR")) return tokens;
    tokens.erase(tokens.begin() + qsizetype(clause), tokens.end());
    tokens.push_back({TokKind::Comment, QStringLiteral("/*FOR UPDATE*/")});
    return tokens;
}

QString TranslateStatement(const Tokens& tokens, const TDialectCatalog& catalog, const QString& sql,
                           int* rowNumberColumn = nullptr) {
    static const char* unknown[] = {"CONNECT", "MERGE", "DECLARE", "ROWID", "LEVEL", "PRIOR"};
    for (const Token& t : tokens)
        for (const char* word : unknown)
            if (t.Is(word)) Unsupported(t.text, sql);
    // PostgreSQL takes the row lock as Oracle does
    const Tokens words = TranslateWords(catalog.engine == TSqlEngine::Sqlite ? WithoutRowLock(tokens) : tokens, catalog);
    size_t at = 0;
    Nodes tree = BuildTree(words, at, false, sql);
    if (rowNumberColumn) *rowNumberColumn = TakeRowCounter(tree);
    StructureTranslator(sql, catalog.engine).Translate(tree);
    QString out;
    Flatten(tree, out);
    return out;
}

// ---------------------------------------------------------------- blocks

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

// COMMIT or ROLLBACK alone, in a block or as a statement of its own.
bool TransactionStatement(const Tokens& s, TTranslatedStatement& out) {
    const size_t first = NextSignificant(s, 0);
    if (first >= s.size() || NextSignificant(s, first + 1) != s.size()) return false;
    if (s[first].Is("COMMIT")) out = {TTranslatedStatement::Kind::Commit, {}};
    else if (s[first].Is("ROLLBACK")) out = {TTranslatedStatement::Kind::Rollback, {}};
    else return false;
    return true;
}

TTranslatedStatement TranslateBlockStatement(const Tokens& s, const TDialectCatalog& catalog, const QString& sql) {
    TTranslatedStatement transaction;
    if (TransactionStatement(s, transaction)) return transaction;
    const size_t first = NextSignificant(s, 0);
    const Token& head = s[first];
    if (head.Is("NULL") && NextSignificant(s, first + 1) == s.size())
        return {TTranslatedStatement::Kind::Sql, QStringLiteral("SELECT NULL")};
    if (head.Is("IF") || head.Is("ELSIF") || head.Is("ELSE") || head.Is("FOR") || head.Is("LOOP") || head.Is("WHILE") ||
        head.Is("EXCEPTION"))
        Unsupported(head.text, sql);
    static const char* sqlHeads[] = {"SELECT", "INSERT", "UPDATE", "DELETE"};
    if (std::any_of(std::begin(sqlHeads), std::end(sqlHeads), [&](const char* w) { return head.Is(w); }))
        return {TTranslatedStatement::Kind::Sql, TranslateStatement(s, catalog, sql)};
    // A procedure call, with or without its arguments.
    if (head.kind != TokKind::Word) Unsupported(head.text, sql);
    const DottedName name = ReadDotted(s, first);
    if (NextSignificant(s, name.end) == s.size())
        return {TTranslatedStatement::Kind::Sql, QStringLiteral("SELECT %1()").arg(FunctionName(name.parts.join(u'.'), catalog.engine))};
    return {TTranslatedStatement::Kind::Sql,
            QStringLiteral("SELECT ") + TranslateStatement(Tokens(s.begin() + qsizetype(first), s.end()), catalog, sql)};
}

// The statements of a block, with IF ... THEN ... [ELSIF ... THEN ...]
// [ELSE ...] END IF as tests and jumps.
class TBlockTranslator {
public:
    TBlockTranslator(std::vector<Tokens> statements, const TDialectCatalog& catalog, const QString& sql)
        : statements_(std::move(statements)), catalog_(catalog), sql_(sql) {}

    std::vector<TTranslatedStatement> Translate() {
        Sequence({});
        if (at_ < statements_.size()) Unsupported(Head(statements_[at_]).text, sql_);
        return out_;
    }

private:
    const Token& Head(const Tokens& s) const { return s[NextSignificant(s, 0)]; }

    // "END IF", "ELSE ..." or "ELSIF ..." end the statements of a branch.
    bool EndsBranch(const Tokens& s) const {
        const size_t first = NextSignificant(s, 0);
        if (s[first].Is("ELSE") || s[first].Is("ELSIF")) return true;
        const size_t next = NextSignificant(s, first + 1);
        return s[first].Is("END") && next < s.size() && s[next].Is("IF");
    }

    // Statements up to the end of the branch; `pending` is a statement
    // begun by the branch's own head (what follows THEN or ELSE).
    void Sequence(Tokens pending) {
        if (std::any_of(pending.begin(), pending.end(), [](const Token& t) { return t.Significant(); }))
            One(std::move(pending));
        while (at_ < statements_.size() && !EndsBranch(statements_[at_])) One(statements_[at_++]);
    }

    void One(Tokens s) {
        if (Head(s).Is("IF")) return If(std::move(s));
        out_.push_back(TranslateBlockStatement(s, catalog_, sql_));
    }

    // Splits "IF cond THEN rest" (or ELSIF) at its THEN.
    std::pair<Tokens, Tokens> Condition(const Tokens& s) const {
        const size_t head = NextSignificant(s, 0);
        int depth = 0;
        for (size_t i = head + 1; i < s.size(); ++i) {
            if (s[i].IsPunct("(")) ++depth;
            if (s[i].IsPunct(")")) --depth;
            if (depth == 0 && s[i].Is("THEN"))
                return {Tokens(s.begin() + qsizetype(head) + 1, s.begin() + qsizetype(i)), Tokens(s.begin() + qsizetype(i) + 1, s.end())};
        }
        Unsupported(QStringLiteral("IF sem THEN"), sql_);
    }

    void If(Tokens s) {
        std::vector<size_t> exits;
        for (;;) {
            auto [condition, rest] = Condition(s);
            Tokens test{Word(QStringLiteral("SELECT")), Blank(), Word(QStringLiteral("CASE")), Blank(),
                        Word(QStringLiteral("WHEN")), Blank(), Punct("(")};
            test.insert(test.end(), condition.begin(), condition.end());
            test.insert(test.end(), {Punct(")"), Blank(), Word(QStringLiteral("THEN 1 ELSE 0 END"))});
            const size_t testAt = out_.size();
            out_.push_back({TTranslatedStatement::Kind::Test, TranslateStatement(test, catalog_, sql_)});
            Sequence(std::move(rest));
            exits.push_back(out_.size());
            out_.push_back({TTranslatedStatement::Kind::Jump, {}});
            out_[testAt].target = out_.size();
            if (at_ >= statements_.size()) Unsupported(QStringLiteral("IF sem END IF"), sql_);
            const Tokens& next = statements_[at_];
            const size_t first = NextSignificant(next, 0);
            if (next[first].Is("ELSIF")) {
                s = statements_[at_++];
                continue;
            }
            if (next[first].Is("ELSE")) {
                ++at_;
                Sequence(Tokens(next.begin() + qsizetype(first) + 1, next.end()));
                if (at_ >= statements_.size() || !EndsBranch(statements_[at_]) || !Head(statements_[at_]).Is("END"))
                    Unsupported(QStringLiteral("IF sem END IF"), sql_);
            }
            ++at_;  // END IF
            break;
        }
        for (size_t exit : exits) out_[exit].target = out_.size();
    }

    std::vector<Tokens> statements_;
    const TDialectCatalog& catalog_;
    const QString& sql_;
    size_t at_ = 0;
    std::vector<TTranslatedStatement> out_;
};

TTranslation TranslateBlock(const Tokens& tokens, size_t first, const TDialectCatalog& catalog, const QString& sql) {
    size_t end = tokens.size();
    for (;;) {
        const size_t last = PrevSignificant(tokens, end);
        if (last == SIZE_MAX || last <= first) Unsupported(QStringLiteral("bloco sem END"), sql);
        end = last;
        if (tokens[last].IsPunct(";")) continue;
        if (!tokens[last].Is("END")) Unsupported(QStringLiteral("bloco sem END"), sql);
        break;
    }
    TTranslation translation;
    translation.block = true;
    translation.statements = TBlockTranslator(SplitStatements(tokens, first + 1, end), catalog, sql).Translate();
    return translation;
}

// "SET ROLE name IDENTIFIED BY password": the host's database checks it.
TTranslation SetRole(const Tokens& t, size_t first) {
    std::vector<size_t> at;
    for (size_t i = NextSignificant(t, first + 1); i < t.size(); i = NextSignificant(t, i + 1)) at.push_back(i);
    if (at.size() < 4 || !t[at[0]].Is("ROLE") || !t[at[2]].Is("IDENTIFIED") || !t[at[3]].Is("BY"))
        Unsupported(QStringLiteral("SET"), QStringLiteral("SET"));  // the text may hold a password
    // No password at all is a wrong password for the server to refuse.
    QString password;
    for (size_t i = at.size() > 4 ? at[4] : t.size(); i < t.size(); ++i) password += t[i].text;
    TTranslation translation;
    translation.statements.push_back(
        {TTranslatedStatement::Kind::Sql,
         QStringLiteral("SELECT SET_ROLE(%1, %2)").arg(Literal(t[at[1]].text), Literal(password.trimmed()))});
    translation.secret = true;
    return translation;
}

// A table's columns with Oracle's types as PostgreSQL's: SQLite takes any
// type's name, PostgreSQL knows neither NUMBER nor a DATE with its time.
QString ColumnsForEngine(const QString& columns, TSqlEngine engine) {
    if (engine == TSqlEngine::Sqlite) return columns;
    static const QHash<QString, QString> types{{"NUMBER", "NUMERIC"}, {"VARCHAR2", "VARCHAR"}, {"DATE", "TIMESTAMP(0)"}};
    QString out;
    for (const Token& t : Tokenize(columns)) out += t.kind == TokKind::Word ? types.value(t.text, t.text) : t.text;
    return out;
}

// A private temporary table lives as long as the connection's session and
// is seen by it alone, as a temporary table of SQLite's connection is.
bool PrivateTemporaryTable(const QString& sql, TSqlEngine engine, TTranslation& translation) {
    static const QRegularExpression create(
        QStringLiteral(R"(^\s*CREATE\s+PRIVATE\s+TEMPORARY\s+TABLE\s+(.*\S)\s+ON\s+COMMIT\s+PRESERVE\s+DEFINITION\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = create.match(sql);
    if (!match.hasMatch()) return false;
    translation.statements.push_back(
        {TTranslatedStatement::Kind::Sql, QStringLiteral("CREATE TEMP TABLE ") + ColumnsForEngine(match.captured(1), engine)});
    return true;
}

}  // namespace

QString SqliteFunctionName(const QString& oracleName) { return QString(oracleName).toUpper().replace(u'.', u'$'); }

QString PgFunctionName(const QString& oracleName) {
    QStringList parts = oracleName.toUpper().split(u'.');
    if (parts.size() <= 2) return parts.join(u'.');
    const QString schema = parts.takeFirst();
    return schema + u'.' + parts.join(u'$');
}

TTranslation TranslateOracle(const QString& sql, const TDialectCatalog& catalog) {
    const Tokens tokens = Tokenize(sql);
    const size_t first = NextSignificant(tokens, 0);
    if (first < tokens.size()) {
        const Token& head = tokens[first];
        if (head.Is("BEGIN")) return TranslateBlock(tokens, first, catalog, sql);
        if (head.Is("SET")) return SetRole(tokens, first);
        if (head.Is("ALTER") || head.Is("DECLARE")) Unsupported(head.text, sql);
    }
    TTranslation translation;
    TTranslatedStatement transaction;
    if (PrivateTemporaryTable(sql, catalog.engine, translation)) return translation;
    if (TransactionStatement(tokens, transaction)) translation.statements.push_back(transaction);
    else {
        TTranslatedStatement statement;
        statement.sql = TranslateStatement(tokens, catalog, sql, &statement.rowNumberColumn);
        translation.statements.push_back(std::move(statement));
    }
    return translation;
}
