#pragma once
// Pictures compared with golden pictures (tests/fixtures/rtf/golden): painted rich texts, their
// PDF pages, metafiles. With TARNEX_UPDATE_GOLDEN set, each golden picture is first rewritten with
// what the test made (to review and commit when a change is meant).
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>

#include "TarnexPaths.h"

namespace testutil {

// Pixels of Actual that differ from the golden picture Name by more than a small amount in some
// channel; -1 when the sizes differ.
inline int GoldenDifference(const QString& Name, const QImage& Actual) {
    const QString Path = QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/rtf/golden/") + Name;
    if (qEnvironmentVariableIsSet("TARNEX_UPDATE_GOLDEN")) {
        Actual.save(Path, "PNG");
    }
    const QImage Golden = QImage(Path).convertToFormat(QImage::Format_RGB32);
    const QImage Image = Actual.convertToFormat(QImage::Format_RGB32);
    if (Golden.size() != Image.size()) {
        return -1;
    }
    int Count = 0;
    for (int Y = 0; Y < Image.height(); ++Y) {
        for (int X = 0; X < Image.width(); ++X) {
            const QRgb A = Image.pixel(X, Y);
            const QRgb B = Golden.pixel(X, Y);
            Count += std::max({std::abs(qRed(A) - qRed(B)), std::abs(qGreen(A) - qGreen(B)),
                               std::abs(qBlue(A) - qBlue(B))}) > 48;
        }
    }
    return Count;
}

// Image is the golden picture Name, but for at most 0.5 % of its pixels.
inline void ExpectGolden(const QString& Name, const QImage& Image) {
    const int Differing = GoldenDifference(Name, Image);
    EXPECT_GE(Differing, 0) << Name.toStdString() << ": size differs from the golden picture";
    EXPECT_LE(Differing, Image.width() * Image.height() / 200)
        << Name.toStdString() << ": over 0.5 % of the pixels differ";
}

}  // namespace testutil
