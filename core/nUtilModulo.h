#pragma once
// Module identity: which module of the suite the running program is, and which modules a
// program or package file serves, read from the version information ("Modulo": one value name
// of TnPerModulo, or several separated by ";") on every call, nothing cached.
//
//   nUtilModulo::FnPerModuloLow = 10;                 // the program serves modules 10..20
//   nUtilModulo::FnPerModuloHigh = 20;
//   const TnPerModulo M = nUtilModulo::PegarModuloAtual();   // 255: none
//   nUtilModulo::PegarNomeModulo(M);                  // the value name from its fourth character
//
// Names are matched ignoring ASCII case. The module table is TnPerModulo's names
// (core/nTipos.cpp) and, as users see them, the same names without their three-character
// prefix; tests may put another table in place.
#include <QString>
#include <QStringList>

#include "core/nTipos.h"
#include "platform/rtl/Types.h"

namespace nUtilModulo {

// "No module", in every byte that holds a module.
inline constexpr TnPerModulo ModuloNenhum = TnPerModulo(255);

// The first and last module the running program serves; set at start, main thread.
inline Byte FnPerModuloLow = 0;
inline Byte FnPerModuloHigh = TnPerModuloCount - 1;

// The members named in Texto (value names separated by ";", blanks around a name ignored);
// unknown names are skipped.
TnPerModulos TextoParaModulos(const QString& Texto);
// The running program's module: its one value name, or the first module of its set within
// FnPerModuloLow..FnPerModuloHigh; ModuloNenhum when none. Without "Modulo" a developer notice
// (nUtilMini::MostrarMensagem) and ModuloNenhum.
TnPerModulo PegarModuloAtual();
// The set the file declares; without "Modulo" the developer notice and the empty set.
TnPerModulos PegarModulosArquivo(const QString& Arquivo);
// The value name from its fourth character, at most 10 characters; empty for ModuloNenhum and
// any other ordinal outside the table.
QString PegarNomeModulo(TnPerModulo Modulo);
// The value name from its fourth character, whole (the packages ini's key).
QString PegarCodigoModulo(TnPerModulo Modulo);
// The value name, whole (the module's identifier in the main-menu file); empty outside the table.
QString PegarIdentificadorModulo(TnPerModulo Modulo);
// The module whose value name is Nome, ignoring ASCII case (blanks are not trimmed); ModuloNenhum.
TnPerModulo PegarModuloIdentificador(QStringView Nome);
// The first module whose display name equals Nome ignoring case; ModuloNenhum when none (and
// for an empty name).
TnPerModulo PegarIndiceModulo(const QString& Nome);
// The display name; empty outside the table.
QString PegarExibicaoModulo(TnPerModulo Modulo);
// Whether the set has a module within FnPerModuloLow..FnPerModuloHigh.
bool TemModuloNaFaixa(const TnPerModulos& Modulos);

// Puts another module table in place (tests): TnPerModuloCount value names and as many display
// names (missing ones empty; empty Exibicao: the names without prefix). Empty Nomes restores
// TnPerModulo's table. Main thread, with no lookup running.
void DefinirTabelaModulos(const QStringList& Nomes, const QStringList& Exibicao = QStringList());

}  // namespace nUtilModulo
