#pragma once
// The unbound HTML frame: the text in a code editor equipped like every other (line numbers,
// find and replace keys, context menu), word wrap on; Enter moves on as in the other frames.
#include "frames/nFraControle_U.h"

class TSynEdit;
class TFont;

class TnFraCtrlNDHtml : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDHtml, TnFraCtrlND)
public:
    explicit TnFraCtrlNDHtml(TComponent* AOwner = nullptr);
    TFont* GetFonteControle() const;
    TWinControl* GetControl() const override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    void SelectAll();
    void Configurar() override;
    void Clear() override;
    bool ReadOnly() const override;
    void SetReadOnly(bool Value) override;

    TSynEdit* SynEdit = nullptr;

protected:
    QString GetFrameText() const override;
    void SetFrameText(const QString& Value) override;
    void FrameResize() override;
};
