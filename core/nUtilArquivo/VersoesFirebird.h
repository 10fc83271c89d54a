#pragma once
// Versioned copies of the Firebird client files: the version readers, the look-up of the copy
// that best matches a server's version, and putting a copy in place of the file in use.
//
//   nUtilArquivo::PegarArquivoVersaoAproximada("2.5.9.27139", Pasta + "/fbclient.dll");
//       // Pasta + "/fbclient_2.5.9.27139.dll" when it exists, else fbclient_2.5.9.dll ...
//   nUtilArquivo::RenomearArqVerAproximada(Pasta + "/firebird.msg", Pasta + "/firebird_3.0.4.msg");
//
// A versioned copy is named like its file with "_" + version prefix before the extension. File
// versions come from the version-information sidecar (core/nUtil/Produto.h); message files are
// told by their fifth byte.
#include <QString>

namespace nUtilArquivoMini {
// "major.minor.release.build" from the section "FixedFileInfo" of the file's version sidecar;
// empty when the file has none, or its value is no four numbers of 0 to 65535.
QString PegarVersaoArquivo(const QString& Arquivo);
// The message file's version by the short table (up to 2.5.5; the 3.0 bytes count as unknown
// there, test mode's hexadecimal included); see nUtilArquivo's.
QString PegarVersaoFirebirdMsg(const QString& Arquivo);
}  // namespace nUtilArquivoMini

namespace nUtilArquivo {

using nUtilArquivoMini::PegarVersaoArquivo;

// The message file's version from its fifth byte (first eight bytes read as Windows-1252): the
// full table, up to 3.0.4. Unknown bytes give "", in test mode (nUtil::EhModoTeste) the character
// code as (at least) two upper-case hexadecimal digits; a file shorter than five bytes or
// unreadable gives "".
QString PegarVersaoFirebirdMsg(const QString& Arquivo);

// The versioned copy of Arquivo that best matches Versao, or "". Prefixes of 4, 3, 2 and 1 of the
// version's numbers are tried (fewer when it has fewer): the first copy that exists under
// "<name>_<prefix><ext>" wins; otherwise the newest of the copies "<name>_<prefix>.<more
// numbers><ext>" in the file's folder (the current folder for a bare name), for the longest prefix
// that has any. Versions compare part by part as numbers: 2.5.10 is newer than 2.5.9, and 2.50 is
// no copy of 2.5. A version that is not dotted decimal numbers gives "".
QString PegarArquivoVersaoAproximada(const QString& Versao, const QString& Arquivo);

// Puts Origem in place of Alvo, keeping Alvo as "<name>_<its version><ext>" beside it (its version
// by the short message table for ".msg" files, else its file version). Nothing happens when
// either name is empty; a missing Origem raises Exception "RenomearArqVerAproximada: Arquivo não
// existe: " + Origem. When Alvo cannot be replaced, the user is told through
// nUtilMini::MostrarMensagem (except for "firebird.msg", which is passed over in silence).
// Version sidecars travel with their files. System files are never replaced: an Alvo outside the
// program folder's tree (rtl::ProgramFolder), or in the system folders (/usr, /lib, /lib32,
// /lib64, /libx32, /bin, /sbin, /etc), is refused silently. True when Origem is in place.
bool RenomearArqVerAproximada(const QString& Alvo, const QString& Origem);

}  // namespace nUtilArquivo
