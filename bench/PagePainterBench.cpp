// Page painting on the screen bitmap at 100 %: pages per second for a dense text page (2,000
// labels under changing fonts), a page of 20 pictures and a page of 5 barcodes and 2 charts.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QString>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Graphics.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace {

// A one-page store, written by Escrever (which answers the page's item count), and a painter on it.
class TPagina {
public:
    explicit TPagina(const std::function<Integer(TnrwPageStore&)>& Escrever) : Painter(Store, Fontes) {
        Store.OnErro = [this](const std::exception& E) {
            std::fprintf(stderr, "erro: %s\n", E.what());
            ++Erros;
        };
        Painter.OnErro = Store.OnErro;
        Store.BeginTemp("", nrwTempOptional);
        TnrwPageRecord P;
        P.SetPageType(nrwPagePage);
        P.SetPageNumber(1);
        Store.BeginPage(P);
        P.SetNumberOfObjects(Escrever(Store));
        Store.EndPage(P);
        P.Clear();
        P.SetPageType(nrwPageGlobal);
        P.SetPageCount(1);
        P.SetPixelsPerInch(96);
        Store.SaveGlobalData(P);
        Store.CloseTemp();
        Store.OpenTemp();
        Painter.ScreenPixelsPerInch = 96;
        Painter.Geometry = {818, 1058, 818, 1058, 100, 1};
        Painter.SizeBitmap();
    }
    ~TPagina() { Store.EndTemp(); }

    void Pintar() { Painter.PaintPage(); }

    // Before anything that needs fonts or the screen.
    bool Aplicacao = (tarnexbench::EnsureApplication(), true);
    TnrwPageStore Store;
    TnrwFontsMan Fontes;
    TnrwPagePainter Painter;
    int Erros = 0;
};

void Rodar(benchmark::State& State, TPagina& Pagina) {
    for (auto _ : State) {
        Pagina.Pintar();
        benchmark::DoNotOptimize(Pagina.Painter.fRect);
    }
    State.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
    if (Pagina.Erros > 0) {
        State.SkipWithError("painting reported errors");
    }
}

void Carga(TnrwItemRecord& I, TnrwItemType Tipo, Int64 Inicio, Integer Tamanho, const TRect& R) {
    I.Clear();
    I.SetItemType(Tipo);
    I.SetImageStart(Inicio);
    I.SetImageLength(Tamanho);
    I.SetImageLeft(R.Left);
    I.SetImageTop(R.Top);
    I.SetImageRight(R.Right);
    I.SetImageBottom(R.Bottom);
}

// 2,000 short labels in 50 rows of 40 columns, a font item every 100 labels.
Integer TextoDenso(TnrwPageStore& Store) {
    const QString Textos[] = {QStringLiteral("Fornecedor Comércio"), QStringLiteral("31/12/2026"),
                              QStringLiteral("R$ 1.234,56"), QStringLiteral("Histórico nº 11")};
    const QString Nomes[] = {QStringLiteral("Arial"), QStringLiteral("Courier New")};
    Int64 Inicios[4];
    for (int K = 0; K < 4; ++K) {
        Store.SaveString(Textos[K], Inicios[K]);
    }
    Int64 InicioNomes[2];
    for (int K = 0; K < 2; ++K) {
        Store.SaveString(Nomes[K], InicioNomes[K]);
    }
    Integer N = 0;
    TnrwItemRecord I;
    for (int L = 0; L < 2000; ++L) {
        if (L % 100 == 0) {
            I.Clear();
            I.SetItemType(nrwItemFont);
            I.SetFontStart(InicioNomes[(L / 100) % 2]);
            I.SetFontLength(Nomes[(L / 100) % 2].size());
            I.SetFontSize(SmallInt(6 + (L / 100) % 3));
            I.SetFontStyle(Byte((L / 100) % 2));
            Store.SaveItem(I);
            ++N;
        }
        const int Linha = L / 40, Coluna = L % 40;
        I.Clear();
        I.SetItemType(nrwItemLabel);
        I.SetLabelStart(Inicios[L % 4]);
        I.SetLabelLength(Textos[L % 4].size());
        I.SetLabelLeft(SmallInt(10 + Coluna * 20));
        I.SetLabelRight(SmallInt(10 + Coluna * 20 + 19));
        I.SetLabelTop(SmallInt(20 + Linha * 20));
        I.SetLabelBottom(SmallInt(20 + Linha * 20 + 14));
        I.SetAlignment(Byte(L % 3));
        I.SetBackgroundColor(clWhite);
        Store.SaveItem(I);
        ++N;
    }
    return N;
}

// 20 pictures of 240 x 160 pixels in 4 columns, each drawn into 180 x 120.
Integer Figuras(TnrwPageStore& Store) {
    Integer N = 0;
    TnrwItemRecord I;
    for (int K = 0; K < 20; ++K) {
        QImage Imagem(240, 160, QImage::Format_RGB32);
        for (int Y = 0; Y < Imagem.height(); ++Y) {
            for (int X = 0; X < Imagem.width(); ++X) {
                Imagem.setPixel(X, Y, qRgb((X * 3 + K * 11) & 0xFF, (Y * 5) & 0xFF, (X ^ Y) & 0xFF));
            }
        }
        TBitmap B;
        B.AssignImage(Imagem);
        Int64 Inicio = -1;
        Integer Tamanho = 0;
        Store.SaveImage(B, Inicio, Tamanho);
        const int X = 20 + (K % 4) * 195, Y = 20 + (K / 4) * 200;
        Carga(I, nrwItemImage, Inicio, Tamanho, TRect(X, Y, X + 180, Y + 120));
        Store.SaveItem(I);
        ++N;
    }
    return N;
}

// 5 EAN-13 barcodes down the left side, 2 bar charts on the right.
Integer BarrasEGraficos(TnrwPageStore& Store) {
    Integer N = 0;
    TnrwItemRecord I;
    for (int K = 0; K < 5; ++K) {
        TnBarcode B;
        B.Bar_CodeType = EAN_13;
        B.Bar_Caption = QStringLiteral("7891234567895");
        Int64 Inicio = -1;
        Integer Tamanho = 0;
        Store.SaveBarCode(B, Inicio, Tamanho);
        const int Y = 40 + K * 150;
        Carga(I, nrwItemBarcode, Inicio, Tamanho, TRect(40, Y, 230, Y + 80));
        Store.SaveItem(I);
        ++N;
    }
    for (int K = 0; K < 2; ++K) {
        TnrwDBChart C;
        auto* S = new TBarSeries(&C);
        for (int P = 1; P <= 12; ++P) {
            S->AddXY(P, (P * 7 + K * 5) % 20 + 1, QStringLiteral("M%1").arg(P));
        }
        C.Title = QStringLiteral("Vendas %1").arg(K + 1);
        Int64 Inicio = -1;
        Integer Tamanho = 0;
        Store.SaveGrafico(C, Inicio, Tamanho);
        const int Y = 40 + K * 420;
        Carga(I, nrwItemGrafico, Inicio, Tamanho, TRect(300, Y, 780, Y + 380));
        Store.SaveItem(I);
        ++N;
    }
    return N;
}

void BM_PaintDenseTextPage(benchmark::State& State) {
    TPagina Pagina(TextoDenso);
    Rodar(State, Pagina);
}
BENCHMARK(BM_PaintDenseTextPage)->Unit(benchmark::kMillisecond);

void BM_PaintPicturesPage(benchmark::State& State) {
    TPagina Pagina(Figuras);
    Rodar(State, Pagina);
}
BENCHMARK(BM_PaintPicturesPage)->Unit(benchmark::kMillisecond);

void BM_PaintBarcodesAndChartsPage(benchmark::State& State) {
    TPagina Pagina(BarrasEGraficos);
    Rodar(State, Pagina);
}
BENCHMARK(BM_PaintBarcodesAndChartsPage)->Unit(benchmark::kMillisecond);

}  // namespace
