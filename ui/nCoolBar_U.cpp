#include "ui/nCoolBar_U.h"

TARNEX_IMPLEMENT_CLASS(TnCoolBar) {}

