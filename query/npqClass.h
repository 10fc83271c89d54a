#pragma once
// The query model's class unit: page and label settings, display formats and program texts
// (npqClass/npqPage.h), tables and fields (npqClass/npqTables.h), joins (npqClass/npqJoins.h)
// the schema that holds them (npqClass/npqSchema.h), the data model (npqClass/npqModel.h),
// the parameter sets with their ini and ".npr" files (npqClass/npqParams.h), sort orders
// (npqClass/npqOrderBy.h), selections and their columns (npqClass/npqQuery.h) and the query
// definition (npqClass/npqPowerQuery.h), and filters with their SQL text (npqClass/npqFilter.h).
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqJoins.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqOrderBy.h"
#include "query/npqClass/npqPage.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqQuery.h"
#include "query/npqClass/npqSchema.h"
#include "query/npqClass/npqTables.h"
