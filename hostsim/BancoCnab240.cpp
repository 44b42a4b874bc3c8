#include "hostsim/BancoCnab240.h"

#include "frame/U_RotinasBD.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/TextFile.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"

#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace {

constexpr int Largura = 240;
const TColunas TipoRegistro{8, 8}, FormaLancamento{12, 13}, Segmento{14, 14}, Ocorrencias{231, 240};

// Where a payment detail has its date and amount, and, in segment A, the
// columns in which the bank states what it paid. A segment N of Itaú has
// them where its tax form (columns 18-19) puts them.
struct TDetalhePago {
    QChar segmento;
    TColunas data, valor, dataEfetiva{}, valorEfetivo{};
    QStringList formas{};  // none: any
};
using TDetalhesPagos = std::vector<TDetalhePago>;

const TDetalhePago APago{u'A', {94, 101}, {120, 134}, {155, 162}, {163, 177}};
const TDetalhePago JPago{u'J', {145, 152}, {153, 167}};
const TDetalhesPagos Febraban = {APago, JPago, {u'O', {100, 107}, {108, 122}}, {u'N', {88, 95}, {96, 110}}};
const TDetalhesPagos Itau = {
    APago,
    JPago,
    {u'O', {137, 144}, {122, 136}},
    {u'N', {128, 135}, {106, 119}, {}, {}, {"02", "03"}},
    {u'N', {147, 154}, {125, 138}, {}, {}, {"05"}},
    {u'N', {117, 124}, {95, 108}, {}, {}, {"07", "08"}},
    {u'N', {100, 107}, {86, 99}},
};
const TDetalhesPagos Santander = [] {
    TDetalhesPagos santander = Febraban;
    santander.push_back({u'I', {128, 135}, {113, 127}});
    return santander;
}();

// The layout of the bank whose code the remittance's header carries.
const TDetalhesPagos& DetalhesDoBanco(const QString& banco) {
    if (banco == u"341") return Itau;
    if (banco == u"033") return Santander;
    return Febraban;
}

// HSBC's header tells a consistency return from a payment return.
const TColunas TipoRetornoHSBC{181, 181};

const TDetalhePago* DetalhePago(const TDetalhesPagos& detalhes, const QString& linha) {
    if (CampoBruto(linha, TipoRegistro) != u"3" || ComplementoJ52(linha)) return nullptr;
    for (const TDetalhePago& d : detalhes)
        if (CampoBruto(linha, Segmento) == d.segmento && (d.formas.isEmpty() || d.formas.contains(CampoBruto(linha, {18, 19}))))
            return &d;
    return nullptr;
}

QString Ocorrencia(const QString& linha, const TDetalhePago& d, const QString& formaLancamento, TDateTime processamento,
                   TResposta resposta) {
    const QString codigoBarras = Campo(linha, {18, 61});
    // A segment J of zeros carries no bar code (a PIX paid by its key or QR code).
    const bool temCodigo = codigoBarras.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const bool codigoErrado =
        d.segmento == u'J' && temCodigo && codigoBarras.mid(4, 1) != QString::number(DVCodigoBarras(codigoBarras));
    const TJulgamento j = JulgaPagamento({.doc = formaLancamento == u"03",
                                          .recusaDoLeiaute = codigoErrado ? QStringLiteral("CC") : QString(),
                                          .valorZero = StrToFloatDef(Campo(linha, d.valor), 0) == 0,
                                          .data = DataDoArquivo(Campo(linha, d.data), QStringLiteral("ddmmyyyy"))},
                                         processamento, resposta);
    switch (j.desfecho) {
    case TDesfecho::Pago: return QStringLiteral("00");
    case TDesfecho::Agendado: return QStringLiteral("BD");
    default: return j.motivo;
    }
}

[[noreturn]] void NaoERemessa(const QString& remessa, int numero) {
    throw EInOutError(QStringLiteral("O arquivo %1 não é uma remessa CNAB 240 (linha %2): envie ao banco o arquivo gerado pelo "
                                     "pagamento eletrônico.")
                          .arg(remessa)
                          .arg(numero));
}

QStringList LeRemessa(const QString& remessa) {
    TTextFile arquivo;
    arquivo.Reset(remessa);
    QStringList linhas;
    while (!arquivo.Eof()) {
        linhas << arquivo.ReadLn();
        if (linhas.last().size() != Largura) NaoERemessa(remessa, int(linhas.size()));
    }
    if (linhas.isEmpty() || CampoBruto(linhas[0], TipoRegistro) != u"0" || CampoBruto(linhas[0], {143, 143}) != u"1")
        NaoERemessa(remessa, 1);
    return linhas;
}

}  // namespace

void RespondeRemessaCnab240(const QString& remessa, const QString& retorno, TDateTime processamento, TResposta resposta) {
    QStringList linhas = LeRemessa(remessa);
    const QString banco = CampoBruto(linhas[0], {1, 3});
    Substitui(linhas[0], {143, 143}, QStringLiteral("2"));
    Substitui(linhas[0], {144, 151}, FormatDateTime(QStringLiteral("ddmmyyyy"), processamento));
    Substitui(linhas[0], {152, 157}, FormatDateTime(QStringLiteral("hhnnss"), processamento));
    if (banco == u"399") Substitui(linhas[0], TipoRetornoHSBC, resposta == TResposta::Agendamento ? QStringLiteral("1") : QStringLiteral("0"));
    const TDetalhesPagos& detalhes = DetalhesDoBanco(banco);
    QString formaLancamento;
    for (QString& linha : linhas) {
        if (CampoBruto(linha, TipoRegistro) == u"1") formaLancamento = Campo(linha, FormaLancamento);
        const TDetalhePago* d = DetalhePago(detalhes, linha);
        if (!d) continue;
        const QString ocorrencia = Ocorrencia(linha, *d, formaLancamento, processamento, resposta);
        const bool pago = ocorrencia == u"00";
        Substitui(linha, d->dataEfetiva, pago ? CampoBruto(linha, d->data) : Zeros(d->dataEfetiva));
        Substitui(linha, d->valorEfetivo, pago ? CampoBruto(linha, d->valor) : Zeros(d->valorEfetivo));
        Substitui(linha, Ocorrencias, ocorrencia);
    }
    TTextFile arquivo;
    arquivo.Rewrite(retorno);
    for (const QString& linha : linhas) arquivo.WriteLn(linha);
    arquivo.Close();
}
