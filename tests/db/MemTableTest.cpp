/*
 * Exercises the in-memory table through its public interface: building the structure, editing,
 * bookmarks, index orders, ranges, filters, searches and copying between tables. Most tests start
 * from the same six rows, loaded in CODIGO order, change the order or the visible set, and then
 * compare the codes met on a walk from First to Eof. That walk sees what the current index, range
 * and filter let through, so one helper checks all three. It also moves the cursor, so position
 * checks come before it or set the cursor again.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace {

QVariant Date(int Y, int M, int D) {
    return rtl::VarFromDateTime(
        rtl::EncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D)));
}

// Converts to UTF-8 std::string so that a failure message can stream the text readably.
std::string Text(const QString& S) {
    return S.toStdString();
}

// CODIGO, NOME, GRUPO, VALOR, DATA with nulls, mixed case and ties.
class MemTableData : public ::testing::Test {
protected:
    // The defs must exist before CreateTable, and the table must be open before rows are appended.
    // Codes equal the insertion position here, so an expected list also shows how far an order
    // departs from insertion. The repeated 9.5 (codes 2 and 6), the repeated date (1 and 5) and
    // "Ana"/"ana" (2 and 3) provide the ties, and one null sits in each of NOME, VALOR and DATA.
    void SetUp() override {
        T.SetName(QStringLiteral("Tabela"));
        T.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        T.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
        T.FieldDefs()->Add(QStringLiteral("GRUPO"), ftString, 10);
        T.FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
        T.FieldDefs()->Add(QStringLiteral("DATA"), ftDate);
        T.CreateTable();
        T.Open();
        const QVariant N = rtl::Null();
        T.AppendRecord({1, "bruno", "B", 10.0, Date(2024, 3, 1)});
        T.AppendRecord({2, "Ana", "A", 9.5, N});
        T.AppendRecord({3, "ana", "B", 100.0, Date(2023, 12, 31)});
        T.AppendRecord({4, "Zeca", "A", N, Date(2024, 1, 15)});
        T.AppendRecord({5, N, "B", -1.0, Date(2024, 3, 1)});
        T.AppendRecord({6, "carla", "A", 9.5, Date(2022, 6, 30)});
    }

    // CODIGO of the visible records in order, leaving the cursor on the first.
    std::vector<int> Codes() {
        std::vector<int> Result;
        T.First();
        while (!T.Eof()) {
            Result.push_back(T.FieldByName(QStringLiteral("CODIGO"))->AsInteger());
            T.Next();
        }
        T.First();
        return Result;
    }

    int Current() { return T.FieldByName(QStringLiteral("CODIGO"))->AsInteger(); }

    // ASSERT_TRUE returns from this helper only. A failed search is reported, but the calling test
    // goes on with the cursor wherever Locate left it. The search also sees only visible records,
    // so a target must be inside the current range and filter.
    void Goto(int Codigo) { ASSERT_TRUE(T.Locate(QStringLiteral("CODIGO"), Codigo)) << Codigo; }

    TkbmMemTable T;
};

// --- Structure -----------------------------------------------------------------------------------------

TEST(MemTableStructure, FromFieldDefsAndFromPersistentFields) {
    // CreateTable only prepares the structure; the table stays inactive until Open, which then
    // builds the fields from the defs and reports them as default fields.
    TkbmMemTable Defs;
    Defs.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Defs.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 25);
    Defs.CreateTable();
    EXPECT_FALSE(Defs.Active());
    Defs.Open();
    ASSERT_EQ(Defs.FieldCount(), 2);
    EXPECT_TRUE(Defs.DefaultFields());
    EXPECT_EQ(Defs.FieldByName(QStringLiteral("NOME"))->Size(), 25);

    // The reverse direction: fields attached by SetDataSet before CreateTable produce the defs,
    // with type and size taken from the field objects. The test can then read a value through its
    // own Nome pointer, because Open uses these fields instead of creating others.
    TkbmMemTable Persistent;
    auto* Id = new TIntegerField(&Persistent);
    Id->SetFieldName(QStringLiteral("ID"));
    Id->SetDataSet(&Persistent);
    auto* Nome = new TStringField(&Persistent);
    Nome->SetFieldName(QStringLiteral("NOME"));
    Nome->SetSize(40);
    Nome->SetDataSet(&Persistent);
    Persistent.CreateTable();
    ASSERT_EQ(Persistent.FieldDefs()->Count(), 2);
    EXPECT_EQ(Persistent.FieldDefs()->Items(0)->DataType(), ftInteger);
    EXPECT_EQ(Persistent.FieldDefs()->Items(1)->DataType(), ftString);
    EXPECT_EQ(Persistent.FieldDefs()->Items(1)->Size(), 40);
    Persistent.Open();
    EXPECT_FALSE(Persistent.DefaultFields());
    Persistent.AppendRecord({7, "sete"});
    EXPECT_EQ(Persistent.RecordCount(), 1);
    EXPECT_EQ(Nome->AsString(), "sete");

    // Opening without CreateTable takes the persistent fields too.
    TkbmMemTable Direct;
    auto* Valor = new TFloatField(&Direct);
    Valor->SetFieldName(QStringLiteral("VALOR"));
    Valor->SetDataSet(&Direct);
    Direct.Open();
    Direct.AppendRecord({1.5});
    EXPECT_DOUBLE_EQ(Valor->AsFloat(), 1.5);
}

// The refused CreateTable must leave all six rows in place. Close is what discards them, while the
// index definition stays and orders the rows added after reopening: "a" (8) comes before "b" (9).
TEST_F(MemTableData, CreateTableOnOpenTableRaisesAndCloseDropsRows) {
    T.AddIndex(QStringLiteral("PorNome"), QStringLiteral("NOME"));
    try {
        T.CreateTable();
        FAIL() << "CreateTable on an open table";
    } catch (const EDatabaseError& E) {
        EXPECT_TRUE(E.Message().contains(rtl::dbmsg::SDataSetOpen)) << Text(E.Message());
    }
    EXPECT_EQ(T.RecordCount(), 6);
    T.Close();
    T.Open();
    EXPECT_EQ(T.RecordCount(), 0);
    EXPECT_EQ(T.IndexDefs()->Count(), 1);  // definitions survive
    T.SetIndexName(QStringLiteral("PorNome"));
    T.AppendRecord({9, "b"});
    T.AppendRecord({8, "a"});
    EXPECT_EQ(Codes(), (std::vector<int>{8, 9}));
}

TEST_F(MemTableData, EmptyTableKeepsTheTableOpen) {
    T.SetIndexFieldNames(QStringLiteral("NOME"));
    const TBookmark Mark = T.GetBookmark();
    // The edit is left unposted on purpose: EmptyTable has to abandon it and return to dsBrowse,
    // not stay in edit state on a row that no longer exists.
    T.Edit();
    T.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("x"));
    T.EmptyTable();
    EXPECT_TRUE(T.Active());
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(T.RecordCount(), 0);
    EXPECT_TRUE(T.Eof());
    EXPECT_TRUE(T.IsEmpty());
    EXPECT_FALSE(T.BookmarkValid(Mark));
    T.AppendRecord({20, "z"});
    T.AppendRecord({21, "y"});
    // The index chosen before emptying is still current, so "y" (21) precedes "z" (20) although it
    // was added later.
    EXPECT_EQ(Codes(), (std::vector<int>{21, 20}));
    EXPECT_FALSE(T.BookmarkValid(Mark));  // new rows never take an old id
}

// --- Editing, ids and bookmarks --------------------------------------------------------------------------

TEST_F(MemTableData, EditsKeepIdsAndBookmarks) {
    std::vector<std::pair<int, TBookmark>> Marks;
    T.First();
    while (!T.Eof()) {
        Marks.emplace_back(Current(), T.GetBookmark());
        T.Next();
    }
    // Insert before the third record (insertion order).
    T.SetRecNo(3);
    T.Insert();
    T.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(7);
    T.Post();
    EXPECT_EQ(Current(), 7);
    EXPECT_EQ(T.RecNo(), 3);
    Marks.emplace_back(7, T.GetBookmark());
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 7, 3, 4, 5, 6}));

    // An edit and a delete follow the bookmarks being taken, so the loop below proves that neither
    // changes the identity of the other rows.
    Goto(4);
    T.Edit();
    T.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Zeca Editado"));
    T.Post();
    Goto(2);
    const TBookmark Deleted = T.GetBookmark();
    T.Delete();
    EXPECT_EQ(Current(), 7);  // the next record becomes current
    EXPECT_FALSE(T.BookmarkValid(Deleted));

    // Seven bookmarks are held, six from the first walk and one for the inserted row. Only the one
    // for code 2 is skipped, because its row was deleted.
    for (const auto& [Codigo, Mark] : Marks) {
        if (Codigo == 2)
            continue;
        ASSERT_TRUE(T.BookmarkValid(Mark)) << Codigo;
        T.GotoBookmark(Mark);
        EXPECT_EQ(Current(), Codigo);
    }
    Goto(4);
    EXPECT_EQ(T.FieldByName(QStringLiteral("NOME"))->AsString(), "Zeca Editado");
    EXPECT_EQ(T.RecordCount(), 6);
}

// A bookmark finds its row through the current view: not while a filter hides the row, again
// once it is shown, after its key moved it in the current index, and never once the rows are gone
// (new rows get new ids).
TEST_F(MemTableData, BookmarksFollowTheViewThroughFiltersIndexesAndEmptying) {
    T.SetIndexFieldNames(QStringLiteral("NOME"));
    std::vector<std::pair<int, TBookmark>> Marks;
    for (int Codigo = 1; Codigo <= 6; ++Codigo) {
        Goto(Codigo);
        Marks.emplace_back(Codigo, T.GetBookmark());
    }
    // Checks each saved bookmark against the codes expected to be visible: validity must equal
    // visibility, and a valid bookmark must land on its own row. The step name is traced because
    // the same assertions run after each change of the view.
    const auto Land = [&](const char* Step, const std::vector<int>& Visible) {
        SCOPED_TRACE(Step);
        for (const auto& [Codigo, Mark] : Marks) {
            const bool Shown = std::find(Visible.begin(), Visible.end(), Codigo) != Visible.end();
            ASSERT_EQ(T.BookmarkValid(Mark), Shown) << Codigo;
            if (Shown) {
                T.GotoBookmark(Mark);
                EXPECT_EQ(Current(), Codigo);
            }
        }
    };
    // Accepts even codes only, so 2, 4 and 6 remain visible while the bookmarks of 1, 3 and 5 must
    // be invalid for now.
    T.OnFilterRecord = [](TDataSet* DataSet, bool& Accept) {
        Accept = DataSet->FieldByName(QStringLiteral("CODIGO"))->AsInteger() % 2 == 0;
    };
    T.SetFiltered(true);
    Land("filtered", {2, 4, 6});
    // 4 ("Zeca") moves to the front of the name order; 6 is hidden by its new code.
    Goto(4);
    T.Edit();
    T.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Aaron"));
    T.Post();
    Goto(6);
    T.Edit();
    T.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(7);
    T.Post();
    // The sixth bookmark still belongs to the same row, which now carries code 7. Only the
    // expected code changes; the bookmark itself is not taken again.
    Marks[5].first = 7;
    Land("edited", {2, 4});
    T.SetFiltered(false);
    Land("unfiltered", {1, 2, 3, 4, 5, 7});
    T.SetIndexFieldNames(QString());
    Land("insertion order", {1, 2, 3, 4, 5, 7});
    T.EmptyTable();
    // Eight new rows outnumber the six old bookmarks. If ids started over after emptying, at least
    // some old bookmarks would find a new row and look valid.
    for (int i = 0; i < 8; ++i)
        T.AppendRecord({10 + i, "novo"});
    Land("emptied", {});
}

// --- Orders --------------------------------------------------------------------------------------------

TEST_F(MemTableData, SortOrders) {
    struct Case {
        const char* Fields;
        std::vector<int> Expected;
    };
    // Field text is a list separated by semicolons, each name with optional letters after a colon:
    // D for descending, C for ignoring case. Rows equal on all keys stay in creation order even
    // under a descending key, as "GRUPO:D;VALOR" shows: group B gives 5, 1, 3 by value, then group
    // A gives 4 (null) and the tied 2 and 6.
    const Case Cases[] = {
        {"NOME", {5, 3, 2, 1, 6, 4}},    // null first; lower case before upper case
        {"NOME:C", {5, 2, 3, 1, 6, 4}},  // "Ana" = "ana": creation order
        {"NOME:D", {4, 6, 1, 2, 3, 5}},  // descending reverses, nulls last
        {"CODIGO:D", {6, 5, 4, 3, 2, 1}},
        {"GRUPO;CODIGO:D", {6, 4, 2, 5, 3, 1}},  // second field descending inside the first
        {"GRUPO:D;VALOR", {5, 1, 3, 4, 2, 6}},
        {"VALOR", {4, 5, 2, 6, 1, 3}},            // numbers by value (10 < 100), null first
        {"DATA", {2, 6, 3, 4, 1, 5}},             // dates by value
        {"NOME:N;CODIGO:N", {5, 3, 2, 1, 6, 4}},  // N: no option
        {"", {1, 2, 3, 4, 5, 6}},                 // insertion order
    };
    for (const Case& C : Cases) {
        T.SetIndexFieldNames(QString::fromUtf8(C.Fields));
        EXPECT_EQ(Codes(), C.Expected) << C.Fields;
        EXPECT_EQ(T.IndexFieldNames(), QString::fromUtf8(C.Fields));
    }

    // Index options apply to both fields. Group B comes first with bruno, ana, null (1, 3, 5),
    // then group A with Zeca, carla, Ana (4, 6, 2). An index chosen by name leaves IndexFieldNames
    // empty.
    T.AddIndex(QStringLiteral("Desc"), QStringLiteral("GRUPO;NOME"), {ixDescending, ixCaseInsensitive});
    T.SetIndexName(QStringLiteral("Desc"));
    EXPECT_EQ(Codes(), (std::vector<int>{1, 3, 5, 4, 6, 2}));
    EXPECT_EQ(T.IndexFieldNames(), "");

    // The descending option covers CODIGO as well, so the two rows with 9.5 come out as 6, 2 and
    // not in creation order.
    T.SortOn(QStringLiteral("VALOR;CODIGO"), {ixDescending});
    EXPECT_EQ(Codes(), (std::vector<int>{3, 1, 6, 2, 5, 4}));
    EXPECT_EQ(T.IndexName(), "");
    // "Desc" is still the last definition, so the order made by SortOn has added none behind it.
    EXPECT_EQ(T.IndexDefs()->IndexOf(QStringLiteral("Desc")), T.IndexDefs()->Count() - 1);
}

TEST_F(MemTableData, IndexDefsAreFoundByFieldText) {
    T.AddIndex(QStringLiteral("IdxNome"), QStringLiteral("NOME;CODIGO"), {ixUnique});
    // Choosing fields that no definition covers adds one, with a name the table makes up. The
    // cases below therefore read that name from the definition instead of spelling it out.
    T.SetIndexFieldNames(QStringLiteral("GRUPO:N;CODIGO:N"));
    const TkbmIndexDefs* Defs = T.IndexDefs();
    ASSERT_EQ(Defs->Count(), 2);
    EXPECT_EQ(Defs->Items(0)->Name(), "IdxNome");
    EXPECT_EQ(Defs->Items(0)->Fields(), "NOME;CODIGO");
    EXPECT_TRUE(Defs->Items(0)->Options().Contains(ixUnique));
    EXPECT_EQ(Defs->Items(1)->Fields(), "GRUPO:N;CODIGO:N");

    struct Case {
        const char* Fields;
        QString Found;  // index name, "" for none
    };
    // A match compares parsed fields and options, not the raw text. "GRUPO;CODIGO" finds the index
    // stored as "GRUPO:N;CODIGO:N", while "NOME:D;CODIGO" finds nothing because its direction
    // differs.
    const Case Cases[] = {
        {"NOME;CODIGO", "IdxNome"},
        {"nome:N;codigo", "IdxNome"},  // names ignore case, N is no option
        {"NOME:D;CODIGO", ""},
        {"NOME", ""},  // the whole list must match
        {"GRUPO:N;CODIGO:N", Defs->Items(1)->Name()},
        {"GRUPO;CODIGO", Defs->Items(1)->Name()},
    };
    for (const Case& C : Cases) {
        const TkbmIndexDef* Def = Defs->FindIndexByFields(QString::fromUtf8(C.Fields));
        EXPECT_EQ(Def != nullptr ? Def->Name() : QString(), C.Found) << C.Fields;
    }

    // Setting the same fields again reuses the index.
    T.SetIndexFieldNames(QStringLiteral("NOME;CODIGO"));
    EXPECT_EQ(Defs->Count(), 2);
    EXPECT_EQ(Codes(), (std::vector<int>{5, 3, 2, 1, 6, 4}));

    // Four refusals: a name already used in another case, an unknown field, an unknown index name,
    // and an unknown field given as order. The count checked after them shows that no half-made
    // definition is left behind.
    EXPECT_THROW(T.AddIndex(QStringLiteral("idxnome"), QStringLiteral("CODIGO")), EDatabaseError);
    EXPECT_THROW(T.AddIndex(QStringLiteral("X"), QStringLiteral("NADA")), EDatabaseError);
    EXPECT_THROW(T.SetIndexName(QStringLiteral("NaoExiste")), EDatabaseError);
    EXPECT_THROW(T.SetIndexFieldNames(QStringLiteral("NADA")), EDatabaseError);
    EXPECT_EQ(Defs->Count(), 2);

    T.DeleteIndex(QStringLiteral("IdxNome"));  // current: back to insertion order
    EXPECT_EQ(T.IndexFieldNames(), "");
    EXPECT_EQ(Codes(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Defs->IndexOf(QStringLiteral("IdxNome")), -1);
    EXPECT_THROW(T.DeleteIndex(QStringLiteral("IdxNome")), EDatabaseError);
}

TEST_F(MemTableData, ChangingTheOrderKeepsTheCurrentRecord) {
    T.AddIndex(QStringLiteral("PorValor"), QStringLiteral("VALOR"));
    Goto(3);
    // The empty entry switches back to insertion order, which must keep the current record just as
    // an index does.
    const char* Orders[] = {"NOME", "CODIGO:D", "", "GRUPO;DATA"};
    for (const char* Order : Orders) {
        T.SetIndexFieldNames(QString::fromUtf8(Order));
        EXPECT_EQ(Current(), 3) << Order;
    }
    T.SetIndexName(QStringLiteral("PorValor"));
    EXPECT_EQ(Current(), 3);
    // By VALOR the order is 4, 5, 2, 6, 1, 3, so code 3 is the sixth record; by NOME:D it is 4, 6,
    // 1, 2, 3, 5, which makes it the fifth.
    EXPECT_EQ(T.RecNo(), 6);
    T.SortOn(QStringLiteral("NOME:D"));
    EXPECT_EQ(Current(), 3);
    EXPECT_EQ(T.RecNo(), 5);

    // Bookmarks outlive order changes.
    Goto(6);
    const TBookmark Mark = T.GetBookmark();
    T.SetIndexFieldNames(QStringLiteral("DATA"));
    T.First();
    T.GotoBookmark(Mark);
    EXPECT_EQ(Current(), 6);
    EXPECT_EQ(T.RecNo(), 2);
}

TEST_F(MemTableData, IndexesAreMaintainedOnPostAndDelete) {
    // Sets up the kinds of index that are treated differently on a change: two named ones kept up
    // to date even when not current, one marked ixNonMaintained, and one created from field names
    // that is only followed while it is current.
    T.AddIndex(QStringLiteral("PorNome"), QStringLiteral("NOME:C"));
    T.AddIndex(QStringLiteral("PorValor"), QStringLiteral("VALOR:D"));
    T.AddIndex(QStringLiteral("Tardio"), QStringLiteral("GRUPO;CODIGO"), {ixNonMaintained});
    T.SetIndexFieldNames(QStringLiteral("CODIGO:D"));  // left behind: kept only while current
    T.SetIndexName(QStringLiteral("PorNome"));
    // A new record goes to its place and stays current.
    T.Append();
    T.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(7);
    T.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("BETO"));
    T.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(50);
    T.Post();
    EXPECT_EQ(Current(), 7);
    // Ignoring case, BETO falls between ana and bruno, so the order is 5, 2, 3, 7, 1, 6, 4 and the
    // new record is the fourth.
    EXPECT_EQ(T.RecNo(), 4);
    // Editing the key moves the record (AutoReposition).
    Goto(2);
    T.Edit();
    T.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Zz"));
    T.Post();
    EXPECT_EQ(Current(), 2);
    // "Zz" sorts after "Zeca", so the edited record moves from the second place to the last, and
    // the cursor goes with it.
    EXPECT_EQ(T.RecNo(), 7);
    Goto(1);
    T.Delete();
    EXPECT_EQ(Codes(), (std::vector<int>{5, 3, 7, 6, 4, 2}));
    // The other index followed every change.
    T.SetIndexName(QStringLiteral("PorValor"));
    // Values descend as 100, 50, 9.5, 9.5, -1, null. Record 7 is present and record 1 is gone,
    // though both changes were made while another index was current.
    EXPECT_EQ(Codes(), (std::vector<int>{3, 7, 2, 6, 5, 4}));
    // Indexes not kept up to date are rebuilt when chosen again.
    T.SetIndexFieldNames(QStringLiteral("CODIGO:D"));
    EXPECT_EQ(Codes(), (std::vector<int>{7, 6, 5, 4, 3, 2}));
    T.SetIndexName(QStringLiteral("Tardio"));
    EXPECT_EQ(Codes(), (std::vector<int>{7, 2, 4, 6, 3, 5}));  // 7 has no GRUPO
    T.SetIndexName(QStringLiteral("PorValor"));

    // Without AutoReposition the cursor stays where the record was posted.
    T.SetAutoReposition(false);
    // Code 3 leads this order with 100. Its new value 0 places it between 9.5 and -1, so the
    // cursor, staying at position 1, now shows code 7.
    Goto(3);
    ASSERT_EQ(T.RecNo(), 1);
    T.Edit();
    T.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(0);
    T.Post();
    EXPECT_EQ(T.RecNo(), 1);
    EXPECT_EQ(Current(), 7);
    EXPECT_EQ(Codes(), (std::vector<int>{7, 2, 6, 3, 5, 4}));
}

TEST_F(MemTableData, UniqueIndexRefusesDuplicateKeys) {
    T.AddIndex(QStringLiteral("Chave"), QStringLiteral("GRUPO;CODIGO"), {ixUnique});
    // The unique index is deliberately not the current one: its keys must be checked on Post
    // whatever order is shown.
    T.SetIndexFieldNames(QStringLiteral("NOME"));
    T.Append();
    T.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(3);
    T.FieldByName(QStringLiteral("GRUPO"))->SetAsString(QStringLiteral("B"));
    try {
        T.Post();
        FAIL() << "duplicate key posted";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Tabela: Violação de chave: GRUPO=B, CODIGO=3"));
    }
    // A refused Post keeps the new record in insert state with its values, so the group can be
    // corrected and posted again without retyping the rest.
    EXPECT_EQ(T.State(), dsInsert);
    T.FieldByName(QStringLiteral("GRUPO"))->SetAsString(QStringLiteral("A"));
    T.Post();  // (A, 3) is free
    EXPECT_EQ(T.RecordCount(), 7);

    // Editing a record keeps its own key; taking another's is refused and changes nothing.
    Goto(1);
    T.Edit();
    T.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Bruno"));
    T.Post();
    T.Edit();
    T.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(5);
    EXPECT_THROW(T.Post(), EDatabaseError);
    T.Cancel();
    EXPECT_EQ(Current(), 1);
    T.SetIndexName(QStringLiteral("Chave"));
    EXPECT_EQ(Codes(), (std::vector<int>{2, 3, 4, 6, 1, 3, 5}));

    // A unique index over existing duplicates is refused.
    EXPECT_THROW(T.AddIndex(QStringLiteral("PorValor"), QStringLiteral("VALOR"), {ixPrimary}),
                 EDatabaseError);
    EXPECT_EQ(T.IndexDefs()->IndexOf(QStringLiteral("PorValor")), -1);
}

// --- Ranges and filters ----------------------------------------------------------------------------------

TEST_F(MemTableData, Ranges) {
    struct Case {
        const char* Index;
        QVariantList Start, End;
        std::vector<int> Expected;
    };
    // Both bounds are inclusive and are compared as whole keys in index order, not field by field.
    // From (A, 4) to (B, 3) the range takes (A, 4), (A, 6), (B, 1) and (B, 3), though 6 and 1 lie
    // outside 3 to 4 on their own. A range with no matching key is simply empty.
    const Case Cases[] = {
        {"CODIGO", {2}, {4}, {2, 3, 4}},
        {"GRUPO;CODIGO", {"A"}, {"A"}, {2, 4, 6}},           // fewer values: leading field only
        {"GRUPO;CODIGO", {"A", 4}, {"B", 3}, {4, 6, 1, 3}},  // whole key between the bounds
        {"CODIGO:D", {5}, {2}, {5, 4, 3, 2}},                // bounds in index order
        {"VALOR", {rtl::Null()}, {9.5}, {4, 5, 2, 6}},       // null sorts first
        {"NOME:C", {"ANA"}, {"BRUNO"}, {2, 3, 1}},
        {"CODIGO", {7}, {9}, {}},
    };
    for (const Case& C : Cases) {
        T.SetIndexFieldNames(QString::fromUtf8(C.Index));
        T.Last();
        T.SetRange(C.Start, C.End);
        EXPECT_TRUE(T.RangeActive());
        const std::vector<int> Got = Codes();
        EXPECT_EQ(Got, C.Expected) << C.Index;
        T.CancelRange();
        EXPECT_EQ(T.RecordCount(), 6) << C.Index;
    }

    // SetRange goes to the first record of the range.
    T.SetIndexFieldNames(QStringLiteral("CODIGO"));
    // Starting from the last record shows that SetRange itself moves the cursor to the first
    // record of the range.
    T.Last();
    T.SetRange({3}, {5});
    EXPECT_EQ(Current(), 3);
    EXPECT_TRUE(T.Bof());
    EXPECT_EQ(T.RecordCount(), 3);
    // A record posted outside the range leaves the view.
    T.Edit();
    T.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(30);
    T.Post();
    EXPECT_EQ(T.RecordCount(), 2);
    T.CancelRange();
    EXPECT_EQ(Current(), 1);
    EXPECT_EQ(T.RecordCount(), 6);

    // Named fields need no index; switching the index keeps the range.
    T.SetIndexFieldNames(QString());
    T.SetRange(QStringLiteral("GRUPO"), {"B"}, {"B"});
    EXPECT_EQ(Codes(), (std::vector<int>{1, 30, 5}));
    T.SetIndexFieldNames(QStringLiteral("CODIGO:D"));
    EXPECT_EQ(Codes(), (std::vector<int>{30, 5, 1}));
    T.CancelRange();
    // Plain names leading the current index take its order (descending here).
    T.SetRange(QStringLiteral("codigo"), {5}, {2});
    EXPECT_EQ(Codes(), (std::vector<int>{5, 4, 2}));
    T.CancelRange();

    T.SetIndexFieldNames(QString());
    // Without field names the bounds refer to the current index; insertion order has no key fields
    // to compare them with, so the call is refused.
    EXPECT_THROW(T.SetRange({1}, {2}), EDatabaseError);
}

TEST_F(MemTableData, Filters) {
    T.SetIndexFieldNames(QStringLiteral("CODIGO:D"));
    T.OnFilterRecord = [](TDataSet* DataSet, bool& Accept) {
        Accept = DataSet->FieldByName(QStringLiteral("CODIGO"))->AsInteger() % 2 == 0;
    };
    T.SetFiltered(true);
    EXPECT_EQ(Codes(), (std::vector<int>{6, 4, 2}));
    T.AppendRecord({9, "nove"});  // rejected by the filter: stored, not shown
    EXPECT_EQ(T.RecordCount(), 3);
    T.AppendRecord({8, "oito"});
    // The accepted record becomes current, and it takes the first place because the order is by
    // descending code.
    EXPECT_EQ(Current(), 8);
    EXPECT_EQ(Codes(), (std::vector<int>{8, 6, 4, 2}));

    // The event is cleared so that only the expression decides. Filtering stays on, so the new
    // text takes effect at once. Code 4 fails on its null VALOR, and the appended 8 and 9 have no
    // GRUPO.
    T.OnFilterRecord = TFilterRecordEvent();
    T.SetFilter(QStringLiteral("GRUPO = 'A' and VALOR > 9"));
    EXPECT_EQ(Codes(), (std::vector<int>{6, 2}));
    T.SetFiltered(false);
    EXPECT_EQ(Codes(), (std::vector<int>{9, 8, 6, 5, 4, 3, 2, 1}));
}

// --- Locate ----------------------------------------------------------------------------------------------

TEST_F(MemTableData, LocateWithAndWithoutIndex) {
    struct Case {
        const char* Fields;
        QVariant Values;
        TLocateOptions Options;
        const char* Index;  // an index the search may use
        int Expected;       // CODIGO found, 0 for none
    };
    // Expected is the first match in view order, and the cases are chosen so that insertion order
    // and the named index give the same one. For VALOR 9.5, the tied rows 2 and 6 keep creation
    // order even under VALOR:D, so 2 is found both ways.
    const Case Cases[] = {
        {"CODIGO", 4, {}, "CODIGO", 4},
        {"CODIGO", "4", {}, "CODIGO:D", 4},  // text converts to the field's kind
        {"CODIGO", 99, {}, "CODIGO", 0},
        {"NOME", "ana", {}, "NOME", 3},
        {"NOME", "ANA", {}, "NOME", 0},
        {"NOME", "ANA", {loCaseInsensitive}, "NOME:C", 2},
        {"NOME", "an", {loPartialKey}, "NOME", 3},  // case kept: "Ana" does not match
        {"NOME", "A", {loPartialKey}, "NOME", 2},
        {"NOME", "AN", {loPartialKey, loCaseInsensitive}, "NOME:C", 2},
        {"NOME", "ca", {loPartialKey, loCaseInsensitive}, "NOME:C;CODIGO", 6},
        {"NOME", "ANA", {loCaseInsensitive}, "NOME:D", 2},  // options differ from the index: scan
        {"NOME", rtl::Null(), {}, "NOME", 5},
        {"GRUPO;VALOR", rtl::VarArrayOf({"A", 9.5}), {}, "GRUPO;VALOR", 2},
        {"GRUPO;CODIGO", rtl::VarArrayOf({"B", 3}), {}, "GRUPO;CODIGO:D", 3},
        {"GRUPO;CODIGO", rtl::VarArrayOf({"B", 2}), {}, "GRUPO;CODIGO", 0},
        {"CODIGO;GRUPO", rtl::VarArrayOf({3, "B"}), {}, "GRUPO;CODIGO", 3},  // not leading: scan
        {"DATA", Date(2024, 3, 1), {}, "DATA", 1},
        {"VALOR", 9.5, {}, "VALOR:D", 2},
        {"VALOR", 9.5, {}, "GRUPO", 2},
    };
    for (const Case& C : Cases) {
        // Each case runs once in insertion order and once under its index, so a search that can
        // use the index must agree with one that cannot. Last moves the cursor away beforehand,
        // and a failed search must leave it on that record.
        for (const QString& Order : {QString(), QString::fromUtf8(C.Index)}) {
            T.SetIndexFieldNames(Order);
            T.Last();
            const int Before = Current();
            const bool Found = T.Locate(QString::fromUtf8(C.Fields), C.Values, C.Options);
            EXPECT_EQ(Found, C.Expected != 0) << C.Fields << " order " << Text(Order);
            EXPECT_EQ(Current(), Found ? C.Expected : Before) << C.Fields << " order " << Text(Order);
        }
    }

    // Only visible records are found.
    T.SetIndexFieldNames(QStringLiteral("CODIGO"));
    // Code 4 exists in the table but lies outside the range, so Locate must not reach it.
    T.SetRange({1}, {3});
    EXPECT_FALSE(T.Locate(QStringLiteral("CODIGO"), 4));
    EXPECT_TRUE(T.Locate(QStringLiteral("CODIGO"), 3));
    EXPECT_EQ(T.Lookup(QStringLiteral("CODIGO"), 2, QStringLiteral("NOME")).toString(), "Ana");
}

// --- Copying ---------------------------------------------------------------------------------------------

TEST_F(MemTableData, LoadFromDataSet) {
    Goto(4);
    TkbmMemTable Copy;
    // Both indexes are added before the table has any fields, so their field names cannot be
    // checked yet. Loading the structure settles it: PorValor is kept and usable, the other is
    // dropped.
    Copy.AddIndex(QStringLiteral("PorValor"), QStringLiteral("VALOR"));
    Copy.AddIndex(QStringLiteral("Sobra"), QStringLiteral("INEXISTENTE"));
    Copy.LoadFromDataSet(&T, true);
    EXPECT_EQ(Current(), 4);  // the source's position is kept
    ASSERT_TRUE(Copy.Active());
    ASSERT_EQ(Copy.FieldDefs()->Count(), 5);
    EXPECT_EQ(Copy.FieldDefs()->Items(1)->Name(), "NOME");
    EXPECT_EQ(Copy.FieldDefs()->Items(1)->Size(), 30);
    EXPECT_EQ(Copy.FieldDefs()->Items(4)->DataType(), ftDate);
    EXPECT_EQ(Copy.RecordCount(), 6);
    EXPECT_EQ(Copy.IndexDefs()->Count(), 1);  // the index over a missing field went
    Copy.SetIndexName(QStringLiteral("PorValor"));
    std::vector<int> Got;
    // Walks the copy by hand because Codes reads the fixture's own table.
    for (Copy.First(); !Copy.Eof(); Copy.Next())
        Got.push_back(Copy.FieldByName(QStringLiteral("CODIGO"))->AsInteger());
    EXPECT_EQ(Got, (std::vector<int>{4, 5, 2, 6, 1, 3}));
    ASSERT_TRUE(Copy.Locate(QStringLiteral("CODIGO"), 5));
    EXPECT_TRUE(Copy.FieldByName(QStringLiteral("NOME"))->IsNull());
    EXPECT_EQ(Copy.FieldByName(QStringLiteral("DATA"))->AsDateTime().Value,
              rtl::EncodeDate(2024, 3, 1).Value);

    // Into an existing structure: fields matched by name, the rest left null; rows appended.
    TkbmMemTable Part;
    Part.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
    Part.FieldDefs()->Add(QStringLiteral("EXTRA"), ftInteger);
    Part.CreateTable();
    Part.Open();
    Part.AppendRecord({"primeiro", 1});
    // Loading takes only what the source shows. The filter leaves Ana, Zeca and carla, which join
    // the one row already present to make four.
    T.SetFilter(QStringLiteral("GRUPO = 'A'"));
    T.SetFiltered(true);
    Part.LoadFromDataSet(&T, false);
    EXPECT_EQ(Part.RecordCount(), 4);
    QStringList Names;
    for (Part.First(); !Part.Eof(); Part.Next())
        Names << Part.FieldByName(QStringLiteral("NOME"))->AsString() + QLatin1Char('/') +
                     QString::number(Part.FieldByName(QStringLiteral("EXTRA"))->IsNull() ? -1 : 1);
    EXPECT_EQ(Names.join(QLatin1Char(',')), "primeiro/1,Ana/-1,Zeca/-1,carla/-1");

    // A new structure replaces the old one and its rows; rows come in the source's order.
    Part.LoadFromDataSet(&Copy, true);
    EXPECT_EQ(Part.FieldCount(), 5);
    EXPECT_EQ(Part.FindField(QStringLiteral("EXTRA")), nullptr);
    EXPECT_EQ(Part.RecordCount(), 6);
    EXPECT_EQ(Part.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 4);
}

}  // namespace
