#include "hostsim/BancoSemLotes.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "retorno/U_ProcessarRetornoBradesco.h"
#include "retorno/U_ProcessarRetornoSafra.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

using TMarcas = std::vector<std::pair<TColunas, QString>>;

enum class TDesfecho { Pago, Agendado, Recusado };

struct TJulgamento {
    TDesfecho desfecho;
    QString motivo{};  // of a refusal
};

// What a layout's remittance states of its items, and where.
struct TLeiauteRemessa {
    int largura;
    TMarcas cabecalho;  // what tells its header
    TColunas tipoRegistro;
    QString tipoDetalhe;
    TColunas valor, data;
    QString formatoData;  // "yyyymmdd" or "ddmmyy", of the years 2000
    TColunas modalidade;
    QString doc;  // the modality of a DOC
};

struct TLeiauteProprio;
using TDetalhe = QString (*)(const TLeiauteProprio&, const QString& enviado, const TJulgamento&, TDateTime processamento);

// A layout the bank answers: its remittance, the reader of its return, what
// marks a return's header and how a detail is answered.
struct TLeiauteProprio {
    TLeiauteRemessa remessa;
    const TLeitorRetorno& (*leitor)();
    QString codigoRetorno;  // in the reader's CodigoArquivo
    TMarcas cabecalho;
    TColunas dataProcessamento;
    QString formatoProcessamento;
    TColunas horaProcessamento;
    TDetalhe detalhe;
};

void Substitui(QString& linha, TColunas colunas, const QString& texto) {
    if (colunas.De <= 0) return;
    const int largura = colunas.Ate - colunas.De + 1;
    linha.replace(colunas.De - 1, largura, texto.leftJustified(largura, u' ', true));
}

bool SoDigitos(const QString& texto) {
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString Zeros(TColunas colunas) { return QString(colunas.Ate - colunas.De + 1, u'0'); }

// A field moved to columns of another width keeps its value: a number
// gains or loses leading zeros, a text trailing blanks.
void Copia(QString& linha, TColunas para, const QString& enviado, TColunas de) {
    if (para.De <= 0) return;
    const QString texto = CampoBruto(enviado, de);
    const int largura = para.Ate - para.De + 1;
    Substitui(linha, para, SoDigitos(texto) ? texto.right(largura).rightJustified(largura, u'0') : texto);
}

std::optional<TDateTime> DataDoArquivo(const QString& texto, const QString& formato) {
    const bool oito = formato == u"yyyymmdd";
    if (texto.size() != formato.size() || !SoDigitos(texto)) return std::nullopt;
    const QDate data = oito ? QDate(texto.left(4).toInt(), texto.mid(4, 2).toInt(), texto.mid(6, 2).toInt())
                            : QDate(2000 + texto.mid(4, 2).toInt(), texto.mid(2, 2).toInt(), texto.left(2).toInt());
    if (!data.isValid()) return std::nullopt;
    return FromQDate(data);
}

TJulgamento Julga(const TLeiauteRemessa& r, const QString& enviado, TDateTime processamento, TResposta resposta) {
    if (Campo(enviado, r.modalidade) == r.doc) return {TDesfecho::Recusado, QStringLiteral("AD")};
    if (Campo(enviado, r.valor).toLongLong() == 0) return {TDesfecho::Recusado, QStringLiteral("AR")};
    const auto data = DataDoArquivo(Campo(enviado, r.data), r.formatoData);
    if (!data || *data < DateOf(processamento)) return {TDesfecho::Recusado, QStringLiteral("AP")};
    if (resposta == TResposta::Agendamento || *data > DateOf(processamento)) return {TDesfecho::Agendado};
    return {TDesfecho::Pago};
}

// ---------------------------------------------------------------- Bradesco

QString DetalheBradesco(const TLeiauteProprio& l, const QString& enviado, const TJulgamento& j, TDateTime) {
    QString linha = enviado;
    const auto& ocorrencias = l.leitor().Ocorrencias;
    for (TColunas colunas : ocorrencias) Substitui(linha, colunas, {});
    Substitui(linha, ocorrencias[0],
              j.desfecho == TDesfecho::Pago ? QStringLiteral("BW") : j.desfecho == TDesfecho::Agendado ? QStringLiteral("BD") : j.motivo);
    return linha;
}

// ---------------------------------------------------------------- Safra

// Where Safra's remittance detail has what its return keeps, by the
// return's columns of the detail's kind.
const std::pair<TColunas TSegmentoRetorno::*, TColunas> ItemSafra[] = {
    {&TSegmentoRetorno::Cgc, {63, 76}},         {&TSegmentoRetorno::NumeroTitulo, {80, 89}},
    {&TSegmentoRetorno::Vencimento, {121, 126}}, {&TSegmentoRetorno::Fornecedor, {264, 293}},
    {&TSegmentoRetorno::Banco, {143, 145}},      {&TSegmentoRetorno::Agencia, {146, 152}},
    {&TSegmentoRetorno::Conta, {156, 165}},      {&TSegmentoRetorno::ValorDocumento, {127, 139}},
};
// The company, the item's marker and reference, its document type and the
// record's number stand where the remittance has them.
const TColunas MesmasColunasSafra[] = {{1, 62}, {77, 79}, {90, 90}, {395, 400}};
const TColunas MarcaSafra{38, 38}, ReferenciaSafra{39, 62}, TransferenciaSafra{121, 135};
const TColunas SituacaoSafra{109, 110}, CodigoSafra{166, 168}, DemaisCodigosSafra{169, 177};
const TColunas ValorPagoSafra{367, 379}, PagamentoSafra{361, 366};

QChar TipoSafra(const QString& enviado, const TJulgamento& j) {
    if (j.desfecho == TDesfecho::Agendado) return u'C';
    const bool boleto = !QStringList{"CC", "DOC", "TED", "CHQ"}.contains(Campo(enviado, {140, 142}));
    return boleto ? u'K' : u'L';
}

const TSegmentoRetorno& SegmentoDoTipo(const TLeitorRetorno& leitor, QChar tipo) {
    for (const TSegmentoRetorno& s : leitor.Segmentos)
        if (s.Segmento == tipo) return s;
    throw EInOutError(QStringLiteral("O leitor não tem detalhes do tipo %1.").arg(tipo));
}

QString DetalheSafra(const TLeiauteProprio& l, const QString& enviado, const TJulgamento& j, TDateTime processamento) {
    const TLeitorRetorno& leitor = l.leitor();
    QString linha(leitor.Arquivo.Largura, u' ');
    for (TColunas colunas : MesmasColunasSafra) Copia(linha, colunas, enviado, colunas);
    const QChar tipo = TipoSafra(enviado, j);
    const TSegmentoRetorno& s = SegmentoDoTipo(leitor, tipo);
    for (const auto& [retorno, remessa] : ItemSafra) Copia(linha, s.*retorno, enviado, remessa);
    if (j.desfecho == TDesfecho::Pago) {
        Copia(linha, s.ValorPagamento, enviado, ValorPagoSafra);
        Copia(linha, s.Pagamento, enviado, PagamentoSafra);
    } else {
        // A kind of one amount keeps the document's there.
        if (Campo(linha, s.ValorPagamento).isEmpty()) Substitui(linha, s.ValorPagamento, Zeros(s.ValorPagamento));
        Substitui(linha, s.Pagamento, FormatDateTime(QStringLiteral("ddmmyy"), processamento));
    }
    if (Campo(enviado, MarcaSafra) == u"T") Copia(linha, TransferenciaSafra, enviado, ReferenciaSafra);
    Substitui(linha, leitor.Arquivo.Segmento, QString(tipo));
    const bool recusado = j.desfecho == TDesfecho::Recusado;
    Substitui(linha, SituacaoSafra, recusado ? QStringLiteral("12") : QStringLiteral("00"));
    if (recusado) {
        Substitui(linha, CodigoSafra, j.motivo);
        Substitui(linha, DemaisCodigosSafra, Zeros(DemaisCodigosSafra));
    }
    return linha;
}

// ---------------------------------------------------------------- layouts

const TLeiauteProprio Leiautes[] = {
    {.remessa = {.largura = 500,
                 .cabecalho = {{{1, 1}, "0"}, {{66, 67}, "20"}, {{106, 106}, "0"}},
                 .tipoRegistro = {1, 1},
                 .tipoDetalhe = "1",
                 .valor = {205, 219},
                 .data = {266, 273},
                 .formatoData = "yyyymmdd",
                 .modalidade = {264, 265},
                 .doc = "03"},
     .leitor = LeitorBradesco,
     .codigoRetorno = "1",
     .cabecalho = {},
     .dataProcessamento = {79, 86},
     .formatoProcessamento = "yyyymmdd",
     .horaProcessamento = {87, 92},
     .detalhe = DetalheBradesco},
    {.remessa = {.largura = 400,
                 .cabecalho = {{{1, 2}, "01"}, {{77, 79}, "422"}},
                 .tipoRegistro = {1, 1},
                 .tipoDetalhe = "1",
                 .valor = {367, 379},
                 .data = {361, 366},
                 .formatoData = "ddmmyy",
                 .modalidade = {140, 142},
                 .doc = "DOC"},
     .leitor = LeitorSafra,
     .codigoRetorno = "2",
     .cabecalho = {{{3, 9}, "RETORNO"}},
     .dataProcessamento = {95, 100},
     .formatoProcessamento = "ddmmyy",
     .horaProcessamento = {},
     .detalhe = DetalheSafra},
};

[[noreturn]] void NaoERemessa(const QString& remessa, int numero) {
    throw EInOutError(QStringLiteral("O arquivo %1 não é uma remessa PAGFOR de 500 colunas nem Safra de 400 (linha %2): envie ao "
                                     "banco o arquivo gerado pelo pagamento eletrônico.")
                          .arg(remessa)
                          .arg(numero));
}

bool Marcado(const QString& linha, const TMarcas& marcas) {
    for (const auto& [colunas, texto] : marcas)
        if (CampoBruto(linha, colunas) != texto) return false;
    return true;
}

const TLeiauteProprio& LeiauteDe(const QString& remessa, const QStringList& linhas) {
    for (const TLeiauteProprio& l : Leiautes) {
        if (linhas.isEmpty() || linhas[0].size() != l.remessa.largura || !Marcado(linhas[0], l.remessa.cabecalho)) continue;
        for (int i = 0; i < linhas.size(); ++i)
            if (linhas[i].size() != l.remessa.largura) NaoERemessa(remessa, i + 1);
        return l;
    }
    NaoERemessa(remessa, 1);
}

QStringList LeRemessa(const QString& remessa) {
    TTextFile arquivo;
    arquivo.Reset(remessa);
    QStringList linhas;
    while (!arquivo.Eof()) linhas << arquivo.ReadLn();
    return linhas;
}

QString Cabecalho(const TLeiauteProprio& l, QString linha, TDateTime processamento, TResposta resposta) {
    const TLeitorRetorno& leitor = l.leitor();
    Substitui(linha, leitor.Arquivo.CodigoArquivo, l.codigoRetorno);
    Substitui(linha, leitor.TipoRetornoNoCabecalho, resposta == TResposta::Agendamento ? QStringLiteral("1") : QStringLiteral("2"));
    for (const auto& [colunas, texto] : l.cabecalho) Substitui(linha, colunas, texto);
    Substitui(linha, l.dataProcessamento, FormatDateTime(l.formatoProcessamento, processamento));
    Substitui(linha, l.horaProcessamento, FormatDateTime(QStringLiteral("hhnnss"), processamento));
    return linha;
}

}  // namespace

void RespondeRemessaSemLotes(const QString& remessa, const QString& retorno, TDateTime processamento, TResposta resposta) {
    const QStringList enviadas = LeRemessa(remessa);
    const TLeiauteProprio& l = LeiauteDe(remessa, enviadas);
    QStringList linhas{Cabecalho(l, enviadas[0], processamento, resposta)};
    for (int i = 1; i < enviadas.size(); ++i) {
        const QString& enviada = enviadas[i];
        if (CampoBruto(enviada, l.remessa.tipoRegistro) != l.remessa.tipoDetalhe) linhas << enviada;
        else linhas << l.detalhe(l, enviada, Julga(l.remessa, enviada, processamento, resposta), processamento);
    }
    TTextFile arquivo;
    arquivo.Rewrite(retorno);
    for (const QString& linha : linhas) arquivo.WriteLn(linha);
    arquivo.Close();
}
