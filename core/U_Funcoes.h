#pragma once
// File searches by name masks, Variant comparison and form positions in ini files, shared with
// the report launcher.
//
//   TStringList Arquivos;
//   U_Funcoes::FindFileInDir(Pasta, "*.txt", "*/old/*", &Arquivos, nullptr, true);
//   const QString Modelo = U_Funcoes::FindFileInDirPrimeiro(Pasta, "DataModel*.ndm", "");
//
// Masks are nUtil::Like masks; several in one text are separated by ";", each trimmed, case
// ignored. Searches never follow symbolic links to folders (a link to a folder is neither
// listed nor searched), skip folders they cannot read and read entries in name order.
#include <QString>
#include <QVariant>

#include "platform/rtl/Types.h"

class TComponent;
class TStrings;

namespace U_Funcoes {

// nUtil::LikeLista with ";" between the masks.
bool LikeLista(const QString& Texto, const QString& Mascaras);

// Fills Arquivos with folder + name of every file of Pasta whose name matches Incluir (when
// given) and no mask of Excluir (when given), the DOS file time (PorData) or the size in its
// object slot; fills Pastas with folder + name of every folder that "/" + name + "/" does not
// exclude (a "\" in an exclude mask counts as "/"). With Recursivo each listed folder is searched
// right after it was added. Each addition counts in its counter when given; every twentieth
// count serves the application's event queue once. Nothing is done when both lists are null.
void FindFileInDir(const QString& Pasta, const QString& Incluir, const QString& Excluir, TStrings* Arquivos,
                   TStrings* Pastas, bool Recursivo, Integer* ContadorPastas = nullptr,
                   Integer* ContadorArquivos = nullptr, bool PorData = false);

// Folder + name of the newest matching file directly in Pasta (the first enumerated among equal
// times), or empty. An empty Pasta searches the current folder and gives the bare name.
QString FindFileInDirPrimeiro(const QString& Pasta, const QString& Incluir, const QString& Excluir);

// -1, 0 or 1. Arrays compare element by element over their last dimension's bounds; raises
// Exception when their dimensions or bounds differ, or when only one is an array. Unassigned is
// below every other value (Null included); two Unassigned are equal.
Integer CompareVariant(const QVariant& V1, const QVariant& V2);

// The DOS date-time stamp of a modification time in seconds since the epoch (local time; 0
// before 1980).
Integer DataArquivoDos(Int64 SegundosEpoch);

// Reads "Top", "Left", "Height" and "Width" of the section named like Form (its component name)
// and applies each, with the form's current value as default, through the form's published
// properties; nothing when the section is absent. An empty Arquivo is the program's path with
// the extension ".ini".
void LerPosicaoForm(TComponent* Form, const QString& Arquivo = QString());
// Writes the four properties as integers to that section and saves the file.
void GravarPosicaoForm(TComponent* Form, const QString& Arquivo = QString());

}  // namespace U_Funcoes
