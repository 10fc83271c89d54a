/*
 * Runs the main window of a program from the building of its menu to the release of its connection
 * and plug-ins. The constructor creates the fixed components; the first activation adds the
 * module's main object and actions, generates the menu from them and then attaches the bar. Menu
 * actions come back through actShowForm, which places the opened form in the MDI area. Closing
 * goes through FormCloseQuery, then FormClose settles open transactions and FormDestroy frees the
 * data modules before the packages. Module programs change actions and menu items afterwards by
 * class name or caption.
 */
#include "forms/nFrmMenu_U.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QMenuBar>
#include <QProcess>
#include <QStringList>

#include "core/nOperacoesClasse.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilDll.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilHelp.h"
#include "core/nUtilMini/Modos.h"
#include "core/nUtilMini/Textos.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMemoria.h"
#include "core/nUtilModulo.h"
#include "core/nUtilVersao.h"
#include "core/nUtil/Utilitarios.h"
#include "data/connection/nSQLConnection_U.h"
#include "core/nTimer_U.h"
#include "platform/rtl/StrUtils.h"
#include "data/connection/nDMConexao_U.h"
#include "data/util/nUtilDB/Servidor.h"
#include "data/datasets/nDMDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "datamodules/nDMSelecao_U.h"
#include "forms/nAutoExecuteLinhaComando_U.h"
#include "forms/nFrmCadastro_U.h"
#include "forms/nFrmFullScreenGrid_U.h"
#include "forms/nUtilAction.h"
#include "platform/classes/Registry.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/rtl/Variant.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Mdi.h"
#include "platform/widgets/Menus.h"
#include "ui/nActionList_U.h"
#include "ui/nBalloonControle_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nMainMenu_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nWebBrowser_U.h"

namespace nFrmMenu_U {
namespace {
// The table is a function-local static, built at the first call, so a module can register from a
// static initialiser of its own without depending on the order in which files are initialised.
QHash<int, TClass>& Classes() {
    static QHash<int, TClass> T;
    return T;
}
}  // namespace

void RegistrarClassePrincipal(TnPerModulo AModulo, TClass AClasse) {
    // A null class withdraws the module's entry. Registering a second class for the same module
    // replaces the first.
    if (AClasse == nullptr) {
        Classes().remove(static_cast<int>(AModulo));
    } else {
        Classes().insert(static_cast<int>(AModulo), AClasse);
    }
}

TClass ClassePrincipal(TnPerModulo AModulo) {
    // A module without an entry gives nullptr, on which CriarActions skips the main object and
    // goes on with the actions.
    return Classes().value(static_cast<int>(AModulo), nullptr);
}

// A replaceable hook. The default starts the program detached, so the new process outlives this
// one, which matters for the logoff restart. AParametros travels as one single argument and is not
// split at spaces.
TIniciarProgramaProc IniciarPrograma = [](const QString& APrograma, const QString& AParametros) {
    QProcess::startDetached(APrograma, QStringList{AParametros});
};
// Empty until something assigns it. Callers have to test it first, because calling an empty
// std::function throws.
std::function<void()> ChecarVersaoAplicativo;

TDescreverVersaoProc DescreverVersao = [](const QString& AVersao) {
    return nUtilDB::DescreverVersaoServidor(AVersao);
};

QStringList AvisosVersaoFirebird(const QString& AVersao) {
    const QString Quebra = QStringLiteral("\r\n\r\n");
    QStringList Avisos;
    const QString Ods = DescreverVersao ? DescreverVersao(AVersao) : QString();
    if (!Ods.isEmpty()) {
        Avisos << QStringLiteral("Versão Banco: ") + AVersao + Quebra + QStringLiteral("ODS esperada: ") + Ods + Quebra +
                      QStringLiteral("É NECESSÁRIO FAZER BACKUP/RESTORE DA BASE, FAVOR AVISAR O ADMINISTRADOR.");
    }
    const QStringList Palavras = AVersao.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The bound I + 1 keeps the look at the following word inside the list, so a text that ends in
    // "Firebird" gives no migration warning. The first match ends the search, whatever version
    // follows it.
    for (qsizetype I = 0; I + 1 < Palavras.size(); ++I) {
        if (Palavras[I].compare(QLatin1String("FIREBIRD"), Qt::CaseInsensitive) == 0) {
            if (nUtilVersao::ConverterVersao(Palavras[I + 1]) < nUtilVersao::ConverterVersao(QStringLiteral("2.5.0.0"))) {
                Avisos << QStringLiteral("Versão Banco: ") + AVersao + Quebra + QStringLiteral("Esperada: 2.5.0.0") +
                              Quebra +
                              QStringLiteral("Solicitamos a migração para a versão 2.5.1. Favor entrar em contato "
                                             "com o suporte do Tarnex para as devidas orientações na migração.");
            }
            break;
        }
    }
    return Avisos;
}

bool ConversaoAutomatica() {
    // The value of the Converter argument has to be "conv"; blanks around it and upper or lower
    // case make no difference. Any other value, or no argument, gives false.
    return nUtilArquivo::GetCmdLineArg(QStringLiteral("Converter"), QStringLiteral("-/\\"), u':')
               .trimmed()
               .compare(QLatin1String("conv"), Qt::CaseInsensitive) == 0;
}

bool FecharConversaoAutomatica() {
    // The x switch has no effect here without the conversion argument. FormShow uses this answer
    // to close the window and FormCloseQuery uses it to skip the exit question, so both have to
    // ask the same function or an unattended run would stop at the prompt.
    return ConversaoAutomatica() && nUtilArquivo::FindCmdLineSwitch(QStringLiteral("x"), QStringLiteral("-/"), true);
}

// True only when the value has just been written. False covers an unknown program name, a key that
// does not open and a value that is already there, so it does not by itself mean a failure.
bool GravarEmulacaoNavegador() {
    const QString Nome = QFileInfo(nUtil::ArquivoPrograma()).fileName();
    if (Nome.isEmpty()) {
        return false;
    }
    TRegistry Registro;
    // The current user's root can normally be written without elevated rights, so the program does
    // not need an administrator for this.
    Registro.SetRootKey(HKEY_CURRENT_USER);
    if (!Registro.OpenKey(QStringLiteral("Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\"
                                         "FEATURE_BROWSER_EMULATION"),
                          true)) {
        return false;
    }
    // A value already present under the program's file name is kept, whatever its number, so a
    // setting made by hand survives each start. A renamed program has no value yet and gets its
    // own.
    if (Registro.ValueExists(Nome)) {
        return false;
    }
    Registro.WriteInteger(Nome, 11000);
    return true;
}
}  // namespace nFrmMenu_U

TARNEX_IMPLEMENT_CLASS(TnFrmMenu) {}

namespace {

// Dono owns the item while Pai shows it. Passing the form as Dono is what lets TnFrmMenu::Item
// find the item by name later, however deep it sits in the menu.
TMenuItem* NovoItem(TComponent* Dono, TMenuItem* Pai, const QString& ANome, const QString& ACaption) {
    auto* I = new TMenuItem(Dono);
    I->SetName(ANome);
    I->SetCaption(ACaption);
    Pai->Add(I);
    return I;
}

TnAction* NovaAcao(TnActionList* Lista, const QString& ANome, const QString& ACategoria, const QString& ACaption,
                   Integer AImagem) {
    // The action belongs to the list's owner, here the form, and not to the list, because
    // TnFrmMenu::Acao looks it up among the form's components.
    auto* A = new TnAction(Lista->Owner());
    A->SetName(ANome);
    A->SetCategory(ACategoria);
    A->SetCaption(ACaption);
    A->SetImageIndex(AImagem);
    A->SetActionList(Lista);
    return A;
}

}  // namespace

TnFrmMenu::TnFrmMenu(TComponent* AOwner) : TnFrm(AOwner) {
    SetName(QStringLiteral("nFrmMenu"));
    SetCaption(QStringLiteral("nFrmMenu"));
    SetClientWidth(740);
    SetClientHeight(434);
    SetWindowState(wsMaximized);
    OnCloseQuery = MakeEvent(this, &TnFrmMenu::FormCloseQuery);
    CriarComponentes();
}

TnFrmMenu::~TnFrmMenu() {
    // Called here while the object is still a TnFrmMenu: once this destructor has finished,
    // virtual calls no longer reach the overrides of this class.
    BeforeDestruction();
    // The bar goes with its menu, not with the window: the design-time items the form owns still
    // take their actions out of it when they are freed.
    SetMenu(nullptr);
}

void TnFrmMenu::CriarComponentes() {
    FNav = new TnWebBrowser(this);
    FNav->SetName(QStringLiteral("Nav"));
    FNav->SetParent(this);
    FNav->SetBounds(0, 0, 37, 33);

    FnMainMenu = new TnMainMenu(this);
    FnMainMenu->SetName(QStringLiteral("nMainMenu"));

    // Window actions: the platform's standard ones are plain actions here; "Fec&har Todas" and
    // the full-screen shortcut have handlers.
    FnActionListJanela = new TnActionList(this);
    FnActionListJanela->SetName(QStringLiteral("nActionListJanela"));
    struct TJanela {
        const char* Nome;
        const char* Caption;
        Integer Imagem;
    };
    static const TJanela Janelas[] = {
        {"WindowClose", "&Fechar", -1},
        {"WindowCascade", "&Cascata", 119},
        {"WindowTileHorizontal", "Lado a Lado &Horizontal", 120},
        {"WindowTileVertical", "Lado a Lado &Vertical", 118},
        {"WindowMinimizeAll", "&Minimize Todas", 117},
        {"WindowCloseAll", "Fec&har Todas", 116},
    };
    for (const TJanela& J : Janelas) {
        TnAction* A = NovaAcao(FnActionListJanela, QString::fromLatin1(J.Nome), QStringLiteral("actJanela"),
                               QString::fromUtf8(J.Caption), J.Imagem);
        A->SetEnabled(false);
        A->SetControlaDireito(false);
    }
    Acao(QStringLiteral("WindowClose"))->SetHint(QStringLiteral("Fechar a janela atual"));
    Acao(QStringLiteral("WindowCloseAll"))
        ->SetHint(QStringLiteral("Fechar todas as janelas (solicita confirmação dos dados se necessário)"));
    Acao(QStringLiteral("WindowCloseAll"))->OnExecute = MakeEvent(this, &TnFrmMenu::WindowCloseAllExecute);
    TnAction* Full = NovaAcao(FnActionListJanela, QStringLiteral("actFullScreen"), QStringLiteral("actJanela"),
                              QStringLiteral("actFullScreen"), -1);
    Full->SetShortCut(rtl::TextToShortCut(QStringLiteral("Ctrl+F12")));
    Full->SetVisible(false);
    Full->SetControlaDireito(false);
    Full->OnExecute = MakeEvent(this, &TnFrmMenu::actFullScreenExecute);

    // The items below fetch their actions by name, so the window action list has to be filled
    // before this point.
    TMenuItem* Raiz = FnMainMenu->Items();
    FWindow = NovoItem(this, Raiz, QStringLiteral("Window"), QStringLiteral("&Janelas"));
    FWindow->OnClick = MakeEvent(this, &TnFrmMenu::WindowClick);
    NovoItem(this, FWindow, QStringLiteral("mFecharJanela"), QString())->SetAction(Acao(QStringLiteral("WindowClose")));
    NovoItem(this, FWindow, QStringLiteral("FecharTodas1"), QString())->SetAction(Acao(QStringLiteral("WindowCloseAll")));
    NovoItem(this, FWindow, QStringLiteral("nSeparadorJanelas"), QStringLiteral("-"));
    NovoItem(this, FWindow, QStringLiteral("Cascata1"), QString())->SetAction(Acao(QStringLiteral("WindowCascade")));
    NovoItem(this, FWindow, QStringLiteral("LadoaLadoHorizontally1"), QString())
        ->SetAction(Acao(QStringLiteral("WindowTileHorizontal")));
    NovoItem(this, FWindow, QStringLiteral("LadoaLadoVertically1"), QString())
        ->SetAction(Acao(QStringLiteral("WindowTileVertical")));
    NovoItem(this, FWindow, QStringLiteral("MinimizeTodas1"), QString())
        ->SetAction(Acao(QStringLiteral("WindowMinimizeAll")));

    FAjuda = NovoItem(this, Raiz, QStringLiteral("Ajuda"), QStringLiteral("&Ajuda"));
    TMenuItem* Indice = NovoItem(this, FAjuda, QStringLiteral("AjudaIndex"), QStringLiteral("Ajuda"));
    Indice->SetShortCut(rtl::TextToShortCut(QStringLiteral("F1")));
    Indice->OnClick = MakeEvent(this, &TnFrmMenu::AjudaIndexClick);
    NovoItem(this, FAjuda, QStringLiteral("Enviarimagemdatelaporemail1"), QStringLiteral("Enviar imagem da tela por e-mail"))
        ->OnClick = MakeEvent(this, &TnFrmMenu::Enviarimagemdatelaporemail1Click);
    NovoItem(this, FAjuda, QStringLiteral("VNCSuporteremoto1"), QStringLiteral("VNC (Suporte Remoto)"));
    NovoItem(this, FAjuda, QStringLiteral("nSeparadorAjuda"), QStringLiteral("-"));
    NovoItem(this, FAjuda, QStringLiteral("Arrumarbasededados1"), QStringLiteral("Arrumar base de dados"));
    NovoItem(this, FAjuda, QStringLiteral("miGerarConversao"), QStringLiteral("Gerar Conversão"));
    NovoItem(this, FAjuda, QStringLiteral("miConverternovaiCliente"), QStringLiteral("Converter não vai Cliente"));
    NovoItem(this, FAjuda, QStringLiteral("N2"), QStringLiteral("-"));
    NovoItem(this, FAjuda, QStringLiteral("ReportMemoryLeaksOnShutdownAction"), QStringLiteral("ReportMemoryLeaksOnShutdown"))
        ->SetChecked(true);
    NovoItem(this, FAjuda, QStringLiteral("AlterarMemoryLeaks"), QStringLiteral("MemoryLeaks"));

    FnActionList = new TnActionList(this);
    FnActionList->SetName(QStringLiteral("nActionList"));
    FnActionList->OnPegarDireito = MakeEvent(this, &TnFrmMenu::nActionListPegarDireito);
    FnActionList->OnExecuteSemDireito = MakeEvent(this, &TnFrmMenu::nActionListExecuteSemDireito);
    struct TPrincipal {
        const char* Nome;
        const char* Categoria;
        const char* Caption;
        Integer Imagem;
        const char* Atalho;
        Integer MenuIndex;
        bool Separador;
        void (TnFrmMenu::*Handler)(TObject*);
    };
    static const TPrincipal Principais[] = {
        {"actSair", "Cadastros", "Sair", 38, "Alt+F4", 9999, false, &TnFrmMenu::actSairExecute},
        {"actFazerLogoff", "Cadastros", "Fazer logoff", 243, "", 9998, true, &TnFrmMenu::actFazerLogoffExecute},
        {"actTentarReconectar", "05 Utilitários\\02 Banco de Dados", "Verificar conexão com banco de dados", -1, "", 5,
         true, &TnFrmMenu::actTentarReconectarExecute},
        {"actInfoConexao", "05 Utilitários\\02 Banco de Dados", "Informações de Conexão", -1, "", 5, false,
         &TnFrmMenu::actInfoConexaoExecute},
    };
    // Categories and captions contain accented letters and are read as UTF-8. An empty Atalho
    // means no shortcut, so the text conversion is skipped for it.
    for (const TPrincipal& P : Principais) {
        TnAction* A = NovaAcao(FnActionList, QString::fromLatin1(P.Nome), QString::fromUtf8(P.Categoria),
                               QString::fromUtf8(P.Caption), P.Imagem);
        if (*P.Atalho != '\0') {
            A->SetShortCut(rtl::TextToShortCut(QString::fromLatin1(P.Atalho)));
        }
        A->SetMenuIndex(P.MenuIndex);
        A->SetMenuSeparador(P.Separador);
        A->SetControlaDireito(false);
        A->SetLogarDB(false);
        if (P.Handler != nullptr) {
            A->OnExecute = MakeEvent(this, P.Handler);
        }
    }

    FBalloonHint = new TnBalloonHint(this);
    FBalloonHint->SetName(QStringLiteral("BalloonHint"));
}

// Gives nullptr for an unknown name or a component of another type. The callers in this class use
// the result without a test, so a name changed in CriarComponentes has to be changed in each
// lookup as well. The same holds for Acao.
TMenuItem* TnFrmMenu::Item(const QString& ANome) const {
    return dynamic_cast<TMenuItem*>(FindComponent(ANome));
}

TnAction* TnFrmMenu::Acao(const QString& ANome) const {
    return dynamic_cast<TnAction*>(FindComponent(ANome));
}

void TnFrmMenu::SetMenu(TnMainMenu* Value) {
    // The early return also applies when the same menu was set before the window had a widget. In
    // that case the menu was only remembered, and the value has to pass through nullptr before the
    // bar can be attached.
    if (FMenu == Value) {
        return;
    }
    if (FMenu != nullptr) {
        FMenu->MenuBar()->hide();
        // Without a parent the bar is no longer among the window's child widgets, so Qt does not
        // delete it together with the window.
        FMenu->MenuBar()->setParent(nullptr);
    }
    FMenu = Value;
    if (FMenu != nullptr && Widget() != nullptr) {
        FMenu->MenuBar()->setParent(Widget());
        FMenu->MenuBar()->show();
    }
}

void TnFrmMenu::FormCreate(TObject* Sender) {
    FNav->SetLeft(-100);
    FNav->SetTop(-100);
    FNav->SetVisible(false);
    for (const char* Nome : {"Arrumarbasededados1", "miGerarConversao", "miConverternovaiCliente",
                             "ReportMemoryLeaksOnShutdownAction", "VNCSuporteremoto1"}) {
        Item(QString::fromLatin1(Nome))->SetVisible(false);
    }
    // The list is published before the inherited FormCreate, so code reached from there already
    // finds the main actions.
    nActionList_U::DefinirListaAcoesPrincipal(FnActionList);
    TnFrm::FormCreate(Sender);
    // The status timer exists in internal runs only. Elsewhere FTimerMem stays null, which is why
    // its users test it.
    if (nUtilMini::EhUsoInterno()) {
        FTimerMem = new TnTimer(this);
        FTimerMem->SetName(QStringLiteral("TimerMem"));
        FTimerMem->SetInterval(500);
        FTimerMem->SetOnTimer(MakeEvent(this, &TnFrmMenu::DoTimerMem));
        FTimerMem->SetEnabled(true);
    }
    Item(QStringLiteral("AlterarMemoryLeaks"))->SetVisible(false);
}

void TnFrmMenu::FormActivate(TObject* Sender) {
    // The handler takes itself off before doing anything else. A message box shown further down
    // can cause another activation, and that one must not create the actions and the menu a second
    // time.
    OnActivate = TNotifyEvent();
    TnFrm::FormActivate(Sender);
    CriarActions();
    // The bar is off the window while GerarMenu fills the menu, and comes back complete. A job run
    // gets no bar, though its actions and menu items are created all the same.
    SetMenu(nullptr);
    GerarMenu();
    if (!nUtilMini::EhJob()) {
        SetMenu(FnMainMenu);
    }
    nUtilMemoria::LiberarMemoriaSeAtivo();
    if (TnDMConexao* Conexao = nDMConexao_U::nDMConexao) {
        if (!Conexao->SemControleConexao) {
            Conexao->ControleConexao(true);
        }
        if (nDMConexao_U::TipoCon() == TTipoCon::FireBird) {
            // Each warning is a message box of its own, so a server that meets both conditions
            // shows two in a row.
            for (const QString& Aviso : nFrmMenu_U::AvisosVersaoFirebird(Conexao->VersaoServidor)) {
                nUtilMini::MostrarMensagem(Aviso);
            }
        }
    }
    if (nUtilModulo::FnPerModuloLow != 18) {
        CarregarZorvadex();
    }
    // A failure in the registry is logged and the start goes on, since the program can run without
    // that value.
    try {
        nFrmMenu_U::GravarEmulacaoNavegador();
    } catch (const std::exception& E) {
        nUtil::Logar(this, QStringLiteral("FEATURE_BROWSER_EMULATION: ") + QString::fromUtf8(E.what()));
    }
}

void TnFrmMenu::CarregarZorvadex() {
    // Through the plug-in loader only (bare name, plug-in folders); a missing library is ignored.
    if (FZorvadex == 0) {
        // A handle of 0 means not loaded, so a later call tries again after a failure, while a
        // library already loaded is not loaded a second time.
        FZorvadex = nUtilDll::CarregarDll(nFrmMenu_U::NomeBibliotecaRelatorios);
    }
}

void TnFrmMenu::FormShow(TObject* Sender) {
    TnFrm::FormShow(Sender);
    if (nFrmMenu_U::FecharConversaoAutomatica()) {
        // The form is not shown yet while its show handler runs: closed right after.
        if (QWidget* W = Widget()) {
            // The queued call waits for the event loop, which is reached after the show handler
            // has returned. With the widget as its context, Qt drops the call if the widget is
            // destroyed first.
            QMetaObject::invokeMethod(W, [this] { Close(); }, Qt::QueuedConnection);
        } else {
            Close();
        }
    }
}

void TnFrmMenu::FormClose(TObject* Sender, TCloseAction& Action) {
    TnFrm::FormClose(Sender, Action);
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao == nullptr) {
        return;
    }
    // A transaction still open at this point was never confirmed, so its work is undone and
    // CommitAll is not reached. The level goes to the log first, because the count is zero after
    // the loop.
    if (Conexao->TransactionCount() > 0) {
        nUtil::Logar(this, QStringLiteral("TnFrmMenu.FormClose: transação aberta no nível ") +
                          QString::number(Conexao->TransactionCount()) + QStringLiteral(" desfeita"));
        // Relies on each RollBack(0) lowering TransactionCount: a count of 2 takes two calls. A
        // RollBack that left the count unchanged would keep the window from closing.
        while (Conexao->TransactionCount() > 0) {
            Conexao->RollBack(0);
        }
        return;
    }
    Conexao->CommitAll(0);
}

void TnFrmMenu::FormDestroy(TObject* Sender) {
    TnFrm::FormDestroy(Sender);
    if (FTimerMem != nullptr) {
        // The timer itself lives until the form's components are freed. Without its handler, a
        // late tick cannot read the connection after the data modules are gone.
        FTimerMem->SetOnTimer(TNotifyEvent());
    }
    nUtil::DestruirUtilitarios();
    TScreen& Tela = rtl::Screen();
    for (int I = Tela.DataModuleCount() - 1; I >= 0; --I) {
        // Freeing one module may free others, so the index is compared with the current count at
        // every step. If there are five and freeing number 4 also takes 3 and 2, the count drops
        // to 2, those two indexes are skipped and the loop goes on with 1.
        if (I < Tela.DataModuleCount()) {
            delete Tela.DataModules(I);
        }
    }
    // Packages go after the data modules, because the code of a module class may live in one of
    // them. Unloading first would leave destructor calls pointing at code that is no longer in
    // memory.
    nDMConexao_U::FecharPacotes();
    nUtilDll::LiberarDll(FZorvadex);
}

void TnFrmMenu::CriarActions() {
    // The module's main object is created before the actions and is handed the Application as
    // owner, not this window. A module without a registered class leaves FObjetoPrincipal as it
    // was.
    if (TClass Classe = nFrmMenu_U::ClassePrincipal(nUtilModulo::PegarModuloAtual())) {
        FObjetoPrincipal = rtl::CreateFormByClassName(Classe->ClassName(), &rtl::Application());
    }
    nUtilAction::CriarActionsPrincipais(FnActionList, MakeEvent(this, &TnFrmMenu::actShowForm));
}

void TnFrmMenu::GerarMenu() {
    nUtilForm::GerarMenuAcoes(FnActionList, FnMainMenu);
    TMenuItem* Raiz = FnMainMenu->Items();
    // Taking the two fixed menus out and adding them again moves them behind the generated ones.
    // With Window, Ajuda and Cadastros in the bar, the result is Cadastros, Window, Ajuda.
    Raiz->Remove(FWindow);
    Raiz->Add(FWindow);
    Raiz->Remove(FAjuda);
    Raiz->Add(FAjuda);
}

void TnFrmMenu::actShowForm(TObject* Sender) {
    auto* Acao = dynamic_cast<TnAction*>(Sender);
    if (nDMConexao_U::nDMConexao != nullptr) {
        if (auto* Sel = dynamic_cast<TnDMSelecao*>(nDMConexao_U::nDMConexao->DMSelecao())) {
            // A refused selection ends the action before any form is created. Without a connection
            // or a selection module there is nothing to ask and the form opens directly.
            if (!Sel->ChecarSelecao(Sender)) {
                return;
            }
        }
    }
    TCustomForm* Form = nUtilForm::ShowForm(Acao);
    ColocarComoFilho(Form);
    if (auto* Cadastro = dynamic_cast<TnFrmCadastro*>(Form)) {
        Cadastro->SetPodeDestruirDM(true);
    }
}

void TnFrmMenu::ColocarComoFilho(TCustomForm* AForm) {
    if (AForm == nullptr) {
        return;
    }
    TMdiClient* Cliente = rtl::FindMDIClient(this);
    bool Filho = false;
    for (Integer I = 0; Cliente != nullptr && I < Cliente->MDIChildCount(); ++I) {
        // A form that is already a child is recognised here, so repeating its menu action does not
        // attach it a second time.
        Filho = Filho || Cliente->MDIChildren(I) == AForm;
    }
    // The factory shows a form before handing it back, so a shown top-level form that is not
    // modal is taken in as well (one docked elsewhere has a parent and stays there).
    const bool Solto = AForm->Parent() == nullptr && !AForm->Modal();
    if ((!AForm->Visible() || Solto) && !Filho) {
        rtl::AttachMDIChild(this, AForm);
        // The client may have been missing until this first child was attached, so it is looked up
        // again before its children are counted.
        Cliente = rtl::FindMDIClient(this);
    }
    // Only a form that is alone in the area is maximised. Once a second one is open, the
    // arrangement the user has chosen is left as it is.
    if (Cliente != nullptr && Cliente->MDIChildCount() == 1) {
        TCustomForm* Unico = Cliente->MDIChildren(0);
        if (Unico->WindowState() != wsMaximized) {
            Unico->SetTop(-2);
            Unico->SetWindowState(wsMaximized);
        }
    }
}

void TnFrmMenu::WindowCloseAllExecute(TObject* /*Sender*/) {
    TMdiClient* Cliente = rtl::FindMDIClient(this);
    // Runs from the last child to the first and checks the index again, because closing one form
    // can take others with it. A child that refuses to close stays open and the loop goes on with
    // the one before it. Without a client area it starts at -1 and does nothing.
    for (Integer I = Cliente != nullptr ? Cliente->MDIChildCount() - 1 : -1; I >= 0; --I) {
        if (I < Cliente->MDIChildCount()) {
            Cliente->MDIChildren(I)->Close();
        }
    }
}

void TnFrmMenu::nActionListPegarDireito(TObject* /*Sender*/, TnAction* AAction, Word& ADireito) {
    InDMDireitoUsuario* Direitos = nUtilForm::nDMDireitoUsuario();
    // Without a rights module, or for an administrator, the fixed value is given and the lookup is
    // skipped.
    if (Direitos == nullptr || Direitos->Administrador()) {
        ADireito = 56;
        return;
    }
    ADireito = Direitos->PegarDireitoChave(AAction->GerarHash());
    if (auto* Power = dynamic_cast<TnActionPower*>(AAction); Power != nullptr && Power->Tipo() != 255) {
        if (TClass Classe = nUtilForm::GetActionPowerInfoClass(Power->Tipo())) {
            // The larger of the two numbers wins and they are not added up: a stored right of 8
            // and an additional one of 16 give 16. The class can therefore raise the stored right
            // but not lower it.
            ADireito = std::max<Word>(ADireito, nOperacoesClasse::De(Classe).PegarDireitoAdicional());
        }
    }
}

void TnFrmMenu::nActionListExecuteSemDireito(TObject* /*Sender*/, TnAction* AAction) {
    const QString Quebra = QStringLiteral("\r\n\r\n");
    // PegarInfoAcao's details appear in internal runs only; other users get an empty text between
    // the line breaks.
    nDialogs::nMessageDlg(QStringLiteral("Você não possui direito da ação.") + Quebra + (nUtilMini::EhUsoInterno() ? nUtilForm::PegarInfoAcao(AAction) : QString()) +
                              Quebra + QStringLiteral("Contate o administrador do sistema."),
                          mtWarning, QStringList{QStringLiteral("Ok")}, 0);
}

void TnFrmMenu::FormCloseQuery(TObject* /*Sender*/, bool& CanClose) {
    if (nFrmMenu_U::FecharConversaoAutomatica()) {
        CanClose = true;
        return;
    }
    // This veto comes before the question, so the user is not asked to confirm an exit that would
    // then be refused.
    CanClose = TnControleSair::PodeSair();
    if (!CanClose) {
        return;
    }
    // The question is skipped only when there is a connection and it reports UsuarioNaoNivel2.
    // Without a connection it is asked.
    if (nDMConexao_U::nDMConexao == nullptr || !nDMConexao_U::nDMConexao->UsuarioNaoNivel2()) {
        // The answer is the position of the chosen button: 0 is "Sim", so any other result, "Não"
        // at 1 included, keeps the window open.
        CanClose = nDialogs::nMessageDlgDefaultCancel(QStringLiteral("Deseja realmente sair?"), mtConfirmation,
                                                      QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}, 0, 0,
                                                      1) == 0;
    }
}

void TnFrmMenu::actSairExecute(TObject* /*Sender*/) {
    Close();
}

void TnFrmMenu::actFazerLogoffExecute(TObject* /*Sender*/) {
    if (nDMConexao_U::nDMConexao == nullptr || !nDMConexao_U::nDMConexao->UsuarioNaoNivel2()) {
        if (nDialogs::nMessageDlgDefaultCancel(QStringLiteral("Tem certeza de que deseja fazer logoff?"),
                                               mtConfirmation,
                                               QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}, 0, 0,
                                               1) != 0) {
            return;
        }
    }
    // Logoff has already had its own question. Taking the handler off keeps Close from running
    // FormCloseQuery and asking about leaving as well.
    OnCloseQuery = TCloseQueryEvent();
    Close();
    if (nFrmMenu_U::IniciarPrograma) {
        nFrmMenu_U::IniciarPrograma(nUtil::ArquivoPrograma(), QStringLiteral("/logoff"));
    }
}

void TnFrmMenu::actInfoConexaoExecute(TObject* /*Sender*/) {
    nDialogs::nMessageDlg(nUtilDB::InfoConexao(), mtInformation, QStringList{QStringLiteral("Ok")}, 0);
}

void TnFrmMenu::WindowClick(TObject* /*Sender*/) {
    Acao(QStringLiteral("WindowCloseAll"))->SetEnabled(Acao(QStringLiteral("WindowClose"))->Enabled());
}

// Finds the help page for a control. A key of its own is used alone. Otherwise the owners are
// climbed to the first one with a key, and the key of the owner directly above that one is put in
// front. An edit without a key, in a frame "edt" owned by a form "frm", gives "frm.edt.htm". No
// control, or no key on the way up, gives "index.htm".
QString TnFrmMenu::TopicoAjuda(const TComponent* AControle) {
    QString Topico = nUtilForm::ChaveAjudaComponente(AControle);
    if (Topico.isEmpty() && AControle != nullptr) {
        const TComponent* Atual = AControle;
        bool Tomado = false;
        while (true) {
            const QString Chave = nUtilForm::ChaveAjudaComponente(Atual);
            if (!Chave.isEmpty() && !Tomado) {
                Topico = Chave;
                Tomado = true;
            }
            const TComponent* Dono = Atual->Owner();
            // Owners that are not controls, such as the application or a data module, end the
            // climb; so does a missing owner.
            if (dynamic_cast<const TControl*>(Dono) == nullptr) {
                break;
            }
            Atual = Dono;
            // Exactly one level above the match is tried, and the climb ends there even if that
            // owner has no key. The topic is then the single key already taken.
            if (Tomado) {
                const QString ChaveDono = nUtilForm::ChaveAjudaComponente(Atual);
                if (!ChaveDono.isEmpty()) {
                    Topico = ChaveDono + QLatin1Char('.') + Topico;
                }
                break;
            }
        }
    }
    if (Topico.isEmpty()) {
        return QStringLiteral("index.htm");
    }
    // A joined chain ("frm.edt") is a topic, not a file name with an extension: only a written
    // ".htm" is replaced.
    if (Topico.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)) {
        // Removes the four characters of a written ending so that it is not doubled:
        // "Clientes.HTM" becomes "Clientes.htm".
        Topico.chop(4);
    }
    return Topico + QStringLiteral(".htm");
}

void TnFrmMenu::Enviarimagemdatelaporemail1Click(TObject* Sender) {
    // The picture is taken first, so it shows the screen as the user saw it and not a window
    // opened by the later steps.
    const QString Imagem = nUtilArquivo::GerarImagemTela();
    auto* Item = dynamic_cast<TMenuItem*>(Sender);
    TCustomForm* Ativo = nUtilForm::FormAtivoTela();
    QWidget* W = QApplication::focusWidget();
    nUtilArquivo::EnviarEmailSuporte(Ativo, W != nullptr ? rtl::FindControl(W) : nullptr, QString(), Imagem,
                                     Item != nullptr ? Item->Caption() : QString(), QString());
}

void TnFrmMenu::AjudaIndexClick(TObject* /*Sender*/) {
    QWidget* W = QApplication::focusWidget();
    nUtilHelp::AbrirAjuda(TopicoAjuda(W != nullptr ? rtl::FindControl(W) : nullptr));
}

// ---- Services for module programs -----------------------------------------------------------

bool TnFrmMenu::EdEnabledAction(const QString& AClassName, bool AEnabled) {
    // The action is looked up as "act" plus the class name, so TnDMClientes means actTnDMClientes.
    // The result is the earlier state, which lets a caller restore it afterwards; for an unknown
    // action the requested value comes back unchanged.
    auto* Acao = dynamic_cast<TnAction*>(FnActionList->FindAction(QStringLiteral("act") + AClassName));
    if (Acao == nullptr) {
        return AEnabled;
    }
    const bool Anterior = Acao->Enabled();
    Acao->SetEnabled(AEnabled);
    if (!Acao->Enabled()) {
        TScreen& Tela = rtl::Screen();
        // An action that has just been disabled must not leave its form in use. The first dataset
        // or power module opened by that action has its form closed and ends the search, so at
        // most one form is affected.
        for (int I = 0; I < Tela.DataModuleCount(); ++I) {
            auto* DM = dynamic_cast<TnDM*>(Tela.DataModules(I));
            if (DM != nullptr && DM->Action() == Acao &&
                (dynamic_cast<TnDMDataSet*>(DM) != nullptr || dynamic_cast<InDMPower*>(DM) != nullptr)) {
                if (auto* Form = dynamic_cast<TCustomForm*>(DM->FForm)) {
                    Form->Close();
                }
                break;
            }
        }
    }
    return Anterior;
}

bool TnFrmMenu::EdVisibleAction(const QString& AClassName, bool AVisible) {
    auto* Acao = dynamic_cast<TnAction*>(FnActionList->FindAction(QStringLiteral("act") + AClassName));
    if (Acao == nullptr) {
        return AVisible;
    }
    const bool Anterior = Acao->Visible();
    Acao->SetVisible(AVisible);
    return Anterior;
}

namespace {
bool MesmoCaption(const TMenuItem* AItem, const QString& ACaption) {
    // Works on copies without the ampersands of the accelerator keys and ignores case, so
    // "&Janelas" and "janelas" are the same caption.
    return QString(AItem->Caption()).remove(QLatin1Char('&')).compare(QString(ACaption).remove(QLatin1Char('&')),
                                                                     Qt::CaseInsensitive) == 0;
}
}  // namespace

TMenuItem* TnFrmMenu::ProcurarMenuItem(TMenuItem* AItem, const QString& AMenuCaption, bool AEnabled,
                                       Integer AItemRaizInicial) {
    if (AItem == nullptr) {
        return nullptr;
    }
    // The start position applies to this level only, since the recursion below begins again at 0.
    // A negative value counts as 0.
    const Integer Inicio = std::max<Integer>(AItemRaizInicial, 0);
    // The direct children are all compared before any of them is entered, so a match on this level
    // wins over a deeper one in an earlier branch. Between two branches, the earlier one wins.
    for (Integer I = Inicio; I < AItem->Count(); ++I) {
        if (MesmoCaption(AItem->Items(I), AMenuCaption)) {
            return AItem->Items(I);
        }
    }
    for (Integer I = Inicio; I < AItem->Count(); ++I) {
        if (TMenuItem* Achado = ProcurarMenuItem(AItem->Items(I), AMenuCaption, AEnabled, 0)) {
            return Achado;
        }
    }
    return nullptr;
}

namespace {
// The item EdEnabledMenu / EdVisibleMenu change: under the last top-level item captioned
// AMenuCaption from the root's position on, else anywhere in the bar from there.
TMenuItem* ItemMenu(TnFrmMenu* AForm, const QString& AMenuCaption, const QString& ACaptionRaiz, bool AProcurarTopo) {
    TMenuItem* Barra = AForm->nMainMenu()->Items();
    Integer Inicio = 0;
    TMenuItem* Raiz = nullptr;
    if (!ACaptionRaiz.isEmpty() || AProcurarTopo) {
        if (!ACaptionRaiz.isEmpty()) {
            if (TMenuItem* Topo = Barra->Find(ACaptionRaiz)) {
                Inicio = Topo->MenuIndex();
            }
        }
        for (Integer I = Inicio; I < Barra->Count(); ++I) {
            // The loop does not stop at a match, so with two equal captions the later one becomes
            // the root of the search.
            if (MesmoCaption(Barra->Items(I), AMenuCaption)) {
                Raiz = Barra->Items(I);
            }
        }
    }
    return AForm->ProcurarMenuItem(Raiz != nullptr ? Raiz : Barra, AMenuCaption, true, Inicio);
}
}  // namespace

bool TnFrmMenu::EdEnabledMenu(const QString& AMenuCaption, bool AEnabled, const QString& ACaptionRaiz) {
    TMenuItem* Item = ItemMenu(this, AMenuCaption, ACaptionRaiz, false);
    // Without a matching item nothing changes and the requested value is returned, so a caller
    // cannot tell this from an item that was already in that state. EdVisibleMenu answers in the
    // same way.
    if (Item == nullptr) {
        return AEnabled;
    }
    const bool Anterior = Item->Enabled();
    Item->SetEnabled(AEnabled);
    return Anterior;
}

bool TnFrmMenu::EdVisibleMenu(const QString& AMenuCaption, bool AVisible, const QString& ACaptionRaiz) {
    TMenuItem* Item = ItemMenu(this, AMenuCaption, ACaptionRaiz, true);
    if (Item == nullptr) {
        return AVisible;
    }
    const bool Anterior = Item->Visible();
    Item->SetVisible(AVisible);
    return Anterior;
}

TnMenuItem* TnFrmMenu::CriarMenuItem(const QString& /*ARaizCaption*/, TnAction* AAction) {
    // The new item goes under the menu captioned "Processos", whatever root the caller names.
    // Without that menu or without an action the result is nullptr and nothing is created.
    TMenuItem* Pai = ProcurarMenuItem(FnMainMenu->Items(), QStringLiteral("Processos"), true, 0);
    if (Pai == nullptr || AAction == nullptr) {
        return nullptr;
    }
    // Pai is the owner as well as the parent, so the item is freed with that menu even if
    // DeleteMenuItem is not called.
    auto* Item = new TnMenuItem(Pai);
    Item->SetAction(AAction);
    Item->SetCaption(AAction->Caption());
    Item->SetEnabled(true);
    Pai->Add(Item);
    EdEnabledMenu(AAction->Caption(), true, QStringLiteral("Processos"));
    return Item;
}

bool TnFrmMenu::DeleteMenuItem(const QString& /*ARaizCaption*/, const QString& AActionName) {
    TMenuItem* Pai = ProcurarMenuItem(FnMainMenu->Items(), QStringLiteral("Processos"), true, 0);
    if (Pai == nullptr) {
        return false;
    }
    auto* Acao = dynamic_cast<TnAction*>(FnActionList->FindAction(AActionName));
    if (Acao == nullptr) {
        return false;
    }
    // The item is found through the action's caption, so it has to go before the action does. The
    // loop ends right after the delete, because the list it is walking through has just changed.
    for (int I = 0; I < Pai->Count(); ++I) {
        if (MesmoCaption(Pai->Items(I), Acao->Caption())) {
            delete Pai->Items(I);
            break;
        }
    }
    // The action itself is freed, so pointers to it kept elsewhere are no longer valid. The result
    // is true even when no item carried its caption.
    delete Acao;
    return true;
}

// Answers message boxes from a queue of numbers instead of showing them. With "6;7" in
// FnDialogMsgResult the first call returns 6 and leaves "7", the second returns 7 and leaves
// nothing, and further calls return 0. An empty entry also counts as 0, while a text that is not a
// number makes StrToInt raise.
Integer TnFrmMenu::MostrarMessage(TObject* /*AForm*/, bool& APodeMostrar) {
    APodeMostrar = false;
    const qsizetype Pos = FnDialogMsgResult.indexOf(QLatin1Char(';'));
    QString Item;
    if (Pos < 0) {
        Item = FnDialogMsgResult;
        FnDialogMsgResult.clear();
    } else {
        Item = FnDialogMsgResult.left(Pos);
        FnDialogMsgResult.remove(0, Pos + 1);
    }
    return Item.trimmed().isEmpty() ? 0 : rtl::StrToInt(Item.trimmed());
}

QString TnFrmMenu::TextoStatus() {
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao == nullptr) {
        return QStringLiteral("nDMConexao = nil");
    }
    // Shifting by 20 bits turns bytes into whole megabytes, rounded down: 157286400 gives 150.
    QString S = QStringLiteral("RAM: ") + QString::number(nUtil::PegarMemoriaAlocada() >> 20) + QStringLiteral(" MB ");
    TnSQLConnection* C = Conexao->nSQLConnection;
    S += C != nullptr && C->Connected() ? QStringLiteral("Conectado") : QStringLiteral("Desconectado");
    if (C != nullptr && C->InTransaction()) {
        S += QStringLiteral(" Em Transação");
    }
    if (C != nullptr && C->KeepConnection) {
        S += QStringLiteral(" KConn");
    }
    S += QStringLiteral("CCC: ") + QString::number(Conexao->ContadorControleConexao);
    if (Conexao->TimerControleConexao == nullptr) {
        S += QStringLiteral(" TimerCC = nil");
    } else {
        S += Conexao->TimerControleConexao->Enabled() ? QStringLiteral(" CC Ativo") : QStringLiteral(" CC Desativo");
    }
    if (!FBuildInfoLido) {
        // Set before the file is opened, so a missing Build.data is not looked for again at each
        // tick of the timer. The text then stays "~"; a file with the lines "A" and "B" gives "~ A
        // B".
        FBuildInfoLido = true;
        FBuildInfo = QStringLiteral("~");
        QFile Arquivo(QFileInfo(nUtil::ArquivoPrograma()).absolutePath() + QStringLiteral("/Build.data"));
        if (Arquivo.open(QIODevice::ReadOnly)) {
            for (const QString& Linha : QString::fromUtf8(Arquivo.readAll()).split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r")))) {
                if (!Linha.isEmpty()) {
                    FBuildInfo += QLatin1Char(' ') + Linha;
                }
            }
        }
    }
    return S + FBuildInfo;
}

void TnFrmMenu::DoTimerMem(TObject* /*Sender*/) {
    if (FTimerMem != nullptr) {
        // Off while the captions are written, so a slow pass is not entered again by the next
        // tick. The interval starts anew at the end.
        FTimerMem->SetEnabled(false);
    }
    const QString Bloco = QStringLiteral(" {") + TextoStatus() + QLatin1Char('}');
    const auto ComBloco = [&Bloco](TCustomForm* F) {
        QString Caption = F->Caption();
        // The block of the previous tick is cut off before the new one is added, or the caption
        // would grow twice a second. "Clientes {RAM: 150 MB}" first goes back to "Clientes". A
        // caption with " {" in its own text is cut there too.
        const qsizetype Pos = Caption.indexOf(QStringLiteral(" {"));
        if (Pos >= 0) {
            Caption.truncate(Pos);
        }
        F->SetCaption(Caption + Bloco);
    };
    ComBloco(this);
    TCustomForm* Ativo = nUtilForm::FormAtivoTela();
    // The main window has already been written, so it is left out here when it is the active form
    // itself.
    if (Ativo != nullptr && Ativo != this) {
        ComBloco(Ativo);
    }
    if (FTimerMem != nullptr) {
        FTimerMem->SetEnabled(true);
    }
}

void TnFrmMenu::actFullScreenExecute(TObject* /*Sender*/) {
    QWidget* W = QApplication::focusWidget();
    auto* Grade = dynamic_cast<TnDBGrid*>(W != nullptr ? rtl::FindControl(W) : nullptr);
    // The shortcut acts on the grid that has the focus; with the focus anywhere else it does
    // nothing.
    if (Grade == nullptr) {
        return;
    }
    const std::unique_ptr<TnFrmFullScreenGrid> Tela(rtl::CreateForm<TnFrmFullScreenGrid>(this));
    // The full-screen grid works on the same data source, so the record reached there is still the
    // current one in the original grid afterwards. The drawing handlers are passed on as well, so
    // cells keep their own colours and formats.
    Tela->SetDataSource(Grade->DataSource());
    Tela->DBGrid->SetOnDrawColumnCell(Grade->GetOnDrawColumnCell());
    Tela->DBGrid->SetOnDrawDataCell(Grade->GetOnDrawDataCell());
    Tela->ShowModal();
}

void TnFrmMenu::actTentarReconectarExecute(TObject* /*Sender*/) {
    // Becomes true only if the small query on VERSAO returns without an exception. A missing
    // dataset module therefore also counts as a connection that needs reopening.
    bool Normal = false;
    try {
        if (nDMSQLDataSet_U::nDMSQLDataSet != nullptr) {
            nDMSQLDataSet_U::nDMSQLDataSet->PegarValorCampo(QStringLiteral("VERSAO"), QStringLiteral("*"), QString());
            Normal = true;
        }
    } catch (const std::exception&) {
        Normal = false;
    }
    if (Normal) {
        nUtilMini::MostrarMensagem(QStringLiteral("A conexão com banco de dados esta normal"));
        return;
    }
    TnSQLConnection* C = nDMConexao_U::nDMConexao != nullptr ? nDMConexao_U::nDMConexao->nSQLConnection : nullptr;
    if (C != nullptr) {
        // Closed first because a connection whose server has gone may still count itself as open,
        // and Open alone could then do nothing.
        C->Close();
        C->Open();
    }
    if (nUtil::PegarProduto() != TnProduto(3) && nFrmMenu_U::ChecarVersaoAplicativo) {
        nFrmMenu_U::ChecarVersaoAplicativo();
    }
    nUtilMini::MostrarMensagem(QStringLiteral("O banco de dados foi reconectado"));
}

// ---- Packages and the command-line automation ----------------------------------------------

void TnFrmMenu::AbrirPacote(const QString& AFileName) {
    nUtil::Logar(this, QStringLiteral("AbrirPacote(") + AFileName + u')');
    // Bare names only: a folder in the name would reach past the plug-in folders.
    if (AFileName.isEmpty() || AFileName.contains(u'/') || AFileName.contains(u'\\')) {
        return;
    }
    // A package already in the list is not loaded again, so repeated calls with one name are
    // harmless.
    if (nDMConexao_U::ListaPacotes()->IndexOf(AFileName) >= 0) {
        return;
    }
    // The ending decides two things: the library name, so a package with the stem Vendas is looked
    // for as Vendas.dll, and how a failed load is reported further down.
    const bool EhPacote = AFileName.endsWith(nDMConexao_U::ExtensaoPacote, Qt::CaseInsensitive);
    // A run-time package is the plug-in library of its stem on this platform.
    const QString Biblioteca =
        EhPacote ? AFileName.left(AFileName.size() - nDMConexao_U::ExtensaoPacote.size()) + QStringLiteral(".dll")
                 : AFileName;
    const QString Caminho = nUtilDll::LocalizarDll(Biblioteca);
    // A library found in none of the plug-in folders is passed over without a message; the log
    // keeps the name from the call above.
    if (Caminho.isEmpty()) {
        return;
    }
    QString Erro;
    nUtil::Logar(this, QStringLiteral("LoadLibrary(") + Caminho + u')');
    const nUtilDll::THandleDll Handle = nUtilDll::CarregarDll(Biblioteca, &Erro);
    if (Handle == 0) {
        if (EhPacote) {
            // A package that does not load is an error for the caller, raised before the name
            // enters the list, so a later call can try again. For a plain library the error is
            // logged and shown instead.
            throw Exception(QStringLiteral("Não foi possível carregar o pacote %1.\r\n%2").arg(AFileName, Erro));
        }
        nUtil::Logar(this, QStringLiteral("LoadLibrary(") + Erro + u')');
        nDialogs::nShowException(Exception(Erro + QStringLiteral("\r\nTentando abrir ") + Caminho));
    }
    nDMConexao_U::AdicionarPacote(AFileName, Handle);
}

void TnFrmMenu::AutoExec() {
    struct TFlag {
        // The destructor clears the flag on every way out, so an exception during the automatic
        // run does not leave the actions in that mode.
        TFlag() { nActionList_U::EmAutoExecucao = true; }
        ~TFlag() { nActionList_U::EmAutoExecucao = false; }
    } Flag;
    // The exe argument comes first: when it has a value, autoteste on the same command line is not
    // looked at. With neither of them the window stays open for normal use.
    if (!nUtilArquivo::GetCmdLineArg(QStringLiteral("exe"), QStringLiteral("-/\\"), u':').isEmpty()) {
        TnAutoExecuteLinhaComando Auto([this] { Close(); });
        Auto.Iniciar();
    } else if (nUtilArquivo::FindCmdLineSwitch(QStringLiteral("autoteste"), QStringLiteral("-/\\"), true)) {
        TCustomForm* Admin = nUtilForm::CriarFormPorNome(QStringLiteral("TnFrmAdministrador"));
        // The two actions run in this order, and one that is missing is skipped. The main window
        // is closed at the end even if the administrator form could not be created, so an
        // unattended run does not stay open.
        for (const char* Nome : {"ActListarActions", "ActAbrirFechar"}) {
            if (auto* Acao = dynamic_cast<TBasicAction*>(Admin != nullptr ? Admin->FindComponent(QString::fromLatin1(Nome)) : nullptr)) {
                Acao->Execute();
            }
        }
        if (Admin != nullptr) {
            Admin->Close();
        }
        Close();
    }
}
