// Fuzzes the metafile players: the first byte chooses a Windows metafile (even) or an enhanced
// metafile (odd), the rest is the picture, drawn into a small image. Nothing may read outside the
// input, and every input ends.
#include <QGuiApplication>
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "platform/richtext/Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static int Argc = 1;
    static char Name[] = "tarnex_fuzz_metafile";
    static char* Argv[] = {Name, nullptr};
    static QGuiApplication* App = (qputenv("QT_QPA_PLATFORM", "offscreen"), new QGuiApplication(Argc, Argv));
    (void)App;
    if (Size < 1) {
        return 0;
    }
    const QByteArray Picture(reinterpret_cast<const char*>(Data + 1), static_cast<qsizetype>(Size - 1));
    const QImage Image = (Data[0] & 1) != 0 ? rtl::EnhancedMetafileImage(Picture, QSize(64, 48))
                                            : rtl::MetafileImage(Picture, QSize(64, 48));
    (void)Image;
    return 0;
}
