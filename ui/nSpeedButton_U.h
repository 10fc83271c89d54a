#pragma once
// TnSpeedButton: a flat speed button whose glyph comes from an image list by index, with another
// image while the mouse is over it and a shared image for the disabled state. It cannot be
// clicked again while its click handler runs (it is disabled meanwhile).
//
//   auto* Botao = new TnSpeedButton(Form);
//   Botao->SetParent(Painel);
//   Botao->SetImages(Imagens);
//   Botao->SetImageIndexDisabled(9);    // glyphs are built only with a disabled image
//   Botao->SetImageIndexDefault(3);
//   Botao->SetImageIndexHover(4);
//
// A composed glyph holds three images side by side (up, disabled, down: the state image, the
// disabled image, the state image again), as the speed button takes three glyphs.
#include <memory>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Buttons.h"

class TBitmap;
class TImageList;

class TnSpeedButton : public TSpeedButton {
    TARNEX_CLASS(TnSpeedButton, TSpeedButton)
public:
    // Flat, the three indexes -1.
    explicit TnSpeedButton(TComponent* AOwner = nullptr);
    ~TnSpeedButton() override;

    // Not owned; the button forgets a list that is freed.
    TImageList* Images() const { return FImages; }
    void SetImages(TImageList* Value);
    Integer ImageIndexDefault() const { return FImageIndexDefault; }
    // When it changes: the default glyph rebuilt and shown.
    void SetImageIndexDefault(Integer Value);
    Integer ImageIndexHover() const { return FImageIndexHover; }
    // The hover glyph rebuilt; the default glyph shown.
    void SetImageIndexHover(Integer Value);
    Integer ImageIndexDisabled() const { return FImageIndexDisabled; }
    // Both glyphs rebuilt; the default glyph shown.
    void SetImageIndexDisabled(Integer Value);

    // The composed glyphs (nullptr until built).
    TBitmap* ImageDefault() const { return FImageDefault.get(); }
    TBitmap* ImageHover() const { return FImageHover.get(); }

    // The default glyph shown, the button disabled while the speed button's click (Down, then
    // OnClick) runs, enabled again however it ends. A click while that runs (from code too) is
    // ignored.
    void Click() override;
    // The user's OnMouseEnter / OnMouseLeave first, then (when enabled) the hover / default glyph.
    void MouseEnter() override;
    void MouseLeave() override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Builds Glyph from the state index when it is missing and the list and both indexes are set.
    void BuildGlyph(std::unique_ptr<TBitmap>& Glyph, Integer StateIndex);
    void ShowGlyph(const std::unique_ptr<TBitmap>& Glyph);
    void ShowDefault();
    void ShowHover();

    TImageList* FImages = nullptr;
    bool FClicking = false;
    Integer FImageIndexDefault = -1;
    Integer FImageIndexHover = -1;
    Integer FImageIndexDisabled = -1;
    std::unique_ptr<TBitmap> FImageDefault;
    std::unique_ptr<TBitmap> FImageHover;
};
