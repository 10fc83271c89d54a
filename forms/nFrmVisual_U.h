#pragma once
// TnFrmVisual: the base form with the standard tool bar and status bar. It builds its component
// tree (nPanelTop > nPanelClient > nCoolBar > nToolBar, nStatusBar, nActionList with the help,
// properties, close and favourites actions), shows the active hint in the status bar, opens the
// window and field help, makes run-time actions and tool buttons (CriarToolButton) and offers
// the self-test hooks that record forms fill.
//
//   auto* Form = rtl::CreateForm<TnFrmVisual>(Owner);
//   Form->CriarToolButton("Calcular", "Calcular a rescisão", 12, MakeEvent(this, &X::Calcular),
//                         rtl::TextToShortCut("F9"), 0, -1, true);
//   Form->EdEnabledAction("Calcular", false);
#include <QString>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "platform/classes/Events.h"
#include "platform/os/Keys.h"
#include "ui/nBalloonControle_U.h"
#include "ui/nFrm_U.h"

class InFraControle;
class TCustomAction;
class TControlActionLink;
class TContainedAction;
class TnAction;
class TnActionList;
class TnCoolBar;
class TnPanel;
class TnPopupMenu;
class TnStatusBar;
class TnToolBar;
class TnWebBrowser;
class TToolBar;
class TToolButton;
class TWinControl;

using TOnAfterSetHintEvent = TEvent<void(const QString& AHint)>;
// A TnAction class for CriarToolButton: makes the action owned by AOwner.
using TnActionClasse = TnAction* (*)(TComponent* AOwner);

class TnFrmVisual : public TnFrm, public InBalloonControle {
    TARNEX_CLASS(TnFrmVisual, TnFrm)
public:
    explicit TnFrmVisual(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmVisual() override;

    // Last status panel, or the simple text without panels.
    QString GetActiveHint() const override;
    // Writes the last panel (simple panel off) or the simple text, then AfterSetHintEvent.
    void SetActiveHint(const QString& Value) override;
    TOnAfterSetHintEvent AfterSetHintEvent;
    // A detail form's hint shown here.
    void OnAfterSetHintEvent(const QString& AHint) { SetActiveHint(AHint); }

    // Key of the help-page element of the focused field frame; empty here.
    virtual QString PegarChaveAjuda();
    // Called by the table module after it made the form: the internal-use actions.
    virtual void Configurar();
    // "mk:@MSITStore:" + help file + "::" + page + ("." + frame keyword | ".htm").
    virtual QString GetUrlHelpFile();
    // Self-test hooks: nothing here; SelfTest answers "_".
    virtual void PegarCampos(TnStringArray& ACampos);
    virtual void PegarValores(TnStringArray& AValores, const TnStringArray& ACampos);
    virtual void SetarValores(const TnStringArray& AValores, const TnStringArray& ACampos);
    virtual QString SelfTest(const TnStringArray& AValores, const TnStringArray& ACampos);

    // A new action in nActionList (named TextoParaIdentificador("act" + caption), right 56,
    // "custom") and its button on tool bar AToolBar (clamped to the cool bar's bars).
    TToolButton* CriarToolButton(const QString& ACaption, const QString& AHint, Integer AImageIndex,
                                 const TNotifyEvent& AOnExecute, TShortCut AShortCut = scNone,
                                 Integer AToolBar = 0, Integer AMenuIndex = -1, bool AMenuSeparador = false,
                                 bool ALogarDB = false, bool ACriarHTTP = false,
                                 TnActionClasse AClasse = nullptr);
    // The button of AAction (replicated here so its shortcut works) at MenuIndex's button, or
    // after the last one; a separator "Btn<name>_Sep" first when MenuSeparador.
    TToolButton* CriarToolButton(TCustomAction* AAction, Integer AToolBar);
    // The action a button runs; nullptr for a button without one.
    TCustomAction* AcaoDoBotao(const TToolButton* ABotao) const;

    // Found by name (case ignored) or "act" + name: previous Enabled / Visible, set to AValor;
    // not found: AValor, nothing changed. EdVisibleAction also shows or hides every button of
    // nToolBar whose name contains the name.
    bool EdEnabledAction(const QString& ANome, bool AValor);
    bool EdEnabledAction(TContainedAction* AAction, bool AValor);
    bool EdVisibleAction(const QString& ANome, bool AValor);
    bool EdVisibleAction(TContainedAction* AAction, bool AValor);

    // Component tree.
    TnStatusBar* nStatusBar() const { return FStatusBar; }
    TnPanel* nPanelTop() const { return FPanelTop; }
    TnPanel* nPanelDireita() const { return FPanelDireita; }
    TnPanel* nPanelClient() const { return FPanelClient; }
    TnCoolBar* nCoolBar() const { return FCoolBar; }
    TnToolBar* nToolBar() const { return FToolBar; }
    TnActionList* nActionList() const { return FActionList; }
    TnActionList* nActionListFavoritos() const { return FActionListFavoritos; }
    TnPopupMenu* nPopupMenuFavoritos() const { return FPopupMenuFavoritos; }
    TnAction* ActAjudaControl() const { return FActAjudaControl; }
    TnAction* ActAjuda() const { return FActAjuda; }
    TnAction* ActPropriedades() const { return FActPropriedades; }
    TnAction* ActClose() const { return FActClose; }
    TnAction* ActCfgControleTempo() const { return FActCfgControleTempo; }
    TnAction* ActInformacaoCampo() const { return FActInformacaoCampo; }
    TnAction* ActLinks() const { return FActLinks; }
    TnAction* ActLinksExecutar() const { return FActLinksExecutar; }
    TCustomAction* ActAbrirCadastroLocaliza() const { return FActAbrirCadastroLocaliza; }
    // Shortcuts that also close the form ("Esc" on a normal form once shown).
    const std::vector<TShortCut>& ActCloseAtalhosSecundarios() const { return FCloseSecundarios; }

    // Handlers.
    void ActCloseExecute(TObject* Sender);
    void ActAjudaExecute(TObject* Sender);
    void ActAjudaControlExecute(TObject* Sender);
    void ActPropriedadesExecute(TObject* Sender);
    void ActCfgControleTempoExecute(TObject* Sender);
    void ActAbrirCadastroLocalizarExecute(TObject* Sender);
    void ActLinksExecutarExecute(TObject* Sender);
    void ActInformacaoCampoExecute(TObject* Sender);
    void nActionListPegarDireito(TObject* Sender, TnAction* AAction, Word& ADireito);
    void FormCreate(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void FormResize(TObject* Sender);

    // Field help topic of the screen's focused control (as F1 opens it, before ".htm").
    QString TopicoAjudaControle() const;

    // Balloon help of the focused field frame (Shift+Alt+I; again: hidden). The text is the
    // help page's element PegarChaveAjuda ("CorpoAjuda" when empty; "a.b" falls back to "a",
    // "a" to "CorpoAjuda"), else the hint of the frame's control.
    void ExibirBalloonControle() override;
    void OcultarBalloonControle() override;
    // AText wrapped at 75 under the frame's control, its label as header; nothing when empty.
    void ExibirBalloonHint(const QString& AText);
    // The browser and balloon: the main menu form's, else the form's own, made on first use.
    TnWebBrowser* Nav();
    TnBalloonHint* BalloonHint();
    // The frame of the last help request (GetUrlHelpFile); nil when none or freed.
    InFraControle* FraControle() const;
    void FormActivate(TObject* Sender) override;
    void FormDeactivate(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Whether the form is a child in the main form's MDI client.
    bool EhFilhoMDI() const;
    // Esc no longer closes the form (the form's own Esc action takes it).
    void RemoverEscFechar();
    // A TnAction of nActionList (DB log off) with these texts, shortcut, image and handler.
    TnAction* NovaAcao(const QString& ANome, const QString& ACaption, const QString& AHint, const char* AAtalho,
                       Integer AImagem, const TNotifyEvent& AHandler);
    // A button of this form's tool bar (or of ABarra) after the last one (a separator when
    // ASeparador).
    TToolButton* NovoBotao(const QString& ANome, TCustomAction* AAction, bool ASeparador, TToolBar* ABarra = nullptr);

private:
    class TAtalhoSecundario;
    TContainedAction* AcharAcao(const QString& ANome) const;
    void AtualizarControleTempo();
    void CopiarCenario(TObject* Sender);
    void MostrarLog(TObject* Sender);
    void NavDocumentComplete(TObject* Sender, const QString& AUrl);
    void ExibirBalloonAjuda();
    void DefinirFraControle(TComponent* AFrame);

    TnStatusBar* FStatusBar = nullptr;
    TnPanel* FPanelTop = nullptr;
    TnPanel* FPanelDireita = nullptr;
    TnPanel* FPanelClient = nullptr;
    TnCoolBar* FCoolBar = nullptr;
    TnToolBar* FToolBar = nullptr;
    TnActionList* FActionList = nullptr;
    TnActionList* FActionListFavoritos = nullptr;
    TnPopupMenu* FPopupMenuFavoritos = nullptr;
    TnAction* FActAjudaControl = nullptr;
    TnAction* FActAjuda = nullptr;
    TnAction* FActPropriedades = nullptr;
    TnAction* FActClose = nullptr;
    TnAction* FActCfgControleTempo = nullptr;
    TnAction* FActInformacaoCampo = nullptr;
    TnAction* FActLinks = nullptr;
    TnAction* FActLinksExecutar = nullptr;
    TCustomAction* FActAbrirCadastroLocaliza = nullptr;
    TAtalhoSecundario* FAtalhoSecundario = nullptr;
    std::vector<TShortCut> FCloseSecundarios;
    TnWebBrowser* FNav = nullptr;
    TnBalloonHint* FBalloonHint = nullptr;
    TComponent* FFraControle = nullptr;
    // One link per button bound to an action; they go before the buttons do.
    std::vector<std::pair<const TToolButton*, std::unique_ptr<TControlActionLink>>> FLinks;
};

namespace nFrmVisual_U {
// Gives each visual form its favourites manager at creation (the users subsystem fills it).
inline constinit nUtil::TGanchoRotina<void(TnFrmVisual* AForm)> GanchoCriarGerenteFavorito;
}  // namespace nFrmVisual_U
