// Fuzzes the component stream readers and converters. The first byte picks the path:
// 0 binary reader (new root), 1 text reader, 2 binary reader into a given root and the text
// writer, 3 binary -> text -> binary -> text, 4 text -> binary -> text -> binary -> text, 5 a
// binary stream and its text read alike. Bad input must raise an Exception; converting what a
// converter wrote must succeed and give the same text again; a binary stream that reads, and
// has a text form, reads from its text into the same components (the text may read where the
// binary does not: a whole float there becomes an integer, which an integer property takes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "tests/platform/FilerTestClasses.h"
#include "tests/platform/StreamForms.h"

namespace {
// The other form of Data, or false when the converter refuses it.
bool Converts(const QByteArray& Data, bool IsText, QByteArray& Converted) {
    try {
        Converted = IsText ? TextToBinary(Data) : BinaryToText(Data);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// The text the writer gives for what Data reads as (binary or text); empty when reading fails.
// What was read must write.
QByteArray ReadBack(const QByteArray& Data, bool IsText) {
    std::unique_ptr<TComponent> Root;
    try {
        TBytesStream In(Data);
        Root.reset(IsText ? rtl::ReadComponentText(In) : rtl::ReadComponent(In));
    } catch (const Exception&) {
        return QByteArray();
    }
    TBytesStream Out;
    rtl::WriteComponentText(Out, Root.get());  // must not raise
    return Out.Bytes();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static const bool Registered = (RegisterFilerTestClasses(), true);
    (void)Registered;
    if (Size == 0) {
        return 0;
    }
    const QByteArray Input(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1));
    switch (Data[0] % 6) {
        case 0:
            try {
                TBytesStream In(Input);
                std::unique_ptr<TComponent> Root(rtl::ReadComponent(In));
            } catch (const Exception&) {
            }
            break;
        case 1:
            try {
                TBytesStream In(Input);
                std::unique_ptr<TComponent> Root(rtl::ReadComponentText(In));
            } catch (const Exception&) {
            }
            break;
        case 2: {
            TFlForm Root;
            try {
                TBytesStream In(Input);
                rtl::ReadComponent(In, &Root);
                TBytesStream Out;
                rtl::WriteComponentText(Out, &Root);
            } catch (const Exception&) {
            }
            break;
        }
        case 3: {
            QByteArray Text;
            if (!Converts(Input, false, Text)) {
                break;
            }
            const QByteArray Binary = TextToBinary(Text);  // must not raise
            if (BinaryToText(Binary) != Text) {
                std::abort();
            }
            break;
        }
        case 4: {
            QByteArray Binary;
            if (!Converts(Input, true, Binary)) {
                break;
            }
            // Whole floats come back as integers, so the texts are compared.
            const QByteArray Text = BinaryToText(Binary);  // must not raise
            if (BinaryToText(TextToBinary(Text)) != Text) {
                std::abort();
            }
            break;
        }
        case 5: {
            QByteArray Text;
            if (!Converts(Input, false, Text)) {
                break;
            }
            const QByteArray FromBinary = ReadBack(Input, false);
            if (!FromBinary.isEmpty() && FromBinary != ReadBack(Text, true)) {
                std::abort();
            }
            break;
        }
    }
    return 0;
}
