#include "retorno/U_RetornoPagamento.h"

#include "frame/U_RotinasBD.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/TextFile.h"
#include "platform/core/Windows1252.h"
#include "platform/db/Query.h"
#include "platform/ui/Interaction.h"

#include <QSet>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <map>
#include <unordered_map>

namespace {

// Past the widest layout by far; a longer line is no return's.
constexpr qsizetype LinhaMaxima = 64 * 1024;

QString DescreveColunas(TColunas c) {
    return c.De == c.Ate ? QStringLiteral("na coluna %1").arg(c.De) : QStringLiteral("nas colunas %1 a %2").arg(c.De).arg(c.Ate);
}

bool SoDigitos(QStringView texto) {
    return !texto.isEmpty() && AllDigits(texto);
}

// The field is that one letter.
bool EhLetra(QAnyStringView campo, QChar letra) { return campo.size() == 1 && campo.front() == letra; }

// The field is the layout's text, of its few ASCII characters.
// Compared character by character, not by Qt's general compare: saves 45 M of bench_return n:100000's 6,202 M at 2b40087
bool Igual(QLatin1StringView campo, QStringView texto) {
    return campo.size() == texto.size() &&
           std::equal(campo.begin(), campo.end(), texto.begin(), [](char c, QChar t) { return uchar(c) == t.unicode(); });
}

[[noreturn]] void Recusa(const TArquivoRetorno& a, const QString& caminho, const QString& problema) {
    const QString banco = a.BancoDoLeitor.isEmpty() ? QString() : QStringLiteral(" do banco ") + a.BancoDoLeitor;
    throw EInOutError(QStringLiteral("O arquivo %1 não é um retorno %2%3: %4. Escolha o arquivo de retorno que o banco enviou.")
                          .arg(caminho, a.Leiaute, banco, problema));
}

// The bank's own words for a remittance given as a return, then the silent abort.
[[noreturn]] void AvisaRemessa() {
    MessageDlg(QStringLiteral("Atenção! Não pode ser processado no Retorno um arquivo de Remessa!"), TMsgDlgType::mtWarning, mbOK);
    throw EAbort();
}

// The segment of the layout a detail is of, by the detail's fields; none
// when the layout has no such detail.
template <class TCampo>
const TSegmentoRetorno* SegmentoDe(const TLeitorRetorno& leitor, const TCampo& campo) {
    const TArquivoRetorno& a = leitor.Arquivo;
    if (!a.TipoDetalhe.isEmpty() && !Igual(campo(a.TipoRegistro), a.TipoDetalhe)) return nullptr;
    const auto segmento = campo(a.Segmento);
    for (const TSegmentoRetorno& s : leitor.Segmentos) {
        if (a.Segmento.De > 0 && !s.Segmento.isNull() && !EhLetra(segmento, s.Segmento)) continue;
        if (!s.Variantes.isEmpty() && !s.Variantes.contains(campo(s.Variante).trimmed())) continue;
        return &s;
    }
    return nullptr;
}

// A field of a line whose bytes are printable ASCII, checked already:
// its own text, read where it lies without a copy.
QLatin1StringView CampoDe(const QByteArray& linha, TColunas c) {
    return c.De > 0 ? QLatin1StringView(linha).mid(c.De - 1, c.Ate - c.De + 1) : QLatin1StringView();
}

// What a record between the header and the trailer is to the answers:
// a lote header, or a detail of a segment the reader handles.
struct TRegistro {
    bool lote = false;
    const TSegmentoRetorno* segmento = nullptr;
};

// The records between the header and the trailer, as the reading
// sees them: each a lote header, a lote trailer or a detail the layout
// knows, details inside their lote, and counts that agree.
class TRegistros {
public:
    TRegistros(const TLeitorRetorno& leitor, const QString& caminho) : leitor_(leitor), a_(leitor.Arquivo), caminho_(caminho) {}

    TRegistro Le(const QByteArray& linha, int numero) {
        const auto campo = [&linha](TColunas c) { return CampoDe(linha, c); };
        const QLatin1StringView tipo = campo(a_.TipoRegistro);
        if (!a_.TipoLote.isEmpty() && Igual(tipo, a_.TipoLote)) {
            if (lote_) Recusa(a_, caminho_, QStringLiteral("a linha %1 abre um lote antes do trailer do lote anterior").arg(numero));
            lote_ = 1;
            principal_ = QChar();
            return {.lote = true};
        }
        if (!a_.TipoTrailerLote.isEmpty() && Igual(tipo, a_.TipoTrailerLote)) {
            if (!lote_) Recusa(a_, caminho_, QStringLiteral("a linha %1 é um trailer de lote fora de um lote").arg(numero));
            Confere(QString(campo(a_.RegistrosNoLote)), ++lote_, QStringLiteral("o trailer de lote da linha %1").arg(numero),
                    a_.RegistrosNoLote);
            lote_ = 0;
            principal_ = QChar();
            ++lotes_;
            return {};
        }
        const QLatin1StringView segmento = campo(a_.Segmento);
        const bool detalhe = a_.TipoDetalhe.isEmpty() || Igual(tipo, a_.TipoDetalhe);
        const TSegmentoRetorno* const tratado = SegmentoDe(leitor_, campo);
        if (const TComplemento* c = detalhe ? ComplementoDe(linha, segmento) : nullptr) Complementa(*c, numero);
        else if (tratado || (detalhe && a_.Segmento.De > 0 && a_.SegmentosPassados.contains(segmento))) {
            principal_ = segmento.size() == 1 ? QChar(segmento.front()) : QChar();
            complementos_ = 0;
        } else
            Recusa(a_, caminho_, QStringLiteral("a linha %1 não é um registro que o leiaute conheça (\"%2\" %3%4)")
                                     .arg(numero)
                                     .arg(QString(tipo), DescreveColunas(a_.TipoRegistro),
                                          a_.Segmento.De > 0 && a_.Segmento != a_.TipoRegistro
                                              ? QStringLiteral(", \"%1\" %2").arg(QString(segmento), DescreveColunas(a_.Segmento))
                                              : QString()));
        if (!a_.TipoLote.isEmpty() && !lote_) Recusa(a_, caminho_, QStringLiteral("a linha %1 é um detalhe fora de um lote").arg(numero));
        if (lote_) ++lote_;
        ++detalhes_;
        return {.segmento = tratado};
    }

    // The file trailer, the file's line linhas.
    void Fim(const QString& trailer, int linhas) {
        if (lote_) Recusa(a_, caminho_, QStringLiteral("o último lote não tem o seu trailer"));
        const QString descricao = QStringLiteral("o trailer do arquivo da linha %1").arg(linhas);
        if (a_.LotesNoTrailer.De > 0) Confere(CampoBruto(trailer, a_.LotesNoTrailer), lotes_, descricao, a_.LotesNoTrailer, "lotes");
        if (a_.RegistrosNoTrailer.De > 0)
            Confere(CampoBruto(trailer, a_.RegistrosNoTrailer), a_.TrailerContaDetalhes ? detalhes_ : linhas, descricao,
                    a_.RegistrosNoTrailer, a_.TrailerContaDetalhes ? "detalhes" : "registros");
    }

private:
    const TComplemento* ComplementoDe(const QByteArray& linha, QLatin1StringView segmento) const {
        for (const TComplemento& c : a_.Complementos)
            if (EhLetra(segmento, c.Segmento) && (!c.E || c.E(FromWindows1252(linha)))) return &c;
        return nullptr;
    }

    // A complement of the detail before it, once.
    void Complementa(const TComplemento& c, int numero) {
        const unsigned bit = 1u << (&c - a_.Complementos.data());
        if (principal_.isNull() || !c.De.contains(principal_) || (complementos_ & bit)) {
            QStringList segmentos;
            for (const QChar s : c.De) segmentos << QString(s);
            Recusa(a_, caminho_, QStringLiteral("a linha %1 é um segmento %2 (\"%3\" %4), que vem uma vez depois de um segmento %5")
                                     .arg(numero)
                                     .arg(c.Nome.isEmpty() ? QString(c.Segmento) : c.Nome, QString(c.Segmento),
                                          DescreveColunas(a_.Segmento), segmentos.join(QStringLiteral(" ou "))));
        }
        complementos_ |= bit;
    }

    void Confere(const QString& contagem, int contados, const QString& registro, TColunas colunas, const char* oQue = "registros") {
        if (!SoDigitos(contagem) || contagem.toLongLong() != contados)
            Recusa(a_, caminho_, QStringLiteral("%1 conta \"%2\" %3 %4, e são %5")
                                     .arg(registro, contagem, QLatin1String(oQue), DescreveColunas(colunas), QString::number(contados)));
    }

    const TLeitorRetorno& leitor_;
    const TArquivoRetorno& a_;
    const QString& caminho_;
    int lote_ = 0;  // records of the open lote; 0: none open
    int lotes_ = 0, detalhes_ = 0;
    QChar principal_;           // the segment of the detail the complements after it complete
    unsigned complementos_ = 0;  // those it has, a bit for each of the layout's
};

// The bank the file is a return of.
QString BancoDoArquivo(const TArquivoRetorno& a, const QString& cabecalho) {
    return a.Banco.De > 0 ? CampoBruto(cabecalho, a.Banco) : a.BancoDoLeitor;
}

// What tells a return of the layout and bank by its header; gives the file's bank.
QString ConfereCabecalho(const TArquivoRetorno& a, const QString& caminho, const QString& cabecalho) {
    if (CampoBruto(cabecalho, a.TipoRegistro) != a.TipoCabecalho)
        Recusa(a, caminho, QStringLiteral("a linha 1 não é o cabeçalho do arquivo (registro \"%1\" %2)")
                               .arg(a.TipoCabecalho, DescreveColunas(a.TipoRegistro)));
    const QString codigo = CampoBruto(cabecalho, a.CodigoArquivo);
    if (!a.CodigoRemessa.isEmpty() && codigo == a.CodigoRemessa) AvisaRemessa();
    if (a.CodigoRetorno.isEmpty() ? codigo.isEmpty() : codigo != a.CodigoRetorno)
        Recusa(a, caminho, QStringLiteral("o cabeçalho tem \"%1\" %2, onde um retorno tem \"%3\"")
                               .arg(codigo, DescreveColunas(a.CodigoArquivo), a.CodigoRetorno));
    const QString banco = BancoDoArquivo(a, cabecalho);
    if (a.Banco.De > 0 && (!SoDigitos(banco) || (!a.BancoDoLeitor.isEmpty() && banco != a.BancoDoLeitor)))
        Recusa(a, caminho, QStringLiteral("o cabeçalho tem \"%1\" como banco, %2").arg(banco, DescreveColunas(a.Banco)));
    for (const auto& [outro, exportacao] : a.BancosDeOutroLeitor)
        if (a.BancoDoLeitor.isEmpty() && banco == outro)
            throw EInOutError(QStringLiteral("O arquivo %1 é um retorno do banco %2, que tem um leiaute próprio: processe-o com o "
                                             "retorno do banco %2 (%3).")
                                  .arg(caminho, banco, exportacao));
    for (const auto& [colunas, marca] : a.MarcasCabecalho)
        if (CampoBruto(cabecalho, colunas) != marca)
            Recusa(a, caminho, QStringLiteral("o cabeçalho tem \"%1\" %2, onde um retorno tem \"%3\"")
                                   .arg(CampoBruto(cabecalho, colunas), DescreveColunas(colunas), marca));
    return banco;
}

// The first byte that is not printable ASCII, or fim. Eight bytes at a
// time: a word without one is passed at once where a byte-by-byte test
// takes two compares a byte; the word that has one is searched for it.
// Eight bytes a step: saves 136 M of bench_return n:100000's 6,202 M at 2b40087
const char* NaoImprimivel(const char* inicio, const char* fim) {
    constexpr quint64 Uns = 0x0101010101010101ULL, Altos = 0x8080808080808080ULL;
    const char* p = inicio;
    for (; fim - p >= 8; p += 8) {
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        const quint64 abaixoDe20 = (w - 0x20 * Uns) & ~w & Altos;
        const quint64 acimaDe7E = ((w + Uns) | w) & Altos;
        if (abaixoDe20 | acimaDe7E) break;
    }
    return std::find_if(p, fim, [](char c) { return uchar(c) < 0x20 || uchar(c) > 0x7E; });
}

// What a reading took of the file: its size, and its lines with a sum of
// their bytes.
struct TLido {
    qint64 tamanho = 0;
    int linhas = 0;
    size_t soma = 0;
    bool operator==(const TLido&) const = default;
};

// The return file, open for the whole reading, so that a file put in its
// place meanwhile is never read; the reading sums the lines it takes.
class TArquivoAberto {
public:
    explicit TArquivoAberto(const QString& caminho) : caminho_(caminho) {
        arquivo_.Reset(caminho, LinhaMaxima);
        tamanho_ = arquivo_.Size();
    }
    const QString& Caminho() const { return caminho_; }
    bool Eof() const { return arquivo_.Eof(); }
    int Numero() const { return arquivo_.LinesRead(); }
    const QByteArray& Linha() {
        fimAnterior_ = arquivo_.LastLineEnd();
        const QByteArray& linha = arquivo_.ReadBytesLn();
        soma_ = qHash(linha, soma_);
        return linha;
    }
    // The line just read is the empty one an extra CR makes of a CR LF.
    bool UmCrAMais() const {
        return arquivo_.LastLineEnd() == QLatin1StringView("\r\n") && fimAnterior_ == QLatin1StringView("\r");
    }
    // The reading ends, at the file's end or at a line that ended it: the
    // file has still the size it had when opened and, from its start, the
    // very lines the reading took. Bytes a transfer writes meanwhile, in
    // place or at the end, may lie past what the system had given the
    // reading, and only their sum tells them.
    void ConfereInalterado() {
        const TLido lido{tamanho_, Numero(), soma_};
        soma_ = 0;
        arquivo_.Rewind();
        while (!Eof() && Numero() < lido.linhas) Linha();
        if (TLido{arquivo_.Size(), Numero(), soma_} != lido)
            throw EInOutError(QStringLiteral("Arquivo %1: o arquivo mudou durante a leitura: leia-o de novo quando o banco terminar de "
                                             "enviá-lo.")
                                  .arg(caminho_));
    }

private:
    const QString caminho_;
    TTextFile arquivo_;
    qint64 tamanho_ = 0;
    size_t soma_ = 0;
    QLatin1StringView fimAnterior_;
};

// What makes a line of another width than the layout's, named by what a
// transfer or an editor put there when it is that.
QString LarguraErrada(const TArquivoRetorno& a, const QByteArray& linha, int numero, bool umCrAMais) {
    if (umCrAMais && linha.isEmpty())
        return QStringLiteral("as linhas terminam com CR CR LF (um CR a mais): transfira o arquivo em modo binário");
    if (numero == 1 && linha.startsWith("\xEF\xBB\xBF")) return QStringLiteral("o arquivo começa com uma marca UTF-8 (BOM)");
    if (linha.size() == a.Largura + 1 && linha.endsWith('\x1A'))
        return QStringLiteral("a linha %1 termina com o caractere 0x1A").arg(numero);
    return QStringLiteral("a linha %1 tem %2 caracteres, não %3").arg(numero).arg(linha.size()).arg(a.Largura);
}

// A line of the layout's width, of printable ASCII: banks write no other
// byte, so any other is a damage.
void ConfereLinha(const TArquivoRetorno& a, const QString& caminho, const QByteArray& linha, int numero, bool umCrAMais) {
    if (linha.size() != a.Largura) Recusa(a, caminho, LarguraErrada(a, linha, numero, umCrAMais));
    if (const char* b = NaoImprimivel(linha.begin(), linha.end()); b != linha.end())
        Recusa(a, caminho, QStringLiteral("a linha %1 tem na coluna %2 o byte %3, que não é um caractere imprimível")
                               .arg(numero)
                               .arg(b - linha.begin() + 1)
                               .arg(QStringLiteral("0x") + QString::number(uchar(*b), 16).toUpper().rightJustified(2, u'0')));
}

// A record of another bank than the header's is no part of the file.
void ConfereBanco(const TArquivoRetorno& a, const QString& caminho, const QByteArray& linha, int numero, const QString& banco) {
    if (const QLatin1StringView deLinha = CampoDe(linha, a.Banco); !Igual(deLinha, banco))
        Recusa(a, caminho, QStringLiteral("a linha %1 tem \"%2\" como banco, %3, e o cabeçalho tem \"%4\"")
                               .arg(QString::number(numero), QString(deLinha), DescreveColunas(a.Banco), banco));
}

// What the transfer of a file leaves after its last record, and nothing
// else may follow it: lines of blanks, and a DOS end-of-file mark as the
// last byte.
bool SobraDaTransferencia(const QByteArray& linha, bool ultima) {
    return std::all_of(linha.begin(), linha.end(), [](char c) { return c == ' '; }) || (ultima && linha == "\x1A");
}

// The bytes of a line that are no printable ASCII, as "0x00, 0x1A", each once; empty for none.
QString BytesNaoImprimiveis(const QByteArray& linha) {
    QStringList bytes;
    for (const char* b = NaoImprimivel(linha.begin(), linha.end()); b != linha.end(); b = NaoImprimivel(b + 1, linha.end()))
        if (const QString byte = QStringLiteral("0x") + QString::number(uchar(*b), 16).toUpper().rightJustified(2, u'0');
            !bytes.contains(byte))
            bytes << byte;
    return bytes.join(QStringLiteral(", "));
}

[[noreturn]] void CampoInvalido(const TLinhaRetorno& o, const char* campo, TColunas c, QStringView texto, const QString& esperado) {
    throw EConvertError(QStringLiteral("Arquivo %1, linha %2: o campo %3 (%4) tem \"%5\", que não é %6. Peça ao banco um novo "
                                       "arquivo de retorno.")
                            .arg(o.Caminho, QString::number(o.Numero), QLatin1String(campo), DescreveColunas(c), texto, esperado));
}

enum class TFalta { Recusada, Vazia };

// A number: ASCII digits over the field's whole width, no sign, blank or
// exponent; a field the layout may leave blank can be all blanks, or
// missing from the segment, no value.
QStringView LeDigitos(const TLinhaRetorno& o, const char* campo, TColunas c, TFalta falta = TFalta::Recusada) {
    const QStringView texto = Vista(o.Texto, c);
    const int largura = c.Ate - c.De + 1;
    const auto branco = [](QChar ch) { return ch == u' '; };
    const bool vazio = c.De <= 0 || (texto.size() == largura && std::all_of(texto.begin(), texto.end(), branco));
    if (falta == TFalta::Vazia && vazio) return {};
    if (texto.size() != largura || !SoDigitos(texto)) CampoInvalido(o, campo, c, texto, QStringLiteral("um número de só dígitos"));
    return texto;
}

// Digits with two implied decimals, read as whole cents; a segment
// without the amount has nothing.
double LeValor(const TLinhaRetorno& o, const char* campo, TColunas c) {
    return c.De > 0 ? double(DigitsValue(LeDigitos(o, campo, c))) / 100 : 0;
}

const struct {
    const char* nome;
    int dia, mes, ano, largura;  // positions from 0
} FormatosData[] = {
    {"DDMMAAAA", 0, 2, 4, 8}, {"AAAAMMDD", 6, 4, 0, 8}, {"DDMMAA", 0, 2, 4, 6}, {"AAMMDD", 4, 2, 0, 6}, {"DDMMAA", 0, 2, 4, 6},
};

const auto& DoFormato(TFormatoData formato) { return FormatosData[int(formato)]; }

int AnoDeDoisDigitos(int ano, TFormatoData formato) {
    if (formato == TFormatoData::DDMMAA_2000) return 2000 + ano;
    const int inicio = DecodeDate(Date()).year - 50;
    const int seculo = inicio - inicio % 100 + ano;
    return seculo < inicio ? seculo + 100 : seculo;
}

int DiasDoMes(int ano, int mes) {
    static constexpr int Dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return Dias[mes - 1] + (mes == 2 && bissexto);
}

// The day as a TDateTime, days since 30/12/1899, counted in years of
// March to February so that the leap day comes last.
// Not through a QDate: saves 37 M of bench_return n:100000's 6,202 M at 2b40087
TDateTime DiasDesde1899(int ano, int mes, int dia) {
    const int a = ano - (mes <= 2), era = a / 400, anoDaEra = a - era * 400;
    const int diaDoAno = (153 * (mes > 2 ? mes - 3 : mes + 9) + 2) / 5 + dia - 1;
    return double(era * 146097 + anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno - 693899);
}

// A real day of the years banks' files carry.
std::optional<TDateTime> DataExata(QStringView texto, TFormatoData formato) {
    const auto& f = DoFormato(formato);
    if (texto.size() != f.largura) return std::nullopt;
    // Each digit checked as it is read, without Qt's conversion or a date built first: saves 417 M of bench_return n:100000's 6,202 M at 2b40087
    std::array<int, 8> d{};
    for (int i = 0; i < f.largura; ++i)
        if ((d[size_t(i)] = texto[i].unicode() - u'0') < 0 || d[size_t(i)] > 9) return std::nullopt;
    const auto numero = [&](int de, int digitos) {
        int valor = 0;
        for (int i = de; i < de + digitos; ++i) valor = valor * 10 + d[size_t(i)];
        return valor;
    };
    const int digitosAno = f.largura - 4;
    int ano = numero(f.ano, digitosAno);
    if (digitosAno == 2) ano = AnoDeDoisDigitos(ano, formato);
    const int mes = numero(f.mes, 2), dia = numero(f.dia, 2);
    if (ano < 1900 || ano > 2099 || mes < 1 || mes > 12 || dia < 1 || dia > DiasDoMes(ano, mes)) return std::nullopt;
    return DiasDesde1899(ano, mes, dia);
}

TDateTime LeData(const TLinhaRetorno& o, const char* campo, TColunas c, TFormatoData formato) {
    const QStringView texto = Vista(o.Texto, c);
    const auto data = DataExata(texto, formato);
    if (!data) CampoInvalido(o, campo, c, texto, QStringLiteral("uma data ") + QLatin1String(DoFormato(formato).nome));
    return *data;
}

// Opening yields the placeholder row that fixes the columns; it goes at once.
void Esvazia(TQuery& retorno) {
    retorno.Close();
    retorno.Open();
    if (!retorno.IsEmpty()) retorno.Delete();
}

TLoteRetorno LeLote(const TLeitorRetorno& leitor, const TLinhaRetorno& o) {
    TLoteRetorno lote{LeDigitos(o, "FORMA_PAGAMENTO", leitor.Arquivo.FormaLancamento).toString()};
    if (leitor.Arquivo.ServicoLote.De > 0) lote.Servico = LeDigitos(o, "TIPO_DOCUMENTO", leitor.Arquivo.ServicoLote).toString();
    lote.Transferencias = !leitor.ServicoTransferencia.isEmpty() && lote.Servico == leitor.ServicoTransferencia;
    return lote;
}

TReferencia LeReferencia(const TLeitorRetorno& leitor, const TSegmentoRetorno& s, const TLinhaRetorno& linha, const TLoteRetorno& lote) {
    if (leitor.ReferenciaDaLinha) return leitor.ReferenciaDaLinha(linha);
    const TColunas colunas = lote.Transferencias && s.SeuNumeroTransferencia.De > 0 ? s.SeuNumeroTransferencia : s.SeuNumero;
    // A transfer lote's details carry their number alone.
    const TNumeroItem n = LeNumeroItem(linha, "SEU_NUMERO", colunas, lote.Transferencias ? QString() : leitor.LetrasDoTipo);
    const double numero = StrToFloat(n.Numero);
    TReferencia r{numero, leitor.NumeroSemZeros ? n.SemZeros() : n.Numero};
    if (lote.Transferencias || n.Letra == u'T') r.Tipo = TTipoItem::Transferencia;
    else if (n.Letra.isNull()) r.Tipo = TTipoItem::Numero;
    return r;
}

// The item number the host's query gives for a modality, "0" for none.
QString ItemDaModalidade(TQuery& localizaPagamento, double idTituloPagarModalidade) {
    localizaPagamento.Close();
    localizaPagamento.ParamByName("id_titulo_pagar_modalidade").SetAsFloat(idTituloPagarModalidade);
    localizaPagamento.Open();
    return localizaPagamento.IsEmpty() ? QStringLiteral("0") : localizaPagamento.FieldByName("sequencial_item_pagamento").AsString();
}

// What the reading knows of the file's bank: its number and its table of
// occurrence codes.
struct TBancoDoArquivo {
    QString texto;  // as the header writes it
    double numero = 0;
    QSet<QString> codigos;
};

QSet<QString> CodigosDoBanco(double banco) {
    static const std::unique_ptr<TQuery> consulta = NovaQuery({"select /*PRG #8027*/ digito_bancario",
                                                               "  from torva_fin.ocorrencia_retorno",
                                                               " where codigo_banco = :codigo_banco"});
    const auto fecha = qScopeGuard([] { consulta->Close(); });
    consulta->ParamByName("codigo_banco").SetAsFloat(banco);
    QSet<QString> codigos;
    for (consulta->Open(); !consulta->Eof(); consulta->Next()) codigos.insert(consulta->Fields(0).AsString());
    return codigos;
}

// Into the list the detail before left, kept from detail to detail: saves 329 M of bench_return n:100000's 6,202 M at 2b40087
void LeOcorrencias(const TLeitorRetorno& leitor, const TSegmentoRetorno& s, const TLinhaRetorno& linha, QStringList& ocorrencias) {
    if (leitor.LeOcorrencias) {
        ocorrencias = leitor.LeOcorrencias(linha);
        return;
    }
    const auto& colunas = s.Ocorrencias ? *s.Ocorrencias : leitor.Ocorrencias;
    const char* const nomes[] = {"IR1", "IR2", "IR3", "IR4", "IR5"};
    ocorrencias.resize(qsizetype(colunas.size()));
    for (size_t i = 0; i < colunas.size(); ++i)
        ocorrencias[qsizetype(i)] = colunas[i].De > 0 ? LeCodigo(linha, nomes[i], colunas[i]) : QString();
}

// The host's columns of the verdicts, each found once for each set of
// fields the result opens with.
const struct TColunasRetorno {
    TFieldRef ID{QStringLiteral("ID")}, SITUACAO{QStringLiteral("SITUACAO")}, CGC{QStringLiteral("CGC")},
        FORNECEDOR{QStringLiteral("FORNECEDOR")}, BANCO{QStringLiteral("BANCO")}, AGENCIA{QStringLiteral("AGENCIA")},
        DIGITO_AGENCIA{QStringLiteral("DIGITO_AGENCIA")}, CONTA_CORRENTE{QStringLiteral("CONTA_CORRENTE")},
        DIGITO_CONTA_CORRENTE{QStringLiteral("DIGITO_CONTA_CORRENTE")}, CAMPO_TOTAL{QStringLiteral("CAMPO_TOTAL")},
        NUMERO_PAGAMENTO{QStringLiteral("NUMERO_PAGAMENTO")}, TIPO{QStringLiteral("TIPO")},
        VALOR_DOCUMENTO{QStringLiteral("VALOR_DOCUMENTO")}, VALOR_PAGAMENTO{QStringLiteral("VALOR_PAGAMENTO")},
        TIPO_DOCUMENTO{QStringLiteral("TIPO_DOCUMENTO")}, FORMA_PAGAMENTO{QStringLiteral("FORMA_PAGAMENTO")},
        NUMERO_TITULO{QStringLiteral("NUMERO_TITULO")}, ID_TITULO_PAGAR_MODALIDADE{QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")},
        PROCESSAR{QStringLiteral("PROCESSAR")}, DATA_VENCIMENTO{QStringLiteral("DATA_VENCIMENTO")},
        DATA_PAGAMENTO{QStringLiteral("DATA_PAGAMENTO")}, AGENDAMENTO{QStringLiteral("AGENDAMENTO")},
        CODIGO_BANCO{QStringLiteral("CODIGO_BANCO")};
    std::array<TFieldRef, 5> IR{TFieldRef(QStringLiteral("IR1")), TFieldRef(QStringLiteral("IR2")),
                                TFieldRef(QStringLiteral("IR3")), TFieldRef(QStringLiteral("IR4")),
                                TFieldRef(QStringLiteral("IR5"))};
} Coluna;

// Each value goes through its column's type: texts are cut to their
// width, numbers are parsed. The row is new, its columns empty: the empty
// text leaves its column as it is.
// Nothing written for an empty text: saves 53 M of bench_return n:100000's 6,202 M at 2b40087
void Grava(TQuery& retorno, const TFieldRef& coluna, QStringView texto) {
    if (!texto.isEmpty()) coluna.In(retorno).SetAsString(texto);
}

// Digits read already, or none: a number column takes their value as it
// stands, not parsed from the text again.
// Their value, not the text: saves 83 M of bench_return n:100000's 6,202 M at 2b40087
void GravaDigitos(TQuery& retorno, const TFieldRef& coluna, QStringView digitos) {
    TField& campo = coluna.In(retorno);
    const bool numero = campo.DataType() == TFieldType::ftFloat || campo.DataType() == TFieldType::ftInteger;
    if (!numero || digitos.isEmpty() || digitos.size() > 15) return Grava(retorno, coluna, digitos);
    campo.SetAsFloat(double(DigitsValue(digitos)));
}

// What a column keeps of a text written into it, as it reads back: the
// digits of a number without their leading zeros, a text cut to the
// column's size; a column of any other kind is read back into `lido`.
// Not each column read back, and the summary on the stack: saves 744 M of bench_return n:100000's 6,202 M at 2b40087
QStringView Guardado(TQuery& retorno, const TFieldRef& coluna, QStringView texto, QString& lido) {
    const TField& campo = coluna.In(retorno);
    switch (campo.DataType()) {
    case TFieldType::ftString: return campo.Size() > 0 ? texto.left(campo.Size()) : texto;
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
        if (texto.size() <= 15 && SoDigitos(texto)) {
            qsizetype zeros = 0;
            while (zeros + 1 < texto.size() && texto[zeros] == u'0') ++zeros;
            return texto.mid(zeros);
        }
        [[fallthrough]];
    default: return lido = campo.AsString();
    }
}

// The favoured party's columns as written, each as its column keeps it.
struct TFavorecido {
    QStringView fornecedor, banco, agencia, digitoAgencia, conta, digitoConta;
};

// A text put together for a column, which copies it: on the stack, no heap (see Guardado's figure).
using TTextoMontado = QVarLengthArray<QChar, 128>;

// Built from what the columns kept, so leading zeros of numbers are gone.
QStringView Resumo(const TFavorecido& f, TResumo resumo, TTextoMontado& texto) {
    const auto junta = [&texto](std::initializer_list<QStringView> partes) {
        for (const QStringView parte : partes) texto.append(parte.data(), parte.size());
        return QStringView(texto.data(), texto.size());
    };
    switch (resumo) {
    case TResumo::Conta: return junta({f.banco, u"/", f.agencia, u"-", f.digitoAgencia, u"/", f.conta, u"-", f.digitoConta});
    case TResumo::ContaEFornecedor: return junta({f.banco, u"/", f.agencia, u"/", f.conta, u"-", f.digitoConta, u"/", f.fornecedor});
    case TResumo::ContaSemDigitos: return junta({f.banco, u"/", f.agencia, u"/", f.conta});
    default: return junta({f.banco, u"/", f.fornecedor});
    }
}

void GravaFavorecido(TQuery& retorno, const TLinhaRetorno& o, const TSegmentoRetorno& s) {
    const QStringView fornecedor = Aparado(o.Texto, s.Fornecedor);
    const QStringView banco = LeDigitos(o, "BANCO", s.Banco, TFalta::Vazia);
    Grava(retorno, Coluna.FORNECEDOR, fornecedor);
    GravaDigitos(retorno, Coluna.BANCO, banco);
    const bool temConta = s.BancoDaConta == 0 || Coluna.BANCO.In(retorno).AsFloat() == s.BancoDaConta;
    const auto daConta = [&](TColunas colunas) { return temConta ? Aparado(o.Texto, colunas) : QStringView(); };
    const QStringView agencia = daConta(s.Agencia), digitoAgencia = daConta(s.DigitoAgencia);
    const QStringView conta = temConta ? LeDigitos(o, "CONTA_CORRENTE", s.Conta, TFalta::Vazia) : QStringView();
    const QStringView digitoConta = daConta(s.DigitoConta);
    Grava(retorno, Coluna.AGENCIA, agencia);
    Grava(retorno, Coluna.DIGITO_AGENCIA, digitoAgencia);
    GravaDigitos(retorno, Coluna.CONTA_CORRENTE, conta);
    Grava(retorno, Coluna.DIGITO_CONTA_CORRENTE, digitoConta);
    if (s.Resumo == TResumo::Nenhum) return;
    std::array<QString, 6> lidos;
    const TFavorecido guardado{Guardado(retorno, Coluna.FORNECEDOR, fornecedor, lidos[0]),
                               Guardado(retorno, Coluna.BANCO, banco, lidos[1]),
                               Guardado(retorno, Coluna.AGENCIA, agencia, lidos[2]),
                               Guardado(retorno, Coluna.DIGITO_AGENCIA, digitoAgencia, lidos[3]),
                               Guardado(retorno, Coluna.CONTA_CORRENTE, conta, lidos[4]),
                               Guardado(retorno, Coluna.DIGITO_CONTA_CORRENTE, digitoConta, lidos[5])};
    TTextoMontado resumo;
    Grava(retorno, Coluna.CAMPO_TOTAL, Resumo(guardado, temConta ? s.Resumo : TResumo::Fornecedor, resumo));
}

// A detail as the engine reads it, for its verdict.
struct TDetalhe {
    const TLinhaRetorno& origem;
    const TSegmentoRetorno& segmento;
    const TItemEnviado& item;
    const QStringList& ocorrencias;
    int tipoRetorno;
    const TBancoDoArquivo& banco;
};

bool Processa(const TSegmentoRetorno& s, const TLinhaRetorno& linha) {
    return s.Processa.contains(LeCodigo(linha, "SITUACAO", s.Situacao));
}

// A code the bank's table does not have may mean anything: no verdict.
bool CodigosConhecidos(const TLeitorRetorno& leitor, const TDetalhe& d) {
    if (!leitor.CodigosDoBanco) return true;
    return std::all_of(d.ocorrencias.begin(), d.ocorrencias.end(),
                       [&](const QString& codigo) { return codigo.isEmpty() || d.banco.codigos.contains(codigo); });
}

TVeredito Veredito(const TLeitorRetorno& leitor, const TDetalhe& d) {
    if (d.item.Ambiguo || d.item.Liquidado || !CodigosConhecidos(leitor, d)) return TVeredito::Nenhum;
    const TVeredito veredito = leitor.Veredito(d.tipoRetorno, d.ocorrencias);
    const bool semData = leitor.SemPagamento.contains(Aparado(d.origem.Texto, d.segmento.Pagamento));
    if (veredito == TVeredito::Rejeitado) return semData && !leitor.RejeicaoSemPagamento ? TVeredito::Nenhum : veredito;
    const bool naoProcessa = d.segmento.Situacao.De > 0 && !Processa(d.segmento, d.origem);
    return semData || naoProcessa ? TVeredito::Nenhum : veredito;
}

// An accepted item has its payment date; a rejected one none.
std::optional<TDateTime> DataDoVeredito(const TDetalhe& d, TVeredito veredito) {
    if (veredito == TVeredito::Nenhum || veredito == TVeredito::Rejeitado) return std::nullopt;
    return LeData(d.origem, "DATA_PAGAMENTO", d.segmento.Pagamento, d.segmento.Datas);
}

void GravaVeredito(const TLeitorRetorno& leitor, TQuery& retorno, const TRespostaRetorno& r) {
    if (r.Veredito == TVeredito::Nenhum) return;
    const bool aceito = r.Veredito != TVeredito::Rejeitado;
    Grava(retorno, Coluna.SITUACAO, aceito ? u"OK" : u"REJEITADO");
    TField& pagamento = Coluna.DATA_PAGAMENTO.In(retorno);
    if (r.Pagamento) pagamento.SetAsDateTime(*r.Pagamento);
    else pagamento.Clear();
    if (leitor.GravaAgendamento) Coluna.AGENDAMENTO.In(retorno).SetAsInteger(r.Veredito == TVeredito::Agendado ? 1 : 0);
}

QStringView TipoDoItem(const TRespostaRetorno& r) {
    const TReferencia& referencia = r.Referencia;
    if (r.Item.Ambiguo) return u"X";
    if (!referencia.Marca.isEmpty()) return referencia.Marca;
    return referencia.Tipo == TTipoItem::Transferencia ? u"T" : u"D";
}

// The answer's row; numeroPagamento as the host shows the item.
void PreencheLinha(const TLeitorRetorno& leitor, TQuery& retorno, const TRespostaRetorno& r, const QString& numeroPagamento) {
    const TSegmentoRetorno& s = r.Segmento;
    const TLinhaRetorno& o = r.Linha;
    Coluna.ID.In(retorno).SetAsInteger(r.Id);
    GravaFavorecido(retorno, o, s);
    Grava(retorno, Coluna.CGC, Aparado(o.Texto, s.Cgc));
    Grava(retorno, Coluna.NUMERO_PAGAMENTO, numeroPagamento);
    Grava(retorno, Coluna.TIPO, TipoDoItem(r));
    const double pago = LeValor(o, "VALOR_PAGAMENTO", s.ValorPagamento);
    // The amount once where the layout has one for both: saves 55 M of bench_return n:100000's 6,202 M at 2b40087
    const double documento = s.ValorDocumento == s.ValorPagamento ? pago : LeValor(o, "VALOR_DOCUMENTO", s.ValorDocumento);
    Coluna.VALOR_DOCUMENTO.In(retorno).SetAsFloat(documento);
    Coluna.VALOR_PAGAMENTO.In(retorno).SetAsFloat(pago);
    GravaDigitos(retorno, Coluna.TIPO_DOCUMENTO,
          s.TipoDocumento.De > 0                ? LeDigitos(o, "TIPO_DOCUMENTO", s.TipoDocumento, TFalta::Vazia)
          : leitor.Arquivo.ServicoLote.De > 0 ? QStringView(r.Lote.Servico)
                                              : QStringView(u"00"));
    GravaDigitos(retorno, Coluna.FORMA_PAGAMENTO,
          s.FormaPagamento.De > 0 ? LeDigitos(o, "FORMA_PAGAMENTO", s.FormaPagamento, TFalta::Vazia)
                                  : QStringView(r.Lote.FormaLancamento));
    for (int i = 0; i < r.Ocorrencias.size(); ++i) Grava(retorno, Coluna.IR[size_t(i)], r.Ocorrencias[i]);
    if (s.NumeroTitulo.De > 0) Grava(retorno, Coluna.NUMERO_TITULO, Aparado(o.Texto, s.NumeroTitulo));
    else if (!r.Item.Ambiguo) Coluna.NUMERO_TITULO.In(retorno).SetAsFloat(r.Item.SequencialTituloPagar);
    if (!r.Item.Ambiguo) Coluna.ID_TITULO_PAGAR_MODALIDADE.In(retorno).SetAsFloat(r.Item.IdTituloPagarModalidade);
    if (s.Situacao.De > 0) Coluna.PROCESSAR.In(retorno).SetAsInteger(Processa(s, o) ? 1 : 0);

    if (const auto vencimento = DataExata(Vista(o.Texto, s.Vencimento), s.Datas))
        Coluna.DATA_VENCIMENTO.In(retorno).SetAsDateTime(*vencimento);
    if (leitor.CodigoBanco.De > 0) GravaDigitos(retorno, Coluna.CODIGO_BANCO, LeDigitos(o, "CODIGO_BANCO", leitor.CodigoBanco));
    if (leitor.Completa) leitor.Completa(retorno, o.Texto, s);
    GravaVeredito(leitor, retorno, r);
    // The host settles neither item; the user asks the bank which one it paid.
    if (r.Item.Ambiguo) Grava(retorno, Coluna.SITUACAO, u"AMBÍGUO");
    // The title was settled already, by another road: the clerk sees it,
    // and the host settles nothing twice.
    else if (r.Item.Liquidado) Grava(retorno, Coluna.SITUACAO, u"LIQUIDADO");
}

void AcrescentaLinha(const TLeitorRetorno& leitor, TF_Processar_Retorno& form, const TRespostaRetorno& r) {
    // The host's query gives a tracked title's item number.
    const QString numero = r.Referencia.Tipo == TTipoItem::Rastreamento
                               ? ItemDaModalidade(*form.Q_LocalizaPagamento, r.Item.IdTituloPagarModalidade)
                               : r.Referencia.NumeroPagamento;
    TQuery& retorno = *form.Q_Retorno;
    retorno.Append();
    try {
        PreencheLinha(leitor, retorno, r, numero);
        retorno.Post();
    } catch (...) {
        retorno.Cancel();
        throw;
    }
}

// An item of a batch marked as sent from an account of the bank, not yet
// settled by the bank's return.
const QString EnviadoAoBanco = QStringLiteral(
    "   and (i.retorno <> 'O' or i.retorno is null)"
    "   and exists (select 1 from torva_fin.pagamento_eletronico p, torva_fin.conta_corrente c"
    "                where p.sequencial_pagamento = i.sequencial_pagamento and p.situacao = 'E'"
    "                  and c.sequencial_conta_corrente = p.sequencial_conta_corrente and c.codigo_banco = :banco)");

// 1 when the title of the column is settled already, by whatever road.
QString TituloLiquidado(const char* titulo) {
    return QStringLiteral("(select count(*) from torva_fin.titulo_pagar t where t.sequencial_titulo_pagar = %1"
                          " and t.data_baixa is not null) liquidado")
        .arg(QLatin1String(titulo));
}

// A lookup of a sent item by its number.
struct TConsultaItem {
    QString colunas;  // after the key, in this order: the item's title (a transfer's id), its modality, whether its title is settled
    const char* tabela;
    const char* chave;
    bool deTitulo;  // the statement reads the modality and the settling too
};

const TConsultaItem ItemPagamento{"i.sequencial_titulo_pagar, i.id_titulo_pagar_modalidade, " +
                                      TituloLiquidado("i.sequencial_titulo_pagar"),
                                  "torva_fin.item_pagamento_eletronico i", "i.sequencial_item_pagamento", true};
const TConsultaItem ItemTransferencia{QStringLiteral("i.id_item_pagamento_transf"), "torva_fin.item_pagamento_transferencia i",
                                      "i.id_item_pagamento_transf", false};

// As many numbers as Oracle takes in an IN list: a chunk of the file's
// details is looked up in one statement of each kind, not one a detail.
constexpr int ItensPorConsulta = 1000;

// A kept query with its parameters.
struct TConsultaPreparada {
    std::unique_ptr<TQuery> query;
    std::vector<TParam*> numeros;
    TParam* banco = nullptr;
};

// The sent items of the numbers, found by them, in statements of a chunk of
// numbers each. One query for each statement and comment, kept prepared
// from chunk to chunk and from one reading to the next. The comments are
// the readers', a handful: past a few more, the kept queries are dropped
// and made anew.
QHash<double, TItemEnviado> ItensSemRetorno(const TConsultaItem& c, const QString& comentario, const std::vector<double>& numeros,
                                            double banco) {
    QHash<double, TItemEnviado> itens;
    if (numeros.empty()) return itens;
    static std::map<std::pair<const TConsultaItem*, QString>, TConsultaPreparada> consultas;
    constexpr size_t MaximoDeConsultas = 16;
    const std::pair<const TConsultaItem*, QString> chave{&c, comentario};
    if (consultas.size() >= MaximoDeConsultas && !consultas.contains(chave)) consultas.clear();
    TConsultaPreparada& consulta = consultas[chave];
    if (!consulta.query) {
        QStringList lista;
        for (int k = 1; k <= ItensPorConsulta; ++k) lista << QStringLiteral(":n%1").arg(k);
        consulta.query = NovaQuery({"select " + comentario + " " + c.chave + ", " + c.colunas, QStringLiteral("  from ") + c.tabela,
                                    QStringLiteral(" where ") + c.chave + " in (" + lista.join(u',') + ")", EnviadoAoBanco});
        for (int k = 1; k <= ItensPorConsulta; ++k) consulta.numeros.push_back(&consulta.query->ParamByName(QStringLiteral("n%1").arg(k)));
        consulta.banco = &consulta.query->ParamByName(QStringLiteral("banco"));
    }
    consulta.banco->SetAsFloat(banco);
    std::array<double, 4> linha{};  // the number, then the columns
    for (size_t de = 0; de < numeros.size(); de += ItensPorConsulta) {
        for (size_t k = 0; k < ItensPorConsulta; ++k) {
            if (de + k < numeros.size()) consulta.numeros[k]->SetAsFloat(numeros[de + k]);
            else consulta.numeros[k]->Clear();
        }
        consulta.query->RowsNumbers(std::span(linha).first(c.deTitulo ? 4 : 2), [&] {
            if (itens.contains(linha[0])) return;  // the first row of a number, as a lookup of one takes it
            itens.insert(linha[0], c.deTitulo ? TItemEnviado{.SequencialTituloPagar = linha[1], .IdTituloPagarModalidade = linha[2],
                                                             .Liquidado = linha[3] > 0}
                                              : TItemEnviado{linha[1]});
        });
    }
    return itens;
}

[[noreturn]] void NaoEReferencia(const TLinhaRetorno& o, const char* campo, TColunas c, QStringView letras) {
    QString esperado = QStringLiteral("dígitos");
    if (!letras.isEmpty()) {
        QStringList uma;
        for (const QChar l : letras) uma << QString(l);
        esperado = QStringLiteral("a letra %1 e %2").arg(uma.join(QStringLiteral(" ou ")), esperado);
    }
    CampoInvalido(o, campo, c, Vista(o.Texto, c), QStringLiteral("o número de um item (%1, então brancos)").arg(esperado));
}

bool DigitoOuMaiuscula(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'); }

}  // namespace

void RecusaCampo(const TLinhaRetorno& Linha, const char* NomeCampo, TColunas Colunas, const QString& Esperado) {
    CampoInvalido(Linha, NomeCampo, Colunas, Vista(Linha.Texto, Colunas), Esperado);
}

QString TNumeroItem::SemZeros() const {
    const qsizetype zeros = std::find_if(Numero.begin(), Numero.end(), [](QChar c) { return c != u'0'; }) - Numero.begin();
    return zeros == Numero.size() ? QStringLiteral("0") : Numero.mid(zeros);
}

QString LeCodigo(const TLinhaRetorno& Linha, const char* NomeCampo, TColunas Colunas, int Minimo) {
    const QStringView texto = Vista(Linha.Texto, Colunas);
    const qsizetype largura = Colunas.Ate - Colunas.De + 1;
    const qsizetype fim = std::find_if_not(texto.begin(), texto.end(), DigitoOuMaiuscula) - texto.begin();
    const bool brancos = std::all_of(texto.begin() + fim, texto.end(), [](QChar c) { return c == u' '; });
    const qsizetype minimo = Minimo > 0 ? Minimo : largura;
    if (texto.size() != largura || !brancos || (fim > 0 && fim < minimo))
        CampoInvalido(Linha, NomeCampo, Colunas, texto, QStringLiteral("um código de dígitos e letras maiúsculas"));
    // A blank field's no code makes no text: saves 24 M of bench_return n:100000's 6,202 M at 2b40087
    return fim > 0 ? texto.left(fim).toString() : QString();
}

TNumeroItem LeNumeroItem(const TLinhaRetorno& Linha, const char* NomeCampo, TColunas Colunas, QStringView Letras, bool PodeFaltar) {
    const QStringView texto = Vista(Linha.Texto, Colunas);
    TNumeroItem n;
    qsizetype i = 0;
    if (!texto.isEmpty() && Letras.contains(texto[0])) n.Letra = texto[i++];
    const qsizetype fim = std::find_if_not(texto.begin() + i, texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) - texto.begin();
    const bool brancos = std::all_of(texto.begin() + fim, texto.end(), [](QChar c) { return c == u' '; });
    if (texto.size() != Colunas.Ate - Colunas.De + 1 || !brancos || (fim == i && !PodeFaltar))
        NaoEReferencia(Linha, NomeCampo, Colunas, Letras);
    n.Numero = texto.mid(i, fim - i).toString();
    return n;
}

// A line is printable ASCII, whose only white space is the blank.
// Blanks alone, not every kind of white space: saves 53 M of bench_return n:100000's 6,202 M at 2b40087
QStringView Aparado(const QString& Linha, TColunas Colunas) {
    QStringView campo = Vista(Linha, Colunas);
    while (!campo.isEmpty() && campo.front() == u' ') campo = campo.sliced(1);
    while (!campo.isEmpty() && campo.back() == u' ') campo.chop(1);
    return campo;
}

QString CampoBruto(const QString& Linha, TColunas Colunas) { return Vista(Linha, Colunas).toString(); }

QString Campo(const QString& Linha, TColunas Colunas) { return Aparado(Linha, Colunas).toString(); }

std::optional<TItemEnviado> LocalizaModalidadeRastreamento(const QString& Comentario, const QString& Codigo, double Banco) {
    auto modalidade = NovaQuery({"select " + Comentario + " rownum, m.id_titulo_pagar_modalidade, " +
                                     TituloLiquidado("m.sequencial_titulo_pagar"),
                                 "  from torva_fin.titulo_pagar_modalidade m",
                                 " where m.codigo_rastreamento = :codigo_rastreamento",
                                 "   and exists (select 1 from torva_fin.item_pagamento_eletronico i",
                                 "                where i.id_titulo_pagar_modalidade = m.id_titulo_pagar_modalidade" + EnviadoAoBanco + ")"});
    modalidade->ParamByName("codigo_rastreamento").SetAsString(Codigo);
    modalidade->ParamByName("banco").SetAsFloat(Banco);
    modalidade->Open();
    if (modalidade->IsEmpty()) return std::nullopt;
    return TItemEnviado{.IdTituloPagarModalidade = modalidade->FieldByName("id_titulo_pagar_modalidade").AsFloat(),
                        .Liquidado = modalidade->FieldByName("liquidado").AsInteger() > 0};
}

bool SempreProcessa(const TLeitura&) { return true; }

bool ProcessaForaDoAgendamento(const TLeitura& Leitura) { return Leitura.TipoRetorno != 1 || Leitura.Rejeitado; }

std::optional<int> TipoDoCabecalho(const TLeitura& Leitura) { return Leitura.TipoNoCabecalho; }

std::optional<int> SempreTipoPagamentos(const TLeitura&) { return 0; }

std::optional<int> TipoPelosPagamentos(const TLeitura& Leitura) { return Leitura.ComPagamento ? 0 : 1; }

QString TituloPagamentos(const TLeitura&) { return QStringLiteral("Confirmação de Pagamentos"); }

QString TituloAgendamento(const TLeitura&) { return QStringLiteral("Confirmação de Agendamento"); }

namespace {

// One reading of a file: each line checked as a record of the layout, and
// the details the reader handles answered a chunk at a time. What ends the
// answers waits for the rest of the file, whose records refuse it first.
class TLeituraDoArquivo {
public:
    TLeituraDoArquivo(const TLeitorRetorno& leitor, TArquivoAberto& arquivo, const TRespostas& resposta)
        : leitor_(leitor), a_(leitor.Arquivo), arquivo_(arquivo), resposta_(resposta), registros_(leitor, arquivo.Caminho()) {}

    TLeitura Le() {
        while (!arquivo_.Eof()) {
            const QByteArray& bytes = arquivo_.Linha();
            Linha(bytes, arquivo_.Numero());
        }
        Responde([&] { RespondePendentes(); });
        const QString& caminho = arquivo_.Caminho();
        if (arquivo_.Numero() == 0) Recusa(a_, caminho, QStringLiteral("o arquivo está vazio"));
        if (trailer_ == 0)
            Recusa(a_, caminho, QStringLiteral("a última linha (%1) não é o trailer do arquivo (registro \"%2\" %3)")
                                    .arg(arquivo_.Numero())
                                    .arg(a_.TipoTrailer, DescreveColunas(a_.TipoRegistro)));
        registros_.Fim(textoTrailer_, trailer_);
        arquivo_.ConfereInalterado();
        if (falha_) std::rethrow_exception(falha_);
        return leitura_;
    }

private:
    void Linha(const QByteArray& bytes, int numero) {
        const QString& caminho = arquivo_.Caminho();
        if (trailer_ > 0) {
            if (SobraDaTransferencia(bytes, arquivo_.Eof())) return;
            // Padding a copy left is told by its bytes, which no editor shows.
            if (const QString naoImprimiveis = BytesNaoImprimiveis(bytes); !naoImprimiveis.isEmpty())
                Recusa(a_, caminho,
                       QStringLiteral("há bytes %1 depois do trailer do arquivo, na linha %2").arg(naoImprimiveis).arg(numero));
            Recusa(a_, caminho, QStringLiteral("a linha %1 vem depois do trailer do arquivo").arg(numero));
            return;
        }
        ConfereLinha(a_, caminho, bytes, numero, arquivo_.UmCrAMais());
        if (numero == 1) {
            // Every byte is a character of the code page: only the header,
            // the trailer and the details read need their text.
            const QString cabecalho = FromWindows1252(bytes);
            banco_.texto = ConfereCabecalho(a_, caminho, cabecalho);
            Responde([&] { Abre(cabecalho); });
            return;
        }
        if (a_.BancoEmCadaRegistro) ConfereBanco(a_, caminho, bytes, numero, banco_.texto);
        if (Igual(CampoDe(bytes, a_.TipoRegistro), a_.TipoTrailer)) {
            trailer_ = numero;
            textoTrailer_ = FromWindows1252(bytes);
            return;
        }
        const TRegistro registro = registros_.Le(bytes, numero);
        Responde([&] {
            try {
                Detalhe(bytes, numero, registro);
            } catch (...) {
                RespondePendentes();  // those read before it come first, and what fails there
                throw;
            }
            if (pendentes_.size() == ItensPorConsulta) RespondePendentes();
        });
    }

    // What the header says for the answers, and the bank's codes.
    void Abre(const QString& cabecalho) {
        if (leitor_.TipoRetornoNoCabecalho.De > 0)
            leitura_.TipoNoCabecalho =
                LeDigitos({arquivo_.Caminho(), 1, cabecalho}, "TipoRetorno", leitor_.TipoRetornoNoCabecalho).toInt();
        banco_.numero = StrToFloat(banco_.texto);
        if (leitor_.CodigosDoBanco) banco_.codigos = CodigosDoBanco(banco_.numero);
    }

    // Until an answer fails; the first failure is kept for the file's end.
    template <class TPasso>
    void Responde(const TPasso& passo) {
        if (falha_) return;
        try {
            passo();
        } catch (...) {
            falha_ = std::current_exception();
        }
    }

    void Detalhe(const QByteArray& bytes, int numero, TRegistro registro) {
        if (!registro.lote && !registro.segmento) return;
        // Printable ASCII, as the line was checked, is its own text: widened
        // whole, not checked again for the code page.
        // Without the code page's check: saves 30 M of bench_return n:100000's 6,202 M at 2b40087
        linha_.resize(0);
        linha_.append(QLatin1StringView(bytes));
        const TLinhaRetorno origem{arquivo_.Caminho(), numero, linha_};
        if (registro.lote) {
            lote_ = LeLote(leitor_, origem);
            return;
        }
        if (leitor_.Ignora && leitor_.Ignora(linha_)) return;
        const TSegmentoRetorno* const segmento = registro.segmento;
        const bool semItem = leitor_.SemItem && leitor_.SemItem(linha_);
        if (semItem) ocorrencias_.fill(QString(), 5);
        else LeOcorrencias(leitor_, *segmento, origem, ocorrencias_);
        const bool pago = ocorrencias_.contains(u"00");
        leitura_.ComPagamento = leitura_.ComPagamento || pago;
        leitura_.ComDetalhe = true;
        leitura_.UltimoComPagamento = pago;
        const int id = ++tratados_;
        if (semItem) return;
        pendentes_.push_back({linha_, numero, segmento, LeReferencia(leitor_, *segmento, origem, lote_), id, lote_, ocorrencias_, pago});
    }

    // The details read since the last answers, answered: their items looked
    // up for the chunk at once.
    void RespondePendentes() {
        std::vector<TPendente> bloco;
        bloco.swap(pendentes_);
        std::vector<double> pagamentos, transferencias;
        for (const TPendente& p : bloco) {
            const TReferencia& r = p.referencia;
            if (!r.Sequencial || r.Tipo == TTipoItem::Rastreamento) continue;
            if (r.Tipo != TTipoItem::Transferencia) pagamentos.push_back(*r.Sequencial);
            if (r.Tipo == TTipoItem::Numero || (r.Tipo == TTipoItem::Transferencia && leitor_.LocalizaTransferencias))
                transferencias.push_back(*r.Sequencial);
        }
        const QHash<double, TItemEnviado> itens = ItensSemRetorno(ItemPagamento, leitor_.Comentario, pagamentos, banco_.numero);
        const QHash<double, TItemEnviado> transferidos =
            ItensSemRetorno(ItemTransferencia, leitor_.Comentario, transferencias, banco_.numero);
        for (const TPendente& p : bloco) {
            const TLinhaRetorno origem{arquivo_.Caminho(), p.numero, p.texto};
            const auto item = ItemDe(p.referencia, itens, transferidos);
            // A payment of a title settled already leaves nothing to process.
            if (p.pago && !(item && item->Liquidado)) leitura_.PagamentoAProcessar = true;
            if (!item) continue;
            const TDetalhe detalhe{origem, *p.segmento, *item, p.ocorrencias, leitura_.TipoNoCabecalho.value_or(0), banco_};
            const TVeredito veredito = Veredito(leitor_, detalhe);
            if (veredito == TVeredito::Rejeitado) leitura_.Rejeitado = true;
            resposta_({origem, *p.segmento, p.referencia, *item, p.id, p.lote, p.ocorrencias, veredito, DataDoVeredito(detalhe, veredito)});
        }
    }

    std::optional<TItemEnviado> ItemDe(const TReferencia& referencia, const QHash<double, TItemEnviado>& itens,
                                       const QHash<double, TItemEnviado>& transferidos) const {
        if (referencia.Tipo == TTipoItem::Rastreamento)
            return LocalizaModalidadeRastreamento(leitor_.Comentario, referencia.Rastreamento, banco_.numero);
        if (!referencia.Sequencial) return std::nullopt;
        const auto achado = [](const QHash<double, TItemEnviado>& de, double numero) -> std::optional<TItemEnviado> {
            const auto it = de.constFind(numero);
            return it == de.cend() ? std::nullopt : std::optional<TItemEnviado>(*it);
        };
        const double numero = *referencia.Sequencial;
        switch (referencia.Tipo) {
        case TTipoItem::Pagamento: return achado(itens, numero);
        case TTipoItem::Transferencia: return leitor_.LocalizaTransferencias ? achado(transferidos, numero) : std::nullopt;
        default: {
            // A transfer's answer never settles a title: when the number names
            // both, neither is settled.
            auto item = achado(itens, numero);
            if (item && transferidos.contains(numero)) return TItemEnviado{.Ambiguo = true};
            return item;
        }
        }
    }

    // A detail read, waiting for its item's lookup with its chunk's.
    struct TPendente {
        QString texto;
        int numero;
        const TSegmentoRetorno* segmento;
        TReferencia referencia;
        int id;
        TLoteRetorno lote;
        QStringList ocorrencias;
        bool pago;
    };

    const TLeitorRetorno& leitor_;
    const TArquivoRetorno& a_;
    TArquivoAberto& arquivo_;
    const TRespostas& resposta_;
    TRegistros registros_;
    TLeitura leitura_;
    TBancoDoArquivo banco_;
    int trailer_ = 0;  // the line of the file trailer
    QString textoTrailer_;
    TLoteRetorno lote_;
    // Its place kept from line to line: saves 34 M of bench_return n:100000's 6,202 M at 2b40087
    QString linha_;
    QStringList ocorrencias_;
    std::vector<TPendente> pendentes_;
    int tratados_ = 0;
    std::exception_ptr falha_;
};

}  // namespace

TLeitura LeRetorno(const TLeitorRetorno& Leitor, const QString& Caminho, const TRespostas& Resposta) {
    const THourglass ampulheta;
    TArquivoAberto arquivo(Caminho);
    try {
        return TLeituraDoArquivo(Leitor, arquivo, Resposta).Le();
    } catch (...) {
        // What refused the file may be what a transfer wrote while it was read.
        arquivo.ConfereInalterado();
        throw;
    }
}

void ExecutaRetorno(const TLeitorRetorno& Leitor, TF_Processar_Retorno& Form) {
    TQuery& retorno = *Form.Q_Retorno;
    Esvazia(retorno);
    TLeitura leitura;
    try {
        leitura = LeRetorno(Leitor, Form.Edit2->Text(), [&](const TRespostaRetorno& r) { AcrescentaLinha(Leitor, Form, r); });
    } catch (...) {
        // Nothing of a file refused part-way is left to settle.
        Form.b_processa->setEnabled(false);
        Esvazia(retorno);
        throw;
    }
    retorno.First();
    // The form says what the reading was only once nothing refused it.
    if (const std::optional<int> tipo = Leitor.TipoRetorno(leitura)) Form.TipoRetorno = *tipo;
    leitura.TipoRetorno = Form.TipoRetorno;
    if (Leitor.Titulo)
        if (const QString titulo = Leitor.Titulo(leitura); !titulo.isEmpty()) Form.Label8->SetCaption(titulo);
    Form.b_processa->setEnabled(Leitor.PodeProcessar(leitura));
}
