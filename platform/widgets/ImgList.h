#pragma once
// TImageList: images of one size, by index, for menus, actions and buttons.
//
// Images are kept as 32-bit pictures whose transparent pixels come from the mask (Add) or the
// mask colour (AddMasked). A bitmap wider than the list's Width is cut into Width-wide images,
// as on the platform; a smaller one sits at the top left.
//
//   auto* Imagens = new TImageList(Form);
//   Imagens->AddMasked(&Tira, clFuchsia);
//   Imagens->Draw(Canvas, 4, 4, 0);
#include <QIcon>
#include <QImage>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Graphics.h"

class TBitmap;
class TCanvas;

class TImageList : public TComponent {
    TARNEX_CLASS(TImageList, TComponent)
public:
    explicit TImageList(TComponent* AOwner = nullptr);

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // Changing the size clears the images, as on the platform. Values below 1 count as 1.
    void SetWidth(Integer Value);
    void SetHeight(Integer Value);
    int Count() const { return static_cast<int>(FImages.size()); }

    // Adds Image (cut into Width-wide pieces); Mask, when given, is white where the image is
    // transparent. The index of the first image added; -1 for an empty bitmap.
    int Add(TBitmap* Image, TBitmap* Mask);
    // As Add, with the pixels of MaskColor transparent (clDefault: the bottom-left pixel's
    // colour; clNone: no transparency).
    int AddMasked(TBitmap* Image, TColor MaskColor);
    // EInvalidOperation "Índice de imagem inválido" out of range (Delete(-1) clears, as on the
    // platform).
    void Delete(int Index);
    void Clear();

    // Image Index on a Width x Height bitmap, its transparent pixels black.
    void GetBitmap(int Index, TBitmap* Image) const;
    // Image Index at (X, Y) with its transparency; a disabled image is drawn greyed.
    void Draw(TCanvas* Canvas, Integer X, Integer Y, int Index, bool Enabled = true) const;
    // The picture (transparent pixels with alpha 0) and an icon of it for Qt widgets.
    QImage Image(int Index) const;
    QIcon Icon(int Index) const;

    TNotifyEvent OnChange;

private:
    const QImage& At(int Index) const;
    int AddImage(QImage Picture);
    void Change();
    Integer FWidth = 16;
    Integer FHeight = 16;
    std::vector<QImage> FImages;
};
