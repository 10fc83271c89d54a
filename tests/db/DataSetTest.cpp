// TDataSet over a small vector dataset: states and events, navigation, editing, field values per
// state, calculated and lookup fields, bookmarks, filters, Locate/Lookup, data-aware controls.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"

namespace {

// Records in a vector; the visible ones pass the filter; with FetchBlock > 0 they become
// visible in blocks as the base asks for more.
class TTestDataSet : public TDataSet {
public:
    explicit TTestDataSet(TComponent* AOwner = nullptr) : TDataSet(AOwner) {}
    // Closes here and does not leave it to the base destructor, where calls to InternalClose and
    // the other overrides would no longer reach this class.
    ~TTestDataSet() override { CloseForDestroy(); }

    // Name, type and size of the fields. Set it before the first Open: the definitions built from
    // it stay described after Close, so later changes are not picked up.
    std::vector<std::tuple<QString, TFieldType, Integer>> Defs;
    // Copied into FRows by Load on each open. Posts and deletes change only FRows, so closing and
    // reopening brings these records back; the table-driven tests rely on that between cases.
    std::vector<TRecordValues> Initial;
    // With 0, records become visible all at once.
    Integer FetchBlock = 0;
    bool ReadOnly = false;
    bool FailOpen = false;
    bool FailEdit = false;
    int PostFailures = 0;  // InternalPost raises this many times
    int InitDefsCalls = 0;

    bool CanModify() const override { return !ReadOnly; }
    using TDataSet::SetKeyBuffer;
    // Counts the records the filter hides and those not fetched yet, unlike RecordCount.
    Integer StoredCount() const { return static_cast<Integer>(FRows.size()); }
    // Row is the position in storage, counted from 0 and without regard to the filter. It is not
    // range-checked.
    const TRecordValues& Stored(Integer Row) const { return FRows[static_cast<size_t>(Row)].Values; }
    // Reverses the stored records (as an index change would).
    void Reverse() {
        std::reverse(FRows.begin(), FRows.end());
        // Rebuild comes before Resync, so the base sees the new order when it looks for its
        // record. Rows keep their Id through the reversal, which lets Resync find the same record
        // in its new place.
        Rebuild();
        Resync();
    }
    // Replaces the stored records under the base.
    void Reload(std::vector<TRecordValues> Rows) {
        Initial = std::move(Rows);
        // Load hands out new Ids, so no new row matches the former current record and Resync has
        // to settle for a position.
        Load();
        Resync();
    }

protected:
    void InternalInitFieldDefs() override {
        ++InitDefsCalls;
        // Cleared first, since adding a name twice raises a duplicate name error.
        FieldDefs()->Clear();
        for (const auto& [Name, Type, Size] : Defs) {
            FieldDefs()->Add(Name, Type, Size);
        }
    }
    void InternalOpen() override {
        // Raises before FRows or FOpen change, so a failed open leaves the cursor closed.
        if (FailOpen) {
            throw EDatabaseError(QStringLiteral("sem conexão"));
        }
        Load();
        FOpen = true;
    }
    void InternalClose() override {
        FRows.clear();
        FVisible.clear();
        FOpen = false;
    }
    bool IsCursorOpen() const override { return FOpen; }
    // Reports just the fetched part when FetchBlock is set. With a block of 2 and seven records
    // the count goes 2, 4, 6, 7.
    Integer InternalRecordCount() const override {
        const size_t N = FVisible.size();
        return static_cast<Integer>(FetchBlock > 0 ? std::min(N, FFetched) : N);
    }
    const TRecordValues& InternalGetRecord(Integer Index) const override { return Row(Index).Values; }
    Int64 InternalRecordId(Integer Index) const override { return Row(Index).Id; }
    // Searches the visible and fetched records only: a record that is filtered out, deleted or not
    // fetched yet gives -1.
    Integer InternalIndexOfId(Int64 Id) const override {
        for (Integer I = 0; I < InternalRecordCount(); ++I) {
            if (Row(I).Id == Id) {
                return I;
            }
        }
        return -1;
    }
    // Stores the values and returns where the record now stands among the visible ones, or -1 when
    // the filter hides it after the change.
    Integer InternalPost(TRecordValues& Values, bool Inserting, Integer Index) override {
        // Fails before anything is stored, so a retry meets unchanged records. With PostFailures
        // at 2 the first two calls raise and the third goes through.
        if (PostFailures > 0) {
            --PostFailures;
            throw EDatabaseError(QStringLiteral("violação de chave"));
        }
        Int64 Id;
        if (Inserting) {
            // Index counts visible records and must be turned into a storage position. If the
            // filter shows stored rows 1 and 3, inserting at Index 1 goes in at storage position
            // 3, before the second visible row. An Index at or past the visible end appends to the
            // storage.
            const size_t At = static_cast<size_t>(Index) < FVisible.size()
                                  ? FVisible[static_cast<size_t>(Index)]
                                  : FRows.size();
            Id = FNextId++;
            FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(At), TRow{Values, Id});
            // Widens the fetched part by the new record. Otherwise, with 2 of 7 records fetched,
            // an insert would push the second one out of reach.
            ++FFetched;
        } else {
            // Overwrites in place and keeps the Id, so bookmarks on an edited record remain good.
            TRow& R = FRows[FVisible[static_cast<size_t>(Index)]];
            R.Values = Values;
            Id = R.Id;
        }
        // An insert shifts the storage positions and new values can change what the filter
        // accepts, so FVisible is rebuilt before the Id is looked up.
        Rebuild();
        return InternalIndexOfId(Id);
    }
    void InternalDelete(Integer Index) override {
        // FVisible is stale from here until Rebuild, as later rows move down by one. FFetched
        // keeps its value, so with FetchBlock set an unfetched record may move into view.
        FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(FVisible[static_cast<size_t>(Index)]));
        Rebuild();
    }
    bool InternalFetchMore() override {
        // Returning false tells the base that there is nothing more to fetch.
        if (FetchBlock <= 0 || FFetched >= FVisible.size()) {
            return false;
        }
        // May run past the number of records, for example to 8 with seven; InternalRecordCount
        // caps it.
        FFetched += static_cast<size_t>(FetchBlock);
        return true;
    }
    void InternalFilterChanged() override { Rebuild(); }
    void InternalEdit() override {
        if (FailEdit) {
            throw EDatabaseError(QStringLiteral("registro bloqueado"));
        }
    }

private:
    struct TRow {
        TRecordValues Values;
        // Identity of the record, independent of its position or values. It is what
        // InternalRecordId reports to the base.
        Int64 Id;
    };
    // Index must lie within FVisible; nothing checks it here.
    const TRow& Row(Integer Index) const { return FRows[FVisible[static_cast<size_t>(Index)]]; }
    void Load() {
        FRows.clear();
        for (const TRecordValues& V : Initial) {
            TRecordValues Values = V;
            // Brings the record to one value per slot: missing ones are filled with invalid
            // variants, which read as null.
            Values.resize(static_cast<size_t>(SlotCount()));
            // FNextId runs on across loads and is not set back, so an Id from an earlier load
            // cannot match a new row.
            FRows.push_back(TRow{Values, FNextId++});
        }
        // A negative FetchBlock counts as 0, which means no block fetching.
        FFetched = static_cast<size_t>(std::max(FetchBlock, 0));
        Rebuild();
    }
    // Recomputes which stored rows are visible, in storage order. Call it after each change to
    // FRows or to the filter, because FVisible holds positions and not copies of the records.
    void Rebuild() {
        FVisible.clear();
        const bool Filtering = FilterActive();
        for (size_t I = 0; I < FRows.size(); ++I) {
            if (!Filtering || RecordAccepted(FRows[I].Values)) {
                FVisible.push_back(I);
            }
        }
    }
    std::vector<TRow> FRows;
    // Ascending positions into FRows; valid only until rows are inserted, erased or reordered.
    std::vector<size_t> FVisible;
    size_t FFetched = 0;
    Int64 FNextId = 1;
    bool FOpen = false;
};

// Logs the data events a data source passes on.
class TLogLink : public TDataLink {
public:
    // Log is not owned and may be null; then only Events and Infos are filled.
    explicit TLogLink(QStringList* Log) : FLog(Log) {}
    std::vector<TDataEvent> Events;
    std::vector<TDataEventInfo> Infos;

protected:
    void DataEvent(TDataEvent Event, TDataEventInfo Info) override {
        Events.push_back(Event);
        Infos.push_back(Info);
        // These two events go into Events but not into the text log, so the expected lists of the
        // event order tests do not name them.
        if (FLog != nullptr && Event != deCheckBrowseMode && Event != deUpdateRecord) {
            FLog->append(EnumInfoOf(TDataEvent{}).NameOf(Event));
        }
        // The base handling must still run, because the tests also use the link as a normal one
        // and ask it for Active and Editing.
        TDataLink::DataEvent(Event, Info);
    }

private:
    QStringList* FLog;
};

TRecordValues Rec(std::initializer_list<QVariant> Values) {
    return TRecordValues(Values);
}

// Runs Action and returns the message of the exception it raised, or an empty string when none
// came. EAbort is caught first, so that a silent abort comes back as "<abort>" and cannot be
// mistaken for an ordinary error. Exceptions of other types pass through.
QString ErrorOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const EAbort&) {
        return QStringLiteral("<abort>");
    } catch (const Exception& E) {
        return E.Message();
    }
    return QString();
}

// A dataset "Tabela" with ID (integer), NOME (string 20) and VALOR (float), three records,
// a data source and a link logging into Log, and every dataset event logged.
class DataSetTest : public ::testing::Test {
protected:
    // Leaves the dataset closed, so a test can still change Defs and Initial before its own Open.
    void SetUp() override {
        Data.SetName(QStringLiteral("Tabela"));
        Data.Defs = {{"ID", ftInteger, 0}, {"NOME", ftString, 20}, {"VALOR", ftFloat, 0}};
        Data.Initial = {Rec({1, "Ana", 10.5}), Rec({2, "Bia", 20.0}), Rec({3, QVariant(), 30.0})};
        LogEvents(Data);
        Source.SetDataSet(&Data);
        Link.SetDataSource(&Source);
    }

    void LogEvents(TDataSet& D) {
        // Name is captured by value, as a pointer to a string literal, so the handlers stay valid
        // after LogEvents returns.
        auto Add = [this](TDataSetNotifyEvent& E, const char* Name) {
            E = [this, Name](TDataSet*) { Log.append(QString::fromLatin1(Name)); };
        };
        Add(D.BeforeOpen, "BeforeOpen");
        Add(D.AfterOpen, "AfterOpen");
        Add(D.BeforeClose, "BeforeClose");
        Add(D.AfterClose, "AfterClose");
        Add(D.BeforeInsert, "BeforeInsert");
        Add(D.AfterInsert, "AfterInsert");
        Add(D.BeforeEdit, "BeforeEdit");
        Add(D.AfterEdit, "AfterEdit");
        Add(D.BeforePost, "BeforePost");
        Add(D.AfterPost, "AfterPost");
        Add(D.BeforeCancel, "BeforeCancel");
        Add(D.AfterCancel, "AfterCancel");
        Add(D.BeforeDelete, "BeforeDelete");
        Add(D.AfterDelete, "AfterDelete");
        Add(D.BeforeScroll, "BeforeScroll");
        Add(D.AfterScroll, "AfterScroll");
        Add(D.BeforeRefresh, "BeforeRefresh");
        Add(D.AfterRefresh, "AfterRefresh");
        Add(D.OnNewRecord, "OnNewRecord");
    }

    // Looks the field up on each call, since Close frees default fields and reopening creates new
    // ones.
    TField* F(const char* Name) const { return Data.FieldByName(QString::fromLatin1(Name)); }
    // Collects NOME of each visible record without moving the cursor; a null shows up as "".
    // ForRecord counts from 0, hence I - 1.
    QStringList Names() {
        QStringList Result;
        for (Integer I = 1; I <= Data.RecordCount(); ++I) {
            Data.ForRecord(I - 1, [&] { Result.append(F("NOME")->AsString()); });
        }
        return Result;
    }

    // Declared before Data and Link, which write to it, so it is destroyed after them and can
    // still take the events of a closing dataset.
    QStringList Log;
    TTestDataSet Data;
    TDataSource Source;
    TLogLink Link{&Log};
};

}  // namespace

// --- Field type names and the error helper --------------------------------------------------------

TEST(DataSetNames, FieldTypeNamesBothWays) {
    struct Case {
        TFieldType Type;
        const char* Name;
        const char* Display;
    };
    const Case Cases[] = {
        {ftUnknown, "ftUnknown", "Unknown"},    {ftString, "ftString", "String"},
        {ftSmallint, "ftSmallint", "SmallInt"}, {ftDBaseOle, "ftDBaseOle", "dBaseOle"},
        {ftLargeint, "ftLargeint", "Largeint"}, {ftFMTBcd, "ftFMTBcd", "FMTBcd"},
        {ftShortint, "ftShortint", "Shortint"}, {ftTimeStampOffset, "ftTimeStampOffset", "TimeStampOffset"},
        {ftSingle, "ftSingle", "Single"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(rtl::FieldTypeName(C.Type), C.Name) << C.Name;
        EXPECT_EQ(rtl::FieldTypeDisplayName(C.Type), C.Display) << C.Name;
        // The upper-case name shows that the search ignores case.
        EXPECT_EQ(rtl::FieldTypeFromName(QString::fromLatin1(C.Name).toUpper()), C.Type) << C.Name;
    }
    // An unknown name gives ftUnknown and raises nothing.
    EXPECT_EQ(rtl::FieldTypeFromName("ftNada"), ftUnknown);
    // FieldTypeCount lies one past the last type, so there is no name to give.
    EXPECT_EQ(rtl::FieldTypeDisplayName(TFieldType(FieldTypeCount)), QString());
}

TEST(DataSetNames, DatabaseErrorPrefixesANamedComponent) {
    TComponent Named;
    Named.SetName("Clientes");
    TComponent Unnamed;
    EXPECT_EQ(ErrorOf([&] { rtl::DatabaseError("falha", &Named); }), "Clientes: falha");
    EXPECT_EQ(ErrorOf([&] { rtl::DatabaseError("falha", &Unnamed); }), "falha");
    EXPECT_EQ(ErrorOf([&] { rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldNotFound, {"X"}, &Named); }),
              "Clientes: Campo 'X' não encontrado");
    EXPECT_THROW(rtl::DatabaseError("x"), EDatabaseError);
}

// --- Field definitions ----------------------------------------------------------------------------

TEST(FieldDefs, AddFindAndDuplicates) {
    TTestDataSet Data;
    Data.SetName("Tabela");
    TFieldDefs* Defs = Data.FieldDefs();
    TFieldDef* Id = Defs->Add("ID", ftInteger, 0, true);
    Defs->Add("NOME", ftString, 30);
    EXPECT_EQ(Defs->IndexOf("nome"), 1);
    EXPECT_EQ(Defs->Find("Id"), Id);
    EXPECT_TRUE(Id->Required());
    // Field numbers count from 1, while Items and IndexOf count from 0.
    EXPECT_EQ(Id->FieldNo(), 1);
    EXPECT_EQ(Defs->Items(1)->FieldNo(), 2);
    EXPECT_EQ(Id->FieldClass(), TIntegerField::StaticClass());
    // Names clash without regard to case: "id" is refused because "ID" exists. The message quotes
    // the name as it was passed in, and renaming a definition goes through the same check.
    EXPECT_EQ(ErrorOf([&] { Defs->Add("id", ftString); }), "Tabela: Nome de campo duplicado 'id'");
    EXPECT_EQ(ErrorOf([&] { Defs->Items(1)->SetName("ID"); }), "Tabela: Nome de campo duplicado 'ID'");
    EXPECT_EQ(ErrorOf([&] { Defs->Find("X"); }), "Tabela: Definição de campo 'X' não encontrada");
    TStringList Names;
    Defs->GetItemNames(&Names);
    EXPECT_EQ(Names.CommaText(), "ID,NOME");

    // A definition without a collection can still take a copy of name, type and size.
    TFieldDef Copy(nullptr);
    Copy.Assign(Defs->Items(1));
    EXPECT_EQ(Copy.Name(), "NOME");
    EXPECT_EQ(Copy.DataType(), ftString);
    EXPECT_EQ(Copy.Size(), 30);

    std::vector<QString> Props;
    for (const TPropInfo* P : TFieldDef::StaticClass()->Properties()) {
        Props.push_back(P->Name);
    }
    // The comparison covers names and order, so a published property added to TFieldDef has to be
    // added here in its place.
    EXPECT_EQ(Props, (std::vector<QString>{"Name", "Attributes", "DataType", "Precision", "Size"}));
}

TEST(FieldDefs, CreateFieldCarriesTheAttributes) {
    TTestDataSet Data;
    TFieldDef* Def = Data.FieldDefs()->Add("NOME", ftString, 40, true);
    // Adds to the existing set, because assigning only faReadonly would drop the required
    // attribute that Add had just put in.
    Def->SetAttributes(Def->Attributes() + TFieldAttributes{faReadonly});
    TField* Field = Def->CreateField(&Data);
    EXPECT_EQ(Field->FieldName(), "NOME");
    EXPECT_EQ(Field->Size(), 40);
    EXPECT_TRUE(Field->Required());
    EXPECT_TRUE(Field->ReadOnly());
    EXPECT_EQ(Field->DataSet(), &Data);
    EXPECT_EQ(Field->Owner(), &Data);
    // The second argument overrides the name: definition VALOR yields a field named PRECO.
    TField* Other = Data.FieldDefs()->Add("VALOR", ftBCD, 2)->CreateField(&Data, "PRECO");
    EXPECT_EQ(Other->FieldName(), "PRECO");
    EXPECT_TRUE(dynamic_cast<TBCDField*>(Other) != nullptr);
    EXPECT_EQ(Data.FieldCount(), 2);
    // No field class belongs to ftCursor. The definition itself is accepted; creating the field is
    // what fails.
    EXPECT_THROW(Data.FieldDefs()->Add("X", ftCursor)->CreateField(&Data), EDatabaseError);
}

// --- Opening and closing --------------------------------------------------------------------------

TEST_F(DataSetTest, OpenCreatesDefaultFieldsAndCloseFreesThem) {
    Data.Open();
    // The links hear the new state before the data change, and AfterOpen comes before AfterScroll.
    EXPECT_EQ(Log,
              (QStringList{"BeforeOpen", "deUpdateState", "deDataSetChange", "AfterOpen", "AfterScroll"}));
    EXPECT_TRUE(Data.DefaultFields());
    EXPECT_EQ(Data.FieldCount(), 3);
    EXPECT_TRUE(dynamic_cast<TIntegerField*>(F("ID")) != nullptr);
    EXPECT_EQ(F("NOME")->Size(), 20);
    EXPECT_EQ(F("ID")->FieldNo(), 1);
    EXPECT_EQ(F("VALOR")->FieldNo(), 3);
    EXPECT_EQ(F("NOME")->AsString(), "Ana");
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(Data.InitDefsCalls, 1);
    Log.clear();
    Data.Close();
    // Closing sends no deDataSetChange; the links learn of it from the state update alone.
    EXPECT_EQ(Log, (QStringList{"BeforeClose", "deUpdateState", "AfterClose"}));
    EXPECT_EQ(Data.FieldCount(), 0);
    EXPECT_FALSE(Data.DefaultFields());
    // Definitions stay described: no second InternalInitFieldDefs.
    Data.Open();
    EXPECT_EQ(Data.InitDefsCalls, 1);
}

TEST_F(DataSetTest, OpenOnAnEmptyDatasetFiresNoAfterScroll) {
    Data.Initial.clear();
    Data.Open();
    // The same order as for a filled dataset but without AfterScroll, since there is no record to
    // arrive at.
    EXPECT_EQ(Log, (QStringList{"BeforeOpen", "deUpdateState", "deDataSetChange", "AfterOpen"}));
    EXPECT_TRUE(Data.IsEmpty());
    // Reading a field without a current record gives null and does not raise.
    EXPECT_TRUE(F("NOME")->IsNull());
}

TEST_F(DataSetTest, FailedOpenLeavesTheDatasetClosed) {
    struct Case {
        const char* Name;
        std::function<void(TTestDataSet&)> Prepare;
        QString Error;
    };
    const Case Cases[] = {
        {"storage fails", [](TTestDataSet& D) { D.FailOpen = true; }, "sem conexão"},
        {"type without field class", [](TTestDataSet& D) { D.Defs.emplace_back("X", ftCursor, 0); },
         "Tipo de campo não suportado"},
        {"BeforeOpen aborts", [](TTestDataSet& D) { D.BeforeOpen = [](TDataSet*) { rtl::Abort(); }; },
         "<abort>"},
    };
    for (const Case& C : Cases) {
        // A new dataset per case, so one failure cannot influence the next. The fixture's Data
        // stays closed and only lends its definitions and records.
        TTestDataSet Fresh;
        Fresh.Defs = Data.Defs;
        Fresh.Initial = Data.Initial;
        C.Prepare(Fresh);
        bool AfterOpen = false;
        Fresh.AfterOpen = [&](TDataSet*) { AfterOpen = true; };
        EXPECT_EQ(ErrorOf([&] { Fresh.Open(); }), C.Error) << C.Name;
        EXPECT_FALSE(Fresh.Active()) << C.Name;
        EXPECT_EQ(Fresh.FieldCount(), 0) << C.Name;
        EXPECT_FALSE(AfterOpen) << C.Name;
        // Nothing is left half-open: the same dataset opens once the cause is gone.
        Fresh.FailOpen = false;
        Fresh.BeforeOpen = nullptr;
        // The case with the extra ftCursor definition still has four definitions here against
        // three, so it is left out: its cause of failure has not gone away.
        if (Fresh.Defs.size() == Data.Defs.size()) {
            Fresh.Open();
            EXPECT_EQ(Fresh.RecordCount(), 3) << C.Name;
        }
    }
}

TEST_F(DataSetTest, PersistentFieldsBindByNameAndAreCheckedAgainstTheirDefinitions) {
    struct Case {
        const char* Name;
        TFieldClass Class;
        const char* FieldName;
        QString Error;
    };
    // A field may be of another class than its definition suggests as long as it is of the same
    // family: a smallint field binds to the integer ID, while string and largeint fields are
    // refused. A field whose name has no definition also stops the open.
    const Case Cases[] = {
        {"matching class", TIntegerField::StaticClass(), "ID", ""},
        {"same family", TSmallintField::StaticClass(), "ID", ""},
        {"wrong family", TStringField::StaticClass(), "ID",
         "Tabela: Type mismatch for field 'ID', expecting: String actual: Integer"},
        {"largeint for integer", TLargeintField::StaticClass(), "ID",
         "Tabela: Type mismatch for field 'ID', expecting: Largeint actual: Integer"},
        {"no definition", TIntegerField::StaticClass(), "CODIGO", "Tabela: Campo 'CODIGO' não encontrado"},
    };
    for (const Case& C : Cases) {
        // Created without an owner, so the unique_ptr alone decides when it is freed.
        auto* Field = static_cast<TField*>(C.Class->CreateInstance(nullptr));
        std::unique_ptr<TField> Owned(Field);
        Field->SetFieldName(C.FieldName);
        Field->SetDataSet(&Data);
        EXPECT_EQ(ErrorOf([&] { Data.Open(); }), C.Error) << C.Name;
        EXPECT_EQ(Data.Active(), C.Error.isEmpty()) << C.Name;
        if (Data.Active()) {
            EXPECT_FALSE(Data.DefaultFields()) << C.Name;
            EXPECT_EQ(Data.FieldCount(), 1) << C.Name;
            EXPECT_EQ(Field->AsInteger(), 1) << C.Name;
            Data.Last();
            EXPECT_EQ(Field->AsInteger(), 3) << C.Name;
        }
        // Also runs for the cases whose open failed; closing a dataset that is not open does
        // nothing harmful.
        Data.Close();
        // Persistent fields survive closing.
        EXPECT_EQ(Data.FieldCount(), 1) << C.Name;
        // Closing unbinds the field, which takes its number back to 0 although the field itself
        // stays attached.
        EXPECT_EQ(Field->FieldNo(), 0) << C.Name;
        // Destroying the field takes it off the dataset. Without this the next case would open
        // with two persistent fields.
        Owned.reset();
        EXPECT_EQ(Data.FieldCount(), 0) << C.Name;
    }
}

TEST_F(DataSetTest, ActiveStreamsAndOpensWhenLoaded) {
    const TPropInfo* Active = rtl::GetPropInfo(&Data, "Active");
    ASSERT_NE(Active, nullptr);
    for (const char* Name :
         {"AutoCalcFields", "Filter", "Filtered", "FilterOptions", "BeforeOpen", "AfterScroll",
          "OnCalcFields", "OnFilterRecord", "OnNewRecord", "OnPostError", "OnDeleteError"}) {
        EXPECT_NE(rtl::GetPropInfo(&Data, Name), nullptr) << Name;
    }
    Data.SetReading(true);
    Data.SetLoading(true);
    // Sets the property the way a stream reader would. While loading, the wish to open is only
    // remembered, because other properties may still follow; Loaded carries it out.
    Active->SetOrd(&Data, 1);
    EXPECT_FALSE(Data.Active());
    Data.SetReading(false);
    Data.Loaded();
    EXPECT_TRUE(Data.Active());
    // An open dataset differs from the default, so Active counts as worth writing to a stream.
    EXPECT_FALSE(Active->IsDefaultValue(&Data));
}

// --- Event order ----------------------------------------------------------------------------------

TEST_F(DataSetTest, OperationsFireTheirEventsInThePlatformsOrder) {
    struct Case {
        const char* Name;
        std::function<void()> Prepare;
        std::function<void()> Action;
        QStringList Expected;
    };
    // Two pairs of cases hinge on Eof. Last sets Eof, so a following Next moves nothing and sends
    // no deDataSetScroll. MoveBy(2) also stands on record 3 but leaves Eof false, so Next sends
    // the scroll event as it reaches Eof. A Locate that finds nothing fires BeforeScroll alone,
    // since the cursor never arrives anywhere.
    const Case Cases[] = {
        {"Next", [] {}, [this] { Data.Next(); }, {"BeforeScroll", "deDataSetScroll", "AfterScroll"}},
        {"Next at Eof", [this] { Data.Last(); }, [this] { Data.Next(); }, {"BeforeScroll", "AfterScroll"}},
        {"Next on the last record",
         [this] { Data.MoveBy(2); },
         [this] { Data.Next(); },
         {"BeforeScroll", "deDataSetScroll", "AfterScroll"}},
        {"Prior at Bof", [] {}, [this] { Data.Prior(); }, {"BeforeScroll", "AfterScroll"}},
        {"First", [] {}, [this] { Data.First(); }, {"BeforeScroll", "deDataSetChange", "AfterScroll"}},
        {"Last", [] {}, [this] { Data.Last(); }, {"BeforeScroll", "deDataSetChange", "AfterScroll"}},
        {"RecNo", [] {}, [this] { Data.SetRecNo(3); }, {"BeforeScroll", "deDataSetChange", "AfterScroll"}},
        {"RecNo unchanged", [] {}, [this] { Data.SetRecNo(1); }, {}},
        {"Edit",
         [] {},
         [this] { Data.Edit(); },
         {"BeforeEdit", "deUpdateState", "deRecordChange", "AfterEdit"}},
        {"field change",
         [this] { Data.Edit(); },
         [this] { F("NOME")->SetAsString("Eva"); },
         {"deFieldChange"}},
        {"Insert",
         [] {},
         [this] { Data.Insert(); },
         {"BeforeInsert", "BeforeScroll", "deUpdateState", "OnNewRecord", "deDataSetChange", "AfterInsert",
          "AfterScroll"}},
        {"Append",
         [] {},
         [this] { Data.Append(); },
         {"BeforeInsert", "BeforeScroll", "deUpdateState", "OnNewRecord", "deDataSetChange", "AfterInsert",
          "AfterScroll"}},
        {"Post",
         [this] { Data.Edit(); },
         [this] { Data.Post(); },
         {"BeforePost", "deUpdateState", "deDataSetChange", "AfterPost"}},
        {"Cancel edit",
         [this] { Data.Edit(); },
         [this] { Data.Cancel(); },
         {"BeforeCancel", "deUpdateState", "deDataSetChange", "AfterCancel"}},
        {"Cancel insert",
         [this] { Data.Insert(); },
         [this] { Data.Cancel(); },
         {"BeforeCancel", "BeforeScroll", "deUpdateState", "deDataSetChange", "AfterCancel", "AfterScroll"}},
        {"Cancel in browse", [] {}, [this] { Data.Cancel(); }, {}},
        {"Delete",
         [] {},
         [this] { Data.Delete(); },
         {"BeforeDelete", "BeforeScroll", "deDataSetChange", "AfterDelete", "AfterScroll"}},
        {"Delete while inserting cancels",
         [this] { Data.Insert(); },
         [this] { Data.Delete(); },
         {"BeforeCancel", "BeforeScroll", "deUpdateState", "deDataSetChange", "AfterCancel", "AfterScroll"}},
        {"Next posts a modified edit",
         [this] {
             // The field write is what makes Next post. The case after this one has the same Edit
             // without a write, and there Next cancels.
             Data.Edit();
             F("NOME")->SetAsString("Eva");
         },
         [this] { Data.Next(); },
         {"BeforePost", "deUpdateState", "deDataSetChange", "AfterPost", "BeforeScroll", "deDataSetScroll",
          "AfterScroll"}},
        {"Next cancels an unmodified edit",
         [this] { Data.Edit(); },
         [this] { Data.Next(); },
         {"BeforeCancel", "deUpdateState", "deDataSetChange", "AfterCancel", "BeforeScroll",
          "deDataSetScroll", "AfterScroll"}},
        {"Locate found",
         [] {},
         [this] { Data.Locate("ID", 2); },
         {"BeforeScroll", "deDataSetChange", "AfterScroll"}},
        {"Locate not found", [] {}, [this] { Data.Locate("ID", 9); }, {"BeforeScroll"}},
        {"Refresh", [] {}, [this] { Data.Refresh(); }, {"BeforeRefresh", "deDataSetChange", "AfterRefresh"}},
        {"Close while editing drops the edit",
         [this] { Data.Edit(); },
         [this] { Data.Close(); },
         {"BeforeClose", "deUpdateState", "AfterClose"}},
    };
    for (const Case& C : Cases) {
        // Opening loads the records of Initial again, so what one case posts or deletes does not
        // reach the next.
        Data.Open();
        C.Prepare();
        // Drops the events of Open and Prepare, so that only those of Action are compared.
        Log.clear();
        C.Action();
        EXPECT_EQ(Log, C.Expected) << C.Name << ": " << Log.join(",").toStdString();
        Data.Close();
    }
}

TEST_F(DataSetTest, ScrollEventsCarryTheDistanceMoved) {
    Data.Initial.push_back(Rec({4, "Duda", 40.0}));
    Data.Open();
    struct Case {
        Integer Distance;
        Integer Moved;
        Integer RecNo;
    };
    // The moves build on each other. From record 1, 2 leads to 3; 5 is cut to 1 at the end, record
    // 4; -1 leads to 3; -9 is cut to -2, record 1; 0 stays. MoveBy returns the distance really
    // moved.
    const Case Cases[] = {{2, 2, 3}, {5, 1, 4}, {-1, -1, 3}, {-9, -2, 1}, {0, 0, 1}};
    for (const Case& C : Cases) {
        Link.Events.clear();
        Link.Infos.clear();
        EXPECT_EQ(Data.MoveBy(C.Distance), C.Moved) << C.Distance;
        EXPECT_EQ(Data.RecNo(), C.RecNo) << C.Distance;
        for (size_t I = 0; I < Link.Events.size(); ++I) {
            // Checks the distance only where a scroll event was sent.
            if (Link.Events[I] == deDataSetScroll) {
                EXPECT_EQ(Link.Infos[I], C.Moved) << C.Distance;
            }
        }
    }
}

// --- Bof and Eof ----------------------------------------------------------------------------------

TEST_F(DataSetTest, BofAndEofFollowThePlatform) {
    struct Case {
        const char* Name;
        int Records;
        std::function<void()> Action;
        bool Bof, Eof;
        Integer RecNo;
    };
    // Bof and Eof tell how the cursor got to its place, not where it stands. First sets Bof, yet
    // Next and Prior back to record 1 leave it false, as does a Locate that hits record 1. Eof
    // needs Last, Append or a Next that finds nothing further. RecNo is -1 on an empty dataset and
    // for a record not yet posted.
    const Case Cases[] = {
        {"open empty", 0, [] {}, true, true, -1},
        {"open", 3, [] {}, true, false, 1},
        {"Next", 3, [this] { Data.Next(); }, false, false, 2},
        {"Next past the last", 1, [this] { Data.Next(); }, false, true, 1},
        {"Prior on the first", 3, [this] { Data.Prior(); }, true, false, 1},
        {"Prior back to the first", 3,
         [this] {
             Data.Next();
             Data.Prior();
         },
         false, false, 1},
        {"Last", 3, [this] { Data.Last(); }, false, true, 3},
        {"First after Last", 3,
         [this] {
             Data.Last();
             Data.First();
         },
         true, false, 1},
        {"Last on empty", 0, [this] { Data.Last(); }, false, true, -1},
        {"Prior after Last on empty", 0,
         [this] {
             // On an empty dataset Last leaves Eof alone set, and Prior then turns it round to Bof
             // alone.
             Data.Last();
             Data.Prior();
         },
         true, false, -1},
        {"RecNo", 3, [this] { Data.SetRecNo(2); }, false, false, 2},
        {"Locate", 3, [this] { Data.Locate("ID", 1); }, false, false, 1},
        {"Append", 3, [this] { Data.Append(); }, false, true, -1},
        {"Append and Post", 3,
         [this] {
             // Append alone sets Eof and has no RecNo; once the record is posted it is number 4
             // and both flags are false.
             Data.AppendRecord({4, "Duda"});
         },
         false, false, 4},
        {"Delete the only record", 1, [this] { Data.Delete(); }, true, true, -1},
        {"Delete the last record", 3,
         [this] {
             // The cursor falls back to record 2 once record 3 is gone, and Eof is false although
             // that is now the last one.
             Data.Last();
             Data.Delete();
         },
         false, false, 2},
    };
    // Kept apart because Initial is cut to C.Records for each case: a case with 1 record would
    // otherwise leave too few for a later one with 3.
    const auto All = Data.Initial;
    for (const Case& C : Cases) {
        Data.Initial.assign(All.begin(), All.begin() + C.Records);
        Data.Open();
        C.Action();
        EXPECT_EQ(Data.Bof(), C.Bof) << C.Name;
        EXPECT_EQ(Data.Eof(), C.Eof) << C.Name;
        EXPECT_EQ(Data.RecNo(), C.RecNo) << C.Name;
        Data.Close();
    }
}

TEST_F(DataSetTest, NavigationFetchesMoreWhereTheDatasetFetchesInParts) {
    for (int I = 4; I <= 7; ++I) {
        Data.Initial.push_back(Rec({I, QStringLiteral("N%1").arg(I), 0.0}));
    }
    Data.FetchBlock = 2;
    Data.Open();
    int Seen = 0;
    // Eof turns true only when Next finds no further record even after fetching, so the loop makes
    // seven passes, and the cursor is still on ID 7 afterwards.
    while (!Data.Eof()) {
        ++Seen;
        Data.Next();
    }
    EXPECT_EQ(Seen, 7);
    EXPECT_EQ(F("ID")->AsInteger(), 7);
    Data.Close();
    Data.Open();
    // Asking for the count fetches the rest: 7, not the 2 of the first block.
    EXPECT_EQ(Data.RecordCount(), 7);
    Data.Close();
    Data.Open();
    // Reopening has put the fetched part back to 2 records, so Last must fetch the others before
    // it can stand on 7.
    Data.Last();
    EXPECT_EQ(Data.RecNo(), 7);
    Data.SetRecNo(1);
    EXPECT_TRUE(Data.Locate("ID", 6));
    EXPECT_EQ(Data.RecNo(), 6);
}

// --- Editing --------------------------------------------------------------------------------------

TEST_F(DataSetTest, EditPostCancelAndInsertPositions) {
    Data.Open();
    Data.Next();
    Data.Edit();
    F("NOME")->SetAsString("Eva");
    EXPECT_TRUE(Data.Modified());
    // OldValue comes from the stored record and NewValue from the edit buffer.
    EXPECT_EQ(F("NOME")->OldValue(), QVariant("Bia"));
    EXPECT_EQ(F("NOME")->NewValue(), QVariant("Eva"));
    Data.Post();
    EXPECT_FALSE(Data.Modified());
    EXPECT_EQ(Names(), (QStringList{"Ana", "Eva", ""}));
    EXPECT_EQ(Data.RecNo(), 2);

    Data.Edit();
    F("NOME")->SetAsString("Zeca");
    Data.Cancel();
    EXPECT_EQ(F("NOME")->AsString(), "Eva");

    // Insert goes before the current record; Cancel returns to it.
    Data.Insert();
    // An inserted record has no stored values, number or bookmark before it is posted, hence the
    // null, the -1 and the empty bookmark.
    EXPECT_TRUE(rtl::VarIsNull(F("NOME")->OldValue()));
    EXPECT_EQ(Data.RecNo(), -1);
    EXPECT_FALSE(Data.IsEmpty());
    EXPECT_TRUE(Data.GetBookmark().isEmpty());
    Data.Cancel();
    EXPECT_EQ(F("NOME")->AsString(), "Eva");
    // The new record takes position 2, before Eva, and becomes current. No value is given for
    // VALOR.
    Data.InsertRecord({9, "Nova"});
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_EQ(Names(), (QStringList{"Ana", "Nova", "Eva", ""}));
    Data.AppendRecord({10, "Fim", 1.5});
    EXPECT_EQ(Data.RecNo(), 5);
    EXPECT_EQ(F("VALOR")->AsFloat(), 1.5);

    // Edit on an empty dataset inserts.
    Data.Close();
    Data.Initial.clear();
    Data.Open();
    // With no record to edit, Edit turns into an insert, so callers may end up in dsInsert after
    // it.
    Data.Edit();
    EXPECT_EQ(Data.State(), dsInsert);
}

TEST_F(DataSetTest, NewRecordDefaultsLeaveTheRecordUnmodified) {
    Data.OnNewRecord = [this](TDataSet*) {
        EXPECT_EQ(Data.State(), dsInsert);
        // Values set inside OnNewRecord count as defaults and leave Modified false, although later
        // writes to the same field would set it.
        F("VALOR")->SetAsFloat(99);
    };
    Data.Open();
    Data.Append();
    EXPECT_FALSE(Data.Modified());
    EXPECT_EQ(F("VALOR")->AsFloat(), 99);
    // Unmodified: moving away cancels it.
    Data.First();
    EXPECT_EQ(Data.RecordCount(), 3);
    Data.Append();
    // This write comes after the event and marks the record modified, so First now posts it and
    // the count goes to 4, with the default 99 stored along with it.
    F("ID")->SetAsInteger(4);
    Data.First();
    EXPECT_EQ(Data.RecordCount(), 4);
    Data.Last();
    EXPECT_EQ(F("VALOR")->AsFloat(), 99);
}

TEST_F(DataSetTest, SetFieldsClearFieldsAndFieldValues) {
    Data.Open();
    Data.Edit();
    // Values go to the fields by position: ID 7, NOME null, VALOR 1.25.
    Data.SetFields({7, QVariant(), 1.25});
    EXPECT_EQ(F("ID")->AsInteger(), 7);
    EXPECT_TRUE(F("NOME")->IsNull());
    // Several names separated by semicolons give a list, one name gives the plain value. Spaces
    // around the names are accepted, as the write below shows.
    EXPECT_EQ(Data.FieldValues("ID;VALOR"), QVariant(QVariantList{7, 1.25}));
    Data.SetFieldValues("NOME; VALOR", QVariantList{"Rui", rtl::Null()});
    EXPECT_EQ(Data.FieldValues("NOME").toString(), "Rui");
    EXPECT_TRUE(F("VALOR")->IsNull());
    // Clears the edit buffer only, so Cancel brings ID back to 1.
    Data.ClearFields();
    EXPECT_TRUE(F("ID")->IsNull());
    Data.Cancel();
    EXPECT_EQ(F("ID")->AsInteger(), 1);
    EXPECT_EQ(ErrorOf([&] { Data.SetFields({1}); }),
              "Tabela: Conjunto de dados não está em modo de edição ou inserção");
    TStringList Names;
    Data.GetFieldNames(&Names);
    EXPECT_EQ(Names.CommaText(), "ID,NOME,VALOR");
}

TEST_F(DataSetTest, RequiredFieldsAreCheckedOnPost) {
    Data.Open();
    F("NOME")->SetRequired(true);
    F("NOME")->SetDisplayLabel("Nome do cliente");
    // Record 3 is the one with a null NOME, so posting it trips the check even without a field
    // write.
    Data.Last();
    Link.Events.clear();
    Data.Edit();
    // The message names the field by its display label, not by its field name.
    EXPECT_EQ(ErrorOf([&] { Data.Post(); }), "Campo 'Nome do cliente' deve ter um valor");
    EXPECT_EQ(Data.State(), dsEdit);
    // The links are asked to move the focus to the control of the offending field.
    EXPECT_NE(std::find(Link.Events.begin(), Link.Events.end(), deFocusControl), Link.Events.end());
    // Read-only required fields are not checked.
    Data.Cancel();
    // NOME is still null and still required here; the read-only setting alone lets the post
    // through.
    F("NOME")->SetReadOnly(true);
    Data.Edit();
    F("ID")->SetAsInteger(30);
    Data.Post();
    EXPECT_EQ(F("ID")->AsInteger(), 30);
}

TEST_F(DataSetTest, WrongStatesRaiseInPortuguese) {
    const QString NotEditing = "Tabela: Conjunto de dados não está em modo de edição ou inserção";
    struct Case {
        const char* Name;
        std::function<void()> Action;
        QString Error;
    };
    const Case Cases[] = {
        {"Next on a closed dataset",
         [this] {
             Data.Close();
             Data.Next();
         },
         "Tabela: Não é possível executar esta operação em um conjunto de dados fechado"},
        {"RecordCount closed",
         [this] {
             Data.Close();
             Data.RecordCount();
         },
         "Tabela: Não é possível executar esta operação em um conjunto de dados fechado"},
        {"Post in browse", [this] { Data.Post(); }, NotEditing},
        {"field written in browse", [this] { F("NOME")->SetAsString("x"); }, NotEditing},
        {"ClearFields in browse", [this] { Data.ClearFields(); }, NotEditing},
        {"read-only field",
         [this] {
             F("NOME")->SetReadOnly(true);
             Data.Edit();
             F("NOME")->SetAsString("x");
         },
         "Campo 'NOME' não pode ser modificado"},
        {"Delete on empty",
         [this] {
             // Three deletes empty the dataset of its three records, and the fourth raises the
             // error.
             Data.Delete();
             Data.Delete();
             Data.Delete();
             Data.Delete();
         },
         "Tabela: Não é possível executar esta operação em um conjunto de dados vazio"},
        {"Edit read-only dataset",
         [this] {
             Data.ReadOnly = true;
             Data.Edit();
         },
         "Tabela: Não é possível modificar um conjunto de dados somente leitura"},
        {"Append read-only dataset",
         [this] {
             Data.ReadOnly = true;
             Data.Append();
         },
         "Tabela: Não é possível modificar um conjunto de dados somente leitura"},
        {"Delete read-only dataset",
         [this] {
             Data.ReadOnly = true;
             Data.Delete();
         },
         "Tabela: Não é possível modificar um conjunto de dados somente leitura"},
        {"ForRecord beyond the records", [this] { Data.ForRecord(3, [] {}); },
         "Tabela: Registro não encontrado"},
    };
    for (const Case& C : Cases) {
        // Reopening restores the deleted records and creates new default fields, so the read-only
        // setting of one case does not carry over.
        Data.Open();
        EXPECT_EQ(ErrorOf(C.Action), C.Error) << C.Name;
        Data.Close();
        // Reset by hand, since it is a member of the test dataset that opening does not touch.
        Data.ReadOnly = false;
    }
}

TEST_F(DataSetTest, ErrorEventsDecideFailAbortOrRetry) {
    struct Case {
        const char* Name;
        TDataAction Action;
        int Failures;
        QString Error;
        int Calls;
        TDataSetState State;
    };
    // With fail the original error reaches the caller, with abort a silent EAbort takes its place;
    // both leave the edit open. Retry posts again: two failures mean two handler calls, and the
    // third attempt ends in browse state.
    const Case Cases[] = {
        {"fail", daFail, 1, "violação de chave", 1, dsEdit},
        {"abort", daAbort, 1, "<abort>", 1, dsEdit},
        {"retry", daRetry, 2, "", 2, dsBrowse},
    };
    for (const Case& C : Cases) {
        Data.Open();
        int Calls = 0;
        QString Seen;
        Data.OnPostError = [&](TDataSet* Sender, EDatabaseError* E, TDataAction& Action) {
            EXPECT_EQ(Sender, &Data);
            Seen = E->Message();
            ++Calls;
            Action = C.Action;
        };
        Data.PostFailures = C.Failures;
        Data.Edit();
        F("NOME")->SetAsString("Eva");
        EXPECT_EQ(ErrorOf([&] { Data.Post(); }), C.Error) << C.Name;
        EXPECT_EQ(Seen, "violação de chave") << C.Name;
        EXPECT_EQ(Calls, C.Calls) << C.Name;
        EXPECT_EQ(Data.State(), C.State) << C.Name;
        Data.Close();
    }
    Data.Open();
    Data.FailEdit = true;
    Data.OnEditError = [](TDataSet*, EDatabaseError*, TDataAction& Action) { Action = daAbort; };
    EXPECT_EQ(ErrorOf([&] { Data.Edit(); }), "<abort>");
    // Edit failed before the state changed for good, so the dataset is back in browse and can be
    // edited again.
    EXPECT_EQ(Data.State(), dsBrowse);
    Data.OnEditError = nullptr;
    // Without a handler the storage's own message comes through.
    EXPECT_EQ(ErrorOf([&] { Data.Edit(); }), "registro bloqueado");
}

TEST_F(DataSetTest, ValidateSeesTheNewValueAndARejectedValueStaysOut) {
    Data.Open();
    QString Seen;
    F("NOME")->OnValidate = [&](TField* Sender) {
        // While OnValidate runs, the field already reads as the new value.
        Seen = Sender->AsString();
        if (Seen == "X") {
            throw EDatabaseError("inválido");
        }
    };
    int Changes = 0;
    F("NOME")->OnChange = [&](TField*) { ++Changes; };
    Data.Edit();
    F("NOME")->SetAsString("Eva");
    EXPECT_EQ(Seen, "Eva");
    EXPECT_EQ(Changes, 1);
    // The exception undoes the write: the field reads "Eva" again and OnChange is not called, so
    // Changes stays at 1.
    EXPECT_THROW(F("NOME")->SetAsString("X"), EDatabaseError);
    EXPECT_EQ(Seen, "X");
    EXPECT_EQ(F("NOME")->AsString(), "Eva");
    EXPECT_EQ(Changes, 1);
}

// --- Calculated and lookup fields -----------------------------------------------------------------

TEST_F(DataSetTest, CalculatedAndLookupFieldsFollowTheRecord) {
    TTestDataSet Cities;
    Cities.SetName("Cidades");
    Cities.Defs = {{"COD", ftInteger, 0}, {"CIDADE", ftString, 30}};
    Cities.Initial = {Rec({10, "Recife"}), Rec({20, "Natal"})};
    Data.Defs.emplace_back("COD_CIDADE", ftInteger, 0);
    // The last value is the city code. 20 and 10 exist in Cities, while 99 does not and has to
    // give a null lookup.
    Data.Initial = {Rec({1, "Ana", 10.5, 20}), Rec({2, "Bia", 20.0, 10}), Rec({3, QVariant(), 30.0, 99})};

    // Creates a persistent field owned by Data. Name and kind are set before the field joins the
    // dataset.
    auto Make = [this](TFieldClass Class, const char* Name, TFieldKind Kind) {
        auto* Field = static_cast<TField*>(Class->CreateInstance(&Data));
        Field->SetFieldName(Name);
        Field->SetFieldKind(Kind);
        Field->SetDataSet(&Data);
        return Field;
    };
    Make(TIntegerField::StaticClass(), "ID", fkData);
    Make(TStringField::StaticClass(), "NOME", fkData);
    Make(TFloatField::StaticClass(), "VALOR", fkData);
    Make(TIntegerField::StaticClass(), "COD_CIDADE", fkData);
    TField* Double = Make(TFloatField::StaticClass(), "DOBRO", fkCalculated);
    Double->SetReadOnly(true);
    TField* City = Make(TStringField::StaticClass(), "CIDADE", fkLookup);
    City->SetLookupDataSet(&Cities);
    City->SetKeyFields("COD_CIDADE");
    City->SetLookupKeyFields("COD");
    City->SetLookupResultField("CIDADE");
    int Calcs = 0;
    // Runs with the dataset in dsCalcFields, where data fields refuse writes and calculated ones
    // take them, even though DOBRO is read-only everywhere else.
    Data.OnCalcFields = [&](TDataSet* D) {
        ++Calcs;
        EXPECT_EQ(D->State(), dsCalcFields);
        EXPECT_THROW(F("VALOR")->SetAsFloat(1), EDatabaseError);
        Double->SetAsFloat(F("VALOR")->AsFloat() * 2);
    };

    Data.Open();  // opens the lookup dataset too
    EXPECT_TRUE(Cities.Active());
    // A calculated field has no definition behind it, so its number stays 0 while open.
    EXPECT_EQ(Double->FieldNo(), 0);
    // 10.5 * 2 gives 21, and city code 20 finds Natal.
    EXPECT_EQ(Double->AsFloat(), 21.0);
    EXPECT_EQ(City->AsString(), "Natal");
    Data.Next();
    EXPECT_EQ(Double->AsFloat(), 40.0);
    EXPECT_EQ(City->AsString(), "Recife");
    Data.Next();
    EXPECT_TRUE(City->IsNull());

    // Edits recalculate as data fields change (AutoCalcFields) and calculated fields stay
    // read-only outside OnCalcFields.
    Data.Edit();
    // Recalculated at once, before any post: 5 * 2 gives 10.
    F("VALOR")->SetAsFloat(5);
    EXPECT_EQ(Double->AsFloat(), 10.0);
    F("COD_CIDADE")->SetAsInteger(10);
    EXPECT_EQ(City->AsString(), "Recife");
    EXPECT_THROW(Double->SetAsFloat(1), EDatabaseError);
    // With automatic calculation off, writing 6 leaves DOBRO at 10 until Post recalculates it to
    // 12.
    Data.SetAutoCalcFields(false);
    F("VALOR")->SetAsFloat(6);
    EXPECT_EQ(Double->AsFloat(), 10.0);
    Data.Post();
    EXPECT_EQ(Double->AsFloat(), 12.0);

    // Other records, views and searches see their own calculated values.
    Data.ForRecord(0, [&] { EXPECT_EQ(Double->AsFloat(), 21.0); });
    EXPECT_EQ(Double->AsFloat(), 12.0);
    // Searches work on calculated and lookup fields too: 20.0 * 2 makes record 2 match 40, and
    // "nat" finds Natal on record 1.
    EXPECT_TRUE(Data.Locate("DOBRO", 40));
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_TRUE(Data.Locate("CIDADE", "nat", {loCaseInsensitive, loPartialKey}));
    EXPECT_EQ(Data.RecNo(), 1);
    // Two result fields come back as a list, here with the calculated values of record 2.
    EXPECT_EQ(Data.Lookup("ID", 2, "CIDADE;DOBRO"), QVariant(QVariantList{"Recife", 40.0}));
    EXPECT_GT(Calcs, 0);
    Data.Close();

    // Incomplete lookup information refuses to open.
    City->SetLookupResultField("");
    EXPECT_EQ(ErrorOf([&] { Data.Open(); }), "Informações de pesquisa do campo 'CIDADE' estão incompletas");
    EXPECT_FALSE(Data.Active());
}

// --- Bookmarks ------------------------------------------------------------------------------------

TEST_F(DataSetTest, BookmarksNameTheirDatasetAndRecord) {
    Data.Open();
    Data.Next();
    const TBookmark Second = Data.GetBookmark();
    EXPECT_EQ(Second.size(), 16);
    Data.Last();
    const TBookmark Third = Data.GetBookmark();
    // The result follows the order of the records: -1 for earlier, 1 for later, 0 for the same. An
    // empty bookmark sorts before a real one.
    EXPECT_EQ(Data.CompareBookmarks(Second, Third), -1);
    EXPECT_EQ(Data.CompareBookmarks(Third, Second), 1);
    EXPECT_EQ(Data.CompareBookmarks(Third, Third), 0);
    EXPECT_EQ(Data.CompareBookmarks(TBookmark(), Third), -1);
    Data.GotoBookmark(Second);
    EXPECT_EQ(F("NOME")->AsString(), "Bia");
    EXPECT_TRUE(Data.BookmarkValid(Second));

    // Holds the same records with the same Ids, since both datasets number from 1. Only the
    // dataset named in the bookmark can tell them apart.
    TTestDataSet Other;
    Other.Defs = Data.Defs;
    Other.Initial = Data.Initial;
    Other.Open();
    const TBookmark Foreign = Other.GetBookmark();
    EXPECT_FALSE(Data.BookmarkValid(Foreign));
    EXPECT_EQ(ErrorOf([&] { Data.GotoBookmark(Foreign); }), "Tabela: Marcador inválido");
    EXPECT_EQ(ErrorOf([&] { Data.GotoBookmark("lixo"); }), "Tabela: Marcador inválido");

    // Records inserted before keep the bookmark pointing at the same record.
    Data.First();
    // The insert moves Bia from RecNo 2 to 3. The bookmark still finds her, because it goes by the
    // record's Id and not by its position.
    Data.InsertRecord({0, "Zero"});
    Data.GotoBookmark(Second);
    EXPECT_EQ(F("NOME")->AsString(), "Bia");
    EXPECT_EQ(Data.RecNo(), 3);
    Data.Delete();
    EXPECT_FALSE(Data.BookmarkValid(Second));
    // A bookmark of this dataset whose record is gone gives "not found"; "invalid" is kept for
    // foreign or malformed ones.
    EXPECT_EQ(ErrorOf([&] { Data.GotoBookmark(Second); }), "Tabela: Registro não encontrado");

    // A record the filter hides is not found either.
    Data.OnFilterRecord = [this](TDataSet*, bool& Accept) { Accept = F("ID")->AsInteger() != 3; };
    Data.SetFiltered(true);
    EXPECT_FALSE(Data.BookmarkValid(Third));
    EXPECT_EQ(ErrorOf([&] { Data.GotoBookmark(Third); }), "Tabela: Registro não encontrado");
}

// --- Filters --------------------------------------------------------------------------------------

TEST_F(DataSetTest, OnFilterRecordHidesRecordsInStateFilter) {
    Data.Initial.push_back(Rec({4, "Bruno", 5.0}));
    Data.Open();
    // Starts on record 4, so that the jump to the first visible record shows in RecNo.
    Data.Last();
    std::vector<TDataSetState> States;
    Data.OnFilterRecord = [&](TDataSet* D, bool& Accept) {
        States.push_back(D->State());
        Accept = F("NOME")->AsString().startsWith("B");
    };
    Log.clear();
    Data.SetFiltered(true);
    EXPECT_EQ(Names(), (QStringList{"Bia", "Bruno"}));
    EXPECT_EQ(Data.RecNo(), 1);  // filtering goes to the first record
    EXPECT_TRUE(Log.contains("AfterScroll"));
    ASSERT_FALSE(States.empty());
    // The handler runs in dsFilter, where the fields read the candidate record; the dataset is
    // back in browse afterwards.
    EXPECT_EQ(States.front(), dsFilter);
    EXPECT_EQ(Data.State(), dsBrowse);

    // A posted record that no longer passes leaves the visible ones.
    Data.Edit();
    // "Carla" no longer starts with B, so the post has no visible place to return and the cursor
    // goes to the remaining Bruno.
    F("NOME")->SetAsString("Carla");
    Data.Post();
    EXPECT_EQ(Names(), (QStringList{"Bruno"}));
    EXPECT_EQ(F("NOME")->AsString(), "Bruno");
    Data.SetFiltered(false);
    EXPECT_EQ(Data.RecordCount(), 4);
}

TEST_F(DataSetTest, FilterTextSelectsRecordsAndBadTextRaises) {
    Data.Initial.push_back(Rec({4, "bruno", 5.0}));
    Data.Open();
    struct Case {
        const char* Text;
        TFilterOptions Options;
        QStringList Expected;
    };
    // Records are listed by NOME, so "" is record 3 with its null name: VALOR > 15 keeps 20 and
    // 30. A star at the end matches any rest, and case counts unless the option says otherwise.
    // Text made of blanks selects all records.
    const Case Cases[] = {
        {"VALOR > 15", {}, {"Bia", ""}},
        {"NOME = 'B*'", {}, {"Bia"}},
        {"NOME = 'B*'", {foCaseInsensitive}, {"Bia", "bruno"}},
        {"NOME IS NULL OR ID = 1", {}, {"Ana", ""}},
        {"  ", {}, {"Ana", "Bia", "", "bruno"}},
    };
    Data.SetFiltered(true);
    for (const Case& C : Cases) {
        Data.SetFilterOptions(C.Options);
        Data.SetFilter(C.Text);
        EXPECT_EQ(Names(), C.Expected) << C.Text;
        EXPECT_EQ(Data.RecNo(), C.Expected.isEmpty() ? -1 : 1) << C.Text;
    }
    // Sets a working filter first, to show that a refused text leaves both the old text and the
    // old selection in place.
    Data.SetFilter("VALOR > 15");
    const QString Error = ErrorOf([&] { Data.SetFilter("NOME = = 'x'"); });
    EXPECT_TRUE(Error.contains("NOME = = 'x'")) << Error.toStdString();
    EXPECT_EQ(Data.Filter(), "VALOR > 15");
    EXPECT_EQ(Names(), (QStringList{"Bia", ""}));
    EXPECT_EQ(ErrorOf([&] { Data.SetFilter("XYZ = 1"); }), "Tabela: Campo 'XYZ' não encontrado");

    // Unfiltered, a bad text waits until Filtered is set.
    Data.SetFiltered(false);
    Data.SetFilter("ID >");
    EXPECT_THROW(Data.SetFiltered(true), EDatabaseError);
    // A text that cannot be read makes SetFiltered fail as a whole: Filtered stays false and the
    // four records stay visible.
    EXPECT_FALSE(Data.Filtered());
    EXPECT_EQ(Data.RecordCount(), 4);

    // Filtered before opening: applied at open.
    Data.Close();
    Data.SetFilter("ID >= 3");
    Data.SetFiltered(true);
    Data.Open();
    EXPECT_EQ(Data.RecordCount(), 2);
}

TEST_F(DataSetTest, FindUsesTheFilterCriteriaWithoutFiltered) {
    Data.Initial.push_back(Rec({4, "Bruno", 5.0}));
    Data.Open();
    Data.SetFilter("NOME = 'B*'");
    // Filtered is off, so the four records stay visible and the filter only steers the search,
    // which matches Bia (2) and Bruno (4).
    EXPECT_TRUE(Data.FindFirst());
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_TRUE(Data.FindNext());
    EXPECT_EQ(Data.RecNo(), 4);
    // No match follows record 4: the call returns false, Found turns false and the cursor stays
    // where it was.
    EXPECT_FALSE(Data.FindNext());
    EXPECT_FALSE(Data.Found());
    EXPECT_EQ(Data.RecNo(), 4);
    EXPECT_TRUE(Data.FindPrior());
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_TRUE(Data.FindLast());
    EXPECT_EQ(Data.RecNo(), 4);
    Data.SetFilter("NOME = 'b*'");
    EXPECT_FALSE(Data.FindFirst());
    Data.SetFilterOptions({foCaseInsensitive});
    EXPECT_TRUE(Data.FindFirst());
    EXPECT_EQ(Data.RecNo(), 2);
    // The handler and the filter text apply together. Bruno matches the text but has ID 4, so the
    // last record passing both is number 2.
    Data.OnFilterRecord = [this](TDataSet*, bool& Accept) { Accept = F("ID")->AsInteger() < 4; };
    EXPECT_TRUE(Data.FindLast());
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_EQ(Data.RecordCount(), 4);
}

// --- Locate and Lookup ----------------------------------------------------------------------------

TEST_F(DataSetTest, LocateMatchesKeysWithOptions) {
    Data.Initial.push_back(Rec({4, "bianca", 20.0}));
    Data.Initial.push_back(Rec({5, QVariant(), QVariant()}));
    Data.Open();
    struct Case {
        const char* Fields;
        QVariant Values;
        TLocateOptions Options;
        Integer RecNo;  // -1: not found
    };
    // The first match wins: VALOR 20 fits records 2 and 4 and gives 2. Without loPartialKey the
    // whole text must match, so "bia" ignoring case finds Bia and not bianca; with it, "bi" finds
    // bianca because case still counts. Text that the field cannot convert, such as "x" for ID,
    // means not found and raises nothing.
    const Case Cases[] = {
        {"ID", 3, {}, 3},
        {"ID", 3.0, {}, 3},  // numbers compare by value
        {"ID", QVariant::fromValue(qint64(4)), {}, 4},
        {"ID", "2", {}, 2},  // text converts to the field's kind
        {"ID", "x", {}, -1},
        {"VALOR", 20, {}, 2},
        {"NOME", "bia", {}, -1},  // exact, case-sensitive
        {"NOME", "bia", {loCaseInsensitive}, 2},
        {"NOME", "Bi", {loPartialKey}, 2},
        {"NOME", "BI", {loPartialKey, loCaseInsensitive}, 2},
        {"NOME", "bi", {loPartialKey}, 4},
        {"NOME", rtl::Null(), {}, 3},  // null key matches null
        {"NOME;VALOR", QVariantList{"bianca", 20}, {}, 4},
        {"ID;NOME", QVariantList{5, rtl::Null()}, {}, 5},
        {"ID;NOME", QVariantList{5, "x"}, {}, -1},
        {"NOME ; VALOR", QVariantList{rtl::Null(), rtl::Null()}, {}, 5},
        {"ID", QVariantList{2}, {}, 2},
    };
    for (const Case& C : Cases) {
        // Starts each search from record 1, where a failed Locate has to leave the cursor.
        Data.SetRecNo(1);
        const bool Found = Data.Locate(C.Fields, C.Values, C.Options);
        EXPECT_EQ(Found, C.RecNo > 0) << C.Fields << " " << C.Values.toString().toStdString();
        EXPECT_EQ(Data.RecNo(), C.RecNo > 0 ? C.RecNo : 1) << C.Fields;
    }
    EXPECT_EQ(ErrorOf([&] { Data.Locate("XX", 1); }), "Tabela: Campo 'XX' não encontrado");
}

TEST_F(DataSetTest, LocateAndLookupPostAnEditFirst) {
    Data.Open();
    Data.Edit();
    F("NOME")->SetAsString("Eva");
    // Found only because Locate posts the edit first: the search runs over stored records.
    EXPECT_TRUE(Data.Locate("NOME", "Eva"));
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(Data.Lookup("ID", 2, "NOME"), QVariant("Bia"));
    // Lookup reads record 2 without leaving record 1.
    EXPECT_EQ(Data.RecNo(), 1);
    EXPECT_TRUE(rtl::VarIsNull(Data.Lookup("ID", 9, "NOME")));
    // Record 3 exists but its NOME is null, so the result is the same as for the missing ID 9
    // above. A null from Lookup does not tell the two apart.
    EXPECT_TRUE(rtl::VarIsNull(Data.Lookup("ID", 3, "NOME")));
    Data.Edit();
    F("VALOR")->SetAsFloat(1);
    // Lookup posts the open edit too, so it sees the new VALOR of 1 and leaves the dataset in
    // browse.
    EXPECT_EQ(Data.Lookup("ID;NOME", QVariantList{1, "Eva"}, "VALOR"), QVariant(1.0));
    EXPECT_EQ(Data.State(), dsBrowse);
}

// --- Data-aware controls --------------------------------------------------------------------------

TEST_F(DataSetTest, DisableControlsNestsAndSendsOneEventAtTheEnd) {
    Data.Open();
    Link.Events.clear();
    Data.DisableControls();
    Data.DisableControls();
    EXPECT_TRUE(Data.ControlsDisabled());
    Data.Next();
    Data.Last();
    Data.EnableControls();
    // The calls nest: after two DisableControls one EnableControls is not enough, and the two
    // moves stay unannounced until the second.
    EXPECT_TRUE(Link.Events.empty());
    Data.EnableControls();
    EXPECT_FALSE(Data.ControlsDisabled());
    EXPECT_EQ(Link.Events, (std::vector<TDataEvent>{deDataSetChange}));

    // State changes while disabled wait for the last EnableControls (a state update and a
    // layout change), except that links still follow the dataset closing and opening.
    Link.Events.clear();
    Data.DisableControls();
    Data.Edit();
    F("NOME")->SetAsString("x");
    Data.Cancel();
    // Leaves the dataset in dsEdit at the end, a state the links have not heard of, which is why
    // Link.Editing is still false below.
    Data.Edit();
    EXPECT_TRUE(Link.Events.empty());
    EXPECT_FALSE(Link.Editing());
    Data.EnableControls();
    ASSERT_EQ(Link.Events.size(), 2u);
    EXPECT_EQ(Link.Events[0], deUpdateState);
    EXPECT_EQ(Link.Events[1], deLayoutChange);
    EXPECT_TRUE(Link.Editing());
    Data.Cancel();
    Data.DisableControls();
    // Closing gets through even with the controls disabled, so that a link does not go on treating
    // a closed dataset as active.
    Data.Close();
    EXPECT_FALSE(Link.Active());
    Data.Open();
    EXPECT_TRUE(Link.Active());
    Data.EnableControls();
    Data.EnableControls();  // unbalanced: ignored
    EXPECT_FALSE(Data.ControlsDisabled());
    EXPECT_TRUE(Data.IsLinkedTo(&Source));
    TDataSource Unlinked;
    EXPECT_FALSE(Data.IsLinkedTo(&Unlinked));
}

TEST_F(DataSetTest, RecordsChangedUnderTheBaseKeepTheCurrentRecord) {
    Data.Open();
    // The same records in another order: Resync stays on "Ana".
    Data.Reverse();
    EXPECT_EQ(Data.RecNo(), 3);
    EXPECT_EQ(F("NOME")->AsString(), "Ana");
    // Ana is now the last record, yet Eof is false: the dataset was reordered under the cursor and
    // nobody moved past the end.
    EXPECT_FALSE(Data.Bof());
    EXPECT_FALSE(Data.Eof());
    // Other records: the nearest position.
    Data.Reload({Rec({7, "Gil", 1.0}), Rec({8, "Hugo", 2.0})});
    // The former record was number 3 and no new row carries its Id. With two records left,
    // position 2 is the closest.
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_EQ(F("NOME")->AsString(), "Hugo");
    Data.Reload({});
    EXPECT_TRUE(Data.IsEmpty());
    EXPECT_TRUE(Data.Bof());
    EXPECT_TRUE(Data.Eof());
    EXPECT_TRUE(F("NOME")->IsNull());
}

TEST_F(DataSetTest, GetChildrenListsPersistentFieldsOfTheRoot) {
    TComponent Form;
    auto* Id = new TIntegerField(&Form);
    Id->SetName("TabelaID");
    Id->SetFieldName("ID");
    Id->SetDataSet(&Data);
    // Has no owner, so GetChildren must leave it out when asked for the children of Form, and the
    // test must delete it.
    auto* Loose = new TIntegerField(nullptr);
    Loose->SetFieldName("VALOR");
    Loose->SetDataSet(&Data);
    std::vector<TComponent*> Children;
    Data.GetChildren([&](TComponent* C) { Children.push_back(C); }, &Form);
    EXPECT_EQ(Children, (std::vector<TComponent*>{Id}));
    // Deleted before Open, which would otherwise have to bind this integer field to the float
    // definition VALOR.
    delete Loose;
    Data.Open();
    EXPECT_EQ(Id->AsInteger(), 1);
}

TEST_F(DataSetTest, KeyBufferTakesFieldWritesUntilPostOrCancel) {
    Data.Open();
    F("NOME")->SetReadOnly(true);
    // One value for each of the three fields. The buffer belongs to the caller and is written
    // directly, so it has to outlive the key state.
    TRecordValues Key(3);
    Data.SetKeyBuffer(&Key);
    EXPECT_EQ(Data.State(), dsSetKey);
    // Fields read the key buffer and not the current record: ID is null although record 1 is
    // current.
    EXPECT_TRUE(F("ID")->IsNull());
    F("ID")->SetAsInteger(2);
    F("NOME")->SetAsString("B");  // read-only fields take key values
    EXPECT_EQ(F("ID")->AsInteger(), 2);
    EXPECT_EQ(Key[0], QVariant(2));
    EXPECT_EQ(Key[1], QVariant("B"));
    Data.Post();
    EXPECT_EQ(Data.State(), dsBrowse);
    // Post only ends the key state here. The record keeps its ID 1, and the key values stay in
    // Key.
    EXPECT_EQ(F("ID")->AsInteger(), 1);
    Data.SetKeyBuffer(&Key);
    // Key still holds 2 and "B" from the first round, and clearing the fields empties the buffer
    // itself.
    Data.ClearFields();
    EXPECT_FALSE(Key[0].isValid());
    Data.Next();  // moving ends key editing
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(F("ID")->AsInteger(), 2);
}

TEST_F(DataSetTest, FailingNewRecordReturnsToBrowse) {
    Data.Open();
    Data.Next();
    Data.OnNewRecord = [](TDataSet*) { throw EDatabaseError("sem padrão"); };
    // The insert is undone as a whole: the state goes back to browse, the cursor to Bia, and no
    // record is added.
    EXPECT_EQ(ErrorOf([&] { Data.Insert(); }), "sem padrão");
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(F("NOME")->AsString(), "Bia");
    EXPECT_EQ(Data.RecordCount(), 3);
}

TEST_F(DataSetTest, FilterWritesGoToACopyOfTheCandidate) {
    Data.Open();
    Data.OnFilterRecord = [this](TDataSet*, bool& Accept) {
        // Writing is allowed while filtering. The three candidates become 105, 200 and 300, so the
        // last two pass the limit of 150.
        F("VALOR")->SetAsFloat(F("VALOR")->AsFloat() * 10);
        Accept = F("VALOR")->AsFloat() > 150;
    };
    Data.SetFiltered(true);
    EXPECT_EQ(Names(), (QStringList{"Bia", ""}));
    // The tenfold value is gone after filtering: both the field and the stored record still hold
    // 20.
    EXPECT_EQ(F("VALOR")->AsFloat(), 20.0);
    EXPECT_EQ(Data.Stored(1)[2], QVariant(20.0));
}

TEST(DataSetLifetime, FreeingTheDatasetDetachesSourcesAndFreesItsFields) {
    TComponent Form;
    TDataSource Source;
    TLogLink Link(nullptr);
    Link.SetDataSource(&Source);
    auto* Data = new TTestDataSet(&Form);
    Data->Defs = {{"ID", ftInteger, 0}};
    Data->Initial = {Rec({1})};
    // Form owns both the dataset and the field, which makes its count 2.
    auto* Id = new TIntegerField(&Form);
    Id->SetFieldName("ID");
    Id->SetDataSet(Data);
    Source.SetDataSet(Data);
    Data->Open();
    EXPECT_TRUE(Link.Active());
    EXPECT_EQ(Form.ComponentCount(), 2);
    // The dataset frees its field along with itself, and both leave Form, so Form's destructor
    // does not delete them a second time. Source and Link live on and must drop their reference.
    delete Data;
    EXPECT_EQ(Source.DataSet(), nullptr);
    EXPECT_FALSE(Link.Active());
    // The platform frees a dataset's fields with it, whoever owns them.
    EXPECT_EQ(Form.ComponentCount(), 0);
}

TEST(DataSetLocate, DatesBooleansAndCurrencyCompareByValue) {
    TTestDataSet Data;
    Data.Defs = {{"DIA", ftDate, 0}, {"ATIVO", ftBoolean, 0}, {"PRECO", ftBCD, 0}};
    Data.Initial = {
        Rec({QVariant::fromValue(rtl::EncodeDate(2024, 1, 2)), false, QVariant::fromValue(Currency(1.5))}),
        Rec({QVariant::fromValue(rtl::EncodeDate(2024, 3, 4)), true, QVariant::fromValue(Currency(2.25))})};
    Data.Open();
    struct Case {
        const char* Fields;
        QVariant Value;
        Integer RecNo;
    };
    // A QDate matches the same day as an encoded date, and false finds a stored false. Currency
    // values compare in full: 2.25 matches record 2 while 2 matches nothing, so there is no
    // rounding.
    const Case Cases[] = {
        {"DIA", QVariant::fromValue(rtl::EncodeDate(2024, 3, 4)), 2},
        {"DIA", QDate(2024, 3, 4), 2},
        {"DIA", QVariant::fromValue(rtl::EncodeDate(2025, 3, 4)), -1},
        {"ATIVO", true, 2},
        {"ATIVO", false, 1},
        {"PRECO", 2.25, 2},
        {"PRECO", QVariant::fromValue(Currency(1.5)), 1},
        {"PRECO", 2, -1},
    };
    for (const Case& C : Cases) {
        // Back to record 1, where the cursor must still be when a search finds nothing.
        Data.First();
        EXPECT_EQ(Data.Locate(C.Fields, C.Value), C.RecNo > 0) << C.Fields << " " << C.Value.typeName();
        EXPECT_EQ(Data.RecNo(), C.RecNo > 0 ? C.RecNo : 1) << C.Fields << " " << C.Value.typeName();
    }
}
