#pragma once
// Start-up of the data library. Programs (and the data test suite) call nData::Inicializar once
// before any dataset creates fields: it makes the typed fields of nClientDataSet_U the default
// field classes and gives core's exception-report hooks the data library's report
// (nUtilException::InstalarGanchos) and the file utilities' zip routine nUtilZip::CompactarStream
// (nUtilArquivo::CompactarStreamProc). Later calls do nothing; rtl::ResetDefaultFieldClasses and
// nUtilException::RemoverGanchos undo it (tests).
namespace nData {
void Inicializar();
}
