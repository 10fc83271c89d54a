/*
 * Turns a dataset into the text of a JSON array with one flat object per record, and appends such
 * an array to a dataset. Reading has two stages: a SAX reader builds the rows in memory, then each
 * row is posted with its values passed as text and normalised to the field's type. The whole text
 * is parsed before the first Append, so malformed JSON adds no rows. For a client dataset without
 * any structure, LoadDatasetFromJSON first derives string fields from the data, then hands the
 * same text to LoadDatasetFromJSONArray.
 */
#include "frames/nJSONDatasetLoader_U.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "data/datasets/nUtilVariants.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "platform/db/DBClient.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace {

using ordered_json = nlohmann::ordered_json;

// Builds the array of flat objects as it reads: an element of the top array, and a member of an
// element that is an object, when it is a single value; anything deeper is skipped, so deep
// nesting costs neither stack nor memory. (The library's filtering parser scans the whole array
// after every object, quadratic in the rows.)
class TLeitorPlano : public nlohmann::json_sax<ordered_json> {
public:
    // May end up as a single value or an object when the text is not an array; LerArray checks
    // that afterwards.
    ordered_json Valor;
    std::string Erro;

    bool null() override { return Guardar(nullptr); }
    bool boolean(bool V) override { return Guardar(V); }
    bool number_integer(number_integer_t V) override { return Guardar(V); }
    bool number_unsigned(number_unsigned_t V) override { return Guardar(V); }
    // The number's original spelling is ignored, so 1.50 later reads as "1.5".
    bool number_float(number_float_t V, const string_t&) override { return Guardar(V); }
    bool string(string_t& V) override { return Guardar(std::move(V)); }
    // JSON text has no binary values; the interface requires the method, and null is stored.
    bool binary(binary_t&) override { return Guardar(nullptr); }
    bool start_object(std::size_t) override { return Abrir(ordered_json::object()); }
    bool start_array(std::size_t) override { return Abrir(ordered_json::array()); }
    bool end_object() override { return Fechar(); }
    bool end_array() override { return Fechar(); }
    // Only level 2 holds the members of a row, so names inside deeper objects do not overwrite the
    // pending one.
    bool key(string_t& V) override {
        if (FNivel == 2) {
            FChave = std::move(V);
        }
        return true;
    }
    // Returning false ends the parse, and LerArray reports the message kept here.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& E) override {
        Erro = E.what();
        return false;
    }

private:
    // The element of the top array being filled, when it is an object.
    ordered_json* Elemento() {
        return Valor.is_array() && !Valor.empty() && Valor.back().is_object() ? &Valor.back() : nullptr;
    }
    // FNivel counts the open brackets. In [{"a":1,"b":{"c":2},"d":[3]}] the 1 arrives at level 2
    // and is stored, while 2 and 3 arrive at level 3 and are dropped, leaving {"a":1}. A name
    // repeated in one row keeps its last value.
    bool Guardar(ordered_json V) {
        if (FNivel == 0) {
            Valor = std::move(V);
        } else if (FNivel == 1 && Valor.is_array()) {
            Valor.push_back(std::move(V));
        } else if (FNivel == 2 && FNoElemento) {
            if (ordered_json* O = Elemento()) {
                (*O)[FChave] = std::move(V);
            }
        }
        return true;
    }
    // A container at level 2 or deeper only raises the level and stores nothing. FNoElemento stays
    // false for an array inside the array, so its values are not taken for members.
    bool Abrir(ordered_json Vazio) {
        if (FNivel == 0) {
            Valor = std::move(Vazio);
        } else if (FNivel == 1 && Valor.is_array()) {
            FNoElemento = Vazio.is_object();
            Valor.push_back(std::move(Vazio));
        }
        ++FNivel;
        return true;
    }
    bool Fechar() {
        --FNivel;
        if (FNivel == 1) {
            FNoElemento = false;
        }
        return true;
    }
    int FNivel = 0;
    bool FNoElemento = false;
    std::string FChave;
};

// The UTF-8 bytes stay in a local because the parser reads them through iterators. Text left over
// after the array is a parse error too.
ordered_json LerArray(const QString& AJSON) {
    const QByteArray Utf8 = AJSON.toUtf8();
    TLeitorPlano Leitor;
    if (!ordered_json::sax_parse(Utf8.constBegin(), Utf8.constEnd(), &Leitor)) {
        throw Exception(QStringLiteral("JSON inválido: %1").arg(QString::fromUtf8(Leitor.Erro.c_str())));
    }
    if (!Leitor.Valor.is_array()) {
        throw Exception(QStringLiteral("O texto JSON não é um array."));
    }
    // A member of a local is not moved implicitly on return; without the move the whole tree would
    // be copied.
    return std::move(Leitor.Valor);
}

// A single value as text; "" for null and anything else.
QString TextoDoValor(const ordered_json& V) {
    // Strings are read directly because dump would add quotes and escapes. Numbers and booleans
    // use dump, so true gives "true".
    if (V.is_string()) {
        return QString::fromStdString(V.get_ref<const std::string&>());
    }
    if (V.is_number() || V.is_boolean()) {
        return QString::fromStdString(V.dump());
    }
    return QString();
}

// The members of one row by name; a wide row is indexed once instead of searched per field.
class TMembros {
public:
    // Keeps a reference to the row and, above 16 members, pointers into it, so the row must
    // outlive this object unchanged. Smaller rows leave the index empty, which tells Texto to
    // search the object itself.
    explicit TMembros(const ordered_json& AObjeto) : FObjeto(AObjeto) {
        if (FObjeto.size() > 16) {
            FIndice.reserve(FObjeto.size());
            for (const auto& [Nome, Valor] : FObjeto.items()) {
                FIndice.emplace(Nome, &Valor);
            }
        }
    }
    QString Texto(const std::string& Nome) const {
        if (!FIndice.empty()) {
            const auto It = FIndice.find(Nome);
            return It == FIndice.end() ? QString() : TextoDoValor(*It->second);
        }
        const auto It = FObjeto.find(Nome);
        return It == FObjeto.end() ? QString() : TextoDoValor(*It);
    }

private:
    const ordered_json& FObjeto;
    std::unordered_map<std::string, const ordered_json*> FIndice;
};

bool EhData(TFieldType T) {
    return T == ftDate || T == ftDateTime;
}

}  // namespace

// Walks the dataset from First to Eof and leaves the cursor at the end. Field names are converted
// once, before the rows.
QString TnJSONDatasetLoader::DatasetToJSONArray(TDataSet* ADataset) {
    ordered_json Array = ordered_json::array();
    std::vector<std::string> Nomes;
    for (Integer I = 0; I < ADataset->Fields()->Count(); ++I) {
        Nomes.push_back(ADataset->Fields()->Fields(I)->FieldName().toStdString());
    }
    ADataset->First();
    while (!ADataset->Eof()) {
        ordered_json Objeto = ordered_json::object();
        // Appended, not looked up: the names are the dataset's own, each once.
        auto& Membros = Objeto.get_ref<ordered_json::object_t&>();
        for (Integer I = 0; I < ADataset->Fields()->Count(); ++I) {
            TField* F = ADataset->Fields()->Fields(I);
            if (EhData(F->DataType())) {
                // A null date, or one not above zero, is left out of the object, whereas other
                // fields are written even when empty. A date with a time loses the time.
                if (!F->IsNull() && F->AsDateTime().Value > 0) {
                    Membros.emplace_back(Nomes[static_cast<std::size_t>(I)],
                                         rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), F->AsDateTime()).toStdString());
                }
            } else {
                Membros.emplace_back(Nomes[static_cast<std::size_t>(I)], F->AsString().toStdString());
            }
        }
        Array.push_back(std::move(Objeto));
        ADataset->Next();
    }
    // Invalid UTF-8 becomes the replacement character; the default handler would throw instead.
    return QString::fromStdString(Array.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

// Empty text returns at once, without creating a structure. Fields are derived only for a closed
// client dataset with neither fields nor definitions; any other dataset goes straight to the
// loading.
void TnJSONDatasetLoader::LoadDatasetFromJSON(TDataSet* ADataset, const QString& AJSON) {
    if (AJSON.isEmpty()) {
        return;
    }
    auto* Cds = dynamic_cast<TClientDataSet*>(ADataset);
    if (Cds != nullptr && !Cds->Active() && Cds->Fields()->Count() == 0 && Cds->FieldDefs()->Count() == 0) {
        const ordered_json J = LerArray(AJSON);
        if (!J.empty() && J.front().is_object()) {
            // Each field as wide as its longest value, the rows read once.
            std::unordered_map<std::string, std::size_t> Indice;
            std::vector<Integer> Tamanhos;
            // The first row alone decides which fields exist; a name seen only in later rows gets
            // none.
            for (const auto& [Nome, Valor] : J.front().items()) {
                Indice.emplace(Nome, Tamanhos.size());
                // The width starts at 1 so that a column of empty values does not get size 0. With
                // "Ana" and "Roberto" it ends at 7.
                Tamanhos.push_back(1);
            }
            for (const ordered_json& Linha : J) {
                if (!Linha.is_object()) {
                    continue;
                }
                for (const auto& [Nome, Valor] : Linha.items()) {
                    if (const auto It = Indice.find(Nome); It != Indice.end()) {
                        Tamanhos[It->second] = std::max<Integer>(Tamanhos[It->second], TextoDoValor(Valor).size());
                    }
                }
            }
            std::size_t I = 0;
            for (const auto& [Nome, Valor] : J.front().items()) {
                Cds->FieldDefs()->Add(QString::fromStdString(Nome), ftString, Tamanhos[I++]);
            }
        }
        Cds->CreateDataSet();
    }
    LoadDatasetFromJSONArray(ADataset, AJSON);
}

// Members without a matching field are ignored, and a field missing from the row gets the same
// empty text as a null.
void TnJSONDatasetLoader::LoadDatasetFromJSONArray(TDataSet* ADataset, const QString& AJSON) {
    const ordered_json J = LerArray(AJSON);
    const Integer N = ADataset->Fields()->Count();
    std::vector<std::string> Nomes;
    Nomes.reserve(N);
    for (Integer I = 0; I < N; ++I) {
        Nomes.push_back(ADataset->Fields()->Fields(I)->FieldName().toStdString());
    }
    for (const ordered_json& Linha : J) {
        if (!Linha.is_object()) {
            // Raised when the loop reaches the element, so rows posted before it stay in the
            // dataset.
            throw Exception(QStringLiteral("O elemento do array JSON não é um objeto."));
        }
        const TMembros Membros(Linha);
        ADataset->Append();
        for (Integer I = 0; I < N; ++I) {
            TField* F = ADataset->Fields()->Fields(I);
            // Fields that carry a definition add its data type to the conversion; the others pass
            // ntdNenhum and rely on DataType.
            auto* Campo = dynamic_cast<ICampoDefinido*>(F);
            TnFieldDefinicao* Def = Campo != nullptr ? Campo->Definicao() : nullptr;
            const QVariant V = nUtilVariants::NormalizarValorParam(
                Membros.Texto(Nomes[static_cast<std::size_t>(I)]), F->DataType(), Def != nullptr ? Def->TipoData() : ntdNenhum,
                F->FieldName());
            F->SetAsVariant(V);
        }
        ADataset->Post();
    }
}
