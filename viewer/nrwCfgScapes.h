#pragma once
// TfrmCfgScapes: the editor of the escape-sequence sets. It works on private copies of the
// sets; the caller's list changes only through SaveToESCList.
//
//   auto* Form = rtl::CreateForm<TfrmCfgScapes>(nullptr);
//   Form->LoadFromESCList(Lista);
//   if (Form->ShowModal() == mrOk) Form->SaveToESCList(Lista);
#include <array>
#include <memory>
#include <vector>

#include "platform/os/Keys.h"
#include "platform/widgets/Forms.h"
#include "viewer/npqTypes.h"

class TButton;
class TEdit;
class TLabel;
class TListBox;
class TPanel;
class TnrwEscEdit;
class TnrwScapes;
class TnrwScapesList;

class TfrmCfgScapes : public TForm {
    TARNEX_CLASS(TfrmCfgScapes, TForm)
public:
    // Named "frmCfgScapes", caption "Configurar ESC-Seqüência", key preview (F1 opens the help).
    explicit TfrmCfgScapes(TComponent* AOwner = nullptr);
    ~TfrmCfgScapes() override;

    // A copy of each set in the list under its name; the first one shown.
    void LoadFromESCList(const TnrwScapesList& AScapesList);
    // Takes the fields of the set shown, then empties AScapesList and adds each item's set in
    // list order (two items of one name make one set, at the first one's place, with the later
    // strings). EParserError from a field that does not parse leaves AScapesList untouched.
    void SaveToESCList(TnrwScapesList& AScapesList);

    // The field of a string (nrwscInicioPagina .. nrwscEscSublinhadoOff); nullptr for the name.
    TnrwEscEdit* EscEdit(TnrwScapesType Index) const { return FEscEdits[Index]; }
    // The private copy of item Index of lboxEsc.
    const TnrwScapes* ItemScapes(Integer Index) const;

    // Handlers.
    void lboxEscClick(TObject* Sender);
    void panDataExit(TObject* Sender);
    void EscEditExit(TObject* Sender);
    void edtNameChange(TObject* Sender);
    void btnAdicionarClick(TObject* Sender);
    void btnApagarClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    TListBox* lboxEsc = nullptr;
    // Its Tag is the index of the set shown (-1: none).
    TPanel* panData = nullptr;
    TEdit* edtName = nullptr;
    TButton* btnAdicionar = nullptr;
    TButton* btnApagar = nullptr;
    TButton* btnOk = nullptr;
    TButton* btnCancelar = nullptr;

private:
    void ShowScapes(Integer Index);
    void StoreShown();
    void AddItem(std::unique_ptr<TnrwScapes> Set);
    void ClearFields();

    std::array<TnrwEscEdit*, nrwScapesCount> FEscEdits{};
    std::array<TLabel*, nrwScapesCount> FLabels{};
    std::vector<std::unique_ptr<TnrwScapes>> FSets;  // one per item of lboxEsc
    bool FNameChangeOff = false;
};
