#pragma once
// TDataSetTableModel: a Qt table model over a data source (or a dataset), for views and grids.
//
// Columns are the visible fields in field order; rows are the dataset's records. While the
// dataset inserts, the new record is an extra row at TDataSource::InsertPosition(). Cells are
// read with TDataSet::ForRecord, so reading never moves the current record; the current row of
// an edit or insert shows the edit buffer. Writing a cell moves to its row (posting a pending
// record first: the row then addresses the model's rows after that post), puts the dataset into
// edit and sets the field's edit text. No exception leaves a Qt virtual: a refused write returns
// false and keeps the message in LastError().
#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Types.h"

class TDataSet;
class TDataSource;
class TField;

class TDataSetTableModel : public QAbstractTableModel {
public:
    // data(): TField::Value() (rtl::Null() for null); setData(): TField::SetValue.
    static constexpr int ValueRole = Qt::UserRole + 1;

    explicit TDataSetTableModel(QObject* Parent = nullptr);
    ~TDataSetTableModel() override;

    TDataSource* DataSource() const;
    // Follows Value (nullptr: nothing); the model does not own it.
    void SetDataSource(TDataSource* Value);
    TDataSet* DataSet() const;
    // Follows DataSet through a data source of the model's own.
    void SetDataSet(TDataSet* Value);

    // The field shown in Column; nullptr out of range.
    TField* Field(int Column) const;
    // -1 when Field is not shown.
    int FieldColumn(const TField* Field) const;

    // The row of the current record (RecNo - 1, the insert row while inserting); -1 when none.
    int CurrentRow() const;
    // Moves the current record to Row (posting a pending record first); false with LastError()
    // when the dataset refuses.
    bool SetCurrentRow(int Row);
    // Message of the last refused setData / SetCurrentRow; empty after one that succeeded.
    const QString& LastError() const { return FLastError; }

    // Called with the new current row whenever it changes (scroll, insert, open, close).
    std::function<void(int Row)> OnCurrentRowChanged;

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

private:
    class TLink;
    friend class TLink;

    // Rebuilds columns and rows (beginResetModel / endResetModel).
    void Reset();
    // After a state change or scroll: resets when the rows changed, else repaints the current
    // row when State says so; then follows the current row.
    void Sync(bool RepaintCurrent);
    void RecordChanged(const TField* Field);
    void NotifyCurrentRow();
    int ComputeRowCount() const;
    int ComputeCurrentRow() const;
    // Visible record position of Row; -1 for the row being inserted.
    Integer RecordIndex(int Row) const;
    bool CanEdit(const TField* Field) const;
    // The row shows the edit buffer rather than a stored record.
    bool IsBufferRow(int Row) const;
    void MoveToRow(int Row);

    std::unique_ptr<TLink> FLink;
    std::unique_ptr<TDataSource> FOwnSource;
    std::vector<TField*> FColumns;
    int FRowCount = 0;
    int FInsertRow = -1;
    int FCurrentRow = -1;
    QString FLastError;
};
