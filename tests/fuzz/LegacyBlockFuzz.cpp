// Fuzzes reading a report file of the older tool in the block format from the report's lines.
// Whatever the lines, they are used up, and the report stays usable: its sections compile and it
// saves as a report text that reads back. Seeds: tests/fixtures/report/legacy/ (give a
// corpus folder of your own first). Dialogs are answered unshown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/classes/Stream.h"
#include "report/nrwClass.h"
#include "tests/fuzz/LegacyFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    return legacyfuzz::Iniciar(Argc, Argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TnrwReport Report;
    Report.SetDataModel(&legacyfuzz::Model());
    TBytesStream In(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    Report.FileItems.LoadFromStream(In);
    Report.OpenBlockItems();
    if (Report.FileItems.Count() != 0) {
        std::abort();
    }
    legacyfuzz::CheckUsable(Report);
    return 0;
}
