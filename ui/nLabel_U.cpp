#include "ui/nLabel_U.h"

TARNEX_IMPLEMENT_CLASS(TnLabel) {}
