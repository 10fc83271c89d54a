#pragma once
// Start-up of the data-modules library. Programs (and the test suites that use the data layer's
// filter builders) call nDataModules::Inicializar once at start: it fills the data layer's
// interval-text hooks (data/util/nUtilDB/Inclusao.h) with nUtilInclusao's routines, core's
// dataset-export hooks with nUtilDB's exports, and the field definitions' grid-column hook with
// the data grid's column lookup, and the connection module's default-cursor hook with the
// screen's. Later calls do nothing.
namespace nDataModules {
void Inicializar();
}
