#pragma once
// TnImage: the framework's class name for an image; it adds nothing to TImage.
#include "platform/widgets/StdCtrls.h"

class TnImage : public TImage {
    TARNEX_CLASS(TnImage, TImage)
public:
    explicit TnImage(TComponent* AOwner = nullptr) : TImage(AOwner) {}
};
