#include "viewer/nBarcode_U.h"

TARNEX_IMPLEMENT_CLASS(TnBarcode) {
    P.Integer("Left", &TnBarcode::Left).Stored(false);
    P.Integer("Top", &TnBarcode::Top).Stored(false);
    P.Integer("Width", &TnBarcode::Width).Stored(false);
    P.Integer("Height", &TnBarcode::Height).Stored(false);
    P.String("Bar_Caption", &TnBarcode::Bar_Caption);
    P.String("Bar_CodeAddon", &TnBarcode::Bar_CodeAddon);
    P.Enum("Bar_CodeType", &TnBarcode::Bar_CodeType).Default(EAN_13);
    P.String("Bar_Fontname", &TnBarcode::Bar_Fontname);
    P.Boolean("Bar_Fontscaling", &TnBarcode::Bar_Fontscaling).Default(true);
    P.Integer("Bar_HeightPercent", &TnBarcode::Bar_HeightPercent).Default(100);
    P.Boolean("Bar_HighDensity", &TnBarcode::Bar_HighDensity).Default(false);
    P.Boolean("Bar_HumanReadable", &TnBarcode::Bar_HumanReadable).Default(false);
    P.Integer("Bar_ModuleWidth", &TnBarcode::Bar_ModuleWidth).Default(1);
    P.Float("Bar_Ratio", &TnBarcode::Bar_Ratio);
    P.Integer("Bar_Rotation", &TnBarcode::Bar_Rotation).Default(0);
    P.Integer("Bar_WidthReduce", &TnBarcode::Bar_WidthReduce).Default(0);
    P.Float("Bar_ZoomSize", &TnBarcode::Bar_ZoomSize);
}

TnBarcode::TnBarcode(TComponent* AOwner) : TComponent(AOwner) {}

void TnBarcode::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TnBarcode*>(Source);
    if (!S) {
        return;
    }
    Bar_Caption = S->Bar_Caption;
    Bar_CodeAddon = S->Bar_CodeAddon;
    Bar_CodeType = S->Bar_CodeType;
    Bar_Fontname = S->Bar_Fontname;
    Bar_Fontscaling = S->Bar_Fontscaling;
    Bar_HeightPercent = S->Bar_HeightPercent;
    Bar_HighDensity = S->Bar_HighDensity;
    Bar_HumanReadable = S->Bar_HumanReadable;
    Bar_ModuleWidth = S->Bar_ModuleWidth;
    Bar_Ratio = S->Bar_Ratio;
    Bar_Rotation = S->Bar_Rotation;
    Bar_WidthReduce = S->Bar_WidthReduce;
    Bar_ZoomSize = S->Bar_ZoomSize;
}

void TnBarcode::CopyToRect(TCanvas*, const TRect&) const {}
void TnBarcode::SaveToPicture(TBitmap&) const {}
