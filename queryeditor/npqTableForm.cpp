#include "queryeditor/npqTableForm.h"

#include "platform/widgets/Canvas.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"

// --- TnpqTableList ------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqTableList) {}

TnpqTableList::TnpqTableList(TComponent* AOwner) : TOwnerDrawListBox(AOwner) {}

void TnpqTableList::CheckTopChanged() {
    const Integer Top = TopIndex();
    if (Top != fLastIndex) {
        fLastIndex = Top;
        OnTopChanged(this);
    }
}

void TnpqTableList::TopIndexChanged() {
    TOwnerDrawListBox::TopIndexChanged();
    CheckTopChanged();
}

void TnpqTableList::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState) {
    Canvas()->FillRect(Rect);
    if (Index > 0) {
        Canvas()->TextOut(Rect.Left + 12, Rect.Top, Items()->Strings(Index));
    }
}

// --- TnpqTableForm ------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnpqTableForm) {}

TnpqTableForm::TnpqTableForm(TComponent* AOwner)
    : TChildForm(AOwner), FieldStatus(255, QLatin1Char('0')) {}

TnpqTableForm::~TnpqTableForm() {
    OnMove.Clear();
    OnResize.Clear();
    OnClose.Clear();
    OnCloseQuery.Clear();
    if (lstTable != nullptr) {
        lstTable->OnExit.Clear();
        lstTable->OnTopChanged.Clear();
        lstTable->OnMouseDown.Clear();
        lstTable->OnDblClick.Clear();
    }
}

void TnpqTableForm::SetTableIndex(Integer Value) {
    FTableIndex = Value;
    SetHint(QStringLiteral("Índice: %1").arg(Value));
}

TnpqJoinsEditor* TnpqTableForm::JoinsEditor() const {
    return dynamic_cast<TnpqJoinsEditor*>(Owner());
}

TnpqTable* TnpqTableForm::Table() const {
    TnpqJoinsEditor* Joins = JoinsEditor();
    if (Joins == nullptr || Joins->Schema() == nullptr) {
        return nullptr;
    }
    TnpqSchema* Schema = Joins->Schema();
    if (FTableIndex < 0 || FTableIndex >= Schema->TableCount()) {
        return nullptr;
    }
    return Schema->Tables(FTableIndex);
}

void TnpqTableForm::FormResize(TObject*) {
    TnpqJoinsEditor* Joins = JoinsEditor();
    TnpqTable* T = Table();
    if (Joins == nullptr || T == nullptr) {
        return;
    }
    T->SetWidth(Width());
    T->SetHeight(Height());
    Joins->CalcJoins();
    Joins->IsChanged = true;
}

void TnpqTableForm::FormMove(TObject*) {
    TnpqJoinsEditor* Joins = JoinsEditor();
    TnpqTable* T = Table();
    if (Joins == nullptr || T == nullptr) {
        return;
    }
    T->SetTop(Top() + Joins->VertScrollBar()->Position());
    T->SetLeft(Left() + Joins->HorzScrollBar()->Position());
    Joins->CalcJoins();
    Joins->IsChanged = true;
}

void TnpqTableForm::FormCloseQuery(TObject*, bool& CanClose) {
    TnpqJoinsEditor* Joins = JoinsEditor();
    CanClose = false;
    if (Joins == nullptr || Joins->Schema() == nullptr) {
        return;
    }
    if (npqUtil::ShowMessageDlgFmt(QStringLiteral("Apagar a tabela [%s] ?"), {Caption()}, mtConfirmation,
                                   TMsgDlgButtons{mbYes, mbNo}) != mrYes) {
        return;
    }
    if (!Joins->Schema()->RemoveTable(Caption())) {
        return;
    }
    Removed = true;
    CanClose = true;
    Joins->CalcJoins();
    Joins->IsChanged = true;
    Joins->OnDeleteTable(this);
}

void TnpqTableForm::FormClose(TObject*, TCloseAction& Action) {
    Action = caFree;
}

void TnpqTableForm::lstTableExit(TObject*) {
    lstTable->SetItemIndex(-1);
}

void TnpqTableForm::lstTableTopChanged(TObject*) {
    if (TnpqJoinsEditor* Joins = JoinsEditor()) {
        Joins->CalcJoins();
    }
}

void TnpqTableForm::lstTableMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    BringToFront();
    if (Button != mbRight) {
        return;
    }
    lstTable->SetFocus();
    lstTable->SetItemIndex(lstTable->ItemAtPos(TPoint(X, Y), false));
    if (TnpqJoinsEditor* Joins = JoinsEditor()) {
        Joins->ShowPopupMenu(lstTable, X, Y);
    }
}

void TnpqTableForm::lstTableDblClick(TObject*) {
    TnpqJoinsEditor* Joins = JoinsEditor();
    if (Joins != nullptr && !Joins->IsDataModel()) {
        Joins->OnDblClickField(lstTable);
    }
}
