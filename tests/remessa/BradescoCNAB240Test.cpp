// Bradesco's CNAB 240 remittance end to end on the demo's Bradesco batch (3):
// four titles and a transfer for credits, DOC, TED and another bank's
// boleto, and one item of every other kind the layout writes.

#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "remessa/U_LeiauteCNAB240.h"
#include "support/RemessaTest.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class BradescoCnab240Test : public RemessaTest {
protected:
    BradescoCnab240Test() : RemessaTest(GeraPagamentoEletronicoBradescoCNAB240, 3) {}
};

TEST_F(BradescoCnab240Test, TheBatchIsWrittenAsTheLayoutSaysAndMarkedSent) {
    Gera();
    ConfereEnviado("bradesco_cnab240_pagamento3.rem");

    EXPECT_EQ(figuras.QtdeRegistrosArquivo, 56);
    EXPECT_EQ(figuras.QtdeRegistrosControle, 28);  // file header and trailer, 13 lote headers and trailers
    EXPECT_EQ(QtdeDetalhes, 28);
    EXPECT_DOUBLE_EQ(figuras.ValorTotalPagar, 28835.15);
    EXPECT_DOUBLE_EQ(figuras.SomaValoresPagamento, figuras.ValorTotalPagar);
}

// Values that fit no field and are not cut are refused as the file is
// written; the batch stays as it was and no file is left.
using BradescoCnab240ValorLongo = TRemessaValorLongo<BradescoCnab240Test>;

TEST_P(BradescoCnab240ValorLongo, IsRefusedInTheCheckPass) { Confere(); }

INSTANTIATE_TEST_SUITE_P(
    Campos, BradescoCnab240ValorLongo,
    ::testing::Values(
        TValorLongo{"convenio", "UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_CONVENIO_PAGFOR = '123456789012345678901' "
                                "WHERE SEQUENCIAL_CONTA_CORRENTE = 3", 1},
        TValorLongo{"numero_pagamento", "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET NUMERO_PAGAMENTO = 1234567 "
                                        "WHERE SEQUENCIAL_PAGAMENTO = 3", 1},
        TValorLongo{"complemento_cep", "UPDATE TORVA_FIS.EMPRESA SET CEP = '04571-0100'", 2, "colunas 218-220, campo COMPLEMENTO_CEP: "},
        TValorLongo{"qrcode", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET PIX_QRCODE = 'QRPIX0001ENERGIAPAULISTA-000001' "
                              "WHERE ID_TITULO_PAGAR_MODALIDADE = 307", 24},
        TValorLongo{"chave_pix", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CHAVE_PIX = 'cobranca.pix@energiapaulista.com' "
                                 "WHERE ID_TITULO_PAGAR_MODALIDADE = 307", 26},
        TValorLongo{"conta", "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = '1234567890123' "
                             "WHERE ID_TITULO_PAGAR_MODALIDADE = 302", 49},
        // A due date before the factor's base date keeps its plain, negative count.
        TValorLongo{"fator", "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO_INICIAL = 32874 "
                             "WHERE SEQUENCIAL_TITULO_PAGAR = 305", 9}),
    TNomeDoCaso());

// The checks of the batch: every problem is logged against its title and
// the run is cancelled with nothing written; without problems the file is.
using BradescoCnab240Verificacao = TRemessaVerificacao<BradescoCnab240Test>;

TEST_P(BradescoCnab240Verificacao, LogsEachProblemOfTheItems) { Confere(); }

INSTANTIATE_TEST_SUITE_P(
    Itens, BradescoCnab240Verificacao,
    ::testing::Values(
        TVerificacao{"liquidado", "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 305",
                     {"305|Título já está liquidado!"}},
        // The bank reads the payee's document the file carries, not the supplier's registry.
        TVerificacao{"cgc_do_cadastro_nao_lido",
                     "UPDATE TORVA.CONFIG_TORVA SET VALIDAR_CNPJ_CPF = 1;"
                     "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '98.765.432/0001-99';"
                     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 305",
                     {"305|Título já está liquidado!"}},
        TVerificacao{"modalidade",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 306;"
                     "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = NULL WHERE SEQUENCIAL_PAGAMENTO = 3",
                     {"0|Modalidade de pagamento inválida ou não preenchida!",
                      "306|Modalidade de pagamento inválida ou não preenchida!"}},
        TVerificacao{"banco_fornecedor",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = NULL "
                     "WHERE ID_TITULO_PAGAR_MODALIDADE IN (302, 304)",
                     {"302|Código banco fornecedor incorreto!", "304|Código banco fornecedor incorreto!"}},
        TVerificacao{"boleto_bradesco_sem_conta",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = 237 WHERE ID_TITULO_PAGAR_MODALIDADE = 304",
                     {"304|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"}},
        TVerificacao{"boleto_bradesco_sem_carteira_nem_nosso_numero",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = 237, CODIGO_AGENCIA_FORNECEDOR = 3456,"
                     " DIGITO_AGENCIA_FORNECEDOR = '7', CONTA_CORRENTE = '12345', DIGITO_CONTA_CORRENTE = '6', CARTEIRA = NULL,"
                     " NOSSO_NUMERO = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 304",
                     {"304|A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!",
                      "304|O campo \"Nosso Número\" não pode ser zero, para títulos com modalidade pagamento 31!",
                      "304|O campo \"carteira\" não pode ser zero, para títulos com modalidade pagamento 31!"}},
        TVerificacao{"boleto_bradesco_nosso_numero_curto",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CODIGO_BANCO_FORNECEDOR = 237, CODIGO_AGENCIA_FORNECEDOR = 3456,"
                     " DIGITO_AGENCIA_FORNECEDOR = '7', CONTA_CORRENTE = '12345', DIGITO_CONTA_CORRENTE = '6', NOSSO_NUMERO = '1234'"
                     " WHERE ID_TITULO_PAGAR_MODALIDADE = 304",
                     {"304|A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!"}},
        TVerificacao{"boleto_outro_banco_campo_livre_curto",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CAMPO_LIVRE = '1234', FATOR_VENCIMENTO = NULL"
                     " WHERE ID_TITULO_PAGAR_MODALIDADE = 304",
                     {"304|A leitura do código de barras ou o preenchimento da linha digitável não ficou correto!",
                      "304|O campo \"Fator Vencimento\" não pode ser zero, para títulos com modalidade pagamento 31!"}},
        TVerificacao{"cheque_sem_digito_agencia",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '02', DIGITO_AGENCIA_FORNECEDOR = NULL"
                     " WHERE ID_TITULO_PAGAR_MODALIDADE = 301",
                     {"301|Verifique a Agencia e dígito da Agência!"}},
        TVerificacao{"credito_sem_conta",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CONTA_CORRENTE = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 301",
                     {"301|Verifique a Agencia, dígito da Agência, Conta corrente e dígito da Conta_Corrente!"}},
        TVerificacao{"ted_sem_digito_conta",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET DIGITO_CONTA_CORRENTE = '  ' WHERE ID_TITULO_PAGAR_MODALIDADE = 303",
                     {"303|Verifique a Agencia, Conta corrente e dígito da Conta_Corrente!"}},
        TVerificacao{"numero_titulo_com_letras",
                     "UPDATE TORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO = 'AB-12' WHERE SEQUENCIAL_TITULO_PAGAR = 301",
                     {"301|Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!"}},
        TVerificacao{"numero_titulo_vazio_do_tipo_03",
                     "UPDATE TORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 301;"
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET TIPO_DOCUMENTO = '03' WHERE ID_TITULO_PAGAR_MODALIDADE = 301",
                     {"301|Para a modalidade de pagamento 01 e tipo de documento 01 ou 03, este número de título não é válido!"}},
        // The first dash and the first slash go before the number is read.
        TVerificacao{"numero_titulo_com_traco_e_barra",
                     "UPDATE TORVA_FIN.TITULO_PAGAR SET NUMERO_TITULO = '12-3/45' WHERE SEQUENCIAL_TITULO_PAGAR = 301", {}},
        TVerificacao{"darf_simples_sem_receita_bruta",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_RECEITA_BRUTA_ACUMULADA = 0 WHERE ID_TITULO_PAGAR_MODALIDADE = 312",
                     {"312|O título DAS-6106 é um DARF Simples sem receita bruta acumulada: informe a receita bruta acumulada do "
                      "título para que o percentual possa ser calculado!"}}),
    TNomeDoCaso());

TEST_F(BradescoCnab240Test, AnItemInNoLoteOrABatchWithoutLotesFailsTheCheck) {
    // Without a purpose the DOC belongs to no lote and is left out of the file.
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 302");
    Gera();
    EXPECT_EQ(ui.Script().Messages(),
              QStringList{U("O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!")});
    EXPECT_FALSE(Conferidas().join("").contains("D302 "));
    EXPECT_EQ(Situacao(), "A|");

    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL;"
               "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET FINALIDADE_DOC = NULL");
    Gera();  // the rejected file left nothing behind: no other name is asked for
    EXPECT_EQ(Conferidas(), QStringList{"23799999         000000000001000000" + QString(205, u' ')});
    EXPECT_EQ(ui.Script().Messages().last(), "Problemas com o Header do arquivo, tente gerá-lo novamente!");
    EXPECT_EQ(Situacao(), "A|");
}

TEST_F(BradescoCnab240Test, ALoteOfAnotherModalityTakesItsVersionFromTheLastItemRead) {
    // The TED becomes a lote of its own after the FGTS lote, whose last item
    // is the one Q_Arquivo stands on when the lote's header is written.
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '12', FINALIDADE_DOC = 22"
               " WHERE ID_TITULO_PAGAR_MODALIDADE = 303");
    const auto HeaderDoLote = [this](const QStringList& linhas) {
        for (const QString& linha : linhas)
            if (linha.mid(7, 1) == u"1" && linha.mid(9, 4) == u"2212") return linha;
        return QString();
    };
    EXPECT_THROW(Gera(), EAbort);  // no version at all
    EXPECT_EQ(Log(), QStringList{U("0|Linha 33, colunas 14-16, campo versão do leiaute do lote: o campo fica sem valor")});

    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET PAGAMENTO_FGTS = '1' WHERE ID_TITULO_PAGAR_MODALIDADE = 309");
    Gera();
    EXPECT_EQ(HeaderDoLote(Conferidas()).size(), 240);
    EXPECT_TRUE(HeaderDoLote(Conferidas()).startsWith("23700071C2212012 2")) << HeaderDoLote(Conferidas()).toStdString();
}

TEST_F(BradescoCnab240Test, TheBarCodeFactorStaysFourDigitsAfter21February2025) {
    const std::pair<TDateTime, const char*> casos[] = {
        {EncodeDate(2025, 2, 21), "9999"},
        {EncodeDate(2025, 2, 22), "1000"},
        {EncodeDate(2027, 5, 3), "1800"},
    };
    int contador = 0;
    for (const auto& [vencimento, fator] : casos) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO_INICIAL = %1 WHERE SEQUENCIAL_TITULO_PAGAR = 305;"
                                  "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A'")
                       .arg(vencimento));
        Gera();
        const QString segmentoJ = Linhas(contador++).value(8);
        ASSERT_TRUE(segmentoJ.startsWith("2370002300001J")) << segmentoJ.toStdString();
        EXPECT_EQ(segmentoJ.mid(22, 4), U(fator));
        EXPECT_EQ(segmentoJ.size(), 240);
    }
}

// The item's figures from a row of the item query's shape.
class AcrescimosDeducoes : public HostDbTest {
protected:
    TContextoRegistro Calcula(const QString& item) {
        pagamento = Query({"SELECT 46372 DATA_PAGAMENTO FROM DUAL"});
        arquivo = Query({"SELECT " + item + " FROM DUAL"});
        pagamento->Open();
        arquivo->Open();
        envio.Q_Pagamento = pagamento.get();
        envio.Q_Arquivo = arquivo.get();
        TContextoRegistro c(envio, senha);
        AcrescimosDeducoesCnab240(c, EncodeDate(2026, 12, 15) + 0.75);
        return c;
    }
    std::unique_ptr<TQuery> pagamento, arquivo;
    TF_Enviar_Pagamento_Banco envio;
    TF_Enviar_Pagamento_Banco_Senha senha;
};

TEST_F(AcrescimosDeducoes, DiscountsCountFromTheDatesTheTitleGives) {
    // Paid on 16/12/2026 (46372), today 15/12/2026.
    const QString semDatas = "NULL DATA_DESCONTO1, NULL DATA_VENCIMENTO_ORIGINAL, 0 DESCONTO_DIARIO";
    const QString sem = "0 DESPESAS, 0 TAXA_BOLETO, 0 VALOR_MORA, 0 MULTA, 0 ABATIMENTO, 200 VALOR_BRUTO";
    struct Caso {
        QString colunas;
        double acrescimos, deducoes;
    } casos[] = {
        {"'D' TIPO, 1 DESPESAS, 2 TAXA_BOLETO, 3 VALOR_MORA, 4 MULTA, 5 ABATIMENTO, 200 VALOR_BRUTO, 'P' TIPO_DESCONTO,"
         " 10 DESCONTO, " + semDatas, 10, 5},
        {"'D' TIPO, " + sem + ", 'P' TIPO_DESCONTO, 10 DESCONTO, 46372 DATA_DESCONTO1, NULL DATA_VENCIMENTO_ORIGINAL,"
         " 0 DESCONTO_DIARIO", 0, 20},
        {"'D' TIPO, " + sem + ", 'P' TIPO_DESCONTO, 10 DESCONTO, 46371 DATA_DESCONTO1, NULL DATA_VENCIMENTO_ORIGINAL,"
         " 0 DESCONTO_DIARIO", 0, 0},
        {"'D' TIPO, " + sem + ", 'V' TIPO_DESCONTO, 10 DESCONTO, 46380 DATA_DESCONTO1, NULL DATA_VENCIMENTO_ORIGINAL,"
         " 0 DESCONTO_DIARIO", 0, 10},
        // Due five days after today: the daily discount counts from today.
        {"'D' TIPO, " + sem + ", 'V' TIPO_DESCONTO, 0 DESCONTO, NULL DATA_DESCONTO1, 46376 DATA_VENCIMENTO_ORIGINAL,"
         " 1.5 DESCONTO_DIARIO", 0, 7.5},
        {"'T' TIPO, 1 DESPESAS, 2 TAXA_BOLETO, 3 VALOR_MORA, 4 MULTA, 5 ABATIMENTO, 200 VALOR_BRUTO, 'V' TIPO_DESCONTO,"
         " 10 DESCONTO, 46380 DATA_DESCONTO1, 46376 DATA_VENCIMENTO_ORIGINAL, 1.5 DESCONTO_DIARIO", 0, 0},
    };
    for (const Caso& caso : casos) {
        const TContextoRegistro c = Calcula(caso.colunas);
        EXPECT_DOUBLE_EQ(c.ValorAcrescimos, caso.acrescimos) << caso.colunas.toStdString();
        EXPECT_DOUBLE_EQ(c.ValorDeducoes, caso.deducoes) << caso.colunas.toStdString();
    }
}

}  // namespace
