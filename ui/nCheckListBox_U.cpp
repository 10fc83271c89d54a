/*
 * Answers each resize request with the stored flag, leaving the proposed sizes untouched.
 */
#include "ui/nCheckListBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnCheckListBox) {}

bool TnCheckListBox::CanResize(Integer&, Integer&) {
    return FPodeResize;
}
