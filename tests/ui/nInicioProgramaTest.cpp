// The programs' start-up: the utility unit, the font substitutions, the message dialogs' hooks, the
// main-form hook and the user-interaction service, chosen and put back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QStringList>
#include <QTest>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Inicializacao.h"
#include "core/nUtil/Utilitarios.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "tests/support/TestUtil.h"
#include "tests/support/Usuario.h"
#include "ui/nInicioPrograma.h"
#include "ui/nMessageDlg_U.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

TEST(InicioPrograma, StartsTheUnitAndTheFontsAndFinalisesTheUnitAtTheEnd) {
    // The counts below are absolute, so the test needs a unit that nothing has started yet.
    ASSERT_EQ(nUtil::ContagemInicializacao(), 0);
    {
        // The object must have a name: its destructor undoes the start-up at the end of the block,
        // and a temporary would do so at once.
        const nInicioPrograma::TnInicioPrograma Inicio;
        EXPECT_EQ(nUtil::ContagemInicializacao(), 1);
        // Memory lines show the heap, not 0.
        EXPECT_GT(nUtil::PegarMemoriaAlocada(), 0u);
        EXPECT_TRUE(QFont::substitutes(QStringLiteral("Tahoma"))
                        .contains(QStringLiteral("Liberation Sans"), Qt::CaseInsensitive))
            << S(QFont::substitutes(QStringLiteral("Tahoma")).join(u','));
        EXPECT_TRUE(nUtil::PerguntarProc.Atribuido());
        // Qt's own texts in Brazilian Portuguese.
        EXPECT_TRUE(Inicio.TraducaoQt());
        EXPECT_EQ(S(QCoreApplication::translate("QFileDialog", "File &name:")), "&Nome do arquivo:");
        EXPECT_EQ(S(QCoreApplication::translate("QLineEdit", "&Copy")), "&Copiar");
        // The main form owns the data modules of the ad-hoc queries.
        TForm Principal;
        // The hook follows the application's current main form and holds no fixed pointer. The
        // main form is cleared before the block ends, because Principal is destroyed there, ahead
        // of Inicio.
        rtl::Application().SetMainForm(&Principal);
        EXPECT_EQ(nUtil::GanchoFormPrincipal(), &Principal);
        rtl::Application().SetMainForm(nullptr);
        EXPECT_EQ(nUtil::GanchoFormPrincipal(), nullptr);
    }
    EXPECT_FALSE(nUtil::GanchoFormPrincipal.Atribuido());
    EXPECT_EQ(nUtil::ContagemInicializacao(), 0);
    EXPECT_EQ(nUtil::PegarMemoriaAlocada(), 0u);
    EXPECT_EQ(S(QCoreApplication::translate("QFileDialog", "File &name:")), "File &name:")
        << "the translation goes at the end";
}

TEST(InicioPrograma, WithoutADisplayOrWhenAskedItInstallsTheHeadlessServiceAndPutsBackNone) {
    // An installed service would be kept, and neither round would then choose the headless one.
    ASSERT_FALSE(rtl::InteractionInstalled());
    QStringList Linhas;
    // The log function refers to the local Linhas, so the previous one is saved here and must be
    // put back before the test returns.
    const rtl::TInteractionLog Anterior =
        rtl::SetInteractionLog([&Linhas](const QString& Linha) { Linhas << Linha; });
    for (const char* Pedido : {"", "headless"}) {
        SCOPED_TRACE(Pedido);
        // The variable is set before Inicio is constructed, because the constructor makes the
        // choice.
        const testutil::TScopedEnv Env("TARNEX_INTERACAO", QString::fromLatin1(Pedido));
        Linhas.clear();
        {
            const nInicioPrograma::TnInicioPrograma Inicio;
            EXPECT_EQ(Inicio.Escolha(), TInteractionChoice::Headless);
            EXPECT_TRUE(rtl::InteractionInstalled());
            EXPECT_NE(dynamic_cast<THeadlessInteraction*>(&rtl::Interaction()), nullptr);
            // The headless service answers the question itself with mrYes and does not wait; the
            // question leaves exactly one line in the log, counted below.
            EXPECT_EQ(MessageDlg(QStringLiteral("Continuar?"), mtConfirmation, mbYesNo), mrYes);
        }
        EXPECT_EQ(Linhas.size(), 1) << S(Linhas.join(u'\n'));
        EXPECT_FALSE(rtl::InteractionInstalled());
    }
    rtl::SetInteractionLog(Anterior);
}

TEST(InicioPrograma, AskedForTheDesktopItShowsMessagesAsTheSystemsDialogsEvenOffscreen) {
    const testutil::TScopedEnv Env("TARNEX_INTERACAO", QStringLiteral("desktop"));
    // Auto is the state the end of the test compares with; in between, the start-up switches the
    // mode to Always.
    ASSERT_EQ(rtl::DesktopInteraction().DisplayMode(), TDesktopInteraction::TDisplayMode::Auto);
    {
        const nInicioPrograma::TnInicioPrograma Inicio;
        EXPECT_EQ(Inicio.Escolha(), TInteractionChoice::Desktop);
        EXPECT_NE(dynamic_cast<nDialogs::TnInteracaoDialogos*>(&rtl::Interaction()), nullptr);
        EXPECT_EQ(rtl::DesktopInteraction().DisplayMode(), TDesktopInteraction::TDisplayMode::Always);

        QString Texto;
        testutil::TUsuario Usuario;
        // MessageDlg does not return until its dialog closes, so the reading of the text and the
        // click are planned beforehand and run while the dialog is open.
        Usuario.Quando("a mensagem", testutil::Formulario<TnMessageForm>(), [&Texto](QWidget& W) {
            Texto = testutil::FormDe<TnMessageForm>(W).GetMessage();
            QTest::mouseClick(testutil::ControleDe(W, QStringLiteral("button1")), Qt::LeftButton);
        });
        Usuario.Iniciar();
        // mrNo comes from the click on button1; the headless service gives mrYes to the same
        // question, so the two cannot be confused.
        EXPECT_EQ(MessageDlg(QStringLiteral("Continuar?"), mtConfirmation, mbYesNo), mrNo);
        EXPECT_EQ(S(Usuario.Falhas()), "");
        EXPECT_EQ(S(Texto), "Continuar?");
    }
    EXPECT_FALSE(rtl::InteractionInstalled());
    EXPECT_EQ(rtl::DesktopInteraction().DisplayMode(), TDesktopInteraction::TDisplayMode::Auto);
}

TEST(InicioPrograma, AServiceInstalledBeforeItStays) {
    TScriptedInteraction Script;
    // The script answers mrNo, unlike the headless service, which shows who handled the question.
    Script.ExpectMessage(QStringLiteral("Continuar?")).Answer(mrNo);
    const rtl::TInteractionGuard Guarda(Script);
    // The environment asks for the desktop, but a service that is already installed takes
    // precedence over the request.
    const testutil::TScopedEnv Env("TARNEX_INTERACAO", QStringLiteral("desktop"));
    {
        const nInicioPrograma::TnInicioPrograma Inicio;
        EXPECT_EQ(Inicio.Escolha(), TInteractionChoice::Keep);
        EXPECT_EQ(&rtl::Interaction(), &Script);
        EXPECT_EQ(MessageDlg(QStringLiteral("Continuar?"), mtConfirmation, mbYesNo), mrNo);
    }
    // The end of Inicio removes no service that it did not install; the guard still holds the
    // script here.
    EXPECT_EQ(&rtl::Interaction(), &Script);
    EXPECT_EQ(rtl::DesktopInteraction().DisplayMode(), TDesktopInteraction::TDisplayMode::Auto);
    // An empty result confirms that the expected message was really asked.
    EXPECT_EQ(S(Script.Verify()), "");
}

}  // namespace
