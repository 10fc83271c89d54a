#pragma once
// TUnionsCfgDlg: the "Configurar Uniões" dialog, two lists between which the names of a
// definition's selections move ("Uniões disponíveis" and "Uniões selecionadas"); each item's
// object travels with it. EditUnions runs the whole configuration for the value editor's unions
// button:
//
//   if (npqUnionsCfg::EditUnions(*Panel->PowerQuery(), Panel, ValueEditor)) ...
#include "platform/widgets/Forms.h"

class TButton;
class TLabel;
class TListBox;
class TStrings;
class TnpqPowerQuery;
class TnpqQueryEditor;

class TUnionsCfgDlg : public TForm {
    TARNEX_CLASS(TUnionsCfgDlg, TForm)
public:
    explicit TUnionsCfgDlg(TComponent* AOwner = nullptr);

    TLabel* SrcLabel = nullptr;
    TListBox* SrcList = nullptr;
    TLabel* DstLabel = nullptr;
    TListBox* DstList = nullptr;
    TButton* IncludeBtn = nullptr;
    TButton* IncAllBtn = nullptr;
    TButton* ExcludeBtn = nullptr;
    TButton* ExAllBtn = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;

    // ">" and "<": the selected items to the other side.
    void IncludeBtnClick(TObject* Sender);
    void ExcludeBtnClick(TObject* Sender);
    // ">>" and "<<": every item to the other side, in order.
    void IncAllBtnClick(TObject* Sender);
    void ExcAllBtnClick(TObject* Sender);
    // From the last item to the first, each selected item (with its object) is appended to
    // Items and taken out of List, so they arrive in reverse order.
    void MoveSelected(TListBox* List, TStrings* Items);
    // ">" and ">>" enabled while SrcList has items, "<" and "<<" while DstList has.
    void SetButtons();
    // The first selected index; -1 when none.
    Integer GetFirstSelection(TListBox* List) const;
    // Focuses List and selects the item at Index (-1: the first, past the end: the last).
    void SetItem(TListBox* List, Integer Index);

private:
    void MoveAll(TListBox* From, TListBox* To);
    void MoveSelection(TListBox* From, TListBox* To);
};

namespace npqUnionsCfg {

// The value editor's unions button: the dialog (owned by Owner) on the current selection of
// Definition, its caption followed by " (<name>)"; on OK the panel is marked changed and the
// selection's Unions become the selected names, in their order. True on OK.
bool EditUnions(TnpqPowerQuery& Definition, TnpqQueryEditor* Panel, TComponent* Owner = nullptr);

}  // namespace npqUnionsCfg
