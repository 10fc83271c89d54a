/*
 * Publishes the properties of the two expression classes to the platform's type information and
 * implements their copying, clearing and JSON output. Nothing here parses an expression, so a
 * malformed text is stored unchanged. Clear goes through SetExpressions, which overwrites the six
 * texts and both flags together, while Assign copies the same eight values from another object. A
 * value added to the class therefore has to be added to Assign, SetExpressions and GetAsDocVariant
 * as well as to the published properties.
 */
#include "core/nExpressoes_U.h"

#include <nlohmann/json.hpp>

#include "platform/db/DataSet.h"

TARNEX_IMPLEMENT_CLASS(TnExpressoesField) {
    P.String("ExpressaoEnabled", &TnExpressoesField::ExpressaoEnabled,
             &TnExpressoesField::SetExpressaoEnabled);
    P.String("ExpressaoVisible", &TnExpressoesField::ExpressaoVisible,
             &TnExpressoesField::SetExpressaoVisible);
    P.String("ExpressaoRequired", &TnExpressoesField::ExpressaoRequired,
             &TnExpressoesField::SetExpressaoRequired);
    P.String("ExpressaoValue", &TnExpressoesField::ExpressaoValue, &TnExpressoesField::SetExpressaoValue);
    P.String("ExpressaoClear", &TnExpressoesField::ExpressaoClear, &TnExpressoesField::SetExpressaoClear);
    P.String("ExpressaoMask", &TnExpressoesField::ExpressaoMask, &TnExpressoesField::SetExpressaoMask);
    P.Boolean("ForcarValor", &TnExpressoesField::ForcarValor, &TnExpressoesField::SetForcarValor);
    P.Boolean("PermiteAlterarValorCloud", &TnExpressoesField::PermiteAlterarValorCloud,
              &TnExpressoesField::SetPermiteAlterarValorCloud);
}

TARNEX_IMPLEMENT_CLASS(TnExpressoes) {
    P.Component("Dataset", &TnExpressoes::Dataset, &TnExpressoes::SetDataset);
}

TnExpressoesField::TnExpressoesField() {
    FForcarValor = false;
    FPermiteAlterarValorCloud = false;
}

void TnExpressoesField::SetPermiteAlterarValorCloud(bool Value) {
    FPermiteAlterarValorCloud = Value;
}

void TnExpressoesField::Assign(TPersistent* Source) {
    // The cast gives null for a null Source as well as for an object of another class, so both
    // leave this set as it was.
    const auto* const Origem = dynamic_cast<const TnExpressoesField*>(Source);
    if (Origem == nullptr) {
        return;
    }
    FExpressaoRequired = Origem->FExpressaoRequired;
    FExpressaoVisible = Origem->FExpressaoVisible;
    FExpressaoEnabled = Origem->FExpressaoEnabled;
    FExpressaoValue = Origem->FExpressaoValue;
    FExpressaoClear = Origem->FExpressaoClear;
    FExpressaoMask = Origem->FExpressaoMask;
    FForcarValor = Origem->FForcarValor;
    SetPermiteAlterarValorCloud(Origem->FPermiteAlterarValorCloud);
}

void TnExpressoesField::Clear() {
    SetExpressions(QString(), QString(), QString(), QString(), QString(), QString(), false, false);
}

void TnExpressoesField::SetExpressions(const QString& AExpressaoEnabled, const QString& AExpressaoVisible,
                                       const QString& AExpressaoRequired, const QString& AExpressaoValue,
                                       const QString& AExpressaoClear, const QString& AExpressaoMask,
                                       bool AForcarValor, bool APermiteAlterarValorCloud) {
    FExpressaoEnabled = AExpressaoEnabled;
    FExpressaoVisible = AExpressaoVisible;
    FExpressaoRequired = AExpressaoRequired;
    FExpressaoValue = AExpressaoValue;
    FExpressaoClear = AExpressaoClear;
    FExpressaoMask = AExpressaoMask;
    FForcarValor = AForcarValor;
    SetPermiteAlterarValorCloud(APermiteAlterarValorCloud);
}

nlohmann::ordered_json TnExpressoesField::GetAsDocVariant() const {
    // ordered_json keeps its keys in insertion order, where plain json would sort them by name, so
    // the order of the calls below is the order of the output.
    nlohmann::ordered_json Doc = nlohmann::ordered_json::object();
    const auto Texto = [&Doc](const char* Chave, const QString& Valor) {
        if (!Valor.isEmpty()) {
            Doc[Chave] = Valor.toStdString();
        }
    };
    Texto("ExpressaoEnabled", FExpressaoEnabled);
    Texto("ExpressaoVisible", FExpressaoVisible);
    Texto("ExpressaoRequired", FExpressaoRequired);
    Texto("ExpressaoValue", FExpressaoValue);
    Texto("ExpressaoClear", FExpressaoClear);
    Texto("ExpressaoMask", FExpressaoMask);
    // The flags are written even when false, so a cleared set still gives
    // {"ForcarValor":false,"PermiteAlterarValorCloud":false}, while an empty text leaves its key
    // out.
    Doc["ForcarValor"] = FForcarValor;
    Doc["PermiteAlterarValorCloud"] = FPermiteAlterarValorCloud;
    return Doc;
}
