/*
 * Draws a group box that shrinks to its caption line and grows back. A left click in the caption
 * or a direct call reaches SetCollapsed, which changes the state, the height and the children's
 * visibility, then fires the matching event. WidgetEvent answers the box's own paint event by
 * lending FCanvas a painter and calling Paint. FCaptionHeight is shared by the click area, the
 * collapsed height, the client area and the drawing.
 */
#include "ui/nJvgGroupBox_U.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "platform/widgets/Geometry.h"

TARNEX_IMPLEMENT_CLASS(TnJvgGroupBox) {
    P.Event("OnCollapsed", &TnJvgGroupBox::OnCollapsed);
    P.Event("OnExpanded", &TnJvgGroupBox::OnExpanded);
}

TnJvgGroupBox::TnJvgGroupBox(TComponent* AOwner)
    : TGroupBox(AOwner),
      FCanvas(std::make_unique<TCanvas>()),
      FGlyphCollapsed(std::make_unique<TBitmap>()),
      FGlyphExpanded(std::make_unique<TBitmap>()) {}

TnJvgGroupBox::~TnJvgGroupBox() {
    // No paint may reach a half-destroyed box.
    DetachWidget();
}

void TnJvgGroupBox::SetOptions(TnJvgGroupBoxOptions Value) {
    FOptions = Value;
    Invalidate();
}

void TnJvgGroupBox::SetCaptionAlignment(TnJvgCaptionAlignment Value) {
    FCaptionAlignment = Value;
    Invalidate();
}

// Negative values become 0. A collapsed box takes the new height at once, while FExpandedHeight is
// left alone.
void TnJvgGroupBox::SetCaptionHeight(Integer Value) {
    FCaptionHeight = std::max<Integer>(0, Value);
    if (FCollapsed) {
        SetHeight(FCaptionHeight);
    }
    Invalidate();
}

void TnJvgGroupBox::Invalidate() {
    if (QWidget* W = Widget()) {
        W->update();
    }
}

void TnJvgGroupBox::SetWidgetText(const QString& Value) {
    TGroupBox::SetWidgetText(Value);
    Invalidate();
}

void TnJvgGroupBox::SetCollapsed(bool Value) {
    // Without this return a second collapse would store the collapsed height as the one to expand
    // to, and fire the event again.
    if (Value == FCollapsed) {
        return;
    }
    FCollapsed = Value;
    const bool Esconder = FOptions.Contains(fgoHideChildrenWhenCollapsed);
    if (Value) {
        // Stored before the box shrinks: a height of 120 with a caption of 18 saves 120, goes to
        // 18 and returns to max(120, 18). The max matters when the caption was made taller than
        // that in the meantime.
        FExpandedHeight = Height();
        SetHeight(FCaptionHeight);
    } else {
        SetHeight(std::max(FExpandedHeight, FCaptionHeight));
    }
    if (Esconder) {
        for (Integer I = 0; I < ControlCount(); ++I) {
            Controls(I)->SetVisible(!Value);
        }
    }
    Invalidate();
    if (Value) {
        OnCollapsed(this);
    } else {
        OnExpanded(this);
    }
}

void TnJvgGroupBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TGroupBox::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Y >= 0 && Y < FCaptionHeight && FOptions.Contains(fgoCanCollapse)) {
        SetCollapsed(!FCollapsed);
    }
}

// Leaves out the caption, then a bold border on all four sides: 200 x 100 with caption 18 and
// border 2 gives (2, 20, 198, 98).
void TnJvgGroupBox::AdjustClientRect(TRect& Rect) const {
    Rect.Top += FCaptionHeight;
    const Integer Borda = FBorder.Bold ? FBorder.Width : 0;
    rtl::InflateRect(Rect, -Borda, -Borda);
}

Integer TnJvgGroupBox::CaptionTextLeft() const {
    TBitmap* Glyph = FCollapsed ? FGlyphCollapsed.get() : FGlyphExpanded.get();
    return 4 + (Glyph->Empty() ? 0 : Glyph->Width() + 4);
}

bool TnJvgGroupBox::WidgetEvent(QObject* Watched, QEvent* Event) {
    QWidget* W = Widget();
    if (W == nullptr || Watched != W || Event->type() != QEvent::Paint) {
        return inherited::WidgetEvent(Watched, Event);
    }
    QPainter Painter(W);
    FCanvas->SetPainter(&Painter);
    // Soltar is declared after Painter and so destroyed first: the canvas lets go of the painter
    // before it ends, even when Paint throws.
    struct TSoltar {
        TCanvas* Canvas;
        ~TSoltar() { Canvas->SetPainter(nullptr); }
    } Soltar{FCanvas.get()};
    // Paint changes the colour of this font, so the box's font is assigned again for each paint.
    FCanvas->Font()->Assign(Font());
    Paint();
    return true;
}

void TnJvgGroupBox::Paint() {
    TCanvas* C = FCanvas.get();
    const TRect R(0, 0, Width(), Height());
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(FColors.Client);
    C->FillRect(R);
    // Outside fcaWidth and fcaNone the line is only as wide as its content: a 12 px glyph and a 60
    // px text give (4 + 12 + 4) + 60 + 4 = 84, cut at the box's width.
    const Integer Largura = FCaptionAlignment == fcaWidth || FCaptionAlignment == fcaNone
                                ? Width()
                                : std::min(Width(), CaptionTextLeft() + C->TextWidth(Caption()) + 4);
    const TRect Linha(0, 0, Largura, std::min(FCaptionHeight, Height()));
    if (FOptions.Contains(fgoFilledCaption)) {
        C->Brush()->SetColor(FColors.Caption);
        C->FillRect(Linha);
    }
    TBitmap* Glyph = FCollapsed ? FGlyphCollapsed.get() : FGlyphExpanded.get();
    if (!Glyph->Empty()) {
        C->Draw(4, std::max<Integer>(0, (FCaptionHeight - Glyph->Height()) / 2), Glyph);
    }
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(FColors.Text);
    C->TextOut(CaptionTextLeft(), std::max<Integer>(0, (FCaptionHeight - C->TextHeight(Caption())) / 2),
               Caption());
    const auto Moldura = [C](const TRect& Area, const TnJvgBorder& B, TColor Cor) {
        if (!B.Bold || B.Width <= 0) {
            return;
        }
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Cor);
        // Nests one-pixel frames inward, so a width of 2 draws the area's edge and the same
        // rectangle 1 px further in.
        for (Integer I = 0; I < B.Width; ++I) {
            C->FrameRect(TRect(Area.Left + I, Area.Top + I, Area.Right - I, Area.Bottom - I));
        }
    };
    Moldura(Linha, FCaptionBorder, FColors.Delineate);
    Moldura(R, FBorder, FColors.Delineate);
}
