#include "platform/widgets/Metafile.h"

// Placeholder bodies; the metafile writer replaces them.

namespace rtl {
QByteArray BitmapMetafile(const QImage&, int, int) {
    throw EMetafileError(QStringLiteral("Metafile indisponível"));
}
bool ReadMetafileBitmap(const QByteArray&, QImage&, int*, int*) {
    return false;
}
}  // namespace rtl
