#include "impressos/U_Imprime_Boletos_Nota_Saida_Credinosp.h"

#include "impressos/U_Boleto_Matricial.h"

namespace {

using B = const TBoletoAtual&;

const TLeiauteBoleto Credinosp{
    TPaginaBoleto{TTamanhoFonte::S12cpp, 82, 32, TLinhasPorPolegada::Oito},
    true,
    {
        {3, 62, false, Negrito | Comp12, [](B b) { return b.Texto("DATA_VENCIMENTO"); }},
        {7, 1, false, 0, [](B b) { return b.Texto("DATA_EMISSAO"); }},
        {7, 13, false, 0, [](B b) { return b.Texto("NUMERO_TITULO"); }},
        {7, 44, false, Comp17, [](B b) { return b.Texto("DATA_EMISSAO"); }},
        {9, 69, true, 0, [](B b) { return Numero2(b.Valor("VALOR")); }},
        {12, 1, false, Comp12, [](B) { return QStringLiteral("APOS O VENCIMENTO COBRAR COMISSAO DE PERMANENCIA"); }},
        {13, 1, false, Comp12, [](B) { return QStringLiteral("DE 5% AO MES"); }},
        {15, 1, false, Comp20, ObservacaoLinha1},
        {16, 1, false, Comp20, ObservacaoLinha2},
        {21, 3, false, Comp20, RazaoSocialCnpj},
        {22, 3, false, Comp20, EnderecoBairro},
        {23, 3, false, Comp20, CepCidadeUf},
    }};

}  // namespace

void ImprimeBoletosNotaSaidaCredinosp(TDataSet* dados, TRDprint* impressora) {
    ImprimeBoletos(*dados, *impressora, Credinosp);
}
