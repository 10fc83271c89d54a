#pragma once
// A record form as the table module sees it (the form framework's data form and record form),
// for tests that put real frames, grids and pages on it: its dataset, action list, data source
// and detail forms are plain members. The one test file of a program that includes it adds
// TARNEX_IMPLEMENT_CLASS(formteste::TfrmDados) {}.
#include <QStringList>
#include <vector>

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/util/nFraControleIntf.h"
#include "ui/nFrm_U.h"

namespace formteste {

class TfrmDados : public TnFrm, public InFrmVisDataSet, public InFrmCadastro {
    TARNEX_CLASS(TfrmDados, TnFrm)
public:
    using TnFrm::TnFrm;
    TnClientDataSet* GetClientDataSet() const override { return CDS; }
    void SetClientDataSet(TnClientDataSet* Value) override { CDS = Value; }
    void Configurar() override {}
    void SetHelpKeyword(const QString&) override {}
    TComponent* nActionList() const override { return Lista; }
    TDataSource* nDatasource() const override { return Fonte; }
    void SetOnChangeExpressions(const TNotifyEvent&) override {}
    Integer DetalheCount() const override { return static_cast<Integer>(Detalhes.size()); }
    TComponent* GetDetalhes(Integer Index) const override { return Detalhes[Index]; }
    // Records the master filters it is asked to fetch the details with.
    void DetalheFetchTodos(const QString& AFiltro) override { FiltrosDetalhes << AFiltro; }
    // The field whose frame has the focus.
    TField* ActiveField() const override {
        for (Integer I = 0; CDS != nullptr && I < CDS->FieldCount(); ++I) {
            TField* F = CDS->Fields()->Fields(I);
            TnFieldDefinicao* D = nClientDataSet_U::DefinicaoDe(F);
            if (auto* Fra = D != nullptr ? dynamic_cast<InFraControle*>(D->Control()) : nullptr;
                Fra != nullptr && Fra->Focado()) {
                return F;
            }
        }
        return nullptr;
    }
    TComponent* ActConsultar() const override { return Acao("ActConsultar"); }
    TComponent* actDataSetPost() const override { return Acao("actDataSetPost"); }
    TComponent* actDataSetDelete() const override { return Acao("actDataSetDelete"); }
    bool InsertProposital() const override { return false; }
    bool EstaEmActionInsert() const override { return false; }
    bool DMVirtual() const override { return false; }
    bool NaoApplyUpdate() const override { return false; }
    bool NaoApplyUpdateDelete() const override { return false; }
    bool PodePerguntar() const override { return false; }
    // The action of that name of the list; nil without list or action.
    TComponent* Acao(const char* Nome) const {
        return Lista != nullptr ? Lista->FindComponent(QLatin1String(Nome)) : nullptr;
    }

    TComponent* Lista = nullptr;
    TnClientDataSet* CDS = nullptr;
    TDataSource* Fonte = nullptr;
    std::vector<TComponent*> Detalhes;
    QStringList FiltrosDetalhes;
};
}  // namespace formteste
