// What the bank must refuse never leaves as sent: each kind of bad value,
// fed to the Bradesco and the generic CNAB 240 exports, keeps the batch
// unmarked with a message naming the line, the field and the item, and no
// file under the final name.

#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "remessa/U_GeraPagamentoEletronicoCNAB240.h"
#include "support/RemessaTest.h"

namespace {

// A batch of the demo through its export; %1 in a case's SQL is the batch
// and its account (the demo numbers them alike), %2 and %3 its credit in
// account and its other bank's boleto.
struct TLote {
    const char* nome;
    TGerador exporta;
    int pagamento;
    int credito, boleto;
};

const TLote Lotes[] = {
    {"Bradesco", GeraPagamentoEletronicoBradescoCNAB240, 3, 301, 304},
    {"Generico", GeraPagamentoEletronicoCNAB240, 12, 1201, 1207},
};

struct TValorRecusado {
    const char* nome;
    const char* sql;
    const char* falha;  // what the message says of the field
    bool doItem;        // the message names the item of the credit (else the boleto's, or none)
};

const TValorRecusado Casos[] = {
    {"LetraNaConta", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '12A45' WHERE ID_TITULO_PAGAR_MODALIDADE = %2",
     "colunas 30-41, campo CONTA_CORRENTE: o campo numérico traz \"000000012A45\"", true},
    {"LetraNoCodigoDeBarras",
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CAMPO_LIVRE = '10912345678123456789ABCDE' WHERE ID_TITULO_PAGAR_MODALIDADE = %3",
     "colunas 18-61, campo código de barras: o campo numérico traz", false},
    {"NumeroEmNotacao", "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET NUMERO_PAGAMENTO = 1.2e20 WHERE SEQUENCIAL_PAGAMENTO = %1",
     "Linha 1, colunas 158-163, campo NUMERO_PAGAMENTO: o campo numérico traz \"1,2E20\"", false},
    {"VencimentoNulo", "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = %2",
     "colunas 128-135, campo DATA_VENCIMENTO_SEM_FORMATO: a data \"30121899\" não é uma data válida", true},
    {"Tabulacao", "UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_CONVENIO_PAGFOR = 'AB' || char(9) || 'CD' WHERE SEQUENCIAL_CONTA_CORRENTE = %1",
     "Linha 1, coluna 35: caractere de controle (código 9)", false},
    {"Escape", "UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_CONVENIO_PAGFOR = 'AB' || char(27) WHERE SEQUENCIAL_CONTA_CORRENTE = %1",
     "Linha 1, coluna 35: caractere de controle (código 27)", false},
    {"ByteIndefinido", "UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_CONVENIO_PAGFOR = 'AB' || char(129) WHERE SEQUENCIAL_CONTA_CORRENTE = %1",
     "Linha 1, coluna 35: caractere de controle (código 129)", false},
    {"ForaDaPaginaDeCodigo", "UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_CONVENIO_PAGFOR = 'AB' || char(937) WHERE SEQUENCIAL_CONTA_CORRENTE = %1",
     "Linha 1, coluna 35: caractere que o Windows-1252 não tem, gravado como \"?\"", false},
};

struct TCaso {
    const TLote* lote;
    const TValorRecusado* valor;
};

void PrintTo(const TCaso& caso, std::ostream* os) { *os << caso.lote->nome << "/" << caso.valor->nome; }

std::vector<TCaso> TodosOsCasos() {
    std::vector<TCaso> casos;
    for (const TLote& lote : Lotes)
        for (const TValorRecusado& valor : Casos) casos.push_back({&lote, &valor});
    return casos;
}

class ValorRecusadoTest : public ::testing::WithParamInterface<TCaso>, public RemessaTest {
protected:
    ValorRecusadoTest() : RemessaTest(GetParam().lote->exporta, GetParam().lote->pagamento) {}
};

TEST_P(ValorRecusadoTest, KeepsTheBatchUnmarkedAndNamesTheField) {
    const TLote& lote = *GetParam().lote;
    const TValorRecusado& valor = *GetParam().valor;
    host->Exec(QString::fromUtf8(valor.sql)
                   .replace("%1", QString::number(lote.pagamento))
                   .replace("%2", QString::number(lote.credito))
                   .replace("%3", QString::number(lote.boleto)));
    Gera();
    const QStringList mensagens = ui.Script().Messages();
    ASSERT_FALSE(mensagens.isEmpty());
    const QString ultima = mensagens.last();
    EXPECT_TRUE(ultima.startsWith("O arquivo tem valores que o banco recusa:")) << ultima.toStdString();
    EXPECT_TRUE(ultima.contains(QString::fromUtf8(valor.falha))) << ultima.toStdString();
    if (valor.doItem) EXPECT_TRUE(ultima.contains(QStringLiteral("(item D%1)").arg(lote.credito))) << ultima.toStdString();
    EXPECT_EQ(Situacao(), "A|");
    EXPECT_TRUE(PastaVazia());
}

INSTANTIATE_TEST_SUITE_P(Valores, ValorRecusadoTest, ::testing::ValuesIn(TodosOsCasos()), [](const auto& info) {
    return std::string(info.param.lote->nome) + "_" + info.param.valor->nome;
});

}  // namespace
