#pragma once
// Sample rich texts for the pagination and rendering tests.
#include <QString>
#include <QStringList>
#include <QTextCursor>

namespace testutil {

// Numbered words ("w1 w2 ..."), so that order, losses and doubles show in the text.
inline QString Words(int& Next, int Count) {
    QStringList List;
    for (int I = 0; I < Count; ++I) {
        List << QStringLiteral("w%1").arg(++Next);
    }
    return List.join(u' ');
}

// Count paragraphs of WordsEach words (80 words: five lines of 19 pixels at 600 pixels).
inline void AddParagraphs(QTextCursor& Cursor, int& Next, int Count, int WordsEach) {
    for (int I = 0; I < Count; ++I) {
        if (!Cursor.atStart()) {
            Cursor.insertBlock();
        }
        Cursor.insertText(Words(Next, WordsEach));
    }
}

}  // namespace testutil
