#pragma once
// TnFrmReconcileError: the generic dialog for a change the database refused. It shows the kind of
// update, the error and, per data field, the value being written, the value now in the database
// and the value read before the change, and lets the user pick the reconcile action; with
// "Corrigir" the new values are edited in the grid. TratarErroReconciliacao wraps it for a
// client dataset's OnReconcileError.
//
//   void TdmX::ReconcileError(TClientDataSet* DataSet, EReconcileError* E, TUpdateKind UpdateKind,
//                             TReconcileAction& Action) {
//       Action = nFrmReconcileError_U::TratarErroReconciliacao(DataSet, UpdateKind, E);
//   }
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/Provider.h"
#include "platform/widgets/Forms.h"

class EReconcileError;
class TButton;
class TCheckBox;
class TDataSet;
class TField;
class TImage;
class TLabel;
class TMemo;
class TRadioGroup;
class TStringGrid;

namespace nFrmReconcileError_U {
// Shows the dialog modally: Cancel (or any close but OK) answers raCancel; OK the action chosen,
// and with raCorrect every edited value first becomes its field's new value. The dialog is freed
// on every path.
TReconcileAction TratarErroReconciliacao(TDataSet* DataSet, TUpdateKind UpdateKind, EReconcileError* ReconcileError);
// The text a value shows: unassigned "<Não alterado>", a binary type "(Binario)", "(ADT)",
// "(Array)", else its text (a conversion error gives its message).
QString TextoValor(const QVariant& Valor, TFieldType Tipo);
}  // namespace nFrmReconcileError_U

class TnFrmReconcileError : public TForm {
    TARNEX_CLASS(TnFrmReconcileError, TForm)
public:
    // One data field of the dataset and its texts.
    struct TFieldData : TObject {
        TField* Field = nullptr;
        QString NewValue;
        QString OldValue;
        QString CurValue;
        QString EditValue;
        bool Edited = false;
    };

    // Builds the dialog for the error of the dataset's current row (owned by the application).
    static TnFrmReconcileError* CreateForm(TDataSet* DataSet, TUpdateKind UpdateKind, EReconcileError* Error);
    explicit TnFrmReconcileError(TComponent* AOwner = nullptr);
    ~TnFrmReconcileError() override;

    // The selected item's action (raCancel when none is selected).
    TReconcileAction Action() const;
    void SetAction(TReconcileAction Value);
    const std::vector<std::unique_ptr<TFieldData>>& DataFields() const { return FDataFields; }
    // Grid columns of the current, new and old values; 0 when absent.
    Integer CurColIdx() const { return FCurColIdx; }
    Integer NewColIdx() const { return FNewColIdx; }
    Integer OldColIdx() const { return FOldColIdx; }

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void DisplayFieldValues(TObject* Sender);
    void UpdateDataSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    void UpdateDataSetEditText(TObject* Sender, Integer ACol, Integer ARow, const QString& Value);

    TLabel* Label1 = nullptr;
    TLabel* UpdateType = nullptr;
    TLabel* Label3 = nullptr;
    TMemo* ErrorMsg = nullptr;
    TImage* IconImage = nullptr;
    TStringGrid* UpdateData = nullptr;
    TRadioGroup* ActionGroup = nullptr;
    TCheckBox* ConflictsOnly = nullptr;
    TCheckBox* ChangedOnly = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;

protected:
    void DoShow() override;

private:
    void CriarControles();
    TFieldData* DadoDaLinha(Integer ARow) const;
    void InitDataFields();
    void SetupGrid();
    void AdicionarAcao(TReconcileAction AAcao);
    // The edit option follows the cell: the new-value column while "Corrigir" is chosen.
    void AjustarEdicao(Integer ACol);

    TDataSet* FDataSet = nullptr;
    QString FErrorMessage;
    QString FErrorContext;
    TUpdateKind FUpdateKind = ukModify;
    std::vector<std::unique_ptr<TFieldData>> FDataFields;
    // The action of each radio item, in item order.
    std::vector<TReconcileAction> FAcoes;
    Integer FCurColIdx = 0;
    Integer FNewColIdx = 0;
    Integer FOldColIdx = 0;
    bool FTemCurValues = false;
    // OnShow runs before the form counts as visible.
    bool FMostrando = false;
};
