#pragma once
// A data model of clients (CLI) and orders (PED) for definitions and their selections, and a
// hook that answers the list dialog.
#include <QString>
#include <QStringList>
#include <memory>

#include "query/npqClass.h"
#include "query/npqClass/npqParamsModulo.h"
#include "tests/query/SchemaFixture.h"

// Tables CLI (Codigo, Nome "Razão" with mask "!", UF with three choices, Calc not persistent)
// and PED (CodEmp, CodCli, Numero).
std::unique_ptr<TnpqModel> MakeClientModel();

// While it lives, list dialogs are answered without being shown: their captions and lines are
// kept, and Choice is picked (-1 cancels). Message dialogs are recorded as by TDialogRecorder.
class TListAnswer {
public:
    explicit TListAnswer(Integer Choice);
    ~TListAnswer();
    TListAnswer(const TListAnswer&) = delete;
    TListAnswer& operator=(const TListAnswer&) = delete;

    QStringList Captions;
    QStringList Lines;
    QStringList Messages;

private:
    Integer FChoice;
};

// A definition on the client model with one selection "Step_1" holding table CLI as "Cli".
struct TClientDefinition {
    std::unique_ptr<TnpqModel> Model = MakeClientModel();
    TnpqPowerQuery Def;
    TnpqQuery* Q = nullptr;

    TClientDefinition();
};

// A parameter module as the runners make them: the class name is the section of its set.
class TTesteModuloParams : public TComponent, public InpqModuloParams {
    TARNEX_CLASS(TTesteModuloParams, TComponent)
public:
    explicit TTesteModuloParams(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    bool NaoGravarIniParams() const override { return NaoGravar; }
    void SetNaoGravarIniParams(bool Value) override { NaoGravar = Value; }
    bool NaoGravar = false;
};
