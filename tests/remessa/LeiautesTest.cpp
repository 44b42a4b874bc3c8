// Every bank's records, of every layout, as declared at start-up: the test
// links the export table, and with it every unit the plug-in holds.

#include "hostsim/Banks.h"
#include "hostsim/EnvioPagamento.h"
#include "platform/db/Query.h"
#include "remessa/registro/U_Registro.h"
#include "support/HostDb.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// The library unit a record is declared in; empty for a test's record.
std::string UnidadeDaBiblioteca(const char* caminho) {
    const std::string nome(caminho);
    return nome.find("/tests/") != std::string::npos ? std::string() : nome.substr(nome.find_last_of('/') + 1);
}

// A unit that declares records without the table of banks naming it is a
// bank left out of the table, or one whose records went elsewhere.
TEST(Leiautes, EveryBanksRecordsCoverTheirColumnsInEveryChoiceWithTheirDifferences) {
    // The segments Banco do Brasil and Banco Real write alike.
    std::map<std::string, std::set<int>> esperadas = {{"U_LeiauteBrasilCNAB240.cpp", {240}}};
    for (const TBank& banco : Banks) esperadas[banco.unit] = {banco.widths.begin(), banco.widths.end()};
    std::map<std::string, std::set<int>> largurasPorUnidade;
    size_t combinacoes = 0;
    for (const TRegistro* registro : TRegistro::Declarados()) {
        const std::string unidade = UnidadeDaBiblioteca(registro->Declaracao().file_name());
        if (unidade.empty()) continue;
        EXPECT_EQ(registro->Falha(), std::nullopt) << unidade << ":" << registro->Declaracao().line();
        largurasPorUnidade[unidade].insert(registro->Largura());
        combinacoes += registro->Combinacoes().size();
    }
    for (const auto& [unidade, larguras] : largurasPorUnidade) {
        const auto linha = esperadas.find(unidade);
        if (linha == esperadas.end())
            ADD_FAILURE() << "remessa/" << unidade << " declares records, and no row of the table of banks names it: "
                          << "give its bank a row in hostsim/Banks.h";
        else
            EXPECT_EQ(larguras, linha->second) << "the widths of " << unidade << "'s records, and those of its row in hostsim/Banks.h";
    }
    for (const auto& [unidade, larguras] : esperadas)
        EXPECT_TRUE(largurasPorUnidade.contains(unidade))
            << "hostsim/Banks.h names remessa/" << unidade << ", which declares no record: build it into tarvelo_core in "
            << "remessa/CMakeLists.txt, or name in the row the unit that declares the bank's records";
    // Choices are declared, not only single tables.
    EXPECT_GT(combinacoes, TRegistro::Declarados().size());
}

// The host's dispatch forms on a demo batch, their queries open as the run
// opens them.
class LeiautesNoHost : public HostDbTest {
protected:
    LeiautesNoHost() {
        FillDemoData(*host, pasta.path());
        formularios.emplace();
        EXPECT_TRUE(formularios->Posiciona(3));
        TQuery& pagamento = *formularios->Envio.Q_Pagamento;
        for (TQuery* consulta : {formularios->Envio.Q_Arquivo, formularios->Envio.Q_Lote}) {
            consulta->ParamByName("sequencial_pagamento").SetAsFloat(pagamento.FieldByName("sequencial_pagamento").AsFloat());
            if (consulta->Params().FindParam("data_pagamento"))
                consulta->ParamByName("data_pagamento").SetAsDateTime(pagamento.FieldByName("data_pagamento").AsDateTime());
            consulta->Open();
        }
    }
    QTemporaryDir pasta;
    std::optional<THostEnvioPagamento> formularios;  // on the demo's data
};

// A misspelt column fails here though no batch reaches the record that reads it.
TEST_F(LeiautesNoHost, EveryColumnTheRecordsReadIsOneTheHostsQueriesGive) {
    const TContextoRegistro c(formularios->Envio, formularios->Senha);
    std::set<std::string> faltam;
    std::set<TQuery*> lidas;
    for (const TRegistro* registro : TRegistro::Declarados())
        for (const TRegistro::TCombinacao& combinacao : registro->Combinacoes())
            for (const TCampo* campo : combinacao.Campos)
                for (const TColunaLida& coluna : campo->Fonte.Colunas()) {
                    TQuery& consulta = (c.*coluna.Consulta)();
                    lidas.insert(&consulta);
                    if (!consulta.FindField(coluna.Nome))
                        faltam.insert(coluna.Nome.toStdString() + ", read at " +
                                      registro->Declaracao().file_name() + ":" + std::to_string(registro->Declaracao().line()));
                }
    EXPECT_EQ(faltam, std::set<std::string>{});
    // The batch, the account, the lote and the item.
    EXPECT_EQ(lidas.size(), 4u);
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
