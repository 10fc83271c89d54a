// Code editors equipped by nUtilSynEdit: the keys, the search and replace dialogs over the shared
// search state, the popup menu and the options dialog; dialogs and questions are scripted.
#include "ui/nUtilSynEdit.h"

#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nPopupMenu_U.h"

namespace {

// Drives code editors as a user would and checks the text, the selection and the shared search
// state. SendKey delivers a key press and release to the Scintilla widget; the editor's keys then
// open dialogs, which a script answers without a user. A test therefore queues its expected
// dialogs and messages first, in the order they will come, then sends the key or clicks the menu
// item. At the end it compares Faults with "" to learn whether the script went as planned.
void SendKey(TSynEdit& Editor, int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
             const QString& Text = QString()) {
    QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QApplication::sendEvent(Editor.Scintilla(), &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
    QApplication::sendEvent(Editor.Scintilla(), &Release);
}

// The cast to a reference throws std::bad_cast if another kind of window has opened, so a wrong
// dialog cannot pass unnoticed.
TTextSearchDialog& Dialog(TModalWindow& W) {
    return dynamic_cast<TTextSearchDialog&>(W);
}

// A missing control gives "(none)", so the comparison fails with a readable text instead of going
// through a null pointer.
QString CaptionOf(TModalWindow& W, const char* Name) {
    auto* Control = dynamic_cast<TControl*>(Dialog(W).FindComponent(QString::fromLatin1(Name)));
    return Control != nullptr ? Control->Caption() : QStringLiteral("(none)");
}

// Fixture with two equipped editors on one form, so tests can tell what editors share (the search
// state) from what each keeps for itself (its options).
class nUtilSynEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The search state is shared by the editors and outlives them. It is reset here and in
        // TearDown, so no search text, option or history passes from one test to the next.
        nUtilSynEdit::EstadoBusca() = {};
        // The handler captures the fixture, so TearDown has to remove it before the fixture goes
        // away.
        rtl::SetBeepHandler([this] { ++Beeps; });
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 600, 400);
        A = NewEditor();
        B = NewEditor();
    }
    void TearDown() override {
        Form.reset();
        rtl::SetBeepHandler({});
        nUtilSynEdit::EstadoBusca() = {};
    }
    TSynEdit* NewEditor() {
        auto* Editor = new TSynEdit(Form.get());
        Editor->SetParent(Form.get());
        Editor->SetBounds(0, 0, 580, 180);
        nUtilSynEdit::ConfigurarSynEdit(Editor);
        return Editor;
    }
    // Confirms the search dialog with Text (and Set for the options) after checking it.
    void Search(TSynEdit& Editor, const QString& Text, const std::function<void(TTextSearchDialog&)>& Set = {}) {
        // The expectation is queued before the key is sent, because the key is what opens the
        // dialog.
        Script.ExpectModal(QStringLiteral("TextSearchDialog")).Do([&](TModalWindow& W) {
            // Clears the word prefilled from the caret, so that the search text is just what is
            // typed below.
            Dialog(W).SetSearchText(QString());
            if (Set) {
                Set(Dialog(W));
            }
            TLiveWindow Live(W);
            Live.Type(QStringLiteral("cbSearchText"), Text);
            Live.Click(QStringLiteral("btnOK"));
        });
        SendKey(Editor, Qt::Key_F, Qt::ControlModifier);
    }
    // Gives the selection as "start..end", with the end one past the last character; equal numbers
    // mean a bare caret.
    std::string Sel(const TSynEdit& Editor) const {
        return (QString::number(Editor.SelStart()) + ".." + QString::number(Editor.SelEnd())).toStdString();
    }
    std::string Faults() const { return Script.Verify().toStdString(); }

    TScriptedInteraction Script;
    // Declared after Script, which it refers to, and so destroyed before it.
    rtl::TInteractionGuard Guard{Script};
    int Beeps = 0;
    std::unique_ptr<TForm> Form;
    TSynEdit* A = nullptr;
    TSynEdit* B = nullptr;
};

}  // namespace

TEST_F(nUtilSynEditTest, ConfigurarSynEditEquipsTheEditor) {
    auto* Editor = new TSynEdit(Form.get());
    // Starts from options that differ from the result expected below: trimming trailing spaces
    // must be gone, column mode added and grouped undo taken out.
    Editor->SetOptions(SYNEDIT_DEFAULT_OPTIONS + TSynEditorOptions{eoTrimTrailingSpaces});
    nUtilSynEdit::ConfigurarSynEdit(Editor);
    EXPECT_TRUE(Editor->Gutter()->ShowLineNumbers());
    EXPECT_GT(Editor->Gutter()->Width(), 0);
    EXPECT_EQ(Editor->TabWidth(), 2);
    EXPECT_EQ(Editor->Options(), SYNEDIT_DEFAULT_OPTIONS + TSynEditorOptions{eoAltSetsColumnMode} -
                                     TSynEditorOptions{eoGroupUndo});
    // The configuration lives as a component of the editor, and equipping the editor must add
    // exactly one.
    int Dados = 0;
    for (int I = 0; I < Editor->ComponentCount(); ++I) {
        Dados += dynamic_cast<TDadosConfigEditor*>(Editor->Components(I)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(Dados, 1);
    TDadosConfigEditor* Config = nUtilSynEdit::DadosConfigEditor(Editor);
    ASSERT_NE(Config, nullptr);
    EXPECT_EQ(Config->SynEdit(), Editor);
    // The search engines and the options dialog belong to the configuration, which is itself among
    // the editor's components, so they go when the editor goes.
    EXPECT_EQ(Config->SynEditSearch()->Owner(), Config);
    EXPECT_EQ(Config->SynEditRegexSearch()->Owner(), Config);
    EXPECT_EQ(Config->SynEditOptionsDialog()->Owner(), Config);

    auto* Menu = dynamic_cast<TnPopupMenu*>(Editor->PopupMenu());
    ASSERT_NE(Menu, nullptr);
    EXPECT_EQ(Menu->Owner(), Editor);
    QStringList Items;
    for (int I = 0; I < Menu->Items()->Count(); ++I) {
        const TMenuItem* Item = Menu->Items()->Items(I);
        // Writes each item as name=caption, with a star when it is checked, so that one string
        // compares the whole menu.
        Items << Item->Name() + "=" + Item->Caption() + (Item->Checked() ? "*" : "");
        // The keys appear only in the captions. The items carry no shortcut of their own; the
        // editor handles the keys itself.
        EXPECT_EQ(Item->ShortCut(), scNone) << Item->Caption().toStdString();
    }
    EXPECT_EQ(Items.join("|").toStdString(),
              "MP1001=Procurar                 (Ctrl+F)|MP1002=Procurar Próximo   (F3)|"
              "MP1003=Procurar Anterior   (Shift+F3)|MP1004=Substituir                (Ctrl+R)|=-|"
              "MP1006=Somente leitura*|=-|MP1005=Opcoes");
    EXPECT_EQ(Faults(), "");
}

TEST_F(nUtilSynEditTest, CtrlFShowsTheDialogPrefilledFromTheCaret) {
    A->SetText(QStringLiteral("total := valor + 1;\n   \nsegunda linha"));
    struct Case {
        Integer SelFrom;
        Integer SelTo;
        const char* Expected;
    };
    // The offsets count from the start of the text: "valor" takes 9 to 13, so 11 is inside it and
    // 9..16 covers "valor +". Offset 14 is right behind the word, which still counts as being at
    // it, and 21 is in the line of blanks.
    const Case Cases[] = {
        {11, 11, "valor"},         // caret inside the word
        {9, 16, "valor +"},        // a selection within one line
        {14, 30, "valor"},         // a selection over two lines: the word at the caret (its start)
        {21, 21, ""},              // caret on blanks
    };
    // A remembered text that no case expects to see: the dialog is filled from the caret, even
    // with nothing when the caret is on blanks.
    nUtilSynEdit::EstadoBusca().SearchText = QStringLiteral("antigo");
    for (const Case& C : Cases) {
        // The last argument is true only for the 14..30 case, the one longer than 10, and puts the
        // caret at the selection's start, where the word is looked up.
        A->SetSelection(C.SelFrom, C.SelTo, C.SelTo - C.SelFrom > 10);
        Script.ExpectModal(QStringLiteral("TextSearchDialog")).Do([&](TModalWindow& W) {
            EXPECT_EQ(W.ModalCaption().toStdString(), "Procurar texto");
            EXPECT_EQ(Dialog(W).SearchText().toStdString(), C.Expected) << C.SelFrom;
            EXPECT_EQ(CaptionOf(W, "lblSearchStr").toStdString(), "&Procurar por:");
            EXPECT_EQ(CaptionOf(W, "gbSearchOptions").toStdString(), "Opções");
            EXPECT_EQ(CaptionOf(W, "cbSearchCaseSensitive").toStdString(), "Diferenciar &maiúsculas de minúsculas");
            EXPECT_EQ(CaptionOf(W, "cbSearchWholeWords").toStdString(), "Pala&vras inteiras");
            EXPECT_EQ(CaptionOf(W, "cbSearchSelectedOnly").toStdString(), "&Somente texto selecionado");
            EXPECT_EQ(CaptionOf(W, "cbRegularExpression").toStdString(), "Expressões &regulares - RegEx");
            EXPECT_EQ(CaptionOf(W, "rgSearchDirection").toStdString(), "Direção");
            EXPECT_EQ(CaptionOf(W, "rbSearchForward").toStdString(), "A&baixo");
            EXPECT_EQ(CaptionOf(W, "rbSearchBackward").toStdString(), "&Acima");
            EXPECT_EQ(CaptionOf(W, "btnOK").toStdString(), "OK");
            EXPECT_EQ(CaptionOf(W, "btnCancel").toStdString(), "Cancelar");
            // The direction is forward unless the shared state says otherwise.
            EXPECT_FALSE(Dialog(W).SearchBackwards());
            EXPECT_TRUE(Dialog(W).rbSearchForward->Checked());
            TLiveWindow(W).Click(QStringLiteral("btnCancel"));
        });
        SendKey(*A, Qt::Key_F, Qt::ControlModifier);
    }
    // Cancel keeps the shared state.
    EXPECT_EQ(nUtilSynEdit::EstadoBusca().SearchText.toStdString(), "antigo");
    EXPECT_EQ(Faults(), "");
}

TEST_F(nUtilSynEditTest, F3SearchesTheWholeTextUntilADialogSearchThenFromTheCaretInEveryEditor) {
    // "valor" stands at 0..5, 9..14 and 20..25.
    const QString Text = QStringLiteral("valor um valor dois valor");
    A->SetText(Text);
    B->SetText(Text);
    // Written straight into the state and not through the dialog, so the search from the caret is
    // still off: F3 starts at the top each time and finds 0..5 even with the caret at 12.
    nUtilSynEdit::EstadoBusca().SearchText = QStringLiteral("valor");
    A->SetSelection(12, 12);
    SendKey(*A, Qt::Key_F3);
    EXPECT_EQ(Sel(*A), "0..5");  // the whole text: the first one
    SendKey(*A, Qt::Key_F3);
    EXPECT_EQ(Sel(*A), "0..5");

    A->SetSelection(3, 3);
    Search(*A, QStringLiteral("valor"));
    // The first search confirmed in the dialog still covers the whole text, which is why a caret
    // at 3 finds the word at 0. Confirming it turns on the search from the caret, and the next F3
    // goes on to 9..14.
    EXPECT_EQ(Sel(*A), "0..5");
    SendKey(*A, Qt::Key_F3);
    EXPECT_EQ(Sel(*A), "9..14");
    SendKey(*A, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Sel(*A), "0..5");
    EXPECT_TRUE(nUtilSynEdit::EstadoBusca().SearchFromCaret);

    // The other editor finds what was confirmed in the first one, from its caret.
    B->SetSelection(15, 15);
    // No dialog was opened from this editor; text and mode come from the shared state, and only
    // the caret at 15 is its own.
    SendKey(*B, Qt::Key_F3);
    EXPECT_EQ(Sel(*B), "20..25");
    EXPECT_EQ(Beeps, 0);
    EXPECT_EQ(Faults(), "");
}

TEST_F(nUtilSynEditTest, TheDialogsOptionsHoldAndReopenAsConfirmed) {
    A->SetText(QStringLiteral("valores a b12 Valor valor a12 fim"));
    A->SetSelection(0, 0);
    // The lone "a" at 8 has no digit behind it, so the first match is the "a12" at 26.
    Search(*A, QStringLiteral("a\\d+"), [](TTextSearchDialog& D) { D.SetSearchRegularExpression(true); });
    EXPECT_EQ(A->SelText().toStdString(), "a12");
    Script.ExpectModal(QStringLiteral("TextSearchDialog")).Do([&](TModalWindow& W) {
        EXPECT_TRUE(Dialog(W).SearchRegularExpression());
        // Nobody ticked this one: the confirmed search before it switched it on.
        EXPECT_TRUE(Dialog(W).SearchFromCursor());
        TLiveWindow(W).Close(mrCancel);
    });
    SendKey(*A, Qt::Key_F, Qt::ControlModifier);

    // Whole words skip "valores"; case sensitive skips "Valor"; backwards from the end.
    A->SetSelection(0, 0);
    Search(*A, QStringLiteral("Valor"), [](TTextSearchDialog& D) {
        // The options stay in the shared state between searches, so the regular expression has to
        // be turned off here. In the same way the whole words set below still apply to the next
        // two searches.
        D.SetSearchRegularExpression(false);
        D.SetSearchWholeWords(true);
        D.SetSearchFromCursor(true);
    });
    // Case is ignored here, and "valores" at 0 is no whole word, so "Valor" at 14 is the first
    // hit.
    EXPECT_EQ(Sel(*A), "14..19");
    A->SetSelection(0, 0);
    Search(*A, QStringLiteral("valor"), [](TTextSearchDialog& D) { D.SetSearchCaseSensitive(true); });
    EXPECT_EQ(Sel(*A), "20..25");
    A->SetSelection(34, 34);
    Search(*A, QStringLiteral("valor"), [](TTextSearchDialog& D) {
        D.SetSearchCaseSensitive(false);
        D.SetSearchBackwards(true);
    });
    EXPECT_EQ(Sel(*A), "20..25");
    // Selection only.
    A->SetSelection(8, 26);
    // F3 opens no dialog and reads the shared state, so the options can be set there directly.
    // Those left over from the searches above, backwards and whole words, are turned off.
    nUtilSynEdit::EstadoBusca().SearchBackwards = false;
    nUtilSynEdit::EstadoBusca().SearchSelectionOnly = true;
    nUtilSynEdit::EstadoBusca().SearchWholeWords = false;
    nUtilSynEdit::EstadoBusca().SearchText = QStringLiteral("a");
    SendKey(*A, Qt::Key_F3);
    EXPECT_EQ(Sel(*A), "8..9");
    EXPECT_EQ(Faults(), "");
}

TEST_F(nUtilSynEditTest, NothingFoundBeepsAndCollapsesTheSelection) {
    const QString Text = QStringLiteral("um dois três");
    A->SetText(Text);
    nUtilSynEdit::EstadoBusca().SearchText = QStringLiteral("quatro");
    nUtilSynEdit::EstadoBusca().SearchFromCaret = true;
    // Selects "dois". A failed search forward leaves the caret at the end of it, 7, and one
    // backwards at its start, 3.
    A->SetSelection(3, 7);
    SendKey(*A, Qt::Key_F3);
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(Sel(*A), "7..7");
    // The caret's column and line count from 1, so offset 7 of the first line is column 8.
    EXPECT_EQ(A->CaretXY(), (TBufferCoord{8, 1}));
    A->SetSelection(3, 7);
    SendKey(*A, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(Beeps, 2);
    EXPECT_EQ(Sel(*A), "3..3");
    EXPECT_EQ(A->Text(), Text);
    EXPECT_FALSE(A->Modified());
    EXPECT_EQ(Faults(), "");
}

TEST_F(nUtilSynEditTest, AnInvalidExpressionShowsItsErrorAndChangesNothing) {
    // The text holds a literal "a(", so treating the bad expression as plain text would have
    // replaced it and been noticed.
    const QString Text = QStringLiteral("a(b c");
    A->SetText(Text);
    A->SetSelection(2, 2);
    // The expected message comes from Qt for the same pattern, so the test does not depend on how
    // Qt words it.
    const QString Error = QRegularExpression(QStringLiteral("a(")).errorString();
    Script.ExpectModal(QStringLiteral("TextReplaceDialog")).Do([&](TModalWindow& W) {
        auto& D = dynamic_cast<TTextReplaceDialog&>(W);
        D.SetSearchText(QStringLiteral("a("));
        D.SetReplaceText(QStringLiteral("z"));
        D.SetSearchRegularExpression(true);
        TLiveWindow(W).Click(QStringLiteral("btnOK"));
    });
    // Queued after the dialog because it comes after it: the expression is tried once OK has
    // closed the dialog.
    Script.ExpectMessage(Error).OfType(mtError);
    SendKey(*A, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(A->Text(), Text);
    EXPECT_EQ(Sel(*A), "2..2");
    EXPECT_EQ(Faults(), "");
}

TEST_F(nUtilSynEditTest, HistoryKeepsTheLastTypedOnTopAndReadsTenEntries) {
    A->SetText(QStringLiteral("x"));
    // None of these is found in "x"; they are searched only to fill the history, and the beeps
    // they cause are reset below.
    for (int I = 1; I <= 11; ++I) {
        Search(*A, QStringLiteral("t%1").arg(I));
    }
    Search(*A, QStringLiteral("t5"));
    Beeps = 0;
    const QStringList History = nUtilSynEdit::EstadoBusca().SearchTextHistory.split(QStringLiteral("\r\n"));
    // Searching t5 again moves it to the top instead of adding it twice. Eleven different texts
    // were typed and ten are kept, so the oldest, t1, is gone.
    EXPECT_EQ(History.join(",").toStdString(), "t5,t11,t10,t9,t8,t7,t6,t4,t3,t2");
    Script.ExpectModal(QStringLiteral("TextSearchDialog")).Do([&](TModalWindow& W) {
        EXPECT_EQ(Dialog(W).cbSearchText->Items()->Count(), 10);
        EXPECT_EQ(Dialog(W).cbSearchText->Items()->Strings(0).toStdString(), "t5");
        TLiveWindow(W).Close(mrCancel);
    });
    SendKey(*A, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Faults(), "");
}

TEST_F(nUtilSynEditTest, CtrlRReplacesAsAnsweredPerOccurrence) {
    A->SetText(QStringLiteral("x1 x2 x3 x4 x5"));
    A->SetSelection(0, 0);
    Script.ExpectModal(QStringLiteral("TextReplaceDialog")).Do([&](TModalWindow& W) {
        EXPECT_EQ(W.ModalCaption().toStdString(), "Replace text");
        EXPECT_EQ(CaptionOf(W, "lblReplaceStr").toStdString(), "&Replace with:");
        auto& D = dynamic_cast<TTextReplaceDialog&>(W);
        D.SetSearchText(QString());
        TLiveWindow Live(W);
        Live.Type(QStringLiteral("cbSearchText"), QStringLiteral("x"));
        Live.Type(QStringLiteral("cbReplaceText"), QStringLiteral("y"));
        Live.Click(QStringLiteral("btnOK"));
    });
    const QString Ask = QStringLiteral("Substituir esta ocorrência de \"x\"?");
    // One question per occurrence until All is answered: x1 is replaced, x2 is left, and x3 is
    // replaced along with x4 and x5 without asking. Three answers thus serve five occurrences.
    Script.ExpectMessage(Ask).OfType(mtConfirmation).Answer(mrYes);
    Script.ExpectMessage(Ask).Answer(mrNo);
    Script.ExpectMessage(Ask).Answer(mrAll);
    SendKey(*A, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(A->Text().toStdString(), "y1 x2 y3 y4 y5");
    EXPECT_EQ(nUtilSynEdit::EstadoBusca().ReplaceText.toStdString(), "y");
    EXPECT_EQ(nUtilSynEdit::EstadoBusca().ReplaceTextHistory.toStdString(), "y");

    A->SetText(QStringLiteral("x1 x2"));
    A->SetSelection(0, 0);
    Script.ExpectModal(QStringLiteral("TextReplaceDialog")).Do([&](TModalWindow& W) {
        auto& D = dynamic_cast<TTextReplaceDialog&>(W);
        EXPECT_EQ(D.SearchText().toStdString(), "x1");  // the word at the caret
        EXPECT_EQ(D.ReplaceText().toStdString(), "y");
        D.SetSearchText(QStringLiteral("x"));
        TLiveWindow(W).Click(QStringLiteral("btnOK"));
    });
    // Cancelling at the first question ends the run with nothing replaced. A second question would
    // be unexpected and show up in Faults.
    Script.ExpectMessage(Ask).Cancel();
    SendKey(*A, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(A->Text().toStdString(), "x1 x2");
    EXPECT_EQ(Faults(), "");
}

TEST_F(nUtilSynEditTest, TheMenuShowsAndSwitchesReadOnlyAndRunsTheOptions) {
    TPopupMenu* Menu = A->PopupMenu();
    auto* SomenteLeitura = dynamic_cast<TMenuItem*>(Menu->FindComponent(QStringLiteral("MP1006")));
    ASSERT_NE(SomenteLeitura, nullptr);
    // ReadOnly is changed behind the menu's back, so the check mark must be brought up to date
    // when the menu pops up. The three values cover a change in each direction.
    for (bool ReadOnly : {false, true, false}) {
        A->SetReadOnly(ReadOnly);
        Menu->Popup(10, 10);
        Menu->QtMenu()->hide();
        EXPECT_EQ(SomenteLeitura->Checked(), ReadOnly);
    }
    SomenteLeitura->Click();
    EXPECT_TRUE(A->ReadOnly());
    SomenteLeitura->Click();
    EXPECT_FALSE(A->ReadOnly());

    auto* Opcoes = dynamic_cast<TMenuItem*>(Menu->FindComponent(QStringLiteral("MP1005")));
    const TSynEditorOptions Before = A->Options();
    Script.ExpectModal(QStringLiteral("fmEditorOptionsDialog")).Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        // Changes an option and then cancels, so the editor's options must come out as they were.
        Live.Click(QStringLiteral("ckAutoIndent"));
        Live.Click(QStringLiteral("btnCancel"));
    });
    Opcoes->Click();
    EXPECT_EQ(A->Options(), Before);
    EXPECT_EQ(A->TabWidth(), 2);
    Script.ExpectModal(QStringLiteral("fmEditorOptionsDialog")).Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("ckAutoIndent"));
        auto* Tab = dynamic_cast<TEdit*>(dynamic_cast<TCustomForm&>(W).FindComponent(QStringLiteral("eTabWidth")));
        // The dialog opens with the editor's current value, the 2 set when it was equipped.
        EXPECT_EQ(Tab->Text().toStdString(), "2");
        Tab->SetText(QStringLiteral("4"));
        Live.Click(QStringLiteral("btnOk"));
    });
    Opcoes->Click();
    // OK applies both changes to this editor alone; the other one keeps its tab width of 2.
    EXPECT_EQ(A->Options(), Before - TSynEditorOptions{eoAutoIndent});
    EXPECT_EQ(A->TabWidth(), 4);
    EXPECT_EQ(B->TabWidth(), 2);

    // Numbers outside the commands do nothing (a prompt would be unexpected).
    const QString Text = A->Text();
    // The menu's items are named MP1001 to MP1006, and 1000 and 1007 lie just outside those
    // numbers. The checks below make sure that neither the read-only state nor the text has
    // changed.
    for (Integer Comando : {0, 1000, 1007, -1}) {
        nUtilSynEdit::DadosConfigEditor(A)->ExecutarComando(Comando);
    }
    EXPECT_FALSE(A->ReadOnly());
    EXPECT_EQ(A->Text(), Text);
    EXPECT_EQ(Faults(), "");
}
