#pragma once
// TfrmnpqSync: the synchronisation window, in which the user maps table aliases (Query nil) or
// column fields (Query set) of a selection that the data model no longer has onto ones it has.
// Column 0 holds a missing name, column 1 the replacement, column 2 (hidden) the table alias of a
// field and column 3 (hidden) the column's alias. The grid has 41 rows and grows for more names.
#include "platform/widgets/Forms.h"

class TButton;
class TComboBox;
class TLabel;
class TPanel;
class TStringGrid;
class TnpqPowerQuery;
class TnpqQuery;

class TfrmnpqSync : public TForm {
    TARNEX_CLASS(TfrmnpqSync, TForm)
public:
    // AOwner: the definition (its data model serves the help and the field lists), else none.
    explicit TfrmnpqSync(TComponent* AOwner);
    ~TfrmnpqSync() override;

    // labMsg1 := "Apelidos Tabela|Campo na seleção diferente do Modelo de Dados.".
    void SetMsg();
    // Puts a row's texts, growing the grid when Row is past its last row.
    void SetRow(Integer Row, const QString& Name, const QString& TableAlias, const QString& ValueAlias);

    TnpqQuery* Query = nullptr;

    TButton* cmdOk = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdHelp = nullptr;
    TPanel* panMain = nullptr;
    TLabel* labMsg1 = nullptr;
    TLabel* labMsg2 = nullptr;
    TLabel* labMsg3 = nullptr;
    TStringGrid* grdSync = nullptr;
    TComboBox* cmbSync = nullptr;

    void cmdOkClick(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    void cmbSyncChange(TObject* Sender);
    void grdSyncSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

private:
    // cmbSync over the cell, with the candidates of its row and its text selected.
    void PlaceCombo(Integer ACol, Integer ARow);

    TnpqPowerQuery* FOwner;
};
