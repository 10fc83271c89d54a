/*
 * Adds a length limit for typed characters to the memo.
 */
#include "ui/nMemo_U.h"

#include <QPlainTextEdit>
#include <QTextCursor>

TARNEX_IMPLEMENT_CLASS(TnMemo) {
    P.Integer("MaxLength", &TnMemo::MaxLength, &TnMemo::SetMaxLength).Default(0);
}

TnMemo::TnMemo(TComponent* AOwner) : TMemo(AOwner) {}

void TnMemo::SelectAll() {
    PlainTextEdit()->selectAll();
}

void TnMemo::KeyPress(QChar& Key) {
    inherited::KeyPress(Key);
    if (Key.isNull() || Key.unicode() < 32 || FMaxLength <= 0) {
        return;
    }
    const QTextCursor Cursor = PlainTextEdit()->textCursor();
    // Typing replaces the selection, so it is deducted: at limit 10, with 10 characters and 3
    // selected, 7 is below 10 and the key passes.
    const Integer Selecionados = Cursor.selectionEnd() - Cursor.selectionStart();
    if (Text().size() - Selecionados >= FMaxLength) {
        Key = QChar();
    }
}
