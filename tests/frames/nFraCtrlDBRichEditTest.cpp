// The data-bound rich-text frame over a client dataset's memo field holding RTF, on a shown
// offscreen form: formatting, the command states, undo captions, the ruler, files, find,
// clipboard, printing and pictures, as a user meets them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <memory>

#include "core/nUtilHelp.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nDBRichEdit_U.h"
#include "frames/nFraCtrlDBRichEdit_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSource.h"
#include "platform/os/Keys.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/ColorBox.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/FontDialog.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nSpinEdit_U.h"

namespace {

// Converts to UTF-8 std::string, so that a failed EXPECT_EQ prints readable text and the result
// compares directly with the UTF-8 literals.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The cast goes across to the interface and its result is used unchecked, so F has to be a field
// that implements ICampoDefinido.
TnFieldDefinicao* Def(TField* F) {
    return dynamic_cast<ICampoDefinido*>(F)->Definicao();
}

// "um dois tres" with "dois" bold, then a second paragraph.
const char* const Documento =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 um {\\b dois} tres\\par segunda linha\\par}";

// Returns the format of the character at zero-based Pos. QTextCursor::charFormat describes the
// character before the cursor, hence the + 1: Pos 3 puts the cursor at 4 and reads the "d" of
// "dois". Pos must therefore be an existing character, not the end of the text.
QTextCharFormat FormatoEm(TRichEdit* E, int Pos) {
    QTextCursor C(E->TextEdit()->document());
    C.setPosition(Pos + 1);
    return C.charFormat();
}

// A combo of a dialog on the screen, by name.
QComboBox* TextoDe(TModalWindow& W, const char* Nome) {
    // Searches the live dialog by control name. The check below is an EXPECT because the fatal
    // gtest assertions cannot be used in a function that returns a value.
    auto* C = qobject_cast<QComboBox*>(TLiveWindow(W).FindControl(QLatin1String(Nome)));
    EXPECT_NE(C, nullptr) << Nome;
    return C;
}

// Runs the program in Args[0] with the remaining entries as its arguments, waits at most 30
// seconds and returns only its standard output. A program that cannot be started yields an empty
// string, so the caller's checks on the text fail.
QString Rodar(const QStringList& Args) {
    QProcess Proc;
    Proc.start(Args.first(), Args.mid(1));
    Proc.waitForFinished(30000);
    return QString::fromUtf8(Proc.readAllStandardOutput());
}

// Holds one form and one two-record dataset per test. SetUp builds these without the frame; a test
// calls Quadro first, because Edit, Selecionar, Tecla and Digitar all go through the Fra or Janela
// it sets.
class FraCtrlDBRichEditTest : public testutil::TScriptedFixture {
protected:
    // gtest runs this once before the suite's first test, so the initialisation is not repeated in
    // each SetUp.
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }

    void SetUp() override {
        // The frame's caption ends with this title, which the caption checks spell out.
        rtl::SetApplicationTitle(QStringLiteral("Tarnex Teste"));
        // An empty clipboard is the starting point for the check that paste is disabled until
        // something is copied.
        Script.SetClipboardText(QString());
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 800, 600);
        Caixa = new TnScrollBox(Form.get());
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 0, 790, 590);
        // The dataset and data source get their own owner, apart from the form, so TearDown can
        // destroy the form and its bound frame while they still exist.
        Dono = std::make_unique<TComponent>(nullptr);
        Dados = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Dados);
        // The field definitions have to be in place before CreateDataSet, which builds the fields
        // from them, and records can be appended only after that.
        Dados->FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        Dados->FieldDefs()->Add(QStringLiteral("TEXTO"), ftMemo);
        Dados->CreateDataSet();
        // Record 1 holds RTF and record 2 plain text with braces, so both ways of showing the memo
        // are reachable with a single Next.
        Dados->AppendRecord({1, QString::fromLatin1(Documento)});
        Dados->AppendRecord({2, QStringLiteral("só texto, {sem} RTF")});
        // Appending leaves the dataset on the last record; the tests expect to start on the RTF
        // one.
        Dados->First();
    }

    // The order matters: Janela refers to the form, and the form holds the frame bound to Fonte,
    // so each goes before what it uses. The URL opener and the beep handler are global and may
    // hold lambdas that captured a finished test's locals by reference, so they are dropped here
    // as well.
    void TearDown() override {
        Janela.reset();
        Form.reset();
        Dono.reset();
        nUtilHelp::ReiniciarAjuda();
        rtl::SetBeepHandler({});
        testutil::TScriptedFixture::TearDown();
    }

    TField* Texto() { return Dados->FieldByName(QStringLiteral("TEXTO")); }

    // Creates the frame, binds it to TEXTO and leaves the focus in its editor. Ajuste runs before
    // the binding, so that the frame meets the field definition already adjusted; without it the
    // definition stays as it was.
    TnFraCtrlDBRichEdit* Quadro(const std::function<void(TnFieldDefinicao*)>& Ajuste = {}) {
        Fra = new TnFraCtrlDBRichEdit(Form.get());
        Fra->SetParent(Caixa);
        Fra->SetAlign(alTop);
        Fra->SetHeight(400);
        if (Ajuste) {
            Ajuste(Def(Texto()));
        }
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("TEXTO"));
        Fra->Alinhar(Fra->nLabelMaxWidth());
        // The form is shown before the live window is wrapped around it and before the focus is
        // set, since the keys sent later go to the focused control.
        Form->SetVisible(true);
        Janela = std::make_unique<TLiveWindow>(*Form);
        Edit()->SetFocus();
        return Fra;
    }

    TnDBRichEdit* Edit() const { return Fra->JvDBRichEdit; }
    // Positions are zero-based and a paragraph break counts as one. The start goes first because
    // setting it collapses the selection, which would undo a length set earlier.
    void Selecionar(Integer Inicio, Integer Tamanho) {
        Edit()->SetSelStart(Inicio);
        Edit()->SetSelLength(Tamanho);
    }
    void Tecla(Word Key, TShiftState Shift = {}) { Janela->PressKey(Key, Shift); }
    // Typing names the editor explicitly, while Tecla depends on where the focus is.
    void Digitar(const QString& T) { Janela->Type(QStringLiteral("JvDBRichEdit"), T); }
    // The user picks an item of a combo.
    static void Escolher(TComboBox* Combo, Integer Indice) {
        // Qt emits activated only for a choice made by the user, not for an index set in code, so
        // the signal is sent by hand after the index is in place.
        Combo->SetItemIndex(Indice);
        emit Combo->ComboBox()->activated(Indice);
    }

    // The two owners are Form and Dono. Caixa and Fra are created with Form as their owner, Dados
    // and Fonte with Dono, so the raw pointers are never deleted here and are valid only as long
    // as their owner.
    std::unique_ptr<TForm> Form;
    TnScrollBox* Caixa = nullptr;
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
    TnFraCtrlDBRichEdit* Fra = nullptr;
    std::unique_ptr<TLiveWindow> Janela;
};

// ---- Start, the field's RTF and the factory ----------------------------------------------------

TEST_F(FraCtrlDBRichEditTest, StartsAsDocumentAndShowsAndStoresTheFieldsRtf) {
    // Looks up the frame class registered for this control type; it needs the suite's
    // initialisation but no frame.
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcDBRichEditJedi).DB, TnFraCtrlDBRichEdit::StaticClass());
    int Mudancas = 0;
    Quadro([&](TnFieldDefinicao* D) {
        D->SetMaxLength(500);
        D->OnChange = [&](TObject*) { ++Mudancas; };
    });
    EXPECT_EQ(S(Fra->FileName()), "Documento");
    EXPECT_EQ(S(Fra->Caption()), "Documento - Tarnex Teste");
    EXPECT_EQ(Fra->nComboBox1->Items()->Count(), rtl::FontDialogFaces().size());
    EXPECT_TRUE(Fra->SuperscriptBtn->Enabled());
    EXPECT_TRUE(Fra->SubscriptBtn->Enabled());
    EXPECT_TRUE(Fra->JustifyBtn->Enabled());
    EXPECT_FALSE(Fra->EditObjPropsItem->Enabled()) << "no embedded objects";
    EXPECT_FALSE(Fra->InsertObjectItem->Enabled());
    EXPECT_EQ(Edit()->MaxLength(), 500);
    EXPECT_EQ(Fra->Ruler->Caption().size(), 200);

    // The final \par adds no third paragraph. In this text "dois" takes positions 3 to 6, "tres" 8
    // to 11, the break is 12 and the second paragraph starts at 13; the numbers used in the other
    // tests follow from this.
    EXPECT_EQ(S(Edit()->Text()), "um dois tres\nsegunda linha");
    EXPECT_EQ(FormatoEm(Edit(), 3).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatoEm(Edit(), 9).fontWeight(), QFont::Bold);

    // The user makes "tres" italic and types at the end; the post stores RTF.
    Edit()->SetSelStart(10);
    // With the caret at 10 and nothing selected, the command applies to the whole of "tres", which
    // is why position 9 is checked later.
    Fra->ItalicBtn->Click();
    EXPECT_EQ(Dados->State(), dsEdit) << "a change puts the record into edit";
    Edit()->SetSelStart(static_cast<Integer>(Edit()->Text().size()));
    Digitar(QStringLiteral("!"));
    EXPECT_GT(Mudancas, 0) << "the definition's OnChange is the rich edit's";
    Dados->Post();
    const QString Gravado = Texto()->AsString();
    ASSERT_TRUE(Gravado.startsWith(QStringLiteral("{\\rtf"))) << S(Gravado.left(80));
    // A separate editor reads the stored value back, so the checks prove what reached the field
    // and not what the frame's own editor still holds.
    TRichEdit Leitor;
    Leitor.SetPlainText(false);
    Leitor.SetRtfText(Gravado.toLatin1());
    EXPECT_EQ(S(Leitor.Text()), "um dois tres\nsegunda linha!");
    EXPECT_EQ(FormatoEm(&Leitor, 3).fontWeight(), QFont::Bold);
    EXPECT_TRUE(FormatoEm(&Leitor, 9).fontItalic());
    EXPECT_FALSE(FormatoEm(&Leitor, 0).fontItalic());
    EXPECT_EQ(Leitor.TextEdit()->document()->blockCount(), 2);
}

// Posting a record whose text was not edited must leave the field byte for byte as it was. If the
// editor wrote back its own RTF on every post, merely passing through edit mode would convert
// plain text.
TEST_F(FraCtrlDBRichEditTest, ATextThatIsNotRtfShowsAsItIsAndIsNotWrittenBackUnlessEdited) {
    Quadro();
    Dados->Next();
    EXPECT_EQ(S(Edit()->Text()), "só texto, {sem} RTF");
    Dados->Edit();
    Dados->Post();
    EXPECT_EQ(S(Texto()->AsString()), "só texto, {sem} RTF") << "untouched";
    // Refused by the engine: shown as text, kept.
    Dados->Edit();
    // The text begins like RTF but cannot be parsed as such: four braces open and one closes, and
    // \bin announces 999999 bytes where only a few follow.
    Texto()->SetAsString(QStringLiteral("{\\rtf1 {{{\\bin999999 x}"));
    Dados->Post();
    EXPECT_EQ(S(Edit()->Text()), "{\\rtf1 {{{\\bin999999 x}");
    Dados->Edit();
    Dados->Post();
    EXPECT_EQ(S(Texto()->AsString()), "{\\rtf1 {{{\\bin999999 x}");
}

// ---- Character and paragraph commands -------------------------------------------------------

TEST_F(FraCtrlDBRichEditTest, CharacterCommandsChangeTheWordAtTheCaretOrTheSelection) {
    Quadro();
    Edit()->SetSelStart(1);  // inside "um"
    Fra->UnderlineBtn->Click();
    EXPECT_TRUE(FormatoEm(Edit(), 0).fontUnderline());
    EXPECT_TRUE(FormatoEm(Edit(), 1).fontUnderline());
    EXPECT_FALSE(FormatoEm(Edit(), 3).fontUnderline()) << "only the word";
    Selecionar(8, 4);  // "tres"
    Fra->BoldBtn->Click();
    EXPECT_EQ(FormatoEm(Edit(), 9).fontWeight(), QFont::Bold);
    // Position 13 is the first letter of the second paragraph, just past the break that follows
    // the selected word.
    EXPECT_NE(FormatoEm(Edit(), 13).fontWeight(), QFont::Bold);

    const Integer Arial = Fra->nComboBox1->Items()->IndexOf(QStringLiteral("Courier New"));
    // Despite its name the variable holds the index of "Courier New". The test stops here if the
    // face is not listed, since Escolher needs a real index.
    ASSERT_GE(Arial, 0);
    Escolher(Fra->nComboBox1, Arial);
    EXPECT_EQ(S(Edit()->SelAttributes()->Name()), "Courier New");
    // Unlike the combos, the spin edit reacts to a value set in code, so no signal has to be sent.
    Fra->nSpinEdit1->SetValue(20);
    EXPECT_EQ(Edit()->SelAttributes()->Size(), 20);
    Fra->nSpinEdit1->SetValue(0);
    Fra->nSpinEdit1->SetValue(-3);
    EXPECT_EQ(Edit()->SelAttributes()->Size(), 20) << "0 or less ignored";
    Fra->FontColor->SetSelected(clRed);
    // SetSelected only moves the combo's index, so the user's choice is signalled by hand, as in
    // Escolher.
    emit Fra->FontColor->ComboBox()->activated(Fra->FontColor->ItemIndex());
    EXPECT_EQ(Edit()->SelAttributes()->Color(), clRed);
    Fra->BackGroundColor->SetSelected(clYellow);
    emit Fra->BackGroundColor->ComboBox()->activated(Fra->BackGroundColor->ItemIndex());
    EXPECT_EQ(Edit()->SelAttributes()->BackColor(), clYellow);

    // Scripts exclude each other; both up is normal.
    Fra->SuperscriptBtn->Click();
    EXPECT_EQ(Edit()->SelAttributes()->SubscriptStyle(), sstSuperscript);
    Fra->SubscriptBtn->Click();
    // The second button releases the first and its style replaces the other, so the two are never
    // down together; clicking it once more leaves neither.
    EXPECT_FALSE(Fra->SuperscriptBtn->Down());
    EXPECT_EQ(Edit()->SelAttributes()->SubscriptStyle(), sstSubscript);
    Fra->SubscriptBtn->Click();
    EXPECT_EQ(Edit()->SelAttributes()->SubscriptStyle(), sstNone);

    // Alignment by the buttons' tags, bullets on and off.
    const std::pair<TToolButton*, TParaAlignment> Alinhamentos[] = {
        {Fra->RightBtn, paRightJustify}, {Fra->CenterBtn, paCenter}, {Fra->JustifyBtn, paJustify},
        {Fra->LeftBtn, paLeftJustify}};
    // The paragraph starts left-aligned, so beginning with right and ending with left makes every
    // click a real change of alignment.
    for (const auto& [Botao, Esperado] : Alinhamentos) {
        Botao->Click();
        EXPECT_EQ(Edit()->Paragraph()->Alignment(), Esperado) << S(Botao->Name());
    }
    Fra->BulletsBtn->Click();
    EXPECT_EQ(Edit()->Paragraph()->Numbering(), nsBullet);
    Fra->BulletsBtn->Click();
    EXPECT_EQ(Edit()->Paragraph()->Numbering(), nsNone);
}

TEST_F(FraCtrlDBRichEditTest, MovingTheCaretRefreshesTheCommandsAndThePasteFollowsTheClipboard) {
    Quadro();
    // Moving the caret in code is enough to refresh the buttons and combos; no command is needed.
    Edit()->SetSelStart(4);  // in "dois"
    EXPECT_TRUE(Fra->BoldBtn->Down());
    // RTF gives font sizes in half points, so the \fs22 of the sample shows as 11.
    EXPECT_EQ(Fra->nSpinEdit1->Value(), 11);
    EXPECT_EQ(Fra->nComboBox1->ItemIndex(), Fra->nComboBox1->Items()->IndexOf(QStringLiteral("Arial")));
    EXPECT_EQ(Fra->FontColor->Selected(), clBlack);
    EXPECT_EQ(Fra->BackGroundColor->Selected(), clWhite) << "no background shows white";
    EXPECT_TRUE(Fra->LeftBtn->Down());
    Edit()->SetSelStart(10);
    EXPECT_FALSE(Fra->BoldBtn->Down());

    // Copy, cut and "save selected" want a selection.
    EXPECT_FALSE(Fra->CopyBtn->Enabled());
    EXPECT_FALSE(Fra->CutBtn->Enabled());
    EXPECT_FALSE(Fra->FileSaveSelItem->Enabled());
    EXPECT_FALSE(Fra->CopyItm->Enabled());
    Selecionar(3, 4);
    EXPECT_TRUE(Fra->CopyBtn->Enabled());
    EXPECT_TRUE(Fra->EditCutItem->Enabled());
    EXPECT_TRUE(Fra->FileSaveSelItem->Enabled());

    // Paste follows the clipboard, also when changed outside the frame.
    EXPECT_FALSE(Fra->PasteBtn->Enabled());
    Script.SetClipboardText(QStringLiteral("de fora"));
    // The clipboard changed while the caret stayed where it was, so the button cannot be relying
    // on a selection change to learn of it.
    EXPECT_TRUE(Fra->PasteBtn->Enabled());
    EXPECT_TRUE(Fra->EditPasteSpecial->Enabled());
    EXPECT_TRUE(Fra->PasteItm->Enabled());

    // Copy offers text and RTF; a paste of it keeps the bold run.
    Fra->CopyBtn->Click();
    const TClipboardContent Copiado = Script.ClipboardContent();
    EXPECT_EQ(S(Copiado.Text), "dois");
    EXPECT_TRUE(Copiado.Rtf.startsWith("{\\rtf"));
    // Collapses the selection so that the paste inserts instead of replacing "dois", which gives
    // "dois" + "um" at the start.
    Edit()->SetSelStart(0);
    Tecla('V', {ssCtrl});
    EXPECT_EQ(S(Edit()->Text().left(6)), "doisum");
    EXPECT_EQ(FormatoEm(Edit(), 1).fontWeight(), QFont::Bold);
    EXPECT_EQ(Edit()->UndoName(), unPaste);

    // "Colar Especial": the clipboard's forms; the text alone goes in unformatted.
    Script.ExpectChoice(QStringLiteral("Colar como")).Answer(QStringLiteral("Texto sem formatação"));
    Edit()->SetSelStart(6);  // after "doisum"
    // The click opens the choice and waits for it, so the answer had to be scripted beforehand.
    Fra->EditPasteSpecial->Click();
    EXPECT_EQ(S(Edit()->Text().left(10)), "doisumdois");
    // Position 7 lies in the second "dois", at 6 to 9. The clipboard still holds the bold RTF, so
    // the plain weight shows that the chosen form was used.
    EXPECT_NE(FormatoEm(Edit(), 7).fontWeight(), QFont::Bold);
    EXPECT_TRUE(Script.Transcript().last().contains(QStringLiteral("Texto formatado (RTF), Texto sem formatação")))
        << S(Script.Transcript().last());
}

TEST_F(FraCtrlDBRichEditTest, UndoCaptionsNameTheNextStepsAndTypingAloneDoesNotRefreshThem) {
    Quadro();
    // Builds three separate undo steps: deleting everything, typing "abc" and cutting "b".
    Edit()->SelectAll();
    Tecla(VK_DELETE);
    Digitar(QStringLiteral("abc"));
    Selecionar(1, 1);
    Tecla('X', {ssCtrl});
    EXPECT_EQ(S(Edit()->Text()), "ac");
    EXPECT_EQ(S(Script.ClipboardText()), "b");
    // Undoing the cut leaves the typing as the next step to undo and the cut as the next to redo,
    // which is what both captions must name.
    Fra->UndoBtn->Click();
    EXPECT_EQ(S(Edit()->Text()), "abc");
    EXPECT_EQ(S(Fra->EditUndoItem->Caption()), "&Undo Escrever");
    EXPECT_EQ(S(Fra->EditRedoItem->Caption()), "&Redo recortar");
    EXPECT_TRUE(Fra->RedoBtn->Enabled());
    // Configurar took OnChange: typing alone leaves the captions.
    Edit()->SetSelStart(3);
    // Typing after an undo discards the redo step, yet the caption still names the cut, because
    // typing does not refresh it.
    Digitar(QStringLiteral("d"));
    EXPECT_EQ(S(Fra->EditRedoItem->Caption()), "&Redo recortar");
    // Nothing is left to redo by now, but the click makes the frame refresh its captions and
    // disable the button.
    Fra->RedoBtn->Click();
    EXPECT_EQ(S(Fra->EditUndoItem->Caption()), "&Undo Escrever");
    EXPECT_FALSE(Fra->RedoBtn->Enabled());
}

TEST_F(FraCtrlDBRichEditTest, TheFramesKeysActOnlyWhileTheFocusIsInIt) {
    Quadro();
    // This edit belongs to the form and lies outside the frame, so focusing it takes the focus
    // away from the frame's editor.
    auto* Outro = new TEdit(Form.get());
    Outro->SetName(QStringLiteral("Outro"));
    Outro->SetParent(Form.get());
    Outro->SetBounds(10, 560, 100, 21);
    Outro->SetText(QStringLiteral("abc"));
    Edit()->SetSelStart(2);
    Outro->SetFocus();
    Tecla('A', {ssCtrl});
    EXPECT_EQ(Edit()->SelLength(), 0) << "Ctrl+A in another control is that control's";
    Edit()->SetFocus();
    Tecla('A', {ssCtrl});
    EXPECT_EQ(Edit()->SelLength(), static_cast<Integer>(Edit()->Text().size()));
}

// ---- Ruler ----------------------------------------------------------------------------------------

TEST_F(FraCtrlDBRichEditTest, TheRulerShowsAndDragsTheIndents) {
    Quadro();
    TParaAttributes* P = Edit()->Paragraph();
    Dados->Edit();
    Edit()->SetSelStart(1);
    P->SetLeftIndent(36);
    // The indent was set directly on the attributes without moving the caret, so the ruler is
    // refreshed by hand.
    Fra->SelectionChange(nullptr);
    const Integer Zero = Fra->IndentToRulerPos(0, false);
    // The markers are placed by their centre, hence Left plus half the width. At 96 pixels and 72
    // points to the inch, 36 points make 36 * 96 / 72 = 48 pixels. The left indent counts from the
    // first line's start, here 0.
    EXPECT_EQ(Fra->LeftInd->Left() + Fra->LeftInd->Width() / 2, Zero + 48) << "36 points are 48 pixels";
    EXPECT_EQ(Fra->FirstInd->Left() + Fra->FirstInd->Width() / 2, Zero);
    EXPECT_EQ(Fra->RulerPosToIndent(Zero + 48, false), 36);

    // Dragging the first-line marker 40 px right: the left marker stays where it is on the page.
    QWidget* Primeira = Fra->FirstInd->Widget();
    const QPoint Meio(Fra->FirstInd->Width() / 2, 5);
    QTest::mousePress(Primeira, Qt::LeftButton, Qt::NoModifier, Meio);
    EXPECT_TRUE(Fra->Dragging());
    EXPECT_TRUE(Fra->GuideLineVisible()) << "the guide line shows during the drag";
    // Mouse positions are relative to the marker, which follows the pointer, so the two moves of
    // 20 add up to 40 pixels.
    QTest::mouseMove(Primeira, Meio + QPoint(20, 0));
    QTest::mouseMove(Primeira, QPoint(Meio.x() + 20, 5));
    const Integer Solta = Fra->FirstInd->Left() + Fra->FirstInd->Width() / 2;
    // Releasing at the point where the marker was grabbed adds no movement, so Solta, read just
    // before, is the final place.
    QTest::mouseRelease(Primeira, Qt::LeftButton, Qt::NoModifier, QPoint(Meio.x(), 5));
    EXPECT_FALSE(Fra->Dragging());
    EXPECT_FALSE(Fra->GuideLineVisible()) << "gone after";
    // The expected indent is derived from where the marker really stopped. For a full 40 pixels it
    // is 40 * 72 / 96 = 30 points, and the left indent drops from 36 to 6 to keep the sum at 36.
    const Integer Primeiro = Fra->RulerPosToIndent(Solta, false);
    EXPECT_GT(Primeiro, 0);
    EXPECT_EQ(P->FirstIndent(), Primeiro);
    EXPECT_EQ(P->FirstIndent() + P->LeftIndent(), 36) << "left marker kept on the page";

    // The left indent goes below the first line's start, never below the margin.
    QWidget* Esquerda = Fra->LeftInd->Widget();
    QTest::mousePress(Esquerda, Qt::LeftButton, Qt::NoModifier, Meio);
    QTest::mouseMove(Esquerda, QPoint(-500, 5));
    EXPECT_EQ(Fra->LeftInd->Left(), 0) << "stops at 0";
    QTest::mouseRelease(Esquerda, Qt::LeftButton, Qt::NoModifier, QPoint(Meio.x(), 5));
    // The left marker now stands at the margin, and its indent is relative to the first line, so
    // it is the first indent negated: with 30 for the first line, it is -30.
    EXPECT_EQ(P->LeftIndent(), -P->FirstIndent());

    // The right marker stops at the ruler's end; the right indent is never negative.
    QWidget* Direita = Fra->RightInd->Widget();
    QTest::mousePress(Direita, Qt::LeftButton, Qt::NoModifier, Meio);
    // 5000 pixels is far beyond the ruler, so the marker has to be held at the last place where it
    // still fits completely.
    QTest::mouseMove(Direita, QPoint(5000, 5));
    EXPECT_EQ(Fra->RightInd->Left(), Fra->Ruler->ClientWidth() - Fra->RightInd->Width());
    QTest::mouseRelease(Direita, Qt::LeftButton, Qt::NoModifier, QPoint(Meio.x(), 5));
    EXPECT_EQ(P->RightIndent(), 0);

    // Huge indents are the engine's limit, not a crash.
    P->SetLeftIndent(1000000);
    P->SetFirstIndent(-1000000);
    Fra->SelectionChange(nullptr);
    EXPECT_LE(P->LeftIndent(), TParaAttributes::MaxIndent);
}

// ---- Files ---------------------------------------------------------------------------------------

TEST_F(FraCtrlDBRichEditTest, FilesAreSavedOpenedAndNamed) {
    QTemporaryDir Dir;
    const QString Rtf = Dir.filePath(QStringLiteral("carta.rtf"));
    const QString Parte = Dir.filePath(QStringLiteral("parte.rtf"));
    Quadro();
    // The dialog opens while the key is being handled, so its answer is queued first; the same
    // holds for each scripted dialog below.
    Script.ExpectSaveFile().Answer(Rtf);
    Tecla('G', {ssCtrl});
    // Stops the test if no dialog was recorded, because back() needs a non-empty list.
    ASSERT_FALSE(Script.Records().empty());
    EXPECT_TRUE(Script.Records().back().Details.contains(QStringLiteral("Rich Text (*.rtf)")));
    EXPECT_EQ(S(Fra->FileName()), S(Rtf));
    EXPECT_EQ(S(Fra->Caption()), "carta.rtf - Tarnex Teste");
    ASSERT_TRUE(QFile::exists(Rtf));
    // Later Ctrl+G writes without asking.
    Edit()->SetSelStart(0);
    // Changes the text so that the second save is visible in the file. No save dialog is scripted
    // for it, as the document already has a name.
    Digitar(QStringLiteral("Oi "));
    Tecla('G', {ssCtrl});
    TRichEdit Leitor;
    Leitor.SetPlainText(false);
    Leitor.LoadFromFile(Rtf);
    EXPECT_EQ(S(Leitor.Text()), "Oi um dois tres\nsegunda linha");
    // The three characters typed in front move the "d" of "dois" from 3 to 6.
    EXPECT_EQ(FormatoEm(&Leitor, 6).fontWeight(), QFont::Bold);

    // Only the selection.
    Selecionar(6, 4);
    Script.ExpectSaveFile().Answer(Parte);
    Fra->FileSaveSelItem->Click();
    Leitor.LoadFromFile(Parte);
    EXPECT_EQ(S(Leitor.Text()), "dois");

    // New on a modified text asks; "Cancelar" changes nothing.
    Digitar(QStringLiteral("x"));
    // Typing "x" replaced the selected "dois" and left the text modified, hence the question. It
    // still names Rtf, so saving the selection to Parte did not rename the document.
    testutil::ExpectMessage(Script, QStringLiteral("Salvar alterações como %1?").arg(Rtf), QStringLiteral("button2"));
    Tecla('N', {ssCtrl});
    EXPECT_EQ(S(Fra->FileName()), S(Rtf));
    EXPECT_TRUE(Edit()->Text().contains(QStringLiteral("x")));
    // "Não": a new document.
    testutil::ExpectMessage(Script, QStringLiteral("Salvar alterações como %1?").arg(Rtf), QStringLiteral("button1"));
    Tecla('N', {ssCtrl});
    EXPECT_EQ(S(Fra->FileName()), "Documento");
    EXPECT_EQ(S(Edit()->Text()), "");
    // Leaves the edit state begun by the changes above, so that the next steps can show that
    // opening a file puts the dataset into edit by itself.
    Dados->Cancel();

    // Ctrl+O: a text file, the dataset in edit, the document named.
    const QString Txt = Dir.filePath(QStringLiteral("nota.txt"));
    {
        QFile F(Txt);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("linha um\r\nlinha dois");
    }
    EXPECT_EQ(Dados->State(), dsBrowse);
    Script.ExpectOpenFile().Answer(Txt);
    Tecla('O', {ssCtrl});
    EXPECT_EQ(Dados->State(), dsEdit);
    // The file's CR LF reaches the editor as a single paragraph break.
    EXPECT_EQ(S(Edit()->Text()), "linha um\nlinha dois");
    EXPECT_EQ(S(Fra->FileName()), S(Txt));
    // A failed load raises and keeps the name.
    EXPECT_THROW(Fra->LoadDocumentFile(Dir.filePath(QStringLiteral("nenhum.rtf"))), EFOpenError);
    EXPECT_EQ(S(Fra->FileName()), S(Txt));
    // The text came from a plain file, but an edited document is stored as RTF all the same.
    Dados->Post();
    EXPECT_TRUE(Texto()->AsString().startsWith(QStringLiteral("{\\rtf")));
}

// ---- Find and replace ------------------------------------------------------------------------------

TEST_F(FraCtrlDBRichEditTest, FindIsSeededWithTheSelectionAndAMissIsReported) {
    Quadro();
    int Bipes = 0;
    rtl::SetBeepHandler([&] { ++Bipes; });
    Selecionar(3, 4);  // "dois"
    // The lambda runs inside the Tecla call below, while the dialog is open, and closes it by
    // setting the modal result.
    Script.ExpectModal(QStringLiteral("TextSearchDialog")).Do([](TModalWindow& W) {
        QComboBox* Busca = TextoDe(W, "cbSearchText");
        EXPECT_EQ(S(Busca->currentText()), "dois");
        Busca->setEditText(QStringLiteral("linha"));
        W.SetModalResult(mrOk);
    });
    Tecla('F', {ssCtrl});
    EXPECT_EQ(S(Edit()->SelText()), "linha");
    // "linha" occurs only once, in the second paragraph, so repeating the search finds nothing
    // more and does not wrap round to the same match.
    Tecla(VK_F3, {ssCtrl});
    EXPECT_EQ(Bipes, 1) << "no further match: a beep";

    Script.ExpectModal(QStringLiteral("TextSearchDialog")).Do([](TModalWindow& W) {
        TextoDe(W, "cbSearchText")->setEditText(QStringLiteral("xyz"));
        W.SetModalResult(mrOk);
    });
    // A search started from the dialog reports a miss with a message, whereas the repeated search
    // above only beeps.
    testutil::ExpectMessage(Script, QStringLiteral("Texto \"xyz\" não encontrado."), QStringLiteral("button0"));
    Fra->ToolButton10->Click();

    // Replace: seeded with the selection and an empty replacement.
    Selecionar(0, 2);
    Script.ExpectModal(QStringLiteral("TextReplaceDialog")).Do([](TModalWindow& W) {
        EXPECT_EQ(S(TextoDe(W, "cbSearchText")->currentText()), "um");
        EXPECT_EQ(S(TextoDe(W, "cbReplaceText")->currentText()), "");
        TextoDe(W, "cbReplaceText")->setEditText(QStringLiteral("UM"));
        W.SetModalResult(mrOk);
    });
    Tecla('R', {ssCtrl});
    EXPECT_TRUE(Edit()->Text().startsWith(QStringLiteral("UM dois")));
}

// ---- Printing, pictures and menus --------------------------------------------------------------------

TEST_F(FraCtrlDBRichEditTest, PrintingGoesThroughThePrintDialogToAPdfTitledByTheDocument) {
    QTemporaryDir Dir;
    const QString Pdf = Dir.filePath(QStringLiteral("doc.pdf"));
    // An empty source keeps the machine's own printers out of the test, leaving the file printer
    // as the one to print on.
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    rtl::AddFilePrinter(QStringLiteral("PDF"), Pdf, pkGraphic, 150);
    Quadro();
    Script.ExpectModal(QStringLiteral("PrintDialog")).Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("cmdOk")); });
    Tecla('P', {ssCtrl});
    // Cancelled: nothing printed.
    Script.ExpectModal(QStringLiteral("PrintDialog")).Cancel();
    Fra->ToolButton8->Click();
    // Undoes both the replaced source and the added printer before the PDF is examined.
    rtl::ResetPrinters();
    // pdfinfo and pdftotext are external programs and must be on the path. The title to find is
    // the name a new document carries.
    const QString Info = Rodar({QStringLiteral("pdfinfo"), Pdf});
    EXPECT_TRUE(Info.contains(QRegularExpression(QStringLiteral("Title:\\s+Documento\\n")))) << S(Info);
    // The "-" makes pdftotext write to standard output, which is what Rodar returns. This local
    // hides the fixture's Texto() for the rest of the test.
    const QString Texto = Rodar({QStringLiteral("pdftotext"), Pdf, QStringLiteral("-")});
    EXPECT_TRUE(Texto.contains(QStringLiteral("um dois tres"))) << S(Texto);
    EXPECT_TRUE(Texto.contains(QStringLiteral("segunda linha")));
}

TEST_F(FraCtrlDBRichEditTest, PicturesGoInWithoutTheClipboardAndMenusOpenUnderTheirButtons) {
    QTemporaryDir Dir;
    QImage Figura(30, 20, QImage::Format_RGB32);
    Figura.fill(Qt::blue);
    const QString Jpeg = Dir.filePath(QStringLiteral("f.jpg"));
    const QString Bmp = Dir.filePath(QStringLiteral("f.bmp"));
    ASSERT_TRUE(Figura.save(Jpeg, "JPEG"));
    ASSERT_TRUE(Figura.save(Bmp, "BMP"));
    Quadro();
    // Known text on the clipboard would be lost if a picture were inserted by copying and pasting
    // it.
    Script.SetClipboardText(QStringLiteral("do usuário"));
    Edit()->SetSelStart(2);
    Script.ExpectOpenFile().Answer(Jpeg);
    Fra->InsertBitmapItem->Click();
    Script.ExpectOpenFile().Answer(Bmp);
    Fra->InsertBitmapItem->Click();
    EXPECT_EQ(S(Script.ClipboardText()), "do usuário") << "the clipboard is left alone";
    Dados->Post();
    // Both pictures, the JPEG and the BMP, must survive in the stored RTF, where each one is a
    // \pict group.
    EXPECT_EQ(Texto()->AsString().count(QStringLiteral("{\\pict")), 2);

    for (TToolButton* B : {Fra->ToolButton1, Fra->ToolButton2, Fra->ToolButton3, Fra->ToolButton4}) {
        B->Click();
        // The button's lower left corner in screen coordinates, where its menu is expected to
        // open.
        const QPoint Canto = B->Widget()->mapToGlobal(QPoint(0, B->Height()));
        EXPECT_EQ(Fra->PopupPoint().X, Canto.x()) << S(B->Name());
        EXPECT_EQ(Fra->PopupPoint().Y, Canto.y());
    }
    // The clicks return with the menus still open, so they are closed before the form is
    // destroyed.
    Fra->nPopupMenuArquivo->QtMenu()->hide();
    Fra->nPopupMenuEditar->QtMenu()->hide();
    Fra->nPopupMenuInserir->QtMenu()->hide();
    Fra->nPopupMenuFormatar->QtMenu()->hide();
}

TEST_F(FraCtrlDBRichEditTest, ClickedAddressesOpenOnlyForWebAndMail) {
    QList<QUrl> Abertos;
    // Records the addresses instead of starting a browser or mail program, and returns true as if
    // each had been opened.
    nUtilHelp::DefinirAbridorUrl([&](const QUrl& U) {
        Abertos << U;
        return true;
    });
    Quadro();
    Dados->Edit();
    Edit()->SelectAll();
    Edit()->SetSelText(QStringLiteral("a https://exemplo.com.br b file:///etc/passwd c mailto:ana@x.com"));
    // All three addresses count as links, the file one included, so it is the click handler and
    // not the detection that turns it down.
    ASSERT_EQ(Edit()->Links().size(), 3u);
    for (const TRichEdit::TLink& L : Edit()->Links()) {
        // Calls the handler directly with the link's text, cut out by its start and length, in
        // place of a mouse click.
        Edit()->OnLinkClick(Edit(), Edit()->Text().mid(L.Start, L.Length));
    }
    // The file address is missing from the list. The assertion is fatal because the next lines
    // index both entries.
    ASSERT_EQ(Abertos.size(), 2);
    EXPECT_EQ(S(Abertos[0].toString()), "https://exemplo.com.br");
    EXPECT_EQ(S(Abertos[1].scheme()), "mailto");
}

}  // namespace
