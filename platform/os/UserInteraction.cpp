/*
 * Routes prompts (messages, modal windows, text, choices, files, folders) and the clipboard to one
 * replaceable service. The free routines build a request and hand it to Interaction(), whose
 * public methods put the request in order before calling the Do... method that answers it. With no
 * service installed, THeadlessInteraction answers with defaults and logs them, while
 * TScriptedInteraction takes its answers from a queue of expected steps, records the prompts and
 * throws when one does not fit. The log sink, the title and the clipboard listeners are
 * process-wide, each behind its own mutex.
 */
#include "platform/os/UserInteraction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

// Stands in logs and records for a missing answer: an empty optional or a negative index.
const QString Cancelled = QStringLiteral("(cancelado)");
const QString Masked = QStringLiteral("****");

// A plain pointer without ownership: nothing here deletes the service, so whoever installs one
// keeps it alive until it is replaced.
std::atomic<TUserInteraction*> CurrentService{nullptr};

THeadlessInteraction& BuiltInService() {
    // Built at the first call, so it does not depend on the order in which static objects of
    // different source files are initialised. The log, title and listener states below follow the
    // same pattern.
    static THeadlessInteraction Service;
    return Service;
}

struct TLogState {
    std::mutex Mutex;
    rtl::TInteractionLog Sink;
};
TLogState& LogState() {
    static TLogState State;
    return State;
}

// An unset Title differs from an empty one: unset falls back to Qt's application name, while an
// empty title is given back as it was set.
struct TTitleState {
    std::mutex Mutex;
    std::optional<QString> Title;
};
TTitleState& TitleState() {
    static TTitleState State;
    return State;
}

QString MessageDetails(const TMessageRequest& Request) {
    return rtl::GetEnumName(EnumInfoOf(Request.Kind), Request.Kind) + QLatin1Char(' ') +
           rtl::SetToString(EnumInfoOf(TMsgDlgBtn{}), Request.Buttons.Bits());
}

// The record builders leave Answer empty and Expected true. The answer is filled in once it is
// known, and Take clears Expected for a prompt that does not fit the script.
TPromptRecord MessageRecord(const TMessageRequest& Request) {
    return {pkMessage, Request.Caption, Request.Text, MessageDetails(Request), QString(), true};
}
// The window's name goes into Text, so a script step can match a window by its caption or its
// name.
TPromptRecord WindowRecord(const TModalWindow& Window) {
    return {pkModal, Window.ModalCaption(), Window.ModalName(), QString(), QString(), true};
}
// A password's current value is left out of Details, so it does not reach the log or the
// transcript from here.
TPromptRecord InputRecord(const TInputRequest& Request) {
    return {Request.Password ? pkPassword : pkInput,      Request.Caption, Request.Prompt,
            Request.Password ? QString() : Request.Value, QString(),       true};
}
TPromptRecord ChoiceRecord(const TChoiceRequest& Request) {
    return {pkChoice, Request.Caption, Request.Prompt, Request.Items.join(QStringLiteral(", ")), QString(),
            true};
}
// Text holds the proposed file name and Details the filter; a script step matches on title or file
// name, not on the filter.
TPromptRecord FileRecord(const TFileRequest& Request) {
    return {Request.Save ? pkSaveFile : pkOpenFile,
            Request.Title,
            Request.FileName,
            Request.Filter,
            QString(),
            true};
}
TPromptRecord FolderRecord(const TFolderRequest& Request) {
    return {pkFolder, Request.Caption, Request.InitialDir, QString(), QString(), true};
}

// A cancelled password prompt still reads as cancelled; just a given password is masked.
QString InputAnswerText(const TInputRequest& Request, const std::optional<QString>& Answer) {
    if (!Answer) {
        return Cancelled;
    }
    return Request.Password ? Masked : *Answer;
}
// at() needs an index inside the list. Choose has already reset a bad ItemIndex to -1, and the
// scripted DoChoose checks the index of its step.
QString ChoiceAnswerText(const TChoiceRequest& Request, int Index) {
    return Index < 0 ? Cancelled : Request.Items.at(Index);
}
QString FilesAnswerText(const std::optional<TFileSelection>& Answer) {
    return Answer ? Answer->Files.join(QStringLiteral("; ")) : Cancelled;
}

// Takes the record by value to fill in the answer before it is turned into text.
void LogDefault(TPromptRecord Record, const QString& Answer) {
    Record.Answer = Answer;
    rtl::LogInteraction(QStringLiteral("Resposta padrão, sem tela nem roteiro: ") + Record.ToString());
}

// An empty Match fits any prompt. Otherwise it is a part of the caption or of the text, in any
// letter case: "vend" fits the caption "Vendas". Details is not searched.
bool ContainsMatch(const QString& Match, const TPromptRecord& Record) {
    return Match.isEmpty() || Record.Caption.contains(Match, Qt::CaseInsensitive) ||
           Record.Text.contains(Match, Qt::CaseInsensitive);
}

}  // namespace

// ---- TModalWindow, TUserInteraction ---------------------------------------------------------

TModalWindow::~TModalWindow() = default;

// Used where nobody decides: by the headless service, and by script steps that ask for the default
// or have neither answer nor action.
TModalResult TModalWindow::DefaultModalResult() const {
    return mrCancel;
}

TUserInteraction::~TUserInteraction() = default;

// The size can be zero, so a caller that scales by it must handle that case.
QSize TUserInteraction::ScreenSize() {
    return QSize(0, 0);
}

QByteArray TUserInteraction::ScreenImageJpeg(int Quality) {
    (void)Quality;
    return QByteArray();
}

// Works on its own copy of the request, so the caller's stays as it was. DoMessage can count on at
// least one button, a default button that is among them and a timeout that is not negative.
TModalResult TUserInteraction::Message(TMessageRequest Request) {
    // Comes before the default button is checked, because that check looks in the button set.
    if (Request.Buttons.Empty()) {
        Request.Buttons = {mbOK};
    }
    // A default that is not shown is replaced: mbCancel with the buttons {mbYes, mbNo} becomes
    // mbYes.
    if (!Request.DefaultButton || !Request.Buttons.Contains(*Request.DefaultButton)) {
        Request.DefaultButton = rtl::DefaultButtonOf(Request.Buttons);
    }
    if (Request.Caption.isEmpty()) {
        Request.Caption = rtl::MsgDlgCaption(Request.Kind);
    }
    if (Request.TimeoutMs < 0) {
        Request.TimeoutMs = 0;
    }
    return DoMessage(Request);
}

TModalResult TUserInteraction::ShowModal(TModalWindow& Window) {
    return DoShowModal(Window);
}

std::optional<QString> TUserInteraction::Input(const TInputRequest& Request) {
    return DoInput(Request);
}

int TUserInteraction::Choose(TChoiceRequest Request) {
    // -1 means no item is selected. With 3 items the values -1 to 2 are kept, and 3 or -2 becomes
    // -1.
    if (Request.ItemIndex < -1 || Request.ItemIndex >= Request.Items.size()) {
        Request.ItemIndex = -1;
    }
    return DoChoose(Request);
}

std::optional<TFileSelection> TUserInteraction::SelectFiles(TFileRequest Request) {
    // FilterIndex counts from 1. With two filters, 0 and 3 both become 1; with an empty filter
    // string the index is 1 as well.
    const qsizetype Filters = rtl::ParseFileFilter(Request.Filter).size();
    if (Request.FilterIndex < 1 || Request.FilterIndex > Filters) {
        Request.FilterIndex = 1;
    }
    // ApplyDefaultExt adds the dot itself, so ".txt" is cut to "txt" here; otherwise "pedido"
    // would become "pedido..txt".
    while (Request.DefaultExt.startsWith(QLatin1Char('.'))) {
        Request.DefaultExt.remove(0, 1);
    }
    // Done before the service is asked, so a save request reaches DoSelectFiles with multiple
    // selection off.
    if (Request.Save) {
        Request.MultiSelect = false;
    }
    std::optional<TFileSelection> Result = DoSelectFiles(Request);
    // Harmless when the service has already added the extension, as the scripted one does: the
    // name then contains a dot and ApplyDefaultExt leaves it alone.
    if (Result && Request.Save) {
        for (QString& File : Result->Files) {
            File = rtl::ApplyDefaultExt(File, Request.DefaultExt);
        }
    }
    // Must follow the step above: when saving with the default "txt", "pedido" is already
    // "pedido.txt" here and does not count as different. Letter case is ignored, so "DADOS.TXT"
    // matches too.
    if (Result && Request.ReportExtensionDifferent) {
        Result->ExtensionDifferent =
            QFileInfo(Result->FileName()).suffix().compare(Request.DefaultExt, Qt::CaseInsensitive) != 0;
    }
    return Result;
}

std::optional<QString> TUserInteraction::SelectFolder(const TFolderRequest& Request) {
    return DoSelectFolder(Request);
}

// This version knows text alone and leaves the other parts of the content empty; the setter below
// likewise passes on just the text.
TClipboardContent TUserInteraction::ClipboardContent() {
    return TClipboardContent{ClipboardText(), {}, {}};
}

void TUserInteraction::SetClipboardContent(const TClipboardContent& Content) {
    SetClipboardText(Content.Text);
}

// ---- THeadlessInteraction -------------------------------------------------------------------

QString THeadlessInteraction::ClipboardText() {
    const std::lock_guard Lock(FMutex);
    return FClipboard.Text;
}

void THeadlessInteraction::SetClipboardText(const QString& Text) {
    // Replaces the whole content, so parts of an earlier copy do not stay beside the new text.
    SetClipboardContent(TClipboardContent{Text, {}, {}});
}

TClipboardContent THeadlessInteraction::ClipboardContent() {
    const std::lock_guard Lock(FMutex);
    return FClipboard;
}

void THeadlessInteraction::SetClipboardContent(const TClipboardContent& Content) {
    {
        // The lock ends with this block, before the listeners run, so a listener can read the
        // clipboard, which takes FMutex itself.
        const std::lock_guard Lock(FMutex);
        FClipboard = Content;
    }
    rtl::NotifyClipboardChanged();
}

TModalResult THeadlessInteraction::DoMessage(const TMessageRequest& Request) {
    // Message has already settled the default button, so {mbYes, mbNo} without a stated default
    // gives mrYes.
    const TModalResult Result = rtl::DefaultMessageResult(Request);
    LogDefault(MessageRecord(Request), rtl::ModalResultName(Result));
    return Result;
}

TModalResult THeadlessInteraction::DoShowModal(TModalWindow& Window) {
    // The window is not opened: neither BeginModal nor EndModal is called, and its own default is
    // the answer.
    const TModalResult Result = Window.DefaultModalResult();
    LogDefault(WindowRecord(Window), rtl::ModalResultName(Result));
    return Result;
}

std::optional<QString> THeadlessInteraction::DoInput(const TInputRequest& Request) {
    // Accepts the proposed value unchanged, as if the user had confirmed it at once.
    // InputAnswerText masks it in the log for a password.
    LogDefault(InputRecord(Request), InputAnswerText(Request, Request.Value));
    return Request.Value;
}

int THeadlessInteraction::DoChoose(const TChoiceRequest& Request) {
    // Keeps the preselected item. When there is none the result is -1, which the log shows as
    // cancelled.
    LogDefault(ChoiceRecord(Request), ChoiceAnswerText(Request, Request.ItemIndex));
    return Request.ItemIndex;
}

std::optional<TFileSelection> THeadlessInteraction::DoSelectFiles(const TFileRequest& Request) {
    // There is no file to propose, so the caller sees the same result as from a cancelled dialog.
    // The folder prompt below does the same.
    LogDefault(FileRecord(Request), Cancelled);
    return std::nullopt;
}

std::optional<QString> THeadlessInteraction::DoSelectFolder(const TFolderRequest& Request) {
    LogDefault(FolderRecord(Request), Cancelled);
    return std::nullopt;
}

// ---- Records and script steps ---------------------------------------------------------------

QString TPromptRecord::ToString() const {
    // Gives for example "entrada [Pedido] Quantidade (1) -> 5". The part in parentheses goes when
    // Details is empty, and an unexpected prompt shows "(inesperada)" in place of its answer.
    QString S = rtl::PromptKindText(Kind) + QStringLiteral(" [") + Caption + QStringLiteral("] ") + Text;
    if (!Details.isEmpty()) {
        S += QStringLiteral(" (") + Details + QLatin1Char(')');
    }
    return S + QStringLiteral(" -> ") + (Expected ? Answer : QStringLiteral("(inesperada)"));
}

// Narrows the step to one message type. DoMessage is the prompt method that checks it; the others
// take the step without looking at it.
TScriptStep& TScriptStep::OfType(TMsgDlgType Type) {
    FType = Type;
    return *this;
}

// The answer setters share FAnswer, so the last one called decides. Whether the kind of answer
// suits the prompt is checked when the prompt arrives, not here.
TScriptStep& TScriptStep::Answer(TModalResult Result) {
    FAnswer = TAnswer::Result;
    FResult = Result;
    return *this;
}

TScriptStep& TScriptStep::Answer(const QString& Text) {
    FAnswer = TAnswer::Text;
    FText = Text;
    return *this;
}

// Counts from 0. The index is checked against the item count in DoChoose, since the items are not
// known yet.
TScriptStep& TScriptStep::AnswerIndex(int Index) {
    FAnswer = TAnswer::Index;
    FIndex = Index;
    return *this;
}

// A FilterIndex of 0 or less keeps the one in the request.
TScriptStep& TScriptStep::AnswerFiles(const QStringList& Files, int FilterIndex) {
    FAnswer = TAnswer::Files;
    FFiles = Files;
    FFilterIndex = FilterIndex;
    return *this;
}

// The result depends on the prompt: an empty optional for text, files and folders, -1 for a
// choice, mrCancel for a window, and for a message the button that CancelMessageResult picks.
TScriptStep& TScriptStep::Cancel() {
    FAnswer = TAnswer::Cancel;
    return *this;
}

// Differs from giving no answer just for a window with an action: here the window's default closes
// it when the action leaves it open, while without an answer that is a failure.
TScriptStep& TScriptStep::AnswerDefault() {
    FAnswer = TAnswer::Default;
    return *this;
}

// DoShowModal runs the action, between BeginModal and the end of the window; the other prompts
// ignore it.
TScriptStep& TScriptStep::Do(TWindowAction Action) {
    FAction = std::move(Action);
    return *this;
}

QString TScriptStep::Describe() const {
    QString S = rtl::PromptKindText(FKind);
    if (!FMatch.isEmpty()) {
        S += QStringLiteral(" \"") + FMatch + QLatin1Char('"');
    }
    if (FType) {
        S += QLatin1Char(' ') + rtl::GetEnumName(EnumInfoOf(*FType), *FType);
    }
    switch (FAnswer) {
        case TAnswer::Result:
            S += QStringLiteral(" -> ") + rtl::ModalResultName(FResult);
            break;
        case TAnswer::Text:
            // Describe feeds the problem texts, so a scripted password is masked here as well.
            S += QStringLiteral(" -> ") + (FKind == pkPassword ? Masked : FText);
            break;
        case TAnswer::Index:
            S += QStringLiteral(" -> #%1").arg(FIndex);
            break;
        case TAnswer::Files:
            S += QStringLiteral(" -> ") + FFiles.join(QStringLiteral("; "));
            break;
        case TAnswer::Cancel:
            S += QStringLiteral(" -> ") + Cancelled;
            break;
        // Without an answer of its own the step is described by its kind, match and type alone.
        case TAnswer::None:
        case TAnswer::Default:
            break;
    }
    return S;
}

// ---- TScriptedInteraction -------------------------------------------------------------------

TScriptStep& TScriptedInteraction::Expect(TPromptKind Kind, const QString& Match) {
    const std::lock_guard Lock(FMutex);
    // The reference is meant for chaining right away. Take moves the step out of the queue when
    // its prompt comes, and the reference must not be used after that, so finish the chain before
    // the prompt can arrive.
    TScriptStep& Step = FSteps.emplace_back();
    Step.FKind = Kind;
    Step.FMatch = Match;
    return Step;
}

std::vector<TPromptRecord> TScriptedInteraction::Records() const {
    // Returns a copy made under the lock, so the caller can walk through it while further prompts
    // are being recorded.
    const std::lock_guard Lock(FMutex);
    return FRecords;
}

std::vector<TFileRequest> TScriptedInteraction::FileRequests() const {
    const std::lock_guard Lock(FMutex);
    return FFileRequests;
}

QStringList TScriptedInteraction::Transcript() const {
    const std::lock_guard Lock(FMutex);
    QStringList Lines;
    for (const TPromptRecord& Record : FRecords) {
        Lines << Record.ToString();
    }
    return Lines;
}

int TScriptedInteraction::Remaining() const {
    const std::lock_guard Lock(FMutex);
    return static_cast<int>(FSteps.size());
}

// An empty result means that no problem was noted and no step is left. Otherwise there is one
// entry for each problem, in order of occurrence, then one for each step still waiting.
QString TScriptedInteraction::Verify() const {
    const std::lock_guard Lock(FMutex);
    QStringList Lines = FProblems;
    for (const TScriptStep& Step : FSteps) {
        Lines << QStringLiteral("Pergunta esperada não aconteceu: ") + Step.Describe();
    }
    return Lines.join(QLatin1Char('\n'));
}

QString TScriptedInteraction::ClipboardText() {
    const std::lock_guard Lock(FMutex);
    return FClipboard.Text;
}

void TScriptedInteraction::SetClipboardText(const QString& Text) {
    SetClipboardContent(TClipboardContent{Text, {}, {}});
}

TClipboardContent TScriptedInteraction::ClipboardContent() {
    const std::lock_guard Lock(FMutex);
    return FClipboard;
}

void TScriptedInteraction::SetClipboardContent(const TClipboardContent& Content) {
    {
        const std::lock_guard Lock(FMutex);
        FClipboard = Content;
    }
    rtl::NotifyClipboardChanged();
}

// Compares the prompt with the front step alone, so prompts must come in the order of the script.
// On a match it removes the step, appends the record and gives its position in Index for SetAnswer
// or Fail. On a mismatch it records the prompt as unexpected, notes the problem and throws.
TScriptStep TScriptedInteraction::Take(TPromptRecord Record, std::size_t& Index,
                                       const std::function<bool(const TScriptStep&)>& Fits) {
    std::unique_lock Lock(FMutex);
    if (!FSteps.empty()) {
        const TScriptStep& Next = FSteps.front();
        // An empty Fits accepts the step; it is asked last, once kind and text already match.
        if (Next.FKind == Record.Kind && ContainsMatch(Next.FMatch, Record) && (!Fits || Fits(Next))) {
            // Next refers to the element that pop_front destroys, so the step is moved out first
            // and Next is not used afterwards.
            TScriptStep Step = std::move(FSteps.front());
            FSteps.pop_front();
            // Read before the append: with 2 records present, the new one gets position 2.
            Index = FRecords.size();
            FRecords.push_back(std::move(Record));
            return Step;
        }
    }
    // Cleared before ToString, so that the problem text shows the prompt as unexpected.
    Record.Expected = false;
    QString Problem = QStringLiteral("Pergunta inesperada: ") + Record.ToString();
    Problem += FSteps.empty() ? QStringLiteral("; o roteiro acabou")
                              : QStringLiteral("; esperada: ") + FSteps.front().Describe();
    // The front step was not removed, so it stays in the queue: a later prompt can still match it,
    // and Verify lists it if none does.
    FRecords.push_back(std::move(Record));
    FProblems << Problem;
    Lock.unlock();
    throw EUnexpectedPrompt(Problem);
}

// Takes the position from Take and not the last record, because prompts raised by a window's
// action append their own records before the window's answer is known.
void TScriptedInteraction::SetAnswer(std::size_t Index, const QString& Answer) {
    const std::lock_guard Lock(FMutex);
    FRecords[Index].Answer = Answer;
}

// Ends by throwing, so the code after a call to it is not reached; the switches below count on
// that. The record is marked as failed first and the problem is kept for Verify, even if the
// caller swallows the exception.
void TScriptedInteraction::Fail(std::size_t Index, const QString& Problem) {
    {
        const std::lock_guard Lock(FMutex);
        FRecords[Index].Answer = QStringLiteral("(falha)");
        FProblems << Problem;
    }
    throw EInteractionError(Problem);
}

TModalResult TScriptedInteraction::DoMessage(const TMessageRequest& Request) {
    std::size_t Index = 0;
    // A step without a type fits any message; one set to mtError does not fit an mtWarning
    // message, which then counts as unexpected.
    const TScriptStep Step = Take(MessageRecord(Request), Index, [&Request](const TScriptStep& S) {
        return !S.FType || *S.FType == Request.Kind;
    });
    TModalResult Result = mrNone;
    switch (Step.FAnswer) {
        case TScriptStep::TAnswer::None:
        case TScriptStep::TAnswer::Default:
            Result = rtl::DefaultMessageResult(Request);
            break;
        case TScriptStep::TAnswer::Cancel:
            Result = rtl::CancelMessageResult(Request);
            break;
        case TScriptStep::TAnswer::Result: {
            bool Found = false;
            // Accepts a scripted result only if a button of the message gives it: mrYes fails for
            // a message that has just mbOK. The loop relies on mbYes and mbClose being the first
            // and last values of the enumeration.
            for (int B = mbYes; B <= mbClose; ++B) {
                const auto Button = static_cast<TMsgDlgBtn>(B);
                Found =
                    Found || (Request.Buttons.Contains(Button) && rtl::ModalResultOf(Button) == Step.FResult);
            }
            if (!Found) {
                Fail(Index,
                     QStringLiteral("A resposta %1 não é de nenhum botão da mensagem \"%2\" (%3)")
                         .arg(rtl::ModalResultName(Step.FResult), Request.Text, MessageDetails(Request)));
            }
            Result = Step.FResult;
            break;
        }
        // Text, index and file answers make no sense for a message.
        default:
            Fail(Index,
                 QStringLiteral("Resposta de roteiro inválida para a mensagem \"%1\"").arg(Request.Text));
    }
    SetAnswer(Index, rtl::ModalResultName(Result));
    return Result;
}

TModalResult TScriptedInteraction::DoShowModal(TModalWindow& Window) {
    std::size_t Index = 0;
    const TScriptStep Step = Take(WindowRecord(Window), Index);
    const QString Name = Window.ModalName();
    TModalResult Answer = mrNone;
    switch (Step.FAnswer) {
        case TScriptStep::TAnswer::None:
            // With an action and no answer, Answer stays mrNone: the action itself must close the
            // window, and the check after it fails if it did not.
            if (!Step.FAction) {
                Answer = Window.DefaultModalResult();
            }
            break;
        case TScriptStep::TAnswer::Default:
            Answer = Window.DefaultModalResult();
            break;
        case TScriptStep::TAnswer::Cancel:
            Answer = mrCancel;
            break;
        case TScriptStep::TAnswer::Result:
            Answer = Step.FResult;
            break;
        default:
            Fail(Index, QStringLiteral("Resposta de roteiro inválida para a janela %1").arg(Name));
    }

    // Comes after the switch, so a step whose answer does not suit a window fails before the
    // window is opened.
    Window.BeginModal();
    if (Step.FAction) {
        try {
            Step.FAction(Window);
        } catch (const EUnexpectedPrompt&) {
            // A prompt raised by the action did not fit the script. Take has already noted that
            // problem, so the exception goes on unchanged and is not noted a second time.
            Window.EndModal();
            throw;
        } catch (const std::exception& E) {
            // Other failures are noted with the window's name and reach the caller as
            // EInteractionError. The window is closed first, because Fail does not return.
            Window.EndModal();
            Fail(Index, QStringLiteral("A ação do roteiro falhou na janela %1: %2")
                            .arg(Name, QString::fromUtf8(E.what())));
        }
    }
    // A result set by the action wins over the step's answer: if the action set mrOk and the step
    // says mrCancel, the window returns mrOk.
    if (Window.ModalResult() == mrNone) {
        if (Answer == mrNone) {
            Window.EndModal();
            Fail(Index, QStringLiteral("A janela %1 continua aberta depois da ação do roteiro").arg(Name));
        }
        Window.SetModalResult(Answer);
    }
    const TModalResult Result = Window.ModalResult();
    Window.EndModal();
    // Still mrNone although an answer was set: the window did not take it, and this is reported
    // instead of being returned as a result.
    if (Result == mrNone) {
        Fail(Index, QStringLiteral("A janela %1 não fechou com %2").arg(Name, rtl::ModalResultName(Answer)));
    }
    SetAnswer(Index, rtl::ModalResultName(Result));
    return Result;
}

std::optional<QString> TScriptedInteraction::DoInput(const TInputRequest& Request) {
    std::size_t Index = 0;
    const TScriptStep Step = Take(InputRecord(Request), Index);
    std::optional<QString> Result;
    switch (Step.FAnswer) {
        // Confirms the proposed value, as the headless service does.
        case TScriptStep::TAnswer::None:
        case TScriptStep::TAnswer::Default:
            Result = Request.Value;
            break;
        case TScriptStep::TAnswer::Text:
            Result = Step.FText;
            break;
        // Result stays empty, which the caller sees as a cancelled prompt.
        case TScriptStep::TAnswer::Cancel:
            break;
        default:
            Fail(Index, QStringLiteral("Resposta de roteiro inválida para \"%1\"").arg(Request.Prompt));
    }
    // Goes through InputAnswerText, so a scripted password is masked in the record while the
    // caller gets the real text.
    SetAnswer(Index, InputAnswerText(Request, Result));
    return Result;
}

int TScriptedInteraction::DoChoose(const TChoiceRequest& Request) {
    std::size_t Index = 0;
    const TScriptStep Step = Take(ChoiceRecord(Request), Index);
    int Result = -1;
    switch (Step.FAnswer) {
        case TScriptStep::TAnswer::None:
        case TScriptStep::TAnswer::Default:
            // May be -1 when nothing was preselected; the caller then gets the same result as from
            // Cancel.
            Result = Request.ItemIndex;
            break;
        case TScriptStep::TAnswer::Index:
            // With 3 items, 0 to 2 are accepted; -1 and 3 fail. A script cancels with Cancel, not
            // with a negative index.
            if (Step.FIndex < 0 || Step.FIndex >= Request.Items.size()) {
                Fail(Index, QStringLiteral("A escolha #%1 não existe em \"%2\"")
                                .arg(Step.FIndex)
                                .arg(Request.Prompt));
            }
            Result = Step.FIndex;
            break;
        case TScriptStep::TAnswer::Text:
            // Needs the exact text of the item, letter case included, unlike the match on the
            // prompt. Of equal items the first one is chosen.
            Result = static_cast<int>(Request.Items.indexOf(Step.FText));
            if (Result < 0) {
                Fail(Index,
                     QStringLiteral("A escolha \"%1\" não existe em \"%2\"").arg(Step.FText, Request.Prompt));
            }
            break;
        case TScriptStep::TAnswer::Cancel:
            break;
        default:
            Fail(Index, QStringLiteral("Resposta de roteiro inválida para \"%1\"").arg(Request.Prompt));
    }
    SetAnswer(Index, ChoiceAnswerText(Request, Result));
    return Result;
}

std::optional<TFileSelection> TScriptedInteraction::DoSelectFiles(const TFileRequest& Request) {
    {
        const std::lock_guard Lock(FMutex);
        // Kept before the script is consulted, so the request of an unexpected dialog is stored
        // too. The lock has its own block because Take locks FMutex again.
        FFileRequests.push_back(Request);
    }
    std::size_t Index = 0;
    const TScriptStep Step = Take(FileRecord(Request), Index);
    std::optional<TFileSelection> Result;
    switch (Step.FAnswer) {
        // A file dialog has no default answer, so a step without an answer counts as cancelled.
        case TScriptStep::TAnswer::None:
        case TScriptStep::TAnswer::Default:
        case TScriptStep::TAnswer::Cancel:
            break;
        case TScriptStep::TAnswer::Text:
            Result = TFileSelection{{Step.FText}, Request.FilterIndex};
            break;
        case TScriptStep::TAnswer::Files:
            // One file is accepted by any dialog, two or more need MultiSelect, which SelectFiles
            // turns off for saving. An empty list is refused; Cancel stands for choosing nothing.
            if (Step.FFiles.isEmpty() || (Step.FFiles.size() > 1 && !Request.MultiSelect)) {
                Fail(Index, QStringLiteral("O diálogo \"%1\" não aceita %2 arquivos")
                                .arg(Request.Title)
                                .arg(Step.FFiles.size()));
            }
            // A filter index from the step counts when it is above 0; otherwise the one in the
            // request is kept.
            Result =
                TFileSelection{Step.FFiles, Step.FFilterIndex > 0 ? Step.FFilterIndex : Request.FilterIndex};
            break;
        default:
            Fail(Index,
                 QStringLiteral("Resposta de roteiro inválida para o diálogo \"%1\"").arg(Request.Title));
    }
    if (Result && Request.Save) {  // recorded as the dialog would give it
        for (QString& File : Result->Files) {
            File = rtl::ApplyDefaultExt(File, Request.DefaultExt);
        }
    }
    SetAnswer(Index, FilesAnswerText(Result));
    return Result;
}

std::optional<QString> TScriptedInteraction::DoSelectFolder(const TFolderRequest& Request) {
    std::size_t Index = 0;
    const TScriptStep Step = Take(FolderRecord(Request), Index);
    std::optional<QString> Result;
    switch (Step.FAnswer) {
        // As with files, there is no default: the proposed InitialDir is not taken as an answer.
        case TScriptStep::TAnswer::None:
        case TScriptStep::TAnswer::Default:
        case TScriptStep::TAnswer::Cancel:
            break;
        case TScriptStep::TAnswer::Text:
            Result = Step.FText;
            break;
        default:
            Fail(Index,
                 QStringLiteral("Resposta de roteiro inválida para o diálogo \"%1\"").arg(Request.Caption));
    }
    SetAnswer(Index, Result ? *Result : Cancelled);
    return Result;
}

// ---- Free routines --------------------------------------------------------------------------

namespace rtl {

TUserInteraction& Interaction() {
    // Loaded once into a local, so the test and the use see the same pointer even if another
    // thread installs a service in between.
    TUserInteraction* const Service = CurrentService.load();
    return Service != nullptr ? *Service : BuiltInService();
}

// Gives back the service that was in force, so a caller can put it back later. nullptr returns to
// the built-in one. Neither service is deleted here.
TUserInteraction* SetInteraction(TUserInteraction* Service) {
    TUserInteraction* const Previous = CurrentService.exchange(Service);
    return Previous;
}

bool InteractionInstalled() {
    return CurrentService.load() != nullptr;
}

namespace {
struct TClipboardListeners {
    std::mutex Mutex;
    std::vector<std::pair<int, std::function<void()>>> List;
    // Last id given out: the first listener gets 1, and removing a listener does not free its id
    // for the next one.
    int Next = 0;
};

TClipboardListeners& ClipboardListeners() {
    static TClipboardListeners L;
    return L;
}
}  // namespace

int AddClipboardListener(std::function<void()> Listener) {
    TClipboardListeners& L = ClipboardListeners();
    const std::lock_guard Lock(L.Mutex);
    L.List.emplace_back(++L.Next, std::move(Listener));
    return L.Next;
}

void RemoveClipboardListener(int Id) {
    TClipboardListeners& L = ClipboardListeners();
    const std::lock_guard Lock(L.Mutex);
    // An unknown id, or one already removed, changes nothing.
    std::erase_if(L.List, [Id](const auto& E) { return E.first == Id; });
}

// Walks over a copy without holding the lock while a listener runs, so listeners may add and
// remove listeners. One added during the round is first called at the next change.
void NotifyClipboardChanged() {
    TClipboardListeners& L = ClipboardListeners();
    std::vector<std::pair<int, std::function<void()>>> Copia;
    {
        const std::lock_guard Lock(L.Mutex);
        Copia = L.List;
    }
    // A listener may remove itself or another one: each is called only while still listed.
    for (const auto& [Id, Listener] : Copia) {
        // Looked up anew before each call: if the first listener removes the second, the second is
        // still in the copy but is skipped.
        bool Vivo = false;
        {
            const std::lock_guard Lock(L.Mutex);
            const auto Procurado = Id;  // clang 14 cannot capture a structured binding
            Vivo = std::any_of(L.List.begin(), L.List.end(), [Procurado](const auto& E) { return E.first == Procurado; });
        }
        // An empty function is passed over, as calling it would throw std::bad_function_call.
        if (Vivo && Listener) {
            Listener();
        }
    }
}

TInteractionLog SetInteractionLog(TInteractionLog Sink) {
    TLogState& State = LogState();
    const std::lock_guard Lock(State.Mutex);
    // After the swap, Sink holds the previous sink, which the caller can install again later. An
    // empty one sends the lines to stderr.
    std::swap(State.Sink, Sink);
    return Sink;
}

void LogInteraction(const QString& Line) {
    TLogState& State = LogState();
    // Held while the sink runs, so lines from several threads arrive one at a time. The mutex is
    // not recursive: a sink must not call LogInteraction or SetInteractionLog.
    const std::lock_guard Lock(State.Mutex);
    if (State.Sink) {
        State.Sink(Line);
    } else {
        std::fprintf(stderr, "%s\n", Line.toUtf8().constData());
    }
}

QString ApplicationTitle() {
    TTitleState& State = TitleState();
    const std::lock_guard Lock(State.Mutex);
    return State.Title ? *State.Title : QCoreApplication::applicationName();
}

void SetApplicationTitle(const QString& Title) {
    TTitleState& State = TitleState();
    const std::lock_guard Lock(State.Mutex);
    State.Title = Title;
}

// The switch has no default case, so a compiler can warn when a new button has no result. A value
// outside the enumeration gives mrNone.
TModalResult ModalResultOf(TMsgDlgBtn Button) {
    switch (Button) {
        case mbYes:
            return mrYes;
        case mbNo:
            return mrNo;
        case mbOK:
            return mrOk;
        case mbCancel:
            return mrCancel;
        case mbAbort:
            return mrAbort;
        case mbRetry:
            return mrRetry;
        case mbIgnore:
            return mrIgnore;
        case mbAll:
            return mrAll;
        case mbNoToAll:
            return mrNoToAll;
        case mbYesToAll:
            return mrYesToAll;
        case mbHelp:
            return mrHelp;
        case mbClose:
            return mrClose;
    }
    return mrNone;
}

QString ModalResultName(TModalResult Result) {
    // The position in the table is the numeric value of the result, so the order must follow the
    // mr... constants. 2 gives "mrCancel"; a value past the table, such as 100, is given as its
    // number.
    static const char* const Names[] = {"mrNone",     "mrOk",       "mrCancel", "mrAbort",   "mrRetry",
                                        "mrIgnore",   "mrYes",      "mrNo",     "mrClose",   "mrHelp",
                                        "mrTryAgain", "mrContinue", "mrAll",    "mrNoToAll", "mrYesToAll"};
    if (Result >= 0 && Result < static_cast<int>(std::size(Names))) {
        return QString::fromLatin1(Names[Result]);
    }
    return QString::number(Result);
}

QString MsgDlgCaption(TMsgDlgType Kind) {
    switch (Kind) {
        case mtWarning:
            return QStringLiteral("Aviso");
        case mtError:
            return QStringLiteral("Erro");
        case mtInformation:
            return QStringLiteral("Informação");
        case mtConfirmation:
            return QStringLiteral("Confirmação");
        // A custom message has no caption of its own and takes the application title, as does a
        // value outside the enumeration.
        case mtCustom:
            break;
    }
    return ApplicationTitle();
}

// {mbNo, mbYes} gives mbYes. When none of the three preferred buttons is present, the button with
// the lowest enumeration value is taken, and an empty set gives mbOK.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons Buttons) {
    for (const TMsgDlgBtn Preferred : {mbOK, mbYes, mbRetry}) {
        if (Buttons.Contains(Preferred)) {
            return Preferred;
        }
    }
    for (int B = mbYes; B <= mbClose; ++B) {
        if (Buttons.Contains(static_cast<TMsgDlgBtn>(B))) {
            return static_cast<TMsgDlgBtn>(B);
        }
    }
    return mbOK;
}

TModalResult DefaultMessageResult(const TMessageRequest& Request) {
    // A default button that is set is used without checking that it is shown; Message has seen to
    // that for requests that pass through it.
    return ModalResultOf(Request.DefaultButton.value_or(DefaultButtonOf(Request.Buttons)));
}

// Picks the button closest to a refusal: {mbYes, mbNo} gives mrNo and {mbOK} alone gives mrOk.
// With {mbAbort, mbRetry} the result is mrCancel, although no such button is shown.
TModalResult CancelMessageResult(const TMessageRequest& Request) {
    for (const TMsgDlgBtn Button : {mbCancel, mbNo, mbOK}) {
        if (Request.Buttons.Contains(Button)) {
            return ModalResultOf(Button);
        }
    }
    return mrCancel;
}

QString PromptKindText(TPromptKind Kind) {
    switch (Kind) {
        case pkMessage:
            return QStringLiteral("mensagem");
        case pkModal:
            return QStringLiteral("janela");
        case pkInput:
            return QStringLiteral("entrada");
        case pkPassword:
            return QStringLiteral("senha");
        case pkChoice:
            return QStringLiteral("escolha");
        case pkOpenFile:
            return QStringLiteral("abrir arquivo");
        case pkSaveFile:
            return QStringLiteral("salvar arquivo");
        case pkFolder:
            return QStringLiteral("pasta");
    }
    return QString();
}

QList<TFileFilter> ParseFileFilter(const QString& Filter) {
    QList<TFileFilter> Result;
    if (Filter.isEmpty()) {
        return Result;
    }
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        TFileFilter Item;
        Item.Description = Parts[I];
        for (const QString& Mask : Parts[I + 1].split(QLatin1Char(';'))) {
            const QString Trimmed = Mask.trimmed();
            if (!Trimmed.isEmpty()) {
                Item.Masks << Trimmed;
            }
        }
        Result << Item;
    }
    return Result;
}

QStringList QtNameFilters(const QString& Filter) {
    QStringList Result;
    for (const TFileFilter& Item : ParseFileFilter(Filter)) {
        QStringList Masks;
        for (const QString& Mask : Item.Masks) {
            Masks << (Mask == QLatin1String("*.*") ? QStringLiteral("*") : Mask);
        }
        if (Masks.isEmpty()) {
            Masks << QStringLiteral("*");
        }
        Result << Item.Description + QStringLiteral(" (") + Masks.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return Result;
}

// DefaultExt comes without its dot. With "txt", "pedido" becomes "pedido.txt" and "pedido.csv"
// stays as it is.
QString ApplyDefaultExt(const QString& FileName, const QString& DefaultExt) {
    if (FileName.isEmpty() || DefaultExt.isEmpty()) {
        return FileName;
    }
    // Looks at the last path part alone, so a dot in a folder does not count: "/tmp/v1.2/pedido"
    // still gets the extension. Without a "/", lastIndexOf gives -1 and the whole string is the
    // name.
    const QString Name = FileName.mid(FileName.lastIndexOf(QLatin1Char('/')) + 1);
    // A path that ends in "/" names no file and is left alone.
    if (Name.isEmpty() || Name.contains(QLatin1Char('.'))) {
        return FileName;
    }
    return FileName + QLatin1Char('.') + DefaultExt;
}

// Sets neither caption nor default button; Message derives them from the type and the buttons.
TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    TMessageRequest Request;
    Request.Kind = DlgType;
    Request.Text = Msg;
    Request.Buttons = Buttons;
    Request.HelpContext = HelpCtx;
    return Interaction().Message(Request);
}

TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                        TMsgDlgBtn DefaultButton) {
    TMessageRequest Request;
    Request.Kind = DlgType;
    Request.Text = Msg;
    Request.Buttons = Buttons;
    // A button that is not in Buttons is replaced by Message, so the call does not fail for it.
    Request.DefaultButton = DefaultButton;
    Request.HelpContext = HelpCtx;
    return Interaction().Message(Request);
}

// The result is dropped, so the caller learns nothing of how the message was closed.
void ShowMessage(const QString& Msg) {
    TMessageRequest Request;
    Request.Kind = mtCustom;
    Request.Caption = ApplicationTitle();
    Request.Text = Msg;
    Interaction().Message(Request);
}

// Value goes in as the proposed text and is changed only when the prompt is confirmed; after a
// cancel it still holds what the caller passed.
bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) {
    const std::optional<QString> Answer = Interaction().Input({Caption, Prompt, Value, false});
    if (Answer) {
        Value = *Answer;
    }
    return Answer.has_value();
}

bool PasswordQuery(const QString& Caption, const QString& Prompt, QString& Value) {
    // The last field marks a password, which selects the pkPassword kind and the masking in logs
    // and records.
    const std::optional<QString> Answer = Interaction().Input({Caption, Prompt, Value, true});
    if (Answer) {
        Value = *Answer;
    }
    return Answer.has_value();
}

// A cancel and a confirmed, unchanged text both give Default; use InputQuery where the caller must
// tell them apart.
QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default) {
    QString Value = Default;
    return InputQuery(Caption, Prompt, Value) ? Value : Default;
}

TModalResult ShowModal(TModalWindow& Window) {
    return Interaction().ShowModal(Window);
}

}  // namespace rtl
