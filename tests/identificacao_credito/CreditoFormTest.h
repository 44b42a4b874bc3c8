#pragma once
// The credit list and the credit form on the demo's credits of the
// Bradesco account (3), the server's clock on 16/12/2026; the session's
// company the first unless told.

#include "frame/forms/C_PesquisaGlobal.h"
#include "frame/forms/C_PesquisaGlobal2.h"
#include "hostsim/DemoData.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "identificacao_credito/U_Identificacao_Credito_Detalhe.h"
#include "platform/core/Exceptions.h"
#include "support/HostDb.h"
#include "support/ScriptedUi.h"

#include <QTemporaryDir>

class CreditoFormTest : public HostDbTest {
protected:
    // The database in memory, or in the folder given.
    explicit CreditoFormTest(const QString& pastaDoBanco = {}, int empresaDaSessao = 1) : HostDbTest(pastaDoBanco) {
        FillDemoData(*host, folder.path());
        host->Session().empresa = empresaDaSessao;
        SetClock([] { return EncodeDate(2026, 12, 16) + 0.5; });
        form = CreateForm<TF_Identificacao_Credito>();
        form->Show();
    }
    ~CreditoFormTest() override {
        if (form) form->Free();
        SetClock({});
    }

    TQuery& Q() { return form->Q_Identificao_Credito; }

    // The period of the demo's credits, the account and the state boxes.
    void Abre(bool pendentes, bool identificados, bool estornados, const QString& conta = "98765") {
        form->QuorvelDateTimeEdit1->SetDate(EncodeDate(2026, 12, 14));
        form->Edit2->SetText(conta);
        form->CheckBox1->SetChecked(pendentes);
        form->CheckBox2->SetChecked(identificados);
        form->CheckBox3->SetChecked(estornados);
        form->b_executa->Click();
    }

    QString Linhas(const QStringList& campos) {
        QStringList linhas;
        for (Q().First(); !Q().Eof(); Q().Next()) {
            QStringList l;
            for (const QString& c : campos) l << Q().FieldByName(c).DisplayText();
            linhas << l.join(u'|');
        }
        return linhas.join(u';');
    }

    // Rows of a statement, one "a|b|c" each, ";" between them.
    QString NoBanco(const QString& sql) {
        QStringList linhas;
        host->Query(sql, [&](const QStringList& row) { linhas << row.join(u'|'); });
        return linhas.join(u';');
    }

    // Links to credit 1 (2.320,40, movement 1): title receipts by title and
    // net amount, a cheque settlement and a partial return.
    void Vincula(std::initializer_list<std::pair<int, double>> titulos, double cheque = 0, double devolucao = 0) {
        int id = 200;
        for (const auto& [titulo, liquido] : titulos) {
            ++id;
            host->Exec(QStringLiteral("INSERT INTO TORVA_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_TITULO_RECEBER, "
                                      "SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA, DATA, VALOR_BRUTO, VALOR_LIQUIDO) "
                                      "VALUES (%1, %2, 1, 2, 46372, %3, %3)").arg(id).arg(titulo).arg(liquido, 0, 'g', 17));
            host->Exec(QStringLiteral("INSERT INTO TORVA_FIN.CREDITO_IDENTIFICADO VALUES (%1, 1, %1)").arg(id));
        }
        if (cheque)
            host->Exec(QStringLiteral("INSERT INTO TORVA_FIN.MOVIMENTO_CHEQUE_PRE (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CHEQUE_PRE, "
                                      "VALOR_BRUTO, VALOR_LIQUIDO) VALUES (1, 502, %1, %1)").arg(cheque, 0, 'g', 17));
        if (devolucao) {
            host->Exec(QStringLiteral("INSERT INTO TORVA_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, "
                                      "SEQUENCIAL_CONTA_CORRENTE, DATA, VALOR, ORIGEM) VALUES (300, 3, 46372, %1, 'R')")
                           .arg(devolucao, 0, 'g', 17));
            host->Exec("INSERT INTO TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO (ID_CREDITO_IDENTIFICADO_DEV, ID_CREDITO_INDEFINIDO, "
                       "SEQUENCIAL_MOVIMENTO_BANCARIO) VALUES (1, 1, 300)");
        }
    }
    void Desvincula() {
        host->Exec("DELETE FROM TORVA_FIN.CREDITO_IDENTIFICADO WHERE ID_CREDITO_INDEFINIDO = 1");
        host->Exec("DELETE FROM TORVA_FIN.RECEBIMENTO_TITULO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1");
        host->Exec("DELETE FROM TORVA_FIN.MOVIMENTO_CHEQUE_PRE WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 1");
        host->Exec("DELETE FROM TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO WHERE ID_CREDITO_INDEFINIDO = 1");
        host->Exec("DELETE FROM TORVA_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 300");
    }

    // Opens the credit for change in the credit form and runs the steps.
    template <typename Steps>
    void Altera(int credito, Steps steps) {
        b_executa();
        ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {credito}));
        WhileShown(Detalhe(), [&] { form->B_Altera->Click(); return 0; }, steps);
    }
    void b_executa() { form->b_executa->Click(); }
    TF_Identificacao_Credito_Detalhe& Detalhe() { return *F_Identificacao_Credito_Detalhe; }
    // A refund of 120,00 to the bakery put into the detail's refunds, as a clerk fills it in.
    TQuery& NovaDevolucao() {
        TQuery& q = Detalhe().Q_DevolucaoCredito;
        q.Insert();
        const std::pair<const char*, QVariant> valores[] = {{"CODIGO_HISTORICO", 13}, {"CODIGO_ESPECIE_MOVIMENTO", "DVC"},
                                                            {"CODIGO_EMPENHO", 1},    {"DOCUMENTO", "DEV-9"},
                                                            {"DATA", 46372.0},        {"VALOR", 120.0},
                                                            {"NOMINAL", "PADARIA PAO DOURADO"}};
        for (const auto& [campo, valor] : valores) q.FieldByName(campo).SetValue(valor);
        return q;
    }
    QString Credito(int id, const QString& colunas) {
        return NoBanco(QStringLiteral("SELECT %1 FROM TORVA_FIN.CREDITO_INDEFINIDO WHERE ID_CREDITO_INDEFINIDO = %2").arg(colunas).arg(id));
    }

    QTemporaryDir folder;
    ScriptedUi ui;
    TF_Identificacao_Credito* form;
};

// The searches the library's frame makes, where its forms look for them,
// for as long as it lives.
struct TPesquisasDoFrame {
    TPesquisasDoFrame() {
        F_PesquisaGlobal = pesquisa.get();
        F_PesquisaGlobal2 = pesquisa2.get();
    }
    ~TPesquisasDoFrame() {
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal2 = nullptr;
    }
    TFormPtr<TF_PesquisaGlobal> pesquisa{CreateForm<TF_PesquisaGlobal>()};
    TFormPtr<TF_PesquisaGlobal2> pesquisa2{CreateForm<TF_PesquisaGlobal2>()};
};
