// The plain-text rich edit: selection in characters, the length limit for typing, pasting and
// code, undo, the Modified flag and the addresses it finds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTextEdit>

#include "platform/os/Keys.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/RichEdit.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Each test gets a fresh form and editor; the editor is built with the form as its owner and
// parent, and no test deletes it.
class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form.SetBounds(0, 0, 400, 300);
        Edit = new TRichEdit(&Form);
        Edit->SetName(QStringLiteral("Edit"));
        Edit->SetParent(&Form);
        Edit->SetBounds(0, 0, 380, 200);
    }
    TForm Form{nullptr};
    TRichEdit* Edit = nullptr;
};

TEST_F(RichEditTest, SelectionCountsCharactersAndLineBreaksAsOne) {
    // The closing line break ends "dois" without opening a third line, so two lines are counted.
    Edit->Lines()->SetText(QStringLiteral("um\r\ndois\r\n"));
    EXPECT_EQ(S(Edit->Text()), "um\ndois");
    EXPECT_EQ(Edit->Lines()->Count(), 2);
    EXPECT_FALSE(Edit->Modified()) << "set by code";
    // From 1, four characters are "m", the break, "d" and "o"; replacing them with "X" leaves "u"
    // + "X" + "is" and the caret at 1 + 1 = 2.
    Edit->SetSelStart(1);
    Edit->SetSelLength(4);
    EXPECT_EQ(S(Edit->SelText()), "m\ndo");
    Edit->SetSelText(QStringLiteral("X"));
    EXPECT_EQ(S(Edit->Text()), "uXis");
    EXPECT_TRUE(Edit->Modified());
    EXPECT_EQ(Edit->SelStart(), 2);
    EXPECT_TRUE(Edit->CanUndo());
    Edit->Undo();
    EXPECT_EQ(S(Edit->Text()), "um\ndois");
    Edit->Redo();
    EXPECT_EQ(S(Edit->Text()), "uXis");
    Edit->SetSelStart(100);
    EXPECT_EQ(Edit->SelStart(), 4) << "clamped to the text";
}

TEST_F(RichEditTest, MaxLengthCutsWhatIsTypedPastedOrInsertedByCode) {
    Edit->SetMaxLength(5);
    Form.SetVisible(true);
    TLiveWindow Janela(Form);
    Janela.Type("Edit", QStringLiteral("abcdefg"));
    EXPECT_EQ(S(Edit->Text()), "abcde");
    Edit->SetSelStart(1);
    Edit->SetSelLength(2);  // "bc" replaced: room for two
    QApplication::clipboard()->setText(QStringLiteral("123456"));
    // Pasting goes straight to the inner QTextEdit, so the limit must hold there too: 5 - 2
    // selected leaves 3, and only "12" fits.
    Edit->TextEdit()->paste();
    EXPECT_EQ(S(Edit->Text()), "a12de");
    Edit->SetSelStart(0);
    Edit->SetSelText(QStringLiteral("zz"));
    EXPECT_EQ(S(Edit->Text()), "a12de") << "no room";
    // Zero lifts the limit; the refused insertion left the caret at 0, so "zz" lands in front and
    // the text grows to 7.
    Edit->SetMaxLength(0);
    Edit->SetSelText(QStringLiteral("zz"));
    EXPECT_EQ(S(Edit->Text()), "zza12de");
}

TEST_F(RichEditTest, AddressesAreFoundOnEveryChangeOnlyWhileDetectionIsOn) {
    Edit->SetText(QStringLiteral("ver http://a.b/c, depois www.d.e."));
    EXPECT_TRUE(Edit->Links().empty());
    // Switching detection on scans the text already present, without waiting for a change.
    Edit->SetAutoUrlDetect(true);
    // Asserted, because the indexing below needs both entries.
    ASSERT_EQ(Edit->Links().size(), 2u);
    EXPECT_EQ(Edit->Links()[0].Start, 4);
    EXPECT_EQ(Edit->Links()[0].Length, 12) << "the comma ends it";
    EXPECT_EQ(Edit->Links()[1].Length, 7) << "the full stop ends it";
    // The first address covers positions 4 to 15 (4 + 12 - 1), so 3 and 16 miss.
    EXPECT_NE(Edit->LinkAt(6), nullptr);
    EXPECT_EQ(Edit->LinkAt(3), nullptr);
    EXPECT_NE(Edit->LinkAt(15), nullptr);
    EXPECT_EQ(Edit->LinkAt(16), nullptr);
    // Addresses are marked with extra selections, one each, which overlay the document without
    // editing it.
    EXPECT_EQ(Edit->TextEdit()->extraSelections().size(), 2);
    Edit->SetText(QStringLiteral("nada"));
    EXPECT_TRUE(Edit->Links().empty());
    EXPECT_EQ(S(Edit->Text()), "nada") << "the text itself never changes";
    Edit->SetAutoUrlDetect(false);
    Edit->SetText(QStringLiteral("http://x.y"));
    EXPECT_TRUE(Edit->Links().empty());
}

}  // namespace
