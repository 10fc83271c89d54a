/*
 * Builds the frame of a wizard and moves entries between its two list boxes. The constructor makes
 * the side panel and the bottom buttons; a derived form calls BuildLists for the page that holds
 * the lists. Until then the lists and their buttons are null, so the move handlers and SetButtons
 * must not run earlier. Each move handler ends in SetButtons, and code that fills a list itself
 * has to call it as well.
 */
#include "designer/nrwWizard.h"

#include "designer/nrwFormParts.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TnrwWizardForm) {}

using nrwFormParts::Put;

TnrwWizardForm::TnrwWizardForm(TComponent* AOwner) : TForm(AOwner) {
    SetBounds(0, 0, 520, 330);
    SetKeyPreview(true);
    GroupBox1 = Put<TGroupBox>(this, this, "GroupBox1", QString(), TRect(8, 8, 48, 280));
    pntIcon = Put<TPaintBox>(GroupBox1, this, "pntIcon", QString(), TRect(4, 8, 36, 268));
    pntIcon->Font()->SetName(QStringLiteral("Arial"));
    pntIcon->Font()->SetStyle(TFontStyles{fsBold});
    pntIcon->Font()->SetColor(clNavy);
    // A negative font height measures the characters themselves, without the internal leading.
    pntIcon->Font()->SetHeight(-23);
    pntIcon->OnPaint = MakeEvent(this, &TnrwWizardForm::pntIconPaint);
    cmdHelp = Put<TButton>(this, this, "cmdHelp", QStringLiteral("&Ajuda"), TRect(56, 290, 136, 316));
    cmdHelp->SetVisible(false);
    cmdBack = Put<TButton>(this, this, "cmdBack", QStringLiteral("< &Anterior"), TRect(240, 290, 328, 316));
    cmdNext = Put<TButton>(this, this, "cmdNext", QStringLiteral("&Próximo >"), TRect(332, 290, 420, 316));
    cmdCancel = Put<TButton>(this, this, "cmdCancel", QStringLiteral("&Cancelar"), TRect(428, 290, 512, 316));
    // The lambda calls the virtual method at click time, so a derived override runs although the
    // wiring is done in the base constructor.
    cmdBack->OnClick = [this](TObject* Sender) { cmdBackClick(Sender); };
    cmdNext->OnClick = [this](TObject* Sender) { cmdNextClick(Sender); };
    cmdCancel->OnClick = MakeEvent(this, &TnrwWizardForm::cmdCancelClick);
    cmdCancel->SetCancel(true);
}

// The lists end at 250 whatever Top is, while the buttons reach down to Top + 122. With Top 40 the
// lists are 210 high and the last button ends at 162. Page is the parent and the form the owner.
void TnrwWizardForm::BuildLists(TWinControl* Page, Integer Top) {
    srcList = Put<TListBox>(Page, this, "srcList", QString(), TRect(8, Top, 196, 250));
    srcList->SetMultiSelect(true);
    dstList = Put<TListBox>(Page, this, "dstList", QString(), TRect(256, Top, 444, 250));
    dstList->SetMultiSelect(true);
    IncludeBtn = Put<TButton>(Page, this, "IncludeBtn", QStringLiteral(">"), TRect(204, Top + 8, 248, Top + 32));
    IncAllBtn = Put<TButton>(Page, this, "IncAllBtn", QStringLiteral(">>"), TRect(204, Top + 38, 248, Top + 62));
    ExcludeBtn = Put<TButton>(Page, this, "ExcludeBtn", QStringLiteral("<"), TRect(204, Top + 68, 248, Top + 92));
    ExAllBtn = Put<TButton>(Page, this, "ExAllBtn", QStringLiteral("<<"), TRect(204, Top + 98, 248, Top + 122));
    IncludeBtn->OnClick = MakeEvent(this, &TnrwWizardForm::IncludeBtnClick);
    IncAllBtn->OnClick = MakeEvent(this, &TnrwWizardForm::IncAllBtnClick);
    ExcludeBtn->OnClick = MakeEvent(this, &TnrwWizardForm::ExcludeBtnClick);
    ExAllBtn->OnClick = MakeEvent(this, &TnrwWizardForm::ExcAllBtnClick);
}

void TnrwWizardForm::cmdNextClick(TObject*) {}

void TnrwWizardForm::cmdBackClick(TObject*) {}

void TnrwWizardForm::cmdCancelClick(TObject*) { SetModalResult(mrCancel); }

void TnrwWizardForm::IncludeBtnClick(TObject*) {
    nrwFormParts::MoveSelected(srcList, dstList, [this](const QString& T) { return IncludedText(T); });
    SetButtons();
}

void TnrwWizardForm::ExcludeBtnClick(TObject*) {
    // ExcludedText has to undo what IncludedText did to an entry, or the entry returns to srcList
    // under a changed name.
    nrwFormParts::MoveSelected(dstList, srcList, [this](const QString& T) { return ExcludedText(T); });
    SetButtons();
}

void TnrwWizardForm::IncAllBtnClick(TObject*) {
    nrwFormParts::MoveAll(srcList, dstList);
    SetButtons();
}

void TnrwWizardForm::ExcAllBtnClick(TObject*) {
    nrwFormParts::MoveAll(dstList, srcList);
    SetButtons();
}

// Looks at the number of entries, not at the selection: after all of 3 entries are moved to
// dstList, the two include buttons are off and the two exclude buttons on.
void TnrwWizardForm::SetButtons() {
    const bool Src = srcList->Items()->Count() > 0, Dst = dstList->Items()->Count() > 0;
    IncludeBtn->SetEnabled(Src);
    IncAllBtn->SetEnabled(Src);
    ExcludeBtn->SetEnabled(Dst);
    ExAllBtn->SetEnabled(Dst);
}

// Starts near the lower left corner, 2 pixels above the bottom edge. IconCaption is read at each
// paint, so a later change shows at the next repaint.
void TnrwWizardForm::pntIconPaint(TObject*) {
    npqUtil::TextOutAngle(pntIcon->Canvas(), 1, pntIcon->Height() - 2, 900, IconCaption);
}
