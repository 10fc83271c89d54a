// The filter cell text of a condition, its parser and the text the "Filtro" rows show.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "platform/classes/StringList.h"
#include "platform/db/DB.h"
#include "platform/rtl/Exceptions.h"
#include "query/npqClass/npqFilter.h"
#include "queryeditor/npqFilterText.h"
#include "viewer/npqUtil.h"

namespace {

// Checks how a filter condition passes between a filter item, its cell text and the wording shown
// to the user. FilterCellText writes a flags digit, the operator's ordinal and the values;
// ParseFilter reads that text back and ShowFilter puts it into words. The tests are tables of
// texts with expected results, then a round trip over operators and flags, then a long list. S
// makes the strings printable for gtest.
std::string S(const QString& T) {
    return T.toStdString();
}

// An empty list and a list with one empty value both join to an empty text, so the parse test
// checks the count as well.
QString Juntos(const TStringList& L) {
    QStringList R;
    for (Integer I = 0; I < L.Count(); ++I) {
        R << L.Strings(I);
    }
    return R.join(u',');
}

// The leading digit is 1 for NoWhere plus 2 for Composto. The ordinal follows with no separator
// and may take two digits: NoWhere with Inclusion, ordinal 10, gives 110.
TEST(FilterText, TheCellTextIsTheFlagsTheOrdinalAndTheValues) {
    struct TCaso {
        TnpqFilterOper Oper;
        bool Composto;
        bool NoWhere;
        const char* Valores;
        const char* Texto;
    };
    for (const TCaso& C : {TCaso{npqFilterEqual, false, true, "A|B|", "10|A|B|"},
                           TCaso{npqFilterBetween, true, false, "1|10|", "21|1|10|"},
                           TCaso{npqFilterLike, false, false, "x%|", "06|x%|"},
                           TCaso{npqFilterGE, true, true, "{F}5|", "33|{F}5|"},
                           TCaso{npqFilterInclusion, false, true, "x|", "110|x|"},
                           TCaso{npqFilterNotExists, false, true, "s:1|", "112|s:1|"}}) {
        TnpqFilterItem Item;
        Item.SetOperator(C.Oper);
        Item.SetIsCompost(C.Composto);
        Item.SetInWhere(C.NoWhere);
        Item.SetFilter(QString::fromUtf8(C.Valores));
        EXPECT_EQ(S(npqFilterText::FilterCellText(&Item)), C.Texto);
    }
}

// ParseFilter drops the flags digit and takes the rest before the first bar as the ordinal, so 112
// gives 12. A value counts once a bar closes it: 16|abc has none, while 10||| has two empty ones.
TEST(FilterText, ParseFilterGivesTheOperatorAndEveryPieceBeforeTheLastBar) {
    struct TCaso {
        const char* Texto;
        Integer Oper;
        const char* Valores;
        Integer Quantos;
    };
    for (const TCaso& C : {TCaso{"10|A|B|", 0, "A,B", 2}, TCaso{"1", 0, "", 0}, TCaso{"16|abc", 6, "", 0},
                           TCaso{"10|||", 0, ",", 2}, TCaso{"   ", 0, "", 0}, TCaso{"", 0, "", 0},
                           TCaso{"112|a b|\"q\"|x", 12, "a b,\"q\"", 2}, TCaso{"37|x|", 7, "x", 1}}) {
        TStringList Valores;
        // An entry from before shows that the list is emptied on each parse, even for blank text.
        Valores.Add(QStringLiteral("antes"));
        EXPECT_EQ(npqFilterText::ParseFilter(QString::fromUtf8(C.Texto), &Valores), C.Oper) << C.Texto;
        EXPECT_EQ(S(Juntos(Valores)), C.Valores) << C.Texto;
        EXPECT_EQ(Valores.Count(), C.Quantos) << C.Texto;
    }
    // A nil list: the text is not read, so not even a bad one raises.
    EXPECT_EQ(npqFilterText::ParseFilter(QStringLiteral("1x|A|"), nullptr), 0);
}

TEST(FilterText, AFirstPieceWithoutAnOperatorOrdinalRaisesAndLeavesNothingParsed) {
    // The part before the first bar holds no usable ordinal: x, nothing, 99, 13 (the last is 12)
    // or -1. A lone 1 is accepted in the test above, but not a 1 followed by a bar.
    for (const char* Texto : {"1x|A|", "|A|", "1|A|", "199|A|", "113|A|", "1-1|A|"}) {
        TStringList Valores;
        Valores.Add(QStringLiteral("antes"));
        EXPECT_THROW(npqFilterText::ParseFilter(QString::fromUtf8(Texto), &Valores), EConvertError) << Texto;
        // The old entry is gone too, so the list is cleared before the ordinal is converted.
        EXPECT_EQ(Valores.Count(), 0) << Texto;
        EXPECT_THROW(npqFilterText::ShowFilter(QString::fromUtf8(Texto), ftString), EConvertError) << Texto;
    }
    try {
        TStringList Valores;
        npqFilterText::ParseFilter(QStringLiteral("199|A|"), &Valores);
        FAIL();
    } catch (const EConvertError& E) {
        // The message quotes the ordinal without its flags digit: 99, not 199.
        EXPECT_TRUE(E.Message().contains(QStringLiteral("'99'"))) << S(E.Message());
    }
}

// JUNÇÃO appears when the flags digit lacks the 1 and COMPOSTO when it has the 2, so 20 shows both
// and 11 neither. Without a closed value the whole result is empty, operator included. A bracket
// at one end is enough to leave a value unquoted: [CODIGO|CODIGO] is split at its bar and neither
// half gets quotes.
TEST(FilterText, ShowFilterWritesTheFlagsTheOperatorAndTheValuesWithTheirConnector) {
    struct TCaso {
        const char* Texto;
        TFieldType Tipo;
        const char* Mostrado;
    };
    for (const TCaso& C : {
             TCaso{"10|A|B|", ftString, "= \"A\" OR \"B\""},
             TCaso{"11|1|10|", ftInteger, "BETWEEN 1 AND 10"},
             TCaso{"07|X|", ftString, "JUNÇÃO <> \"X\""},
             TCaso{"30|[DATA]|", ftDate, "COMPOSTO = [DATA]"},
             TCaso{"20|5|", ftInteger, "JUNÇÃO COMPOSTO = 5"},
             TCaso{"10|||", ftString, "= \"\" OR \"\""},
             TCaso{"1", ftString, ""},
             TCaso{"16|abc", ftString, ""},
             TCaso{"  ", ftString, ""},
             // The connectors: AND for four operators, OR for the others.
             TCaso{"17|1|2|", ftInteger, "<> 1 AND 2"},
             TCaso{"18|1|2|", ftInteger, "NOT BETWEEN 1 AND 2"},
             TCaso{"19|a%|b%|", ftFloat, "NOT LIKE a% AND b%"},
             TCaso{"12|1|2|", ftCurrency, "> 1 OR 2"},
             TCaso{"16|a%|b%|", ftInteger, "LIKE a% OR b%"},
             TCaso{"110|1|2|", ftInteger, "INCLUSION 1 OR 2"},
             TCaso{"111|s:1|s:2|", ftInteger, "EXISTS s:1 OR s:2"},
             TCaso{"112|s:1|s:2|", ftInteger, "NOT EXISTS s:1 OR s:2"},
             // Quoting: only quoted types, and never the three keywords or a "[...]" reference.
             TCaso{"10|today|Blank|SPACE|", ftDate, "= today OR Blank OR SPACE"},
             TCaso{"10|Today's list|", ftString, "= \"Today's list\""},
             TCaso{"10|[CODIGO|CODIGO]|", ftString, "= [CODIGO OR CODIGO]"},
             TCaso{"10|x|", ftMemo, "= \"x\""},
             TCaso{"10|x|", ftWideString, "= \"x\""},
             TCaso{"10|x|", ftDateTime, "= \"x\""},
         }) {
        EXPECT_EQ(S(npqFilterText::ShowFilter(QString::fromUtf8(C.Texto), static_cast<Integer>(C.Tipo))),
                  C.Mostrado)
            << C.Texto;
    }
}

TEST(FilterText, EveryOperatorAndFlagsCodeComesBackFromItsCellText) {
    for (Integer O = npqFilterEqual; O <= npqFilterNotExists; ++O) {
        for (const bool Composto : {false, true}) {
            for (const bool NoWhere : {false, true}) {
                TnpqFilterItem Item;
                Item.SetOperator(static_cast<TnpqFilterOper>(O));
                Item.SetIsCompost(Composto);
                Item.SetInWhere(NoWhere);
                Item.SetFilter(QStringLiteral("a b||[P]|"));
                const QString Texto = npqFilterText::FilterCellText(&Item);
                TStringList Valores;
                EXPECT_EQ(npqFilterText::ParseFilter(Texto, &Valores), O) << S(Texto);
                EXPECT_EQ(S(Juntos(Valores)), "a b,,[P]") << S(Texto);
                QString Codigo;
                // Both start as the opposite of the expected value, so a FilterFlagsCode that left
                // them untouched would fail.
                bool C = !Composto;
                bool W = !NoWhere;
                npqUtil::FilterFlagsCode(Codigo, C, W, Texto);
                EXPECT_EQ(C, Composto) << S(Texto);
                EXPECT_EQ(W, NoWhere) << S(Texto);
            }
        }
    }
}

// Ordinal 0 joins with OR and integers are not quoted, so the expected text runs from "= 0 OR 1"
// up to 9999.
TEST(FilterText, TenThousandValuesParseAndShowWhole) {
    QString Texto = QStringLiteral("10|");
    QString Esperado = QStringLiteral("=");
    for (Integer I = 0; I < 10000; ++I) {
        Texto += QString::number(I) + u'|';
        Esperado += (I == 0 ? QStringLiteral(" ") : QStringLiteral(" OR ")) + QString::number(I);
    }
    TStringList Valores;
    EXPECT_EQ(npqFilterText::ParseFilter(Texto, &Valores), 0);
    ASSERT_EQ(Valores.Count(), 10000);
    EXPECT_EQ(S(Valores.Strings(9999)), "9999");
    EXPECT_EQ(npqFilterText::ShowFilter(Texto, ftInteger), Esperado);
}

}  // namespace
