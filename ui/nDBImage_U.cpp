/*
 * Intercepts Shift+Backspace and passes other keys to the base; the field is cleared only after
 * Edit succeeds, then the link is reset.
 */
#include "ui/nDBImage_U.h"

#include "platform/db/Fields.h"
#include "platform/os/Keys.h"

TARNEX_IMPLEMENT_CLASS(TnDBImage) {}

void TnDBImage::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_BACK && Shift == TShiftState{ssShift}) {
        TFieldDataLink* Link = DataLink();
        if (Link->Edit()) {
            Link->Field()->Clear();
            Link->Reset();
        }
        Key = 0;
        return;
    }
    TJvDBImage::KeyDown(Key, Shift);
}
