/*
 * Runs the modal dialog that edits one section slot of the surface, from stored record to controls
 * and back. Execute is the whole cycle: Load copies the slot's record into the controls,
 * cmdOKClick checks the input and closes the form, and Apply writes the controls back into the
 * same slot. Load and Apply share the Tag of chkFooter, which remembers whether the footer existed
 * when the dialog opened, so Apply can tell a change from an unchanged box. fLayout is set just
 * for the duration of Execute and serves the help request.
 */
#include "designer/nrwPage4.h"

#include "designer/nrwPage1.h"
#include "designer/nrwFormParts.h"
#include "platform/os/Keys.h"
#include "platform/rtl/StrUtils.h"
#include "platform/widgets/StdCtrls.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TfrmnrwEditSection) {}

namespace {
using nrwFormParts::Put;
constexpr Integer HelpContext = 73;

}  // namespace

TfrmnrwEditSection::TfrmnrwEditSection(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnrwEditSection"));
    SetCaption(QStringLiteral("Editar Seção"));
    SetBounds(0, 0, 330, 270);
    // Lets the form's FormKeyDown see keys before the focused edit or check box does; F1 depends
    // on it.
    SetKeyPreview(true);
    grpManage = Put<TGroupBox>(this, this, "grpManage", QStringLiteral("Personalizar Seções"), TRect(8, 8, 320, 90));
    chkPrint = Put<TCheckBox>(grpManage, this, "chkPrint", QStringLiteral("Omita Impressão"), TRect(8, 18, 300, 36));
    chkFooter =
        Put<TCheckBox>(grpManage, this, "chkFooter", QStringLiteral("Cabeçalho tem Rodapé"), TRect(8, 40, 300, 58));
    chkFooterOnEndText = Put<TCheckBox>(grpManage, this, "chkFooterOnEndText",
                                        QStringLiteral("Imprimir no Fim do Texto"), TRect(8, 62, 300, 80));
    grpCustomize =
        Put<TGroupBox>(this, this, "grpCustomize", QStringLiteral("Personalizar Grupo"), TRect(8, 96, 320, 170));
    chkNewPage =
        Put<TCheckBox>(grpCustomize, this, "chkNewPage", QStringLiteral("Começar nova página"), TRect(8, 18, 300, 36));
    chkNewPageNo = Put<TCheckBox>(grpCustomize, this, "chkNewPageNo",
                                  QStringLiteral("Começar nova numeração de página"), TRect(8, 40, 300, 58));
    chkKeepGroup = Put<TCheckBox>(grpCustomize, this, "chkKeepGroup", QStringLiteral("Manter unido ao grupo"),
                                  TRect(8, 62, 300, 80));
    // Never shown by this code, yet still loaded and written back, so the record's KeepGroup
    // survives an edit unchanged.
    chkKeepGroup->SetVisible(false);
    Label1 = Put<TLabel>(this, this, "Label1", QStringLiteral("Quant. Colunas"), TRect(8, 180, 110, 196));
    Edit1 = Put<TEdit>(this, this, "Edit1", QString(), TRect(110, 176, 160, 196));
    Label2 = Put<TLabel>(this, this, "Label2", QStringLiteral("Largura Colunas"), TRect(168, 180, 270, 196));
    Edit2 = Put<TEdit>(this, this, "Edit2", QString(), TRect(270, 176, 320, 196));
    cmdOK = Put<TButton>(this, this, "cmdOK", QStringLiteral("&OK"), TRect(8, 230, 100, 256));
    // Unlike cmdCancel this button gets no modal result of its own: cmdOKClick sets mrOk itself
    // once both numbers have parsed.
    cmdOK->SetDefault(true);
    cmdOK->OnClick = MakeEvent(this, &TfrmnrwEditSection::cmdOKClick);
    cmdCancel = Put<TButton>(this, this, "cmdCancel", QStringLiteral("&Cancelar"), TRect(116, 230, 208, 256));
    cmdCancel->SetCancel(true);
    cmdCancel->SetModalResult(mrCancel);
    cmdHelp = Put<TButton>(this, this, "cmdHelp", QStringLiteral("&Ajuda"), TRect(224, 230, 316, 256));
    cmdHelp->OnClick = MakeEvent(this, &TfrmnrwEditSection::cmdHelpClick);
    OnKeyDown = MakeEvent(this, &TfrmnrwEditSection::FormKeyDown);
}

// Slot must be a valid index into Layout.Sections; nothing here checks it. Boxes that don't apply
// to the kind of section are hidden, and Apply relies on that visibility for the two footer boxes.
void TfrmnrwEditSection::Load(const TnrwLayout& Layout, Integer Slot) {
    const TnrwSectionRecord& R = Layout.Sections[static_cast<std::size_t>(Slot)];
    // The box says "omit printing" while the record says "print", so the value is inverted here
    // and again in Apply.
    chkPrint->SetChecked(!R.PrintSection);
    const bool Header = R.ModeCode == nrwHeader && R.TypeCode != nrwDetail;
    chkFooter->SetVisible(Header);
    if (Header) {
        // The footer counts as present when the header has a matching slot and that slot holds a
        // section; a negative index means no match. The Tag keeps this starting state: 1 for a
        // footer that was there, 0 for none.
        const Integer Partner = npqUtil::MatchingSectionIndex(Slot);
        chkFooter->SetChecked(Partner >= 0 && Layout.Sections[static_cast<std::size_t>(Partner)].Section != nullptr);
        chkFooter->SetTag(chkFooter->Checked() ? 1 : 0);
    }
    const bool EndText = R.ModeCode == nrwFooter && (R.TypeCode == nrwReport || R.TypeCode == nrwPage);
    chkFooterOnEndText->SetVisible(EndText);
    if (EndText) {
        chkFooterOnEndText->SetChecked(R.PrintOnEndText);
        chkFooterOnEndText->SetTag(R.PrintOnEndText ? 1 : 0);
    }
    chkNewPage->SetChecked(R.NewPage);
    chkNewPageNo->SetChecked(R.NewPageNo);
    chkKeepGroup->SetChecked(R.KeepGroup);
    // Hiding the group leaves its boxes loaded, and Apply stores them whatever the visibility, so
    // other kinds of section get their own values back.
    grpCustomize->SetVisible(R.TypeCode == nrwGroup && R.ModeCode == nrwHeader);
    Edit1->SetText(QString::number(R.SectionColumn));
    Edit2->SetText(QString::number(R.ColSectWidth));
}

// Both numbers first: bad text leaves the dialog open with nothing stored.
void TfrmnrwEditSection::cmdOKClick(TObject*) {
    Integer Columns = 0, Width = 0;
    if (!rtl::TryStrToInt(Edit1->Text().trimmed(), Columns)) {
        npqUtil::ShowMessageDlg(QStringLiteral("Erro: Quant. Colunas deve ser um número inteiro."), mtError,
                                TMsgDlgButtons{mbOK});
        return;
    }
    if (!rtl::TryStrToInt(Edit2->Text().trimmed(), Width)) {
        npqUtil::ShowMessageDlg(QStringLiteral("Erro: Largura Colunas deve ser um número inteiro."), mtError,
                                TMsgDlgButtons{mbOK});
        return;
    }
    // Asks just when an existing footer is about to go (Tag 1, box now clear). Any answer but yes
    // ticks the box again and still closes with mrOk: the footer stays and the other edits are
    // applied.
    if (chkFooter->Visible() && !chkFooter->Checked() && chkFooter->Tag() == 1 &&
        npqUtil::ShowMessageDlg(QStringLiteral("Apagar rodapé de seção e todos seus objetos?"), mtConfirmation,
                                mbYesNo) != mrYes) {
        chkFooter->SetChecked(true);
    }
    SetModalResult(mrOk);
}

void TfrmnrwEditSection::Apply(TnrwLayout& Layout, Integer Slot) {
    TnrwSectionRecord& R = Layout.Sections[static_cast<std::size_t>(Slot)];
    Integer Columns = 0, Width = 0;
    rtl::TryStrToInt(Edit1->Text().trimmed(), Columns);
    rtl::TryStrToInt(Edit2->Text().trimmed(), Width);
    R.PrintSection = !chkPrint->Checked();
    R.NewPage = chkNewPage->Checked();
    R.NewPageNo = chkNewPageNo->Checked();
    R.KeepGroup = chkKeepGroup->Checked();
    // One column is stored as 0, so entering 1 shows as 0 the next time the slot is loaded; 2 and
    // more are kept as typed.
    R.SectionColumn = Columns == 1 ? 0 : Columns;
    R.ColSectWidth = Width;
    // Load leaves this box alone for slots where it is hidden, so its state may belong to a slot
    // edited earlier and must not be stored.
    if (chkFooterOnEndText->Visible()) {
        R.PrintOnEndText = chkFooterOnEndText->Checked();
    }
    if (chkFooter->Visible()) {
        // Acts on a difference between box and Tag: ticked with Tag 0 adds a footer of the same
        // type and group field, clear with Tag 1 deletes the partner slot. Equal states leave the
        // footer and its objects untouched.
        if (chkFooter->Checked() && chkFooter->Tag() == 0) {
            Layout.AddSection(R.TypeCode, nrwFooter, static_cast<Word>(npqUtil::ScaleToScreen(20)), R.GroupField);
        } else if (!chkFooter->Checked() && chkFooter->Tag() == 1) {
            Layout.DeleteSection(npqUtil::MatchingSectionIndex(Slot), false);
        }
    }
    Layout.ModifyReport();
}

bool TfrmnrwEditSection::Execute(TnrwLayout& Layout, Integer Slot) {
    fLayout = &Layout;
    Load(Layout, Slot);
    const bool Ok = ShowModal() == mrOk;
    if (Ok) {
        Apply(Layout, Slot);
    }
    // Cleared after the modal loop so that a later help request can't reach a surface this dialog
    // no longer edits.
    fLayout = nullptr;
    return Ok;
}

void TfrmnrwEditSection::cmdHelpClick(TObject*) {
    if (fLayout != nullptr) {
        fLayout->RequestHelp(HelpContext);
    }
}

void TfrmnrwEditSection::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) {
        cmdHelpClick(this);
        // A zero key marks F1 as handled, so it goes no further.
        Key = 0;
    }
}
