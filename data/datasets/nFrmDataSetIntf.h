#pragma once
// What a table module asks of the form that shows its client dataset, and the form factory it
// makes that form through. data/ links no widgets: the form framework's data-bound form
// implements InFrmVisDataSet (its record form InFrmCadastro as well) and fills the hooks at start;
// a program without them has no forms for its table modules.
//
//   nFrmDataSetIntf::GanchoCriarFormDataSet.Definir(&CriarFormDataSet);   // the form framework
//   TComponent* Form = nFrmDataSetIntf::CriarFormDataSet(CDS, Acao, QString());
//   if (auto* F = dynamic_cast<InFrmVisDataSet*>(Form)) F->SetClientDataSet(CDS);
//
// Main thread only.
#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

#include "core/nUtil/Ganchos.h"
#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TClientDataSet;
class TComponent;
class TDataSource;
class TField;
class TnClientDataSet;

// The data-bound form (the form framework's TnFrmVisDataSet).
class InFrmVisDataSet {
public:
    virtual ~InFrmVisDataSet() = default;
    // The bound dataset; nil before the binding.
    virtual TnClientDataSet* GetClientDataSet() const = 0;
    // Binds the dataset: free notification, the data source's dataset, the form's dataset events.
    virtual void SetClientDataSet(TnClientDataSet* Value) = 0;
    // Lays out the form for its dataset.
    virtual void Configurar() = 0;
    virtual void SetHelpKeyword(const QString& Value) = 0;
    // The form's action list ("nActionList"); nil when none.
    virtual TComponent* nActionList() const = 0;
    // The actions of that list (components with a published "ShortCut" and "Enabled").
    virtual std::vector<TComponent*> Acoes() const { return {}; }
    // The form's data source (its state and data changes refresh the actions and the count).
    virtual TDataSource* nDatasource() const { return nullptr; }
    virtual void DataSourceStateChange(TObject* Sender) { (void)Sender; }
    virtual void DataSourceDataChange(TObject* Sender, TField* Field) {
        (void)Sender;
        (void)Field;
    }
    // Detail forms of a master/detail form.
    virtual Integer DetalheCount() const { return 0; }
    virtual TComponent* GetDetalhes(Integer Index) const {
        (void)Index;
        return nullptr;
    }
    // Fetches every row of each on-demand detail with the master filter / empties them.
    virtual void DetalheFetchTodos(const QString& AFiltro) { (void)AFiltro; }
    virtual void DetalheEmptyDataSetTodos() {}
    // The field of the focused control; nil when none.
    virtual TField* ActiveField() const { return nullptr; }
    virtual void SetOnChangeExpressions(const TNotifyEvent& Value) = 0;
    // Puts into the form's action list an action named ANome that runs AAcaoMestre (an action
    // of another form) with its shortcut (the UI's TnActionReplicada).
    virtual void CriarAcaoReplicada(TComponent* AAcaoMestre, const QString& ANome) {
        (void)AAcaoMestre;
        (void)ANome;
    }
};

// The record-editing form (the form framework's TnFrmCadastro).
class InFrmCadastro {
public:
    virtual ~InFrmCadastro() = default;
    // Its actions (components with a published "Enabled"); nil when absent.
    virtual TComponent* ActConsultar() const = 0;
    virtual TComponent* actDataSetPost() const = 0;
    virtual TComponent* actDataSetDelete() const = 0;
    virtual bool InsertProposital() const = 0;
    virtual bool EstaEmActionInsert() const = 0;
    virtual bool DMVirtual() const = 0;
    virtual bool NaoApplyUpdate() const = 0;
    virtual bool NaoApplyUpdateDelete() const = 0;
    // Asks before acting.
    virtual bool PodePerguntar() const = 0;
    // The flags the table module switches around a master post and a cascade delete.
    virtual void SetInsertProposital(bool Value) { (void)Value; }
    virtual void SetEstaEmActionInsert(bool Value) { (void)Value; }
    virtual void SetNaoApplyUpdateDelete(bool Value) { (void)Value; }
    // Asks before a delete; the dataset form switches it off while it deletes a detail's rows.
    virtual bool ConfirmaDelete() const { return true; }
    virtual void SetConfirmaDelete(bool Value) { (void)Value; }
    virtual void SetPodePerguntar(bool Value) { (void)Value; }
    // Runs one of its actions (actDataSetPost, actDataSetDelete) as a click would; nothing here.
    virtual void ExecutarAcao(TComponent* AAcao) { (void)AAcao; }
};

// The consultation form (the form framework's TnFrmConsulta and its grid form), as the table
// module's hand-off (TnDMClientDataSet::ShowCadCons) drives it.
class InFrmConsulta {
public:
    virtual ~InFrmConsulta() = default;
    // The default filter; _AFetch: on demand it is fetched at once.
    virtual void SetarFiltroPadrao(const QString& _AFiltro, bool _AFetch) = 0;
    // Back to the default order without filters.
    virtual void RetornarAoPadrao() = 0;
    virtual bool GetMultiSelecao() const = 0;
    // Raises on a form without multiple selection.
    virtual void SetMultiSelecao(bool Value) = 0;
    // The last field of _AFieldNames of the selected records as an inclusion text ("1..3;7"),
    // leaving out records whose index values _AClientDataSetIgnore holds.
    virtual QString MultiSelecaoValor(const QString& _AFieldNames, TClientDataSet* _AClientDataSetIgnore) = 0;
    // The values of every field of _AFieldNames, one list per selected record (the current one
    // when none is), leaving out the same records; empty here.
    virtual QList<QVariantList> MultiSelecaoRegistros(const QString& _AFieldNames,
                                                      TClientDataSet* _AClientDataSetIgnore) {
        (void)_AFieldNames;
        (void)_AClientDataSetIgnore;
        return {};
    }
    // The grid form, which offers multiple selection.
    virtual bool EhConsultaGrade() const { return false; }
    // An MDI child (or any form not of the normal kind) becomes a normal form, hidden, centred on
    // the main form: what a modal show needs.
    virtual void TornarFormNormal() = 0;
    // Shown modally; True when closed with OK.
    virtual bool MostrarModalConsulta() = 0;
};

namespace nFrmDataSetIntf {
// The form of a client dataset by its form type, for the action (not owned, may be nil), its
// name given the suffix; owned by the form framework. The dataset must have an owner.
using TCriarFormDataSet = TComponent*(TnClientDataSet* ADataSet, TComponent* AAction, const QString& ASufixo);
inline constinit nUtil::TGanchoRotina<TCriarFormDataSet> GanchoCriarFormDataSet;
// Puts the caret of the screen's focused edit box at the end of its text (the form framework
// fills it; nothing without it): a dataset put back into edit rewrites the box.
inline constinit nUtil::TGanchoRotina<void()> GanchoCursorNoFim;
// The screen's form of that component name; nil when absent.
inline constinit nUtil::TGanchoRotina<TComponent*(const QString& ANome)> GanchoAcharForm;
// The form framework's registry of form and module classes (case ignored); nil when absent.
inline constinit nUtil::TGanchoRotina<TClass(const QString& ANome)> GanchoAcharClasse;

// The form of a registered form or data-module class by its name ("TdmClienteCons": the module
// of that name and its form); nil when the class has none.
inline constinit nUtil::TGanchoRotina<TComponent*(const QString& AClasse)> GanchoCriarFormPorNome;

// The hook's form; without the hook "CriarFormPorNome: nenhuma fábrica de formulários instalada."
TComponent* CriarFormPorNome(const QString& AClasse);
// The hook's form; without the hook "CriarFormDataSet: nenhuma fábrica de formulários instalada."
TComponent* CriarFormDataSet(TnClientDataSet* ADataSet, TComponent* AAction, const QString& ASufixo);
// The hook's answer; nil without the hook.
TComponent* AcharForm(const QString& ANome);
// The hook's answer, else the class registered with the object model under that name; nil when
// neither knows it.
TClass AcharClasse(const QString& ANome);
}  // namespace nFrmDataSetIntf
