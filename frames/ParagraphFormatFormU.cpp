/*
 * Builds the paragraph dialog in code and moves a paragraph's settings into its controls and back.
 * ShowParagraphDialog drives the sequence: it creates the form, fills it through LoadFrom, runs it
 * modally and calls StoreTo only after OK, so cancelling leaves the paragraph as it was. The form
 * keeps no copy of the values; between loading and storing they live in the spin edits and radio
 * buttons alone. Alignment travels as a button index that is cast to and from TParaAlignment.
 */
#include "frames/ParagraphFormatFormU.h"

#include <limits>
#include <memory>

#include "platform/widgets/StdCtrls.h"
#include "ui/nSpinEdit_U.h"

TARNEX_IMPLEMENT_CLASS(TParagraphFormatForm) {}

namespace {
// One labelled number row at height Y inside Pai, with Dono as owner of both controls. Espaco
// limits the value to zero or more, as the spacing rows need; the indent rows pass false and keep
// the control's own limits.
TnSpinEdit* Numero(TForm* Dono, TWinControl* Pai, const char* Nome, const QString& Rotulo, int Y, bool Espaco) {
    auto* L = new TLabel(Dono);
    L->SetParent(Pai);
    L->SetCaption(Rotulo);
    L->SetBounds(8, Y + 3, 140, 14);
    auto* E = new TnSpinEdit(Dono);
    E->SetName(QString::fromLatin1(Nome));
    E->SetParent(Pai);
    E->SetBounds(150, Y, 70, 21);
    if (Espaco) {
        E->SetMinValue(0);
        E->SetMaxValue(std::numeric_limits<Integer>::max());
    }
    // Ties the label to its edit, so the accelerator letter marked with & in the caption moves the
    // focus there.
    L->SetFocusControl(E);
    return E;
}
}  // namespace

TParagraphFormatForm::TParagraphFormatForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("ParagraphFormatForm"));
    SetCaption(QStringLiteral("Parágrafo"));
    SetBorderStyle(bsDialog);
    SetClientWidth(360);
    SetClientHeight(300);
    IndentBox = new TGroupBox(this);
    IndentBox->SetName(QStringLiteral("IndentBox"));
    IndentBox->SetParent(this);
    IndentBox->SetCaption(QStringLiteral(" Indentação "));
    IndentBox->SetBounds(8, 8, 232, 100);
    LeftIndent = Numero(this, IndentBox, "LeftIndent", QStringLiteral("&Esquerda: "), 18, false);
    RightIndent = Numero(this, IndentBox, "RightIndent", QStringLiteral("&Direita: "), 44, false);
    FirstIndent = Numero(this, IndentBox, "FirstIndent", QStringLiteral("&Primeira Linha: "), 70, false);
    Alignment = new TGroupBox(this);
    Alignment->SetName(QStringLiteral("Alignment"));
    Alignment->SetParent(this);
    Alignment->SetCaption(QStringLiteral(" Alinhamento "));
    Alignment->SetBounds(248, 8, 104, 120);
    // The order is binding: LoadFrom and StoreTo cast between this index and TParaAlignment, so
    // reordering the captions alone would apply a different alignment from the one shown.
    const char16_t* Itens[] = {u"Esquerda", u"Direita", u"Centralizado", u"Justificado"};
    for (int I = 0; I < 4; ++I) {
        AlignmentItems[I] = new TRadioButton(this);
        AlignmentItems[I]->SetParent(Alignment);
        AlignmentItems[I]->SetText(QString::fromUtf16(Itens[I]));
        AlignmentItems[I]->SetBounds(8, 18 + I * 24, 90, 18);
    }
    AlignmentItems[0]->SetChecked(true);
    SpacingBox = new TGroupBox(this);
    SpacingBox->SetName(QStringLiteral("SpacingBox"));
    SpacingBox->SetParent(this);
    SpacingBox->SetCaption(QStringLiteral(" Espaçamento "));
    SpacingBox->SetBounds(8, 136, 232, 100);
    SpaceBefore = Numero(this, SpacingBox, "SpaceBefore", QStringLiteral("Espaço &antes: "), 18, true);
    SpaceAfter = Numero(this, SpacingBox, "SpaceAfter", QStringLiteral("Espaço &depois: "), 44, true);
    LineSpacing = Numero(this, SpacingBox, "LineSpacing", QStringLiteral("Espaçamento entre Li&nhas:"), 70, true);
    LineSpacing->SetIncrement(5);
    // Spacing can be edited only from rich edit version 2 on; below that the whole group is
    // disabled.
    SpacingBox->SetEnabled(rtl::RichEditVersion >= 2);
    OKBtn = new TButton(this);
    OKBtn->SetName(QStringLiteral("OKBtn"));
    OKBtn->SetParent(this);
    OKBtn->SetCaption(QStringLiteral("OK"));
    OKBtn->SetDefault(true);
    // The modal result ends ShowModal, and mrOk is the one value on which ShowParagraphDialog
    // writes back.
    OKBtn->SetModalResult(mrOk);
    OKBtn->SetBounds(196, 264, 75, 25);
    CancelBtn = new TButton(this);
    CancelBtn->SetName(QStringLiteral("CancelBtn"));
    CancelBtn->SetParent(this);
    CancelBtn->SetCaption(QStringLiteral("Cancel"));
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);
    CancelBtn->SetBounds(277, 264, 75, 25);
}

// Index of the checked button, or -1 when none is checked, which StoreTo takes as leaving the
// alignment alone.
Integer TParagraphFormatForm::AlignmentIndex() const {
    for (int I = 0; I < 4; ++I) {
        if (AlignmentItems[I]->Checked()) {
            return I;
        }
    }
    return -1;
}

void TParagraphFormatForm::SetAlignmentIndex(Integer Value) {
    // Out-of-range values go to the nearest button: 7 checks the last one (3) and -1 the first
    // (0).
    AlignmentItems[std::clamp<Integer>(Value, 0, 3)]->SetChecked(true);
}

void TParagraphFormatForm::LoadFrom(TParaAttributes& Paragraph) {
    LeftIndent->SetValue(Paragraph.LeftIndent());
    RightIndent->SetValue(Paragraph.RightIndent());
    FirstIndent->SetValue(Paragraph.FirstIndent());
    SetAlignmentIndex(static_cast<Integer>(Paragraph.Alignment()));
    SpaceBefore->SetValue(Paragraph.SpaceBefore());
    SpaceAfter->SetValue(Paragraph.SpaceAfter());
    LineSpacing->SetValue(Paragraph.LineSpacing());
}

void TParagraphFormatForm::StoreTo(TParaAttributes& Paragraph) const {
    Paragraph.SetLeftIndent(LeftIndent->Value());
    Paragraph.SetRightIndent(RightIndent->Value());
    Paragraph.SetFirstIndent(FirstIndent->Value());
    if (const Integer A = AlignmentIndex(); A >= 0) {
        Paragraph.SetAlignment(static_cast<TParaAlignment>(A));
    }
    Paragraph.SetSpaceBefore(SpaceBefore->Value());
    Paragraph.SetSpaceAfter(SpaceAfter->Value());
    const Integer Linhas = LineSpacing->Value();
    // Zero or less means single spacing; a positive number becomes a minimum, so 15 is stored as
    // lsSpecifiedOrMore with 15.
    Paragraph.SetLineSpacing(Linhas <= 0 ? lsSingle : lsSpecifiedOrMore, Linhas);
}

bool ShowParagraphDialog(TParaAttributes& Paragraph) {
    // Without an owner component the form belongs to this pointer, which frees it on both return
    // paths and on an exception.
    std::unique_ptr<TParagraphFormatForm> Form(new TParagraphFormatForm(nullptr));
    Form->LoadFrom(Paragraph);
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    Form->StoreTo(Paragraph);
    return true;
}
