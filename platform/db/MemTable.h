#pragma once
// TkbmMemTable: the in-memory table, with kbmMemTable's programming model: structure from field
// definitions or persistent fields (CreateTable), named indexes (AddIndex, IndexName,
// IndexFieldNames, SortOn), ranges on the current index, and an indexed Locate.
//
// Rows live in memory with stable ids (the bookmarks). The visible records are the rows in the
// current order (insertion order, or the current index) inside the range and accepted by the
// filter. Closing the table drops its rows; field and index definitions stay.
//
// Index field lists: "A;B", each name optionally followed by ":" and letters: D descending,
// C case-insensitive, N none ("NOME:N;CODIGO:D"). Nulls sort first; texts compare with
// AnsiCompareStr (AnsiCompareText when case-insensitive), numbers and dates by value; a
// descending field reverses its whole order. Records with equal keys keep their creation order.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/IndexDefs.h"


class TkbmMemTable;

class TkbmIndexDef {
public:
    const QString& Name() const { return FName; }
    // The field list as given to AddIndex or IndexFieldNames.
    const QString& Fields() const { return FFields; }
    TIndexOptions Options() const { return FOptions; }

private:
    friend class TkbmMemTable;
    QString FName;
    QString FFields;
    TIndexOptions FOptions;
};

// The table's index definitions, in the order they were added (indexes made by
// IndexFieldNames included; the temporary one of SortOn is not).
class TkbmIndexDefs {
public:
    Integer Count() const;
    // SIndexOutOfRange.
    const TkbmIndexDef* Items(Integer Index) const;
    const TkbmIndexDef* operator[](Integer Index) const { return Items(Index); }
    // -1 when none; case ignored.
    Integer IndexOf(const QString& Name) const;
    // SIndexNotFound.
    const TkbmIndexDef* Find(const QString& Name) const;
    // The index over the same fields with the same effective options per field (names case
    // ignored, ":N" the same as no letters, the index's own ixDescending/ixCaseInsensitive
    // counted); nullptr when none.
    const TkbmIndexDef* FindIndexByFields(const QString& Fields) const;
    // TkbmMemTable::AddIndex.
    void Add(const QString& Name, const QString& Fields, TIndexOptions Options = {});

private:
    friend class TkbmMemTable;
    explicit TkbmIndexDefs(TkbmMemTable* Table) : FTable(Table) {}
    TkbmMemTable* FTable;
};

class TkbmMemTable : public TDataSet {
    TARNEX_CLASS(TkbmMemTable, TDataSet)
public:
    explicit TkbmMemTable(TComponent* AOwner = nullptr);
    ~TkbmMemTable() override;

    // --- Structure --------------------------------------------------------------------------------
    // Keeps the field definitions when there are any, else makes them from the persistent data
    // fields; the table is left closed and empty, ready to open. SDataSetOpen when active.
    void CreateTable();
    // Closes the table and takes Source's field definitions (or, without them, definitions made
    // from Source's data fields). Indexes over fields the new structure lacks are dropped.
    void CopyStructure(TDataSet* Source);
    // With CopyStructure, CopyStructure(Source) first; opens the table when closed, then appends
    // every record of Source from its first (fields matched by name), restoring Source's position.
    void LoadFromDataSet(TDataSet* Source, bool CopyStructure);
    // Removes all rows; an open table stays open (an edit is cancelled first).
    void EmptyTable();

    // --- Indexes ----------------------------------------------------------------------------------
    TkbmIndexDefs* IndexDefs() const { return FIndexDefs.get(); }
    // SDuplicateIndexName; SFieldNotFound for an unknown field; on an open table the index is
    // built at once (SKeyViolation when a unique index meets duplicates).
    void AddIndex(const QString& Name, const QString& Fields, TIndexOptions Options = {});
    // SIndexNotFound; deleting the current index goes back to insertion order.
    void DeleteIndex(const QString& Name);
    // The current index by name; empty: insertion order (or IndexFieldNames / SortOn).
    const QString& IndexName() const;
    void SetIndexName(const QString& Value);
    // The current index by its fields: an index over those fields is used, else one is added
    // (kept in IndexDefs, maintained only while it is current). Empty: insertion order.
    const QString& IndexFieldNames() const;
    void SetIndexFieldNames(const QString& Value);
    // Orders by FieldNames through a temporary index (maintained while current, dropped when
    // another order is chosen).
    void SortOn(const QString& FieldNames, TIndexOptions Options = {});
    // An edited or inserted record that moves in the current order takes the cursor along
    // (default True); False leaves the cursor at the position the record was posted from.
    bool AutoReposition() const { return FAutoReposition; }
    void SetAutoReposition(bool Value) { FAutoReposition = Value; }

    // --- Ranges -----------------------------------------------------------------------------------
    // Records whose key is between StartValues and EndValues in the current index's order, on
    // its leading fields (each bound compares as many fields as it has values); then First.
    // SNoActiveIndex without a current index.
    void SetRange(const QVariantList& StartValues, const QVariantList& EndValues);
    // The same on FieldNames (field list text; the current index's options when they are its
    // leading fields).
    void SetRange(const QString& FieldNames, const QVariantList& StartValues, const QVariantList& EndValues);
    void CancelRange();
    bool RangeActive() const;

protected:
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override;
    Integer InternalRecordCount() const override;
    const TRecordValues& InternalGetRecord(Integer Index) const override;
    Int64 InternalRecordId(Integer Index) const override;
    Integer InternalIndexOfId(Int64 Id) const override;
    Integer InternalPost(TRecordValues& Values, bool Inserting, Integer Index) override;
    void InternalDelete(Integer Index) override;
    void InternalRefresh() override;
    void InternalFilterChanged() override;
    // Binary search when KeyFields are the leading fields of the current index.
    Integer InternalLocate(const std::vector<TField*>& KeyFields, const QVariantList& KeyValues,
                           TLocateOptions Options, Integer From) override;

private:
    friend class TkbmIndexDefs;
    struct TStore;
    struct TIndex;

    TIndex* FindIndex(const QString& Name) const;
    void SelectOrder(TIndex* Index);
    void ChangeOrder(TIndex* Index, const QString& Name, const QString& FieldNames);
    void ApplyRange(const QString& FieldNames, bool OnCurrentIndex, const QVariantList& StartValues,
                    const QVariantList& EndValues);
    void AfterViewChange(bool GoFirst);

    std::unique_ptr<TStore> FStore;
    std::unique_ptr<TkbmIndexDefs> FIndexDefs;
    QString FIndexName;
    QString FIndexFieldNames;
    bool FAutoReposition = true;
};
