#pragma once
// TnFraCtrlDBMemoAnnotation (ntcMemoAnnotation, data-bound): a memo frame with a "..." button
// that opens the browse form of a lookup table (a standard phrase, say). The picked record's
// last lookup key (its text) goes into the memo at the caret, replacing the selection, and its
// leading keys into the bound dataset's other key fields. The field's definition names the
// lookup: LinkLookupDataSetNome (the module "T" + name), LinkLookupKeyFields (the keys, the text
// last), LinkKeyFields (the bound fields matching them, the memo's own last) and
// LinkLookupMultiSelecao. The browse form lists only the rows of the current leading keys.
//
//   Def->SetLinkLookupDataSetNome("dmFrase");
//   Def->SetLinkLookupKeyFields("CODEMPRESA;CODIGO;TEXTO");
//   Def->SetLinkKeyFields("CODEMPRESA;CODFRASE;OBS");
//   Fra->nSpeedButton->Click();     // the browse form, modally
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "frames/nFraCtrlDB_U.h"

class TDataSet;
class TMemo;
class TnClientDataSet;
class TnFrmConsulta;
class TnSpeedButton;

// What both memo annotation frames share.
namespace nFraMemoAnnotation {
// The "..." button: bold, 19 by 19, right of the memo, clicking AoClicar.
TnSpeedButton* CriarBotao(TnFraControle* AFrame, const TNotifyEvent& AoClicar);
// The browse form shown modally with AMultiSelecao (its own given back afterwards, also when
// showing raises); True when it ended with OK. The selection is set only when it differs, as
// a browse form without multiple selection refuses the setting.
bool MostrarConsulta(TnFrmConsulta* AConsulta, bool AMultiSelecao);
// The browse form's module fetches on demand: its default filter goes to the server.
bool PorDemanda(TnFrmConsulta* AConsulta);
// Inserts ATexto at the memo's caret, replacing the selection.
void InserirNoCursor(TMemo* AMemo, const QString& ATexto);
// The names of a ";" list, trimmed.
QStringList Nomes(const QString& ALista);
// The browse form of a frame over its lookup dataset ADataSet: a new one of AClasse owned by
// the frame (bound, AAbrir: the dataset opened, configured), else the form of the dataset's table
// module; EnFraControle "falta a FConsultaClass" without either.
TnFrmConsulta* CriarConsulta(TnFraControle* AFrame, TClass AClasse, TDataSet* ADataSet, bool AAbrir);
// AConsulta, else a browse form made by CriarConsulta over ADataSet() (held as TrocarConsulta
// holds it); EnFraControle "falta a clientdataset" when ADataSet gives none.
TnFrmConsulta* ConsultaOuNova(TnFraControle* AFrame, TnFrmConsulta*& AConsulta, TClass AClasse,
                              const std::function<TDataSet*()>& ADataSet);
// AConsulta := AValue, a form the frame does not own held with a free notification.
void TrocarConsulta(TnFraControle* AFrame, TnFrmConsulta*& AConsulta, TnFrmConsulta* AValue);
}  // namespace nFraMemoAnnotation

class TnFraCtrlDBMemoAnnotation : public TnFraCtrlDBMemo {
    TARNEX_CLASS(TnFraCtrlDBMemoAnnotation, TnFraCtrlDBMemo)
public:
    explicit TnFraCtrlDBMemoAnnotation(TComponent* AOwner = nullptr);
    ~TnFraCtrlDBMemoAnnotation() override;

    // The lookup dataset: the one given; else, without a browse form given, the lookup dataset
    // of FieldLookup, else the client dataset of the module "T" + LinkLookupDataSetNome (made or
    // reused by name), opened; with only a browse form given, its dataset. Nil without any.
    TnClientDataSet* ClientDataSet();
    void SetClientDataSet(TnClientDataSet* Value);
    // The browse form: the one given; else one of ConsultaClass (owned by the frame) over the
    // lookup dataset, else the lookup module's own. EnFraControle "falta a clientdataset"
    // without lookup dataset, "falta a FConsultaClass" without class or record module.
    TnFrmConsulta* Consulta();
    void SetConsulta(TnFrmConsulta* Value);
    TClass ConsultaClass() const { return FConsultaClass; }
    void SetConsultaClass(TClass Value) { FConsultaClass = Value; }
    // A lookup field whose lookup dataset serves as lookup dataset.
    TField* FieldLookup() const { return FFieldLookup; }
    void SetFieldLookup(TField* Value);

    // The default filter of the current keys: "(NAME = literal)" for every non-null key field
    // but the last, joined by " and "; names alias-qualified when the browse form's module
    // fetches on demand (SQL literals then, filter literals otherwise).
    QString FiltroConsulta();
    // Focus, default filter, the browse form shown modally with the definition's multiple
    // selection, the picked record taken, the form back to its defaults; then the frame's form
    // runs its activation handling again.
    void nSpeedButtonClick(TObject* Sender);
    // The inherited; the "..." button right of the memo.
    void Alinhar(Integer ALabelWidth) override;

    TnSpeedButton* nSpeedButton = nullptr;

protected:
    void FrameResize() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // FKeyFields and FLookupKeyFields from the two datasets.
    void CriarListasCampos();
    void SetarFiltroConsulta();
    // With AOk, the picked record's keys into the writable key fields (the last as text at the
    // memo's caret); the browse form back to its defaults in every case.
    void RetornarConsulta(bool AOk);

    std::vector<TField*> FKeyFields;
    std::vector<TField*> FLookupKeyFields;
    TnFrmConsulta* FConsulta = nullptr;
    TClass FConsultaClass = nullptr;
    TnClientDataSet* FClientDataSet = nullptr;
    TField* FFieldLookup = nullptr;

private:
    // Alt+Down clicks "..." while it is enabled; the rest as in every frame.
    void nDBMemoKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};
