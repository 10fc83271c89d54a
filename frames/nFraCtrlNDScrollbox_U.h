#pragma once
// TnFraCtrlNDScrollbox: detail field frames made by a provider inside a scroll box, stored as
// "name:value|" for each frame in order. Without a provider it shows nothing and reads "".
//
//   Fra->SetControleDetalhe(new TMeuDetalhe);   // owned by the frame
//   Fra->SetText("nome:alpha|outro:beta|");
#include <memory>

#include "frames/nFraControle_U.h"

class TnScrollBox;

// Makes the detail frames; subclasses come from the code that configures the frame.
class TnFraCtrlNDScrollBoxControleDetalhe : public TObject {
public:
    using TOnGetFilter = std::function<QVariant(TComponent* AOwner)>;
    ~TnFraCtrlNDScrollBoxControleDetalhe() override = default;
    const char* ClassName() const override { return "TnFraCtrlNDScrollBoxControleDetalhe"; }
    // Creates the detail field frames, owned by and inside the box, with component names.
    virtual void CriarControles(TnScrollBox* AScrollBox) = 0;
    // The frame's component name.
    virtual QString GetNameControle(TnFraControle* AFrame) { return AFrame->Name(); }
    TOnGetFilter OnGetFilter;
};

namespace nFraScrollBoxFrase {
// The value a flow or detail frame stores: the masked edit's text of an unbound edit, else Text.
QString ValorFrame(TnFraControle* AFrame);
// Left-to-right flow of the box's children, wrapping past the client width; frames at the line's
// top, other children 5 pixels lower.
void Fluir(TWinControl* ABox);
// Frees every child of the box, the last first.
void LiberarControles(TWinControl* ABox);
}  // namespace nFraScrollBoxFrase

class TnFraCtrlNDScrollbox : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDScrollbox, TnFraCtrlND)
public:
    explicit TnFraCtrlNDScrollbox(TComponent* AOwner = nullptr);
    ~TnFraCtrlNDScrollbox() override;
    TWinControl* GetControl() const override;
    // Every inner frame cleared.
    void Clear() override;
    // The detail frames made again.
    void Atualizar();
    TnFraCtrlNDScrollBoxControleDetalhe* ControleDetalhe() const { return FControleDetalhe.get(); }
    // Owned from now on; the one before is freed.
    void SetControleDetalhe(TnFraCtrlNDScrollBoxControleDetalhe* Value);

    TnScrollBox* nScrollBox = nullptr;

protected:
    QString GetFrameText() const override;
    // Rebuilds the detail frames, then each "name:value" part fills the child of that name (a
    // value it refuses clears it; a name without child is skipped).
    void SetFrameText(const QString& Value) override;

private:
    void nScrollBoxResize(TObject* Sender);
    std::unique_ptr<TnFraCtrlNDScrollBoxControleDetalhe> FControleDetalhe;
};
