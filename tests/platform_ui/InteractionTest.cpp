// The desktop interaction service under the offscreen platform, script steps acting on a live
// QDialog, and screen capture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/widgets/DesktopInteraction.h"

namespace {

// Runs modal dialogs, message boxes, file dialogs, the clipboard and screen capture through the
// interaction services and compares what comes back with what was scripted or clicked. Two routes
// drive a dialog: a TScriptedInteraction whose queued step acts on the live window through
// TLiveWindow, or a TDesktopInteraction showing real Qt dialogs while a polling timer plays the
// user. In both a TInteractionGuard installs the service first, and the step or the poll is set up
// before the modal call, which blocks until the dialog closes. The last two tables check plain
// decisions: whether the environment offers a display, and which service to choose.
std::string Faults(const TScriptedInteraction& Script) {
    return Script.Verify().toStdString();
}

// A small options dialog built in code, like the forms that will run through the service.
class TOptionsDialog : public QDialog {
public:
    // The object names are what the script steps and findChild look up, so the controls are named
    // here. btnOk and btnCancelar end in Qt's accept and reject; btnSim ends through done(mrYes),
    // which shows that a result other than OK or Cancel also reaches the caller.
    TOptionsDialog() {
        setObjectName("dlgOpcoes");
        setWindowTitle("Opções do relatório");
        auto* Layout = new QVBoxLayout(this);
        Nome = Add<QLineEdit>(Layout, "edtNome");
        Ativo = Add<QCheckBox>(Layout, "chkAtivo");
        Ok = Add<QPushButton>(Layout, "btnOk");
        // Enter pressed in a line edit clicks the dialog's default button; the case that types a
        // name and then presses Enter depends on this being btnOk.
        Ok->setDefault(true);
        auto* Cancelar = Add<QPushButton>(Layout, "btnCancelar");
        auto* Sim = Add<QPushButton>(Layout, "btnSim");
        // Present but disabled, so that a click on it can be told from a click on a button that
        // does not exist.
        Add<QPushButton>(Layout, "btnDesabilitado")->setEnabled(false);
        connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(Cancelar, &QPushButton::clicked, this, &QDialog::reject);
        connect(Sim, &QPushButton::clicked, this, [this] { done(mrYes); });
        // One shot for each showing. mrRetry is a result that none of the buttons gives, so a test
        // that gets it knows the timer closed the dialog.
        Closer.setSingleShot(true);
        connect(&Closer, &QTimer::timeout, this, [this] { done(mrRetry); });
    }

    // The new widget is a child of the dialog, so Qt deletes it with the dialog and the raw
    // pointers kept in the fields need no cleanup.
    template <class W>
    W* Add(QVBoxLayout* Layout, const char* Name) {
        auto* Widget = new W(this);
        Widget->setObjectName(Name);
        Layout->addWidget(Widget);
        return Widget;
    }

    // The countdown starts on showing and not in the constructor, because CloseAfterMs is assigned
    // after construction. With 0 the timer stays off and the dialog waits for a button, a key or a
    // result given from outside.
    void showEvent(QShowEvent* Event) override {
        QDialog::showEvent(Event);
        if (CloseAfterMs > 0) {
            Closer.start(CloseAfterMs);
        }
    }

    QLineEdit* Nome;
    QCheckBox* Ativo;
    QPushButton* Ok;
    QTimer Closer;
    int CloseAfterMs = 0;
};

// Drives whatever modal dialog opens next, from a timer, as a user would.
void WhenModalOpens(std::function<void(QWidget&)> Action) {
    // Owned by qApp because this function returns before any dialog is open; the timer then ticks
    // in the event loop that the modal dialog runs.
    auto* Poll = new QTimer(qApp);
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Action] {
        // A tick that finds no visible modal dialog does nothing, and the next one looks again.
        if (QWidget* const Modal = QApplication::activeModalWidget();
            Modal != nullptr && Modal->isVisible()) {
            // Stopped before Action runs, so one call acts on one dialog even if Action lets
            // events be processed or another dialog opens afterwards. The deletion is deferred
            // because the timer is still emitting its signal here.
            Poll->stop();
            Poll->deleteLater();
            Action(*Modal);
        }
    });
    Poll->start(5);
}

// Installs the desktop service showing real dialogs under the offscreen platform.
class TDesktopDialogs {
public:
    // Without a display the service answers prompts with their defaults and shows nothing, so the
    // mode Always is needed to get real dialogs offscreen.
    TDesktopDialogs() : FGuard(FDesktop) {
        FDesktop.SetDisplayMode(TDesktopInteraction::TDisplayMode::Always);
    }
    TDesktopInteraction& Desktop() { return FDesktop; }

private:
    // Must stay declared before FGuard: members are built in this order and destroyed in reverse,
    // so the service exists when the guard installs it and outlives the guard.
    TDesktopInteraction FDesktop;
    rtl::TInteractionGuard FGuard;
};

}  // namespace

// Each case runs one action on a fresh dialog from inside rtl::ShowModal. In the Enter case Type
// puts "Relatório Ç1" into edtNome, Enter clicks btnOk, accept() ends the dialog with mrOk, and
// the text can still be read from the hidden dialog afterwards.
TEST(LiveWindow, ScriptStepsDriveADialog) {
    struct Case {
        const char* name;
        std::function<void(TLiveWindow&)> action;
        TModalResult expected;
        // 0 leaves the dialog's own timer off. With 20 that timer fires during RunTimers(5000),
        // and its done(mrRetry) becomes the result.
        int closeAfterMs;
        const char* nome;  // the name field afterwards
    };
    const Case cases[] = {
        {"click OK", [](TLiveWindow& W) { W.Click("btnOk"); }, mrOk, 0, ""},
        {"click a button with its own result", [](TLiveWindow& W) { W.Click("btnSim"); }, mrYes, 0, ""},
        {"type, then Enter takes the default button",
         [](TLiveWindow& W) {
             W.Type("edtNome", "Relatório Ç1");
             W.PressKey(VK_RETURN);
         },
         mrOk, 0, "Relatório Ç1"},
        {"Esc rejects", [](TLiveWindow& W) { W.PressKey(VK_ESCAPE); }, mrCancel, 0, ""},
        {"timers of the window run", [](TLiveWindow& W) { W.RunTimers(5000); }, mrRetry, 20, ""},
        {"close with a result", [](TLiveWindow& W) { W.Close(mrAbort); }, mrAbort, 0, ""},
    };
    for (const auto& c : cases) {
        TOptionsDialog Dialog;
        Dialog.CloseAfterMs = c.closeAfterMs;
        TModalDialog Window(Dialog);
        TScriptedInteraction Script;
        // Only queued here: the step runs later, inside ShowModal, so what it captures by
        // reference (Dialog and c) has to be alive until that call returns.
        Script.ExpectModal("dlgOpcoes").Do([&](TModalWindow& W) {
            EXPECT_TRUE(Dialog.isVisible()) << c.name;  // live while the step runs
            TLiveWindow Live(W);
            c.action(Live);
        });
        // Declared after Script, so it is destroyed first and the script is no longer the
        // installed service when it goes away.
        const rtl::TInteractionGuard Guard(Script);
        EXPECT_EQ(rtl::ShowModal(Window), c.expected) << c.name;
        EXPECT_FALSE(Dialog.isVisible()) << c.name;
        // Checked beside the result because the script collects its faults as text; a step that
        // went as expected leaves that text empty.
        EXPECT_EQ(Faults(Script), "") << c.name;
        EXPECT_EQ(Dialog.Nome->text().toStdString(), c.nome) << c.name;
    }
}

// Traces the name through the keys: "abc" is typed, Backspace leaves "ab", Shift+D makes "abD",
// Home moves the caret to the front, and X without Shift goes in there as a small letter, giving
// "xabD".
TEST(LiveWindow, KeysReachTheFocusedControl) {
    TOptionsDialog Dialog;
    TModalDialog Window(Dialog);
    TScriptedInteraction Script;
    // None of the keys pressed closes the dialog, so Answer has to supply the result once the step
    // is done.
    Script.ExpectModal()
        .Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            Live.Type("edtNome", "abc");
            // PressKey names no control: the keys go to whichever has the focus, which is edtNome
            // after Type and the check box once setFocus is called below.
            Live.PressKey(VK_BACK);
            Live.PressKey('D', {ssShift});
            Live.PressKey(VK_HOME);
            Live.PressKey('X');
            // With the focus moved, Space toggles the check box; left in the line edit, it would
            // add a blank to the name.
            Dialog.Ativo->setFocus();
            Live.PressKey(VK_SPACE);
            EXPECT_EQ(Dialog.Nome->text(), "xabD");
            EXPECT_TRUE(Dialog.Ativo->isChecked());
        })
        .Answer(mrOk);
    const rtl::TInteractionGuard Guard(Script);
    EXPECT_EQ(rtl::ShowModal(Window), mrOk);
    EXPECT_EQ(Faults(Script), "");
}

// A step that cannot do its work must not leave the dialog waiting: the error comes out of
// ShowModal in place of a result, the dialog is closed, and the reason can be read from Verify.
// The cases separate a missing control, a disabled one and one of the wrong kind.
TEST(LiveWindow, MissingOrUnavailableControlsFailTheStep) {
    struct Case {
        const char* name;
        std::function<void(TLiveWindow&)> action;
        // Only a part of the message, looked for with contains, so the cases do not depend on the
        // text that Verify puts around it.
        const char* fault;
    };
    const Case cases[] = {
        {"no such button", [](TLiveWindow& W) { W.Click("btnNada"); }, "Controle btnNada não encontrado"},
        {"disabled button", [](TLiveWindow& W) { W.Click("btnDesabilitado"); },
         "btnDesabilitado não está disponível"},
        {"not a button", [](TLiveWindow& W) { W.Click("edtNome"); }, "edtNome não é um botão"},
        {"no such control", [](TLiveWindow& W) { W.Type("edtNada", "x"); },
         "Controle edtNada não encontrado"},
    };
    for (const auto& c : cases) {
        TOptionsDialog Dialog;
        TModalDialog Window(Dialog);
        TScriptedInteraction Script;
        Script.ExpectModal().Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            c.action(Live);
        });
        const rtl::TInteractionGuard Guard(Script);
        EXPECT_THROW(rtl::ShowModal(Window), EInteractionError) << c.name;
        EXPECT_FALSE(Dialog.isVisible()) << c.name;
        EXPECT_TRUE(Script.Verify().contains(c.fault)) << c.name << ": " << Faults(Script);
    }
}

// With no display and the display mode left as it is, the service answers at once without showing
// anything: the message gives its default button, mbNo, the dialog is cancelled, the password
// query succeeds and the file selection comes back empty.
TEST(DesktopInteraction, WithoutADisplayPromptsGetTheirDefaults) {
    ASSERT_FALSE(rtl::HasDisplay());  // offscreen
    QStringList Log;
    // The previous log is kept and put back at the end, because this callback refers to the local
    // Log, which is gone once the test returns.
    const auto PreviousLog = rtl::SetInteractionLog([&Log](const QString& Line) { Log << Line; });
    TDesktopInteraction Desktop;
    EXPECT_FALSE(Desktop.ShowsDialogs());
    const rtl::TInteractionGuard Guard(Desktop);

    EXPECT_EQ(MessageDlg("Excluir?", mtConfirmation, mbYesNo, 0, mbNo), mrNo);
    TOptionsDialog Dialog;
    TModalDialog Window(Dialog);
    EXPECT_EQ(rtl::ShowModal(Window), mrCancel);
    EXPECT_FALSE(Dialog.isVisible());
    QString Password = "segredo";
    EXPECT_TRUE(rtl::PasswordQuery("Acesso", "Senha", Password));
    EXPECT_FALSE(Desktop.SelectFiles({}));
    // Four prompts were made above (message, dialog, password and files), and four lines are
    // expected in the log.
    EXPECT_EQ(Log.size(), 4);
    // The log may tell that a password was asked for but must not carry its value.
    EXPECT_FALSE(Log.join("\n").contains("segredo"));
    rtl::SetInteractionLog(PreviousLog);
}

// CreateMessageBox builds the box without showing it, so buttons, icon and text format can be read
// directly. The buttons are compared by object name, which does not change with the language of
// their texts.
TEST(DesktopInteraction, MessageBoxesHaveThePlatformButtons) {
    struct Case {
        TMsgDlgType kind;
        TMsgDlgButtons buttons;
        // Empty leaves the choice to DefaultButtonOf, which the table expects to give Yes, OK,
        // Retry and Help for the sets that use it.
        std::optional<TMsgDlgBtn> defaultButton;
        QStringList names;  // object names, in the platform's order
        const char* defaultName;
        const char* escapeName;  // "" for none
        QMessageBox::Icon icon;
    };
    // Escape belongs to Cancel where there is one, to No in a Yes/No box and to a lone OK;
    // Abort/Retry/Ignore and Close/Help get no escape button. Help comes before Close in the names
    // because they follow the platform's order, not the order in which the set is written.
    const Case cases[] = {
        {mtConfirmation, mbYesNoCancel, {}, {"Yes", "No", "Cancel"}, "Yes", "Cancel", QMessageBox::Question},
        {mtWarning, mbYesNo, mbNo, {"Yes", "No"}, "No", "No", QMessageBox::Warning},
        {mtError, {mbOK}, {}, {"OK"}, "OK", "OK", QMessageBox::Critical},
        {mtInformation,
         mbAbortRetryIgnore,
         {},
         {"Abort", "Retry", "Ignore"},
         "Retry",
         "",
         QMessageBox::Information},
        {mtCustom, {mbClose, mbHelp}, {}, {"Help", "Close"}, "Help", "", QMessageBox::NoIcon},
    };
    for (const auto& c : cases) {
        TMessageRequest Request;
        Request.Kind = c.kind;
        Request.Caption = "Título";
        // The tags are there on purpose: with the plain text format checked below, Qt shows them
        // as typed and does not turn the word bold.
        Request.Text = "<b>Texto</b> puro";
        Request.Buttons = c.buttons;
        Request.DefaultButton = c.defaultButton ? c.defaultButton : rtl::DefaultButtonOf(c.buttons);
        const auto Box = TDesktopInteraction::CreateMessageBox(Request);
        const std::string Label = c.names.join(",").toStdString();
        QStringList Names;
        for (const QAbstractButton* Button : Box->buttons()) {
            Names << Button->objectName();
        }
        EXPECT_EQ(Names.join(",").toStdString(), Label);
        EXPECT_EQ(Box->defaultButton()->objectName().toStdString(), c.defaultName) << Label;
        EXPECT_EQ(Box->escapeButton() ? Box->escapeButton()->objectName().toStdString() : "", c.escapeName)
            << Label;
        EXPECT_EQ(Box->icon(), c.icon) << Label;
        EXPECT_EQ(Box->windowTitle(), "Título");
        EXPECT_EQ(Box->textFormat(), Qt::PlainText);
    }
    TMessageRequest All;
    // The box shows these in its own order, with the button for no to all before the one for yes
    // to all. The ampersand marks the shortcut letter, and no two buttons share one: S, N, ã and
    // o, with none on Cancelar.
    All.Buttons = {mbYes, mbNo, mbCancel, mbYesToAll, mbNoToAll};
    QStringList Texts;
    const auto AllBox = TDesktopInteraction::CreateMessageBox(All);
    for (const QAbstractButton* Button : AllBox->buttons()) {
        Texts << Button->text();
    }
    EXPECT_EQ(Texts.join("|").toStdString(), "&Sim|&Não|Cancelar|N&ão para todos|Sim para t&odos");
}

TEST(DesktopInteraction, ShownMessageBoxesAnswerWithTheButtonClickedOrByTimeout) {
    TDesktopDialogs Dialogs;
    TMessageRequest Request;
    Request.Kind = mtConfirmation;
    Request.Text = "Continuar?";
    Request.Buttons = mbYesNoCancel;
    Request.DefaultButton = mbNo;
    Request.TimeoutMs = 30;
    EXPECT_EQ(rtl::Interaction().Message(Request), mrNo);  // nobody answers: the default, after the timeout

    // The two answers below, mrYes and mrCancel, both differ from the default mrNo, so neither of
    // them can have come from a timeout.
    Request.TimeoutMs = 0;
    // The object name stays "Yes" although the button's text is in Portuguese.
    WhenModalOpens([](QWidget& Box) { Box.findChild<QPushButton*>("Yes")->click(); });
    EXPECT_EQ(rtl::Interaction().Message(Request), mrYes);

    // Closes the box with no button clicked, which still has to answer mrCancel. The cast relies
    // on the service showing a QMessageBox for messages.
    WhenModalOpens([](QWidget& Box) { static_cast<QMessageBox&>(Box).reject(); });
    EXPECT_EQ(rtl::Interaction().Message(Request), mrCancel);
}

TEST(DesktopInteraction, ShownDialogsReturnWhatWasEntered) {
    TDesktopDialogs Dialogs;

    // Armed before PasswordQuery, which does not return until the box closes. The action first
    // checks that the typed text is hidden and that the box starts with the variable's current
    // value.
    WhenModalOpens([](QWidget& Modal) {
        auto& Input = static_cast<QInputDialog&>(Modal);
        EXPECT_EQ(Input.textEchoMode(), QLineEdit::Password);
        EXPECT_EQ(Input.textValue(), "velha");
        Input.setTextValue("nova");
        Input.accept();
    });
    // Goes in as the starting text and comes back replaced: "velha" in, "nova" out.
    QString Password = "velha";
    EXPECT_TRUE(rtl::PasswordQuery("Acesso", "Senha", Password));
    EXPECT_EQ(Password, "nova");

    // A cancelled InputBox hands back the default text it was given.
    WhenModalOpens([](QWidget& Modal) { static_cast<QDialog&>(Modal).reject(); });
    EXPECT_EQ(InputBox("C", "Nome", "padrão"), "padrão");

    // Rows count from 0: the request starts on 1, "Laser", the action moves to 2, "Matricial", and
    // Choose returns that 2.
    WhenModalOpens([](QWidget& Modal) {
        auto* List = Modal.findChild<QListWidget*>("lstItens");
        EXPECT_EQ(List->currentRow(), 1);
        List->setCurrentRow(2);
        static_cast<QDialog&>(Modal).accept();
    });
    EXPECT_EQ(rtl::Interaction().Choose({"Imprimir", "Impressora", {"Jato", "Laser", "Matricial"}, 1}), 2);

    TOptionsDialog Options;
    TModalDialog Window(Options);
    // btnSim belongs to TOptionsDialog itself, so this shows that the result of a program's own
    // dialog passes through the desktop service unchanged.
    WhenModalOpens([](QWidget& Modal) { Modal.findChild<QPushButton*>("btnSim")->click(); });
    EXPECT_EQ(rtl::ShowModal(Window), mrYes);
}

TEST(DesktopInteraction, FileDialogsTakeThePlatformFilter) {
    TFileRequest Request;
    Request.Save = true;
    Request.Title = "Exportar";
    // Labels and patterns alternate, separated by bars, and a semicolon separates patterns of one
    // entry. "Imagens|*.bmp;*.jpg" becomes Qt's "Imagens (*.bmp *.jpg)", and "*.*" becomes "*".
    // FilterIndex counts from 1, so 2 is "Imagens".
    Request.Filter = "Relatórios|*.nhz|Imagens|*.bmp;*.jpg|Todos|*.*";
    Request.FilterIndex = 2;
    Request.DefaultExt = "nhz";
    Request.InitialDir = QDir::tempPath();
    const auto Dialog = TDesktopInteraction::CreateFileDialog(Request);
    EXPECT_EQ(Dialog->nameFilters().join("|").toStdString(),
              "Relatórios (*.nhz)|Imagens (*.bmp *.jpg)|Todos (*)");
    EXPECT_EQ(Dialog->selectedNameFilter(), "Imagens");  // shown as the platform shows it
    EXPECT_EQ(Dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(Dialog->defaultSuffix(), "nhz");
    // The request does not ask for an overwrite prompt, so Qt's own, which is on by default when
    // saving, has to be switched off.
    EXPECT_TRUE(Dialog->testOption(QFileDialog::DontConfirmOverwrite));
    // Both sides are made canonical because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(Dialog->directory()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
    EXPECT_EQ(Dialog->windowTitle(), "Exportar");

    // Save is left unset, so these are dialogs for opening, where only files that exist may be
    // picked; MultiSelect decides between several and one.
    TFileRequest Open;
    Open.MultiSelect = true;
    EXPECT_EQ(TDesktopInteraction::CreateFileDialog(Open)->fileMode(), QFileDialog::ExistingFiles);
    Open.MultiSelect = false;
    EXPECT_EQ(TDesktopInteraction::CreateFileDialog(Open)->fileMode(), QFileDialog::ExistingFile);
}

TEST(DesktopInteraction, ShownFileDialogGivesFilesAndTheFilterInUse) {
    TDesktopDialogs Dialogs;
    const QString Folder = QDir::tempPath() + "/arquivos";
    ASSERT_TRUE(QDir().mkpath(Folder));
    // The file has to exist, because an opening dialog does not accept the name of a missing one.
    QFile File(Folder + "/saida.bmp");
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.close();

    TFileRequest Request;
    Request.Title = "Abrir";
    Request.Filter = "Relatórios|*.nhz|Imagens|*.bmp";
    Request.InitialDir = Folder;
    WhenModalOpens([Folder](QWidget& Modal) {
        auto& Dialog = static_cast<QFileDialog&>(Modal);
        // Qt's list counts from 0, so at(1) is the second filter, which comes back as FilterIndex
        // 2, counted from 1.
        Dialog.selectNameFilter(Dialog.nameFilters().at(1));
        Dialog.selectFile(Folder + "/saida.bmp");
        // Called through QDialog because QFileDialog makes accept() protected; the call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog&>(Dialog).accept();
    });
    const auto Selection = rtl::Interaction().SelectFiles(Request);
    // Stops the test on an empty selection, since the next lines read through it.
    ASSERT_TRUE(Selection);
    EXPECT_EQ(QFileInfo(Selection->FileName()).fileName(), "saida.bmp");
    EXPECT_EQ(Selection->FilterIndex, 2);

    WhenModalOpens([](QWidget& Modal) { static_cast<QDialog&>(Modal).reject(); });
    EXPECT_FALSE(rtl::Interaction().SelectFolder({"Pasta", Folder}));
}

// Text is written through the service and read from Qt, then the other way round, so a copy kept
// privately by the service would not pass.
TEST(DesktopInteraction, ClipboardIsTheSystemOne) {
    TDesktopInteraction Desktop;
    Desktop.SetClipboardText("copiado ç");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "copiado ç");
    QGuiApplication::clipboard()->setText("de fora");
    EXPECT_EQ(Desktop.ClipboardText(), "de fora");
}

TEST(DesktopInteraction, ClipboardContentHoldsTextRtfAndPictureAndItsChangesAreHeard) {
    TDesktopInteraction Desktop;
    int Avisos = 0;
    const int Id = rtl::AddClipboardListener([&] { ++Avisos; });
    QImage Figura(8, 6, QImage::Format_RGB32);
    Figura.fill(Qt::green);
    QByteArray Png;
    // The content carries its picture as encoded bytes, so the image is written as PNG into
    // memory. The check on imageData below shows that other readers get it as a decoded 8 by 6
    // image.
    QBuffer Saida(&Png);
    Saida.open(QIODevice::WriteOnly);
    Figura.save(&Saida, "PNG");
    Desktop.SetClipboardContent({"texto", "{\\rtf1 texto}", Png});
    const QMimeData* Dados = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(Dados->text(), "texto");
    EXPECT_EQ(Dados->data("text/rtf"), "{\\rtf1 texto}");
    EXPECT_EQ(qvariant_cast<QImage>(Dados->imageData()).size(), QSize(8, 6));
    // At least one notice is asked for, not an exact number, which is why the next part counts
    // from Antes.
    EXPECT_GE(Avisos, 1);

    // Changed by another program: heard, and read back form by form.
    const int Antes = Avisos;
    // setMimeData takes ownership, so Outro is not deleted here.
    auto* Outro = new QMimeData;
    Outro->setData("text/rtf", "{\\rtf1 de fora}");
    QGuiApplication::clipboard()->setMimeData(Outro);
    EXPECT_GT(Avisos, Antes);
    // Only the RTF form was put on the clipboard; text and picture must read as empty rather than
    // be derived from it.
    const TClipboardContent Lido = Desktop.ClipboardContent();
    EXPECT_EQ(Lido.Rtf, "{\\rtf1 de fora}");
    EXPECT_TRUE(Lido.Text.isEmpty());
    EXPECT_TRUE(Lido.Picture.isEmpty());
    // The listener refers to the local Avisos, so it has to be removed before the test returns.
    rtl::RemoveClipboardListener(Id);
    QGuiApplication::clipboard()->setText("depois");
    EXPECT_EQ(Avisos, Antes + 1) << "a removed listener hears nothing";
}

TEST(ScriptedInteraction, ClipboardKeepsEveryFormAndTellsItsListeners) {
    TScriptedInteraction Script;
    THeadlessInteraction Headless;
    int Avisos = 0;
    const int Id = rtl::AddClipboardListener([&] { ++Avisos; });
    // Neither service is installed by a guard, yet the one listener hears both. The casts give the
    // two pointers a common type, which the braced list needs for its elements.
    for (TUserInteraction* Servico : {static_cast<TUserInteraction*>(&Script), static_cast<TUserInteraction*>(&Headless)}) {
        Servico->SetClipboardContent({"a", "{\\rtf1 a}", "png"});
        EXPECT_EQ(Servico->ClipboardText(), "a");
        EXPECT_EQ(Servico->ClipboardContent().Rtf, "{\\rtf1 a}");
        EXPECT_EQ(Servico->ClipboardContent().Picture, "png");
        Servico->SetClipboardText("b");
        EXPECT_TRUE(Servico->ClipboardContent().Rtf.isEmpty()) << "text alone replaces every form";
    }
    // Two writes on each of two services make 2 x 2 = 4 notices; the reads in between add none.
    EXPECT_EQ(Avisos, 4);
    rtl::RemoveClipboardListener(Id);
}

TEST(ScreenCapture, CapturesTheScreenAndOneWindow) {
    const QImage Screen = rtl::CaptureScreen();
    ASSERT_FALSE(Screen.isNull());
    EXPECT_EQ(Screen.size(), QGuiApplication::primaryScreen()->size());

    // The window is not shown at any point, so the capture has to work without it being on the
    // screen. The pixel compared, (20, 15), is the middle of its 40 by 30 area.
    QWidget Window;
    Window.resize(40, 30);
    Window.setAutoFillBackground(true);
    QPalette Palette = Window.palette();
    Palette.setColor(QPalette::Window, Qt::red);
    Window.setPalette(Palette);
    const QImage Image = rtl::CaptureWindow(Window);
    ASSERT_EQ(Image.size(), QSize(40, 30));
    EXPECT_EQ(Image.pixelColor(20, 15), QColor(Qt::red));
}

// A list separated by semicolons gives a display if one of its entries can: "wayland;xcb" with
// only DISPLAY set passes on its second entry, while "xcb;offscreen" with neither set does not, as
// offscreen counts as no display. Letter case is ignored, and what follows a colon is an argument,
// so "offscreen:fontengine=freetype" is still offscreen. An empty platform accepts either server;
// vnc and linuxfb need none.
TEST(ProgramInteraction, DisplayInEnvironmentFollowsThePlatformQtWillUse) {
    struct Case {
        const char* Platform;
        const char* X11;
        const char* Wayland;
        bool Display;
    };
    const Case Cases[] = {
        {"", "", "", false},  // nothing to connect to: Qt's xcb would abort
        {"", ":0", "", true},
        {"", "", "wayland-0", true},
        {"offscreen", ":0", "wayland-0", false},
        {"minimal", ":0", "", false},
        {"xcb", "", "wayland-0", false},  // asked for X11 without one
        {"XCB", ":1", "", true},
        {"wayland", ":0", "", false},
        {"wayland-egl", "", "w", true},
        {"wayland;xcb", ":0", "", true},  // the fallback is tried
        {"xcb;offscreen", "", "", false},
        {"offscreen:fontengine=freetype", ":0", "", false},
        {"vnc:size=800x600", "", "", true},
        {"linuxfb", "", "", true},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(rtl::DisplayInEnvironment(C.Platform, C.X11, C.Wayland), C.Display)
            << C.Platform << " DISPLAY=" << C.X11 << " WAYLAND_DISPLAY=" << C.Wayland;
    }
}

// A service already installed wins over everything else. Otherwise "desktop" or "headless",
// whatever the letter case, overrides the display, and an empty or unknown request follows it:
// "tela" gives Desktop with a display and Headless without one.
TEST(ProgramInteraction, ChooseInteractionKeepsAnInstalledServiceAndElseFollowsRequestAndDisplay) {
    struct Case {
        const char* Request;
        bool Display;
        bool Installed;
        TInteractionChoice Choice;
    };
    using C = TInteractionChoice;
    const Case Cases[] = {
        {"", true, false, C::Desktop},
        {"", false, false, C::Headless},
        {"desktop", false, false, C::Desktop},
        {"Desktop", true, false, C::Desktop},
        {"headless", true, false, C::Headless},
        {"HEADLESS", false, false, C::Headless},
        {"tela", false, false, C::Headless},
        {"tela", true, false, C::Desktop},
        {"desktop", true, true, C::Keep},
        {"headless", false, true, C::Keep},
        {"", true, true, C::Keep},
    };
    for (const Case& Item : Cases) {
        EXPECT_EQ(rtl::ChooseInteraction(Item.Request, Item.Display, Item.Installed), Item.Choice)
            << Item.Request << " display=" << Item.Display << " installed=" << Item.Installed;
    }
}
