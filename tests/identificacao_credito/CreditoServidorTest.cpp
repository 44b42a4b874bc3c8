// The credit saves on the database server: the demo's database, with each
// case's data, copied to PostgreSQL; the clerk's steps run on SQLite, then
// on the server through forms bound to its session, leave the same rows in
// every table the saves write. Skipped without a server
// (TARVELO_TEST_SERVER).

#include "CreditoFormTest.h"
#include "frame/U_RotinasBD.h"
#include "frame/forms/C_DetailGrid2.h"
#include "hostsim/HostServer.h"
#include "identificacao_credito/U_Identificacao_Credito_Por_Titulo.h"
#include "identificacao_credito/U_Identificacao_Credito_Titulo.h"
#include "support/LinhasGravadas.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>

namespace {

class CreditoServidorTest;

struct TCreditoServidor {
    const char* caso;
    const char* dados;  // the case's data, on SQLite before the copy
    void (CreditoServidorTest::*passos)();
};

void PrintTo(const TCreditoServidor& caso, std::ostream* os) { *os << caso.caso; }

class CreditoServidorTest : public CreditoFormTest, public ::testing::WithParamInterface<TCreditoServidor> {
protected:
    void SetUp() override {
        if (TestServer().isEmpty()) GTEST_SKIP() << "no PostgreSQL server: TARVELO_TEST_SERVER is not set";
        if (*GetParam().dados) host->Exec(QString::fromUtf8(GetParam().dados));
        server = THostServerDatabase::CopyOf(*host, TestServer());
        server->SetClock(QStringLiteral("2026-12-16 12:00:00"));
    }
    // The forms go before the library lets go of the server's session.
    ~CreditoServidorTest() override {
        if (!server) return;
        form->Free();
        form = nullptr;
        database.DetachHandle();
    }

    // The library and a new credit list on the server's session.
    void NoServidor() {
        form->Free();
        connection = server->Connection();
        database.AdoptHandle(&connection);
        form = CreateForm<TF_Identificacao_Credito>();
        form->Show();
    }

    // Every row of the tables the saves write.
    static QStringList Escritas() {
        return LinhasGravadas({"TORVA_FIN.CREDITO_INDEFINIDO", "TORVA_FIN.CREDITO_IDENTIFICADO", "TORVA_FIN.RECEBIMENTO_TITULO",
                               "TORVA_FIN.MOVIMENTO_BANCARIO", "TORVA_FIN.MOVIMENTO_CHEQUE_PRE", "TORVA_FIN.CREDITO_IDENTIFICADO_CHEQUE",
                               "TORVA_FIN.CREDITO_IDENTIFICADO_DEVOLUCAO", "TORVA_FIN.TITULO_RECEBER", "TORVA_FIN.TEMP_MOEDA_LIQUIDACAO"});
    }

public:
    // ---------------------------------------------------------------- the clerk's steps, the cases' own

    // Title 1001 by title with credit 4 and part of credit 1, to the cent.
    void PorTitulo() {
        Abre(true, false, false);
        ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {4}));
        WhileModal<TF_Identificacao_Credito_Por_Titulo>([&] { form->btnPorTitulo->Click(); return 0; },
                                                        [&](TF_Identificacao_Credito_Por_Titulo& f) {
            f.ComboBox1->SetItemIndex(0);
            f.edPesquisa->SetText("1001");
            f.b_baixar->Click();
            QItemSelectionModel& escolha = *f.DBGrid1->View()->selectionModel();
            for (int linha : {0, 1})
                escolha.select(f.DBGrid1->View()->model()->index(linha, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            f.btnAdiciona->Click();
            QAbstractItemModel& valores = *f.DBGrid2->View()->model();
            const int coluna = f.DBGrid2->ColumnCount() - 1;
            ASSERT_TRUE(valores.setData(valores.index(0, coluna), "149,995", Qt::EditRole));
            ASSERT_TRUE(valores.setData(valores.index(1, coluna), "1380,985", Qt::EditRole));
            f.SpeedButton3Click(nullptr);
        });
    }

    // The credit form's "Baixar": a title by its number, another by its bar code.
    void Baixar() {
        Abre(true, true, false);
        Altera(1, [&] {
            Baixa(1, "DP-1001");
            Baixa(2, "23791234500000310001234091234567890112345678");
            Sai();
        });
    }

    // A title's settlement through its form, then a change of its accounts.
    void BaixarDetalhes() {
        Abre(true, true, false);
        Altera(1, [&] {
            TF_Identificacao_Credito_Titulo& titulo = *F_Identificacao_Credito_Titulo;
            Detalhe().ComboBox1->SetItemIndex(1);
            Detalhe().edPesquisa->SetText("DP-1001");
            WhileShown(titulo, [&] { Detalhe().b_baixardetalhe->Click(); return 0; }, [&] {
                Detalhe().Q_Titulo.FieldByName("VALOR_BRUTO").SetAsFloat(1500);
                titulo.B_Grava->click();
            });
            WhileShown(titulo, [&] { Detalhe().b_modifica->Click(); return 0; }, [&] {
                Detalhe().Q_Titulo.FieldByName("CONTA_CA1").SetAsFloat(3101);
                titulo.B_Grava->click();
            });
            Sai();
        });
    }

    // Company 2, picked in the list's box: its title settled with its parameters and accounts.
    void SegundaEmpresa() {
        form->DBLookupComboBox1->setFocus();
        QTest::keyClick(form->DBLookupComboBox1, Qt::Key_Down);
        Abre(true, false, false, "77777");
        Altera(21, [&] {
            TF_Identificacao_Credito_Titulo& titulo = *F_Identificacao_Credito_Titulo;
            Detalhe().ComboBox1->SetItemIndex(1);
            Detalhe().edPesquisa->SetText("DP-1201");
            WhileShown(titulo, [&] { Detalhe().b_baixardetalhe->Click(); return 0; }, [&] { titulo.B_Grava->click(); });
            Sai();
        });
    }

    // Cheque 502 settled at once against credit 1.
    void BaixarCheque() {
        Abre(true, true, false);
        Altera(1, [&] {
            Detalhe().PageControl1->SetActivePage(Detalhe().TabSheet2);
            Detalhe().ePesqCheque->SetText("502");
            Detalhe().b_baixarCh->Click();
            Sai();
        });
    }

    // A credit entered by hand, saved with its movement.
    void NovoCredito() {
        Abre(true, false, false);
        WhileShown(Detalhe(), [&] { form->B_NovoClick(nullptr); return 0; }, [&] {
            const std::pair<const char*, QVariant> valores[] = {{"CODIGO_TIPO_BAIXA", 2.0}, {"DOCUMENTO", "DOC-77"}, {"VALOR", 100.0},
                                                                {"CODIGO_HISTORICO", 10.0}, {"CODIGO_ESPECIE_MOVIMENTO", "CRE"}};
            for (const auto& [campo, valor] : valores) Q().FieldByName(campo).SetValue(valor);
            Detalhe().B_Grava->click();
        });
    }

    // A part of credit 1 returned, as the return form saves it.
    void Devolucao() {
        Abre(true, true, false);
        Altera(1, [&] {
            Detalhe().PageControl1->SetActivePage(Detalhe().TabSheet4);
            TQuery& q = NovaDevolucao();
            auto* salva = CreateForm<TF_DetailGrid2>();
            salva->MainTable = &q;
            salva->Grava();
            salva->Free();
            Sai();
        });
    }

    // Credit 1 returned whole: its save writes the debit movement.
    void DevolucaoInteira() {
        Abre(true, true, false);
        ASSERT_TRUE(Q().Locate("ID_CREDITO_INDEFINIDO", {1}));
        WhileShown(Detalhe(), [&] { form->B_Altera->Click(); return 0; }, [&] { Detalhe().B_Grava->click(); });
    }

protected:
    void Baixa(int criterio, const QString& texto) {
        Detalhe().ComboBox1->SetItemIndex(criterio);
        Detalhe().edPesquisa->SetText(texto);
        Detalhe().b_baixar->Click();
    }
    // Leaves the credit form; its row was saved before the settlements.
    void Sai() {
        if (RegistroAlterado(&Q())) ui.Script().Answer(mrNo);
        Detalhe().B_Sair->click();
    }

    std::unique_ptr<THostServerDatabase> server;
    TarveloHostConnection connection{};
};

TEST_P(CreditoServidorTest, TheSaveWritesTheRowsItWritesOnSqlite) {
    const QStringList antes = Escritas();
    (this->*GetParam().passos)();
    const QStringList noSqlite = Escritas();
    const QStringList mensagens = ui.Script().Messages();
    ASSERT_NE(noSqlite, antes) << "the steps saved nothing on SQLite";
    NoServidor();
    EXPECT_EQ(Escritas(), antes);
    (this->*GetParam().passos)();
    EXPECT_EQ(Escritas(), noSqlite);
    EXPECT_EQ(ui.Script().Messages().mid(mensagens.size()), mensagens);
}

INSTANTIATE_TEST_SUITE_P(
    postgresql, CreditoServidorTest,
    ::testing::Values(
        TCreditoServidor{"por_titulo", "", &CreditoServidorTest::PorTitulo},
        TCreditoServidor{"baixar",
                         "UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET VALOR = 2400 WHERE ID_CREDITO_INDEFINIDO = 1;"
                         "UPDATE TORVA_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '12345678901' WHERE SEQUENCIAL_TITULO_RECEBER = 1002",
                         &CreditoServidorTest::Baixar},
        TCreditoServidor{"baixar_detalhes", "", &CreditoServidorTest::BaixarDetalhes},
        TCreditoServidor{"baixar_cheque", "", &CreditoServidorTest::BaixarCheque},
        TCreditoServidor{"segunda_empresa", "", &CreditoServidorTest::SegundaEmpresa},
        TCreditoServidor{"novo_credito", "", &CreditoServidorTest::NovoCredito},
        TCreditoServidor{"devolucao", "", &CreditoServidorTest::Devolucao},
        TCreditoServidor{"devolucao_inteira",
                         "UPDATE TORVA_FIN.CREDITO_INDEFINIDO SET TIPO = 'V', DATA_ALTERACAO_TIPO = 46372, HISTORICO_BANCARIO_DEVOLUCAO = 13, "
                         "ESPECIE_MOVIMENTO_DEVOLUCAO = 'DVC', DOCUMENTO_DEVOLUCAO = 'DEV-1', DATA_DEVOLUCAO = 46372.6 "
                         "WHERE ID_CREDITO_INDEFINIDO = 1",
                         &CreditoServidorTest::DevolucaoInteira}),
    [](const auto& info) { return std::string(info.param.caso); });

}  // namespace
