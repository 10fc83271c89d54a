// Charts drawn through Qt Charts: bars by their values at the given place and size, colours as
// given, every series kind, the white bitmap for printers, mappings and sizes out of bounds.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "viewer/nrwDBChart.h"

namespace {

constexpr TColor Vermelho = 0x0000FF;  // TColor 0x00BBGGRR
constexpr TColor Azul = 0xFF0000;
// As red, green and blue this is 255, 240, 224. It differs from white, so Desenhado counts a
// chart's background as drawn and returns the chart's whole rectangle.
constexpr TColor Fundo = 0xE0F0FF;  // a light background that nothing else uses

// Red comes from the low byte and blue from the third, so Azul 0xFF0000 gives qRgb(0, 0, 255).
// qRgb also sets the alpha byte to 255, which is why the comparisons in these tests mask both
// sides with 0xFFFFFF.
QRgb Rgb(TColor C) {
    return qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
}

// A white page with a canvas on it.
struct TPagina {
    // The default page is larger than the 300 x 200 charts, so drawing that strays past a chart's
    // right or bottom edge still lands on the page, where Desenhado can find it.
    explicit TPagina(int W = 500, int H = 400) : Imagem(W, H, QImage::Format_RGB32) {
        Imagem.fill(Qt::white);
        Canvas = std::make_unique<TCanvas>(&Imagem);
    }
    // Releases the canvas handle before the pixels are read, so tests look at the image only
    // through this call, after painting. The reference points into the page and is valid only
    // while the page lives; calling it again is fine.
    const QImage& Pronta() {
        Canvas->ReleaseHandle();
        return Imagem;
    }
    // Declared before Canvas, which was given its address: members are destroyed in reverse order,
    // so the canvas goes first and the image outlives it.
    QImage Imagem;
    std::unique_ptr<TCanvas> Canvas;
};

int Contar(const QImage& I, QRgb Cor, const QRect& Area) {
    int N = 0;
    // Clips the area so that pixel() is never asked for a point off the image. An area wholly
    // outside becomes an empty rectangle whose right is less than its left, and the loops then
    // count nothing. right() and bottom() are inclusive, hence the <= below.
    const QRect R = Area.intersected(I.rect());
    for (int Y = R.top(); Y <= R.bottom(); ++Y) {
        for (int X = R.left(); X <= R.right(); ++X) {
            N += (I.pixel(X, Y) & 0xFFFFFF) == (Cor & 0xFFFFFF);
        }
    }
    return N;
}

int Contar(const QImage& I, QRgb Cor) {
    return Contar(I, Cor, I.rect());
}

// The smallest rectangle holding every pixel that is not white (empty when all are).
QRect Desenhado(const QImage& I) {
    // A null rectangle united with another gives the other, so the first pixel found sets the box
    // and later ones widen it. With no such pixel it stays null, and isEmpty() is true.
    QRect R;
    for (int Y = 0; Y < I.height(); ++Y) {
        for (int X = 0; X < I.width(); ++X) {
            if ((I.pixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) {
                R |= QRect(X, Y, 1, 1);
            }
        }
    }
    return R;
}

// Runs of columns that hold Cor, left to right: each run's first and last column and the
// topmost and bottommost row of Cor in its middle column.
struct TBarra {
    // Both ends are inclusive, so a bar is X2 + 1 - X1 columns wide. Rows count downwards: a
    // taller bar has a smaller Topo, and its height is measured as Base - Topo.
    int X1, X2, Topo, Base;
};

// Only whole columns without the colour split runs, so bars of one colour that touch would come
// back as one, and anything else painted in that colour, such as a legend marker, counts as a run
// of its own. The colour must match exactly; blended edge pixels are not seen.
std::vector<TBarra> Barras(const QImage& I, QRgb Cor) {
    std::vector<TBarra> Lista;
    int Inicio = -1;
    // Goes one column past the right edge. That extra column never holds the colour, so a run
    // reaching the last column is still closed and added.
    for (int X = 0; X <= I.width(); ++X) {
        const bool Tem = X < I.width() && Contar(I, Cor, QRect(X, 0, 1, I.height())) > 0;
        if (Tem && Inicio < 0) {
            Inicio = X;
        } else if (!Tem && Inicio >= 0) {
            // X is already the first column after the run. For a run over columns 10 to 19, X is
            // 20 and the middle is (10 + 19) / 2 = 14.
            const int Meio = (Inicio + X - 1) / 2;
            int Topo = -1;
            int Base = -1;
            for (int Y = 0; Y < I.height(); ++Y) {
                if ((I.pixel(Meio, Y) & 0xFFFFFF) == (Cor & 0xFFFFFF)) {
                    // Topo keeps the first matching row while Base follows the last, so pixels of
                    // another colour in between, such as a mark's text, do not shorten the bar.
                    Topo = Topo < 0 ? Y : Topo;
                    Base = Y;
                }
            }
            Lista.push_back({Inicio, X - 1, Topo, Base});
            Inicio = -1;
        }
    }
    return Lista;
}

// Builds a series of the given kind on the chart and numbers its points from X = 1: {1, 3, 2}
// becomes (1, 1), (2, 3), (3, 2). The result lets a test change the series or its points
// afterwards; Values(0) is the first point.
template <class TSerie>
TChartSeries* Serie(TnrwDBChart& C, std::initializer_list<double> Valores, TColor Cor = Vermelho) {
    auto* S = new TSerie(&C);
    S->SeriesColor = Cor;
    int X = 0;
    for (double V : Valores) {
        S->AddXY(++X, V);
    }
    return S;
}

// A 300 x 200 chart without a legend.
void Preparar(TnrwDBChart& C) {
    C.Width = 300;
    C.Height = 200;
    // A legend marker is painted in the series' colour, so Barras would report it as one more bar.
    C.LegendVisible = false;
}

TEST(ChartDraw, BarsStandOnOneBaseAtTheirValuesInsideTheRectangle) {
    TnrwDBChart C;
    Preparar(C);
    Serie<TBarSeries>(C, {1, 2, 3});
    TPagina P;
    // The offset leaves white on all four sides of the chart, so drawing too far in any direction
    // shows up in Desenhado.
    C.PaintTo(P.Canvas.get(), 60, 50);
    const QImage& I = P.Pronta();

    const QRect Area(60, 50, 300, 200);
    EXPECT_TRUE(Area.contains(Desenhado(I))) << "drawn outside the rectangle";
    const std::vector<TBarra> B = Barras(I, Rgb(Vermelho));
    // An ASSERT rather than an EXPECT, because the lines below index B and must not run with fewer
    // bars.
    ASSERT_EQ(B.size(), 3u);
    for (const TBarra& Barra : B) {
        EXPECT_TRUE(Area.contains(QRect(QPoint(Barra.X1, Barra.Topo), QPoint(Barra.X2, Barra.Base))));
        EXPECT_NEAR(Barra.Base, B[0].Base, 1) << "bars stand on one base";
    }
    // The bar of value 1 is the unit of height. It is kept as a double so that the ratios below
    // are not cut to whole numbers.
    const double H1 = B[0].Base - B[0].Topo;
    EXPECT_LT(B[2].Topo, B[1].Topo);
    EXPECT_LT(B[1].Topo, B[0].Topo);
    // The value axis starts at 0, so the heights go as the values.
    EXPECT_NEAR((B[1].Base - B[1].Topo) / H1, 2.0, 0.15);
    EXPECT_NEAR((B[2].Base - B[2].Topo) / H1, 3.0, 0.2);
}

TEST(ChartDraw, ColoursAreTakenExactlyAsTColor) {
    struct Caso {
        TColor Cor;
        QRgb Esperado;
    };
    // The expected colours are written out with qRgb instead of going through Rgb(), so the byte
    // order is checked independently of the helper: 0x123456 has red 0x56, green 0x34 and blue
    // 0x12.
    for (const Caso& K : {Caso{0x123456, qRgb(0x56, 0x34, 0x12)}, Caso{0x00FF00, qRgb(0, 255, 0)},
                          Caso{0x0080FF, qRgb(255, 128, 0)}}) {
        TnrwDBChart C;
        Preparar(C);
        Serie<TBarSeries>(C, {1, 2, 3}, K.Cor);
        TPagina P;
        C.PaintTo(P.Canvas.get(), 0, 0);
        const QImage& I = P.Pronta();
        EXPECT_EQ(Barras(I, K.Esperado).size(), 3u) << std::hex << K.Cor;
    }
}

TEST(ChartDraw, PointColoursAndBackColour) {
    TnrwDBChart C;
    Preparar(C);
    C.BackColor = Fundo;
    TChartSeries* S = Serie<TBarSeries>(C, {1, 2, 3});
    // Index 1 is the second point, so the blue bar has to come out between the two that keep the
    // series' red.
    S->Values(1)->Color = Azul;
    TPagina P;
    C.PaintTo(P.Canvas.get(), 10, 20);
    const QImage& I = P.Pronta();

    const std::vector<TBarra> Vermelhas = Barras(I, Rgb(Vermelho));
    const std::vector<TBarra> Azuis = Barras(I, Rgb(Azul));
    ASSERT_EQ(Vermelhas.size(), 2u);
    ASSERT_EQ(Azuis.size(), 1u);
    EXPECT_LT(Vermelhas[0].X2, Azuis[0].X1);
    EXPECT_LT(Azuis[0].X2, Vermelhas[1].X1);
    // The background fills the whole rectangle, corners included, and nothing beyond.
    EXPECT_EQ(Desenhado(I), QRect(10, 20, 300, 200));
    // The last column is 10 + 300 - 1 = 309 and the last row 20 + 200 - 1 = 219.
    for (const QPoint& Canto : {QPoint(10, 20), QPoint(309, 20), QPoint(10, 219), QPoint(309, 219)}) {
        EXPECT_EQ(I.pixel(Canto) & 0xFFFFFF, Rgb(Fundo) & 0xFFFFFF) << Canto.x() << "," << Canto.y();
    }
}

TEST(ChartDraw, EveryBarOfALoneSeriesShowsItsOwnColour) {
    // Point colours: -1 and the series' colour paint red, the others each their own; with marks.
    constexpr TColor Verde = 0x00A000;
    constexpr TColor Ouro = 0x00C0FF;
    for (const bool Marcas : {false, true}) {
        TnrwDBChart C;
        Preparar(C);
        TChartSeries* S = Serie<TBarSeries>(C, {1, 2, 3, 4, 5});
        S->Marks = Marcas;
        S->Values(1)->Color = Azul;
        S->Values(2)->Color = Verde;
        // The same red as the series, but set on the point itself, while point 0 is left without a
        // colour. Both must paint red, which makes two red runs.
        S->Values(3)->Color = Vermelho;
        S->Values(4)->Color = Ouro;
        TPagina P;
        C.PaintTo(P.Canvas.get(), 0, 0);
        const QImage& I = P.Pronta();
        const std::vector<TBarra> R = Barras(I, Rgb(Vermelho));
        const std::vector<TBarra> A = Barras(I, Rgb(Azul));
        const std::vector<TBarra> V = Barras(I, Rgb(Verde));
        const std::vector<TBarra> O = Barras(I, Rgb(Ouro));
        ASSERT_EQ(R.size(), 2u) << Marcas;
        ASSERT_EQ(A.size(), 1u) << Marcas;
        ASSERT_EQ(V.size(), 1u) << Marcas;
        ASSERT_EQ(O.size(), 1u) << Marcas;
        // Puts the runs back in point order. The red ones are the first and fourth points, so R[1]
        // goes after blue and green.
        const std::vector<TBarra> Ordem = {R[0], A[0], V[0], R[1], O[0]};
        const double H1 = Ordem[0].Base - Ordem[0].Topo;
        for (size_t K = 1; K < Ordem.size(); ++K) {
            EXPECT_LT(Ordem[K - 1].X2, Ordem[K].X1) << "bar " << K << " " << Marcas;
            EXPECT_NEAR(Ordem[K].Base, Ordem[0].Base, 1) << "bar " << K << " " << Marcas;
            // Bar K has the value K + 1, so the last one, K = 4, must be five times as high as the
            // first.
            EXPECT_NEAR((Ordem[K].Base - Ordem[K].Topo) / H1, K + 1.0, 0.25) << "bar " << K << " " << Marcas;
        }
    }
}

TEST(ChartDraw, RepeatedLabelsKeepABarEach) {
    // Qt Charts merges equal category names; every point still gets its own bar.
    TnrwDBChart C;
    Preparar(C);
    TChartSeries* S = new TBarSeries(&C);
    S->SeriesColor = Vermelho;
    for (int I = 0; I < 6; ++I) {
        // Five points share a label, the sixth has none, and X is 0 for all of them, so neither
        // label nor X can tell the points apart. The values 1 to 6 still differ.
        S->AddXY(0, I + 1, I < 5 ? QStringLiteral("Jan") : QString());
    }
    TPagina P;
    C.PaintTo(P.Canvas.get(), 0, 0);
    const std::vector<TBarra> B = Barras(P.Pronta(), Rgb(Vermelho));
    ASSERT_EQ(B.size(), 6u);
    EXPECT_LT(B[5].Topo, B[4].Topo);
}

TEST(ChartDraw, EverySeriesKindDrawsInItsColour) {
    struct Caso {
        const char* Nome;
        std::function<TChartSeries*(TnrwDBChart&)> Criar;
        int Minimo;  // pixels of the colour at least
    };
    // Each kind is drawn alone on its own chart. Lines and points cover few pixels, so their
    // minimum is far lower than that of the filled shapes.
    const std::vector<Caso> Casos = {
        {"bar",
         [](TnrwDBChart& C) {
             return Serie<TBarSeries>(C, {1, 2, 3});
         },
         1000},
        {"horizontal bar",
         [](TnrwDBChart& C) {
             return Serie<THorizBarSeries>(C, {1, 2, 3});
         },
         1000},
        {"line",
         [](TnrwDBChart& C) {
             return Serie<TLineSeries>(C, {1, 3, 2});
         },
         100},
        {"area",
         [](TnrwDBChart& C) {
             return Serie<TAreaSeries>(C, {1, 3, 2});
         },
         1000},
        {"point",
         [](TnrwDBChart& C) {
             return Serie<TPointSeries>(C, {1, 3, 2});
         },
         60},
        {"pie",
         [](TnrwDBChart& C) {
             return Serie<TPieSeries>(C, {1, 3, 2});
         },
         1000},
    };
    for (const Caso& K : Casos) {
        TnrwDBChart C;
        Preparar(C);
        K.Criar(C);
        TPagina P;
        C.PaintTo(P.Canvas.get(), 0, 0);
        EXPECT_GE(Contar(P.Pronta(), Rgb(Vermelho)), K.Minimo) << K.Nome;
    }
}

TEST(ChartDraw, HorizontalBarsGrowToTheRight) {
    TnrwDBChart C;
    Preparar(C);
    Serie<THorizBarSeries>(C, {1, 3});
    TPagina P;
    C.PaintTo(P.Canvas.get(), 0, 0);
    // Turned a quarter to the right, the left edge comes on top and the bottom row on the left:
    // the bars hang from one line, the first point's on the left.
    const QImage I = P.Pronta().transformed(QTransform().rotate(90));
    const std::vector<TBarra> B = Barras(I, Rgb(Vermelho));
    ASSERT_EQ(B.size(), 2u);
    // In the turned image Topo is where a bar starts at the axis and Base is its far end. The
    // starts must agree, while the lengths go as 1 to 3.
    EXPECT_NEAR(B[0].Topo, B[1].Topo, 1);
    EXPECT_NEAR((B[1].Base - B[1].Topo) / double(B[0].Base - B[0].Topo), 3.0, 0.2);
}

TEST(ChartDraw, PieSlicesTakeTheirPointColours) {
    TnrwDBChart C;
    Preparar(C);
    TChartSeries* S = Serie<TPieSeries>(C, {1, 1});
    S->Values(1)->Color = Azul;
    TPagina P;
    C.PaintTo(P.Canvas.get(), 0, 0);
    const QImage& I = P.Pronta();
    const int R = Contar(I, Rgb(Vermelho));
    const int A = Contar(I, Rgb(Azul));
    // Needs slices of a fair size, so that the blended pixels along their edges hardly move the
    // ratio below.
    EXPECT_GT(R, 1000);
    EXPECT_NEAR(double(A) / R, 1.0, 0.1) << "two halves";
}

TEST(ChartDraw, LegendShowsSeriesUnlessHidden) {
    // The legend marker adds a patch of the colour right of the bars.
    for (const bool Mostrar : {true, false}) {
        // Preparar is not used here because it would hide the legend; LegendVisible keeps its
        // default, and only ShowInLegend changes between the two rounds.
        TnrwDBChart C;
        C.Width = 300;
        C.Height = 200;
        TChartSeries* S = Serie<TBarSeries>(C, {1, 2, 3});
        S->Title = QStringLiteral("Loja");
        S->ShowInLegend = Mostrar;
        TPagina P;
        C.PaintTo(P.Canvas.get(), 0, 0);
        // Three bars plus the marker make four runs; with the series kept out of the legend only
        // the bars remain.
        EXPECT_EQ(Barras(P.Pronta(), Rgb(Vermelho)).size(), Mostrar ? 4u : 3u) << Mostrar;
    }
}

TEST(ChartDraw, TitleAndFootTakeRoomFromThePlot) {
    // The title pushes the top of the tallest bar down, the foot lifts the bars' base.
    struct Caso {
        QString Title, Foot;
    };
    // Measured by the first case, which has neither title nor foot. That case must stay first,
    // since the others are compared with it.
    TBarra Sem{};
    for (const Caso& K : {Caso{QString(), QString()}, Caso{QStringLiteral("Vendas"), QString()},
                          Caso{QString(), QStringLiteral("Fonte: caixa")}}) {
        TnrwDBChart C;
        Preparar(C);
        C.Title = K.Title;
        C.Foot = K.Foot;
        Serie<TBarSeries>(C, {1, 2, 3});
        TPagina P(300, 200);
        C.PaintTo(P.Canvas.get(), 0, 0);
        const std::vector<TBarra> B = Barras(P.Pronta(), Rgb(Vermelho));
        ASSERT_EQ(B.size(), 3u);
        const std::string Nome = (K.Title + "/" + K.Foot).toStdString();
        if (K.Title.isEmpty() && K.Foot.isEmpty()) {
            Sem = B[2];
            continue;
        }
        // Comparing two booleans tests both directions: with a title the top must drop by at least
        // 10 pixels, and without one it must not. If Sem.Topo were 20, a title would need 30 or
        // more. The base is checked the same way against the foot.
        EXPECT_EQ(B[2].Topo >= Sem.Topo + 10, !K.Title.isEmpty()) << Nome;
        EXPECT_EQ(B[2].Base <= Sem.Base - 10, !K.Foot.isEmpty()) << Nome;
    }
}

TEST(ChartDraw, CreateBitmapIsWhiteWithTheChart) {
    TnrwDBChart C;
    C.Width = 320;
    C.Height = 180;
    Serie<TBarSeries>(C, {1, 2, 3});
    const std::unique_ptr<TBitmap> B = C.CreateBitmap();
    ASSERT_TRUE(B);
    ASSERT_EQ(B->Width(), 320);
    ASSERT_EQ(B->Height(), 180);
    const QImage I = B->ToImage();
    for (const QPoint& Canto : {QPoint(0, 0), QPoint(319, 0), QPoint(0, 179), QPoint(319, 179)}) {
        EXPECT_EQ(I.pixel(Canto) & 0xFFFFFF, 0xFFFFFFu) << Canto.x() << "," << Canto.y();
    }
    // At least three and not exactly three, because the legend was left at its default and its
    // marker can add a run.
    EXPECT_GE(Barras(I, Rgb(Vermelho)).size(), 3u);
}

TEST(ChartDraw, AnisotropicMappingScalesTheDrawing) {
    // Window 100 x 100 onto viewport VX x VY at (OX, 0): the place and size go through the
    // mapping; a mirroring one does not turn the chart over (the shortest bar stays left).
    struct Caso {
        int VX, VY, OX;
        QRect Esperado;
    };
    // Each expected rectangle is the place (20, 10) and size 150 x 100 put through the mapping. At
    // 200 x 100, X is 20 * 200 / 100 = 40 and the width 300. In the mirrored case the edges 20 and
    // 170 land on 400 - 20 = 380 and 400 - 170 = 230, so the chart starts at 230 and is 150 wide.
    for (const Caso& K :
         {Caso{100, 100, 0, QRect(20, 10, 150, 100)}, Caso{200, 100, 0, QRect(40, 10, 300, 100)},
          Caso{200, 200, 0, QRect(40, 20, 300, 200)}, Caso{-100, 100, 400, QRect(230, 10, 150, 100)}}) {
        TnrwDBChart C;
        C.Width = 150;
        C.Height = 100;
        C.LegendVisible = false;
        C.BackColor = Fundo;
        Serie<TBarSeries>(C, {1, 2, 3});
        TPagina P;
        // Set before the extents, because in Windows GDI these take effect only in the isotropic
        // and anisotropic modes.
        P.Canvas->SetMapMode(MM_ANISOTROPIC);
        P.Canvas->SetWindowExtEx(100, 100);
        P.Canvas->SetViewportExtEx(K.VX, K.VY);
        P.Canvas->SetViewportOrgEx(K.OX, 0);
        C.PaintTo(P.Canvas.get(), 20, 10);
        const QImage& I = P.Pronta();
        EXPECT_EQ(Desenhado(I), K.Esperado) << K.VX << "x" << K.VY;
        // Bars scale with the mapping, and stay sharp: whole columns of the exact colour.
        const std::vector<TBarra> B = Barras(I, Rgb(Vermelho));
        ASSERT_EQ(B.size(), 3u) << K.VX << "x" << K.VY;
        EXPECT_LT(B[2].Topo, B[1].Topo) << K.VX << "x" << K.VY;
        EXPECT_LT(B[1].Topo, B[0].Topo) << K.VX << "x" << K.VY;
    }
}

TEST(ChartDraw, MappedBarsKeepTheirProportions) {
    // The bars' span doubles under a 2:1 mapping.
    int Largura[2] = {};
    for (int K = 0; K < 2; ++K) {
        TnrwDBChart C;
        Preparar(C);
        Serie<TBarSeries>(C, {1, 2, 3});
        // Wide enough for the 300 pixel chart doubled to 600; on the default page the second round
        // would be cut off.
        TPagina P(700, 300);
        P.Canvas->SetMapMode(MM_ANISOTROPIC);
        P.Canvas->SetWindowExtEx(100, 100);
        P.Canvas->SetViewportExtEx(K == 0 ? 100 : 200, 100);
        C.PaintTo(P.Canvas.get(), 0, 0);
        const std::vector<TBarra> B = Barras(P.Pronta(), Rgb(Vermelho));
        ASSERT_EQ(B.size(), 3u);
        // From the first column of the first bar to the last column of the third, both included,
        // so the gaps between the bars are measured too.
        Largura[K] = B[2].X2 + 1 - B[0].X1;
    }
    EXPECT_NEAR(Largura[1], 2 * Largura[0], 3);
}

TEST(ChartDraw, AReadPayloadDrawsAsItsChart) {
    // Everything drawn comes from the stored settings: the chart read back draws the same.
    TnrwDBChart C;
    C.Width = 300;
    C.Height = 200;
    C.Title = QStringLiteral("Vendas");
    C.Foot = QStringLiteral("Rodapé");
    C.BackColor = Fundo;
    C.LeftAxisTitle = QStringLiteral("Valor");
    C.BottomAxisTitle = QStringLiteral("Mês");
    TChartSeries* S = Serie<TBarSeries>(C, {1, 2, 3});
    S->Title = QStringLiteral("Loja");
    S->Marks = true;
    S->Values(2)->Color = Azul;
    S->Values(0)->Label = QStringLiteral("Jan");
    Serie<TLineSeries>(C, {2, 1, 3}, 0x008000)->Title = QStringLiteral("Meta");
    TMemoryStream M;
    nrwDBChart::GravarGrafico(C, M);
    // Writing leaves the position at the end of the payload, so reading has to go back to the
    // start.
    M.SetPosition(0);
    TnrwDBChart Lido;
    nrwDBChart::LerGrafico(M, Lido);
    // Both charts must be painted at one size for their images to be compared pixel by pixel.
    Lido.Width = C.Width;
    Lido.Height = C.Height;

    TPagina P1;
    TPagina P2;
    C.PaintTo(P1.Canvas.get(), 5, 5);
    Lido.PaintTo(P2.Canvas.get(), 5, 5);
    EXPECT_TRUE(P1.Pronta() == P2.Pronta());
    // Two blank pages would also be equal, so these counts prove that the blue bar and the green
    // line were really drawn.
    EXPECT_GT(Contar(P2.Pronta(), Rgb(Azul)), 100);
    EXPECT_GT(Contar(P2.Pronta(), Rgb(0x008000)), 50);
}

TEST(ChartDrawBadInput, SizesOutOfBoundsDrawNothing) {
    struct Caso {
        Integer W, H;
    };
    // Zero, negative and far too large sizes, then 10001, one above the 10000 that is still
    // accepted below. The background colour is set so that any painting at all would show.
    for (const Caso& K :
         {Caso{0, 200}, Caso{300, 0}, Caso{-5, 200}, Caso{100000, 200}, Caso{300, 100000}, Caso{10001, 10}}) {
        TnrwDBChart C;
        C.Width = K.W;
        C.Height = K.H;
        C.BackColor = Fundo;
        Serie<TBarSeries>(C, {1, 2, 3});
        TPagina P(300, 200);
        C.PaintTo(P.Canvas.get(), 0, 0);
        EXPECT_TRUE(Desenhado(P.Pronta()).isEmpty()) << K.W << "x" << K.H;
        const std::unique_ptr<TBitmap> B = C.CreateBitmap();
        // A refused size still returns a bitmap object, only an empty one, so callers get no null
        // pointer here.
        ASSERT_TRUE(B);
        EXPECT_TRUE(B->Empty()) << K.W << "x" << K.H;
    }
    // The largest size accepted.
    TnrwDBChart C;
    C.Width = 10000;
    C.Height = 10;
    Serie<TBarSeries>(C, {1});
    TPagina P(300, 20);
    // Shifted left by 5000 so that the middle of the 10000 pixel chart falls on the page. No pixel
    // is checked; the call only has to finish without throwing.
    C.PaintTo(P.Canvas.get(), -5000, 0);
    SUCCEED();
}

TEST(ChartDrawBadInput, EmptyAndHostileContentDrawsTheBackground) {
    const double Inf = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Caso {
        const char* Nome;
        std::function<void(TnrwDBChart&)> Montar;
    };
    const std::vector<Caso> Casos = {
        {"no series", [](TnrwDBChart&) {}},
        {"empty series of every kind",
         [](TnrwDBChart& C) {
             new TBarSeries(&C);
             new THorizBarSeries(&C);
             new TLineSeries(&C);
             new TAreaSeries(&C);
             new TPointSeries(&C);
             new TPieSeries(&C);
         }},
        {"a pie of zeros",
         [](TnrwDBChart& C) {
             // The slices add up to 0, so a share computed as value / total would be 0 / 0.
             Serie<TPieSeries>(C, {0, 0});
         }},
        {"all zero bars",
         [](TnrwDBChart& C) {
             Serie<TBarSeries>(C, {0, 0, 0});
         }},
        {"non-finite and huge values",
         [Inf, NaN](TnrwDBChart& C) {
             // 1e308 and -1e308 are finite, but the distance between them, 2e308, overflows a
             // double to infinity, so an axis range can go wrong even after the non-finite values
             // are left out.
             Serie<TBarSeries>(C, {Inf, -Inf, NaN, 1e308, -1e308});
             Serie<TLineSeries>(C, {NaN, 1e308, -Inf});
         }},
        {"a pie of non-finite values",
         [Inf, NaN](TnrwDBChart& C) {
             Serie<TPieSeries>(C, {Inf, NaN, -Inf});
         }},
        {"huge labels and titles",
         [](TnrwDBChart& C) {
             const QString Longo(200000, QLatin1Char('W'));
             C.Title = Longo;
             C.Foot = Longo;
             C.LeftAxisTitle = Longo;
             C.BottomAxisTitle = Longo;
             TChartSeries* S = Serie<TBarSeries>(C, {1, 2});
             S->Title = Longo;
             S->Values(0)->Label = Longo;
             S->Values(1)->Label = Longo;
             S->Marks = true;
         }},
        {"repeated and empty labels",
         [](TnrwDBChart& C) {
             TChartSeries* S = new TBarSeries(&C);
             for (int I = 0; I < 6; ++I) {
                 S->AddXY(0, I + 1, I < 3 ? QStringLiteral("Jan") : QString());
             }
         }},
        {"20,000 points in every kind",
         [](TnrwDBChart& C) {
             for (TClass Classe : {TBarSeries::StaticClass(), TLineSeries::StaticClass(),
                                   TPointSeries::StaticClass(), TAreaSeries::StaticClass()}) {
                 TChartSeries* S = C.AddSeries(Classe);
                 for (int I = 0; I < 20000; ++I) {
                     S->AddXY(I, I % 7, QString::number(I));
                 }
             }
         }},
        {"2,000 bars of as many colours",
         [](TnrwDBChart& C) {
             TChartSeries* S = new TBarSeries(&C);
             for (int I = 0; I < 2000; ++I) {
                 // I * 37 gives each bar a different colour, from 0 up to 1999 * 37 = 73963, which
                 // still fits in the three colour bytes. The values run from 1 to 7, so no bar has
                 // zero height.
                 S->AddXY(I, 1 + I % 7, QString(), I * 37);
             }
         }},
        {"a pie of 20,000 slices",
         [](TnrwDBChart& C) {
             TChartSeries* S = new TPieSeries(&C);
             for (int I = 0; I < 20000; ++I) {
                 S->AddXY(I, 1 + I % 7);
             }
         }},
        {"inactive series",
         [](TnrwDBChart& C) {
             Serie<TBarSeries>(C, {1, 2})->Active = false;
         }},
        {"a mix of every kind with marks",
         [](TnrwDBChart& C) {
             // A braced list is evaluated from left to right, so the series are created in the
             // order written. One bar is negative, and a pie shares the chart with kinds that use
             // axes.
             for (TChartSeries* S : {Serie<TBarSeries>(C, {1, -2}), Serie<THorizBarSeries>(C, {1, 2}),
                                     Serie<TLineSeries>(C, {3, 1}), Serie<TAreaSeries>(C, {2, 2}),
                                     Serie<TPointSeries>(C, {1, 5}), Serie<TPieSeries>(C, {1, 5})}) {
                 S->Marks = true;
             }
         }},
    };
    for (const Caso& K : Casos) {
        TnrwDBChart C;
        Preparar(C);
        C.BackColor = Fundo;
        K.Montar(C);
        // The page is exactly as large as the chart, so the background has to reach every edge of
        // it. The corner pixel is then checked by colour, since Desenhado only tells that
        // something other than white is there.
        TPagina P(300, 200);
        C.PaintTo(P.Canvas.get(), 0, 0);
        const QImage& I = P.Pronta();
        EXPECT_EQ(Desenhado(I), QRect(0, 0, 300, 200)) << K.Nome;
        EXPECT_EQ(I.pixel(0, 0) & 0xFFFFFF, Rgb(Fundo) & 0xFFFFFF) << K.Nome;
    }
}

TEST(ChartDrawBadInput, CanvasWithoutTargetRaisesAndNullCanvasIsIgnored) {
    TnrwDBChart C;
    Serie<TBarSeries>(C, {1});
    // Must return quietly: an exception here would fail the test before the other canvases are
    // tried.
    C.PaintTo(nullptr, 0, 0);
    TCanvas SemAlvo;
    EXPECT_THROW(C.PaintTo(&SemAlvo, 0, 0), EInvalidOperation);
    // Also built without an image, yet unlike the plain canvas above it must accept the chart.
    TRecordingCanvas Gravando;
    EXPECT_NO_THROW(C.PaintTo(&Gravando, 0, 0));
}

}  // namespace
