// The road of a payment return: the bank answers a CNAB 240 remittance of
// the demo's Sicoob batch, and the host reads the answer back through the
// plug-in's export, as tarvelo-host does.

#include "hostsim/BancoCnab240.h"
#include "hostsim/DemoData.h"
#include "hostsim/DemoReturns.h"
#include "hostsim/ProcessarRetorno.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "retorno/U_ProcessarRetornoBradescoCNAB240.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"
#include "retorno/U_ProcessarRetornoHSBC.h"
#include "retorno/U_ProcessarRetornoItau.h"
#include "retorno/U_ProcessarRetornoREAL.h"
#include "retorno/U_ProcessarRetornoSantander.h"
#include "retorno/U_RetornoPagamento.h"
#include "support/HostDb.h"
#include "support/TextLines.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <functional>
#include <string_view>

namespace {

QString Remessa() { return QStringLiteral(TARVELO_FIXTURES "/retorno/REMESSA_CNAB240_756.REM"); }

const TDateTime DiaDoPagamento = 46372.75;  // 16/12/2026 18:00

class RetornoBancoTest : public HostDbTest {
protected:
    RetornoBancoTest() { FillDemoData(*host, pasta.path()); }

    QString Retorno() const { return pasta.filePath("PG151200.RET"); }

    QTemporaryDir pasta;
};

TEST_F(RetornoBancoTest, TheBankAnswersEveryPaymentDetailWithItsDateAndCodes) {
    RespondeRemessaCnab240(Remessa(), Retorno(), DiaDoPagamento);
    const QStringList enviado = ReadLines(Remessa());
    const QStringList resposta = ReadLines(Retorno());
    ASSERT_EQ(resposta.size(), enviado.size());
    // The header tells a return of the processing day from the remittance.
    EXPECT_EQ(CampoBruto(resposta[0], {143, 157}), "216122026180000");
    EXPECT_EQ(QString(resposta[0]).replace(142, 15, QString(15, u' ')), QString(enviado[0]).replace(142, 15, QString(15, u' ')));
    // Seu número and codes of every detail; the other records come back as sent.
    QStringList detalhes;
    for (int i = 1; i < resposta.size(); ++i) {
        EXPECT_EQ(resposta[i].size(), 240) << i;
        const QChar segmento = resposta[i][13];
        if (CampoBruto(resposta[i], {8, 8}) != u"3" || segmento == u'B' || CampoBruto(resposta[i], {18, 19}) == u"52")
            EXPECT_EQ(resposta[i], enviado[i]) << i;
        else detalhes << QString(segmento) + u' ' + Campo(resposta[i], segmento == u'A' ? TColunas{74, 93} : TColunas{183, 202}) +
                             u' ' + CampoBruto(resposta[i], {231, 240});
    }
    EXPECT_EQ(detalhes, (QStringList{"A D1101 00        ", "A T1150 00        ", "J D1104 00        ", "A D1102 AD        ",
                                     "A D1103 00        "}));
    // A paid segment A states what the bank paid; a refused one, nothing.
    EXPECT_EQ(CampoBruto(resposta[2], {155, 177}), "16122026000000000151100");
    EXPECT_EQ(CampoBruto(resposta[12], {155, 177}), QString(23, u'0'));
}

TEST_F(RetornoBancoTest, TheBankJudgesEachDetailByItsOwnRules) {
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> edita;
        TDateTime processamento;
        const char* codigo;  // of the first detail
    };
    const auto troca = [](QString& linha, int de, int ate, const char* texto) {
        linha.replace(de - 1, ate - de + 1, QString::fromLatin1(texto));
    };
    const Caso casos[] = {
        {"paid on its day", [](QStringList&) {}, DiaDoPagamento, "00"},
        {"dated after the processing day", [](QStringList&) {}, DiaDoPagamento - 1, "BD"},
        {"dated before the processing day", [](QStringList&) {}, DiaDoPagamento + 1, "AP"},
        {"an amount of zero", [&](QStringList& l) { troca(l[2], 120, 134, "000000000000000"); }, DiaDoPagamento, "AR"},
        {"a payment date that is no date", [&](QStringList& l) { troca(l[2], 94, 101, "31112026"); }, DiaDoPagamento, "AP"},
        {"a bar code with a wrong check digit", [&](QStringList& l) { l.move(8, 2); troca(l[2], 22, 22, "4"); }, DiaDoPagamento, "CC"},
        {"a segment J of zeros, a PIX", [&](QStringList& l) { l.move(8, 2); l[2].replace(17, 44, QString(44, u'0')); }, DiaDoPagamento, "00"},
    };
    for (const Caso& c : casos) {
        QStringList linhas = ReadLines(Remessa());
        c.edita(linhas);
        const QString remessa = pasta.filePath("EDITADA.REM");
        WriteLines(remessa, linhas);
        RespondeRemessaCnab240(remessa, Retorno(), c.processamento);
        const QString detalhe = ReadLines(Retorno())[2];
        EXPECT_EQ(Campo(detalhe, {231, 240}), c.codigo) << c.nome;
        // Only a paid segment A states the date and amount paid.
        if (detalhe[13] == u'A' && c.codigo != std::string_view("00"))
            EXPECT_EQ(CampoBruto(detalhe, {155, 177}), QString(23, u'0')) << c.nome;
    }
}

TEST_F(RetornoBancoTest, TheBankRefusesAFileThatIsNoCnab240Remittance) {
    RespondeRemessaCnab240(Remessa(), Retorno(), DiaDoPagamento);
    QStringList curta = ReadLines(Remessa());
    curta[3].chop(1);
    const QString cortada = pasta.filePath("CURTA.REM");
    WriteLines(cortada, curta);
    for (const QString& arquivo : {Retorno(), cortada}) {
        try {
            RespondeRemessaCnab240(arquivo, pasta.filePath("OUTRO.RET"), DiaDoPagamento);
            ADD_FAILURE() << "answered " << arquivo.toStdString();
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(arquivo)) << e.what();
        }
        EXPECT_FALSE(QFile::exists(pasta.filePath("OUTRO.RET")));
    }
}

// Each bank's generated file of its demo batch, as the generator's own test
// checks it byte for byte, answered in the bank's layout and read back by
// its reader: every title item comes back once, with its own title,
// modality and verdict, and with the amount to pay where the layout
// carries it (Real, Itaú and HSBC give bills and taxes the amount before
// additions and deductions).
TEST_F(RetornoBancoTest, AGeneratedRemittanceComesBackWithARowForEveryTitleItemItSent) {
    enum TCampos { Item = 0, Valor = 1, Veredito = 2 };
    const struct {
        const char* remessa;
        double lote;
        void (*leitor)(TF_Processar_Retorno*&);
        int campos;
    } bancos[] = {
        {"bradesco_cnab240_pagamento3.rem", 3, ProcessarRetornoCNAB240, Valor | Veredito},
        {"bradesco_cnab240_pagamento3.rem", 3, ProcessarRetornoBradescoCNAB240, Valor | Veredito},
        {"real_cnab240_pagamento6.rem", 6, ProcessarRetornoReal, Veredito},
        {"itau_cnab240_pagamento5.rem", 5, ProcessarRetornoItau, Veredito},
        {"santander_cnab240_pagamento2.txt", 2, ProcessarRetornoSantander, Valor | Veredito},
        // The stand-in refuses the check digit of the demo's HSBC bar code.
        {"hsbc_cnab240_pagamento7.rem", 7, ProcessarRetornoHSBC, Item},
    };
    for (const auto& banco : bancos) {
        const auto linha = [&banco](TQuery& q, const char* item, const char* titulo, const char* valor, const char* situacao) {
            QStringList campos{QString::number(q.FieldByName(item).AsFloat()), q.FieldByName(titulo).AsString(),
                               q.FieldByName("ID_TITULO_PAGAR_MODALIDADE").AsString()};
            if (banco.campos & Valor) campos << FormatFloat("0.00", q.FieldByName(valor).AsFloat());
            if (banco.campos & Veredito) campos << q.FieldByName(situacao).AsString();
            return campos.join(u'|');
        };
        RespondeRemessaCnab240(QStringLiteral(TARVELO_FIXTURES "/remessa/") + banco.remessa, Retorno(), DiaDoPagamento);
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E' WHERE SEQUENCIAL_PAGAMENTO = %1").arg(banco.lote));
        THostProcessarRetorno retorno;
        retorno.Escolhe(Retorno());
        TF_Processar_Retorno* form = &retorno.Form;
        banco.leitor(form);

        QStringList lidos, transferencias;
        TQuery& q = *retorno.Form.Q_Retorno;
        for (q.First(); !q.Eof(); q.Next())
            (q.FieldByName("TIPO").AsString() == u"T" ? transferencias : lidos)
                << linha(q, "NUMERO_PAGAMENTO", "NUMERO_TITULO", "VALOR_PAGAMENTO", "SITUACAO");
        // Only HSBC's reader finds the batch's transfer, in its lote of transfers.
        EXPECT_EQ(transferencias.size(), banco.leitor == ProcessarRetornoHSBC ? 1 : 0) << banco.remessa;
        // The bank refuses the DOC, stating no amount paid, and pays every other
        // title item; a transfer is no payment item.
        QStringList enviados;
        auto itens = Query({"SELECT I.SEQUENCIAL_ITEM_PAGAMENTO, I.SEQUENCIAL_TITULO_PAGAR, I.ID_TITULO_PAGAR_MODALIDADE,",
                            "       DECODE(M.MODALIDADE_PAGAMENTO, '03', 0, M.VALOR_PAGAR) VALOR_PAGAR,",
                            "       DECODE(M.MODALIDADE_PAGAMENTO, '03', 'REJEITADO', 'OK') SITUACAO",
                            "  FROM TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO I, TORVA_FIN.TITULO_PAGAR_MODALIDADE M",
                            " WHERE I.SEQUENCIAL_PAGAMENTO = :lote AND M.ID_TITULO_PAGAR_MODALIDADE = I.ID_TITULO_PAGAR_MODALIDADE"});
        itens->ParamByName("lote").SetAsFloat(banco.lote);
        for (itens->Open(); !itens->Eof(); itens->Next()) enviados << linha(*itens, "SEQUENCIAL_ITEM_PAGAMENTO", "SEQUENCIAL_TITULO_PAGAR", "VALOR_PAGAR", "SITUACAO");
        // A PIX goes as a segment A and a segment J with the same seu número:
        // each comes back as a row.
        lidos.removeDuplicates();
        lidos.sort();
        enviados.sort();
        EXPECT_EQ(lidos, enviados) << banco.remessa;
    }
}

// The host's side of the demo: the sent remittance found, answered and
// read back through the plug-in, the verdicts listed.
TEST_F(RetornoBancoTest, TheHostReadsTheAnswerBackThroughThePlugIn) {
    EXPECT_TRUE(SentRemittances(host->Connection()).isEmpty());
    const QString folder = DemoRemittanceFolder(pasta.path());
    ASSERT_TRUE(QFile::copy(Remessa(), folder + "PG151200.REM"));
    host->Exec("UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'E', NOME_ARQUIVO = 'PG151200' WHERE SEQUENCIAL_PAGAMENTO = 11");
    const QList<TSentRemittance> sent = SentRemittances(host->Connection());
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].batch, 11);
    EXPECT_EQ(sent[0].remittance, QDir(folder).filePath("PG151200.REM"));
    EXPECT_EQ(sent[0].answer, pasta.path() + "/retorno/PG151200.RET");
    EXPECT_STREQ(ReturnExportOf(sent[0].bank), "ex_processar_retorno_cnab240");
    EXPECT_STREQ(ReturnExportOf(1), "ex_processar_retorno_brasil");
    RespondeRemessaCnab240(sent[0].remittance, sent[0].answer, sent[0].paymentDate + 0.75);

    void* plugin = dlopen(TARVELO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(plugin, "DBSync"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(plugin, "LibExit"));
    TarveloHostConnection connection = host->Connection();
    dbSync(nullptr, &connection, nullptr);
    const auto read = [&](const char* name, THostProcessarRetorno& retorno) {
        auto export_ = reinterpret_cast<void (*)(TF_Processar_Retorno**)>(dlsym(plugin, name));
        ASSERT_NE(export_, nullptr) << name;
        retorno.Escolhe(sent[0].answer);
        TF_Processar_Retorno* form = &retorno.Form;
        export_(&form);
    };
    {  // the forms go before the plug-in does
        THostProcessarRetorno retorno;
        read("ex_processar_retorno_cnab240", retorno);
        EXPECT_TRUE(retorno.Form.b_processa->isEnabled());
        // The transfer (T1150) is no payment item: the reader finds none.
        EXPECT_EQ(VerdictTable(retorno),
                  (QStringList{
                      " ID FORNECEDOR                 CONTA                                 VALOR CODIGOS    SITUACAO",
                      "  1 ACO FORTE DISTRIBUIDORA LT 756/03456-7/12345-6                1.511,00 00         OK 16/12/2026 - "
                      "00 Crédito ou Débito Efetivado",
                      "  3 ENERGIA ELETRICA PAULISTA  341/ENERGIA ELETRICA PAULISTA      1.245,56 00         OK 16/12/2026 - "
                      "00 Crédito ou Débito Efetivado",
                      "  4 JOSE DA CONCEICAO          341/04567-0/54321-9                    0,00 AD         REJEITADO - "
                      "AD Forma de Lançamento Inválida",
                      "  5 CONSTRUCAO LTDA            1/01234-3/98765-4                 10.261,10 00         OK 16/12/2026 - "
                      "00 Crédito ou Débito Efetivado",
                  }));
        // Banco do Brasil's reader reads the returns of bank 001 only.
        THostProcessarRetorno brasil;
        try {
            read("ex_processar_retorno_brasil", brasil);
            ADD_FAILURE() << "a Sicoob return read as Banco do Brasil's";
        } catch (const std::exception& e) {
            EXPECT_TRUE(ExceptionMessage(e).contains(QStringLiteral("\"756\" como banco"))) << e.what();
        }
        EXPECT_TRUE(brasil.Form.Q_Retorno->IsEmpty());
    }
    libExit();
    EXPECT_EQ(dlclose(plugin), 0);
}

}  // namespace
