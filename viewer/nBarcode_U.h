#pragma once
// The barcode of barcode items: its published settings, streamed by name. Drawing comes with the
// page painter. The item's geometry is what counts, so Left, Top, Width and Height are published
// but never stored.
//
//   TnBarcode B;
//   B.Bar_Caption = "7891234567895";
//   B.Bar_CodeType = EAN_13;
//   nUtilObjectText::GravarComponenteArquivo(&B, Nome);   // only what differs from a fresh one
#include <QString>

#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Geometry.h"

// The barcode component's code types, in the order of the designer's style list.
TARNEX_ENUM(TBarcodeType, EAN_8, EAN_13, UPC_A, UPC_E, CODE39, CODE25i, CODE25iP, CODE128_A, CODE128_B,
            CODE128_C, MSI_Plessey, Codabar, Postnet, Postnet_FIM)

class TBitmap;
class TCanvas;

TARNEX_DECLARE_EXCEPTION(EnBarcode, Exception)

class TnBarcode : public TComponent {
    TARNEX_CLASS(TnBarcode, TComponent)
public:
    explicit TnBarcode(TComponent* AOwner = nullptr);

    // The settings; only from another TnBarcode (any other source is ignored).
    void Assign(TPersistent* Source) override;

    QString Bar_Caption;    // the code
    QString Bar_CodeAddon;  // add-on code (EAN and UPC)
    TBarcodeType Bar_CodeType = EAN_13;
    QString Bar_Fontname = QStringLiteral("Arial");
    bool Bar_Fontscaling = true;      // the text's size follows the barcode's
    Integer Bar_HeightPercent = 100;  // bar height in percent of the control's
    bool Bar_HighDensity = false;
    bool Bar_HumanReadable = false;  // the code printed under the bars
    Integer Bar_ModuleWidth = 1;     // narrowest bar, pixels
    double Bar_Ratio = 2.0;          // wide to narrow bar
    Integer Bar_Rotation = 0;        // degrees: 0, 90, 180 or 270
    Integer Bar_WidthReduce = 0;     // pixels taken off every bar (ink spread)
    double Bar_ZoomSize = 1.0;

    // Draws the symbol filling Rect (logical units of Canvas, through its mapping). A code its
    // type cannot encode raises EnBarcode with the reason and draws nothing.
    void CopyToRect(TCanvas* Canvas, const TRect& Rect) const;
    // The symbol at Width x Height on a white bitmap (EnBarcode as above).
    void SaveToPicture(TBitmap& Picture) const;

    // Geometry of the control; never stored.
    Integer Left = 0;
    Integer Top = 0;
    Integer Width = 0;
    Integer Height = 0;
};
