#pragma once
// nUtilCripto: Triple-DES for short texts and integers, and digests of texts and files.
//
//   nUtilCripto::CriptografarComChave("Teste", "abcdef", true, false);  // "eFgAsNE="
//   nUtil::MD5Texto("");                                                // "D41D8CD9...427E"
//
// Texts are 8-bit strings (Windows-1252 bytes): callers convert with rtl::codepage. The cipher
// key is the SHA-1 of the key string plus four zero bytes (three DES keys, EDE order); the
// initial vector is the encryption of a zero block. Text mode: CFB-8 + Base64. Raw mode: CBC
// over whole blocks, the tail XORed with the encryption of the chaining value. Numeric mode
// (a decimal 64-bit integer): its 1, 2, 4 or 8 little-endian bytes through raw mode.
//
// The built-in key is an installation setting, never a default in the code: the environment
// variable TARNEX_CHAVE_CRIPTO (its bytes), else the file "chave.cripto" in the program folder
// (its bytes, exactly). Without either, Criptografar/Descriptografar raise ECriptoSemChave.
//
// The field key (field definitions encipher stored values with it) is another installation
// setting: TARNEX_CHAVE_CAMPO, else the file "chave.campo" in the program folder; 10 characters
// of Windows-1252 (the file holds their bytes). Missing or of another length: ECriptoSemChave.
#include <QByteArray>
#include <QString>

#include "platform/rtl/Exceptions.h"

struct evp_md_st;  // OpenSSL's EVP_MD

TARNEX_DECLARE_EXCEPTION(ECriptoSemChave, Exception)

namespace nUtilCripto {

QByteArray CriptografarComChave(const QByteArray& Texto, const QByteArray& Chave, bool ModoTexto,
                                bool ModoNumerico);
// Mirrors CriptografarComChave; a Base64 text that does not decode gives what decodes of it.
QByteArray DescriptografarComChave(const QByteArray& Texto, const QByteArray& Chave, bool ModoTexto,
                                   bool ModoNumerico);
// The keyed forms with the built-in key; raise ECriptoSemChave when it is not configured.
QByteArray Criptografar(const QByteArray& Texto, bool ModoTexto, bool ModoNumerico);
QByteArray Descriptografar(const QByteArray& Texto, bool ModoTexto, bool ModoNumerico);

// The built-in key as configured (environment, then key file); raises ECriptoSemChave.
QByteArray ChaveInterna();
// Tests: a key that replaces the configured one, until ResetarChaveInterna.
void DefinirChaveInterna(const QByteArray& Chave);
void ResetarChaveInterna();

// The field key as Windows-1252 bytes (10 of them); raises ECriptoSemChave.
QByteArray ChaveCampo();
// Tests: a key that replaces the configured one (checked the same way), until ResetarChaveCampo.
void DefinirChaveCampo(const QString& Chave);
void ResetarChaveCampo();

// Upper-case hexadecimal digest of the file's bytes, streamed (any size); MD5 when Algoritmo is
// nullptr (pass EVP_sha1() and the like otherwise). Raises EFOpenError when the file cannot be
// opened, EReadError when reading fails.
QString HashArquivo(const QString& Arquivo, const evp_md_st* Algoritmo = nullptr);
// Upper-case hexadecimal MD5 of Bytes.
QString MD5Bytes(const QByteArray& Bytes);

}  // namespace nUtilCripto

namespace nUtil {
using nUtilCripto::Criptografar;
using nUtilCripto::CriptografarComChave;
using nUtilCripto::Descriptografar;
using nUtilCripto::DescriptografarComChave;
// MD5 of the text's Windows-1252 bytes, upper-case hexadecimal.
QString MD5Texto(const QString& Texto);
// MD5 of the file, upper-case hexadecimal (nUtilCripto::HashArquivo).
QString MD5Arquivo(const QString& Arquivo);
}  // namespace nUtil
