#pragma once
// TfrmnrwAlign: the floating align palette of the design surface: 18 buttons (align, centre,
// space, margins, order) whose Tag tells the surface's AlignEvent what to do; a click fires
// OnAlign with the button. Closing hides it and tells the surface.
//
//   auto* Palette = new TfrmnrwAlign(&Layout);
//   Palette->OnAlign = MakeEvent(&Layout, &TnrwLayout::AlignEvent);
#include <QString>
#include <array>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Forms.h"

class TBitmap;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSpeedButton;

namespace nrwAlign {
// The glyph of a palette bitmap resource (three images side by side, 16 x 16 each); an unknown
// name gives an empty bitmap.
void LoadGlyph(TBitmap& Bitmap, const QString& ResourceName);
}  // namespace nrwAlign

class TfrmnrwAlign : public TForm {
    TARNEX_CLASS(TfrmnrwAlign, TForm)
public:
    static constexpr int ButtonCount = 18;

    explicit TfrmnrwAlign(TComponent* AOwner = nullptr);

    TNotifyEvent OnAlign;
    // The 18 buttons in one row, 2 pixels apart, ordered by function.
    void PanelButLine();
    // The buttons by tag (index 0 is tag 1).
    const std::array<TSpeedButton*, ButtonCount>& Buttons() const { return fButtons; }
    // The palette stays above the other windows ("&Sempre visível").
    bool StayOnTop() const { return fStayOnTop; }

    TPanel* Panel1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* mnuTop = nullptr;
    TMenuItem* mnuHide = nullptr;

private:
    void ButtonClick(TObject* Sender);
    void mnuTopClick(TObject* Sender);
    void mnuHideClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    std::array<TSpeedButton*, ButtonCount> fButtons{};
    bool fStayOnTop = false;
};
