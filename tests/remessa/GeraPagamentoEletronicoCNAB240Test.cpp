// The generic CNAB 240 remittance on the demo's batches: 12, a Banco do
// Brasil account with an item of every modality the layout writes, and 11,
// a Sicoob account, a bank the file check knows by its line length only.

#include "remessa/U_GeraPagamentoEletronicoCNAB240.h"
#include "remessa/U_LeiauteBrasilCNAB240.h"
#include "remessa/U_LeiauteCNAB240.h"
#include "support/RemessaTest.h"

#include <QScopeGuard>

#include <map>

namespace {

class Cnab240Test : public RemessaTest {
protected:
    Cnab240Test() : RemessaTest(GeraPagamentoEletronicoCNAB240, 12) {}
};

// What the host finds of the item query once the file is written.
struct TItensVistos {
    bool comoDesenhada, aberta, lidaAteOFim;
    int linhas;
} ItensVistos;

void GeraVendoItens(TF_Enviar_Pagamento_Banco*& envio, TF_Enviar_Pagamento_Banco_Senha*& senha) {
    GeraPagamentoEletronicoCNAB240(envio, senha);
    TQuery& itens = *envio->Q_Arquivo;
    ItensVistos = {itens.SQL.Text() == envio->SQLOriginalArquivo, itens.Active(), itens.Eof(), itens.RecordCount()};
}

TEST_F(Cnab240Test, ABatchOfEveryModalityIsWrittenAsTheLayoutSays) {
    // Rows of an earlier run of the batch do not cancel this one.
    host->Exec("INSERT INTO TORVA_FIN.LOG_REMESSA_PAGFOR VALUES (1, 10, 'de outra geração', 12)");
    Gera(GeraVendoItens, 12);
    ConfereEnviado("cnab240_pagamento12.rem");
    // The lotes were written from the items the check pass read: the host
    // finds the query on its own text, open, read to its end, with all 13.
    EXPECT_TRUE(ItensVistos.comoDesenhada);
    EXPECT_TRUE(ItensVistos.aberta);
    EXPECT_TRUE(ItensVistos.lidaAteOFim);
    EXPECT_EQ(ItensVistos.linhas, 13);
}

TEST_F(Cnab240Test, TheLoteVersionFollowsTheModalityAndTheAccountsBank) {
    host->Exec("INSERT INTO TORVA_FIN.BANCO (CODIGO_BANCO, NOME, CODIGO_ISPB, REMESSA_PAGAMENTO_ELETRONICO, "
               "VERSAO_LEIAUTE_ARQUIVO_PAGFOR, DENSIDADE_GRAVACAO_PAGFOR) VALUES (41, 'Banrisul', '92702067', 'ex_gera_pagamento_eletronico_cnab240', '40', '01600');"
               "INSERT INTO TORVA_FIN.AGENCIA VALUES (41, 1234, '3', 'Agência Centro', 'Rua da Praia, 10');"
               "UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_BANCO = 41 WHERE SEQUENCIAL_CONTA_CORRENTE = 12;"
               "UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO SET CODIGO_BANCO = 41 WHERE SEQUENCIAL_CONTA_CORRENTE = 12;"
               "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET REMESSA_PIX = 1 WHERE SEQUENCIAL_PAGAMENTO = 12");
    Gera();
    EXPECT_EQ(Situacao(), "E|PG151200");
    const QStringList linhas = Linhas();
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas[0].mid(0, 3), "041");
    EXPECT_EQ(linhas[0].mid(163, 8), "04001600");            // the registry's version and density
    EXPECT_EQ(linhas[0].mid(171, 20), "PIX" + QString(17, u' '));
    const std::map<QString, QString> versoes = {
        {"01", "040"}, {"03", "040"}, {"05", "040"}, {"41", "040"}, {"43", "040"},  // the registry's, for bank 41
        {"30", "040"}, {"31", "040"}, {"11", "012"}, {"16", "012"}, {"17", "012"}, {"18", "012"},
    };
    std::map<QString, QString> lidas;
    for (const QString& linha : linhas)
        if (linha[7] == '1') lidas[linha.mid(11, 2)] = linha.mid(13, 3);
    EXPECT_EQ(lidas, versoes);
}

// The payment amount of a detail record, in cents, by its segment.
qint64 ValorDoDetalhe(const QString& linha) {
    const std::map<char, std::pair<int, int>> colunas = {{'A', {120, 15}}, {'J', {153, 15}}, {'N', {96, 15}}, {'O', {108, 15}}};
    const auto coluna = colunas.find(linha[13].toLatin1());
    if (linha[7] != '3' || coluna == colunas.end() || linha.mid(17, 2) == "52") return 0;
    return linha.mid(coluna->second.first - 1, coluna->second.second).toLongLong();
}

TEST_F(Cnab240Test, LoteTotalsAreTheSumsOfTheirDetailsInCents) {
    // Lote 01/20: the credit and the transfer; lote 41/5: the two TEDs.
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_PAGAR = 0.005 WHERE ID_TITULO_PAGAR_MODALIDADE = 1201;"
               "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET VALOR = 0.005 WHERE ID_ITEM_PAGAMENTO_TRANSF = 1250;"
               "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_PAGAR = 10.005 WHERE ID_TITULO_PAGAR_MODALIDADE = 1204;"
               "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_PAGAR = 20.005, MODALIDADE_PAGAMENTO = '41'"
               " WHERE ID_TITULO_PAGAR_MODALIDADE = 1205");
    Gera();
    EXPECT_EQ(Situacao(), "E|PG151200");
    std::map<QString, qint64> somas, totais;
    QString lote;
    for (const QString& linha : Linhas()) {
        if (linha[7] == '1') lote = linha.mid(9, 4);
        somas[lote] += ValorDoDetalhe(linha);
        if (linha[7] == '5') totais[lote] = linha.mid(23, 18).toLongLong();
    }
    EXPECT_EQ(totais["2001"], 2);
    EXPECT_EQ(totais["0541"], 3002);
    somas.erase(QString());
    EXPECT_EQ(totais, somas);
}

TEST_F(Cnab240Test, AnErrorWhileWritingLeavesTheBatchUnmarkedAndReachesTheUser) {
    // A host lote query without QTDE_LOTES fails at the file trailer.
    const auto semQtdeLotes = [](TF_Enviar_Pagamento_Banco& envio) {
        envio.Q_Lote->SQL.SetText(envio.Q_Lote->SQL.Text().replace(", COUNT(*) OVER () QTDE_LOTES", ""));
    };
    try {
        Gera(11, semQtdeLotes);
        ADD_FAILURE() << "the error was dropped";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("qtde_lotes", Qt::CaseInsensitive)) << e.Message().toStdString();
    }
    EXPECT_EQ(ui.Script().Messages(), QStringList());
    EXPECT_TRUE(PastaVazia());
    EXPECT_EQ(Situacao(11), "A|");
}

// A change of the demo's data and the rows the check pass logs for it,
// each as the title's key and the message.
struct TCasoVerificacao {
    const char* nome;
    const char* sql;
    std::vector<const char*> log;
};

void PrintTo(const TCasoVerificacao& caso, std::ostream* os) { *os << caso.nome; }

class Cnab240VerificacaoTest : public Cnab240Test, public ::testing::WithParamInterface<TCasoVerificacao> {};

TEST_P(Cnab240VerificacaoTest, EachProblemIsLoggedAndTheBatchCancelled) {
    host->Exec(QString::fromUtf8(GetParam().sql));
    GeraCancelada(GetParam().log, TOrdemLog::Escrita);
}

INSTANTIATE_TEST_SUITE_P(
    Verificacoes, Cnab240VerificacaoTest,
    ::testing::Values(
        TCasoVerificacao{"Liquidado", "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 1202",
                         {"1202|Título já está liquidado!"}},
        TCasoVerificacao{"Documentos",
                         "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '98.765.432/0001-99' WHERE CODIGO_FORNECEDOR = 10;"
                         "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '529.982.247-26' WHERE CODIGO_FORNECEDOR = 11",
                         {"1201|CNPJ 98.765.432/0001-99 está inválido!", "1202|CPF 529.982.247-26 está inválido!"}},
        TCasoVerificacao{"SemModalidade",
                         "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 1203;"
                         "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = NULL",
                         {"1203|Modalidade de pagamento inválida ou não preenchida!",
                          "0|Modalidade de pagamento inválida ou não preenchida!"}},
        TCasoVerificacao{"BancoFornecedor",
                         "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 1206",
                         {"1206|Código banco fornecedor incorreto!"}},
        TCasoVerificacao{"Conta",
                         "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET DIGITO_CONTA_CORRENTE = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 1201",
                         {"1201|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"}},
        TCasoVerificacao{"Agencia02",
                         "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '02', DIGITO_AGENCIA_FORNECEDOR = NULL"
                         " WHERE ID_TITULO_PAGAR_MODALIDADE = 1203",
                         {"1203|Verifique a Agencia e dígito da Agência!",
                          "1203|A modalidade de pagamento 02 não tem registro no arquivo CNAB 240: escolha outra modalidade para o pagamento!"}},
        TCasoVerificacao{"BoletoBradesco",
                         "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = 237, CARTEIRA = NULL, NOSSO_NUMERO = '1234'"
                         " WHERE ID_TITULO_PAGAR_MODALIDADE = 1207",
                         {"1207|O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!",
                          "1207|A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!"}},
        TCasoVerificacao{"Boleto",
                         "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET DIGITO_CODIGO_BARRA = NULL, FATOR_VENCIMENTO = NULL"
                         " WHERE ID_TITULO_PAGAR_MODALIDADE = 1207",
                         {"1207|A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!",
                          "1207|O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!"}},
        TCasoVerificacao{"NumeroTitulo", "UPDATE TORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO = 'NF-1201' WHERE SEQUENCIAL_TITULO_PAGAR = 1201",
                         {"1201|Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!"}},
        TCasoVerificacao{"SemRegistro",
                         "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '44' WHERE ID_TITULO_PAGAR_MODALIDADE = 1203;"
                         "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = '45'",
                         {"1203|A modalidade de pagamento 44 não tem registro no arquivo CNAB 240: escolha outra modalidade para o pagamento!",
                          "0|A modalidade de pagamento 45 não tem registro no arquivo CNAB 240: escolha outra modalidade para o pagamento!"}},
        // Less than half a cent is nothing to pay.
        TCasoVerificacao{"ValorZero",
                         "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_PAGAR = 0.004 WHERE ID_TITULO_PAGAR_MODALIDADE = 1203;"
                         "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET VALOR = -5",
                         {"1203|O valor a pagar não é maior que zero: corrija o valor do item ou tire-o do pagamento!",
                          "0|O valor a pagar não é maior que zero: corrija o valor do item ou tire-o do pagamento!"}},
        TCasoVerificacao{"DarfSimplesSemReceita",
                         "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_RECEITA_BRUTA_ACUMULADA = 0 WHERE ID_TITULO_PAGAR_MODALIDADE = 1212",
                         {"1212|O título DAS-6106 é um DARF Simples sem receita bruta acumulada: informe a receita bruta acumulada do"
                          " título para que o percentual possa ser calculado!"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// A layout whose titles and transfers of modality 01 write as many records
// as a case says, every other item one; its file is never written.
struct TRegistrosPorItem {
    int titulo, transferencia;
} RegistrosPorItem;

struct TArquivoComecado {};

const TTabelaCampos Brancos = {{1, LarguraCnab240, Vazia(), {ComBrancos}}};
const TRegistro Detalhe(LarguraCnab240, {Brancos});

std::vector<const TRegistro*> DetalhesContados(const TContextoRegistro& c) {
    const bool titulo = c.Arquivo().FieldByName("tipo").AsString() == u"D";
    if (ModalidadeLote(c) != u"01") return {&Detalhe};
    return std::vector<const TRegistro*>(titulo ? RegistrosPorItem.titulo : RegistrosPorItem.transferencia, &Detalhe);
}

// Each record takes a number in its lote, or each item one.
template <bool SequencialPorItem>
void GeraContando(TF_Enviar_Pagamento_Banco*& envio, TF_Enviar_Pagamento_Banco_Senha*& senha) {
    static const TLeiauteCnab240 leiaute = [] {
        TDeclaracaoCnab240 contando = LeiauteBrasil();
        contando.Detalhes = DetalhesContados;
        contando.SequencialPorItem = SequencialPorItem;
        return contando;
    }();
    TGeradorRemessa gerador;
    UsaLeiauteCnab240(gerador, leiaute);
    gerador.Escreve = [](TGeracaoRemessa&) { throw TArquivoComecado(); };
    ExecutaRemessa(gerador, *envio, *senha);
}

struct TCasoNumeracao {
    const char* nome;
    TRegistrosPorItem registros;
    bool porItem;
    const char* problema;  // none when the file is written
};

void PrintTo(const TCasoNumeracao& caso, std::ostream* os) { *os << caso.nome; }

class Cnab240NumeracaoTest : public Cnab240Test, public ::testing::WithParamInterface<TCasoNumeracao> {};

// Lote 01/20 holds a credit title and the transfer, the item that passes
// the lote's last number; the file's other 10 lotes hold 11 items.
TEST_P(Cnab240NumeracaoTest, ABatchTheFileCannotNumberIsAProblemBeforeAnyWriting) {
    RegistrosPorItem = GetParam().registros;
    const TGerador gera = GetParam().porItem ? GeraContando<true> : GeraContando<false>;
    if (!GetParam().problema) {
        EXPECT_THROW(Gera(gera, 12), TArquivoComecado);
        EXPECT_EQ(Log(), QStringList());
        return;
    }
    GeraCancelada(gera, 12, {GetParam().problema});
}

constexpr const char* LoteDemais = "0|O lote da modalidade 01 passa de 99.999 registros, que o arquivo não consegue"
                                   " numerar: divida o pagamento em pagamentos menores!";
constexpr const char* ArquivoDemais =
    "0|O arquivo passa de 999.999 registros, mais do que o banco lê: divida o pagamento em pagamentos menores!";

// The file's lines but the lote 01/20's records: its header and trailer,
// 11 lotes' headers and trailers, and the other items' records.
constexpr int OutrasLinhas = 2 + 11 * 2 + 11;

INSTANTIATE_TEST_SUITE_P(
    Lotes, Cnab240NumeracaoTest,
    ::testing::Values(TCasoNumeracao{"Cabe", {99998, 1}, false, nullptr},
                      TCasoNumeracao{"Passa", {99998, 2}, false, LoteDemais},
                      // An item of no record still takes a number.
                      TCasoNumeracao{"ItemSemRegistro", {99999, 0}, false, LoteDemais},
                      TCasoNumeracao{"ArquivoCabe", {999999 - OutrasLinhas - 1, 1}, true, nullptr},
                      TCasoNumeracao{"ArquivoPassa", {999999 - OutrasLinhas - 1, 2}, true, ArquivoDemais}),
    [](const auto& info) { return std::string(info.param.nome); });

// What the host finds of the item query when a run was refused.
int ItensLidos = -1;

void GeraContandoItensLidos(TF_Enviar_Pagamento_Banco*& envio, TF_Enviar_Pagamento_Banco_Senha*& senha) {
    const auto conta = qScopeGuard([&] { ItensLidos = envio->Q_Arquivo->Active() ? envio->Q_Arquivo->RecordCount() : 0; });
    GeraPagamentoEletronicoCNAB240(envio, senha);
}

// Its 12 titles and a transfer, and as many transfers more as make one item
// more than a file of 999,999 records carries with its header and trailer.
TEST_F(Cnab240Test, ABatchOfMoreItemsThanTheFileNumbersIsRefusedBeforeItsItemsAreRead) {
    host->Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 999985) "
               "INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO,"
               " SEQUENCIAL_CONTA_DESTINO, VALOR) SELECT 10000000 + i, 12, 1, 1 FROM n");
    GeraCancelada(GeraContandoItensLidos, 12, {ArquivoDemais});
    EXPECT_EQ(ItensLidos, 0);
}

TEST_F(Cnab240Test, ABankRegistryWithoutDensityIsAProblemOfEveryItem) {
    host->Exec("UPDATE TORVA_FIN.BANCO SET DENSIDADE_GRAVACAO_PAGFOR = ' ' WHERE CODIGO_BANCO = 1");
    EXPECT_THROW(Gera(), EAbort);
    QStringList titulos, esperados;
    for (const QString& linha : Log()) {
        titulos << linha.section(u'|', 0, 0);
        EXPECT_EQ(linha.section(u'|', 1), QString::fromUtf8("Os campos \"Versão Layout Arquivo\" e \"Densidade Gravação Remessa\" "
                                                              "não estão preenchidos corretamente no Cadastro do Banco 1"));
    }
    for (int item = 1201; item <= 1212; ++item) esperados << QString::number(item);
    esperados << "0";  // the transfer
    titulos.sort();
    esperados.sort();
    EXPECT_EQ(titulos, esperados);
}

// Bank 756: the file check tests the CNAB 240 structure, the line length
// and the total; a rejected file is not kept.
struct TCasoSicoob {
    const char* nome;
    const char* sql;
    const char* mensagem;  // none: the file is sound
    int linhas;
    int primeira;  // the first line's width
};

void PrintTo(const TCasoSicoob& caso, std::ostream* os) { *os << caso.nome; }

class Cnab240SicoobTest : public Cnab240Test, public ::testing::WithParamInterface<TCasoSicoob> {};

TEST_P(Cnab240SicoobTest, TheFileCheckJudgesTheLengthAndTheTotal) {
    host->Exec(QString::fromUtf8(GetParam().sql));
    Gera(11);
    const QStringList linhas = Conferidas();
    ASSERT_EQ(linhas.size(), GetParam().linhas);
    EXPECT_EQ(linhas[0].size(), GetParam().primeira);
    const bool sound = !GetParam().mensagem;
    EXPECT_EQ(QDir(DemoRemittanceFolder(dir.path())).entryList(QDir::Files), sound ? QStringList{"PG151200.REM"} : QStringList());
    EXPECT_EQ(ui.Script().Messages(), QStringList{sound ? "Arquivo " + Arquivo() + " gerado !" : QString::fromUtf8(GetParam().mensagem)});
    EXPECT_EQ(Situacao(11), sound ? "E|PG151200" : "A|");
}

const char* const TotalNaoConfere = "O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!";

INSTANTIATE_TEST_SUITE_P(
    Sicoob, Cnab240SicoobTest,
    ::testing::Values(
        TCasoSicoob{"Convenio20", "", nullptr, 22, 240},
        // An item without purpose belongs to no lote and is missing from the file.
        TCasoSicoob{"ItemSemFinalidade",
                    "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 1103",
                    TotalNaoConfere, 20, 240},
        TCasoSicoob{"NenhumLote",
                    "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL;"
                                "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET FINALIDADE_DOC = NULL",
                    "Problemas com o Header do arquivo, tente gerá-lo novamente!", 1, 240}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
