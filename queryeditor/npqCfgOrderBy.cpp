/*
 * Builds the modal window that edits the sort orders of a definition's select queries and carries
 * them between the queries and the screen. BuildData snapshots the queries into objects held by
 * the rows of lstSelection; clicking a row copies its sequences into lstSequence, and the frame
 * edits the chosen copy in place. Edits return through StoreSelection, when a selection is clicked
 * or on OK, and reach the queries in SaveToOrderBy. fLastIndex tells which selection the
 * lstSequence rows belong to, so the two must change together. The frame only borrows its sequence
 * and is detached before that sequence is freed.
 */
#include "queryeditor/npqCfgOrderBy.h"

#include "core/nUtilHelp.h"
#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqNames.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqQuery.h"
#include "queryeditor/npqCfgOrderByFld.h"
#include "queryeditor/npqFormParts.h"
#include "ui/nInputDlg_U.h"
#include "viewer/npqUtil.h"

TARNEX_IMPLEMENT_CLASS(TnpqFormCfgOrderBy) {}

namespace {

// The comma expression runs RegisterClasses during static initialization and then yields true; the
// constant exists only for that side effect.
[[maybe_unused]] const bool FormRegistered = (RegisterClasses({TnpqFormCfgOrderBy::StaticClass()}), true);

using npqFormParts::NewTitle;

// Size is the width of a control aligned left, else its height (none for alClient).
template <class T>
T* Sized(T* Control, Integer Size) {
    if (Control->Align() == alLeft) {
        Control->SetWidth(Size);
    } else if (Control->Align() != alClient) {
        Control->SetHeight(Size);
    }
    return Control;
}

template <class T>
T* NewChild(TComponent* Owner, TWinControl* Parent, const char* Name, TAlign Align, Integer Size) {
    return Sized(npqFormParts::NewAligned<T>(Owner, Parent, Name, Align), Size);
}

TPanel* NewPanel(TComponent* Owner, TWinControl* Parent, const char* Name, TAlign Align, Integer Size) {
    return Sized(npqFormParts::NewHolder(Owner, Parent, Name, Align), Size);
}

TButton* NewButton(TComponent* Owner, TWinControl* Parent, const char* Name, const QString& Caption, Integer Left,
                   Integer Width) {
    auto* Button = new TButton(Owner);
    Button->SetName(QString::fromLatin1(Name));
    Button->SetParent(Parent);
    // Top 6 and height 25 centre the button in the 37 pixel button panels: 6 + 25 + 6.
    Button->SetBounds(Left, 6, Width, 25);
    Button->SetCaption(Caption);
    Button->SetTabStop(true);
    return Button;
}

void Focus(TWinControl* Control) {
    if (Control->CanFocus()) {
        Control->SetFocus();
    }
}

// Marks the lists as changed by code while it lives.
class TUpdating {
public:
    // The earlier value is restored instead of false, so an inner scope cannot let clicks through
    // while an outer one still runs. The destructor also does this when an exception leaves the
    // scope.
    explicit TUpdating(bool& Flag) : FFlag(Flag), FWas(Flag) { FFlag = true; }
    ~TUpdating() { FFlag = FWas; }
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;

private:
    bool& FFlag;
    bool FWas;
};

}  // namespace

// ---- Selection data -----------------------------------------------------------------------------

TnpqDataOrderBy::TnpqDataOrderBy(const TnpqQuery& Query)
    : fList(std::make_unique<TStringList>()), fOrderBy(std::make_unique<TnpqPowerOrderBy>()) {
    fOrderBy->Assign(Query.OrderBy());
    Query.ListValuesOnlyNoneSort(fList.get());
}

TnpqDataOrderBy::~TnpqDataOrderBy() = default;

// ---- The window ---------------------------------------------------------------------------------

TnpqFormCfgOrderBy::TnpqFormCfgOrderBy(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("frmnpqFormCfgOrderBy"));
    SetCaption(QStringLiteral("Configurar Ordenação"));
    SetPosition(poOwnerFormCenter);
    SetBorderIcons({biSystemMenu});
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);
    // With key preview the form sees F1 before the focused control does, so FormKeyDown works
    // wherever the focus is.
    SetKeyPreview(true);
    SetClientWidth(600);
    SetClientHeight(320);

    panBottom = NewPanel(this, this, "panBottom", alBottom, 37);
    cmdOK = NewButton(this, panBottom, "cmdOK", QStringLiteral("&OK"), 432, 75);
    cmdOK->SetDefault(true);
    // A button with a modal result ends ShowModal with that value, so neither button needs a click
    // handler.
    cmdOK->SetModalResult(mrOk);
    cmdCancel = NewButton(this, panBottom, "cmdCancel", QStringLiteral("&Cancelar"), 516, 75);
    cmdCancel->SetCancel(true);
    cmdCancel->SetModalResult(mrCancel);

    panLeft = NewPanel(this, this, "panLeft", alLeft, 180);
    panSelection = NewPanel(this, panLeft, "panSelection", alTop, 130);
    labSelection = NewTitle(this, panSelection, "labSelection", QStringLiteral("Seleção"));
    lstSelection = NewChild<TListBox>(this, panSelection, "lstSelection", alClient, 0);
    lstSelection->OnClick = MakeEvent(this, &TnpqFormCfgOrderBy::lstSelectionClick);
    splSelection = NewChild<TSplitter>(this, panLeft, "splSelection", alTop, 3);
    // Placed at the panel's lower edge so that alTop alignment keeps the splitter below
    // panSelection, not above it.
    splSelection->SetTop(panSelection->Top() + panSelection->Height());
    panSequence = NewPanel(this, panLeft, "panSequence", alClient, 0);
    labSequence = NewTitle(this, panSequence, "labSequence", QStringLiteral("Seqüência"));
    panSeqButtons = NewPanel(this, panSequence, "panSeqButtons", alBottom, 37);
    cmdAddSeq = NewButton(this, panSeqButtons, "cmdAddSeq", QStringLiteral("&Adicionar"), 4, 80);
    cmdAddSeq->OnClick = MakeEvent(this, &TnpqFormCfgOrderBy::cmdAddSeqClick);
    cmdDeleteSeq = NewButton(this, panSeqButtons, "cmdDeleteSeq", QStringLiteral("A&pagar"), 92, 80);
    cmdDeleteSeq->OnClick = MakeEvent(this, &TnpqFormCfgOrderBy::cmdDeleteSeqClick);
    lstSequence = NewChild<TListBox>(this, panSequence, "lstSequence", alClient, 0);
    lstSequence->OnClick = MakeEvent(this, &TnpqFormCfgOrderBy::lstSequenceClick);

    splLeft = NewChild<TSplitter>(this, this, "splLeft", alLeft, 3);
    splLeft->SetLeft(panLeft->Width());
    FraFld = new TnpqFrameCfgOrderByFld(this);
    FraFld->SetParent(this);
    FraFld->SetAlign(alClient);

    OnKeyDown = MakeEvent(this, &TnpqFormCfgOrderBy::FormKeyDown);
}

TnpqFormCfgOrderBy::~TnpqFormCfgOrderBy() {
    // Set for good, so a click event raised during teardown cannot reach rows whose objects are
    // already freed.
    fUpdating = true;
    OnKeyDown.Clear();
    // The frame outlives this destructor body, so it has to let go of its sequence before the loop
    // frees it. In single-sequence mode lstSequence is empty and the caller's sequence is not
    // freed here.
    FraFld->SetSeq(nullptr);
    for (Integer I = 0; I < lstSequence->Items()->Count(); ++I) {
        delete SequenceOf(I);
    }
    FreeSelections();
}

// Frees the objects but leaves the rows with stale pointers, so it suits only the destructor,
// after which nothing reads them.
void TnpqFormCfgOrderBy::FreeSelections() {
    for (Integer I = 0; I < lstSelection->Items()->Count(); ++I) {
        delete SelectionData(I);
    }
}

TnpqDataOrderBy* TnpqFormCfgOrderBy::SelectionData(Integer Index) const {
    return static_cast<TnpqDataOrderBy*>(lstSelection->Items()->Objects(Index));
}

TnpqOrderBySeq* TnpqFormCfgOrderBy::SequenceOf(Integer Index) const {
    return static_cast<TnpqOrderBySeq*>(lstSequence->Items()->Objects(Index));
}

void TnpqFormCfgOrderBy::BuildData(TnpqPowerQuery* _APowerQuery) {
    TUpdating Updating(fUpdating);
    for (Integer I = 0; I < _APowerQuery->QueryCount(); ++I) {
        const TnpqQuery* Query = _APowerQuery->Queries(I);
        // The first select with a given name wins. A later one of the same name gets no row, yet
        // SaveToOrderBy matches by name and writes that row's orders to it too.
        if (Query == nullptr || Query->IsDeleted || !Query->IsSelect() ||
            lstSelection->Items()->IndexOf(Query->QueryName()) >= 0) {
            continue;
        }
        lstSelection->Items()->AddObject(Query->QueryName(), new TnpqDataOrderBy(*Query));
    }
}

void TnpqFormCfgOrderBy::BuildData(TnpqOrderBySeq* _ASeq) {
    panLeft->SetVisible(false);
    splSelection->SetVisible(false);
    splLeft->SetVisible(false);
    // Loading marks as deleted each live column whose alias lstFields does not offer, so with an
    // empty lstFields the sequence would lose all its columns.
    FraFld->SetSeq(_ASeq);
}

// Rebuilds the stored orders from the rows, in row order, so a sequence deleted from the list
// vanishes here without being marked. Needs fLastIndex to be a valid row. The rows keep owning
// their sequences, which ClearSequences frees soon after.
void TnpqFormCfgOrderBy::StoreSelection() {
    TnpqPowerOrderBy* OrderBy = SelectionData(fLastIndex)->fOrderBy.get();
    OrderBy->Clear();
    for (Integer I = 0; I < lstSequence->Items()->Count(); ++I) {
        OrderBy->AddSeq(SequenceOf(I), false);
    }
}

void TnpqFormCfgOrderBy::SaveToOrderBy(TnpqPowerQuery* _APowerQuery) {
    // Selections left earlier were stored when the next one was clicked; only the open one can
    // still hold edits that exist just in the rows.
    if (fLastIndex != -1) {
        StoreSelection();
    }
    for (Integer I = 0; I < _APowerQuery->QueryCount(); ++I) {
        TnpqQuery* Query = _APowerQuery->Queries(I);
        const Integer Row = Query != nullptr && !Query->IsDeleted ? lstSelection->Items()->IndexOf(Query->QueryName()) : -1;
        if (Row < 0) {
            continue;
        }
        const TnpqPowerOrderBy* Source = SelectionData(Row)->fOrderBy.get();
        // Queries whose selection was never opened are rewritten as well, from the snapshot taken
        // when the window was filled.
        Query->OrderBy()->Clear();
        for (Integer S = 0; S < Source->Count(); ++S) {
            Query->OrderBy()->AddSeq(Source->Seqs(S), false);
        }
    }
}

void TnpqFormCfgOrderBy::ClearSequences() {
    TUpdating Updating(fUpdating);
    FraFld->SetSeq(nullptr);
    // Runs backwards because Delete shifts the later rows down: three rows go as 2, 1, 0 and no
    // index is skipped.
    for (Integer I = lstSequence->Items()->Count() - 1; I >= 0; --I) {
        delete SequenceOf(I);
        lstSequence->Items()->Delete(I);
    }
}

// Takes ownership of Seq on both paths: the new row holds it, or it is freed before the throw.
// Callers must not touch it after an exception.
void TnpqFormCfgOrderBy::ListSeq(TnpqOrderBySeq* Seq) {
    for (Integer I = 0; I < lstSequence->Items()->Count(); ++I) {
        if (npqNames::Same(lstSequence->Items()->Strings(I), Seq->Alias())) {
            // Copied first, because the message still needs the alias after Seq is gone.
            const QString Alias = Seq->Alias();
            delete Seq;
            throw EnpqError(QStringLiteral("Erro: Já existe a seqüência [%1] .").arg(Alias));
        }
    }
    TUpdating Updating(fUpdating);
    lstSequence->SetItemIndex(lstSequence->Items()->AddObject(Seq->Alias(), Seq));
    FraFld->SetSeq(Seq);
}

void TnpqFormCfgOrderBy::lstSelectionClick(TObject*) {
    if (fUpdating) {
        return;
    }
    const Integer Index = lstSelection->ItemIndex();
    if (Index < 0) {
        Focus(lstSelection);
        return;
    }
    // Clicking the open row again also passes here: its edits are stored and then listed anew, so
    // nothing is lost.
    if (fLastIndex != -1) {
        StoreSelection();
    }
    ClearSequences();
    const TnpqDataOrderBy* Data = SelectionData(Index);
    // The fields must be in place before ListSeq hands a sequence to the frame, since loading
    // checks each column against them.
    FraFld->lstFields->Items()->Assign(*Data->fList);
    // The rows now belong to the clicked selection, even when one of its sequences cannot be listed.
    fLastIndex = Index;
    for (Integer S = 0; S < Data->fOrderBy->Count(); ++S) {
        const TnpqOrderBySeq* Source = Data->fOrderBy->Seqs(S);
        if (Source->IsDeleted) {
            continue;
        }
        // A row needs its own object because ClearSequences and the delete button free it, while
        // Data keeps the stored one.
        auto* Copy = new TnpqOrderBySeq();
        Copy->Assign(const_cast<TnpqOrderBySeq*>(Source));
        // Each call selects and loads its sequence, so the last one stays shown. It also means
        // that unavailable columns are marked deleted in every listed copy, not just in the one
        // finally displayed.
        ListSeq(Copy);
    }
}

void TnpqFormCfgOrderBy::lstSequenceClick(TObject*) {
    if (fUpdating) {
        return;
    }
    const Integer Index = lstSequence->ItemIndex();
    if (Index < 0 || Index >= lstSequence->Items()->Count()) {
        // The frame is emptied before the throw, so it does not go on editing a sequence that the
        // list no longer points to.
        FraFld->SetSeq(nullptr);
        throw EnpqError(QStringLiteral("Erro: Índice de seqüência [%1] não existe").arg(Index));
    }
    FraFld->SetSeq(SequenceOf(Index));
}

void TnpqFormCfgOrderBy::cmdAddSeqClick(TObject*) {
    // Both are needed: fLastIndex is where the new sequence will be stored, and the highlighted
    // row is what the user sees as the target.
    if (fLastIndex < 0 || lstSelection->ItemIndex() < 0) {
        throw EnpqError(QStringLiteral("É necessário selecionar uma seleção"));
    }
    QString Name;
    if (!nDialogs::nInputQuery(QStringLiteral("Adicionar Seqüência"), QStringLiteral("Nome"), Name)) {
        return;
    }
    // The order parameter offers the sequences as "name=index;" pairs.
    if (Name.contains(u';') || Name.contains(u'=')) {
        throw EnpqError(QStringLiteral("Erro: Nome de seqüência inválido."));
    }
    auto* Seq = new TnpqOrderBySeq();
    Seq->SetAlias(Name);
    ListSeq(Seq);
}

void TnpqFormCfgOrderBy::cmdDeleteSeqClick(TObject*) {
    const Integer Index = lstSequence->ItemIndex();
    if (Index < 0) {
        Focus(lstSequence);
        return;
    }
    TUpdating Updating(fUpdating);
    // Order matters: the frame lets go, the object is freed while its row can still be looked up,
    // and then the row goes. Nothing is selected afterwards, matching the empty frame.
    FraFld->SetSeq(nullptr);
    delete SequenceOf(Index);
    lstSequence->Items()->Delete(Index);
    lstSequence->SetItemIndex(-1);
}

void TnpqFormCfgOrderBy::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_F1 && Shift.Empty()) {
        // A zeroed key counts as handled, so the focused control does not get F1 as well.
        Key = 0;
        nUtilHelp::AbrirAjuda(QStringLiteral("Pemtor.htm"));
    }
}

bool TnpqFormCfgOrderBy::ShowOrderByConfig(TnpqPowerQuery& Definition) {
    std::unique_ptr<TnpqFormCfgOrderBy> Form(rtl::CreateForm<TnpqFormCfgOrderBy>(&Definition));
    Form->BuildData(&Definition);
    if (Form->ShowModal() != mrOk) {
        // Cancelling needs no undo, because the edits went into copies that are freed with the
        // form.
        return false;
    }
    Form->SaveToOrderBy(&Definition);
    return true;
}

bool TnpqFormCfgOrderBy::ShowCustomSeq(TnpqPowerOrderBy& OrderBy, TnpqQuery& Query, TnpqOrderBySeq& Seq) {
    std::unique_ptr<TnpqFormCfgOrderBy> Form(rtl::CreateForm<TnpqFormCfgOrderBy>(&OrderBy));
    // Must precede BuildData, which loads Seq against these fields. Seq is edited in place,
    // without a copy; the result only reports how the window was closed.
    Query.ListValuesOnlyNoneSort(Form->FraFld->lstFields->Items());
    Form->BuildData(&Seq);
    return Form->ShowModal() == mrOk;
}
