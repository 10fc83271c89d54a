/*
 * Translates a key press between a platform key code, a packed shortcut word, shortcut text and a
 * Qt key with modifiers. The text side runs on two tables built on first use, code to name and its
 * lower-case reverse, the second made from the first. The Qt side has one mapping function for
 * each direction, and shortcuts to and from Qt combine these with the pack and unpack functions.
 * Failure shows in the returned value: 0, Key_unknown, an empty string or a null character. Apart
 * from the constant tables no state is kept, so calls need no order. Accelerator matching stands
 * apart and compares caption characters, not key codes.
 */
#include "platform/os/Keys.h"

#include <QHash>
#include <array>

namespace rtl {
namespace {

const QString ShiftText = QStringLiteral("Shift+");
const QString CtrlText = QStringLiteral("Ctrl+");
const QString AltText = QStringLiteral("Alt+");
// The three flags combine to 0xE000, so clearing them from a shortcut leaves bits 0 to 12.
constexpr TShortCut ModifierBits = scShift | scCtrl | scAlt;

// The name of every key code 0 .. 255 ("" for keys without one).
const std::array<QString, 256>& KeyNames() {
    // The lambda runs on the first call and the table is constant from then on. C++ initialises a
    // function-local static once even when threads arrive together, so callers can read it and
    // keep references to its strings without a lock.
    static const std::array<QString, 256> Names = [] {
        std::array<QString, 256> N;
        N[VK_BACK] = "BkSp";
        N[VK_TAB] = "Tab";
        N[VK_RETURN] = "Enter";
        N[VK_SHIFT] = "Shift";
        N[VK_CONTROL] = "Ctrl";
        N[VK_MENU] = "Alt";
        N[VK_PAUSE] = "Pause";
        N[VK_CAPITAL] = "Caps Lock";
        N[VK_ESCAPE] = "Esc";
        // The order must follow the codes from VK_SPACE (0x20) to VK_DOWN (0x28), which are
        // consecutive: Navigation[3], "End", lands on 0x23, VK_END.
        const char* const Navigation[] = {"Space", "PgUp", "PgDn",  "End", "Home",
                                          "Left",  "Up",   "Right", "Down"};
        for (int I = 0; I < 9; ++I) {
            N[VK_SPACE + I] = Navigation[I];
        }
        N[VK_INSERT] = "Ins";
        N[VK_DELETE] = "Del";
        // A digit and its keypad twin get the same name: 0x35 and 0x65 are both "5", so text
        // cannot tell them apart.
        for (int I = 0; I < 10; ++I) {
            N['0' + I] = QString(QChar('0' + I));
            N[VK_NUMPAD0 + I] = QString(QChar('0' + I));
        }
        for (int I = 0; I < 26; ++I) {
            N['A' + I] = QString(QChar('A' + I));
        }
        N[VK_MULTIPLY] = "Num *";
        N[VK_ADD] = "Num +";
        N[VK_SUBTRACT] = "Num -";
        N[VK_DECIMAL] = "Num Del";
        N[VK_DIVIDE] = "Num /";
        for (int I = 0; I < 24; ++I) {
            N[VK_F1 + I] = QStringLiteral("F%1").arg(I + 1);
        }
        N[VK_NUMLOCK] = "Num Lock";
        N[VK_SCROLL] = "Scroll Lock";
        // Punctuation keys carry their unshifted US symbol, so Ctrl with the key for = and + reads
        // "Ctrl+=", not "Ctrl++".
        N[VK_OEM_1] = ";";
        N[VK_OEM_PLUS] = "=";
        N[VK_OEM_COMMA] = ",";
        N[VK_OEM_MINUS] = "-";
        N[VK_OEM_PERIOD] = ".";
        N[VK_OEM_2] = "/";
        N[VK_OEM_3] = "`";
        N[VK_OEM_4] = "[";
        N[VK_OEM_5] = "\\";
        N[VK_OEM_6] = "]";
        N[VK_OEM_7] = "'";
        return N;
    }();
    return Names;
}

// Lower-case name -> the lowest key code with that name.
const QHash<QString, Word>& KeysByName() {
    // Calling KeyNames inside the initialiser guarantees that the names exist first. They are
    // stored in lower case, so a lookup has to lower its text too, as TextToShortCut does.
    static const QHash<QString, Word> Keys = [] {
        QHash<QString, Word> H;
        const auto& Names = KeyNames();
        for (int Key = 255; Key >= 0; --Key) {  // downwards, so the lowest code stays
            // Codes without a name are left out, as they would otherwise all share the empty
            // string as their entry.
            if (!Names[Key].isEmpty()) {
                H[Names[Key].toLower()] = static_cast<Word>(Key);
            }
        }
        return H;
    }();
    return Keys;
}

// The Windows-1252 code of a letter beyond ASCII, taken in upper case as the platform's letter
// keys are; 0 for anything else.
Word Windows1252Letter(int QtKey) {
    // ASCII is handled by the caller. Codes above 0xFFFF are Qt's special keys (Key_Escape is
    // 0x01000000); the 16-bit cast below would cut them down to unrelated characters.
    if (QtKey < 0x80 || QtKey > 0xFFFF) {
        return 0;
    }
    // Upper case first, so that lower-case codes work too: é (0xE9) becomes É (0xC9). ß has no
    // single-character capital in this mapping and stays 0xDF, the top of the range below.
    const QChar Upper = QChar(static_cast<char16_t>(QtKey)).toUpper();
    // Keeps out signs that sit among the letters: × (0xD7) is inside the range below but is no
    // letter.
    if (!Upper.isLetter()) {
        return 0;
    }
    const char16_t Code = Upper.unicode();
    if (Code >= 0xC0 && Code <= 0xDF) {
        return Code;
    }
    // Windows-1252 has these capitals between 0x80 and 0x9F, Unicode beyond Latin-1, so they need
    // a lookup. ÿ (0xFF) also arrives here, because its capital is 0x178, and gives 0x9F.
    switch (Code) {
        case 0x160:  // Š
            return 0x8A;
        case 0x152:  // Œ
            return 0x8C;
        case 0x17D:  // Ž
            return 0x8E;
        case 0x178:  // Ÿ
            return 0x9F;
        default:
            return 0;
    }
}

// The Qt key of a Windows-1252 letter code (Key_unknown for other codes).
Qt::Key QtKeyOfLetter(Word Code) {
    // Undoes Windows1252Letter. Qt's codes for Latin-1 letters equal their Unicode values, so 0xC7
    // needs just a cast, while the codes below 0xC0 are mapped one by one.
    switch (Code) {
        case 0x8A:
            return static_cast<Qt::Key>(0x160);
        case 0x8C:
            return static_cast<Qt::Key>(0x152);
        case 0x8E:
            return static_cast<Qt::Key>(0x17D);
        case 0x9F:
            // This is 0xFF, not 0x178, yet the way back still works: Windows1252Letter takes its
            // upper case and returns 0x9F.
            return Qt::Key_ydiaeresis;  // Qt's key for Ÿ and ÿ
        default:
            // 0xD7 is the sign ×, which Windows1252Letter refuses as well, so both functions
            // accept the same codes.
            return Code >= 0xC0 && Code <= 0xDF && Code != 0xD7 ? static_cast<Qt::Key>(Code)
                                                                : Qt::Key_unknown;
    }
}

// A character as accelerators compare it: in upper case, and a vowel without the accent of a
// dead key.
QChar AccelFold(QChar C) {
    // Upper case first, so the vowel list below needs capitals only: á becomes Á, splits into A
    // and U+0301, and ends as A.
    C = C.toUpper();
    // A plain letter has no decomposition and leaves here. So do characters with a mere
    // compatibility mapping, such as ligatures, which are not a letter plus an accent.
    if (C.decompositionTag() != QChar::Canonical) {
        return C;
    }
    const QString Parts = C.decomposition();
    // Ñ splits into N and a tilde but fails on its base letter. A vowel with two marks does not
    // split into a plain vowel and one mark, so it is kept whole.
    if (Parts.size() != 2 || !QStringView(u"AEIOUY").contains(Parts.at(0))) {
        return C;
    }
    switch (Parts.at(1).unicode()) {
        case 0x300:  // grave
        case 0x301:  // acute
        case 0x302:  // circumflex
        case 0x303:  // tilde
        case 0x308:  // diaeresis
            return Parts.at(0);
        // Other marks make a letter of its own: Å is A with a ring (0x30A) and stays Å.
        default:
            return C;
    }
}

// Moves Text past Prefix when it starts with it, ignoring case. On a mismatch Text is untouched,
// so a caller can try one prefix after another. Only the view moves, so the string behind it has
// to outlive the view.
bool TakePrefix(QStringView& Text, QStringView Prefix) {
    if (Text.startsWith(Prefix, Qt::CaseInsensitive)) {
        Text = Text.mid(Prefix.size());
        return true;
    }
    return false;
}

}  // namespace

TShortCut ShortCut(Word Key, TShiftState Shift) {
    // A wider key would run into the modifier bits: 0x2041 would read back as Shift+A.
    if (Key > 0xFF) {
        return 0;
    }
    // Key 0 is accepted: with ssCtrl it gives 0x4000, a modifier without a key. ShortCutFromQt
    // therefore tests its key before calling this.
    TShortCut Result = Key;
    if (Shift.Contains(ssShift)) {
        Result |= scShift;
    }
    if (Shift.Contains(ssCtrl)) {
        Result |= scCtrl;
    }
    if (Shift.Contains(ssAlt)) {
        Result |= scAlt;
    }
    return Result;
}

void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift) {
    // Removes the three flags and nothing else: 0x6053 gives Key 0x53 ('S') with Shift and Ctrl.
    // Bits 8 to 12, which ShortCut leaves at 0, would remain in Key.
    Key = ShortCut & ~ModifierBits;
    // Starts from an empty set, so whatever the caller's variable held before does not leak into
    // the result.
    Shift = {};
    if (ShortCut & scShift) {
        Shift.Include(ssShift);
    }
    if (ShortCut & scCtrl) {
        Shift.Include(ssCtrl);
    }
    if (ShortCut & scAlt) {
        Shift.Include(ssAlt);
    }
}

QString ShortCutToText(TShortCut ShortCut) {
    // The mask keeps the index inside the 256 names whatever the higher bits hold.
    const QString& Name = KeyNames()[ShortCut & 0xFF];
    // Tested before the modifiers are written, so an unnamed key gives no text at all instead of a
    // bare "Ctrl+".
    if (Name.isEmpty()) {
        return QString();
    }
    QString Result;
    if (ShortCut & scShift) {
        Result += ShiftText;
    }
    if (ShortCut & scCtrl) {
        Result += CtrlText;
    }
    if (ShortCut & scAlt) {
        Result += AltText;
    }
    return Result + Name;
}

TShortCut TextToShortCut(const QString& Text) {
    QStringView Rest(Text);
    TShortCut Shift = 0;
    // Each round takes one prefix, sets its flag and shortens Rest, until only the key name is
    // left. "shift+^f3" collects 0x2000 and 0x4000, then finds "f3" as 0x72, and the result is
    // 0x6072. A repeated modifier sets the same bit again and changes nothing.
    for (;;) {
        if (TakePrefix(Rest, ShiftText)) {
            Shift |= scShift;
        } else if (TakePrefix(Rest, u"^") || TakePrefix(Rest, CtrlText)) {
            Shift |= scCtrl;
        } else if (TakePrefix(Rest, AltText)) {
            Shift |= scAlt;
        } else {
            break;
        }
    }
    // The plus sign belongs to the prefix, so "Shift+" leaves nothing and ends here, while "Shift"
    // alone is looked up as a key name and gives VK_SHIFT.
    if (Rest.isEmpty()) {
        return 0;
    }
    const auto Found = KeysByName().constFind(Rest.toString().toLower());
    // An unknown name discards the modifiers already collected: "Ctrl+Foo" gives 0, not 0x4000.
    return Found == KeysByName().constEnd() ? TShortCut(0) : TShortCut(*Found | Shift);
}

// Ranges that convert by arithmetic come first, then letters beyond ASCII, keypad operators and
// single keys. The operators have to precede the general switch because Qt uses one code for two
// keys: Key_Minus is VK_SUBTRACT with KeypadModifier and VK_OEM_MINUS without it.
Word KeyFromQt(int QtKey, Qt::KeyboardModifiers Modifiers) {
    const bool Keypad = Modifiers.testFlag(Qt::KeypadModifier);
    if (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9) {
        // Qt's digit codes are the ASCII ones, so the main row passes through unchanged, while
        // keypad 7 becomes 0x60 + 7 = 0x67.
        return static_cast<Word>(Keypad ? VK_NUMPAD0 + (QtKey - Qt::Key_0) : QtKey);
    }
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) {
        return static_cast<Word>(QtKey);
    }
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) {
        return static_cast<Word>(VK_F1 + (QtKey - Qt::Key_F1));
    }
    // 0 means "not such a letter" and lets the search go on.
    if (const Word Letter = Windows1252Letter(QtKey)) {
        return Letter;
    }
    if (Keypad) {
        switch (QtKey) {
            case Qt::Key_Asterisk:
                return VK_MULTIPLY;
            case Qt::Key_Plus:
                return VK_ADD;
            case Qt::Key_Minus:
                return VK_SUBTRACT;
            // Layouts differ in the decimal sign their keypad types, so both signs stand for the
            // one decimal key.
            case Qt::Key_Period:
            case Qt::Key_Comma:
                return VK_DECIMAL;
            case Qt::Key_Slash:
                return VK_DIVIDE;
            // Other keypad keys, such as Enter or Home, go on to the general switch and get the
            // same code as their twins outside the keypad.
            default:
                break;
        }
    }
    switch (QtKey) {
        case Qt::Key_Backspace:
            return VK_BACK;
        // Qt reports Shift+Tab as Key_Backtab. The key is still Tab; Shift is told by the
        // modifiers.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Clear:
            return VK_CLEAR;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        // AltGr shares the code of Alt, so KeyToQt brings it back as Key_Alt.
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return VK_MENU;
        case Qt::Key_Pause:
            return VK_PAUSE;
        case Qt::Key_CapsLock:
            return VK_CAPITAL;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Select:
            return VK_SELECT;
        // Not to be confused with Key_Print below, which is the Print Screen key and maps to
        // VK_SNAPSHOT. QtKeyOf keeps the same pairing.
        case Qt::Key_Printer:
            return VK_PRINT;
        case Qt::Key_Execute:
            return VK_EXECUTE;
        case Qt::Key_Print:
            return VK_SNAPSHOT;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Help:
            return VK_HELP;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
            return VK_LWIN;
        case Qt::Key_Super_R:
            return VK_RWIN;
        case Qt::Key_Menu:
            return VK_APPS;
        case Qt::Key_NumLock:
            return VK_NUMLOCK;
        case Qt::Key_ScrollLock:
            return VK_SCROLL;
        // Shifted digits on the US layout.
        case Qt::Key_ParenRight:
            // Qt reports the symbol typed, so Shift+5 on a US keyboard arrives as Key_Percent.
            // Returning '5' makes Ctrl+Shift+5 the shortcut 0x6035, just as if Qt had sent Key_5.
            return '0';
        case Qt::Key_Exclam:
            return '1';
        case Qt::Key_At:
            return '2';
        case Qt::Key_NumberSign:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
            return '6';
        case Qt::Key_Ampersand:
            return '7';
        // Reached without KeypadModifier only; the keypad's star has already returned VK_MULTIPLY.
        case Qt::Key_Asterisk:
            return '8';
        case Qt::Key_ParenLeft:
            return '9';
        // From here on each pair is the plain and the shifted symbol of one US key, so holding
        // Shift does not change the key code.
        case Qt::Key_Semicolon:
        case Qt::Key_Colon:
            return VK_OEM_1;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return VK_OEM_PLUS;
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return VK_OEM_COMMA;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return VK_OEM_MINUS;
        case Qt::Key_Period:
        case Qt::Key_Greater:
            return VK_OEM_PERIOD;
        case Qt::Key_Slash:
        case Qt::Key_Question:
            return VK_OEM_2;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return VK_OEM_3;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return VK_OEM_4;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return VK_OEM_5;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return VK_OEM_6;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl:
            return VK_OEM_7;
        default:
            return 0;
    }
}

namespace {
// Qt key of a platform key; Keypad tells whether it is a keypad key.
Qt::Key QtKeyOf(Word Key, bool& Keypad) {
    // Set before the first return, so the caller can rely on it on every path, Key_unknown
    // included.
    Keypad = false;
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) {
        return static_cast<Qt::Key>(Key);
    }
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) {
        Keypad = true;
        return static_cast<Qt::Key>(Qt::Key_0 + (Key - VK_NUMPAD0));
    }
    if (Key >= VK_F1 && Key <= VK_F24) {
        return static_cast<Qt::Key>(Qt::Key_F1 + (Key - VK_F1));
    }
    switch (Key) {
        case VK_MULTIPLY:
            Keypad = true;
            return Qt::Key_Asterisk;
        case VK_ADD:
            Keypad = true;
            return Qt::Key_Plus;
        case VK_SUBTRACT:
            Keypad = true;
            return Qt::Key_Minus;
        case VK_DECIMAL:
            Keypad = true;
            return Qt::Key_Period;
        case VK_DIVIDE:
            Keypad = true;
            return Qt::Key_Slash;
        case VK_BACK:
            return Qt::Key_Backspace;
        case VK_TAB:
            return Qt::Key_Tab;
        case VK_CLEAR:
            return Qt::Key_Clear;
        case VK_RETURN:
            return Qt::Key_Return;
        // Left and right variants share one Qt key, so the way back is not exact: VK_RSHIFT gives
        // Key_Shift, which KeyFromQt turns into VK_SHIFT.
        case VK_SHIFT:
        case VK_LSHIFT:
        case VK_RSHIFT:
            return Qt::Key_Shift;
        case VK_CONTROL:
        case VK_LCONTROL:
        case VK_RCONTROL:
            return Qt::Key_Control;
        case VK_MENU:
        case VK_LMENU:
        case VK_RMENU:
            return Qt::Key_Alt;
        case VK_PAUSE:
            return Qt::Key_Pause;
        case VK_CAPITAL:
            return Qt::Key_CapsLock;
        case VK_ESCAPE:
            return Qt::Key_Escape;
        case VK_SPACE:
            return Qt::Key_Space;
        case VK_PRIOR:
            return Qt::Key_PageUp;
        case VK_NEXT:
            return Qt::Key_PageDown;
        case VK_END:
            return Qt::Key_End;
        case VK_HOME:
            return Qt::Key_Home;
        case VK_LEFT:
            return Qt::Key_Left;
        case VK_UP:
            return Qt::Key_Up;
        case VK_RIGHT:
            return Qt::Key_Right;
        case VK_DOWN:
            return Qt::Key_Down;
        case VK_SELECT:
            return Qt::Key_Select;
        case VK_PRINT:
            return Qt::Key_Printer;
        case VK_EXECUTE:
            return Qt::Key_Execute;
        case VK_SNAPSHOT:
            return Qt::Key_Print;
        case VK_INSERT:
            return Qt::Key_Insert;
        case VK_DELETE:
            return Qt::Key_Delete;
        case VK_HELP:
            return Qt::Key_Help;
        case VK_LWIN:
            return Qt::Key_Super_L;
        case VK_RWIN:
            return Qt::Key_Super_R;
        case VK_APPS:
            return Qt::Key_Menu;
        case VK_NUMLOCK:
            return Qt::Key_NumLock;
        case VK_SCROLL:
            return Qt::Key_ScrollLock;
        case VK_OEM_1:
            return Qt::Key_Semicolon;
        case VK_OEM_PLUS:
            return Qt::Key_Equal;
        case VK_OEM_COMMA:
            return Qt::Key_Comma;
        case VK_OEM_MINUS:
            return Qt::Key_Minus;
        case VK_OEM_PERIOD:
            return Qt::Key_Period;
        // Both slash keys become Key_Slash, and KeyFromQt reads that as VK_OEM_2.
        case VK_OEM_2:
        case VK_ABNT_C1:
            return Qt::Key_Slash;
        case VK_OEM_3:
            return Qt::Key_QuoteLeft;
        case VK_OEM_4:
            return Qt::Key_BracketLeft;
        case VK_OEM_5:
            return Qt::Key_Backslash;
        case VK_OEM_6:
            return Qt::Key_BracketRight;
        case VK_OEM_7:
            return Qt::Key_Apostrophe;
        case VK_OEM_102:
            return Qt::Key_Less;
        default:
            // Letters come last, so a code with a case above never gets here: 0xC0 has already
            // returned Key_QuoteLeft rather than À.
            return QtKeyOfLetter(Key);
    }
}
}  // namespace

QKeyCombination KeyToQt(Word Key, TShiftState Shift) {
    bool Keypad = false;
    const Qt::Key QtKey = QtKeyOf(Key, Keypad);
    // Returned without modifiers, so a caller can compare the result with a plain Key_unknown.
    if (QtKey == Qt::Key_unknown) {
        return QKeyCombination(Qt::Key_unknown);
    }
    Qt::KeyboardModifiers Modifiers = ShiftStateToQt(Shift);
    // Keypad 5 and digit 5 are both Key_5 in Qt, and this flag alone tells them apart. With it
    // KeyFromQt gets back to 0x65; without it the answer would be 0x35.
    if (Keypad) {
        Modifiers |= Qt::KeypadModifier;
    }
    return QKeyCombination(Modifiers, QtKey);
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons) {
    // ssDouble is not set, as neither argument tells of a double click. Other modifiers,
    // KeypadModifier among them, are dropped.
    TShiftState Result;
    if (Modifiers.testFlag(Qt::ShiftModifier)) {
        Result.Include(ssShift);
    }
    if (Modifiers.testFlag(Qt::ControlModifier)) {
        Result.Include(ssCtrl);
    }
    if (Modifiers.testFlag(Qt::AltModifier)) {
        Result.Include(ssAlt);
    }
    if (Buttons.testFlag(Qt::LeftButton)) {
        Result.Include(ssLeft);
    }
    if (Buttons.testFlag(Qt::RightButton)) {
        Result.Include(ssRight);
    }
    if (Buttons.testFlag(Qt::MiddleButton)) {
        Result.Include(ssMiddle);
    }
    return Result;
}

Qt::KeyboardModifiers ShiftStateToQt(TShiftState Shift) {
    // The mouse buttons and ssDouble have no keyboard modifier and are ignored.
    Qt::KeyboardModifiers Result;
    if (Shift.Contains(ssShift)) {
        Result |= Qt::ShiftModifier;
    }
    if (Shift.Contains(ssCtrl)) {
        Result |= Qt::ControlModifier;
    }
    if (Shift.Contains(ssAlt)) {
        Result |= Qt::AltModifier;
    }
    return Result;
}

TShortCut ShortCutFromQt(QKeyCombination Combination) {
    // KeyFromQt gets the full modifiers because KeypadModifier decides the key; the shift state
    // built below leaves it out. Ctrl with keypad 5 gives 0x4065.
    const Word Key = KeyFromQt(Combination.key(), Combination.keyboardModifiers());
    // Without this test, Ctrl with an unmapped key would give 0x4000, which names no key and yet
    // differs from scNone.
    if (Key == 0) {
        return 0;
    }
    return ShortCut(Key, ShiftStateFromQt(Combination.keyboardModifiers()));
}

QKeyCombination ShortCutToQt(TShortCut ShortCut) {
    // scNone unpacks to key 0, for which QtKeyOf has no match, so it becomes Key_unknown.
    Word Key = 0;
    TShiftState Shift;
    ShortCutToKey(ShortCut, Key, Shift);
    return KeyToQt(Key, Shift);
}

QChar CharFromQt(int QtKey, const QString& Text) {
    // With Ctrl held the text can be a control character, such as U+0001 for Ctrl+A. That is not
    // printable, so the key code decides and gives "A".
    if (Text.size() == 1 && Text.at(0).isPrint()) {
        return Text.at(0);
    }
    // Up to 0xFFFF Qt's key codes are Unicode values. Special keys such as arrows start at
    // 0x01000000 and end as null.
    if (QtKey >= Qt::Key_Space && QtKey <= 0xFFFF) {
        const QChar C(static_cast<char16_t>(QtKey));
        if (C.isPrint()) {
            return C;
        }
    }
    return QChar();
}

QChar GetHotkey(const QString& Caption) {
    // The bound leaves room for the character after I, so a lone "&" at the end is no accelerator
    // and an empty caption skips the loop. In "R&&D &Save" the pair at 1 and 2 is stepped over,
    // and the "&" at 5 returns "S".
    for (qsizetype I = 0; I + 1 < Caption.size(); ++I) {
        if (Caption.at(I) != QLatin1Char('&')) {
            continue;
        }
        if (Caption.at(I + 1) == QLatin1Char('&')) {
            ++I;  // "&&" is a plain "&"
            continue;
        }
        return Caption.at(I + 1);
    }
    return QChar();
}

bool IsAccel(QChar Char, const QString& Caption) {
    const QChar Hotkey = GetHotkey(Caption);
    // The null tests are needed because two null characters compare equal: a key that types
    // nothing would otherwise match a caption without an accelerator. Both sides are folded, so a
    // typed "á" also matches "&Abrir".
    return !Char.isNull() && !Hotkey.isNull() && AccelFold(Char) == AccelFold(Hotkey);
}

}  // namespace rtl
