// Controls in component streams: colours, cursors and character sets by name, a scroll bar's
// kind while loading, and the cool bar's bands.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/classes/Filer.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/CoolBar.h"
#include "platform/widgets/ScrollBar.h"
#include "platform/widgets/StdCtrls.h"

namespace {

// Length-prefixed string: one byte holds the count, then the characters follow without a
// terminator, so "Color" becomes 05 and five letters. A single byte holds the count, so S must
// stay within 255 characters.
QByteArray ShortStr(const char* S) {
    return QByteArray(1, static_cast<char>(qstrlen(S))) + S;
}

// The bytes expected in a binary stream for a property whose value is written as a name: the
// property name, the type byte 07, then the value, both strings length-prefixed.
QByteArray Ident(const char* Name, const char* Value) {
    return ShortStr(Name) + QByteArray("\x07", 1) + ShortStr(Value);
}

// Picks the reader by the leading "TPF0" of the binary form; anything else is read as text. The
// caller owns the root, and the components it owns go with it.
std::unique_ptr<TComponent> ReadNew(const QByteArray& Data) {
    TBytesStream In(Data);
    return std::unique_ptr<TComponent>(Data.startsWith("TPF0") ? rtl::ReadComponent(In)
                                                               : rtl::ReadComponentText(In));
}

TEST(ControlStreaming, ColoursCursorsAndCharsetsAreWrittenAndReadByName) {
    TPanel Panel;
    Panel.SetName(QStringLiteral("Painel"));
    Panel.SetColor(clRed);
    Panel.SetCursor(crHandPoint);
    Panel.Font()->SetColor(clWindowText);
    auto* Label = new TLabel(&Panel);
    Label->SetName(QStringLiteral("Rotulo"));
    Label->SetParent(&Panel);
    Label->SetColor(0x00FF8000);  // no name: a number

    TBytesStream Binary;
    rtl::WriteComponent(Binary, &Panel);
    // Entries are searched for anywhere in the stream, so their order is not checked. The label's
    // colour is the type byte 04 and four bytes, lowest first: 0x00FF8000 gives 00 80 FF 00. Its
    // zero bytes are why the length 5 is passed explicitly.
    for (const QByteArray& Entry :
         {Ident("Color", "clRed"), Ident("Cursor", "crHandPoint"), Ident("Font.Color", "clWindowText"),
          Ident("Font.Charset", "DEFAULT_CHARSET"),
          ShortStr("Color") + QByteArray("\x04\x00\x80\xFF\x00", 5)}) {
        EXPECT_GE(Binary.Bytes().indexOf(Entry), 0) << Entry.toHex().toStdString();
    }
    TBytesStream Text;
    rtl::WriteComponentText(Text, &Panel);
    // The line breaks on both ends make each match a whole line, and the indentation tells the
    // panel's Color (two spaces) from the label's (four). 16744448 is 0x00FF8000 in decimal.
    for (const char* Line : {"\r\n  Cursor = crHandPoint\r\n", "\r\n  Color = clRed\r\n",
                             "\r\n  Font.Charset = DEFAULT_CHARSET\r\n  Font.Color = clWindowText\r\n",
                             "\r\n    Color = 16744448\r\n"}) {
        EXPECT_TRUE(Text.Bytes().contains(Line)) << Line << Text.Bytes().toStdString();
    }

    // As written, and as a person types it: names in any case, numbers in any form.
    const QByteArray Typed =
        "object Painel: TPanel\r\n  Cursor = CRHANDPOINT\r\n  Color = clred\r\n  Font.Charset = "
        "ansi_charset\r\n"
        "  Font.Color = clWindowText\r\n  object Rotulo: TLabel\r\n    Color = $00FF8000\r\n  end\r\nend\r\n";
    for (const QByteArray& Data : {Binary.Bytes(), Text.Bytes(), Typed}) {
        const auto Root = ReadNew(Data);
        auto* ReadPanel = dynamic_cast<TPanel*>(Root.get());
        ASSERT_NE(ReadPanel, nullptr);
        EXPECT_EQ(ReadPanel->Color(), clRed);
        EXPECT_EQ(ReadPanel->Cursor(), crHandPoint);
        EXPECT_EQ(ReadPanel->Font()->Color(), clWindowText);
        // Only the typed text names ANSI_CHARSET; the two written streams carry the charset the
        // panel's font had without being set.
        EXPECT_EQ(ReadPanel->Font()->Charset(), Data == Typed ? ANSI_CHARSET : DEFAULT_CHARSET);
        auto* ReadLabel = dynamic_cast<TLabel*>(ReadPanel->FindComponent(QStringLiteral("Rotulo")));
        ASSERT_NE(ReadLabel, nullptr);
        EXPECT_EQ(ReadLabel->Color(), 0x00FF8000);
    }
}

// The bad value comes after the panel's Color and inside a child, so the failed read has to undo
// both: the label must be gone and the colour must still be clBlue, not the clRed read before it.
TEST(ControlStreaming, AnUnknownCursorNameFailsNamingThePropertyAndLeavesThePanelAsItWas) {
    const QByteArray Text =
        "object Painel: TPanel\r\n  Color = clRed\r\n  object Rotulo: TLabel\r\n    Cursor = crMaozinha\r\n"
        "  end\r\nend\r\n";
    TPanel Panel;
    Panel.SetColor(clBlue);
    TBytesStream In(Text);
    try {
        rtl::ReadComponentText(In, &Panel);
        ADD_FAILURE() << "read";
    } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(),
                  QStringLiteral("Erro ao ler Rotulo.Cursor: Valor de propriedade inválido: crMaozinha"));
    }
    EXPECT_EQ(Panel.ComponentCount(), 0);
    EXPECT_EQ(Panel.ControlCount(), 0);
    EXPECT_EQ(Panel.Color(), clBlue);
}

TEST(ControlStreaming, AScrollBarsKindSwapsItsSizeOnlyOutsideLoading) {
    TScrollBar Bar;
    Bar.SetBounds(0, 0, 121, 17);
    Bar.SetKind(sbVertical);
    EXPECT_EQ(Bar.Width(), 17);
    EXPECT_EQ(Bar.Height(), 121);
    // Width and Height come before Kind here. A swap while loading would turn the stored 17 by 200
    // into 200 by 17.
    const auto Root = ReadNew(
        "object Barra: TScrollBar\r\n  Width = 17\r\n  Height = 200\r\n  Kind = sbVertical\r\n"
        "  Max = 500\r\n  Position = 300\r\nend\r\n");
    auto* Read = dynamic_cast<TScrollBar*>(Root.get());
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->Kind(), sbVertical);
    EXPECT_EQ(Read->Width(), 17);
    EXPECT_EQ(Read->Height(), 200);
    EXPECT_EQ(Read->Position(), 300);
}

TEST(CoolBar, BandsFollowTheChildrenAndAutoSizeFitsThem) {
    TCoolBar Bar;
    Bar.SetBounds(0, 0, 300, 75);
    Bar.SetAutoSize(true);
    auto* Tools = new TToolBar(&Bar);
    Tools->SetParent(&Bar);
    auto* Panel = new TPanel(&Bar);
    Panel->SetParent(&Bar);
    // The rectangles are left, top, right, bottom: the tool bar takes 29 pixels, the panel the
    // next 41, and AutoSize shrinks the bar from 75 to 29 + 41 = 70.
    EXPECT_EQ(Tools->BoundsRect(), TRect(0, 0, 300, 29));
    EXPECT_EQ(Panel->BoundsRect(), TRect(0, 29, 300, 70));
    EXPECT_EQ(Bar.Height(), 70);
    Bar.SetWidth(400);
    EXPECT_EQ(Panel->Width(), 400) << "bands are as wide as the bar";
    delete Tools;
    EXPECT_EQ(Panel->BoundsRect(), TRect(0, 0, 400, 41));
    EXPECT_EQ(Bar.Height(), 41);

    // Once vertical, the bar fits its width to the band instead: the panel keeps its height of 41,
    // and its new width of 96 becomes the bar's.
    Bar.SetVertical(true);
    Panel->SetWidth(96);
    EXPECT_EQ(Panel->BoundsRect(), TRect(0, 0, 96, 41));
    EXPECT_EQ(Bar.Width(), 96);
}

TEST(CoolBar, BandsWithoutBreakShareTheRowAndTheLastTakesTheRest) {
    TCoolBar Bar;
    Bar.SetBounds(0, 0, 500, 26);
    auto* Main = new TToolBar(&Bar);
    Main->SetParent(&Bar);
    Main->SetHeight(26);
    auto* Record = new TToolBar(&Bar);
    Record->SetParent(&Bar);
    Record->SetBounds(0, 0, 120, 26);
    // Moved ahead of the first band, and the first band joins its row.
    Bar.SetBandIndex(Record, 0);
    // Break says whether a band starts a new row. Record, now first, keeps its own; clearing
    // Main's puts it to the right of Record, from 120 to the bar's edge at 500.
    Bar.SetBreak(Main, false);
    EXPECT_EQ(Bar.BandIndex(Record), 0);
    EXPECT_FALSE(Bar.Break(Main));
    EXPECT_TRUE(Bar.Break(Record));
    EXPECT_EQ(Record->BoundsRect(), TRect(0, 0, 120, 26));
    EXPECT_EQ(Main->BoundsRect(), TRect(120, 0, 500, 26));
    Bar.SetWidth(300);
    EXPECT_EQ(Main->BoundsRect(), TRect(120, 0, 300, 26));
    // A hidden band leaves its row to the others (at the next arrangement); a removed one is
    // forgotten.
    Record->SetVisible(false);
    // The resize is what triggers the arrangement; Main then starts at 0 rather than 120.
    Bar.SetWidth(310);
    EXPECT_EQ(Main->BoundsRect(), TRect(0, 0, 310, 26));
    Record->SetVisible(true);
    delete Record;
    EXPECT_EQ(Bar.BandIndex(Record), -1);
    // Main is expected to fill the row with no resize after the delete.
    EXPECT_EQ(Main->BoundsRect(), TRect(0, 0, 310, 26));
}

}  // namespace
