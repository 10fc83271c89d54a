// Fuzzes data-model loading (binary and text streams). A stream that fails to load must leave
// the model's catalogue exactly as it was; one that loads must save and load again into the same
// catalogue. Error dialogs are answered unshown.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/classes/Stream.h"
#include "query/npqClass.h"
#include "tests/fuzz/FuzzDialogos.h"

namespace {

QByteArray Catalogue(TnpqModel& Model) {
    TnpqModel Copy;
    Copy.Assign(&Model);
    TBytesStream Out;
    Copy.SaveToStreamText(Out);
    return Out.Bytes();
}

void Setup(TnpqModel& Model) {
    TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE"),
                                                  QStringLiteral("Cli")));
    T->CreateField(QStringLiteral("CODIGO"), QStringLiteral("Codigo"), ftInteger, 0);
    Model.AddJoin(QStringLiteral("Cli"), npqJoinInner, QStringLiteral("Cli"), 0, QString());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv) {
    return fuzzdialogos::Iniciar(Argc, Argv);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TnpqModel Model;
    Setup(Model);
    const QByteArray Before = Catalogue(Model);
    TBytesStream In(QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size)));
    if (!Model.LoadFromStream(In)) {
        if (Catalogue(Model) != Before) {
            std::abort();
        }
        return 0;
    }
    const QByteArray Loaded = Catalogue(Model);
    TBytesStream Saved;
    Model.SaveToStream(Saved);
    TnpqModel Again;
    if (!Again.LoadFromStream(Saved) || Catalogue(Again) != Loaded) {
        std::abort();
    }
    return 0;
}
