// The value editor's filter page, its sub-query and column references and its list choices.
#include <QScopedValueRollback>
#include <algorithm>
#include <initializer_list>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/nStringGrid.h"
#include "queryeditor/npqFilterText.h"
#include "queryeditor/npqFrmValueEditor.h"
#include "queryeditor/npqQueryEditor.h"
#include "ui/nInputDlg_U.h"
#include "ui/nListBox_U.h"
#include "viewer/npqUtil.h"

namespace {

namespace R = npqGridRow;

// FirstValue and LastRow are both inclusive, so loops over the values run while Row <= LastRow and
// the page has room for LastRow - FirstValue + 1 values.
constexpr Integer FirstValue = TfrmnpqValueEditor::frFirstValue;
constexpr Integer LastRow = TfrmnpqValueEditor::FilterRowCount - 1;
// Row captions open with three blanks. FieldCaption overwrites the second one with a marker, and
// SaveFilter drops the prefix with mid(3) to get the field name back, so the length has to stay 3.
const QString sRowPrefix = QStringLiteral("   ");
// These words are data as well as display text: SaveFilter compares the Composto cell with sYes
// and the Onde cell with sWhere to decide how the filter is stored.
const QString sYes = QStringLiteral("Sim");
const QString sNo = QStringLiteral("Não");
const QString sWhere = QStringLiteral("Onde");
const QString sBlank = QStringLiteral("BLANK");
// Marks a value as a reference to another query: "s:Q1" refers to Q1. The name starts at index 2,
// hence the mid(2) wherever a reference is looked up.
const QString sSubQuery = QStringLiteral("s:");

void ShowError(const QString& Text) {
    npqUtil::ShowMessageDlg(Text, mtError, TMsgDlgButtons{mbOK});
}

bool IsBetweenCommand(Integer Command) {
    return Command == npqFilterBetween || Command == npqFilterNotBetween;
}

// "All" or "Any" when the text ends with one (ignoring case), else empty.
QString TrailingQuantifier(const QString& Text) {
    // A text shorter than three characters comes back whole from right(3) and fails both
    // comparisons. The word is returned in the case it was found in, so "ALL" stays "ALL".
    const QString Tail = Text.right(3);
    if (Tail.compare(QStringLiteral("All"), Qt::CaseInsensitive) == 0 ||
        Tail.compare(QStringLiteral("Any"), Qt::CaseInsensitive) == 0) {
        return Tail;
    }
    return QString();
}

bool IsNullWord(const QString& Value) {
    return Value.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0 ||
           Value.compare(QStringLiteral("NIL"), Qt::CaseInsensitive) == 0;
}

// The caption of a compound row: the field, its second character the between marker.
QString FieldCaption(const QString& Field, QChar Marker) {
    // Field T.F gives "   T.F"; with the marker '<' it becomes " < T.F". The field starts at index
    // 3 either way, so adding or changing a marker does not shift it.
    QString Caption = sRowPrefix + Field;
    if (!Marker.isNull()) {
        Caption[1] = Marker;
    }
    return Caption;
}

QStringList ToList(const TStrings& List) {
    QStringList Out;
    for (Integer I = 0; I < List.Count(); ++I) {
        Out << List.Strings(I);
    }
    return Out;
}

// The error of a sub-query reference to a query the definition does not hold, else empty.
QString SubQueryError(TnpqPowerQuery* Def, const QString& Name) {
    // Without a definition there is nothing to look the name up in, so the reference passes as if
    // it had been found.
    if (Def == nullptr) {
        return QString();
    }
    try {
        if (Def->GetQueryIndex(Name) >= 0) {
            return QString();
        }
    } catch (const Exception& E) {
        // A lookup that throws is turned into a returned text, so the callers handle one kind of
        // failure and need no try block of their own.
        return E.Message();
    }
    return QStringLiteral("Erro: Seleção [%1] não existe").arg(Name);
}

}  // namespace

// ---- Commands ----

const QStringList& TfrmnpqValueEditor::CommandCaptions() {
    // The position in this list is the command number: Command() finds it with indexOf,
    // ApplyCommand uses it as an index, and SaveFilter writes it into the stored text. Reordering
    // the captions would change the meaning of filters already stored.
    static const QStringList Captions{
        QStringLiteral("É Igual A"),    QStringLiteral("É Entre"),     QStringLiteral("É Maior Que"),
        QStringLiteral("É Maior ou Igual"), QStringLiteral("É Menor Que"), QStringLiteral("É Menor ou Igual"),
        QStringLiteral("É Like"),       QStringLiteral("Diferente de"), QStringLiteral("Não é Entre"),
        QStringLiteral("Não é Like"),   QStringLiteral("É Inclusion"), QStringLiteral("Existe"),
        QStringLiteral("Não Existe"),
    };
    return Captions;
}

// The result serves both as the number of value rows and as a class of command. ApplyCommand and
// chbCompostClick take 20 to mean a command with an open list of values, which apart from
// Inclusion cannot be compound.
Integer TfrmnpqValueEditor::CommandValueCount(Integer Command) {
    if (IsBetweenCommand(Command)) {
        return 2;
    }
    return npqUtil::IsBetween(Command, npqFilterGT, npqFilterLE) ? 1 : 20;
}

bool TfrmnpqValueEditor::AllowsBlank(Integer Command) {
    switch (Command) {
        case npqFilterEqual:
        case npqFilterLike:
        case npqFilterNotEqual:
        case npqFilterNotLike:
        case npqFilterInclusion:
            return true;
        default:
            return false;
    }
}

bool TfrmnpqValueEditor::AllowsSubQuery(Integer Command) {
    return Command == npqFilterEqual || Command == npqFilterNotEqual || Command == npqFilterExists ||
           Command == npqFilterNotExists || npqUtil::IsBetween(Command, npqFilterGT, npqFilterLE);
}

bool TfrmnpqValueEditor::AllowsQuantifier(Integer Command) {
    // Exists and Not Exists accept a sub-query but compare no value with its result, so All or Any
    // has no place there.
    return AllowsSubQuery(Command) && Command != npqFilterExists && Command != npqFilterNotExists;
}

Integer TfrmnpqValueEditor::Command() const {
    // The command is read from the cell, not from cmbCommand, because the list already holds the
    // new choice when its handler runs. ApplyCommand relies on this to learn the previous command.
    // A text that is no caption counts as command 0.
    return std::max<Integer>(CommandCaptions().indexOf(grdFilter->Cells(1, frCommand)), 0);
}

bool TfrmnpqValueEditor::Compound() const {
    // This follows the check box, while SaveFilter reads the cell beside it. Code that changes one
    // has to change the other, as ApplyCommand does when a command rules compound rows out.
    return chbCompost->Checked();
}

// ---- Page ----

void TfrmnpqValueEditor::BuildFilterPage() {
    // The row count is set once and does not follow the number of values. A value row is in use
    // when its caption is not blank, which is the test CheckFilter and SaveFilter apply.
    grdFilter->SetRowCount(FilterRowCount);
    grdFilter->SetFixedCols(1);
    grdFilter->SetDefaultRowHeight(19);
    grdFilter->SetColWidths(0, 90);
    // Column 2 holds a number kept with each row, "-1" for the header and "0" for the others, and
    // is hidden from the user by its width.
    grdFilter->SetColWidths(2, -1);
    grdFilter->SetDefaultDrawing(false);
    grdFilter->OnDrawCell = [this](TObject*, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State) {
        npqUtil::GridDrawCell(grdFilter, ACol, ARow, Rect, State);
    };
    grdFilter->OnSelectCell = MakeEvent(this, &TfrmnpqValueEditor::grdFilterSelectCell);
    grdFilter->OnSetEditText = [this](TObject*, Integer, Integer, const QString&) { SetChanged(); };
    grdFilter->OnMouseDown = MakeEvent(this, &TfrmnpqValueEditor::grdFilterMouseDown);
    // An editor placed over a cell would stay behind when the grid scrolls, so it is hidden. The
    // scroll that grdFilterSelectCell makes itself, while it places an editor, is exempt through
    // fFilterPlacing.
    grdFilter->OnTopLeftChanged = [this](TObject*) {
        if (!fFilterPlacing) {
            HideFilterEditors();
        }
    };
    SetFilterRow(frHeader, QStringLiteral(" Filtro"), QString());
    grdFilter->SetCells(2, frHeader, QStringLiteral("-1"));
    // The captions are written by offset from frNumber, so their order has to match the order of
    // the row constants: number, command, compound, where.
    const char16_t* Rows[] = {u"Número", u"Comando", u"Composto", u"Onde"};
    for (Integer I = 0; I < 4; ++I) {
        SetFilterRow(frNumber + I, sRowPrefix + QString::fromUtf16(Rows[I]), QString());
    }

    const auto List = [this](const char* Name, const QStringList& Items, void (TfrmnpqValueEditor::*Handler)(TObject*)) {
        auto* L = new TComboBox(this);
        L->SetName(QString::fromLatin1(Name));
        L->SetParent(tsFilter);
        L->SetStyle(csDropDownList);
        L->SetVisible(false);
        for (const QString& S : Items) {
            L->Items()->Add(S);
        }
        // Code that loads or rearranges the page also sets these lists. While fFilterPlacing is
        // true such a change does not reach the handler, which would otherwise apply or save a
        // half-built page.
        L->OnChange = [this, Handler](TObject* Sender) {
            if (!fFilterPlacing) {
                (this->*Handler)(Sender);
            }
        };
        return L;
    };
    QStringList Filters;
    // The 20 entries match the range 1 to 20 that LoadFilter and SaveFilter accept. The list index
    // is one less than the filter number.
    for (Integer N = 1; N <= 20; ++N) {
        Filters << QStringLiteral("Filtro %1").arg(N);
    }
    cmbFilter = List("cmbFilter", Filters, &TfrmnpqValueEditor::cmbFilterClick);
    cmbCommand = List("cmbCommand", CommandCaptions(), &TfrmnpqValueEditor::cmbCommandClick);
    cmbCommand->SetDropDownCount(13);
    cmbWhere = List("cmbWhere", {QStringLiteral("Junção"), sWhere}, &TfrmnpqValueEditor::cmbWhereClick);
    chbCompost = new TCheckBox(this);
    chbCompost->SetName(QStringLiteral("chbCompost"));
    chbCompost->SetParent(tsFilter);
    chbCompost->SetCaption(QString());
    chbCompost->SetVisible(false);
    chbCompost->OnClick = [this](TObject* Sender) {
        if (!fFilterPlacing) {
            chbCompostClick(Sender);
        }
    };
    cmbCommand->SetItemIndex(0);

    mnuClearValues->OnClick = MakeEvent(this, &TfrmnpqValueEditor::mnuClearClick);
    mnuRestoreValues->OnClick = MakeEvent(this, &TfrmnpqValueEditor::mnuRestoreClick);
    mnuAddField->OnClick = MakeEvent(this, &TfrmnpqValueEditor::mnuAddFieldClick);
    mnuAddSubSelect->OnClick = MakeEvent(this, &TfrmnpqValueEditor::mnuAddSubQueryClick);
    for (TMenuItem* Radio : {mnuAllAnyDefault, mnuAllAnyAll, mnuAllAnyAny}) {
        Radio->OnClick = MakeEvent(this, &TfrmnpqValueEditor::mnuChangeClick);
    }
    popMenu->OnPopup = MakeEvent(this, &TfrmnpqValueEditor::popMenuPopup);
}

// Overwrites the whole row, value included. Callers that want to keep a value or the number in
// column 2 have to write it again afterwards.
void TfrmnpqValueEditor::SetFilterRow(Integer ARow, const QString& Caption, const QString& Value) {
    grdFilter->SetCells(0, ARow, Caption);
    grdFilter->SetCells(1, ARow, Value);
    grdFilter->SetCells(2, ARow, QStringLiteral("0"));
}

void TfrmnpqValueEditor::HideFilterEditors() {
    for (TControl* C : std::initializer_list<TControl*>{cmbFilter, cmbCommand, cmbWhere, chbCompost}) {
        C->SetVisible(false);
    }
}

// Captions Count value rows for the command in the cell, so ApplyCommand has to write that cell
// first. Simple rows become "Valor 1", "Valor 2" and so on. Compound rows show a field: KeepFields
// leaves the fields already there and changes just the marker, otherwise each row takes the field
// of the current column.
void TfrmnpqValueEditor::WriteValueCaptions(Integer Count, bool KeepFields) {
    const bool Between = IsBetweenCommand(Command());
    const QString Field = npqUtil::GetFieldPart(cmbNames->Text());
    for (Integer I = 0; I < Count && FirstValue + I <= LastRow; ++I) {
        const Integer Row = FirstValue + I;
        if (!Compound()) {
            grdFilter->SetCells(0, Row, sRowPrefix + QStringLiteral("Valor %1").arg(I + 1));
            continue;
        }
        // A between command keeps the bounds of its fields in two halves, not in pairs: with Count
        // 4, rows 0 and 1 belong to the first half and rows 2 and 3 to the second. Other commands
        // have no marker.
        const QChar Marker = Between ? (I < Count / 2 ? u'>' : u'<') : QChar();
        QString Caption = grdFilter->Cells(0, Row);
        // A row without a caption has no field to keep, so it takes the column's field even when
        // KeepFields is set.
        if (!KeepFields || npqUtil::IsBlank(Caption)) {
            Caption = FieldCaption(Field, Marker);
        } else if (Caption.size() > 1) {
            Caption[1] = Between ? Marker : u' ';
        }
        grdFilter->SetCells(0, Row, Caption);
    }
}

// Switches the page to a command and fits the value rows to it. FromList is true for a choice made
// by the user, where values that still fit are kept, and false for a reset, where the value rows
// are cleared. fEditValues ends as the number of value rows in use.
void TfrmnpqValueEditor::ApplyCommand(Integer NewCommand, bool FromList) {
    // This has to be read before the command cell is overwritten below, since Command() takes its
    // answer from that cell.
    const Integer Previous = Command();
    const QScopedValueRollback<bool> Placing(fFilterPlacing, true);
    // A list without a selection gives -1, which becomes command 0 here instead of an index
    // outside the captions.
    NewCommand = std::clamp<Integer>(NewCommand, 0, static_cast<Integer>(CommandCaptions().size()) - 1);
    cmbCommand->SetItemIndex(NewCommand);
    grdFilter->SetCells(1, frCommand, CommandCaptions()[NewCommand]);
    Integer N = CommandValueCount(NewCommand);
    // Commands with an open list of values, Inclusion aside, have no compound form. Switching it
    // off here, before the tests below, sends them down the path for simple rows.
    if (NewCommand != npqFilterInclusion && N == 20) {
        chbCompost->SetChecked(false);
        grdFilter->SetCells(1, frCompost, sNo);
    }
    const Integer PreviousCount = CommandValueCount(Previous);
    // This branch is for rows that were already compound or could be under the previous command.
    // Coming from a command such as Equal there are no field rows to rearrange, and the code after
    // the branch builds them.
    if (Compound() && (Previous == npqFilterInclusion || PreviousCount < 20)) {
        if (PreviousCount == N) {
            // The rows stay, fields included; only the markers follow the command.
            // Compound mode just switched on: the rows take the column's field.
            if (NewCommand == npqFilterInclusion) {
                N = 1;
                fEditValues = 1;
            }
            // Going from one single-bound command to another with 3 fields rewrites 3 captions and
            // keeps their fields. If compound mode was just switched on, N rows are captioned
            // instead, with the column's field.
            WriteValueCaptions(fCompoundToggled ? N : fEditValues, !fCompoundToggled);
            if (NewCommand == npqFilterInclusion) {
                npqUtil::GridClearCells(grdFilter, 0, FirstValue + N);
            }
            SetChanged();
            return;
        }
        if (N == 1) {
            // From a between command, 6 rows hold 3 fields with two bounds, so N becomes 3 and the
            // first half stays. The lower limit of 1 keeps a row on the page even when fewer than
            // two were in use.
            N = std::max<Integer>(fEditValues / 2, 1);
            WriteValueCaptions(N, true);
        } else if (N == 2) {
            // Each field gets its second bound below the first ones.
            const Integer Fields = std::min<Integer>(fEditValues, (LastRow - FirstValue + 1) / 2);
            for (Integer I = 0; I < Fields; ++I) {
                const Integer Row = FirstValue + I;
                QString Caption = grdFilter->Cells(0, Row);
                if (Caption.size() > 1) {
                    Caption[1] = u'>';
                }
                grdFilter->SetCells(0, Row, Caption);
                Caption[1] = u'<';
                SetFilterRow(Row + Fields, Caption, QString());
                // SetFilterRow has just put "0" in column 2, so the number of the field's first
                // row is copied over it.
                grdFilter->SetCells(2, Row + Fields, grdFilter->Cells(2, Row));
            }
            N = 2 * Fields;
        }
        npqUtil::GridClearCells(grdFilter, 0, FirstValue + N);
        fEditValues = NewCommand == npqFilterInclusion ? 1 : N;
        SetChanged();
        return;
    }
    // With an equal count the rows already fit, so just the captions are rewritten and the typed
    // values stay.
    if (fEditValues == N) {
        WriteValueCaptions(N, false);
    } else {
        // A choice from the list keeps the first N values: going from Equal to a single-bound
        // command leaves the first value and clears from the second row on. A reset clears from
        // the first value row.
        npqUtil::GridClearCells(grdFilter, 0, FromList ? FirstValue + N : FirstValue);
        for (Integer I = 0; I < N && FirstValue + I <= LastRow; ++I) {
            grdFilter->SetCells(2, FirstValue + I, QStringLiteral("0"));
        }
        WriteValueCaptions(N, false);
    }
    fEditValues = N;
    SetChanged();
}

// Appends a row for the field, or two for a between command, and returns false with nothing
// changed when there is no room. It leaves SetChanged to the caller.
bool TfrmnpqValueEditor::AddCompoundField(const QString& Field) {
    const QString Caption = sRowPrefix + Field;
    if (IsBetweenCommand(Command())) {
        // Two rows are needed here, and the second would land on FirstValue + fEditValues + 1.
        if (FirstValue + fEditValues + 1 > LastRow) {
            return false;
        }
        const Integer Half = fEditValues / 2;
        // The second half moves down one row.
        for (Integer Row = FirstValue + fEditValues - 1; Row >= FirstValue + Half; --Row) {
            for (Integer C = 0; C < 3; ++C) {
                grdFilter->SetCells(C, Row + 1, grdFilter->Cells(C, Row));
            }
        }
        SetFilterRow(FirstValue + Half, FieldCaption(Field, u'<'), QString());
        SetFilterRow(FirstValue + fEditValues + 1, FieldCaption(Field, u'>'), QString());
        fEditValues += 2;
        return true;
    }
    if (FirstValue + fEditValues > LastRow) {
        return false;
    }
    SetFilterRow(FirstValue + fEditValues, Caption, QString());
    ++fEditValues;
    return true;
}

// ---- Loading ----

void TfrmnpqValueEditor::LoadFilter(Integer n) {
    TnpqQueryEditor* Editor = QueryEditor();
    // The lists and the check box are set from code below. The guard keeps their handlers from
    // running and saving the old filter while the new one is being shown.
    const QScopedValueRollback<bool> Placing(fFilterPlacing, true);
    HideFilterEditors();
    grdFilter->SetCells(1, frNumber, QStringLiteral("Filtro %1").arg(n));
    // Command() reads this cell, so resetting it makes command 0 the previous command in
    // ApplyCommand whatever filter was shown before.
    grdFilter->SetCells(1, frCommand, CommandCaptions()[0]);
    grdFilter->SetCells(1, frCompost, sNo);
    grdFilter->SetCells(1, frWhere, sWhere);
    chbCompost->SetChecked(false);
    cmbWhere->SetItemIndex(1);
    // No command has a count of 0, so ApplyCommand cannot take its shortcut for an equal count and
    // has to clear the values of the filter shown before.
    fEditValues = 0;
    ApplyCommand(npqFilterEqual, false);
    cmbFilter->SetItemIndex(n - 1);
    if (Editor != nullptr && npqUtil::IsBetween(n, 1, 20)) {
        LoadFilterText(Editor->GridCell(fGrid, R::FilterCell + n - 1));
    }
}

// Fills the page from a stored text, the reverse of SaveFilter. It expects the reset state
// LoadFilter has just made, and a query editor, which LoadFilter has checked. A blank text leaves
// the page reset.
void TfrmnpqValueEditor::LoadFilterText(const QString& Text) {
    if (npqUtil::IsBlank(Text)) {
        return;
    }
    TStringList Values;
    Integer Oper = 0;
    try {
        Oper = npqFilterText::ParseFilter(Text, &Values);
    } catch (const Exception& E) {
        // An old text the cell format refuses: the reset filter shows, the cells stay.
        ShowError(E.Message());
        return;
    }
    QString Code;
    bool IsCompound = false;
    bool InWhere = false;
    // Reads the compound and where flags out of the text. SaveFilter uses the same call to get the
    // code for the two flags.
    npqUtil::FilterFlagsCode(Code, IsCompound, InWhere, Text);
    cmbWhere->SetItemIndex(InWhere ? 1 : 0);
    grdFilter->SetCells(1, frWhere, cmbWhere->Items()->Strings(cmbWhere->ItemIndex()));
    if (IsCompound) {
        chbCompost->SetChecked(true);
        // As a click: the reset command becomes one for compound rows.
        bool Placing = false;
        std::swap(Placing, fFilterPlacing);
        chbCompostClick(chbCompost);
        std::swap(Placing, fFilterPlacing);
    }
    grdFilter->SetCells(1, frCompost, IsCompound ? sYes : sNo);
    // The parsed command is applied together with values; without them the page keeps the command
    // it has at this point.
    if (Values.Count() == 0) {
        return;
    }
    // For a compound between filter the click above has left one row with a single-bound command,
    // and this call makes it two. The loop below then writes as many rows as there are values, and
    // fEditValues is corrected at the end.
    ApplyCommand(Oper, false);
    const bool Between = IsBetweenCommand(Oper);
    const Integer Count = Values.Count();
    for (Integer I = 0; I < Count && FirstValue + I <= LastRow; ++I) {
        const Integer Row = FirstValue + I;
        QString Field;
        QString Value = Values.Strings(I);
        // Compound values are stored with their field in front: "{T.F}10" splits into the field
        // T.F and the value 10.
        if (Value.startsWith(u'{')) {
            npqUtil::SplitBracePrefix(Values.Strings(I), Field, Value);
        }
        // Compound() is asked again instead of using IsCompound, because ApplyCommand switches
        // compound mode off for commands that do not support it. The row is written before the
        // quantifier and the value, since SetFilterRow replaces both.
        if (Compound()) {
            SetFilterRow(Row, FieldCaption(Field, Between ? (I <= (Count - 1) / 2 ? u'<' : u'>') : QChar()), QString());
        }
        // "s:" at the start, or after a quantifier.
        const qsizetype At = Value.startsWith(sSubQuery) ? 0
                             : (Value.mid(3).startsWith(sSubQuery) && !TrailingQuantifier(Value.left(3)).isEmpty()) ? 3
                                                                                                                    : -1;
        if (At >= 0) {
            if (At == 3) {
                // The quantifier is shown in the caption and stored in the value: "Alls:Q1" on a
                // row for T.F gives the caption "   T.F All" and the value "s:Q1". SaveFilter
                // joins them again.
                grdFilter->SetCells(0, Row, grdFilter->Cells(0, Row) + u' ' + Value.left(3));
                Value = Value.mid(3);
            }
            const QString Error = SubQueryError(QueryEditor()->PowerQuery(), Value.mid(2));
            if (!Error.isEmpty()) {
                // An unknown query is reported, but the reference still goes into the cell.
                // CheckFilter is the place that refuses it.
                ShowError(QStringLiteral("Erro em abrir filtro\r\n") + Error);
            }
        }
        grdFilter->SetCells(1, Row, Value);
    }
    // Inclusion and compound filters have as many rows in use as were loaded, up to the room on
    // the page. Other commands keep the count ApplyCommand gave them, so Equal with 3 values still
    // offers its remaining rows.
    if (Oper == npqFilterInclusion || Compound()) {
        fEditValues = std::min<Integer>(Count, LastRow - FirstValue + 1);
    }
}

// ---- Saving ----

bool TfrmnpqValueEditor::CheckFilter() {
    const Integer Cmd = Command();
    TnpqPowerQuery* Def = QueryEditor() != nullptr ? QueryEditor()->PowerQuery() : nullptr;
    for (Integer Row = FirstValue; Row <= LastRow; ++Row) {
        if (npqUtil::IsBlank(grdFilter->Cells(0, Row))) {
            continue;
        }
        const QString Value = grdFilter->Cells(1, Row).trimmed();
        // NULL and NIL are stored as BLANK: they count as BLANK here.
        if (!AllowsBlank(Cmd) && (Value.compare(sBlank, Qt::CaseInsensitive) == 0 || IsNullWord(Value))) {
            ShowError(QStringLiteral("Erro: Não foi possível usar EM BRANCO com o comando [%1] ")
                          .arg(CommandCaptions()[Cmd]));
            return false;
        }
        // The cell text has no escape for the separator.
        if (grdFilter->Cells(1, Row).contains(u'|')) {
            ShowError(QStringLiteral("Erro: O caractere | não pode ser usado em um valor de filtro"));
            return false;
        }
        if (grdFilter->Cells(1, Row).startsWith(sSubQuery)) {
            const QString Error = SubQueryError(Def, grdFilter->Cells(1, Row).mid(2));
            if (!Error.isEmpty()) {
                ShowError(Error);
                return false;
            }
        }
    }
    return true;
}

// Turns the page into the stored text: the flags code, the command number, then the values between
// bars. Command 2 with one value 10 gives the code followed by "2|10|". The caller chooses the
// grid column and the filter number; a number outside 1 to 20 is ignored.
void TfrmnpqValueEditor::SaveFilter(Integer iGrid, Integer n) {
    TnpqQueryEditor* Editor = QueryEditor();
    if (Editor == nullptr || !npqUtil::IsBetween(n, 1, 20)) {
        return;
    }
    const Integer Cmd = Command();
    const bool IsCompound = grdFilter->Cells(1, frCompost).compare(sYes, Qt::CaseInsensitive) == 0;
    const bool CompoundInclusion = Cmd == npqFilterInclusion && IsCompound;
    QString Collected;
    for (Integer Row = FirstValue; Row <= LastRow; ++Row) {
        QString Caption = grdFilter->Cells(0, Row);
        QString Value = grdFilter->Cells(1, Row);
        if (npqUtil::IsBlank(Caption)) {
            continue;
        }
        if (npqUtil::IsBlank(Value)) {
            // In a compound inclusion the field itself is information, so a later row without a
            // value is still stored as "{T.F}". A blank first row ends the loop with nothing
            // collected, and the filter is stored as empty.
            if (!CompoundInclusion) {
                continue;
            }
            if (Row == FirstValue) {
                break;
            }
        }
        if (IsNullWord(Value.trimmed())) {
            Value = sBlank;
            // The cell is changed along with the stored value, so the page shows what was saved.
            grdFilter->SetCells(1, Row, Value);
        }
        const QString Word = TrailingQuantifier(Caption.right(4).trimmed());
        // Four characters from the right, trimmed to three, mean that a blank stands before the
        // word: "T.F All" has a quantifier, "T.Small" has not. It is cut from the caption before
        // the field is read below, or it would be saved as part of the field name.
        if (!Word.isEmpty() && Caption.right(4).trimmed().size() == 3) {
            Value = Word + Value;
            Caption.chop(4);
        }
        if (IsCompound && (!npqUtil::IsBlank(Value) || Cmd == npqFilterInclusion)) {
            const QString Field = Caption.mid(3).trimmed();
            // A row captioned "   T.F All" with the value "s:Q1" ends as "{T.F}Alls:Q1", the form
            // LoadFilterText takes apart.
            Value = Field.isEmpty() ? Value.trimmed() : u'{' + Field + u'}' + Value.trimmed();
        }
        Collected += u'|' + Value;
    }
    QString Text;
    // With no values the text stays empty, flags and command included, and storing it removes the
    // filter from the cell.
    if (!Collected.isEmpty()) {
        bool Flag = IsCompound;
        bool InWhere = grdFilter->Cells(1, frWhere).compare(sWhere, Qt::CaseInsensitive) == 0;
        npqUtil::FilterFlagsCode(Text, Flag, InWhere, QString());
        Text += QString::number(Cmd) + Collected + u'|';
    }
    // Each filter has two cells in the editor: the raw text that LoadFilter reads back and a
    // readable form made from it for display. They are written together so that they agree.
    Editor->SetGridCell(iGrid, R::FilterCell + n - 1, Text);
    Integer DataType = 0;
    rtl::TryStrToInt(Editor->GridCell(iGrid, R::Type).trimmed(), DataType);
    Editor->SetGridCell(iGrid, R::FilterShow + n - 1, npqFilterText::ShowFilter(Text, DataType));
}

// ---- Handlers ----

void TfrmnpqValueEditor::cmbCommandClick(TObject*) {
    ApplyCommand(cmbCommand->ItemIndex(), true);
}

void TfrmnpqValueEditor::chbCompostClick(TObject*) {
    grdFilter->SetCells(1, frCompost, Compound() ? sYes : sNo);
    const Integer Cmd = Command();
    Integer Chosen = Cmd;
    // Compound rows need a command with one or two bounds, or Inclusion. A click under Equal or
    // Like therefore moves to the npqFilterGT command.
    if (Cmd != npqFilterInclusion && CommandValueCount(Cmd) == 20) {
        Chosen = npqFilterGT;
    }
    // True just while compound mode is being switched on, which tells ApplyCommand to give the
    // rows the column's field instead of keeping their captions. The old value returns when the
    // handler ends.
    const QScopedValueRollback<bool> Toggled(fCompoundToggled, Compound());
    ApplyCommand(Chosen, true);
}

void TfrmnpqValueEditor::cmbWhereClick(TObject*) {
    if (cmbWhere->ItemIndex() >= 0) {
        grdFilter->SetCells(1, frWhere, cmbWhere->Items()->Strings(cmbWhere->ItemIndex()));
        SetChanged();
    }
}

void TfrmnpqValueEditor::cmbFilterClick(TObject*) {
    const Integer n = cmbFilter->ItemIndex() + 1;
    if (n < 1) {
        return;
    }
    // The page is saved under the old number before anything else changes, since LoadValue then
    // replaces its contents.
    SaveValue(fGrid, fFilter, fValue);
    grdFilter->SetCells(1, frNumber, cmbFilter->Items()->Strings(n - 1));
    TnpqQueryEditor* Editor = QueryEditor();
    if (Editor == nullptr) {
        return;
    }
    const Integer Row = Editor->IndexUseTable(R::FilterShow) + n - 1;
    Editor->grdValues->SetRow(Row);
    LoadValue(fGrid, Row, fValue);
}

void TfrmnpqValueEditor::grdFilterSelectCell(TObject*, Integer ACol, Integer ARow, bool& CanSelect) {
    // Selection is refused unless a path below allows it, so the early returns need no further
    // step. Only column 1 can be edited.
    CanSelect = false;
    if (ACol != 1 || ARow < 0 || ARow > LastRow) {
        return;
    }
    const Integer Cmd = Command();
    // The last value row in use. With fEditValues 0 it is the row just above the first value, so a
    // click on a value row counts as lying past the end.
    const Integer Last = frFirstValue - 1 + fEditValues;
    const bool InclusionRow = Cmd == npqFilterInclusion && ARow == frFirstValue + 1;
    if (ARow > Last || InclusionRow) {
        if (!Compound()) {
            CanSelect = InclusionRow && ARow <= Last;
            if (CanSelect) {
                npqUtil::GridDisableEditing(grdFilter);
            }
            return;
        }
        // A click just below the used rows of a compound filter asks for a field and adds it. The
        // click may land on as many rows as a new field takes: two for a between command, one
        // otherwise.
        const Integer M = Cmd == npqFilterInclusion ? 1 : CommandValueCount(Cmd);
        if (ARow > Last + M) {
            return;
        }
        QString Field;
        if (!SelectField(Field) || !AddCompoundField(Field)) {
            return;
        }
        SetChanged();
        if (Cmd == npqFilterInclusion) {
            return;
        }
    }
    CanSelect = true;
    HideFilterEditors();
    // ScrollInView and the editors raise events whose handlers would hide the editor or apply its
    // value, so they are held back until the editor is in place.
    const QScopedValueRollback<bool> Placing(fFilterPlacing, true);
    grdFilter->ScrollInView(ACol, ARow);
    // The rectangle is taken after scrolling, since the cell may have moved.
    const TRect Rect = grdFilter->CellRect(ACol, ARow);
    switch (ARow) {
        case frHeader:
            npqUtil::GridDisableEditing(grdFilter);
            break;
        case frNumber:
            npqUtil::GridShowCellComboBox(grdFilter, ACol, ARow, Rect, cmbFilter);
            break;
        case frCommand:
            npqUtil::GridShowCellComboBox(grdFilter, ACol, ARow, Rect, cmbCommand);
            break;
        case frWhere:
            npqUtil::GridShowCellComboBox(grdFilter, ACol, ARow, Rect, cmbWhere);
            break;
        case frCompost:
            npqUtil::GridShowCellCheckBox(grdFilter, ACol, ARow, Rect, chbCompost);
            break;
        default:
            npqUtil::GridEnableEditing(grdFilter);
            break;
    }
}

void TfrmnpqValueEditor::grdFilterMouseDown(TObject*, TMouseButton Button, TShiftState, Integer, Integer Y) {
    if (Button != mbRight) {
        return;
    }
    // The menu handlers work on grdFilter->Row(), so a right click first moves the selection to
    // the row under the mouse. Rows with an empty rectangle are passed over.
    for (Integer Row = 0; Row < grdFilter->RowCount(); ++Row) {
        const TRect Rect = grdFilter->CellRect(1, Row);
        if (Rect.Height() > 0 && Y >= Rect.Top && Y < Rect.Bottom) {
            grdFilter->SetRow(Row);
            return;
        }
    }
}

void TfrmnpqValueEditor::mnuClearClick(TObject*) {
    // A count of 0 makes ApplyCommand clear the value rows instead of keeping those that fit.
    // Equal also switches compound mode off.
    fEditValues = 0;
    ApplyCommand(npqFilterEqual, false);
}

void TfrmnpqValueEditor::mnuRestoreClick(TObject*) {
    LoadValue(fGrid, fFilter, fValue);
}

// ---- References ----

QString TfrmnpqValueEditor::GetQuantifier(Integer ARow) const {
    // Throws for rows outside the values. popMenuPopup treats that as no quantifier, and
    // mnuChangeClick shows the message.
    if (ARow < frFirstValue || ARow > frFirstValue + fEditValues) {
        throw Exception(QStringLiteral("Fila não pode usar em All/Any!"));
    }
    // A blank before it: a field whose name ends in "all" is no quantifier.
    const QString Caption = grdFilter->Cells(0, ARow);
    return Caption.size() > 3 && Caption[Caption.size() - 4] == u' ' ? TrailingQuantifier(Caption) : QString();
}

void TfrmnpqValueEditor::SetQuantifier(Integer ARow, const QString& Word) {
    QString Caption = grdFilter->Cells(0, ARow);
    // GetQuantifier throws before the grid is touched, so a refused row keeps its caption.
    // Otherwise the blank and the three letters go first: "   T.F All" becomes "   T.F" and then "
    // T.F Any". An empty word just removes the old one.
    if (!GetQuantifier(ARow).isEmpty()) {
        Caption.chop(4);
    }
    if (!Word.isEmpty()) {
        Caption += u' ' + Word;
    }
    grdFilter->SetCells(0, ARow, Caption);
}

void TfrmnpqValueEditor::popMenuPopup(TObject*) {
    // The general menu state is set first; the filter entries are then adjusted for the selected
    // row and the command.
    UpdateMenu();
    const Integer Row = grdFilter->Row();
    const bool ValueRow = tabMain->ActivePage() == tsFilter && Row >= frFirstValue;
    const Integer Cmd = Command();
    mnuAddField->SetEnabled(ValueRow);
    mnuAddSubSelect->SetEnabled(ValueRow && AllowsSubQuery(Cmd));
    mnuAllAny->SetEnabled(ValueRow && AllowsQuantifier(Cmd));
    if (!mnuAllAny->Enabled()) {
        return;
    }
    QString Word;
    try {
        Word = GetQuantifier(Row);
    } catch (const Exception&) {
    }
    mnuAllAnyDefault->SetChecked(Word.isEmpty());
    mnuAllAnyAll->SetChecked(Word.compare(QStringLiteral("All"), Qt::CaseInsensitive) == 0);
    mnuAllAnyAny->SetChecked(Word.compare(QStringLiteral("Any"), Qt::CaseInsensitive) == 0);
}

void TfrmnpqValueEditor::mnuChangeClick(TObject* Sender) {
    // The default entry leaves the word empty, which makes SetQuantifier remove the one in the
    // caption.
    QString Word;
    if (Sender == mnuAllAnyAll) {
        Word = QStringLiteral("All");
    } else if (Sender == mnuAllAnyAny) {
        Word = QStringLiteral("Any");
    }
    try {
        SetQuantifier(grdFilter->Row(), Word);
    } catch (const Exception& E) {
        ShowError(E.Message());
        return;
    }
    // The marks move after the caption has been changed, so a refused row leaves them as they
    // were.
    for (TMenuItem* Radio : {mnuAllAnyDefault, mnuAllAnyAll, mnuAllAnyAny}) {
        Radio->SetChecked(Radio == Sender);
    }
    SetChanged();
}

void TfrmnpqValueEditor::mnuAddSubQueryClick(TObject*) {
    QString Name;
    if (SelectSubQuery(Name)) {
        grdFilter->SetCells(1, grdFilter->Row(), sSubQuery + Name);
        SetChanged();
    }
}

void TfrmnpqValueEditor::mnuAddFieldClick(TObject*) {
    QString Column;
    if (SelectColumn(Column)) {
        grdFilter->SetCells(1, grdFilter->Row(), QStringLiteral("f:") + Column);
        SetChanged();
    }
}

// ---- List choices ----

bool TfrmnpqValueEditor::ChooseFromList(const QString& Caption, const QStringList& Items, QString& Text) {
    // The flag tells the rest of the form that a choice is open, and the rollback resets it on the
    // way out, even after an exception.
    const QScopedValueRollback<bool> Choosing(fChoosing, true);
    std::unique_ptr<TnListBoxForm> Form(nDialogs::CriarListBoxForm(Caption, static_cast<Integer>(Items.size())));
    for (const QString& Item : Items) {
        Form->nListBox()->Items()->Add(Item);
    }
    QString Chosen;
    // Cancelling and an empty choice both return false and leave Text as the caller passed it.
    if (!Form->Executar(Chosen, false) || Chosen.isEmpty()) {
        return false;
    }
    Text = Chosen;
    return true;
}

bool TfrmnpqValueEditor::SelectField(QString& Text) {
    TnpqQueryEditor* Editor = QueryEditor();
    TStringList List;
    if (Editor != nullptr && Editor->PowerQuery() != nullptr) {
        // Cursor mode offers the fields of a table from the data model; otherwise the values of
        // the current query are listed. If neither is available the dialog opens with an empty
        // list.
        if (fCursor) {
            if (TnpqModel* Model = Editor->PowerQuery()->DataModel()) {
                TnpqQuietLookup Quiet(Model->ShowError);
                // The table of the column's alias, else of its table row.
                QString Table = npqUtil::GetTablePart(cmbNames->Text());
                if (npqUtil::IsBlank(Table)) {
                    Table = RowText(vrTable);
                }
                Model->ListFields(Table, &List, false);
            }
        } else if (TnpqQuery* Query = Editor->CurrentQuery()) {
            Query->ListValues(&List, true, false);
        }
    }
    return ChooseFromList(QStringLiteral("Campos"), ToList(List), Text);
}

bool TfrmnpqValueEditor::SelectSubQuery(QString& Text) {
    if (fCursor) {
        ShowError(QStringLiteral("Erro: Não foi possível usar sub-seleção de filtro em Modo Cursor"));
        return false;
    }
    TnpqQueryEditor* Editor = QueryEditor();
    TStringList List;
    if (Editor != nullptr && Editor->PowerQuery() != nullptr) {
        // Just the two sub-query types are listed, so an ordinary selection cannot be picked as a
        // reference.
        Editor->PowerQuery()->ListQueries(&List, TnpqSelectTypes{npqsSubQuery, npqsSubQueryDistinct});
    }
    return ChooseFromList(QStringLiteral("Seleções"), ToList(List), Text);
}

bool TfrmnpqValueEditor::SelectColumn(QString& Text) {
    TnpqQueryEditor* Editor = QueryEditor();
    QStringList Items;
    TnpqPowerQuery* Def = Editor != nullptr ? Editor->PowerQuery() : nullptr;
    if (Def != nullptr && fCursor) {
        const QString Table = RowText(vrTable);
        if (TnpqModel* Model = Def->DataModel(); Model != nullptr && !npqUtil::IsBlank(Table)) {
            TStringList Fields;
            {
                // The inner block ends the lifetime of Quiet as soon as the fields are listed,
                // before the model's filter is read.
                TnpqQuietLookup Quiet(Model->ShowError);
                Model->ListFields(Table, &Fields, false);
            }
            for (const QString& F : ToList(Fields)) {
                Items << npqUtil::JoinTableField(Table, F);
            }
            // Expressions defined in the model's filter for the same table are offered after its
            // fields, written as table and alias. Deleted ones are left out.
            if (TnpqPowerFilter* Filter = Model->Filter()) {
                for (Integer I = 0; I < Filter->ValueCount(); ++I) {
                    const TnpqFilterValue* V = Filter->Values(I);
                    if (V != nullptr && !V->IsDeleted && V->IsExpression() && rtl::SameText(V->TableAlias(), Table)) {
                        Items << Table + u'.' + V->FieldAlias();
                    }
                }
            }
        }
    } else if (Def != nullptr) {
        TnpqQuery* Current = Editor->CurrentQuery();
        for (Integer Q = 0; Q < Def->QueryCount(); ++Q) {
            TnpqQuery* Query = Def->Queries(Q);
            if (Query == nullptr || Query->IsDeleted) {
                continue;
            }
            TStringList Values;
            Query->ListValues(&Values, true, false);
            for (const QString& Alias : ToList(Values)) {
                // A value of the current query is offered by its alias alone. One from another
                // query gets the query name in front, so alias Total of Q2 appears as "Q2.Total".
                Items << (Query == Current ? Alias : Query->QueryName() + u'.' + Alias);
            }
        }
    }
    return ChooseFromList(QStringLiteral("Colunas"), Items, Text);
}

bool TfrmnpqValueEditor::SelectTable(QString& Text) {
    // Unlike the other choices this one empties Text first, so the caller gets an empty text after
    // a cancel or outside cursor mode.
    Text.clear();
    TnpqQueryEditor* Editor = QueryEditor();
    if (!fCursor || Editor == nullptr || Editor->PowerQuery() == nullptr) {
        return false;
    }
    TStringList List;
    if (TnpqModel* Model = Editor->PowerQuery()->DataModel()) {
        Model->ListTables(&List, false, false);
    }
    return ChooseFromList(QStringLiteral("&Tabelas"), ToList(List), Text);
}
