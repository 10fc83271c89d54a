#pragma once
// Separable Gaussian blur of a 24-bit picture, in place, as the shadows of the custom controls
// use it.
//
// The kernel for radius r has the weights e^(-(j/r)^2 / 2) for j = -100..100, normalised, then
// trimmed from the outside while the trimmed weights stay below 1 / (2 x 255) (Size, 1..100) and
// normalised again; weights are single precision, sums double. Each row, then each column,
// takes for every pixel and channel the weighted sum of its neighbours (edge pixels repeat),
// truncated towards zero and limited to 0..255.
#include <array>

class QImage;
class TBitmap;

namespace nGBlur2_U {

struct TGaussianKernel {
    int Size = 0;                    // 1..100: the weights -Size..Size are used
    std::array<float, 201> Weights;  // index j + 100 for j = -100..100

    float Weight(int J) const { return Weights[static_cast<std::size_t>(J + 100)]; }
};

// The kernel for Radius (a positive, finite or infinite radius).
TGaussianKernel GaussianKernel(double Radius);

// Blurs Bitmap in place. Exception "GBlur only works for 24-bit bitmaps" (Bitmap unchanged) when
// it is not QImage::Format_RGB888. A radius that is not above 0 (or NaN) leaves it unchanged.
void GBlur(QImage& Bitmap, double Radius);
// The same on a TBitmap, which must be pf24bit.
void GBlur(TBitmap& Bitmap, double Radius);

}  // namespace nGBlur2_U
