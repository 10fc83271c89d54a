/*
 * Creates a throwaway certificate authority, issues password-protected signing keys from it, and
 * checks the signatures found in PDF bytes. The CA key and certificate live in the
 * TCertificadosTeste object, which issues keys for as long as it exists; the CA certificate is
 * also written as a PEM file. The checker works without that object and needs just the path of
 * this file. It tests the layout of a signature first and its cryptography only if the layout
 * holds. Failures while creating keys throw, whereas a bad signature is reported in its result.
 */
#pragma once
// Test keys for PDF signing: a test CA, PKCS#12 key files issued by it, and a checker of the
// signatures of a PDF file (byte ranges and detached CMS). Header-only over OpenSSL's libcrypto;
// a suite that includes it links OpenSSL::Crypto.
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace testutil {

namespace certdetail {

// These deleters let unique_ptr release libcrypto objects on each way out, including the
// exceptions thrown by Fail.
struct TKeyFree {
    void operator()(EVP_PKEY* P) const { EVP_PKEY_free(P); }
};
struct TCertFree {
    void operator()(X509* P) const { X509_free(P); }
};
struct TBioFree {
    void operator()(BIO* P) const { BIO_free(P); }
};
struct TCmsFree {
    void operator()(CMS_ContentInfo* P) const { CMS_ContentInfo_free(P); }
};
struct TStoreFree {
    void operator()(X509_STORE* P) const { X509_STORE_free(P); }
};
struct TP12Free {
    void operator()(PKCS12* P) const { PKCS12_free(P); }
};
// Frees the stack but not the certificates in it, which suits a chain that merely borrows the CA
// certificate.
struct TStackFree {
    void operator()(STACK_OF(X509) * P) const { sk_X509_free(P); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TCert = std::unique_ptr<X509, TCertFree>;
using TBio = std::unique_ptr<BIO, TBioFree>;

// The queued OpenSSL errors as one text (and the queue emptied).
inline std::string OpenSslErrors() {
    std::string Text;
    unsigned long Code = 0;
    // ERR_get_error returns the oldest error and removes it, with 0 marking an empty queue. The
    // text thus starts with the earliest cause, and later failures don't repeat it.
    while ((Code = ERR_get_error()) != 0) {
        char Buffer[256];
        ERR_error_string_n(Code, Buffer, sizeof Buffer);
        if (!Text.empty()) {
            Text += "; ";
        }
        Text += Buffer;
    }
    return Text.empty() ? std::string("(no OpenSSL error)") : Text;
}

// Throws with the queued errors attached, so it should be called right after the failing libcrypto
// call, before others add to the queue.
[[noreturn]] inline void Fail(const std::string& What) {
    throw std::runtime_error("TCertificadosTeste: " + What + ": " + OpenSslErrors());
}

// Cert must already have its public key, from which "hash" computes the subject key identifier.
// "keyid:always" copies the identifier of Issuer, so the issuer needs that extension beforehand.
inline void AddExtension(X509* Cert, X509* Issuer, int Nid, const char* Value) {
    X509V3_CTX Ctx;
    X509V3_set_ctx_nodb(&Ctx);
    X509V3_set_ctx(&Ctx, Issuer, Cert, nullptr, nullptr, 0);
    X509_EXTENSION* Ext = X509V3_EXT_conf_nid(nullptr, &Ctx, Nid, Value);
    // X509_add_ext stores a copy, so Ext is freed on both paths; freeing null is harmless.
    // Position -1 appends.
    if (Ext == nullptr || X509_add_ext(Cert, Ext, -1) != 1) {
        X509_EXTENSION_free(Ext);
        Fail("extension " + std::string(Value));
    }
    X509_EXTENSION_free(Ext);
}

inline TKey NewRsaKey() {
    TKey Key(EVP_RSA_gen(2048));
    if (!Key) {
        Fail("RSA key");
    }
    return Key;
}

// A certificate for Key with CN Nome; self-signed when Issuer is null.
inline TCert NewCert(const QString& Nome, EVP_PKEY* Key, long Serial, X509* Issuer, EVP_PKEY* IssuerKey) {
    TCert Cert(X509_new());
    if (!Cert) {
        Fail("X509_new");
    }
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(Cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(Cert.get()), Serial);
    // Starting a day in the past keeps a new certificate valid on a clock that runs slightly
    // behind. It ends ten years of 365 days from now.
    X509_gmtime_adj(X509_getm_notBefore(Cert.get()), -24L * 3600);
    X509_gmtime_adj(X509_getm_notAfter(Cert.get()), 10L * 365 * 24 * 3600);
    X509_set_pubkey(Cert.get(), Key);
    X509_NAME* Subject = X509_get_subject_name(Cert.get());
    const QByteArray Cn = Nome.toUtf8();
    X509_NAME_add_entry_by_txt(Subject, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Tarnex Teste"), -1, -1, 0);
    // libcrypto limits a common name to 1 to 64 characters, so an empty or longer Nome ends in
    // Fail.
    if (X509_NAME_add_entry_by_txt(Subject, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(Cn.constData()),
                                   static_cast<int>(Cn.size()), -1, 0) != 1) {
        Fail("subject name");
    }
    // A self-signed certificate is its own issuer. Its subject must be complete by now, because
    // the issuer name is copied from it.
    X509* const Signer = Issuer != nullptr ? Issuer : Cert.get();
    X509_set_issuer_name(Cert.get(), X509_get_subject_name(Signer));
    AddExtension(Cert.get(), Signer, NID_subject_key_identifier, "hash");
    if (Issuer == nullptr) {
        // Marks the root as a CA allowed to sign certificates, without which the chain of an
        // issued key would not verify. Issued certificates get the opposite: no CA role, just
        // signing.
        AddExtension(Cert.get(), Signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(Cert.get(), Signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(Cert.get(), Signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(Cert.get(), Signer, NID_key_usage, "critical,digitalSignature,nonRepudiation");
        AddExtension(Cert.get(), Signer, NID_authority_key_identifier, "keyid:always");
    }
    // Signing comes last because the signature covers all the fields and extensions set above; a
    // change after it would make the certificate invalid.
    if (X509_sign(Cert.get(), IssuerKey != nullptr ? IssuerKey : Key, EVP_sha256()) <= 0) {
        Fail("X509_sign");
    }
    return Cert;
}

inline void WriteFile(const QString& Path, const QByteArray& Bytes) {
    QFile File(Path);
    // Replaces an existing file, and treats a short write as a failure too.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Bytes) != Bytes.size()) {
        throw std::runtime_error("TCertificadosTeste: cannot write " + Path.toStdString());
    }
}

inline QByteArray BioBytes(BIO* Bio) {
    char* Data = nullptr;
    const long Size = BIO_get_mem_data(Bio, &Data);
    // Data points into the BIO's own memory. QByteArray copies it, so the result stays usable
    // after the BIO is freed.
    return QByteArray(Data, static_cast<qsizetype>(Size));
}

// The CN of a certificate (UTF-8), empty when it has none.
inline QString CommonName(X509* Cert) {
    X509_NAME* Subject = X509_get_subject_name(Cert);
    // Starting at -1 searches from the first entry; if there are several CNs, the first one
    // counts.
    const int Index = X509_NAME_get_index_by_NID(Subject, NID_commonName, -1);
    if (Index < 0) {
        return {};
    }
    unsigned char* Utf8 = nullptr;
    // The conversion allocates Utf8, which is released with OPENSSL_free once QString has copied
    // it. A negative size means that there is no text to release.
    const int Size =
        ASN1_STRING_to_UTF8(&Utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(Subject, Index)));
    if (Size < 0) {
        return {};
    }
    const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Utf8), Size);
    OPENSSL_free(Utf8);
    return Text;
}

// The six white-space characters of PDF syntax, which include the null byte.
inline bool IsPdfSpace(char C) {
    return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0';
}

inline bool IsHexDigit(char C) {
    return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}

}  // namespace certdetail

// A test CA and keys signed by it, made with libcrypto in Folder (created).
class TCertificadosTeste {
public:
    explicit TCertificadosTeste(const QString& Folder) : FFolder(Folder) {
        // mkpath also creates missing parents, so this one call provides FFolder for ca.pem as
        // well as the key folder.
        if (!QDir().mkpath(PastaChaves())) {
            throw std::runtime_error("TCertificadosTeste: cannot create " + PastaChaves().toStdString());
        }
        FCaKey = certdetail::NewRsaKey();
        // The CA takes serial 1 and, with a null issuer, signs itself.
        FCaCert = certdetail::NewCert(QStringLiteral("Tarnex AC Teste"), FCaKey.get(), 1, nullptr, nullptr);
        certdetail::TBio Bio(BIO_new(BIO_s_mem()));
        if (!Bio || PEM_write_bio_X509(Bio.get(), FCaCert.get()) != 1) {
            certdetail::Fail("CA PEM");
        }
        certdetail::WriteFile(CaPem(), certdetail::BioBytes(Bio.get()));
    }

    TCertificadosTeste(const TCertificadosTeste&) = delete;
    TCertificadosTeste& operator=(const TCertificadosTeste&) = delete;

    // Folder + "/chaves": the key store folder.
    QString PastaChaves() const { return FFolder + QStringLiteral("/chaves"); }
    // The CA certificate file (PEM).
    QString CaPem() const { return FFolder + QStringLiteral("/ca.pem"); }

    // Writes PastaChaves()/<Arquivo or Nome>.p12 holding a key and a certificate with CN and
    // friendly name Nome, issued by the CA, the CA in its chain, protected by Senha. Without
    // ComNomeAmigavel the key bag carries no friendly name. Returns the file's path.
    QString CriarChave(const QString& Nome, const QString& Senha, const QString& Arquivo = {},
                       bool ComNomeAmigavel = true) {
        const certdetail::TKey Key = certdetail::NewRsaKey();
        // The increment comes first, so the first key gets serial 2 and each later one the next
        // number. Serials must stay unique within one issuer.
        const certdetail::TCert Cert =
            certdetail::NewCert(Nome, Key.get(), ++FSerial, FCaCert.get(), FCaKey.get());
        std::unique_ptr<STACK_OF(X509), certdetail::TStackFree> Chain(sk_X509_new_null());
        // The push stores the pointer without taking ownership: FCaCert keeps the certificate. The
        // return value is the new count, so 0 means failure.
        if (!Chain || sk_X509_push(Chain.get(), FCaCert.get()) <= 0) {
            certdetail::Fail("chain");
        }
        const QByteArray Password = Senha.toUtf8();
        const QByteArray FriendlyName = Nome.toUtf8();
        // The zeros leave the algorithms and iteration counts at libcrypto's defaults. A null
        // friendly name leaves that attribute out, while the certificate keeps its CN.
        std::unique_ptr<PKCS12, certdetail::TP12Free> P12(
            PKCS12_create(Password.constData(), ComNomeAmigavel ? FriendlyName.constData() : nullptr,
                          Key.get(), Cert.get(), Chain.get(), 0, 0, 0, 0, 0));
        if (!P12) {
            certdetail::Fail("PKCS12_create");
        }
        certdetail::TBio Bio(BIO_new(BIO_s_mem()));
        if (!Bio || i2d_PKCS12_bio(Bio.get(), P12.get()) != 1) {
            certdetail::Fail("PKCS#12 DER");
        }
        // Nome "Ana" without Arquivo gives chaves/Ana.p12. A second call with the same file name
        // overwrites the first, so two keys with one Nome need different Arquivo values.
        const QString Path =
            PastaChaves() + '/' + (Arquivo.isEmpty() ? Nome : Arquivo) + QStringLiteral(".p12");
        certdetail::WriteFile(Path, certdetail::BioBytes(Bio.get()));
        return Path;
    }

private:
    QString FFolder;
    // Held in memory only; the constructor writes just the certificate to disk.
    certdetail::TKey FCaKey;
    certdetail::TCert FCaCert;
    // The last serial given out, starting with the CA's own.
    long FSerial = 1;
};

// The result for one signature. Valida can only become true after CobreArquivo, as the CMS is not
// examined when the layout is wrong. Assinante may be filled even if verification fails, and Erro
// is empty when both flags are true.
struct TAssinaturaPdf {
    bool CobreArquivo;  // /ByteRange is [0 b c d] with the gap exactly the /Contents <hex> and c + d the file
                        // size
    bool Valida;        // the CMS verifies, detached, over the ranges, against the CA
    QString Assinante;  // the signer certificate's CN
    QString Erro;       // why not, when either is false
};

// Every signature dictionary of the PDF (in file order): /ByteRange covers the whole file but
// the /Contents hex string, and the CMS verifies (CMS_verify, detached, against CaPem).
inline std::vector<TAssinaturaPdf> VerificarAssinaturasPdf(const QByteArray& Pdf, const QString& CaPem) {
    using namespace certdetail;
    std::vector<TAssinaturaPdf> Result;
    const QByteArray Key("/ByteRange");
    // Searches the raw bytes and adds one result per occurrence of the key, malformed ones
    // included, so the size of the vector equals the number of occurrences.
    for (qsizetype At = Pdf.indexOf(Key); At >= 0; At = Pdf.indexOf(Key, At + Key.size())) {
        TAssinaturaPdf Sig{false, false, {}, {}};
        // The four numbers of the array.
        qsizetype P = At + Key.size();
        while (P < Pdf.size() && IsPdfSpace(Pdf[P])) {
            ++P;
        }
        long long Range[4] = {-1, -1, -1, -1};
        bool ArrayOk = P < Pdf.size() && Pdf[P] == '[';
        ++P;
        for (int I = 0; ArrayOk && I < 4; ++I) {
            while (P < Pdf.size() && IsPdfSpace(Pdf[P])) {
                ++P;
            }
            const qsizetype Start = P;
            while (P < Pdf.size() && Pdf[P] >= '0' && Pdf[P] <= '9') {
                ++P;
            }
            // Requires at least one digit, which rules out a sign, and at most 17, so that neither
            // the conversion nor the later sum C + D can overflow a long long.
            ArrayOk = P > Start && P - Start < 18;
            if (ArrayOk) {
                Range[I] = Pdf.mid(Start, P - Start).toLongLong();
            }
        }
        if (!ArrayOk) {
            Sig.Erro = QStringLiteral("malformed /ByteRange");
            Result.push_back(Sig);
            continue;
        }
        const long long A = Range[0], B = Range[1], C = Range[2], D = Range[3];
        const long long Size = Pdf.size();
        // In a file of 1000 bytes, [0 400 600 400] passes: the gap is bytes 400 to 599, and 600 +
        // 400 reaches the end. The gap needs two bytes at least, for its brackets. Bytes appended
        // after signing make C + D smaller than the file, so an earlier signature followed by
        // another revision is reported here.
        if (A != 0 || B <= 0 || C <= B + 1 || C + D != Size || D < 0) {
            Sig.Erro = QStringLiteral("/ByteRange [%1 %2 %3 %4] does not span the file of %5 bytes")
                           .arg(A)
                           .arg(B)
                           .arg(C)
                           .arg(D)
                           .arg(Size);
            Result.push_back(Sig);
            continue;
        }
        // The gap: "<" hex digits ">" and nothing else.
        const QByteArray Gap = Pdf.mid(B, C - B);
        bool GapOk = Gap.startsWith('<') && Gap.endsWith('>');
        // Looks only between the brackets. White space within the hex string is refused, and so,
        // just below, is an odd number of digits.
        for (qsizetype I = 1; GapOk && I + 1 < Gap.size(); ++I) {
            GapOk = IsHexDigit(Gap[I]);
        }
        if (!GapOk || (Gap.size() - 2) % 2 != 0) {
            Sig.Erro = QStringLiteral("the /ByteRange gap is not exactly a hex string");
            Result.push_back(Sig);
            continue;
        }
        // The gap is the value of a /Contents key (the key just before it).
        qsizetype K = B - 1;
        while (K >= 0 && IsPdfSpace(Pdf[K])) {
            --K;
        }
        // K stands on the last character before the gap that isn't white space, and "/Contents"
        // has 9 characters, so the key starts at K - 8. Testing K < 8 first keeps that start from
        // being negative.
        if (K < 8 || Pdf.mid(K - 8, 9) != "/Contents") {
            Sig.Erro = QStringLiteral("the /ByteRange gap is not the /Contents value");
            Result.push_back(Sig);
            continue;
        }
        Sig.CobreArquivo = true;

        const QByteArray Der = QByteArray::fromHex(Gap.mid(1, Gap.size() - 2));
        // Decoding moves this pointer forward, so Der itself stays untouched. One DER structure is
        // read and the bytes behind it are ignored, which allows a /Contents padded with zeros.
        const unsigned char* DerPtr = reinterpret_cast<const unsigned char*>(Der.constData());
        std::unique_ptr<CMS_ContentInfo, TCmsFree> Cms(
            d2i_CMS_ContentInfo(nullptr, &DerPtr, static_cast<long>(Der.size())));
        // The signed content is the file with the gap cut out: in the example above, 400 + 400 =
        // 800 bytes.
        const QByteArray Signed = Pdf.left(B) + Pdf.mid(C, D);
        std::unique_ptr<X509_STORE, TStoreFree> Store(X509_STORE_new());
        const QByteArray CaPath = QFile::encodeName(CaPem);
        if (!Cms) {
            Sig.Erro =
                QStringLiteral("the contents are not a CMS: ") + QString::fromStdString(OpenSslErrors());
        } else if (!Store || X509_STORE_load_file(Store.get(), CaPath.constData()) != 1) {
            Sig.Erro = QStringLiteral("cannot load the CA: ") + QString::fromStdString(OpenSslErrors());
        } else {
            // This BIO reads straight from Signed without copying, so Signed must outlive it.
            TBio Data(BIO_new_mem_buf(Signed.constData(), static_cast<int>(Signed.size())));
            // Embedded content is refused, since the signature has to be checked against the
            // ranges of the file.
            if (!CMS_is_detached(Cms.get())) {
                Sig.Erro = QStringLiteral("the CMS is not detached");
            } else if (CMS_verify(Cms.get(), nullptr, Store.get(), Data.get(), nullptr, CMS_BINARY) == 1) {
                Sig.Valida = true;
            } else {
                Sig.Erro = QStringLiteral("CMS_verify: ") + QString::fromStdString(OpenSslErrors());
            }
            // Matches the signers with the certificates inside the CMS, so that the name is
            // available even when CMS_verify failed or was not run.
            CMS_set1_signers_certs(Cms.get(), nullptr, 0);
            STACK_OF(X509)* Signers = CMS_get0_signers(Cms.get());
            if (Signers != nullptr) {
                if (sk_X509_num(Signers) > 0) {
                    Sig.Assinante = CommonName(sk_X509_value(Signers, 0));
                }
                // The caller owns the returned stack, but the certificates in it belong to the
                // CMS, so only the stack is freed.
                sk_X509_free(Signers);
            }
        }
        // Drops errors left over from this signature, which would otherwise appear in the message
        // of the next one.
        ERR_clear_error();
        Result.push_back(Sig);
    }
    return Result;
}

}  // namespace testutil
