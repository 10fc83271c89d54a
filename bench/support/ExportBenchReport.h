#pragma once
// The export benchmarks' report: a listing of Pages pages with 60 labels each in a preview (see
// testutil::WriteListing), and a temporary folder for the files written.
//
//   TExportBenchReport& R = tarnexbench::ExportListing<20>();
//   if (!R.Ok) State.SkipWithError("report not written");
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "tests/support/ExportSupport.h"

namespace tarnexbench {

struct TExportBenchReport {
    std::unique_ptr<testutil::TExportPreview> P;
    QTemporaryDir Dir;
    bool Ok = false;

    explicit TExportBenchReport(int Pages) {
        EnsureApplication();
        P = std::make_unique<testutil::TExportPreview>();
        Ok = testutil::WriteListing(*P, Pages) && Dir.isValid();
        if (!Ok)
            std::fprintf(stderr, "report not written: %s\n", qPrintable(P->Erros.join('\n')));
    }
};

// One report per page count for the whole program.
template <int Pages>
TExportBenchReport& ExportListing() {
    static TExportBenchReport R(Pages);
    return R;
}

}  // namespace tarnexbench
