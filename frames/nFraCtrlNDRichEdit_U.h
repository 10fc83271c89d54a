#pragma once
// The unbound rich-edit frame: a plain-text rich edit that underlines the web addresses it holds;
// a click on one hands it to OnClickLink, or opens it (http, https and mailto only).
#include <QUrl>

#include "frames/nFraControle_U.h"

class TnRichEdit;
class TnPopupMenu;
class TFont;

using TnClickLink = TEvent<void(TObject* Sender, const QString& _AUrl)>;

namespace nFraCtrlNDRichEdit {
// The address a click may open: http, https or mailto after parsing ("www." read as http); an
// empty URL for anything else (file:, a program's path, ftp:).
QUrl UrlAbrivel(const QString& Texto);
}  // namespace nFraCtrlNDRichEdit

class TnFraCtrlNDRichEdit : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDRichEdit, TnFraCtrlND)
public:
    explicit TnFraCtrlNDRichEdit(TComponent* AOwner = nullptr);
    TFont* GetFonteControle() const;
    TWinControl* GetControl() const override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    void SelectAll();
    void Configurar() override;
    void Clear() override;
    bool ReadOnly() const override;
    void SetReadOnly(bool Value) override;
    // Link notices of the rich edit: the addresses are found and clickable.
    void InitRichEditURLDetection();
    const TnClickLink& OnClickLink() const { return FOnClickLink; }
    void SetOnClickLink(const TnClickLink& Value) { FOnClickLink = Value; }

    TnRichEdit* nRichEdit = nullptr;
    TnPopupMenu* nPopupMenu = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    void FrameResize() override;
    TnClickLink FOnClickLink;

private:
    void nRichEditLinkClick(TObject* Sender, const QString& Url);
};
