// The code editor: search engines, search and replace over the document, the key map's user
// commands, the popup menu, the data-bound editor and the component-text highlighter.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/SynEdit.h"

namespace {

using Sci = QsciScintillaBase;

void SendKey(TSynEdit& Editor, int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
             const QString& Text = QString()) {
    QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QApplication::sendEvent(Editor.Scintilla(), &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
    QApplication::sendEvent(Editor.Scintilla(), &Release);
}

std::string Starts(const std::vector<TSynEditSearchCustom::TMatch>& Matches) {
    std::string S;
    for (const auto& M : Matches) {
        S += std::to_string(M.Start) + "+" + std::to_string(M.Length) + " ";
    }
    return S;
}

class SynEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 500, 300);
        Editor = new TSynEdit(Form.get());
        Editor->SetParent(Form.get());
        Editor->SetBounds(0, 0, 480, 280);
    }
    std::string Selection() const {
        return (QString::number(Editor->SelStart()) + ".." + QString::number(Editor->SelEnd()) + " caret " +
                QString::number(Editor->CaretXY().Line) + ":" + QString::number(Editor->CaretXY().Char))
            .toStdString();
    }
    std::unique_ptr<TForm> Form;
    TSynEdit* Editor = nullptr;
};

}  // namespace

TEST(SynEditSearchEngines, FindTheMatchesOfEachOption) {
    struct Case {
        bool Regex;
        const char* Pattern;
        TSynSearchOptions Options;
        const char* Text;
        const char* Expected;
    };
    const Case Cases[] = {
        {false, "valor", {}, "valor valores VALOR", "0+5 6+5 14+5 "},
        {false, "valor", {ssoWholeWord}, "valor valores VALOR", "0+5 14+5 "},
        {false, "valor", {ssoMatchCase, ssoWholeWord}, "valor valores VALOR", "0+5 "},
        {false, "ção", {}, "AÇÃO ação", "1+3 6+3 "},
        {false, "aa", {}, "aaaa", "0+2 2+2 "},
        {true, "a\\d+", {}, "x a12 b a A3", "2+3 10+2 "},
        {true, "a\\d+", {ssoMatchCase}, "x a12 b a A3", "2+3 "},
        {true, "^fim$", {}, "a\nfim\nfimx", "2+3 "},
        {true, "val\\w*", {ssoWholeWord}, "valores _valor", "0+7 "},
        {true, "x*", {}, "ab", ""},  // empty matches are no matches
    };
    TSynEditSearch Plain;
    TSynEditRegexSearch Regex;
    for (const Case& C : Cases) {
        TSynEditSearchCustom& Engine = C.Regex ? static_cast<TSynEditSearchCustom&>(Regex) : Plain;
        Engine.SetPattern(QString::fromUtf8(C.Pattern), C.Options);
        const QString Text = QString::fromUtf8(C.Text);
        EXPECT_EQ(Starts(Engine.FindAll(Text, 0, static_cast<Integer>(Text.size()))), C.Expected) << C.Pattern;
    }
    // The range holds the whole match.
    Plain.SetPattern(QStringLiteral("valor"), {});
    EXPECT_EQ(Starts(Plain.FindAll(QStringLiteral("valor valor"), 1, 10)), "");
    EXPECT_EQ(Starts(Plain.FindAll(QStringLiteral("valor valor"), 1, 11)), "6+5 ");
}

TEST(SynEditSearchEngines, AnInvalidExpressionRaisesItsOwnMessage) {
    TSynEditRegexSearch Regex;
    const QString Expected = QRegularExpression(QStringLiteral("a(")).errorString();
    ASSERT_FALSE(Expected.isEmpty());
    try {
        Regex.SetPattern(QStringLiteral("a("), {});
        FAIL() << "no error";
    } catch (const ESynSearchError& E) {
        EXPECT_EQ(E.Message(), Expected);
    }
}

TEST_F(SynEditTest, SearchSelectsTheMatchFromTheCaretOrOverTheScope) {
    // Accented text before the matches checks the byte and character positions.
    Editor->SetText(QStringLiteral("ação valor\nmais valor fim\nvalor"));
    Editor->SetSelection(6, 6);  // inside the first "valor"
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("valor"), QString(), {}), 1);
    EXPECT_EQ(Selection(), "16..21 caret 2:11");
    EXPECT_EQ(Editor->SelText().toStdString(), "valor");
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("valor"), QString(), {ssoBackwards}), 1);
    EXPECT_EQ(Selection(), "5..10 caret 1:6");  // backwards: the caret at the match's start
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("valor"), QString(), {ssoBackwards}), 0);
    EXPECT_EQ(Selection(), "5..10 caret 1:6");  // nothing found: the selection stays
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("valor"), QString(), {ssoEntireScope, ssoBackwards}), 1);
    EXPECT_EQ(Selection(), "26..31 caret 3:1");
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("valor"), QString(), {ssoEntireScope}), 1);
    EXPECT_EQ(Selection(), "5..10 caret 1:11");
    // Selected only: the scope is the selection.
    Editor->SetSelection(11, 26);
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("valor"), QString(), {ssoSelectedOnly}), 1);
    EXPECT_EQ(Selection(), "16..21 caret 2:11");
    Editor->SetSelection(11, 20);
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("valor"), QString(), {ssoSelectedOnly}), 0);
    // A character outside the basic plane is two code units and four bytes.
    Editor->SetText(QStringLiteral("a\U0001F600 valor\n\U0001F600valor"));
    Editor->SetSelection(0, 0);
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("valor"), QString(), {}), 1);
    EXPECT_EQ(Selection(), "4..9 caret 1:10");
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("valor"), QString(), {}), 1);
    EXPECT_EQ(Selection(), "12..17 caret 2:8");
    EXPECT_EQ(Editor->SearchReplace(QString(), QString(), {ssoEntireScope}), 0);
}

TEST_F(SynEditTest, ReplaceAsksPerOccurrenceAndIsOneUndoStep) {
    const QString Original = QStringLiteral("a x a x a x a x a");
    Editor->SetText(Original);
    std::vector<TSynReplaceAction> Answers{raSkip, raReplace, raReplaceAll};
    std::vector<std::string> Asked;
    Editor->OnReplaceText = [&](TObject*, const QString& S, const QString& R, Integer Line, Integer Column,
                                TSynReplaceAction& Action) {
        Asked.push_back((S + ">" + R + "@" + QString::number(Line) + ":" + QString::number(Column)).toStdString());
        Action = Answers.at(Asked.size() - 1);
    };
    const TSynSearchOptions All{ssoReplace, ssoReplaceAll, ssoPrompt, ssoEntireScope};
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("x"), QStringLiteral("ção"), All), 3);
    EXPECT_EQ(Editor->Text().toStdString(), "a x a ção a ção a ção a");
    // Positions after a longer (multi-byte) replacement are still right.
    EXPECT_EQ(Asked, (std::vector<std::string>{"x>ção@1:3", "x>ção@1:7", "x>ção@1:13"}));
    Editor->Scintilla()->undo();
    EXPECT_EQ(Editor->Text(), Original);

    // Cancel stops; backwards replaces from the end.
    Answers = {raReplace, raCancel};
    Asked.clear();
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("x"), QStringLiteral("y"), All + TSynSearchOptions{ssoBackwards}), 1);
    EXPECT_EQ(Editor->Text().toStdString(), "a x a x a x a y a");
    EXPECT_EQ(Asked.size(), 2u);

    // Without ReplaceAll the first only; without a handler no question.
    Editor->OnReplaceText = {};
    Editor->SetText(Original);
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("x"), QStringLiteral("y"), {ssoReplace, ssoEntireScope}), 1);
    EXPECT_EQ(Editor->Text().toStdString(), "a y a x a x a x a");
    // Groups of the regular expression in the replace text.
    TSynEditRegexSearch Regex;
    Editor->SetSearchEngine(&Regex);
    Editor->SetText(QStringLiteral("a12 b7"));
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("([a-z])(\\d+)"), QStringLiteral("$2$1"), All), 2);
    EXPECT_EQ(Editor->Text().toStdString(), "12a 7b");
}

TEST_F(SynEditTest, NothingChangesOnAnInvalidExpressionOrInAReadOnlyEditor) {
    TSynEditRegexSearch Regex;
    Editor->SetSearchEngine(&Regex);
    Editor->SetText(QStringLiteral("a(b a(b"));
    Editor->SetSelection(1, 3);
    EXPECT_THROW(Editor->SearchReplace(QStringLiteral("a("), QStringLiteral("z"), {ssoReplace, ssoReplaceAll}),
                 ESynSearchError);
    EXPECT_EQ(Editor->Text().toStdString(), "a(b a(b");
    EXPECT_EQ(Selection(), "1..3 caret 1:4");
    EXPECT_FALSE(Editor->Modified());

    Editor->SetSearchEngine(nullptr);
    Editor->SetReadOnly(true);
    EXPECT_EQ(Editor->SearchReplace(QStringLiteral("b"), QStringLiteral("z"), {ssoReplace, ssoReplaceAll, ssoEntireScope}),
              1);  // found, not replaced
    EXPECT_EQ(Editor->Text().toStdString(), "a(b a(b");
    SendKey(*Editor, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_EQ(Editor->Text().toStdString(), "a(b a(b");
}

TEST_F(SynEditTest, KeysOfTheKeyMapBecomeUserCommandsAndOthersEdit) {
    Editor->Keystrokes()->Add(ecUserFirst, Word('F'), {ssCtrl});
    Editor->Keystrokes()->Add(ecUserFirst + 2, VK_F3, {ssShift});
    std::vector<TSynEditorCommand> Commands;
    Editor->OnProcessUserCommand = [&](TObject* Sender, TSynEditorCommand& Command, QChar&, void*) {
        EXPECT_EQ(Sender, Editor);
        Commands.push_back(Command);
    };
    SendKey(*Editor, Qt::Key_F, Qt::ControlModifier, QStringLiteral("\x06"));
    SendKey(*Editor, Qt::Key_F3, Qt::ShiftModifier);
    SendKey(*Editor, Qt::Key_F3);  // not in the map
    SendKey(*Editor, Qt::Key_F, Qt::NoModifier, QStringLiteral("f"));
    EXPECT_EQ(Commands, (std::vector<TSynEditorCommand>{1001, 1003}));
    EXPECT_EQ(Editor->Text().toStdString(), "f");
    // A key added again takes the new command.
    Editor->Keystrokes()->Add(1005, Word('F'), {ssCtrl});
    EXPECT_EQ(Editor->Keystrokes()->Count(), 2);
    SendKey(*Editor, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Commands.back(), 1005);
}

TEST_F(SynEditTest, ARightClickShowsThePopupMenuAfterItsOnPopup) {
    auto* Menu = new TPopupMenu(Form.get());
    int Popups = 0;
    Menu->OnPopup = [&](TObject*) { ++Popups; };
    Editor->SetPopupMenu(Menu);
    QContextMenuEvent Event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(25, 25));
    QApplication::sendEvent(Editor->Scintilla()->viewport(), &Event);
    EXPECT_EQ(Popups, 1);
    EXPECT_EQ(Menu->PopupComponent(), Editor);
    Menu->QtMenu()->hide();
    delete Menu;  // the editor forgets it
    EXPECT_EQ(Editor->PopupMenu(), nullptr);
    QApplication::sendEvent(Editor->Scintilla()->viewport(), &Event);
}

TEST_F(SynEditTest, LinesOptionsAndGutter) {
    Editor->Lines()->SetText(QStringLiteral("um\r\ndois\r\n"));
    EXPECT_EQ(Editor->Lines()->Count(), 2);
    EXPECT_EQ(Editor->Lines()->Strings(1).toStdString(), "dois");
    Editor->Lines()->Add(QStringLiteral("três"));
    EXPECT_EQ(Editor->Text().toStdString(), "um\ndois\ntrês");
    EXPECT_FALSE(Editor->Modified());
    EXPECT_EQ(Editor->Gutter()->Width(), 0);
    Editor->Gutter()->SetShowLineNumbers(true);
    EXPECT_GT(Editor->Gutter()->Width(), 0);
    Editor->SetTabWidth(2);
    EXPECT_EQ(Editor->Scintilla()->tabWidth(), 2);
    Editor->SetOptions(SYNEDIT_DEFAULT_OPTIONS - TSynEditorOptions{eoTabsToSpaces, eoAutoIndent});
    EXPECT_TRUE(Editor->Scintilla()->indentationsUseTabs());
    EXPECT_FALSE(Editor->Scintilla()->autoIndent());
    Editor->SetSelection(3, 7);
    EXPECT_EQ(Editor->WordAtCursor().toStdString(), "dois");
    EXPECT_EQ(Editor->BlockBegin(), (TBufferCoord{1, 2}));
    EXPECT_EQ(Editor->BlockEnd(), (TBufferCoord{5, 2}));
}

// The editor writes in Courier New 10 (fixed pitch); the lines are as high as its font, plain and
// highlighted (Scintilla takes points, the platform's fonts pixels).
TEST_F(SynEditTest, TextIsDrawnInTheEditorsFontSize) {
    Editor->SetText(QStringLiteral("object Form1: TForm1\nend\n"));
    EXPECT_EQ(Editor->Font()->Name().toStdString(), "Courier New");
    EXPECT_TRUE(QFontInfo(Editor->Font()->ToQFont()).fixedPitch());
    const int Pixels = QFontMetrics(Editor->Font()->ToQFont()).height();
    auto Altura = [this] { return static_cast<int>(Editor->Scintilla()->SendScintilla(Sci::SCI_TEXTHEIGHT, 0)); };
    EXPECT_GE(Altura(), Pixels - 2);
    TSynDfmSyn Dfm;
    Editor->SetHighlighter(&Dfm);
    EXPECT_GE(Altura(), Pixels - 2);
    Editor->Font()->SetHeight(-30);
    EXPECT_GE(Altura(), 28);
    Editor->SetHighlighter(nullptr);
}

TEST_F(SynEditTest, TheHighlighterStylesComponentTextPerToken) {
    TSynDfmSyn Dfm;
    Editor->SetHighlighter(&Dfm);
    Editor->SetText(QStringLiteral("object Form1: TForm1 { nota }\n"
                                   "  Left = 10\n"
                                   "  Caption = 'Olá' + #39\n"
                                   "  (* dois\n"
                                   "  end *) Tag = $1F\n"
                                   "end\n"));
    QsciScintilla* S = Editor->Scintilla();
    S->SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    const QByteArray Bytes = Editor->Text().toUtf8();
    auto StyleOf = [&](const char* Token, int Nth = 0) {
        int At = -1;
        for (int I = 0; I <= Nth; ++I) {
            At = static_cast<int>(Bytes.indexOf(Token, At + 1));
        }
        return static_cast<int>(S->SendScintilla(Sci::SCI_GETSTYLEAT, At));
    };
    struct Case {
        const char* Token;
        int Nth;
        int Style;
    };
    const Case Cases[] = {
        {"object", 0, TSynDfmSyn::tkKey},  {"Form1", 0, TSynDfmSyn::tkIdentifier}, {":", 0, TSynDfmSyn::tkSymbol},
        {"nota", 0, TSynDfmSyn::tkComment}, {"10", 0, TSynDfmSyn::tkNumber},        {"=", 0, TSynDfmSyn::tkSymbol},
        {"'Ol", 0, TSynDfmSyn::tkString},  {"+", 0, TSynDfmSyn::tkSymbol},         {"#39", 0, TSynDfmSyn::tkString},
        {"dois", 0, TSynDfmSyn::tkComment}, {"end *)", 0, TSynDfmSyn::tkComment},  {"Tag", 0, TSynDfmSyn::tkIdentifier},
        {"$1F", 0, TSynDfmSyn::tkNumber},  {"end\n", 0, TSynDfmSyn::tkKey},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(StyleOf(C.Token, C.Nth), C.Style) << C.Token;
    }
    const std::pair<int, TColor> Colours[] = {{TSynDfmSyn::tkComment, clNavy},
                                              {TSynDfmSyn::tkKey, clBlue},
                                              {TSynDfmSyn::tkNumber, clGreen},
                                              {TSynDfmSyn::tkString, clRed},
                                              {TSynDfmSyn::tkSymbol, clFuchsia}};
    for (const auto& [Style, Colour] : Colours) {
        EXPECT_EQ(static_cast<TColor>(S->SendScintilla(Sci::SCI_STYLEGETFORE, Style)), Colour) << Style;
    }
    // Closing the comment on its first line restyles the lines after it.
    S->SendScintilla(Sci::SCI_INSERTTEXT, Bytes.indexOf("dois") + 4, " *)");
    S->SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    const QByteArray After = Editor->Text().toUtf8();
    const int EndAt = static_cast<int>(After.indexOf("end *)"));
    EXPECT_EQ(static_cast<int>(S->SendScintilla(Sci::SCI_GETSTYLEAT, EndAt)), TSynDfmSyn::tkKey);
}

TEST_F(SynEditTest, ThePascalHighlighterStylesDirectivesNumbersAndAsmBlocks) {
    TSynPasSyn Pas;
    Editor->SetHighlighter(&Pas);
    Editor->SetText(QStringLiteral("library relmod;\n"
                                   "{$E dll} { nota }\n"
                                   "const X = 1.5; H = $FF; N = 7;\n"
                                   "procedure P; assembler;\n"
                                   "asm\n"
                                   "  mov eax, 1 // um\n"
                                   "end;\n"
                                   "begin Writeln('Página') end.\n"));
    QsciScintilla* S = Editor->Scintilla();
    S->SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    const QByteArray Bytes = Editor->Text().toUtf8();
    auto StyleOf = [&](const char* Token) {
        return static_cast<int>(S->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<int>(Bytes.indexOf(Token))));
    };
    const std::pair<const char*, int> Cases[] = {
        {"library", TSynPasSyn::tkKey},   {"relmod", TSynPasSyn::tkIdentifier}, {"{$E", TSynPasSyn::tkDirective},
        {"nota", TSynPasSyn::tkComment},  {"1.5", TSynPasSyn::tkFloat},         {"$FF", TSynPasSyn::tkHex},
        {"7;", TSynPasSyn::tkNumber},     {"mov", TSynPasSyn::tkAsm},           {"eax", TSynPasSyn::tkAsm},
        {"// um", TSynPasSyn::tkComment}, {"end;", TSynPasSyn::tkKey},          {"Writeln", TSynPasSyn::tkIdentifier},
        {"'P", TSynPasSyn::tkString},     {";", TSynPasSyn::tkSymbol},
    };
    for (const auto& [Token, Style] : Cases)
        EXPECT_EQ(StyleOf(Token), Style) << Token;
    const std::pair<int, TColor> Colours[] = {{TSynPasSyn::tkAsm, clTeal},    {TSynPasSyn::tkComment, clNavy},
                                              {TSynPasSyn::tkDirective, clGreen}, {TSynPasSyn::tkKey, clBlue},
                                              {TSynPasSyn::tkHex, clGreen},    {TSynPasSyn::tkString, clRed},
                                              {TSynPasSyn::tkSymbol, clFuchsia}};
    for (const auto& [Style, Colour] : Colours)
        EXPECT_EQ(static_cast<TColor>(S->SendScintilla(Sci::SCI_STYLEGETFORE, Style)), Colour) << Style;
    Editor->SetHighlighter(nullptr);
}

TEST(DBSynEdit, TypingEditsTheRecordAndPostStoresTheText) {
    TkbmMemTable Tabela;
    Tabela.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Tabela.FieldDefs()->Add(QStringLiteral("TEXTO"), ftMemo);
    Tabela.Open();
    Tabela.AppendRecord({1, QStringLiteral("linha")});
    Tabela.AppendRecord({2, QStringLiteral("outra")});
    Tabela.First();
    TDataSource Fonte;
    Fonte.SetDataSet(&Tabela);
    TForm Form;
    auto* Editor = new TDBSynEdit(&Form);
    Editor->SetParent(&Form);
    Editor->SetDataSource(&Fonte);
    Editor->SetDataField(QStringLiteral("TEXTO"));
    EXPECT_EQ(Editor->Text().toStdString(), "linha");
    EXPECT_FALSE(Editor->Modified());
    EXPECT_EQ(Tabela.State(), dsBrowse);

    SendKey(*Editor, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(Tabela.State(), dsEdit);
    EXPECT_EQ(Editor->Text().toStdString(), "xlinha");
    Tabela.Post();
    EXPECT_EQ(Tabela.FieldByName(QStringLiteral("TEXTO"))->AsString().toStdString(), "xlinha");

    Tabela.Next();
    EXPECT_EQ(Editor->Text().toStdString(), "outra");
    // Cancel shows the field's text again.
    SendKey(*Editor, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y"));
    Tabela.Cancel();
    EXPECT_EQ(Editor->Text().toStdString(), "outra");

    // A field that cannot be changed refuses the key and leaves the dataset alone.
    Tabela.FieldByName(QStringLiteral("TEXTO"))->SetReadOnly(true);
    SendKey(*Editor, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
    EXPECT_EQ(Tabela.State(), dsBrowse);
    EXPECT_EQ(Editor->Text().toStdString(), "outra");
    Editor->SetDataSource(nullptr);
}

TEST(SqlHighlighter, StylesPerToken) {
    TForm Form;
    auto* Editor = new TSynEdit(&Form);
    Editor->SetParent(&Form);
    TSynSQLSyn Sql;
    Editor->SetHighlighter(&Sql);
    Editor->SetText(QStringLiteral("select 'a', 12 from T -- c\n/* a\n b */ :p varchar"));
    QsciScintilla* Q = Editor->Scintilla();
    Q->SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    const QByteArray Bytes = Editor->Text().toUtf8();
    const auto StyleOf = [&](const char* Token) {
        return static_cast<int>(Q->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(Bytes.indexOf(Token))));
    };
    const std::pair<const char*, int> Cases[] = {
        {"select", TSynSQLSyn::tkKey},    {"'a'", TSynSQLSyn::tkString},    {",", TSynSQLSyn::tkSymbol},
        {"12", TSynSQLSyn::tkNumber},     {"from", TSynSQLSyn::tkKey},      {"T -", TSynSQLSyn::tkIdentifier},
        {"-- c", TSynSQLSyn::tkComment},  {" b */", TSynSQLSyn::tkComment}, {":p", TSynSQLSyn::tkVariable},
        {"varchar", TSynSQLSyn::tkDatatype}};
    for (const auto& [Token, Style] : Cases) EXPECT_EQ(StyleOf(Token), Style) << Token;
    const std::pair<int, TColor> Colours[] = {
        {TSynSQLSyn::tkKey, clBlue},    {TSynSQLSyn::tkString, clRed},      {TSynSQLSyn::tkNumber, clGreen},
        {TSynSQLSyn::tkComment, clNavy}, {TSynSQLSyn::tkDatatype, clLime},  {TSynSQLSyn::tkSymbol, clFuchsia},
        {TSynSQLSyn::tkVariable, clMaroon}, {TSynSQLSyn::tkTableName, clBlue}};
    for (const auto& [Style, Colour] : Colours)
        EXPECT_EQ(static_cast<TColor>(Q->SendScintilla(Sci::SCI_STYLEGETFORE, Style)), Colour) << Style;
    Sql.TableNames << QStringLiteral("T");
    Editor->SetHighlighter(nullptr);
    Editor->SetHighlighter(&Sql);
    Q->SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    EXPECT_EQ(StyleOf("T -"), TSynSQLSyn::tkTableName);
    Editor->SetHighlighter(nullptr);
}
