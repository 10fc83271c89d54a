/*
 * Draws and edits a schema as a diagram: one child window per live table, and a four-point line
 * for each joined pair of fields. SetSchema clears the windows and rebuilds them through
 * LoadSchema and AddTable, and since AddTable needs the data model as well, SetDataModel has to
 * come first. CalcJoins turns window positions into JoinPoints kept in the schema's own pairs;
 * PaintJoins draws those points and HitTest compares clicks with them, so it must run again after
 * windows move or joins change. Selection lives in the schema too (IsSelected on a pair) and in
 * the windows' lists (the current row), and the menu commands read it from there. Edits that go
 * through set IsChanged, which LoadSchema resets.
 */
#include "queryeditor/npqJoinsEditor.h"

#include <QHash>
#include <QListWidget>
#include <algorithm>
#include <cmath>

#include "platform/classes/StringList.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmAddTable.h"
#include "queryeditor/npqFrmField.h"
#include "queryeditor/npqFrmJoin.h"
#include "queryeditor/npqFrmRename.h"
#include "queryeditor/npqTableForm.h"

TARNEX_IMPLEMENT_CLASS(TnpqJoinsEditor) {
    // The table properties dialog finds the model for its help here.
    P.Component("DataModel", &TnpqJoinsEditor::DataModel, &TnpqJoinsEditor::SetDataModel);
}

namespace {
void Inform(const QString& Message) {
    npqUtil::ShowMessageDlg(Message, mtInformation, TMsgDlgButtons{mbOK});
}

bool Confirm(const QString& Message) {
    return npqUtil::ShowMessageDlg(Message, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
}

// Takes its bounds in either order, because a join may run right to left or upwards: Between(5,
// 10, 3) is true. Both ends count as inside.
bool Between(Integer V, Integer A, Integer B) {
    return V >= std::min(A, B) && V <= std::max(A, B);
}

// Whether the pair's line passes through (X, Y): a stub within a pixel of its row, or the slant
// within the tolerance inside the rectangle of its two ends.
bool PairHit(const std::array<TPoint, 4>& P, Integer X, Integer Y) {
    if (Between(X, P[0].X, P[1].X) && Y >= P[0].Y - 1 && Y <= P[0].Y + 1) {
        return true;
    }
    if (Between(X, P[2].X, P[3].X) && Y >= P[2].Y - 1 && Y <= P[2].Y + 1) {
        return true;
    }
    // Outside this rectangle the distance below would still be small along the endless line
    // through P[1] and P[2], so points beyond its ends are ruled out first.
    if (!Between(X, P[1].X, P[2].X) || !Between(Y, P[1].Y, P[2].Y)) {
        return false;
    }
    double Distance;
    // A vertical slant has no slope and would divide by zero below; its distance is simply the
    // horizontal gap.
    if (P[1].X == P[2].X) {
        Distance = std::abs(P[1].X - X);
    } else {
        // Distance from a point to a line of slope M through P[1]. With P[1] = (110, 40) and P[2]
        // = (190, 80), M is 0.5; the point (150, 63) gives |0.5 * 40 - 23| / sqrt(1.25) = 3 /
        // 1.118, about 2.68, which is within the tolerance of 3.
        const double M = static_cast<double>(P[2].Y - P[1].Y) / static_cast<double>(P[2].X - P[1].X);
        Distance = std::abs(M * (X - P[1].X) - (Y - P[1].Y)) / std::sqrt(M * M + 1.0);
    }
    return Distance <= TnpqJoinsEditor::SlantTolerance;
}

// The model's message for a value its setter refuses, else empty.
template <class F>
QString Refusal(F&& Try) {
    // Only Exception becomes a message; anything else thrown passes on to the caller.
    try {
        Try();
    } catch (const Exception& E) {
        return E.Message();
    }
    return {};
}
}  // namespace

TnpqJoinsEditor::TnpqJoinsEditor(TComponent* AOwner)
    : TCanvasScrollBox(AOwner), fCanvas(std::make_unique<TControlCanvas>()) {
    SetName(QStringLiteral("JoinsEditor"));
    SetColor(clSilver);
    SetBounds(0, 0, 600, 250);
    HorzScrollBar()->SetRange(1000);
    VertScrollBar()->SetRange(1000);
    // This canvas is separate from the one handed to PaintWindow, and its brush colour is what
    // PaintJoins reads as the background.
    fCanvas->SetControl(this);
    fCanvas->Brush()->SetStyle(bsSolid);
    fCanvas->Brush()->SetColor(clSilver);
    OnMouseDown = MakeEvent(this, &TnpqJoinsEditor::JoinsMouseDown);
    OnDblClick = MakeEvent(this, &TnpqJoinsEditor::JoinsDblClick);
    OnDragOver = MakeEvent(this, &TnpqJoinsEditor::JoinsDragOver);
    OnDragDrop = MakeEvent(this, &TnpqJoinsEditor::DragDropEvent);

    popMenu = new TPopupMenu(this);
    // Makes one menu item, stores it in the member passed by reference and appends it, so the
    // order of the calls below is the order in the menu. Separators pass a null handler and get no
    // OnClick.
    auto Item = [this](TMenuItem*& Field, const QString& Caption, void (TnpqJoinsEditor::*Handler)(TObject*)) {
        Field = new TMenuItem(this);
        Field->SetCaption(Caption);
        if (Handler != nullptr) {
            Field->OnClick = MakeEvent(this, Handler);
        }
        popMenu->Items()->Add(Field);
    };
    Item(popAddTable, QStringLiteral("Adicionar Tabela"), &TnpqJoinsEditor::MenuAddTable);
    Item(popRemoveTable, QStringLiteral("Remover Tabela"), &TnpqJoinsEditor::MenuRemoveTable);
    Item(popRenameTable, QStringLiteral("Renomear Tabela"), &TnpqJoinsEditor::MenuRenameTable);
    Item(popLine1, QStringLiteral("-"), nullptr);
    Item(popEditJoin, QStringLiteral("Editar Junção"), &TnpqJoinsEditor::MenuEditJoin);
    Item(popRemoveJoin, QStringLiteral("Remover Junção"), &TnpqJoinsEditor::MenuRemoveJoin);
    Item(popLine2, QStringLiteral("-"), nullptr);
    Item(popEditFields, QStringLiteral("Editar Campos"), &TnpqJoinsEditor::MenuEditFields);
    Item(popLine3, QStringLiteral("-"), nullptr);
    Item(popHelp, QStringLiteral("Ajuda"), &TnpqJoinsEditor::MenuHelp);
    // Matches fIsDataModel, which starts false; SetIsDataModel keeps the two in step from then on.
    popEditFields->SetVisible(false);
    popLine3->SetVisible(false);
}

TnpqJoinsEditor::~TnpqJoinsEditor() {
    // The handlers point at this object, so they are detached before any of it is taken apart.
    OnMouseDown.Clear();
    OnDblClick.Clear();
    OnDragOver.Clear();
    OnDragDrop.Clear();
    for (TMenuItem* Item : {popAddTable, popRemoveTable, popRenameTable, popEditJoin, popRemoveJoin, popEditFields,
                            popHelp}) {
        Item->OnClick.Clear();
    }
    // SetAddTableStatus tests the same flag and does not call Close on a window that already
    // carries it.
    if (fAddTableForm != nullptr) {
        fAddTableForm->IsClosing = true;
    }
    // The windows go before the schema pointer means nothing.
    fSchema = nullptr;
    ClearTables();
    fCanvas.reset();
}

// The editor keeps only a pointer: the old schema is not freed here, and the new one must outlive
// its use. The windows go first because each holds a table index that means something only in the
// schema it was made for. Passing the current schema again rebuilds the diagram from it.
void TnpqJoinsEditor::SetSchema(TnpqSchema* Value) {
    ClearTables();
    fSchema = Value;
    if (fSchema != nullptr) {
        LoadSchema();
    }
}

void TnpqJoinsEditor::SetIsDataModel(bool Value) {
    fIsDataModel = Value;
    popEditFields->SetVisible(Value);
    popLine3->SetVisible(Value);
}

// Adds windows without removing those already there, so a caller other than SetSchema should run
// ClearTables first or tables will show twice.
void TnpqJoinsEditor::LoadSchema() {
    if (fSchema == nullptr) {
        return;
    }
    for (Integer I = 0; I < fSchema->TableCount(); ++I) {
        TnpqTable* T = fSchema->Tables(I);
        if (T != nullptr && !T->IsDeleted) {
            // AddTable takes the height before the width. A stored size of 0 becomes the default
            // there.
            AddTable(T->TableAlias(), false, T->Left(), T->Top(), T->Height(), T->Width());
        }
    }
    // AddTable ends with the same call, but this one also repaints when no window was made, as for
    // an empty schema.
    CalcJoins();
    IsChanged = false;
}

void TnpqJoinsEditor::ClearTables() {
    // Runs from the end because a deleted window leaves the component list and moves those after
    // it down by one; counting up would skip windows.
    for (int I = ComponentCount() - 1; I >= 0; --I) {
        if (auto* Form = dynamic_cast<TnpqTableForm*>(Components(I))) {
            delete Form;
        }
    }
}

// Both routes end with an index into fSchema. A new table is created there and given the geometry
// passed in, while an existing one is only looked up by alias and its stored geometry is not
// touched. If no index is found, no window is made.
void TnpqJoinsEditor::AddTable(const QString& sTableName, bool bIsNew, Integer iLeft, Integer iTop, Integer iHeight,
                               Integer iWidth) {
    if (fDataModel == nullptr || fSchema == nullptr) {
        return;
    }
    if (iHeight == 0) {
        iHeight = DefaultTableHeight;
    }
    if (iWidth == 0) {
        iWidth = DefaultTableWidth;
    }
    Integer Index;
    if (bIsNew) {
        Index = fSchema->CreateTable(QString(), sTableName, QString());
        if (Index == -1) {
            return;
        }
        TnpqTable* T = fSchema->Tables(Index);
        T->SetTop(iTop);
        T->SetLeft(iLeft);
        T->SetWidth(iWidth);
        T->SetHeight(iHeight);
        IsChanged = true;
    } else {
        // ShowError is off only for this lookup and then gets its former value back; a missing
        // alias is handled here by returning.
        const bool Old = fSchema->ShowError;
        fSchema->ShowError = false;
        Index = fSchema->GetTableAliasIndex(sTableName);
        fSchema->ShowError = Old;
        if (Index == -1) {
            return;
        }
    }
    TnpqTable* Table = fSchema->Tables(Index);
    // Read back from the table instead of using sTableName, which for a new table is the table's
    // name and need not equal the alias it ends up with. The caption must hold the alias, as
    // GetTableForm and CalcJoins find windows by it.
    const QString Alias = Table->TableAlias();

    auto* Form = new TnpqTableForm(this);
    Form->SetParent(this);
    Form->SetCaption(Alias);
    Form->Font()->SetName(QStringLiteral("MS Sans Serif"));
    Form->Font()->SetSize(8);
    Form->Font()->SetStyle({});
    Form->SetBounds(iLeft, iTop, iWidth, iHeight);
    Form->SetPixelsPerInch(96);
    Form->SetBorderStyle(bsSizeable);
    Form->SetPosition(poDesigned);
    // Ties the window to its table by position, so the index has to be refreshed whenever tables
    // change places, as ShowRenameDataModel does after a move.
    Form->SetTableIndex(Index);
    // One '0' or '1' for each field row, written by UpdateFieldStatus. The \"*\" row has no flag,
    // so the flag for row N is at N - 1.
    Form->FieldStatus = QString(255, QLatin1Char('0'));
    Form->SetShowHint(true);
    Form->OnClose = MakeEvent(Form, &TnpqTableForm::FormClose);
    Form->OnCloseQuery = MakeEvent(Form, &TnpqTableForm::FormCloseQuery);
    Form->OnResize = MakeEvent(Form, &TnpqTableForm::FormResize);
    Form->OnMove = MakeEvent(Form, &TnpqTableForm::FormMove);

    auto* List = new TnpqTableList(Form);
    List->SetParent(Form);
    List->SetAlign(alClient);
    List->OnExit = MakeEvent(Form, &TnpqTableForm::lstTableExit);
    List->OnTopChanged = MakeEvent(Form, &TnpqTableForm::lstTableTopChanged);
    List->OnMouseDown = MakeEvent(Form, &TnpqTableForm::lstTableMouseDown);
    List->OnDblClick = MakeEvent(Form, &TnpqTableForm::lstTableDblClick);
    List->OnDragOver = MakeEvent(Form, &TnpqTableForm::lstTableDragOver);
    List->OnDragDrop = MakeEvent(Form, &TnpqTableForm::lstTableDragDrop);
    List->OnKeyDown = MakeEvent(Form, &TnpqTableForm::lstTableKeyDown);
    Form->lstTable = List;
    TStringList Fields;
    fSchema->ListFields(Alias, &Fields, false);
    List->Items()->BeginUpdate();
    // Takes row 0, which puts the first real field at row 1.
    List->Items()->Add(QStringLiteral("*"));
    for (Integer I = 0; I < Fields.Count(); ++I) {
        List->Items()->Add(Fields.Strings(I));
    }
    List->Items()->EndUpdate();

    Form->Show();
    Form->Ready = true;
    // Applies to a query only, and to loaded tables as well as new ones. It comes before CalcJoins
    // so that any joins it adds get their points in the same pass.
    if (auto* Query = dynamic_cast<TnpqQuery*>(fSchema)) {
        Query->AutoJoinTables(Table->TableName(), Alias);
    }
    CalcJoins();
}

// Ignores case and passes over windows marked Removed, which can still be in the component list.
// The first match wins; nullptr means none.
TnpqTableForm* TnpqJoinsEditor::GetTableForm(const QString& sTableAlias) const {
    for (int I = 0; I < ComponentCount(); ++I) {
        auto* Form = dynamic_cast<TnpqTableForm*>(Components(I));
        if (Form != nullptr && !Form->Removed && Form->Caption().compare(sTableAlias, Qt::CaseInsensitive) == 0) {
            return Form;
        }
    }
    return nullptr;
}

// Goes by the current row of each list, not by focus. If more than one list has a row selected,
// the earliest in component order is returned.
TnpqTableForm* TnpqJoinsEditor::GetSelectedTableForm() const {
    for (int I = 0; I < ComponentCount(); ++I) {
        auto* Form = dynamic_cast<TnpqTableForm*>(Components(I));
        if (Form != nullptr && !Form->Removed && Form->lstTable != nullptr && Form->lstTable->ItemIndex() != -1) {
            return Form;
        }
    }
    return nullptr;
}

// Example with the window's top at 50, item height 16, title 25 and list height 140. Index 4 with
// top index 1 is visible row 3: 3 * 16 + 4 = 52, so y is 50 + 52 + 25 = 127. Index 12 with top
// index 0 gives 192, past the limit of 136, so it is held at 138 and y is 213. An index above the
// top row counts as row 0: 50 + 4 + 25 / 3 = 62, inside the caption.
Integer TnpqJoinsEditor::FieldRowY(TnpqTableForm* Form, const QString& sFieldAlias, Integer iItemHeight,
                                   Integer iTitleHeight) const {
    // A window shrunk to its caption has no rows to point at, so its lines meet at the middle of
    // the caption and the alias is not looked up.
    if (Form->Height() <= iTitleHeight) {
        return Form->Top() + iTitleHeight / 2;
    }
    TnpqTableList* List = Form->lstTable;
    const Integer Index = List->Items()->IndexOf(sFieldAlias);
    if (Index == -1) {
        return -1;
    }
    Integer R = Index - List->TopIndex();
    const bool Visible = R >= 0;
    if (!Visible) {
        R = 0;
    }
    Integer Y = R * iItemHeight;
    if (Y >= List->Height() - iItemHeight / 4) {
        Y = List->Height() - 2;
    } else {
        Y += iItemHeight / 4;
    }
    return Form->Top() + Y + (Visible ? iTitleHeight : iTitleHeight / 3);
}

// Works in two passes: the windows are indexed by caption, then every live pair whose two windows
// are found gets its four points. The points come from window positions at the time of the call,
// so lines stay where they were until it runs again.
void TnpqJoinsEditor::CalcJoins() {
    if (fSchema == nullptr) {
        return;
    }
    // The windows by caption, as GetTableForm finds them, looked up once per run.
    QHash<QString, TnpqTableForm*> Forms;
    for (int I = 0; I < ComponentCount(); ++I) {
        auto* Form = dynamic_cast<TnpqTableForm*>(Components(I));
        if (Form != nullptr && !Form->Removed) {
            const QString Key = Form->Caption().toCaseFolded();
            // Keeps the first window for a caption, the same choice GetTableForm makes.
            if (!Forms.contains(Key)) {
                Forms.insert(Key, Form);
            }
        }
    }
    const auto FormOf = [&Forms](const QString& Alias) { return Forms.value(Alias.toCaseFolded(), nullptr); };
    Integer ItemHeight = 0;
    Integer TitleHeight = 0;
    bool Measured = false;
    for (Integer J = 0; J < fSchema->JoinCount(); ++J) {
        TnpqJoin* Join = fSchema->Joins(J);
        if (Join == nullptr || Join->IsDeleted) {
            continue;
        }
        TnpqTableForm* L = FormOf(Join->LeftTableAlias());
        TnpqTableForm* R = L != nullptr ? FormOf(Join->RightTableAlias()) : nullptr;
        if (L == nullptr || R == nullptr) {
            continue;
        }
        // Measured once, on the left window of the first join that can be drawn, and used for the
        // whole run; this relies on all table windows sharing one font and border style, as
        // AddTable gives them.
        if (!Measured) {
            ItemHeight = L->lstTable->ItemHeight();
            // Outer height less client height, so it covers the borders as well as the caption.
            TitleHeight = L->Height() - L->ClientHeight();
            Measured = true;
        }
        // Lines leave from the sides that face each other. X1 is the right edge of the window
        // further left and X2 the left edge of the other, whichever of them is the join's left
        // table.
        const bool Reversed = R->Left() < L->Left();
        const Integer X1 = Reversed ? R->Left() + R->Width() : L->Left() + L->Width();
        const Integer X2 = Reversed ? L->Left() : R->Left();
        for (Integer F = 0; F < Join->FieldCount(); ++F) {
            TnpqJoinField* Pair = Join->Fields(F);
            if (Pair == nullptr || Pair->IsDeleted) {
                continue;
            }
            // Recalculating drops the selection, so code that wants to keep it calls Invalidate
            // instead.
            Pair->IsSelected = false;
            const Integer YL = FieldRowY(L, Pair->LeftFieldAlias(), ItemHeight, TitleHeight);
            const Integer YR = FieldRowY(R, Pair->RightFieldAlias(), ItemHeight, TitleHeight);
            if (YL == -1 || YR == -1) {
                continue;
            }
            auto& P = Pair->JoinPoints;
            // P[0] is at the join's left table and P[3] at its right table in both cases, which is
            // what lets PaintJoins put the arrowhead at P[3]. With edges at 135 and 300 the x
            // values are 135, 145, 290, 300, or 300, 290, 145, 135 when reversed.
            if (!Reversed) {
                P = {TPoint(X1, YL), TPoint(X1 + StubLength, YL), TPoint(X2 - StubLength, YR), TPoint(X2, YR)};
            } else {
                P = {TPoint(X2, YL), TPoint(X2 - StubLength, YL), TPoint(X1 + StubLength, YR), TPoint(X1, YR)};
            }
        }
    }
    Invalidate();
}

void TnpqJoinsEditor::SetWorkspace(Integer iWidth, Integer iHeight) {
    if (HorzScrollBar()->Range() != iWidth) {
        HorzScrollBar()->SetRange(iWidth);
    }
    if (VertScrollBar()->Range() != iHeight) {
        VertScrollBar()->SetRange(iHeight);
    }
}

// Paints through fCanvas, lent the painter for the duration, so that the background follows
// fCanvas's own brush.
void TnpqJoinsEditor::PaintWindow(TCanvas* Canvas) {
    QPainter* Painter = Canvas->Handle();
    fCanvas->BeginPaint(Painter);
    // Ends the paint however the function is left, including the early return below and an
    // exception while drawing.
    struct TEnd {
        TControlCanvas* Canvas;
        ~TEnd() { Canvas->EndPaint(); }
    } End{fCanvas.get()};
    // PaintJoins returns at once without a schema, so the empty background has to be filled here.
    if (fSchema == nullptr) {
        fCanvas->FillRect(ClientRect());
        return;
    }
    PaintJoins(fCanvas.get());
}

void TnpqJoinsEditor::PaintJoins(TCanvas* Canvas) {
    if (fSchema == nullptr || Canvas == nullptr) {
        return;
    }
    // Covers the whole scrollable workspace, not just the part in view. With a range of 1000
    // scrolled to 200, the rectangle runs from -200 to 800 in client coordinates.
    TRect Work = ClientRect();
    if (HorzScrollBar()->IsScrollBarVisible()) {
        Work.Left = -HorzScrollBar()->Position();
        Work.Right = Work.Left + HorzScrollBar()->Range();
    }
    if (VertScrollBar()->IsScrollBarVisible()) {
        Work.Top = -VertScrollBar()->Position();
        Work.Bottom = Work.Top + VertScrollBar()->Range();
    }
    // The background is the canvas brush's colour (silver; white while the window prints).
    const TColor Back = fCanvas->Brush()->Color();
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Back);
    Canvas->FillRect(Work);
    TPen* Pen = Canvas->Pen();
    for (Integer J = 0; J < fSchema->JoinCount(); ++J) {
        TnpqJoin* Join = fSchema->Joins(J);
        if (Join == nullptr || Join->IsDeleted) {
            continue;
        }
        const TColor Saved = Pen->Color();
        // Joins to a detail table are drawn in blue and aqua, and only in data-model mode; the
        // others use the pen's own colour and purple.
        const bool Detail = fIsDataModel && Join->RightTableDetail();
        if (Detail) {
            Pen->SetColor(clBlue);
        }
        for (Integer F = 0; F < Join->FieldCount(); ++F) {
            TnpqJoinField* Pair = Join->Fields(F);
            if (Pair == nullptr || Pair->IsDeleted) {
                continue;
            }
            const auto& P = Pair->JoinPoints;
            if (Pair->IsSelected) {
                Pen->SetWidth(2);
            }
            // P0-P1-P2 as two LineTo would draw them (P2 itself comes with the next segment).
            Canvas->Polyline({P[0], P[1], P[2]});
            // The last stub and the arrowhead get a second colour, which marks the end at the
            // right table.
            Pen->SetColor(Detail ? clAqua : clPurple);
            Canvas->MoveTo(P[2].X, P[2].Y);
            Canvas->LineTo(P[3].X, P[3].Y);
            // Sets the barbs back from the tip towards P[2]. With P[2].X = 290 and P[3].X = 300
            // they start at x 295, five above and five below the row, and meet at 300; on a
            // reversed line from 145 to 135 they start at 140.
            const Integer DX = P[2].X < P[3].X ? ArrowSize : -ArrowSize;
            Canvas->MoveTo(P[2].X + DX, P[2].Y + ArrowSize);
            Canvas->LineTo(P[3].X, P[3].Y);
            Canvas->MoveTo(P[2].X + DX, P[2].Y - ArrowSize);
            Canvas->LineTo(P[3].X, P[3].Y);
            // Colour and width go back before the next pair, otherwise one selected pair would
            // thicken all that follow.
            Pen->SetColor(Detail ? clBlue : Saved);
            Pen->SetWidth(1);
        }
        Pen->SetColor(Saved);
    }
}

TnpqJoinField* TnpqJoinsEditor::HitTest(Integer X, Integer Y) {
    if (fSchema == nullptr) {
        return nullptr;
    }
    // Called for its effect of clearing the old selection; the result is not needed. A click on
    // empty canvas therefore leaves nothing selected.
    fSchema->GetSelectedJoin(true);
    for (Integer J = 0; J < fSchema->JoinCount(); ++J) {
        TnpqJoin* Join = fSchema->Joins(J);
        if (Join == nullptr || Join->IsDeleted) {
            continue;
        }
        for (Integer F = 0; F < Join->FieldCount(); ++F) {
            TnpqJoinField* Pair = Join->Fields(F);
            // The first hit in schema order wins where lines cross, so a click selects one pair at
            // most. The pair returned still belongs to the schema.
            if (Pair != nullptr && !Pair->IsDeleted && PairHit(Pair->JoinPoints, X, Y)) {
                Pair->IsSelected = true;
                return Pair;
            }
        }
    }
    return nullptr;
}

// Selects before the menu opens, so that its edit and remove commands act on the pair under the
// pointer.
void TnpqJoinsEditor::JoinsMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    if (fSchema == nullptr) {
        return;
    }
    HitTest(X, Y);
    Invalidate();
    if (Button == mbRight) {
        ShowPopupMenu(this, X, Y);
    }
}

// Depends on the press before it having selected the pair. Passing false keeps a double click on
// empty canvas silent.
void TnpqJoinsEditor::JoinsDblClick(TObject*) {
    ShowJoinsEditor(false);
}

// X and Y are relative to the sender. For a list they are taken from its viewport, the widget that
// receives a list's mouse events in Qt. A sender that yields no widget has its coordinates used as
// screen coordinates.
void TnpqJoinsEditor::ShowPopupMenu(TObject* Sender, Integer X, Integer Y) {
    QWidget* From = nullptr;
    if (auto* List = dynamic_cast<TListBox*>(Sender)) {
        From = List->ListWidget()->viewport();
    } else if (auto* Control = dynamic_cast<TControl*>(Sender)) {
        From = Control->Widget();
    }
    QPoint At(X, Y);
    if (From != nullptr) {
        At = From->mapToGlobal(At);
    }
    LastPopupPoint = TPoint(At.x(), At.y());
    popMenu->Popup(At.x(), At.y());
}

bool TnpqJoinsEditor::RemoveJoin() {
    if (fSchema == nullptr) {
        return false;
    }
    // X is the index of the join in the schema and Y that of the pair within the join; -1 means
    // nothing is selected.
    const TPoint Selected = fSchema->GetSelectedJoin(false);
    if (Selected.X == -1 || Selected.Y == -1) {
        Inform(QStringLiteral("Selecionar uma junção para remover"));
        return false;
    }
    if (!Confirm(QStringLiteral("Remover a junção selecionada?"))) {
        return false;
    }
    // Takes out the selected field pair, not necessarily the whole join. CalcJoins then clears the
    // selection and repaints.
    fSchema->Joins(Selected.X)->RemoveJoinField(Selected.Y);
    CalcJoins();
    IsChanged = true;
    return true;
}

bool TnpqJoinsEditor::RemoveTable() {
    if (fSchema == nullptr) {
        return false;
    }
    TnpqTableForm* Form = GetSelectedTableForm();
    if (Form == nullptr) {
        Inform(QStringLiteral("Selecionar uma tabela para remover"));
        return false;
    }
    // Closing runs the FormCloseQuery and FormClose handlers attached in AddTable, and Removed
    // tells how it ended. The window is read after Close returns, so those handlers must not free
    // it at once.
    Form->Close();
    return Form->Removed;
}

void TnpqJoinsEditor::ShowJoinsEditor(bool bShowMessage) {
    if (fSchema == nullptr) {
        return;
    }
    const TPoint Selected = fSchema->GetSelectedJoin(false);
    if (Selected.X == -1 || Selected.Y == -1) {
        if (bShowMessage) {
            Inform(QStringLiteral("Selecionar uma junção para editar"));
        }
        return;
    }
    TnpqJoin* Join = fSchema->Joins(Selected.X);
    TnpqJoinField* Pair = Join->Fields(Selected.Y);
    // Made on first use, owned by the editor and reused, so every control is filled again on each
    // call.
    if (fJoinForm == nullptr) {
        fJoinForm = new TfrmnpqJoin(this);
    }
    TfrmnpqJoin* Dlg = fJoinForm;
    const QString& Left = Join->LeftTableAlias();
    const QString& Right = Join->RightTableAlias();
    Dlg->labLeftTable->SetCaption(Left);
    Dlg->labLeftField->SetCaption(Pair->LeftFieldAlias());
    // The combo's items must stand in the order of the TnpqJoinOper values, since the index is
    // cast in both directions.
    Dlg->cmbJoinOper->SetItemIndex(static_cast<Integer>(Pair->JoinOper()));
    Dlg->labRightTable->SetCaption(Right);
    Dlg->labRightField->SetCaption(Pair->RightFieldAlias());
    Dlg->EditIndex->SetText(QString::number(Selected.X));
    Dlg->EditParam->SetText(Join->ParamForIgnored());
    Dlg->JoinType = Join->JoinType();
    const auto Caption = [](const QString& A, const QString& B) {
        return QStringLiteral("Retorna todos os registros de \"%1\" E só registros iguais de \"%2\"").arg(A, B);
    };
    Dlg->labLeftJoin->SetCaption(Caption(Left, Right));
    Dlg->labRightJoin->SetCaption(Caption(Right, Left));
    if (fIsDataModel) {
        Dlg->cboxLinkDetail->SetChecked(Join->RightTableDetail());
    }
    if (Dlg->ShowModal() != mrOk) {
        return;
    }
    // Every value is checked before any is written.
    bool Ok = false;
    Integer NewIndex = Dlg->EditIndex->Text().trimmed().toInt(&Ok);
    // Blank or non-numeric text becomes -1, which means leave the join where it is, as any
    // negative number does.
    if (!Ok) {
        NewIndex = -1;
    }
    // With three joins, 2 is the highest index accepted; 3 is refused here with nothing written
    // yet.
    if (NewIndex >= 0 && NewIndex != Selected.X && NewIndex >= fSchema->JoinCount()) {
        npqUtil::ShowMessageDlg(QStringLiteral("Erro: Índice da Junção [%1] não existe").arg(NewIndex), mtError,
                                TMsgDlgButtons{mbOK});
        return;
    }
    Join->SetJoinType(Dlg->JoinType);
    if (fIsDataModel) {
        Join->SetRightTableDetail(Dlg->cboxLinkDetail->Checked());
    }
    const Integer Oper = Dlg->cmbJoinOper->ItemIndex();
    // With no operator chosen the index is -1, and the pair keeps the one it has.
    if (Oper >= 0) {
        Pair->SetJoinOper(static_cast<TnpqJoinOper>(Oper));
    }
    if (NewIndex >= 0 && NewIndex != Selected.X) {
        // Join is used again right after this, so MoveJoin must change only the order and keep the
        // object itself alive.
        fSchema->MoveJoin(Selected.X, NewIndex);
    }
    Join->SetParamForIgnored(Dlg->EditParam->Text());
    IsChanged = true;
    // The windows have not moved, so a repaint is enough, and the edited pair stays selected.
    Invalidate();
}

void TnpqJoinsEditor::ShowFieldsEditor() {
    if (!fIsDataModel || fSchema == nullptr) {
        return;
    }
    TnpqTableForm* Form = GetSelectedTableForm();
    if (Form == nullptr) {
        Inform(QStringLiteral("Selecionar uma tabela para editar campos"));
        return;
    }
    if (fFieldForm == nullptr) {
        fFieldForm = new TfrmnpqField(this);
    }
    // The reused dialog is pointed at the selected window's table and list before LoadFields fills
    // it.
    fFieldForm->TableIndex = Form->TableIndex();
    fFieldForm->TableList = Form->lstTable;
    fFieldForm->LoadFields();
    fFieldForm->ShowModal();
    // Set whatever way the dialog was closed, as its result is not looked at.
    IsChanged = true;
}

void TnpqJoinsEditor::ShowRenameEditor() {
    if (fSchema == nullptr) {
        return;
    }
    TnpqTableForm* Form = GetSelectedTableForm();
    if (Form == nullptr) {
        Inform(QStringLiteral("Selecionar uma tabela para mencionar novamente"));
        return;
    }
    if (fIsDataModel) {
        ShowRenameDataModel(Form);
    } else {
        ShowRenameQuery(Form);
    }
}

void TnpqJoinsEditor::ShowRenameQuery(TnpqTableForm* Form) {
    QString Value = Form->Caption();
    if (!npqUtil::InputQueryBox(QStringLiteral("Renomear Tabela"), QStringLiteral("Digite o novo nome da tabela "),
                                Value)) {
        return;
    }
    // Copied before the caption changes, since the event has to carry both names. The event fires
    // only once the schema has accepted the new alias, and while the window still shows the old
    // one.
    const QString Old = Form->Caption();
    if (fSchema->RenameTable(Form->TableIndex(), Value)) {
        OnRenameTable(this, Old, Value);
        Form->SetCaption(Value);
        IsChanged = true;
    }
}

void TnpqJoinsEditor::ShowRenameDataModel(TnpqTableForm* Form) {
    TnpqTable* Table = Form->Table();
    if (Table == nullptr) {
        return;
    }
    // Unlike the join and field dialogs, this one is made for each call and freed on return.
    std::unique_ptr<TfrmnpqRename> Dlg(new TfrmnpqRename(this));
    Dlg->txtTableAlias->SetText(Table->TableAlias());
    Dlg->txtTableName->SetText(Table->TableName());
    Dlg->txtDatabase->SetText(Table->DatabaseName());
    Dlg->txtIndex->SetText(QString::number(Form->TableIndex()));
    Dlg->txtTableIndex->SetText(Table->TableIndex());
    Dlg->txtNumFldPK->SetText(QString::number(Table->NumFldPK()));
    Dlg->rgrType->SetItemIndex(static_cast<Integer>(Table->TableType()));
    Dlg->cboxReplace->SetChecked(Table->Replace());
    Dlg->cboxRemote->SetChecked(Table->IsRemote());
    Dlg->cboxMemory->SetChecked(Table->InMemory());
    if (Dlg->ShowModal() != mrOk) {
        return;
    }
    const QString Alias = Dlg->txtTableAlias->Text();
    const QString Name = Dlg->txtTableName->Text();
    const QString Database = Dlg->txtDatabase->Text();
    bool Ok = false;
    Integer NewIndex = Dlg->txtIndex->Text().trimmed().toInt(&Ok);
    if (!Ok) {
        NewIndex = -1;
    }
    // Every text is checked on a scratch table before the table changes.
    QString Error = Refusal([&] {
        TnpqDataModelTable Probe;
        Probe.SetTableName(Name);
        Probe.SetDatabaseName(Database);
        rtl::StrToInt(Dlg->txtNumFldPK->Text());
    });
    if (Error.isEmpty()) {
        const bool Old = fSchema->ShowError;
        fSchema->ShowError = false;
        const Integer Other = fSchema->GetTableAliasIndex(Alias);
        fSchema->ShowError = Old;
        // Finding this same table is no conflict, so the alias can be kept as it is.
        if (Other != -1 && Other != Form->TableIndex()) {
            Error = QStringLiteral("Erro: Apelido de tabela [%1] já existe").arg(Alias);
        } else if (NewIndex >= fSchema->TableCount()) {
            Error = QStringLiteral("Erro: Índice de tabela [%1] não existe").arg(NewIndex);
        }
    }
    if (!Error.isEmpty()) {
        npqUtil::ShowMessageDlg(Error, mtError, TMsgDlgButtons{mbOK});
        return;
    }
    // Goes first among the writes because it can still refuse, and then nothing else has been
    // changed.
    if (!fSchema->RenameTable(Form->TableIndex(), Alias)) {
        return;
    }
    Form->SetCaption(Alias);
    Table->SetTableName(Name);
    Table->SetDatabaseName(Database);
    Table->SetTableIndex(Dlg->txtTableIndex->Text());
    Table->SetNumFldPK(static_cast<SmallInt>(rtl::StrToInt(Dlg->txtNumFldPK->Text())));
    // With no type chosen the index is -1, which becomes the first type.
    Table->SetTableType(static_cast<TnpqTableType>(std::max<Integer>(0, Dlg->rgrType->ItemIndex())));
    Table->SetReplace(Dlg->cboxReplace->Checked());
    Table->SetIsRemote(Dlg->cboxRemote->Checked());
    Table->SetInMemory(Dlg->cboxMemory->Checked());
    if (NewIndex >= 0 && NewIndex != Form->TableIndex()) {
        fSchema->MoveTable(Form->TableIndex(), NewIndex);
        // A move can shift the positions of other tables, so each window looks its index up again
        // by caption. The caption of the renamed window was set above, before this search, or its
        // table would not be found.
        for (int I = 0; I < ComponentCount(); ++I) {
            if (auto* Each = dynamic_cast<TnpqTableForm*>(Components(I))) {
                const bool OldError = fSchema->ShowError;
                fSchema->ShowError = false;
                const Integer At = fSchema->GetTableAliasIndex(Each->Caption());
                fSchema->ShowError = OldError;
                if (At != -1) {
                    Each->SetTableIndex(At);
                }
            }
        }
    }
    IsChanged = true;
}

// Does nothing for a blank name, an alias without a window or a field not in the list.
void TnpqJoinsEditor::UpdateFieldStatus(const QString& sTableAlias, const QString& sFieldAlias, bool IsActive) {
    if (npqUtil::IsBlank(sTableAlias) || npqUtil::IsBlank(sFieldAlias)) {
        return;
    }
    TnpqTableForm* Form = GetTableForm(sTableAlias);
    if (Form == nullptr) {
        return;
    }
    const Integer Row = Form->lstTable->Items()->IndexOf(sFieldAlias);
    // Row 0 is \"*\" and has no flag. The third field is at row 3 and sets FieldStatus[2]; rows
    // beyond 255 have no place in the string and are left out.
    if (Row >= 1 && Row <= 255 && Row <= Form->FieldStatus.size()) {
        Form->FieldStatus[Row - 1] = IsActive ? QLatin1Char('1') : QLatin1Char('0');
        Form->lstTable->ListWidget()->viewport()->update();
    }
}

// Hiding keeps the window for the next show, while closing gives it up, so a later show builds a
// new one.
void TnpqJoinsEditor::SetAddTableStatus(TnpqDialogStatus Value) {
    switch (Value) {
        case npqDialogShow:
            ShowAddTable();
            break;
        case npqDialogHide:
            if (fAddTableForm != nullptr) {
                fAddTableForm->Hide();
            }
            break;
        case npqDialogClose:
            if (fAddTableForm != nullptr) {
                TfrmnpqAddTable* Form = fAddTableForm;
                // Forgotten before Close runs, so a further close request arriving during it finds
                // no window and does not close it twice.
                fAddTableForm = nullptr;
                if (!Form->IsClosing) {
                    Form->IsClosing = true;
                    Form->Close();
                }
            }
            break;
    }
    fAddTableStatus = Value;
}

// Refills the lists on each call, so tables added to the model since the last show appear.
void TnpqJoinsEditor::ShowAddTable() {
    if (fDataModel == nullptr) {
        return;
    }
    if (fAddTableForm == nullptr) {
        fAddTableForm = new TfrmnpqAddTable(this);
    }
    TfrmnpqAddTable* Form = fAddTableForm;
    TStrings* Databases = Form->cmbDatabase->Items();
    Databases->Clear();
    if (fIsDataModel) {
        fDataModel->GetDatabaseNames(Databases);
        // A single database is selected for the user. The click handler is then called directly,
        // whether or not a row was selected.
        if (Databases->Count() == 1) {
            Form->cmbDatabase->SetItemIndex(0);
        }
        Form->cmbDatabaseClick(Form->cmbDatabase);
    } else {
        // A query takes its tables from one data model, so the database list holds just that
        // model's name, or a default text if it has none.
        Databases->Add(npqUtil::IsBlank(fDataModel->ModelName) ? QStringLiteral("Modelo de Dados")
                                                               : fDataModel->ModelName);
        Form->cmbDatabase->SetItemIndex(0);
        TStringList Tables;
        fDataModel->ListTables(&Tables, false, false);
        Tables.Sort();
        Form->lstTables->Items()->Assign(Tables);
    }
    // Centred on the form holding the canvas (the screen without one).
    const TControl* Active = rtl::GetParentForm(this);
    const Integer ActiveWidth = Active != nullptr ? Active->Width() : rtl::Screen().Width();
    const Integer ActiveHeight = Active != nullptr ? Active->Height() : rtl::Screen().Height();
    Form->SetTop(ActiveHeight / 2 - Form->Height());
    Form->SetLeft(ActiveWidth / 2 - Form->Width() / 2);
    Form->Show();
    // The window may already be open behind others, and this brings it to the front.
    if (QWidget* W = Form->Widget()) {
        W->raise();
    }
}

// Accepts only drags from the add-table window's own list; DragDropEvent repeats the test on the
// drop.
void TnpqJoinsEditor::JoinsDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
    Accept = fAddTableForm != nullptr && Source == fAddTableForm->lstTables;
}

void TnpqJoinsEditor::DragDropEvent(TObject*, TObject* Source, Integer X, Integer Y) {
    if (fDataModel == nullptr || fSchema == nullptr || fAddTableForm == nullptr ||
        Source != fAddTableForm->lstTables) {
        return;
    }
    // Ends the drag before the question below can open a modal dialog.
    if (rtl::Dragging()) {
        rtl::CancelDrag();
    }
    TListBox* List = fAddTableForm->lstTables;
    const Integer Item = List->ItemIndex();
    if (Item < 0 || Item >= List->Items()->Count()) {
        return;
    }
    const QString Name = List->Items()->Strings(Item);
    // In data-model mode the table joins the model first and AddTable then only shows it by alias.
    // AddTable looks that alias up in fSchema, so the schema has to be the data model itself here.
    // In query mode AddTable creates the table in the query. Either way the drop point becomes the
    // window's top left corner and the zeros ask for the default size.
    if (fIsDataModel) {
        const bool Old = fDataModel->ShowError;
        // A name not yet in the model is the normal case here, so ShowError is off for the lookup
        // and restored after it.
        fDataModel->ShowError = false;
        const Integer Existing = fDataModel->GetTableNameIndex(Name);
        fDataModel->ShowError = Old;
        if (Existing != -1 &&
            !Confirm(QStringLiteral("A tabela [%1] já existe no Modelo de Dados. \r\n\r\nAdicionar outra instância?")
                         .arg(Name))) {
            return;
        }
        const Integer DbIndex = fAddTableForm->cmbDatabase->ItemIndex();
        const QString Database =
            DbIndex >= 0 ? fAddTableForm->cmbDatabase->Items()->Strings(DbIndex) : QString();
        const Integer T = fDataModel->AddTable(Database, Name);
        if (T != -1) {
            // Uses the alias, not the name, because a second instance of a table shares its name
            // with the first.
            AddTable(fDataModel->Tables(T)->TableAlias(), false, X, Y, 0, 0);
            IsChanged = true;
        }
    } else {
        AddTable(Name, true, X, Y, 0, 0);
        IsChanged = true;
    }
}

void TnpqJoinsEditor::MenuAddTable(TObject*) {
    SetAddTableStatus(npqDialogShow);
}

void TnpqJoinsEditor::MenuRemoveTable(TObject*) {
    RemoveTable();
}

void TnpqJoinsEditor::MenuRenameTable(TObject*) {
    ShowRenameEditor();
}

void TnpqJoinsEditor::MenuEditJoin(TObject*) {
    // True, so that choosing the command with no join selected tells the user to select one.
    ShowJoinsEditor(true);
}

void TnpqJoinsEditor::MenuRemoveJoin(TObject*) {
    RemoveJoin();
}

void TnpqJoinsEditor::MenuEditFields(TObject*) {
    ShowFieldsEditor();
}

void TnpqJoinsEditor::MenuHelp(TObject*) {
    if (fDataModel != nullptr) {
        fDataModel->ShowHelp(npqHelpQuery, 1016);
    }
}
