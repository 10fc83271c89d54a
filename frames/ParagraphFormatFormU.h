#pragma once
// The paragraph dialog "Parágrafo": indents, alignment, spacing and line spacing of a rich
// edit's paragraph, in points.
//
//   if (ShowParagraphDialog(*RichEdit->Paragraph())) ...   // true: OK, the values written back
#include <array>

#include "platform/widgets/Forms.h"
#include "platform/widgets/RichEdit.h"

class TButton;
class TGroupBox;
class TLabel;
class TnSpinEdit;
class TRadioButton;

class TParagraphFormatForm : public TForm {
    TARNEX_CLASS(TParagraphFormatForm, TForm)
public:
    explicit TParagraphFormatForm(TComponent* AOwner = nullptr);

    // The alignment items: "Esquerda", "Direita", "Centralizado", "Justificado" (values 0 to 3).
    Integer AlignmentIndex() const;
    void SetAlignmentIndex(Integer Value);
    void LoadFrom(TParaAttributes& Paragraph);
    void StoreTo(TParaAttributes& Paragraph) const;

    TButton* OKBtn;
    TButton* CancelBtn;
    TGroupBox* IndentBox;
    TnSpinEdit* LeftIndent;
    TnSpinEdit* RightIndent;
    TnSpinEdit* FirstIndent;
    TGroupBox* Alignment;
    std::array<TRadioButton*, 4> AlignmentItems{};
    TGroupBox* SpacingBox;
    TnSpinEdit* SpaceBefore;
    TnSpinEdit* SpaceAfter;
    TnSpinEdit* LineSpacing;
};

// The dialog on Paragraph; true when it ended with OK (the values then written back).
bool ShowParagraphDialog(TParaAttributes& Paragraph);
