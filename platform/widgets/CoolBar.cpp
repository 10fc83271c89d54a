#include "platform/widgets/CoolBar.h"

#include <QWidget>

TARNEX_IMPLEMENT_CLASS(TCoolBar) {
    P.Boolean("AutoSize", &TCoolBar::AutoSize, &TCoolBar::SetAutoSize).Default(false);
    P.Boolean("Vertical", &TCoolBar::Vertical, &TCoolBar::SetVertical).Default(false);
}

TCoolBar::TCoolBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget);
    SetBounds(0, 0, 150, 75);
    SetAlign(alTop);
}

TCoolBar::~TCoolBar() {
    DetachWidget();
}

void TCoolBar::SetAutoSize(bool Value) {
    FAutoSize = Value;
    Arrange();
}

void TCoolBar::SetVertical(bool Value) {
    FVertical = Value;
    Arrange();
}

void TCoolBar::Arrange() {
    if (FArranging) {
        return;
    }
    FArranging = true;
    Integer Extent = 0;
    int Bands = 0;
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* Band = Controls(I);
        if (Band == FRemoving || !Band->Visible()) {
            continue;
        }
        if (FVertical) {
            Band->SetBounds(Extent, 0, Band->Width(), ClientHeight());
            Extent += Band->Width();
        } else {
            Band->SetBounds(0, Extent, ClientWidth(), Band->Height());
            Extent += Band->Height();
        }
        ++Bands;
    }
    if (FAutoSize && Bands > 0) {
        if (FVertical) {
            SetClientWidth(Extent);
        } else {
            SetClientHeight(Extent);
        }
    }
    FArranging = false;
}

void TCoolBar::Resize() {
    inherited::Resize();
    Arrange();
}

void TCoolBar::ControlBoundsChanged(TControl* AControl) {
    inherited::ControlBoundsChanged(AControl);
    Arrange();
}

void TCoolBar::ControlInserted(TControl* AControl) {
    inherited::ControlInserted(AControl);
    Arrange();
}

void TCoolBar::ControlRemoving(TControl* AControl) {
    inherited::ControlRemoving(AControl);
    FRemoving = AControl;
    Arrange();
    FRemoving = nullptr;
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool CoolBarClassesRegistered =
    (rtl::RegisterClasses({TCoolBar::StaticClass()}), true);
}  // namespace
