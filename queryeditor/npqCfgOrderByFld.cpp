/*
 * Edits one borrowed sort sequence through a list view whose rows mirror the sequence's live
 * columns. SetSeq loads the rows, and the buttons and double clicks then change row and sequence
 * together, so lstFields has to be filled before a sequence is set. Each row's Data holds its
 * column's index in the sequence. Single removals only mark the column deleted, which keeps the
 * other indexes valid; adding and moving keep Data rising from row to row, so the list shows the
 * real sort order.
 */
#include "queryeditor/npqCfgOrderByFld.h"

#include <QImage>
#include <cstdint>

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqNames.h"
#include "queryeditor/npqFormParts.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TnpqFrameCfgOrderByFld) {}

namespace {

[[maybe_unused]] const bool FrameRegistered = (RegisterClasses({TnpqFrameCfgOrderByFld::StaticClass()}), true);

// How much narrower than the order list its column is.
constexpr Integer ColumnMargin = 20;

using npqFormParts::NewAligned;
using npqFormParts::NewTitle;

TPanel* NewPanel(TComponent* Owner, TWinControl* Parent, const char* Name, TAlign Align, Integer Width) {
    TPanel* Panel = npqFormParts::NewHolder(Owner, Parent, Name, Align);
    Panel->SetWidth(Width);
    return Panel;
}

void AddPicture(TImageList* Images, const char* Name) {
    TBitmap Picture;
    Picture.AssignImage(QImage(QStringLiteral(":/TnpqBitmap/") + QLatin1String(Name)).convertToFormat(QImage::Format_ARGB32));
    Images->Add(&Picture, nullptr);
}

// Stores the number itself in the pointer, so index 3 becomes pointer value 3. It is never
// dereferenced or freed; FieldIndexOf turns it back.
void* AsData(Integer Index) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(Index));
}

}  // namespace

TnpqFrameCfgOrderByFld::TnpqFrameCfgOrderByFld(TComponent* AOwner) : TFrame(AOwner) {
    SetName(QStringLiteral("FraFld"));
    SetBounds(0, 0, 360, 240);

    imlSort = new TImageList(this);
    imlSort->SetName(QStringLiteral("imlSort"));
    // The order of these two calls fixes the image indexes. They must match the TnpqFldSort
    // ordinals, because a row's state index is cast to and from that type.
    AddPicture(imlSort, "npq_SORT_ASCENDING");
    AddPicture(imlSort, "npq_SORT_DESCENDING");

    panFields = NewPanel(this, this, "panFields", alLeft, 150);
    labFields = NewTitle(this, panFields, "labFields", QStringLiteral("Campos"));
    lstFields = NewAligned<TListBox>(this, panFields, "lstFields", alClient);
    lstFields->SetMultiSelect(true);
    lstFields->OnDblClick = [this](TObject*) { AddOrderBy(); };

    panButtons = NewPanel(this, this, "panButtons", alLeft, 40);
    const auto Button = [this](const char* Name, const QString& Caption, Integer Top, void (TnpqFrameCfgOrderByFld::*Action)()) {
        auto* B = new TButton(this);
        B->SetName(QString::fromLatin1(Name));
        B->SetParent(panButtons);
        // Width 30 at left 5 centres the button in the 40 pixel panel. Tops 30 apart leave gaps of
        // 5, and the jump from 114 to 154 sets the two move buttons apart.
        B->SetBounds(5, Top, 30, 25);
        B->SetCaption(Caption);
        B->OnClick = [this, Action](TObject*) { (this->*Action)(); };
        return B;
    };
    // AddOrderBy is overloaded; the cast names the version without arguments.
    cmdAdd = Button("cmdAdd", QStringLiteral(">"), 24, static_cast<void (TnpqFrameCfgOrderByFld::*)()>(&TnpqFrameCfgOrderByFld::AddOrderBy));
    cmdAddAll = Button("cmdAddAll", QStringLiteral(">>"), 54, &TnpqFrameCfgOrderByFld::AddAllOrderBys);
    cmdDel = Button("cmdDel", QStringLiteral("<"), 84, &TnpqFrameCfgOrderByFld::DelOrderBy);
    cmdDelAll = Button("cmdDelAll", QStringLiteral("<<"), 114, &TnpqFrameCfgOrderByFld::DelAllOrderBys);
    cmdDown = Button("cmdDown", QStringLiteral("\\/"), 154, &TnpqFrameCfgOrderByFld::DownOrderBy);
    cmdUp = Button("cmdUp", QStringLiteral("/\\"), 184, &TnpqFrameCfgOrderByFld::UpOrderBy);

    panOrderBy = NewPanel(this, this, "panOrderBy", alClient, 170);
    labOrderBy = NewTitle(this, panOrderBy, "labOrderBy", QStringLiteral("Ordem"));
    lvwOrderBy = NewAligned<TListView>(this, panOrderBy, "lvwOrderBy", alClient);
    lvwOrderBy->SetViewStyle(vsReport);
    lvwOrderBy->SetShowColumnHeaders(false);
    lvwOrderBy->SetRowSelect(true);
    lvwOrderBy->SetReadOnly(true);
    // The selected row stays marked when a button takes the focus, so the user still sees which
    // row the delete and move buttons will act on.
    lvwOrderBy->SetHideSelection(false);
    lvwOrderBy->SetStateImages(imlSort);
    // FitColumn reads column 0, so the column has to exist before the resize handlers are
    // attached.
    lvwOrderBy->Columns()->Add();
    lvwOrderBy->OnDblClick = [this](TObject*) { ToggleOrderBy(); };
    lvwOrderBy->OnResize = MakeEvent(this, &TnpqFrameCfgOrderByFld::FitColumn);
    OnResize = MakeEvent(this, &TnpqFrameCfgOrderByFld::FitColumn);
    FitColumn(this);
}

TnpqFrameCfgOrderByFld::~TnpqFrameCfgOrderByFld() {
    // The handlers call into this object, so they are removed before the base class and the child
    // controls are torn down.
    OnResize.Clear();
    lvwOrderBy->OnResize.Clear();
}

void TnpqFrameCfgOrderByFld::FitColumn(TObject*) {
    // A list 200 wide gives a column of 180; one 15 wide gives 0 instead of -5.
    lvwOrderBy->Columns()->Items(0)->SetWidth(std::max<Integer>(0, lvwOrderBy->Width() - ColumnMargin));
}

Integer TnpqFrameCfgOrderByFld::FieldIndexOf(const TListItem* Item) {
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(Item->Data()));
}

// Does not touch the previous sequence, so passing nullptr is how an owner detaches the frame
// before freeing what it was editing.
void TnpqFrameCfgOrderByFld::SetSeq(TnpqOrderBySeq* Value) {
    fSeq = Value;
    Load();
}

void TnpqFrameCfgOrderByFld::CheckSeq() const {
    if (fSeq == nullptr) {
        throw EnpqError(QStringLiteral("É necessário selecionar um sequencia"));
    }
}

void TnpqFrameCfgOrderByFld::ClearOrderBy() {
    lvwOrderBy->Items()->Clear();
}

void TnpqFrameCfgOrderByFld::Load() {
    ClearOrderBy();
    if (fSeq == nullptr) {
        return;
    }
    // Goes through all slots, deleted ones included, so indexes match the sequence and not the row
    // numbers. With slot 1 of four deleted, the rows get Data 0, 2 and 3.
    for (Integer I = 0; I < fSeq->Count(); ++I) {
        LoadOrderBy(I);
    }
}

void TnpqFrameCfgOrderByFld::LoadOrderBy(Integer _AFldIdx) {
    CheckSeq();
    TnpqOrderByField* Field = fSeq->Fields(_AFldIdx);
    if (Field == nullptr || Field->IsDeleted) {
        return;
    }
    Integer Idx = _AFldIdx;
    if (!AddOrderBy(Idx, Field->Alias(), Field->Sort())) {
        // Marking instead of erasing keeps Load's loop and the Data of the rows already listed
        // correct. Of two columns with the same alias the first stays and the second ends here.
        Field->IsDeleted = true;
    }
}

bool TnpqFrameCfgOrderByFld::IsAvailable(const QString& Alias) const {
    for (Integer I = 0; I < lstFields->Items()->Count(); ++I) {
        if (npqNames::Same(lstFields->Items()->Strings(I), Alias)) {
            return true;
        }
    }
    return false;
}

// Deleted columns have no row, so an alias that was removed counts as not listed and can be added
// again.
bool TnpqFrameCfgOrderByFld::IsListed(const QString& Alias) const {
    for (Integer I = 0; I < lvwOrderBy->Items()->Count(); ++I) {
        if (lvwOrderBy->Items()->Item(I)->Caption().compare(Alias, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool TnpqFrameCfgOrderByFld::AddOrderBy(Integer& _AIdx, const QString& _AAlias, TnpqFldSort _ASort) {
    CheckSeq();
    if (!IsAvailable(_AAlias) || IsListed(_AAlias)) {
        return false;
    }
    TListItem* Row = lvwOrderBy->Items()->Add();
    Row->SetCaption(_AAlias);
    Row->SetStateIndex(static_cast<Integer>(_ASort));
    // An index from LoadOrderBy means the column is already in the sequence; only -1 creates one.
    if (_AIdx == -1) {
        _AIdx = fSeq->AddField(_AAlias, _ASort, false);
        MoveBehindListed(_AIdx);
    }
    // Set last, because MoveBehindListed may have changed the index.
    Row->SetData(AsData(_AIdx));
    return true;
}

// Expects the new row to be last and still without Data, which is why both loops stop one row
// short. Example: slots A, B (deleted), C, D with rows A=0, C=2, D=3. Adding B again in slot 1
// puts it before C and D, so the slots become A, C, D, B, the rows C=1 and D=2, and Idx becomes 3.
// A column appended at the end needs no move.
void TnpqFrameCfgOrderByFld::MoveBehindListed(Integer& Idx) {
    bool Before = false;
    for (Integer R = 0; R + 1 < lvwOrderBy->Items()->Count(); ++R) {
        Before = Before || FieldIndexOf(lvwOrderBy->Items()->Item(R)) > Idx;
    }
    if (!Before) {
        return;
    }
    const Integer Last = fSeq->Count() - 1;
    // Neighbouring exchanges carry the column to the end and keep the others in order; one swap of
    // slots 1 and 3 would give A, D, C, B.
    for (Integer J = Idx; J < Last; ++J) {
        fSeq->Exchange(J, J + 1);
    }
    for (Integer R = 0; R + 1 < lvwOrderBy->Items()->Count(); ++R) {
        TListItem* Row = lvwOrderBy->Items()->Item(R);
        if (FieldIndexOf(Row) > Idx) {
            Row->SetData(AsData(FieldIndexOf(Row) - 1));
        }
    }
    Idx = Last;
}

void TnpqFrameCfgOrderByFld::FocusFields() {
    if (lstFields->CanFocus()) {
        lstFields->SetFocus();
    }
}

void TnpqFrameCfgOrderByFld::AddOrderBy() {
    CheckSeq();
    if (lstFields->SelCount() == 0) {
        FocusFields();
        return;
    }
    for (Integer I = 0; I < lstFields->Items()->Count(); ++I) {
        if (lstFields->Selected(I)) {
            // Has to be -1 anew for each field, since AddOrderBy writes the index back and would
            // otherwise take the next field for an existing column. Fields already listed are
            // refused and simply passed over.
            Integer Idx = -1;
            AddOrderBy(Idx, lstFields->Items()->Strings(I), npqSortFldAscending);
        }
    }
}

void TnpqFrameCfgOrderByFld::AddAllOrderBys() {
    CheckSeq();
    for (Integer I = 0; I < lstFields->Items()->Count(); ++I) {
        Integer Idx = -1;
        AddOrderBy(Idx, lstFields->Items()->Strings(I), npqSortFldAscending);
    }
}

void TnpqFrameCfgOrderByFld::DelOrderBy() {
    CheckSeq();
    TListItem* Row = lvwOrderBy->Selected();
    if (Row == nullptr) {
        return;
    }
    // Read before the row is deleted, since Row cannot be used afterwards.
    const Integer Index = Row->Index();
    if (TnpqOrderByField* Field = fSeq->Fields(FieldIndexOf(Row))) {
        Field->IsDeleted = true;
    }
    Row->Delete();
    const Integer Count = lvwOrderBy->Items()->Count();
    if (Count > 0) {
        // Selects the row that moved up into the gap, or the new last one: deleting row 2 of three
        // selects min(2, 1) = 1. Repeated presses thus delete on.
        lvwOrderBy->SetItemIndex(std::min(Index, Count - 1));
    }
}

void TnpqFrameCfgOrderByFld::DelAllOrderBys() {
    CheckSeq();
    // The rows go too, because their Data would refer to slots that Clear removes.
    ClearOrderBy();
    fSeq->Clear();
}

void TnpqFrameCfgOrderByFld::UpOrderBy() {
    TListItem* Row = lvwOrderBy->Selected();
    if (Row != nullptr && Row->Index() > 0) {
        MoveOrderBy(Row, -1);
    }
}

void TnpqFrameCfgOrderByFld::DownOrderBy() {
    TListItem* Row = lvwOrderBy->Selected();
    // With three rows the last index is 2, so only rows 0 and 1 can move down; MoveOrderBy relies
    // on the neighbour existing.
    if (Row != nullptr && Row->Index() < lvwOrderBy->Items()->Count() - 1) {
        MoveOrderBy(Row, 1);
    }
}

void TnpqFrameCfgOrderByFld::MoveOrderBy(TListItem* _AALI, Integer _ADistance) {
    CheckSeq();
    TListItems* Rows = lvwOrderBy->Items();
    TListItem* Other = Rows->Item(_AALI->Index() + _ADistance);
    // The rows' Data stays put on purpose: the columns trade slots while captions and images trade
    // rows, so each row still points at its own column. Moving A down in rows A=0, C=2 gives C=0,
    // A=2, and a deleted slot 1 is not disturbed.
    fSeq->Exchange(FieldIndexOf(_AALI), FieldIndexOf(Other));
    const QString Caption = _AALI->Caption();
    const Integer State = _AALI->StateIndex();
    _AALI->SetCaption(Other->Caption());
    _AALI->SetStateIndex(Other->StateIndex());
    Other->SetCaption(Caption);
    Other->SetStateIndex(State);
    // The selection follows the moved column, so pressing the button again moves the same one
    // further.
    lvwOrderBy->SetSelected(Other);
    Other->MakeVisible(false);
}

void TnpqFrameCfgOrderByFld::ToggleOrderBy() {
    CheckSeq();
    TListItem* Row = lvwOrderBy->Selected();
    if (Row == nullptr) {
        return;
    }
    // The state index doubles as the sort ordinal, so the value shown is also the one written to
    // the column below.
    const Integer State = Row->StateIndex() == 0 ? 1 : 0;
    Row->SetStateIndex(State);
    if (TnpqOrderByField* Field = fSeq->Fields(FieldIndexOf(Row))) {
        Field->SetSort(static_cast<TnpqFldSort>(State));
    }
}
