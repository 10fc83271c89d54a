#pragma once
// Folders, paths and file dialogs of nUtilArquivo: the user's folder, relative and absolute
// names, file names made valid, the file a message names, and the file and folder dialogs
// (through the user-interaction service, in terminal-server mode too).
//
//   nUtilArquivo::NomeArquivoCompleto("/base", "rel\\a.txt");       // "/base/rel/a.txt"
//   nUtilArquivo::PegarCaminhoRelativo("/prog", "/PROG/Relat/a.nrw"); // "Relat/a.nrw"
//
// Paths are POSIX; a "\" in a relative name read from stored data counts as "/".
#include <QString>

#include "platform/rtl/Types.h"

class TStrings;

namespace nUtilArquivoMini {
// TEMP, else TMPDIR, else the program folder; with a trailing "/".
QString PegarDirTempWindows();
}  // namespace nUtilArquivoMini

namespace nUtilArquivo {

using nUtilArquivoMini::PegarDirTempWindows;

// With the terminal-server switch, the folder holding the user's Documents folder + "Tarnex/"
// (created when missing, a failure ignored); otherwise the program folder. With a trailing "/".
QString PegarDirUsuario();
// Path without the folder Base (given a trailing "/", compared upper-cased) when it starts with
// it, else Path unchanged.
QString PegarCaminhoRelativo(const QString& Base, const QString& Path);
// The absolute name of _AFileName: unchanged when it starts with "/", "\\" or a drive ("X:");
// otherwise Base (the current folder when empty) + "/" + the name, "\" read as "/". Raises
// Exception "NomeArquivoCompleto: O parametro '_AFileName' não pode nulo." for an empty name.
QString NomeArquivoCompleto(const QString& Base, const QString& _AFileName);
// ":", blanks, "/" and "|" made "_", "º" "o" and "ª" "a", then nUtil::LimparTexto without blanks.
QString NomeArquivoValido(const QString& Texto);
// A copy with every character 0 made a blank.
QString TrocarNulosPorEspaco(const QString& Texto);
// An existing file or folder named in the message Texto, or the newest file starting with the
// name it gives; empty when none. Besides drive and network names, a POSIX name is taken from the
// first word starting with "/" to the end of the text (or that word alone). A name part holding
// ";" is only taken when it exists.
QString PegarArquivoDoTexto(const QString& Texto);
// Program folder + "LogConvBase" + product name + ".txt".
QString PegarArquivoLogConvBase();

// The file prompt (open, or save when Salvar): True when confirmed, Arquivo then the chosen file;
// unchanged when cancelled.
bool SelecionarArquivo(QString& Arquivo, const QString& Filtro, const QString& ExtensaoPadrao,
                       const QString& Titulo, const QString& PastaInicial, bool Salvar);
// The open dialog with multi-selection (Salvar is not used): True when confirmed, Arquivos then
// the chosen files one per line; emptied when cancelled.
bool SelecionarArquivos(TStrings& Arquivos, const QString& Filtro, const QString& ExtensaoPadrao,
                        const QString& Titulo, const QString& PastaInicial, bool Salvar);
// The folder dialog starting at Pasta (or Raiz when Pasta is empty): True when confirmed, Pasta
// then the chosen folder; unchanged when cancelled.
bool SelecionarDiretorio(const QString& Caption, const QString& Raiz, QString& Pasta);

}  // namespace nUtilArquivo
