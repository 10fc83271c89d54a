// TShape: the figure each Shape draws in its box, the pen inset, and repainting on changes;
// TBevel's lines and TPaintBox's OnPaint; TRadioGroup's buttons, layout and clicks.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QWidget>
#include <string>

#include "platform/classes/StringList.h"

#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"

namespace {

// What a pixel shows: '_' background, 'P' pen, 'B' brush, '*' pen or brush.
char Kind(const QImage& Image, int X, int Y) {
    const QColor C = Image.pixelColor(X, Y);
    if (C == QColor(0, 0, 255))
        return 'P';
    if (C == QColor(255, 0, 0))
        return 'B';
    return '_';
}

class TContada : public TShape {
public:
    using TShape::TShape;
    int Pinturas = 0;

protected:
    void Paint() override {
        ++Pinturas;
        TShape::Paint();
    }
};

}  // namespace

TEST(Shape, EachShapeDrawsItsFigureInTheBox) {
    // A 30 x 20 control; the square kinds use the 20 x 20 box from x = 5.
    struct Ponto {
        int X, Y;
    };
    const Ponto Pontos[] = {{0, 0}, {2, 10}, {15, 10}, {5, 10}, {5, 0}, {3, 1}, {6, 17}};
    struct Case {
        TShapeType Shape;
        const char* Esperado;  // one kind per point above
    };
    const Case Cases[] = {
        {stRectangle, "PBBBPBB"},    // the whole control, outlined
        {stSquare, "__BPP_B"},       // centred square: the sides stay empty
        {stRoundRect, "_BBBPBB"},    // corners cut
        {stRoundSquare, "__BP__B"},  // square with cut corners
        {stEllipse, "_BBB__*"},      // touches the middle of each side only
        {stCircle, "__BP___"},       // centred circle
    };
    for (const Case& C : Cases) {
        TShape Forma;
        Forma.SetBounds(0, 0, 30, 20);
        Forma.SetShape(C.Shape);
        Forma.Brush()->SetColor(clRed);
        Forma.Pen()->SetColor(clBlue);
        const QImage Imagem = Forma.PaintImage();
        std::string Visto;
        for (const Ponto& P : Pontos)
            Visto += Kind(Imagem, P.X, P.Y);
        for (size_t I = 0; I < Visto.size(); ++I) {
            if (C.Esperado[I] == '*')
                Visto[I] = Visto[I] == '_' ? '_' : '*';
        }
        EXPECT_EQ(Visto, C.Esperado) << EnumInfoOf(C.Shape).NameOf(C.Shape).toStdString();
    }
}

TEST(Shape, DefaultsAndAWidePenStayInside) {
    TShape Forma;
    EXPECT_EQ(Forma.Width(), 65);
    EXPECT_EQ(Forma.Height(), 65);
    EXPECT_EQ(Forma.Shape(), stRectangle);
    EXPECT_EQ(Forma.Brush()->Color(), clWhite);
    EXPECT_EQ(Forma.Pen()->Color(), clBlack);

    Forma.SetBounds(0, 0, 10, 10);
    Forma.Brush()->SetColor(clRed);
    Forma.Pen()->SetColor(clBlue);
    Forma.Pen()->SetWidth(3);
    const QImage Imagem = Forma.PaintImage();
    // Inset by one pixel, the three-pixel outline covers columns 0..2 and 7..9.
    EXPECT_EQ(Kind(Imagem, 0, 5), 'P');
    EXPECT_EQ(Kind(Imagem, 2, 5), 'P');
    EXPECT_EQ(Kind(Imagem, 5, 5), 'B');
    EXPECT_EQ(Kind(Imagem, 9, 5), 'P');

    Forma.Pen()->SetStyle(psClear);
    Forma.Pen()->SetWidth(1);
    const QImage SemPen = Forma.PaintImage();
    EXPECT_EQ(Kind(SemPen, 0, 0), 'B');
    EXPECT_EQ(Kind(SemPen, 9, 9), '_') << "without a pen the fill is one pixel smaller";
}

TEST(Shape, BrushPenAndShapeChangesRepaint) {
    TForm Form;
    auto* Forma = new TContada(&Form);
    Forma->SetParent(&Form);
    Forma->SetBounds(0, 0, 20, 20);
    Form.Show();
    QApplication::processEvents();
    const int Antes = Forma->Pinturas;
    ASSERT_GT(Antes, 0);

    Forma->Brush()->SetColor(clRed);
    QApplication::processEvents();
    EXPECT_GT(Forma->Pinturas, Antes);
    int Agora = Forma->Pinturas;
    Forma->Pen()->SetWidth(2);
    QApplication::processEvents();
    EXPECT_GT(Forma->Pinturas, Agora);
    Agora = Forma->Pinturas;
    Forma->SetShape(stCircle);
    QApplication::processEvents();
    EXPECT_GT(Forma->Pinturas, Agora);
    EXPECT_EQ(Forma->Widget()->grab().toImage().pixelColor(10, 10), QColor(255, 0, 0));
}

// TBevel: which edge pixels take the shadow ('S') and the highlight ('H') colour; '_' is the
// control's own colour. A 10 x 10 bevel, read at the middle of each edge and inside.
TEST(Bevel, EachShapeDrawsItsLinesInTheStylesColours) {
    const auto Pixel = [](const QImage& Image, int X, int Y) {
        const QColor C = Image.pixelColor(X, Y);
        if (C == rtl::ColorToQColor(clBtnShadow))
            return 'S';
        if (C == rtl::ColorToQColor(clBtnHighlight))
            return 'H';
        return '_';
    };
    // Left, inner left, top, inner top, right, inner right, bottom, inner bottom, middle.
    const int Points[][2] = {{0, 5}, {1, 5}, {5, 0}, {5, 1}, {9, 5}, {8, 5}, {5, 9}, {5, 8}, {5, 5}};
    const struct {
        TBevelShape Shape;
        TBevelStyle Style;
        const char* Expected;
    } Cases[] = {
        {bsBox, bsLowered, "S_S_H_H__"},      {bsBox, bsRaised, "H_H_S_S__"},
        {bsFrame, bsLowered, "SHSHHSHS_"},    {bsFrame, bsRaised, "HSHSSHSH_"},
        {bsTopLine, bsLowered, "__SH_____"},  {bsBottomLine, bsLowered, "______HS_"},
        {bsLeftLine, bsLowered, "SH_______"}, {bsRightLine, bsRaised, "____SH___"},
        {bsSpacer, bsLowered, "_________"},
    };
    for (const auto& C : Cases) {
        TBevel Bevel;
        Bevel.SetBounds(0, 0, 10, 10);
        Bevel.SetShape(C.Shape);
        Bevel.SetStyle(C.Style);
        const QImage Image = Bevel.PaintImage();
        std::string Seen;
        for (const auto& P : Points)
            Seen += Pixel(Image, P[0], P[1]);
        EXPECT_EQ(Seen, C.Expected) << rtl::GetEnumName(EnumInfoOf(C.Shape), C.Shape).toStdString() << " "
                                    << rtl::GetEnumName(EnumInfoOf(C.Style), C.Style).toStdString();
    }
}

TEST(PaintBox, OnPaintDrawsOnTheCanvasWhilePainting) {
    TPaintBox Box;
    Box.SetBounds(0, 0, 8, 6);
    bool PaintingSeen = false;
    Box.OnPaint = [&](TObject* Sender) {
        auto* Self = static_cast<TPaintBox*>(Sender);
        PaintingSeen = Self->Painting();
        Self->Canvas()->Brush()->SetColor(clRed);
        Self->Canvas()->FillRect(TRect(0, 0, 4, 6));
    };
    const QImage Image = Box.PaintImage();
    EXPECT_TRUE(PaintingSeen);
    EXPECT_FALSE(Box.Painting());
    EXPECT_EQ(Image.pixelColor(1, 3), QColor(255, 0, 0));
    EXPECT_NE(Image.pixelColor(6, 3), QColor(255, 0, 0));
}

namespace {
std::string Layout(const TRadioGroup& Group) {
    std::string Out;
    for (Integer I = 0; I < Group.ButtonCount(); ++I) {
        const TRadioButton* B = Group.Buttons(I);
        Out += "(" + std::to_string(B->Left()) + "," + std::to_string(B->Top()) + " " + std::to_string(B->Width()) +
               "x" + std::to_string(B->Height()) + ")";
    }
    return Out;
}
}  // namespace

TEST(RadioGroup, ButtonsFillTheColumnsTopToBottom) {
    TRadioGroup Group;
    Group.SetBounds(0, 0, 257, 57);
    for (const char* Text : {"Off-line", "On-line", "Temporário", "App Manager", "Quinto"}) {
        Group.Items()->Add(QString::fromUtf8(Text));
    }
    EXPECT_EQ(Group.ButtonCount(), 5);
    EXPECT_EQ(Group.Buttons(2)->Caption().toStdString(), "Temporário");
    EXPECT_EQ(Group.Buttons(0)->Parent(), &Group);
    EXPECT_EQ(Group.Buttons(0)->Owner(), nullptr);
    // One column: the rows share the height below the caption.
    const Integer Font = QFontMetrics(Group.Font()->ToQFont()).height();
    const Integer Row = (57 - Font - 5) / 5;
    EXPECT_EQ(Group.Buttons(0)->Left(), 8);
    EXPECT_EQ(Group.Buttons(0)->Width(), 247);
    EXPECT_EQ(Group.Buttons(0)->Height(), Row);
    EXPECT_GT(Group.Buttons(0)->Top(), Font);
    EXPECT_EQ(Group.Buttons(4)->Top() - Group.Buttons(0)->Top(), 4 * Row);
    EXPECT_LE(Group.Buttons(4)->Top() + Row, 57);
    // Two columns of (257 - 10) / 2: three rows, then two.
    Group.Items()->Delete(4);
    Group.SetColumns(2);
    const TRadioButton* First = Group.Buttons(0);
    const Integer Top0 = First->Top();
    const Integer H = First->Height();
    const std::string Expected = "(8," + std::to_string(Top0) + " 123x" + std::to_string(H) + ")(8," +
                                 std::to_string(Top0 + H) + " 123x" + std::to_string(H) + ")(131," +
                                 std::to_string(Top0) + " 123x" + std::to_string(H) + ")(131," +
                                 std::to_string(Top0 + H) + " 123x" + std::to_string(H) + ")";
    EXPECT_EQ(Layout(Group), Expected);
    EXPECT_EQ(H, (57 - Font - 5) / 2);
    // Resizing lays them out again; columns out of 1..16 count as 1.
    Group.SetWidth(110);
    EXPECT_EQ(Group.Buttons(2)->Left(), 58);
    Group.SetColumns(0);
    EXPECT_EQ(Group.Columns(), 1);
    EXPECT_EQ(Group.Buttons(2)->Left(), 8);
}

TEST(RadioGroup, ItemIndexChecksOneButtonAndClicksOnEveryChange) {
    TRadioGroup Group;
    Group.SetBounds(0, 0, 200, 80);
    int Clicks = 0;
    Group.OnClick = [&](TObject*) { ++Clicks; };
    for (const char* Text : {"A", "B", "C"}) {
        Group.Items()->Add(QString::fromLatin1(Text));
    }
    EXPECT_EQ(Group.ItemIndex(), -1);
    EXPECT_EQ(Clicks, 0);  // building the buttons is no click
    Group.SetItemIndex(1);
    EXPECT_EQ(Clicks, 1);  // code, as on the platform
    EXPECT_TRUE(Group.Buttons(1)->Checked());
    Group.SetItemIndex(1);
    EXPECT_EQ(Clicks, 1);
    // The user's click.
    static_cast<QAbstractButton*>(Group.Buttons(2)->Widget())->click();
    EXPECT_EQ(Group.ItemIndex(), 2);
    EXPECT_FALSE(Group.Buttons(1)->Checked());
    EXPECT_EQ(Clicks, 2);
    // Out of range is none.
    for (Integer Bad : {3, -2}) {
        Group.SetItemIndex(2);
        Group.SetItemIndex(Bad);
        EXPECT_EQ(Group.ItemIndex(), -1) << Bad;
        for (Integer I = 0; I < 3; ++I) {
            EXPECT_FALSE(Group.Buttons(I)->Checked()) << Bad;
        }
    }
    EXPECT_THROW(Group.Buttons(3), EListError);
    // New items keep the checked one while it exists, without a click.
    Group.SetItemIndex(1);
    const int Before = Clicks;
    Group.Items()->Add(QStringLiteral("D"));
    EXPECT_EQ(Group.ItemIndex(), 1);
    EXPECT_TRUE(Group.Buttons(1)->Checked());
    EXPECT_FALSE(Group.Buttons(3)->Checked());
    Group.Items()->Clear();
    EXPECT_EQ(Group.ItemIndex(), -1);
    EXPECT_EQ(Group.ButtonCount(), 0);
    EXPECT_EQ(Clicks, Before);
}

TEST(RadioGroup, EnabledReachesEveryButtonAndNewOnes) {
    TRadioGroup Group;
    Group.Items()->Add(QStringLiteral("A"));
    Group.SetEnabled(false);
    Group.Items()->Add(QStringLiteral("B"));
    for (Integer I = 0; I < 2; ++I) {
        EXPECT_FALSE(Group.Buttons(I)->Enabled()) << I;
    }
    Group.SetEnabled(true);
    EXPECT_TRUE(Group.Buttons(0)->Enabled());
    EXPECT_TRUE(Group.Buttons(1)->Enabled());
}
