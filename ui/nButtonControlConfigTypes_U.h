#pragma once
// The styles of the framework's flat button and the records that hold a style's colours and
// fonts.
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Graphics.h"

TARNEX_ENUM(TnTypeBtnConfig, tbcMain, tbcPrimary, tbcSecondary, tbcTertiary)

// The three fonts of a style; the font manager that made them owns them.
struct TnButtonControlFontConfig {
    TFont* HoverFont = nullptr;
    TFont* DisabledFont = nullptr;
    TFont* DefaultFont = nullptr;
};

// Colours (TColor, 0x00BBGGRR) and fonts of a style.
struct TnButtonControlConfig {
    TColor HoverBorderColor = clBlack;
    TColor DisabledBorderColor = clBlack;
    TColor DefaultBorderColor = clBlack;
    TColor HoverColor = clBlack;
    TColor DisabledColor = clBlack;
    TColor DefaultColor = clBlack;
    TnButtonControlFontConfig ConfigFont;
};
