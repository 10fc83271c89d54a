#pragma once
// The full configuration of the button styles (six colours and the three fonts), made on the
// first request for the style.
//
//   style          Default / Disabled / Hover fill      Default / Disabled / Hover border
//   tbcMain        (220,93,52) (248,163,135) (220,93,52)   the same as the fill
//   tbcPrimary     (72,66,66) (142,142,145) (36,30,30)      the same as the fill
//   tbcSecondary   (250,250,250) in every state             (72,66,66) (142,142,145) (220,93,52)
//   tbcTertiary    (207,207,207) (241,241,241) (207,207,207) the same as the fill
#include <map>

#include "ui/nButtonControlConfigTypes_U.h"
#include "ui/nButtonControlFontConfigManager_U.h"

class TnButtonControlConfigManager {
public:
    TnButtonControlConfigManager() = default;
    TnButtonControlConfigManager(const TnButtonControlConfigManager&) = delete;
    TnButtonControlConfigManager& operator=(const TnButtonControlConfigManager&) = delete;

    TnButtonControlConfig Get(TnTypeBtnConfig _AConfigType);

private:
    std::map<TnTypeBtnConfig, TnButtonControlConfig> FConfigs;
    TnButtonControlFontConfigManager FManagerFont;
};
