/*
 * Turns a list view into JSON text and fills one from such text. Writing builds an ordered
 * document with the column captions, one array of strings per item and a fixed group of settings.
 * Reading goes through LerDocumento, which checks the nesting depth before it parses, then Membro
 * to find the rows and LerTexto to turn each cell into text. Only the rows are read back; columns
 * and settings in the text are ignored.
 */
#include "ui/nListViewSerializer.h"

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/rtl/Variant.h"
#include "platform/widgets/ListView.h"

namespace nListViewSerializer {
namespace {
using Json = nlohmann::ordered_json;

// Raises when brackets outside strings nest deeper than the limit; the parser finds every other
// fault. Runs before parsing, so the parser never meets a deep document.
void VerificarProfundidade(const QByteArray& ATexto) {
    // Counts open brackets: "[[1]]" peaks at 2, and a depth equal to the limit still passes.
    // Escape skips the character after a backslash, so an escaped quote does not end the string.
    // Comparing single bytes works because no byte of a multi-byte UTF-8 character equals an ASCII
    // one.
    Integer Profundidade = 0;
    bool EmTexto = false;
    bool Escape = false;
    for (const char C : ATexto) {
        if (EmTexto) {
            if (Escape) {
                Escape = false;
            } else if (C == '\\') {
                Escape = true;
            } else if (C == '"') {
                EmTexto = false;
            }
        } else if (C == '"') {
            EmTexto = true;
        } else if (C == '[' || C == '{') {
            if (++Profundidade > MaxProfundidadeJson) {
                throw EnJsonError(QStringLiteral("O JSON excede o limite de %1 níveis de aninhamento.")
                                      .arg(MaxProfundidadeJson));
            }
        } else if (C == ']' || C == '}') {
            --Profundidade;
        }
    }
}

// Ignores case for A to Z only; other bytes, accented letters included, must match exactly.
bool MesmoNome(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) {
        return false;
    }
    for (std::size_t I = 0; I < A.size(); ++I) {
        char X = A[I];
        char Y = B[I];
        if (X >= 'A' && X <= 'Z') {
            X = static_cast<char>(X - 'A' + 'a');
        }
        if (Y >= 'A' && Y <= 'Z') {
            Y = static_cast<char>(Y - 'A' + 'a');
        }
        if (X != Y) {
            return false;
        }
    }
    return true;
}
}  // namespace

Json LerDocumento(const QString& AJson) {
    const QByteArray Texto = AJson.toUtf8();
    // Blank text is not an error: it gives a null document, in which Membro finds nothing.
    if (Texto.trimmed().isEmpty()) {
        return Json();
    }
    VerificarProfundidade(Texto);
    try {
        return Json::parse(Texto.constBegin(), Texto.constEnd());
    } catch (const Json::parse_error& E) {
        // The position counts UTF-8 bytes, so after an accented letter it runs ahead of the
        // character position.
        throw EnJsonError(QStringLiteral("O texto não é um JSON válido (posição %1).").arg(E.byte));
    } catch (const Json::out_of_range&) {
        // a number beyond the range of a double, such as 1e400
        throw EnJsonError(QStringLiteral("O texto não é um JSON válido (número fora do intervalo)."));
    }
}

// An exact name wins; otherwise the first member in document order that differs only in case. A
// null member counts as absent. The pointer refers into AObjeto and is good only while that lives.
const Json* Membro(const Json& AObjeto, std::string_view ANome) {
    if (!AObjeto.is_object()) {
        return nullptr;
    }
    const Json* Achado = nullptr;
    if (const auto It = AObjeto.find(ANome); It != AObjeto.end()) {
        Achado = &*It;
    } else {
        for (const auto& [Nome, Valor] : AObjeto.items()) {
            if (MesmoNome(Nome, ANome)) {
                Achado = &Valor;
                break;
            }
        }
    }
    return Achado != nullptr && !Achado->is_null() ? Achado : nullptr;
}

// Null gives an empty text and still succeeds, so it keeps its place as a cell. Arrays and objects
// return false and leave ATexto as it was. Unsigned numbers have their own case because they can
// exceed the signed 64-bit range.
bool LerTexto(const Json& AValor, QString& ATexto) {
    switch (AValor.type()) {
        case Json::value_t::string: {
            const auto& S = AValor.get_ref<const std::string&>();
            ATexto = QString::fromUtf8(S.data(), static_cast<qsizetype>(S.size()));
            return true;
        }
        case Json::value_t::null:
            ATexto.clear();
            return true;
        case Json::value_t::boolean:
            ATexto = AValor.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
            return true;
        case Json::value_t::number_integer:
            ATexto = QString::number(AValor.get<std::int64_t>());
            return true;
        case Json::value_t::number_unsigned:
            ATexto = QString::number(AValor.get<std::uint64_t>());
            return true;
        case Json::value_t::number_float:
            ATexto = rtl::VarToStr(QVariant(AValor.get<double>()));
            return true;
        default:
            return false;
    }
}

QString EscreverDocumento(const Json& ADocumento) {
    // Writes one line without indentation; invalid UTF-8 is replaced instead of raising.
    const std::string Texto = ADocumento.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QString::fromUtf8(Texto.data(), static_cast<qsizetype>(Texto.size()));
}
}  // namespace nListViewSerializer

namespace {
using Json = nlohmann::ordered_json;

Json Texto(const QString& S) {
    const QByteArray Utf8 = S.toUtf8();
    return Json(std::string(Utf8.constData(), static_cast<std::size_t>(Utf8.size())));
}
}  // namespace

QString TnListViewSerializer::ListViewToJson(const TListView* AListView) {
    const int Colunas = AListView->Columns()->Count();
    Json Documento = Json::object();
    Json& Cabecalhos = Documento["Columns"] = Json::array();
    for (int I = 0; I < Colunas; ++I) {
        Cabecalhos.push_back(Texto(AListView->Columns()->Items(I)->Caption()));
    }
    // Cabecalhos must not be used from here on: ordered_json keeps its members in a vector, so
    // adding one can move the others. The same holds for Itens once the settings are added.
    Json& Itens = Documento["Items"] = Json::array();
    const TListItems* Lista = AListView->Items();
    const Integer Quantos = Lista->Count();
    Itens.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(Quantos));
    for (Integer I = 0; I < Quantos; ++I) {
        const TListItem* Item = Lista->Item(I);
        Json Linha = Json::array();
        Linha.get_ref<Json::array_t&>().reserve(static_cast<std::size_t>(std::max(Colunas, 1)));
        Linha.push_back(Texto(Item->Caption()));
        const TStrings* Sub = Item->SubItems();
        // Each row ends up with as many cells as there are columns: with 3 columns, 5 subitems are
        // cut to 2, and 1 subitem is followed by one empty string. With no columns the limit is -1
        // and the row holds the caption alone.
        const Integer Subs = std::min(Sub->Count(), Colunas - 1);
        for (Integer J = 0; J < Subs; ++J) {
            Linha.push_back(Texto(Sub->Strings(J)));
        }
        while (static_cast<int>(Linha.size()) < Colunas) {
            Linha.push_back(Json(std::string()));
        }
        Itens.push_back(std::move(Linha));
    }
    Json& Ajustes = Documento["datatablesettings"] = Json::object();
    Ajustes["paging"] = false;
    Ajustes["ordering"] = false;
    Ajustes["info"] = false;
    Ajustes["searching"] = false;
    return nListViewSerializer::EscreverDocumento(Documento);
}

void TnListViewSerializer::LoadListViewFromJson(TListView* AListView, const QString& AJson) {
    // Parsed before the list is touched, so text that raises here leaves the old items in place.
    // Blank text goes on and just clears the list.
    const Json Documento = nListViewSerializer::LerDocumento(AJson);
    TListItems* Lista = AListView->Items();
    Lista->BeginUpdate();
    try {
        Lista->Clear();
        // ListViewToJson writes "Items"; the lookup finds it through the case-insensitive search.
        const Json* Linhas = nListViewSerializer::Membro(Documento, "items");
        if (Linhas != nullptr && Linhas->is_array()) {
            QString Valor;
            for (const Json& Linha : *Linhas) {
                // A row that is an object adds no item; a plain value becomes an item with only a
                // caption.
                if (Linha.is_object()) {
                    continue;
                }
                TListItem* Item = Lista->Add();
                if (!Linha.is_array()) {
                    nListViewSerializer::LerTexto(Linha, Valor);
                    Item->SetCaption(Valor);
                    continue;
                }
                // The first readable element becomes the caption, not strictly the first one:
                // [[1], "a", "b"] gives caption "a" and subitem "b". An empty array still adds an
                // item.
                bool Primeiro = true;
                TStrings* Sub = Item->SubItems();
                Sub->BeginUpdate();
                for (const Json& Elemento : Linha) {
                    if (!nListViewSerializer::LerTexto(Elemento, Valor)) {
                        continue;
                    }
                    if (Primeiro) {
                        Item->SetCaption(Valor);
                        Primeiro = false;
                    } else {
                        Sub->Add(Valor);
                    }
                }
                Sub->EndUpdate();
            }
        }
    } catch (...) {
        // Balances BeginUpdate before passing the exception on; rows added so far stay in the
        // list.
        Lista->EndUpdate();
        throw;
    }
    Lista->EndUpdate();
}
