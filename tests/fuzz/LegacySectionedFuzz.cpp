// Fuzzes reading a report file of the older tool from a file: the sectioned format and the choice
// of reader. Whatever the bytes, the report stays usable: its sections compile and it saves as a
// report text that reads back.
// Seeds: tests/fixtures/report/legacy/ (give a corpus folder of your own first, so that new
// inputs are written there). Dialogs are answered unshown.
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "report/nrwClass.h"
#include "tests/fuzz/LegacyFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    return legacyfuzz::Iniciar(Argc, Argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const QString Path = legacyfuzz::Folder() + QStringLiteral("/Fuzz.rpt");
    {
        QFile F(Path);
        if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::abort();
        }
        F.write(reinterpret_cast<const char*>(Data), static_cast<qint64>(Size));
    }
    TnrwReport Report;
    Report.SetDataModel(&legacyfuzz::Model());
    Report.LoadFromFile(Path);
    legacyfuzz::CheckUsable(Report);
    return 0;
}
