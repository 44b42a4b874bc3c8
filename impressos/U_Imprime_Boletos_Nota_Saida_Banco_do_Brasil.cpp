#include "impressos/U_Imprime_Boletos_Nota_Saida_Banco_do_Brasil.h"

#include "impressos/U_Boleto_Matricial.h"

namespace {

using B = const TBoletoAtual&;

const TLeiauteBoleto BancoDoBrasil{
    TPaginaBoleto{TTamanhoFonte::S12cpp, 82, 24, std::nullopt},
    false,
    {
        {2, 67, false, Negrito | Comp12, [](B b) { return b.Texto("DATA_VENCIMENTO"); }},
        {5, 2, false, 0, [](B b) { return b.Texto("DATA_EMISSAO"); }},
        {5, 14, false, 0, [](B b) { return b.Texto("NUMERO_TITULO"); }},
        {5, 38, false, 0, [](B) { return QStringLiteral("DM"); }},
        {5, 47, false, 0, [](B) { return QStringLiteral("N"); }},
        {5, 51, false, 0, [](B b) { return b.Texto("DATA_EMISSAO"); }},
        {6, 80, true, 0, [](B b) { return Numero2(b.Valor("VALOR")); }},
        {8, 2, false, 0, [](B b) { return Numero0(b.numero); }},
        {9, 2, false, 0, [](B b) { return "Permanencia por dia: " + Moeda(b.Valor("MORA_DIARIA")); }},
        {10, 2, false, 0, [](B) { return QStringLiteral("Apos o vencimento pagar somente no Banco do Brasil."); }},
        {11, 2, false, 0, [](B b) { return "CNPJ cedente : " + b.Texto("CNPJ"); }},
        {12, 2, false, 0, [](B) { return QStringLiteral("PROTESTAR 05 DIAS APÓS O VENCIMENTO"); }},
        {15, 6, false, 0, [](B b) { return b.Texto("NOME_CGC_CLIENTE"); }},
        {16, 6, false, 0, EnderecoBairro},
        {17, 6, false, 0, CepCidade},
        {17, 80, true, 0, [](B b) { return b.Texto("CODIGO_CLIENTE_REPRESENTANTE"); }},
    }};

}  // namespace

void ImprimeBoletosNotaSaidaBancoDoBrasil(TDataSet* dados, TRDprint* impressora) {
    ImprimeBoletos(*dados, *impressora, BancoDoBrasil);
}
