/*
 * Builds a form whose first page holds the parameter controls, and decides from focus and key
 * state when the user has finished filling them in. Entering a control resets the last key kept by
 * the base form; leaving it reads that key, and Tab or Enter past the last parameter executes the
 * routine. The file actions pass through the data module and share FNomeArquivoParam, the
 * parameter file a plain save writes to. The data module may be null, so it is tested at each use
 * instead of at construction.
 */
#include "runners/nFrmVisRepPower_U.h"

#include "core/nUtilArquivo/Caminhos.h"
#include "frames/nFraControle_U.h"
#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Forms.h"
#include "ui/nActionList_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nToolBar_U.h"
#include "ui/nScrollBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmVisRepPower) {}

namespace {

// The walk starts at the parent, so a border panel is not counted as being inside itself. The
// class name must match exactly, which leaves descendants of the panel out. Null gives false.
bool DentroDeBorderPanel(TControl* AControle) {
    for (TWinControl* P = AControle != nullptr ? AControle->Parent() : nullptr; P != nullptr; P = P->Parent()) {
        if (P->ClassName() == QStringLiteral("TnBorderPanel")) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Builds page control, tab and scroll box from the outside in, each parented to the one before,
// then the actions and their buttons. The form owns the components.
TnFrmVisRepPower::TnFrmVisRepPower(TComponent* AOwner, TnAction* _AAction) : TnFrmVisPower(AOwner, _AAction) {
    FPageControl = new TnPageControl(this);
    FPageControl->SetName(QStringLiteral("nPageControl"));
    FPageControl->SetParent(this);
    FPageControl->SetAlign(alClient);
    FPageControl->SetTabStop(false);
    FTabSheetParam = new TTabSheet(this);
    FTabSheetParam->SetName(QStringLiteral("TabSheetParam"));
    FTabSheetParam->SetPageControl(FPageControl);
    FTabSheetParam->SetCaption(QStringLiteral("&Parâmetros ( &1 )"));
    FScrollBoxParam = new TnScrollBox(this);
    FScrollBoxParam->SetName(QStringLiteral("nScrollBoxParam"));
    FScrollBoxParam->SetParent(FTabSheetParam);
    FScrollBoxParam->SetAlign(alClient);
    // Also the distance of one mouse wheel step, which nScrollBoxMouseWheel reads back from the
    // bar.
    FScrollBoxParam->VertScrollBar()->SetIncrement(20);
    FScrollBoxParam->OnMouseWheel = MakeEvent(this, &TnFrmVisRepPower::nScrollBoxMouseWheel);
    FScrollBoxParam->OnExitControle = MakeEvent(this, &TnFrmVisRepPower::nScrollBoxExitControle);
    FScrollBoxParam->OnEnterControle = MakeEvent(this, &TnFrmVisRepPower::nScrollBoxParamEnterControle);

    FActionAbrir = NovaAcao(QStringLiteral("ActionAbrir"), QStringLiteral("Abrir parâmetros..."),
                            QStringLiteral("Abrir arquivo com os valores para os parâmetros"), QStringLiteral("Ctrl+O"),
                            &TnFrmVisRepPower::ActionAbrirExecute);
    FActionSalvar = NovaAcao(QStringLiteral("ActionSalvar"), QStringLiteral("Salvar parâmetros..."),
                             QStringLiteral("Salvar valores dos parâmetros no arquivo selecionado"),
                             QStringLiteral("Ctrl+S"), &TnFrmVisRepPower::ActionSalvarExecute);
    FActionSalvarComo = NovaAcao(QStringLiteral("ActionSalvarComo"), QStringLiteral("Salvar Como parâmetros"),
                                 QStringLiteral("Salvar valores dos parâmetros em um novo arquivo"), QString(),
                                 &TnFrmVisRepPower::ActionSalvarComoExecute);
    FActionAbrirExecutar =
        NovaAcao(QStringLiteral("ActionAbrirExecutar"), QStringLiteral("Abrir e Executar"),
                 QStringLiteral("Abrir arquivos com os valores para os parâmetros e Executar em sequência"),
                 QStringLiteral("Ctrl+F9"), &TnFrmVisRepPower::ActionAbrirExecutarExecute);
    // The empty caption makes NovaAcao show the action's name, and the null handler leaves
    // OnExecute free for the lambda below. The same holds for ActionAbrirParamsAviso.
    FActionSalvarNoAviso = NovaAcao(QStringLiteral("ActionSalvarNoAviso"), QString(),
                                    QStringLiteral("Salvar valores dos parâmetros em aviso"),
                                    QStringLiteral("Ctrl+Alt+O"), nullptr);
    FActionSalvarNoAviso->OnExecute = [this](TObject*) {
        if (DMPower() != nullptr) {
            DMPower()->AbrirCadastroAviso();
        }
    };
    FActionAbrirParamsAviso = NovaAcao(QStringLiteral("ActionAbrirParamsAviso"), QString(),
                                       QStringLiteral("Carregar valores dos parâmetros do aviso"),
                                       QStringLiteral("F5"), nullptr);
    FActionAbrirParamsAviso->OnExecute = [this](TObject*) {
        if (DMPower() != nullptr) {
            DMPower()->AbrirParamsAviso(true);
        }
    };
    // Only these four actions get a button here; the two notice actions are reached by their
    // shortcuts.
    for (const auto& [Nome, Acao] :
         {std::pair{"ToolBtnAbrir", FActionAbrir}, std::pair{"ToolBtnSalvar", FActionSalvar},
          std::pair{"ToolBtnSalvarComo", FActionSalvarComo}, std::pair{"ToolBtnAbrirExecutar", FActionAbrirExecutar}}) {
        NovoBotao(QString::fromLatin1(Nome), Acao, false);
    }
    NovoBotao(QStringLiteral("ToolSepAbrirSalvar"), nullptr, true);
}

// Compares the name of the action, not of the button: "ActionAbrir" finds the button named
// "ToolBtnAbrir". Buttons without an action, such as separators, are passed over.
TToolButton* TnFrmVisRepPower::BotaoDe(const QString& ANomeAcao) const {
    for (int I = 0; I < nToolBar()->ButtonCount(); ++I) {
        TToolButton* B = nToolBar()->Buttons(I);
        if (TCustomAction* A = AcaoDoBotao(B); A != nullptr && A->Name() == ANomeAcao) {
            return B;
        }
    }
    return nullptr;
}

// Creates an action owned by the form and enters it in the form's action list. An empty caption
// falls back to the name, an empty shortcut text sets none, and a null AExecute leaves the handler
// to the caller.
TnAction* TnFrmVisRepPower::NovaAcao(const QString& ANome, const QString& ACaption, const QString& AHint,
                                     const QString& AAtalho, void (TnFrmVisRepPower::*AExecute)(TObject*)) {
    auto* Acao = new TnAction(this);
    Acao->SetName(ANome);
    Acao->SetActionList(ListaAcoes());
    Acao->SetCaption(ACaption.isEmpty() ? ANome : ACaption);
    Acao->SetHint(AHint);
    if (!AAtalho.isEmpty()) {
        Acao->SetShortCut(rtl::TextToShortCut(AAtalho));
    }
    Acao->SetControlaDireito(false);
    if (AExecute != nullptr) {
        Acao->OnExecute = MakeEvent(this, AExecute);
    }
    return Acao;
}

TScrollBox* TnFrmVisRepPower::nScrollBox() const {
    return FScrollBoxParam;
}

// Only the control at index 0 is tried; if it is not a windowed control or cannot take focus, the
// focus stays where the base form put it.
void TnFrmVisRepPower::FormShow(TObject* Sender) {
    TnFrmVisPower::FormShow(Sender);
    if (FScrollBoxParam->ControlCount() > 0) {
        if (auto* Primeiro = dynamic_cast<TWinControl*>(FScrollBoxParam->Controls(0)); Primeiro != nullptr &&
                                                                                      Primeiro->CanFocus()) {
            Primeiro->SetFocus();
        }
    }
}

void TnFrmVisRepPower::nScrollBoxMouseWheel(TObject* /*Sender*/, TShiftState /*Shift*/, Integer WheelDelta,
                                            TPoint /*MousePos*/, bool& Handled) {
    // Returning with Handled untouched leaves the wheel to the open list, which would otherwise
    // stay still while the page moved under it.
    if (auto* Combo = dynamic_cast<TComboBox*>(ActiveControl()); Combo != nullptr && Combo->DroppedDown()) {
        return;
    }
    TScrollBoxBar* Barra = FScrollBoxParam->VertScrollBar();
    // Only the sign of the delta counts, so each event moves one increment: from position 100 with
    // increment 20, a delta of -120 gives 120 and one of +120 gives 80.
    Barra->SetPosition(Barra->Position() + (WheelDelta < 0 ? Barra->Increment() : -Barra->Increment()));
    Handled = true;
}

// Drops the key that brought the focus here. The value 1 is neither Tab nor Enter, so the exit
// handler reacts only to a key pressed inside this control.
void TnFrmVisRepPower::nScrollBoxParamEnterControle(TObject* /*Sender*/, TObject* /*Controle*/) {
    DefinirUltimoKey(1);
}

// Decides whether the user has just gone past the last parameter. A control left by other means,
// such as a mouse click, resets the key and runs nothing.
void TnFrmVisRepPower::nScrollBoxExitControle(TObject* /*Sender*/, TObject* Controle) {
    if (UltimoKey() != VK_RETURN && UltimoKey() != VK_TAB) {
        DefinirUltimoKey(1);
        return;
    }
    TWinControl* Deixado = nullptr;
    // A parameter frame is replaced by the control inside it, because the search for the next tab
    // stop below has to start from the control that was left.
    if (auto* Frame = dynamic_cast<TnFraControle*>(Controle)) {
        Deixado = Frame->Control();
    } else {
        Deixado = dynamic_cast<TWinControl*>(Controle);
    }
    if (Deixado == nullptr) {
        return;
    }
    // A is the first stop of the box and B the stop after the control left. With parameters P1, P2
    // and P3, leaving P3 makes B wrap to P1, equal to A, and the routine runs once P1 has the
    // focus; leaving P1 gives P2 and nothing runs.
    TWinControl* A = FindNextControl(FScrollBoxParam, true, true);
    TWinControl* B = FindNextControl(Deixado, true, true);
    TWinControl* Foco = ActiveControl();
    const bool Executar = (A != nullptr && A == B && A->Focused()) ||
                          (Foco != nullptr && !FScrollBoxParam->ContainsControl(Foco)) ||
                          DentroDeBorderPanel(Foco) ||
                          (B != nullptr && B->ClassName() == QStringLiteral("TcxGridSite"));
    // The data module can veto the automatic run; the execute action itself still works when
    // called directly.
    if (Executar && DMPower() != nullptr && !DMPower()->NaoExecutarAutomatico()) {
        ActionExecutarPower()->Execute();
    }
}

// The name returned becomes the target of the next plain save.
void TnFrmVisRepPower::ActionAbrirExecute(TObject* /*Sender*/) {
    if (DMPower() != nullptr) {
        FNomeArquivoParam = DMPower()->AbrirParam(QString());
    }
}

void TnFrmVisRepPower::ActionSalvarExecute(TObject* /*Sender*/) {
    if (DMPower() != nullptr) {
        FNomeArquivoParam = DMPower()->SalvarParam(FNomeArquivoParam, false);
    }
}

// The current name is offered to the data module, and an empty result, meaning nothing was saved
// under a new name, keeps it; the next Ctrl+S then still writes to the earlier file.
void TnFrmVisRepPower::ActionSalvarComoExecute(TObject* /*Sender*/) {
    if (DMPower() == nullptr) {
        return;
    }
    const QString Nome = DMPower()->SalvarParam(FNomeArquivoParam, true);
    if (!Nome.isEmpty()) {
        FNomeArquivoParam = Nome;
    }
}

// The names loaded here are not stored in FNomeArquivoParam, so a batch does not change where
// Ctrl+S saves.
void TnFrmVisRepPower::ActionAbrirExecutarExecute(TObject* /*Sender*/) {
    if (DMPower() == nullptr) {
        return;
    }
    TStringList Arquivos;
    if (!nUtilArquivo::SelecionarArquivos(Arquivos, QStringLiteral("Parametros(*.npr)|*.npr|Todos|*.*"),
                                          QStringLiteral("npr"), FActionAbrirExecutar->Hint(), QString(), false)) {
        return;
    }
    QStringList Erros;
    for (Integer I = 0; I < Arquivos.Count(); ++I) {
        try {
            DMPower()->AbrirParam(Arquivos.Strings(I));
        } catch (const std::exception& E) {
            Erros << rtl::ExceptionMessage(E);
            // The run is skipped for a file that failed, as it would otherwise repeat with
            // whatever values were already set. With three files and the second unreadable, the
            // first and third run and the second's message is raised after the loop.
            continue;
        }
        // Outside the try: an exception that leaves the run is not collected and ends the batch at
        // this file.
        ActionExecutarPower()->Execute();
    }
    if (!Erros.isEmpty()) {
        throw Exception(Erros.join(QStringLiteral("\r\n")));
    }
}
