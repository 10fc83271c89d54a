#include "platform/widgets/Jpeg.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>

namespace {

constexpr Int64 MaxJpegBytes = Int64(256) << 20;
constexpr Int64 MaxJpegPixels = Int64(1) << 26;

[[noreturn]] void InvalidJpeg() {
    throw EInvalidGraphic(QStringLiteral("Imagem JPEG inválida"));
}

QImage DecodeJpeg(const QByteArray& Data) {
    QBuffer Buffer;
    Buffer.setData(Data);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer, "jpeg");
    const QSize Size = Reader.size();
    if (!Reader.canRead() || !Size.isValid() || Size.isEmpty() ||
        Int64(Size.width()) * Size.height() > MaxJpegPixels) {
        InvalidJpeg();
    }
    QImage Image;
    if (!Reader.read(&Image) || Image.isNull()) {
        InvalidJpeg();
    }
    return Image.convertToFormat(QImage::Format_RGB32);
}

QByteArray EncodeJpeg(const QImage& Image, int Quality) {
    QByteArray Data;
    QBuffer Buffer(&Data);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, "jpeg");
    Writer.setQuality(Quality);
    if (!Writer.write(Image.convertToFormat(QImage::Format_RGB888))) {
        throw EInvalidGraphic(QStringLiteral("Não foi possível gerar a imagem JPEG"));
    }
    return Data;
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TJPEGImage) {}

void TJPEGImage::SetWidth(Integer) {
    throw EInvalidGraphicOperation(QStringLiteral("Não é possível alterar o tamanho de uma imagem JPEG"));
}

void TJPEGImage::SetHeight(Integer) {
    throw EInvalidGraphicOperation(QStringLiteral("Não é possível alterar o tamanho de uma imagem JPEG"));
}

void TJPEGImage::SetCompressionQuality(Integer Value) {
    FCompressionQuality = std::clamp<Integer>(Value, 1, 100);
}

void TJPEGImage::LoadFromStream(TStream& Stream) {
    const Int64 Remaining = Stream.Size() - Stream.Position();
    if (Remaining <= 0) {
        Assign(nullptr);
        return;
    }
    if (Remaining > MaxJpegBytes) {
        InvalidJpeg();
    }
    QByteArray Data(static_cast<qsizetype>(Remaining), Qt::Uninitialized);
    Stream.ReadBuffer(Data.data(), Remaining);
    QImage Image = DecodeJpeg(Data);
    FData = std::move(Data);
    FImage = std::move(Image);
    Changed();
}

void TJPEGImage::SaveToStream(TStream& Stream) {
    if (!FData.isEmpty()) {
        Stream.WriteBuffer(FData.constData(), FData.size());
    }
}

void TJPEGImage::Assign(TPersistent* Source) {
    if (Source == nullptr) {
        FData.clear();
        FImage = QImage();
        Changed();
    } else if (auto* Jpeg = dynamic_cast<TJPEGImage*>(Source)) {
        FData = Jpeg->FData;
        FImage = Jpeg->FImage;
        FCompressionQuality = Jpeg->FCompressionQuality;
        Changed();
    } else if (auto* Bitmap = dynamic_cast<TBitmap*>(Source)) {
        if (Bitmap->Empty()) {
            Assign(nullptr);
            return;
        }
        FData = EncodeJpeg(Bitmap->ToImage(), FCompressionQuality);
        FImage = DecodeJpeg(FData);
        Changed();
    } else {
        inherited::Assign(Source);
    }
}

void TJPEGImage::AssignTo(TPersistent* Dest) {
    if (auto* Bitmap = dynamic_cast<TBitmap*>(Dest)) {
        if (FImage.isNull()) {
            Bitmap->Assign(nullptr);
        } else {
            Bitmap->AssignImage(FImage);
        }
        return;
    }
    inherited::AssignTo(Dest);
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
    ACanvas->DrawImage(Rect, FImage, FImage.rect());
}
