#include "data/datasets/nDM_U.h"

#include <algorithm>
#include <mutex>

namespace {
std::mutex ModulosMutex;
std::vector<TnDM*>& Modulos() {
    static std::vector<TnDM*> Lista;
    return Lista;
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnDM) {}

TnDM::TnDM(TComponent* AOwner) : TComponent(AOwner) {
    std::lock_guard Trava(ModulosMutex);
    Modulos().push_back(this);
}

TnDM::~TnDM() {
    std::lock_guard Trava(ModulosMutex);
    auto& Lista = Modulos();
    Lista.erase(std::remove(Lista.begin(), Lista.end(), this), Lista.end());
}

void TnDM::Refresh() {}

QString TnDM::PegarVerificaSelecao() {
    return QString();
}

std::vector<TnDM*> TnDM::ModulosVivos() {
    std::lock_guard Trava(ModulosMutex);
    return Modulos();
}
