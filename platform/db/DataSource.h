#pragma once
// TDataSource links a dataset to data-aware controls; TDataLink is what a control (or a view
// adapter) holds to follow the dataset's record and state.
#include <QString>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/DB.h"
#include "platform/db/DataSet.h"

class TDataSource : public TComponent {
    TARNEX_CLASS(TDataSource, TComponent)
public:
    explicit TDataSource(TComponent* AOwner = nullptr);
    // Detaches its links and its dataset.
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    // Free notification both ways; a dataset freed first leaves the source without one.
    // SCircularDataLink when Value takes its data from this source (IsLinkedTo).
    void SetDataSet(TDataSet* Value);
    // While disabled the links see the state dsInactive.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Controls may put the dataset into edit mode by themselves.
    bool AutoEdit() const { return FAutoEdit; }
    void SetAutoEdit(bool Value) { FAutoEdit = Value; }
    // The dataset's state, dsInactive without a dataset or while disabled.
    TDataSetState State() const { return FState; }
    // With AutoEdit and the dataset in browse: DataSet()->Edit().
    void Edit();
    // DataSet takes its data from this source, directly or up its master chain.
    bool IsLinkedTo(const TDataSet* DataSet) const;
    // While the dataset inserts: the visible position the new record is shown at
    // (0..RecordCount(), RecordCount() when appending); -1 otherwise. For grids and views.
    Integer InsertPosition() const;

    // Sender: this source; Field: the changed field, nullptr for a record or dataset change.
    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

    Integer DataLinkCount() const { return static_cast<Integer>(FDataLinks.size()); }
    TDataLink* DataLinks(Integer Index) const { return FDataLinks.at(Index); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TDataSet;
    friend class TDataLink;
    // Called by the dataset for every data event.
    void DataEvent(TDataEvent Event, TDataEventInfo Info);
    void AddDataLink(TDataLink* DataLink);
    void RemoveDataLink(TDataLink* DataLink);
    void NotifyDataLinks(TDataEvent Event, TDataEventInfo Info);
    void UpdateState();

    TDataSet* FDataSet = nullptr;
    std::vector<TDataLink*> FDataLinks;
    TDataSetState FState = dsInactive;
    bool FEnabled = true;
    bool FAutoEdit = true;
};

class TDataLink : public TPersistent {
    TARNEX_CLASS(TDataLink, TPersistent)
public:
    TDataLink();
    // Leaves its data source.
    ~TDataLink() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value);
    // SetDataSource for a control: Control also follows the source's removal (free notification
    // moved from the old source to the new one); the control clears the source when notified.
    void SetDataSourceOf(TComponent* Control, TDataSource* Value);
    TDataSet* DataSet() const;
    // The source is enabled and its dataset open.
    bool Active() const { return FActive; }
    // The dataset is in edit or insert and this link is not read-only.
    bool Editing() const { return FEditing; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // Puts the dataset into edit (DataSource()->Edit()); True when it is editing afterwards.
    bool Edit();
    // Writes the control's pending value (UpdateData) unless already doing so.
    void UpdateRecord();

protected:
    // Overridden by the control: each is called for the matching data event.
    virtual void ActiveChanged() {}
    virtual void CheckBrowseMode() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(Integer Distance) {
        (void)Distance;
        DataSetChanged();
    }
    virtual void EditingChanged() {}
    virtual void FocusControl(TField* Field) { (void)Field; }
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* Field) { (void)Field; }
    virtual void UpdateData() {}
    // Dispatches Event to the hooks above (deFieldListChange as a layout change); pending edits
    // are written on deUpdateRecord only (Cancel sends deCheckBrowseMode too); overrides call
    // the base.
    virtual void DataEvent(TDataEvent Event, TDataEventInfo Info);

private:
    friend class TDataSource;
    void UpdateState();
    void SetActive(bool Value);
    void SetEditing(bool Value);

    TDataSource* FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
    bool FReadOnly = false;
    bool FUpdating = false;
};

// The link a single-field control holds: follows one field by name.
class TFieldDataLink : public TDataLink {
    TARNEX_CLASS(TFieldDataLink, TDataLink)
public:
    TFieldDataLink() = default;
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& Value);
    // The field of that name in the active dataset; nullptr when none.
    TField* Field() const { return FField; }
    // The field can be changed through this link.
    bool CanModify() const;
    // The dataset is editing and the field can be changed (hides TDataLink::Editing).
    bool Editing() const { return FEditing; }
    // With CanModify: TDataLink::Edit; True when editing afterwards.
    bool Edit();
    // Marks the control's value as changed (UpdateRecord will write it).
    void Modified() { FModified = true; }
    // Drops the control's pending change and shows the field's value again.
    void Reset();

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;
    // The control receives the focus (FocusControl of its field).
    TNotifyEvent OnFocusControl;

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField* Field) override;
    void LayoutChanged() override;
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

private:
    void UpdateField();
    void SetField(TField* Value);
    void SetEditing(bool Value);
    QString FFieldName;
    TField* FField = nullptr;
    bool FEditing = false;
    bool FModified = false;
};
