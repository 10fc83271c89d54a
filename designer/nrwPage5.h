#pragma once
// TfrmnrwAddObjets: the wizard "Assistente de Leiaute" that lays out chosen report fields on a
// design surface in one go: a label per field (optionally inside an aggregate function) and,
// optionally, a caption label beside, above or below it, in rows or in one column, into chosen
// sections fitted to the result.
//
//   TfrmnrwAddObjets::Execute(Layout);         // made once per surface, fields loaded ('F')
//
// The arrangement itself is nrwPage5::LayOut, unscaled; the wizard converts when placing.
#include <QString>
#include <vector>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "designer/nrwWizard.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TPageControl;
class TPaintBox;
class TRadioButton;
class TRadioGroup;
class TnrwLayout;

// One label to place: relative to a base point, before conversion to the screen. Alignment 255
// is the surface's default.
struct TFI {
    QString vName;
    QString vCaption;
    Integer vLeft = 0;
    Integer vTop = 0;
    Integer vHeight = 0;
    Integer vWidth = 0;
    Byte _AAlignment = 255;
};

struct TnrwWizardEntry {
    TFI Cap;
    TFI Fld;
};

namespace nrwPage5 {
enum TCapVertical { capTop, capCenter, capBottom };
enum TCapHorizontal { capLeft, capMiddle, capRight };

struct TLayoutOptions {
    bool Captions = true;
    bool Horizontal = true;
    Integer Sep = 2;
    TCapVertical Vertical = capTop;
    TCapHorizontal Side = capLeft;
    bool AlignMax = false;
    // "Stop" ends the layout at the first entry that does not fit; else it breaks the row.
    bool Stop = false;
    // Captions and fields go into the same section (or both into none).
    bool Same = true;
    Integer Avail = 0;
};

// Lefts and tops of the entries; the number laid out (the rest did not fit with Stop). CapY and
// FldY come back as the content heights below the last caption and field (each + Sep).
Integer LayOut(std::vector<TnrwWizardEntry>& Entries, const TLayoutOptions& O, Integer& CapY, Integer& FldY);
}  // namespace nrwPage5

class TfrmnrwAddObjets : public TnrwWizardForm {
    TARNEX_CLASS(TfrmnrwAddObjets, TnrwWizardForm)
public:
    explicit TfrmnrwAddObjets(TComponent* AOwner = nullptr);

    // The surface's layout wizard (made once, owned by it), its available list filled by
    // LoadFields 'F', shown modally. The Report Wizard's insert code 13.
    static void Execute(TnrwLayout& Layout);

    void FormShow(TObject* Sender);
    void cmdNextClick(TObject* Sender) override;
    void cmdBackClick(TObject* Sender) override;
    void rgVerticalClick(TObject* Sender);
    void edtSepKeyPress(TObject* Sender, QChar& Key);
    // Steps +1 or -1 over the pages whose tag is 1.
    void SetPage(Integer Step);


    TPageControl* PageControl1 = nullptr;
    TLabel* labGroup1 = nullptr;
    TLabel* labCalculate = nullptr;
    TComboBox* cmbCalculate = nullptr;
    TLabel* labGroup3 = nullptr;
    TLabel* labGroup4 = nullptr;
    TLabel* Label1 = nullptr;
    TRadioButton* rbtnHorizontal = nullptr;
    TRadioButton* rbtnVertical = nullptr;
    TCheckBox* chkCaption = nullptr;
    TLabel* Label7 = nullptr;
    TEdit* edtSep = nullptr;
    TLabel* Label2 = nullptr;
    TRadioGroup* rgFields = nullptr;
    TRadioGroup* rgCaptions = nullptr;
    TLabel* Label3 = nullptr;
    TRadioGroup* rgVertical = nullptr;
    TRadioGroup* rgHorizontal = nullptr;
    TCheckBox* cbxAlignMax = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TComboBox* cbxCaptions = nullptr;
    TLabel* Label6 = nullptr;
    TComboBox* cbxFields = nullptr;
    TLabel* labDetail1 = nullptr;
    TCheckBox* chkErase = nullptr;
    TRadioGroup* rgSatured = nullptr;

protected:
    QString IncludedText(const QString& Text) const override;
    QString ExcludedText(const QString& Text) const override;

private:
    // The separation in edtSep; a message and false when it is not a number.
    bool SepValue(Integer& Sep) const;
    // The slot a section list's choice stands for, -1 for none.
    Integer SlotOf(const TComboBox* Box) const;
    void Finish();
    std::vector<Integer> fSlots;
};
