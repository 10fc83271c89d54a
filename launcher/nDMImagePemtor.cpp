/*
 * Fills two image lists whose positions are the indexes callers ask for. Each picture is drawn by
 * Figura from the application's style and passed to Adicionar, which splits it into a colour
 * bitmap and a mask before appending it. Since images are only appended, the order of the calls in
 * the constructor fixes every index.
 */
#include "launcher/nDMImagePemtor.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QStyle>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/ImgList.h"

TARNEX_IMPLEMENT_CLASS(TnDMImagePemtor) {}

namespace {

QImage Figura(QStyle::StandardPixmap Qual, int Lado) {
    QImage Imagem(Lado, Lado, QImage::Format_ARGB32);
    Imagem.fill(Qt::transparent);
    // Styles exist only under a QApplication; without one, or when the style has no such icon, the
    // transparent square is returned, so the caller still gets an image of the asked size.
    if (auto* App = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QImage Desenho = App->style()->standardIcon(Qual).pixmap(Lado, Lado).toImage();
        if (!Desenho.isNull())
            Imagem = Desenho.convertToFormat(QImage::Format_ARGB32).scaled(Lado, Lado);
    }
    return Imagem;
}

void Adicionar(TImageList& Lista, const QImage& Imagem) {
    TBitmap Figura;
    Figura.AssignImage(Imagem.convertToFormat(QImage::Format_RGB32));
    TBitmap Mascara;
    QImage Branca(Imagem.size(), QImage::Format_RGB32);
    for (int Y = 0; Y < Imagem.height(); ++Y) {
        // Alpha becomes a one-or-nothing mask: 127 gives white (transparent), 128 gives black
        // (drawn). The colour bitmap above has already lost its alpha.
        for (int X = 0; X < Imagem.width(); ++X)
            Branca.setPixel(X, Y, qAlpha(Imagem.pixel(X, Y)) < 128 ? 0xFFFFFFFF : 0xFF000000);
    }
    Mascara.AssignImage(Branca);
    Lista.Add(&Figura, &Mascara);
}

}  // namespace

TnDMImagePemtor::TnDMImagePemtor(TComponent* AOwner) : TComponent(AOwner) {
    SetName(QStringLiteral("nDMImage"));
    FGeral = new TImageList(this);
    FGeral->SetName(QStringLiteral("ImageList"));
    QImage Vazia(16, 16, QImage::Format_ARGB32);
    Vazia.fill(Qt::transparent);
    // The bound is inclusive, and each unused index gets a blank picture; leaving one out would
    // shift all later icons down by one.
    for (Integer I = 0; I <= nDMImage_U::iiIconeMensagem; ++I) {
        if (I == nDMImage_U::iiSalvarLog)
            Adicionar(*FGeral, Figura(QStyle::SP_DialogSaveButton, 16));
        else if (I == nDMImage_U::iiIconeMensagem)
            Adicionar(*FGeral, Figura(QStyle::SP_MessageBoxInformation, 16));
        else
            Adicionar(*FGeral, Vazia);
    }
    FDialogo = new TImageList(this);
    FDialogo->SetName(QStringLiteral("ImageListDialogo"));
    FDialogo->SetWidth(32);
    FDialogo->SetHeight(32);
    // Positions 0 to 4 follow this order, with the information icon at both 0 and 4.
    for (QStyle::StandardPixmap Qual : {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion,
                                        QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                        QStyle::SP_MessageBoxInformation})
        Adicionar(*FDialogo, Figura(Qual, 32));
}

TnDMImagePemtor::~TnDMImagePemtor() {
    // A module registered in place of this one stays registered; otherwise the global pointer
    // would outlive this object.
    if (nDMImage_U::nDMImage() == this)
        nDMImage_U::DefinirDMImage(nullptr);
}
