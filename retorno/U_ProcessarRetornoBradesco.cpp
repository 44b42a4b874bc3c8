#include "retorno/U_ProcessarRetornoBradesco.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"
#include "retorno/U_RetornoPagamento.h"

namespace {

// The number of a "D" or "T" item starts after its letter; any other
// reference is the item's number from column 120. Modality 30 is a
// payment found by its tracking code, digits as every reference.
TReferencia ReferenciaBradesco(const TLinhaRetorno& linha) {
    const bool rastreamento = CampoBruto(linha.Texto, {120, 120}) != u"T" && CampoBruto(linha.Texto, {264, 265}) == u"30";
    const TNumeroItem n = LeNumeroItem(linha, "SEU_NUMERO", {120, 135}, u"DT");
    TReferencia r{std::nullopt, n.Numero};
    r.Marca = n.Letra.isNull() ? QStringLiteral("X") : QString(n.Letra);
    if (rastreamento) {
        r.Tipo = TTipoItem::Rastreamento, r.Rastreamento = n.Numero;
        return r;
    }
    r.Sequencial = StrToFloat(n.Numero);
    if (n.Letra == u'T') r.Tipo = TTipoItem::Transferencia;
    else if (n.Letra.isNull()) r.Tipo = TTipoItem::Numero;
    return r;
}

// "HF" is a payment, judged as one even in a scheduling confirmation; no
// code at all is no verdict.
TVeredito VereditoBradesco(int tipoRetorno, const QStringList& ocorrencias) {
    if (ocorrencias.join(QString()).isEmpty()) return TVeredito::Nenhum;
    const auto tem = [&](const char* a, const char* b) { return ocorrencias.contains(a) || ocorrencias.contains(b); };
    const bool agendamento = tipoRetorno == 1 && !ocorrencias.contains(u"HF");
    return tem(agendamento ? "BD" : "BW", agendamento ? "HA" : "HF") ? TVeredito::Aceito : TVeredito::Rejeitado;
}

TLeitorRetorno NovoLeitor() {
    TLeitorRetorno leitor;
    leitor.Arquivo = {.Leiaute = QStringLiteral("PAGFOR de 500 colunas"),
                      .Largura = 500,
                      .TipoRegistro = {1, 1},
                      .TipoCabecalho = QStringLiteral("0"),
                      .TipoTrailer = QStringLiteral("9"),
                      .CodigoArquivo = {106, 106},
                      .CodigoRetorno = QString(),
                      .CodigoRemessa = QStringLiteral("0"),
                      .Banco = {},
                      .BancoDoLeitor = QStringLiteral("237"),
                      .MarcasCabecalho = {{{66, 67}, QStringLiteral("20")}},
                      .TipoDetalhe = QStringLiteral("1"),
                      .RegistrosNoTrailer = {2, 7}};
    leitor.Comentario = QStringLiteral("/*PRG# 7327*/");
    leitor.TipoRetornoNoCabecalho = {68, 68};
    leitor.Segmentos = {{.SeuNumero = {120, 135},
                         .Fornecedor = {18, 47},
                         .Banco = {96, 98},
                         .Agencia = {99, 103},
                         .DigitoAgencia = {104, 104},
                         .Conta = {105, 117},
                         .DigitoConta = {118, 119},
                         .ValorDocumento = {195, 204},
                         .ValorPagamento = {205, 219},
                         .Vencimento = {166, 173},
                         .Pagamento = {266, 273},
                         .Cgc = {3, 17},
                         .NumeroTitulo = {416, 450},
                         .TipoDocumento = {250, 251},
                         .FormaPagamento = {264, 265},
                         .Datas = TFormatoData::AAAAMMDD}};
    leitor.Ocorrencias = {{{279, 280}, {281, 282}, {283, 284}, {285, 286}, {287, 288}}};
    leitor.LocalizaTransferencias = true;
    leitor.ReferenciaDaLinha = ReferenciaBradesco;
    leitor.Veredito = VereditoBradesco;
    leitor.SemPagamento = {QStringLiteral("00000000")};
    leitor.RejeicaoSemPagamento = false;
    leitor.GravaAgendamento = false;
    leitor.Titulo = [](const TLeitura& leitura) {
        return leitura.TipoRetorno == 1 ? TituloAgendamento(leitura) : TituloPagamentos(leitura);
    };
    // A scheduling confirmation of nothing rejected leaves nothing to settle.
    leitor.PodeProcessar = ProcessaForaDoAgendamento;
    return leitor;
}

}  // namespace

const TLeitorRetorno& LeitorBradesco() {
    static const TLeitorRetorno leitor = NovoLeitor();
    return leitor;
}

void ProcessarRetornoBradesco(TF_Processar_Retorno*& F_Processar_Retorno) { ExecutaRetorno(LeitorBradesco(), *F_Processar_Retorno); }
