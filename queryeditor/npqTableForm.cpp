/*
 * Presents one schema table as a window with a field list, and turns the user's mouse and key
 * actions on it into changes of the schema. The window holds a table index rather than a pointer,
 * and reaches the table through the canvas that owns it. Moves, resizes, removals and completed
 * drops change the schema first, then have the canvas recalculate its joins and mark itself
 * changed. The list reports scrolling through an event, so that the joins can be recalculated for
 * the new top row.
 */
#include "queryeditor/npqTableForm.h"

#include <QImage>

#include "platform/os/Keys.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Drag.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"

namespace {
// A glyph of the program's bitmaps, its empty pixels transparent.
std::unique_ptr<TBitmap> LoadGlyph(const char* Name) {
    // A resource that fails to load leaves the bitmap empty, so callers get a valid pointer in
    // either case.
    auto Glyph = std::make_unique<TBitmap>();
    const QImage Image(QStringLiteral(":/TnpqBitmap/") + QLatin1String(Name));
    if (!Image.isNull()) {
        Glyph->AssignImage(Image.convertToFormat(QImage::Format_ARGB32));
        Glyph->SetTransparent(true);
    }
    return Glyph;
}

// Work with Owner's ShowError off: its lookups answer -1 rather than raise. Restored on the way out.
template <class T, class F>
auto Quietly(T* Owner, F Work) {
    // The old flag is read before it is switched off and put back by the destructor, so it is
    // restored even when Work throws. Nested calls on the same owner unwind correctly.
    struct TRestore {
        T* Owner;
        bool Old;
        ~TRestore() { Owner->ShowError = Old; }
    } Restore{Owner, Owner->ShowError};
    Owner->ShowError = false;
    return Work();
}
}  // namespace

// --- TnpqTableList ------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqTableList) {}

TnpqTableList::TnpqTableList(TComponent* AOwner)
    : TOwnerDrawListBox(AOwner),
      fActive1(LoadGlyph("npq_TABLELIST_ACTIVE1")),
      fActive2(LoadGlyph("npq_TABLELIST_ACTIVE2")),
      fStar1(LoadGlyph("npq_TABLELIST_STAR1")),
      fStar2(LoadGlyph("npq_TABLELIST_STAR2")) {
    // A drag starts only through the BeginDrag call in lstTableMouseDown, which leaves the right
    // button free for the popup menu.
    SetDragMode(dmManual);
}

TnpqTableList::~TnpqTableList() = default;

TnpqTableForm* TnpqTableList::Form() const {
    return dynamic_cast<TnpqTableForm*>(Owner());
}

void TnpqTableList::Click() {
    TOwnerDrawListBox::Click();
    CheckTopChanged();
}

void TnpqTableList::CheckTopChanged() {
    const Integer Top = TopIndex();
    if (Top != fLastIndex) {
        // Stored before the event fires, so a handler that leads back here finds no difference and
        // does not fire it again. Click and TopIndexChanged both end up here, and one scroll is
        // reported once.
        fLastIndex = Top;
        OnTopChanged(this);
    }
}

void TnpqTableList::TopIndexChanged() {
    TOwnerDrawListBox::TopIndexChanged();
    CheckTopChanged();
}

TFontStyles TnpqTableList::RowStyle(Integer Index) const {
    TnpqTableForm* Win = Form();
    TnpqTable* T = Win != nullptr ? Win->Table() : nullptr;
    // Row 0 is the "*" entry, which has no field behind it and stays plain.
    if (Index <= 0 || Index >= Items()->Count() || T == nullptr) {
        return {};
    }
    // The row's own field, found by its alias, for both marks.
    const TnpqField* F = T->FieldByAlias(Items()->Strings(Index));
    TFontStyles Style;
    if (F != nullptr && F->IsKey()) {
        Style += TFontStyles{fsBold};
    }
    if (F != nullptr && !F->GetIsPersistent()) {
        Style += TFontStyles{fsItalic};
    }
    return Style;
}

void TnpqTableList::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
    TCanvas* C = Canvas();
    C->FillRect(Rect);
    C->Font()->SetStyle(RowStyle(Index));
    const bool Selected = State.Contains(odSelected);
    if (Index == 0) {
        C->Draw(Rect.Left + 12, Rect.Top + 4, Selected ? fStar2.get() : fStar1.get());
        return;
    }
    C->TextOut(Rect.Left + 12, Rect.Top, Items()->Strings(Index));
    TnpqTableForm* Win = Form();
    // Row numbers count from 1 here and string positions from 0, so row 3 reads FieldStatus[2].
    // The size test guards against a status string shorter than the list.
    if (Win != nullptr && Index <= 255 && Index < Items()->Count() && Index <= Win->FieldStatus.size() &&
        Win->FieldStatus[Index - 1] != QLatin1Char('0')) {
        C->Draw(Rect.Left + 2, Rect.Top + 1, Selected ? fActive2.get() : fActive1.get());
    }
}

// --- TnpqTableForm ------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqTableForm) {}

TnpqTableForm::TnpqTableForm(TComponent* AOwner) : TChildForm(AOwner), FieldStatus(255, QLatin1Char('0')) {}

TnpqTableForm::~TnpqTableForm() {
    // The handlers are dropped while the object is still whole. An event raised later, during base
    // class destruction, would otherwise reach methods of a form whose own members are already
    // gone.
    OnMove.Clear();
    OnResize.Clear();
    OnClose.Clear();
    OnCloseQuery.Clear();
    if (lstTable != nullptr) {
        lstTable->OnExit.Clear();
        lstTable->OnTopChanged.Clear();
        lstTable->OnMouseDown.Clear();
        lstTable->OnDblClick.Clear();
        lstTable->OnDragOver.Clear();
        lstTable->OnDragDrop.Clear();
        lstTable->OnKeyDown.Clear();
    }
}

void TnpqTableForm::SetTableIndex(Integer Value) {
    FTableIndex = Value;
    SetHint(QStringLiteral("Índice: %1").arg(Value));
}

TnpqJoinsEditor* TnpqTableForm::JoinsEditor() const {
    return dynamic_cast<TnpqJoinsEditor*>(Owner());
}

// Looked up on every call, so the answer follows the current FTableIndex. The initial -1 and an
// index past the schema's tables both give nullptr, which callers must test.
TnpqTable* TnpqTableForm::Table() const {
    TnpqJoinsEditor* Joins = JoinsEditor();
    if (Joins == nullptr || Joins->Schema() == nullptr) {
        return nullptr;
    }
    TnpqSchema* Schema = Joins->Schema();
    if (FTableIndex < 0 || FTableIndex >= Schema->TableCount()) {
        return nullptr;
    }
    return Schema->Tables(FTableIndex);
}

void TnpqTableForm::FormResize(TObject*) {
    TnpqJoinsEditor* Joins = JoinsEditor();
    TnpqTable* T = Table();
    if (!Ready || Joins == nullptr || T == nullptr) {
        return;
    }
    T->SetWidth(Width());
    T->SetHeight(Height());
    Joins->CalcJoins();
    Joins->IsChanged = true;
}

void TnpqTableForm::FormMove(TObject*) {
    TnpqJoinsEditor* Joins = JoinsEditor();
    TnpqTable* T = Table();
    if (!Ready || Joins == nullptr || T == nullptr) {
        return;
    }
    // Window positions are relative to the visible part of the canvas, so the scroll offset is
    // added before storing. A window at Top 40 on a canvas scrolled by 100 is stored at 140.
    T->SetTop(Top() + Joins->VertScrollBar()->Position());
    T->SetLeft(Left() + Joins->HorzScrollBar()->Position());
    Joins->CalcJoins();
    Joins->IsChanged = true;
}

void TnpqTableForm::FormCloseQuery(TObject*, bool& CanClose) {
    TnpqJoinsEditor* Joins = JoinsEditor();
    // Refused by default: a missing canvas, a "no" or a failed removal all return with the window
    // still open.
    CanClose = false;
    if (Joins == nullptr || Joins->Schema() == nullptr) {
        return;
    }
    if (npqUtil::ShowMessageDlgFmt(QStringLiteral("Apagar a tabela [%s] ?"), {Caption()}, mtConfirmation,
                                   TMsgDlgButtons{mbYes, mbNo}) != mrYes) {
        return;
    }
    if (!Joins->Schema()->RemoveTable(Caption())) {
        return;
    }
    Removed = true;
    CanClose = true;
    // Runs after RemoveTable, so the joins are worked out without the removed table. The window
    // itself still exists when OnDeleteTable receives it.
    Joins->CalcJoins();
    Joins->IsChanged = true;
    Joins->OnDeleteTable(this);
}

void TnpqTableForm::FormClose(TObject*, TCloseAction& Action) {
    // Closing destroys the window, so pointers to it must not be used afterwards.
    Action = caFree;
}

void TnpqTableForm::lstTableExit(TObject*) {
    // lstTableDragDrop reads the dragged row from the source list's ItemIndex, so a list whose
    // selection was cleared here has nothing to drop.
    lstTable->SetItemIndex(-1);
}

void TnpqTableForm::lstTableTopChanged(TObject*) {
    if (TnpqJoinsEditor* Joins = JoinsEditor()) {
        Joins->CalcJoins();
    }
}

void TnpqTableForm::lstTableMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    BringToFront();
    if (Button == mbLeft) {
        lstTable->BeginDrag(false);
        return;
    }
    if (Button != mbRight) {
        return;
    }
    lstTable->SetFocus();
    lstTable->SetItemIndex(lstTable->ItemAtPos(TPoint(X, Y), false));
    if (TnpqJoinsEditor* Joins = JoinsEditor()) {
        Joins->ShowPopupMenu(lstTable, X, Y);
    }
}

void TnpqTableForm::lstTableDblClick(TObject*) {
    // The first press of a double click has already called BeginDrag, so that drag is ended before
    // the field is passed on.
    if (rtl::Dragging()) {
        rtl::CancelDrag();
    }
    TnpqJoinsEditor* Joins = JoinsEditor();
    if (Joins != nullptr && !Joins->IsDataModel()) {
        Joins->OnDblClickField(lstTable);
    }
}

void TnpqTableForm::lstTableDragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
    Accept = dynamic_cast<TnpqTableList*>(Source) != nullptr;
}

void TnpqTableForm::lstTableDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y) {
    if (rtl::Dragging()) {
        rtl::CancelDrag();
    }
    auto* Target = dynamic_cast<TnpqTableList*>(Sender);
    auto* Dragged = dynamic_cast<TnpqTableList*>(Source);
    if (Target == nullptr || Dragged == nullptr || Target == Dragged) {
        return;
    }
    auto* FromForm = dynamic_cast<TnpqTableForm*>(Dragged->Owner());
    TnpqJoinsEditor* Joins = JoinsEditor();
    if (FromForm == nullptr || Joins == nullptr || Joins->Schema() == nullptr) {
        return;
    }
    TnpqSchema* Schema = Joins->Schema();
    const QString A = npqNames::Cut(FromForm->Caption());
    const QString B = npqNames::Cut(Caption());
    const Integer Row = Target->ItemAtPos(TPoint(X, Y), false);
    const Integer From = Dragged->ItemIndex();
    // Row 0 on either side is "*", which cannot form a field pair. The upper bounds reject a drop
    // below the last row and a stale source index.
    if (Row <= 0 || Row >= Target->Items()->Count() || From <= 0 || From >= Dragged->Items()->Count()) {
        return;
    }
    Target->SetItemIndex(Row);

    const Integer J = Quietly(Schema, [&] {
        // An existing join between the two tables is reused, so dropping a second field pair
        // extends it instead of adding another join.
        const Integer Found = Schema->GetJoinIndex(A, B);
        return Found != -1 ? Found : Schema->AddJoin(A, npqJoinInner, B, 0, QString());
    });
    if (J == -1) {
        return;
    }
    TnpqJoin* Join = Schema->Joins(J);
    // The join found may run from B to A. It is turned so that A is on the left, because the field
    // lookup and AddField below pass A's field first.
    if (Join->LeftTableAlias().compare(A, Qt::CaseInsensitive) != 0) {
        Join->TurnAround();
    }
    Schema->ValidTableDetail(A);
    Schema->ValidTableDetail(B);

    const QString FA = Dragged->Items()->Strings(From);
    const QString FB = Target->Items()->Strings(Row);
    // Only a pair not yet in the join is added, so repeating the same drop does not duplicate it.
    const Integer F = Quietly(Join, [&] { return Join->GetFieldIndex(FA, FB); });
    if (F == -1) {
        Join->AddField(FA, npqJoinEqual, FB);
    }
    Joins->CalcJoins();
    Joins->IsChanged = true;
}

void TnpqTableForm::lstTableKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_DELETE) {
        // Cleared before closing, so the key counts as handled whatever the user answers to the
        // question.
        Key = 0;
        Close();
    }
}
