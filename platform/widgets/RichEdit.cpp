/*
 * Wraps a QTextEdit as a form control for plain or RTF text, and adds a version bound to a dataset
 * field. Pastes, pictures and typed keys are checked against the length limit, and a pending kind
 * set just before an edit is taken by the document's undo signal to name that step. Attribute
 * objects read the start of the selection and merge changes over the selected text or paragraphs,
 * with points outside and pixels inside. The bound version loads the field under a guard, asks the
 * dataset for edit mode before a key may change the text, and stores the text when its link asks.
 */
#include "platform/widgets/RichEdit.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTextImageFormat>
#include <QUrl>
#include <QMimeData>
#include <QStringDecoder>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <functional>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/printing/Printers.h"
#include "platform/richtext/Rtf.h"
#include "platform/widgets/Canvas.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Application.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/TextLines.h"

namespace {
// Plain text only; a paste is cut to the room the control leaves.
class TEditorTexto : public QTextEdit {
public:
    // Espaco returns how many characters may still go in; a negative number means no limit.
    explicit TEditorTexto(std::function<Integer()> Espaco) : FEspaco(std::move(Espaco)) {}
    // Set before a paste or a drop: the kind the undo step gets.
    std::function<void(TUndoName)> OnKind;
    // Rich text and pictures (RTF mode): true when taken.
    std::function<bool(const QMimeData*)> OnRichInsert;
    // The selection's RTF for the clipboard; empty in plain mode.
    std::function<QByteArray()> SelectionRtf;

protected:
    void dropEvent(QDropEvent* Event) override {
        if (OnKind) {
            // The kind has to be set before the base class inserts the text, because the undo step
            // is created during that call.
            OnKind(unDragDrop);
        }
        QTextEdit::dropEvent(Event);
    }
    // The selection's text, and in RTF mode its RTF (the edit's own HTML form is not offered).
    QMimeData* createMimeDataFromSelection() const override {
        auto* Dados = new QMimeData;
        // Qt separates paragraphs in selected text with its own character, which other programs
        // would not take as a line break. The placeholder a picture leaves in the text is removed
        // for the same reason.
        QString Texto = textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
        Texto.remove(QChar::ObjectReplacementCharacter);  // pictures
        Dados->setText(Texto);
        if (SelectionRtf) {
            if (const QByteArray Rtf = SelectionRtf(); !Rtf.isEmpty()) {
                Dados->setData(QStringLiteral("text/rtf"), Rtf);
            }
        }
        return Dados;
    }
    // Tries the rich form first and falls back to text when OnRichInsert declines. The text is cut
    // to the free room: with a limit of 10, 8 characters present and 3 of them selected, 5 fit, so
    // a paste of 7 loses its last 2. insertText then replaces the selection.
    void insertFromMimeData(const QMimeData* Source) override {
        if (Source != nullptr && OnRichInsert && OnRichInsert(Source)) {
            return;
        }
        if (Source == nullptr || (!Source->hasText() && !Source->hasHtml())) {
            return;
        }
        // HTML alone goes in as its text.
        QString Texto = Source->hasText() ? Source->text() : QTextDocumentFragment::fromHtml(Source->html()).toPlainText();
        if (const Integer Livre = FEspaco(); Livre >= 0 && Texto.size() > Livre) {
            Texto.truncate(Livre);
        }
        if (!Texto.isEmpty()) {
            textCursor().insertText(Texto);
        }
    }
public:
    // These three open the protected clipboard steps to the control, which uses them when the
    // clipboard is not the widget's own.
    void Inserir(const QMimeData* Source) { insertFromMimeData(Source); }
    bool PodeInserir(const QMimeData* Source) const { return canInsertFromMimeData(Source); }
    QMimeData* DadosSelecao() const { return createMimeDataFromSelection(); }

protected:
    bool canInsertFromMimeData(const QMimeData* Source) const override {
        if (Source == nullptr) {
            return false;
        }
        const bool Rico = SelectionRtf && (Source->hasFormat(QStringLiteral("text/rtf")) || Source->hasImage());
        return Source->hasText() || Source->hasHtml() || Rico;
    }

private:
    std::function<Integer()> FEspaco;
};

// The addresses a rich edit underlines: a scheme or "www." up to a blank or a delimiter.
const QRegularExpression& PadraoUrl() {
    // Compiled on the first call and kept, as link detection can run at each change of the text.
    static const QRegularExpression P(
        QStringLiteral(R"((?:https?://|ftp://|file:|mailto:|www\.)[^\s<>"'`{}|\\^\[\]]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return P;
}

// Punctuation that closes a sentence is not part of the address.
qsizetype SemPontuacaoFinal(const QString& Texto, qsizetype Inicio, qsizetype Tamanho) {
    while (Tamanho > 0 && QStringLiteral(".,;:!?)").contains(Texto.at(Inicio + Tamanho - 1))) {
        --Tamanho;
    }
    return Tamanho;
}
}  // namespace

// Holds no text of its own; reading and writing lines goes through the edit's whole text.
class TRichEdit::TRichLines : public TTextLines {
public:
    explicit TRichLines(TRichEdit* Edit) : FEdit(Edit) {}

protected:
    QString PlainText() const override { return FEdit->Text(); }
    void SetPlainText(const QString& Value) override { FEdit->SetText(Value); }

private:
    TRichEdit* FEdit;
};

TARNEX_IMPLEMENT_CLASS(TRichEdit) {
    P.Strings("Lines", &TRichEdit::Lines);
    P.Integer("MaxLength", &TRichEdit::MaxLength, &TRichEdit::SetMaxLength).Default(0);
    P.Boolean("ReadOnly", &TRichEdit::ReadOnly, &TRichEdit::SetReadOnly).Default(false);
    P.Enum("ScrollBars", &TRichEdit::ScrollBars, &TRichEdit::SetScrollBars).Default(ssNone);
    P.Boolean("WantReturns", &TRichEdit::WantReturns, &TRichEdit::SetWantReturns).Default(true);
    P.Boolean("WantTabs", &TRichEdit::WantTabs, &TRichEdit::SetWantTabs).Default(false);
    P.Boolean("WordWrap", &TRichEdit::WordWrap, &TRichEdit::SetWordWrap).Default(true);
    P.Boolean("HideSelection", &TRichEdit::HideSelection, &TRichEdit::SetHideSelection).Default(true);
    P.Boolean("PlainText", &TRichEdit::PlainText, &TRichEdit::SetPlainText).Default(true);
    P.Event("OnChange", &TRichEdit::OnChange);
    P.Event("OnSelectionChange", &TRichEdit::OnSelectionChange);
}

TRichEdit::TRichEdit(TComponent* AOwner) : TWinControl(AOwner) {
    FEdit = new TEditorTexto([this] { return Espaco(); });
    FEdit->setAcceptRichText(false);
    FEdit->setUndoRedoEnabled(true);
    FLines = std::make_unique<TRichLines>(this);
    auto* Editor = static_cast<TEditorTexto*>(FEdit);
    // FNextKind is a note left for the next undo step. Whoever starts an edit sets it first, the
    // handler below takes it, and it falls back to typing.
    Editor->OnKind = [this](TUndoName Kind) { FNextKind = Kind; };
    Editor->SelectionRtf = [this]() -> QByteArray {
        // An empty result keeps the RTF entry off the clipboard, so plain mode offers text alone.
        if (FPlainText || SelLength() == 0) {
            return {};
        }
        const QTextCursor C = FEdit->textCursor();
        return rtl::DocumentToRtf(*FEdit->document(), C.selectionStart(), C.selectionEnd());
    };
    Editor->OnRichInsert = [this](const QMimeData* Dados) { return ColarRico(Dados); };
    // Each step of the document's undo stack gets the kind of what made it.
    QObject::connect(FEdit->document(), &QTextDocument::undoCommandAdded, FEdit, [this] {
        // A new step discards the steps that could be redone, and their kinds must go with them.
        // With three steps and two undone, FUndoPos is 1: the list is cut to one kind, the new
        // kind is added and FUndoPos becomes 2.
        FUndoKinds.resize(FUndoPos);
        FUndoKinds.push_back(FNextKind);
        FUndoPos = FUndoKinds.size();
        // Any step other than typing is closed at once, so that the next typed character does not
        // merge into it.
        if (FNextKind != unTyping) {
            Separar();
        }
        FNextKind = unTyping;
    });
    QObject::connect(FEdit, &QTextEdit::textChanged, FEdit, rtl::EventSlot(this, [this] { Change(); }));
    // The caret moving is a selection change too, as on the platform; reported once per change.
    const auto Selecao = [this] {
        const QTextCursor C = FEdit->textCursor();
        // Both signals below can arrive for one move, so the caret and anchor are compared with
        // the pair last told. The anchor matters because a selection can change while the caret
        // stays put.
        if (C.position() == FSelecaoAvisada.first && C.anchor() == FSelecaoAvisada.second) {
            return;
        }
        FSelecaoAvisada = {C.position(), C.anchor()};
        OnSelectionChange(this);
    };
    QObject::connect(FEdit, &QTextEdit::selectionChanged, FEdit, rtl::EventSlot(this, Selecao));
    QObject::connect(FEdit, &QTextEdit::cursorPositionChanged, FEdit, rtl::EventSlot(this, Selecao));
    SetWidget(FEdit);
    SetMouseWidget(FEdit->viewport());
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
    SetScrollBars(ssNone);
    // Qt emits this signal only under the custom menu policy, which SetPopupMenu sets while there
    // is a menu. The position comes in widget coordinates and the menu wants screen ones.
    QObject::connect(FEdit, &QWidget::customContextMenuRequested, FEdit, [this](const QPoint& Pos) {
        if (FPopupMenu != nullptr) {
            const QPoint Global = FEdit->mapToGlobal(Pos);
            FPopupMenu->Popup(Global.x(), Global.y());
        }
    });
}

void TRichEdit::SetPopupMenu(TPopupMenu* Value) {
    if (!SetReference(FPopupMenu, Value)) {
        return;
    }
    FEdit->setContextMenuPolicy(Value != nullptr ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

void TRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Forgets a menu that is being removed, so that a later right click does not use a destroyed
    // object, and gives the edit its standard menu back.
    if (Operation == opRemove && AComponent == FPopupMenu) {
        FPopupMenu = nullptr;
        FEdit->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
}

TRichEdit::~TRichEdit() {
    DetachWidget();
}

QString TRichEdit::GetText() const {
    return FEdit->toPlainText();
}

namespace {
// Looks for the RTF opening after an optional UTF-8 byte order mark (three bytes) and any blanks.
// A text shorter than the opening compares as different, so empty input is not RTF.
bool PareceRtf(const QByteArray& Texto) {
    qsizetype I = Texto.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (I < Texto.size() && (Texto.at(I) == ' ' || Texto.at(I) == '\t' || Texto.at(I) == '\r' ||
                                Texto.at(I) == '\n')) {
        ++I;
    }
    return Texto.mid(I, 5) == "{\\rtf";
}

// A field's or a file's RTF: 8-bit as it is, wider characters as UTF-8.
QByteArray BytesRtf(const QString& Texto) {
    for (const QChar C : Texto) {
        if (C.unicode() > 0xFF) {
            return Texto.toUtf8();
        }
    }
    return Texto.toLatin1();
}
}  // namespace

void TRichEdit::SetWidgetText(const QString& Value) {
    // While this is set, Change does not mark the control as modified; loading a text is not an
    // edit.
    FSettingText = true;
    bool Lido = false;
    if (!FPlainText) {
        const QByteArray Bytes = BytesRtf(Value);
        if (PareceRtf(Bytes)) {
            try {
                // Turning undo off empties the document's history and keeps the load from becoming
                // a step. It is turned on again below on success and on a refused RTF alike.
                FEdit->document()->setUndoRedoEnabled(false);
                rtl::RtfToDocument(Bytes, *FEdit->document());
                Lido = true;
            } catch (const ERtfError&) {
                // Shown as the text it is.
            }
            FEdit->document()->setUndoRedoEnabled(true);
        }
    }
    if (!Lido) {
        FEdit->setPlainText(Value);
    }
    FSettingText = false;
    FModified = false;
    // The document's undo history is empty after a load, and the list of kinds has to match it
    // step for step.
    FUndoKinds.clear();
    FUndoPos = 0;
}

QByteArray TRichEdit::RtfText() const {
    // With smSelection in the stream mode only the selected part is written. Code that needs the
    // whole document has to clear the mode first, as the bound version does.
    if (FStreamMode.Contains(smSelection)) {
        const QTextCursor C = FEdit->textCursor();
        return rtl::DocumentToRtf(*FEdit->document(), C.selectionStart(), C.selectionEnd());
    }
    return rtl::DocumentToRtf(*FEdit->document());
}

// Loads RTF whatever the mode and lets a parse error reach the caller, where SetWidgetText would
// show the source as text. Undo is turned on again on both paths.
void TRichEdit::SetRtfText(const QByteArray& Rtf) {
    FEdit->document()->setUndoRedoEnabled(false);
    try {
        rtl::RtfToDocument(Rtf, *FEdit->document());  // a refused text leaves the document as it was
    } catch (...) {
        FEdit->document()->setUndoRedoEnabled(true);
        throw;
    }
    FEdit->document()->setUndoRedoEnabled(true);
    // Cleared after the load and not before, because the change notices of the load itself set it:
    // FSettingText is not raised here.
    FModified = false;
    FUndoKinds.clear();
    FUndoPos = 0;
}

void TRichEdit::LoadFromFile(const QString& FileName) {
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) {
        throw EFOpenError(QStringLiteral("Não é possível abrir o arquivo \"%1\". %2").arg(FileName, F.errorString()));
    }
    const QByteArray Bytes = F.readAll();
    // The content decides the format, not the file's extension.
    if (PareceRtf(Bytes)) {
        SetRtfText(Bytes);
        return;
    }
    QStringDecoder Utf8(QStringDecoder::Utf8);
    // UTF-8 is tried first because text in an 8-bit code page with accented letters is seldom
    // valid UTF-8; an error sends the same bytes through the code page decoder.
    QString Texto = Utf8.decode(Bytes);
    if (Utf8.hasError()) {
        Texto = rtl::codepage::Decode(Bytes);
    }
    // The pairs have to go first. If single CRs were replaced before them, each CR LF would turn
    // into two line breaks.
    Texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const bool Plano = FPlainText;
    // Plain mode is set for the length of this call so that the text is shown as it is, with no
    // attempt to read it as RTF; the control's own mode is put back afterwards.
    FPlainText = true;
    SetText(Texto);
    FPlainText = Plano;
}

void TRichEdit::SaveToFile(const QString& FileName) const {
    QFile F(FileName);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw EFCreateError(QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(FileName, F.errorString()));
    }
    QByteArray Bytes;
    // Here the extension decides: txt in any letter case gets UTF-8 text with CR LF breaks, and
    // every other name gets RTF. The stream mode narrows both forms to the selection.
    if (QFileInfo(FileName).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
        const QString Texto = FStreamMode.Contains(smSelection) ? SelText() : Text();
        Bytes = QString(Texto).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toUtf8();
    } else {
        Bytes = RtfText();
    }
    // QFile buffers its writes, so a full disk may show only when flushing; both results are
    // checked before the save counts as done.
    if (F.write(Bytes) != Bytes.size() || !F.flush()) {
        throw EFCreateError(QStringLiteral("Não é possível gravar o arquivo \"%1\". %2").arg(FileName, F.errorString()));
    }
}

// Returns true when the data has been dealt with and false to let the caller insert its text
// instead. Plain mode always declines.
bool TRichEdit::ColarRico(const QMimeData* Dados) {
    if (FPlainText) {
        return false;
    }
    if (Dados->hasFormat(QStringLiteral("text/rtf"))) {
        // The RTF is read into a separate document, so a text that is refused or too long leaves
        // the edit untouched.
        QTextDocument Trecho;
        try {
            rtl::RtfToDocument(Dados->data(QStringLiteral("text/rtf")), Trecho);
        } catch (const ERtfError&) {
            return false;  // its text, if it has one
        }
        // A document counts its final paragraph mark as a character, which the length limit does
        // not, hence the 1 taken off.
        if (const Integer Livre = Espaco(); Livre >= 0 && Trecho.characterCount() - 1 > Livre) {
            return false;  // cut as text
        }
        FEdit->textCursor().insertFragment(QTextDocumentFragment(&Trecho));
        return true;
    }
    // Data that also has text goes in as text; the picture is taken only when it comes alone. A
    // picture that cannot be inserted still returns true, as there is nothing to fall back on.
    if (Dados->hasImage() && !Dados->hasText()) {
        try {
            InsertPicture(qvariant_cast<QImage>(Dados->imageData()));
        } catch (const EInvalidGraphic&) {
            rtl::MessageBeep();
        }
        return true;
    }
    return false;
}

void TRichEdit::InsertPicture(const QImage& Picture) {
    if (Picture.isNull()) {
        throw EInvalidGraphic(QStringLiteral("Figura vazia ou inválida."));
    }
    // Widened before multiplying: 50000 by 50000 is 2,500,000,000, which does not fit in a 32-bit
    // int.
    if (static_cast<qint64>(Picture.width()) * Picture.height() > rtl::RtfMaxPicturePixels) {
        throw EInvalidGraphic(QStringLiteral("Figura com mais de %1 pixels.").arg(rtl::RtfMaxPicturePixels));
    }
    // A picture takes up one character of the text, so only a room of exactly 0 stops it; -1 means
    // no limit.
    if (const Integer Livre = Espaco(); Livre == 0) {
        return;
    }
    // The document finds a picture by its resource name. The counter is shared by all the controls
    // in the program, so pictures inserted here get different names even when they later meet in
    // one document.
    static int Numero = 0;
    const QString Nome = QStringLiteral("figura-%1.png").arg(++Numero);
    FEdit->document()->addResource(QTextDocument::ImageResource, QUrl(Nome), Picture);
    QTextImageFormat F;
    F.setName(Nome);
    // Within 22 inches (96 per inch) each way, the proportions kept.
    constexpr double Maximo = 22 * 96;
    // The limit is 2112 pixels and 1.0 keeps small pictures from growing. A picture of 4224 by
    // 1000 gets a scale of 0.5 and shows as 2112 by 500, while the stored resource keeps its full
    // resolution.
    const double Escala = std::min({1.0, Maximo / Picture.width(), Maximo / Picture.height()});
    F.setWidth(Picture.width() * Escala);
    F.setHeight(Picture.height() * Escala);
    FNextKind = unPaste;
    QTextCursor C = FEdit->textCursor();
    C.insertImage(F);
    FEdit->setTextCursor(C);
    FNextKind = unTyping;
}

void TRichEdit::InsertPictureFile(const QString& FileName) {
    QImageReader Leitor(FileName);
    if (!QFileInfo::exists(FileName)) {
        throw EFOpenError(QStringLiteral("Não é possível abrir o arquivo \"%1\".").arg(FileName));
    }
    // Asks for the size before decoding, so that an oversized file is refused without the memory
    // for its pixels. Some formats cannot tell it; then the size is invalid and InsertPicture
    // checks the decoded picture.
    const QSize Tamanho = Leitor.size();
    if (Tamanho.isValid() && static_cast<qint64>(Tamanho.width()) * Tamanho.height() > rtl::RtfMaxPicturePixels) {
        throw EInvalidGraphic(QStringLiteral("Figura com mais de %1 pixels.").arg(rtl::RtfMaxPicturePixels));
    }
    Leitor.setAllocationLimit(256);  // MB: a picture within the pixel limit fits
    const QImage Figura = Leitor.read();
    if (Figura.isNull()) {
        throw EInvalidGraphic(QStringLiteral("Figura inválida: %1").arg(Leitor.errorString()));
    }
    InsertPicture(Figura);
}

void TRichEdit::Print(const QString& Caption) {
    TPrinter& Impressora = rtl::Printer();
    Impressora.SetTitle(Caption);
    const double Dpi = Impressora.DeviceCaps(LOGPIXELSY);
    // Printer pixels per layout pixel. At 600 dots per inch it is 6.25, so a printable width of
    // 4800 dots gives a layout 768 pixels wide.
    const double Escala = Dpi / 96.0;
    // The page in the layout's pixels (96 per inch), the margins inside it.
    const QSizeF Pagina(Impressora.PageWidth() / Escala, Impressora.PageHeight() / Escala);
    // Works on a copy because the page size and margin set here would otherwise change the layout
    // on screen. The page size must be set before the pages are counted.
    std::unique_ptr<QTextDocument> Doc(FEdit->document()->clone());
    Doc->setDocumentMargin(48);
    Doc->setPageSize(Pagina);
    const int Paginas = std::max(1, Doc->pageCount());
    Impressora.BeginDoc();
    try {
        for (int N = 0; N < Paginas; ++N) {
            if (N > 0) {
                Impressora.NewPage();
            }
            QPainter* P = Impressora.Canvas()->Handle();
            P->save();
            P->scale(Escala, Escala);
            // Qt stacks the pages in one tall column, so page N is brought to the top by moving up
            // N page heights. The scale comes first, which makes this distance count in layout
            // pixels.
            P->translate(0, -N * Pagina.height());
            Doc->drawContents(P, QRectF(QPointF(0, N * Pagina.height()), Pagina));
            P->restore();
        }
        Impressora.EndDoc();
    } catch (...) {
        // Aborts only a job that is still open, since the failure may come after the printer has
        // closed it; the error then goes on to the caller.
        if (Impressora.Printing()) {
            Impressora.Abort();
        }
        throw;
    }
}

// Returns the position of the first match that starts at or after StartPos and ends within the
// range, or -1. A start outside the text is brought inside, and a negative Length searches to the
// end.
Integer TRichEdit::FindText(const QString& Texto, Integer StartPos, Integer Length, TSearchTypes Options) const {
    if (Texto.isEmpty()) {
        return -1;
    }
    const QString Tudo = Text();
    const Integer Inicio = std::clamp<Integer>(StartPos, 0, static_cast<Integer>(Tudo.size()));
    const Integer Fim = Length < 0 ? static_cast<Integer>(Tudo.size())
                                   : std::min<Integer>(static_cast<Integer>(Tudo.size()), Inicio + Length);
    const Qt::CaseSensitivity Caixa = Options.Contains(stMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto Letra = [](QChar C) { return C.isLetterOrNumber() || C == u'_'; };
    // Moves on by one character after a rejected match, not by the length of the word, so an
    // overlapping match is not missed.
    for (qsizetype P = Tudo.indexOf(Texto, Inicio, Caixa); P >= 0 && P + Texto.size() <= Fim;
         P = Tudo.indexOf(Texto, P + 1, Caixa)) {
        if (Options.Contains(stWholeWord)) {
            const qsizetype Depois = P + Texto.size();
            // Looks at the neighbours in the whole text, even outside the range searched. In "casa
            // casarao" a search for "casa" from 0 finds 0; from 1 it meets 5, whose next letter is
            // r, and ends with -1.
            if ((P > 0 && Letra(Tudo.at(P - 1))) || (Depois < Tudo.size() && Letra(Tudo.at(Depois)))) {
                continue;
            }
        }
        return static_cast<Integer>(P);
    }
    return -1;
}

// Searches from the end of the selection, so a second call moves past the match the first one
// selected. Text and options are kept for FindNext even when nothing is found, and a miss leaves
// the selection where it was.
bool TRichEdit::Find(const QString& Texto, TSearchTypes Options) {
    FFindText = Texto;
    FFindOptions = Options;
    const QTextCursor C = FEdit->textCursor();
    const Integer P = FindText(Texto, C.selectionEnd(), -1, Options);
    if (P < 0) {
        OnTextNotFound(this, Texto);
        return false;
    }
    // The start has to be set first: it drops the old selection, and the length is measured from
    // it.
    SetSelStart(P);
    SetSelLength(static_cast<Integer>(Texto.size()));
    return true;
}

bool TRichEdit::FindNext() {
    if (FFindText.isEmpty()) {
        return false;
    }
    const Integer P = FindText(FFindText, FEdit->textCursor().selectionEnd(), -1, FFindOptions);
    if (P < 0) {
        return false;
    }
    SetSelStart(P);
    SetSelLength(static_cast<Integer>(FFindText.size()));
    return true;
}

void TRichEdit::Change() {
    if (!FSettingText) {
        FModified = true;
    }
    // Links are found again before OnChange, so a handler sees positions that fit the new text.
    if (FAutoUrlDetect) {
        DetectarLinks();
    }
    OnChange(this);
}

Integer TRichEdit::TextLength() const {
    // The document's characters less its last paragraph mark: the length of Text, counted
    // without making it.
    return std::max<Integer>(0, FEdit->document()->characterCount() - 1);
}

Integer TRichEdit::SelStart() const {
    return FEdit->textCursor().selectionStart();
}

void TRichEdit::SetSelStart(Integer Value) {
    QTextCursor C = FEdit->textCursor();
    C.setPosition(std::clamp<Integer>(Value, 0, TextLength()));
    FEdit->setTextCursor(C);
}

Integer TRichEdit::SelLength() const {
    const QTextCursor C = FEdit->textCursor();
    return C.selectionEnd() - C.selectionStart();
}

void TRichEdit::SetSelLength(Integer Value) {
    QTextCursor C = FEdit->textCursor();
    const Integer Inicio = C.selectionStart();
    const Integer Tamanho = TextLength();
    // Collapses to the start before extending, so the anchor stays at the start and the caret ends
    // up at the far end. The end is kept within the text.
    C.setPosition(Inicio);
    C.setPosition(std::clamp<Integer>(Inicio + Value, 0, Tamanho), QTextCursor::KeepAnchor);
    FEdit->setTextCursor(C);
}

QString TRichEdit::SelText() const {
    // Qt's paragraph separator is a line break of the text.
    return FEdit->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// The selection counts as free because an insertion replaces it: limit 10, length 8 and 3 selected
// give 5. A text already past the limit gives 0 and not a negative number, which would read as no
// limit.
Integer TRichEdit::Espaco() const {
    if (FMaxLength <= 0) {
        return -1;
    }
    return std::max<Integer>(0, FMaxLength - TextLength() + SelLength());
}

void TRichEdit::SetSelText(const QString& Value) {
    QString Texto = Value;
    if (const Integer Livre = Espaco(); Livre >= 0 && Texto.size() > Livre) {
        Texto.truncate(Livre);
    }
    QTextCursor C = FEdit->textCursor();
    C.insertText(Texto);
    // textCursor returns a copy, so the caret moves past the new text only when the cursor is
    // handed back.
    FEdit->setTextCursor(C);
}

void TRichEdit::SelectAll() {
    FEdit->selectAll();
}

bool TRichEdit::ReadOnly() const {
    return FEdit->isReadOnly();
}

void TRichEdit::SetReadOnly(bool Value) {
    // Has to come before the flags below, as setReadOnly sets the interaction flags itself and
    // would overwrite them.
    FEdit->setReadOnly(Value);
    // A read-only QTextEdit drops the caret and the keyboard selection; the platform keeps them.
    FEdit->setTextInteractionFlags(Value ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                         : Qt::TextEditorInteraction);
}

void TRichEdit::SetScrollBars(TScrollStyle Value) {
    FScrollBars = Value;
    const bool H = Value == ssHorizontal || Value == ssBoth;
    const bool V = Value == ssVertical || Value == ssBoth;
    FEdit->setHorizontalScrollBarPolicy(H ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    FEdit->setVerticalScrollBarPolicy(V ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TRichEdit::SetWordWrap(bool Value) {
    FWordWrap = Value;
    FEdit->setLineWrapMode(Value ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

// Works through the palette's inactive group, which Qt uses when the window or control is not
// active. The colour is copied from the active group, so showing the selection again works after
// it was made transparent.
void TRichEdit::SetHideSelection(bool Value) {
    FHideSelection = Value;
    QPalette P = FEdit->palette();
    const QColor Realce = P.color(QPalette::Active, QPalette::Highlight);
    P.setColor(QPalette::Inactive, QPalette::Highlight, Value ? QColor(Qt::transparent) : Realce);
    FEdit->setPalette(P);
}

bool TRichEdit::WantsKey(Word Key) const {
    return (Key == VK_RETURN && FWantReturns) || (Key == VK_TAB && FWantTabs);
}

bool TRichEdit::CanUndo() const {
    return FEdit->document()->isUndoAvailable();
}

void TRichEdit::Undo() {
    if (!CanUndo()) {
        return;
    }
    FEdit->undo();
    // Moves in step with the document's own history: kinds before FUndoPos can be undone, those
    // from it on can be redone.
    if (FUndoPos > 0) {
        --FUndoPos;
    }
    Separar();
}

void TRichEdit::Separar() {
    // The document merges a typed character into the step before while it is modified; typing
    // after a cut, a paste, a drop or an undo is a step of its own (the control keeps Modified).
    FEdit->document()->setModified(false);
}

bool TRichEdit::CanRedo() const {
    return FEdit->document()->isRedoAvailable();
}

void TRichEdit::Redo() {
    if (!CanRedo()) {
        return;
    }
    FEdit->redo();
    if (FUndoPos < FUndoKinds.size()) {
        ++FUndoPos;
    }
    Separar();
}

// With the kinds typing and cut and FUndoPos 2, this gives cut. After one Undo it gives typing and
// RedoName gives cut.
TUndoName TRichEdit::UndoName() const {
    return CanUndo() && FUndoPos > 0 ? FUndoKinds[FUndoPos - 1] : unUnknown;
}

TUndoName TRichEdit::RedoName() const {
    return CanRedo() && FUndoPos < FUndoKinds.size() ? FUndoKinds[FUndoPos] : unUnknown;
}

void TRichEdit::CutToClipboard() {
    if (ReadOnly() || SelLength() == 0) {
        return;
    }
    FNextKind = unCut;
    if (FServiceClipboard) {
        // The content is taken before the text is removed, as it is read from the selection.
        rtl::Interaction().SetClipboardContent(SelectionContent());
        FEdit->textCursor().removeSelectedText();
    } else {
        FEdit->cut();
    }
    // Put back even though the undo signal does so too, because a cut that changed nothing makes
    // no step and the kind would stick to the next edit.
    FNextKind = unTyping;
}

void TRichEdit::CopyToClipboard() {
    if (!FServiceClipboard) {
        FEdit->copy();
    } else if (SelLength() > 0) {
        rtl::Interaction().SetClipboardContent(SelectionContent());
    }
}

void TRichEdit::PasteFromClipboard() {
    if (ReadOnly()) {
        return;
    }
    if (FServiceClipboard) {
        PasteContent(rtl::Interaction().ClipboardContent());
        return;
    }
    FNextKind = unPaste;
    FEdit->paste();
    FNextKind = unTyping;
}

bool TRichEdit::CanPaste() const {
    if (FServiceClipboard) {
        return CanPasteContent(rtl::Interaction().ClipboardContent());
    }
    return !ReadOnly() && FEdit->canPaste();
}

TClipboardContent TRichEdit::SelectionContent() const {
    TClipboardContent R;
    if (SelLength() == 0) {
        return R;
    }
    // The edit hands over a new data object that the caller owns. Using it here gives both
    // clipboard paths the same text and RTF.
    const std::unique_ptr<QMimeData> Dados(static_cast<TEditorTexto*>(FEdit)->DadosSelecao());
    R.Text = Dados->text();
    R.Rtf = Dados->data(QStringLiteral("text/rtf"));
    // A picture selected alone is offered as a picture too.
    QTextCursor C = FEdit->textCursor();
    if (!FPlainText && C.selectionEnd() - C.selectionStart() == 1) {
        // A cursor's format is that of the character before it, so it has to stand after the
        // picture to see the picture's format.
        C.setPosition(C.selectionEnd());
        if (const QTextCharFormat F = C.charFormat(); F.isImageFormat()) {
            const QVariant Recurso =
                FEdit->document()->resource(QTextDocument::ImageResource, QUrl(F.toImageFormat().name()));
            const QImage Imagem = qvariant_cast<QImage>(Recurso);
            if (!Imagem.isNull()) {
                QBuffer Saida(&R.Picture);
                Saida.open(QIODevice::WriteOnly);
                Imagem.save(&Saida, "PNG");
            }
        }
    }
    return R;
}

// Text can be pasted in either mode; RTF or a picture alone counts only in RTF mode.
bool TRichEdit::CanPasteContent(const TClipboardContent& Content) const {
    if (ReadOnly()) {
        return false;
    }
    return !Content.Text.isEmpty() || (!FPlainText && (!Content.Rtf.isEmpty() || !Content.Picture.isEmpty()));
}

// Rebuilds the content as mime data and sends it through the edit's own insertion, so the length
// limit and the choice between RTF, text and picture are the same as in an ordinary paste.
void TRichEdit::PasteContent(const TClipboardContent& Content) {
    if (!CanPasteContent(Content)) {
        return;
    }
    QMimeData Dados;
    if (!Content.Text.isEmpty()) {
        Dados.setText(Content.Text);
    }
    if (!Content.Rtf.isEmpty()) {
        Dados.setData(QStringLiteral("text/rtf"), Content.Rtf);
    }
    if (!Content.Picture.isEmpty() && !FPlainText) {
        // Its declared size is checked before it is decoded.
        QBuffer Entrada;
        Entrada.setData(Content.Picture);
        QImageReader Leitor(&Entrada);
        const QSize Tamanho = Leitor.size();
        if (Tamanho.isValid() && static_cast<qint64>(Tamanho.width()) * Tamanho.height() <= rtl::RtfMaxPicturePixels) {
            const QImage Imagem = Leitor.read();
            if (!Imagem.isNull()) {
                Dados.setImageData(Imagem);
            }
        } else {
            rtl::MessageBeep();
        }
    }
    FNextKind = unPaste;
    static_cast<TEditorTexto*>(FEdit)->Inserir(&Dados);
    FNextKind = unTyping;
}

void TRichEdit::KeyDown(Word& Key, TShiftState Shift) {
    // The inherited handling comes first and may change or clear the key; what follows sees the
    // key it left.
    inherited::KeyDown(Key, Shift);
    const bool Ctrl = Shift.Contains(ssCtrl);
    if (FServiceClipboard && Key != 0) {
        const bool Shf = Shift.Contains(ssShift);
        // These are both sets of clipboard keys, Ctrl with a letter and the older ones with Insert
        // and Delete. Setting the key to 0 marks it as used, so that the edit does not repeat the
        // operation with its own clipboard.
        if ((Ctrl && !Shf && Key == 'C') || (Ctrl && !Shf && Key == VK_INSERT)) {
            CopyToClipboard();
            Key = 0;
        } else if ((Ctrl && !Shf && Key == 'X') || (Shf && !Ctrl && Key == VK_DELETE)) {
            CutToClipboard();
            Key = 0;
        } else if ((Ctrl && !Shf && Key == 'V') || (Shf && !Ctrl && Key == VK_INSERT)) {
            PasteFromClipboard();
            Key = 0;
        }
        if (Key == 0) {
            return;
        }
    }
    // Names the step this key is about to make. It starts again from typing at each key, as the
    // one before may have set a kind and made no step.
    FNextKind = unTyping;
    if (Key == VK_BACK || (Key == VK_DELETE && !Shift.Contains(ssShift))) {
        FNextKind = unDelete;
    } else if ((Ctrl && Key == 'X') || (Key == VK_DELETE && Shift.Contains(ssShift))) {
        FNextKind = unCut;
    } else if ((Ctrl && Key == 'V') || (Key == VK_INSERT && Shift.Contains(ssShift))) {
        FNextKind = unPaste;
    } else if (!Ctrl && UndoName() != unTyping && UndoName() != unUnknown) {
        // Typing after a step of another kind starts a step of its own; without this the character
        // could join a deletion and be undone with it.
        Separar();
    } else if (Ctrl && (Key == 'Z' || Key == 'Y')) {
        // Undo and redo go through the control, which keeps the steps' kinds.
        if (Key == 'Y' || Shift.Contains(ssShift)) {
            Redo();
        } else {
            Undo();
        }
        Key = 0;
    }
}

void TRichEdit::KeyPress(QChar& Key) {
    inherited::KeyPress(Key);
    if (Key.isNull() || FMaxLength <= 0) {
        return;
    }
    // Enter counts as a character only when the control takes returns for itself.
    const bool Linha = Key == QChar(13) && FWantReturns;
    if ((Key.unicode() >= 32 && Key.unicode() != 0x7F) || Linha) {
        // Only keys that would insert are dropped, so Backspace still works in a full text. A key
        // that replaces a selection passes, because Espaco counts the selected characters as free.
        if (Espaco() <= 0) {
            Key = QChar();
        }
    }
}

// ---- Links --------------------------------------------------------------------------------------

void TRichEdit::SetAutoUrlDetect(bool Value) {
    if (FAutoUrlDetect == Value) {
        return;
    }
    FAutoUrlDetect = Value;
    if (Value) {
        DetectarLinks();
    } else {
        FLinks.clear();
        // Called with an empty list, which removes the marks left on screen.
        MostrarLinks();
    }
}

// Matches come from left to right without overlap, so FLinks is sorted by start; the binary search
// in LinkAt needs that order.
void TRichEdit::DetectarLinks() {
    FLinks.clear();
    const QString Texto = Text();
    auto It = PadraoUrl().globalMatch(Texto);
    while (It.hasNext()) {
        const QRegularExpressionMatch M = It.next();
        const qsizetype Tamanho = SemPontuacaoFinal(Texto, M.capturedStart(), M.capturedLength());
        if (Tamanho > 0) {
            FLinks.push_back({static_cast<Integer>(M.capturedStart()), static_cast<Integer>(Tamanho)});
        }
    }
    MostrarLinks();
}

// The marks are extra selections, drawn over the text without changing the document. They make no
// undo step, stay out of the saved RTF and do not raise another change that would start detection
// again.
void TRichEdit::MostrarLinks() {
    QList<QTextEdit::ExtraSelection> Marcas;
    Marcas.reserve(static_cast<qsizetype>(FLinks.size()));
    for (const TLink& L : FLinks) {
        QTextEdit::ExtraSelection S;
        S.cursor = QTextCursor(FEdit->document());
        S.cursor.setPosition(L.Start);
        S.cursor.setPosition(L.Start + L.Length, QTextCursor::KeepAnchor);
        S.format.setForeground(QColor(0, 0, 255));
        S.format.setFontUnderline(true);
        Marcas << S;
    }
    FEdit->setExtraSelections(Marcas);
}

// Finds the first link starting after Pos and steps back one. With links at 5 (length 10) and 20
// (length 8), position 12 falls in the first as 12 is below 15, while 16 lies between them and
// gives nullptr.
const TRichEdit::TLink* TRichEdit::LinkAt(Integer Pos) const {
    auto It = std::upper_bound(FLinks.begin(), FLinks.end(), Pos,
                               [](Integer P, const TLink& L) { return P < L.Start; });
    if (It == FLinks.begin()) {
        return nullptr;
    }
    --It;
    return Pos < It->Start + It->Length ? &*It : nullptr;
}

bool TRichEdit::WidgetEvent(QObject* Watched, QEvent* Event) {
    if (inherited::WidgetEvent(Watched, Event)) {
        return true;
    }
    if (FAutoUrlDetect && Watched == FEdit->viewport() && Event->type() == QEvent::MouseButtonPress) {
        const auto* M = static_cast<QMouseEvent*>(Event);
        // Only a plain left press counts as a click on a link; with Shift or Ctrl held the edit
        // keeps its own selecting behaviour.
        if (M->button() == Qt::LeftButton && M->modifiers() == Qt::NoModifier) {
            return ClicarLink(M->position().toPoint());
        }
    }
    return false;
}

bool TRichEdit::ClicarLink(const QPoint& Ponto) {
    const QTextCursor Onde = FEdit->cursorForPosition(Ponto);
    // The position is that of the gap nearest to the point; the character under it is either side.
    const QRect R = FEdit->cursorRect(Onde);
    // Character N lies to the right of gap N. A press on the right half of character 5 finds gap
    // 6, but the point is left of that gap, so the result is 5.
    const Integer Pos = Onde.position() - (Ponto.x() < R.left() ? 1 : 0);
    const TLink* L = LinkAt(std::max<Integer>(Pos, 0));
    if (L == nullptr) {
        return false;
    }
    // Copied because the caret, focus and click handlers below may change the text and rebuild
    // FLinks, after which L would point at nothing valid.
    const TLink Link = *L;
    QTextCursor C = FEdit->textCursor();
    C.setPosition(Link.Start);
    C.setPosition(Link.Start + Link.Length, QTextCursor::KeepAnchor);
    FEdit->setTextCursor(C);
    if (!Focused() && CanFocus()) {
        SetFocus();
    }
    OnLinkClick(this, SelText());
    return true;
}

// ---- Attributes ---------------------------------------------------------------------------------

namespace {
// The document is laid out at 96 pixels per inch and an inch has 72 points.
constexpr double PixelsPerPoint = 4.0 / 3.0;

double PontosParaPixels(Integer Pontos) {
    return Pontos * PixelsPerPoint;
}

Integer PixelsParaPontos(double Pixels) {
    // Rounds to the nearest point so that values survive the trip: 10 points become 13.33 pixels
    // and come back as 10.
    return static_cast<Integer>(std::lround(Pixels / PixelsPerPoint));
}

// Indents may be negative, so the limit applies on both sides of zero.
Integer LimitarRecuo(Integer Pontos) {
    return std::clamp<Integer>(Pontos, -TParaAttributes::MaxIndent, TParaAttributes::MaxIndent);
}
}  // namespace

// Picks the source by type: the document's defaults, the first character of the selection, the
// word under the caret, or else the format the next typed character would get.
QTextCharFormat TTextAttributes::Format() const {
    QTextEdit* E = FEdit->FEdit;
    QTextCharFormat F;
    if (FType == atDefaultText) {
        F.setFont(E->document()->defaultFont());
        F.setForeground(E->palette().color(QPalette::Text));
        return F;
    }
    QTextCursor C = E->textCursor();
    if (C.hasSelection()) {
        // The first selected character's format.
        QTextCursor Primeiro(E->document());
        // One past the start, since a cursor reports the format of the character before it.
        Primeiro.setPosition(C.selectionStart() + 1);
        F = Primeiro.charFormat();
    } else if (FType == atWord) {
        // C is a copy of the edit's cursor, so selecting the word here does not change what the
        // user sees selected.
        C.select(QTextCursor::WordUnderCursor);
        if (C.hasSelection()) {
            QTextCursor Primeiro(E->document());
            Primeiro.setPosition(C.selectionStart() + 1);
            F = Primeiro.charFormat();
        } else {
            F = E->currentCharFormat();
        }
    } else {
        F = E->currentCharFormat();
    }
    return F;
}

// Applies only the properties present in Format, which lets each setter change one thing and keep
// the rest of a mixed selection. The target is chosen as in Format(), but a selection is changed
// as a whole.
void TTextAttributes::Merge(const QTextCharFormat& Format) {
    QTextEdit* E = FEdit->FEdit;
    // The defaults live in the document's font and, for the text colour, in the edit's palette, so
    // each property is carried over by hand.
    if (FType == atDefaultText) {
        QFont Fonte = E->document()->defaultFont();
        if (Format.hasProperty(QTextFormat::FontFamilies)) {
            Fonte.setFamilies(Format.fontFamilies().toStringList());
        }
        if (Format.hasProperty(QTextFormat::FontPointSize)) {
            Fonte.setPointSizeF(Format.fontPointSize());
        }
        if (Format.hasProperty(QTextFormat::FontWeight)) {
            Fonte.setBold(Format.fontWeight() >= QFont::Bold);
        }
        if (Format.hasProperty(QTextFormat::FontItalic)) {
            Fonte.setItalic(Format.fontItalic());
        }
        if (Format.hasProperty(QTextFormat::FontUnderline) || Format.hasProperty(QTextFormat::TextUnderlineStyle)) {
            Fonte.setUnderline(Format.fontUnderline());
        }
        if (Format.hasProperty(QTextFormat::FontStrikeOut)) {
            Fonte.setStrikeOut(Format.fontStrikeOut());
        }
        E->document()->setDefaultFont(Fonte);
        if (Format.hasProperty(QTextFormat::ForegroundBrush)) {
            QPalette P = E->palette();
            P.setColor(QPalette::Text, Format.foreground().color());
            E->setPalette(P);
        }
        return;
    }
    QTextCursor C = E->textCursor();
    if (!C.hasSelection() && FType == atWord) {
        C.select(QTextCursor::WordUnderCursor);
    }
    if (C.hasSelection()) {
        C.mergeCharFormat(Format);
    } else {
        // With nothing selected the change goes to the format of the text typed next.
        E->mergeCurrentCharFormat(Format);
    }
}

TFontStyles TTextAttributes::Style() const {
    const QTextCharFormat F = Format();
    // A character format states only what was set on it; resolving against the default font fills
    // in the rest, so a bold default shows as bold.
    const QFont Fonte = FType == atDefaultText ? F.font() : F.font().resolve(FEdit->FEdit->document()->defaultFont());
    TFontStyles S;
    if (Fonte.bold()) {
        S.Include(fsBold);
    }
    if (Fonte.italic()) {
        S.Include(fsItalic);
    }
    if (Fonte.underline()) {
        S.Include(fsUnderline);
    }
    if (Fonte.strikeOut()) {
        S.Include(fsStrikeOut);
    }
    return S;
}

// Writes all four properties, the false ones too, because a merge leaves alone what it is not
// given: an empty set would otherwise clear nothing.
void TTextAttributes::SetStyle(TFontStyles Value) {
    QTextCharFormat F;
    F.setFontWeight(Value.Contains(fsBold) ? QFont::Bold : QFont::Normal);
    F.setFontItalic(Value.Contains(fsItalic));
    F.setFontUnderline(Value.Contains(fsUnderline));
    F.setFontStrikeOut(Value.Contains(fsStrikeOut));
    Merge(F);
}

QString TTextAttributes::Name() const {
    const QTextCharFormat F = Format();
    const QStringList Familias = F.fontFamilies().toStringList();
    if (!Familias.isEmpty() && !Familias.first().isEmpty()) {
        return Familias.first();
    }
    return FEdit->FEdit->document()->defaultFont().family();
}

void TTextAttributes::SetName(const QString& Value) {
    if (Value.isEmpty()) {
        return;
    }
    QTextCharFormat F;
    F.setFontFamilies({Value});
    Merge(F);
}

Integer TTextAttributes::Size() const {
    const QTextCharFormat F = Format();
    // Without a size of its own, the text has the default font's size.
    const double Pontos = F.fontPointSize() > 0 ? F.fontPointSize() : FEdit->FEdit->document()->defaultFont().pointSizeF();
    return static_cast<Integer>(std::lround(Pontos));
}

void TTextAttributes::SetSize(Integer Value) {
    if (Value <= 0) {
        return;
    }
    QTextCharFormat F;
    F.setFontPointSize(std::min<Integer>(Value, 1638));
    Merge(F);
}

TColor TTextAttributes::Color() const {
    const QTextCharFormat F = Format();
    // No brush means that no colour was set on the text, which then shows in the palette's text
    // colour.
    if (F.foreground().style() == Qt::NoBrush) {
        return rtl::QColorToColor(FEdit->FEdit->palette().color(QPalette::Text));
    }
    return rtl::QColorToColor(F.foreground().color());
}

void TTextAttributes::SetColor(TColor Value) {
    QTextCharFormat F;
    F.setForeground(rtl::ColorToQColor(Value));
    Merge(F);
}

TColor TTextAttributes::BackColor() const {
    const QTextCharFormat F = Format();
    if (F.background().style() == Qt::NoBrush) {
        return clNone;
    }
    return rtl::QColorToColor(F.background().color());
}

void TTextAttributes::SetBackColor(TColor Value) {
    QTextCharFormat F;
    if (Value == clNone) {
        // A merge cannot take a property away, so clNone writes an empty brush, which BackColor
        // reads back as clNone.
        F.setBackground(Qt::NoBrush);
    } else {
        F.setBackground(rtl::ColorToQColor(Value));
    }
    Merge(F);
}

TSubscriptStyle TTextAttributes::SubscriptStyle() const {
    switch (Format().verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript:
        return sstSuperscript;
    case QTextCharFormat::AlignSubScript:
        return sstSubscript;
    default:
        return sstNone;
    }
}

void TTextAttributes::SetSubscriptStyle(TSubscriptStyle Value) {
    QTextCharFormat F;
    F.setVerticalAlignment(Value == sstSuperscript ? QTextCharFormat::AlignSuperScript
                           : Value == sstSubscript ? QTextCharFormat::AlignSubScript
                                                   : QTextCharFormat::AlignNormal);
    Merge(F);
}

// Name and size are taken only when the font has them, while style and colour are always written.
// All go in one merge, so the assignment is one change to the text.
void TTextAttributes::Assign(const TFont& Font) {
    QTextCharFormat F;
    if (!Font.Name().isEmpty()) {
        F.setFontFamilies({Font.Name()});
    }
    if (Font.Size() > 0) {
        F.setFontPointSize(Font.Size());
    }
    const TFontStyles S = Font.Style();
    F.setFontWeight(S.Contains(fsBold) ? QFont::Bold : QFont::Normal);
    F.setFontItalic(S.Contains(fsItalic));
    F.setFontUnderline(S.Contains(fsUnderline));
    F.setFontStrikeOut(S.Contains(fsStrikeOut));
    F.setForeground(rtl::ColorToQColor(Font.Color()));
    Merge(F);
}

namespace {
// The blocks the selection touches, through one edit block.
template <typename F>
void CadaBloco(QTextEdit* E, F&& Fazer) {
    QTextCursor C = E->textCursor();
    QTextDocument* Doc = E->document();
    QTextBlock B = Doc->findBlock(C.selectionStart());
    // The last block is found before anything changes. It is compared after the work is done on a
    // block, so with no selection the caret's own paragraph is still handled, and a block where
    // the selection ends is included.
    const QTextBlock Ultimo = Doc->findBlock(C.selectionEnd());
    QTextCursor Edicao(Doc);
    // The edit block joins the changes of all the paragraphs into one undo step.
    Edicao.beginEditBlock();
    while (B.isValid()) {
        Fazer(Edicao, B);
        if (B == Ultimo) {
            break;
        }
        B = B.next();
    }
    Edicao.endEditBlock();
}

QTextBlockFormat FormatoBloco(QTextEdit* E) {
    return E->document()->findBlock(E->textCursor().selectionStart()).blockFormat();
}

// Starts from each paragraph's own format, so what Mudar does not touch is kept, and Mudar can
// compute from values that differ between paragraphs.
void MesclarBlocos(QTextEdit* E, const std::function<void(QTextBlockFormat&)>& Mudar) {
    CadaBloco(E, [&](QTextCursor& C, const QTextBlock& B) {
        QTextBlockFormat F = B.blockFormat();
        Mudar(F);
        C.setPosition(B.position());
        C.setBlockFormat(F);
    });
}
}  // namespace

TParaAlignment TParaAttributes::Alignment() const {
    const Qt::Alignment A = FormatoBloco(FEdit->FEdit).alignment() & Qt::AlignHorizontal_Mask;
    if (A & Qt::AlignJustify) {
        return paJustify;
    }
    if (A & Qt::AlignHCenter) {
        return paCenter;
    }
    if (A & (Qt::AlignRight)) {
        return paRightJustify;
    }
    return paLeftJustify;
}

void TParaAttributes::SetAlignment(TParaAlignment Value) {
    // Qt mirrors left and right in right-to-left paragraphs; AlignAbsolute keeps them on the side
    // asked for.
    const Qt::Alignment A = Value == paJustify        ? Qt::AlignJustify
                            : Value == paCenter       ? Qt::AlignHCenter
                            : Value == paRightJustify ? (Qt::AlignRight | Qt::AlignAbsolute)
                                                      : (Qt::AlignLeft | Qt::AlignAbsolute);
    MesclarBlocos(FEdit->FEdit, [&](QTextBlockFormat& F) { F.setAlignment(A); });
}

// Qt keeps a margin for all lines and an offset for the first; this class gives the first line's
// position and the offset of the other lines from it. A margin of 72 and an offset of -24 pixels
// read as a first indent of 36 points and a left indent of 18.
Integer TParaAttributes::FirstIndent() const {
    const QTextBlockFormat F = FormatoBloco(FEdit->FEdit);
    return PixelsParaPontos(F.leftMargin() + F.textIndent());
}

void TParaAttributes::SetFirstIndent(Integer Value) {
    const double Primeira = PontosParaPixels(LimitarRecuo(Value));
    MesclarBlocos(FEdit->FEdit, [&](QTextBlockFormat& F) {
        // The other lines' distance from the first is kept: moving the first line to 36 points
        // with a distance of 24 pixels sets the margin to 48 + 24 = 72.
        const double Resto = -F.textIndent();
        F.setLeftMargin(Primeira + Resto);
    });
}

Integer TParaAttributes::LeftIndent() const {
    return PixelsParaPontos(-FormatoBloco(FEdit->FEdit).textIndent());
}

void TParaAttributes::SetLeftIndent(Integer Value) {
    const double Resto = PontosParaPixels(LimitarRecuo(Value));
    MesclarBlocos(FEdit->FEdit, [&](QTextBlockFormat& F) {
        // Read before the offset is changed, as the first line must stay in place. From margin 72
        // and offset -24 the first line is at 48; a left indent of 0 then gives offset 0 and
        // margin 48.
        const double Primeira = F.leftMargin() + F.textIndent();
        F.setTextIndent(-Resto);
        F.setLeftMargin(Primeira + Resto);
    });
}

Integer TParaAttributes::RightIndent() const {
    return PixelsParaPontos(FormatoBloco(FEdit->FEdit).rightMargin());
}

void TParaAttributes::SetRightIndent(Integer Value) {
    const double Direita = PontosParaPixels(LimitarRecuo(Value));
    MesclarBlocos(FEdit->FEdit, [&](QTextBlockFormat& F) { F.setRightMargin(Direita); });
}

TNumberingStyle TParaAttributes::Numbering() const {
    return FEdit->FEdit->document()->findBlock(FEdit->FEdit->textCursor().selectionStart()).textList() != nullptr
               ? nsBullet
               : nsNone;
}

void TParaAttributes::SetNumbering(TNumberingStyle Value) {
    QTextEdit* E = FEdit->FEdit;
    // Shared by the paragraphs of one call, so that they form a single list; the first one without
    // a list creates it.
    QTextList* Lista = nullptr;
    CadaBloco(E, [&](QTextCursor& C, const QTextBlock& B) {
        if (QTextList* Atual = B.textList(); Atual != nullptr) {
            if (Value == nsNone) {
                Atual->remove(B);
                // Taking a block out of a list leaves the list's indent on the block. The format
                // is read after the removal, then set back to no indent.
                QTextBlockFormat F = B.blockFormat();
                F.setIndent(0);
                C.setPosition(B.position());
                C.setBlockFormat(F);
            }
            // A paragraph already in a list stays in it when bullets are asked for, with its style
            // as it is.
            return;
        }
        if (Value == nsNone) {
            return;
        }
        C.setPosition(B.position());
        if (Lista == nullptr) {
            QTextListFormat F;
            F.setStyle(QTextListFormat::ListDisc);
            Lista = C.createList(F);
        } else {
            Lista->add(B);
        }
    });
}

Integer TParaAttributes::SpaceBefore() const {
    return PixelsParaPontos(FormatoBloco(FEdit->FEdit).topMargin());
}

void TParaAttributes::SetSpaceBefore(Integer Value) {
    const double V = PontosParaPixels(std::clamp<Integer>(Value, 0, MaxIndent));
    MesclarBlocos(FEdit->FEdit, [&](QTextBlockFormat& F) { F.setTopMargin(V); });
}

Integer TParaAttributes::SpaceAfter() const {
    return PixelsParaPontos(FormatoBloco(FEdit->FEdit).bottomMargin());
}

void TParaAttributes::SetSpaceAfter(Integer Value) {
    const double V = PontosParaPixels(std::clamp<Integer>(Value, 0, MaxIndent));
    MesclarBlocos(FEdit->FEdit, [&](QTextBlockFormat& F) { F.setBottomMargin(V); });
}

// Qt stores a type and a height, and the three common percentages have rules of their own. A
// multiple of 150 therefore reads back as lsOneAndHalf, and 120 as lsMultiple.
TLineSpacingRule TParaAttributes::LineSpacingRule() const {
    const QTextBlockFormat F = FormatoBloco(FEdit->FEdit);
    switch (F.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (qFuzzyCompare(F.lineHeight(), 150.0)) {
            return lsOneAndHalf;
        }
        if (qFuzzyCompare(F.lineHeight(), 200.0)) {
            return lsDouble;
        }
        return qFuzzyCompare(F.lineHeight(), 100.0) ? lsSingle : lsMultiple;
    case QTextBlockFormat::MinimumHeight:
        return lsSpecifiedOrMore;
    case QTextBlockFormat::FixedHeight:
        return lsSpecified;
    default:
        return lsSingle;
    }
}

// The unit follows the rule: points for the two specified heights, a percentage for lsMultiple,
// and 0 where the rule alone says it all.
Integer TParaAttributes::LineSpacing() const {
    const QTextBlockFormat F = FormatoBloco(FEdit->FEdit);
    switch (LineSpacingRule()) {
    case lsSpecifiedOrMore:
    case lsSpecified:
        return PixelsParaPontos(F.lineHeight());
    case lsMultiple:
        return static_cast<Integer>(std::lround(F.lineHeight()));
    default:
        return 0;
    }
}

void TParaAttributes::SetLineSpacing(TLineSpacingRule Rule, Integer Value) {
    double Altura = 0;
    int Tipo = QTextBlockFormat::SingleHeight;
    switch (Rule) {
    case lsOneAndHalf:
        Tipo = QTextBlockFormat::ProportionalHeight, Altura = 150;
        break;
    case lsDouble:
        Tipo = QTextBlockFormat::ProportionalHeight, Altura = 200;
        break;
    case lsSpecifiedOrMore:
    case lsSpecified:
        Tipo = Rule == lsSpecified ? QTextBlockFormat::FixedHeight : QTextBlockFormat::MinimumHeight;
        // Spacing in points is stored as pixels, so 12 points become 16; the percentages in the
        // other cases are stored unchanged.
        Altura = PontosParaPixels(std::clamp<Integer>(Value, 0, MaxIndent));
        break;
    case lsMultiple:
        Tipo = QTextBlockFormat::ProportionalHeight, Altura = std::clamp<Integer>(Value, 1, 1000);
        break;
    default:
        break;
    }
    MesclarBlocos(FEdit->FEdit, [&](QTextBlockFormat& F) { F.setLineHeight(Altura, Tipo); });
}

// A Qt tab has no place for a leader or a bar, so these are kept in two lists of numbers in the
// paragraph format, matched to the tabs by position.
std::vector<TParaAttributes::TStop> TParaAttributes::Stops() const {
    const QTextBlockFormat F = FormatoBloco(FEdit->FEdit);
    const QList<QTextOption::Tab> Tabs = F.tabPositions();
    const QList<int> Guias = F.property(rtl::RtfTabLeadersProperty).value<QList<int>>();
    const QList<int> Barras = F.property(rtl::RtfTabBarsProperty).value<QList<int>>();
    std::vector<TStop> R;
    R.reserve(static_cast<size_t>(Tabs.size()));
    for (qsizetype I = 0; I < Tabs.size(); ++I) {
        const QTextOption::Tab& T = Tabs[I];
        TTabAlignment A = taOrdinaryTab;
        if (T.type == QTextOption::RightTab) {
            A = taRightTab;
        } else if (T.type == QTextOption::CenterTab) {
            A = taCenterTab;
        } else if (T.type == QTextOption::DelimiterTab) {
            // Either list may be missing or shorter than the tabs, which means no bar and no
            // leader for the rest. The bar list is looked at only for a tab of Qt's ordinary type.
            A = taDecimalTab;
        } else if (I < Barras.size() && Barras[I] != 0) {
            A = taVerticalTab;
        }
        TTabLeader L = tlNone;
        switch (I < Guias.size() ? Guias[I] : rtl::RtfLeaderNone) {
        // Two kinds of dots become one style here, so writing the stops back stores the plain dot
        // for both.
        case rtl::RtfLeaderDot:
        case rtl::RtfLeaderMiddleDot:
            L = tlDotted;
            break;
        case rtl::RtfLeaderHyphen:
            L = tlDashed;
            break;
        case rtl::RtfLeaderUnderline:
            L = tlUnderlined;
            break;
        case rtl::RtfLeaderThick:
            L = tlThick;
            break;
        case rtl::RtfLeaderEqual:
            L = tlDouble;
            break;
        default:
            break;
        }
        R.push_back({PixelsParaPontos(T.position), A, L});
    }
    return R;
}

void TParaAttributes::SetStops(const std::vector<TStop>& Value) {
    QList<QTextOption::Tab> Tabs;
    QList<int> Guias;
    QList<int> Barras;
    bool ComGuia = false;
    for (const TStop& S : Value) {
        QTextOption::Tab T;
        T.position = PontosParaPixels(std::clamp<Integer>(S.Position, 0, MaxIndent));
        switch (S.Alignment) {
        case taRightTab:
            T.type = QTextOption::RightTab;
            break;
        case taCenterTab:
            T.type = QTextOption::CenterTab;
            break;
        case taDecimalTab:
            T.type = QTextOption::DelimiterTab;
            // Decimal tabs line numbers up on the comma.
            T.delimiter = u',';
            break;
        default:
            T.type = QTextOption::LeftTab;
            break;
        }
        Tabs << T;
        // Indexed by the leader's value, so its order has to follow the values of TTabLeader; it
        // is the reverse of the switch in Stops.
        static constexpr int Mapa[] = {rtl::RtfLeaderNone,      rtl::RtfLeaderDot,   rtl::RtfLeaderHyphen,
                                       rtl::RtfLeaderUnderline, rtl::RtfLeaderThick, rtl::RtfLeaderEqual};
        Guias << Mapa[S.Leader];
        ComGuia = ComGuia || S.Leader != tlNone;
        Barras << (S.Alignment == taVerticalTab ? 1 : 0);
    }
    MesclarBlocos(FEdit->FEdit, [&](QTextBlockFormat& F) {
        F.setTabPositions(Tabs);
        // The extra lists are written only when a stop uses them and are cleared otherwise, so
        // that no list from earlier tabs stays behind and is matched to the new ones.
        if (ComGuia) {
            F.setProperty(rtl::RtfTabLeadersProperty, QVariant::fromValue(Guias));
        } else {
            F.clearProperty(rtl::RtfTabLeadersProperty);
        }
        if (Barras.contains(1)) {
            F.setProperty(rtl::RtfTabBarsProperty, QVariant::fromValue(Barras));
        } else {
            F.clearProperty(rtl::RtfTabBarsProperty);
        }
    });
}

Integer TParaAttributes::TabCount() const {
    return static_cast<Integer>(Stops().size());
}

void TParaAttributes::SetTabCount(Integer Value) {
    if (Value < 0 || Value > MaxTabStops) {
        throw ERangeError(QStringLiteral("Número de tabulações fora do intervalo (0 a %1): %2").arg(MaxTabStops).arg(Value));
    }
    std::vector<TStop> S = Stops();
    // Growing adds ordinary stops at position 0 for the caller to place, and shrinking drops the
    // stops at the end.
    S.resize(static_cast<size_t>(Value), TStop{0, taOrdinaryTab, tlNone});
    SetStops(S);
}

namespace {
void IndiceTab(Integer Index, size_t Count) {
    // Negative values are caught before the cast, which would turn them into huge unsigned
    // numbers.
    if (Index < 0 || static_cast<size_t>(Index) >= Count) {
        throw ERangeError(QStringLiteral("Índice de tabulação fora do intervalo: %1").arg(Index));
    }
}
}  // namespace

// The member pointer chooses which part of the stop is read, so position, alignment and leader
// share one range check.
template <typename T>
T TParaAttributes::Campo(Integer Index, T TStop::*Membro) const {
    const auto S = Stops();
    IndiceTab(Index, S.size());
    return S[static_cast<size_t>(Index)].*Membro;
}

// Changes one field in the list of the first selected paragraph and writes that whole list to
// every selected paragraph, so they all end up with the same stops.
template <typename T>
void TParaAttributes::SetCampo(Integer Index, T TStop::*Membro, T Value) {
    auto S = Stops();
    IndiceTab(Index, S.size());
    S[static_cast<size_t>(Index)].*Membro = Value;
    SetStops(S);
}

Integer TParaAttributes::Tab(Integer Index) const {
    return Campo(Index, &TStop::Position);
}

void TParaAttributes::SetTab(Integer Index, Integer Value) {
    SetCampo(Index, &TStop::Position, Value);
}

TTabAlignment TParaAttributes::TabAlignment(Integer Index) const {
    return Campo(Index, &TStop::Alignment);
}

void TParaAttributes::SetTabAlignment(Integer Index, TTabAlignment Value) {
    SetCampo(Index, &TStop::Alignment, Value);
}

TTabLeader TParaAttributes::TabLeader(Integer Index) const {
    return Campo(Index, &TStop::Leader);
}

void TParaAttributes::SetTabLeader(Integer Index, TTabLeader Value) {
    SetCampo(Index, &TStop::Leader, Value);
}

// ---- TDBRichEdit --------------------------------------------------------------------------------

namespace {
// Set while the control shows the field: its own change notices mark nothing.
class TGuarda {
public:
    // Keeps the earlier value and puts that back, so a guard inside another does not clear the
    // flag too soon.
    explicit TGuarda(bool& Flag) : FFlag(Flag), FAntes(Flag) { FFlag = true; }
    ~TGuarda() { FFlag = FAntes; }
    TGuarda(const TGuarda&) = delete;
    TGuarda& operator=(const TGuarda&) = delete;

private:
    bool& FFlag;
    bool FAntes;
};
}  // namespace

TARNEX_IMPLEMENT_CLASS(TDBRichEdit) {
    P.Component("DataSource", &TDBRichEdit::DataSource, &TDBRichEdit::SetDataSource);
    P.String("DataField", &TDBRichEdit::DataField, &TDBRichEdit::SetDataField);
}

TDBRichEdit::TDBRichEdit(TComponent* AOwner) : TRichEdit(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
    FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
    FDataLink->OnEditingChange = [this](TObject*) { UpdateReadOnly(); };
    FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
    FDataLink->OnFocusControl = [this](TObject*) {
        if (CanFocus()) {
            SetFocus();
        }
    };
    // Starts locked; UpdateReadOnly opens it once a field is loaded and the dataset is being
    // edited.
    TRichEdit::SetReadOnly(true);
}

TDBRichEdit::~TDBRichEdit() {
    // The handlers go first because releasing the data source can raise them, and they would then
    // work on a control that is being destroyed.
    FDataLink->OnDataChange = TNotifyEvent();
    FDataLink->OnEditingChange = TNotifyEvent();
    FDataLink->OnUpdateData = TNotifyEvent();
    FDataLink->OnFocusControl = TNotifyEvent();
    FDataLink->SetDataSource(nullptr);
    DetachWidget();
}

void TDBRichEdit::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSourceOf(this, Value);
    DataChange();
}

void TDBRichEdit::SetDataField(const QString& Value) {
    FDataLink->SetFieldName(Value);
    DataChange();
}

void TDBRichEdit::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && FDataLink != nullptr && AComponent == DataSource()) {
        FDataLink->SetDataSource(nullptr);
    }
}

// Sets the text only when it differs, so a repeated notice for the same record does not lose the
// caret or the undo history. In RTF mode an edited text is always loaded again, since FCarregado
// tells what was loaded and not what is shown now.
void TDBRichEdit::CarregarTexto(const QString& Value) {
    const TGuarda Carga(FLoading);
    // An RTF text is compared as stored: the shown text is its plain text.
    if (PlainText() ? Value != Text() : Value != FCarregado || FAlterado) {
        SetText(Value);
    }
    FCarregado = PlainText() ? QString() : Value;
    FAlterado = false;
}

void TDBRichEdit::DataChange() {
    // Cleared before anything else, so the old record's text cannot be written to the new one if
    // loading fails.
    FMemoLoaded = false;
    if (Field() == nullptr) {
        CarregarTexto(QString());
        UpdateReadOnly();
        return;
    }
    LoadMemo();
}

void TDBRichEdit::LoadMemo() {
    if (!FMemoLoaded && Field() != nullptr) {
        if (!PlainText()) {
            // RTF as it is stored; any other text shows as plain text.
            CarregarTexto(Field()->AsString());
        } else if (Field()->IsBlob()) {
            // The lines (CR LF, LF or CR between them, a final break adding none).
            QString Linhas = Field()->AsString();
            Linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            if (Linhas.endsWith(u'\n')) {
                Linhas.chop(1);
            }
            CarregarTexto(Linhas);
        } else {
            CarregarTexto(Field()->Text());
        }
        // Set only after the text is in place; the read-only state below and UpdateData both
        // depend on it.
        FMemoLoaded = true;
    }
    UpdateReadOnly();
}

void TDBRichEdit::UpdateReadOnly() {
    // Both are needed: the dataset in edit mode and the field's text loaded. Otherwise typing
    // could replace a value that was never shown.
    TRichEdit::SetReadOnly(!(FDataLink->Editing() && FMemoLoaded));
}

void TDBRichEdit::UpdateData() {
    if (Field() == nullptr || !FMemoLoaded) {
        return;
    }
    if (!PlainText()) {
        const TRichStreamModes Modo = StreamMode();
        // A field always gets the whole document, so a selection-only mode is set aside while the
        // RTF is made and put back afterwards.
        SetStreamMode({});
        // One character for each byte, which BytesRtf turns back into the same bytes when the
        // field is loaded.
        Field()->SetAsString(QString::fromLatin1(RtfText()));
        SetStreamMode(Modo);
    } else if (Field()->IsBlob()) {
        // The lines as the platform streams them: CR LF between them.
        Field()->SetAsString(QString(Text()).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    } else {
        Field()->SetAsString(Text());
    }
}

void TDBRichEdit::Change() {
    if (!FLoading) {
        FAlterado = true;
    }
    // Tells the link of edits only, and before the inherited part, so the field is already marked
    // as changed when OnChange runs.
    if (!FLoading && FMemoLoaded) {
        FDataLink->Modified();
    }
    inherited::Change();
}

void TDBRichEdit::SetSelText(const QString& Value) {
    // Edit asks the dataset for edit mode; if it refuses, the text stays as it was.
    if (!FMemoLoaded || !FDataLink->Edit()) {
        return;
    }
    inherited::SetSelText(Value);
}

void TDBRichEdit::KeyDown(Word& Key, TShiftState Shift) {
    const bool Ctrl = Shift.Contains(ssCtrl);
    // These keys change the text without a character in KeyPress that could be stopped, so edit
    // mode is asked for here. A refusal sets the key to 0, which cancels it.
    if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift)) ||
        (Ctrl && (Key == 'V' || Key == 'X' || Key == 'Z' || Key == 'Y'))) {
        if (!FMemoLoaded || !FDataLink->Edit()) {
            Key = 0;
            return;
        }
    }
    // Escape gives up the pending change through the link before the key goes on to the inherited
    // handling.
    if (Key == VK_ESCAPE && FDataLink->Editing()) {
        FDataLink->Reset();
    }
    inherited::KeyDown(Key, Shift);
}

void TDBRichEdit::KeyPress(QChar& Key) {
    // The inherited handling may empty the key when the text is full. An empty key is none of the
    // kinds below, so it does not put the dataset in edit mode.
    inherited::KeyPress(Key);
    const bool Texto = Key.unicode() >= 0x20 && Key.unicode() != 0x7F;
    // Backspace and the control characters that Ctrl+V and Ctrl+X produce.
    const bool Edicao = Key == QChar(8) || Key == QChar(0x16) || Key == QChar(0x18);
    const bool Linha = Key == QChar(13) && WantReturns();
    if (!(Texto || Edicao || Linha)) {
        return;
    }
    // Checked before edit mode is asked for, so a character the field refuses does not start an
    // edit. A field with no listed characters accepts them all.
    if (Texto && Field() != nullptr && Field()->ValidChars().any() && !Field()->IsValidChar(Key)) {
        rtl::MessageBeep();
        Key = QChar();
        return;
    }
    if (!FMemoLoaded || !FDataLink->Edit()) {
        Key = QChar();
    }
}

void TDBRichEdit::DoExit() {
    try {
        // Leaving the control stores the text. If the field or dataset refuses it, focus comes
        // back, the error goes to the application and the inherited exit does not run, so the user
        // stays on the text to correct.
        FDataLink->UpdateRecord();
    } catch (Exception& E) {
        if (CanFocus()) {
            SetFocus();
        }
        rtl::Application().HandleException(E, this);
        return;
    }
    inherited::DoExit();
}

namespace {
// Forms name the classes in their streams.
[[maybe_unused]] const bool RichEditClassesRegistered =
    (rtl::RegisterClass(TRichEdit::StaticClass()), rtl::RegisterClass(TDBRichEdit::StaticClass()), true);
}  // namespace
