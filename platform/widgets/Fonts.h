#pragma once
// Font faces and screen resolution for painting with the platform's fonts.
//
// The Windows faces the system names map to metric-compatible faces of fonts-liberation2, so
// text widths are the same on every machine whatever else is installed there: "Arial", "MS Sans
// Serif", "Tahoma" and the other sans faces become Liberation Sans, "Times New Roman" Liberation
// Serif, "Courier New" Liberation Mono; the matching DejaVu face (fonts-dejavu-core) is the
// fallback when Liberation is missing. The mapping is done in the process (TFont asks for the
// mapped face by name), not by a fontconfig file, so the machine's and the user's fontconfig
// settings cannot change it. A face installed on the machine under its own name is used as it
// is; an unknown face falls back to the default sans face (fixed-pitch: the mono face).
#include <QString>
#include <QStringList>

#include "platform/rtl/Types.h"

class QFont;

namespace rtl {
// Pixels per inch of the screen: Screen().PixelsPerInch() (platform/widgets/Application.h),
// where tests inject it.
Integer ScreenPixelsPerInch();

// The face painted for Name ("Arial" -> "Liberation Sans"). FixedPitch picks the mono face for
// unknown names.
QString FontFaceFor(const QString& Name, bool FixedPitch = false);
// The mapped face followed by its DejaVu fallback, for QFont::setFamilies.
QStringList FontFamiliesFor(const QString& Name, bool FixedPitch = false);
// The Windows faces that map to a metric-compatible face ("Arial", "Times New Roman", ...).
QStringList MappedWindowsFaces();
// Fixed text settings that make widths machine-independent and close to the platform's: no
// kerning (the platform's text output does not kern) and full hinting (whole-pixel advances).
void ApplyTextSettings(QFont& Font);
// Registers the mapping as Qt font substitutions, so a QFont made directly with a Windows face
// name resolves the same way when that face is not installed (an installed face wins there;
// TFont always maps). Idempotent; the application calls it at start.
void InstallFontSubstitutions();
}  // namespace rtl
