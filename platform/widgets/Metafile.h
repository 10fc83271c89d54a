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

// The metafile of Image with window extent Width x Height. EMetafileError for an empty or too
// large image or a non-positive extent.
QByteArray BitmapMetafile(const QImage& Image, int Width, int Height);

// The first stretched device-independent bitmap of a metafile (placeable header or not) into
// Image; False when there is none or the records are damaged. Window extent in the optional
// outputs (0 when not set).
bool ReadMetafileBitmap(const QByteArray& Wmf, QImage& Image, int* WindowWidth = nullptr,
                        int* WindowHeight = nullptr);

}  // namespace rtl
