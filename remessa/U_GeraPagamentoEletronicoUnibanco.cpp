#include "remessa/U_GeraPagamentoEletronicoUnibanco.h"

#include "frame/U_RotinasBD.h"
#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_LeiauteComum.h"
#include "remessa/U_LeiauteSemLotes.h"
#include "remessa/U_RemessaPagamento.h"
#include "remessa/registro/U_Registro.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr int Largura = 320;

QString Coluna(const TContextoRegistro& c, const char* coluna) { return c.Arquivo().FieldByName(QLatin1String(coluna)).AsString(); }

// The first n characters, zero-filled to n.
QString Digitos(const QString& texto, int n) { return PreencheZeros(texto.left(n), n); }

// A layout's fields, run after run.
TTabelaCampos Junta(std::initializer_list<TTabelaCampos> trechos) {
    TTabelaCampos campos;
    for (const TTabelaCampos& trecho : trechos) campos.insert(campos.end(), trecho.begin(), trecho.end());
    return campos;
}

TFonteCampo Cep() { return Aplicado(DoArquivo("CEP_FORNECEDOR"), CompletaZeros8); }
TFonteCampo Centavos13(TNumeroCampo valor) { return Centavos(std::move(valor), 13); }
TFonteCampo DataCurta(TNumeroCampo data) { return Data(std::move(data), QStringLiteral("ddmmyy")); }
std::vector<TPasso> Numero(int n) { return {Primeiros(n), ComZeros}; }
std::vector<TPasso> Guardado(int n) { return {Primeiros(n), ComBrancos}; }  // as stored: case and accents kept

// One text or another by the column's value; any other value gives the last.
TFonteCampo Conforme(const char* coluna, std::initializer_list<std::pair<const char*, const char*>> valores,
                     const char* outro) {
    std::vector<std::pair<QString, QString>> tabela;
    for (const auto& [valor, texto] : valores) tabela.emplace_back(QString::fromLatin1(valor), QString::fromLatin1(texto));
    return {[coluna, tabela, outro = QString::fromLatin1(outro)](const TContextoRegistro& c) -> TValorCampo {
                const QString valor = Coluna(c, coluna);
                for (const auto& [de, para] : tabela)
                    if (valor == de) return para;
                return outro;
            },
            QString::fromLatin1(coluna)};
}

// ---------------------------------------------------------------- the payee's account

// A check digit of two characters is split: its first ends the account
// number and its second is the check digit.
bool DigitoDuplo(const TContextoRegistro& c) { return Coluna(c, "DIGITO_CONTA_CORRENTE").trimmed().size() >= 2; }

QString ContaFavorecido(const TContextoRegistro& c) {
    const QString conta = Coluna(c, "CONTA_CORRENTE");
    if (!DigitoDuplo(c)) return Digitos(conta, 10);
    return Digitos(conta, 9) + Coluna(c, "DIGITO_CONTA_CORRENTE").left(1);
}

QString DigitoContaFavorecido(const TContextoRegistro& c) {
    const QString digito = Coluna(c, "DIGITO_CONTA_CORRENTE");
    return DigitoDuplo(c) ? digito.mid(1, 1) : digito.left(1);
}

// ---------------------------------------------------------------- control number

QString BancoAgencia(const TContextoRegistro& c) {
    return Digitos(Coluna(c, "CODIGO_BANCO_FORNECEDOR"), 4) + Digitos(Coluna(c, "CODIGO_AGENCIA_FORNECEDOR"), 4);
}

// The payee's data the control number binds, by layout.
QString DadosCredito(const TContextoRegistro& c) { return BancoAgencia(c) + ContaFavorecido(c); }
QString DadosConta(const TContextoRegistro& c) { return BancoAgencia(c) + Digitos(Coluna(c, "CONTA_CORRENTE"), 10); }
QString DadosSemConta(const TContextoRegistro& c) { return BancoAgencia(c) + QString(10, u'0'); }
// The item's own account, as a credit binds it, so that the number does
// not hang on the rows before; without one, nothing (18 zeros).
QString DadosProprios(const TContextoRegistro& c) {
    for (const char* coluna : {"CODIGO_BANCO_FORNECEDOR", "CODIGO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE"})
        if (!Coluna(c, coluna).trimmed().isEmpty()) return DadosCredito(c);
    return {};
}
QString DadosTributo(const TContextoRegistro& c) { return Digitos(Coluna(c, "NUMERO_REFERENCIA_TRIBUTO"), 17) + u'0'; }
QString DadosNenhum(const TContextoRegistro&) { return QString(18, u'0'); }
QString DadosBanco(const TContextoRegistro& c) { return PreencheZeros(Coluna(c, "CODIGO_BANCO_FORNECEDOR"), 4) + QString(14, u'0'); }

using TDadosFavorecido = QString (*)(const TContextoRegistro&);

// Columns 263-280 of every type "2" layout. The bank's number is a sum of
// the payee's data as a number: data that are not digits have none, and
// their own fields tell which.
TTabelaCampos Controle(TDadosFavorecido dados) {
    return {{263, 18,
             {[dados](const TContextoRegistro& c) -> TValorCampo {
                  const QString favorecido = dados(c);
                  const QString operacao = Coluna(c, "CODIGO_COMPENSACAO").left(1);
                  if (AllDigits(favorecido) && AllDigits(operacao))
                      return NumeroControleUnibanco(favorecido, ValorNominal(c), operacao);
                  TValorCampo recusado(QString(18, u'0'));
                  recusado.Recusa = "o número de controle não pode ser calculado de \"" + favorecido + "\" e da operação \"" +
                                    operacao + "\": o banco, a agência, a conta e a câmara do favorecido devem ter só dígitos";
                  return recusado;
              },
              QStringLiteral("número de controle")},
             {ComZeros}}};
}

// ---------------------------------------------------------------- runs the layouts share

// The company's account: agency, account and digit.
TTabelaCampos ContaEmpresa(int pos) {
    return {{pos, 4, DoParametro("CODIGO_AGENCIA"), Numero(4)},
            {pos + 4, 6, DoParametro("NUMERO_CONTA"), Numero(6)},
            {pos + 10, 1, DoParametro("DIGITO_CONTA"), Numero(1)}};
}

TTabelaCampos Inicio(const char* tipo) { return Junta({{{1, 1, Fixo(tipo), {ComBrancos}}}, ContaEmpresa(2)}); }
const TTabelaCampos Inicio2 = Inicio("2");
const TTabelaCampos Brancos13a32 = {{13, 20, Vazia(), {ComBrancos}}};
const TTabelaCampos Brancos13ECep = {
    {13, 17, Vazia(), {ComBrancos}},
    {30, 3, Trecho(Cep(), 6, 3), {ComBrancos}},
};
const TTabelaCampos BancoAgenciaFavorecido = {
    {33, 4, DoArquivo("CODIGO_BANCO_FORNECEDOR"), Numero(4)},
    {37, 4, DoArquivo("CODIGO_AGENCIA_FORNECEDOR"), Numero(4)},
};

// Columns 51-67: the operation and the item's amount.
TTabelaCampos Operacao(TFonteCampo finalidade) {
    return {{51, 1, Fixo("4"), {ComZeros}},
            {52, 1, Fixo("0"), {ComZeros}},
            {53, 1, DoArquivo("CODIGO_COMPENSACAO"), Numero(1)},
            {54, 1, std::move(finalidade), Numero(1)},
            {55, 13, Centavos13(ValorNominal), {ComZeros}, ValorPago}};
}
const TTabelaCampos OperacaoFinalidade = Operacao(DoArquivo("FINALIDADE_DOC"));

const TTabelaCampos Referencia = {{68, 15, Aplicado(DoArquivo("SEQUENCIAL_ITEM_PAGAMENTO"), TiraBrancos), {ComZeros}}};
const TTabelaCampos Datas = {
    {83, 6, Hoje("ddmmyy"), {}, DataDDMMAA},
    {89, 6, DataCurta(DataPagamento), {}, DataDDMMAA},
};
const TTabelaCampos Favorecido = {{95, 30, DoArquivo("RAZAO_SOCIAL_FAVORECIDO"), TextoCortado(30)}};
const TTabelaCampos Endereco = {
    {125, 30, DoArquivo("ENDERECO_FORNECEDOR"), TextoCortado(30)},
    {155, 15, DoArquivo("CIDADE_FORNECEDOR"), TextoCortado(15)},
    {170, 2, DoArquivo("UF_FORNECEDOR"), TextoCortado(2)},
    {172, 5, Trecho(Cep(), 1, 5), {ComZeros}},
};
const TTabelaCampos Titulo = {
    {220, 15, DoArquivo("NUMERO_TITULO"), TextoCortado(15)},
    {235, 2, Fixo("14"), {ComZeros}},
};

// Columns 248-262: "0" and a blank close the credits' run, two blanks the others'.
TTabelaCampos Fim248(TFonteCampo de248) {
    return {{248, 11, std::move(de248), {Primeiros(11), ComZeros}},
            {259, 2, Fixo("01"), {ComZeros}},
            {261, 2, Vazia(), {ComBrancos}}};
}
const TTabelaCampos Fim248Zeros = Fim248(Vazia());
const TTabelaCampos Fim248Credito = {
    {248, 11, Vazia(), {ComZeros}},
    {259, 2, Fixo("01"), {ComZeros}},
    {261, 1, Fixo("0"), {ComZeros}},
    {262, 1, Vazia(), {ComBrancos}},
};

const TTabelaCampos PessoaFavorecido = {
    {281, 2, TipoPessoaDoPagado("TIPO_PESSOA_FAVORECIDO"), {ComZeros}},
    {283, 14, DocumentoDoPagado(DoArquivo("CNPJ_FAVORECIDO"), "TIPO_PESSOA_FAVORECIDO"), {ComZeros}, CpfCnpj},
};

const TTabelaCampos Sequencial = SequencialDoRegistro(315);

// ---------------------------------------------------------------- the nine layouts

const TTabelaCampos Modalidade01 = Junta({
    Inicio2, Brancos13ECep, BancoAgenciaFavorecido,
    {{41, 10, {ContaFavorecido, QStringLiteral("CONTA_CORRENTE")}, {ComZeros}}},
    OperacaoFinalidade, Referencia, Datas, Favorecido, Endereco,
    {{177, 20, Vazia(), {ComBrancos}},
     {197, 20, Aplicado(DoArquivo("NOME_BANCO_FORNECEDOR"), [](const QString& banco) { return "AGENCIA " + banco; }),
      TextoCortado(20)},
     {217, 3, Fixo("000"), {ComZeros}}},
    Titulo,
    {{237, 11, Vazia(), {ComBrancos}}},
    Fim248Credito, Controle(DadosCredito), PessoaFavorecido,
    {{297, 10, Vazia(), {ComBrancos}},
     {307, 5, Trecho(Cep(), 1, 5), {ComZeros}},
     {312, 1, Vazia(), {ComBrancos}},
     {313, 1, DoArquivo("DIGITO_AGENCIA_FORNECEDOR"), TextoCortado(1)},
     {314, 1, {DigitoContaFavorecido, QStringLiteral("DIGITO_CONTA_CORRENTE")}, TextoCortado(1)}},
    Sequencial,
});

// Columns 95-219 of the DOC or TED and of the credit order.
const TTabelaCampos FavorecidoSemEndereco = Junta({Favorecido, {{125, 95, Vazia(), {ComBrancos}}}});
const TTabelaCampos ContaCorrente = {{41, 10, DoArquivo("CONTA_CORRENTE"), Numero(10)}};
const TTabelaCampos DigitoConta314 = {{314, 1, DoArquivo("DIGITO_CONTA_CORRENTE"), TextoCortado(1)}};

const TTabelaCampos Modalidade02 = Junta({
    Inicio2, Brancos13a32, BancoAgenciaFavorecido, ContaCorrente, OperacaoFinalidade, Referencia, Datas,
    FavorecidoSemEndereco, Titulo,
    {{237, 11, Vazia(), {ComBrancos}}},
    Fim248Credito, Controle(DadosConta), PessoaFavorecido,
    {{297, 10, Vazia(), {ComBrancos}},
     {307, 5, Conforme("FINALIDADE_DOC", {{"1", "00610"}, {"2", "00636"}, {"3", "00617"}, {"4", "00606"}}, ""),
      {ComBrancos}},
     {312, 2, Vazia(), {ComBrancos}}},
    DigitoConta314, Sequencial,
});

const TTabelaCampos Modalidade03 = Junta({
    Inicio2, Brancos13a32, BancoAgenciaFavorecido, ContaCorrente, Operacao(Fixo("0")), Referencia, Datas,
    FavorecidoSemEndereco,
    {{220, 15, DoArquivo("NUMERO_TITULO_BANCO"), {SemAcentos, SoDigitos, Primeiros(15), ComZeros}},
     {235, 2, Fixo("14"), {ComZeros}},
     {237, 5,
      Se([](const TContextoRegistro& c) { return c.Arquivo().FieldByName("CODIGO_BANCO_FORNECEDOR").AsFloat() == 409; },
         Fixo("77445"), Fixo("77500")),
      {ComZeros}},
     {242, 6, DataCurta(NumeroDoArquivo("DATA_VENCIMENTO_ORIGINAL")), {}, DataDDMMAA}},
    Fim248Zeros, Controle(DadosConta),
    {{281, 20, DoArquivo("SEQUENCIAL_ITEM_PAGAMENTO"), Numero(20)},
     {301, 13, Vazia(), {ComBrancos}}},
    DigitoConta314, Sequencial,
});

const TTabelaCampos Modalidade04 = Junta({
    Inicio2, Brancos13ECep, BancoAgenciaFavorecido,
    {{41, 10, Vazia(), {ComZeros}}},
    OperacaoFinalidade, Referencia, Datas, Favorecido, Endereco,
    {{177, 43, Vazia(), {ComBrancos}}},
    Titulo,
    {{237, 11, Vazia(), {ComBrancos}}},
    Fim248Zeros, Controle(DadosSemConta), PessoaFavorecido,
    {{297, 18, Vazia(), {ComBrancos}}},
    Sequencial,
});

// Columns 69-94 and 95-128 of the tax forms.
const TTabelaCampos Contribuinte = Junta({
    {{69, 14, DocumentoDoContribuinte(DoArquivo("ID_CONTRIBUINTE")), {ComZeros}, CpfCnpjOuNenhum}},
    Datas,
    {{95, 30, DoArquivo("NOME_CONTRIBUINTE"), TextoCortado(30)},
     {125, 4, DoArquivo("CODIGO_RECEITA_TRIBUTO"), Guardado(4)}},
});
// Columns 129-234 of the DARF Simples and the DARF.
const TTabelaCampos ValoresDarf = {
    {129, 8, DoArquivo("EXERCICIO"), Numero(8)},
    {137, 13, Centavos13(ValorNominal), {ComZeros}},
    {150, 13, Centavos13(NumeroDoArquivo("MULTA")), {ComZeros}},
    {163, 13, Centavos13(Mora), {ComZeros}},
    {176, 40, Vazia(), {ComBrancos}},
    {216, 4, Vazia(), {ComBrancos}},
    {220, 15, Vazia(), {ComBrancos}},
    {235, 2, Fixo("14"), {ComZeros}},
};
// Columns 248-320 of the tax forms.
TTabelaCampos FimDoTributo(TDadosFavorecido dados) {
    return Junta({Fim248(DoArquivo("SEQUENCIAL_ITEM_PAGAMENTO")), Controle(dados),
                  {{281, 30, Vazia(), {ComBrancos}}, {311, 4, Vazia(), {ComBrancos}}}, Sequencial});
}

const TTabelaCampos Modalidade05 = Junta({
    Inicio2, Brancos13a32,
    {{33, 13, Centavos13(NumeroDoArquivo("VALOR_RECEITA_BRUTA_ACUMULADA")), {ComZeros}},
     {46, 5, PercentualReceitaBruta(ValorNominal, 5), {ComZeros}}},
    OperacaoFinalidade,
    {{68, 1, Fixo("2"), {ComZeros}}},
    Contribuinte, ValoresDarf,
    {{237, 1, Fixo("1"), {ComZeros}},
     {238, 10, Vazia(), {ComBrancos}}},
    FimDoTributo(DadosProprios),
});

const TTabelaCampos Modalidade06 = Junta({
    Inicio2, Brancos13a32,
    {{33, 17, DoArquivo("NUMERO_REFERENCIA_TRIBUTO"), Numero(17)},
     {50, 1, Vazia(), {ComBrancos}}},
    OperacaoFinalidade,
    {{68, 1, Conforme("TIPO_CONTRIBUINTE", {{"1", "2"}, {"2", "1"}}, "0"), {ComZeros}}},
    Contribuinte, ValoresDarf,
    {{237, 1, Fixo("1"), {ComZeros}},
     {238, 2, Vazia(), {ComBrancos}},
     {240, 8, Data(NumeroDoArquivo("DATA_VENCIMENTO_SEM_FORMATO"), QStringLiteral("yyyymmdd")), {},
      {TTipoCampo::Data, "yyyymmdd"}}},
    FimDoTributo(DadosTributo),
});

const TTabelaCampos Modalidade07 = Junta({
    Inicio2,
    {{13, 38, Vazia(), {ComBrancos}}},
    OperacaoFinalidade,
    {{68, 1, DoArquivo("TIPO_DOCUMENTO"), Numero(1)}},
    Contribuinte,
    {{129, 6, DoArquivo("EXERCICIO"), Numero(6)},
     {135, 13, Centavos13(NumeroDoArquivo("VALOR_BRUTO")), {ComZeros}},
     {148, 13, Centavos13(Deducoes), {ComZeros}},
     {161, 13, Centavos13(Acrescimos), {ComZeros}},
     {174, 40, Vazia(), {ComBrancos}},
     {214, 6, Vazia(), {ComBrancos}},
     {220, 15, Vazia(), {ComBrancos}},
     {235, 2, Fixo("14"), {ComZeros}},
     {237, 1, Fixo("2"), {ComZeros}},
     {238, 10, Vazia(), {ComBrancos}}},
    FimDoTributo(DadosNenhum),
});

// The bank's own boleto, of record type "1".
const TTabelaCampos Modalidade30 = Junta({
    Inicio("1"), ContaEmpresa(13), ContaEmpresa(24),
    {{35, 2, Fixo("01"), {ComZeros}},
     {37, 7, Vazia(), {ComBrancos}},
     {44, 25, Aplicado(DoArquivo("SEQUENCIAL_ITEM_PAGAMENTO"), TiraBrancos), {ComZeros}},
     {69, 2, Fixo("14"), {ComZeros}},
     {71, 2, Fixo("01"), {ComZeros}},
     {73, 11, DoArquivo("NOSSO_NUMERO"), Numero(11)},
     {84, 6, DataCurta(DataPagamento), {}, DataDDMMAA},
     {90, 13, Centavos13(NumeroDoArquivo("VALOR_DOCUMENTO")), {ComZeros}},
     {103, 13, Centavos13(Mora), {ComZeros}},
     {116, 13, Vazia(), {ComZeros}},
     {129, 13, Centavos13(Deducoes), {ComZeros}},
     {142, 13, Centavos13(ValorNominal), {ComZeros}, ValorPago},
     {155, 13, Centavos13(Acrescimos), {ComZeros}},
     {168, 147, Vazia(), {ComBrancos}}},
    Sequencial,
});

// Another bank's boleto: columns 125-168 are its bar code, from its parts.
const TTabelaCampos Modalidade31 = Junta({
    Inicio2, Brancos13a32,
    {{33, 4, DoArquivo("CODIGO_BANCO_FORNECEDOR"), {ComZeros}},
     {37, 14, Vazia(), {ComBrancos}}},
    OperacaoFinalidade, Referencia, Datas, Favorecido,
    {{125, 3, DoArquivo("CODIGO_BANCO_FORNECEDOR"), {ComZeros}},
     {128, 1, Fixo("9"), {ComZeros}},
     {129, 1, DigitoCodigoBarras(), Numero(1)},
     {130, 4, DoArquivo("FATOR_VENCIMENTO"), {ComZeros}},
     {134, 10, Centavos(NumeroDoArquivo("VALOR_DOCUMENTO"), 10), {ComZeros}},
     {144, 25, DoArquivo("CAMPO_LIVRE"), {Maiusculas, ComBrancos, SemAcentos}, {TTipoCampo::Digitos}},
     {169, 3, Vazia(), {ComBrancos}},
     {172, 5, Vazia(), {ComBrancos}},
     {177, 20, Vazia(), {ComBrancos}},
     {197, 20, DoArquivo("NOSSO_NUMERO"), Guardado(20)},
     {217, 3, Vazia(), {ComBrancos}}},
    Titulo,
    {{237, 5, Vazia(), {ComBrancos}},
     {242, 6, DataCurta(NumeroDoArquivo("DATA_VENCIMENTO_SEM_FORMATO")), {}, DataDDMMAA}},
    Fim248Zeros, Controle(DadosBanco),
    {{281, 5, DoArquivo("CODIGO_AGENCIA_FORNECEDOR"), Numero(5)},
     {286, 15, DoArquivo("CONTA_CORRENTE"), Numero(15)},
     {301, 14, Vazia(), {ComBrancos}}},
    Sequencial,
});

// The modality, compared as a whole text, chooses the layout; any other
// has none, and its item gets no line.
const std::pair<const char*, const TTabelaCampos*> Leiautes[] = {
    {"01", &Modalidade01}, {"02", &Modalidade02}, {"03", &Modalidade03}, {"04", &Modalidade04}, {"05", &Modalidade05},
    {"06", &Modalidade06}, {"07", &Modalidade07}, {"30", &Modalidade30}, {"31", &Modalidade31},
};

// The place in Leiautes of the item's modality; none for a modality of no line.
std::optional<size_t> LeiauteDoItem(const TContextoRegistro& c) {
    const QString modalidade = Modalidade(c);
    for (size_t n = 0; n < std::size(Leiautes); ++n)
        if (modalidade == QLatin1String(Leiautes[n].first)) return n;
    return std::nullopt;
}

std::vector<TRegistro::TAlternativa> TodosOsLeiautes() {
    std::vector<TRegistro::TAlternativa> alternativas;
    for (const auto& leiaute : Leiautes) alternativas.push_back(*leiaute.second);
    return alternativas;
}

// ---------------------------------------------------------------- header and trailer

const TTabelaCampos Header = Junta({
    {{1, 1, Fixo("0"), {ComZeros}},
     {2, 1, Fixo("1"), {ComZeros}},
     {3, 7, Fixo("REMESSA"), {ComBrancos}},
     {10, 2, Fixo("08"), {ComZeros}},
     {12, 14, Fixo("CONTAS A PAGAR"), {ComBrancos}}},
    ContaEmpresa(26),
    {{37, 30, DoParametro("RAZAO_SOCIAL_EMPRESA"), TextoCortado30},
     {67, 18, Fixo("409UNIBANCO"), {ComBrancos}},
     {85, 6, Hoje("ddmmyy"), {}, DataDDMMAA},
     {91, 224, Vazia(), {ComBrancos}},
     {315, 6, Fixo("000001"), {ComZeros}}},
});

TFonteCampo SequencialTrailer() { return Inteiro([](const TContextoRegistro& c) { return c.SequencialArquivo; }); }

const TTabelaCampos Trailer = {
    {1, 1, Fixo("9"), {ComZeros}},
    {2, 6, DoArquivo("QTD_PAGAMENTOS"), Numero(6)},
    {8, 13, Centavos13([](const TContextoRegistro& c) { return c.Senha.SomaValoresPagamento; }), {ComZeros}},
    {21, 6, SequencialTrailer(), {ComZeros}},
    {27, 288, Vazia(), {ComBrancos}},
    {315, 6, SequencialTrailer(), {ComZeros}},
};

const TRegistro RegistroHeader(Largura, {Header});
const TRegistro RegistroDetalhe(Largura, {{TodosOsLeiautes(), [](const TContextoRegistro& c) { return *LeiauteDoItem(c); }}});
const TRegistro RegistroTrailer(Largura, {Trailer});

const TLeiauteSemLotes Leiaute = {
    .Header = &RegistroHeader,
    .Detalhe = RegistroDetalhe,
    .Trailer = RegistroTrailer,
    .SemValorDocumento = {},
    .ContaRegistros = true,
    .ValorNoArquivo = ValorNominal,
    .TotalDosItens = true,
    .SemLinha = [](const TContextoRegistro& c) { return !LeiauteDoItem(c); },
};

// ---------------------------------------------------------------- checks

bool VazioOuPonto(TQuery& a, const char* coluna) {
    const QString valor = a.FieldByName(QLatin1String(coluna)).AsString().trimmed();
    return valor.isEmpty() || valor == u".";
}

void VerificaItem(TGeracaoRemessa& g) {
    TQuery& a = g.Arquivo();
    if (a.FieldByName("TIPO").AsString() != u"D") return;
    const QString modalidade = a.FieldByName("MODALIDADE_PAGAMENTO").AsString();
    const QString descricao = a.FieldByName("DESCRICAO_MODALIDADE").AsString();
    const auto registra = [&g](const char* mensagem) { g.Registra(QString::fromUtf8(mensagem)); };
    const bool contaUnibanco = modalidade == u"02" || modalidade == u"03" || modalidade == u"04";
    if (contaUnibanco && a.FieldByName("CODIGO_BANCO_FORNECEDOR").AsFloat() != 409)
        g.Registra("Para esta modalidade " + descricao + " o banco do favorecido deve ser 409-Unibanco!");
    if (modalidade == u"02") {
        const qint64 camara = a.FieldByName("CODIGO_COMPENSACAO").AsInteger();
        if (camara != 5 && camara != 7)
            g.Registra("Para esta modalidade " + descricao +
                       QString::fromUtf8(" deve ser informado no campo \"Câmaras de Compensação\" a opção DOC ou TED!"));
    }
    if (modalidade == u"03" && VazioOuPonto(a, "NUMERO_TITULO_BANCO"))
        registra("É necessário informar o N° da OC no campo \"N° titulo banco\" no cadastro de titulos à pagar!");
    if ((modalidade == u"30" || modalidade == u"31") && VazioOuPonto(a, "NOSSO_NUMERO"))
        registra("É necessário informar o \"Nosso Número\" na modalidade de pagamento!");
    if (modalidade == u"30") {
        const QString campoLivre = a.FieldByName("CAMPO_LIVRE").AsString();
        if (campoLivre.isEmpty())
            registra("É necessário informar o \"Campo Livre\"(25 posições) na modalidade de pagamento!");
        else if (campoLivre.startsWith(u'5'))
            registra("Este boleto deve ser pago com a modalidade \"OCT / Cobrança Especial\" pois é uma cobrança sem registro!");
    }
    if (modalidade == u"31") {
        const std::pair<const char*, const char*> exigidos[] = {
            {"CODIGO_BANCO_FORNECEDOR", "É necessário informar o \"Código Banco Favorecido\" na modalidade de pagamento!"},
            {"DIGITO_CODIGO_BARRA", "É necessário informar o \"Dígito do Código de Barra\" na modalidade de pagamento!"},
            {"FATOR_VENCIMENTO", "É necessário informar o \"Fator de Vencimento\" na modalidade de pagamento!"},
            {"CAMPO_LIVRE", "É necessário informar o \"Campo Livre\" na modalidade de pagamento!"},
            {"VALOR_DOCUMENTO", "É necessário informar o \"Valor Documento\" na modalidade de pagamento!"},
        };
        for (const auto& [coluna, mensagem] : exigidos)
            if (Vazio(a, coluna)) registra(mensagem);
    }
    // Its share of the revenue could not be written.
    VerificaReceitaBruta(g, QStringLiteral("05"));
}

}  // namespace

QString NumeroControleUnibanco(const QString& DadosFavorecido, double Valor, const QString& TipoOperacao) {
    auto q = NovaQuery({QStringLiteral("SELECT to_char((To_number(:dadosFavorecido) + To_number(:valor)) * To_number(:tipoOperacao), ") +
                        QStringLiteral("'FM999999999999000000000000000000'") + QStringLiteral(") retorno FROM dual")});
    q->ParamByName("dadosFavorecido").SetAsString(DadosFavorecido);
    q->ParamByName("valor").SetAsString(PreencheZeros(FormatFloat(QStringLiteral("0000000000000"), Valor * 100), 13));
    q->ParamByName("tipoOperacao").SetAsString(PreencheZeros(TipoOperacao, 1));
    q->Open();
    // A missing input leaves no value: 18 zeros. A product of more than 18
    // digits gives the 18 from its length less 18, as the bank reads them.
    const QString retorno = q->IsEmpty() ? QString() : q->FieldByName("retorno").AsString();
    const qsizetype inicio = std::max<qsizetype>(retorno.size() - 18, 1);
    return PreencheZeros(retorno.mid(inicio - 1, 18), 18);
}

void GeraPagamentoEletronicoUnibanco(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7968");
    gerador.DiretorioEstrito = false;
    gerador.VerificaItem = VerificaItem;
    gerador.Transferencias = {"01", "02", "03"};
    UsaLeiauteSemLotes(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
