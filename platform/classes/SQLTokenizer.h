#pragma once
// The class library's SQL tokenizer: reads one classified token of an SQL text at a time. Blanks,
// line breaks, ",", ";" and parentheses separate tokens and are never returned. The cursor is a
// 0-based index into the text (like a character pointer's distance from its start); it is left on
// the first character not consumed, and at the end of the text every call answers stEnd.
//
//   qsizetype P = 0; QString Tok; TSQLToken Sec = stUnknown;
//   while ((T = rtl::NextSQLToken(SQL, P, Tok, Sec)) != stEnd) if (T >= stSelect && T <= stForUpdate) Sec =
//   T;
#include <QString>
#include <cstdint>

enum TSQLToken : std::uint8_t {
    stUnknown,
    stTableName,
    stFieldName,
    stAscending,
    stDescending,
    stSelect,
    stFrom,
    stWhere,
    stGroupBy,
    stHaving,
    stUnion,
    stPlan,
    stOrderBy,
    stForUpdate,
    stEnd,
    stPredicate,
    stValue,
    stIsNull,
    stIsNotNull,
    stLike,
    stAnd,
    stOr,
    stNumber,
    stAllFields,
    stComment,
    stDistinct
};

// How quoted identifiers and names come back: idKeepQuotes keeps quotes and brackets as written;
// idMixCase removes them and keeps the case; idMakeLowerCase / idMakeUpperCase remove them and
// lower- or upper-case table and field names.
enum IDENTIFIEROption : std::uint8_t { idMixCase, idMakeLowerCase, idMakeUpperCase, idKeepQuotes };

namespace rtl {

// NextSQLTokenEx with idMixCase.
TSQLToken NextSQLToken(const QString& SQL, qsizetype& Pos, QString& Token, TSQLToken CurSection);
// Reads the token at Pos (separators skipped first) and classifies it against the current section.
// Never raises: an unterminated quote or bracket is part of an ordinary token, an unterminated
// block comment runs to the end of the text. Pos outside the text reads as the end.
TSQLToken NextSQLTokenEx(const QString& SQL, qsizetype& Pos, QString& Token, TSQLToken CurSection,
                         IDENTIFIEROption IdOption);
// The first table of the top-level FROM of a SELECT (empty when there is none).
QString GetTableNameFromSQL(const QString& SQL);

}  // namespace rtl
