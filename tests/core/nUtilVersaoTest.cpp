#include <gtest/gtest.h>

#include <QString>

#include "core/nUtilVersao.h"

namespace {

TEST(nUtilVersao, ConverterVersaoPacksOneBytePerPart) {
    struct TCaso {
        const char* Versao;
        Integer Partes;
        Cardinal Esperado;
    };
    const TCaso Casos[] = {
        {"2.5.0.0", 4, 0x02050000u},
        {"2.5", 4, 0x02050000u},             // missing parts are 0
        {"12.0.0.0", 4, 0x0C000000u},
        {"1.2.3.4", 3, 0x01020300u},         // only the first three parts
        {"1.2.3.4.5", 4, 0x01020304u},
        {"2.5.9.27139", 4, 0x020509FFu},     // a part above 255 stays in its byte
        {"300.1", 4, 0xFF010000u},
        {"", 4, 0u},
        {"x.7", 4, 0x00070000u},             // no number: 0
        {"-3.1", 4, 0x00010000u},
        {" 3 . 1 ", 2, 0x03010000u},
        {"255.255.255.255", 4, 0xFFFFFFFFu},
        {"9", 0, 0x09000000u},               // part counts clamp to 1..4
        {"1.2.3.4", 9, 0x01020304u},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(nUtilVersao::ConverterVersao(QString::fromLatin1(C.Versao), C.Partes), C.Esperado) << C.Versao;
    }
    // Packed versions order like versions: 2.5.10 after 2.5.9, 11.0 after 2.5.
    EXPECT_GT(nUtilVersao::ConverterVersao(QStringLiteral("2.5.10")), nUtilVersao::ConverterVersao(QStringLiteral("2.5.9")));
    EXPECT_GT(nUtilVersao::ConverterVersao(QStringLiteral("11.0")), nUtilVersao::ConverterVersao(QStringLiteral("2.5.9.27139")));
}

TEST(nUtilVersao, FormatarVersaoIsTheReverse) {
    EXPECT_EQ(nUtilVersao::FormatarVersao(0x0A020300u, 4), QStringLiteral("10.2.3.0"));
    EXPECT_EQ(nUtilVersao::FormatarVersao(0x0A020301u, 3), QStringLiteral("10.2.3"));
    EXPECT_EQ(nUtilVersao::FormatarVersao(0xFFFFFFFFu, 4), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(nUtilVersao::FormatarVersao(0u, 2), QStringLiteral("0.0"));
    for (const char* V : {"1.2.3.4", "0.0.0.1", "200.0.17.255"}) {
        EXPECT_EQ(nUtilVersao::FormatarVersao(nUtilVersao::ConverterVersao(QString::fromLatin1(V), 4), 4),
                  QString::fromLatin1(V));
    }
}

}  // namespace
