/*
 * Measures in milliseconds how long the program is used, per pair of company and activity.
 * Application events, or a one-second timer when the idle limit is zero, call Contar, which keeps
 * one open interval between FTempoAnterior and FTempoAtual. When the interval closes, Acumular
 * adds it to the entry of the active form in FTempoItems, a sorted list keyed by MontarChave.
 * DoGravarTempo hands the manager to the host's handler, which does the recording. The menu
 * actions switch between the two ways of counting and stop it.
 */
#include "users/nGerenteTempo_U.h"

#include <QEvent>

#include "core/nTimer_U.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMessageEvento_U.h"
#include "data/datasets/nDM_U.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nSelecao_U.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/db/Params.h"
#include "platform/os/Process.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "ui/nCheckBox_U.h"
#include "ui/nFrm_U.h"
#include "ui/nUtilList.h"
#include "users/nFrmDlgCfgControleTempo_U.h"
#include "users/nFrmTempo_U.h"

TARNEX_IMPLEMENT_CLASS(TnGerenteTempo) {}

namespace {
const QString NomeEvento = QStringLiteral("TnGerenteTempo");
const QString SecaoJanela = QStringLiteral("TnFrmTempo");
TnGerenteTempo::TFormAtivo FormAtivo;

// The host's function wins; while none is set, the screen's active form is used. The setting is
// shared by all managers.
TCustomForm* PegarFormAtivo() { return FormAtivo ? FormAtivo() : nUtilForm::FormAtivoTela(); }
}  // namespace

void TnGerenteTempo::DefinirFormAtivo(TFormAtivo AFormAtivo) { FormAtivo = std::move(AFormAtivo); }

TnGerenteTempo::TnGerenteTempo(TComponent* AOwner) : TComponent(AOwner) {
    FTimer = new TnTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(1000);
    FTimer->SetOnTimer(MakeEvent(this, &TnGerenteTempo::TimerTempo));
    FCampoVerificar = QStringLiteral("CodigoEmpresa");
    RegistrarMensagens();
    FUltimaGravacao = rtl::GetTickCount();
    Ffrm = new TnFrmTempo(nullptr);
    Ffrm->SetarInfos(0, 0, 0);
}

// The host's handler is called here once more, so whatever it uses must still be alive. The event
// registration is bound to this object and has to go before the object does.
TnGerenteTempo::~TnGerenteTempo() {
    try {
        Contar(false);
        DoGravarTempo();
    } catch (...) {
        // The recorder's error cannot leave a destructor.
    }
    nUtilMessageEvento_U::PegarUtilMessageEvento()->RemoverMessageEvento(NomeEvento, true);
    if (Ffrm != nullptr) {
        try {
            const auto Ini = nUtilArquivo::AbrirIniBase();
            Ini->WriteBool(SecaoJanela, QStringLiteral("Visible"), Ffrm->Visible());
            nUtilArquivo::GravarIni(*Ini);
        } catch (...) {
        }
        delete Ffrm;
    }
}

void TnGerenteTempo::RegistrarMensagens() {
    nUtilMessageEvento_U::PegarUtilMessageEvento()->AdicionarMessageEvento(
        NomeEvento, MakeEvent(this, &TnGerenteTempo::ApplicationEventsMessage));
}

// Zero means counting without an idle limit: no input may come, so the timer drives Contar. With
// any other limit the timer is off and only events count.
void TnGerenteTempo::SetTempoOcioso(Int64 Value) {
    FTempoOcioso = Value;
    FTimer->SetEnabled(Value == 0);
}

void TnGerenteTempo::SetOnGravarTempo(const TNotifyEvent& Value) {
    FOnGravarTempo = Value;
    if (!Value.Assigned()) {
        if (Ffrm != nullptr) {
            Ffrm->Hide();
        }
        return;
    }
    // The visibility saved by the destructor decides; when it cannot be read, the window is shown.
    bool Visivel = true;
    try {
        Visivel = nUtilArquivo::AbrirIniBase()->ReadBool(SecaoJanela, QStringLiteral("Visible"), true);
    } catch (...) {
    }
    if (Visivel) {
        Mostrartempodeusoatual(this);
    }
}

void TnGerenteTempo::Reiniciar(bool AGravarTempo) {
    Contar(false);
    if (AGravarTempo) {
        FUltimaGravacao = rtl::GetTickCount();
        FTempoAnterior = 0;
        FTempoAtual = 0;
        DoGravarTempo();
    }
    FOldActiveForm = nullptr;
    // An index of -1 makes the next Acumular build the key and search again, even if the active
    // form is the same.
    FListAtivIndex = -1;
    FAtividadeFixa = 0;
}

void TnGerenteTempo::Mostrartempodeusoatual(TObject* /*Sender*/) {
    if (Ffrm == nullptr) {
        Ffrm = new TnFrmTempo(nullptr);
    }
    if (!Ffrm->Visible()) {
        // The position is read before Show and applied again after it, so the window reappears
        // where it was.
        const Integer X = Ffrm->Left();
        const Integer Y = Ffrm->Top();
        Ffrm->Show();
        Ffrm->SetBounds(X, Y, Ffrm->Width(), Ffrm->Height());
        return;
    }
    Integer X = 100;
    Integer Y = 100;
    // A window already visible is moved instead: with a client area of 1000 x 700 and a window of
    // 200 x 100 it goes to 600, 500.
    if (TCustomForm* Principal = rtl::Application().MainForm()) {
        X = Principal->ClientWidth() - 2 * Ffrm->Width();
        Y = Principal->ClientHeight() - 2 * Ffrm->Height();
    }
    Ffrm->SetBounds(X, Y, Ffrm->Width(), Ffrm->Height());
}

void TnGerenteTempo::Marcar(TObject* Sender) {
    if (auto* Acao = dynamic_cast<TCustomAction*>(Sender)) {
        Acao->SetChecked(true);
    }
}

void TnGerenteTempo::Automatico(TObject* Sender) {
    Marcar(Sender);
    // -1 means that ContarSempre has saved no limit yet, so the current one stays.
    if (FOldTempoOcioso != -1) {
        SetTempoOcioso(FOldTempoOcioso);
    }
    RegistrarMensagens();
    FAtividadeFixa = 0;
}

void TnGerenteTempo::PararContagem(TObject* Sender) {
    Marcar(Sender);
    Reiniciar(false);
    if (FOldTempoOcioso != -1) {
        SetTempoOcioso(FOldTempoOcioso);
    }
    nUtilMessageEvento_U::PegarUtilMessageEvento()->RemoverMessageEvento(NomeEvento, false);
    FAtividadeFixa = 0;
}

void TnGerenteTempo::ContaSempre(TObject* Sender) {
    ContarSempre(Sender);
    FAtividadeFixa = 0;
}

void TnGerenteTempo::ContaSempreConfigurado(TObject* Sender) {
    // Unlike ContaSempre, this leaves FAtividadeFixa as it is. Counting has already started when
    // the dialog opens.
    ContarSempre(Sender);
    auto* Gerente = nDMConexao_U::nDMConexao == nullptr
                        ? nullptr
                        : dynamic_cast<TnGerenteTempo*>(nDMConexao_U::nDMConexao->GerenteTempo);
    TnFrmDlgCfgControleTempo Dlg;
    Dlg.Executar(nullptr, Gerente);
    if (Dlg.nCheckBoxTela->Checked()) {
        Mostrartempodeusoatual(this);
    }
}

void TnGerenteTempo::ContarSempre(TObject* Sender) {
    Marcar(Sender);
    RegistrarMensagens();
    // Must come before SetTempoOcioso(0), which overwrites the limit that Automatico and
    // PararContagem put back.
    FOldTempoOcioso = FTempoOcioso;
    SetTempoOcioso(0);
}

void TnGerenteTempo::ApplicationEventsMessage(QObject* /*AReceptor*/, const QEvent* AEvento, bool& /*Handled*/) {
    // The dispatcher only passes input, executed actions and the deactivation: all count.
    nUtil::Logar(this, QStringLiteral("ApplicationEventsMessage: ") + QString::number(int(AEvento->type())));
    Contar(nUtilMessageEvento_U::EhDesativacao(AEvento));
}

void TnGerenteTempo::TimerTempo(TObject* /*Sender*/) { Contar(false); }

void TnGerenteTempo::Contar(bool AFim) {
    const Cardinal Agora = rtl::GetTickCount();
    // Zero marks that no interval is open; this call only starts one.
    if (FTempoAtual == 0) {
        FTempoAnterior = Agora;
        FTempoAtual = Agora;
        return;
    }
    // Only a window on screen needs its texts.
    if (FTempoItem != nullptr && Ffrm != nullptr && Ffrm->Visible()) {
        // Shows the stored total plus the open interval: 10000 stored and 4000 open give 14000.
        Ffrm->SetarInfos(FTempoItem->Empresa, FTempoItem->Atividade,
                         FTempoItem->Tempo + Cardinal(FTempoAtual - FTempoAnterior));
    }
    // The unsigned difference stays right when the tick counter wraps around to zero.
    const bool Gravar = Cardinal(Agora - FUltimaGravacao) > FTempoEvento;
    // Same form, within the limit and nothing due: the interval just grows, and nothing is added
    // to the list yet.
    if (FTempoOcioso != 0 && !Gravar && PegarFormAtivo() == FOldActiveForm &&
        Int64(Cardinal(Agora - FTempoAtual)) <= FTempoOcioso && !AFim) {
        FTempoAtual = Agora;
        return;
    }
    // Otherwise the interval ends at the last event, which drops the idle gap. With a limit of
    // 60000 and events at 1000, 5000 and 100000, the third adds 4000 and opens a new interval at
    // 100000.
    if (AFim || FTempoOcioso == 0) {
        FTempoAtual = Agora;
    }
    Acumular(Cardinal(FTempoAtual - FTempoAnterior));
    if (AFim) {
        FTempoAnterior = 0;
        FTempoAtual = 0;
    } else {
        FTempoAnterior = Agora;
        FTempoAtual = Agora;
    }
    if (Gravar) {
        // Set before the handler runs, so one that raises or leads back into Contar does not
        // trigger another recording at once.
        FUltimaGravacao = Agora;
        DoGravarTempo();
    }
}

void TnGerenteTempo::Acumular(Int64 AMilissegundos) {
    TCustomForm* Ativo = PegarFormAtivo();
    if (Ativo != FOldActiveForm || FListAtivIndex < 0 || FListAtivIndex >= TempoCount()) {
        // MontarChave reads FOldActiveForm, so it is set first.
        FOldActiveForm = Ativo;
        MontarChave();
        Integer Indice = 0;
        const TnTempoItem& Chave = *FKey;
        // The list is ordered by activity, then company, without duplicates. With (3,1) and (5,1)
        // as activity and company, the key (3,2) is not found and goes in at index 1.
        const bool Achou = nUtilList::BuscaBinaria(Indice, 0, TempoCount() - 1, [&](Integer Meio) -> Integer {
            const TnTempoItem& Item = *FTempoItems[std::size_t(Meio)];
            if (Item.Atividade != Chave.Atividade) {
                return Item.Atividade < Chave.Atividade ? -1 : 1;
            }
            return Item.Empresa < Chave.Empresa ? -1 : Item.Empresa == Chave.Empresa ? 0 : 1;
        });
        if (!Achou) {
            // The move leaves FKey empty, and MontarChave then allocates a new one; a key that was
            // found is reused.
            FTempoItems.insert(FTempoItems.begin() + Indice, std::move(FKey));
        }
        FListAtivIndex = Indice;
    }
    // The pointer stays valid when the vector grows, because each entry is allocated on its own.
    FTempoItem = FTempoItems[std::size_t(FListAtivIndex)].get();
    FTempoItem->Tempo += AMilissegundos;
}

// Company 0 and activity 0 are the fallback, kept for a form that is no TnFrm. With FTodos the
// company depends on FGlobal alone; without it, on whether the form's data module counts as global
// for FCampoVerificar.
void TnGerenteTempo::MontarChave() {
    if (!FKey) {
        FKey = std::make_unique<TnTempoItem>();
    }
    FKey->Empresa = 0;
    FKey->Atividade = 0;
    FKey->Tempo = 0;
    SmallInt EmpresaSelecao = 0;
    if (nDMConexao_U::nDMConexao != nullptr) {
        if (auto* Sel = dynamic_cast<TnDMSelecao*>(nDMConexao_U::nDMConexao->DMSelecao())) {
            if (Sel->nSelecao != nullptr && Sel->nSelecao->Params() != nullptr) {
                if (TParam* P = Sel->nSelecao->Params()->FindParam(QStringLiteral("CodigoEmpresa"))) {
                    try {
                        EmpresaSelecao = P->IsNull() ? 0 : SmallInt(P->AsInteger());
                    } catch (...) {
                    }
                }
            }
        }
    }
    if (FTodos && !FGlobal) {
        FKey->Empresa = EmpresaSelecao;
    }
    auto* Frm = dynamic_cast<TnFrm*>(FOldActiveForm);
    if (Frm == nullptr) {
        return;
    }
    if (auto* DM = dynamic_cast<TnDM*>(Frm->DM())) {
        if (!FTodos && !DM->ControleTempoEhGlobal(FCampoVerificar)) {
            FKey->Empresa = EmpresaSelecao;
        }
        if (DM->Action() != nullptr) {
            FKey->Atividade = PegarAtividade(DM);
        }
    } else {
        FKey->Atividade = PegarAtividade(nullptr);
    }
}

// A fixed activity comes before the data module's. The host is asked only while the module has
// none loaded, and the result is stored in the module.
SmallInt TnGerenteTempo::PegarAtividade(TnDM* ADM) {
    if (FAtividadeFixa != 0) {
        return FAtividadeFixa;
    }
    if (ADM == nullptr) {
        return 0;
    }
    SmallInt A = 0;
    try {
        A = ADM->Atividade();
        if (!ADM->AtivCarregada() && FOnPegarAtividade.Assigned()) {
            FOnPegarAtividade(this, ADM, A);
            ADM->SetAtividade(A);
        }
    } catch (...) {
        // The host's error: the value reached so far stands.
    }
    return A;
}

void TnGerenteTempo::DoGravarTempo() {
    if (FOnGravarTempo.Assigned()) {
        FOnGravarTempo(this);
    }
}
