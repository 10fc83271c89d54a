/*
 * Drives TClientDataSet through its public calls and checks the visible rows, their order, the
 * cursor and the pending changes after each step. The fixtures build small in-memory tables in
 * SetUp, so a test starts from known rows, and their helpers walk from First to Eof and flatten
 * what is visible into a list to compare. Those walks move the cursor and end on the first row, so
 * a test that needs a given record locates it again afterwards. ClientData merges its appended
 * rows into the data, so its change counts start at zero, while the index and key fixtures leave
 * theirs pending as inserts.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace {

// Gives a std::string (UTF-8), which gtest can stream into its failure messages and traces as
// readable text.
std::string Text(const QString& S) {
    return S.toStdString();
}

// ID, NOME, VALOR with five rows.
class ClientData : public ::testing::Test {
protected:
    void SetUp() override {
        D.SetName(QStringLiteral("Dados"));
        D.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
        D.FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
        D.CreateDataSet();
        D.AppendRecord({1, "um", 1.0});
        D.AppendRecord({2, "dois", 2.0});
        D.AppendRecord({3, "tres", 3.0});
        D.AppendRecord({4, "quatro", 4.0});
        D.AppendRecord({5, "cinco", 5.0});
        // Five appends would count as five pending inserts. Merging makes them the base data,
        // which is why tests can expect a count of zero at the start and why CancelUpdates returns
        // to these rows instead of removing them.
        D.MergeChangeLog();
        D.First();
    }

    // ID of the visible records in order, leaving the cursor on the first.
    static std::vector<int> Ids(TClientDataSet& DS) {
        std::vector<int> Result;
        DS.First();
        // The walk sees what the cursor sees, so the current index, filter and hidden deleted rows
        // all shape the result.
        while (!DS.Eof()) {
            Result.push_back(DS.FieldByName(QStringLiteral("ID"))->AsInteger());
            DS.Next();
        }
        DS.First();
        return Result;
    }
    std::vector<int> Ids() { return Ids(D); }

    TField* F(const char* Name) { return D.FieldByName(QString::fromLatin1(Name)); }
    // ASSERT_TRUE returns from this function only. After a failed locate the calling test still
    // runs on, so the first failure reported here is the one to read.
    void Goto(int Id) { ASSERT_TRUE(D.Locate(QStringLiteral("ID"), Id)) << Id; }
    // Runs a whole Locate, Edit, Post cycle and leaves the cursor on the edited record, so callers
    // can read its status and values straight away. With logging on, each call is a change of its
    // own for UndoLastChange.
    void SetNome(int Id, const char* Nome) {
        Goto(Id);
        D.Edit();
        F("NOME")->SetAsString(QString::fromUtf8(Nome));
        D.Post();
    }

    TClientDataSet D;
};

// --- Structure -----------------------------------------------------------------------------------------

TEST(ClientDataSetStructure, CreateCloseAndEmpty) {
    TClientDataSet D;
    // There are neither rows nor field definitions yet, so Open has nothing to build from and must
    // raise.
    try {
        D.Open();
        FAIL() << "open without data";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), rtl::cdsmsg::SMissingData);
    }
    D.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    D.CreateDataSet();
    ASSERT_TRUE(D.Active());
    // Added while the table is still empty, so the index has to be maintained by the appends that
    // follow.
    D.AddIndex(QStringLiteral("PorNome"), QStringLiteral("NOME"));
    D.AppendRecord({1, "b"});
    D.AppendRecord({2, "a"});
    EXPECT_EQ(D.ChangeCount(), 2);
    // Emptying drops the rows together with their two logged inserts, but the dataset stays open
    // with its fields and its index definition.
    D.EmptyDataSet();
    EXPECT_TRUE(D.Active());
    EXPECT_EQ(D.RecordCount(), 0);
    EXPECT_EQ(D.ChangeCount(), 0);
    EXPECT_EQ(D.FieldCount(), 2);
    EXPECT_GE(D.IndexDefs()->IndexOf(QStringLiteral("PorNome")), 0);
    D.AppendRecord({3, "c"});
    D.Close();
    // The field definitions outlive Close, so the table can be created again without adding them a
    // second time.
    D.CreateDataSet();
    EXPECT_EQ(D.RecordCount(), 0);  // Close dropped the rows
    // The index is usable in the recreated table: by NOME "y" comes before "z", so the record with
    // ID 5 is first although it was appended last.
    D.SetIndexName(QStringLiteral("PorNome"));
    D.AppendRecord({4, "z"});
    D.AppendRecord({5, "y"});
    D.First();
    EXPECT_EQ(D.FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
    // Creating is refused while the dataset is open; it has to be closed first, as above.
    EXPECT_THROW(D.CreateDataSet(), EDatabaseError);
}

// --- Change log ------------------------------------------------------------------------------------------

TEST_F(ClientData, StatusAndOldNewCurValues) {
    EXPECT_EQ(D.ChangeCount(), 0);
    EXPECT_EQ(D.UpdateStatus(), usUnmodified);
    SetNome(2, "DOIS");
    EXPECT_EQ(D.UpdateStatus(), usModified);
    EXPECT_EQ(F("NOME")->OldValue().toString(), "dois");
    EXPECT_EQ(F("NOME")->NewValue().toString(), "DOIS");
    // Empty, not Null: this is how a field the edit left alone is told from one that was set to
    // null.
    EXPECT_TRUE(rtl::VarIsEmpty(F("VALOR")->NewValue()));  // unchanged field
    EXPECT_DOUBLE_EQ(F("VALOR")->OldValue().toDouble(), 2.0);
    D.Edit();
    F("NOME")->SetAsString(QStringLiteral("Dois"));
    EXPECT_EQ(F("NOME")->CurValue().toString(), "DOIS");  // the stored value while editing
    D.Post();
    EXPECT_EQ(D.ChangeCount(), 1);                         // edited twice: one modification
    EXPECT_EQ(F("NOME")->OldValue().toString(), "dois");  // with the first original values

    D.Append();
    // The status is already "inserted" before the Post, while the new record is only being filled
    // in.
    EXPECT_EQ(D.UpdateStatus(), usInserted);
    F("ID")->SetAsInteger(6);
    D.Post();
    EXPECT_EQ(D.UpdateStatus(), usInserted);
    // An inserted record has no original, so its old value is Null.
    EXPECT_TRUE(rtl::VarIsNull(F("ID")->OldValue()));
    EXPECT_EQ(D.ChangeCount(), 2);

    // Inserted, edited and deleted: no change left.
    D.Edit();
    F("NOME")->SetAsString(QStringLiteral("seis"));
    D.Post();
    D.Delete();
    // Back from 2 to 1: the insert and its delete cancel out, and only the modification of record
    // 2 is left.
    EXPECT_EQ(D.ChangeCount(), 1);
    Goto(5);
    D.Delete();
    // Deleting a record of the base data is a change to keep, unlike deleting a pending insert.
    // The count is now the edit of 2 plus the delete of 5.
    EXPECT_EQ(D.ChangeCount(), 2);
    EXPECT_EQ(D.RecordCount(), 4);
}

TEST_F(ClientData, MergeAndCancelUpdates) {
    SetNome(2, "DOIS");
    Goto(4);
    D.Delete();
    Goto(1);
    D.Insert();  // before 1
    F("ID")->SetAsInteger(9);
    D.Post();
    D.AppendRecord({7, "sete", 7.0});
    // One modification (2), one delete (4) and two inserts (9 and 7).
    ASSERT_EQ(D.ChangeCount(), 4);
    EXPECT_EQ(Ids(), (std::vector<int>{9, 1, 2, 3, 5, 7}));

    // A second cursor over the same rows, opened before the cancel, shows that a rollback made
    // through D reaches the other cursors too.
    TClientDataSet Copy;
    Copy.CloneCursor(&D, true);
    D.CancelUpdates();
    EXPECT_EQ(D.ChangeCount(), 0);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5}));  // the deleted row in its place
    Goto(2);
    EXPECT_EQ(F("NOME")->AsString(), "dois");
    EXPECT_EQ(Ids(Copy), (std::vector<int>{1, 2, 3, 4, 5}));

    SetNome(3, "TRES");
    Goto(1);
    D.Delete();
    // Merging turns the edit of 3 and the delete of 1 into base data. The old value of 3 becomes
    // "TRES", and the later CancelUpdates finds nothing to roll back, so record 1 stays gone.
    D.MergeChangeLog();
    EXPECT_EQ(D.ChangeCount(), 0);
    Goto(3);
    EXPECT_EQ(D.UpdateStatus(), usUnmodified);
    EXPECT_EQ(F("NOME")->AsString(), "TRES");
    EXPECT_EQ(F("NOME")->OldValue().toString(), "TRES");
    D.CancelUpdates();
    EXPECT_EQ(Ids(), (std::vector<int>{2, 3, 4, 5}));
}

TEST_F(ClientData, MergeFirstChangesTakesThePendingChangesInChangeOrder) {
    SetNome(4, "QUATRO");
    Goto(2);
    D.Delete();
    SetNome(1, "UM");
    // A second edit moves record 4 behind the others in change order, which is now: delete of 2,
    // edit of 1, edit of 4.
    SetNome(4, "Quatro");  // its last change is now the latest
    // The argument is a zero-based position among the visible rows, here 1, 3, 4, 5. Position 2 is
    // therefore record 4, and position 9, past the end, reads as unmodified instead of failing.
    EXPECT_EQ(D.UpdateStatusAt(0), usModified);
    EXPECT_EQ(D.UpdateStatusAt(1), usUnmodified);  // row 3 (2 is hidden)
    EXPECT_EQ(D.UpdateStatusAt(2), usModified);
    EXPECT_EQ(D.UpdateStatusAt(9), usUnmodified);
    // The delete of 2 and the edit of 1 become data; 4 stays pending.
    D.MergeFirstChanges(2);
    EXPECT_EQ(D.ChangeCount(), 1);
    // Only the edit of 4 is still pending, so it alone is undone: 4 returns to "quatro", while 2
    // stays deleted and 1 keeps "UM".
    D.CancelUpdates();
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 4, 5}));
    Goto(1);
    EXPECT_EQ(F("NOME")->AsString(), "UM");
    Goto(4);
    EXPECT_EQ(F("NOME")->AsString(), "quatro");
    // More than pending: all of them.
    SetNome(5, "CINCO");
    // The count may exceed the number of pending changes; a single one is pending here.
    D.MergeFirstChanges(10);
    EXPECT_EQ(D.ChangeCount(), 0);
    Goto(5);
    EXPECT_EQ(D.UpdateStatus(), usUnmodified);
    EXPECT_EQ(F("NOME")->AsString(), "CINCO");
}

TEST_F(ClientData, RevertRecordAndUndoLastChange) {
    SetNome(2, "DOIS");
    SetNome(3, "TRES");
    D.AppendRecord({6, "seis", 6.0});
    // AppendRecord leaves the cursor on the new record, so that is the one reverted. Reverting an
    // insert removes the row, since there is no earlier state to go back to.
    D.RevertRecord();  // the inserted row goes
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5}));
    Goto(2);
    D.RevertRecord();
    EXPECT_EQ(F("NOME")->AsString(), "dois");
    // RevertRecord touches the current record only, so the edit of 3 is still pending.
    EXPECT_EQ(D.ChangeCount(), 1);
    Goto(3);
    EXPECT_EQ(F("NOME")->AsString(), "TRES");

    SetNome(3, "Tres");
    Goto(5);
    D.Delete();
    // Moves away from the deleted record's place, so that the next check proves the undo itself
    // brought the cursor to the restored record.
    Goto(1);
    ASSERT_TRUE(D.UndoLastChange(true));  // the delete
    EXPECT_EQ(F("ID")->AsInteger(), 5);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5}));
    // Undo goes one posted edit at a time, although both edits of 3 count as one modification:
    // "Tres" goes back to "TRES", and the record is still modified against "tres".
    ASSERT_TRUE(D.UndoLastChange(true));  // the second edit of 3
    EXPECT_EQ(F("ID")->AsInteger(), 3);
    EXPECT_EQ(F("NOME")->AsString(), "TRES");
    EXPECT_EQ(D.UpdateStatus(), usModified);
    // Passed false, the call need not move the cursor. It already stands on record 3, so the
    // values can be read directly.
    ASSERT_TRUE(D.UndoLastChange(false));
    EXPECT_EQ(F("NOME")->AsString(), "tres");
    EXPECT_EQ(D.UpdateStatus(), usUnmodified);
    EXPECT_EQ(D.ChangeCount(), 0);
    // With nothing left to undo the call returns false and does not raise.
    EXPECT_FALSE(D.UndoLastChange(true));
}

TEST_F(ClientData, LogChangesOff) {
    D.SetLogChanges(false);
    SetNome(1, "UM");
    D.AppendRecord({6, "seis", 6.0});
    Goto(2);
    D.Delete();
    // With logging off, the edit, the append and the delete go straight into the data and leave
    // nothing to cancel.
    EXPECT_EQ(D.ChangeCount(), 0);
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 4, 5, 6}));
    D.SetLogChanges(true);
    EXPECT_EQ(D.RecordCount(), 5);
    SetNome(1, "Um");
    // The original value is the one stored when logging came back on, "UM", and not the "um" of
    // SetUp. The cancel below therefore stops at "UM" and keeps row 6.
    EXPECT_EQ(F("NOME")->OldValue().toString(), "UM");
    D.CancelUpdates();
    EXPECT_EQ(Ids(), (std::vector<int>{1, 3, 4, 5, 6}));
    Goto(1);
    EXPECT_EQ(F("NOME")->AsString(), "UM");
}

TEST_F(ClientData, DeltaListsTheChanges) {
    SetNome(2, "DOIS");
    SetNome(2, "Dois");
    D.AppendRecord({6, "seis", 6.0});
    Goto(4);
    D.Delete();
    std::unique_ptr<TClientDataSet> Delta = D.Delta();
    // Three changes make four rows: a modification is listed as a pair, the original followed by
    // the changed record, while an insert and a delete take one row each. The two edits of record
    // 2 share one pair.
    ASSERT_EQ(Delta->RecordCount(), 4);
    EXPECT_FALSE(Delta->CanModify());
    struct TExpected {
        TUpdateStatus Status;
        int Id;
        const char* Nome;
    };
    const TExpected Rows[] = {
        {usUnmodified, 2, "dois"}, {usModified, 2, "Dois"}, {usInserted, 6, "seis"}, {usDeleted, 4, "quatro"}};
    Delta->First();
    for (const TExpected& E : Rows) {
        SCOPED_TRACE(E.Id);
        EXPECT_EQ(Delta->UpdateStatus(), E.Status);
        EXPECT_EQ(Delta->FieldByName(QStringLiteral("ID"))->AsInteger(), E.Id);
        EXPECT_EQ(Delta->FieldByName(QStringLiteral("NOME"))->AsString(), E.Nome);
        // On the second row of the pair the old value comes from the original, "dois", skipping
        // the intermediate "DOIS". A field that did not change, such as ID, has an Empty new
        // value.
        if (E.Status == usModified) {
            EXPECT_EQ(Delta->FieldByName(QStringLiteral("NOME"))->OldValue().toString(), "dois");
            EXPECT_EQ(Delta->FieldByName(QStringLiteral("NOME"))->NewValue().toString(), "Dois");
            EXPECT_TRUE(rtl::VarIsEmpty(Delta->FieldByName(QStringLiteral("ID"))->NewValue()));
        }
        Delta->Next();
    }
    EXPECT_THROW(Delta->Edit(), EDatabaseError);
}

// --- Indexes ---------------------------------------------------------------------------------------------

class ClientIndexes : public ::testing::Test {
protected:
    void SetUp() override {
        // The dataset's name is part of its error messages; the unique-index test checks for it as
        // a prefix.
        D.SetName(QStringLiteral("Dados"));
        D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
        D.FieldDefs()->Add(QStringLiteral("VALOR"), ftInteger);
        D.CreateDataSet();
        // The VALOR numbers are all different, so a name joined to its number identifies one
        // record even where names differ by case only. The appends stay pending inserts.
        D.AppendRecord({"b", 1});
        D.AppendRecord({"A", 2});
        D.AppendRecord({"a", 3});
        D.AppendRecord({"B", 0});
    }
    QStringList Rows() {
        QStringList Result;
        D.First();
        while (!D.Eof()) {
            Result << D.FieldByName(QStringLiteral("NOME"))->AsString() +
                          D.FieldByName(QStringLiteral("VALOR"))->AsString();
            D.Next();
        }
        D.First();
        return Result;
    }
    TClientDataSet D;
};

TEST_F(ClientIndexes, OrdersWithPerFieldOptions) {
    struct TCase {
        const char* Name;
        TIndexOptions Options;
        const char* Desc;
        const char* CaseIns;
        QStringList Expected;
    };
    // The third and fourth texts name the fields sorted descending and case-insensitively. In
    // "Misto" A and a are equal, so VALOR descending decides: 3 before 2. "Simples" gives the same
    // list for another reason, since a sorts before A. In "Inverso" ixDescending turns both fields
    // round.
    const TCase Cases[] = {
        {"Misto", {}, "VALOR", "NOME", {"a3", "A2", "b1", "B0"}},
        // Texts compare as AnsiCompareStr does: a < A < b < B.
        {"Inverso", {ixDescending}, "", "", {"B0", "b1", "A2", "a3"}},
        {"Simples", {}, "", "", {"a3", "A2", "b1", "B0"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        D.AddIndex(QString::fromLatin1(C.Name), QStringLiteral("NOME;VALOR"), C.Options,
                   QString::fromLatin1(C.Desc), QString::fromLatin1(C.CaseIns), 1);
        D.SetIndexName(QString::fromLatin1(C.Name));
        EXPECT_EQ(Rows(), C.Expected);
        EXPECT_EQ(D.IndexFieldCount(), 2);
        EXPECT_EQ(D.IndexFields(1)->FieldName(), "VALOR");
    }
    EXPECT_EQ(D.IndexDefs()->Find(QStringLiteral("Misto"))->GroupingLevel(), 1);
    // DEFAULT_ORDER is the order in which the rows were appended. It has no key fields, hence the
    // field count of zero below.
    D.SetIndexName(QStringLiteral("DEFAULT_ORDER"));
    EXPECT_EQ(Rows(), (QStringList{"b1", "A2", "a3", "B0"}));
    EXPECT_EQ(D.IndexFieldCount(), 0);
    TStringList Names;
    D.GetIndexNames(&Names);
    EXPECT_TRUE(Names.IndexOf(QStringLiteral("DEFAULT_ORDER")) >= 0);
    EXPECT_TRUE(Names.IndexOf(QStringLiteral("CHANGEINDEX")) >= 0);
    EXPECT_TRUE(Names.IndexOf(QStringLiteral("Misto")) >= 0);
}

TEST_F(ClientIndexes, KeptCurrentNullsFirstAndTies) {
    D.AddIndex(QStringLiteral("PorNome"), QStringLiteral("NOME"), {}, QString(), QStringLiteral("NOME"));
    D.AddIndex(QStringLiteral("PorValor"), QStringLiteral("VALOR"));
    D.SetIndexName(QStringLiteral("PorNome"));
    D.AppendRecord({rtl::Null(), 9});
    D.AppendRecord({"a", 7});
    // The null name sorts first and reads as empty text, leaving just "9". Names equal without
    // case keep the order they were appended in: A2, a3, a7.
    EXPECT_EQ(Rows(), (QStringList{"9", "A2", "a3", "a7", "b1", "B0"}));
    ASSERT_TRUE(D.Locate(QStringLiteral("VALOR"), 7));
    D.Edit();
    // Changes a field that is not in the current index but is the key of PorValor, which must move
    // the record to its new place all the same.
    D.FieldByName(QStringLiteral("VALOR"))->SetAsInteger(-1);
    D.Post();
    D.SetIndexName(QStringLiteral("PorValor"));  // maintained while not current
    EXPECT_EQ(Rows(), (QStringList{"a-1", "B0", "b1", "A2", "a3", "9"}));
    // Choosing an order posts a pending edit first; the new order holds it.
    ASSERT_TRUE(D.Locate(QStringLiteral("VALOR"), 0));
    D.Edit();
    D.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("0"));
    D.SetIndexFieldNames(QStringLiteral("NOME"));
    EXPECT_EQ(D.IndexName(), "");
    // "00" is the edited record, name "0" and value 0, so the pending edit was posted before the
    // sort. a3 precedes a-1 because equal names keep their append order, whatever VALOR holds.
    EXPECT_EQ(Rows(), (QStringList{"9", "00", "a3", "a-1", "A2", "b1"}));
}

TEST_F(ClientIndexes, UniqueRefusesDuplicates) {
    try {
        // Ignoring case, "b" and "B" collide, as do "A" and "a", so the index cannot be built over
        // the existing rows.
        D.AddIndex(QStringLiteral("U"), QStringLiteral("NOME"), {ixUnique}, QString(), QStringLiteral("NOME"));
        FAIL() << "duplicates under a unique index";
    } catch (const EDatabaseError& E) {
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Dados: Violação de chave: NOME="))) << Text(E.Message());
    }
    EXPECT_LT(D.IndexDefs()->IndexOf(QStringLiteral("U")), 0);  // nothing added
    // With VALOR added and case respected, the four keys b1, A2, a3 and B0 are distinct, so the
    // same index name can now be built.
    D.AddIndex(QStringLiteral("U"), QStringLiteral("NOME;VALOR"), {ixUnique});
    const int Before = D.ChangeCount();
    EXPECT_THROW(D.AppendRecord({"b", 1}), EDatabaseError);
    // The refused append has to be cancelled; after that neither the row count nor the change log
    // shows a trace of it.
    D.Cancel();
    EXPECT_EQ(D.RecordCount(), 4);
    EXPECT_EQ(D.ChangeCount(), Before);
    ASSERT_TRUE(D.Locate(QStringLiteral("NOME;VALOR"), QVariantList{"B", 0}));
    D.Edit();
    D.FieldByName(QStringLiteral("VALOR"))->SetAsInteger(1);
    D.Post();  // B1 differs from b1
    D.Edit();
    D.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("a"));
    D.FieldByName(QStringLiteral("VALOR"))->SetAsInteger(3);
    // The edited key a3 already belongs to another record, so Post raises. Cancel then restores
    // B1, the state after the last good Post.
    EXPECT_THROW(D.Post(), EDatabaseError);
    D.Cancel();
    EXPECT_EQ(D.FieldByName(QStringLiteral("NOME"))->AsString(), "B");
}

TEST_F(ClientIndexes, DeleteIndexAndDefinitions) {
    D.AddIndex(QStringLiteral("PorValor"), QStringLiteral("VALOR"));
    D.SetIndexName(QStringLiteral("PorValor"));
    // Deleting the index in use drops back to the append order. Its definition stays in IndexDefs
    // until Update re-reads the list from the indexes that exist.
    D.DeleteIndex(QStringLiteral("PorValor"));
    EXPECT_EQ(D.IndexName(), "");
    EXPECT_EQ(Rows(), (QStringList{"b1", "A2", "a3", "B0"}));
    EXPECT_GE(D.IndexDefs()->IndexOf(QStringLiteral("PorValor")), 0);
    D.IndexDefs()->Update();
    EXPECT_LT(D.IndexDefs()->IndexOf(QStringLiteral("PorValor")), 0);
    EXPECT_GE(D.IndexDefs()->IndexOf(QStringLiteral("CHANGEINDEX")), 0);
    // A definition not built is built when chosen.
    D.IndexDefs()->Add(QStringLiteral("PorValor2"), QStringLiteral("VALOR"), {ixDescending});
    D.SetIndexName(QStringLiteral("PorValor2"));
    EXPECT_EQ(Rows(), (QStringList{"a3", "A2", "b1", "B0"}));
    // A name with neither an index nor a definition raises, as does an index over an unknown
    // field.
    EXPECT_THROW(D.SetIndexName(QStringLiteral("Nenhum")), EDatabaseError);
    EXPECT_THROW(D.AddIndex(QStringLiteral("X"), QStringLiteral("NADA")), EDatabaseError);
}

TEST_F(ClientIndexes, ChangeIndexFollowsTheChanges) {
    // Without the merge all four rows would count as changed, and the index could not set the
    // edited ones apart.
    D.MergeChangeLog();
    ASSERT_TRUE(D.Locate(QStringLiteral("VALOR"), 1));
    D.Edit();
    D.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("c"));
    D.Post();
    D.SetIndexName(QStringLiteral("CHANGEINDEX"));
    // Unchanged rows come first in their own order, and changed ones follow in the order they were
    // changed. The edited b1, now c1, moves from the front to the end.
    EXPECT_EQ(Rows(), (QStringList{"A2", "a3", "B0", "c1"}));
    D.AppendRecord({"z", 5});
    ASSERT_TRUE(D.Locate(QStringLiteral("VALOR"), 2));
    D.Edit();
    D.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("y"));
    D.Post();
    // Record 2 was edited after the append of z5, so it comes last.
    EXPECT_EQ(Rows(), (QStringList{"a3", "B0", "c1", "z5", "y2"}));
}

// --- Keys and ranges -------------------------------------------------------------------------------------

class ClientKeys : public ::testing::Test {
protected:
    void SetUp() override {
        D.FieldDefs()->Add(QStringLiteral("GRUPO"), ftString, 5);
        D.FieldDefs()->Add(QStringLiteral("COD"), ftInteger);
        D.CreateDataSet();
        // Appended out of order on purpose. Under the index the rows read A1, A3, B1, B2, B5, C1,
        // the sequence that the key and range checks rely on.
        for (const auto& [G, C] : std::vector<std::pair<const char*, int>>{
                 {"B", 2}, {"A", 3}, {"B", 1}, {"C", 1}, {"A", 1}, {"B", 5}})
            D.AppendRecord({G, C});
        D.AddIndex(QStringLiteral("Chave"), QStringLiteral("GRUPO;COD"));
        D.SetIndexName(QStringLiteral("Chave"));
    }
    QString Here() {
        return D.FieldByName(QStringLiteral("GRUPO"))->AsString() + D.FieldByName(QStringLiteral("COD"))->AsString();
    }
    QStringList Rows() {
        QStringList Result;
        D.First();
        while (!D.Eof()) {
            Result << Here();
            D.Next();
        }
        D.First();
        return Result;
    }
    TClientDataSet D;
};

TEST_F(ClientKeys, FindAndGotoKeys) {
    EXPECT_TRUE(D.FindKey({"B", 5}));
    EXPECT_EQ(Here(), "B5");
    EXPECT_FALSE(D.FindKey({"B", 4}));
    EXPECT_EQ(Here(), "B5");  // not found: position kept
    // Fewer values than index fields compare the leading fields only, and the first match is
    // taken.
    EXPECT_TRUE(D.FindKey({"B"}));
    EXPECT_EQ(Here(), "B1");
    // There is no B3, so the cursor goes to the first key above it, B5. For "Z", above every key,
    // it stays on the last record.
    D.FindNearest({"B", 3});
    EXPECT_EQ(Here(), "B5");
    D.FindNearest({"Z"});
    EXPECT_EQ(Here(), "C1");

    // From here to GotoKey, field assignments fill the key buffer and not the current record.
    D.SetKey();
    EXPECT_EQ(D.State(), dsSetKey);
    D.FieldByName(QStringLiteral("GRUPO"))->SetAsString(QStringLiteral("A"));
    D.FieldByName(QStringLiteral("COD"))->SetAsInteger(3);
    EXPECT_EQ(D.KeyFieldCount(), 2);
    // Only GRUPO is compared now, so the search finds A1 even though the buffer still holds COD 3.
    D.SetKeyFieldCount(1);
    EXPECT_TRUE(D.GotoKey());
    EXPECT_EQ(D.State(), dsBrowse);
    EXPECT_EQ(Here(), "A1");
    D.EditKey();
    EXPECT_EQ(D.FieldByName(QStringLiteral("GRUPO"))->AsString(), "A");  // the buffer stays
    D.SetKeyFieldCount(2);
    // Exclusive means strictly after the key: an exact match on A3 is passed over for B1.
    D.SetKeyExclusive(true);
    D.GotoNearest();
    EXPECT_EQ(Here(), "B1");  // after A3

    D.SetIndexName(QString());
    // A key search needs an index to give the key fields, so SetKey raises without one.
    EXPECT_THROW(D.SetKey(), EDatabaseError);
}

TEST_F(ClientKeys, Ranges) {
    // Both ends are inclusive and only GRUPO is bounded, so every COD under B is inside.
    D.SetRange({"B"}, {"B"});
    EXPECT_TRUE(D.RangeActive());
    EXPECT_EQ(Rows(), (QStringList{"B1", "B2", "B5"}));
    D.AppendRecord({"B", 3});
    D.AppendRecord({"D", 3});  // outside: hidden
    EXPECT_EQ(Rows(), (QStringList{"B1", "B2", "B3", "B5"}));

    D.SetRangeStart();
    D.FieldByName(QStringLiteral("GRUPO"))->SetAsString(QStringLiteral("A"));
    D.FieldByName(QStringLiteral("COD"))->SetAsInteger(1);
    // Applies to the bound being set, here the start: A1 itself is left out and the range begins
    // at A3. The end bound is filled separately and stays inclusive, so B2 is in.
    D.SetKeyExclusive(true);
    D.SetRangeEnd();
    D.FieldByName(QStringLiteral("GRUPO"))->SetAsString(QStringLiteral("B"));
    D.FieldByName(QStringLiteral("COD"))->SetAsInteger(2);
    D.ApplyRange();
    EXPECT_EQ(Rows(), (QStringList{"A3", "B1", "B2"}));
    D.EditRangeEnd();
    D.FieldByName(QStringLiteral("GRUPO"))->SetAsString(QStringLiteral("C"));
    D.ApplyRange();  // up to C2: the COD bound stayed
    EXPECT_EQ(Rows(), (QStringList{"A3", "B1", "B2", "B3", "B5", "C1"}));
    D.CancelRange();
    EXPECT_FALSE(D.RangeActive());
    // The six original rows plus the two appended under the range. D3 was only hidden, not
    // refused.
    EXPECT_EQ(D.RecordCount(), 8);
}

TEST_F(ClientKeys, LocateOnTheIndexAndOff) {
    for (int Cod : {1, 2, 3, 5}) {
        SCOPED_TRACE(Cod);
        // GRUPO;COD are the fields of the current index. B3 is the one key missing, so the
        // expected result is false for 3 and true for the others.
        EXPECT_EQ(D.Locate(QStringLiteral("GRUPO;COD"), QVariantList{"B", Cod}), Cod != 3);
        if (Cod != 3) {
            EXPECT_EQ(Here(), QStringLiteral("B%1").arg(Cod));
        }
    }
    EXPECT_TRUE(D.Locate(QStringLiteral("GRUPO"), "c", {loCaseInsensitive}));
    EXPECT_EQ(Here(), "C1");
    // COD is not the leading field of the index, so the record has to be found without the key
    // order.
    EXPECT_TRUE(D.Locate(QStringLiteral("COD"), 5));
    EXPECT_EQ(Here(), "B5");
}

// --- Ordinal keys ----------------------------------------------------------------------------------------

// With OrdinalKeys texts order by UTF-16 code unit; without, as AnsiCompareStr does.
TEST(ClientDataSetOrdinalKeys, OrdersTextsByCodeUnitOnlyWhenOn) {
    struct TPair {
        const char* Low;  // lower of the two by code unit
        const char* High;
    };
    const TPair Pairs[] = {{"AB", "A_B"}, {"B", "a"}, {"f", "é"}, {"Z", "É"}, {"e", "é"}, {"É", "é"}};
    for (const TPair& P : Pairs) {
        const QString Low = QString::fromUtf8(P.Low);
        const QString High = QString::fromUtf8(P.High);
        SCOPED_TRACE(Text(Low + u' ' + High));
        // Guards the table itself: a pair entered the wrong way round would make the expectations
        // below meaningless.
        ASSERT_LT(Low.compare(High), 0);
        for (const bool Ordinal : {true, false}) {
            SCOPED_TRACE(Ordinal);
            TClientDataSet D;
            D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
            D.CreateDataSet();
            // The higher text goes in first, so finding the lower one in front proves a sort and
            // not just the append order.
            D.AppendRecord({High});
            D.AppendRecord({Low});
            D.SetOrdinalKeys(Ordinal);
            D.SetIndexFieldNames(QStringLiteral("NOME"));
            // With the switch off, the expected order is asked of AnsiCompareStr, so the test
            // holds whichever way it ranks the pair.
            const bool LowFirst = Ordinal || rtl::AnsiCompareStr(Low, High) < 0;
            D.First();
            EXPECT_EQ(D.FieldByName(QStringLiteral("NOME"))->AsString(), LowFirst ? Low : High);
            // The search must compare as the sort did. High is found at position 2 when Low
            // precedes it, otherwise at position 1.
            EXPECT_TRUE(D.FindKey({High}));
            EXPECT_EQ(D.RecNo(), LowFirst ? 2 : 1);
        }
    }
    // Pairs that the switch turns round.
    EXPECT_LT(rtl::AnsiCompareStr(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_LT(rtl::AnsiCompareStr(QString::fromUtf8("é"), QString::fromUtf8("É")), 0);
}

// Key search, ranges and Locate follow the ordinal order; switching re-sorts an open dataset and
// a clone takes the switch.
TEST(ClientDataSetOrdinalKeys, SearchRangesLocateAndSwitching) {
    TClientDataSet D;
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    D.FieldDefs()->Add(QStringLiteral("COD"), ftInteger);
    D.CreateDataSet();
    const char* Names[] = {"a", "Á", "Ab", "B", "A_", "AB", "b"};
    // COD records the append position, so "A_" is 5 and a found row can be identified by number.
    int Cod = 0;
    for (const char* N : Names)
        D.AppendRecord({QString::fromUtf8(N), ++Cod});
    const auto Rows = [](TClientDataSet& DS) {
        QStringList Result;
        for (DS.First(); !DS.Eof(); DS.Next())
            Result << DS.FieldByName(QStringLiteral("NOME"))->AsString();
        DS.First();
        return Result;
    };
    D.SetIndexFieldNames(QStringLiteral("NOME"));
    const QStringList Ansi = Rows(D);
    // The index is already in use, so switching has to re-sort the rows in place.
    D.SetOrdinalKeys(true);
    const QStringList Ordinal{"AB", "A_", "Ab", "B", "a", "b", QString::fromUtf8("Á")};
    EXPECT_EQ(Rows(D), Ordinal);
    EXPECT_NE(Ansi, Ordinal);

    D.FindNearest({"A`"});  // between "A_" and "Ab"
    EXPECT_EQ(D.FieldByName(QStringLiteral("NOME"))->AsString(), "Ab");
    EXPECT_TRUE(D.FindKey({QString::fromUtf8("Á")}));
    EXPECT_EQ(D.RecNo(), 7);
    EXPECT_TRUE(D.Locate(QStringLiteral("NOME"), "A_"));
    EXPECT_EQ(D.FieldByName(QStringLiteral("COD"))->AsInteger(), 5);
    // A prefix is one run in code-unit order: "A" gives "AB" first, "a" gives "a" (not "AB").
    EXPECT_TRUE(D.Locate(QStringLiteral("NOME"), "A", {loPartialKey}));
    EXPECT_EQ(D.FieldByName(QStringLiteral("NOME"))->AsString(), "AB");
    EXPECT_TRUE(D.Locate(QStringLiteral("NOME"), "a", {loPartialKey}));
    EXPECT_EQ(D.FieldByName(QStringLiteral("NOME"))->AsString(), "a");
    // "AC" would fall between "AB" and "A_", and no name starts with it, so a near position must
    // not count as a match.
    EXPECT_FALSE(D.Locate(QStringLiteral("NOME"), "AC", {loPartialKey}));

    // No row is exactly "A", yet every text starting with it sorts above it and below "B". The
    // lower-case names lie above "B" and stay out.
    D.SetRange({"A"}, {"B"});
    EXPECT_EQ(Rows(D), (QStringList{"AB", "A_", "Ab", "B"}));
    D.AppendRecord({"Az", 8});
    D.AppendRecord({"az", 9});  // outside the range
    EXPECT_EQ(Rows(D), (QStringList{"AB", "A_", "Ab", "Az", "B"}));
    D.CancelRange();

    TClientDataSet Clone;
    Clone.CloneCursor(&D, false, false);
    EXPECT_TRUE(Clone.OrdinalKeys());
    EXPECT_EQ(Rows(Clone), Rows(D));

    // Case-insensitive keys fold to lower case, then compare code units ('_' < 'b').
    D.SetIndexFieldNames(QStringLiteral("NOME:C;COD"));
    // Folded, Ab and AB are equal, so COD decides: 3 before 6. Likewise Az (8) comes before az
    // (9), and B (4) before b (7).
    EXPECT_EQ(Rows(D), (QStringList{"a", "A_", "Ab", "AB", "Az", "az", "B", "b", QString::fromUtf8("Á")}));

    D.SetIndexFieldNames(QStringLiteral("NOME"));
    D.SetOrdinalKeys(false);
    EXPECT_FALSE(Rows(D).startsWith(QStringLiteral("AB")));
}

// --- Cloned cursors --------------------------------------------------------------------------------------

TEST_F(ClientData, ClonesShareRowsAndLog) {
    D.AddIndex(QStringLiteral("PorNome"), QStringLiteral("NOME"));
    D.SetIndexName(QStringLiteral("PorNome"));
    D.SetFilter(QStringLiteral("ID > 1"));
    D.SetFiltered(true);

    TClientDataSet Same;
    // Without reset the clone takes over the index and the filter: record 1 is filtered out and
    // the others follow by name.
    Same.CloneCursor(&D, false);
    EXPECT_EQ(Same.IndexName(), "PorNome");
    EXPECT_TRUE(Same.Filtered());
    EXPECT_EQ(Ids(Same), (std::vector<int>{5, 2, 4, 3}));

    // Held by pointer so that this cursor can be destroyed while others still use the shared rows.
    auto Reset = std::make_unique<TClientDataSet>();
    Reset->CloneCursor(&D, true);
    EXPECT_EQ(Reset->IndexName(), "");
    EXPECT_FALSE(Reset->Filtered());
    EXPECT_EQ(Ids(*Reset), (std::vector<int>{1, 2, 3, 4, 5}));

    TClientDataSet Own;
    Own.SetIndexFieldNames(QStringLiteral("VALOR"));
    // The last argument makes the clone keep its own settings, so it stays ordered by VALOR and
    // does not take D's filter.
    Own.CloneCursor(&D, false, true);
    EXPECT_EQ(Own.IndexFieldNames(), "VALOR");
    EXPECT_FALSE(Own.Filtered());

    // Appended through one cursor, the row shows up in each of the others at the place its own
    // index gives it: first by name in D and first by VALOR in Own.
    Reset->AppendRecord({6, "aaa", 0.5});
    EXPECT_EQ(D.ChangeCount(), 1);
    EXPECT_EQ(Reset->ChangeCount(), 1);
    EXPECT_EQ(Ids(), (std::vector<int>{6, 5, 2, 4, 3}));
    EXPECT_EQ(Ids(Own), (std::vector<int>{6, 1, 2, 3, 4, 5}));
    Goto(3);
    D.Delete();
    EXPECT_EQ(Ids(*Reset), (std::vector<int>{1, 2, 4, 5, 6}));

    // Freeing or closing the source leaves the clones' data.
    D.Close();
    EXPECT_EQ(Ids(*Reset), (std::vector<int>{1, 2, 4, 5, 6}));
    Reset.reset();
    // The log outlives both the closed source and the freed clone: the insert of 6 and the delete
    // of 3. Cancelling through Same restores the rows seen by Own as well.
    EXPECT_EQ(Same.ChangeCount(), 2);
    Same.CancelUpdates();
    EXPECT_EQ(Ids(Own), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(ClientData, AnEditWhoseRecordAnotherCursorDeletesIsDropped) {
    D.SetLogChanges(false);  // the delete removes the row for good
    TClientDataSet Other;
    Other.CloneCursor(&D, true);
    ASSERT_TRUE(Other.Locate(QStringLiteral("ID"), 3));
    Other.Edit();
    Other.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("perdido"));
    Goto(4);
    D.Delete();  // another record: the edit goes on
    EXPECT_EQ(Other.State(), dsEdit);
    Goto(3);
    D.Delete();
    // The record under the edit no longer exists, so the cursor falls back to browsing and there
    // is nothing left to post.
    EXPECT_EQ(Other.State(), dsBrowse);
    EXPECT_EQ(Ids(Other), (std::vector<int>{1, 2, 5}));
    Other.First();
    // Makes sure that the dropped text did not end up in a neighbouring record.
    EXPECT_NE(Other.FieldByName(QStringLiteral("NOME"))->AsString(), "perdido");
}

TEST(ClientDataSetAggregates, NotSupported) {
    TClientDataSet D;
    // Asking for an aggregate raises instead of returning a value that could be taken for a real
    // total.
    EXPECT_THROW(D.GetAggregateValue(QStringLiteral("Total")), EDatabaseError);
}

}  // namespace
