#pragma once
// TnDataSetHelper: operations on "a dataset" that test its class at run time and forward to the
// system's client dataset (TnClientDataSet); any other class gets a neutral answer (0, no object,
// false) or nothing happens.
//
//   for (Integer I = 0; I < TnDataSetHelper::GetIndexFieldCount(DS); ++I)
//       Nomes << TnDataSetHelper::GetIndexField(DS, I)->FieldName();
#include "platform/rtl/Types.h"

class TDataSet;
class TField;

namespace TnDataSetHelper {

Integer GetIndexFieldCount(TDataSet* DataSet);
// nullptr for another class.
TField* GetIndexField(TDataSet* DataSet, Integer Index);
void SetKey(TDataSet* DataSet);
bool GotoKey(TDataSet* DataSet);

}  // namespace TnDataSetHelper
