#pragma once
// Helpers of the tests over a server's data model: the connection the model's tables name and
// fields looked up by the server's spelling of their names.
#include <QString>

#include "data/connection/nSQLConnection_U.h"
#include "platform/os/UserInteraction.h"
#include "query/npqClass.h"
#include "tests/support/TresBancos.h"

namespace qetest {

// The connection "BASE" on Owner, open on the test database.
inline TnSQLConnection* OpenBase(TComponent& Owner, const tresbancos::TBancoTeste& Banco) {
    auto* Base = new TnSQLConnection(&Owner);
    Base->SetName(QStringLiteral("BASE"));
    Banco.Configurar(*Base);
    Banco.Abrir(*Base);
    return Base;
}

// The alias of the table's field whose name is Name (case ignored); empty when there is none.
inline QString FieldAlias(TnpqTable* T, const QString& Name) {
    for (Integer I = 0; I < T->FieldCount(); ++I) {
        if (T->Fields(I)->FieldName().compare(Name, Qt::CaseInsensitive) == 0) {
            return T->Fields(I)->FieldAlias();
        }
    }
    return QString();
}

// Runs the definition; the notes Execute shows about the fields' definitions are answered
// unseen.
inline bool ExecuteQuietly(TnpqPowerQuery& Definition) {
    THeadlessInteraction Quiet;
    const rtl::TInteractionGuard Unscripted(Quiet);
    const rtl::TInteractionLog Log = rtl::SetInteractionLog([](const QString&) {});
    const bool Ok = Definition.Execute(QString());
    rtl::SetInteractionLog(Log);
    return Ok;
}

}  // namespace qetest
