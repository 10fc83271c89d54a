#pragma once
// Helpers of the tests over a server's data model: the connection the model's tables name and
// fields looked up by the server's spelling of their names.
#include <QString>
#include <QStringList>

#include "data/connection/nSQLConnection_U.h"
#include "platform/os/UserInteraction.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqTableForm.h"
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

// Live tables as "alias(field,field)" and live joins as "left>right:lf=rf", joined by " ".
inline QString Describe(const TnpqSchema& Model) {
    QStringList Parts;
    for (Integer I = 0; I < Model.TableCount(); ++I) {
        const TnpqTable* T = Model.Tables(I);
        if (T->IsDeleted) continue;
        QStringList Fields;
        for (Integer F = 0; F < T->FieldCount(); ++F) {
            if (!T->Fields(F)->IsDeleted) Fields << T->Fields(F)->FieldAlias();
        }
        Parts << T->TableAlias() + u'(' + Fields.join(u',') + u')';
    }
    for (Integer J = 0; J < Model.JoinCount(); ++J) {
        const TnpqJoin* Join = Model.Joins(J);
        if (Join->IsDeleted) continue;
        QString Text = Join->LeftTableAlias() + u'>' + Join->RightTableAlias();
        for (Integer F = 0; F < Join->FieldCount(); ++F) {
            Text += u':' + Join->Fields(F)->LeftFieldAlias() + u'=' + Join->Fields(F)->RightFieldAlias();
        }
        Parts << Text;
    }
    return Parts.join(u' ');
}

// The aliases of the canvas's table windows, in creation order.
inline QString Windows(TnpqJoinsEditor* Joins) {
    QStringList Names;
    for (int I = 0; I < Joins->ComponentCount(); ++I) {
        if (auto* W = dynamic_cast<TnpqTableForm*>(Joins->Components(I))) {
            if (W->Table() != nullptr) Names << W->Table()->TableAlias();
        }
    }
    return Names.join(u'|');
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
