/*
 * Builds the print window in code and carries settings between it and a TPrintDialog. Execute
 * creates the form, LoadDialog fills it from the dialog and the shared rtl::Printer(), and
 * ShowModal runs it. The OK handler sets mrOk only after CheckValues passes, so SaveDialog copies
 * back values that have already been checked. The chosen printer goes into the global printer
 * object rather than the dialog, and only after SaveDialog.
 */
#include "platform/printing/PrintDialog.h"

#include <initializer_list>

#include "platform/os/UserInteraction.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/StdCtrls.h"

namespace {

// Upper limit tested by CheckValues when OK is pressed; the same constant fills the warning text,
// so the two cannot disagree.
constexpr Integer MaxCopies = 9999;

using rtl::Place;

TLabel* NewLabel(TForm* Form, TWinControl* Parent, const char* Name, const QString& Caption, Integer Left,
                 Integer Top, Integer Width) {
    auto* Label = Place(new TLabel(Form), Parent, Name, Left, Top, Width, 13);
    Label->SetCaption(Caption);
    return Label;
}

// The buttons sit directly on the form in one row, so only Left varies. With the width of 75, Left
// 341 ends at 416, in line with the right edge of the group boxes (8 + 408).
TButton* NewButton(TForm* Form, const char* Name, const QString& Caption, Integer Left) {
    auto* Button = Place(new TButton(Form), Form, Name, Left, 212, 75, 25);
    Button->SetCaption(Caption);
    return Button;
}

// A whole number typed in Edit; false for anything else.
bool ReadNumber(const TEdit* Edit, Integer& Value) {
    bool Ok = false;
    const int Number = Edit->Text().trimmed().toInt(&Ok);
    // Value is left untouched on failure, so a caller keeps what it had. " 12 " reads as 12; an
    // empty text, "2.5" or a number too big for an int fails.
    if (Ok) {
        Value = Number;
    }
    return Ok;
}

void Warn(const QString& Text) {
    MessageDlg(Text, mtWarning, {mbOK});
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TPrintDialogForm) {}

// Each control is owned by the form but placed in its parent, so positions inside a group box
// count from that box and not from the window.
TPrintDialogForm::TPrintDialogForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("PrintDialog"));
    SetCaption(QStringLiteral("Imprimir"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(424);
    SetClientHeight(245);

    auto* grpPrinter = Place(new TGroupBox(this), this, "grpPrinter", 8, 8, 408, 92);
    grpPrinter->SetCaption(QStringLiteral("Impressora"));
    auto* lblPrinter = NewLabel(this, grpPrinter, "lblPrinter", QStringLiteral("&Nome:"), 8, 24, 56);
    cmbPrinter = Place(new TComboBox(this), grpPrinter, "cmbPrinter", 68, 20, 228, 21);
    cmbPrinter->SetStyle(csDropDownList);
    lblPrinter->SetFocusControl(cmbPrinter);
    NewLabel(this, grpPrinter, "lblDriverCaption", QStringLiteral("Tipo:"), 8, 50, 56);
    lblDriver = NewLabel(this, grpPrinter, "lblDriver", QString(), 68, 50, 330);
    NewLabel(this, grpPrinter, "lblPortCaption", QStringLiteral("Onde:"), 8, 68, 56);
    lblPort = NewLabel(this, grpPrinter, "lblPort", QString(), 68, 68, 228);
    chkPrintToFile = Place(new TCheckBox(this), grpPrinter, "chkPrintToFile", 304, 66, 100, 17);
    chkPrintToFile->SetCaption(QStringLiteral("Imprimir em arq&uivo"));

    grpRange = Place(new TGroupBox(this), this, "grpRange", 8, 108, 232, 96);
    grpRange->SetCaption(QStringLiteral("Intervalo de impressão"));
    // The three range buttons share grpRange as parent, which makes them exclude one another;
    // moving one elsewhere would break that.
    radAll = Place(new TRadioButton(this), grpRange, "radAll", 8, 20, 120, 17);
    radAll->SetCaption(QStringLiteral("&Todas"));
    radPages = Place(new TRadioButton(this), grpRange, "radPages", 8, 44, 72, 17);
    radPages->SetCaption(QStringLiteral("Pá&ginas"));
    txtFrom = Place(new TEdit(this), grpRange, "txtFrom", 106, 42, 44, 21);
    lblFrom = NewLabel(this, grpRange, "lblFrom", QStringLiteral("&de:"), 84, 46, 20);
    lblFrom->SetFocusControl(txtFrom);
    txtTo = Place(new TEdit(this), grpRange, "txtTo", 182, 42, 44, 21);
    lblTo = NewLabel(this, grpRange, "lblTo", QStringLiteral("&até:"), 156, 46, 24);
    lblTo->SetFocusControl(txtTo);
    radSelection = Place(new TRadioButton(this), grpRange, "radSelection", 8, 68, 120, 17);
    radSelection->SetCaption(QStringLiteral("&Seleção"));

    auto* grpCopies = Place(new TGroupBox(this), this, "grpCopies", 248, 108, 168, 96);
    grpCopies->SetCaption(QStringLiteral("Cópias"));
    txtCopies = Place(new TEdit(this), grpCopies, "txtCopies", 108, 20, 52, 21);
    NewLabel(this, grpCopies, "lblCopies", QStringLiteral("Número de &cópias:"), 8, 24, 96)->SetFocusControl(txtCopies);
    chkCollate = Place(new TCheckBox(this), grpCopies, "chkCollate", 8, 56, 152, 17);
    chkCollate->SetCaption(QStringLiteral("&Agrupar"));

    cmdHelp = NewButton(this, "cmdHelp", QStringLiteral("Aj&uda"), 8);
    cmdOk = NewButton(this, "cmdOk", QStringLiteral("OK"), 260);
    cmdOk->SetDefault(true);
    cmdCancel = NewButton(this, "cmdCancel", QStringLiteral("Cancelar"), 341);
    cmdCancel->SetCancel(true);
    // Cancel closes through its modal result alone, with no click handler, so wrong entries never
    // keep the user from leaving.
    cmdCancel->SetModalResult(mrCancel);

    // Handlers are attached last, when the controls they read already exist.
    cmbPrinter->OnChange = MakeEvent(this, &TPrintDialogForm::cmbPrinterChange);
    cmdOk->OnClick = MakeEvent(this, &TPrintDialogForm::cmdOkClick);
    cmdHelp->OnClick = MakeEvent(this, &TPrintDialogForm::cmdHelpClick);
}

TPrintDialogForm::~TPrintDialogForm() {
    // The combo box is destroyed later, by the base classes; without its handler it can no longer
    // call into a form whose own part is already gone.
    cmbPrinter->OnChange.Clear();
}

void TPrintDialogForm::LoadDialog(const TPrintDialog& Dialog) {
    TPrinter& Printer = rtl::Printer();
    cmbPrinter->Items()->Clear();
    // Items keep the order of Printers(), because the item index is used directly as the printer
    // index here, in ShowPrinterInfo and in Execute. Sorting or filtering the list would select
    // the wrong printer.
    for (const QString& Name : Printer.Printers()) {
        cmbPrinter->Items()->Add(Name);
    }
    cmbPrinter->SetItemIndex(Printer.PrinterIndex());
    ShowPrinterInfo();

    const TPrintDialogOptions Options = Dialog.Options();
    chkPrintToFile->SetVisible(Options.Contains(poPrintToFile));
    chkPrintToFile->SetEnabled(!Options.Contains(poDisablePrintToFile));
    chkPrintToFile->SetChecked(Dialog.PrintToFile());
    for (TControl* Control : std::initializer_list<TControl*>{radPages, lblFrom, txtFrom, lblTo, txtTo}) {
        Control->SetEnabled(Options.Contains(poPageNums));
    }
    radSelection->SetEnabled(Options.Contains(poSelection));
    // A range whose option is off falls back to radAll, so a disabled button is never the checked
    // one. For example, prPageNums without poPageNums shows all pages, and OK then stores
    // prAllPages.
    switch (Dialog.PrintRange()) {
        case prPageNums:
            (Options.Contains(poPageNums) ? radPages : radAll)->SetChecked(true);
            break;
        case prSelection:
            (Options.Contains(poSelection) ? radSelection : radAll)->SetChecked(true);
            break;
        default:
            radAll->SetChecked(true);
            break;
    }
    txtFrom->SetText(QString::number(Dialog.FromPage()));
    txtTo->SetText(QString::number(Dialog.ToPage()));
    txtCopies->SetText(QString::number(Dialog.Copies() < 1 ? 1 : Dialog.Copies()));
    chkCollate->SetChecked(Dialog.Collate());
    cmdHelp->SetVisible(Options.Contains(poHelp));
    FMinPage = Dialog.MinPage();
    FMaxPage = Dialog.MaxPage();
}

void TPrintDialogForm::SaveDialog(TPrintDialog& Dialog) const {
    Integer Value = 0;
    if (ReadNumber(txtCopies, Value)) {
        Dialog.SetCopies(Value);
    }
    Dialog.SetCollate(chkCollate->Checked());
    Dialog.SetPrintRange(radPages->Checked() ? prPageNums : radSelection->Checked() ? prSelection : prAllPages);
    // The page numbers are stored only for a page range; otherwise the dialog keeps its earlier
    // ones, whatever the boxes contain.
    if (radPages->Checked()) {
        if (ReadNumber(txtFrom, Value)) Dialog.SetFromPage(Value);
        if (ReadNumber(txtTo, Value)) Dialog.SetToPage(Value);
    }
    // A hidden box was never offered to the user, so the dialog's setting stays as it was.
    if (chkPrintToFile->Visible()) {
        Dialog.SetPrintToFile(chkPrintToFile->Checked());
    }
}

bool TPrintDialogForm::CheckValues() {
    Integer Copies = 0;
    if (!ReadNumber(txtCopies, Copies) || Copies < 1 || Copies > MaxCopies) {
        Warn(QStringLiteral("O número de cópias deve estar entre 1 e %1.").arg(MaxCopies));
        return false;
    }
    if (!radPages->Checked()) {
        return true;
    }
    Integer From = 0;
    Integer To = 0;
    const bool Bounded = FMinPage != 0 || FMaxPage != 0;
    // Page 1 is the floor even without bounds. With limits 3 and 10, page 2 is refused and 10
    // accepted; with both limits 0, any page from 1 passes.
    const auto Inside = [&](Integer Page) { return Page >= 1 && (!Bounded || (Page >= FMinPage && Page <= FMaxPage)); };
    if (!ReadNumber(txtFrom, From) || !ReadNumber(txtTo, To) || !Inside(From) || !Inside(To)) {
        Warn(Bounded ? QStringLiteral("Digite um número de página entre %1 e %2.").arg(FMinPage).arg(FMaxPage)
                     : QStringLiteral("Digite um número de página a partir de 1."));
        return false;
    }
    if (From > To) {
        Warn(QStringLiteral("A página inicial não pode ser maior que a final."));
        return false;
    }
    return true;
}

void TPrintDialogForm::cmbPrinterChange(TObject*) {
    ShowPrinterInfo();
}

void TPrintDialogForm::ShowPrinterInfo() {
    const Integer Index = cmbPrinter->ItemIndex();
    QString Driver;
    QString Port;
    // With nothing selected the index is negative and both labels are cleared.
    if (Index >= 0) {
        const TPrinterInfo Info = rtl::Printer().Info(Index);
        Driver = Info.Driver;
        // For a printer on the "FILE:" port, in any letter case, the label shows the target file
        // name instead.
        Port = Info.Port.compare(QStringLiteral("FILE:"), Qt::CaseInsensitive) == 0 ? Info.FileName : Info.Port;
    }
    lblDriver->SetCaption(Driver);
    lblPort->SetCaption(Port);
}

void TPrintDialogForm::cmdOkClick(TObject*) {
    // When a check fails no modal result is set, so the window stays open for correction.
    if (CheckValues()) {
        SetModalResult(mrOk);
    }
}

void TPrintDialogForm::cmdHelpClick(TObject*) {
    // The dialog is found through the form's owner, which Execute sets; with another owner, or no
    // OnHelp, the click does nothing. The event's sender is the dialog, not the button.
    if (auto* Dialog = dynamic_cast<TPrintDialog*>(Owner()); Dialog != nullptr && Dialog->OnHelp) {
        Dialog->OnHelp(Dialog);
    }
}

TARNEX_IMPLEMENT_CLASS(TPrintDialog) {}

TPrintDialog::TPrintDialog(TComponent* AOwner) : TComponent(AOwner) {}

TPrintDialog::~TPrintDialog() = default;

bool TPrintDialog::Execute() {
    TPrinter& Printer = rtl::Printer();
    if (Printer.Printers().isEmpty()) {
        if (FOptions.Contains(poWarning)) {
            Warn(QStringLiteral("Não há impressora instalada."));
        }
        return false;
    }
    // The dialog becomes the form's owner, which cmdHelpClick relies on, while the unique_ptr
    // destroys the form on every way out of Execute.
    std::unique_ptr<TPrintDialogForm> Form(rtl::CreateForm<TPrintDialogForm>(this));
    Form->LoadDialog(*this);
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    Form->SaveDialog(*this);
    if (Form->cmbPrinter->ItemIndex() >= 0) {
        Printer.SetPrinterIndex(Form->cmbPrinter->ItemIndex());
    }
    return true;
}
