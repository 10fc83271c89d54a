#pragma once
// Unbound link frames: the code of a record of another table typed into a stand-alone field (a
// parameter or filter value). The leading keys of a composite key (the company of a company and
// code key) come from the frames of the other key fields beside it. The frame knows its lookup
// dataset and the frames of its key fields; the search form and the description of the code
// are not part of it yet.
//
//   auto* Fra = new TnFraCtrlNDLinkEdit(Form);              // ntcLinkEdit
//   Fra->DepoisCriarFiltro = [](TObject*, QString& F) { F += " and ATIVO = 'S'"; };
//   TDataSet* Clientes = Fra->ClientDataSet();              // dmCliente's nClientDataSet
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB_Fields.h"
#include "frames/nFraControle_U.h"
#include "platform/classes/Events.h"

class TDataSet;


// The frames of the key fields a frame's definition names (LinkKeyFields) among the frame's
// siblings, and the lookup dataset's fields they match (LinkLookupKeyFields): what the link and
// the memo annotation frames share. The frames are held with free notifications; when one goes
// the lists are dropped, and a search that missed a frame is made again on the next build.
class TnChavesLink : public TComponent {
    TARNEX_CLASS(TnChavesLink, TComponent)
public:
    explicit TnChavesLink(TnFraControle* AFrame = nullptr);
    ~TnChavesLink() override;
    // Builds the lists unless built; ADataSet is asked only when the definition names lookup
    // keys (an unknown name raises the dataset's error).
    void Construir(const std::function<TDataSet*()>& ADataSet);
    // Nil when a key field has no frame.
    const std::vector<TnFraControle*>* KeyFieldControls() const {
        return FTemKeyFieldControls ? &FKeyFieldControls : nullptr;
    }
    const std::vector<TField*>& LookupKeyFields() const { return FLookupKeyFields; }
    void Limpar();
    // The key frames before the last lookup key (not the frame itself nor a multiple-selection
    // frame) take the texts of the lookup record's leading keys.
    void PreencherChaves() const;
    // The text the lookup record gives the frame: ADataSet's field named by the frame field's
    // KeyFields when it has one, else the last lookup key. "LinkLookupKeyFields esta nulo"
    // without lookup keys.
    QString TextoEscolhido(TDataSet* ADataSet) const;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TnFraControle* FFrame = nullptr;
    bool FConstruidas = false;
    bool FTemKeyFieldControls = false;
    std::vector<TnFraControle*> FKeyFieldControls;
    std::vector<TField*> FLookupKeyFields;
};

// After the frame built the filter of its lookup: the handler may change it.
using TDepoisCriarFiltro = TEvent<void(TObject* Frame, QString& Filtro)>;

class TnFraCtrlNDLink : public TnFraCtrlNDEdit, public InFraCtrlLink {
    TARNEX_CLASS(TnFraCtrlNDLink, TnFraCtrlNDEdit)
public:
    explicit TnFraCtrlNDLink(TComponent* AOwner = nullptr);
    ~TnFraCtrlNDLink() override;

    TDepoisCriarFiltro DepoisCriarFiltro;

    // The lookup dataset: the one given; else the definition's DataSetLookup; else the dataset
    // of the data module "T" + LinkLookupDataSetNome (a "module.dataset" name picks the dataset,
    // nClientDataSet otherwise), made or reused by name. None: EnFraControle "falta a
    // clientdataset". The frame hears when it goes and finds it again on the next call.
    TDataSet* ClientDataSet();
    void SetClientDataSet(TDataSet* Value);

    // The frames of the key fields (the definition's LinkKeyFields) among the frame's siblings,
    // each searched from this frame backwards, then forwards; nil when one has no frame (searched
    // again on the next call). Kept until LimparListasChaves or until one of them goes.
    const std::vector<TnFraControle*>* KeyFieldControls();
    // The lookup dataset's fields named in LinkLookupKeyFields, in order (an unknown name raises
    // the dataset's error); kept as the key frames are.
    const std::vector<TField*>& LookupKeyFields();
    void LimparListasChaves();

    // The lookup dataset, opened when closed.
    void PrepararConsulta() override;
    // The lookup dataset when it is a client dataset of the framework; nil otherwise.
    TnClientDataSet* ConsultaDataSet() const override;
    // With AOk, the lookup dataset's current record: the key frames before the last one (unless
    // multi-select) take its leading keys, the frame its field of the frame field's KeyFields
    // when the dataset has one, else its last key; then the edit's OnChange.
    void OkConsulta(bool AOk) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDataSet* FClientDataSet = nullptr;
    std::unique_ptr<TnChavesLink> FChaves;
};

// The link frame with a description of the code (ntcLinkEdit); the description comes with the
// frame's search.
class TnFraCtrlNDLinkEdit : public TnFraCtrlNDLink {
    TARNEX_CLASS(TnFraCtrlNDLinkEdit, TnFraCtrlNDLink)
public:
    explicit TnFraCtrlNDLinkEdit(TComponent* AOwner = nullptr) : TnFraCtrlNDLink(AOwner) {}
};
