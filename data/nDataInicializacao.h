#pragma once
// Start-up of the data library. Programs (and the data test suite) call nData::Inicializar once
// before any dataset creates fields: it makes the typed fields of nClientDataSet_U the default
// field classes. Later calls do nothing; rtl::ResetDefaultFieldClasses undoes it (tests).
namespace nData {
void Inicializar();
}
