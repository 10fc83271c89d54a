#pragma once
// The mail handler replaced, while it lives, by a stand-in script that appends its argument list
// to a file, each argument closed by 0x1F and each run by 0x1E; Runs reads them back.
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include "core/nEnviarEmail.h"

namespace testutil {

class TMailStandIn {
public:
    TMailStandIn() {
        const QString Script = Dir.filePath(QStringLiteral("mail.sh"));
        QFile F(Script);
        F.open(QIODevice::WriteOnly);
        const QByteArray Out = Log().toLocal8Bit();
        F.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\037' \"$a\" >> \"" + Out +
                "\"; done\nprintf '\\036' >> \"" + Out + "\"\n");
        F.close();
        F.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        nEnviarEmail::DefinirProgramaEmail(Script);
    }
    ~TMailStandIn() { nEnviarEmail::ReiniciarEmail(); }
    TMailStandIn(const TMailStandIn&) = delete;
    TMailStandIn& operator=(const TMailStandIn&) = delete;

    // The argument lists of the runs so far, one list per run, taken.
    QList<QStringList> Runs() {
        QFile F(Log());
        QList<QStringList> Result;
        if (!F.open(QIODevice::ReadOnly)) {
            return Result;
        }
        for (const QString& Run : QString::fromUtf8(F.readAll()).split(QChar(0x1E), Qt::SkipEmptyParts)) {
            QStringList Args = Run.split(QChar(0x1F));
            Args.removeLast();
            Result << Args;
        }
        F.close();
        F.remove();
        return Result;
    }

private:
    QTemporaryDir Dir;
    QString Log() const { return Dir.filePath(QStringLiteral("runs.txt")); }
};

}  // namespace testutil
