// The input box and the list choice dialogs: answers given on the live form, layout in dialog
// units, the masked edit, selection rules, the dialog-answer hook, activity reports and dialog
// time, the caption inside a transaction, huge lists, and the service calls routed to them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <functional>
#include <string>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Tempo.h"
#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nEdit_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nLabel_U.h"
#include "ui/nListBox_U.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

// h-units and v-units of a font, measured apart from the dialogs.
struct TUnidades {
    int Largura = 0;
    int Altura = 0;
    // Four horizontal units make one average letter width, so H(8) with a width of 6 is 8 * 6 / 4
    // = 12 pixels.
    int H(int N) const { return rtl::MulDiv(N, Largura, 4); }
    // Eight vertical units make one text height, so V(14) with a height of 16 is 28 pixels.
    int V(int N) const { return rtl::MulDiv(N, Altura, 8); }
};
// Measures the 52 upper and lower case letters as one string and takes a 52nd of it, truncated, as
// the average width: 340 pixels give 6. The one-pixel image is there to give the canvas something
// to measure on; nothing is drawn.
TUnidades Unidades(TFont* Fonte) {
    QImage Imagem(1, 1, QImage::Format_RGB32);
    TCanvas Canvas(&Imagem);
    Canvas.SetFont(Fonte);
    const TSize T = Canvas.TextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {T.cx / 52, T.cy};
}

// The list form's widths are expected as fractions of this value. With no screen size reported,
// the expectations count on 1024.
int MonitorLargura() {
    return rtl::Screen().Width() > 0 ? rtl::Screen().Width() : 1024;
}
// Used for the height of long lists; falls back to 768 in the same way.
int MonitorAltura() {
    return rtl::Screen().Height() > 0 ? rtl::Screen().Height() : 768;
}

// Looks a control up by component name. A missing name or a control of another type records a
// failure and returns null, but EXPECT does not stop the test, so a caller that must stop needs
// its own ASSERT. A window that is no TCustomForm throws std::bad_cast from the reference cast.
template <class T>
T* Controle(TModalWindow& W, const char* Nome) {
    auto& Form = dynamic_cast<TCustomForm&>(W);
    auto* C = dynamic_cast<T*>(Form.FindComponent(QString::fromLatin1(Nome)));
    EXPECT_NE(C, nullptr) << Nome;
    return C;
}

// A user's double click on the item at Linha.
void DuploClique(QListWidget* Lista, int Linha) {
    // Qt item views take their mouse events on the viewport, and visualItemRect gives viewport
    // coordinates, so both the target and the point refer to this widget.
    QWidget* Area = Lista->viewport();
    const QPointF P = Lista->visualItemRect(Lista->item(Linha)).center();
    const QPointF G = Area->mapToGlobal(P);
    // Botoes is the set of buttons still held after the event: the left one on a press, none on a
    // release. The button that caused the event is the left one in all four.
    auto Enviar = [&](QEvent::Type Tipo, Qt::MouseButtons Botoes) {
        QMouseEvent E(Tipo, P, G, Qt::LeftButton, Botoes, Qt::NoModifier);
        QCoreApplication::sendEvent(Area, &E);
    };
    // In Qt the second press of a double click arrives as MouseButtonDblClick, not as another
    // MouseButtonPress. sendEvent delivers at once, so no double-click interval has to be
    // respected.
    Enviar(QEvent::MouseButtonPress, Qt::LeftButton);
    Enviar(QEvent::MouseButtonRelease, Qt::NoButton);
    Enviar(QEvent::MouseButtonDblClick, Qt::LeftButton);
    Enviar(QEvent::MouseButtonRelease, Qt::NoButton);
}

// One call of GanchoNotificarEvento, with its arguments in the same order except the final Int64,
// which is dropped. Sender is kept as a bare address for comparison and must not be dereferenced
// after the dialog has returned.
struct TEvento {
    TObject* Sender;
    bool Inicio;
    Integer Valor;
    QString Texto;
    Byte Tipo;
};

// Runs each test with Script installed as the interaction. The hooks and dialog times live in
// nUtil, outside the fixture, so they are reset on both sides of a test; a hook left defined would
// still refer to the fixture or to locals of a finished test.
class InputDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        nUtil::ReiniciarGanchos();
        nUtil::ReiniciarTempos();
    }
    void TearDown() override {
        nUtil::ReiniciarGanchos();
        nUtil::ReiniciarTempos();
        // Comparing the text, rather than testing whether it is empty, prints whatever Verify has
        // to report.
        EXPECT_EQ(S(Script.Verify()), "");
    }
    // Called by the tests that check activity reports. The hook captures this, so it must be gone
    // before the fixture is destroyed; the reset in TearDown sees to that.
    void GravarEventos() {
        nUtil::GanchoNotificarEvento.Definir(
            [this](TObject* Sender, bool Inicio, Integer Valor, const QString& Texto, Byte Tipo, Int64) {
                Eventos.push_back({Sender, Inicio, Valor, Texto, Tipo});
            });
    }

    // Must stay declared before Guarda: the guard takes a reference to it when built, and reverse
    // destruction order removes the guard while Script still exists.
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda{Script};
    std::vector<TEvento> Eventos;
};

// The tests count on these positions: "b" is index 1, "c" is 2, and 3 is the last valid index.
const QStringList Letras{"a", "b", "c", "d"};

TnStringArray Vetor(const QStringList& L) {
    return TnStringArray(L.begin(), L.end());
}

// ---- Input box ----------------------------------------------------------------------------------

TEST_F(InputDlgTest, InputBoxConfirmsTheTypedTextAndOtherwiseKeepsTheGivenValue) {
    // Each case is one way of leaving the box. Confirmado gives both the expected result of
    // nInputQuery and which text must come back.
    struct TCaso {
        const char* Nome;
        std::function<void(TLiveWindow&)> Acao;
        bool Confirmado;
    };
    // The trailing newline in the Enter case stands for the key itself. All five cases type "novo"
    // first, so the three that do not confirm prove that typed text is discarded.
    const TCaso Casos[] = {
        {"OK clicked",
         [](TLiveWindow& L) {
             L.Type("edtValor", "novo");
             L.Click("btnOK");
         },
         true},
        {"Enter", [](TLiveWindow& L) { L.Type("edtValor", "novo\n"); }, true},
        {"Cancelar clicked",
         [](TLiveWindow& L) {
             L.Type("edtValor", "novo");
             L.Click("btnCancelar");
         },
         false},
        {"Esc",
         [](TLiveWindow& L) {
             L.Type("edtValor", "novo");
             L.PressKey(VK_ESCAPE);
         },
         false},
        {"closed",
         [](TLiveWindow& L) {
             L.Type("edtValor", "novo");
             L.Close();
         },
         false},
    };
    for (const TCaso& C : Casos) {
        // Round 0 calls nInputQuery, which returns a bool and changes its argument; round 1 calls
        // nInputBox, which returns just the text, so there a cancel shows up only as the unchanged
        // default.
        for (int Rotina = 0; Rotina < 2; ++Rotina) {
            // The answer has to be registered before the dialog is called: that call returns after
            // the box has closed, and this body runs while it is open.
            Script.ExpectModal("Nome").Do([&](TModalWindow& W) {
                auto* Edit = Controle<TnEdit>(W, "edtValor");
                // ASSERT leaves this lambda, not the whole test, and needs the lambda to return
                // void.
                ASSERT_NE(Edit, nullptr);
                EXPECT_EQ(S(Edit->LineEdit()->selectedText()), "padrão") << "all selected at start";
                TLiveWindow L(W);
                C.Acao(L);
            });
            const QString Esperado = C.Confirmado ? QStringLiteral("novo") : QStringLiteral("padrão");
            if (Rotina == 0) {
                QString Valor = QStringLiteral("padrão");
                EXPECT_EQ(nDialogs::nInputQuery("Nome", "Informe o nome:", Valor), C.Confirmado) << C.Nome;
                EXPECT_EQ(S(Valor), S(Esperado)) << "nInputQuery " << C.Nome;
            } else {
                EXPECT_EQ(S(nDialogs::nInputBox("Nome", "Informe o nome:", "padrão")), S(Esperado))
                    << "nInputBox " << C.Nome;
            }
        }
    }
}

TEST_F(InputDlgTest, InputBoxIsLaidOutInDialogUnitsAndTheEllipsisButtonNarrowsTheEdit) {
    // Both counters live outside the loop. The plain box has no ellipsis to click, so the total
    // after the two rounds must be 1.
    int Cliques = 0;
    TObject* Remetente = nullptr;
    const TNotifyEvent AoClicar = [&](TObject* Sender) {
        ++Cliques;
        Remetente = Sender;
    };
    // The same checks run for the plain box and for the one with the ellipsis; ComBotao selects
    // the few values that differ.
    for (const bool ComBotao : {false, true}) {
        Script.ExpectModal("Arquivo").Do([&](TModalWindow& W) {
            auto& Form = dynamic_cast<TCustomForm&>(W);
            const TUnidades U = Unidades(Form.Font());
            EXPECT_EQ(S(Form.Caption()), "Arquivo");
            EXPECT_EQ(Form.BorderStyle(), bsDialog);
            // The 180 units are made up of an 8-unit margin, a 164-unit edit and another 8-unit
            // margin.
            EXPECT_EQ(Form.ClientWidth(), U.H(180));
            auto* Prompt = Controle<TnLabel>(W, "lblPrompt");
            auto* Edit = Controle<TnEdit>(W, "edtValor");
            auto* Ok = Controle<TnButton>(W, "btnOK");
            auto* Cancelar = Controle<TnButton>(W, "btnCancelar");
            ASSERT_TRUE(Prompt && Edit && Ok && Cancelar);
            EXPECT_EQ(Prompt->Left(), U.H(8));
            EXPECT_EQ(Prompt->Top(), U.V(8));
            EXPECT_TRUE(Prompt->WordWrap());
            EXPECT_EQ(Edit->Left(), Prompt->Left());
            // The prompt wraps, so its height is not fixed. The edit hangs from it, the buttons
            // from the edit and the client height from the buttons; the gaps 5, 15 and 13 are
            // plain pixels and do not scale with the font.
            EXPECT_EQ(Edit->Top(), Prompt->Top() + Prompt->Height() + 5);
            // With the ellipsis the edit gives up 12 units, 164 - 152, towards a button 13 units
            // wide that starts 3 pixels after it.
            EXPECT_EQ(Edit->Width(), U.H(ComBotao ? 152 : 164));
            for (TnButton* B : {Ok, Cancelar}) {
                EXPECT_EQ(B->Top(), Edit->Top() + Edit->Height() + 15);
                EXPECT_EQ(B->Width(), U.H(50));
                EXPECT_EQ(B->Height(), U.V(14));
            }
            // The pair is centred: 38 + 50 ends at 88, a gap of 4 leads to 92, and 92 + 50 = 142
            // leaves 38 units on the right of the 180.
            EXPECT_EQ(Ok->Left(), U.H(38));
            EXPECT_EQ(Cancelar->Left(), U.H(92));
            EXPECT_EQ(S(Ok->Caption()), "&OK");
            EXPECT_EQ(S(Cancelar->Caption()), "&Cancelar");
            // Default ties Enter to OK and Cancel ties Esc to Cancelar, the two keys used in the
            // confirmation test.
            EXPECT_TRUE(Ok->Default());
            EXPECT_TRUE(Cancelar->Cancel());
            EXPECT_EQ(Form.ClientHeight(), Cancelar->Top() + Cancelar->Height() + 13);
            auto* Reticencias = dynamic_cast<TnButton*>(Form.FindComponent("btnReticencias"));
            // Checks both directions: the button must be absent from the plain box and present in
            // the other.
            ASSERT_EQ(Reticencias != nullptr, ComBotao);
            if (ComBotao) {
                EXPECT_EQ(S(Reticencias->Caption()), "...");
                EXPECT_EQ(Reticencias->Left(), Edit->Left() + Edit->Width() + 3);
                EXPECT_EQ(Reticencias->Top(), Edit->Top() - 1);
                EXPECT_EQ(Reticencias->Width(), U.H(13));
                // The click runs AoClicar while the box is open. The box still has no modal result
                // afterwards, so the OK click further down is what ends it.
                TLiveWindow(W).Click("btnReticencias");
                EXPECT_EQ(W.ModalResult(), mrNone) << "the ellipsis leaves the box open";
                EXPECT_EQ(Remetente, Reticencias);
            }
            TLiveWindow(W).Click("btnOK");
        });
        QString Valor = QStringLiteral("x.txt");
        const bool Ok = ComBotao ? nDialogs::nInputQueryBotao("Arquivo", "Caminho:", Valor, AoClicar)
                                 : nDialogs::nInputQuery("Arquivo", "Caminho:", Valor);
        EXPECT_TRUE(Ok);
        // OK without typing gives back the text the box was opened with.
        EXPECT_EQ(S(Valor), "x.txt");
    }
    EXPECT_EQ(Cliques, 1);
}

TEST_F(InputDlgTest, PasswordBoxShowsOnlyTheMaskCharacter) {
    for (const QChar Mascara : {QChar(u'#'), QChar(u'*')}) {
        Script.ExpectModal("Senha").Do([&](TModalWindow& W) {
            TLiveWindow L(W);
            // The initial value "velha" is replaced, so the returned "abc1" shows that the mask
            // affects the display and not the text.
            L.Type("edtValor", "abc1");
            const QLineEdit* Edit = Controle<TnEdit>(W, "edtValor")->LineEdit();
            // Four typed characters must appear as four masks, "####" in the first round.
            EXPECT_EQ(S(Edit->displayText()), S(QString(4, Mascara)));
            L.Click("btnOK");
        });
        EXPECT_EQ(S(nDialogs::nInputBoxSenha("Senha", "Senha do usuário:", "velha", Mascara)), "abc1");
    }
}

// ---- List form ----------------------------------------------------------------------------------

TEST_F(InputDlgTest, ListFormFitsAFewItemsAndTakesHalfTheMonitorOtherwise) {
    // 1 and 20 are the two ends of the range that is fitted to its items, 21 is the first count
    // past it, and 0 is treated like a long list.
    const int Contagens[] = {3, 1, 20, 21, 0};
    for (const int Contagem : Contagens) {
        // The caller owns the created form. It is not shown here, so the whole layout must already
        // be in place when the function returns.
        const std::unique_ptr<TnListBoxForm> Form(nDialogs::CriarListBoxForm("Lista", Contagem));
        const TUnidades U = Unidades(Form->Font());
        TnListBox* Lista = Form->nListBox();
        const int AlturaItem = QFontMetrics(Lista->Font()->ToQFont()).height();
        // Three items in a font 16 pixels high give 3 * 14 + 5 = 47 pixels. Any other count takes
        // half the monitor height as a number of units, converted with H just like the widths.
        const int Esperada =
            Contagem >= 1 && Contagem <= 20 ? Contagem * (AlturaItem - 2) + 5 : U.H(MonitorAltura() / 2);
        EXPECT_EQ(Lista->Height(), Esperada) << Contagem << " items";
        EXPECT_EQ(Lista->Left(), U.H(8));
        EXPECT_EQ(Lista->Top(), U.V(8));
        // Half the monitor less 8 units on each side: a 1024-pixel monitor gives a form of 512
        // units and a list of 496.
        EXPECT_EQ(Lista->Width(), U.H(MonitorLargura() / 2 - 16));
        EXPECT_EQ(Form->ClientWidth(), U.H(MonitorLargura() / 2));
        EXPECT_EQ(Form->ButtonOK()->Top(), Lista->Top() + Lista->Height() + 15);
        // The buttons keep fixed places whatever the monitor width, 107 - 53 = 54 units apart, the
        // same step as in the input box.
        EXPECT_EQ(Form->ButtonOK()->Left(), U.H(53));
        EXPECT_EQ(Form->ButtonCancelar()->Left(), U.H(107));
        EXPECT_EQ(Form->ClientHeight(),
                  Form->ButtonCancelar()->Top() + Form->ButtonCancelar()->Height() + 13);
        EXPECT_EQ(Form->BorderStyle(), bsSizeable);
        EXPECT_EQ(Form->Position(), poScreenCenter);
    }
}

TEST_F(InputDlgTest, ListGrowsWithTheFormAndTheButtonsStayAtTheBottom) {
    const std::unique_ptr<TnListBoxForm> Form(nDialogs::CriarListBoxForm("Lista", 3));
    TnListBox* Lista = Form->nListBox();
    const int Largura = Lista->Width();
    const int Altura = Lista->Height();
    const int Topo = Form->ButtonOK()->Top();
    const int Esquerda = Form->ButtonOK()->Left();
    // Changing the client size stands in for the user dragging the border. The list must take the
    // whole difference in both directions, while the buttons move down by 30 and not sideways.
    Form->SetClientWidth(Form->ClientWidth() + 40);
    Form->SetClientHeight(Form->ClientHeight() + 30);
    EXPECT_EQ(Lista->Width(), Largura + 40);
    EXPECT_EQ(Lista->Height(), Altura + 30);
    EXPECT_EQ(Form->ButtonOK()->Top(), Topo + 30);
    EXPECT_EQ(Form->ButtonCancelar()->Top(), Topo + 30);
    EXPECT_EQ(Form->ButtonOK()->Left(), Esquerda);
}

TEST_F(InputDlgTest, ListChoiceFollowsTheFocusedItem) {
    // One way of answering the list. Final is the text expected in the by-reference value, which
    // must still equal Inicial when Confirmado is false.
    struct TCaso {
        const char* Nome;
        QString Inicial;
        bool Multi;
        int FocoEsperado;  // the item focused when the form opens
        std::function<void(TnListBoxForm&, TLiveWindow&)> Acao;
        bool Confirmado;
        QString Final;
    };
    // An initial value is focused by its text: "c" opens at index 2, while "x" and "" match
    // nothing and open at -1. OK with nothing focused counts as a refusal, so "x" comes back
    // untouched.
    const TCaso Casos[] = {
        {"a Value among the items, OK", "c", false, 2,
         [](TnListBoxForm&, TLiveWindow& L) { L.Click("ButtonOK"); }, true, "c"},
        {"another item picked", "c", false, 2,
         [](TnListBoxForm& F, TLiveWindow& L) {
             F.nListBox()->SetItemIndex(1);
             L.Click("ButtonOK");
         },
         true, "b"},
        {"OK without a focused item", "x", false, -1,
         [](TnListBoxForm&, TLiveWindow& L) { L.Click("ButtonOK"); }, false, "x"},
        {"Cancelar", "c", false, 2, [](TnListBoxForm&, TLiveWindow& L) { L.Click("ButtonCancelar"); }, false,
         "c"},
        {"closed", "c", false, 2, [](TnListBoxForm&, TLiveWindow& L) { L.Close(); }, false, "c"},
        {"double click", "", false, -1,
         [](TnListBoxForm& F, TLiveWindow&) { DuploClique(F.nListBox()->ListWidget(), 3); }, true, "d"},
        {"multi-select, list order", "", true, -1,
         [](TnListBoxForm& F, TLiveWindow& L) {
             // Item 2 is marked before item 0, yet the result must be "a;c": the texts are joined
             // in list order, not in the order of picking.
             F.nListBox()->SetItemIndex(2);
             F.nListBox()->SetSelected(0, true);
             L.Click("ButtonOK");
         },
         true, "a;c"},
    };
    for (const TCaso& C : Casos) {
        Script.ExpectModal("Letras").Do([&](TModalWindow& W) {
            auto& Form = dynamic_cast<TnListBoxForm&>(W);
            EXPECT_EQ(Form.nListBox()->ItemIndex(), C.FocoEsperado) << C.Nome;
            EXPECT_EQ(Form.nListBox()->MultiSelect(), C.Multi) << C.Nome;
            TLiveWindow L(W);
            C.Acao(Form, L);
            // An action that fails to end the dialog would leave the modal call waiting, so the
            // failure is recorded and the form closed by hand.
            if (W.ModalResult() == mrNone) {
                ADD_FAILURE() << C.Nome << ": still open";
                L.Close();
            }
        });
        QString Valor = C.Inicial;
        bool Resultado = false;
        // nListBoxDlg is called without any multi-select choice, so this case builds the form
        // itself, fills it and passes true to Executar. The count given at creation, 4, matches
        // the items added.
        if (C.Multi) {
            const std::unique_ptr<TnListBoxForm> Form(nDialogs::CriarListBoxForm("Letras", 4));
            for (const QString& L : Letras) {
                Form->nListBox()->Items()->Add(L);
            }
            Resultado = Form->Executar(Valor, true);
        } else {
            Resultado = nDialogs::nListBoxDlg("Letras", Vetor(Letras), Valor);
        }
        EXPECT_EQ(Resultado, C.Confirmado) << C.Nome;
        EXPECT_EQ(S(Valor), S(C.Final)) << C.Nome;
    }
}

TEST_F(InputDlgTest, IndexChoiceFocusesAValidIndexAndReturnsThePosition) {
    TStringList Itens;
    Itens.AddStrings(Letras);
    struct TCaso {
        Integer Inicial;
        int FocoEsperado;
        int Escolher;  // -1: OK as it opened
        bool Confirmado;
        Integer Final;
    };
    // Index 3 is the last valid one and 4 is just past it. An invalid index focuses nothing: OK
    // then refuses and leaves the 4 as it was, but picking an item first, as from -1, still
    // confirms.
    const TCaso Casos[] = {
        {1, 1, -1, true, 1},
        {3, 3, 0, true, 0},
        {4, -1, -1, false, 4},
        {-1, -1, 2, true, 2},
    };
    for (const TCaso& C : Casos) {
        Script.ExpectModal("Posição").Do([&](TModalWindow& W) {
            auto& Form = dynamic_cast<TnListBoxForm&>(W);
            EXPECT_EQ(Form.nListBox()->ItemIndex(), C.FocoEsperado) << "from " << C.Inicial;
            if (C.Escolher >= 0) {
                Form.nListBox()->SetItemIndex(C.Escolher);
            }
            TLiveWindow(W).Click("ButtonOK");
        });
        Integer Indice = C.Inicial;
        EXPECT_EQ(nDialogs::nListBoxDlgIndice("Posição", Itens, Indice), C.Confirmado)
            << "from " << C.Inicial;
        EXPECT_EQ(Indice, C.Final) << "from " << C.Inicial;
    }

    // The final two arguments of nListBoxDlgIndicePos, 300 and 250, set the outer size, so Width
    // and Height are compared rather than the client size.
    Script.ExpectModal("Tamanho").Do([](TModalWindow& W) {
        auto& Form = dynamic_cast<TnListBoxForm&>(W);
        EXPECT_EQ(Form.Width(), 300);
        EXPECT_EQ(Form.Height(), 250);
        TLiveWindow(W).Click("ButtonOK");
    });
    Integer Indice = 2;
    EXPECT_TRUE(nDialogs::nListBoxDlgIndicePos("Tamanho", Itens, Indice, 10, 10, 300, 250));
    EXPECT_EQ(Indice, 2);

    Script.ExpectModal("Strings").Do([](TModalWindow& W) { TLiveWindow(W).Click("ButtonOK"); });
    // This variant takes the same string list but finds and returns the item by its text instead
    // of its position.
    QString Valor = QStringLiteral("b");
    EXPECT_TRUE(nDialogs::nListBoxDlgStrings("Strings", Itens, Valor));
    EXPECT_EQ(S(Valor), "b");
}

// ---- Hooks, reports and dialog time -------------------------------------------------------------

TEST_F(InputDlgTest, AnswerHookConfirmsTheGivenValueOnlyWithOk) {
    GravarEventos();
    // Cleared at each round, so a non-null value proves that the hook ran for that round's input
    // box. It is compared with null and not dereferenced.
    TCustomForm* Visto = nullptr;
    Integer Resposta = mrOk;
    // Resposta is captured by reference, so the loop changes the answer without defining the hook
    // again.
    nUtil::RespostaDialogoModal.Definir([&](TCustomForm* Form, bool& Mostrar) -> Integer {
        Visto = Form;
        // With Mostrar false the returned number takes the place of the modal result and no window
        // opens, which is why no modal is expected in the loop.
        Mostrar = false;
        return Resposta;
    });
    struct TCaso {
        Integer Resposta;
        bool Confirmado;
    };
    // Only mrOk confirms; mrYes is refused just like mrCancel and 0.
    for (const TCaso C : {TCaso{mrOk, true}, TCaso{mrCancel, false}, TCaso{mrYes, false}, TCaso{0, false}}) {
        Resposta = C.Resposta;
        Visto = nullptr;
        QString Valor = QStringLiteral("dado");
        EXPECT_EQ(nDialogs::nInputQuery("Entrada", "Texto:", Valor), C.Confirmado) << C.Resposta;
        EXPECT_EQ(S(Valor), "dado");
        EXPECT_NE(Visto, nullptr) << "the hook sees the built form";
        // This function returns text alone, and the untouched box holds the same "s3" it was
        // given, so the result is the same for all four answers.
        EXPECT_EQ(S(nDialogs::nInputBoxSenha("Senha", "Senha:", "s3", u'*')), "s3");

        QString Item = QStringLiteral("b");
        EXPECT_EQ(nDialogs::nListBoxDlg("Lista", Vetor(Letras), Item), C.Confirmado) << C.Resposta;
        EXPECT_EQ(S(Item), "b");
        // "z" is not among the items, so even mrOk has no item to confirm and must yield false.
        QString Fora = QStringLiteral("z");
        EXPECT_FALSE(nDialogs::nListBoxDlg("Lista", Vetor(Letras), Fora)) << "no item focused";
        EXPECT_EQ(S(Fora), "z");
    }
    // Reports and dialog time belong to dialogs that are shown; ones answered by the hook must
    // leave no trace in either.
    EXPECT_TRUE(Eventos.empty());
    EXPECT_EQ(nUtil::RetirarTempoDialogo(), 0);
    EXPECT_TRUE(Script.Records().empty());

    // The hook may fill the form before it answers.
    Resposta = mrOk;
    nUtil::RespostaDialogoModal.Definir([](TCustomForm* Form, bool& Mostrar) -> Integer {
        Mostrar = false;
        // The text is read from the form after the hook has answered, so what is set here becomes
        // the result.
        dynamic_cast<TnEdit*>(Form->FindComponent("edtValor"))->SetText("do gancho");
        return mrOk;
    });
    EXPECT_EQ(S(nDialogs::nInputBox("Entrada", "Texto:", "dado")), "do gancho");

    // Leaving the show flag set shows the dialog as usual.
    nUtil::RespostaDialogoModal.Definir([](TCustomForm*, bool&) -> Integer { return mrOk; });
    // The expected modal is what proves the box was shown: the returned "dado" would be the same
    // for OK and for Cancelar.
    Script.ExpectModal("Mostrada").Do([](TModalWindow& W) { TLiveWindow(W).Click("btnCancelar"); });
    EXPECT_EQ(S(nDialogs::nInputBox("Mostrada", "Texto:", "dado")), "dado");
}

TEST_F(InputDlgTest, ShownDialogsReportTheirStartAndEndAndCountTheTimeOpen) {
    GravarEventos();
    TObject* FormInput = nullptr;
    Script.ExpectModal("Entrada").Do([&](TModalWindow& W) {
        // The address is noted while the form exists and later compared with the reported Sender.
        FormInput = &dynamic_cast<TCustomForm&>(W);
        // Running the timers keeps the box open for a while, so that the time measured is above
        // zero.
        TLiveWindow(W).RunTimers(5);
        TLiveWindow(W).Click("btnOK");
    });
    QString Valor = QStringLiteral("v");
    EXPECT_TRUE(nDialogs::nInputQuery("Entrada", "Texto:", Valor));
    EXPECT_GT(nUtil::RetirarTempoDialogo(), 0);
    ASSERT_EQ(Eventos.size(), 2u);
    EXPECT_EQ(Eventos[0].Sender, FormInput);
    EXPECT_TRUE(Eventos[0].Inicio);
    EXPECT_EQ(Eventos[0].Valor, 0);
    // The report joins the caption and the prompt with a carriage return and line feed.
    EXPECT_EQ(S(Eventos[0].Texto), "Entrada\r\nTexto:");
    // The kind depends on the dialog: the input box reports teDialogoEmTransacao even with no
    // transaction hook defined, as here, while the list below reports teDialogoOuExecucao.
    EXPECT_EQ(Eventos[0].Tipo, nUtil::teDialogoEmTransacao);
    EXPECT_FALSE(Eventos[1].Inicio);
    // After OK the input box ends with 1, whereas the list ends with the chosen index.
    EXPECT_EQ(Eventos[1].Valor, 1);

    // Without this the next size check would also count the two reports of the input box.
    Eventos.clear();
    TStringList Itens;
    Itens.AddStrings(Letras);
    Script.ExpectModal("Posição").Do([](TModalWindow& W) {
        TLiveWindow(W).RunTimers(5);
        TLiveWindow(W).Click("ButtonOK");
    });
    // Starting at 3 keeps the reported index distinct from the 1 with which the input box ends.
    Integer Indice = 3;
    EXPECT_TRUE(nDialogs::nListBoxDlgIndice("Posição", Itens, Indice));
    EXPECT_GT(nUtil::RetirarTempoDialogo(), 0);
    ASSERT_EQ(Eventos.size(), 2u);
    EXPECT_TRUE(Eventos[0].Inicio);
    EXPECT_EQ(Eventos[0].Valor, 0);
    EXPECT_EQ(Eventos[0].Tipo, nUtil::teDialogoOuExecucao);
    EXPECT_FALSE(Eventos[1].Inicio);
    EXPECT_EQ(Eventos[1].Valor, 3) << "the end reports the index chosen";
}

TEST_F(InputDlgTest, InsideATransactionTheCaptionsAreUrgent) {
    nUtil::GanchoEmTransacaoAtiva.Definir([] { return true; });
    // The expectation is still registered under the plain caption; the prefix is looked for in
    // ModalCaption.
    Script.ExpectModal("Entrada").Do([](TModalWindow& W) {
        EXPECT_EQ(S(W.ModalCaption()), "[Responda Urgente] Entrada");
        TLiveWindow(W).Click("btnCancelar");
    });
    EXPECT_EQ(S(nDialogs::nInputBox("Entrada", "Texto:", "d")), "d");
    // This form is not shown, so its prefix must have been put in when the form was created.
    const std::unique_ptr<TnListBoxForm> Form(nDialogs::CriarListBoxForm("Lista", 2));
    EXPECT_EQ(S(Form->Caption()), "[Responda Urgente] Lista");
}

// ---- Hostile input ------------------------------------------------------------------------------

TEST_F(InputDlgTest, HundredThousandItemsOpenFocusedAndAnswer) {
    QStringList Muitos;
    for (int I = 0; I < 100000; ++I) {
        Muitos << QStringLiteral("item %1").arg(I);
    }
    Script.ExpectModal("Muitos").Do([](TModalWindow& W) {
        auto& Form = dynamic_cast<TnListBoxForm&>(W);
        EXPECT_EQ(Form.nListBox()->ItemIndex(), 99999);
        TLiveWindow(W).Click("ButtonOK");
    });
    // The very last item is asked for, so the search for the initial value has to pass over all
    // 100,000 texts.
    QString Valor = QStringLiteral("item 99999");
    EXPECT_TRUE(nDialogs::nListBoxDlg("Muitos", Vetor(Muitos), Valor));
    EXPECT_EQ(S(Valor), "item 99999");

    Script.ExpectModal("Todos").Do([](TModalWindow& W) {
        auto& Form = dynamic_cast<TnListBoxForm&>(W);
        Form.nListBox()->SetItemIndex(0);
        // Goes straight to the Qt widget to mark all rows in one call, after item 0 has been given
        // the focus.
        Form.nListBox()->ListWidget()->selectAll();
        TLiveWindow(W).Click("ButtonOK");
    });
    const std::unique_ptr<TnListBoxForm> Form(nDialogs::CriarListBoxForm("Todos", 100000));
    TStringList Itens;
    Itens.AddStrings(Muitos);
    // The items are assigned as a block; the 100000 passed at creation tells the form how to lay
    // itself out.
    Form->nListBox()->Items()->Assign(Itens);
    QString Todos;
    EXPECT_TRUE(Form->Executar(Todos, true));
    // 100,000 texts joined by semicolons hold 99,999 of them, so none may follow the last item.
    EXPECT_EQ(Todos.count(u';'), 99999);
}

TEST_F(InputDlgTest, HugePromptAndValueStillOpenAndAnswer) {
    // A run of 100,000 letters with no space offers word wrap no place to break; the one space in
    // the prompt comes at its very end, before "fim".
    const QString Longo(100000, u'x');
    Script.ExpectModal("Longo").Do([&](TModalWindow& W) {
        auto& Form = dynamic_cast<TCustomForm&>(W);
        const TUnidades U = Unidades(Form.Font());
        EXPECT_LE(Controle<TnLabel>(W, "lblPrompt")->Width(), U.H(164)) << "the prompt keeps its width";
        TLiveWindow(W).Click("btnOK");
    });
    // Comparing the sizes keeps a failure from printing both long texts. The prompt is four
    // characters longer, so it could not pass for the value.
    EXPECT_EQ(nDialogs::nInputBox("Longo", Longo + " fim", Longo).size(), Longo.size());
}

// ---- The service's input and list calls ---------------------------------------------------------

TEST_F(InputDlgTest, ServiceInputAndChoicesShowTheseDialogs) {
    // Built over Script, so the modals it opens can still be answered by the expectations below.
    nDialogs::TnInteracaoDialogosEntrada Dialogos(Script);
    // From here on the rtl calls reach Dialogos instead of the fixture's interaction. Declared
    // after Dialogos, this guard is destroyed before the object it refers to.
    rtl::TInteractionGuard ComDialogos(Dialogos);

    Script.ExpectModal("Consulta").Do([](TModalWindow& W) {
        EXPECT_NE(dynamic_cast<TnEdit*>(dynamic_cast<TCustomForm&>(W).FindComponent("edtValor")), nullptr);
        TLiveWindow(W).Type("edtValor", "ok\n");
    });
    QString Valor = QStringLiteral("antes");
    EXPECT_TRUE(rtl::InputQuery("Consulta", "Valor:", Valor));
    EXPECT_EQ(S(Valor), "ok");

    Script.ExpectModal("Acesso").Do([](TModalWindow& W) {
        TLiveWindow L(W);
        L.Type("edtValor", "xy");
        // PasswordQuery is given no mask character, and two typed letters must show as two
        // asterisks.
        EXPECT_EQ(S(Controle<TnEdit>(W, "edtValor")->LineEdit()->displayText()), "**");
        L.PressKey(VK_ESCAPE);
    });
    // Set again because the confirmed query above left "ok" in it.
    Valor = QStringLiteral("antes");
    EXPECT_FALSE(rtl::PasswordQuery("Acesso", "Senha:", Valor));
    EXPECT_EQ(S(Valor), "antes");

    for (const bool Confirmar : {true, false}) {
        Script.ExpectModal("Escolha").Do([&](TModalWindow& W) {
            auto& Form = dynamic_cast<TnListBoxForm&>(W);
            EXPECT_EQ(Form.nListBox()->ItemIndex(), 1);
            Form.nListBox()->SetItemIndex(2);
            TLiveWindow(W).Click(Confirmar ? "ButtonOK" : "ButtonCancelar");
        });
        TChoiceRequest Pedido;
        Pedido.Caption = QStringLiteral("Escolha");
        Pedido.Items = Letras;
        Pedido.ItemIndex = 1;
        // A refusal gives -1, neither the initial index 1 nor the item 2 that was focused when the
        // form was cancelled.
        EXPECT_EQ(rtl::Interaction().Choose(Pedido), Confirmar ? 2 : -1);
    }

    // Messages still go to the message dialogs.
    Script.ExpectModal("Aviso geral").Do([](TModalWindow& W) {
        EXPECT_NE(dynamic_cast<TnMessageForm*>(&W), nullptr);
        TLiveWindow(W).PressKey(VK_RETURN);
    });
    rtl::ShowMessage("Aviso geral");
}

}  // namespace
