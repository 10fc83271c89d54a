#pragma once
// A soft drop shadow under another control: a half-transparent grey shape, blurred, a little
// larger than the control, that follows its moves, parent changes and visibility.
//
// The box is a sibling of the followed control's widget stacked right under it, transparent to
// the mouse. It is reached through IShadowBox, whose setters return the interface for chaining;
// the interface does not own the box, which its owner frees (or anyone, directly). Either side
// may go first: the box forgets a control that is freed, and stops watching it when freed itself.
// Moves made while the control's widget is off the screen reach the box when the widget shows.
//
//   TnShadowBox::New(Parent)
//       ->SetBorderHeight({5, 5, 5, 5})
//       ->SetBorderWeight(180)
//       ->SetControl(Button);
#include <QImage>
#include <QPointer>
#include <memory>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Controls.h"

class QWidget;

TARNEX_ENUM(TnBorderType, btNone, btDegrade, btSolida)
// btDegrade..btSolida.
using TBorderTypeSB = TnBorderType;

// How far the shadow reaches beyond the followed control.
struct TnBorderHeight {
    Integer Right = 0;
    Integer Top = 0;
    Integer Left = 0;
    Integer Bottom = 0;
    bool operator==(const TnBorderHeight&) const = default;
};

class IShadowBox {
public:
    // The setters store the value only: they neither move nor repaint the box.
    virtual IShadowBox* SetBorderHeight(const TnBorderHeight& Value) = 0;
    // btNone is not a shadow shape and is ignored.
    virtual IShadowBox* SetBorderType(TBorderTypeSB Value) = 0;
    // The grey level 0..255 of the shadow (painting uses the low 8 bits).
    virtual IShadowBox* SetBorderWeight(Integer Value) = 0;
    // Follows Value (nullptr: none); the box takes its parent, bounds and visibility.
    virtual void SetControl(TControl* Value) = 0;

protected:
    virtual ~IShadowBox() = default;
};

class TnShadowBox : public TControl, public IShadowBox {
    TARNEX_CLASS(TnShadowBox, TControl)
public:
    // Borders 8, 8, 8, 8, btDegrade, weight 150, following nothing.
    explicit TnShadowBox(TComponent* AOwner = nullptr);
    // Stops following, then goes.
    ~TnShadowBox() override;

    // A new box owned by AOwner.
    static IShadowBox* New(TComponent* AOwner);

    IShadowBox* SetBorderHeight(const TnBorderHeight& Value) override;
    IShadowBox* SetBorderType(TBorderTypeSB Value) override;
    IShadowBox* SetBorderWeight(Integer Value) override;
    void SetControl(TControl* Value) override;

    TControl* Control() const { return FControl; }
    const TnBorderHeight& BorderHeight() const { return FBorderHeight; }
    TBorderTypeSB BorderType() const { return FBorderType; }
    Integer BorderWeight() const { return FBorderWeight; }

    // What the box paints: a premultiplied ARGB picture of its size (null when it has no area).
    QImage ShadowImage() const;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    class TFollower;
    friend class TFollower;
    void StopFollowing();
    void ControlMoved();
    void ControlReparented();
    void ControlShownOrHidden();
    void UpdateBounds();

    TnBorderHeight FBorderHeight{8, 8, 8, 8};
    TControl* FControl = nullptr;
    QPointer<QWidget> FWatched;
    std::unique_ptr<TFollower> FFollower;
    TBorderTypeSB FBorderType = btDegrade;
    Integer FBorderWeight = 150;

    // Last picture and what it was made from.
    mutable QImage FCache;
    mutable TBorderTypeSB FCacheType = btNone;
    mutable Integer FCacheWeight = -1;
};
