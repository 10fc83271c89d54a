#pragma once
// The platform's keyboard vocabulary: virtual-key codes, shift states, shortcuts and their
// texts ("Ctrl+S", "Shift+F3"), and the conversion to and from Qt key codes. Qt Core only:
// a QKeyEvent gives key() and modifiers(), which is what the conversions take.
#include <QtCore/qnamespace.h>

#include <QKeyCombination>
#include <QString>

#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"

// ---- Virtual-key codes ---------------------------------------------------------------------
// Letters and digits are their upper-case ASCII codes ('A' = 0x41, '0' = 0x30), as on the platform.
inline constexpr Word VK_LBUTTON = 0x01;
inline constexpr Word VK_RBUTTON = 0x02;
inline constexpr Word VK_CANCEL = 0x03;
inline constexpr Word VK_MBUTTON = 0x04;
inline constexpr Word VK_BACK = 0x08;
inline constexpr Word VK_TAB = 0x09;
inline constexpr Word VK_CLEAR = 0x0C;
inline constexpr Word VK_RETURN = 0x0D;
inline constexpr Word VK_SHIFT = 0x10;
inline constexpr Word VK_CONTROL = 0x11;
inline constexpr Word VK_MENU = 0x12;  // Alt
inline constexpr Word VK_PAUSE = 0x13;
inline constexpr Word VK_CAPITAL = 0x14;
inline constexpr Word VK_ESCAPE = 0x1B;
inline constexpr Word VK_SPACE = 0x20;
inline constexpr Word VK_PRIOR = 0x21;  // Page Up
inline constexpr Word VK_NEXT = 0x22;   // Page Down
inline constexpr Word VK_END = 0x23;
inline constexpr Word VK_HOME = 0x24;
inline constexpr Word VK_LEFT = 0x25;
inline constexpr Word VK_UP = 0x26;
inline constexpr Word VK_RIGHT = 0x27;
inline constexpr Word VK_DOWN = 0x28;
inline constexpr Word VK_SELECT = 0x29;
inline constexpr Word VK_PRINT = 0x2A;
inline constexpr Word VK_EXECUTE = 0x2B;
inline constexpr Word VK_SNAPSHOT = 0x2C;
inline constexpr Word VK_INSERT = 0x2D;
inline constexpr Word VK_DELETE = 0x2E;
inline constexpr Word VK_HELP = 0x2F;
inline constexpr Word VK_LWIN = 0x5B;
inline constexpr Word VK_RWIN = 0x5C;
inline constexpr Word VK_APPS = 0x5D;
inline constexpr Word VK_NUMPAD0 = 0x60;
inline constexpr Word VK_NUMPAD1 = 0x61;
inline constexpr Word VK_NUMPAD2 = 0x62;
inline constexpr Word VK_NUMPAD3 = 0x63;
inline constexpr Word VK_NUMPAD4 = 0x64;
inline constexpr Word VK_NUMPAD5 = 0x65;
inline constexpr Word VK_NUMPAD6 = 0x66;
inline constexpr Word VK_NUMPAD7 = 0x67;
inline constexpr Word VK_NUMPAD8 = 0x68;
inline constexpr Word VK_NUMPAD9 = 0x69;
inline constexpr Word VK_MULTIPLY = 0x6A;
inline constexpr Word VK_ADD = 0x6B;
inline constexpr Word VK_SEPARATOR = 0x6C;
inline constexpr Word VK_SUBTRACT = 0x6D;
inline constexpr Word VK_DECIMAL = 0x6E;
inline constexpr Word VK_DIVIDE = 0x6F;
inline constexpr Word VK_F1 = 0x70;
inline constexpr Word VK_F2 = 0x71;
inline constexpr Word VK_F3 = 0x72;
inline constexpr Word VK_F4 = 0x73;
inline constexpr Word VK_F5 = 0x74;
inline constexpr Word VK_F6 = 0x75;
inline constexpr Word VK_F7 = 0x76;
inline constexpr Word VK_F8 = 0x77;
inline constexpr Word VK_F9 = 0x78;
inline constexpr Word VK_F10 = 0x79;
inline constexpr Word VK_F11 = 0x7A;
inline constexpr Word VK_F12 = 0x7B;
inline constexpr Word VK_F13 = 0x7C;
inline constexpr Word VK_F14 = 0x7D;
inline constexpr Word VK_F15 = 0x7E;
inline constexpr Word VK_F16 = 0x7F;
inline constexpr Word VK_F17 = 0x80;
inline constexpr Word VK_F18 = 0x81;
inline constexpr Word VK_F19 = 0x82;
inline constexpr Word VK_F20 = 0x83;
inline constexpr Word VK_F21 = 0x84;
inline constexpr Word VK_F22 = 0x85;
inline constexpr Word VK_F23 = 0x86;
inline constexpr Word VK_F24 = 0x87;
inline constexpr Word VK_NUMLOCK = 0x90;
inline constexpr Word VK_SCROLL = 0x91;
inline constexpr Word VK_LSHIFT = 0xA0;
inline constexpr Word VK_RSHIFT = 0xA1;
inline constexpr Word VK_LCONTROL = 0xA2;
inline constexpr Word VK_RCONTROL = 0xA3;
inline constexpr Word VK_LMENU = 0xA4;
inline constexpr Word VK_RMENU = 0xA5;
// Punctuation keys, named by their place on the US layout (the Brazilian ABNT2 layout puts
// "Ç" on VK_OEM_1 and has the extra "/?" key VK_ABNT_C1).
inline constexpr Word VK_OEM_1 = 0xBA;       // ; :
inline constexpr Word VK_OEM_PLUS = 0xBB;    // = +
inline constexpr Word VK_OEM_COMMA = 0xBC;   // , <
inline constexpr Word VK_OEM_MINUS = 0xBD;   // - _
inline constexpr Word VK_OEM_PERIOD = 0xBE;  // . >
inline constexpr Word VK_OEM_2 = 0xBF;       // / ?
inline constexpr Word VK_OEM_3 = 0xC0;       // ` ~
inline constexpr Word VK_ABNT_C1 = 0xC1;     // / ? (ABNT2)
inline constexpr Word VK_ABNT_C2 = 0xC2;     // keypad . (ABNT2)
inline constexpr Word VK_OEM_4 = 0xDB;       // [ {
inline constexpr Word VK_OEM_5 = 0xDC;       // \ |
inline constexpr Word VK_OEM_6 = 0xDD;       // ] }
inline constexpr Word VK_OEM_7 = 0xDE;       // ' "
inline constexpr Word VK_OEM_102 = 0xE2;     // < > beside the left Shift

// ---- Shift states --------------------------------------------------------------------------
TARNEX_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = TSet<TShiftStateItem>;

// ---- Shortcuts -----------------------------------------------------------------------------
// A key in the low byte and the modifier bits above it, as the platform stores menu and
// action shortcuts.
using TShortCut = Word;
inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

namespace rtl {
// Key with the Shift, Ctrl and Alt of Shift; 0 when Key does not fit in one byte.
TShortCut ShortCut(Word Key, TShiftState Shift);
// The reverse: Key without the modifier bits, Shift with ssShift, ssCtrl and ssAlt only.
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);

// "Shift+", "Ctrl+", "Alt+" (in that order) and the key's English name: "Ctrl+S", "Shift+F3",
// "Ctrl+Alt+Del", "Enter", "Esc", "PgUp", "Num +". Keypad digits read as plain digits, as on
// the platform. "" for a key without a name.
QString ShortCutToText(TShortCut ShortCut);
// The reverse, ignoring case; the modifiers may come in any order and "^" stands for "Ctrl+".
// The first key (by code) whose name matches wins, so "0" is the digit key. 0 for text that
// names no key, including a bare modifier ("Ctrl+").
TShortCut TextToShortCut(const QString& Text);

// ---- Qt conversion -------------------------------------------------------------------------
// The platform's key for a Qt key code. KeypadModifier selects the keypad keys (digits,
// operators); a shifted symbol gives the key it sits on in the US layout ("!" is '1'). A letter
// of Windows-1252 beyond ASCII (Ç, É, Ã, Ñ, ß, Š...) gives its Windows-1252 code, as the
// platform's character codes: Qt::Key_Ccedilla is 0xC7. À, Á, Â, Û, Ü, Ý and Þ share their codes
// with the punctuation keys VK_OEM_3, VK_ABNT_C1, VK_ABNT_C2 and VK_OEM_4 .. VK_OEM_7. 0 when
// the key has no platform code.
Word KeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
// The reverse: a Qt key with KeypadModifier for the keypad keys, plus the Shift, Ctrl and Alt of
// Shift; a shared code gives the punctuation key. Key_unknown when Key has no Qt equivalent.
QKeyCombination KeyToQt(Word Key, TShiftState Shift = {});
// The character a key press types: Text when it is one printable character, else the character
// a Qt key stands for (letters in upper case: Qt::Key_Ccedilla is "Ç"); null for other keys.
QChar CharFromQt(int QtKey, const QString& Text);
// Shift, Ctrl and Alt from the modifiers, the buttons as ssLeft, ssRight and ssMiddle.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons = Qt::NoButton);
Qt::KeyboardModifiers ShiftStateToQt(TShiftState Shift);
// Shortcut of a Qt key combination (0 when the key has no platform code) and the reverse.
TShortCut ShortCutFromQt(QKeyCombination Combination);
QKeyCombination ShortCutToQt(TShortCut ShortCut);

// ---- Accelerators --------------------------------------------------------------------------
// The accelerator of a caption: the character after its first single "&" ("&&" shows one "&");
// null when there is none.
QChar GetHotkey(const QString& Caption);
// Char (the character typed with Alt) presses Caption's accelerator. As the platform, the two
// characters compare ignoring case ("&ção" is Alt+Ç). Beyond the platform, a vowel with an
// accent that the Brazilian keyboard types through a dead key (acute, grave, circumflex, tilde,
// diaeresis) counts as the plain vowel, as Alt never composes a dead key: "&Água" is Alt+A,
// "&Éxito" Alt+E, "&Índice" Alt+I. Ç, Ñ and the other consonants with marks have keys of their
// own and match only themselves ("&Ção" is not Alt+C).
bool IsAccel(QChar Char, const QString& Caption);
}  // namespace rtl
