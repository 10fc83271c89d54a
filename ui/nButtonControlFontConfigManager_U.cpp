/*
 * Creates the hover, disabled and default fonts of a style on its first request and hands out
 * plain pointers to them. The manager keeps ownership, so callers must neither free the fonts nor
 * outlive it with them.
 */
#include "ui/nButtonControlFontConfigManager_U.h"

namespace {

struct TFontColors {
    TColor Default;
    TColor Disabled;
    TColor Hover;
};

TFontColors ColorsOf(TnTypeBtnConfig Type) {
    constexpr TColor Light = rtl::RGB(250, 250, 250);
    constexpr TColor Dark = rtl::RGB(72, 66, 66);
    constexpr TColor Grey = rtl::RGB(142, 142, 145);
    constexpr TColor Orange = rtl::RGB(220, 93, 52);
    switch (Type) {
        case tbcMain:
        case tbcPrimary:
            return {Light, Light, Light};
        case tbcSecondary:
            return {Dark, Grey, Orange};
        case tbcTertiary:
            return {Dark, Grey, Dark};
    }
    return {Dark, Grey, Dark};
}

std::unique_ptr<TFont> NewFont(TColor Color) {
    auto Font = std::make_unique<TFont>();
    Font->SetName(QStringLiteral("Tahoma"));
    Font->SetColor(Color);
    return Font;
}

}  // namespace

TnButtonControlFontConfigManager::~TnButtonControlFontConfigManager() = default;

TnButtonControlFontConfig TnButtonControlFontConfigManager::Get(TnTypeBtnConfig _AConfigType) {
    auto It = FFonts.find(_AConfigType);
    if (It == FFonts.end()) {
        const TFontColors Colors = ColorsOf(_AConfigType);
        // The initialisers are positional and follow TFonts (Hover, Disabled, Default), not the
        // order of TFontColors.
        TFonts Fonts{NewFont(Colors.Hover), NewFont(Colors.Disabled), NewFont(Colors.Default)};
        It = FFonts.emplace(_AConfigType, std::move(Fonts)).first;
    }
    // The pointers stay valid when other styles are added later, because std::map does not move
    // its entries.
    return {It->second.Hover.get(), It->second.Disabled.get(), It->second.Default.get()};
}
