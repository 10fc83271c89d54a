// A run-time package of a module: loading it runs its unit initialisation, which registers its
// class and tells the loading program (TarnexTestePacoteCarregado, when the program has it).
// Copies of the file under other names are other packages; only the first registers the class.
#include "platform/classes/Component.h"

extern "C" __attribute__((weak)) void TarnexTestePacoteCarregado();

namespace {

class TPacoteModuloTeste : public TComponent {
    TARNEX_CLASS(TPacoteModuloTeste, TComponent)
public:
    explicit TPacoteModuloTeste(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
};

struct TInicializacao {
    bool Registrou = false;
    TInicializacao() {
        if (GetClass(QStringLiteral("TPacoteModuloTeste")) == nullptr) {
            RegisterClass(TPacoteModuloTeste::StaticClass());
            Registrou = true;
        }
        if (TarnexTestePacoteCarregado != nullptr) {
            TarnexTestePacoteCarregado();
        }
    }
    ~TInicializacao() {
        if (Registrou) {
            UnRegisterClass(TPacoteModuloTeste::StaticClass());
        }
    }
} Inicializacao;

}  // namespace

TARNEX_IMPLEMENT_CLASS(TPacoteModuloTeste) {}
