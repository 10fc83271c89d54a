#pragma once
// The expression set of a field definition, report parameter or action: six expression texts of
// the field-expression language (nFieldExpressions_U) and two flags. A passive value: it stores,
// copies, clears and serialises; its users evaluate the texts.
//
//   TnExpressoesField E;
//   E.SetExpressions("", "", "", "IF(VAZIO(X), 0, 1)", "", "", false, false);
//   E.GetAsDocVariant().dump();   // {"ExpressaoValue":"IF(VAZIO(X), 0, 1)","ForcarValor":false,...}
#include <QString>
#include <nlohmann/json_fwd.hpp>

#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"

class TDataSet;

class TnExpressoesField : public TPersistent {
    TARNEX_CLASS(TnExpressoesField, TPersistent)
public:
    TnExpressoesField();

    QString ExpressaoEnabled() const { return FExpressaoEnabled; }
    void SetExpressaoEnabled(const QString& Value) { FExpressaoEnabled = Value; }
    QString ExpressaoVisible() const { return FExpressaoVisible; }
    void SetExpressaoVisible(const QString& Value) { FExpressaoVisible = Value; }
    QString ExpressaoRequired() const { return FExpressaoRequired; }
    void SetExpressaoRequired(const QString& Value) { FExpressaoRequired = Value; }
    QString ExpressaoValue() const { return FExpressaoValue; }
    void SetExpressaoValue(const QString& Value) { FExpressaoValue = Value; }
    QString ExpressaoClear() const { return FExpressaoClear; }
    void SetExpressaoClear(const QString& Value) { FExpressaoClear = Value; }
    QString ExpressaoMask() const { return FExpressaoMask; }
    void SetExpressaoMask(const QString& Value) { FExpressaoMask = Value; }
    bool ForcarValor() const { return FForcarValor; }
    void SetForcarValor(bool Value) { FForcarValor = Value; }
    bool PermiteAlterarValorCloud() const { return FPermiteAlterarValorCloud; }
    void SetPermiteAlterarValorCloud(bool Value);

    // Not owned; published only in TnExpressoes.
    TDataSet* Dataset() const { return FDataset; }
    void SetDataset(TDataSet* Value) { FDataset = Value; }

    // The component the set belongs to (not owned).
    TComponent* Owner = nullptr;

    // From another TnExpressoesField: the six texts and both flags (not Dataset, not Owner).
    // Any other source is ignored.
    void Assign(TPersistent* Source) override;
    // Empties the texts and clears the flags; Dataset and Owner stay.
    void Clear();
    void SetExpressions(const QString& AExpressaoEnabled, const QString& AExpressaoVisible,
                        const QString& AExpressaoRequired, const QString& AExpressaoValue,
                        const QString& AExpressaoClear, const QString& AExpressaoMask, bool AForcarValor,
                        bool APermiteAlterarValorCloud);
    // The non-empty texts in published order, then ForcarValor and PermiteAlterarValorCloud.
    nlohmann::ordered_json GetAsDocVariant() const;

private:
    QString FExpressaoRequired;
    QString FExpressaoVisible;
    QString FExpressaoEnabled;
    QString FExpressaoValue;
    QString FExpressaoClear;
    QString FExpressaoMask;
    TDataSet* FDataset = nullptr;
    bool FForcarValor = false;
    bool FPermiteAlterarValorCloud = false;
};

// The set of an action: also publishes Dataset.
class TnExpressoes : public TnExpressoesField {
    TARNEX_CLASS(TnExpressoes, TnExpressoesField)
public:
    TnExpressoes() = default;
};
