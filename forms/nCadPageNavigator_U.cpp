/*
 * Moves the focus on when the user leaves the last control of a registered page. A scroll box
 * reports the control that was left; its nearest registered ancestor decides which page it belongs
 * to, and it is then compared with the last field frame of the record form's module and with the
 * lowest control of that page. From there the focus goes to a detail grid, to the last-control
 * rule or to the next registered page. The order of registration is the order of the pages. The
 * handlers placed in the forms capture the navigator, so the destructor takes them back before
 * anything else is released.
 */
#include "forms/nCadPageNavigator_U.h"

#include "data/datasets/nDMClientDataSet_U.h"
#include "data/util/nFraControleIntf.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "forms/nFrmCadastro_U.h"
#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nDBGrid_U.h"

// Told when a registered control or form is freed.
class TnCadPageNavigator::TVigia : public TComponent {
public:
    explicit TVigia(TnCadPageNavigator* ANav) : FNav(ANav) {}
    const char* ClassName() const override { return "TnCadPageNavigator.TVigia"; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // The navigator is not a component itself, so this helper is what the registered objects
        // notify. AComponent is already being destroyed at this point and may only be compared by
        // address.
        if (Operation == opRemove) {
            FNav->Esquecer(AComponent);
        }
    }

private:
    TnCadPageNavigator* FNav;
};

namespace {

// The tab sheet holding AControl (AControl included); nil.
TTabSheet* FolhaDe(TControl* AControl) {
    // The walk goes outwards and stops at the first sheet, so a control inside the pages of a
    // detail form gives that inner sheet, not the outer page around it.
    for (TControl* C = AControl; C != nullptr; C = C->Parent()) {
        if (auto* S = dynamic_cast<TTabSheet*>(C)) {
            return S;
        }
    }
    return nullptr;
}

// AControl's sheet and every sheet around it become the active pages.
void AtivarPagina(TControl* AControl) {
    for (TControl* C = AControl; C != nullptr; C = C->Parent()) {
        if (auto* S = dynamic_cast<TTabSheet*>(C); S != nullptr && S->PageControl() != nullptr) {
            S->PageControl()->SetActivePage(S);
        }
    }
}

// The first focusable control inside AParent, depth first; nested record forms are entered
// only with AEntrarCadastros.
TControl* PrimeiroFocavel(const TWinControl* AParent, bool AEntrarCadastros) {
    for (int I = 0; I < AParent->ControlCount(); ++I) {
        TControl* C = AParent->Controls(I);
        // Tested before going deeper, so a field frame is returned itself and not some editor
        // inside it.
        if (TnCadPageNavigator::PodeFocar(C)) {
            return C;
        }
        auto* W = dynamic_cast<TWinControl*>(C);
        if (W == nullptr || (!AEntrarCadastros && dynamic_cast<TnFrmCadastro*>(C) != nullptr)) {
            continue;
        }
        if (TControl* R = PrimeiroFocavel(W, AEntrarCadastros)) {
            return R;
        }
    }
    return nullptr;
}

void Focar(TControl* AControl) {
    // A field frame receives the focus through its own interface; other controls get it directly,
    // and only when they can take it.
    if (auto* Fra = dynamic_cast<InFraControle*>(AControl)) {
        Fra->Focar();
    } else if (auto* W = dynamic_cast<TWinControl*>(AControl); W != nullptr && W->CanFocus()) {
        W->SetFocus();
    }
}

}  // namespace

bool TnCadPageNavigator::PodeFocar(const TControl* AControl) {
    // A nil control fails both casts and gives false. Plain edits, buttons and panels are refused
    // too, so the searches pass through containers until they meet a frame or a grid.
    if (dynamic_cast<const InFraControle*>(AControl) == nullptr && dynamic_cast<const TnDBGrid*>(AControl) == nullptr) {
        return false;
    }
    const auto* W = dynamic_cast<const TWinControl*>(AControl);
    return W != nullptr && W->Visible() && W->Enabled() && W->CanFocus() &&
           !nGanchosFrame::GanchoEhGrupoSeparador(AControl);
}

TnCadPageNavigator::TnCadPageNavigator() : FVigia(std::make_unique<TVigia>(this)) {
    FExitControleEv = [this](TObject* Sender, TObject* Control) { nScrollBoxExitControleLocal(Sender, Control); };
}

TnCadPageNavigator::~TnCadPageNavigator() {
    // From here on exits are ignored, and the loop below empties the events whose handlers
    // captured this object; a form that outlives the navigator would otherwise call into freed
    // memory.
    FDestruindo = true;
    FExitControleEv = nullptr;
    for (const TItem& I : FItens) {
        if (auto* Cad = dynamic_cast<TnFrmCadastro*>(I.Cadastro)) {
            Cad->AfterExitUltimoControle = nullptr;
        }
        if (auto* SB = dynamic_cast<TnFrmCadScrollBox*>(I.Cadastro)) {
            SB->nScrollBox->OnExitControle = nullptr;
        }
    }
    // The helper is freed with this object, so the forms and controls still alive must stop
    // notifying it first.
    for (const TItem& I : FItens) {
        if (I.Control != nullptr) {
            I.Control->RemoveFreeNotification(FVigia.get());
        }
        if (I.Cadastro != nullptr) {
            I.Cadastro->RemoveFreeNotification(FVigia.get());
        }
    }
    FItens.clear();
}

void TnCadPageNavigator::Esquecer(TObject* AObjeto) {
    // A freed form takes its pages with it; a freed page leaves its form registered elsewhere.
    for (auto It = FItens.begin(); It != FItens.end();) {
        // Either half of the pair is enough to drop it: with (Form, Form), (Pagina1, Form) and
        // (Pagina2, Form) registered, freeing Pagina1 removes one pair and freeing Form removes
        // all three.
        if (It->Control == AObjeto || It->Cadastro == AObjeto) {
            It = FItens.erase(It);
        } else {
            ++It;
        }
    }
}

void TnCadPageNavigator::AddControlCad(TWinControl* AControl, TnFrmVisual* ACad) {
    // Pairs are not checked for duplicates, and either side may be nil. Registering one form with
    // several pages sets its event again to an equivalent handler, which replaces any handler the
    // form had before.
    FItens.push_back({AControl, ACad});
    if (AControl != nullptr) {
        AControl->FreeNotification(FVigia.get());
    }
    if (ACad != nullptr) {
        ACad->FreeNotification(FVigia.get());
    }
    if (auto* Cad = dynamic_cast<TnFrmCadastro*>(ACad)) {
        Cad->AfterExitUltimoControle = [this](TObject* Sender) { OnAfterExitUltimoControle(Sender); };
    }
    if (auto* SB = dynamic_cast<TnFrmCadScrollBox*>(ACad)) {
        SB->nScrollBox->OnExitControle = [this](TObject* Sender, TObject* Control) {
            nScrollBoxExitControle(Sender, Control);
        };
    }
}

void TnCadPageNavigator::RemoveControlCad(TWinControl* AControl) {
    const Integer I = Indice(AControl);
    if (I >= 0) {
        FItens.erase(FItens.begin() + I);
    }
}

TWinControl* TnCadPageNavigator::Controls(Integer Index) const {
    return FItens.at(static_cast<std::size_t>(Index)).Control;
}

TnFrmVisual* TnCadPageNavigator::Cadastros(Integer Index) const {
    return FItens.at(static_cast<std::size_t>(Index)).Cadastro;
}

Integer TnCadPageNavigator::Indice(const TControl* AControl) const {
    for (std::size_t I = 0; I < FItens.size(); ++I) {
        if (FItens[I].Control == AControl) {
            return static_cast<Integer>(I);
        }
    }
    return -1;
}

Integer TnCadPageNavigator::IndiceRegistrado(const TControl* AControl) const {
    // The nearest holder wins because the walk starts at the control itself. With the form at 0
    // and Pagina1 at 1, a field inside Pagina1 gives 1, although the form holds it as well.
    for (const TControl* C = AControl; C != nullptr; C = C->Parent()) {
        if (const Integer I = Indice(C); I >= 0) {
            return I;
        }
    }
    return -1;
}

void TnCadPageNavigator::nScrollBoxExitControle(TObject* Sender, TObject* Control) {
    // Goes through a replaceable event, so DisableControlExitEvent can switch the handling off
    // while the scroll boxes keep their handlers.
    if (FExitControleEv) {
        FExitControleEv(Sender, Control);
    }
}

void TnCadPageNavigator::DisableControlExitEvent() {
    FExitControleEv = nullptr;
}

void TnCadPageNavigator::nScrollBoxExitControleLocal(TObject*, TObject* AControl) {
    auto* Control = dynamic_cast<TControl*>(AControl);
    if (FDestruindo || Control == nullptr) {
        return;
    }
    const Integer K = IndiceRegistrado(Control);
    if (K < 0) {
        return;
    }
    // Not nil here, since the index came from comparing registered controls with real ancestors of
    // Control.
    TWinControl* R = FItens[static_cast<std::size_t>(K)].Control;
    TnFrmVisual* Cad = FItens[static_cast<std::size_t>(K)].Cadastro;

    // The lowest focusable control whose nearest registered holder is R.
    TControl* Ultimo = nullptr;
    const std::function<void(const TWinControl*)> Procurar = [&](const TWinControl* P) {
        for (int I = 0; I < P->ControlCount(); ++I) {
            TControl* C = P->Controls(I);
            // Controls whose nearest registered holder is another entry are left out, so the
            // search from the form does not pick fields of its registered pages. With equal Tops
            // the first one found stays: for 10, 40, 40 it is the second control.
            if (PodeFocar(C) && IndiceRegistrado(C) == K && (Ultimo == nullptr || C->Top() > Ultimo->Top())) {
                Ultimo = C;
            }
            if (auto* W = dynamic_cast<TWinControl*>(C)) {
                Procurar(W);
            }
        }
    };
    Procurar(R);

    // The last field frame of the record form's module, and the grid of its grid detail.
    TControl* UltimoDM = nullptr;
    TnDBGrid* Grade = nullptr;
    if (auto* Cadastro = dynamic_cast<TnFrmCadastro*>(Cad)) {
        TDataSet* DS = Cadastro->ClientDataSet();
        auto* M = dynamic_cast<TnDMClientDataSet*>(Cadastro->DM());
        if (DS != nullptr && M != nullptr) {
            for (int I = 0; I < DS->FieldCount(); ++I) {
                TField* F = DS->Fields()->Fields(I);
                auto* Fra = dynamic_cast<TControl*>(M->EdFindFieldControl(F));
                if (Fra != nullptr && Fra->Enabled() && F->Visible() && !nGanchosFrame::GanchoEhGrupoSeparador(Fra)) {
                    // Overwritten at each match, so the last field in dataset order wins, whatever
                    // its place on the screen.
                    UltimoDM = Fra;
                }
            }
        }
        // Runs from the last detail backwards and stops at the first one that has a grid.
        for (Integer I = Cadastro->DetalheCount() - 1; I >= 0 && Grade == nullptr; --I) {
            if (auto* D = Cadastro->GetDetalhes(I)) {
                Grade = dynamic_cast<TnDBGrid*>(D->FindComponent(QStringLiteral("nDBGrid")));
            }
        }
    }

    // Tested before the page's lowest control, so a control that is both follows the module rule.
    // Control is not nil here, therefore a search that found nothing cannot match.
    if (Control == UltimoDM) {
        if (Grade != nullptr && Grade->Visible() && Grade->CanFocus()) {
            // If the page or the grid refuses the focus, the exit still ends in the last-control
            // rule instead of an error.
            try {
                AtivarPagina(Grade);
                Grade->SetFocus();
            } catch (const Exception&) {
                ExecutarExitUltimoControle(Control);
            }
        } else {
            ExecutarExitUltimoControle(Control);
        }
    } else if (Control == Ultimo) {
        OnAfterExitUltimoControle(Control);
    }
}

void TnCadPageNavigator::ExecutarExitUltimoControle(TObject* AControl) {
    if (auto* C = dynamic_cast<TComponent*>(AControl)) {
        // Follows owners, not parents, and starts above the control. The nearest scroll-box record
        // form handles the exit alone; the event below is only for controls without such an owner.
        for (TComponent* O = C->Owner(); O != nullptr; O = O->Owner()) {
            if (auto* SB = dynamic_cast<TnFrmCadScrollBox*>(O)) {
                SB->DoExitUltimoControle(AControl);
                return;
            }
        }
    }
    if (DoExitUltimoControle) {
        DoExitUltimoControle(AControl);
    }
}

TTabSheet* TnCadPageNavigator::ProximaPagina(TTabSheet* P, Integer& AIndice) const {
    // AIndice moves only when a page is found, and always forward. Entries that are not inside a
    // sheet, such as the form itself, and further entries on the sheet being left are passed over.
    for (Integer J = AIndice + 1; J < Count(); ++J) {
        TTabSheet* S = FolhaDe(FItens[static_cast<std::size_t>(J)].Control);
        if (S == nullptr || S == P || (FIgnorarPaginasInvisiveis && !S->TabVisible())) {
            continue;
        }
        AIndice = J;
        return S;
    }
    return nullptr;
}

void TnCadPageNavigator::OnAfterExitUltimoControle(TObject* Sender) {
    TTabSheet* P = FolhaDe(dynamic_cast<TControl*>(Sender));
    if (P == nullptr) {
        return;
    }
    // Every registered control after P's at most once: the walk ends when no page can take the focus.
    Integer I = Indice(P);
    // An unregistered sheet gives -1, so the search starts at the first entry. With the form at 0
    // and two pages at 1 and 2, leaving page 1 tries 2; if that has nothing to focus, the next
    // search starts at 3 and ends the loop.
    while ((P = ProximaPagina(P, I)) != nullptr) {
        // The page is made active before the search, because PodeFocar asks whether a control can
        // take the focus now. The second activation opens any inner sheets around the control
        // found.
        AtivarPagina(P);
        if (TControl* C = PrimeiroFocavel(P, true)) {
            AtivarPagina(C);
            Focar(C);
            return;
        }
    }
}
