/*
 * Builds the start-up window in two stages. The constructor makes the fixed controls and leaves
 * them without content; FormCreate then paints the picture in memory, hands it to the image
 * control and asks the virtual methods for the texts. The texts wait for FormCreate because a
 * virtual call made in the constructor would reach this class's versions and not a descendant's.
 */
#include "launcher/nFrmSplashTarnex_U.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <memory>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

TARNEX_IMPLEMENT_CLASS(TnFrmSplashTarnex) {}

TnFrmSplashTarnex::TnFrmSplashTarnex(TComponent* AOwner) : TnFrm(AOwner) {
    SetName(QStringLiteral("nFrmSplashTarnex"));
    SetCaption(QStringLiteral("Tarnex"));
    SetBorderStyle(bsNone);
    SetClientWidth(700);
    SetClientHeight(467);
    SetPosition(poScreenCenter);
    nImageFundo = new TImage(this);
    nImageFundo->SetName(QStringLiteral("nImageFundo"));
    nImageFundo->SetParent(this);
    nImageFundo->SetBounds(0, 0, 700, 467);
    nImageFundo->SetStretch(true);
    nLbAppName = new TLabel(this);
    nLbAppName->SetName(QStringLiteral("nLbAppName"));
    nLbAppName->SetParent(this);
    nLbAppName->SetBounds(40, 150, 620, 36);
    nLbAppName->Font()->SetName(QStringLiteral("Arial"));
    nLbAppName->Font()->SetHeight(-28);
    nLbAppName->Font()->SetStyle(TFontStyles{fsBold});
    nLbAppName->Font()->SetColor(clWhite);
}

TnFrmSplashTarnex::~TnFrmSplashTarnex() {
    // Runs while this class's overrides can still be reached; in the base destructor a virtual
    // call would no longer find them.
    BeforeDestruction();
}

QStringList TnFrmSplashTarnex::GetListaSplashItens() {
    return {};
}

QString TnFrmSplashTarnex::GetAppName() {
    return QStringLiteral("TARNEX");
}

void TnFrmSplashTarnex::FormCreate(TObject* Sender) {
    TnFrm::FormCreate(Sender);
    TBitmap Fundo;
    Fundo.AssignImage(nFrmSplashTarnex_U::ImagemFundo());
    nImageFundo->Picture()->SetBitmap(&Fundo);
    nLbAppName->SetCaption(GetAppName());
    const QStringList Itens = GetListaSplashItens();
    for (qsizetype I = 0; I < Itens.size(); ++I) {
        auto* L = new TLabel(this);
        L->SetName(QStringLiteral("nLbItem%1").arg(I + 1));
        L->SetParent(this);
        L->SetCaption(Itens[I]);
        // Rows are 24 apart: item 0 starts at 210, item 6 at 354. An eleventh would end at 468,
        // below the 467 high form.
        L->SetBounds(44, 210 + Integer(I) * 24, 400, 18);
        L->Font()->SetName(QStringLiteral("Arial"));
        L->Font()->SetHeight(-14);
        L->Font()->SetColor(clWhite);
        nLbItens.push_back(L);
    }
}

namespace nFrmSplashTarnex_U {

QImage ImagemFundo() {
    QImage Imagem(700, 467, QImage::Format_RGB32);
    QPainter P(&Imagem);
    QLinearGradient Degrade(0, 0, 700, 467);
    Degrade.setColorAt(0, QColor(18, 61, 122));
    Degrade.setColorAt(1, QColor(6, 22, 48));
    // A new QImage has uninitialised pixels, so the gradient must cover the whole rectangle before
    // anything else is drawn.
    P.fillRect(Imagem.rect(), Degrade);
    P.setRenderHint(QPainter::Antialiasing);
    // The suite's mark: three rising bars and the name.
    const QColor Barras[] = {QColor(90, 170, 240), QColor(60, 140, 220), QColor(240, 180, 40)};
    for (int I = 0; I < 3; ++I) {
        // Top and height change together so that the bars share a base line: 110 + 26, 88 + 48 and
        // 66 + 70 all give 136.
        P.fillRect(QRect(40 + I * 26, 110 - I * 22, 18, 26 + I * 22), Barras[I]);
    }
    QFont Fonte(QStringLiteral("Liberation Sans"));
    Fonte.setPixelSize(40);
    Fonte.setBold(true);
    P.setFont(Fonte);
    P.setPen(Qt::white);
    P.drawText(QRect(130, 60, 500, 80), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Tarnex"));
    P.fillRect(QRect(40, 196, 620, 2), QColor(240, 180, 40));
    return Imagem;
}

}  // namespace nFrmSplashTarnex_U
