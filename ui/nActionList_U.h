#pragma once
// The framework's actions: every command of a form is a TnAction in a TnActionList. An action
// tests the user's right before it runs (the list asks its owner through OnPegarDireito and
// leaves a refusal to OnExecuteSemDireito), asks its confirmation question, writes its run to
// the timing log and, with LogarDB, reports it as an activity event. Its Hash is the identity
// that rights, menus and notices key on.
//
//   auto* Lista = new TnActionList(Form);
//   Lista->OnPegarDireito = MakeEvent(Form, &TfrmMenu::PegarDireito);
//   auto* Gravar = new TnAction(Form);
//   Gravar->SetName("actGravar");
//   Gravar->SetActionList(Lista);
//   Gravar->Confirmacao()->SetMensagem("Deseja gravar?");
//   Gravar->OnExecute = MakeEvent(Form, &TfrmMenu::GravarExecute);
//   Gravar->Execute();          // asks the right, then the question, then runs
//
// Rights (16 bits): 0 not yet known, 1 when nobody answers, up to 2 denied, 3 and above allowed,
// 56 the full right (rights not controlled).
#include <QString>
#include <memory>

#include "core/nExpressoes_U.h"
#include "core/nTipos.h"
#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/ActnList.h"

class TnAction;
class TnActionList;

TARNEX_ENUM(TTipoAbertura, taCadastro, taConsulta)
TARNEX_ENUM(TTipoAcaoCloud, apNone, apPrincipal, apSecundaria)

namespace nActionList_U {
// Set by the main-menu form while it runs the command-line automation; actions then ask no
// confirmation. Main thread only.
inline bool EmAutoExecucao = false;

// The rights an action may read.
inline constexpr Word DireitoDesconhecido = 0;
inline constexpr Word DireitoSemResposta = 1;
inline constexpr Word DireitoMaximoNegado = 2;
inline constexpr Word DireitoTotal = 56;
}  // namespace nActionList_U

// Sender (the list), the action's name; the action's hash.
using TOnGerarHash = TEvent<Int64(TObject* Sender, const QString& AStr)>;
// Sender (the list), the action, its right (1 on entry).
using TOnPegarDireito = TEvent<void(TObject* Sender, TnAction* AAction, Word& ADireito)>;
// Sender (the list), the action that was refused.
using TOnExecuteSemDireito = TEvent<void(TObject* Sender, TnAction* AAction)>;

// The standard CRC-32 (zlib's) of a text fed as 7-bit ASCII ("?" for any other character).
class TnHashCRC32 : public TObject {
public:
    TnHashCRC32() = default;
    const char* ClassName() const override { return "TnHashCRC32"; }
    Cardinal HashValue(const QString& ATexto) const;
};

// The confirmation question of an action: an empty (or blank) message asks nothing.
class TnActionConfirmacao : public TComponent {
    TARNEX_CLASS(TnActionConfirmacao, TComponent)
public:
    explicit TnActionConfirmacao(TComponent* AOwner = nullptr);

    const QString& Mensagem() const { return FMensagem; }
    void SetMensagem(const QString& Value) { FMensagem = Value; }
    TMsgDlgType Tipo() const { return FTipo; }
    void SetTipo(TMsgDlgType Value) { FTipo = Value; }
    TnDefaultConfirmacaoValue RespostaDefault() const { return FRespostaDefault; }
    void SetRespostaDefault(TnDefaultConfirmacaoValue Value) { FRespostaDefault = Value; }

    // From another confirmation: the three properties.
    void Assign(TPersistent* Source) override;

private:
    QString FMensagem;
    TMsgDlgType FTipo = mtConfirmation;
    TnDefaultConfirmacaoValue FRespostaDefault = dfcSim;
};

class TnAction : public TAction, public InAction {
    TARNEX_CLASS(TnAction, TAction)
public:
    explicit TnAction(TComponent* AOwner = nullptr);
    ~TnAction() override;

    // The component's name (InAction's too).
    const QString& Name() const override { return TAction::Name(); }
    // -1: no routine action.
    Integer TipoRotina() const override { return -1; }

    // The action properties of any TCustomAction (Caption, Checked, Enabled, HelpContext, Hint,
    // ImageIndex, ShortCut, Visible, OnExecute, OnUpdate, OnHint), then, from a TnAction, the
    // menu data, Hash, ControlaDireito, DadoAdicional, LogarDB and the mega-menu data.
    void Assign(TPersistent* Source) override;

    // Confirmation, timing log, activity events and right, in this order; False when the right
    // is missing (the list's OnExecuteSemDireito fired) or nothing ran, True when the question
    // was refused. An exception of the handler passes to the caller.
    bool Execute() override;

    // "{}" here.
    virtual QString ToJsonString() const;
    // The stored Hash, computed once from the name through the list (OnGerarHash, else the
    // CRC-32 of the name); 0 for a nameless or list-less action without a preset hash.
    Int64 GerarHash() override;

    // The cached right, asked when unknown and at every read in the cloud modes.
    Word GetDireito() override;
    Word Direito() { return GetDireito(); }
    bool ControlaDireito() const { return FControlaDireito; }
    // The cached right becomes unknown when on, the full right when off.
    void SetControlaDireito(bool Value);

    // The name without its first three characters (the "act" prefix, whatever they are).
    QString ExtrairClasseNomeInterno() const;
    // The list as a TnActionList (nullptr outside one or in a plain action list).
    TnActionList* nActionList() const;

    // Owned.
    TnExpressoes* Expressoes() const { return FExpressoes.get(); }
    TnActionConfirmacao* Confirmacao() const { return FConfirmacao; }

    bool LogarDB() const { return FLogarDB; }
    void SetLogarDB(bool Value) { FLogarDB = Value; }
    bool CriarHTTP() const { return FCriarHTTP; }
    void SetCriarHTTP(bool Value) { FCriarHTTP = Value; }
    TTipoAbertura TipoAbertura() const { return FTipoAbertura; }
    void SetTipoAbertura(TTipoAbertura Value) { FTipoAbertura = Value; }
    const QString& ConsultaCadastro() const { return FConsultaCadastro; }
    void SetConsultaCadastro(const QString& Value) { FConsultaCadastro = Value; }
    bool InDropDown() const { return FInDropDown; }
    void SetInDropDown(bool Value) { FInDropDown = Value; }
    const QString& ClassAreaTrabalho() const { return FClassAreaTrabalho; }
    void SetClassAreaTrabalho(const QString& Value) { FClassAreaTrabalho = Value; }
    const QString& ClassWizard() const { return FClassWizard; }
    void SetClassWizard(const QString& Value) { FClassWizard = Value; }
    bool ExibirToolbar() const { return FExibirToolbar; }
    void SetExibirToolbar(bool Value) { FExibirToolbar = Value; }
    const QString& ResultFile() const { return FResultFile; }
    void SetResultFile(const QString& Value) { FResultFile = Value; }
    TTipoAcaoCloud TipoAcaoCloud() const { return FTipoAcaoCloud; }
    void SetTipoAcaoCloud(TTipoAcaoCloud Value) { FTipoAcaoCloud = Value; }
    const QString& CaminhoMegaMenu() const { return FCaminhoMegaMenu; }
    void SetCaminhoMegaMenu(const QString& Value) { FCaminhoMegaMenu = Value; }
    Integer IndiceMegaMenu() const { return FIndiceMegaMenu; }
    void SetIndiceMegaMenu(Integer Value) { FIndiceMegaMenu = Value; }
    const QString& CaptionMegaMenu() const { return FCaptionMegaMenu; }
    void SetCaptionMegaMenu(const QString& Value) { FCaptionMegaMenu = Value; }
    bool ControlaDemanda() const { return FControlaDemanda; }
    void SetControlaDemanda(bool Value) { FControlaDemanda = Value; }
    Integer MenuIndex() const { return FMenuIndex; }
    void SetMenuIndex(Integer Value) { FMenuIndex = Value; }
    bool MenuSeparador() const { return FMenuSeparador; }
    void SetMenuSeparador(bool Value) { FMenuSeparador = Value; }
    // ";"-separated selection items checked before the action opens its form.
    const QString& VerificaSelecao() const override { return FVerificaSelecao; }
    void SetVerificaSelecao(const QString& Value) { FVerificaSelecao = Value; }
    bool CriarMenu() const { return FCriarMenu; }
    void SetCriarMenu(bool Value) { FCriarMenu = Value; }
    Int64 Hash() const { return FHash; }
    void SetHash(Int64 Value) { FHash = Value; }
    const QString& DadoAdicional() const { return FDadoAdicional; }
    void SetDadoAdicional(const QString& Value) { FDadoAdicional = Value; }
    TnCaptchaTipo QuebraCaptcha() const { return FQuebraCaptcha; }
    void SetQuebraCaptcha(TnCaptchaTipo Value) { FQuebraCaptcha = Value; }

protected:
    // Sets the cached right directly (the mirrored action takes its source's).
    void DefinirDireito(Word Value) { FDireito = Value; }

private:
    bool FLogarDB = false;
    bool FCriarHTTP = false;
    TTipoAbertura FTipoAbertura = taCadastro;
    QString FConsultaCadastro;
    std::unique_ptr<TnExpressoes> FExpressoes;
    bool FInDropDown = false;
    QString FClassAreaTrabalho;
    QString FClassWizard;
    bool FExibirToolbar = true;
    TnActionConfirmacao* FConfirmacao = nullptr;  // owned as a component
    QString FResultFile;
    TTipoAcaoCloud FTipoAcaoCloud = apNone;
    QString FCaminhoMegaMenu;
    Integer FIndiceMegaMenu = 0;
    QString FCaptionMegaMenu;
    bool FControlaDemanda = false;
    Word FDireito = 0;
    Integer FMenuIndex = 0;
    bool FMenuSeparador = false;
    QString FVerificaSelecao;
    bool FCriarMenu = true;
    Int64 FHash = 0;
    bool FControlaDireito = true;
    QString FDadoAdicional;
    TnCaptchaTipo FQuebraCaptcha = ncptNenhum;
};

// An action that runs a user routine file.
class TnActionPower : public TnAction {
    TARNEX_CLASS(TnActionPower, TnAction)
public:
    explicit TnActionPower(TComponent* AOwner = nullptr);

    // TnAction's copy, then NomeArquivo, CaptionName and Tipo from a TnActionPower.
    void Assign(TPersistent* Source) override;

    const QString& CaptionName() const { return FCaptionName; }
    void SetCaptionName(const QString& Value) { FCaptionName = Value; }
    const QString& NomeArquivo() const { return FNomeArquivo; }
    void SetNomeArquivo(const QString& Value) { FNomeArquivo = Value; }
    // 0 report definitions, 1 spreadsheets, 3 report sequences, 4 reports of the second kind,
    // 5 no file, 6 report sequences of the second kind, 255 a routine class from a plug-in.
    Byte Tipo() const { return FTipo; }
    void SetTipo(Byte Value) { FTipo = Value; }
    Integer TipoRotina() const override { return FTipo; }
    // Checksum of the file (not streamed).
    Cardinal HashArquivo() const { return FHashArquivo; }
    void SetHashArquivo(Cardinal Value) { FHashArquivo = Value; }

private:
    QString FCaptionName;
    QString FNomeArquivo;
    Byte FTipo = 0;
    Cardinal FHashArquivo = 0;
};

// An action that mirrors an action of another list: its shortcut and right, and its run (the
// source's OnExecute with the source as sender, while the source is alive and enabled).
class TnActionReplicada : public TnAction {
    TARNEX_CLASS(TnActionReplicada, TnAction)
public:
    explicit TnActionReplicada(TComponent* AOwner = nullptr);
    // Joins AOwner's list (AOwner owns it) and mirrors AOriginalAction.
    TnActionReplicada(TActionList* AOwner, TCustomAction* AOriginalAction);
    ~TnActionReplicada() override;

    static TnActionReplicada* CreateNew(TActionList* AOwner, TCustomAction* AOriginalAction);

    // nullptr once the source is freed.
    TCustomAction* OriginalAction() const { return FOriginalAction; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ExecutarOriginal(TObject* Sender);
    TCustomAction* FOriginalAction = nullptr;
};

class TnActionList : public TActionList {
    TARNEX_CLASS(TnActionList, TActionList)
public:
    explicit TnActionList(TComponent* AOwner = nullptr);
    ~TnActionList() override;

    // The first action whose name equals ANome ignoring case; nullptr when none.
    TContainedAction* FindAction(const QString& ANome) const;
    // The indexes, in list order, of the actions whose names match the Like pattern ANome.
    TnIntegerArray FindActions(const QString& ANome) const;

    // The first action's Enabled (True for an empty list); setting reaches every action.
    bool Enabled() const;
    void SetEnabled(bool Value);

    // The hasher, created by the first hash computed without OnGerarHash; nullptr before.
    TnHashCRC32* HashComp() const { return FHashComp.get(); }
    // HashComp, created when missing.
    TnHashCRC32& PegarHashComp();

    TOnGerarHash OnGerarHash;
    TOnPegarDireito OnPegarDireito;
    TOnExecuteSemDireito OnExecuteSemDireito;

private:
    std::unique_ptr<TnHashCRC32> FHashComp;
};

namespace nActionList_U {
// The program's main action list: the main-menu form sets its own; nullptr until then and once
// that list is freed.
TnActionList* ListaAcoesPrincipal();
void DefinirListaAcoesPrincipal(TnActionList* AActionList);
// The action of the main action list with that name (case ignored); nullptr without the list or
// such a TnAction.
TnAction* MainAction(const QString& ANome);
}  // namespace nActionList_U
