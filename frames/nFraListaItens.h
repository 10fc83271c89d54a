#pragma once
// Items of the list frames (combos, check lists): captions and values from the definition's
// "name=value" lines, and the ";" texts of a check list's checked values.
#include <QString>
#include <functional>

#include "platform/rtl/Types.h"

class TWinControl;
class TStrings;
class TStringList;
class TCheckListBox;
class TnCheckListBox;

namespace nFraItens {

// Pixels of the widest item in the control's font; 20 at the least (and with no widget).
Integer LarguraMaiorItem(const TWinControl* Control, TStrings* Items);
// Appends a caption and its value. Values stay one per item once any item has one: an item
// without value reads its caption, so later values keep their own items.
void AdicionarValorNome(TStrings* Itens, TStringList* Valores, const QString& AValor, const QString& ANome);
// Names before "=", values after; a line without "=" is its own value only when the whole list
// holds a comma. Add(value, name) per line.
void CarregarNomesValores(TStrings* Lista, const std::function<void(const QString&, const QString&)>& Add);
// Every item checked (or unchecked); every item toggled.
void MarcarTodos(TCheckListBox* Lista, bool AValor);
void InverterTodos(TCheckListBox* Lista);
// The values of the items checked (or not) joined by ";"; the captions when there are no values.
QString JuntarValores(const TCheckListBox* Lista, const TStringList* Valores, bool Marcados);
// Each part of the ";" text set to AValor on the item of that caption, else of that value
// (case-insensitive, the first item of each); an unmatched part goes to AoFaltar, which may add
// an item and answer its index (-1: skipped).
void MarcarPartes(TCheckListBox* Lista, const TStringList* Valores, const QString& Texto, bool AValor,
                  const std::function<Integer(const QString&)>& AoFaltar = {});

// The list's items in columns across AFrame (TnAlinharCheckListBoxHorizontal); not re-entered
// through the resize its height change gives (AAlinhando).
void AlinharColunas(TnCheckListBox* Lista, TWinControl* AFrame, bool& AAlinhando);

}  // namespace nFraItens
