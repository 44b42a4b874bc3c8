#include "remessa/registro/U_MapaRemessa.h"

#include "frame/CheckCGC.h"
#include "frame/U_RotinasBD.h"
#include "platform/core/NumberFormat.h"

#include <QDate>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

TTextFile ArqRemessa;

namespace {

struct TLeiauteLinha {
    TLeiauteRegistro leiaute;
    std::vector<TCampoEscrito> campos;
};

// The map of the file written: lines share a few layouts; each is kept once.
struct TMapa {
    QString arquivo;
    std::vector<TLeiauteLinha> leiautes;
    // A record's layout lives where it was declared: its place finds it.
    std::unordered_map<const TLeiauteRegistro*, int> indices;
    std::vector<int> leiauteDaLinha;  // by line from 0; -1 for a line of no table
    // Packed for memory: each item's reference once, one after the other in
    // one text, and for each line its item's, so that a file of a million
    // lines keeps no text a line.
    std::string referencias;
    std::vector<quint32> inicioDaReferencia;  // each item's, and where the next would start
    std::vector<int> referenciaDaLinha;       // by line from 0; -1 for a line of no item

    // The line's item from 0, its reference kept once for the lines of one item.
    int Referencia(const QString& referencia) {
        if (referencia.isEmpty()) return -1;
        const QByteArray utf8 = referencia.toUtf8();
        const std::string_view texto(utf8.constData(), size_t(utf8.size()));
        const int ultima = int(inicioDaReferencia.size()) - 2;
        if (ultima >= 0 && std::string_view(referencias).substr(inicioDaReferencia[size_t(ultima)]) == texto) return ultima;
        if (inicioDaReferencia.empty()) inicioDaReferencia.push_back(0);
        referencias.append(texto);
        inicioDaReferencia.push_back(quint32(referencias.size()));
        return int(inicioDaReferencia.size()) - 2;
    }
    QString ReferenciaDaLinha(size_t i) const {
        const int r = i < referenciaDaLinha.size() ? referenciaDaLinha[i] : -1;
        if (r < 0) return {};
        const quint32 de = inicioDaReferencia[size_t(r)], ate = inicioDaReferencia[size_t(r) + 1];
        return QString::fromUtf8(referencias.data() + de, qsizetype(ate - de));
    }
} Mapa;

// The check under way.
const TRegistraFalha* Registra = nullptr;

struct TGravacaoInterrompida {};

// Banks read text without accents or cedilla.
bool Imprimivel(QChar ch) { return ch >= u' ' && ch <= u'~'; }
bool TodosImprimiveis(QStringView texto) { return AllInRange(texto, u' ', u'~'); }

// A real date of 1997 to 2099, or the zeros of no date.
bool DataValida(QStringView valor, const char* mascara) {
    if (!AllDigits(valor)) return false;
    if (AllZeros(valor)) return true;
    // The mask read as it stands and the digits without Qt's conversion: saves 244 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    const std::string_view m(mascara);
    const auto letras = [&](char letra) { return qsizetype(std::count(m.begin(), m.end(), letra)); };
    const auto parte = [&](char letra) { return int(DigitsValue(valor.mid(qsizetype(m.find(letra)), letras(letra)))); };
    int ano = parte('y');
    if (letras('y') == 2) ano += ano >= 97 ? 1900 : 2000;
    return ano >= 1997 && ano <= 2099 && QDate::isValid(ano, parte('m'), parte('d'));
}

// A real time of the day.
bool HoraValida(QStringView valor, const char* mascara) {
    if (!AllDigits(valor) || valor.size() != qsizetype(std::strlen(mascara))) return false;
    for (qsizetype i = 0; i < valor.size(); i += 2)
        if (valor.mid(i, 2).toInt() >= (i == 0 ? 24 : 60)) return false;
    return true;
}

bool Controle(QChar ch) { return ch < u' ' || (ch >= u'\x7f' && ch <= u'\x9f'); }

int Digito(QChar ch) { return ch.unicode() - u'0'; }

// A utility bill's third digit names its modulo: 6 and 7 ten, 8 and 9 eleven.
std::optional<int> DigitoArrecadacao(QChar identificador, QStringView digitos) {
    if (identificador == u'6' || identificador == u'7') return Modulo10(digitos);
    if (identificador == u'8' || identificador == u'9') return Modulo11Arrecadacao(digitos);
    return std::nullopt;
}

// The 44 digits' fault, or nothing.
QString DefeitoCodigoBarras(const QString& codigo) {
    if (codigo.size() != 44 || !AllDigits(codigo)) return QStringLiteral("o código de barras traz \"%1\"").arg(codigo);
    if (AllZeros(codigo)) return QStringLiteral("o código de barras está vazio");
    if (codigo[0] == u'8') {
        const std::optional<int> dv = DigitoArrecadacao(codigo[2], QString(codigo.left(3) + codigo.mid(4)));
        if (!dv) return QStringLiteral("o código de barras de arrecadação tem o terceiro dígito %1, que não é 6, 7, 8 nem 9").arg(codigo[2]);
        if (Digito(codigo[3]) != *dv)
            return QStringLiteral("o dígito verificador do código de barras \"%1\" deveria ser %2").arg(codigo).arg(*dv);
        return {};
    }
    const int dv = DVCodigoBarras(codigo);
    if (Digito(codigo[4]) != dv)
        return QStringLiteral("o dígito verificador do código de barras \"%1\" deveria ser %2").arg(codigo).arg(dv);
    return {};
}

// A typed line's digits, the field's fill taken off: blanks on the right,
// zeros on the left of a field wider than the line.
QString DigitosDaLinha(QStringView valor) {
    QString linha = valor.trimmed().toString();
    while (linha.size() > 47 && linha.startsWith(u'0') && !(linha.size() == 48 && linha[0] == u'8')) linha.remove(0, 1);
    return linha;
}

QString DefeitoLinhaDigitavel(QStringView valor) {
    const QString linha = DigitosDaLinha(valor);
    // Blanks or zeros: the item pays no bill.
    if (AllZeros(linha)) return {};
    const QString traz = QStringLiteral("a linha digitável \"%1\"").arg(linha);
    if (!AllDigits(linha)) return traz + QStringLiteral(" não é uma linha digitável");
    if (linha.size() == 48 && linha[0] == u'8') {
        QString codigo;
        for (int bloco = 0; bloco < 4; ++bloco) {
            const QStringView parte = QStringView(linha).mid(bloco * 12, 11);
            const std::optional<int> dv = DigitoArrecadacao(linha[2], parte);
            if (dv && Digito(linha[bloco * 12 + 11]) != *dv)
                return traz + QStringLiteral(": o dígito do campo %1 deveria ser %2").arg(bloco + 1).arg(*dv);
            codigo += parte;
        }
        const QString defeito = DefeitoCodigoBarras(codigo);
        return defeito.isEmpty() ? QString() : traz + QStringLiteral(": ") + defeito;
    }
    if (linha.size() != 47) return traz + QStringLiteral(" não tem 47 dígitos (boleto) nem 48 (arrecadação)");
    static const struct { int de, quantos, dv; } Campos[] = {{0, 9, 9}, {10, 10, 20}, {21, 10, 31}};
    for (int i = 0; i < 3; ++i) {
        const int dv = Modulo10(QStringView(linha).mid(Campos[i].de, Campos[i].quantos));
        if (Digito(linha[Campos[i].dv]) != dv)
            return traz + QStringLiteral(": o dígito do campo %1 deveria ser %2").arg(i + 1).arg(dv);
    }
    const QString codigo = linha.left(4) + linha[32] + linha.mid(33, 14) + linha.mid(4, 5) + linha.mid(10, 10) + linha.mid(21, 10);
    const int dv = DVCodigoBarras(codigo);
    if (Digito(linha[32]) != dv) return traz + QStringLiteral(": o dígito geral deveria ser %1").arg(dv);
    return {};
}

QString Caractere(QChar ch) {
    return (Controle(ch) ? QStringLiteral("caractere de controle (código %1)")
                         : QStringLiteral("caractere fora do ASCII imprimível (código %1)"))
        .arg(ch.unicode());
}

QString Onde(qint64 linha, int de, int ate) {
    return de == ate ? QStringLiteral("Linha %1, coluna %2").arg(linha).arg(de)
                     : QStringLiteral("Linha %1, colunas %2-%3").arg(linha).arg(de).arg(ate);
}

bool MaiusculaOuDigito(QChar ch) { return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z'); }

// Capital letters stand only in a CNPJ, among the 12 characters before its
// check digits: the field's last 14 are a valid one, zeros before them.
bool CnpjComLetras(QStringView valor) {
    if (valor.size() < 14) return false;
    const QStringView zeros = valor.first(valor.size() - 14), cnpj = valor.last(14);
    return AllZeros(zeros) &&
           std::all_of(cnpj.begin(), cnpj.end(), MaiusculaOuDigito) &&
           TCheckCGC().ValidaNumero(cnpj.toString());
}

// What is wrong with a field's value, or nothing.
QString Defeito(const TTipoCampo& tipo, QStringView valor) {
    switch (tipo.Classe) {
    case TTipoCampo::Digitos:
        if (!AllDigits(valor)) return QStringLiteral("o campo numérico traz \"%1\"").arg(valor);
        break;
    case TTipoCampo::ValorPago:
        if (!AllDigits(valor)) return QStringLiteral("o valor do pagamento traz \"%1\"").arg(valor);
        if (AllZeros(valor)) return QStringLiteral("o valor do pagamento é zero");
        break;
    case TTipoCampo::Data:
        if (!DataValida(valor, tipo.Mascara))
            return QStringLiteral("a data \"%1\" não é uma data válida").arg(valor);
        break;
    case TTipoCampo::Hora:
        if (!HoraValida(valor, tipo.Mascara))
            return QStringLiteral("a hora \"%1\" não é uma hora válida").arg(valor);
        break;
    case TTipoCampo::CodigoBarras: return DefeitoCodigoBarras(valor.toString());
    case TTipoCampo::LinhaDigitavel: return DefeitoLinhaDigitavel(valor);
    case TTipoCampo::Documento:
        if (!AllDigits(valor) && !CnpjComLetras(valor)) return QStringLiteral("o CPF/CNPJ traz \"%1\"").arg(valor);
        if (AllZeros(valor))
            return QStringLiteral("o CPF/CNPJ \"%1\" é só de zeros, ou não foi informado: informe o documento no cadastro").arg(valor);
        break;
    case TTipoCampo::LetrasEDigitos:
        if (!std::all_of(valor.begin(), valor.end(), MaiusculaOuDigito))
            return QStringLiteral("o campo de letras maiúsculas e dígitos traz \"%1\"").arg(valor);
        break;
    case TTipoCampo::DocumentoOuNenhum:
        if (!AllDigits(valor) && !CnpjComLetras(valor)) return QStringLiteral("o CPF/CNPJ traz \"%1\"").arg(valor);
        break;
    default: break;
    }
    return {};
}

QString Coluna(const TCampoEscrito& campo) {
    const int ate = campo.Pos + campo.Len - 1;
    const QString colunas = campo.Pos == ate ? QStringLiteral("coluna %1").arg(campo.Pos)
                                             : QStringLiteral("colunas %1-%2").arg(campo.Pos).arg(ate);
    return campo.Nome.isEmpty() ? colunas : colunas + ", campo " + campo.Nome;
}

// How a fault names the item its line carries; a control record's names none.
QString Item(const QString& referencia) {
    return referencia.isEmpty() ? QString() : QStringLiteral(" (item %1)").arg(referencia);
}

void ConfereRegistro(qint64 linha, const std::vector<TFalhaCampo>& falhas, const QString& referencia) {
    for (const TFalhaCampo& f : falhas)
        (*Registra)(QStringLiteral("Linha %1, ").arg(linha) + Coluna(f.Campo) + ": " + f.Defeito + Item(referencia), referencia);
    if (linha <= MaiorNumeroDeRegistros) return;
    (*Registra)(FalhaRegistrosDemais(), referencia);
    throw TGravacaoInterrompida();
}

// The line written, by its number from 1. A file's map starts at its first
// line: the tables of another file's layouts may be gone.
size_t Grava(const QString& linha) {
    ArqRemessa.WriteLn(linha);
    const size_t n = size_t(ArqRemessa.LinesWritten());
    if (n == 1 || Mapa.arquivo != ArqRemessa.FileName()) {
        Mapa = TMapa();
        Mapa.arquivo = ArqRemessa.FileName();
    }
    Mapa.leiauteDaLinha.resize(n, -1);
    Mapa.referenciaDaLinha.resize(n, -1);
    return n;
}

int IndiceDoLeiaute(const TLeiauteRegistro& leiaute) {
    const auto [i, novo] = Mapa.indices.try_emplace(&leiaute, int(Mapa.leiautes.size()));
    // A place a layout of another record took before, as a record made and
    // gone leaves it, names this one from now on.
    if (!novo && Mapa.leiautes[size_t(i->second)].leiaute == leiaute) return i->second;
    i->second = int(Mapa.leiautes.size());
    Mapa.leiautes.push_back({leiaute, CamposEscritos(leiaute)});
    return i->second;
}

}  // namespace

QString FalhaRegistrosDemais() {
    return QStringLiteral("O arquivo passa de 999.999 registros, mais do que o banco lê:"
                          " divida o pagamento em pagamentos menores!");
}

QString DefeitoDoValor(int largura, const TTipoCampo& tipo, QStringView valor) {
    if (valor.isEmpty() && largura > 0) return QStringLiteral("o campo fica sem valor");
    if (valor.size() != largura)
        return QStringLiteral("o valor \"%1\" tem %2 caracteres e o campo, %3").arg(valor).arg(valor.size()).arg(largura);
    if (!TodosImprimiveis(valor))
        for (const QChar ch : valor)
            if (!Imprimivel(ch)) return QStringLiteral("o valor \"%1\" traz ").arg(valor) + Caractere(ch);
    return Defeito(tipo, valor);
}

void ConfereAoGravar(const std::function<void()>& escreve, const TRegistraFalha& registra) {
    Registra = &registra;
    const auto fim = qScopeGuard([] { Registra = nullptr; });
    try {
        escreve();
    } catch (const TGravacaoInterrompida&) {
    }
}

void GravaRegistro(const TRegistroMontado& registro, const QString& referencia) {
    const size_t n = Grava(registro.Linha);
    Mapa.leiauteDaLinha[n - 1] = IndiceDoLeiaute(*registro.Leiaute);
    Mapa.referenciaDaLinha[n - 1] = Mapa.Referencia(referencia);
    if (Registra) ConfereRegistro(qint64(n), registro.Falhas, referencia);
}

void GravaLinhaSemLeiaute(const QString& linha) {
    const size_t n = Grava(linha);
    if (Registra) ConfereRegistro(qint64(n), {}, QString());
}

void LimpaMapaRemessa() { Mapa = TMapa(); }

void FalhasDaLinha(qint64 n, const QString& linha, QStringList& falhas) {
    const bool comMapa = Mapa.arquivo == ArqRemessa.FileName();
    const size_t i = size_t(n - 1);
    const int leiaute = comMapa && i < Mapa.leiauteDaLinha.size() ? Mapa.leiauteDaLinha[i] : -1;
    const auto item = [&] { return Item(leiaute >= 0 ? Mapa.ReferenciaDaLinha(i) : QString()); };
    // The whole line checked first, as few have a fault: saves 169 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    if (!TodosImprimiveis(linha))
        for (qsizetype c = 0; c < linha.size(); ++c)
            if (!Imprimivel(linha[c])) falhas << Onde(n, int(c + 1), int(c + 1)) + ": " + Caractere(linha[c]) + item();
    // The characters the code page has not come in the order of their lines.
    const auto& semCodigo = ArqRemessa.Unmapped();
    const auto daLinha = std::equal_range(semCodigo.begin(), semCodigo.end(), TTextFile::Position{n, 0},
                                          [](const TTextFile::Position& a, const TTextFile::Position& b) { return a.line < b.line; });
    for (auto p = daLinha.first; p != daLinha.second; ++p)
        falhas << Onde(n, int(p->column), int(p->column)) + ": caractere que o Windows-1252 não tem, gravado como \"?\"" + item();
    if (leiaute < 0 || linha.size() != Mapa.leiautes[size_t(leiaute)].leiaute.Largura) return;
    for (const TCampoEscrito& campo : Mapa.leiautes[leiaute].campos) {
        const QString defeito = Defeito(campo.Tipo, QStringView(linha).mid(campo.Pos - 1, campo.Len));
        if (defeito.isEmpty()) continue;
        const QString nome = campo.Nome.isEmpty() ? QString() : ", campo " + campo.Nome;
        falhas << Onde(n, campo.Pos, campo.Pos + campo.Len - 1) + nome + ": " + defeito + item();
    }
}

bool MesmoRegistro(qint64 n, QStringView escrita, QStringView outra) {
    if (escrita.size() != outra.size()) return false;
    const size_t i = size_t(n - 1);
    const bool comMapa = Mapa.arquivo == ArqRemessa.FileName() && i < Mapa.leiauteDaLinha.size();
    const int leiaute = comMapa ? Mapa.leiauteDaLinha[i] : -1;
    if (leiaute < 0 || escrita.size() != Mapa.leiautes[size_t(leiaute)].leiaute.Largura) return escrita == outra;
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
