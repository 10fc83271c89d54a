#include "platform/rtl/CodePage.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace rtl::codepage {
namespace {

constexpr char16_t Hole = u'?';

// Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined bytes. 0xA0..0xFF equal Latin-1.
constexpr std::array<char16_t, 32> Win1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// CP850 bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> Cp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Reverse lookup for the high half of a page: characters sorted with their bytes.
struct TReverseEntry {
    char16_t Char;
    unsigned char Byte;
};

struct TReverseTable {
    std::array<char16_t, 128> Forward{};  // byte 0x80 + i -> character (0 = undefined)
    std::array<TReverseEntry, 128> Sorted{};
    std::size_t Count = 0;

    explicit TReverseTable(const char16_t* High) {
        for (std::size_t i = 0; i < 128; ++i) {
            Forward[i] = High[i];
            if (High[i] != 0)
                Sorted[Count++] = {High[i], static_cast<unsigned char>(0x80 + i)};
        }
        std::sort(Sorted.begin(), Sorted.begin() + static_cast<std::ptrdiff_t>(Count),
                  [](const TReverseEntry& A, const TReverseEntry& B) { return A.Char < B.Char; });
    }

    // Byte for Char, or 0 when the page lacks it.
    unsigned char Find(char16_t Char) const {
        const auto End = Sorted.begin() + static_cast<std::ptrdiff_t>(Count);
        const auto It = std::lower_bound(Sorted.begin(), End, Char,
                                         [](const TReverseEntry& E, char16_t C) { return E.Char < C; });
        return (It != End && It->Char == Char) ? It->Byte : 0;
    }
};

const TReverseTable& Table(TCodePage Page) {
    static const TReverseTable Win1252 = [] {
        std::array<char16_t, 128> High{};
        for (std::size_t i = 0; i < 32; ++i)
            High[i] = Win1252High[i];
        for (std::size_t i = 32; i < 128; ++i)
            High[i] = static_cast<char16_t>(0x80 + i);
        return TReverseTable(High.data());
    }();
    static const TReverseTable Cp850(Cp850High.data());
    return Page == TCodePage::CP850 ? Cp850 : Win1252;
}

// Byte for Char; Found tells whether the page has it.
unsigned char Lookup(char16_t Char, TCodePage Page, bool& Found) {
    if (Char < 0x80) {
        Found = true;
        return static_cast<unsigned char>(Char);
    }
    if (Page == TCodePage::Windows1252 && Char >= 0xA0 && Char <= 0xFF) {
        Found = true;
        return static_cast<unsigned char>(Char);
    }
    const unsigned char Byte = Table(Page).Find(Char);
    Found = Byte != 0;
    return Found ? Byte : static_cast<unsigned char>('?');
}

}  // namespace

char16_t ToChar(unsigned char Byte, TCodePage Page) {
    if (Byte < 0x80)
        return Byte;
    const char16_t Char = Table(Page).Forward[Byte - 0x80];
    return Char != 0 ? Char : Hole;
}

unsigned char ToByte(char16_t Char, TCodePage Page) {
    bool Found = false;
    return Lookup(Char, Page, Found);
}

bool InPage(char16_t Char, TCodePage Page) {
    bool Found = false;
    Lookup(Char, Page, Found);
    return Found;
}

QByteArray Encode(const QString& Text, TCodePage Page) {
    const qsizetype Length = Text.size();
    const char16_t* Data = reinterpret_cast<const char16_t*>(Text.utf16());
    QByteArray Result(Length, Qt::Uninitialized);
    char* Out = Result.data();
    qsizetype n = 0;
    qsizetype i = 0;
    // ASCII runs copy straight through.
    while (i < Length && Data[i] < 0x80)
        Out[n++] = static_cast<char>(Data[i++]);
    for (; i < Length; ++i) {
        const char16_t Char = Data[i];
        if (Char < 0x80) {
            Out[n++] = static_cast<char>(Char);
        } else if (QChar::isHighSurrogate(Char) && i + 1 < Length && QChar::isLowSurrogate(Data[i + 1])) {
            // No 8-bit page holds a character beyond the BMP: one '?' for the pair.
            Out[n++] = '?';
            ++i;
        } else {
            Out[n++] = static_cast<char>(ToByte(Char, Page));
        }
    }
    Result.truncate(n);
    return Result;
}

QString Decode(const QByteArray& Bytes, TCodePage Page) {
    const qsizetype Length = Bytes.size();
    const unsigned char* Data = reinterpret_cast<const unsigned char*>(Bytes.constData());
    qsizetype i = 0;
    while (i < Length && Data[i] < 0x80)
        ++i;
    if (i == Length)
        return QString::fromLatin1(Bytes);
    QString Result(Length, Qt::Uninitialized);
    char16_t* Out = reinterpret_cast<char16_t*>(Result.data());
    for (qsizetype k = 0; k < i; ++k)
        Out[k] = Data[k];
    const TReverseTable& T = Table(Page);
    for (; i < Length; ++i) {
        const unsigned char Byte = Data[i];
        if (Byte < 0x80) {
            Out[i] = Byte;
        } else {
            const char16_t Char = T.Forward[Byte - 0x80];
            Out[i] = Char != 0 ? Char : Hole;
        }
    }
    return Result;
}

}  // namespace rtl::codepage
