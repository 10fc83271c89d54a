// The word-processor frame over a memory table's memo field holding RTF (and over embedded
// Firebird), on a shown offscreen form: pages, the field's value, the keys, the default actions,
// the tool bar's commands, rulers, tables, pictures, links and merge fields, page properties,
// printing and the Portuguese texts, as a user meets them.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTextTable>
#include <memory>

#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "frames/nFraCtrlDBRichEditEditor_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSource.h"
#include "platform/db/Provider.h"
#include "platform/os/Keys.h"
#include "platform/printing/Printers.h"
#include "platform/richtext/Rtf.h"
#include "platform/widgets/ColorBox.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/FontDialog.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/WPRichText.h"
#include "tests/data/BancoCatalogoTeste.h"
#include "tests/support/MessageScript.h"
#include "ui/nScrollBox_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Reaches a field's definition through the ICampoDefinido interface, which the memory table's
// fields implement beside TField.
TnFieldDefinicao* Def(TField* F) {
    return dynamic_cast<ICampoDefinido*>(F)->Definicao();
}

// "um dois tres" with "dois" bold, then a second paragraph.
const char* const Documento =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs22 um {\\b dois} tres\\par segunda linha\\par}";

// Format of the character at Pos. A cursor's charFormat describes the character before it, hence
// Pos + 1: for the "d" of "dois" at 3 the cursor stands at 4. The const_cast is there because
// QTextCursor takes a non-const document; nothing is changed through it.
QTextCharFormat FormatoEm(const QTextDocument& D, int Pos) {
    QTextCursor C(const_cast<QTextDocument*>(&D));
    C.setPosition(Pos + 1);
    return C.charFormat();
}

// The RTF read back into a document of its own.
std::unique_ptr<QTextDocument> Ler(const QString& Rtf) {
    // Parsed into a separate document, so a check on stored RTF does not depend on what the editor
    // still has in memory.
    auto D = std::make_unique<QTextDocument>();
    rtl::RtfToDocument(Rtf.toLatin1(), *D);
    return D;
}

// The first table of a document.
QTextTable* Tabela(const QTextDocument& D) {
    // Qt keeps a table as a child frame of the document's root frame. The search covers that level
    // alone, so a table inside another one's cell is not returned.
    for (QTextFrame* F : D.rootFrame()->childFrames()) {
        if (auto* T = qobject_cast<QTextTable*>(F)) {
            return T;
        }
    }
    return nullptr;
}

// Runs a program without a shell, the first item being its name and the rest its arguments, and
// waits up to 30 seconds. A program that cannot start yields an empty string, which makes the
// callers' pattern checks fail.
QString Rodar(const QStringList& Args) {
    QProcess Proc;
    Proc.start(Args.first(), Args.mid(1));
    Proc.waitForFinished(30000);
    return QString::fromUtf8(Proc.readAllStandardOutput());
}

// Adds a form and a two-record memory table to the scripted fixture, whose Script answers dialogs
// and holds the clipboard. Form owns the editor frames, Dono the data, and Janela drives the form
// with keys and focus. In the first record's plain text "dois" covers positions 3 to 6, the
// paragraph break is at 12 and the text ends at 26; the positions in the tests count from there.
class FraCtrlDBRichEditEditorTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }

    void SetUp() override {
        // The frame's caption ends with the application title, so the title is fixed here.
        rtl::SetApplicationTitle(QStringLiteral("Tarnex Teste"));
        Script.SetClipboardText(QString());
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1100, 700);
        Caixa = new TnScrollBox(Form.get());
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 0, 1090, 620);
        // A second control that takes the focus, so a test can leave the editor as a user would.
        Outro = new TEdit(Form.get());
        Outro->SetName(QStringLiteral("Outro"));
        Outro->SetParent(Form.get());
        Outro->SetBounds(0, 640, 100, 21);
        Dono = std::make_unique<TComponent>(nullptr);
        Dados = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Dados);
        Dados->FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        Dados->FieldDefs()->Add(QStringLiteral("TEXTO"), ftMemo);
        Dados->CreateDataSet();
        Dados->AppendRecord({1, QString::fromLatin1(Documento)});
        // Braces without an RTF header: this record must be taken as plain text although it
        // contains characters RTF gives a meaning.
        Dados->AppendRecord({2, QStringLiteral("só texto, {sem} RTF")});
        Dados->First();
    }

    void TearDown() override {
        // Janela refers to the form and goes before it; the form's frames are bound to Fonte and
        // go before Dono. The printers a test registered are reset as well, so they do not reach
        // the next one.
        Janela.reset();
        Form.reset();
        Dono.reset();
        rtl::ResetPrinters();
        testutil::TScriptedFixture::TearDown();
    }

    TField* Texto() { return Dados->FieldByName(QStringLiteral("TEXTO")); }

    // Creates the frame, binds it to TEXTO, shows the form and leaves the focus in the editor.
    // Call it once the record has the text the test needs, or change the record afterwards; both
    // ways load the editor.
    TnFraCtrlDBRichEditEditor* Quadro(const std::function<void(TnFieldDefinicao*)>& Ajuste = {}) {
        Fra = new TnFraCtrlDBRichEditEditor(Form.get());
        Fra->SetParent(Caixa);
        Fra->SetAlign(alTop);
        // Adjustments go into the definition before SetarField, because binding is when the
        // definition's handlers are put on the editor.
        if (Ajuste) {
            Ajuste(Def(Texto()));
        }
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("TEXTO"));
        Fra->Alinhar(Fra->nLabelMaxWidth());
        // The form has to be visible before the editor can take the focus, and key presses go to
        // the focused control.
        Form->SetVisible(true);
        Janela = std::make_unique<TLiveWindow>(*Form);
        Edit()->SetFocus();
        return Fra;
    }

    TDBWPRichText* Edit() const { return Fra->DBWPRichText; }
    QTextDocument& Doc() const { return *Edit()->TextEdit()->document(); }
    void Tecla(Word Key, TShiftState Shift = {}) { Janela->PressKey(Key, Shift); }
    void Digitar(const QString& T) { Janela->Type(QStringLiteral("DBWPRichText"), T); }
    // Puts the caret at Pos.
    void Caret(int Pos) {
        // The new cursor has no anchor of its own, so this also drops any selection.
        QTextCursor C(&Doc());
        C.setPosition(Pos);
        Edit()->TextEdit()->setTextCursor(C);
    }
    // The document as stored once the record is posted.
    QString Gravado() {
        // Posts if the record is being edited, which also brings in text typed without leaving the
        // editor. The post loads the stored text into the editor again, so table pointers and
        // selections taken before the call must be fetched anew.
        if (Dados->State() != dsBrowse) {
            Dados->Post();
        }
        return Texto()->AsString();
    }
    TToolButton* Botao(TWPCommand K) const { return Fra->WPToolBar->Button(K); }

    std::unique_ptr<TForm> Form;
    TnScrollBox* Caixa = nullptr;
    TEdit* Outro = nullptr;
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
    TnFraCtrlDBRichEditEditor* Fra = nullptr;
    std::unique_ptr<TLiveWindow> Janela;
};

// ---- Components, pages and the field ------------------------------------------------------------

TEST_F(FraCtrlDBRichEditEditorTest, ComponentsSizesAndTheDocumentsName) {
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcDBRichEditEditor).DB, TnFraCtrlDBRichEditEditor::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcDBRichEditEditor).ND, nullptr) << "data-bound only";
    {
        // A frame without owner or parent shows its own default size, before any alignment changes
        // it. The scope destroys it before the bound frame is made.
        TnFraCtrlDBRichEditEditor Novo(nullptr);
        EXPECT_EQ(Novo.Width(), 1050);
        EXPECT_EQ(Novo.Height(), 397);
    }
    Quadro();
    // Looked up by name, since other code, such as the typing helper of this fixture, finds the
    // components that way.
    for (const char* Nome : {"DBWPRichText", "WPToolBar", "WPRuler", "WPVertRuler", "WPLanguageControl",
                             "WPDefaultActions1", "WPPagePropDlg1"}) {
        EXPECT_NE(Fra->FindComponent(QLatin1String(Nome)), nullptr) << Nome;
    }
    // The bars stack without gaps: 57 for the tool bar plus 26 for the ruler puts the editor at
    // 83.
    EXPECT_EQ(Fra->WPToolBar->Top(), 0);
    EXPECT_EQ(Fra->WPToolBar->Height(), 57);
    EXPECT_EQ(Fra->WPRuler->Top(), 57);
    EXPECT_EQ(Fra->WPRuler->Height(), 26);
    EXPECT_EQ(Fra->WPVertRuler->Width(), 26);
    EXPECT_EQ(Fra->WPVertRuler->Left() + 26, Edit()->Left()) << "left of the editor";
    EXPECT_EQ(Fra->WPVertRuler->Top(), Edit()->Top());
    EXPECT_EQ(Edit()->Top(), 83);
    EXPECT_EQ(Fra->WPRuler->Left(), Edit()->Left());
    EXPECT_EQ(Fra->GetControl(), Edit());
    EXPECT_EQ(Fra->Field(), Texto());
    EXPECT_EQ(Fra->DataSource(), Fonte);
    EXPECT_EQ(S(Fra->FileName()), "Documento");
    EXPECT_EQ(S(Fra->Caption()), "Documento - Tarnex Teste");
    // Of a path just the last part goes into the caption.
    Fra->SetDocumentName(QStringLiteral("/tmp/cartas/carta.rtf"));
    EXPECT_EQ(S(Fra->Caption()), "carta.rtf - Tarnex Teste");
    EXPECT_EQ(S(Fra->WPLanguageControl->Language()), "BR");

    // Pages on white paper, 144 twips (9.6 px) around and between them.
    EXPECT_EQ(Edit()->LayoutMode(), wplayFullLayout);
    EXPECT_EQ(Edit()->PaperColor(), clWhite);
    EXPECT_EQ(Edit()->PageOffset(), 144);
    EXPECT_EQ(Edit()->PageGap(), 144);
    EXPECT_EQ(Edit()->PageCount(), 1);
    const QRect P0 = Edit()->PageRect(0);
    // The document has one page, yet the rectangle of a second one can be asked for: it is where
    // that page would lie.
    const QRect P1 = Edit()->PageRect(1);
    // 144 twips at 15 twips a pixel are 9.6 pixels, drawn as 10.
    EXPECT_EQ(P0.left(), 10);
    EXPECT_EQ(P0.top(), 10);
    // QRect's bottom is its last row, not the one after it, so one more is taken off to get the
    // gap.
    EXPECT_NEAR(P1.top() - P0.bottom() - 1, 9.6, 1);
    EXPECT_EQ(P0.width(), 794) << "A4";
    EXPECT_EQ(Edit()->TextEdit()->viewport()->palette().color(QPalette::Base), QColor(Qt::white));
    // The text starts inside the page's margins.
    const QRect Caret = Edit()->TextEdit()->cursorRect(QTextCursor(&Doc()));
    // 1418 twips, about 2.5 cm, are 94.5 pixels at 15 twips each, counted from the paper's edge at
    // 10.
    EXPECT_NEAR(Caret.left(), 10 + 1418 / 15.0, 2);
    EXPECT_NEAR(Caret.top(), 10 + 1418 / 15.0, 2);
}

TEST_F(FraCtrlDBRichEditEditorTest, TheFieldsRtfShowsAndTypingThenLeavingWritesIt) {
    int Entradas = 0, Saidas = 0, Mudancas = 0;
    Quadro([&](TnFieldDefinicao* D) {
        D->OnEnter = [&](TObject*) { ++Entradas; };
        D->OnExit = [&](TObject*) { ++Saidas; };
        D->OnChange = [&](TObject*) { ++Mudancas; };
    });
    EXPECT_EQ(S(Doc().toPlainText()), "um dois tres\nsegunda linha");
    EXPECT_EQ(FormatoEm(Doc(), 3).fontWeight(), QFont::Bold);
    // Entering edit does not load the text again: the caret stays.
    Caret(5);
    // Edit changes the dataset's state and notifies the editor; if that reloaded the document, the
    // caret would fall back from 5 and a user's first key would land in the wrong place.
    Dados->Edit();
    EXPECT_EQ(Edit()->TextEdit()->textCursor().position(), 5);
    Dados->Cancel();
    // Typing, then leaving the editor writes the field.
    Caret(static_cast<int>(Doc().toPlainText().indexOf(QStringLiteral("linha")) + 5));
    Digitar(QStringLiteral("!"));
    EXPECT_GT(Mudancas, 0) << "Configurar puts the definition's OnChange on the editor";
    // Moving the focus runs the exit handler and stores the text in the field. The record stays in
    // edit, and the field is read below before any post.
    Outro->SetFocus();
    EXPECT_GT(Saidas, 0);
    EXPECT_EQ(Dados->State(), dsEdit);
    const QString Rtf = Texto()->AsString();
    ASSERT_TRUE(Rtf.startsWith(QStringLiteral("{\\rtf"))) << S(Rtf.left(60));
    const auto Relido = Ler(Rtf);
    EXPECT_EQ(S(Relido->toPlainText()), "um dois tres\nsegunda linha!");
    // Position 3 is in "dois" and 9 in "tres", so both ends of the bold run are checked after the
    // round trip.
    EXPECT_EQ(FormatoEm(*Relido, 3).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatoEm(*Relido, 9).fontWeight(), QFont::Bold);
    Edit()->SetFocus();
    EXPECT_GT(Entradas, 0);
    // Escape returns the editor to the field's value.
    Dados->Post();
    // The frame's text goes to the field through the editor.
    Fra->SetText(QString::fromLatin1(Documento));
    // The RTF given to SetText is parsed, so the frame's Text gives back plain text and not the
    // source.
    EXPECT_EQ(Dados->State(), dsEdit);
    EXPECT_EQ(S(Doc().toPlainText()), "um dois tres\nsegunda linha");
    EXPECT_EQ(S(Fra->Text()), "um dois tres\nsegunda linha");
    // The posted value ends in "linha!", so both Cancel and the Escape further down bring the
    // exclamation mark back; what was typed in between is dropped.
    Dados->Cancel();
    Caret(0);
    Digitar(QStringLiteral("xyz"));
    EXPECT_TRUE(Doc().toPlainText().startsWith(QStringLiteral("xyz")));
    Tecla(VK_ESCAPE);
    EXPECT_EQ(S(Doc().toPlainText()), "um dois tres\nsegunda linha!");
}

TEST_F(FraCtrlDBRichEditEditorTest, TextsThatAreNotRtfOrBeyondTheEnginesLimitsShowAsTheyAre) {
    Quadro();
    Dados->Next();
    EXPECT_EQ(S(Doc().toPlainText()), "só texto, {sem} RTF");
    // An edit and a post without typing: the plain text must not come back wrapped in RTF.
    Dados->Edit();
    Dados->Post();
    EXPECT_EQ(S(Texto()->AsString()), "só texto, {sem} RTF") << "not written back unless edited";
    // Refused by the engine: shown as its source, kept.
    QByteArray Colunas("{\\rtf1\\trowd");
    // One cell more than the 64 that the table built further down fits into a row.
    for (int I = 1; I <= 65; ++I) {
        Colunas += "\\cellx" + QByteArray::number(I * 100);
    }
    Colunas += " a\\cell\\row}";
    // The three texts are the row with 65 cells, a picture declared 5000 by 5000 that carries one
    // byte, and unclosed groups with a binary run announced longer than the text.
    const QString Recusados[] = {QString::fromLatin1(Colunas),
                                 QStringLiteral("{\\rtf1{\\pict\\pngblip\\picw5000\\pich5000 00}}"),
                                 QStringLiteral("{\\rtf1 {{{\\bin999999 x}")};
    for (const QString& R : Recusados) {
        Dados->Edit();
        Texto()->SetAsString(R);
        Dados->Post();
        EXPECT_EQ(S(Doc().toPlainText()), S(R));
        // A post with no typing in between must leave the refused source as it is, character for
        // character.
        Dados->Edit();
        Dados->Post();
        EXPECT_EQ(S(Texto()->AsString()), S(R));
    }
    // A table of 64 x 1,000 cells, the most a row takes.
    QByteArray Grande("{\\rtf1 ");
    QByteArray Linha("\\trowd");
    // The row definition comes first, with 64 right edges 150 twips apart, then the 64 cell texts
    // and the end of the row. The same row is then repeated 1,000 times.
    for (int C = 1; C <= 64; ++C) {
        Linha += "\\cellx" + QByteArray::number(C * 150);
    }
    for (int C = 0; C < 64; ++C) {
        Linha += "\\pard\\intbl " + QByteArray::number(C) + "\\cell ";
    }
    Linha += "\\row\r\n";
    for (int R = 0; R < 1000; ++R) {
        Grande += Linha;
    }
    Grande += "}";
    Dados->Edit();
    Texto()->SetAsString(QString::fromLatin1(Grande));
    Dados->Post();
    ASSERT_NE(Tabela(Doc()), nullptr);
    EXPECT_EQ(Tabela(Doc())->rows(), 1000);
    EXPECT_EQ(Tabela(Doc())->columns(), 64);
    EXPECT_GT(Edit()->PageCount(), 1);
    // 10,000 pages: the editor lays them out and counts them.
    QByteArray Paginas("{\\rtf1 ");
    // A break after each of 10,000 pages leaves the closing text on page 10,001.
    for (int I = 0; I < 10000; ++I) {
        Paginas += "p\\page ";
    }
    Paginas += "fim}";
    Dados->Edit();
    Texto()->SetAsString(QString::fromLatin1(Paginas));
    Dados->Post();
    EXPECT_EQ(Edit()->PageCount(), 10001);
}

// ---- Keys and actions --------------------------------------------------------------------------------

TEST_F(FraCtrlDBRichEditEditorTest, CtrlLettersToggleStylesAndAlignAndTabAndCtrlEnterKeepTheirMeaning) {
    Quadro();
    // Inside "dois" (bold): Ctrl+B removes bold from what is typed, a second Ctrl+B adds it.
    Caret(5);
    struct TCaso {
        Word Key;
        TFontStyle Estilo;
        TWPCommand Botao;
    };
    // Bold starts on, because the caret is inside "dois", while italic and underline start off.
    // The state is therefore read first and compared, and the second press restores it for the
    // next case.
    for (const TCaso& C : {TCaso{'B', fsBold, wpcBold}, TCaso{'I', fsItalic, wpcItalic},
                           TCaso{'U', fsUnderline, wpcUnderline}}) {
        const bool Antes = Edit()->WritingAttributes()->HasStyle(C.Estilo);
        Tecla(C.Key, {ssCtrl});
        EXPECT_NE(Edit()->WritingAttributes()->HasStyle(C.Estilo), Antes) << C.Key;
        EXPECT_EQ(Botao(C.Botao)->Down(), !Antes) << "the tool bar follows " << C.Key;
        Tecla(C.Key, {ssCtrl});
        EXPECT_EQ(Edit()->WritingAttributes()->HasStyle(C.Estilo), Antes) << C.Key;
    }
    // Bold is turned off again and "Z" goes in at position 5, giving "um doZis tres"; the "i"
    // pushed to 6 still belongs to the bold run.
    Tecla('B', {ssCtrl});
    Digitar(QStringLiteral("Z"));
    EXPECT_NE(FormatoEm(Doc(), 5).fontWeight(), QFont::Bold) << "typed without bold";
    EXPECT_EQ(FormatoEm(Doc(), 6).fontWeight(), QFont::Bold) << "the rest of the word keeps it";
    struct TAlinha {
        Word Key;
        TParaAlignment Valor;
        TWPCommand Botao;
    };
    // Left comes last on purpose: the Ctrl+Enter check below expects the paragraph still to be
    // left-aligned.
    for (const TAlinha& A : {TAlinha{'E', paCenter, wpcCenter}, TAlinha{'R', paRightJustify, wpcRight},
                             TAlinha{'J', paJustify, wpcJustify}, TAlinha{'L', paLeftJustify, wpcLeft}}) {
        Tecla(A.Key, {ssCtrl});
        EXPECT_EQ(Edit()->Paragraph()->Alignment(), A.Valor) << A.Key;
        EXPECT_TRUE(Botao(A.Botao)->Down()) << A.Key;
    }
    // Tab types a tab and Ctrl+Enter keeps the editor's meaning: neither italic nor justified.
    Tecla(VK_TAB);
    EXPECT_EQ(Doc().toPlainText().at(6), u'\t');
    EXPECT_FALSE(Edit()->WritingAttributes()->HasStyle(fsItalic));
    Tecla(VK_RETURN, {ssCtrl});
    EXPECT_EQ(Edit()->Paragraph()->Alignment(), paLeftJustify);
    const QString Rtf = Gravado();
    const auto Relido = Ler(Rtf);
    // The stored text runs from the tab straight into "is", so Ctrl+Enter put nothing at the
    // caret.
    EXPECT_TRUE(Relido->toPlainText().startsWith(QStringLiteral("um doZ\tis"))) << S(Relido->toPlainText());
}

TEST_F(FraCtrlDBRichEditEditorTest, CopyAndPasteThroughTheDefaultActionsKeepTheFormatting) {
    Quadro();
    TActionList* Lista = Edit()->ActionList();
    ASSERT_NE(Lista, nullptr);
    ASSERT_NE(Fra->WPDefaultActions1->Action(QStringLiteral("WPACopy1")), nullptr);
    EXPECT_EQ(Fra->WPDefaultActions1->Action(QStringLiteral("WPACopy1"))->ShortCut(), rtl::ShortCut('C', {ssCtrl}));
    EXPECT_EQ(Fra->WPDefaultActions1->Action(QStringLiteral("WPAPaste1"))->ShortCut(), rtl::ShortCut('V', {ssCtrl}));
    EXPECT_EQ(Fra->WPDefaultActions1->Action(QStringLiteral("WPAFind1"))->ShortCut(), rtl::ShortCut('F', {ssCtrl}))
        << "the others keep theirs";
    EXPECT_EQ(Fra->WPDefaultActions1->Action(QStringLiteral("WPAPrint1"))->ShortCut(), rtl::ShortCut('P', {ssCtrl}));
    // Ctrl+B works in the editor although the bold action has no shortcut; the key is handled
    // apart from the actions.
    EXPECT_EQ(Fra->WPDefaultActions1->Action(QStringLiteral("WPABold1"))->ShortCut(), scNone);
    // The editor's menu holds the clipboard and table actions, captioned in Portuguese.
    ASSERT_EQ(Edit()->PopupMenu(), Fra->WPDefaultActions1->PopupMenu());
    ASSERT_GE(Edit()->PopupMenu()->Items()->Count(), 3);
    EXPECT_EQ(S(Edit()->PopupMenu()->Items()->Items(1)->Caption()), "Copiar");
    EXPECT_EQ(S(Edit()->PopupMenu()->Items()->Items(3)->Caption()), "Inserir linha");
    // "dois" (bold) copied, pasted at the end of the second paragraph.
    QTextCursor C(&Doc());
    // The selection runs from 3 up to but not including 7, which is "dois".
    C.setPosition(3);
    C.setPosition(7, QTextCursor::KeepAnchor);
    Edit()->TextEdit()->setTextCursor(C);
    Tecla('C', {ssCtrl});
    EXPECT_EQ(S(Script.ClipboardText()), "dois");
    // The copy leaves plain text and RTF together; the paste below needs the RTF to bring the bold
    // along.
    EXPECT_FALSE(Script.ClipboardContent().Rtf.isEmpty()) << "the rich-text clipboard";
    Caret(static_cast<int>(Doc().toPlainText().size()));
    Tecla('V', {ssCtrl});
    EXPECT_EQ(S(Doc().toPlainText()), "um dois tres\nsegunda linhadois");
    const auto Relido = Ler(Gravado());
    EXPECT_EQ(S(Relido->toPlainText()), "um dois tres\nsegunda linhadois");
    // The pasted word starts at 26, where the text ended before; 22 is inside "linha" and must not
    // have taken on its bold.
    EXPECT_EQ(FormatoEm(*Relido, 26).fontWeight(), QFont::Bold);
    EXPECT_NE(FormatoEm(*Relido, 22).fontWeight(), QFont::Bold);
    // Elsewhere on the form the keys are the focused control's, not the editor's actions.
    QTextCursor D(&Doc());
    D.setPosition(0);
    D.setPosition(2, QTextCursor::KeepAnchor);
    Edit()->TextEdit()->setTextCursor(D);
    Script.SetClipboardText(QStringLiteral("antes"));
    Outro->SetFocus();
    Tecla('C', {ssCtrl});
    EXPECT_EQ(S(Script.ClipboardText()), "antes");
}

// ---- Tool bar ------------------------------------------------------------------------------------

TEST_F(FraCtrlDBRichEditEditorTest, TheToolBarsListsButtonsAndPortugueseHints) {
    Quadro();
    TWPToolBar* B = Fra->WPToolBar;
    EXPECT_EQ(B->FontName()->Items()->Count(), rtl::FontDialogFaces().size());
    EXPECT_EQ(S(B->FontSize()->Items()->Strings(0)), "10") << "sizes from 10";
    ASSERT_NE(B->FontColor(), nullptr);
    ASSERT_NE(B->BackColor(), nullptr);
    ASSERT_NE(B->ParColor(), nullptr);
    // Walks the commands by number from the first to wpcCenter, so a command put into that range
    // without a button fails here.
    for (int K = 0; K <= static_cast<int>(wpcCenter); ++K) {
        EXPECT_NE(B->Button(static_cast<TWPCommand>(K)), nullptr) << K;
    }
    struct TDica {
        TWPCommand K;
        const char* Texto;
    };
    for (const TDica& D : {TDica{wpcBold, "Negrito"}, TDica{wpcCreateTable, "Inserir tabela"},
                           TDica{wpcUndo, "Desfazer"}, TDica{wpcCombineCells, "Mesclar células"},
                           TDica{wpcBorderBottom, "Borda inferior"}, TDica{wpcPrintSetup, "Configurar impressora"}}) {
        EXPECT_EQ(S(B->Button(D.K)->Hint()), D.Texto);
    }
    EXPECT_EQ(S(B->FontName()->Hint()), "Fonte");
    EXPECT_EQ(S(Fra->WPRuler->Hint()), "Régua");
    EXPECT_EQ(S(Fra->WPDefaultActions1->Action(QStringLiteral("WPAPaste1"))->Caption()), "Colar");
    EXPECT_FALSE(B->Button(wpcInsertRow)->Enabled()) << "no table at the caret";

    // Lists and state buttons act on the caret.
    Caret(10);
    B->Button(wpcBold)->Click();
    Digitar(QStringLiteral("N"));
    EXPECT_EQ(FormatoEm(Doc(), 10).fontWeight(), QFont::Bold);
    B->Button(wpcCenter)->Click();
    EXPECT_EQ(Edit()->Paragraph()->Alignment(), paCenter);
    B->FontSize()->SetText(QStringLiteral("20"));
    // The handler is called directly after the value is put in, in place of a user's choice from
    // the list.
    B->FontSize()->OnChange(B->FontSize());
    Digitar(QStringLiteral("G"));
    EXPECT_EQ(FormatoEm(Doc(), 11).fontPointSize(), 20);
    B->ParColor()->SetSelected(clYellow);
    B->ParColor()->OnChange(B->ParColor());
    EXPECT_EQ(Doc().begin().blockFormat().background().color(), QColor(Qt::yellow));
    B->Button(wpcBullets)->Click();
    EXPECT_NE(Doc().begin().textList(), nullptr);
    EXPECT_TRUE(B->Button(wpcBullets)->Down());
    // Numbering replaces the bullets as a single undo step. If the old list were removed and the
    // new one made in two steps, one undo would leave the paragraph with no list.
    B->Button(wpcNumbering)->Click();
    ASSERT_NE(Doc().begin().textList(), nullptr);
    EXPECT_EQ(Doc().begin().textList()->format().style(), QTextListFormat::ListDecimal);
    B->Button(wpcUndo)->Click();
    ASSERT_NE(Doc().begin().textList(), nullptr) << "one undo step: back to bullets";
    EXPECT_EQ(Doc().begin().textList()->format().style(), QTextListFormat::ListDisc);
    const QString Rtf = Gravado();
    EXPECT_TRUE(Rtf.contains(QStringLiteral("\\qc"))) << S(Rtf);
    EXPECT_TRUE(Rtf.contains(QStringLiteral("\\pnlvlblt")));
    // RTF counts font sizes in half points, so 20 points are stored as 40.
    EXPECT_TRUE(Rtf.contains(QStringLiteral("\\fs40")));
    // Zoom in and out.
    Edit()->DoCommand(wpcZoomIn);
    EXPECT_EQ(Edit()->Zoom(), 110);
    Edit()->DoCommand(wpcZoomOut);
    EXPECT_EQ(Edit()->Zoom(), 100);
}

TEST_F(FraCtrlDBRichEditEditorTest, TableCommandsShapeTheTableAndTheSavedRtfKeepsIt) {
    Quadro();
    Caret(static_cast<int>(Doc().toPlainText().size()));
    // The answers are queued before the click, because the command asks for columns and then rows
    // before it returns.
    Script.ExpectInput(QStringLiteral("Número de colunas")).Answer(QStringLiteral("2"));
    Script.ExpectInput(QStringLiteral("Número de linhas")).Answer(QStringLiteral("2"));
    Botao(wpcCreateTable)->Click();
    QTextTable* T = Edit()->CurrentTable();
    ASSERT_NE(T, nullptr);
    EXPECT_EQ(T->rows(), 2);
    EXPECT_EQ(T->columns(), 2);
    EXPECT_TRUE(Botao(wpcInsertRow)->Enabled());
    EXPECT_EQ(T->format().columnWidthConstraints().value(0).type(), QTextLength::FixedLength)
        << "tables do not size themselves";
    Digitar(QStringLiteral("a"));
    Botao(wpcInsertRow)->Click();
    EXPECT_EQ(T->rows(), 3);
    Botao(wpcInsertColumn)->Click();
    EXPECT_EQ(T->columns(), 3);
    // Each column needs its own width entry: after an insertion there must be three, or the new
    // column would have no fixed width.
    EXPECT_EQ(T->format().columnWidthConstraints().size(), 3);
    Botao(wpcDeleteColumn)->Click();
    EXPECT_EQ(T->columns(), 2);
    // Combine cells over a row: one cell; split gives two again.
    Botao(wpcSelectRow)->Click();
    // A selection that covers whole cells, which is what the combine command works on.
    EXPECT_TRUE(Edit()->TextEdit()->textCursor().hasComplexSelection());
    Botao(wpcCombineCells)->Click();
    EXPECT_EQ(T->cellAt(0, 0).columnSpan(), 2);
    // The caret alone in the merged cell is enough to split it, and it leaves no selection for the
    // second combine to use.
    Caret(T->cellAt(0, 0).firstPosition());
    Botao(wpcSplitCell)->Click();
    EXPECT_EQ(T->cellAt(0, 0).columnSpan(), 1);
    Botao(wpcCombineCells)->Click();
    EXPECT_EQ(T->cellAt(0, 0).columnSpan(), 1) << "nothing selected: nothing combined";
    // Down moves to the cell below, as in a spreadsheet.
    Caret(T->cellAt(0, 1).firstPosition());
    Tecla(VK_DOWN);
    EXPECT_EQ(T->cellAt(Edit()->TextEdit()->textCursor()).row(), 1);
    EXPECT_EQ(T->cellAt(Edit()->TextEdit()->textCursor()).column(), 1);
    // Acts on the caret's row, the second one after the Down key, and takes the table from three
    // rows back to two.
    Botao(wpcDeleteRow)->Click();
    EXPECT_EQ(T->rows(), 2);
    // Borders: all off, then outer only.
    Botao(wpcBordersOff)->Click();
    QString Rtf = Gravado();
    // One caret in the table is enough for all its cells: not a single border word may remain in
    // the stored text.
    EXPECT_FALSE(Rtf.contains(QStringLiteral("\\clbrdr"))) << S(Rtf);
    auto Relido = Ler(Rtf);
    QTextTable* Lido = Tabela(*Relido);
    ASSERT_NE(Lido, nullptr);
    EXPECT_EQ(Lido->rows(), 2);
    EXPECT_EQ(Lido->columns(), 2);
    EXPECT_EQ(Lido->cellAt(0, 0).format().toTableCellFormat().topBorderStyle(), QTextFrameFormat::BorderStyle_None);
    // The post shows the stored text again: a table of its own.
    T = Tabela(Doc());
    ASSERT_NE(T, nullptr);
    Caret(T->cellAt(0, 0).firstPosition());
    Botao(wpcBordersOuter)->Click();
    Rtf = Gravado();
    // In a table of two by two just two cells touch the top and two the left side; borders on
    // inner sides would raise these counts.
    EXPECT_EQ(Rtf.count(QStringLiteral("\\clbrdrt")), 2) << "the top row's top sides";
    EXPECT_EQ(Rtf.count(QStringLiteral("\\clbrdrl")), 2) << "the left column's left sides";
    T = Tabela(Doc());
    Caret(T->cellAt(0, 0).firstPosition());
    Botao(wpcBordersOn)->Click();
    // With all borders on, each of the four cells carries a bottom side.
    EXPECT_EQ(Gravado().count(QStringLiteral("\\clbrdrb")), 4);
    // A column's edge drags to resize it; a row keeps the height given.
    T = Tabela(Doc());
    Caret(T->cellAt(0, 0).firstPosition());
    QWidget* V = Edit()->TextEdit()->viewport();
    // The width before the drag, in pixels. The two columns are equally wide at this point, so the
    // same number serves for the second one below.
    const double Antes = T->format().columnWidthConstraints().value(0).rawValue();
    const int Borda = Edit()->ColumnEdge(T, 0);
    const int Y = Edit()->TextEdit()->cursorRect(T->cellAt(0, 0).firstCursorPosition()).center().y();
    // Two pixels beside the edge still grab it; twenty pixels away there is no edge, reported as
    // -1.
    EXPECT_EQ(Edit()->ColumnEdgeAt(T, Borda + 2), 0);
    EXPECT_EQ(Edit()->ColumnEdgeAt(T, Borda - 20), -1);
    QTest::mousePress(V, Qt::LeftButton, {}, QPoint(Borda, Y));
    QTest::mouseMove(V, QPoint(Borda + 20, Y));
    QTest::mouseMove(V, QPoint(Borda + 40, Y));
    QTest::mouseRelease(V, Qt::LeftButton, {}, QPoint(Borda + 40, Y));
    // The drag is 40 pixels in all, given to the first column. The second keeps its width, so the
    // table grows instead of the neighbour shrinking.
    EXPECT_EQ(T->format().columnWidthConstraints().value(0).rawValue(), Antes + 40);
    EXPECT_EQ(T->format().columnWidthConstraints().value(1).rawValue(), Antes) << "the other column stays";
    EXPECT_NEAR(Edit()->ColumnEdge(T, 0), Borda + 40, 1) << "the edge follows";
    // The first row's bottom edge dragged 30 pixels down.
    const int Baixo = Edit()->RowEdge(T, 0);
    const int AlturaAntes = Baixo - Edit()->TableTop(T);
    // Ten pixels into the cell's text keeps the press away from the column edges, so the row's
    // edge is what gets dragged.
    const int X = Edit()->TextEdit()->cursorRect(T->cellAt(0, 0).firstCursorPosition()).left() + 10;
    EXPECT_EQ(Edit()->RowEdgeAt(T, Baixo + 1), 0);
    QTest::mousePress(V, Qt::LeftButton, {}, QPoint(X, Baixo));
    QTest::mouseMove(V, QPoint(X, Baixo + 30));
    QTest::mouseRelease(V, Qt::LeftButton, {}, QPoint(X, Baixo + 30));
    EXPECT_NEAR(Edit()->RowEdge(T, 0) - Edit()->TableTop(T), AlturaAntes + 30, 4);
    // The height is kept on the cell's format in twips, 15 to a pixel, while the drawn height may
    // differ by a few pixels.
    EXPECT_EQ(T->cellAt(0, 0).format().intProperty(rtl::RtfRowHeightProperty), (AlturaAntes + 30) * 15);
    // 60 pixels become 900 twips in the row's height word checked below.
    ASSERT_TRUE(Edit()->SetRowHeight(1, 60));
    const QString ComAltura = Gravado();
    // A cell's word gives its right edge, counted from the table's left, so the first one is the
    // whole width of the first column times 15.
    EXPECT_TRUE(ComAltura.contains(QStringLiteral("\\cellx%1").arg(qRound((Antes + 40) * 15)))) << S(ComAltura);
    EXPECT_TRUE(ComAltura.contains(QStringLiteral("\\trrh900")));
    EXPECT_TRUE(ComAltura.contains(QStringLiteral("\\trrh%1").arg((AlturaAntes + 30) * 15)));
    // Without a table the commands do nothing.
    Caret(0);
    EXPECT_FALSE(Edit()->DoCommand(wpcInsertRow));
    EXPECT_FALSE(Edit()->DoCommand(wpcBordersOn));
}

// ---- Rulers ----------------------------------------------------------------------------------------

TEST_F(FraCtrlDBRichEditEditorTest, TheRulerDragsTheLeftIndentAndSetsTabStops) {
    Quadro();
    Caret(0);
    TWPRuler* R = Fra->WPRuler;
    QWidget* W = R->Widget();
    ASSERT_NE(W, nullptr);
    const int X = R->LeftIndentX();
    EXPECT_EQ(X, R->XOf(0));
    // Mouse positions are whole pixels, so the centimetre is rounded once and used for both the
    // drag and the expected marker.
    const int Cm = qRound(rtl::PixelsPerCm);
    QTest::mousePress(W, Qt::LeftButton, {}, QPoint(X, 20));
    // The last move stops halfway and the release is a full centimetre along, so the indent must
    // come from where the button is let go.
    QTest::mouseMove(W, QPoint(X + Cm / 2, 20));
    QTest::mouseRelease(W, Qt::LeftButton, {}, QPoint(X + Cm, 20));
    EXPECT_EQ(R->LeftIndentX(), X + Cm);
    // A click on the ruler sets a left tab stop there.
    QTest::mouseClick(W, Qt::LeftButton, {}, QPoint(R->XOf(3 * rtl::PixelsPerCm), 20));
    const QList<QTextOption::Tab> Tabs = Doc().begin().blockFormat().tabPositions();
    ASSERT_EQ(Tabs.size(), 1);
    EXPECT_EQ(Tabs[0].type, QTextOption::LeftTab);
    const QString Rtf = Gravado();
    // Requiring digits right after the word keeps longer control words that begin the same way
    // from matching.
    const QRegularExpressionMatch Li = QRegularExpression(QStringLiteral("\\\\li(\\d+)")).match(Rtf);
    ASSERT_TRUE(Li.hasMatch()) << S(Rtf);
    // One centimetre is 567 twips and one pixel 15, so a position rounded to a pixel is within 15
    // twips of the exact value.
    EXPECT_NEAR(Li.captured(1).toInt(), 567, 15) << "1 cm, to a pixel";
    const QRegularExpressionMatch Tx = QRegularExpression(QStringLiteral("\\\\tx(\\d+)")).match(Rtf);
    ASSERT_TRUE(Tx.hasMatch());
    EXPECT_NEAR(Tx.captured(1).toInt(), 3 * 567, 15);
    EXPECT_FALSE(Doc().findBlockByNumber(1).blockFormat().tabPositions().size() > 0) << "only the caret's paragraph";
}

TEST_F(FraCtrlDBRichEditEditorTest, PagesShowOnPaperWithGapsAndTheVerticalRulerFollows) {
    QByteArray Rtf("{\\rtf1 ");
    for (int I = 0; I < 200; ++I) {
        Rtf += "Linha " + QByteArray::number(I) + "\\par ";
    }
    Rtf += "}";
    Dados->Edit();
    Texto()->SetAsString(QString::fromLatin1(Rtf));
    Dados->Post();
    Quadro();
    ASSERT_GE(Edit()->PageCount(), 3);
    TWPVertRuler* V = Fra->WPVertRuler;
    QScrollBar* Barra = Edit()->TextEdit()->verticalScrollBar();
    // Page rectangles follow the scrolling. With the bar at 0 the second page's top equals its
    // distance from the start of the document, which the scroll values below are built from.
    Barra->setValue(0);
    EXPECT_EQ(V->FirstPage(), 0);
    const int Topo = V->PageTop();
    const int Pagina1 = Edit()->PageRect(1).top();
    Barra->setValue(100);
    EXPECT_EQ(V->FirstPage(), 0);
    EXPECT_EQ(V->PageTop(), Topo - 100);
    // Forty pixels past the top of the second page, so the first page and the gap are out of view.
    const int Rolagem = Pagina1 + 40;
    Barra->setValue(Rolagem);
    EXPECT_EQ(V->FirstPage(), 1);
    // The first page's paper lies 10 pixels down, so Topo - 10 is where the ruler shows the
    // viewport's upper edge. The second page began 40 pixels above it, which gives Topo - 50.
    EXPECT_EQ(V->PageTop(), Topo - 10 + Pagina1 - Rolagem) << "the second page's paper";

    // Grey between the pages and beside them, white paper on either side of a gap.
    Barra->setValue(Pagina1 - 100);
    const QRect P0 = Edit()->PageRect(0);
    const QImage Tela = Edit()->TextEdit()->viewport()->grab().toImage();
    const QColor Cinza(0xA0, 0xA0, 0xA0);
    // The gap is about 10 pixels high, so 5 below the paper is its middle and 15 is already the
    // next page. Forty pixels from the paper's left is inside the margin, where no text can colour
    // the pixel.
    EXPECT_EQ(QColor(Tela.pixel(P0.left() + 40, P0.bottom() + 5)), Cinza) << "the gap";
    EXPECT_EQ(QColor(Tela.pixel(P0.left() + 40, P0.bottom() - 5)), QColor(Qt::white)) << "the first page";
    EXPECT_EQ(QColor(Tela.pixel(P0.left() + 40, P0.bottom() + 15)), QColor(Qt::white)) << "the second page";
    EXPECT_EQ(QColor(Tela.pixel(4, 50)), Cinza) << "beside the paper";
}

// ---- Pictures, links and merge fields -----------------------------------------------------------------

TEST_F(FraCtrlDBRichEditEditorTest, PicturesAreSelectedResizedMovedAndDeleted) {
    Quadro();
    Caret(2);
    Dados->Edit();
    // Twice as wide as high, so a kept ratio can be told from one that was lost.
    QImage Figura(40, 20, QImage::Format_RGB32);
    Figura.fill(Qt::red);
    Edit()->InsertPicture(Figura);
    // The hand over the picture; a click selects it.
    QWidget* V = Edit()->TextEdit()->viewport();
    QTextCursor AntesDela(&Doc());
    AntesDela.setPosition(2);
    const QRect R = Edit()->TextEdit()->cursorRect(AntesDela);
    // The picture stands on the line's bottom, so a point a little up and to the right of the
    // caret before it falls inside the picture.
    const QPoint Sobre(R.left() + 6, R.bottom() - 6);
    QTest::mouseMove(V, Sobre);
    EXPECT_EQ(V->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(V, Qt::LeftButton, {}, Sobre);
    EXPECT_EQ(Edit()->SelectedPicture(), 2);
    Caret(0);
    ASSERT_TRUE(Edit()->SelectPicture(2));
    EXPECT_EQ(Edit()->SelectedPicture(), 2);
    EXPECT_FALSE(Edit()->SelectPicture(0)) << "no picture there";
    // Resizing and moving act on the selected picture, so it is selected again after the refused
    // attempt.
    ASSERT_TRUE(Edit()->SelectPicture(2));
    // With the ratio kept, the height given as 0 is worked out from the width: 80 * 20 / 40 = 40.
    // Without it, in the next call, both numbers are taken as they are.
    ASSERT_TRUE(Edit()->ResizePicture(80, 0, true));
    QTextImageFormat F = FormatoEm(Doc(), 2).toImageFormat();
    EXPECT_EQ(F.width(), 80);
    EXPECT_EQ(F.height(), 40) << "the ratio kept";
    ASSERT_TRUE(Edit()->ResizePicture(30, 50, false));
    F = FormatoEm(Doc(), 2).toImageFormat();
    EXPECT_EQ(F.width(), 30);
    EXPECT_EQ(F.height(), 50);
    // Moved to the end of the first paragraph.
    ASSERT_TRUE(Edit()->MovePicture(13));
    EXPECT_EQ(Edit()->SelectedPicture(), 12);
    EXPECT_EQ(S(Doc().toPlainText().left(13).remove(QChar::ObjectReplacementCharacter)), "um dois tres");
    EXPECT_TRUE(FormatoEm(Doc(), 12).isImageFormat());
    QString Rtf = Gravado();
    // 30 by 50 pixels at 15 twips each.
    EXPECT_TRUE(Rtf.contains(QStringLiteral("\\picwgoal450\\pichgoal750"))) << S(Rtf.left(300));
    // Delete removes the selected picture.
    ASSERT_TRUE(Edit()->SelectPicture(12));
    Tecla(VK_DELETE);
    EXPECT_EQ(Edit()->SelectedPicture(), -1);
    EXPECT_FALSE(Gravado().contains(QStringLiteral("\\pict")));
}

TEST_F(FraCtrlDBRichEditEditorTest, MergeFieldsShowTheirNamesAndLinksAreBlueRedWhileHot) {
    Dados->Edit();
    Texto()->SetAsString(QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Prezado {\\field{\\*\\fldinst MERGEFIELD CLIENTE}{\\fldrslt x}}, "
        "veja {\\field{\\*\\fldinst HYPERLINK \"http://exemplo.com\"}{\\fldrslt o site}} hoje.\\par}"));
    Dados->Post();
    Quadro();
    // The stored result of the merge field is "x", but the editor shows the field's name in its
    // place.
    EXPECT_EQ(S(Doc().toPlainText()), "Prezado CLIENTE, veja o site hoje.");
    EXPECT_EQ(Dados->State(), dsBrowse) << "showing the name changes no record";
    const int Site = static_cast<int>(Doc().toPlainText().indexOf(QStringLiteral("o site")));
    EXPECT_EQ(Edit()->LinkColorAt(Site + 1), QColor(Qt::blue));
    // Over the link: red and the arrow; a click alone follows nothing.
    QTextCursor C(&Doc());
    // Two characters into the link, so the middle of the caret's rectangle is over its text and
    // not at its edge.
    C.setPosition(Site + 2);
    const QRect R = Edit()->TextEdit()->cursorRect(C);
    QWidget* V = Edit()->TextEdit()->viewport();
    QTest::mouseMove(V, R.center());
    // The link under the mouse is identified by the position where it starts.
    EXPECT_EQ(Edit()->HotLink(), Site);
    EXPECT_EQ(Edit()->LinkColorAt(Site + 1), QColor(Qt::red));
    EXPECT_EQ(V->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(V, Qt::LeftButton, {}, R.center());
    // Sixty pixels lower the mouse is off the link, and the text cursor has to return.
    QTest::mouseMove(V, QPoint(R.center().x(), R.center().y() + 60));
    EXPECT_EQ(Edit()->HotLink(), -1);
    EXPECT_EQ(V->cursor().shape(), Qt::IBeamCursor);
    // Saving keeps both fields.
    Caret(static_cast<int>(Doc().toPlainText().size()));
    // Typing makes the record edited, so that the post writes the document out and does not keep
    // the original text.
    Digitar(QStringLiteral("!"));
    const QString Rtf = Gravado();
    EXPECT_TRUE(Rtf.contains(QStringLiteral("{\\*\\fldinst MERGEFIELD CLIENTE}"))) << S(Rtf);
    EXPECT_TRUE(Rtf.contains(QStringLiteral("{\\*\\fldinst HYPERLINK \"http://exemplo.com\"}")));
    EXPECT_EQ(S(Ler(Rtf)->toPlainText()), "Prezado CLIENTE, veja o site hoje.!");
}

// ---- Page properties and printing -------------------------------------------------------------------

TEST_F(FraCtrlDBRichEditEditorTest, PagePropertiesAreKeptInTheRtfAndPrintingGivesThePagesShown) {
    QByteArray Longo("{\\rtf1 ");
    for (int I = 0; I < 120; ++I) {
        Longo += "Linha " + QByteArray::number(I) + "\\par ";
    }
    Longo += "}";
    Dados->Edit();
    Texto()->SetAsString(QString::fromLatin1(Longo));
    Dados->Post();
    Quadro();
    const int Antes = Edit()->PageCount();
    // The dialog asks for width, height, and the left, right, top and bottom margins in this
    // order, and takes a decimal comma. At 567 twips a centimetre, 20 gives 11340, 15 gives 8505,
    // and 2,5 gives 1417.5, stored as 1418.
    for (const char* V : {"20", "15", "2", "2,5", "3", "3"}) {
        Script.ExpectInput(QStringLiteral("(cm)")).Answer(QString::fromLatin1(V));
    }
    ASSERT_TRUE(Fra->WPPagePropDlg1->Execute());
    EXPECT_GT(Edit()->PageCount(), Antes) << "a smaller page";
    const QString Rtf = Gravado();
    EXPECT_TRUE(Rtf.contains(QStringLiteral("\\paperw11340\\paperh8505\\margl1134\\margr1418\\margt1701\\margb1701")))
        << S(Rtf.left(200));
    // 11340 twips divided by 15 are 756 pixels.
    EXPECT_EQ(Edit()->PageRect(0).width(), 756);
    // A value that is no length refuses the dialog and changes nothing.
    Script.ExpectInput(QStringLiteral("Largura do papel")).Answer(QStringLiteral("largo"));
    Script.ExpectMessage(QStringLiteral("Valor inválido: largo"));
    EXPECT_FALSE(Fra->WPPagePropDlg1->Execute());
    EXPECT_EQ(Edit()->PageSetup().PaperWidth, 11340);

    // Printed through the print dialog to a file printer: as many pages as the editor shows.
    QTemporaryDir Dir;
    const QString Pdf = Dir.filePath(QStringLiteral("doc.pdf"));
    // An empty list of system printers, so the result does not depend on the machine and the file
    // printer added next is the one available.
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    rtl::AddFilePrinter(QStringLiteral("PDF"), Pdf, pkGraphic, 150);
    Script.ExpectModal(QStringLiteral("PrintDialog")).Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("cmdOk")); });
    Botao(wpcPrint)->Click();
    // Cancelled, so nothing more is printed and the file still holds the first job when it is
    // examined.
    Script.ExpectModal(QStringLiteral("PrintDialog")).Cancel();
    Botao(wpcPrintSetup)->Click();
    // The page count comes from an external tool reading the finished file, independent of the
    // editor's own layout. The test needs pdfinfo and pdftotext on the machine.
    const QString Info = Rodar({QStringLiteral("pdfinfo"), Pdf});
    const QRegularExpressionMatch Paginas = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(Info);
    ASSERT_TRUE(Paginas.hasMatch()) << S(Info);
    EXPECT_GT(Edit()->PageCount(), 1);
    EXPECT_EQ(Paginas.captured(1).toInt(), Edit()->PageCount());
    const QString Texto = Rodar({QStringLiteral("pdftotext"), Pdf, QStringLiteral("-")});
    // The last line of the document: it shows that the text reached the last page and not just
    // that the pages exist.
    EXPECT_TRUE(Texto.contains(QStringLiteral("Linha 119"))) << S(Texto.right(200));
}

// ---- Two frames, one table of texts -------------------------------------------------------------------

TEST_F(FraCtrlDBRichEditEditorTest, DestroyingOneFrameLeavesTheOthersTextsAlone) {
    Quadro();
    auto* Segundo = new TnFraCtrlDBRichEditEditor(Form.get());
    Segundo->SetParent(Caixa);
    EXPECT_EQ(S(Segundo->WPToolBar->Button(wpcBold)->Hint()), "Negrito");
    delete Fra;
    // The fixture's Edit and Botao go through this pointer, so it must not keep the address of the
    // deleted frame.
    Fra = nullptr;
    EXPECT_EQ(S(rtl::WPText(QStringLiteral("Bold"))), "Negrito");
    EXPECT_EQ(S(Segundo->WPLanguageControl->Text(QStringLiteral("CreateTable"))), "Inserir tabela");
    // Made while the second frame is alive and read after that one is deleted, so the texts must
    // outlive their users in this order as well.
    auto* Terceiro = new TnFraCtrlDBRichEditEditor(Form.get());
    delete Segundo;
    EXPECT_EQ(S(Terceiro->WPToolBar->Button(wpcUndo)->Hint()), "Desfazer");
    EXPECT_EQ(S(rtl::WPText(QStringLiteral("sem tradução"))), "sem tradução") << "a missing key answers itself";
}

// ---- Embedded Firebird ------------------------------------------------------------------------------

TEST_F(FraCtrlDBRichEditEditorTest, RtfTypedInTheEditorReachesFirebirdAndReadsBack) {
    nDataModules::Inicializar();
    bancoteste::TBancoCatalogo Banco{
        false,
        {QStringLiteral("create table DOC (ID integer not null primary key, TEXTO blob sub_type 1)"),
         QStringLiteral("insert into DOC values (1, '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Contrato {\\b firme}\\par}')")}};
    // Owns the connection, query, provider and client dataset. Rows travel from the query through
    // the provider to CDS, and its updates go back the same way.
    auto DM = std::make_unique<TnDM>(nullptr);
    auto* Con = new TnSQLConnection(DM.get());
    Banco.Configurar(*Con);
    auto* SQLDS = new TnSQLDataSet(DM.get());
    SQLDS->SetSQLConnection(Con);
    auto* DSP = new TDataSetProvider(DM.get());
    // The client dataset finds its provider by this name, so it must match the one given to
    // SetProviderName.
    DSP->SetName(QStringLiteral("DSP"));
    DSP->SetDataSet(SQLDS);
    // The provider has to permit it, because the SQL comes from the client dataset's command text
    // and not from the query component.
    DSP->SetOptions(TProviderOptions{poAllowCommandText});
    auto* CDS = new TnClientDataSet(DM.get());
    CDS->SetProviderName(QStringLiteral("DSP"));
    CDS->SetTipoForm(ntfCadScrollBox);
    Con->Open();
    CDS->SetCommandText(QStringLiteral("select ID, TEXTO from DOC"));
    CDS->Open();
    // The fixture's data source is pointed away from the memory table, so the frame below works on
    // the Firebird rows.
    Fonte->SetDataSet(CDS);
    Fra = new TnFraCtrlDBRichEditEditor(Form.get());
    Fra->SetParent(Caixa);
    Fra->SetAlign(alTop);
    Fra->SetDataSource(Fonte);
    Fra->SetarField(QStringLiteral("TEXTO"));
    Form->SetVisible(true);
    Janela = std::make_unique<TLiveWindow>(*Form);
    Edit()->SetFocus();
    EXPECT_EQ(S(Doc().toPlainText()), "Contrato firme");
    EXPECT_EQ(FormatoEm(Doc(), 10).fontWeight(), QFont::Bold);
    Caret(static_cast<int>(Doc().toPlainText().size()));
    Digitar(QStringLiteral(" ação"));
    // Leaving the editor puts the typed text into the field before the post.
    Outro->SetFocus();
    CDS->Post();
    // The post stays in the client dataset; this sends it to the database, tolerating no errors,
    // and returns how many there were.
    EXPECT_EQ(CDS->ApplyUpdates(0), 0);
    // Closing and opening runs the query again, so what is read next comes from the database and
    // not from the rows held in memory.
    CDS->Close();
    CDS->Open();
    const auto Relido = Ler(CDS->FieldByName(QStringLiteral("TEXTO"))->AsString());
    EXPECT_EQ(S(Relido->toPlainText()), "Contrato firme ação");
    EXPECT_EQ(FormatoEm(*Relido, 10).fontWeight(), QFont::Bold);
    EXPECT_EQ(S(Doc().toPlainText()), "Contrato firme ação");
    // DM is local and is destroyed when the test ends, before TearDown. The window and the form
    // are released here, so that no frame is still bound to CDS when it goes.
    Janela.reset();
    Form.reset();
    CDS->Close();
}

}  // namespace
