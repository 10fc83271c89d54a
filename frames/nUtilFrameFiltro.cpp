/*
 * Builds database filters from the field frames placed on a scroll box. Both public functions
 * gather the frames through FramesDe and hand them, with the other arguments unchanged, to the
 * overloads that take a list of frames. No state is kept here, so each call reads the children
 * again.
 */
#include "frames/nUtilFrameFiltro.h"

#include "frames/nFraControle_U.h"
#include "frames/nFraGrupo_U.h"
#include "ui/nScrollBox_U.h"

namespace nUtilDB {

namespace {

// Child order becomes list order. A null scroll box gives an empty list.
QList<InFraControle*> FramesDe(TnScrollBox* AScrollBox) {
    QList<InFraControle*> Frames;
    for (int I = 0; AScrollBox != nullptr && I < AScrollBox->ControlCount(); ++I) {
        auto* Fra = dynamic_cast<TnFraControle*>(AScrollBox->Controls(I));
        if (Fra != nullptr && dynamic_cast<TnFraGrupoSeparador*>(Fra) == nullptr) {
            Frames << Fra;
        }
    }
    return Frames;
}

}  // namespace

void MontarFiltro(TnMontarJoin& Join, TnScrollBox* AScrollBox, InFraControle*& Ultimo, InFraControle* Parada,
                  bool SemCoringaInicial, const QString& SQL, bool ModoSQL, const TnMontarFiltroEvento& Evento) {
    MontarFiltro(Join, FramesDe(AScrollBox), Ultimo, Parada, SemCoringaInicial, SQL, ModoSQL, Evento);
}

QString MontarFiltroDlg(TnScrollBox* AScrollBox, InFraControle*& Ultimo, InFraControle* Parada,
                        bool SemCoringaInicial, const QString& SQL, bool ModoSQL, const TnMontarFiltroEvento& Evento) {
    return MontarFiltroDlg(FramesDe(AScrollBox), Ultimo, Parada, SemCoringaInicial, SQL, ModoSQL, Evento);
}

}  // namespace nUtilDB
