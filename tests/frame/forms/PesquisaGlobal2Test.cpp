/*
 * Runs two search dialogs over the six stored suppliers and checks the SQL they build, the rows
 * they find and the value they return. Open wraps the caller's statement between marker lines,
 * shows the rows and gives back one column of the chosen row, or null when the user leaves with
 * Escape. While it is open, the steps passed to WhileShown choose column, operator and case,
 * search, and click titles; each search or click replaces its own part of the text behind the
 * markers. The shared fixture serves both dialogs, whose tests differ in order, hidden columns and
 * keyboard use.
 */
#include "frame/forms/C_PesquisaGlobal2.h"
#include "frame/forms/C_PesquisaGlobal5.h"
#include "Fornecedores.h"
#include "platform/ui/Guard.h"
#include "support/NaTela.h"

#include <QHeaderView>

namespace {

// Has no limit on the code, so supplier 6, who has no name, is among the rows.
const QString Todos = "SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM TORVA_MAT.FORNECEDOR ORDER BY CODIGO_FORNECEDOR";

// Works for a dialog type whose controls carry the member names used here: ComboBox1, ComboBox2,
// Word_Search and Query.
template <typename Dialogo>
class PesquisaPorCampoTest : public FornecedoresTest {
protected:
    PesquisaPorCampoTest() : dialog(CreateForm<Dialogo>()) {}
    ~PesquisaPorCampoTest() override { dialog->Free(); }

    // Sets the four inputs of a search without starting it. The texts must be in the lists
    // already, as findText gives -1 for an unknown one.
    void Escolhe(const QString& coluna, const QString& operador, TRadioButton* caso, const QString& valor) {
        dialog->ComboBox1->SetItemIndex(dialog->ComboBox1->findText(coluna));
        dialog->ComboBox2->SetItemIndex(dialog->ComboBox2->findText(operador));
        caso->SetChecked(true);
        dialog->Word_Search->SetText(valor);
    }

    // Gives the text from the where marker to the end, so a test can compare the changing part and
    // leave out the wrapped statement. The marker has to be in the text.
    QStringList DoMarcadorWhere() const {
        const QStringList linhas = dialog->Query->SQL.Lines();
        return linhas.mid(linhas.indexOf(MarcaWhere));
    }

    Dialogo* dialog;
};

using PesquisaGlobal2Test = PesquisaPorCampoTest<TF_PesquisaGlobal2>;
using PesquisaGlobal5Test = PesquisaPorCampoTest<TF_PesquisaGlobal5>;

TEST_F(PesquisaGlobal2Test, EachOperatorAndCaseComparesWithTheBoundValue) {
    struct Caso {
        const char* coluna;
        const char* operador;
        // A pointer to member lets the table name a radio button of the dialog; it is resolved
        // with ->* when the case runs.
        TRadioButton* TF_PesquisaGlobal2::*caso;
        const char* valor;
        const char* condicao;
        QStringList codigos;
    };
    const auto M = &TF_PesquisaGlobal2::RadioMaiuscula, m = &TF_PesquisaGlobal2::RadioMinuscula,
               I = &TF_PesquisaGlobal2::RadioIdentico;
    const Caso casos[] = {
        {"RAZAO_SOCIAL", "Contendo", M, "d'ávila ", "WHERE Upper(\"RAZAO_SOCIAL\") LIKE :PesquisaGlobalValor", {"2"}},
        {"RAZAO_SOCIAL", "Contendo", I, "d'ávila", "WHERE \"RAZAO_SOCIAL\" LIKE :PesquisaGlobalValor", {}},
        {"RAZAO_SOCIAL", "Contendo", m, "D'ÁVILA", "WHERE Lower(\"RAZAO_SOCIAL\") LIKE :PesquisaGlobalValor", {"2"}},
        {"RAZAO_SOCIAL", "Iniciado", M, "desconto", nullptr, {"3", "4"}},
        {"RAZAO_SOCIAL", "Finalizado", M, "10%", "WHERE Upper(\"RAZAO_SOCIAL\") LIKE :PesquisaGlobalValor", {"3", "4"}},
        {"RAZAO_SOCIAL", "=", M, "desconto 10%", "WHERE Upper(\"RAZAO_SOCIAL\") = :PesquisaGlobalValor", {"3"}},
        {"RAZAO_SOCIAL", "<>", I, "Desconto 10%", nullptr, {"1", "2", "4", "5"}},
        {"RAZAO_SOCIAL", "<", I, "B", nullptr, {"1"}},
        {"CODIGO_FORNECEDOR", "<=", I, "2", nullptr, {"1", "2"}},
        {"CODIGO_FORNECEDOR", ">", I, "4", nullptr, {"5", "6"}},
        {"CODIGO_FORNECEDOR", ">=", I, " 10", nullptr, {}},  // compared as a number, not as text
    };
    WhileShown(*dialog, [&] { return dialog->Open(Todos, 1, 2, 1, pgStyle::pgWordSearch); }, [&] {
        // The cases share one open dialog, so they also show that a search replaces the condition
        // of the one before.
        for (const Caso& c : casos) {
            Escolhe(c.coluna, c.operador, dialog->*c.caso, QString::fromUtf8(c.valor));
            dialog->B_Pesquisa->Click();
            EXPECT_EQ(Codigos(*dialog->Query), c.codigos) << c.operador << " " << c.valor;
            const QStringList condicao = DoMarcadorWhere();
            ASSERT_EQ(condicao.size(), 3);  // one condition line, whatever came before
            if (c.condicao) EXPECT_EQ(condicao[1], c.condicao);
        }
    });
}

TEST_F(PesquisaGlobal2Test, OpenWrapsTheStatementPresetsTheListsAndGivesTheChosenColumn) {
    // The numbers after the statement are the column to return, the column preselected for the
    // search and the operator, counted from 1. Here both columns are RAZAO_SOCIAL, so the name
    // comes back and not the code.
    const QVariant escolhido = WhileShown(*dialog, [&] { return dialog->Open(Todos, 2, 2, 1, pgStyle::pgWordSearch); }, [&] {
        EXPECT_EQ(dialog->Query->SQL.Lines(),
                  (QStringList{"SELECT * FROM (", Todos, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
        EXPECT_EQ(dialog->ComboBox1->Text(), "RAZAO_SOCIAL");
        EXPECT_EQ(dialog->ComboBox2->Text(), "Contendo");
        EXPECT_TRUE(dialog->Word_Search->hasFocus());
        EXPECT_EQ(TextosCortados(*dialog->DBGrid1->View()), QStringList());
        // A double click takes the current row, so the record is moved to the third one first.
        dialog->Query->SetRecNo(3);
        dialog->DBGrid1->View()->doubleClicked(dialog->DBGrid1->View()->currentIndex());
    });
    EXPECT_EQ(escolhido.toString(), "Desconto 10%");
    EXPECT_FALSE(dialog->Query->Active());

    // The single style offers no search: its panel is hidden and its menu item disabled.
    const QVariant cancelado = WhileShown(*dialog, [&] { return dialog->Open(Todos, 1, 1, 1, pgStyle::pgSingle); }, [&] {
        EXPECT_FALSE(dialog->Panel1->isVisible());
        EXPECT_FALSE(dialog->Pesquisar1->isEnabled());
        PressOnFocus(Qt::Key_Escape);
    });
    EXPECT_TRUE(cancelado.isNull());
}

TEST_F(PesquisaGlobal2Test, TheCallersValuesAreBoundByNameAndGoWithTheCall) {
    const QString porTipo = "SELECT CODIGO_FORNECEDOR FROM TORVA_MAT.FORNECEDOR WHERE TIPO_PESSOA = :tipo";
    // The value is named TIPO and the placeholder :tipo; the names match without regard to case.
    WhileShown(*dialog, [&] { return dialog->Open(porTipo, 1, 1, 4, pgStyle::pgWordSearch, {{"TIPO", "F"}}); }, [&] {
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"2", "5"}));
    });
    // With no value the parameter is null, and a comparison with null is true for no row.
    WhileShown(*dialog, [&] { return dialog->Open(porTipo, 1, 1, 4, pgStyle::pgWordSearch); }, [&] {
        EXPECT_EQ(Codigos(*dialog->Query), QStringList());  // nothing left from the call before
    });
    try {
        // TIPO_PESSOA is a column and not a parameter of the statement, so Open must throw and
        // name it instead of ignoring the value.
        dialog->Open(porTipo, 1, 1, 4, pgStyle::pgWordSearch, {{"tipo_pessoa", "F"}});
        ADD_FAILURE() << "a value for no parameter was taken";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("tipo_pessoa"));
    }
}

TEST_F(PesquisaGlobal2Test, ATitleClickKeepsTheSearchAndAlwaysOrdersAscending) {
    // The column's name contains quotation marks. Inside a quoted name a mark is doubled, and the
    // dialog has to double it again when it writes the name into a condition or an order.
    const QString sql = "SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL \"Razão \"\"Social\"\"\" FROM TORVA_MAT.FORNECEDOR";
    WhileShown(*dialog, [&] { return dialog->Open(sql, 1, 2, 2, pgStyle::pgWordSearch); }, [&] {
        Escolhe("Razão \"Social\"", "Iniciado", dialog->RadioMaiuscula, "desconto");
        dialog->B_Pesquisa->Click();
        // The second click on the same title must give the same text as the first: this dialog has
        // no descending order, and the order line is replaced, not added.
        for (int clique = 0; clique < 2; ++clique) {
            dialog->DBGrid1->View()->horizontalHeader()->sectionClicked(0);
            EXPECT_EQ(DoMarcadorWhere(), (QStringList{"/* Clausula WHERE */",
                                                      "WHERE Upper(\"Razão \"\"Social\"\"\") LIKE :PesquisaGlobalValor",
                                                      "/* Clausula ORDER BY */", "ORDER BY \"CODIGO_FORNECEDOR\""}));
            EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"3", "4"}));
        }
        dialog->DBGrid1->View()->horizontalHeader()->sectionClicked(1);
        EXPECT_EQ(dialog->Query->SQL.Lines().last(), "ORDER BY \"Razão \"\"Social\"\"\"");
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"3", "4"}));
    });
    EXPECT_TRUE(ui.Script().Dialogs().empty());
}

TEST_F(PesquisaGlobal2Test, ASearchTheDatabaseRefusesLeavesTheRowsBeforeIt) {
    WhileShown(*dialog, [&] { return dialog->Open(Todos, 1, 2, 1, pgStyle::pgWordSearch); }, [&] {
        Escolhe("RAZAO_SOCIAL", "Iniciado", dialog->RadioMaiuscula, "desconto");
        dialog->B_Pesquisa->Click();
        const QStringList antes = dialog->Query->SQL.Lines();
        // Puts a column into the list that the query does not have, so the search gets as far as
        // the database and fails there.
        dialog->ComboBox1->addItem("SEM_COLUNA");
        Escolhe("SEM_COLUNA", "=", dialog->RadioIdentico, "x");
        Guarded([&] { dialog->B_Pesquisa->Click(); });
        EXPECT_EQ(ui.Script().Dialogs().size(), 1u);
        // A failed search must restore the former text and reopen it, so the user keeps the two
        // rows found before.
        EXPECT_EQ(dialog->Query->SQL.Lines(), antes);
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"3", "4"}));
        EXPECT_FALSE(ui.Script().Busy());
    });
}

TEST_F(PesquisaGlobal5Test, TheInitialOrderAndTheOperatorListDifferFromTheOlderDialog) {
    // The order field is given with blanks around it, and they must be gone before it is quoted.
    // Supplier 6 comes first because a null name sorts before the others, and 5 comes last because
    // its small "g" sorts after the capitals.
    WhileShown(*dialog, [&] { return dialog->Open(Todos, 1, 2, 1, pgStyle::pgWordSearch, " RAZAO_SOCIAL "); }, [&] {
        EXPECT_EQ(dialog->Query->SQL.Lines().last(), "ORDER BY \"RAZAO_SOCIAL\"");
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"6", "1", "2", "3", "4", "5"}));
        // Operator 1 means "Iniciado" here, while the same number gives "Contendo" in
        // TF_PesquisaGlobal2.
        EXPECT_EQ(dialog->ComboBox2->Text(), "Iniciado");
        EXPECT_EQ(dialog->Tag, 1);
    });
    // An empty order leaves the marker as the last line, so no order clause is sent.
    WhileShown(*dialog, [&] { return dialog->Open(Todos, 1, 2, 1, pgStyle::pgSingle, ""); }, [&] {
        EXPECT_EQ(dialog->Query->SQL.Lines().last(), "/* Clausula ORDER BY */");
        EXPECT_FALSE(dialog->B_Localiza->isVisible());
        EXPECT_TRUE(dialog->DBGrid1->View()->hasFocus());
        EXPECT_EQ(dialog->Tag, 0);
    });
}

// The column is recognised by its name, RowId, and taken out of the grid and of the column list,
// yet it stays in the query because the caller wants it back.
TEST_F(PesquisaGlobal5Test, TheRowIdentifierIsNeitherShownNorOffered) {
    const QString sql = "SELECT CODIGO_FORNECEDOR \"RowId\", RAZAO_SOCIAL, TIPO_PESSOA FROM TORVA_MAT.FORNECEDOR";
    const QVariant escolhido = WhileShown(*dialog, [&] { return dialog->Open(sql, 1, 3, 1, pgStyle::pgWordSearch, ""); }, [&] {
        EXPECT_EQ(dialog->DBGrid1->ColumnCount(), 2);
        EXPECT_EQ(dialog->DBGrid1->Column(0).FieldName, "RAZAO_SOCIAL");
        QStringList oferecidas;
        for (int i = 0; i < dialog->ComboBox1->count(); ++i) oferecidas << dialog->ComboBox1->itemText(i);
        EXPECT_EQ(oferecidas, (QStringList{"RAZAO_SOCIAL", "TIPO_PESSOA"}));
        // The preselected number counts the hidden column too: 3 is TIPO_PESSOA although it is the
        // second entry of the list.
        EXPECT_EQ(dialog->ComboBox1->Text(), "TIPO_PESSOA");  // the preselected column stays chosen
        // Section 0 is now RAZAO_SOCIAL. Ordering by it brings the supplier without a name to the
        // top, which is why OK returns 6.
        dialog->DBGrid1->View()->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(dialog->DBGrid1->ColumnCount(), 2);  // hidden again after every open
        dialog->B_OK->Click();
    });
    EXPECT_EQ(escolhido.toInt(), 6);  // the hidden column is still the result
}

TEST_F(PesquisaGlobal5Test, EnterInTheSearchBoxSearchesAndOneRowFoundIsChosen) {
    const QVariant escolhido = WhileShown(*dialog, [&] { return dialog->Open(Todos, 1, 2, 3, pgStyle::pgWordSearch, ""); }, [&] {
        EXPECT_FALSE(dialog->B_Localiza->isEnabled());
        // Real key presses are used so that the button's state follows the typing.
        QTest::keyClicks(dialog->Word_Search, "desconto");
        EXPECT_TRUE(dialog->B_Localiza->isEnabled());
        PressOnFocus(Qt::Key_Return);  // two rows: the first is current, the search box keeps the focus
        EXPECT_EQ(Codigos(*dialog->Query), (QStringList{"3", "4"}));
        EXPECT_EQ(dialog->Query->RecNo(), 1);
        EXPECT_TRUE(dialog->Word_Search->hasFocus());
        EXPECT_TRUE(dialog->isVisible());
        // The longer text matches supplier 4 alone. A single row is taken at once, so the dialog
        // closes and returns its code without a click on OK.
        dialog->Word_Search->SetText("desconto 100");
        PressOnFocus(Qt::Key_Return);
    });
    EXPECT_EQ(escolhido.toInt(), 4);
}

}  // namespace
