/*
 * Checks the validators of Brazilian document numbers with tables of texts and expected answers.
 * Each validator is tested directly, then ValidarDocumento, which picks one of them by an integer
 * kind. They differ on a missing number, and callers depend on that: the CPF, CNPJ, CEI and
 * 14-digit checks accept an empty text, ValidarPIS raises EConvertError, and ValidarDocumento
 * answers false.
 */
#include <gtest/gtest.h>

#include "core/nUtil/Documentos.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

// Shared by the validators that take a completion flag; Completar is passed on as their second
// argument. The PIS and CEI checks have no such flag and use tables of their own.
struct TCaso {
    const char* Texto;
    bool Completar;
    bool Esperado;
};

TEST(ValidarCPF, ChecksBothDigitsAndAcceptsANumberNotGiven) {
    // For 111444777 the weights 10 to 2 give 162, remainder 8 by 11, so the first digit is 11 - 8
    // = 3. With that 3 appended, weights 11 to 2 give 204, remainder 6, so the second is 5.
    // Completion matters because a lost leading zero shifts every weight: 011444777 gives 27, not
    // 35.
    const TCaso Cases[] = {
        {"000.000.000-00", false, true},  // not given
        {"", false, true},
        {"abc", false, true},
        {"11144477735", false, true},
        {"111.444.777-35", false, true},
        {"529.982.247-25", false, true},
        {"11144477734", false, false},  // second digit wrong
        {"11144477725", false, false},  // first digit wrong
        {"11111111111", false, true},   // repeated digits are not refused
        {"1144477735", true, false},    // padded to 01144477735
        {"1144477727", true, true},     // padded to 01144477727
        {"1144477727", false, false},   // 10 digits without completion
        {"01144477727", false, true},
        {"0011144477735", true, true},  // surplus leading zeros are cut
        {"0011144477735", false, false},
        {"9911144477735", true, false},  // surplus digits that are not zeros
    };
    for (const TCaso& C : Cases)
        EXPECT_EQ(nUtil::ValidarCPF(C.Texto, C.Completar), C.Esperado)
            << C.Texto << " completar " << C.Completar;
}

TEST(ValidarCNPJ, ChecksBothDigitsAndAcceptsANumberNotGiven) {
    // For 112223330001 the weighted sum is 102, remainder 3 by 11, so the first digit is 8; with
    // it the second sum is 120, remainder 10, so the second is 1. The texts ending in 80 and 91
    // therefore break one digit each.
    const TCaso Cases[] = {
        {"11.222.333/0001-81", false, true},
        {"11222333000181", false, true},
        {"11.222.333/0001-80", false, false},
        {"11.222.333/0001-91", false, false},
        {"00.000.000/0001-91", false, true},
        {"0001-91", true, true},  // padded to 00000000000191
        {"0001-91", false, false},
        {"0011222333000181", true, true},
        {"1011222333000181", true, false},
        {"00.000.000/0000-00", false, true},
        {"", true, true},
    };
    for (const TCaso& C : Cases)
        EXPECT_EQ(nUtil::ValidarCNPJ(C.Texto, C.Completar), C.Esperado)
            << C.Texto << " completar " << C.Completar;
}

TEST(ValidarPIS, ChecksElevenDigits) {
    struct Case {
        const char* Texto;
        bool Esperado;
    };
    // The weights are 3, 2, 9, 8, 7, 6, 5, 4, 3, 2. For 1205641254 they give 149, remainder 6 by
    // 11, so the digit is 5. A text worth zero passes at any length shown here, while other
    // numbers need exactly eleven digits.
    const Case Cases[] = {
        {"12056412545", true},
        {"120.56412.54-5", true},
        {"12056412546", false},
        {"1205641254", false},    // ten digits
        {"120564125450", false},  // twelve digits
        {"10000000008", true},    // sum 3: 11 - 3
        {"01100000000", true},    // sum 11: dv 11 counts as 0
        {"10100000000", true},    // sum 12: dv 10 counts as 0
        {"10100000001", false},
        {"00000000000", true},  // all zeros
        {"0", true},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::ValidarPIS(C.Texto), C.Esperado) << C.Texto;
}

TEST(ValidarPIS, RaisesTheConversionErrorWithoutDigitsOrWithTooMany) {
    // Twenty nines do not fit a 64-bit integer, so they fail in the conversion just as a text
    // without digits does.
    for (const char* Texto : {"abc", "", "99999999999999999999"})
        EXPECT_THROW(nUtil::ValidarPIS(Texto), EConvertError) << Texto;
}

TEST(ValidarCEI, ChecksTheTwelfthDigit) {
    struct Case {
        const char* Texto;
        bool Esperado;
    };
    // The eleven weights add up to 48, which is why a row of ones gives that sum. Its tens and
    // units are added, 4 + 8 = 12, and the last figure is taken from 10. Short texts count as if
    // filled with zeros on the left.
    const Case Cases[] = {
        {"111111111118", true},  // sum 48: 4 + 8 = 12, 10 - 2
        {"11.111.11111/18", true},
        {"111111111117", false},
        {"999999999995", true},  // sum 432: only tens and units count, 3 + 2
        {"130", true},           // 000000000130: sum 19, 1 + 9 = 10, digit 0
        {"16", true},            // 000000000016: sum 4
        {"18", false},
        {"1111111111180", true},  // no length check: digit 12 is compared
        {"000000000000", true},
        {"", true},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::ValidarCEI(C.Texto), C.Esperado) << C.Texto;
}

TEST(ValidarInscricao14, ChecksOnlyTheLength) {
    // The check digits play no part: 123456789012 would need 30 as a CNPJ, yet the ending 34
    // passes. With completion, 13 digits gain a zero and a surplus leading zero is cut.
    const TCaso Cases[] = {
        {"12345678901234", false, true},
        {"12.345.678/9012-34", false, true},
        {"1234567890123", false, false},
        {"1234567890123", true, true},
        {"123456789012345", false, false},
        {"012345678901234", true, true},
        {"", false, true},
    };
    for (const TCaso& C : Cases)
        EXPECT_EQ(nUtil::ValidarInscricao14(C.Texto, C.Completar), C.Esperado)
            << C.Texto << " completar " << C.Completar;
}

TEST(ValidarDocumento, ValidatesByKind) {
    struct Case {
        Integer Tipo;
        const char* Texto;
        bool Esperado;
    };
    // Kinds 0 and 6 both check a CPF, 1 a CNPJ, 2 a CEI, 3 a PIS and 5 the length of 14. Only some
    // kinds complete short numbers: ten digits pass as kind 0, thirteen fail as kind 5.
    const Case Cases[] = {
        {0, "1144477727", true},  // CPF, completed
        {6, "1144477727", true},
        {0, "1144477735", false},
        {0, "000.000.000-00", true},  // not given
        {1, "0001-91", true},         // CNPJ, completed
        {1, "11.222.333/0001-80", false},
        {2, "111111111118", true},
        {2, "111111111117", false},
        {3, "12056412545", true},
        {3, "12056412546", false},
        {4, "11144477735", false},  // kind 4 is never valid
        {4, "", false},
        {5, "99999999999999", true},  // any 14 digits
        {5, "1234567890123", false},  // not completed
        {7, "11144477735", false},
        {-1, "11144477735", false},
        {0, "", false},  // blank texts are refused before any check
        {0, "   ", false},
        {3, " \t", false},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtil::ValidarDocumento(C.Tipo, C.Texto), C.Esperado) << C.Tipo << " " << C.Texto;
}

TEST(ValidarDocumento, PassesThePISConversionErrorForATextWithoutDigits) {
    // "abc" is not blank, so it gets past the first refusal and reaches the conversion. Callers
    // must expect an exception here as well as false.
    EXPECT_THROW(nUtil::ValidarDocumento(3, "abc"), EConvertError);
}

}  // namespace
