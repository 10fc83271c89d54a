#include "ui/nSpinEdit_U.h"

TARNEX_IMPLEMENT_CLASS(TnSpinEdit) {}
