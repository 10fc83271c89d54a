// A report-variables library: "ClassDll" answers a class with the variables EMPRESA and DATA,
// and the unlisted REPINSTANCIA, which keeps the argument it was given (a report's handle) until
// the next reset and answers "REPINSTANCIA:<kept>". Its framework symbols resolve against the
// program that loads it.
#include "platform/classes/StringList.h"
#include "query/npqClass/npqRepVar.h"

namespace {

class TVariaveisTeste : public TnpqRepVar {
    TARNEX_CLASS(TVariaveisTeste, TnpqRepVar)
public:
    explicit TVariaveisTeste(TComponent* AOwner = nullptr) : TnpqRepVar(AOwner) {}
    void Reset() override { FInstancia = QStringLiteral("-"); }
    Integer VariableIndex(const QString& _ATabFldName) override {
        if (_ATabFldName.toUpper() == QLatin1String("REPINSTANCIA")) {
            return Instancia;
        }
        return Nomes().indexOf(_ATabFldName.toUpper());
    }
    QString VariableText(Integer _AIndex, bool _ALast, const QStringList& _AParams) override {
        if (_AIndex == Instancia) {
            if (!_AParams.isEmpty()) {
                FInstancia = _AParams.join(u',');
            }
            return QStringLiteral("REPINSTANCIA:") + FInstancia;
        }
        return QStringLiteral("%1:%2:%3").arg(Nomes().value(_AIndex), _ALast ? "fim" : "meio", _AParams.join(u','));
    }
    void VariableLoadAll(TStrings* _AList) override { _AList->AddStrings(Nomes()); }

private:
    static constexpr Integer Instancia = 2;
    static QStringList Nomes() { return {QStringLiteral("EMPRESA"), QStringLiteral("DATA")}; }
    QString FInstancia = QStringLiteral("-");
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TVariaveisTeste) {}

extern "C" __attribute__((visibility("default"))) TClass ClassDll() {
    return TVariaveisTeste::StaticClass();
}
