#pragma once
// File and stream helpers of the query model's component files (data models, filters).
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "platform/classes/Stream.h"
#include "platform/os/UserInteraction.h"

namespace npqFiles {

// The whole stream from position 0.
QByteArray ReadAll(TStream& Stream);
// The file opened for reading (others may read, not write); a missing file shows "Erro: O
// arquivo %s não existe" and a file that cannot be opened its error, in the error dialog, and
// answer nullptr.
std::unique_ptr<TFileStream> OpenExisting(const QString& FileName);
// A component text's bytes: ASCII as it is, anything else UTF-8 after a byte-order mark.
QByteArray TextFormBytes(const QString& Text);
// Runs Step: True, or False after showing what it raised in a dialog of that kind (OK).
bool Shown(TMsgDlgType Kind, const std::function<void()>& Step);

}  // namespace npqFiles
