// The rights module's side of the rights editor: the controls, and the group's rows of
// GRUPOUSUARIODIREITO read into the tree and written back.
#include <algorithm>

#include "core/nUtilModulo.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "forms/nUtilForm.h"
#include "platform/db/DB.h"
#include "platform/db/DBClient.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nTreeView_U.h"
#include "users/nDMDireitoUsuario_U.h"
#include "users/nGerenteDadosTreeView_U.h"

namespace {

// The group rights table, one row per group and module; changes are applied at once.
class TnDMGrupoUsuarioDireito : public TnDMClientDataSet {
    TARNEX_CLASS(TnDMGrupoUsuarioDireito, TnDMClientDataSet)
public:
    explicit TnDMGrupoUsuarioDireito(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(
            QStringLiteral("select CODIGOGRUPOUSUARIO, CODIGOMODULO, DIREITO from GRUPOUSUARIODIREITO "
                           "order by CODIGOGRUPOUSUARIO, CODIGOMODULO"));
        nClientDataSet->Caption = QStringLiteral("Direito de usuario");
    }
    // The key pairs group and module, in line with AcharLinha, which stops at the first row that
    // matches both.
    QString ChavePrimaria() const override { return QStringLiteral("CODIGOGRUPOUSUARIO;CODIGOMODULO"); }
};

TField* Campo(TDataSet* D, const char* Nome) {
    return D->FieldByName(QString::fromLatin1(Nome));
}

// Positions on the group's row of the module; false when there is none.
bool AcharLinha(TDataSet* D, SmallInt AGrupo, Integer AModulo) {
    // Searches from the first row and leaves the cursor on the match, which the callers then read
    // or edit. After a failed search the dataset stands at its end.
    for (D->First(); !D->Eof(); D->Next()) {
        if (Campo(D, "CODIGOGRUPOUSUARIO")->AsInteger() == AGrupo && Campo(D, "CODIGOMODULO")->AsInteger() == AModulo) {
            return true;
        }
    }
    return false;
}

// Gets CODIGOMODULO from the text of a top node, so that text must remain the module's title. The
// subtraction makes the lowest module 0; CarregarListaDireito shifts by the same amount when it
// queries.
Integer NumeroModulo(const TTreeNode* ANo) {
    return static_cast<Integer>(nUtilModulo::PegarIndiceModulo(ANo->Text())) - nUtilModulo::FnPerModuloLow;
}

// Visits a node before its children, top down. Nodes without rights data are not handed to Fazer,
// but their children are still visited.
template <class F>
void PercorrerDados(TTreeNode* ANo, F&& Fazer) {
    if (TnNoDadosDireito* D = TnGerenteDadosTreeView::Dados(ANo)) {
        Fazer(ANo, D);
    }
    for (TTreeNode* C = ANo->getFirstChild(); C != nullptr; C = C->getNextSibling()) {
        PercorrerDados(C, Fazer);
    }
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnDMGrupoUsuarioDireito) {}

// The event lives in the tree manager; this pair of accessors just passes it through.
const TNotifyEvent& TnDMDireitoUsuario::OnChangeDados() const {
    return FnGerenteDadosTreeView->OnChangeDados;
}

void TnDMDireitoUsuario::SetOnChangeDados(const TNotifyEvent& Value) {
    FnGerenteDadosTreeView->OnChangeDados = Value;
}

TTreeView* TnDMDireitoUsuario::CriarControles(TComponent* AOwner, TWinControl* AParent) {
    // The catalogue comes first, because the tree manager works on the same nActionList that this
    // call fills.
    MontarCatalogo();
    return FnGerenteDadosTreeView->CriarControles(AOwner, AParent);
}

void TnDMDireitoUsuario::LimparControles() {
    FnGerenteDadosTreeView->LimparControles();
}

// Creates the table at first use and keeps it, owned by this module, so that reading and writing
// share one dataset.
TnDMClientDataSet* TnDMDireitoUsuario::TabelaDireitos() {
    if (FTabelaDireitos == nullptr) {
        FTabelaDireitos = new TnDMGrupoUsuarioDireito(this);
        // Its name ends the reconcile message.
        FTabelaDireitos->SetName(QStringLiteral("DMGrupoUsuarioDireito"));
        FTabelaDireitos->AfterConstruction();
    }
    return FTabelaDireitos;
}

namespace {
// A circular progress over the active form, with Texto as its caption.
std::unique_ptr<TnFraProgresso> ProgressoCircular(TComponent* AOwner, const QString& Texto) {
    std::unique_ptr<TnFraProgresso> Prog(nFraProgresso_U::CriarFraProgresso(AOwner));
    Prog->MostrarSimples(static_cast<TComponent*>(nUtilForm::FormAtivoTela()));
    // Circular because the number of nodes is not counted beforehand. The caller holds the
    // returned object for as long as the work lasts, and an exception releases it too.
    Prog->SetEhCircular(true);
    Prog->SetTextoTotal(Texto);
    return Prog;
}
}  // namespace

// Loads the rights of CodigoGrupoUsuario into the existing tree; without a tree there is nothing
// to do.
void TnDMDireitoUsuario::AbrirNodes() {
    TnGerenteDadosTreeView& G = *FnGerenteDadosTreeView;
    if (G.nTreeView == nullptr) {
        return;
    }
    const std::unique_ptr<TnFraProgresso> Prog = ProgressoCircular(this, QStringLiteral("Abrindo..."));
    TDataSet* D = TabelaDireitos()->nClientDataSet;
    // Closing and opening reads the rows again, so the tree shows what is stored now and not what
    // an earlier call fetched.
    D->Close();
    D->Open();
    // Folders take their images after their children.
    const std::function<void(TTreeNode*, const TnListaDadosDireito&)> Visitar = [&](TTreeNode* No,
                                                                                 const TnListaDadosDireito& Lista) {
        if (TnNoDadosDireito* ND = TnGerenteDadosTreeView::Dados(No)) {
            // BuscarDireito is a binary search, so the blob's entries must be in KeyHash order;
            // GravarNodes sorts them before writing.
            const TnDadosDireito* Entrada =
                Lista.empty() ? nullptr : nDMDireitoUsuario_U::BuscarDireito(Lista, ND->Direito->KeyHash);
            if (Entrada != nullptr) {
                ND->Direito->AssignDados(*Entrada);
            } else {
                // Without this reset a node would keep the value of the group shown before.
                ND->Direito->SetNaoEspecificado();
            }
            No->SetImageIndex(TnGerenteDadosTreeView::ImagemTipo(ND->Direito->Tipo, ND->Direito.get()));
            No->SetSelectedIndex(No->ImageIndex());
        }
        for (TTreeNode* C = No->getFirstChild(); C != nullptr; C = C->getNextSibling()) {
            Visitar(C, Lista);
        }
        if (TnGerenteDadosTreeView::Dados(No) == nullptr) {
            No->SetImageIndex(G.ImagemPasta(No));
            No->SetSelectedIndex(No->ImageIndex());
        }
        Prog->IncProgressoTotal();
    };
    for (TTreeNode* Topo = G.nTreeView->Items()->GetFirstNode(); Topo != nullptr; Topo = Topo->getNextSibling()) {
        TnListaDadosDireito Lista;
        // A module without a row leaves the list empty, and the whole branch below becomes
        // unspecified.
        if (AcharLinha(D, CodigoGrupoUsuario, NumeroModulo(Topo))) {
            TField* F = Campo(D, "DIREITO");
            Lista = nDadosDireito_U::LerBlobDireitos(F->IsNull() ? QByteArray() : F->AsBytes());
        }
        Visitar(Topo, Lista);
    }
    // The selected node is the same but its rights have changed, so the handler is called by hand.
    if (G.nTreeView->OnChange) {
        G.nTreeView->OnChange(G.nTreeView, G.nTreeView->Selected());
    }
}

// Writes one row per top node and applies it before the next. If the third module fails, the first
// two are already stored.
void TnDMDireitoUsuario::GravarNodes() {
    TnGerenteDadosTreeView& G = *FnGerenteDadosTreeView;
    if (G.nTreeView == nullptr) {
        return;
    }
    const std::unique_ptr<TnFraProgresso> Prog = ProgressoCircular(this, QStringLiteral("Gravando..."));
    TnDMClientDataSet* Tabela = TabelaDireitos();
    TClientDataSet* D = Tabela->nClientDataSet;
    if (!D->Active()) {
        D->Open();
    }
    for (TTreeNode* Topo = G.nTreeView->Items()->GetFirstNode(); Topo != nullptr; Topo = Topo->getNextSibling()) {
        TnListaDadosDireito Lista;
        PercorrerDados(Topo, [&](TTreeNode*, TnNoDadosDireito* ND) {
            // Unspecified rights are not stored; AbrirNodes turns their absence back into
            // unspecified.
            if (!ND->Direito->EhNaoEspecificado()) {
                // A copy goes into the list, so the tree keeps its own objects when the list is
                // released.
                Lista.push_back(ND->Direito->Clone());
            }
            Prog->IncProgressoTotal();
        });
        // BuscarDireito needs this order, and MesclarLista can then merge in one pass. Entries
        // with equal keys keep their tree order.
        std::stable_sort(Lista.begin(), Lista.end(), [](const auto& A, const auto& B) { return A->KeyHash < B->KeyHash; });
        const Integer Modulo = NumeroModulo(Topo);
        if (!AcharLinha(D, CodigoGrupoUsuario, Modulo)) {
            D->Append();
            Campo(D, "CODIGOGRUPOUSUARIO")->SetAsInteger(CodigoGrupoUsuario);
            Campo(D, "CODIGOMODULO")->SetAsInteger(Modulo);
            Campo(D, "DIREITO")->Clear();
        }
        // After Append the dataset is already in insert state, and calling Edit is left to rows
        // that were found.
        const bool Editou = D->State() != dsInsert && D->State() != dsEdit;
        if (Editou) {
            D->Edit();
        }
        try {
            // A module with nothing specified keeps its row, with a null field instead of an empty
            // blob.
            if (Lista.empty()) {
                Campo(D, "DIREITO")->Clear();
            } else {
                Campo(D, "DIREITO")->SetAsBytes(nDadosDireito_U::GravarBlobDireitos(Lista));
            }
            D->Post();
        } catch (...) {
            // Takes the dataset out of edit or insert state before the error goes on, so that a
            // later call can use it.
            D->Cancel();
            throw;
        }
        // Zero is the number of errors tolerated. If the row is rejected, the pending change is
        // dropped, or the next ApplyUpdates would send it again.
        if (D->ApplyUpdates(0) > 0) {
            D->CancelUpdates();
            throw Exception(Tabela->MsgReconcileError());
        }
    }
}
