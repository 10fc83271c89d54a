/*
 * Carries state and data events from a dataset to any number of links, and edit requests back the
 * other way. The source condenses its enabled flag and the dataset's state into one cached state,
 * and reports only changes of it. Each link derives its active and editing flags from that state
 * and turns events into virtual hooks; the field link narrows them to one named field and tracks
 * whether its control holds an unwritten change. Attaching and detaching pass through the inactive
 * state, so links drop what they resolved before they look at a new dataset.
 */
#include "platform/db/DataSource.h"

#include <algorithm>

#include "platform/db/Fields.h"

namespace {

// dsSetKey counts too, so links report editing while key values are being entered.
bool IsEditState(TDataSetState State) {
    return State == dsEdit || State == dsInsert || State == dsSetKey;
}

template <class T>
bool Contains(const std::vector<T*>& List, const T* Item) {
    return std::find(List.begin(), List.end(), Item) != List.end();
}

}  // namespace

// --- TDataSource ---------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDataSource) {
    P.Boolean("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true);
    P.Component("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
    P.Boolean("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
    P.Event("OnDataChange", &TDataSource::OnDataChange);
    P.Event("OnStateChange", &TDataSource::OnStateChange);
    P.Event("OnUpdateData", &TDataSource::OnUpdateData);
}

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    // No state or data events while going.
    Destroying();
    // Links are still told that the source went inactive; UpdateState withholds only the source's
    // own events once csDestroying is set.
    SetDataSet(nullptr);
    // Links can outlive the source, so each must have its back pointer cleared. RemoveDataLink
    // erases the entry it is given, which ends the loop.
    while (!FDataLinks.empty()) {
        RemoveDataLink(FDataLinks.back());
    }
}

void TDataSource::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) {
        return;
    }
    // Checked before anything changes, so a refused dataset leaves the old one attached. A null
    // Value passes, since IsLinkedTo returns false for it.
    if (IsLinkedTo(Value)) {
        rtl::DatabaseError(rtl::dbmsg::SCircularDataLink, this);
    }
    if (TDataSet* Old = FDataSet) {
        FDataSet = nullptr;
        Old->RemoveDataSource(this);
        RemoveFreeNotification(Old);
        // Going inactive between the two datasets matters: if both are in dsBrowse, a single
        // update at the end would see no change, and links would keep fields of the old dataset.
        UpdateState();
    }
    if (Value != nullptr) {
        FDataSet = Value;
        Value->AddDataSource(this);
        FreeNotification(Value);
        UpdateState();
    }
}

void TDataSource::SetEnabled(bool Value) {
    FEnabled = Value;
    UpdateState();
}

void TDataSource::Edit() {
    // UpdateState yields dsInactive without a dataset, so dsBrowse also implies that one is
    // attached. A dataset already in edit or insert is left alone.
    if (FAutoEdit && FState == dsBrowse) {
        FDataSet->Edit();
    }
}

// If DataSet's master source is S1, and S1's dataset has this source as its master, the first pass
// moves up to S1's dataset and the second returns true.
bool TDataSource::IsLinkedTo(const TDataSet* DataSet) const {
    // DataSet takes its data from this source, directly or up its master chain (bounded: a
    // cycle must not hang).
    for (int Depth = 0; DataSet != nullptr && Depth < 256; ++Depth) {
        const TDataSource* Master = DataSet->GetDataSource();
        if (Master == nullptr) {
            break;
        }
        if (Master == this) {
            return true;
        }
        DataSet = Master->DataSet();
    }
    return false;
}

Integer TDataSource::InsertPosition() const {
    return FDataSet == nullptr ? -1 : FDataSet->InsertPosition();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent == nullptr || AComponent != FDataSet) {
        return;
    }
    if (AComponent->ComponentState().Contains(csDestroying)) {
        // Its destructor has run: only forget it.
        FDataSet = nullptr;
        UpdateState();
    } else {
        // Here the dataset is still alive, so it must also drop this source from its own list,
        // which SetDataSet does.
        SetDataSet(nullptr);
    }
}

void TDataSource::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (Event == deDisabledStateChange) {
        // Controls are disabled, but links must still let go of the fields of a closed dataset
        // and find them again when it opens; other state changes wait for EnableControls.
        if ((Info != 0) == (FState == dsInactive)) {
            UpdateState();
        }
        return;
    }
    if (FState == dsInactive) {
        return;
    }
    // Links hear the event before the source's handlers, so a handler runs after the links have
    // reacted.
    NotifyDataLinks(Event, Info);
    switch (Event) {
        case deFieldChange:
            OnDataChange(this, reinterpret_cast<TField*>(Info));
            break;
        case deRecordChange:
        case deDataSetChange:
        case deDataSetScroll:
        case deLayoutChange:
            OnDataChange(this, nullptr);
            break;
        case deUpdateRecord:
            OnUpdateData(this);
            break;
        default:
            break;
    }
}

void TDataSource::AddDataLink(TDataLink* DataLink) {
    FDataLinks.push_back(DataLink);
    // Must be set before UpdateState, which reads the state through this pointer; a link added to
    // an open source becomes active at once.
    DataLink->FDataSource = this;
    DataLink->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* DataLink) {
    // With the pointer cleared first, the final UpdateState sees dsInactive, so an active link
    // gets its ActiveChanged hook and lets go of its fields.
    DataLink->FDataSource = nullptr;
    const auto It = std::find(FDataLinks.begin(), FDataLinks.end(), DataLink);
    if (It != FDataLinks.end()) {
        FDataLinks.erase(It);
    }
    DataLink->UpdateState();
}

void TDataSource::NotifyDataLinks(TDataEvent Event, TDataEventInfo Info) {
    // A link's hook may remove links (a control freeing another): skip those that left.
    const std::vector<TDataLink*> Links = FDataLinks;
    for (TDataLink* Link : Links) {
        // Compares pointers only, so a link deleted by an earlier hook is not dereferenced. Links
        // added during the round are not in the copy and miss this event.
        if (Contains(FDataLinks, Link)) {
            Link->DataEvent(Event, Info);
        }
    }
}

void TDataSource::UpdateState() {
    const TDataSetState Value = FEnabled && FDataSet != nullptr ? FDataSet->State() : dsInactive;
    if (Value == FState) {
        return;
    }
    const TDataSetState Prior = FState;
    // Stored before the links are told, because they read the new state back from the source.
    FState = Value;
    NotifyDataLinks(deUpdateState, 0);
    if (ComponentState().Contains(csDestroying)) {
        return;
    }
    OnStateChange(this);
    // Opening brings a record into view, so it counts as a data change too: dsInactive to dsBrowse
    // raises both events, dsBrowse to dsEdit only OnStateChange.
    if (Prior == dsInactive) {
        OnDataChange(this, nullptr);
    }
}

// --- TDataLink -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TDataLink) {}

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
    if (FDataSource != nullptr) {
        // Not through SetDataSource: no hook of a derived class may run any more.
        TDataSource* Source = FDataSource;
        FDataSource = nullptr;
        const auto It = std::find(Source->FDataLinks.begin(), Source->FDataLinks.end(), this);
        if (It != Source->FDataLinks.end()) {
            Source->FDataLinks.erase(It);
        }
    }
}

void TDataLink::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource) {
        return;
    }
    // Removal first makes the link inactive, so moving between two open sources still triggers
    // ActiveChanged twice and re-resolves whatever depends on the dataset.
    if (FDataSource != nullptr) {
        FDataSource->RemoveDataLink(this);
    }
    if (Value != nullptr) {
        Value->AddDataLink(this);
    }
}

void TDataLink::SetDataSourceOf(TComponent* Control, TDataSource* Value) {
    if (Value == FDataSource) {
        return;
    }
    if (FDataSource != nullptr) {
        // Done before SetDataSource, which overwrites the pointer to the old source.
        Control->RemoveFreeNotification(FDataSource);
    }
    SetDataSource(Value);
    if (Value != nullptr) {
        Control->FreeNotification(Value);
    }
}

TDataSet* TDataLink::DataSet() const {
    return FDataSource != nullptr ? FDataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool Value) {
    if (FReadOnly != Value) {
        FReadOnly = Value;
        // Recomputes editing at once: setting read-only while the dataset is in dsEdit turns the
        // link's editing off.
        UpdateState();
    }
}

bool TDataLink::Edit() {
    if (!FReadOnly && FDataSource != nullptr) {
        FDataSource->Edit();
    }
    // Reports the flag as the state events left it, not whether the request was passed on; a
    // source without AutoEdit leaves it false.
    return FEditing;
}

void TDataLink::UpdateRecord() {
    if (FUpdating) {
        return;
    }
    // The flag blocks re-entry and also mutes field and record changes in DataEvent. It is cleared
    // on an exception as well, or the link would stay deaf to later changes.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

void TDataLink::DataEvent(TDataEvent Event, TDataEventInfo Info) {
    // Handled ahead of the active check, since this event is what makes an inactive link active.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive) {
        return;
    }
    switch (Event) {
        case deFieldChange:
            // The link writing its own value hears no echo of it.
            if (!FUpdating) {
                RecordChanged(reinterpret_cast<TField*>(Info));
            }
            break;
        case deRecordChange:
            if (!FUpdating) {
                RecordChanged(nullptr);
            }
            break;
        case deDataSetChange:
            DataSetChanged();
            break;
        case deDataSetScroll:
            DataSetScrolled(static_cast<Integer>(Info));
            break;
        case deLayoutChange:
        case deFieldListChange:
            // Fields came or went: links re-resolve theirs.
            LayoutChanged();
            break;
        case deUpdateRecord:
            UpdateRecord();
            break;
        case deCheckBrowseMode:
            // Only the hook: Cancel sends it too, so pending edits are written on deUpdateRecord,
            // which the dataset's CheckBrowseMode and Post send next.
            CheckBrowseMode();
            break;
        case deFocusControl:
            FocusControl(reinterpret_cast<TField*>(Info));
            break;
        default:
            break;
    }
}

void TDataLink::UpdateState() {
    const TDataSetState State = FDataSource != nullptr ? FDataSource->State() : dsInactive;
    // Active is settled before editing, so a derived link has resolved its field by the time
    // editing is judged.
    SetActive(State != dsInactive);
    SetEditing(IsEditState(State) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
    if (FActive != Value) {
        FActive = Value;
        ActiveChanged();
    }
}

void TDataLink::SetEditing(bool Value) {
    if (FEditing != Value) {
        FEditing = Value;
        EditingChanged();
    }
}

// --- TFieldDataLink ------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TFieldDataLink) {}

void TFieldDataLink::SetFieldName(const QString& Value) {
    if (FFieldName != Value) {
        FFieldName = Value;
        UpdateField();
    }
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && FField != nullptr && FField->CanModify();
}

bool TFieldDataLink::Edit() {
    // A field that cannot be modified must not put the whole dataset into edit.
    if (CanModify()) {
        TDataLink::Edit();
    }
    return FEditing;
}

void TFieldDataLink::Reset() {
    RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
    // The field is resolved first, so OnActiveChange handlers already see the new one.
    UpdateField();
    OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() {
    // Narrows the base link's state to this field: with the dataset in dsEdit and a field that
    // refuses changes, this link is not editing.
    SetEditing(TDataLink::Editing() && CanModify());
}

void TFieldDataLink::FocusControl(TField* Field) {
    if (Field != nullptr && Field == FField) {
        OnFocusControl(this);
    }
}

void TFieldDataLink::LayoutChanged() {
    UpdateField();
}

void TFieldDataLink::RecordChanged(TField* Field) {
    // A null Field means the whole record may have changed, so it concerns this link whichever
    // field it shows.
    if (Field == nullptr || Field == FField) {
        OnDataChange(this);
        // Cleared after the handler, so a mark set while the control loads its display does not
        // count as a user change.
        FModified = false;
    }
}

void TFieldDataLink::UpdateData() {
    if (FModified) {
        if (FField != nullptr) {
            OnUpdateData(this);
        }
        // Reached only if OnUpdateData returns normally; after an exception the mark stays, and
        // the next UpdateRecord tries to write the value again.
        FModified = false;
    }
}

void TFieldDataLink::UpdateField() {
    TDataSet* const Data = DataSet();
    if (Active() && Data != nullptr && !FFieldName.isEmpty()) {
        SetField(Data->FindField(FFieldName));
    } else {
        // An inactive link, a missing dataset or an empty name leaves no field, so no pointer into
        // a closed dataset is kept.
        SetField(nullptr);
    }
}

void TFieldDataLink::SetField(TField* Value) {
    if (FField != Value) {
        FField = Value;
        // Editing depends on the field's CanModify, so it is judged again before the control
        // reloads its value.
        EditingChanged();
        RecordChanged(nullptr);
    }
}

void TFieldDataLink::SetEditing(bool Value) {
    if (FEditing != Value) {
        FEditing = Value;
        // Entering or leaving edit starts with no pending change, and this is settled before the
        // handler runs.
        FModified = false;
        OnEditingChange(this);
    }
}
