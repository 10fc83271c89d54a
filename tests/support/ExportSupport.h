#pragma once
// A preview at 96 pixels per inch on a form, with a report written straight into its page store,
// for the export writers' tests and benchmarks. Prompts go through a scripted interaction
// (tests only); store errors are collected.
//
//   testutil::TExportPreview P;
//   auto& W = P.Begin();
//   W.StartPage(8, 16);
//   W.Font("Courier New", 10);
//   W.Label("Total", 8, 16, 48, 32);
//   W.EndPage();
//   P.Finish();                                 // letter, graphic-independent
//   const bool Ok = P.Export(nrwexCSV, testutil::TempPath("r.csv"));
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "platform/rtl/Types.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "tests/support/PageStoreWriter.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwExport.h"
#include "viewer/nrwPreview.h"

namespace testutil {

// Letter paper at 96 pixels per inch.
inline TReportHeader LetterHeader(TnrwTipoImpressao Layout = nrwtiIndepende) {
    TReportHeader H;
    H.PaperType = npqPageLetter;
    H.PaperWidth = 8.5f;
    H.PaperHeight = 11.0f;
    H.Layout = Layout;
    return H;
}

class TExportPreview {
public:
    TExportPreview() {
        rtl::Screen().SetPixelsPerInch(96);
        FForm = std::make_unique<TForm>(nullptr);
        FForm->SetBounds(0, 0, 1000, 800);
        FPreview = new TnrwPreview(FForm.get());
        FPreview->SetParent(FForm.get());
        FPreview->SetBounds(0, 0, 900, 700);
        FPreview->Store().OnErro = [this](const std::exception& E) { Erros << rtl::ExceptionMessage(E); };
        FPreview->Painter().OnErro = [this](const std::exception& E) { Erros << rtl::ExceptionMessage(E); };
    }
    ~TExportPreview() {
        FForm.reset();
        rtl::Screen().SetPixelsPerInch(0);
    }
    TExportPreview(const TExportPreview&) = delete;
    TExportPreview& operator=(const TExportPreview&) = delete;

    TnrwPreview& Preview() const { return *FPreview; }
    TForm& Form() const { return *FForm; }

    // A new report in the preview's store.
    TPageStoreWriter& Begin() {
        FWriter = std::make_unique<TPageStoreWriter>(FPreview->Store());
        FWriter->Begin();
        return *FWriter;
    }
    // Record 0, the store reopened and shown from page 1. False when a store call failed.
    bool Finish(const TReportHeader& Header = LetterHeader()) {
        FWriter->Finish(Header, true);
        return FWriter->Ok() && FPreview->PageCount() == FWriter->Pages();
    }

    // The writer of Type run over the report: FileName "" exports into memory.
    std::unique_ptr<TnrwExportBase> Writer(TnrwExportType Type, const QString& FileName, bool Separar = false,
                                           Integer IgnorarCabecalho = 0, Integer IgnorarRodape = 0) const {
        std::unique_ptr<TnrwExportBase> W = nrwExportClass(Type)->Create();
        W->SetFileName(FileName);
        W->SetPreview(FPreview);
        W->SetSeparar(Separar);
        W->SetIgnorarCabecalho(IgnorarCabecalho);
        W->SetIgnorarRodape(IgnorarRodape);
        return W;
    }
    bool Export(TnrwExportType Type, const QString& FileName, bool Separar = false,
                Integer IgnorarCabecalho = 0, Integer IgnorarRodape = 0) const {
        FPreview->ArquivosGerados.clear();
        return Writer(Type, FileName, Separar, IgnorarCabecalho, IgnorarRodape)->PrintReportTo();
    }

    // Store and painting errors met so far.
    QStringList Erros;

private:
    std::unique_ptr<TForm> FForm;
    TnrwPreview* FPreview = nullptr;
    std::unique_ptr<TPageStoreWriter> FWriter;
};

// A listing of Pages pages with 60 labels each in the preview (names, dates and right-aligned
// values in rows of 16 pixels on an 8 x 16 grid, a rule, a bold total line), letter paper.
// False when a store call failed.
inline bool WriteListing(TExportPreview& P, int Pages) {
    constexpr int LabelsPerPage = 60;
    auto& W = P.Begin();
    for (int Page = 0; Page < Pages; ++Page) {
        W.StartPage(8, 16);
        W.Font("Courier New", 10);
        int Labels = 0;
        for (int Row = 0; Labels < LabelsPerPage - 3; ++Row) {
            const auto Top = static_cast<SmallInt>(48 + Row * 16);
            const auto Bottom = static_cast<SmallInt>(Top + 16);
            W.Label(QStringLiteral("Cliente número %1 da página").arg(Row), 8, Top, 300, Bottom);
            W.Label(QStringLiteral("%1/03/2026").arg(Row % 28 + 1, 2, 10, QLatin1Char('0')), 320, Top, 420,
                    Bottom);
            W.Label(QStringLiteral("%1,%2").arg(1000 + Row * 37).arg(Row % 100, 2, 10, QLatin1Char('0')), 440,
                    Top, 560, Bottom, 2);
            Labels += 3;
        }
        W.Label(QString(80, u'_'), 8, 1000, 560, 1016);
        W.Font("", 10, 1);
        W.Label(QStringLiteral("Total"), 8, 1016, 300, 1032);
        W.Label(QStringLiteral("98.765,43"), 440, 1016, 560, 1032, 2);
        W.EndPage();
    }
    return P.Finish(LetterHeader());
}

}  // namespace testutil
