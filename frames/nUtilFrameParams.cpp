// Frames for the items of a parameter list, each from the dictionary field of its name, and the
// alignment of a column of frames.
#include <climits>

#include "data/util/nUtilDicionario.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/Params.h"

namespace nUtilFrame {

// Creates one frame per parameter, in list order, and aligns them all at the end. If a step
// throws, the frames created before it are not removed here.
void CriarControlsFraParams(TParams* AParams, TComponent* AOwner, TWinControl* AParent, TnTipoControleDados ATipo,
                            bool AIgnorarSemDicionario) {
    Integer LabelWidth = INT_MIN;
    Integer Top = 0;
    // Declared outside the try so that the handler can name the field being processed when the
    // failure came.
    TField* Dicionario = nullptr;
    try {
        for (int I = 0; AParams != nullptr && I < AParams->Count(); ++I) {
            TParam* P = AParams->Items(I);
            Dicionario = nUtilDicionario::FieldsClassInfo()->FindField(P->Name());
            if (Dicionario == nullptr) {
                if (!AIgnorarSemDicionario) {
                    // Dicionario is null at this point, so an error report built from it has no
                    // FieldName part; the parameter name is in this message instead.
                    throw Exception(QStringLiteral("CriarControlsFraFields: Dicionário não encontrado para o "
                                                   "parâmetro: \"%1\".")
                                        .arg(P->Name()));
                }
                continue;
            }
            // Lookup fields get no frame, and this is not an error even when AIgnorarSemDicionario
            // is false.
            if (Dicionario->Lookup()) {
                continue;
            }
            if (TnFraControle* Fra = CriarFraControle(Dicionario, nullptr, AOwner, AParent, LabelWidth, Top, ATipo, true,
                                                      alTop, false)) {
                Fra->SetText(P->AsString());
            }
        }
        // Cleared so that a failure in the alignment is not reported against the field of the last
        // parameter.
        Dicionario = nullptr;
        AlinharControlsFra(AParent, LabelWidth);
    } catch (const std::exception& E) {
        // Adds the owner, the parent and the current field to the message of the failure; null
        // ones become empty strings.
        throw Exception(QStringLiteral("CriarControlsFraFields\r\nOwner: %1\r\nParent: %2\r\n%3\r\n%4")
                            .arg(AOwner != nullptr ? AOwner->Name() : QString(),
                                 AParent != nullptr ? AParent->Name() : QString(),
                                 Dicionario != nullptr ? QStringLiteral("FieldName: ") + Dicionario->FieldName()
                                                       : QString(),
                                 QString::fromUtf8(E.what())));
    }
}

// Gives the frames that are direct children one common label width. Separators are skipped, and
// frames nested deeper are not reached.
void AlinharControlsFra(TWinControl* AParent, Integer ALabelWidth) {
    if (AParent == nullptr) {
        return;
    }
    for (int I = 0; I < AParent->ControlCount(); ++I) {
        auto* Fra = dynamic_cast<TnFraControle*>(AParent->Controls(I));
        if (Fra != nullptr && dynamic_cast<TnFraGrupoSeparador*>(Fra) == nullptr) {
            Fra->Alinhar(ALabelWidth);
            Fra->AlinharOutros(5);
        }
    }
}

}  // namespace nUtilFrame
