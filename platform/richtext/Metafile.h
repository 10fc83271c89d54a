#pragma once
// Pictures of RTF texts that Qt does not read itself: device-independent bitmaps (\dibitmap),
// Windows metafiles (\wmetafile) and enhanced metafiles (\emfblip), the records word processors
// write: bitmaps, text, lines, rectangles, ellipses, polygons and polylines, with their pens,
// brushes and fonts, SaveDC and RestoreDC. Both players read bounded input only: a record that
// runs past the data ends the picture, fields are read inside their record, at most 200000
// records and 4096 objects.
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
// The enhanced metafile drawn into an image of Size pixels on white, its window (SetWindowOrgEx,
// SetWindowExtEx, else the header's bounds) mapped onto it; null when it draws nothing or its
// header is broken.
QImage EnhancedMetafileImage(const QByteArray& Emf, QSize Size);
}  // namespace rtl
