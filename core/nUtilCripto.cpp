/*
 * Encrypts and decrypts byte strings with Triple-DES, looks up the keys, and computes digests of
 * files and texts. Each encryption call passes through Processar, which builds a TTripleDes for
 * that call alone and picks the integer, base64 text or raw path. The output carries no mark of
 * the key or path, so decryption must be given the same key and mode flags. Criptografar and
 * Descriptografar fetch the key from ChaveInterna every time; ChaveCampo only hands its key out.
 * Keys set in code take precedence and share one mutex. The digest functions use no key and return
 * uppercase hexadecimal.
 */
#include "core/nUtilCripto.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <QFile>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"

namespace nUtilCripto {
namespace {

using TBloco = std::array<unsigned char, 8>;

// Triple-DES (EDE, three keys) block encryption and decryption under one key string.
class TTripleDes {
public:
    // Accepts a key string of any length: SHA-1 gives 20 bytes, and the last 4 of the 24 key bytes
    // stay zero. Changing this derivation would make existing encrypted data unreadable.
    explicit TTripleDes(const QByteArray& Chave) {
        unsigned char Key[24] = {};
        SHA1(reinterpret_cast<const unsigned char*>(Chave.constData()), static_cast<size_t>(Chave.size()),
             Key);
        FEnc.reset(EVP_CIPHER_CTX_new());
        FDec.reset(EVP_CIPHER_CTX_new());
        if (!FEnc || !FDec ||
            EVP_EncryptInit_ex(FEnc.get(), EVP_des_ede3_ecb(), nullptr, Key, nullptr) != 1 ||
            EVP_DecryptInit_ex(FDec.get(), EVP_des_ede3_ecb(), nullptr, Key, nullptr) != 1) {
            OPENSSL_cleanse(Key, sizeof Key);
            throw Exception(QStringLiteral("Não foi possível iniciar a criptografia Triple-DES."));
        }
        // With padding on, the decrypting context would hold back the last block and Aplicar would
        // not get its 8 bytes.
        EVP_CIPHER_CTX_set_padding(FEnc.get(), 0);
        EVP_CIPHER_CTX_set_padding(FDec.get(), 0);
        OPENSSL_cleanse(Key, sizeof Key);
        FIV.fill(0);
        // The initial vector is the encryption of eight zero bytes, so both directions recompute
        // it from the key and it is not stored with the output. The contexts must be ready before
        // this call.
        FIV = Encriptar(FIV);
    }
    ~TTripleDes() { OPENSSL_cleanse(FIV.data(), FIV.size()); }

    TBloco Encriptar(const TBloco& In) const { return Aplicar(FEnc.get(), In); }
    TBloco Decriptar(const TBloco& In) const { return Aplicar(FDec.get(), In); }
    const TBloco& IV() const { return FIV; }

private:
    struct TCtxFree {
        void operator()(EVP_CIPHER_CTX* Ctx) const { EVP_CIPHER_CTX_free(Ctx); }
    };
    // Exactly one block in and one out. ECB keeps no chaining between calls, so one context serves
    // a whole message without a final call; the chaining is done by Cfb8 and CbcBruto.
    static TBloco Aplicar(EVP_CIPHER_CTX* Ctx, const TBloco& In) {
        TBloco Out{};
        int Len = 0;
        if (EVP_CipherUpdate(Ctx, Out.data(), &Len, In.data(), 8) != 1 || Len != 8)
            throw Exception(QStringLiteral("Falha na criptografia Triple-DES."));
        return Out;
    }
    std::unique_ptr<EVP_CIPHER_CTX, TCtxFree> FEnc, FDec;
    TBloco FIV{};
};

// CFB with 8-bit feedback: each byte is XORed with the first byte of the encrypted register. Both
// directions encrypt the register, and the output is as long as the input, with no padding.
QByteArray Cfb8(const TTripleDes& Des, const QByteArray& In, bool Cifrar) {
    QByteArray Out(In.size(), '\0');
    TBloco Reg = Des.IV();
    for (qsizetype I = 0; I < In.size(); ++I) {
        const TBloco K = Des.Encriptar(Reg);
        const auto P = static_cast<unsigned char>(In[I]);
        const unsigned char C = Cifrar ? static_cast<unsigned char>(P ^ K[0]) : P;
        Out[I] = static_cast<char>(P ^ K[0]);
        // Drops the oldest byte and appends the cipher byte: after the first round the register
        // holds IV[1] to IV[7], then C. Feeding the plain byte instead would break decryption from
        // the second byte on.
        std::memmove(Reg.data(), Reg.data() + 1, 7);
        Reg[7] = C;  // the cipher byte in both directions
    }
    return Out;
}

// CBC over the whole blocks, with any remainder XORed against a key stream, so the length is kept.
// For 11 bytes, Inteiros is 8 and the last 3 take the stream path.
QByteArray CbcBruto(const TTripleDes& Des, const QByteArray& In, bool Cifrar) {
    QByteArray Out(In.size(), '\0');
    TBloco Cadeia = Des.IV();
    const qsizetype Inteiros = In.size() / 8 * 8;
    for (qsizetype Pos = 0; Pos < Inteiros; Pos += 8) {
        TBloco B;
        std::memcpy(B.data(), In.constData() + Pos, 8);
        TBloco R;
        if (Cifrar) {
            for (int I = 0; I < 8; ++I)
                B[I] ^= Cadeia[I];
            R = Des.Encriptar(B);
            Cadeia = R;
        } else {
            R = Des.Decriptar(B);
            for (int I = 0; I < 8; ++I)
                R[I] ^= Cadeia[I];
            // The next block chains on the cipher block, which is the input when decrypting and
            // the result when encrypting.
            Cadeia = B;
        }
        std::memcpy(Out.data() + Pos, R.data(), 8);
    }
    if (Inteiros < In.size()) {
        // Cadeia is now the last cipher block, or the IV when the input is under 8 bytes.
        // Encrypting it in both directions yields the same stream, so the same XOR undoes itself.
        const TBloco K = Des.Encriptar(Cadeia);
        for (qsizetype I = Inteiros; I < In.size(); ++I)
            Out[I] = static_cast<char>(static_cast<unsigned char>(In[I]) ^ K[I - Inteiros]);
    }
    return Out;
}

// A whole decimal 64-bit integer: optional sign, digits only.
std::optional<qint64> InteiroDecimal(const QByteArray& Texto) {
    if (Texto.isEmpty() || Texto.size() > 20)
        return std::nullopt;
    qsizetype I = 0;
    const bool Negativo = Texto[0] == '-';
    if (Texto[0] == '-' || Texto[0] == '+')
        ++I;
    if (I == Texto.size())
        return std::nullopt;
    quint64 Valor = 0;
    // The negative range reaches one further, to 2^63, so that the lowest qint64 is accepted.
    const quint64 Limite = Negativo ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    for (; I < Texto.size(); ++I) {
        const char C = Texto[I];
        if (C < '0' || C > '9')
            return std::nullopt;
        const auto D = static_cast<quint64>(C - '0');
        // Tests before multiplying, so Valor cannot overflow. At 922337203685477580 a positive
        // number may still take the digit 7, but 8 lowers the quotient by one and is refused.
        if (Valor > (Limite - D) / 10)
            return std::nullopt;
        Valor = Valor * 10 + D;
    }
    return Negativo ? static_cast<qint64>(0 - Valor) : static_cast<qint64>(Valor);
}

// The smallest signed width in bytes that holds V: 127 gives 1, 128 gives 2 and -129 gives 2.
int LarguraDe(qint64 V) {
    if (V >= std::numeric_limits<qint8>::min() && V <= std::numeric_limits<qint8>::max())
        return 1;
    if (V >= std::numeric_limits<qint16>::min() && V <= std::numeric_limits<qint16>::max())
        return 2;
    if (V >= std::numeric_limits<qint32>::min() && V <= std::numeric_limits<qint32>::max())
        return 4;
    return 8;
}

// Runs the integer's little-endian bytes through CbcBruto and returns the result as decimal text.
// Widths of 1, 2 and 4 use only its remainder path; 8 makes one full block.
QByteArray Numerico(const TTripleDes& Des, qint64 Valor, bool Cifrar) {
    const int Largura = LarguraDe(Valor);
    QByteArray Bytes(Largura, '\0');
    auto U = static_cast<quint64>(Valor);
    for (int I = 0; I < Largura; ++I)
        Bytes[I] = static_cast<char>((U >> (8 * I)) & 0xFF);
    const QByteArray R = CbcBruto(Des, Bytes, Cifrar);
    quint64 Lido = 0;
    for (int I = 0; I < Largura; ++I)
        Lido |= quint64(static_cast<unsigned char>(R[I])) << (8 * I);
    // Extends the sign bit of a narrow result: with width 1, 0xFE becomes -2. The width test also
    // avoids a shift by 64 bits, which is undefined.
    if (Largura < 8 && (Lido >> (8 * Largura - 1)) & 1)
        Lido |= ~quint64(0) << (8 * Largura);  // sign
    return QByteArray::number(static_cast<qint64>(Lido));
}

QByteArray Processar(const QByteArray& Texto, const QByteArray& Chave, bool ModoTexto, bool ModoNumerico,
                     bool Cifrar) {
    if (Texto.isEmpty())
        return {};
    const TTripleDes Des(Chave);
    // Numeric mode is tried before text mode; input that is not a whole integer falls through to
    // the mode ModoTexto selects.
    if (ModoNumerico) {
        if (const auto Valor = InteiroDecimal(Texto))
            return Numerico(Des, *Valor, Cifrar);
    }
    if (ModoTexto) {
        if (Cifrar)
            return Cfb8(Des, Texto, true).toBase64();
        return Cfb8(Des, QByteArray::fromBase64(Texto), false);
    }
    return CbcBruto(Des, Texto, Cifrar);
}

// Guards both GChaveTeste and GChaveCampoTeste.
std::mutex GChaveMutex;
std::optional<QByteArray> GChaveTeste;

}  // namespace

QByteArray CriptografarComChave(const QByteArray& Texto, const QByteArray& Chave, bool ModoTexto,
                                bool ModoNumerico) {
    return Processar(Texto, Chave, ModoTexto, ModoNumerico, true);
}

QByteArray DescriptografarComChave(const QByteArray& Texto, const QByteArray& Chave, bool ModoTexto,
                                   bool ModoNumerico) {
    return Processar(Texto, Chave, ModoTexto, ModoNumerico, false);
}

// Takes the first source that has a key: the one set in code, the environment variable, then the
// file. Nothing is cached, so a change takes effect on the next call.
QByteArray ChaveInterna() {
    {
        const std::lock_guard Lock(GChaveMutex);
        if (GChaveTeste)
            return *GChaveTeste;
    }
    const QByteArray Env = qgetenv("TARNEX_CHAVE_CRIPTO");
    if (!Env.isEmpty())
        return Env;
    const QString Arquivo =
        rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("chave.cripto");
    QFile F(Arquivo);
    if (F.open(QIODevice::ReadOnly)) {
        // The bytes are used as they stand, up to 4096; a line break at the end of the file
        // becomes part of the key.
        const QByteArray Chave = F.read(4096);
        if (!Chave.isEmpty())
            return Chave;
    }
    throw ECriptoSemChave(
        QStringLiteral("Chave de criptografia do sistema não configurada: defina a variável de ambiente "
                       "TARNEX_CHAVE_CRIPTO ou o arquivo '%1'.")
            .arg(Arquivo));
}

void DefinirChaveInterna(const QByteArray& Chave) {
    const std::lock_guard Lock(GChaveMutex);
    GChaveTeste = Chave;
}

void ResetarChaveInterna() {
    const std::lock_guard Lock(GChaveMutex);
    GChaveTeste.reset();
}

namespace {
std::optional<QString> GChaveCampoTeste;

constexpr qsizetype TamanhoChaveCampo = 10;

// Requires ten characters that each exist in the single-byte page, so the encoded key has ten
// bytes. Origem only names the source in the error.
QByteArray ConferirChaveCampo(const QString& Chave, const QString& Origem) {
    bool Representavel = true;
    for (const QChar C : Chave) {
        Representavel = Representavel && rtl::codepage::InPage(C.unicode());
    }
    if (Chave.size() != TamanhoChaveCampo || !Representavel) {
        throw ECriptoSemChave(QStringLiteral("Chave de criptografia dos campos inválida em %1: são necessários "
                                             "%2 caracteres da página Windows-1252.")
                                  .arg(Origem)
                                  .arg(TamanhoChaveCampo));
    }
    return rtl::codepage::Encode(Chave);
}
}  // namespace

// Same order of sources as ChaveInterna, but each value is checked when read. An invalid one
// raises ECriptoSemChave at once and does not fall back to the next source.
QByteArray ChaveCampo() {
    {
        const std::lock_guard Lock(GChaveMutex);
        if (GChaveCampoTeste)
            return ConferirChaveCampo(*GChaveCampoTeste, QStringLiteral("DefinirChaveCampo"));
    }
    const QString Env = qEnvironmentVariable("TARNEX_CHAVE_CAMPO");
    if (!Env.isEmpty())
        return ConferirChaveCampo(Env, QStringLiteral("TARNEX_CHAVE_CAMPO"));
    const QString Arquivo =
        rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("chave.campo");
    QFile F(Arquivo);
    if (F.open(QIODevice::ReadOnly)) {
        const QByteArray Bytes = F.read(4096);
        if (!Bytes.isEmpty())
            return ConferirChaveCampo(rtl::codepage::Decode(Bytes), Arquivo);
    }
    throw ECriptoSemChave(
        QStringLiteral("Chave de criptografia dos campos não configurada: defina a variável de ambiente "
                       "TARNEX_CHAVE_CAMPO ou o arquivo '%1'.")
            .arg(Arquivo));
}

void DefinirChaveCampo(const QString& Chave) {
    const std::lock_guard Lock(GChaveMutex);
    GChaveCampoTeste = Chave;
}

void ResetarChaveCampo() {
    const std::lock_guard Lock(GChaveMutex);
    GChaveCampoTeste.reset();
}

QByteArray Criptografar(const QByteArray& Texto, bool ModoTexto, bool ModoNumerico) {
    return CriptografarComChave(Texto, ChaveInterna(), ModoTexto, ModoNumerico);
}

QByteArray Descriptografar(const QByteArray& Texto, bool ModoTexto, bool ModoNumerico) {
    return DescriptografarComChave(Texto, ChaveInterna(), ModoTexto, ModoNumerico);
}

namespace {
struct TMdFree {
    void operator()(EVP_MD_CTX* Ctx) const { EVP_MD_CTX_free(Ctx); }
};

QString Hex(const unsigned char* D, unsigned int N) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(D), static_cast<qsizetype>(N)).toHex().toUpper());
}

// Closes the descriptor on every exit from HashArquivo, exceptions included. It must not be
// copied, or the same descriptor would be closed twice.
struct TFd {
    int Fd = -1;
    ~TFd() {
        if (Fd >= 0)
            ::close(Fd);
    }
};
}  // namespace

// A null Algoritmo means MD5. The file is read in pieces of 1 MiB, so its size does not affect
// memory use.
QString HashArquivo(const QString& Arquivo, const evp_md_st* Algoritmo) {
    const EVP_MD* Md = Algoritmo ? Algoritmo : EVP_md5();
    TFd F;
    F.Fd = ::open(QFile::encodeName(Arquivo).constData(), O_RDONLY | O_CLOEXEC);
    if (F.Fd < 0)
        throw EFOpenError(QStringLiteral("Não é possível abrir o arquivo \"%1\". %2")
                              .arg(Arquivo, QString::fromLocal8Bit(std::strerror(errno))));
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(F.Fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    std::unique_ptr<EVP_MD_CTX, TMdFree> Ctx(EVP_MD_CTX_new());
    if (!Ctx || EVP_DigestInit_ex(Ctx.get(), Md, nullptr) != 1)
        throw Exception(QStringLiteral("Não foi possível iniciar o cálculo do hash."));
    std::vector<unsigned char> Buffer(1 << 20);
    for (;;) {
        const ssize_t N = ::read(F.Fd, Buffer.data(), Buffer.size());
        if (N < 0) {
            // A signal interrupted the read before any data arrived; that is no file error, so it
            // is tried again.
            if (errno == EINTR)
                continue;
            throw EReadError(QStringLiteral("Erro ao ler o arquivo \"%1\". %2")
                                 .arg(Arquivo, QString::fromLocal8Bit(std::strerror(errno))));
        }
        if (N == 0)
            break;
        EVP_DigestUpdate(Ctx.get(), Buffer.data(), static_cast<size_t>(N));
    }
    unsigned char D[EVP_MAX_MD_SIZE];
    unsigned int Len = 0;
    EVP_DigestFinal_ex(Ctx.get(), D, &Len);
    return Hex(D, Len);
}

QString MD5Bytes(const QByteArray& Bytes) {
    unsigned char D[EVP_MAX_MD_SIZE];
    unsigned int Len = 0;
    EVP_Digest(Bytes.constData(), static_cast<size_t>(Bytes.size()), D, &Len, EVP_md5(), nullptr);
    return Hex(D, Len);
}

}  // namespace nUtilCripto

namespace nUtil {
// Hashes the text's code page bytes, not UTF-8, so accented letters give a different digest than a
// UTF-8 tool would.
QString MD5Texto(const QString& Texto) {
    return nUtilCripto::MD5Bytes(rtl::codepage::Encode(Texto));
}
QString MD5Arquivo(const QString& Arquivo) {
    return nUtilCripto::HashArquivo(Arquivo);
}
}  // namespace nUtil
