/*
 * Blurs a 24-bit picture with a Gaussian in two one-dimensional passes over the same pixels.
 * GaussianKernel turns the radius into a short table of weights, and BlurLine applies that table
 * to one line at a time, first to each row and then to each column of the row result. Both passes
 * share the same scratch buffers, and a blurred line is written back only once it is complete. The
 * TBitmap overload works on a QImage copy and assigns the result back.
 */
#include "ui/nGBlur2_U.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Bitmap.h"

namespace nGBlur2_U {

namespace {

// The header's 201 weights and its offset of 100 are written as literals, as is the 100 in
// BlurLine; all of them must change together.
constexpr int MaxKernelSize = 100;

struct TPixel {
    unsigned char C[3];
};
// Scan lines are read by casting them to TPixel, so a padded struct would shift every pixel after
// the first.
static_assert(sizeof(TPixel) == 3);

unsigned char Limit(double Value) {
    if (Value >= 255.0) {
        return 255;
    }
    if (Value < 0.0) {
        return 0;
    }
    return static_cast<unsigned char>(std::trunc(Value));
}

// One line of N pixels, blurred into Out. Padded has room for N + 2 x Size pixels: the line
// with its edge pixels repeated Size times on each side.
void BlurLine(const TGaussianKernel& K, const TPixel* In, TPixel* Out, int N, std::vector<TPixel>& Padded) {
    const int Size = K.Size;
    // A line a b c with Size 2 becomes a a a b c c c, so the sums need no edge tests. N must be at
    // least 1.
    for (int I = 0; I < Size; ++I) {
        Padded[static_cast<std::size_t>(I)] = In[0];
        Padded[static_cast<std::size_t>(Size + N + I)] = In[N - 1];
    }
    std::copy(In, In + N, Padded.begin() + Size);
    const float* W = K.Weights.data() + 100;
    for (int P = 0; P < N; ++P) {
        // The pixel at P - I sits at P - I + Size in Padded.
        const TPixel* Src = Padded.data() + P + Size;
        double Sum0 = 0.0;
        double Sum1 = 0.0;
        double Sum2 = 0.0;
        for (int I = -Size; I <= Size; ++I) {
            const double Weight = W[I];
            const TPixel& Pixel = Src[-I];
            Sum0 += Weight * Pixel.C[0];
            Sum1 += Weight * Pixel.C[1];
            Sum2 += Weight * Pixel.C[2];
        }
        Out[P].C[0] = Limit(Sum0);
        Out[P].C[1] = Limit(Sum1);
        Out[P].C[2] = Limit(Sum2);
    }
}

bool ValidRadius(double Radius) {
    return Radius > 0.0;  // false for NaN too
}

}  // namespace

TGaussianKernel GaussianKernel(double Radius) {
    TGaussianKernel K;
    for (int J = -MaxKernelSize; J <= MaxKernelSize; ++J) {
        const double T = J / Radius;
        K.Weights[static_cast<std::size_t>(J + MaxKernelSize)] = static_cast<float>(std::exp(-T * T / 2.0));
    }
    double Sum = 0.0;
    for (const float W : K.Weights) {
        Sum += W;
    }
    for (float& W : K.Weights) {
        W = static_cast<float>(W / Sum);
    }
    int Size = MaxKernelSize;
    const double Delta = 1.0 / (2.0 * 255.0);
    double Trimmed = 0.0;
    // The pair that carries Trimmed past Delta is dropped too: radius 1 loses the weights from 3
    // outwards and ends with Size 2.
    while (Trimmed < Delta && Size > 1) {
        Trimmed += 2.0 * K.Weight(Size);
        --Size;
    }
    K.Size = Size;
    // The kept weights must add up to 1 again, or the picture would darken by the trimmed share.
    Sum = 0.0;
    for (int J = -Size; J <= Size; ++J) {
        Sum += K.Weight(J);
    }
    for (int J = -Size; J <= Size; ++J) {
        float& W = K.Weights[static_cast<std::size_t>(J + MaxKernelSize)];
        W = static_cast<float>(W / Sum);
    }
    return K;
}

void GBlur(QImage& Bitmap, double Radius) {
    if (Bitmap.format() != QImage::Format_RGB888) {
        throw Exception(QStringLiteral("GBlur only works for 24-bit bitmaps"));
    }
    if (!ValidRadius(Radius) || Bitmap.isNull()) {
        return;
    }
    const TGaussianKernel K = GaussianKernel(Radius);
    const int W = Bitmap.width();
    const int H = Bitmap.height();
    std::vector<TPixel> Line(static_cast<std::size_t>(std::max(W, H)));
    std::vector<TPixel> Out(Line.size());
    std::vector<TPixel> Padded(Line.size() + 2 * static_cast<std::size_t>(K.Size));
    for (int Y = 0; Y < H; ++Y) {
        auto* Row = reinterpret_cast<TPixel*>(Bitmap.scanLine(Y));
        BlurLine(K, Row, Out.data(), W, Padded);
        std::copy(Out.begin(), Out.begin() + W, Row);
    }
    // Columns are not contiguous in memory, so each is gathered into Line, blurred and scattered
    // back.
    for (int X = 0; X < W; ++X) {
        for (int Y = 0; Y < H; ++Y) {
            Line[static_cast<std::size_t>(Y)] = reinterpret_cast<const TPixel*>(Bitmap.constScanLine(Y))[X];
        }
        BlurLine(K, Line.data(), Out.data(), H, Padded);
        for (int Y = 0; Y < H; ++Y) {
            reinterpret_cast<TPixel*>(Bitmap.scanLine(Y))[X] = Out[static_cast<std::size_t>(Y)];
        }
    }
}

void GBlur(TBitmap& Bitmap, double Radius) {
    if (Bitmap.PixelFormat() != pf24bit) {
        throw Exception(QStringLiteral("GBlur only works for 24-bit bitmaps"));
    }
    if (!ValidRadius(Radius) || Bitmap.Empty()) {
        return;
    }
    QImage Image = Bitmap.ToImage().convertToFormat(QImage::Format_RGB888);
    GBlur(Image, Radius);
    Bitmap.AssignImage(Image);
}

}  // namespace nGBlur2_U
