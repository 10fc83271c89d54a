#include "platform/rtl/Exceptions.h"

Exception::Exception(const QString& Msg, int HelpContext)
    : FMessage(Msg), FUtf8(Msg.toUtf8()), FHelpContext(HelpContext) {}

void Exception::SetMessage(const QString& Msg) {
    FMessage = Msg;
    FUtf8 = Msg.toUtf8();
}

namespace rtl {
void Abort() {
    throw EAbort(QStringLiteral("Operação abortada"));
}
}
