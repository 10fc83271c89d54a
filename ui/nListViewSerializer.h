#pragma once
// TnListViewSerializer: the columns and items of a list view as a JSON table document, and the
// items back from such text.
//
//   {"Columns":["A","B"],"Items":[["x","1"]],"datatablesettings":{"paging":false,...}}
//
// Each row has as many strings as the list has columns (the caption, then sub-items cut or padded
// with empty strings); without columns a row is the caption alone. Text is written compact and
// UTF-8 unescaped.
//
// The JSON reading below is shared with the tree serializer: the whole text is parsed before the
// view changes, so a text that is not JSON, holds a number beyond a double, or nests deeper than
// MaxProfundidadeJson levels, raises EnJsonError and leaves the view as it was. A blank text reads
// as null. Member names are matched ignoring (ASCII) case; members of the wrong type read
// leniently: scalars as text, objects and arrays where text is expected are skipped.
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TListView;

TARNEX_DECLARE_EXCEPTION(EnJsonError, Exception)

namespace nListViewSerializer {
inline constexpr Integer MaxProfundidadeJson = 4096;
// The document of AJson (null for a blank text). EnJsonError "O texto não é um JSON válido
// (posição N).", "O texto não é um JSON válido (número fora do intervalo)." (a number beyond a
// double) or "O JSON excede o limite de 4096 níveis de aninhamento.".
nlohmann::ordered_json LerDocumento(const QString& AJson);
// The member ANome of AObjeto, the exact name first, else ignoring ASCII case; nullptr when
// AObjeto is not an object or has no such member (or it is null).
const nlohmann::ordered_json* Membro(const nlohmann::ordered_json& AObjeto, std::string_view ANome);
// A scalar as text: strings as they are, numbers as the platform writes them, Booleans as
// "True"/"False", null as "". False in ATexto's place (and ATexto untouched) for objects and arrays.
bool LerTexto(const nlohmann::ordered_json& AValor, QString& ATexto);
// Compact, UTF-8 unescaped; invalid UTF-8 replaced.
QString EscreverDocumento(const nlohmann::ordered_json& ADocumento);
}  // namespace nListViewSerializer

class TnListViewSerializer {
public:
    TnListViewSerializer() = delete;
    static QString ListViewToJson(const TListView* AListView);
    // Clears the items (the columns stay) and adds one per row of the member "items": the first
    // text is the caption, the others the sub-items; a row without texts gives an empty caption,
    // a row that is a scalar the caption alone. "Columns" and "datatablesettings" are not read.
    static void LoadListViewFromJson(TListView* AListView, const QString& AJson);
};
