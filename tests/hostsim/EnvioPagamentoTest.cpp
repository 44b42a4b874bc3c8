// The host's payment queries on the demo's batches, as a remittance export
// finds them.

#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "platform/core/DateTime.h"
#include "support/HostDb.h"

#include <QTemporaryDir>

namespace {

class EnvioPagamentoTest : public HostDbTest {
protected:
    EnvioPagamentoTest() { FillDemoData(*host, folder.path()); }

    // Q_Arquivo opened as the run opens it, with lines appended after ") V".
    TQuery& AbreArquivo(THostEnvioPagamento& host, TDateTime pagamento, const QStringList& condicao = {}) {
        TQuery& arquivo = *host.Envio.Q_Arquivo;
        arquivo.Close();
        arquivo.SQL.SetText(host.Envio.SQLOriginalArquivo);
        for (const QString& line : condicao) arquivo.SQL.Add(line);
        arquivo.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(host.Envio.Q_Pagamento->FieldByName("SEQUENCIAL_PAGAMENTO").AsFloat());
        arquivo.ParamByName("DATA_PAGAMENTO").SetAsDateTime(pagamento);
        arquivo.Open();
        return arquivo;
    }

    QTemporaryDir folder;
};

TEST_F(EnvioPagamentoTest, TheBatchAndItsAccountAreThoseTheHostPositioned) {
    THostEnvioPagamento envio;
    EXPECT_FALSE(envio.Posiciona(99));
    ASSERT_TRUE(envio.Posiciona(7));
    TQuery& pagamento = *envio.Envio.Q_Pagamento;
    EXPECT_EQ(pagamento.FieldByName("CODIGO_BANCO").AsString(), "399");
    EXPECT_EQ(pagamento.FieldByName("LEIAUTE_PAGFOR").AsString(), "CNAB 240");
    EXPECT_EQ(pagamento.FieldByName("DATA_PAGAMENTO_ARQUIVO").AsString(), "20261216");
    EXPECT_EQ(pagamento.FieldByName("RAZAO_SOCIAL_EMPRESA").AsString(), QString::fromUtf8("Morvent Indústria e Comércio Ltda"));

    TQuery& parametro = *envio.Envio.Q_Parametro;
    ASSERT_EQ(parametro.RecordCount(), 1);
    const std::pair<const char*, const char*> esperados[] = {
        {"NUMERO_CONTA_HSBC", "1234567"}, {"DIGITO_CONTA_HSBC", "8"}, {"DIGITO_CONTA", "78"},
        {"TIPO_INSCRICAO_EMPRESA", "02"}, {"CEP", "04571"}, {"COMPLEMENTO_CEP", "010"},
        {"ENDERECO", "Rua das Indústrias 1200"}, {"CODIGO_CONVENIO_SANTANDER", "3996789000000004567"},
        {"DIRETORIO_ARQUIVO_REMESSA", ""}, {"VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "020"},
    };
    for (const auto& [campo, valor] : esperados) {
        const QString esperado = QString::fromUtf8(valor).isEmpty() ? DemoRemittanceFolder(folder.path()) : QString::fromUtf8(valor);
        EXPECT_EQ(parametro.FieldByName(campo).AsString(), esperado) << campo;
    }
}

TEST_F(EnvioPagamentoTest, TheItemsOfTheBatchComeAsTheHostDesignedThem) {
    THostEnvioPagamento envio;
    ASSERT_TRUE(envio.Posiciona(3));
    TQuery& arquivo = AbreArquivo(envio, EncodeDate(2026, 12, 16));
    ASSERT_EQ(arquivo.RecordCount(), 15);
    EXPECT_EQ(arquivo.FieldCount(), 119);
    EXPECT_EQ(arquivo.Fields(0).FieldName(), "TIPO");
    EXPECT_EQ(arquivo.Fields(118).FieldName(), "VALOR_TOTAL");

    ASSERT_TRUE(arquivo.Locate("SEQUENCIAL_ITEM_PAGAMENTO", {302}));
    EXPECT_EQ(arquivo.FieldByName("TIPO").AsString(), "D");
    EXPECT_EQ(arquivo.FieldByName("CPF_FORNECEDOR").AsString(), "529982247000025");
    EXPECT_EQ(arquivo.FieldByName("TIPO_CONTA").AsString(), "1");
    EXPECT_EQ(arquivo.FieldByName("FINALIDADE_DOC").AsString(), "5");
    EXPECT_EQ(arquivo.FieldByName("DATA_VENCIMENTO").AsString(), "20261216");
    EXPECT_EQ(arquivo.FieldByName("QTD_PAGAMENTOS").AsInteger(), 15);
    EXPECT_DOUBLE_EQ(arquivo.FieldByName("VALOR_TOTAL").AsFloat(), 1503 + 323.45 + 10253.10 + 1234.56 + 5003 + 850 + 450 +
                                                                      389.90 + 1250 + 312.47 + 2345.67 + 1800 + 1500 + 640 + 980);

    ASSERT_TRUE(arquivo.Locate("TIPO", {"T"}));
    EXPECT_EQ(arquivo.FieldByName("SEQUENCIAL_TITULO_PAGAR").AsInteger(), 0);
    EXPECT_EQ(arquivo.FieldByName("NUMERO_TITULO").AsString(), "TRANSF-3/APLICACAO");
    EXPECT_EQ(arquivo.FieldByName("CODIGO_FORNECEDOR").AsInteger(), 1);
    EXPECT_EQ(arquivo.FieldByName("CONTA_CORRENTE").AsString(), "998765");
    EXPECT_EQ(arquivo.FieldByName("ORIGEM").AsString(), "X");

    // A condition after ") V" filters the union, and the counts follow it.
    TQuery& ted = AbreArquivo(envio, EncodeDate(2026, 12, 16), {"WHERE V.MODALIDADE_PAGAMENTO = '41'"});
    ASSERT_EQ(ted.RecordCount(), 1);
    EXPECT_EQ(ted.FieldByName("QTD_PAGAMENTOS").AsInteger(), 1);
    EXPECT_DOUBLE_EQ(ted.FieldByName("VALOR_TOTAL").AsFloat(), 10253.10);
}

TEST_F(EnvioPagamentoTest, LateDaysCountAWeekendDueDateFromTheMonday) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET MORA_DIARIA = 2");
    THostEnvioPagamento envio;
    ASSERT_TRUE(envio.Posiciona(3));
    struct Caso {
        TDateTime vencimento, pagamento;
        int dias;
    } casos[] = {
        {EncodeDate(2026, 12, 10), EncodeDate(2026, 12, 16), 6},  // Thursday to Wednesday
        {EncodeDate(2026, 12, 19), EncodeDate(2026, 12, 21), 0},  // Saturday to Monday
        {EncodeDate(2026, 12, 20), EncodeDate(2026, 12, 21), 0},  // Sunday to Monday
        {EncodeDate(2026, 12, 18), EncodeDate(2026, 12, 21), 3},  // Friday to Monday
        {EncodeDate(2026, 12, 20), EncodeDate(2026, 12, 15), -5},
    };
    for (const Caso& caso : casos) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO_INICIAL = %1").arg(caso.vencimento));
        TQuery& arquivo = AbreArquivo(envio, caso.pagamento, {"WHERE V.SEQUENCIAL_ITEM_PAGAMENTO = 301"});
        EXPECT_EQ(arquivo.FieldByName("DIAS_ATRASO").AsInteger(), caso.dias) << qPrintable(FormatDateTime("dd/mm", caso.vencimento));
        EXPECT_DOUBLE_EQ(arquivo.FieldByName("VALOR_MORA").AsFloat(), std::max(caso.dias, 0) * 2.0);
    }
}

TEST_F(EnvioPagamentoTest, LotesArePairsOfPurposeAndModalityAndTheCounterFollowsTheNames) {
    THostEnvioPagamento envio;
    ASSERT_TRUE(envio.Posiciona(3));
    TQuery& lote = *envio.Envio.Q_Lote;
    lote.ParamByName("sequencial_pagamento").SetAsFloat(3);
    lote.Open();
    QStringList pares;
    for (lote.First(); !lote.Eof(); lote.Next()) {
        pares << lote.FieldByName("FINALIDADE_DOC").AsString() + "/" + lote.FieldByName("MODALIDADE_PAGAMENTO").AsString();
        EXPECT_EQ(lote.FieldByName("NUMERO_LOTE").AsInteger(), pares.size());
        EXPECT_EQ(lote.FieldByName("QTDE_LOTES").AsInteger(), 13);
    }
    pares.sort();
    EXPECT_EQ(pares, (QStringList{"1/01", "1/30", "1/31", "1/45", "1/47", "22/11", "22/16", "22/17", "22/18", "22/21",
                                  "22/22", "5/03", "5/41"}));

    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL;"
               "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET FINALIDADE_DOC = NULL");
    lote.Close();
    lote.Open();
    EXPECT_TRUE(lote.IsEmpty());

    TQuery& remessa = *envio.Envio.Q_Remessa;
    remessa.ParamByName("data").SetAsDateTime(EncodeDate(2026, 12, 16) + 0.5);
    remessa.Open();
    EXPECT_EQ(remessa.FieldByName("remessa").AsInteger(), 0);
    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET NOME_ARQUIVO = 'PG161207' WHERE SEQUENCIAL_PAGAMENTO = 1");
    remessa.Close();
    remessa.ParamByName("data").SetAsDateTime(EncodeDate(2026, 12, 16));
    remessa.Open();
    EXPECT_EQ(remessa.FieldByName("remessa").AsInteger(), 8);
}

}  // namespace
