/*
 * Wraps a rich edit as an unbound frame, passing text, read-only state and change events through
 * to nRichEdit. Configurar applies the field definition and turns on address detection. A click on
 * a detected address then reaches nRichEditLinkClick, which prefers the handler in FOnClickLink
 * and otherwise opens only what UrlAbrivel lets through.
 */
#include "frames/nFraCtrlNDRichEdit_U.h"

#include <algorithm>

#include "core/nUtilHelp.h"
#include "platform/widgets/Fonts.h"
#include "ui/nButton_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nRichEdit_U.h"

namespace nFraCtrlNDRichEdit {
QUrl UrlAbrivel(const QString& Texto) {
    QString S = Texto.trimmed();
    // Without a scheme QUrl would read the text as a relative path, and the scheme tests below
    // would refuse it.
    if (S.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
        S.prepend(QStringLiteral("http://"));
    }
    // StrictMode rejects malformed text, where the default mode would try to repair it.
    const QUrl Url(S, QUrl::StrictMode);
    if (!Url.isValid()) {
        return {};
    }
    const QString Esquema = Url.scheme().toLower();
    // The host is required because a bare "http:" has the right scheme but leads nowhere. A mail
    // address has no host, so the mailto test looks at the path.
    if ((Esquema == QLatin1String("http") || Esquema == QLatin1String("https")) && !Url.host().isEmpty()) {
        return Url;
    }
    if (Esquema == QLatin1String("mailto") && !Url.path().isEmpty()) {
        return Url;
    }
    return {};
}
}  // namespace nFraCtrlNDRichEdit

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDRichEdit) {}

TnFraCtrlNDRichEdit::TnFraCtrlNDRichEdit(TComponent* AOwner) : TnFraCtrlND(AOwner) {
    SetHeight(105);
    nRichEdit = new TnRichEdit(this);
    nRichEdit->SetName(QStringLiteral("nRichEdit"));
    nRichEdit->SetParent(this);
    nRichEdit->SetBounds(56, 0, 265, 105);
    nRichEdit->Font()->SetName(QStringLiteral("Tahoma"));
    nRichEdit->Font()->SetHeight(-11);
    nRichEdit->SetWantReturns(false);
    nRichEdit->SetTabOrder(0);
    // A pointer to an inherited method has the type of the class declaring it, so the object is
    // cast to match.
    nRichEdit->OnKeyDown = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDRichEdit::ControlKeyDown);
    nRichEdit->OnKeyPress = MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlNDRichEdit::ControlKeyPress);
    nRichEdit->OnLinkClick = MakeEvent(this, &TnFraCtrlNDRichEdit::nRichEditLinkClick);
    nPopupMenu = new TnPopupMenu(this);
    nPopupMenu->SetName(QStringLiteral("nPopupMenu"));
    SetInicialWidth(nRichEdit->Width());
}

TFont* TnFraCtrlNDRichEdit::GetFonteControle() const {
    return nRichEdit->Font();
}

TWinControl* TnFraCtrlNDRichEdit::GetControl() const {
    return nRichEdit;
}

void TnFraCtrlNDRichEdit::SetControlOnChange(const TNotifyEvent& Value) {
    TnFraCtrlND::SetControlOnChange(Value);
    nRichEdit->OnChange = Value;
}

TNotifyEvent TnFraCtrlNDRichEdit::ControlOnChange() const {
    return nRichEdit->OnChange;
}

void TnFraCtrlNDRichEdit::SelectAll() {
    nRichEdit->SelectAll();
}

void TnFraCtrlNDRichEdit::Configurar() {
    TnFraCtrlND::Configurar();
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // Zero means the definition sets no limit; the edit then keeps the one it has.
    if (Def->MaxLength() != 0) {
        nRichEdit->SetMaxLength(Def->MaxLength());
    }
    // Replaces whatever handler the edit had, even with an empty one, so a handler given through
    // SetControlOnChange must be set after Configurar to last.
    nRichEdit->OnChange = Def->OnChange;
    InitRichEditURLDetection();
}

void TnFraCtrlNDRichEdit::InitRichEditURLDetection() {
    nRichEdit->SetAutoUrlDetect(true);
}

void TnFraCtrlNDRichEdit::Clear() {
    TnFraCtrlND::Clear();
    nRichEdit->Clear();
}

bool TnFraCtrlNDRichEdit::ReadOnly() const {
    return nRichEdit->ReadOnly();
}

void TnFraCtrlNDRichEdit::SetReadOnly(bool Value) {
    nRichEdit->SetReadOnly(Value);
}

QString TnFraCtrlNDRichEdit::GetFrameText() const {
    return nRichEdit->Text();
}

void TnFraCtrlNDRichEdit::SetFrameText(const QString& Value) {
    TnFraCtrlND::SetFrameText(Value);
    nRichEdit->SetText(Value);
}

void TnFraCtrlNDRichEdit::FrameResize() {
    // A resize may arrive before the constructor has created the edit, for instance from its
    // SetHeight.
    if (nRichEdit == nullptr) {
        return;
    }
    if (nBtnClique->Visible()) {
        // With Width 322, the edit at 56 and a button 20 wide, the edit gets 322 - 56 - 20 - 1 =
        // 245 and the button starts at 301. Without the button the edit gets 265.
        nRichEdit->SetWidth(std::max<Integer>(0, Width() - nRichEdit->Left() - nBtnClique->Width() - 1));
        nBtnClique->SetLeft(nRichEdit->Left() + nRichEdit->Width());
    } else {
        nRichEdit->SetWidth(std::max<Integer>(0, Width() - nRichEdit->Left() - 1));
    }
}

void TnFraCtrlNDRichEdit::nRichEditLinkClick(TObject*, const QString& Url) {
    // The handler takes the click over completely and receives the address text as it stands;
    // UrlAbrivel is applied only when there is no handler.
    if (FOnClickLink) {
        FOnClickLink(this, Url);
        return;
    }
    // Stored text may name a local file or program: only web and mail addresses are opened.
    if (const QUrl Abrir = nFraCtrlNDRichEdit::UrlAbrivel(Url); !Abrir.isEmpty()) {
        nUtilHelp::AbrirUrl(Abrir);
    }
}
