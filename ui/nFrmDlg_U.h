#pragma once
// TnFrmDlg: the base dialog of the framework, a TnFrm with an OK/Cancel button panel at the
// bottom. Enter presses OK (the default button), Esc presses Cancel, F1 opens the dialog's help
// topic (its HelpKeyword, else its name: "frmX" opens "frmX.html"); the buttons keep their
// distance to the right edge when the dialog is resized.
//
//   class TfrmOpcoes : public TnFrmDlg { ... };        // controls go above nPanel1
//   auto* Dlg = rtl::CreateForm<TfrmOpcoes>(nullptr);
//   if (Dlg->ShowModal() == mrOk) ...
#include "platform/classes/TypeInfo.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Types.h"
#include "ui/nFrm_U.h"

class TPanel;
class TnButton;
class TnPanel;

class TnFrmDlg : public TnFrm {
    TARNEX_CLASS(TnFrmDlg, TnFrm)
public:
    // Named "nFrmDlg" (or "nFrmDlg_1", ... when the owner has one), caption "nFrmDlg", dialog
    // border, key preview, centred on the screen, OnKeyDown bound to FormKeyDown.
    explicit TnFrmDlg(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);

    // F1 opens the dialog's help (an error, such as a missing help folder, goes to the
    // application's handler); other keys pass untouched.
    virtual void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    // The components, children of the form and found by name (FindComponent).
    // Bottom-aligned, 31 high, no bevel.
    TPanel* pButtons = nullptr;
    // "OK" at 530,4, 75 x 25, anchored right and bottom, default, mrOk, tab order 0.
    TnButton* nBtnOk = nullptr;
    // "Cancelar" at 611,4, 75 x 25, anchored right and bottom, cancel, mrCancel, tab order 1.
    TnButton* nBtnCancel = nullptr;
    // Bottom-aligned right above pButtons, 2 high, lowered bevel: a separator line.
    TnPanel* nPanel1 = nullptr;

protected:
    // ABase, or ABase + "_1", "_2", ... when the owner has a component of that name.
    void NomearUnico(const QString& ABase);
};
