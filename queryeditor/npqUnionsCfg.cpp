/*
 * Lets the user choose which queries are united with the current one, by moving names between an
 * available and a selected list. EditUnions fills both lists, runs the dialog modally and writes
 * the selected names back only after Ok. Within the dialog, every move ends in SetItem, which
 * restores a selection and refreshes the arrow buttons. The lists themselves hold the whole state,
 * so nothing reaches the definition while the dialog is open.
 */
#include "queryeditor/npqUnionsCfg.h"

#include <memory>

#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqQuery.h"
#include "queryeditor/npqFormParts.h"
#include "queryeditor/npqQueryEditor.h"

TARNEX_IMPLEMENT_CLASS(TUnionsCfgDlg) {}

namespace {

// The comma expression makes the registration an initializer, so it runs during static
// initialization, before any code asks for the class by name.
[[maybe_unused]] const bool DialogRegistered = (RegisterClasses({TUnionsCfgDlg::StaticClass()}), true);

TButton* NewArrow(TForm* Form, const char* Name, const QString& Caption, Integer Top) {
    TButton* Button = npqFormParts::NewButton(Form, Name, Caption, 160, Top);
    Button->SetWidth(24);
    Button->SetHeight(24);
    return Button;
}

}  // namespace

TUnionsCfgDlg::TUnionsCfgDlg(TComponent* AOwner) : TForm(AOwner) {
    npqFormParts::SetUpDialog(this, "UnionsCfgDlg", QStringLiteral("Configurar Uniões"));
    SetBorderIcons({biSystemMenu});
    SetClientWidth(345);
    SetClientHeight(255);

    SrcLabel = npqFormParts::NewLabel(this, "SrcLabel", QStringLiteral("Uniões disponíveis"), 8, 8, 145);
    SrcList = npqFormParts::NewControl<TListBox>(this, this, "SrcList", 8, 24, 144, 185);
    SrcList->SetMultiSelect(true);
    DstLabel = npqFormParts::NewLabel(this, "DstLabel", QStringLiteral("Uniões selecionadas"), 192, 8, 145);
    DstList = npqFormParts::NewControl<TListBox>(this, this, "DstList", 192, 24, 144, 185);
    DstList->SetMultiSelect(true);

    IncludeBtn = NewArrow(this, "IncludeBtn", QStringLiteral(">"), 32);
    IncludeBtn->OnClick = MakeEvent(this, &TUnionsCfgDlg::IncludeBtnClick);
    IncAllBtn = NewArrow(this, "IncAllBtn", QStringLiteral(">>"), 64);
    IncAllBtn->OnClick = MakeEvent(this, &TUnionsCfgDlg::IncAllBtnClick);
    ExcludeBtn = NewArrow(this, "ExcludeBtn", QStringLiteral("<"), 96);
    ExcludeBtn->OnClick = MakeEvent(this, &TUnionsCfgDlg::ExcludeBtnClick);
    // Both "<" buttons start disabled because the selected list is empty at this point. SetButtons
    // corrects this once the lists are filled.
    ExcludeBtn->SetEnabled(false);
    ExAllBtn = NewArrow(this, "ExAllBtn", QStringLiteral("<<"), 128);
    ExAllBtn->OnClick = MakeEvent(this, &TUnionsCfgDlg::ExcAllBtnClick);
    ExAllBtn->SetEnabled(false);

    OKBtn = npqFormParts::NewButton(this, "OKBtn", QStringLiteral("Ok"), 177, 222);
    OKBtn->SetDefault(true);
    OKBtn->SetModalResult(mrOk);
    CancelBtn = npqFormParts::NewButton(this, "CancelBtn", QStringLiteral("Cancelar"), 261, 222);
    CancelBtn->SetCancel(true);
    CancelBtn->SetModalResult(mrCancel);
}

void TUnionsCfgDlg::MoveSelection(TListBox* From, TListBox* To) {
    // Taken before the move, since the selected rows are gone afterwards. With rows 1 and 3 of
    // five selected, First is 1, and the former row 2, now row 1, becomes selected.
    const Integer First = GetFirstSelection(From);
    MoveSelected(From, To->Items());
    SetItem(From, First);
}

void TUnionsCfgDlg::MoveAll(TListBox* From, TListBox* To) {
    for (Integer I = 0; I < From->Items()->Count(); ++I) {
        To->Items()->AddObject(From->Items()->Strings(I), From->Items()->Objects(I));
    }
    // Cleared only after all rows and their objects have been added to the other list, which keeps
    // their order.
    From->Items()->Clear();
    SetItem(From, 0);
}

void TUnionsCfgDlg::IncludeBtnClick(TObject*) {
    MoveSelection(SrcList, DstList);
}

void TUnionsCfgDlg::ExcludeBtnClick(TObject*) {
    MoveSelection(DstList, SrcList);
}

void TUnionsCfgDlg::IncAllBtnClick(TObject*) {
    MoveAll(SrcList, DstList);
}

void TUnionsCfgDlg::ExcAllBtnClick(TObject*) {
    MoveAll(DstList, SrcList);
}

void TUnionsCfgDlg::MoveSelected(TListBox* List, TStrings* Items) {
    // Walks from the bottom so that deleting a row does not shift those still to be visited. The
    // moved rows are therefore appended last first: rows 1 and 3 arrive as 3, then 1.
    for (Integer I = List->Items()->Count() - 1; I >= 0; --I) {
        if (List->Selected(I)) {
            Items->AddObject(List->Items()->Strings(I), List->Items()->Objects(I));
            List->Items()->Delete(I);
        }
    }
}

void TUnionsCfgDlg::SetButtons() {
    const bool SrcEmpty = SrcList->Items()->Count() == 0;
    const bool DstEmpty = DstList->Items()->Count() == 0;
    IncludeBtn->SetEnabled(!SrcEmpty);
    IncAllBtn->SetEnabled(!SrcEmpty);
    ExcludeBtn->SetEnabled(!DstEmpty);
    ExAllBtn->SetEnabled(!DstEmpty);
}

Integer TUnionsCfgDlg::GetFirstSelection(TListBox* List) const {
    for (Integer I = 0; I < List->Items()->Count(); ++I) {
        if (List->Selected(I)) {
            return I;
        }
    }
    return -1;
}

// Selects the row at Index, or the nearest one left. With two rows remaining, 2 becomes 1, and -1
// (nothing was selected) becomes 0. An empty list fails the range test below and gets no
// selection, but the buttons are still updated.
void TUnionsCfgDlg::SetItem(TListBox* List, Integer Index) {
    if (List->CanFocus()) {
        List->SetFocus();
    }
    const Integer MaxIndex = List->Items()->Count() - 1;
    if (Index == -1) {
        Index = 0;
    } else if (Index > MaxIndex) {
        Index = MaxIndex;
    }
    if (Index >= 0 && Index <= MaxIndex) {
        List->SetSelected(Index, true);
    }
    SetButtons();
}

// Answers True whenever Ok was pressed, even if the choice is unchanged, and False on cancel or
// when there is no current query. Panel may be nullptr; then no change flag is set.
bool npqUnionsCfg::EditUnions(TnpqPowerQuery& Definition, TnpqQueryEditor* Panel, TComponent* Owner) {
    TnpqQuery* Current = Definition.Queries(Definition.QueryIndex());
    if (Current == nullptr) {
        return false;
    }
    std::unique_ptr<TUnionsCfgDlg> Dialog(rtl::CreateForm<TUnionsCfgDlg>(Owner));
    Dialog->SetCaption(Dialog->Caption() + QStringLiteral(" (") + Current->QueryName() + u')');
    for (Integer I = 0; I < Definition.QueryCount(); ++I) {
        const TnpqQuery* Query = Definition.Queries(I);
        // Queries marked as deleted remain in the definition but are not offered.
        if (Query != nullptr && !Query->IsDeleted) {
            Dialog->SrcList->Items()->Add(Query->QueryName());
        }
    }
    Dialog->DstList->Items()->Assign(*Current->Unions());
    // Takes names already selected out of the available list, so that they are not offered twice.
    // A selected name without a match there stays selected and is written back on Ok.
    for (Integer I = 0; I < Dialog->DstList->Items()->Count(); ++I) {
        const Integer Found = Dialog->SrcList->Items()->IndexOf(Dialog->DstList->Items()->Strings(I));
        if (Found >= 0) {
            Dialog->SrcList->Items()->Delete(Found);
        }
    }
    Dialog->SetButtons();
    if (Dialog->ShowModal() != mrOk) {
        return false;
    }
    if (Panel != nullptr) {
        Panel->SetIsChanged(true);
    }
    // Replaces the whole list, so names moved back to the left are dropped from the unions.
    Current->Unions()->Assign(*Dialog->DstList->Items());
    return true;
}
