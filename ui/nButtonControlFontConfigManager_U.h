#pragma once
// The fonts of the button styles: three "Tahoma" fonts per style, made on the first request for
// the style and freed with the manager.
#include <map>
#include <memory>

#include "ui/nButtonControlConfigTypes_U.h"

class TnButtonControlFontConfigManager {
public:
    TnButtonControlFontConfigManager() = default;
    TnButtonControlFontConfigManager(const TnButtonControlFontConfigManager&) = delete;
    TnButtonControlFontConfigManager& operator=(const TnButtonControlFontConfigManager&) = delete;
    ~TnButtonControlFontConfigManager();

    // The same fonts on every request for a style.
    TnButtonControlFontConfig Get(TnTypeBtnConfig _AConfigType);

private:
    struct TFonts {
        std::unique_ptr<TFont> Hover;
        std::unique_ptr<TFont> Disabled;
        std::unique_ptr<TFont> Default;
    };
    std::map<TnTypeBtnConfig, TFonts> FFonts;
};
