// Santander's CNAB 240 remittance end to end on the demo's Santander
// batch (2), with an item of every modality its layout writes but the
// identified credit, and on its batch of an identified credit (13).

#include "remessa/U_GeraPagamentoEletronicoSantander.h"
#include "support/RemessaTest.h"
#include "support/ReportFit.h"
#include "support/TestImages.h"

#include <algorithm>
#include <cstring>

namespace {

class SantanderCnab240Test : public RemessaTest {
protected:
    SantanderCnab240Test() : RemessaTest(GeraPagamentoEletronicoSantander, 2) {
        Extensao = QStringLiteral(".TXT");
        FimGerado = QStringLiteral(" gerado!");
    }

    // The batch of an identified credit, on an account whose agreement is
    // the one given in place of the one the host builds of bank, agency and company.
    void GeraCreditoIdentificado(const QString& convenio) {
        Gera(13, [&convenio](TF_Enviar_Pagamento_Banco& envio) {
            TQuery& parametro = *envio.Q_Parametro;
            parametro.Close();
            parametro.SQL.SetText(parametro.SQL.Text().replace(
                "SUBSTR(B.CODIGO_BANCO, 1, 3) || SUBSTR(A.CODIGO_AGENCIA, 1, 5) || LPAD(C.IDENTIFICACAO_EMPRESA, 12, '0')",
                "'" + convenio + "'"));
            parametro.ParamByName("SEQUENCIAL_CONTA_CORRENTE")
                .SetAsFloat(envio.Q_Pagamento->FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
            parametro.Open();
        });
    }
    // The lines of a lote by its number, its header and trailer included.
    QStringList LoteNumero(int numero) const {
        QStringList lote;
        const QString chave = QStringLiteral("033%1").arg(numero, 4, 10, QChar(u'0'));
        for (const QString& linha : Linhas())
            if (linha.startsWith(chave)) lote << linha;
        return lote;
    }
};

TEST_F(SantanderCnab240Test, TheBatchIsWrittenAsTheLayoutSaysAndMarkedSent) {
    Gera();
    ConfereEnviado("santander_cnab240_pagamento2.txt");

    // 17 lotes: the file header and trailer and each lote's header and trailer are the control records.
    EXPECT_EQ(figuras.QtdeRegistrosArquivo, 73);
    EXPECT_EQ(figuras.QtdeRegistrosControle, 36);
    EXPECT_EQ(QtdeDetalhes, 37);
    EXPECT_DOUBLE_EQ(figuras.ValorTotalPagar, 1502 + 5002 + 210.30 + 99.99 + 312.47 + 45 + 204 + 1234.56 + 2359.01 + 1800 +
                                                  150 + 985.10 + 120 + 2500 + 1000 + 98.91 + 105.65 + 322.45 + 10252.10);
    EXPECT_DOUBLE_EQ(figuras.SomaValoresPagamento, figuras.ValorTotalPagar);
}

// The lote's modality chooses its records, numbered from 1 in the lote; the
// lote header carries the modality and the version of its records.
TEST_F(SantanderCnab240Test, TheLoteModalityChoosesTheSegments) {
    Gera();
    const struct {
        int lote;
        const char* servico;  // lote header, columns 10-16
        const char* detalhes;
        const char* registros;  // lote trailer, columns 18-23
    } casos[] = {
        {1, "0101031", "00001A 00002B 00003A 00004B", "000006"},
        {2, "0105031", "00001A 00002B", "000004"},
        {3, "0110031", "00001A 00002B", "000004"},
        {4, "0111010", "00001O", "000003"},
        {5, "0120031", "00001A 00002B", "000004"},
        {6, "0130030", "00001J 00002J", "000004"},
        {7, "0131030", "00001J 00002J", "000004"},
        {8, "2216010", "00001N 00002B", "000004"},
        {9, "2217010", "00001N 00002B", "000004"},
        {10, "2218010", "00001N 00002B", "000004"},
        {11, "2222010", "00001N 00002B", "000004"},
        {12, "2223010", "00001N 00002B", "000004"},
        {13, "2224010", "00001N 00002B", "000004"},
        {14, "2225010", "00001N 00002B", "000004"},
        {15, "2226010", "00001N 00002B", "000004"},
        {16, "2227010", "00001N 00002B", "000004"},
        {17, "0503031", "00001A 00002B 00003A 00004B", "000006"},
    };
    for (const auto& caso : casos) {
        const QStringList lote = LoteNumero(caso.lote);
        ASSERT_GE(lote.size(), 2) << caso.lote;
        EXPECT_EQ(lote.first().mid(7, 1) + lote.first().mid(9, 7), "1" + QString::fromLatin1(caso.servico)) << caso.lote;
        EXPECT_EQ(Detalhes(LoteNumero(caso.lote)), QString::fromLatin1(caso.detalhes)) << caso.lote;
        EXPECT_EQ(lote.last().mid(7, 1) + lote.last().mid(17, 6), "5" + QString::fromLatin1(caso.registros)) << caso.lote;
    }
    // J-52 is the only record that writes the account's bank code and a blank movement.
    EXPECT_EQ(LoteNumero(6)[2].left(20), "0330006300002J 00522");
}

// A lote whose item query returns nothing writes no header, only a trailer
// of one record and zero totals; the file still counts it among its lotes.
TEST_F(SantanderCnab240Test, ALoteWithoutItemsIsItsTrailerAlone) {
    // The bill's supplier is gone: the lote query still has its lote.
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 999 WHERE SEQUENCIAL_TITULO_PAGAR = 209");
    Gera();
    EXPECT_EQ(LoteNumero(4), QStringList{"03300045         000001" + QString(42, u'0') + QString(175, u' ')});
    EXPECT_EQ(Linhas().last().mid(17, 12), "000017000071");
    EXPECT_EQ(Situacao(), "E|PG151200");
}

// An empty agency or account digit is the digit 0 in both headers.
TEST_F(SantanderCnab240Test, EmptyAccountDigitsAreZerosInTheHeaders) {
    host->Exec("UPDATE TORVA_FIN.AGENCIA SET DIGITO_AGENCIA = NULL WHERE CODIGO_BANCO = 33;"
               "UPDATE TORVA_FIN.CONTA_CORRENTE SET DIGITO_CONTA = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 2");
    Gera();
    for (const QString& header : {Linhas().value(0), Linhas().value(1)})
        EXPECT_EQ(header.mid(52, 20), "02271" "0" "000013000456" "0" " ") << header.left(8).toStdString();
    EXPECT_EQ(Situacao(), "E|PG151200");
}

// The batch number is not cut: a longer one lengthens the file header, which the file check refuses.
TEST_F(SantanderCnab240Test, ALongerBatchNumberIsRefusedInTheCheckPass) {
    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET NUMERO_PAGAMENTO = 1234567 WHERE SEQUENCIAL_PAGAMENTO = 2");
    EXPECT_THROW(Gera(), EAbort);
    ConfereValorLongo(1);
}

// Without a service type no item forms a lote: the file is its trailer
// alone, which the file check refuses.
TEST_F(SantanderCnab240Test, ABatchWithoutLotesIsNotSent) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL;"
               "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET FINALIDADE_DOC = NULL");
    // Only titles are asked for their service type.
    host->Exec("UPDATE TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO SET SEQUENCIAL_PAGAMENTO = 99 WHERE SEQUENCIAL_PAGAMENTO = 2");
    Gera();
    EXPECT_EQ(ui.Script().Messages().value(0), "Problemas com o Header do arquivo, tente gerá-lo novamente!");
    EXPECT_TRUE(PastaVazia());
    EXPECT_EQ(Situacao(), "A|");
}

// The identified credit's segment I has nine columns for the agreement: an
// agreement of nine characters is written there, one longer is a problem
// of the item before anything is written.
TEST_F(SantanderCnab240Test, AnIdentifiedCreditTakesAnAgreementOfNineCharacters) {
    GeraCreditoIdentificado(QStringLiteral("123456789"));
    EXPECT_EQ(Situacao(13), "E|PG151200");
    const QStringList lote = LoteNumero(1);
    ASSERT_EQ(lote.size(), 3);
    EXPECT_EQ(lote[0].left(52), "03300011C0135030 212345678000195" + QString(11, u'0') + "123456789");
    EXPECT_EQ(lote[1], "0330001300001I000" + QString(15, u' ') + QStringLiteral("MORVENT INDUSTRIA E COMERCIO LTDA").leftJustified(40) +
                           QStringLiteral("OCT identificada").leftJustified(40) + "000000000075000" + "16122026" +
                           QStringLiteral("1301").leftJustified(20) + "00000000000012345678" + "123456789" + QString(56, u' '));
    EXPECT_EQ(lote[2].mid(17, 24), "000003000000000000075000");
}

TEST_F(SantanderCnab240Test, AnIdentifiedCreditRefusesALongerAgreement) {
    const std::string mensagem = " tem mais de 9 caracteres, e o segmento I (OCT identificada) só tem as 9 colunas 176 a 184"
                                 " para ele: informe na conta um convênio de até 9 dígitos ou pague o item por outra modalidade!";
    // The host's own agreement, of eighteen characters.
    GeraCancelada(GeraPagamentoEletronicoSantander, 13, {("1301|O convênio Santander 332271000012345678" + mensagem).c_str()});
    EXPECT_THROW(GeraCreditoIdentificado(QStringLiteral("1234567890")), EAbort);
    EXPECT_EQ(Log(), QStringList{QString::fromStdString("1301|O convênio Santander 1234567890" + mensagem)});
}

// The report of the refused batch prints the whole reason, wrapped in its
// column down to its remedy, with nothing cut or running into its neighbour.
TEST_F(SantanderCnab240Test, TheReportOfTheRefusedBatchPrintsItsWholeReason) {
    QString motivo;
    QStringList malPostos;
    SetReportPreviewer([&](TQuickRep& r) {
        ASSERT_EQ(r.PageCount(), 1);
        for (const TPageItem& item : r.Pages()[0].Items)
            if (const auto* t = std::get_if<TPageText>(&item); t && t->Text.startsWith(QStringLiteral("O convênio"))) motivo = t->Text;
        malPostos = TextosMalPostos(r.Pages()[0]);
        EXPECT_TRUE(r.RenderPage(0).save(TestImagePath(QStringLiteral("log-remessa-lote13.png"))));
        r.ExportPdf(TestImagePath(QStringLiteral("log-remessa-lote13.pdf")));
    });
    EXPECT_THROW(Gera(13), EAbort);
    EXPECT_EQ(malPostos, QStringList());
    // Its lines one under the other, the last with the remedy's end.
    EXPECT_GE(motivo.count(u'\n'), 2) << motivo.toStdString();
    EXPECT_EQ(motivo.split(u'\n').join(u' '),
              QStringLiteral("O convênio Santander 332271000012345678 tem mais de 9 caracteres, e o segmento I (OCT identificada)"
                             " só tem as 9 colunas 176 a 184 para ele: informe na conta um convênio de até 9 dígitos ou pague o item"
                             " por outra modalidade!"));
}

// A run killed between its file's name and its commit left the file: the
// rerun, later in the day, finds it by the batch and takes it over when it
// has the same lines but for the moments of writing its header and
// segments B carry.
TEST_F(SantanderCnab240Test, ARerunLaterInTheDayTakesOverTheFileOfAKilledRun) {
    Gera();
    const QByteArray deixado = Bytes(Arquivo());
    const auto SemCommit = [this] {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A', NOME_ARQUIVO = NULL,"
                                  " ARQUIVO_EM_ENVIO = '%1', DATA_ARQUIVO_EM_ENVIO = %2 WHERE SEQUENCIAL_PAGAMENTO = 2;"
                                  "UPDATE TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO"
                                  " SET SEQUENCIAL_PAGA_ELETRONICO = SEQUENCIAL_PAGA_ELETRONICO - 1")
                       .arg(Arquivo())
                       .arg(EncodeDate(2026, 12, 15)));
    };
    SemCommit();
    SetClock([] { return EncodeDate(2026, 12, 15) + EncodeTime(11, 45, 10, 0); });

    // Another field changed, or a time of writing that is no time, is another file: the user is asked.
    const QStringList linhas = LinhasDe(deixado);
    const auto b = std::find_if(linhas.begin(), linhas.end(),
                                [](const QString& linha) { return linha.mid(7, 1) == u"3" && linha.mid(13, 1) == u"B"; });
    ASSERT_NE(b, linhas.end());
    const int segmentoB = int(b - linhas.begin()) * 242;  // where the first segment B begins
    const struct {
        const char* caso;
        int coluna;  // from 0 in the file
        const char* valor;
    } outros[] = {{"the bank", 2, "4"}, {"the header's hour", 151, "25"}, {"a segment B's minute", segmentoB + 212, "61"}};
    for (const auto& o : outros) {
        SCOPED_TRACE(o.caso);
        QByteArray outro = deixado;
        outro.replace(o.coluna, qsizetype(std::strlen(o.valor)), o.valor);
        QFile arquivo(Arquivo());
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(outro);
        arquivo.close();
        ui.Script().Answer(mrCancel);
        EXPECT_THROW(Gera(), EAbort);
        EXPECT_TRUE(ui.Script().Messages().last().startsWith(
            "O arquivo " + Arquivo() + " deste pagamento foi gravado por um envio interrompido"));
        EXPECT_EQ(Bytes(Arquivo()), outro);
        EXPECT_EQ(Situacao(), "A|");
    }

    QFile arquivo(Arquivo());
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(deixado);
    arquivo.close();
    Gera();
    EXPECT_NE(conferido, deixado);  // the file written again has other times
    EXPECT_EQ(Bytes(Arquivo()), deixado);
    EXPECT_EQ(ui.Script().Messages().last(), "Arquivo " + Arquivo() + " gerado!");
    EXPECT_EQ(Situacao(), "E|PG151200");
}

// The checks of the batch: every problem is logged against its title and
// the run is cancelled with nothing written.
using SantanderCnab240Verificacao = TRemessaVerificacao<SantanderCnab240Test>;

TEST_P(SantanderCnab240Verificacao, LogsEachProblemOfTheItems) { Confere(); }

INSTANTIATE_TEST_SUITE_P(
    Itens, SantanderCnab240Verificacao,
    ::testing::Values(
        TVerificacao{"liquidado", "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 208",
                     {"208|Título já está liquidado!"}},
        TVerificacao{"cpf_e_cnpj", "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '529.982.247-24' WHERE CODIGO_FORNECEDOR = 11;"
                                   "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '45.612.378/0001-85' WHERE CODIGO_FORNECEDOR = 12",
                     {"202|CPF 529.982.247-24 está inválido!", "203|CNPJ 45.612.378/0001-85 está inválido!",
                      "205|CPF 529.982.247-24 está inválido!", "206|CNPJ 45.612.378/0001-85 está inválido!"}},
        // A title gets both modality messages, a transfer the second only.
        TVerificacao{"modalidade",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 205;"
                     "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = NULL WHERE SEQUENCIAL_PAGAMENTO = 2",
                     {"0|Modalidade de pagamento inválida ou não preenchida!",
                      "205|Modalidade de pagamento inválida ou não preenchida!",
                      "205|Modalidade/Lançamento de pagamento inválida ou não preenchida!"}},
        TVerificacao{"tipo_de_servico",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 205",
                     {"205|\"Tipo de Serviço\" inválido ou não preenchido!"}},
        // A bill by its typed line is not a modality of this layout.
        TVerificacao{"linha_digitavel",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '13' WHERE ID_TITULO_PAGAR_MODALIDADE = 209",
                     {"209|\"Pagamento\" obriga que seja informado a linha digitável do boleto!",
                      "209|A modalidade de pagamento 13 não tem registro no arquivo CNAB 240: escolha outra modalidade para "
                      "o pagamento!"}},
        TVerificacao{"modalidade_sem_registro",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '41' WHERE ID_TITULO_PAGAR_MODALIDADE = 203",
                     {"203|A modalidade de pagamento 41 não tem registro no arquivo CNAB 240: escolha outra modalidade para "
                      "o pagamento!"}},
        TVerificacao{"darf_simples_sem_receita_bruta",
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_RECEITA_BRUTA_ACUMULADA = 0 WHERE ID_TITULO_PAGAR_MODALIDADE = 212",
                     {"212|O título DAS-212 é um DARF Simples sem receita bruta acumulada: informe a receita bruta acumulada do "
                      "título para que o percentual possa ser calculado!"}}),
    TNomeDoCaso());

}  // namespace
