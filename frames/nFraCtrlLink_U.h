#pragma once
// Data-bound link frames: the code of a record of another table (a customer of an order) typed
// into a field of a record form. Leaving the edit checks the code against the lookup dataset,
// fetching it when it is not loaded, and offers to register a code that does not exist; "..."
// and Alt+Down search the table's browse form within the record's leading keys (the company of
// a company and code key); Alt+Up opens the record form of the referenced record.
//
//   Def->SetLinkLookupDataSetNome("dmCliente");   // lookup dataset and browse form
//   Def->SetLinkLookupCadastro("dmCadCliente");    // the registration form, "~" unavailable
//   Def->SetLinkKeyFields("CODEMP;CODCLI");        // bound keys, the frame's own last
//   Def->SetLinkLookupKeyFields("CODEMP;CODIGO");  // the lookup's keys, by position
//
// A definition naming LinkLookupDescFindField turns the edit into a quick search
// (TnBuscaRapidaLookup): typed text lists the matching records under the edit.
//
// Variants: TnFraCtrlLinkEdit (a description edit), TnFraCtrlLinkLookupComboBox (a lookup combo
// of the description) and TnFraCtrlLinkAnnotation (free text; a picked phrase is appended).
#include <QString>
#include <memory>
#include <vector>

#include "data/util/nFraControleIntf.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "ui/ILinkCadastro_U.h"

class TnBuscaRapidaLookup;
class TnClientDataSet;
class TnConfiBuscaRapida;
class TnDBEdit;
class TnDBLookupComboBox;
class TnFrmCadastro;
class TnFrmConsulta;
class TnSpeedButton;

class TnFraCtrlLink : public TnFraCtrlDBEdit, public ILinkCadastro, public InFraCtrlLink {
    TARNEX_CLASS(TnFraCtrlLink, TnFraCtrlDBEdit)
public:
    explicit TnFraCtrlLink(TComponent* AOwner = nullptr);
    ~TnFraCtrlLink() override;

    // The message of a registration form that is not available.
    static QString MensagemCadastroIndisponivel();

    // The description control of the variants; nil here. ControlValidoLookup raises
    // "ControlLookup é nil" without one.
    virtual TWinControl* GetControlLookup() const { return nullptr; }
    TWinControl* ControlLookup() const { return GetControlLookup(); }
    TWinControl* ControlValidoLookup() const;
    // The bound dataset's lookup field showing the description; FieldValidoLookup raises
    // "FieldLookup é nil" without one.
    virtual TField* GetFieldLookup() const { return FFieldLookup; }
    virtual void SetFieldLookup(TField* Value);
    TField* FieldLookup() const { return GetFieldLookup(); }
    TField* FieldValidoLookup() const;

    // The browse form's class; without one the lookup module's own form.
    TClass ConsultaClass() const { return FConsultaClass; }
    void SetConsultaClass(TClass Value) { FConsultaClass = Value; }
    // The lookup dataset: the one given; else (without a browse form given) the lookup dataset
    // of FieldLookup, else the main dataset of the module "T" + LinkLookupDataSetNome, opened.
    TnClientDataSet* ClientDataSet();
    void SetClientDataSet(TnClientDataSet* Value);
    // The browse form: the one given, one of ConsultaClass owned by the frame, else the lookup
    // module's form (forgotten when freed). "falta a clientdataset", "falta a FConsultaClass".
    TnFrmConsulta* Consulta();
    void SetConsulta(TnFrmConsulta* Value);
    // The registration form "T" + LinkLookupCadastro, made or reused by name; nil for "~". A
    // class that fails to be made marks the definition "~" (nil); "falta a LinkLookupCadastro"
    // for a form that is no record form.
    TnFrmCadastro* Cadastro();
    void SetCadastro(TnFrmCadastro* Value);
    // Wanted width of the variants' lookup control, through the connection's width step.
    Integer LookupInicialWidth() const { return FLookupInicialWidth; }
    void SetLookupInicialWidth(Integer Value);

    // The owner may change the browse form's default filter.
    TDepoisCriarFiltro DepoisCriarFiltro;
    // A code that is not found is accepted silently.
    bool PermitirRegNaoEncontrado = false;
    // ";" names of lookup fields a code unknown by key is searched by again (their values from
    // the frame's key fields of the same names).
    QString FieldsPesquisar;

    // The exit lookup (the edit's OnExit); then the outside exit handler.
    void nDBEditExit(TObject* Sender);
    // The browse form within the context keys, modally; the chosen record taken.
    void nSpeedButtonClick(TObject* Sender);
    // The record form of the referenced record, modally (Alt+Up).
    void AbrirCadastroLocalizarRegistro() override;
    // The browse form's default filter of the leading keys (fetching).
    void PrepararConsulta() override;
    TnClientDataSet* ConsultaDataSet() const override { return FClientDataSet; }
    // With AOk the chosen record's keys into the writable key fields (multi-selection: the
    // inclusion text); the browse form back to its defaults in every case.
    void OkConsulta(bool AOk) override;

    // The outside exit handler runs after the frame's own.
    void SetControlOnExit(const TNotifyEvent& Value) override { FControlOnExit = Value; }
    TNotifyEvent ControlOnExit() const override { return FControlOnExit; }
    // The inherited; the search button at the edit's right edge.
    void Alinhar(Integer ALabelWidth) override;
    // The inherited; the quick search made again when the definition names its find fields
    // ("Busca rápida: campos chave insuficientes para <field>" for too few LinkKeyFields).
    void Configurar() override;
    // Nil without LinkLookupDescFindField.
    TnBuscaRapidaLookup* BuscaRapida() const { return FBuscaRapida.get(); }
    TnConfiBuscaRapida* ConfiBuscaRapida() const { return FConfiBuscaRapida.get(); }

    TnSpeedButton* nSpeedButton = nullptr;

    // The bound and lookup key fields (built on first use).
    const std::vector<TField*>& KeyFields();
    const std::vector<TField*>& LookupKeyFields();
    // The key search on the lookup dataset, then the FieldsPesquisar search: true when found; W
    // the server condition of the keys ("T.CODEMP = 1 and T.CODIGO = 45"; empty without a code),
    // "(keys) or (other fields)" with FieldsPesquisar.
    bool BuscarChave(QString& W);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DoExit() override;
    void FrameResize() override;
    void CriarListasCampos();
    // The browse form shown with the definition's multi-selection, OkConsulta, the setting back.
    void MostrarConsulta();
    // The record of the registration form: when one key differs from the frame's, the key-change
    // question; "Sim" copies the keys (ANuloDifere: a null counts as different).
    void PerguntarTrocarChave(bool ANuloDifere);
    // The parent form activated again, the focus on the last key field's control.
    void VoltarAoForm();
    TDataSet* DataSetLookup();
    // The chosen record's lookup key values; the bound dataset in edit.
    QVariantList ValoresEscolhidos();

    std::vector<TField*> FKeyFields;
    std::vector<TField*> FLookupKeyFields;
    bool FListasCriadas = false;
    TField* FFieldLookup = nullptr;
    TnClientDataSet* FClientDataSet = nullptr;
    TnFrmConsulta* FConsulta = nullptr;
    TnFrmCadastro* FCadastro = nullptr;
    TClass FConsultaClass = nullptr;
    TNotifyEvent FControlOnExit;
    Integer FLookupInicialWidth = 0;
    bool FEmnDBEditExit = false;
    std::unique_ptr<TnConfiBuscaRapida> FConfiBuscaRapida;
    std::unique_ptr<TnBuscaRapidaLookup> FBuscaRapida;

private:
    // Alt+Down searches, Alt+Up opens the record form (the button enabled).
    void LinkKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // The typed code not found: the registration offered, or the error.
    void TratarNaoEncontrado(TObject* Sender);
    // The alternative search by FieldsPesquisar; the found record copied under the key.
    bool BuscarAlternativa(TnClientDataSet* D, QString& W);
};

// The code with its description beside it (ntcLinkEdit): a read-only-looking edit of the lookup
// field, no tab stop.
class TnFraCtrlLinkEdit : public TnFraCtrlLink {
    TARNEX_CLASS(TnFraCtrlLinkEdit, TnFraCtrlLink)
public:
    explicit TnFraCtrlLinkEdit(TComponent* AOwner = nullptr);
    void SetDataSource(TDataSource* Value) override;
    TWinControl* GetControlLookup() const override;
    TField* GetFieldLookup() const override;
    void SetFieldLookup(TField* Value) override;
    // The description's width: ColumnWidthOriginal (else DisplayWidth) + 1 characters, + 3
    // under 5.
    void Alinhar(Integer ALabelWidth) override;

    TnDBEdit* nDBEditLookup = nullptr;

protected:
    // "15 - ACME"; empty for an empty code.
    QString GetDisplayText() const override;
    void FrameResize() override;
};

// The code and a lookup combo of the description (ntcLinkLookupComboBox); the owner sets the
// lookup field. The combo is bound to the code (the lookup field's last key field) and lists the
// lookup dataset's result field, so a pick writes the code and the description follows.
class TnFraCtrlLinkLookupComboBox : public TnFraCtrlLink {
    TARNEX_CLASS(TnFraCtrlLinkLookupComboBox, TnFraCtrlLink)
public:
    explicit TnFraCtrlLinkLookupComboBox(TComponent* AOwner = nullptr);
    void SetDataSource(TDataSource* Value) override;
    TWinControl* GetControlLookup() const override;
    TField* GetFieldLookup() const override;
    void SetFieldLookup(TField* Value) override;
    // The combo's width from the lookup field's DisplayWidth (none without lookup field).
    void Alinhar(Integer ALabelWidth) override;

    TnDBLookupComboBox* nDBLookupComboBox = nullptr;

protected:
    void FrameResize() override;

private:
    TDataSource* FListSource = nullptr;
};

// A link over free text (ntcLinkAnnotation): any text is accepted; a record picked with the
// search button is appended to the text.
class TnFraCtrlLinkAnnotation : public TnFraCtrlLink {
    TARNEX_CLASS(TnFraCtrlLinkAnnotation, TnFraCtrlLink)
public:
    explicit TnFraCtrlLinkAnnotation(TComponent* AOwner = nullptr);
    void OkConsulta(bool AOk) override;

protected:
    QString GetDisplayText() const override;
};
