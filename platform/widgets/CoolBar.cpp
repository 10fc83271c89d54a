/*
 * Lays out the child controls of a bar as bands, in rows or, when vertical, side by side.
 * Inserting, removing, resizing or reordering a band and changing a layout property all lead to
 * Arrange, which recomputes the bounds from the band order, the row-sharing list and the
 * remembered widths. A guard flag stops the bounds that Arrange sets from starting another pass or
 * being remembered as widths.
 */
#include "platform/widgets/CoolBar.h"

#include <algorithm>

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

int TCoolBar::BandIndex(const TControl* Control) const {
    const auto It = std::find(FBands.begin(), FBands.end(), Control);
    return It == FBands.end() ? -1 : static_cast<int>(It - FBands.begin());
}

void TCoolBar::SetBandIndex(TControl* Control, int Index) {
    const int Atual = BandIndex(Control);
    if (Atual < 0) {
        return;
    }
    FBands.erase(FBands.begin() + Atual);
    // Clamped after the erase, so the upper limit means last: with 3 bands, Index 5 becomes 2 and
    // appends.
    Index = std::clamp(Index, 0, static_cast<int>(FBands.size()));
    FBands.insert(FBands.begin() + Index, Control);
    Arrange();
}

bool TCoolBar::Break(const TControl* Control) const {
    // Only bands that share the previous row are listed, so a new band starts its own row.
    return std::find(FSameRow.begin(), FSameRow.end(), Control) == FSameRow.end();
}

void TCoolBar::SetBreak(TControl* Control, bool Value) {
    const auto It = std::find(FSameRow.begin(), FSameRow.end(), Control);
    if (Value && It != FSameRow.end()) {
        FSameRow.erase(It);
    } else if (!Value && It == FSameRow.end()) {
        FSameRow.push_back(Control);
    }
    Arrange();
}

void TCoolBar::Arrange() {
    if (FArranging) {
        return;
    }
    FArranging = true;
    std::vector<TControl*> Shown;
    for (TControl* Band : FBands) {
        // A hidden band gets no space but keeps its place in the order.
        if (Band != FRemoving && Band->Visible()) {
            Shown.push_back(Band);
        }
    }
    Integer Extent = 0;
    if (FVertical) {
        for (TControl* Band : Shown) {
            Band->SetBounds(Extent, 0, Band->Width(), ClientHeight());
            Extent += Band->Width();
        }
    } else {
        Integer X = 0;
        Integer Top = 0;
        for (std::size_t I = 0; I < Shown.size(); ++I) {
            TControl* Band = Shown[I];
            // The first visible band opens a row even when it is marked as sharing one.
            if (I == 0 || Break(Band)) {
                Top = Extent;
                X = 0;
            }
            const bool UltimoDaLinha = I + 1 == Shown.size() || Break(Shown[I + 1]);
            const auto Propria = FWidths.find(Band);
            const Integer Natural = Propria != FWidths.end() ? Propria->second : Band->Width();
            // The last band of a row takes the rest: with a client width of 300, widths 100 and 80
            // become 100 and 200. The remembered 80 returns once another band follows it.
            const Integer Largura = UltimoDaLinha ? std::max<Integer>(ClientWidth() - X, 0) : Natural;
            Band->SetBounds(X, Top, Largura, Band->Height());
            X += Largura;
            Extent = std::max<Integer>(Extent, Top + Band->Height());
        }
    }
    // An empty bar keeps its size instead of collapsing to 0.
    if (FAutoSize && !Shown.empty()) {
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
    // Only changes made outside Arrange count; otherwise a stretched width would replace the
    // band's own.
    if (!FArranging && BandIndex(AControl) >= 0) {
        FWidths[AControl] = AControl->Width();
    }
    Arrange();
}

void TCoolBar::ControlInserted(TControl* AControl) {
    inherited::ControlInserted(AControl);
    if (BandIndex(AControl) < 0) {
        FBands.push_back(AControl);
    }
    // The bar places its bands itself.
    AControl->SetAlign(alNone);
    FWidths[AControl] = AControl->Width();
    Arrange();
}

void TCoolBar::ControlRemoving(TControl* AControl) {
    inherited::ControlRemoving(AControl);
    // The band is still in FBands here, so Arrange must be told to skip it while closing the gap.
    FRemoving = AControl;
    Arrange();
    FRemoving = nullptr;
    if (const int I = BandIndex(AControl); I >= 0) {
        FBands.erase(FBands.begin() + I);
    }
    if (const auto It = std::find(FSameRow.begin(), FSameRow.end(), AControl); It != FSameRow.end()) {
        FSameRow.erase(It);
    }
    FWidths.erase(AControl);
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool CoolBarClassesRegistered =
    (rtl::RegisterClasses({TCoolBar::StaticClass()}), true);
}  // namespace
