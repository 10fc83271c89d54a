/*
 * Runs a routine, in the foreground or handed to a background executor, and shows its outcome on a
 * form that the routine's module creates for itself. CriarForm ties the two together, after which
 * the form's Executar action drives the module through AntesExecutareAbrirTransacao,
 * ExecutarExterno and DepoisExecutareFecharTransacao. A background run returns as JSON through
 * ReceberResultadoParalelo, which fills message views and datasets. Both sides share the count of
 * runs in flight: the form is blocked when a run starts and opened again once the count is back to
 * zero. The remaining code handles parameter files, parameter values stored as notices, and
 * automatic write-offs.
 */
#include "runners/nDMPower_U.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilAviso.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nUtilDicionario.h"
#include "forms/nFrmCadastro_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"
#include "runners/ControleBaixasAutomaticas_U.h"
#include "runners/nRunnersInicializacao.h"
#include "ui/nActionList_U.h"
#include "ui/nFrmProcessamento_U.h"
#include "ui/nListViewSerializer.h"
#include "ui/nTreeViewSerializer.h"
#include "users/nUtilAviso.h"

namespace {

// Not owned here. While it is null, ExecutarParalelo refuses to start.
TnExecutorParalelo* ExecutorParalelo = nullptr;

const QString FiltroParametros = QStringLiteral("Parametros(*.npr)|*.npr|Todos|*.*");

// A form of a TnFrm class owned by the application, made with the action; OnCreate run.
TCustomForm* NovoFormRotina(TClass AClasse, TComponent* AAcao) {
    // The factory call below passes only the owner, so the action travels through this pending
    // slot. The destructor empties it on every exit, so a failed creation cannot leave its action
    // to the next form.
    struct TPendente {
        explicit TPendente(TnAction* A) { nFrm_U::DefinirAcaoEmCriacao(A); }
        ~TPendente() { nFrm_U::DefinirAcaoEmCriacao(nullptr); }
    } Pendente(dynamic_cast<TnAction*>(AAcao));
    // The unique_ptr keeps ownership until the type is checked, so an object of a wrong class is
    // destroyed when the cast error is thrown.
    std::unique_ptr<TObject> Obj(AClasse->CreateInstance(&rtl::Application()));
    if (dynamic_cast<TnFrmVisPower*>(Obj.get()) == nullptr) {
        throw EInvalidCast(
            QStringLiteral("Tipo inválido: a classe %1 não é um TnFrmVisPower.").arg(AClasse->ClassName()));
    }
    auto* Form = static_cast<TnFrmVisPower*>(Obj.release());
    Form->AfterConstruction();
    return Form;
}

// A member holding JSON null counts as absent, so a result with "error": null is taken as a
// success.
bool Presente(const QJsonObject& O, const QString& Membro) {
    return O.contains(Membro) && !O.value(Membro).isNull();
}

// Strings come back without quotes, arrays and objects as compact JSON, and other values through
// QVariant: "abc" gives abc, {"a": 1} gives {"a":1}, true gives true.
QString TextoJson(const QJsonValue& V) {
    if (V.isString()) {
        return V.toString();
    }
    if (V.isArray()) {
        return QString::fromUtf8(QJsonDocument(V.toArray()).toJson(QJsonDocument::Compact));
    }
    if (V.isObject()) {
        return QString::fromUtf8(QJsonDocument(V.toObject()).toJson(QJsonDocument::Compact));
    }
    return V.toVariant().toString();
}

// A label of the field registry, else the name itself.
QString RotuloCampo(const QString& ANome) {
    if (TField* F = nUtilDicionario::FieldsClassInfo()->FindField(ANome)) {
        return F->DisplayLabel();
    }
    return ANome;
}

}  // namespace

// --- TnFrmVisPower --------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnFrmVisPower) {}

TnFrmVisPower::TnFrmVisPower(TComponent* AOwner, TnAction* _AAction) : TnFrmVisual(AOwner, _AAction) {
    // Lets the form see keys before the focused control does, which FormKeyDown relies on.
    SetKeyPreview(true);
    OnKeyDown = MakeEvent(this, &TnFrmVisPower::FormKeyDown);
    FActionExecutar = new TnAction(this);
    FActionExecutar->SetName(QStringLiteral("ActionExecutar"));
    FActionExecutar->SetActionList(nActionList());
    FActionExecutar->SetCaption(QStringLiteral("Executar"));
    FActionExecutar->SetHint(QStringLiteral("Executar"));
    FActionExecutar->SetImageIndex(48);
    FActionExecutar->SetShortCut(rtl::TextToShortCut(QStringLiteral("F9")));
    // The routine's right was checked when its menu action opened it.
    FActionExecutar->SetControlaDireito(false);
    FActionExecutar->OnExecute = MakeEvent(this, &TnFrmVisPower::ActionExecutarExecute);
    FActionExecutarParalelo = new TnAction(this);
    FActionExecutarParalelo->SetName(QStringLiteral("ActionExecutarParalelo"));
    FActionExecutarParalelo->SetActionList(nActionList());
    FActionExecutarParalelo->SetCaption(QStringLiteral("Executar em Paralelo"));
    FActionExecutarParalelo->SetHint(QStringLiteral("Executar o processo em Paralelo. "));
    FActionExecutarParalelo->SetImageIndex(48);
    FActionExecutarParalelo->SetControlaDireito(false);
    FActionExecutarParalelo->OnExecute = MakeEvent(this, &TnFrmVisPower::ActionExecutarParaleloExecute);
    FActFocoPai = new TnAction(this);
    FActFocoPai->SetName(QStringLiteral("ActFocoPai"));
    FActFocoPai->SetActionList(nActionList());
    FActFocoPai->SetCaption(QStringLiteral("ActFocoPai"));
    FActFocoPai->SetShortCut(rtl::TextToShortCut(QStringLiteral("Ctrl+D")));
    FActFocoPai->SetControlaDireito(false);
    FActFocoPai->OnExecute = [this](TObject*) { SetarFocoPrimeiro(); };
    FToolBtnExecutar = NovoBotao(QStringLiteral("ToolBtnExecutar"), FActionExecutar, false);
}

TnFrmVisPower::~TnFrmVisPower() {
    // The timer's callback captures this form, so the timer goes first, before the members and
    // base parts it could reach are torn down.
    FTimerIncremento.reset();
}

TBasicAction* TnFrmVisPower::ActionExecutar() const {
    return FActionExecutar;
}

TComponent* TnFrmVisPower::DM() const {
    return FDMPower;
}

void TnFrmVisPower::FormCreate(TObject* Sender) {
    TnFrmVisual::FormCreate(Sender);
    FToolBtnExecutar->SetLeft(247);
}

// Builds the caption from the module's kind and the action's caption, such as "Processo: Folha"
// for a process whose action reads "Folha". The module must already be set with SetDMPower,
// otherwise the kind falls to "Desconhecido".
void TnFrmVisPower::Configurar() {
    TnFrmVisual::Configurar();
    QString Tipo;
    switch (FDMPower != nullptr ? nOperacoesClasse::De(FDMPower->ClassType()).PegarTipoObjeto() : ntoDesconhecido) {
        case ntoCadastro: Tipo = QStringLiteral("Cadastro"); break;
        case ntoConsulta: Tipo = QStringLiteral("Consulta"); break;
        case ntoProcesso: Tipo = QStringLiteral("Processo"); break;
        case ntoRelatorio: Tipo = QStringLiteral("Relatório"); break;
        case ntoPlanilha: Tipo = QStringLiteral("Planilha"); break;
        case ntoDesconhecido: Tipo = QStringLiteral("Desconhecido"); break;
        default: Tipo = QStringLiteral("Consulta Personalizada"); break;
    }
    SetCaption(Action() != nullptr ? Tipo + QStringLiteral(": ") + Action()->Caption() : Tipo);
}

void TnFrmVisPower::ActionExecutarExecute(TObject* /*Sender*/) {
    FUltimoKey = 1;
    if (FDMPower == nullptr) {
        return;
    }
    // Kept outside the guarded block: if it throws, the action is still enabled and the connection
    // control has not been switched, so there is nothing to undo.
    FDMPower->AntesExecutareAbrirTransacao();
    {
        const TCursorGuard Ampulheta(crHourGlass);
        rtl::Application().ProcessMessages();
        FActionExecutar->SetEnabled(false);
        TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
        if (Conexao != nullptr) {
            // Switched off for the length of the run. The error path and the normal path below
            // both switch it on again and re-enable the action.
            Conexao->ControleConexao(false);
        }
        try {
            FDMPower->ExecutarExterno();
        } catch (...) {
            // The global is read again instead of reusing Conexao, because the connection module
            // may have been replaced or released while the routine ran.
            if (nDMConexao_U::nDMConexao != nullptr) {
                nDMConexao_U::nDMConexao->ControleConexao(true);
            }
            FActionExecutar->SetEnabled(true);
            throw;
        }
        if (nDMConexao_U::nDMConexao != nullptr) {
            nDMConexao_U::nDMConexao->ControleConexao(true);
        }
        FActionExecutar->SetEnabled(true);
    }
    // Reached only when the run did not throw, as is the DepoisExecutar event after it.
    FDMPower->DepoisExecutareFecharTransacao();
    if (DepoisExecutar) {
        DepoisExecutar(this);
    }
}

void TnFrmVisPower::ActionExecutarParaleloExecute(TObject* /*Sender*/) {
    // Outside internal use the action quietly does nothing.
    if (!nUtil::EhUsoInterno() || FDMPower == nullptr) {
        return;
    }
    // The message views belong to an interface that not every module implements, hence the cast.
    // Old messages are dropped before the new run can deliver its own.
    if (auto* Visual = dynamic_cast<IProcessoVisual*>(FDMPower)) {
        if (Visual->MsgListView() != nullptr) {
            Visual->MsgListView()->Items()->Clear();
        }
        if (Visual->MsgTreeView() != nullptr) {
            Visual->MsgTreeView()->Items()->Clear();
        }
    }
    // Blocks the form before validation starts. ExecutarParalelo asks for the same block again,
    // which has no effect by then, and a failure to start lifts it here.
    DesabilitarControlsExecutarParalelo();
    try {
        FDMPower->ExecutarParalelo();
    } catch (...) {
        HabilitarControlsDepoisExecutarParalelo();
        throw;
    }
}

void TnFrmVisPower::DesabilitarControlsExecutarParalelo() {
    // A second call must not get past this point: it would clear the list and find the controls
    // already disabled, so nothing would be remembered for re-enabling.
    if (FTemLista) {
        return;
    }
    FControlesDesabilitados = true;
    FTemLista = true;
    FDisabledLista.clear();
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        // Only controls that were enabled are recorded, so one that was disabled before the run
        // stays disabled after it. The loop covers direct children; nested controls are blocked
        // through their parent.
        if (C->Enabled()) {
            C->SetEnabled(false);
            FDisabledLista.push_back(C);
        }
    }
    // Created after the loop so that the waiting panel itself is not disabled.
    FLoadForm = new TnFrmProcessamento(this);
    FLoadForm->SetParent(this);
    FLoadForm->SetarTexto(QStringLiteral("Aguarde, processo executando em segundo plano."));
    FLoadForm->SetColor(Color());
    // Centres the panel: a client width of 800 and a panel width of 300 give a left of 250.
    FLoadForm->SetLeft((ClientWidth() - FLoadForm->Width()) / 2);
    FLoadForm->SetTop((ClientHeight() - FLoadForm->Height()) / 2);
    FLoadForm->Show();
    FTimerIncremento = std::make_unique<QTimer>();
    FTimerIncremento->setInterval(250);
    // An exception must not escape into Qt's event loop, so the first failing tick stops the
    // animation and the run goes on without it.
    QObject::connect(FTimerIncremento.get(), &QTimer::timeout, [this] {
        try {
            if (FLoadForm != nullptr) {
                FLoadForm->IncProgress();
            }
        } catch (...) {
            FTimerIncremento->stop();
        }
    });
    FTimerIncremento->start();
    FUltimoKey = 1;
    // The actions are disabled as well as the controls, since F9 triggers the action without going
    // through a button.
    FActionExecutar->SetEnabled(false);
    FActionExecutarParalelo->SetEnabled(false);
}

void TnFrmVisPower::HabilitarControlsDepoisExecutarParalelo() {
    // Returns at once when the form is not blocked, so the error path and the result path may both
    // call this.
    if (!FTemLista) {
        return;
    }
    FTemLista = false;
    FControlesDesabilitados = false;
    // Only controls still on the form: one freed meanwhile is not touched.
    for (int I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        if (std::find(FDisabledLista.begin(), FDisabledLista.end(), C) != FDisabledLista.end()) {
            C->SetEnabled(true);
        }
    }
    FDisabledLista.clear();
    // The timer stops before the panel is deleted, because its tick uses FLoadForm.
    FTimerIncremento.reset();
    delete FLoadForm;
    FLoadForm = nullptr;
    FActionExecutar->SetEnabled(true);
    FActionExecutarParalelo->SetEnabled(true);
}

// The pointer is not owned, so an observer has to be removed before it is destroyed. Adding one
// twice makes it be told twice, while a single RemoverObservador drops both entries.
void TnFrmVisPower::AdicionarObservador(InFormKeyTabObserver* Observer) {
    if (Observer != nullptr) {
        FKeyTabObservers.push_back(Observer);
    }
}

void TnFrmVisPower::RemoverObservador(InFormKeyTabObserver* Observer) {
    std::erase(FKeyTabObservers, Observer);
}

void TnFrmVisPower::NotificarObservadores() {
    // A copy: an observer may leave the list while it is told.
    const std::vector<InFormKeyTabObserver*> Lista = FKeyTabObservers;
    for (InFormKeyTabObserver* O : Lista) {
        // An observer removed by an earlier one during this round is still in the copy but may no
        // longer exist, so the live list is checked before each call.
        if (std::find(FKeyTabObservers.begin(), FKeyTabObservers.end(), O) != FKeyTabObservers.end()) {
            O->NotificarKeyTab();
        }
    }
}

// Moves the focus to the first tab stop after the parameter box, and only when this form is
// visible and active, so it never pulls focus from another window.
void TnFrmVisPower::SetarFocoPrimeiro() {
    TScrollBox* Caixa = nScrollBox();
    if (Caixa == nullptr || !Visible() || ActiveForm() != this) {
        return;
    }
    TWinControl* Primeiro = FindNextControl(Caixa, true, true);
    // Getting the box itself back means the search found no other control to enter.
    if (Primeiro == nullptr || Primeiro == Caixa || !Primeiro->CanFocus()) {
        return;
    }
    Primeiro->SetFocus();
    // With the text selected, typing replaces the old value.
    if (auto* Edit = dynamic_cast<TEdit*>(Primeiro)) {
        Edit->SelectAll();
    }
}

void TnFrmVisPower::PegarCampos(TnStringArray& ACampos) {
    TnFrmVisual::PegarCampos(ACampos);
    nUtilFrame::PegarCamposControles(nScrollBox(), ACampos);
}

void TnFrmVisPower::PegarValores(TnStringArray& AValores, const TnStringArray& ACampos) {
    TnFrmVisual::PegarValores(AValores, ACampos);
    nUtilFrame::PegarValoresControles(nScrollBox(), AValores, ACampos);
}

void TnFrmVisPower::SetarValores(const TnStringArray& AValores, const TnStringArray& ACampos) {
    TnFrmVisual::SetarValores(AValores, ACampos);
    nUtilFrame::SetarValoresControles(nScrollBox(), AValores, ACampos);
}

// This performs a real run: the values are put in the controls and the Executar action is fired.
// The returned text is the inherited answer alone and does not reflect how the run went.
QString TnFrmVisPower::SelfTest(const TnStringArray& AValores, const TnStringArray& ACampos) {
    const QString Resposta = TnFrmVisual::SelfTest(AValores, ACampos);
    SetarValores(AValores, ACampos);
    FActionExecutar->Execute();
    return Resposta;
}

bool TnFrmVisPower::DialogKey(Word Key, TShiftState Shift) {
    if (Key == VK_TAB) {
        NotificarObservadores();
        // Only a plain Tab is remembered as Tab. With Shift or Ctrl the value 1 is stored, which
        // matches neither Tab nor Enter.
        FUltimoKey = Shift.Contains(ssShift) || Shift.Contains(ssCtrl) ? 1 : VK_TAB;
    }
    return TnFrm::DialogKey(Key, Shift);
}

void TnFrmVisPower::FormKeyDown(TObject* /*Sender*/, Word& Key, TShiftState Shift) {
    const bool Modificado = Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt);
    FUltimoKey = Modificado ? 1 : Key;
    // Plain Tab or Enter runs the routine when the forward search returns the focused control,
    // meaning there is no other tab stop to move to. Grids are left out because they use these
    // keys to move between cells.
    if (FUltimoKey == VK_TAB || FUltimoKey == VK_RETURN) {
        TWinControl* Foco = ActiveControl();
        if (Foco != nullptr && Foco->ClassName() != QStringLiteral("TcxGridSite") &&
            dynamic_cast<TDBGrid*>(Foco) == nullptr && FindNextControl(Foco, true, true) == Foco) {
            // Zeroing the key marks it as handled, so the control does not process it too.
            Key = 0;
            FActionExecutar->Execute();
            return;
        }
    }
    // The shift state must be exactly Ctrl, so Ctrl+Shift+Down does not scroll. With position 40
    // and increment 8, Ctrl+Down gives 48 and Ctrl+Up gives 32.
    if (TScrollBox* Caixa = nScrollBox(); Caixa != nullptr && Shift == TShiftState{ssCtrl} &&
                                           (Key == VK_UP || Key == VK_DOWN)) {
        TScrollBoxBar* Barra = Caixa->VertScrollBar();
        Barra->SetPosition(Barra->Position() + (Key == VK_DOWN ? Barra->Increment() : -Barra->Increment()));
        Key = 0;
    }
}

// --- TnDMPower ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnDMPower) {}
TARNEX_CLASS_OPERATIONS(TnDMPower)

TnDMPower::TnDMPower(TComponent* AOwner, TComponent* AAction)
    : TnDM(AOwner, AAction), FVivo(std::make_shared<TnDMPower*>(this)) {
    nRunners::Inicializar();
}

// Clears the pointer shared with background callbacks, so a result arriving later is dropped
// instead of reaching a destroyed module.
TnDMPower::~TnDMPower() {
    *FVivo = nullptr;
}

// Adds one "name=code" line per notice moment. Codes 2 and 5 are the ones PegarAviso and the
// parameter notice methods ask for.
QString TnDMPower::ListaAvisos() {
    return TnDM::ListaAvisos() + QStringLiteral("\r\nExecutar=2") + QStringLiteral("\r\nSalvar Parâmetros=5");
}

// Returns the module's form, creating it when none with the derived name exists. A form found by
// name is returned as it stands, without being configured again.
TComponent* TnDMPower::CriarForm() {
    QString Nome = QStringLiteral("frm") + Name();
    // An unnamed module takes its class name without the first letter plus the low 32 bits of its
    // address, so two instances do not share a form: TdmFolha at 1A2B3C gives frmdmFolha001A2B3C.
    if (Name().isEmpty()) {
        const auto Endereco = static_cast<quint32>(reinterpret_cast<quintptr>(this) & 0xFFFFFFFFu);
        Nome = QStringLiteral("frm") + QString::fromLatin1(ClassName()).mid(1) +
               QStringLiteral("%1").arg(Endereco, 8, 16, QLatin1Char('0')).toUpper();
    }
    if (TCustomForm* Existente = nUtilForm::AcharForm(Nome)) {
        FForm = Existente;
        return Existente;
    }
    TClass Classe = nUtilForm::AcharClasse(PegarNomeFormPadrao());
    if (Classe == nullptr) {
        Classe = nUtilForm::PegarClasse(QStringLiteral("TnFrmPowerParamCustomDefault"));
    }
    auto* Form = static_cast<TnFrmVisPower*>(NovoFormRotina(Classe, FAction));
    // Set before the configuration steps so that they can already reach the form through FForm. If
    // one of them fails, the member is cleared and the form deleted.
    FForm = Form;
    try {
        Form->SetName(Nome);
        Form->SetHelpKeyword(GetHelpKeyword());
        // Comes before Configurar, which reads the module to build the caption.
        Form->SetDMPower(this);
        AntesConfigurar(Form);
        Form->Configurar();
        DepoisConfigurar(Form);
    } catch (...) {
        FForm = nullptr;
        delete Form;
        throw;
    }
    return Form;
}

void TnDMPower::DepoisConfigurar(TCustomForm* /*_AForm*/) {
    // Read once, when the form is configured. The automatic write-off methods do nothing while
    // this is false, so an override has to call this version for them to work.
    FTamsaControlaBaixas = nUtilConfig::nConfig().nTamsaLigado();
}

// --- Runs -----------------------------------------------------------------------------------------

void TnDMPower::ExecutarExterno() {
    // Leaving the program is barred during the run. Both the failure path and the normal path must
    // lift this again.
    TnControleSair::PermitirSairNao();
    try {
        // Drops the filters of an earlier run before this one can add its own. The empty name
        // makes the control be found through the action's name.
        LimparControleBaixaAutomaticasTamsa(QString());
        // Without a handler the routine simply runs. A handler that answers false skips both
        // Executar and OnAfterExecute, but the report event and the closing of the form below
        // still follow.
        if (!OnBeforeExecute) {
            Executar();
        } else if (OnBeforeExecute(this)) {
            try {
                Executar();
            } catch (...) {
                // OnAfterExecute also runs after a failure, so whatever OnBeforeExecute prepared
                // can be released before the error goes on.
                if (OnAfterExecute) {
                    OnAfterExecute(this);
                }
                throw;
            }
            if (OnAfterExecute) {
                OnAfterExecute(this);
            }
        }
    } catch (...) {
        TnControleSair::PermitirSairSim();
        throw;
    }
    TnControleSair::PermitirSairSim();
    if (OnExecuteReport) {
        OnExecuteReport(this);
    }
    if (FFecharDepoisExecutar) {
        if (auto* Form = dynamic_cast<TCustomForm*>(FForm)) {
            Form->Close();
        }
    }
}

// The base step only validates the input. A descendant calls it first and then does its work, so
// invalid data stops the run before anything is changed.
void TnDMPower::Executar() {
    ValidarDado();
}

void TnDMPower::ExecutarParalelo() {
    TnExecutorParalelo* Executor = nDMPower_U::nExecutorParalelo();
    if (Executor == nullptr) {
        throw Exception(QStringLiteral("Execução em segundo plano indisponível: nenhum executor instalado."));
    }
    // Counts a run in flight. From here each way out has to take it off once: the catch below,
    // FimExecucaoParalela or OnProcessarResultadoParalelo.
    ++FExecucoesParalelas;
    try {
        // Validated before the hand-off, so bad input is raised to the caller directly instead of
        // coming back as a background result.
        ValidarDado();
        AntesExecutareAbrirTransacao();
    } catch (...) {
        --FExecucoesParalelas;
        throw;
    }
    nUtil::IniciarTempo(FTempoParalel);
    if (auto* Form = dynamic_cast<TnFrmVisPower*>(FForm)) {
        Form->DesabilitarControlsExecutarParalelo();
    }
    // The callback may outlive the module, so it holds only a weak reference and drops the result
    // when the module is gone.
    std::weak_ptr<TnDMPower*> Vivo = FVivo;
    try {
        Executor->Executar(this, [Vivo](const QJsonObject& AResultado) {
            if (auto P = Vivo.lock(); P && *P != nullptr) {
                (*P)->ReceberResultadoParalelo(AResultado);
            }
        });
    } catch (...) {
        // nothing was handed off
        FimExecucaoParalela();
        throw;
    }
}

// Takes one run off the count and opens the form when none is left: with two in flight, the first
// end leaves 1 and the form blocked, the second leaves 0 and opens it.
void TnDMPower::FimExecucaoParalela() {
    --FExecucoesParalelas;
    if (auto* Form = dynamic_cast<TnFrmVisPower*>(FForm); Form != nullptr && FExecucoesParalelas <= 0) {
        Form->HabilitarControlsDepoisExecutarParalelo();
    }
}

// Loads the messages first, then reports the error, and lastly lets OnProcessarResultadoParalelo
// fill the datasets. An error with no message view turned on is thrown instead, and the datasets
// are then left as they were.
void TnDMPower::ReceberResultadoParalelo(const QJsonObject& AResultado) {
    const bool TemErro = Presente(AResultado, QStringLiteral("error"));
    const QString Erro = TemErro ? TextoJson(AResultado.value(QStringLiteral("error"))) : QString();
    const QString LinhaTempo = QStringLiteral("Tempo gasto em paralelo: ");
    auto* Visual = dynamic_cast<IProcessoVisual*>(this);
    bool Levantar = false;
    if (Visual != nullptr) {
        if (Presente(AResultado, QStringLiteral("MsgLista")) && Visual->MsgExibir() &&
            Visual->MsgListView() != nullptr) {
            TnListViewSerializer::LoadListViewFromJson(
                Visual->MsgListView(), TextoJson(AResultado.value(QStringLiteral("MsgLista"))));
            if (nUtil::EhUsoInterno()) {
                Visual->AddMsgLista(LinhaTempo + nUtil::TempoDecorrido(FTempoParalel), ntMsgInformacao, 80);
            }
        }
        if (Presente(AResultado, QStringLiteral("MsgTreeLista")) && Visual->MsgTreeExibir() &&
            Visual->MsgTreeView() != nullptr) {
            // The tree sits one level down, under "Tree", whereas the list's data is the member
            // itself.
            const QJsonValue Arvore =
                AResultado.value(QStringLiteral("MsgTreeLista")).toObject().value(QStringLiteral("Tree"));
            TnTreeViewSerializer::LoadTreeViewFromJson(Visual->MsgTreeView(), TextoJson(Arvore));
            if (nUtil::EhUsoInterno()) {
                Visual->AddMsgTree(LinhaTempo + nUtil::TempoDecorrido(FTempoParalel), ntMsgInformacao, 80);
            }
        }
        if (TemErro) {
            // The tree takes precedence when both views are on, so the error is shown once.
            if (Visual->MsgTreeExibir()) {
                Visual->AddMsgTree(Erro, ntMsgErro);
            } else if (Visual->MsgExibir()) {
                Visual->AddMsgLista(Erro, ntMsgErro);
            } else {
                Levantar = true;
            }
        }
    } else {
        Levantar = TemErro;
    }
    if (Levantar) {
        // the run is over: counted back and the form usable again before the error goes up
        FimExecucaoParalela();
        throw Exception(QStringLiteral("Erro ao executar me paralelo: ") + Erro);
    }
    // This call takes the run off the count itself, so FimExecucaoParalela must not be called on
    // this path as well.
    OnProcessarResultadoParalelo(AResultado);
    // The count has already been lowered, so this adds the total time once, after the last run.
    // With both views off, the list is turned on and created to hold that line.
    if (Visual != nullptr && nUtil::EhUsoInterno() && FExecucoesParalelas <= 0) {
        if (!Visual->MsgExibir() && !Visual->MsgTreeExibir()) {
            Visual->SetMsgExibir(true);
            CriarMsgLista(FForm, dynamic_cast<TWinControl*>(FForm));
        }
        const QString Linha = LinhaTempo + nUtil::TempoDecorrido(FTempoParalel);
        if (Visual->MsgListView() != nullptr) {
            Visual->AddMsgLista(Linha, ntMsgInformacao, 80);
        } else if (Visual->MsgTreeView() != nullptr) {
            Visual->AddMsgTree(Linha, ntMsgInformacao, 80);
        }
    }
}

// Fills the datasets named in "Grids". An override must call this version, otherwise the count
// never drops and the form stays blocked.
void TnDMPower::OnProcessarResultadoParalelo(const QJsonObject& AResultado) {
    nUtil::Logar(this, QStringLiteral("OnProcessarResultadoParalelo: ") +
                           QString::fromUtf8(QJsonDocument(AResultado).toJson(QJsonDocument::Compact)));
    --FExecucoesParalelas;
    // Opening the form in a destructor covers the early return and an exception while a dataset is
    // loading.
    struct THabilitar {
        TnDMPower* DM;
        ~THabilitar() {
            if (auto* Form = dynamic_cast<TnFrmVisPower*>(DM->FForm);
                Form != nullptr && DM->FExecucoesParalelas <= 0) {
                Form->HabilitarControlsDepoisExecutarParalelo();
            }
        }
    } Habilitar{this};
    if (!Presente(AResultado, QStringLiteral("Grids"))) {
        return;
    }
    const QJsonArray Grids = AResultado.value(QStringLiteral("Grids")).toArray();
    for (const QJsonValue& Item : Grids) {
        const QJsonObject Grid = Item.toObject();
        const QString Nome = Grid.value(QStringLiteral("name")).toString();
        // The module is searched before its form. A name that matches no dataset in either is
        // skipped.
        TComponent* C = FindComponent(Nome);
        if (C == nullptr && FForm != nullptr) {
            C = FForm->FindComponent(Nome);
        }
        if (auto* DS = dynamic_cast<TDataSet*>(C)) {
            TnDataSetHelper::CarregarDadosDocVariant(DS, Grid.toVariantMap());
        }
    }
}

// --- Parameter files ------------------------------------------------------------------------------

QString TnDMPower::AbrirParam(const QString& _AFileName) {
    // A given name is returned unchanged without asking. An empty result means the user cancelled
    // the dialog.
    if (!_AFileName.isEmpty()) {
        return _AFileName;
    }
    QString Arquivo;
    if (!nUtilArquivo::SelecionarArquivo(Arquivo, FiltroParametros, QStringLiteral("npr"),
                                         QStringLiteral("Abrir valor dos parâmetros"), QString(), false)) {
        return QString();
    }
    return Arquivo;
}

QString TnDMPower::SalvarParam(const QString& _AFileName, bool _ASalvarComo) {
    // The dialog is skipped only for a plain save with a known name. "Save as" opens it with the
    // current name as the suggestion.
    if (!_AFileName.isEmpty() && !_ASalvarComo) {
        return _AFileName;
    }
    QString Arquivo = _AFileName;
    if (Arquivo.isEmpty()) {
        if (auto* Form = dynamic_cast<TCustomForm*>(FForm)) {
            // Suggests a name from the caption, since a colon is not allowed in Windows file
            // names: "Processo: Folha" starts out as "Processo_ Folha.npr" before the cleaning
            // below.
            Arquivo = Form->Caption().replace(u':', u'_') + QStringLiteral(".npr");
            nUtil::LimparTexto(Arquivo, true);
        }
    }
    Arquivo = nUtilArquivo::NomeArquivoValido(Arquivo);
    if (!nUtilArquivo::SelecionarArquivo(Arquivo, FiltroParametros, QStringLiteral("npr"),
                                         QStringLiteral("Salvar como valor dos parâmetros"), QString(),
                                         true)) {
        return QString();
    }
    return Arquivo;
}

// --- Notices --------------------------------------------------------------------------------------

TnAvisos TnDMPower::PegarAviso(QChar AQuando) {
    // Only the run moment is handled here, using the values the service takes from this module.
    // Other moments keep the inherited lookup.
    if (AQuando != u'2') {
        return TnDM::PegarAviso(AQuando);
    }
    auto* Acao = dynamic_cast<InAction*>(FAction);
    TnUtilAviso* Servico = nUtilAviso::PegarUtilAviso();
    if (Acao == nullptr || Servico == nullptr) {
        return TnAvisos();
    }
    const TnValoresAviso V = Servico->PegarValoresDM(this);
    return Servico->PegarAvisos(Acao->GerarHash(), AQuando, V.Codigo1, V.Codigo2, V.Inicio, V.Fim);
}

// The caller owns the returned object and gets null when there is no notice. The first notice's
// message is read as INI text and any further ones are ignored.
std::unique_ptr<TMemIniFile> TnDMPower::PegarIniParamsAviso() {
    JaAvisouEntrada = false;
    const TnAvisos Avisos = PegarAviso(u'5');
    if (Avisos.isEmpty()) {
        return nullptr;
    }
    auto Ini = std::make_unique<TMemIniFile>(QString());
    Ini->SetText(Avisos.first().Mensagem);
    return Ini;
}

// Checks that saved parameters exist but loads nothing: it throws when no notice is found and does
// nothing at all unless validation is asked for.
void TnDMPower::AbrirParamsAviso(bool _AValidar) {
    if (!_AValidar) {
        return;
    }
    JaAvisouEntrada = false;
    if (!PegarAviso(u'5').isEmpty()) {
        return;
    }
    QString Campo1, Campo2, DataInicial, DataFinal;
    TnUtilAvisoServico::PegarNomeCampos(Campo1, Campo2, DataInicial, DataFinal);
    QString Msg = QStringLiteral("Não há parâmetros salvos em aviso para esta funcionalidade e para ");
    // A blank second field name means the selection uses one field, so the message names only that
    // one.
    if (!Campo2.trimmed().isEmpty()) {
        Msg += QStringLiteral("os campos \"%1\" e \"%2\" informados na seleção.")
                   .arg(RotuloCampo(Campo1), RotuloCampo(Campo2));
    } else {
        Msg += QStringLiteral("o campo \"%1\" informado na seleção.").arg(RotuloCampo(Campo1));
    }
    throw Exception(Msg);
}

void TnDMPower::AbrirCadastroAviso() {
    const QString Texto = PegarTextParams();
    TnDM* Modulo = nUtilForm::CriarDMAcao(QStringLiteral("TnGemDMAviso"));
    // The form is deleted before the module it works on, and both go on every exit, including a
    // failed cast below.
    struct TLiberar {
        TnDM* M;
        ~TLiberar() {
            delete M->FForm;
            delete M;
        }
    } Liberar{Modulo};
    auto* DM = dynamic_cast<TnDMClientDataSet*>(Modulo);
    if (DM == nullptr) {
        throw EInvalidCast(QStringLiteral("Tipo inválido: TnGemDMAviso não é um TnDMClientDataSet."));
    }
    TnClientDataSet* DS = DM->nClientDataSet;
    if (!DS->Active()) {
        DS->Open();
    }
    DS->EmptyDataSet();
    DM->FetchRegistros(QString(), QString(), QString(), QString(), QString(), QString(), QString(), 0, 0);
    auto* Form = dynamic_cast<TCustomForm*>(DM->CriarForm());
    if (auto* Cadastro = dynamic_cast<TnFrmCadastro*>(Form)) {
        Cadastro->SetFecharAfterPost(true);
    }
    auto* Acao = dynamic_cast<InAction*>(FAction);
    const Int64 Objeto = Acao != nullptr ? Acao->GerarHash() : 0;
    const TnValoresAviso Selecao = nUtilAviso::PegarValoresSelecao();
    // The stored number is the module's ordinal plus one, so ordinal 2 is saved and searched as 3.
    const Integer Modulo1 = static_cast<Integer>(nUtilModulo::PegarModuloAtual()) + 1;
    // Filtering is off while the expression is replaced, then turned on, so the emptiness test
    // below sees only rows of this module, object, moment and selection.
    DS->SetFiltered(false);
    DS->SetFilter(
        QStringLiteral("CODIGOMODULO=") + nUtil::ValorParaSQL(Modulo1) +
        QStringLiteral(" AND CODIGOOBJETO=") + nUtil::ValorParaSQL(QVariant(static_cast<qlonglong>(Objeto))) +
        QStringLiteral(" AND QUANDOAVISAR=") + nUtil::ValorParaSQLPorTipo(QStringLiteral("5"), ftString) +
        QStringLiteral(" AND CODIGO1=") + nUtil::ValorParaSQL(Selecao.Codigo1) +
        QStringLiteral(" AND CODIGO2=") + nUtil::ValorParaSQL(Selecao.Codigo2));
    DS->SetFiltered(true);
    // Keeps one notice per key: an existing one is edited, otherwise a row is inserted. The key
    // fields are written either way, which leaves them unchanged on an edit.
    if (DS->IsEmpty()) {
        DS->Insert();
    } else {
        DS->Edit();
    }
    DS->FieldByName(QStringLiteral("CODIGOOBJETO"))->SetAsString(QString::number(Objeto));
    DS->FieldByName(QStringLiteral("QUANDOAVISAR"))->SetAsString(QStringLiteral("5"));
    DS->FieldByName(QStringLiteral("CODIGO1"))->SetAsInteger(Selecao.Codigo1);
    DS->FieldByName(QStringLiteral("CODIGO2"))->SetAsInteger(Selecao.Codigo2);
    DS->FieldByName(QStringLiteral("CODIGOMODULO"))->SetAsInteger(Modulo1);
    DS->FieldByName(QStringLiteral("MENSAGENS"))->SetAsString(Texto);
    // Nothing is posted here. The row stays in edit state until the user saves it in the modal
    // form, which then closes because of SetFecharAfterPost.
    if (Form != nullptr) {
        Form->ShowModal();
    }
}

// --- Automatic write-off --------------------------------------------------------------------------

QString TnDMPower::NomeInternoTamsa(const QString& _ANomeInterno) const {
    // A given name wins. Otherwise the action's name is used without its first three characters,
    // so ActFolha gives Folha, and without an action the result is empty.
    if (!_ANomeInterno.isEmpty()) {
        return _ANomeInterno;
    }
    return FAction != nullptr ? FAction->Name().mid(3) : QString();
}

// Throws instead of returning null, which lets the callers use the result without a check.
TControleBaixasAutomaticas* TnDMPower::ControleTamsa(const QString& _ANomeInterno) {
    TControleBaixasAutomaticas* Controle = ControleBaixasAutomaticas(NomeInternoTamsa(_ANomeInterno));
    if (Controle == nullptr) {
        throw Exception(QStringLiteral("Controle de baixas automáticas indisponível."));
    }
    return Controle;
}

void TnDMPower::LimparControleBaixaAutomaticasTamsa(const QString& _ANomeInterno) {
    if (FTamsaControlaBaixas) {
        ControleTamsa(_ANomeInterno)->LimparListaFiltros();
    }
}

// Filters are meant to be added during a run, because ExecutarExterno clears the list at its
// start.
void TnDMPower::AddFiltroOcorrenciaTamsa(const TFiltroBaixaAutomatica& _AFiltroBaixar,
                                         const QString& _ANomeInterno) {
    if (FTamsaControlaBaixas) {
        ControleTamsa(_ANomeInterno)->AddFiltroBaixa(_AFiltroBaixar);
    }
}

void TnDMPower::BaixarOcorrenciaTamsa(TnTamsaBaixasAutomaticaAcao _AAcao, const QString& _ANomeInterno) {
    if (FTamsaControlaBaixas) {
        ControleTamsa(_ANomeInterno)->BaixarOcorrencias(_AAcao, _ANomeInterno);
    }
}

void TnDMPower::ReabrirOcorrenciaTamsa(TnTamsaBaixasAutomaticaAcao _AAcao, const QString& _ANomeInterno) {
    if (FTamsaControlaBaixas) {
        ControleTamsa(_ANomeInterno)->ReabrirOcorrencias(_AAcao, _ANomeInterno);
    }
}

namespace nDMPower_U {

TnExecutorParalelo* nExecutorParalelo() {
    return ExecutorParalelo;
}

// Replaces the executor without deleting the previous one. The caller keeps ownership and must
// install null before destroying it, which also makes further background runs fail with an
// exception.
void DefinirExecutorParalelo(TnExecutorParalelo* AExecutor) {
    ExecutorParalelo = AExecutor;
}

}  // namespace nDMPower_U
