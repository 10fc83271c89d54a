#pragma once
// TnJvgGroupBox: a group box that collapses to its caption line.
//
//   auto* Caixa = new TnJvgGroupBox(Form);
//   Caixa->SetParent(Form);
//   Caixa->SetOptions({fgoCanCollapse, fgoHideChildrenWhenCollapsed});
//   Caixa->OnCollapsed = [](TObject*) { ... };
//   Caixa->SetCollapsed(true);          // height: CaptionHeight(); children hidden
//
// With fgoCanCollapse a left click on the caption line toggles. OnCollapsed and OnExpanded
// run once per change, after the height changed. The box paints itself: the client colour, the
// caption line (filled with fgoFilledCaption), the glyph of the state at the caption's left,
// then the caption text in the text colour and the border in the delineate colour. Collapsing
// and expanding are immediate (the fluent options are kept, not animated).
#include <memory>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

TARNEX_ENUM(TnJvgGroupBoxOption, fgoCanCollapse, fgoFilledCaption, fgoFluentlyCollapse, fgoFluentlyExpand,
            fgoHideChildrenWhenCollapsed)
using TnJvgGroupBoxOptions = TSet<TnJvgGroupBoxOption>;
// fcaWidth: the caption line spans the whole width.
TARNEX_ENUM(TnJvgCaptionAlignment, fcaNone, fcaLeft, fcaRight, fcaCenter, fcaWidth)

struct TnJvgGroupBoxColors {
    TColor Text = clBlack;
    TColor Delineate = clWhite;
    TColor Shadow = clBtnShadow;
    TColor Highlight = clBtnHighlight;
    TColor TextActive = clBlack;
    TColor DelineateActive = clWhite;
    TColor Caption = clBtnShadow;
    TColor CaptionActive = clBtnShadow;
    TColor Client = clBtnFace;
    TColor ClientActive = clBtnFace;
};

// Inner and outer bevel, bold (a line in the delineate colour) and its width.
struct TnJvgBorder {
    bool Inner = true;
    bool Outer = true;
    bool Bold = false;
    Integer Width = 1;
};

class TnJvgGroupBox : public TGroupBox {
    TARNEX_CLASS(TnJvgGroupBox, TGroupBox)
public:
    explicit TnJvgGroupBox(TComponent* AOwner = nullptr);
    ~TnJvgGroupBox() override;

    TnJvgGroupBoxColors& Colors() { return FColors; }
    const TnJvgGroupBoxColors& Colors() const { return FColors; }
    TnJvgGroupBoxOptions Options() const { return FOptions; }
    void SetOptions(TnJvgGroupBoxOptions Value);
    TnJvgCaptionAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(TnJvgCaptionAlignment Value);
    TnJvgBorder& Border() { return FBorder; }
    TnJvgBorder& CaptionBorder() { return FCaptionBorder; }
    TBitmap* GlyphCollapsed() const { return FGlyphCollapsed.get(); }
    TBitmap* GlyphExpanded() const { return FGlyphExpanded.get(); }
    // Height of the caption line, which is the box's height collapsed.
    Integer CaptionHeight() const { return FCaptionHeight; }
    void SetCaptionHeight(Integer Value);

    bool Collapsed() const { return FCollapsed; }
    // Collapsing keeps the height to expand back to; a height set while collapsed is that one.
    virtual void SetCollapsed(bool Value);

    // Draws only while the box paints.
    TCanvas* Canvas() const { return FCanvas.get(); }
    void Invalidate();

    TNotifyEvent OnCollapsed;
    TNotifyEvent OnExpanded;

protected:
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    void AdjustClientRect(TRect& Rect) const override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void SetWidgetText(const QString& Value) override;
    virtual void Paint();
    // Where the caption text starts (after the glyph).
    Integer CaptionTextLeft() const;

private:
    std::unique_ptr<TCanvas> FCanvas;
    std::unique_ptr<TBitmap> FGlyphCollapsed;
    std::unique_ptr<TBitmap> FGlyphExpanded;
    TnJvgGroupBoxColors FColors;
    TnJvgGroupBoxOptions FOptions{fgoCanCollapse, fgoHideChildrenWhenCollapsed};
    TnJvgCaptionAlignment FCaptionAlignment = fcaNone;
    TnJvgBorder FBorder;
    TnJvgBorder FCaptionBorder;
    Integer FCaptionHeight = 18;
    Integer FExpandedHeight = 0;
    bool FCollapsed = false;
};
