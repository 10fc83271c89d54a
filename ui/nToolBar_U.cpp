#include "ui/nToolBar_U.h"

TARNEX_IMPLEMENT_CLASS(TnToolBar) {}
