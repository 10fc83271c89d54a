/*
 * Finds where the quoted strings, nested comments and dollar-quoted bodies of an SQL text end, as
 * the index just past each. The functions keep no state and look back at most two characters
 * before the opening one, so a scanner can call them at the position it has reached.
 */
#include "platform/db/drivers/SQLLexer.h"

#include <algorithm>

namespace dbdriver::lexer {

bool IsIdentStart(QChar C) {
    return C.isLetter() || C == u'_' || C.unicode() >= 0x80;
}

bool IsIdentChar(QChar C) {
    return IsIdentStart(C) || C.isDigit() || C == u'$';
}

bool OpensEscapeString(QStringView SQL, qsizetype Open) {
    // In LIKE'a' the E follows a K, so the quote opens a plain string.
    return Open > 0 && (SQL[Open - 1] == u'E' || SQL[Open - 1] == u'e') &&
           (Open < 2 || !IsIdentChar(SQL[Open - 2]));
}

qsizetype QuotedEnd(QStringView SQL, qsizetype Open, bool Backslash) {
    const qsizetype N = SQL.size();
    const QChar Quote = SQL[Open];
    qsizetype J = Open + 1;
    while (J < N) {
        if (Backslash && SQL[J] == u'\\') {
            // A backslash at the very end takes J to N + 1; the return after the loop gives N.
            J += 2;
        } else if (SQL[J] == Quote) {
            if (J + 1 < N && SQL[J + 1] == Quote) {
                J += 2;
            } else {
                return J + 1;
            }
        } else {
            ++J;
        }
    }
    return N;
}

qsizetype NestedCommentEnd(QStringView SQL, qsizetype Open) {
    const qsizetype N = SQL.size();
    int Depth = 0;
    qsizetype J = Open;
    do {
        if (J + 1 < N && SQL[J] == u'/' && SQL[J + 1] == u'*') {
            ++Depth;
            J += 2;
        } else if (J + 1 < N && SQL[J] == u'*' && SQL[J + 1] == u'/') {
            --Depth;
            J += 2;
        } else {
            ++J;
        }
    } while (Depth > 0 && J < N);
    return std::min(J, N);
}

qsizetype DollarBodyEnd(QStringView SQL, qsizetype Open) {
    const qsizetype N = SQL.size();
    if (Open > 0 && IsIdentChar(SQL[Open - 1])) {
        return Open;
    }
    qsizetype J = Open + 1;
    if (J < N && IsIdentStart(SQL[J])) {
        while (J < N && IsIdentChar(SQL[J]) && SQL[J] != u'$') {
            ++J;
        }
    }
    if (J >= N || SQL[J] != u'$') {
        return Open;
    }
    // The tag keeps both its dollar signs, so $a$ is not closed by $ab$.
    const QStringView Tag = SQL.sliced(Open, J + 1 - Open);
    const qsizetype Close = SQL.indexOf(Tag, J + 1);
    return Close < 0 ? N : Close + Tag.size();
}

}  // namespace dbdriver::lexer
