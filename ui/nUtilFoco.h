#pragma once
// The utility unit's helpers that act on controls: the description of the screen's active control
// for a status line, and giving a control the focus only when it can take it. They live beside
// the base form because they need the widgets; call them as nUtil::PegarHintControleAtivo.
//
//   Form->SetActiveHint(nUtil::PegarHintControleAtivo(&rtl::Screen()));
//   nUtil::FocarControle(edtNome);   // nothing when the edit or its form is hidden
#include <QString>

class TObject;
class TWinControl;

namespace nUtil {
// The control that holds the application's focus: the control of Qt's focused widget, else the
// focused control of the active window's form; nullptr when none.
TWinControl* ControleAtivoTela();

// Empty unless AScreen is the screen (rtl::Screen()) and it has an active control; otherwise the
// text of the hint hook (GanchoPegarHintControleAtivo) when filled and not empty, else the
// control's Hint, else its name + ": " + its class name.
QString PegarHintControleAtivo(TObject* AScreen);

// Nothing for nullptr; otherwise focuses the control when it can take the focus and its form
// exists and is visible.
void FocarControle(TWinControl* AControle);
}  // namespace nUtil
