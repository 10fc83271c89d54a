#pragma once
// TnpqFrameCfgOrderByFld: the frame that edits one sort order (TnpqOrderBySeq) of a selection:
// the columns it sorts by ("Ordem"), taken from the available ones ("Campos", filled by the
// form), their order and each one's direction (its row's state image: 0 ascending, 1
// descending). Every change goes straight into the sequence it was given; the form decides
// whether it lasts.
//
//   Frame->lstFields->Items()->Add("CLIENTE");
//   Frame->SetSeq(Seq);          // lists the sequence's columns that are available
//   Frame->AddAllOrderBys();     // ">>"
//
// Each row's Data is the index of its column in the sequence, and the rows keep the sequence's
// order of its live columns.
#include <QString>

#include "platform/widgets/Forms.h"
#include "query/npqClass/npqOrderBy.h"

class TButton;
class TImageList;
class TLabel;
class TListBox;
class TListItem;
class TListView;
class TPanel;

class TnpqFrameCfgOrderByFld : public TFrame {
    TARNEX_CLASS(TnpqFrameCfgOrderByFld, TFrame)
public:
    explicit TnpqFrameCfgOrderByFld(TComponent* AOwner = nullptr);
    ~TnpqFrameCfgOrderByFld() override;

    TPanel* panFields = nullptr;
    TLabel* labFields = nullptr;
    // "Campos": the aliases that may be added (several may be selected).
    TListBox* lstFields = nullptr;
    TPanel* panButtons = nullptr;
    TButton* cmdAdd = nullptr;
    TButton* cmdAddAll = nullptr;
    TButton* cmdDel = nullptr;
    TButton* cmdDelAll = nullptr;
    TButton* cmdDown = nullptr;
    TButton* cmdUp = nullptr;
    TPanel* panOrderBy = nullptr;
    TLabel* labOrderBy = nullptr;
    // "Ordem": one column, 20 pixels narrower than the list.
    TListView* lvwOrderBy = nullptr;
    // The directions by TnpqFldSort ordinal.
    TImageList* imlSort = nullptr;

    // The sequence being edited (not owned); nullptr when none is chosen.
    TnpqOrderBySeq* Seq() const { return fSeq; }
    // Takes Value and lists it (Load).
    void SetSeq(TnpqOrderBySeq* Value);

    // Empties the order list; the sequence is left alone.
    void ClearOrderBy();
    // The order list anew from the sequence.
    void Load();
    // Lists the live column _AFldIdx of the sequence; one that cannot be listed (not available,
    // or listed already) is removed from the sequence.
    void LoadOrderBy(Integer _AFldIdx);
    // Appends a row for _AAlias when it is available and not listed yet (both compared without
    // case); with _AIdx -1 the column joins the sequence first and _AIdx gets its index. True
    // when a row was added.
    bool AddOrderBy(Integer& _AIdx, const QString& _AAlias, TnpqFldSort _ASort);
    // ">": the selected available columns, ascending; none selected: the focus goes to "Campos".
    void AddOrderBy();
    // ">>": every available column, ascending.
    void AddAllOrderBys();
    // "<": the selected row goes and its column is removed (soft) from the sequence.
    void DelOrderBy();
    // "<<": the order list and the sequence emptied (its columns freed).
    void DelAllOrderBys();
    // "/\" and "\/": the selected row one up or down (not past the ends).
    void UpOrderBy();
    void DownOrderBy();
    // The row and the one _ADistance away exchange captions and images, their columns exchange
    // places in the sequence, and the other row is selected.
    void MoveOrderBy(TListItem* _AALI, Integer _ADistance);
    // The selected row's direction flipped, in its image and its column's Sort.
    void ToggleOrderBy();

    // The column index a row stands for.
    static Integer FieldIndexOf(const TListItem* Item);

private:
    void CheckSeq() const;
    bool IsAvailable(const QString& Alias) const;
    bool IsListed(const QString& Alias) const;
    // A column revived from a removed slot before other listed columns moves behind them, so the
    // sequence keeps the rows' order.
    void MoveBehindListed(Integer& Idx);
    void FitColumn(TObject* Sender);
    void FocusFields();

    TnpqOrderBySeq* fSeq = nullptr;
};
