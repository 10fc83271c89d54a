#pragma once
// The .nhz report container: parts 1 to 3 of a page store, each packed with -lh5- (nrwLzh) and
// optionally scrambled with a key derived from a password, behind a 44-byte header.
//
//   nrwComp::PackReport(Nome, Store.FilePath, "fff", Senha.toUpper(), 0, 2, PodeExportar);
//   Integer Versao = 0; bool PodeExportar = true;
//   if (!nrwComp::ExpandReport(Nome, Pasta, "ffe", QString(), Versao, PodeExportar)) ... // box cancelled
//
// Header (little-endian): "nhz", version (2 written; 1 read too), method 0, password flag, CRC
// sum (16-bit sum of the parts' CRC-16/ARC), then packed and expanded size of parts 1 to 3
// (signed 32-bit each), may-export flag and 11 zero bytes; data from 44. A version 1 header is
// 35 bytes, without the may-export flag (it counts as 1).
//
// Part i is Folder + "~nhz" + i + Suffix + ".tmp"; backslashes in Folder are taken as "/" and a
// "/" is added when it does not end in one.
//
// The key of a password is the CRC-32 of its Windows-1252 bytes, upper-cased; an empty password
// gives 0 (no scrambling) and a derivation giving 0 takes the reserve key (a setting). The
// scramble is no protection: it only keeps a casual reader out.
//
// One run at a time: a pack or expand started while another runs (from the progress handler,
// say) raises EnrwCOMPBUSY. Memory is fixed whatever the part sizes.
#include <QString>
#include <functional>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "viewer/nrwLzh.h"

class TStream;

// Header shorter than its version's size, magic other than "nhz", version neither 1 nor 2.
TARNEX_DECLARE_EXCEPTION(EnrwCOMPINVALIDHEADER, Exception)
TARNEX_DECLARE_EXCEPTION(EnrwCOMPUNRECOGNIZEDCOMPRESSIONMETHOD, Exception)
// A Huffman table that does not fill its code space while a key is in use.
TARNEX_DECLARE_EXCEPTION(EnrwCOMPENCRYPTED, Exception)
// CRC sum other than the header's, and sizes the file cannot hold (negative, beyond the file,
// packed data ending before the expanded size).
TARNEX_DECLARE_EXCEPTION(EnrwCOMPBADCRC, Exception)
// A write error, or expanded sizes beyond the folder's free space.
TARNEX_DECLARE_EXCEPTION(EnrwCOMPINSUFFICIENTDISKSPACE, Exception)
TARNEX_DECLARE_EXCEPTION(EnrwCOMPOPERATIONABORTED, Exception)
// A part too big for the 32-bit sizes of the header.
TARNEX_DECLARE_EXCEPTION(EnrwCOMPTOOLARGE, Exception)
TARNEX_DECLARE_EXCEPTION(EnrwCOMPBUSY, Exception)

namespace nrwComp {

inline constexpr int HeaderSize = 44;
inline constexpr int HeaderSizeV1 = 35;

// The process-wide progress handler: given the percentage after each input chunk (done x 100
// div total, or done div (total div 100) when total passes 100,000; total is the three parts'
// expanded sizes when packing and packed sizes when expanding); a run that completes ends with
// 100. Setting the percentage to -1 stops the run with EnrwCOMPOPERATIONABORTED.
using TProgressHandler = std::function<void(Integer& Percent)>;
// Installs Handler (empty: none) and returns the previous one.
TProgressHandler SetProgressHandler(TProgressHandler Handler);

// Packs the three part files into FileName. The container is written beside it under a
// temporary name created exclusively and renamed over FileName only when complete, so a failed
// or cancelled save leaves an existing file as it was and no temporary behind. A write error
// raises EnrwCOMPINSUFFICIENTDISKSPACE ("... durante geração de relatório"); other errors pass
// (EFOpenError for a missing part, EFCreateError naming FileName when its folder takes no file).
// Method must be 0 and Version 1 or 2 (1 writes the 35-byte header).
void PackReport(const QString& FileName, const QString& Folder, const QString& Suffix,
                const QString& Password, Byte Method = 0, Byte Version = 2, bool MayExport = true);
// The same onto Stream, which the container occupies from offset 0 (what lies beyond it is
// left); the position ends after the container. Every error passes unchanged.
void PackReportStream(TStream& Stream, const QString& Folder, const QString& Suffix, const QString& Password,
                      Byte Method = 0, Byte Version = 2, bool MayExport = true);

// Expands FileName into the three part files (created exclusively; existing ones are replaced),
// with the hourglass cursor. A file with the password flag and an empty Password asks for one
// ("Senha" / "Digite a senha para abrir relatório", masked "*"); nothing typed returns False with
// the parts untouched. A Password for a file without the flag is ignored. On any error no part
// file is left and the exception is raised: the header ones, EnrwCOMPENCRYPTED (a bad table
// with a key) or ELZHBADDECODETABLE (without), EnrwCOMPBADCRC, EnrwCOMPINSUFFICIENTDISKSPACE
// (a write error, or expanded sizes beyond the folder's free space, refused before writing),
// EnrwCOMPOPERATIONABORTED, EFOpenError.
bool ExpandReport(const QString& FileName, const QString& Folder, const QString& Suffix,
                  const QString& Password, Integer& Version, bool& MayExport);

// Folder (as above) + "~nhz" + Part + Suffix + ".tmp".
QString PartFileName(const QString& Folder, int Part, const QString& Suffix);

// The scramble key of a password (see above).
Cardinal PasswordKey(const QString& Password);
// The key a non-empty password takes when its CRC-32 is 0; 0 puts the default back.
inline constexpr Cardinal DefaultReserveKey = 0x5A484E1Fu;
void SetReserveKey(Cardinal Key);
Cardinal ReserveKey();

// Where ExpandReport learns the bytes free in a folder (an empty function: statvfs of the folder
// or of its nearest existing parent).
using TFreeSpaceSource = std::function<Int64(const QString& Folder)>;
void SetFreeSpaceSource(TFreeSpaceSource Source);

}  // namespace nrwComp
