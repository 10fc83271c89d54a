/*
 * Holds pictures in memory and reads, writes, converts and draws them. TBitmap keeps its pixels in
 * one QImage, either 8-bit indexed or 32-bit RGB, while its pixel format, colour table and header
 * values say how those pixels are to be saved. Code that replaces or reads out the image first
 * releases the canvas, because a canvas in use has a painter on that same image. TPicture owns one
 * graphic of a class chosen by file extension, by leading bytes or by stored class name, and
 * passes the graphic's change events on to its own listeners. The table of file formats is shared
 * by the whole process and guarded by a mutex.
 */
#include "platform/widgets/Bitmap.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/classes/Filer.h"
#include "platform/widgets/Jpeg.h"

namespace {

// The pixel limit is inclusive: 8192 x 8192 is exactly 67108864 and passes. It bounds width times
// height, so a long thin image is allowed as well.
constexpr Int64 MaxBitmapPixels = Int64(1) << 26;
constexpr Int64 MaxGraphicBytes = Int64(512) << 20;
constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40;
constexpr Cardinal BI_RGB = 0;
constexpr Cardinal BI_BITFIELDS = 3;

[[noreturn]] void InvalidBitmap() {
    throw EInvalidGraphic(QStringLiteral("Imagem bitmap inválida"));
}

// --- Little-endian access -----------------------------------------------------------------------------

Cardinal U32(const QByteArray& Data, qsizetype At) {
    // Reads through unsigned char, since a plain char of 0x80 or more could sign-extend and spoil
    // the upper bits. There is no bounds check: the caller must know that At + 4 is within Data.
    const auto* P = reinterpret_cast<const unsigned char*>(Data.constData()) + At;
    return Cardinal(P[0]) | (Cardinal(P[1]) << 8) | (Cardinal(P[2]) << 16) | (Cardinal(P[3]) << 24);
}
Word U16(const QByteArray& Data, qsizetype At) {
    const auto* P = reinterpret_cast<const unsigned char*>(Data.constData()) + At;
    return static_cast<Word>(P[0] | (P[1] << 8));
}
void Put32(QByteArray& Data, Cardinal Value) {
    const char Bytes[4] = {char(Value & 0xFF), char((Value >> 8) & 0xFF), char((Value >> 16) & 0xFF),
                           char((Value >> 24) & 0xFF)};
    Data.append(Bytes, 4);
}
void Put16(QByteArray& Data, Word Value) {
    const char Bytes[2] = {char(Value & 0xFF), char((Value >> 8) & 0xFF)};
    Data.append(Bytes, 2);
}

// Bits per pixel in a saved file. pfDevice and pfCustom have no depth of their own here and count
// as 32.
int BitsOf(TPixelFormat Format) {
    switch (Format) {
        case pf1bit:
            return 1;
        case pf4bit:
            return 4;
        case pf8bit:
            return 8;
        case pf15bit:
        case pf16bit:
            return 16;
        case pf24bit:
            return 24;
        case pfDevice:
        case pf32bit:
        case pfCustom:
            break;
    }
    return 32;
}

bool IsPaletteFormat(TPixelFormat Format) {
    return Format == pf1bit || Format == pf4bit || Format == pf8bit;
}

// Rows in a bitmap file are padded to whole groups of four bytes. Ten pixels at 24 bits are 240
// bits: (240 + 31) / 32 = 8 groups, so 32 bytes for 30 bytes of pixels.
Int64 RowBytes(Int64 Width, int Bits) {
    return ((Width * Bits + 31) / 32) * 4;
}

// --- Palettes -----------------------------------------------------------------------------------------

QList<QRgb> StandardColors16() {
    // The order matters, since a pixel's value is its position in this list.
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// The palette a bitmap gets when it enters a palette format without colours of its own. The 8-bit
// one is the 16 standard colours, a 6 x 6 x 6 colour cube and 24 greys from 8 to 238: 16 + 216 +
// 24 = 256 entries, exactly filling the table.
QList<QRgb> DefaultPalette(TPixelFormat Format) {
    if (Format == pf1bit) {
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    }
    QList<QRgb> Colors = StandardColors16();
    if (Format == pf8bit) {
        for (int R = 0; R < 6; ++R) {
            for (int G = 0; G < 6; ++G) {
                for (int B = 0; B < 6; ++B) {
                    Colors.append(qRgb(R * 51, G * 51, B * 51));
                }
            }
        }
        for (int I = 0; I < 24; ++I) {
            const int V = 8 + I * 10;
            Colors.append(qRgb(V, V, V));
        }
    }
    return Colors;
}

// The table an Indexed8 image carries: the palette padded to 256 entries, so that every index
// a file can hold is valid.
QList<QRgb> PaddedTable(const QList<QRgb>& Palette) {
    QList<QRgb> Table = Palette;
    while (Table.size() < 256) {
        Table.append(qRgb(0, 0, 0));
    }
    return Table;
}

// Maps each pixel to the closest palette colour without dithering. Going through RGB32 first makes
// this work by colour, so an image that is already indexed is matched again instead of keeping
// indexes that belong to its old table. Padding comes last, so the black filler entries take no
// part in the matching.
QImage ToIndexed(const QImage& Image, const QList<QRgb>& Palette) {
    QImage Result =
        Image.convertToFormat(QImage::Format_RGB32)
            .convertToFormat(QImage::Format_Indexed8, Palette, Qt::ThresholdDither | Qt::AvoidDither);
    Result.setColorTable(PaddedTable(Palette));
    return Result;
}

// --- Bit fields ---------------------------------------------------------------------------------------

struct TChannel {
    Cardinal Mask = 0;
    int Shift = 0;
    Cardinal Max = 0;

    explicit TChannel(Cardinal AMask = 0) : Mask(AMask) {
        if (Mask != 0) {
            Shift = std::countr_zero(Mask);
            Max = Mask >> Shift;
        }
    }
    // Max + 1 is a power of two only when the bits are contiguous. Mask 0x0F0F gives 0x0F0F &
    // 0x0F10 = 0x0F00, which is not zero, so it is refused.
    bool Valid() const { return Mask == 0 || (Max & (Max + 1)) == 0; }  // one run of bits
    int Value(Cardinal Pixel) const {
        if (Max == 0) {
            return 0;
        }
        const Cardinal V = (Pixel & Mask) >> Shift;
        // Scales 0..Max to 0..255, rounding to nearest. For a five-bit channel 16 becomes (4080 +
        // 15) / 31 = 132, and 31 becomes exactly 255.
        return static_cast<int>((V * 255 + Max / 2) / Max);
    }
};

// --- Reading ------------------------------------------------------------------------------------------

struct TDecoded {
    QImage Image;
    TPixelFormat Format = pf24bit;
    QList<QRgb> Palette;
    Integer XPelsPerMeter = 0;
    Integer YPelsPerMeter = 0;
    Cardinal ClrUsed = 0;
    Cardinal ClrImportant = 0;
};

// Decodes a complete bitmap file held in memory. All sizes and offsets are checked against Data
// before the palette or the pixels are read, so the loops further down need no bounds tests; a new
// field or depth must be checked in the same place. The result is Indexed8 for depths up to 8 and
// RGB32 above, with the top row first.
TDecoded DecodeBmp(const QByteArray& Data) {
    const qsizetype Size = Data.size();
    if (Size < FileHeaderSize + InfoHeaderSize || Data[0] != 'B' || Data[1] != 'M') {
        InvalidBitmap();
    }
    const Cardinal OffBits = U32(Data, 10);
    const Cardinal HeaderSize = U32(Data, 14);
    // The header length comes from the file. Longer headers than the basic 40 bytes are accepted
    // and the fields beyond those used here are skipped; the upper bound and the size test stop a
    // false length from pushing later offsets past the data.
    if (HeaderSize < InfoHeaderSize || HeaderSize > 4096 || FileHeaderSize + Int64(HeaderSize) > Size) {
        InvalidBitmap();
    }
    // Converted to signed 32 bits and then widened, so a negative height is recognised and even
    // the smallest Integer can be negated without overflow. The product tested against the pixel
    // limit also fits 64 bits.
    const Int64 Width = static_cast<Integer>(U32(Data, 18));
    const Int64 RawHeight = static_cast<Integer>(U32(Data, 22));
    const Word Planes = U16(Data, 26);
    const Word Bits = U16(Data, 28);
    const Cardinal Compression = U32(Data, 30);
    if (Width <= 0 || RawHeight == 0 || Planes != 1) {
        InvalidBitmap();
    }
    const bool TopDown = RawHeight < 0;
    const Int64 Height = TopDown ? -RawHeight : RawHeight;
    if (Width * Height > MaxBitmapPixels) {
        InvalidBitmap();
    }
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24 && Bits != 32) {
        InvalidBitmap();
    }
    if (!(Compression == BI_RGB || (Compression == BI_BITFIELDS && (Bits == 16 || Bits == 32)))) {
        InvalidBitmap();
    }

    TDecoded Result;
    Result.XPelsPerMeter = static_cast<Integer>(U32(Data, 38));
    Result.YPelsPerMeter = static_cast<Integer>(U32(Data, 42));
    Result.ClrUsed = U32(Data, 46);
    Result.ClrImportant = U32(Data, 50);

    Int64 PaletteAt = FileHeaderSize + Int64(HeaderSize);
    TChannel Red, Green, Blue;
    if (Compression == BI_BITFIELDS) {
        // The masks start at byte 54 in both layouts. After a 40-byte header they are 12 extra
        // bytes and move the palette along; in a header of 52 bytes or more they are part of it.
        // Lengths from 41 to 51 would hold only some of the masks and are refused.
        qsizetype MasksAt = FileHeaderSize + InfoHeaderSize;
        if (HeaderSize == InfoHeaderSize) {
            if (PaletteAt + 12 > Size) {
                InvalidBitmap();
            }
            PaletteAt += 12;
        } else if (HeaderSize < 52) {
            InvalidBitmap();
        }
        Red = TChannel(U32(Data, MasksAt));
        Green = TChannel(U32(Data, MasksAt + 4));
        Blue = TChannel(U32(Data, MasksAt + 8));
        if (!Red.Valid() || !Green.Valid() || !Blue.Valid() || (Red.Mask | Green.Mask | Blue.Mask) == 0) {
            InvalidBitmap();
        }
    } else if (Bits == 16) {
        // Without masks in the file, 16-bit pixels have five bits for each channel and the top bit
        // is ignored.
        Red = TChannel(0x7C00);
        Green = TChannel(0x03E0);
        Blue = TChannel(0x001F);
    }

    Int64 PaletteCount = 0;
    if (Bits <= 8) {
        const Int64 Full = Int64(1) << Bits;
        if (Result.ClrUsed > Full) {
            InvalidBitmap();
        }
        // A count of zero means the full table for the depth, for example 256 entries at 8 bits.
        // Above 8 bits any listed colours are not read, and PaletteCount stays 0.
        PaletteCount = Result.ClrUsed == 0 ? Full : Result.ClrUsed;
    }
    const Int64 PaletteEnd = PaletteAt + PaletteCount * 4;
    if (PaletteEnd > Size) {
        InvalidBitmap();
    }
    // A zero pixel offset is taken to mean that the pixels follow the palette directly.
    const Int64 PixelsAt = OffBits == 0 ? PaletteEnd : Int64(OffBits);
    // Indexed pixels may not overlap the palette. Deeper images only have to start after the
    // header.
    if (PixelsAt < PaletteEnd && Bits <= 8) {
        InvalidBitmap();
    }
    if (PixelsAt < FileHeaderSize + Int64(HeaderSize)) {
        InvalidBitmap();
    }
    const Int64 Stride = RowBytes(Width, Bits);
    // Requires every row in full, including the padding of the last one, so a truncated file fails
    // here and not in the middle of decoding.
    if (PixelsAt + Stride * Height > Size) {
        InvalidBitmap();
    }

    for (Int64 I = 0; I < PaletteCount; ++I) {
        const qsizetype At = PaletteAt + I * 4;
        const auto* P = reinterpret_cast<const unsigned char*>(Data.constData()) + At;
        // Palette entries are stored as blue, green, red and one unused byte.
        Result.Palette.append(qRgb(P[2], P[1], P[0]));
    }

    const int W = static_cast<int>(Width);
    const int H = static_cast<int>(Height);
    if (Bits <= 8) {
        Result.Format = Bits == 1 ? pf1bit : (Bits == 4 ? pf4bit : pf8bit);
        Result.Image = QImage(W, H, QImage::Format_Indexed8);
        if (Result.Image.isNull()) {
            InvalidBitmap();
        }
        Result.Image.setColorTable(PaddedTable(Result.Palette));
    } else {
        if (Bits == 16) {
            // Only the exact 5-6-5 masks are labelled pf16bit. Other 16-bit layouts become
            // pf15bit, and their pixels are still decoded with their own masks.
            const bool Is565 = Red.Mask == 0xF800 && Green.Mask == 0x07E0 && Blue.Mask == 0x001F;
            Result.Format = Is565 ? pf16bit : pf15bit;
        } else {
            Result.Format = Bits == 24 ? pf24bit : pf32bit;
        }
        Result.Image = QImage(W, H, QImage::Format_RGB32);
        if (Result.Image.isNull()) {
            InvalidBitmap();
        }
    }

    const auto* Pixels = reinterpret_cast<const unsigned char*>(Data.constData()) + PixelsAt;
    for (int Row = 0; Row < H; ++Row) {
        // Files usually store the bottom row first. With H = 3, image row 0 comes from stored row
        // 2; a negative height in the header means the stored order is already top to bottom.
        const unsigned char* Src = Pixels + Int64(TopDown ? Row : H - 1 - Row) * Stride;
        uchar* Dest = Result.Image.scanLine(Row);
        switch (Bits) {
            case 1:
                for (int X = 0; X < W; ++X) {
                    // The leftmost pixel is the highest bit. Pixel 10 is in byte 1, shifted right
                    // by 7 - 2 = 5.
                    Dest[X] = (Src[X >> 3] >> (7 - (X & 7))) & 1;
                }
                break;
            case 4:
                for (int X = 0; X < W; ++X) {
                    // Two pixels share a byte, the even one in the upper half.
                    Dest[X] = (X & 1) ? (Src[X >> 1] & 0x0F) : (Src[X >> 1] >> 4);
                }
                break;
            case 8:
                // Copies W bytes, not Stride, because the padding would not belong to the image
                // row.
                std::memcpy(Dest, Src, W);
                break;
            case 16: {
                auto* Out = reinterpret_cast<QRgb*>(Dest);
                for (int X = 0; X < W; ++X) {
                    const Cardinal V = Src[2 * X] | (Src[2 * X + 1] << 8);
                    Out[X] = qRgb(Red.Value(V), Green.Value(V), Blue.Value(V));
                }
                break;
            }
            case 24: {
                auto* Out = reinterpret_cast<QRgb*>(Dest);
                for (int X = 0; X < W; ++X) {
                    Out[X] = qRgb(Src[3 * X + 2], Src[3 * X + 1], Src[3 * X]);
                }
                break;
            }
            default: {
                auto* Out = reinterpret_cast<QRgb*>(Dest);
                if (Compression == BI_RGB) {
                    for (int X = 0; X < W; ++X) {
                        // The fourth byte is kept as stored, and SaveToStream writes it back.
                        // Equal colours may therefore differ in their top byte, which is why Draw
                        // sets that byte before comparing.
                        Out[X] = Cardinal(Src[4 * X]) | (Cardinal(Src[4 * X + 1]) << 8) |
                                 (Cardinal(Src[4 * X + 2]) << 16) | (Cardinal(Src[4 * X + 3]) << 24);
                    }
                } else {
                    for (int X = 0; X < W; ++X) {
                        const Cardinal V = Cardinal(Src[4 * X]) | (Cardinal(Src[4 * X + 1]) << 8) |
                                           (Cardinal(Src[4 * X + 2]) << 16) |
                                           (Cardinal(Src[4 * X + 3]) << 24);
                        Out[X] = qRgb(Red.Value(V), Green.Value(V), Blue.Value(V));
                    }
                }
                break;
            }
        }
    }
    return Result;
}

}  // namespace

// --- TGraphic -----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TGraphic) {}

void TGraphic::LoadFromFile(const QString& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(Stream);
}

void TGraphic::SaveToFile(const QString& FileName) {
    // Serialised first, so a graphic that fails to save leaves an existing file as it was.
    TMemoryStream Data;
    SaveToStream(Data);
    // fmCreate replaces an existing file, so this must stay after the serialising step.
    TFileStream Stream(FileName, fmCreate);
    try {
        Stream.WriteBuffer(Data.Memory(), Data.Size());
    } catch (...) {
        // A file cut short (disk full) is not left behind as a picture.
        QFile::remove(FileName);
        throw;
    }
}

// Setting true goes through Changed and so also notifies listeners; setting false only clears the
// flag, silently.
void TGraphic::SetModified(bool Value) {
    if (Value) {
        Changed();
    } else {
        FModified = false;
    }
}

void TGraphic::SetTransparent(bool Value) {
    if (Value != FTransparent) {
        FTransparent = Value;
        Changed();
    }
}

void TGraphic::Changed() {
    // The flag is set before the event so that a handler already sees the graphic as modified.
    FModified = true;
    OnChange(this);
}

// Reads an integer length and then that many bytes, the layout WriteData produces. The bytes go
// into a stream of their own because a graphic may load everything up to the end of the stream it
// is given, as TBitmap does, and would swallow whatever follows in the outer stream.
void TGraphic::ReadData(TStream& Stream) {
    const Integer Size = Stream.ReadInteger();
    // Compared with what is left in the stream before allocating, so a corrupt length raises a
    // read error instead of requesting a huge buffer.
    if (Size < 0 || Size > Stream.Size() - Stream.Position()) {
        throw EReadError(QStringLiteral("Tamanho de imagem inválido no fluxo"));
    }
    QByteArray Bytes(Size, Qt::Uninitialized);
    Stream.ReadBuffer(Bytes.data(), Size);
    TBytesStream Data(Bytes);
    LoadFromStream(Data);
}

// Saved to a temporary stream first because the length must be written ahead of the data. A 2 x 2
// bitmap at 24 bits has two rows of 8 bytes after 54 bytes of headers, so 70 is written and then
// the 70 bytes.
void TGraphic::WriteData(TStream& Stream) {
    TBytesStream Data;
    SaveToStream(Data);
    Stream.WriteInteger(static_cast<Integer>(Data.Size()));
    Stream.WriteBuffer(Data.Bytes().constData(), Data.Size());
}

void TGraphic::DefineProperties(TFiler* Filer) {
    Filer->DefineBinaryProperty(
        QStringLiteral("Data"), [this](TStream& Stream) { ReadData(Stream); },
        [this](TStream& Stream) { WriteData(Stream); }, !Empty());
}

// --- TBitmap ------------------------------------------------------------------------------------------

// The bitmap's canvas: makes the image paintable before the painter begins.
class TBitmap::TBitmapCanvas : public TCanvas {
public:
    // The canvas receives the address of FImage, not a copy. Assigning a new image to FImage is
    // fine while no painter is active, but the member must stay where it is for as long as the
    // canvas exists.
    explicit TBitmapCanvas(TBitmap* Bitmap) : TCanvas(&Bitmap->FImage), FBitmap(Bitmap) {}

protected:
    void CreateHandle() override {
        // Must precede the base call: QPainter cannot paint on an indexed image, and converting
        // after it had begun would replace the image beneath it.
        FBitmap->PrepareCanvas();
        TCanvas::CreateHandle();
    }

private:
    TBitmap* FBitmap;
};

TARNEX_IMPLEMENT_CLASS(TBitmap) {}

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // Ends any active painter while FImage still exists.
    ReleaseCanvas();
}

bool TBitmap::Empty() const {
    return FImage.isNull();
}

Integer TBitmap::Width() const {
    return FImage.width();
}

Integer TBitmap::Height() const {
    return FImage.height();
}

void TBitmap::SetWidth(Integer Value) {
    SetSize(Value, Height());
}

void TBitmap::SetHeight(Integer Value) {
    SetSize(Width(), Value);
}

// Negative sizes count as 0. Asking for the present size does nothing and raises no change event.
void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (AWidth == Width() && AHeight == Height()) {
        return;
    }
    Resize(AWidth, AHeight);
    Changed();
}

// Rebuilds the image at the new size with the old pixels at the top left and new area in white.
// Both dimensions must already be non-negative. It does not notify; SetSize does that once the
// work has succeeded.
void TBitmap::Resize(Integer AWidth, Integer AHeight) {
    // Checked in 64 bits and before the canvas is released, so a refused size leaves the bitmap
    // untouched.
    if (Int64(AWidth) * AHeight > MaxBitmapPixels) {
        throw EInvalidGraphic(
            QStringLiteral("Imagem bitmap grande demais (%1 x %2)").arg(AWidth).arg(AHeight));
    }
    ReleaseCanvas();
    // A zero side gives a null image, which Empty reports. The pixel format and colour table stay
    // for the next size.
    if (AWidth == 0 || AHeight == 0) {
        FImage = QImage();
        return;
    }
    QImage Image(AWidth, AHeight, QImage::Format_RGB32);
    // QImage signals failed memory allocation with a null image; FImage still holds the old pixels
    // at this point.
    if (Image.isNull()) {
        throw EInvalidGraphic(
            QStringLiteral("Imagem bitmap grande demais (%1 x %2)").arg(AWidth).arg(AHeight));
    }
    Image.fill(qRgb(255, 255, 255));
    if (!FImage.isNull()) {
        // Source mode copies the old pixels over the white instead of blending them. The painter's
        // block ends before Image is converted or shared, since an image should not be used
        // elsewhere while it is being painted.
        QPainter P(&Image);
        P.setCompositionMode(QPainter::CompositionMode_Source);
        P.drawImage(0, 0, FImage.convertToFormat(QImage::Format_RGB32));
    }
    if (IsPaletteFormat(FPixelFormat)) {
        if (FColorTable.isEmpty()) {
            FColorTable = DefaultPalette(FPixelFormat);
        }
        FImage = ToIndexed(Image, FColorTable);
    } else {
        FImage = Image;
    }
}

// Converts the stored pixels to suit the new format. Entering a palette format always starts from
// that format's default palette, even when coming from another palette format, so custom colours
// must be set afterwards with SetColorTable. pfCustom is ignored.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat || Value == pfCustom) {
        return;
    }
    ReleaseCanvas();
    const bool WasPalette = IsPaletteFormat(FPixelFormat);
    FPixelFormat = Value;
    if (IsPaletteFormat(Value)) {
        FColorTable = DefaultPalette(Value);
        // The old colour counts describe a table that no longer applies; zero means a full table
        // when saving.
        FHeader.ClrUsed = 0;
        FHeader.ClrImportant = 0;
        if (!FImage.isNull()) {
            FImage = ToIndexed(FImage, FColorTable);
        }
    } else {
        FColorTable.clear();
        FHeader.ClrUsed = 0;
        FHeader.ClrImportant = 0;
        if (WasPalette && !FImage.isNull()) {
            FImage = FImage.convertToFormat(QImage::Format_RGB32);
        }
        if (Value == pf15bit || Value == pf16bit) {
            // The pixels take the precision of their new depth at once.
            const TChannel Five(0x1F);
            const TChannel Green(Value == pf16bit ? 0x3F : 0x1F);
            const int GreenShift = Value == pf16bit ? 2 : 3;
            for (int Y = 0; Y < FImage.height(); ++Y) {
                auto* Row = reinterpret_cast<QRgb*>(FImage.scanLine(Y));
                for (int X = 0; X < FImage.width(); ++X) {
                    Row[X] = qRgb(Five.Value(qRed(Row[X]) >> 3), Green.Value(qGreen(Row[X]) >> GreenShift),
                                  Five.Value(qBlue(Row[X]) >> 3));
                }
            }
        }
    }
    Changed();
}

// Turning it off affects only a pf1bit bitmap; a bitmap in another format keeps that format.
void TBitmap::SetMonochrome(bool Value) {
    if (Value) {
        SetPixelFormat(pf1bit);
    } else if (FPixelFormat == pf1bit) {
        SetPixelFormat(pfDevice);
    }
}

// Has no effect outside the palette formats or with an empty list. Colours beyond what the depth
// can index are dropped: a pf4bit bitmap given 20 colours keeps 16.
void TBitmap::SetColorTable(const QList<QRgb>& Colors) {
    if (!IsPaletteFormat(FPixelFormat) || Colors.isEmpty()) {
        return;
    }
    ReleaseCanvas();
    FColorTable = Colors.mid(0, 1 << BitsOf(FPixelFormat));
    // A full table is recorded as 0 and a shorter one by its size, so 10 colours at pf4bit store
    // 10 and only those entries are written to a file.
    FHeader.ClrUsed = FColorTable.size() == (1 << BitsOf(FPixelFormat)) ? 0 : Cardinal(FColorTable.size());
    // An indexed image keeps its indexes, so its pixels change colour with the table. An image
    // that painting has turned into RGB32 has no indexes left and is matched to the new colours
    // instead.
    if (FImage.format() == QImage::Format_Indexed8) {
        FImage.setColorTable(PaddedTable(FColorTable));
    } else if (!FImage.isNull()) {
        FImage = ToIndexed(FImage, FColorTable);
    }
    Changed();
}

// Created on first use and kept from then on. Its change event leads to Changed, so drawing marks
// the bitmap as modified and reaches the bitmap's own listeners.
TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TBitmapCanvas>(this);
        FCanvas->OnChange = MakeEvent(this, &TBitmap::CanvasChanged);
    }
    return FCanvas.get();
}

void TBitmap::CanvasChanged(TObject*) {
    Changed();
}

// Ends the painter but keeps the canvas object, so a pointer obtained from Canvas() stays valid
// across resizing, loading and format changes. Call it before FImage is replaced or its pixels are
// changed directly.
void TBitmap::ReleaseCanvas() {
    if (FCanvas) {
        FCanvas->ReleaseHandle();
    }
}

// FPixelFormat and FColorTable are left alone, so the bitmap still counts as a palette bitmap;
// SaveToStream maps the painted pixels back to the palette.
void TBitmap::PrepareCanvas() {
    if (FImage.format() == QImage::Format_Indexed8) {
        FImage = FImage.convertToFormat(QImage::Format_RGB32);
    }
}

// With clDefault stored, the colour is worked out on each call: white for a monochrome bitmap,
// black for an empty one, otherwise the bottom-left pixel. It therefore changes when that pixel
// does.
TColor TBitmap::TransparentColor() const {
    TColor Color;
    if (FTransparentColor == clDefault) {
        if (Monochrome()) {
            Color = clWhite;
        } else if (FImage.isNull()) {
            Color = clBlack;
        } else {
            const QRgb Pixel = FImage.pixel(0, FImage.height() - 1);
            Color = rtl::RGB(static_cast<Byte>(qRed(Pixel)), static_cast<Byte>(qGreen(Pixel)),
                             static_cast<Byte>(qBlue(Pixel)));
        }
    } else {
        Color = rtl::ColorToRGB(FTransparentColor);
    }
    // The returned value carries an extra bit above the 24 colour bits, so mask it with 0xFFFFFF
    // before storing or comparing it as a plain colour.
    return Color | 0x02000000;
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor) {
        return;
    }
    FTransparentColor = Value;
    // The mode follows the colour: clDefault means automatic, and any other value means fixed.
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed();
}

// Works entirely through the colour, which keeps mode and colour in step. Switching to fixed
// freezes the colour that is in effect at that moment, so later changes to the bottom-left pixel
// no longer matter.
void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) {
        return;
    }
    if (Value == tmAuto) {
        SetTransparentColor(clDefault);
    } else {
        SetTransparentColor(TransparentColor() & 0xFFFFFF);
    }
}

// A null source empties the bitmap and resets its format but leaves the transparency settings.
// Assigning a bitmap to itself does nothing. Sources that are not bitmaps go to the inherited
// method.
void TBitmap::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        ReleaseCanvas();
        FImage = QImage();
        FPixelFormat = pfDevice;
        FColorTable.clear();
        FHeader = THeaderInfo();
        Changed();
        return;
    }
    if (auto* Bitmap = dynamic_cast<TBitmap*>(Source)) {
        if (Bitmap == this) {
            return;
        }
        ReleaseCanvas();
        // The source's painter is ended too, because its image is about to be shared. QImage
        // copies its pixels only when one side is next written to, so the assignment is cheap and
        // the two bitmaps stay independent.
        Bitmap->ReleaseCanvas();
        FImage = Bitmap->FImage;
        FPixelFormat = Bitmap->FPixelFormat;
        FColorTable = Bitmap->FColorTable;
        FHeader = Bitmap->FHeader;
        FTransparentColor = Bitmap->FTransparentColor;
        FTransparentMode = Bitmap->FTransparentMode;
        if (Transparent() != Bitmap->Transparent()) {
            SetTransparent(Bitmap->Transparent());
        }
        Changed();
        return;
    }
    inherited::Assign(Source);
}

// Takes everything from the current position to the end of the stream as one bitmap file. Nothing
// left to read means an empty bitmap, which matches SaveToStream writing nothing for one.
void TBitmap::LoadFromStream(TStream& Stream) {
    const Int64 Remaining = Stream.Size() - Stream.Position();
    if (Remaining <= 0) {
        Assign(nullptr);
        return;
    }
    if (Remaining > MaxGraphicBytes) {
        InvalidBitmap();
    }
    QByteArray Data(static_cast<qsizetype>(Remaining), Qt::Uninitialized);
    Stream.ReadBuffer(Data.data(), Remaining);
    // Decoding comes before any member is touched, so an invalid file raises and leaves the
    // current picture in place.
    TDecoded Decoded = DecodeBmp(Data);
    ReleaseCanvas();
    FImage = std::move(Decoded.Image);
    FPixelFormat = Decoded.Format;
    FColorTable = std::move(Decoded.Palette);
    FHeader.XPelsPerMeter = Decoded.XPelsPerMeter;
    FHeader.YPelsPerMeter = Decoded.YPelsPerMeter;
    // Only palette formats use this count when saving. It is kept as read, so a file with 10
    // colours is saved with 10 again.
    FHeader.ClrUsed = IsPaletteFormat(FPixelFormat) ? Decoded.ClrUsed : 0;
    FHeader.ClrImportant = Decoded.ClrImportant;
    Changed();
}

// Writes the file headers, the palette or masks and the rows, in the layout DecodeBmp reads. The
// file is built in memory and written in one call.
void TBitmap::SaveToStream(TStream& Stream) {
    if (FImage.isNull()) {
        return;
    }
    ReleaseCanvas();
    const int Bits = BitsOf(FPixelFormat);
    const bool Palette = IsPaletteFormat(FPixelFormat);
    // pf16bit needs its masks in the file, as 5-6-5 is not what a reader assumes for 16 bits.
    // pf15bit is written without masks and is read back with the default five-bit channels.
    const bool Masks = FPixelFormat == pf16bit;
    QImage Image = FImage;
    if (Palette && Image.format() != QImage::Format_Indexed8) {
        // Painting leaves a palette bitmap in RGB32, so a local copy is mapped back to indexes and
        // FImage itself is not changed.
        Image = ToIndexed(Image, FColorTable);
    }
    const int W = Image.width();
    const int H = Image.height();
    const Int64 Stride = RowBytes(W, Bits);
    const Int64 PaletteEntries = Palette ? (FHeader.ClrUsed != 0 ? FHeader.ClrUsed : (1 << Bits)) : 0;
    // For a 100 x 50 bitmap at 8 bits with a full table, the offset is 54 + 256 * 4 = 1078. Rows
    // take 100 bytes, so the image is 5000 bytes and the file 6078.
    const Int64 OffBits = FileHeaderSize + InfoHeaderSize + (Masks ? 12 : 0) + PaletteEntries * 4;
    const Int64 ImageSize = Stride * H;

    QByteArray Data;
    Data.reserve(static_cast<qsizetype>(OffBits + ImageSize));
    Data.append("BM", 2);
    Put32(Data, static_cast<Cardinal>(OffBits + ImageSize));
    Put32(Data, 0);
    Put32(Data, static_cast<Cardinal>(OffBits));
    Put32(Data, InfoHeaderSize);
    Put32(Data, static_cast<Cardinal>(W));
    // A positive height announces bottom-up rows, which is why the loop below starts at the last
    // row. Change one only together with the other.
    Put32(Data, static_cast<Cardinal>(H));
    Put16(Data, 1);
    Put16(Data, static_cast<Word>(Bits));
    Put32(Data, Masks ? BI_BITFIELDS : BI_RGB);
    Put32(Data, static_cast<Cardinal>(ImageSize));
    Put32(Data, static_cast<Cardinal>(FHeader.XPelsPerMeter));
    Put32(Data, static_cast<Cardinal>(FHeader.YPelsPerMeter));
    Put32(Data, Palette ? FHeader.ClrUsed : 0);
    Put32(Data, FHeader.ClrImportant);
    if (Masks) {
        Put32(Data, 0xF800);
        Put32(Data, 0x07E0);
        Put32(Data, 0x001F);
    }
    for (Int64 I = 0; I < PaletteEntries; ++I) {
        // The header has already promised PaletteEntries colours, so a shorter table is filled up
        // with black to keep the pixel offset right.
        const QRgb C = I < FColorTable.size() ? FColorTable[I] : qRgb(0, 0, 0);
        const char Entry[4] = {char(qBlue(C)), char(qGreen(C)), char(qRed(C)), 0};
        Data.append(Entry, 4);
    }
    QByteArray Row(static_cast<qsizetype>(Stride), '\0');
    auto* Out = reinterpret_cast<unsigned char*>(Row.data());
    for (int Y = H - 1; Y >= 0; --Y) {
        // The row buffer is reused, and the 1-bit and 4-bit cases add their bits with OR, so
        // leftovers of the previous row would mix in. Clearing it also keeps the padding bytes at
        // zero.
        std::fill(Row.begin(), Row.end(), '\0');
        const uchar* Src = Image.constScanLine(Y);
        const auto* Rgb = reinterpret_cast<const QRgb*>(Src);
        switch (Bits) {
            case 1:
                for (int X = 0; X < W; ++X) {
                    Out[X >> 3] |= static_cast<unsigned char>((Src[X] & 1) << (7 - (X & 7)));
                }
                break;
            case 4:
                for (int X = 0; X < W; ++X) {
                    Out[X >> 1] |=
                        static_cast<unsigned char>((X & 1) ? (Src[X] & 0x0F) : ((Src[X] & 0x0F) << 4));
                }
                break;
            case 8:
                std::memcpy(Out, Src, W);
                break;
            case 16:
                for (int X = 0; X < W; ++X) {
                    const QRgb C = Rgb[X];
                    // Drops the low bits of each channel and packs the rest. In pf16bit, red 255,
                    // green 128 and blue 0 give 31 << 11 | 32 << 5 = 0xFC00, stored low byte first
                    // as 00 FC.
                    const Cardinal V =
                        FPixelFormat == pf16bit
                            ? ((qRed(C) >> 3) << 11) | ((qGreen(C) >> 2) << 5) | (qBlue(C) >> 3)
                            : ((qRed(C) >> 3) << 10) | ((qGreen(C) >> 3) << 5) | (qBlue(C) >> 3);
                    Out[2 * X] = static_cast<unsigned char>(V & 0xFF);
                    Out[2 * X + 1] = static_cast<unsigned char>(V >> 8);
                }
                break;
            case 24:
                for (int X = 0; X < W; ++X) {
                    Out[3 * X] = static_cast<unsigned char>(qBlue(Rgb[X]));
                    Out[3 * X + 1] = static_cast<unsigned char>(qGreen(Rgb[X]));
                    Out[3 * X + 2] = static_cast<unsigned char>(qRed(Rgb[X]));
                }
                break;
            default:
                for (int X = 0; X < W; ++X) {
                    const Cardinal V = Rgb[X];
                    Out[4 * X] = static_cast<unsigned char>(V & 0xFF);
                    Out[4 * X + 1] = static_cast<unsigned char>((V >> 8) & 0xFF);
                    Out[4 * X + 2] = static_cast<unsigned char>((V >> 16) & 0xFF);
                    Out[4 * X + 3] = static_cast<unsigned char>(V >> 24);
                }
                break;
        }
        Data.append(Row);
    }
    Stream.WriteBuffer(Data.constData(), Data.size());
}

// An RGB32 image is returned without copying pixels; an indexed one is converted for the caller
// and FImage stays indexed.
QImage TBitmap::Paintable() const {
    return FImage.format() == QImage::Format_RGB32 ? FImage : FImage.convertToFormat(QImage::Format_RGB32);
}

QImage TBitmap::ToImage() const {
    return Paintable();
}

// Takes over a Qt image as pf24bit whatever its original depth, dropping the alpha channel, the
// palette and the header values. A null image gives an empty bitmap.
void TBitmap::AssignImage(const QImage& Image) {
    ReleaseCanvas();
    if (Int64(Image.width()) * Image.height() > MaxBitmapPixels) {
        throw EInvalidGraphic(
            QStringLiteral("Imagem bitmap grande demais (%1 x %2)").arg(Image.width()).arg(Image.height()));
    }
    FImage = Image.isNull() ? QImage() : Image.convertToFormat(QImage::Format_RGB32);
    FPixelFormat = pf24bit;
    FColorTable.clear();
    FHeader = THeaderInfo();
    Changed();
}

// An opaque bitmap is drawn as it is. A transparent one is drawn from a temporary copy in which
// pixels of the transparent colour are cleared, so the stored pixels do not change. Only exact
// matches are cleared; a colour one step away stays visible.
void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (FImage.isNull()) {
        return;
    }
    if (!Transparent()) {
        ACanvas->DrawImage(Rect, Paintable(), FImage.rect());
        return;
    }
    // The top byte is set on both sides of the comparison, since it holds no colour and may differ
    // between pixels.
    const QRgb Key =
        0xFF000000u | qRgb(rtl::GetRValue(TransparentColor()), rtl::GetGValue(TransparentColor()),
                           rtl::GetBValue(TransparentColor()));
    QImage Masked = Paintable().convertToFormat(QImage::Format_ARGB32);
    for (int Y = 0; Y < Masked.height(); ++Y) {
        auto* Row = reinterpret_cast<QRgb*>(Masked.scanLine(Y));
        for (int X = 0; X < Masked.width(); ++X) {
            if ((Row[X] | 0xFF000000u) == Key) {
                Row[X] = 0;
            }
        }
    }
    ACanvas->DrawImage(Rect, Masked, Masked.rect(), true);
}

// --- TPicture -----------------------------------------------------------------------------------------

namespace {

// One extension and the class that loads it. Extensions are held in lower case without the dot,
// and a class with several extensions has one entry for each.
struct TFileFormat {
    QString Extension;
    QString Description;
    TClass GraphicClass;
};

struct TFileFormats {
    std::mutex Mutex;
    std::vector<TFileFormat> List;
};

// call_once fills in the built-in formats before a caller first sees the list, so they precede
// registered ones and a later registration can replace them. Callers lock Mutex themselves before
// using List.
TFileFormats& FileFormats() {
    static TFileFormats Formats;
    static std::once_flag Once;
    std::call_once(Once, [] {
        Formats.List = {
            {QStringLiteral("bmp"), QStringLiteral("Bitmaps"), TBitmap::StaticClass()},
            {QStringLiteral("jpg"), QStringLiteral("Imagem JPEG"), TJPEGImage::StaticClass()},
            {QStringLiteral("jpeg"), QStringLiteral("Imagem JPEG"), TJPEGImage::StaticClass()},
            {QStringLiteral("jpe"), QStringLiteral("Imagem JPEG"), TJPEGImage::StaticClass()},
            {QStringLiteral("jfif"), QStringLiteral("Imagem JPEG"), TJPEGImage::StaticClass()},
        };
    });
    return Formats;
}

// Ignores case and expects no leading dot. Returns nullptr for an unknown extension, leaving it to
// the caller to raise.
TClass FindFormat(const QString& Extension) {
    TFileFormats& Formats = FileFormats();
    std::lock_guard<std::mutex> Lock(Formats.Mutex);
    for (const TFileFormat& Format : Formats.List) {
        if (Format.Extension.compare(Extension, Qt::CaseInsensitive) == 0) {
            return Format.GraphicClass;
        }
    }
    return nullptr;
}

// A registered format's class, or any registered class, by name.
TClass GraphicClassByName(const QString& Name) {
    {
        TFileFormats& Formats = FileFormats();
        std::lock_guard<std::mutex> Lock(Formats.Mutex);
        for (const TFileFormat& Format : Formats.List) {
            if (Format.GraphicClass->ClassName().compare(Name, Qt::CaseInsensitive) == 0) {
                return Format.GraphicClass;
            }
        }
    }
    // The inner block has ended, so the mutex is no longer held while the general class registry
    // is searched. That registry may return a class that is no graphic; NewGraphic rejects it.
    const TClass Found = GetClass(Name);
    if (Found == nullptr) {
        throw EInvalidGraphic(QStringLiteral("Classe de imagem desconhecida: %1").arg(Name));
    }
    return Found;
}

// The checks make the cast below valid: the class must descend from TGraphic and must not be
// abstract. Class references that come from a stream or from registration therefore have to pass
// through here.
std::unique_ptr<TGraphic> NewGraphic(TClass GraphicClass) {
    if (GraphicClass == nullptr || !GraphicClass->InheritsFrom(TGraphic::StaticClass()) ||
        GraphicClass->IsAbstract()) {
        throw EInvalidGraphic(QStringLiteral("Classe de imagem inválida"));
    }
    return std::unique_ptr<TGraphic>(static_cast<TGraphic*>(GraphicClass->CreateInstance()));
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TPicture) {}

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed() {
    OnChange(this);
}

void TPicture::GraphicChanged(TObject*) {
    Changed();
}

// Takes ownership and destroys the previous graphic, so pointers obtained earlier from Graphic()
// or Bitmap() become invalid. The change event is attached only now, so filling a new graphic
// beforehand does not notify; listeners get one event for the whole replacement.
void TPicture::ReplaceGraphic(std::unique_ptr<TGraphic> Graphic) {
    FGraphic = std::move(Graphic);
    if (FGraphic) {
        FGraphic->OnChange = MakeEvent(this, &TPicture::GraphicChanged);
    }
    Changed();
}

// Stores a copy of the same class, and the caller keeps ownership of Value. The copy is complete
// before the old graphic goes, so a failing Assign leaves the picture unchanged. Passing the
// graphic already held does nothing.
void TPicture::SetGraphic(TGraphic* Value) {
    if (Value == FGraphic.get()) {
        return;
    }
    if (Value == nullptr) {
        ReplaceGraphic(nullptr);
        return;
    }
    std::unique_ptr<TGraphic> Copy = NewGraphic(Value->ClassType());
    Copy->Assign(Value);
    ReplaceGraphic(std::move(Copy));
}

// Does not convert: if the picture holds another kind of graphic or none, that is dropped for a
// new empty bitmap and listeners are notified. Test Graphic() first when the present contents
// matter.
TBitmap* TPicture::Bitmap() {
    if (dynamic_cast<TBitmap*>(FGraphic.get()) == nullptr) {
        ReplaceGraphic(std::make_unique<TBitmap>());
    }
    return static_cast<TBitmap*>(FGraphic.get());
}

// The extension alone selects the class, so "foto.JPG" is loaded as JPEG whatever the file
// contains. The new graphic is loaded before it replaces the old one, so a failed load keeps the
// current picture.
void TPicture::LoadFromFile(const QString& FileName) {
    const QString Extension = QFileInfo(FileName).suffix();
    const TClass GraphicClass = FindFormat(Extension);
    if (GraphicClass == nullptr) {
        throw EInvalidGraphic(
            QStringLiteral("Extensão de arquivo de imagem desconhecida (.%1)").arg(Extension.toLower()));
    }
    std::unique_ptr<TGraphic> Graphic = NewGraphic(GraphicClass);
    Graphic->LoadFromFile(FileName);
    ReplaceGraphic(std::move(Graphic));
}

void TPicture::SaveToFile(const QString& FileName) {
    if (!FGraphic) {
        throw EInvalidGraphic(QStringLiteral("Não é possível salvar uma imagem vazia"));
    }
    FGraphic->SaveToFile(FileName);
}

// Chooses between bitmap and JPEG by the first two bytes, then goes back so that the graphic reads
// its file from the start; the stream must therefore be seekable. Formats added with
// RegisterFileFormat are not consulted here. Fewer than two bytes counts as an unknown format.
void TPicture::LoadFromStream(TStream& Stream) {
    const Int64 Start = Stream.Position();
    unsigned char Signature[2] = {0, 0};
    const Int64 Got = Stream.Read(Signature, 2);
    Stream.SetPosition(Start);
    std::unique_ptr<TGraphic> Graphic;
    if (Got == 2 && Signature[0] == 'B' && Signature[1] == 'M') {
        Graphic = std::make_unique<TBitmap>();
    } else if (Got == 2 && Signature[0] == 0xFF && Signature[1] == 0xD8) {
        Graphic = std::make_unique<TJPEGImage>();
    } else {
        throw EInvalidGraphic(QStringLiteral("Formato de imagem desconhecido"));
    }
    Graphic->LoadFromStream(Stream);
    ReplaceGraphic(std::move(Graphic));
}

void TPicture::SaveToStream(TStream& Stream) {
    if (FGraphic) {
        FGraphic->SaveToStream(Stream);
    }
}

// Both a picture and a bare graphic end in SetGraphic, so the contents are copied and not shared.
void TPicture::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        SetGraphic(nullptr);
    } else if (auto* Picture = dynamic_cast<TPicture*>(Source)) {
        SetGraphic(Picture->Graphic());
    } else if (auto* Graphic = dynamic_cast<TGraphic*>(Source)) {
        SetGraphic(Graphic);
    } else {
        inherited::Assign(Source);
    }
}

// Lets a graphic be assigned from a picture: the destination's own Assign decides whether it can
// take the held graphic.
void TPicture::AssignTo(TPersistent* Dest) {
    if (FGraphic && dynamic_cast<TGraphic*>(Dest) != nullptr) {
        Dest->Assign(FGraphic.get());
        return;
    }
    inherited::AssignTo(Dest);
}

void TPicture::DefineProperties(TFiler* Filer) {
    // The stored form is one length byte, the class name and then the graphic's own length and
    // data. A class name of seven letters with a 70-byte file gives 7, the letters, 70 and the
    // file. The write callback uses FGraphic without a test, so it relies on the false passed last
    // for a picture without a graphic.
    Filer->DefineBinaryProperty(
        QStringLiteral("Data"),
        [this](TStream& Stream) {
            const Byte Length = Stream.ReadByte();
            QByteArray Name(Length, Qt::Uninitialized);
            Stream.ReadBuffer(Name.data(), Length);
            const QString ClassName = QString::fromLatin1(Name);
            // An empty name stands for a picture without a graphic, and no data is read after it.
            if (ClassName.isEmpty()) {
                ReplaceGraphic(nullptr);
                return;
            }
            std::unique_ptr<TGraphic> Graphic = NewGraphic(GraphicClassByName(ClassName));
            Graphic->ReadData(Stream);
            ReplaceGraphic(std::move(Graphic));
        },
        [this](TStream& Stream) {
            const QByteArray Name = QByteArray(FGraphic->ClassName());
            // The length has to fit in one byte, so a class name may have at most 255 characters.
            Stream.WriteByte(static_cast<Byte>(Name.size()));
            Stream.WriteBuffer(Name.constData(), Name.size());
            FGraphic->WriteData(Stream);
        },
        FGraphic != nullptr);
}

// Accepts the extension with or without its dot, so ".PNG" is stored as "png". Registering a known
// extension replaces its description and class in place, keeping its position in the filter list.
void TPicture::RegisterFileFormat(const QString& Extension, const QString& Description, TClass GraphicClass) {
    if (GraphicClass == nullptr || !GraphicClass->InheritsFrom(TGraphic::StaticClass())) {
        throw EInvalidGraphic(QStringLiteral("Classe de imagem inválida"));
    }
    TFileFormats& Formats = FileFormats();
    std::lock_guard<std::mutex> Lock(Formats.Mutex);
    QString Ext = Extension;
    if (Ext.startsWith(QLatin1Char('.'))) {
        Ext.remove(0, 1);
    }
    for (TFileFormat& Format : Formats.List) {
        if (Format.Extension.compare(Ext, Qt::CaseInsensitive) == 0) {
            Format.Description = Description;
            Format.GraphicClass = GraphicClass;
            return;
        }
    }
    Formats.List.push_back({Ext.toLower(), Description, GraphicClass});
}

// Removes all extensions of exactly this class; entries of classes derived from it remain.
void TPicture::UnregisterGraphicClass(TClass GraphicClass) {
    TFileFormats& Formats = FileFormats();
    std::lock_guard<std::mutex> Lock(Formats.Mutex);
    std::erase_if(Formats.List,
                  [GraphicClass](const TFileFormat& F) { return F.GraphicClass == GraphicClass; });
}

// Builds a file dialog filter of descriptions and masks separated by bars, in registration order.
// A single bmp entry gives "Bitmaps (*.bmp)|*.bmp". A null class selects all formats, otherwise
// the class and its descendants are listed; if nothing matches, the result is empty.
QString TPicture::GraphicFilter(TClass GraphicClass) {
    TFileFormats& Formats = FileFormats();
    std::lock_guard<std::mutex> Lock(Formats.Mutex);
    QStringList Entries;
    QStringList Masks;
    for (const TFileFormat& Format : Formats.List) {
        if (GraphicClass == nullptr || Format.GraphicClass->InheritsFrom(GraphicClass)) {
            const QString Mask = QStringLiteral("*.") + Format.Extension;
            // Both values are filled in by one call, so a percent sign and digit inside a
            // description is not taken for a placeholder.
            Entries += QStringLiteral("%1 (%2)|%2").arg(Format.Description, Mask);
            Masks += Mask;
        }
    }
    // The combined entry comes first, but only with two or more masks, since for one it would
    // repeat the same choice. For bmp and jpg its mask is "*.bmp;*.jpg".
    if (Masks.size() > 1) {
        const QString All = Masks.join(QLatin1Char(';'));
        Entries.prepend(QStringLiteral("Todos (%1)|%1").arg(All));
    }
    return Entries.join(QLatin1Char('|'));
}
