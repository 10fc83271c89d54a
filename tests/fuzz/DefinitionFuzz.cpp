// Fuzzes definition loading (component text or binary). A text that fails to load must leave the
// definition exactly as it was; one that loads must save and load again into the same text.
// Error dialogs are answered unshown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/classes/Stream.h"
#include "query/npqClass.h"
#include "tests/fuzz/FuzzDialogos.h"

namespace {

QStringList Text(TnpqPowerQuery& Def) {
    if (!Def.SaveFileItems()) {
        std::abort();
    }
    return Def.FileItems.ToStringList();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    return fuzzdialogos::Iniciar(Argc, Argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TnpqPowerQuery Def;
    TnpqQuery* Q = Def.Queries(0);
    Q->AddTable(QStringLiteral("CLI"), QStringLiteral("Cli"));
    Def.AddQuery(QStringLiteral("Q2"));
    const QStringList Before = Text(Def);
    TBytesStream In(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    if (!Def.LoadFromStream(In)) {
        if (Text(Def) != Before) {
            std::abort();
        }
        return 0;
    }
    const QStringList Loaded = Text(Def);
    TnpqPowerQuery Again;
    if (!Again.LoadFromString(Loaded.join(QStringLiteral("\r\n"))) || Text(Again) != Loaded) {
        std::abort();
    }
    return 0;
}
