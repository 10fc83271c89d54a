/*
 * Finds field frames by casting a container's direct children to InFraControle, and tests a single
 * frame's required value through that same interface.
 */
#include "datamodules/nGanchosFrame.h"

#include "data/util/nFraControleIntf.h"
#include "platform/widgets/Controls.h"
#include "ui/nMessageDlg_U.h"

namespace nGanchosFrame {

QList<TControl*> FramesDe(TWinControl* AParent) {
    QList<TControl*> Frames;
    if (AParent != nullptr) {
        for (int I = 0; I < AParent->ControlCount(); ++I) {
            // Frames nested inside another child are not found, since there is no recursion.
            if (dynamic_cast<InFraControle*>(AParent->Controls(I)) != nullptr) {
                Frames << AParent->Controls(I);
            }
        }
    }
    return Frames;
}

bool ChecarObrigatorio(TControl* AFrame) {
    auto* Fra = dynamic_cast<InFraControle*>(AFrame);
    // The order protects the pointers: Required is read only once frame and field are known to
    // exist. A text of one blank counts as filled.
    if (Fra == nullptr || Fra->Field() == nullptr || !Fra->Field()->Required() || !Fra->Text().isEmpty()) {
        return true;
    }
    GanchoFocarFrame(AFrame);
    nDialogs::nMessageDlg(QStringLiteral("Valor do campo %1 não pode ser Nulo!").arg(Fra->LabelCaption()), mtError,
                          {QStringLiteral("Ok")}, 0);
    return false;
}

}  // namespace nGanchosFrame
