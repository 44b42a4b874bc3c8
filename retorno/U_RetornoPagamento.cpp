#include "retorno/U_RetornoPagamento.h"

#include "frame/U_RotinasBD.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/TextFile.h"
#include "platform/db/Query.h"

#include <QDate>
#include <algorithm>

namespace {

// Past the widest layout by far; a longer line is no return's.
constexpr qsizetype LinhaMaxima = 64 * 1024;

const QString LoteHeader = QStringLiteral("1"), Detalhe = QStringLiteral("3");
const TColunas CodigoBanco{1, 3}, FormaLancamento{12, 13}, SegmentoDetalhe{14, 14};
const struct {
    const char* coluna;
    TColunas colunas;
} Ocorrencias[] = {{"IR1", {231, 232}}, {"IR2", {233, 234}}, {"IR3", {235, 236}}, {"IR4", {237, 238}}, {"IR5", {239, 240}}};

QString DescreveColunas(TColunas c) {
    return c.De == c.Ate ? QStringLiteral("na coluna %1").arg(c.De) : QStringLiteral("nas colunas %1 a %2").arg(c.De).arg(c.Ate);
}

bool SoDigitos(const QString& texto) {
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

[[noreturn]] void Recusa(const TArquivoRetorno& a, const QString& caminho, const QString& problema) {
    const QString banco = a.BancoDoLeitor.isEmpty() ? QString() : QStringLiteral(" do banco ") + a.BancoDoLeitor;
    throw EInOutError(QStringLiteral("O arquivo %1 não é um retorno %2%3: %4. Escolha o arquivo de retorno que o banco enviou.")
                          .arg(caminho, a.Leiaute, banco, problema));
}

// Reads the whole file, so its last details are never lost and nothing
// is written for a file that is no return of the reader's layout and bank.
void ConfereArquivo(const TArquivoRetorno& a, const QString& caminho) {
    TTextFile arquivo;
    arquivo.Reset(caminho, LinhaMaxima);
    QString cabecalho, ultima;
    while (!arquivo.Eof()) {
        ultima = arquivo.ReadLn();
        if (arquivo.LinesRead() == 1) cabecalho = ultima;
        if (ultima.size() != a.Largura)
            Recusa(a, caminho,
                   QStringLiteral("a linha %1 tem %2 caracteres, não %3").arg(arquivo.LinesRead()).arg(ultima.size()).arg(a.Largura));
    }
    const int linhas = arquivo.LinesRead();
    arquivo.Close();
    if (linhas == 0) Recusa(a, caminho, QStringLiteral("o arquivo está vazio"));
    const auto registro = [&](const QString& tipo) {
        return QStringLiteral("registro \"%1\" %2").arg(tipo, DescreveColunas(a.TipoRegistro));
    };
    if (CampoBruto(cabecalho, a.TipoRegistro) != a.TipoCabecalho)
        Recusa(a, caminho, QStringLiteral("a linha 1 não é o cabeçalho do arquivo (%1)").arg(registro(a.TipoCabecalho)));
    const QString codigo = CampoBruto(cabecalho, a.CodigoArquivo);
    if (codigo != a.CodigoRetorno)
        Recusa(a, caminho, QStringLiteral("o cabeçalho tem \"%1\" %2, onde um retorno tem \"%3\"")
                               .arg(codigo, DescreveColunas(a.CodigoArquivo), a.CodigoRetorno));
    const QString banco = CampoBruto(cabecalho, a.Banco);
    if (!SoDigitos(banco) || (!a.BancoDoLeitor.isEmpty() && banco != a.BancoDoLeitor))
        Recusa(a, caminho, QStringLiteral("o cabeçalho tem \"%1\" como banco, %2").arg(banco, DescreveColunas(a.Banco)));
    if (linhas < 2 || CampoBruto(ultima, a.TipoRegistro) != a.TipoTrailer)
        Recusa(a, caminho, QStringLiteral("a última linha (%1) não é o trailer do arquivo (%2)").arg(linhas).arg(registro(a.TipoTrailer)));
}

// A line being read, for the messages of its fields.
struct TOrigem {
    const QString& caminho;
    int numero;
    const QString& linha;
};

[[noreturn]] void CampoInvalido(const TOrigem& o, const char* campo, TColunas c, const QString& texto, const QString& esperado) {
    throw EConvertError(QStringLiteral("Arquivo %1, linha %2: o campo %3 (%4) tem \"%5\", que não é %6. Peça ao banco um novo "
                                       "arquivo de retorno.")
                            .arg(o.caminho)
                            .arg(o.numero)
                            .arg(QLatin1String(campo), DescreveColunas(c), texto, esperado));
}

enum class TFalta { Recusada, Vazia };

// A number: ASCII digits over the field's whole width, no sign, blank or
// exponent; a field the layout may leave blank can be all blanks, no value.
QString LeDigitos(const TOrigem& o, const char* campo, TColunas c, TFalta falta = TFalta::Recusada) {
    const QString texto = CampoBruto(o.linha, c);
    const int largura = c.Ate - c.De + 1;
    if (falta == TFalta::Vazia && texto == QString(largura, u' ')) return {};
    if (texto.size() != largura || !SoDigitos(texto)) CampoInvalido(o, campo, c, texto, QStringLiteral("um número de só dígitos"));
    return texto;
}

// Digits with two implied decimals, read as whole cents.
double LeValor(const TOrigem& o, const char* campo, TColunas c) { return double(LeDigitos(o, campo, c).toLongLong()) / 100; }

// "DDMMYYYY" of a real day of the years banks' files carry.
std::optional<TDateTime> DataExata(const QString& texto) {
    if (texto.size() != 8 || !SoDigitos(texto)) return std::nullopt;
    const QDate data(texto.mid(4, 4).toInt(), texto.mid(2, 2).toInt(), texto.left(2).toInt());
    if (!data.isValid() || data.year() < 1900 || data.year() > 2099) return std::nullopt;
    return FromQDate(data);
}

TDateTime LeData(const TOrigem& o, const char* campo, TColunas c) {
    const QString texto = CampoBruto(o.linha, c);
    const auto data = DataExata(texto);
    if (!data) CampoInvalido(o, campo, c, texto, QStringLiteral("uma data DDMMAAAA"));
    return *data;
}

// Opening yields the placeholder row that fixes the columns; it goes at once.
void Esvazia(TQuery& retorno) {
    retorno.Close();
    retorno.Open();
    if (!retorno.IsEmpty()) retorno.Delete();
}

const TSegmentoRetorno* SegmentoTratado(const TLeitorRetorno& leitor, const QString& linha) {
    if (CampoBruto(linha, leitor.Arquivo.TipoRegistro) != Detalhe) return nullptr;
    const QString segmento = CampoBruto(linha, SegmentoDetalhe);
    for (const TSegmentoRetorno& s : leitor.Segmentos)
        if (segmento == s.Segmento) return leitor.Ignora && leitor.Ignora(linha) ? nullptr : &s;
    return nullptr;
}

TReferencia LeReferencia(const TLeitorRetorno& leitor, const QString& seuNumero) {
    if (!leitor.TipoAntesDoNumero) return leitor.Referencia(seuNumero);
    const bool transferencia = seuNumero.startsWith(u'T');
    TReferencia referencia = leitor.Referencia(transferencia || seuNumero.startsWith(u'D') ? seuNumero.mid(1) : seuNumero);
    if (transferencia) referencia.Tipo = TTipoItem::Transferencia;
    return referencia;
}

// Each value goes through its column's type: texts are cut to their
// width, numbers are parsed, the empty text leaves the column empty.
void Grava(TQuery& retorno, const char* coluna, const QString& texto) { retorno.FieldByName(coluna).SetAsString(texto); }

QString Le(TQuery& retorno, const char* coluna) { return retorno.FieldByName(coluna).AsString(); }

void GravaFavorecido(TQuery& retorno, const TOrigem& o, const TSegmentoRetorno& s) {
    Grava(retorno, "FORNECEDOR", Campo(o.linha, s.Fornecedor));
    Grava(retorno, "BANCO", LeDigitos(o, "BANCO", s.Banco, TFalta::Vazia));
    const bool temConta = s.BancoDaConta == 0 || retorno.FieldByName("BANCO").AsFloat() == s.BancoDaConta;
    const auto daConta = [&](TColunas colunas) { return temConta ? Campo(o.linha, colunas) : QString(); };
    Grava(retorno, "AGENCIA", daConta(s.Agencia));
    Grava(retorno, "DIGITO_AGENCIA", daConta(s.DigitoAgencia));
    Grava(retorno, "CONTA_CORRENTE", temConta && s.Conta.De > 0 ? LeDigitos(o, "CONTA_CORRENTE", s.Conta, TFalta::Vazia) : QString());
    Grava(retorno, "DIGITO_CONTA_CORRENTE", daConta(s.DigitoConta));
    // Built from what the columns kept, so leading zeros of numbers are gone.
    const QString banco = Le(retorno, "BANCO");
    Grava(retorno, "CAMPO_TOTAL",
          s.Resumo == TResumo::Conta && temConta
              ? banco + u'/' + Le(retorno, "AGENCIA") + u'-' + Le(retorno, "DIGITO_AGENCIA") + u'/' +
                    Le(retorno, "CONTA_CORRENTE") + u'-' + Le(retorno, "DIGITO_CONTA_CORRENTE")
              : banco + u'/' + Le(retorno, "FORNECEDOR"));
}

void GravaVeredito(TQuery& retorno, const TOrigem& o, TColunas pagamento, TVeredito veredito) {
    if (veredito == TVeredito::Nenhum) return;
    const bool aceito = veredito != TVeredito::Rejeitado;
    Grava(retorno, "SITUACAO", aceito ? QStringLiteral("OK") : QStringLiteral("REJEITADO"));
    if (aceito) retorno.FieldByName("DATA_PAGAMENTO").SetAsDateTime(LeData(o, "DATA_PAGAMENTO", pagamento));
    else retorno.FieldByName("DATA_PAGAMENTO").Clear();
    retorno.FieldByName("AGENDAMENTO").SetAsInteger(veredito == TVeredito::Agendado ? 1 : 0);
}

struct TDetalhe {
    const TOrigem& origem;
    const TSegmentoRetorno& segmento;
    const TReferencia& referencia;
    const TItemEnviado& item;
    int id;
    const QString& formaLancamento;
};

void PreencheLinha(const TLeitorRetorno& leitor, TQuery& retorno, const TDetalhe& d) {
    const TSegmentoRetorno& s = d.segmento;
    const TOrigem& o = d.origem;
    retorno.FieldByName("ID").SetAsInteger(d.id);
    GravaFavorecido(retorno, o, s);
    Grava(retorno, "NUMERO_PAGAMENTO", d.referencia.NumeroPagamento);
    Grava(retorno, "TIPO", QStringLiteral("D"));
    const double valor = LeValor(o, "VALOR_PAGAMENTO", s.Valor);
    retorno.FieldByName("VALOR_DOCUMENTO").SetAsFloat(valor);
    retorno.FieldByName("VALOR_PAGAMENTO").SetAsFloat(valor);
    Grava(retorno, "TIPO_DOCUMENTO", QStringLiteral("00"));
    Grava(retorno, "FORMA_PAGAMENTO", d.formaLancamento);
    QStringList ocorrencias;
    for (const auto& ir : Ocorrencias) {
        ocorrencias << Campo(o.linha, ir.colunas);
        Grava(retorno, ir.coluna, ocorrencias.last());
    }
    Grava(retorno, "NUMERO_TITULO", FloatToStr(d.item.SequencialTituloPagar));
    retorno.FieldByName("ID_TITULO_PAGAR_MODALIDADE").SetAsFloat(d.item.IdTituloPagarModalidade);

    if (const auto vencimento = DataExata(CampoBruto(o.linha, s.Vencimento)))
        retorno.FieldByName("DATA_VENCIMENTO").SetAsDateTime(*vencimento);
    const QString pagamento = Campo(o.linha, s.Pagamento);
    GravaVeredito(retorno, o, s.Pagamento, leitor.Veredito(pagamento, ocorrencias));
    Grava(retorno, "CODIGO_BANCO", LeDigitos(o, "CODIGO_BANCO", CodigoBanco));
}

void AcrescentaLinha(const TLeitorRetorno& leitor, TQuery& retorno, const TDetalhe& detalhe) {
    retorno.Append();
    try {
        PreencheLinha(leitor, retorno, detalhe);
        retorno.Post();
    } catch (...) {
        retorno.Cancel();
        throw;
    }
}

}  // namespace

QString CampoBruto(const QString& Linha, TColunas Colunas) {
    if (Colunas.De <= 0) return {};
    return Linha.mid(Colunas.De - 1, Colunas.Ate - Colunas.De + 1);
}

QString Campo(const QString& Linha, TColunas Colunas) { return CampoBruto(Linha, Colunas).trimmed(); }

std::optional<TItemEnviado> LocalizaItemPagamento(const QString& Comentario, double Sequencial) {
    auto item = NovaQuery({"select " + Comentario + " rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade",
                           "  from torva_fin.item_pagamento_eletronico",
                           " where sequencial_item_pagamento = :sequencial and (retorno <> 'O' or retorno is null)"});
    item->ParamByName("sequencial").SetAsFloat(Sequencial);
    item->Open();
    if (item->IsEmpty()) return std::nullopt;
    return TItemEnviado{item->FieldByName("sequencial_titulo_pagar").AsFloat(),
                        item->FieldByName("id_titulo_pagar_modalidade").AsFloat()};
}

void ExecutaRetorno(const TLeitorRetorno& Leitor, TF_Processar_Retorno& Form) {
    TQuery& retorno = *Form.Q_Retorno;
    Esvazia(retorno);
    const QString caminho = Form.Edit2->Text();
    ConfereArquivo(Leitor.Arquivo, caminho);
    Form.repaint();
    if (Leitor.AposContagem) Leitor.AposContagem(Form);

    TTextFile arquivo;
    arquivo.Reset(caminho, LinhaMaxima);
    QString formaLancamento;
    for (int tratados = 0; !arquivo.Eof();) {
        const QString linha = arquivo.ReadLn();
        const TOrigem origem{caminho, arquivo.LinesRead(), linha};
        if (Campo(linha, Leitor.Arquivo.TipoRegistro) == LoteHeader) {
            formaLancamento = LeDigitos(origem, "FORMA_PAGAMENTO", FormaLancamento);
            continue;
        }
        const TSegmentoRetorno* segmento = SegmentoTratado(Leitor, linha);
        if (!segmento) continue;
        const TReferencia referencia = LeReferencia(Leitor, Campo(linha, segmento->SeuNumero));
        if (referencia.Sequencial && referencia.Tipo == TTipoItem::Pagamento)
            if (const auto item = LocalizaItemPagamento(Leitor.Comentario, *referencia.Sequencial))
                AcrescentaLinha(Leitor, retorno, {origem, *segmento, referencia, *item, tratados + 1, formaLancamento});
        ++tratados;
    }
    arquivo.Close();
    retorno.First();
    if (Leitor.AoFim) Leitor.AoFim(Form);
}
