// The step tabs of the query builder panel and the tools that edit the definition outside the
// grid: parameter and order-by configuration and the data-model editor.
#include <memory>

#include "platform/widgets/Grids.h"
#include "query/npqClass.h"
#include "query/npqClass/npqNames.h"
#include "queryeditor/npqDataModelDialog.h"
#include "queryeditor/npqQueryEditor.h"
#include "viewer/npqUtil.h"

void TnpqQueryEditor::tabStepsOnChange(TObject*, Integer NewTab, bool& AllowChange) {
    const bool Changed = IsChanged();
    // A grid the current step refuses (its message shown) keeps the tab: loading the next step
    // would throw its edits away.
    if (!SaveQuery()) {
        AllowChange = false;
        return;
    }
    if (fPowerQuery != nullptr) {
        fPowerQuery->SetQueryIndex(NewTab);
        LoadQuery();
    }
    bool CanSelect = true;
    grdValuesSelectCell(grdValues, grdValues->Col(), grdValues->Row(), CanSelect);
    SetIsChanged(Changed);
    AllowChange = true;
}

bool TnpqQueryEditor::MarkChangedWhen(bool Confirmed) {
    if (Confirmed && !IsChanged()) {
        SetIsChanged(true);
    }
    return Confirmed;
}

bool TnpqQueryEditor::CompileParamsConfig() {
    if (fPowerQuery == nullptr) {
        return false;
    }
    SaveQuery();
    return MarkChangedWhen(fPowerQuery->CompileParamsConfig(false));
}

bool TnpqQueryEditor::OrderByConfig() {
    if (fPowerQuery == nullptr) {
        return false;
    }
    SaveQuery();
    return MarkChangedWhen(fPowerQuery->OrderByConfig(fPowerQuery));
}

namespace {

// The table of Copy that Alias names, else nullptr (quiet).
TnpqTable* CopyTable(TnpqModel& Copy, const QString& Alias) {
    const Integer Index = Copy.GetTableAliasIndex(Alias);
    return Index >= 0 ? Copy.Tables(Index) : nullptr;
}

bool HasField(TnpqTable& Table, const QString& FieldAlias) {
    const TnpqQuietLookup Quiet(Table.ShowError);
    return Table.GetFieldAliasIndex(FieldAlias) >= 0;
}

}  // namespace

void TnpqQueryEditor::DropVanishedFilterColumns(TnpqModel& Copy, bool& Dropped) {
    TnpqPowerFilter* Filter = fPowerQuery->DataModel()->Filter();
    for (Integer I = 0; Filter != nullptr && I < Filter->ValueCount(); ++I) {
        TnpqFilterValue* Column = Filter->Values(I);
        if (Column == nullptr || Column->IsDeleted) {
            continue;
        }
        TnpqTable* Table = CopyTable(Copy, Column->TableAlias());
        if (Table == nullptr || (!Column->IsExpression() && !HasField(*Table, Column->FieldAlias()))) {
            Column->IsDeleted = true;
            Dropped = true;
        }
    }
}

void TnpqQueryEditor::DropVanishedQueryParts(TnpqModel& Copy, bool& Dropped) {
    for (Integer Q = 0; Q < fPowerQuery->QueryCount(); ++Q) {
        TnpqQuery* Query = fPowerQuery->Queries(Q);
        if (Query == nullptr) {
            continue;
        }
        for (Integer T = 0; T < Query->TableCount(); ++T) {
            TnpqTable* Table = Query->Tables(T);
            if (Table == nullptr || Table->IsDeleted || CopyTable(Copy, Table->TableName()) != nullptr) {
                continue;
            }
            Table->IsDeleted = true;
            for (Integer J = 0; J < Query->JoinCount(); ++J) {
                TnpqJoin* Join = Query->Joins(J);
                if (Join != nullptr && !Join->IsDeleted &&
                    (npqNames::Same(Join->LeftTableAlias(), Table->TableAlias()) ||
                     npqNames::Same(Join->RightTableAlias(), Table->TableAlias()))) {
                    Join->IsDeleted = true;
                }
            }
            Dropped = true;
        }
        const TnpqQuietLookup Quiet(Query->ShowError);
        for (Integer V = 0; V < Query->ValueCount(); ++V) {
            TnpqQueryValue* Value = Query->Values(V);
            if (Value == nullptr || Value->IsDeleted || npqUtil::IsBlank(Value->TableAlias())) {
                continue;
            }
            const Integer T = Query->GetTableAliasIndex(Value->TableAlias());
            // The field is looked up in the edited copy: the query's table still answers from
            // the model as it was before the edit.
            TnpqTable* Table = T >= 0 ? CopyTable(Copy, Query->Tables(T)->TableName()) : nullptr;
            if (Table == nullptr || !HasField(*Table, Value->Expression())) {
                // Its conditions go too, as when the column is deleted in the grid: a filter
                // column of a deleted value stops the SQL from being built.
                if (TnpqFilterValue* Conditions = QueryFilterColumn(Query->Filter(), Value->ValueAlias())) {
                    Conditions->IsDeleted = true;
                }
                Value->IsDeleted = true;
                Dropped = true;
            }
        }
        Query->ValueAliasesChanged();
    }
}

void TnpqQueryEditor::UnbindQueryTables() {
    for (Integer Q = 0; Q < fPowerQuery->QueryCount(); ++Q) {
        TnpqQuery* Query = fPowerQuery->Queries(Q);
        for (Integer T = 0; Query != nullptr && T < Query->TableCount(); ++T) {
            if (const auto* Table = dynamic_cast<const TnpqQueryTable*>(Query->Tables(T))) {
                Table->UnbindTable();
            }
        }
    }
}

void TnpqQueryEditor::EditorDataModel() {
    TnpqModel* Model = fPowerQuery != nullptr ? fPowerQuery->DataModel() : nullptr;
    if (Model == nullptr) {
        return;
    }
    bool Result = IsChanged();
    // Clearing and reloading the grid below would lose what it refused to write.
    if (!SaveQuery()) {
        return;
    }
    std::unique_ptr<TnpqModel> Copy(npqDataModelDialog::CopyModel(*Model, this));
    auto Dialog = std::make_unique<TnpqDataModelDialog>(this);
    Dialog->SetDataModel(Copy.get());
    TComponent* Window = Owner();
    if (auto* Host = dynamic_cast<const InpqSaveMethodOwner*>(Window != nullptr ? Window->Owner() : nullptr)) {
        Dialog->SetSaveMethod(Host->EditorSaveMethod());
    }
    Dialog->Execute(QString());

    GridClearCells(1, 0);
    npqJoins->ClearTables();
    try {
        {
            const TnpqQuietLookup Quiet(Copy->ShowError);
            if (UseTable() == nrwCursor) {
                DropVanishedFilterColumns(*Copy, Result);
            } else {
                DropVanishedQueryParts(*Copy, Result);
            }
        }
        Model->Assign(Copy.get());
        Model->ModelName = Copy->ModelName;
        UnbindQueryTables();
        LoadQuery();
    } catch (...) {
        // The grid and canvas show the definition as it stands; the first error goes on.
        UnbindQueryTables();
        try {
            LoadQuery();
        } catch (...) {
        }
        SetIsChanged(Result);
        throw;
    }
    SetIsChanged(Result);
}
