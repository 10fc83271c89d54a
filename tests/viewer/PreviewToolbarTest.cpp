// The preview's tool bar: binding and unbinding, the zoom list, the export menu, hints, the
// printing state, the page box and label, the check box kept in the program's ini and the
// incremental search's timer.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/nTimer_U.h"
#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/os/UserInteraction.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/TestUtil.h"
#include "ui/nEdit_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwView.h"

namespace {

// Texts are compared as std::string, so a failed expectation prints them readably, accents in
// UTF-8 included.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Section and key of the check box's stored state. They have to match what the toolbar itself
// reads and writes, because the ini tests look straight into the file through them.
const QString Secao = QStringLiteral("Preview");
const QString Chave = QStringLiteral("checkboxInfoAdicionais");

// Stores a state behind the toolbar's back, so a test can check what binding a preview picks up
// from the ini.
void GravarInfo(bool Valor) {
    const auto Ini = nUtilArquivo::AbrirIniPrograma();
    Ini->WriteBool(Secao, Chave, Valor);
    nUtilArquivo::GravarIni(*Ini);
}

// Erases the whole section, not just the key. It runs before and after each test, because a true
// left behind would come back as a checked box when the next test binds a preview.
void ApagarInfo() {
    const auto Ini = nUtilArquivo::AbrirIniPrograma();
    Ini->EraseSection(Secao);
    nUtilArquivo::GravarIni(*Ini);
}

// Left plus width is the first pixel after the control: the check box at 475, 150 wide, gives 625.
Integer Direita(const TControl* C) {
    return C->Left() + C->Width();
}

// Gives each test a form holding a preview and a strip that is not bound yet. Tests bind it
// themselves, before or after opening a report, because both orders have to work.
class PreviewToolbar : public ::testing::Test {
protected:
    void SetUp() override {
        ApagarInfo();
        // The guard is in place before the preview is built and is released after it is destroyed,
        // so Script covers the form's whole life.
        Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
        // The handler captures this fixture, so TearDown has to replace it before the fixture
        // dies; otherwise a later beep would call into freed memory.
        rtl::SetBeepHandler([this] { ++Bipes; });
        P = std::make_unique<testutil::TExportPreview>();
        // The form is passed as the owner and nothing in the fixture deletes the strip. Barra is
        // therefore a plain pointer that must not be used once P is reset or replaced.
        Barra = new TnrwPreviewToolbar(&P->Form());
        Barra->SetParent(&P->Form());
        Barra->SetAlign(alTop);
    }
    void TearDown() override {
        // The form goes first, while the beep handler and the guard are still there for whatever
        // its destruction sets off. A test that has already reset P passes here without effect.
        P.reset();
        rtl::SetBeepHandler({});
        Guarda.reset();
        ApagarInfo();
        // Checked last, so the script's verdict also covers what happened while the form was being
        // destroyed.
        EXPECT_EQ(S(Script.Verify()), "");
    }

    // Follows P: after a test replaces P this is the new preview, and after P is reset or the
    // preview is deleted it must not be called.
    TnrwPreview& Preview() const { return P->Preview(); }

    // A report of N pages; page K holds "Folha K" and, on the pages listed, "Ação".
    void Abrir(Integer N, const std::vector<Integer>& ComAcao = {}) {
        // The assertions below leave only this helper when they fail, not the test that called it,
        // so the test would run on with a report that is not as expected.
        auto& W = P->Begin();
        for (Integer K = 1; K <= N; ++K) {
            W.StartPage();
            W.Font(QStringLiteral("Arial"), 12);
            W.Label(QStringLiteral("Folha %1").arg(K), 40, 32, 400, 52);
            // The order of the list and repeated entries make no difference, and numbers outside 1
            // to N are ignored.
            if (std::find(ComAcao.begin(), ComAcao.end(), K) != ComAcao.end()) {
                W.Label(QStringLiteral("Ação fiscal"), 40, 96, 400, 116);
            }
            W.EndPage();
        }
        ASSERT_TRUE(P->Finish());
        ASSERT_EQ(Preview().PageCount(), N);
    }

    TScriptedInteraction Script;
    std::unique_ptr<rtl::TInteractionGuard> Guarda;
    std::unique_ptr<testutil::TExportPreview> P;
    TnrwPreviewToolbar* Barra = nullptr;
    int Bipes = 0;
};

// ---- Binding ----------------------------------------------------------------------------------

TEST_F(PreviewToolbar, PreviewToolbarDisabledWithoutPreviewEnabledWithOneShowingItsZoom) {
    EXPECT_FALSE(Barra->Enabled());
    EXPECT_EQ(Barra->Preview(), nullptr);

    // The zoom is changed before binding, so the list can only show 75% if SetPreview fetches it.
    // The zoom constants double as list positions: nrwZoom075 is item 10, as 25 + 5 * 10 = 75.
    Preview().SetZoom(nrwZoom075);
    Barra->SetPreview(&Preview());
    EXPECT_TRUE(Barra->Enabled());
    EXPECT_EQ(Preview().Toolbar(), Barra);
    EXPECT_EQ(Barra->cmbZoom->ItemIndex(), nrwZoom075);
    EXPECT_EQ(S(Barra->cmbZoom->Text()), "75%");
    // The preview's later zoom changes show in the list.
    Preview().SetZoom(nrwZoom150);
    EXPECT_EQ(S(Barra->cmbZoom->Text()), "150%");

    // Unbinding: disabled, the preview forgets the strip.
    Barra->SetPreview(nullptr);
    EXPECT_FALSE(Barra->Enabled());
    EXPECT_EQ(Preview().Toolbar(), nullptr);
    // A change to 50% that leaves the list at 150% shows that the link is cut in both directions.
    Preview().SetZoom(nrwZoom050);
    EXPECT_EQ(S(Barra->cmbZoom->Text()), "150%");
}

TEST_F(PreviewToolbar, PreviewToolbarRebindingMovesTheStripToTheNewPreview) {
    // Eight pages, so that page 5 exists here too. If the strip wrote the other preview's "5" into
    // the box while still pointing at this one, the box's change would move this preview from 2 to
    // 5.
    Abrir(8);
    Preview().SetPageNumber(2);
    Barra->SetPreview(&Preview());
    // Another preview on another form (another owner: only the free notification tells the
    // strip that it goes), showing page 5.
    testutil::TExportPreview Outra;
    auto& W = Outra.Begin();
    for (int K = 0; K < 6; ++K) {
        W.StartPage();
        W.EndPage();
    }
    ASSERT_TRUE(Outra.Finish());
    Outra.Preview().SetPageNumber(5);

    Barra->SetPreview(&Outra.Preview());
    EXPECT_EQ(Preview().Toolbar(), nullptr);
    EXPECT_EQ(Outra.Preview().Toolbar(), Barra);
    EXPECT_EQ(S(Barra->edtPage->Text()), "5");
    EXPECT_EQ(S(Barra->labPage->Caption()), "de 6");
    // The new preview's page shown in the box does not page the old one.
    EXPECT_EQ(Preview().PageNumber(), 2);
    EXPECT_EQ(Outra.Preview().PageNumber(), 5);

    // From here on Outra.Preview() refers to a freed object; only the strip's own state may be
    // looked at.
    delete &Outra.Preview();
    EXPECT_EQ(Barra->Preview(), nullptr);
    EXPECT_FALSE(Barra->Enabled());
}

TEST_F(PreviewToolbar, PreviewToolbarFreeingThePreviewDisablesItAndLeavesNoReference) {
    Abrir(3);
    Barra->SetPreview(&Preview());
    ASSERT_TRUE(Barra->Enabled());
    // The preview goes while the form and the strip stay.
    delete &Preview();
    EXPECT_EQ(Barra->Preview(), nullptr);
    EXPECT_FALSE(Barra->Enabled());

    // Everything that reached the preview now does nothing.
    Barra->edtPage->SetText("2");
    Barra->edtPageExit(Barra->edtPage);
    Barra->edtLocate->SetText("Folha");
    Barra->TimerTimer(Barra->Timer);
    Barra->cmdLocateNextClick(nullptr);
    Barra->cmdLocatePriorClick(nullptr);
    Barra->Print();
    Barra->Exportar(nrwexTxt);
    Barra->SetTools(true);
    Barra->SetTools(false);
    Barra->checkboxInfoAdicionais->SetChecked(true);
    for (TSpeedButton* B :
         {Barra->cmdFirst, Barra->cmdPrev, Barra->cmdNext, Barra->cmdLast, Barra->cmdCancel}) {
        B->Click();
    }
    Barra->SetPreview(nullptr);
    EXPECT_FALSE(Barra->Enabled());
    // With no preview the search timer stays silent, unlike a search in a bound preview that finds
    // nothing, which beeps.
    EXPECT_EQ(Bipes, 0);
}

TEST_F(PreviewToolbar, PreviewToolbarFreedFirstLeavesThePreviewWithoutIt) {
    Abrir(3);
    // Bound from either side: the toolbar's Preview, or only the preview's SetToolbar.
    for (const bool PeloPreview : {false, true}) {
        // The first pass deletes the fixture's strip and nulls the pointer, which is what makes
        // the second pass build a fresh one.
        if (Barra == nullptr) {
            Barra = new TnrwPreviewToolbar(&P->Form());
            Barra->SetParent(&P->Form());
        }
        if (PeloPreview) {
            Preview().SetToolbar(Barra);
        } else {
            Barra->SetPreview(&Preview());
        }
        ASSERT_EQ(Preview().Toolbar(), Barra);
        delete Barra;
        Barra = nullptr;
        EXPECT_EQ(Preview().Toolbar(), nullptr) << PeloPreview;
        // Paging and zoom still work and touch no strip.
        Preview().SetPageNumber(1);
        EXPECT_TRUE(Preview().PageNext());
        Preview().SetZoom(nrwZoom100);
        EXPECT_EQ(Preview().PageNumber(), 2);
    }
}

// ---- Zoom list and Loaded ---------------------------------------------------------------------

TEST_F(PreviewToolbar, PreviewToolbarLoadedFillsTheZoomListAndBindsThePreview) {
    // Nothing reads this strip from a form resource, so the test makes the call that would end
    // such a reading.
    Barra->Loaded();
    EXPECT_EQ(Barra->Caption(), QString());
    ASSERT_EQ(Barra->cmbZoom->Items()->Count(), 36);
    for (Integer I = 0; I < 36; ++I) {
        // Steps of five from 25%: item 0 is 25%, item 15 is 100% and item 35 is 200%. Only %1 is
        // replaced by arg, the closing percent sign stays as it is.
        EXPECT_EQ(S(Barra->cmbZoom->Items()->Strings(I)), S(QStringLiteral("%1%").arg(25 + 5 * I))) << I;
    }
    // Item 3 is 25 + 5 * 3 = 40%, the choice shown while no preview is bound; binding replaces it
    // with the preview's own zoom.
    EXPECT_EQ(Barra->cmbZoom->ItemIndex(), 3);
    EXPECT_EQ(S(Barra->cmbZoom->Text()), "40%");

    // A strip read with its preview already set: Loaded binds it, showing its zoom.
    auto* Lida = new TnrwPreviewToolbar(&P->Form());
    // While the strip is loading, SetPreview does not yet bind: the preview still knows no toolbar
    // until Loaded runs. Clearing the loading state has to come before that call, as it does when
    // a form is read.
    Lida->SetLoading(true);
    Lida->SetPreview(&Preview());
    EXPECT_EQ(Preview().Toolbar(), nullptr);
    Lida->SetLoading(false);
    Lida->Loaded();
    EXPECT_EQ(Preview().Toolbar(), Lida);
    EXPECT_EQ(S(Lida->cmbZoom->Text()), "100%");
}

TEST_F(PreviewToolbar, PreviewToolbarChoosingAZoomSetsThePreviewsZoom) {
    Barra->SetPreview(&Preview());
    // nrwZoom060 is item 7, as 25 + 5 * 7 = 60, so the same pick is checked below as a position
    // and as a percentage.
    Barra->cmbZoom->SetItemIndex(nrwZoom060);
    Barra->cmbZoom->OnChange(Barra->cmbZoom);  // the user's pick
    EXPECT_EQ(Preview().Zoom(), nrwZoom060);
    EXPECT_EQ(Preview().ZoomPercent(), 60);
}

// ---- Controls ---------------------------------------------------------------------------------

TEST_F(PreviewToolbar, PreviewToolbarHintsAndCaptions) {
    struct Caso {
        TControl* Controle;
        const char* Hint;
    };
    const Caso Casos[] = {
        {Barra->cmdOpen, "Abrir Relatório"},
        {Barra->cmdPrint, "Imprimir Relatório"},
        {Barra->cmdExport, "Exportar relatório para outros formatos"},
        {Barra->cmdCancel, "Cancelar Processo Atual"},
        {Barra->cmdFirst, "Exibir Primeira Página (Ctrl+Page Up)"},
        {Barra->cmdPrev, "Exibir Página Anterior (Page Up)"},
        {Barra->edtPage, "Digita o número da página para ir direto a ela (Ctrl + G)"},
        {Barra->cmdNext, "Exibir Próxima Página (Page Down)"},
        {Barra->cmdLast, "Exibir Última Página (Ctrl+Page Down)"},
        {Barra->cmbZoom, "Zoom (Ctrl + J)"},
        {Barra->checkboxInfoAdicionais, "Mostrar Informações Adicionais em cada página"},
        {Barra->edtLocate, "Localizar (Ctrl + L)"},
        {Barra->cmdLocatePrior, "Localizar anterior (Shift + F3)"},
        {Barra->cmdLocateNext, "Localizar próximo (F3)"},
    };
    for (const Caso& C : Casos) {
        // Stops at a missing control before the lines below go through its pointer; the hint text
        // tells which one it was.
        ASSERT_NE(C.Controle, nullptr) << C.Hint;
        EXPECT_EQ(S(C.Controle->Hint()), C.Hint);
        // A hint text alone is not enough: it is shown on hovering only with ShowHint on.
        EXPECT_TRUE(C.Controle->ShowHint()) << C.Hint;
    }
    // The ampersand is not displayed; it marks C as the button's access key.
    EXPECT_EQ(S(Barra->cmdCancel->Caption()), "&Cancelar");
    EXPECT_EQ(S(Barra->labPageCaption->Caption()), "Página");
    EXPECT_EQ(S(Barra->labPage->Caption()), "Pronto");
    EXPECT_EQ(S(Barra->labZoom->Caption()), "Zoom");
    EXPECT_EQ(S(Barra->labLocate->Caption()), "Localizar");
    EXPECT_EQ(S(Barra->checkboxInfoAdicionais->Caption()), "Informações Adicionais");
    EXPECT_EQ(S(Barra->Timer->Name()), "Timer");
    EXPECT_EQ(Barra->Timer->Interval(), 300u);
    // The timer stands still until something is typed in the search box; then it waits 300
    // milliseconds.
    EXPECT_FALSE(Barra->Timer->Enabled());
    EXPECT_EQ(S(Barra->Font()->Name()), "Arial");
    EXPECT_EQ(Barra->Font()->Size(), 8);
    EXPECT_EQ(Barra->Height(), 34);
    // Every glyph came from the viewer's resources; the open button's has two images.
    for (TSpeedButton* B :
         {Barra->cmdOpen, Barra->cmdPrint, Barra->cmdExport, Barra->cmdCancel, Barra->cmdFirst,
          Barra->cmdPrev, Barra->cmdNext, Barra->cmdLast, Barra->cmdLocatePrior, Barra->cmdLocateNext}) {
        EXPECT_FALSE(B->Glyph()->Empty()) << S(B->Name());
        // The bottom-left pixel is the transparent colour: a background, never the black lines.
        const QImage Imagem = B->Glyph()->ToImage();
        // If this corner were black, the drawing's own black lines would count as transparent and
        // vanish.
        EXPECT_NE(QColor(Imagem.pixel(0, Imagem.height() - 1)), QColor(Qt::black)) << S(B->Name());
    }
    EXPECT_EQ(Barra->cmdOpen->NumGlyphs(), 2);
    // The two images lie side by side and each is square, so the bitmap is twice as wide as it is
    // high.
    EXPECT_EQ(Barra->cmdOpen->Glyph()->Width(), 2 * Barra->cmdOpen->Glyph()->Height());
}

TEST_F(PreviewToolbar, PreviewToolbarLayoutChainsTheControlsAndKeepsTheSearchRightWithoutCoveringThem) {
    P->Form().SetClientWidth(900);
    // Design pixels at 96 per inch: left edges of the chain.
    struct Caso {
        TControl* Controle;
        Integer Left, Top, Width;
    };
    // Each left edge is the previous right edge plus a gap: 8 pixels between groups, 4 between a
    // label and its box, 1 between paired buttons. The print button ends at 37 + 25 = 62, so
    // export starts at 70; the first-page button ends at 128, so the previous-page button starts
    // at 129. The cancel button is absent because it takes no room outside printing.
    const Caso Casos[] = {
        {Barra->cmdOpen, 4, 5, 25},
        {Barra->cmdPrint, 37, 5, 25},
        {Barra->cmdExport, 70, 5, 25},
        {Barra->cmdFirst, 103, 5, 25},
        {Barra->cmdPrev, 129, 5, 25},
        {Barra->labPageCaption, 162, 10, 35},
        {Barra->edtPage, 201, 6, 43},
        {Barra->labPage, 248, 10, 60},
        {Barra->cmdNext, 312, 5, 25},
        {Barra->cmdLast, 338, 5, 25},
        {Barra->labZoom, 371, 10, 32},
        {Barra->cmbZoom, 407, 6, 64},
        {Barra->checkboxInfoAdicionais, 475, 6, 150},
    };
    for (const Caso& C : Casos) {
        EXPECT_EQ(C.Controle->Left(), C.Left) << S(C.Controle->Name());
        EXPECT_EQ(C.Controle->Top(), C.Top) << S(C.Controle->Name());
        EXPECT_EQ(C.Controle->Width(), C.Width) << S(C.Controle->Name());
    }
    // The search box 55 pixels from the right edge, the label before it, the buttons after it;
    // where that would cover the check box the box narrows (to 60 at most), then the group starts
    // 8 pixels after the check box.
    const struct {
        // The check box ends at 625, so the label may start at 633 and the box at 633 + 45 + 4 =
        // 682. At 900 the full box starts at 715 and is clear of that. At 832 its right edge is
        // 777, leaving 777 - 682 = 95 pixels. At 700 the edge would be 645, left of 682, so the
        // box keeps 60 pixels and the group runs past the strip's end.
        Integer Largura, Left, Width;
    } Larguras[] = {{900, 900 - 130 - 55, 130}, {832, 682, 95}, {700, 682, 60}, {1600, 1600 - 185, 130}};
    for (const auto& L : Larguras) {
        SCOPED_TRACE(L.Largura);
        P->Form().SetClientWidth(L.Largura);
        // The strip is aligned to the top and has to have followed the form's width before the
        // positions mean anything.
        ASSERT_EQ(Barra->Width(), L.Largura);
        EXPECT_EQ(Barra->edtLocate->Left(), L.Left);
        EXPECT_EQ(Barra->edtLocate->Width(), L.Width);
        EXPECT_EQ(Barra->labLocate->Left(), Barra->edtLocate->Left() - 45 - 4);
        EXPECT_GE(Barra->labLocate->Left(), Direita(Barra->checkboxInfoAdicionais) + 8);
        // The two buttons hang on the box, not on the strip's edge, so they move along when the
        // box narrows: at 900 the box ends at 845 and they start at 846 and 871.
        EXPECT_EQ(Barra->cmdLocatePrior->Left(), Direita(Barra->edtLocate) + 1);
        EXPECT_EQ(Barra->cmdLocateNext->Left(), Direita(Barra->edtLocate) + 26);
    }
}

TEST_F(PreviewToolbar, PreviewToolbarExportMenuHoldsTheFormatsInOrder) {
    const char* const Legendas[] = {
        "Rich Text (Abrir no Word)",
        "Html (Publicar na internet e abrir no excel)",
        "Texto (simples)",
        "CSV (Somente os textos para abrir no excel)",
        "Jpeg (Uma foto de cada página)",
        "PDF",
        "Pemtor separado",
        "Rich Text Puro (Abrir no Word)",
    };
    TMenuItem* Raiz = Barra->PopupMenuExport->Items();
    ASSERT_EQ(Raiz->Count(), 8);
    for (int I = 0; I < 8; ++I) {
        EXPECT_EQ(S(Raiz->Items(I)->Caption()), Legendas[I]) << I;
        // Position, tag and export format are the same number. Other tests pick an item by its
        // format constant, so inserting or moving an entry would make them click another format.
        EXPECT_EQ(Raiz->Items(I)->Tag(), I);
    }
    // The export button pops the menu up below itself.
    int Aberturas = 0;
    Barra->PopupMenuExport->OnPopup = [&](TObject*) { ++Aberturas; };
    // The strip is disabled until a preview is bound, so binding comes before the click.
    Barra->SetPreview(&Preview());
    Barra->cmdExport->Click();
    EXPECT_EQ(Aberturas, 1);
    // The menu is closed again so that it does not stay open over the tests that follow.
    Barra->PopupMenuExport->QtMenu()->hide();
}

// ---- Printing state, print and export ---------------------------------------------------------

TEST_F(PreviewToolbar, PreviewToolbarSetToolsShowsCancelBetweenExportAndFirstAndHidesTheZoom) {
    Barra->SetPreview(&Preview());
    // The buttons that printing switches off. Cancel and the two search buttons are left out
    // because they stay usable.
    const std::vector<TSpeedButton*> Ferramentas{Barra->cmdOpen,  Barra->cmdPrint, Barra->cmdExport,
                                                 Barra->cmdFirst, Barra->cmdPrev,  Barra->cmdNext,
                                                 Barra->cmdLast};
    const Integer PrimeiraAntes = Barra->cmdFirst->Left();
    // Outside printing the cancel button has no parent at all, rather than just being hidden, so
    // it takes no place in the chain.
    EXPECT_EQ(Barra->cmdCancel->Parent(), nullptr);
    EXPECT_FALSE(Barra->cmdCancel->Visible());

    Barra->SetTools(true);
    EXPECT_EQ(Barra->cmdCancel->Parent(), Barra);
    EXPECT_TRUE(Barra->cmdCancel->Visible());
    ASSERT_NE(Barra->cmdCancel->Widget(), nullptr);
    // The Qt widget has to move into the strip along with the control. isHidden asks for the
    // widget's own state, so it answers correctly even if the form is not on the screen, where
    // isVisible would be false.
    EXPECT_EQ(Barra->cmdCancel->Widget()->parentWidget(), Barra->ClientWidget());
    EXPECT_FALSE(Barra->cmdCancel->Widget()->isHidden());
    EXPECT_EQ(Barra->cmdCancel->Width(), 73);
    EXPECT_GT(Barra->cmdCancel->Left(), Direita(Barra->cmdExport));
    EXPECT_LT(Direita(Barra->cmdCancel), Barra->cmdFirst->Left());
    for (TSpeedButton* B : Ferramentas) {
        EXPECT_FALSE(B->Enabled()) << S(B->Name());
    }
    EXPECT_FALSE(Barra->cmbZoom->Visible());
    EXPECT_FALSE(Barra->labZoom->Visible());
    // The check box takes the zoom's place: the chain ends no further right than before.
    const Integer FimAntes = 475 + 150;
    // Without the zoom the check box follows the last-page button directly. That frees 108 pixels
    // (from 475 back to 363 + 4 = 367), enough for the 73 of the cancel button and the gaps around
    // it.
    EXPECT_EQ(Barra->checkboxInfoAdicionais->Left(), Direita(Barra->cmdLast) + 4);
    EXPECT_LE(Direita(Barra->checkboxInfoAdicionais), FimAntes);
    // What stays usable.
    for (TControl* C :
         std::vector<TControl*>{Barra->cmdCancel, Barra->edtPage, Barra->checkboxInfoAdicionais,
                                Barra->edtLocate, Barra->cmdLocateNext, Barra->cmdLocatePrior}) {
        EXPECT_TRUE(C->Enabled()) << S(C->Name());
    }

    Barra->SetTools(false);
    EXPECT_EQ(Barra->cmdCancel->Parent(), nullptr);
    EXPECT_FALSE(Barra->cmdCancel->Visible());
    // Going back has to restore the very positions from before, so that repeated print runs do not
    // push the chain to the right.
    EXPECT_EQ(Barra->cmdFirst->Left(), PrimeiraAntes);
    for (TSpeedButton* B : Ferramentas) {
        EXPECT_TRUE(B->Enabled()) << S(B->Name());
    }
    EXPECT_TRUE(Barra->cmbZoom->Visible());
    EXPECT_TRUE(Barra->labZoom->Visible());
    EXPECT_EQ(Direita(Barra->checkboxInfoAdicionais), FimAntes);
}

TEST_F(PreviewToolbar, PreviewToolbarCancelButtonCancelsThePreview) {
    Barra->SetPreview(&Preview());
    Barra->SetTools(true);
    // No print run takes place; the state is set by hand so that the click finds a preview that is
    // printing, and is taken back before the preview is destroyed.
    Preview().IsPrinting = true;
    Barra->cmdCancel->Click();
    EXPECT_TRUE(Preview().Cancelar);
    Preview().IsPrinting = false;
}

TEST_F(PreviewToolbar, PreviewToolbarExportMenuExportsWithTheToolsSetMeanwhile) {
    Abrir(2);
    Barra->SetPreview(&Preview());
    // The save dialog of the chosen format comes while the tools are set; its answer exports.
    const QString Arquivo = testutil::TempPath("barra.csv");
    // A file left by an earlier run would satisfy the existence check below.
    QFile::remove(Arquivo);
    // The answer is queued before the click, because the dialog opens and closes inside it.
    Script.ExpectSaveFile("Exportar em Arquivo").Answer(Arquivo);
    Barra->PopupMenuExport->Items()->Items(nrwexCSV)->Click();
    EXPECT_TRUE(QFile::exists(Arquivo));
    // Text from the last page shows that the export went through the whole report and did not stop
    // after the first page.
    EXPECT_TRUE(testutil::ReadAll(Arquivo).contains("Folha 2"));
    EXPECT_EQ(Barra->cmdCancel->Parent(), nullptr);
    EXPECT_TRUE(Barra->cmdExport->Enabled());
    EXPECT_TRUE(Barra->cmbZoom->Visible());
    ASSERT_EQ(Script.Records().size(), 1u);
}

TEST_F(PreviewToolbar, PreviewToolbarExportErrorRestoresTheToolsAndReachesTheCaller) {
    Abrir(2);
    Barra->SetPreview(&Preview());
    // Makes the preview refuse to export. No save dialog is scripted, since the error comes before
    // one would open.
    Preview().FPodeExportar = false;
    // The error leaves Exportar, but only after the tools have been put back, as the next three
    // checks show. Without that the strip would stay stuck in its printing state.
    EXPECT_THROW(Barra->Exportar(nrwexCSV), EnpqError);
    EXPECT_EQ(Barra->cmdCancel->Parent(), nullptr);
    EXPECT_TRUE(Barra->cmdPrint->Enabled());
    EXPECT_TRUE(Barra->cmbZoom->Visible());
    // From the menu's click the same error goes on to whoever clicked.
    EXPECT_THROW(Barra->PopupMenuExport->Items()->Items(nrwexPDF)->Click(), EnpqError);
    EXPECT_TRUE(Barra->cmdFirst->Enabled());
    // Ordinals outside the formats do nothing.
    Barra->Exportar(-1);
    Barra->Exportar(8);
}

TEST_F(PreviewToolbar, PreviewToolbarPrintShowsTheDialogWithTheToolsSet) {
    // The printer list is shared by the whole program. It is cleared and given an empty source, so
    // that the file printer added here is the only one, whatever the machine has installed.
    rtl::ResetPrinters();
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    rtl::AddFilePrinter("PDF", testutil::TempPath("barra.pdf"), pkGraphic, 72);
    rtl::Printer().SetPrinterIndex(rtl::Printer().Printers().indexOf("PDF"));
    Abrir(2);
    Barra->SetPreview(&Preview());
    // Both flags are taken while the dialog is open; once Click returns the tools are already back
    // and there would be nothing left to see.
    bool CancelarNaBarra = false;
    bool ZoomEscondido = false;
    Script.ExpectModal("nrwPrinterSetup")
        .Do([&](TModalWindow&) {
            CancelarNaBarra = Barra->cmdCancel->Parent() == Barra && Barra->cmdCancel->Visible();
            ZoomEscondido = !Barra->cmbZoom->Visible();
        })
        .Cancel();
    Barra->cmdPrint->Click();
    EXPECT_TRUE(CancelarNaBarra);
    EXPECT_TRUE(ZoomEscondido);
    EXPECT_EQ(Barra->cmdCancel->Parent(), nullptr);
    EXPECT_TRUE(Barra->cmdPrint->Enabled());
    EXPECT_TRUE(Barra->cmbZoom->Visible());
    // The preview goes before the printer list is reset, so it does not outlive the printer set up
    // for it; TearDown then finds P empty.
    P.reset();
    rtl::ResetPrinters();
}

// ---- Page box and label -----------------------------------------------------------------------

TEST_F(PreviewToolbar, PreviewToolbarPageLabelShowsTheCountOrReady) {
    // Bound before a report is opened, so the label and the box have to follow the opening, paging
    // and closing by themselves.
    Barra->SetPreview(&Preview());
    EXPECT_EQ(S(Barra->labPage->Caption()), "Pronto");
    Abrir(12);
    EXPECT_EQ(S(Barra->labPage->Caption()), "de 12");
    EXPECT_EQ(S(Barra->edtPage->Text()), "1");
    EXPECT_TRUE(Preview().PageLast());
    EXPECT_EQ(S(Barra->edtPage->Text()), "12");
    EXPECT_TRUE(Preview().CloseReport());
    EXPECT_EQ(S(Barra->labPage->Caption()), "Pronto");
    EXPECT_EQ(S(Barra->edtPage->Text()), "");
}

TEST_F(PreviewToolbar, PreviewToolbarTypingInThePageBox) {
    Abrir(12);
    Barra->SetPreview(&Preview());
    struct Caso {
        const char* Texto;
        Integer Pagina;  // shown afterwards, from page 5
        // Tells whether the typed value was passed on as a page change: emptied hits mean that it
        // was, even where the page then stayed the same.
        bool HitsEsvaziados;
    };
    // From page 5 of 12, "3" is taken. Text that is no Integer is ignored and keeps the hits;
    // 2147483648 is one above the largest 32-bit value. 0, 13 and -1 are numbers, so they reach
    // the preview, which stays on 5 because they lie outside 1 to 12.
    const Caso Casos[] = {
        {"3", 3, true},  {"12", 12, true}, {"5", 5, false},  // the shown page: nothing
        {"x", 5, false}, {"", 5, false},   {"2147483648", 5, false}, {"99999999999", 5, false},
        {"0", 5, true},  // refused by the preview, the hits emptied all the same
        {"13", 5, true}, {"-1", 5, true},
    };
    for (const Caso& C : Casos) {
        Preview().SetPageNumber(5);
        // Each case is a change away from 5, so the rest of the round means nothing if the box
        // does not start there.
        ASSERT_EQ(S(Barra->edtPage->Text()), "5");
        // One made-up hit is enough to make the emptying visible.
        Preview().Hits().Append();
        Preview().Hits().SetTop(40);
        Barra->edtPage->SetText(QString::fromUtf8(C.Texto));  // OnChange as typing fires it
        EXPECT_EQ(Preview().PageNumber(), C.Pagina) << C.Texto;
        EXPECT_EQ(Preview().Hits().IsEmpty(), C.HitsEsvaziados) << C.Texto;
        // Leaving the box shows the page again.
        Barra->edtPage->OnExit(Barra->edtPage);
        // After "x" the box shows 5 again, after "3" it shows 3: the text comes from the preview,
        // not from what was typed.
        EXPECT_EQ(S(Barra->edtPage->Text()), S(QString::number(C.Pagina))) << C.Texto;
        // Cases that keep the hits would otherwise hand them on to the next round.
        Preview().ClearLocateCache();
    }
}

TEST_F(PreviewToolbar, PreviewToolbarPageButtonsPageThePreview) {
    Abrir(4);
    Barra->SetPreview(&Preview());
    // The order makes every click a real move, 4, 3, 1, 2, so a button without effect cannot pass.
    Barra->cmdLast->Click();
    EXPECT_EQ(Preview().PageNumber(), 4);
    Barra->cmdPrev->Click();
    EXPECT_EQ(Preview().PageNumber(), 3);
    Barra->cmdFirst->Click();
    EXPECT_EQ(Preview().PageNumber(), 1);
    Barra->cmdNext->Click();
    EXPECT_EQ(Preview().PageNumber(), 2);
    EXPECT_EQ(S(Barra->edtPage->Text()), "2");
}

// ---- Check box and ini ------------------------------------------------------------------------

TEST_F(PreviewToolbar, PreviewToolbarCheckBoxIsKeptInTheIniAndSurvivesARestart) {
    Abrir(2);
    Barra->SetPreview(&Preview());
    EXPECT_FALSE(Barra->checkboxInfoAdicionais->Checked());
    EXPECT_FALSE(Preview().MostrarInformacoesAdicionais());

    Barra->checkboxInfoAdicionais->SetChecked(true);  // the user's click
    EXPECT_TRUE(Preview().MostrarInformacoesAdicionais());
    // The default passed is the opposite of the expected value, here and in the check at the end,
    // so a missing key cannot look like a stored one. The state is already in the file right after
    // the click, not just when the form closes.
    EXPECT_TRUE(nUtilArquivo::AbrirIniPrograma()->ReadBool(Secao, Chave, false));

    // A restart: a new preview and strip read the stored state.
    P = std::make_unique<testutil::TExportPreview>();
    auto* Nova = new TnrwPreviewToolbar(&P->Form());
    Nova->SetParent(&P->Form());
    EXPECT_FALSE(Nova->checkboxInfoAdicionais->Checked());  // read when a preview is bound
    Nova->SetPreview(&Preview());
    EXPECT_TRUE(Nova->checkboxInfoAdicionais->Checked());
    EXPECT_TRUE(Preview().MostrarInformacoesAdicionais());

    Nova->checkboxInfoAdicionais->SetChecked(false);
    EXPECT_FALSE(Preview().MostrarInformacoesAdicionais());
    EXPECT_FALSE(nUtilArquivo::AbrirIniPrograma()->ReadBool(Secao, Chave, true));
}

TEST_F(PreviewToolbar, PreviewToolbarCheckBoxWithoutPreviewWritesNothing) {
    // The stored state and the unchecked box disagree on purpose: a strip that wrote its own state
    // without a preview would turn the stored true into false. Binding then has to take the file's
    // value over the box's.
    GravarInfo(true);
    Barra->checkboxInfoAdicionais->SetChecked(false);
    EXPECT_TRUE(nUtilArquivo::AbrirIniPrograma()->ReadBool(Secao, Chave, false));
    Barra->SetPreview(&Preview());
    EXPECT_TRUE(Barra->checkboxInfoAdicionais->Checked());
    EXPECT_TRUE(Preview().MostrarInformacoesAdicionais());
}

// ---- Search box and timer ---------------------------------------------------------------------

TEST_F(PreviewToolbar, PreviewToolbarTypingInTheSearchBoxRestartsTheTimer) {
    Barra->SetPreview(&Preview());
    Barra->edtLocate->SetText("Fo");
    EXPECT_TRUE(Barra->Timer->Enabled());
    EXPECT_EQ(Barra->Timer->Interval(), 300u);
    // The handler is called directly instead of waiting 300 milliseconds. It switches the timer
    // off, so one pause in typing gives one search, and the next change starts it again.
    Barra->TimerTimer(Barra->Timer);
    EXPECT_FALSE(Barra->Timer->Enabled());
    Barra->edtLocate->SetText("Fol");
    EXPECT_TRUE(Barra->Timer->Enabled());
}

TEST_F(PreviewToolbar, PreviewToolbarSearchTimerColoursTheBoxAndBeepsWhenNotFound) {
    Abrir(5, {3, 4});
    Barra->SetPreview(&Preview());
    struct Caso {
        const char* Texto;
        Integer Desde;   // shown page before the search
        Integer Pagina;  // shown page afterwards
        TColor Cor;
        int Bipes;
    };
    // The text is on pages 3 and 4. From 1, "acao" finds page 3, so case and accents do not count;
    // from 4 the shown page itself is a match; from 5 nothing follows and the search does not wrap
    // round to 3. A search that fails leaves the shown page alone.
    const Caso Casos[] = {
        {"acao", 1, 3, clBlack, 0},     {"AÇÃO", 4, 4, clBlack, 0},
        {"acao", 5, 5, clRed, 1},  // only from the shown page on
        {"", 1, 1, clRed, 1},      // an empty box finds nothing
        {"nada disso", 2, 2, clRed, 1}, {"Folha 5", 1, 5, clBlack, 0},
    };
    for (const Caso& C : Casos) {
        Preview().SetPageNumber(C.Desde);
        // Starting from red makes a successful search prove itself by turning the text black; for
        // a failed one the beep is the telling check.
        Barra->edtLocate->Font()->SetColor(clRed);
        Bipes = 0;
        Barra->edtLocate->SetText(QString::fromUtf8(C.Texto));
        Barra->TimerTimer(Barra->Timer);
        EXPECT_FALSE(Barra->Timer->Enabled()) << C.Texto;
        EXPECT_EQ(Preview().PageNumber(), C.Pagina) << C.Texto;
        EXPECT_EQ(Barra->edtLocate->Font()->Color(), C.Cor) << C.Texto;
        EXPECT_EQ(Bipes, C.Bipes) << C.Texto;
    }
}

TEST_F(PreviewToolbar, PreviewToolbarSearchButtonsMoveThroughTheHits) {
    Abrir(5, {2, 4});
    Barra->SetPreview(&Preview());
    // The timer handler is not run here, so the buttons have to search for the text themselves.
    // The first click goes from page 1 to the hit on 2, the second skips page 3 to reach 4, and
    // the way back passes over it again.
    Barra->edtLocate->SetText("ação");
    Barra->cmdLocateNext->Click();
    EXPECT_EQ(Preview().PageNumber(), 2);
    Barra->cmdLocateNext->Click();
    EXPECT_EQ(Preview().PageNumber(), 4);
    Barra->cmdLocatePrior->Click();
    EXPECT_EQ(Preview().PageNumber(), 2);
}

}  // namespace
