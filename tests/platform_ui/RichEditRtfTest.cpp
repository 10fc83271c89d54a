// The rich edit with formatting: RTF in and out through the engine, character attributes of the
// selection and of the word at the caret, paragraph attributes in points, tab stops, undo kinds,
// files, find, and the data-aware form over a memo field holding RTF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/os/Keys.h"
#include "platform/printing/Printers.h"
#include "platform/richtext/Rtf.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/RichEdit.h"

namespace {

// Converts to UTF-8 so that gtest compares and prints plain strings; expected literals such as
// "três" are therefore matched as UTF-8 bytes.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Shows as "um dois três" and "quatro": the first paragraph centered with "dois" bold, the second
// justified. The word "dois" takes positions 3 to 6, the paragraph break is 12 and "quatro" starts
// at 13; the tests below count on these positions. The escape \'ea is one byte, ê, so the s after
// it is ordinary text.
const QByteArray DoisParagrafos =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\qc um {\\b dois} tr\\'eas\\par\\pard\\qj quatro\\par}";

// The character format at document position Pos (of the character after it).
QTextCharFormat FormatoEm(TRichEdit* E, int Pos) {
    QTextCursor C(E->TextEdit()->document());
    C.setPosition(Pos + 1);
    return C.charFormat();
}

// Gives each test a fresh form with one rich edit in RTF mode. Edit is created with Form as its
// owner and parent, and the fixture itself never deletes it. Tests that need a second control to
// read results back make their own and must switch it to RTF mode themselves.
class RichEditRtfTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form.SetBounds(0, 0, 500, 300);
        Edit = new TRichEdit(&Form);
        Edit->SetName(QStringLiteral("Edit"));
        Edit->SetParent(&Form);
        Edit->SetBounds(0, 0, 480, 260);
        // The control starts in plain mode, where RTF source is kept as ordinary text, so the
        // formatted tests have to turn it off.
        Edit->SetPlainText(false);
    }
    // The start is set before the length because the length counts from it. Selecionar(3, 4) on
    // "um dois" takes "dois".
    void Selecionar(int Inicio, int Tamanho) {
        Edit->SetSelStart(Inicio);
        Edit->SetSelLength(Tamanho);
    }
    TForm Form{nullptr};
    TRichEdit* Edit = nullptr;
};

TEST_F(RichEditRtfTest, TextWithRtfHeaderIsReadFormattedAndAnythingElseShowsAsItIs) {
    struct Caso {
        const char* Entrada;
        const char* Mostrado;
    };
    // Blanks before the header do not stop the text from being read as RTF, but a header in the
    // middle of other text does. Refused RTF falls back to its own source here without an
    // exception, unlike SetRtfText and LoadFromFile.
    const Caso Casos[] = {
        {"  {\\rtf1 {\\b negrito}\\par}", "negrito"},
        {"texto {\\rtf solto", "texto {\\rtf solto"},
        {"{\\rtf1 \\u99999 x}", "{\\rtf1 \\u99999 x}"},  // refused by the reader
        {"", ""},
    };
    // The same control takes all the entries in turn, so the empty one at the end also checks that
    // the source shown before it is cleared.
    for (const Caso& C : Casos) {
        Edit->SetText(QString::fromLatin1(C.Entrada));
        EXPECT_EQ(S(Edit->Text()), C.Mostrado) << C.Entrada;
        EXPECT_FALSE(Edit->Modified()) << C.Entrada;
        EXPECT_FALSE(Edit->CanUndo()) << "loading is no undo step: " << C.Entrada;
    }
    Edit->SetText(QString::fromLatin1(DoisParagrafos));
    // The closing \par ends the second paragraph and adds no empty third one, so no line break
    // follows "quatro".
    EXPECT_EQ(S(Edit->Text()), "um dois três\nquatro");
    EXPECT_EQ(FormatoEm(Edit, 3).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatoEm(Edit, 0).fontWeight(), QFont::Bold);

    Edit->SetPlainText(true);
    Edit->SetText(QStringLiteral("{\\rtf1 x}"));
    EXPECT_EQ(S(Edit->Text()), "{\\rtf1 x}") << "plain mode keeps the source";
}

// Writes RTF from one control and reads it in another, so that only what the RTF carries can reach
// the second. Color is set by hand on top of the loaded text, which checks that later edits are
// written as well as loaded formatting.
TEST_F(RichEditRtfTest, RtfTextReadsBackToTheSameTextRunsAndParagraphs) {
    Edit->SetText(QString::fromLatin1(DoisParagrafos));
    Selecionar(0, 2);
    Edit->SelAttributes()->SetColor(clRed);
    const QByteArray Rtf = Edit->RtfText();
    TRichEdit Outro;
    Outro.SetPlainText(false);
    Outro.SetRtfText(Rtf);
    EXPECT_EQ(S(Outro.Text()), "um dois três\nquatro");
    EXPECT_EQ(FormatoEm(&Outro, 4).fontWeight(), QFont::Bold);
    EXPECT_EQ(rtl::QColorToColor(FormatoEm(&Outro, 0).foreground().color()), clRed);
    Outro.SetSelStart(0);
    EXPECT_EQ(Outro.Paragraph()->Alignment(), paCenter);
    // Position 14 is inside "quatro", which starts at 13, so Paragraph() now answers for the
    // second paragraph. The attributes follow the caret.
    Outro.SetSelStart(14);
    EXPECT_EQ(Outro.Paragraph()->Alignment(), paJustify);

    // A refused text leaves the document and raises.
    EXPECT_THROW(Outro.SetRtfText("{\\rtf1 \\u99999}"), ERtfError);
    EXPECT_EQ(S(Outro.Text()), "um dois três\nquatro");

    // Selection only.
    Selecionar(3, 4);
    // The mode belongs to Edit and narrows what its RtfText writes. Outro keeps its own mode and
    // loads the fragment as its whole document.
    Edit->SetStreamMode({smSelection});
    Outro.SetRtfText(Edit->RtfText());
    EXPECT_EQ(S(Outro.Text()), "dois");
}

// The steps build on each other: the "X" typed in the second part moves everything after it by
// one, and the positions used later count on that.
TEST_F(RichEditRtfTest, WordAttributesChangeTheWordAtTheCaretAndSelectionAttributesTheSelection) {
    Edit->SetText(QStringLiteral("um dois tres"));
    Edit->SetSelStart(5);  // inside "dois"
    Edit->WordAttributes()->SetStyle(TFontStyles{fsBold});
    // Checks all 12 characters, not just the word: "dois" is 3 to 6, so the blanks at 2 and 7 must
    // stay as they were.
    for (int P = 0; P < 12; ++P) {
        EXPECT_EQ(FormatoEm(Edit, P).fontWeight() == QFont::Bold, P >= 3 && P < 7) << P;
    }
    EXPECT_TRUE(Edit->WordAttributes()->Style().Contains(fsBold));
    EXPECT_EQ(Edit->SelLength(), 0) << "the caret stays";

    // Nothing selected: the selection's attributes are what the caret types next.
    Edit->SetSelStart(1);
    // With no selection, setting a style must leave existing characters alone and wait for the
    // next insertion. The "X" goes in at position 1 and becomes italic, while the "u" before it
    // does not.
    Edit->SelAttributes()->SetStyle(TFontStyles{fsItalic});
    EXPECT_FALSE(FormatoEm(Edit, 0).fontItalic());
    Edit->SetSelText(QStringLiteral("X"));
    EXPECT_TRUE(FormatoEm(Edit, 1).fontItalic());

    // The text is now "uXm dois tres", so "tres" starts at 9 instead of 8 and the blank before it
    // is at 8.
    Selecionar(9, 4);  // "tres"
    TTextAttributes* A = Edit->SelAttributes();
    A->SetName(QStringLiteral("Courier New"));
    A->SetSize(20);
    // The valid size goes first so that the two ignored values have something to leave in place; a
    // size of 0 or -3 must not reset the 20.
    A->SetSize(0);
    A->SetSize(-3);
    A->SetBackColor(clYellow);
    A->SetSubscriptStyle(sstSuperscript);
    EXPECT_EQ(S(A->Name()), "Courier New");
    EXPECT_EQ(A->Size(), 20) << "0 or less ignored";
    EXPECT_EQ(A->BackColor(), clYellow);
    EXPECT_EQ(A->SubscriptStyle(), sstSuperscript);
    // Superscript and subscript are one setting with three values: setting one replaces the other,
    // and sstNone clears either.
    A->SetSubscriptStyle(sstSubscript);
    EXPECT_EQ(A->SubscriptStyle(), sstSubscript);
    A->SetSubscriptStyle(sstNone);
    EXPECT_EQ(A->SubscriptStyle(), sstNone);
    // A point size of 0 is what Qt gives for a format with no size set, so the blank at 8 never
    // received the 20 points.
    EXPECT_EQ(FormatoEm(Edit, 8).fontPointSize(), 0) << "the blank before is untouched";

    TFont Fonte;
    Fonte.SetName(QStringLiteral("Arial"));
    Fonte.SetSize(14);
    Fonte.SetStyle(TFontStyles{fsUnderline});
    Fonte.SetColor(clBlue);
    // Assign replaces what the selection had: Courier New at 20 points becomes Arial at 14. The
    // style check compares whole sets, so a style beyond underline would fail it.
    A->Assign(Fonte);
    EXPECT_EQ(S(A->Name()), "Arial");
    EXPECT_EQ(A->Size(), 14);
    EXPECT_EQ(A->Style(), TFontStyles{fsUnderline});
    EXPECT_EQ(A->Color(), clBlue);
}

// The left indent is measured from the first line, not from the margin. Qt instead keeps a margin
// for the paragraph and an offset for its first line, so setting either indent has to adjust these
// without disturbing the other.
TEST_F(RichEditRtfTest, IndentsAreInPointsAndFirstAndLeftIndentsKeepEachOther) {
    Edit->SetText(QStringLiteral("um\ndois"));
    TParaAttributes* P = Edit->Paragraph();
    // 36 points are 36 * 4/3 = 48 pixels. The margin moves all lines by 48, and the text indent of
    // -48 pulls the first line back to 0.
    P->SetLeftIndent(36);
    const QTextBlockFormat F = Edit->TextEdit()->document()->firstBlock().blockFormat();
    EXPECT_DOUBLE_EQ(F.leftMargin(), 48.0) << "4/3 px a point";
    EXPECT_DOUBLE_EQ(F.textIndent(), -48.0) << "the first line stays at 0";
    EXPECT_EQ(P->FirstIndent(), 0);
    // The first line moves to 18 points and the others go with it, to 18 + 36 = 54, so the left
    // indent still reads 36.
    P->SetFirstIndent(18);
    EXPECT_EQ(P->FirstIndent(), 18);
    EXPECT_EQ(P->LeftIndent(), 36) << "relative to the first line";
    P->SetRightIndent(9);
    EXPECT_EQ(P->RightIndent(), 9);
    EXPECT_EQ(Edit->TextEdit()->document()->lastBlock().blockFormat().leftMargin(), 0) << "one paragraph";

    // Out of range: 22 inches either way.
    P->SetFirstIndent(1'000'000);
    EXPECT_EQ(P->FirstIndent(), TParaAttributes::MaxIndent);
    P->SetLeftIndent(-1'000'000);
    EXPECT_EQ(P->LeftIndent(), -TParaAttributes::MaxIndent);

    // All paragraphs of the selection; spacing and line spacing.
    Selecionar(0, 5);
    P->SetSpaceBefore(6);
    P->SetSpaceAfter(12);
    P->SetLineSpacing(lsSpecifiedOrMore, 12);
    // The caret moves into the second paragraph, so the values read next show that the settings
    // reached more than the first one.
    Edit->SetSelStart(4);
    EXPECT_EQ(P->SpaceBefore(), 6);
    EXPECT_EQ(P->SpaceAfter(), 12);
    EXPECT_EQ(P->LineSpacingRule(), lsSpecifiedOrMore);
    EXPECT_EQ(P->LineSpacing(), 12);
    P->SetLineSpacing(lsSingle, 0);
    EXPECT_EQ(P->LineSpacingRule(), lsSingle);

    for (const TParaAlignment A : {paRightJustify, paCenter, paJustify, paLeftJustify}) {
        P->SetAlignment(A);
        EXPECT_EQ(P->Alignment(), A);
    }
}

// Tab positions are points in the control and twips, 20 to a point, in RTF. Alignment and leader
// belong to one stop, so the first stop is left at its defaults to show that the second one's
// settings do not spread to it.
TEST_F(RichEditRtfTest, TabStopsKeepAlignmentAndLeaderThroughRtf) {
    Edit->SetText(QStringLiteral("a\tb\tc"));
    TParaAttributes* P = Edit->Paragraph();
    // The count comes first because a tab index has to be below it: with three stops 0 to 2 are
    // valid, and Tab(3) raises ERangeError.
    P->SetTabCount(3);
    P->SetTab(0, 72);
    P->SetTab(1, 144);
    P->SetTabAlignment(1, taRightTab);
    P->SetTabLeader(1, tlDotted);
    P->SetTab(2, 216);
    P->SetTabAlignment(2, taVerticalTab);
    EXPECT_THROW(P->SetTabCount(TParaAttributes::MaxTabStops + 1), ERangeError);
    EXPECT_THROW(P->Tab(3), ERangeError);

    const QByteArray Rtf = Edit->RtfText();
    EXPECT_TRUE(Rtf.contains("\\tqr")) << Rtf.constData();
    EXPECT_TRUE(Rtf.contains("\\tldot")) << Rtf.constData();
    // The stop at 216 points is written as 216 * 20 = 4320 twips. Bar tabs have their own control
    // word, \tb, which carries the position itself.
    EXPECT_TRUE(Rtf.contains("\\tb4320")) << "the bar stays a bar: " << Rtf.constData();
    TRichEdit Outro;
    Outro.SetPlainText(false);
    Outro.SetRtfText(Rtf);
    TParaAttributes* Q = Outro.Paragraph();
    ASSERT_EQ(Q->TabCount(), 3);
    EXPECT_EQ(Q->Tab(0), 72);
    EXPECT_EQ(Q->Tab(1), 144);
    EXPECT_EQ(Q->TabAlignment(0), taOrdinaryTab);
    EXPECT_EQ(Q->TabAlignment(1), taRightTab);
    EXPECT_EQ(Q->TabLeader(0), tlNone);
    EXPECT_EQ(Q->TabLeader(1), tlDotted);
    EXPECT_EQ(Q->TabAlignment(2), taVerticalTab);
    EXPECT_EQ(Q->Tab(2), 216);
    Q->SetTabCount(0);
    EXPECT_EQ(Q->TabCount(), 0);
}

// The selection covers "um" and the first two letters of "dois", so both paragraphs get bullets
// and "tres" does not.
TEST_F(RichEditRtfTest, BulletsMakeOneListOfTheSelectedParagraphs) {
    Edit->SetText(QStringLiteral("um\ndois\ntres"));
    Selecionar(0, 5);
    Edit->Paragraph()->SetNumbering(nsBullet);
    QTextDocument* Doc = Edit->TextEdit()->document();
    // The assertion has to come before the comparison below it: two paragraphs without a list
    // would both give null and count as equal.
    ASSERT_NE(Doc->findBlockByNumber(0).textList(), nullptr);
    EXPECT_EQ(Doc->findBlockByNumber(0).textList(), Doc->findBlockByNumber(1).textList());
    EXPECT_EQ(Doc->findBlockByNumber(2).textList(), nullptr);
    EXPECT_EQ(Edit->Paragraph()->Numbering(), nsBullet);
    Edit->Paragraph()->SetNumbering(nsNone);
    EXPECT_EQ(Doc->findBlockByNumber(0).textList(), nullptr);
    EXPECT_EQ(Doc->findBlockByNumber(1).textList(), nullptr);
    EXPECT_EQ(S(Edit->Text()), "um\ndois\ntres");
}

TEST_F(RichEditRtfTest, BulletsAreWrittenToRtfAndReadBackAsOneListPerRun) {
    Edit->SetText(QStringLiteral("um\ndois\ntres\nquatro"));
    Selecionar(0, 5);  // "um", "dois"
    Edit->Paragraph()->SetNumbering(nsBullet);
    // Position 15 is inside "quatro", which starts at 13. With "tres" left plain in between, the
    // bullets form two separate runs.
    Edit->SetSelStart(15);  // "quatro"
    Edit->Paragraph()->SetNumbering(nsBullet);
    const QByteArray Rtf = Edit->RtfText();
    // The bullet mark is written once for each bulleted paragraph, not once for each list: two in
    // the first run and one in the second make three.
    EXPECT_EQ(Rtf.count("\\pnlvlblt"), 3) << Rtf.constData();
    TRichEdit Outro;
    Outro.SetPlainText(false);
    Outro.SetRtfText(Rtf);
    EXPECT_EQ(S(Outro.Text()), "um\ndois\ntres\nquatro") << "the bullet is no text";
    // The pointer is used again after the next SetRtfText, which counts on loading to fill the
    // same QTextDocument and not put a new one in its place.
    QTextDocument* Doc = Outro.TextEdit()->document();
    ASSERT_NE(Doc->findBlockByNumber(0).textList(), nullptr);
    EXPECT_EQ(Doc->findBlockByNumber(0).textList(), Doc->findBlockByNumber(1).textList());
    EXPECT_EQ(Doc->findBlockByNumber(2).textList(), nullptr);
    ASSERT_NE(Doc->findBlockByNumber(3).textList(), nullptr);
    EXPECT_NE(Doc->findBlockByNumber(3).textList(), Doc->findBlockByNumber(0).textList()) << "a list per run";
    EXPECT_EQ(Doc->findBlockByNumber(0).textList()->format().style(), QTextListFormat::ListDisc);
    // Comparing the bytes of a second writing catches losses that the checks on single paragraphs
    // miss, such as markup that grows or changes with each load and save.
    EXPECT_EQ(Outro.RtfText(), Rtf) << "written again the same";

    // Another word processor's bullet paragraph; numbered levels stay plain paragraphs.
    Outro.SetRtfText("{\\rtf1{\\pard{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}item\\par}"
                     "{\\pard{\\*\\pn\\pnlvlbody\\pndec}outro\\par}}");
    EXPECT_EQ(S(Outro.Text()), "item\noutro");
    EXPECT_NE(Doc->findBlockByNumber(0).textList(), nullptr);
    EXPECT_EQ(Doc->findBlockByNumber(1).textList(), nullptr);
    Outro.SetSelStart(1);
    EXPECT_EQ(Outro.Paragraph()->Numbering(), nsBullet);
}

// Follows one chain of edits in which each step starts from the text and caret the one before
// left. Keys are sent to a visible form, so typing, Backspace and Ctrl+Z take the same way as a
// user's.
TEST_F(RichEditRtfTest, EveryUndoStepKeepsTheKindOfWhatMadeIt) {
    Form.SetVisible(true);
    TLiveWindow Janela(Form);
    Janela.Type("Edit", QStringLiteral("abc"));
    EXPECT_EQ(Edit->UndoName(), unTyping);
    EXPECT_EQ(Edit->RedoName(), unUnknown);
    Selecionar(1, 1);
    Edit->CutToClipboard();
    EXPECT_EQ(S(Edit->Text()), "ac");
    EXPECT_EQ(Edit->UndoName(), unCut);
    // Undoing moves the cut from the undo side to the redo side with its kind, and the typing
    // below it becomes the next step to undo.
    Edit->Undo();
    EXPECT_EQ(S(Edit->Text()), "abc");
    EXPECT_EQ(Edit->UndoName(), unTyping);
    EXPECT_EQ(Edit->RedoName(), unCut);
    Edit->Redo();
    EXPECT_EQ(Edit->UndoName(), unCut);

    // Replaces the "b" that the cut put on the clipboard. After the redo the caret stands between
    // "a" and "c", so the paste gives "azzc" and Backspace then removes the second "z".
    QApplication::clipboard()->setText(QStringLiteral("zz"));
    EXPECT_TRUE(Edit->CanPaste());
    Edit->PasteFromClipboard();
    EXPECT_EQ(S(Edit->Text()), "azzc");
    EXPECT_EQ(Edit->UndoName(), unPaste);
    Janela.PressKey(VK_BACK);
    EXPECT_EQ(S(Edit->Text()), "azc");
    EXPECT_EQ(Edit->UndoName(), unDelete);
    Janela.PressKey('Z', TShiftState{ssCtrl});
    EXPECT_EQ(S(Edit->Text()), "azzc") << "Ctrl+Z goes through the control";
    EXPECT_EQ(Edit->UndoName(), unPaste);
    EXPECT_EQ(Edit->RedoName(), unDelete);
    Janela.Type("Edit", QStringLiteral("q"));
    EXPECT_EQ(Edit->UndoName(), unTyping);
    EXPECT_EQ(Edit->RedoName(), unUnknown) << "a new step drops the redo steps";
}

// One document is saved under two names to show that the extension picks the format on writing.
// The failed loads afterwards must leave the last good text in place.
TEST_F(RichEditRtfTest, FilesAreReadAsRtfOrTextAndWrittenByExtension) {
    QTemporaryDir Dir;
    const QString Rtf = Dir.filePath(QStringLiteral("doc.rtf"));
    const QString Txt = Dir.filePath(QStringLiteral("doc.txt"));
    Edit->SetText(QString::fromLatin1(DoisParagrafos));
    Edit->SaveToFile(Rtf);
    Edit->SaveToFile(Txt);
    QFile T(Txt);
    ASSERT_TRUE(T.open(QIODevice::ReadOnly));
    // The text file is UTF-8 with no byte order mark, its paragraphs are separated by CR LF, and
    // nothing follows the last one.
    EXPECT_EQ(T.readAll(), QByteArray("um dois tr\xC3\xAAs\r\nquatro"));

    TRichEdit Outro;
    Outro.SetPlainText(false);
    Outro.LoadFromFile(Rtf);
    EXPECT_EQ(S(Outro.Text()), "um dois três\nquatro");
    EXPECT_EQ(FormatoEm(&Outro, 4).fontWeight(), QFont::Bold);
    Outro.LoadFromFile(Txt);
    EXPECT_EQ(S(Outro.Text()), "um dois três\nquatro");

    QFile Latin(Dir.filePath(QStringLiteral("latin.txt")));
    ASSERT_TRUE(Latin.open(QIODevice::WriteOnly));
    // The byte EA starts a longer sequence in UTF-8, and an "s" cannot continue it, so the file is
    // not valid UTF-8. In Windows-1252 the same byte is ê.
    Latin.write("tr\xEAs");
    Latin.close();
    Outro.LoadFromFile(Latin.fileName());
    EXPECT_EQ(S(Outro.Text()), "três") << "Windows-1252 when not UTF-8";

    QFile Ruim(Dir.filePath(QStringLiteral("ruim.rtf")));
    ASSERT_TRUE(Ruim.open(QIODevice::WriteOnly));
    Ruim.write("{\\rtf1 \\u99999}");
    Ruim.close();
    EXPECT_THROW(Outro.LoadFromFile(Ruim.fileName()), ERtfError);
    EXPECT_EQ(S(Outro.Text()), "três");
    EXPECT_THROW(Outro.LoadFromFile(Dir.filePath(QStringLiteral("nenhum.rtf"))), EFOpenError);
    // The folder "nao" does not exist, so the file cannot be created. Saving raises EFCreateError
    // where loading a missing file raises EFOpenError.
    EXPECT_THROW(Outro.SaveToFile(Dir.filePath(QStringLiteral("nao/existe.rtf"))), EFCreateError);

    Selecionar(3, 4);
    Edit->SetStreamMode({smSelection});
    Edit->SaveToFile(Rtf);
    Outro.LoadFromFile(Rtf);
    EXPECT_EQ(S(Outro.Text()), "dois") << "selection only";
}

// Positions in "Casa casamento casa" are 0 for "Casa", 5 for "casamento" and 15 for the last
// "casa". FindText only answers with a position or -1, while Find and FindNext also select what
// they find.
TEST_F(RichEditRtfTest, FindHonoursCaseWholeWordsAndTheRangeAndFindNextGoesOn) {
    Edit->SetText(QStringLiteral("Casa casamento casa"));
    struct Caso {
        const char* Texto;
        Integer Inicio;
        Integer Tamanho;
        TSearchTypes Opcoes;
        Integer Esperado;
    };
    // A length of -1 searches to the end. Matching case skips "Casa" and finds the start of
    // "casamento" at 5; whole words skip that too and find 15. A range of 10 from 1 ends before
    // 15, so nothing is left. An empty search text is never found.
    const Caso Casos[] = {
        {"casa", 0, -1, {}, 0},
        {"casa", 0, -1, TSearchTypes{stMatchCase}, 5},
        {"casa", 1, -1, TSearchTypes{stWholeWord}, 15},
        {"casa", 1, 10, TSearchTypes{stWholeWord}, -1},
        {"casa", 16, -1, {}, -1},
        {"", 0, -1, {}, -1},
    };
    for (const Caso& C : Casos) {
        EXPECT_EQ(Edit->FindText(QString::fromLatin1(C.Texto), C.Inicio, C.Tamanho, C.Opcoes), C.Esperado)
            << C.Texto << " " << C.Inicio;
    }
    QString NaoAchado;
    Edit->OnTextNotFound = [&](TObject*, const QString& T) { NaoAchado = T; };
    Edit->SetSelStart(0);
    ASSERT_TRUE(Edit->Find(QStringLiteral("casa"), TSearchTypes{stMatchCase}));
    EXPECT_EQ(Edit->SelStart(), 5);
    EXPECT_EQ(Edit->SelLength(), 4);
    // FindNext repeats the text and options of the last Find from beyond the current match. After
    // the one at 15 it gives false and does not start again from the top.
    ASSERT_TRUE(Edit->FindNext());
    EXPECT_EQ(Edit->SelStart(), 15);
    EXPECT_FALSE(Edit->FindNext());
    EXPECT_TRUE(NaoAchado.isEmpty()) << "find next does not report";
    EXPECT_FALSE(Edit->Find(QStringLiteral("xyz")));
    EXPECT_EQ(S(NaoAchado), "xyz");
}

// One copy is pasted into three controls that differ only in mode and limit, so the differences
// come from the receiving side.
TEST_F(RichEditRtfTest, CopyOffersRtfAndPasteKeepsItsRunsInRtfModeOnly) {
    Edit->SetText(QString::fromLatin1(DoisParagrafos));
    Selecionar(0, 7);  // "um dois"
    Edit->CopyToClipboard();
    // The clipboard owns this object, so the pointer is good only until the clipboard's content
    // changes.
    const QMimeData* Dados = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(Dados->hasFormat(QStringLiteral("text/rtf")));
    EXPECT_EQ(S(Dados->text()), "um dois");
    EXPECT_FALSE(Dados->hasHtml());

    TRichEdit Rico;
    Rico.SetPlainText(false);
    Rico.PasteFromClipboard();
    EXPECT_EQ(S(Rico.Text()), "um dois");
    EXPECT_EQ(FormatoEm(&Rico, 4).fontWeight(), QFont::Bold);
    EXPECT_EQ(Rico.UndoName(), unPaste);

    TRichEdit Plano;
    Plano.PasteFromClipboard();
    EXPECT_EQ(S(Plano.Text()), "um dois");
    EXPECT_NE(FormatoEm(&Plano, 4).fontWeight(), QFont::Bold) << "plain mode takes the text";

    // A limit the fragment does not fit in: the text, cut.
    TRichEdit Curto;
    Curto.SetPlainText(false);
    Curto.SetMaxLength(4);
    Curto.PasteFromClipboard();
    EXPECT_EQ(S(Curto.Text()), "um d");
}

// Two clipboards are in play: the scripted one behind the interaction service, and Qt's, which is
// filled with a marker text to reveal any use of it. The guard puts the script in place for the
// length of the test.
TEST_F(RichEditRtfTest, WithTheServiceClipboardCutCopyAndPasteAndTheirKeysUseTheInteractionService) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    Edit->SetServiceClipboard(true);
    Edit->SetText(QString::fromLatin1(DoisParagrafos));
    QApplication::clipboard()->setText(QStringLiteral("do Qt"));
    Form.SetVisible(true);
    TLiveWindow Janela(Form);
    Edit->SetFocus();
    Selecionar(0, 7);  // "um dois"
    Janela.PressKey('C', TShiftState{ssCtrl});
    EXPECT_EQ(S(Script.ClipboardText()), "um dois");
    EXPECT_TRUE(Script.ClipboardContent().Rtf.startsWith("{\\rtf"));
    EXPECT_EQ(S(QApplication::clipboard()->text()), "do Qt") << "Qt's clipboard is left alone";
    // Shift+Delete is the older key for cutting. The undo kind tells it apart from a plain
    // deletion, which would remove the same text.
    Janela.PressKey(VK_DELETE, TShiftState{ssShift});
    EXPECT_EQ(Edit->UndoName(), unCut);
    EXPECT_FALSE(Edit->Text().startsWith(QStringLiteral("um dois")));
    Edit->SetSelStart(0);
    Janela.PressKey('V', TShiftState{ssCtrl});
    EXPECT_TRUE(Edit->Text().startsWith(QStringLiteral("um dois")));
    EXPECT_EQ(FormatoEm(Edit, 4).fontWeight(), QFont::Bold) << "the RTF form went in";
    EXPECT_EQ(Edit->UndoName(), unPaste);

    // A picture alone: in as a picture, and out again as one.
    QImage Figura(12, 10, QImage::Format_RGB32);
    Figura.fill(Qt::red);
    QByteArray Png;
    QBuffer Saida(&Png);
    Saida.open(QIODevice::WriteOnly);
    Figura.save(&Saida, "PNG");
    // The three values are text, RTF and picture. With the first two empty, the paste has only the
    // picture to take.
    Script.SetClipboardContent({QString(), {}, Png});
    EXPECT_TRUE(Edit->CanPaste());
    Edit->SetSelStart(0);
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->RtfText().count("{\\pict"), 1);
    // A picture takes one character in the document, so a selection of length 1 at the start holds
    // just the picture.
    Selecionar(0, 1);
    const TClipboardContent Selecao = Edit->SelectionContent();
    EXPECT_EQ(QImage::fromData(Selecao.Picture, "PNG").size(), QSize(12, 10));
    // A picture declaring more pixels than the engine takes is refused before it is decoded.
    QImage Enorme(4001, 4001, QImage::Format_Mono);
    Enorme.fill(0);
    QByteArray Grande;
    QBuffer SaidaGrande(&Grande);
    SaidaGrande.open(QIODevice::WriteOnly);
    Enorme.save(&SaidaGrande, "PNG");
    Edit->SetSelStart(0);
    // An oversized picture is dropped without an exception here, unlike in InsertPictureFile, and
    // the count stays at the one picture pasted before.
    Edit->PasteContent({QString(), {}, Grande});
    EXPECT_EQ(Edit->RtfText().count("{\\pict"), 1);
    // Plain mode takes the text only.
    TRichEdit Plano;
    EXPECT_FALSE(Plano.CanPasteContent({QString(), {}, Png}));
    EXPECT_TRUE(Plano.CanPasteContent({QStringLiteral("x"), {}, {}}));
}

TEST_F(RichEditRtfTest, HtmlAloneIsPastedAsItsText) {
    auto* Dados = new QMimeData;
    // Not deleted here, because setMimeData hands the object over to the clipboard.
    Dados->setHtml(QStringLiteral("<p>um <b>dois</b></p><script>x()</script>"));
    QApplication::clipboard()->setMimeData(Dados);
    EXPECT_TRUE(Edit->CanPaste());
    Edit->PasteFromClipboard();
    // The script's content must not show up as text, and neither may a break after the paragraph.
    EXPECT_EQ(S(Edit->Text()), "um dois");
    EXPECT_NE(FormatoEm(Edit, 4).fontWeight(), QFont::Bold) << "as text";
    auto* Outros = new QMimeData;
    Outros->setHtml(QStringLiteral("<i>de fora</i>"));
    QApplication::clipboard()->setMimeData(Outros);
    EXPECT_EQ(S(rtl::DesktopInteraction().ClipboardContent().Text), "de fora");
}

TEST_F(RichEditRtfTest, MovingTheCaretIsASelectionChangeReportedOnce) {
    Edit->SetText(QStringLiteral("abc def"));
    int Avisos = 0;
    // Attached after SetText so that notices from loading do not enter the count.
    Edit->OnSelectionChange = [&](TObject*) { ++Avisos; };
    Edit->SetSelStart(3);
    EXPECT_EQ(Avisos, 1);
    Edit->SetSelStart(3);
    EXPECT_EQ(Avisos, 1) << "the same place: no notice";
    Selecionar(4, 3);
    // Selecionar sets the start and then the length, so it may give one notice or two. The count
    // is therefore saved and the next step is measured against it.
    EXPECT_GE(Avisos, 2);
    const int Depois = Avisos;
    // Moves the caret and drops the selection together, which still has to give a single notice.
    Edit->SetSelStart(0);
    EXPECT_EQ(Avisos, Depois + 1);
}

TEST_F(RichEditRtfTest, PicturesGoInFromFilesAndTheClipboardAndAreSavedInTheRtf) {
    QTemporaryDir Dir;
    QImage Figura(40, 30, QImage::Format_RGB32);
    Figura.fill(Qt::red);
    const QString Jpeg = Dir.filePath(QStringLiteral("f.jpg"));
    const QString Bmp = Dir.filePath(QStringLiteral("f.bmp"));
    ASSERT_TRUE(Figura.save(Jpeg, "JPEG"));
    ASSERT_TRUE(Figura.save(Bmp, "BMP"));
    // A marker text: inserting a picture by way of the clipboard would overwrite what the user had
    // there.
    QApplication::clipboard()->setText(QStringLiteral("do usuário"));
    Edit->SetText(QStringLiteral("ab"));
    Edit->SetSelStart(1);
    Edit->InsertPictureFile(Jpeg);
    Edit->InsertPictureFile(Bmp);
    EXPECT_EQ(S(QApplication::clipboard()->text()), "do usuário") << "the clipboard is left alone";
    // "ab" plus two pictures of one character each makes 4.
    EXPECT_EQ(Edit->Text().size(), 4);
    const QByteArray Rtf = Edit->RtfText();
    EXPECT_EQ(Rtf.count("{\\pict"), 2) << Rtf.left(400).constData();
    TRichEdit Outro;
    Outro.SetPlainText(false);
    Outro.SetRtfText(Rtf);
    QTextCursor C(Outro.TextEdit()->document());
    // The character before position 2 is the one at index 1, right after "a", so this reads the
    // format of the first picture.
    C.setPosition(2);
    EXPECT_TRUE(C.charFormat().isImageFormat());

    auto* Dados = new QMimeData;
    Dados->setImageData(Figura);
    QApplication::clipboard()->setMimeData(Dados);
    Edit->PasteFromClipboard();
    EXPECT_EQ(Edit->RtfText().count("{\\pict"), 3);

    // Refused before it is decoded: over 16 million pixels; not a picture; no file.
    QImage Enorme(4001, 4001, QImage::Format_Mono);
    Enorme.fill(0);
    const QString Grande = Dir.filePath(QStringLiteral("g.bmp"));
    ASSERT_TRUE(Enorme.save(Grande, "BMP"));
    EXPECT_THROW(Edit->InsertPictureFile(Grande), EInvalidGraphic);
    QFile Falsa(Dir.filePath(QStringLiteral("x.jpg")));
    ASSERT_TRUE(Falsa.open(QIODevice::WriteOnly));
    // The name says JPEG but the content is four letters, so the check has to rest on the content
    // and not on the extension.
    Falsa.write("nada");
    Falsa.close();
    EXPECT_THROW(Edit->InsertPictureFile(Falsa.fileName()), EInvalidGraphic);
    EXPECT_THROW(Edit->InsertPictureFile(Dir.filePath(QStringLiteral("nenhuma.bmp"))), EFOpenError);
    // The four characters from before plus the pasted picture make 5; the three refused files
    // added nothing.
    EXPECT_EQ(Edit->Text().size(), 5);
}

// Needs pdfinfo and pdftotext on the machine. If one cannot be started, its output is empty and
// the checks on it fail.
TEST_F(RichEditRtfTest, PrintingToAFilePrinterGivesAPdfNamedByTheCaptionWithTheText) {
    QTemporaryDir Dir;
    const QString Pdf = Dir.filePath(QStringLiteral("doc.pdf"));
    // An empty printer source leaves the machine's own printers out, so the test does not depend
    // on what is installed. The setting is shared by the whole program, so ResetPrinters has to
    // undo it for later tests.
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    rtl::AddFilePrinter(QStringLiteral("PDF"), Pdf, pkGraphic, 150);
    rtl::Printer().SetPrinterIndex(rtl::Printer().Printers().indexOf(QStringLiteral("PDF")));
    QStringList Linhas;
    // 120 lines are more than one page holds, which makes the printing go over a page break. The
    // numbers let the checks below find a lost or repeated line.
    for (int I = 1; I <= 120; ++I) {
        Linhas << QStringLiteral("Linha %1 do contrato").arg(I);
    }
    Edit->SetText(Linhas.join(u'\n'));
    Edit->Print(QStringLiteral("Contrato"));
    rtl::ResetPrinters();
    const auto Rodar = [](const QStringList& Args) {
        QProcess Proc;
        Proc.start(Args.first(), Args.mid(1));
        Proc.waitForFinished(30000);
        return QString::fromUtf8(Proc.readAllStandardOutput());
    };
    const QString Info = Rodar({QStringLiteral("pdfinfo"), Pdf});
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Title:\\s+Contrato\\n")))) << S(Info);
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Pages:\\s+[2-9]\\n")))) << "more than one page: " << S(Info);
    const QString Texto = Rodar({QStringLiteral("pdftotext"), QStringLiteral("-layout"), Pdf, QStringLiteral("-")});
    EXPECT_TRUE(Texto.contains(QStringLiteral("Linha 1 do contrato"))) << S(Texto.left(200));
    EXPECT_TRUE(Texto.contains(QStringLiteral("Linha 120 do contrato")));
    EXPECT_EQ(Texto.count(QStringLiteral("Linha 60 do contrato")), 1) << "no line twice";
}

// A memo field with one record of each kind: valid RTF, ordinary text, and RTF the reader refuses.
// Form is declared after the table and the data source, so it is destroyed before them and the
// edit does not outlive what it is linked to.
class DBRichEditRtfTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tabela.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        Tabela.FieldDefs()->Add(QStringLiteral("NOTA"), ftMemo);
        Tabela.Open();
        Tabela.AppendRecord({1, QString::fromLatin1(DoisParagrafos)});
        Tabela.AppendRecord({2, QStringLiteral("só texto")});
        Tabela.AppendRecord({3, QStringLiteral("{\\rtf1 \\u99999}")});
        Tabela.First();
        Fonte.SetDataSet(&Tabela);
        Edit = new TDBRichEdit(&Form);
        Edit->SetParent(&Form);
        // Set before the field is linked, so that the first record is already read in RTF mode.
        Edit->SetPlainText(false);
        Edit->SetDataSource(&Fonte);
        Edit->SetDataField(QStringLiteral("NOTA"));
    }
    // Gives the stored value of the current record, which is RTF source or plain text, and not
    // what the edit shows.
    QString Nota() { return Tabela.FieldByName(QStringLiteral("NOTA"))->AsString(); }
    TkbmMemTable Tabela;
    TDataSource Fonte;
    TForm Form{nullptr};
    TDBRichEdit* Edit = nullptr;
};

TEST_F(DBRichEditRtfTest, TheFieldsRtfShowsFormattedAndAnEditStoresRtfThatReadsBack) {
    EXPECT_EQ(S(Edit->Text()), "um dois três\nquatro");
    EXPECT_EQ(FormatoEm(Edit, 4).fontWeight(), QFont::Bold);
    // The dataset has to be in edit state before the text changes. Without it the later Post would
    // have nothing to store, so the test stops here if it fails.
    ASSERT_TRUE(Edit->DataLink()->Edit());
    Edit->SetSelStart(Edit->Text().size());
    Edit->SetSelText(QStringLiteral("!"));
    // Moves the caret away from the inserted text before posting; the whole document must be
    // stored, wherever the caret is.
    Edit->SetSelStart(2);
    Tabela.Post();
    EXPECT_TRUE(Nota().startsWith(QStringLiteral("{\\rtf1"))) << S(Nota());
    TRichEdit Leitor;
    Leitor.SetPlainText(false);
    Leitor.SetText(Nota());
    EXPECT_EQ(S(Leitor.Text()), "um dois três\nquatro!");
    EXPECT_EQ(FormatoEm(&Leitor, 4).fontWeight(), QFont::Bold);
    Leitor.SetSelStart(0);
    EXPECT_EQ(Leitor.Paragraph()->Alignment(), paCenter);
}

TEST_F(DBRichEditRtfTest, TextThatIsNotRtfOrIsRefusedShowsPlainAndIsWrittenBackOnlyWhenEdited) {
    for (const char* Esperado : {"só texto", "{\\rtf1 \\u99999}"}) {
        // Starts from the first record, so the two rounds visit the second and third.
        Tabela.Next();
        const QString Antes = Nota();
        EXPECT_EQ(S(Edit->Text()), S(Antes));
        Tabela.Edit();
        Edit->SetSelStart(3);
        EXPECT_EQ(Edit->SelStart(), 3) << "entering edit keeps the caret";
        Tabela.Post();
        // Posting without a change must not turn "só texto" into RTF. Entering edit state and
        // moving the caret do not count as changes.
        EXPECT_EQ(S(Nota()), S(Antes)) << "not edited: " << Esperado;
    }
    // Still on the third record. The "x" goes in front of the shown source, and cancelling has to
    // bring back the stored text without it.
    Tabela.Edit();
    Edit->SetSelStart(0);
    Edit->SetSelText(QStringLiteral("x"));
    Tabela.Cancel();
    EXPECT_EQ(S(Edit->Text()), "{\\rtf1 \\u99999}") << "cancel shows the stored text again";
}

}  // namespace
