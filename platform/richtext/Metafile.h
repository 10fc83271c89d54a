#pragma once
// Pictures of RTF texts that Qt does not read itself: device-independent bitmaps (\dibitmap),
// Windows metafiles (\wmetafile), the records word processors write: bitmaps (StretchDIBits,
// DIBStretchBlt, DIBBitBlt), text, lines, rectangles, ellipses, polygons, with their pens,
// brushes and fonts; and the bitmaps of enhanced metafiles (\emfblip). Both read bounded input only: a record
// that runs past the data ends the picture.
//
//   const QImage Logo = rtl::MetafileImage(Bytes, QSize(200, 80));  // null when unreadable
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace rtl {
// A packed DIB (BITMAPINFOHEADER or BITMAPCOREHEADER, colour table, bits) as an image; null when
// it does not decode.
QImage DibImage(const QByteArray& Dib);
// The metafile drawn into an image of Size pixels on white; null when it holds nothing drawable
// or its header is broken.
QImage MetafileImage(const QByteArray& Wmf, QSize Size);
// The bitmaps of an enhanced metafile (StretchDIBits, StretchBlt records) drawn into an image of
// Size pixels on white, its window (SetWindowOrgEx, SetWindowExtEx, else the header's bounds)
// mapped onto it; null when it holds no bitmap or its header is broken.
QImage EnhancedMetafileImage(const QByteArray& Emf, QSize Size);
}  // namespace rtl
