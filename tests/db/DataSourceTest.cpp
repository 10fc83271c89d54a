/*
 * Tests how a dataset's events travel through a data source to its data links and to the source's
 * own handlers. The fixture joins one in-memory dataset, one source and one recording link. Hooks
 * and handlers append to a shared string log, so one list shows both what was called and in which
 * order. Tests clear the log, act on the dataset, source or link, then compare entries. Later
 * tests attach field links through a small fake control that counts callbacks and holds pending
 * text, and the lifetime tests build their own objects to free them in different orders.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>

#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "tests/db/VectorDataSet.h"

namespace {

// A null field becomes "-", so a notice about the whole record reads RecordChanged(-) and can be
// told from one about a single field.
QString FieldTag(const TField* Field) {
    return Field != nullptr ? Field->FieldName() : QStringLiteral("-");
}

// Takes the name from the enum's run-time type info, so log entries read dsEdit or dsBrowse
// instead of numbers.
QString StateName(TDataSetState State) {
    return EnumInfoOf(State).NameOf(State);
}

// Records every hook it hears.
class TRecordingLink : public TDataLink {
public:
    // Keeps a reference to the log, not a copy, so the list must outlive the link.
    explicit TRecordingLink(QStringList& Log) : FLog(Log) {}

protected:
    // Reads Active() while the hook runs, so the entry shows the value the link already reports at
    // that moment. EditingChanged does the same with Editing().
    void ActiveChanged() override { FLog << QStringLiteral("Active=%1").arg(Active() ? 1 : 0); }
    void CheckBrowseMode() override { FLog << QStringLiteral("CheckBrowseMode"); }
    void DataSetChanged() override { FLog << QStringLiteral("DataSetChanged"); }
    void DataSetScrolled(Integer Distance) override { FLog << QStringLiteral("Scrolled(%1)").arg(Distance); }
    void EditingChanged() override { FLog << QStringLiteral("Editing=%1").arg(Editing() ? 1 : 0); }
    void FocusControl(TField* Field) override { FLog << QStringLiteral("Focus(%1)").arg(FieldTag(Field)); }
    void LayoutChanged() override { FLog << QStringLiteral("LayoutChanged"); }
    void RecordChanged(TField* Field) override {
        FLog << QStringLiteral("RecordChanged(%1)").arg(FieldTag(Field));
    }
    void UpdateData() override { FLog << QStringLiteral("UpdateData"); }

private:
    QStringList& FLog;
};

// Only RecordChanged: shows how the base hooks fall through to it.
class TRecordOnlyLink : public TDataLink {
public:
    explicit TRecordOnlyLink(QStringList& Log) : FLog(Log) {}

protected:
    void RecordChanged(TField* Field) override {
        FLog << QStringLiteral("Base:RecordChanged(%1)").arg(FieldTag(Field));
    }

private:
    QStringList& FLog;
};

// Must run before Open, since the dataset makes its default fields from these definitions when it
// opens.
void DefineFields(TDataSet& Data) {
    Data.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Data.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
}

void Fill(TDataSet& Data) {
    Data.AppendRecord({1, QStringLiteral("Ana")});
    Data.AppendRecord({2, QStringLiteral("Bia")});
    Data.AppendRecord({3, QStringLiteral("Caio")});
    // Returns to the first row, so a test starts on Ana and one Next lands on Bia.
    Data.First();
}

// Whether Wanted appears in Log in this order (other entries may come between).
bool InOrder(const QStringList& Log, const QStringList& Wanted) {
    qsizetype At = 0;
    for (const QString& Item : Wanted) {
        // Searches from At onwards, so an entry found before the previous match does not count.
        At = Log.indexOf(Item, At);
        if (At < 0) {
            return false;
        }
        // Steps past the match so that one log entry cannot satisfy two wanted ones: for Wanted
        // {A, A} and Log {A}, the second search starts at 1 and fails.
        ++At;
    }
    return true;
}

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Data.SetName(QStringLiteral("Tabela"));
        DefineFields(Data);
        Data.Open();
        Fill(Data);
        // The handlers are in place before the dataset is attached. What attaching logs is wiped
        // by the clear at the end of SetUp, so each test begins with an empty log.
        Source.OnStateChange = [this](TObject*) {
            Log << QStringLiteral("Source:State=%1").arg(StateName(Source.State()));
        };
        Source.OnDataChange = [this](TObject* Sender, TField* Field) {
            // The sender must be the source itself, not the dataset that fired the event.
            EXPECT_EQ(Sender, &Source);
            Log << QStringLiteral("Source:DataChange(%1)").arg(FieldTag(Field));
        };
        Source.OnUpdateData = [this](TObject*) { Log << QStringLiteral("Source:UpdateData"); };
        Source.SetDataSet(&Data);
        Link.SetDataSource(&Source);
        Log.clear();
    }

    // Looks the field up on each call instead of keeping the pointer, because closing the dataset
    // frees its default fields and opening makes new ones.
    TField* Nome() const { return Data.FieldByName(QStringLiteral("NOME")); }

    // Declared first because Link is built with a reference to it. Members are destroyed in
    // reverse order, so the log is still there while Link, Source and Data go.
    QStringList Log;
    TVectorDataSet Data;
    TDataSource Source;
    TRecordingLink Link{Log};
};

// Fires each event by hand and compares the whole log, so an extra call fails as surely as a
// missing one. Where both react, the link's hook comes before the source's handler.
TEST_F(DataSourceTest, RoutesEachDataEventToTheMatchingHooks) {
    struct Case {
        const char* Name;
        TDataEvent Event;
        bool WithField;
        // The event's payload, such as the distance -2 of the scroll case. It is ignored when
        // WithField is set, since the field pointer is sent in its place.
        TDataEventInfo Info;
        QStringList Expected;
    };
    const Case Cases[] = {
        {"field change", deFieldChange, true, 0, {"RecordChanged(NOME)", "Source:DataChange(NOME)"}},
        {"record change", deRecordChange, false, 0, {"RecordChanged(-)", "Source:DataChange(-)"}},
        {"dataset change", deDataSetChange, false, 0, {"DataSetChanged", "Source:DataChange(-)"}},
        {"scroll with its distance", deDataSetScroll, false, -2, {"Scrolled(-2)", "Source:DataChange(-)"}},
        {"layout change", deLayoutChange, false, 0, {"LayoutChanged", "Source:DataChange(-)"}},
        {"update record", deUpdateRecord, false, 0, {"UpdateData", "Source:UpdateData"}},
        {"check browse mode writes nothing", deCheckBrowseMode, false, 0, {"CheckBrowseMode"}},
        {"focus control", deFocusControl, true, 0, {"Focus(NOME)"}},
        {"field list change re-resolves", deFieldListChange, false, 0, {"LayoutChanged"}},
        {"property change is not routed", dePropertyChange, false, 0, {}},
        {"state unchanged: nothing", deUpdateState, false, 0, {}},
    };
    for (const Case& C : Cases) {
        Log.clear();
        // The event carries a single integer payload, so a field travels as its pointer cast to
        // that type.
        Data.Fire(C.Event, C.WithField ? reinterpret_cast<TDataEventInfo>(Nome()) : C.Info);
        EXPECT_EQ(Log, C.Expected) << C.Name;
    }
    // In edit too: the pending edit waits for deUpdateRecord.
    Data.Edit();
    Log.clear();
    // Unlike a real Post, the bare event must not ask for UpdateData, even with an edit open.
    Data.Fire(deCheckBrowseMode);
    EXPECT_EQ(Log, QStringList({"CheckBrowseMode"}));
    Data.Cancel();
}

// A link that overrides only RecordChanged still hears dataset, scroll and layout changes, each as
// a change of the whole record.
TEST_F(DataSourceTest, BaseHooksFallThroughToRecordChanged) {
    TRecordOnlyLink Base(Log);
    Base.SetDataSource(&Source);
    // Takes the fixture's recording link off the source, so that its hooks do not mix with those
    // of Base in the shared log.
    Link.SetDataSource(nullptr);
    struct Case {
        TDataEvent Event;
        QString Expected;
    };
    const Case Cases[] = {
        {deDataSetChange, "Base:RecordChanged(-)"},
        {deDataSetScroll, "Base:RecordChanged(-)"},
        {deLayoutChange, "Base:RecordChanged(-)"},
        {deRecordChange, "Base:RecordChanged(-)"},
    };
    for (const Case& C : Cases) {
        Log.clear();
        // The same payload 1 goes with each event. It is a distance for the scroll, and the
        // expected "-" shows that it is not taken for a field in the others.
        Data.Fire(C.Event, 1);
        EXPECT_EQ(Log, QStringList({C.Expected, "Source:DataChange(-)"}))
            << EnumInfoOf(C.Event).NameOf(C.Event).toStdString();
    }
}

// Runs real dataset operations instead of hand-fired events. Prepare brings the dataset to the
// starting state, the log is cleared, and only what Act causes is checked.
TEST_F(DataSourceTest, DatasetOperationsReachLinksAndSource) {
    struct Case {
        const char* Name;
        std::function<void(TDataSet&)> Prepare;
        std::function<void(TDataSet&)> Act;
        QStringList Expected;  // in this order, others may come between
    };
    const Case Cases[] = {
        {"edit", nullptr, [](TDataSet& D) { D.Edit(); }, {"Editing=1", "Source:State=dsEdit"}},
        {"set a field",
         [](TDataSet& D) { D.Edit(); },
         [](TDataSet& D) { D.FieldByName("NOME")->SetAsString("Eva"); },
         {"RecordChanged(NOME)", "Source:DataChange(NOME)"}},
        {"post",
         [](TDataSet& D) { D.Edit(); },
         [](TDataSet& D) { D.Post(); },
         {"UpdateData", "Source:UpdateData", "CheckBrowseMode", "Editing=0", "Source:State=dsBrowse",
          "DataSetChanged"}},
        {"cancel",
         [](TDataSet& D) { D.Edit(); },
         [](TDataSet& D) { D.Cancel(); },
         {"CheckBrowseMode", "Editing=0", "Source:State=dsBrowse", "DataSetChanged"}},
        {"scroll out of an edit",
         [](TDataSet& D) { D.Edit(); },
         [](TDataSet& D) { D.Next(); },
         {"CheckBrowseMode", "UpdateData", "Editing=0", "Scrolled(1)"}},
        {"next",
         nullptr,
         [](TDataSet& D) { D.Next(); },
         {"CheckBrowseMode", "Scrolled(1)", "Source:DataChange(-)"}},
        {"insert",
         nullptr,
         [](TDataSet& D) { D.Insert(); },
         {"Editing=1", "Source:State=dsInsert", "DataSetChanged"}},
        {"delete", nullptr, [](TDataSet& D) { D.Delete(); }, {"DataSetChanged"}},
        {"close", nullptr, [](TDataSet& D) { D.Close(); }, {"Active=0", "Source:State=dsInactive"}},
        {"open",
         [](TDataSet& D) { D.Close(); },
         [](TDataSet& D) { D.Open(); },
         {"Active=1", "Source:State=dsBrowse", "Source:DataChange(-)"}},
        {"controls disabled: one change at the end",
         [](TDataSet& D) { D.DisableControls(); },
         [](TDataSet& D) {
             // InOrder asks only for the DataSetChanged that EnableControls brings. That the moves
             // themselves stay silent is checked in DisabledControlsHideScrolls.
             D.Next();
             D.Next();
             D.EnableControls();
         },
         {"DataSetChanged"}},
    };
    for (const Case& C : Cases) {
        // The close case leaves the dataset closed, so it is opened and filled again before the
        // next case runs.
        if (!Data.Active()) {
            Data.Open();
            Fill(Data);
        }
        Data.First();
        // Cases with nothing to prepare hold an empty std::function, and calling one would throw
        // std::bad_function_call.
        if (C.Prepare) {
            C.Prepare(Data);
        }
        // Cleared after Prepare, so the entries of its Edit or Close are not credited to Act.
        Log.clear();
        C.Act(Data);
        EXPECT_TRUE(InOrder(Log, C.Expected)) << C.Name << ": " << Log.join(' ').toStdString();
        // Pending edits are written once, and never by Cancel.
        EXPECT_EQ(Log.count("UpdateData"), C.Expected.count("UpdateData")) << C.Name;
        // Edit, field and insert cases end with an open edit. Cancelling it lets the next case
        // start from browse state.
        if (Data.State() == dsEdit || Data.State() == dsInsert) {
            Data.Cancel();
        }
    }
}

TEST_F(DataSourceTest, DisabledControlsHideScrolls) {
    Data.DisableControls();
    Data.Next();
    Data.Last();
    EXPECT_TRUE(Log.isEmpty()) << Log.join(' ').toStdString();
    Data.EnableControls();
    // Enabling the controls does not replay the moves made meanwhile as scrolls.
    EXPECT_FALSE(Log.contains("Scrolled(1)"));
}

// A disabled source reports dsInactive whatever the dataset does, and its links turn inactive with
// it. Enabling it again brings both up to date.
TEST_F(DataSourceTest, StateFollowsTheDatasetWhileEnabled) {
    EXPECT_EQ(Source.State(), dsBrowse);
    EXPECT_TRUE(Link.Active());

    Source.SetEnabled(false);
    EXPECT_EQ(Source.State(), dsInactive);
    EXPECT_FALSE(Link.Active());
    EXPECT_EQ(Log, QStringList({"Active=0", "Source:State=dsInactive"}));

    // Nothing reaches a disabled source, nor can it edit.
    Log.clear();
    Data.Next();
    Data.FieldByName("NOME")->FocusControl();
    // The request is dropped silently: no exception, no log entry, and the dataset stays in
    // browse.
    Source.Edit();
    EXPECT_TRUE(Log.isEmpty()) << Log.join(' ').toStdString();
    EXPECT_EQ(Data.State(), dsBrowse);

    // The dataset itself may still edit. Only the view through the source stays inactive.
    Data.Edit();
    EXPECT_EQ(Source.State(), dsInactive);
    EXPECT_FALSE(Link.Editing());

    Log.clear();
    Source.SetEnabled(true);
    EXPECT_EQ(Source.State(), dsEdit);
    EXPECT_TRUE(Link.Active());
    EXPECT_TRUE(Link.Editing());
    // The dataset entered edit while the source was disabled, so the link learns of both changes
    // now: first active, then editing, and after that the source's handlers run.
    EXPECT_EQ(Log, QStringList({"Active=1", "Editing=1", "Source:State=dsEdit", "Source:DataChange(-)"}));
}

// Detaching the dataset leaves the link on its source, and attaching it again revives the link
// without touching the link itself.
TEST_F(DataSourceTest, StateWithoutDataset) {
    Source.SetDataSet(nullptr);
    EXPECT_EQ(Source.State(), dsInactive);
    EXPECT_FALSE(Link.Active());
    EXPECT_EQ(Link.DataSet(), nullptr);
    EXPECT_FALSE(Data.IsLinkedTo(&Source));

    Log.clear();
    Source.SetDataSet(&Data);
    EXPECT_EQ(Source.State(), dsBrowse);
    EXPECT_TRUE(Link.Active());
    EXPECT_TRUE(Data.IsLinkedTo(&Source));
    // There is no Editing entry because the dataset returns in browse state, so the link's editing
    // flag does not change.
    EXPECT_EQ(Log, QStringList({"Active=1", "Source:State=dsBrowse", "Source:DataChange(-)"}));
}

TEST_F(DataSourceTest, SwitchingDatasetsMovesTheLinks) {
    TVectorDataSet Other;
    DefineFields(Other);
    Other.Open();
    Other.AppendRecord({9, QStringLiteral("Zé")});

    Source.SetDataSet(&Other);
    EXPECT_EQ(Link.DataSet(), &Other);
    EXPECT_FALSE(Data.IsLinkedTo(&Source));
    EXPECT_TRUE(Other.IsLinkedTo(&Source));

    // Drops what the switch itself logged, so the check below sees only what the old dataset's
    // Next causes.
    Log.clear();
    Data.Next();  // the old dataset no longer reaches the source
    EXPECT_TRUE(Log.isEmpty()) << Log.join(' ').toStdString();
    Other.Edit();
    EXPECT_TRUE(Link.Editing());
    Other.Cancel();
    // Other is destroyed at the end of this test, before the fixture's Source, so the connection
    // is undone while both are alive.
    Source.SetDataSet(nullptr);
}

TEST_F(DataSourceTest, RefusesACircularLink) {
    // Detail takes its data from Source; Source showing Detail would close the circle.
    TVectorDataSet Detail;
    Detail.Master = &Source;
    // The question is whether the given dataset depends on this source. Data only feeds Source, so
    // the answer is false, while Detail reads from it through Master.
    EXPECT_FALSE(Source.IsLinkedTo(&Data));
    EXPECT_TRUE(Source.IsLinkedTo(&Detail));
    // The error message starts with the component's name, so the source needs one for the exact
    // comparison below.
    Source.SetName("Fonte");
    try {
        Source.SetDataSet(&Detail);
        // ADD_FAILURE does not leave the test, so the checks after the try block still run.
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.Message(), "Fonte: Ligações de dados circulares não são permitidas");
    }
    // The refusal comes before any change: the source keeps its old dataset and the link stays
    // active.
    EXPECT_EQ(Source.DataSet(), &Data);
    EXPECT_TRUE(Link.Active());
}

// Closing and opening get through to the links even while controls are disabled. A field link that
// waited for EnableControls would hold a pointer to a freed field.
TEST_F(DataSourceTest, ClosingWhileControlsAreDisabledReleasesTheFields) {
    TFieldDataLink FieldLink;
    FieldLink.SetFieldName("NOME");
    FieldLink.SetDataSource(&Source);
    Data.DisableControls();
    Data.Close();  // default fields go
    EXPECT_FALSE(FieldLink.Active());
    EXPECT_EQ(FieldLink.Field(), nullptr);
    Data.Open();
    EXPECT_TRUE(FieldLink.Active());
    EXPECT_EQ(FieldLink.Field(), Nome());
    // Other state changes wait for EnableControls.
    Data.Append();
    // The dataset is already inserting, but the source still reports the last state it was told
    // about.
    EXPECT_EQ(Source.State(), dsBrowse);
    EXPECT_FALSE(Link.Editing());
    Data.EnableControls();
    EXPECT_EQ(Source.State(), dsInsert);
    EXPECT_TRUE(Link.Editing());
    Data.Cancel();
}

// Link.Edit returns whether the link ended up editing. Either a source without AutoEdit or a
// read-only link makes it return false and leaves the dataset in browse.
TEST_F(DataSourceTest, EditHonoursAutoEditAndReadOnly) {
    Source.SetAutoEdit(false);
    EXPECT_FALSE(Link.Edit());
    EXPECT_EQ(Data.State(), dsBrowse);

    Source.SetAutoEdit(true);
    Link.SetReadOnly(true);
    EXPECT_FALSE(Link.Edit());
    EXPECT_EQ(Data.State(), dsBrowse);

    // A read-only link stays out of editing while the dataset edits.
    Data.Edit();
    EXPECT_FALSE(Link.Editing());
    // Lifting read-only while the dataset edits puts the link into editing at once, with no new
    // Edit call.
    Link.SetReadOnly(false);
    EXPECT_TRUE(Link.Editing());
    Data.Cancel();

    EXPECT_TRUE(Link.Edit());
    EXPECT_EQ(Data.State(), dsEdit);
    // Already editing: no second Edit.
    EXPECT_TRUE(Link.Edit());
    Data.Cancel();
}

// Destroys the dataset and the source in both orders, with the links outliving both. Each
// destructor has to clear the pointers that the remaining objects hold to it.
TEST(DataSourceLifetime, FreeingEitherSideLeavesNoDanglingPointer) {
    struct Case {
        const char* Name;
        bool SourceFirst;
    };
    for (const Case& C : {Case{"dataset first", false}, Case{"source first", true}}) {
        auto Data = std::make_unique<TVectorDataSet>();
        DefineFields(*Data);
        Data->Open();
        Fill(*Data);
        auto Source = std::make_unique<TDataSource>();
        Source->SetDataSet(Data.get());
        QStringList Log;
        TRecordingLink Link(Log);
        TFieldDataLink FieldLink;
        Link.SetDataSource(Source.get());
        FieldLink.SetDataSource(Source.get());
        FieldLink.SetFieldName("NOME");
        // Without a field found here, the null checks after the reset would pass without proving
        // anything.
        ASSERT_NE(FieldLink.Field(), nullptr) << C.Name;

        if (C.SourceFirst) {
            Source.reset();
            EXPECT_EQ(Link.DataSource(), nullptr) << C.Name;
            EXPECT_FALSE(Link.Active()) << C.Name;
            EXPECT_EQ(FieldLink.Field(), nullptr) << C.Name;
            // The dataset goes on without the source.
            Data->Next();
            // Each of these calls notifies attached sources, so a pointer to the freed source left
            // in the dataset would be used here.
            Data->Edit();
            Data->Post();
            Data->Close();
            Data.reset();
        } else {
            Data.reset();
            EXPECT_EQ(Source->DataSet(), nullptr) << C.Name;
            EXPECT_EQ(Source->State(), dsInactive) << C.Name;
            EXPECT_FALSE(Link.Active()) << C.Name;
            EXPECT_EQ(FieldLink.Field(), nullptr) << C.Name;
            // Losing the dataset does not detach the link from its source. That happens only when
            // the source goes.
            EXPECT_EQ(Link.DataSource(), Source.get()) << C.Name;
            Source.reset();
        }
        EXPECT_EQ(Link.DataSource(), nullptr) << C.Name;
    }
}

TEST(DataSourceLifetime, OwnerFreesDatasetAndSourceInEitherOrder) {
    for (const bool SourceCreatedFirst : {false, true}) {
        auto Owner = std::make_unique<TComponent>();
        TDataSource* Source = nullptr;
        TVectorDataSet* Data = nullptr;
        // Swapping the creation order swaps the places of the two among the owner's components,
        // which covers both orders of release.
        if (SourceCreatedFirst) {
            Source = new TDataSource(Owner.get());
            Data = new TVectorDataSet(Owner.get());
        } else {
            Data = new TVectorDataSet(Owner.get());
            Source = new TDataSource(Owner.get());
        }
        DefineFields(*Data);
        Data->Open();
        Source->SetDataSet(Data);
        // A local object outside the owner, so it survives the reset below and can be asked what
        // it still points to.
        TFieldDataLink Link;
        Link.SetDataSource(Source);
        Link.SetFieldName("ID");
        EXPECT_TRUE(Link.Active());
        // Source and Data dangle from here on, so only Link is examined afterwards.
        Owner.reset();
        EXPECT_EQ(Link.DataSource(), nullptr) << SourceCreatedFirst;
        EXPECT_EQ(Link.Field(), nullptr) << SourceCreatedFirst;
    }
}

TEST(DataSourceLifetime, LinkFreedBeforeItsSource) {
    TDataSource Source;
    {
        TFieldDataLink Link;
        Link.SetDataSource(&Source);
        EXPECT_EQ(Source.DataLinkCount(), 1);
    }
    // The link has left its source in its own destructor, at the end of the inner block.
    EXPECT_EQ(Source.DataLinkCount(), 0);
}

// The source must go on delivering an event correctly when a handler destroys another of its links
// halfway through.
TEST_F(DataSourceTest, LinksMayLeaveWhileAnEventIsDelivered) {
    auto Other = std::make_unique<TFieldDataLink>();
    Other->SetDataSource(&Source);
    TFieldDataLink Killer;
    Killer.SetDataSource(&Source);
    // Set after Killer is attached, so attaching cannot trigger it. Later events call it again,
    // but resetting an empty unique_ptr does nothing.
    Killer.OnDataChange = [&Other](TObject*) { Other.reset(); };
    Data.Next();
    EXPECT_EQ(Other, nullptr);
    // Three links were attached: Link, Other and Killer. Other is gone, which leaves two.
    EXPECT_EQ(Source.DataLinkCount(), 2);
}

// --- TFieldDataLink ------------------------------------------------------------------------------

// A single-field "control": shows the field's text, writes its own text back when asked.
struct TFakeEdit {
    TFieldDataLink Link;
    QString Text;
    int DataChanges = 0;
    int UpdateDatas = 0;
    int EditingChanges = 0;
    int ActiveChanges = 0;
    int Focused = 0;

    // The handlers capture this, so an instance must stay at the address where it was built.
    TFakeEdit(TDataSource* Source, const QString& FieldName) {
        Link.OnDataChange = [this](TObject*) {
            ++DataChanges;
            // A link without a field, because the dataset is closed or the name is unknown, shows
            // an empty text.
            Text = Link.Field() != nullptr ? Link.Field()->Text() : QString();
        };
        Link.OnUpdateData = [this](TObject*) {
            ++UpdateDatas;
            Link.Field()->SetEditText(Text);
        };
        Link.OnEditingChange = [this](TObject*) { ++EditingChanges; };
        Link.OnActiveChange = [this](TObject*) { ++ActiveChanges; };
        Link.OnFocusControl = [this](TObject*) { ++Focused; };
        // Name and source come after the handlers, so the first activation is counted and Text is
        // already loaded when the constructor returns.
        Link.SetFieldName(FieldName);
        Link.SetDataSource(Source);
    }
    // The user types: the control goes into edit and marks its value changed.
    bool Type(const QString& Value) {
        // When the link refuses to edit, Text stays as it was and nothing is marked as pending.
        if (!Link.Edit()) {
            return false;
        }
        // Set after Edit, since a refresh during that call would overwrite the typed text.
        // Modified then marks it as pending, and the field gets it only when OnUpdateData is
        // called.
        Text = Value;
        Link.Modified();
        return true;
    }
};

TEST_F(DataSourceTest, FieldLinkFollowsItsFieldByName) {
    TFakeEdit Edit(&Source, "NOME");
    EXPECT_EQ(Edit.Link.Field(), Nome());
    EXPECT_EQ(Edit.Text, "Ana");
    EXPECT_EQ(Edit.ActiveChanges, 1);

    Edit.Link.SetFieldName("ID");
    EXPECT_EQ(Edit.Link.Field(), Data.FieldByName("ID"));
    EXPECT_EQ(Edit.Text, "1");
    // An unknown name is no error: the link simply has no field until it gets a name that exists.
    Edit.Link.SetFieldName("NADA");
    EXPECT_EQ(Edit.Link.Field(), nullptr);
    Edit.Link.SetFieldName("nome");  // names ignore case
    EXPECT_EQ(Edit.Link.Field(), Nome());

    Data.Close();
    EXPECT_EQ(Edit.Link.Field(), nullptr);
    // One change for attaching to the open dataset and one for closing it. Changing the field name
    // in between added none.
    EXPECT_EQ(Edit.ActiveChanges, 2);
    Data.Open();
    Fill(Data);
    // Default fields are made again at open: the link finds the new one.
    EXPECT_EQ(Edit.Link.Field(), Nome());
    EXPECT_EQ(Edit.Text, "Ana");
    Data.Next();
    EXPECT_EQ(Edit.Text, "Bia");
}

// Types Eva over Ana, ends the edit in different ways and checks whether the new value stayed in
// the row.
TEST_F(DataSourceTest, FieldLinkWritesItsPendingEditBeforeLeavingTheRecord) {
    struct Case {
        const char* Name;
        std::function<void(TDataSet&)> Finish;
        bool Written;
    };
    const Case Cases[] = {
        {"post", [](TDataSet& D) { D.Post(); }, true},
        {"scroll posts implicitly", [](TDataSet& D) { D.Next(); }, true},
        {"check browse mode", [](TDataSet& D) { D.CheckBrowseMode(); }, true},
        {"update record then cancel",
         [](TDataSet& D) {
             D.UpdateRecord();
             // UpdateRecord has already moved the text into the field. The Cancel that follows
             // discards it with the rest of the record, so the case counts as not written.
             EXPECT_EQ(D.FieldByName("NOME")->AsString(), "Eva");
             D.Cancel();
         },
         false},
        {"cancel drops it", [](TDataSet& D) { D.Cancel(); }, false},
    };
    for (const Case& C : Cases) {
        Data.First();
        // A new control for each case, so its counters start at zero.
        TFakeEdit Edit(&Source, "NOME");
        ASSERT_TRUE(Edit.Type("Eva")) << C.Name;
        EXPECT_TRUE(Edit.Link.Editing()) << C.Name;
        C.Finish(Data);
        EXPECT_EQ(Data.State(), dsBrowse) << C.Name;
        // The scroll case ends on the second row, so this goes back to the row that was edited.
        Data.First();
        EXPECT_EQ(Nome()->AsString(), C.Written ? "Eva" : "Ana") << C.Name;
        // Not an exact count: the plain cancel asks for no update, while the other cases may ask
        // once.
        EXPECT_LE(Edit.UpdateDatas, 1) << C.Name;
        EXPECT_EQ(Edit.Text, Nome()->AsString()) << C.Name;
        // Puts Ana back, since the next case expects it and all cases share the same row.
        if (Nome()->AsString() != "Ana") {
            Data.Edit();
            Nome()->SetAsString("Ana");
            Data.Post();
        }
    }
}

TEST_F(DataSourceTest, CancelDoesNotAskForThePendingEdit) {
    TFakeEdit Edit(&Source, "NOME");
    // The handler throws, so if Cancel asked for the pending text the exception would show it.
    Edit.Link.OnUpdateData = [](TObject*) { throw EDatabaseError(QStringLiteral("valor inválido")); };
    ASSERT_TRUE(Edit.Type("???"));
    EXPECT_NO_THROW(Data.Cancel());
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(Edit.Text, "Ana");
}

TEST_F(DataSourceTest, FieldLinkResetDropsThePendingEdit) {
    TFakeEdit Edit(&Source, "NOME");
    ASSERT_TRUE(Edit.Type("Eva"));
    Edit.Link.Reset();
    EXPECT_EQ(Edit.Text, "Ana");
    Data.Post();
    // Reset reloaded the text and cleared the pending mark, so Post has nothing to ask of this
    // control.
    EXPECT_EQ(Edit.UpdateDatas, 0);
    EXPECT_EQ(Nome()->AsString(), "Ana");
}

TEST_F(DataSourceTest, FieldLinkWritingHearsNoEchoAndDoesNotReenter) {
    TFakeEdit Edit(&Source, "NOME");
    // Starts at -1, a value that the subtraction below cannot be expected to give, so the final
    // check fails if the handler never runs.
    int ChangesWhileWriting = -1;
    int Reentries = 0;
    Edit.Link.OnUpdateData = [&](TObject*) {
        ++Reentries;
        const int Before = Edit.DataChanges;
        // Setting a field normally refreshes the links that show it. The link doing the writing
        // must not be refreshed, or its control would be reloaded in the middle of its own update.
        Edit.Link.Field()->SetEditText(Edit.Text);
        Data.UpdateRecord();  // asks the links again while this one writes
        ChangesWhileWriting = Edit.DataChanges - Before;
    };
    ASSERT_TRUE(Edit.Type("Eva"));
    Data.Post();
    // One call in total: the nested UpdateRecord must not call this handler again, which would
    // otherwise recurse.
    EXPECT_EQ(Reentries, 1);
    EXPECT_EQ(ChangesWhileWriting, 0);
    EXPECT_EQ(Nome()->AsString(), "Eva");
}

TEST_F(DataSourceTest, FieldLinkEditsOnlyAModifiableField) {
    TFakeEdit Edit(&Source, "NOME");
    EXPECT_TRUE(Edit.Link.CanModify());

    Nome()->SetReadOnly(true);
    EXPECT_FALSE(Edit.Link.CanModify());
    EXPECT_FALSE(Edit.Type("Eva"));
    EXPECT_EQ(Data.State(), dsBrowse);
    // The dataset edits through another path: this link still does not.
    Data.Edit();
    // The fixture's plain link follows the dataset alone, while a field link also requires that
    // its field can be modified.
    EXPECT_TRUE(Link.Editing());
    EXPECT_FALSE(Edit.Link.Editing());
    Data.Cancel();
    Nome()->SetReadOnly(false);

    Edit.Link.SetReadOnly(true);
    EXPECT_FALSE(Edit.Link.CanModify());
    EXPECT_FALSE(Edit.Type("Eva"));
    Edit.Link.SetReadOnly(false);

    // Taken as a baseline because earlier steps may have counted already. Typing adds one change
    // and cancelling adds another.
    const int Before = Edit.EditingChanges;
    EXPECT_TRUE(Edit.Type("Eva"));
    EXPECT_TRUE(Edit.Link.Editing());
    EXPECT_EQ(Edit.EditingChanges, Before + 1);
    Data.Cancel();
    EXPECT_FALSE(Edit.Link.Editing());
    EXPECT_EQ(Edit.EditingChanges, Before + 2);
}

// Both controls hang on the same source, so the event passes by both links and each compares the
// field with its own.
TEST_F(DataSourceTest, FocusControlReachesTheLinkOfThatField) {
    TFakeEdit Name(&Source, "NOME");
    TFakeEdit Id(&Source, "ID");
    Nome()->FocusControl();
    EXPECT_EQ(Name.Focused, 1);
    EXPECT_EQ(Id.Focused, 0);
}

TEST_F(DataSourceTest, FieldChangeRefreshesOnlyTheLinksOfThatField) {
    TFakeEdit Name(&Source, "NOME");
    TFakeEdit Id(&Source, "ID");
    Data.Edit();
    // Read after Edit, so that only the effect of setting the field is measured.
    const int NameBefore = Name.DataChanges;
    const int IdBefore = Id.DataChanges;
    Nome()->SetAsString("Eva");
    EXPECT_EQ(Name.DataChanges, NameBefore + 1);
    EXPECT_EQ(Name.Text, "Eva");
    EXPECT_EQ(Id.DataChanges, IdBefore);
    Data.Cancel();
}

// --- Published properties ------------------------------------------------------------------------

TEST(DataSourceProperties, PublishedAndStreamed) {
    TDataSource Source;
    for (const char* Name :
         {"AutoEdit", "DataSet", "Enabled", "OnDataChange", "OnStateChange", "OnUpdateData"}) {
        EXPECT_NE(rtl::GetPropInfo(&Source, Name), nullptr) << Name;
    }
    rtl::SetPropValue(&Source, "Enabled", false);
    EXPECT_FALSE(Source.Enabled());
    rtl::SetPropValue(&Source, "AutoEdit", false);
    EXPECT_FALSE(Source.AutoEdit());

    TComponent Root;
    Root.SetName("Modulo");
    // Root owns both components and frees them, so there is no delete here. Their names matter
    // because the text refers to a component by its name.
    auto* Data = new TVectorDataSet(&Root);
    Data->SetName("Tabela");
    auto* Linked = new TDataSource(&Root);
    Linked->SetName("Fonte");
    Linked->SetDataSet(Data);
    Linked->SetAutoEdit(false);
    TStringStream Stream;
    rtl::WriteComponentText(Stream, &Root, nullptr);
    const QString Text = Stream.DataString();
    EXPECT_TRUE(Text.contains("AutoEdit = False")) << Text.toStdString();
    EXPECT_TRUE(Text.contains("DataSet = Tabela")) << Text.toStdString();
    // Enabled still has its default value, and only properties that differ from their default are
    // written.
    EXPECT_FALSE(Text.contains("Enabled")) << Text.toStdString();
}

}  // namespace
