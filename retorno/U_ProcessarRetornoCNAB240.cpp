#include "retorno/U_ProcessarRetornoCNAB240.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"

namespace {

// Only IR1 is judged; a blank one gives no verdict, so nothing is rejected
// without a code.
TVeredito PrimeiraOcorrencia(int, const QStringList& ocorrencias) {
    if (ocorrencias[0].isEmpty()) return TVeredito::Nenhum;
    if (ocorrencias[0] == u"00") return TVeredito::Aceito;
    if (ocorrencias[0] == u"BD") return TVeredito::Agendado;
    return TVeredito::Rejeitado;
}

TLeitorRetorno NovoLeitor() {
    TLeitorRetorno leitor;
    leitor.Arquivo = {.Leiaute = QStringLiteral("CNAB 240"),
                      .Largura = 240,
                      .TipoRegistro = {8, 8},
                      .TipoCabecalho = QStringLiteral("0"),
                      .TipoTrailer = QStringLiteral("9"),
                      .CodigoArquivo = {143, 143},
                      .CodigoRetorno = QStringLiteral("2"),
                      .Banco = {1, 3},
                      .BancoEmCadaRegistro = true,
                      .BancosDeOutroLeitor = {{QStringLiteral("356"), QStringLiteral("ex_processar_retorno_real")},
                                              {QStringLiteral("341"), QStringLiteral("ex_processar_retorno_itau")},
                                              {QStringLiteral("033"), QStringLiteral("ex_processar_retorno_santander")},
                                              {QStringLiteral("399"), QStringLiteral("ex_processar_retorno_hsbc")}},
                      .TipoLote = QStringLiteral("1"),
                      .TipoDetalhe = QStringLiteral("3"),
                      .FormaLancamento = {12, 13},
                      .Segmento = {14, 14},
                      // The complements of a detail: B of a credit's favoured party or a tax's payer, C of a
                      // credit, D of a salary's statement, W of an FGTS payment, J-52 of a bill's parties, Z of
                      // the bank's authentication of a payment.
                      .Complementos = {{u'B', QStringLiteral("AN")},
                                       {u'C', QStringLiteral("A")},
                                       {u'D', QStringLiteral("A")},
                                       {u'W', QStringLiteral("O")},
                                       {u'J', QStringLiteral("J"), ComplementoJ52, QStringLiteral("J-52")},
                                       {u'Z', QStringLiteral("AJON")}},
                      .TipoTrailerLote = QStringLiteral("5"),
                      .RegistrosNoLote = {18, 23},
                      .LotesNoTrailer = {18, 23},
                      .RegistrosNoTrailer = {24, 29}};
    leitor.Comentario = QStringLiteral("/*PRG #8027*/");
    // In J and O the bank is the bar code's; in N the file's own.
    leitor.Segmentos = {
        // segment, seu número, name, bank, agency, digit, account, digit, document, paid, due, payment date
        {u'A', {74, 93}, {44, 73}, {21, 23}, {24, 28}, {29, 29}, {30, 41}, {42, 42}, {163, 177}, {163, 177}, {94, 101}, {155, 162}},
        {u'J', {183, 202}, {62, 91}, {18, 20}, {}, {}, {}, {}, {153, 167}, {153, 167}, {92, 99}, {145, 152}, TResumo::Fornecedor},
        {u'O', {123, 142}, {62, 91}, {18, 20}, {38, 41}, {}, {42, 48}, {}, {108, 122}, {108, 122}, {92, 99}, {100, 107},
         TResumo::Conta, 356},
        {u'N', {18, 37}, {58, 87}, {1, 3}, {}, {}, {}, {}, {96, 110}, {96, 110}, {88, 95}, {88, 95}},
    };
    leitor.Ignora = RegistroJ52;
    leitor.Ocorrencias = {{{231, 232}, {233, 234}, {235, 236}, {237, 238}, {239, 240}}};
    leitor.CodigoBanco = {1, 3};
    leitor.LetrasDoTipo = QStringLiteral("DT");
    leitor.Veredito = PrimeiraOcorrencia;
    leitor.SemPagamento = {QStringLiteral("00000000"), QString()};
    leitor.TipoRetorno = SempreTipoPagamentos;
    leitor.Titulo = TituloPagamentos;
    return leitor;
}

}  // namespace

// Asked of every detail: its columns are read where the line has them, without a copy.
bool RegistroJ52(const QString& Linha) { return Aparado(Linha, {15, 15}).isEmpty() && ComplementoJ52(Linha); }

bool ComplementoJ52(const QString& Linha) {
    return Vista(Linha, {14, 14}) == u"J" && Vista(Linha, {18, 19}) == u"52" && SoNumeros(CampoBruto(Linha, {18, 61})).size() < 44;
}

const TLeitorRetorno& LeitorCNAB240() {
    static const TLeitorRetorno leitor = NovoLeitor();
    return leitor;
}

void ProcessarRetornoCNAB240(TF_Processar_Retorno*& F_Processar_Retorno) {
    ExecutaRetorno(LeitorCNAB240(), *F_Processar_Retorno);
}
