// The values grid's editing: drops of table-window fields, inserting and deleting columns, the
// grid's keys, the link to the value editor, and SaveQuery.
#include <QTableView>
#include <optional>

#include "platform/classes/StringList.h"
#include "platform/widgets/Application.h"
#include "platform/os/Keys.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmValueEditor.h"
#include "queryeditor/npqFilterText.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqTableForm.h"
#include "ui/npqCtrls.h"
#include "viewer/npqUtil.h"

// Edits the values grid and carries it into the model. In cursor mode a column stands for a value
// of the power query's filter; otherwise it stands for a value of the current query, whose
// conditions sit in a filter column found by alias. The Index cell links the two sides: blank
// means unused, -2 a new column, and zero or more a position in the model. Drops and deletions
// change the model at once, while typed cells reach it through SaveQuery, which checks each column
// before it writes.
TARNEX_IMPLEMENT_CLASS(TnpqValuesGrid) {
    P.Event("OnDragOver", &TnpqValuesGrid::OnDragOver);
    P.Event("OnDragDrop", &TnpqValuesGrid::OnDragDrop);
}

bool TnpqValuesGrid::MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) const {
    QTableView* View = TableView();
    // indexAt expects viewport coordinates, while X and Y are relative to the whole view, so the
    // point is mapped first. A miss gives -1 for both column and row.
    const QModelIndex Cell = View->indexAt(View->viewport()->mapFrom(View, QPoint(X, Y)));
    ACol = Cell.isValid() ? Cell.column() : -1;
    ARow = Cell.isValid() ? Cell.row() : -1;
    return Cell.isValid();
}

void TnpqValuesGrid::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
    // Without a handler the drag is refused. With one, Accept is already true when the handler
    // runs, so a handler that wants to refuse must set it to false.
    Accept = OnDragOver.Assigned();
    if (Accept) {
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TnpqValuesGrid::DragDrop(TObject* Source, Integer X, Integer Y) {
    OnDragDrop(this, Source, X, Y);
}

namespace {

// Quiet lookups: the filter's error reporting off while they run.
struct TQuietFilter {
    TnpqPowerFilter* Filter;
    bool Old;
    explicit TQuietFilter(TnpqPowerFilter* F) : Filter(F), Old(F != nullptr && F->ShowError) {
        if (Filter != nullptr) {
            Filter->ShowError = false;
        }
    }
    // Puts back the earlier setting rather than true, so guards can nest, and it runs on early
    // returns and exceptions too.
    ~TQuietFilter() {
        if (Filter != nullptr) {
            Filter->ShowError = Old;
        }
    }
};

// Climbs the parent chain, starting with the list itself, and falls back to the component's owner
// when no parent is a table window. The result is null when neither route finds one.
TnpqTableForm* WindowOf(TObject* List) {
    auto* Control = dynamic_cast<TControl*>(List);
    while (Control != nullptr) {
        if (auto* Form = dynamic_cast<TnpqTableForm*>(Control)) {
            return Form;
        }
        Control = Control->Parent();
    }
    auto* Component = dynamic_cast<TComponent*>(List);
    return Component != nullptr ? dynamic_cast<TnpqTableForm*>(Component->Owner()) : nullptr;
}

// Position is the 1-based filter row and comes from where the cell stands, not from its text; the
// other fields are filled by DecodeCondition from the text.
struct TCondition {
    Integer Position = 0;
    TnpqFilterOper Operator = npqFilterEqual;
    QString Values;
    bool Compound = false;
    bool InWhere = true;
};

// A filter cell text: flags character, operator ordinal, "|", values.
std::optional<TCondition> DecodeCondition(const QString& Text, Integer Position) {
    // For "20|SP" the flags character is 2, the rest is "0|SP" and the bar is at 1, so the
    // operator is 0 and the values are "SP". A first character outside 0 to 3 makes the whole cell
    // invalid.
    if (Text.isEmpty() || Text.at(0) < u'0' || Text.at(0) > u'3') {
        return std::nullopt;
    }
    TCondition C;
    C.Position = Position;
    QString Code;
    npqUtil::FilterFlagsCode(Code, C.Compound, C.InWhere, Text);
    const QString Rest = Text.mid(1);
    const qsizetype Bar = Rest.indexOf(u'|');
    bool Ok = false;
    // The bar must follow at least one character: "2|SP" leaves Bar at 0, Ok stays false and the
    // cell is refused.
    const int Oper = Bar > 0 ? Rest.left(Bar).toInt(&Ok) : -1;
    if (!Ok || Oper < 0 || Oper > static_cast<int>(npqFilterNotExists)) {
        return std::nullopt;
    }
    C.Operator = static_cast<TnpqFilterOper>(Oper);
    // Cut at the first bar only, so further bars remain part of the values.
    C.Values = Rest.mid(Bar + 1);
    return C;
}

}  // namespace

// ---- Cells by row id ----

QString TnpqQueryEditor::GridCell(Integer ACol, Integer AId) const {
    // AId is an npqGridRow id, not a grid row; IndexUseTable supplies the row it stands on.
    return grdValues->Cells(ACol, IndexUseTable(AId));
}

void TnpqQueryEditor::SetGridCell(Integer ACol, Integer AId, const QString& Text) {
    grdValues->SetCells(ACol, IndexUseTable(AId), Text);
}

TnpqFilterValue* TnpqQueryEditor::QueryFilterColumn(TnpqPowerFilter* Filter, const QString& sAlias) {
    if (Filter == nullptr || npqUtil::IsBlank(sAlias)) {
        return nullptr;
    }
    // Finding no column is normal here, as a value without conditions may have none, so the lookup
    // must not report it as an error.
    const TQuietFilter Quiet(Filter);
    return Filter->ValuesByAlias(QString(), sAlias);
}

// Pairs each linked column with its value's address, because indexes can shift when a value is
// added. Blank, unreadable, negative and out-of-range Index cells are left out.
std::vector<std::pair<Integer, TnpqFilterValue*>> TnpqQueryEditor::CursorColumns() const {
    std::vector<std::pair<Integer, TnpqFilterValue*>> Out;
    TnpqPowerFilter* Filter = fPowerQuery != nullptr ? fPowerQuery->filter() : nullptr;
    if (Filter == nullptr) {
        return Out;
    }
    for (Integer C = 1; C < grdValues->ColCount(); ++C) {
        bool Ok = false;
        const Integer Index = GridCell(C, npqGridRow::Index).toInt(&Ok);
        if (Ok && Index >= 0 && Index < Filter->ValueCount()) {
            Out.emplace_back(C, Filter->Values(Index));
        }
    }
    return Out;
}

// Looks each remembered address up again and writes its present index. If a value stood at 2 and
// an addition went in at 1, it is now found at 3 and its cell becomes "3". A value no longer in
// the filter leaves its cell as it was.
void TnpqQueryEditor::RenumberCursorColumns(const std::vector<std::pair<Integer, TnpqFilterValue*>>& Columns) {
    TnpqPowerFilter* Filter = fPowerQuery->filter();
    for (const auto& [Col, Value] : Columns) {
        for (Integer I = 0; I < Filter->ValueCount(); ++I) {
            if (Filter->Values(I) == Value) {
                SetGridCell(Col, npqGridRow::Index, QString::number(I));
                break;
            }
        }
    }
}

// ---- Drops ----

void TnpqQueryEditor::grdValuesDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
    Accept = dynamic_cast<TnpqTableList*>(Source) != nullptr;
}

void TnpqQueryEditor::grdValuesDragDrop(TObject*, TObject* Source, Integer X, Integer Y) {
    auto* List = dynamic_cast<TnpqTableList*>(Source);
    if (rtl::Dragging()) {
        rtl::CancelDrag();
    }
    if (List == nullptr || fPowerQuery == nullptr || UseTable() == nrwOnlyDLL) {
        return;
    }
    const bool Cursor = UseTable() == nrwCursor;
    TnpqQuery* Query = Cursor ? nullptr : CurrentQuery();
    TnpqPowerFilter* Filter = Cursor ? fPowerQuery->filter() : nullptr;
    if (Cursor ? Filter == nullptr : Query == nullptr) {
        return;
    }
    Integer Col = 0;
    Integer Row = 0;
    // A drop outside the cells is treated like one on the heading column 0: the search below looks
    // for a free column instead.
    if (!grdValues->MouseToCell(X, Y, Col, Row)) {
        Col = 0;
    }
    if (Col <= 0) {
        Col = -1;
        // Takes the first column with a blank Alias. With 30 columns all in use, Col becomes 30
        // and the grid grows to 40, so the new column exists.
        for (Integer C = 1; C < grdValues->ColCount() && Col < 0; ++C) {
            if (npqUtil::IsBlank(grdValues->Cells(C, npqGridRow::Alias))) {
                Col = C;
            }
        }
        if (Col < 0) {
            Col = grdValues->ColCount();
            ResizeGrid(grdValues->ColCount() + 10, grdValues->RowCount());
        }
    }
    grdValues->SetCol(Col);
    const Integer Item = List->ItemIndex();
    if (Item < 0 || Item >= List->Items()->Count()) {
        return;
    }
    // Entry 0 stands for all fields. In a list of 6 entries, dropping entry 0 adds 1 to 5, while
    // dropping entry 3 adds just 3. A list holding nothing but entry 0 gives the empty range 1 to
    // 0.
    const Integer First = Item == 0 ? 1 : Item;
    const Integer Last = Item == 0 ? List->Items()->Count() - 1 : Item;
    std::optional<TCursorGuard> Busy;
    if (Last > First) {
        Busy.emplace(crHourGlass);
    }
    TnpqTableForm* Window = WindowOf(List);
    const QString TableAlias = Window != nullptr ? Window->Caption() : QString();
    for (Integer I = First; I <= Last; ++I) {
        const QString Text = List->Items()->Strings(I);
        Integer Index = -1;
        TnpqFilterValue* FV = nullptr;
        std::vector<std::pair<Integer, TnpqFilterValue*>> Before;
        if (Cursor) {
            // Must be taken before AddValue, which receives a position and so may shift the
            // indexes the cells still hold.
            Before = CursorColumns();
            FV = Filter->AddValue(Col, TableAlias, Text, Index);
            if (FV == nullptr) {
                Index = -1;
            }
        } else {
            Index = Query->AddValue(TableAlias, Text, Text);
        }
        // Col is not advanced for a refused field, so the next accepted one uses the same column.
        if (Index < 0) {
            continue;
        }
        npqJoins->UpdateFieldStatus(TableAlias, Text, true);
        if (Col >= grdValues->ColCount() || !npqUtil::IsBlank(grdValues->Cells(Col, npqGridRow::Alias))) {
            GridInsertCol(Col);
            for (auto& Entry : Before) {
                // Keeps the remembered columns in step with the insertion: at Col 3, columns 2, 3
                // and 5 become 2, 4 and 6.
                Entry.first += Entry.first >= Col ? 1 : 0;
            }
        }
        if (Cursor) {
            RenumberCursorColumns(Before);
            WriteCursorColumn(Col, FV, Index);
            SetGridCell(Col, npqGridRow::Field, Text);
            // In cursor mode SaveQuery reads this row as the expression flag, where "1" means
            // expression, so "0" marks a plain field.
            SetGridCell(Col, npqGridRow::Width, QStringLiteral("0"));
        } else {
            TnpqQueryValue* V = Query->Values(Index);
            WriteQueryColumn(Col, V, Index);
            SetGridCell(Col, npqGridRow::Table, TableAlias);
            SetGridCell(Col, npqGridRow::Field, Text);
            SetGridCell(Col, npqGridRow::Show, QStringLiteral("Mostrar"));
            SetGridCell(Col, npqGridRow::Sort, QString());
            // SaveQuery reads the ordinals in ShowOrd and SortOrd, not the texts in Show and Sort,
            // so each pair has to be set together.
            SetGridCell(Col, npqGridRow::ShowOrd, QStringLiteral("0"));
            SetGridCell(Col, npqGridRow::SortOrd, QStringLiteral("0"));
        }
        ++Col;
    }
    LoadValueEditorNames();
    SetIsChanged(true);
}

// ---- Inserting and deleting columns ----

void TnpqQueryEditor::InsertValue() {
    const Integer Col = std::max<Integer>(grdValues->Col(), 1);
    GridInsertCol(Col);
    grdValues->SetCol(Col);
    LoadValueEditorNames();
    SetIsChanged(true);
}

void TnpqQueryEditor::DeleteValue() {
    const Integer Col = grdValues->Col();
    if (Col < 1 || Col >= grdValues->ColCount()) {
        return;
    }
    const QString Alias = GridCell(Col, npqGridRow::Alias);
    if (npqUtil::ShowMessageDlgFmt(QStringLiteral("Apagar a coluna [%s] ?"), {Alias}, mtConfirmation,
                                   {mbYes, mbNo}) != mrYes) {
        return;
    }
    // The cells needed from the column are read before GridDeleteCol removes it. A blank or
    // negative Index, as on a column not yet saved, means there is no model entry to flag, so just
    // the grid column goes.
    const QString IndexText = GridCell(Col, npqGridRow::Index);
    bool Ok = false;
    const Integer Index = IndexText.toInt(&Ok);
    if (fPowerQuery != nullptr && Ok && Index >= 0) {
        const QString Table = GridCell(Col, npqGridRow::Table);
        const QString Field = GridCell(Col, npqGridRow::Field);
        // The mark belongs to the table's field: the same field name in another table is another mark.
        bool Shared = false;
        // Two columns can show the same field of the same table; deleting one must leave the
        // field's mark in place while the other remains.
        for (Integer C = 1; C < grdValues->ColCount() && !Shared; ++C) {
            Shared = C != Col && GridCell(C, npqGridRow::Field).compare(Field, Qt::CaseInsensitive) == 0 &&
                     GridCell(C, npqGridRow::Table).compare(Table, Qt::CaseInsensitive) == 0;
        }
        if (!Shared) {
            npqJoins->UpdateFieldStatus(Table, Field, false);
        }
        TnpqPowerFilter* Filter = nullptr;
        TnpqFilterValue* FV = nullptr;
        if (UseTable() == nrwCursor) {
            Filter = fPowerQuery->filter();
            if (Filter != nullptr) {
                // The index is used only if it points at a live value; otherwise the value is
                // looked up by table and field with error messages off.
                if (Index < Filter->ValueCount() && !Filter->Values(Index)->IsDeleted) {
                    FV = Filter->Values(Index);
                } else {
                    const TQuietFilter Quiet(Filter);
                    FV = Filter->Value(Table, Field);
                }
            }
        } else if (TnpqQuery* Query = CurrentQuery()) {
            if (Index < Query->ValueCount()) {
                // Entries are flagged rather than taken out, and this method renumbers no other
                // Index cell.
                Query->Values(Index)->IsDeleted = true;
                Query->ValueAliasesChanged();
            }
            Filter = Query->Filter();
            FV = QueryFilterColumn(Filter, Alias);
        }
        if (FV != nullptr) {
            FV->IsDeleted = true;
            Filter->ValuesChanged();
        }
    }
    GridDeleteCol(Col);
    if (grdValues->ColCount() < 30) {
        ResizeGrid(30, grdValues->RowCount());
    }
    LoadValueEditorNames();
    SetIsChanged(true);
}

void TnpqQueryEditor::popInsertClick(TObject*) {
    InsertValue();
}

void TnpqQueryEditor::popDeleteClick(TObject*) {
    DeleteValue();
}

// ---- Keys ----

std::vector<TnpqQueryEditor::TListedColumn> TnpqQueryEditor::ListColumns() const {
    std::vector<TListedColumn> Out;
    if (fPowerQuery == nullptr) {
        return Out;
    }
    TStringList List;
    if (UseTable() == nrwCursor) {
        TnpqPowerFilter* Filter = fPowerQuery->filter();
        if (Filter == nullptr) {
            return Out;
        }
        Filter->ListValues(&List);
        for (Integer I = 0; I < List.Count(); ++I) {
            TListedColumn L;
            L.FilterValue = dynamic_cast<TnpqFilterValue*>(List.Objects(I));
            for (Integer J = 0; L.FilterValue != nullptr && J < Filter->ValueCount(); ++J) {
                if (Filter->Values(J) == L.FilterValue) {
                    L.Index = J;
                }
            }
            Out.push_back(L);
        }
        return Out;
    }
    TnpqQuery* Query = CurrentQuery();
    if (Query == nullptr) {
        return Out;
    }
    Query->ListValues(&List, true, false);
    for (Integer I = 0; I < List.Count(); ++I) {
        TListedColumn L;
        L.Index = Query->GetValueAliasIndex(List.Strings(I));
        if (L.Index >= 0) {
            L.Value = Query->Values(L.Index);
            L.FilterValue = QueryFilterColumn(Query->Filter(), L.Value->ValueAlias());
        }
        Out.push_back(L);
    }
    return Out;
}

Integer TnpqQueryEditor::CurrentFilterPosition() const {
    // With FilterShow on grid row 10, the selected row 12 gives 12 - 10 + 1 = 3. Rows outside the
    // filter block give 0, which makes MarkFilters and CopyFilters do nothing.
    const Integer Position = grdValues->Row() - IndexUseTable(npqGridRow::FilterShow) + 1;
    return Position >= 1 && Position <= npqFilterPositionMax ? Position : 0;
}

// Remembers, for each listed column, which of its filters stands at the selected filter row;
// CopyFilters later copies those to another row. The model's filters are not changed.
void TnpqQueryEditor::MarkFilters() {
    const Integer Position = CurrentFilterPosition();
    if (Position == 0) {
        return;
    }
    const std::vector<TListedColumn> Columns = ListColumns();
    // Room for the heading column, the listed columns and one spare: 29 listed columns need 31.
    if (grdValues->ColCount() < static_cast<Integer>(Columns.size()) + 2) {
        ResizeGrid(static_cast<Integer>(Columns.size()) + 2, grdValues->RowCount());
    }
    FFilterIndex.assign(Columns.size(), -1);
    for (std::size_t I = 0; I < Columns.size(); ++I) {
        TnpqFilterValue* FV = Columns[I].FilterValue;
        for (Integer J = 0; FV != nullptr && J < FV->FilterCount(); ++J) {
            TnpqFilterItem* Item = FV->Filters(J);
            if (Item != nullptr && !Item->IsDeleted && Item->Position() == Position) {
                FFilterIndex[I] = J;
                break;
            }
        }
    }
}

// Copies the filters marked by MarkFilters to the row selected now, and rewrites the listed
// columns from the model on the way. The marks stay, so they can be copied to several rows.
void TnpqQueryEditor::CopyFilters() {
    const Integer Position = CurrentFilterPosition();
    if (Position == 0) {
        return;
    }
    const bool Cursor = UseTable() == nrwCursor;
    const std::vector<TListedColumn> Columns = ListColumns();
    if (grdValues->ColCount() < static_cast<Integer>(Columns.size()) + 2) {
        ResizeGrid(static_cast<Integer>(Columns.size()) + 2, grdValues->RowCount());
    }
    bool Changed = false;
    for (std::size_t I = 0; I < Columns.size(); ++I) {
        const Integer Col = static_cast<Integer>(I) + 1;
        const TListedColumn& L = Columns[I];
        TFieldType DataType = ftString;
        if (Cursor && L.FilterValue != nullptr) {
            WriteCursorColumn(Col, L.FilterValue, L.Index);
            npqJoins->UpdateFieldStatus(L.FilterValue->VTableAlias(), GridCell(Col, npqGridRow::Field), true);
            DataType = L.FilterValue->DataType();
        } else if (!Cursor && L.Value != nullptr) {
            WriteQueryColumn(Col, L.Value, L.Index);
            npqJoins->UpdateFieldStatus(L.Value->TableAlias(), L.Value->Expression(), true);
            DataType = L.Value->DataType();
        }
        TnpqFilterValue* FV = L.FilterValue;
        if (FV == nullptr) {
            continue;
        }
        // The marks belong to an earlier key press, so both the place in the list and the filter
        // number are checked against what exists now.
        const Integer Mark = I < FFilterIndex.size() ? FFilterIndex[I] : -1;
        if (Mark >= 0 && Mark < FV->FilterCount() && FV->Filters(Mark) != nullptr) {
            const TnpqFilterItem* Item = FV->Filters(Mark);
            // Copied into locals first, because AddFilter works on the same filter list that Item
            // came from.
            const TnpqFilterOper Oper = Item->Operator();
            const QString Values = Item->Filter();
            const bool Compost = Item->IsCompost();
            const bool InWhere = Item->InWhere();
            FV->AddFilter(Position, Oper, Values, Compost, InWhere);
            Changed = true;
        }
        // Both blocks are emptied before the rewrite. FilterCell holds the coded text that
        // SaveQuery decodes, so a stale one would be saved again as a condition.
        for (Integer P = 0; P < npqFilterPositionMax; ++P) {
            SetGridCell(Col, npqGridRow::FilterShow + P, QString());
            SetGridCell(Col, npqGridRow::FilterCell + P, QString());
        }
        WriteFilterRows(Col, FV, DataType);
    }
    if (Changed) {
        SetIsChanged(true);
    }
}

void TnpqQueryEditor::grdValuesKeyDown(TObject*, Word& Key, TShiftState) {
    switch (Key) {
        case VK_INSERT:
            InsertValue();
            break;
        case VK_DELETE:
            DeleteValue();
            break;
        case VK_F11:
            MarkFilters();
            break;
        case VK_F12:
            CopyFilters();
            break;
        default:
            return;
    }
    // Zero tells the caller the key has been used up; other keys leave through default and keep
    // their value.
    Key = 0;
}

// ---- Selecting and the value editor ----

void TnpqQueryEditor::SelectInValueEditor(Integer ACol, Integer ARow) {
    if (fValueEditor == nullptr) {
        return;
    }
    const QString IndexText = GridCell(ACol, npqGridRow::Index);
    bool Ok = false;
    Integer Index = IndexText.trimmed().toInt(&Ok);
    // Blank or unreadable becomes -1, while -2 passes through, so a new column is loaded without
    // switching to the names panel.
    if (npqUtil::IsBlank(IndexText) || !Ok) {
        Index = -1;
    }
    fValueEditor->LoadValue(ACol, ARow, Index);
    if (Index == -1) {
        fValueEditor->panNames->SetVisible(true);
        fValueEditor->tabMain->SetActivePageIndex(2);
    }
}

void TnpqQueryEditor::grdValuesSelectCell(TObject*, Integer ACol, Integer ARow, bool& CanSelect) {
    // Rows from Index downwards cannot be selected; in the rows above, a selection also refreshes
    // the value editor when there is one.
    CanSelect = ARow < IndexUseTable(npqGridRow::Index);
    if (CanSelect) {
        SelectInValueEditor(ACol, ARow);
    }
}

void TnpqQueryEditor::grdValuesDlbClick(TObject*) {
    SetValueEditorStatus(npqDialogShow);
}

// ---- Saving ----

namespace {

// One grid column as SaveQuery writes it, read and checked before anything is written.
struct TSaveColumn {
    Integer Col = 0;
    Integer Index = -1;  // -2: new
    QString Alias, Table, Field, Caption, Mask, CtrlNames, CtrlValues;
    std::optional<int> Type, ShowOrd, SortOrd, AlignOrd, Width;
    bool Expression = false;
    std::vector<TCondition> Conditions;
    TnpqQueryValue* Value = nullptr;
    TnpqFilterValue* FilterValue = nullptr;
};

}  // namespace

// Works in passes: collect the used columns, check and parse their cells, add new columns to the
// model, then write. No value in the model changes until the checks have all passed, so a refused
// cell leaves them as they were.
bool TnpqQueryEditor::SaveQuery() {
    if (fPowerQuery == nullptr || UseTable() == nrwOnlyDLL) {
        return true;
    }
    const bool Cursor = UseTable() == nrwCursor;
    TnpqQuery* Query = Cursor ? nullptr : CurrentQuery();
    TnpqPowerFilter* Filter = Cursor ? fPowerQuery->filter() : (Query != nullptr ? Query->Filter() : nullptr);
    if (Cursor ? Filter == nullptr : Query == nullptr) {
        return true;
    }
    const auto Refuse = [](const QString& Message) {
        npqUtil::ShowMessageDlg(Message, mtError, {mbOK});
        return false;
    };
    std::vector<TSaveColumn> Columns;
    for (Integer C = 1; C < grdValues->ColCount(); ++C) {
        const QString IndexText = GridCell(C, npqGridRow::Index);
        if (npqUtil::IsBlank(IndexText)) {
            continue;
        }
        TSaveColumn S;
        S.Col = C;
        S.Alias = GridCell(C, npqGridRow::Alias);
        bool Ok = false;
        S.Index = IndexText.trimmed().toInt(&Ok);
        const QString Name = QStringLiteral("Erro: Coluna %1 [%2]: ").arg(C).arg(S.Alias);
        if (!Ok || S.Index < -2 || S.Index == -1) {
            return Refuse(Name + QStringLiteral("índice inválido \"%1\"").arg(IndexText));
        }
        if (S.Index >= 0) {
            // An index can be in range and still point at a value flagged as deleted, so both are
            // tested.
            const bool Live = Cursor ? S.Index < Filter->ValueCount() && !Filter->Values(S.Index)->IsDeleted
                                     : S.Index < Query->ValueCount() && !Query->Values(S.Index)->IsDeleted;
            if (!Live) {
                return Refuse(Name + QStringLiteral("índice inválido \"%1\"").arg(IndexText));
            }
        }
        Columns.push_back(S);
    }
    // Duplicate aliases first, as the user sees them.
    for (std::size_t I = 0; I < Columns.size(); ++I) {
        // "Total" and "TOTAL" count as duplicates. Blank aliases are left to the next loop, which
        // reports them with their own message.
        for (std::size_t J = I + 1; J < Columns.size(); ++J) {
            if (Columns[I].Alias.compare(Columns[J].Alias, Qt::CaseInsensitive) == 0 &&
                !npqUtil::IsBlank(Columns[I].Alias)) {
                return Refuse(QStringLiteral("Erro: O Cabeçalho [%1]  é duplicado").arg(Columns[I].Alias));
            }
        }
    }
    for (TSaveColumn& S : Columns) {
        const Integer C = S.Col;
        const QString Name = QStringLiteral("Erro: Coluna %1 [%2]: ").arg(C).arg(S.Alias);
        if (npqUtil::IsBlank(S.Alias)) {
            return Refuse(QStringLiteral("Erro: Coluna %1: Cabeçalho não pode ser em branco").arg(C));
        }
        S.Table = GridCell(C, npqGridRow::Table);
        S.Field = GridCell(C, npqGridRow::Field);
        S.Caption = GridCell(C, npqGridRow::Caption);
        // A blank number cell keeps the model's setting; anything else must read.
        const auto Number = [&](Integer Id, int Max, std::optional<int>& Out) {
            // For Width, with a maximum of 65535, "70000" is refused and "0" accepted; a blank
            // cell returns true with Out still empty, which the write pass takes as no change.
            const QString Text = GridCell(C, Id).trimmed();
            if (Text.isEmpty()) {
                return true;
            }
            bool Ok = false;
            const int N = Text.toInt(&Ok);
            if (!Ok || N < 0 || N > Max) {
                return false;
            }
            Out = N;
            return true;
        };
        const auto Caption = [&](Integer Id) { return grdValues->Cells(0, IndexUseTable(Id)).trimmed(); };
        const auto BadNumber = [&](Integer Id) {
            return Refuse(Name + QStringLiteral("%1 inválido \"%2\"").arg(Caption(Id), GridCell(C, Id)));
        };
        if (!Number(npqGridRow::Type, 255, S.Type)) {
            return BadNumber(npqGridRow::Type);
        }
        if (Cursor) {
            S.Expression = GridCell(C, npqGridRow::Width).trimmed() == QStringLiteral("1");
            if (npqUtil::IsBlank(npqUtil::GetFieldPart(S.Field))) {
                return Refuse(Name + QStringLiteral("Apelido de campo não pode ser em branco."));
            }
        } else {
            S.Mask = GridCell(C, npqGridRow::Mask);
            S.CtrlNames = GridCell(C, npqGridRow::CtrlNames);
            S.CtrlValues = GridCell(C, npqGridRow::CtrlValues);
            // The upper limits are enumerators, so the casts in the write pass receive no ordinal
            // beyond them.
            if (!Number(npqGridRow::ShowOrd, static_cast<int>(npqHideAverage), S.ShowOrd)) {
                return BadNumber(npqGridRow::ShowOrd);
            }
            if (!Number(npqGridRow::SortOrd, static_cast<int>(npqSortDescending), S.SortOrd)) {
                return BadNumber(npqGridRow::SortOrd);
            }
            if (!Number(npqGridRow::AlignOrd, static_cast<int>(taCenter), S.AlignOrd)) {
                return BadNumber(npqGridRow::AlignOrd);
            }
            if (!Number(npqGridRow::Width, 65535, S.Width)) {
                return BadNumber(npqGridRow::Width);
            }
        }
        for (Integer P = 1; P <= npqFilterPositionMax; ++P) {
            // Positions count from 1 and rows from FilterCell, hence the minus one: position 3 is
            // read from FilterCell + 2.
            const QString Text = GridCell(C, npqGridRow::FilterCell + P - 1);
            if (npqUtil::IsBlank(Text)) {
                continue;
            }
            const std::optional<TCondition> Condition = DecodeCondition(Text, P);
            if (!Condition) {
                return Refuse(Name + QStringLiteral("Filtro%1 inválido \"%2\"").arg(P).arg(Text));
            }
            S.Conditions.push_back(*Condition);
        }
        if (S.Index >= 0) {
            if (Cursor) {
                // Addresses are fetched before new columns are added, since an addition can shift
                // the indexes.
                S.FilterValue = Filter->Values(S.Index);
            } else {
                S.Value = Query->Values(S.Index);
                // Searched by the alias the model holds now, not the one in the cell, or a column
                // the user has just renamed would lose its filter column.
                S.FilterValue = QueryFilterColumn(Filter, S.Value->ValueAlias());
            }
        }
    }

    // New columns join the model; a refusal stops here with the column still new.
    for (TSaveColumn& S : Columns) {
        if (S.Index != -2) {
            continue;
        }
        Integer Index = -1;
        if (Cursor) {
            TnpqFilterValue* FV = S.Expression ? Filter->AddValue(S.Col, S.Table, S.Field, Index, S.Field)
                                               : Filter->AddValue(S.Col, S.Table, S.Field, Index);
            if (FV == nullptr || Index < 0) {
                // The filter refuses an unknown field without a word.
                return Refuse(QStringLiteral("Erro: Apelido de Coluna [%1.%2] não existe").arg(S.Table, S.Field));
            }
            S.FilterValue = FV;
            if (!S.Expression) {
                S.Alias = FV->Header();
            }
        } else {
            Index = Query->AddValue(QString(), S.Field, S.Alias);
            if (Index < 0) {
                return false;
            }
            S.Value = Query->Values(Index);
            // Read back from the model, so cell and model agree on the alias from here on.
            S.Alias = S.Value->ValueAlias();
        }
        S.Index = Index;
        // Written at once for each column: if a later one is refused, this one is no longer marked
        // -2 and the next save does not add it again.
        SetGridCell(S.Col, npqGridRow::Alias, S.Alias);
        SetGridCell(S.Col, npqGridRow::Index, QString::number(Index));
    }

    Integer Pos = 0;
    for (TSaveColumn& S : Columns) {
        // Positions count used columns only: grid columns 1, 4 and 5 get 0, 1 and 2.
        SetGridCell(S.Col, npqGridRow::Pos, QString::number(Pos));
        const Integer Position = Pos++;
        if (Cursor) {
            TnpqFilterValue* FV = S.FilterValue;
            FV->SetVTableAlias(S.Table);
            FV->SetPosition(static_cast<Word>(Position));
            if (S.Type) {
                FV->SetDataType(static_cast<TFieldType>(*S.Type));
            }
            // An expression column's Field cell shows its expression; its field alias stays.
            if (!S.Expression || npqUtil::IsBlank(FV->VFieldAlias())) {
                FV->SetVFieldAlias(npqUtil::GetFieldPart(S.Field));
            }
            FV->SetHeader(S.Alias);
            FV->SetCaption(S.Caption);
            FV->SetExpression(S.Expression ? S.Field : QString());
        } else {
            TnpqQueryValue* V = S.Value;
            // Compared before SetValueAlias overwrites the old alias; ValueAliasesChanged then
            // runs after the new one is in place.
            const bool Renamed = V->ValueAlias() != S.Alias;
            V->SetValueAlias(S.Alias);
            V->SetTableAlias(S.Table);
            V->SetExpression(S.Field);
            if (S.Type) {
                V->SetDataType(static_cast<TFieldType>(*S.Type));
            }
            V->SetCaption(S.Caption);
            if (S.ShowOrd) {
                V->SetShow(static_cast<TnpqShow>(*S.ShowOrd));
            }
            if (S.SortOrd) {
                V->SetSort(static_cast<TnpqSort>(*S.SortOrd));
            }
            V->SetMask(S.Mask);
            if (S.Width) {
                V->SetWidth(static_cast<Word>(*S.Width));
            }
            if (S.AlignOrd) {
                V->SetAlignment(static_cast<TAlignment>(*S.AlignOrd));
            }
            V->SetPosition(Position);
            V->SetCtrlNames(S.CtrlNames);
            V->SetCtrlValues(S.CtrlValues);
            if (Renamed) {
                Query->ValueAliasesChanged();
            }
            if (S.FilterValue != nullptr) {
                // The filter column follows a renamed value, so its conditions stay with it.
                if (S.FilterValue->VFieldAlias() != S.Alias) {
                    S.FilterValue->SetVFieldAlias(S.Alias);
                }
                S.FilterValue->SetPosition(static_cast<Word>(Position));
            }
        }
        if (S.FilterValue != nullptr) {
            // The cells replace the stored conditions as a whole: a condition whose cell was
            // emptied disappears because it is not added again.
            S.FilterValue->ClearFilters();
        }
        for (const TCondition& Condition : S.Conditions) {
            // A filter column is created at the first condition, not before, so this loop adds
            // none for values without conditions.
            if (S.FilterValue == nullptr) {
                Integer Index = -1;
                S.FilterValue = Cursor ? Filter->AddValue(Position, S.Table, S.Field, Index)
                                       : Filter->AddValue(Position, QString(), S.Alias, Index);
                if (S.FilterValue == nullptr) {
                    break;
                }
            }
            S.FilterValue->AddFilter(Condition.Position, Condition.Operator, Condition.Values, Condition.Compound,
                                     Condition.InWhere);
        }
    }
    if (Cursor) {
        std::vector<std::pair<Integer, TnpqFilterValue*>> Written;
        for (const TSaveColumn& S : Columns) {
            Written.emplace_back(S.Col, S.FilterValue);
        }
        // Additions in the earlier pass may have moved values that were numbered before them, so
        // the Index cells are rewritten from the addresses once all columns are in.
        RenumberCursorColumns(Written);
    }
    return true;
}
