#pragma once
// TnStaticText: the framework's class name for a static text; it adds nothing to TStaticText.
#include "platform/widgets/StaticText.h"

class TnStaticText : public TStaticText {
    TARNEX_CLASS(TnStaticText, TStaticText)
public:
    explicit TnStaticText(TComponent* AOwner = nullptr) : TStaticText(AOwner) {}
};
