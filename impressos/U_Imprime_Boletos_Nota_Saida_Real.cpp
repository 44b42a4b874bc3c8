#include "impressos/U_Imprime_Boletos_Nota_Saida_Real.h"

#include "impressos/U_Boleto_Matricial.h"

namespace {

using B = const TBoletoAtual&;

const TLeiauteBoleto Real{
    TPaginaBoleto{TTamanhoFonte::S12cpp, 82, 24, std::nullopt},
    true,
    {
        {2, 1, false, 0, [](B b) { return b.Texto("CIDADE"); }},
        {2, 68, false, Negrito | Comp12, [](B b) { return b.Texto("DATA_VENCIMENTO"); }},
        {6, 1, false, 0, [](B b) { return b.Texto("DATA_EMISSAO"); }},
        {6, 13, false, 0, [](B b) { return b.Texto("NUMERO_TITULO"); }},
        {6, 47, false, 0, [](B b) { return b.Texto("DATA_EMISSAO"); }},
        {7, 77, true, 0, [](B b) { return Numero2(b.Valor("VALOR")); }},
        {9, 1, false, 0, [](B) { return QStringLiteral("APOS O VENCIMENTO COBRAR COMISSAO DE PERMANENCIA DE 5%"); }},
        {10, 1, false, 0, [](B) { return QStringLiteral("AO MES"); }},
        {12, 1, false, Comp20, ObservacaoLinha1},
        {13, 1, false, Comp20, ObservacaoLinha2},
        {15, 5, false, Comp20, RazaoSocialCnpj},
        {16, 5, false, Comp20, EnderecoBairro},
        {17, 5, false, Comp20, CepCidadeUf},
    }};

}  // namespace

void ImprimeBoletosNotaSaidaReal(TDataSet* dados, TRDprint* impressora) { ImprimeBoletos(*dados, *impressora, Real); }
