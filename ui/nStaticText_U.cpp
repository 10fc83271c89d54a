#include "ui/nStaticText_U.h"

TARNEX_IMPLEMENT_CLASS(TnStaticText) {}
