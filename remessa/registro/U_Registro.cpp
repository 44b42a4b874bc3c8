#include "remessa/registro/U_Registro.h"

#include "frame/CheckCGC.h"
#include "frame/CheckCPF.h"
#include "frame/U_RotinasBD.h"
#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>

namespace {

// 07/10/1997, the first day of the due-date factor, and 22/02/2025, when the
// factor, at 9999 the day before, starts again at 1000.
constexpr int DiaBaseFator = 35710;
constexpr int DiasAteRecomeco = 10000;
constexpr int FatorRecomeco = 1000;
constexpr int FatoresPorCiclo = 9000;

bool LetraOuDigito(QChar ch) { return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z'); }

QChar MaiusculaAZ(QChar ch) { return ch >= u'a' && ch <= u'z' ? QChar(ch.unicode() - u'a' + u'A') : ch; }

QString MaiusculasAZ(QString texto) {
    for (QChar& ch : texto) ch = MaiusculaAZ(ch);
    return texto;
}

// A whole number's digits, however large: never a floating text ("1,2E20").
QString TextoInteiro(double valor) {
    if (std::fabs(valor) < 1e15) return QString::number(qint64(RoundTo(valor, 0)));
    return QString::number(valor, 'f', 0);
}

bool TextoFlutuante(const QString& texto) {
    return texto.contains(u'E') && std::all_of(texto.begin(), texto.end(), [](QChar ch) {
               return (ch >= u'0' && ch <= u'9') || ch == u',' || ch == u'E' || ch == u'+' || ch == u'-';
           });
}

}  // namespace

QString TextoDaColuna(const TField& campo) {
    const QString texto = campo.AsString();
    if (!TextoFlutuante(texto)) return texto;
    const double valor = campo.AsFloat();
    return std::isfinite(valor) && valor == std::floor(valor) ? TextoInteiro(valor) : texto;
}

namespace {

// The sources find their columns by TFieldRef: saves 812 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
TFonteCampo Coluna(TQuery& (TContextoRegistro::*consulta)() const, const QString& coluna) {
    return {[consulta, campo = TFieldRef(coluna)](const TContextoRegistro& c) -> TValorCampo {
                return TextoDaColuna(campo.In((c.*consulta)()));
            },
            coluna.toUpper(), {}, {{consulta, coluna}}};
}

TNumeroCampo NumeroDe(TQuery& (TContextoRegistro::*consulta)() const, const QString& coluna) {
    return {[consulta, campo = TFieldRef(coluna)](const TContextoRegistro& c) { return campo.In((c.*consulta)()).AsFloat(); },
            coluna.toUpper(), {}, {{consulta, coluna}}};
}

TColunasLidas DoItem(std::initializer_list<QString> colunas) {
    TColunasLidas lidas;
    for (const QString& coluna : colunas) lidas.push_back({&TContextoRegistro::Arquivo, coluna});
    return lidas;
}

TColunasLidas Juntas(TColunasLidas colunas, const TColunasLidas& mais) {
    colunas.insert(colunas.end(), mais.begin(), mais.end());
    return colunas;
}

}  // namespace

qint64 EmCentavos(double Valor) {
    const double centavos = Valor * 100;
    // From 10^15 cents on a double holds no fraction of a cent to round.
    return std::llround(std::fabs(centavos) < 1e15 ? RoundTo(centavos, 0) : centavos);
}

namespace {

// The text at the end of `destino`, zeros before it or blanks after it up to
// the width; a longer text whole.
void AnexaPreenchido(QString& destino, QStringView texto, int largura, TPasso::TAcao preenchimento) {
    const qsizetype falta = std::max<qsizetype>(0, largura - texto.size());
    if (preenchimento == TPasso::Zeros) destino.resize(destino.size() + falta, u'0');
    destino.append(texto);
    if (preenchimento == TPasso::Brancos) destino.resize(destino.size() + falta, u' ');
}

QString Preenchido(QStringView texto, int largura, TPasso::TAcao preenchimento) {
    QString r;
    r.reserve(std::max<qsizetype>(largura, texto.size()));
    AnexaPreenchido(r, texto, largura, preenchimento);
    return r;
}

bool Preenchimento(const TPasso& p) { return p.Acao == TPasso::Zeros || p.Acao == TPasso::Brancos; }

// A fill step's width: its own, or the field's.
int LarguraDe(const TPasso& p, int largura) { return p.N ? p.N : largura; }

QString Aplica(QString valor, std::span<const TPasso> passos, int largura) {
    bool maiusculas = false;
    for (const TPasso& p : passos) {
        switch (p.Acao) {
        case TPasso::Primeiros: valor.truncate(p.N); break;
        case TPasso::Maiusculas:
            valor = MaiusculasAZ(std::move(valor));
            maiusculas = true;
            break;
        case TPasso::SemAcentos:
            // Banks read an upper-cased field as capitals only, so the
            // letters the accents leave are upper-cased as well. Nothing
            // stays nothing: the routine's blank for it would end a number.
            if (!valor.isEmpty()) valor = RemoveAcentos(valor);
            if (maiusculas) valor = MaiusculasAZ(std::move(valor));
            break;
        case TPasso::SoDigitos: valor = SoNumeros(valor); break;
        case TPasso::SoLetrasEDigitos:
            valor.removeIf([](QChar ch) { return !LetraOuDigito(ch); });
            break;
        case TPasso::SemZerosAMais: {
            qsizetype zeros = 0;
            while (zeros < valor.size() - largura && valor[zeros] == u'0') ++zeros;
            valor.remove(0, zeros);
            break;
        }
        case TPasso::Zeros:
        case TPasso::Brancos: valor = Preenchido(valor, LarguraDe(p, largura), p.Acao); break;
        }
    }
    return valor;
}

}  // namespace

QString PreencheZeros(const QString& Texto, int Largura) { return Preenchido(Texto, Largura, TPasso::Zeros); }

QString PreencheBrancos(const QString& Texto, int Largura) { return Preenchido(Texto, Largura, TPasso::Brancos); }

TPasso Primeiros(int n) { return {TPasso::Primeiros, n}; }
TPasso ComZerosAte(int largura) { return {TPasso::Zeros, largura}; }
TPasso ComBrancosAte(int largura) { return {TPasso::Brancos, largura}; }

QString AplicaPassos(QString valor, const std::vector<TPasso>& passos, int largura) {
    return Aplica(std::move(valor), passos, largura);
}

namespace {

bool Sobrepoe(const TCampo& a, const TCampo& b) { return a.Pos < b.Pos + b.Len && b.Pos < a.Pos + a.Len; }

bool SobrepoeAlgum(const TCampo& campo, const TTabelaCampos* const* de, const TTabelaCampos* const* ate) {
    for (; de != ate; ++de)
        for (const TCampo& outro : **de)
            if (Sobrepoe(campo, outro)) return true;
    return false;
}

// The fields of the tables with the differences in their places, by column.
std::vector<const TCampo*> ComDiferencas(const std::vector<const TTabelaCampos*>& tabelas,
                                                const TDiferencas& diferencas) {
    std::vector<const TCampo*> campos;
    for (const TTabelaCampos* tabela : tabelas)
        for (const TCampo& campo : *tabela)
            if (!SobrepoeAlgum(campo, diferencas.data(), diferencas.data() + diferencas.size())) campos.push_back(&campo);
    for (auto d = diferencas.data(); d != diferencas.data() + diferencas.size(); ++d)
        for (const TCampo& campo : **d)
            if (!SobrepoeAlgum(campo, d + 1, diferencas.data() + diferencas.size())) campos.push_back(&campo);
    std::stable_sort(campos.begin(), campos.end(),
                     [](const TCampo* a, const TCampo* b) { return a->Pos < b->Pos; });
    return campos;
}

// The field's kind, or its last fill's: zeros for digits, blanks for text.
TTipoCampo TipoResolvido(const TCampo& campo) {
    if (campo.Tipo.Classe != TTipoCampo::PeloPreenchimento) return campo.Tipo;
    for (auto p = campo.Passos.rbegin(); p != campo.Passos.rend(); ++p) {
        if (p->Acao == TPasso::Zeros) return {TTipoCampo::Digitos};
        if (p->Acao == TPasso::Brancos) return Alfa;
    }
    return Alfa;
}

// The field's text at the end of the line. A text field goes out as banks
// read text: accents, cedilla and quotes through RemoveAcentos, as every
// layout's text steps take them; nothing stays nothing. What the source
// refuses in its value comes back.
QString EscreveCampo(QString& linha, const TContextoRegistro& c, const TCampo& campo, const TTipoCampo& tipo) {
    TValorCampo valor = campo.Fonte(c);
    if (!valor) return std::move(valor.Recusa);
    // A last fill goes straight into the line: saves 811 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    std::span<const TPasso> passos = campo.Passos;
    const TPasso* const fim = !passos.empty() && Preenchimento(passos.back()) ? &passos.back() : nullptr;
    if (fim) passos = passos.first(passos.size() - 1);
    QString texto = Aplica(std::move(*valor), passos, campo.Len);
    if (tipo.Classe == TTipoCampo::Texto && !texto.isEmpty()) texto = RemoveAcentos(texto);
    if (fim) AnexaPreenchido(linha, texto, LarguraDe(*fim, campo.Len), fim->Acao);
    else linha += texto;
    return std::move(valor.Recusa);
}

}  // namespace

std::vector<TCampoEscrito> CamposEscritos(const TLeiauteRegistro& leiaute) {
    std::vector<TCampoEscrito> campos;
    for (const TCampo* campo : ComDiferencas(leiaute.Tabelas, leiaute.Diferencas))
        campos.push_back({campo->Pos, campo->Len, TipoResolvido(*campo), campo->Fonte.Nome()});
    return campos;
}

namespace {

// The record of the fields, which declare its columns one after the other,
// with each field checked as built.
TRegistroMontado Monta(const TContextoRegistro& c, const TLeiauteRegistro& leiaute, const std::vector<const TCampo*>& campos) {
    TRegistroMontado registro{{}, &leiaute, {}};
    QString& linha = registro.Linha;
    linha.reserve(leiaute.Largura);
    for (const TCampo* campo : campos) {
        const TTipoCampo tipo = TipoResolvido(*campo);
        const qsizetype inicio = linha.size();
        QString defeito = EscreveCampo(linha, c, *campo, tipo);
        if (defeito.isEmpty()) defeito = DefeitoDoValor(campo->Len, tipo, QStringView(linha).sliced(inicio));
        if (!defeito.isEmpty())
            registro.Falhas.push_back({{campo->Pos, campo->Len, tipo, campo->Fonte.Nome()}, std::move(defeito)});
    }
    return registro;
}

// What keeps the fields from declaring columns 1 to the width one after the other, or nothing.
std::optional<std::string> FalhaDeCobertura(int largura, const std::vector<const TCampo*>& campos) {
    int coluna = 1;
    for (const TCampo* campo : campos) {
        if (campo->Pos != coluna || campo->Len <= 0)
            return "a field at column " + std::to_string(campo->Pos) + " where column " + std::to_string(coluna) +
                   " was due";
        coluna += campo->Len;
    }
    if (coluna != largura + 1) return "declared up to column " + std::to_string(coluna - 1);
    return std::nullopt;
}

std::string Onde(const std::source_location& declaracao) {
    return std::string(declaracao.file_name()) + ":" + std::to_string(declaracao.line());
}

std::vector<const TRegistro*>& Registros() {
    static std::vector<const TRegistro*> registros;
    return registros;
}

}  // namespace

TRegistro::TRegistro(int largura, std::vector<TParte> partes, TDiferencas diferencas, std::source_location declaracao)
    : largura_(largura), partes_(std::move(partes)), diferencas_(std::move(diferencas)), declaracao_(declaracao) {
    size_t quantas = 1;
    for (const TParte& parte : partes_) quantas *= parte.Alternativas.size();
    combinacoes_.reserve(quantas);
    // Combination n takes, part by part, the digit of n whose base is the
    // number of the part's alternatives, the first part's the most significant.
    for (size_t n = 0; n < quantas; ++n) {
        std::vector<const TTabelaCampos*> tabelas;
        TDiferencas todas = diferencas_;
        size_t resto = n, base = quantas;
        for (const TParte& parte : partes_) {
            base /= parte.Alternativas.size();
            const TAlternativa& alternativa = parte.Alternativas[resto / base];
            resto %= base;
            tabelas.insert(tabelas.end(), alternativa.Tabelas.begin(), alternativa.Tabelas.end());
            todas.insert(todas.end(), alternativa.Diferencas.begin(), alternativa.Diferencas.end());
        }
        std::vector<const TCampo*> campos = ComDiferencas(tabelas, todas);
        combinacoes_.push_back({{largura, std::move(tabelas), std::move(todas)}, std::move(campos)});
    }
    if (const std::optional<std::string> falha = Falha())
        throw std::logic_error("Record of " + std::to_string(largura) + " columns declared at " + Onde(declaracao) + ": " +
                               *falha);
    Registros().push_back(this);
}

TRegistro::~TRegistro() { std::erase(Registros(), this); }

std::optional<std::string> TRegistro::Falha() const {
    for (const TParte& parte : partes_)
        if (parte.Alternativas.size() > 1 && !parte.Escolha) return "a choice without its rule";
    if (combinacoes_.empty()) return "a choice of no alternative";
    for (const TCombinacao& combinacao : combinacoes_)
        if (std::optional<std::string> falha = FalhaDeCobertura(largura_, combinacao.Campos)) return falha;
    return std::nullopt;
}

const std::vector<const TRegistro*>& TRegistro::Declarados() { return Registros(); }

TRegistroMontado TRegistro::operator()(const TContextoRegistro& c) const {
    const TCombinacao& escrita = Escolhida(c);
    return Monta(c, escrita.Leiaute, escrita.Campos);
}

const TRegistro::TCombinacao& TRegistro::Escolhida(const TContextoRegistro& c) const {
    size_t combinacao = 0;
    for (const TParte& parte : partes_) {
        const size_t escolhida = parte.Escolha ? parte.Escolha(c) : 0;
        if (escolhida >= parte.Alternativas.size())
            throw std::logic_error("The record declared at " + Onde(declaracao_) + " chose an alternative it does not declare");
        combinacao = combinacao * parte.Alternativas.size() + escolhida;
    }
    return combinacoes_[combinacao];
}

TFonteCampo Fixo(const QString& texto) {
    return [texto](const TContextoRegistro&) -> TValorCampo { return texto; };
}

TFonteCampo Nada() {
    return [](const TContextoRegistro&) -> TValorCampo { return std::nullopt; };
}

TFonteCampo DoArquivo(const QString& coluna) { return Coluna(&TContextoRegistro::Arquivo, coluna); }
TFonteCampo DoLote(const QString& coluna) { return Coluna(&TContextoRegistro::Lote, coluna); }
TFonteCampo DoPagamento(const QString& coluna) { return Coluna(&TContextoRegistro::Pagamento, coluna); }
TFonteCampo DoParametro(const QString& coluna) { return Coluna(&TContextoRegistro::Parametro, coluna); }

TNumeroCampo NumeroDoArquivo(const QString& coluna) { return NumeroDe(&TContextoRegistro::Arquivo, coluna); }
TNumeroCampo NumeroDoLote(const QString& coluna) { return NumeroDe(&TContextoRegistro::Lote, coluna); }
TNumeroCampo NumeroDoPagamento(const QString& coluna) { return NumeroDe(&TContextoRegistro::Pagamento, coluna); }
TNumeroCampo NumeroDoParametro(const QString& coluna) { return NumeroDe(&TContextoRegistro::Parametro, coluna); }

TFonteCampo Inteiro(TNumeroCampo numero) {
    const QString nome = numero.Nome();
    const TColunasLidas colunas = numero.Colunas();
    return {[numero = std::move(numero)](const TContextoRegistro& c) -> TValorCampo {
                return TextoInteiro(numero(c));
            },
            nome, {}, colunas};
}

TFonteCampo Centavos(TNumeroCampo valor, int digitos) {
    const QString nome = valor.Nome();
    const TColunasLidas colunas = valor.Colunas();
    return {[valor = std::move(valor), digitos](const TContextoRegistro& c) -> TValorCampo {
                return PreencheZeros(QString::number(EmCentavos(valor(c))), digitos);
            },
            nome, {}, colunas};
}

TFonteCampo SomaEmCentavos(qint64 TContextoRegistro::*soma) {
    return [soma](const TContextoRegistro& c) -> TValorCampo { return QString::number(c.*soma); };
}

TFonteCampo Data(TNumeroCampo data, const QString& mascara) {
    const QString nome = data.Nome();
    const TColunasLidas colunas = data.Colunas();
    const bool doisDigitos = mascara.count(u'y') == 2;
    return {[data = std::move(data), mascara, doisDigitos](const TContextoRegistro& c) -> TValorCampo {
                const TDateTime dia = data(c);
                TValorCampo valor = FormatDateTime(mascara, dia);
                // Two digits read back as a year of 2000 to 2099.
                if (doisDigitos) {
                    const int ano = DecodeDate(dia).year;
                    if (ano < 2000 || ano > 2099)
                        valor.Recusa = QStringLiteral("o ano %1 não cabe em dois dígitos: só vão ao banco os anos de 2000 a 2099").arg(ano);
                }
                return valor;
            },
            nome, {}, colunas};
}

TFonteCampo Trecho(TFonteCampo fonte, int de, int quantos) {
    const QString nome = fonte.Nome();
    const TColunasLidas colunas = fonte.Colunas();
    return {[fonte = std::move(fonte), de, quantos](const TContextoRegistro& c) -> TValorCampo {
                TValorCampo texto = fonte(c);
                if (texto) *texto = texto->mid(de - 1, quantos);
                return texto;
            },
            nome, {}, colunas};
}

TFonteCampo Aplicado(TFonteCampo fonte, std::function<QString(const QString&)> rotina) {
    const QString nome = fonte.Nome();
    const TColunasLidas colunas = fonte.Colunas();
    return {[fonte = std::move(fonte), rotina = std::move(rotina)](const TContextoRegistro& c) -> TValorCampo {
                TValorCampo texto = fonte(c);
                if (texto) *texto = rotina(*texto);
                return texto;
            },
            nome, {}, colunas};
}

TFonteCampo Se(std::function<bool(const TContextoRegistro&)> condicao, TFonteCampo sim, TFonteCampo nao) {
    // The field is named by what either source may read.
    QStringList nomes;
    for (const QString& nome : {sim.Nome(), nao.Nome()})
        if (!nome.isEmpty() && !nomes.contains(nome)) nomes << nome;
    const TColunasLidas colunas = Juntas(sim.Colunas(), nao.Colunas());
    const auto escolhida = [condicao = std::move(condicao), sim = std::move(sim), nao = std::move(nao)](
                               const TContextoRegistro& c) -> const TFonteCampo& { return condicao(c) ? sim : nao; };
    return {[escolhida](const TContextoRegistro& c) { return escolhida(c)(c); }, nomes.join(QStringLiteral(" ou ")),
            [escolhida](const TContextoRegistro& c) { return escolhida(c).Lido(c); }, colunas};
}

TFonteCampo TipoPessoa(const QString& coluna) {
    return {[campo = TFieldRef(coluna)](const TContextoRegistro& c) -> TValorCampo {
                return campo.In(c.Arquivo()).AsString() == u"F" ? QStringLiteral("1") : QStringLiteral("2");
            },
            coluna.toUpper(), {}, DoItem({coluna})};
}

namespace {

// True for a person, false for a company, nothing for a kind no layout knows.
std::optional<bool> PessoaFisica(const TContextoRegistro& c, const TFieldRef& tipo) {
    const QString valor = tipo.In(c.Arquivo()).AsString();
    if (valor == u"F") return true;
    if (valor == u"J") return false;
    return std::nullopt;
}

// The document's characters, as the file writes them for its kind (11 for
// a CPF, 14 for a CNPJ, without zeros before them past that width, with
// zeros up to it), when they are a valid document of that kind.
std::optional<QString> NumeroDoTipo(const QString& caracteres, bool fisica) {
    const int largura = fisica ? 11 : 14;
    QString numero = caracteres;
    qsizetype zeros = 0;
    while (zeros < numero.size() && numero[zeros] == u'0') ++zeros;
    if (numero.size() - zeros <= largura) numero = PreencheZeros(numero.mid(zeros), largura);
    if (fisica ? TCheckCPF().ValidaNumero(numero) : TCheckCGC().ValidaNumero(numero)) return numero;
    return std::nullopt;
}

// A document of zeros is the field's to tell.
bool SemDocumento(const std::optional<QString>& caracteres) { return caracteres && AllZeros(*caracteres); }

// The document as the file writes it for its kind, refused unless it is a valid one.
TValorCampo DocumentoDoTipo(const QString& documento, bool fisica) {
    const std::optional<QString> caracteres = DocumentoSemPontuacao(documento);
    TValorCampo escrito = caracteres.value_or(documento);
    if (SemDocumento(caracteres)) return escrito;
    if (const std::optional<QString> numero = caracteres ? NumeroDoTipo(*caracteres, fisica) : std::nullopt) *escrito = *numero;
    else
        escrito.Recusa = (fisica ? QStringLiteral("o CPF/CNPJ \"%1\" não é um CPF válido, de 11 dígitos, como o"
                                                  " arquivo o escreve para a pessoa física")
                                 : QStringLiteral("o CPF/CNPJ \"%1\" não é um CNPJ válido, de 14 caracteres, como o"
                                                  " arquivo o escreve para a pessoa jurídica"))
                             .arg(documento);
    return escrito;
}

}  // namespace

TFonteCampo TipoPessoaDoPagado(const QString& coluna) {
    return {[campo = TFieldRef(coluna)](const TContextoRegistro& c) -> TValorCampo {
                const std::optional<bool> fisica = PessoaFisica(c, campo);
                TValorCampo valor = fisica.value_or(false) ? QStringLiteral("1") : QStringLiteral("2");
                if (!fisica)
                    valor.Recusa = QStringLiteral("o tipo de pessoa \"%1\" não é F (pessoa física) nem J (pessoa jurídica):"
                                                  " corrija o cadastro do favorecido")
                                       .arg(campo.In(c.Arquivo()).AsString());
                return valor;
            },
            coluna.toUpper(), {}, DoItem({coluna})};
}

std::optional<QString> DocumentoSemPontuacao(const QString& Documento) {
    // Written in place, not appended character by character: saves 80 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    QString caracteres(Documento.size(), Qt::Uninitialized);
    QChar* fim = caracteres.data();
    for (const QChar ch : Documento) {
        if (ch == u' ' || ch == u'.' || ch == u'/' || ch == u'-') continue;
        if (!LetraOuDigito(ch)) return std::nullopt;
        *fim++ = MaiusculaAZ(ch);
    }
    caracteres.truncate(fim - caracteres.constData());
    return caracteres;
}

TFonteCampo DocumentoDoPagado(TFonteCampo documento, const QString& colunaTipo) {
    const QString nome = documento.Nome();
    const TColunasLidas colunas = Juntas(documento.Colunas(), DoItem({colunaTipo}));
    return {[documento = std::move(documento), tipo = TFieldRef(colunaTipo)](const TContextoRegistro& c) -> TValorCampo {
                TValorCampo valor = documento(c);
                if (!valor || !valor.Recusa.isEmpty()) return valor;
                // A kind no layout knows is the kind's field to tell.
                if (const std::optional<bool> fisica = PessoaFisica(c, tipo)) return DocumentoDoTipo(*valor, *fisica);
                return DocumentoSemPontuacao(*valor).value_or(*valor);
            },
            nome, {}, colunas};
}

TFonteCampo ComDocumentoDoPagado(TFonteCampo texto, TFonteCampo documento, const QString& colunaTipo) {
    constexpr int Largura = 14;
    const QString nome = texto.Nome();
    TFonteCampo escrito = DocumentoDoPagado(std::move(documento), colunaTipo);
    const TColunasLidas colunas = Juntas(texto.Colunas(), escrito.Colunas());
    return {[texto = std::move(texto), escrito = std::move(escrito)](const TContextoRegistro& c) -> TValorCampo {
                TValorCampo valor = texto(c);
                if (!valor || !valor.Recusa.isEmpty()) return valor;
                const TValorCampo documento = escrito(c);
                if (!documento || !documento.Recusa.isEmpty() || AllZeros(*documento)) return valor;
                const QString esperado = PreencheZeros(*documento, Largura);
                if (!valor->startsWith(esperado))
                    valor.Recusa = QStringLiteral("os %1 primeiros caracteres, \"%2\", não são o CPF/CNPJ do favorecido,"
                                                  " \"%3\", como o arquivo o escreve: o banco pagaria a outro; a consulta"
                                                  " do host deve escrevê-lo com as letras do CNPJ")
                                       .arg(Largura)
                                       .arg(valor->left(Largura), esperado);
                return valor;
            },
            nome, {}, colunas};
}

TFonteCampo DocumentoDoContribuinte(TFonteCampo documento) {
    const QString nome = documento.Nome();
    const TColunasLidas colunas = documento.Colunas();
    return {[documento = std::move(documento)](const TContextoRegistro& c) -> TValorCampo {
                TValorCampo valor = documento(c);
                if (!valor || !valor.Recusa.isEmpty()) return valor;
                const std::optional<QString> caracteres = DocumentoSemPontuacao(*valor);
                if (SemDocumento(caracteres)) return *caracteres;
                if (caracteres)
                    for (const bool fisica : {true, false})
                        if (std::optional<QString> numero = NumeroDoTipo(*caracteres, fisica)) return *numero;
                TValorCampo recusado = caracteres.value_or(*valor);
                recusado.Recusa = QStringLiteral("o CPF/CNPJ \"%1\" do contribuinte não é um CPF nem um CNPJ válido").arg(*valor);
                return recusado;
            },
            nome, {}, colunas};
}

TFonteCampo DocumentoDaEmpresa(TFonteCampo documento) {
    return Aplicado(std::move(documento), [](const QString& texto) { return DocumentoSemPontuacao(texto).value_or(texto); });
}

TFonteCampo SeuNumero() {
    return {[tipo = TFieldRef(QStringLiteral("tipo")), item = TFieldRef(QStringLiteral("sequencial_item_pagamento"))](
                const TContextoRegistro& c) -> TValorCampo {
                TQuery& a = c.Arquivo();
                return (tipo.In(a).AsString() + TextoDaColuna(item.In(a))).trimmed();
            },
            QStringLiteral("TIPO e SEQUENCIAL_ITEM_PAGAMENTO"), {}, DoItem({"tipo", "sequencial_item_pagamento"})};
}

int FatorVencimento(TDateTime Vencimento) {
    const int dias = int(std::floor(Vencimento)) - DiaBaseFator;
    if (dias < DiasAteRecomeco) return dias;
    return (dias - DiasAteRecomeco) % FatoresPorCiclo + FatorRecomeco;
}

namespace {

// The code but its check digit, which goes where the 0 after currency 9
// stands: the payee's bank, the factor, the amount and the free field.
QString CodigoSemDigito(TQuery& a, const QString& fator, double valor) {
    static const TFieldRef banco(QStringLiteral("codigo_banco_fornecedor")), campoLivre(QStringLiteral("campo_livre"));
    return PreencheZeros(banco.In(a).AsString(), 3) + QStringLiteral("90") + PreencheZeros(fator, 4) +
           PreencheZeros(QString::number(EmCentavos(valor)), 10) +
           PreencheBrancos(MaiusculasAZ(RemoveAcentos(campoLivre.In(a).AsString())), 25);
}

const TFieldRef ValorDocumento(QStringLiteral("valor_documento")), FatorArmazenado(QStringLiteral("fator_vencimento"));

// What the code but its check digit reads, with the stored factor and amount.
TColunasLidas ColunasDoCodigo() { return DoItem({"codigo_banco_fornecedor", "campo_livre", "valor_documento", "fator_vencimento"}); }

}  // namespace

TFonteCampo FonteCodigoBarras(const char* vencimento) {
    return {[vencimento = TFieldRef(QLatin1String(vencimento)), bruto = TFieldRef(QStringLiteral("valor_bruto"))](
                const TContextoRegistro& c) -> TValorCampo {
                TQuery& a = c.Arquivo();
                const double documento = ValorDocumento.In(a).AsFloat();
                const QString codigo =
                    documento != 0
                        ? CodigoSemDigito(a, FatorArmazenado.In(a).AsString(), documento)
                        : CodigoSemDigito(a, QString::number(FatorVencimento(vencimento.In(a).AsDateTime())), bruto.In(a).AsFloat());
                // The bank checks the digit of the code as assembled, whatever the one stored says.
                return codigo.left(4) + QString::number(DVCodigoBarras(codigo)) + codigo.mid(5);
            },
            QStringLiteral("código de barras"), {},
            Juntas(DoItem({QLatin1String(vencimento), "valor_bruto"}), ColunasDoCodigo())};
}

TFonteCampo DigitoCodigoBarras() {
    return {[](const TContextoRegistro& c) -> TValorCampo {
                TQuery& a = c.Arquivo();
                return QString::number(
                    DVCodigoBarras(CodigoSemDigito(a, FatorArmazenado.In(a).AsString(), ValorDocumento.In(a).AsFloat())));
            },
            QStringLiteral("dígito do código de barras"), {}, ColunasDoCodigo()};
}
