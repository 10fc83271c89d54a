// A report library: "Imprimir" gives the handle it gets back through the table's SetParamValue
// (alias "handle", in decimal). A negative handle makes it raise a C++ exception; the handle 0
// makes it report "Relatório recusado" and answer an error status.
#include <string>

#include "platform/rtl/Exceptions.h"
#include "sdk/npqReportCode.h"

extern "C" NRW_EXPORT int32_t Imprimir(int32_t Handle, const TnrwApi* Api) {
    const std::string Text = std::to_string(Handle);
    Api->SetParamValue(Handle, "handle", 6, Text.data(), static_cast<int32_t>(Text.size()));
    if (Handle < 0) {
        throw Exception(QStringLiteral("Relatório falhou"));
    }
    if (Handle == 0) {
        const char Message[] = "Relatório recusado";
        Api->ReportarErro(Handle, Message, static_cast<int32_t>(sizeof Message - 1));
        return nrwErro;
    }
    return nrwOk;
}
