/*
 * Checks how dotted version text is packed into a 32-bit number and formatted back, and how
 * version values are written to and read from ini files in a folder. The first two tests work on
 * plain values. The rest share a fixture that gives each test its own temporary folder, where they
 * plant the ini and ".versioninfo" files that the routines read. Tests that depend on the running
 * program first point the product lookup at a path in that folder. That setting lives outside the
 * fixture, so the fixture resets it after the test.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "core/nUtil/Produto.h"
#include "core/nUtilVersao.h"
#include "platform/classes/IniFile.h"
#include "tests/support/TestUtil.h"

namespace {

// The first part goes into the highest byte, so 2.5 becomes 02 05 00 00. A part of 256 or more
// becomes FF instead of spilling into the byte above it.
TEST(nUtilVersao, ConverterVersaoPacksOneBytePerPart) {
    struct TCaso {
        const char* Versao;
        Integer Partes;
        Cardinal Esperado;
    };
    // A negative part counts as 0 like a part with no number, and blanks around a part are
    // ignored.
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
        {"9", 0, 0u},                        // part counts clamp to 0..4
        {"1.2.3.4", -1, 0u},
        {"1.2.3.4", 9, 0x01020304u},
        {"3.2.1.5", 2, 0x03020000u},
        {"3.x", 4, 0x03000000u},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(nUtilVersao::ConverterVersao(QString::fromLatin1(C.Versao), C.Partes), C.Esperado) << C.Versao;
    }
    // Packed versions order like versions: 2.5.10 after 2.5.9, 11.0 after 2.5.
    EXPECT_GT(nUtilVersao::ConverterVersao(QStringLiteral("2.5.10")), nUtilVersao::ConverterVersao(QStringLiteral("2.5.9")));
    // 27139 is 0x6A03 and would overflow into the third byte if it were not held at FF. Held
    // there, the right side is 0x020509FF, below 0x0B000000.
    EXPECT_GT(nUtilVersao::ConverterVersao(QStringLiteral("11.0")), nUtilVersao::ConverterVersao(QStringLiteral("2.5.9.27139")));
}

TEST(nUtilVersao, FormatarVersaoGivesFourPartsWithXPastTheCount) {
    EXPECT_EQ(nUtilVersao::FormatarVersao(0x0A020300u, 4), QStringLiteral("10.2.3.0"));
    // The last byte is 01 here, yet it shows as X: the count decides what is shown, not whether
    // the byte is zero.
    EXPECT_EQ(nUtilVersao::FormatarVersao(0x0A020301u, 3), QStringLiteral("10.2.3.X"));
    EXPECT_EQ(nUtilVersao::FormatarVersao(0xFFFFFFFFu, 4), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(nUtilVersao::FormatarVersao(0u, 2), QStringLiteral("0.0.X.X"));
    EXPECT_EQ(nUtilVersao::FormatarVersao(0x03020105u, 2), QStringLiteral("3.2.X.X"));
    EXPECT_EQ(nUtilVersao::FormatarVersao(0x03020105u, 0), QStringLiteral("X.X.X.X"));
    // A negative count acts like 0, and a count above four acts like 4.
    EXPECT_EQ(nUtilVersao::FormatarVersao(0x03020105u, -3), QStringLiteral("X.X.X.X"));
    EXPECT_EQ(nUtilVersao::FormatarVersao(0x03020105u, 9), QStringLiteral("3.2.1.5"));
    for (const char* V : {"1.2.3.4", "0.0.0.1", "200.0.17.255"}) {
        // The round trip holds because each part fits in a byte and four parts are asked for;
        // 2.5.9.27139 would come back as 2.5.9.255.
        EXPECT_EQ(nUtilVersao::FormatarVersao(nUtilVersao::ConverterVersao(QString::fromLatin1(V), 4), 4),
                  QString::fromLatin1(V));
    }
}

// ---- Version files and file versions ----------------------------------------------------------

class VersaoArquivoTest : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test writes into a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(FPasta.isValid()); }
    // Runs even after a failed assertion, so a product set by Programa does not reach the next
    // test.
    void TearDown() override { nUtil::ReiniciarProduto(); }
    QString Pasta() const { return FPasta.path(); }
    QString Caminho(const QString& Nome) const { return FPasta.path() + u'/' + Nome; }
    // The running program lies in the folder, of the product Produto.
    void Programa(const QString& Produto) {
        // No Prog file is written; the product name comes from the text file beside that path.
        testutil::WriteAll(Caminho(QStringLiteral("Prog.versioninfo")),
                           "[041604E4]\r\nProductName=" + Produto.toUtf8() + "\r\n");
        nUtil::DefinirArquivoPrograma(Caminho(QStringLiteral("Prog")));
    }
    // Reads with the ini class instead of LerVersaoIni, so a check on a write does not depend on
    // the reader being tested. A missing value gives an empty string.
    static QString Ler(const QString& Arquivo) {
        const TMemIniFile Ini(Arquivo);
        return Ini.ReadString(QStringLiteral("Versao"), QStringLiteral("Versao"), QString());
    }

    QTemporaryDir FPasta{testutil::TempPath(QStringLiteral("versao-XXXXXX"))};
};

TEST_F(VersaoArquivoTest, TheVersionFileIsNamedByThePrefix) {
    // With no file in the folder yet, the result is an empty string and not an error.
    EXPECT_EQ(nUtilVersao::LerVersaoIni(QString(), Pasta()), QString());
    testutil::WriteAll(Caminho(QStringLiteral("Versao.ini")), "[Versao]\r\nVersao=3.2.1.5\r\n");
    testutil::WriteAll(Caminho(QStringLiteral("P.Versao.ini")), "[Versao]\r\nVersao=1.0\r\n");
    EXPECT_EQ(nUtilVersao::LerVersaoIni(QString(), Pasta()), QStringLiteral("3.2.1.5"));
    EXPECT_EQ(nUtilVersao::LerVersaoIni(QStringLiteral("P"), Pasta()), QStringLiteral("1.0"));
    // Versao.ini exists by now, so the empty result shows that an unknown prefix does not fall
    // back to it.
    EXPECT_EQ(nUtilVersao::LerVersaoIni(QStringLiteral("Q"), Pasta()), QString());
    // A prefix never leaves the folder.
    EXPECT_EQ(nUtilVersao::NomeArquivoVersao(QStringLiteral("../x/y\\z")), QStringLiteral("__x_y_z.Versao.ini"));
}

TEST_F(VersaoArquivoTest, GravarVersaoIniOverwritesAReadOnlyFile) {
    const QString Arquivo = Caminho(QStringLiteral("P.Versao.ini"));
    testutil::WriteAll(Arquivo, "[Versao]\r\nVersao=1.0\r\n[Outra]\r\nChave=fica\r\n");
    // Takes the owner's write permission away; the write has to succeed anyway and leave that
    // permission on.
    ASSERT_TRUE(QFile::setPermissions(Arquivo, QFile::ReadOwner | QFile::ReadGroup));
    nUtilVersao::GravarVersaoIni(QStringLiteral("P"), Pasta(), QStringLiteral("2.0.0.7"));
    EXPECT_EQ(Ler(Arquivo), QStringLiteral("2.0.0.7"));
    EXPECT_TRUE(QFile::permissions(Arquivo).testFlag(QFile::WriteOwner));
    // The other section must survive, so the write has to change one value and not replace the
    // whole file.
    const TMemIniFile Ini(Arquivo);
    EXPECT_EQ(Ini.ReadString(QStringLiteral("Outra"), QStringLiteral("Chave"), QString()), QStringLiteral("fica"));
    nUtilVersao::GravarVersaoIni(QString(), Pasta(), QStringLiteral("9"));
    EXPECT_EQ(Ler(Caminho(QStringLiteral("Versao.ini"))), QStringLiteral("9"));
}

TEST_F(VersaoArquivoTest, TheFolderAndProgramRoutinesTakeTheProductName) {
    Programa(QStringLiteral("Tarnex"));  // the base product: "Versao.ini"
    nUtilVersao::GravarVersaoPasta(Pasta(), QStringLiteral("1.1"));
    EXPECT_EQ(Ler(Caminho(QStringLiteral("Versao.ini"))), QStringLiteral("1.1"));
    EXPECT_EQ(nUtilVersao::LerVersaoPrograma(), QStringLiteral("1.1"));

    // The same Prog path is used again with another product name, so the product is reset first.
    nUtil::ReiniciarProduto();
    Programa(QStringLiteral("Produto01"));
    nUtilVersao::GravarVersaoPrograma(QStringLiteral("4.5.6"));
    EXPECT_EQ(Ler(Caminho(QStringLiteral("Produto01.Versao.ini"))), QStringLiteral("4.5.6"));
    // Versao.ini still holds 1.1 in this folder, so getting 4.5.6 proves that the product name
    // chose the file.
    EXPECT_EQ(nUtilVersao::LerVersaoPasta(Pasta()), QStringLiteral("4.5.6"));
}

TEST_F(VersaoArquivoTest, PegarVersaoArquivoTakesTwoPartsWithTheFlag) {
    const QString Arquivo = Caminho(QStringLiteral("prog.exe"));
    // prog.exe itself is never created; the version is read from the text file beside it.
    testutil::WriteAll(Arquivo + QStringLiteral(".versioninfo"), "[FixedFileInfo]\r\nFileVersion=3.2.1.5\r\n");
    EXPECT_EQ(nUtilVersao::PegarVersaoArquivo(Arquivo), QStringLiteral("3.2.1.5"));
    EXPECT_EQ(nUtilVersao::PegarVersaoArquivo(Arquivo, true), QStringLiteral("3.2"));
    // A file without version data stays empty with the flag too, and is not padded to two parts.
    EXPECT_EQ(nUtilVersao::PegarVersaoArquivo(Caminho(QStringLiteral("ausente")), true), QString());
}

}  // namespace
