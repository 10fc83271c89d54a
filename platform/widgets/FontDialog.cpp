/*
 * Builds a font dialog in code, carries a font into its controls and, once accepted, back out. The
 * face list joins the installed families with the mapped Windows names. Execute makes a new form
 * for each run, fills it with LoadFont, shows it modally and calls SaveFont only on mrOk, so the
 * dialog's own font is all that lasts between runs.
 */
#include "platform/widgets/FontDialog.h"

#include <QFontDatabase>
#include <algorithm>

#include "platform/widgets/Fonts.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

namespace {

TCheckBox* NewStyleBox(TForm* Form, const char* Name, const QString& Caption, Integer Top) {
    auto* Box = new TCheckBox(Form);
    Box->SetName(QString::fromLatin1(Name));
    Box->SetParent(Form);
    Box->SetBounds(232, Top, 120, 17);
    Box->SetCaption(Caption);
    return Box;
}

TButton* NewDialogButton(TForm* Form, const char* Name, const QString& Caption, Integer Left,
                         TModalResult Result) {
    auto* Button = new TButton(Form);
    Button->SetName(QString::fromLatin1(Name));
    Button->SetParent(Form);
    Button->SetBounds(Left, 232, 75, 25);
    Button->SetCaption(Caption);
    // This value comes back from ShowModal, where Execute compares it with mrOk.
    Button->SetModalResult(Result);
    return Button;
}

}  // namespace

QStringList rtl::FontDialogFaces() {
    QStringList Faces = QFontDatabase::families();
    for (const QString& Face : MappedWindowsFaces()) {
        // Ignores case, so an installed "arial" keeps a mapped "Arial" from being listed twice.
        if (!Faces.contains(Face, Qt::CaseInsensitive)) {
            Faces.append(Face);
        }
    }
    // Sorted after the merge, so mapped names fall among the installed ones, again without regard
    // to case.
    std::sort(Faces.begin(), Faces.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    return Faces;
}

TARNEX_IMPLEMENT_CLASS(TFontDialogForm) {}

TFontDialogForm::TFontDialogForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("dlgFont"));
    SetCaption(QStringLiteral("Fonte"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(360);
    SetClientHeight(265);

    lstFace = new TListBox(this);
    lstFace->SetName(QStringLiteral("lstFace"));
    lstFace->SetParent(this);
    lstFace->SetBounds(8, 8, 216, 217);
    for (const QString& Face : rtl::FontDialogFaces()) {
        lstFace->Items()->Add(Face);
    }
    txtSize = new TEdit(this);
    txtSize->SetName(QStringLiteral("txtSize"));
    txtSize->SetParent(this);
    txtSize->SetBounds(232, 8, 64, 21);
    chkBold = NewStyleBox(this, "chkBold", QStringLiteral("&Negrito"), 40);
    chkItalic = NewStyleBox(this, "chkItalic", QStringLiteral("&Itálico"), 64);
    chkUnderline = NewStyleBox(this, "chkUnderline", QStringLiteral("&Sublinhado"), 88);
    chkStrikeOut = NewStyleBox(this, "chkStrikeOut", QStringLiteral("&Riscado"), 112);
    cmdOk = NewDialogButton(this, "cmdOk", QStringLiteral("&OK"), 196, mrOk);
    cmdOk->SetDefault(true);
    cmdCancel = NewDialogButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 277, mrCancel);
    cmdCancel->SetCancel(true);
}

TFontDialogForm::~TFontDialogForm() = default;

void TFontDialogForm::LoadFont(const TFont* Font) {
    Integer Index = lstFace->Items()->IndexOf(Font->Name());
    // A face missing from the list is added to this form's list, so accepting the dialog unchanged
    // keeps it. An empty name adds nothing and leaves no face selected.
    if (Index < 0 && !Font->Name().isEmpty()) {
        Index = lstFace->Items()->Add(Font->Name());
    }
    lstFace->SetItemIndex(Index);
    txtSize->SetText(QString::number(Font->Size()));
    const TFontStyles Style = Font->Style();
    chkBold->SetChecked(Style.Contains(fsBold));
    chkItalic->SetChecked(Style.Contains(fsItalic));
    chkUnderline->SetChecked(Style.Contains(fsUnderline));
    chkStrikeOut->SetChecked(Style.Contains(fsStrikeOut));
}

void TFontDialogForm::SaveFont(TFont* Font) const {
    // Without a selected face the font keeps its name.
    if (lstFace->ItemIndex() >= 0) {
        Font->SetName(lstFace->Items()->Strings(lstFace->ItemIndex()));
    }
    bool Ok = false;
    const int Size = txtSize->Text().trimmed().toInt(&Ok);
    // Only a whole number from 1 to 1638 is taken: " 12 " sets 12, while an empty text, "12,5" or
    // "2000" leaves the old size with no message.
    if (Ok && Size >= 1 && Size <= 1638) {
        Font->SetSize(Size);
    }
    // Starts empty and replaces the font's whole style, so an unchecked box removes its style.
    TFontStyles Style;
    if (chkBold->Checked()) Style.Include(fsBold);
    if (chkItalic->Checked()) Style.Include(fsItalic);
    if (chkUnderline->Checked()) Style.Include(fsUnderline);
    if (chkStrikeOut->Checked()) Style.Include(fsStrikeOut);
    Font->SetStyle(Style);
}

TARNEX_IMPLEMENT_CLASS(TFontDialog) {}

TFontDialog::TFontDialog(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

void TFontDialog::SetFont(TFont* Value) {
    // Copies into the dialog's own font; later edits do not touch Value.
    FFont->Assign(Value);
}

bool TFontDialog::Execute() {
    // The form has no owner, so the unique_ptr frees it on both returns.
    std::unique_ptr<TFontDialogForm> Form(rtl::CreateForm<TFontDialogForm>(nullptr));
    Form->LoadFont(FFont.get());
    // Any other result leaves before SaveFont, with FFont unchanged.
    if (Form->ShowModal() != mrOk) {
        return false;
    }
    Form->SaveFont(FFont.get());
    return true;
}
