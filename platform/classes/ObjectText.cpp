/*
 * Converts component streams between the binary form, which opens with the TPF0 signature, and the
 * text form built of object ... end blocks. Both directions load the rest of the input into
 * memory, build the complete result there and write it out once the conversion has succeeded, then
 * place the input just after the converted root object. TBinaryToText pulls values from a TReader
 * and appends text; TTextToBinary is a recursive-descent parser with one token of lookahead that
 * feeds a TWriter. The component functions at the end pass through the binary form in a memory
 * stream.
 */
#include "platform/classes/ObjectText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/rtl/CodePage.h"

namespace {

// Counts characters of the value, not of the output: a character written as #9 or #39 uses up one
// of the 64, so a line of text can come out longer than this.
constexpr int LineLength = 64;        // characters of a string per line
constexpr int BytesPerLine = 32;      // bytes of binary data per line
constexpr const char* LineBreak = "\r\n";

// B must be given in lower case, since only A is folded. Folding covers ASCII letters alone and so
// does not depend on the locale. Comparing the lengths first keeps "end" from matching the start
// of "ending".
bool SameWord(const QByteArray& A, const char* B) {
    const qsizetype Length = static_cast<qsizetype>(std::strlen(B));
    if (A.size() != Length) {
        return false;
    }
    for (qsizetype I = 0; I < Length; ++I) {
        char C = A[I];
        if (C >= 'A' && C <= 'Z') {
            C = static_cast<char>(C - 'A' + 'a');
        }
        if (C != B[I]) {
            return false;
        }
    }
    return true;
}

// Bytes from 0x80 up count as letters because the scanner runs over undecoded text, where one
// accented letter may take several bytes. TokenIdent later decodes the whole run and checks the
// real characters.
bool IsIdentStart(unsigned char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || C >= 0x80;
}

bool IsIdentChar(unsigned char C) {
    return IsIdentStart(C) || (C >= '0' && C <= '9');
}

// Returns -1 for a character that is no hexadecimal digit, so callers use the sign as their test.
// It also serves for decimal digits, once the caller has checked the range.
int HexDigit(char C) {
    if (C >= '0' && C <= '9') {
        return C - '0';
    }
    if (C >= 'A' && C <= 'F') {
        return C - 'A' + 10;
    }
    if (C >= 'a' && C <= 'f') {
        return C - 'a' + 10;
    }
    return -1;
}

// Names written bare into the text must read back as the same tokens: identifiers (dotted
// when Dotted), where any printable character beyond ASCII counts as a letter.
bool IsTextName(const QString& Name, bool Dotted) {
    // True at the beginning and again after each accepted dot, the places where a digit or another
    // dot is refused: "A.B1" passes, while ".A", "A..B" and "A.1" fail.
    bool AtStart = true;
    for (const QChar C : Name) {
        const char16_t U = C.unicode();
        if (Dotted && U == u'.' && !AtStart) {
            AtStart = true;
            continue;
        }
        bool Valid = false;
        if (U < 0x80) {
            Valid = IsIdentStart(static_cast<unsigned char>(U)) || (!AtStart && U >= u'0' && U <= u'9');
        } else {
            Valid = C.isPrint() && !C.isSpace() && U != 0xFFFD;  // U+FFFD: bytes that were not UTF-8
        }
        if (!Valid) {
            return false;
        }
        AtStart = false;
    }
    // Being still at a start here means an empty name or a trailing dot, as in "A.".
    return !AtStart;
}

// Digits holds the significant digits without point or sign and must have at least one. Exponents
// from -4 to 17 give plain notation, others the E form: digits "15" become "1.5" with exponent 0,
// "0.0015" with -3 and "1.5E20" with 20.
QByteArray ComposeFloat(bool Negative, const std::string& Digits, int Exponent) {
    // Value = D[0].D[1..] x 10^Exponent.
    QByteArray Out;
    if (Negative) {
        Out += '-';
    }
    const int Count = static_cast<int>(Digits.size());
    if (Exponent > -5 && Exponent < 18) {
        if (Exponent >= 0) {
            // Pads with zeros up to the units position, so "15" with exponent 3 gives "1500". No
            // point is written for a whole value, which therefore reads back as an integer token;
            // at most 18 digits arise here, so it fits in Int64.
            for (int I = 0; I <= Exponent; ++I) {
                Out += I < Count ? Digits[I] : '0';
            }
            if (Count > Exponent + 1) {
                Out += '.';
                Out.append(Digits.data() + Exponent + 1, Count - Exponent - 1);
            }
        } else {
            Out += "0.";
            // For exponent -3 two zeros follow the point, then the digits: "0." + "00" + "15".
            Out.append(-Exponent - 1, '0');
            Out.append(Digits.data(), Count);
        }
        return Out;
    }
    Out += Digits[0];
    if (Count > 1) {
        Out += '.';
        Out.append(Digits.data() + 1, Count - 1);
    }
    Out += 'E';
    Out += QByteArray::number(Exponent);
    return Out;
}

// Gets the shortest digits that identify Value in its own type F, then lays them out through
// ComposeFloat. The type matters: 0.1 held as a Single gives "0.1", but the same value widened to
// double first would give "0.10000000149011612".
template <class F>
QByteArray ShortestText(F Value) {
    // The text grammar has no spelling for infinities or NaN, so they are refused before any
    // digits are made.
    if (!std::isfinite(Value)) {
        throw EReadError(QStringLiteral("Valor de ponto flutuante inválido no fluxo"));
    }
    if (Value == 0) {
        return QByteArray("0");  // negative zero too: whole values read back as integers
    }
    char Buffer[64];
    // Scientific form has a fixed shape, such as "-1.5e+00", which the code below takes apart into
    // sign, digits "15" and exponent 0. The precision is left out on purpose: that is what makes
    // to_chars choose the shortest exact form.
    const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::scientific);
    const char* P = Buffer;
    const bool Negative = *P == '-';
    if (Negative) {
        ++P;
    }
    std::string Digits;
    while (P < Result.ptr && *P != 'e') {
        if (*P != '.') {
            Digits += *P;
        }
        ++P;
    }
    int Exponent = 0;
    if (P < Result.ptr) {
        ++P;
        // from_chars accepts a minus sign but no plus sign, so the plus of "e+20" has to be
        // skipped by hand.
        if (*P == '+') {
            ++P;
        }
        std::from_chars(P, Result.ptr, Exponent);
    }
    // One digit is kept in any case, because ComposeFloat reads Digits[0].
    while (Digits.size() > 1 && Digits.back() == '0') {
        Digits.pop_back();
    }
    return ComposeFloat(Negative, Digits, Exponent);
}

// Reads the rest of Stream from its position.
QByteArray ReadRemaining(TStream& Stream, Int64& Start) {
    // Start is handed back so that the caller can later place the stream at Start plus the bytes
    // its converter used. Nothing left to read gives an empty array, and the converter then
    // decides what to make of it.
    Start = Stream.Position();
    const Int64 Remaining = Stream.Size() - Start;
    QByteArray Data;
    if (Remaining > 0) {
        Data.resize(Remaining);
        Stream.ReadBuffer(Data.data(), Remaining);
        // Rewinds at once, so a conversion that raises afterwards leaves the input where the
        // caller had it.
        Stream.SetPosition(Start);
    }
    return Data;
}

// --- Binary to text -----------------------------------------------------------------------------------

class TBinaryToText {
public:
    TBinaryToText(const QByteArray& Data, int MaxDepth) : FReader(Data), FMaxDepth(MaxDepth) {}

    // To be called once per converter, as the reader and the output buffer are not reset. SizeHint
    // only reserves memory; the text may grow past it.
    QByteArray Convert(qsizetype SizeHint) {
        FOut.reserve(SizeHint);
        FReader.ReadSignature();
        ConvertObject(0);
        // String values are written as ASCII with # codes, so a byte from 0x80 up can come only
        // from a name. In that case the UTF-8 mark goes in front, and TTextToBinary needs it to
        // decode the names as UTF-8 instead of by code page. Plain ASCII text gets no mark.
        for (const char C : FOut) {
            if (static_cast<unsigned char>(C) >= 0x80) {
                return QByteArray("\xEF\xBB\xBF") + FOut;
            }
        }
        return FOut;
    }
    Int64 Consumed() const { return FReader.Position(); }

private:
    // Counts one nesting level for as long as it lives and so bounds the recursion on deeply
    // nested input. Objects, lists, collections and collection items take one level each: an item
    // inside a collection of the root object is at depth 3. The check comes before the increment,
    // because a constructor that throws gets no destructor call to undo the count.
    struct TLevel {
        explicit TLevel(TBinaryToText& Owner) : FOwner(Owner) {
            if (FOwner.FDepth >= FOwner.FMaxDepth) {
                throw EReadError(QStringLiteral("Aninhamento excessivo no fluxo (mais de %1 níveis)").arg(FOwner.FMaxDepth));
            }
            ++FOwner.FDepth;
        }
        TLevel(const TLevel&) = delete;
        TLevel& operator=(const TLevel&) = delete;
        ~TLevel() { --FOwner.FDepth; }
        TBinaryToText& FOwner;
    };

    void Indent(int Level) { FOut.append(2 * Level, ' '); }
    void Number(Int64 Value) {
        // An Int64 needs at most 20 characters, the sign included, so to_chars cannot run out of
        // room.
        char Buffer[24];
        const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
        FOut.append(Buffer, Result.ptr - Buffer);
    }
    void NewLine(int Level) {
        FOut += LineBreak;
        Indent(Level);
    }
    // A name that the text parser could not read back as the same token stops the conversion;
    // there is no escape syntax for names.
    void Name(const QString& Value, bool Dotted) {
        if (!IsTextName(Value, Dotted)) {
            throw EReadError(QStringLiteral("Nome inválido no fluxo: %1").arg(Value));
        }
        FOut += Value.toUtf8();
    }

    // Sets of enumerations name their members; sets of integers hold decimal numbers, written
    // only as the text reads them back ("007" or "-0" would come back as "7" or "0").
    void SetElement(const QString& Value) {
        bool Number = false;
        const qlonglong N = Value.toLongLong(&Number);
        if (Number && QString::number(N) == Value) {
            FOut += Value.toLatin1();
        } else {
            Name(Value, false);
        }
    }

    // Writes one object and, by recursion, its children. The binary holds prefix, class name and
    // object name in that order, then a list of properties and a list of children, each closed by
    // its own end mark; the text puts the object name before the class. Both names must be read
    // before the header line is composed.
    void ConvertObject(int Level) {
        TLevel Guard(*this);
        Byte Flags = 0;
        Integer ChildPos = 0;
        FReader.ReadPrefix(Flags, ChildPos);
        const QString ClassName = FReader.ReadStr();
        const QString ObjectName = FReader.ReadStr();
        Indent(Level);
        // The text has room for one keyword, so inherited wins when both flags are set. An unnamed
        // object is written with its class alone, as in "object TPanel".
        if ((Flags & ffInherited) != 0) {
            FOut += "inherited ";
        } else if ((Flags & ffInline) != 0) {
            FOut += "inline ";
        } else {
            FOut += "object ";
        }
        if (!ObjectName.isEmpty()) {
            Name(ObjectName, false);
            FOut += ": ";
        }
        Name(ClassName, false);
        if ((Flags & ffChildPos) != 0) {
            FOut += " [";
            Number(ChildPos);
            FOut += ']';
        }
        FOut += LineBreak;
        while (!FReader.EndOfList()) {
            ConvertProperty(Level + 1);
        }
        // This first end mark closes the properties. The children follow up to a second one, so
        // dropping either read would shift everything after it.
        FReader.ReadListEnd();
        while (!FReader.EndOfList()) {
            ConvertObject(Level + 1);
        }
        FReader.ReadListEnd();
        Indent(Level);
        FOut += "end";
        FOut += LineBreak;
    }

    void ConvertProperty(int Level) {
        Indent(Level);
        const QString PropName = FReader.ReadStr();
        // A property whose first part is one of these words would be taken by the text parser for
        // the end of the object or the start of a child. Later parts do not matter, since after a
        // dot the parser accepts any identifier: "Data.End" is fine, "End.Data" is not. Without a
        // dot, left(-1) yields the whole name.
        const QStringView First = QStringView(PropName).left(PropName.indexOf(u'.'));
        for (const char* Word : {"end", "object", "inherited", "inline"}) {
            if (First.compare(QLatin1StringView(Word), Qt::CaseInsensitive) == 0) {
                throw EReadError(QStringLiteral("Nome inválido no fluxo: %1").arg(PropName));
            }
        }
        Name(PropName, true);
        FOut += " = ";
        ConvertValue(Level);
        FOut += LineBreak;
    }

    // Looks at the type tag without consuming it, then reads by kind. Where the tag is the whole
    // value, or the contents are read piece by piece, ReadValue takes the tag first; the typed
    // calls such as ReadInt64 and ReadString are made with the tag still in place.
    void ConvertValue(int Level) {
        const TValueType Type = FReader.NextValue();
        switch (Type) {
            case vaList: {
                TLevel Guard(*this);
                FReader.ReadValue();
                FOut += '(';
                while (!FReader.EndOfList()) {
                    if (FReader.NextValue() == vaNull) {
                        // An identifier spelling Null: in text it would end the list.
                        throw EReadError(QStringLiteral("Valor de propriedade inválido"));
                    }
                    NewLine(Level + 1);
                    ConvertValue(Level + 1);
                }
                FReader.ReadListEnd();
                FOut += ')';
                return;
            }
            case vaInt8:
            case vaInt16:
            case vaInt32:
            case vaInt64:
                Number(FReader.ReadInt64());
                return;
            case vaExtended:
            case vaDouble:
                FOut += rtl::FloatToStreamText(FReader.ReadFloat());
                return;
            case vaSingle:
                // The suffixes s, c and d keep the stored type. Without them the parser would
                // write a plain float or an integer on the way back.
                FOut += rtl::SingleToStreamText(FReader.ReadSingle());
                FOut += 's';
                return;
            case vaCurrency:
                // The stored integer goes out as it is, without a decimal point, so no rounding
                // can occur in either direction.
                Number(FReader.ReadCurrency().Raw());
                FOut += 'c';
                return;
            case vaDate:
                FOut += rtl::FloatToStreamText(FReader.ReadDate().Value);
                FOut += 'd';
                return;
            case vaString:
            case vaLString:
            case vaWString:
            case vaUTF8String:
                ConvertString(FReader.ReadString(), Level);
                return;
            case vaIdent:
                FReader.ReadValue();
                Name(FReader.ReadStr(), true);
                return;
            case vaFalse:
                FReader.ReadValue();
                FOut += "False";
                return;
            case vaTrue:
                FReader.ReadValue();
                FOut += "True";
                return;
            case vaNil:
                FReader.ReadValue();
                FOut += "nil";
                return;
            case vaNull:
                FReader.ReadValue();
                FOut += "Null";
                return;
            case vaBinary: {
                const QByteArray Data = FReader.ReadBinary();
                FOut += '{';
                // 32 bytes make 64 hexadecimal digits. A value of 40 bytes gives a line of 64
                // digits and one of 16; an empty one gives "{}".
                for (qsizetype I = 0; I < Data.size(); I += BytesPerLine) {
                    NewLine(Level + 1);
                    FOut += Data.mid(I, BytesPerLine).toHex().toUpper();
                }
                FOut += '}';
                return;
            }
            case vaSet: {
                FReader.ReadValue();
                FOut += '[';
                bool First = true;
                for (;;) {
                    const QString Element = FReader.ReadStr();
                    // The set has no count: an empty name ends it, and that name must be consumed
                    // here for the next value to be found.
                    if (Element.isEmpty()) {
                        break;
                    }
                    if (!First) {
                        FOut += ", ";
                    }
                    SetElement(Element);
                    First = false;
                }
                FOut += ']';
                return;
            }
            case vaCollection: {
                TLevel Guard(*this);
                FReader.ReadValue();
                FOut += '<';
                while (!FReader.EndOfList()) {
                    // The item has its own level besides that of the collection, released at the
                    // end of each turn, so the number of items is not limited, only their depth.
                    TLevel ItemGuard(*this);
                    NewLine(Level + 1);
                    FOut += "item";
                    const TValueType Next = FReader.NextValue();
                    // An integer in front of the item's property list is its order, written as
                    // "item [3]". Without one the list begins at once. The 64-bit tag is not
                    // accepted here, in line with the 32-bit check made by the parser.
                    if (Next == vaInt8 || Next == vaInt16 || Next == vaInt32) {
                        FOut += " [";
                        Number(FReader.ReadInt64());
                        FOut += ']';
                    }
                    FOut += LineBreak;
                    FReader.ReadListBegin();
                    while (!FReader.EndOfList()) {
                        ConvertProperty(Level + 2);
                    }
                    FReader.ReadListEnd();
                    Indent(Level + 1);
                    FOut += "end";
                }
                FReader.ReadListEnd();
                FOut += '>';
                return;
            }
        }
    }

    // Writes printable ASCII in quotes and other characters, the apostrophe among them, as # codes
    // of their UTF-16 units: it's becomes 'it'#39's'. Up to 64 characters stay on the property's
    // line. Longer values start on a new line and are split with " +": 100 plain characters give
    // pieces of 64 and 36.
    void ConvertString(const QString& W, int Level) {
        const qsizetype Length = W.size();
        if (Length == 0) {
            FOut += "''";
            return;
        }
        if (Length > LineLength) {
            NewLine(Level + 1);
        }
        const char16_t* S = reinterpret_cast<const char16_t*>(W.utf16());
        qsizetype I = 0;
        // K is the index where the current output line began, so I - K is the number of characters
        // already on that line.
        qsizetype K = 0;
        do {
            bool Break = false;
            const char16_t C = S[I];
            if (C >= u' ' && C != u'\'' && C <= 127) {
                const qsizetype J = I;
                do {
                    // The run ends at the end of the value, at a character that needs a # code or
                    // when the line is full. The end test comes first, so S is not read past
                    // Length.
                    ++I;
                } while (!(I >= Length || S[I] < u' ' || S[I] == u'\'' || I - K >= LineLength || S[I] > 127));
                if (I - K >= LineLength) {
                    Break = true;
                }
                const qsizetype At = FOut.size();
                // Makes room for the run and its two quotes in one step. The pointer is taken
                // after the resize, which may move the buffer.
                FOut.resize(At + (I - J) + 2);
                char* Out = FOut.data() + At;
                *Out++ = '\'';
                for (qsizetype N = J; N < I; ++N) {
                    *Out++ = static_cast<char>(S[N]);
                }
                *Out = '\'';
            } else {
                FOut += '#';
                Number(C);
                ++I;
                if (I - K >= LineLength) {
                    Break = true;
                }
            }
            // No " +" after the last character: the parser requires another string after it.
            if (Break && I < Length) {
                FOut += " +";
                NewLine(Level + 1);
                K = I;
            }
        } while (I < Length);
    }

    TReader FReader;
    QByteArray FOut;
    int FMaxDepth;
    int FDepth = 0;
};

// --- Text to binary -----------------------------------------------------------------------------------

class TTextToBinary {
public:
    // The scanner keeps pointers into Text, so Text must outlive the converter. FBegin stays
    // before the UTF-8 mark while FP moves past it, which makes Consumed count the three bytes as
    // well.
    TTextToBinary(const QByteArray& Text, int MaxDepth)
        : FBegin(Text.constData()), FP(Text.constData()), FEnd(Text.constData() + Text.size()), FWriter(FOut),
          FMaxDepth(MaxDepth) {
        if (FEnd - FP >= 3 && std::memcmp(FP, "\xEF\xBB\xBF", 3) == 0) {
            FUtf8 = true;
            FP += 3;
        }
    }

    // Loads the first token before parsing begins. From then on each Convert method expects its
    // first token to be current and leaves the token after its construct as the current one; the
    // root object is the exception, as it stops at its "end".
    void Convert() {
        NextToken();
        FWriter.WriteSignature();
        ConvertObject(true);
    }
    // Bytes of the text up to the root's "end".
    Int64 Consumed() const { return FRootEnd - FBegin; }
    TMemoryStream& Output() { return FOut; }

private:
    enum class TToken { End, Symbol, Ident, String, Integer, Float };

    // Same counting as in TBinaryToText, with the failure reported as a parser error that carries
    // the line.
    struct TLevel {
        explicit TLevel(TTextToBinary& Owner) : FOwner(Owner) {
            if (FOwner.FDepth >= FOwner.FMaxDepth) {
                FOwner.Error(QStringLiteral("Aninhamento excessivo (mais de %1 níveis)").arg(FOwner.FMaxDepth));
            }
            ++FOwner.FDepth;
        }
        TLevel(const TLevel&) = delete;
        TLevel& operator=(const TLevel&) = delete;
        ~TLevel() { --FOwner.FDepth; }
        TTextToBinary& FOwner;
    };

    // Reports the line where the current token began. Code that fails further on, inside a longer
    // construct, copies FLine to FTokenLine first when the message should name the later line.
    [[noreturn]] void Error(const QString& Message) const {
        throw EParserError(QStringLiteral("%1 na linha %2").arg(Message).arg(FTokenLine));
    }

    // Only a leading UTF-8 mark selects UTF-8. Without it, pure ASCII takes the short path and a
    // run with a byte from 0x80 up is decoded by the code page.
    QString DecodeRun(const char* Data, qsizetype Count) const {
        if (FUtf8) {
            return QString::fromUtf8(Data, Count);
        }
        for (qsizetype I = 0; I < Count; ++I) {
            if (static_cast<unsigned char>(Data[I]) >= 0x80) {
                return rtl::codepage::Decode(QByteArray(Data, Count));
            }
        }
        return QString::fromLatin1(Data, Count);
    }

    // Control characters count as blanks, except for the zero byte, which is an error. Lines are
    // counted by "\n", so "\r\n" counts once.
    void SkipBlanks() {
        while (FP < FEnd && static_cast<unsigned char>(*FP) <= ' ') {
            if (*FP == '\0') {
                FTokenLine = FLine;
                Error(QStringLiteral("Caractere inválido"));
            }
            if (*FP == '\n') {
                ++FLine;
            }
            ++FP;
        }
    }

    // Makes the next token current. A dot is a symbol, so "Font.Size" arrives as three tokens that
    // DottedIdent joins. A minus sign belongs to a number only when a digit or $ follows directly;
    // otherwise it is an ordinary symbol.
    void NextToken() {
        SkipBlanks();
        FTokenLine = FLine;
        FTokenStart = FP;
        if (FP >= FEnd) {
            FToken = TToken::End;
            FTokenEnd = FP;
            return;
        }
        const unsigned char C = static_cast<unsigned char>(*FP);
        if (IsIdentStart(C)) {
            while (FP < FEnd && IsIdentChar(static_cast<unsigned char>(*FP))) {
                ++FP;
            }
            FToken = TToken::Ident;
        } else if (C == '\'' || C == '#') {
            ReadStringToken();
            FToken = TToken::String;
        } else if ((C >= '0' && C <= '9') || C == '$' ||
                   (C == '-' && FP + 1 < FEnd && ((FP[1] >= '0' && FP[1] <= '9') || FP[1] == '$'))) {
            ReadNumberToken();
        } else {
            ++FP;
            FToken = TToken::Symbol;
            FSymbol = static_cast<char>(C);
        }
        FTokenEnd = FP;
    }

    // Quoted parts and # codes that touch each other form one token: 'a'#13'b' is three
    // characters. The loop ends at the first byte that starts neither kind. The result replaces
    // FString, so a caller must copy it before reading the next token.
    void ReadStringToken() {
        FString.clear();
        for (;;) {
            if (FP < FEnd && *FP == '\'') {
                ++FP;
                for (;;) {
                    const char* Run = FP;
                    while (FP < FEnd && *FP != '\'' && *FP != '\r' && *FP != '\n' && *FP != '\0') {
                        ++FP;
                    }
                    // A quoted part has to close on its own line; longer strings are joined with
                    // "+".
                    if (FP >= FEnd || *FP != '\'') {
                        Error(QStringLiteral("Texto não terminado"));
                    }
                    FString += DecodeRun(Run, FP - Run);
                    ++FP;
                    // Two apostrophes in a row stand for one and the quoted part goes on, so
                    // 'it''s' reads as it's.
                    if (FP < FEnd && *FP == '\'') {
                        FString += u'\'';
                        ++FP;
                        continue;
                    }
                    break;
                }
            } else if (FP < FEnd && *FP == '#') {
                ++FP;
                UInt64 Code = 0;
                bool Any = false;
                const bool Hex = FP < FEnd && *FP == '$';
                if (Hex) {
                    ++FP;
                }
                while (FP < FEnd && (Hex ? HexDigit(*FP) >= 0 : (*FP >= '0' && *FP <= '9'))) {
                    Code = Code * (Hex ? 16 : 10) + static_cast<UInt64>(HexDigit(*FP));
                    Any = true;
                    ++FP;
                    // Tested after each digit, so Code cannot overflow however many digits follow.
                    if (Code > 0x10FFFF) {
                        Error(QStringLiteral("Valor de caractere inválido"));
                    }
                }
                if (!Any) {
                    Error(QStringLiteral("Número esperado"));
                }
                // Codes up to 0xFFFF are taken as raw UTF-16 units, which lets the two halves that
                // ConvertString writes for a character such as U+1F600, #55357#56832, come
                // together again. A larger code is split into its two units here.
                if (Code <= 0xFFFF) {
                    FString += QChar(static_cast<char16_t>(Code));
                } else {
                    const char32_t Ucs4 = static_cast<char32_t>(Code);
                    FString += QString::fromUcs4(&Ucs4, 1);
                }
            } else {
                return;
            }
        }
    }

    // Reads a number with an optional type suffix and sets FToken to Integer or Float. The value
    // lands in FInteger, in FFloat or, for a whole number with s or d, in both; FFloatType holds
    // the suffix in lower case, or zero without one.
    void ReadNumberToken() {
        const char* Start = FP;
        bool Negative = false;
        if (*FP == '-') {
            Negative = true;
            ++FP;
        }
        FFloatType = '\0';
        if (*FP == '$') {
            ++FP;
            UInt64 Value = 0;
            const char* Digits = FP;
            while (FP < FEnd && HexDigit(*FP) >= 0) {
                // If one of the top four bits is set already, another digit would push it out.
                // This allows 16 significant digits; leading zeros are free.
                if (Value > (std::numeric_limits<UInt64>::max() >> 4)) {
                    Error(QStringLiteral("Número inválido"));
                }
                Value = Value * 16 + static_cast<UInt64>(HexDigit(*FP));
                ++FP;
            }
            if (FP == Digits) {
                Error(QStringLiteral("Número inválido"));
            }
            // The 64 bits are taken as they are, so $FFFFFFFFFFFFFFFF is -1. The subtraction is
            // done unsigned, where wrapping is defined: -$10 gives -16.
            FInteger = static_cast<Int64>(Negative ? 0 - Value : Value);
            FToken = TToken::Integer;
            CheckNumberEnd();
            return;
        }
        while (FP < FEnd && *FP >= '0' && *FP <= '9') {
            ++FP;
        }
        bool IsFloat = false;
        if (FP < FEnd && *FP == '.') {
            IsFloat = true;
            ++FP;
            while (FP < FEnd && *FP >= '0' && *FP <= '9') {
                ++FP;
            }
        }
        if (FP < FEnd && (*FP == 'e' || *FP == 'E')) {
            const char* Mark = FP;
            ++FP;
            if (FP < FEnd && (*FP == '+' || *FP == '-')) {
                ++FP;
            }
            if (FP < FEnd && *FP >= '0' && *FP <= '9') {
                IsFloat = true;
                while (FP < FEnd && *FP >= '0' && *FP <= '9') {
                    ++FP;
                }
            } else {
                // An E without digits is no exponent. Going back to it makes CheckNumberEnd refuse
                // "1E" as a number that runs into a letter.
                FP = Mark;
            }
        }
        const char* NumberEnd = FP;
        // The letter is a suffix only when the identifier characters stop there: "12d" is a date
        // value, while "12da" keeps the d unread and fails in CheckNumberEnd.
        if (FP < FEnd && (*FP == 's' || *FP == 'S' || *FP == 'c' || *FP == 'C' || *FP == 'd' || *FP == 'D') &&
            (FP + 1 >= FEnd || !IsIdentChar(static_cast<unsigned char>(FP[1])))) {
            FFloatType = static_cast<char>(*FP | 0x20);
            ++FP;
        }
        // A whole number without suffix must fit in Int64. With s or d, one that is too large
        // falls through and is parsed as a double below.
        if (!IsFloat && FFloatType != 'c') {
            Int64 Value = 0;
            const auto Parsed = std::from_chars(Start, NumberEnd, Value);
            if (Parsed.ec == std::errc() && Parsed.ptr == NumberEnd) {
                FInteger = Value;
                FFloat = static_cast<double>(Value);
                FToken = FFloatType == '\0' ? TToken::Integer : TToken::Float;
                CheckNumberEnd();
                return;
            }
            if (FFloatType == '\0') {
                Error(QStringLiteral("Número inválido"));
            }
        }
        // A whole currency number is read straight into Int64, since a double would lose digits:
        // 9007199254740993c would turn into 9007199254740992. FCurrencyExact tells ConvertValue
        // which of the two fields holds the value.
        if (FFloatType == 'c' && !IsFloat) {
            const auto Parsed = std::from_chars(Start, NumberEnd, FInteger);
            if (Parsed.ec != std::errc() || Parsed.ptr != NumberEnd) {
                Error(QStringLiteral("Número inválido"));
            }
            FCurrencyExact = true;
            FToken = TToken::Float;
            CheckNumberEnd();
            return;
        }
        FCurrencyExact = false;
        const auto Parsed = std::from_chars(Start, NumberEnd, FFloat);
        if (Parsed.ec != std::errc() || Parsed.ptr != NumberEnd) {
            Error(QStringLiteral("Número inválido"));
        }
        FToken = TToken::Float;
        CheckNumberEnd();
    }

    void CheckNumberEnd() {
        if (FP < FEnd && IsIdentChar(static_cast<unsigned char>(*FP))) {
            Error(QStringLiteral("Número inválido"));
        }
    }

    // Child positions and item orders are 32-bit.
    void CheckSmallInteger() const {
        if (FToken != TToken::Integer) {
            Error(QStringLiteral("Número esperado"));
        }
        if (FInteger < std::numeric_limits<Integer>::min() || FInteger > std::numeric_limits<Integer>::max()) {
            Error(QStringLiteral("Número inválido"));
        }
    }

    bool IsSymbol(char C) const { return FToken == TToken::Symbol && FSymbol == C; }
    bool IsWord(const char* Word) const {
        // Compares the raw bytes of the token without copying them, which is enough because the
        // keywords are ASCII.
        return FToken == TToken::Ident && SameWord(QByteArray::fromRawData(FTokenStart, FTokenEnd - FTokenStart), Word);
    }
    bool IsObjectStart() const { return IsWord("object") || IsWord("inherited") || IsWord("inline"); }

    void CheckSymbol(char C) const {
        if (!IsSymbol(C)) {
            Error(QStringLiteral("'%1' esperado").arg(QChar::fromLatin1(C)));
        }
    }

    // Returns the current identifier decoded, without moving on; the caller calls NextToken. The
    // scanner let any byte from 0x80 up pass, so the decoded characters are checked here.
    QString TokenIdent() const {
        if (FToken != TToken::Ident) {
            Error(QStringLiteral("Identificador esperado"));
        }
        const QString Ident = DecodeRun(FTokenStart, FTokenEnd - FTokenStart);
        if (!IsTextName(Ident, false)) {
            Error(QStringLiteral("Identificador inválido"));  // bytes that decode to no letter
        }
        CheckNameLength(Ident);
        return Ident;
    }

    // Names are short strings in the binary form; the text may not hold longer ones.
    void CheckNameLength(const QString& Name) const {
        // The limit is in UTF-8 bytes, not characters: 128 accented letters of two bytes each are
        // already too long.
        if (Name.toUtf8().size() > 255) {
            Error(QStringLiteral("Nome muito longo"));
        }
    }

    // An identifier, possibly dotted ("Display.FormatDate", "Form1.Button1").
    QString DottedIdent() {
        QString Name = TokenIdent();
        NextToken();
        while (IsSymbol('.')) {
            NextToken();
            Name += u'.';
            Name += TokenIdent();
            NextToken();
        }
        // Each part passed the check alone, but the name is written as one string, so the joined
        // length counts.
        CheckNameLength(Name);
        return Name;
    }

    // Parses the header completely before writing, because the binary puts the flags and the child
    // position in front of the class name, while the text gives the position last. Then come the
    // properties and the children, each list with its end mark, even when empty.
    void ConvertObject(bool Root) {
        TLevel Guard(*this);
        Byte Flags = 0;
        if (IsWord("inherited")) {
            Flags = ffInherited;
        } else if (IsWord("inline")) {
            Flags = ffInline;
        } else if (!IsWord("object")) {
            Error(QStringLiteral("'object' esperado"));
        }
        NextToken();
        QString ObjectName;
        // The first identifier is taken for the class until a colon shows that it was the object's
        // name: "object Button1: TButton" has both, "object TButton" leaves the name empty.
        QString ClassName = TokenIdent();
        NextToken();
        if (IsSymbol(':')) {
            NextToken();
            ObjectName = ClassName;
            ClassName = TokenIdent();
            NextToken();
        }
        Int64 ChildPos = 0;
        if (IsSymbol('[')) {
            NextToken();
            CheckSmallInteger();
            ChildPos = FInteger;
            Flags |= ffChildPos;
            NextToken();
            CheckSymbol(']');
            NextToken();
        }
        if (ClassName.toUtf8().size() >= 0xF0) {
            Error(QStringLiteral("Nome de classe muito longo"));  // its length byte would read as a prefix
        }
        // The prefix byte is left out when there are no flags, and the position is present only
        // with its flag. A reader tells the prefix from the length byte of a class name by its
        // value of 0xF0 or more.
        if (Flags != 0) {
            const Byte Prefix = 0xF0 | Flags;
            FOut.WriteBuffer(&Prefix, 1);
            if ((Flags & ffChildPos) != 0) {
                FWriter.WriteInteger(ChildPos);
            }
        }
        FWriter.WriteStr(ClassName);
        FWriter.WriteStr(ObjectName);
        // Properties must come before child objects: once a child has started, a further property
        // ends in the error for the missing "end".
        while (FToken == TToken::Ident && !IsWord("end") && !IsObjectStart()) {
            ConvertProperty();
        }
        FWriter.WriteListEnd();
        while (IsObjectStart()) {
            ConvertObject(false);
        }
        FWriter.WriteListEnd();
        if (!IsWord("end")) {
            Error(QStringLiteral("'end' esperado"));
        }
        if (Root) {
            FRootEnd = FTokenEnd;  // what follows the root is not read
        } else {
            NextToken();
        }
    }

    void ConvertProperty() {
        const QString Name = DottedIdent();
        CheckSymbol('=');
        NextToken();
        FWriter.WriteStr(Name);
        ConvertValue();
    }

    // Writes the value that starts at the current token and moves past it. Numbers, strings and
    // identifiers are finished in the first switch; a symbol drops to the second, where an opening
    // bracket selects set, list, binary or collection. InList is true for direct elements of a
    // list, where Null is not allowed.
    void ConvertValue(bool InList = false) {
        switch (FToken) {
            case TToken::Integer:
                FWriter.WriteInteger(FInteger);
                NextToken();
                return;
            case TToken::Float:
                switch (FFloatType) {
                    case 's': {
                        const Single Value = static_cast<Single>(FFloat);
                        // A number too large for Single, such as 1E39s, would become infinity,
                        // which the text form cannot express.
                        if (!std::isfinite(Value)) {
                            Error(QStringLiteral("Número inválido"));
                        }
                        FWriter.WriteSingle(Value);
                        break;
                    }
                    case 'c': {
                        if (FCurrencyExact) {
                            FWriter.WriteCurrency(Currency::FromRaw(FInteger));
                        } else {
                            // Reached by forms with a point or an exponent: 1E3c gives the raw
                            // value 1000. The upper bound is exclusive because 2^63 is the first
                            // value beyond Int64, and the test has to come before the cast.
                            const double Raw = std::nearbyint(FFloat);
                            if (!(Raw >= -9.2233720368547758e18 && Raw < 9.2233720368547758e18)) {
                                Error(QStringLiteral("Número inválido"));
                            }
                            FWriter.WriteCurrency(Currency::FromRaw(static_cast<Int64>(Raw)));
                        }
                        break;
                    }
                    case 'd':
                        FWriter.WriteDate(TDateTime(FFloat));
                        break;
                    default:
                        FWriter.WriteFloat(FFloat);
                        break;
                }
                NextToken();
                return;
            case TToken::String: {
                // Copied before NextToken, which overwrites FString when the next piece is read.
                QString Value = FString;
                NextToken();
                while (IsSymbol('+')) {
                    NextToken();
                    if (FToken != TToken::String) {
                        Error(QStringLiteral("Texto esperado"));
                    }
                    Value += FString;
                    NextToken();
                }
                FWriter.WriteString(Value);
                return;
            }
            case TToken::Ident: {
                const QString Ident = DottedIdent();
                if (InList && rtl::detail::TAsciiCaseEqual()(Ident, QStringLiteral("Null"))) {
                    Error(QStringLiteral("Valor inválido"));  // its tag would end the list
                }
                FWriter.WriteIdent(Ident);
                return;
            }
            case TToken::Symbol:
                break;
            case TToken::End:
                Error(QStringLiteral("Valor esperado"));
        }
        switch (FSymbol) {
            case '[': {
                FWriter.WriteValue(vaSet);
                NextToken();
                if (!IsSymbol(']')) {
                    for (;;) {
                        if (FToken == TToken::Integer) {
                            // Numbers are stored in decimal whatever their spelling, so $10
                            // becomes the element "16".
                            FWriter.WriteStr(QString::number(FInteger));
                        } else {
                            FWriter.WriteStr(TokenIdent());
                        }
                        NextToken();
                        if (IsSymbol(']')) {
                            break;
                        }
                        CheckSymbol(',');
                        NextToken();
                    }
                }
                // The empty name marks the end of the set and is written for "[]" too. An element
                // cannot be mistaken for it, as TokenIdent refuses empty names.
                FWriter.WriteStr(QString());
                NextToken();
                return;
            }
            case '(': {
                TLevel Guard(*this);
                FWriter.WriteListBegin();
                NextToken();
                // Elements are separated by blanks alone. If the text ends before ")",
                // ConvertValue meets the End token and raises, so the loop cannot run on.
                while (!IsSymbol(')')) {
                    ConvertValue(true);
                }
                FWriter.WriteListEnd();
                NextToken();
                return;
            }
            case '{':
                // No NextToken before this call: the digits must be read as raw bytes, since the
                // scanner would split them into numbers and identifiers. FP stands directly after
                // the brace here.
                ConvertBinary();
                NextToken();
                return;
            case '<': {
                TLevel Guard(*this);
                FWriter.WriteValue(vaCollection);
                NextToken();
                while (!IsSymbol('>')) {
                    TLevel ItemGuard(*this);
                    if (!IsWord("item")) {
                        Error(QStringLiteral("'item' esperado"));
                    }
                    NextToken();
                    if (IsSymbol('[')) {
                        NextToken();
                        CheckSmallInteger();
                        // Goes in front of the item's list, where TBinaryToText looks for it; an
                        // item without brackets gets no integer at all.
                        FWriter.WriteInteger(FInteger);
                        NextToken();
                        CheckSymbol(']');
                        NextToken();
                    }
                    FWriter.WriteListBegin();
                    while (FToken == TToken::Ident && !IsWord("end")) {
                        ConvertProperty();
                    }
                    if (!IsWord("end")) {
                        Error(QStringLiteral("'end' esperado"));
                    }
                    FWriter.WriteListEnd();
                    NextToken();
                }
                FWriter.WriteListEnd();
                NextToken();
                return;
            }
            default:
                Error(QStringLiteral("Valor inválido"));
        }
    }

    // After "{": hexadecimal digit pairs, blanks between them, up to "}".
    void ConvertBinary() {
        QByteArray Data;
        // Holds the first digit of a pair, or -1 between pairs. It survives blanks and line
        // breaks, so "4 1" gives the same byte 0x41 as "41".
        int High = -1;
        for (;;) {
            if (FP >= FEnd) {
                // FTokenLine is still that of the opening brace, so a value without its end is
                // reported where it began.
                Error(QStringLiteral("Valor binário inválido"));
            }
            const unsigned char C = static_cast<unsigned char>(*FP);
            if (C == '}') {
                ++FP;
                break;
            }
            ++FP;
            if (C == '\n') {
                ++FLine;
            }
            if (C <= ' ' && C != '\0') {
                continue;
            }
            const int Digit = HexDigit(static_cast<char>(C));
            if (Digit < 0) {
                FTokenLine = FLine;
                Error(QStringLiteral("Valor binário inválido"));
            }
            if (High < 0) {
                High = Digit;
            } else {
                Data += static_cast<char>((High << 4) | Digit);
                High = -1;
            }
        }
        // A digit left over means an odd number of digits, hence half a byte.
        if (High >= 0) {
            FTokenLine = FLine;
            Error(QStringLiteral("Valor binário inválido"));
        }
        FWriter.WriteBinary(Data);
    }

    const char* FBegin;
    // Next unread byte. Since the current token is already scanned, this lies at or after
    // FTokenEnd.
    const char* FP;
    const char* FEnd;
    bool FUtf8 = false;
    int FLine = 1;
    int FTokenLine = 1;
    TToken FToken = TToken::End;
    const char* FTokenStart = nullptr;
    const char* FTokenEnd = nullptr;
    const char* FRootEnd = nullptr;
    char FSymbol = '\0';
    QString FString;
    Int64 FInteger = 0;
    double FFloat = 0;
    char FFloatType = '\0';
    bool FCurrencyExact = false;
    // Declared before FWriter, which is built on it: members are constructed in the order of their
    // declaration.
    TMemoryStream FOut;
    TWriter FWriter;
    int FMaxDepth;
    int FDepth = 0;
};

}  // namespace

namespace rtl {

QByteArray FloatToStreamText(double Value) {
    return ShortestText(Value);
}

QByteArray SingleToStreamText(Single Value) {
    return ShortestText(Value);
}

// Looks at no more than 512 bytes and restores the position, so the caller can go on to convert
// the same stream. Text is recognised by its first word, after an optional UTF-8 mark and blanks;
// that word must be followed by a blank within the bytes read.
TStreamOriginalFormat TestStreamFormat(TStream& Stream) {
    const Int64 Start = Stream.Position();
    char Buffer[512];
    const Int64 Count = Stream.Read(Buffer, sizeof(Buffer));
    Stream.SetPosition(Start);
    if (Count >= 4 && std::memcmp(Buffer, "TPF0", 4) == 0) {
        return sofBinary;
    }
    Int64 P = 0;
    bool Utf8 = false;
    if (Count >= 3 && std::memcmp(Buffer, "\xEF\xBB\xBF", 3) == 0) {
        Utf8 = true;
        P = 3;
    }
    while (P < Count && static_cast<unsigned char>(Buffer[P]) <= ' ' && Buffer[P] != '\0') {
        ++P;
    }
    Int64 End = P;
    while (End < Count && IsIdentChar(static_cast<unsigned char>(Buffer[End]))) {
        ++End;
    }
    const QByteArray Word(Buffer + P, End - P);
    if ((SameWord(Word, "object") || SameWord(Word, "inherited") || SameWord(Word, "inline")) &&
        (End < Count && static_cast<unsigned char>(Buffer[End]) <= ' ')) {
        return Utf8 ? sofUTF8Text : sofText;
    }
    return sofUnknown;
}

void ObjectBinaryToText(TStream& Input, TStream& Output, int MaxDepth) {
    Int64 Start = 0;
    const QByteArray Data = ReadRemaining(Input, Start);
    TBinaryToText Converter(Data, MaxDepth);
    const QByteArray Text = Converter.Convert(Data.size() * 2);
    // Reached only after the whole conversion has succeeded, so a malformed stream leaves Output
    // untouched.
    Output.WriteBuffer(Text.constData(), Text.size());
    Input.SetPosition(Start + Converter.Consumed());
}

void ObjectTextToBinary(TStream& Input, TStream& Output, int MaxDepth) {
    Int64 Start = 0;
    const QByteArray Text = ReadRemaining(Input, Start);
    TTextToBinary Converter(Text, MaxDepth);
    Converter.Convert();
    TMemoryStream& Binary = Converter.Output();
    Output.WriteBuffer(Binary.Memory(), Binary.Size());
    // The position ends up right behind the root's "end", so text that follows it can be read by
    // the caller or converted in turn.
    Input.SetPosition(Start + Converter.Consumed());
}

void WriteComponentText(TStream& Stream, TComponent* Instance, TComponent* Ancestor) {
    TMemoryStream Binary;
    WriteComponent(Binary, Instance, Ancestor);
    // ObjectBinaryToText starts at the current position, which has to be moved back to the
    // beginning of what was just written.
    Binary.SetPosition(0);
    ObjectBinaryToText(Binary, Stream);
}

TComponent* ReadComponentText(TStream& Stream, TComponent* Instance, const TReadOptions& Options) {
    TMemoryStream Binary;
    // The text is parsed to its end before ReadComponent is given Instance, so a syntax error
    // raises while the component is still unchanged. The nesting limit from Options applies to
    // this step too.
    ObjectTextToBinary(Stream, Binary, Options.MaxDepth);
    Binary.SetPosition(0);
    return ReadComponent(Binary, Instance, Options);
}

}  // namespace rtl
