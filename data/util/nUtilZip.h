#pragma once
// nUtilZip: one stream as the single entry of a zip archive in another stream, and back.
//
//   nUtilZip::CompactarStream(Dados, Zip, "~", "");       // entry "trelmo", no password
//   nUtilZip::DescompactarStream(Zip, Dados, "", "");     // the default password
//
// Senha "~" means no password; an empty Senha means the default archive password, a setting of
// the installation (never a value in the code): the environment variable TARNEX_SENHA_ZIP, else
// the file "senha.zip" in the program folder holding its Windows-1252 bytes; two characters of
// Windows-1252. Stored archives open only with the value they were written with. Any other Senha
// is used as its Windows-1252 bytes (traditional zip encryption; it keeps out no one who tries).
// An empty NomeEntrada means "trelmo".
//
// Both streams belong to the caller and stay open: Origem is read from its position (and put
// back there), Destino written at its position. Failures raise EZipError (platform/classes/Zip.h)
// and write nothing into Destino.
#include <QString>

class TStream;

namespace nUtilZip {

void CompactarStream(TStream& Origem, TStream& Destino, const QString& Senha = QString(),
                     const QString& NomeEntrada = QString());
// The entry named NomeEntrada, else the folder-style NomeEntrada + "/".
void DescompactarStream(TStream& Origem, TStream& Destino, const QString& Senha = QString(),
                        const QString& NomeEntrada = QString());

}  // namespace nUtilZip
