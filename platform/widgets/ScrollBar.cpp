/*
 * Wraps a QScrollBar, which itself holds the range, position and steps, so the getters read them
 * back from it. Moves reach OnScroll through the bar's valueChanged signal and Scrolled. Changes
 * of range or position made in code go through Quietly, which raises FSetting so that the signal
 * handler returns at once.
 */
#include "platform/widgets/ScrollBar.h"

#include <QScrollBar>

TARNEX_IMPLEMENT_CLASS(TScrollBar) {
    P.Enum("Kind", &TScrollBar::Kind, &TScrollBar::SetKind).Default(sbHorizontal);
    P.Integer("LargeChange", &TScrollBar::LargeChange, &TScrollBar::SetLargeChange).Default(1);
    P.Integer("Max", &TScrollBar::Max, &TScrollBar::SetMax).Default(100);
    P.Integer("Min", &TScrollBar::Min, &TScrollBar::SetMin).Default(0);
    P.Integer("Position", &TScrollBar::Position, &TScrollBar::SetPosition).Default(0);
    P.Integer("SmallChange", &TScrollBar::SmallChange, &TScrollBar::SetSmallChange).Default(1);
    P.Event("OnScroll", &TScrollBar::OnScroll);
}

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    FBar = new QScrollBar(Qt::Horizontal);
    FBar->setRange(0, 100);
    FBar->setSingleStep(1);
    FBar->setPageStep(1);
    SetWidget(FBar);
    SetTabStop(true);
    SetBounds(0, 0, 121, 17);
    QObject::connect(FBar, &QScrollBar::valueChanged, FBar, [this](int) {
        if (FSetting) {
            return;
        }
        // While the thumb is held the move is unfinished, so scEndScroll waits for sliderReleased.
        // An arrow click, key or wheel step is complete in itself and reports both codes here.
        if (FBar->isSliderDown()) {
            Scrolled(scTrack);
        } else {
            Scrolled(scPosition);
            Scrolled(scEndScroll);
        }
    });
    QObject::connect(FBar, &QScrollBar::sliderReleased, FBar, [this] { Scrolled(scEndScroll); });
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (Value == FKind) {
        return;
    }
    FKind = Value;
    FBar->setOrientation(Value == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    // A stream gives the size it wants already; the platform swaps only outside loading.
    if (!ComponentState().Contains(csLoading)) {
        // Height goes in as the width and the other way round: 121 x 17 becomes 17 x 121.
        SetBounds(Left(), Top(), Height(), Width());
    }
}

Integer TScrollBar::Min() const {
    return FBar->minimum();
}

void TScrollBar::SetMin(Integer Value) {
    // Qt moves a value that falls outside the new range: with value 0, a minimum of 10 makes it
    // 10, which would otherwise fire OnScroll.
    Quietly([this, Value] { FBar->setMinimum(Value); });
}

Integer TScrollBar::Max() const {
    return FBar->maximum();
}

void TScrollBar::SetMax(Integer Value) {
    Quietly([this, Value] { FBar->setMaximum(Value); });
}

Integer TScrollBar::Position() const {
    return FBar->value();
}

void TScrollBar::SetPosition(Integer Value) {
    Quietly([this, Value] { FBar->setValue(Value); });
}

Integer TScrollBar::SmallChange() const {
    return FBar->singleStep();
}

void TScrollBar::SetSmallChange(Integer Value) {
    FBar->setSingleStep(Value);
}

Integer TScrollBar::LargeChange() const {
    return FBar->pageStep();
}

void TScrollBar::SetLargeChange(Integer Value) {
    FBar->setPageStep(Value);
}

void TScrollBar::Scrolled(TScrollCode Code) {
    Integer Pos = FBar->value();
    OnScroll(this, Code, Pos);
    // Pos went to the handler by reference. A changed one is written back through SetPosition,
    // which is quiet, so Scrolled does not call itself again.
    if (Pos != FBar->value()) {
        SetPosition(Pos);
    }
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool ScrollBarClassesRegistered =
    (rtl::RegisterClasses({TScrollBar::StaticClass()}), true);
}  // namespace
