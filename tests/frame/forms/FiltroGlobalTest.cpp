/*
 * Checks how the filter dialog turns a typed criterion, a hidden extra condition and chosen order
 * fields into one SQL text with its parameter values. Novo fills a dialog, Filtro builds the text,
 * and Aplica runs that text on the suppliers' query to compare the rows. With true as its last
 * argument Filtro answers without user steps; with false the tests work the dialog's buttons while
 * it is shown. A criterion passes two gates: the memo is checked word by word against the query's
 * fields, then the whole statement is tried on the database by the dialog's Query1.
 */
#include "frame/forms/C_FiltroGlobal.h"
#include "FormasFornecedor.h"

namespace {

// The wrapped form that starts the returned text. The blank after the opening parenthesis belongs
// to it; the texts are compared character by character.
const QString Consulta = "SELECT * FROM ( " + SqlFornecedores + ") X";
// The codes within the limit of ultimo; supplier 6 is stored too but stays outside.
const QString Todos[] = {"1", "2", "3", "4", "5"};

// Keeps one open query per test as the source of the dialog's fields and parameters. Aplica
// changes the text of that same query, so a later Filtro in the same test starts from the text
// applied last.
class FiltroGlobalTest : public FormasFornecedorTest {
protected:
    FiltroGlobalTest() { consulta.Q_Fornecedor.Open(); }

    // A dialog filled as the list fills it.
    TFormPtr<TF_FiltroGlobal> Novo(const QString& memo, const QString& extra, const QString& ordem = {},
                                   const QString& sql = SqlFornecedores) {
        // The base statement is handed over apart from the query, because the query's own text may
        // already carry an earlier filter. Pass an empty ordem for no preset order; otherwise it
        // is comma text, with quotes around an item that contains a blank.
        TFormPtr<TF_FiltroGlobal> dialog(CreateForm<TF_FiltroGlobal>());
        dialog->SQL_MAINTABLE = sql;
        dialog->MemoWhere->SetText(memo);
        dialog->CONDICAO_EXTRA = extra;
        dialog->ListFieldOrderSelect->SetCommaText(ordem);
        return dialog;
    }

    // The suppliers the list shows once it takes the dialog's text and values.
    QStringList Aplica(TF_FiltroGlobal& dialog, const QString& texto) {
        TQuery& q = consulta.Q_Fornecedor;
        q.SQL.SetText(texto);
        // The placeholders come from the text, so the values can be given only after SetText and
        // must be there before Open.
        AtribuiParametros(q, dialog.ParametersValues);
        q.Open();
        return Codigos(q);
    }

    static void Seleciona(TF_FiltroGlobal& dialog, const QString& campo) {
        dialog.ListFieldWhere->SetItemIndex(dialog.ListFieldWhere->IndexOf(campo));
    }

    // Keeps the order of ParametersValues, so the comparisons check the positions as well as the
    // names.
    static QStringList Nomes(const TF_FiltroGlobal& dialog) {
        QStringList nomes;
        for (const TParametroFiltro& p : dialog.ParametersValues) nomes << p.Nome;
        return nomes;
    }

    TConsultaFornecedores consulta;
};

// The parentheses matter because AND binds tighter than OR: with both parts given, a bare "a OR b
// AND c" would apply the extra condition to b alone.
TEST_F(FiltroGlobalTest, TheCriterionJoinsTheMemoAndTheExtraConditionEachInParentheses) {
    struct Caso {
        const char* memo;
        const char* extra;
        const char* onde;  // after the wrapped query
        QStringList codigos;
    };
    // Blanks count as no condition, so the second case has no where clause at all. In the last
    // case the memo gives 1, 2 and 5, and the extra condition then drops 1.
    const Caso casos[] = {
        {"", "", "", {std::begin(Todos), std::end(Todos)}},
        {"  ", " ", "", {std::begin(Todos), std::end(Todos)}},
        {"TIPO_PESSOA = 'F' OR CODIGO_FORNECEDOR = 1", "", "\n where (TIPO_PESSOA = 'F' OR CODIGO_FORNECEDOR = 1)",
         {"1", "2", "5"}},
        {"", "CODIGO_FORNECEDOR > 1", "\n where (CODIGO_FORNECEDOR > 1)", {"2", "3", "4", "5"}},
        {"TIPO_PESSOA = 'F' OR CODIGO_FORNECEDOR = 1", "CODIGO_FORNECEDOR > 1",
         "\n where (TIPO_PESSOA = 'F' OR CODIGO_FORNECEDOR = 1) AND (CODIGO_FORNECEDOR > 1)", {"2", "5"}},
    };
    for (const Caso& c : casos) {
        auto dialog = Novo(c.memo, c.extra);
        const QString texto = dialog->Filtro(consulta.Q_Fornecedor, true);
        EXPECT_EQ(texto, Consulta + c.onde) << c.memo << "|" << c.extra;
        // The trial statement carries a condition that never holds, so the database checks the
        // names and the syntax without returning rows. It is joined with "and" when there is a
        // where clause and starts one when there is none.
        const QString verificacao = *c.onde ? Consulta + c.onde + " and 1 = 0" : Consulta + "\n where 1 = 0";
        EXPECT_EQ(dialog->Query1->SQL.Text(), verificacao);
        EXPECT_FALSE(dialog->Query1->Active());
        EXPECT_EQ(Nomes(*dialog), QStringList{"ultimo"});  // the query's own parameter goes along
        EXPECT_EQ(Aplica(*dialog, texto), c.codigos) << c.memo << "|" << c.extra;
    }
    EXPECT_TRUE(ui.Script().Dialogs().empty());
}

// A chosen field and its direction share one item, such as "B desc", but in SQL the quotes may
// hold only the name. Quoted whole, the database would look for a column called B desc.
TEST_F(FiltroGlobalTest, ADescendingFieldIsQuotedAloneAndChosenFieldsAreNotOfferedAgain) {
    struct Caso {
        const char* lista;
        const char* ordem;
    };
    // The direction keeps its letters, upper or lower case. A name with a blank but no direction
    // at its end, as in "Razão Social", must stay quoted as one.
    const Caso casos[] = {
        {"A,\"B desc\"", "A,\"B\" desc"},
        {"\"B DESC\",\"C desc\"", "\"B\" DESC,\"C\" desc"},
        {"\"Razão Social\"", "\"Razão Social\""},
    };
    for (const Caso& c : casos) EXPECT_EQ(TF_FiltroGlobal::AjustaOrdemDesc(c.lista), c.ordem);

    // Type ascending puts 'F' before 'J', and the name descends within each type: 5, 2 and then 4,
    // 3, 1.
    auto dialog = Novo("", "", "TIPO_PESSOA,\"RAZAO_SOCIAL desc\"");
    const QString texto = dialog->Filtro(consulta.Q_Fornecedor, true);
    EXPECT_EQ(texto, Consulta + "\n/* Clausula ORDER BY */ order by TIPO_PESSOA,\"RAZAO_SOCIAL\" desc");
    EXPECT_EQ(dialog->ListFieldOrder->Items(), QStringList{"CODIGO_FORNECEDOR"});
    EXPECT_EQ(Aplica(*dialog, texto), (QStringList{"5", "2", "4", "3", "1"}));

    auto outro = Novo("", "", "TIPO_PESSOA,\"RAZAO_SOCIAL desc\"");
    WhileShown(*outro, [&] { return outro->Filtro(consulta.Q_Fornecedor, false); }, [&] {
        outro->ListFieldOrder->SetItemIndex(0);
        outro->ckDesc->SetChecked(true);
        outro->B_adiciona->click();
        EXPECT_EQ(outro->ListFieldOrderSelect->Items(),
                  (QStringList{"TIPO_PESSOA", "RAZAO_SOCIAL desc", "CODIGO_FORNECEDOR desc"}));
        EXPECT_EQ(outro->ListFieldOrder->count(), 0);
        // Item 1 is "RAZAO_SOCIAL desc". Removing it must offer the plain field name again,
        // without the direction.
        outro->ListFieldOrderSelect->SetItemIndex(1);
        outro->B_Remove->click();
        EXPECT_EQ(outro->ListFieldOrder->Items(), QStringList{"RAZAO_SOCIAL"});
        outro->B_OK->click();
    });
    EXPECT_EQ(outro->ListFieldOrderSelect->CommaText(), "TIPO_PESSOA,\"CODIGO_FORNECEDOR desc\"");
}

// The memo is valid here and the extra condition names an unknown column, so the error comes from
// the database and not from the check of the memo.
TEST_F(FiltroGlobalTest, ACriterionTheDatabaseRejectsIsReportedAndTheDialogKeepsTheText) {
    auto dialog = Novo("TIPO_PESSOA = 'J'", "SEM_COLUNA = 1");
    const QString atual = consulta.Q_Fornecedor.SQL.Text();
    // The refused OK leaves the dialog open with its memo, so the user can correct it. Cancel then
    // returns the query's present text, which lets the caller go on as if nothing had been asked.
    const QString texto = WhileShown(*dialog, [&] { return dialog->Filtro(consulta.Q_Fornecedor, false); }, [&] {
        dialog->B_OK->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->MemoWhere->Text(), "TIPO_PESSOA = 'J'");
        dialog->B_Cancela->click();
    });
    EXPECT_EQ(texto, atual);
    ASSERT_EQ(ui.Script().Dialogs().size(), 1u);
    const TDialogRecord& erro = ui.Script().Dialogs()[0];
    EXPECT_TRUE(erro.text.startsWith("Erro no filtro!\rVerifique se o CRITÉRIO DE SELEÇÃO não possui erros.\r"));
    EXPECT_TRUE(erro.text.contains("SEM_COLUNA")) << erro.text.toStdString();
    EXPECT_EQ(erro.type, TMsgDlgType::mtError);
    EXPECT_EQ(erro.buttons, mbOK);
}

// Field names may be quoted or not and in either case, and the query's own parameter may be used
// like a value.
TEST_F(FiltroGlobalTest, ConditionsOfFieldsLiteralsAndTheAllowedOperatorsAreAccepted) {
    struct Caso {
        const char* memo;
        QStringList codigos;
    };
    // The rows also depend on ultimo: supplier 6 has no name and meets IS NULL, yet it is missing
    // from the second case because the wrapped query ends at 5.
    const Caso casos[] = {
        {"\"RAZAO_SOCIAL\" LIKE 'Desconto%' AND NOT TIPO_PESSOA IN ('F', 'X')", {"3", "4"}},
        {"codigo_fornecedor BETWEEN 2 AND 4 OR razao_social IS NULL", {"2", "3", "4"}},
        {"RAZAO_SOCIAL IS NOT NULL AND CODIGO_FORNECEDOR NOT BETWEEN -1 AND 4.5", {"5"}},
        {"TIPO_PESSOA <> 'J' AND NOT (CODIGO_FORNECEDOR >= 5 OR (RAZAO_SOCIAL = 'x'))", {"2"}},
        {"RAZAO_SOCIAL = 'Beta D''Ávila' AND CODIGO_FORNECEDOR < :ultimo", {"2"}},
        {"RAZAO_SOCIAL NOT LIKE '%a%' AND CODIGO_FORNECEDOR IN (1, 3, 4)", {"3", "4"}},
    };
    for (const Caso& c : casos) {
        auto dialog = Novo(QString::fromUtf8(c.memo), {});
        QString texto;
        EXPECT_NO_THROW(texto = dialog->Filtro(consulta.Q_Fornecedor, true)) << c.memo;
        EXPECT_EQ(Aplica(*dialog, texto), c.codigos) << c.memo;
    }
    EXPECT_TRUE(ui.Script().Dialogs().empty());
}

// The check looks at the words of the memo and refuses what it does not know, so the message can
// name the exact piece that stopped it. Each case expects a different reason or a different word
// in it.
TEST_F(FiltroGlobalTest, AnythingElseInTheCriterionIsRefusedByName) {
    struct Caso {
        const char* memo;
        const char* motivo;
    };
    // The closing parenthesis is refused although the wrapped text would be well formed:
    // "(TIPO_PESSOA = 'J') OR (1 = 1)" would hold for all rows. A placeholder passes only if the
    // query has such a parameter, which is why :senha fails where :ultimo is accepted.
    const Caso casos[] = {
        {"CODIGO_FORNECEDOR IN (SELECT CODIGO_FORNECEDOR FROM TORVA_MAT.FORNECEDOR)", "subconsultas (\"SELECT\")"},
        {"TIPO_PESSOA = 'J'; DELETE FROM TORVA_MAT.FORNECEDOR", "ponto e vírgula"},
        {"TIPO_PESSOA = 'J' -- e o resto", "comentários"},
        {"TIPO_PESSOA = 'J' /* e o resto */", "comentários"},
        {"UPPER(RAZAO_SOCIAL) = 'BETA'", "funções (\"UPPER\")"},
        {"CGC = '1'", "\"CGC\" não é um campo da consulta"},
        {"TORVA.CONFIG_TORVA.VALIDAR_CNPJ_CPF = 1", "\"TORVA.CONFIG_TORVA.VALIDAR_CNPJ_CPF\" não é um campo da consulta"},
        {"TIPO_PESSOA = 'J') OR (1 = 1", "\")\" não é permitido"},
        {"TIPO_PESSOA = :senha", "\":senha\" não é um valor"},
        {"RAZAO_SOCIAL = 'Beta", "apóstrofo"},
        {"CODIGO_FORNECEDOR IN (CODIGO_FORNECEDOR)", "\"CODIGO_FORNECEDOR\" não é permitido"},
        {"TIPO_PESSOA =", "termina antes"},
    };
    for (const Caso& c : casos) {
        auto dialog = Novo(QString::fromUtf8(c.memo), {});
        EXPECT_THROW(dialog->Filtro(consulta.Q_Fornecedor, true), EAbort) << c.memo;
        EXPECT_EQ(dialog->Query1->SQL.Count(), 0) << c.memo;  // nothing of it reached the database
        ASSERT_FALSE(ui.Script().Dialogs().empty());
        // The script gathers the messages of all cases, so the newest one belongs to the present
        // case; the count after the loop proves one message per case.
        const QString mensagem = ui.Script().Dialogs().back().text;
        EXPECT_TRUE(mensagem.startsWith("Erro no filtro!\r")) << c.memo;
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(c.motivo))) << mensagem.toStdString();
    }
    EXPECT_EQ(ui.Script().Dialogs().size(), std::size(casos));
    // Counts the table itself and not the limited query, hence 6 and not 5.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TORVA_MAT.FORNECEDOR"), "6");
}

// The number in a placeholder's name follows the parameters already there: ultimo is the first, so
// the typed values become Filtro2 and Filtro3.
TEST_F(FiltroGlobalTest, TypedValuesBecomeParametersOfTheFilteredQuery) {
    auto dialog = Novo({}, {});
    const QString texto = WhileShown(*dialog, [&] { return dialog->Filtro(consulta.Q_Fornecedor, false); }, [&] {
        Seleciona(*dialog, "RAZAO_SOCIAL");
        // An answer has to be queued before the click, since the click itself asks for the value.
        ui.Script().AnswerText("Beta D'Ávila");
        dialog->SpeedButton3->click();
        dialog->SpeedButton8->click();
        ui.Script().AnswerText(" Desconto ");
        dialog->SpeedButton7->click();
        dialog->B_OK->click();
    });
    // Each condition begins with a blank of its own, which explains the first character and the
    // two blanks after OR.
    const QString criterio = " \"RAZAO_SOCIAL\" = :Filtro2 OR  \"RAZAO_SOCIAL\" like :Filtro3";
    EXPECT_EQ(dialog->MemoWhere->Text(), criterio);
    EXPECT_EQ(texto, Consulta + "\n where (" + criterio + ")");
    EXPECT_EQ(Nomes(*dialog), (QStringList{"ultimo", "Filtro2", "Filtro3"}));
    // The apostrophe stays single because the value is bound and never written into the SQL text.
    EXPECT_EQ(dialog->ParametersValues[1].Valor.toString(), "Beta D'Ávila");
    // The typed " Desconto " loses its outer blanks before the per cent sign is added; otherwise
    // the pattern would ask for a leading blank and find nothing.
    EXPECT_EQ(dialog->ParametersValues[2].Valor.toString(), "Desconto%");
    EXPECT_EQ(Aplica(*dialog, texto), (QStringList{"2", "3", "4"}));
}

// The counterpart of the pattern for a beginning: the per cent sign goes in front, so the typed
// text must end the name.
TEST_F(FiltroGlobalTest, FinalizadoPorBindsTheTextAtTheEndOfThePattern) {
    auto dialog = Novo({}, {});
    WhileShown(*dialog, [&] { return dialog->Filtro(consulta.Q_Fornecedor, false); }, [&] {
        Seleciona(*dialog, "RAZAO_SOCIAL");
        ui.Script().AnswerText("LTDA");
        dialog->SpeedButton10->click();
        dialog->B_OK->click();
    });
    EXPECT_EQ(dialog->MemoWhere->Text(), " \"RAZAO_SOCIAL\" like :Filtro2");
    EXPECT_EQ(dialog->ParametersValues[1].Valor.toString(), "%LTDA");
}

TEST_F(FiltroGlobalTest, ValuesOfADateFieldAreDatesAndOnlyTheUsedOnesAreKept) {
    // Due dates are stored as day numbers, so 45322 is 30 days after 45292.
    host->Exec(
        "INSERT INTO TORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, DATA_VENCIMENTO)"
        " VALUES (1, 'A', 45292), (2, 'B', 45322), (3, 'C', 45351);");  // 01/01, 31/01 and 29/02/2024
    const QString sql = "SELECT SEQUENCIAL_TITULO_PAGAR, NUMERO_TITULO, DATA_VENCIMENTO FROM TORVA_FIN.TITULO_PAGAR";
    TQuery titulos;
    titulos.SQL.SetText(sql);
    titulos.Open();
    auto dialog = Novo({}, {}, {}, sql);
    const QString texto = WhileShown(*dialog, [&] { return dialog->Filtro(titulos, false); }, [&] {
        Seleciona(*dialog, "DATA_VENCIMENTO");
        // The 30th of February does not exist. The answer must give the message, leave the memo
        // empty and not go on to the second date, for which no answer is queued yet.
        ui.Script().AnswerText("30/02/2024");
        dialog->SpeedButton12->click();
        EXPECT_EQ(dialog->MemoWhere->Text(), "");
        // A range asks twice, so two answers are queued in the order of its limits.
        ui.Script().AnswerText("15/01/2024");
        ui.Script().AnswerText("29/02/2024");
        dialog->SpeedButton12->click();
        Seleciona(*dialog, "NUMERO_TITULO");
        dialog->SpeedButton9->click();
        ui.Script().AnswerText("B");
        dialog->SpeedButton6->click();
        // This query has no parameter of its own, so the numbering starts at 1.
        EXPECT_EQ(dialog->MemoWhere->Text(),
                  " \"DATA_VENCIMENTO\" BETWEEN :Filtro1 AND :Filtro2 AND  \"NUMERO_TITULO\" <> :Filtro3");
        dialog->B_OK->click();
    });
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Data Inválida!\n\rEstilo válido : DD/MM/AAAA"});
    ASSERT_EQ(Nomes(*dialog), (QStringList{"Filtro1", "Filtro2", "Filtro3"}));
    EXPECT_EQ(dialog->ParametersValues[0].Tipo, TFieldType::ftDate);
    EXPECT_EQ(dialog->ParametersValues[2].Tipo, TFieldType::ftString);
    titulos.SQL.SetText(texto);
    AtribuiParametros(titulos, dialog->ParametersValues);
    titulos.Open();
    // The range from 15/01 to 29/02 takes in titles 2 and 3, the upper limit included, and the
    // condition on the number then drops 'B', which is title 2.
    EXPECT_EQ(Codigos(titulos, "SEQUENCIAL_TITULO_PAGAR"), QStringList{"3"});

    // The query still carries the three placeholders of the text applied above, while the new memo
    // names just the first.
    auto menos = Novo(" \"NUMERO_TITULO\" <> :Filtro1", {}, {}, sql);
    menos->Filtro(titulos, true);
    EXPECT_EQ(Nomes(*menos), QStringList{"Filtro1"});  // the placeholders no longer in the text go
}

TEST_F(FiltroGlobalTest, WithoutAChosenFieldOrAValueNothingIsAppendedAndTheMemoCanBeRestored) {
    auto dialog = Novo("TIPO_PESSOA = 'J'", {});
    WhileShown(*dialog, [&] { return dialog->Filtro(consulta.Q_Fornecedor, false); }, [&] {
        // The queued "x" has to be used up before the field is chosen; left in the queue, it would
        // become the value of a later condition.
        ui.Script().AnswerText("x");
        dialog->SpeedButton3->click();
        dialog->SpeedButton11->click();
        dialog->SpeedButton12->click();
        Seleciona(*dialog, "RAZAO_SOCIAL");
        // An empty answer and one of blanks both count as no value, so neither appends a
        // condition.
        ui.Script().AnswerText("");
        dialog->SpeedButton6->click();
        ui.Script().AnswerText("  ");
        dialog->SpeedButton10->click();
        EXPECT_EQ(dialog->MemoWhere->Text(), "TIPO_PESSOA = 'J'");
        // One button empties the memo and the next brings back the text the dialog was opened
        // with.
        dialog->SpeedButton1->click();
        EXPECT_EQ(dialog->MemoWhere->Text(), "");
        dialog->SpeedButton2->click();
        EXPECT_EQ(dialog->MemoWhere->Text(), "TIPO_PESSOA = 'J'");
    });
    EXPECT_EQ(ui.Script().Messages(),
              (QStringList{"Selecione um campo disponível!", "Nenhum campo foi selecionado !", "Selecione um campo disponível!"}));
    EXPECT_EQ(ui.Script().PendingAnswers(), 0);
    // The one parameter left is ultimo; the attempts that came to nothing have added none.
    EXPECT_EQ(dialog->ParametersCount(), 1);
}

}  // namespace
