/*
 * Supplies TnFDTable's class implementation and a constructor that forwards the owner.
 */
#include "data/datasets/nFDTable_U.h"

TARNEX_IMPLEMENT_CLASS(TnFDTable) {}

TnFDTable::TnFDTable(TComponent* AOwner) : TFDTable(AOwner) {}
