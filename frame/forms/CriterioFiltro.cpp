#include "frame/forms/CriterioFiltro.h"

#include "platform/core/Exceptions.h"

#include <vector>

namespace {

const QString Permitido = QStringLiteral(
    "Use somente os campos da consulta, valores, os operadores de comparação, AND, OR, NOT, parênteses, LIKE, "
    "BETWEEN, IN com uma lista de valores e IS NULL.");

[[noreturn]] void Recusa(const QString& motivo) { throw Exception(motivo + u'\r' + Permitido); }

enum class TTipo { Palavra, Nome, Parametro, Numero, Texto, Comparacao, Sinal, AbreParentese, FechaParentese, Virgula, Fim };

struct TToken {
    TTipo tipo;
    QString texto;  // as typed; a quoted name without its quotes
};

bool LetraDeNome(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// The text between the quote character at i and its closing one, doubled
// ones made single; i ends past the closing one.
QString Citacao(const QString& s, qsizetype& i, const QString& falta) {
    const QChar aspa = s[i];
    QString conteudo;
    for (++i; i < s.size(); ++i) {
        if (s[i] != aspa) {
            conteudo += s[i];
        } else if (i + 1 < s.size() && s[i + 1] == aspa) {
            conteudo += s[++i];
        } else {
            ++i;
            return conteudo;
        }
    }
    Recusa(falta);
}

std::vector<TToken> Tokens(const QString& s) {
    std::vector<TToken> tokens;
    qsizetype i = 0;
    const auto resto = [&](int n) { return s.mid(i, n); };
    while (i < s.size()) {
        const QChar c = s[i];
        const qsizetype inicio = i;
        if (c.isSpace()) {
            ++i;
        } else if (resto(2) == u"--" || resto(2) == u"/*") {
            Recusa(QStringLiteral("O critério não pode ter comentários (\"--\" ou \"/*\")."));
        } else if (c == u';') {
            Recusa(QStringLiteral("O critério não pode ter ponto e vírgula (\";\")."));
        } else if (c == u'\'') {
            Citacao(s, i, QStringLiteral("Falta o apóstrofo que fecha o texto %1.").arg(s.mid(inicio, 20)));
            tokens.push_back({TTipo::Texto, s.mid(inicio, i - inicio)});
        } else if (c == u'"') {
            const QString nome = Citacao(s, i, QStringLiteral("Falta a aspa que fecha o nome %1.").arg(s.mid(inicio, 20)));
            tokens.push_back({TTipo::Nome, nome});
        } else if (c == u':' && i + 1 < s.size() && LetraDeNome(s[i + 1])) {
            for (++i; i < s.size() && LetraDeNome(s[i]); ++i) {
            }
            tokens.push_back({TTipo::Parametro, s.mid(inicio + 1, i - inicio - 1)});
        } else if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s[i + 1].isDigit())) {
            while (i < s.size() && s[i].isDigit()) ++i;
            if (i < s.size() && s[i] == u'.')
                for (++i; i < s.size() && s[i].isDigit(); ++i) {
                }
            tokens.push_back({TTipo::Numero, s.mid(inicio, i - inicio)});
        } else if (c.isLetter() || c == u'_') {
            // A name qualified by a table or schema stays one word, so that the refusal names it whole.
            while (i < s.size() && (LetraDeNome(s[i]) || (s[i] == u'.' && i + 1 < s.size() && LetraDeNome(s[i + 1]))))
                ++i;
            tokens.push_back({TTipo::Palavra, s.mid(inicio, i - inicio)});
        } else if (resto(2) == u"<>" || resto(2) == u"<=" || resto(2) == u">=" || resto(2) == u"!=") {
            tokens.push_back({TTipo::Comparacao, resto(2)});
            i += 2;
        } else if (c == u'=' || c == u'<' || c == u'>') {
            tokens.push_back({TTipo::Comparacao, QString(c)});
            ++i;
        } else if (c == u'-' || c == u'+') {
            tokens.push_back({TTipo::Sinal, QString(c)});
            ++i;
        } else if (c == u'(' || c == u')' || c == u',') {
            tokens.push_back({c == u'(' ? TTipo::AbreParentese : c == u')' ? TTipo::FechaParentese : TTipo::Virgula, QString(c)});
            ++i;
        } else {
            Recusa(QStringLiteral("O caractere \"%1\" não é permitido no critério.").arg(c));
        }
    }
    tokens.push_back({TTipo::Fim, {}});
    return tokens;
}

const QStringList PalavrasChave{"AND", "OR", "NOT", "LIKE", "BETWEEN", "IN", "IS", "NULL"};

bool EhPalavraChave(const TToken& t) {
    return t.tipo == TTipo::Palavra && PalavrasChave.contains(t.texto, Qt::CaseInsensitive);
}

// Recursive descent over the condition:
//   condicao  := termo { OR termo }
//   termo     := fator { AND fator }
//   fator     := NOT fator | "(" condicao ")" | predicado
//   predicado := operando ( comparacao operando | [NOT] LIKE operando
//                | [NOT] BETWEEN operando AND operando
//                | [NOT] IN "(" literal { "," literal } ")" | IS [NOT] NULL )
//   operando  := campo | parametro | literal
class TAnalise {
public:
    TAnalise(std::vector<TToken> tokens, const QStringList& campos, const QStringList& parametros)
        : tokens_(std::move(tokens)), campos_(campos), parametros_(parametros) {}

    void Verifica() {
        for (size_t i = 0; i + 1 < tokens_.size(); ++i) {
            const TToken& t = tokens_[i];
            if (t.tipo == TTipo::Palavra && t.texto.compare(u"SELECT", Qt::CaseInsensitive) == 0)
                Recusa(QStringLiteral("O critério não pode ter subconsultas (\"%1\").").arg(t.texto));
            if (t.tipo == TTipo::Palavra && !EhPalavraChave(t) && tokens_[i + 1].tipo == TTipo::AbreParentese)
                Recusa(QStringLiteral("O critério não pode chamar funções (\"%1\").").arg(t.texto));
        }
        Condicao();
        if (Atual().tipo != TTipo::Fim) Inesperado();
    }

private:
    const TToken& Atual() const { return tokens_[pos_]; }
    bool EhPalavra(const char* palavra) const {
        return Atual().tipo == TTipo::Palavra && Atual().texto.compare(QLatin1String(palavra), Qt::CaseInsensitive) == 0;
    }
    bool Aceita(const char* palavra) {
        if (!EhPalavra(palavra)) return false;
        ++pos_;
        return true;
    }
    bool Aceita(TTipo tipo) {
        if (Atual().tipo != tipo) return false;
        ++pos_;
        return true;
    }
    void Exige(const char* palavra) {
        if (!Aceita(palavra)) Inesperado();
    }
    void Exige(TTipo tipo) {
        if (!Aceita(tipo)) Inesperado();
    }
    [[noreturn]] void Inesperado() const {
        if (Atual().tipo == TTipo::Fim) Recusa(QStringLiteral("O critério termina antes de completar a condição."));
        const QString texto = Atual().tipo == TTipo::Nome ? u'"' + Atual().texto + u'"' : Atual().texto;
        Recusa(QStringLiteral("\"%1\" não é permitido nesse ponto do critério.").arg(texto));
    }

    void Condicao() {
        do Termo();
        while (Aceita("OR"));
    }
    void Termo() {
        do Fator();
        while (Aceita("AND"));
    }
    void Fator() {
        if (Aceita("NOT")) return Fator();
        if (Aceita(TTipo::AbreParentese)) {
            Condicao();
            return Exige(TTipo::FechaParentese);
        }
        Predicado();
    }
    void Predicado() {
        Operando();
        if (Aceita(TTipo::Comparacao)) return Operando();
        if (Aceita("IS")) {
            Aceita("NOT");
            return Exige("NULL");
        }
        Aceita("NOT");
        if (Aceita("LIKE")) return Operando();
        if (Aceita("BETWEEN")) {
            Operando();
            Exige("AND");
            return Operando();
        }
        Exige("IN");
        Exige(TTipo::AbreParentese);
        do Literal();
        while (Aceita(TTipo::Virgula));
        Exige(TTipo::FechaParentese);
    }
    void Operando() {
        const TToken& t = Atual();
        if (t.tipo == TTipo::Nome || (t.tipo == TTipo::Palavra && !EhPalavraChave(t))) {
            if (!campos_.contains(t.texto, Qt::CaseInsensitive))
                Recusa(QStringLiteral("\"%1\" não é um campo da consulta.").arg(t.texto));
            ++pos_;
        } else if (t.tipo == TTipo::Parametro) {
            if (!parametros_.contains(t.texto, Qt::CaseInsensitive))
                Recusa(QStringLiteral("\":%1\" não é um valor informado no filtro.").arg(t.texto));
            ++pos_;
        } else {
            Literal();
        }
    }
    void Literal() {
        if (Aceita(TTipo::Texto)) return;
        Aceita(TTipo::Sinal);
        Exige(TTipo::Numero);
    }

    std::vector<TToken> tokens_;
    const QStringList& campos_;
    const QStringList& parametros_;
    size_t pos_ = 0;
};

}  // namespace

void VerificaCriterio(const QString& Criterio, const QStringList& Campos, const QStringList& Parametros) {
    TAnalise(Tokens(Criterio), Campos, Parametros).Verifica();
}
