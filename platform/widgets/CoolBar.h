#pragma once
// The platform's cool bar: a bar of bands, one per child control in the order they came in.
// Bands are rows as wide as the bar, each as high as its control; Vertical makes them columns as
// high as the bar, each as wide as its control. AutoSize fits the bar's height (its width when
// Vertical) to its bands. Align alTop, 150 x 75 after creation.
//
//   auto* Bar = new TCoolBar(Form);
//   Bar->SetParent(Form);
//   auto* Tools = new TToolBar(Form);
//   Tools->SetParent(Bar);               // the first band
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Controls.h"

class TCoolBar : public TWinControl {
    TARNEX_CLASS(TCoolBar, TWinControl)
public:
    explicit TCoolBar(TComponent* AOwner = nullptr);
    ~TCoolBar() override;
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool Vertical() const { return FVertical; }
    void SetVertical(bool Value);

protected:
    void Resize() override;
    void ControlBoundsChanged(TControl* AControl) override;
    void ControlInserted(TControl* AControl) override;
    void ControlRemoving(TControl* AControl) override;

private:
    void Arrange();
    TControl* FRemoving = nullptr;
    bool FArranging = false;
    bool FAutoSize = false;
    bool FVertical = false;
};
