// The preview's search and key commands: hits of a text in the label items (accents and case
// ignored, first occurrence per label, exact hit rectangles by alignment), stepping through hits
// across pages with F3 and Shift+F3, the incremental search, the reading band moved by keys, the
// copy of the band's line and one table over every key command.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/PageStoreWriter.h"
#include "ui/nEdit_U.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwView.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

const QString Sans = QStringLiteral("Liberation Sans");

// One label of a test page (stored units at 96 pixels per inch).
struct TRotulo {
    QString Text;
    SmallInt Left = 8;
    SmallInt Top = 48;
    SmallInt Right = 400;
    SmallInt Bottom = 64;
    Byte Alignment = 0;
};
using TPagina = std::vector<TRotulo>;

// One hit as the list holds it.
struct THit {
    Integer Left, Top, Right, Bottom;
};

std::vector<THit> HitsOf(const TnrwListLocate& L) {
    std::vector<THit> R;
    auto& List = const_cast<TnrwListLocate&>(L);
    const Integer Keep = List.RecNo();
    for (Integer I = 1; I <= List.RecordCount(); ++I) {
        List.SetRecNo(I);
        R.push_back({List.Left(), List.Top(), List.Right(), List.Bottom()});
    }
    List.SetRecNo(Keep);
    return R;
}

// A preview on a form at 96 ppi, a report of pages in Liberation Sans 10, the clipboard and the
// prompts through a scripted interaction.
class PreviewSearchFixture : public ::testing::Test {
protected:
    void SetUp() override { Guard = std::make_unique<rtl::TInteractionGuard>(Script); }
    void TearDown() override {
        EXPECT_TRUE(P.Erros.isEmpty()) << S(P.Erros.join("|"));
        EXPECT_EQ("", S(Script.Verify()));
    }

    TnrwPreview& Preview() { return P.Preview(); }

    void Relatorio(const std::vector<TPagina>& Paginas, SmallInt PixelsPerInch = 96) {
        auto& W = P.Begin();
        for (const TPagina& Pagina : Paginas) {
            W.StartPage(8, 16);
            W.Font(Sans, 10);
            for (const TRotulo& R : Pagina) {
                W.Label(R.Text, R.Left, R.Top, R.Right, R.Bottom, R.Alignment);
            }
            W.EndPage();
        }
        testutil::TReportHeader H = testutil::LetterHeader(nrwtiGrafico);
        H.PixelsPerInch = PixelsPerInch;
        ASSERT_TRUE(P.Finish(H)) << S(P.Erros.join("|"));
    }

    // A toolbar bound to the preview, on the same form.
    TnrwPreviewToolbar& Barra() {
        if (!Bar) {
            Bar = new TnrwPreviewToolbar(&P.Form());
            Bar->SetParent(&P.Form());
            Bar->SetAlign(alTop);
            Bar->SetPreview(&Preview());
            Preview().SetToolbar(Bar);
        }
        return *Bar;
    }
    // The text of the toolbar's search box.
    void SearchText(const QString& Text) {
        TnrwPreviewToolbar& B = Barra();
        ASSERT_NE(nullptr, B.edtLocate);
        B.edtLocate->SetText(Text);
    }

    Word Key(Word K, TShiftState Shift = {}) {
        Preview().FormKeyDown(&Preview(), K, Shift);
        return K;
    }

    Integer Scroll() { return Preview().VertBar()->Position(); }
    void SetScroll(Integer Value) {
        // As the bar does at the end of a scroll: the frame follows.
        TScrollBar* Bar = Preview().VertBar();
        Bar->SetPosition(Value);
        Integer Pos = Bar->Position();
        Bar->OnScroll(Bar, scEndScroll, Pos);
    }

    TScriptedInteraction Script;
    std::unique_ptr<rtl::TInteractionGuard> Guard;
    testutil::TExportPreview P;
    TnrwPreviewToolbar* Bar = nullptr;
};

// ---- Locate ------------------------------------------------------------------------------------

class PreviewSearchLocate : public PreviewSearchFixture {};

TEST_F(PreviewSearchLocate, FindsLabelsIgnoringAccentsAndCaseOnceEach) {
    struct TCaso {
        const char* Name;
        QString Caption;
        QString Search;
        int Hits;
    };
    const std::vector<TCaso> Casos = {
        {"accents of the search text", "SITUACAO: ACAO", "ação", 1},
        {"accents of the caption", "Ação", "acao", 1},
        {"accents on both sides", "Ação", "AÇÃO", 1},
        {"a part of the caption", "Relação de clientes", "clien", 1},
        {"first occurrence only", "abc abc abc", "abc", 1},
        {"blanks are kept", "Total geral", "l g", 1},
        {"no such text", "Total", "Saldo", 0},
        {"empty search text", "Total", "", 0},
        {"longer than the caption", "Total", "Total geral do mês", 0},
        {"empty caption", "", "a", 0},
    };
    std::vector<TPagina> Paginas;
    for (const TCaso& C : Casos) {
        Paginas.push_back({{C.Caption}});
    }
    Relatorio(Paginas);
    for (std::size_t I = 0; I < Casos.size(); ++I) {
        const TCaso& C = Casos[I];
        const bool Found = Preview().Locate(Integer(I + 1), C.Search);
        EXPECT_EQ(C.Hits > 0, Found) << C.Name;
        EXPECT_EQ(C.Hits, Preview().Hits().RecordCount()) << C.Name;
        if (Found) {
            EXPECT_EQ(1, Preview().Hits().RecNo()) << C.Name;
        }
    }
    // With the OEM conversion of text printing the caption is searched as the printer gets it:
    // "Ação" becomes "A‡Æo", which "acao" no longer matches.
    Preview().FOEMConvert = true;
    EXPECT_FALSE(Preview().Locate(2, "acao"));
    EXPECT_TRUE(Preview().Locate(2, "o"));
    Preview().FOEMConvert = false;
    EXPECT_TRUE(Preview().Locate(2, "acao"));
}

TEST_F(PreviewSearchLocate, EveryLabelOfThePageInStoredOrderAndNothingElse) {
    auto& W = P.Begin();
    W.StartPage();
    W.Font(Sans, 10);
    W.Label("ação um", 8, 48, 400, 64);
    W.Label("nada", 8, 64, 400, 80);
    // A separator caption with the text is not searched.
    W.Caption("ação", "ação=1");
    W.Label("AÇÃO dois", 8, 80, 400, 96);
    W.Label("três ação", 8, 96, 400, 112);
    W.EndPage();
    W.StartPage();
    W.Caption("ação", "ação=2");
    W.EndPage();
    ASSERT_TRUE(P.Finish(testutil::LetterHeader(nrwtiGrafico)));
    EXPECT_FALSE(Preview().Locate(2, "acao"));
    ASSERT_TRUE(Preview().Locate(1, "acao"));
    const std::vector<THit> H = HitsOf(Preview().Hits());
    ASSERT_EQ(3u, H.size());
    EXPECT_EQ(48, H[0].Top);
    EXPECT_EQ(80, H[1].Top);
    EXPECT_EQ(96, H[2].Top);
    EXPECT_EQ(1, Preview().Hits().RecNo());
    EXPECT_FALSE(Preview().IsPageChange);
    // A page outside the report: nothing, the list emptied.
    Preview().IsPageChange = true;
    EXPECT_FALSE(Preview().Locate(3, "acao"));
    EXPECT_TRUE(Preview().Hits().IsEmpty());
    EXPECT_FALSE(Preview().IsPageChange);
    P.Erros.clear();  // the store reports the page outside the report
}

// Liberation Sans 10 at 96 ppi: "Saldo " 37, "inicial" 33, "Saldo inicial" 70, "  " 8,
// "Saldo do dia" 72, "Saldo do " 55, "dia" 17, "do" 14 pixels wide, 15 high. Labels from 100
// to 400 (stored units at 96 ppi, so pixels at 100 %).
TEST_F(PreviewSearchLocate, HitRectanglesByAlignment) {
    struct TCaso {
        const char* Name;
        QString Caption;
        QString Search;
        Byte Alignment;
        Integer Left, Right;
    };
    const std::vector<TCaso> Casos = {
        // 100 + 37; + 33
        {"left", "Saldo inicial", "inicial", 0, 137, 170},
        // 100 + 300 div 2 - 70 div 2 + 37
        {"centred", "Saldo inicial", "inicial", 1, 252, 285},
        // 400 - 70 + 37
        {"right", "Saldo inicial", "inicial", 2, 367, 400},
        // The label starts after the two leading blanks (108); 400 - 108 - 5 - 72 = 215 more
        // units over 2 blanks, 107 each and 1 for the first: 108 + 55 + 2 * 107 + 1.
        {"justified", "  Saldo do dia", "dia", 7, 378, 395},
        // 400 - 100 - 5 - 72 = 223 over 2 blanks: "Saldo " is 37 + 111 + 1 wide, "do dia"
        // 35 + 111 + 1.
        {"justified, from the middle word", "Saldo do dia", "do dia", 7, 249, 396},
        // The first "do" is inside "Saldo": 100 + width("Sal") 19, + 14.
        {"justified, first occurrence", "Saldo do dia", "do", 7, 119, 133},
        // Without blanks between words nothing is spread and the leading blanks stay.
        {"justified, one word", "  inicial", "inicial", 7, 108, 141},
        // The accent-free caption is measured.
        {"accents", "Saldo inicial", "INICIÁL", 0, 137, 170},
    };
    std::vector<TPagina> Paginas;
    for (const TCaso& C : Casos) {
        Paginas.push_back({{C.Caption, 100, 200, 400, 216, C.Alignment}});
    }
    Relatorio(Paginas);
    for (std::size_t I = 0; I < Casos.size(); ++I) {
        const TCaso& C = Casos[I];
        ASSERT_TRUE(Preview().Locate(Integer(I + 1), C.Search)) << C.Name;
        const TnrwListLocate& H = Preview().Hits();
        EXPECT_EQ(C.Left, H.Left()) << C.Name;
        EXPECT_EQ(C.Right, H.Right()) << C.Name;
        EXPECT_EQ(200, H.Top()) << C.Name;
        EXPECT_EQ(215, H.Bottom()) << C.Name;  // the font's cell height
    }
    // Logical units: the zoom changes nothing.
    Preview().SetZoom(nrwZoom200);
    ASSERT_TRUE(Preview().Locate(2, "inicial"));
    EXPECT_EQ(252, Preview().Hits().Left());
    EXPECT_EQ(285, Preview().Hits().Right());
}

// A store written on a screen of 120 or 144 pixels per inch, shown at 96: the hit is laid over
// the ink of the text it marks at every zoom (the page's picture against the box's tint).
TEST_F(PreviewSearchLocate, HitsLieOverTheirTextAtAnyStoreResolutionAndZoom) {
    struct TCaso {
        SmallInt PixelsPerInch;
        TnrwZoom Zoom;
    };
    const std::vector<TCaso> Casos = {
        {120, nrwZoom050}, {120, nrwZoom100}, {120, nrwZoom200},
        {144, nrwZoom050}, {144, nrwZoom100}, {144, nrwZoom200},
    };
    const auto Escuro = [](QRgb Cor) { return qGray(Cor) < 128; };
    for (const TCaso& C : Casos) {
        const std::string Nome = std::to_string(C.PixelsPerInch) + " ppi at " +
                                 std::to_string(nrwFrame::ZoomPercentOf(C.Zoom)) + " %";
        // Logical 100, 200 .. 500, 216 (pixels at 96 per inch) in the store's units.
        const auto Em = [&C](int Logico) { return static_cast<SmallInt>(Logico * C.PixelsPerInch / 96); };
        Relatorio({{{"MMMM      alvo", Em(100), Em(200), Em(500), Em(216)}}}, C.PixelsPerInch);
        Preview().SetZoom(C.Zoom);
        Preview().SetFaixaIntensity(0);
        ASSERT_TRUE(Preview().Locate(1, "alvo")) << Nome;

        const QImage Pagina = Preview().PreviewBitmap()->ToImage();
        const QImage Tela = Preview().PageBox()->PaintImage();
        QRect Marca;               // what the hit tints
        std::vector<int> Colunas;  // columns with ink
        for (int Y = 0; Y < std::min(Pagina.height(), Tela.height()); ++Y) {
            for (int X = 0; X < std::min(Pagina.width(), Tela.width()); ++X) {
                if (Tela.pixel(X, Y) != Pagina.pixel(X, Y)) {
                    Marca |= QRect(X, Y, 1, 1);
                }
            }
        }
        QRect Tinta;
        for (int X = 0; X < Pagina.width(); ++X) {
            for (int Y = 0; Y < Pagina.height(); ++Y) {
                if (Escuro(Pagina.pixel(X, Y))) {
                    Tinta |= QRect(X, Y, 1, 1);
                    if (Colunas.empty() || Colunas.back() != X) {
                        Colunas.push_back(X);
                    }
                }
            }
        }
        ASSERT_FALSE(Marca.isEmpty()) << Nome;
        ASSERT_GE(Colunas.size(), 2u) << Nome;
        // The blanks are the widest gap between ink columns: "MMMM" before it, "alvo" after.
        std::size_t Corte = 1;
        for (std::size_t I = 1; I < Colunas.size(); ++I) {
            if (Colunas[I] - Colunas[I - 1] > Colunas[Corte] - Colunas[Corte - 1]) {
                Corte = I;
            }
        }
        const int FimM = Colunas[Corte - 1];
        const int InicioAlvo = Colunas[Corte];
        const int FimAlvo = Colunas.back();
        EXPECT_GT(Marca.left(), FimM) << Nome;
        EXPECT_LE(Marca.left(), InicioAlvo) << Nome;
        EXPECT_GE(Marca.left(), InicioAlvo - 3) << Nome;
        EXPECT_GE(Marca.right(), FimAlvo) << Nome;
        EXPECT_LE(Marca.right(), FimAlvo + 3) << Nome;
        EXPECT_LE(Marca.top(), Tinta.top()) << Nome;
        EXPECT_GE(Marca.bottom(), Tinta.bottom()) << Nome;
        // The band scrolled to follows the hit's top on the box.
        Preview().SetFaixaLocateTop(0);
        Preview().LocateFromShownPage("alvo");
        EXPECT_EQ(Marca.top(), Preview().FaixaLocateTop()) << Nome;
        Preview().SetZoom(nrwZoom100);
    }
}

// The font of the label is the one all font items before it give, names carried over.
TEST_F(PreviewSearchLocate, MeasuresWithTheFontTheItemsBeforeTheLabelGive) {
    auto& W = P.Begin();
    const QString Mono = QStringLiteral("Liberation Mono");
    W.StartPage();
    W.Font(Mono, 10);
    W.Label("Saldo inicial", 100, 200, 400, 216);
    W.EndPage();
    // Page 2: a name, then the size and style without a name, labels between them.
    W.StartPage();
    W.Font(Mono, 8);
    W.Label("nada", 100, 100, 400, 116);
    W.Font(Sans, 10);
    W.Label("nada", 100, 150, 400, 166);
    W.Font("", 20, 1);
    W.Label("Saldo inicial", 100, 200, 400, 240);
    W.EndPage();
    // Page 3: the same font in one item.
    W.StartPage();
    W.Font(Sans, 20, 1);
    W.Label("Saldo inicial", 100, 200, 400, 240);
    W.EndPage();
    ASSERT_TRUE(P.Finish(testutil::LetterHeader(nrwtiGrafico)));
    std::vector<std::vector<THit>> Hits;
    for (const Integer Page : {1, 2, 3}) {
        ASSERT_TRUE(Preview().Locate(Page, "inicial")) << Page;
        Hits.push_back(HitsOf(Preview().Hits()));
    }
    ASSERT_EQ(1u, Hits[1].size());
    EXPECT_EQ(Hits[2][0].Left, Hits[1][0].Left);
    EXPECT_EQ(Hits[2][0].Right, Hits[1][0].Right);
    EXPECT_EQ(Hits[2][0].Bottom, Hits[1][0].Bottom);
    EXPECT_NE(Hits[0][0].Left, Hits[1][0].Left);  // Mono 10 measures otherwise
    EXPECT_GT(Hits[1][0].Bottom - 200, 15);
}

// ---- Stepping through hits ----------------------------------------------------------------------

// Pages 2, 4 (two hits) and 6 hold "alvo".
class PreviewSearchPaging : public PreviewSearchFixture {
protected:
    void SetUp() override {
        PreviewSearchFixture::SetUp();
        Relatorio({{{"nada"}},
                   {{"alvo 2", 8, 160}},
                   {{"nada"}},
                   {{"primeiro alvo", 8, 320}, {"segundo ALVO", 8, 480}},
                   {{"nada"}},
                   {{"alvo 6", 8, 640}}});
    }
    struct TState {
        Integer Page, RecNo, LocateTop;
    };
    TState State() { return {Preview().PageNumber(), Preview().Hits().RecNo(), Preview().FaixaLocateTop()}; }
};

TEST_F(PreviewSearchPaging, F3AndShiftF3WalkTheHitsWithoutWrapping) {
    SearchText("alvo");
    struct TPasso {
        const char* Name;
        Word Key;
        TShiftState Shift;
        TState Expected;
    };
    const std::vector<TPasso> Passos = {
        {"first hit after the shown page", VK_F3, {}, {2, 1, 160}},
        {"next page with hits", VK_F3, {}, {4, 1, 320}},
        {"next hit on the page", VK_F3, {}, {4, 2, 480}},
        {"none left on page 4: on from page 5", VK_F3, {}, {6, 1, 640}},
        {"after the last hit: unchanged", VK_F3, {}, {6, 1, 640}},
        {"back onto page 4: its last hit", VK_F3, {ssShift}, {4, 2, 480}},
        {"previous hit on the page", VK_F3, {ssShift}, {4, 1, 320}},
        {"back onto page 2", VK_F3, {ssShift}, {2, 1, 160}},
        {"before the first hit: unchanged", VK_F3, {ssShift}, {2, 1, 160}},
    };
    for (const TPasso& Passo : Passos) {
        EXPECT_EQ(Passo.Key, Key(Passo.Key, Passo.Shift)) << Passo.Name << ": F3 keeps its key";
        const TState St = State();
        EXPECT_EQ(Passo.Expected.Page, St.Page) << Passo.Name;
        EXPECT_EQ(Passo.Expected.RecNo, St.RecNo) << Passo.Name;
        EXPECT_EQ(Passo.Expected.LocateTop, St.LocateTop) << Passo.Name;
    }
}

TEST_F(PreviewSearchPaging, AfterPagingTheShownPageIsSearchedFirst) {
    SearchText("alvo");
    // PageNext onto page 2: F3 finds page 2's hit, not page 4's.
    ASSERT_TRUE(Preview().PageNext());
    Preview().LocateNext();
    EXPECT_EQ(2, Preview().PageNumber());
    EXPECT_EQ(1, Preview().Hits().RecordCount());
    // After a search it continues after the shown page.
    Preview().LocateNext();
    EXPECT_EQ(4, Preview().PageNumber());
    // PageLast onto page 6, then Shift+F3 searches page 6 first.
    ASSERT_TRUE(Preview().PageLast());
    Preview().LocatePrior();
    EXPECT_EQ(6, Preview().PageNumber());
    EXPECT_EQ(640, Preview().FaixaLocateTop());
    // PagePrior onto page 5 (no hits): Shift+F3 shows page 4's last hit.
    ASSERT_TRUE(Preview().PagePrior());
    Preview().LocatePrior();
    EXPECT_EQ(4, Preview().PageNumber());
    EXPECT_EQ(2, Preview().Hits().RecNo());
}

TEST_F(PreviewSearchPaging, NothingFoundKeepsPageAndHits) {
    SearchText("alvo");
    Preview().LocateNext();
    ASSERT_EQ(2, Preview().PageNumber());
    for (const QString& Text : {QStringLiteral("inexistente"), QString()}) {
        Barra().edtLocate->SetText(Text);
        Preview().LocateNext();
        EXPECT_EQ(2, Preview().PageNumber()) << S(Text);
        EXPECT_EQ(1, Preview().Hits().RecordCount()) << S(Text);
        EXPECT_EQ(160, Preview().FaixaLocateTop()) << S(Text);
        Preview().LocatePrior();
        EXPECT_EQ(2, Preview().PageNumber()) << S(Text);
        EXPECT_EQ(1, Preview().Hits().RecordCount()) << S(Text);
    }
}

TEST_F(PreviewSearchPaging, IncrementalSearchFromTheShownPage) {
    struct TCaso {
        Integer From;
        QString Text;
        bool Found;
        Integer Page;
    };
    const std::vector<TCaso> Casos = {
        {1, "alvo", true, 2},    {2, "ALVO", true, 2},     {3, "alvo", true, 4}, {5, "alvo", true, 6},
        {1, "segundo", true, 4}, {5, "segundo", false, 5}, {1, "", false, 1},    {1, "inexistente", false, 1},
    };
    for (const TCaso& C : Casos) {
        Preview().SetPageNumber(C.From);
        EXPECT_EQ(C.Found, Preview().LocateFromShownPage(C.Text)) << S(C.Text) << " from " << C.From;
        EXPECT_EQ(C.Page, Preview().PageNumber()) << S(C.Text) << " from " << C.From;
        EXPECT_EQ(C.Found, !Preview().Hits().IsEmpty()) << S(C.Text) << " from " << C.From;
        if (C.Found) {
            EXPECT_EQ(Preview().Hits().Top(), Preview().FaixaLocateTop()) << S(C.Text);
        }
    }
}

// Hits are in logical units; the band that scrolls the hit into view is in the page box's pixels.
TEST_F(PreviewSearchPaging, TheHitIsScrolledToAtTheZoom) {
    Preview().SetZoom(nrwZoom150);
    Preview().SetPageNumber(1);
    ASSERT_TRUE(Preview().LocateFromShownPage("alvo 6"));
    EXPECT_EQ(640, Preview().Hits().Top());
    EXPECT_EQ(960, Preview().FaixaLocateTop());
}

// ---- Band and its line ---------------------------------------------------------------------------

class PreviewSearchBand : public PreviewSearchFixture {};

TEST_F(PreviewSearchBand, HeightKeepsTheLineAndOutOfPageTopsAreRefused) {
    Relatorio({{{"a"}}});
    Preview().SetFaixaTop(48);
    Preview().SetFaixaHeight(20);
    EXPECT_EQ(60, Preview().FaixaTop());
    const Integer Fundo = Preview().PageBox()->Height() - Preview().FaixaHeight();
    for (const Integer Top : {-1, Fundo + 1, 100000}) {
        Preview().SetFaixaTop(Top);
        EXPECT_EQ(60, Preview().FaixaTop()) << Top;
    }
    Preview().SetFaixaTop(Fundo);
    EXPECT_EQ(Fundo, Preview().FaixaTop());
}

TEST_F(PreviewSearchBand, CtrlUpAndDownMoveTheBandAndTurnPagesAtTheEnds) {
    Relatorio({{{"a"}}, {{"b"}}});
    const Integer H = Preview().FaixaHeight();
    const Integer Fundo = Preview().PageBox()->Height() - H;
    EXPECT_EQ(0, Key(VK_DOWN, {ssCtrl}));
    EXPECT_EQ(H, Preview().FaixaTop());
    EXPECT_EQ(0, Key(VK_UP, {ssCtrl}));
    EXPECT_EQ(0, Preview().FaixaTop());

    // On the last band line of page 1: scrolled on (page 2) and the band at the top.
    Preview().SetFaixaTop(Fundo);
    Key(VK_DOWN, {ssCtrl});
    EXPECT_EQ(2, Preview().PageNumber());
    EXPECT_EQ(0, Preview().FaixaTop());
    EXPECT_EQ(0, Scroll());
    // At the top of page 2: back onto page 1 scrolled to its bottom, the band at the bottom.
    Key(VK_UP, {ssCtrl});
    EXPECT_EQ(1, Preview().PageNumber());
    EXPECT_EQ(Fundo, Preview().FaixaTop());
    EXPECT_GT(Scroll(), 0);
}

TEST_F(PreviewSearchBand, CtrlUpAndDownAtTheEndsOfAOnePageReport) {
    Relatorio({{{"a"}}});
    const Integer Fundo = Preview().PageBox()->Height() - Preview().FaixaHeight();
    Preview().SetFaixaTop(Fundo);
    Key(VK_DOWN, {ssCtrl});
    EXPECT_EQ(0, Preview().FaixaTop());
    EXPECT_EQ(1, Preview().PageNumber());
    Key(VK_UP, {ssCtrl});
    EXPECT_EQ(Fundo, Preview().FaixaTop());
    EXPECT_EQ(1, Preview().PageNumber());
}

TEST_F(PreviewSearchBand, CtrlCCopiesTheLabelsOnTheBandsLine) {
    // Tops 95 .. 105 are on the line of a band at 100 (stored units); the walk ends at the first
    // label below it.
    const TPagina Pagina = {{"antes", 8, 40}, {"X", 8, 95},  {"A", 100, 100},    {"", 150, 100},
                            {"B", 200, 105},  {"C", 8, 106}, {"tarde", 300, 100}};
    struct TCaso {
        const char* Name;
        TnrwZoom Zoom;
        SmallInt PixelsPerInch;
        Integer Band;  // paint-box pixels
        QString Expected;
    };
    const std::vector<TCaso> Casos = {
        {"100 %", nrwZoom100, 96, 100, "X A B"},
        {"150 %: the band's pixels in stored units", nrwZoom150, 96, 150, "X A B"},
        {"200 %", nrwZoom200, 96, 200, "X A B"},
        {"store at 192 ppi", nrwZoom100, 192, 50, "X A B"},
        {"one line", nrwZoom100, 96, 40, "antes"},
        {"between lines", nrwZoom100, 96, 70, ""},
        {"below every text", nrwZoom100, 96, 900, ""},
    };
    for (const TCaso& C : Casos) {
        Relatorio({Pagina}, C.PixelsPerInch);
        Preview().SetZoom(C.Zoom);
        Preview().SetFaixaTop(C.Band);
        ASSERT_EQ(C.Band, Preview().FaixaTop()) << C.Name;
        Script.SetClipboardText("antigo");
        Preview().IsPageChange = true;
        EXPECT_EQ(Word('C'), Key(Word('C'), {ssCtrl})) << C.Name;
        EXPECT_EQ(S(C.Expected), S(Script.ClipboardText())) << C.Name;
        EXPECT_FALSE(Preview().IsPageChange) << C.Name;
        Preview().SetZoom(nrwZoom100);
    }
}

// ---- The key table ------------------------------------------------------------------------------

// Five pages, page 3 shown scrolled down by 128 with the band at 160; "alvo" on pages 2 and 4.
class PreviewSearchKeys : public PreviewSearchFixture {
protected:
    static constexpr Integer Any = INT_MIN;
    void SetUp() override {
        PreviewSearchFixture::SetUp();
        Relatorio(
            {{{"um"}}, {{"alvo", 8, 200}}, {{"linha da faixa", 8, 160}}, {{"alvo", 8, 300}}, {{"cinco"}}});
    }
    void Inicio() {
        if (!P.Form().Visible()) {
            P.Form().Show();  // focus moves on a showing form only
        }
        Preview().SetPageNumber(3);
        Preview().ClearLocateCache();
        Preview().IsPageChange = false;
        SetScroll(128);
        Preview().SetFaixaTop(160);
        Script.SetClipboardText("antigo");
        P.Form().SetFocusedControl(&Preview());
    }
    // The toolbar box with the focus: 'z'oom, 'l'ocate, 'p'age, '-' none of them.
    char Focado() {
        if (Bar == nullptr) {
            return '-';
        }
        if (Bar->cmbZoom != nullptr && Bar->cmbZoom->Focused()) {
            return 'z';
        }
        if (Bar->edtLocate != nullptr && Bar->edtLocate->Focused()) {
            return 'l';
        }
        if (Bar->edtPage != nullptr && Bar->edtPage->Focused()) {
            return 'p';
        }
        return '-';
    }
    struct TState {
        Integer Page = Any, Scroll = Any, Band = Any;
        QString Clipboard = "antigo";
    };
    void Check(const TState& E, const std::string& Name) {
        if (E.Page != Any) {
            EXPECT_EQ(E.Page, Preview().PageNumber()) << Name;
        }
        if (E.Scroll != Any) {
            EXPECT_EQ(E.Scroll, Scroll()) << Name;
        }
        if (E.Band != Any) {
            EXPECT_EQ(E.Band, Preview().FaixaTop()) << Name;
        }
        EXPECT_EQ(S(E.Clipboard), S(Script.ClipboardText())) << Name;
    }
};

TEST_F(PreviewSearchKeys, EveryCommandWithItsKeyAfterwards) {
    SearchText("alvo");
    const Integer Fim = Preview().ZoomHeight() - rtl::MulDiv(Preview().ClientHeight(), 5, 6);
    const TShiftState Ctrl{ssCtrl};
    const TShiftState Shift{ssShift};
    struct TCaso {
        const char* Name;
        Word Key;
        TShiftState Shift;
        bool Cleared;
        TState Expected;
        char Focus = '-';
    };
    const std::vector<TCaso> Casos = {
        {"Page Up", VK_PRIOR, {}, true, {2, Any, 0}},
        {"Page Down", VK_NEXT, {}, true, {4, Any, 0}},
        {"Home", VK_HOME, {}, true, {3, 0, 160}},
        {"End", VK_END, {}, true, {3, Fim, 160}},
        {"Up: one scroll step", VK_UP, {}, true, {3, 128 - TnrwPreview::WheelStep, 160}},
        {"Down: one scroll step", VK_DOWN, {}, true, {3, 128 + TnrwPreview::WheelStep, 160}},
        {"F3", VK_F3, {}, false, {4, Any, 0}},
        {"Shift+F3", VK_F3, Shift, false, {2, Any, 0}},
        {"Ctrl+Page Up", VK_PRIOR, Ctrl, true, {1, Any, 0}},
        {"Ctrl+Page Down", VK_NEXT, Ctrl, true, {5, Any, 0}},
        {"Ctrl+Up", VK_UP, Ctrl, true, {3, Any, 160 - 16}},
        {"Ctrl+Down", VK_DOWN, Ctrl, true, {3, Any, 160 + 16}},
        {"Ctrl+C", Word('C'), Ctrl, false, {3, 128, 160, "linha da faixa"}},
        {"Ctrl+J", Word('J'), Ctrl, true, {3, 128, 160}, 'z'},
        {"Ctrl+L", Word('L'), Ctrl, true, {3, 128, 160}, 'l'},
        {"Ctrl+G", Word('G'), Ctrl, true, {3, 128, 160}, 'p'},
        {"Shift+Ctrl+J", Word('J'), TShiftState{ssCtrl, ssShift}, false, {3, 128, 160}},
        {"J alone", Word('J'), {}, false, {3, 128, 160}},
        {"Alt+G", Word('G'), TShiftState{ssAlt}, false, {3, 128, 160}},
        // Other modifiers do nothing and keep the key.
        {"Ctrl+Shift+Page Up", VK_PRIOR, TShiftState{ssCtrl, ssShift}, false, {3, 128, 160}},
        {"Shift+Page Down", VK_NEXT, Shift, false, {3, 128, 160}},
        {"Alt+Page Down", VK_NEXT, TShiftState{ssAlt}, false, {3, 128, 160}},
        {"Shift+Home", VK_HOME, Shift, false, {3, 128, 160}},
        {"Ctrl+Home", VK_HOME, Ctrl, false, {3, 128, 160}},
        {"Shift+Down", VK_DOWN, Shift, false, {3, 128, 160}},
        {"Ctrl+Shift+Down", VK_DOWN, TShiftState{ssCtrl, ssShift}, false, {3, 128, 160}},
        {"Ctrl+F3", VK_F3, Ctrl, false, {3, 128, 160}},
        {"Ctrl+Shift+F3", VK_F3, TShiftState{ssCtrl, ssShift}, false, {3, 128, 160}},
        {"C alone", Word('C'), {}, false, {3, 128, 160}},
        {"Ctrl+Alt+C", Word('C'), TShiftState{ssCtrl, ssAlt}, false, {3, 128, 160}},
        {"Ctrl+Shift+C", Word('C'), TShiftState{ssCtrl, ssShift}, false, {3, 128, 160}},
        {"F11 alone", VK_F11, {}, false, {3, 128, 160}},
        {"a key of no command", Word('X'), Ctrl, false, {3, 128, 160}},
    };
    for (const TCaso& C : Casos) {
        Inicio();
        const Word Depois = Key(C.Key, C.Shift);
        EXPECT_EQ(C.Cleared ? 0 : C.Key, Depois) << C.Name;
        Check(C.Expected, C.Name);
        EXPECT_EQ(C.Focus, Focado()) << C.Name;
    }
}

TEST_F(PreviewSearchKeys, ArrowsStayWithTheZoomBoxWhileItHasTheFocus) {
    TnrwPreviewToolbar& B = Barra();
    ASSERT_NE(nullptr, B.cmbZoom);
    for (const Word K : {VK_UP, VK_DOWN}) {
        Inicio();
        B.cmbZoom->SetFocus();
        ASSERT_TRUE(B.cmbZoom->Focused());
        EXPECT_EQ(K, Key(K)) << K;
        EXPECT_EQ(128, Scroll()) << K;
        // Ctrl+Up and Ctrl+Down are not the zoom box's.
        EXPECT_EQ(0, Key(K, {ssCtrl})) << K;
        EXPECT_EQ(K == VK_UP ? 144 : 176, Preview().FaixaTop()) << K;
    }
}

TEST_F(PreviewSearchKeys, WithoutAToolbarTheBoxCommandsDoNothingElse) {
    Inicio();
    for (const Word K : {Word('J'), Word('L'), Word('G')}) {
        EXPECT_EQ(0, Key(K, {ssCtrl})) << K;
    }
    EXPECT_EQ(Word(VK_F3), Key(VK_F3));
    EXPECT_EQ(Word(VK_F3), Key(VK_F3, {ssShift}));
    EXPECT_EQ(3, Preview().PageNumber());
    EXPECT_TRUE(Preview().Hits().IsEmpty());
    // The arrows scroll.
    EXPECT_EQ(0, Key(VK_DOWN));
    EXPECT_EQ(128 + TnrwPreview::WheelStep, Scroll());
}

TEST_F(PreviewSearchKeys, CtrlF11ShowsTheFullScreenViewModally) {
    Inicio();
    Script.ExpectModal().Answer(mrCancel);
    EXPECT_EQ(Word(VK_F11), Key(VK_F11, {ssCtrl}));
    EXPECT_EQ(0, Script.Remaining());
    // Other modifiers: no window (the script would report it).
    EXPECT_EQ(Word(VK_F11), Key(VK_F11, {ssCtrl, ssShift}));
    EXPECT_EQ(Word(VK_F11), Key(VK_F11, {ssAlt}));
}

}  // namespace
