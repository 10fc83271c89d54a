// Fuzzes report definition loading from lines and from a stream. Whatever the text, the report
// stays usable; a text that loads saves into a text that loads into the same text again.
// Error dialogs are answered unshown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/classes/Stream.h"
#include "report/nrwClass.h"
#include "tests/fuzz/FuzzDialogos.h"

namespace {

QStringList Text(TnrwReport& Report) {
    if (!Report.SaveFileItems()) {
        std::abort();
    }
    return Report.FileItems.ToStringList();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    return fuzzdialogos::Iniciar(Argc, Argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    {
        TnrwReport Report;
        TBytesStream In(Bytes);
        In.Seek(static_cast<Int64>(Size / 2), soBeginning);
        Report.OpenFromStream(In);
        Text(Report);
    }
    TnrwReport Report;
    Report.ClearSections(true);
    Report.AddLabel(QStringLiteral("A"), QStringLiteral("[X]"), true, 0, 0, 10, 10);
    TBytesStream In(Bytes);
    Report.FileItems.LoadFromStream(In);
    if (!Report.OpenFileItems(QStringLiteral("Fuzz.nrw"), false)) {
        Text(Report);
        return 0;
    }
    const QStringList Loaded = Text(Report);
    TnrwReport Again;
    Again.FileItems.SetText(Loaded.join(QStringLiteral("\r\n")));
    if (!Again.OpenFileItems(QStringLiteral("Fuzz.nrw"), false) || Text(Again) != Loaded) {
        std::abort();
    }
    return 0;
}
