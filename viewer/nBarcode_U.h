#pragma once
// The barcode of barcode items: its published settings, streamed by name, and its drawing through
// Zint (docs/barcodes.md: the code types, what each setting does). The item's geometry is what
// counts, so Left, Top, Width and Height are published but never stored.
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

// The barcode component's code types, in the order of the designer's style list (streamed by
// name; new types go at the end).
TARNEX_ENUM(TBarcodeType, EAN_8, EAN_13, UPC_A, UPC_E, CODE39, CODE25i, CODE25iP, CODE128_A, CODE128_B,
            CODE128_C, MSI_Plessey, Codabar, Postnet, Postnet_FIM, QRCODE, DATAMATRIX)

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
    bool Bar_HighDensity = false;     // modules half as wide
    bool Bar_HumanReadable = false;   // the code printed under the bars
    Integer Bar_ModuleWidth = 1;      // narrowest bar, logical pixels
    double Bar_Ratio = 2.0;           // wide to narrow bar (2 to 3) of the two-width codes
    Integer Bar_Rotation = 0;         // degrees: 0, 90, 180 or 270
    Integer Bar_WidthReduce = 0;      // pixels taken off every bar (ink spread)
    double Bar_ZoomSize = 1.0;        // factor on the module width

    // Draws the symbol in Rect (logical units of Canvas, through its mapping, in device pixels):
    // white background over Rect, black bars from its start, each narrow module Bar_ModuleWidth x
    // Bar_ZoomSize units (half in high density, at least a device pixel), a symbol longer than
    // Rect shrunk into it; turned by Bar_Rotation. A code its type cannot encode, a caption over
    // 7,100 characters or a rectangle over 30,000 device pixels a side raises EnBarcode with the
    // reason and draws nothing. Nothing for a null canvas or an empty rectangle (the code is
    // still checked).
    void CopyToRect(TCanvas* Canvas, const TRect& Rect) const;
    // The symbol on a new white bitmap of Width x Height (EnBarcode as above, and for more than
    // 10,000 pixels a side; Picture is then left as it was). Width or Height <= 0: empty bitmap.
    void SaveToPicture(TBitmap& Picture) const;

    // Geometry of the control; never stored.
    Integer Left = 0;
    Integer Top = 0;
    Integer Width = 0;
    Integer Height = 0;
};
