#pragma once
// TPrintDialog: the print dialog. Execute shows a modal window named "PrintDialog" through the
// user-interaction service, listing rtl::Printer().Printers() with the current printer chosen;
// OK makes the chosen printer current and keeps the copies, range and collation, Cancel changes
// nothing. Without printers no window shows: with poWarning the warning "Não há impressora
// instalada." comes first; Execute answers False either way.
//
//   TPrintDialog Dlg;
//   Dlg.SetOptions({poWarning});
//   if (!Dlg.Execute()) return false;
//   rtl::Printer().BeginDoc();   // on the printer chosen
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/widgets/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioButton;

TARNEX_ENUM(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile)
using TPrintDialogOptions = TSet<TPrintDialogOption>;
TARNEX_ENUM(TPrintRange, prAllPages, prSelection, prPageNums)

class TPrintDialog;

// The window Execute shows.
class TPrintDialogForm : public TForm {
    TARNEX_CLASS(TPrintDialogForm, TForm)
public:
    explicit TPrintDialogForm(TComponent* AOwner = nullptr);
    ~TPrintDialogForm() override;

    // The printers, the current one chosen, and the dialog's settings and options.
    void LoadDialog(const TPrintDialog& Dialog);
    // Into the dialog: copies, collation, range, pages and print-to-file (the printer is made
    // current by Execute).
    void SaveDialog(TPrintDialog& Dialog) const;
    // The copies and, for a page range, both pages within the dialog's limits, From <= To; the
    // first fault is shown as a warning and answers False.
    bool CheckValues();

    TComboBox* cmbPrinter = nullptr;
    TLabel* lblDriver = nullptr;
    TLabel* lblPort = nullptr;
    TCheckBox* chkPrintToFile = nullptr;
    TGroupBox* grpRange = nullptr;
    TRadioButton* radAll = nullptr;
    TRadioButton* radPages = nullptr;
    TRadioButton* radSelection = nullptr;
    TLabel* lblFrom = nullptr;
    TEdit* txtFrom = nullptr;
    TLabel* lblTo = nullptr;
    TEdit* txtTo = nullptr;
    TEdit* txtCopies = nullptr;
    TCheckBox* chkCollate = nullptr;
    TButton* cmdOk = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdHelp = nullptr;

private:
    void cmbPrinterChange(TObject* Sender);
    void cmdOkClick(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    // The chosen printer's driver and port under the list.
    void ShowPrinterInfo();

    Integer FMinPage = 0;
    Integer FMaxPage = 0;
};

class TPrintDialog : public TComponent {
    TARNEX_CLASS(TPrintDialog, TComponent)
public:
    explicit TPrintDialog(TComponent* AOwner = nullptr);
    ~TPrintDialog() override;

    TPrintDialogOptions Options() const { return FOptions; }
    void SetOptions(TPrintDialogOptions Value) { FOptions = Value; }
    // 1 to 9999.
    Integer Copies() const { return FCopies; }
    void SetCopies(Integer Value) { FCopies = Value; }
    bool Collate() const { return FCollate; }
    void SetCollate(bool Value) { FCollate = Value; }
    TPrintRange PrintRange() const { return FPrintRange; }
    void SetPrintRange(TPrintRange Value) { FPrintRange = Value; }
    // Pages offered with poPageNums; MinPage and MaxPage bound what the user may type (both 0:
    // no bound).
    Integer FromPage() const { return FFromPage; }
    void SetFromPage(Integer Value) { FFromPage = Value; }
    Integer ToPage() const { return FToPage; }
    void SetToPage(Integer Value) { FToPage = Value; }
    Integer MinPage() const { return FMinPage; }
    void SetMinPage(Integer Value) { FMinPage = Value; }
    Integer MaxPage() const { return FMaxPage; }
    void SetMaxPage(Integer Value) { FMaxPage = Value; }
    // The box shows with poPrintToFile (disabled with poDisablePrintToFile).
    bool PrintToFile() const { return FPrintToFile; }
    void SetPrintToFile(bool Value) { FPrintToFile = Value; }
    // Run by the help button, which shows with poHelp.
    TNotifyEvent OnHelp;

    // True when confirmed with OK.
    bool Execute();

private:
    TPrintDialogOptions FOptions;
    Integer FCopies = 1;
    bool FCollate = false;
    TPrintRange FPrintRange = prAllPages;
    Integer FFromPage = 0;
    Integer FToPage = 0;
    Integer FMinPage = 0;
    Integer FMaxPage = 0;
    bool FPrintToFile = false;
};
