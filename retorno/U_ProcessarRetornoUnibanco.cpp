#include "retorno/U_ProcessarRetornoUnibanco.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "retorno/U_RetornoPagamento.h"

namespace {

// Any code is a rejection; without one the item is accepted when its
// status says to process it.
TVeredito VereditoUnibanco(int, const QStringList& ocorrencias) {
    return ocorrencias[0].isEmpty() ? TVeredito::Aceito : TVeredito::Rejeitado;
}

bool Tributo(const QString& linha) { return CampoBruto(linha, {1, 1}) == u"2" && Campo(linha, {65, 65}) == u"6"; }

// The kinds of a type 2 record the layout's table gives a key: 0 to 4, 7
// and 8, then 9 (bills) and 6 (DARF and GPS).
const QStringList EspeciesDeConta = {"0", "1", "2", "3", "4", "7", "8"};
const QStringList EspeciesComChave = EspeciesDeConta + QStringList{"9", "6"};

// A type 2 record of another kind has no key: it counts, and is never found.
bool SemChave(const QString& linha) {
    return CampoBruto(linha, {1, 1}) == u"2" && !EspeciesComChave.contains(Campo(linha, {65, 65}));
}

// A DARF or GPS is paid to Unibanco itself; column 334 names the form.
void CompletaUnibanco(TQuery& retorno, const QString& linha, const TSegmentoRetorno&) {
    retorno.FieldByName("CODIGO_BANCO").SetAsInteger(409);
    if (!Tributo(linha)) return;
    retorno.FieldByName("BANCO").SetAsInteger(409);
    const QString forma = Campo(linha, {334, 334});
    const QString guia = forma == u"1" ? QStringLiteral("DARF") : forma == u"2" ? QStringLiteral("GPS") : QString();
    if (!guia.isEmpty())
        retorno.FieldByName("CAMPO_TOTAL").SetAsString(QStringLiteral("409/") + guia + u'/' + retorno.FieldByName("FORNECEDOR").AsString());
}

TLeitorRetorno NovoLeitor() {
    TLeitorRetorno leitor;
    leitor.Arquivo = {.Leiaute = QStringLiteral("Unibanco de 500 colunas"),
                      .Largura = 500,
                      .TipoRegistro = {1, 1},
                      .TipoCabecalho = QStringLiteral("0"),
                      .TipoTrailer = QStringLiteral("9"),
                      .CodigoArquivo = {2, 2},
                      .CodigoRetorno = QStringLiteral("2"),
                      .Banco = {67, 69},
                      .BancoDoLeitor = QStringLiteral("409"),
                      .TipoDetalhe = QString(),
                      .Segmento = {1, 1},
                      .RegistrosNoTrailer = {2, 7},
                      .TrailerContaDetalhes = true};
    leitor.Comentario = QStringLiteral("/*PRG #7973*/");
    const QStringList pago = {QStringLiteral("52")};
    const TSegmentoRetorno tipo2{.Segmento = u'2', .SeuNumero = {79, 93}, .Fornecedor = {106, 135}, .Banco = {44, 47},
                                 .Agencia = {48, 51}, .DigitoAgencia = {324, 324}, .Conta = {52, 61}, .DigitoConta = {325, 325},
                                 .ValorDocumento = {66, 78}, .ValorPagamento = {66, 78}, .Vencimento = {253, 258},
                                 .Pagamento = {351, 356}, .Variante = {65, 65}, .Variantes = EspeciesDeConta,
                                 .Datas = TFormatoData::DDMMAA, .Situacao = {376, 377}, .Processa = pago};
    TSegmentoRetorno boleto = tipo2;
    boleto.SeuNumero = {231, 245}, boleto.Agencia = {}, boleto.DigitoAgencia = {}, boleto.Conta = {}, boleto.DigitoConta = {};
    boleto.Resumo = TResumo::Fornecedor, boleto.Pagamento = {100, 105}, boleto.Variantes = {"9"};
    boleto.Ocorrencias = {{{378, 379}, {380, 381}, {383, 384}, {385, 386}, {387, 388}}};
    TSegmentoRetorno tributo = tipo2;
    tributo.SeuNumero = {357, 367}, tributo.Fornecedor = {13, 42}, tributo.Banco = {}, tributo.Agencia = {2, 5};
    tributo.DigitoAgencia = {}, tributo.Conta = {6, 11}, tributo.DigitoConta = {12, 12}, tributo.Resumo = TResumo::Nenhum;
    tributo.Vencimento = {351, 356}, tributo.Variantes = {"6"}, tributo.Datas = TFormatoData::AAMMDD;
    leitor.Segmentos = {
        {.Segmento = u'1', .SeuNumero = {273, 282}, .Fornecedor = {165, 194}, .Banco = {215, 217}, .Agencia = {195, 198},
         .Conta = {199, 204}, .DigitoConta = {205, 205}, .ValorDocumento = {405, 417}, .ValorPagamento = {488, 500},
         .Vencimento = {399, 404}, .Pagamento = {378, 383}, .Resumo = TResumo::ContaEFornecedor, .Datas = TFormatoData::DDMMAA,
         .Ocorrencias = std::array<TColunas, 5>{}, .Situacao = {376, 377}, .Processa = {"17", "22"}},
        tipo2,
        boleto,
        tributo,
        {.Segmento = u'2'},
    };
    leitor.SemItem = SemChave;
    leitor.Ocorrencias = {{{384, 385}, {386, 387}, {388, 389}, {400, 401}, {402, 403}}};
    leitor.Veredito = VereditoUnibanco;
    leitor.SemPagamento = {QStringLiteral("000000")};
    leitor.RejeicaoSemPagamento = false;
    leitor.GravaAgendamento = false;
    leitor.Completa = CompletaUnibanco;
    return leitor;
}

}  // namespace

const TLeitorRetorno& LeitorUnibanco() {
    static const TLeitorRetorno leitor = NovoLeitor();
    return leitor;
}

void ProcessarRetornoUnibanco(TF_Processar_Retorno*& F_Processar_Retorno) { ExecutaRetorno(LeitorUnibanco(), *F_Processar_Retorno); }
