#pragma once
// TnpqFormCfgParam: the "Configurar Parâmetros" window, in which the designer of a definition
// edits its parameters: alias, value, caption, dictionary, input control, mask, consult, data
// types, group captions, the dynamic expressions and their flags. Each row of the list owns a
// copy of one parameter; nothing reaches the set until SaveToParam.
//
//   std::unique_ptr<TnpqFormCfgParam> Form(new TnpqFormCfgParam(&Definition));
//   Form->LoadFromParam(Definition.Params());
//   if (Form->ShowModal() == mrOk) {
//       Definition.Params()->DeleteParams({});
//       Form->SaveToParam(Definition.Params());
//   }
#include <QString>
#include <vector>

#include "platform/widgets/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TImageList;
class TLabel;
class TListItem;
class TListView;
class TPanel;
class TSpeedButton;
class TnpqModel;
class TnpqParamItem;
class TnpqPowerParam;

class TnpqFormCfgParam : public TForm {
    TARNEX_CLASS(TnpqFormCfgParam, TForm)
public:
    // AOwner: the definition whose data model serves the lookups when the set has none.
    explicit TnpqFormCfgParam(TComponent* AOwner = nullptr);
    // The rows' copies are freed here.
    ~TnpqFormCfgParam() override;

    // Sorts the set by Position and lists a copy of each live parameter.
    void LoadFromParam(TnpqPowerParam* _AParams);
    // Writes each row with an alias back into the set in list order: the live parameter of that
    // alias takes the copy, else AddParam adds it; Position becomes the row's index.
    void SaveToParam(TnpqPowerParam* _AParams);

    // The model of the consult and dictionary lookups (none: every name is accepted).
    TnpqModel* DataModel() const { return FDataModel; }
    // The parameter of a row (its copy), nil for none.
    static TnpqParamItem* ParamOf(const TListItem* Item);
    // The row the editing panel shows, nil for none.
    TListItem* CurrentItem() const { return FCurrent; }

    TListView* lvParams = nullptr;
    TImageList* imlParams = nullptr;
    TPanel* panEdit = nullptr;
    TPanel* panButtons = nullptr;

    TLabel* labAlias = nullptr;
    TEdit* edtAlias = nullptr;
    TLabel* labValue = nullptr;
    TEdit* edtValue = nullptr;
    TLabel* labCaption = nullptr;
    TEdit* edtCaption = nullptr;
    TLabel* labDicionario = nullptr;
    TEdit* edtDicionario = nullptr;
    TSpeedButton* btnDicionario = nullptr;
    TLabel* labCtrlType = nullptr;
    TComboBox* cbxCtrlType = nullptr;
    TLabel* labComboStyle = nullptr;
    TComboBox* cbxComboStyle = nullptr;
    TLabel* labMask = nullptr;
    TEdit* edtMask = nullptr;
    TLabel* labItens = nullptr;
    TEdit* edtItens = nullptr;
    TLabel* labHint = nullptr;
    TEdit* edtHint = nullptr;
    TLabel* labCaptionSeparador = nullptr;
    TEdit* edtCaptionSeparador = nullptr;
    TLabel* labCaptionAccordion = nullptr;
    TEdit* edtCaptionAccordion = nullptr;
    TLabel* labConsult = nullptr;
    TEdit* edtConsult = nullptr;
    TSpeedButton* btnConsult = nullptr;
    TLabel* labConsultFields = nullptr;
    TEdit* edtConsultFields = nullptr;
    TLabel* labDataTypes = nullptr;
    TEdit* edtDataTypes = nullptr;
    TSpeedButton* btnDataTypes = nullptr;
    TLabel* labConsultFiltroAdic = nullptr;
    TEdit* edtConsultFiltroAdic = nullptr;
    TCheckBox* chkConsultMultSelect = nullptr;
    TCheckBox* chkVisible = nullptr;
    TCheckBox* chkRequerid = nullptr;
    TCheckBox* chkExpansivel = nullptr;
    // Enabled, Required, Value, Visible, Clear, Mask.
    static constexpr int ExpressionCount = 6;
    TLabel* labExpressao[ExpressionCount] = {};
    TEdit* edtExpressao[ExpressionCount] = {};
    TSpeedButton* btnExpressao[ExpressionCount] = {};
    TCheckBox* chkForcarValor = nullptr;

    TButton* cmdOk = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdAdd = nullptr;
    TButton* cmdDelete = nullptr;
    TButton* cmdUp = nullptr;
    TButton* cmdDown = nullptr;

    // The panel shows the row (nil: empties and disables every editor).
    void ShowParam(TListItem* Item);
    // Every editor into the current row's copy.
    void SaveParam();
    // The alias of a current user row becomes its caption; "Parâmetro [x] já existe." when
    // another row has it (focus back in the alias edit).
    void RenameParam();
    // "Consulta [x] não encontrada." / "Dicionário [x] não encontrado." for a name the data
    // model does not know (focus back in the edit).
    void CheckConsultEdit();
    void CheckDicionarioEdit();

    void lvParamsClick(TObject* Sender);
    void lvParamsKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void panEditExit(TObject* Sender);
    void edtAliasExit(TObject* Sender);
    void edtDicionarioChange(TObject* Sender);
    void edtDicionarioExit(TObject* Sender);
    void edtConsultExit(TObject* Sender);
    void btnDicionarioClick(TObject* Sender);
    void btnConsultClick(TObject* Sender);
    void btnDataTypesClick(TObject* Sender);
    void LookupKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void cmdOkClick(TObject* Sender);
    void cmdAddClick(TObject* Sender);
    void cmdDeleteClick(TObject* Sender);
    void cmdUpClick(TObject* Sender);
    void cmdDownClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

private:
    void BuildPanel();
    void BuildButtons();
    void BuildImages();
    void AddRow(TnpqParamItem* Param);
    // Kind of a row, npqptFilter for none.
    static bool IsUser(const TListItem* Item);
    // The dictionary rule: control kind, combo style and mask only without a dictionary.
    void ApplyDictionaryRule();
    void SetEditorsEnabled(bool Value);
    // The rows at A and B trade parameters, captions and icons; B becomes selected.
    void SwapRows(Integer A, Integer B);

    TnpqModel* FDataModel = nullptr;
    TListItem* FCurrent = nullptr;
    std::vector<TnpqParamItem*> FCopies;
    std::vector<TWinControl*> FEditors;
};
