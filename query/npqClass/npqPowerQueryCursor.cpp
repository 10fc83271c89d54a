// The record cursor the report engine's printing loop reads a definition's results through.
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "query/npqClass/npqPowerQuery.h"
#include "viewer/npqUtil.h"

namespace {

// Used by TabFieldIndex in both of its lookup modes, so a type added here changes when
// fHasMemoField is set for data model fields and dataset fields alike.
bool IsMemoType(TFieldType Type) {
    // The drivers give Unicode text columns as wide memos.
    return Type == ftBlob || Type == ftMemo || Type == ftFmtMemo || Type == ftWideMemo;
}

}  // namespace

// Tested on every call rather than once per run, because the link can be changed between two
// cursor calls. Returning a reference lets the Tab methods chain straight onto it without a null
// test of their own.
TnpqModel& TnpqPowerQuery::CursorModel() const {
    if (FDataModel == nullptr) {
        throw EnpqError(
            QStringLiteral("Erro: A propriedade de DataModel de %1 não foi atribuída").arg(Name()));
    }
    return *FDataModel;
}

// The dataset behind the moves, the end tests and the record count. Values are not read through
// it: TabField takes them from the dataset of the selection asked for.
TDataSet& TnpqPowerQuery::CursorQuery() const {
    if (FDataQuery == nullptr) {
        throw EnpqError(
            QStringLiteral("Erro: A propriedade de DataQuery de %1 não foi atribuída").arg(Name()));
    }
    return *FDataQuery;
}

// In nrwQuery the count takes in removed selections, so it matches the indexes Queries accepts. It
// is at least 1 there, since QueryCount adds a selection to an empty definition.
Integer TnpqPowerQuery::TabCount() {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().GetTableCount();
        case nrwQuery:
            return QueryCount();
        case nrwOnlyDLL:
            break;
    }
    return 0;
}

Integer TnpqPowerQuery::TabFieldCount(Integer i) {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().TabFieldCount(i);
        case nrwQuery:
            // With ShowError on, a bad index raises inside Queries. With it off, the null
            // selection falls through to 0, the same answer as for a selection without a dataset.
            if (TnpqQuery* Query = Queries(i)) {
                TDataSet* Data = Query->GetDataQuery();
                return Data != nullptr ? Data->FieldCount() : 0;
            }
            return 0;
        case nrwOnlyDLL:
            break;
    }
    return 0;
}

// Raises where TabFieldCount answers 0, so the value readers below can use the result without
// testing for a missing dataset. With ShowError off, a bad selection index ends in this same
// error. The field index f is passed on unchecked.
TField* TnpqPowerQuery::TabField(Integer i, Integer f) {
    TnpqQuery* Query = Queries(i);
    TDataSet* Data = Query != nullptr ? Query->GetDataQuery() : nullptr;
    if (Data == nullptr) {
        throw EnpqError(QStringLiteral("Erro: A seleção [%1] não tem conjunto de dados").arg(i));
    }
    return Data->Fields()->Fields(f);
}

QString TnpqPowerQuery::TabAsString(Integer i, Integer f) {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().TabAsString(i, f);
        case nrwQuery:
            return TabField(i, f)->AsString();
        case nrwOnlyDLL:
            break;
    }
    return {};
}

Integer TnpqPowerQuery::TabAsInteger(Integer i, Integer f) {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().TabAsInteger(i, f);
        case nrwQuery:
            return TabField(i, f)->AsInteger();
        case nrwOnlyDLL:
            break;
    }
    return 0;
}

Int64 TnpqPowerQuery::TabAsInt64(Integer i, Integer f) {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().TabAsInt64(i, f);
        case nrwQuery: {
            const TField* Field = TabField(i, f);
            // The type is tested before the read, so an ordinary ftInteger column raises too;
            // TabAsInteger is the reader for those. In nrwCursor no such test is made here.
            if (Field->DataType() != ftLargeint) {
                throw EnpqError(
                    QStringLiteral("Erro: O campo %1 não é um campo inteiro grande").arg(Field->FieldName()));
            }
            return Field->AsLargeInt();
        }
        case nrwOnlyDLL:
            break;
    }
    return 0;
}

double TnpqPowerQuery::TabAsFloat(Integer i, Integer f) {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().TabAsFloat(i, f);
        case nrwQuery:
            return TabField(i, f)->AsFloat();
        case nrwOnlyDLL:
            break;
    }
    return 0;
}

TDateTime TnpqPowerQuery::TabAsDateTime(Integer i, Integer f) {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().TabAsDateTime(i, f);
        case nrwQuery:
            return TabField(i, f)->AsDateTime();
        case nrwOnlyDLL:
            break;
    }
    return TDateTime(0);
}

TFieldType TnpqPowerQuery::TabDataType(Integer i, Integer f) {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().TabDataType(i, f);
        case nrwQuery:
            return TabField(i, f)->DataType();
        case nrwOnlyDLL:
            break;
    }
    // Agrees with TabAsString, which answers an empty string in the same mode.
    return ftString;
}

// The two results can fail separately, so callers must test both. If "Ped" is selection 1 and
// TOTAL its third field, "Ped.TOTAL" gives 1 and 2; if the field is missing it gives 1 and -1; if
// the selection is missing, -1 and -1.
void TnpqPowerQuery::TabFieldIndex(const QString& AName, SmallInt& ATab, SmallInt& AFld) {
    ATab = -1;
    AFld = -1;
    switch (FUseTable) {
        case nrwCursor: {
            TnpqModel& Model = CursorModel();
            Model.TabFieldIndex(AName, ATab, AFld);
            // Both indexes must be found before the type is asked for, or TabDataType would be
            // called with -1.
            if (ATab >= 0 && AFld >= 0 && IsMemoType(Model.TabDataType(ATab, AFld))) {
                fHasMemoField = true;
            }
            return;
        }
        case nrwQuery: {
            QString Tab;
            QString Fld;
            npqUtil::SplitTableField(AName, Tab, Fld);
            // Removed selections are left out of the lookup. With ShowError on, an unknown name
            // raises here, after both results were already set to -1.
            const Integer Found = Tab.isEmpty() ? 0 : GetQueryAliasIndex(Tab, false);
            if (Found < 0) {
                return;
            }
            ATab = static_cast<SmallInt>(Found);
            TnpqQuery* Query = Queries(Found);
            TDataSet* Data = Query != nullptr ? Query->GetDataQuery() : nullptr;
            if (Data == nullptr) {
                return;
            }
            for (Integer I = 0; I < Data->FieldCount(); ++I) {
                const TField* Field = Data->Fields()->Fields(I);
                if (npqNames::Same(Field->FieldName(), Fld)) {
                    AFld = static_cast<SmallInt>(I);
                    // The flag is only ever raised here, never lowered, so one memo field keeps it
                    // set through later lookups of plain fields.
                    fHasMemoField = fHasMemoField || IsMemoType(Field->DataType());
                    return;
                }
            }
            return;
        }
        case nrwOnlyDLL:
            return;
    }
}

// False in nrwOnlyDLL, so a loop in that mode needs a stopping condition other than this one.
bool TnpqPowerQuery::TabEof() {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().TabEof();
        case nrwQuery:
            return CursorQuery().Eof();
        case nrwOnlyDLL:
            break;
    }
    return false;
}

bool TnpqPowerQuery::TabBof() {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().TabBof();
        case nrwQuery:
            return CursorQuery().Bof();
        case nrwOnlyDLL:
            break;
    }
    return false;
}

// In nrwOnlyDLL neither branch runs, so no data model or dataset has to be linked. The other three
// moves follow the same pattern.
void TnpqPowerQuery::TabFirst() {
    if (FUseTable == nrwCursor) {
        CursorModel().TabFirst();
    } else if (FUseTable == nrwQuery) {
        CursorQuery().First();
    }
}

void TnpqPowerQuery::TabLast() {
    if (FUseTable == nrwCursor) {
        CursorModel().TabLast();
    } else if (FUseTable == nrwQuery) {
        CursorQuery().Last();
    }
}

// Only DataQuery is advanced here. A selection with a different dataset keeps its position as far
// as this call goes, although TabField reads from it.
void TnpqPowerQuery::TabNext() {
    if (FUseTable == nrwCursor) {
        CursorModel().TabNext();
    } else if (FUseTable == nrwQuery) {
        CursorQuery().Next();
    }
}

void TnpqPowerQuery::TabPrior() {
    if (FUseTable == nrwCursor) {
        CursorModel().TabPrior();
    } else if (FUseTable == nrwQuery) {
        CursorQuery().Prior();
    }
}

// In nrwQuery this is the count of DataQuery alone, not a sum over the selections.
Integer TnpqPowerQuery::TabRecordCount() {
    switch (FUseTable) {
        case nrwCursor:
            return CursorModel().TabRecordCount();
        case nrwQuery:
            return CursorQuery().RecordCount();
        case nrwOnlyDLL:
            break;
    }
    return 0;
}

// Outside nrwQuery the index is not looked at, so even one out of range answers True. In nrwQuery
// a bad index raises with ShowError on and answers False with it off.
bool TnpqPowerQuery::TabIsSelect(Integer i) {
    if (FUseTable != nrwQuery) {
        return true;
    }
    TnpqQuery* Query = Queries(i);
    return Query != nullptr && Query->IsSelect();
}
