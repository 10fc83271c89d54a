#pragma once
// TfrmnrwEditSection: the dialog "Editar Seção" for one section slot of the design surface:
// printing suppressed, footer present, footer at the end of the text, new page, new page
// number, column count and width. Both numbers are checked before anything is stored.
//
//   if (Editor.Execute(Layout, Slot)) ...      // confirmed and applied
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Forms.h"

class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TnrwLayout;

class TfrmnrwEditSection : public TForm {
    TARNEX_CLASS(TfrmnrwEditSection, TForm)
public:
    explicit TfrmnrwEditSection(TComponent* AOwner = nullptr);

    // Loads the slot, shows the dialog modally and, when confirmed, applies it; true then.
    bool Execute(TnrwLayout& Layout, Integer Slot);
    void Load(const TnrwLayout& Layout, Integer Slot);
    // The dialog's state into the slot (adding or deleting the footer) and ModifyReport.
    void Apply(TnrwLayout& Layout, Integer Slot);

    TGroupBox* grpManage = nullptr;
    TCheckBox* chkPrint = nullptr;
    TCheckBox* chkFooter = nullptr;
    TCheckBox* chkFooterOnEndText = nullptr;
    TGroupBox* grpCustomize = nullptr;
    TCheckBox* chkNewPage = nullptr;
    TCheckBox* chkNewPageNo = nullptr;
    TCheckBox* chkKeepGroup = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* Edit2 = nullptr;
    TButton* cmdOK = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdHelp = nullptr;

private:
    void cmdOKClick(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    TnrwLayout* fLayout = nullptr;
};
