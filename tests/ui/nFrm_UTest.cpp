// TnFrm: shortcut routing between a host and an embedded form, the shortcut registry, usage time
// and actions reported for the data module, opening notices on the first paint, the focused
// control's hint, docked forms freed with their tab; and the focus helpers beside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QString>
#include <QStringList>
#include <QWheelEvent>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMessageEvento_U.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Mdi.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"
#include "ui/nUtilFoco.h"

// Class names the routing looks at.
class tdxFormTeste : public TnFrm {
    // Adds nothing to TnFrm but its class name. The routing case for a tdx form depends on that
    // name, so renaming the class changes what the case tests.
    TARNEX_CLASS(tdxFormTeste, TnFrm)
public:
    explicit tdxFormTeste(TComponent* AOwner = nullptr) : TnFrm(AOwner) {}
};
TARNEX_IMPLEMENT_CLASS(tdxFormTeste) {}

namespace {

// A shortcut is the modifier bits joined with the key code. 'F' is 70, which is where the
// "edit:70" entries in the logs come from.
const TShortCut CtrlF = scCtrl | 'F';

// The second call delivers what is still posted after the first pass, such as events posted by
// handlers that ran in it.
void Flush() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

// A data module of the framework: records what the form asks of it.
class TModuloTeste : public TComponent, public InDMForm {
public:
    TnAvisos Avisos;
    // Counts the calls even when there is nothing to hand over, so that asking and showing can be
    // checked apart.
    int PegarAvisoChamadas = 0;
    std::vector<TObject*> Destruicoes;
    TnAvisos PegarAviso(QChar AQuando) override {
        EXPECT_EQ(AQuando, QLatin1Char('1'));
        ++PegarAvisoChamadas;
        // Hands the notices over and leaves the list empty, so only the first call returns them. A
        // form that asks at every paint therefore has them to show once.
        return std::exchange(Avisos, TnAvisos());
    }
    // The form is being destroyed when this is called. The pointer is kept for comparing its
    // address and is not followed.
    void DoFormDestroy(TObject* ASender) override { Destruicoes.push_back(ASender); }
};

// A form with an optional data module that keeps the hints it is given.
class TFrmTeste : public TnFrm {
public:
    explicit TFrmTeste(TComponent* AOwner = nullptr, TnAction* AAction = nullptr, TComponent* ADM = nullptr)
        : TnFrm(AOwner, AAction), FModulo(ADM) {}
    // Called here because DM() and SetActiveHint() still resolve to this class. Once the base
    // destructor runs, virtual calls reach TnFrm's own versions, and the data module would no
    // longer be found.
    ~TFrmTeste() override { BeforeDestruction(); }
    TComponent* DM() const override { return FModulo; }
    // Keeps each hint in order of arrival, so the last entry is the current one and the size shows
    // how often the form was told.
    void SetActiveHint(const QString& Value) override { Hints << Value; }
    QStringList Hints;

private:
    TComponent* FModulo;
};

// AfterConstruction runs once the object is complete, when virtual calls reach the final class. A
// TnFrm made without it has not had its OnCreate and ignores shortcut registrations. The raw
// pointer belongs to the owner passed in or, when that is null, to the caller.
template <class T, class... A>
T* Criar(A... Args) {
    T* Form = new T(Args...);
    Form->AfterConstruction();
    return Form;
}

// The notice service of the tests.
class TAvisosTeste : public TnUtilAviso {
public:
    struct Pedido {
        Int64 Objeto;
        QChar Quando;
        Integer Codigo1, Codigo2;
        TDateTime Inicio, Fim;
    };
    std::vector<Pedido> Pedidos;
    std::vector<QStringList> Mostrados;  // messages, then "|" and the buttons
    // Returned by copy and left in place, so a form that asks twice gets the same notices twice
    // and both requests show in Pedidos.
    TnAvisos Resposta;
    TnAvisos PegarAvisos(Int64 AObjeto, QChar AQuando, Integer ACodigo1, Integer ACodigo2, TDateTime AInicio,
                         TDateTime AFim) override {
        Pedidos.push_back({AObjeto, AQuando, ACodigo1, ACodigo2, AInicio, AFim});
        return Resposta;
    }
    Integer ShowAvisos(const TnAvisos& AAvisos, const QStringList& ABotoes, Integer ABotaoPadrao) override {
        QStringList L;
        for (const TnAviso& A : AAvisos) {
            L << A.Mensagem;
        }
        // Joined with commas, a row reads messages, "|", buttons, default button. One message x
        // with the button Continuar gives "x,|,Continuar,0".
        L << QStringLiteral("|") << ABotoes << QString::number(ABotaoPadrao);
        Mostrados.push_back(L);
        return 0;
    }
};

class nFrm_UTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed density keeps sizes from depending on the machine's screen.
        rtl::Screen().SetPixelsPerInch(96);
        // Time stands still unless a test adds milliseconds to Tick, so usage times come out
        // exact. The lambda captures the fixture, which is why TearDown removes it.
        rtl::SetTickSource([this] { return Tick; });
    }
    void TearDown() override {
        // Pending events are delivered before the hooks, the clock and the log are reset.
        Flush();
        // These settings live outside the fixture, and some refer to locals of a test or to the
        // fixture itself. Left in place they would reach into the next test.
        nFrm_U::DefinirUtilAviso(nullptr);
        nFrm_U::SetOnActiveControlChange(TNotifyEvent());
        rtl::SetShortCutMainForm(nullptr);
        rtl::SetTickSource(nullptr);
        rtl::SetClock(nullptr);
        nUtil::ReiniciarGanchos();
        nUtilLogar::ReiniciarLogar();
    }
    UInt64 Tick = 100000;
};

// --- Shortcuts -----------------------------------------------------------------------------------------

// A host form with a Ctrl+F action and a panel holding an embedded form with an edit.
class nFrm_UAtalhos : public nFrm_UTest {
protected:
    // Both forms get an action on the same Ctrl+F, and Log tells which one took the key.
    // Everything built here is owned by Host or by the embedded form, which Host owns too, so
    // resetting Host frees it all.
    void Montar(bool EmbutidoTdx) {
        Host.reset(Criar<TnFrm>(nullptr));
        auto* ListaHost = new TActionList(Host.get());
        HostAcao = new TAction(Host.get());
        HostAcao->SetActionList(ListaHost);
        HostAcao->SetShortCut(CtrlF);
        HostAcao->OnExecute = [this](TObject*) { Log << "host"; };
        auto* Painel = new TPanel(Host.get());
        Painel->SetParent(Host.get());
        Painel->SetBounds(0, 0, 400, 300);
        EditHost = new TEdit(Host.get());
        EditHost->SetParent(Host.get());
        // Placed to the right of the 400 pixel wide panel and parented to the host, so focus here
        // is in the host and not in the embedded form.
        EditHost->SetBounds(450, 10, 100, 20);

        // The class is the only difference between the two: a tdxFormTeste adds no behaviour of
        // its own.
        Embutido = EmbutidoTdx ? Criar<tdxFormTeste>(Host.get()) : Criar<TnFrm>(Host.get());
        Embutido->SetParent(Painel);
        Embutido->SetBounds(0, 0, 300, 200);
        Embutido->Show();
        auto* ListaEmbutida = new TActionList(Embutido);
        EmbutidoAcao = new TAction(Embutido);
        EmbutidoAcao->SetActionList(ListaEmbutida);
        EmbutidoAcao->SetShortCut(CtrlF);
        EmbutidoAcao->OnExecute = [this](TObject*) { Log << "embutido"; };
        Edit = new TEdit(Embutido);
        Edit->SetParent(Embutido);
        Edit->SetBounds(10, 10, 100, 20);
        // Writes an entry only when the key gets past the shortcuts to the control, with its key
        // code.
        Edit->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
            Log << QStringLiteral("edit:%1").arg(Key);
        };

        Host->Show();
        // Qt reports a focus widget only within the active window, so Focar depends on this
        // activation and the flush after it.
        QApplication::setActiveWindow(Host->Widget());
        Flush();
    }
    void Focar(TEdit* Alvo) {
        Alvo->SetFocus();
        Flush();
        // Checked against Qt's own focus widget, because the routing starts from the control that
        // has the focus.
        ASSERT_EQ(QApplication::focusWidget(), Alvo->Widget());
    }
    void Pressionar(TEdit* Alvo, Qt::Key Key, Qt::KeyboardModifiers Mods, const QString& Texto) {
        // Sent straight to the edit's widget and handled before sendEvent returns, so Log is
        // complete right after the call. Only the press is sent, not the release.
        QKeyEvent Press(QEvent::KeyPress, Key, Mods, Texto);
        QApplication::sendEvent(Alvo->Widget(), &Press);
    }
    std::unique_ptr<TnFrm> Host;
    TnFrm* Embutido = nullptr;
    TAction* HostAcao = nullptr;
    TAction* EmbutidoAcao = nullptr;
    TEdit* Edit = nullptr;
    TEdit* EditHost = nullptr;
    QStringList Log;
};

TEST_F(nFrm_UAtalhos, CtrlFGoesWhereTheFocusedFormSays) {
    struct Case {
        const char* Name;
        bool Tdx;
        bool Registrar;
        bool EmbutidoAtivo;
        bool FocoNoHost;
        const char* Log;
    };
    // The third and fourth rows end in the edit although the embedded action is enabled: a
    // registered key, or a tdx form, keeps the key from the actions of both forms. In the last row
    // the same registration has no effect, since the focus is outside the embedded form.
    const Case Cases[] = {
        {"the embedded form's action first", false, false, true, false, "embutido"},
        {"the host's when the embedded one leaves it", false, false, false, false, "host"},
        {"registered: no action, the edit gets it", false, true, true, false, "edit:70"},
        {"inside a tdx form no form handles it", true, false, true, false, "edit:70"},
        {"focus in the host itself", false, true, true, true, "host"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each row builds its own pair of forms, because the class of the embedded form and its
        // registrations differ from row to row.
        Montar(C.Tdx);
        if (C.Registrar) {
            Embutido->ShortCutRegistrar(CtrlF);
        }
        // A disabled action does not take the key, which then passes to the host's action.
        EmbutidoAcao->SetEnabled(C.EmbutidoAtivo);
        Focar(C.FocoNoHost ? EditHost : Edit);
        if (C.FocoNoHost) {
            // Montar gives the host's edit no key handler. With this one, a key that reached the
            // edit as well as the host's action would read "host,edit:70".
            EditHost->OnKeyDown = [this](TObject*, Word& Key, TShiftState) {
                Log << QStringLiteral("edit:%1").arg(Key);
            };
        }
        // Ctrl+F carries the control character 6 as its text, F being the sixth letter.
        Pressionar(C.FocoNoHost ? EditHost : Edit, Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06"));
        EXPECT_EQ(Log.join(","), QString::fromLatin1(C.Log));
        // Log belongs to the fixture and would carry over into the next row. Host is released as
        // well, before Montar builds a new one.
        Log.clear();
        Host.reset();
    }
}

TEST_F(nFrm_UAtalhos, ARegisteredPlainKeyIsTypedIntoTheEmbeddedEdit) {
    Montar(false);
    // A key without modifiers, so the same press can be either a shortcut or typed text.
    HostAcao->SetShortCut('A');
    EmbutidoAcao->SetShortCut('A');
    Embutido->ShortCutRegistrar('A');
    Focar(Edit);
    Pressionar(Edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Registered, the key passes both actions and reaches the edit, which logs code 65 and inserts
    // the letter.
    EXPECT_EQ(Edit->Text(), QStringLiteral("a"));
    EXPECT_EQ(Log.join(","), QStringLiteral("edit:65"));
    // Unregistered, the embedded form's action takes it and nothing is typed.
    Embutido->ShortCutDesRegistrar('A');
    Pressionar(Edit, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // Still one "a", not "aa": the action consumed the second press before the edit could insert
    // it.
    EXPECT_EQ(Edit->Text(), QStringLiteral("a"));
    EXPECT_EQ(Log.join(","), QStringLiteral("edit:65,embutido"));
}

TEST_F(nFrm_UAtalhos, AKeyNobodyTakesIsOfferedOnceToEachForm) {
    Montar(false);
    int UpdatesHost = 0, UpdatesEmbutido = 0;
    // Both actions are disabled so that neither takes the key, but each is still asked, and
    // OnUpdate counts how often.
    HostAcao->SetEnabled(false);
    EmbutidoAcao->SetEnabled(false);
    HostAcao->OnUpdate = [&](TObject*) { ++UpdatesHost; };
    EmbutidoAcao->OnUpdate = [&](TObject*) { ++UpdatesEmbutido; };
    Focar(Edit);
    Pressionar(Edit, Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06"));
    EXPECT_EQ(UpdatesEmbutido, 1);
    // The host can be reached through the embedded form's routing and again on its own account. A
    // count of 2 would mean that the key was offered to it twice.
    EXPECT_EQ(UpdatesHost, 1);
    EXPECT_EQ(Log.join(","), QStringLiteral("edit:70"));
}

TEST_F(nFrm_UAtalhos, AnEmbeddedActionThatRaisesIsShownAndEndsTheKey) {
    Montar(false);
    EmbutidoAcao->OnExecute = [this](TObject*) {
        Log << "embutido";
        throw Exception("Falhou no embutido");
    };
    Focar(Edit);
    TScriptedInteraction Script;
    // The expected text ends in a full stop that the raised one lacks: it is added on the way to
    // the message.
    Script.ExpectMessage("Falhou no embutido.").OfType(mtError);
    {
        // The script answers messages only inside this block, so the guard is gone before the
        // result is verified.
        const rtl::TInteractionGuard Guard(Script);
        Pressionar(Edit, Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06"));
    }
    EXPECT_EQ(Script.Verify().toStdString(), "");
    EXPECT_EQ(Log.join(","), QStringLiteral("embutido"));  // neither the host's action nor the edit
}

TEST_F(nFrm_UTest, TheShortCutListHoldsEachKeyOnceAndOnlyAfterOnCreate) {
    // Constructed directly instead of through Criar, so the registry is not ready. Registering is
    // ignored, and unregistering has to cope with that state too.
    TnFrm Antes;  // OnCreate has not run
    Antes.ShortCutRegistrar(CtrlF);
    EXPECT_FALSE(Antes.ShortCutEhRegistrado(CtrlF));
    Antes.ShortCutDesRegistrar(CtrlF);

    std::unique_ptr<TnFrm> Form(Criar<TnFrm>(nullptr));
    Form->ShortCutDesRegistrar(CtrlF);  // absent: nothing
    Form->ShortCutRegistrar(CtrlF);
    // The repeated registration must not add a second entry, or the single removal below would
    // leave the key registered.
    Form->ShortCutRegistrar(CtrlF);
    Form->ShortCutRegistrar(scCtrl | 'G');
    EXPECT_TRUE(Form->ShortCutEhRegistrado(CtrlF));
    Form->ShortCutDesRegistrar(CtrlF);
    EXPECT_FALSE(Form->ShortCutEhRegistrado(CtrlF)) << "registering twice kept two entries";
    // Removing one key leaves the others in place.
    EXPECT_TRUE(Form->ShortCutEhRegistrado(scCtrl | 'G'));
}

// --- Usage ---------------------------------------------------------------------------------------------

TEST_F(nFrm_UTest, DoIncActionCountsTypingAltKeysLeftPressesAndWheelTurns) {
    struct Case {
        const char* Name;
        // A factory instead of an event, so each row creates its event when it is run and the
        // table owns none.
        std::function<std::unique_ptr<QEvent>()> Evento;
        int Conta;
    };
    const QPointF P(5, 5);
    // What counts is a key press that carries text or has Alt down, a press of the left button,
    // and a wheel turn. An arrow key carries no text, so it adds nothing.
    const Case Cases[] = {
        {"character",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"); }, 1},
        {"Enter types a character",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"); },
         1},
        {"Alt+key", [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_S, Qt::AltModifier); },
         1},
        {"arrow key",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier); }, 0},
        {"key release",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x"); }, 0},
        {"left press",
         [P] {
             // The three points are the local, scene and global positions. Then come the button
             // that changed, the buttons held down and the modifiers.
             return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, P, P, P, Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier);
         },
         1},
        {"right press",
         [P] {
             return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, P, P, P, Qt::RightButton,
                                                  Qt::RightButton, Qt::NoModifier);
         },
         0},
        {"left release",
         [P] {
             // On a release the button is named as the one that changed but is no longer among
             // those held down.
             return std::make_unique<QMouseEvent>(QEvent::MouseButtonRelease, P, P, P, Qt::LeftButton,
                                                  Qt::NoButton, Qt::NoModifier);
         },
         0},
        {"mouse move",
         [P] {
             return std::make_unique<QMouseEvent>(QEvent::MouseMove, P, P, P, Qt::NoButton, Qt::NoButton,
                                                  Qt::NoModifier);
         },
         0},
        {"wheel",
         [P] {
             // An angle delta of 120 is one notch of a common mouse wheel. The pixel delta is left
             // empty.
             return std::make_unique<QWheelEvent>(P, P, QPoint(), QPoint(0, 120), Qt::NoButton,
                                                  Qt::NoModifier, Qt::NoScrollPhase, false);
         },
         1},
    };
    std::unique_ptr<TnFrm> Form(Criar<TnFrm>(nullptr));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // One form serves all rows and its counter keeps running, so each row checks the
        // difference.
        const Integer Antes = Form->ContadorAcoes();
        // The temporary that owns the event lives until the end of this statement, long enough for
        // the call.
        Form->DoIncAction(C.Evento().get());
        EXPECT_EQ(Form->ContadorAcoes() - Antes, C.Conta);
    }
}

// One call of the notification hook, with its arguments in the order in which the hook receives
// them.
struct Evento {
    TObject* Sender;
    bool Inicio;
    Integer Valor;
    QString Texto;
    Byte Tipo;
    Int64 Tempo;
};

TEST_F(nFrm_UTest, UsageIsReportedToTheDataModuleWithTheInactiveTimeDiscounted) {
    struct Case {
        const char* Name;
        // The time in each pair passes after the change of state, so it belongs to the state just
        // entered.
        std::vector<std::pair<bool, UInt64>> Ativacoes;  // (active, ms later)
        Int64 Descontar;
    };
    // The discount is in microseconds and negative. In the third row the inactive spells of 2000
    // and 500 ms add up to -2500000, and the 1000 ms spent active are left out. In the first row
    // the form is destroyed while inactive, so its open interval has to be closed at that point.
    const Case Cases[] = {
        {"deactivated for 2 s, then destroyed", {{false, 2000}}, -2000000},
        {"back after 2 s, destroyed 1 s later", {{false, 2000}, {true, 1000}}, -2000000},
        {"two inactive intervals", {{false, 2000}, {true, 1000}, {false, 500}}, -2500000},
        {"never inactive", {}, 0},
    };
    std::vector<Evento> Eventos;
    // The lambda refers to the local Eventos, and TearDown resets the hooks before the next test.
    nUtil::GanchoNotificarEvento.Definir(nUtil::TNotificarEventoMetodo(
        [&](TObject* S, bool I, Integer V, const QString& T, Byte K, Int64 Tempo) {
            Eventos.push_back({S, I, V, T, K, Tempo});
        }));
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Eventos.clear();
        // Declared before the form and alive until after its deletion, because the form still
        // reports to the module while it is being destroyed.
        TModuloTeste Modulo;
        auto* Form = Criar<TFrmTeste>(nullptr, nullptr, &Modulo);
        Form->Show();
        Flush();
        // Showing the form reports the start once. The sender is the data module, not the form.
        ASSERT_EQ(Eventos.size(), 1u);
        EXPECT_EQ(Eventos[0].Sender, &Modulo);
        EXPECT_TRUE(Eventos[0].Inicio);
        EXPECT_EQ(Eventos[0].Valor, 0);
        EXPECT_EQ(Eventos[0].Tipo, nUtil::teFormulario);
        // Three typed keys and the left press below make the 4 expected in the closing event. The
        // right press is not counted.
        for (int I = 0; I < 3; ++I) {
            QKeyEvent Tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            Form->DoIncAction(&Tecla);
        }
        const QPointF P(1, 1);
        QMouseEvent Esquerdo(QEvent::MouseButtonPress, P, P, P, Qt::LeftButton, Qt::LeftButton,
                             Qt::NoModifier);
        QMouseEvent Direito(QEvent::MouseButtonPress, P, P, P, Qt::RightButton, Qt::RightButton,
                            Qt::NoModifier);
        Form->DoIncAction(&Esquerdo);
        Form->DoIncAction(&Direito);
        for (const auto& [Ativa, Depois] : C.Ativacoes) {
            QEvent Mudanca(Ativa ? QEvent::WindowActivate : QEvent::WindowDeactivate);
            // Sent directly to the widget, so the change of state does not depend on a window
            // manager.
            QApplication::sendEvent(Form->Widget(), &Mudanca);
            Tick += Depois;
        }
        // Taken before the delete, because the pointer may not be used afterwards. The cast to
        // TObject* comes first since the module receives that type, and a base class may lie at
        // another address than the whole object.
        const auto Endereco = reinterpret_cast<quintptr>(static_cast<TObject*>(Form));
        delete Form;
        ASSERT_EQ(Eventos.size(), 2u);
        EXPECT_EQ(Eventos[1].Sender, &Modulo);
        EXPECT_FALSE(Eventos[1].Inicio);
        EXPECT_EQ(Eventos[1].Valor, 4);
        EXPECT_EQ(Eventos[1].Tipo, nUtil::teFormulario);
        // The closing event carries only the time to discount, so a form that was never inactive
        // reports 0.
        EXPECT_EQ(Eventos[1].Tempo, C.Descontar);
        ASSERT_EQ(Modulo.Destruicoes.size(), 1u);
        EXPECT_EQ(reinterpret_cast<quintptr>(Modulo.Destruicoes[0]), Endereco);
    }
}

TEST_F(nFrm_UTest, AFormWithoutDataModuleReportsNothingAndLogsCreateAndDestroy) {
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    // The log must be enabled before the form is created, or the create entry would be missing.
    // TearDown resets the logging.
    nUtilLogar::LogGeral()->SetEh(true);
    int Eventos = 0;
    // The hook is set, so a count of 0 comes from the form having no data module and not from a
    // missing listener.
    nUtil::GanchoNotificarEvento.Definir(nUtil::TNotificarEventoMetodo(
        [&](TObject*, bool, Integer, const QString&, Byte, Int64) { ++Eventos; }));
    auto* Form = Criar<TnFrm>(nullptr);
    Form->Show();
    Flush();
    QKeyEvent Tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    Form->DoIncAction(&Tecla);
    delete Form;
    EXPECT_EQ(Eventos, 0);
    // Read after the delete, when the destroy entry has been written too.
    const QString Texto = rtl::codepage::Decode(testutil::ReadAll(nUtilLogar::LogGeral()->EhLogarFileName()));
    const qsizetype Criado = Texto.indexOf(QStringLiteral(" TnFrm:nFrm TnFrm.FormCreate"));
    const qsizetype Destruido = Texto.indexOf(QStringLiteral(" TnFrm:nFrm TnFrm.FormDestroy"));
    EXPECT_GE(Criado, 0) << Texto.toStdString();
    // indexOf gives -1 for a missing text, so with Criado at 0 or above this fails both when the
    // destroy entry is absent and when it comes first.
    EXPECT_GT(Destruido, Criado) << Texto.toStdString();
}

// --- Notices -------------------------------------------------------------------------------------------

TEST_F(nFrm_UTest, TheOpeningNoticesOfTheActionAreAskedAndShownOnTheFirstPaintOnly) {
    TAvisosTeste Servico;
    Servico.Resposta = {{1, QStringLiteral("Novo leiaute")}, {2, QStringLiteral("Prazo amanhã")}};
    nFrm_U::DefinirUtilAviso(&Servico);
    // The time of day is there to be dropped: the request must start at the plain date, without
    // the 10:30.
    rtl::SetClock([] { return QDateTime(QDate(2026, 12, 21), QTime(10, 30)); });
    TnAction Acao;
    // Larger than 2147483647, so the test would notice the value passing through a signed 32-bit
    // integer on its way to the service.
    Acao.SetHash(3735928559LL);
    std::unique_ptr<TnFrm> Form(Criar<TnFrm>(nullptr, &Acao));
    EXPECT_TRUE(Servico.Pedidos.empty()) << "asked before any paint";
    Form->Show();
    Flush();
    // repaint() paints at once instead of queuing, so these are two further paints, and the number
    // of requests must stay at one.
    Form->Widget()->repaint();
    Form->Widget()->repaint();
    Flush();
    ASSERT_EQ(Servico.Pedidos.size(), 1u);
    const TAvisosTeste::Pedido& P = Servico.Pedidos[0];
    EXPECT_EQ(P.Objeto, 3735928559LL);
    EXPECT_EQ(P.Quando, QLatin1Char('1'));
    EXPECT_EQ(P.Codigo1, 0);
    EXPECT_EQ(P.Codigo2, 0);
    EXPECT_EQ(P.Inicio, rtl::EncodeDate(2026, 12, 21));
    EXPECT_EQ(P.Fim, TDateTime());
    ASSERT_EQ(Servico.Mostrados.size(), 1u);
    // Both notices go into a single call, with one button, which is also the default.
    EXPECT_EQ(Servico.Mostrados[0].join(","), QStringLiteral("Novo leiaute,Prazo amanhã,|,Continuar,0"));
    EXPECT_TRUE(Form->JaAvisou());
}

TEST_F(nFrm_UTest, NoActionNoServiceOrNoNoticesShowNothing) {
    TAvisosTeste Servico;
    TnAction Acao;
    Acao.SetHash(7);
    struct Case {
        const char* Name;
        bool ComAcao;
        bool ComServico;
        bool ComAvisos;
        // Requests expected. In the last row the service is asked but answers with nothing, and an
        // empty answer must not open a message.
        size_t Pedidos;
    };
    const Case Cases[] = {
        {"no action", false, true, true, 0},
        {"no service", true, false, true, 0},
        {"no notices", true, true, false, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Only the requests are cleared for each row. Mostrados has to stay empty through all of
        // them.
        Servico.Pedidos.clear();
        Servico.Resposta = C.ComAvisos ? TnAvisos{{1, QStringLiteral("x")}} : TnAvisos();
        nFrm_U::DefinirUtilAviso(C.ComServico ? &Servico : nullptr);
        std::unique_ptr<TnFrm> Form(Criar<TnFrm>(nullptr, C.ComAcao ? &Acao : nullptr));
        Form->Show();
        Flush();
        Form->Widget()->repaint();
        Flush();
        EXPECT_EQ(Servico.Pedidos.size(), C.Pedidos);
        EXPECT_TRUE(Servico.Mostrados.empty());
    }
}

TEST_F(nFrm_UTest, AFrameworkDataModuleIsAskedAtEveryPaintInsteadOfTheService) {
    TAvisosTeste Servico;
    // An answer that must not turn up: with a data module of the framework, the service is not
    // asked for notices.
    Servico.Resposta = {{1, QStringLiteral("do serviço")}};
    nFrm_U::DefinirUtilAviso(&Servico);
    TnAction Acao;
    Acao.SetHash(7);
    TModuloTeste Modulo;
    Modulo.Avisos = {{5, QStringLiteral("do módulo")}};
    std::unique_ptr<TFrmTeste> Form(Criar<TFrmTeste>(nullptr, &Acao, &Modulo));
    Form->Show();
    Flush();
    // Showing the form may paint it more than once, so the two repaints are counted from here.
    const int Antes = Modulo.PegarAvisoChamadas;
    Form->Widget()->repaint();
    Form->Widget()->repaint();
    Flush();
    EXPECT_EQ(Modulo.PegarAvisoChamadas, Antes + 2);
    EXPECT_TRUE(Servico.Pedidos.empty());
    // The module was asked at each paint but gave its notices only the first time, so one message
    // was shown. The service still does the showing, although the notices came from the module.
    ASSERT_EQ(Servico.Mostrados.size(), 1u);
    EXPECT_EQ(Servico.Mostrados[0].join(","), QStringLiteral("do módulo,|,Continuar,0"));
}

TEST_F(nFrm_UTest, TheActionFreedFirstIsForgotten) {
    // Has no owner and is deleted by hand while the form that refers to it is still alive.
    auto* Acao = new TnAction;
    std::unique_ptr<TnFrm> Form(Criar<TnFrm>(nullptr, Acao));
    EXPECT_EQ(Form->Action(), Acao);
    delete Acao;
    EXPECT_EQ(Form->Action(), nullptr);
    // With the action gone, a request for notices returns an empty list and does not go through
    // the old pointer.
    EXPECT_TRUE(Form->PegarAviso(QLatin1Char('1')).isEmpty());
}

// --- Focused control -----------------------------------------------------------------------------------

TEST_F(nFrm_UTest, FocusingAControlHandsItsDescriptionToTheFocusedForm) {
    std::unique_ptr<TFrmTeste> Host(Criar<TFrmTeste>(nullptr));
    auto* ComHint = new TEdit(Host.get());
    ComHint->SetParent(Host.get());
    ComHint->SetName(QStringLiteral("edtNome"));
    ComHint->SetHint(QStringLiteral("Nome do cliente"));
    // Without a hint of its own, the control is described by its name and class, as in "edtCodigo:
    // TEdit".
    auto* SemHint = new TEdit(Host.get());
    SemHint->SetParent(Host.get());
    SemHint->SetName(QStringLiteral("edtCodigo"));
    SemHint->SetTop(30);
    auto* Painel = new TPanel(Host.get());
    Painel->SetParent(Host.get());
    Painel->SetBounds(0, 100, 300, 200);
    // A second form that records hints. Its list shows whether the form holding the focused
    // control was told, or the host around it.
    auto* Embutido = Criar<TFrmTeste>(Host.get());
    Embutido->SetParent(Painel);
    Embutido->Show();
    auto* EditEmbutido = new TEdit(Embutido);
    EditEmbutido->SetParent(Embutido);
    EditEmbutido->SetName(QStringLiteral("edtValor"));
    Host->Show();
    QApplication::setActiveWindow(Host->Widget());
    Flush();

    struct Case {
        const char* Name;
        TEdit* Alvo;
        const char* HostHint;
        const char* EmbutidoHint;
    };
    // The rows share the same forms and run in order, each moving the focus to another control
    // than the row before. The last one checks that the host is told again after the embedded form
    // had its turn.
    const Case Cases[] = {
        {"name and class", SemHint, "edtCodigo: TEdit", ""},
        {"own hint", ComHint, "Nome do cliente", ""},
        {"inside the embedded form", EditEmbutido, "", "edtValor: TEdit"},
        {"back in the host", SemHint, "edtCodigo: TEdit", ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Host->Hints.clear();
        Embutido->Hints.clear();
        C.Alvo->SetFocus();
        Flush();
        ASSERT_EQ(QApplication::focusWidget(), C.Alvo->Widget());
        // value() returns an empty string for an index outside the list, here -1 when no hint
        // came. An expected "" therefore covers both a form that was not told and one told to show
        // nothing.
        EXPECT_EQ(Host->Hints.value(Host->Hints.size() - 1), QString::fromUtf8(C.HostHint));
        EXPECT_EQ(Embutido->Hints.value(Embutido->Hints.size() - 1), QString::fromUtf8(C.EmbutidoHint));
    }

    // The hint hook comes before the control's own hint.
    nUtil::GanchoPegarHintControleAtivo.Definir(
        [](QString& R, TObject*) { R = QStringLiteral("do gancho"); });
    // This control has the hint "Nome do cliente", so getting the hook's text instead shows which
    // of the two comes first.
    ComHint->SetFocus();
    Flush();
    EXPECT_EQ(Host->Hints.value(Host->Hints.size() - 1), QStringLiteral("do gancho"));

    // The embedded form takes the handler over and drops it when it goes.
    EditEmbutido->SetFocus();
    Flush();
    // Compares the object as well as the method, so the host's handler would not pass. The cast
    // gives the pointer the class that the method belongs to.
    EXPECT_TRUE(nFrm_U::OnActiveControlChange() ==
                MakeEvent(static_cast<TnFrm*>(Embutido), &TnFrm::DoActiveControlChange));
    delete Embutido;
    // Left in place, the handler would be called on a deleted form at the next change of focus.
    EXPECT_FALSE(nFrm_U::OnActiveControlChange().Assigned());
}

TEST_F(nFrm_UTest, DeactivationRemovesTheFocusHandlerAndActivationPutsItBack) {
    std::unique_ptr<TFrmTeste> Form(Criar<TFrmTeste>(nullptr));
    auto* Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetName(QStringLiteral("edtA"));
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    Flush();
    QEvent Desativar(QEvent::WindowDeactivate);
    // Sent directly to the widget. Edit remains the form's focused control, and the activation
    // below relies on that.
    QApplication::sendEvent(Form->Widget(), &Desativar);
    EXPECT_FALSE(nFrm_U::OnActiveControlChange().Assigned());
    // Drops the hints from showing and first activating the form, so the list below holds only
    // what the second activation adds.
    Form->Hints.clear();
    QEvent Ativar(QEvent::WindowActivate);
    QApplication::sendEvent(Form->Widget(), &Ativar);
    EXPECT_TRUE(nFrm_U::OnActiveControlChange().Assigned());
    // The focus did not move, so this single hint comes from the activation itself calling the
    // handler for the control that already had it.
    EXPECT_EQ(Form->Hints, QStringList{QStringLiteral("edtA: TEdit")}) << "called once on activation";
}

TEST_F(nFrm_UTest, HintAndFocusHelpersRefuseWhatTheyCannotServe) {
    EXPECT_EQ(nUtil::PegarHintControleAtivo(nullptr), QString());
    // A component that is not a control has nothing to describe, and it is treated like null.
    TComponent Outro;
    EXPECT_EQ(nUtil::PegarHintControleAtivo(&Outro), QString());
    nUtil::FocarControle(nullptr);

    std::unique_ptr<TnFrm> Form(Criar<TnFrm>(nullptr));
    auto* A = new TEdit(Form.get());
    A->SetParent(Form.get());
    auto* B = new TEdit(Form.get());
    B->SetParent(Form.get());
    B->SetTop(30);
    nUtil::FocarControle(B);  // hidden form: nothing
    EXPECT_EQ(Form->FocusedControl(), nullptr);
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    Flush();
    B->SetEnabled(false);
    nUtil::FocarControle(B);
    // Only B is ruled out, since another control of the form may hold the focus by now.
    EXPECT_NE(Form->FocusedControl(), B);
    B->SetEnabled(true);
    nUtil::FocarControle(B);
    EXPECT_EQ(Form->FocusedControl(), B);
    // The screen-wide lookup must name the same control as the form does.
    EXPECT_EQ(nUtil::ControleAtivoTela(), B);
}

// --- Closing docked forms ------------------------------------------------------------------------------

TEST_F(nFrm_UTest, ADockedFormIsFreedWithItsTabAndANeighbourBecomesActive) {
    // Aba and Ativa are page indexes, the first before the closing and the second after it. An
    // Ativa of -1 stands for no page left.
    struct Case {
        const char* Name;
        int Paginas;
        int Aba;  // where the form is docked (the active page)
        int Restam;
        int Ativa;
        const char* AtivaCaption;
    };
    // Closing on page 2 of p0, p1, p2 leaves p0 and p1 with index 1 active, which is p1. Closing
    // on page 0 leaves p1 and p2, and p1 is active again, now at index 0.
    const Case Cases[] = {
        {"the page before", 3, 2, 2, 1, "p1"},
        {"the first page: the next one", 3, 0, 2, 0, "p1"},
        {"the only page: none", 1, 0, 0, -1, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Owns the page control, the tabs and the docked form, so whatever the closing leaves
        // behind goes with it at the end of the row.
        TForm Host;
        auto* Paginas = new TPageControl(&Host);
        Paginas->SetParent(&Host);
        Paginas->SetBounds(0, 0, 400, 300);
        std::vector<TTabSheet*> Abas;
        for (int I = 0; I < C.Paginas; ++I) {
            auto* Aba = new TTabSheet(&Host);
            Aba->SetCaption(QStringLiteral("p%1").arg(I));
            Aba->SetPageControl(Paginas);
            Abas.push_back(Aba);
        }
        auto* Form = Criar<TnFrm>(&Host);
        // The form's parent is the tab sheet itself, and this is what makes it a docked form whose
        // tab goes with it.
        Form->SetParent(Abas[static_cast<size_t>(C.Aba)]);
        Form->Show();
        Paginas->SetActivePage(Abas[static_cast<size_t>(C.Aba)]);
        Host.Show();
        Flush();
        // Becomes null when the widget is destroyed. The Form pointer could not be tested after
        // the closing, since the form is expected to be gone.
        const QPointer<QWidget> Janela = Form->Widget();
        Form->Close();
        // The checks come after a flush, so a release put off to the event loop is included.
        Flush();
        EXPECT_TRUE(Janela.isNull()) << "the form was not freed";
        EXPECT_EQ(Paginas->PageCount(), C.Restam);
        EXPECT_EQ(Paginas->ActivePageIndex(), C.Ativa);
        // With no page left there is no active page whose caption could be read.
        if (C.Ativa >= 0) {
            EXPECT_EQ(Paginas->ActivePage()->Caption(), QString::fromLatin1(C.AtivaCaption));
        }
    }
}

TEST_F(nFrm_UTest, AnMdiChildIsFreedOnCloseAndATopLevelFormOnlyHides) {
    TForm Principal;
    auto* Filho = Criar<TnFrm>(&Principal);
    // Makes the form an MDI child of Principal. It is then expected to free itself on closing, as
    // a docked form does.
    rtl::AttachMDIChild(&Principal, Filho);
    Principal.Show();
    Flush();
    const QPointer<QWidget> Janela = Filho->Widget();
    Filho->Close();
    Flush();
    EXPECT_TRUE(Janela.isNull());
    // The MDI client must drop the child as well, not only lose its window.
    EXPECT_EQ(rtl::FindMDIClient(&Principal)->MDIChildCount(), 0);

    // The pointer still owns this form after Close. If closing freed it, the check below and the
    // release at the end of the test would use a deleted object.
    std::unique_ptr<TnFrm> Solto(Criar<TnFrm>(nullptr));
    Solto->Show();
    Solto->Close();
    Flush();
    EXPECT_FALSE(Solto->Visible());
}

// The application's input reaches the named handlers once per key, and counts for the form of the
// focused control through core's hook; actions announce themselves.
TEST_F(nFrm_UTest, InputThroughTheWindowCountsOnceForTheActiveFormAndActionsAnnounceThemselves) {
    // Puts in place the hook that the listener below calls. Without it the key would be heard but
    // not counted for the form.
    nFrm_U::InstalarGanchoContarAcao();
    QStringList Ouvido;
    TnUtilMessageEvento* Mensagens = nUtilMessageEvento_U::PegarUtilMessageEvento();
    // The listener writes to the local Ouvido, so it is removed by the same name at the end of the
    // test, before that list goes.
    Mensagens->AdicionarMessageEvento(QStringLiteral("teste"), TnMessageEventoMetodo([&](QObject*, const QEvent* E, bool&) {
                                          Ouvido << QString::number(int(E->type()));
                                          // The hook gets only the event. Which form counts the
                                          // action follows from the control that has the focus.
                                          nUtil::GanchoContarAcaoFormAtivo(E);
                                      }));
    std::unique_ptr<TFrmTeste> Form(Criar<TFrmTeste>());
    auto* Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    Flush();
    Edit->SetFocus();
    Flush();
    ASSERT_EQ(QApplication::focusWidget(), Edit->Widget());
    const Integer Antes = Form->ContadorAcoes();
    // Goes to the native window instead of the edit, so the key takes the whole way from window to
    // widget. The listener must still hear it only once.
    QTest::keyClick(Form->Widget()->windowHandle(), Qt::Key_A);
    Flush();
    EXPECT_EQ(Form->ContadorAcoes(), Antes + 1);
    // keyClick sends a press and a release, and only the press reaches the listener.
    EXPECT_EQ(Ouvido, QStringList{QString::number(int(QEvent::KeyPress))});

    auto* Acao = new TnAction(Form.get());
    Acao->OnExecute = [](TObject*) {};
    Acao->Execute();
    // Executing the action sends an event type of its own through the same listeners, so one
    // registration hears both keys and actions.
    EXPECT_EQ(Ouvido.last(), QString::number(int(nUtilMessageEvento_U::EventoAcaoExecutada)));
    Mensagens->RemoverMessageEvento(QStringLiteral("teste"), true);
}

}  // namespace
