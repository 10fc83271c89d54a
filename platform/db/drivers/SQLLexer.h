#pragma once
// How the backends and the escape expander read the quoted parts of an SQL text; not part of
// the driver interface. Positions are indexes into the text; an unclosed part runs to its end.
#include <QString>

namespace dbdriver::lexer {

bool IsIdentStart(QChar C);
// Letters, digits, '_', '$' and characters beyond ASCII.
bool IsIdentChar(QChar C);

// Whether the quote at Open opens a PostgreSQL E'...' string (an E or e that is not the end of a
// longer word before it).
bool OpensEscapeString(QStringView SQL, qsizetype Open);
// The end of the text quoted by SQL[Open]: a doubled quote stands for itself; with Backslash a
// '\' takes the next character along.
qsizetype QuotedEnd(QStringView SQL, qsizetype Open, bool Backslash);
// The end of the "/*" comment at Open, the nested ones inside it included.
qsizetype NestedCommentEnd(QStringView SQL, qsizetype Open);
// The end of the dollar-quoted body ($tag$ ... $tag$ or $$ ... $$) that opens at Open; Open when
// none opens there ("$1" is a parameter, "a$b" a name).
qsizetype DollarBodyEnd(QStringView SQL, qsizetype Open);

}  // namespace dbdriver::lexer
