/*
 * Splits SQL text into symbol, keyword and value tokens, and decides which names need quoting
 * because they hold a special character or match a keyword. Both tasks look words up in an index
 * built once, on first use, from the keyword list read out of the program's resources. Symbols and
 * keywords share one zero-based position numbering, while the length ranges count the same entries
 * from 1. The tokenizer walks the lines character by character, carries its quote and bracket
 * state across them, and checks the balance only after the last line.
 */
#include "viewer/npqWords.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"
#include "viewer/npqUtil.h"

namespace npqWords {

namespace {

constexpr Integer KeywordCount = 364;
constexpr Integer SymbolCount = 24;  // positions 0..23 are the tokenizer's symbols
constexpr char16_t Symbols[SymbolCount + 1] = u" <=>(),.[]\"'@:+-*/!#$%&;";

// First and last id per text length 1..13 (13 reaches SMALLDATETIME, id 364).
constexpr std::array<std::array<Integer, 2>, 14> Ranges = {{{1, KeywordCount},
                                                            {1, 31},
                                                            {32, 47},
                                                            {37, 83},
                                                            {84, 133},
                                                            {134, 181},
                                                            {182, 228},
                                                            {229, 272},
                                                            {273, 313},
                                                            {314, 338},
                                                            {339, 351},
                                                            {352, 360},
                                                            {361, 361},
                                                            {362, 364}}};

// Maps an ASCII code to its index in Symbols, -1 for other characters. The loop stops at
// SymbolCount so that the terminating zero of the literal does not become a symbol.
constexpr std::array<signed char, 128> MakeSymbolTable() {
    std::array<signed char, 128> T{};
    for (auto& E : T) {
        E = -1;
    }
    for (Integer I = 0; I < SymbolCount; ++I) {
        T[Symbols[I]] = static_cast<signed char>(I);
    }
    return T;
}
constexpr std::array<signed char, 128> SymbolTable = MakeSymbolTable();

// Codes from 128 up answer -1 before the table is read, so an accented letter counts as part of a
// word.
inline Integer SymbolOf(char16_t C) {
    return C < 128 ? SymbolTable[C] : -1;
}

inline char16_t FoldAscii(char16_t C) {
    return (C >= u'a' && C <= u'z') ? static_cast<char16_t>(C - 32) : C;
}

// The keywords of one length in an open-addressed table of upper-cased texts.
struct TLengthTable {
    std::vector<QString> Texts;  // empty slot: null text
    std::vector<Integer> Positions;
    std::size_t Mask = 0;
};

// Folds a-z while hashing, so a word in any ASCII case starts probing at the same slot as its
// stored upper-case text. Find must fold in the same way, or equal words would be missed.
std::size_t HashFolded(QStringView Word) {
    std::size_t H = 1469598103934665603ull;
    for (const QChar C : Word) {
        H = (H ^ FoldAscii(C.unicode())) * 1099511628211ull;
    }
    return H;
}

// One hash table per word length, so a lookup compares only texts of equal length and needs no
// upper-cased copy of the word. It is a snapshot: later changes to the keyword list are not seen
// here.
class TKeywordIndex {
public:
    TKeywordIndex() {
        const TStrings* Keywords = GetKeywords();
        const Integer Count = std::min(Keywords->Count(), KeywordCount);
        std::vector<std::vector<Integer>> ByLength;
        for (Integer Pos = 0; Pos < Count; ++Pos) {
            const QString Text = Keywords->Strings(Pos);
            const Integer Length = static_cast<Integer>(Text.size());
            if (Length == 0) {
                continue;
            }
            Integer First = 0;
            Integer Last = 0;
            KeywordRange(Length, First, Last);
            // Ranges holds ids from 1 while Pos counts from 0, hence Pos + 1. SMALLDATETIME, id
            // 364, sits at position 363 and passes the range 362..364 of length 13.
            if (Pos + 1 < First || Pos + 1 > Last) {
                continue;  // a keyword outside its length's range is never found
            }
            if (static_cast<Integer>(ByLength.size()) <= Length) {
                ByLength.resize(Length + 1);
            }
            ByLength[Length].push_back(Pos);
            if (Pos <= 30 && Length == 1 && Text[0].unicode() < 128) {
                QuoteSymbols[Text[0].unicode()] = true;
            }
        }
        FTables.resize(ByLength.size());
        for (std::size_t L = 0; L < ByLength.size(); ++L) {
            if (ByLength[L].empty()) {
                continue;
            }
            // The size is a power of two so that Mask can replace a modulo, and at least twice the
            // number of words: 5 words give 4, 8, then 16 slots. The slots left empty are what
            // ends a probe for an unknown word.
            std::size_t Size = 4;
            while (Size < ByLength[L].size() * 2) {
                Size *= 2;
            }
            TLengthTable& T = FTables[L];
            T.Texts.resize(Size);
            T.Positions.resize(Size, -1);
            T.Mask = Size - 1;
            for (const Integer Pos : ByLength[L]) {
                const QString Upper = rtl::UpperCase(Keywords->Strings(Pos));
                std::size_t Slot = HashFolded(Upper) & T.Mask;
                bool Known = false;
                while (!T.Texts[Slot].isNull()) {
                    if (T.Texts[Slot] == Upper) {
                        Known = true;  // the first position wins
                        break;
                    }
                    Slot = (Slot + 1) & T.Mask;
                }
                if (!Known) {
                    T.Texts[Slot] = Upper;
                    T.Positions[Slot] = Pos;
                }
            }
        }
    }

    Integer Find(QStringView Word) const {
        const std::size_t Length = static_cast<std::size_t>(Word.size());
        // Mask is 0 only for a length without keywords, since a built table has at least 4 slots.
        // This also covers the empty word and an empty keyword list.
        if (Length >= FTables.size() || FTables[Length].Mask == 0) {
            return -1;
        }
        const TLengthTable& T = FTables[Length];
        std::size_t Slot = HashFolded(Word) & T.Mask;
        while (!T.Texts[Slot].isNull()) {
            const QString& Text = T.Texts[Slot];
            bool Equal = true;
            for (std::size_t I = 0; I < Length; ++I) {
                if (FoldAscii(Word[I].unicode()) != Text[I].unicode()) {
                    Equal = false;
                    break;
                }
            }
            if (Equal) {
                return T.Positions[Slot];
            }
            Slot = (Slot + 1) & T.Mask;
        }
        return -1;
    }

    // ASCII characters that are themselves one-character entries of the keyword list; one of them
    // anywhere in a name makes QuoteKeyword quote it.
    std::array<bool, 128> QuoteSymbols{};

private:
    std::vector<TLengthTable> FTables;
};

const TKeywordIndex& Index() {
    static const TKeywordIndex Instance;
    return Instance;
}

inline bool IsDigit(char16_t C) {
    return C >= u'0' && C <= u'9';
}

}  // namespace

TStrings* GetKeywords() {
    // Kept for the life of the program; the main thread fills it on first use.
    static std::unique_ptr<TStringList> Keywords;
    if (!Keywords) {
        Keywords = std::make_unique<TStringList>();
        QString Unused;
        // With a list given, the text parameter stays empty and the entries are appended in
        // resource order. That order defines the keyword positions, so it must agree with Symbols
        // and Ranges.
        npqUtil::GetResourceText(Unused, QStringLiteral("TnpqKeywords"), 0, Keywords.get());
    }
    return Keywords.get();
}

// A length outside 1..13 gets the whole range 1..364, so the index also accepts keywords longer
// than 13 characters.
void KeywordRange(Integer Length, Integer& First, Integer& Last) {
    const auto& R =
        (Length >= 1 && Length < static_cast<Integer>(Ranges.size())) ? Ranges[Length] : Ranges[0];
    First = R[0];
    Last = R[1];
}

Integer SpecialCharIndex(QChar Char) {
    return SymbolOf(Char.unicode());
}

Integer KeywordIndex(QStringView Word) {
    return Index().Find(Word);
}

// Looks for a character that forces quotes first, and only then tests the whole name as a keyword,
// ignoring ASCII case. A name that needs no quotes comes back unchanged.
QString QuoteKeyword(const QString& Name, TnpqQuoteType QuoteType) {
    const TKeywordIndex& Keywords = Index();
    bool Quote = false;
    for (const QChar Char : Name) {
        const char16_t C = Char.unicode();
        if (C < 128) {
            if (Keywords.QuoteSymbols[C]) {
                Quote = true;
                break;
            }
        } else if (!rtl::codepage::InPage(C) || rtl::codepage::ToByte(C) >= 156) {
            Quote = true;
            break;
        }
    }
    if (!Quote) {
        Quote = Keywords.Find(Name) >= 0;
    }
    return Quote ? npqUtil::QuoteName(Name, QuoteType) : Name;
}

// Appends a TnpqToken for a symbol or keyword and a TnpqValue (line from 0, column from 1, length)
// for any other word, and returns their number. Blanks give tokens too. When the balance check
// raises EnpqError, Tokens keeps what was read.
Integer Tokenize(const QStringList& Lines, TnpqTokens& Tokens) {
    ClearTokens(Tokens);
    Integer Parens = 0;
    Integer Brackets = 0;
    bool InBrackets = false;
    bool InQuotes = false;
    const TKeywordIndex& Keywords = Index();

    for (Integer LineIndex = 0; LineIndex < Lines.size(); ++LineIndex) {
        const QString& Line = Lines[LineIndex];
        const char16_t* Text = reinterpret_cast<const char16_t*>(Line.constData());
        const Integer Length = static_cast<Integer>(Line.size());
        // The pending word is always the characters just before P: WordLength of them.
        Integer WordLength = 0;
        bool WordIsNumber = true;  // digits, ",", "-" and "." only
        bool PrevDigit = false;    // a number never continues on the next line
        char16_t C = 0;
        // P is the 1-based column. The extra pass at Length + 1 flushes a word that reaches the
        // end of the line, so a quoted name running over two lines gives one value per line.
        for (Integer P = 1; P <= Length + 1; ++P) {
            const bool AtEnd = P > Length;
            Integer Symbol = -1;
            if (!AtEnd) {
                C = Text[P - 1];
                Symbol = SymbolOf(C);
                // Inside double quotes or brackets everything up to the closing character joins
                // the word, so blanks, symbols and keywords there give no tokens. A comma or point
                // after a digit also joins while the word is numeric: "1.5" is one value of length
                // 3, but "t1.5" splits at the point. Single quotes are plain symbols and open no
                // such state.
                if ((InQuotes && C != u'"') || (PrevDigit && (C == u',' || C == u'.') && WordIsNumber) ||
                    (InBrackets && C != u']')) {
                    ++WordLength;
                    WordIsNumber = WordIsNumber && (IsDigit(C) || C == u',' || C == u'-' || C == u'.');
                    continue;
                }
                PrevDigit = IsDigit(C);
            }
            if (Symbol >= 0 || (AtEnd && WordLength > 0)) {
                if (WordLength > 0) {
                    // P is still on the character after the word, so this must come before the
                    // two-character operators advance it. In "a = bc" the last pass has P = 7 and
                    // WordLength = 2, which gives column 5.
                    Tokens.push_back(std::make_unique<TnpqValue>(LineIndex, P - WordLength, WordLength));
                    WordLength = 0;
                    WordIsNumber = true;
                }
                if (AtEnd) {
                    break;
                }
                const char16_t Next = P < Length ? Text[P] : u' ';
                if (C == u'<' && Next == u'=') {
                    Symbol = kwLessEqual;
                    // Skips the second character of the operator; otherwise "<=" would also give a
                    // separate "=" token.
                    ++P;
                } else if (C == u'<' && Next == u'>') {
                    Symbol = kwNotEqual;
                    ++P;
                } else if (C == u'>' && Next == u'=') {
                    Symbol = kwGreaterEqual;
                    ++P;
                } else if (C == u'(') {
                    ++Parens;
                } else if (C == u')') {
                    --Parens;
                } else if (C == u'[') {
                    ++Brackets;
                    InBrackets = true;
                } else if (C == u']') {
                    --Brackets;
                    InBrackets = false;
                } else if (C == u'"') {
                    InQuotes = !InQuotes;
                }
                Tokens.push_back(std::make_unique<TnpqToken>(Symbol));
                continue;
            }
            if (AtEnd) {
                break;
            }
            ++WordLength;
            WordIsNumber = WordIsNumber && (IsDigit(C) || C == u',' || C == u'-' || C == u'.');
            const char16_t Next = P < Length ? Text[P] : u' ';
            // A word is looked up only when it is complete, that is, before a symbol or at the end
            // of the line, so a keyword that merely begins a longer name is not matched. A word
            // that is not found stays pending and becomes a value on the next pass.
            if (SymbolOf(Next) >= 0 || P == Length) {
                const Integer Keyword =
                    Keywords.Find(QStringView(Text + (P - WordLength), static_cast<qsizetype>(WordLength)));
                if (Keyword >= 0) {
                    Tokens.push_back(std::make_unique<TnpqToken>(Keyword));
                    WordLength = 0;
                    WordIsNumber = true;
                }
            }
        }
    }

    // The sums cover all lines and leave out characters inside quotes or brackets. Parentheses are
    // tested first, then brackets, then quotes, and only the first mismatch is reported.
    if (Parens > 0) {
        throw EnpqError(QStringLiteral("Erro: Parênteses finais insuficiente"));
    }
    if (Parens < 0) {
        throw EnpqError(QStringLiteral("Erro: Parênteses de abertura insuficiente"));
    }
    if (Brackets > 0) {
        throw EnpqError(QStringLiteral("Erro: Colchetes finais insuficientes"));
    }
    if (Brackets < 0) {
        throw EnpqError(QStringLiteral("Erro: Colchetes de abertura insuficientes"));
    }
    if (InQuotes) {
        throw EnpqError(QStringLiteral("Erro: Aspas finais insuficientes"));
    }
    return static_cast<Integer>(Tokens.size());
}

Integer Tokenize(const TStrings& Lines, TnpqTokens& Tokens) {
    QStringList List;
    List.reserve(Lines.Count());
    for (Integer I = 0; I < Lines.Count(); ++I) {
        List.append(Lines.Strings(I));
    }
    return Tokenize(List, Tokens);
}

void ClearTokens(TnpqTokens& Tokens) {
    Tokens.clear();
}

}  // namespace npqWords
