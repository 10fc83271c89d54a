#include "ui/nImage_U.h"

TARNEX_IMPLEMENT_CLASS(TnImage) {}
