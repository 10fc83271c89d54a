/*
 * Lets a descendant paint the rows of a QListWidget through a canvas and reports changes of the
 * first visible row. A delegate receives each paint request, lends the painter to the list's
 * canvas, presets font and brush for the row's state and calls the virtual drawing method. The
 * last reported top row is shared by the scroll bar handler and the setter, so one move is told
 * once.
 */
#include "platform/widgets/OwnerDrawList.h"

#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"

// Hands each row to the list's DrawItem.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    TOwnerDrawDelegate(TOwnerDrawListBox* List, QObject* Parent) : QStyledItemDelegate(Parent), FList(List) {}
    // The delegate is a child of the list widget and may live on after the control; without a
    // list, paint does nothing.
    void Detach() { FList = nullptr; }

    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
        if (FList == nullptr) {
            return;
        }
        const QRect R = Option.rect;
        TOwnerDrawState State;
        if (Option.state & QStyle::State_Selected) {
            State += TOwnerDrawState{odSelected};
        }
        if (Option.state & QStyle::State_HasFocus) {
            State += TOwnerDrawState{odFocused};
        }
        TCanvas* Canvas = FList->FCanvas.get();
        Painter->save();
        Canvas->SetPainter(Painter);
        // Assign copies the whole font, so the state's text colour has to be set after it.
        Canvas->Font()->Assign(FList->Font());
        const bool Selected = State.Contains(odSelected);
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(Selected ? clHighlight : FList->Color());
        Canvas->Font()->SetColor(Selected ? clHighlightText : FList->Font()->Color());
        // Undoes the setup on every way out, an exception included: the canvas lets go of the
        // painter before the painter's state is restored.
        struct TRelease {
            TCanvas* Canvas;
            QPainter* Painter;
            ~TRelease() {
                Canvas->SetPainter(nullptr);
                Painter->restore();
            }
        } Release{Canvas, Painter};
        rtl::GuardEvent(FList, [&] {
            // QRect's right and bottom are the last pixels inside, TRect's are one past them. A
            // row at 0,16 of 100 by 16 ends at 99,31 and is passed as 0,16,100,32.
            FList->DrawItem(Index.row(), TRect(R.left(), R.top(), R.right() + 1, R.bottom() + 1), State);
        });
    }

private:
    TOwnerDrawListBox* FList;
};

TARNEX_IMPLEMENT_CLASS(TOwnerDrawListBox) {}

TOwnerDrawListBox::TOwnerDrawListBox(TComponent* AOwner)
    : TListBox(AOwner), FCanvas(std::make_unique<TCanvas>()) {
    QListWidget* L = ListWidget();
    L->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FDelegate = new TOwnerDrawDelegate(this, L);
    L->setItemDelegate(FDelegate);
    QObject::connect(L->verticalScrollBar(), &QScrollBar::valueChanged, L, [this](int) {
        const Integer Top = TopIndex();
        // A scroll can leave the first row unchanged, and then nothing is told.
        if (Top != FLastTop) {
            FLastTop = Top;
            rtl::GuardEvent(this, [this] { TopIndexChanged(); });
        }
    });
    SetItemHeight(16);
}

TOwnerDrawListBox::~TOwnerDrawListBox() {
    if (FDelegate != nullptr) {
        FDelegate->Detach();
    }
}

Integer TOwnerDrawListBox::TopIndex() const {
    QListWidget* L = ListWidget();
    if (L->count() == 0) {
        return 0;
    }
    // Asks for the row under a point just inside the viewport's corner. If none is there, the
    // scroll bar's value serves, as it counts rows in per-item mode.
    const QModelIndex Index = L->indexAt(QPoint(1, 1));
    if (Index.isValid()) {
        return Index.row();
    }
    return std::clamp<Integer>(L->verticalScrollBar()->value(), 0, L->count() - 1);
}

void TOwnerDrawListBox::SetTopIndex(Integer Value) {
    QListWidget* L = ListWidget();
    if (L->count() == 0) {
        return;
    }
    const Integer Row = std::clamp<Integer>(Value, 0, L->count() - 1);
    L->scrollToItem(L->item(Row), QAbstractItemView::PositionAtTop);
    // Reads back the row really reached: near the end the list stops once its last row shows, so
    // asking for 9 of 10 rows with 4 in view gives 6. The scroll handler may already have told the
    // change, in which case FLastTop equals Top here.
    const Integer Top = TopIndex();
    if (Top != FLastTop) {
        FLastTop = Top;
        TopIndexChanged();
    }
}

void TOwnerDrawListBox::SetCanvas(std::unique_ptr<TCanvas> Value) {
    if (Value != nullptr) {
        // The old canvas is destroyed here, so a pointer taken from Canvas() earlier is no longer
        // valid.
        FCanvas = std::move(Value);
    }
}

void TOwnerDrawListBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState) {
    FCanvas->FillRect(Rect);
    FCanvas->TextOut(Rect.Left + 2, Rect.Top, Items()->Strings(Index));
}

void TOwnerDrawListBox::TopIndexChanged() {
    OnTopIndexChange(this);
}

void TOwnerDrawListBox::Invalidate() {
    ListWidget()->viewport()->update();
}
