/*
 * Edits the fields of one table in a grid with one row per field. LoadFields copies the live
 * fields into the rows, cell edits then change the grid alone and set IsChanged, and closing the
 * form validates the rows, asks, and lets SaveFields write them back, the row order becoming the
 * field positions. Hidden index columns tie the texts shown to the field number, data type and
 * alignment in the model. TableIndex has to be set before LoadFields, and the owner has to be a
 * joins editor that supplies a model, or the grid stays empty.
 */
#include "queryeditor/npqFrmField.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <limits>
#include <map>
#include <set>

#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwView.h"

namespace {

// Indexed by the ordinal of the field type, and cmbType is filled in the same order, so its
// ItemIndex is the ordinal as well. "Date" stands at index 9, so picking it stores 9; a name
// inserted in the middle would shift the types after it.
const char* const TypeNames[] = {
    "Unknown",  "String",    "Smallint",    "Integer",  "Word",    "Boolean",  "Float",   "Currency",
    "BCD",      "Date",      "Time",        "DateTime", "Bytes",   "VarBytes", "AutoInc", "Blob",
    "Memo",     "Graphic",   "FmtMemo",     "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar",
    "WideString", "Largeint", "ADT",        "Array",    "Reference", "DataSet", "OraBlob", "OraClob",
    "Variant",  "Interface", "IDispatch",   "Guid",     "TimeStamp", "FMTBcd"};
constexpr Integer TypeNameCount = static_cast<Integer>(std::size(TypeNames));

// In the order of the TAlignment values. ShowList looks up the cell's text in the list built from
// these names, so the caption LoadFields writes has to be spelled alike or nothing is preselected.
const char* const AlignNames[] = {"Esquerda", "Direita", "Centro"};

const QString DefaultSize = QStringLiteral("25");

Integer S(Integer Value) {
    return npqUtil::ScaleToScreen(Value);
}

// A cell holds one line, so the line breaks between items are shown as semicolons: "A", CR LF, "B"
// becomes "A;B".
QString ToGrid(const QString& Items) {
    return QString(Items).replace(QStringLiteral("\r\n"), QStringLiteral(";"));
}

// The reverse of ToGrid. Each semicolon becomes a line break, so a cell "A;B" is stored as two
// items.
QString FromGrid(const QString& Items) {
    return QString(Items).replace(u';', QStringLiteral("\r\n"));
}

// The size as a field holds it: an integer of 0..65535, blanks around it allowed.
bool ParseSize(const QString& Text, Integer& Size) {
    // Size is left untouched on failure, which SaveFields relies on to keep the old size. " 25 "
    // gives 25; an empty text, "-1" and "70000" are refused.
    bool Ok = false;
    const int Value = Text.trimmed().toInt(&Ok);
    if (!Ok || Value < 0 || Value > std::numeric_limits<Word>::max()) {
        return false;
    }
    Size = Value;
    return true;
}

// A blank or non-numeric cell yields Default. With -1 as the default, a row without a field number
// can be told from field 0.
Integer CellInt(const TStringGrid* Grid, Integer Col, Integer Row, Integer Default) {
    bool Ok = false;
    const int Value = Grid->Cells(Col, Row).trimmed().toInt(&Ok);
    return Ok ? Value : Default;
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnpqFieldGrid) {}

// Accepts every source at every point; grdFieldsDragDrop decides later whether the target row is
// usable.
void TnpqFieldGrid::DragOver(TObject*, Integer, Integer, TDragState, bool& Accept) {
    Accept = true;
}

// Passes the drop on to the event with the grid itself as sender.
void TnpqFieldGrid::DragDrop(TObject* Source, Integer X, Integer Y) {
    OnDragDrop(this, Source, X, Y);
}

TARNEX_IMPLEMENT_CLASS(TfrmnpqField) {}

TfrmnpqField::TfrmnpqField(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnpqField"));
    SetCaption(QStringLiteral("Editar Campos"));
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetShowHint(true);
    OnKeyDown = MakeEvent(this, &TfrmnpqField::FormKeyDown);
    OnCloseQuery = MakeEvent(this, &TfrmnpqField::FormCloseQuery);

    panToolbar = new TPanel(this);
    panToolbar->SetName(QStringLiteral("panToolbar"));
    panToolbar->SetParent(this);
    panToolbar->SetAlign(alTop);
    panToolbar->SetHeight(S(28));
    panToolbar->SetCaption(QString());
    Integer Left = S(2);
    // Left is captured by reference and moves on with each call, so the call order is the order on
    // the toolbar: unscaled the buttons stand at 2, 27, 52 and 77.
    const auto Button = [this, &Left](const char* Name, const char* Glyph, const QString& Hint) {
        auto* B = new TSpeedButton(this);
        B->SetName(QString::fromLatin1(Name));
        B->SetParent(panToolbar);
        B->SetBounds(Left, S(2), S(24), S(24));
        B->SetHint(Hint);
        B->SetShowHint(true);
        B->SetFlat(true);
        nrwView::LoadGlyph(B, Glyph, 1);
        Left += S(25);
        return B;
    };
    cmdAddField = Button("cmdAddField", "npq_TOOLBAR_ADD_VALUE", QStringLiteral("Adicionar Campo"));
    cmdRemoveField = Button("cmdRemoveField", "npq_TOOLBAR_REMOVE_VALUE", QStringLiteral("Remover Campo"));
    cmdRenameTable = Button("cmdRenameTable", "npq_TOOLBAR_RENAME_TABLE", QStringLiteral("Renomear Tabela"));
    cmdHelp = Button("cmdHelp", "npq_TOOLBAR_HELP", QStringLiteral("Ajuda"));
    cmdAddField->OnClick = MakeEvent(this, &TfrmnpqField::cmdAddFieldClick);
    cmdRemoveField->OnClick = MakeEvent(this, &TfrmnpqField::cmdRemoveFieldClick);
    cmdRenameTable->OnClick = MakeEvent(this, &TfrmnpqField::cmdRenameTableClick);
    cmdHelp->OnClick = MakeEvent(this, &TfrmnpqField::cmdHelpClick);

    grdFields = new TnpqFieldGrid(this);
    grdFields->SetName(QStringLiteral("grdFields"));
    grdFields->SetParent(this);
    grdFields->SetColCount(colCount);
    grdFields->SetRowCount(2);
    grdFields->SetFixedCols(1);
    grdFields->SetFixedRows(1);
    grdFields->SetDefaultRowHeight(19);
    // goAlwaysShowEditor keeps a text editor open in the current cell, which is why the columns
    // with a drop-down list have to switch editing off while they are selected.
    grdFields->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing,
                                       goEditing, goTabs, goAlwaysShowEditor});
    // The entries follow the order of the col constants, since the loop below uses the column
    // number as index. A width of -1 hides the column, which then carries data for the code alone.
    static const struct {
        const char* Header;
        Integer Width;
    } Columns[] = {{"", 12},           {"Apelido Campo", 130}, {"Nome do Campo", 132}, {"Legenda", 162},
                   {"Tipo", 74},       {"Tamanho", 44},        {"Alinhamento", 50},    {"Formatar", 123},
                   {"Itens Nomes", 124}, {"Itens Valores", 115}, {"Índice do Campo", -1}, {"Índice de tipo", -1},
                   {"Alinhe Índice", -1}};
    Integer Width = 0;
    for (Integer C = 0; C < colCount; ++C) {
        grdFields->SetCells(C, 0, QString::fromUtf8(Columns[C].Header));
        const Integer W = Columns[C].Width < 0 ? -1 : (C == 0 ? 12 : S(Columns[C].Width));
        grdFields->SetColWidths(C, W);
        // Each visible column adds one pixel for its grid line, hidden ones add nothing. Unscaled
        // the ten visible columns take 966 + 10 = 976, so the client width becomes 1000.
        Width += W > 0 ? W + 1 : 0;
    }
    SetClientWidth(Width + S(24));
    SetClientHeight(panToolbar->Height() + S(260));
    grdFields->SetBounds(0, panToolbar->Height(), ClientWidth(), ClientHeight() - panToolbar->Height());
    grdFields->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    grdFields->OnSelectCell = MakeEvent(this, &TfrmnpqField::grdFieldsSelectCell);
    grdFields->OnKeyUp = MakeEvent(this, &TfrmnpqField::grdFieldsKeyUp);
    grdFields->OnSetEditText = MakeEvent(this, &TfrmnpqField::grdFieldsSetEditText);
    grdFields->OnMouseDown = MakeEvent(this, &TfrmnpqField::grdFieldsMouseDown);
    grdFields->OnMouseMove = MakeEvent(this, &TfrmnpqField::grdFieldsMouseMove);
    grdFields->OnDragDrop = MakeEvent(this, &TfrmnpqField::grdFieldsDragDrop);
    QTableView* View = grdFields->TableView();
    // The drop-down lists float over the grid and do not scroll with it; left open, they would
    // cover a cell they do not belong to.
    for (QScrollBar* Bar : {View->verticalScrollBar(), View->horizontalScrollBar()}) {
        QObject::connect(Bar, &QScrollBar::valueChanged, View, [this] { HideLists(); });
    }

    // The lists are children of the form, not of the grid, so ShowList has to convert cell
    // positions into form coordinates. They stay hidden until a cell of their column is selected.
    const auto List = [this](const char* Name) {
        auto* L = new TComboBox(this);
        L->SetName(QString::fromLatin1(Name));
        L->SetParent(this);
        L->SetStyle(csDropDownList);
        L->SetVisible(false);
        return L;
    };
    cmbType = List("cmbType");
    for (const char* Name : TypeNames) {
        cmbType->Items()->Add(QString::fromLatin1(Name));
    }
    cmbType->SetItemIndex(ftString);
    cmbType->OnChange = MakeEvent(this, &TfrmnpqField::cmbTypeChange);
    cmbAlign = List("cmbAlign");
    for (const char* Name : AlignNames) {
        cmbAlign->Items()->Add(QString::fromLatin1(Name));
    }
    cmbAlign->SetItemIndex(taLeftJustify);
    cmbAlign->OnChange = MakeEvent(this, &TfrmnpqField::cmbAlignChange);
}

TfrmnpqField::~TfrmnpqField() {
    // Detached before the base destructors take the controls down, since a selection or change
    // event raised then would call into members that no longer exist.
    OnKeyDown.Clear();
    OnCloseQuery.Clear();
    grdFields->OnSelectCell.Clear();
    grdFields->OnKeyUp.Clear();
    grdFields->OnSetEditText.Clear();
    grdFields->OnMouseDown.Clear();
    grdFields->OnMouseMove.Clear();
    grdFields->OnDragDrop.Clear();
    cmbType->OnChange.Clear();
    cmbAlign->OnChange.Clear();
}

QString TfrmnpqField::TypeName(Integer Ordinal) {
    // An ordinal beyond the table is shown as its number, 40 as "40". The type index cell still
    // holds the real value, so saving such a row leaves its type alone.
    return Ordinal >= 0 && Ordinal < TypeNameCount ? QString::fromLatin1(TypeNames[Ordinal]) : QString::number(Ordinal);
}

TnpqJoinsEditor* TfrmnpqField::Joins() const {
    return dynamic_cast<TnpqJoinsEditor*>(Owner());
}

TnpqModel* TfrmnpqField::Model() const {
    TnpqJoinsEditor* J = Joins();
    if (J == nullptr) {
        return nullptr;
    }
    // The data model has precedence; without one the schema serves, provided it is itself a
    // TnpqModel. The result can be null.
    return J->DataModel() != nullptr ? J->DataModel() : dynamic_cast<TnpqModel*>(J->Schema());
}

TnpqTable* TfrmnpqField::Table() const {
    TnpqModel* M = Model();
    // Null for a missing model or an index out of range. LoadFields then shows a single empty row
    // and SaveFields refuses.
    return M != nullptr && TableIndex >= 0 && TableIndex < M->TableCount() ? M->GetTables(TableIndex) : nullptr;
}

void TfrmnpqField::ShowError(const QString& Message) {
    npqUtil::ShowMessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
}

void TfrmnpqField::HideLists() {
    cmbType->Hide();
    cmbAlign->Hide();
}

void TfrmnpqField::ShowList(TComboBox* List, Integer ACol, Integer ARow) {
    QTableView* View = grdFields->TableView();
    // Qt takes the row first here, while the grid's own methods take the column first. The
    // rectangle is relative to the viewport, so it is mapped to the view, which adds the headers'
    // offset, and then moved by the grid's place on the form.
    const QRect Cell = View->visualRect(View->model()->index(ARow, ACol));
    const QPoint At = View->viewport()->mapTo(View, Cell.topLeft());
    // Switched off first, or the cell's text editor would compete with the list placed over it.
    npqUtil::GridDisableEditing(grdFields);
    List->SetBounds(grdFields->Left() + At.x() - 1, grdFields->Top() + At.y() - 1, Cell.width(), List->Height());
    // A text that is not in the list gives -1, so nothing is selected; cmbTypeChange and
    // cmbAlignChange ignore that index.
    List->SetItemIndex(List->Items()->IndexOf(grdFields->Cells(ACol, ARow)));
    List->Show();
}

void TfrmnpqField::LoadFields() {
    HideLists();
    npqUtil::GridClearCells(grdFields, 0, 1);
    TnpqTable* T = Table();
    SetCaption(QStringLiteral("Editar Campos: ") + (T != nullptr ? T->TableAlias() : QString()));
    Integer Live = 0;
    const Integer Count = T != nullptr ? T->GetFieldCount() : 0;
    for (Integer I = 0; I < Count; ++I) {
        if (T->Fields(I) != nullptr && !T->Fields(I)->IsDeleted) {
            ++Live;
        }
    }
    // One row more than the live fields for the header, and at least two, because a grid with a
    // fixed row needs one that is not fixed.
    grdFields->SetRowCount(std::max<Integer>(Live + 1, 2));
    Integer Row = 1;
    // For each position the first live field holding it takes the next row. Fields 0, 1 and 2 at
    // positions 0, 2 and 1 are listed as 0, 2, 1. A position without a live field uses up no row,
    // so gaps left by deleted fields close.
    for (Integer P = 0; P < Count; ++P) {
        for (Integer I = 0; I < Count; ++I) {
            const TnpqField* F = T->Fields(I);
            if (F == nullptr || F->IsDeleted || F->Position() != P) {
                continue;
            }
            // Has to follow the order of the col constants from colAlias on, as the loop below
            // matches them by offset. The tenth entry is the field's number in the table, not its
            // position; saving finds the field by it.
            const QString Cells[] = {F->FieldAlias(),
                                     F->FieldName(),
                                     F->GetCaption(),
                                     TypeName(F->DataType()),
                                     QString::number(F->DataSize()),
                                     npqUtil::GetAlignmentCaption(F->Alignment()),
                                     F->Mask(),
                                     ToGrid(F->CtrlNames()),
                                     ToGrid(F->CtrlValues()),
                                     QString::number(I),
                                     QString::number(F->DataType()),
                                     QString::number(F->Alignment())};
            for (Integer C = colAlias; C < colCount; ++C) {
                grdFields->SetCells(C, Row, Cells[C - colAlias]);
            }
            ++Row;
            break;
        }
    }
    npqUtil::GridEnableEditing(grdFields);
    grdFields->SetCol(colAlias);
    grdFields->SetRow(1);
    // Reset last, as filling the grid and moving the selection can raise events that set it.
    IsChanged = false;
}

bool TfrmnpqField::ValidateFields() {
    const Integer Rows = grdFields->RowCount();
    // Aliases are compared as the fields keep them (cut to the name length).
    std::map<QString, Integer> Aliases;
    // Counted over all rows beforehand, so a duplicate is reported at the first row that has it.
    // Empty aliases are counted too, but the blank test below comes before the uniqueness test.
    for (Integer R = 1; R < Rows; ++R) {
        ++Aliases[npqNames::Key(npqNames::Cut(grdFields->Cells(colAlias, R)))];
    }
    for (Integer R = 1; R < Rows; ++R) {
        // The empty rows a load leaves at the end for fields it could not place.
        if (IsEmptyRow(R)) {
            continue;
        }
        // Filled in before the size is parsed, so a blank size passes as 25 instead of being
        // reported.
        if (npqUtil::IsBlank(grdFields->Cells(colSize, R))) {
            grdFields->SetCells(colSize, R, DefaultSize);
        }
        const QString Alias = grdFields->Cells(colAlias, R);
        Integer Size = 0;
        // A negative size would wrap around in the field's unsigned size: refused as well.
        if (!ParseSize(grdFields->Cells(colSize, R), Size)) {
            ShowError(QStringLiteral("Erro: O campo [%1] contém um tamanho nulo.").arg(Alias));
            return false;
        }
        // Types other than string may have size 0. A row without a type index reads as -1 and is
        // not taken for a string.
        if (CellInt(grdFields, colTypeIndex, R, -1) == ftString && Size == 0) {
            ShowError(QStringLiteral("Erro: O campo [%1] não pode ter um tamanho 0.").arg(Alias));
            return false;
        }
        if (npqUtil::IsBlank(Alias)) {
            ShowError(QStringLiteral("Erro: Linha %1 contém um campo em branco pseudônimo.").arg(R));
            return false;
        }
        if (npqUtil::IsBlank(grdFields->Cells(colName, R))) {
            ShowError(QStringLiteral("Erro: Linha %1 contém um nome de campo em branco.").arg(R));
            return false;
        }
        if (Aliases[npqNames::Key(npqNames::Cut(Alias))] > 1) {
            ShowError(QStringLiteral("Erro: O [%1] pseudônimo de campo não é sem igual.").arg(Alias));
            return false;
        }
    }
    return true;
}

bool TfrmnpqField::IsEmptyRow(Integer Row) const {
    for (Integer C = colAlias; C < colCount; ++C) {
        // The hidden columns count as well. A row from cmdAddFieldClick already has a type and a
        // size, so it is not empty and must be given an alias and a name.
        if (!grdFields->Cells(C, Row).isEmpty()) {
            return false;
        }
    }
    return true;
}

// Works in passes over the rows: create new fields, refuse clashing aliases, park changed aliases
// under temporary ones, then write everything. An exception from any pass is shown and gives
// false, which keeps the form open.
bool TfrmnpqField::SaveFields() {
    TnpqModel* M = Model();
    TnpqTable* T = Table();
    if (M == nullptr || T == nullptr) {
        return false;
    }
    const Integer Rows = grdFields->RowCount();
    // Rows to write: those with an alias (the grid may keep empty rows at its end).
    const auto Used = [this](Integer R) { return !npqUtil::IsBlank(grdFields->Cells(colAlias, R)); };
    try {
        for (Integer R = 1; R < Rows; ++R) {
            // A blank field number marks a row added in the grid. The number is stored in the row
            // at once, so saving again after an error does not create the field twice; the
            // placeholder names are replaced in the last pass.
            if (Used(R) && npqUtil::IsBlank(grdFields->Cells(colIndex, R))) {
                const Integer I = T->CreateField(QStringLiteral("tmp"), QStringLiteral("tmp"), ftString, 25);
                grdFields->SetCells(colIndex, R, QString::number(I));
            }
        }
        // An alias held by a field the grid does not list stays refused, before anything moves.
        std::set<Integer> Listed;
        // Runs after the creation pass, so the new fields count as listed too.
        for (Integer R = 1; R < Rows; ++R) {
            if (Used(R)) {
                Listed.insert(CellInt(grdFields, colIndex, R, -1));
            }
        }
        std::set<QString> Outside;
        for (Integer I = 0; I < T->GetFieldCount(); ++I) {
            const TnpqField* F = T->Fields(I);
            // Such a field is live in the table but has no row, for example the second of two
            // fields sharing one position.
            if (F != nullptr && !F->IsDeleted && Listed.count(I) == 0) {
                Outside.insert(npqNames::Key(F->FieldAlias()));
            }
        }
        for (Integer R = 1; R < Rows && !Outside.empty(); ++R) {
            const QString Alias = grdFields->Cells(colAlias, R);
            if (Used(R) && Outside.count(npqNames::Key(npqNames::Cut(Alias))) != 0) {
                throw EnpqError(QStringLiteral("Erro: Apelido de Campo [%1] já existe").arg(Alias));
            }
        }
        // Renames go through a unique temporary alias first, so aliases can change places.
        std::set<QString> Taken;
        // Collects every live alias, so that no temporary alias can collide with one in use.
        for (Integer I = 0; I < T->GetFieldCount(); ++I) {
            if (T->Fields(I) != nullptr && !T->Fields(I)->IsDeleted) {
                Taken.insert(npqNames::Key(T->Fields(I)->FieldAlias()));
            }
        }
        Integer Serial = 0;
        for (Integer R = 1; R < Rows; ++R) {
            const Integer I = CellInt(grdFields, colIndex, R, -1);
            TnpqField* F = Used(R) ? T->Fields(I) : nullptr;
            // Rows whose alias stays the same skip the detour. When "A" and "B" change places,
            // both are first parked as "~npqField1" and "~npqField2"; renaming "A" straight to "B"
            // would meet the field still called "B".
            if (F == nullptr || F->FieldAlias() == npqNames::Cut(grdFields->Cells(colAlias, R))) {
                continue;
            }
            QString Temp;
            do {
                Temp = QStringLiteral("~npqField%1").arg(++Serial);
            } while (Taken.count(npqNames::Key(Temp)) != 0);
            Taken.insert(npqNames::Key(Temp));
            M->RenameField(TableIndex, I, Temp);
        }
        for (Integer R = 1; R < Rows; ++R) {
            const Integer I = CellInt(grdFields, colIndex, R, -1);
            TnpqField* F = Used(R) ? T->Fields(I) : nullptr;
            if (F == nullptr) {
                continue;
            }
            M->RenameField(TableIndex, I, grdFields->Cells(colAlias, R));
            F->SetFieldName(grdFields->Cells(colName, R));
            F->SetCaption(grdFields->Cells(colCaption, R));
            // The hidden index decides the type, not the text shown; an unreadable index keeps the
            // field's present type.
            F->SetDataType(static_cast<TFieldType>(CellInt(grdFields, colTypeIndex, R, F->DataType())));
            // Starts from the present size, which stays when the cell cannot be parsed.
            Integer Size = F->DataSize();
            ParseSize(grdFields->Cells(colSize, R), Size);
            F->SetDataSize(static_cast<Word>(Size));
            F->SetAlignment(static_cast<TAlignment>(CellInt(grdFields, colAlignIndex, R, F->Alignment())));
            F->SetMask(grdFields->Cells(colMask, R));
            F->SetCtrlNames(FromGrid(grdFields->Cells(colNames, R)));
            F->SetCtrlValues(FromGrid(grdFields->Cells(colValues, R)));
            // Row 1 becomes position 0, which is how rows moved by dragging get their new order
            // into the model.
            F->SetPosition(static_cast<Word>(R - 1));
        }
    } catch (const Exception& E) {
        ShowError(E.Message());
        return false;
    }
    // The attached list, if there is one, is rebuilt from the rows: aliases A and B give "*", "A",
    // "B".
    if (TableList != nullptr) {
        TStrings* Items = TableList->Items();
        Items->BeginUpdate();
        Items->Clear();
        Items->Add(QStringLiteral("*"));
        for (Integer R = 1; R < Rows; ++R) {
            if (Used(R)) {
                Items->Add(grdFields->Cells(colAlias, R));
            }
        }
        Items->EndUpdate();
    }
    if (TnpqJoinsEditor* J = Joins()) {
        J->CalcJoins();
    }
    IsChanged = false;
    return true;
}

void TfrmnpqField::cmdAddFieldClick(TObject*) {
    HideLists();
    npqUtil::GridInsertRow(grdFields, true);
    // Read after the insertion, because the defaults belong in the row that is current then. The
    // field number stays blank, which is how SaveFields recognises a new field.
    const Integer R = grdFields->Row();
    grdFields->SetCells(colType, R, TypeName(ftString));
    grdFields->SetCells(colTypeIndex, R, QString::number(ftString));
    grdFields->SetCells(colAlign, R, QString::fromLatin1(AlignNames[taLeftJustify]));
    grdFields->SetCells(colAlignIndex, R, QString::number(taLeftJustify));
    grdFields->SetCells(colSize, R, DefaultSize);
    IsChanged = true;
}

void TfrmnpqField::cmdRemoveFieldClick(TObject*) {
    // Two rows are the header and one field, so the last field cannot be removed.
    if (grdFields->RowCount() <= 2) {
        ShowError(QStringLiteral("A tabela tem que ter um campo pelo menos"));
        return;
    }
    HideLists();
    const Integer R = grdFields->Row();
    const Integer I = CellInt(grdFields, colIndex, R, -1);
    TnpqTable* T = Table();
    // A row that has never been saved has no field number and is deleted without a question.
    if (I >= 0 && T != nullptr && T->Fields(I) != nullptr) {
        if (npqUtil::ShowMessageDlg(QStringLiteral("Remover [%1] da tabela [%2] ?")
                                        .arg(grdFields->Cells(colAlias, R), T->TableAlias()),
                                    mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) != mrYes) {
            return;
        }
        // The field goes from the model at once, even when the dialog is then closed unsaved.
        T->Fields(I)->IsDeleted = true;
    }
    npqUtil::GridDeleteRow(grdFields);
    IsChanged = true;
}

void TfrmnpqField::cmdRenameTableClick(TObject*) {
    if (TnpqJoinsEditor* J = Joins()) {
        J->ShowRenameEditor();
        // The rename editor may have changed the alias, so the title is built again from the
        // table.
        if (TnpqTable* T = Table()) {
            SetCaption(QStringLiteral("Editar Campos: ") + T->TableAlias());
        }
    }
}

void TfrmnpqField::cmdHelpClick(TObject*) {
    if (TnpqModel* M = Model()) {
        M->ShowHelp(npqHelpQuery, 12);
    }
}

void TfrmnpqField::cmbTypeChange(TObject*) {
    const Integer I = cmbType->ItemIndex();
    if (I < 0) {
        return;
    }
    // Text and index are written together: the text is what the user and ShowList see, the index
    // is what SaveFields reads.
    grdFields->SetCells(colType, grdFields->Row(), TypeName(I));
    grdFields->SetCells(colTypeIndex, grdFields->Row(), QString::number(I));
    IsChanged = true;
}

void TfrmnpqField::cmbAlignChange(TObject*) {
    const Integer I = cmbAlign->ItemIndex();
    if (I < 0) {
        return;
    }
    grdFields->SetCells(colAlign, grdFields->Row(), QString::fromLatin1(AlignNames[I]));
    grdFields->SetCells(colAlignIndex, grdFields->Row(), QString::number(I));
    IsChanged = true;
}

void TfrmnpqField::grdFieldsSelectCell(TObject*, Integer ACol, Integer ARow, bool& CanSelect) {
    // The hidden type and alignment indexes cannot be selected. A refused cell returns before
    // HideLists, so a list open on the current cell stays.
    CanSelect = ACol >= colAlias && ACol <= colIndex;
    if (!CanSelect) {
        return;
    }
    HideLists();
    if (ACol == colType) {
        ShowList(cmbType, ACol, ARow);
    } else if (ACol == colAlign) {
        ShowList(cmbAlign, ACol, ARow);
    } else if (ACol == colIndex) {
        npqUtil::GridDisableEditing(grdFields);
    } else {
        npqUtil::GridEnableEditing(grdFields);
    }
}

void TfrmnpqField::grdFieldsKeyUp(TObject*, Word&, TShiftState) {
    // Any key released in the grid counts as a change, arrow keys included, so moving about by
    // keyboard is enough to bring up the question on closing.
    IsChanged = true;
}

void TfrmnpqField::grdFieldsSetEditText(TObject*, Integer, Integer, const QString&) {
    IsChanged = true;
}

Integer TfrmnpqField::RowAt(Integer Y) const {
    // View and grid number their rows alike, the header being 0. A point below the last row gives
    // -1.
    const int Row = grdFields->TableView()->rowAt(Y);
    return Row >= 0 && Row < grdFields->RowCount() ? Row : -1;
}

void TfrmnpqField::grdFieldsMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    FPressed = false;
    if (Button != mbLeft) {
        return;
    }
    DragRow = RowAt(Y);
    // False for the header and for -1, so a drag can start on field rows alone.
    FPressed = DragRow >= grdFields->FixedRows();
    FPressPos = TPoint(X, Y);
}

void TfrmnpqField::grdFieldsMouseMove(TObject*, TShiftState Shift, Integer X, Integer Y) {
    // A button released outside the grid is noticed here at the next move, which ends the pending
    // drag.
    if (!FPressed || !Shift.Contains(ssLeft)) {
        FPressed = false;
        return;
    }
    // Horizontal and vertical distance are added: with a drag distance of 10, a move by 6 and 5
    // makes 11 and starts the drag. FPressed is cleared first, so one press starts one drag.
    if ((QPoint(X, Y) - QPoint(FPressPos.X, FPressPos.Y)).manhattanLength() >= QApplication::startDragDistance()) {
        FPressed = false;
        rtl::BeginDrag(grdFields);
    }
}

void TfrmnpqField::grdFieldsDragDrop(TObject*, TObject*, Integer, Integer Y) {
    const Integer Target = RowAt(Y);
    // The drag source is not looked at; DragRow from the last press tells what to move. It is
    // checked against the row count again, as rows may have gone since then.
    if (Target < grdFields->FixedRows() || DragRow < grdFields->FixedRows() || DragRow >= grdFields->RowCount()) {
        return;
    }
    HideLists();
    if (Target != DragRow) {
        npqUtil::GridMoveRow(grdFields, DragRow, Target);
    }
    IsChanged = true;
}

void TfrmnpqField::FormCloseQuery(TObject*, bool& CanClose) {
    if (!IsChanged) {
        return;
    }
    // Validated before the question is asked, so faulty rows keep the form open whatever the user
    // would have answered.
    if (!ValidateFields()) {
        CanClose = false;
        return;
    }
    TnpqTable* T = Table();
    switch (npqUtil::ShowMessageDlg(
        QStringLiteral("Salvar mudanças para a tabela [%1]?").arg(T != nullptr ? T->TableAlias() : QString()),
        mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel})) {
        case mrYes:
            // A failed save keeps the form open with the edits still in the grid.
            CanClose = SaveFields();
            break;
        case mrNo:
            break;
        // Cancel and any other way of leaving the message box keep the form open.
        default:
            CanClose = false;
            break;
    }
}

void TfrmnpqField::FormKeyDown(TObject*, Word& Key, TShiftState) {
    // Key preview lets the form see F1 before the focused control does; setting the key to zero
    // stops it there.
    if (Key == VK_F1) {
        Key = 0;
        cmdHelpClick(cmdHelp);
    }
}
