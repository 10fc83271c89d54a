#pragma once
// Unbound link frames: the code of a record of another table typed into a stand-alone field (a
// parameter or filter value). The leading keys of a composite key (the company of a company and
// code key) come from the frames of the other key fields beside it. The frame knows its lookup
// dataset and the frames of its key fields. A definition naming LinkLookupDescFindField turns the
// edit into a quick search (TnBuscaRapidaLookup), the context keys from the key frames.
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
class TParams;
class TnBuscaRapidaLookup;
class TnConfiBuscaRapida;
class TnFrmCadastro;
class TnFrmConsulta;
class TnMaskEdit;
class TnSpeedButton;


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
    // The browse form C's default filter of the key frames' texts: a single value converted to
    // the key frame's type first (a text that is no value of it raises the conversion error),
    // then through a dataset parameter of the lookup field's name when there is one (ASalvar:
    // the parameters before), else "(T.NAME = literal)"; a list or range through the interval
    // builder. Without key frames, the checked selection items of the frame field's module
    // that LinkKeyFields names (any error there: no filter).
    QString MontarFiltro(TnFrmConsulta* C, TParams* ASalvar, bool& ASalvou) const;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    QString FiltroSelecao(TnFrmConsulta* C) const;

    TnFraControle* FFrame = nullptr;
    bool FConstruidas = false;
    bool FTemKeyFieldControls = false;
    std::vector<TnFraControle*> FKeyFieldControls;
    std::vector<TField*> FLookupKeyFields;
};

// After the frame built the filter of its lookup: the handler may change it.
using TDepoisCriarFiltro = TEvent<void(TObject* Frame, QString& Filtro)>;

class TnFraCtrlNDLink : public TnFraCtrlNDEdit, public InFraCtrlLink, public InFraCtrlNDLink {
    TARNEX_CLASS(TnFraCtrlNDLink, TnFraCtrlNDEdit)
public:
    explicit TnFraCtrlNDLink(TComponent* AOwner = nullptr);
    ~TnFraCtrlNDLink() override;

    TDepoisCriarFiltro DepoisCriarFiltro;
    // Leaving the code looks it up as a data-bound link frame does.
    bool UsarComoLinkDB = false;
    // The exit lookup also runs while this dataset edits or inserts (not owned; the owner keeps
    // it alive as long as the frame).
    TDataSet* DataSetUsarComoDB = nullptr;

    // The lookup dataset: the one given; else the definition's DataSetLookup; else the dataset
    // of the data module "T" + LinkLookupDataSetNome (a "module.dataset" name picks the dataset,
    // nClientDataSet otherwise), made or reused by name. None: EnFraControle "falta a
    // clientdataset". The frame hears when it goes and finds it again on the next call.
    TDataSet* ClientDataSet();
    void SetClientDataSet(TDataSet* Value);
    // The browse form: the one given, one of ConsultaClass owned by the frame over the lookup
    // dataset, else the lookup module's own ("falta a FConsultaClass" for a dataset of no table
    // module).
    TnFrmConsulta* Consulta();
    void SetConsulta(TnFrmConsulta* Value);
    TClass ConsultaClass() const { return FConsultaClass; }
    void SetConsultaClass(TClass Value) { FConsultaClass = Value; }

    // The lookup field made by Configurar from the link settings (owned when it has no owner).
    TField* FieldLookup() const { return FFieldLookup; }
    void SetFieldLookup(TField* Value);
    // "FieldLookup é nil" without one.
    TField* FieldValidoLookup() const;
    // The description control of the variants; nil here.
    virtual TWinControl* GetControlLookup() const { return nullptr; }
    TWinControl* ControlLookup() const { return GetControlLookup(); }
    Integer LookupInicialWidth() const { return FLookupInicialWidth; }
    void SetLookupInicialWidth(Integer Value);

    // The frames of the key fields (the definition's LinkKeyFields) among the frame's siblings,
    // each searched from this frame backwards, then forwards; nil when one has no frame (searched
    // again on the next call). Kept until LimparListasChaves or until one of them goes.
    const std::vector<TnFraControle*>* KeyFieldControls();
    // The lookup dataset's fields named in LinkLookupKeyFields, in order (an unknown name raises
    // the dataset's error); kept as the key frames are.
    const std::vector<TField*>& LookupKeyFields();
    void LimparListasChaves();

    // The inherited; the quick search made again when the definition names its find fields
    // ("Busca rápida: campos chave insuficientes para <field>" for too few LinkKeyFields); the
    // lookup field from the link settings (the one owned before freed), the definition's
    // DataSetLookup its lookup dataset, opened.
    void Configurar() override;
    // Nil without LinkLookupDescFindField.
    TnBuscaRapidaLookup* BuscaRapida() const { return FBuscaRapida.get(); }
    TnConfiBuscaRapida* ConfiBuscaRapida() const { return FConfiBuscaRapida.get(); }
    // The inherited; the search button 2 pixels after the edit.
    void Alinhar(Integer ALabelWidth) override;
    // Nothing for an empty text, a multi-select definition, missing key frames or no lookup
    // field; else the code is searched by its keys (fetched once when not loaded) and
    // EnFraControle "Registro não encontrado." raised, the focus in the frame, when missing. A
    // key text that is no value of its field's type raises the conversion error.
    void CheckLink() override;
    // The browse form within the key frames' texts (or the selection), modally; the chosen
    // record taken; the form, its multi-selection and the dataset's parameters back afterwards.
    void nSpeedButtonClick(TObject* Sender);
    // The record form of the referenced record, modally (Alt+Up, LinkDirecionaCadastro).
    void AbrirCadastroLocalizarRegistro();

    // The lookup dataset, opened when closed.
    void PrepararConsulta() override;
    // The lookup dataset when it is a client dataset of the framework; nil otherwise.
    TnClientDataSet* ConsultaDataSet() const override;
    // With AOk, the lookup dataset's current record: the key frames before the last one (unless
    // multi-select) take its leading keys, the frame its field of the frame field's KeyFields
    // when the dataset has one, else its last key (multi-selection: the inclusion text); then
    // the edit's OnChange.
    void OkConsulta(bool AOk) override;

    // The outside exit handler runs after the frame's own.
    void SetControlOnExit(const TNotifyEvent& Value) override { FControlOnExit = Value; }
    TNotifyEvent ControlOnExit() const override { return FControlOnExit; }

    TnSpeedButton* nSpeedButton = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void FrameResize() override;
    // The key search on D by the key frames' texts and ACodigo (ADigitos: only its digits for an
    // integer key); W the server condition of the keys. False without a code.
    bool BuscarCodigo(TDataSet* D, const QString& ACodigo, bool ADigitos, QString& W);
    // The key search, then one fetch with W (or a refresh) and the search again.
    bool BuscarComFetch(TDataSet* D, const QString& ACodigo, bool ADigitos);
    // The chosen record's text (multi-selection: the inclusion text) and the leading keys.
    QString TextoDaConsulta();

    std::unique_ptr<TnChavesLink> FChaves;
    TnFrmConsulta* FConsulta = nullptr;
    std::unique_ptr<TnConfiBuscaRapida> FConfiBuscaRapida;
    std::unique_ptr<TnBuscaRapidaLookup> FBuscaRapida;

private:
    // The exit lookup (the edit's exit), then the outside exit handler.
    void LinkExit(TObject* Sender);
    void TratarNaoEncontrado(TObject* Sender);
    // The registration form "T" + LinkLookupCadastro by name; "falta a LinkLookupCadastro".
    TnFrmCadastro* Cadastro();
    void SetCadastro(TnFrmCadastro* Value);
    // The registration form's record differs from the key frames: the key-change question.
    void PerguntarTrocarChave();
    void LinkKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    TDataSet* FClientDataSet = nullptr;
    TClass FConsultaClass = nullptr;
    TnFrmCadastro* FCadastro = nullptr;
    TField* FFieldLookup = nullptr;
    bool FFieldLookupCanFree = false;
    bool FEmnDBEditExit = false;
    TNotifyEvent FControlOnExit;
    Integer FLookupInicialWidth = 0;
};

// The link frame with a read-only description of the code (ntcLinkEdit): "Seleção Múltipla" for
// a list or range, "Valor não cadastrado" for an unknown code, "Valor composto não cadastrado"
// for an empty leading key.
class TnFraCtrlNDLinkEdit : public TnFraCtrlNDLink {
    TARNEX_CLASS(TnFraCtrlNDLinkEdit, TnFraCtrlNDLink)
public:
    explicit TnFraCtrlNDLinkEdit(TComponent* AOwner = nullptr);
    TWinControl* GetControlLookup() const override;
    // The inherited; the description 2 pixels after the search button, as wide as the lookup
    // field's DisplayWidth + 1 characters (+ 3 under 5).
    void Alinhar(Integer ALabelWidth) override;
    void Clear() override;
    // The description of the code as it stands now.
    QString Descricao();

    TnMaskEdit* nMaskEditLookup = nullptr;

protected:
    void SetFrameText(const QString& Value) override;
    // "7 - Centro"; empty for an empty code.
    QString GetDisplayText() const override;
    void FrameResize() override;
};

// Free text where a record picked with the search button is appended (ntcLinkAnnotation).
class TnFraCtrlNDLinkAnnotation : public TnFraCtrlNDLink {
    TARNEX_CLASS(TnFraCtrlNDLinkAnnotation, TnFraCtrlNDLink)
public:
    explicit TnFraCtrlNDLinkAnnotation(TComponent* AOwner = nullptr) : TnFraCtrlNDLink(AOwner) {}
    void OkConsulta(bool AOk) override;
};
