#pragma once
// TColorBox: a drop-down list of colours, each item its name with a swatch of the colour.
//
//   auto* Cor = new TColorBox(Form);
//   Cor->SetColorStyle({cbStandardColors, cbExtendedColors, cbPrettyNames});
//   Cor->SetSelected(clRed);
//   Cor->OnChange = ...;                 // the user picked a colour
//
// The first colour is chosen once listed; a colour set with SetSelected that the list lacks is
// added as a custom item ("$00BBGGRR").
#include <QString>
#include <vector>

#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

TARNEX_ENUM(TColorBoxStyle, cbStandardColors, cbExtendedColors, cbSystemColors, cbIncludeNone, cbIncludeDefault,
            cbCustomColor, cbPrettyNames, cbCustomColors)
using TColorBoxStyles = TSet<TColorBoxStyle>;

class TColorBox : public TComboBox {
    TARNEX_CLASS(TColorBox, TComboBox)
public:
    explicit TColorBox(TComponent* AOwner = nullptr);
    TColorBoxStyles ColorStyle() const { return FColorStyle; }
    // Lists the colours of the style again, keeping the selected colour.
    void SetColorStyle(TColorBoxStyles Value);
    // The selected item's colour; NoneColorColor with none selected.
    TColor Selected() const;
    void SetSelected(TColor Value);
    // The colours cbIncludeDefault and cbIncludeNone stand for (black and clNone at first).
    TColor DefaultColorColor() const { return FDefaultColorColor; }
    void SetDefaultColorColor(TColor Value) { FDefaultColorColor = Value; }
    TColor NoneColorColor() const { return FNoneColorColor; }
    void SetNoneColorColor(TColor Value) { FNoneColorColor = Value; }
    Integer ColorCount() const { return static_cast<Integer>(FColors.size()); }
    TColor Colors(Integer Index) const;
    QString ColorNames(Integer Index) const;

private:
    void AddColor(TColor Color, const QString& Name);
    std::vector<TColor> FColors;
    TColorBoxStyles FColorStyle;
    TColor FDefaultColorColor = clBlack;
    TColor FNoneColorColor = clNone;
};
