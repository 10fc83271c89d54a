/*
 * Reads streams whole, opens files, encodes component text and runs steps whose errors end in a
 * dialog. Failures come back as nullptr or False once the user has been told.
 */
#include "query/npqClass/npqFiles.h"

#include <QFileInfo>

#include "viewer/npqUtil.h"

namespace npqFiles {

QByteArray ReadAll(TStream& Stream) {
    Stream.Seek(0, soBeginning);
    const Int64 Size = Stream.Size();
    // The buffer starts uninitialised and ReadBuffer fills it; an empty stream skips the read.
    QByteArray Data(static_cast<qsizetype>(Size), Qt::Uninitialized);
    if (Size > 0) {
        Stream.ReadBuffer(Data.data(), Size);
    }
    return Data;
}

std::unique_ptr<TFileStream> OpenExisting(const QString& FileName) {
    // A folder of that name counts as missing too.
    if (!QFileInfo(FileName).isFile()) {
        npqUtil::ShowMessageDlgFmt(QStringLiteral("Erro: O arquivo %s não existe"), {FileName}, mtError,
                                   TMsgDlgButtons{mbOK});
        return nullptr;
    }
    try {
        return std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
    } catch (const Exception& E) {
        npqUtil::ShowMessageDlg(E.Message(), mtError, TMsgDlgButtons{mbOK});
        return nullptr;
    }
}

// "é" becomes EF BB BF C3 A9, while "e" stays the single byte 65.
QByteArray TextFormBytes(const QString& Text) {
    for (const QChar C : Text) {
        if (C.unicode() >= 128) {
            return QByteArray("\xEF\xBB\xBF") + Text.toUtf8();
        }
    }
    return Text.toLatin1();
}

bool Shown(TMsgDlgType Kind, const std::function<void()>& Step) {
    try {
        Step();
        return true;
    } catch (const Exception& E) {
        // Exceptions outside std::exception pass through to the caller.
        npqUtil::ShowMessageDlg(E.Message(), Kind, TMsgDlgButtons{mbOK});
    } catch (const std::exception& E) {
        npqUtil::ShowMessageDlg(rtl::ExceptionMessage(E), Kind, TMsgDlgButtons{mbOK});
    }
    return false;
}

}  // namespace npqFiles
