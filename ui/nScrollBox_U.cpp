/*
 * Keeps the focus moving through a scroll box to its controls and passes on focus reports from the
 * field frames. SetFocus lets the platform act first, then looks for a neighbour only if the box
 * itself ended up focused. The direction comes from a replaceable Shift reader shared by all the
 * boxes.
 */
#include "ui/nScrollBox_U.h"

#include <QGuiApplication>
#include <utility>

namespace {
bool ShiftDaAplicacao() {
    // The keyboard can only be queried once the application object exists; without one, Shift
    // counts as released.
    return QGuiApplication::instance() != nullptr &&
           QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

nScrollBox_U::TLeitorShift& LeitorShift() {
    static nScrollBox_U::TLeitorShift Leitor = &ShiftDaAplicacao;
    return Leitor;
}
}  // namespace

namespace nScrollBox_U {
TLeitorShift DefinirLeitorShift(TLeitorShift Leitor) {
    // An empty reader is swapped for the default here, so the stored one can be called without a
    // check.
    TLeitorShift Anterior =
        std::exchange(LeitorShift(), Leitor ? std::move(Leitor) : TLeitorShift(&ShiftDaAplicacao));
    return Anterior;
}
}  // namespace nScrollBox_U

TARNEX_IMPLEMENT_CLASS(TnScrollBox) {
    P.Event("OnExitControle", &TnScrollBox::OnExitControle);
    P.Event("OnEnterControle", &TnScrollBox::OnEnterControle);
    P.String("HelpKeyword", &TnScrollBox::HelpKeyword, &TnScrollBox::SetHelpKeyword);
}

void TnScrollBox::DoExitControle(TObject* Controle) {
    if (OnExitControle) {
        OnExitControle(this, Controle);
    }
}

void TnScrollBox::DoEnterControle(TObject* Controle) {
    if (OnEnterControle) {
        OnEnterControle(this, Controle);
    }
}

void TnScrollBox::SetarFocoPrimeiroControl() {
    for (int I = 0; I < ControlCount(); ++I) {
        auto* Filho = dynamic_cast<TWinControl*>(Controls(I));
        if (Filho != nullptr && Filho->CanFocus()) {
            Filho->SetFocus();
            return;
        }
    }
}

void TnScrollBox::SetFocus() {
    inherited::SetFocus();
    TCustomForm* Form = rtl::GetParentForm(this);
    if (Form == nullptr || Form->FocusedControl() != this) {
        return;
    }
    // Shift held makes the second argument false, which searches backwards.
    TWinControl* Proximo = Form->FindNextControl(this, !LeitorShift()(), true, false);
    // The search may come back to the box itself; focusing it again would re-enter this method
    // without end.
    if (Proximo != nullptr && Proximo != this) {
        Proximo->SetFocus();
    }
}

namespace {
// Forms and frames name the class in their streams.
[[maybe_unused]] const bool ClassRegistered = (RegisterClass(TnScrollBox::StaticClass()), true);
}  // namespace
