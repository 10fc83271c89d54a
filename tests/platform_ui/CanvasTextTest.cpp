// TCanvas text painting: texts are shaped once and their glyphs drawn again, and what reaches the
// image must stay exactly what the painter's own text drawing gives, whatever the font, the text,
// the place, and however often the same text comes back.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <utility>

#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"

namespace {

struct TFace {
    const char* Name;
    Integer Height;
    bool Bold;
    bool Italic;
};

const TFace Faces[] = {
    {"Arial", -8, false, false},
    {"Arial", -13, false, false},
    {"Arial", -13, true, false},
    {"Arial", -16, false, true},
    {"Courier New", -11, false, false},
    {"Courier New", -13, true, true},
    {"Times New Roman", -15, false, false},
    {"Times New Roman", -19, true, true},
    {"Arial", -32, false, false},
};

const QString Texts[] = {
    QStringLiteral("Fornecedor Comércio"),
    QStringLiteral("R$ 1.234,56"),
    QStringLiteral("Histórico nº 11"),
    QStringLiteral("Wpgt,_jy fi ffl AVATAR"),
    QString::fromUtf8("Ação — “aspas” … € ‰ ™"),
    QString::fromUtf8("Ωμέγα Кириллица"),
    QString::fromUtf8("e\u0301 a\u0300 combinados"),
    QStringLiteral("  brancos antes e depois  "),
    QStringLiteral("x"),
};

void SetFace(TCanvas& Canvas, const TFace& F) {
    TFont* Font = Canvas.Font();
    Font->SetName(QLatin1String(F.Name));
    Font->SetHeight(F.Height);
    TFontStyles Style;
    if (F.Bold) {
        Style.Include(fsBold);
    }
    if (F.Italic) {
        Style.Include(fsItalic);
    }
    Font->SetStyle(Style);
    Font->SetColor(clBlack);
}

QImage White() {
    QImage Image(260, 60, QImage::Format_RGB32);
    Image.fill(Qt::white);
    return Image;
}

// Text with its top left at (X, Y), clipped to Clip when it is not empty, by QPainter alone.
QImage Expected(const QFont& Font, const QString& Text, int X, int Y, const QRect& Clip = QRect()) {
    QImage Image = White();
    QPainter P(&Image);
    if (!Clip.isEmpty()) {
        P.setClipRect(Clip);
    }
    P.setPen(QColor(Qt::black));
    P.setFont(Font);
    P.drawText(QPoint(X, Y + QFontMetrics(Font).ascent()), Text);
    return Image;
}

// One canvas paints every case, so that texts and fonts met before are met again.
TEST(CanvasTextShaping, TextOutPaintsWhatThePainterPaints) {
    TCanvas Canvas;
    Canvas.Brush()->SetStyle(bsClear);
    for (int Round = 0; Round < 2; ++Round) {
        for (const TFace& F : Faces) {
            SetFace(Canvas, F);
            const QFont Font = Canvas.Font()->ToQFont();
            for (const QString& Text : Texts) {
                for (const auto& [X, Y] : {std::pair{3, 2}, std::pair{-5, 30}}) {
                    QImage Image = White();
                    Canvas.SetDevice(&Image);
                    Canvas.TextOut(X, Y, Text);
                    Canvas.SetDevice(nullptr);
                    ASSERT_TRUE(Image == Expected(Font, Text, X, Y))
                        << F.Name << ' ' << F.Height << ' ' << Text.toStdString() << " round " << Round;
                }
            }
        }
    }
}

// DrawText's placement (from the remembered widths) and clipping, for the alignments and for a
// text that runs past its rectangle.
TEST(CanvasTextShaping, DrawTextPlacesAndClipsAsMeasured) {
    TCanvas Canvas;
    Canvas.Brush()->SetStyle(bsClear);
    // A wide box, and a label-sized one that cuts most glyphs off.
    for (const TRect& R : {TRect(20, 5, 120, 40), TRect(30, 8, 49, 22)}) {
        const QRect Clip(R.Left, R.Top, R.Width(), R.Height());
        for (const TFace& F : Faces) {
            SetFace(Canvas, F);
            const QFont Font = Canvas.Font()->ToQFont();
            const QFontMetrics M(Font);
            for (const QString& Text : Texts) {
                const int Width = M.horizontalAdvance(Text);
                const struct {
                    Cardinal Format;
                    int X;
                } Cases[] = {
                    {DT_LEFT, R.Left},
                    {DT_CENTER, R.Left + (R.Width() - Width) / 2},
                    {DT_RIGHT, R.Right - Width},
                };
                for (const auto& C : Cases) {
                    QImage Image = White();
                    Canvas.SetDevice(&Image);
                    TRect Box = R;
                    rtl::DrawText(&Canvas, Text, Box, C.Format | DT_NOPREFIX);
                    Canvas.SetDevice(nullptr);
                    ASSERT_TRUE(Image == Expected(Font, Text, C.X, R.Top, Clip))
                        << F.Name << ' ' << F.Height << ' ' << Text.toStdString() << " format " << C.Format
                        << " width " << R.Width();
                }
            }
        }
    }
}

// More texts than are remembered, then the first ones again; a font change with the same text.
TEST(CanvasTextShaping, StaysRightPastWhatIsRemembered) {
    TCanvas Canvas;
    Canvas.Brush()->SetStyle(bsClear);
    SetFace(Canvas, Faces[1]);
    QImage Scratch = White();
    Canvas.SetDevice(&Scratch);
    for (int I = 0; I < 2500; ++I) {
        Canvas.TextOut(0, 0, QStringLiteral("Texto %1").arg(I));
        EXPECT_EQ(
            Canvas.TextWidth(QStringLiteral("Texto %1").arg(I)),
            QFontMetrics(Canvas.Font()->ToQFont()).horizontalAdvance(QStringLiteral("Texto %1").arg(I)));
    }
    Canvas.SetDevice(nullptr);
    for (const TFace& F : {Faces[1], Faces[4], Faces[1]}) {
        SetFace(Canvas, F);
        for (int I : {0, 1, 1500, 2499}) {
            const QString Text = QStringLiteral("Texto %1").arg(I);
            QImage Image = White();
            Canvas.SetDevice(&Image);
            Canvas.TextOut(4, 4, Text);
            Canvas.SetDevice(nullptr);
            ASSERT_TRUE(Image == Expected(Canvas.Font()->ToQFont(), Text, 4, 4)) << F.Name << ' ' << I;
            EXPECT_EQ(Canvas.TextWidth(Text), QFontMetrics(Canvas.Font()->ToQFont()).horizontalAdvance(Text));
        }
    }
}

}  // namespace
