/*
 * Puts a style's configuration together from the colour table here and the fonts of FManagerFont,
 * and caches it by style. Callers receive a copy, but its font pointers still refer to fonts that
 * FManagerFont owns, so they must not be used once the manager is gone.
 */
#include "ui/nButtonControlConfigManager_U.h"

namespace {

TnButtonControlConfig ColorsOf(TnTypeBtnConfig Type) {
    using rtl::RGB;
    // A value outside the four styles matches no case and keeps clBlack for its six colours.
    TnButtonControlConfig C;
    switch (Type) {
        case tbcMain:
            C.DefaultColor = C.HoverColor = RGB(220, 93, 52);
            C.DisabledColor = RGB(248, 163, 135);
            C.DefaultBorderColor = C.HoverBorderColor = RGB(220, 93, 52);
            C.DisabledBorderColor = RGB(248, 163, 135);
            break;
        case tbcPrimary:
            C.DefaultColor = RGB(72, 66, 66);
            C.DisabledColor = RGB(142, 142, 145);
            C.HoverColor = RGB(36, 30, 30);
            C.DefaultBorderColor = RGB(72, 66, 66);
            C.DisabledBorderColor = RGB(142, 142, 145);
            C.HoverBorderColor = RGB(36, 30, 30);
            break;
        // The fill is the same in the three states, so the border and the font have to show the
        // difference.
        case tbcSecondary:
            C.DefaultColor = C.DisabledColor = C.HoverColor = RGB(250, 250, 250);
            C.DefaultBorderColor = RGB(72, 66, 66);
            C.DisabledBorderColor = RGB(142, 142, 145);
            C.HoverBorderColor = RGB(220, 93, 52);
            break;
        case tbcTertiary:
            C.DefaultColor = C.HoverColor = RGB(207, 207, 207);
            C.DisabledColor = RGB(241, 241, 241);
            C.DefaultBorderColor = C.HoverBorderColor = RGB(207, 207, 207);
            C.DisabledBorderColor = RGB(241, 241, 241);
            break;
    }
    return C;
}

}  // namespace

TnButtonControlConfig TnButtonControlConfigManager::Get(TnTypeBtnConfig _AConfigType) {
    auto It = FConfigs.find(_AConfigType);
    if (It == FConfigs.end()) {
        TnButtonControlConfig Config = ColorsOf(_AConfigType);
        // ColorsOf leaves the font pointers null; they are filled in before the entry is cached.
        Config.ConfigFont = FManagerFont.Get(_AConfigType);
        It = FConfigs.emplace(_AConfigType, Config).first;
    }
    return It->second;
}
