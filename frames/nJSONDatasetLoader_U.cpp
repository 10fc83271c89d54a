#include "frames/nJSONDatasetLoader_U.h"

#include <algorithm>
#include <nlohmann/json.hpp>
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

// The array of flat objects; anything deeper than an object's members is discarded while parsing,
// so deep nesting costs neither stack nor memory.
ordered_json LerArray(const QString& AJSON) {
    const QByteArray Utf8 = AJSON.toUtf8();
    ordered_json J;
    try {
        J = ordered_json::parse(Utf8.constBegin(), Utf8.constEnd(),
                                [](int Profundidade, ordered_json::parse_event_t, ordered_json&) {
                                    return Profundidade <= 2;
                                });
    } catch (const ordered_json::exception& E) {
        throw Exception(QStringLiteral("JSON inválido: %1").arg(QString::fromUtf8(E.what())));
    }
    if (!J.is_array()) {
        throw Exception(QStringLiteral("O texto JSON não é um array."));
    }
    return J;
}

QString TextoDoMembro(const ordered_json& Objeto, const std::string& Nome) {
    if (!Objeto.is_object()) {
        return QString();
    }
    const auto It = Objeto.find(Nome);
    if (It == Objeto.end()) {
        return QString();
    }
    if (It->is_string()) {
        return QString::fromStdString(It->get<std::string>());
    }
    if (It->is_number() || It->is_boolean()) {
        return QString::fromStdString(It->dump());
    }
    return QString();
}

bool EhData(TFieldType T) {
    return T == ftDate || T == ftDateTime;
}

}  // namespace

QString TnJSONDatasetLoader::DatasetToJSONArray(TDataSet* ADataset) {
    ordered_json Array = ordered_json::array();
    ADataset->First();
    while (!ADataset->Eof()) {
        ordered_json Objeto = ordered_json::object();
        for (Integer I = 0; I < ADataset->Fields()->Count(); ++I) {
            TField* F = ADataset->Fields()->Fields(I);
            const std::string Nome = F->FieldName().toStdString();
            if (EhData(F->DataType())) {
                if (!F->IsNull() && F->AsDateTime().Value > 0) {
                    Objeto[Nome] = rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), F->AsDateTime()).toStdString();
                }
            } else {
                Objeto[Nome] = F->AsString().toStdString();
            }
        }
        Array.push_back(std::move(Objeto));
        ADataset->Next();
    }
    return QString::fromStdString(Array.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

void TnJSONDatasetLoader::LoadDatasetFromJSON(TDataSet* ADataset, const QString& AJSON) {
    if (AJSON.isEmpty()) {
        return;
    }
    auto* Cds = dynamic_cast<TClientDataSet*>(ADataset);
    if (Cds != nullptr && !Cds->Active() && Cds->Fields()->Count() == 0 && Cds->FieldDefs()->Count() == 0) {
        const ordered_json J = LerArray(AJSON);
        if (!J.empty() && J.front().is_object()) {
            for (const auto& [Nome, Valor] : J.front().items()) {
                Integer Tamanho = 1;
                for (const ordered_json& Linha : J) {
                    Tamanho = std::max<Integer>(Tamanho, TextoDoMembro(Linha, Nome).size());
                }
                Cds->FieldDefs()->Add(QString::fromStdString(Nome), ftString, Tamanho);
            }
        }
        Cds->CreateDataSet();
    }
    LoadDatasetFromJSONArray(ADataset, AJSON);
}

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
            throw Exception(QStringLiteral("O elemento do array JSON não é um objeto."));
        }
        ADataset->Append();
        for (Integer I = 0; I < N; ++I) {
            TField* F = ADataset->Fields()->Fields(I);
            auto* Campo = dynamic_cast<ICampoDefinido*>(F);
            TnFieldDefinicao* Def = Campo != nullptr ? Campo->Definicao() : nullptr;
            const QVariant V = nUtilVariants::NormalizarValorParam(
                TextoDoMembro(Linha, Nomes[I]), F->DataType(), Def != nullptr ? Def->TipoData() : ntdNenhum,
                F->FieldName());
            F->SetAsVariant(V);
        }
        ADataset->Post();
    }
}
