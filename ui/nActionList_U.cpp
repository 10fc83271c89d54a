/*
 * Implements actions that gate a command before running it: the confirmation question comes first,
 * then the right is tested, then the handler runs, bracketed by timing entries and optional
 * activity events. The right and the hash are cached in the action and obtained through the list
 * that holds it, so an action needs its list, with the handlers set, before either is read. A
 * mirrored action passes the same gate under its own settings and then calls its source's handler.
 * One list can be registered, without being owned, as the main one for lookups by name.
 */
#include "ui/nActionList_U.h"

#include <zlib.h>

#include <QByteArray>
#include <QStringList>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Like.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMessageEvento_U.h"
#include "platform/rtl/StrUtils.h"

// --- TnHashCRC32 --------------------------------------------------------------------------------------

Cardinal TnHashCRC32::HashValue(const QString& ATexto) const {
    QByteArray Bytes;
    Bytes.reserve(ATexto.size());
    for (const QChar C : ATexto) {
        Bytes.append(C.unicode() < 0x80 ? static_cast<char>(C.unicode()) : '?');
    }
    // With Z_NULL crc32 returns its start value; an empty text therefore yields 0, the value
    // GerarHash treats as not yet computed.
    uLong Crc = crc32(0L, Z_NULL, 0);
    Crc = crc32(Crc, reinterpret_cast<const Bytef*>(Bytes.constData()), static_cast<uInt>(Bytes.size()));
    return static_cast<Cardinal>(Crc);
}

// --- TnActionConfirmacao ------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnActionConfirmacao) {
    P.String("Mensagem", &TnActionConfirmacao::Mensagem, &TnActionConfirmacao::SetMensagem);
    P.Enum("Tipo", &TnActionConfirmacao::Tipo, &TnActionConfirmacao::SetTipo).Default(mtConfirmation);
    P.Enum("RespostaDefault", &TnActionConfirmacao::RespostaDefault, &TnActionConfirmacao::SetRespostaDefault)
        .Default(dfcSim);
}

TnActionConfirmacao::TnActionConfirmacao(TComponent* AOwner) : TComponent(AOwner) {}

void TnActionConfirmacao::Assign(TPersistent* Source) {
    if (auto* Outra = dynamic_cast<TnActionConfirmacao*>(Source)) {
        FMensagem = Outra->FMensagem;
        FTipo = Outra->FTipo;
        FRespostaDefault = Outra->FRespostaDefault;
        return;
    }
    inherited::Assign(Source);
}

// --- TnAction -----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnAction) {
    P.Boolean("LogarDB", &TnAction::LogarDB, &TnAction::SetLogarDB).Default(false);
    P.Boolean("CriarHTTP", &TnAction::CriarHTTP, &TnAction::SetCriarHTTP).Default(false);
    P.Enum("TipoAbertura", &TnAction::TipoAbertura, &TnAction::SetTipoAbertura);
    P.String("ConsultaCadastro", &TnAction::ConsultaCadastro, &TnAction::SetConsultaCadastro);
    P.Object("Expressoes", &TnAction::Expressoes);
    P.Boolean("InDropDown", &TnAction::InDropDown, &TnAction::SetInDropDown).Default(false);
    P.String("ClassAreaTrabalho", &TnAction::ClassAreaTrabalho, &TnAction::SetClassAreaTrabalho);
    P.String("ClassWizard", &TnAction::ClassWizard, &TnAction::SetClassWizard);
    P.Boolean("ExibirToolbar", &TnAction::ExibirToolbar, &TnAction::SetExibirToolbar).Default(true);
    P.Object("Confirmacao", &TnAction::Confirmacao);
    P.String("ResultFile", &TnAction::ResultFile, &TnAction::SetResultFile);
    P.Enum("TipoAcaoCloud", &TnAction::TipoAcaoCloud, &TnAction::SetTipoAcaoCloud).Default(apNone);
    P.String("CaminhoMegaMenu", &TnAction::CaminhoMegaMenu, &TnAction::SetCaminhoMegaMenu);
    P.Integer("IndiceMegaMenu", &TnAction::IndiceMegaMenu, &TnAction::SetIndiceMegaMenu);
    P.String("CaptionMegaMenu", &TnAction::CaptionMegaMenu, &TnAction::SetCaptionMegaMenu);
    P.Boolean("ControlaDemanda", &TnAction::ControlaDemanda, &TnAction::SetControlaDemanda).Default(false);
    P.Integer("MenuIndex", &TnAction::MenuIndex, &TnAction::SetMenuIndex).Default(0);
    P.Boolean("MenuSeparador", &TnAction::MenuSeparador, &TnAction::SetMenuSeparador).Default(false);
    P.String("VerificaSelecao", &TnAction::VerificaSelecao, &TnAction::SetVerificaSelecao);
    P.Boolean("CriarMenu", &TnAction::CriarMenu, &TnAction::SetCriarMenu).Default(true);
    P.Int64("Hash", &TnAction::Hash, &TnAction::SetHash).Default(0);
    P.Boolean("ControlaDireito", &TnAction::ControlaDireito, &TnAction::SetControlaDireito).Default(true);
    P.String("DadoAdicional", &TnAction::DadoAdicional, &TnAction::SetDadoAdicional);
    P.Enum("QuebraCaptcha", &TnAction::QuebraCaptcha, &TnAction::SetQuebraCaptcha).Default(ncptNenhum);
}

TnAction::TnAction(TComponent* AOwner) : TAction(AOwner), FExpressoes(std::make_unique<TnExpressoes>()) {
    FExpressoes->Owner = this;
    FConfirmacao = new TnActionConfirmacao(this);
    FConfirmacao->SetName(QStringLiteral("Confirmacao"));
}

TnAction::~TnAction() = default;

void TnAction::Assign(TPersistent* Source) {
    auto* Origem = dynamic_cast<TCustomAction*>(Source);
    if (Origem == nullptr) {
        inherited::Assign(Source);
        return;
    }
    SetCaption(Origem->Caption());
    SetChecked(Origem->Checked());
    SetEnabled(Origem->Enabled());
    SetHelpContext(Origem->HelpContext());
    SetHint(Origem->Hint());
    SetImageIndex(Origem->ImageIndex());
    SetShortCut(Origem->ShortCut());
    SetVisible(Origem->Visible());
    OnExecute = Origem->OnExecute;
    OnUpdate = Origem->OnUpdate;
    OnHint = Origem->OnHint;
    if (auto* Outra = dynamic_cast<TnAction*>(Source)) {
        // The confirmation, the expressions and the class names are not among the copied data and
        // keep this action's values.
        FMenuIndex = Outra->FMenuIndex;
        FMenuSeparador = Outra->FMenuSeparador;
        FVerificaSelecao = Outra->FVerificaSelecao;
        FCriarMenu = Outra->FCriarMenu;
        FCriarHTTP = Outra->FCriarHTTP;
        FHash = Outra->FHash;
        // The setter also resets the cached right, so with control on this action asks its own
        // list instead of taking over the source's answer.
        SetControlaDireito(Outra->FControlaDireito);
        FDadoAdicional = Outra->FDadoAdicional;
        FLogarDB = Outra->FLogarDB;
        FCaptionMegaMenu = Outra->FCaptionMegaMenu;
        FCaminhoMegaMenu = Outra->FCaminhoMegaMenu;
        FIndiceMegaMenu = Outra->FIndiceMegaMenu;
    }
}

bool TnAction::Execute() {
    nUtilMessageEvento_U::NotificarAcaoExecutada();
    const QString& Mensagem = FConfirmacao->Mensagem();
    // In the cloud, during automation or without a prompt function the question is skipped and the
    // action goes on as if confirmed.
    if (!rtl::Trim(Mensagem).isEmpty() && !nUtil::EhCloud() && !nActionList_U::EmAutoExecucao &&
        nUtil::PerguntarProc.Atribuido()) {
        // Answers are indexes into the button list: 0 is Sim, 1 is Não. Any answer but 0 cancels,
        // with no timing entry and no activity event; the true returned then does not mean that
        // the handler ran.
        const Integer Padrao = FConfirmacao->RespostaDefault() == dfcNao ? 1 : 0;
        const Integer Resposta =
            nUtil::PerguntarProc(Mensagem, FConfirmacao->Tipo(),
                                 QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}, 0, Padrao, 1);
        if (Resposta != 0) {
            return true;
        }
    }

    // Started after the question, so the time the user takes to answer is not measured.
    TnTempo Tempo;
    nUtil::IniciarTempo(Tempo);
    nUtil::LogarTempo(Owner(), QStringLiteral("AE: ") + Name() + QStringLiteral(": ") + Caption());
    if (FLogarDB) {
        // The true flag opens the event and the later calls with false close it, passing 0 after
        // an exception and 1 otherwise, a missing right included.
        nUtil::NotificarEvento(this, true, 0, QString(), nUtil::teAcao, 0);
    }

    bool Resultado = false;
    try {
        // With control off the right is not even read. Otherwise 0 to 2 are refused and 3 upwards
        // run; without a TnActionList a refusal only shows as a false result.
        if (!FControlaDireito) {
            Resultado = inherited::Execute();
        } else if (GetDireito() <= nActionList_U::DireitoMaximoNegado) {
            if (TnActionList* Lista = nActionList()) {
                Lista->OnExecuteSemDireito(Lista, this);
            }
        } else {
            Resultado = inherited::Execute();
        }
    } catch (...) {
        // Closes the event opened above before the exception goes on; the closing timing entry is
        // not written on this path.
        if (FLogarDB) {
            nUtil::NotificarEvento(this, false, 0, QString(), nUtil::teAcao, 0);
        }
        throw;
    }

    if (FLogarDB) {
        nUtil::NotificarEvento(this, false, 1, QString(), nUtil::teAcao, 0);
    }
    if (Owner() != nullptr) {
        nUtil::LogarTempo(Owner(), QStringLiteral("AE. ") + Name() + QStringLiteral(": ") + Caption() + u' ' +
                                       nUtil::TempoDecorrido(Tempo));
    }
    return Resultado;
}

QString TnAction::ToJsonString() const {
    return QStringLiteral("{}");
}

Int64 TnAction::GerarHash() {
    // 0 doubles as not yet computed: a preset Hash wins, and a nameless or list-less action stays
    // at 0 and tries again on the next call. Once computed, the hash survives a later change of
    // name.
    if (FHash == 0 && !Name().isEmpty()) {
        if (TnActionList* Lista = nActionList()) {
            if (Lista->OnGerarHash.Assigned()) {
                FHash = Lista->OnGerarHash(Lista, Name());
            } else {
                FHash = static_cast<Int64>(Lista->PegarHashComp().HashValue(Name()));
            }
        }
    }
    return FHash;
}

Word TnAction::GetDireito() {
    if (FDireito == nActionList_U::DireitoDesconhecido || nUtil::EhCloudSemTela() ||
        nUtil::EhCloudComTela()) {
        if (FControlaDireito) {
            // The 1 is written before asking, and the handler receives the cached field itself by
            // reference. If nobody answers, the 1 stays as a denial and, outside the cloud modes,
            // is not asked again; reading the right before the action has its list therefore
            // blocks it until the cache is reset, as SetControlaDireito does.
            FDireito = nActionList_U::DireitoSemResposta;
            if (TnActionList* Lista = nActionList()) {
                Lista->OnPegarDireito(Lista, this, FDireito);
            }
        } else {
            FDireito = nActionList_U::DireitoTotal;
        }
    }
    return FDireito;
}

// This also forces a new request: passing true again forgets the cached right.
void TnAction::SetControlaDireito(bool Value) {
    FControlaDireito = Value;
    FDireito = Value ? nActionList_U::DireitoDesconhecido : nActionList_U::DireitoTotal;
}

// "actGravar" gives "Gravar"; a name of three characters or fewer gives an empty string.
QString TnAction::ExtrairClasseNomeInterno() const {
    return Name().mid(3);
}

TnActionList* TnAction::nActionList() const {
    return dynamic_cast<TnActionList*>(ActionList());
}

// --- TnActionPower ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnActionPower) {
    P.String("CaptionName", &TnActionPower::CaptionName, &TnActionPower::SetCaptionName);
    P.String("NomeArquivo", &TnActionPower::NomeArquivo, &TnActionPower::SetNomeArquivo);
    P.Integer("Tipo", &TnActionPower::Tipo, &TnActionPower::SetTipo);
}

TnActionPower::TnActionPower(TComponent* AOwner) : TnAction(AOwner) {}

void TnActionPower::Assign(TPersistent* Source) {
    inherited::Assign(Source);
    if (auto* Outra = dynamic_cast<TnActionPower*>(Source)) {
        FNomeArquivo = Outra->FNomeArquivo;
        FCaptionName = Outra->FCaptionName;
        FTipo = Outra->FTipo;
    }
}

// --- TnActionReplicada --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnActionReplicada) {}

TnActionReplicada::TnActionReplicada(TComponent* AOwner) : TnAction(AOwner) {
    // The inherited Execute still does the question, right test and logging with this action's own
    // settings; only its last step is redirected to the source.
    OnExecute = MakeEvent(this, &TnActionReplicada::ExecutarOriginal);
}

TnActionReplicada::TnActionReplicada(TActionList* AOwner, TCustomAction* AOriginalAction)
    : TnActionReplicada(static_cast<TComponent*>(AOwner)) {
    if (AOwner != nullptr) {
        SetActionList(AOwner);
    }
    FOriginalAction = AOriginalAction;
    if (FOriginalAction != nullptr) {
        // Without this request the source could be freed unnoticed and leave FOriginalAction
        // dangling; Notification clears the pointer.
        FOriginalAction->FreeNotification(this);
        SetShortCut(FOriginalAction->ShortCut());
        if (auto* Fonte = dynamic_cast<TnAction*>(FOriginalAction)) {
            // Taken once: later changes to the source's right do not reach the mirror. If the
            // source's right is still unknown, this makes it ask its list now, so that list's
            // handler must already be set.
            DefinirDireito(Fonte->GetDireito());
        } else {
            // A plain action has no right to copy; the full one keeps the mirror, outside the
            // cloud modes, from asking its own list.
            DefinirDireito(nActionList_U::DireitoTotal);
        }
    }
}

TnActionReplicada::~TnActionReplicada() {
    // A source still alive must drop the registration, or it would later notify a freed mirror.
    if (FOriginalAction != nullptr) {
        FOriginalAction->RemoveFreeNotification(this);
        FOriginalAction = nullptr;
    }
}

TnActionReplicada* TnActionReplicada::CreateNew(TActionList* AOwner, TCustomAction* AOriginalAction) {
    return new TnActionReplicada(AOwner, AOriginalAction);
}

void TnActionReplicada::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FOriginalAction) {
        FOriginalAction = nullptr;
    }
}

// Fires the source's event rather than its Execute, so the source's own question, right test and
// log are bypassed; with a disabled source nothing happens.
void TnActionReplicada::ExecutarOriginal(TObject*) {
    if (FOriginalAction != nullptr && FOriginalAction->Enabled()) {
        FOriginalAction->OnExecute(FOriginalAction);
    }
}

// --- TnActionList -------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnActionList) {
    P.Event("OnGerarHash", &TnActionList::OnGerarHash);
    P.Event("OnPegarDireito", &TnActionList::OnPegarDireito);
    P.Event("OnExecuteSemDireito", &TnActionList::OnExecuteSemDireito);
    P.Boolean("Enabled", &TnActionList::Enabled, &TnActionList::SetEnabled).Stored(false);
}

namespace {
// Not owned; the destructor of the registered list clears it, so callers see nullptr rather than a
// freed list.
TnActionList* GListaPrincipal = nullptr;
}  // namespace

TnActionList::TnActionList(TComponent* AOwner) : TActionList(AOwner) {}

TnActionList::~TnActionList() {
    if (GListaPrincipal == this) {
        GListaPrincipal = nullptr;
    }
}

namespace nActionList_U {

TnActionList* ListaAcoesPrincipal() {
    return GListaPrincipal;
}

void DefinirListaAcoesPrincipal(TnActionList* AActionList) {
    GListaPrincipal = AActionList;
}

TnAction* MainAction(const QString& ANome) {
    return GListaPrincipal != nullptr ? dynamic_cast<TnAction*>(GListaPrincipal->FindAction(ANome)) : nullptr;
}

}  // namespace nActionList_U

TContainedAction* TnActionList::FindAction(const QString& ANome) const {
    for (int I = 0; I < ActionCount(); ++I) {
        TContainedAction* Acao = Actions(I);
        if (rtl::SameText(Acao->Name(), ANome)) {
            return Acao;
        }
    }
    return nullptr;
}

TnIntegerArray TnActionList::FindActions(const QString& ANome) const {
    TnIntegerArray Resultado;
    for (int I = 0; I < ActionCount(); ++I) {
        if (nUtil::Like(Actions(I)->Name(), ANome)) {
            Resultado.append(I);
        }
    }
    return Resultado;
}

bool TnActionList::Enabled() const {
    if (ActionCount() == 0) {
        return true;
    }
    // Only the first action is looked at, so a mixed list reads as that one does; a first action
    // that is not a TCustomAction counts as enabled.
    const auto* Primeira = dynamic_cast<const TCustomAction*>(Actions(0));
    return Primeira == nullptr || Primeira->Enabled();
}

// Individual states are not remembered: switching the list off and on again also enables actions
// that were disabled before.
void TnActionList::SetEnabled(bool Value) {
    for (int I = 0; I < ActionCount(); ++I) {
        if (auto* Acao = dynamic_cast<TCustomAction*>(Actions(I))) {
            Acao->SetEnabled(Value);
        }
    }
}

TnHashCRC32& TnActionList::PegarHashComp() {
    if (!FHashComp) {
        FHashComp = std::make_unique<TnHashCRC32>();
    }
    return *FHashComp;
}
