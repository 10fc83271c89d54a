// TnPanel: the parent's colour in the corners of a rounded panel, its border colour, the square
// border of radius 0, the caption aligned and the paint events in order.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "ui/nPanel_U.h"

namespace {

QRgb Rgb(TColor C) {
    return rtl::ColorToQColor(C, clBtnFace).rgb();
}

class nPanelPintura : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 200, 120);
        Form->SetColor(clRed);
        Panel = new TnPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(10, 10, 60, 40);
        Panel->SetColor(clWhite);
    }
    QImage Pintar() const { return Panel->Widget()->grab().toImage(); }
    std::unique_ptr<TForm> Form;
    TnPanel* Panel = nullptr;
};

TEST_F(nPanelPintura, CornersBordersAndSquarePanelsByRadiusAndBorderColour) {
    struct TCaso {
        const char* Nome;
        Integer Raio;
        TColor Borda;
        TColor Canto, MeioDoTopo, UltimoPixel, Centro;
    };
    const TCaso Casos[] = {
        {"round, no border colour", 10, clNone, clRed, clWhite, clRed, clWhite},
        {"round, blue border", 10, clBlue, clRed, clBlue, clRed, clWhite},
        {"square, blue border", 0, clBlue, clBlue, clBlue, clBlue, clWhite},
        {"negative radius is square", -3, clLime, clLime, clLime, clLime, clWhite},
    };
    for (const TCaso& C : Casos) {
        Panel->SetRadius(C.Raio);
        Panel->SetBorderColor(C.Borda);
        const QImage Imagem = Pintar();
        ASSERT_EQ(Imagem.width(), 60) << C.Nome;
        EXPECT_EQ(Imagem.pixel(0, 0), Rgb(C.Canto)) << C.Nome;
        EXPECT_EQ(Imagem.pixel(30, 0), Rgb(C.MeioDoTopo)) << C.Nome;
        EXPECT_EQ(Imagem.pixel(59, 39), Rgb(C.UltimoPixel)) << C.Nome;
        EXPECT_EQ(Imagem.pixel(30, 20), Rgb(C.Centro)) << C.Nome;
    }
}

// Without a border colour a square panel is the platform's: no rectangle in the panel's
// colour over the bevel.
TEST_F(nPanelPintura, ASquarePanelWithoutBorderColourKeepsItsBevel) {
    Panel->SetRadius(0);
    const QImage Imagem = Pintar();
    EXPECT_NE(Imagem.pixel(59, 39), Rgb(clWhite));  // the raised bevel's shadow
    EXPECT_EQ(Imagem.pixel(30, 20), Rgb(clWhite));
}

// The dark pixels of the caption, by half of the panel.
struct TMetades {
    int Esquerda = 0, Direita = 0;
};
TMetades PixelsEscuros(const QImage& Imagem) {
    TMetades M;
    for (int Y = 2; Y < Imagem.height() - 2; ++Y) {
        for (int X = 2; X < Imagem.width() - 2; ++X) {
            if (qGray(Imagem.pixel(X, Y)) < 128) {
                (X < Imagem.width() / 2 ? M.Esquerda : M.Direita)++;
            }
        }
    }
    return M;
}

TEST_F(nPanelPintura, ARoundPanelDrawsItsCaptionAlignedOverOnPaintRadius) {
    Panel->SetBounds(10, 10, 160, 40);
    Panel->SetRadius(10);
    Panel->SetCaption("Tarnex");
    Panel->Font()->SetColor(clBlack);
    QString Ordem;
    // Whatever OnPaintRadius draws, the caption comes after it.
    Panel->OnPaintRadius = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Panel);
        Ordem += "radius;";
        Panel->Canvas()->Brush()->SetColor(clYellow);
        Panel->Canvas()->FillRect(rtl::Rect(20, 10, 140, 30));
    };
    Panel->OnPaint = [&](TObject*) { Ordem += "paint;"; };
    struct TCaso {
        TAlignment Alinhamento;
        bool Esquerda, Direita;
    };
    for (const TCaso C : {TCaso{taLeftJustify, true, false}, TCaso{taRightJustify, false, true}}) {
        Panel->SetAlignment(C.Alinhamento);
        Ordem.clear();
        const TMetades M = PixelsEscuros(Pintar());
        EXPECT_EQ(M.Esquerda > 0, C.Esquerda) << static_cast<int>(C.Alinhamento);
        EXPECT_EQ(M.Direita > 0, C.Direita) << static_cast<int>(C.Alinhamento);
        EXPECT_EQ(Ordem.toStdString(), "radius;paint;");
    }
    Panel->SetRadius(0);
    Ordem.clear();
    Pintar();
    EXPECT_EQ(Ordem.toStdString(), "paint;");  // OnPaintRadius only for a rounded panel
}

}  // namespace
