/*
 * Builds a record-editing form from field frames stacked in a scroll box and turns leaving a
 * control into database work. Configurar makes or reconfigures the frames and hooks the key
 * frames; leaving one with a typed key goes through ControleChaveExit, SairChave and BuscarChave,
 * which cancels the pending edit, searches, and ends on a found record, a new one or the old one
 * in edit. The last key pressed is shared state: FormKeyDown and DialogKey record it before the
 * focus moves, and DoExitUltimoControle reads it to tell a keyboard exit from a mouse one. Guards
 * hold back handlers and flags during the search, since cancelling and appending raise events of
 * their own.
 */
#include "forms/nFrmCadScrollBox_U.h"

#include <QApplication>
#include <QWidget>
#include <optional>
#include <utility>

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB/Registros.h"
#include "datamodules/nGanchosFrame.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nActionList_U.h"
#include "ui/nCoolBar_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nUtilFoco.h"

TARNEX_IMPLEMENT_CLASS(TnFrmCadScrollBox) {
    P.Method("nScrollBoxResize", &TnFrmCadScrollBox::nScrollBoxResize);
}

namespace {

// A dataset handler detached while the guard lives.
class TSemEvento {
public:
    // The exchange empties the event and keeps the old handler in one step. The guard holds a
    // reference, so the dataset must outlive it, and a handler assigned meanwhile is overwritten
    // when the guard ends.
    explicit TSemEvento(TDataSetNotifyEvent& AEvento) : FEvento(AEvento), FGuardado(std::exchange(AEvento, {})) {}
    ~TSemEvento() { FEvento = FGuardado; }
    TSemEvento(const TSemEvento&) = delete;
    TSemEvento& operator=(const TSemEvento&) = delete;

private:
    TDataSetNotifyEvent& FEvento;
    TDataSetNotifyEvent FGuardado;
};

// A flag of the form given a value while the guard lives.
template <class TObter, class TDefinir>
class TComFlag {
public:
    // The old value is read in the initializer list, before the body sets the new one; the other
    // way round the destructor would put back AValor instead of the earlier value.
    TComFlag(TObter AObter, TDefinir ADefinir, bool AValor) : FDefinir(ADefinir), FAntes(AObter()) { FDefinir(AValor); }
    ~TComFlag() { FDefinir(FAntes); }
    TComFlag(const TComFlag&) = delete;
    TComFlag& operator=(const TComFlag&) = delete;

private:
    TDefinir FDefinir;
    bool FAntes;
};

bool EhEnterOuTab(Word Key) {
    return Key == VK_RETURN || Key == VK_TAB;
}

bool EmEdicao(const TDataSet* DS) {
    return DS->State() == dsEdit || DS->State() == dsInsert;
}

// The index field names of the dataset, in order.
QStringList CamposDoIndice(TDataSet* DS) {
    QStringList R;
    const Integer N = TnDataSetHelper::GetIndexFieldCount(DS);
    for (Integer I = 0; I < N; ++I) {
        R << TnDataSetHelper::GetIndexField(DS, I)->FieldName();
    }
    return R;
}

}  // namespace

TnFrmCadScrollBox::TnFrmCadScrollBox(TComponent* AOwner, TnAction* _AAction) : TnFrmCadastro(AOwner, _AAction) {
    nScrollBox = new TnScrollBox(this);
    nScrollBox->SetName(QStringLiteral("nScrollBox"));
    nScrollBox->SetParent(this);
    nScrollBox->SetAlign(alClient);
    // Stays hidden while the frames are made; CriarControles shows the box as its last step, so an
    // exception on the way leaves it hidden.
    nScrollBox->SetVisible(false);
    nScrollBox->Constraints()->SetMinHeight(80);
    nScrollBox->VertScrollBar()->SetIncrement(20);
    nScrollBox->OnResize = MakeEvent(this, &TnFrmCadScrollBox::nScrollBoxResize);
    nScrollBox->OnMouseWheel = MakeEvent(this, &TnFrmCadScrollBox::nScrollBoxMouseWheel);
    nScrollBox->OnExitControle = MakeEvent(this, &TnFrmCadScrollBox::nScrollBoxExitControle);
    nScrollBox->OnEnterControle = MakeEvent(this, &TnFrmCadScrollBox::nScrollBoxEnterControle);
    SetKeyPreview(true);
    OnKeyDown = MakeEvent(this, &TnFrmCadScrollBox::FormKeyDown);
    OnKeyUp = MakeEvent(this, &TnFrmCadScrollBox::FormKeyUp);
    // Insert, post and cancel are routed through this class so that InsertProposital is set before
    // the inherited work starts and its events fire.
    actDataSetInsert()->OnExecute = MakeEvent(this, &TnFrmCadScrollBox::actDataSetInsertExecute);
    actDataSetPost()->OnExecute = MakeEvent(this, &TnFrmCadScrollBox::actDataSetPostExecute);
    actDataSetCancel()->OnExecute = MakeEvent(this, &TnFrmCadScrollBox::actDataSetCancelExecute);
    actDataSetCancel()->SetImageIndex(0);
}

void TnFrmCadScrollBox::AfterConstruction() {
    SetInsertProposital(false);
    TnFrmCadastro::AfterConstruction();
}

void TnFrmCadScrollBox::Configurar() {
    CriarControles();
    TnFrmCadastro::Configurar();
}

// ---- Frames -------------------------------------------------------------------------------------

void TnFrmCadScrollBox::CriarControles() {
    // Checked before anything is touched, so a failure here leaves the box as it was.
    if (!nGanchosFrame::GanchoCriarControlsFraFields.Atribuido()) {
        throw Exception(QStringLiteral("TnFrmCadScrollBox.CriarControles: quadros de campo não disponíveis."));
    }
    if (nScrollBox->ControlCount() == 0) {
        nGanchosFrame::GanchoCriarControlsFraFields(nDatasource(), this, nScrollBox, ntcdSim, false);
    } else {
        nGanchosFrame::ReconfigurarControlsFra(nScrollBox);
    }
    // A sum of 0 stands for "not measured yet". Once there is a sum, a later Configurar keeps it;
    // a box with growing frames alone stays at 0 and is measured again, which is harmless because
    // CalcularAlturas resets both counters.
    if (FCompAltura == 0) {
        CalcularAlturas();
    }
    const Integer N = nScrollBox->ControlCount();
    // Both lists have one slot per child of the box, at the child's own position, which is how
    // IndiceNaCaixa finds the slot again. Reordering the children after this point would pair a
    // frame with another frame's handler.
    FOnExitControle.assign(static_cast<std::size_t>(N), TNotifyEvent());
    FOnEnterControle.assign(static_cast<std::size_t>(N), TNotifyEvent());
    TDataSet* DS = ClientDataSet();
    for (Integer I = 0; I < N; ++I) {
        auto* Fra = dynamic_cast<InFraControle*>(nScrollBox->Controls(I));
        if (Fra == nullptr) {
            continue;
        }
        // Set before the index test below, so frames outside the key report changed expressions
        // too.
        Fra->FieldDefinicaoValido()->OnChangeExpressions = MakeEvent(this, &TnFrmCadScrollBox::DoChangeExpressions);
        TField* F = Fra->Field();
        // Past this test there are just the frames whose field belongs to the dataset's index; the
        // others keep their own enter and exit handlers and never start a key search.
        if (F == nullptr || DS == nullptr ||
            !CamposDoIndice(DS).contains(F->FieldName(), Qt::CaseInsensitive)) {
            continue;
        }
        FOnExitControle[static_cast<std::size_t>(I)] = Fra->ControlOnExit();
        FOnEnterControle[static_cast<std::size_t>(I)] = Fra->ControlOnEnter();
        // Through the virtual slots: a descendant's overrides are the ones called.
        Fra->SetControlOnExit([this](TObject* Sender) { ControleChaveExit(Sender); });
        Fra->SetControlOnEnter([this](TObject* Sender) { ControleChaveEnter(Sender); });
    }
    nScrollBox->SetVisible(true);
}

// Splits the children into a sum of fixed heights and a count of growing ones. Two plain frames of
// height 21 and one memo give FCompAltura 42 and FCompAutoAlt 1.
void TnFrmCadScrollBox::CalcularAlturas() {
    FCompAltura = 0;
    FCompAutoAlt = 0;
    for (Integer I = 0; I < nScrollBox->ControlCount(); ++I) {
        TControl* C = nScrollBox->Controls(I);
        if (nGanchosFrame::GanchoFrameAlturaAutomatica(C)) {
            ++FCompAutoAlt;
        } else {
            FCompAltura += C->Height();
        }
    }
}

void TnFrmCadScrollBox::nScrollBoxResize(TObject*) {
    if (FCompAutoAlt == 0) {
        return;
    }
    for (TControl* Frame : nGanchosFrame::FramesDe(nScrollBox)) {
        // Fixed frames are passed to the hook as well as growing ones. With the sums 42 and 1 and
        // a box 300 high, each call gets 42, 1 and 295.
        nGanchosFrame::GanchoConfigurarAlturaFrame(Frame, FCompAltura, FCompAutoAlt, nScrollBox->Height() - 5);
    }
}

void TnFrmCadScrollBox::DoChangeExpressions(TObject* Sender) {
    // The form's event is looked up when a frame reports a change, not when the frames are made,
    // so a handler assigned or replaced after Configurar still gets the call.
    if (const TNotifyEvent Evento = OnChangeExpressions()) {
        Evento(Sender);
    }
}

void TnFrmCadScrollBox::PegarCampos(TnStringArray& ACampos) {
    TnFrmCadastro::PegarCampos(ACampos);
    nGanchosFrame::GanchoPegarCamposControles(nScrollBox, ACampos);
}

void TnFrmCadScrollBox::PegarValores(TnStringArray& AValores, const TnStringArray& ACampos) {
    TnFrmCadastro::PegarValores(AValores, ACampos);
    nGanchosFrame::GanchoPegarValoresControles(nScrollBox, AValores, ACampos);
}

void TnFrmCadScrollBox::SetarValores(const TnStringArray& AValores, const TnStringArray& ACampos) {
    TnFrmCadastro::SetarValores(AValores, ACampos);
    nGanchosFrame::GanchoSetarValoresControles(nScrollBox, AValores, ACampos);
}

TControl* TnFrmCadScrollBox::FrameDoControle(TObject* AControle) {
    // The walk starts at the control itself, so a frame passed in is its own answer. A null or
    // non-control argument fails the cast and gives nullptr.
    for (TControl* C = dynamic_cast<TControl*>(AControle); C != nullptr; C = C->Parent()) {
        if (dynamic_cast<InFraControle*>(C) != nullptr) {
            return C;
        }
    }
    return nullptr;
}

Integer TnFrmCadScrollBox::IndiceNaCaixa(TControl* AFrame) const {
    return nFrmCadastro_U::PegarIndiceControle(nScrollBox, AFrame);
}

// ---- Embedding ----------------------------------------------------------------------------------

void TnFrmCadScrollBox::SetFormPai(TnFrmCadScrollBox* Value) {
    // From here on UltimoKey and SetUltimoKey work on the host. Passing nullptr ends that link but
    // does not bring back the shortcuts or the cool bar taken away by an earlier call.
    FFormPai = Value;
    if (Value == nullptr) {
        return;
    }
    if (TnActionList* Lista = nActionList()) {
        for (int I = 0; I < Lista->ActionCount(); ++I) {
            if (auto* A = dynamic_cast<TCustomAction*>(Lista->Actions(I))) {
                A->SetShortCut(0);
            }
        }
    }
    SetAtalhosSecundarios(false);
    if (nCoolBar() != nullptr) {
        nCoolBar()->SetVisible(false);
    }
}

void TnFrmCadScrollBox::FormShow(TObject* Sender) {
    TnFrmCadastro::FormShow(Sender);
    if (FFormPai != nullptr && ActClose() != nullptr) {
        ActClose()->SetShortCut(0);
        SetAtalhosSecundarios(false);
    }
}

void TnFrmCadScrollBox::FormActivate(TObject* Sender) {
    TnFrmCadastro::FormActivate(Sender);
    // Without a dataset, or with one that has no owner, the box keeps the help keyword it had.
    if (TDataSet* DS = nDatasource()->DataSet(); DS != nullptr && DS->Owner() != nullptr) {
        nScrollBox->SetHelpKeyword(DS->Owner()->Name());
    }
}

// ---- Focus --------------------------------------------------------------------------------------

namespace {
// The control that has the focus: the focused control of the top-level form holding AForm (set
// before the exit and enter handlers run), else the application's.
TWinControl* ControleAtivo(const TControl* AForm) {
    if (TCustomForm* Topo = rtl::GetParentForm(AForm); Topo != nullptr && Topo->FocusedControl() != nullptr) {
        return Topo->FocusedControl();
    }
    return nUtil::ControleAtivoTela();
}
}  // namespace

void TnFrmCadScrollBox::FocarPrimeiroControle() {
    TnFrmCadastro::FocarPrimeiroControle();
    // An embedded form leaves the focus to its host, and a hidden one has nothing to focus; the
    // inherited step has run in both cases.
    if (FFormPai != nullptr || !Visible()) {
        return;
    }
    // With no active window of this application Ativa stays null, Trabalha stays false and the
    // focus is left alone.
    QWidget* Janela = QApplication::activeWindow();
    auto* Ativa = Janela != nullptr ? dynamic_cast<TCustomForm*>(rtl::FindControl(Janela)) : nullptr;
    bool Trabalha = Ativa == this;
    // Looks for the active window among this form's parents. The main form is excluded: a form
    // docked in it does not take the focus merely because the main window is active.
    if (!Trabalha && Ativa != nullptr && Ativa != rtl::Application().MainForm()) {
        for (TControl* C = Parent(); C != nullptr && !Trabalha; C = C->Parent()) {
            Trabalha = C == Ativa;
        }
    }
    if (!Trabalha) {
        return;
    }
    TWinControl* N = FindNextControl(nScrollBox, true, true, false);
    if (N == nullptr || !N->CanFocus()) {
        return;
    }
    N->SetFocus();
    if (auto* E = dynamic_cast<TEdit*>(N)) {
        E->SelectAll();
    }
}

TField* TnFrmCadScrollBox::ActiveField() const {
    // Walks up from the focused control and stops at the nearest frame or scroll box, whichever
    // comes first. A control lying in a box but in no frame therefore gives nullptr, even if that
    // box sits inside a frame of an outer form.
    for (TControl* C = ControleAtivo(this); C != nullptr; C = C->Parent()) {
        if (auto* Fra = dynamic_cast<InFraControle*>(C)) {
            return Fra->Field();
        }
        if (dynamic_cast<TnScrollBox*>(C) != nullptr) {
            return nullptr;
        }
    }
    return nullptr;
}

TScrollBox* TnFrmCadScrollBox::GetScrollBox(TWinControl* AParent) {
    for (TWinControl* C = AParent; C != nullptr; C = C->Parent()) {
        if (auto* Caixa = dynamic_cast<TScrollBox*>(C)) {
            return Caixa;
        }
    }
    return nullptr;
}

// ---- Keys ---------------------------------------------------------------------------------------

Word TnFrmCadScrollBox::UltimoKey() const {
    // Follows the chain of hosts to the outermost form, so nested details share one value. The
    // chain must not loop, or this call would never end.
    return FFormPai != nullptr ? FFormPai->UltimoKey() : FUltimoKey;
}

void TnFrmCadScrollBox::SetUltimoKey(Word Value) {
    if (FFormPai != nullptr) {
        FFormPai->SetUltimoKey(Value);
    } else {
        FUltimoKey = Value;
    }
}

namespace {
// The detail scroll-box form of AMestre holding the focus; nil.
TnFrmCadScrollBox* DetalheComFoco(TnFrmCadScrollBox* AMestre, TControl* AAtivo) {
    // Asks for the form around the focused control and accepts it just when it is one of AMestre's
    // direct details; a form found by chance elsewhere, or AMestre itself, gives nullptr.
    auto* Form = dynamic_cast<TnFrmCadScrollBox*>(nUtilForm::AcharFormPai(AAtivo));
    if (Form == nullptr || Form == AMestre) {
        return nullptr;
    }
    for (Integer I = 0; I < AMestre->DetalheCount(); ++I) {
        if (AMestre->GetDetalhes(I) == Form) {
            return Form;
        }
    }
    return nullptr;
}
}  // namespace

void TnFrmCadScrollBox::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    TnFrmCadastro::FormKeyDown(Sender, Key, Shift);
    TWinControl* Ativo = ControleAtivo(this);
    // The detail handles the key completely and the host stops here, otherwise one Ctrl+Down could
    // scroll two boxes.
    if (TnFrmCadScrollBox* Detalhe = DetalheComFoco(this, Ativo)) {
        Detalhe->FormKeyDown(Sender, Key, Shift);
        return;
    }
    // A key with any modifier is stored as 1, so Shift+Enter, for example, does not count as Enter
    // and cannot save the record later.
    SetUltimoKey(Shift.Empty() ? Key : 1);
    // The comparison is exact: Ctrl+Shift+Up does not scroll.
    if (Shift == TShiftState{ssCtrl} && (Key == VK_UP || Key == VK_DOWN) && Ativo != nullptr) {
        if (TScrollBox* Caixa = GetScrollBox(Ativo->Parent())) {
            TScrollBoxBar* Barra = Caixa->VertScrollBar();
            // With an increment of 20 and the bar at 60, Up asks for 40 and Down for 80.
            Barra->SetPosition(Barra->Position() + (Key == VK_UP ? -Barra->Increment() : Barra->Increment()));
        }
    }
    // When the next tab stop is the control itself, the focus will not move and no exit event will
    // come, so the last-control step is called from here. It tests UltimoKey rather than Key so
    // that combinations with modifiers are left out.
    if (EhEnterOuTab(UltimoKey()) && Ativo != nullptr && FindNextControl(Ativo, true, true) == Ativo) {
        DoExitUltimoControle(Ativo);
    }
}

void TnFrmCadScrollBox::FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift) {
    // The release goes to the form holding the focus now, which may not be the one that received
    // the press.
    if (TnFrmCadScrollBox* Detalhe = DetalheComFoco(this, ControleAtivo(this))) {
        Detalhe->FormKeyUp(Sender, Key, Shift);
        return;
    }
    // Tab and Enter are released after the focus moved on: kept, they would make a later exit by
    // the mouse look like one by the keys (and save the record).
    SetUltimoKey(Shift.Empty() && !EhEnterOuTab(Key) ? Key : 1);
}

bool TnFrmCadScrollBox::DialogKey(Word Key, TShiftState Shift) {
    // Tab is taken as a dialog key and never reaches FormKeyDown.
    if (Key == VK_TAB && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) {
        // The key is just recorded; the inherited call still decides what Tab does. Recording it
        // first lets the exit handlers raised by the focus move see it.
        SetUltimoKey(VK_TAB);
    }
    return TnFrmCadastro::DialogKey(Key, Shift);
}

// ---- The box's controls -------------------------------------------------------------------------

void TnFrmCadScrollBox::nScrollBoxEnterControle(TObject*, TObject* Control) {
    // Saved for every control entered, before the multi-line test, because the exit restores
    // without asking what kind of control it was. Enter and exit must alternate: a second enter
    // while a memo holds the shortcuts would save 0 and lose them.
    FactDataSetPriorShortCut = actDataSetPrior()->ShortCut();
    FactDataSetNextShortCut = actDataSetNext()->ShortCut();
    auto* Frame = dynamic_cast<TControl*>(Control);
    if (Frame == nullptr || !nGanchosFrame::GanchoFrameTextoMultilinha(Frame)) {
        return;
    }
    actDataSetPrior()->SetShortCut(0);
    actDataSetNext()->SetShortCut(0);
    ShortCutRegistrar(FactDataSetPriorShortCut);
    ShortCutRegistrar(FactDataSetNextShortCut);
}

void TnFrmCadScrollBox::RestaurarAtalhosNavegacao() {
    // Needs an nScrollBoxEnterControle before it. The saved shortcuts start at 0, so restoring
    // without one would strip both actions of theirs.
    actDataSetPrior()->SetShortCut(FactDataSetPriorShortCut);
    actDataSetNext()->SetShortCut(FactDataSetNextShortCut);
    ShortCutDesRegistrar(FactDataSetPriorShortCut);
    ShortCutDesRegistrar(FactDataSetNextShortCut);
}

void TnFrmCadScrollBox::nScrollBoxExitControle(TObject*, TObject* Control) {
    RestaurarAtalhosNavegacao();
    TWinControl* X = nullptr;
    // The tab order is followed from the input inside the frame, not from the frame; a control
    // that is no frame stands for itself.
    if (auto* Fra = dynamic_cast<InFraControle*>(Control)) {
        X = dynamic_cast<TWinControl*>(Fra->ControleInterno());
    } else {
        X = dynamic_cast<TWinControl*>(Control);
    }
    if (X != nullptr) {
        TWinControl* Ativo = ControleAtivo(this);
        // A is the first stop of the box and B the one after the control being left. If both are
        // the control now focused, the focus went from the last to the first. With stops 1, 2 and
        // 3, leaving 3 for 1 matches, while a click from 2 to 1 does not, since B is then 3.
        TWinControl* A = FindNextControl(nScrollBox, true, true);
        TWinControl* B = FindNextControl(X, true, true);
        if (A == B && A != nullptr && A == Ativo) {
            // The focus wrapped from the last control to the first.
            DoExitUltimoControle(dynamic_cast<TComponent*>(Control));
        } else if (Ativo != nullptr && !nScrollBox->ContainsControl(Ativo)) {
            DoExitUltimoControle(dynamic_cast<TComponent*>(Control));
        }
    }
    // One key press accounts for one exit. Without this reset, a later exit by the mouse could
    // still be taken for Enter or Tab.
    SetUltimoKey(1);
}

void TnFrmCadScrollBox::nScrollBoxMouseWheel(TObject* Sender, TShiftState, Integer WheelDelta, TPoint,
                                             bool& Handled) {
    auto* Caixa = dynamic_cast<TScrollBox*>(Sender);
    if (Caixa == nullptr) {
        return;
    }
    // Returns with Handled untouched, so the wheel stays available to the open list.
    if (auto* Combo = dynamic_cast<TComboBox*>(ControleAtivo(this)); Combo != nullptr && Combo->DroppedDown()) {
        return;
    }
    TScrollBoxBar* Barra = Caixa->VertScrollBar();
    if (!Barra->IsScrollBarVisible()) {
        return;
    }
    // The size of WheelDelta is ignored, just its sign counts: 120 and 240 both move the bar up by
    // one increment.
    Barra->SetPosition(Barra->Position() + (WheelDelta > 0 ? -Barra->Increment() : Barra->Increment()));
    Handled = true;
}

void TnFrmCadScrollBox::DoExitUltimoControle(TObject* Sender) {
    auto* N = dynamic_cast<TnClientDataSet*>(ClientDataSet());
    // Both exit paths of the box call this method without checking the key, so this is where mouse
    // exits, datasets of another class and datasets without automatic saving drop out.
    if (!EhEnterOuTab(UltimoKey()) || N == nullptr || !N->SalvarDadosAutomatico) {
        SetUltimoKey(1);
        return;
    }
    // Cleared before the actions run. They can move the focus and raise further exits, and those
    // then find 1 and stop at the check above instead of saving again.
    SetUltimoKey(1);
    switch (N->State()) {
        case dsBrowse:
            if (TnDataSetHelper::GetAutoInsert(N)) {
                actDataSetNext()->Execute();
            }
            break;
        case dsEdit:
            actDataSetPost()->Execute();
            if (TnDataSetHelper::GetAutoInsert(N)) {
                actDataSetNext()->Execute();
            }
            break;
        case dsInsert:
            // The record form's after-post step starts the next new record.
            actDataSetPost()->Execute();
            break;
        default:
            break;
    }
    // Reached in every dataset state once the check at the top has passed, even if nothing was
    // saved; an exception from one of the actions skips it.
    if (AfterExitUltimoControle) {
        AfterExitUltimoControle(Sender);
    }
}

// ---- Actions ------------------------------------------------------------------------------------

void TnFrmCadScrollBox::actDataSetInsertExecute(TObject* Sender) {
    // Marks an insert asked for through the action. BuscarChave appends directly on the dataset
    // and does not pass here, which is how the key exit tells the two kinds of insert apart.
    SetInsertProposital(true);
    TnFrmCadastro::actDataSetInsertExecute(Sender);
}

void TnFrmCadScrollBox::actDataSetPostExecute(TObject* Sender) {
    SetInsertProposital(false);
    TnFrmCadastro::actDataSetPostExecute(Sender);
}

void TnFrmCadScrollBox::actDataSetCancelExecute(TObject* Sender) {
    // BuscarChave also cancels through this action; it holds a guard on the flag because this line
    // would otherwise turn a deliberate insert into an ordinary one.
    SetInsertProposital(false);
    TnFrmCadastro::actDataSetCancelExecute(Sender);
}

// ---- Key frames ---------------------------------------------------------------------------------

void TnFrmCadScrollBox::ControleChaveEnter(TObject* Sender) {
    // Forgets the key that brought the focus here, so that it is not taken for the one that leaves
    // this control.
    SetUltimoKey(1);
    auto* Controle = dynamic_cast<TWinControl*>(Sender);
    // Just the direct parent is tried, unlike FrameDoControle. For any other control the method
    // ends after clearing the last key, which is why ClientDataSetAfterInsert may call it with
    // whatever has the focus.
    TControl* Frame = Controle != nullptr ? Controle->Parent() : nullptr;
    auto* Fra = dynamic_cast<InFraControle*>(Frame);
    if (Fra == nullptr) {
        return;
    }
    // Runs before the selection below, so a number filled in here is selected with the rest of the
    // text.
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM())) {
        M->DMAutoIncrementarCheck(Fra->Field());
    }
    Fra->SelecionarTudo();
    const Integer I = IndiceNaCaixa(Frame);
    // The index is -1 for a frame that is not in the box, and a slot may hold no handler; both end
    // quietly.
    if (I >= 0 && I < static_cast<Integer>(FOnEnterControle.size()) && FOnEnterControle[static_cast<std::size_t>(I)]) {
        FOnEnterControle[static_cast<std::size_t>(I)](Sender);
    }
}

void TnFrmCadScrollBox::ClientDataSetAfterInsert(TDataSet* DataSet) {
    TnFrmCadastro::ClientDataSetAfterInsert(DataSet);
    if (TWinControl* Ativo = ControleAtivo(this)) {
        TCustomForm* Form = nUtilForm::AcharFormPai(Ativo);
        auto* Frm = dynamic_cast<TnFrm*>(Form);
        // Skips the step when the focus is in a form working on another data module, whose key
        // frame has nothing to do with this insert.
        if ((Frm != nullptr && Frm->DM() == DM()) || Frm == nullptr) {
            ControleChaveEnter(Ativo);
        }
    }
    // Comes last, so values filled in by the steps above do not count as changes made by the user.
    DataSet->SetModified(false);
}

bool nFrmCadScrollBox_U::EhUltimaChave(TDataSet* DS, TnDMClientDataSet* M, TField* F) {
    const QStringList Indice = CamposDoIndice(DS);
    const Integer Pos = F != nullptr ? static_cast<Integer>(Indice.indexOf(F->FieldName())) : -1;
    if (M == nullptr) {
        // The test for Pos >= 0 matters with an empty index, where Pos and size - 1 are both -1
        // and would compare as equal.
        return Pos >= 0 && Pos == Indice.size() - 1;
    }
    if (Pos < 0) {
        return false;
    }
    // With the index EMP;DOC;ITEM, DOC is the last key when ITEM is neither shown nor automatic.
    // If ITEM is visible or increments itself, DOC is not last and its exit may wait for the rest
    // of the key.
    for (qsizetype J = Pos + 1; J < Indice.size(); ++J) {
        TField* Depois = DS->FindField(Indice[J]);
        TnFieldDefinicao* Def = Depois != nullptr ? nClientDataSet_U::DefinicaoDe(Depois) : nullptr;
        if (M->EdVisibleField(Indice[J]) || (Def != nullptr && Def->AutoIncrementar())) {
            return false;
        }
    }
    return true;
}

bool TnFrmCadScrollBox::EhUltimaChave(InFraControle* AFrame) const {
    return nFrmCadScrollBox_U::EhUltimaChave(ClientDataSet(), dynamic_cast<TnDMClientDataSet*>(DM()), AFrame->Field());
}

void TnFrmCadScrollBox::ControleChaveExit(TObject* Sender) {
    TDataSet* DS = ClientDataSet();
    TControl* Frame = FrameDoControle(Sender);
    auto* Fra = dynamic_cast<InFraControle*>(Frame);
    if (DS == nullptr || Fra == nullptr) {
        return;
    }
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    // "~" marks "no key list" here and in SairChave, which replaces it with the index fields.
    QString K = M != nullptr ? M->ChavePrimaria() : QStringLiteral("~");
    const QString P = M != nullptr ? M->CamposPesquisaChave() : QStringLiteral("~");
    const bool PorDemanda = PegarPerfCadNaoTrazNada() == nmfDemanda;
    const Integer Indice = IndiceNaCaixa(Frame);
    // Captures locals by reference, so it may be used during this call alone; SairChave runs it
    // before returning and does not keep it.
    const auto ChamarSaida = [&] {
        if (Indice >= 0 && Indice < static_cast<Integer>(FOnExitControle.size()) &&
            FOnExitControle[static_cast<std::size_t>(Indice)]) {
            FOnExitControle[static_cast<std::size_t>(Indice)](Sender);
        }
    };

    const bool Ultima = EhUltimaChave(Fra);
    const bool TemP = P != QLatin1String("~");
    // While inserting or loading on demand, a key field before the last one has no complete key to
    // search yet, so just the frame's own handler runs. A list of search key fields lifts this
    // wait, except in a deliberate insert.
    if ((EstaInserindo() || PorDemanda) && !Ultima && (!TemP || InsertProposital())) {
        ChamarSaida();
        return;
    }
    // Cuts the list after the field being left: with EMP;DOC;ITEM, leaving DOC gives EMP;DOC. A
    // field that is not in the list leaves it whole.
    if (TemP && !InsertProposital()) {
        QStringList Nomes;
        const QString Nome = Fra->Field() != nullptr ? Fra->Field()->FieldName().toUpper() : QString();
        for (const QString& N : P.split(u';', Qt::SkipEmptyParts)) {
            Nomes << N.trimmed();
            if (N.trimmed().toUpper() == Nome) {
                break;
            }
        }
        K = Nomes.join(u';');
    }
    SairChave(Frame, Fra, Sender, K, PorDemanda, Ultima, ChamarSaida);
}

void TnFrmCadScrollBox::SairChave(TControl* Frame, InFraControle* Fra, TObject* Sender, QString K, bool PorDemanda,
                                  bool Ultima, const std::function<void()>& ChamarSaida) {
    TDataSet* DS = ClientDataSet();
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    if (K == QLatin1String("~") || K.trimmed().isEmpty()) {
        K = CamposDoIndice(DS).join(u';');
    }
    // The state and the values are copied now because BuscarChave starts by cancelling the edit,
    // after which the dataset no longer has either.
    const TDataSetState Antes = DS->State();
    QVariant V;
    nUtilDB::PegarValoresCampos(DS, V, QString());
    QVariant VK;
    if (PorDemanda) {
        nUtilDB::PegarValoresCampos(DS, VK, K);
    }
    // Leaving a key frame while browsing, or with no text in it, searches nothing.
    if (EmEdicao(DS) && !Fra->Text().isEmpty()) {
        if (M != nullptr) {
            // The flag is off during the search, which may change the record several times, and is
            // put back on success and on failure alike; ChecarConfigurarCampo then runs once for
            // the final record.
            const bool Visual = M->PodeConfigurarVisual();
            M->SetPodeConfigurarVisual(false);
            try {
                BuscarChave(Frame, Fra, Sender, K, PorDemanda, Antes, V, VK, Ultima);
            } catch (...) {
                M->SetPodeConfigurarVisual(Visual);
                M->ChecarConfigurarCampo(DS);
                throw;
            }
            M->SetPodeConfigurarVisual(Visual);
            M->ChecarConfigurarCampo(DS);
        } else {
            BuscarChave(Frame, Fra, Sender, K, PorDemanda, Antes, V, VK, Ultima);
        }
    } else if (Fra->Text().isEmpty() && DS->State() != dsBrowse) {
        // An empty key is refused just for Enter and Tab. Leaving by the mouse passes without a
        // message, so the user can still reach other controls.
        if (EhEnterOuTab(UltimoKey())) {
            TField* F = Fra->Field();
            nDialogs::nShowMessage(QStringLiteral("Valor do campo ") + (F != nullptr ? F->DisplayLabel() : QString()) +
                                   QStringLiteral(" não pode ser Nulo!"));
            if (F != nullptr) {
                F->FocusControl();
            } else {
                Fra->Focar();
            }
        }
    }
    // The state is read again because the search may have changed it. If a record was found the
    // dataset is normally browsing and the frame's own handler is skipped; after an append or a
    // reopened edit it runs.
    if (EmEdicao(DS)) {
        ChamarSaida();
    }
}

void TnFrmCadScrollBox::BuscarChave(TControl*, InFraControle* AFra, TObject*, QString AChaves, bool APorDemanda,
                                    TDataSetState AEstadoAntes, const QVariant& AValores,
                                    const QVariant& AValoresChave, bool AUltima) {
    TDataSet* DS = ClientDataSet();
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    // The guard cannot be copied; it is built straight in the caller's variable. The result must
    // be kept in a named variable, since an unnamed one would restore the flag at once.
    const auto SemFocoPrimeiro = [this] {
        return TComFlag([this] { return PodeSetarFocoPrimeiro(); }, [this](bool B) { SetPodeSetarFocoPrimeiro(B); },
                        false);
    };
    {
        // The pending edit goes; the search runs on the stored records.
        TSemEvento A(DS->AfterCancel);
        TSemEvento B(DS->AfterScroll);
        TSemEvento C(DS->BeforeCancel);
        using TFlagProposital = TComFlag<std::function<bool()>, std::function<void(bool)>>;
        // Optional because a descendant may refuse to keep the flag. The guard sets
        // InsertProposital to the value it already has; what counts is its end, which undoes the
        // reset made by the cancel action.
        std::optional<TFlagProposital> Proposital;
        if (ManterInsertProposital()) {
            Proposital.emplace([this] { return InsertProposital(); }, [this](bool V) { SetInsertProposital(V); },
                               InsertProposital());
        }
        actDataSetCancel()->Execute();
    }
    const bool Vazio = DS->IsEmpty();
    SetEstaInserindo(false);
    bool NaoAchou = true;
    if (!Vazio) {
        TnDataSetHelper::SetKey(DS);
        const Integer N = TnDataSetHelper::GetIndexFieldCount(DS);
        Integer Usados = 0;
        for (Integer I = 0; I < N; ++I) {
            TField* Campo = TnDataSetHelper::GetIndexField(DS, I);
            // The values come from the copy taken before the cancel, looked up by field position,
            // because the record now shown has its stored key and not the typed one.
            Campo->SetValue(rtl::VarArrayGet(AValores, {Campo->Index()}));
            Usados = I + 1;
            if (Campo == AFra->Field()) {
                break;
            }
        }
        // Limits the search to the fields filled so far. Leaving DOC in EMP;DOC;ITEM gives 2, so
        // any record with that EMP and DOC matches, whatever its ITEM.
        TnDataSetHelper::SetKeyFieldCount(DS, Usados);
        NaoAchou = !TnDataSetHelper::GotoKey(DS);
    }
    // The search widens step by step: the loaded records, then a fetch on demand, then the
    // module's own search. Each step runs only if the one before found nothing.
    if (NaoAchou && APorDemanda && M != nullptr) {
        NaoAchou = !M->LocateFetch(AChaves, AValoresChave);
    }
    if (NaoAchou && M != nullptr) {
        const auto Flag = SemFocoPrimeiro();
        NaoAchou = !M->BuscarRegistro(AValoresChave);
    }
    if (NaoAchou && actDataSetInsert()->Enabled()) {
        // The question is for a user who was editing a stored record. One who was already
        // inserting, or asked for an insert, goes straight to the new record. Any answer but 0,
        // the first button, counts as no.
        if (!InsertProposital() && AEstadoAntes != dsInsert &&
            nDialogs::nMessageDlg(
                QStringLiteral("Não existe registro com esta chave.\r\nDeseja incluir um novo registro?"),
                mtConfirmation, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) != 0) {
            {
                // The current record takes the typed key.
                TSemEvento B(DS->AfterScroll);
                const auto Flag = SemFocoPrimeiro();
                // Answering no reopens the record left by the cancel and writes the typed key into
                // it, so saving it changes that record's key; the focus returns to the key frame.
                DS->Edit();
                SetEstaInserindo(false);
            }
            nUtilDB::SetarValoresChave(DS, AValores);
            AFra->Focar();
            AFra->SelecionarTudo();
            return;
        }
        {
            TSemEvento B(DS->AfterScroll);
            const auto Flag = SemFocoPrimeiro();
            const bool Inserindo = AEstadoAntes == dsInsert;
            TDataSetNotifyEvent SemAfterInsert, SemBeforeInsert;
            // An insert that was under way is being resumed, so its insert handlers are lifted off
            // and do not run a second time for the same record. Both the failure path and the
            // normal one must swap them back.
            if (Inserindo) {
                std::swap(SemAfterInsert, DS->AfterInsert);
                std::swap(SemBeforeInsert, DS->BeforeInsert);
            }
            try {
                DS->Append();
            } catch (...) {
                if (Inserindo) {
                    std::swap(SemAfterInsert, DS->AfterInsert);
                    std::swap(SemBeforeInsert, DS->BeforeInsert);
                }
                throw;
            }
            if (Inserindo) {
                std::swap(SemAfterInsert, DS->AfterInsert);
                std::swap(SemBeforeInsert, DS->BeforeInsert);
            }
            // Set after the append has succeeded. From now on, exits from earlier key fields take
            // the short way in ControleChaveExit.
            SetEstaInserindo(true);
        }
        // A resumed insert gets back every value typed before the cancel; coming from an edit, the
        // new record takes just the key. With key 7 and a description typed, the first case
        // restores both and the second writes 7 alone.
        if (AEstadoAntes == dsInsert) {
            nUtilDB::SetarValoresCampos(DS, AValores, QString());
        } else {
            nUtilDB::SetarValoresChave(DS, AValores);
        }
        return;
    }
    // Warns about a key that exists already. It waits for the last key field, because a match on
    // the first fields alone is normal: many records can share them.
    if (!NaoAchou && !DS->IsEmpty() && actDataSetInsert()->Enabled() && AEstadoAntes == dsInsert && AUltima &&
        !InsertProposital()) {
        const Integer R = nDialogs::nMessageDlg(
            QStringLiteral("Registro com esta chave já cadastrada por outro usuário.\r\nO deseja fazer?"),
            mtConfirmation, {QStringLiteral("Inserir novo"), QStringLiteral("Alterar este")}, 0);
        // Only answer 1, the second button, stays on the record found. Anything else starts a new
        // insert through the action, which turns InsertProposital on.
        if (R != 1) {
            if (M != nullptr) {
                M->LiberarAutoIncReservado();
            }
            actDataSetInsert()->Execute();
        }
    }
}
