#include "impressos/U_Impressao_Boleto_Peskoran.h"

#include "impressos/U_Boleto_Matricial.h"

namespace {

using B = const TBoletoAtual&;

const TLeiauteBoleto Peskoran{
    std::nullopt,
    false,
    {
        {2, 2, false, 0, [](B b) { return b.Texto("CIDADE"); }},
        {2, 62, false, 0, [](B b) { return b.Texto("DATA_VENCIMENTO"); }},
        {6, 2, false, 0, [](B b) { return b.Texto("DATA_EMISSAO"); }},
        {6, 14, false, 0, [](B b) { return b.Texto("NUMERO_TITULO"); }},
        {6, 30, false, 0, [](B) { return QStringLiteral("DUPL."); }},
        {6, 39, false, 0, [](B) { return QStringLiteral("N"); }},
        {9, 36, false, 0, [](B b) { return Moeda(b.Valor("MORA") * b.Valor("VALOR")); }},
        {7, 71, true, 0, [](B b) { return Numero2(b.Valor("VALOR")); }},
        {11, 2, false, 0, [](B) { return QStringLiteral("PROTESTAR APOS 03 DIAS DO VENCIMENTO"); }},
        {12, 2, false, 0, [](B) { return QStringLiteral("NAO EFETUAR DEPOSITOS"); }},
        {16, 9, false, 0, [](B b) { return b.Texto("NOME_CGC_CLIENTE"); }},
        {17, 9, false, 0, EnderecoBairro},
        {18, 9, false, 0, CepCidade},
    }};

}  // namespace

void ImpressaoBoletoPeskoran(TDataSet* dados, TRDprint* impressora) { ImprimeBoletos(*dados, *impressora, Peskoran); }
