#include "platform/widgets/MaskEdit.h"

#include <QLineEdit>
#include <algorithm>

#include "platform/widgets/Application.h"
#include "platform/widgets/Spin.h"

namespace {
using TPosition = TEditMaskLayout::TPosition;

bool IsRequired(QChar MaskChar) {
    return MaskChar == u'L' || MaskChar == u'A' || MaskChar == u'C' || MaskChar == u'0';
}

bool IsAsciiDigit(QChar C) {
    return C >= u'0' && C <= u'9';
}

void Beep() {
    rtl::MessageBeep();
}
}  // namespace

// --- TMaskEdit ----------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TMaskEdit) {
    P.String("EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask);
}

TMaskEdit::TMaskEdit(TComponent* AOwner) : TEdit(AOwner) {
    QObject::connect(LineEdit(), &QLineEdit::textEdited, LineEdit(),
                     rtl::EventSlot(this, [this](const QString& V) { TextEdited(V); }));
}

TMaskEdit::~TMaskEdit() = default;

void TMaskEdit::SetEditMask(const QString& Value) {
    if (Value == FEditMask) {
        return;
    }
    const QString Old = Text();
    FEditMask = Value;
    FLayout = rtl::ParseEditMask(Value);
    if (IsMasked()) {
        LineEdit()->setMaxLength(static_cast<int>(FLayout.Positions.size()));
    } else {
        SetMaxLength(MaxLength());
    }
    SetText(Old);
}

QString TMaskEdit::EditText() const {
    return LineEdit()->text();
}

void TMaskEdit::SetEditText(const QString& Value) {
    ShowEditText(IsMasked() ? Normalized(Value) : Value);
}

QString TMaskEdit::GetText() const {
    return IsMasked() ? rtl::MaskEditTextToText(FLayout, EditText()) : inherited::GetText();
}

void TMaskEdit::SetWidgetText(const QString& Value) {
    if (!IsMasked()) {
        inherited::SetWidgetText(Value);
        return;
    }
    ShowEditText(rtl::FormatMaskLayout(FLayout, Value, FLayout.Blank));
}

void TMaskEdit::ShowEditText(const QString& Value) {
    FCanUndo = false;
    FShowing = true;
    LineEdit()->setText(Value);
    LineEdit()->setModified(false);
    FShowing = false;
    FShown = LineEdit()->text();
}

void TMaskEdit::UserChange(const QString& Value, int Cursor) {
    if (Value != FShown) {
        FUndoText = FShown;
        FUndoCursor = LineEdit()->cursorPosition();
        FCanUndo = true;
    }
    FShowing = true;
    if (Value != LineEdit()->text()) {
        LineEdit()->setText(Value);
    }
    FShowing = false;
    FShown = Value;
    LineEdit()->setCursorPosition(Cursor);
    LineEdit()->setModified(true);
}

bool TMaskEdit::Modified() const {
    return LineEdit()->isModified();
}

void TMaskEdit::SetModified(bool Value) {
    LineEdit()->setModified(Value);
}

bool TMaskEdit::EditCanModify() const {
    return !ReadOnly();
}

void TMaskEdit::Reset() {
    if (IsMasked()) {
        ShowEditText(FOldValue);
    }
}

void TMaskEdit::ValidateEdit() {
    if (!IsMasked() || !Modified()) {
        return;
    }
    const QString Text = EditText();
    for (std::size_t I = 0; I < FLayout.Positions.size(); ++I) {
        const TPosition& Pos = FLayout.Positions[I];
        if (!Pos.Input || !IsRequired(Pos.Char)) {
            continue;
        }
        const QChar C =
            I < static_cast<std::size_t>(Text.size()) ? Text.at(static_cast<qsizetype>(I)) : FLayout.Blank;
        if (C == FLayout.Blank || (C == u' ' && Pos.Char != u'C')) {
            LineEdit()->setCursorPosition(static_cast<int>(I));
            throw EDBEditError(
                QStringLiteral("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações"));
        }
    }
}

bool TMaskEdit::Accepts(const TPosition& Pos, QChar& Char) const {
    switch (Pos.Char.unicode()) {
        case u'0':
        case u'9':
            return IsAsciiDigit(Char);
        case u'#':
            return IsAsciiDigit(Char) || Char == u' ' || Char == u'+' || Char == u'-';
        case u'L':
        case u'l':
            if (!Char.isLetter()) {
                return false;
            }
            break;
        case u'A':
        case u'a':
            if (!Char.isLetterOrNumber()) {
                return false;
            }
            break;
        default:
            break;
    }
    if (Pos.Case == TEditMaskLayout::caUpper) {
        Char = QString(Char).toUpper().at(0);
    } else if (Pos.Case == TEditMaskLayout::caLower) {
        Char = QString(Char).toLower().at(0);
    }
    return true;
}

int TMaskEdit::NextInput(int From) const {
    for (int I = std::max(0, From); I < static_cast<int>(FLayout.Positions.size()); ++I) {
        if (FLayout.Positions[static_cast<std::size_t>(I)].Input) {
            return I;
        }
    }
    return -1;
}

int TMaskEdit::PreviousInput(int Before) const {
    for (int I = std::min(Before, static_cast<int>(FLayout.Positions.size())) - 1; I >= 0; --I) {
        if (FLayout.Positions[static_cast<std::size_t>(I)].Input) {
            return I;
        }
    }
    return -1;
}

QString TMaskEdit::Blanked(const QString& Text, int From, int To) const {
    QString Result = Text;
    for (int I = std::max(0, From); I < std::min(To, static_cast<int>(Result.size())); ++I) {
        if (FLayout.Positions[static_cast<std::size_t>(I)].Input) {
            Result[I] = FLayout.Blank;
        }
    }
    return Result;
}

QString TMaskEdit::Normalized(const QString& Value) const {
    QString Result;
    for (std::size_t I = 0; I < FLayout.Positions.size(); ++I) {
        const TPosition& Pos = FLayout.Positions[I];
        if (!Pos.Input) {
            Result += Pos.Char;
            continue;
        }
        QChar C =
            I < static_cast<std::size_t>(Value.size()) ? Value.at(static_cast<qsizetype>(I)) : FLayout.Blank;
        if (C != FLayout.Blank && C != u' ' && !Accepts(Pos, C)) {
            C = FLayout.Blank;
        }
        Result += C;
    }
    return Result;
}

bool TMaskEdit::TypeChar(QString& Text, int& Cursor, QChar Char) const {
    const int Target = NextInput(Cursor);
    if (Target >= 0) {
        QChar C = Char;
        if (Accepts(FLayout.Positions[static_cast<std::size_t>(Target)], C)) {
            Text[Target] = C;
            const int Next = NextInput(Target + 1);
            Cursor = Next >= 0 ? Next : Target + 1;
            return true;
        }
    }
    // A literal the cursor has just passed (typed or pasted with the text): taken as it is.
    for (int I = std::min(Cursor, static_cast<int>(FLayout.Positions.size())) - 1; I >= 0; --I) {
        const TPosition& Pos = FLayout.Positions[static_cast<std::size_t>(I)];
        if (Pos.Input) {
            break;
        }
        if (Pos.Char == Char) {
            return true;
        }
    }
    // A literal ahead: the cursor goes past it.
    for (int I = std::max(0, Cursor); I < static_cast<int>(FLayout.Positions.size()); ++I) {
        const TPosition& Pos = FLayout.Positions[static_cast<std::size_t>(I)];
        if (!Pos.Input && Pos.Char == Char) {
            Cursor = I + 1;
            return true;
        }
    }
    return false;
}

void TMaskEdit::DeleteSelection(QString& Text, int& Cursor) const {
    const QLineEdit* Edit = LineEdit();
    if (!Edit->hasSelectedText()) {
        return;
    }
    const int Start = Edit->selectionStart();
    Text = Blanked(Text, Start, Start + static_cast<int>(Edit->selectedText().size()));
    Cursor = Start;
}

void TMaskEdit::PasteText(const QString& Value) {
    QString Text = EditText();
    int Cursor = LineEdit()->cursorPosition();
    DeleteSelection(Text, Cursor);
    for (const QChar C : Value) {
        if (Cursor >= static_cast<int>(FLayout.Positions.size())) {
            break;
        }
        TypeChar(Text, Cursor, C);
    }
    UserChange(Text, Cursor);
}

void TMaskEdit::TextEdited(const QString& Value) {
    // A change that did not come through the keys below (drag and drop, the context menu, undo):
    // brought back to the mask's shape.
    if (FShowing || !IsMasked()) {
        return;
    }
    const int Cursor = LineEdit()->cursorPosition();
    UserChange(Normalized(Value), std::min(Cursor, static_cast<int>(FLayout.Positions.size())));
}

void TMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    inherited::KeyDown(Key, Shift);
    if (Key == 0 || !IsMasked() || Shift.Contains(ssAlt)) {
        return;
    }
    const bool Ctrl = Shift.Contains(ssCtrl);
    const bool ShiftKey = Shift.Contains(ssShift);
    const bool Paste = (Ctrl && Key == 'V') || (ShiftKey && Key == VK_INSERT);
    const bool Cut = (Ctrl && Key == 'X') || (ShiftKey && Key == VK_DELETE);
    if (Key == VK_ESCAPE) {
        if (Modified()) {
            Reset();
            Key = 0;
        }
        return;
    }
    if (Ctrl && Key == 'Z') {
        Key = 0;
        if (FCanUndo && EditCanModify()) {
            const QString Before = FUndoText;  // UserChange keeps the current text there
            UserChange(Before, FUndoCursor);
        }
        return;
    }
    if (!Paste && !Cut && Key != VK_BACK && Key != VK_DELETE) {
        return;
    }
    const Word Pressed = Key;
    Key = 0;
    if (!EditCanModify()) {
        Beep();
        return;
    }
    if (Paste) {
        PasteText(rtl::Clipboard().AsText());
        return;
    }
    QString Text = EditText();
    int Cursor = LineEdit()->cursorPosition();
    if (LineEdit()->hasSelectedText()) {
        if (Cut) {
            rtl::Clipboard().SetAsText(LineEdit()->selectedText());
        }
        DeleteSelection(Text, Cursor);
    } else if (Cut) {
        return;
    } else if (Pressed == VK_BACK) {
        const int Target = PreviousInput(Cursor);
        if (Target < 0) {
            return;
        }
        Text = Blanked(Text, Target, Target + 1);
        Cursor = Target;
    } else {
        const int Target = NextInput(Cursor);
        if (Target < 0) {
            return;
        }
        Text = Blanked(Text, Target, Target + 1);
    }
    UserChange(Text, Cursor);
}

void TMaskEdit::KeyPress(QChar& Key) {
    inherited::KeyPress(Key);
    if (!Key.isNull()) {
        FilterKey(Key);
    }
    if (Key.isNull() || !IsMasked() || Key.unicode() < 0x20 || Key.unicode() == 0x7F) {
        return;
    }
    const QChar Typed = Key;
    Key = QChar();
    if (!EditCanModify()) {
        Beep();
        return;
    }
    QString Text = EditText();
    int Cursor = LineEdit()->cursorPosition();
    DeleteSelection(Text, Cursor);
    if (!TypeChar(Text, Cursor, Typed)) {
        Beep();
        if (Text != EditText()) {
            UserChange(Text, Cursor);
        }
        return;
    }
    UserChange(Text, Cursor);
}

void TMaskEdit::DoEnter() {
    FOldValue = EditText();
    inherited::DoEnter();
}

void TMaskEdit::DoExit() {
    try {
        ValidateEdit();
    } catch (EDBEditError& E) {
        const int Cursor = LineEdit()->cursorPosition();
        if (CanFocus()) {
            SetFocus();
        }
        LineEdit()->setCursorPosition(Cursor);
        Beep();
        rtl::Application().HandleException(E, this);
        return;
    }
    inherited::DoExit();
}

bool TMaskEdit::WantsKey(Word Key) const {
    return (Key == VK_ESCAPE && IsMasked() && Modified()) || inherited::WantsKey(Key);
}

namespace {
// The classes of this unit that component streams may name.
[[maybe_unused]] const bool MaskEditClassesRegistered =
    (rtl::RegisterClasses({TMaskEdit::StaticClass()}), true);
}  // namespace
