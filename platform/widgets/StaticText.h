#pragma once
// The platform's static text: a windowed label with a border style. With ShowAccelChar (default)
// "&" marks the accelerator and "&&" shows one "&"; AutoSize (default) fits the size to the
// caption and the border. 65 x 17 after creation.
#include <QString>

#include "platform/widgets/Controls.h"

class QLabel;

TARNEX_ENUM(TStaticBorderStyle, sbsNone, sbsSingle, sbsSunken)

class TStaticText : public TWinControl {
    TARNEX_CLASS(TStaticText, TWinControl)
public:
    explicit TStaticText(TComponent* AOwner = nullptr);
    ~TStaticText() override;
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    TStaticBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TStaticBorderStyle Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    // The text as the label shows it (accelerator marks taken out).
    QString DisplayText() const;
    QLabel* Label() const { return FLabel; }

protected:
    void SetWidgetText(const QString& Value) override;
    void FontChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void AdjustSize();
    QLabel* FLabel;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    TStaticBorderStyle FBorderStyle = sbsNone;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};
