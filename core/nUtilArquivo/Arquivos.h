#pragma once
// Files and checksums of nUtilArquivo: whole-file reading and writing (8-bit Windows-1252 text),
// block files, appending log lines, moving, copying and renaming with Portuguese errors, saving
// a list after asking the user, zipped streams, MD5 and CRC-16, and the integrity check of
// routine files against a "Hash.dat" list.
//
//   nUtilArquivo::GravarArquivo("x", "");               // PegarDirTemp() + "GravarArquivo<stamp>.txt"
//   nUtilArquivo::CRC16Texto("123456789");              // "BB3D"
//   nUtilArquivo::ChecarCodigoSegurancaArquivo("/rot|/rot2", "/rot/01 Vendas.nrw");
//
// "Read-only" is the owner's write permission; file times are DOS stamps of the modification time.
#include <QString>
#include <optional>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilCripto.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Types.h"

class TStrings;

namespace nUtilArquivoMini {
// "Windows Erro %d - %s": the code (an errno value here) and the system's text for it.
QString DescreverErroWindows(Integer Codigo);
// The same for the calling thread's last error (errno).
QString DescreverUltimoErroWindows();
}  // namespace nUtilArquivoMini

namespace nUtilArquivo {

using nUtil::EhUsoInterno;
using nUtil::LogJobs;
using nUtilArquivoMini::DescreverErroWindows;
using nUtilArquivoMini::DescreverUltimoErroWindows;

// ---- Hooks to higher units (empty: neutral) -------------------------------------------------
// nUtilZip.CompactarStream: writes Origem into the open zip file Destino as one entry named
// NomeEntrada, with Senha ("~": none). Empty: GravarStreamZip raises.
using TCompactarStreamRotina = void(TStream& Origem, TStream& Destino, const QString& NomeEntrada,
                                    const QString& Senha);
inline constinit nUtil::TGanchoRotina<TCompactarStreamRotina> CompactarStreamProc;
// nUtilAction.PegarCaptionArquivo: the caption of a numbered routine file. Empty: the file's name
// without folder and extension, less a leading order number and blank ("01 Vendas.nrw": "Vendas").
using TPegarCaptionArquivoRotina = QString(const QString& Arquivo);
inline constinit nUtil::TGanchoRotina<TPegarCaptionArquivoRotina> PegarCaptionArquivoProc;
// Opens a file with its associated program (the shell verb "open"). Empty: the desktop opener
// of nUtilHelp::AbrirUrl.
using TAbrirArquivoRotina = void(const QString& Arquivo);
inline constinit nUtil::TGanchoRotina<TAbrirArquivoRotina> AbrirArquivoProc;
// Empties the three hooks (tests).
void ResetarGanchosArquivo();

// The caption the integrity check looks up for Arquivo (hook, else the fallback above).
QString PegarCaptionArquivo(const QString& Arquivo);

// ---- Reading and writing -------------------------------------------------------------------
// The whole file decoded from Windows-1252; "" when ChecarExistencia and the file is missing.
// Opening errors raise EFOpenError.
QString LerArquivo(const QString& Arquivo, bool ChecarExistencia = false);
// Blocks of Nome, the lines of Dado (joined with CR LF, leading empty lines dropped) and a
// "{__Separador__}" line (any case).
void LerArrayFiles(const QString& Arquivo, TnArrayFiles& Array);
// Copies the file into Stream; when Stream is nullptr, hands over a new read-only TFileStream
// (the caller frees it).
void CarregarArquivoStream(const QString& Arquivo, TStream*& Stream);
// Creates a TStringList when Lista is nullptr (the caller frees it); loads the file when it exists.
void CarregarArquivoLista(const QString& Arquivo, TStrings*& Lista);
// Writes Texto in Windows-1252 (no mark, line breaks as given). Empty name: PegarDirTemp() +
// "GravarArquivo" + "yymmddhhnnsszzz" + ".txt", a free one. Creates missing folders. Without
// Sobrescrever an existing file, and always a read-only one, stay as they are, silently.
void GravarArquivo(const QString& Texto, const QString& Arquivo, bool Sobrescrever = true);
// Writes overwriting (empty name: "GravarArquivoO" + stamp in PegarDirTemp()), opens the file
// when Abrir; the file name used.
QString GravarArquivoEAbrir(const QString& Texto, const QString& Arquivo, bool Abrir);
QString GravarArquivoTemp(const QString& Texto, bool Abrir);
// Appends Linha + CR LF in UTF-8 (no mark), creating the file when it cannot be opened.
void AdicionarLinhaArquivo(const QString& Linha, const QString& Arquivo);
// Zips Stream (from its position) into Arquivo with the extension ".zip", one entry named like
// Arquivo without folder, through CompactarStreamProc; same overwrite rules as GravarArquivo.
void GravarStreamZip(TStream& Stream, const QString& Arquivo, bool Sobrescrever);
// SalvarListaComConfirmacao with a fresh yes-to-all flag and the default encoding; True.
bool SalvarListaArquivo(const TStrings& Lista, const QString& Arquivo, const QString& ExtensaoPadrao);
// Saves after the questions on an invalid folder, a read-only file and overwriting ("Sim",
// "Sim para todos" (sets SimParaTodos), "Não", "Mudar Destino"); True when saved, raises Exception
// "A gravação do arquivo destino '%s' foi cancelada." when cancelled. Without the question hook
// (nUtil::PerguntarProc) the buttons are the service's: Ok = mbOK, Sim = mbYes,
// Sim para todos = mbYesToAll, Não = mbNo, Mudar Destino = mbRetry.
bool SalvarListaComConfirmacao(const TStrings& Lista, const QString& Arquivo, bool& SimParaTodos,
                               const QString& ExtensaoPadrao,
                               std::optional<TTextEncoding> Codificacao = std::nullopt);

// ---- File handling -------------------------------------------------------------------------
// Moves Origem to Destino (creating its folder, one level); with Substituir an existing target
// is replaced. Raises Exception "Erro ao tentar mover o arquivo '<origem>'" and the cause.
void MoverArquivo(const QString& Origem, const QString& Destino, bool Substituir);
// True when copied; False when FalharSeExistir and the target exists, or on any failure.
bool CopiarArquivo(const QString& Origem, const QString& Destino, bool FalharSeExistir);
// Renames to the name with Sufixo (then Sufixo + "_1" .. "_99") before the extension; raises
// when the file is missing or no name could be taken.
void RenomearArquivoSeq(const QString& Arquivo, const QString& Sufixo);
// True when the file exists and its owner may not write it.
bool EhSomenteLeitura(const QString& Arquivo);
// Gives the owner write permission; False when the permissions cannot be read or set.
bool LimparAtributosArquivo(const QString& Arquivo);
// DOS date-time of the modification time of the first match of Arquivo (a name or a pattern
// with * and ? in its last part), -1 when none.
Integer PegarDataArquivo(const QString& Arquivo);

// ---- Checksums -----------------------------------------------------------------------------
// nUtilCripto::HashArquivo: upper-case hexadecimal digest (MD5 when Algoritmo is nullptr).
QString MD5Arquivo(const QString& Arquivo, const evp_md_st* Algoritmo = nullptr);
// MD5 of up to Size bytes read from the stream's position, upper-case hexadecimal.
QString MD5Stream(TStream& Stream);
// CRC-16/ARC of the text's Windows-1252 bytes, 4 upper-case hexadecimal digits.
QString CRC16Texto(const QString& Texto);
// Nothing when the file is missing or lies in none of the folders ("|"-separated; compared as
// canonical absolute paths at a folder boundary); otherwise raises Exception unless the folder's
// "Hash.dat" (enciphered in raw mode with the built-in key) lists the file's caption with its MD5.
void ChecarCodigoSegurancaArquivo(const QString& Pastas, const QString& Arquivo);

}  // namespace nUtilArquivo

namespace nUtilHelp {
// HTML paragraphs: "<p align=\"left|right|center|justify\"[ id=\"Id\"]>" per line (CR LF), the
// last one left open; trailing blanks and control characters dropped; empty for a blank text.
QString TextoParaHtml(const QString& Texto, Integer Alinhamento, const QString& Id = QString());
}  // namespace nUtilHelp
