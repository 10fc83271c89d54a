// The additional-information overlay: the separator caption and the attributes written at 45
// degrees over the screen page and blended with it.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

// Observes the rotated texts the overlay writes.
struct TnrwOverlayProbe {
    // F gets x, y, angle, text and font size, in the order of the fields of TTexto. It takes the
    // place of the callback set before.
    static void Observe(TnrwPagePainter& P,
                        std::function<void(Integer, Integer, Integer, const QString&, Integer)> F) {
        P.FOnOverlayText = std::move(F);
    }
};

namespace {

// One rotated text as reported to the probe. The angle is in tenths of a degree, so 450 is 45
// degrees.
struct TTexto {
    Integer X, Y, Angle;
    QString Text;
    Integer Size;
    bool operator==(const TTexto&) const = default;
};
// Lets a failed comparison print the texts with their positions.
std::ostream& operator<<(std::ostream& S, const TTexto& T) {
    return S << "(" << T.X << ", " << T.Y << ", " << T.Angle << ", \"" << T.Text.toStdString() << "\", "
             << T.Size << ")";
}

constexpr Integer Altura = 1058;
// Rounded to nearest: 1058 / 3 is 352.67, so 353, where an integer division would give 352.
constexpr Integer Terco = 353;  // R(1058 / 3)

// Runs the overlay on an 818 by 1058 preview at 100 % and collects two things: the texts reported
// by the probe, in the order written, and the messages of errors handed to OnErro.
class PaintOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        P.Geometry = {818, Altura, 818, Altura, 100, 1};
        // Needs the geometry above, from which the preview bitmap gets its size.
        P.SizeBitmap();
        P.OnErro = [this](const std::exception& E) { Erros << QString::fromUtf8(E.what()); };
        P.FMostrarInformacoesAdicionais = true;
        TnrwOverlayProbe::Observe(P, [this](Integer X, Integer Y, Integer A, const QString& T, Integer S) {
            Textos.push_back({X, Y, A, T, S});
        });
    }
    // The texts written for a caption and an attributes text.
    std::vector<TTexto> Escrever(const QString& Caption, const QString& Atributos) {
        // Cleared so the result holds this call's texts only. The preview bitmap is not cleared,
        // so repeated calls paint on top of each other.
        Textos.clear();
        P.fSeparadorCaption = Caption;
        P.fAtributos = Atributos;
        P.PaintAdditionalInfo();
        return Textos;
    }
    // The attribute lines only (font size 20).
    std::vector<QString> Linhas(const QString& Atributos) {
        std::vector<QString> L;
        for (const TTexto& T : Escrever("", Atributos)) {
            // Caption parts come with size 30 and attribute lines with 20, so the size tells them
            // apart.
            if (T.Size == 20) {
                L.push_back(T.Text);
            }
        }
        return L;
    }

    TnrwPageStore Store;
    TnrwFontsMan Fontes;
    TnrwPagePainter P{Store, Fontes};
    std::vector<TTexto> Textos;
    QStringList Erros;
};

TEST_F(PaintOverlayTest, CaptionPartsAndAttributeLinesArePlacedDownTheDiagonal) {
    const std::vector<TTexto> Esperado = {
        {25, Terco, 450, "A", 30},
        {59, Terco + 34, 450, "B", 30},
        {11 + 68, Terco + 21 + 68, 450, "DataInicial: 01/01/2024", 20},
        {11 + 25 + 68, Terco + 21 + 25 + 68, 450, "Valor: 10", 20},
        {11 + 50 + 68, Terco + 21 + 50 + 68, 450, "Zeta: x", 20},
    };
    EXPECT_EQ(Escrever("A_B", R"({"Zeta":"x","Valor":"10","DataInicial":"01/01/2024","Vazio":""})"),
              Esperado);
    // Without a caption the lines start at the top of the diagonal.
    const std::vector<TTexto> SoAtributos = {{11, Terco + 21, 450, "Valor: 1", 20}};
    EXPECT_EQ(Escrever("", R"({"Valor":"1"})"), SoAtributos);
    EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
}

TEST_F(PaintOverlayTest, AttributeLinesByKeyOrderAndValueKind) {
    struct TCaso {
        const char* Nome;
        QString Atributos;
        std::vector<QString> Esperado;
    };
    // The value of X alone is as long as the cap, so the whole text is over it. It is well-formed
    // JSON, yet not even "Valor" may be shown.
    const QString Enorme =
        R"({"Valor":"1","X":")" + QString(TnrwPagePainter::MaxAtributosLength, QLatin1Char('a')) + R"("})";
    // 20000 arrays inside each other between two plain keys. The nested value is left out, but the
    // keys on both sides of it must survive.
    const QString Fundo = R"({"Valor":"1","X":)" + QString(20000, QLatin1Char('[')) +
                          QString(20000, QLatin1Char(']')) + R"(,"Y":"2"})";
    // Known keys come first in a fixed order; the others follow as they stand in the object, so
    // "b" precedes "a". Numbers keep their written form, 10.50 and not 10.5. Broken text gives no
    // line at all, even for a pair that was complete before the break.
    const TCaso Casos[] = {
        {"leading keys in their order, then the object's",
         R"({"b":"1","ValorTotal":"9","a":"2","DataFinal":"3","TipoCalculo":"4","DataVencimento":"5",)"
         R"("Colaborador":"6","DataCompetencia":"7"})",
         {"DataFinal: 3", "DataCompetencia: 7", "DataVencimento: 5", "TipoCalculo: 4", "Colaborador: 6",
          "ValorTotal: 9", "b: 1", "a: 2"}},
        {"numbers and booleans as their text",
         R"({"Valor":10.50,"N":-3,"S":true})",
         {"Valor: 10.50", "N: -3", "S: true"}},
        {"nested values and nulls are left out",
         R"({"O":{"Valor":"1"},"L":["x"],"Z":null,"K":"k"})",
         {"K: k"}},
        {"a repeated key keeps its place and its last value",
         R"({"A":"1","B":"2","A":"3"})",
         {"A: 3", "B: 2"}},
        {"not JSON", "Competência 01/2024", {}},
        {"an array", R"(["Valor","1"])", {}},
        {"a string", R"("Valor")", {}},
        {"broken", R"({"Valor":"1",)", {}},
        {"over the size cap", Enorme, {}},
        {"deeply nested under the cap", Fundo, {"Valor: 1", "Y: 2"}},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(Linhas(C.Atributos), C.Esperado) << C.Nome;
    }
}

TEST_F(PaintOverlayTest, NotJsonGivesTheCaptionLinesOnly) {
    const std::vector<TTexto> Esperado = {{25, Terco, 450, "Folha", 30}};
    EXPECT_EQ(Escrever("Folha", "não é JSON"), Esperado);
}

// Only the screen bitmap, only with the flag, only with something to show.
TEST_F(PaintOverlayTest, ShownOnlyOnTheScreenWithTheFlag) {
    // Taken before any case runs and compared at the end, so a single changed preview pixel in any
    // case fails the test.
    const QImage Antes = P.Preview()->ToImage();
    TRecordingCanvas Outro;
    struct TCaso {
        const char* Nome;
        std::function<void()> Preparar;
        QString Caption;
    };
    const TCaso Casos[] = {
        {"printer canvas", [&] { P.UsePrinterCanvas(&Outro, 4800, 6300, 600); }, "A_B"},
        {"another bitmap", [&] { P.UseCanvas(&Outro); }, "A_B"},
        {"flag off", [&] { P.FMostrarInformacoesAdicionais = false; }, "A_B"},
        {"nothing to show", [] {}, ""},
    };
    for (const TCaso& C : Casos) {
        // Cases leave the canvas or the flag changed, so both are put back before the next one
        // prepares its own state.
        P.UseScreenCanvas();
        P.FMostrarInformacoesAdicionais = true;
        C.Preparar();
        // All but the last case pass a caption and an attribute, so the missing texts are due to
        // the prepared state and not to a lack of content.
        EXPECT_TRUE(Escrever(C.Caption, C.Caption.isEmpty() ? "" : R"({"Valor":"1"})").empty()) << C.Nome;
        EXPECT_TRUE(Outro.Log().isEmpty()) << C.Nome;
    }
    EXPECT_EQ(P.Preview()->ToImage(), Antes);
}

// The texts come out grey (60 % white), and dark page content under the overlay is lightened the
// same way; white stays white.
TEST_F(PaintOverlayTest, BlendedWithThePageAtFortyPercent) {
    TCanvas* C = P.Preview()->Canvas();
    C->Brush()->SetColor(clBlack);
    // Far from the caption's diagonal, so the square shows the blend of page and overlay without
    // any text in it.
    C->FillRect(TRect(700, 50, 750, 100));
    Escrever("AAAA", "");
    const QImage I = P.Preview()->ToImage();
    // Black page under white overlay: 0.6 * 0 + 0.4 * 255 = 102.
    EXPECT_NEAR(qGray(I.pixel(720, 70)), 102, 2);
    EXPECT_EQ(I.pixel(400, 900), qRgb(255, 255, 255));
    int Minimo = 255;
    // The rows and columns around the start of the caption, which rises to the right from (25,
    // Terco). The darkest pixel is wanted, since stroke edges are lighter through antialiasing.
    for (int Y = Terco - 120; Y < Terco + 40; ++Y) {
        for (int X = 25; X < 200; ++X) {
            Minimo = std::min(Minimo, qGray(I.pixel(X, Y)));
        }
    }
    // Black text over a white page: 0.4 * 0 + 0.6 * 255 = 153.
    EXPECT_NEAR(Minimo, 153, 3);
}

// At a zoom the overlay covers the zoomed page: the lightened square keeps its place.
TEST_F(PaintOverlayTest, FollowsTheZoom) {
    P.Geometry = {818, Altura, 409, 529, 50, 1};
    // Sized again because SetUp made the bitmap for 100 %; only then is its canvas fetched and
    // painted on.
    P.SizeBitmap();
    TCanvas* C = P.Preview()->Canvas();
    C->Brush()->SetColor(clBlack);
    // The square of the test above at half its coordinates.
    C->FillRect(TRect(350, 25, 375, 50));
    Escrever("A", "");
    const QImage I = P.Preview()->ToImage();
    EXPECT_NEAR(qGray(I.pixel(360, 35)), 102, 2);
    // Columns 349 and 375 lie just outside the square, whose right edge is exclusive. A page
    // shifted or stretched by the blend would darken one of them.
    EXPECT_EQ(I.pixel(349, 35), qRgb(255, 255, 255));
    EXPECT_EQ(I.pixel(375, 35), qRgb(255, 255, 255));
}

// Through the page: the caption item's texts, shown after the items.
TEST_F(PaintOverlayTest, ThePageShowsItsCaptionItem) {
    // Store errors join the painter's in one list, so the check at the end covers writing and
    // reading as well.
    Store.OnErro = [this](const std::exception& E) { Erros << QString::fromUtf8(E.what()); };
    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    TnrwPageRecord Pagina;
    Pagina.SetPageType(nrwPagePage);
    Pagina.SetPageNumber(1);
    ASSERT_TRUE(Store.BeginPage(Pagina));
    Int64 Caption = 0, Atributos = 0;
    ASSERT_TRUE(Store.SaveString("Folha_Março", Caption));
    ASSERT_TRUE(Store.SaveString(R"({"Valor":"10"})", Atributos));
    TnrwItemRecord I;
    I.SetItemType(nrwItemCaption);
    I.SetCaptionStart(Caption);
    // Lengths must match the saved strings: "Folha_Março" has 11 characters, with ç counted as
    // one, and the attributes text has 14.
    I.SetCaptionLength(11);
    I.SetAtributosStart(Atributos);
    I.SetAtributosLength(14);
    ASSERT_TRUE(Store.SaveItem(I));
    Pagina.SetNumberOfObjects(1);
    ASSERT_TRUE(Store.EndPage(Pagina));
    TnrwPageRecord G;
    G.SetPageType(nrwPageGlobal);
    G.SetPageCount(1);
    G.SetPixelsPerInch(96);
    ASSERT_TRUE(Store.SaveGlobalData(G));
    ASSERT_TRUE(Store.CloseTemp());
    ASSERT_TRUE(Store.OpenTemp());

    // Escrever is not used here: the page loop itself has to take the caption and attributes from
    // the item and start the overlay.
    P.PaintPage();
    // The underscore splits the stored caption into two parts, so the attribute line is pushed on
    // by 68, to x = 11 + 68 = 79.
    const std::vector<TTexto> Esperado = {
        {25, Terco, 450, "Folha", 30},
        {59, Terco + 34, 450, "Março", 30},
        {79, Terco + 21 + 68, 450, "Valor: 10", 20},
    };
    EXPECT_EQ(Textos, Esperado);
    EXPECT_TRUE(Erros.isEmpty()) << Erros.join('\n').toStdString();
    Store.EndTemp();
}

}  // namespace
