#include "platform/core/Exceptions.h"
#include "support/HostDb.h"

#include <map>

namespace {

class CachedUpdatesTest : public HostDbTest {
protected:
    CachedUpdatesTest() {
        host->Exec(
            "CREATE TABLE TORVA.ITEM (ID NUMBER(5) PRIMARY KEY, NOME VARCHAR2(20));"
            "CREATE TABLE TORVA.ITEM_LOG (ID NUMBER(5), NOME VARCHAR2(20));"
            "INSERT INTO TORVA.ITEM VALUES (1, 'um'), (2, 'dois'), (3, 'tres');");
        update.ModifySQL.Add("UPDATE TORVA.ITEM SET ID = :ID, NOME = :NOME WHERE ID = :OLD_ID");
        update.InsertSQL.Add("INSERT INTO TORVA.ITEM_LOG (ID, NOME) VALUES (:ID, :NOME)");
        update.DeleteSQL.Add("DELETE TORVA.ITEM WHERE ID = :OLD_ID");
        items = Query({"SELECT ID, NOME FROM TORVA.ITEM ORDER BY ID"});
        items->CachedUpdates = true;
        items->UpdateObject = &update;
        items->Open();
    }

    QString Names(const QString& table) {
        auto q = Query({"SELECT NOME FROM TORVA." + table + " ORDER BY ID"});
        q->Open();
        QStringList names;
        for (; !q->Eof(); q->Next()) names << q->Fields(0).AsString();
        return names.join(',');
    }

    QString BufferNames() {
        QStringList names;
        for (items->First(); !items->Eof(); items->Next()) names << items->FieldByName("NOME").AsString();
        return names.join(',');
    }

    void Rename(int id, const char* name) {
        ASSERT_TRUE(items->Locate("ID", {id}));
        items->Edit();
        items->FieldByName("NOME").SetAsString(name);
        items->Post();
    }

    TUpdateSQL update;
    std::unique_ptr<TQuery> items;
};

TEST_F(CachedUpdatesTest, ChangesStayInTheCacheUntilApplied) {
    Rename(2, "DOIS");
    ASSERT_TRUE(items->Locate("ID", {3}));
    items->Delete();
    items->Append();
    items->FieldByName("ID").SetAsInteger(9);
    items->FieldByName("NOME").SetAsString("nove");
    items->Post();
    EXPECT_TRUE(items->UpdatesPending());
    EXPECT_EQ(items->RecordCount(), 3);
    EXPECT_EQ(Names("ITEM"), "um,dois,tres");

    database.StartTransaction();
    items->ApplyUpdates();
    database.Commit();
    EXPECT_EQ(Names("ITEM"), "um,DOIS");
    EXPECT_EQ(Names("ITEM_LOG"), "nove");  // an insert may write another table
    EXPECT_TRUE(items->UpdatesPending());  // applying keeps the cache
    items->CommitUpdates();
    EXPECT_FALSE(items->UpdatesPending());
    EXPECT_EQ(BufferNames(), "um,DOIS,nove");
}

// The statement of a kind is kept from row to row, each run bound anew.
TEST_F(CachedUpdatesTest, EveryRowAppliedWritesItsOwnValues) {
    Rename(1, "UM");
    Rename(3, "TRES");
    items->ApplyUpdates();
    EXPECT_EQ(Names("ITEM"), "UM,dois,TRES");
}

TEST_F(CachedUpdatesTest, ARowBeingInsertedIsPendingOnlyOncePosted) {
    items->Append();
    items->FieldByName("NOME").SetAsString("quatro");
    EXPECT_FALSE(items->UpdatesPending());
    items->Post();
    EXPECT_TRUE(items->UpdatesPending());
    items->Append();
    EXPECT_TRUE(items->UpdatesPending());  // the posted one still is
}

TEST_F(CachedUpdatesTest, ApplyPostsTheRowBeingEditedWithItsHandlers) {
    QStringList events;
    items->BeforePost = [&](TDataSet& d) { events << "before:" + d.FieldByName("NOME").AsString(); };
    items->AfterPost = [&](TDataSet&) { events << "after"; };
    items->Edit();
    items->FieldByName("NOME").SetAsString("UM");
    items->ApplyUpdates();
    EXPECT_EQ(events, (QStringList{"before:UM", "after"}));
    EXPECT_EQ(Names("ITEM"), "UM,dois,tres");
}

TEST_F(CachedUpdatesTest, CancelThrowsEveryChangeAwayAndBringsDeletedRowsBack) {
    Rename(1, "UM");
    ASSERT_TRUE(items->Locate("ID", {2}));
    items->Delete();
    items->Insert();
    items->FieldByName("NOME").SetAsString("novo");
    items->Post();
    EXPECT_EQ(BufferNames(), "UM,novo,tres");
    items->CancelUpdates();
    EXPECT_FALSE(items->UpdatesPending());
    EXPECT_EQ(BufferNames(), "um,dois,tres");
    EXPECT_EQ(items->RecordCount(), 3);
}

// A bookmark names its row wherever insertions and deletions moved it.
TEST_F(CachedUpdatesTest, ABookmarkFindsItsRowAfterRowsMoved) {
    std::map<QString, TBookmark> marks;
    for (items->First(); !items->Eof(); items->Next()) marks[items->FieldByName("NOME").AsString()] = items->GetBookmark();
    items->First();
    items->Insert();
    items->FieldByName("NOME").SetAsString("antes");
    items->Post();
    items->GotoBookmark(marks["dois"]);
    EXPECT_EQ(items->RecNo(), 3);
    items->GotoBookmark(marks["um"]);
    items->Delete();
    items->GotoBookmark(marks["tres"]);
    EXPECT_EQ(items->FieldByName("NOME").AsString(), "tres");
    EXPECT_THROW(items->GotoBookmark(marks["um"]), EDatabaseError);
}

TEST_F(CachedUpdatesTest, TheModifyStatementCanBeReplacedAtRunTime) {
    update.ModifySQL.Clear();
    update.ModifySQL.Add("UPDATE DUAL SET DUMMY = DUMMY");
    Rename(1, "UM");
    items->ApplyUpdates();
    items->CommitUpdates();
    EXPECT_EQ(Names("ITEM"), "um,dois,tres");
    EXPECT_EQ(BufferNames(), "UM,dois,tres");
}

// A row read again takes the database's values as fetched: no post, no
// handler, nothing pending; a row with changes of its own is not read over.
TEST_F(CachedUpdatesTest, ARowReadAgainTakesTheFreshValuesWithoutAPost) {
    int posts = 0;
    items->BeforePost = [&](TDataSet&) { ++posts; };
    host->Exec("UPDATE TORVA.ITEM SET NOME = 'DOIS' WHERE ID = 2");
    auto fresca = Query({"SELECT ID, NOME FROM TORVA.ITEM WHERE ID = 2"});
    fresca->Open();
    ASSERT_TRUE(items->Locate("ID", {2}));
    items->RefreshRecord(*fresca);
    EXPECT_EQ(BufferNames(), "um,DOIS,tres");
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(items->UpdatesPending());
    ASSERT_TRUE(items->Locate("ID", {2}));
    EXPECT_EQ(items->FieldByName("NOME").OldValue(), QVariant("DOIS"));

    Rename(1, "UM");
    EXPECT_THROW(items->RefreshRecord(*fresca), EDatabaseError);
    items->Edit();
    EXPECT_THROW(items->RefreshRecord(*fresca), EDatabaseError);
    EXPECT_EQ(items->FieldByName("NOME").AsString(), "UM");
}

TEST_F(CachedUpdatesTest, AStatementThatMissesItsRowFails) {
    host->Exec("DELETE FROM TORVA.ITEM WHERE ID = 1");
    Rename(1, "UM");
    EXPECT_THROW(items->ApplyUpdates(), EDatabaseError);
    EXPECT_TRUE(items->UpdatesPending());
}

TEST_F(CachedUpdatesTest, WithoutStatementsTheQueryIsAnInMemoryTable) {
    items->UpdateObject = nullptr;
    Rename(1, "UM");
    items->Append();
    items->FieldByName("NOME").SetAsString("extra");
    items->ApplyUpdates();
    items->CommitUpdates();
    EXPECT_EQ(Names("ITEM"), "um,dois,tres");
    EXPECT_EQ(BufferNames(), "UM,dois,tres,extra");
}

TEST_F(CachedUpdatesTest, EventsRunAroundInsertDeleteAndScroll) {
    QStringList events;
    items->AfterInsert = [&](TDataSet&) { events << "insert"; };
    items->BeforeDelete = [&](TDataSet& d) { events << "before delete " + d.FieldByName("NOME").AsString(); };
    items->AfterDelete = [&](TDataSet& d) { events << "after delete " + d.FieldByName("NOME").AsString(); };
    items->AfterScroll = [&](TDataSet&) { events << "scroll"; };
    items->Next();
    items->Delete();
    items->Insert();
    items->Cancel();
    EXPECT_EQ(events, (QStringList{"scroll", "before delete dois", "after delete tres", "scroll", "insert"}));
}

TEST_F(CachedUpdatesTest, CalculatedFieldsAreComputedPerRow) {
    auto q = Query({"SELECT ID, NOME FROM TORVA.ITEM ORDER BY ID"});
    q->FieldDefs.push_back({"ROTULO", TFieldType::ftString, 30, true});
    q->OnCalcFields = [](TDataSet& d) {
        d.FieldByName("ROTULO").SetAsString(d.FieldByName("ID").AsString() + "-" + d.FieldByName("NOME").AsString());
    };
    q->CachedUpdates = true;
    q->Open();
    q->Last();
    EXPECT_EQ(q->FieldByName("ROTULO").AsString(), "3-tres");
    q->Edit();
    q->FieldByName("NOME").SetAsString("TRES");
    q->Post();
    EXPECT_EQ(q->FieldByName("ROTULO").AsString(), "3-TRES");
}

TEST_F(CachedUpdatesTest, TransactionsCommitRollBackAndAreJoinedByBlocks) {
    EXPECT_FALSE(database.InTransaction());
    database.StartTransaction();
    EXPECT_THROW(database.StartTransaction(), EDatabaseError);
    Query({"UPDATE TORVA.ITEM SET NOME = 'x'"})->ExecSQL();
    database.Rollback();
    EXPECT_EQ(Names("ITEM"), "um,dois,tres");

    database.StartTransaction();
    auto block = Query({"Begin ", "INSERT INTO TORVA.ITEM_LOG (ID, NOME) ", " VALUES (:ID, :NOME); ", " COMMIT; ", "End; "});
    block->ParamByName("ID").SetAsFloat(5);
    block->ParamByName("NOME").SetAsString("log");
    block->ExecSQL();
    EXPECT_FALSE(database.InTransaction());  // the block's COMMIT ended it
    EXPECT_EQ(Names("ITEM_LOG"), "log");

    // outside a transaction every statement commits on its own
    Query({"DELETE TORVA.ITEM WHERE ID = 3"})->ExecSQL();
    EXPECT_EQ(Names("ITEM"), "um,dois");
}

// Rolling back to a savepoint undoes only what came after it; the same
// name serves again, and the commit keeps what was before and after.
TEST_F(CachedUpdatesTest, ASavepointUndoesOnlyWhatCameAfterIt) {
    EXPECT_THROW(database.Savepoint("tentativa"), EDatabaseError);
    EXPECT_FALSE(database.InTransaction());
    const auto renomeia = [&](int id, const char* nome) {
        Query({QStringLiteral("UPDATE TORVA.ITEM SET NOME = '%1' WHERE ID = %2").arg(nome).arg(id)})->ExecSQL();
    };
    database.StartTransaction();
    renomeia(1, "UM");
    for (int vez = 0; vez < 2; ++vez) {
        database.Savepoint("tentativa");
        renomeia(2, "DOIS");
        database.RollbackToSavepoint("tentativa");
        EXPECT_TRUE(database.InTransaction());
        EXPECT_EQ(Names("ITEM"), "UM,dois,tres") << vez;
    }
    database.Savepoint("tentativa");
    renomeia(3, "TRES");
    database.Commit();
    EXPECT_FALSE(database.InTransaction());
    EXPECT_THROW(database.RollbackToSavepoint("tentativa"), EDatabaseError);
    EXPECT_EQ(Names("ITEM"), "UM,dois,TRES");
}

}  // namespace

namespace {

// A number computed in floating point goes to a column of two decimals as
// the figure it shows; a column that declares none takes it as it is.
using FiguresTest = HostDbTest;

TEST_F(FiguresTest, ANumberIsWrittenRoundedToItsColumnsDecimals) {
    host->Exec("CREATE TABLE TORVA.BAIXA (ID NUMBER(5), LIQUIDO NUMBER(15,2), TAXA NUMBER)");
    TUpdateSQL grava;
    grava.InsertSQL.Add("INSERT INTO TORVA.BAIXA (ID, LIQUIDO, TAXA) VALUES (:ID, :LIQUIDO, :TAXA)");
    auto baixas = Query({"SELECT ID, LIQUIDO, TAXA FROM TORVA.BAIXA"});
    baixas->CachedUpdates = true;
    baixas->UpdateObject = &grava;
    baixas->Open();
    baixas->Append();
    baixas->FieldByName("ID").SetAsInteger(1);
    baixas->FieldByName("LIQUIDO").SetAsFloat(7.1 + 0.6);  // 7.699999999999999
    baixas->FieldByName("TAXA").SetAsFloat(0.1 + 0.2);
    baixas->Post();
    baixas->ApplyUpdates();
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM TORVA.BAIXA WHERE LIQUIDO = 7.7 AND TAXA = 0.1 + 0.2"), "1");
}

// What an amount field takes typed, and what it refuses of what it holds.
TEST_F(FiguresTest, AnAmountTakesAFigureAsShownRoundedAndSaysWhyAValueIsNone) {
    host->Exec("CREATE TABLE TORVA.VALOR (BRUTO NUMBER(15,2), QUANTIDADE NUMBER(5,3))");
    auto valores = Query({"SELECT BRUTO, QUANTIDADE FROM TORVA.VALOR"});
    valores->CachedUpdates = true;
    valores->Open();
    valores->Append();
    TField& bruto = valores->FieldByName("BRUTO");
    TField& quantidade = valores->FieldByName("QUANTIDADE");
    bruto.Amount = TAmount::NotZero;
    quantidade.Amount = TAmount::MayBeZero;
    const struct {
        TField* campo;
        const char* digitado;
        double valor;
        const char* recusa;  // empty: a value the field holds
    } casos[] = {
        {&bruto, "1.500,00", 1500, ""},
        {&bruto, "10,555", 10.56, ""},
        {&bruto, "0", 0, "O valor digitado não pode ser zero, favor corrigir."},
        {&bruto, "-30", -30, "O valor digitado não pode ser negativo, favor corrigir."},
        {&bruto, "10.000.000.000.000,00", 1e13, "O valor digitado não cabe em 13 dígitos e 2 decimais, favor corrigir."},
        {&quantidade, "0", 0, ""},
        {&quantidade, "1,2345", 1.235, ""},
        {&quantidade, "100,000", 100, "O valor digitado não cabe em 2 dígitos e 3 decimais, favor corrigir."},
    };
    for (const auto& c : casos) {
        c.campo->SetAsTyped(QString::fromUtf8(c.digitado));
        EXPECT_DOUBLE_EQ(c.campo->AsFloat(), c.valor) << c.digitado;
        EXPECT_EQ(c.campo->AmountRefusal(), QString::fromUtf8(c.recusa)) << c.digitado;
    }
    EXPECT_THROW(bruto.SetAsTyped(u"100.00"), EConvertError);
    EXPECT_DOUBLE_EQ(bruto.AsFloat(), 1e13);  // a text refused leaves the field as it was
    bruto.SetAsTyped(u" ");
    EXPECT_TRUE(bruto.IsNull());
}

}  // namespace
