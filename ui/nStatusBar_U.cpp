#include "ui/nStatusBar_U.h"

TARNEX_IMPLEMENT_CLASS(TnStatusBar) {}
