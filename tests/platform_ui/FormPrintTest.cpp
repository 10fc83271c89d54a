// Printing a form's image: one page on a PDF file printer, read back with pdfinfo and pdftoppm
// (poppler-utils), scaled by the printer's pixels per inch over the screen's.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/printing/Printers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

namespace {

QString Tool(const QString& Program, const QStringList& Arguments) {
    QProcess P;
    P.start(Program, Arguments);
    EXPECT_TRUE(P.waitForFinished(60000)) << Program.toStdString() << " (poppler-utils) must be installed";
    return QString::fromUtf8(P.readAllStandardOutput());
}

class FormPrint : public ::testing::Test {
protected:
    void SetUp() override {
        Pdf = Dir.filePath(QStringLiteral("form.pdf"));
        Form.SetColor(clWhite);
        Form.SetBounds(0, 0, 192, 96);
        auto* Black = new TPanel(&Form);
        Black->SetParent(&Form);
        Black->SetBevelOuter(bvNone);
        Black->SetCaption(QString());
        Black->SetColor(clBlack);
        Black->SetBounds(96, 0, 96, 48);
        Form.Show();
        rtl::Application().ProcessMessages();
    }
    void TearDown() override {
        Form.Hide();
        rtl::ResetPrinters();
        rtl::Screen().SetPixelsPerInch(96);
    }
    void UsePrinter(Integer Dpi) {
        TPrinterInfo Info;
        Info.Name = QStringLiteral("PDF");
        Info.Port = QStringLiteral("FILE:");
        Info.FileName = Pdf;
        Info.Default = true;
        Info.XDpi = Info.YDpi = Dpi;
        rtl::SetPrinterSource([Info] { return QList<TPrinterInfo>{Info}; });
    }
    // The first page at Dpi in grey.
    QImage Render(int Dpi) {
        Tool("pdftoppm", {"-gray", "-png", "-r", QString::number(Dpi), "-singlefile", Pdf, Dir.filePath("p")});
        return QImage(Dir.filePath("p.png")).convertToFormat(QImage::Format_Grayscale8);
    }

    QTemporaryDir Dir;
    QString Pdf;
    TForm Form{nullptr};
};

TEST_F(FormPrint, OnePageWithTheImageScaledByPrinterOverScreenResolution) {
    // Printer 300 dpi; on a 96 dpi screen the black right half (x 96..192, y 0..48) lands at
    // 300..600 x 0..150 printer pixels, on a 120 dpi screen at 240..480 x 0..120.
    const struct {
        int ScreenPpi;
        int Left, Right, Bottom;
    } Cases[] = {{96, 300, 600, 150}, {120, 240, 480, 120}};
    for (const auto& C : Cases) {
        rtl::Screen().SetPixelsPerInch(C.ScreenPpi);
        UsePrinter(300);
        QFile::remove(Pdf);
        Form.Print();
        EXPECT_FALSE(rtl::Printer().Printing());
        ASSERT_TRUE(QFile::exists(Pdf)) << C.ScreenPpi;
        EXPECT_TRUE(Tool("pdfinfo", {Pdf}).contains(QRegularExpression("Pages:\\s+1\\n"))) << C.ScreenPpi;
        const QImage Page = Render(300);
        ASSERT_FALSE(Page.isNull());
        const auto Grey = [&Page](int X, int Y) { return qGray(Page.pixel(X, Y)); };
        const int MidY = C.Bottom / 2;
        EXPECT_LT(Grey(C.Left + 10, MidY), 64) << C.ScreenPpi;
        EXPECT_LT(Grey(C.Right - 10, MidY), 64) << C.ScreenPpi;
        EXPECT_GT(Grey(C.Left - 10, MidY), 192) << C.ScreenPpi;   // the white left half
        EXPECT_GT(Grey(C.Right + 10, MidY), 192) << C.ScreenPpi;  // past the form
        EXPECT_GT(Grey(C.Left + 10, C.Bottom + 10), 192) << C.ScreenPpi;
    }
}

TEST_F(FormPrint, PrinterRefusalsReachTheCallerAndLeaveNoJob) {
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    EXPECT_THROW(Form.Print(), EPrinter);
    EXPECT_FALSE(rtl::Printer().Printing());

    UsePrinter(300);
    rtl::Printer().BeginDoc();
    EXPECT_THROW(Form.Print(), EPrinter);
    // The job already running is not the form's to end.
    EXPECT_TRUE(rtl::Printer().Printing());
    rtl::Printer().Abort();
}

}  // namespace
