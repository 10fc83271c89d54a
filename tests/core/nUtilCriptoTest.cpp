/*
 * Pins the results of the keyed cipher, the lookup of its internal key and the file and text
 * digests. The parameterised cases encipher a value, compare it with a fixed result where one is
 * given, and decipher it back. Separate tests cover the width rule of numeric mode, output sizes
 * and malformed Base64. The internal key is process-wide state fed by an environment variable, a
 * key file or a direct call, so its fixture clears these around each test.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QFile>

#include "core/nUtilCripto.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"

namespace {

const QByteArray Chave = "abcdef";

// One row of the cipher table. ModoNumerico applies only when Texto parses as a 64-bit integer;
// otherwise the result is that of the mode picked by ModoTexto, as the "12a" row checks.
struct TCaso {
    const char* Nome;
    QByteArray Texto;
    bool ModoTexto;
    bool ModoNumerico;
    QByteArray Cifrado;  // empty: only the round trip is pinned
};

class CifraComChave : public ::testing::TestWithParam<TCaso> {};

TEST_P(CifraComChave, CifraEDecifraDeVolta) {
    const TCaso& C = GetParam();
    const QByteArray Cifrado = nUtilCripto::CriptografarComChave(C.Texto, Chave, C.ModoTexto, C.ModoNumerico);
    // The test is for null, not for empty: a row with "" still demands an empty result, while
    // QByteArray() skips the comparison and leaves just the round trip.
    if (!C.Cifrado.isNull()) {
        EXPECT_EQ(Cifrado.toHex(' ').toStdString(), C.Cifrado.toHex(' ').toStdString());
    }
    EXPECT_EQ(nUtilCripto::DescriptografarComChave(Cifrado, Chave, C.ModoTexto, C.ModoNumerico), C.Texto);
}

// The fixed rows agree with one another. "abc" in raw mode shows that the first two bytes are
// XORed with 2C and 7F. Numeric "5" is then 05 ^ 2C = 29 hex, or 41; "-1" is FF ^ 2C = D3, or -45;
// "1000" is 03E8 ^ 7F2C = 7CC4, or 31940.
INSTANTIATE_TEST_SUITE_P(
    Casos, CifraComChave,
    ::testing::Values(TCaso{"TextoTeste", "Teste", true, false, "eFgAsNE="},
                      TCaso{"BrutoAbc", "abc", false, false, QByteArray::fromHex("4D1D39")},
                      TCaso{"Numerico5", "5", true, true, "41"},
                      TCaso{"Numerico1000", "1000", false, true, "31940"},
                      TCaso{"NumericoMenos1", "-1", true, true, "-45"},
                      TCaso{"NumericoComLetraETexto", "12a", true, true,
                            nUtilCripto::CriptografarComChave("12a", Chave, true, false)},
                      TCaso{"VazioTexto", "", true, false, ""}, TCaso{"VazioBruto", "", false, false, ""},
                      TCaso{"VazioNumerico", "", true, true, ""},
                      TCaso{"BrutoBlocoInteiroECauda", "0123456789abcdefXYZ", false, false, QByteArray()},
                      TCaso{"BrutoBytesQuaisquer", QByteArray("\x00\xff\x80\x01\x02\x03\x04\x05\x06", 9),
                            false, false, QByteArray()},
                      TCaso{"TextoLongo", QByteArray(1000, 'z'), true, false, QByteArray()},
                      TCaso{"NumericoMaximo", "9223372036854775807", false, true, QByteArray()},
                      TCaso{"NumericoMinimo", "-9223372036854775808", false, true, QByteArray()},
                      TCaso{"ForaDe64BitsETexto", "9223372036854775808", false, true, QByteArray()}),
    [](const auto& Info) { return std::string(Info.param.Nome); });

// The width of a numeric value shows in the raw bytes it is XORed with: a value of width w
// enciphers like its w little-endian bytes in raw mode.
TEST(CifraNumerica, LarguraPelaFaixaComSinal) {
    // The rows sit on both sides of each signed limit: 127 fits one byte and 128 needs two, 32768
    // needs four, and 2147483648 needs eight.
    struct {
        QByteArray Texto;
        int Largura;
    } const Casos[] = {{"127", 1},        {"-128", 1},       {"128", 2},
                       {"-32768", 2},     {"32768", 4},      {"-2147483648", 4},
                       {"2147483647", 4}, {"2147483648", 8}, {"-2147483649", 8}};
    for (const auto& C : Casos) {
        const qint64 V = C.Texto.toLongLong();
        QByteArray Bytes;
        for (int I = 0; I < C.Largura; ++I)
            Bytes.append(static_cast<char>((static_cast<quint64>(V) >> (8 * I)) & 0xFF));
        const QByteArray Bruto = nUtilCripto::CriptografarComChave(Bytes, Chave, false, false);
        quint64 U = 0;
        for (int I = 0; I < C.Largura; ++I)
            U |= quint64(static_cast<unsigned char>(Bruto[I])) << (8 * I);
        // Sign-extends the narrow result. For "-128" the byte 80 becomes AC, whose top bit is set,
        // so the expected number is -84 and not 172. Width 8 is left out because shifting a 64-bit
        // value by 64 is undefined.
        if (C.Largura < 8 && ((U >> (8 * C.Largura - 1)) & 1))
            U |= ~quint64(0) << (8 * C.Largura);
        EXPECT_EQ(nUtilCripto::CriptografarComChave(C.Texto, Chave, false, true),
                  QByteArray::number(static_cast<qint64>(U)))
            << C.Texto.constData();
    }
}

// Stored data carries this rule: a 2-byte value enciphered into the 1-byte range deciphers as a
// 1-byte value and does not come back.
TEST(CifraNumerica, DoisBytesCifradoNaFaixaDeUmNaoVolta) {
    // With this key the first hit is 32512: 7F00 ^ 7F2C = 002C, or 44, which fits one byte.
    // Deciphering 44 uses one byte and gives 0. Three such values are enough to end the loop.
    int Achados = 0;
    for (int V = 128; V <= 32767 && Achados < 3; ++V) {
        const QByteArray Texto = QByteArray::number(V);
        const QByteArray Cifrado = nUtilCripto::CriptografarComChave(Texto, Chave, false, true);
        const qint64 C = Cifrado.toLongLong();
        if (C < -128 || C > 127) {
            EXPECT_EQ(nUtilCripto::DescriptografarComChave(Cifrado, Chave, false, true), Texto);
            continue;
        }
        ++Achados;
        EXPECT_NE(nUtilCripto::DescriptografarComChave(Cifrado, Chave, false, true), Texto) << V;
    }
    // Without this the test would also pass if no value had landed in the one-byte range.
    EXPECT_GT(Achados, 0);
}

TEST(CifraComChave, TamanhoDaSaida) {
    for (int N = 1; N <= 20; ++N) {
        const QByteArray T(N, 'a');
        // Base64 turns every started group of three bytes into four characters: N = 5 gives 4 * (7
        // / 3) = 8, the length of the fixed "Teste" result.
        EXPECT_EQ(nUtilCripto::CriptografarComChave(T, Chave, true, false).size(), 4 * ((N + 2) / 3)) << N;
        EXPECT_EQ(nUtilCripto::CriptografarComChave(T, Chave, false, false).size(), N) << N;
    }
}

TEST(CifraComChave, Base64InvalidoNaoQuebra) {
    // Characters outside the Base64 alphabet are passed over: text made only of them deciphers to
    // nothing, and a value broken across lines still deciphers whole.
    for (const QByteArray& Lixo : {QByteArray("!!!"), QByteArray("\x00\xff", 2), QByteArray(5000, '\xfe')})
        EXPECT_EQ(nUtilCripto::DescriptografarComChave(Lixo, Chave, true, false), QByteArray())
            << Lixo.left(8).toHex().toStdString();
    EXPECT_EQ(nUtilCripto::DescriptografarComChave("eFgA\r\nsNE=", Chave, true, false), "Teste");
    // The final '=' is missing here as well as a stray character being present, so padding is not
    // required.
    EXPECT_EQ(nUtilCripto::DescriptografarComChave("eFgA*sNE", Chave, true, false), "Teste");
}

// Starts each test without the variable and with the internal key reset. TearDown restores the
// variable and deletes the key file, even after a failed assertion.
class ChaveInterna : public ::testing::Test {
protected:
    void SetUp() override {
        FEnv = qgetenv("TARNEX_CHAVE_CRIPTO");
        qunsetenv("TARNEX_CHAVE_CRIPTO");
        nUtilCripto::ResetarChaveInterna();
    }
    void TearDown() override {
        nUtilCripto::ResetarChaveInterna();
        // A variable that was set but empty is left unset afterwards.
        if (!FEnv.isEmpty())
            qputenv("TARNEX_CHAVE_CRIPTO", FEnv);
        QFile::remove(ArquivoChave());
    }
    static QString ArquivoChave() {
        return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + "chave.cripto";
    }
    QByteArray FEnv;
};

TEST_F(ChaveInterna, SemChaveConfiguradaLevantaErro) {
    // SetUp does not delete the key file, so one left by an interrupted run has to go first or a
    // key would be found.
    QFile::remove(ArquivoChave());
    try {
        nUtilCripto::Criptografar("x", true, false);
        FAIL() << "sem erro";
    } catch (const ECriptoSemChave& E) {
        EXPECT_TRUE(E.Message().contains("TARNEX_CHAVE_CRIPTO")) << E.Message().toStdString();
    }
    EXPECT_THROW(nUtilCripto::Descriptografar("x", false, false), ECriptoSemChave);
}

TEST_F(ChaveInterna, VariavelArquivoEDefinicaoDeTeste) {
    qputenv("TARNEX_CHAVE_CRIPTO", "abcdef");
    EXPECT_EQ(nUtil::Criptografar("Teste", true, false), "eFgAsNE=");
    qunsetenv("TARNEX_CHAVE_CRIPTO");
    {
        // F must be destroyed before deciphering, since closing it flushes the buffered key to
        // disk.
        QFile F(ArquivoChave());
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("abcdef");
    }
    EXPECT_EQ(nUtil::Descriptografar("eFgAsNE=", true, false), "Teste");
    // The key file still exists at this point, so a changed result shows that the key set by the
    // call wins over it.
    nUtilCripto::DefinirChaveInterna("outra");
    EXPECT_NE(nUtil::Criptografar("Teste", true, false), "eFgAsNE=");
}

TEST(Digestos, MD5TextoEArquivo) {
    EXPECT_EQ(nUtil::MD5Texto(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(nUtil::MD5Texto(QStringLiteral("Ação")), "DAF4AAFC372034AC811A65EF08FB86E0");
    EXPECT_EQ(nUtil::MD5Texto("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // TMPDIR has to name a writable folder; when it is unset the path falls in the root folder.
    const QString Vazio = qEnvironmentVariable("TMPDIR") + "/vazio.bin";
    const QString Abc = qEnvironmentVariable("TMPDIR") + "/abc.bin";
    {
        // Opening for writing is enough to create the zero-length file. Both files close at the
        // end of the block, before anything is hashed.
        QFile F(Vazio);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        QFile G(Abc);
        ASSERT_TRUE(G.open(QIODevice::WriteOnly));
        G.write(QByteArray(3 << 20, 'a'));  // several read buffers
    }
    EXPECT_EQ(nUtil::MD5Arquivo(Vazio), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(nUtil::MD5Arquivo(Abc), nUtilCripto::MD5Bytes(QByteArray(3 << 20, 'a')));
    EXPECT_EQ(nUtilCripto::HashArquivo(Vazio, EVP_sha1()), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
    EXPECT_THROW(nUtil::MD5Arquivo(Vazio + ".naoexiste"), EFOpenError);
}

}  // namespace
