#pragma once
// The PostgreSQL driver's parameters from a libpq connection string (the test environment's).
#include <libpq-fe.h>

#include <cstring>
#include <optional>
#include <utility>

#include "platform/db/drivers/Driver.h"

namespace testutil {

// "DriverID" PG with Server, Port, Database, User_Name and Password from Conninfo; nothing when
// libpq cannot read it (its reason in *Error).
inline std::optional<dbdriver::TDriverParams> PgParamsFromConninfo(const QByteArray& Conninfo,
                                                                   QString* Error = nullptr) {
    char* Reason = nullptr;
    PQconninfoOption* Options = PQconninfoParse(Conninfo.constData(), &Reason);
    if (!Options) {
        if (Error) {
            *Error = QString::fromUtf8(Reason ? Reason : "?");
        }
        PQfreemem(Reason);
        return std::nullopt;
    }
    dbdriver::TDriverParams Params{{QStringLiteral("DriverID"), QStringLiteral("PG")}};
    const std::pair<const char*, const char*> Names[] = {
        {"host", "Server"}, {"port", "Port"}, {"dbname", "Database"}, {"user", "User_Name"}, {"password", "Password"}};
    for (PQconninfoOption* O = Options; O->keyword; ++O) {
        for (const auto& [Keyword, Name] : Names) {
            if (O->val && std::strcmp(O->keyword, Keyword) == 0) {
                Params.SetValue(QString::fromLatin1(Name), QString::fromUtf8(O->val));
            }
        }
    }
    PQconninfoFree(Options);
    return Params;
}

}  // namespace testutil
