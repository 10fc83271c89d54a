/*
 * Turns UTF-8 text into element starts and ends, one for each call to Next. ReadDeclaration comes
 * first and gives the offset to hand to the constructor; from there FAt is the one cursor the
 * reading methods advance. A start tag passes through ReadName and ReadAttributes, which notes
 * spans in FRaw, puts decoded values in FScratch and builds the views of FAttributes last. FOpen
 * holds the names of the open elements, so that an end tag can be matched, and FRootDone refuses a
 * second root. Refusals leave through Fail as a thrown TError.
 */
#include "platform/db/XmlScanner.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace cds::xml {

namespace {

// Bits that combine in one table entry: a letter has 1+2+4 = 7, a digit 1+4 = 5 and a space 1+8 =
// 9.
enum : unsigned char {
    ccPlain = 1,      // copied as it is in an attribute value
    ccNameStart = 2,  // ASCII name start
    ccName = 4,       // ASCII name character
    ccBlank = 8,
};

// Entries from 0x80 up stay 0, so a byte of a multi-byte character fails each class test and the
// callers turn to CharAt. Tab, CR and LF are blank but not plain, which is what makes ReadValue
// decode a value holding them.
constexpr std::array<unsigned char, 256> Classes = [] {
    std::array<unsigned char, 256> T{};
    for (int C = 0x20; C < 0x80; ++C)
        if (C != '&' && C != '<' && C != '"' && C != '\'')
            T[C] |= ccPlain;
    for (int C = 'A'; C <= 'Z'; ++C)
        T[C] |= ccNameStart | ccName;
    for (int C = 'a'; C <= 'z'; ++C)
        T[C] |= ccNameStart | ccName;
    T['_'] |= ccNameStart | ccName;
    T[':'] |= ccNameStart | ccName;
    for (int C = '0'; C <= '9'; ++C)
        T[C] |= ccName;
    T['-'] |= ccName;
    T['.'] |= ccName;
    for (int C : {' ', '\t', '\r', '\n'})
        T[C] |= ccBlank;
    return T;
}();

// The cast matters where char is signed: a byte such as 0xC3 would otherwise be a negative index.
unsigned char ClassOf(char C) {
    return Classes[static_cast<unsigned char>(C)];
}

// XML 1.0 name characters beyond ASCII.
bool NameStart(char32_t C) {
    return (C >= 0xC0 && C <= 0xD6) || (C >= 0xD8 && C <= 0xF6) || (C >= 0xF8 && C <= 0x2FF) ||
           (C >= 0x370 && C <= 0x37D) || (C >= 0x37F && C <= 0x1FFF) || (C >= 0x200C && C <= 0x200D) ||
           (C >= 0x2070 && C <= 0x218F) || (C >= 0x2C00 && C <= 0x2FEF) || (C >= 0x3001 && C <= 0xD7FF) ||
           (C >= 0xF900 && C <= 0xFDCF) || (C >= 0xFDF0 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0xEFFFF);
}

// Meant for code points from 0x80 up: an ASCII letter or digit gives false here, and ReadName
// looks those up in Classes instead.
bool NameChar(char32_t C) {
    return NameStart(C) || C == 0xB7 || (C >= 0x300 && C <= 0x36F) || (C >= 0x203F && C <= 0x2040);
}

// Leaves out the control characters other than tab, LF and CR, the surrogates, and U+FFFE and
// U+FFFF. Zero is out too, so "&#0;" is refused.
bool XmlChar(char32_t C) {
    return C == 0x9 || C == 0xA || C == 0xD || (C >= 0x20 && C <= 0xD7FF) || (C >= 0xE000 && C <= 0xFFFD) ||
           (C >= 0x10000 && C <= 0x10FFFF);
}

// The length is compared first, so memcmp does not read past the end of Text. At must not be
// negative.
bool StartsWith(QByteArrayView Text, qsizetype At, const char* What) {
    const qsizetype Size = static_cast<qsizetype>(std::strlen(What));
    return At + Size <= Text.size() && std::memcmp(Text.data() + At, What, static_cast<size_t>(Size)) == 0;
}

}  // namespace

// Each branch puts the high bits in the first byte and six bits in each byte after it: 0xE9 gives
// C3 A9, 0x20AC gives E2 82 AC. C is not checked here; ReadReference tests it with XmlChar before
// the call.
void AppendUtf8(QByteArray& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

// Keeps views and no copy, so the bytes of Text must outlive the scanner and the names it returns.
TScanner::TScanner(QByteArrayView Text, qsizetype From)
    : FData(Text.data()), FSize(Text.size()), FText(Text), FAt(From) {}

int TScanner::LineAt(QByteArrayView Text, qsizetype At) {
    int Line = 1;
    for (qsizetype i = 0; i < At && i < Text.size(); ++i) {
        if (Text[i] == '\n' || (Text[i] == '\r' && (i + 1 >= Text.size() || Text[i + 1] != '\n')))
            ++Line;
    }
    return Line;
}

void TScanner::Fail(QByteArrayView Text, qsizetype At, const QString& What) {
    throw TError{LineAt(Text, At), What};
}

void TScanner::Fail(qsizetype At, const QString& What) const {
    Fail(FText, At, What);
}

// Declaration: "<?xml" version, then encoding and standalone if present, in that order.
qsizetype TScanner::ReadDeclaration(QByteArrayView Text, QByteArray& Encoding) {
    // Cleared before the first return, so a text without a declaration leaves no old name behind.
    Encoding.clear();
    // The blank after "<?xml" tells a declaration from an instruction such as "<?xml-stylesheet
    // ...?>", which gives 0 here and is left for Next to skip.
    if (!StartsWith(Text, 0, "<?xml") || Text.size() < 6 || !(ClassOf(Text[5]) & ccBlank))
        return 0;
    qsizetype At = 5;
    const QString Bad = QStringLiteral("declaração XML inválida");
    auto Blanks = [&] {
        const qsizetype From = At;
        while (At < Text.size() && (ClassOf(Text[At]) & ccBlank))
            ++At;
        return At > From;
    };
    // Name = "value" (or 'value') when Name comes next, else false.
    auto Pseudo = [&](const char* Name, QByteArrayView& Value) {
        // A false result means At has not moved, so the caller can try the next name. Once the
        // name matches, anything malformed after it throws.
        if (!StartsWith(Text, At, Name))
            return false;
        At += static_cast<qsizetype>(std::strlen(Name));
        Blanks();
        if (At >= Text.size() || Text[At] != '=')
            Fail(Text, At, Bad);
        ++At;
        Blanks();
        if (At >= Text.size() || (Text[At] != '"' && Text[At] != '\''))
            Fail(Text, At, Bad);
        const char Quote = Text[At++];
        const qsizetype From = At;
        while (At < Text.size() && Text[At] != Quote) {
            // Only ASCII name characters are let through, enough for "1.0", "UTF-8" or "yes"; a
            // blank or the other kind of quote inside the value is refused.
            if (!(ClassOf(Text[At]) & ccName))
                Fail(Text, At, Bad);
            ++At;
        }
        if (At >= Text.size())
            Fail(Text, At, Bad);
        Value = Text.sliced(From, At - From);
        ++At;
        return true;
    };
    QByteArrayView Value;
    Blanks();
    if (!Pseudo("version", Value) || Value != "1.0")
        Fail(Text, At, Bad);
    // Blank records whether the next item is set apart. With version="1.0"encoding="UTF-8" it is
    // false, encoding is not tried, and the test for "?>" refuses the text. Without an encoding it
    // still holds the answer for standalone.
    bool Blank = Blanks();
    if (Blank && Pseudo("encoding", Value)) {
        // An encoding name begins with a letter; the name start class also admits "_" and ":", so
        // these two are excluded by hand.
        if (Value.isEmpty() || !(ClassOf(Value[0]) & ccNameStart) || Value[0] == '_' || Value[0] == ':')
            Fail(Text, At, Bad);
        Encoding = Value.toByteArray();
        Blank = Blanks();
    }
    if (Blank && Pseudo("standalone", Value)) {
        if (Value != "yes" && Value != "no")
            Fail(Text, At, Bad);
        Blanks();
    }
    if (!StartsWith(Text, At, "?>"))
        Fail(Text, At, Bad);
    return At + 2;
}

// The result tells whether any blank was there: ReadAttributes needs one before an attribute, and
// SkipProcessingInstruction one after the target.
bool TScanner::SkipBlanks() {
    const qsizetype From = FAt;
    while (FAt < FSize && (ClassOf(FData[FAt]) & ccBlank))
        ++FAt;
    return FAt > From;
}

// The size of the UTF-8 character at At, its code point in Code; malformed sequences, overlong
// forms, surrogates and what XML cannot hold are refused.
int TScanner::CharAt(qsizetype At, char32_t& Code) const {
    // At must lie before the end of the text, as the first byte is read without a test.
    const auto* U = reinterpret_cast<const unsigned char*>(FData) + At;
    const unsigned char First = U[0];
    if (First < 0x80) {
        Code = First;
        if (!XmlChar(Code))
            Fail(At, QStringLiteral("caractere inválido"));
        return 1;
    }
    int Size = 0;
    char32_t Min = 0;
    // 0x80 to 0xBF are continuation bytes and 0xC0 and 0xC1 could only begin overlong forms, so
    // none of them may come first; from 0xF5 up the code point would pass 0x10FFFF.
    if (First >= 0xC2 && First < 0xE0) {
        Size = 2;
        Code = First & 0x1F;
        Min = 0x80;
    } else if (First >= 0xE0 && First < 0xF0) {
        Size = 3;
        Code = First & 0x0F;
        Min = 0x800;
    } else if (First >= 0xF0 && First < 0xF5) {
        Size = 4;
        Code = First & 0x07;
        Min = 0x10000;
    } else {
        Fail(At, QStringLiteral("UTF-8 inválido"));
    }
    // Tested before the loop so that a character cut off by the end of the text is refused without
    // reading beyond it.
    if (FSize - At < Size)
        Fail(At, QStringLiteral("UTF-8 inválido"));
    for (int i = 1; i < Size; ++i) {
        if ((U[i] & 0xC0) != 0x80)
            Fail(At, QStringLiteral("UTF-8 inválido"));
        Code = (Code << 6) | (U[i] & 0x3F);
    }
    // Min catches overlong forms: E0 80 AF decodes to 0x2F, which is below the 0x800 that three
    // bytes must reach.
    if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
        Fail(At, QStringLiteral("UTF-8 inválido"));
    if (!XmlChar(Code))
        Fail(At, QStringLiteral("caractere inválido"));
    return Size;
}

// Stops on the first character that cannot belong to the name and leaves FAt on it, for the caller
// to judge. The view points into the input, so it stays usable after FScratch changes; FOpen
// relies on this.
QByteArrayView TScanner::ReadName() {
    const qsizetype From = FAt;
    if (FAt >= FSize)
        Fail(FAt, QStringLiteral("fim inesperado"));
    for (bool First = true;; First = false) {
        if (FAt >= FSize)
            break;
        const unsigned char C = static_cast<unsigned char>(FData[FAt]);
        if (C < 0x80) {
            if (!(Classes[C] & (First ? ccNameStart : ccName)))
                break;
            ++FAt;
            continue;
        }
        char32_t Code = 0;
        const int Size = CharAt(FAt, Code);
        if (!(First ? NameStart(Code) : NameChar(Code)))
            break;
        FAt += Size;
    }
    if (FAt == From)
        Fail(FAt, QStringLiteral("nome esperado"));
    return QByteArrayView(FData + From, FAt - From);
}

// "&...;" at FAt, its character appended to FScratch.
void TScanner::ReadReference() {
    // From keeps the place of the "&", so that errors point to the start of the reference.
    const qsizetype From = FAt++;
    if (FAt < FSize && FData[FAt] == '#') {
        ++FAt;
        // Only a lowercase "x" marks hexadecimal; in "&#X41;" the "X" is taken as a digit and
        // refused.
        const bool Hex = FAt < FSize && FData[FAt] == 'x';
        if (Hex)
            ++FAt;
        char32_t Code = 0;
        const qsizetype Digits = FAt;
        while (FAt < FSize && FData[FAt] != ';') {
            const char C = FData[FAt];
            int D = -1;
            if (C >= '0' && C <= '9')
                D = C - '0';
            else if (Hex && C >= 'a' && C <= 'f')
                D = C - 'a' + 10;
            else if (Hex && C >= 'A' && C <= 'F')
                D = C - 'A' + 10;
            if (D < 0)
                Fail(From, QStringLiteral("referência a caractere inválida"));
            // "&#xE9;" gives 14, then 14 * 16 + 9 = 233. The limit is tested after each digit, so
            // Code cannot wrap around however many digits follow.
            Code = Code * (Hex ? 16 : 10) + static_cast<char32_t>(D);
            if (Code > 0x10FFFF)
                Fail(From, QStringLiteral("referência a caractere inválida"));
            ++FAt;
        }
        if (FAt >= FSize || FAt == Digits || !XmlChar(Code))
            Fail(From, QStringLiteral("referência a caractere inválida"));
        ++FAt;
        // The character goes straight to FScratch and is not scanned again: "&#10;" stays a line
        // break although a literal one becomes a space, and "&#38;lt;" yields the text "&lt;".
        AppendUtf8(FScratch, Code);
        return;
    }
    const QByteArrayView Name = ReadName();
    if (FAt >= FSize || FData[FAt] != ';')
        Fail(From, QStringLiteral("referência inválida"));
    ++FAt;
    if (Name == "amp")
        FScratch += '&';
    else if (Name == "lt")
        FScratch += '<';
    else if (Name == "gt")
        FScratch += '>';
    else if (Name == "quot")
        FScratch += '"';
    else if (Name == "apos")
        FScratch += '\'';
    else
        Fail(From, QStringLiteral("entidade não declarada '%1'").arg(QString::fromUtf8(Name)));
}

// The value after its opening quote, up to and with the closing one.
void TScanner::ReadValue(char Quote) {
    // ReadAttributes must have pushed the entry already. The reference holds because FRaw does not
    // grow until this method returns.
    TRawAttribute& A = FRaw.back();
    const qsizetype From = FAt;
    // First pass: a value with nothing to replace stays a view of the input and is not copied. The
    // quote that did not open the value is ordinary text.
    while (FAt < FSize) {
        const char C = FData[FAt];
        if (ClassOf(C) & ccPlain) {
            ++FAt;
        } else if (C == Quote) {
            A.At = From;
            A.Size = FAt - From;
            ++FAt;
            return;
        } else if (C == '"' || C == '\'') {
            ++FAt;
        } else if (static_cast<unsigned char>(C) >= 0x80) {
            char32_t Code = 0;
            FAt += CharAt(FAt, Code);
        } else {
            // Also taken for "<" and stray control characters; the second loop refuses them.
            break;
        }
    }
    // A reference, a line break or a tab: the value is decoded into FScratch.
    A.Decoded = true;
    // An offset and not a pointer, since FScratch may move as it grows. For a&amp;b the "a"
    // already passed is copied, then "&" and "b" are added, and Size becomes 3.
    A.At = FScratch.size();
    FScratch.append(FData + From, FAt - From);
    while (FAt < FSize) {
        const char C = FData[FAt];
        if (C == Quote) {
            A.Size = FScratch.size() - A.At;
            ++FAt;
            return;
        }
        switch (C) {
            case '&':
                ReadReference();
                break;
            case '<':
                Fail(FAt, QStringLiteral("'<' em valor de atributo"));
            // CR LF becomes one space, not two.
            case '\r':
                FScratch += ' ';
                ++FAt;
                if (FAt < FSize && FData[FAt] == '\n')
                    ++FAt;
                break;
            case '\t':
            case '\n':
                FScratch += ' ';
                ++FAt;
                break;
            default: {
                char32_t Code = 0;
                const int Size = CharAt(FAt, Code);
                FScratch.append(FData + FAt, Size);
                FAt += Size;
            }
        }
    }
    Fail(FAt, QStringLiteral("fim inesperado"));
}

// Runs from just after the element name to the end of the tag and tells through Empty whether it
// closed with "/>". The results of the previous element are overwritten.
void TScanner::ReadAttributes(bool& Empty) {
    FRaw.clear();
    FScratch.resize(0);  // keeps its capacity
    for (;;) {
        const bool Blank = SkipBlanks();
        if (FAt >= FSize)
            Fail(FAt, QStringLiteral("fim inesperado"));
        if (FData[FAt] == '>') {
            ++FAt;
            Empty = false;
            break;
        }
        if (FData[FAt] == '/') {
            if (FAt + 1 >= FSize || FData[FAt + 1] != '>')
                Fail(FAt, QStringLiteral("marcação inválida"));
            FAt += 2;
            Empty = true;
            break;
        }
        if (!Blank)
            Fail(FAt, QStringLiteral("espaço esperado antes do atributo"));
        FRaw.push_back({ReadName()});
        SkipBlanks();
        if (FAt >= FSize || FData[FAt] != '=')
            Fail(FAt, QStringLiteral("'=' esperado após '%1'").arg(QString::fromUtf8(FRaw.back().Name)));
        ++FAt;
        SkipBlanks();
        if (FAt >= FSize || (FData[FAt] != '"' && FData[FAt] != '\''))
            Fail(FAt, QStringLiteral("valor de atributo sem aspas"));
        ReadValue(FData[FAt++]);
    }
    // The views are made only after the last value is read: a later value could make FScratch
    // reallocate and leave earlier views dangling.
    FAttributes.resize(FRaw.size());
    for (size_t i = 0; i < FRaw.size(); ++i) {
        const TRawAttribute& R = FRaw[i];
        FAttributes[i] = {R.Name, R.Decoded ? QByteArrayView(FScratch.constData() + R.At, R.Size)
                                            : QByteArrayView(FData + R.At, R.Size)};
    }
    // Each name once: pairs for a few, sorted beyond.
    if (FAttributes.size() <= 16) {
        // At most 16 * 15 / 2 = 120 comparisons, with no allocation.
        for (size_t i = 1; i < FAttributes.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (FAttributes[i].Name == FAttributes[j].Name)
                    Fail(FAt, QStringLiteral("atributo '%1' repetido").arg(QString::fromUtf8(FAttributes[i].Name)));
    } else {
        std::vector<QByteArrayView> Names;
        Names.reserve(FAttributes.size());
        for (const TAttribute& A : FAttributes)
            Names.push_back(A.Name);
        // Sorting a separate list of names brings equal ones together and leaves FAttributes in
        // document order.
        std::sort(Names.begin(), Names.end());
        const auto Twice = std::adjacent_find(Names.begin(), Names.end());
        if (Twice != Names.end())
            Fail(FAt, QStringLiteral("atributo '%1' repetido").arg(QString::fromUtf8(*Twice)));
    }
}

// Characters up to End (Size bytes) and past it; Unclosed when the text ends first.
void TScanner::SkipUntil(const char* End, qsizetype Size, const QString& Unclosed) {
    // Size must be the length of End. The skipped text still goes through CharAt, so malformed
    // UTF-8 inside a comment or an instruction is refused as well.
    while (FAt < FSize) {
        if (FData[FAt] == End[0] && StartsWith(FText, FAt, End)) {
            FAt += Size;
            return;
        }
        char32_t Code = 0;
        FAt += CharAt(FAt, Code);
    }
    Fail(FAt, Unclosed);
}

void TScanner::SkipProcessingInstruction() {
    const qsizetype From = FAt;
    FAt += 2;
    const QByteArrayView Target = ReadName();
    // The name is reserved in any letter case. A scanner started at 0 on a text with a declaration
    // ends up here too, which is why the constructor needs the offset from ReadDeclaration.
    if (Target.compare("xml", Qt::CaseInsensitive) == 0)
        Fail(From, QStringLiteral("declaração XML fora do início"));
    if (StartsWith(FText, FAt, "?>")) {
        FAt += 2;
        return;
    }
    if (!SkipBlanks())
        Fail(FAt, QStringLiteral("instrução de processamento inválida"));
    SkipUntil("?>", 2, QStringLiteral("instrução de processamento sem fim"));
}

TScanner::TToken TScanner::Next() {
    // The second half of an empty element: its start was given by the previous call, and its end
    // is made from FOpen without reading any text.
    if (FPendingEnd) {
        FPendingEnd = false;
        FName = FOpen.back();
        FOpen.pop_back();
        FRootDone = FOpen.empty();
        return EndElement;
    }
    for (;;) {
        SkipBlanks();
        if (FAt >= FSize) {
            if (!FOpen.empty())
                Fail(FAt, QStringLiteral("fim inesperado"));
            return EndOfDocument;
        }
        // Holds inside elements as well as outside, so only blanks may stand between tags.
        if (FData[FAt] != '<')
            Fail(FAt, QStringLiteral("texto fora de lugar"));
        // A "<" as the last byte gives NUL, which matches none of the cases below.
        const char C = FAt + 1 < FSize ? FData[FAt + 1] : '\0';
        if (C == '/') {
            const qsizetype From = FAt;
            FAt += 2;
            FName = ReadName();
            SkipBlanks();
            if (FAt >= FSize || FData[FAt] != '>')
                Fail(FAt, QStringLiteral("marcação inválida"));
            ++FAt;
            // Names are compared byte by byte, so case counts and elements must close in the
            // reverse order of their opening.
            if (FOpen.empty() || FOpen.back() != FName)
                Fail(From, QStringLiteral("fim de elemento '%1' fora de lugar").arg(QString::fromUtf8(FName)));
            FOpen.pop_back();
            FRootDone = FOpen.empty();
            return EndElement;
        }
        if (C == '?') {
            SkipProcessingInstruction();
            continue;
        }
        if (C == '!') {
            if (StartsWith(FText, FAt, "<!--")) {
                const qsizetype From = FAt;
                FAt += 4;
                // Stops at the first "--", which must then be the end of the comment: "<!-- a -- b
                // -->" is refused.
                SkipUntil("--", 2, QStringLiteral("comentário sem fim"));
                if (FAt >= FSize || FData[FAt] != '>')
                    Fail(From, QStringLiteral("'--' dentro de comentário"));
                ++FAt;
                continue;
            }
            if (StartsWith(FText, FAt, "<!DOCTYPE"))
                Fail(FAt, QStringLiteral("DTD e entidades não são aceitos"));
            if (StartsWith(FText, FAt, "<![CDATA["))
                Fail(FAt, QStringLiteral("texto fora de lugar"));
            Fail(FAt, QStringLiteral("marcação inválida"));
        }
        // Tested only for a new element, so comments and instructions may still follow the root.
        if (FRootDone)
            Fail(FAt, QStringLiteral("conteúdo após o elemento raiz"));
        ++FAt;
        FName = ReadName();
        bool Empty = false;
        ReadAttributes(Empty);
        // Pushed for an empty element too, because the pending end takes its name from FOpen and
        // pops it.
        FOpen.push_back(FName);
        FPendingEnd = Empty;
        return StartElement;
    }
}

// Next refuses the end of the text while an element is open.
void TScanner::Skip() {
    // Call it right after a StartElement. For <a><b/></a> with "a" just started, Depth goes 1, 2,
    // 1, 0. Name and Attributes then no longer describe the skipped element's start.
    for (size_t Depth = 1; Depth > 0;)
        Depth = Next() == StartElement ? Depth + 1 : Depth - 1;
}

}  // namespace cds::xml
