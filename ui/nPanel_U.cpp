/*
 * Takes over the paint events of a panel's widget and draws them through a canvas that holds a
 * painter only for the length of one event. The setters store a value and ask for a repaint.
 * WidgetEvent then readies the canvas and calls Paint, which picks the flat or the rounded drawing
 * from the stored radius and ends with the OnPaint handler.
 */
#include "ui/nPanel_U.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

TARNEX_IMPLEMENT_CLASS(TnPanel) {
    P.Integer("Radius", &TnPanel::Radius, &TnPanel::SetRadius).Default(0);
    P.Integer("BorderColor", &TnPanel::BorderColor, &TnPanel::SetBorderColor)
        .Default(clNone)
        .TypeName("TColor");
    P.Event("OnPaintRadius", &TnPanel::OnPaintRadius);
    P.Event("OnPaint", &TnPanel::OnPaint);
}

TnPanel::TnPanel(TComponent* AOwner) : TPanel(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TnPanel::~TnPanel() {
    // No paint may reach a half-destroyed panel.
    DetachWidget();
}

void TnPanel::SetRadius(Integer Value) {
    FRadius = Value;
    Invalidate();
}

void TnPanel::SetBorderColor(TColor Value) {
    FBorderColor = Value;
    Invalidate();
}

void TnPanel::Invalidate() {
    if (QWidget* W = Widget()) {
        // Only queues a paint event, and Qt merges repeated requests, so setting radius and border
        // colour in a row costs one repaint.
        W->update();
    }
}

bool TnPanel::WidgetEvent(QObject* Watched, QEvent* Event) {
    QWidget* W = Widget();
    if (W == nullptr || Watched != W || Event->type() != QEvent::Paint) {
        return inherited::WidgetEvent(Watched, Event);
    }
    // This must finish before Painter is created, because a widget takes one active painter at a
    // time. The cast reaches event, which is protected in QWidget, and the direct call bypasses
    // the event filters.
    if (FRadius <= 0) {
        // The platform's panel first (bevels and caption), with its own painter.
        static_cast<QObject*>(W)->event(Event);
    }
    QPainter Painter(W);
    FCanvas->SetPainter(&Painter);
    // Declared after Painter, so destroyed before it: the canvas lets go of the painter while it
    // still exists, also when a handler throws.
    struct TSoltar {
        TCanvas* Canvas;
        ~TSoltar() { Canvas->SetPainter(nullptr); }
    } Soltar{FCanvas.get()};
    FCanvas->Font()->Assign(Font());
    FCanvas->Pen()->SetColor(clBlack);
    FCanvas->Brush()->SetColor(Color());
    FCanvas->Brush()->SetStyle(bsSolid);
    Paint();
    return true;
}

void TnPanel::Paint() {
    TCanvas* C = FCanvas.get();
    const TRect R = ClientRect();
    if (FRadius <= 0) {
        if (FBorderColor != clNone) {
            C->Pen()->SetColor(FBorderColor);
            C->Brush()->SetColor(Color());
            C->Brush()->SetStyle(bsSolid);
            C->Rectangle(R);
        }
    } else {
        C->Brush()->SetStyle(bsSolid);
        if (TWinControl* Pai = Parent()) {
            C->Pen()->SetColor(Pai->Color());
            C->Brush()->SetColor(Pai->Color());
            C->FillRect(R);
        }
        C->Pen()->SetColor(FBorderColor == clNone ? Color() : FBorderColor);
        C->Brush()->SetColor(Color());
        C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, FRadius, FRadius);
        OnPaintRadius(this);
        Cardinal Formato = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
        if (Alignment() == taRightJustify) {
            Formato |= DT_RIGHT;
        } else if (Alignment() == taCenter) {
            Formato |= DT_CENTER;
        }
        // An OnPaintRadius handler may have changed the canvas font, so the caption's font is set
        // again.
        C->Font()->Assign(Font());
        C->Brush()->SetStyle(bsClear);
        TRect Texto = R;
        rtl::DrawText(C, Caption(), Texto, Formato);
    }
    OnPaint(this);
}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnPanel::StaticClass()), true);
}  // namespace
