#pragma once
// The image-list module of the launcher: the pictures that dialogs and message lists take by
// fixed indexes. The launcher registers its module at start; the viewer has none, and then the
// dialogs show no pictures (the picture controls keep their place).
//
//   if (TnDMImage* Imagens = nDMImage_U::nDMImage())
//       Imagens->ImageList()->GetBitmap(nDMImage_U::iiSalvarLog, Botao->Glyph());
#include "platform/rtl/Types.h"

class TImageList;

class TnDMImage {
public:
    virtual ~TnDMImage() = default;
    // The general image list: form icons and button glyphs.
    virtual TImageList* ImageList() const = 0;
    // The 32 x 32 pictures of the message dialogs.
    virtual TImageList* ImageListDialogo() const = 0;
};

namespace nDMImage_U {
// Indexes in the general image list.
inline constexpr Integer iiSalvarLog = 8;
inline constexpr Integer iiIconeMensagem = 369;
// Indexes in the dialog image list.
inline constexpr Integer idInformacao = 0;
inline constexpr Integer idConfirmacao = 1;
inline constexpr Integer idAviso = 2;
inline constexpr Integer idErro = 3;
inline constexpr Integer idOutro = 4;

// The module registered, or nullptr (main thread only).
TnDMImage* nDMImage();
// Registers AModulo (nullptr: none), which stays the caller's; the previous one.
TnDMImage* DefinirDMImage(TnDMImage* AModulo);
}  // namespace nDMImage_U
