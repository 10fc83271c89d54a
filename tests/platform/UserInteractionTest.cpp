// The user-interaction service: the scripted test implementation, the headless defaults, the
// installation of services, and the helpers for captions, buttons and file filters.
#include <gtest/gtest.h>

#include "tests/support/TestUtil.h"

#include <QCoreApplication>

#include "platform/os/UserInteraction.h"


namespace {

// A window that logs what the service does with it.
class TFakeWindow : public TModalWindow {
public:
    // The defaults are what the scripts match against: "frmPesquisa" is the window name, and
    // "Pesquisa" occurs in both the name and the caption.
    explicit TFakeWindow(QString AName = "frmPesquisa", QString ACaption = "Pesquisa de clientes")
        : Name(std::move(AName)), Caption(std::move(ACaption)) {}

    QString ModalName() const override { return Name; }
    QString ModalCaption() const override { return Caption; }
    // Returns at once and writes nothing to Log, so a log with "begin" and "end" shows that the
    // service drove the window through BeginModal and EndModal.
    TModalResult ExecModal() override { return DefaultModalResult(); }
    // Result goes back to mrNone, which stands for a window still open, so a result from an
    // earlier run cannot pass for an answer.
    void BeginModal() override {
        Open = true;
        Result = mrNone;
        Log << "begin";
    }
    void EndModal() override {
        Open = false;
        Log << "end";
    }
    TModalResult ModalResult() const override { return Result; }
    // The attempt is logged even when it is refused. With RefuseClose the Result stays mrNone,
    // which is how the service can tell that the window did not close.
    void SetModalResult(TModalResult Value) override {
        Log << "close " + rtl::ModalResultName(Value);
        if (!RefuseClose) {
            Result = Value;
        }
    }
    TModalResult DefaultModalResult() const override { return Default; }
    // No widget behind it, so these tests need no screen.
    QWidget* ModalWidget() const override { return nullptr; }

    QString Name, Caption;
    QStringList Log;
    TModalResult Result = mrNone;
    TModalResult Default = mrCancel;
    bool Open = false;
    // Makes SetModalResult have no effect on Result, to test a window that rejects its answer.
    bool RefuseClose = false;
};

// Captures the interaction log for the test's lifetime.
class TLogCapture {
public:
    TLogCapture() {
        // The callback holds this object's address, so the previous log must be put back before
        // the object goes away, and the capture must not be copied or moved.
        FPrevious = rtl::SetInteractionLog([this](const QString& Line) { Lines << Line; });
    }
    ~TLogCapture() { rtl::SetInteractionLog(FPrevious); }
    QStringList Lines;

private:
    rtl::TInteractionLog FPrevious;
};

// Joins the list into one std::string, so a failed comparison prints readable text with one entry
// per line.
std::string Lines(const QStringList& List) {
    return List.join('\n').toStdString();
}

// An empty string means that each step was used and no prompt went wrong, which is why tests
// compare the result with "".
std::string Faults(const TScriptedInteraction& Script) {
    return Script.Verify().toStdString();
}

}  // namespace

TEST(ScriptedInteraction, AnswersPromptsInOrderAndRecordsThem) {
    // Declared before the guard on purpose: locals are destroyed in reverse order, so the service
    // is uninstalled before the script it points to is gone.
    TScriptedInteraction Script;
    // The text needs to be only a part of the prompt: "salvar" matches "Deseja salvar?", and
    // "Nome" below matches "Nome do relatório".
    Script.ExpectMessage("salvar").OfType(mtConfirmation).Answer(mrNo);
    Script.ExpectInput("Nome").Answer("Relatório A");
    Script.ExpectPassword().Answer("segredo");
    Script.ExpectChoice("Impressora").Answer("Laser");
    // The second argument is the filter index that the dialog reports back, checked below as
    // FilterIndex 2.
    Script.ExpectOpenFile().AnswerFiles({"/dados/a.nhz", "/dados/b.nhz"}, 2);
    // Matched against the title, since this request sets no other text. The answer has no
    // extension, so the request's DefaultExt is applied to it: "/dados/saida" comes back as
    // "/dados/saida.pdf".
    Script.ExpectSaveFile("Exportar").Answer("/dados/saida");
    Script.ExpectFolder().Answer("/dados");
    const rtl::TInteractionGuard Guard(Script);

    EXPECT_EQ(MessageDlg("Deseja salvar?", mtConfirmation, mbYesNoCancel), mrNo);
    QString Name = "sem nome";
    EXPECT_TRUE(InputQuery("Relatório", "Nome do relatório", Name));
    EXPECT_EQ(Name, "Relatório A");
    QString Password;
    EXPECT_TRUE(rtl::PasswordQuery("Acesso", "Senha", Password));
    EXPECT_EQ(Password, "segredo");
    // The step answers with the text "Laser" and the service turns it into its position counted
    // from 0, so the second of the three items gives 1.
    EXPECT_EQ(rtl::Interaction().Choose({"Imprimir", "Impressora", {"Jato", "Laser", "Matricial"}, 0}), 1);

    TFileRequest Open;
    Open.Title = "Abrir";
    Open.Filter = "Relatórios|*.nhz|Todos|*.*";
    Open.MultiSelect = true;
    const auto Opened = rtl::Interaction().SelectFiles(Open);
    ASSERT_TRUE(Opened);
    EXPECT_EQ(Lines(Opened->Files), Lines({"/dados/a.nhz", "/dados/b.nhz"}));
    EXPECT_EQ(Opened->FilterIndex, 2);

    TFileRequest Save;
    Save.Save = true;
    Save.Title = "Exportar";
    // Given with its dot here, and the result still has only one dot. Other tests give the
    // extension without it.
    Save.DefaultExt = ".pdf";
    const auto Saved = rtl::Interaction().SelectFiles(Save);
    ASSERT_TRUE(Saved);
    EXPECT_EQ(Saved->FileName(), "/dados/saida.pdf");  // DefaultExt as the dialog adds it

    EXPECT_EQ(rtl::Interaction().SelectFolder({"Pasta", "/tmp"}), QString("/dados"));

    EXPECT_EQ(Faults(Script), "");
    // One line for each prompt, in the order asked: kind, caption in brackets, text, details in
    // parentheses and the answer. The password is shown as ****, and an empty text leaves two
    // spaces, as in "[Abrir]  (".
    EXPECT_EQ(Lines(Script.Transcript()),
              Lines({
                  "mensagem [Confirmação] Deseja salvar? (mtConfirmation mbYes,mbNo,mbCancel) -> mrNo",
                  "entrada [Relatório] Nome do relatório (sem nome) -> Relatório A",
                  "senha [Acesso] Senha -> ****",
                  "escolha [Imprimir] Impressora (Jato, Laser, Matricial) -> Laser",
                  "abrir arquivo [Abrir]  (Relatórios|*.nhz|Todos|*.*) -> /dados/a.nhz; /dados/b.nhz",
                  "salvar arquivo [Exportar]  -> /dados/saida.pdf",
                  "pasta [Pasta] /tmp -> /dados",
              }));
}

// A prompt that fits no step raises an exception, but code under test may swallow it. The script
// therefore also keeps the fault, and Verify reports it later.
TEST(ScriptedInteraction, UnexpectedPromptsFailEvenWhenCaught) {
    struct Case {
        const char* name;
        std::function<void(TScriptedInteraction&)> script;
    };
    // Each script fails for a different reason: no step at all, then a step whose kind, text or
    // message type differs from the prompt.
    const Case cases[] = {
        {"empty script", [](TScriptedInteraction&) {}},
        {"other kind", [](TScriptedInteraction& S) { S.ExpectInput(); }},
        {"other text", [](TScriptedInteraction& S) { S.ExpectMessage("Deseja excluir"); }},
        {"other type", [](TScriptedInteraction& S) { S.ExpectMessage().OfType(mtError); }},
    };
    for (const auto& c : cases) {
        TScriptedInteraction Script;
        c.script(Script);
        // 0 for the empty script and 1 for the others. The checks below use it to decide whether
        // Verify must also report a step that never happened.
        const int Steps = Script.Remaining();
        const rtl::TInteractionGuard Guard(Script);
        EXPECT_THROW(MessageDlg("Arquivo gravado.", mtInformation, {mbOK}), EUnexpectedPrompt) << c.name;
        try {  // code under test that swallows everything
            ShowMessage("Outra mensagem");
        } catch (...) {
        }
        EXPECT_EQ(Script.Remaining(), Steps) << c.name;  // the step waits for its own prompt
        const QString Report = Script.Verify();
        EXPECT_TRUE(Report.contains("Pergunta inesperada: mensagem [Informação] Arquivo gravado.")) << c.name;
        EXPECT_TRUE(Report.contains("Outra mensagem")) << c.name;
        EXPECT_EQ(Report.contains("Pergunta esperada não aconteceu"), Steps > 0) << c.name;
        // Unexpected prompts are recorded as well, both the one that raised to the test and the
        // one that was swallowed, with Expected false.
        ASSERT_EQ(Script.Records().size(), 2u) << c.name;
        EXPECT_FALSE(Script.Records()[0].Expected) << c.name;
    }
}

TEST(ScriptedInteraction, UnusedStepsAreReported) {
    TScriptedInteraction Script;
    Script.ExpectMessage("primeira");
    Script.ExpectPassword("Senha").Answer("segredo");
    {
        // Scoped so that the service is restored before the checks, which shows that the script
        // can be verified after it has been uninstalled.
        const rtl::TInteractionGuard Guard(Script);
        MessageDlg("A primeira", mtWarning, {mbOK});
    }
    EXPECT_EQ(Script.Remaining(), 1);
    // Only the second step is left, as "primeira" was used by "A primeira". The report names its
    // kind and text but hides the scripted password.
    EXPECT_EQ(Faults(Script), "Pergunta esperada não aconteceu: senha \"Senha\" -> ****");
}

// Here the step does fit the prompt, but its answer is one that a user could not have given.
// Accepting it would let a test pass on an impossible path.
TEST(ScriptedInteraction, AnswersThatThePromptCannotGiveAreFaults) {
    struct Case {
        const char* name;
        std::function<void(TScriptedInteraction&)> script;
        std::function<void()> prompt;
        const char* fault;
    };
    // Examples: mrYes when only OK and Cancel are offered, index 3 in a list of two where 0 and 1
    // are valid, and two files for a request that did not set MultiSelect.
    const Case cases[] = {
        {"result without its button", [](TScriptedInteraction& S) { S.ExpectMessage().Answer(mrYes); },
         [] { MessageDlg("Pronto", mtInformation, mbOKCancel); }, "A resposta mrYes não é de nenhum botão"},
        {"choice out of range", [](TScriptedInteraction& S) { S.ExpectChoice().AnswerIndex(3); },
         [] {
             rtl::Interaction().Choose({"C", "P", {"a", "b"}, 0});
         },
         "A escolha #3 não existe"},
        {"choice not listed", [](TScriptedInteraction& S) { S.ExpectChoice().Answer("z"); },
         [] {
             rtl::Interaction().Choose({"C", "P", {"a", "b"}, 0});
         },
         "A escolha \"z\" não existe"},
        {"two files for one",
         [](TScriptedInteraction& S) {
             S.ExpectOpenFile().AnswerFiles({"/a", "/b"});
         },
         [] { rtl::Interaction().SelectFiles({}); }, "não aceita 2 arquivos"},
        {"index for a message", [](TScriptedInteraction& S) { S.ExpectMessage().AnswerIndex(1); },
         [] { ShowMessage("x"); }, "Resposta de roteiro inválida"},
    };
    for (const auto& c : cases) {
        TScriptedInteraction Script;
        c.script(Script);
        const rtl::TInteractionGuard Guard(Script);
        EXPECT_THROW(c.prompt(), EInteractionError) << c.name;
        // The fault is kept in the script besides being raised, so it would still show if the code
        // under test had caught the exception.
        EXPECT_TRUE(Script.Verify().contains(c.fault)) << c.name << ": " << Faults(Script);
    }
}

// Checks which result stands for the default button and which for cancelling, for sets with and
// without a Cancel button.
TEST(MessageButtons, DefaultAndCancelAnswersFollowThePlatform) {
    struct Case {
        TMsgDlgButtons buttons;
        std::optional<TMsgDlgBtn> defaultButton;
        TModalResult byDefault, byCancel;
    };
    // Cancelling gives mrCancel even where no Cancel button exists, as with Abort, Retry and
    // Ignore. The exceptions are Yes and No, which give mrNo, and OK alone, which gives mrOk. The
    // default need not be the first button listed: Close with Help gives mrHelp.
    const Case cases[] = {
        {{mbOK}, {}, mrOk, mrOk},
        {mbYesNo, {}, mrYes, mrNo},
        {mbYesNoCancel, mbNo, mrNo, mrCancel},
        {mbOKCancel, mbYes, mrOk, mrCancel},  // a default that is not a button is ignored
        {mbAbortRetryIgnore, {}, mrRetry, mrCancel},
        {mbAbortIgnore, {}, mrAbort, mrCancel},
        {{mbClose, mbHelp}, {}, mrHelp, mrCancel},
        {{}, {}, mrOk, mrOk},  // no buttons: OK
        {mbYesAllNoAllCancel, mbNoToAll, mrNoToAll, mrCancel},
    };
    for (const auto& c : cases) {
        TMessageRequest Request;
        Request.Text = "Pergunta";
        Request.Buttons = c.buttons;
        Request.DefaultButton = c.defaultButton;
        // The button set as text, so that a failure names the case.
        const std::string Label = rtl::SetToString(EnumInfoOf(mbOK), c.buttons.Bits()).toStdString();

        TScriptedInteraction Script;
        // Three steps for the three Message calls below, used in this order: the default asked
        // for, then cancel, then a step with no answer.
        Script.ExpectMessage().AnswerDefault();
        Script.ExpectMessage().Cancel();
        Script.ExpectMessage();  // no answer: the default too
        const rtl::TInteractionGuard Guard(Script);
        EXPECT_EQ(rtl::Interaction().Message(Request), c.byDefault) << Label;
        EXPECT_EQ(rtl::Interaction().Message(Request), c.byCancel) << Label;
        EXPECT_EQ(rtl::Interaction().Message(Request), c.byDefault) << Label;
        EXPECT_EQ(Faults(Script), "") << Label;
    }
}

// Pins the numbers themselves, since the results are plain integers that code may compare or pass
// on as such.
TEST(MessageButtons, ModalResultsHaveThePlatformValues) {
    struct Case {
        TModalResult value;
        const char* name;
        std::optional<TMsgDlgBtn> button;
    };
    // The button is empty where no message button gives that result, as for 0, 10 and 11. A value
    // without a name, such as 15, is shown as its digits.
    const Case cases[] = {
        {0, "mrNone", {}},
        {1, "mrOk", mbOK},
        {2, "mrCancel", mbCancel},
        {3, "mrAbort", mbAbort},
        {4, "mrRetry", mbRetry},
        {5, "mrIgnore", mbIgnore},
        {6, "mrYes", mbYes},
        {7, "mrNo", mbNo},
        {8, "mrClose", mbClose},
        {9, "mrHelp", mbHelp},
        {10, "mrTryAgain", {}},
        {11, "mrContinue", {}},
        {12, "mrAll", mbAll},
        {13, "mrNoToAll", mbNoToAll},
        {14, "mrYesToAll", mbYesToAll},
        {15, "15", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::ModalResultName(c.value).toStdString(), c.name);
        if (c.button) {
            EXPECT_EQ(rtl::ModalResultOf(*c.button), c.value) << c.name;
        }
    }
}

TEST(MessageButtons, CaptionsComeFromTheKind) {
    // The title is shared by the whole program, so it is saved here and put back at the end to
    // keep other tests unaffected.
    const QString SavedTitle = rtl::ApplicationTitle();
    rtl::SetApplicationTitle("Lorvik");
    struct Case {
        TMsgDlgType kind;
        const char* caption;
    };
    // The first four kinds have fixed captions. mtCustom has none of its own and takes the
    // application title.
    const Case cases[] = {{mtWarning, "Aviso"},
                          {mtError, "Erro"},
                          {mtInformation, "Informação"},
                          {mtConfirmation, "Confirmação"},
                          {mtCustom, "Lorvik"}};
    TScriptedInteraction Script;
    // One step per prompt: the five kinds, then ShowMessage and the message with its own caption,
    // 7 in all. They match by kind alone, because the test is about the recorded captions.
    for (std::size_t I = 0; I < std::size(cases) + 2; ++I) {
        Script.ExpectMessage();
    }
    {
        const rtl::TInteractionGuard Guard(Script);
        for (const auto& c : cases) {
            MessageDlg("Texto", c.kind, {mbOK});
        }
        ShowMessage("Mostrada");
        TMessageRequest Titled;
        Titled.Kind = mtError;
        Titled.Caption = "Meu título";
        Titled.Text = "Com título";
        rtl::Interaction().Message(Titled);
    }
    const auto Records = Script.Records();
    for (std::size_t I = 0; I < std::size(cases); ++I) {
        EXPECT_EQ(Records[I].Caption.toStdString(), cases[I].caption);
    }
    // Records 0 to 4 are the kinds, so 5 is ShowMessage, which uses the application title, and 6
    // is the message whose own caption wins over "Erro" although its kind is mtError.
    EXPECT_EQ(Records[5].Caption, "Lorvik");
    EXPECT_EQ(Records[6].Caption, "Meu título");
    rtl::SetApplicationTitle(SavedTitle);
}

// Follows a scripted window from BeginModal to EndModal. The expected log shows how often the
// service itself closes it: when the action has already set a result, no second close follows.
TEST(ScriptedWindow, StepsOpenActOnAndCloseTheWindow) {
    struct Case {
        const char* name;
        std::function<void(TScriptStep&)> step;
        TModalResult expected;
        const char* log;
    };
    // With neither action nor answer the window's own default is used. With both, the action runs
    // first and the answer closes the window afterwards, so "act" stands before "close mrRetry".
    const Case cases[] = {
        {"result only", [](TScriptStep& S) { S.Answer(mrOk); }, mrOk, "begin|close mrOk|end"},
        {"no answer: the window's default", [](TScriptStep&) {}, mrIgnore, "begin|close mrIgnore|end"},
        {"cancel", [](TScriptStep& S) { S.Cancel(); }, mrCancel, "begin|close mrCancel|end"},
        {"action closes it", [](TScriptStep& S) { S.Do([](TModalWindow& W) { W.SetModalResult(mrYes); }); },
         mrYes, "begin|close mrYes|end"},
        {"action, then the answer closes it",
         [](TScriptStep& S) {
             // The cast holds because the only window this test shows is a TFakeWindow.
             S.Do([](TModalWindow& W) { static_cast<TFakeWindow&>(W).Log << "act"; }).Answer(mrRetry);
         },
         mrRetry, "begin|act|close mrRetry|end"},
    };
    for (const auto& c : cases) {
        TFakeWindow Window;
        // Set to something other than mrCancel, so that the default case and the cancel case
        // cannot be mistaken for each other.
        Window.Default = mrIgnore;
        TScriptedInteraction Script;
        // The step is passed by reference, so what the case sets on it changes the step held by
        // the script.
        c.step(Script.ExpectModal("frmPesquisa"));
        const rtl::TInteractionGuard Guard(Script);
        EXPECT_EQ(rtl::ShowModal(Window), c.expected) << c.name;
        EXPECT_EQ(Window.Log.join("|").toStdString(), c.log) << c.name;
        EXPECT_FALSE(Window.Open) << c.name;
        EXPECT_EQ(Faults(Script), "") << c.name;
        EXPECT_EQ(Lines(Script.Transcript()),
                  Lines({"janela [Pesquisa de clientes] frmPesquisa -> " + rtl::ModalResultName(c.expected)}))
            << c.name;
    }
}

// A window's action may ask questions of its own. The window's step counts as used before the
// action runs, so the nested message finds the next step in the script.
TEST(ScriptedWindow, PromptsOfTheActionComeNextInTheScript) {
    TFakeWindow Window;
    TScriptedInteraction Script;
    // The action plays the user inside the open window. It sets mrOk only if the message was
    // answered with Yes, so the mrOk from ShowModal also proves that the nested answer arrived.
    Script.ExpectModal("Pesquisa").Do([](TModalWindow& W) {
        if (MessageDlg("Confirma a pesquisa?", mtConfirmation, mbYesNo) == mrYes) {
            W.SetModalResult(mrOk);
        }
    });
    Script.ExpectMessage("Confirma").Answer(mrYes);
    const rtl::TInteractionGuard Guard(Script);
    EXPECT_EQ(rtl::ShowModal(Window), mrOk);
    EXPECT_EQ(Faults(Script), "");
    // The window's line comes first because it was opened first, although its result was known
    // only after the message had been answered.
    EXPECT_EQ(Lines(Script.Transcript()),
              Lines({"janela [Pesquisa de clientes] frmPesquisa -> mrOk",
                     "mensagem [Confirmação] Confirma a pesquisa? (mtConfirmation mbYes,mbNo) -> mrYes"}));
}

// A script that cannot bring the window to an end must raise an error and not hang or invent a
// result.
TEST(ScriptedWindow, WindowsThatStayOpenOrActionsThatFailAreFaults) {
    struct Case {
        const char* name;
        std::function<void(TScriptStep&)> step;
        bool refuseClose;
        const char* fault;
    };
    // The first case differs from a step with no answer at all: once an action is given, the
    // default no longer closes the window. In the third case the action's own message is kept
    // behind the window's name.
    const Case cases[] = {
        {"action leaves it open", [](TScriptStep& S) { S.Do([](TModalWindow&) {}); }, false,
         "A janela frmPesquisa continua aberta"},
        {"window refuses to close", [](TScriptStep& S) { S.Answer(mrOk); }, true,
         "A janela frmPesquisa não fechou com mrOk"},
        {"action raises",
         [](TScriptStep& S) {
             S.Do([](TModalWindow&) { throw EInteractionError("Botão btnOk não encontrado"); });
         },
         false, "A ação do roteiro falhou na janela frmPesquisa: Botão btnOk não encontrado"},
    };
    for (const auto& c : cases) {
        TFakeWindow Window;
        // Set before ShowModal, so BeginModal still works as usual and only the closing is
        // refused.
        Window.RefuseClose = c.refuseClose;
        TScriptedInteraction Script;
        c.step(Script.ExpectModal());
        const rtl::TInteractionGuard Guard(Script);
        EXPECT_THROW(rtl::ShowModal(Window), EInteractionError) << c.name;
        EXPECT_FALSE(Window.Open) << c.name;  // closed on every path
        EXPECT_TRUE(Script.Verify().contains(c.fault)) << c.name << ": " << Faults(Script);
    }
}

// With no screen and no script, each prompt is answered at once. Where there is no sensible
// default, as for files and folders, the answer is a cancel.
TEST(HeadlessInteraction, AnswersEveryPromptWithItsDefaultAndLogsIt) {
    TLogCapture Log;
    THeadlessInteraction Headless;
    const rtl::TInteractionGuard Guard(Headless);

    // The last argument names the default button, so the answer is mrNo and not the mrYes that
    // these buttons would otherwise give.
    EXPECT_EQ(MessageDlg("Excluir?", mtConfirmation, mbYesNoCancel, 0, mbNo), mrNo);
    TFakeWindow Window;
    Window.Default = mrAbort;
    EXPECT_EQ(rtl::ShowModal(Window), mrAbort);
    EXPECT_TRUE(Window.Log.isEmpty());  // never shown
    QString Value = "inicial";
    // Accepted and not cancelled: the call returns true and the value it was given stays as it
    // was.
    EXPECT_TRUE(InputQuery("C", "Nome", Value));
    EXPECT_EQ(Value, "inicial");
    QString Password = "segredo";
    EXPECT_TRUE(rtl::PasswordQuery("C", "Senha", Password));
    EXPECT_EQ(rtl::Interaction().Choose({"C", "Lista", {"a", "b"}, 1}), 1);
    // -1 means that nothing is selected and comes back as a cancel. The index 7 below lies outside
    // the two items and is treated the same way, not moved to the nearest item.
    EXPECT_EQ(rtl::Interaction().Choose({"C", "Nenhum", {"a", "b"}, -1}), -1);
    EXPECT_EQ(rtl::Interaction().Choose({"C", "Fora", {"a", "b"}, 7}), -1);
    // An empty optional stands for cancel, so the caller has to test it before using the files.
    EXPECT_FALSE(rtl::Interaction().SelectFiles({}));
    EXPECT_FALSE(rtl::Interaction().SelectFolder({"Pasta", "/tmp"}));

    const QString Prefix = "Resposta padrão, sem tela nem roteiro: ";
    // Every automatic answer leaves a line, so an unattended run shows what was decided for the
    // user. Cancelled prompts appear as "(cancelado)" and the password is masked.
    EXPECT_EQ(Lines(Log.Lines),
              Lines({
                  Prefix + "mensagem [Confirmação] Excluir? (mtConfirmation mbYes,mbNo,mbCancel) -> mrNo",
                  Prefix + "janela [Pesquisa de clientes] frmPesquisa -> mrAbort",
                  Prefix + "entrada [C] Nome (inicial) -> inicial",
                  Prefix + "senha [C] Senha -> ****",
                  Prefix + "escolha [C] Lista (a, b) -> b",
                  Prefix + "escolha [C] Nenhum (a, b) -> (cancelado)",
                  Prefix + "escolha [C] Fora (a, b) -> (cancelado)",
                  Prefix + "abrir arquivo []  -> (cancelado)",
                  Prefix + "pasta [Pasta] /tmp -> (cancelado)",
              }));
    // Looks through the whole log, so the password would be found in any line and not just in its
    // own.
    EXPECT_FALSE(Log.Lines.join("\n").contains("segredo"));
}

TEST(InteractionService, InstallingReturnsThePreviousAndGuardsRestore) {
    // The service in use while none is installed, kept by reference so that the test can check
    // that the very same object comes back.
    TUserInteraction& BuiltIn = rtl::Interaction();
    EXPECT_NE(dynamic_cast<THeadlessInteraction*>(&BuiltIn), nullptr);
    TScriptedInteraction A, B;
    {
        // Guards nest like a stack: each one puts back what it found, so they must end in the
        // reverse order of their creation. Block scopes ensure that.
        const rtl::TInteractionGuard GuardA(A);
        EXPECT_EQ(&rtl::Interaction(), &A);
        {
            const rtl::TInteractionGuard GuardB(B);
            EXPECT_EQ(&rtl::Interaction(), &B);
        }
        EXPECT_EQ(&rtl::Interaction(), &A);
        // SetInteraction returns the service it replaces. The next line installs A again, so the
        // guard ends in the state it left.
        EXPECT_EQ(rtl::SetInteraction(&B), &A);
        EXPECT_EQ(rtl::SetInteraction(&A), &B);
    }
    EXPECT_EQ(&rtl::Interaction(), &BuiltIn);
    // Null selects the built-in service, and null is also what is returned while the built-in one
    // is in use. The returned value can therefore be passed back later to restore the state.
    EXPECT_EQ(rtl::SetInteraction(nullptr), nullptr);
    EXPECT_EQ(&rtl::Interaction(), &BuiltIn);
}

// Each service keeps a text of its own, so tests neither read nor change the desktop clipboard or
// each other's. Neither service has to be installed for this.
TEST(InteractionService, ClipboardTextStaysWithTheService) {
    TScriptedInteraction Script;
    THeadlessInteraction Headless;
    Script.SetClipboardText("roteiro");
    Headless.SetClipboardText("sem tela");
    EXPECT_EQ(Script.ClipboardText(), "roteiro");
    EXPECT_EQ(Headless.ClipboardText(), "sem tela");
}

// InputBox has no way to tell its caller about a cancel, since it returns the default. InputQuery
// does: it returns false and leaves the value untouched.
TEST(InteractionService, InputBoxGivesTheDefaultWhenCancelled) {
    TScriptedInteraction Script;
    Script.ExpectInput().Cancel();
    Script.ExpectInput().Cancel();
    // Distinguishes an empty answer from a cancel, which must not be replaced by the default.
    Script.ExpectInput().Answer("");
    const rtl::TInteractionGuard Guard(Script);
    EXPECT_EQ(InputBox("C", "P", "padrão"), "padrão");
    QString Value = "antes";
    EXPECT_FALSE(InputQuery("C", "P", Value));
    EXPECT_EQ(Value, "antes");
    EXPECT_EQ(InputBox("C", "P", "padrão"), "");  // an empty answer is an answer
    EXPECT_EQ(Faults(Script), "");
}

TEST(FileFilter, PlatformFiltersBecomeQtNameFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // A filter is a row of description and mask pairs split by "|". For "Imagens|*.bmp;*.jpg;
    // *.png" the semicolons become single spaces and the extra blank is dropped. Both "*.*" and an
    // empty mask become "*", which also matches names without a dot.
    const Case cases[] = {
        {"Relatórios|*.nhz|Todos|*.*", {"Relatórios (*.nhz)", "Todos (*)"}},
        {"Imagens|*.bmp;*.jpg; *.png", {"Imagens (*.bmp *.jpg *.png)"}},
        {"Relatórios (*.nhz)|*.nhz", {"Relatórios (*.nhz) (*.nhz)"}},  // Qt shows only the description
        {"A|*.a|Sem máscaras", {"A (*.a)"}},                           // a trailing description is dropped
        {"Vazio|", {"Vazio (*)"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Lines(rtl::QtNameFilters(c.filter)), Lines(c.expected)) << c.filter;
    }
}

// Filters are counted from 1. An index outside the list goes back to the first filter and not to
// the nearest one.
TEST(FileFilter, FilterIndexIsClampedToTheFilters) {
    struct Case {
        const char* filter;
        int index, expected;
    };
    // With two filters, 2 is kept, while 3 and 0 both become 1. With no filter at all the result
    // is still 1.
    const Case cases[] = {
        {"A|*.a|B|*.b", 2, 2},
        {"A|*.a|B|*.b", 3, 1},
        {"A|*.a|B|*.b", 0, 1},
        {"", 2, 1},
    };
    for (const auto& c : cases) {
        TScriptedInteraction Script;
        // This answer names a file but no filter, so the index that comes back is the one from the
        // request after the range check.
        Script.ExpectOpenFile().Answer("/x.a");
        const rtl::TInteractionGuard Guard(Script);
        TFileRequest Request;
        Request.Filter = c.filter;
        Request.FilterIndex = c.index;
        EXPECT_EQ(rtl::Interaction().SelectFiles(Request)->FilterIndex, c.expected)
            << c.filter << " " << c.index;
    }
}

TEST(FileFilter, SaveOptionsAreRecordedAndADifferentExtensionReported) {
    struct Case {
        const char* file;
        bool report;  // ReportExtensionDifferent asked
        bool different;
    };
    // The default extension is "npq" and the comparison ignores case. Only the last extension
    // counts, so "a.npq.bak" is different although it contains ".npq".
    const Case cases[] = {
        {"/d/a", true, false},        // the default extension is added
        {"/d/a.NPQ", true, false},    // case ignored
        {"/d/a.txt", true, true},
        {"/d/a.npq.bak", true, true},
        {"/d/a.txt", false, false},   // not asked: never reported
    };
    for (const auto& c : cases) {
        TScriptedInteraction Script;
        Script.ExpectSaveFile().Answer(c.file);
        const rtl::TInteractionGuard Guard(Script);
        TFileRequest Request;
        Request.Save = true;
        Request.DefaultExt = "npq";
        // Without this option the result stays false even for "a.txt", so a caller that did not
        // ask cannot conclude that the extensions agree.
        Request.ReportExtensionDifferent = c.report;
        Request.PathMustExist = true;
        const auto Chosen = rtl::Interaction().SelectFiles(Request);
        ASSERT_TRUE(Chosen) << c.file;
        EXPECT_EQ(Chosen->ExtensionDifferent, c.different) << c.file;
        // The script keeps the request itself, so a test can check options that do not change the
        // answer, such as PathMustExist.
        ASSERT_EQ(Script.FileRequests().size(), 1u);
        EXPECT_EQ(Script.FileRequests()[0].ReportExtensionDifferent, c.report);
        EXPECT_TRUE(Script.FileRequests()[0].PathMustExist);
    }
}

TEST(FileFilter, DefaultExtOnlyForNamesWithoutExtension) {
    struct Case {
        const char* file;
        const char* ext;
        const char* expected;
    };
    // The extension is looked for only in the name after the last slash, so the dot in
    // "/d.x/saida" does not count. A leading dot does, which leaves ".oculto" alone. An empty
    // extension adds no dot, and an empty name stays empty instead of becoming ".pdf".
    const Case cases[] = {
        {"/d/saida", "pdf", "/d/saida.pdf"},
        {"/d/saida.txt", "pdf", "/d/saida.txt"},
        {"/d.x/saida", "pdf", "/d.x/saida.pdf"},
        {"/d/.oculto", "pdf", "/d/.oculto"},
        {"/d/saida", "", "/d/saida"},
        {"", "pdf", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::ApplyDefaultExt(c.file, c.ext).toStdString(), c.expected) << c.file;
    }
}
