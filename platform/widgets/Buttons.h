#pragma once
// Buttons with a glyph: TBitBtn (a TButton with a kind that sets its caption and modal result)
// and TSpeedButton (a button that never takes the focus, with Down and radio groups).
#include <QString>
#include <memory>

#include "platform/widgets/StdCtrls.h"

class TBitmap;
class QToolButton;

TARNEX_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore,
            bkAll)
TARNEX_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)

namespace rtl {
// The caption and modal result a kind gives a TBitBtn ("" and mrNone for bkCustom).
QString BitBtnCaption(TBitBtnKind Kind);
TModalResult BitBtnModalResult(TBitBtnKind Kind);
}  // namespace rtl

// Kind other than bkCustom sets Caption, ModalResult, Default (bkOK, bkYes) and Cancel (bkCancel,
// bkNo) as on the platform; a bkClose button closes its form when clicked. Glyph shows as the
// button's icon (the first of NumGlyphs images side by side); Layout, Margin and Spacing are
// kept for the forms that set them, Qt places the icon left of the text.
class TBitBtn : public TButton {
    TARNEX_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* AOwner = nullptr);
    ~TBitBtn() override;
    TBitBtnKind Kind() const { return FKind; }
    void SetKind(TBitBtnKind Value);
    // Assigning copies the picture.
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value) { FLayout = Value; }
    Integer Margin() const { return FMargin; }
    void SetMargin(Integer Value) { FMargin = Value; }
    Integer Spacing() const { return FSpacing; }
    void SetSpacing(Integer Value) { FSpacing = Value; }
    Integer NumGlyphs() const { return FNumGlyphs; }
    // 1 to 4; other values count as 1.
    void SetNumGlyphs(Integer Value);
    void Click() override;

private:
    void GlyphChanged(TObject* Sender);
    std::unique_ptr<TBitmap> FGlyph;
    TBitBtnKind FKind = bkCustom;
    TButtonLayout FLayout = blGlyphLeft;
    Integer FMargin = -1;
    Integer FSpacing = 4;
    Integer FNumGlyphs = 1;
};

// A flat-capable button that does not take the focus (23 x 22). With GroupIndex 0 it never
// stays down. Buttons of one GroupIndex on the same parent act as radio buttons: Down on one
// puts the others up; a down button goes up only with AllowAllUp (shared by the group). Click
// (the user's or code's) toggles Down as the user's click does, then fires OnClick.
class TSpeedButton : public TControl {
    TARNEX_CLASS(TSpeedButton, TControl)
public:
    explicit TSpeedButton(TComponent* AOwner = nullptr);
    ~TSpeedButton() override;
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    Integer GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(Integer Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value) { FLayout = Value; }
    Integer Margin() const { return FMargin; }
    void SetMargin(Integer Value) { FMargin = Value; }
    Integer Spacing() const { return FSpacing; }
    void SetSpacing(Integer Value) { FSpacing = Value; }
    Integer NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(Integer Value);
    void Click() override;
    // Alt and the caption's accelerator click the button while it is enabled and showing.
    bool DialogChar(QChar Char) override;
    QToolButton* ToolButton() const { return FButton; }

protected:
    void SetWidgetText(const QString& Value) override;

private:
    template <class F>
    void ForGroup(F Proc);
    void UpdateExclusive();
    void SyncWidget();
    void GlyphChanged(TObject* Sender);
    QToolButton* FButton;
    std::unique_ptr<TBitmap> FGlyph;
    bool FAllowAllUp = false;
    Integer FGroupIndex = 0;
    bool FDown = false;
    bool FFlat = false;
    TButtonLayout FLayout = blGlyphLeft;
    Integer FMargin = -1;
    Integer FSpacing = 4;
    Integer FNumGlyphs = 1;
};
