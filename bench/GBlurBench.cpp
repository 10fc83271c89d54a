// The shadow blur on picture sizes the custom controls and a full screen use.
#include <benchmark/benchmark.h>

#include <QImage>

#include "ui/nGBlur2_U.h"

namespace {

// Times the blur on a white RGB888 picture with a black middle rectangle, its width, height and
// radius taken from each Args triple, and times the construction of the radius 3 kernel on its
// own.
QImage Quadro(int Largura, int Altura) {
    QImage Imagem(Largura, Altura, QImage::Format_RGB888);
    Imagem.fill(Qt::white);
    // An 85 x 35 picture gets black in x 21..62 and y 8..25.
    for (int Y = Altura / 4; Y < Altura * 3 / 4; ++Y)
        for (int X = Largura / 4; X < Largura * 3 / 4; ++X)
            Imagem.setPixel(X, Y, qRgb(0, 0, 0));
    return Imagem;
}

void GBlurImagem(benchmark::State& State) {
    const int Largura = static_cast<int>(State.range(0));
    const int Altura = static_cast<int>(State.range(1));
    const double Raio = static_cast<double>(State.range(2));
    const QImage Original = Quadro(Largura, Altura);
    for (auto _ : State) {
        // Original stays unblurred, so each iteration blurs the same pixels instead of an already
        // softened picture.
        QImage Imagem = Original;
        nGBlur2_U::GBlur(Imagem, Raio);
        benchmark::DoNotOptimize(Imagem.constBits());
    }
    State.SetItemsProcessed(State.iterations() * Largura * Altura);
}
BENCHMARK(GBlurImagem)
    ->Args({85, 35, 3})
    ->Args({1024, 768, 3})
    ->Args({1024, 768, 10})
    ->Unit(benchmark::kMillisecond);

void KernelGaussiano(benchmark::State& State) {
    for (auto _ : State)
        benchmark::DoNotOptimize(nGBlur2_U::GaussianKernel(3.0));
}
BENCHMARK(KernelGaussiano);

}  // namespace
