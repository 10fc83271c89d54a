/*
 * Lets the user pick a record in a modal browse form and inserts its text at the memo's caret. The
 * button, or Alt+Down in the memo, leads to nSpeedButtonClick, which builds the filter, shows the
 * form and passes an accepted choice to RetornarConsulta. FClientDataSet and FConsulta are found
 * on first use, and either can supply the other. Notification clears both pointers when their
 * objects go. FChaves holds the key lists, which depend on the lookup dataset and are dropped when
 * it changes.
 */
#include "frames/nFraCtrlNDMemoAnnotation_U.h"

#include <algorithm>

#include "core/nUtil.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nSelecao_U.h"
#include "datamodules/nUtilInclusao.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraCtrlDBMemoAnnotation_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/os/Keys.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "ui/nButton_U.h"
#include "ui/nMemo_U.h"
#include "ui/nSpeedButton_U.h"

namespace {

using nFraMemoAnnotation::Nomes;

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFraCtrlNDMemoAnnotation) {}

TnFraCtrlNDMemoAnnotation::TnFraCtrlNDMemoAnnotation(TComponent* AOwner)
    : TnFraCtrlNDMemo(AOwner), FChaves(std::make_unique<TnChavesLink>(this)) {
    nSpeedButton =
        nFraMemoAnnotation::CriarBotao(this, MakeEvent(this, &TnFraCtrlNDMemoAnnotation::nSpeedButtonClick));
    nMemo->OnKeyDown = MakeEvent(this, &TnFraCtrlNDMemoAnnotation::nMemoKeyDown);
    // The button did not exist while the base constructor ran, so the layout is made again here.
    FrameResize();
}

TnFraCtrlNDMemoAnnotation::~TnFraCtrlNDMemoAnnotation() {
    // Goes first: a Notification arriving during the rest of the destruction then finds FChaves
    // null, which is why that method tests it.
    FChaves.reset();
    SetReference(FClientDataSet, static_cast<TDataSet*>(nullptr));
    SetConsulta(nullptr);
    SetFieldLookup(nullptr);
}

TDataSet* TnFraCtrlNDMemoAnnotation::ClientDataSet() {
    if (FClientDataSet != nullptr) {
        return FClientDataSet;
    }
    // With only a form set, its dataset is asked for on each call and not kept in FClientDataSet.
    if (FConsulta != nullptr) {
        return FConsulta->ClientDataSet();
    }
    TnFrmConsulta* C = CriarConsultaPorNome();
    if (C == nullptr || C->ClientDataSet() == nullptr) {
        throw EnFraControle(this, QStringLiteral("falta a clientdataset"));
    }
    SetConsulta(C);
    // Set directly and not through SetClientDataSet: Construir may be the caller, and Limpar would
    // drop the key lists while they are being built.
    SetReference(FClientDataSet, C->ClientDataSet());
    return FClientDataSet;
}

void TnFraCtrlNDMemoAnnotation::SetClientDataSet(TDataSet* Value) {
    if (SetReference(FClientDataSet, Value)) {
        FChaves->Limpar();
    }
}

TnFrmConsulta* TnFraCtrlNDMemoAnnotation::CriarConsultaPorNome() {
    const QString Nome = FieldDefinicaoValido()->LinkLookupDataSetNome();
    if (Nome.isEmpty()) {
        return nullptr;
    }
    if (nUtilForm::MainForm() != nullptr) {
        TnAction* Acao = nUtilForm::MainAction(QStringLiteral("actT") + Nome);
        TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
        auto* Sel = Conexao != nullptr ? dynamic_cast<TnDMSelecao*>(Conexao->DMSelecao()) : nullptr;
        // Abort leaves by exception, so a failed selection stops the command before the form is
        // created.
        if (Sel != nullptr && !Sel->ChecarSelecao(static_cast<TObject*>(Acao))) {
            rtl::Abort();
        }
    }
    // A class that is no browse form gives nil here, which ClientDataSet turns into its "falta a
    // clientdataset" error.
    return dynamic_cast<TnFrmConsulta*>(nUtilForm::CriarFormPorNome(QStringLiteral("T") + Nome));
}

TnFrmConsulta* TnFraCtrlNDMemoAnnotation::Consulta() {
    if (FConsulta != nullptr) {
        return FConsulta;
    }
    if (FClientDataSet == nullptr) {
        // Called for its side effect: with neither form nor dataset set, it creates the form by
        // name and stores it in FConsulta.
        ClientDataSet();
        return FConsulta;
    }
    SetConsulta(nFraMemoAnnotation::CriarConsulta(this, FConsultaClass, FClientDataSet, true));
    return FConsulta;
}

void TnFraCtrlNDMemoAnnotation::SetConsulta(TnFrmConsulta* Value) {
    nFraMemoAnnotation::TrocarConsulta(this, FConsulta, Value);
}

void TnFraCtrlNDMemoAnnotation::SetFieldLookup(TField* Value) {
    if (FFieldLookupCanFree && FFieldLookup != Value) {
        delete FFieldLookup;
    }
    FFieldLookupCanFree = false;
    FFieldLookup = Value;
}

void TnFraCtrlNDMemoAnnotation::Notification(TComponent* AComponent, TOperation Operation) {
    TnFraCtrlNDMemo::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FConsulta) {
        FConsulta = nullptr;
    }
    if (AComponent == FClientDataSet) {
        FClientDataSet = nullptr;
        // The lookup key fields belong to the dataset that is going, so the lists must not outlive
        // it.
        if (FChaves != nullptr) {
            FChaves->Limpar();
        }
    }
}

void TnFraCtrlNDMemoAnnotation::CriarListasCampos() {
    // The lookup fields are taken again on every use: a dataset opened again has new fields.
    FChaves->Limpar();
    FChaves->Construir([this] { return ClientDataSet(); });
}

QString TnFraCtrlNDMemoAnnotation::MontarFiltro(TParams* ASalvar, bool& ASalvou) {
    CriarListasCampos();
    return FChaves->MontarFiltro(Consulta(), ASalvar, ASalvou);
}

void TnFraCtrlNDMemoAnnotation::nSpeedButtonClick(TObject*) {
    if (Visible() && nMemo->CanFocus()) {
        nMemo->SetFocus();
    }
    TParams Salvos;
    bool Salvou = false;
    TnFrmConsulta* C = nullptr;
    // Undoes the search on every way out, exceptions included. Salvou is a reference, so
    // parameters saved by MontarFiltro are put back even if it raises later. The form is read from
    // FConsulta at that moment because Notification may have cleared it. Salvos is declared before
    // Volta and so is still alive when this destructor runs.
    struct TVolta {
        TnFraCtrlNDMemoAnnotation* F;
        TParams& Salvos;
        bool& Salvou;
        bool Padrao = false;
        ~TVolta() {
            TnFrmConsulta* C = F->FConsulta;
            if (Padrao && C != nullptr) {
                C->RetornarAoPadrao();
            }
            if (Salvou && C != nullptr) {
                if (TParams* P = TnDataSetHelper::GetParams(C->ClientDataSet())) {
                    P->AssignValues(&Salvos);
                }
            }
        }
    } Volta{this, Salvos, Salvou};
    const QString Filtro = MontarFiltro(&Salvos, Salvou);
    C = Consulta();
    // Set only now: an error while building the filter leaves the form unchanged, with nothing to
    // reset.
    Volta.Padrao = true;
    C->SetarFiltroPadrao(Filtro, true);
    C->SetOrigem(toLookup);
    const bool Ok = nFraMemoAnnotation::MostrarConsulta(C, FieldDefinicaoValido()->LinkLookupMultiSelecao());
    // Runs before Volta's destructor, so the chosen record is read while this search's filter and
    // parameters still stand.
    RetornarConsulta(Ok);
}

void TnFraCtrlNDMemoAnnotation::RetornarConsulta(bool AOk) {
    if (!AOk) {
        return;
    }
    // Read before the siblings are filled: without lookup keys this raises, and the siblings then
    // keep their texts.
    const QString Texto = FChaves->TextoEscolhido(ClientDataSet());
    FChaves->PreencherChaves();
    nFraMemoAnnotation::InserirNoCursor(nMemo, Texto);
}

void TnFraCtrlNDMemoAnnotation::FrameResize() {
    if (nMemo == nullptr || nSpeedButton == nullptr) {
        TnFraCtrlNDMemo::FrameResize();
        return;
    }
    if (nBtnClique->Visible()) {
        nMemo->SetWidth(std::max<Integer>(0, Width() - nMemo->Left() - nBtnClique->Width() - 1));
        nBtnClique->SetLeft(nMemo->Left() + nMemo->Width());
    } else {
        // With Width 300, the memo at 56 and a button 21 wide, the memo gets 300 - 56 - 21 - 4 =
        // 219 and the button starts at 276. When nBtnClique is visible the room is reserved for it
        // instead, and nSpeedButton is not moved.
        nMemo->SetWidth(std::max<Integer>(0, Width() - nMemo->Left() - nSpeedButton->Width() - 4));
        nSpeedButton->SetLeft(nMemo->Left() + nMemo->Width() + 1);
    }
}

void TnFraCtrlNDMemoAnnotation::nMemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift) {
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && nSpeedButton->Enabled()) {
        // Key is a reference: zeroing it keeps the memo from also moving the caret, and
        // ControlKeyDown below receives 0.
        Key = 0;
        nSpeedButton->Click();
    }
    ControlKeyDown(Sender, Key, Shift);
}
