/*
 * Implements an in-memory dataset whose rows exist only while it is open. The record store holds
 * the rows, each index holds row pointers sorted on its keys, and the view lists the rows the
 * current order, range and filter let through; record positions passed to the Internal methods are
 * view positions. A post or delete updates store, indexes and view one row at a time, while a
 * change of order, range or filter rebuilds the whole view. The current index must be valid before
 * such a rebuild, because its rows are taken as they stand.
 */
#include "platform/db/MemTable.h"

#include <algorithm>

#include "platform/db/ClientStore.h"
#include "platform/db/IndexKeys.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

using namespace dbkeys;

namespace {

// A row of the client dataset's record store; the table keeps no change log.
using TMemRecord = cds::TRow;

}  // namespace

// --- Storage ------------------------------------------------------------------------------------------

// The store's key index (Keys resolved against the field definitions while the table is open).
struct TkbmMemTable::TIndex : cds::TKeyIndex {
    // Columns come from the field text by name and need no open table; the inherited Keys are
    // derived from them by Resolve.
    TkbmIndexDef Def;
    std::vector<TIndexColumn> Columns;
    // Made by IndexFieldNames or SortOn: kept up to date only while current.
    bool Auto = false;

    // A primary index refuses duplicates just as a unique one does.
    bool Unique() const { return Def.Options().Contains(ixUnique) || Def.Options().Contains(ixPrimary); }
};

// The table's working state: rows, indexes, view and range. The view and the indexes point into
// Rows, so a row must leave them before it is released.
struct TkbmMemTable::TStore {
    explicit TStore(TkbmMemTable* ATable) : Table(ATable) {}

    struct TRange {
        bool Active = false;
        TKeys Keys;
        QVariantList Start;
        QVariantList End;
        // Keys are the leading keys of the current index: the range is a slice of it.
        bool OnIndex = false;
    };

    TkbmMemTable* Table;
    bool Open = false;
    // The rows with their ids (the bookmarks) and their insertion order (Rows.Order): the client
    // dataset's record store.
    cds::TStore Rows;
    // Held by pointer so that Current stays valid when the vector grows.
    std::vector<std::unique_ptr<TIndex>> Indexes;
    // The SortOn index, kept outside Indexes so that it is not counted, found by name or checked
    // for duplicates.
    std::unique_ptr<TIndex> SortIndex;
    // Not owned: an entry of Indexes, SortIndex, or null for insertion order. It must be reset or
    // changed before the index it points to is freed.
    TIndex* Current = nullptr;
    // The visible rows and their positions by id.
    cds::TView View;
    TRange Range;

    // Visits SortIndex too, so changes to rows reach it like the named indexes.
    template <class Fn>
    void ForEachIndex(Fn&& F) {
        for (auto& I : Indexes)
            F(*I);
        if (SortIndex)
            F(*SortIndex);
    }

    // The current index is kept up to date whatever its options, since the view depends on it. The
    // others that fail this test are only marked invalid on a change and rebuilt by EnsureValid
    // when next needed.
    bool Maintained(const TIndex& I) const {
        return &I == Current || (!I.Auto && !I.Def.Options().Contains(ixNonMaintained));
    }

    // The view and indexes let go of their row pointers before the store drops the rows. An empty
    // index is correct for an empty store, hence Valid is True and later inserts can go in one by
    // one.
    void ClearRows() {
        View.Clear();
        ForEachIndex([](TIndex& I) {
            I.Rows.clear();
            I.Valid = true;
        });
        Rows.Clear();
        Rows.ReleaseRemoved();
    }

    // Turns column names into record slots and comparison rules. The keys are gathered in a local
    // list, so an unknown field raises with I.Keys unchanged.
    void Resolve(TIndex& I) const {
        const TFieldDefs* Defs = Table->FieldDefs();
        TKeys Keys;
        for (const TIndexColumn& S : I.Columns) {
            const Integer Slot = Defs->IndexOf(S.Name);
            if (Slot < 0)
                rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldNotFound, {S.Name}, Table);
            TKeyField K;
            K.Slot = Slot;
            K.Kind = KindOf(Defs->Items(Slot)->DataType());
            K.TypeId = StorageTypeId(K.Kind);
            // The index-wide option is added to the column's own, it does not flip it: "A;B:D"
            // with ixDescending sorts both A and B descending.
            K.Descending = S.Descending || I.Def.Options().Contains(ixDescending);
            K.CaseInsensitive = S.CaseInsensitive || I.Def.Options().Contains(ixCaseInsensitive);
            Keys.push_back(K);
        }
        I.Keys = std::move(Keys);
    }

    void EnsureValid(TIndex& I) {
        if (!I.Valid)
            I.Build(Rows);
    }

    // The message lists the offending key as name and value pairs, such as "A=1, B=2".
    [[noreturn]] void KeyViolation(const TRecordValues& Values, const TIndex& I) const {
        rtl::DatabaseErrorFmt(rtl::dbmsg::SKeyViolation, {KeyText(Values, I.Keys, Table->FieldDefs())},
                              Table);
    }

    // Raises SKeyViolation when Values would duplicate the key of another row in a unique index.
    void CheckUnique(const TRecordValues& Values, const TMemRecord* Self) {
        for (auto& Owned : Indexes) {
            TIndex& I = *Owned;
            // An edited row whose key compares equal to its old one cannot introduce a duplicate.
            // An insert has no Self and is checked against each unique index.
            if (!I.Unique() || (Self != nullptr && CompareRecords(Self->Values, Values, I.Keys) == 0))
                continue;
            // A unique index with ixNonMaintained may be stale here, and searching it then would
            // miss rows.
            EnsureValid(I);
            if (I.FindKey(Values, Self) != nullptr)
                KeyViolation(Values, I);
        }
    }

    // Both ends are inclusive, and a list shorter than the keys bounds only its leading ones; an
    // empty list sets no bound. Comparison follows the key's direction, so on a descending key
    // Start is the larger value: 10 to 5 accepts 7.
    bool InRange(const TRecordValues& Values) const {
        return !Range.Active || (CompareToKey(Values, Range.Start, Range.Keys) >= 0 &&
                                 CompareToKey(Values, Range.End, Range.Keys) <= 0);
    }

    // The range is tested first, so the filter does not run for rows outside it.
    bool Accepted(const TMemRecord* R) {
        return InRange(R->Values) && (!Table->FilterActive() || Table->RecordAccepted(R->Values));
    }

    // The range is a slice of the current index when its keys lead that index.
    void UpdateRangeOnIndex() {
        // Cleared first so that each early return leaves the slower row-by-row test in force.
        // Slot, direction and, for texts, case option must agree, otherwise the matching rows need
        // not be adjacent in the index.
        Range.OnIndex = false;
        if (!Range.Active || Current == nullptr || Range.Keys.size() > Current->Keys.size())
            return;
        for (size_t i = 0; i < Range.Keys.size(); ++i)
            if (!SameKey(Range.Keys[i], Current->Keys[i]))
                return;
        Range.OnIndex = true;
    }

    // Refills the view from the current index, or from insertion order when there is none. Current
    // must already be valid, because its rows are not checked here.
    void RebuildView() {
        const std::vector<TMemRecord*>& Order = Current != nullptr ? Current->Rows : Rows.Order;
        auto First = Order.begin();
        auto Last = Order.end();
        UpdateRangeOnIndex();
        if (Range.OnIndex) {
            // Two binary searches cut out the slice. For keys 1, 3, 3, 7, 9 and a range 3 to 7,
            // First lands on position 1 and Last on 4, one past the 7. The second search begins at
            // First, so a start beyond the end gives an empty slice.
            First = std::partition_point(First, Last, [&](const TMemRecord* R) {
                return CompareToKey(R->Values, Range.Start, Range.Keys) < 0;
            });
            Last = std::partition_point(First, Last, [&](const TMemRecord* R) {
                return CompareToKey(R->Values, Range.End, Range.Keys) <= 0;
            });
        }
        const bool Filtering = Table->FilterActive();
        // A slice has already applied the range, so rows are tested one by one only when the index
        // could not serve it.
        const bool Checking = Range.Active && !Range.OnIndex;
        View.Collect(Rows, First, Last, [&](const TMemRecord* R) {
            return (!Checking || InRange(R->Values)) && (!Filtering || Table->RecordAccepted(R->Values));
        });
    }
};

// --- Index definitions --------------------------------------------------------------------------------

Integer TkbmIndexDefs::Count() const {
    // Counts the indexes made by IndexFieldNames as well, but not the SortOn one.
    return static_cast<Integer>(FTable->FStore->Indexes.size());
}

const TkbmIndexDef* TkbmIndexDefs::Items(Integer Index) const {
    if (Index < 0 || Index >= Count())
        rtl::DatabaseError(rtl::dbmsg::SIndexOutOfRange, FTable);
    // The pointer is good until the index is removed by DeleteIndex or by a CopyStructure that
    // drops it.
    return &FTable->FStore->Indexes[static_cast<size_t>(Index)]->Def;
}

// The result is also the position in the store's Indexes, which FindIndex relies on.
Integer TkbmIndexDefs::IndexOf(const QString& Name) const {
    const auto& Indexes = FTable->FStore->Indexes;
    for (size_t i = 0; i < Indexes.size(); ++i)
        if (rtl::AnsiSameText(Indexes[i]->Def.Name(), Name))
            return static_cast<Integer>(i);
    return -1;
}

const TkbmIndexDef* TkbmIndexDefs::Find(const QString& Name) const {
    const Integer i = IndexOf(Name);
    if (i < 0)
        rtl::DatabaseErrorFmt(rtl::dbmsg::SIndexNotFound, {Name}, FTable);
    return Items(i);
}

// Matches on the effective options of each column, in order: "A;B" with ixDescending answers to
// "A:D;B:D" and not to "A;B". Uniqueness is not compared, and the first match in list order wins.
const TkbmIndexDef* TkbmIndexDefs::FindIndexByFields(const QString& Fields) const {
    const std::vector<TIndexColumn> Wanted = ParseIndexColumns(Fields);
    for (const auto& I : FTable->FStore->Indexes) {
        if (I->Columns.size() != Wanted.size())
            continue;
        const bool Desc = I->Def.Options().Contains(ixDescending);
        const bool Ci = I->Def.Options().Contains(ixCaseInsensitive);
        bool Same = true;
        for (size_t k = 0; k < Wanted.size() && Same; ++k) {
            const TIndexColumn& A = I->Columns[k];
            const TIndexColumn& B = Wanted[k];
            Same = rtl::AnsiSameText(A.Name, B.Name) && (A.Descending || Desc) == B.Descending &&
                   (A.CaseInsensitive || Ci) == B.CaseInsensitive;
        }
        if (Same)
            return &I->Def;
    }
    return nullptr;
}

// Goes through the table so that, when it is open, the index is built and checked at once.
void TkbmIndexDefs::Add(const QString& Name, const QString& Fields, TIndexOptions Options) {
    FTable->AddIndex(Name, Fields, Options);
}

// --- The table ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TkbmMemTable) {
    P.Boolean("AutoReposition", &TkbmMemTable::AutoReposition, &TkbmMemTable::SetAutoReposition)
        .Default(true);
}

TkbmMemTable::TkbmMemTable(TComponent* AOwner)
    : TDataSet(AOwner), FStore(std::make_unique<TStore>(this)), FIndexDefs(new TkbmIndexDefs(this)) {}

TkbmMemTable::~TkbmMemTable() {
    // Has to happen here: once the base destructor runs, a virtual call no longer reaches this
    // class's InternalClose and FStore is gone.
    CloseForDestroy();
}

namespace {
// Definitions for the data (and internally calculated) fields of Source.
void DefsFromFields(const TDataSet* Source, TFieldDefs* Defs) {
    for (TField* F : *Source->Fields()) {
        // Fields of other kinds, such as calculated or lookup ones, get no definition and so no
        // slot in the record.
        if (F->FieldKind() != fkData && F->FieldKind() != fkInternalCalc)
            continue;
        TFieldDef* Def = Defs->Add(F->FieldName(), F->DataType(), F->Size(), F->Required());
        if (const auto* Bcd = dynamic_cast<const TBCDField*>(F))
            Def->SetPrecision(Bcd->Precision());
        else if (const auto* FmtBcd = dynamic_cast<const TFMTBCDField*>(F))
            Def->SetPrecision(FmtBcd->Precision());
        if (F->FieldKind() == fkInternalCalc)
            Def->SetInternalCalcField(true);
    }
}
}  // namespace

// Existing definitions win; the fields supply them only when there are none. Index definitions are
// kept.
void TkbmMemTable::CreateTable() {
    CheckInactive();
    if (FieldDefs()->Count() == 0)
        DefsFromFields(this, FieldDefs());
    FieldDefs()->SetUpdated(true);
    FStore->ClearRows();
}

// Closes the table, which discards its rows, takes over the source's definitions and drops the
// indexes that no longer fit them.
void TkbmMemTable::CopyStructure(TDataSet* Source) {
    Close();
    TFieldDefs* Defs = FieldDefs();
    Defs->Clear();
    TFieldDefs* SourceDefs = Source->FieldDefs();
    // A closed source without definitions is asked to produce them first; if the list is still
    // empty, or the source is open without any, its field objects are used below.
    if (SourceDefs->Count() == 0 && !Source->Active())
        SourceDefs->Update();
    if (SourceDefs->Count() > 0) {
        for (Integer i = 0; i < SourceDefs->Count(); ++i)
            Defs->AddFieldDef()->Assign(SourceDefs->Items(i));
    } else {
        DefsFromFields(Source, Defs);
    }
    Defs->SetUpdated(true);
    TStore& S = *FStore;
    // An index naming a missing field would make Resolve raise on the next open, so each column
    // must exist in the new definitions.
    auto Fits = [&](const TIndex& I) {
        return std::all_of(I.Columns.begin(), I.Columns.end(),
                           [&](const TIndexColumn& F) { return Defs->IndexOf(F.Name) >= 0; });
    };
    if (S.SortIndex && !Fits(*S.SortIndex)) {
        // Current is a bare pointer and would dangle after the reset.
        if (S.Current == S.SortIndex.get())
            S.Current = nullptr;
        S.SortIndex.reset();
    }
    for (auto It = S.Indexes.begin(); It != S.Indexes.end();) {
        if (Fits(**It)) {
            ++It;
            continue;
        }
        // The order properties are cleared together with Current, so that they do not name an
        // index that is gone.
        if (S.Current == It->get()) {
            S.Current = nullptr;
            FIndexName.clear();
            FIndexFieldNames.clear();
        }
        It = S.Indexes.erase(It);
    }
}

// Adds the source's rows to those already present; only CopyStructure, by closing the table,
// empties it first. Fields pair up by name, and those without a counterpart are left as Append
// sets them. Rows are posted one by one, so a key violation ends the copy with the earlier rows
// kept.
void TkbmMemTable::LoadFromDataSet(TDataSet* Source, bool CopyStructure) {
    if (Source == nullptr || Source == this)
        return;
    // The parameter hides the method of the same name, hence the explicit this.
    if (CopyStructure)
        this->CopyStructure(Source);
    if (!Active())
        Open();
    CheckBrowseMode();
    std::vector<std::pair<TField*, TField*>> Pairs;
    for (TField* Dest : *Fields()) {
        if (Dest->FieldKind() != fkData)
            continue;
        if (TField* From = Source->FindField(Dest->FieldName()))
            Pairs.emplace_back(Dest, From);
    }
    // Runs on an exception too. The source returns to its bookmark before controls are enabled
    // again, so they do not follow it through the copy.
    struct TRestore {
        TDataSet* Source;
        TDataSet* Dest;
        TBookmark Mark;
        ~TRestore() {
            if (!Mark.isEmpty() && Source->BookmarkValid(Mark))
                Source->GotoBookmark(Mark);
            Source->EnableControls();
            Dest->EnableControls();
        }
    };
    Source->DisableControls();
    DisableControls();
    TRestore Restore{Source, this, Source->GetBookmark()};
    Source->First();
    while (!Source->Eof()) {
        Append();
        for (const auto& [Dest, From] : Pairs) {
            if (From->IsNull())
                Dest->Clear();
            else
                Dest->SetValue(From->Value());
        }
        Post();
        Source->Next();
    }
    // Still inside the guard's lifetime, so this move also happens with controls disabled.
    First();
}

void TkbmMemTable::EmptyTable() {
    if (!Active()) {
        FStore->ClearRows();
        return;
    }
    // A pending edit refers to a row that is about to be dropped, so it is cancelled before the
    // store is cleared.
    if (State() == dsEdit || State() == dsInsert)
        Cancel();
    FStore->ClearRows();
    Resync();
}

// --- Indexes --------------------------------------------------------------------------------------------

TkbmMemTable::TIndex* TkbmMemTable::FindIndex(const QString& Name) const {
    // Null when no index has the name; the SortOn index is not in this list and is therefore not
    // found.
    const Integer i = FIndexDefs->IndexOf(Name);
    return i < 0 ? nullptr : FStore->Indexes[static_cast<size_t>(i)].get();
}

// On an open table the index is resolved, built and checked before it joins the list, so a failure
// leaves the table as it was. On a closed table the field names are checked only at the next open.
void TkbmMemTable::AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options) {
    if (Options.Contains(ixExpression))
        rtl::DatabaseErrorFmt(rtl::dbmsg::SIndexExpression, {Fields}, this);
    if (FindIndex(Name) != nullptr)
        rtl::DatabaseErrorFmt(rtl::dbmsg::SDuplicateIndexName, {Name}, this);
    auto Index = std::make_unique<TIndex>();
    Index->Def.FName = Name;
    Index->Def.FFields = Fields;
    Index->Def.FOptions = Options;
    Index->Columns = ParseIndexColumns(Fields);
    // Text such as ";" holds no names and gives no columns.
    if (Index->Columns.empty())
        rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldNotFound, {Fields}, this);
    TStore& S = *FStore;
    if (S.Open) {
        S.Resolve(*Index);
        Index->Build(S.Rows);
        if (Index->Unique()) {
            if (const TMemRecord* Dup = Index->FirstDuplicate())
                S.KeyViolation(Dup->Values, *Index);
        }
    }
    S.Indexes.push_back(std::move(Index));
}

void TkbmMemTable::DeleteIndex(const QString& Name) {
    TIndex* Index = FindIndex(Name);
    if (Index == nullptr)
        rtl::DatabaseErrorFmt(rtl::dbmsg::SIndexNotFound, {Name}, this);
    // The table returns to insertion order before the index is freed, since Current still points
    // to it.
    if (FStore->Current == Index)
        ChangeOrder(nullptr, QString(), QString());
    auto& Indexes = FStore->Indexes;
    Indexes.erase(
        std::find_if(Indexes.begin(), Indexes.end(), [&](const auto& I) { return I.get() == Index; }));
}

const QString& TkbmMemTable::IndexName() const {
    return FIndexName;
}

// Name and field list exclude each other: choosing an index by name clears IndexFieldNames, and an
// empty name restores insertion order.
void TkbmMemTable::SetIndexName(const QString& Value) {
    if (Value.isEmpty()) {
        ChangeOrder(nullptr, QString(), QString());
        return;
    }
    TIndex* Index = FindIndex(Value);
    if (Index == nullptr)
        rtl::DatabaseErrorFmt(rtl::dbmsg::SIndexNotFound, {Value}, this);
    ChangeOrder(Index, Value, QString());
}

const QString& TkbmMemTable::IndexFieldNames() const {
    return FIndexFieldNames;
}

// Reuses an index with the same columns and options, otherwise adds an automatic one that stays in
// the list. Setting "A", then "B", then "A" again finds the first one, brought up to date if rows
// changed meanwhile.
void TkbmMemTable::SetIndexFieldNames(const QString& Value) {
    if (rtl::Trim(Value).isEmpty()) {
        ChangeOrder(nullptr, QString(), QString());
        return;
    }
    TIndex* Index = nullptr;
    if (const TkbmIndexDef* Def = FIndexDefs->FindIndexByFields(Value))
        Index = FindIndex(Def->Name());
    if (Index == nullptr) {
        auto New = std::make_unique<TIndex>();
        New->Def.FName = QStringLiteral("__IFN__") + Value;
        New->Def.FFields = Value;
        New->Columns = ParseIndexColumns(Value);
        New->Auto = true;
        // Before the push_back, so an unknown field raises without leaving a half-made index
        // behind.
        if (FStore->Open)
            FStore->Resolve(*New);
        Index = New.get();
        FStore->Indexes.push_back(std::move(New));
    }
    ChangeOrder(Index, QString(), Value);
}

// Sorts through a temporary index that lasts until another order is chosen. Both order properties
// end up empty, as the sort has no public name.
void TkbmMemTable::SortOn(const QString& FieldNames, TIndexOptions Options) {
    if (Active())
        CheckBrowseMode();
    auto New = std::make_unique<TIndex>();
    New->Def.FName = QStringLiteral("__SortOn__");
    New->Def.FFields = FieldNames;
    // A sort must accept equal keys, so the constraint options are removed.
    New->Def.FOptions = Options - TIndexOptions{ixUnique, ixPrimary};
    New->Columns = ParseIndexColumns(FieldNames);
    New->Auto = true;
    if (FStore->Open)
        FStore->Resolve(*New);
    // The assignment below frees the old sort index, so Current must let go of it first.
    if (FStore->Current == FStore->SortIndex.get())
        FStore->Current = nullptr;
    FStore->SortIndex = std::move(New);
    ChangeOrder(FStore->SortIndex.get(), QString(), QString());
}

void TkbmMemTable::ChangeOrder(TIndex* Index, const QString& Name, const QString& FieldNames) {
    if (Active())
        CheckBrowseMode();
    FIndexName = Name;
    FIndexFieldNames = FieldNames;
    TStore& S = *FStore;
    // The new order is selected before the sort index is released, because until then Current may
    // point to it.
    SelectOrder(Index);
    if (S.SortIndex && Index != S.SortIndex.get())
        S.SortIndex.reset();
}

// On a closed table the choice is only remembered and takes effect at the next open. An active
// range stays in force: RebuildView works out anew whether it is a slice of the new index.
void TkbmMemTable::SelectOrder(TIndex* Index) {
    TStore& S = *FStore;
    S.Current = Index;
    if (!S.Open)
        return;
    if (Index != nullptr)
        S.EnsureValid(*Index);
    S.RebuildView();
    AfterViewChange(false);
}

// Ranges pass True to start at their first row; a change of order passes False and does not jump
// there.
void TkbmMemTable::AfterViewChange(bool GoFirst) {
    if (!Active())
        return;
    Resync();
    if (GoFirst)
        First();
}

// --- Ranges ---------------------------------------------------------------------------------------------

void TkbmMemTable::SetRange(const QVariantList& StartValues, const QVariantList& EndValues) {
    ApplyRange(QString(), true, StartValues, EndValues);
}

void TkbmMemTable::SetRange(const QString& FieldNames, const QVariantList& StartValues,
                            const QVariantList& EndValues) {
    ApplyRange(FieldNames, false, StartValues, EndValues);
}

// Settles which keys the range compares on, converts the bounds to their types and rebuilds the
// view. With OnCurrentIndex the keys come from the current index, otherwise from FieldNames.
void TkbmMemTable::ApplyRange(const QString& FieldNames, bool OnCurrentIndex, const QVariantList& StartValues,
                              const QVariantList& EndValues) {
    CheckActive();
    CheckBrowseMode();
    TStore& S = *FStore;
    TKeys Keys;
    if (OnCurrentIndex) {
        if (S.Current == nullptr)
            rtl::DatabaseError(rtl::dbmsg::SNoActiveIndex, this);
        // The longer of the two lists decides how many keys are used: on an index "A;B;C", a start
        // of {1} and an end of {1, 5} use A and B.
        const size_t N = std::min(S.Current->Keys.size(),
                                  static_cast<size_t>(std::max(StartValues.size(), EndValues.size())));
        Keys.assign(S.Current->Keys.begin(), S.Current->Keys.begin() + static_cast<qsizetype>(N));
    } else {
        // A throwaway index that exists only to run Resolve on the names; it never joins the list.
        TIndex Probe;
        Probe.Columns = ParseIndexColumns(FieldNames);
        S.Resolve(Probe);
        Keys = std::move(Probe.Keys);
        // Plain names leading the current index take its options.
        if (S.Current != nullptr && Keys.size() <= S.Current->Keys.size()) {
            bool Leading = true;
            for (size_t i = 0; i < Keys.size() && Leading; ++i)
                Leading = Keys[i].Slot == S.Current->Keys[i].Slot;
            // With a current index "A:D;B", the name "A" becomes descending and the range can be a
            // slice. A name carrying its own option, such as "A:C", keeps it, and if that differs
            // from the index the rows are tested one by one.
            const bool Plain =
                std::none_of(Probe.Columns.begin(), Probe.Columns.end(),
                             [](const TIndexColumn& F) { return F.Descending || F.CaseInsensitive; });
            if (Leading && Plain)
                std::copy_n(S.Current->Keys.begin(), Keys.size(), Keys.begin());
        }
    }
    // Values beyond the keys are ignored. Converting once here, such as the text "12" to 12 for an
    // integer field, lets row comparisons read both sides in place.
    auto Convert = [&](const QVariantList& Values) {
        QVariantList Out;
        for (qsizetype i = 0; i < Values.size() && i < static_cast<qsizetype>(Keys.size()); ++i)
            Out << ToKeyValue(Values[i], Keys[static_cast<size_t>(i)].Kind);
        return Out;
    };
    S.Range.Start = Convert(StartValues);
    S.Range.End = Convert(EndValues);
    // Convert reads Keys, so they are moved only after both lists are done.
    S.Range.Keys = std::move(Keys);
    S.Range.Active = true;
    S.RebuildView();
    AfterViewChange(true);
}

void TkbmMemTable::CancelRange() {
    CheckActive();
    CheckBrowseMode();
    // A fresh TRange drops keys and bounds along with the active flag.
    FStore->Range = TStore::TRange();
    FStore->RebuildView();
    AfterViewChange(true);
}

bool TkbmMemTable::RangeActive() const {
    return FStore->Range.Active;
}

// --- Record interface -----------------------------------------------------------------------------------

void TkbmMemTable::InternalInitFieldDefs() {
    if (FieldDefs()->Count() == 0)
        DefsFromFields(this, FieldDefs());
}

void TkbmMemTable::InternalOpen() {
    TStore& S = *FStore;
    // Definitions may have changed while the table was closed, so keys are resolved anew. This
    // comes first because it can raise, and Open is then still False.
    S.ForEachIndex([&](TIndex& I) { S.Resolve(I); });
    S.ClearRows();
    S.Range = TStore::TRange();
    S.Open = true;
}

// Rows and range are lost, but the indexes and the chosen order stay for the next open.
void TkbmMemTable::InternalClose() {
    FStore->Open = false;
    FStore->ClearRows();
    FStore->Range = TStore::TRange();
}

bool TkbmMemTable::IsCursorOpen() const {
    return FStore->Open;
}

Integer TkbmMemTable::InternalRecordCount() const {
    // Rows hidden by the range or filter are not counted.
    return FStore->View.Count();
}

const TRecordValues& TkbmMemTable::InternalGetRecord(Integer Index) const {
    // Index is not checked here; it must lie between 0 and InternalRecordCount() - 1.
    return FStore->View.Rows[static_cast<size_t>(Index)]->Values;
}

Int64 TkbmMemTable::InternalRecordId(Integer Index) const {
    // The id belongs to the row and stays the same when a new order moves it to another position.
    return FStore->View.Rows[static_cast<size_t>(Index)]->Id;
}

Integer TkbmMemTable::InternalIndexOfId(Int64 Id) const {
    return FStore->View.IndexOfId(FStore->Rows, Id);
}

// Stores a new or edited record and returns the view position to go to, or -1 for none. With
// AutoReposition that is the row's new position, or -1 if it is hidden; without it the position
// stays put.
Integer TkbmMemTable::InternalPost(TRecordValues& Values, bool Inserting, Integer Index) {
    TStore& S = *FStore;
    cds::TView& V = S.View;
    TMemRecord* Rec = Inserting ? nullptr : V.Rows[static_cast<size_t>(Index)];
    // Comes before any row changes, so a violation leaves the data untouched.
    S.CheckUnique(Values, Rec);
    // Clamped because the view may have become shorter: after the last of five rows (Index 4) is
    // hidden, the answer is 3.
    auto Stay = [&]() -> Integer { return V.Rows.empty() ? -1 : std::min(Index, V.Count() - 1); };

    if (Inserting) {
        // Without an index the row goes before the visible one at Index, else at the end.
        const TMemRecord* Next =
            S.Current == nullptr && Index < V.Count() ? V.Rows[static_cast<size_t>(Index)] : nullptr;
        // The base drops its edit buffer after a post: take the values over.
        Rec = S.Rows.NewRow(std::move(Values), Next);
        S.ForEachIndex([&](TIndex& I) {
            if (I.Valid && S.Maintained(I))
                I.Insert(Rec);
            else
                I.Valid = false;
        });
        // The row is stored and indexed even when the range or filter hides it; only the view
        // leaves it out.
        if (!S.Accepted(Rec))
            return FAutoReposition ? -1 : Stay();
        const Integer Pos = S.Current != nullptr ? V.SortedPos(Rec, *S.Current) : std::min(Index, V.Count());
        V.Insert(S.Rows, Pos, Rec);
        return FAutoReposition ? Pos : Stay();
    }

    // Edit: rows move in the indexes whose key changed.
    std::vector<TIndex*> Moved;
    S.ForEachIndex([&](TIndex& I) {
        // An index whose key compares equal is still in order and needs no work.
        if (CompareRecords(Rec->Values, Values, I.Keys) == 0)
            return;
        if (I.Valid && S.Maintained(I)) {
            // Taken out while Rec still holds the old key, so the index is in order at that
            // moment; it goes back in after the swap.
            I.Remove(Rec);
            Moved.push_back(&I);
        } else {
            I.Valid = false;
        }
    });
    // Values hold the old record from here on.
    Rec->Values.swap(Values);
    for (TIndex* I : Moved)
        I->Insert(Rec);
    // The row can change place in the view only if the current index moved it.
    const bool CurrentMoved =
        S.Current != nullptr && std::find(Moved.begin(), Moved.end(), S.Current) != Moved.end();
    const bool Visible = S.Accepted(Rec);
    if (Visible && !CurrentMoved)
        return Index;
    // Erased before the new place is sought, so that the row is not counted. With keys 1, 3, 5, 7,
    // changing the 3 to 6 leaves 1, 5, 7 and puts the row at position 2.
    V.Erase(S.Rows, Index);
    if (!Visible)
        return FAutoReposition ? -1 : Stay();
    const Integer Pos = S.Current != nullptr ? V.SortedPos(Rec, *S.Current) : Index;
    V.Insert(S.Rows, Pos, Rec);
    return FAutoReposition ? Pos : Index;
}

// The row leaves the indexes and the view before the store releases it, since both hold pointers
// to it.
void TkbmMemTable::InternalDelete(Integer Index) {
    TStore& S = *FStore;
    TMemRecord* Rec = S.View.Rows[static_cast<size_t>(Index)];
    S.ForEachIndex([&](TIndex& I) {
        if (I.Valid && S.Maintained(I))
            I.Remove(Rec);
        else
            I.Valid = false;
    });
    S.View.Erase(S.Rows, Index);
    S.Rows.RemoveRow(Rec);
    S.Rows.ReleaseRemoved();
    // Order holds the hidden rows as well, so a view emptied by a filter does not trigger this.
    if (S.Rows.Order.empty()) {
        S.Rows.Clear();
        S.View.Clear();
    }
}

// There is no outside source to read again; the range and filter are applied afresh to the rows in
// memory.
void TkbmMemTable::InternalRefresh() {
    if (FStore->Open)
        FStore->RebuildView();
}

void TkbmMemTable::InternalFilterChanged() {
    if (FStore->Open)
        FStore->RebuildView();
}

// The view keeps the order of the current index even when filtered, so binary search works on it
// directly. A result of -1 from the index is final; only NoIndexAnswer, also used when there is no
// index, falls back to the base search.
Integer TkbmMemTable::InternalLocate(const std::vector<TField*>& KeyFields, const QVariantList& KeyValues,
                                     TLocateOptions Options, Integer From) {
    const TIndex* I = FStore->Current;
    const Integer Found =
        I == nullptr ? NoIndexAnswer
                     : IndexedLocate(FStore->View.Rows, I->Keys, KeyFields, KeyValues, Options, From);
    return Found == NoIndexAnswer ? TDataSet::InternalLocate(KeyFields, KeyValues, Options, From) : Found;
}
