#include "ui/nButton_U.h"

TARNEX_IMPLEMENT_CLASS(TnButton) {}
