#pragma once
// TfrmnrwAddSection: the wizard "Construtor de seções" that adds report, page, group and detail
// sections to a design surface within its 52 slots. Four pages: the kinds, the detail count,
// the group fields and a summary; "&Finalizar" adds them through the surface's AddSection.
//
//   TfrmnrwAddSection::Execute(Layout);        // made once per surface, fields loaded ('G')
#include <QString>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "designer/nrwWizard.h"

class TButton;
class TCheckBox;
class TGroupBox;
class TLabel;
class TListBox;
class TPageControl;
class TPaintBox;
class TnpqSpinEdit;
class TnrwLayout;

class TfrmnrwAddSection : public TnrwWizardForm {
    TARNEX_CLASS(TfrmnrwAddSection, TnrwWizardForm)
public:
    explicit TfrmnrwAddSection(TComponent* AOwner = nullptr);

    // The surface's wizard (made once, owned by it), its available list filled by LoadFields
    // 'G', shown modally; the Page Designer reloads its sections after a finish.
    static void Execute(TnrwLayout& Layout);

    void FormShow(TObject* Sender);
    void cmdNextClick(TObject* Sender) override;
    void cmdBackClick(TObject* Sender) override;
    void nbkLayoutPageChanged(TObject* Sender);

    Byte DetailCount = 0;
    Byte GroupCount = 0;

    TPageControl* nbkLayout = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TCheckBox* chkReportHeader = nullptr;
    TCheckBox* chkPageHeader = nullptr;
    TCheckBox* chkGroupHeader = nullptr;
    TCheckBox* chkDetailSection = nullptr;
    TCheckBox* chkGroupFooter = nullptr;
    TCheckBox* chkPageFooter = nullptr;
    TCheckBox* chkReportFooter = nullptr;
    TLabel* labDetail1 = nullptr;
    TLabel* labDetail2 = nullptr;
    TLabel* labDetail3 = nullptr;
    TLabel* labDetail5 = nullptr;
    TnpqSpinEdit* spnDetail = nullptr;
    TLabel* labGroup1 = nullptr;
    TLabel* labGroup2 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* labGroup3 = nullptr;
    TLabel* labGroup4 = nullptr;
    TLabel* Label15 = nullptr;
    TLabel* labFinish1 = nullptr;
    TLabel* labMessage1 = nullptr;
    TLabel* labMessage2 = nullptr;
    TLabel* labMessage3 = nullptr;
    TLabel* labMessage4 = nullptr;
    TLabel* labFinish2 = nullptr;
    TLabel* labFinish3 = nullptr;
    TLabel* Label4 = nullptr;

private:
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // One page forward (+1) or back (-1), skipping the pages the choices leave out.
    void Step(Integer Dir);
    void ShowPage(Integer Page);
    void Summary();
    // The spin's value as a whole number; a message and false otherwise.
    bool DetailValue(Integer& Count) const;
    void Finish();
};
