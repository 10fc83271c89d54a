// Group separator and accordion: the separator's name, caption colour and rule on a grabbed
// image (also after a resize); the accordion on the collapsible group box: frames 25 pixels
// apart both ways, what the first frame gives it, the hint swap, the glyphs and the grey rule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <memory>
#include <string>

#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/ImgList.h"
#include "ui/nDMImage_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nPanel_U.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

// Gives a TColor in the packed form that QImage::pixel returns, so an expected colour can be
// compared directly with a grabbed pixel.
QRgb Rgb(TColor C) {
    return rtl::ColorToQColor(C, clBtnFace).rgb();
}

class FraGrupoTest : public ::testing::Test {
protected:
    // Runs before each test, so no test sees controls left by another. Painel is created with Form
    // as its owner, and nothing here deletes it.
    void SetUp() override {
        nData::Inicializar();
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 640, 480);
        Painel = new TScrollBox(Form.get());
        Painel->SetParent(Form.get());
        Painel->SetBounds(0, 0, 600, 400);
    }

    // Adds one more edit frame to Painel, aligned to the top so that repeated calls stack. The
    // field gets its name and label before Configurar, which comes last because it works from the
    // frame's finished field.
    TnFraControle* Quadro() {
        TnFraControle* Fra = nUtilFrame::CriarFraControleND(ntcEdit, Form.get());
        Fra->SetParent(Painel);
        Fra->SetAlign(alTop);
        TField* F = Fra->CriarField(ftString);
        F->SetFieldName(QStringLiteral("Campo"));
        F->SetDisplayLabel(QStringLiteral("Campo"));
        Fra->Configurar();
        return Fra;
    }

    std::unique_ptr<TForm> Form;
    TScrollBox* Painel = nullptr;
};

TEST_F(FraGrupoTest, SeparatorNamesFromTheFieldsOwnerOrNoneWhenNoIdentifierComesOut) {
    TComponent DM;
    DM.SetName(QStringLiteral("DMVenda"));
    auto* ComDono = new TStringField(&DM);
    ComDono->SetName(QStringLiteral("VendaDATA"));
    ComDono->SetFieldName(QStringLiteral("DATA"));
    EXPECT_EQ(TnFraGrupoSeparador(Form.get(), ComDono, "Venda").Name(), QStringLiteral("nFraGrupo_DMVenda_VendaDATA"));

    // This field has no owner, and its field name holds spaces, parentheses and a currency sign,
    // none of which can stand in an identifier. The expected name is empty rather than a repaired
    // one.
    TStringField SemDono;
    SemDono.SetName(QStringLiteral("Valor"));
    SemDono.SetFieldName(QStringLiteral("Valor (R$)"));
    EXPECT_EQ(TnFraGrupoSeparador(Form.get(), &SemDono, "Valores").Name(), QString());

    // No field, no frame: nothing named, nothing placed, no crash.
    TnFraGrupoSeparador Solto(Form.get(), nullptr, "Solto", "S", true);
    Solto.Configurar();
    EXPECT_EQ(Solto.Name(), QString());
    EXPECT_EQ(Solto.Parent(), nullptr);
    EXPECT_EQ(Solto.FocusControl(), nullptr);
}

TEST_F(FraGrupoTest, SeparatorDrawsItsBlueCaptionAtTenAndTheRuleToEightBeforeTheEdgeAlsoAfterAResize) {
    auto* Fra = Quadro();
    // The separator receives only the form and the field, never Painel. Making the frame the
    // field's control ties the field to a place on the form, and after Configurar the separator is
    // expected in Painel.
    Fra->FieldDefinicaoValido()->SetControl(Fra);
    auto* Sep = new TnFraGrupoSeparador(Form.get(), Fra->FieldValido(), "Período");
    Sep->Configurar();
    ASSERT_EQ(Sep->Parent(), Painel);
    Form->Show();
    QApplication::processEvents();
    EXPECT_EQ(Sep->nLabel->Font()->Color(), TColor(12615680));
    // 600 is the width that SetUp already gave, so the first pass checks the initial layout and
    // only 420 is a real resize.
    for (const Integer Largura : {600, 420}) {
        Painel->SetWidth(Largura);
        // Pending resize and layout events must run before the grab, or the image and the
        // positions could belong to the previous width.
        QApplication::processEvents();
        const QImage Imagem = Sep->Widget()->grab().toImage();
        // Background reference: column 2 lies left of the caption, which starts at 10, and row 1
        // lies above the rule.
        const QRgb Fundo = Imagem.pixel(2, 1);
        // The rule starts 8 pixels after the label ends. With a label at 10 that is 50 wide, it
        // starts at 68; in a separator 420 wide it must end at 412, so the panel is 344 wide.
        const Integer Inicio = Sep->nLabel->Left() + Sep->nLabel->Width() + 8;
        EXPECT_EQ(Sep->nPanel->Left(), Inicio) << Largura;
        EXPECT_EQ(Sep->nPanel->Left() + Sep->nPanel->Width(), Sep->Width() - 8) << Largura;
        // The caption: nothing left of 10, blue pixels from there.
        bool Azul = false;
        // The scan stops at the label's right edge, so pixels of the rule can't count as caption.
        for (int X = 0; X < Imagem.width() && X < Inicio - 8; ++X) {
            for (int Y = 0; Y < Imagem.height(); ++Y) {
                const QColor C(Imagem.pixel(X, Y));
                if (X < 10) {
                    // ASSERT leaves the test at the first stray pixel instead of reporting every
                    // one in the margin.
                    ASSERT_EQ(Imagem.pixel(X, Y), Fundo) << X << "," << Y;
                }
                // A margin is used instead of the exact colour because smoothed glyph edges blend
                // with the background. A grey such as 240, 240, 240 fails, since its blue does not
                // exceed its red by 60.
                Azul = Azul || (C.blue() > C.red() + 60 && C.blue() > 120);
            }
        }
        EXPECT_TRUE(Azul) << Largura;
        // The 2-pixel rule: drawn over its span, not just before or after it.
        EXPECT_NE(Imagem.pixel(Inicio + 5, 9), Fundo) << Largura;
        // Inicio - 3 falls in the gap between caption and rule, and Width - 5 in the 8 pixels left
        // free at the right edge, so both must still show background.
        EXPECT_EQ(Imagem.pixel(Inicio - 3, 9), Fundo) << Largura;
        EXPECT_EQ(Imagem.pixel(Sep->Width() - 5, 9), Fundo) << Largura;
    }
}

TEST_F(FraGrupoTest, AccordionStacksItsFramesTwentyFiveApartBothWaysAndTakesTheFirstFramesPlace) {
    auto* Um = Quadro();
    auto* Dois = Quadro();
    auto* Tres = Quadro();
    Um->SetTop(40);
    Painel->Realign();
    // These values are read after Realign has settled the frames and before the accordion takes
    // them, because AddControle moves both the frames and their inner controls.
    const Integer Topo = Um->Top();
    const Integer Ordem = Um->TabOrder();
    const Integer EsqControle = Um->Control()->Left();
    const Integer EsqLabel = Um->nLabel->Left();
    auto* Box = new TnFraAccordion(Form.get());
    Box->SetCaption("Geral (Clique para Recolher)");
    for (auto* Fra : {Um, Dois, Tres}) {
        Box->AddControle(Fra, false);
    }
    // The box was never given a parent or a position: both come from Um, the first frame added, as
    // does the tab order. Um's input and label move 2 pixels left in exchange.
    EXPECT_EQ(Box->Parent(), Painel);
    EXPECT_EQ(Box->Top(), Topo);
    EXPECT_EQ(Box->TabOrder(), Ordem);
    EXPECT_EQ(Um->Control()->Left(), EsqControle - 2);
    EXPECT_EQ(Um->nLabel->Left(), EsqLabel - 2);
    EXPECT_TRUE(Box->Options().Contains(fgoCanCollapse));
    EXPECT_TRUE(Box->Options().Contains(fgoHideChildrenWhenCollapsed));
    EXPECT_EQ(Box->Colors().Text, TColor(2367006));
    EXPECT_EQ(Box->Colors().Delineate, TColor(2367006));
    EXPECT_EQ(Box->Colors().Client, clBtnFace);

    Box->SetCollapsed(true);
    EXPECT_EQ(Box->Height(), 18);
    EXPECT_FALSE(Um->Visible());
    // The box enters the loop collapsed, so the passes expand, collapse and expand again, and each
    // one is a real change of state.
    for (const bool Recolher : {false, true, false}) {
        Box->SetCollapsed(Recolher);
        EXPECT_EQ(S(Box->Caption()),
                  Recolher ? "Geral (Clique para Expandir)" : "Geral (Clique para Recolher)");
        // The expected tops are 0, 25 and 50 in both states: collapsing hides and disables the
        // frames but must not lose their stacking.
        Integer Esperado = 0;
        for (auto* Fra : {Um, Dois, Tres}) {
            EXPECT_EQ(Fra->Top(), Esperado) << Recolher;
            EXPECT_EQ(Fra->Enabled(), !Recolher);
            EXPECT_EQ(Fra->Visible(), !Recolher);
            Esperado += 25;
        }
    }

    // A caption without either hint stays as it is.
    auto* Outro = new TnFraAccordion(Form.get());
    Outro->SetCaption("Outros");
    Outro->SetCollapsed(true);
    EXPECT_EQ(S(Outro->Caption()), "Outros");
    EXPECT_TRUE(Outro->Collapsed());
}

TEST_F(FraGrupoTest, AccordionDrawsTheGreyRuleAfterItsCaptionAndTakesTheSharedGlyphs) {
    auto* Box = new TnFraAccordion(Form.get());
    Box->SetParent(Painel);
    Box->SetCaption("Dados Gerais");
    Box->AddControle(Quadro(), false);
    Form->Show();
    QApplication::processEvents();
    const QImage Imagem = Box->Widget()->grab().toImage();
    // The text width depends on the fonts installed, so it is measured with the box's own font. A
    // caption 70 pixels wide puts Inicio at 95: column 96 must be grey and column 91 must not.
    const Integer Inicio = QFontMetrics(Box->Font()->ToQFont()).horizontalAdvance("Dados Gerais") + 25;
    const QRgb Cinza = Rgb(TColor(6710886));
    EXPECT_EQ(Imagem.pixel(Inicio + 1, 7), Cinza);
    EXPECT_EQ(Imagem.pixel(Box->Width() - 1, 7), Cinza);
    EXPECT_NE(Imagem.pixel(Inicio - 4, 7), Cinza);
    // Row 6 just above must not be grey, which fixes row 7 as the rule's top edge.
    EXPECT_NE(Imagem.pixel(Inicio + 1, 6), Cinza);

    // Without an image module the glyphs stay empty; with one, 388 collapsed and 387 expanded.
    EXPECT_TRUE(Box->GlyphCollapsed()->Empty());
    // Minimal image module with a list filled by the test. The cast is needed because the const
    // override has to hand out a non-const pointer to its own member.
    struct TImagens : TnDMImage {
        TImageList Lista;
        TImageList* ImageList() const override { return const_cast<TImageList*>(&Lista); }
        TImageList* ImageListDialogo() const override { return nullptr; }
    } Modulo;
    Modulo.Lista.SetWidth(16);
    Modulo.Lista.SetHeight(16);
    // One strip of 389 cells, just long enough for index 388 to exist. Cell 387 starts at x = 6192
    // and is painted green, cell 388 at 6208 and is painted red; the others stay white.
    QImage Tira(16 * 389, 16, QImage::Format_RGB32);
    Tira.fill(Qt::white);
    for (int Y = 0; Y < 16; ++Y) {
        for (int X = 0; X < 16; ++X) {
            Tira.setPixel(387 * 16 + X, Y, qRgb(0, 200, 0));
            Tira.setPixel(388 * 16 + X, Y, qRgb(200, 0, 0));
        }
    }
    TBitmap Faixa;
    Faixa.AssignImage(Tira);
    // Adding a single wide bitmap must split it into 16-pixel images, which the count of 389
    // confirms.
    Modulo.Lista.Add(&Faixa, nullptr);
    ASSERT_EQ(Modulo.Lista.Count(), 389);
    TnDMImage* Anterior = nDMImage_U::DefinirDMImage(&Modulo);
    {
        // A new accordion is needed because the glyphs are already there right after construction;
        // Box was built before the module was set and stays without them.
        TnFraAccordion ComGlifos;
        ASSERT_FALSE(ComGlifos.GlyphCollapsed()->Empty());
        // A value of 200 identifies the cell: a white one would give 255 and the other painted one
        // 0.
        EXPECT_EQ(rtl::ColorToQColor(ComGlifos.GlyphCollapsed()->Canvas()->Pixels(8, 8), clBlack).red(), 200);
        EXPECT_EQ(rtl::ColorToQColor(ComGlifos.GlyphExpanded()->Canvas()->Pixels(8, 8), clBlack).green(), 200);
    }
    // Modulo is local to this test, so the previous module is put back before it is destroyed.
    nDMImage_U::DefinirDMImage(Anterior);
}

}  // namespace
