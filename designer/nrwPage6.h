#pragma once
// TfrmnrwCfgGrid: the dialog "Configurar grade" of the design surface: whether the layout has a
// character grid, and its cell width (characters per inch presets) and height (lines per inch).
//
//   TfrmnrwCfgGrid Dialog(&Layout);
//   Dialog.SetConfig(true, 8, 16);
//   if (Dialog.ShowModal() == mrOk) Dialog.GetConfig(Have, X, Y);
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Forms.h"

class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TRadioButton;

class TfrmnrwCfgGrid : public TForm {
    TARNEX_CLASS(TfrmnrwCfgGrid, TForm)
public:
    explicit TfrmnrwCfgGrid(TComponent* AOwner = nullptr);

    void SetConfig(bool AHave, double AX, double AY);
    void GetConfig(bool& AHave, double& AX, double& AY) const;

    TCheckBox* cbNone = nullptr;
    TGroupBox* gbHorizontal = nullptr;
    TRadioButton* rb10cpp = nullptr;
    TRadioButton* rb12cpp = nullptr;
    TRadioButton* rb17cpp = nullptr;
    TRadioButton* rbHCustom = nullptr;
    TEdit* edtHIndex = nullptr;
    TGroupBox* gbVertical = nullptr;
    TRadioButton* rb6lpp = nullptr;
    TRadioButton* rb8lpp = nullptr;
    TRadioButton* rbVCustom = nullptr;
    TEdit* edtVIndex = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    void cbNoneClick(TObject* Sender);
    void HorzClick(TObject* Sender);
    void VertClick(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
};
