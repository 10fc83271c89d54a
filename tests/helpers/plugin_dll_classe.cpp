// A plug-in library supplying a component class through "GetClass", as form and frame plug-ins do.
// Its framework symbols resolve against the program that loads it.
#include "platform/classes/Component.h"

namespace {

class TDllComponenteTeste : public TComponent {
    TARNEX_CLASS(TDllComponenteTeste, TComponent)
public:
    explicit TDllComponenteTeste(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    Integer Valor = 42;
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TDllComponenteTeste) {
    P.Integer("Valor", &TDllComponenteTeste::Valor);
}

extern "C" {

__attribute__((visibility("default"))) TClass GetClass() {
    return TDllComponenteTeste::StaticClass();
}

// Weak functions are listed among the exports; data and hidden functions are not.
__attribute__((visibility("default"), weak)) int DllFuncaoFraca() {
    return 1;
}

__attribute__((visibility("default"))) int DllDadoExportado = 7;

__attribute__((visibility("hidden"))) int DllFuncaoOculta() {
    return 2;
}

__attribute__((visibility("default"))) int DllUsaOculta() {
    return DllFuncaoOculta() + DllDadoExportado;
}
}
