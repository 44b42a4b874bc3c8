// Every bank's records, of every layout, as declared at start-up.

#include "remessa/U_GeraPagamentoEletronicoBradesco.h"
#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "remessa/U_GeraPagamentoEletronicoBrasil.h"
#include "remessa/U_GeraPagamentoEletronicoCNAB240.h"
#include "remessa/U_GeraPagamentoEletronicoCitiBank.h"
#include "remessa/U_GeraPagamentoEletronicoHSBC.h"
#include "remessa/U_GeraPagamentoEletronicoItau.h"
#include "remessa/U_GeraPagamentoEletronicoReal.h"
#include "remessa/U_GeraPagamentoEletronicoSafra.h"
#include "remessa/U_GeraPagamentoEletronicoSantander.h"
#include "remessa/U_GeraPagamentoEletronicoUnibanco.h"
#include "remessa/registro/U_Registro.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using TGerador = void (*)(TF_Enviar_Pagamento_Banco*&, TF_Enviar_Pagamento_Banco_Senha*&);

std::string NomeDoArquivo(const char* caminho) {
    const std::string nome(caminho);
    return nome.substr(nome.find_last_of('/') + 1);
}

// Each generator, which links its records in, the file that declares them and their widths.
struct TBanco {
    TGerador gerador;
    const char* arquivo;
    std::set<int> larguras;
};

TEST(Leiautes, EveryBanksRecordsCoverTheirColumnsInEveryChoiceWithTheirDifferences) {
    const TBanco bancos[] = {
        {GeraPagamentoEletronicoBradesco, "U_GeraPagamentoEletronicoBradesco.cpp", {500}},
        {GeraPagamentoEletronicoSafra, "U_GeraPagamentoEletronicoSafra.cpp", {400}},
        {GeraPagamentoEletronicoUnibanco, "U_GeraPagamentoEletronicoUnibanco.cpp", {320}},
        {GeraPagamentoEletronicoCitiBank, "U_GeraPagamentoEletronicoCitiBank.cpp", {600, 100}},
        {GeraPagamentoEletronicoBradescoCNAB240, "U_GeraPagamentoEletronicoBradescoCNAB240.cpp", {240}},
        {GeraPagamentoEletronicoCNAB240, "U_GeraPagamentoEletronicoCNAB240.cpp", {240}},
        {GeraPagamentoEletronicoBrasil, "U_GeraPagamentoEletronicoBrasil.cpp", {240}},
        {GeraPagamentoEletronicoReal, "U_GeraPagamentoEletronicoReal.cpp", {240}},
        {GeraPagamentoEletronicoHSBC, "U_GeraPagamentoEletronicoHSBC.cpp", {240}},
        {GeraPagamentoEletronicoItau, "U_GeraPagamentoEletronicoItau.cpp", {240}},
        {GeraPagamentoEletronicoSantander, "U_GeraPagamentoEletronicoSantander.cpp", {240}},
        // The segments Banco do Brasil and Banco Real write alike.
        {nullptr, "U_LeiauteBrasilCNAB240.cpp", {240}},
    };
    std::map<std::string, std::set<int>> largurasPorArquivo;
    size_t combinacoes = 0;
    for (const TRegistro* registro : TRegistro::Declarados()) {
        const std::string arquivo = NomeDoArquivo(registro->Declaracao().file_name());
        EXPECT_EQ(registro->Falha(), std::nullopt) << arquivo << ":" << registro->Declaracao().line();
        largurasPorArquivo[arquivo].insert(registro->Largura());
        combinacoes += registro->Combinacoes().size();
    }
    for (const TBanco& banco : bancos) EXPECT_EQ(largurasPorArquivo[banco.arquivo], banco.larguras) << banco.arquivo;
    // Choices are declared, not only single tables.
    EXPECT_GT(combinacoes, TRegistro::Declarados().size());
}

TEST(Leiautes, ADeclarationThatLeavesAColumnBareInOneChoiceIsRefusedNamingWhereItIs) {
    const TTabelaCampos inicio = {{1, 4, Fixo("0"), {ComZeros}}};
    const TTabelaCampos conta = {{5, 6, Fixo("1"), {ComZeros}}};
    const TTabelaCampos semConta = {{5, 6, Fixo(""), {ComBrancos}}};
    const TTabelaCampos digito = {{9, 1, Fixo("X"), {ComBrancos}}};  // over the account, leaving 5-8 and 10 bare
    try {
        const TRegistro registro(10, {inicio, {{conta, {semConta, {&digito}}}, [](const TContextoRegistro&) { return size_t(0); }}});
        ADD_FAILURE() << "declared";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string(e.what()).find("Record of 10 columns declared at "), 0u) << e.what();
        EXPECT_NE(std::string(e.what()).find("LeiautesTest.cpp:"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("a field at column 9 where column 5 was due"), std::string::npos) << e.what();
    }
}

}  // namespace
