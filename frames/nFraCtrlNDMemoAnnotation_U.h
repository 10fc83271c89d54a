#pragma once
// TnFraCtrlNDMemoAnnotation (ntcMemoAnnotation, unbound; parameter screens): a memo frame with a
// "..." button that opens the browse form "T" + LinkLookupDataSetNome. The texts of the sibling
// frames of LinkKeyFields filter it (a single value through a dataset parameter of the lookup
// field's name when there is one; a ";" list or a ".." range through the interval builder);
// without siblings the checked selection items of the field's module do. The picked record's
// leading keys go back into the siblings that take one value, and its text (the lookup's field
// of the frame field's KeyFields, else its last key) in at the memo's caret.
//
//   Fra->nSpeedButton->Click();     // the browse form, modally
#include <QString>
#include <memory>

#include "frames/nFraControle_U.h"

class TDataSet;
class TnChavesLink;
class TnFrmConsulta;
class TnSpeedButton;

class TnFraCtrlNDMemoAnnotation : public TnFraCtrlNDMemo {
    TARNEX_CLASS(TnFraCtrlNDMemoAnnotation, TnFraCtrlNDMemo)
public:
    explicit TnFraCtrlNDMemoAnnotation(TComponent* AOwner = nullptr);
    ~TnFraCtrlNDMemoAnnotation() override;

    TClass ConsultaClass() const { return FConsultaClass; }
    void SetConsultaClass(TClass Value) { FConsultaClass = Value; }
    // The lookup dataset: the one given, else the browse form's; else the browse form is made
    // by name ("T" + LinkLookupDataSetNome; under a main-menu form the action "actT" + name must
    // pass the selection check, or the command stops with EAbort) and its dataset taken.
    // EnFraControle "falta a clientdataset" when no form comes.
    TDataSet* ClientDataSet();
    void SetClientDataSet(TDataSet* Value);
    // The browse form: the one given; else one of ConsultaClass over the lookup dataset (owned
    // by the frame), else the lookup module's ("falta a FConsultaClass" for a dataset of no
    // record module); without lookup dataset the form made by name.
    TnFrmConsulta* Consulta();
    void SetConsulta(TnFrmConsulta* Value);
    // Not set by this system; a field the frame owns is freed when replaced.
    TField* FieldLookup() const { return FFieldLookup; }
    void SetFieldLookup(TField* Value);

    // The browse form's default filter of the sibling texts (or of the selection items), the
    // dataset parameters of the lookup fields set meanwhile (ASalvar: their values before).
    // A single value is converted to the sibling's type first: a text that is no value of it
    // raises the conversion error.
    QString MontarFiltro(class TParams* ASalvar, bool& ASalvou);
    void nSpeedButtonClick(TObject* Sender);

    TnSpeedButton* nSpeedButton = nullptr;

protected:
    void FrameResize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CriarListasCampos();
    // With AOk, the sibling keys and the text of the picked record.
    void RetornarConsulta(bool AOk);

    std::unique_ptr<TnChavesLink> FChaves;
    bool FFieldLookupCanFree = false;
    TField* FFieldLookup = nullptr;
    TClass FConsultaClass = nullptr;
    TDataSet* FClientDataSet = nullptr;
    TnFrmConsulta* FConsulta = nullptr;

private:
    // The form by name, the action's selection checked first.
    TnFrmConsulta* CriarConsultaPorNome();
    void nMemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};
