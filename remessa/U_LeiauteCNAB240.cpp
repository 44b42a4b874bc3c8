#include "remessa/U_LeiauteCNAB240.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "remessa/U_AcrescimosDescontos.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_MapaRemessa.h"

#include <QHash>
#include <algorithm>
#include <cmath>

void ModalidadeSemRegistro(const TGeracaoRemessa& g, const QString& modalidade) {
    g.Registra("A modalidade de pagamento " + modalidade +
               " não tem registro no arquivo CNAB 240: escolha outra modalidade para o pagamento!");
}

// ---------------------------------------------------------------- control records

TRegistroMontado RegistroCnab240(const TContextoRegistro& c, std::initializer_list<const TTabelaCampos*> tabelas,
                                 TDiferencas diferencas) {
    return Registro(c, LarguraCnab240, tabelas, std::move(diferencas));
}

TTabelaCampos ChaveCnab240(TFonteCampo banco, TFonteCampo lote, const char* tipo) {
    return {
        {1, 3, std::move(banco), {ComZeros}},
        {4, 4, std::move(lote), {ComZeros}},
        {8, 1, Fixo(QString::fromLatin1(tipo)), {ComZeros}},
    };
}

const TTabelaCampos Reservado9a17 = {{9, 9, Vazia(), {ComBrancos}}};

const TTabelaCampos EmpresaInscricao = {
    {18, 1, Inteiro(NumeroDoParametro("tipo_inscricao_empresa")), {ComZeros}},
    {19, 14, DoParametro("cnpj_empresa"), SoDigitosPrimeiros(14)},
};
const TTabelaCampos EmpresaConta = {
    {53, 5, DoParametro("codigo_agencia"), {Primeiros(5), ComZeros}},
    {58, 1, DoParametro("digito_agencia"), {Primeiros(1), ComBrancos}},
    {59, 12, DoParametro("numero_conta"), {Primeiros(12), ComZeros}},
    {71, 1, Trecho(DoParametro("digito_conta"), 1), {Maiusculas, ComBrancos}},
    {72, 1, Trecho(DoParametro("digito_conta"), 2), {Maiusculas, ComBrancos}},
    {73, 30, DoParametro("razao_social_empresa"), TextoCortado30},
};

const TTabelaCampos HeaderArquivoConvenio = {{33, 20, DoParametro("codigo_convenio_pagamento"), {ComBrancos}}};
const TTabelaCampos HeaderArquivoGeracao = {
    {133, 10, Vazia(), {ComBrancos}},
    {143, 1, Fixo("1"), {ComZeros}},
    {144, 8, Data([](const TContextoRegistro&) { return Date(); }), {}, DataDDMMAAAA},
    {152, 6, Data([](const TContextoRegistro&) { return Now(); }, QStringLiteral("hhnnss")), {}, HoraHHMMSS},
    {158, 6, DoPagamento("numero_pagamento"), {ComZeros}},
};
const TTabelaCampos HeaderArquivoReservado = {
    {172, 20, Se([](const TContextoRegistro& c) { return c.Pagamento().FieldByName("REMESSA_PIX").AsFloat() == 1; },
                  Fixo("PIX"), Vazia()),
     {ComBrancos}},
    {192, 20, Vazia(), {ComBrancos}},
    {212, 29, Vazia(), {ComBrancos}},
};

TTabelaCampos ServicoLote(TFonteCampo versao) {
    return {
        {9, 1, Fixo("C"), {ComBrancos}},
        {10, 2, DoLote("finalidade_doc"), {ComZeros}},
        {12, 2, DoLote("modalidade_pagamento"), {ComZeros}},
        {14, 3, std::move(versao), {ComZeros}},
        {17, 1, Vazia(), {ComBrancos}},
    };
}

const TTabelaCampos EnderecoEmpresa = {
    {103, 40, Vazia(), {ComBrancos}},
    {143, 30, DoParametro("endereco"), TextoCortado30},
    {173, 5, Vazia(), {ComBrancos}},
    {178, 15, Vazia(), {ComBrancos}},
    {193, 20, DoParametro("cidade"), {Primeiros(20), Maiusculas, ComBrancos, SemAcentos}},
    {213, 5, DoParametro("cep"), {ComZeros}},
    {218, 3, DoParametro("complemento_cep"), {ComZeros}},
    {221, 2, DoParametro("uf"), {Primeiros(2), Maiusculas, ComBrancos, SemAcentos}},
};

const TTabelaCampos TotaisLote = {
    {18, 6, Inteiro([](const TContextoRegistro& c) { return c.QtdeRegistrosLote; }), {ComZeros}},
    {24, 18, SomaEmCentavos(&TContextoRegistro::CentavosTotalLote), {ComZeros}},
    {42, 18, Vazia(), {ComZeros}},
    {60, 6, Fixo("000000"), {ComZeros}},
    {66, 165, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCampos TotaisArquivo = {
    {18, 6, DoLote("qtde_lotes"), {ComZeros}},
    {24, 6, Inteiro([](const TContextoRegistro& c) { return c.Senha.QtdeRegistrosArquivo; }), {ComZeros}},
    {30, 6, Fixo("000000"), {ComZeros}},
    {36, 205, Vazia(), {ComBrancos}},
};

// ---------------------------------------------------------------- detail records

TTabelaCampos InicioDetalhe(const char* segmento) {
    return {
        {9, 5, Inteiro([](const TContextoRegistro& c) { return c.SequencialLote; }), {ComZeros}},
        {14, 1, Fixo(QString::fromLatin1(segmento)), {ComBrancos}},
    };
}

const TTabelaCampos InicioA = InicioDetalhe("A");
const TTabelaCampos InicioB = InicioDetalhe("B");
const TTabelaCampos InicioJ = InicioDetalhe("J");
const TTabelaCampos InicioN = InicioDetalhe("N");
const TTabelaCampos InicioO = InicioDetalhe("O");
const TTabelaCampos InicioW = InicioDetalhe("W");

const TTabelaCampos Movimento = {
    {15, 1, Fixo("0"), {ComZeros}},
    {16, 2, Fixo("00"), {ComZeros}},
};

const TTabelaCampos AContaFavorecido = {
    {21, 3, DoArquivo("codigo_banco_fornecedor"), {ComZeros}},
    {24, 5, DoArquivo("codigo_agencia_fornecedor"), {ComZeros}},
    {29, 1, DoArquivo("digito_agencia_fornecedor"), {Primeiros(1), ComBrancos}},
    {30, 12, DoArquivo("conta_corrente"), {ComZeros}},
    {42, 1, Trecho(Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), 1), {ComBrancos}},
    {43, 1, Trecho(Aplicado(DoArquivo("digito_conta_corrente"), TiraBrancos), 2), {ComBrancos}},
};
const TTabelaCampos APagamento = {
    {44, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {74, 20, SeuNumero(), {ComBrancos}},
    {94, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {102, 3, Fixo("BRL"), {ComBrancos}},
    {105, 15, Vazia(), {ComZeros}},
    {120, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {135, 20, Vazia(), {ComBrancos}},
    {155, 8, Vazia(), {ComZeros}},
    {163, 15, Vazia(), {ComZeros}},
};

const TTabelaCampos BInscricaoFavorecido = {
    {18, 1, TipoPessoaDoPagado("tipo_pessoa_favorecido"), {ComZeros}},
    {19, 14, DocumentoDoPagado(DoArquivo("cnpj_favorecido"), "tipo_pessoa_favorecido"), SoDigitosPrimeiros(14), CpfCnpj},
};
const TTabelaCampos BEndereco = {{33, 30, DoArquivo("endereco_fornecedor"), SemAcentosPrimeiros(30)}};
const TTabelaCampos BComplemento = {
    {63, 5, Vazia(), {ComBrancos}},
    {68, 15, Vazia(), {ComBrancos}},
    {83, 15, DoArquivo("BAIRRO_FORNECEDOR"), SemAcentosPrimeiros(15)},
    {98, 20, DoArquivo("CIDADE_FORNECEDOR"), SemAcentosPrimeiros(20)},
    {118, 5, Trecho(Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8), 1, 5), {ComZeros}},
    {123, 3, Trecho(Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8), 6, 3), {ComBrancos}},
    {126, 2, DoArquivo("UF_FORNECEDOR"), {Maiusculas, ComBrancos}},
};
const TTabelaCampos BValores = {
    {128, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {136, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {151, 15, Centavos(NumeroDoArquivo("ABATIMENTO")), {ComZeros}},
    {166, 15, Centavos(Deducoes), {ComZeros}},
    {181, 15, Centavos(Mora), {ComZeros}},
    {196, 15, Vazia(), {ComZeros}},
    {211, 15, Vazia(), {ComBrancos}},
    {226, 1, Fixo("0"), {ComZeros}},
};

const TTabelaCampos JCodigoBarras = {
    {18, 44, FonteCodigoBarras(), {SemAcentos, Maiusculas, ComZeros}, DigitosCodigoBarras},
};
const TTabelaCampos JFim = {
    {62, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {92, 8, Data(NumeroDoArquivo("DATA_VENCIMENTO_ORIGINAL")), {}, DataDDMMAAAA},
    {100, 15, Centavos(ValorNominal), {ComZeros}},
    {115, 15, Centavos(Deducoes), {ComZeros}},
    {130, 15, Centavos(Acrescimos), {ComZeros}},
    {145, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {153, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {168, 15, Vazia(), {ComZeros}},
    {183, 20, SeuNumero(), {ComBrancos}},
    {203, 20, Vazia(), {ComBrancos}},
    {223, 2, DoArquivo("codigo_indice"), {ComZeros}},
    {225, 6, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCampos J52Inicio = {
    {15, 1, Vazia(), {ComBrancos}},
    {16, 2, Fixo("00"), {ComZeros}},
};
const TTabelaCampos J52Pessoas = {
    {18, 2, Fixo("52"), {ComZeros}},
    {20, 1, TipoPessoa("TIPO_PESSOA_PAGADOR"), {ComZeros}},
    {21, 15, DoArquivo("CNPJ_CPF_PAGADOR"), SoDigitosPrimeiros(15)},
    {36, 40, DoArquivo("RAZAO_SOCIAL_PAGADOR"), SemAcentosPrimeiros(40)},
    {76, 1, TipoPessoaDoPagado("TIPO_PESSOA_FAVORECIDO"), {ComZeros}},
    {77, 15, DocumentoDoPagado(DoArquivo("CNPJ_FAVORECIDO"), "TIPO_PESSOA_FAVORECIDO"), SoDigitosPrimeiros(15), CpfCnpj},
    {92, 40, DoArquivo("RAZAO_SOCIAL_FAVORECIDO"), SemAcentosPrimeiros(40)},
};
const TTabelaCampos J52Sacador = {
    {132, 1, TipoPessoa("TIPO_PESSOA_SACADOR"), {ComZeros}},
    {133, 15, DoArquivo("CNPJ_CPF_SACADOR"), SoDigitosPrimeiros(15)},
    {148, 40, DoArquivo("RAZAO_SOCIAL_SACADOR"), SemAcentosPrimeiros(40)},
    {188, 53, Vazia(), {ComBrancos}},
};

const TTabelaCampos NInicio = {
    {18, 20, SeuNumero(), {ComBrancos}},
    {38, 20, Vazia(), {ComBrancos}},
    {58, 30, DoArquivo("nome_contribuinte"), TextoCortado30},
    {88, 8, Data(DataPagamento), {}, DataDDMMAAAA},
    {96, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {111, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComBrancos}},
    {117, 2, DoArquivo("tipo_contribuinte"), {Primeiros(2), ComZeros}},
    {119, 14, DoArquivo("id_contribuinte"), SoDigitosPrimeiros(14)},
};
const TTabelaCampos NDarf = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {143, 17, DoArquivo("numero_referencia_tributo"), {Primeiros(17), ComBrancos}},
    {160, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {175, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {190, 15, Centavos(MoraEOutrasEntidades), {ComZeros}},
    {205, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {213, 18, Vazia(), {ComBrancos}},
};
const TTabelaCampos NGps = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {141, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {156, 15, Centavos(NumeroDoArquivo("valor_outras_entidades")), {ComZeros}},
    {171, 15, Vazia(), {ComZeros}},
    {186, 45, Vazia(), {ComBrancos}},
};
const TTabelaCampos NDarfSimples = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 8, DoArquivo("exercicio"), {Primeiros(8), ComZeros}},
    {143, 15, Centavos(NumeroDoArquivo("valor_receita_bruta_acumulada")), {ComZeros}},
    {158, 7, PercentualReceitaBruta(), {ComZeros}},
    {165, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {180, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {195, 15, Centavos(MoraEOutrasEntidades), {ComZeros}},
    {210, 21, Vazia(), {ComBrancos}},
};
const TTabelaCampos NGare = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComZeros}},
    {135, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {143, 12, DoArquivo("inscricao_estadual_tributo"), SoDigitosSemAcentosPrimeiros(12)},
    {155, 13, DoArquivo("codigo_divida_ativa"), SoDigitosSemAcentosPrimeiros(13)},
    {168, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
    {174, 13, DoArquivo("numero_parcela_notificacao"), SoDigitosSemAcentosPrimeiros(13)},
    {187, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {202, 14, Centavos(MoraEOutrasEntidades, 14), {ComZeros}},
    {216, 14, Centavos(NumeroDoArquivo("MULTA"), 14), {ComZeros}},
    {230, 1, Vazia(), {ComBrancos}},
};
const TTabelaCampos NDarj = {
    {133, 8, DoArquivo("inscricao_estadual_tributo"), SoDigitosSemAcentosPrimeiros(8)},
    {141, 16, DoArquivo("numero_titulo"), SoDigitosSemAcentosPrimeiros(16)},
    {157, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {172, 15, Vazia(), {ComZeros}},
    {187, 15, Centavos(Mora), {ComZeros}},
    {202, 15, Centavos(NumeroDoArquivo("MULTA")), {ComZeros}},
    {217, 8, Data(NumeroDoArquivo("data_vencimento_sem_formato")), {}, DataDDMMAAAA},
    {225, 6, DoArquivo("exercicio"), {Primeiros(6), ComZeros}},
};
const TTabelaCampos NVeiculo = {
    {133, 2, DoLote("modalidade_pagamento"), {Primeiros(2), ComBrancos}},
    {135, 4, DoArquivo("exercicio"), {Primeiros(4), ComZeros}},
    {139, 9, DoArquivo("renavam"), SoDigitosSemAcentosPrimeiros(9)},
    {148, 2, DoArquivo("unidade_federativa"), {Primeiros(2), ComBrancos}},
    {150, 5, DoArquivo("codigo_municipio"), SoDigitosSemAcentosPrimeiros(5)},
    {155, 7, DoArquivo("placa"), SoDigitosSemAcentosPrimeiros(7)},
};
const TTabelaCampos NFim = {{231, 10, Vazia(), {ComBrancos}}};

const TTabelaCampos OCorpo = {
    {18, 44, DoArquivo("codigo_barra_boleto"), {Primeiros(44), SemAcentos, Maiusculas, ComBrancos}, DigitosCodigoBarras},
    {62, 30, DoArquivo("razao_social_favorecido"), TextoCortado30},
    {92, 8, Data(NumeroDoArquivo("data_vencimento_boleto")), {}, DataDDMMAAAA},
    {100, 8, Data(NumeroDoArquivo("data_pagamento_boleto")), {}, DataDDMMAAAA},
    {108, 15, Centavos(ValorAPagar), {ComZeros}, ValorPago},
    {123, 20, SeuNumero(), {ComBrancos}},
    {143, 20, DoArquivo("nosso_numero"), {Primeiros(20), ComBrancos}},
    {163, 68, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

const TTabelaCampos WFgts = {
    {15, 1, Fixo("1"), {ComZeros}},
    {16, 1, Fixo("1"), {ComZeros}},
    {17, 80, Vazia(), {ComBrancos}},
    {97, 80, Vazia(), {ComBrancos}},
    {177, 2, Fixo("01"), {ComZeros}},
    {179, 6, DoArquivo("codigo_receita_tributo"), {Primeiros(6), ComBrancos}},
    {185, 2, DoArquivo("tipo_contribuinte"), {Primeiros(2), ComBrancos}},
    {187, 14, DoArquivo("id_contribuinte"), {SoLetrasEDigitos, Primeiros(14), ComBrancos}},
    {201, 16, DoArquivo("id_fgts"), {Primeiros(16), ComBrancos}},
    {217, 9, DoArquivo("numero_lacre_conect_social"), {Primeiros(9), ComZeros}},
    {226, 2, DoArquivo("digito_lacre_conect_social"), {Primeiros(2), ComZeros}},
    {228, 1, Vazia(), {ComBrancos}},
    {229, 2, Vazia(), {ComBrancos}},
    {231, 10, Vazia(), {ComBrancos}},
};

// ---------------------------------------------------------------- values

void AcrescimosDeducoesCnab240(TContextoRegistro& c, TDateTime Hoje) {
    static const TFieldRef tipo(QStringLiteral("tipo")), dataPagamento(QStringLiteral("data_pagamento")),
        despesas(QStringLiteral("DESPESAS")), taxaBoleto(QStringLiteral("TAXA_BOLETO")), mora(QStringLiteral("VALOR_MORA")),
        multa(QStringLiteral("MULTA")), abatimento(QStringLiteral("ABATIMENTO")), desconto(QStringLiteral("DATA_DESCONTO1")),
        vencimentoOriginal(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")), descontoDiario(QStringLiteral("DESCONTO_DIARIO"));
    TQuery& a = c.Arquivo();
    c.ValorAcrescimos = 0;
    c.ValorDeducoes = 0;
    if (tipo.In(a).AsString() != u"D") return;
    const auto valor = [&a](const TFieldRef& coluna) { return coluna.In(a).AsFloat(); };
    const TDateTime pagamento = dataPagamento.In(c.Pagamento()).AsDateTime();
    const TDateTime hoje = DateOf(Hoje);
    c.ValorAcrescimos = valor(despesas) + valor(taxaBoleto) + valor(mora) + valor(multa);
    c.ValorDeducoes = valor(abatimento);
    if (desconto.In(a).AsDateTime() >= pagamento)
        c.ValorDeducoes += DescontoDoTitulo(a);
    const TDateTime vencimento = vencimentoOriginal.In(a).AsDateTime();
    if (vencimento >= pagamento && hoje < vencimento) c.ValorDeducoes += valor(descontoDiario) * (vencimento - hoje);
}

// ---------------------------------------------------------------- the file

namespace {

const TTabelaCampos Nenhuma;

// Q_Lote on the batch's lotes.
void AbreLotes(const TContextoRegistro& c) {
    TQuery& lote = c.Lote();
    lote.Close();
    lote.ParamByName("sequencial_pagamento").SetAsFloat(c.Pagamento().FieldByName("sequencial_pagamento").AsFloat());
    lote.Open();
}

// The item query's WHERE that gives a lote its items: its modality and
// purpose, as a row of the lotes or of the items has them.
class TChaveLote {
public:
    std::pair<QString, QString> operator()(TQuery& q) const {
        return {modalidade_.In(q).AsString(), finalidade_.In(q).AsString()};
    }

private:
    const TFieldRef modalidade_{QStringLiteral("modalidade_pagamento")}, finalidade_{QStringLiteral("finalidade_doc")};
};

// The numbers an item's records take in its lote: one for an item of no
// record, or of a layout that numbers the items.
int NumerosDoItem(const TContextoRegistro& c, const TLeiauteCnab240& leiaute) {
    if (leiaute.SequencialPorItem) return 1;
    return std::max<int>(1, int(leiaute.Detalhes(c).size()));
}

// A detail record's number in its lote has five digits, a lote's number four.
constexpr int MaiorNumeroNoLote = 99999;
constexpr int MaiorNumeroDeLotes = 9999;

// Counted on the batch's items as the check pass holds them, each in the
// lote the writer would give it; the item that passes the last number
// carries the problem.
void VerificaLotesCnab240(TGeracaoRemessa& g, const TLeiauteCnab240& leiaute) {
    TContextoRegistro c(g.Envio, g.Senha);
    AbreLotes(c);
    TQuery& lote = c.Lote();
    struct TNumeracao {
        TBookmark linha;
        qint64 numeros = 0;
    };
    const TChaveLote chaveDoLote, chaveDoItem;
    QHash<std::pair<QString, QString>, TNumeracao> lotes;
    for (lote.First(); !lote.Eof(); lote.Next()) lotes.insert(chaveDoLote(lote), {lote.GetBookmark()});
    if (lote.RecordCount() > MaiorNumeroDeLotes)
        GravaLogRemessa(QStringLiteral("O pagamento tem %1 lotes, mais do que os 9.999 que o arquivo numera:"
                                       " divida o pagamento em pagamentos menores!")
                            .arg(lote.RecordCount()),
                        0, 0);
    TQuery& a = c.Arquivo();
    for (a.First(); !a.Eof(); a.Next()) {
        const auto numeracao = lotes.find(chaveDoItem(a));
        if (numeracao == lotes.end()) continue;
        lote.GotoBookmark(numeracao->linha);
        const qint64 antes = numeracao->numeros;
        numeracao->numeros += NumerosDoItem(c, leiaute);
        if (antes <= MaiorNumeroNoLote && numeracao->numeros > MaiorNumeroNoLote)
            g.Registra(QStringLiteral("O lote da modalidade %1 passa de 99.999 registros, que o arquivo não consegue numerar:"
                                      " divida o pagamento em pagamentos menores!")
                           .arg(ModalidadeLote(c)));
    }
}

class TLotesCnab240 {
public:
    TLotesCnab240(TGeracaoRemessa& g, const TLeiauteCnab240& leiaute)
        : c_(g.Envio, g.Senha),
          leiaute_(leiaute),
          chaveHeaderArquivo_(ChaveCnab240(leiaute.Banco, Fixo("0000"), "0")),
          chaveHeaderLote_(ChaveCnab240(leiaute.Banco, DoLote("numero_lote"), "1")),
          chaveTrailerLote_(ChaveCnab240(leiaute.Banco, DoLote("numero_lote"), "5")),
          chaveTrailerArquivo_(ChaveCnab240(leiaute.Banco, Fixo("9999"), "9")),
          hoje_(Date()) {}

    void Escreve() {
        TF_Enviar_Pagamento_Banco_Senha& senha = c_.Senha;
        senha.ValorTotalPagar = double(TotalAPagar()) / 100;
        senha.SomaValoresPagamento = 0;
        senha.QtdeRegistrosArquivo = 0;
        QtdeDetalhes = 0;
        c_.QtdeRegistrosLote = 1;
        c_.CentavosTotalLote = 0;

        AbreLotes(c_);
        TQuery& lote = c_.Lote();
        if (leiaute_.HeaderArquivoNaAbertura) HeaderArquivo();
        for (lote.First(); !lote.Eof(); lote.Next()) {
            if (lote.RecNo() == 1 && !leiaute_.HeaderArquivoNaAbertura) HeaderArquivo();
            headerLoteEscrito_ = false;
            if (!leiaute_.HeaderLoteNoPrimeiroRegistro) HeaderLote();
            c_.CentavosAcrescimosLote = 0;
            c_.CentavosDeducoesLote = 0;
            EscreveItens();
            const TTabelaCampos* variante = leiaute_.VarianteTrailerLote ? leiaute_.VarianteTrailerLote(c_) : &Nenhuma;
            Controle({&chaveTrailerLote_, &Reservado9a17, &TotaisLote}, {&leiaute_.DiferencasTrailerLote, variante});
            c_.QtdeRegistrosLote = 1;
            c_.CentavosTotalLote = 0;
        }
        Controle({&chaveTrailerArquivo_, &Reservado9a17, &TotaisArquivo}, {&leiaute_.DiferencasTrailerArquivo});
    }

private:
    // Every item of the batch, Q_Arquivo as the run opened it, each in whole cents.
    qint64 TotalAPagar() {
        TQuery& a = c_.Arquivo();
        qint64 total = 0;
        for (a.First(); !a.Eof(); a.Next()) total += EmCentavos(valorBruto_.In(a).AsFloat());
        return total;
    }

    void HeaderArquivo() {
        Controle({&chaveHeaderArquivo_, &Reservado9a17, &EmpresaInscricao, &HeaderArquivoConvenio, &EmpresaConta,
                  &leiaute_.BancoArquivo, &HeaderArquivoGeracao, &leiaute_.VersaoArquivo, &HeaderArquivoReservado},
                 {&leiaute_.DiferencasHeaderArquivo});
    }

    void HeaderLote() {
        Controle({&chaveHeaderLote_, &leiaute_.ServicoLote, &EmpresaInscricao, &leiaute_.ConvenioLote, &EmpresaConta,
                  &EnderecoEmpresa, &leiaute_.FimLote},
                 {&leiaute_.DiferencasHeaderLote});
        ++c_.QtdeRegistrosLote;
        headerLoteEscrito_ = true;
    }

    // Counted before it is written: the file trailer carries its own count.
    void Controle(std::initializer_list<const TTabelaCampos*> tabelas,
                  const TDiferencas& diferencas = {}) {
        ++c_.Senha.QtdeRegistrosControle;
        ++c_.Senha.QtdeRegistrosArquivo;
        GravaRegistro(RegistroCnab240(c_, tabelas, diferencas));
    }

    void AbreItensDoLote() {
        TQuery& a = c_.Arquivo();
        TQuery& pagamento = c_.Pagamento();
        const QString finalidade = c_.Lote().FieldByName("finalidade_doc").AsString();
        a.Close();
        a.SQL.Clear();
        a.SQL.SetText(c_.Envio.SQLOriginalArquivo);
        a.SQL.Add("WHERE V.MODALIDADE_PAGAMENTO = :MODALIDADE_PAGAMENTO ");
        a.SQL.Add(finalidade.isEmpty() ? "  AND V.FINALIDADE_DOC is null " : "  AND V.FINALIDADE_DOC = :FINALIDADE_DOC ");
        a.ParamByName("sequencial_pagamento").SetAsFloat(pagamento.FieldByName("sequencial_pagamento").AsFloat());
        a.ParamByName("data_pagamento").SetAsDateTime(pagamento.FieldByName("data_pagamento").AsDateTime());
        a.ParamByName("modalidade_pagamento").SetAsString(ModalidadeLote(c_));
        if (!finalidade.isEmpty()) a.ParamByName("finalidade_doc").SetAsString(finalidade);
        a.Open();
    }

    void EscreveItens() {
        AbreItensDoLote();
        TQuery& a = c_.Arquivo();
        c_.SequencialLote = 0;
        for (a.First(); !a.Eof(); a.Next()) EscreveItem();
    }

    void EscreveItem() {
        ++c_.SequencialLote;
        c_.ValorPagamento = valorBruto_.In(c_.Arquivo()).AsFloat();
        leiaute_.AcrescimosDeducoes(c_, hoje_);
        const std::vector<TDetalheCnab240> registros = leiaute_.Detalhes(c_);
        if (!registros.empty() && !headerLoteEscrito_) HeaderLote();
        const QString referencia = registros.empty() ? QString() : seuNumero_(c_).value_or(QString());
        for (size_t i = 0; i < registros.size(); ++i) {
            if (i > 0) {
                if (!leiaute_.SequencialPorItem) ++c_.SequencialLote;
                ContaDetalhe();
            }
            GravaRegistro(registros[i](c_), referencia);
        }
        ContaDetalhe();
        c_.CentavosTotalLote += EmCentavos(leiaute_.ValorNoLote(c_));
        c_.CentavosAcrescimosLote += EmCentavos(c_.ValorAcrescimos);
        c_.CentavosDeducoesLote += EmCentavos(c_.ValorDeducoes);
        // Only what the file carries counts towards the total the check compares.
        if (registros.empty()) return;
        somaCentavos_ += EmCentavos(c_.ValorPagamento);
        c_.Senha.SomaValoresPagamento = double(somaCentavos_) / 100;
        c_.UltimaModalidadeEscrita = ModalidadeLote(c_);
    }

    void ContaDetalhe() {
        ++QtdeDetalhes;
        ++c_.QtdeRegistrosLote;
        ++c_.Senha.QtdeRegistrosArquivo;
    }

    TContextoRegistro c_;
    const TLeiauteCnab240& leiaute_;
    const TTabelaCampos chaveHeaderArquivo_, chaveHeaderLote_, chaveTrailerLote_, chaveTrailerArquivo_;
    const TDateTime hoje_;  // the day the file is made, for every item
    const TFieldRef valorBruto_{QStringLiteral("VALOR_BRUTO")};
    const TFonteCampo seuNumero_ = SeuNumero();
    qint64 somaCentavos_ = 0;
    bool headerLoteEscrito_ = false;
};

}  // namespace

void UsaLeiauteCnab240(TGeradorRemessa& gerador, const TLeiauteCnab240& leiaute) {
    gerador.VerificaLotes = [&leiaute](TGeracaoRemessa& g) { VerificaLotesCnab240(g, leiaute); };
    gerador.Escreve = [&leiaute](TGeracaoRemessa& g) { TLotesCnab240(g, leiaute).Escreve(); };
}
