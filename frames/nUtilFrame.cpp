#include "frames/nUtilFrame.h"

#include <memory>

#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDLink_U.h"

namespace nUtilFrame {

TClassesFraControle ClassesFraControle(TnTipoControle ATipo) {
    switch (ATipo) {
    case ntcComboBox:
        return {TnFraCtrlNDComboBox::StaticClass(), nullptr};
    case ntcCheckListBox:
        return {TnFraCtrlNDCheckListBox::StaticClass(), nullptr};
    case ntcLink:
    case ntcLinkLookupComboBox:
        return {TnFraCtrlNDLink::StaticClass(), nullptr};
    case ntcLinkEdit:
        return {TnFraCtrlNDLinkEdit::StaticClass(), nullptr};
    default:
        return {TnFraCtrlNDEdit::StaticClass(), nullptr};
    }
}

TnFraControle* CriarFraControleND(TnTipoControle ATipo, TComponent* AOwner) {
    std::unique_ptr<TObject> Objeto(ClassesFraControle(ATipo).ND->CreateInstance(AOwner));
    auto* Fra = dynamic_cast<TnFraControle*>(Objeto.get());
    if (Fra == nullptr) {
        throw Exception(QStringLiteral("Classe de quadro inválida."));
    }
    Objeto.release();
    return Fra;
}

}  // namespace nUtilFrame
