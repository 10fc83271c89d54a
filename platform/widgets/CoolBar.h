#pragma once
// The platform's cool bar: a bar of bands, one per child control in the order they came in
// (SetBandIndex moves one). A band starts a new row as wide as the bar, as high as its control;
// a band whose Break is off shares the row of the band before it, which then keeps its control's
// width, the row's last band taking the rest. Vertical makes bands columns as high as the bar,
// each as wide as its control. AutoSize fits the bar's height (its width when
// Vertical) to its bands. Align alTop, 150 x 75 after creation.
//
//   auto* Bar = new TCoolBar(Form);
//   Bar->SetParent(Form);
//   auto* Tools = new TToolBar(Form);
//   Tools->SetParent(Bar);               // the first band
#include <map>
#include <vector>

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
    // The band of Control (a child): its place among the bands, and whether it starts a row
    // (on by default).
    int BandIndex(const TControl* Control) const;
    void SetBandIndex(TControl* Control, int Index);
    bool Break(const TControl* Control) const;
    void SetBreak(TControl* Control, bool Value);

protected:
    void Resize() override;
    void ControlBoundsChanged(TControl* AControl) override;
    void ControlInserted(TControl* AControl) override;
    void ControlRemoving(TControl* AControl) override;

private:
    void Arrange();
    std::vector<TControl*> FBands;
    std::vector<const TControl*> FSameRow;  // bands whose Break is off
    std::map<const TControl*, Integer> FWidths;  // each band's own width, set from outside
    TControl* FRemoving = nullptr;
    bool FArranging = false;
    bool FAutoSize = false;
    bool FVertical = false;
};
