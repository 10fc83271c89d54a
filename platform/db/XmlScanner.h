#pragma once
// A strict pull reader of the XML the data packets use: an XML declaration, elements with
// attributes, character references and the five predefined entities, comments and processing
// instructions. DTDs, CDATA sections, other entities and text other than blanks are refused.
// The input is UTF-8 (checked as it is read); names and values are views of UTF-8 bytes, valid
// until the next call. Attribute values come normalized (line breaks and tabs as spaces,
// references replaced).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

namespace cds::xml {

// A refusal: what is wrong and the line (from 1) where it was found.
struct TError {
    int Line = 0;
    QString What;
};

struct TAttribute {
    QByteArrayView Name;
    QByteArrayView Value;
};

// Appends the UTF-8 form of the code point C.
void AppendUtf8(QByteArray& Out, char32_t C);

class TScanner {
public:
    enum TToken { StartElement, EndElement, EndOfDocument };

    // Reads Text from From (past its declaration, see ReadDeclaration).
    TScanner(QByteArrayView Text, qsizetype From);

    // The declaration at the start of Text, if any: its end (0 when there is none) and its
    // encoding name as written (empty when it names none).
    static qsizetype ReadDeclaration(QByteArrayView Text, QByteArray& Encoding);

    // The next element start or end, past blanks, comments and processing instructions. An
    // empty element ("<A/>") gives its start, then its end.
    TToken Next();
    // Past the rest of the element just started, up to and with its end.
    void Skip();

    // The element started or ended.
    QByteArrayView Name() const { return FName; }
    // The attributes of the element started, in document order.
    const std::vector<TAttribute>& Attributes() const { return FAttributes; }
    // The line of the position reached.
    int LineNumber() const { return LineAt(FText, FAt); }

private:
    [[noreturn]] void Fail(qsizetype At, const QString& What) const;
    [[noreturn]] static void Fail(QByteArrayView Text, qsizetype At, const QString& What);
    static int LineAt(QByteArrayView Text, qsizetype At);
    bool SkipBlanks();
    int CharAt(qsizetype At, char32_t& Code) const;
    QByteArrayView ReadName();
    void ReadAttributes(bool& Empty);
    void ReadValue(char Quote);
    void ReadReference();
    void SkipUntil(const char* End, qsizetype Size, const QString& Unclosed);
    void SkipProcessingInstruction();

    // A value as read: a view of the text, or a span of FScratch once decoded.
    struct TRawAttribute {
        QByteArrayView Name;
        qsizetype At = 0;
        qsizetype Size = 0;
        bool Decoded = false;
    };

    const char* FData;
    qsizetype FSize;
    QByteArrayView FText;
    qsizetype FAt;
    std::vector<QByteArrayView> FOpen;
    bool FPendingEnd = false;
    bool FRootDone = false;
    QByteArrayView FName;
    std::vector<TRawAttribute> FRaw;
    std::vector<TAttribute> FAttributes;
    QByteArray FScratch;
};

}  // namespace cds::xml
