/*
 * Takes a supplier detail form through its editing cycle: opening on a record, typing, saving,
 * closing, deleting and consulting. A test opens the form by one of its own methods while
 * WhileShown runs the given steps, then compares the dataset's state, its cached changes, the
 * stored rows and the dialogs raised. Dialog answers are scripted and must be queued before the
 * click that asks. One form serves a whole test, so whatever one showing leaves behind meets the
 * next.
 */
#include "FormasFornecedor.h"

namespace {

const QString Pergunta = "Dados alterados. Deseja gravar o registro?";

class DetailGrid2Test : public FormasFornecedorTest {
protected:
    // The query is open before the form is bound to it.
    DetailGrid2Test() : form(CreateForm<TF_Fornecedor>()) {
        Q().Open();
        form->Liga(&Q());
    }
    // This body runs before the members are destroyed, so the form goes while the query it is
    // bound to still exists.
    ~DetailGrid2Test() override { form->Free(); }

    TQuery& Q() { return consulta.Q_Fornecedor; }

    template <typename Steps>
    void Altera(int codigo, Steps steps) {
        // ASSERT leaves only this helper: with the supplier missing the form never opens and the
        // steps do not run, but the calling test goes on.
        ASSERT_TRUE(Q().Locate("CODIGO_FORNECEDOR", {codigo}));
        WhileShown(*form, [&] { form->AlteraRegistro(Q()); return 0; }, steps);
    }
    template <typename Steps>
    void Insere(Steps steps) {
        WhileShown(*form, [&] { form->NovoRegistro(Q()); return 0; }, steps);
    }

    // As the user types into an edit and leaves it.
    static void Digita(TDBEdit* edit, const QString& texto) {
        edit->setFocus();
        edit->SetText(texto);
        edit->clearFocus();
    }

    // The enabled states of the actions, the close ones last but one, and
    // whether the grid is read-only.
    QList<bool> Estados() const {
        // The order is part of the contract: the consultation test takes the first four as the new
        // and save actions.
        return {form->B_Novo->isEnabled(),  form->B_Grava->isEnabled(),    form->Novo1->isEnabled(),
                form->Grava1->isEnabled(),  form->Adiciona1->isEnabled(),  form->B_Contatos->isEnabled(),
                form->B_Sair->isEnabled(),  form->Sair1->isEnabled(),      form->DBGrid1->ReadOnly};
    }

    TConsultaFornecedores consulta;
    TF_Fornecedor* form;
};

TEST_F(DetailGrid2Test, ASaveThatFailsInOnCommitRollsEverythingBackAndLeavesTheRecordInEdit) {
    form->FalhaNoCommit = true;
    Altera(2, [&] {
        Digita(form->E_Razao, "Beta Nova");
        form->B_Grava->click();
        // After the failure the database is back as it was, but the typed change is still held in
        // the dataset, so the second click below can save it without retyping.
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Q().State(), TDataSetState::dsEdit);
        EXPECT_TRUE(Q().UpdatesPending());
        EXPECT_EQ(NoBanco(2), "Beta D'Ávila");
        EXPECT_FALSE(database.InTransaction());
        form->FalhaNoCommit = false;
        form->B_Grava->click();
    });
    EXPECT_EQ(NoBanco(2), "Beta Nova");
    EXPECT_EQ(Q().State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(Q().UpdatesPending());
    // One entry for each time the commit hook ran, the failed attempt included; false stands for a
    // save, true for a delete.
    EXPECT_EQ(form->Commits, (QList<bool>{false, false}));
    EXPECT_EQ(ui.Script().Messages(), QStringList{"lançamento recusado"});
}

// In the caller's transaction a failed save undoes only itself; the next
// save commits the caller's writes with the record's.
TEST_F(DetailGrid2Test, ASaveInTheCallersTransactionKeepsTheCallersWritesAcrossAFailedAttempt) {
    database.StartTransaction();
    host->Exec("UPDATE TORVA_MAT.FORNECEDOR SET RAZAO_SOCIAL = 'Gama do Chamador' WHERE CODIGO_FORNECEDOR = 3");
    form->FalhaNoCommit = true;
    Altera(2, [&] {
        Digita(form->E_Razao, "Beta Nova");
        form->B_Grava->click();
        EXPECT_TRUE(form->isVisible());
        // The save did not start this transaction, so its failure must leave it open. Supplier 3
        // keeps the caller's new name while supplier 2 goes back to the old one.
        EXPECT_TRUE(database.InTransaction());
        EXPECT_EQ(NoBanco(2), "Beta D'Ávila");
        EXPECT_EQ(NoBanco(3), "Gama do Chamador");
        form->FalhaNoCommit = false;
        form->B_Grava->click();
    });
    // A save that succeeds ends the transaction even though the caller began it.
    EXPECT_FALSE(database.InTransaction());
    EXPECT_EQ(NoBanco(2) + "|" + NoBanco(3), "Beta Nova|Gama do Chamador");
    EXPECT_EQ(form->Commits, (QList<bool>{false, false}));
}

TEST_F(DetailGrid2Test, ADeleteAsksFirstAndAFailedOneDiscardsTheCachedChanges) {
    ASSERT_TRUE(Q().Locate("CODIGO_FORNECEDOR", {3}));
    ui.Script().Answer(mrNo);
    form->ExcluiRegistro(Q());
    EXPECT_EQ(Q().RecordCount(), 5);
    EXPECT_TRUE(form->Commits.isEmpty());
    ui.Script().Answer(mrYes);
    form->ExcluiRegistro(Q());
    // NoBanco gives "-" when the row is gone.
    EXPECT_EQ(NoBanco(3), "-");
    EXPECT_EQ(Codigos(Q()), (QStringList{"1", "2", "4", "5"}));
    EXPECT_EQ(form->Commits, QList<bool>{true});

    ASSERT_TRUE(Q().Locate("CODIGO_FORNECEDOR", {1}));
    // Leaves a change to supplier 1 posted in the cache but not saved, so the failed delete of
    // supplier 4 has something else to discard.
    Q().Edit();
    Q().FieldByName("RAZAO_SOCIAL").SetAsString("Alfa Mudada");
    Q().Post();
    ASSERT_TRUE(Q().Locate("CODIGO_FORNECEDOR", {4}));
    // Deleted directly in the database, so the form's own delete finds no row to remove and
    // throws.
    host->Exec("DELETE FROM TORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 4");  // gone behind the form's back
    ui.Script().Answer(mrYes);
    EXPECT_THROW(form->ExcluiRegistro(Q()), EDatabaseError);
    EXPECT_FALSE(database.InTransaction());
    // Supplier 4 is listed again although the table no longer has it: undoing the delete restores
    // the dataset's rows without reading the table anew.
    EXPECT_EQ(Codigos(Q()), (QStringList{"1", "2", "4", "5"}));
    EXPECT_FALSE(Q().UpdatesPending());
    ASSERT_TRUE(Q().Locate("CODIGO_FORNECEDOR", {1}));
    EXPECT_EQ(Q().FieldByName("RAZAO_SOCIAL").AsString(), "Alfa Comércio Ltda");
    EXPECT_EQ(NoBanco(1), "Alfa Comércio Ltda");
    // One question for the refusal and one for each of the two confirmed deletes.
    EXPECT_EQ(ui.Script().Messages(), QStringList(3, "Deseja excluir registro?"));
    EXPECT_EQ(ui.Script().Dialogs()[0].buttons, mbYesNo);
}

TEST_F(DetailGrid2Test, WithoutTheUpdateRightOnlyTheCloseActionsStayAndTheStatesComeBack) {
    // Taken before the first showing, as the states that must come back later.
    const QList<bool> antes = Estados();
    host->Session().noUpdate = 1;
    // The second showing proves that the disabled states of the first are not taken for the normal
    // ones.
    for (int vez = 0; vez < 2; ++vez) {
        Altera(1, [&] {
            // The last three are the close button, its menu item and the grid's ReadOnly, so
            // closing stays possible while the grid is locked.
            EXPECT_EQ(Estados(), (QList<bool>{false, false, false, false, false, false, true, true, true})) << vez;
            Digita(form->E_Razao, "Alfa Mudada");
            form->B_Sair->click();  // typed, yet neither saved nor asked about
            EXPECT_FALSE(form->isVisible());
        });
    }
    EXPECT_EQ(Q().State(), TDataSetState::dsBrowse);
    EXPECT_EQ(Q().FieldByName("RAZAO_SOCIAL").AsString(), "Alfa Comércio Ltda");
    EXPECT_EQ(NoBanco(1), "Alfa Comércio Ltda");

    // With the right given back, the same form must be fully usable again, with no trace of the
    // two locked showings.
    host->Session().noUpdate = 0;
    Insere([&] {
        EXPECT_EQ(Estados(), antes);
        EXPECT_TRUE(form->E_Razao->hasFocus());  // the form's show handler is back
        Digita(form->E_Codigo, "7");
        Digita(form->E_Razao, "Zeta");
        form->B_Grava->click();
    });
    EXPECT_EQ(NoBanco(7), "Zeta");
    EXPECT_TRUE(ui.Script().Dialogs().empty());
}

TEST_F(DetailGrid2Test, ClosingWithUnsavedChangesAsksAndEachAnswerIsHonoured) {
    // The answer given, whether the form stays open after it, and the name expected in both the
    // table and the dataset at the end.
    struct Caso {
        int resposta;
        bool fica;
        const char* gravado;
    };
    // Yes comes last because it changes the stored name that the other two cases expect to find.
    const Caso casos[] = {{mrCancel, true, "Beta D'Ávila"}, {mrNo, false, "Beta D'Ávila"}, {mrYes, false, "Beta Nova"}};
    for (const Caso& c : casos) {
        Altera(2, [&] {
            Digita(form->E_Razao, "Beta Nova");
            ui.Script().Answer(c.resposta);
            form->B_Sair->click();
            EXPECT_EQ(form->isVisible(), c.fica) << c.resposta;
            // Only the Cancel case goes on: the typed name must still be there in edit state, and
            // a second close answered No then lets the form go.
            if (!c.fica) return;
            EXPECT_EQ(Q().State(), TDataSetState::dsEdit);
            EXPECT_EQ(Q().FieldByName("RAZAO_SOCIAL").AsString(), "Beta Nova");
            ui.Script().Answer(mrNo);
            form->B_Sair->click();
        });
        EXPECT_EQ(NoBanco(2), c.gravado) << c.resposta;
        EXPECT_EQ(Q().FieldByName("RAZAO_SOCIAL").AsString(), c.gravado) << c.resposta;
        EXPECT_FALSE(Q().UpdatesPending());
    }
    // Three answers, and one more question for the second close after Cancel.
    EXPECT_EQ(ui.Script().Messages(), QStringList(4, Pergunta));
    EXPECT_EQ(ui.Script().Dialogs()[0].buttons, mbYesNoCancel);
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtConfirmation);
}

TEST_F(DetailGrid2Test, ANewRecordOfAUserWhoMayInsertButNotChangeIsAskedAboutToo) {
    // The same missing right that silences the question for an existing record must not do so for
    // a new one, or the typed record would be lost without a word.
    host->Session().noUpdate = 1;
    Insere([&] {
        Digita(form->E_Codigo, "8");
        Digita(form->E_Razao, "Eta");
        ui.Script().Answer(mrYes);
        form->B_Sair->click();
    });
    EXPECT_EQ(NoBanco(8), "Eta");
    EXPECT_EQ(ui.Script().Messages(), QStringList{Pergunta});
}

TEST_F(DetailGrid2Test, NovoSavesAndStartsAnotherButAFailedSaveInsertsNoSecondRecord) {
    Insere([&] {
        Digita(form->E_Codigo, "7");
        Digita(form->E_Razao, "Zeta");
        form->B_Novo->click();
        EXPECT_EQ(NoBanco(7), "Zeta");
        EXPECT_EQ(Q().State(), TDataSetState::dsInsert);
        // Five suppliers, the saved number 7 and the new empty record make 7 rows.
        EXPECT_EQ(Q().RecordCount(), 7);
        Digita(form->E_Codigo, "1");  // taken
        Digita(form->E_Razao, "Repetido");
        form->B_Novo->click();
        // The refused record comes back in edit state with its text kept, and the count stays at 7
        // because no further record was started.
        EXPECT_EQ(Q().State(), TDataSetState::dsEdit);
        EXPECT_EQ(Q().FieldByName("RAZAO_SOCIAL").AsString(), "Repetido");
        EXPECT_EQ(Q().RecordCount(), 7);
        ui.Script().Answer(mrNo);
        form->B_Sair->click();
    });
    QStringList codigos = Codigos(Q());
    // Sorted because only the set of codes matters here, not where the new record stands.
    codigos.sort();
    EXPECT_EQ(codigos, (QStringList{"1", "2", "3", "4", "5", "7"}));
    EXPECT_EQ(NoBanco(1), "Alfa Comércio Ltda");
    // Only the save of supplier 7 got as far as the commit hook; the repeated code failed before
    // it.
    EXPECT_EQ(form->Commits, QList<bool>{false});
    // The save error first, then the question on closing.
    ASSERT_EQ(ui.Script().Dialogs().size(), 2u);
    EXPECT_EQ(ui.Script().Dialogs()[0].type, TMsgDlgType::mtError);
}

TEST_F(DetailGrid2Test, SavingRunsTheFocusedEditsExitHandlerOnceAndItsErrorStopsTheSave) {
    int saidas = 0;
    // Reads the field, not the edit, so the typed text must have reached the dataset by the time
    // this runs. It then sets a second field from the first letter, "Xis" giving "X", which shows
    // that changes made on exit are saved along with the record.
    form->E_Razao->OnExit = [&](QObject* sender) {
        ++saidas;
        EXPECT_EQ(sender, form->E_Razao);
        const QString razao = Q().FieldByName("RAZAO_SOCIAL").AsString();
        if (razao == "Erro") throw Exception("Razão social inválida");
        Q().FieldByName("TIPO_PESSOA").SetAsString(razao.left(1));
    };
    Altera(2, [&] {
        EXPECT_TRUE(form->E_Razao->hasFocus());
        form->E_Razao->SetText("Erro");
        // click() does not move the focus in Qt, so saving itself has to run the exit handler of
        // the edit that still holds it.
        form->B_Grava->click();
        EXPECT_EQ(saidas, 1);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->E_Razao->hasFocus());
        // The error comes before any transaction or commit hook, so there is nothing to roll back.
        EXPECT_FALSE(database.InTransaction());
        EXPECT_TRUE(form->Commits.isEmpty());
        form->E_Razao->SetText("Xis");
        form->B_Grava->click();
    });
    // Once for each of the two saves, the one that was stopped included.
    EXPECT_EQ(saidas, 2);
    EXPECT_EQ(NoBanco(2), "Xis");
    EXPECT_EQ(Scalar("SELECT TIPO_PESSOA FROM TORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 2"), "X");
    EXPECT_EQ(ui.Script().Messages(), QStringList{"Razão social inválida"});
}

TEST_F(DetailGrid2Test, ConsultaShowsTheRecordWithoutSavingAndGivesTheButtonsBack) {
    host->Session().noUpdate = 1;
    ASSERT_TRUE(Q().Locate("CODIGO_FORNECEDOR", {5}));
    WhileShown(*form, [&] { form->ConsultaRegistro(Q()); return 0; }, [&] {
        EXPECT_EQ(Estados().mid(0, 4), (QList<bool>{false, false, false, false}));
        EXPECT_EQ(Q().State(), TDataSetState::dsBrowse);
        // The session denies the update right, yet the form's own flag stays false while a record
        // is merely consulted.
        EXPECT_FALSE(form->NO_Update);
    });
    // The new and save actions, disabled during the consultation, are enabled again after the form
    // closes.
    EXPECT_EQ(Estados().mid(0, 4), (QList<bool>{true, true, true, true}));
}

}  // namespace
