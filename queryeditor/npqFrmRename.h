#pragma once
// TfrmnpqRename: the "Renomear Tabela" table-properties dialog of the joins canvas in data-model
// mode: alias, name, database, position and index, and on the extra panel ("Mais >>") the cursor
// type, the replace, remote and in-memory flags and the key field count. The dialog presents,
// checks the three required texts on OK and enables by cursor type; the canvas fills it and
// writes the values back.
//
//   std::unique_ptr<TfrmnpqRename> Dlg(new TfrmnpqRename(Canvas));   // help: Canvas's DataModel
//   Dlg->txtTableAlias->SetText(Table->TableAlias());
//   if (Dlg->ShowModal() == mrOk) ...
#include "platform/widgets/Forms.h"

class TBitBtn;
class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TPanel;
class TRadioGroup;

class TfrmnpqRename : public TForm {
    TARNEX_CLASS(TfrmnpqRename, TForm)
public:
    // Help opens through the published DataModel of AOwner, when it has one.
    explicit TfrmnpqRename(TComponent* AOwner = nullptr);
    ~TfrmnpqRename() override;

    TPanel* Panel1 = nullptr;
    TLabel* labTableAlias = nullptr;
    TEdit* txtTableAlias = nullptr;
    TLabel* labTableName = nullptr;
    TEdit* txtTableName = nullptr;
    TLabel* labDatabase = nullptr;
    TEdit* txtDatabase = nullptr;
    TButton* cmdOk = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdHelp = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* txtIndex = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* txtTableIndex = nullptr;
    TPanel* Panel2 = nullptr;
    // The cursor type by TnpqTableType ordinal.
    TRadioGroup* rgrType = nullptr;
    TCheckBox* cboxReplace = nullptr;
    TCheckBox* cboxRemote = nullptr;
    TCheckBox* cboxMemory = nullptr;
    TLabel* Label8 = nullptr;
    TEdit* txtNumFldPK = nullptr;
    TBitBtn* BitBtn1 = nullptr;

    // The client heights with the extra panel hidden and shown.
    static constexpr Integer ShortHeight = 191;
    static constexpr Integer TallHeight = 326;

    void cmdOkClick(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void txtIndexKeyPress(TObject* Sender, QChar& Key);
    void rgrTypeClick(TObject* Sender);
    void cboxRemoteClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);

private:
    void ShowHelp();
};
