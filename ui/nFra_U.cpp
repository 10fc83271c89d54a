/*
 * Gives a new frame a size of 320 x 240 and a name that is free within its owner.
 */
#include "ui/nFra_U.h"

TARNEX_IMPLEMENT_CLASS(TnFra) {}

TnFra::TnFra(TComponent* AOwner) : TFrame(AOwner) {
    NomearUnico(QStringLiteral("nFra"));
    SetBounds(Left(), Top(), 320, 240);
}

void TnFra::NomearUnico(const QString& ABase) {
    TComponent* Dono = Owner();
    QString Nome = ABase;
    // With "nFra" and "nFra_1" taken the loop ends on "nFra_2"; without an owner ABase stands.
    for (int I = 1; Dono != nullptr; ++I) {
        TComponent* Achado = Dono->FindComponent(Nome);
        if (Achado == nullptr || Achado == this) {
            break;
        }
        Nome = ABase + QStringLiteral("_%1").arg(I);
    }
    SetName(Nome);
}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnFra::StaticClass()), true);
}  // namespace
