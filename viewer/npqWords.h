#pragma once
// The SQL keyword list of the query model, the quoting of names that clash with it, and the
// tokenizer of column expressions.
//
// The list holds the texts of the resource TNPQKEYWORDS in id order, so the keyword with id n
// sits at position n - 1. SQL words are taken from it by position:
//
//   const QString Between = npqWords::GetKeywords()->Strings(229);   // "BETWEEN"
//   npqWords::QuoteKeyword("Order", npqQuoteDouble);                   // "\"Order\""
//
//   npqWords::TnpqTokens Tokens;
//   npqWords::Tokenize(QStringList{"CLI.VALOR*2"}, Tokens);            // value, 7, value, 16, value
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/rtl/Types.h"
#include "viewer/npqUtil.h"

class TStrings;

// A keyword or symbol of a token list: its position in the keyword list.
class TnpqToken {
public:
    explicit TnpqToken(Integer AToken) : Token(AToken) {}
    virtual ~TnpqToken() = default;
    TnpqToken(const TnpqToken&) = delete;
    TnpqToken& operator=(const TnpqToken&) = delete;

    bool IsValue() const { return Token == -1; }

    Integer Token;
};

// A name, number or quoted content: characters Start (from 1) to Start + Count - 1 of line Index.
class TnpqValue final : public TnpqToken {
public:
    TnpqValue(Integer AIndex, Integer AStart, Integer ACount)
        : TnpqToken(-1), Index(AIndex), Start(AStart), Count(ACount) {}

    Integer Index;
    Integer Start;
    Integer Count;
};

namespace npqWords {

using TnpqTokens = std::vector<std::unique_ptr<TnpqToken>>;

// Positions of the symbols the tokenizer knows.
inline constexpr Integer kwBlank = 0;
inline constexpr Integer kwLess = 1;
inline constexpr Integer kwEqual = 2;
inline constexpr Integer kwGreater = 3;
inline constexpr Integer kwOpenParen = 4;
inline constexpr Integer kwCloseParen = 5;
inline constexpr Integer kwComma = 6;
inline constexpr Integer kwPeriod = 7;
inline constexpr Integer kwOpenBracket = 8;
inline constexpr Integer kwCloseBracket = 9;
inline constexpr Integer kwDoubleQuote = 10;
inline constexpr Integer kwLessEqual = 31;
inline constexpr Integer kwGreaterEqual = 32;
inline constexpr Integer kwNotEqual = 33;

// The process-wide list, loaded on the first call (npqUtil::GetResourceText of "TnpqKeywords").
// When the resource cannot be read the error is shown once and the list stays empty.
TStrings* GetKeywords();

// The ids (from 1) of the keywords of a text length; any length without keywords gives 1-364.
void KeywordRange(Integer Length, Integer& First, Integer& Last);

// Position 0 to 23 of the one-character symbol Char, or -1 (also for ? \ ^ { } | ~).
Integer SpecialCharIndex(QChar Char);

// Position of the keyword equal to Word, ignoring ASCII case, among those of its length; -1 when
// none.
Integer KeywordIndex(QStringView Word);

// The name quoted by npqUtil::QuoteName when it holds a character of Windows-1252 code 156 to 255
// (or one outside that page), one of the symbols of positions 0 to 30, or equals a keyword;
// otherwise the name itself.
QString QuoteKeyword(const QString& Name, TnpqQuoteType QuoteType);

// Splits the lines into keyword, symbol and value tokens (Tokens is cleared first) and answers
// their number. Unbalanced parentheses, brackets or double quotes raise EnpqError once every
// line is read; Tokens then holds what was read.
Integer Tokenize(const QStringList& Lines, TnpqTokens& Tokens);
Integer Tokenize(const TStrings& Lines, TnpqTokens& Tokens);

// Frees every token and empties the list.
void ClearTokens(TnpqTokens& Tokens);

}  // namespace npqWords
