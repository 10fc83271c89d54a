#pragma once
// List helpers: a binary search over any indexed list, for callers that sort by their own rule.
//
//   Integer Indice = 0;
//   const bool Achou = nUtilList::BuscaBinaria(Indice, 0, Lista.size() - 1, [&](Integer Meio) {
//       return Lista[Meio] < Chave ? -1 : Lista[Meio] == Chave ? 0 : 1;
//   });
//   if (!Achou) Lista.insert(Lista.begin() + Indice, Chave);   // Indice keeps the order
#include <functional>
#include <utility>

#include "platform/rtl/Types.h"

namespace nUtilList {

// Compare(Meio): negative when the element at Meio sorts before the key, 0 when it is the key,
// positive when it sorts after it.
using TCompararBusca = std::function<Integer(Integer Meio)>;

// Searches Low..High (an empty range when High < Low). True when found, Index the match; False
// with Index where the key would be inserted (Low for an empty range). Among equal elements it
// stops at the first one it meets. Pure: any thread may call it on data it owns.
bool BuscaBinaria(Integer& Index, Integer Low, Integer High, const TCompararBusca& Compare);

// The same with the context, list and key handed to Compare(Context, List, Key, Meio).
template <class TContexto, class TLista, class TChave, class TComparar>
bool BuscaBinaria(TContexto& Context, TLista& List, TChave& Key, Integer& Index, Integer Low, Integer High,
                  TComparar&& Compare) {
    return BuscaBinaria(Index, Low, High,
                        [&](Integer Meio) -> Integer { return Compare(Context, List, Key, Meio); });
}

}  // namespace nUtilList
