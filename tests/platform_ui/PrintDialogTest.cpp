// The print dialog: the printer list with the current printer, OK and Cancel, the options, the
// checks of copies and pages, and the warning without printers.
#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>

#include "platform/printing/PrintDialog.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"

namespace {

// TMPDIR picks the folder for the output files; when it is unset, the empty path makes QDir fall
// back to the working directory.
QString TempPath(const QString& Name) {
    return QDir(QString::fromLocal8Bit(std::getenv("TMPDIR"))).filePath(Name);
}

TPrinterInfo Queue(const QString& Name, const QString& Driver, bool Default = false) {
    TPrinterInfo Info;
    Info.Name = Name;
    Info.Port = QStringLiteral("ipp://localhost/printers/") + Name;
    Info.Driver = Driver;
    Info.Default = Default;
    return Info;
}

// Casts through a pointer and throws with a readable message when a script meets some other
// window, so no test goes on with a null form.
TPrintDialogForm& FormOf(TModalWindow& W) {
    auto* Form = dynamic_cast<TPrintDialogForm*>(&W);
    if (Form == nullptr) {
        throw EInteractionError(QStringLiteral("not the print dialog"));
    }
    return *Form;
}

std::string S(const QString& Text) {
    return Text.toStdString();
}

// Each test gets the same three printers: Laser at 0, Matricial, the default, at 1, and the file
// printer PDF at 2. The tests use these positions directly. A test describes what the user does in
// Script first and calls Execute afterwards; the printer object is shared by the whole process,
// hence the reset before and after.
class PrintDialog : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::ResetPrinters();
        rtl::SetPrinterSource([] {
            return QList<TPrinterInfo>{Queue("Laser", "HP LaserJet"), Queue("Matricial", "Epson FX", true)};
        });
        rtl::AddFilePrinter("PDF", Out, pkGraphic);
    }
    void TearDown() override { rtl::ResetPrinters(); }
    static TPrinter& P() { return rtl::Printer(); }

    const QString Out = TempPath("dialogo.pdf");
    TScriptedInteraction Script;
    // Declared after Script because it refers to it: members are built in this order and destroyed
    // in reverse, so the guard goes first.
    rtl::TInteractionGuard Guard{Script};
};

TEST_F(PrintDialog, OkMakesTheChosenPrinterCurrentAndKeepsCopiesAndCollation) {
    // An ASSERT, since everything below addresses printers by position and would mislead with
    // another list.
    ASSERT_EQ(P().Printers(), (QStringList{"Laser", "Matricial", "PDF"}));
    ASSERT_EQ(P().PrinterIndex(), 1);
    EXPECT_EQ(S(P().Info(0).Driver), "HP LaserJet");
    // With three printers, 3 is the first index past the end.
    EXPECT_THROW(P().Info(3), EPrinter);
    TPrintDialog Dlg;
    Script.ExpectModal("PrintDialog").Do([&](TModalWindow& W) {
        TPrintDialogForm& Form = FormOf(W);
        EXPECT_EQ(S(Form.Caption()), "Imprimir");
        EXPECT_EQ(Form.cmbPrinter->Items()->Count(), 3);
        EXPECT_EQ(S(Form.cmbPrinter->Items()->Strings(2)), "PDF");
        EXPECT_EQ(Form.cmbPrinter->ItemIndex(), 1);
        EXPECT_EQ(S(Form.lblDriver->Caption()), "Epson FX");
        EXPECT_EQ(S(Form.txtCopies->Text()), "1");
        // Options not given: the page range, the selection, the file box and help are off.
        EXPECT_TRUE(Form.radAll->Checked());
        EXPECT_FALSE(Form.radPages->Enabled());
        EXPECT_FALSE(Form.txtFrom->Enabled() || Form.lblFrom->Enabled() || Form.txtTo->Enabled());
        EXPECT_FALSE(Form.radSelection->Enabled());
        EXPECT_FALSE(Form.chkPrintToFile->Visible());
        EXPECT_FALSE(Form.cmdHelp->Visible());
        Form.cmbPrinter->SetItemIndex(2);
        // The handler is called by hand, so the labels follow the new index whether or not
        // SetItemIndex notifies by itself.
        Form.cmbPrinter->OnChange(Form.cmbPrinter);
        // For a file printer the port label shows the path of the file.
        EXPECT_EQ(S(Form.lblPort->Caption()), S(Out));
        // Looking at another printer does not make it current before OK.
        EXPECT_EQ(P().PrinterIndex(), 1);
        Form.txtCopies->SetText("3");
        Form.chkCollate->SetChecked(true);
        TLiveWindow(W).Click("cmdOk");
    });
    EXPECT_TRUE(Dlg.Execute());
    EXPECT_EQ(P().PrinterIndex(), 2);
    EXPECT_EQ(S(P().DeviceName()), "PDF");
    EXPECT_EQ(Dlg.Copies(), 3);
    EXPECT_TRUE(Dlg.Collate());
    EXPECT_EQ(Dlg.PrintRange(), prAllPages);

    // Cancel leaves printer and settings alone; the next run starts from them.
    Script.ExpectModal("PrintDialog").Do([&](TModalWindow& W) {
        TPrintDialogForm& Form = FormOf(W);
        EXPECT_EQ(Form.cmbPrinter->ItemIndex(), 2);
        EXPECT_EQ(S(Form.txtCopies->Text()), "3");
        Form.cmbPrinter->SetItemIndex(0);
        Form.txtCopies->SetText("7");
        TLiveWindow(W).Click("cmdCancel");
    });
    // Index 0 and 7 copies were entered before Cancel; the printer stays at 2 and the copies at 3,
    // as the first run left them.
    EXPECT_FALSE(Dlg.Execute());
    EXPECT_EQ(P().PrinterIndex(), 2);
    EXPECT_EQ(Dlg.Copies(), 3);
    EXPECT_EQ(Script.Verify(), "");
}

TEST_F(PrintDialog, WithoutPrintersOnlyTheWarningOptionSpeaks) {
    // The reset comes before the empty source because SetUp also added a file printer, and the
    // list must have no entry from either origin.
    rtl::ResetPrinters();
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    TPrintDialog Dlg;
    EXPECT_FALSE(Dlg.Execute());  // no window, no message
    Dlg.SetOptions({poWarning});
    Script.ExpectMessage("Não há impressora instalada.").OfType(mtWarning).Answer(mrOk);
    EXPECT_FALSE(Dlg.Execute());
    EXPECT_EQ(Script.Verify(), "");
    // One record for two runs: the first Execute, without poWarning, left none.
    ASSERT_EQ(Script.Records().size(), 1u);
    EXPECT_EQ(S(Script.Records()[0].Text), "Não há impressora instalada.");
}

TEST_F(PrintDialog, PagesAndCopiesAreCheckedBeforeTheWindowCloses) {
    TPrintDialog Dlg;
    // poPrintToFile shows the file box while poDisablePrintToFile greys it, so below it is
    // expected visible but not enabled.
    Dlg.SetOptions({poPageNums, poSelection, poPrintToFile, poDisablePrintToFile, poHelp});
    Dlg.SetMinPage(1);
    Dlg.SetMaxPage(5);
    Dlg.SetFromPage(1);
    Dlg.SetToPage(5);
    Dlg.SetPrintRange(prPageNums);
    int Helps = 0;
    Dlg.OnHelp = [&](TObject* Sender) {
        // The handler receives the dialog object, not the form or its button.
        EXPECT_EQ(Sender, &Dlg);
        ++Helps;
    };
    // All rows are tried in one window, so the accepted one must stay last. With pages 1 to 5, 0
    // and 6 fall just outside, "x" is no number, and 4..2 has both ends in range but reversed.
    // Copies of 0 and 10000 lie one step beyond each limit.
    const struct {
        const char* From;
        const char* To;
        const char* Copies;
        const char* Warning;  // nullptr: accepted
    } Cases[] = {
        {"0", "5", "1", "Digite um número de página entre 1 e 5."},
        {"2", "6", "1", "Digite um número de página entre 1 e 5."},
        {"x", "3", "1", "Digite um número de página entre 1 e 5."},
        {"4", "2", "1", "A página inicial não pode ser maior que a final."},
        {"2", "4", "0", "O número de cópias deve estar entre 1 e 9999."},
        {"2", "4", "10000", "O número de cópias deve estar entre 1 e 9999."},
        {"2", "4", "2", nullptr},
    };
    Script.ExpectModal("PrintDialog").Do([&](TModalWindow& W) {
        TPrintDialogForm& Form = FormOf(W);
        TLiveWindow Live(W);
        EXPECT_TRUE(Form.radPages->Checked());
        EXPECT_TRUE(Form.txtFrom->Enabled() && Form.lblTo->Enabled());
        EXPECT_TRUE(Form.radSelection->Enabled());
        EXPECT_TRUE(Form.chkPrintToFile->Visible());
        EXPECT_FALSE(Form.chkPrintToFile->Enabled());
        Live.Click("cmdHelp");
        for (const auto& C : Cases) {
            Form.txtFrom->SetText(C.From);
            Form.txtTo->SetText(C.To);
            Form.txtCopies->SetText(C.Copies);
            Live.Click("cmdOk");
            // mrNone means that the refused OK left the window open for the next row.
            EXPECT_EQ(W.ModalResult(), C.Warning ? mrNone : mrOk) << C.From << ".." << C.To << " x" << C.Copies;
        }
    });
    // The warnings are queued after the window and in row order, as they will appear: six
    // messages, since the accepted row has none.
    for (const auto& C : Cases) {
        if (C.Warning) {
            Script.ExpectMessage(QString::fromUtf8(C.Warning)).OfType(mtWarning).Answer(mrOk);
        }
    }
    EXPECT_TRUE(Dlg.Execute());
    EXPECT_EQ(Helps, 1);
    EXPECT_EQ(Dlg.PrintRange(), prPageNums);
    EXPECT_EQ(Dlg.FromPage(), 2);
    EXPECT_EQ(Dlg.ToPage(), 4);
    EXPECT_EQ(Dlg.Copies(), 2);
    EXPECT_EQ(Script.Verify(), "");

    // The selection as the range; the pages typed are not taken then.
    Script.ExpectModal("PrintDialog").Do([&](TModalWindow& W) {
        TPrintDialogForm& Form = FormOf(W);
        Form.radSelection->SetChecked(true);
        // 9 is above the maximum of 5, yet OK is accepted and FromPage keeps the 2 of the previous
        // run.
        Form.txtFrom->SetText("9");
        TLiveWindow(W).Click("cmdOk");
    });
    EXPECT_TRUE(Dlg.Execute());
    EXPECT_EQ(Dlg.PrintRange(), prSelection);
    EXPECT_EQ(Dlg.FromPage(), 2);
    EXPECT_EQ(Script.Verify(), "");
}

}  // namespace
