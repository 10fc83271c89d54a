#pragma once
// The user-interaction service. Every message box, question, modal window, input or password
// box, choice from a list, file or folder dialog, and the clipboard, go through the one service
// installed for the process:
//
//   if (MessageDlg("Deseja salvar?", mtConfirmation, mbYesNo) == mrYes) ...
//   rtl::Interaction().ShowModal(Window);
//
// The desktop implementation (platform/widgets/DesktopInteraction.h) shows Qt dialogs. Until one
// is installed, and whenever there is no display, prompts get their default answer and a line
// in the interaction log, so that nothing blocks. Tests install a TScriptedInteraction: a script
// of the prompts they expect, with answers, that records every prompt and fails on the
// unexpected ones.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class QWidget;

TARNEX_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
TARNEX_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
            mbHelp, mbClose)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The platform's modal results.
using TModalResult = Integer;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrClose = 8;
inline constexpr TModalResult mrHelp = 9;
inline constexpr TModalResult mrTryAgain = 10;
inline constexpr TModalResult mrContinue = 11;
inline constexpr TModalResult mrAll = 12;
inline constexpr TModalResult mrNoToAll = 13;
inline constexpr TModalResult mrYesToAll = 14;

// What a prompt is, as recorded and scripted.
TARNEX_ENUM(TPromptKind, pkMessage, pkModal, pkInput, pkPassword, pkChoice, pkOpenFile, pkSaveFile, pkFolder)

// Raised by TScriptedInteraction for a prompt its script does not expect.
TARNEX_DECLARE_EXCEPTION(EUnexpectedPrompt, Exception)
// A script step that cannot be carried out (a button that is not there, say).
TARNEX_DECLARE_EXCEPTION(EInteractionError, Exception)

struct TMessageRequest {
    TMsgDlgType Kind = mtInformation;
    QString Caption;  // empty: the kind's caption ("Aviso", "Erro", ...; the application title for mtCustom)
    QString Text;
    TMsgDlgButtons Buttons{mbOK};  // empty: OK
    // Absent, or not among Buttons: OK, else Yes, else Retry, else the first button, like the platform.
    std::optional<TMsgDlgBtn> DefaultButton;
    int TimeoutMs = 0;  // > 0: the default button answers after that many milliseconds
    int HelpContext = 0;
};

struct TInputRequest {
    QString Caption;
    QString Prompt;
    QString Value;          // the text the box starts with
    bool Password = false;  // masked while typed, and never recorded or logged in the clear
};

struct TChoiceRequest {
    QString Caption;
    QString Prompt;
    QStringList Items;
    int ItemIndex = 0;  // the item selected at first (-1: none)
};

// An open or save dialog, with the platform's filter strings: "Relatórios|*.nhz|Todos|*.*".
struct TFileRequest {
    bool Save = false;
    QString Title;
    QString Filter;
    int FilterIndex = 1;  // 1-based; out of range: the first filter
    QString DefaultExt;   // without the dot; added to a saved name that has no extension
    QString InitialDir;
    QString FileName;
    bool MultiSelect = false;      // open dialogs only
    bool OverwritePrompt = false;  // save dialogs: ask before replacing a file
    // Save dialogs: tell whether the chosen name ends otherwise than in DefaultExt
    // (TFileSelection::ExtensionDifferent).
    bool ReportExtensionDifferent = false;
    bool PathMustExist = false;  // the chosen file's folder must exist
};

struct TFileSelection {
    QStringList Files;
    int FilterIndex = 1;
    // With ReportExtensionDifferent: the first file's extension is not DefaultExt (case ignored).
    bool ExtensionDifferent = false;
    QString FileName() const { return Files.isEmpty() ? QString() : Files.first(); }
};

struct TFolderRequest {
    QString Caption;
    QString InitialDir;
};

// One "Description|*.a;*.b" pair of a filter string.
struct TFileFilter {
    QString Description;
    QStringList Masks;
};

// The forms a clipboard holds: its text, RTF ("text/rtf") and a picture (PNG bytes); an empty
// member is a form it does not hold.
struct TClipboardContent {
    QString Text;
    QByteArray Rtf;
    QByteArray Picture;
    bool IsEmpty() const { return Text.isEmpty() && Rtf.isEmpty() && Picture.isEmpty(); }
};

// A window that runs modally through the service; forms implement it, and a QDialog gets it from
// TModalDialog (platform/widgets/DesktopInteraction.h). The desktop runs ExecModal; a script
// opens the window with BeginModal, lets its step act on it, and closes it with EndModal.
class TModalWindow {
public:
    virtual ~TModalWindow();

    // The name (a form's component name) and caption that are recorded and that scripts match.
    virtual QString ModalName() const = 0;
    virtual QString ModalCaption() const = 0;
    // Shows the window and runs until it closes; its modal result (never mrNone).
    virtual TModalResult ExecModal() = 0;
    // Shows the window without a loop of its own, with ModalResult mrNone.
    virtual void BeginModal() = 0;
    // Hides the window after BeginModal.
    virtual void EndModal() = 0;
    // mrNone while the window is open; the result it closed with afterwards.
    virtual TModalResult ModalResult() const = 0;
    // Closes the window with Value (mrNone does nothing).
    virtual void SetModalResult(TModalResult Value) = 0;
    // The answer when nobody can answer (no display, no script): mrCancel unless overridden.
    virtual TModalResult DefaultModalResult() const;
    // The window's widget, for script steps in the visual part; nullptr when there is none.
    virtual QWidget* ModalWidget() const = 0;
};

// The service. The public calls complete the request (captions, default button, filter index)
// and hand it to the implementation.
class TUserInteraction {
public:
    TUserInteraction() = default;
    TUserInteraction(const TUserInteraction&) = delete;
    TUserInteraction& operator=(const TUserInteraction&) = delete;
    virtual ~TUserInteraction();

    // The modal result of the button chosen.
    TModalResult Message(TMessageRequest Request);
    TModalResult ShowModal(TModalWindow& Window);
    // The text entered; nullopt when cancelled.
    std::optional<QString> Input(const TInputRequest& Request);
    // The index chosen; -1 when cancelled.
    int Choose(TChoiceRequest Request);
    // The files chosen (one unless MultiSelect) and the filter in use; nullopt when cancelled.
    std::optional<TFileSelection> SelectFiles(TFileRequest Request);
    // The folder chosen; nullopt when cancelled.
    std::optional<QString> SelectFolder(const TFolderRequest& Request);

    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString& Text) = 0;
    // Every form the clipboard holds; the base: the text alone.
    virtual TClipboardContent ClipboardContent();
    // Replaces the clipboard with the forms given; the base: the text alone.
    virtual void SetClipboardContent(const TClipboardContent& Content);

    // The primary screen's size in pixels; 0 x 0 where there is no screen (as here).
    virtual QSize ScreenSize();
    // The whole primary screen as JPEG bytes at Quality (1 to 100); empty where there is no
    // screen (as here).
    virtual QByteArray ScreenImageJpeg(int Quality);

protected:
    // Requests arrive completed: Caption set, Buttons not empty, DefaultButton among Buttons,
    // ItemIndex within the items or -1, FilterIndex within the filters (1 when there are none).
    virtual TModalResult DoMessage(const TMessageRequest& Request) = 0;
    virtual TModalResult DoShowModal(TModalWindow& Window) = 0;
    virtual std::optional<QString> DoInput(const TInputRequest& Request) = 0;
    virtual int DoChoose(const TChoiceRequest& Request) = 0;
    virtual std::optional<TFileSelection> DoSelectFiles(const TFileRequest& Request) = 0;
    virtual std::optional<QString> DoSelectFolder(const TFolderRequest& Request) = 0;
};

// Answers every prompt with its default and writes one line per prompt to the interaction log
// (passwords masked). Defaults: a message its default button; a modal window its
// DefaultModalResult; an input or password box its starting text; a choice its starting item
// (cancelled when none); file and folder dialogs are cancelled. The clipboard is a text in memory.
class THeadlessInteraction : public TUserInteraction {
public:
    QString ClipboardText() override;
    void SetClipboardText(const QString& Text) override;
    TClipboardContent ClipboardContent() override;
    void SetClipboardContent(const TClipboardContent& Content) override;

protected:
    TModalResult DoMessage(const TMessageRequest& Request) override;
    TModalResult DoShowModal(TModalWindow& Window) override;
    std::optional<QString> DoInput(const TInputRequest& Request) override;
    int DoChoose(const TChoiceRequest& Request) override;
    std::optional<TFileSelection> DoSelectFiles(const TFileRequest& Request) override;
    std::optional<QString> DoSelectFolder(const TFolderRequest& Request) override;

private:
    std::mutex FMutex;
    TClipboardContent FClipboard;
};

// One prompt as a script saw it. Passwords are recorded as "****".
struct TPromptRecord {
    TPromptKind Kind = pkMessage;
    QString Caption;  // message caption, window caption, dialog title
    QString Text;     // message text, prompt, window name
    QString Details;  // message type and buttons, list items, file filter
    QString Answer;   // "mrYes", the text entered, the files chosen, "(cancelado)"
    bool Expected = true;
    // "mensagem [Confirmação] Deseja salvar? (mtConfirmation mbYes,mbNo) -> mrYes"
    QString ToString() const;
};

// One expected prompt and its answer. Without an answer a step gives the prompt's default.
class TScriptStep {
public:
    using TWindowAction = std::function<void(TModalWindow& Window)>;

    // Messages only: the message type must be Type.
    TScriptStep& OfType(TMsgDlgType Type);
    // Messages (a result of one of its buttons) and modal windows.
    TScriptStep& Answer(TModalResult Result);
    // Input and password boxes, folders, file dialogs (one file), choices (the item's text).
    TScriptStep& Answer(const QString& Text);
    TScriptStep& AnswerIndex(int Index);
    // File dialogs; FilterIndex 0 keeps the request's.
    TScriptStep& AnswerFiles(const QStringList& Files, int FilterIndex = 0);
    // Cancels: mrCancel for a window, the Esc button for a message (Cancel, else No, else OK).
    TScriptStep& Cancel();
    // The answer the prompt would get without anybody (as THeadlessInteraction gives it).
    TScriptStep& AnswerDefault();
    // Modal windows: acts on the open window (click, type, let timers run, close). If the window
    // is still open afterwards it closes with the step's Answer; without one that is a fault.
    TScriptStep& Do(TWindowAction Action);

    QString Describe() const;

private:
    friend class TScriptedInteraction;
    enum class TAnswer { None, Default, Result, Text, Index, Files, Cancel };

    TPromptKind FKind = pkMessage;
    QString FMatch;
    std::optional<TMsgDlgType> FType;
    TAnswer FAnswer = TAnswer::None;
    TModalResult FResult = mrNone;
    QString FText;
    int FIndex = -1;
    QStringList FFiles;
    int FFilterIndex = 0;
    TWindowAction FAction;
};

// The test implementation: prompts must come in the order of the script. A step matches the next
// prompt of its kind whose caption or text contains the step's match text (ignoring case; an
// empty match takes any). A prompt that does not match the next step is recorded, noted as a
// fault and raises EUnexpectedPrompt with its text, so it fails the test even when the code
// under test catches the exception: Verify() reports it. The clipboard is a text in memory.
class TScriptedInteraction : public TUserInteraction {
public:
    TScriptStep& Expect(TPromptKind Kind, const QString& Match = QString());
    TScriptStep& ExpectMessage(const QString& Match = QString()) { return Expect(pkMessage, Match); }
    TScriptStep& ExpectModal(const QString& Match = QString()) { return Expect(pkModal, Match); }
    TScriptStep& ExpectInput(const QString& Match = QString()) { return Expect(pkInput, Match); }
    TScriptStep& ExpectPassword(const QString& Match = QString()) { return Expect(pkPassword, Match); }
    TScriptStep& ExpectChoice(const QString& Match = QString()) { return Expect(pkChoice, Match); }
    TScriptStep& ExpectOpenFile(const QString& Match = QString()) { return Expect(pkOpenFile, Match); }
    TScriptStep& ExpectSaveFile(const QString& Match = QString()) { return Expect(pkSaveFile, Match); }
    TScriptStep& ExpectFolder(const QString& Match = QString()) { return Expect(pkFolder, Match); }

    // Every prompt so far, in order (nested prompts of a window's step after the window).
    std::vector<TPromptRecord> Records() const;
    // Every file request so far, as the dialog got it (filter index and extension completed).
    std::vector<TFileRequest> FileRequests() const;
    // The records' ToString, one per prompt.
    QStringList Transcript() const;
    // Steps not used yet.
    int Remaining() const;
    // Empty when every step was used and no prompt was unexpected; otherwise one line per fault.
    QString Verify() const;

    QString ClipboardText() override;
    void SetClipboardText(const QString& Text) override;
    TClipboardContent ClipboardContent() override;
    void SetClipboardContent(const TClipboardContent& Content) override;

protected:
    TModalResult DoMessage(const TMessageRequest& Request) override;
    TModalResult DoShowModal(TModalWindow& Window) override;
    std::optional<QString> DoInput(const TInputRequest& Request) override;
    int DoChoose(const TChoiceRequest& Request) override;
    std::optional<TFileSelection> DoSelectFiles(const TFileRequest& Request) override;
    std::optional<QString> DoSelectFolder(const TFolderRequest& Request) override;

private:
    // Takes the step for Record, or records the prompt as unexpected and raises.
    TScriptStep Take(TPromptRecord Record, std::size_t& Index,
                     const std::function<bool(const TScriptStep&)>& Fits = {});
    void SetAnswer(std::size_t Index, const QString& Answer);
    [[noreturn]] void Fail(std::size_t Index, const QString& Problem);

    mutable std::mutex FMutex;
    std::deque<TScriptStep> FSteps;
    std::vector<TPromptRecord> FRecords;
    std::vector<TFileRequest> FFileRequests;
    QStringList FProblems;
    TClipboardContent FClipboard;
};

namespace rtl {
// The service in use, and the installation of another (nullptr: the built-in headless one).
// SetInteraction returns the previous service; the caller keeps ownership of both.
TUserInteraction& Interaction();
TUserInteraction* SetInteraction(TUserInteraction* Service);
// Whether a service was installed (the built-in headless one answers otherwise).
bool InteractionInstalled();

// Installs a service for a scope and puts the previous one back.
class TInteractionGuard {
public:
    explicit TInteractionGuard(TUserInteraction& Service) : FPrevious(SetInteraction(&Service)) {}
    ~TInteractionGuard() { SetInteraction(FPrevious); }
    TInteractionGuard(const TInteractionGuard&) = delete;
    TInteractionGuard& operator=(const TInteractionGuard&) = delete;

private:
    TUserInteraction* FPrevious;
};

// Watchers of the clipboard, whoever changes it (the services call NotifyClipboardChanged after
// a change; the desktop one also for changes by other programs). Called on the thread that made
// the change; a listener added returns its number for RemoveClipboardListener.
int AddClipboardListener(std::function<void()> Listener);
void RemoveClipboardListener(int Id);
void NotifyClipboardChanged();

// Where prompts answered without anybody are logged: standard error unless a sink is set.
// Returns the previous sink (empty: standard error).
using TInteractionLog = std::function<void(const QString& Line)>;
TInteractionLog SetInteractionLog(TInteractionLog Sink);
void LogInteraction(const QString& Line);

// The application's title (Application.Title), used as the caption of mtCustom messages and
// ShowMessage; the application name until set.
QString ApplicationTitle();
void SetApplicationTitle(const QString& Title);

TModalResult ModalResultOf(TMsgDlgBtn Button);  // mbHelp gives mrHelp
// "mrOk", ...; other values as their number.
QString ModalResultName(TModalResult Result);
// "Aviso", "Erro", "Informação", "Confirmação"; the application title for mtCustom.
QString MsgDlgCaption(TMsgDlgType Kind);
// The platform's default button of a message box with Buttons: OK, else Yes, else Retry, else
// the first.
TMsgDlgBtn DefaultButtonOf(TMsgDlgButtons Buttons);
// The answers of a completed request: its default button's, and Esc's (the Cancel button's,
// else No's, else OK's; mrCancel, as closed by its title bar, when it has none of them).
TModalResult DefaultMessageResult(const TMessageRequest& Request);
TModalResult CancelMessageResult(const TMessageRequest& Request);
// How a prompt kind is written in records and logs ("mensagem", "senha", ...).
QString PromptKindText(TPromptKind Kind);

// The pairs of a filter string; a description without masks at the end is dropped, and masks
// are split at ";".
QList<TFileFilter> ParseFileFilter(const QString& Filter);
// Qt name filters: "Relatórios (*.nhz)", with the platform's "*.*" as "*".
QStringList QtNameFilters(const QString& Filter);
// FileName with "." + DefaultExt when its name has no extension and DefaultExt is not empty.
QString ApplyDefaultExt(const QString& FileName, const QString& DefaultExt);

// The platform's dialog routines, through Interaction().
TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx = 0);
TModalResult MessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                        TMsgDlgBtn DefaultButton);
// An OK box captioned with the application title.
void ShowMessage(const QString& Msg);
// Value is the starting text and receives the one entered; false when cancelled (Value unchanged).
bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value);
bool PasswordQuery(const QString& Caption, const QString& Prompt, QString& Value);
// The text entered, or Default when cancelled.
QString InputBox(const QString& Caption, const QString& Prompt, const QString& Default);
TModalResult ShowModal(TModalWindow& Window);
}  // namespace rtl

using rtl::InputBox;
using rtl::InputQuery;
using rtl::MessageDlg;
using rtl::ShowMessage;
