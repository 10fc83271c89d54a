// A report library: "Imprimir" writes the handle it gets into the int32_t the table's Context
// points to, and answers the handle + 1. A negative handle makes it raise, as a failing report
// does.
#include "platform/rtl/Exceptions.h"
#include "query/npqReportCode.h"

extern "C" __attribute__((visibility("default"))) int32_t Imprimir(int32_t Handle, const TnrwApi* Api) {
    if (Api != nullptr && Api->Context != nullptr) {
        *static_cast<int32_t*>(Api->Context) = Handle;
    }
    if (Handle < 0) {
        throw Exception(QStringLiteral("Relatório falhou"));
    }
    return Handle + 1;
}
