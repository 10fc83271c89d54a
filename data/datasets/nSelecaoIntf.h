#pragma once
// What the data layer asks of the user's selection (the selection module's component, built in
// datamodules/): table modules open, refresh and post through it, and read its parameters.
#include <QString>

class TDataSet;
class TParams;

class ISelecao {
public:
    // Adds the conditions of the selection parameters named in ASelecionar (";"-separated) and,
    // with AFixa, of the fixed and blocking filters to the dataset's SELECT, and gives the
    // dataset's parameters their values.
    virtual void Abrir(TDataSet* ADataSet, const QString& ASelecionar, const QString& AMasterSelecionar,
                       const QString& AIndexSelecionar, bool AFixa, bool ACriarTodosSelecionar) = 0;
    // Gives the dataset's parameters the values of the selection parameters named in ASelecionar.
    virtual void Atualizar(TDataSet* ADataSet, const QString& ASelecionar) = 0;
    // Raises EnDireitoUsuario when the dataset's current record lies outside the filters.
    virtual void ChecarInclusao(TDataSet* ADataSet) = 0;
    // The selection parameters (owned by the selection).
    virtual TParams* Params() const = 0;
    // Whether the blocking filter takes part besides the fixed one.
    virtual bool UsaFixaBloqueio() const = 0;
    virtual void SetUsaFixaBloqueio(bool Value) = 0;

protected:
    ~ISelecao() = default;
};
