#include "remessa/U_MapaRemessa.h"

#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cstring>

namespace {

struct TLeiauteLinha {
    int largura;
    std::vector<TCampoEscrito> campos;
};

// Lines share a few layouts; each is kept once.
struct TMapa {
    QString arquivo;
    std::vector<TLeiauteLinha> leiautes;
    QMultiHash<size_t, int> indices;  // by signature
    std::vector<int> leiauteDaLinha;  // by line from 0; -1 for a line of no table
    std::vector<QString> referencias;
    QString pendente;
    int leiautePendente = -1;
} Mapa;

// Computed for every record written: no text is built for it.
size_t Assinatura(int largura, const std::vector<TCampoEscrito>& campos) {
    size_t h = qHash(largura);
    for (const TCampoEscrito& c : campos)
        h = qHashMulti(h, c.Pos, c.Len, int(c.Tipo.Classe), quintptr(c.Tipo.Mascara), c.Nome);
    return h;
}

bool Iguais(const TLeiauteLinha& leiaute, int largura, const std::vector<TCampoEscrito>& campos) {
    return leiaute.largura == largura &&
           std::equal(leiaute.campos.begin(), leiaute.campos.end(), campos.begin(), campos.end(),
                      [](const TCampoEscrito& a, const TCampoEscrito& b) {
                          return a.Pos == b.Pos && a.Len == b.Len && a.Tipo.Classe == b.Tipo.Classe &&
                                 a.Tipo.Mascara == b.Tipo.Mascara && a.Nome == b.Nome;
                      });
}

bool Digitos(QStringView valor) {
    return std::all_of(valor.begin(), valor.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
}

// A real date of 1997 to 2099, or the zeros of no date.
bool DataValida(QStringView valor, const char* mascara) {
    if (!Digitos(valor)) return false;
    if (valor.count(u'0') == valor.size()) return true;
    const QString m = QString::fromLatin1(mascara);
    const auto parte = [&](QChar letra) { return valor.mid(m.indexOf(letra), m.count(letra)).toInt(); };
    int ano = parte(u'y');
    if (m.count(u'y') == 2) ano += ano >= 97 ? 1900 : 2000;
    return ano >= 1997 && ano <= 2099 && QDate(ano, parte(u'm'), parte(u'd')).isValid();
}

// A real time of the day.
bool HoraValida(QStringView valor, const char* mascara) {
    if (!Digitos(valor) || valor.size() != qsizetype(std::strlen(mascara))) return false;
    for (qsizetype i = 0; i < valor.size(); i += 2)
        if (valor.mid(i, 2).toInt() >= (i == 0 ? 24 : 60)) return false;
    return true;
}

// Printable Windows-1252: no control character, nor the bytes the code
// page leaves undefined (they read back as C1 controls).
bool Imprimivel(QChar ch) { return ch >= u' ' && ch != u'\x7f' && !(ch >= u'\x80' && ch <= u'\x9f'); }

QString Onde(qint64 linha, int de, int ate) {
    return de == ate ? QStringLiteral("Linha %1, coluna %2").arg(linha).arg(de)
                     : QStringLiteral("Linha %1, colunas %2-%3").arg(linha).arg(de).arg(ate);
}

// What is wrong with a field's value, or nothing.
QString Defeito(const TCampoEscrito& campo, QStringView valor) {
    switch (campo.Tipo.Classe) {
    case TTipoCampo::Digitos:
        if (!Digitos(valor)) return QStringLiteral("o campo numérico traz \"%1\"").arg(valor);
        break;
    case TTipoCampo::ValorPago:
        if (!Digitos(valor)) return QStringLiteral("o valor do pagamento traz \"%1\"").arg(valor);
        if (valor.count(u'0') == valor.size()) return QStringLiteral("o valor do pagamento é zero");
        break;
    case TTipoCampo::Data:
        if (!DataValida(valor, campo.Tipo.Mascara))
            return QStringLiteral("a data \"%1\" não é uma data válida").arg(valor);
        break;
    case TTipoCampo::Hora:
        if (!HoraValida(valor, campo.Tipo.Mascara))
            return QStringLiteral("a hora \"%1\" não é uma hora válida").arg(valor);
        break;
    default: break;
    }
    return {};
}

}  // namespace

void PreparaRegistro(const QString& linha, int largura, const std::vector<TCampoEscrito>& campos) {
    const size_t assinatura = Assinatura(largura, campos);
    int indice = -1;
    for (auto i = Mapa.indices.constFind(assinatura); i != Mapa.indices.constEnd() && i.key() == assinatura; ++i)
        if (Iguais(Mapa.leiautes[size_t(*i)], largura, campos)) indice = *i;
    if (indice < 0) {
        indice = int(Mapa.leiautes.size());
        Mapa.indices.insert(assinatura, indice);
        Mapa.leiautes.push_back({largura, campos});
    }
    Mapa.pendente = linha;
    Mapa.leiautePendente = indice;
}

void GravaRegistro(const QString& linha, const QString& referencia) {
    // The lines of another file are no longer this one's.
    if (Mapa.arquivo != ArqRemessa.FileName()) {
        Mapa.leiauteDaLinha.clear();
        Mapa.referencias.clear();
        Mapa.arquivo = ArqRemessa.FileName();
    }
    ArqRemessa.WriteLn(linha);
    const size_t n = size_t(ArqRemessa.LinesWritten());
    Mapa.leiauteDaLinha.resize(n, -1);
    Mapa.referencias.resize(n);
    if (Mapa.leiautePendente >= 0 && linha == Mapa.pendente) {
        Mapa.leiauteDaLinha[n - 1] = Mapa.leiautePendente;
        Mapa.referencias[n - 1] = referencia;
    }
    Mapa.leiautePendente = -1;
}

void LimpaMapaRemessa() { Mapa = TMapa(); }

QStringList FalhasDosCampos(const QStringList& linhas) {
    QHash<qint64, QList<qsizetype>> semCodigo;
    for (const TTextFile::Position& p : ArqRemessa.Unmapped()) semCodigo[p.line] << p.column;
    const bool comMapa = Mapa.arquivo == ArqRemessa.FileName();
    QStringList falhas;
    for (qint64 n = 1; n <= linhas.size(); ++n) {
        const QString& linha = linhas[n - 1];
        const size_t i = size_t(n - 1);
        const int leiaute = comMapa && i < Mapa.leiauteDaLinha.size() ? Mapa.leiauteDaLinha[i] : -1;
        const QString item = leiaute >= 0 && !Mapa.referencias[i].isEmpty()
                                 ? QStringLiteral(" (item %1)").arg(Mapa.referencias[i]) : QString();
        for (qsizetype c = 0; c < linha.size(); ++c)
            if (!Imprimivel(linha[c]))
                falhas << Onde(n, int(c + 1), int(c + 1)) + QStringLiteral(": caractere de controle (código %1)")
                                                              .arg(linha[c].unicode()) + item;
        for (const qsizetype c : semCodigo.value(n))
            falhas << Onde(n, int(c), int(c)) + ": caractere que o Windows-1252 não tem, gravado como \"?\"" + item;
        if (leiaute < 0 || linha.size() != Mapa.leiautes[leiaute].largura) continue;
        for (const TCampoEscrito& campo : Mapa.leiautes[leiaute].campos) {
            const QString defeito = Defeito(campo, QStringView(linha).mid(campo.Pos - 1, campo.Len));
            if (defeito.isEmpty()) continue;
            const QString nome = campo.Nome.isEmpty() ? QString() : ", campo " + campo.Nome;
            falhas << Onde(n, campo.Pos, campo.Pos + campo.Len - 1) + nome + ": " + defeito + item;
        }
    }
    return falhas;
}

bool MesmoRegistro(qint64 n, QStringView escrita, QStringView outra) {
    if (escrita.size() != outra.size()) return false;
    const size_t i = size_t(n - 1);
    const bool comMapa = Mapa.arquivo == ArqRemessa.FileName() && i < Mapa.leiauteDaLinha.size();
    const int leiaute = comMapa ? Mapa.leiauteDaLinha[i] : -1;
    if (leiaute < 0 || escrita.size() != Mapa.leiautes[size_t(leiaute)].largura) return escrita == outra;
    qsizetype desde = 0;
    for (const TCampoEscrito& campo : Mapa.leiautes[size_t(leiaute)].campos) {
        if (campo.Tipo.Classe != TTipoCampo::Hora) continue;
        const qsizetype de = campo.Pos - 1;
        if (escrita.mid(desde, de - desde) != outra.mid(desde, de - desde) ||
            !HoraValida(outra.mid(de, campo.Len), campo.Tipo.Mascara))
            return false;
        desde = de + campo.Len;
    }
    return escrita.mid(desde) == outra.mid(desde);
}
