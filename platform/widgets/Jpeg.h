#pragma once
// TJPEGImage: a JPEG graphic through Qt's image reader and writer. The bytes read are kept and
// saved back unchanged; a JPEG made from a bitmap is compressed at CompressionQuality (90 by
// default). A bad file raises EInvalidGraphic "Imagem JPEG inválida" and leaves the image as it was.
#include <QByteArray>
#include <QImage>

#include "platform/widgets/Bitmap.h"

class TJPEGImage : public TGraphic {
    TARNEX_CLASS(TJPEGImage, TGraphic)
public:
    TJPEGImage() = default;

    bool Empty() const override { return FImage.isNull(); }
    Integer Width() const override { return FImage.width(); }
    Integer Height() const override { return FImage.height(); }
    // EInvalidGraphicOperation "Não é possível alterar o tamanho de uma imagem JPEG".
    void SetWidth(Integer Value) override;
    void SetHeight(Integer Value) override;

    // 1 .. 100; values outside are clamped.
    Integer CompressionQuality() const { return FCompressionQuality; }
    void SetCompressionQuality(Integer Value);

    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) override;
    // From another TJPEGImage (the same bytes), a TBitmap (compressed) or nullptr (empty).
    void Assign(TPersistent* Source) override;

    const QImage& Image() const { return FImage; }

protected:
    // A TBitmap gets the decoded pixels as pf24bit.
    void AssignTo(TPersistent* Dest) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    QByteArray FData;
    QImage FImage;
    Integer FCompressionQuality = 90;
};
