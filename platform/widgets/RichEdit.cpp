#include "platform/widgets/RichEdit.h"

#include <QMimeData>
#include <QMouseEvent>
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
    explicit TEditorTexto(std::function<Integer()> Espaco) : FEspaco(std::move(Espaco)) {}

protected:
    void insertFromMimeData(const QMimeData* Source) override {
        if (Source == nullptr || !Source->hasText()) {
            return;
        }
        QString Texto = Source->text();
        if (const Integer Livre = FEspaco(); Livre >= 0 && Texto.size() > Livre) {
            Texto.truncate(Livre);
        }
        if (!Texto.isEmpty()) {
            textCursor().insertText(Texto);
        }
    }
    bool canInsertFromMimeData(const QMimeData* Source) const override {
        return Source != nullptr && Source->hasText();
    }

private:
    std::function<Integer()> FEspaco;
};

// The addresses a rich edit underlines: a scheme or "www." up to a blank or a delimiter.
const QRegularExpression& PadraoUrl() {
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
    P.Event("OnChange", &TRichEdit::OnChange);
    P.Event("OnSelectionChange", &TRichEdit::OnSelectionChange);
}

TRichEdit::TRichEdit(TComponent* AOwner) : TWinControl(AOwner) {
    FEdit = new TEditorTexto([this] { return Espaco(); });
    FEdit->setAcceptRichText(false);
    FEdit->setUndoRedoEnabled(true);
    FLines = std::make_unique<TRichLines>(this);
    QObject::connect(FEdit, &QTextEdit::textChanged, FEdit, rtl::EventSlot(this, [this] { Change(); }));
    QObject::connect(FEdit, &QTextEdit::selectionChanged, FEdit,
                     rtl::EventSlot(this, [this] { OnSelectionChange(this); }));
    SetWidget(FEdit);
    SetMouseWidget(FEdit->viewport());
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
    SetScrollBars(ssNone);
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

void TRichEdit::SetWidgetText(const QString& Value) {
    FSettingText = true;
    FEdit->setPlainText(Value);
    FSettingText = false;
    FModified = false;
}

void TRichEdit::Change() {
    if (!FSettingText) {
        FModified = true;
    }
    if (FAutoUrlDetect) {
        DetectarLinks();
    }
    OnChange(this);
}

Integer TRichEdit::SelStart() const {
    return FEdit->textCursor().selectionStart();
}

void TRichEdit::SetSelStart(Integer Value) {
    QTextCursor C = FEdit->textCursor();
    C.setPosition(std::clamp<Integer>(Value, 0, static_cast<Integer>(Text().size())));
    FEdit->setTextCursor(C);
}

Integer TRichEdit::SelLength() const {
    const QTextCursor C = FEdit->textCursor();
    return C.selectionEnd() - C.selectionStart();
}

void TRichEdit::SetSelLength(Integer Value) {
    QTextCursor C = FEdit->textCursor();
    const Integer Inicio = C.selectionStart();
    const Integer Tamanho = static_cast<Integer>(Text().size());
    C.setPosition(Inicio);
    C.setPosition(std::clamp<Integer>(Inicio + Value, 0, Tamanho), QTextCursor::KeepAnchor);
    FEdit->setTextCursor(C);
}

QString TRichEdit::SelText() const {
    // Qt's paragraph separator is a line break of the text.
    return FEdit->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

Integer TRichEdit::Espaco() const {
    if (FMaxLength <= 0) {
        return -1;
    }
    return std::max<Integer>(0, FMaxLength - static_cast<Integer>(Text().size()) + SelLength());
}

void TRichEdit::SetSelText(const QString& Value) {
    QString Texto = Value;
    if (const Integer Livre = Espaco(); Livre >= 0 && Texto.size() > Livre) {
        Texto.truncate(Livre);
    }
    QTextCursor C = FEdit->textCursor();
    C.insertText(Texto);
    FEdit->setTextCursor(C);
}

void TRichEdit::SelectAll() {
    FEdit->selectAll();
}

bool TRichEdit::ReadOnly() const {
    return FEdit->isReadOnly();
}

void TRichEdit::SetReadOnly(bool Value) {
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
    FEdit->undo();
}

bool TRichEdit::CanRedo() const {
    return FEdit->document()->isRedoAvailable();
}

void TRichEdit::Redo() {
    FEdit->redo();
}

void TRichEdit::KeyPress(QChar& Key) {
    inherited::KeyPress(Key);
    if (Key.isNull() || FMaxLength <= 0) {
        return;
    }
    const bool Linha = Key == QChar(13) && FWantReturns;
    if ((Key.unicode() >= 32 && Key.unicode() != 0x7F) || Linha) {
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
        MostrarLinks();
    }
}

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
    const Integer Pos = Onde.position() - (Ponto.x() < R.left() ? 1 : 0);
    const TLink* L = LinkAt(std::max<Integer>(Pos, 0));
    if (L == nullptr) {
        return false;
    }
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

// ---- TDBRichEdit --------------------------------------------------------------------------------

namespace {
// Set while the control shows the field: its own change notices mark nothing.
class TGuarda {
public:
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
    TRichEdit::SetReadOnly(true);
}

TDBRichEdit::~TDBRichEdit() {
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

void TDBRichEdit::CarregarTexto(const QString& Value) {
    const TGuarda Carga(FLoading);
    if (Value != Text()) {
        SetText(Value);
    }
}

void TDBRichEdit::DataChange() {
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
        if (Field()->IsBlob()) {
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
        FMemoLoaded = true;
    }
    UpdateReadOnly();
}

void TDBRichEdit::UpdateReadOnly() {
    TRichEdit::SetReadOnly(!(FDataLink->Editing() && FMemoLoaded));
}

void TDBRichEdit::UpdateData() {
    if (Field() == nullptr || !FMemoLoaded) {
        return;
    }
    if (Field()->IsBlob()) {
        // The lines as the platform streams them: CR LF between them.
        Field()->SetAsString(QString(Text()).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    } else {
        Field()->SetAsString(Text());
    }
}

void TDBRichEdit::Change() {
    if (!FLoading && FMemoLoaded) {
        FDataLink->Modified();
    }
    inherited::Change();
}

void TDBRichEdit::SetSelText(const QString& Value) {
    if (!FMemoLoaded || !FDataLink->Edit()) {
        return;
    }
    inherited::SetSelText(Value);
}

void TDBRichEdit::KeyDown(Word& Key, TShiftState Shift) {
    const bool Ctrl = Shift.Contains(ssCtrl);
    if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift)) ||
        (Ctrl && (Key == 'V' || Key == 'X' || Key == 'Z' || Key == 'Y'))) {
        if (!FMemoLoaded || !FDataLink->Edit()) {
            Key = 0;
            return;
        }
    }
    if (Key == VK_ESCAPE && FDataLink->Editing()) {
        FDataLink->Reset();
    }
    inherited::KeyDown(Key, Shift);
}

void TDBRichEdit::KeyPress(QChar& Key) {
    inherited::KeyPress(Key);
    const bool Texto = Key.unicode() >= 0x20 && Key.unicode() != 0x7F;
    const bool Edicao = Key == QChar(8) || Key == QChar(0x16) || Key == QChar(0x18);
    const bool Linha = Key == QChar(13) && WantReturns();
    if (!(Texto || Edicao || Linha)) {
        return;
    }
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
