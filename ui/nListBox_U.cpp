#include "ui/nListBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnListBox) {}
