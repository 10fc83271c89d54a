// The virtual operations concrete tables override, with their base answers. The events and rights
// checks, the field states and expressions, the fetching and the applying fill several of them.
#include "data/datasets/nDMClientDataSet_U.h"

#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB/Codigos.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"

namespace {
TnFieldDefinicao* DefinicaoDe(TField* AField) {
    return AField != nullptr ? nClientDataSet_U::DefinicaoDe(AField) : nullptr;
}
}  // namespace

QString TnDMClientDataSet::PegarMasterFields() {
    return nClientDataSet != nullptr ? nClientDataSet->MasterFields() : QString();
}

void TnDMClientDataSet::AntesSetarFiltroConsulta(TComponent*, QString&) {}

void TnDMClientDataSet::SetImportacao(bool Value) {
    FImportacao = Value;
}

void TnDMClientDataSet::SetIgnorarLookup(bool Value) {
    FIgnorarLookup = Value;
}

// ---- Field states ------------------------------------------------------------------------------

TComponent* TnDMClientDataSet::EdFindFieldControl(const QString& _AFieldName) {
    return EdFindFieldControl(nClientDataSetFindField(_AFieldName));
}

TComponent* TnDMClientDataSet::EdFindFieldControl(TField* _AField) {
    TnFieldDefinicao* Def = DefinicaoDe(_AField);
    return Def != nullptr ? Def->Control() : nullptr;
}

TCollectionItem* TnDMClientDataSet::EdFindFieldColumn(const QString& _AFieldName) {
    return EdFindFieldColumn(nClientDataSetFindField(_AFieldName));
}

TCollectionItem* TnDMClientDataSet::EdFindFieldColumn(TField* _AField) {
    TnFieldDefinicao* Def = DefinicaoDe(_AField);
    return Def != nullptr ? Def->Column() : nullptr;
}

QVariant TnDMClientDataSet::EdFindValueDataSetLookup(const QString&, const QString&) {
    return rtl::Null();
}

bool TnDMClientDataSet::EdEnabledField(const QString&) { return false; }
bool TnDMClientDataSet::EdEnabledField(TField*) { return false; }
bool TnDMClientDataSet::EdEnabledField(const QString&, bool _AValue) { return _AValue; }
bool TnDMClientDataSet::EdEnabledField(TField*, bool _AValue) { return _AValue; }
bool TnDMClientDataSet::EdEnabledFields(bool _AEnabled) { return _AEnabled; }
void TnDMClientDataSet::EdEnabledFieldColor(TField*, bool) {}
bool TnDMClientDataSet::EdVisibleField(const QString&) { return false; }
bool TnDMClientDataSet::EdVisibleField(TField*) { return false; }
bool TnDMClientDataSet::EdVisibleField(const QString&, bool _AValue) { return _AValue; }
bool TnDMClientDataSet::EdVisibleField(TField*, bool _AValue) { return _AValue; }
bool TnDMClientDataSet::EdFocusedField(const QString&) { return false; }
bool TnDMClientDataSet::EdFocusedField(TField*) { return false; }
bool TnDMClientDataSet::EdFocusedField(const QString&, bool) { return false; }
bool TnDMClientDataSet::EdFocusedField(TField*, bool) { return false; }
bool TnDMClientDataSet::EdReadOnlyField(const QString&) { return false; }
bool TnDMClientDataSet::EdReadOnlyField(TField*) { return false; }
bool TnDMClientDataSet::EdReadOnlyField(const QString&, bool) { return false; }
bool TnDMClientDataSet::EdReadOnlyField(TField*, bool) { return false; }
bool TnDMClientDataSet::EdRequiredField(TField*) { return false; }
bool TnDMClientDataSet::EdRequiredField(TField*, bool _AValue) { return _AValue; }
bool TnDMClientDataSet::EdVisibleDetalhe(const QString&) { return false; }
bool TnDMClientDataSet::EdVisibleDetalhe(const QString&, bool _AValue) { return _AValue; }
void TnDMClientDataSet::EdClearField(TField*, bool) {}
bool TnDMClientDataSet::EdTabStopField(TField*, bool) { return false; }
void TnDMClientDataSet::SelecionarConteudo(TField*) {}
void TnDMClientDataSet::SelecionarProximoControl(TField*) {}
void TnDMClientDataSet::ConfigurarActionForm(const QList<TnActBtnForm>&, bool) {}
void TnDMClientDataSet::DoOnChangeExpression(TObject*) {}

// ---- Table and field set-up --------------------------------------------------------------------

void TnDMClientDataSet::ConfigurarTabela(TObject*) {}

void TnDMClientDataSet::ConfigurarAutoValor(TObject*) {}
void TnDMClientDataSet::ConfigurarAutoRequerido(TObject*) {}
void TnDMClientDataSet::ConfigurarAutoFormato(TObject*) {}

QString TnDMClientDataSet::ChavePrimaria() const {
    return QStringLiteral("~");
}

QString TnDMClientDataSet::CamposPesquisaChave() const {
    return QStringLiteral("~");
}


QString TnDMClientDataSet::PegarFieldAtivo() {
    return QString();
}


bool TnDMClientDataSet::PodeAlterarEnabled(TField*) {
    return true;
}

bool TnDMClientDataSet::ValidarImportacao(TObject*) {
    return true;
}

void TnDMClientDataSet::DepoisImportar(TObject*) {}

// ---- Synchronisation, filters and lookups ------------------------------------------------------

void TnDMClientDataSet::SincroCopiarDados(TDataSet*) {}
void TnDMClientDataSet::SincroInserirOuAlterar(TDataSet*) {}
void TnDMClientDataSet::SincroDeletar(const QString&, const QVariant&) {}
void TnDMClientDataSet::AtualizaDmMaster() {}
void TnDMClientDataSet::DepoisSincronizar() {}

bool TnDMClientDataSet::DoMontarFiltro(TObject*, const QString&, QString&, bool) {
    return true;
}

TDataSet* TnDMClientDataSet::PegarLookupDataSet(TField* _AFieldName) {
    TnFieldDefinicao* Def = DefinicaoDe(_AFieldName);
    return Def != nullptr ? Def->DataSetLookup() : nullptr;
}

void TnDMClientDataSet::AtualizarDCLookup() {}

void TnDMClientDataSet::LimparChaveConfig() {
    FChaveConfig.clear();
}

void TnDMClientDataSet::DepoisInserirLinkNaoEncontrado(TComponent*, TComponent*) {}

// ---- Keys and content --------------------------------------------------------------------------

Int64 TnDMClientDataSet::PegarAutoIncMaximo(TField* _AField) {
    return nUtilDB::PegarValorMaximoCampo(_AField);
}

QVariant TnDMClientDataSet::PegarJsonConfigExtra() {
    return rtl::Null();
}

QVariant TnDMClientDataSet::PegarJsonConteudo() {
    return rtl::Null();
}

bool TnDMClientDataSet::BuscarRegistro(const QVariant&) {
    return false;
}
