#include "platform/widgets/ImgList.h"

#include <QPainter>
#include <QPixmap>

#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"

TARNEX_IMPLEMENT_CLASS(TImageList) {
    P.Integer("Height", &TImageList::Height, &TImageList::SetHeight).Default(16);
    P.Integer("Width", &TImageList::Width, &TImageList::SetWidth).Default(16);
    P.Event("OnChange", &TImageList::OnChange);
}

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

void TImageList::SetWidth(Integer Value) {
    Value = std::max<Integer>(Value, 1);
    if (Value != FWidth) {
        FWidth = Value;
        Clear();
    }
}

void TImageList::SetHeight(Integer Value) {
    Value = std::max<Integer>(Value, 1);
    if (Value != FHeight) {
        FHeight = Value;
        Clear();
    }
}

void TImageList::Change() {
    OnChange(this);
}

const QImage& TImageList::At(int Index) const {
    if (Index < 0 || Index >= Count()) {
        throw EInvalidOperation(QStringLiteral("Índice de imagem inválido (%1)").arg(Index));
    }
    return FImages[static_cast<std::size_t>(Index)];
}

int TImageList::AddImage(QImage Picture) {
    if (Picture.isNull()) {
        return -1;
    }
    Picture = Picture.convertToFormat(QImage::Format_ARGB32);
    const int Pieces = std::max(1, Picture.width() / FWidth);
    const int First = Count();
    for (int I = 0; I < Pieces; ++I) {
        QImage Piece(FWidth, FHeight, QImage::Format_ARGB32);
        Piece.fill(Qt::transparent);
        QPainter Painter(&Piece);
        Painter.setCompositionMode(QPainter::CompositionMode_Source);
        Painter.drawImage(QPoint(0, 0), Picture, QRect(I * FWidth, 0, FWidth, FHeight));
        Painter.end();
        FImages.push_back(Piece);
    }
    Change();
    return First;
}

int TImageList::Add(TBitmap* Image, TBitmap* Mask) {
    if (Image == nullptr || Image->Empty()) {
        return -1;
    }
    QImage Picture = Image->ToImage().convertToFormat(QImage::Format_ARGB32);
    if (Mask != nullptr && !Mask->Empty()) {
        const QImage Bits = Mask->ToImage().convertToFormat(QImage::Format_RGB32);
        for (int Y = 0; Y < Picture.height() && Y < Bits.height(); ++Y) {
            auto* Line = reinterpret_cast<QRgb*>(Picture.scanLine(Y));
            const auto* MaskLine = reinterpret_cast<const QRgb*>(Bits.constScanLine(Y));
            for (int X = 0; X < Picture.width() && X < Bits.width(); ++X) {
                if (qGray(MaskLine[X]) >= 128) {
                    Line[X] = qRgba(0, 0, 0, 0);
                }
            }
        }
    }
    return AddImage(Picture);
}

int TImageList::AddMasked(TBitmap* Image, TColor MaskColor) {
    if (Image == nullptr || Image->Empty()) {
        return -1;
    }
    QImage Picture = Image->ToImage().convertToFormat(QImage::Format_ARGB32);
    if (MaskColor != clNone) {
        QRgb Key = 0;
        if (MaskColor == clDefault) {
            Key = Picture.pixel(0, Picture.height() - 1);
        } else {
            Key = rtl::ColorToQColor(MaskColor).rgb();
        }
        Key &= 0x00FFFFFF;
        for (int Y = 0; Y < Picture.height(); ++Y) {
            auto* Line = reinterpret_cast<QRgb*>(Picture.scanLine(Y));
            for (int X = 0; X < Picture.width(); ++X) {
                if ((Line[X] & 0x00FFFFFF) == Key) {
                    Line[X] = qRgba(0, 0, 0, 0);
                }
            }
        }
    }
    return AddImage(Picture);
}

void TImageList::Delete(int Index) {
    if (Index == -1) {
        Clear();
        return;
    }
    At(Index);
    FImages.erase(FImages.begin() + Index);
    Change();
}

void TImageList::Clear() {
    if (FImages.empty()) {
        return;
    }
    FImages.clear();
    Change();
}

QImage TImageList::Image(int Index) const {
    return At(Index);
}

QIcon TImageList::Icon(int Index) const {
    return QIcon(QPixmap::fromImage(At(Index)));
}

void TImageList::GetBitmap(int Index, TBitmap* Image) const {
    const QImage& Source = At(Index);
    if (Image == nullptr) {
        return;
    }
    QImage Flat(FWidth, FHeight, QImage::Format_RGB32);
    Flat.fill(Qt::black);
    QPainter Painter(&Flat);
    Painter.drawImage(QPoint(0, 0), Source);
    Painter.end();
    Image->AssignImage(Flat);
}

void TImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, int Index, bool Enabled) const {
    QImage Picture = At(Index);
    if (Canvas == nullptr) {
        return;
    }
    if (!Enabled) {
        // Grey, half-faded, as the platform draws disabled images.
        for (int Row = 0; Row < Picture.height(); ++Row) {
            auto* Line = reinterpret_cast<QRgb*>(Picture.scanLine(Row));
            for (int Col = 0; Col < Picture.width(); ++Col) {
                const int Grey = (qGray(Line[Col]) + 255) / 2;
                Line[Col] = qRgba(Grey, Grey, Grey, qAlpha(Line[Col]));
            }
        }
    }
    Canvas->DrawImage(rtl::Bounds(X, Y, FWidth, FHeight), Picture, Picture.rect(), true);
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool ImgListClassesRegistered =
    (rtl::RegisterClasses({TImageList::StaticClass()}), true);
}  // namespace
