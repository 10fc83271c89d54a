/*
 * Draws a gauge whose filled part runs from one percentage to another. The setters store values
 * and ask for a repaint; Paint then has GaugeImage compose the whole picture off screen.
 * GaugeImage lets PaintKind draw the chosen shape on an overlay and combines overlay and text with
 * the picture by exclusive or. Shapes and text work from whole percentages, so SetProgress and
 * SetProgressMenor repaint only when a percentage changes. The stepping methods rely on the order
 * in which they call those two setters.
 */
#include "ui/nGauge_U.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/widgets/Canvas.h"

namespace {
constexpr Int64 IntegerMin = std::numeric_limits<Integer>::min();
constexpr Int64 IntegerMax = std::numeric_limits<Integer>::max();

// Saturates instead of wrapping: a Progress of 2147483647 plus 1 stays 2147483647.
Integer ToInteger(Int64 Value) {
    return static_cast<Integer>(std::clamp(Value, IntegerMin, IntegerMax));
}

// Direct painting on a canvas's painter (shapes the canvas does not draw), in plain copy mode.
class TDirectPaint {
public:
    // The canvas may carry another mode from earlier drawing, so the painter's state is saved here
    // and put back by the destructor. This object must end before the canvas draws again.
    explicit TDirectPaint(TCanvas* Canvas) : FPainter(Canvas->Handle()) {
        FPainter->save();
        FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        FPainter->setRenderHint(QPainter::Antialiasing, false);
    }
    ~TDirectPaint() { FPainter->restore(); }
    QPainter* operator->() const { return FPainter; }

private:
    QPainter* FPainter;
};
}  // namespace

// --- TnBltBitmap --------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnBltBitmap) {}

void TnBltBitmap::MakeLike(TBitmap* ATemplate) {
    SetSize(ATemplate->Width(), ATemplate->Height());
    Canvas()->Brush()->SetColor(clWindowFrame);
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(TRect(0, 0, Width(), Height()));
}

// --- TnGauge ------------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnGauge) {
    P.Integer("BackColor", &TnGauge::BackColor, &TnGauge::SetBackColor).Default(clWhite).TypeName("TColor");
    P.Enum("BorderStyle", &TnGauge::BorderStyle, &TnGauge::SetBorderStyle).Default(bsSingle);
    P.Integer("ForeColor", &TnGauge::ForeColor, &TnGauge::SetForeColor).Default(clBlack).TypeName("TColor");
    P.Enum("Kind", &TnGauge::Kind, &TnGauge::SetKind).Default(ngkHorizontalBar);
    P.Integer("MinValue", &TnGauge::MinValue, &TnGauge::SetMinValue).Default(0);
    P.Integer("MaxValue", &TnGauge::MaxValue, &TnGauge::SetMaxValue).Default(100);
    P.Integer("Progress", &TnGauge::Progress, &TnGauge::SetProgress).Default(0);
    P.Integer("ProgressMenor", &TnGauge::ProgressMenor, &TnGauge::SetProgressMenor).Default(-1);
    P.Boolean("ShowText", &TnGauge::ShowText, &TnGauge::SetShowText).Default(true);
}

TnGauge::TnGauge(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetOpaque(true);
    SetBounds(0, 0, 100, 100);
}

TnGauge::~TnGauge() = default;

void TnGauge::Paint() {
    const QImage Image = GaugeImage();
    Canvas()->DrawImage(TRect(0, 0, Image.width(), Image.height()), Image, Image.rect());
}

void TnGauge::SetMinValue(Integer Value) {
    if (Value == FMinValue) {
        return;
    }
    // While a form loads, the limits arrive one at a time, so a MinValue of 200 has to pass while
    // MaxValue is still 100.
    if (Value > FMaxValue && !Loading()) {
        throw EInvalidOperation(QStringLiteral("Value must be between %1 and %2")
                                    .arg(-2147483647)
                                    .arg(static_cast<Int64>(FMaxValue) - 1));
    }
    FMinValue = Value;
    if (FCurValue < Value) {
        FCurValue = Value;
    }
    Invalidate();
}

void TnGauge::SetMaxValue(Integer Value) {
    if (Value == FMaxValue) {
        return;
    }
    if (Value < FMinValue && !Loading()) {
        throw EInvalidOperation(QStringLiteral("Value must be between %1 and %2")
                                    .arg(static_cast<Int64>(FMinValue) + 1)
                                    .arg(2147483647));
    }
    FMaxValue = Value;
    if (FCurValue > Value) {
        FCurValue = Value;
    }
    Invalidate();
}

void TnGauge::SetProgress(Integer Value) {
    if (Value < FCurValueMenor) {
        Value = FCurValueMenor;
    } else if (Value > FMaxValue) {
        Value = FMaxValue;
    }
    if (Value == FCurValue) {
        return;
    }
    // Taken before the value changes. With limits 0 and 1000, going from 500 to 505 stays at 50 %,
    // so the value is stored without a repaint.
    const Integer Before = PercentDone();
    FCurValue = Value;
    if (PercentDone() != Before) {
        Invalidate();
    }
}

void TnGauge::SetProgressMenor(Integer Value) {
    if (Value < FMinValue) {
        Value = FMinValue;
    } else if (Value > FCurValue) {
        Value = FCurValue;
    }
    if (Value == FCurValueMenor) {
        return;
    }
    const Integer Before = PercentDoneMenor();
    FCurValueMenor = Value;
    if (PercentDoneMenor() != Before) {
        Invalidate();
    }
}

void TnGauge::SetKind(TnGaugeKind Value) {
    if (Value != FKind) {
        FKind = Value;
        Invalidate();
    }
}

void TnGauge::SetShowText(bool Value) {
    if (Value != FShowText) {
        FShowText = Value;
        Invalidate();
    }
}

void TnGauge::SetBorderStyle(TBorderStyle Value) {
    if (Value != FBorderStyle) {
        FBorderStyle = Value;
        Invalidate();
    }
}

void TnGauge::SetForeColor(TColor Value) {
    if (Value != FForeColor) {
        FForeColor = Value;
        Invalidate();
    }
}

void TnGauge::SetBackColor(TColor Value) {
    if (Value != FBackColor) {
        FBackColor = Value;
        Invalidate();
    }
}

Integer TnGauge::Percent(Integer Value) const {
    const Int64 Range = static_cast<Int64>(FMaxValue) - FMinValue;
    if (Range == 0) {
        return 0;
    }
    // In 64 bits even the full Integer range times 100 fits. With limits 0 and 3, a value of 2
    // gives 200 / 3 = 66; the clamp catches values outside the limits.
    const Int64 Result = (static_cast<Int64>(Value) - FMinValue) * 100 / Range;
    return static_cast<Integer>(std::clamp<Int64>(Result, 0, 100));
}

Integer TnGauge::PercentDone() const {
    return Percent(FCurValue);
}

Integer TnGauge::PercentDoneMenor() const {
    return Percent(FCurValueMenor);
}

void TnGauge::AddProgress() {
    SetProgress(ToInteger(static_cast<Int64>(FCurValue) + 1));
}

void TnGauge::AddProgress(Integer Value, Integer ADifPercente) {
    const Int64 Novo = static_cast<Int64>(FCurValue) + Value;
    // With limits 0 and 100, step 10 and distance 30, a Progress of 40 gives the window 20 to 50,
    // and the window 70 to 100 becomes 80 to 100. ADifPercente is subtracted in the units of
    // Progress, not as a percentage.
    const Int64 Menor = Novo > FMaxValue ? static_cast<Int64>(FCurValueMenor) + Value : Novo - ADifPercente;
    // Progress goes first because SetProgressMenor cuts its value at the current Progress; the
    // other way round, the lower end would be held at the old one.
    SetProgress(ToInteger(Novo));
    SetProgressMenor(ToInteger(Menor));
}

void TnGauge::AddProgressCircular(Integer Value, Integer ADifPercente) {
    if (FCurValueMenor < FMaxValue) {
        AddProgress(Value, ADifPercente);
        return;
    }
    // The lower end goes back first, since SetProgress does not go below ProgressMenor: from 100
    // and 100, Progress would otherwise stay at 100.
    SetProgressMenor(FMinValue);
    SetProgress(FMinValue);
    // Covers the case where neither setter asks for a repaint, as when both limits are equal.
    Invalidate();
}

QImage TnGauge::GaugeImage() const {
    const Integer W = Width();
    const Integer H = Height();
    if (W <= 0 || H <= 0) {
        return QImage();
    }
    const TRect All(0, 0, W, H);
    TBitmap Image;
    Image.SetSize(W, H);
    TCanvas* Canvas = Image.Canvas();
    // Exclusive or with black leaves colours as they are, so the first copy reproduces the overlay
    // unchanged.
    Canvas->Brush()->SetColor(clBlack);
    Canvas->FillRect(All);
    const TRect R = FBorderStyle == bsSingle ? TRect(1, 1, W - 1, H - 1) : All;

    TnBltBitmap Overlay;
    Overlay.MakeLike(&Image);
    PaintKind(Overlay, R);
    Canvas->SetCopyMode(cmSrcInvert);
    Canvas->CopyRect(All, Overlay.Canvas(), All);

    if (FShowText) {
        TnBltBitmap Text;
        Text.MakeLike(&Image);
        TCanvas* TextCanvas = Text.Canvas();
        TextCanvas->Font()->Assign(Font());
        // White flips all colour bits under the digits: on a black bar they come out white, on a
        // white ground black. The copy mode set above still applies to this copy.
        TextCanvas->Font()->SetColor(clWhite);
        TextCanvas->Brush()->SetStyle(bsClear);
        const QString S = QStringLiteral("%1%").arg(PercentDone());
        const Integer X = (R.Width() - TextCanvas->TextWidth(S) + 1) / 2;
        const Integer Y = (R.Height() - TextCanvas->TextHeight(S) + 1) / 2;
        TextCanvas->TextRect(R, X, Y, S);
        Canvas->CopyRect(All, TextCanvas, All);
    }
    Canvas->ReleaseHandle();
    return Image.ToImage();
}

void TnGauge::PaintKind(TBitmap& Overlay, const TRect& R) const {
    TCanvas* Canvas = Overlay.Canvas();
    const Integer Done = PercentDone();
    const Integer DoneMenor = PercentDoneMenor();
    const QColor Fore = rtl::ColorToQColor(FForeColor);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Pen()->SetColor(FForeColor);
    Canvas->Pen()->SetWidth(1);
    switch (FKind) {
        case ngkText:
            Canvas->Brush()->SetColor(FBackColor);
            Canvas->FillRect(R);
            break;
        case ngkHorizontalBar:
        case ngkVerticalBar: {
            // With a border, this equals the right edge: a width of 100 gives R from 1 to 99, so
            // 98 + 1 = 99. At 50 % and 20 % the bar then fills from 19 to 49.
            const Integer W = R.Width() + 1;
            const Integer H = R.Height() + 1;
            Canvas->Brush()->SetColor(FBackColor);
            Canvas->FillRect(R);
            Canvas->Brush()->SetColor(FForeColor);
            if (FKind == ngkHorizontalBar) {
                const Integer F = std::min(W * Done / 100, W);
                const Integer S = std::min(W * DoneMenor / 100, F);
                if (F > 0 && S < F) {
                    Canvas->FillRect(TRect(S, R.Top, F, H));
                }
            } else {
                // Heights are measured up from the bottom. The cut at H - 1 keeps a full bar below
                // the upper frame line: with H = 99, F is 98 and the top is 1.
                const Integer F = std::min(H * Done / 100, H - 1);
                const Integer S = std::min(H * DoneMenor / 100, H - 1);
                if (S < F) {
                    Canvas->FillRect(TRect(R.Left, H - F, W, H - S));
                }
            }
            break;
        }
        case ngkPie:
        case ngkNeedle: {
            Integer W = R.Width();
            Integer H = R.Height();
            // From here W and H serve as right and bottom coordinates. Without a border R starts
            // at 0 and its size already is that; with one it starts at 1, so 1 is added.
            if (FBorderStyle == bsSingle) {
                ++W;
                ++H;
            }
            Canvas->Brush()->SetColor(Color());
            Canvas->FillRect(R);
            if (FKind == ngkPie) {
                Canvas->Brush()->SetColor(FBackColor);
                Canvas->Ellipse(R.Left, R.Top, W, H);
                if (Done >= 1 && Done > DoneMenor) {
                    // From the point of Done counter-clockwise to the point of DoneMenor; 0 % is
                    // the top and the wedge grows clockwise.
                    const TDirectPaint P(Canvas);
                    P->setPen(QPen(Fore, 0));
                    P->setBrush(Fore);
                    // Qt counts sixteenths of a degree counter-clockwise from three o'clock, and 1
                    // % is 3.6 degrees. Done 50 and DoneMenor 25 give a start of -1440, the
                    // bottom, and a span of 1440, back to three o'clock.
                    const int Start = static_cast<int>(std::lround((90.0 - 3.6 * Done) * 16));
                    const int Span = static_cast<int>(std::lround(3.6 * (Done - DoneMenor) * 16));
                    P->drawPie(QRect(R.Left, R.Top, W - R.Left - 1, H - R.Top - 1), Start, Span);
                }
            } else {
                const Integer X = R.Left;
                const Integer Y = R.Top;
                {
                    const TDirectPaint P(Canvas);
                    P->setPen(QPen(Fore, 0));
                    P->setBrush(rtl::ColorToQColor(FBackColor));
                    P->drawPie(QRect(X, Y, W - X - 1, 2 * H - 1 - Y - 1), 0, 180 * 16);
                }
                Canvas->MoveTo(X, R.Bottom);
                Canvas->LineTo(X + W, R.Bottom);
                if (Done >= 1) {
                    const Integer M = Width() / 2;
                    // The angle runs from 0 at the left to pi at the right. For a framed gauge of
                    // 100 by 100, 25 % puts the tip at 15, 29 and 50 % at 50, 0. DoneMenor plays
                    // no part here.
                    const double A = Done / 100.0 * std::numbers::pi;
                    const auto NX = static_cast<Integer>(std::lround(M * (1 - std::cos(A))));
                    const auto NY = static_cast<Integer>(std::lround((R.Bottom - 1) * (1 - std::sin(A))));
                    Canvas->MoveTo(M, R.Bottom - 1);
                    Canvas->LineTo(NX, NY);
                }
            }
            break;
        }
    }
}
