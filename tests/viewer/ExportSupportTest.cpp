// The export test preview: a report written into the preview's store is shown from page 1.
#include <gtest/gtest.h>

#include "tests/support/ExportSupport.h"

namespace {

TEST(ExportSupport, ReportWrittenIntoThePreviewIsOpen) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    for (int K = 0; K < 2; ++K) {
        W.StartPage();
        W.Font("Courier New", 10);
        W.Label("Texto", 8, 16, 48, 32);
        W.EndPage();
    }
    ASSERT_TRUE(P.Finish());
    EXPECT_EQ(P.Preview().PageCount(), 2);
    EXPECT_EQ(P.Preview().PageNumber(), 1);
    EXPECT_EQ(P.Preview().PixelWidth(), 818);
    EXPECT_TRUE(P.Erros.isEmpty());
}

}  // namespace
