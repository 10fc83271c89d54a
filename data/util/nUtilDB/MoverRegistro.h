#pragma once
// The current record of a client dataset moved one position up or down by exchanging the values
// of its non-index fields with its neighbour's; the index fields (the order) stay in place.
//
//   nUtilDB::MoverRegistro("acima", CDS, "GRUPO", "");   // the record now stands one above
//
// Threads: main thread, like the dataset's controls.
#include <QString>

class TnClientDataSet;

namespace nUtilDB {

// ADirecao "acima" (any letter case) moves up, anything else down; the first record up or the
// last down changes nothing. With AGrupo (a field name, any letter case) the two records must
// hold the same value there, else "Não foi possível movimentar os registros, pois o valor do(a)
// "<display label>" não corresponde ao valor anterior." is raised with the cursor back on the
// record it started on. Afterwards the cursor is on the neighbour, which holds the moved values.
// Controls are disabled meanwhile and enabled again on every path. In the cloud run mode the
// dataset is first reloaded with the two records (TnLoadClientDataSetToMoveReg, keys from
// AChavePrimaria or the table module's own).
void MoverRegistro(const QString& ADirecao, TnClientDataSet* ACDS, const QString& AGrupo,
                   const QString& AChavePrimaria);

}  // namespace nUtilDB
