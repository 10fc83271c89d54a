// The record cursor over a definition's results: the selections' datasets (opened here with
// hand-written SQL on SQLite, as a run leaves them), the data model's cursor, or nothing.
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "tests/query/QueryFixture.h"
#include "tests/support/TestUtil.h"

namespace {

// Two selections: Step_1 on the definition's dataset (3 clients), Q2 on the dataset of its name
// beside it (2 orders, one text field a memo).
struct TRunDefinition {
    // Declared first, so it is destroyed last: C, which refers to Main, is gone before the owner
    // of the connection and the queries is.
    TComponent Owner;
    TFDConnection* Con = new TFDConnection(&Owner);
    TFDQuery* Main = new TFDQuery(&Owner);
    TFDQuery* Q2Data = new TFDQuery(&Owner);
    TClientDefinition C;

    TRunDefinition() {
        const QString File = testutil::TempPath(QStringLiteral("cursor.db"));
        // The tests that build this struct use one path, and create table would fail on a database
        // that already holds CLI and PED.
        QFile::remove(File);
        Con->Params()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + File);
        Con->Open();
        // GRANDE of the first row is beyond the 32-bit limit of 2147483647, so only a 64-bit read
        // can give it back.
        for (const char* Sql :
             {"create table CLI (CODIGO integer, NOME varchar(30), GRANDE bigint)",
              "insert into CLI values (1, 'Ana', 5000000000)", "insert into CLI values (2, 'Bia', 7)",
              "insert into CLI values (3, 'Caio', 8)", "create table PED (NUMERO integer, OBS text)",
              "insert into PED values (10, 'primeiro')", "insert into PED values (11, 'segundo')"}) {
            Con->ExecSQL(QString::fromLatin1(Sql));
        }
        Main->SetName(QStringLiteral("Main"));
        Q2Data->SetName(QStringLiteral("Q2"));
        Main->SetConnection(Con);
        Q2Data->SetConnection(Con);
        C.Def.SetDataQuery(Main);
        // The definition already has the selection that reads Main, at index 0, so Q2 becomes
        // index 1.
        C.Def.AddQuery(QStringLiteral("Q2"));
        Main->SQL()->SetText(QStringLiteral("select CODIGO, NOME, GRANDE from CLI order by CODIGO"));
        Main->Open();
        Q2Data->SQL()->SetText(QStringLiteral("select NUMERO, OBS from PED order by NUMERO"));
        Q2Data->Open();
    }
};

TEST(RecordCursor, QueryModeReadsEachSelectionAndMovesTheMainDataset) {
    TRunDefinition R;
    TnpqPowerQuery& Def = R.C.Def;
    // Asserted, not just expected, because the reads of selection 1 further down depend on this
    // match by name.
    ASSERT_EQ(Def.Queries(1)->GetDataQuery(), R.Q2Data);
    EXPECT_EQ(Def.TabCount(), 2);
    EXPECT_EQ(Def.TabFieldCount(0), 3);
    EXPECT_EQ(Def.TabFieldCount(1), 2);
    EXPECT_EQ(Def.TabRecordCount(), 3);
    EXPECT_TRUE(Def.TabIsSelect(0));

    EXPECT_EQ(S(Def.TabAsString(0, 1)), "Ana");
    EXPECT_EQ(Def.TabAsInt64(0, 2), 5000000000LL);
    EXPECT_EQ(Def.TabAsInteger(1, 0), 10);
    // The 64-bit read does not widen: CODIGO is a plain integer and raises, while the bigint
    // GRANDE is accepted.
    EXPECT_THROW(Def.TabAsInt64(0, 0), EnpqError);
    EXPECT_TRUE(Def.TabBof());
    Def.TabNext();
    EXPECT_EQ(S(Def.TabAsString(0, 1)), "Bia");
    // Moves act on the definition's dataset only.
    EXPECT_EQ(Def.TabAsInteger(1, 0), 10);
    Def.TabLast();
    EXPECT_EQ(Def.TabAsFloat(0, 0), 3.0);
    // The cursor is on record 3 of 3, so this step finds no further record and Eof turns true.
    Def.TabNext();
    EXPECT_TRUE(Def.TabEof());
    Def.TabPrior();
    Def.TabFirst();
    EXPECT_EQ(Def.TabAsInteger(0, 0), 1);

    // TabIsSelect goes by the selection's type, not by its dataset: Q2Data stays open and the
    // answer still turns false.
    Def.Queries(1)->SetSelectType(npqsSubQuery);
    EXPECT_FALSE(Def.TabIsSelect(1));
}

TEST(RecordCursor, FieldNamesResolveToSelectionAndField) {
    TRunDefinition R;
    TnpqPowerQuery& Def = R.C.Def;
    // With errors off, a name that does not resolve is reported through -1 in the outputs instead
    // of an exception.
    Def.ShowError = false;
    // A name without a qualifier gives selection 0, and case is ignored. An unknown selection
    // gives -1 for both outputs, but an unknown field keeps the selection that was found: Q2.NADA
    // gives 1 and -1.
    const struct {
        const char* Name;
        SmallInt Tab;
        SmallInt Fld;
    } Cases[] = {{"q2.NUMERO", 1, 0}, {"NOME", 0, 1},     {"nome", 0, 1}, {"Step_1.GRANDE", 0, 2},
                 {"Zz.NOME", -1, -1}, {"Q2.NADA", 1, -1}, {"NADA", 0, -1}};
    for (const auto& K : Cases) {
        // Starting from 9, a value no case expects, shows that both outputs are written even when
        // the lookup fails.
        SmallInt Tab = 9;
        SmallInt Fld = 9;
        Def.TabFieldIndex(QString::fromLatin1(K.Name), Tab, Fld);
        EXPECT_EQ(Tab, K.Tab) << K.Name;
        EXPECT_EQ(Fld, K.Fld) << K.Name;
    }
    // None of the names looked up so far leads to the memo field, so the flag is still down.
    EXPECT_FALSE(Def.fHasMemoField);

    SmallInt Tab = 0;
    SmallInt Fld = 0;
    Def.TabFieldIndex(QStringLiteral("Q2.OBS"), Tab, Fld);
    EXPECT_EQ(Def.TabDataType(Tab, Fld), ftWideMemo);
    EXPECT_TRUE(Def.fHasMemoField);
    // The flag is sticky: resolving a plain text field afterwards does not lower it again.
    Def.TabFieldIndex(QStringLiteral("NOME"), Tab, Fld);
    EXPECT_TRUE(Def.fHasMemoField);

    Def.ShowError = true;
    EXPECT_EQ(ErrorOf([&] { Def.TabFieldIndex(QStringLiteral("Zz.NOME"), Tab, Fld); }),
              "Erro: Seleção [Zz] não existe");
}

TEST(RecordCursor, OnlyDllModeAnswersNothingButFieldsStillRead) {
    TRunDefinition R;
    TnpqPowerQuery& Def = R.C.Def;
    // The datasets stay open and filled, so the empty answers below come from the mode and not
    // from a lack of data.
    Def.SetUseTable(nrwOnlyDLL);
    EXPECT_EQ(Def.TabCount(), 0);
    EXPECT_EQ(Def.TabFieldCount(0), 0);
    EXPECT_EQ(Def.TabRecordCount(), 0);
    EXPECT_EQ(S(Def.TabAsString(0, 1)), "");
    EXPECT_EQ(Def.TabAsInteger(0, 0), 0);
    EXPECT_EQ(Def.TabAsInt64(0, 2), 0);
    EXPECT_EQ(Def.TabAsFloat(0, 0), 0.0);
    // Field 1 of selection 1 is the memo, reported as ftWideMemo in query mode; here the type
    // falls back to ftString.
    EXPECT_EQ(Def.TabDataType(1, 1), ftString);
    EXPECT_TRUE(Def.TabIsSelect(1));
    // Neither end is reported in this mode, even though Main stands on its first record.
    EXPECT_FALSE(Def.TabEof());
    EXPECT_FALSE(Def.TabBof());
    SmallInt Tab = 0;
    SmallInt Fld = 0;
    Def.TabFieldIndex(QStringLiteral("NOME"), Tab, Fld);
    EXPECT_EQ(Tab, -1);
    EXPECT_EQ(Fld, -1);
    // Moves are ignored too: back in query mode the cursor still reads CODIGO 1, where an
    // effective TabLast would have left it on 3.
    Def.TabNext();
    Def.TabLast();
    Def.SetUseTable(nrwQuery);
    EXPECT_EQ(Def.TabAsInteger(0, 0), 1);
    Def.SetUseTable(nrwOnlyDLL);
    // TabField hands out the dataset's own field, so its value is readable even in the mode where
    // TabAsString gives an empty text.
    EXPECT_EQ(S(Def.TabField(0, 1)->AsString()), "Ana");
}

// A data model that serves its own cursor and notes the calls.
class TCursorModel : public TnpqModel {
    TARNEX_CLASS(TCursorModel, TnpqModel)
public:
    QStringList Calls;
    // Const, so it cannot go through Note, and its call is missing from the expected log.
    Integer GetTableCount() const override { return 7; }
    Integer TabFieldCount(Integer T) override { return Note("FieldCount", T, 0, 4); }
    // The result encodes both arguments, so swapped ones would show: table 1, field 2 gives 12,
    // while 2 and 1 would give 21.
    QString TabAsString(Integer T, Integer F) override {
        return QString::number(Note("AsString", T, F, T * 10 + F));
    }
    Integer TabAsInteger(Integer T, Integer F) override { return Note("AsInteger", T, F, 42); }
    TFieldType TabDataType(Integer T, Integer F) override {
        Note("DataType", T, F, 0);
        return F == 3 ? ftMemo : ftInteger;
    }
    // Field 3 for MEMO is the one TabDataType calls a memo; other names get field 1, an integer.
    void TabFieldIndex(const QString& Name, SmallInt& T, SmallInt& F) override {
        Calls << QStringLiteral("FieldIndex ") + Name;
        T = 2;
        F = Name == QLatin1String("MEMO") ? 3 : 1;
    }
    bool TabEof() override { return Note("Eof", 0, 0, 1) != 0; }
    void TabNext() override { Note("Next", 0, 0, 0); }
    void TabFirst() override { Note("First", 0, 0, 0); }
    Integer TabRecordCount() override { return Note("RecordCount", 0, 0, 12); }

private:
    // Logs the call and passes Result through, so an override can record and answer in one
    // expression. TabAsInteger(0, 1) adds "AsInteger 0,1" and returns 42.
    Integer Note(const char* What, Integer T, Integer F, Integer Result) {
        Calls << QStringLiteral("%1 %2,%3").arg(QString::fromLatin1(What)).arg(T).arg(F);
        return Result;
    }
};

TARNEX_IMPLEMENT_CLASS(TCursorModel) {}

TEST(RecordCursor, CursorModeAsksTheDataModel) {
    TCursorModel Model;
    TnpqPowerQuery Def;
    Def.SetUseTable(nrwCursor);
    // Cursor mode depends on a data model, and asking for the count without one raises.
    EXPECT_EQ(ErrorOf([&] { Def.TabCount(); }), "Erro: A propriedade de DataModel de  não foi atribuída");
    Def.SetDataModel(&Model);
    EXPECT_EQ(Def.TabCount(), 7);
    EXPECT_EQ(Def.TabFieldCount(2), 4);
    EXPECT_EQ(S(Def.TabAsString(1, 2)), "12");
    EXPECT_EQ(Def.TabAsInteger(0, 1), 42);
    EXPECT_TRUE(Def.TabEof());
    Def.TabNext();
    Def.TabFirst();
    EXPECT_EQ(Def.TabRecordCount(), 12);
    // Answered without asking the model: the log below has nothing between RecordCount and the
    // first FieldIndex.
    EXPECT_TRUE(Def.TabIsSelect(5));
    SmallInt Tab = 0;
    SmallInt Fld = 0;
    // One lookup makes two calls on the model: FieldIndex gives 2 and 1, then DataType is asked
    // for that pair to decide the memo flag.
    Def.TabFieldIndex(QStringLiteral("X"), Tab, Fld);
    EXPECT_FALSE(Def.fHasMemoField);
    Def.TabFieldIndex(QStringLiteral("MEMO"), Tab, Fld);
    EXPECT_TRUE(Def.fHasMemoField);
    // The joined log checks order and arguments together, so an extra, missing or reordered call
    // fails here.
    EXPECT_EQ(S(Model.Calls.join(u'|')),
              "FieldCount 2,0|AsString 1,2|AsInteger 0,1|Eof 0,0|Next 0,0|First 0,0|RecordCount 0,0|"
              "FieldIndex X|DataType 2,1|FieldIndex MEMO|DataType 2,3");
}

}  // namespace
