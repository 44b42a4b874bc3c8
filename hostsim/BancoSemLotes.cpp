#include "hostsim/BancoSemLotes.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TextFile.h"
#include "retorno/U_ProcessarRetornoBradesco.h"
#include "retorno/U_ProcessarRetornoSafra.h"
#include "retorno/U_ProcessarRetornoUnibanco.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace {

using TMarcas = std::vector<std::pair<TColunas, QString>>;

// Where a remittance's detail record of a type states its item's amount
// and payment date.
struct TItemRemessa {
    QString tipo;
    TColunas valor, data;
};

// What a layout's remittance holds.
struct TLeiauteRemessa {
    int largura;
    TMarcas cabecalho;  // what tells its header
    TColunas tipoRegistro;
    std::vector<TItemRemessa> detalhes;
    QString formatoData;  // of every date: "yyyymmdd", or "ddmmyy" of the years 2000
    TColunas modalidade{};
    QString doc{};  // the modality of a DOC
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

// A field moved to columns of another width keeps its value: a number
// gains or loses leading zeros, a text trailing blanks.
void Copia(QString& linha, TColunas para, const QString& enviado, TColunas de) {
    if (para.De <= 0) return;
    const QString texto = CampoBruto(enviado, de);
    const int largura = para.Ate - para.De + 1;
    Substitui(linha, para, SoDigitos(texto) ? texto.right(largura).rightJustified(largura, u'0') : texto);
}

QString FormatoDoLeitor(TFormatoData formato) {
    switch (formato) {
    case TFormatoData::DDMMAAAA: return QStringLiteral("ddmmyyyy");
    case TFormatoData::AAAAMMDD: return QStringLiteral("yyyymmdd");
    case TFormatoData::AAMMDD: return QStringLiteral("yymmdd");
    default: return QStringLiteral("ddmmyy");
    }
}

// A date of the remittance written as the reader reads the segment's;
// one that is no date as it stands.
void CopiaData(QString& linha, const TSegmentoRetorno& s, TColunas para, const QString& enviado, TColunas de,
               const QString& formato) {
    const auto data = DataDoArquivo(CampoBruto(enviado, de), formato);
    if (data) Substitui(linha, para, FormatDateTime(FormatoDoLeitor(s.Datas), *data));
    else Copia(linha, para, enviado, de);
}

const TItemRemessa* ItemDoRegistro(const TLeiauteRemessa& r, const QString& linha) {
    for (const TItemRemessa& item : r.detalhes)
        if (CampoBruto(linha, r.tipoRegistro) == item.tipo) return &item;
    return nullptr;
}

TJulgamento Julga(const TLeiauteRemessa& r, const TItemRemessa& item, const QString& enviado, TDateTime processamento,
                  TResposta resposta) {
    return JulgaPagamento({.doc = r.modalidade.De > 0 && Campo(enviado, r.modalidade) == r.doc,
                           .valorZero = Campo(enviado, item.valor).toLongLong() == 0,
                           .data = DataDoArquivo(Campo(enviado, item.data), r.formatoData)},
                          processamento, resposta);
}

// ---------------------------------------------------------------- the detail's fields

// Where the remittance's detail has what the return's segment keeps.
struct TCampoItem {
    TColunas TSegmentoRetorno::*retorno;
    TColunas remessa;
};
using TCamposItem = std::vector<TCampoItem>;

// The columns of the return's segment that Recebe names; the amount paid
// and the payment date by the verdict: the date the item was paid or is
// to be paid, or the day it was refused, and the amount only when paid (a
// segment of one amount keeps the document's there).
struct TRespostaDoSegmento {
    const TSegmentoRetorno& segmento;
    const TCamposItem& campos;
    TColunas valorPago, dataPagamento;  // of the remittance
};

void EscreveItem(QString& linha, const TLeiauteProprio& l, const TRespostaDoSegmento& r, const QString& enviado,
                 const TJulgamento& j, TDateTime processamento) {
    const TSegmentoRetorno& s = r.segmento;
    for (const auto& [retorno, remessa] : r.campos) {
        if (retorno == &TSegmentoRetorno::Vencimento) CopiaData(linha, s, s.Vencimento, enviado, remessa, l.remessa.formatoData);
        else Copia(linha, s.*retorno, enviado, remessa);
    }
    if (j.desfecho == TDesfecho::Pago) Copia(linha, s.ValorPagamento, enviado, r.valorPago);
    else if (Campo(linha, s.ValorPagamento).isEmpty()) Substitui(linha, s.ValorPagamento, Zeros(s.ValorPagamento));
    if (j.desfecho == TDesfecho::Recusado) Substitui(linha, s.Pagamento, FormatDateTime(FormatoDoLeitor(s.Datas), processamento));
    else CopiaData(linha, s, s.Pagamento, enviado, r.dataPagamento, l.remessa.formatoData);
}

const TSegmentoRetorno& SegmentoDoTipo(const TLeitorRetorno& leitor, QChar tipo, const QString& variante = {}) {
    for (const TSegmentoRetorno& s : leitor.Segmentos)
        if (s.Segmento == tipo && (s.Variantes.isEmpty() || s.Variantes.contains(variante))) return s;
    throw EInOutError(QStringLiteral("O leitor não tem detalhes do tipo %1%2.").arg(tipo).arg(variante));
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

const TCamposItem ItemSafra = {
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

QChar TipoSafra(const QString& enviado, const TJulgamento& j) {
    if (j.desfecho == TDesfecho::Agendado) return u'C';
    const bool boleto = !QStringList{"CC", "DOC", "TED", "CHQ"}.contains(Campo(enviado, {140, 142}));
    return boleto ? u'K' : u'L';
}

QString DetalheSafra(const TLeiauteProprio& l, const QString& enviado, const TJulgamento& j, TDateTime processamento) {
    const TLeitorRetorno& leitor = l.leitor();
    QString linha(leitor.Arquivo.Largura, u' ');
    for (TColunas colunas : MesmasColunasSafra) Copia(linha, colunas, enviado, colunas);
    const QChar tipo = TipoSafra(enviado, j);
    EscreveItem(linha, l, {SegmentoDoTipo(leitor, tipo), ItemSafra, {367, 379}, {361, 366}}, enviado, j, processamento);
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

// ---------------------------------------------------------------- Unibanco

// The bank's own boleto, a record of type 1, and the kinds of type 2.
const TCamposItem BoletoProprioUnibanco = {
    {&TSegmentoRetorno::SeuNumero, {44, 68}},       {&TSegmentoRetorno::Agencia, {13, 16}},
    {&TSegmentoRetorno::Conta, {17, 22}},           {&TSegmentoRetorno::DigitoConta, {23, 23}},
    {&TSegmentoRetorno::ValorDocumento, {90, 102}},
};
const TCamposItem CreditoUnibanco = {
    {&TSegmentoRetorno::SeuNumero, {68, 82}},  {&TSegmentoRetorno::Fornecedor, {95, 124}},
    {&TSegmentoRetorno::Banco, {33, 36}},      {&TSegmentoRetorno::Agencia, {37, 40}},
    {&TSegmentoRetorno::DigitoAgencia, {313, 313}}, {&TSegmentoRetorno::Conta, {41, 50}},
    {&TSegmentoRetorno::DigitoConta, {314, 314}},   {&TSegmentoRetorno::ValorDocumento, {55, 67}},
    {&TSegmentoRetorno::Vencimento, {242, 247}},
};
const TCamposItem BoletoUnibanco = {
    {&TSegmentoRetorno::SeuNumero, {68, 82}},      {&TSegmentoRetorno::Fornecedor, {95, 124}},
    {&TSegmentoRetorno::Banco, {33, 36}},          {&TSegmentoRetorno::ValorDocumento, {55, 67}},
    {&TSegmentoRetorno::Vencimento, {242, 247}},
};
// A tax form is paid from the company's account, its item's number at 248-258.
const TCamposItem TributoUnibanco = {
    {&TSegmentoRetorno::SeuNumero, {248, 258}}, {&TSegmentoRetorno::Fornecedor, {95, 124}},
    {&TSegmentoRetorno::Agencia, {2, 5}},       {&TSegmentoRetorno::Conta, {6, 11}},
    {&TSegmentoRetorno::DigitoConta, {12, 12}}, {&TSegmentoRetorno::ValorDocumento, {55, 67}},
};
const TColunas GuiaUnibanco{237, 237}, CodigoBarrasUnibanco{125, 168}, TipoPagamentoUnibanco{65, 65};
const TColunas FormaTributoUnibanco{334, 334}, BancoBoletoProprioUnibanco{215, 217};

// The kind of a type 2 detail by what its remittance line carries: a tax
// form its kind ("1" DARF, "2" GPS) at 237, another bank's boleto its bar
// code at 125-168; any other is a credit.
QString TipoPagamentoDe(const QString& enviado) {
    if (QStringList{"1", "2"}.contains(CampoBruto(enviado, GuiaUnibanco))) return QStringLiteral("6");
    if (SoDigitos(CampoBruto(enviado, CodigoBarrasUnibanco))) return QStringLiteral("9");
    return QStringLiteral("1");
}

QString DetalheUnibanco(const TLeiauteProprio& l, const QString& enviado, const TJulgamento& j, TDateTime processamento) {
    const TLeitorRetorno& leitor = l.leitor();
    QString linha(leitor.Arquivo.Largura, u' ');
    const QString registro = CampoBruto(enviado, l.remessa.tipoRegistro);
    Substitui(linha, leitor.Arquivo.Segmento, registro);
    const bool proprio = registro == u"1";
    const QString tipo = proprio ? QString() : TipoPagamentoDe(enviado);
    const TSegmentoRetorno& s = SegmentoDoTipo(leitor, registro[0], tipo);
    if (proprio) {
        EscreveItem(linha, l, {s, BoletoProprioUnibanco, {142, 154}, {84, 89}}, enviado, j, processamento);
        Substitui(linha, BancoBoletoProprioUnibanco, QStringLiteral("409"));
    } else {
        Substitui(linha, TipoPagamentoUnibanco, tipo);
        const TCamposItem& campos = tipo == u"6" ? TributoUnibanco : tipo == u"9" ? BoletoUnibanco : CreditoUnibanco;
        EscreveItem(linha, l, {s, campos, {55, 67}, {89, 94}}, enviado, j, processamento);
        if (tipo == u"6") Substitui(linha, FormaTributoUnibanco, CampoBruto(enviado, GuiaUnibanco));
    }
    if (j.desfecho == TDesfecho::Pago) Substitui(linha, s.Situacao, s.Processa.first());
    else Substitui(linha, s.Situacao, QStringLiteral("00"));
    if (j.desfecho == TDesfecho::Recusado) Substitui(linha, s.Ocorrencias.value_or(leitor.Ocorrencias)[0], j.motivo);
    return linha;
}

// ---------------------------------------------------------------- layouts

const TLeiauteProprio Leiautes[] = {
    {.remessa = {.largura = 500,
                 .cabecalho = {{{1, 1}, "0"}, {{66, 67}, "20"}, {{106, 106}, "0"}},
                 .tipoRegistro = {1, 1},
                 .detalhes = {{"1", {205, 219}, {266, 273}}},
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
                 .detalhes = {{"1", {367, 379}, {361, 366}}},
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
    {.remessa = {.largura = 320,
                 .cabecalho = {{{1, 2}, "01"}, {{67, 69}, "409"}},
                 .tipoRegistro = {1, 1},
                 .detalhes = {{"1", {142, 154}, {84, 89}}, {"2", {55, 67}, {89, 94}}},
                 .formatoData = "ddmmyy"},
     .leitor = LeitorUnibanco,
     .codigoRetorno = "2",
     .cabecalho = {{{3, 9}, "RETORNO"}},
     .dataProcessamento = {85, 90},
     .formatoProcessamento = "ddmmyy",
     .horaProcessamento = {},
     .detalhe = DetalheUnibanco},
};

[[noreturn]] void NaoERemessa(const QString& remessa, int numero) {
    throw EInOutError(QStringLiteral("O arquivo %1 não é uma remessa PAGFOR de 500 colunas, Safra de 400 ou Unibanco de 320 "
                                     "(linha %2): envie ao banco o arquivo gerado pelo pagamento eletrônico.")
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

QString Cabecalho(const TLeiauteProprio& l, const QString& enviado, TDateTime processamento, TResposta resposta) {
    const TLeitorRetorno& leitor = l.leitor();
    QString linha = enviado.leftJustified(leitor.Arquivo.Largura);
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
    const int largura = l.leitor().Arquivo.Largura;
    QStringList linhas{Cabecalho(l, enviadas[0], processamento, resposta)};
    for (int i = 1; i < enviadas.size(); ++i) {
        const QString& enviada = enviadas[i];
        const TItemRemessa* item = ItemDoRegistro(l.remessa, enviada);
        if (!item) linhas << enviada.leftJustified(largura);
        else linhas << l.detalhe(l, enviada, Julga(l.remessa, *item, enviada, processamento, resposta), processamento);
    }
    TTextFile arquivo;
    arquivo.Rewrite(retorno);
    for (const QString& linha : linhas) arquivo.WriteLn(linha);
    arquivo.Close();
}
