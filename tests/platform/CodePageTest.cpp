#include <gtest/gtest.h>

#include "tests/support/TestUtil.h"

#include <ostream>

#include "platform/rtl/CodePage.h"


using rtl::codepage::Decode;
using rtl::codepage::Encode;
using rtl::codepage::InPage;
using rtl::codepage::TCodePage;
using rtl::codepage::ToByte;
using rtl::codepage::ToChar;

namespace {
QByteArray Bytes(std::initializer_list<int> Values) {
    QByteArray Result;
    for (const int V : Values)
        Result.append(static_cast<char>(V));
    return Result;
}
}  // namespace

TEST(CodePage_Encode, KnownTextsBothWays) {
    struct Case { QString text; TCodePage page; QByteArray bytes; };
    const Case cases[] = {
        {"Ação", TCodePage::Windows1252, Bytes({0x41, 0xE7, 0xE3, 0x6F})},
        {"Ação", TCodePage::CP850, Bytes({0x41, 0x87, 0xC6, 0x6F})},
        {"€", TCodePage::Windows1252, Bytes({0x80})},
        {"“aspas” – …", TCodePage::Windows1252, Bytes({0x93, 'a', 's', 'p', 'a', 's', 0x94, ' ', 0x96, ' ', 0x85})},
        {"ÇÃÕÉÍÓÚÂÊÔÀÜçãõéíóúâêôàü", TCodePage::CP850,
         Bytes({0x80, 0xC7, 0xE5, 0x90, 0xD6, 0xE0, 0xE9, 0xB6, 0xD2, 0xE2, 0xB7, 0x9A,
                0x87, 0xC6, 0xE4, 0x82, 0xA1, 0xA2, 0xA3, 0x83, 0x88, 0x93, 0x85, 0x81})},
        {"ºª°", TCodePage::CP850, Bytes({0xA7, 0xA6, 0xF8})},
        {"┌─┐", TCodePage::CP850, Bytes({0xDA, 0xC4, 0xBF})},
        {"\u00A0\u00FF", TCodePage::CP850, Bytes({0xFF, 0x98})},
        {"", TCodePage::Windows1252, QByteArray()},
        {QString(QChar(0)) + "\x7F", TCodePage::CP850, Bytes({0x00, 0x7F})},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.text, c.page), c.bytes) << c.text.toStdString();
        EXPECT_EQ(Decode(c.bytes, c.page), c.text) << c.text.toStdString();
    }
}

TEST(CodePage_Encode, OutsideThePageBecomesOneQuestionMark) {
    struct Case { QString text; TCodePage page; QByteArray bytes; };
    const Case cases[] = {
        {"€", TCodePage::CP850, "?"},                   // CP850 has no euro
        {"a┌b", TCodePage::Windows1252, "a?b"},
        {"日本", TCodePage::Windows1252, "??"},
        {"x😀y", TCodePage::Windows1252, "x?y"},        // a surrogate pair is one character
        {"😀😀", TCodePage::CP850, "??"},
        {QString(QChar(0xD800)) + "a", TCodePage::Windows1252, "?a"},  // lone high surrogate
        {"a" + QString(QChar(0xDC00)), TCodePage::Windows1252, "a?"},  // lone low surrogate
        {QString(QChar(0x81)), TCodePage::Windows1252, "?"},           // control char that 1252 lacks
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.text, c.page), c.bytes) << c.text.toStdString();
}

TEST(CodePage_Decode, UndefinedWindows1252BytesBecomeQuestionMarks) {
    for (const int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        EXPECT_EQ(ToChar(static_cast<unsigned char>(b)), u'?') << std::hex << b;
        EXPECT_EQ(Decode(Bytes({'a', b, 'z'})), "a?z") << std::hex << b;
    }
    EXPECT_EQ(ToChar(0x80), u'€');
    EXPECT_EQ(ToChar(0x9F), u'Ÿ');
    EXPECT_EQ(ToChar(0x80, TCodePage::CP850), u'Ç');
}

TEST(CodePage_Table, EveryDefinedByteRoundTrips) {
    for (const TCodePage page : {TCodePage::Windows1252, TCodePage::CP850}) {
        int defined = 0;
        for (int b = 0; b < 256; ++b) {
            const char16_t c = ToChar(static_cast<unsigned char>(b), page);
            if (c == u'?' && b != '?')
                continue;  // an undefined byte
            ++defined;
            EXPECT_TRUE(InPage(c, page)) << b;
            EXPECT_EQ(ToByte(c, page), b) << b;
        }
        EXPECT_EQ(defined, page == TCodePage::CP850 ? 256 : 251);
    }
    EXPECT_FALSE(InPage(u'€', TCodePage::CP850));
    EXPECT_FALSE(InPage(u'日'));
    EXPECT_EQ(ToByte(u'日'), '?');
}

TEST(CodePage_Decode, AsciiAndLongTextKeepTheirLength) {
    const QByteArray ascii(100000, 'x');
    EXPECT_EQ(Decode(ascii), QString(100000, u'x'));
    QByteArray mixed;
    for (int i = 0; i < 256 * 64; ++i)
        mixed.append(static_cast<char>(i & 0xFF));
    const QString text = Decode(mixed, TCodePage::CP850);
    ASSERT_EQ(text.size(), mixed.size());
    EXPECT_EQ(Encode(text, TCodePage::CP850), mixed);
}
