// The virtual operations concrete tables override, with their base answers. The events and rights
// checks, the field states and expressions, the fetching and the applying fill several of them.
#include "data/datasets/nDMClientDataSet_U.h"

#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB/Codigos.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"

// Empty while the module has no client dataset.
QString TnDMClientDataSet::PegarMasterFields() {
    return nClientDataSet != nullptr ? nClientDataSet->MasterFields() : QString();
}

// Called by ShowCadCons just before the consultation form receives the filter; an override changes
// the text through the reference.
void TnDMClientDataSet::AntesSetarFiltroConsulta(TComponent*, QString&) {}

// While set, the handlers skip the notices before a post and the blob paging at the open, and a
// cancelled insert leaves the state of its automatic number alone.
void TnDMClientDataSet::SetImportacao(bool Value) {
    FImportacao = Value;
}

// Read during the preparation of the first open, so a change after that preparation has no effect
// on the lookup fields.
void TnDMClientDataSet::SetIgnorarLookup(bool Value) {
    FIgnorarLookup = Value;
}

// ---- Table and field set-up --------------------------------------------------------------------

void TnDMClientDataSet::ConfigurarTabela(TObject*) {}

// ValidarDado calls these three before each check of a row in edition, so an override must bear
// being run repeatedly on the same row.
void TnDMClientDataSet::ConfigurarAutoValor(TObject*) {}
void TnDMClientDataSet::ConfigurarAutoRequerido(TObject*) {}
void TnDMClientDataSet::ConfigurarAutoFormato(TObject*) {}

// ShowCadCons compares with exactly this text and then works with the index fields instead of a
// key.
QString TnDMClientDataSet::ChavePrimaria() const {
    return QStringLiteral("~");
}

QString TnDMClientDataSet::CamposPesquisaChave() const {
    return QStringLiteral("~");
}


// With no field named, ChecarRegistroAtivo treats each record as active.
QString TnDMClientDataSet::PegarFieldAtivo() {
    return QString();
}


bool TnDMClientDataSet::ValidarImportacao(TObject*) {
    return true;
}

void TnDMClientDataSet::DepoisImportar(TObject*) {}

// ---- Synchronisation, filters and lookups ------------------------------------------------------

void TnDMClientDataSet::AtualizaDmMaster() {}
void TnDMClientDataSet::DepoisSincronizar() {}

// Accepts with the filter text left as it came.
bool TnDMClientDataSet::DoMontarFiltro(TObject*, const QString&, QString&, bool) {
    return true;
}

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

// The base searches nowhere and answers not found.
bool TnDMClientDataSet::BuscarRegistro(const QVariant&) {
    return false;
}
