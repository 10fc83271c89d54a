/*
 * Builds a form's standard tool bar, status bar, actions and favourites menu in code and runs the
 * help, close and balloon behaviour behind them. The constructor creates the components in
 * parent-before-child order, FormCreate adds pictures and the favourites hook, and FormShow picks
 * the close shortcuts once the form's role is known. Field help runs in two steps: GetUrlHelpFile
 * records the focused frame in FFraControle while it builds the address, and the balloon is filled
 * from that frame when the page has loaded. The browser and balloon may belong to the main menu
 * form, so they are looked up at each use and detached when this form is destroyed. Buttons get
 * their actions through links held in FLinks, which must not outlive the buttons.
 */
#include "forms/nFrmVisual_U.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

#include "core/nUtil.h"
#include "core/nUtilHelp.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nFraControleIntf.h"
#include "forms/nUtilForm.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/Mdi.h"
#include "platform/widgets/Menus.h"
#include "ui/ILinkCadastro_U.h"
#include "ui/nActionList_U.h"
#include "ui/nCoolBar_U.h"
#include "ui/nDMImage_U.h"
#include "ui/nPanel_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nStatusBar_U.h"
#include "ui/nToolBar_U.h"
#include "ui/nUtilWEB.h"
#include "ui/nWebBrowser_U.h"

namespace {
// Given by nActionListPegarDireito for every action that asks this form's main list, whichever
// action it is.
constexpr Word DireitoTotal = 56;

// Focus is looked up for the whole application, so the result can be a control of another form. It
// is null when nothing has focus.
TControl* ControleAtivo() {
    QWidget* W = QApplication::focusWidget();
    return W != nullptr ? rtl::FindControl(W) : nullptr;
}
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFrmVisual) {
    P.Method("FormResize", &TnFrmVisual::FormResize);
}

// Takes the form's secondary close shortcuts after its action lists.
class TnFrmVisual::TAtalhoSecundario : public TComponent, public TShortCutSource {
public:
    // Owned by the form through TComponent, so FForm stays valid for as long as this object is
    // used.
    explicit TAtalhoSecundario(TnFrmVisual* AForm) : TComponent(AForm), TShortCutSource(this, 2), FForm(AForm) {}
    bool IsShortCut(TShortCut ShortCut) override {
        // Esc over the balloon only hides it.
        if (ShortCut == rtl::ShortCut(VK_ESCAPE, TShiftState()) && FForm->FBalloonHint != nullptr &&
            FForm->FBalloonHint->Active()) {
            // Returning true consumes the key, so the same Esc does not go on to close the form. A
            // second Esc, with the balloon gone, reaches the test below.
            FForm->OcultarBalloonControle();
            return true;
        }
        // The list is read at each key press, so changes by FormShow and RemoverEscFechar take
        // effect at once. While ActClose is disabled the secondary shortcuts are refused too, and
        // false leaves the key to other handlers.
        const auto& L = FForm->FCloseSecundarios;
        if (std::find(L.begin(), L.end(), ShortCut) == L.end() || !FForm->FActClose->Enabled()) {
            return false;
        }
        FForm->FActClose->Execute();
        return true;
    }

private:
    TnFrmVisual* FForm;
};

// Order matters here: each parent exists before its children, the actions exist before the buttons
// that link to them, and the favourites actions exist before the menu items. Everything is owned
// by the form except the buttons, which their tool bar owns.
TnFrmVisual::TnFrmVisual(TComponent* AOwner, TnAction* _AAction) : TnFrm(AOwner, _AAction) {
    FStatusBar = new TnStatusBar(this);
    FStatusBar->SetName(QStringLiteral("nStatusBar"));
    FStatusBar->SetParent(this);
    FStatusBar->SetAlign(alBottom);

    // The caption is cleared after the name is set, because in the VCL model naming a control can
    // also set its caption, and the panel would then show its own name.
    const auto Painel = [this](const QString& ANome, TWinControl* APai, TAlign AAlign) {
        auto* P = new TnPanel(this);
        P->SetName(ANome);
        P->SetParent(APai);
        P->SetAlign(AAlign);
        P->SetCaption(QString());
        return P;
    };
    FPanelTop = Painel(QStringLiteral("nPanelTop"), this, alTop);
    FPanelTop->SetHeight(26);
    // The right panel keeps a strip 5 wide, and the client panel with the cool bar takes what is
    // left of the top panel.
    FPanelDireita = Painel(QStringLiteral("nPanelDireita"), FPanelTop, alRight);
    FPanelDireita->SetWidth(5);
    FPanelClient = Painel(QStringLiteral("nPanelClient"), FPanelTop, alClient);
    FCoolBar = new TnCoolBar(this);
    FCoolBar->SetName(QStringLiteral("nCoolBar"));
    FCoolBar->SetParent(FPanelClient);
    FCoolBar->SetAlign(alClient);
    FToolBar = new TnToolBar(this);
    FToolBar->SetName(QStringLiteral("nToolBar"));
    FToolBar->SetParent(FCoolBar);
    FToolBar->SetShowHint(true);

    FActionList = new TnActionList(this);
    FActionList->SetName(QStringLiteral("nActionList"));
    // Connected before the first action joins the list, so no action can ask for its right and
    // find no answer.
    FActionList->OnPegarDireito = MakeEvent(this, &TnFrmVisual::nActionListPegarDireito);
    FActAjudaControl = NovaAcao(QStringLiteral("ActAjudaControl"), QStringLiteral("ActAjudaControl"), QString(),
                                "F1", 44, MakeEvent(this, &TnFrmVisual::ActAjudaControlExecute));
    FActAjuda = NovaAcao(QStringLiteral("ActAjuda"), QStringLiteral("Ajuda"), QStringLiteral("Ajuda da janela"),
                         "Ctrl+F1", 36, MakeEvent(this, &TnFrmVisual::ActAjudaExecute));
    FActAjuda->SetCriarHTTP(true);
    FActPropriedades = NovaAcao(QStringLiteral("ActPropriedades"), QStringLiteral("Propriedades"),
                                QStringLiteral("Informações adicionais"), "Alt+Enter", 164,
                                MakeEvent(this, &TnFrmVisual::ActPropriedadesExecute));
    FActClose = NovaAcao(QStringLiteral("ActClose"), QStringLiteral("Close"), QStringLiteral("Fechar a janela"),
                         "Ctrl+F4", 38, MakeEvent(this, &TnFrmVisual::ActCloseExecute));
    FActCfgControleTempo =
        NovaAcao(QStringLiteral("ActCfgControleTempo"), QStringLiteral("Configurar Controle Tempo"),
                 QStringLiteral("Configurar Controle Tempo"), "Ctrl+T", 163,
                 MakeEvent(this, &TnFrmVisual::ActCfgControleTempoExecute));
    FActInformacaoCampo = NovaAcao(QStringLiteral("ActInformacaoCampo"), QStringLiteral("Informações Campo"),
                                   QStringLiteral("Exibe informações adicionais sobre o campo"), "Shift+Alt+I", 95,
                                   MakeEvent(this, &TnFrmVisual::ActInformacaoCampoExecute));
    // ActLinks is created with an empty handler. The action that opens nPopupMenuFavoritos from
    // the keyboard is ActLinksExecutar, which has its own shortcut and no image (-1).
    FActLinks = NovaAcao(QStringLiteral("ActLinks"), QStringLiteral("Favoritos"), QStringLiteral("Favoritos"),
                         "Shift+Ctrl+Alt+I", 234, TNotifyEvent());
    FActLinks->SetCriarHTTP(true);
    FActLinksExecutar = NovaAcao(QStringLiteral("ActLinksExecutar"), QStringLiteral("Links Executar"), QString(),
                                 "Ctrl+Alt+I", -1, MakeEvent(this, &TnFrmVisual::ActLinksExecutarExecute));
    // This one is a plain TAction, not a TnAction, so NovaAcao cannot make it and its properties
    // are set by hand.
    FActAbrirCadastroLocaliza = new TAction(this);
    FActAbrirCadastroLocaliza->SetName(QStringLiteral("ActAbrirCadastroLocaliza"));
    FActAbrirCadastroLocaliza->SetActionList(FActionList);
    FActAbrirCadastroLocaliza->SetHint(QStringLiteral("Abrir o cadastro ao qual o registro se refere"));
    FActAbrirCadastroLocaliza->SetShortCut(rtl::TextToShortCut(QStringLiteral("Alt+Up")));
    FActAbrirCadastroLocaliza->SetImageIndex(326);
    FActAbrirCadastroLocaliza->OnExecute = MakeEvent(this, &TnFrmVisual::ActAbrirCadastroLocalizarExecute);

    // The favourites actions live in a list of their own. AcharAcao searches only nActionList, so
    // EdEnabledAction and EdVisibleAction do not find them.
    FActionListFavoritos = new TnActionList(this);
    FActionListFavoritos->SetName(QStringLiteral("nActionListFavoritos"));
    auto* ActAdicionar = new TnAction(this);
    ActAdicionar->SetName(QStringLiteral("ActAdicionar"));
    ActAdicionar->SetActionList(FActionListFavoritos);
    ActAdicionar->SetCategory(QStringLiteral("Favoritos"));
    ActAdicionar->SetCaption(QStringLiteral("Adicionar"));
    ActAdicionar->SetShortCut(rtl::TextToShortCut(QStringLiteral("Ctrl+F")));
    ActAdicionar->SetImageIndex(235);
    ActAdicionar->SetControlaDireito(false);
    auto* ActOrganizar = new TnAction(this);
    ActOrganizar->SetName(QStringLiteral("ActOrganizar"));
    ActOrganizar->SetActionList(FActionListFavoritos);
    ActOrganizar->SetCategory(QStringLiteral("Favoritos"));
    ActOrganizar->SetCaption(QStringLiteral("Organizar..."));
    ActOrganizar->SetControlaDireito(false);
    FPopupMenuFavoritos = new TnPopupMenu(this);
    FPopupMenuFavoritos->SetName(QStringLiteral("nPopupMenuFavoritos"));
    // The caption is set after the action, since linking an action copies its caption into the
    // item. A null action leaves the item unlinked, as for the "-" item, which the menu draws as a
    // separator line.
    const auto Item = [this](const QString& ANome, TCustomAction* AAcao, const QString& ACaption) {
        auto* I = new TMenuItem(this);
        I->SetName(ANome);
        if (AAcao != nullptr) {
            I->SetAction(AAcao);
        }
        I->SetCaption(ACaption);
        FPopupMenuFavoritos->Items()->Add(I);
    };
    Item(QStringLiteral("miAdicionar"), ActAdicionar, QStringLiteral("Adicionar"));
    Item(QStringLiteral("miOrganizar"), ActOrganizar, QStringLiteral("Organizar..."));
    Item(QStringLiteral("N1"), nullptr, QStringLiteral("-"));

    // Buttons from the right: each new one goes after the last.
    NovoBotao(QStringLiteral("ToolBtnAjuda"), FActAjuda, false);
    NovoBotao(QStringLiteral("ToolBtnPropriedades"), FActPropriedades, false);
    NovoBotao(QStringLiteral("ToolBtnInfCampo"), FActInformacaoCampo, false);
    NovoBotao(QStringLiteral("ToolSepPropriedades"), nullptr, true);
    NovoBotao(QStringLiteral("ToolBtnCfgControleTempo"), FActCfgControleTempo, false);
    NovoBotao(QStringLiteral("ToolSepCfgControleTempo"), nullptr, true);
    NovoBotao(QStringLiteral("ToolBtnClose"), FActClose, false);
    NovoBotao(QStringLiteral("ToolSepClose"), nullptr, true);
    // The style is set on the button NovoBotao returns. ActLinksExecutarExecute later finds this
    // button by its name, so the two strings must stay equal.
    NovoBotao(QStringLiteral("ToolBtnLinks"), FActLinks, false)->SetStyle(tbsDropDown);
    NovoBotao(QStringLiteral("ToolButtonAbrirLocalizar"), FActAbrirCadastroLocaliza, false);

    FAtalhoSecundario = new TAtalhoSecundario(this);
}

// The links point at buttons, so they are released here, before the base destructor runs and the
// owned components go.
TnFrmVisual::~TnFrmVisual() {
    FLinks.clear();
}

// The action is owned by the form, unlike the run-time ones CriarToolButton makes, which the
// action list owns. AAtalho is read as Latin-1 text and parsed, so it must be in the form
// TextToShortCut knows, such as "Ctrl+F4".
TnAction* TnFrmVisual::NovaAcao(const QString& ANome, const QString& ACaption, const QString& AHint,
                                const char* AAtalho, Integer AImagem, const TNotifyEvent& AHandler) {
    auto* A = new TnAction(this);
    A->SetName(ANome);
    A->SetActionList(FActionList);
    A->SetCaption(ACaption);
    A->SetHint(AHint);
    A->SetShortCut(rtl::TextToShortCut(QString::fromLatin1(AAtalho)));
    A->SetImageIndex(AImagem);
    A->SetLogarDB(false);
    A->OnExecute = AHandler;
    return A;
}

TToolButton* TnFrmVisual::NovoBotao(const QString& ANome, TCustomAction* AAction, bool ASeparador,
                                    TToolBar* ABarra) {
    TToolBar* Barra = ABarra != nullptr ? ABarra : FToolBar;
    // An empty bar starts at 0. Otherwise the button goes one pixel past the last one: with the
    // last at 24 and 23 wide, X is 24 + 23 + 1 = 48.
    Integer X = 0;
    if (Barra->ButtonCount() > 0) {
        TToolButton* Ultimo = Barra->Buttons(Barra->ButtonCount() - 1);
        X = Ultimo->Left() + Ultimo->Width() + 1;
    }
    auto* B = new TToolButton(Barra);
    B->SetName(ANome);
    if (ASeparador) {
        B->SetStyle(tbsSeparator);
        B->SetWidth(8);
    }
    // Left is set before the parent because the bar orders its buttons by Left as they join it.
    // Set afterwards, the button would join at its default position.
    B->SetLeft(X);
    B->SetParent(Barra);
    // A button without an action gets no entry in FLinks, which is why AcaoDoBotao returns null
    // for separators.
    if (AAction != nullptr) {
        auto L = std::make_unique<TControlActionLink>(B);
        L->SetAction(AAction);
        FLinks.emplace_back(B, std::move(L));
    }
    return B;
}

// Matches by pointer in FLinks, so it knows buttons made by NovoBotao and by CriarToolButton on
// any bar, but not those linked elsewhere.
TCustomAction* TnFrmVisual::AcaoDoBotao(const TToolButton* ABotao) const {
    for (const auto& [B, L] : FLinks) {
        if (B == ABotao) {
            return L->Action();
        }
    }
    return nullptr;
}

QString TnFrmVisual::GetActiveHint() const {
    if (FStatusBar->Panels()->Count() > 0) {
        return FStatusBar->Panels()->Items(FStatusBar->Panels()->Count() - 1)->Text();
    }
    return FStatusBar->SimpleText();
}

void TnFrmVisual::SetActiveHint(const QString& Value) {
    // The base runs first and AfterSetHintEvent last, so a listener that reads GetActiveHint
    // already sees the new text.
    TnFrm::SetActiveHint(Value);
    const int N = FStatusBar->Panels()->Count();
    if (N > 0) {
        FStatusBar->SetSimplePanel(false);
        FStatusBar->Panels()->Items(N - 1)->SetText(Value);
    } else {
        FStatusBar->SetSimplePanel(true);
        FStatusBar->SetSimpleText(Value);
    }
    if (AfterSetHintEvent) {
        AfterSetHintEvent(Value);
    }
}

// Forms with help per field override this. The empty answer makes ExibirBalloonAjuda read the
// element "CorpoAjuda".
QString TnFrmVisual::PegarChaveAjuda() {
    return QString();
}

void TnFrmVisual::CopiarCenario(TObject* Sender) {
    (void)Sender;
    rtl::Clipboard().SetAsText(nUtil::PegarCenario(this));
}

void TnFrmVisual::MostrarLog(TObject* Sender) {
    (void)Sender;
    nUtil::MostrarLog(this);
}

// Can be called more than once: each action is added only if the list does not have it yet. The
// names searched for must match what CriarToolButton derives from the caption, so a change of
// caption needs the same change in the FindAction text, or repeated calls would add duplicates.
void TnFrmVisual::Configurar() {
    if (!nUtil::EhUsoInterno()) {
        return;
    }
    if (FActionList->FindAction(QStringLiteral("actCopiar_cenario")) == nullptr) {
        CriarToolButton(QStringLiteral("Copiar cenário"), QStringLiteral("Copiar cenário"), 53,
                        MakeEvent(this, &TnFrmVisual::CopiarCenario),
                        rtl::TextToShortCut(QStringLiteral("Alt+Shift+Ctrl+C")), 0, -1, true, true, true);
    }
    // The log button also needs an assigned hook and a run outside the cloud; otherwise it is
    // simply not made.
    if (nUtil::GanchoMostrarLog.Atribuido() && !nUtil::EhCloud() &&
        FActionList->FindAction(QStringLiteral("actMostrar_log")) == nullptr) {
        CriarToolButton(QStringLiteral("Mostrar log"), QStringLiteral("Mostrar log"), 263,
                        MakeEvent(this, &TnFrmVisual::MostrarLog),
                        rtl::TextToShortCut(QStringLiteral("Alt+Shift+Ctrl+L")), 0, -1, true, true, true);
    }
}

// Besides returning the address, this records the focused control's owner as the current help
// frame, which ExibirBalloonAjuda and ExibirBalloonHint read later. An override that drops this
// step leaves them without a frame to work on.
QString TnFrmVisual::GetUrlHelpFile() {
    TControl* Ativo = ControleAtivo();
    TComponent* Frame = Ativo != nullptr ? Ativo->Owner() : nullptr;
    auto* Fra = dynamic_cast<InFraControle*>(Frame);
    // The frame is seen both as an interface and as a control. The control side is needed for
    // finding the parent form and for the free notification.
    auto* FraControle = Fra != nullptr ? dynamic_cast<TControl*>(Frame) : nullptr;
    // Called with null as well, so a request made outside any field frame forgets the previous
    // frame.
    DefinirFraControle(FraControle);
    QString Pagina;
    TCustomForm* Pai = FraControle != nullptr ? nUtilForm::AcharFormPai(FraControle) : nullptr;
    const QString KeyPai = nUtilForm::ChaveAjudaComponente(Pai);
    if (!KeyPai.isEmpty()) {
        Pagina = KeyPai;
        // The extension is cut because it may have to follow a field keyword: a parent key
        // "/cliente.htm" becomes "/cliente", which ends as "/cliente.NOME" for a frame with
        // keyword NOME, or "/cliente.htm" again without one.
        const qsizetype P = Pagina.indexOf(QStringLiteral(".htm"));
        if (P >= 0) {
            Pagina.remove(P, 4);
        }
    } else {
        // Without a parent key the page is this form's name minus its first three characters, so
        // "FrmCliente" gives "Cliente".
        Pagina = Name().mid(3);
    }
    const QString Base = QStringLiteral("mk:@MSITStore:") + nUtilHelp::ArquivoAjuda() + QStringLiteral("::") + Pagina;
    const QString KeyFra = Fra != nullptr ? Fra->HelpKeyword() : QString();
    if (FraControle != nullptr && !KeyFra.isEmpty()) {
        return Base + QLatin1Char('.') + KeyFra;
    }
    return Base + QStringLiteral(".htm");
}

// Keeps one free notification, on the current frame only. The old frame is released before the new
// one is registered, and the same frame twice is ignored so that it is not registered again.
void TnFrmVisual::DefinirFraControle(TComponent* AFrame) {
    if (FFraControle == AFrame) {
        return;
    }
    if (FFraControle != nullptr) {
        FFraControle->RemoveFreeNotification(this);
    }
    FFraControle = AFrame;
    if (AFrame != nullptr) {
        AFrame->FreeNotification(this);
    }
}

// The interface is cast anew at each call from the stored component. A null component gives null,
// so callers test the result.
InFraControle* TnFrmVisual::FraControle() const {
    return dynamic_cast<InFraControle*>(FFraControle);
}

// Clears the cached pointer when the frame, browser or balloon is freed before the form. Without
// this the next help request would use a dead object; with it, Nav and BalloonHint make a new one
// and FraControle answers null.
void TnFrmVisual::Notification(TComponent* AComponent, TOperation Operation) {
    TnFrm::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == FFraControle) {
        FFraControle = nullptr;
    } else if (AComponent == FNav) {
        FNav = nullptr;
    } else if (AComponent == FBalloonHint) {
        FBalloonHint = nullptr;
    }
}

// The main menu form is asked at every call and its browser wins when it has one. The form's own
// is made only as a fallback, hidden, since it serves just to load the page whose text goes into
// the balloon.
TnWebBrowser* TnFrmVisual::Nav() {
    if (auto* Menu = dynamic_cast<InFrmMenu*>(nUtilForm::MainForm())) {
        if (TnWebBrowser* N = Menu->Nav()) {
            return N;
        }
    }
    if (FNav == nullptr) {
        FNav = new TnWebBrowser(this);
        FNav->SetName(QStringLiteral("FNav"));
        FNav->SetVisible(false);
        FNav->FreeNotification(this);
    }
    return FNav;
}

// Same choice as in Nav. This call creates a balloon when there is none, so code that only wants
// to hide one must not use it.
TnBalloonHint* TnFrmVisual::BalloonHint() {
    if (auto* Menu = dynamic_cast<InFrmMenu*>(nUtilForm::MainForm())) {
        if (TnBalloonHint* B = Menu->BalloonHint()) {
            return B;
        }
    }
    if (FBalloonHint == nullptr) {
        FBalloonHint = new TnBalloonHint(this);
        FBalloonHint->FreeNotification(this);
    }
    return FBalloonHint;
}

void TnFrmVisual::ActInformacaoCampoExecute(TObject* Sender) {
    (void)Sender;
    ExibirBalloonControle();
}

// Works as a toggle: with a balloon showing, the call hides it and stops. Otherwise the focused
// control must belong to a field frame with an inner control, or nothing happens.
void TnFrmVisual::ExibirBalloonControle() {
    TnBalloonHint* Balao = BalloonHint();
    if (Balao->Active()) {
        OcultarBalloonControle();
        return;
    }
    TControl* Ativo = ControleAtivo();
    auto* Fra = Ativo != nullptr ? dynamic_cast<InFraControle*>(Ativo->Owner()) : nullptr;
    if (Fra == nullptr || Fra->ControleInterno() == nullptr) {
        return;
    }
    // Must come before the page load, because this call stores the frame the balloon will be
    // attached to.
    const QString Url = GetUrlHelpFile();
    TnWebBrowser* N = Nav();
    // Set before Navigate so that a page which completes quickly is not missed.
    N->OnDocumentComplete = MakeEvent(this, &TnFrmVisual::NavDocumentComplete);
    if (N->LocationURL() != Url) {
        N->Navigate(Url);  // the balloon shows when the page completes
    } else {
        // The page is already loaded and no completion would come, so the handler is called
        // directly.
        NavDocumentComplete(N, Url);
    }
}

void TnFrmVisual::NavDocumentComplete(TObject* Sender, const QString& AUrl) {
    (void)Sender;
    (void)AUrl;
    // The handler serves one load only. It is removed after the balloon shows, because the browser
    // may be shared and a later page loaded by another form would open this balloon again.
    ExibirBalloonAjuda();
    if (TnWebBrowser* N = Nav()) {
        N->OnDocumentComplete = {};
    }
}

// Uses the frame stored when help was requested, not the present focus, which may have moved while
// the page loaded. If that frame was freed meanwhile, it does nothing.
void TnFrmVisual::ExibirBalloonAjuda() {
    InFraControle* Fra = FraControle();
    if (Fra == nullptr) {
        return;
    }
    QString Chave = PegarChaveAjuda();
    if (Chave.isEmpty()) {
        Chave = QStringLiteral("CorpoAjuda");
    }
    THTMLDocument* Documento = Nav()->Document();
    THTMLElement* Elemento = UtilHtml::getElementById(Chave, Documento);
    if (Elemento == nullptr) {
        // Second try with a broader key: "cliente.nome" is cut to "cliente", while a key without a
        // dot, such as "nome", goes to "CorpoAjuda". There is no third try.
        const qsizetype Ponto = Chave.indexOf(u'.');
        Chave = Ponto >= 0 ? Chave.left(Ponto) : QStringLiteral("CorpoAjuda");
        Elemento = UtilHtml::getElementById(Chave, Documento);
    }
    QString Texto = Elemento != nullptr ? Elemento->innerText().trimmed() : QString();
    // A missing element and one holding only blanks both end here, and the control's own hint is
    // used. If that is empty too, ExibirBalloonHint shows nothing.
    if (Texto.isEmpty()) {
        if (auto* C = dynamic_cast<TControl*>(Fra->ControleInterno())) {
            Texto = C->Hint();
        }
    }
    ExibirBalloonHint(Texto);
}

void TnFrmVisual::ExibirBalloonHint(const QString& AText) {
    InFraControle* Fra = FraControle();
    auto* Controle = Fra != nullptr ? dynamic_cast<TControl*>(Fra->ControleInterno()) : nullptr;
    if (AText.isEmpty() || Controle == nullptr) {
        return;
    }
    TnBalloonHint* Balao = BalloonHint();
    Balao->ActivateHint(Controle, nUtil::QuebrarLinhasCRLF(AText, 75), Fra->LabelCaption(), nbiInfo, 0);
    // The frame is told the balloon's real state after the attempt, not an assumed true.
    // OcultarBalloonControle reports back the same way.
    Fra->SetBalloonCtrlAtivo(Balao->Active());
}

// Reads the pointers directly instead of calling BalloonHint, which would create a balloon just to
// hide it. This runs on each activation, deactivation and destruction, so it must also work when
// no balloon was ever made.
void TnFrmVisual::OcultarBalloonControle() {
    // Nothing made yet: nothing to hide.
    TnBalloonHint* Balao = FBalloonHint;
    if (auto* Menu = dynamic_cast<InFrmMenu*>(nUtilForm::MainForm())) {
        if (TnBalloonHint* B = Menu->BalloonHint()) {
            Balao = B;
        }
    }
    if (Balao == nullptr) {
        return;
    }
    Balao->CancelHint();
    if (InFraControle* Fra = FraControle()) {
        Fra->SetBalloonCtrlAtivo(Balao->Active());
    }
}

void TnFrmVisual::FormActivate(TObject* Sender) {
    TnFrm::FormActivate(Sender);
    // Hidden on entering and on leaving the form, since the balloon may be shared and could still
    // belong to a field of another window.
    OcultarBalloonControle();
}

void TnFrmVisual::FormDeactivate(TObject* Sender) {
    TnFrm::FormDeactivate(Sender);
    OcultarBalloonControle();
}

void TnFrmVisual::FormDestroy(TObject* Sender) {
    TnFrm::FormDestroy(Sender);
    OcultarBalloonControle();
    // The browser may be the main form's: no page load may reach this form later.
    if (auto* Menu = dynamic_cast<InFrmMenu*>(nUtilForm::MainForm())) {
        if (TnWebBrowser* N = Menu->Nav()) {
            N->OnDocumentComplete = {};
        }
    }
    // The form's own browser is detached too. FNav is tested directly because Nav would create one
    // during destruction.
    if (FNav != nullptr) {
        FNav->OnDocumentComplete = {};
    }
}

void TnFrmVisual::PegarCampos(TnStringArray& ACampos) {
    (void)ACampos;
}

void TnFrmVisual::PegarValores(TnStringArray& AValores, const TnStringArray& ACampos) {
    (void)AValores;
    (void)ACampos;
}

void TnFrmVisual::SetarValores(const TnStringArray& AValores, const TnStringArray& ACampos) {
    (void)AValores;
    (void)ACampos;
}

QString TnFrmVisual::SelfTest(const TnStringArray& AValores, const TnStringArray& ACampos) {
    (void)AValores;
    (void)ACampos;
    return QStringLiteral("_");
}

// Makes the action, then leaves the button to the other overload. The name comes from the caption:
// "Calcular" gives "actCalcular", so two actions with the same caption on one form would ask for
// the same name. The owner is the action list, and a class passed in AClasse must build its action
// with that owner.
TToolButton* TnFrmVisual::CriarToolButton(const QString& ACaption, const QString& AHint, Integer AImageIndex,
                                          const TNotifyEvent& AOnExecute, TShortCut AShortCut, Integer AToolBar,
                                          Integer AMenuIndex, bool AMenuSeparador, bool ALogarDB, bool ACriarHTTP,
                                          TnActionClasse AClasse) {
    TnAction* A = AClasse != nullptr ? AClasse(FActionList) : new TnAction(FActionList);
    A->SetActionList(FActionList);
    A->SetCaption(ACaption);
    A->SetHint(AHint);
    A->SetName(nUtil::TextoParaIdentificador(QStringLiteral("act") + ACaption));
    A->OnExecute = AOnExecute;
    // Menu index and separator are stored on the action, not passed on, because the other overload
    // reads them from there to place the button.
    A->SetShortCut(AShortCut);
    A->SetMenuIndex(AMenuIndex);
    A->SetMenuSeparador(AMenuSeparador);
    A->SetImageIndex(AImageIndex);
    A->GetDireito();  // the list answers the full right (nActionListPegarDireito)
    A->SetLogarDB(ALogarDB);
    A->SetCriarHTTP(ACriarHTTP);
    A->SetDadoAdicional(QStringLiteral("custom"));
    return CriarToolButton(A, AToolBar);
}

TToolButton* TnFrmVisual::CriarToolButton(TCustomAction* AAction, Integer AToolBar) {
    // AAction may belong to another form's list. The copy in this list, named for example
    // "actCalcularReplicada", is what lets its shortcut work here, while the button is linked to
    // AAction itself.
    auto* Replicada = TnActionReplicada::CreateNew(FActionList, AAction);
    Replicada->SetName(nUtil::TextoParaIdentificador(AAction->Name() + QStringLiteral("Replicada")));

    std::vector<TToolBar*> Barras;
    for (int I = 0; I < FCoolBar->ControlCount(); ++I) {
        if (auto* T = dynamic_cast<TToolBar*>(FCoolBar->Controls(I))) {
            Barras.push_back(T);
        }
    }
    // The index is clamped, never refused: with two bars, 5 gives the second and -1 the first.
    // When the cool bar holds no tool bar the standard one is used, which also keeps Barras.size()
    // - 1 from wrapping at zero.
    TToolBar* Barra = Barras.empty() ? FToolBar : Barras[std::clamp<size_t>(std::max(AToolBar, 0), 0, Barras.size() - 1)];

    // Before the button at MenuIndex (the bar orders its buttons by Left, ties keeping the older
    // first, so one pixel to its left), else after the last one.
    auto* N = dynamic_cast<TnAction*>(AAction);
    const Integer Count = Barra->ButtonCount();
    TToolButton* Alvo = nullptr;
    if (N != nullptr && N->MenuIndex() != -1 && Count > 0) {
        // -1 means after the last button; other values are clamped. On a bar of 10 buttons, 25
        // becomes 9 and the new button goes before the last one.
        Alvo = Barra->Buttons(std::clamp(N->MenuIndex(), 0, Count - 1));
    }
    // Computed anew at each call, because adding the separator can move the target or become the
    // last button. A position worked out once would be stale for the button that follows.
    const auto Posicao = [Barra, Alvo]() -> Integer {
        if (Alvo != nullptr) {
            return Alvo->Left() - 1;
        }
        if (Barra->ButtonCount() == 0) {
            return 0;
        }
        TToolButton* Ultimo = Barra->Buttons(Barra->ButtonCount() - 1);
        return Ultimo->Left() + Ultimo->Width() + 1;
    };
    if (N != nullptr && N->MenuSeparador()) {
        auto* Sep = new TToolButton(Barra);
        Sep->SetStyle(tbsSeparator);
        Sep->SetWidth(8);
        Sep->SetName(QStringLiteral("Btn") + AAction->Name() + QStringLiteral("_Sep"));
        Sep->SetLeft(Posicao());
        Sep->SetParent(Barra);
    }
    auto* B = new TToolButton(Barra);
    B->SetLeft(Posicao());
    B->SetParent(Barra);
    QString Nome = QStringLiteral("Btn") + AAction->Name();
    // The one button whose name does not follow "Btn" plus the action name.
    if (Nome == QLatin1String("BtnnActCalcularRescisao")) {
        Nome = QStringLiteral("botaoF9");
    }
    B->SetName(Nome);
    // The link must be kept in FLinks: as a unique_ptr it would otherwise be destroyed on return
    // and the button would lose its action.
    auto L = std::make_unique<TControlActionLink>(B);
    L->SetAction(AAction);
    FLinks.emplace_back(B, std::move(L));
    if (N != nullptr) {
        N->SetDadoAdicional(QStringLiteral("custom"));
    }
    return B;
}

// The exact name is tried first, then the "act" prefix that CriarToolButton adds, so callers can
// pass "Calcular" or "actCalcular". Null when neither exists.
TContainedAction* TnFrmVisual::AcharAcao(const QString& ANome) const {
    TContainedAction* A = FActionList->FindAction(ANome);
    if (A == nullptr) {
        A = FActionList->FindAction(QStringLiteral("act") + ANome);
    }
    return A;
}

// Returns the previous state so that the caller can restore it later with a second call.
bool TnFrmVisual::EdEnabledAction(const QString& ANome, bool AValor) {
    auto* A = dynamic_cast<TCustomAction*>(AcharAcao(ANome));
    if (A == nullptr) {
        return AValor;
    }
    const bool Antes = A->Enabled();
    A->SetEnabled(AValor);
    return Antes;
}

// Goes by name, so what changes is the action of that name in nActionList, even if the pointer
// passed came from another list. Null changes nothing and returns AValor.
bool TnFrmVisual::EdEnabledAction(TContainedAction* AAction, bool AValor) {
    return AAction != nullptr ? EdEnabledAction(AAction->Name(), AValor) : AValor;
}

bool TnFrmVisual::EdVisibleAction(const QString& ANome, bool AValor) {
    auto* A = dynamic_cast<TCustomAction*>(AcharAcao(ANome));
    if (A == nullptr) {
        return AValor;
    }
    // Enabled follows Visible, so a hidden action cannot be run by its shortcut. Showing it again
    // also enables it, whatever its state was before, and only the previous visibility is
    // returned.
    EdEnabledAction(ANome, AValor);
    const bool Antes = A->Visible();
    A->SetVisible(AValor);
    for (Integer I = 0; I < FToolBar->ButtonCount(); ++I) {
        TToolButton* B = FToolBar->Buttons(I);
        // A partial match is used because button names carry a prefix: "Calcular" finds
        // "BtnactCalcular" and also "BtnactCalcular_Sep", so the separator disappears with its
        // button.
        if (B->Name().contains(ANome, Qt::CaseInsensitive)) {
            B->SetVisible(AValor);
        }
    }
    return Antes;
}

bool TnFrmVisual::EdVisibleAction(TContainedAction* AAction, bool AValor) {
    return AAction != nullptr ? EdVisibleAction(AAction->Name(), AValor) : AValor;
}

void TnFrmVisual::nActionListPegarDireito(TObject* Sender, TnAction* AAction, Word& ADireito) {
    (void)Sender;
    (void)AAction;
    ADireito = DireitoTotal;
}

// The check mark mirrors the data module's setting and is not the setting itself. It is refreshed
// on show and after the settings dialog; with no TnDM it stays as it was.
void TnFrmVisual::AtualizarControleTempo() {
    if (auto* M = dynamic_cast<TnDM*>(DM())) {
        FActCfgControleTempo->SetChecked(M->ControleTempoInvertido());
    }
}

void TnFrmVisual::FormCreate(TObject* Sender) {
    TnFrm::FormCreate(Sender);
    if (TnDMImage* Img = nDMImage_U::nDMImage()) {
        FActionList->SetImages(Img->ImageList());
        FToolBar->SetImages(Img->ImageList());
    } else {
        // Without the suite's pictures the buttons would be blank: they show their captions.
        FToolBar->SetShowCaptions(true);
    }
    // The usage-time settings need the connection module's manager.
    FActCfgControleTempo->SetEnabled(nDMConexao_U::nDMConexao != nullptr && nDMConexao_U::nDMConexao->GerenteTempo != nullptr);
    // The hook runs last, when the actions, menu and pictures are in place, and receives the
    // finished form. It is optional, hence the test.
    if (nFrmVisual_U::GanchoCriarGerenteFavorito.Atribuido()) {
        nFrmVisual_U::GanchoCriarGerenteFavorito(this);
    }
}

// False for the main form itself, and when there is no main form or it has no MDI client.
// Otherwise the form must be found among that client's children.
bool TnFrmVisual::EhFilhoMDI() const {
    TCustomForm* Principal = rtl::Application().MainForm();
    if (Principal == nullptr || Principal == this) {
        return false;
    }
    if (TMdiClient* C = rtl::FindMDIClient(Principal)) {
        for (Integer I = 0; I < C->MDIChildCount(); ++I) {
            if (C->MDIChildren(I) == this) {
                return true;
            }
        }
    }
    return false;
}

void TnFrmVisual::FormShow(TObject* Sender) {
    TnFrm::FormShow(Sender);
    TCustomForm* Principal = rtl::Application().MainForm();
    // Cleared on every show, so showing the form again does not add Esc twice. It also means that
    // Esc comes back after a new show, and RemoverEscFechar has to be called after this method.
    FCloseSecundarios.clear();
    // Three cases: an MDI child closes with Ctrl+F4, the main form with Alt+F4, and any other form
    // with Alt+F4 or Esc. The main form gets no Esc, so that key cannot end the application by
    // accident.
    if (EhFilhoMDI()) {
        FActClose->SetShortCut(rtl::TextToShortCut(QStringLiteral("Ctrl+F4")));
    } else {
        FActClose->SetShortCut(rtl::TextToShortCut(QStringLiteral("Alt+F4")));
        if (Principal != this) {
            FCloseSecundarios.push_back(rtl::TextToShortCut(QStringLiteral("Esc")));
        }
    }
    AtualizarControleTempo();
}

void TnFrmVisual::RemoverEscFechar() {
    const TShortCut Esc = rtl::TextToShortCut(QStringLiteral("Esc"));
    FCloseSecundarios.erase(std::remove(FCloseSecundarios.begin(), FCloseSecundarios.end(), Esc),
                            FCloseSecundarios.end());
}

void TnFrmVisual::FormResize(TObject* Sender) {
    (void)Sender;
    FCoolBar->SetWidth(Width());
    FToolBar->SetWidth(Width());
}

void TnFrmVisual::ActCloseExecute(TObject* Sender) {
    (void)Sender;
    Close();
}

void TnFrmVisual::ActAjudaExecute(TObject* Sender) {
    (void)Sender;
    // The help keyword wins over the form's name. A topic that already contains ".htm" is left as
    // it is; "FrmCliente" becomes "FrmCliente.htm".
    QString Topico = HelpKeyword().isEmpty() ? Name() : HelpKeyword();
    if (!Topico.contains(QStringLiteral(".htm"))) {
        Topico += QStringLiteral(".htm");
    }
    nUtilHelp::AbrirAjuda(Topico);
}

// Looks for a topic in widening steps: the selected grid column, the focused control itself, its
// owners, then its parents. The first one found is used, and an empty result means there is none.
QString TnFrmVisual::TopicoAjudaControle() const {
    TControl* Ativo = ControleAtivo();
    if (Ativo == nullptr) {
        return QString();
    }
    if (auto* Grade = dynamic_cast<TDBGrid*>(Ativo)) {
        auto* M = dynamic_cast<TnDM*>(DM());
        // Columns have their own topics except when the data module describes a process. A grid
        // without a selected field goes on to the general search below.
        if (M == nullptr || M->OperacoesClasse().PegarTipoObjeto() != ntoProcesso) {
            if (TField* F = Grade->SelectedField()) {
                QString Nome = F->FieldName();
                if (F->FieldKind() == fkLookup) {
                    // A lookup field is documented under the field that stores its key, and with
                    // several the last one counts: "EMPRESA;CODIGO" gives "CODIGO".
                    Nome = F->KeyFields().section(QLatin1Char(';'), -1).trimmed();
                }
                return nUtilForm::ChaveAjudaComponente(Grade) + QLatin1Char('.') + Nome;
            }
        }
    }
    QString Topico = nUtilForm::ChaveAjudaComponente(Ativo);
    if (Topico.isEmpty()) {
        // Climbs the owners while they are controls and stops at the first with a key. That key is
        // qualified by its own owner's, so "endereco" inside a form with key "cliente" becomes
        // "cliente.endereco".
        for (TComponent* O = Ativo->Owner(); dynamic_cast<TControl*>(O) != nullptr; O = O->Owner()) {
            Topico = nUtilForm::ChaveAjudaComponente(O);
            if (!Topico.isEmpty()) {
                TComponent* Dono = O->Owner();
                const QString KeyDono =
                    dynamic_cast<TWinControl*>(Dono) != nullptr ? nUtilForm::ChaveAjudaComponente(Dono) : QString();
                if (!KeyDono.isEmpty()) {
                    Topico = KeyDono + QLatin1Char('.') + Topico;
                }
                break;
            }
        }
    }
    // Runs only if the owners gave nothing. Parents are a different chain: a panel can contain a
    // control it does not own.
    for (TControl* P = Ativo->Parent(); Topico.isEmpty() && P != nullptr; P = P->Parent()) {
        Topico = nUtilForm::ChaveAjudaComponente(P);
    }
    return Topico;
}

void TnFrmVisual::ActAjudaControlExecute(TObject* Sender) {
    (void)Sender;
    QString Topico = TopicoAjudaControle();
    if (Topico.isEmpty()) {
        // With no topic at all, F1 still opens the help at its index.
        Topico = QStringLiteral("index.htm");
    } else if (!Topico.contains(QStringLiteral(".htm"))) {
        Topico += QStringLiteral(".htm");
    }
    nUtilHelp::AbrirAjuda(Topico);
}

void TnFrmVisual::ActPropriedadesExecute(TObject* Sender) {
    (void)Sender;
    nUtilForm::MostrarInformacoes(Action());
}

void TnFrmVisual::ActCfgControleTempoExecute(TObject* Sender) {
    (void)Sender;
    if (auto* M = dynamic_cast<TnDM*>(DM())) {
        M->ShowCfgControleTempo();
        // The dialog may have changed the setting, so the check mark is read again.
        AtualizarControleTempo();
    }
}

void TnFrmVisual::ActAbrirCadastroLocalizarExecute(TObject* Sender) {
    (void)Sender;
    TControl* Ativo = ControleAtivo();
    // ControleAtivo covers the whole application, so the focus must also be this form's active
    // control; otherwise the shortcut could act on a field of another window.
    if (Ativo == nullptr || Ativo != ActiveControl()) {
        return;
    }
    // Starts at the focused control and climbs its parents, because the focus is often in an inner
    // editor of the field. The nearest link wins and ends the search.
    for (TControl* C = Ativo; C != nullptr; C = C->Parent()) {
        if (auto* L = dynamic_cast<ILinkCadastro*>(C)) {
            L->AbrirCadastroLocalizarRegistro();
            return;
        }
    }
}

void TnFrmVisual::ActLinksExecutarExecute(TObject* Sender) {
    (void)Sender;
    // Under the drop-down button, as its arrow would.
    TToolButton* Botao = nullptr;
    for (Integer I = 0; I < FToolBar->ButtonCount() && Botao == nullptr; ++I) {
        if (FToolBar->Buttons(I)->Name() == QLatin1String("ToolBtnLinks")) {
            Botao = FToolBar->Buttons(I);
        }
    }
    QWidget* W = Botao != nullptr ? Botao->Widget() : nullptr;
    if (W == nullptr) {
        // Without the button or its widget, the menu still opens, at the form's own position.
        FPopupMenuFavoritos->Popup(Left(), Top());
        return;
    }
    FPopupMenuFavoritos->SetPopupComponent(Botao);
    // The button's lower left corner in screen coordinates: for a button 22 high, the local point
    // (0, 22) is converted.
    const QPoint P = W->mapToGlobal(QPoint(0, W->height()));
    FPopupMenuFavoritos->Popup(P.x(), P.y());
}
