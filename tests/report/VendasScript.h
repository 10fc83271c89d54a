#pragma once
// The statements of a fixture script of tests/fixtures/report (the VENDAS table), separated by
// lines holding only "^"; comment lines ("--") are left out.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include "TarnexPaths.h"

namespace vendasteste {

inline QStringList Statements(const QString& File) {
    QFile F(QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/report/") + File);
    if (!F.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << File.toStdString();
        return {};
    }
    QStringList Result;
    for (const QString& Block : QString::fromUtf8(F.readAll()).split(QStringLiteral("\n^\n"))) {
        QStringList Lines;
        for (const QString& Line : Block.split(u'\n')) {
            if (!Line.startsWith(QStringLiteral("--"))) {
                Lines << Line;
            }
        }
        if (!Lines.join(QString()).trimmed().isEmpty()) {
            Result << Lines.join(u'\n').trimmed();
        }
    }
    return Result;
}

}  // namespace vendasteste
