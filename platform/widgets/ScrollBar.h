#pragma once
// The platform's scroll bar, over Qt's. Horizontal, 121 x 17, range 0..100, steps 1.
//
//   auto* Bar = new TScrollBar(Form);
//   Bar->SetParent(Form);
//   Bar->SetKind(sbVertical);                 // swaps width and height (not while loading)
//   Bar->OnScroll = MakeEvent(this, &TFrm::BarScroll);
//
// Setting Position or Max fires no OnScroll; the user's moves fire OnScroll with the code of the
// move, then scEndScroll when it is over (thumb released). A handler may change ScrollPos.
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Controls.h"

class QScrollBar;

TARNEX_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom,
            scEndScroll)
TARNEX_ENUM(TScrollBarKind, sbHorizontal, sbVertical)

using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;

class TScrollBar : public TWinControl {
    TARNEX_CLASS(TScrollBar, TWinControl)
public:
    explicit TScrollBar(TComponent* AOwner = nullptr);
    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind Value);
    Integer Min() const;
    void SetMin(Integer Value);
    Integer Max() const;
    void SetMax(Integer Value);
    Integer Position() const;
    // Kept within Min..Max.
    void SetPosition(Integer Value);
    Integer SmallChange() const;
    void SetSmallChange(Integer Value);
    Integer LargeChange() const;
    void SetLargeChange(Integer Value);
    QScrollBar* ScrollBar() const { return FBar; }
    TScrollEvent OnScroll;

private:
    void Scrolled(TScrollCode Code);
    // Runs Change without firing OnScroll.
    template <class F>
    void Quietly(F Change) {
        FSetting = true;
        Change();
        FSetting = false;
    }
    QScrollBar* FBar;
    TScrollBarKind FKind = sbHorizontal;
    bool FSetting = false;
};
