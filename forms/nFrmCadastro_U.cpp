/*
 * Builds the record form and runs the life of a record in it: inserting, editing, saving,
 * deleting, leaving and closing. Actions first settle an unsaved record, then act on the dataset,
 * whose hooked events send posts and deletes to the database through ApplyUpdates. The reconcile
 * handler decides what becomes of a refused change and leaves flags that ApplyUpdates carries out
 * once the update call has returned. The handlers put on the dataset point into this form, so they
 * must be given back before the form or its module goes.
 */
#include "forms/nFrmCadastro_U.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "core/nUtil.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/LiteraisSQL.h"
#include "data/commands/nUtilSequence.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/errors/nUtilException.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB/Codigos.h"
#include "data/util/nUtilDB/ErrosBanco.h"
#include "data/util/nUtilDB/Registros.h"
#include "datamodules/nDMSelecao_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "forms/nFrmDlgFiltro_U.h"
#include "forms/nUtilForm.h"
#include "platform/db/DBClient.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DBCtrls.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nCoolBar_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nDMImage_U.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nImage_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPanel_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nStatusBar_U.h"
#include "ui/nToolBar_U.h"

namespace {

const QString MsgSemAction =
    QStringLiteral("Cadastro não funciona sem action\r\nProvavelmente este  não é permitido para este módulo.");
const QString MsgEditLock =
    QStringLiteral("Não é possível fazer alterações pois o Bloqueio de Edição está ativado! Pressione "
                   "\"Scroll Lock\" para desativar.");

// The action made for a form opened without one, between the base's construction and the body.
thread_local TnAction* AcaoPropriaCriada = nullptr;

// Runs as an argument to the base constructor, when this class's members do not exist yet; a new
// action therefore waits in AcaoPropriaCriada until the constructor body can own it. An action
// already at hand is used as it is. Without one, the form opens only in test mode or while the
// connection is converting the database; otherwise the exception stops the construction.
TnAction* AcaoDoCadastro(TnAction* AAcao) {
    if (TnAction* A = nFrm_U::TomarAcaoEmCriacao(AAcao)) {
        return A;
    }
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (!nUtil::EhModoTeste() && (Conexao == nullptr || !Conexao->ConvertendoBanco)) {
        throw Exception(MsgSemAction);
    }
    // Made without an owner, because FAcaoPropria will hold it and free it.
    auto* Propria = new TnAction(nullptr);
    Propria->SetName(QStringLiteral("actCadastroProprio"));
    Propria->SetLogarDB(true);
    Propria->SetCriarHTTP(false);
    // The full right: the form edits as the program itself.
    Propria->SetControlaDireito(false);
    AcaoPropriaCriada = Propria;
    return Propria;
}

// The key search state counts as editing too, so an open search must also be cancelled or settled
// before leaving the record, and it enables the cancel action.
bool EmEdicao(TDataSet* DS) {
    return DS != nullptr && (DS->State() == dsEdit || DS->State() == dsInsert || DS->State() == dsSetKey);
}

// A code editor (the platform's SynEdit, or one derived from it).
bool EhEditorCodigo(const TObject* C) {
    // Goes up the ancestors comparing class names, so derived editors are recognised without this
    // unit knowing the editor's type.
    for (TClass K = C->ClassType(); K != nullptr; K = K->ClassParent()) {
        if (QString::fromLatin1(K->ClassNameChars()) == QLatin1String("TSynEdit")) {
            return true;
        }
    }
    return false;
}

void Pausar(Integer AMs) {
    // A hook, when assigned, takes the place of the real sleep, so the blinking in SetEditLock can
    // run without waiting.
    if (nFrmCadastro_U::GanchoPausa.Atribuido()) {
        nFrmCadastro_U::GanchoPausa(AMs);
    } else {
        QThread::msleep(static_cast<unsigned long>(AMs));
    }
}

}  // namespace

namespace nFrmCadastro_U {

// Gives the position of the control among the parent's direct children, or -1 when either is null
// or the control is not a child.
Integer PegarIndiceControle(TWinControl* AParent, TControl* AControl) {
    if (AParent == nullptr || AControl == nullptr) {
        return -1;
    }
    for (Integer I = 0; I < AParent->ControlCount(); ++I) {
        if (AParent->Controls(I) == AControl) {
            return I;
        }
    }
    return -1;
}

}  // namespace nFrmCadastro_U

// Ctrl+S saves and Ctrl+W closes, beside the actions' own shortcuts.
class TnFrmCadastro::TAtalhosSecundarios : public TComponent, public TShortCutSource {
public:
    // The form is the owner and frees this object with its other components. The actions are
    // looked up at each key press and not kept here.
    explicit TAtalhosSecundarios(TnFrmCadastro* AForm)
        : TComponent(AForm), TShortCutSource(this, 2), FForm(AForm),
          FSalvar(rtl::TextToShortCut(QStringLiteral("Ctrl+S"))),
          FFechar(rtl::TextToShortCut(QStringLiteral("Ctrl+W"))) {}
    bool IsShortCut(TShortCut ShortCut) override {
        if (!Ativos) {
            return false;
        }
        TCustomAction* A = ShortCut == FSalvar ? static_cast<TCustomAction*>(FForm->FPost)
                           : ShortCut == FFechar ? static_cast<TCustomAction*>(FForm->ActClose())
                                                 : nullptr;
        // Answering false leaves the key to other handlers; that happens for other shortcuts, for
        // a disabled action, and while Ativos is off.
        if (A == nullptr || !A->Enabled()) {
            return false;
        }
        A->Execute();
        return true;
    }

    bool Ativos = true;

private:
    TnFrmCadastro* FForm;
    TShortCut FSalvar;
    TShortCut FFechar;
};

TARNEX_IMPLEMENT_CLASS(TnFrmCadastro) {}

// Creates the actions first, then the menus, bars and buttons that use them, and last the event
// links. The order matters, as each button is given an action that must already exist.
TnFrmCadastro::TnFrmCadastro(TComponent* AOwner, TnAction* _AAction)
    : TnFrmVisDataSet(AOwner, AcaoDoCadastro(_AAction)) {
    // Takes only the action this form really received. The exchange empties the slot, so a form
    // created later on the same thread cannot claim it as well.
    if (AcaoPropriaCriada != nullptr && AcaoPropriaCriada == Action()) {
        FAcaoPropria.reset(std::exchange(AcaoPropriaCriada, nullptr));
    }

    FInsert = NovaAcaoCad(QStringLiteral("actDataSetInsert"), QStringLiteral("Novo"), QStringLiteral("Novo"), "F3", 5,
                          &TnFrmCadastro::actDataSetInsertExecute);
    FInsert->SetCriarHTTP(true);
    FDelete = NovaAcaoCad(QStringLiteral("actDataSetDelete"), QStringLiteral("Excluir"), QStringLiteral("Excluir"),
                          "Ctrl+Del", 6, &TnFrmCadastro::actDataSetDeleteExecute);
    FDelete->SetCriarHTTP(true);
    FEdit = NovaAcaoCad(QStringLiteral("actDataSetEdit"), QStringLiteral("Editar"), QStringLiteral("Editar"), "F2", 7,
                        &TnFrmCadastro::actDataSetEditExecute);
    FPost = NovaAcaoCad(QStringLiteral("actDataSetPost"), QStringLiteral("Salvar"), QStringLiteral("Salvar"), "F4", 8,
                        &TnFrmCadastro::actDataSetPostExecute);
    FPost->SetCriarHTTP(true);
    FCancel = NovaAcaoCad(QStringLiteral("actDataSetCancel"), QStringLiteral("Cancelar"), QStringLiteral("Cancelar"),
                          "Shift+Esc", 9, &TnFrmCadastro::actDataSetCancelExecute);
    FCancel->SetControlaDireito(false);
    // The five record actions lead the list (ahead of the inherited ones).
    Integer Posicao = 0;
    // Gives the indexes 0 to 4 in list order: insert, delete, edit, post, cancel.
    for (TnAction* A : {FInsert, FDelete, FEdit, FPost, FCancel}) {
        A->SetCategory(QStringLiteral("Dataset"));
        A->SetIndex(Posicao++);
    }
    FConsultar = NovaAcaoCad(QStringLiteral("ActConsultar"), QStringLiteral("Consultar"), QStringLiteral("Consultar"),
                             "F11", 26, &TnFrmCadastro::ActConsultarExecute);
    FRelatorios = NovaAcaoCad(QStringLiteral("ActRelatorios"), QStringLiteral("Relatórios"),
                              QStringLiteral("Lista de relatórios"), "F10", 43, &TnFrmCadastro::ActRelatoriosExecute);
    FCfgCadastro = NovaAcaoCad(QStringLiteral("actCfgCadastro"), QStringLiteral("Configuração do Cadastro"),
                               QStringLiteral("Campos que não devem ter o conteúdo inicializado"), "F12", 92,
                               &TnFrmCadastro::actCfgCadastroExecute);
    FFocoPai = NovaAcaoCad(QStringLiteral("ActFocoPai"), QStringLiteral("ActFocoPai"), QString(), "Ctrl+D", -1,
                           &TnFrmCadastro::ActFocoPaiExecute);
    FManut = NovaAcaoCad(QStringLiteral("actManut"), QStringLiteral("Manutenção"), QStringLiteral("Manutenção dos dados"),
                         "Ctrl+K", 241, &TnFrmCadastro::actManutExecute);
    FLocalizarCampo = NovaAcaoCad(QStringLiteral("actLocalizarCampo"), QStringLiteral("Localizar campo"),
                                  QStringLiteral("Pesquisa para localização do campo"), "Ctrl+L", 240,
                                  &TnFrmCadastro::actLocalizarCampoExecute);
    FFiltrarRegistros = NovaAcaoCad(QStringLiteral("ActFiltrarRegistrosCadastro"),
                                    QStringLiteral("ActFiltrarRegistrosCadastro"), QString(), "Ctrl+Alt+O", -1,
                                    &TnFrmCadastro::ActFiltrarRegistrosCadastroExecute);
    // These actions do not go through the user's rights; insert, delete, edit and post are not
    // listed, and AtualizarAcoes enables them by right.
    for (TnAction* A : {FConsultar, FRelatorios, FCfgCadastro, FFocoPai, FManut, FLocalizarCampo}) {
        A->SetControlaDireito(false);
    }
    FConsultar->SetCriarHTTP(true);
    FRelatorios->SetCriarHTTP(true);
    for (TnAction* A : {FInsert, FDelete, FEdit, FPost, FCancel, FConsultar, FRelatorios, FCfgCadastro, FFocoPai,
                        FManut, FLocalizarCampo, FFiltrarRegistros}) {
        A->SetIndiceMegaMenu(0);
    }
    actDataSetRefresh()->SetCriarHTTP(true);

    FPopupMenuRelatorio = new TnPopupMenu(this);
    FPopupMenuRelatorio->SetName(QStringLiteral("nPopupMenuRelatorio"));
    FPopupMenuRefresh = new TnPopupMenu(this);
    FPopupMenuRefresh->SetName(QStringLiteral("nPopupMenuRefresh"));
    // The items belong to the form and are shown in the order of creation; their handlers are the
    // three ways of reloading offered by actDataSetRefreshExecute.
    const auto NovoItem = [this](const QString& ANome, const QString& ACaption, void (TnFrmCadastro::*AClick)(TObject*)) {
        auto* Item = new TMenuItem(this);
        Item->SetName(ANome);
        Item->SetCaption(ACaption);
        Item->OnClick = MakeEvent(this, AClick);
        FPopupMenuRefresh->Items()->Add(Item);
        return Item;
    };
    FAtualizar1 = NovoItem(QStringLiteral("Atualizar1"), QStringLiteral("Atualizar"), &TnFrmCadastro::Atualizar1Click);
    FCarregarComFiltro1 = NovoItem(QStringLiteral("Carregarcomfiltro1"), QStringLiteral("Carregar com filtro..."),
                                   &TnFrmCadastro::Carregarcomfiltro1Click);
    FCarregarTodos1 = NovoItem(QStringLiteral("Carregartodos1"), QStringLiteral("Carregar todos"),
                               &TnFrmCadastro::Carregartodos1Click);

    // The first band: the record tools ahead of nToolBar.
    FToolBarCad = new TnToolBar(this);
    FToolBarCad->SetName(QStringLiteral("nToolBarCad"));
    FToolBarCad->SetShowHint(true);
    FToolBarCad->SetParent(nCoolBar());
    nCoolBar()->SetBandIndex(FToolBarCad, 0);
    // Without a break, nToolBar stays on the same row, to the right of the record band.
    nCoolBar()->SetBreak(nToolBar(), false);
    NovoBotao(QStringLiteral("ToolBtnDataSetInsert"), FInsert, false, FToolBarCad);
    NovoBotao(QStringLiteral("ToolBtnDataSetDelete"), FDelete, false, FToolBarCad);
    NovoBotao(QStringLiteral("ToolSepCad1"), nullptr, true, FToolBarCad);
    NovoBotao(QStringLiteral("ToolBtnConsulta"), FConsultar, false, FToolBarCad);
    NovoBotao(QStringLiteral("ToolBtnRelatorio"), FRelatorios, false, FToolBarCad)->SetStyle(tbsDropDown);
    NovoBotao(QStringLiteral("ToolSepCad2"), nullptr, true, FToolBarCad);
    NovoBotao(QStringLiteral("ToolBtnDataSetPost"), FPost, false, FToolBarCad);
    NovoBotao(QStringLiteral("ToolBtnDataSetCancel"), FCancel, false, FToolBarCad);
    // Measured here for the first time; FormCreate measures again, since pictures or captions
    // change the width of the buttons.
    AjustarBarraCad();

    TToolButton* Filtrar = NovoBotao(QStringLiteral("ToolBtnFiltrarRegistrosCadastro"), FFiltrarRegistros, false);
    Filtrar->SetHint(QStringLiteral("Filtrar registros do cadastro"));
    Filtrar->SetImageIndex(274);
    NovoBotao(QStringLiteral("ToolSepDataSetLast"), nullptr, true);
    NovoBotao(QStringLiteral("ToolBtnCfgCadastro"), FCfgCadastro, false);
    NovoBotao(QStringLiteral("ToolBtnManut"), FManut, false);
    NovoBotao(QStringLiteral("ToolBtnLocalizarCampo"), FLocalizarCampo, false);
    // The filter button goes to the bar's left edge (the bar orders its buttons by Left).
    if (nToolBar()->ButtonCount() > 0) {
        Filtrar->SetLeft(nToolBar()->Buttons(0)->Left() - 1);
    }

    FPanelLock = new TnPanel(this);
    FPanelLock->SetName(QStringLiteral("nPanelLock"));
    FPanelLock->SetCaption(QString());
    FPanelLock->SetParent(nPanelTop());
    // Sits 20 pixels from the right edge: on a panel 600 wide it starts at 580, and the anchors
    // keep it there when the form is resized.
    FPanelLock->SetBounds(nPanelTop()->Width() - 20, 0, 20, 21);
    FPanelLock->SetAnchors(TAnchors{akTop, akRight});
    FPanelLock->SetVisible(false);
    FImageLock = new TnImage(this);
    FImageLock->SetName(QStringLiteral("nImageLock"));
    FImageLock->SetParent(FPanelLock);
    FImageLock->SetAlign(alClient);
    FImageLock->SetHint(QStringLiteral("Pressione \"Scroll Lock\" para ativar/desativar o bloqueio de alteração."));
    FImageLock->SetShowHint(true);
    FImageLock->OnDblClick = MakeEvent(this, &TnFrmCadastro::nImageLockDblClick);

    // Only the first panel is drawn by the form; nStatusBarDrawPanel colours its text by the first
    // letter.
    nStatusBar()->Panels()->Items(0)->SetStyle(psOwnerDraw);
    nStatusBar()->OnDrawPanel = MakeEvent(this, &TnFrmCadastro::nStatusBarDrawPanel);

    FAtalhos = new TAtalhosSecundarios(this);
    // Key preview lets the form see Scroll Lock and Esc before the focused control does.
    SetKeyPreview(true);
    OnKeyDown = MakeEvent(this, &TnFrmCadastro::FormKeyDown);
    OnKeyPress = MakeEvent(this, &TnFrmCadastro::FormKeyPress);
    OnCloseQuery = MakeEvent(this, &TnFrmCadastro::FormCloseQuery);
    // These assignments replace the handlers set by the base class, so the methods below call the
    // inherited version themselves.
    nDatasource()->OnStateChange = MakeEvent(this, &TnFrmCadastro::nDatasourceStateChange);
    nDatasource()->OnDataChange = MakeEvent(this, &TnFrmCadastro::nDatasourceDataChange);
    // The navigation asks first whether the record may be left.
    actDataSetFirst()->OnExecute = MakeEvent(this, &TnFrmCadastro::actDataSetFirstExecute);
    actDataSetPrior()->OnExecute = MakeEvent(this, &TnFrmCadastro::actDataSetPriorExecute);
    actDataSetNext()->OnExecute = MakeEvent(this, &TnFrmCadastro::actDataSetNextExecute);
    actDataSetLast()->OnExecute = MakeEvent(this, &TnFrmCadastro::actDataSetLastExecute);
    actDataSetRefresh()->OnExecute = MakeEvent(this, &TnFrmCadastro::actDataSetRefreshExecute);
    // Null means that no values are waiting; ApplyUpdates and ClientDataSetAfterInsert test these
    // two before using them.
    vI = rtl::Null();
    Ult = rtl::Null();
}

TnFrmCadastro::~TnFrmCadastro() {
    // Called while the object is still a TnFrmCadastro: in the base destructor, virtual calls
    // would no longer reach this class's overrides.
    BeforeDestruction();
}

TnAction* TnFrmCadastro::NovaAcaoCad(const QString& ANome, const QString& ACaption, const QString& AHint,
                                     const char* AAtalho, Integer AImagem, void (TnFrmCadastro::*AHandler)(TObject*)) {
    return NovaAcao(ANome, ACaption, AHint, AAtalho, AImagem, MakeEvent(this, AHandler));
}

// ---- Life cycle ---------------------------------------------------------------------------------

void TnFrmCadastro::AjustarBarraCad() {
    // The record band is as wide as its buttons; nToolBar takes the rest of the row.
    Integer Largura = 0;
    // Takes the furthest right edge among the visible buttons. If the last one starts at 69 and is
    // 23 wide, the bar gets 92 + 2 = 94; with no visible button it is 2.
    for (Integer I = 0; I < FToolBarCad->ButtonCount(); ++I) {
        const TToolButton* B = FToolBarCad->Buttons(I);
        if (B->Visible()) {
            Largura = std::max<Integer>(Largura, B->Left() + B->Width());
        }
    }
    FToolBarCad->SetWidth(Largura + 2);
}

void TnFrmCadastro::FormCreate(TObject* Sender) {
    TnFrmVisDataSet::FormCreate(Sender);
    FLocateDefault.clear();
    FFiltroPadrao.clear();
    // Without the image module the buttons would be blank, so they show captions instead; either
    // choice alters their widths, hence the new measurement.
    if (TnDMImage* Img = nDMImage_U::nDMImage()) {
        FToolBarCad->SetImages(Img->ImageList());
    } else {
        FToolBarCad->SetShowCaptions(true);
    }
    AjustarBarraCad();
    FPodeSetarFocoPrimeiro = true;
    FConfirmaDelete = true;
    vI = rtl::Null();
    FDMVirtual = false;
    FNaoApplyUpdateDelete = false;
    FNaoApplyUpdate = false;
    FEditLock = false;
    FFecharAfterPost = false;
    FKeyTabObservers.clear();
    AtualizarAcoes();
}

void TnFrmCadastro::FormDestroy(TObject* Sender) {
    // The module is noted before the inherited step and freed only if the form still holds the
    // same one afterwards. The handlers are given back before that, as they point to this form
    // while the dataset belongs to the module.
    TComponent* Modulo = DM();
    TnFrmVisDataSet::FormDestroy(Sender);
    FKeyTabObservers.clear();
    DevolverEventos();
    if (Modulo != nullptr && Modulo == DM()) {
        LiberarDM();
    }
}

void TnFrmCadastro::LiberarDM() {
    auto* Modulo = dynamic_cast<TnDM*>(DM());
    // The module outlives the form if the form was told not to destroy it, as during bulk
    // maintenance, or if the connection's setting says modules are not freed with their forms.
    if (!FPodeDestruirDM || Modulo == nullptr) {
        return;
    }
    if (TnDMConexao* C = nDMConexao_U::nDMConexao; C != nullptr && !C->DestruirDMComForm) {
        return;
    }
    // A new instance can take the name at once.
    Modulo->SetName(Modulo->Name() + QStringLiteral("Destruindo") + QString::number(rtl::GetTickCount()));
    // A client dataset module is released after 2000 milliseconds and not at once; another kind of
    // module is deleted immediately. Both have been renamed by then, for instance DMCliente to
    // DMClienteDestruindo followed by the tick count.
    if (dynamic_cast<TnDMClientDataSet*>(Modulo) != nullptr) {
        Modulo->LiberarAposIntervalo(2000);
    } else {
        delete Modulo;
    }
}

void TnFrmCadastro::FormShow(TObject* Sender) {
    TnFrmVisDataSet::FormShow(Sender);
    ConfigurarPosicao();
    // Visual configuration is allowed only while the form is on screen: switched on here after the
    // position is set, and off again in FormClose.
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM()); M != nullptr && !M->PodeConfigurarVisual()) {
        M->SetPodeConfigurarVisual(true);
    }
}

void TnFrmCadastro::FormActivate(TObject* Sender) {
    TnFrmVisDataSet::FormActivate(Sender);
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    // The flag skips the field check for a single activation: when it is false, this activation
    // sets it back to true and the next one checks again.
    if (FPodeChamarConfigurarCampo) {
        if (M != nullptr) {
            M->ChecarConfigurarCampo(ClientDataSet());
        }
    } else {
        FPodeChamarConfigurarCampo = true;
    }
    if (M != nullptr && M->AtualizarDMOnShow()) {
        M->DoAtualizarDM();
    }
}

void TnFrmCadastro::FormPaint(TObject* Sender) {
    TnFrmVisDataSet::FormPaint(Sender);
    // Looks for the same pending update as FormActivate, so a form that is repainted without being
    // activated also receives it.
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM()); M != nullptr && M->AtualizarDMOnShow()) {
        M->DoAtualizarDM();
    }
}

void TnFrmCadastro::FormClose(TObject* Sender, TCloseAction& Action) {
    TnFrmVisDataSet::FormClose(Sender, Action);
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM()); M != nullptr && M->PodeConfigurarVisual()) {
        M->SetPodeConfigurarVisual(false);
    }
}

void TnFrmCadastro::Configurar() {
    TnFrmVisDataSet::Configurar();
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM())) {
        M->SetLogarDB(true);
    }
}

void TnFrmCadastro::Notification(TComponent* AComponent, TOperation Operation) {
    // Clears the pointers to a browse form or dataset that is being freed. Without this,
    // DevolverEventos would write handlers into a destroyed dataset.
    if (Operation == opRemove) {
        if (AComponent == FfrmConsulta) {
            FfrmConsulta = nullptr;
        }
        if (AComponent == FEventosEm) {
            FEventosEm = nullptr;
        }
    }
    TnFrmVisDataSet::Notification(AComponent, Operation);
}

// Keeps the free notification in step with the pointer: dropped for the old form, asked for the
// new one. The old form is not freed here.
void TnFrmCadastro::SetfrmConsulta(TnFrm* Value) {
    if (FfrmConsulta != nullptr) {
        FfrmConsulta->RemoveFreeNotification(this);
    }
    FfrmConsulta = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
    }
}

// ---- Dataset events -----------------------------------------------------------------------------

void TnFrmCadastro::SetarEventosClientDataSet() {
    // Whatever was hooked before is given back first. If the same dataset were bound twice without
    // this, the saved handlers would be this form's own and each event would call itself without
    // end.
    DevolverEventos();
    TnFrmVisDataSet::SetarEventosClientDataSet();
    auto* C = dynamic_cast<TClientDataSet*>(ClientDataSet());
    if (C == nullptr) {
        return;
    }
    FOnClientDataSetAfterInsert = C->AfterInsert;
    C->AfterInsert = MakeEvent(this, &TnFrmCadastro::ClientDataSetAfterInsert);
    FOnClientDataSetAfterCancel = C->AfterCancel;
    C->AfterCancel = MakeEvent(this, &TnFrmCadastro::ClientDataSetAfterCancel);
    FOnClientDataSetBeforeInsert = C->BeforeInsert;
    C->BeforeInsert = MakeEvent(this, &TnFrmCadastro::ClientDataSetBeforeInsert);
    FOnClientDataSetBeforePost = C->BeforePost;
    C->BeforePost = MakeEvent(this, &TnFrmCadastro::ClientDataSetBeforePost);
    FOnClientDataSetReconcileError = C->OnReconcileError;
    C->OnReconcileError = MakeEvent(this, &TnFrmCadastro::ClientDataSetReconcileError);
    FOnClientDataSetAfterPost = C->AfterPost;
    C->AfterPost = MakeEvent(this, &TnFrmCadastro::ClientDataSetAfterPost);
    FOnClientDataSetAfterDelete = C->AfterDelete;
    C->AfterDelete = MakeEvent(this, &TnFrmCadastro::ClientDataSetAfterDelete);
    FOnClientDataSetBeforeCancel = C->BeforeCancel;
    C->BeforeCancel = MakeEvent(this, &TnFrmCadastro::ClientDataSetBeforeCancel);
    // Records which dataset holds the handlers, as the form's current dataset may be another by
    // the time they are given back.
    FEventosEm = C;
    C->FreeNotification(this);
}

void TnFrmCadastro::DevolverEventos() {
    // The exchange makes a second call do nothing, so both the destruction and a new binding may
    // call it freely.
    TClientDataSet* C = std::exchange(FEventosEm, nullptr);
    if (C == nullptr) {
        return;
    }
    C->AfterPost = FOnClientDataSetAfterPost;
    C->AfterDelete = FOnClientDataSetAfterDelete;
    C->AfterInsert = FOnClientDataSetAfterInsert;
    C->AfterCancel = FOnClientDataSetAfterCancel;
    C->BeforeInsert = FOnClientDataSetBeforeInsert;
    C->BeforePost = FOnClientDataSetBeforePost;
    C->BeforeCancel = FOnClientDataSetBeforeCancel;
    C->OnReconcileError = FOnClientDataSetReconcileError;
}

void TnFrmCadastro::ClientDataSetBeforeInsert(TDataSet* DataSet) {
    SetarFocoPrimeiro();
    if (FOnClientDataSetBeforeInsert) {
        FOnClientDataSetBeforeInsert(DataSet);
    }
    // The values must be read now, while the current record is still the one to copy from; after
    // the insert it is the new, blank one. An empty dataset leaves Ult null and nothing is pasted.
    Ult = rtl::Null();
    if (!DataSet->IsEmpty()) {
        try {
            nUtilDB::PegarValoresCampos(DataSet, Ult, QString());
        } catch (const std::exception&) {
            // The values to copy are a help: a blob that cannot be read now (the connection
            // gone) does not stop the new record, which may be a refused one offered again.
            Ult = rtl::Null();
        }
    }
    DataSet->SetModified(false);
}

void TnFrmCadastro::ClientDataSetAfterInsert(TDataSet* DataSet) {
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    // Visual configuration is held back while the values go in, so that each field change does not
    // trigger it, and is then put back and checked once, on the error path as well.
    const bool Visual = M != nullptr && M->PodeConfigurarVisual();
    if (M != nullptr) {
        M->SetPodeConfigurarVisual(false);
    }
    try {
        if (!rtl::VarIsNullOrEmpty(Ult)) {
            nUtilDB::ColarValoresCopiaveis(DataSet, Ult);
        }
        // The module's own handler runs after the paste, so the values it sets prevail over the
        // copied ones.
        if (FOnClientDataSetAfterInsert) {
            FOnClientDataSetAfterInsert(DataSet);
        }
    } catch (...) {
        if (M != nullptr) {
            M->SetPodeConfigurarVisual(Visual);
            M->ChecarConfigurarCampo(DataSet);
        }
        throw;
    }
    if (M != nullptr) {
        M->SetPodeConfigurarVisual(Visual);
        M->ChecarConfigurarCampo(DataSet);
    }
    // Copied and default values do not count as the user's changes; an untouched new record can
    // then be cancelled without a question by ChecarRegistroPendente and FecharRegistro.
    DataSet->SetModified(false);
    if (DataSet->IsEmpty()) {
        SetEstaInserindo(true);
    }
}

void TnFrmCadastro::ClientDataSetBeforePost(TDataSet* DataSet) {
    // Comes before anything else, as its exception is what stops the post while the lock is on.
    ChecarEditLock();
    // Noted here because by AfterPost the state is back to browse and no longer tells an insert
    // from an edit.
    SetEstaInserindo(DataSet->State() == dsInsert);
    if (FOnClientDataSetBeforePost) {
        FOnClientDataSetBeforePost(DataSet);
    }
}

void TnFrmCadastro::ClientDataSetAfterPost(TDataSet* DataSet) {
    // With FNaoApplyUpdate set, the change stays in the client dataset and is not sent to the
    // database.
    if (!FNaoApplyUpdate) {
        ApplyUpdates(DataSet);
    }
    // ApplyUpdates raises FEstaRecolErro through the reconcile handler. A refused record must not
    // reach the browse form, run the module's handler, or close this form.
    if (!FEstaRecolErro) {
        if (FOnClientDataSetAfterPost) {
            FOnClientDataSetAfterPost(DataSet);
        }
        // A browse form linked to this one is brought up to date directly; otherwise those of the
        // class named in CadCons are reached through nUtilForm.
        auto* Consulta = FfrmConsulta != nullptr ? dynamic_cast<TnDMClientDataSet*>(FfrmConsulta->DM()) : nullptr;
        if (Consulta != nullptr) {
            Consulta->SincroInserirOuAlterar(DataSet);
        } else if (auto* N = dynamic_cast<TnClientDataSet*>(DataSet); N != nullptr && !N->CadCons.isEmpty()) {
            nUtilForm::SincronizarInserirOuAlterar(N->CadCons, DataSet);
        }
        if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM())) {
            M->DepoisSincronizar();
        }
        if (FFecharAfterPost) {
            FEstaRecolErro = false;
            Close();
            // Leaves at once, as nothing more should be inserted on a form that has been asked to
            // close.
            return;
        }
    }
    auto* N = dynamic_cast<TnClientDataSet*>(DataSet);
    const bool Grade = N != nullptr && (N->TipoForm() == ntfCadGrid || N->TipoForm() == ntfConGrid ||
                                        N->TipoForm() == ntfCadCxGrid);
    // A further insert follows only a new record that was saved without error. FEstaEmActionInsert
    // rules out a post caused by the Append in Inserir, which is already opening the next record
    // and would otherwise give two.
    const bool Seguir = EstaInserindo() && !FEstaRecolErro && !FEstaEmActionInsert;
    if (N != nullptr && N->AutoInsert && Seguir && !Grade) {
        FInsert->Execute();
    } else if (Seguir && DetalheCount() > 0 && (N == nullptr || !N->AutoInsert)) {
        // A new record of the detail whose grid or frame has the focus.
        TWinControl* Foco = FocusedControl();
        TComponent* Dono = nullptr;
        // A grid is owned directly by its detail form; another control is traced up through its
        // parents to the field frame, whose owner is the detail form. Without a match Dono stays
        // null and no detail is inserted.
        if (dynamic_cast<TnDBGrid*>(Foco) != nullptr) {
            Dono = Foco->Owner();
        } else {
            for (TControl* P = Foco; P != nullptr; P = P->Parent()) {
                if (dynamic_cast<InFraControle*>(P) != nullptr) {
                    Dono = P->Owner();
                    break;
                }
            }
        }
        for (Integer I = 0; I < DetalheCount(); ++I) {
            auto* D = dynamic_cast<TnFrmCadastro*>(GetDetalhes(I));
            auto* DN = D != nullptr ? dynamic_cast<TnClientDataSet*>(D->ClientDataSet()) : nullptr;
            // Only the detail that has the focus and allows automatic insertion gets the new
            // record, and the loop ends with it.
            if (D != nullptr && D == Dono && DN != nullptr && DN->AutoInsert) {
                D->actDataSetInsert()->Execute();
                break;
            }
        }
    }
    FEstaRecolErro = false;
}

void TnFrmCadastro::ClientDataSetBeforeCancel(TDataSet* DataSet) {
    if (FOnClientDataSetBeforeCancel) {
        FOnClientDataSetBeforeCancel(DataSet);
    }
}

void TnFrmCadastro::ClientDataSetAfterCancel(TDataSet* DataSet) {
    if (!FNaoApplyUpdate) {
        if (auto* C = dynamic_cast<TClientDataSet*>(DataSet)) {
            // Throws away what is still pending in the change log, including a change kept there
            // by an earlier refusal, and not just the edit being cancelled.
            C->CancelUpdates();
        }
    }
    if (FOnClientDataSetAfterCancel) {
        FOnClientDataSetAfterCancel(DataSet);
    }
}

void TnFrmCadastro::ClientDataSetBeforeDelete(TDataSet* DataSet) {
    // The lock is tested before the question, so nobody is asked to confirm a deletion that would
    // then be refused.
    ChecarEditLock();
    FEstaRecolErro = false;
    if (FConfirmaDelete && !nUtil::EhModoTeste()) {
        QString Texto = QStringLiteral("Deseja excluir o registro atual (") + Caption() + QStringLiteral(")?");
        if (auto* N = dynamic_cast<TnClientDataSet*>(DataSet); N != nullptr && !N->MsgDelete.isEmpty()) {
            Texto += QStringLiteral("\r\n") + N->MsgDelete;
        }
        // Only the first button, index 0, goes on; another answer raises the silent abort, which
        // stops the deletion without a message.
        if (nDialogs::nMessageDlgDefaultCancel(Texto, mtWarning, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0, 1,
                                               1) != 0) {
            rtl::Abort();
        }
    }
    TnFrmVisDataSet::ClientDataSetBeforeDelete(DataSet);
    const QString Campos = CamposChave();
    // Read while the record still exists, because AfterDelete needs the key to take the row out of
    // the browse forms. Without key fields the value is null.
    FChaveDelete = Campos.isEmpty() ? rtl::Null() : nUtil::PegarValoresCampos(DataSet, Campos);
}

QString TnFrmCadastro::CamposChave() const {
    // Prefers the dataset's own index fields and falls back on the module's primary key, passing
    // over the value "~". The result may still be empty.
    QString Campos;
    if (auto* N = dynamic_cast<TnClientDataSet*>(ClientDataSet())) {
        Campos = N->CamposIndice();
    }
    if (Campos.isEmpty()) {
        if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM()); M != nullptr && M->ChavePrimaria() != QLatin1String("~")) {
            Campos = M->ChavePrimaria();
        }
    }
    return Campos;
}

void TnFrmCadastro::ClientDataSetAfterDelete(TDataSet* DataSet) {
    if (!FNaoApplyUpdateDelete) {
        ApplyUpdates(DataSet);
    }
    // A refused deletion brings the record back, so the details are loaded again and the browse
    // forms keep their row.
    if (FEstaRecolErro) {
        DetalheRefreshTodos();
        return;
    }
    if (FOnClientDataSetAfterDelete) {
        FOnClientDataSetAfterDelete(DataSet);
    }
    auto* N = dynamic_cast<TnClientDataSet*>(DataSet);
    const QString Campos = CamposChave();
    auto* Consulta = FfrmConsulta != nullptr ? dynamic_cast<TnDMClientDataSet*>(FfrmConsulta->DM()) : nullptr;
    if (Consulta != nullptr) {
        Consulta->SincroDeletar(Campos, FChaveDelete);
    } else if (N != nullptr && !N->CadCons.isEmpty()) {
        nUtilForm::SincronizarDeletar(N->CadCons, Campos, FChaveDelete);
    }
}

// ---- Saving -------------------------------------------------------------------------------------

void TnFrmCadastro::CarregarRegistrosPendentes(TDataSet* ADataSet) {
    auto* C = dynamic_cast<TnClientDataSet*>(ADataSet);
    if (C == nullptr) {
        return;
    }
    auto* M = dynamic_cast<TnDMClientDataSet*>(C->Owner());
    // Going to the last record makes the client dataset fetch what its provider still holds,
    // before updates are applied; the bookmark then returns to the same record. Imports skip this,
    // as does a dataset that is not browsing or has everything.
    if (C->Active() && C->State() == dsBrowse && C->HasProvider() && !C->ProviderEOF() && M != nullptr &&
        !M->Importacao()) {
        const TBookmark Marca = C->GetBookmark();
        C->Last();
        if (C->BookmarkValid(Marca)) {
            C->GotoBookmark(Marca);
        }
    }
    // Climbs the chain of masters, doing the same for each; a dataset that is its own master ends
    // it.
    if (C->MasterSource() != nullptr && C->MasterSource()->DataSet() != ADataSet) {
        CarregarRegistrosPendentes(C->MasterSource()->DataSet());
    }
}

// Sends the pending changes and then carries out what ClientDataSetReconcileError decided. A
// refused insert, for example, is cancelled during the update with its values kept in vI, and
// after the call a new record is appended and filled with them. These steps wait until the update
// is over because they move the dataset or open a record in it.
void TnFrmCadastro::ApplyUpdates(TDataSet* ADataSet) {
    FKeyviolComAutoInc = false;
    CarregarRegistrosPendentes(ADataSet);
    auto* C = dynamic_cast<TClientDataSet*>(ADataSet);
    if (C == nullptr) {
        return;
    }
    const auto Aplicar = [this, C] {
        try {
            // Zero errors are tolerated, so the first refused row ends the update. Refusals arrive
            // through the reconcile event; the catch blocks are for errors that never got that
            // far.
            C->ApplyUpdates(0);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& E) {
            // Nothing reconciled (the connection failed, a handler raised): a reconcile error of
            // the kind the module noted, settled on the client's own record.
            auto* M = dynamic_cast<TnDMClientDataSet*>(C->Owner());
            const TUpdateKind Tipo = M != nullptr ? M->CDSUpdateKind() : ukModify;
            // Wraps the original exception too, so that the kind of database error can still be
            // recognised from it.
            EReconcileError Erro(EUpdateError(QString::fromUtf8(E.what()), 0, std::current_exception()));
            TReconcileAction Acao = raSkip;
            // Here the handler receives the client's own dataset, so it must not write a new key
            // into it and ask for a correction.
            FSemCorrecao = true;
            try {
                ClientDataSetReconcileError(C, &Erro, Tipo, Acao);
            } catch (...) {
                FSemCorrecao = false;
                throw;
            }
            FSemCorrecao = false;
            // No reconcile loop is running to honour the chosen action, so a cancel is carried out
            // by hand.
            if (Acao == raCancel) {
                try {
                    C->CancelUpdates();
                } catch (const std::exception&) {
                    // A row gone from the database cannot read its blobs as it comes back; the
                    // refresh that follows drops it.
                    if (!FRegistroNaoEncontrado) {
                        throw;
                    }
                }
            }
        }
    };
    Aplicar();
    // The flag is set when the handler corrected the key. It is cleared before the second attempt,
    // so there are two attempts at the most.
    if (FKeyviolComAutoInc) {
        // The record with its new key goes once more; a second violation is not corrected again.
        FKeyviolComAutoInc = false;
        FSemCorrecao = true;
        try {
            Aplicar();
        } catch (...) {
            FSemCorrecao = false;
            throw;
        }
        FSemCorrecao = false;
    }
    if (!rtl::VarIsNullOrEmpty(vI)) {
        // Emptied before Append, since that call fires the insert events. The values are set after
        // those events, so they overwrite whatever was pasted from the previous record.
        const QVariant Valores = std::exchange(vI, rtl::Null());
        C->Append();
        SetEstaInserindo(true);
        nUtilDB::SetarValoresCampos(C, Valores, QString());
    }
    if (FRegistroNaoEncontrado) {
        // The row is no longer in the database, so the data is read again: through the module when
        // there is one, otherwise by the dataset alone.
        FRegistroNaoEncontrado = false;
        if (auto* M = dynamic_cast<TnDMClientDataSet*>(C->Owner())) {
            M->Refresh();
        } else {
            C->Refresh();
        }
    }
    if (FVaParaOAnterior) {
        FVaParaOAnterior = false;
        C->Prior();
    }
    if (FVoltarEdicao) {
        FVoltarEdicao = false;
        // Only a record at rest can be reopened for editing; a dataset left empty has none to
        // reopen.
        if (C->State() == dsBrowse && !C->IsEmpty()) {
            C->Edit();
        }
    }
}

// Classifies the error and chooses the action. A refused change is skipped, so it stays pending
// and the record goes back to editing; a refused insert is cancelled and offered again; a refused
// deletion is cancelled and the cursor moves to the previous record. A key violation on an insert
// may be corrected with a new code, and a record not found is cancelled whatever the operation
// was.
void TnFrmCadastro::ClientDataSetReconcileError(TClientDataSet* DataSet, EReconcileError* E, TUpdateKind UpdateKind,
                                                TReconcileAction& Action) {
    // The results of an earlier error are cleared before the module's handler runs; what this
    // error needs is set further down.
    FEstaRecolErro = true;
    FVaParaOAnterior = false;
    vI = rtl::Null();
    if (FOnClientDataSetReconcileError) {
        FOnClientDataSetReconcileError(DataSet, E, UpdateKind, Action);
    }
    const TnDBErros Tipo = E == nullptr ? neDesconhecido : nUtilException::PegarTipoErroExcecao(*E);
    QString Texto = E != nullptr ? E->Message() : QString();
    // A null E gives neDesconhecido, so the pointer is dereferenced only when there is an
    // exception.
    if (Tipo != neDesconhecido) {
        Texto = nUtilDB::MensagemErroBanco(*E);
    }
    const auto Mostrar = [&Texto] { nDialogs::nShowException(Exception(Texto)); };
    const auto Reoferecer = [this, DataSet, &Action] {
        // The values must be saved before the action takes effect, as cancelling the insert
        // removes the record they come from.
        nUtilDB::PegarValoresCampos(DataSet, vI, QString());
        SetEstaInserindo(false);
        Action = raCancel;
    };
    const auto PorTipo = [&] {
        switch (UpdateKind) {
            case ukModify:
                Action = raSkip;
                FVoltarEdicao = true;
                break;
            case ukInsert:
                Reoferecer();
                break;
            case ukDelete:
                FVaParaOAnterior = true;
                Action = raCancel;
                break;
        }
    };
    switch (Tipo) {
        case neKeyViolation:
            if (UpdateKind == ukInsert) {
                // When FSemCorrecao is set, no field is looked for, so the violation is treated as
                // an ordinary refused insert and shown to the user.
                TField* Chave = FSemCorrecao ? nullptr : CampoAutoIncremento(DataSet);
                if (Chave != nullptr) {
                    FKeyviolComAutoInc = true;
                    // The definitions are the client dataset's fields'.
                    TField* Proprio = ClientDataSet()->FindField(Chave->FieldName());
                    TnFieldDefinicao* Def = Proprio != nullptr ? nClientDataSet_U::DefinicaoDe(Proprio) : nullptr;
                    Int64 Valor = 0;
                    // A field with a sequence takes its next value; otherwise the next code is
                    // worked out for the field, preferring the form's own field, which carries the
                    // definition.
                    if (Def != nullptr && !Def->NomeSequence().trimmed().isEmpty()) {
                        Valor = nUtilSequence::PegarProximoValor(nUtil::MontarNomeSequence(Def->NomeSequence(), DataSet));
                    } else {
                        Valor = nUtilDB::ProximoCodigoCampo(Proprio != nullptr ? Proprio : Chave);
                    }
                    DataSet->Edit();
                    Chave->SetNewValue(QVariant(static_cast<qlonglong>(Valor)));
                    DataSet->Post();
                    Action = raCorrect;
                    // The error counts as solved, so AfterPost may go on to synchronise;
                    // ApplyUpdates sees FKeyviolComAutoInc and sends the record once more.
                    FEstaRecolErro = false;
                } else {
                    Reoferecer();
                }
            } else {
                PorTipo();
            }
            if (Action != raCorrect) {
                Mostrar();
            }
            break;
        case neRegistroNaoEncontrado:
            Action = raCancel;
            Mostrar();
            FRegistroNaoEncontrado = true;
            break;
        default:
            PorTipo();
            // The text of a silent abort is not shown, since whoever raised it meant to stop
            // without a message.
            if (Texto != QLatin1String("Operation aborted")) {
                Mostrar();
            }
            break;
    }
}

TField* TnFrmCadastro::CampoAutoIncremento(TDataSet* DataSet) const {
    const QStringList Nomes = CamposChave().split(u';', Qt::SkipEmptyParts);
    // Starts from the last key field: with "EMPRESA;CODIGO", CODIGO is tried before EMPRESA. The
    // definition is read from the form's dataset, but the field returned is that of the dataset
    // passed in, where the new value must be written.
    for (auto I = Nomes.size() - 1; I >= 0; --I) {
        TField* F = DataSet->FindField(Nomes[I].trimmed());
        TField* Proprio = ClientDataSet()->FindField(Nomes[I].trimmed());
        TnFieldDefinicao* Def = Proprio != nullptr ? nClientDataSet_U::DefinicaoDe(Proprio) : nullptr;
        if (F != nullptr && Def != nullptr && Def->AutoIncrementar()) {
            return F;
        }
    }
    return nullptr;
}

// ---- Actions ------------------------------------------------------------------------------------

void TnFrmCadastro::ExecutarAcao(TComponent* AAcao) {
    if (auto* A = dynamic_cast<TBasicAction*>(AAcao)) {
        A->Execute();
    }
}

// Runs the action and, if it fails, offers to cancel the changes and runs it again. The action may
// therefore run twice and must be written for that; it normally begins with
// ChecarRegistroPendente, which finds nothing pending the second time. A silent abort passes
// straight through, and an error in the second run goes to the caller.
void TnFrmCadastro::ComRecuperacao(const std::function<void()>& AAcao) {
    try {
        AAcao();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& E) {
        if (!nFrmVisDataSet_U::PerguntarCancelarAlteracoes(QString::fromUtf8(E.what()))) {
            throw;
        }
        FCancel->Execute();
        AAcao();
    }
}

void TnFrmCadastro::SemControleConexao(const std::function<void()>& AAcao) {
    TnDMConexao* C = nDMConexao_U::nDMConexao;
    if (C == nullptr) {
        AAcao();
        return;
    }
    // Connection control is off only while the action runs. Afterwards it returns to what the
    // connection's setting asks for, not to the state found on entry, and does so on an error too.
    C->ControleConexao(false);
    try {
        AAcao();
    } catch (...) {
        C->ControleConexao(!C->SemControleConexao);
        throw;
    }
    C->ControleConexao(!C->SemControleConexao);
}

void TnFrmCadastro::RemoverFiltroPadrao() {
    TDataSet* DS = ClientDataSet();
    if (DS == nullptr || !DS->Filtered() || FFiltroPadrao.isEmpty()) {
        return;
    }
    DS->SetFiltered(false);
    QString Filtro = DS->Filter();
    // Cuts out only the user's part, as stored by ActFiltrarRegistrosCadastroExecute, and leaves
    // other conditions active. If no text is left, filtering stays off.
    const qsizetype I = Filtro.indexOf(FFiltroPadrao, 0, Qt::CaseInsensitive);
    if (I >= 0) {
        Filtro.remove(I, FFiltroPadrao.size());
    }
    Filtro = Filtro.trimmed();
    DS->SetFilter(Filtro);
    DS->SetFiltered(!Filtro.isEmpty());
    FFiltroPadrao.clear();
}

void TnFrmCadastro::Inserir() {
    TDataSet* DS = ClientDataSet();
    if (DS == nullptr) {
        return;
    }
    // A new record that did not meet the user's filter would disappear from view once posted, so
    // that filter goes first.
    RemoverFiltroPadrao();
    // Append posts a record still being edited, and the flag tells ClientDataSetAfterPost that the
    // next insert is already under way. It must be lowered on an error too, or automatic insertion
    // would stop working.
    FEstaEmActionInsert = true;
    try {
        DS->Append();
    } catch (...) {
        FEstaEmActionInsert = false;
        throw;
    }
    FEstaEmActionInsert = false;
}

void TnFrmCadastro::actDataSetInsertExecute(TObject* Sender) {
    bool Inseriu = false;
    ComRecuperacao([this, Sender, &Inseriu] {
        if (ChecarRegistroPendente(Sender)) {
            Inserir();
            Inseriu = true;
        }
    });
    // Marked only if the insert took place: the user may have answered "Cancelar" to the save
    // question, which leaves the old record open.
    if (Inseriu) {
        SetEstaInserindo(true);
    }
}

// Shared by the four moves: each runs the inherited method only once the record may be left. If an
// inherited method were virtual, the call through this pointer would come back to this class's
// handler and loop.
void TnFrmCadastro::Navegar(void (TnFrmVisDataSet::*AHerdado)(TObject*)) {
    ComRecuperacao([this, AHerdado] {
        if (ChecarRegistroPendente(this)) {
            (this->*AHerdado)(this);
        }
    });
}

void TnFrmCadastro::actDataSetFirstExecute(TObject*) {
    Navegar(&TnFrmVisDataSet::actDataSetFirstExecute);
}

void TnFrmCadastro::actDataSetPriorExecute(TObject*) {
    Navegar(&TnFrmVisDataSet::actDataSetPriorExecute);
}

void TnFrmCadastro::actDataSetNextExecute(TObject*) {
    Navegar(&TnFrmVisDataSet::actDataSetNextExecute);
}

void TnFrmCadastro::actDataSetLastExecute(TObject*) {
    Navegar(&TnFrmVisDataSet::actDataSetLastExecute);
}

void TnFrmCadastro::actDataSetRefreshExecute(TObject*) {
    ComRecuperacao([this] {
        if (!ChecarRegistroPendente(this)) {
            return;
        }
        // In this mode nothing is loaded without being asked for, so the button opens the menu of
        // loading choices and does not refresh.
        if (PegarPerfCadNaoTrazNada() == nmfDemanda) {
            // Just below the refresh button.
            TToolButton* Botao = nullptr;
            for (Integer I = 0; I < nToolBar()->ButtonCount() && Botao == nullptr; ++I) {
                if (nToolBar()->Buttons(I)->Name() == QLatin1String("ToolBtnDataSetRefresh")) {
                    Botao = nToolBar()->Buttons(I);
                }
            }
            QWidget* W = Botao != nullptr ? Botao->Widget() : nullptr;
            FPopupMenuRefresh->SetPopupComponent(Botao);
            const QPoint P = W != nullptr ? W->mapToGlobal(QPoint(0, W->height())) : QPoint(Left(), Top());
            FPopupMenuRefresh->Popup(P.x(), P.y());
            return;
        }
        TnFrmVisDataSet::actDataSetRefreshExecute(this);
        TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
        // The browse form is refreshed along with this one, unless there is none or the
        // connection's setting forbids it.
        if (FfrmConsulta == nullptr || (Conexao != nullptr && Conexao->PerfConNaoAtualizarDCLookup)) {
            return;
        }
        // The browse forms publish no "ClientDataSet": the one they are bound to.
        TDataSet* DS = DataSetConsulta();
        // Going through the module is preferred; a dataset owned by something else is refreshed
        // directly, and only while open, as a closed one cannot be.
        if (auto* M = dynamic_cast<TnDMClientDataSet*>(DS != nullptr ? DS->Owner() : nullptr)) {
            M->Refresh();
        } else if (DS != nullptr && DS->Active()) {
            DS->Refresh();
        }
    });
}

void TnFrmCadastro::Atualizar1Click(TObject*) {
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM())) {
        // The lookup data is renewed before the records that refer to it, and the details come
        // after their master.
        M->AtualizarDCLookup();
        M->Refresh();
    }
    DetalheRefreshTodos();
}

void TnFrmCadastro::Carregartodos1Click(TObject*) {
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    if (M == nullptr) {
        return;
    }
    const QString Texto = rtl::StripHotkey(FCarregarTodos1->Caption()) +
                          QStringLiteral("\r\n\r\nEsta operação pode demorar alguns minutos, dependendo da quantidade "
                                         "de registros. Confirma?");
    if (nDialogs::nMessageDlg(Texto, mtConfirmation, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) != 0) {
        return;
    }
    // Master and details are emptied before the fetch, so no rows from the earlier load remain
    // among the new ones.
    TnDataSetHelper::EmptyDataSet(ClientDataSet());
    DetalheEmptyDataSetTodos();
    M->FetchRegistros(PegarFiltroMaster(), QString(), QString(), QString(), QString(), QString(), QString(), -1, -1);
}

void TnFrmCadastro::Carregarcomfiltro1Click(TObject*) {
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    TDataSet* DS = ClientDataSet();
    if (M == nullptr || DS == nullptr) {
        return;
    }
    QString Filtro;
    // Lets the module take part in building each condition of the dialog's filter.
    const TnMontarFiltroEvento Montar = [M](InFraControle* AFrame, const QString& ACampo, QString& AFiltro,
                                            bool AEhSQL) {
        return M->DoMontarFiltro(dynamic_cast<TObject*>(AFrame), ACampo, AFiltro, AEhSQL);
    };
    if (!nFrmDlgFiltro_U::ShowFiltro(DS, Filtro, true, Montar)) {
        return;
    }
    // An empty filter would load everything, so it needs the same confirmation as loading all; a
    // filter with text goes straight on.
    if (Filtro.trimmed().isEmpty() &&
        nDialogs::nMessageDlg(Caption() + QStringLiteral("\r\n\r\nFiltro vazio.\r\n\r\nEsta oparação pode demorar "
                                                         "alguns minutos, dependendo da quantidade de resgistros. "
                                                         "Confirma?"),
                              mtConfirmation, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) != 0) {
        return;
    }
    std::unique_ptr<TnFraProgresso> Progresso(nFraProgresso_U::CriarFraProgresso(this));
    Progresso->MostrarTexto(this, QStringLiteral("Carregando registros com filtro"));
    // Reopened empty, without its open and close handlers nor its controls.
    const TDataSetNotifyEvent AntesAbrir = std::exchange(DS->BeforeOpen, TDataSetNotifyEvent());
    const TDataSetNotifyEvent DepoisAbrir = std::exchange(DS->AfterOpen, TDataSetNotifyEvent());
    const TDataSetNotifyEvent AntesFechar = std::exchange(DS->BeforeClose, TDataSetNotifyEvent());
    const TDataSetNotifyEvent DepoisFechar = std::exchange(DS->AfterClose, TDataSetNotifyEvent());
    // Used on both paths. Without it an error in reopening would leave the dataset's controls
    // frozen and its handlers lost.
    const auto Restaurar = [&] {
        DS->EnableControls();
        DS->BeforeOpen = AntesAbrir;
        DS->AfterOpen = DepoisAbrir;
        DS->BeforeClose = AntesFechar;
        DS->AfterClose = DepoisFechar;
    };
    DS->DisableControls();
    try {
        TnDataSetHelper::SetDefaultFields(DS, false);
        DS->Close();
        // The parameters are renewed between closing and opening, so that the reopened dataset
        // uses the new ones.
        M->AtualizarParametro();
        DS->Open();
    } catch (...) {
        Restaurar();
        throw;
    }
    Restaurar();
    const QString Mestre = PegarFiltroMaster();
    if (!Mestre.isEmpty()) {
        Filtro += QStringLiteral(" and ") + Mestre;
    }
    DetalheEmptyDataSetTodos();
    M->FetchRegistros(Filtro, QString(), QString(), QString(), QString(), QString(), QString(), -1, -1);
}

void TnFrmCadastro::actDataSetEditExecute(TObject*) {
    // An edit must not count as an insert, or saving it would start another new record.
    SetEstaInserindo(false);
    if (TDataSet* DS = ClientDataSet()) {
        DS->Edit();
    }
}

void TnFrmCadastro::actDataSetPostExecute(TObject*) {
    // A failed post leaves through SemControleConexao, which puts connection control back before
    // the error reaches the user.
    SemControleConexao([this] {
        if (TDataSet* DS = ClientDataSet()) {
            DS->Post();
        }
    });
}

void TnFrmCadastro::actDataSetCancelExecute(TObject*) {
    SetEstaInserindo(false);
    if (TDataSet* DS = ClientDataSet()) {
        DS->Cancel();
    }
}

void TnFrmCadastro::actDataSetDeleteExecute(TObject*) {
    SemControleConexao([this] {
        TDataSet* DS = ClientDataSet();
        if (DS == nullptr) {
            return;
        }
        // There is no record to delete, so a message takes the place of the dataset's own error.
        if (DS->IsEmpty()) {
            nDialogs::nMessageDlg(Caption() + QStringLiteral(" está vazio(a)!"), mtWarning, {QStringLiteral("Ok")}, 0);
        } else {
            DS->Delete();
        }
    });
}

void TnFrmCadastro::ActFocoPaiExecute(TObject*) {
    // Without a parent the form is not embedded and has no outer form to give the focus to.
    if (Parent() == nullptr) {
        return;
    }
    if (auto* Pai = dynamic_cast<TnFrmCadastro*>(nUtilForm::AcharFormPai(Parent()))) {
        Pai->SetarFocoPrimeiro();
    }
}

// Answers 0 to save, 1 to discard and 2 to stay; callers treat whatever is neither 0 nor 1 as
// staying on the record.
Integer TnFrmCadastro::PerguntarSalvar(const QString& ACaption) {
    return nDialogs::nMessageDlgDefaultCancel(ACaption + QStringLiteral("\r\nRegistro não salvo. Deseja Salvar?"),
                                              mtConfirmation,
                                              {QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Cancelar")},
                                              0, 2, 2);
}

// Answers whether the caller may leave the current record. Nothing being edited gives true, and an
// edit without changes is cancelled in silence. A changed record is saved or dropped as the user
// chooses, and only "Cancelar" gives false. An error while saving goes up to ComRecuperacao.
bool TnFrmCadastro::ChecarRegistroPendente(TObject*) {
    TDataSet* DS = ClientDataSet();
    if (!EmEdicao(DS)) {
        return true;
    }
    if (!DS->Modified()) {
        FCancel->Execute();
        return true;
    }
    TnDMConexao* C = nDMConexao_U::nDMConexao;
    // Without a connection, or when UsuarioNaoNivel2 is false, no question is asked and the record
    // stays as it is; the operation that follows has to settle it.
    if (C == nullptr || !C->UsuarioNaoNivel2()) {
        return true;
    }
    switch (PerguntarSalvar(Caption())) {
        case 0:
            FPost->Execute();
            return true;
        case 1:
            FCancel->Execute();
            return true;
        default:
            return false;
    }
}

// ---- Enabling -----------------------------------------------------------------------------------

void TnFrmCadastro::nDatasourceStateChange(TObject* Sender) {
    TnFrmVisDataSet::nDatasourceStateChange(Sender);
    AtualizarAcoes();
}

void TnFrmCadastro::AtualizarAcoes() {
    // A state change may arrive while the base class is still being built, before these actions
    // are made.
    if (FInsert == nullptr) {
        return;
    }
    const bool Autorizado = nUtilBloqueioModulo_U::ObjetoAutorizado(ntoCadastro, Action());
    if (nUtil::EhModoTeste()) {
        return;
    }
    const Word R = Action() != nullptr ? Action()->Direito() : 0;
    TDataSet* DS = ClientDataSet();
    const bool Ativo = DS != nullptr && DS->Active() && DS->CanModify();
    const bool Usavel = Ativo && Autorizado;
    const bool Editando = EmEdicao(DS);
    // The rights are bits of one number: 8 allows inserting, 16 editing and 32 deleting, while
    // saving needs 8 or 16. With 24 the user can insert, edit and save but not delete. Insert
    // stays enabled during an edit, since its action settles the open record first; cancel needs
    // neither right nor authorisation, so an edit can be abandoned.
    SetarEnabledAction(FInsert, Usavel && (R & 8) != 0);
    SetarEnabledAction(FDelete, Usavel && !Editando && (R & 32) != 0);
    SetarEnabledAction(FEdit, Usavel && !Editando && (R & 16) != 0);
    SetarEnabledAction(FPost, Usavel && Editando && (R & (8 | 16)) != 0);
    SetarEnabledAction(FCancel, Ativo && Editando);
}

void TnFrmCadastro::nDatasourceDataChange(TObject* Sender, TField* Field) {
    TnFrmVisDataSet::nDatasourceDataChange(Sender, Field);
    TDataSet* DS = ClientDataSet();
    TWinControl* Foco = FocusedControl();
    // Text is selected only while browsing, so typing is not disturbed; memos and code editors
    // keep their cursor.
    if (DS == nullptr || DS->State() != dsBrowse || Foco == nullptr || dynamic_cast<TMemo*>(Foco) != nullptr ||
        EhEditorCodigo(Foco)) {
        return;
    }
    // The focus may be on an inner control, so the parents are followed up to the nearest field
    // frame and the search ends there.
    for (TControl* P = Foco; P != nullptr; P = P->Parent()) {
        if (auto* Fra = dynamic_cast<InFraControle*>(P)) {
            // Selecting all would check a check box, and so edit the record being browsed.
            if (dynamic_cast<TCheckBox*>(Fra->ControleInterno()) == nullptr && dynamic_cast<TCheckBox*>(Foco) == nullptr) {
                Fra->SelecionarTudo();
            }
            return;
        }
    }
}

// ---- Edit lock, keys, close ---------------------------------------------------------------------

void TnFrmCadastro::ChecarEditLock() {
    TDataSet* DS = ClientDataSet();
    // Deleting starts from dsBrowse and saving a change from dsEdit, so both are stopped; a record
    // being inserted may still be saved while the lock is on.
    if (FEditLock && DS != nullptr && (DS->State() == dsBrowse || DS->State() == dsEdit)) {
        throw Exception(MsgEditLock);
    }
}

void TnFrmCadastro::SetEditLock(bool Value) {
    FEditLock = Value;
    FPanelLock->SetVisible(Value);
    if (!Value || !Visible()) {
        return;
    }
    // Blinks for about a second: shown on steps 0, 2 and 4, hidden on 1 and 3, for 200
    // milliseconds each, so it ends visible. processEvents lets each step be painted, and it also
    // handles other waiting events in the meantime.
    for (Integer Passo = 0; Passo < 5; ++Passo) {
        FPanelLock->SetVisible(Passo % 2 == 0);
        QCoreApplication::processEvents();
        Pausar(200);
    }
}

void TnFrmCadastro::nStatusBarDrawPanel(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect) {
    TCanvas* C = StatusBar->Canvas();
    if (C == nullptr) {
        return;
    }
    // The canvas keeps the font of the previous drawing, so it is reset before the first panel's
    // colours are chosen: bold green for a text starting with "I", bold red for "E".
    C->Font()->SetStyle(TFontStyles{});
    C->Font()->SetColor(clWindowText);
    if (Panel->Index() == 0 && Panel->Text().startsWith(u'I')) {
        C->Font()->SetStyle(TFontStyles{fsBold});
        C->Font()->SetColor(clGreen);
    } else if (Panel->Index() == 0 && Panel->Text().startsWith(u'E')) {
        C->Font()->SetStyle(TFontStyles{fsBold});
        C->Font()->SetColor(clRed);
    }
    C->FillRect(Rect);
    C->TextOut(Rect.Left + 1, Rect.Top, Panel->Text());
}

void TnFrmCadastro::nImageLockDblClick(TObject*) {
    // The image can be seen only while the lock is on, so a double click has nothing to do but
    // release it.
    SetEditLock(false);
}

void TnFrmCadastro::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_SCROLL) {
        // Toggles the form's own flag; the state of the keyboard's Scroll Lock light is not
        // consulted.
        SetEditLock(!FEditLock);
    }
}

void TnFrmCadastro::FormKeyPress(TObject*, QChar& Key) {
    // 0x1B is Esc, which closes the form only when it is modal; elsewhere the key keeps its usual
    // meaning.
    if (Key == QChar(0x1B) && Modal()) {
        ActClose()->Execute();
    }
}

bool TnFrmCadastro::DialogKey(Word Key, TShiftState Shift) {
    // The inherited handling comes first, so observers are told of Tab after it has run, whether
    // or not the key was handled.
    const bool Tratou = TnFrmVisDataSet::DialogKey(Key, Shift);
    if (Key == VK_TAB) {
        NotificarObservadores();
    }
    return Tratou;
}

// Settles one form's record before closing and answers whether closing may go on; the same steps
// serve this form and its details. A new record nobody changed is cancelled without a question.
bool TnFrmCadastro::FecharRegistro(TnFrmCadastro* AForm, bool APerguntar) {
    TDataSet* DS = AForm->ClientDataSet();
    if (DS == nullptr || !DS->Active()) {
        return true;
    }
    if (DS->State() == dsInsert && !DS->Modified()) {
        AForm->FCancel->Execute();
        return true;
    }
    if (!EmEdicao(DS)) {
        return true;
    }
    // With the question switched off, the open record is discarded, not saved.
    if (!APerguntar) {
        AForm->FCancel->Execute();
        return true;
    }
    switch (PerguntarSalvar(AForm->Caption())) {
        case 0:
            AForm->FPost->Execute();
            return true;
        case 1:
            AForm->FCancel->Execute();
            return true;
        default:
            return false;
    }
}

void TnFrmCadastro::FormCloseQuery(TObject* Sender, bool& CanClose) {
    TnFrmVisDataSet::FormCloseQuery(Sender, CanClose);
    TDataSet* DS = ClientDataSet();
    if (DS == nullptr || !DS->Active()) {
        return;
    }
    if (EmEdicao(DS)) {
        // CanClose is only ever lowered, so a refusal by the base class stands. When this form's
        // own record is open, the details are not examined.
        if (!FecharRegistro(this, FConfirmarSalvarRegistroAoFechar)) {
            CanClose = false;
        }
        return;
    }
    // Each detail is asked even after one has refused, so several questions may follow one
    // another.
    for (Integer I = 0; I < DetalheCount(); ++I) {
        if (auto* D = dynamic_cast<TnFrmCadastro*>(GetDetalhes(I))) {
            if (!FecharRegistro(D, FConfirmarSalvarRegistroAoFechar)) {
                CanClose = false;
            }
        }
    }
}

// ---- Other operations ---------------------------------------------------------------------------

void TnFrmCadastro::SetarFocoPrimeiro() {
    TDataSet* DS = ClientDataSet();
    // An empty or closed dataset has no record to edit, so the focus stays where it is.
    if (FPodeSetarFocoPrimeiro && DS != nullptr && DS->Active() && !DS->IsEmpty()) {
        FocarPrimeiroControle();
    }
}

bool TnFrmCadastro::EhMestreDetalhe() const {
    auto* C = dynamic_cast<TClientDataSet*>(ClientDataSet());
    // Both a master source and master fields are needed. ActConsultarExecute relies on a true
    // answer to use MasterSource() without testing it.
    return C != nullptr && C->MasterSource() != nullptr && !C->MasterFields().isEmpty();
}

void TnFrmCadastro::ProcurarRegistro(TField* AField) {
    auto* C = dynamic_cast<TClientDataSet*>(ClientDataSet());
    if (C == nullptr || AField == nullptr) {
        return;
    }
    const QStringList Indice = C->IndexFieldNames().split(u';', Qt::SkipEmptyParts);
    const bool EhIndice = std::any_of(Indice.begin(), Indice.end(), [AField](const QString& N) {
        return N.trimmed().compare(AField->FieldName(), Qt::CaseInsensitive) == 0;
    });
    if (EhIndice) {
        // EditKey keeps the search values already in the key buffer, and GotoKey moves to the
        // record that matches them. A field outside the index cannot be searched this way, so
        // nothing happens for it.
        C->EditKey();
        C->GotoKey();
    }
}

void TnFrmCadastro::SetPodeDestruirDM(bool Value) {
    FPodeDestruirDM = Value;
    // Passed down through the details and their own details, so a whole tree of embedded forms
    // follows one decision.
    for (Integer I = 0; I < DetalheCount(); ++I) {
        if (auto* D = dynamic_cast<TnFrmCadastro*>(GetDetalhes(I))) {
            D->SetPodeDestruirDM(Value);
        }
    }
}

void TnFrmCadastro::AdicionarObservador(InFormKeyTabObserver* Observer) {
    // The list does not own its observers, so each must remove itself before it is destroyed.
    // Adding one twice gets it told twice, and RemoverObservador takes out one entry at a time.
    if (Observer != nullptr) {
        FKeyTabObservers.push_back(Observer);
    }
}

void TnFrmCadastro::RemoverObservador(InFormKeyTabObserver* Observer) {
    const auto At = std::find(FKeyTabObservers.begin(), FKeyTabObservers.end(), Observer);
    if (At != FKeyTabObservers.end()) {
        FKeyTabObservers.erase(At);
    }
}

void TnFrmCadastro::NotificarObservadores() {
    // An observer may leave the list while it is told.
    const std::vector<InFormKeyTabObserver*> Lista = FKeyTabObservers;
    for (InFormKeyTabObserver* O : Lista) {
        // The walk goes over a copy, so each observer is looked up in the live list before it is
        // called; one removed by an earlier observer is skipped, and one just added waits for the
        // next Tab.
        if (std::find(FKeyTabObservers.begin(), FKeyTabObservers.end(), O) != FKeyTabObservers.end()) {
            O->NotificarKeyTab();
        }
    }
}

bool TnFrmCadastro::AtalhosSecundarios() const {
    return FAtalhos->Ativos;
}

void TnFrmCadastro::SetAtalhosSecundarios(bool Value) {
    // Affects only Ctrl+S and Ctrl+W; the actions' own shortcuts, such as F4 for saving, go on
    // working.
    FAtalhos->Ativos = Value;
}
