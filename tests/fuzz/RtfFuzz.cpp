// Fuzzes the RTF reader. Bad input must raise ERtfError and leave the document as it was;
// what the reader accepts must write out as RTF that reads back to the same text.
#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/richtext/Rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static int Argc = 1;
    static char Name[] = "tarnex_fuzz_rtf";
    static char* Argv[] = {Name, nullptr};
    static QGuiApplication* App = (qputenv("QT_QPA_PLATFORM", "offscreen"), new QGuiApplication(Argc, Argv));
    (void)App;
    const QByteArray Input(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    QTextDocument Doc;
    Doc.setPlainText(QStringLiteral("before"));
    try {
        rtl::RtfToDocument(Input, Doc);
    } catch (const ERtfError&) {
        if (Doc.toPlainText() != QStringLiteral("before")) {
            std::abort();
        }
        return 0;
    }
    const QByteArray Written = rtl::DocumentToRtf(Doc);
    QTextDocument Again;
    rtl::RtfToDocument(Written, Again);  // must not raise
    if (Again.toRawText() != Doc.toRawText()) {
        std::abort();
    }
    return 0;
}
