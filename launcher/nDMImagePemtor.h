#pragma once
// The launcher's image module: our pictures at the fixed indexes the dialogs take
// (ui/nDMImage_U.h), drawn from the platform style's standard icons; the other places of the
// general list hold empty pictures, so that every index below the highest one in use answers.
//
//   auto* Imagens = new TnDMImagePemtor(&rtl::Application());
//   nDMImage_U::DefinirDMImage(Imagens);      // unregistered when it goes
#include "platform/classes/Component.h"
#include "ui/nDMImage_U.h"

class TImageList;

class TnDMImagePemtor : public TComponent, public TnDMImage {
    TARNEX_CLASS(TnDMImagePemtor, TComponent)
public:
    explicit TnDMImagePemtor(TComponent* AOwner = nullptr);
    ~TnDMImagePemtor() override;

    TImageList* ImageList() const override { return FGeral; }
    TImageList* ImageListDialogo() const override { return FDialogo; }

private:
    TImageList* FGeral = nullptr;    // owned as components
    TImageList* FDialogo = nullptr;
};
