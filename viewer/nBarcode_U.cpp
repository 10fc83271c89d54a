/*
 * Encodes a TnBarcode's caption with Zint and draws the resulting symbol on a canvas or a new
 * bitmap. CopyToRect and SaveToPicture both go through Encode, which checks the data and returns a
 * TSymbol in module units, and then Draw, where Lay turns that into whole-pixel rectangles.
 * PaintOn fills these through a QPainter, or RecordOn when the canvas has no painter. Rotation,
 * scaling and rounding are settled in Lay, so the two outputs share one geometry. A refused code
 * or an oversized target raises EnBarcode before anything is drawn.
 */
#include "viewer/nBarcode_U.h"

#include <zint.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"

TARNEX_IMPLEMENT_CLASS(TnBarcode) {
    P.Integer("Left", &TnBarcode::Left).Stored(false);
    P.Integer("Top", &TnBarcode::Top).Stored(false);
    P.Integer("Width", &TnBarcode::Width).Stored(false);
    P.Integer("Height", &TnBarcode::Height).Stored(false);
    // The defaults given below repeat the field initialisers of the class; change both together.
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

// Copies the settings only: Left, Top, Width and Height belong to the control and keep their
// values.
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

namespace {

constexpr int MaxCaption = 7100;      // more than any of the types holds
constexpr int MaxDeviceSide = 30000;  // device pixels a side of a drawn symbol
// A 10,000 x 10,000 image at 4 bytes a pixel already takes about 400 MB.
constexpr int MaxPictureSide = 10000;
// Wide-to-narrow ratios the two-width codes allow.
constexpr double MinRatio = 2.0;
constexpr double MaxRatio = 3.0;

// Being noreturn, it can close a function that must return a value, as at the end of ZintType.
[[noreturn]] void Invalid(const QString& Reason) {
    throw EnBarcode(QStringLiteral("Código de barras inválido: ") + Reason);
}

// ASCII digits only, since QChar::isDigit would also accept those of other scripts. True for an
// empty string, so callers that pad test for emptiness themselves.
bool AllDigits(const QString& S) {
    return std::all_of(S.begin(), S.end(), [](QChar C) { return C >= u'0' && C <= u'9'; });
}

bool TakesAddon(TBarcodeType Type) {
    return Type == EAN_8 || Type == EAN_13 || Type == UPC_A || Type == UPC_E;
}

// Codes of narrow and wide elements only, whose ratio Bar_Ratio sets.
bool TwoWidths(TBarcodeType Type) {
    return Type == CODE39 || Type == CODE25i || Type == CODE25iP || Type == Codabar || Type == MSI_Plessey;
}

// Bar_Ratio within what the codes allow (2 when it is no number).
double Ratio(const TnBarcode& B) {
    // A ratio of 5 gives 3, one of 1 gives 2, and NaN or infinity gives 2.
    return std::isfinite(B.Bar_Ratio) ? std::clamp(B.Bar_Ratio, MinRatio, MaxRatio) : MinRatio;
}

// The narrow module in logical units: Bar_ModuleWidth (at least 1) times Bar_ZoomSize (1 when
// it is not a positive number), half of it in high density.
double ModuleWidth(const TnBarcode& B) {
    const double Zoom = std::isfinite(B.Bar_ZoomSize) && B.Bar_ZoomSize > 0 ? B.Bar_ZoomSize : 1.0;
    // Width 2 at zoom 1.5 is 3 units, or 1.5 in high density.
    const double Module = std::max<Integer>(B.Bar_ModuleWidth, 1) * Zoom * (B.Bar_HighDensity ? 0.5 : 1.0);
    // An enormous zoom could overflow to infinity, and fitting a matrix symbol in Lay would then
    // multiply infinity by zero.
    return std::min(Module, static_cast<double>(MaxDeviceSide));
}

// The values Encode copies to Zint's symbology, option_2 and option_3.
struct TZintType {
    int Symbology;
    int Option2 = 0;
    int Option3 = 0;
};

// EAN-8 and EAN-13 share one Zint symbology, as do Code 128 A and C; what tells them apart is the
// checking and padding in ZintData.
TZintType ZintType(TBarcodeType Type) {
    switch (Type) {
        case EAN_8:
        case EAN_13:
            return {BARCODE_EANX, 0};
        case UPC_A:
            return {BARCODE_UPCA, 0};
        case UPC_E:
            return {BARCODE_UPCE, 0};
        case CODE39:
            return {BARCODE_CODE39, 0};
        case CODE25i:
            return {BARCODE_C25INTER, 0};
        case CODE25iP:
            return {BARCODE_C25INTER, 1};  // with its check digit
        case CODE128_A:
        case CODE128_C:
            return {BARCODE_CODE128, 0};
        case CODE128_B:
            return {BARCODE_CODE128B, 0};
        case MSI_Plessey:
            return {BARCODE_MSI_PLESSEY, 0};
        case Codabar:
            return {BARCODE_CODABAR, 0};
        case Postnet:
            return {BARCODE_POSTNET, 0};
        case Postnet_FIM:
            return {BARCODE_FIM, 0};
        case QRCODE:
            return {BARCODE_QRCODE, 0};
        case DATAMATRIX:
            return {BARCODE_DATAMATRIX, 0, DM_SQUARE};
    }
    // Reached only by a value outside the enumeration. With no default label above, the compiler
    // can warn when a new type is not handled.
    Invalid(QStringLiteral("tipo %1 desconhecido").arg(static_cast<int>(Type)));
}

// What Zint is given: the caption checked against what our type promises beyond Zint's own checks
// (Zint picks EAN-8, EAN-13 or an add-on alone by length; Code 128 A and C are Zint's automatic
// Code 128 over data that fits the subset), plus the add-on of EAN and UPC.
QString ZintData(const TnBarcode& B) {
    QString Code = B.Bar_Caption;
    if (Code.size() > MaxCaption) {
        Invalid(QStringLiteral("mais de %1 caracteres").arg(MaxCaption));
    }
    switch (B.Bar_CodeType) {
        case EAN_13:
            // Zint adds the check digit to 12 digits, so a shorter number is filled with zeros on
            // the left: "123" becomes "000000000123". Unpadded, a number of up to 7 digits could
            // come out as an EAN-8 or as an add-on. Longer numbers and other characters are left
            // for Zint to judge.
            if (AllDigits(Code) && !Code.isEmpty() && Code.size() < 12) {
                Code = Code.rightJustified(12, u'0');
            }
            break;
        case EAN_8:
            // More than 8 digits would make Zint draw an EAN-13 instead.
            if (AllDigits(Code) && Code.size() > 8) {
                Invalid(QStringLiteral("o EAN-8 tem 7 dígitos e o verificador"));
            }
            // Seven digits leave the check digit to Zint: "1234" becomes "0001234".
            if (AllDigits(Code) && !Code.isEmpty() && Code.size() < 7) {
                Code = Code.rightJustified(7, u'0');
            }
            break;
        case CODE128_A:
            for (const QChar C : Code) {
                // Subset A ends at code 95, the underscore; lower-case letters start at 97 and are
                // refused.
                if (C.unicode() > 95) {
                    Invalid(QStringLiteral("o Code 128 A não tem o caractere \"%1\"").arg(C));
                }
            }
            break;
        case CODE128_C:
            // Subset C packs two digits into each symbol character, so "0123" fits and "123" does
            // not.
            if (!AllDigits(Code) || Code.size() % 2 != 0) {
                Invalid(QStringLiteral("o Code 128 C pede um número par de dígitos"));
            }
            break;
        default:
            break;
    }
    if (TakesAddon(B.Bar_CodeType)) {
        // Zint takes "+" as the start of the add-on, so one inside the caption would split the
        // code in the wrong place. The add-on is joined the same way: "7891234567895" with add-on
        // "12" is sent as "7891234567895+12".
        if (Code.contains(u'+')) {
            Invalid(QStringLiteral("o código não pode ter \"+\" (o complemento vai à parte)"));
        }
        if (!B.Bar_CodeAddon.isEmpty()) {
            Code += QStringLiteral("+") + B.Bar_CodeAddon.left(MaxCaption);
        }
    }
    return Code;
}

// An encoded symbol: its module matrix, row heights and text.
struct TSymbol {
    int Width = 0;  // modules
    int Rows = 0;
    std::vector<unsigned char> Dark;  // Rows x Width
    std::vector<double> RowHeights;   // relative
    // Where each module column starts, in narrow modules from the symbol's start (Width + 1
    // edges): Zint's modules, with the wide elements of two-width codes at Bar_Ratio.
    std::vector<double> Edges;
    QString Text;         // human-readable text
    bool Matrix = false;  // 2-D: square modules, no text, no height percentage
    // Row by row, with no range check: Row must be below Rows and Col below Width. The cast makes
    // the index size_t before it is multiplied.
    bool IsDark(int Row, int Col) const { return Dark[static_cast<size_t>(Row) * Width + Col] != 0; }
};

// Runs Zint once and copies what drawing needs out of its symbol, so the TSymbol returned holds
// nothing of Zint's.
TSymbol Encode(const TnBarcode& B) {
    const TZintType Type = ZintType(B.Bar_CodeType);
    const QByteArray Data = ZintData(B).toUtf8();
    // Frees the Zint symbol on every way out, including the exceptions below. ZintData has already
    // run by now, so a caption it refuses allocates nothing here.
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> Z(ZBarcode_Create(), &ZBarcode_Delete);
    if (!Z) {
        throw EnBarcode(QStringLiteral("Sem memória para o código de barras"));
    }
    Z->symbology = Type.Symbology;
    Z->option_2 = Type.Option2;
    Z->option_3 = Type.Option3;
    // Matches the UTF-8 bytes made above.
    Z->input_mode = UNICODE_MODE;
    // The length is passed explicitly because Code 128 A data may hold a NUL, which would
    // otherwise end the string.
    const int Result = ZBarcode_Encode(Z.get(), reinterpret_cast<const unsigned char*>(Data.constData()),
                                       static_cast<int>(Data.size()));
    if (Result >= ZINT_ERROR) {
        Invalid(QString::fromUtf8(Z->errtxt));  // warnings still give a usable symbol
    }
    TSymbol S;
    // Both sizes are held to what encoded_data can store, eight modules a byte, so the loops below
    // cannot read past it.
    S.Width = std::clamp(Z->width, 0, static_cast<int>(sizeof Z->encoded_data[0] * 8));
    S.Rows = std::clamp(Z->rows, 0, static_cast<int>(std::size(Z->encoded_data)));
    // Lay divides by the symbol's length and by the sum of its row heights, so neither may be
    // zero.
    if (S.Width == 0 || S.Rows == 0) {
        Invalid(QStringLiteral("símbolo vazio"));
    }
    S.Dark.resize(static_cast<size_t>(S.Width) * S.Rows);
    for (int R = 0; R < S.Rows; ++R) {
        for (int C = 0; C < S.Width; ++C) {
            // Zint packs eight modules a byte, lowest bit first: module 10 is bit 2 of byte 1.
            // Here each gets a byte of 0 or 1.
            S.Dark[static_cast<size_t>(R) * S.Width + C] = (Z->encoded_data[R][C >> 3] >> (C & 7)) & 1;
        }
    }
    // Rows without a height of their own (all of them in most 1-D codes) share alike.
    double Sum = 0;
    int Sized = 0;
    for (int R = 0; R < S.Rows; ++R) {
        if (Z->row_height[R] > 0) {
            Sum += Z->row_height[R];
            ++Sized;
        }
    }
    // The mean of the rows that do have a height: 0, 3 and 5 become 4, 3 and 5. With none sized,
    // each row gets 1, so the total stays above zero.
    const double Share = Sized > 0 ? Sum / Sized : 1.0;
    for (int R = 0; R < S.Rows; ++R) {
        S.RowHeights.push_back(Z->row_height[R] > 0 ? Z->row_height[R] : Share);
    }
    S.Matrix = B.Bar_CodeType == QRCODE || B.Bar_CodeType == DATAMATRIX;
    // Zint draws the wide elements of two-width codes as runs of 2 or 3 modules (single row).
    S.Edges.assign(static_cast<size_t>(S.Width) + 1, 0.0);
    // A run of equal modules is one element only in a two-width code; elsewhere E stays at C + 1
    // and each module counts 1.
    const bool Ratioed = TwoWidths(B.Bar_CodeType) && S.Rows == 1;
    const double R = Ratio(B);
    for (int C = 0; C < S.Width;) {
        int E = C + 1;
        while (Ratioed && E < S.Width && S.IsDark(0, E) == S.IsDark(0, C)) {
            ++E;
        }
        // A wide element measures R in total however many modules Zint gave it. At ratio 2.5, a
        // narrow bar, a two-module space and a narrow bar get the edges 0, 1, 2.25, 3.5 and 4.5.
        // Light runs are stretched like dark ones.
        const double Share = E - C > 1 ? R / (E - C) : 1.0;
        for (; C < E; ++C) {
            S.Edges[C + 1] = S.Edges[C] + Share;
        }
    }
    if (!S.Matrix && B.Bar_CodeType != Postnet_FIM) {
        S.Text = QString::fromUtf8(reinterpret_cast<const char*>(Z->text));
        if (S.Text.trimmed().isEmpty()) {
            S.Text = B.Bar_Caption;  // Postnet: Zint gives none
        }
    }
    return S;
}

// The symbol laid out in device pixels: its own axes (U along the code, V down the bars, from its
// top left) turned by the rotation onto the device rectangle.
struct TDrawing {
    QRect Background;
    // Already in device pixels, unlike TextBox, which needs ToDevice.
    std::vector<QRect> Bars;
    QTransform ToDevice;  // symbol axes to device
    QRectF TextBox;       // in symbol axes
    QString Text;
    QFont Font;
};

int NormalRotation(Integer Rotation) {
    // The second modulo brings negative angles into range: -90 gives 270 and 450 gives 90. Angles
    // off the quarter turns, such as 45, count as 0.
    const int R = ((Rotation % 360) + 360) % 360;
    return R == 90 || R == 180 || R == 270 ? R : 0;
}

// Device pixels a logical unit along the code (U) and across it (V).
struct TScale {
    double U = 1;
    double V = 1;
};

// Works in symbol axes until the last step, where Map turns each bar onto the device. Device must
// not be empty, which Draw checks first.
TDrawing Lay(const TnBarcode& B, const TSymbol& S, const QRect& Device, TScale Scale, int Dpi) {
    TDrawing D;
    D.Background = Device;
    const int Rotation = NormalRotation(B.Bar_Rotation);
    const bool Turned = Rotation == 90 || Rotation == 270;
    const int L = Device.left();
    const int T = Device.top();
    // R and Bt lie one past the last pixel, whereas QRect::right() and bottom() return the last
    // pixel itself.
    const int R = Device.left() + Device.width();
    const int Bt = Device.top() + Device.height();
    // QTransform(m11, m12, m21, m22, dx, dy): x' = m11 u + m21 v + dx, y' = m12 u + m22 v + dy.
    switch (Rotation) {
        case 90:  // counter-clockwise: the code reads upwards
            // The symbol's start lands at the bottom left: u = 10, v = 3 goes to (L + 3, Bt - 10).
            D.ToDevice = QTransform(0, -1, 1, 0, L, Bt);
            break;
        case 180:
            D.ToDevice = QTransform(-1, 0, 0, -1, R, Bt);
            break;
        case 270:
            D.ToDevice = QTransform(0, 1, -1, 0, R, T);
            break;
        default:
            D.ToDevice = QTransform(1, 0, 0, 1, L, T);
            break;
    }
    // W runs along the code and H down the bars, so a quarter turn swaps the sides of the
    // rectangle.
    const int W = Turned ? Device.height() : Device.width();
    const int H = Turned ? Device.width() : Device.height();

    // The narrow module in device pixels (never less than one), the whole symbol shrunk to the
    // rectangle when it is longer (a 2-D code keeps its modules square).
    const double Module = ModuleWidth(B);
    const double Units = S.Edges.back();
    double ModuleU = std::max(1.0, Module * Scale.U);
    double ModuleV = std::max(1.0, Module * Scale.V);
    if (S.Matrix) {
        // One factor serves both directions, so the modules keep their shape. For 21 x 21 modules
        // of 10 pixels in a square of 105, Fit is 0.5 and a module becomes 5 pixels. The leading
        // 1.0 prevents enlarging.
        const double Fit = std::min({1.0, W / (Units * ModuleU), H / (S.Rows * ModuleV)});
        ModuleU *= Fit;
        ModuleV *= Fit;
    } else if (Units * ModuleU > W) {
        // Only the length shrinks; the bar height comes from H and stays as it is.
        ModuleU = W / Units;
    }
    std::vector<int> X(S.Width + 1);
    for (int I = 0; I <= S.Width; ++I) {
        // Edges are rounded, not widths, so errors do not add up along the code and neighbours
        // meet without gap or overlap. Modules of 1.5 pixels have their edges at 0, 2, 3 and 5.
        X[I] = std::min(W, static_cast<int>(std::lround(S.Edges[I] * ModuleU)));
    }
    const int Length = X[S.Width];
    // Takes half-open ranges in symbol axes; the -1 is there because QRect's corner constructor
    // includes its last pixel. At 90 degrees with L = 0 and Bt = 100, U 10 to 12 and V 0 to 50
    // give columns 0 to 49 and rows 88 to 89.
    const auto Map = [&](int U0, int V0, int U1, int V1) {
        switch (Rotation) {
            case 90:
                return QRect(QPoint(L + V0, Bt - U1), QPoint(L + V1 - 1, Bt - U0 - 1));
            case 180:
                return QRect(QPoint(R - U1, Bt - V1), QPoint(R - U0 - 1, Bt - V0 - 1));
            case 270:
                return QRect(QPoint(R - V1, T + U0), QPoint(R - V0 - 1, T + U1 - 1));
            default:
                return QRect(QPoint(L + U0, T + V0), QPoint(L + U1 - 1, T + V1 - 1));
        }
    };

    int BarsHeight = S.Matrix ? std::min(H, static_cast<int>(std::lround(S.Rows * ModuleV))) : H;
    if (!S.Matrix) {
        // A percentage outside 1 to 100 counts as 100.
        const Integer Percent =
            B.Bar_HeightPercent > 0 && B.Bar_HeightPercent <= 100 ? B.Bar_HeightPercent : 100;
        BarsHeight = static_cast<int>(std::lround(H * Percent / 100.0));
        if (B.Bar_HumanReadable && !S.Text.isEmpty()) {
            QFont F(B.Bar_Fontname);
            // With scaling the text is 16% of the height; without it, 8 points at the device's
            // resolution, 11 pixels at 96 dpi. Either way it is held to half the height, so the
            // bars keep room.
            int Px = B.Bar_Fontscaling ? static_cast<int>(std::lround(H * 0.16))
                                       : static_cast<int>(std::lround(8.0 * Dpi / 72));
            Px = std::clamp(Px, 1, std::max(1, H / 2));
            F.setPixelSize(Px);
            // Text wider than the bars is reduced in proportion: 16 pixels with an advance of 200
            // over a length of 150 become 12. Unscaled text keeps its size and is clipped in
            // PaintOn.
            if (B.Bar_Fontscaling) {
                const double Advance = QFontMetricsF(F).horizontalAdvance(S.Text);
                if (Advance > Length) {
                    Px = std::max(1, static_cast<int>(Px * Length / Advance));
                    F.setPixelSize(Px);
                }
            }
            const int Band = std::min(static_cast<int>(std::ceil(QFontMetricsF(F).height())), H / 2);
            if (Band > 0) {
                // The bars give way only where the text needs the room. With H = 100 and a band of
                // 19, full-height bars end at 81, while bars of 50% stay at 50 and the text
                // follows right below them.
                BarsHeight = std::min(BarsHeight, H - Band);
                D.TextBox = QRectF(0, BarsHeight, Length, Band);
                D.Text = S.Text;
                D.Font = F;
            }
        }
        // A very small percentage still leaves a line of one pixel.
        BarsHeight = std::max(BarsHeight, 1);
    }

    double Total = 0;
    for (const double Hgt : S.RowHeights) {
        Total += Hgt;
    }
    std::vector<int> Y(S.Rows + 1);
    double Run = 0;
    for (int J = 0; J <= S.Rows; ++J) {
        // Run holds the heights of the rows above J. Heights 1, 1 and 2 over 81 pixels give edges
        // 0, 20, 41 and 81. Run and Total add the same values in the same order, so the last edge
        // is exactly BarsHeight.
        Y[J] = static_cast<int>(std::lround(Run / Total * BarsHeight));
        if (J < S.Rows) {
            Run += S.RowHeights[J];
        }
    }
    // Taken off along the code only, and never from matrix symbols, whose modules must stay
    // square. A negative setting counts as zero.
    const int Reduce =
        S.Matrix ? 0 : static_cast<int>(std::lround(std::max<Integer>(B.Bar_WidthReduce, 0) * Scale.U));
    for (int Row = 0; Row < S.Rows; ++Row) {
        if (Y[Row + 1] <= Y[Row]) {
            continue;
        }
        for (int C = 0; C < S.Width;) {
            if (!S.IsDark(Row, C)) {
                ++C;
                continue;
            }
            int E = C;
            // Joins adjacent dark modules into one rectangle, so the reduction applies once to a
            // whole bar, not to each module.
            while (E < S.Width && S.IsDark(Row, E)) {
                ++E;
            }
            int U0 = X[C];
            int U1 = X[E];
            // At least one pixel of the bar survives. A bar of 4 pixels with a reduction of 3
            // loses one at its start and two at its end.
            const int Cut = std::min(Reduce, U1 - U0 - 1);
            if (Cut > 0) {
                U0 += Cut / 2;
                U1 -= Cut - Cut / 2;
            }
            if (U1 > U0) {
                D.Bars.push_back(Map(U0, Y[Row], U1, Y[Row + 1]));
            }
            C = E;
        }
    }
    return D;
}

void PaintOn(QPainter* P, const TDrawing& D) {
    P->save();
    // Keeps the edges on whole pixels, without grey fringes.
    P->setRenderHint(QPainter::Antialiasing, false);
    P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    P->fillRect(D.Background, Qt::white);
    for (const QRect& Bar : D.Bars) {
        P->fillRect(Bar, Qt::black);
    }
    if (!D.Text.isEmpty()) {
        // Set only after the bars, which are already in device pixels and would otherwise be
        // turned twice. It combines with the painter's own transform, and restore() undoes it.
        P->setTransform(D.ToDevice, true);
        P->setClipRect(D.TextBox, Qt::IntersectClip);
        P->setFont(D.Font);
        P->setPen(Qt::black);
        P->drawText(D.TextBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, D.Text);
    }
    P->restore();
}

// A canvas that only records: the rectangles as FillRect calls in logical units.
void RecordOn(TCanvas* Canvas, const TDrawing& D) {
    TBrush Saved;
    // Fill changes the canvas's own brush, so a copy is kept and put back at the end.
    Saved.Assign(Canvas->Brush());
    const auto Fill = [Canvas](const QRect& R, TColor Color) {
        Canvas->Brush()->SetColor(Color);
        Canvas->Brush()->SetStyle(bsSolid);
        // Lay's pixels go back to logical units because the canvas applies its mapping to what
        // FillRect gets. The second corner is one past the last pixel.
        Canvas->FillRect(TRect(Canvas->DPtoLP(TPoint(R.left(), R.top())),
                               Canvas->DPtoLP(TPoint(R.left() + R.width(), R.top() + R.height()))));
    };
    Fill(D.Background, clWhite);
    for (const QRect& Bar : D.Bars) {
        Fill(Bar, clBlack);
    }
    Canvas->SetBrush(&Saved);
}

void Draw(const TnBarcode& B, const TSymbol& S, TCanvas* Canvas, const TRect& Rect) {
    if (Canvas == nullptr || Rect.IsEmpty()) {
        return;
    }
    const TPoint A = Canvas->LPtoDP(Rect.TopLeft());
    const TPoint Z = Canvas->LPtoDP(Rect.BottomRight());
    // The mapping may flip an axis, so the corners are sorted before the rectangle is built.
    const QRect Device(QPoint(std::min(A.X, Z.X), std::min(A.Y, Z.Y)),
                       QPoint(std::max(A.X, Z.X) - 1, std::max(A.Y, Z.Y) - 1));
    if (Device.width() > MaxDeviceSide || Device.height() > MaxDeviceSide) {
        throw EnBarcode(QStringLiteral("Código de barras grande demais: %1 x %2 pixels")
                            .arg(Device.width())
                            .arg(Device.height()));
    }
    // A rectangle that is not empty in logical units can still map to less than one pixel.
    if (Device.isEmpty()) {
        return;
    }
    const bool Turned = NormalRotation(B.Bar_Rotation) % 180 != 0;
    // Device pixels per logical unit on each axis: 200 units over 400 pixels give 2. In a quarter
    // turn the code runs down the device, so the two factors change places.
    const double Across = static_cast<double>(Device.width()) / Rect.Width();
    const double Down = static_cast<double>(Device.height()) / Rect.Height();
    const TScale Scale = Turned ? TScale{Down, Across} : TScale{Across, Down};
    QPainter* P = Canvas->Handle();
    const int Dpi = P != nullptr && P->device() != nullptr ? P->device()->logicalDpiY() : 96;
    const TDrawing D = Lay(B, S, Device, Scale, Dpi);
    if (P == nullptr) {
        RecordOn(Canvas, D);
        return;
    }
    // The two events enclose the painting only; the recording path has returned before them.
    Canvas->OnChanging(Canvas);
    PaintOn(P, D);
    Canvas->OnChange(Canvas);
}

}  // namespace

void TnBarcode::CopyToRect(TCanvas* Canvas, const TRect& Rect) const {
    // Encode runs as an argument, before Draw looks at the canvas or the rectangle, which is why a
    // bad code raises even when there is nothing to draw on.
    Draw(*this, Encode(*this), Canvas, Rect);
}

void TnBarcode::SaveToPicture(TBitmap& Picture) const {
    // Encoded before the sizes are tested and before Picture is touched, so a refused code raises
    // even for an empty control and leaves Picture unchanged.
    const TSymbol S = Encode(*this);
    if (Width > MaxPictureSide || Height > MaxPictureSide) {
        throw EnBarcode(
            QStringLiteral("Código de barras grande demais: %1 x %2 pixels").arg(Width).arg(Height));
    }
    if (Width <= 0 || Height <= 0) {
        Picture.Assign(nullptr);
        return;
    }
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(Qt::white);
    {
        // The canvas works on Image, so the block ends it before the image is handed to Picture.
        TCanvas Canvas(&Image);
        Draw(*this, S, &Canvas, TRect(0, 0, Width, Height));
        Canvas.ReleaseHandle();
    }
    Picture.AssignImage(Image);
}
