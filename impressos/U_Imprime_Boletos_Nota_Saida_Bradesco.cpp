#include "impressos/U_Imprime_Boletos_Nota_Saida_Bradesco.h"

#include "impressos/U_Boleto_Matricial.h"
#include "platform/core/NumberFormat.h"

namespace {

using B = const TBoletoAtual&;

// The charging kind's extra fee applies to a boleto below its minimum amount.
std::optional<QString> TaxaAdicional(B b) {
    if (b.Valor("VALOR_MINIMO_BOLETO") <= b.Valor("VALOR")) return std::nullopt;
    return "Taxa Adicional: " + FormatFloat(QStringLiteral("###,##0.00"), b.Valor("TAXA_ADICIONAL"));
}

const TLeiauteBoleto Bradesco{
    TPaginaBoleto{TTamanhoFonte::S12cpp, 82, 24, std::nullopt},
    false,
    {
        {2, 1, false, 0, [](B b) { return b.Texto("CIDADE"); }},
        {1, 68, false, Negrito | Comp12, [](B b) { return b.Texto("DATA_VENCIMENTO"); }},
        {5, 1, false, 0, [](B b) { return b.Texto("DATA_EMISSAO"); }},
        {5, 13, false, 0, [](B b) { return b.Texto("NUMERO_TITULO"); }},
        {5, 43, false, 0, [](B b) { return b.Texto("DATA_EMISSAO"); }},
        {8, 1, false, 0, [](B b) { return Moeda(b.Valor("VALOR_DESCONTO")); }},
        {8, 23, false, 0, [](B b) { return b.Texto("DATA_DESCONTO"); }},
        {8, 35, false, 0, [](B b) { return Moeda(b.Valor("MORA_DIARIA")); }},
        {6, 77, true, 0, [](B b) { return Numero2(b.Valor("VALOR")); }},
        {10, 1, false, 0, [](B b) { return Numero0(b.numero); }},
        {11, 1, false, 0, [](B b) { return "CNPJ cedente: " + b.Texto("CNPJ"); }},
        {12, 1, false, 0, [](B) { return QStringLiteral("PROTESTAR 05 DIAS APÓS O VENCIMENTO"); }},
        {13, 1, false, 0, TaxaAdicional},
        {14, 1, false, 0, [](B b) { return b.Texto("observacao_especie"); }},
        {15, 5, false, 0, RazaoSocialCnpj},
        {16, 5, false, 0, EnderecoBairro},
        {17, 5, false, 0, CepCidadeUf},
        {17, 77, true, 0, [](B b) { return b.Texto("CODIGO_CLIENTE") + "/" + b.Texto("CODIGO_REPRESENTANTE"); }},
    }};

}  // namespace

void ImprimeBoletosNotaSaidaBradesco(TDataSet* dados, TRDprint* impressora) {
    ImprimeBoletos(*dados, *impressora, Bradesco);
}
