// The full-screen view of a report: zoom per view and screen, the pages of the one-, two- and
// four-page views, paging forward and back, double click, layout, the side strips and the modal
// show from the preview that gives the preview back its zoom and page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/nTimer_U.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Notebook.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nImage_U.h"
#include "ui/nPanel_U.h"
#include "ui/nSpeedButton_U.h"
#include "viewer/nFrmFullScreenRelat_U.h"
#include "viewer/nrwPreview.h"

namespace {

using Tags = std::vector<Int64>;

// Runs the full-screen form against a real preview and compares what the two hold after each step.
// A test builds a report with Relatorio, opens the form with Abrir, picks a view or pages through
// its actions and buttons, then reads the images' tags, their bitmaps and the preview's page and
// zoom. Form and preview share one state: the form moves and zooms the preview to get each page,
// so after a view is drawn the preview stands on the last page shown. The screen size is static
// state of the form's base class, so it is set before each test and reset after it.
class FullScreen : public ::testing::Test {
protected:
    void SetUp() override { nFrmFullScreenBase_U::DefinirTamanhoTela(1920, 1080); }
    void TearDown() override {
        Form.reset();
        nFrmFullScreenBase_U::DefinirTamanhoTela(0, 0);
    }

    // A report of Paginas pages, each with its number in a label; the preview on page 1.
    void Relatorio(int Paginas) {
        // May be called again in one test to replace the report with another of a different
        // length. A failed ASSERT in here leaves just this helper, and the calling test goes on.
        auto& W = P.Begin();
        for (int I = 1; I <= Paginas; ++I) {
            W.StartPage(8, 16);
            W.Font("Arial", 10);
            // The label moves down 16 with each page number, so pages differ in position as well
            // as in text. The bitmap comparisons need pages that don't look alike.
            W.Label(QStringLiteral("Página %1").arg(I), 8, 16 * I, 300, 16 * I + 16);
            W.EndPage();
        }
        ASSERT_TRUE(P.Finish());
        ASSERT_EQ(P.Preview().PageCount(), Paginas);
    }
    // The view on the preview, not shown, from page Pagina in view Botao.
    TnFrmFullScreenRelat& Abrir(int Pagina = 1) {
        // The page is set first because a view starts from the page the preview stands on. Nothing
        // is drawn here: the images stay empty until a view is chosen or MostrarRelat runs.
        P.Preview().SetPageNumber(Pagina);
        // The old form goes before the new one is created. Resetting with the new form alone would
        // build it while the old one still existed beside it on the same preview, and would end
        // the old one last.
        Form.reset();
        Form.reset(rtl::CreateForm<TnFrmFullScreenRelat>(&P.Preview()));
        Form->SetPreview(&P.Preview());
        return *Form;
    }
    // A tag holds the number of the page its image shows, and 0 when the image is empty, so {5, 0}
    // means page 5 alone.
    Tags Dual() const { return {Form->nImageDual1->Tag(), Form->nImageDual2->Tag()}; }
    Tags Tetra() const { return TetraDe(*Form); }
    static Tags TetraDe(const TnFrmFullScreenRelat& F) {
        return {F.nImageTetra1->Tag(), F.nImageTetra2->Tag(), F.nImageTetra3->Tag(), F.nImageTetra4->Tag()};
    }
    // The preview's bitmap of page Pagina at the preview's current zoom (the preview is moved).
    QImage PaginaNoPreview(int Pagina) {
        // Because this moves the preview, check its PageNumber before calling this, not after. The
        // bitmap matches a copy in the form only while the preview keeps the zoom that copy was
        // made at.
        P.Preview().SetPageNumber(Pagina);
        return P.Preview().PreviewBitmap()->ToImage();
    }
    static QImage Figura(TnImage* Imagem) {
        // The cast gives null for an empty picture as well as for another kind of graphic. Both
        // come back as a null QImage, which can't equal a painted page, so a missing copy fails
        // the comparison.
        auto* B = dynamic_cast<TBitmap*>(Imagem->Picture()->Graphic());
        return B == nullptr ? QImage() : B->ToImage();
    }

    // Declared before Form and so destroyed after it: the form keeps a pointer to this preview and
    // is created with it as owner.
    testutil::TExportPreview P;
    std::unique_ptr<TnFrmFullScreenRelat> Form;
};

TEST_F(FullScreen, ZoomPerViewAndScreenHeight) {
    struct Caso {
        Integer Altura;
        TnFullScreenView Visao;
        Integer Percentual;
    };
    // The percentage falls as more pages share the screen and rises with the height. At 1080 the
    // three views take 100, 70 and 45 %, while at 768 they take 70, 50 and 30 %.
    const Caso Casos[] = {
        {1080, fsvSingle, 100},
        {1080, fsvDual, 70},
        {1080, fsvTetra, 45},
        {768, fsvSingle, 70},
        {768, fsvDual, 50},
        {768, fsvTetra, 30},
        {1440, fsvSingle, 130},
        // Beyond the 36 steps: kept at 25 % and 200 %.
        {400, fsvTetra, 25},
        {100, fsvSingle, 25},
        {2400, fsvSingle, 200},
        {10000, fsvTetra, 200},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(testing::Message() << C.Altura << " view " << static_cast<int>(C.Visao));
        // ZoomDaVisao is static and takes the height as an argument, so no form or screen size is
        // involved. It gives a zoom step, which ZoomPercentOf turns into the percentage compared.
        EXPECT_EQ(nrwFrame::ZoomPercentOf(TnFrmFullScreenRelat::ZoomDaVisao(C.Visao, C.Altura)),
                  C.Percentual);
    }
}

// The view sets the preview's zoom from the screen's height and copies the page painted at it.
TEST_F(FullScreen, ViewsZoomThePreviewAndCopyItsPage) {
    Relatorio(4);
    struct Caso {
        Integer Altura;
        // Button and image are pointers to members because each case opens a new form; plain
        // pointers taken from one form would dangle in the next case.
        TnSpeedButton* TnFrmFullScreenRelat::*Botao;
        TnImage* TnFrmFullScreenRelat::*Imagem;
        Integer Percentual;
        const char* Pagina;
    };
    const Caso Casos[] = {
        {1080, &TnFrmFullScreenRelat::nSpeedButtonSingle, &TnFrmFullScreenRelat::nImageSingle, 100,
         "SingleView"},
        {1080, &TnFrmFullScreenRelat::nSpeedButtonDual, &TnFrmFullScreenRelat::nImageDual1, 70, "DualView"},
        {1080, &TnFrmFullScreenRelat::nSpeedButtonTetra, &TnFrmFullScreenRelat::nImageTetra1, 45,
         "TetraView"},
        {768, &TnFrmFullScreenRelat::nSpeedButtonSingle, &TnFrmFullScreenRelat::nImageSingle, 70,
         "SingleView"},
        {768, &TnFrmFullScreenRelat::nSpeedButtonDual, &TnFrmFullScreenRelat::nImageDual1, 50, "DualView"},
        {768, &TnFrmFullScreenRelat::nSpeedButtonTetra, &TnFrmFullScreenRelat::nImageTetra1, 30, "TetraView"},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(testing::Message() << C.Altura << " " << C.Pagina);
        // The size has to be in place before Abrir creates the form. The width stays at 1366 in
        // both groups, and the 1080 rows still expect the percentages found for a 1920 wide
        // screen: the height decides.
        nFrmFullScreenBase_U::DefinirTamanhoTela(1366, C.Altura);
        TnFrmFullScreenRelat& F = Abrir(1);
        (F.*C.Botao)->Click();
        EXPECT_EQ(P.Preview().ZoomPercent(), C.Percentual);
        EXPECT_EQ(F.Notebook->ActivePage(), C.Pagina);
        for (int I = 0; I < F.Notebook->PageCount(); ++I) {
            // Checks the hidden pages too, so a view that shows its own page without hiding the
            // previous one fails.
            EXPECT_EQ(F.Notebook->Pages(I)->Visible(), F.Notebook->Pages(I)->Caption() == C.Pagina);
        }
        const QImage Copia = Figura(F.*C.Imagem);
        // Read before the next line moves the preview. In the four-page view the preview stands on
        // page 4 here, while the copy is of page 1, so this compares the size given by the zoom
        // and not the content.
        EXPECT_EQ(Copia.width(), P.Preview().PreviewBitmap()->Width());
        EXPECT_EQ(Copia, PaginaNoPreview(1));
    }
}

TEST_F(FullScreen, TetraOfAThreePageReportLeavesTheFourthEmpty) {
    Relatorio(3);
    TnFrmFullScreenRelat& F = Abrir(1);
    F.actTetraView->Execute();
    EXPECT_EQ(Tetra(), (Tags{1, 2, 3, 0}));
    EXPECT_TRUE(F.nSpeedButtonTetra->Down());
    EXPECT_TRUE(F.actTetraView->Checked());
    EXPECT_FALSE(F.actSingleView->Checked());
    // A tag of 0 alone would not prove the image empty; the graphic must be gone as well, or an
    // old page could stay on the screen.
    EXPECT_TRUE(F.nImageTetra4->Picture()->Graphic() == nullptr);
    EXPECT_EQ(Figura(F.nImageTetra3), PaginaNoPreview(3));

    // Forward does nothing: the preview stays on the last page shown.
    F.MostrarNextRelat(true);
    EXPECT_EQ(Tetra(), (Tags{1, 2, 3, 0}));
    EXPECT_EQ(P.Preview().PageNumber(), 3);

    // From the last page only that page; the images after an empty one stay empty.
    P.Preview().SetPageNumber(3);
    // MostrarRelat draws the current view again from the preview's current page, so moving the
    // preview first is how a test chooses the first page shown.
    F.MostrarRelat();
    EXPECT_EQ(Tetra(), (Tags{3, 0, 0, 0}));
}

// Paging tables: view, pages, first page shown, direction, the tags after it and the preview's page.
TEST_F(FullScreen, PagingForwardAndBack) {
    struct Caso {
        const char* Nome;
        TnFullScreenView Visao;
        int Paginas;
        int Inicio;
        bool Adiante;
        Tags Antes;
        Tags Depois;
        Integer PaginaPreview;
    };
    // Paging moves the first page by the number of images in the view: 5 - 4 = 1 going back, 5 + 4
    // = 9 going forward. From 2-5 back, 2 - 4 = -2 is held at page 1, which gives a full screen of
    // 1-4 that overlaps the old one. PaginaPreview is the last page shown, so it is 10 and not 12
    // for the short screen 9-10.
    const Caso Casos[] = {
        {"tetra back from 5-8", fsvTetra, 10, 5, false, {5, 6, 7, 8}, {1, 2, 3, 4}, 4},
        {"tetra forward from 1-4", fsvTetra, 10, 1, true, {1, 2, 3, 4}, {5, 6, 7, 8}, 8},
        {"tetra forward to a short last screen", fsvTetra, 10, 5, true, {5, 6, 7, 8}, {9, 10, 0, 0}, 10},
        {"tetra back from 2-5 stops at page 1", fsvTetra, 10, 2, false, {2, 3, 4, 5}, {1, 2, 3, 4}, 4},
        {"tetra back from 1-4 does nothing", fsvTetra, 10, 1, false, {1, 2, 3, 4}, {1, 2, 3, 4}, 4},
        {"dual back from 2-3 stops at page 1", fsvDual, 5, 2, false, {2, 3}, {1, 2}, 2},
        {"dual back from 3-4", fsvDual, 5, 3, false, {3, 4}, {1, 2}, 2},
        {"dual forward from 1-2", fsvDual, 5, 1, true, {1, 2}, {3, 4}, 4},
        {"dual forward from the last pair does nothing", fsvDual, 4, 3, true, {3, 4}, {3, 4}, 4},
        {"dual back from 1-2 does nothing", fsvDual, 5, 1, false, {1, 2}, {1, 2}, 2},
    };
    Relatorio(10);
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // Consecutive cases with the same page count share one report; it is built again just when
        // the count changes, as from 10 to 5 and from 5 to 4.
        if (P.Preview().PageCount() != C.Paginas) {
            Relatorio(C.Paginas);
        }
        TnFrmFullScreenRelat& F = Abrir(C.Inicio);
        (C.Visao == fsvTetra ? F.actTetraView : F.actDualView)->Execute();
        // Fatal on purpose: paging from a wrong first screen would make the checks after it
        // meaningless.
        ASSERT_EQ(C.Visao == fsvTetra ? Tetra() : Dual(), C.Antes);
        (C.Adiante ? F.actNextPage : F.actPreviousPage)->Execute();
        EXPECT_EQ(C.Visao == fsvTetra ? Tetra() : Dual(), C.Depois);
        EXPECT_EQ(P.Preview().PageNumber(), C.PaginaPreview);
    }
}

TEST_F(FullScreen, DualOnTheLastPageOfAnOddCountShowsOnePage) {
    Relatorio(5);
    TnFrmFullScreenRelat& F = Abrir(5);
    F.nSpeedButtonDual->Click();
    EXPECT_TRUE(F.nSpeedButtonDual->Down());
    EXPECT_FALSE(F.nSpeedButtonSingle->Down());
    EXPECT_EQ(F.nImageDual1->Tag(), 5);
    // There is no page 6, so the second image has to be empty and the first page is not pulled
    // back to 4 to fill the pair.
    EXPECT_TRUE(F.nImageDual2->Picture()->Graphic() == nullptr);
    EXPECT_EQ(P.Preview().PageNumber(), 5);

    // Reached by paging from 3-4, back returns to 3-4.
    P.Preview().SetPageNumber(3);
    F.MostrarRelat();
    F.actNextPage->Execute();
    EXPECT_EQ(F.nImageDual1->Tag(), 5);
    EXPECT_TRUE(F.nImageDual2->Picture()->Graphic() == nullptr);
    // Back counts from the first page shown, 5 - 2 = 3, and not from the number of images that
    // were filled, which would give 4-5.
    F.actPreviousPage->Execute();
    EXPECT_EQ(Dual(), (Tags{3, 4}));
}

TEST_F(FullScreen, SingleViewPagesOneAtATime) {
    Relatorio(3);
    TnFrmFullScreenRelat& F = Abrir(2);
    // No view is chosen first: a new form starts in the single view.
    F.MostrarRelat();
    F.actNextPage->Execute();
    EXPECT_EQ(P.Preview().PageNumber(), 3);
    // Kept as a value, so it still holds page 3 after the image is drawn again for other pages.
    const QImage Terceira = Figura(F.nImageSingle);
    F.actNextPage->Execute();
    EXPECT_EQ(P.Preview().PageNumber(), 3);
    // Three steps back from page 3 give 2, 1 and 1: the third finds no earlier page and must leave
    // the view as it is.
    F.actPreviousPage->Execute();
    F.actPreviousPage->Execute();
    F.actPreviousPage->Execute();
    EXPECT_EQ(P.Preview().PageNumber(), 1);
    EXPECT_EQ(Figura(F.nImageSingle), PaginaNoPreview(1));
    // Guards the comparison above: if all pages were painted alike, the equality with page 1 would
    // prove nothing.
    EXPECT_NE(Terceira, PaginaNoPreview(1));
}

TEST_F(FullScreen, DoubleClickOnTheThirdTetraImageShowsItsPageAlone) {
    Relatorio(6);
    TnFrmFullScreenRelat& F = Abrir(1);
    F.Show();
    F.actTetraView->Execute();
    ASSERT_EQ(Tetra(), (Tags{1, 2, 3, 4}));
    // The event goes straight to the image's own widget, so the point is relative to that image.
    // sendEvent returns once the event is handled, so the results can be read at once and the
    // event may live on the stack.
    QWidget* W = F.nImageTetra3->Widget();
    const QPointF Ponto(10, 10);
    QMouseEvent Duplo(QEvent::MouseButtonDblClick, Ponto, W->mapToGlobal(Ponto), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W, &Duplo);
    EXPECT_TRUE(F.nSpeedButtonSingle->Down());
    EXPECT_FALSE(F.nSpeedButtonTetra->Down());
    EXPECT_TRUE(F.actSingleView->Checked());
    EXPECT_EQ(F.Notebook->ActivePage(), "SingleView");
    // The preview stood on page 4, the last of the four, before the double click. Page 3 here
    // shows that the clicked image's page was taken and not the preview's.
    EXPECT_EQ(P.Preview().PageNumber(), 3);
    EXPECT_EQ(P.Preview().ZoomPercent(), 100);
    EXPECT_EQ(F.nImageSingle->Tag(), 3);
    EXPECT_EQ(Figura(F.nImageSingle), PaginaNoPreview(3));
    F.Hide();
}

TEST_F(FullScreen, LayoutFillsTheScreenBesideTheStrips) {
    TnFrmFullScreenRelat& F = Abrir(1);
    // Bounds takes left, top, width and height. The columns share the width without gaps: 17 for
    // the strip, 1855 for the notebook, 31 for the menu and 17 for the other strip make 1920.
    EXPECT_EQ(F.BoundsRect(), rtl::Bounds(0, 0, 1920, 1080));
    EXPECT_EQ(F.nPanelPrior->BoundsRect(), rtl::Bounds(0, 0, 17, 1080));
    EXPECT_EQ(F.nPanelNext->BoundsRect(), rtl::Bounds(1903, 0, 17, 1080));
    EXPECT_EQ(F.nPanelMenu->BoundsRect(), rtl::Bounds(1872, 0, 31, 1080));
    EXPECT_EQ(F.Notebook->BoundsRect(), rtl::Bounds(17, 0, 1855, 1080));
    EXPECT_EQ(F.nSpeedButtonTetra->BoundsRect(), rtl::Bounds(1, 60, 29, 29));
    // W 1855, H 1080: halves (1855 - 15) div 2 = 920 and (1080 - 15) div 2 = 532.
    struct Caso {
        TnImage* Imagem;
        TRect Esperado;
    };
    // Margins and gaps are 5. Across, 5 + 920 + 5 puts the second column at 930, and 930 + 920 + 5
    // = 1855. Down, 5 + 532 + 5 puts the second row at 542; 1065 is odd, so the halving leaves one
    // pixel over at the bottom.
    const Caso Casos[] = {
        {F.nImageSingle, rtl::Bounds(5, 5, 1845, 1070)},   {F.nImageDual1, rtl::Bounds(5, 5, 920, 1070)},
        {F.nImageDual2, rtl::Bounds(930, 5, 920, 1070)},   {F.nImageTetra1, rtl::Bounds(5, 5, 920, 532)},
        {F.nImageTetra2, rtl::Bounds(930, 5, 920, 532)},   {F.nImageTetra3, rtl::Bounds(5, 542, 920, 532)},
        {F.nImageTetra4, rtl::Bounds(930, 542, 920, 532)},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(testing::Message() << C.Imagem->Name().toStdString());
        EXPECT_EQ(C.Imagem->BoundsRect(), C.Esperado);
    }
    // A new size lays them out again: W 1215, halves 600.
    F.SetBounds(0, 0, 1280, 1080);
    EXPECT_EQ(F.nImageTetra4->BoundsRect(), rtl::Bounds(610, 542, 600, 532));
}

// The view buttons carry the viewer's own glyphs (one, two and four pages), as the toolbar's
// buttons do, and show them.
TEST_F(FullScreen, ViewButtonsShowTheirOwnGlyphs) {
    TnFrmFullScreenRelat& F = Abrir(1);
    struct Caso {
        TnSpeedButton* Botao;
        const char* Recurso;
    };
    const Caso Casos[] = {
        {F.nSpeedButtonSingle, "npq_FULLSCREEN_SINGLE"},
        {F.nSpeedButtonDual, "npq_FULLSCREEN_DUAL"},
        {F.nSpeedButtonTetra, "npq_FULLSCREEN_TETRA"},
    };
    std::vector<QImage> Vistos;
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Recurso);
        const QImage Recurso(QStringLiteral(":/TnpqBitmap/") + QLatin1String(C.Recurso));
        // Without the resource the comparison below would have no picture to measure against, so
        // the test stops here.
        ASSERT_FALSE(Recurso.isNull());
        ASSERT_FALSE(C.Botao->Glyph()->Empty());
        const QImage Glifo = C.Botao->Glyph()->ToImage();
        // Both sides are brought to one format without alpha, so a difference in how the pixels
        // are stored doesn't count as a different picture.
        EXPECT_EQ(Glifo.convertToFormat(QImage::Format_RGB32), Recurso.convertToFormat(QImage::Format_RGB32));
        // The button's face shows the glyph's blue lines and not its magenta background.
        const QImage Face = C.Botao->ToolButton()->grab().toImage();
        bool Azul = false;
        bool Magenta = false;
        for (int Y = 0; Y < Face.height(); ++Y) {
            for (int X = 0; X < Face.width(); ++X) {
                // The mask drops the alpha byte so that the pixel compares with a plain RGB value.
                // This P hides the fixture's P inside the loop.
                const QRgb P = Face.pixel(X, Y) & 0xFFFFFFu;
                Azul = Azul || P == 0x2050C0u;
                Magenta = Magenta || P == 0xFF00FFu;
            }
        }
        EXPECT_TRUE(Azul);
        EXPECT_FALSE(Magenta);
        // Each glyph is compared with those before it, which covers the three pairs and catches
        // one picture used for two buttons.
        for (const QImage& Outro : Vistos) {
            EXPECT_NE(Glifo, Outro);
        }
        Vistos.push_back(Glifo);
    }
}

TEST_F(FullScreen, SideStripsRaiseUnderTheMouseAndFlattenElsewhere) {
    TnFrmFullScreenRelat& F = Abrir(1);
    EXPECT_EQ(F.nPanelPrior->BevelOuter(), bvNone);
    EXPECT_EQ(F.nPanelPrior->Caption(), "<");
    EXPECT_EQ(F.nPanelNext->Caption(), ">");
    EXPECT_EQ(F.nPanelNext->Font()->Height(), -16);
    EXPECT_EQ(F.nPanelNext->Font()->Color(), clBlue);
    // The handler is called directly with no keys held, so the test doesn't depend on where the
    // real mouse is.
    F.nPanelPrior->MouseMove({}, 3, 3);
    EXPECT_EQ(F.nPanelPrior->BevelInner(), bvRaised);
    EXPECT_EQ(F.nPanelPrior->BevelOuter(), bvRaised);
    EXPECT_EQ(F.nPanelNext->BevelOuter(), bvNone);
    F.nPanelNext->MouseMove({}, 3, 3);
    EXPECT_EQ(F.nPanelNext->BevelOuter(), bvRaised);
    for (TControl* Fora : std::vector<TControl*>{F.Notebook, F.nPanelMenu, &F, F.Notebook->Pages(0)}) {
        // The strip is raised again before each control, so that every pass has something to
        // flatten. Without this, the passes after the first would succeed even if their control
        // did nothing.
        F.nPanelPrior->MouseMove({}, 3, 3);
        Fora->MouseMove({}, 3, 3);
        EXPECT_EQ(F.nPanelPrior->BevelInner(), bvNone);
        EXPECT_EQ(F.nPanelPrior->BevelOuter(), bvNone);
        EXPECT_EQ(F.nPanelNext->BevelOuter(), bvNone);
    }
}

TEST_F(FullScreen, StripClicksPage) {
    Relatorio(3);
    TnFrmFullScreenRelat& F = Abrir(1);
    F.MostrarRelat();
    F.nPanelNext->Click();
    EXPECT_EQ(P.Preview().PageNumber(), 2);
    F.nPanelPrior->Click();
    EXPECT_EQ(P.Preview().PageNumber(), 1);
}

// Ctrl+F11's path: fade, the single view at the screen's zoom, arrows page, Esc closes, and the
// preview gets its zoom and page back.
TEST_F(FullScreen, ModalShowFromThePreviewRestoresZoomAndPage) {
    Relatorio(6);
    // 40 % is neither the 100 % nor the 45 % the form sets during the test, so finding it
    // afterwards shows that it was put back.
    P.Preview().SetZoom(nrwZoom040);
    P.Preview().SetPageNumber(2);
    const int Componentes = P.Preview().ComponentCount();
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    // This records what to do once the form is modal; the steps run inside ShowFullScreen below,
    // which doesn't return until the form closes. The cast to a reference throws if another window
    // turns up.
    Script.ExpectModal("nFrmFullScreenRelat").Do([this](TModalWindow& W) {
        auto& F = dynamic_cast<TnFrmFullScreenRelat&>(W);
        EXPECT_EQ(F.Owner(), &P.Preview());
        EXPECT_EQ(F.Preview(), &P.Preview());
        EXPECT_TRUE(F.Timer->Enabled());
        EXPECT_TRUE(F.nImageSingle->Picture()->Graphic() == nullptr);
        // The ticks are given by hand, so the test doesn't wait for real time. Six are enough to
        // end the fade, and the page and zoom are expected only after it.
        for (int I = 0; I < 6; ++I) {
            F.TimerTimer(F.Timer);
        }
        EXPECT_FALSE(F.Timer->Enabled());
        EXPECT_EQ(P.Preview().ZoomPercent(), 100);
        EXPECT_EQ(F.nImageSingle->Tag(), 2);

        auto Tecla = [&F](int Key) {
            QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
            QApplication::sendEvent(F.Widget(), &Press);
        };
        Tecla(Qt::Key_Right);
        EXPECT_EQ(P.Preview().PageNumber(), 3);
        F.actTetraView->Execute();
        EXPECT_EQ(TetraDe(F), (Tags{3, 4, 5, 6}));
        // Back from 3-6 would start at 3 - 4 = -1 and is held at page 1.
        Tecla(Qt::Key_Left);
        EXPECT_EQ(TetraDe(F), (Tags{1, 2, 3, 4}));
        EXPECT_EQ(P.Preview().ZoomPercent(), 45);
        // Must be the last step, as it ends the modal loop. At this point the preview is on page 4
        // at 45 %, so both page 2 and 40 % have to be restored.
        Tecla(Qt::Key_Escape);
    });
    P.Preview().ShowFullScreen();
    EXPECT_EQ(Script.Verify(), QString());
    EXPECT_EQ(P.Preview().Zoom(), nrwZoom040);
    EXPECT_EQ(P.Preview().PageNumber(), 2);
    // The form is freed once shown.
    EXPECT_EQ(P.Preview().ComponentCount(), Componentes);
}

TEST_F(FullScreen, WithoutReportOrPreviewNothingIsShown) {
    // No preview given: the views and paging do nothing.
    Form.reset(rtl::CreateForm<TnFrmFullScreenRelat>(nullptr));
    Form->SetPreview(nullptr);
    Form->actTetraView->Execute();
    Form->actNextPage->Execute();
    EXPECT_EQ(Tetra(), (Tags{0, 0, 0, 0}));
    Form.reset();

    // A preview without a report: no page to show, and closing changes nothing.
    TnFrmFullScreenRelat& F = Abrir(1);
    P.Preview().SetZoom(nrwZoom060);
    // The preview is handed over again after its zoom changed, so the form meets it at 60 % before
    // closing.
    F.SetPreview(&P.Preview());
    F.actTetraView->Execute();
    F.actPreviousPage->Execute();
    EXPECT_EQ(Tetra(), (Tags{0, 0, 0, 0}));
    TCloseAction Acao = caHide;
    // Called directly because the form was not shown. The zoom must still be 60 %, although the
    // four-page view was asked for.
    F.FormClose(&F, Acao);
    EXPECT_EQ(P.Preview().Zoom(), nrwZoom060);
    EXPECT_EQ(P.Preview().PageNumber(), 0);
}

// The notebook the view keeps its three pages in.
TEST(FullScreenNotebook, OnePageShownAtATimeByName) {
    // The form owns the notebook and its pages, so those not deleted below are freed with it.
    TForm Dono;
    auto* N = new TNotebook(&Dono);
    N->SetParent(&Dono);
    EXPECT_EQ(N->PageIndex(), -1);
    EXPECT_EQ(N->ActivePage(), QString());
    int Trocas = 0;
    // Set before the pages are added, so it would also count a change fired by AddPage. The first
    // page becomes active by itself without one: the counter is still 0 when the first step below
    // brings it to 1.
    N->OnPageChanged = [&](TObject*) { ++Trocas; };
    TPage* A = N->AddPage("Um");
    TPage* B = N->AddPage("Dois");
    TPage* C = N->AddPage("Tres");
    EXPECT_EQ(A->Owner(), &Dono);
    EXPECT_EQ(B->Notebook(), N);
    EXPECT_EQ(N->ActivePage(), "Um");
    EXPECT_TRUE(A->Visible());
    EXPECT_FALSE(B->Visible());

    struct Passo {
        const char* Nome;
        Integer Esperado;
        int TrocasDepois;
    };
    const Passo Passos[] = {
        {"tres", 2, 1},    // found ignoring case
        {"Quatro", 2, 1},  // unknown: nothing
        {"", 2, 1},        // unknown: nothing
        {"Tres", 2, 1},    // the same page: no change fired
        {"Dois", 1, 2},
    };
    // The steps build on each other and the counter runs on, so their order matters. An unknown
    // name keeps the page chosen before it.
    for (const Passo& P : Passos) {
        SCOPED_TRACE(P.Nome);
        N->SetActivePage(P.Nome);
        EXPECT_EQ(N->PageIndex(), P.Esperado);
        EXPECT_EQ(Trocas, P.TrocasDepois);
        for (int I = 0; I < N->PageCount(); ++I) {
            EXPECT_EQ(N->Pages(I)->Visible(), I == P.Esperado);
        }
    }
    // Indexes outside 0 to 2 are ignored when set, -1 included, though -1 is what an empty
    // notebook reports. Reading a page out of range throws instead.
    N->SetPageIndex(7);
    N->SetPageIndex(-1);
    EXPECT_EQ(N->PageIndex(), 1);
    EXPECT_THROW(N->Pages(3), EListError);

    // Pages fill the notebook when it changes size.
    N->SetBounds(0, 0, 300, 200);
    // This page is hidden at the moment, since "Dois" is active; hidden pages are resized too, so
    // they fit when they are shown later.
    EXPECT_EQ(C->BoundsRect(), rtl::Bounds(0, 0, 300, 200));

    // A page that goes leaves the others in order; the active page keeps its place.
    delete A;
    EXPECT_EQ(N->PageCount(), 2);
    EXPECT_EQ(N->ActivePage(), "Dois");
    EXPECT_EQ(N->PageIndex(), 0);
    // Here the active page itself goes, and the one left has to become active and visible.
    delete B;
    EXPECT_EQ(N->ActivePage(), "Tres");
    EXPECT_TRUE(C->Visible());
}

}  // namespace
