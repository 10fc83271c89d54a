#pragma once
// TnpqFormCfgOrderBy: the modal "Configurar Ordenação" window. In full mode it lists the select
// queries of a definition ("Seleção"), the named sort orders of the one open ("Seqüência") and
// edits the chosen one in the order-by fields frame; everything works on copies, which OK
// writes back (SaveToOrderBy). In single-sequence mode only the frame shows, on one sequence.
//
//   TnpqFormCfgOrderBy* Form = rtl::CreateForm<TnpqFormCfgOrderBy>(&Definition);
//   Form->BuildData(&Definition);
//   if (Form->ShowModal() == mrOk) Form->SaveToOrderBy(&Definition);
//
// The query model reaches it through its editor hooks (ShowOrderByConfig, ShowCustomSeq).
#include <QString>
#include <memory>

#include "platform/widgets/Forms.h"
#include "query/npqClass/npqOrderBy.h"

class TButton;
class TLabel;
class TListBox;
class TPanel;
class TSplitter;
class TStringList;
class TnpqFrameCfgOrderByFld;
class TnpqPowerQuery;
class TnpqQuery;

// What the window keeps of one selection: the aliases its sequences may use and a copy of its
// sort orders.
class TnpqDataOrderBy : public TObject {
public:
    explicit TnpqDataOrderBy(const TnpqQuery& Query);
    ~TnpqDataOrderBy() override;
    // The shown live columns without a sort of their own, in position order.
    std::unique_ptr<TStringList> fList;
    std::unique_ptr<TnpqPowerOrderBy> fOrderBy;
};

class TnpqFormCfgOrderBy : public TForm {
    TARNEX_CLASS(TnpqFormCfgOrderBy, TForm)
public:
    explicit TnpqFormCfgOrderBy(TComponent* AOwner = nullptr);
    ~TnpqFormCfgOrderBy() override;

    TPanel* panLeft = nullptr;
    TPanel* panSelection = nullptr;
    TLabel* labSelection = nullptr;
    // "Seleção": one row per select query; each row's object is its TnpqDataOrderBy (owned).
    TListBox* lstSelection = nullptr;
    TSplitter* splSelection = nullptr;
    TPanel* panSequence = nullptr;
    TLabel* labSequence = nullptr;
    // "Seqüência": the sequences of the open selection; each row's object is a copy (owned).
    TListBox* lstSequence = nullptr;
    TPanel* panSeqButtons = nullptr;
    TButton* cmdAddSeq = nullptr;
    TButton* cmdDeleteSeq = nullptr;
    TSplitter* splLeft = nullptr;
    TnpqFrameCfgOrderByFld* FraFld = nullptr;
    TPanel* panBottom = nullptr;
    TButton* cmdOK = nullptr;
    TButton* cmdCancel = nullptr;

    // The open selection's row, -1 while none is open.
    Integer fLastIndex = -1;

    // Full mode: a selection for every select query of the definition whose name is not listed.
    void BuildData(TnpqPowerQuery* _APowerQuery);
    // Single-sequence mode: only the frame shows, editing _ASeq (fill FraFld's fields first).
    void BuildData(TnpqOrderBySeq* _ASeq);
    // Stores the open selection, then every query named by a selection gets its sort orders.
    void SaveToOrderBy(TnpqPowerQuery* _APowerQuery);

    // "Seleção" clicked: the open selection stored, the clicked one opened.
    void lstSelectionClick(TObject* Sender);
    // "Seqüência" clicked: the frame edits that row's sequence.
    void lstSequenceClick(TObject* Sender);
    // "&Adicionar": asks for a name and lists a new empty sequence.
    void cmdAddSeqClick(TObject* Sender);
    // "A&pagar": the selected sequence goes.
    void cmdDeleteSeqClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    // The selection data and the sequence copy of a row.
    TnpqDataOrderBy* SelectionData(Integer Index) const;
    TnpqOrderBySeq* SequenceOf(Integer Index) const;

    // Full mode: the definition's form, True (OK) once written back.
    static bool ShowOrderByConfig(TnpqPowerQuery& Definition);
    // Single-sequence mode on Seq, Query's unsorted shown columns available; True on OK.
    static bool ShowCustomSeq(TnpqPowerOrderBy& OrderBy, TnpqQuery& Query, TnpqOrderBySeq& Seq);

private:
    // Lists Seq (owned by the row from now on) and shows it; "Erro: Já existe a seqüência [%s] ."
    // (Seq freed) when its alias is listed.
    void ListSeq(TnpqOrderBySeq* Seq);
    void StoreSelection();
    void ClearSequences();
    void FreeSelections();

    // Set while the lists are changed by code: their clicks are ignored.
    bool fUpdating = false;
};
