// A report-variables library: "ClassDll" answers a class with the variables EMPRESA and DATA.
// Its framework symbols resolve against the program that loads it.
#include "platform/classes/StringList.h"
#include "query/npqClass/npqRepVar.h"

namespace {

class TVariaveisTeste : public TnpqRepVar {
    TARNEX_CLASS(TVariaveisTeste, TnpqRepVar)
public:
    explicit TVariaveisTeste(TComponent* AOwner = nullptr) : TnpqRepVar(AOwner) {}
    Integer VariableIndex(const QString& _ATabFldName) override {
        return Nomes().indexOf(_ATabFldName.toUpper());
    }
    QString VariableText(Integer _AIndex, bool _ALast, const QStringList& _AParams) override {
        return QStringLiteral("%1:%2:%3").arg(Nomes().value(_AIndex), _ALast ? "fim" : "meio", _AParams.join(u','));
    }
    void VariableLoadAll(TStrings* _AList) override { _AList->AddStrings(Nomes()); }

private:
    static QStringList Nomes() { return {QStringLiteral("EMPRESA"), QStringLiteral("DATA")}; }
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TVariaveisTeste) {}

extern "C" __attribute__((visibility("default"))) TClass ClassDll() {
    return TVariaveisTeste::StaticClass();
}
