#pragma once
// TnGauge: the progress gauge with a secondary, lower progress, so that the filled part can be a
// window between ProgressMenor and Progress (an endless bar for work of open length).
//
//   auto* Barra = new TnGauge(Frame);
//   Barra->SetParent(Frame);
//   Barra->SetKind(ngkHorizontalBar);
//   Barra->AddProgressCircular(10, 30);   // windows 0-10, 0-20, 0-30, 10-40 ... then from 0 again
#include <QImage>
#include <QString>

#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/GraphicControl.h"

TARNEX_ENUM(TnGaugeKind, ngkText, ngkHorizontalBar, ngkVerticalBar, ngkPie, ngkNeedle)

// The overlay bitmap of the gauge's painting.
class TnBltBitmap : public TBitmap {
    TARNEX_CLASS(TnBltBitmap, TBitmap)
public:
    TnBltBitmap() = default;
    // The size of ATemplate, filled with clWindowFrame.
    void MakeLike(TBitmap* ATemplate);
};

// Percentages are computed in 64 bits and kept within 0..100, whatever the range. Setting a
// value repaints only when what is shown changes. Framed and opaque, 100 x 100.
class TnGauge : public TGraphicControl {
    TARNEX_CLASS(TnGauge, TGraphicControl)
public:
    explicit TnGauge(TComponent* AOwner = nullptr);
    ~TnGauge() override;

    Integer MinValue() const { return FMinValue; }
    // Above MaxValue: EInvalidOperation "Value must be between -2147483647 and <MaxValue - 1>",
    // except while loading. Raises Progress to the new minimum.
    void SetMinValue(Integer Value);
    Integer MaxValue() const { return FMaxValue; }
    // Below MinValue: the same error with <MinValue + 1> and 2147483647, except while loading.
    // Lowers Progress to the new maximum.
    void SetMaxValue(Integer Value);
    Integer Progress() const { return FCurValue; }
    // Brought within [ProgressMenor, MaxValue].
    void SetProgress(Integer Value);
    Integer ProgressMenor() const { return FCurValueMenor; }
    // Brought within [MinValue, Progress].
    void SetProgressMenor(Integer Value);
    TnGaugeKind Kind() const { return FKind; }
    void SetKind(TnGaugeKind Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TColor ForeColor() const { return FForeColor; }
    void SetForeColor(TColor Value);
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor Value);

    // (Progress - MinValue) * 100 / (MaxValue - MinValue), truncated; 0 for an empty range.
    Integer PercentDone() const;
    // The same with ProgressMenor.
    Integer PercentDoneMenor() const;

    // Progress + 1.
    void AddProgress();
    // Moves the window by Value: Progress + Value, and ProgressMenor ADifPercente below it, or,
    // once Progress has reached MaxValue, ProgressMenor + Value (the window shrinks to the end).
    void AddProgress(Integer Value, Integer ADifPercente);
    // As AddProgress(Value, ADifPercente) until ProgressMenor reaches MaxValue; then both go
    // back to MinValue.
    void AddProgressCircular(Integer Value, Integer ADifPercente);

protected:
    // Everything goes to an off-screen image first, which is then copied to the control.
    void Paint() override;

private:
    QImage GaugeImage() const;
    Integer Percent(Integer Value) const;
    bool Loading() const { return ComponentState().Contains(csLoading); }
    void PaintKind(TBitmap& Overlay, const TRect& R) const;
    Integer FMinValue = 0;
    Integer FMaxValue = 100;
    Integer FCurValue = 0;
    Integer FCurValueMenor = 0;
    TnGaugeKind FKind = ngkHorizontalBar;
    bool FShowText = true;
    TBorderStyle FBorderStyle = bsSingle;
    TColor FForeColor = clBlack;
    TColor FBackColor = clWhite;
};
