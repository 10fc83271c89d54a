#pragma once
// Start-up and shutdown of the database utility unit, in core's utility-unit order: programs call
// InicializarUnidade after nUtil::InicializarUnidade and nData::Inicializar, and FinalizarUnidade
// before nUtil::FinalizarUnidade.
//
//   nUtilDB::TnUnidadeUtilDB Unidade;   // InicializarUnidade now, FinalizarUnidade on leaving
//
// The start-up fills core's hooks nUtil::GanchoExportarDataSetTexto and
// GanchoExportarDataSetDelimitado with the dataset exports (Exportar.h) and
// nUtil::GanchoPegarCampoChavePrimaria with PegarCampoChavePrimaria (Catalogo.h); the shutdown
// empties the first-key hook and leaves the exports.
namespace nUtilDB {

// Counted: only the first call acts, later ones only count.
void InicializarUnidade();
// Acts when the count returns to zero; nothing when it is already zero.
void FinalizarUnidade();
// The count of InicializarUnidade calls not yet finalised.
int ContagemInicializacao();

class TnUnidadeUtilDB {
public:
    TnUnidadeUtilDB() { InicializarUnidade(); }
    ~TnUnidadeUtilDB() { FinalizarUnidade(); }
    TnUnidadeUtilDB(const TnUnidadeUtilDB&) = delete;
    TnUnidadeUtilDB& operator=(const TnUnidadeUtilDB&) = delete;
};

}  // namespace nUtilDB
