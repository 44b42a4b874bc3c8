#include "frame/UDeDadosParaJSON.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using enum TJSONTipoCampo;

struct Entrada {
    const char* chave;
    const char* coluna;
    const char* api;
    TJSONTipoCampo tipo;
};

void EsperaLista(const TListaCampos& lista, const std::vector<Entrada>& esperadas, const char* nome) {
    ASSERT_EQ(lista.Count(), int(esperadas.size())) << nome;
    for (int i = 0; i < lista.Count(); ++i) {
        const Entrada& e = esperadas[size_t(i)];
        EXPECT_EQ(lista[i].Chave, QString::fromLatin1(e.chave)) << nome << " #" << i + 1;
        EXPECT_EQ(lista[i].Campo.NomeColunaDataSet, QString::fromLatin1(e.coluna)) << nome << " #" << i + 1;
        EXPECT_EQ(lista[i].Campo.NomeColunaAPI, QString::fromLatin1(e.api)) << nome << " #" << i + 1;
        EXPECT_EQ(lista[i].Campo.TipoDoCampoJSON, e.tipo) << nome << " #" << i + 1;
    }
}

// The title's entries are keyed by their column; the empty column is the
// empty key.
std::vector<Entrada> PorColuna(std::initializer_list<std::tuple<const char*, const char*, TJSONTipoCampo>> linhas) {
    std::vector<Entrada> entradas;
    for (const auto& [coluna, api, tipo] : linhas) entradas.push_back({coluna, coluna, api, tipo});
    return entradas;
}

std::vector<Entrada> PorChave(std::initializer_list<std::pair<const char*, TJSONTipoCampo>> linhas) {
    std::vector<Entrada> entradas;
    for (const auto& [chave, tipo] : linhas) entradas.push_back({chave, "", "", tipo});
    return entradas;
}

TEST(DeDadosParaJSON, TheFiveListsHoldTheMapInItsOrder) {
    EsperaLista(ListaCamposTitulo,
                PorColuna({{"LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
                           {"CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
                           {"DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
                           {"ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
                           {"CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
                           {"CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
                           {"EMAIL_FINANCEIRO", "SacadoEmail", tpString},
                           {"ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
                           {"BAIRRO", "SacadoEnderecoBairro", tpString},
                           {"CEP", "SacadoEnderecoCep", tpString},
                           {"CIDADE", "SacadoEnderecoCidade", tpString},
                           {"COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
                           {"ENDERECO", "SacadoEnderecoLogradouro", tpString},
                           {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
                           {"UF", "SacadoEnderecoUf", tpString},
                           {"NOME_CLIENTE", "SacadoNome", tpString},
                           {"SacadoTelefone", "SacadoTelefone", tpString},
                           {"SacadoCelular", "SacadoCelular", tpString},
                           {"DATA_EMISSAO", "TituloDataEmissao", tpString},
                           {"DATA_VENCIMENTO", "TituloDataVencimento", tpString},
                           {"NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
                           {"NUMERO_TITULO", "TituloNumeroDocumento", tpString},
                           {"VALOR", "TituloValor", tpMoney},
                           {"ACEITE_COBRANCA", "TituloAceite", tpString},
                           {"TituloDocEspecie", "TituloDocEspecie", tpString},
                           {"", "TituloCodDesconto", tpString},
                           {"DATA_DESCONTO", "TituloDataDesconto", tpString},
                           {"DESCONTO", "TituloValorDescontoTaxa", tpString},
                           {"", "TituloCodDesconto2", tpString},
                           {"", "TituloDataDesconto2", tpString},
                           {"", "TituloValorDescontoTaxa2", tpString},
                           {"", "TituloCodigoJuros", tpString},
                           {"", "TituloDataJuros", tpString},
                           {"", "TituloValorJuros", tpString},
                           {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
                           {"TituloDataMulta", "TituloDataMulta", tpString},
                           {"MULTA", "TituloValorMultaTaxa", tpString},
                           {"TituloCodProtesto", "TituloCodProtesto", tpString},
                           {"DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
                           {"", "TituloCodBaixaDevolucao", tpString},
                           {"", "TituloPrazoBaixa", tpString},
                           {"", "TituloSacadorAvalista", tpString},
                           {"", "TituloSacadorAvalistaEndereco", tpString},
                           {"", "TituloSacadorAvalistaCidade", tpString},
                           {"", "TituloSacadorAvalistaCEP", tpString},
                           {"", "TituloSacadorAvalistaUF", tpString},
                           {"", "TituloInscricaoSacadorAvalista", tpString},
                           {"", "TituloEmissaoBoleto", tpString},
                           {"", "TituloCategoria", tpString},
                           {"", "TituloPostagemBoleto", tpString},
                           {"", "TituloCodEmissaoBloqueto", tpString},
                           {"", "TituloOutrosAcrescimos", tpString},
                           {"", "TituloInformacoesAdicionais", tpString},
                           {"", "TituloInstrucoes", tpString},
                           {"", "TituloParcela", tpString},
                           {"", "TituloVariacaoCarteira", tpString},
                           {"", "TituloCodigoReferencia", tpString},
                           {"", "TituloTipoCobranca", tpString}}),
                "ListaCamposTitulo");
    EsperaLista(ListaCamposImpressao, PorColuna({{"TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger}}),
                "ListaCamposImpressao");
    EsperaLista(ListaCamposCedente,
                PorChave({{"CedenteRazaoSocial", tpString},
                          {"CedenteNomeFantasia", tpString},
                          {"CedenteCPFCNPJ", tpString},
                          {"CedenteEnderecoLogradouro", tpString},
                          {"CedenteEnderecoNumero", tpString},
                          {"CedenteEnderecoComplemento", tpString},
                          {"CedenteEnderecoBairro", tpString},
                          {"CedenteEnderecoCEP", tpString},
                          {"CedenteEnderecoCidadeIBGE", tpString},
                          {"CedenteTelefone", tpString},
                          {"CedenteEmail", tpString}}),
                "ListaCamposCedente");
    EsperaLista(ListaCamposConta,
                PorChave({{"ContaCodigoBanco", tpString},
                          {"ContaAgencia", tpString},
                          {"ContaAgenciaDV", tpString},
                          {"ContaNumero", tpString},
                          {"ContaNumeroDV", tpString},
                          {"ContaTipo", tpString},
                          {"ContaCodigoBeneficiario", tpString},
                          {"ContaCodigoEmpresa", tpString},
                          {"ContaValidacaoAtiva", tpBoolean},
                          {"ContaImpressaoAtualizada", tpBoolean}}),
                "ListaCamposConta");
    EsperaLista(ListaCamposConvenio,
                PorChave({{"ConvenioNumero", tpString},
                          {"ConvenioDescricao", tpString},
                          {"ConvenioCarteira", tpString},
                          {"ConvenioEspecie", tpString},
                          {"ConvenioPadraoCNAB", tpString},
                          {"ConvenioReiniciarDiariamente", tpBoolean},
                          {"ConvenioNumeroRemessa", tpString},
                          {"ConvenioUtilizaVan", tpBoolean},
                          {"Conta", tpInteger},
                          {"ConvenioDensidaDeRemessa", tpInteger},
                          {"ConvenioApiId", tpString},
                          {"ConvenioApiKey", tpString},
                          {"ConvenioApiSecret", tpString},
                          {"ConvenioEstacao", tpString},
                          {"ConvenioNossoNumeroBanco", tpBoolean}}),
                "ListaCamposConvenio");
}

TEST(DeDadosParaJSON, AKeyFindsItsFirstEntry) {
    ASSERT_NE(ListaCamposTitulo.Busca("VALOR"), nullptr);
    EXPECT_EQ(ListaCamposTitulo.Busca("VALOR")->TipoDoCampoJSON, tpMoney);
    ASSERT_NE(ListaCamposTitulo.Busca(""), nullptr);
    EXPECT_EQ(ListaCamposTitulo.Busca("")->NomeColunaAPI, "TituloCodDesconto");
    EXPECT_EQ(ListaCamposConta.Busca("TituloValor"), nullptr);
}

}  // namespace
