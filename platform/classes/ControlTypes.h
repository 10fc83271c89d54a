#pragma once
// Enumerations of editor and grid settings that non-visual code also stores (field definitions
// stream them; the controls of platform/widgets apply them).
#include "platform/classes/TypeInfo.h"

TARNEX_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)
// Letter case an edit forces on what is typed.
TARNEX_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
// In-place editor of a grid cell: plain, with an ellipsis button, with a pick list.
TARNEX_ENUM(TEditStyle, esSimple, esEllipsis, esPickList)
// Button of a data-grid column.
TARNEX_ENUM(TColumnButtonStyle, cbsAuto, cbsEllipsis, cbsNone)
