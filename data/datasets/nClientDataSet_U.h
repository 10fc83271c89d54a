#pragma once
// The client-dataset unit: field definitions (FieldDefinicao.h), the typed field classes and
// their registration (Campos.h), the client dataset (ClientDataSet.h), the memory table
// (ClientDataSetMem.h); styles are in nClientDatasetStyles_U.h.
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSet.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "data/datasets/nClientDatasetStyles_U.h"
