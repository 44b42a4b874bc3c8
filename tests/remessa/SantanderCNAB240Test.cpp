// Santander's CNAB 240 remittance end to end on the demo's Santander
// batch (2), with an item of every modality its layout writes but the
// identified credit, and on its batch of an identified credit (13).

#include "frame/forms/U_Relatorio_Default.h"
#include "hostsim/DemoData.h"
#include "hostsim/EnvioPagamento.h"
#include "platform/core/Exceptions.h"
#include "platform/report/QuickRep.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_GeraPagamentoEletronicoSantander.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The host's agreement as its parameter query builds it: bank, agency and company.
const QString ConvenioDoHost =
    QStringLiteral("SUBSTR(B.CODIGO_BANCO, 1, 3) || SUBSTR(A.CODIGO_AGENCIA, 1, 5) || LPAD(C.IDENTIFICACAO_EMPRESA, 12, '0')");

class SantanderCnab240Test : public HostDbTest {
protected:
    SantanderCnab240Test() {
        SetClock([] { return EncodeDate(2026, 12, 15) + EncodeTime(10, 30, 0, 0); });
        SetLogoSource([]() -> std::optional<QImage> { return std::nullopt; });
        SetReportPreviewer([this](TQuickRep&) { ++previews; });
        FillDemoData(*host, dir.path());
    }
    ~SantanderCnab240Test() override {
        SetReportPreviewer({});
        SetLogoSource({});
        SetClock({});
    }

    // A convenio given is the account's agreement in place of the one the host builds.
    void Gera(double lote = 2, const QString& convenio = QString()) {
        THostEnvioPagamento host(QStringLiteral("A"));
        if (!convenio.isEmpty())
            host.Envio.Q_Parametro->SQL.SetText(HostQueryText("Q_Parametro").replace(ConvenioDoHost, "'" + convenio + "'"));
        ASSERT_TRUE(host.Posiciona(lote));
        TF_Enviar_Pagamento_Banco* envio = &host.Envio;
        TF_Enviar_Pagamento_Banco_Senha* senha = &host.Senha;
        GeraPagamentoEletronicoSantander(envio, senha);
        figuras = host.Senha;
    }
    QString Arquivo() const { return DemoRemittanceFolder(dir.path()) + QStringLiteral("PG151200.TXT"); }
    static QByteArray Bytes(const QString& caminho) {
        QFile file(caminho);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList Linhas() const {
        QStringList linhas = QString::fromLatin1(Bytes(Arquivo())).split("\r\n");
        linhas.removeLast();  // after the last CR LF
        return linhas;
    }
    // The lines of a lote by its number, its header and trailer included.
    QStringList Lote(int numero) const {
        QStringList lote;
        for (const QString& linha : Linhas())
            if (linha.mid(3, 4).toInt() == numero && linha.mid(3, 4) != u"9999") lote << linha;
        return lote;
    }
    // Each detail record of a lote as its sequence number and segment.
    QString Detalhes(int numero) const {
        QStringList detalhes;
        for (const QString& linha : Lote(numero))
            if (linha.mid(7, 1) == u"3") detalhes << linha.mid(8, 6);
        return detalhes.join(u' ');
    }
    QString Situacao(int lote = 2) {
        return Scalar(QStringLiteral("SELECT SITUACAO || '|' || NOME_ARQUIVO FROM TORVA_FIN.PAGAMENTO_ELETRONICO "
                                     "WHERE SEQUENCIAL_PAGAMENTO = %1")
                          .arg(lote));
    }
    QStringList Log() {
        QStringList rows;
        auto q = Query({"SELECT SEQUENCIAL_TITULO_PAGAR, OBSERVACAO FROM TORVA_FIN.LOG_REMESSA_PAGFOR"});
        for (q->Open(); !q->Eof(); q->Next()) rows << q->Fields(0).AsString() + "|" + q->Fields(1).AsString();
        rows.sort();
        return rows;
    }

    ScriptedUi ui;
    QTemporaryDir dir;
    TF_Enviar_Pagamento_Banco_Senha figuras;
    int previews = 0;
};

TEST_F(SantanderCnab240Test, TheBatchIsWrittenAsTheLayoutSaysAndMarkedSent) {
    Gera();
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Arquivo " + Arquivo() + " gerado!"});
    const QByteArray esperado = Bytes(TARVELO_FIXTURES "/remessa/santander_cnab240_pagamento2.txt");
    ASSERT_FALSE(esperado.isEmpty());
    EXPECT_EQ(Bytes(Arquivo()), esperado);
    const QStringList linhas = Linhas();
    for (qsizetype n = 0; n < linhas.size(); ++n) EXPECT_EQ(linhas[n].size(), 240) << "line " << n + 1;
    EXPECT_EQ(Situacao(), "E|PG151200");

    // 17 lotes: the file header and trailer and each lote's header and trailer are the control records.
    EXPECT_EQ(figuras.QtdeRegistrosArquivo, 73);
    EXPECT_EQ(figuras.QtdeRegistrosControle, 36);
    EXPECT_EQ(QtdeDetalhes, 37);
    EXPECT_DOUBLE_EQ(figuras.ValorTotalPagar, 1502 + 5002 + 210.30 + 99.99 + 312.47 + 45 + 204 + 1236.56 + 2359.01 + 1800 +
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
        const QStringList lote = Lote(caso.lote);
        ASSERT_GE(lote.size(), 2) << caso.lote;
        EXPECT_EQ(lote.first().mid(7, 1) + lote.first().mid(9, 7), "1" + QString::fromLatin1(caso.servico)) << caso.lote;
        EXPECT_EQ(Detalhes(caso.lote), QString::fromLatin1(caso.detalhes)) << caso.lote;
        EXPECT_EQ(lote.last().mid(7, 1) + lote.last().mid(17, 6), "5" + QString::fromLatin1(caso.registros)) << caso.lote;
    }
    // J-52 is the only record that writes the account's bank code and a blank movement.
    EXPECT_EQ(Lote(6)[2].left(20), "0330006300002J 00522");
}

// A lote whose item query returns nothing writes no header, only a trailer
// of one record and zero totals; the file still counts it among its lotes.
TEST_F(SantanderCnab240Test, ALoteWithoutItemsIsItsTrailerAlone) {
    // The bill's supplier is gone: the lote query still has its lote.
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR SET CODIGO_FORNECEDOR = 999 WHERE SEQUENCIAL_TITULO_PAGAR = 209");
    Gera();
    EXPECT_EQ(Lote(4), QStringList{"03300045         000001" + QString(42, u'0') + QString(175, u' ')});
    EXPECT_EQ(Linhas().last().mid(17, 12), "000017000071");
    EXPECT_EQ(Situacao(), "E|PG151200");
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
    EXPECT_FALSE(QFile::exists(Arquivo()));
    EXPECT_EQ(Situacao(), "A|");
}

// The identified credit's segment I has nine columns for the agreement: an
// agreement of nine characters is written there, one longer is a problem
// of the item before anything is written.
TEST_F(SantanderCnab240Test, AnIdentifiedCreditTakesAnAgreementOfNineCharacters) {
    Gera(13, QStringLiteral("123456789"));
    EXPECT_EQ(Situacao(13), "E|PG151200");
    const QStringList lote = Lote(1);
    ASSERT_EQ(lote.size(), 3);
    EXPECT_EQ(lote[0].left(52), "03300011C0135030 212345678000195" + QString(11, u'0') + "123456789");
    EXPECT_EQ(lote[1], "0330001300001I000" + QString(15, u' ') + QStringLiteral("MORVENT INDUSTRIA E COMERCIO LTDA").leftJustified(40) +
                           QStringLiteral("OCT identificada").leftJustified(40) + "000000000075000" + "16122026" +
                           QStringLiteral("1301").leftJustified(20) + "00000000000012345678" + "123456789" + QString(56, u' '));
    EXPECT_EQ(lote[2].mid(17, 24), "000003000000000000075000");
}

TEST_F(SantanderCnab240Test, AnIdentifiedCreditRefusesALongerAgreement) {
    for (const QString& convenio : {QStringLiteral("1234567890"), QString()}) {
        const QString escrito = convenio.isEmpty() ? QStringLiteral("332271000012345678") : convenio;
        EXPECT_THROW(Gera(13, convenio), EAbort);
        EXPECT_EQ(Log(), QStringList{"1301|O convênio Santander " + escrito +
                                     U(" tem mais de 9 caracteres, e o segmento I (OCT identificada) só tem as 9 colunas "
                                       "176 a 184 para ele: informe na conta um convênio de até 9 dígitos ou pague o item "
                                       "por outra modalidade!")})
            << escrito.toStdString();
        EXPECT_FALSE(QFile::exists(Arquivo()));
        EXPECT_EQ(Situacao(13), "A|");
    }
}

// The checks of the batch: every problem is logged against its title and
// the run is cancelled with nothing written.
struct TVerificacao {
    const char* caso;
    const char* sql;
    std::vector<const char*> problemas;  // "title|message", in order of title
};

class SantanderCnab240Verificacao : public SantanderCnab240Test, public ::testing::WithParamInterface<TVerificacao> {};

TEST_P(SantanderCnab240Verificacao, LogsEachProblemOfTheItems) {
    host->Exec(QString::fromUtf8(GetParam().sql));
    QStringList esperados;
    for (const char* p : GetParam().problemas) esperados << U(p);
    EXPECT_THROW(Gera(), EAbort);
    EXPECT_EQ(Log(), esperados);
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Envio do arquivo cancelado !"});
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(QFile::exists(Arquivo()));
}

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
    [](const auto& info) { return std::string(info.param.caso); });

}  // namespace
