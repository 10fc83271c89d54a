#pragma once
// The fixed records of the page store: the 33-byte page record (record 0 global, record n page n)
// and the 45-byte item record, kept as packed little-endian byte buffers. Each record overlays
// several layouts; the accessors of every layout read and write their own bytes, so a record can
// be filled through one layout and read through another, as the stored files require.
//
//   TnrwPageRecord R;
//   R.SetPageType(nrwPagePage);
//   R.SetFirstObject(135);             // bytes 5..12
//   fwrite(R.Data(), 1, TnrwPageRecord::Size, f);
#include <QChar>
#include <QtEndian>
#include <array>
#include <cstring>

#include "core/nTipos.h"  // TnModoRich
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "viewer/npqTypes.h"  // TnpqPageSize

TARNEX_ENUM(TnrwPageType, nrwPageGlobal, nrwPagePage)
TARNEX_ENUM(TnrwItemType, nrwItemLabel, nrwItemFont, nrwItemShape, nrwItemImage, nrwItemAngle, nrwItemBarcode,
            nrwItemBarcodeFont, nrwItemGrafico, nrwItemCaption, nrwItemRichText, nrwItemTextRichText,
            nrwItemCertificateInfo)
TARNEX_ENUM(TnrwTipoImpressao, nrwtiIndepende, nrwtiTexto, nrwtiGrafico)
// Whether the folder given to a new store is used only without a temporary folder, or always.
TARNEX_ENUM(TnrwTempMode, nrwTempOptional, nrwTempRequired)

namespace nrwRecords::detail {
template <class T, std::size_t N>
T Get(const std::array<Byte, N>& Bytes, std::size_t Offset) {
    if constexpr (std::is_floating_point_v<T>) {
        using U = std::conditional_t<sizeof(T) == 4, quint32, quint64>;
        const U Bits = qFromLittleEndian<U>(Bytes.data() + Offset);
        T Value;
        std::memcpy(&Value, &Bits, sizeof Value);
        return Value;
    } else {
        return qFromLittleEndian<T>(Bytes.data() + Offset);
    }
}
template <class T, std::size_t N>
void Put(std::array<Byte, N>& Bytes, std::size_t Offset, T Value) {
    if constexpr (std::is_floating_point_v<T>) {
        using U = std::conditional_t<sizeof(T) == 4, quint32, quint64>;
        U Bits;
        std::memcpy(&Bits, &Value, sizeof Bits);
        qToLittleEndian<U>(Bits, Bytes.data() + Offset);
    } else {
        qToLittleEndian<T>(Value, Bytes.data() + Offset);
    }
}
}  // namespace nrwRecords::detail

// One field: Name() and SetName(v) over bytes Offset .. Offset + sizeof(Type) - 1.
#define TNRW_FIELD(Type, Name, Offset)                                        \
    static_assert((Offset) + sizeof(Type) <= Size, #Name " past the record"); \
    Type Name() const {                                                       \
        return nrwRecords::detail::Get<Type>(FBytes, (Offset));               \
    }                                                                         \
    void Set##Name(Type Value) {                                              \
        nrwRecords::detail::Put<Type>(FBytes, (Offset), Value);               \
    }

class TnrwPageRecord {
public:
    static constexpr std::size_t Size = 33;

    Byte* Data() { return FBytes.data(); }
    const Byte* Data() const { return FBytes.data(); }
    void Clear() { FBytes.fill(0); }
    bool operator==(const TnrwPageRecord&) const = default;

    TnrwPageType PageType() const { return TnrwPageType(FBytes[0]); }
    void SetPageType(TnrwPageType Value) { FBytes[0] = Byte(Value); }

    // Global record (record 0).
    TNRW_FIELD(Byte, PaperType, 1)
    TNRW_FIELD(Byte, PaperOrientation, 2)
    TNRW_FIELD(Single, PaperHeight, 3)
    TNRW_FIELD(Single, PaperWidth, 7)
    TNRW_FIELD(Integer, PageCount, 11)
    TNRW_FIELD(SmallInt, PixelsPerInch, 15)
    TNRW_FIELD(Byte, Options, 17)
    TNRW_FIELD(Byte, LayoutTechnologyIsChar, 18)

    // Page record (record n >= 1).
    TNRW_FIELD(Integer, PageNumber, 1)
    TNRW_FIELD(Int64, FirstObject, 5)
    TNRW_FIELD(Integer, NumberOfObjects, 13)
    TNRW_FIELD(Double, GridX, 17)
    TNRW_FIELD(Double, GridY, 25)

private:
    std::array<Byte, Size> FBytes{};
};

class TnrwItemRecord {
public:
    static constexpr std::size_t Size = 45;

    Byte* Data() { return FBytes.data(); }
    const Byte* Data() const { return FBytes.data(); }
    void Clear() { FBytes.fill(0); }
    bool operator==(const TnrwItemRecord&) const = default;

    TnrwItemType ItemType() const { return TnrwItemType(FBytes[0]); }
    void SetItemType(TnrwItemType Value) { FBytes[0] = Byte(Value); }
    // The raw type byte, which a damaged store may hold outside the enumeration.
    Byte ItemTypeByte() const { return FBytes[0]; }

    // Font (kinds 1 and 6).
    TNRW_FIELD(Integer, FontColor, 1)
    TNRW_FIELD(SmallInt, FontSize, 5)
    TNRW_FIELD(Byte, FontStyle, 7)
    TNRW_FIELD(Int64, FontStart, 8)
    TNRW_FIELD(Integer, FontLength, 16)

    // Label (kind 0).
    TNRW_FIELD(SmallInt, LabelTop, 1)
    TNRW_FIELD(SmallInt, LabelLeft, 3)
    TNRW_FIELD(SmallInt, LabelRight, 5)
    TNRW_FIELD(SmallInt, LabelBottom, 7)
    TNRW_FIELD(Byte, Alignment, 9)
    TNRW_FIELD(Integer, BackgroundColor, 10)
    TNRW_FIELD(Byte, LineWrap, 14)
    TNRW_FIELD(Int64, LabelStart, 15)
    TNRW_FIELD(Integer, LabelLength, 23)

    // Angle (kind 4).
    TNRW_FIELD(SmallInt, AngleTop, 1)
    TNRW_FIELD(SmallInt, AngleLeft, 3)
    TNRW_FIELD(SmallInt, AngleRight, 5)
    TNRW_FIELD(SmallInt, AngleBottom, 7)
    TNRW_FIELD(Word, Angle, 9)
    TNRW_FIELD(Integer, AngleBackground, 11)
    TNRW_FIELD(Byte, AngleOptions, 15)
    TNRW_FIELD(Int64, AngleStart, 16)
    TNRW_FIELD(Integer, AngleLength, 24)

    // Shape (kind 2). ShapeType is a 16-bit character code ("R", "C", "H", "V", "L").
    TNRW_FIELD(SmallInt, ShapeTop, 1)
    TNRW_FIELD(SmallInt, ShapeLeft, 3)
    TNRW_FIELD(SmallInt, ShapeRight, 5)
    TNRW_FIELD(SmallInt, ShapeBottom, 7)
    QChar ShapeType() const { return QChar(nrwRecords::detail::Get<Word>(FBytes, 9)); }
    void SetShapeType(QChar Value) { nrwRecords::detail::Put<Word>(FBytes, 9, Value.unicode()); }
    TNRW_FIELD(Integer, BrushColor, 11)
    TNRW_FIELD(Byte, BrushStyle, 15)
    TNRW_FIELD(Integer, PenColor, 16)
    TNRW_FIELD(Byte, PenMode, 20)
    TNRW_FIELD(Byte, PenStyle, 21)
    TNRW_FIELD(SmallInt, PenWidth, 22)

    // Image (kinds 3, 5 and 7).
    TNRW_FIELD(SmallInt, ImageTop, 1)
    TNRW_FIELD(SmallInt, ImageLeft, 3)
    TNRW_FIELD(SmallInt, ImageRight, 5)
    TNRW_FIELD(SmallInt, ImageBottom, 7)
    TNRW_FIELD(Int64, ImageStart, 9)
    TNRW_FIELD(Integer, ImageLength, 17)

    // Caption (kind 8).
    TNRW_FIELD(Int64, CaptionStart, 1)
    TNRW_FIELD(Integer, CaptionLength, 9)
    TNRW_FIELD(Int64, AtributosStart, 13)
    TNRW_FIELD(Integer, AtributosLength, 21)

    // Rich text (kind 9); fills all 45 bytes.
    TNRW_FIELD(SmallInt, RichTextTop, 1)
    TNRW_FIELD(SmallInt, RichTextLeft, 3)
    TNRW_FIELD(SmallInt, RichTextRight, 5)
    TNRW_FIELD(SmallInt, RichTextBottom, 7)
    TNRW_FIELD(SmallInt, RichTextHeightEdit, 9)
    TNRW_FIELD(SmallInt, RichTextHeightAnterior, 11)
    TNRW_FIELD(SmallInt, RichTextRtfIndex, 13)
    TNRW_FIELD(Int64, RichTextImageStart, 15)
    TNRW_FIELD(Integer, RichTextImageLength, 23)
    TNRW_FIELD(SmallInt, RichTextImageRight, 27)
    TNRW_FIELD(Integer, HeaderDefaultPageHeight, 29)
    TNRW_FIELD(Integer, HeaderPageHeight, 33)
    TNRW_FIELD(Integer, RichEditWidth, 37)
    TNRW_FIELD(Integer, ModoRich, 41)

    // Text of rich text (kind 10).
    TNRW_FIELD(Int64, TextRichTextTextStart, 1)
    TNRW_FIELD(Integer, TextRichTextTextLength, 9)
    TNRW_FIELD(SmallInt, TextRichTextlast, 13)
    TNRW_FIELD(SmallInt, TextRichTextIndex, 15)
    TNRW_FIELD(Byte, TextRichTextLastPage, 17)

    // Certificate (kind 11).
    TNRW_FIELD(Int64, CertificateStart, 1)
    TNRW_FIELD(Integer, CertificateLengt, 9)

private:
    std::array<Byte, Size> FBytes{};
};

#undef TNRW_FIELD

static_assert(sizeof(TnrwPageRecord) == TnrwPageRecord::Size);
static_assert(sizeof(TnrwItemRecord) == TnrwItemRecord::Size);

namespace nrwRecords {
// A payload an item points to in the binary stream.
struct TnrwPayload {
    Int64 Start = 0;
    Integer Length = 0;
};
// The payloads of Item by its type: the font name, the text, the image, chart or barcode, the
// caption and its attributes, the rich text's bitmap or text, the certificates. Answers how many
// it put into Out (0 to 2); an unknown type has none.
int PayloadsOf(const TnrwItemRecord& Item, TnrwPayload (&Out)[2]);
}  // namespace nrwRecords
