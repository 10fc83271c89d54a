#pragma once
// The report-variables object a report-variables library supplies.
#include <QString>
#include <QStringList>

#include "platform/classes/Component.h"
#include "platform/rtl/Types.h"

class TStrings;

// The report-variables object: a library's "ClassDll" answers its class (extern "C" TClass
// ClassDll()), a descendant of this one; the schema creates it with itself as owner.
class TnpqRepVar : public TComponent {
    TARNEX_CLASS(TnpqRepVar, TComponent)
public:
    explicit TnpqRepVar(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    virtual void Reset() {}
    // -1 when the library knows no variable of that name.
    virtual Integer VariableIndex(const QString& /*_ATabFldName*/) { return -1; }
    virtual QString VariableText(Integer /*_AIndex*/, bool /*_ALast*/, const QStringList& /*_AParams*/) {
        return {};
    }
    virtual void VariableLoadAll(TStrings* /*_AList*/) {}
};
