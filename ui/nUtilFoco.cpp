/*
 * Finds the control that has the focus, describes it in a text and moves the focus. The search
 * maps Qt's focused widget to a control and climbs its parents; PegarHintControleAtivo builds on
 * that result, while FocarControle works on its own.
 */
#include "ui/nUtilFoco.h"

#include <QApplication>
#include <QWidget>

#include "core/nUtil/Ganchos.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Forms.h"

namespace nUtil {

namespace {
// The windowed control at or above Control; a top-level form stands for its focused control.
TWinControl* ControleJanela(TControl* Control) {
    for (TControl* C = Control; C != nullptr; C = C->Parent()) {
        auto* W = dynamic_cast<TWinControl*>(C);
        if (W == nullptr) {
            continue;
        }
        auto* Form = dynamic_cast<TCustomForm*>(W);
        // A form embedded in a parent counts as an ordinary control. A top-level form without a
        // focused control gives nullptr, which sends ControleAtivoTela on to the active window.
        return Form != nullptr && Form->Parent() == nullptr ? Form->FocusedControl() : W;
    }
    return nullptr;
}
}  // namespace

TWinControl* ControleAtivoTela() {
    if (QApplication::instance() == nullptr) {
        return nullptr;
    }
    if (QWidget* Focado = QApplication::focusWidget()) {
        if (TWinControl* C = ControleJanela(rtl::FindControl(Focado))) {
            return C;
        }
    }
    // Also reached when the focused widget belongs to no control.
    if (QWidget* Janela = QApplication::activeWindow()) {
        if (auto* Form = dynamic_cast<TCustomForm*>(rtl::FindControl(Janela))) {
            return Form->FocusedControl();
        }
    }
    return nullptr;
}

QString PegarHintControleAtivo(TObject* AScreen) {
    if (AScreen == nullptr || AScreen != &rtl::Screen()) {
        return QString();
    }
    TWinControl* Controle = ControleAtivoTela();
    if (Controle == nullptr) {
        return QString();
    }
    // Starts empty, so a hook that leaves it untouched falls through to the control's own texts.
    QString Resultado;
    GanchoPegarHintControleAtivo(Resultado, AScreen);
    if (Resultado.isEmpty()) {
        Resultado = Controle->Hint();
    }
    if (Resultado.isEmpty()) {
        Resultado = Controle->Name() + QStringLiteral(": ") + QString::fromLatin1(Controle->ClassName());
    }
    return Resultado;
}

void FocarControle(TWinControl* AControle) {
    if (AControle == nullptr || !AControle->CanFocus()) {
        return;
    }
    const TCustomForm* Form = rtl::GetParentForm(AControle);
    if (Form != nullptr && Form->Visible()) {
        AControle->SetFocus();
    }
}

}  // namespace nUtil
