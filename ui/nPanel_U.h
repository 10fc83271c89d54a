#pragma once
// TnPanel: a panel with rounded corners and a coloured border.
//
//   auto* Cartao = new TnPanel(Form);
//   Cartao->SetParent(Form);
//   Cartao->SetRadius(10);             // the corners show the parent's colour
//   Cartao->SetBorderColor(clGray);    // clNone: the border takes the panel's colour
//   Cartao->OnPaintRadius = [](TObject* Sender) { /* draw on Cartao->Canvas() */ };
//
// Radius 0 or less paints as the platform's panel, then, with a border colour, a rectangle over
// the whole client area (pen in BorderColor, brush in the panel's colour, so it covers the
// bevels and the caption). Above 0 the panel paints itself: the parent's colour under the
// corners, a rounded rectangle, OnPaintRadius, then the caption on one line, vertically centred,
// cut with an ellipsis, aligned by Alignment. OnPaint comes last in both cases.
#include <memory>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

using TOnPaint = TNotifyEvent;

class TnPanel : public TPanel {
    TARNEX_CLASS(TnPanel, TPanel)
public:
    explicit TnPanel(TComponent* AOwner = nullptr);
    ~TnPanel() override;

    Integer Radius() const { return FRadius; }
    void SetRadius(Integer Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    // Draws on the panel only while it paints (in OnPaintRadius and OnPaint).
    TCanvas* Canvas() const { return FCanvas.get(); }
    // Repaints when the panel is on the screen.
    void Invalidate();

    TOnPaint OnPaintRadius;
    TOnPaint OnPaint;

protected:
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;
    // Paints on Canvas() over the client area; the platform's part is already drawn when
    // Radius is 0 or less.
    virtual void Paint();

private:
    std::unique_ptr<TCanvas> FCanvas;
    Integer FRadius = 0;
    TColor FBorderColor = clNone;
};
