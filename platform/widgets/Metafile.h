#pragma once
// A small Windows metafile (WMF) writer and reader: the picture form of RTF documents
// (\wmetafile8). The writer makes a standard metafile (no placeable header) of one bitmap: window
// origin (0, 0), window extent, the bitmap as a 24-bit device-independent bitmap stretched over
// the window with a plain copy, and the end record.
//
//   const QByteArray Wmf = rtl::BitmapMetafile(Image, 2159, 2794);   // extent in 0.01 mm
//   QImage Back;
//   rtl::ReadMetafileBitmap(Wmf, Back);                              // the same pixels
#include <QByteArray>
#include <QImage>

#include "platform/rtl/Exceptions.h"

TARNEX_DECLARE_EXCEPTION(EMetafileError, Exception)

namespace rtl {

// Largest bitmap the writer takes (pixels); larger ones raise EMetafileError.
inline constexpr qint64 MaxMetafilePixels = 64LL * 1024 * 1024;

// The metafile of Image with window extent Width x Height (mapping mode MM_ANISOTROPIC, the
// bitmap stretched from (0, 0) over the whole window). EMetafileError for an empty image, one of
// more than MaxMetafilePixels pixels or wider or higher than 32767, or a non-positive extent. An
// extent beyond 16-bit coordinates is scaled down keeping its proportions.
QByteArray BitmapMetafile(const QImage& Image, int Width, int Height);

// The first stretched device-independent bitmap of a metafile (placeable header or not;
// META_STRETCHDIB or META_DIBSTRETCHBLT, 24- or 32-bit BI_RGB) into Image as Format_RGB32;
// records after it are not examined. False, Image unchanged, when there is none, its DIB is of
// another kind or the records up to it are damaged. The window extent set before the bitmap in
// the optional outputs (0 when not set or on False).
bool ReadMetafileBitmap(const QByteArray& Wmf, QImage& Image, int* WindowWidth = nullptr,
                        int* WindowHeight = nullptr);

}  // namespace rtl
