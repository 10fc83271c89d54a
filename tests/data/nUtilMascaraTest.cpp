// Document masks: registration numbers in their printed form, masks completed, masked values
// formatted and checked.
#include <gtest/gtest.h>

#include <QString>

#include "data/util/nUtilMascara.h"
#include "platform/rtl/FormatSettings.h"

namespace {

using namespace nUtilMascara;

// The value is reduced to its digits and read as a number, then fitted to the digit count of the
// mask: shorter numbers get zeros on the left, longer ones keep their last digits. "1234567890"
// has 10 digits for an 11-digit mask and becomes "012.345.678-90". Text without digits counts as
// 0, so it prints as zeros instead of failing.
TEST(nUtilMascara, FormatarInscricaoPadsCutsOrZeroesTheDigits) {
    struct Case {
        int Tipo;
        QString Valor;
        const char* Esperado;
    };
    // Kinds 0 and 6 share the 11-digit mask, 1 takes 14 digits, 2 takes 12 and 3 takes 11 in other
    // groups. Any other kind tried here, negative included, gives an empty text whatever the value
    // holds.
    const Case Cases[] = {
        {0, QStringLiteral("123.456.789-01"), "123.456.789-01"},
        {0, QStringLiteral("1234567890"), "012.345.678-90"},
        {0, QStringLiteral("112345678901"), "123.456.789-01"},  // the last 11 digits
        {6, QStringLiteral("12345678901"), "123.456.789-01"},
        {0, QStringLiteral("7"), "000.000.000-07"},
        {1, QString(), "00.000.000/0000-00"},
        {1, QStringLiteral("0"), "00.000.000/0000-00"},
        {1, QStringLiteral("00.000.000/0000-00"), "00.000.000/0000-00"},
        {1, QStringLiteral("11222333000181"), "11.222.333/0001-81"},
        {1, QStringLiteral("11.222.333/0001-81"), "11.222.333/0001-81"},
        {2, QStringLiteral("123456789012"), "12.345.678.901-2"},
        {3, QStringLiteral("12345678901"), "123.45678.90.1"},
        {0, QStringLiteral("abc"), "000.000.000-00"},
        // A digit text beyond 64 bits reads as 0, as if there were none.
        {0, QString(40, u'1'), "000.000.000-00"},
        // Leading zeros do not make a number too long.
        {0, QString(30, u'0') + QStringLiteral("12345678901"), "123.456.789-01"},
        {4, QStringLiteral("12345678901"), ""},
        {5, QStringLiteral("12345678901"), ""},
        {9, QStringLiteral("12345678901"), ""},
        {-1, QString(), ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Tipo) + " " + C.Valor.toStdString());
        EXPECT_EQ(FormatarInscricao(C.Tipo, C.Valor), QString::fromUtf8(C.Esperado));
    }
}

// The "/" of a mask is the date separator of the format settings, as in the masked edit.
TEST(nUtilMascara, FormatarInscricaoFollowsTheMaskedEditsSeparators) {
    TFormatSettings& Settings = rtl::FormatSettings();
    // The settings object is shared, so the separator is put back before the comparison and later
    // tests format with the original one.
    const QChar Antes = Settings.DateSeparator;
    Settings.DateSeparator = u'-';
    const QString Texto = FormatarInscricao(1, QStringLiteral("11222333000181"));
    Settings.DateSeparator = Antes;
    EXPECT_EQ(Texto, "11.222.333-0001-81");
}

TEST(nUtilMascara, MasksOfTheKindsAndTheirCompletion) {
    EXPECT_EQ(PegarMascaraInscricao(0), "999.999.999-99;1; ");
    EXPECT_EQ(PegarMascaraInscricao(6), "999.999.999-99;1; ");
    EXPECT_EQ(PegarMascaraInscricao(1), "99.999.999/9999-99;1; ");
    EXPECT_EQ(PegarMascaraInscricao(2), "99.999.999.999-9;1; ");
    EXPECT_EQ(PegarMascaraInscricao(3), "999.99999.99.9;1; ");
    EXPECT_EQ(PegarMascaraInscricao(4), "");

    // In an edit mask the second section says whether literals stay in the saved text, and the
    // third gives the blank character. The flag picks ";1; " or ";0; ", and nothing is appended
    // when the mask already ends with that section.
    EXPECT_EQ(CompletarMascara(QStringLiteral("99-99;1; "), true), "99-99;1; ");
    EXPECT_EQ(CompletarMascara(QStringLiteral("99-99"), true), "99-99;1; ");
    EXPECT_EQ(CompletarMascara(QStringLiteral("99-99"), false), "99-99;0; ");
    EXPECT_EQ(CompletarMascara(QStringLiteral("99-99;0; "), false), "99-99;0; ");
    // Only the section asked for counts: the other one is appended to.
    EXPECT_EQ(CompletarMascara(QStringLiteral("99-99;0; "), true), "99-99;0; ;1; ");
    // An empty mask stays empty: a lone ";1; " would no longer read as "no mask".
    EXPECT_EQ(CompletarMascara(QString(), true), "");
    EXPECT_EQ(CompletarMascara(QString(), false), "");
}

TEST(nUtilMascara, AplicarMascaraReadsANumberUnlessACountMatchesTheLength) {
    struct Case {
        QString Valor, Mascara;
        // Compared with how many "9" or "l" the mask holds, not with the mask's length. On a match
        // the value is laid into the mask as text; otherwise it is read as a number.
        int Tamanho;
        const char* Esperado;
    };
    // "99.999" holds five "9". With a count of 6, "123" is a number, padded to 00123 and printed
    // "00.123". With a count of 5 it is text, filled from the left with blanks behind it: "12.3
    // ".
    const Case Cases[] = {
        {QStringLiteral("123"), QStringLiteral("99.999"), 6, "00.123"},
        {QStringLiteral("123"), QStringLiteral("99.999"), 5, "12.3  "},
        {QStringLiteral("12345"), QStringLiteral("99.999"), 6, "12.345"},
        {QStringLiteral("12,6"), QStringLiteral("99.999"), 6, "00.013"},  // rounded
        {QStringLiteral("abc"), QStringLiteral("99.999"), 6, "00.000"},   // not a number: 0
        {QStringLiteral("1234"), QStringLiteral("9999;0; "), 9, "1234"},
        {QStringLiteral("AB12"), QStringLiteral("ll99"), 2, "AB12"},  // "l" count is the length
        {QStringLiteral("x"), QString(), 3, "x"},                     // no mask
        {QStringLiteral("12"), QStringLiteral("ll-ll"), 3, "12-  "},  // no "9": the number as it is
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Valor.toStdString() + " " + C.Mascara.toStdString() + " " + std::to_string(C.Tamanho));
        EXPECT_EQ(AplicarMascara(C.Valor, C.Mascara, C.Tamanho), QString::fromUtf8(C.Esperado));
    }
}

// A count equal to the number of "9" accepts the value without looking at its characters, which is
// why "ABC" passes "999" with 3. Otherwise the value must be as long as the mask and fit it
// position by position.
TEST(nUtilMascara, ValidarMascaraChecksEveryPositionUnlessACountMatchesTheLength) {
    struct Case {
        QString Valor, Mascara;
        int Tamanho;
        bool Esperado;
    };
    // Sections after the first ";" are dropped before lengths are compared: "12-34" fits "99-99;1;
    // " because five characters face five. "c" also takes a sign such as "#", where "l" wants a
    // letter.
    const Case Cases[] = {
        {QStringLiteral("AB-12"), QStringLiteral("ll-99"), 5, true},
        {QStringLiteral("ab-12"), QStringLiteral("ll-99"), 5, true},
        {QStringLiteral("A1-12"), QStringLiteral("ll-99"), 5, false},
        {QStringLiteral("AB-1A"), QStringLiteral("ll-99"), 5, false},
        {QStringLiteral("AB/12"), QStringLiteral("ll-99"), 5, false},  // another literal
        {QStringLiteral("ÁB-12"), QStringLiteral("ll-99"), 5, false},  // ASCII letters only
        {QStringLiteral("A#-12"), QStringLiteral("cc-99"), 5, true},
        {QStringLiteral("ABC"), QStringLiteral("999"), 3, true},    // "9" count is the length
        {QStringLiteral("1-2"), QStringLiteral("9\\-9"), 3, true},  // "\" removed
        {QStringLiteral("12"), QStringLiteral("999"), 2, false},    // lengths differ
        {QStringLiteral("12-34"), QStringLiteral("99-99;1; "), 9, true},
        {QStringLiteral("12-3"), QStringLiteral("99-99;1; "), 9, false},
        {QStringLiteral("anything"), QString(), 0, true},
        {QStringLiteral("anything"), QStringLiteral(";1; "), 4, true},  // empty before the section
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Valor.toStdString() + " " + C.Mascara.toStdString() + " " + std::to_string(C.Tamanho));
        EXPECT_EQ(ValidarMascara(C.Valor, C.Mascara, C.Tamanho), C.Esperado);
    }
}

}  // namespace
