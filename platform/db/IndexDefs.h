#pragma once
// Index definitions shared by the datasets with named indexes (the client dataset, the FireDAC
// table): name, field list "A;B", options and the fields to sort descending or without case.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/DB.h"

class TDataSet;
class TClientDataSet;
class TFDTable;

TARNEX_ENUM(TIndexOption, ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained)
using TIndexOptions = TSet<TIndexOption>;

class TIndexDef {
public:
    const QString& Name() const { return FName; }
    const QString& Fields() const { return FFields; }
    TIndexOptions Options() const { return FOptions; }
    const QString& DescFields() const { return FDescFields; }
    const QString& CaseInsFields() const { return FCaseInsFields; }
    // Kept with the index only (no aggregates).
    Integer GroupingLevel() const { return FGroupingLevel; }
    // The field list with ":D" / ":C" after the names DescFields and CaseInsFields list (the
    // whole-index options not applied).
    QString ColumnsText() const;

private:
    friend class TClientDataSet;
    friend class TFDTable;
    friend class TIndexDefs;
    QString FName;
    QString FFields;
    TIndexOptions FOptions;
    QString FDescFields;
    QString FCaseInsFields;
    Integer FGroupingLevel = 0;
};

// The index definitions of a dataset, in the order they were added.
class TIndexDefs {
public:
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    // SIndexOutOfRange.
    const TIndexDef* Items(Integer Index) const;
    const TIndexDef* operator[](Integer Index) const { return Items(Index); }
    // -1 when none; case ignored.
    Integer IndexOf(const QString& Name) const;
    // SIndexNotFound.
    const TIndexDef* Find(const QString& Name) const;
    // A definition only: the dataset uses it when it opens or chooses it. SDuplicateIndexName.
    void Add(const QString& Name, const QString& Fields, TIndexOptions Options = {});
    // The definitions follow the dataset's indexes (what that means is the dataset's).
    void Update();
    void Clear();

private:
    friend class TClientDataSet;
    friend class TFDTable;
    TIndexDefs(TDataSet* DataSet, std::function<void()> OnUpdate)
        : FDataSet(DataSet), FOnUpdate(std::move(OnUpdate)) {}
    TDataSet* FDataSet;
    std::function<void()> FOnUpdate;
    std::vector<std::unique_ptr<TIndexDef>> FItems;
};
