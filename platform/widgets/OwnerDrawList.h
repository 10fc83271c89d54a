#pragma once
// TOwnerDrawListBox: a list box of fixed row height whose rows the descendant draws
// (lbOwnerDrawFixed): DrawItem paints each row on a canvas over the row's rectangle, the canvas
// brush and font set for its state. TopIndex is the first visible row; TopIndexChanged (and
// OnTopIndexChange) follows every change of it, by scrolling or by code.
//
//   class TFields : public TOwnerDrawListBox {
//       void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override;
//   };
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/StdCtrls.h"

class TCanvas;
class TOwnerDrawDelegate;

TARNEX_ENUM(TOwnerDrawStateItem, odSelected, odFocused)
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

class TOwnerDrawListBox : public TListBox {
    TARNEX_CLASS(TOwnerDrawListBox, TListBox)
public:
    explicit TOwnerDrawListBox(TComponent* AOwner = nullptr);
    ~TOwnerDrawListBox() override;

    // First visible row (0 for an empty list); setting scrolls, within the rows there are.
    Integer TopIndex() const;
    void SetTopIndex(Integer Value);

    TNotifyEvent OnTopIndexChange;
    // The row canvas: painting on it works only while DrawItem runs.
    TCanvas* Canvas() const { return FCanvas.get(); }
    // Another row canvas (a TRecordingCanvas, say); nullptr keeps the one there is.
    void SetCanvas(std::unique_ptr<TCanvas> Value);

protected:
    // Draws row Index on Canvas inside Rect. The base fills Rect and writes the row's text.
    virtual void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
    // The first visible row changed: OnTopIndexChange.
    virtual void TopIndexChanged();
    // Redraws the rows.
    void Invalidate();

private:
    friend class TOwnerDrawDelegate;
    std::unique_ptr<TCanvas> FCanvas;
    TOwnerDrawDelegate* FDelegate = nullptr;
    Integer FLastTop = 0;
};
