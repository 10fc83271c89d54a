#pragma once
// File and stream helpers of the query model's component files (data models, filters).
#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/classes/Stream.h"

namespace npqFiles {

// The whole stream from position 0.
QByteArray ReadAll(TStream& Stream);
// The file opened for reading (others may read, not write); a missing file shows "Erro: O
// arquivo %s não existe" and a file that cannot be opened its error, in the error dialog, and
// answer nullptr.
std::unique_ptr<TFileStream> OpenExisting(const QString& FileName);

}  // namespace npqFiles
