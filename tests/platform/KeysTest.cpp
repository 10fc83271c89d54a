// Virtual keys, shift states, shortcut texts and the Qt key conversion.
#include <gtest/gtest.h>

#include <map>

#include "platform/os/Keys.h"

namespace {

const TShiftState Ctrl{ssCtrl};
const TShiftState Shift{ssShift};
const TShiftState Alt{ssAlt};

std::string Hex(int Value) {
    return QString::number(Value, 16).toStdString();
}

}  // namespace

TEST(ShortCutText, NamesKeysWithModifiersInPlatformOrder) {
    struct Case {
        Word key;
        TShiftState shift;
        const char* text;
    };
    const Case cases[] = {
        {'S', Ctrl, "Ctrl+S"},
        {VK_F3, Shift, "Shift+F3"},
        {VK_DELETE, {ssCtrl, ssAlt}, "Ctrl+Alt+Del"},
        {'A', {ssAlt, ssCtrl, ssShift}, "Shift+Ctrl+Alt+A"},  // always Shift, Ctrl, Alt
        {VK_RETURN, {}, "Enter"},
        {VK_ESCAPE, {}, "Esc"},
        {VK_BACK, {}, "BkSp"},
        {VK_TAB, Shift, "Shift+Tab"},
        {VK_SPACE, {}, "Space"},
        {VK_PRIOR, {}, "PgUp"},
        {VK_NEXT, {}, "PgDn"},
        {VK_END, {}, "End"},
        {VK_HOME, {}, "Home"},
        {VK_LEFT, {}, "Left"},
        {VK_UP, {}, "Up"},
        {VK_RIGHT, {}, "Right"},
        {VK_DOWN, {}, "Down"},
        {VK_INSERT, Shift, "Shift+Ins"},
        {'0', Alt, "Alt+0"},
        {VK_NUMPAD5, {}, "5"},  // keypad digits read as digits
        {VK_F12, {}, "F12"},
        {VK_F24, {}, "F24"},
        {VK_ADD, Ctrl, "Ctrl+Num +"},
        {VK_OEM_COMMA, {}, ","},
        {VK_OEM_5, {}, "\\"},
        {0x0A, Ctrl, ""},  // no name: no text, modifiers dropped too
        {0, {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::ShortCutToText(rtl::ShortCut(c.key, c.shift)).toStdString(), c.text) << Hex(c.key);
    }
}

TEST(ShortCutText, ParsesTextIgnoringCaseAndModifierOrder) {
    struct Case {
        const char* text;
        TShortCut expected;
    };
    const Case cases[] = {
        {"Ctrl+S", scCtrl | 'S'},
        {"ctrl+s", scCtrl | 'S'},
        {"^S", scCtrl | 'S'},
        {"Alt+Ctrl+Del", scCtrl | scAlt | VK_DELETE},
        {"Shift+F3", scShift | VK_F3},
        {"Enter", VK_RETURN},
        {"ESC", VK_ESCAPE},
        {"Ctrl+Num +", scCtrl | VK_ADD},
        {"5", '5'},  // the digit key, not the keypad one
        {"", 0},
        {"Ctrl+", 0},
        {"Ctrl+Foo", 0},
        {"Hyper+S", 0},
        {"Ctrl S", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::TextToShortCut(c.text), c.expected) << c.text;
    }
}

TEST(ShortCutText, EveryNamedShortCutRoundTrips) {
    int Named = 0;
    for (int Key = 0; Key < 256; ++Key) {
        for (const int Modifiers : {0, int(scShift), int(scCtrl), int(scAlt), scShift | scCtrl | scAlt}) {
            const TShortCut Sc = static_cast<TShortCut>(Key | Modifiers);
            const QString Text = rtl::ShortCutToText(Sc);
            if (Text.isEmpty()) {
                EXPECT_EQ(rtl::TextToShortCut(Text), 0);
                continue;
            }
            ++Named;
            const bool KeypadDigit = Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9;
            const TShortCut Expected = KeypadDigit ? TShortCut((Key - VK_NUMPAD0 + '0') | Modifiers) : Sc;
            EXPECT_EQ(rtl::TextToShortCut(Text), Expected) << Text.toStdString();
        }
    }
    EXPECT_GT(Named, 5 * 90);
}

TEST(ShortCut, PacksKeyAndModifiers) {
    EXPECT_EQ(rtl::ShortCut('S', {ssCtrl, ssLeft, ssDouble}), scCtrl | 'S');  // mouse states ignored
    EXPECT_EQ(rtl::ShortCut(0x100, Ctrl), 0);                                 // key must fit in a byte

    Word Key = 0;
    TShiftState State{ssLeft};
    rtl::ShortCutToKey(scShift | scAlt | VK_F3, Key, State);
    EXPECT_EQ(Key, VK_F3);
    EXPECT_EQ(State, (TShiftState{ssShift, ssAlt}));
}

TEST(QtKeys, KeyFromQtCoversLayoutAndKeypad) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        Word expected;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 'A'},
        {Qt::Key_A, Qt::ShiftModifier, 'A'},
        {Qt::Key_7, Qt::NoModifier, '7'},
        {Qt::Key_7, Qt::KeypadModifier, VK_NUMPAD7},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
        {Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS},
        {Qt::Key_Comma, Qt::KeypadModifier, VK_DECIMAL},
        {Qt::Key_Exclam, Qt::ShiftModifier, '1'},  // shifted symbol: the key it sits on
        {Qt::Key_ParenRight, Qt::ShiftModifier, '0'},
        {Qt::Key_Return, Qt::NoModifier, VK_RETURN},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
        {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},
        {Qt::Key_F3, Qt::NoModifier, VK_F3},
        {Qt::Key_F24, Qt::NoModifier, VK_F24},
        {Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR},
        {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE},
        {Qt::Key_Semicolon, Qt::NoModifier, VK_OEM_1},
        // Letters of Windows-1252 beyond ASCII: their upper-case Windows-1252 code.
        {Qt::Key_Ccedilla, Qt::NoModifier, 0xC7},
        {Qt::Key_Ccedilla, Qt::AltModifier | Qt::ShiftModifier, 0xC7},
        {0xE7, Qt::NoModifier, 0xC7},  // a lower-case ç from a synthetic event
        {Qt::Key_Eacute, Qt::NoModifier, 0xC9},
        {Qt::Key_Iacute, Qt::NoModifier, 0xCD},
        {Qt::Key_Atilde, Qt::NoModifier, 0xC3},
        {Qt::Key_Otilde, Qt::NoModifier, 0xD5},
        {Qt::Key_Ocircumflex, Qt::NoModifier, 0xD4},
        {Qt::Key_Ntilde, Qt::NoModifier, 0xD1},
        {Qt::Key_Aacute, Qt::NoModifier, 0xC1},  // the code VK_ABNT_C1 also has
        {Qt::Key_ssharp, Qt::NoModifier, 0xDF},
        {Qt::Key_ydiaeresis, Qt::NoModifier, 0x9F},  // Ÿ
        {0x160, Qt::NoModifier, 0x8A},               // Š
        {0x152, Qt::NoModifier, 0x8C},               // Œ
        {Qt::Key_multiply, Qt::NoModifier, 0},       // × is no letter
        {Qt::Key_ordfeminine, Qt::NoModifier, 0},
        {0x410, Qt::NoModifier, 0},  // Cyrillic А is no Windows-1252 letter
        {Qt::Key_Print, Qt::NoModifier, VK_SNAPSHOT},
        {Qt::Key_unknown, Qt::NoModifier, 0},
        {Qt::Key_VolumeUp, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::KeyFromQt(c.qtKey, c.modifiers), c.expected) << Hex(c.qtKey);
    }
}

TEST(QtKeys, EveryMappedKeyComesBack) {
    // Keys that Qt does not tell apart come back as the key Qt reports.
    const std::map<Word, Word> Aliases = {
        {VK_LSHIFT, VK_SHIFT}, {VK_RSHIFT, VK_SHIFT}, {VK_LCONTROL, VK_CONTROL}, {VK_RCONTROL, VK_CONTROL},
        {VK_LMENU, VK_MENU},   {VK_RMENU, VK_MENU},   {VK_ABNT_C1, VK_OEM_2},    {VK_OEM_102, VK_OEM_COMMA},
    };
    int Mapped = 0;
    for (int Key = 1; Key < 256; ++Key) {
        const QKeyCombination Combo = rtl::KeyToQt(static_cast<Word>(Key), {ssCtrl});
        if (Combo.key() == Qt::Key_unknown) {
            continue;
        }
        ++Mapped;
        EXPECT_TRUE(Combo.keyboardModifiers().testFlag(Qt::ControlModifier)) << Hex(Key);
        const auto Alias = Aliases.find(static_cast<Word>(Key));
        const Word Expected = Alias == Aliases.end() ? static_cast<Word>(Key) : Alias->second;
        EXPECT_EQ(rtl::KeyFromQt(Combo.key(), Combo.keyboardModifiers()), Expected) << Hex(Key);
    }
    EXPECT_GT(Mapped, 120);
    EXPECT_EQ(rtl::KeyToQt(0xC7).key(), Qt::Key_Ccedilla);
    EXPECT_EQ(rtl::KeyToQt(0xC1).key(), Qt::Key_Slash);  // a shared code is the punctuation key
}

TEST(QtKeys, ShortCutsAndShiftStates) {
    const QKeyCombination CtrlS(Qt::ControlModifier, Qt::Key_S);
    EXPECT_EQ(rtl::ShortCutFromQt(CtrlS), scCtrl | 'S');
    EXPECT_EQ(rtl::ShortCutToQt(scCtrl | 'S'), CtrlS);
    EXPECT_EQ(rtl::ShortCutFromQt(QKeyCombination(Qt::ShiftModifier, Qt::Key_F3)), scShift | VK_F3);
    EXPECT_EQ(rtl::ShortCutToQt(VK_NUMPAD1), QKeyCombination(Qt::KeypadModifier, Qt::Key_1));
    EXPECT_EQ(rtl::ShortCutFromQt(QKeyCombination(Qt::Key_VolumeUp)), 0);

    EXPECT_EQ(rtl::ShiftStateFromQt(Qt::ShiftModifier | Qt::AltModifier, Qt::LeftButton | Qt::MiddleButton),
              (TShiftState{ssShift, ssAlt, ssLeft, ssMiddle}));
    EXPECT_EQ(rtl::ShiftStateFromQt(Qt::ControlModifier | Qt::KeypadModifier, Qt::RightButton),
              (TShiftState{ssCtrl, ssRight}));
    EXPECT_EQ(rtl::ShiftStateToQt({ssShift, ssCtrl, ssAlt, ssLeft}),
              Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

TEST(QtKeys, CharFromQtPrefersThePrintableText) {
    struct Case {
        int qtKey;
        const char16_t* text;
        char16_t expected;  // 0: none
    };
    const Case cases[] = {
        {Qt::Key_A, u"a", u'a'},
        {Qt::Key_T, u"T", u'T'},
        {Qt::Key_Ccedilla, u"ç", u'ç'},
        {Qt::Key_Ccedilla, u"", u'Ç'},   // no text (a synthetic event): the key's own letter
        {Qt::Key_S, u"\x13", u'S'},     // a control character is no text
        {Qt::Key_Space, u" ", u' '},
        {Qt::Key_Return, u"\r", 0},
        {Qt::Key_F1, u"", 0},
        {Qt::Key_A, u"ab", u'A'},  // more than one character: the key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::CharFromQt(c.qtKey, QString::fromUtf16(c.text)), QChar(c.expected)) << Hex(c.qtKey);
    }
}

TEST(Accelerators, AltCharacterMatchesTheCaptionIgnoringCaseAndDeadKeyAccents) {
    struct Case {
        const char* caption;
        char16_t typed;
        bool pressed;
    };
    const Case cases[] = {
        {"&Ção", u'ç', true},
        {"&Ção", u'Ç', true},
        {"&ção", u'Ç', true},
        {"&Ção", u'c', false},  // Ç has a key of its own
        {"&Cancelar", u'ç', false},
        {"&Água", u'a', true},
        {"&Água", u'A', true},
        {"&Água", u'á', true},  // a keyboard that types Á
        {"&Arquivo", u'á', true},
        {"&Éxito", u'e', true},
        {"&Índice", u'i', true},
        {"&Ônibus", u'o', true},
        {"&Õ", u'o', true},
        {"&Ünico", u'u', true},
        {"&Ýpsilon", u'y', true},
        {"&Ñandu", u'n', false},  // marked consonants match only themselves
        {"&Ñandu", u'ñ', true},
        {"&Ångström", u'a', false},  // the ring is no dead key
        {"&Índice", u'e', false},
        {"Op&ção", u'Ç', true},
        {"a&&b", u'b', false},
        {"&&a&b", u'b', true},
        {"fim&", u'f', false},
        {"Sem acelerador", u's', false},
        {"", u'a', false},
        {"&1º", u'1', true},
        {"&Água", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtl::IsAccel(QChar(c.typed), QString::fromUtf8(c.caption)), c.pressed)
            << c.caption << " / " << QString(QChar(c.typed)).toStdString();
    }
    EXPECT_EQ(rtl::GetHotkey("&&a&b"), QChar(u'b'));
    EXPECT_EQ(rtl::GetHotkey("Op&ção"), QChar(u'ç'));  // as written
    EXPECT_TRUE(rtl::GetHotkey("fim&").isNull());
}
