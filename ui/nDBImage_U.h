#pragma once
// TnDBImage: the data-bound image of the image frame; Shift+Backspace clears the field (when the
// link can enter edit mode) and is consumed either way.
#include "platform/widgets/JvDBImage.h"

class TnDBImage : public TJvDBImage {
    TARNEX_CLASS(TnDBImage, TJvDBImage)
public:
    explicit TnDBImage(TComponent* AOwner = nullptr) : TJvDBImage(AOwner) {}
    void KeyDown(Word& Key, TShiftState Shift) override;
};
