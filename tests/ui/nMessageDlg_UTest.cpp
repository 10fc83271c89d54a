// The message dialogs: accelerators, button roles and layout, the standard-button forms, the
// save-log button and its log, the dialog as text, timed dialogs, the hooks they consult and
// report to, and hostile input. Every dialog is driven on the live form by a script.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "TarnexPaths.h"
#include "core/nEnviarEmail.h"
#include "core/nTimer_U.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilConfig.h"
#include "core/nUtilHelp.h"
#include "core/nUtilMini/Modos.h"
#include "core/nUtilMini/Textos.h"
#include "platform/os/Clock.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ImgList.h"
#include "platform/widgets/Spin.h"
#include "tests/support/TestUtil.h"
#include "ui/nButtonControl_U.h"
#include "ui/nDMImage_U.h"
#include "ui/nGauge_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"

namespace {

// Tests the nDialogs functions in two ways: forms built by the nCreate functions are inspected
// without being shown, while nMessageDlg and its relatives run modally. For a modal run the test
// first queues a step with ExpectModal; the dialog call then blocks, the step's lambda acts on the
// live form, and the call returns the answer this provoked. Hooks, clock, image module and beep
// handler are global state, so the fixture restores them after each test and also fails the test
// if the script has a complaint. Tests that change other globals undo it in a local guard's
// destructor.
const QString Titulo = QStringLiteral("Tarnex Teste");

// Converts to UTF-8, which gtest prints as readable text when a comparison fails.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// The cast to a reference throws std::bad_cast when the modal window is some other form, so a
// wrong dialog fails the test instead of being misread.
TnMessageForm& Dialogo(TModalWindow& W) {
    return dynamic_cast<TnMessageForm&>(W);
}

// at() throws for an index past the last button, and for a negative one too, since the cast turns
// it into a huge unsigned value.
TnButtonControl* Botao(TnMessageForm& Form, int Index) {
    return Form.Botoes().at(static_cast<std::size_t>(Index));
}

// h-units and v-units of the dialog's font, measured apart from the dialog.
struct TUnidades {
    // Average letter width and line height of the font, in pixels.
    int Largura = 0;
    int Altura = 0;
    // One h-unit is a quarter of the average width and one v-unit an eighth of the height: with a
    // width of 6, H(50) is 50 * 6 / 4 = 75 pixels; with a height of 16, V(14) is 28.
    int H(int N) const { return rtl::MulDiv(N, Largura, 4); }
    int V(int N) const { return rtl::MulDiv(N, Altura, 8); }
};
// Averages over the 52 letters of both cases with integer division, so a text 320 pixels wide
// gives 6. The image is a single pixel because the canvas only measures here and draws nothing.
TUnidades Unidades(TFont* Fonte) {
    QImage Imagem(1, 1, QImage::Format_RGB32);
    TCanvas Canvas(&Imagem);
    Canvas.SetFont(Fonte);
    const TSize T = Canvas.TextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    return {T.cx / 52, T.cy};
}

// A service with a screen, noting whether the dialog was visible when the screen was taken.
class TInteracaoComTela : public TScriptedInteraction {
public:
    QSize ScreenSize() override { return QSize(640, 480); }
    // Notes the visibility at the moment of the call, because the dialog is visible again by the
    // time the test can look. The bytes are a real JPEG made in memory, whatever argument is
    // passed.
    QByteArray ScreenImageJpeg(int) override {
        ++Capturas;
        DialogoVisivelNaCaptura = Janela != nullptr && Janela->isVisible();
        QImage Imagem(8, 8, QImage::Format_RGB32);
        Imagem.fill(Qt::blue);
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        Imagem.save(&Buffer, "JPEG");
        return Bytes;
    }
    // Not owned. Set from inside the modal step; while it is null the capture records "not
    // visible".
    QWidget* Janela = nullptr;
    int Capturas = 0;
    // Starts true, so a later check for false passes only if a capture ran and found the window
    // hidden.
    bool DialogoVisivelNaCaptura = true;
};

// The caller owns the bitmap that is returned.
std::unique_ptr<TBitmap> Pintado(int Largura, int Altura) {
    QImage Imagem(Largura, Altura, QImage::Format_RGB32);
    Imagem.fill(Qt::red);
    auto Bitmap = std::make_unique<TBitmap>();
    Bitmap->AssignImage(Imagem);
    return Bitmap;
}

// An image module with enough pictures for the fixed indexes.
class TModuloImagens : public TnDMImage {
public:
    TModuloImagens() {
        Geral.SetWidth(16);
        Geral.SetHeight(16);
        Dialogo.SetWidth(32);
        Dialogo.SetHeight(32);
        // The list cuts the strip by its own picture size, so the sizes are set first: 16 * 370 =
        // 5920 pixels wide becomes 370 pictures of 16. The temporary bitmap is destroyed when the
        // statement ends.
        Geral.Add(Pintado(16 * 370, 16).get(), nullptr);
        Dialogo.Add(Pintado(32 * 5, 32).get(), nullptr);
    }
    // The override is const but has to return a mutable list, hence the cast. The module keeps
    // ownership.
    TImageList* ImageList() const override { return const_cast<TImageList*>(&Geral); }
    TImageList* ImageListDialogo() const override { return const_cast<TImageList*>(&Dialogo); }
    TImageList Geral;
    TImageList Dialogo;
};

// One call of the notification hook, without its last argument. The text is a copy and outlives
// the call; Sender is a bare pointer, to be compared by address and not dereferenced once the
// dialog is gone.
struct TEvento {
    TObject* Sender;
    bool Inicio;
    Integer Valor;
    QString Texto;
    Byte Tipo;
};

class MessageDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::SetApplicationTitle(Titulo);
        // The reset comes before InstalarGanchosDialogos, which puts the dialogs' own hooks in
        // place; the other way round the reset would undo the installation. TearDown keeps the
        // same order.
        nUtil::ReiniciarGanchos();
        nUtil::ReiniciarTempos();
        nDialogs::InstalarGanchosDialogos();
        // The handler captures the fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        rtl::SetBeepHandler([this] { ++Bipes; });
    }
    void TearDown() override {
        rtl::SetBeepHandler({});
        nUtil::ReiniciarGanchos();
        nDialogs::GanchoDescreverUltimaExcecao.Limpar();
        nDialogs::GanchoPegarStackList.Limpar();
        nDialogs::InstalarGanchosDialogos();
        // The module is a local of the test body and is already destroyed at this point, so the
        // global pointer must not keep its address.
        nDMImage_U::DefinirDMImage(nullptr);
        rtl::SetClock({});
        // A test may have left a lambda here that refers to its own locals by reference; those are
        // gone once the body has returned.
        rtl::Application().OnException = TExceptionEvent();
        // An empty string means the script has nothing to report; any other text appears in the
        // failure message.
        EXPECT_EQ(S(Script.Verify()), "");
    }
    // Recording is opt-in, called by the tests that count events. The lambda captures the fixture
    // and is dropped by the hook reset in TearDown.
    void GravarEventos() {
        nUtil::GanchoNotificarEvento.Definir(
            [this](TObject* Sender, bool Inicio, Integer Valor, const QString& Texto, Byte Tipo, Int64) {
                Eventos.push_back({Sender, Inicio, Valor, Texto, Tipo});
            });
    }

    TScriptedInteraction Script;
    // Makes Script the active interaction service for the fixture's lifetime. It is declared after
    // Script, so it is built later and destroyed earlier, and never refers to a dead script.
    rtl::TInteractionGuard Guarda{Script};
    int Bipes = 0;
    std::vector<TEvento> Eventos;
};

// ---- Building -----------------------------------------------------------------------------------

TEST_F(MessageDlgTest, EveryCaptionGetsTheFirstFreeLetterOrDigitAsItsAccelerator) {
    struct TCaso {
        QStringList Legendas;
        QStringList Esperadas;
    };
    // In the first row Salvar takes S, Sair finds S used and takes a, and Sobre skips S and takes
    // o. Case does not matter: "sim" uses up the S of "Sair". An accented letter is passed over,
    // as in "Ótimo", and a caption whose letters are all taken, like the third "AB", gets no
    // accelerator.
    const TCaso Casos[] = {
        {{"Salvar", "Sair", "Sobre"}, {"&Salvar", "S&air", "S&obre"}},
        {{"Ótimo"}, {"Ó&timo"}},
        {{"?"}, {"?"}},
        {{"sim", "Sair"}, {"&sim", "S&air"}},
        {{"1º lugar", "12"}, {"&1º lugar", "1&2"}},
        // An "&" the caller gave keeps its letter, which no other caption takes.
        {{"Fechar", "&Fim"}, {"F&echar", "&Fim"}},
        // "&&" is a literal ampersand, not an accelerator.
        {{"P&&D", "Pronto"}, {"&P&&D", "P&ronto"}},
        {{"&&"}, {"&&"}},
        {{"AB", "AB", "AB"}, {"&AB", "A&B", "AB"}},
    };
    for (const TCaso& Caso : Casos) {
        // The creator returns a raw pointer that the test must delete. The form is only read and
        // not shown, so no script step is queued.
        std::unique_ptr<TnMessageForm> Form(
            nDialogs::nCreateMessageDialog("m", mtInformation, Caso.Legendas));
        EXPECT_EQ(Form->Legendas(), Caso.Esperadas) << S(Caso.Legendas.join("|"));
    }
}

TEST_F(MessageDlgTest, DefaultAndCancelIndexesGiveTheButtonsTheirRolesAndStyles) {
    struct TBotaoEsperado {
        bool Padrao;
        bool Cancelar;
        TnTypeBtnConfig Estilo;
    };
    struct TCaso {
        const char* Nome;
        QStringList Legendas;
        Integer Padrao;
        Integer Cancelar;
        std::vector<TBotaoEsperado> Esperados;
    };
    const QStringList SimNaoCancelar{"Sim", "Não", "Cancelar"};
    // An index of -1 means not given: button 0 then becomes the default, unless it is the cancel
    // button, in which case no button is. An index that is given but too high, such as 5 of 2,
    // matches no button and does not fall back to 0. With three buttons the cancel button is
    // tertiary, with two it stays secondary, and primary wins when the same button is both default
    // and cancel.
    const TCaso Casos[] = {
        {"none given",
         SimNaoCancelar,
         -1,
         -1,
         {{true, false, tbcPrimary}, {false, false, tbcSecondary}, {false, false, tbcTertiary}}},
        {"cancel 0: no default",
         SimNaoCancelar,
         -1,
         0,
         {{false, true, tbcTertiary}, {false, false, tbcSecondary}, {false, false, tbcSecondary}}},
        {"cancel 1",
         SimNaoCancelar,
         -1,
         1,
         {{true, false, tbcPrimary}, {false, true, tbcTertiary}, {false, false, tbcSecondary}}},
        {"default and cancel the same",
         SimNaoCancelar,
         2,
         2,
         {{false, false, tbcSecondary}, {false, false, tbcSecondary}, {true, true, tbcPrimary}}},
        {"two buttons: no tertiary",
         {"Ok", "Cancelar"},
         -1,
         1,
         {{true, false, tbcPrimary}, {false, true, tbcSecondary}}},
        {"a CANCELAR caption beats the default style",
         {"Cancelar", "Sim", "Não"},
         -1,
         -1,
         {{true, false, tbcTertiary}, {false, false, tbcSecondary}, {false, false, tbcSecondary}}},
        {"indexes beyond the buttons",
         {"A", "B"},
         5,
         7,
         {{false, false, tbcSecondary}, {false, false, tbcSecondary}}},
    };
    for (const TCaso& Caso : Casos) {
        std::unique_ptr<TnMessageForm> Form(
            nDialogs::nCreateMessageDialog("m", mtConfirmation, Caso.Legendas, Caso.Padrao, Caso.Cancelar));
        // Stops the test on a wrong count, because the loop below indexes the buttons by the
        // expected size.
        ASSERT_EQ(Form->Botoes().size(), Caso.Esperados.size()) << Caso.Nome;
        for (std::size_t I = 0; I < Caso.Esperados.size(); ++I) {
            const TnButtonControl* B = Form->Botoes()[I];
            const TBotaoEsperado& E = Caso.Esperados[I];
            EXPECT_EQ(B->Default(), E.Padrao) << Caso.Nome << " button " << I;
            EXPECT_EQ(B->Cancel(), E.Cancelar) << Caso.Nome << " button " << I;
            EXPECT_EQ(B->nType(), E.Estilo) << Caso.Nome << " button " << I;
            // These names are what the modal tests pass to Click, so "button1" is the second
            // caption.
            EXPECT_EQ(S(B->Name()), "button" + std::to_string(I)) << Caso.Nome;
            // In a dialog built from captions the tag is the button's index; with standard buttons
            // it holds the modal result instead.
            EXPECT_EQ(B->Tag(), static_cast<Int64>(I)) << Caso.Nome;
            if (E.Padrao) {
                EXPECT_EQ(B->TabOrder(), 0) << Caso.Nome;
            }
        }
    }
}

TEST_F(MessageDlgTest, ButtonsAreSizedAndPlacedInDialogUnitsOfTheDialogsFont) {
    std::unique_ptr<TnMessageForm> Um(nDialogs::nCreateMessageDialog("Uma linha", mtInformation, {"OK"}));
    const TUnidades U = Unidades(Um->Font());
    // A zero width would make the expected sizes below zero as well and the comparisons
    // meaningless.
    ASSERT_GT(U.Largura, 0);
    EXPECT_EQ(S(Um->Font()->Name()), "Tahoma");
    EXPECT_EQ(Um->Font()->Size(), 10);
    EXPECT_EQ(Um->Color(), clWhite);
    const TnButtonControl* Ok = Botao(*Um, 0);
    EXPECT_EQ(Ok->Width(), U.H(50));
    EXPECT_EQ(Ok->Height(), U.V(14));
    // Integer division: a form of 300 pixels with a button of 75 puts it at 112.
    EXPECT_EQ(Ok->Left(), (Um->Width() - Ok->Width()) / 2) << "one button is centred";

    const QString Longa = QStringLiteral("Uma legenda bem comprida demais");
    std::unique_ptr<TnMessageForm> Varios(
        nDialogs::nCreateMessageDialog("m", mtInformation, {"Sim", Longa, "Não"}));
    QImage Imagem(1, 1, QImage::Format_RGB32);
    TCanvas Canvas(&Imagem);
    // Measures with the dialog's own font, since the width expected below depends on it.
    Canvas.SetFont(Varios->Font());
    const std::vector<TnButtonControl*>& B = Varios->Botoes();
    // Only the long caption widens its button, to the text plus 33 pixels; its neighbours keep the
    // standard 50 h-units.
    EXPECT_EQ(B[1]->Width(), Canvas.TextWidth(Longa) + 33) << "a caption wider than the button";
    EXPECT_EQ(B[0]->Width(), U.H(50));
    // The checks chain from left to right: each button starts 4 h-units after the previous one
    // ends, and the last ends 10 plain pixels from the form's edge, whatever the font.
    EXPECT_EQ(B[1]->Left(), B[0]->Left() + B[0]->Width() + U.H(4));
    EXPECT_EQ(B[2]->Left(), B[1]->Left() + B[1]->Width() + U.H(4));
    EXPECT_EQ(B[2]->Left() + B[2]->Width(), Varios->Width() - 10) << "several end 10 pixels from the right";
    EXPECT_EQ(B[0]->Top(), B[2]->Top());
    // The height follows from the button row, so a taller message moves the row and the form grows
    // with it.
    EXPECT_EQ(Varios->Height(), B[0]->Top() + B[0]->Height() + U.V(5)) << "bottom margin";

    // The picture sits left of the text; a custom message has none.
    const TControl* Imagem32 = dynamic_cast<TControl*>(Um->FindComponent("Image"));
    // Ends the test here if the picture is missing, because the following lines dereference the
    // pointer.
    ASSERT_NE(Imagem32, nullptr);
    EXPECT_EQ(Imagem32->Left(), U.H(10));
    EXPECT_EQ(Imagem32->Width(), 32);
    EXPECT_LT(Imagem32->Left() + 32, Um->Message()->Left());
    std::unique_ptr<TnMessageForm> Livre(nDialogs::nCreateMessageDialog("m", mtCustom, {"OK"}));
    EXPECT_EQ(Livre->FindComponent("Image"), nullptr);
}

TEST_F(MessageDlgTest, AMinimizedMainFormIsMaximizedBeforeTheDialogIsMade) {
    TForm Principal;
    Principal.SetWindowState(wsMinimized);
    rtl::SetShortCutMainForm(&Principal);
    // Declared after Principal, so it is destroyed first and clears the global pointer while the
    // form still exists.
    struct TReinicio {
        ~TReinicio() { rtl::SetShortCutMainForm(nullptr); }
    } Reinicio;
    std::unique_ptr<TnMessageForm> Form(nDialogs::nCreateMessageDialog("m", mtInformation, {"OK"}));
    EXPECT_EQ(Principal.WindowState(), wsMaximized);
}

TEST_F(MessageDlgTest, ALightGreyLineCrossesTheFormAtTheSecondRow) {
    Script.ExpectModal("Linha").Do([](TModalWindow& W) {
        TLiveWindow Live(W);
        const QImage Imagem = Live.Capture();
        ASSERT_GT(Imagem.height(), 3);
        // Both ends and the middle are sampled to show that the line spans the full width. The
        // white rows 0 and 2 show that it is a single pixel high.
        for (const int X : {0, Imagem.width() / 2, Imagem.width() - 1}) {
            // rgb() includes an alpha byte; the mask removes it, leaving only the colour to
            // compare.
            EXPECT_EQ(Imagem.pixelColor(X, 1).rgb() & 0xFFFFFF, 0xF1F1F1u) << "x " << X;
            EXPECT_EQ(Imagem.pixelColor(X, 0).rgb() & 0xFFFFFF, 0xFFFFFFu) << "x " << X;
            EXPECT_EQ(Imagem.pixelColor(X, 2).rgb() & 0xFFFFFF, 0xFFFFFFu) << "x " << X;
        }
        Live.Close();
    });
    nDialogs::nMessageDlg("Linha", mtCustom, {"OK"}, 0);
}

// ---- Answers ------------------------------------------------------------------------------------

TEST_F(MessageDlgTest, TheAnswerIsTheClickedIndexAndEscOrTheCloseBoxGiveMinusOne) {
    struct TCaso {
        const char* Nome;
        Integer Cancelar;
        std::function<void(TLiveWindow&)> Acao;
        Integer Esperado;
    };
    // Esc answers -1 even when index 1 is the cancel button, so it differs from clicking that
    // button, which gives 1. Alt+N works because "Sim" takes S and "Não" is left with its first
    // letter.
    const TCaso Casos[] = {
        {"click Não", -1, [](TLiveWindow& L) { L.Click("button1"); }, 1},
        {"click Cancelar", -1, [](TLiveWindow& L) { L.Click("button2"); }, 2},
        {"Enter on the default", -1, [](TLiveWindow& L) { L.PressKey(VK_RETURN); }, 0},
        {"Esc", -1, [](TLiveWindow& L) { L.PressKey(VK_ESCAPE); }, -1},
        {"Esc with a cancel button", 1, [](TLiveWindow& L) { L.PressKey(VK_ESCAPE); }, -1},
        {"close box", 1, [](TLiveWindow& L) { L.Close(); }, -1},
        {"Alt and the accelerator", -1, [](TLiveWindow& L) { L.PressKey(Word('N'), {ssAlt}); }, 1},
    };
    for (const TCaso& Caso : Casos) {
        // The step has to be queued before the dialog call, which does not return until the step
        // has closed the window.
        Script.ExpectModal("Confirma?").Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            Caso.Acao(Live);
        });
        // The 0 is the help context and the -1 leaves the default unset, so button 0 is the one
        // that Enter answers.
        EXPECT_EQ(nDialogs::nMessageDlgDefaultCancel("Confirma?", mtConfirmation, {"Sim", "Não", "Cancelar"},
                                                     0, -1, Caso.Cancelar),
                  Caso.Esperado)
            << Caso.Nome;
    }
}

TEST_F(MessageDlgTest, StandardButtonsAnswerTheirModalResultsAndHelpLeavesTheDialogOpen) {
    struct TCaso {
        const char* Nome;
        TMsgDlgButtons Botoes;
        std::function<void(TLiveWindow&)> Acao;
        TModalResult Esperado;
    };
    // mbYesNo has no cancel button, yet Esc and the close box still answer mrCancel, where the
    // caption forms answer -1. The help button comes first in its row and leaves the modal result
    // at mrNone, so a second click is needed to end that dialog.
    const TCaso Casos[] = {
        {"Sim", mbYesNo, [](TLiveWindow& L) { L.Click("button0"); }, mrYes},
        {"Não", mbYesNo, [](TLiveWindow& L) { L.Click("button1"); }, mrNo},
        {"Esc", mbYesNo, [](TLiveWindow& L) { L.PressKey(VK_ESCAPE); }, mrCancel},
        {"closed", mbYesNo, [](TLiveWindow& L) { L.Close(); }, mrCancel},
        {"Ajuda, then Fechar", TMsgDlgButtons{mbHelp, mbClose},
         [](TLiveWindow& L) {
             L.Click("button0");
             EXPECT_EQ(L.ModalResult(), mrNone) << "Ajuda closed the dialog";
             L.Click("button1");
         },
         mrClose},
        {"Sim para Todos", mbYesAllNoAllCancel, [](TLiveWindow& L) { L.Click("button4"); }, mrYesToAll},
    };
    for (const TCaso& Caso : Casos) {
        Script.ExpectModal("Continuar?").Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            Caso.Acao(Live);
        });
        EXPECT_EQ(nDialogs::nMessageDlgBtns("Continuar?", mtConfirmation, Caso.Botoes, 0), Caso.Esperado)
            << Caso.Nome;
    }
    std::unique_ptr<TnMessageForm> Form(
        nDialogs::nCreateMessageDialogBtns("m", mtConfirmation, mbYesNoCancel));
    EXPECT_EQ(Form->Legendas(), QStringList({"&Sim", "&Não", "&Cancelar"}));
    // True tells that a click should yield a modal result rather than an index; the tag of button
    // 2 is accordingly mrCancel and not 2.
    EXPECT_TRUE(Form->SetarModalResult());
    EXPECT_EQ(Botao(*Form, 2)->Tag(), mrCancel);
    EXPECT_EQ(Botao(*Form, 2)->nType(), tbcTertiary);
    EXPECT_TRUE(Botao(*Form, 0)->Default());
}

TEST_F(MessageDlgTest, F1OpensTheHelpOfTheDialogsHelpContext) {
    const QString Pasta = testutil::TempPath("ajuda");
    // Only the folder is created, not the page: the opener below records the name without opening
    // anything.
    QDir().mkpath(Pasta);
    nUtilHelp::DefinirArquivoAjuda(Pasta);
    QStringList Abertas;
    // Takes the place of the real opener and reports success. Context 77 becomes "77.html", while
    // context 0 opens nothing, so two dialogs leave a single entry.
    nUtilHelp::DefinirAbridorUrl([&](const QUrl& Url) {
        Abertas << QFileInfo(Url.toLocalFile()).fileName();
        return true;
    });
    // The opener holds Abertas by reference; this guard is declared later and so removes the
    // opener before the list is destroyed.
    struct TReinicio {
        ~TReinicio() { nUtilHelp::ReiniciarAjuda(); }
    } Reinicio;
    for (const Integer Contexto : {77, 0}) {
        Script.ExpectModal("Ajuda?").Do([](TModalWindow& W) {
            TLiveWindow Live(W);
            Live.PressKey(VK_F1);
            EXPECT_EQ(Live.ModalResult(), mrNone);
            Live.Click("button0");
        });
        nDialogs::nMessageDlg("Ajuda?", mtInformation, {"OK"}, Contexto);
    }
    EXPECT_EQ(Abertas, QStringList{"77.html"});
}

// ---- Save-log button, exceptions and plain messages --------------------------------------------

TEST_F(MessageDlgTest, OnlyWarningsAndErrorsWithASingleOkGetTheSaveLogButton) {
    struct TCaso {
        const char* Nome;
        // A factory rather than a ready form, because the rows use two different creators and each
        // form should live only for its own check.
        std::function<TnMessageForm*()> Criar;
        bool TemBotao;
    };
    // Three conditions must hold together: the type is warning or error, there is exactly one
    // button, and its caption is OK regardless of case and "&". Each false row breaks at least one
    // of them, such as "Fechar" with the right type and count but the wrong caption.
    const TCaso Casos[] = {
        {"warning OK", [] { return nDialogs::nCreateMessageDialog("m", mtWarning, {"OK"}); }, true},
        {"error Ok", [] { return nDialogs::nCreateMessageDialog("m", mtError, {"Ok"}); }, true},
        {"error ok with its own &", [] { return nDialogs::nCreateMessageDialog("m", mtError, {"&ok"}); },
         true},
        {"standard OK on a warning",
         [] { return nDialogs::nCreateMessageDialogBtns("m", mtWarning, {mbOK}); }, true},
        {"information OK", [] { return nDialogs::nCreateMessageDialog("m", mtInformation, {"OK"}); }, false},
        {"custom OK", [] { return nDialogs::nCreateMessageDialog("m", mtCustom, {"OK"}); }, false},
        {"error with two",
         [] {
             return nDialogs::nCreateMessageDialog("m", mtError, {"OK", "Cancelar"});
         },
         false},
        {"error Fechar", [] { return nDialogs::nCreateMessageDialog("m", mtError, {"Fechar"}); }, false},
        {"standard OK and Cancel",
         [] { return nDialogs::nCreateMessageDialogBtns("m", mtError, mbOKCancel); }, false},
    };
    for (const TCaso& Caso : Casos) {
        std::unique_ptr<TnMessageForm> Form(Caso.Criar());
        EXPECT_EQ(Form->BotaoEmail() != nullptr, Caso.TemBotao) << Caso.Nome;
        EXPECT_EQ(Form->FindComponent("buttonEmail") != nullptr, Caso.TemBotao) << Caso.Nome;
    }

    // Built while no image module is set, so the button falls back to a text caption. The second
    // form below is built with a module and shows a picture instead.
    std::unique_ptr<TnMessageForm> Sem(nDialogs::nCreateMessageDialog("m", mtError, {"OK"}));
    TSpeedButton* Email = Sem->BotaoEmail();
    EXPECT_EQ(S(Email->Caption()), "E-mail");
    EXPECT_EQ(S(Email->Hint()), "Salvar e enviar ao suporte técnico (Ctrl+M)");
    EXPECT_TRUE(Email->ShowHint());
    EXPECT_EQ(Email->Left() + Email->Width(), Sem->Width() - 10);
    EXPECT_EQ(Email->Top(), Botao(*Sem, 0)->Top());

    TModuloImagens Modulo;
    // Checks first that the strips were cut into as many pictures as intended, so a later failure
    // points at the dialog and not at the module.
    ASSERT_EQ(Modulo.Geral.Count(), 370);
    ASSERT_EQ(Modulo.Dialogo.Count(), 5);
    // Must come before the second form is created, which picks its pictures up while being built.
    // Modulo is declared before that form and therefore outlives it.
    nDMImage_U::DefinirDMImage(&Modulo);
    std::unique_ptr<TnMessageForm> Com(nDialogs::nCreateMessageDialog("m", mtError, {"OK"}));
    Email = Com->BotaoEmail();
    EXPECT_EQ(S(Email->Caption()), "");
    // With a glyph and no caption the button becomes square.
    EXPECT_EQ(Email->Width(), Email->Height());
    ASSERT_NE(Email->Glyph(), nullptr);
    EXPECT_EQ(Email->Glyph()->Width(), 16);
    auto* Figura = dynamic_cast<TImage*>(Com->FindComponent("Image"));
    ASSERT_NE(Figura, nullptr);
    EXPECT_EQ(Figura->Picture()->Width(), 32);
}

TEST_F(MessageDlgTest, AnExceptionIsShownAsAnErrorWithAFinalPeriodAndTheSaveLogButton) {
    struct TCaso {
        QString Mensagem;
        QString Mostrada;
    };
    // A period is added only after a letter or a digit: "Erro 42" becomes "Erro 42.", while
    // endings such as "!", "." and ")" are left alone. An empty message stays empty instead of
    // turning into a lone period.
    const TCaso Casos[] = {
        {"Falha na conexão", "Falha na conexão."},
        {"Erro 42", "Erro 42."},
        {"Pronto!", "Pronto!"},
        {"Fim.", "Fim."},
        {"(detalhe)", "(detalhe)"},
        {"", ""},
    };
    for (const TCaso& Caso : Casos) {
        // No expected text is given, as the message differs in each row and is compared inside the
        // step.
        Script.ExpectModal().Do([&](TModalWindow& W) {
            TnMessageForm& Form = Dialogo(W);
            EXPECT_EQ(S(Form.GetMessage()), S(Caso.Mostrada));
            EXPECT_EQ(Form.Tipo(), nmtError);
            EXPECT_NE(Form.BotaoEmail(), nullptr);
            EXPECT_EQ(Form.Legendas(), QStringList{"&Ok"});
            TLiveWindow(W).Click("button0");
        });
        nDialogs::nShowException(Exception(Caso.Mensagem));
    }
}

TEST_F(MessageDlgTest, APlainMessageHasNoPictureAndCtrlCCopiesTheDialogAsText) {
    Script.ExpectModal("Olá").Do([this](TModalWindow& W) {
        TnMessageForm& Form = Dialogo(W);
        EXPECT_EQ(Form.FindComponent("Image"), nullptr);
        EXPECT_EQ(Form.BotaoEmail(), nullptr);
        EXPECT_EQ(S(Form.Caption()), S(Titulo));
        TLiveWindow Live(W);
        Live.PressKey(Word('C'), {ssCtrl});
        // The copy beeps once, counted by the handler set in SetUp, and leaves the dialog open.
        EXPECT_EQ(Bipes, 1);
        EXPECT_EQ(Live.ModalResult(), mrNone);
        Live.Click("button0");
    });
    nDialogs::nShowMessage("Olá");
    // The text form is a rule of 27 dashes, the title, a rule, the message, a rule, the button row
    // and a last rule, with CRLF line ends. In the button row the caption loses its "&" and is
    // followed by three spaces.
    const QString Regra = QString(27, u'-') + "\r\n";
    EXPECT_EQ(S(Script.ClipboardText()),
              S(Regra + Titulo + "\r\n" + Regra + "Olá\r\n" + Regra + "OK   \r\n" + Regra));
}

class SalvarLogTest : public MessageDlgTest {
protected:
    void SetUp() override {
        // The base goes first: it resets the hooks and installs the dialogs' own, and the
        // replacements below are laid over them.
        MessageDlgTest::SetUp();
        // A fixed moment makes both generated names predictable: "2024-05-01-10-20-30.log" for the
        // log, and a two-digit year with underscores for the screen picture.
        rtl::SetClock([] { return QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30)); });
        // A helper program takes the place of the mail program, and the tests read what it was
        // given from the file that TARNEX_MAIL_REGISTRO names.
        nEnviarEmail::DefinirProgramaEmail(QStringLiteral(TARNEX_TEST_HELPERS_DIR "/tarnex_mail_registrar"));
        nDialogs::GanchoDescreverUltimaExcecao.Definir([](QString& R) { R = "Última exceção: falhou"; });
        nDialogs::GanchoPegarStackList.Definir([](QString& R) { R = "----- StackList ------"; });
        // Removes what an earlier test left, so that a missing file afterwards proves that nothing
        // was mailed.
        QFile::remove(Registro);
    }
    void TearDown() override {
        nEnviarEmail::DefinirProgramaEmail(QString());
        nUtilArquivo::ReiniciarSuporte();
        MessageDlgTest::TearDown();
        // The base only verifies Script; the steps of this fixture are queued on Tela and need
        // their own check.
        EXPECT_EQ(S(Tela.Verify()), "");
    }
    // Shows an error and presses Ctrl+M in it, answering the save dialog with Answer.
    void MostrarEPedirLog(const std::function<void(TScriptStep&)>& Resposta) {
        Tela.ExpectModal("Falhou").Do([&](TModalWindow& W) {
            // Set before the key press, because the capture happens during it and asks this widget
            // whether it is visible.
            Tela.Janela = W.ModalWidget();
            // Queued from inside the error dialog's step, since Ctrl+M opens the save dialog on
            // top of it. PressKey comes back once that dialog has been answered, and the error
            // dialog is then closed normally.
            Resposta(Tela.ExpectSaveFile("Salvar log como..."));
            TLiveWindow Live(W);
            Live.PressKey(Word('M'), {ssCtrl});
            EXPECT_EQ(Live.ModalResult(), mrNone) << "the dialog stays open";
            EXPECT_TRUE(W.ModalWidget()->isVisible());
            Live.Click("button0");
        });
        // Puts Tela in place of the fixture's Script until this method returns, so the error
        // dialog and the save dialog it opens both consult the service that has a screen.
        rtl::TInteractionGuard ComTela(Tela);
        EXPECT_EQ(nDialogs::nMessageDlg("Falhou", mtError, {"OK"}, 0), 0);
    }

    TInteracaoComTela Tela;
    QString Registro = testutil::TempPath("mail-registro.txt");
    // Uses Registro in its initializer, so it has to be declared after it. Being a member, it is
    // in effect for the whole test.
    testutil::TScopedEnv FEnvRegistro{"TARNEX_MAIL_REGISTRO", Registro};
};

TEST_F(SalvarLogTest, ConfirmedTheLogIsWrittenTheScreenTakenHiddenAndSupportMailed) {
    const QString Log = testutil::TempPath("salvo.log");
    MostrarEPedirLog([&](TScriptStep& Passo) { Passo.AnswerFiles({Log}); });
    const std::vector<TPromptRecord> Registros = Tela.Records();
    // Record 0 is the error dialog and record 1 the save dialog, which is read by index below.
    ASSERT_GE(Registros.size(), 2u);
    EXPECT_EQ(S(Registros[1].Text), "2024-05-01-10-20-30.log");
    EXPECT_EQ(S(Registros[1].Details), "Log Files (*.log)|*.log|All files (*.*)|*.*");
    // The log is the text of the two hooks set in SetUp, each followed by CRLF, stored as UTF-8.
    EXPECT_EQ(S(QString::fromUtf8(testutil::ReadAll(Log))),
              "Última exceção: falhou\r\n----- StackList ------\r\n");
    EXPECT_EQ(Tela.Capturas, 1);
    // The dialog is hidden for the capture so that the picture shows what lies behind it;
    // MostrarEPedirLog checks that it is visible again afterwards.
    EXPECT_FALSE(Tela.DialogoVisivelNaCaptura);
    const QString Mail = QString::fromUtf8(testutil::ReadAll(Registro));
    EXPECT_TRUE(Mail.contains("Falhou")) << S(Mail);
    EXPECT_TRUE(Mail.contains("ImagemTela_24_05_01_10_20_30.jpg")) << S(Mail);
    // The caption with its three trailing spaces is the button row of the dialog's text form,
    // which shows that this text is in the mail and not just the message.
    EXPECT_TRUE(Mail.contains("&OK   ") || Mail.contains("OK   ")) << S(Mail);
}

TEST_F(SalvarLogTest, CancelledNothingElseHappens) {
    MostrarEPedirLog([](TScriptStep& Passo) { Passo.Cancel(); });
    // Cancelling the file choice ends the action before the screen is taken and before any mail is
    // made.
    EXPECT_EQ(Tela.Capturas, 0);
    EXPECT_FALSE(QFileInfo::exists(Registro));
}

TEST_F(SalvarLogTest, AnUnwritableLogReachesTheApplicationsHandlerAndTheDialogStays) {
    QStringList Erros;
    // The failure arises while the modal dialog handles a key, so it arrives here and does not
    // leave nMessageDlg as an exception. That is why the helper can still click OK and get 0.
    rtl::Application().OnException = [&](TObject*, Exception& E) { Erros << E.Message(); };
    // The folders in this path do not exist, so the log file cannot be created.
    MostrarEPedirLog([](TScriptStep& Passo) { Passo.AnswerFiles({testutil::TempPath("nao/existe/x.log")}); });
    ASSERT_EQ(Erros.size(), 1);
    EXPECT_TRUE(Erros[0].contains("x.log")) << S(Erros[0]);
    // The log is written first, so its failure also skips the capture and the mail.
    EXPECT_EQ(Tela.Capturas, 0);
    EXPECT_FALSE(QFileInfo::exists(Registro));
}

// ---- Timed dialogs ------------------------------------------------------------------------------

TEST_F(MessageDlgTest, ATimedDialogAnswersItsDefaultAfterTheLimitsTicks) {
    struct TCaso {
        Integer Padrao;
        int Ticks;
        const char* Clique;
        Integer Esperado;
    };
    // A limit of 1000 with an interval of 250 is used up at the fourth tick. A default of -1 then
    // answers -1 and not the first button. In the last row only two ticks pass, 500 of 1000, and
    // the click decides.
    const TCaso Casos[] = {
        {1, 4, nullptr, 1},
        {-1, 4, nullptr, -1},
        {1, 2, "button0", 0},
    };
    for (const TCaso& Caso : Casos) {
        Script.ExpectModal("Tempo").Do([&](TModalWindow& W) {
            // A time limit yields this derived form; the cast throws if the dialog came up without
            // one.
            auto& Form = dynamic_cast<TnMessageFormTempo&>(W);
            TnTimer* Timer = Form.Timer();
            EXPECT_TRUE(Timer->Enabled());
            EXPECT_EQ(Timer->Interval(), 250u);
            EXPECT_EQ(Form.ProgressoTempo()->MaxValue(), 1000);
            for (int I = 0; I < Caso.Ticks; ++I) {
                // Checked before every tick, the fourth included, so the dialog can close neither
                // early nor late.
                EXPECT_EQ(Form.ModalResult(), mrNone) << "closed before tick " << I + 1;
                // Calls the timer's handler directly, so the test does not wait for real time.
                Timer->OnTimer()(Timer);
            }
            EXPECT_EQ(Form.ProgressoTempo()->Progress(), Caso.Ticks * 250);
            if (Caso.Clique != nullptr) {
                TLiveWindow(W).Click(Caso.Clique);
            } else {
                // After the limit the timer is off, so no further tick can arrive while the form
                // is closing.
                EXPECT_FALSE(Timer->Enabled());
            }
        });
        // After the help context come left and top (-1 when not given), the help file, the
        // default, the cancel index and the time limit in milliseconds.
        EXPECT_EQ(nDialogs::nMessageDlgPosHelpDefault("Tempo", mtInformation, {"Sim", "Não"}, 0, -1, -1,
                                                      QString(), Caso.Padrao, -1, 1000),
                  Caso.Esperado)
            << "default " << Caso.Padrao << " ticks " << Caso.Ticks;
    }
}

// ---- Hooks --------------------------------------------------------------------------------------

TEST_F(MessageDlgTest, TheAnswerHookThatDeclinesToShowAnswersAloneAndNothingIsCounted) {
    GravarEventos();
    int Vistos = 0;
    // The hook receives the finished form before it is shown. Setting Mostrar to false suppresses
    // the window, and the returned value becomes the answer.
    nUtil::RespostaDialogoModal.Definir([&](TCustomForm* Form, bool& Mostrar) -> Integer {
        EXPECT_TRUE(Mostrar);
        Vistos += dynamic_cast<TnMessageForm*>(Form) != nullptr ? 1 : 0;
        Mostrar = false;
        return 2;
    });
    // No step is queued for these calls, as no window appears. The 2 comes back unchanged from
    // both forms, whether it stands for an index or a modal result.
    EXPECT_EQ(nDialogs::nMessageDlg("Sem janela", mtConfirmation, {"A", "B", "C"}, 0), 2);
    EXPECT_EQ(nDialogs::nMessageDlgBtns("Sem janela", mtConfirmation, mbYesNo, 0), 2);
    EXPECT_EQ(Vistos, 2);
    EXPECT_TRUE(Script.Records().empty());
    EXPECT_TRUE(Eventos.empty());
    EXPECT_EQ(nUtil::RetirarTempoDialogo(), 0);

    // A hook that lets it show changes nothing.
    nUtil::RespostaDialogoModal.Definir([](TCustomForm*, bool&) -> Integer { return 5; });
    Script.ExpectModal("Com janela").Do([](TModalWindow& W) { TLiveWindow(W).Click("button1"); });
    EXPECT_EQ(nDialogs::nMessageDlg("Com janela", mtConfirmation, {"A", "B"}, 0), 1);
}

TEST_F(MessageDlgTest, AShownDialogReportsItsStartAndEndAndAddsItsTimeToTheDialogTime) {
    GravarEventos();
    TObject* Form = nullptr;
    Script.ExpectModal("Pergunta").Do([&](TModalWindow& W) {
        Form = &Dialogo(W);
        // The start event has already been reported while the dialog is open; the end event
        // follows the click and carries the answer, 1, in Valor.
        ASSERT_EQ(Eventos.size(), 1u);
        TLiveWindow(W).Click("button1");
    });
    EXPECT_EQ(nDialogs::nMessageDlg("Pergunta", mtConfirmation, {"A", "B"}, 0), 1);
    ASSERT_EQ(Eventos.size(), 2u);
    EXPECT_EQ(Eventos[0].Sender, Form);
    EXPECT_TRUE(Eventos[0].Inicio);
    EXPECT_EQ(Eventos[0].Valor, 0);
    EXPECT_EQ(Eventos[0].Tipo, nUtil::teDialogoOuExecucao);
    EXPECT_FALSE(Eventos[1].Inicio);
    EXPECT_EQ(Eventos[1].Valor, 1);
    // The measured time depends on the running machine, so only its being above zero is checked.
    EXPECT_GT(nUtil::RetirarTempoDialogo(), 0);
}

TEST_F(MessageDlgTest, InsideATransactionTheCaptionIsUrgentAndTheWarningIsReported) {
    GravarEventos();
    nUtil::GanchoEmTransacaoAtiva.Definir([] { return true; });
    // Removes the marker file even when an ASSERT leaves the test early; otherwise later tests
    // would run in internal-use mode. The two resets then bring modes and configuration back in
    // line.
    struct TReinicio {
        ~TReinicio() {
            QFile::remove(QDir(rtl::ProgramFolder()).filePath("uso.interno"));
            nUtil::ReiniciarModos();
            nUtilConfig::ReiniciarConfig();
        }
    } Reinicio;
    for (const bool UsoInterno : {false, true}) {
        if (UsoInterno) {
            testutil::WriteAll(QDir(rtl::ProgramFolder()).filePath("uso.interno"), "");
        }
        // Has to follow the writing of the marker file, so that the mode is determined anew; the
        // assertion below confirms that the switch took effect.
        nUtil::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
        ASSERT_EQ(nUtil::EhUsoInterno(), UsoInterno);
        Eventos.clear();
        if (UsoInterno) {
            // In internal use a warning to the user comes up before the dialog itself, so its step
            // is queued first.
            Script
                .ExpectMessage(
                    "ATENÇÃO: Foi disparada uma mensagem ao usuário dentro de uma transação ativa.\r\n"
                    "Verificar com o desenvolvimento para corrigir este problema.")
                .Answer(mrOk);
        }
        Script.ExpectModal("Urgente?").Do([](TModalWindow& W) {
            EXPECT_EQ(S(W.ModalCaption()), "[Responda Urgente] " + S(Titulo));
            TLiveWindow(W).Close();
        });
        EXPECT_EQ(nDialogs::nMessageDlg("Urgente?", mtConfirmation, {"Sim", "Não"}, 0), -1);
        // The same three in both passes: the transaction report, then the dialog's start and end.
        // The extra warning of internal use adds no event.
        ASSERT_EQ(Eventos.size(), 3u) << "internal use " << UsoInterno;
        EXPECT_EQ(Eventos[0].Sender, nullptr);
        EXPECT_EQ(Eventos[0].Tipo, nUtil::teDialogoEmTransacao);
        EXPECT_TRUE(Eventos[0].Inicio);
        EXPECT_TRUE(Eventos[0].Texto.startsWith("Mensagem exibida em transação ativa.\r\n\r\n"));
        // The fixed opening is 40 characters, 36 of text and two CRLF pairs, so a size above 42
        // means that more text follows it.
        EXPECT_GT(Eventos[0].Texto.size(), 42) << "the call stack follows";
    }

    // The transaction hook and the marker file are still in place here, yet this variant shows the
    // plain title, raises no extra warning and reports only start and end.
    Eventos.clear();
    Script.ExpectModal("Ignorada").Do([](TModalWindow& W) {
        EXPECT_EQ(S(W.ModalCaption()), S(Titulo));
        TLiveWindow(W).PressKey(VK_RETURN);
    });
    EXPECT_EQ(nDialogs::nMessageDlgIgnorarTransacao("Ignorada", mtWarning, {"Ok", "Não"}, 0, true), 0);
    EXPECT_EQ(Eventos.size(), 2u) << "no transaction event";

    // The core hook of the lower layers shows the same dialog.
    Eventos.clear();
    Script.ExpectModal("Pelo gancho").Do([](TModalWindow& W) {
        EXPECT_EQ(S(W.ModalCaption()), S(Titulo));
        TLiveWindow(W).Click("button1");
    });
    // This hook was installed by the fixture's call to InstalarGanchosDialogos; the test itself
    // defines nothing for it.
    EXPECT_EQ(nUtil::PerguntarSemTransacaoProc("Pelo gancho", mtWarning, {"Ok", "Não"}, 0), 1);
    EXPECT_EQ(Eventos.size(), 2u) << "no transaction event";
}

TEST_F(MessageDlgTest, TheCoreMessageAndQuestionHooksShowTheseDialogs) {
    Script.ExpectModal("Aviso baixo").Do([](TModalWindow& W) {
        EXPECT_NE(dynamic_cast<TnMessageForm*>(&W), nullptr);
        TLiveWindow(W).Click("button0");
    });
    // The caller in the core layer knows nothing of these forms; the installed hook brings up a
    // TnMessageForm.
    nUtilMini::MostrarMensagem("Aviso baixo");

    Script.ExpectModal("Pergunta baixa").Do([](TModalWindow& W) {
        EXPECT_TRUE(Botao(Dialogo(W), 1)->Cancel());
        TLiveWindow(W).Click("button2");
    });
    // The last arguments are help context 0, default 0 and cancel 1, which is why button 1 is
    // checked as the cancel button. Clicking the third caption answers its index.
    EXPECT_EQ(nUtil::PerguntarProc("Pergunta baixa", mtConfirmation, {"Sim", "Não", "Talvez"}, 0, 0, 1), 2);

    // The platform's message boxes, through the routing service.
    nDialogs::TnInteracaoDialogos Dialogos(Script);
    // While this guard lives, a box requested through rtl::MessageDlg comes up as a TnMessageForm,
    // whose modal run is still answered by the step queued on Script. The guard is destroyed
    // before the router it refers to.
    rtl::TInteractionGuard Rota(Dialogos);
    Script.ExpectModal("Salvar agora?").Do([](TModalWindow& W) {
        TnMessageForm& Form = Dialogo(W);
        EXPECT_EQ(Form.Legendas(), QStringList({"&Sim", "&Não", "&Cancelar"}));
        EXPECT_TRUE(Botao(Form, 1)->Default()) << "the request's default button";
        TLiveWindow(W).Click("button1");
    });
    // mbNo names the default, so the second button has that role instead of the first, and the
    // answer is a modal result, not an index.
    EXPECT_EQ(rtl::MessageDlg("Salvar agora?", mtConfirmation, mbYesNoCancel, 0, mbNo), mrNo);
}

// ---- Hostile input ------------------------------------------------------------------------------

TEST_F(MessageDlgTest, NoCaptionsAndAHugeMessageNeitherCrashNorHang) {
    Script.ExpectModal().Do([](TModalWindow& W) {
        EXPECT_TRUE(Dialogo(W).Botoes().empty());
        // Without buttons there is nothing to click, so Esc and the close box are the ways out,
        // and both answer -1.
        TLiveWindow(W).PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(nDialogs::nMessageDlg("Sem botões", mtWarning, {}, 0), -1);
    Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Close(); });
    EXPECT_EQ(nDialogs::nMessageDlg("", mtCustom, {}, 0), -1);

    QString Enorme;
    for (int I = 0; Enorme.size() < 100000; ++I) {
        Enorme += QStringLiteral("palavra%1 ").arg(I);
    }
    Enorme += QString(5000, u'x');  // one word wider than the text area
    Script.ExpectModal().Do([](TModalWindow& W) {
        TnMessageForm& Form = Dialogo(W);
        // The bound is half the screen for wrapped text plus room for the unbreakable word, 5000
        // letters at up to 20 pixels each.
        EXPECT_LE(Form.Message()->Width(), rtl::Screen().Width() / 2 + 5000 * 20);
        EXPECT_GT(Form.Message()->Height(), 100);
        TLiveWindow(W).Click("button0");
    });
    // The captions cover an escaped ampersand, a lone one and a trailing one; a click still
    // answers the plain index.
    EXPECT_EQ(nDialogs::nMessageDlg(Enorme, mtError, {"&&", "&", "OK&"}, 0), 0);

    Script.ExpectModal("Índices").Do([](TModalWindow& W) {
        EXPECT_EQ(Dialogo(W).Left(), 10);
        EXPECT_EQ(Dialogo(W).Top(), 20);
        // Default and cancel are both 9 with a single button, so neither role is given out.
        EXPECT_FALSE(Botao(Dialogo(W), 0)->Default());
        TLiveWindow(W).PressKey(VK_RETURN);  // the focused button still takes Enter
    });
    // The 10 and 20 are the left and top that the step checks, taken as given rather than centring
    // the form.
    EXPECT_EQ(nDialogs::nMessageDlgPosHelpDefault("Índices", mtWarning, {"A"}, 0, 10, 20, QString(), 9, 9, 0),
              0);
}

}  // namespace
