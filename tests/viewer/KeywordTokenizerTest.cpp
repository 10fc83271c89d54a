// Name quoting against the keyword list, the length table and the expression tokenizer.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <string>

#include "viewer/npqWords.h"

namespace {

// The comparisons of names, messages and token lists go through std::string, which the test
// framework prints as readable text when one fails.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// "v(line,start,count)" for values, the position for keywords and symbols, blank-separated.
std::string Describe(const npqWords::TnpqTokens& Tokens) {
    QStringList Parts;
    for (const auto& T : Tokens) {
        // IsValue tells the type, which is what makes the static_cast valid. In the text produced,
        // lines count from 0 and start positions from 1.
        if (T->IsValue()) {
            const auto* V = static_cast<const TnpqValue*>(T.get());
            Parts << QStringLiteral("v(%1,%2,%3)").arg(V->Index).arg(V->Start).arg(V->Count);
        } else {
            Parts << QString::number(T->Token);
        }
    }
    return S(Parts.join(u' '));
}

TEST(KeywordQuoting, NamesAreQuotedOnlyWhereTheyClash) {
    struct Case {
        QString Name;
        bool Quoted;
    };
    // A name is quoted when the whole of it is a keyword in either case, so "ORDER" is and
    // "ORDERS" is not, or when it holds a character that can't stand in a bare name, such as a
    // blank or a dot. An empty name stays empty and gets no pair of quotes.
    const Case Cases[] = {
        {QStringLiteral("ORDER"), true},
        {QStringLiteral("Order"), true},
        {QStringLiteral("ORDERS"), false},
        {QStringLiteral("A B"), true},
        {QStringLiteral("Ação"), true},                 // Windows-1252 code 231
        {QString(QChar(0x0153)), true},                 // "œ", code 156
        {QString(QChar(0x0152)), false},                // "Œ", code 140
        {QStringLiteral("Cli") + QChar(0x4E2D), true},  // outside the code page
        {QStringLiteral("A_B"), false},
        {QStringLiteral("A.B"), true},
        {QStringLiteral("Valor?"), true},  // "?" is a keyword, though not a tokenizer symbol
        {QStringLiteral("SMALLDATETIME"), true},
        {QStringLiteral("smalldatetime"), true},
        {QStringLiteral("AUTHORIZATION"), true},
        {QStringLiteral("RETURN_VALUE"), true},
        {QStringLiteral("ASC"), true},
        {QStringLiteral("Cliente"), false},
        {QStringLiteral("ABCDEFGHIJKLMN"), false},
        {QString(), false},
    };
    for (const Case& C : Cases) {
        const QString Expected = C.Quoted ? u'"' + C.Name + u'"' : C.Name;
        EXPECT_EQ(S(npqWords::QuoteKeyword(C.Name, npqQuoteDouble)), S(Expected)) << S(C.Name);
        // With no quote style, even a name that clashes comes back unchanged.
        EXPECT_EQ(S(npqWords::QuoteKeyword(C.Name, npqQuoteNone)), S(C.Name)) << S(C.Name);
    }
    // A closing bracket inside the name is doubled, so that it can't be taken for the end of the
    // quoted name.
    EXPECT_EQ(S(npqWords::QuoteKeyword(QStringLiteral("Ano]Mes"), npqQuoteBracket)), "[Ano]]Mes]");
    EXPECT_EQ(S(npqWords::QuoteKeyword(QStringLiteral("User"), npqQuoteSingle)), "'User'");
}

TEST(KeywordQuoting, LengthTableAndSymbolPositions) {
    struct Case {
        int Length, First, Last;
    };
    // Ranges count from 1 while keyword positions count from 0, so 1 to 364 is the full list,
    // positions 0 to 363. Neighbouring ranges may overlap, as lengths 2 and 3 do from 37 to 47. A
    // length without a range of its own, here 14, 0 and -1, gets the full list.
    const Case Cases[] = {{1, 1, 31},     {2, 32, 47},    {3, 37, 83},    {4, 84, 133},
                          {5, 134, 181},  {6, 182, 228},  {7, 229, 272},  {8, 273, 313},
                          {9, 314, 338},  {10, 339, 351}, {11, 352, 360}, {12, 361, 361},
                          {13, 362, 364}, {14, 1, 364},   {0, 1, 364},    {-1, 1, 364}};
    for (const Case& C : Cases) {
        Integer First = 0;
        Integer Last = 0;
        npqWords::KeywordRange(C.Length, First, Last);
        EXPECT_EQ(First, C.First) << C.Length;
        EXPECT_EQ(Last, C.Last) << C.Length;
    }
    // Every keyword lies in its length's range, so each is found at its own position.
    const TStrings* Keywords = npqWords::GetKeywords();
    // Fatal because the loop below reads every position up to 363.
    ASSERT_EQ(Keywords->Count(), 364);
    // Starts at the first entry longer than one character: 31 is "<=", the first of the range that
    // begins at 32 when counted from 1. Looking up the lower-case form shows that case is ignored.
    for (int Pos = 31; Pos < 364; ++Pos) {
        EXPECT_EQ(npqWords::KeywordIndex(Keywords->Strings(Pos).toLower()), Pos) << S(Keywords->Strings(Pos));
    }

    // The order of this string is the numbering itself: a symbol's index is its token number, so
    // "." is 7 and "*" is 16 in the tokenizer's results.
    const QString Symbols = QStringLiteral(" <=>(),.[]\"'@:+-*/!#$%&;");
    for (int I = 0; I < Symbols.size(); ++I) {
        EXPECT_EQ(npqWords::SpecialCharIndex(Symbols[I]), I);
    }
    for (const char16_t C : {u'?', u'\\', u'^', u'{', u'}', u'|', u'~', u'a', u'0', u'\0', u'\xE7'}) {
        EXPECT_EQ(npqWords::SpecialCharIndex(QChar(C)), -1) << int(C);
    }
}

TEST(Tokenizer, SplitsExpressionsIntoValuesKeywordsAndSymbols) {
    struct Case {
        QStringList Lines;
        std::string Expected;
    };
    // In "CLI.VALOR*2" the value CLI starts at 1, the dot is token 7, VALOR starts at 5 and the 2
    // at 11. A comma or dot after a digit stays in the number, so "1,5" is one value while "a,5"
    // is three tokens. Between brackets or double quotes the text is one value, blanks and symbols
    // included. Blanks elsewhere are tokens numbered 0, and the end of a line ends a value.
    const Case Cases[] = {
        {{QStringLiteral("CLI.VALOR*2")}, "v(0,1,3) 7 v(0,5,5) 16 v(0,11,1)"},
        {{QStringLiteral("SUM(X)")}, "80 4 v(0,5,1) 5"},
        {{QStringLiteral("sum (x)")}, "80 0 4 v(0,6,1) 5"},
        {{QStringLiteral("1,5")}, "v(0,1,3)"},
        {{QStringLiteral("1.5")}, "v(0,1,3)"},
        {{QStringLiteral("-1.5")}, "15 v(0,2,3)"},
        {{QStringLiteral("a, b")}, "v(0,1,1) 6 0 v(0,4,1)"},
        {{QStringLiteral("a,5")}, "v(0,1,1) 6 v(0,3,1)"},
        {{QStringLiteral("[Data Inicial]")}, "8 v(0,2,12) 9"},
        {{QStringLiteral("[a(b]")}, "8 v(0,2,3) 9"},
        {{QStringLiteral("\"x y\"")}, "10 v(0,2,3) 10"},
        {{QStringLiteral("\"a[b\"")}, "10 v(0,2,3) 10"},
        {{QStringLiteral("a<>b")}, "v(0,1,1) 33 v(0,4,1)"},
        {{QStringLiteral("a<=b")}, "v(0,1,1) 31 v(0,4,1)"},
        {{QStringLiteral("a>=b")}, "v(0,1,1) 32 v(0,4,1)"},
        {{QStringLiteral("a<b")}, "v(0,1,1) 1 v(0,3,1)"},
        {{QStringLiteral("a ORDER BY b")}, "v(0,1,1) 0 164 0 38 0 v(0,12,1)"},
        {{QStringLiteral("ORDERS")}, "v(0,1,6)"},
        {{QStringLiteral("a?b")}, "v(0,1,3)"},
        {{QStringLiteral("A"), QStringLiteral("CLI.B")}, "v(0,1,1) v(1,1,3) 7 v(1,5,1)"},
        {{QString(), QStringLiteral("x")}, "v(1,1,1)"},
        {{}, ""},
    };
    for (const Case& C : Cases) {
        npqWords::TnpqTokens Tokens;
        const Integer Count = npqWords::Tokenize(C.Lines, Tokens);
        EXPECT_EQ(Describe(Tokens), C.Expected) << S(C.Lines.join(u'|'));
        EXPECT_EQ(Count, static_cast<Integer>(Tokens.size()));
    }
}

TEST(Tokenizer, UnbalancedInputRaisesTheFirstErrorThatApplies) {
    struct Case {
        QStringList Lines;
        std::string Message;
    };
    // Parentheses are judged first, then brackets, then quotes, wherever they stand in the text.
    // That is why "([" reports the parenthesis and a stray bracket before an open quote reports
    // the bracket.
    const Case Cases[] = {
        {{QStringLiteral("SUM(X")}, "Erro: Parênteses finais insuficiente"},
        {{QStringLiteral("X)")}, "Erro: Parênteses de abertura insuficiente"},
        {{QStringLiteral("(["), QStringLiteral("x")}, "Erro: Parênteses finais insuficiente"},
        {{QStringLiteral("[X")}, "Erro: Colchetes finais insuficientes"},
        {{QStringLiteral("X]")}, "Erro: Colchetes de abertura insuficientes"},
        {{QStringLiteral("]\"")}, "Erro: Colchetes de abertura insuficientes"},
        {{QStringLiteral("\"X")}, "Erro: Aspas finais insuficientes"},
    };
    for (const Case& C : Cases) {
        npqWords::TnpqTokens Tokens;
        // Caught by hand because the message has to be compared, not just the type of the
        // exception.
        try {
            npqWords::Tokenize(C.Lines, Tokens);
            ADD_FAILURE() << "no error for " << S(C.Lines.join(u'|'));
        } catch (const EnpqError& E) {
            EXPECT_EQ(S(E.Message()), C.Message) << S(C.Lines.join(u'|'));
        }
    }
    // A list given back is cleared before it is filled.
    npqWords::TnpqTokens Tokens;
    npqWords::Tokenize(QStringList{QStringLiteral("a+b")}, Tokens);
    npqWords::Tokenize(QStringList{QStringLiteral("c")}, Tokens);
    EXPECT_EQ(Describe(Tokens), "v(0,1,1)");
}

TEST(Tokenizer, HugeAndHostileInputStaysCorrect) {
    // A value past 65,535 characters keeps its true start and count.
    const QString Long = QString(100000, u'x');
    npqWords::TnpqTokens Tokens;
    npqWords::Tokenize(QStringList{Long + QStringLiteral("+y")}, Tokens);
    // The plus sign is character 100001, so y starts at 100002. Both numbers would wrap in a
    // 16-bit field.
    EXPECT_EQ(Describe(Tokens), "v(0,1,100000) 14 v(0,100002,1)");

    // Deep nesting is counted, never recursed into.
    QString Nested = QString(10000, u'(') + u'a' + QString(10000, u')');
    // 10000 opening parentheses, one value and 10000 closing ones make 20001 tokens.
    EXPECT_EQ(npqWords::Tokenize(QStringList{Nested}, Tokens), 20001);
    EXPECT_THROW(npqWords::Tokenize(QStringList{QString(10000, u'(')}, Tokens), EnpqError);

    // NUL and control characters are name characters.
    const QString Controls = QStringLiteral("a") + QChar(0) + QChar(1) + QStringLiteral("\t=b");
    npqWords::Tokenize(QStringList{Controls}, Tokens);
    EXPECT_EQ(Describe(Tokens), "v(0,1,4) 2 v(0,6,1)");

    // A long run of "1," is read in one pass into one value.
    QString Digits;
    // 50000 pairs make 100000 characters. The last comma belongs to the value too, although no
    // digit follows it.
    for (int I = 0; I < 50000; ++I) {
        Digits += QStringLiteral("1,");
    }
    npqWords::Tokenize(QStringList{Digits}, Tokens);
    EXPECT_EQ(Describe(Tokens), "v(0,1,100000)");
}

}  // namespace
