#pragma once
// TnScrollBox: a scroll box that reports when one of its field controls gets or loses the focus
// (the field frames call DoEnterControle / DoExitControle), focuses its first focusable child on
// request, and never keeps the focus for itself: focused while no child takes the focus, it
// hands it to the next control of its form in tab order (the previous one with Shift held).
//
//   Caixa->OnEnterControle = [](TObject* Sender, TObject* Controle) { ... };
//   Caixa->SetarFocoPrimeiroControl();
#include <QString>
#include <functional>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Forms.h"

using TOnExitControle = TEvent<void(TObject* Sender, TObject* Controle)>;

class TnScrollBox : public TScrollBox {
    TARNEX_CLASS(TnScrollBox, TScrollBox)
public:
    explicit TnScrollBox(TComponent* AOwner = nullptr) : TScrollBox(AOwner) {}

    // OnExitControle / OnEnterControle with this scroll box and Controle, when assigned.
    void DoExitControle(TObject* Controle);
    void DoEnterControle(TObject* Controle);
    // Focuses the first child, in the order of the child list, that is a windowed control able
    // to take the focus; nothing when there is none.
    void SetarFocoPrimeiroControl();
    // The platform's focusing; then, while this scroll box is still its form's focused control,
    // the next control of the form in tab order after it (backwards with Shift held), when
    // there is one other than the scroll box.
    void SetFocus() override;

    // Published: the help topic of the box (the record form puts its data module's name).
    const QString& HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const QString& Value) { FHelpKeyword = Value; }

    TOnExitControle OnExitControle;
    TOnExitControle OnEnterControle;

private:
    QString FHelpKeyword;
};

namespace nScrollBox_U {
// Whether Shift is held now; by default the application's keyboard state. Tests replace it.
using TLeitorShift = std::function<bool()>;
// Installs a reader (an empty one restores the default) and returns the previous one.
TLeitorShift DefinirLeitorShift(TLeitorShift Leitor);
}  // namespace nScrollBox_U
