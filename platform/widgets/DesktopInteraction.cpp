/*
 * Answers a program's prompts with Qt dialogs, or passes them to a headless object when no dialogs
 * may be shown. Each prompt method asks ShowsDialogs first, then builds and runs its dialog
 * through OnGuiThread, so a worker thread blocks until the answer is back. Clipboard and screen
 * calls test only for a QGuiApplication and ignore the display mode. TModalDialog turns QDialog
 * codes into modal results, and TLiveWindow sends clicks and keys to such a window between
 * BeginModal and EndModal. The free routines judge from the environment or the running application
 * whether windows can be seen.
 */
#include "platform/widgets/DesktopInteraction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QListWidget>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <type_traits>

namespace {

// Runs Fn on the GUI thread, waiting for it; exceptions come back to the caller.
template <class F>
auto OnGuiThread(F&& Fn) -> decltype(Fn()) {
    using R = decltype(Fn());
    // Fn is called directly when there is no application or the caller already is on its thread. A
    // blocking queued call to one's own thread would wait for itself and deadlock.
    QCoreApplication* const App = QCoreApplication::instance();
    if (App == nullptr || QThread::currentThread() == App->thread()) {
        return Fn();
    }
    // An exception must not travel through Qt's event loop, so the GUI thread stores it here and
    // the waiting thread throws it again. The lambdas can capture by reference because this frame
    // stays blocked until they have run.
    std::exception_ptr Error;
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(
            App,
            [&] {
                try {
                    Fn();
                } catch (...) {
                    Error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (Error) {
            std::rethrow_exception(Error);
        }
    } else {
        // The optional lets R be a type without a default constructor. It is read only after the
        // error check, since it stays empty when Fn threw.
        std::optional<R> Result;
        QMetaObject::invokeMethod(
            App,
            [&] {
                try {
                    Result.emplace(Fn());
                } catch (...) {
                    Error = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (Error) {
            std::rethrow_exception(Error);
        }
        return std::move(*Result);
    }
}

// A new dialog belongs to the modal window on top, if there is one, so that it opens above that
// window and is not blocked by it. The result may be null, which gives a dialog without a parent.
QWidget* DialogParent() {
    if (QWidget* const Modal = QApplication::activeModalWidget()) {
        return Modal;
    }
    return QApplication::activeWindow();
}

// Name becomes the button's object name, by which scripts find it. Text is UTF-8, and its "&"
// marks the letter used as keyboard shortcut.
struct TButtonInfo {
    const char* Name;
    const char* Text;
};

TButtonInfo ButtonInfo(TMsgDlgBtn Button) {
    switch (Button) {
        case mbYes:
            return {"Yes", "&Sim"};
        case mbNo:
            return {"No", "&Não"};
        case mbOK:
            return {"OK", "OK"};
        case mbCancel:
            return {"Cancel", "Cancelar"};
        case mbAbort:
            return {"Abort", "&Anular"};
        case mbRetry:
            return {"Retry", "&Repetir"};
        case mbIgnore:
            return {"Ignore", "&Ignorar"};
        case mbAll:
            return {"All", "&Todos"};
        case mbNoToAll:
            return {"NoToAll", "N&ão para todos"};
        case mbYesToAll:
            return {"YesToAll", "Sim para t&odos"};
        case mbHelp:
            return {"Help", "A&juda"};
        case mbClose:
            return {"Close", "&Fechar"};
    }
    // Reached only by a value that is none of the enumerators above.
    return {"OK", "OK"};
}

QMessageBox::Icon IconOf(TMsgDlgType Kind) {
    switch (Kind) {
        case mtWarning:
            return QMessageBox::Warning;
        case mtError:
            return QMessageBox::Critical;
        case mtInformation:
            return QMessageBox::Information;
        case mtConfirmation:
            return QMessageBox::Question;
        case mtCustom:
            break;
    }
    return QMessageBox::NoIcon;
}

// Links the two halves of a message: CreateMessageBox stores each button's modal result under this
// property, and DoMessage reads it from the clicked button. Both must use the same name.
const char* const ResultProperty = "tarnexModalResult";

// Only the rejected code needs translation, as QDialog uses 0 for it. Other codes are modal
// results already: done(0) gives mrCancel, while done(7) gives 7.
TModalResult DialogResult(int Code) {
    return Code == QDialog::Rejected ? mrCancel : Code;
}

// The text a key types, for the key events a script sends.
QString KeyText(Word Key, TShiftState Shift) {
    // With Ctrl or Alt held the key is a command, so the event carries no text and an edit control
    // inserts nothing.
    if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) {
        return QString();
    }
    // Letter keys have the code of their capital. Without Shift, 'A' (65) plus 32 gives 97, which
    // is 'a'.
    if (Key >= 'A' && Key <= 'Z') {
        return QString(QChar(Shift.Contains(ssShift) ? Key : Key + ('a' - 'A')));
    }
    if (Key >= '0' && Key <= '9') {
        return QString(QChar(Key));
    }
    // The numeric pad codes are consecutive: VK_NUMPAD0 + 7 gives '0' + 7, the text "7".
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) {
        return QString(QChar('0' + (Key - VK_NUMPAD0)));
    }
    switch (Key) {
        case VK_SPACE:
            return QStringLiteral(" ");
        case VK_RETURN:
            return QStringLiteral("\r");
        case VK_ESCAPE:
            return QStringLiteral("\x1b");
        case VK_TAB:
            return QStringLiteral("\t");
        case VK_BACK:
            return QStringLiteral("\b");
        default:
            return QString();
    }
}

// Sends a key press and release, offering it as a shortcut override first like Qt does.
void SendKey(QWidget& Target, int QtKey, Qt::KeyboardModifiers Modifiers, const QString& Text) {
    // sendEvent returns after the target has handled the event, so the three events can live on
    // the stack. Target has to stay alive until the release has been delivered.
    QKeyEvent Override(QEvent::ShortcutOverride, QtKey, Modifiers, Text);
    QCoreApplication::sendEvent(&Target, &Override);
    QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QCoreApplication::sendEvent(&Target, &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
    QCoreApplication::sendEvent(&Target, &Release);
}

// The 1-based index of the filter in use; with the details hidden Qt may give the description alone.
int FilterIndexOf(const QFileDialog& Dialog, const TFileRequest& Request) {
    // A filter matches by its full text or by the parsed description at the same position, so
    // rtl::ParseFileFilter and the dialog's list must keep the same order. The first match wins,
    // and position 1 is returned as 2.
    const QString Selected = Dialog.selectedNameFilter().trimmed();
    const QStringList Filters = Dialog.nameFilters();
    const QList<TFileFilter> Parsed = rtl::ParseFileFilter(Request.Filter);
    for (qsizetype I = 0; I < Filters.size(); ++I) {
        if (Filters[I] == Selected || (I < Parsed.size() && Parsed[I].Description.trimmed() == Selected)) {
            return static_cast<int>(I) + 1;
        }
    }
    // Without a match, for instance when the dialog has no filters, the index asked for is handed
    // back.
    return Request.FilterIndex;
}

}  // namespace

// ---- TDesktopInteraction --------------------------------------------------------------------

bool TDesktopInteraction::ShowsDialogs() const {
    // Always still needs a QApplication, because widgets cannot exist without one. Auto leaves the
    // switch and also turns down the platforms that show nothing.
    switch (FMode) {
        case TDisplayMode::Never:
            return false;
        case TDisplayMode::Always:
            return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        case TDisplayMode::Auto:
            break;
    }
    return rtl::HasDisplay();
}

namespace {
// The system clipboard's changes go to the clipboard listeners, once per process.
void WatchClipboard() {
    // The flag has no lock. It relies on the callers running this inside OnGuiThread, so a new
    // caller must do the same.
    static bool Watching = false;
    if (Watching) {
        return;
    }
    Watching = true;
    // Using the clipboard as context object ends the connection together with the clipboard.
    // Connecting twice would notify the listeners twice for one change, which the flag prevents.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, QGuiApplication::clipboard(),
                     [] { rtl::NotifyClipboardChanged(); });
}
}  // namespace

QString TDesktopInteraction::ClipboardText() {
    // Without a QGuiApplication there is no system clipboard, so FHeadless stands in for both
    // reading and writing.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return FHeadless.ClipboardText();
    }
    return OnGuiThread([] {
        WatchClipboard();
        return QGuiApplication::clipboard()->text();
    });
}

void TDesktopInteraction::SetClipboardText(const QString& Text) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        FHeadless.SetClipboardText(Text);
        return;
    }
    OnGuiThread([&Text] {
        // Watching starts before the text is set, so that the listeners hear of this change too.
        WatchClipboard();
        QGuiApplication::clipboard()->setText(Text);
    });
}

TClipboardContent TDesktopInteraction::ClipboardContent() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return FHeadless.ClipboardContent();
    }
    return OnGuiThread([] {
        WatchClipboard();
        TClipboardContent R;
        // The mime data belongs to the clipboard and is not deleted here. When there is none, the
        // content goes back empty.
        const QMimeData* Dados = QGuiApplication::clipboard()->mimeData();
        if (Dados == nullptr) {
            return R;
        }
        R.Text = Dados->text();
        if (R.Text.isEmpty() && Dados->hasHtml()) {
            // A page copied as HTML alone: its text.
            R.Text = QTextDocumentFragment::fromHtml(Dados->html()).toPlainText();
        }
        // The same rich text may be offered under several type names. The first one found in this
        // order is taken and the rest are ignored.
        for (const QString& Tipo : {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                    QStringLiteral("text/richtext")}) {
            if (Dados->hasFormat(Tipo)) {
                R.Rtf = Dados->data(Tipo);
                break;
            }
        }
        // Whatever form the image had, it leaves as PNG bytes, the form SetClipboardContent reads
        // back. The buffer writes straight into R.Picture, which stays empty for an image that
        // cannot be converted.
        if (Dados->hasImage()) {
            const QImage Imagem = qvariant_cast<QImage>(Dados->imageData());
            QBuffer Saida(&R.Picture);
            Saida.open(QIODevice::WriteOnly);
            if (!Imagem.isNull()) {
                Imagem.save(&Saida, "PNG");
            }
        }
        return R;
    });
}

void TDesktopInteraction::SetClipboardContent(const TClipboardContent& Content) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        FHeadless.SetClipboardContent(Content);
        return;
    }
    OnGuiThread([&Content] {
        WatchClipboard();
        // setMimeData takes ownership of this object, so it must not be deleted here.
        auto* Dados = new QMimeData;
        // Only the parts that have content are added, so other programs are not offered an empty
        // format. With all three parts empty, the clipboard's former content is still replaced.
        if (!Content.Text.isEmpty()) {
            Dados->setText(Content.Text);
        }
        if (!Content.Rtf.isEmpty()) {
            Dados->setData(QStringLiteral("text/rtf"), Content.Rtf);
        }
        if (!Content.Picture.isEmpty()) {
            // Bytes that do not decode as PNG are left out, while the text and rich text are still
            // set.
            const QImage Imagem = QImage::fromData(Content.Picture, "PNG");
            if (!Imagem.isNull()) {
                Dados->setImageData(Imagem);
            }
        }
        QGuiApplication::clipboard()->setMimeData(Dados);
    });
}

QSize TDesktopInteraction::ScreenSize() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return TUserInteraction::ScreenSize();
    }
    return OnGuiThread([] {
        QScreen* const Screen = QGuiApplication::primaryScreen();
        // An application can be without a screen for a time, and the size is then 0 by 0.
        return Screen != nullptr ? Screen->size() : QSize(0, 0);
    });
}

QByteArray TDesktopInteraction::ScreenImageJpeg(int Quality) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return TUserInteraction::ScreenImageJpeg(Quality);
    }
    return OnGuiThread([Quality] {
        QScreen* const Screen = QGuiApplication::primaryScreen();
        if (Screen == nullptr) {
            return QByteArray();
        }
        // The rectangle from 0,0 with the screen's size: a width or height of 0 copies nothing.
        const QSize Size = Screen->size();
        if (Size.isEmpty()) {
            return QByteArray();
        }
        // Window 0 stands for the whole screen, and the coordinates are relative to that screen.
        const QImage Image = Screen->grabWindow(0, 0, 0, Size.width(), Size.height()).toImage();
        if (Image.isNull()) {
            return QByteArray();
        }
        QByteArray Bytes;
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        // JPEG has no transparency, hence the conversion to plain RGB first. The quality is held
        // within 1 to 100: 0 becomes 1 and 150 becomes 100. A failed save returns empty bytes
        // instead of a partial picture.
        if (!Image.convertToFormat(QImage::Format_RGB32).save(&Buffer, "JPEG", std::clamp(Quality, 1, 100))) {
            return QByteArray();
        }
        return Bytes;
    });
}

// Builds the box without showing it. The caller owns it through the unique_ptr even when Parent is
// given, so it must be destroyed before Parent, which would otherwise delete it as its child.
std::unique_ptr<QMessageBox> TDesktopInteraction::CreateMessageBox(const TMessageRequest& Request,
                                                                   QWidget* Parent) {
    auto Box = std::make_unique<QMessageBox>(Parent);
    Box->setWindowTitle(Request.Caption);
    // Plain text keeps Qt from reading markup in a message that happens to contain "<" or tags.
    Box->setTextFormat(Qt::PlainText);
    Box->setText(Request.Text);
    Box->setIcon(IconOf(Request.Kind));
    // A default named by the request comes before the one worked out from its set of buttons.
    const TMsgDlgBtn DefaultButton = Request.DefaultButton.value_or(rtl::DefaultButtonOf(Request.Buttons));
    const TModalResult EscapeResult = rtl::CancelMessageResult(Request);
    // Buttons are added in enumerator order, not in the order of the request. The loop relies on
    // mbYes being the first and mbClose the last enumerator; a button outside that range would not
    // appear.
    for (int B = mbYes; B <= mbClose; ++B) {
        const auto Button = static_cast<TMsgDlgBtn>(B);
        if (!Request.Buttons.Contains(Button)) {
            continue;
        }
        const TButtonInfo Info = ButtonInfo(Button);
        // One role for all keeps the platform's order of buttons; Enter and Esc are set below.
        QPushButton* const Push = Box->addButton(QString::fromUtf8(Info.Text), QMessageBox::ActionRole);
        Push->setObjectName(QString::fromLatin1(Info.Name));
        Push->setProperty(ResultProperty, rtl::ModalResultOf(Button));
        if (Button == DefaultButton) {
            Box->setDefaultButton(Push);
        }
        // Esc is tied to the button whose result equals the request's cancel result. If two
        // buttons share that result, the later one is kept.
        if (rtl::ModalResultOf(Button) == EscapeResult) {
            Box->setEscapeButton(Push);
        }
    }
    return Box;
}

TModalResult TDesktopInteraction::DoMessage(const TMessageRequest& Request) {
    if (!ShowsDialogs()) {
        return FHeadless.Message(Request);
    }
    return OnGuiThread([&Request] {
        const std::unique_ptr<QMessageBox> Box = CreateMessageBox(Request, DialogParent());
        // A timeout of 0 or less means waiting without limit. Otherwise the default button is
        // clicked as a user would do it, so exec ends by the usual path. The box is the timer's
        // context, so nothing fires after it is destroyed.
        if (Request.TimeoutMs > 0) {
            QTimer::singleShot(Request.TimeoutMs, Box.get(), [Box = Box.get()] {
                if (QPushButton* const Default = Box->defaultButton()) {
                    Default->click();
                }
            });
        }
        Box->exec();
        const QAbstractButton* const Clicked = Box->clickedButton();
        // No clicked button, or one without the stored result, counts as cancelling.
        if (Clicked == nullptr || !Clicked->property(ResultProperty).isValid()) {
            return rtl::CancelMessageResult(Request);
        }
        return Clicked->property(ResultProperty).toInt();
    });
}

TModalResult TDesktopInteraction::DoShowModal(TModalWindow& Window) {
    if (!ShowsDialogs()) {
        return FHeadless.ShowModal(Window);
    }
    // The window runs its own modal loop on the GUI thread, and the caller waits until it ends.
    return OnGuiThread([&Window] { return Window.ExecModal(); });
}

std::optional<QString> TDesktopInteraction::DoInput(const TInputRequest& Request) {
    if (!ShowsDialogs()) {
        return FHeadless.Input(Request);
    }
    // The return type is written out because the lambda returns both nullopt and a QString, from
    // which one type cannot be deduced.
    return OnGuiThread([&Request]() -> std::optional<QString> {
        QInputDialog Dialog(DialogParent());
        Dialog.setInputMode(QInputDialog::TextInput);
        Dialog.setWindowTitle(Request.Caption);
        Dialog.setLabelText(Request.Prompt);
        Dialog.setTextValue(Request.Value);
        Dialog.setTextEchoMode(Request.Password ? QLineEdit::Password : QLineEdit::Normal);
        Dialog.setOkButtonText(QStringLiteral("OK"));
        Dialog.setCancelButtonText(QStringLiteral("Cancelar"));
        // Cancelling gives nullopt, which a caller can tell from an empty text confirmed with OK.
        if (Dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return Dialog.textValue();
    });
}

int TDesktopInteraction::DoChoose(const TChoiceRequest& Request) {
    if (!ShowsDialogs()) {
        return FHeadless.Choose(Request);
    }
    return OnGuiThread([&Request] {
        // The dialog lives on the stack and owns the controls made with new below, so they go when
        // it does.
        QDialog Dialog(DialogParent());
        Dialog.setWindowTitle(Request.Caption);
        auto* const Layout = new QVBoxLayout(&Dialog);
        auto* const Prompt = new QLabel(Request.Prompt, &Dialog);
        auto* const List = new QListWidget(&Dialog);
        List->setObjectName(QStringLiteral("lstItens"));
        List->addItems(Request.Items);
        List->setCurrentRow(Request.ItemIndex);
        auto* const Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
        Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
        Layout->addWidget(Prompt);
        Layout->addWidget(List);
        Layout->addWidget(Buttons);
        QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
        QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
        // A double click on an item chooses it and confirms in one step.
        QObject::connect(List, &QListWidget::itemDoubleClicked, &Dialog, &QDialog::accept);
        if (Dialog.exec() != QDialog::Accepted) {
            return -1;
        }
        // With no row selected this is -1 as well, so OK without a choice reads the same as
        // cancelling.
        return List->currentRow();
    });
}

// Builds the dialog without running it. As with the message box, the caller owns the result and
// must destroy it before Parent.
std::unique_ptr<QFileDialog> TDesktopInteraction::CreateFileDialog(const TFileRequest& Request,
                                                                   QWidget* Parent) {
    auto Dialog = std::make_unique<QFileDialog>(Parent, Request.Title, Request.InitialDir);
    Dialog->setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving has to accept a name that does not exist yet, while opening asks for existing files.
    if (Request.Save) {
        Dialog->setFileMode(QFileDialog::AnyFile);
    } else {
        Dialog->setFileMode(Request.MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    // The platform shows the descriptions as they are written.
    Dialog->setOption(QFileDialog::HideNameFilterDetails);
    // Qt's option is the negative of the request's: it switches the overwrite question off.
    Dialog->setOption(QFileDialog::DontConfirmOverwrite, !Request.OverwritePrompt);
    const QStringList Filters = rtl::QtNameFilters(Request.Filter);
    if (!Filters.isEmpty()) {
        Dialog->setNameFilters(Filters);
        // FilterIndex counts from 1, so 2 picks position 1. An index outside the list, such as 0,
        // falls back to the first filter.
        Dialog->selectNameFilter(Filters.value(Request.FilterIndex - 1, Filters.first()));
    }
    if (!Request.DefaultExt.isEmpty()) {
        // The suffix is added to a name typed without one.
        Dialog->setDefaultSuffix(Request.DefaultExt);
    }
    if (!Request.FileName.isEmpty()) {
        Dialog->selectFile(Request.FileName);
    }
    return Dialog;
}

std::optional<TFileSelection> TDesktopInteraction::DoSelectFiles(const TFileRequest& Request) {
    if (!ShowsDialogs()) {
        return FHeadless.SelectFiles(Request);
    }
    return OnGuiThread([&Request]() -> std::optional<TFileSelection> {
        const std::unique_ptr<QFileDialog> Dialog = CreateFileDialog(Request, DialogParent());
        // The same dialog is run again after the warning, so the user can correct the choice. The
        // loop ends with a cancel or an accepted folder.
        for (;;) {
            if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty()) {
                return std::nullopt;
            }
            // Only the first file's folder is tested. Saving "/dados/x/a.txt" when "/dados/x" is
            // missing shows the warning, if the request asks for existing paths.
            const QString Folder = QFileInfo(Dialog->selectedFiles().first()).absolutePath();
            if (!Request.PathMustExist || QFileInfo(Folder).isDir()) {
                break;
            }
            QMessageBox::warning(Dialog.get(), Request.Title, QStringLiteral("A pasta %1 não existe.").arg(Folder));
        }
        return TFileSelection{Dialog->selectedFiles(), FilterIndexOf(*Dialog, Request)};
    });
}

std::optional<QString> TDesktopInteraction::DoSelectFolder(const TFolderRequest& Request) {
    if (!ShowsDialogs()) {
        return FHeadless.SelectFolder(Request);
    }
    return OnGuiThread([&Request]() -> std::optional<QString> {
        QFileDialog Dialog(DialogParent(), Request.Caption, Request.InitialDir);
        Dialog.setFileMode(QFileDialog::Directory);
        Dialog.setOption(QFileDialog::ShowDirsOnly);
        if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return Dialog.selectedFiles().first();
    });
}

// ---- TModalDialog ---------------------------------------------------------------------------

TModalDialog::TModalDialog(QDialog& Dialog) : FDialog(Dialog) {}

// Closes a dialog left open by BeginModal. EndModal also removes the finished handler, which holds
// this object's pointer and must not run after it is gone.
TModalDialog::~TModalDialog() {
    if (FOpen) {
        EndModal();
    }
}

QString TModalDialog::ModalName() const {
    return FDialog.objectName();
}

QString TModalDialog::ModalCaption() const {
    return FDialog.windowTitle();
}

// Blocks until the dialog closes. The result is cleared first, so ModalResult gives mrNone while
// the dialog is open and not the value of an earlier run.
TModalResult TModalDialog::ExecModal() {
    FResult = mrNone;
    FResult = DialogResult(FDialog.exec());
    return FResult;
}

// Shows the dialog and returns at once, so a script can act on it; EndModal must follow. With no
// exec call to return a code, the finished signal delivers the result.
void TModalDialog::BeginModal() {
    FResult = mrNone;
    FOpen = true;
    FDialog.setResult(QDialog::Rejected);
    // Drops the handler of an earlier BeginModal, so that repeated calls do not pile up
    // connections.
    QObject::disconnect(FFinished);
    FFinished = QObject::connect(&FDialog, &QDialog::finished, &FDialog,
                                 [this](int Code) { FResult = DialogResult(Code); });
    // Modality takes effect when a window is shown, so it is set before show.
    FDialog.setWindowModality(Qt::ApplicationModal);
    FDialog.show();
}

void TModalDialog::EndModal() {
    FOpen = false;
    // Disconnecting before hide keeps the result recorded so far from being changed by the hiding
    // itself.
    QObject::disconnect(FFinished);
    FDialog.hide();
}

void TModalDialog::SetModalResult(TModalResult Value) {
    // mrNone means that no result exists yet, so it does not close the window.
    if (Value == mrNone) {
        return;
    }
    // done takes the rejected code for mrCancel, the reverse of DialogResult, and other values
    // unchanged.
    FDialog.done(Value == mrCancel ? int(QDialog::Rejected) : Value);
    // After BeginModal the finished handler records the result, so it stays mrNone if the dialog's
    // own done declines to close. Without that handler the value is stored here.
    if (!FOpen) {
        FResult = Value;
    }
}

QWidget* TModalDialog::ModalWidget() const {
    return &FDialog;
}

// ---- TLiveWindow ----------------------------------------------------------------------------

TLiveWindow::TLiveWindow(TModalWindow& Window) : FWindow(Window), FWidget(Window.ModalWidget()) {
    // The check is made once here, and the other methods then use FWidget without testing it. The
    // window must outlive this object, which keeps only a reference and a pointer.
    if (FWidget == nullptr) {
        throw EInteractionError(QStringLiteral("A janela %1 não tem controles").arg(Window.ModalName()));
    }
}

QWidget* TLiveWindow::FindControl(const QString& Name) const {
    // The search goes down through nested containers but does not include the window itself.
    return FWidget->findChild<QWidget*>(Name);
}

// The throwing form of FindControl, for actions that cannot go on without the control.
QWidget& TLiveWindow::Control(const QString& Name) const {
    QWidget* const Found = FindControl(Name);
    if (Found == nullptr) {
        throw EInteractionError(
            QStringLiteral("Controle %1 não encontrado na janela %2").arg(Name, FWindow.ModalName()));
    }
    return *Found;
}

void TLiveWindow::Click(const QString& ButtonName) {
    auto* const Button = qobject_cast<QAbstractButton*>(&Control(ButtonName));
    if (Button == nullptr) {
        throw EInteractionError(QStringLiteral("O controle %1 não é um botão").arg(ButtonName));
    }
    // Visibility is judged relative to the window, so a button counts as available even if the
    // window itself is not on screen, but not if it or a panel around it was hidden. Clicking a
    // disabled button would silently do nothing, hence the error.
    if (!Button->isEnabled() || !Button->isVisibleTo(FWidget)) {
        throw EInteractionError(QStringLiteral("O botão %1 não está disponível").arg(ButtonName));
    }
    // The button's handlers run before click returns, so the window may already have its result
    // afterwards.
    Button->click();
}

void TLiveWindow::PressKey(Word Key, TShiftState Shift) {
    const QKeyCombination Combination = rtl::KeyToQt(Key, Shift);
    if (Combination.key() == Qt::Key_unknown) {
        throw EInteractionError(QStringLiteral("Tecla %1 desconhecida").arg(Key));
    }
    // This is the child that last took the focus within the window, and it is known even when the
    // window is not the active one. Without such a child the key goes to the window itself.
    QWidget* Target = FWidget->focusWidget();
    if (Target == nullptr || !FWidget->isAncestorOf(Target)) {
        Target = FWidget;
    }
    SendKey(*Target, Combination.key(), Combination.keyboardModifiers(), KeyText(Key, Shift));
}

void TLiveWindow::Type(const QString& ControlName, const QString& Text) {
    QWidget& Target = Control(ControlName);
    // A disabled control would ignore the keys, so the step fails here instead of typing nothing.
    if (!Target.isEnabled()) {
        throw EInteractionError(QStringLiteral("O controle %1 não está disponível").arg(ControlName));
    }
    Target.setFocus(Qt::OtherFocusReason);
    for (const QChar Ch : Text) {
        if (Ch == QLatin1Char('\n')) {
            SendKey(Target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            continue;
        }
        // Qt's key codes for Latin-1 letters are those of the capitals: 'a' is sent as 0x41 and
        // 'ç' as 0xC7. Beyond that range the key is unknown and the event's text alone carries the
        // character.
        const QChar Upper = Ch.toUpper();
        const int QtKey = Upper.unicode() < 0x100 ? Upper.unicode() : int(Qt::Key_unknown);
        // Shift goes only with a letter that equals its own capital: 'A' has it, 'a' and '1' do
        // not.
        const Qt::KeyboardModifiers Modifiers =
            Ch != Upper || !Ch.isLetter() ? Qt::NoModifier : Qt::ShiftModifier;
        SendKey(Target, QtKey, Modifiers, QString(Ch));
    }
}

void TLiveWindow::RunTimers(int Milliseconds) {
    // With a result already set there is nothing to wait for, and the event loop is not entered.
    if (FWindow.ModalResult() != mrNone) {
        return;
    }
    QEventLoop Loop;
    QTimer Deadline;
    Deadline.setSingleShot(true);
    QObject::connect(&Deadline, &QTimer::timeout, &Loop, &QEventLoop::quit);
    // The result is polled, which works for any TModalWindow and not only for those built on
    // QDialog. At 5 ms between looks, the loop may run on briefly after the window closes.
    QTimer Watch;
    QObject::connect(&Watch, &QTimer::timeout, &Loop, [this, &Loop] {
        if (FWindow.ModalResult() != mrNone) {
            Loop.quit();
        }
    });
    Deadline.start(Milliseconds);
    Watch.start(5);
    Loop.exec();
}

void TLiveWindow::Close(TModalResult Result) {
    FWindow.SetModalResult(Result);
}

QImage TLiveWindow::Capture() const {
    return rtl::CaptureWindow(*FWidget);
}

// ---- Free routines --------------------------------------------------------------------------

namespace rtl {

TDesktopInteraction& DesktopInteraction() {
    // Created at the first call and shared from then on, so display mode and headless state are
    // common to the whole process.
    static TDesktopInteraction Service;
    return Service;
}

// A plain QGuiApplication is not enough, since the dialogs are widgets and need a QApplication.
bool HasDisplay() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QString Platform = QGuiApplication::platformName();
    return Platform != QLatin1String("offscreen") && Platform != QLatin1String("minimal");
}

bool DisplayInEnvironment(const QString& Platform, const QString& X11Display, const QString& WaylandDisplay) {
    const QStringList Names = Platform.split(u';', Qt::SkipEmptyParts);
    if (Names.isEmpty()) {
        return !X11Display.isEmpty() || !WaylandDisplay.isEmpty();
    }
    // One usable entry is enough, as Qt tries the platforms in turn. For "wayland;xcb" with only
    // DISPLAY set, the first entry is passed over and the second gives true.
    for (const QString& Entry : Names) {
        // Options after ":" are cut off, and the prefix test below also covers variants such as
        // "wayland-egl".
        const QString Name = Entry.section(u':', 0, 0).trimmed().toLower();
        if (Name == QLatin1String("xcb")) {
            if (!X11Display.isEmpty()) {
                return true;
            }
        } else if (Name.startsWith(QLatin1String("wayland"))) {
            if (!WaylandDisplay.isEmpty()) {
                return true;
            }
        } else if (Name != QLatin1String("offscreen") && Name != QLatin1String("minimal") &&
                   Name != QLatin1String("minimalegl") && !Name.isEmpty()) {
            // A name such as "linuxfb" comes here and needs neither variable. "offscreen" and its
            // like only let the loop go on to the next entry.
            return true;
        }
    }
    return false;
}

bool DisplayInEnvironment() {
    return DisplayInEnvironment(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                                qEnvironmentVariable("WAYLAND_DISPLAY"));
}

namespace {

// Connects to the X server as Qt's xcb platform will, through the same library.
bool X11DisplayAnswers(const QString& Display) {
    // The library is loaded at run time, so the program itself does not have to link to xcb.
    QLibrary Xcb(QStringLiteral("xcb"), 1);
    using TConnect = void* (*)(const char*, int*);
    using THasError = int (*)(void*);
    using TDisconnect = void (*)(void*);
    const auto Connect = reinterpret_cast<TConnect>(Xcb.resolve("xcb_connect"));
    const auto HasError = reinterpret_cast<THasError>(Xcb.resolve("xcb_connection_has_error"));
    const auto Disconnect = reinterpret_cast<TDisconnect>(Xcb.resolve("xcb_disconnect"));
    if (Connect == nullptr || HasError == nullptr || Disconnect == nullptr) {
        return false;  // no xcb: the platform cannot start either
    }
    const QByteArray Name = Display.toLocal8Bit();
    void* Connection = Connect(Name.constData(), nullptr);
    // xcb_connect reports failure through a connection object in an error state, so a non-null
    // pointer proves nothing until the error is asked for. Such an object must be disconnected
    // too.
    const bool Answers = Connection != nullptr && HasError(Connection) == 0;
    if (Connection != nullptr) {
        Disconnect(Connection);
    }
    return Answers;
}

}  // namespace

QString UnreachableDisplay(const QString& Platform, const QString& X11Display, const QString& WaylandDisplay) {
    const QStringList Names = Platform.split(u';', Qt::SkipEmptyParts);
    const QString First = Names.isEmpty() ? QString() : Names.first().section(u':', 0, 0).trimmed().toLower();
    // Only the first platform named counts here. With none named, xcb is assumed if there is no
    // Wayland display: with ":0" and "wayland-0" both set, no connection is tried.
    const bool Xcb = First == QLatin1String("xcb") || (Names.isEmpty() && WaylandDisplay.isEmpty());
    // The connection attempt comes last, so it is made only when xcb is expected and a display is
    // named. An empty answer therefore means either reachable or not applicable.
    if (!Xcb || X11Display.isEmpty() || X11DisplayAnswers(X11Display)) {
        return {};
    }
    return X11Display;
}

QString UnreachableDisplay() {
    return UnreachableDisplay(qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
                              qEnvironmentVariable("WAYLAND_DISPLAY"));
}

TInteractionChoice ChooseInteraction(const QString& Request, bool Display, bool Installed) {
    // An installed service wins over any request, so this test comes first. After it, "Desktop"
    // without a display still gives Desktop, while an unknown word without a display gives
    // Headless.
    if (Installed) {
        return TInteractionChoice::Keep;
    }
    if (Request.compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0) {
        return TInteractionChoice::Desktop;
    }
    if (Request.compare(QLatin1String("headless"), Qt::CaseInsensitive) == 0) {
        return TInteractionChoice::Headless;
    }
    return Display ? TInteractionChoice::Desktop : TInteractionChoice::Headless;
}

QImage CaptureScreen() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return QImage();
    }
    // Unlike ScreenImageJpeg, this does not switch threads, so it has to be called on the GUI
    // thread.
    QScreen* const Screen = QGuiApplication::primaryScreen();
    return Screen != nullptr ? Screen->grabWindow(0).toImage() : QImage();
}

QImage CaptureWindow(QWidget& Window) {
    // The widget is drawn into the image and not copied from the screen, so windows lying over it
    // do not show.
    return Window.grab().toImage();
}

}  // namespace rtl
