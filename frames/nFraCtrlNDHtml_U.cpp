/*
 * Edits a long text in a code editor that stretches over the frame's width. The setters pass each
 * value to the base frame first and then to the editor, while reading the text, the read-only
 * state or the change handler asks the editor itself. Configurar adds the word wrap and the common
 * editor set-up, and FrameResize keeps the width in step with the frame.
 */
#include "frames/nFraCtrlNDHtml_U.h"

#include <algorithm>

#include "platform/widgets/Fonts.h"
#include "platform/widgets/SynEdit.h"
#include "ui/nButton_U.h"
#include "ui/nUtilSynEdit.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDHtml) {}

TnFraCtrlNDHtml::TnFraCtrlNDHtml(TComponent* AOwner) : TnFraCtrlND(AOwner) {
    SetHeight(114);
    SynEdit = new TSynEdit(this);
    SynEdit->SetName(QStringLiteral("SynEdit"));
    SynEdit->SetParent(this);
    SynEdit->SetBounds(56, 0, 265, 113);
    SynEdit->SetAnchors(TAnchors{akLeft, akTop, akBottom});
    SynEdit->Font()->SetName(QStringLiteral("Courier New"));
    SynEdit->Font()->SetHeight(-13);
    // The editor does not take Enter as a new line, which leaves the key to the frame's own
    // handlers set below.
    SynEdit->SetWantReturns(false);
    SynEdit->SetTabOrder(0);
    SynEdit->SetText(QStringLiteral("SynEdit"));
    SynEdit->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDHtml::ControlKeyDown);
    SynEdit->OnKeyPress = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDHtml::ControlKeyPress);
    SetInicialWidth(SynEdit->Width());
}

TFont* TnFraCtrlNDHtml::GetFonteControle() const {
    return SynEdit->Font();
}

TWinControl* TnFraCtrlNDHtml::GetControl() const {
    return SynEdit;
}

void TnFraCtrlNDHtml::SetControlOnChange(const TNotifyEvent& Value) {
    TnFraCtrlND::SetControlOnChange(Value);
    SynEdit->OnChange = Value;
}

TNotifyEvent TnFraCtrlNDHtml::ControlOnChange() const {
    return SynEdit->OnChange;
}

void TnFraCtrlNDHtml::SelectAll() {
    SynEdit->SelectAll();
}

void TnFraCtrlNDHtml::Configurar() {
    TnFraCtrlND::Configurar();
    SynEdit->SetWordWrap(true);
    nUtilSynEdit::ConfigurarSynEdit(SynEdit);
}

void TnFraCtrlNDHtml::Clear() {
    TnFraCtrlND::Clear();
    SynEdit->ClearAll();
}

bool TnFraCtrlNDHtml::ReadOnly() const {
    return SynEdit->ReadOnly();
}

void TnFraCtrlNDHtml::SetReadOnly(bool Value) {
    TnFraCtrlND::SetReadOnly(Value);
    SynEdit->SetReadOnly(Value);
}

QString TnFraCtrlNDHtml::GetFrameText() const {
    return SynEdit->Text();
}

void TnFraCtrlNDHtml::SetFrameText(const QString& Value) {
    TnFraCtrlND::SetFrameText(Value);
    SynEdit->SetText(Value);
}

void TnFraCtrlNDHtml::FrameResize() {
    TnFraCtrlND::FrameResize();
    // The constructor sets the height before it creates the editor, so a resize can arrive while
    // SynEdit is still null.
    if (SynEdit == nullptr) {
        return;
    }
    const Integer Botao = nBtnClique->Visible() ? nBtnClique->Width() : 0;
    // A frame 400 wide with the editor at 56 and a visible button of 20 gives 323; the floor of 0
    // keeps a very narrow frame from asking for a negative width.
    SynEdit->SetWidth(std::max<Integer>(0, Width() - SynEdit->Left() - 1 - Botao));
}
