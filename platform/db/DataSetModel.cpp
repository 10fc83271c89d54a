/*
 * Presents a dataset's records and visible fields to Qt views as a table, with the columns, row
 * count and insert row cached between events. An inner link receives dataset events through a data
 * source and turns them into a full rebuild or a lighter sync, which itself falls back to a
 * rebuild when the row layout changed. Reads translate a model row into a record position, or use
 * the edit buffer for the row being edited. Writes move the dataset to the row, enter edit mode
 * and then set the field, in that order.
 */
#include "platform/db/DataSetModel.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

namespace {

// dsSetKey is left out, although data links count it as editing: only these two states make the
// current row show the buffer and require a post before moving.
bool IsBufferState(TDataSetState State) {
    return State == dsEdit || State == dsInsert;
}

}  // namespace

class TDataSetTableModel::TLink : public TDataLink {
public:
    explicit TLink(TDataSetTableModel* Model) : FModel(Model) {}

protected:
    void ActiveChanged() override { FModel->Reset(); }
    void DataSetChanged() override { FModel->Reset(); }
    void LayoutChanged() override { FModel->Reset(); }
    void DataSetScrolled(Integer) override { FModel->Sync(false); }
    void RecordChanged(TField*) override { FModel->Sync(true); }
    void DataEvent(TDataEvent Event, TDataEventInfo Info) override {
        // The base handler goes first because it refreshes the link's active flag, which Sync then
        // reads through Active().
        TDataLink::DataEvent(Event, Info);
        // Entering or leaving edit and insert changes the rows or what the current row shows.
        if (Event == deUpdateState) {
            FModel->Sync(true);
        }
    }

private:
    TDataSetTableModel* FModel;
};

TDataSetTableModel::TDataSetTableModel(QObject* Parent)
    : QAbstractTableModel(Parent), FLink(std::make_unique<TLink>(this)) {}

TDataSetTableModel::~TDataSetTableModel() {
    // The link goes first, so that no hook reaches a model being destroyed.
    FLink.reset();
    // Members are destroyed in reverse order of declaration, so without these explicit resets the
    // source would go before the link, and its destructor would drive the link's ActiveChanged
    // into Reset.
    FOwnSource.reset();
}

TDataSource* TDataSetTableModel::DataSource() const {
    return FLink->DataSource();
}

void TDataSetTableModel::SetDataSource(TDataSource* Value) {
    // Leaving the model's own source also detaches its dataset, so that dataset stops notifying a
    // source nobody here follows. The source object is kept for a later SetDataSet.
    if (FOwnSource != nullptr && Value != FOwnSource.get()) {
        FOwnSource->SetDataSet(nullptr);
    }
    FLink->SetDataSource(Value);
}

TDataSet* TDataSetTableModel::DataSet() const {
    return FLink->DataSet();
}

void TDataSetTableModel::SetDataSet(TDataSet* Value) {
    if (FOwnSource == nullptr) {
        FOwnSource = std::make_unique<TDataSource>();
    }
    // Linking comes before the dataset is set, so opening or swapping the dataset reaches the link
    // as state changes, and these rebuild the model.
    FLink->SetDataSource(FOwnSource.get());
    FOwnSource->SetDataSet(Value);
}

TField* TDataSetTableModel::Field(int Column) const {
    return Column >= 0 && Column < static_cast<int>(FColumns.size())
               ? FColumns[static_cast<std::size_t>(Column)]
               : nullptr;
}

int TDataSetTableModel::FieldColumn(const TField* Field) const {
    for (std::size_t I = 0; I < FColumns.size(); ++I) {
        if (FColumns[I] == Field) {
            return static_cast<int>(I);
        }
    }
    return -1;
}

int TDataSetTableModel::CurrentRow() const {
    try {
        return ComputeCurrentRow();
    } catch (...) {
        return -1;
    }
}

bool TDataSetTableModel::SetCurrentRow(int Row) {
    FLastError.clear();
    try {
        TDataSet* const Data = DataSet();
        // Failed checks raise the same kind of error as a refusal by the dataset, so both end in
        // the catch blocks below and leave a message in FLastError.
        if (!FLink->Active()) {
            rtl::DatabaseError(rtl::dbmsg::SDataSetClosed, Data);
        }
        if (Row < 0 || Row >= FRowCount) {
            rtl::DatabaseError(rtl::dbmsg::SRecordNotFound, Data);
        }
        MoveToRow(Row);
        return true;
    } catch (const Exception& E) {
        FLastError = E.Message();
    } catch (const std::exception& E) {
        FLastError = QString::fromUtf8(E.what());
    }
    return false;
}

int TDataSetTableModel::rowCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : FRowCount;
}

int TDataSetTableModel::columnCount(const QModelIndex& Parent) const {
    return Parent.isValid() ? 0 : static_cast<int>(FColumns.size());
}

QVariant TDataSetTableModel::data(const QModelIndex& Index, int Role) const {
    if (!Index.isValid() || Index.row() >= FRowCount || Index.column() >= static_cast<int>(FColumns.size())) {
        return {};
    }
    TField* const F = FColumns[static_cast<std::size_t>(Index.column())];
    if (Role == Qt::TextAlignmentRole) {
        return static_cast<int>(rtl::QtAlignment(F->Alignment()));
    }
    if (Role != Qt::DisplayRole && Role != Qt::EditRole && Role != ValueRole) {
        return {};
    }
    const auto Read = [F, Role]() -> QVariant {
        if (Role == Qt::DisplayRole) {
            return F->DisplayText();
        }
        if (Role == Qt::EditRole) {
            return F->Text();
        }
        return F->Value();
    };
    try {
        // The buffer row is read directly because the fields already stand on it; other rows need
        // ForRecord to make the fields read a different record.
        if (IsBufferRow(Index.row())) {
            return Read();
        }
        const Integer Record = RecordIndex(Index.row());
        TDataSet* const Data = DataSet();
        // The insert row has no stored record, so outside the buffer case it yields an empty
        // value.
        if (Record < 0 || Data == nullptr) {
            return {};
        }
        QVariant Result;
        Data->ForRecord(Record, [&Result, &Read] { Result = Read(); });
        return Result;
    } catch (...) {
        return {};
    }
}

QVariant TDataSetTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
    if (Orientation == Qt::Vertical) {
        return Role == Qt::DisplayRole && Section >= 0 && Section < FRowCount ? QVariant(Section + 1)
                                                                              : QVariant();
    }
    const TField* const F = Field(Section);
    if (F == nullptr) {
        return {};
    }
    if (Role == Qt::DisplayRole) {
        return F->DisplayLabel();
    }
    if (Role == Qt::TextAlignmentRole) {
        return static_cast<int>(rtl::QtAlignment(F->Alignment()));
    }
    return {};
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& Index) const {
    Qt::ItemFlags Result = QAbstractTableModel::flags(Index);
    if (Index.isValid() && Index.row() < FRowCount && CanEdit(Field(Index.column()))) {
        Result |= Qt::ItemIsEditable;
    }
    return Result;
}

bool TDataSetTableModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
    // Cleared before the checks, so a bad index, role or column returns false with an empty
    // message, while a refused write leaves its text.
    FLastError.clear();
    if (!Index.isValid() || Index.row() >= FRowCount || (Role != Qt::EditRole && Role != ValueRole)) {
        return false;
    }
    TField* const F = Field(Index.column());
    if (F == nullptr) {
        return false;
    }
    try {
        MoveToRow(Index.row());
        // Edit() returns false when the link is read-only, or when the dataset is browsing and
        // AutoEdit is off.
        if (!FLink->Edit()) {
            rtl::DatabaseError(rtl::dbmsg::SNotEditing, DataSet());
        }
        if (Role == ValueRole) {
            F->SetValue(Value);
        } else {
            F->SetEditText(Value.toString());
        }
        return true;
    } catch (const Exception& E) {
        FLastError = E.Message();
    } catch (const std::exception& E) {
        FLastError = QString::fromUtf8(E.what());
    }
    return false;
}

void TDataSetTableModel::Reset() {
    beginResetModel();
    FColumns.clear();
    try {
        TDataSet* const Data = DataSet();
        if (FLink->Active() && Data != nullptr) {
            const Integer Count = Data->FieldCount();
            for (Integer I = 0; I < Count; ++I) {
                TField* const F = Data->Fields()->Fields(I);
                if (F->Visible()) {
                    // These are raw pointers the model does not own, so the list must be rebuilt
                    // whenever the dataset opens, closes or changes its fields.
                    FColumns.push_back(F);
                }
            }
        }
        FInsertRow = FLink->Active() ? DataSource()->InsertPosition() : -1;
        FRowCount = ComputeRowCount();
    } catch (...) {
        // All three caches are emptied together, so a failure halfway cannot leave rows without
        // columns. endResetModel still runs and closes the reset begun above.
        FColumns.clear();
        FInsertRow = -1;
        FRowCount = 0;
    }
    endResetModel();
    NotifyCurrentRow();
}

void TDataSetTableModel::Sync(bool RepaintCurrent) {
    int Rows = 0;
    int InsertRow = -1;
    try {
        InsertRow = FLink->Active() ? DataSource()->InsertPosition() : -1;
        Rows = ComputeRowCount();
    } catch (...) {
        // FRowCount is not negative, so -1 never matches it and a failed count forces Reset, which
        // has its own fallback to an empty model.
        Rows = -1;
    }
    // The insert row is compared as well because it can move while the count stays equal: with 5
    // records, inserting at row 0 or at row 3 gives 6 rows either way.
    if (Rows != FRowCount || InsertRow != FInsertRow) {
        Reset();
        return;
    }
    if (RepaintCurrent && !FColumns.empty()) {
        const int Row = CurrentRow();
        if (Row >= 0 && Row < FRowCount) {
            Q_EMIT dataChanged(index(Row, 0), index(Row, static_cast<int>(FColumns.size()) - 1));
        }
    }
    NotifyCurrentRow();
}

void TDataSetTableModel::NotifyCurrentRow() {
    const int Row = CurrentRow();
    if (Row != FCurrentRow) {
        // Stored before the callback runs, so a nested notification for the same row finds no
        // change and stops.
        FCurrentRow = Row;
        if (OnCurrentRowChanged) {
            OnCurrentRowChanged(Row);
        }
    }
}

int TDataSetTableModel::ComputeRowCount() const {
    TDataSet* const Data = DataSet();
    if (!FLink->Active() || Data == nullptr) {
        return 0;
    }
    // With 5 records and an insert in progress this gives 6 rows.
    return Data->RecordCount() + (DataSource()->InsertPosition() >= 0 ? 1 : 0);
}

int TDataSetTableModel::ComputeCurrentRow() const {
    TDataSet* const Data = DataSet();
    if (!FLink->Active() || Data == nullptr) {
        return -1;
    }
    // The insert position takes precedence over RecNo, which is one-based: RecNo 3 is row 2, and
    // zero or less means no current row.
    const Integer Insert = DataSource()->InsertPosition();
    if (Insert >= 0) {
        return Insert;
    }
    const Integer No = Data->RecNo();
    return No > 0 ? No - 1 : -1;
}

// With FInsertRow 2, rows 0 and 1 map to records 0 and 1, row 2 gives -1, and row 3 maps to record
// 2.
Integer TDataSetTableModel::RecordIndex(int Row) const {
    if (FInsertRow < 0 || Row < FInsertRow) {
        return Row;
    }
    return Row == FInsertRow ? -1 : Row - 1;
}

bool TDataSetTableModel::IsBufferRow(int Row) const {
    const TDataSet* const Data = DataSet();
    return Data != nullptr && IsBufferState(Data->State()) && Row == CurrentRow();
}

bool TDataSetTableModel::CanEdit(const TField* Field) const {
    try {
        const TDataSet* const Data = DataSet();
        // The last condition mirrors what setData can achieve: a browsing dataset enters edit from
        // a link only if the source has AutoEdit on.
        return Field != nullptr && Data != nullptr && FLink->Active() && !FLink->ReadOnly() &&
               Data->CanModify() && Field->CanModify() && (FLink->Editing() || DataSource()->AutoEdit());
    } catch (...) {
        return false;
    }
}

void TDataSetTableModel::MoveToRow(int Row) {
    if (Row == CurrentRow()) {
        return;
    }
    TDataSet* const Data = DataSet();
    // Post first: an insert row shifts the rows after it.
    if (IsBufferState(Data->State())) {
        Data->CheckBrowseMode();
    }
    // Mapped only after the post, when the insert row may be gone. With FInsertRow 2, row 4 meant
    // record 3; once it is -1, row 4 means record 4, so RecNo becomes 5.
    const Integer Record = RecordIndex(Row);
    if (Row >= FRowCount || Record < 0) {
        rtl::DatabaseError(rtl::dbmsg::SRecordNotFound, Data);
    }
    Data->SetRecNo(Record + 1);
}
