// Rich-edit field frames over a client dataset of typed fields on an offscreen form: the
// data-aware rich edit (enciphered fields), the data-bound frame with its variable list and the
// unbound frame with clickable addresses.
#include <gtest/gtest.h>

#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <memory>

#include "core/nUtilCripto.h"
#include "core/nUtilHelp.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nDBRichEdit_U.h"
#include "frames/nFraCtrlNDHtml_U.h"
#include "frames/nFraCtrlNDRichEdit_U.h"
#include "frames/nFraCtrlRichEdit_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/os/Keys.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "tests/support/MessageScript.h"
#include "ui/nButton_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nLabel_U.h"
#include "ui/nListBox_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nRichEdit_U.h"
#include "ui/nScrollBox_U.h"

namespace {

// Gives gtest a std::string in UTF-8, so a failed comparison prints readable text and accented
// literals compare byte for byte.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Casts across to the interface that carries the definition. F must be a field that implements
// ICampoDefinido, as those of the client dataset do; the result of the cast is used at once.
TnFieldDefinicao* Def(TField* F) {
    return dynamic_cast<ICampoDefinido*>(F)->Definicao();
}

// Goes from text to bytes, enciphers them with the current field key and turns the bytes back into
// text. The key has to be set before the call. The same text under the same key gives the same
// cipher text, which is what lets a test compare a stored value with Cifrar of the expected one.
QString Cifrar(const QString& Claro) {
    return rtl::codepage::Decode(nUtilCripto::CriptografarComChave(rtl::codepage::Encode(Claro),
                                                                   nUtilCripto::ChaveCampo(), true, false));
}

// Clicks the rich edit's text at character position Pos.
void ClicarEm(TRichEdit* Edit, Integer Pos) {
    QTextCursor C(Edit->TextEdit()->document());
    C.setPosition(Pos);
    // cursorRect answers in viewport coordinates, so the click has to go to the viewport and not
    // to the edit itself. Two pixels right of the caret edge lands on the character that starts at
    // Pos, not on the one before it.
    const QRect R = Edit->TextEdit()->cursorRect(C);
    QTest::mouseClick(Edit->TextEdit()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(R.left() + 2, R.center().y()));
}

// Two owners keep the fixture in order: Form owns the controls, Dono the dataset and its source.
// The controls can thus be destroyed while the data they are bound to still exists.
class FraCtrlRichEditTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }

    void SetUp() override {
        // The key comes first because the first record below is enciphered with it.
        nUtilCripto::DefinirChaveCampo(QStringLiteral("0123456789"));
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 500);
        Caixa = new TnScrollBox(Form.get());
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 0, 690, 490);
        Dono = std::make_unique<TComponent>(nullptr);
        Dados = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Dados);
        // The definitions have to be complete before CreateDataSet, which makes the fields from
        // them; F finds nothing earlier than that.
        Dados->FieldDefs()->Add(QStringLiteral("SEGREDO"), ftMemo);
        Dados->FieldDefs()->Add(QStringLiteral("NOTA"), ftMemo);
        Dados->FieldDefs()->Add(QStringLiteral("TEXTO"), ftString, 60);
        Dados->CreateDataSet();
        // The module that configures fields attaches the definition's cipher conversions.
        TField* Segredo = F("SEGREDO");
        Def(Segredo)->SetCriptografar(true);
        Segredo->OnGetText = MakeEvent(Def(Segredo), &TnFieldDefinicao::FieldCriptografarGetTextEvent);
        Segredo->OnSetText = MakeEvent(Def(Segredo), &TnFieldDefinicao::FieldCriptografarSetTextEvent);
        // The first value is enciphered by hand because the record holds cipher text: AsString
        // returns it as stored, and only the text events attached above convert it. The second
        // record has null in both memos, for the empty cases.
        Dados->AppendRecord({Cifrar(QStringLiteral("Ana")), QStringLiteral("um\r\ndois"), QStringLiteral("um")});
        Dados->AppendRecord({QVariant(), QVariant(), QStringLiteral("dois")});
        // Appending leaves the cursor on the last record, while the tests expect to start on the
        // one with "Ana".
        Dados->First();
    }

    // Undoes the set-up from the outside in: the live window refers to the form, and the controls
    // of the form are bound to the source and dataset. The field key and the address opener are
    // shared by the whole process and must not reach the next test.
    void TearDown() override {
        Janela.reset();
        Form.reset();
        Dono.reset();
        nUtilCripto::ResetarChaveCampo();
        // Drops an opener set by a test, whose lambda refers to local variables that are gone by
        // now.
        nUtilHelp::ReiniciarAjuda();
        testutil::TScriptedFixture::TearDown();
    }

    TField* F(const char* Nome) { return Dados->FieldByName(QString::fromLatin1(Nome)); }
    // Takes the variable list in one string with semicolons between the entries: "Total
    // [TOTAL];Data [DATA]" becomes two lines in the definition of the field.
    static void Linhas(TField* Campo, const QString& Lista) {
        TStringList L;
        L.SetText(QString(Lista).replace(u';', QLatin1String("\r\n")));
        Def(Campo)->SetNomesValores(&L);
    }

    // The control belongs to Form, so no test deletes it. Setting the field name on a source that
    // already has its dataset makes the current record show at once.
    TnDBRichEdit* Editor(const char* Campo) {
        auto* E = new TnDBRichEdit(Form.get());
        E->SetParent(Form.get());
        E->SetBounds(10, 10, 300, 100);
        E->SetDataSource(Fonte);
        E->SetDataField(QString::fromLatin1(Campo));
        return E;
    }

    template <class T>
    T* Quadro(const char* Campo, const std::function<void(TField*, TnFieldDefinicao*)>& Ajuste = {}) {
        // Ajuste runs before SetarField, so the list, the maximum length and the events are
        // already in the definition when the frame binds to the field. The frame pointer of the
        // calling test is not assigned yet at that moment; handlers may only read it later.
        auto* Fra = new T(Form.get());
        Fra->SetParent(Caixa);
        Fra->SetAlign(alTop);
        if (Ajuste) {
            Ajuste(F(Campo), Def(F(Campo)));
        }
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QString::fromLatin1(Campo));
        Fra->Alinhar(Fra->nLabelMaxWidth());
        return Fra;
    }

    template <class T>
    T* QuadroND(TnTipoControle Tipo) {
        // Made by kind through the factory, so the cast also checks that the kind leads to the
        // expected frame class.
        auto* Fra = dynamic_cast<T*>(nUtilFrame::CriarFraControleND(Tipo, Form.get()));
        EXPECT_NE(Fra, nullptr);
        Fra->SetParent(Caixa);
        Fra->SetAlign(alTop);
        // With no dataset behind it the frame makes its own field, which gets its name and label
        // before Configurar builds the control from it.
        TField* Campo = Fra->CriarField(ftMemo);
        Campo->SetFieldName(QStringLiteral("Campo"));
        Campo->SetDisplayLabel(QStringLiteral("Campo"));
        Fra->Configurar();
        Fra->Alinhar(Fra->nLabelMaxWidth());
        return Fra;
    }

    // Focus, keys and clicks need a visible form, so the tests call this after building their
    // frames and before the first interaction.
    void Mostrar() {
        Form->SetVisible(true);
        Janela = std::make_unique<TLiveWindow>(*Form);
    }

    // Owns Caixa and the editors and frames made by the helpers, which is why those are held as
    // plain pointers.
    std::unique_ptr<TForm> Form;
    TnScrollBox* Caixa = nullptr;
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
    // Empty until Mostrar is called. It refers to *Form, so it has to go before the form does.
    std::unique_ptr<TLiveWindow> Janela;
};

// ---- Data-aware rich edit -----------------------------------------------------------------------

TEST_F(FraCtrlRichEditTest, AnEncipheredBlobShowsItsClearTextAndIsWrittenBackEnciphered) {
    // Read as stored. If this were already "Ana", the deciphering checked below would prove
    // nothing.
    const QString Cifra = F("SEGREDO")->AsString();
    ASSERT_NE(S(Cifra), "Ana");
    int Cargas = 0;
    // Built here and not by Editor because onLoadMemo has to be attached before SetDataField
    // causes the first load.
    auto* E = new TnDBRichEdit(Form.get());
    E->SetParent(Form.get());
    E->onLoadMemo = [&](TObject* Sender, TField* Campo, TStrings* L) {
        ++Cargas;
        EXPECT_EQ(Sender, E);
        EXPECT_EQ(Campo, E->Field());
        EXPECT_EQ(L, E->Lines());
    };
    E->SetDataSource(Fonte);
    E->SetDataField(QStringLiteral("SEGREDO"));
    EXPECT_EQ(S(E->Text()), "Ana");
    EXPECT_TRUE(E->ReadOnly()) << "not editing";
    // How many loads the binding takes is left open; only that at least one reported itself
    // matters.
    EXPECT_GE(Cargas, 1);

    Dados->Edit();
    EXPECT_FALSE(E->ReadOnly()) << "editing and loaded";
    E->SelectAll();
    // With everything selected the insertion replaces "Ana" as a whole. Post then carries "Bia"
    // through the field's set-text event, which enciphers it before it is stored.
    E->SetSelText(QStringLiteral("Bia"));
    Dados->Post();
    const QString Novo = F("SEGREDO")->AsString();
    EXPECT_NE(S(Novo), "Bia") << "stored enciphered";
    EXPECT_EQ(S(Novo), S(Cifrar(QStringLiteral("Bia"))));
    EXPECT_EQ(S(F("SEGREDO")->DisplayText()), "Bia");

    // Kept to show that loading a null value raises the event too, not just loading a deciphered
    // one.
    const int Antes = Cargas;
    Dados->Next();  // a null enciphered field: the inherited path, empty
    EXPECT_EQ(S(E->Text()), "");
    EXPECT_GT(Cargas, Antes) << "after every load";
    Dados->Edit();
    // No SelectAll is needed: the text is empty, so the inserted name is the whole content.
    E->SetSelText(QStringLiteral("Caio"));
    Dados->Post();
    EXPECT_EQ(S(F("SEGREDO")->DisplayText()), "Caio");
    EXPECT_EQ(S(F("SEGREDO")->AsString()), S(Cifrar(QStringLiteral("Caio"))));

    // A stored text that is no cipher text: whatever the field layer makes of it, no crash.
    Dados->Edit();
    // SetAsString stores the text as it is, past the enciphering event. The check then asks only
    // that the editor and DisplayText agree, without fixing what they show.
    F("SEGREDO")->SetAsString(QStringLiteral("%%% não é cifra \x01"));
    Dados->Post();
    EXPECT_EQ(S(E->Text()), S(F("SEGREDO")->DisplayText()));
}

TEST_F(FraCtrlRichEditTest, WithoutTheFieldKeyTheMessageShowsInParenthesesAndNothingIsWritten) {
    // Read while the field is still untouched, to compare with what is stored after the attempted
    // change.
    const QString Cifra = F("SEGREDO")->AsString();
    nUtilCripto::ResetarChaveCampo();
    // Both the key set by SetUp and the environment variable have to go for ChaveCampo to raise.
    // SetUp sets a key again for the next test.
    qunsetenv("TARNEX_CHAVE_CAMPO");
    QString Mensagem;
    // Provokes the same exception to learn its message, so the expected text follows the wording
    // of the library.
    try {
        nUtilCripto::ChaveCampo();
    } catch (const ECriptoSemChave& Erro) {
        Mensagem = Erro.Message();
    }
    // Without an exception the message would be empty and the comparison below would look for
    // "()".
    ASSERT_FALSE(Mensagem.isEmpty());
    auto* E = Editor("SEGREDO");
    EXPECT_EQ(S(E->Text()), S(QStringLiteral("(%1)").arg(Mensagem)));
    EXPECT_FALSE(E->Text().contains(Cifra)) << "no cipher text shown as if clear";
    Dados->Edit();
    EXPECT_TRUE(E->ReadOnly()) << "not loaded: cannot be edited";
    // Tries the change from code, where no keyboard handling stands in the way; whatever the
    // editor does with it, Post has to leave the cipher text alone.
    E->SetSelText(QStringLiteral("x"));
    Dados->Post();
    EXPECT_EQ(S(F("SEGREDO")->AsString()), S(Cifra)) << "the stored value stays";
}

TEST_F(FraCtrlRichEditTest, APlainBlobTakesTheLinesAndAnotherFieldTheText) {
    auto* Nota = Editor("NOTA");
    auto* Texto = Editor("TEXTO");
    EXPECT_EQ(Nota->Lines()->Count(), 2);
    // The editor's text has a single LF between lines where the stored memo has CR LF, so
    // "um\r\ndois" reads back as "um\ndois".
    EXPECT_EQ(S(Nota->Text()), "um\ndois");
    Dados->Edit();
    Nota->SelectAll();
    Nota->SetSelText(QStringLiteral("a\nb"));
    Texto->SelectAll();
    Texto->SetSelText(QStringLiteral("tres"));
    // Both editors are bound to the same record, so a single Post collects the memo and the string
    // field together.
    Dados->Post();
    EXPECT_EQ(S(F("NOTA")->AsString()), "a\r\nb") << "lines, CR LF between them";
    EXPECT_EQ(S(F("TEXTO")->AsString()), "tres");
    // Cancel shows the field again.
    Dados->Edit();
    Nota->SetSelText(QStringLiteral("zz"));
    Dados->Cancel();
    EXPECT_EQ(S(Nota->Text()), "a\nb");
    EXPECT_TRUE(Nota->ReadOnly());
}

TEST_F(FraCtrlRichEditTest, LargeTextsAndControlCharactersPassUnchanged) {
    auto* Nota = Editor("NOTA");
    // 10,485,760 characters, with a line break at 100, 100100 and so on up to 10400100: 105
    // breaks, so the text is not one single line.
    QString Grande(10 * 1024 * 1024, u'x');
    for (qsizetype I = 100; I < Grande.size(); I += 100000) {
        Grande[I] = u'\n';
    }
    Dados->Edit();
    F("NOTA")->SetAsString(Grande);
    // The sizes can be compared directly because the breaks are single LF characters and count as
    // one on both sides.
    EXPECT_EQ(Nota->Text().size(), Grande.size());
    Dados->Post();
    // Five characters with no line break among them, so no CR LF conversion takes part and the
    // stored text has to match exactly.
    const QString Controles = QStringLiteral("a\x01\tb\x1f");
    Dados->Edit();
    Nota->SelectAll();
    Nota->SetSelText(Controles);
    Dados->Post();
    EXPECT_EQ(S(F("NOTA")->AsString()), S(Controles));
}

// ---- Data-bound frame ----------------------------------------------------------------------------

TEST_F(FraCtrlRichEditTest, TheFramesVariableListGoesInAtTheCaretFromItsFirstBracket) {
    QStringList Eventos;
    // Declared ahead of the call because the OnEnter handler captures it by reference. It is null
    // while the definition is being adjusted and is read only once focus arrives.
    TnFraCtrlRichEdit* Fra = nullptr;
    Fra = Quadro<TnFraCtrlRichEdit>("TEXTO", [&](TField* Campo, TnFieldDefinicao* D) {
        Linhas(Campo, QStringLiteral("Total [TOTAL];Data [DATA];Sem colchete"));
        D->SetMaxLength(30);
        // Tells the rich edit from any other sender: "enter?" would not satisfy the check for
        // "enter", since the list compares whole strings.
        D->OnEnter = [&](TObject* S) { Eventos << (S == Fra->nDBRichEdit ? "enter" : "enter?"); };
        D->OnChange = [&](TObject*) { Eventos << "change"; };
        D->OnExit = [&](TObject*) { Eventos << "exit"; };
    });
    auto* Outro = Quadro<TnFraCtrlRichEdit>("NOTA");
    ASSERT_EQ(Fra->PopupMenu(), Fra->nPopupMenu);
    EXPECT_EQ(Fra->nDBRichEdit->PopupMenu(), Fra->nPopupMenu);
    TMenuItem* Itens = Fra->nPopupMenu->Items();
    // One item that opens the list, followed by one for each of the three variables.
    ASSERT_EQ(Itens->Count(), 4);
    EXPECT_EQ(Itens->Items(0), Fra->miExibirListaVar);
    EXPECT_EQ(S(Itens->Items(1)->Caption()), "Data [DATA]") << "sorted";
    EXPECT_EQ(S(Itens->Items(2)->Caption()), "Sem colchete");
    EXPECT_EQ(S(Itens->Items(3)->Caption()), "Total [TOTAL]");
    EXPECT_TRUE(Fra->nBtnClique->Visible());
    EXPECT_EQ(S(Fra->nBtnClique->Caption()), "[ ]");

    Mostrar();
    Fra->nDBRichEdit->SetFocus();
    EXPECT_TRUE(Eventos.contains("enter"));
    Fra->nDBRichEdit->SetSelStart(1);  // "u|m"
    struct TEscolha {
        const char* Item;
        bool Ok;
        const char* Texto;
    };
    // The rounds build on one another. From "u|m", "Data [DATA]" inserts only "[DATA]", from its
    // bracket on, and the caret stays behind it. "Sem colchete" has no bracket and goes in whole.
    // The cancelled third choice leaves the text of the second.
    for (const TEscolha& E : {TEscolha{"Data [DATA]", true, "u[DATA]m"}, TEscolha{"Sem colchete", true, "u[DATA]Sem colchetem"},
                              TEscolha{"Total [TOTAL]", false, "u[DATA]Sem colchetem"}}) {
        // Has to be queued before the key press, which opens the modal list and comes back only
        // when the list is closed.
        Script.ExpectModal("Parâmetros").Do([&E](TModalWindow& W) {
            auto& Lista = dynamic_cast<TnListBoxForm&>(W);
            EXPECT_EQ(Lista.nListBox()->Items()->Count(), 3);
            Lista.nListBox()->SetItemIndex(Lista.nListBox()->Items()->IndexOf(QString::fromUtf8(E.Item)));
            if (E.Ok) {
                TLiveWindow(W).Click("ButtonOK");
            } else {
                TLiveWindow(W).Close(mrCancel);
            }
        });
        Janela->PressKey(VK_DOWN, TShiftState{ssAlt});
        EXPECT_EQ(S(Fra->nDBRichEdit->Text()), E.Texto) << E.Item << " " << E.Ok;
        EXPECT_EQ(Dados->State(), dsEdit);
        EXPECT_TRUE(Fra->nDBRichEdit->Focused());
    }
    Dados->Post();
    EXPECT_EQ(S(F("TEXTO")->AsString()), "u[DATA]Sem colchetem");
    EXPECT_TRUE(Eventos.contains("change"));

    // A menu item inserts without moving the focus; the dataset goes into edit for it.
    Outro->nDBRichEdit->SetFocus();
    // Item 3 is "Total [TOTAL]". The caret is still at position 19, after "u[DATA]Sem colchete",
    // although the focus is in the other frame.
    Itens->Items(3)->Click();
    EXPECT_EQ(S(Fra->nDBRichEdit->Text()), "u[DATA]Sem colchete[TOTAL]m");
    EXPECT_TRUE(Outro->nDBRichEdit->Focused());
    Dados->Cancel();

    // MaxLength caps typing: 20 characters there, 10 more fit.
    Fra->nDBRichEdit->SetFocus();
    Fra->nDBRichEdit->SetSelStart(Fra->Text().size());
    // Fifteen characters are typed against a limit of 30, so "abcdefghij" goes in and "klmno" is
    // lost.
    Janela->Type("nDBRichEdit", QStringLiteral("abcdefghijklmno"));
    EXPECT_EQ(S(Fra->nDBRichEdit->Text()), "u[DATA]Sem colchetemabcdefghij");
    // Emptied so that the "exit" found below can only come from this change of focus.
    Eventos.clear();
    Outro->nDBRichEdit->SetFocus();
    EXPECT_TRUE(Eventos.contains("exit"));
    Dados->Cancel();
}

TEST_F(FraCtrlRichEditTest, AnEmptyListLeavesNoButtonNoMenuAndNoMenuItem) {
    auto* Fra = Quadro<TnFraCtrlRichEdit>("TEXTO", [](TField*, TnFieldDefinicao* D) { D->SetMaxLength(10); });
    EXPECT_FALSE(Fra->nBtnClique->Visible());
    EXPECT_EQ(Fra->PopupMenu(), nullptr);
    EXPECT_EQ(Fra->nDBRichEdit->PopupMenu(), nullptr);
    // The item is taken out of the menu altogether, not just hidden, hence no index.
    EXPECT_EQ(Fra->nPopupMenu->Items()->IndexOf(Fra->miExibirListaVar), -1);
    EXPECT_EQ(Fra->nDBRichEdit->MaxLength(), 10);
    Mostrar();
    Fra->nDBRichEdit->SetFocus();
    Janela->PressKey(VK_DOWN, TShiftState{ssAlt});  // nothing to open: no prompt expected
    // Typing has to replace "um"; otherwise only eight of the characters would fit and the
    // expected text would differ.
    Fra->nDBRichEdit->SelectAll();
    Janela->Type("nDBRichEdit", QStringLiteral("0123456789xyz"));
    EXPECT_EQ(S(Fra->Text()), "0123456789");
    Dados->Cancel();
}

TEST_F(FraCtrlRichEditTest, EnterMakesALineOnlyInTheDataBoundHtmlFrame) {
    auto* Rico = Quadro<TnFraCtrlRichEdit>("NOTA");
    auto* NDRico = QuadroND<TnFraCtrlNDRichEdit>(ntcRichEdit);
    auto* NDHtml = QuadroND<TnFraCtrlNDHtml>(ntcHtml);
    Mostrar();
    Rico->nDBRichEdit->SetFocus();
    // The caret stands at the end of the first line; a break made by the key would show as
    // "um\n\ndois".
    Rico->nDBRichEdit->SetSelStart(2);
    Janela->PressKey(VK_RETURN);
    EXPECT_EQ(S(Rico->nDBRichEdit->Text()), "um\ndois");
    NDRico->SetText(QStringLiteral("ab"));
    NDRico->nRichEdit->SetFocus();
    // Between the two letters, so that a break would split them into "a\nb".
    NDRico->nRichEdit->SetSelStart(1);
    Janela->PressKey(VK_RETURN);
    EXPECT_EQ(S(NDRico->Text()), "ab");
    NDHtml->SetText(QStringLiteral("ab"));
    NDHtml->Control()->SetFocus();
    Janela->PressKey(VK_RETURN);
    EXPECT_EQ(S(NDHtml->Text()), "ab");
}

TEST_F(FraCtrlRichEditTest, TheRichEditFillsTheWidthUpToTheButton) {
    // A single variable is enough to make the button visible, which is what sets this frame apart
    // from the next one.
    auto* Com = Quadro<TnFraCtrlRichEdit>("TEXTO", [](TField* Campo, TnFieldDefinicao*) { Linhas(Campo, "[A]"); });
    auto* Sem = Quadro<TnFraCtrlRichEdit>("NOTA");
    auto* ND = QuadroND<TnFraCtrlNDRichEdit>(ntcRichEdit);
    // Two widths show that the layout is worked out again on each resize and not only when the
    // frame is made.
    for (Integer Largura : {400, 650}) {
        Caixa->SetWidth(Largura + 20);
        for (TnFraControle* Fra : std::initializer_list<TnFraControle*>{Com, Sem, ND}) {
            Fra->SetWidth(Largura);
        }
        TWinControl* C = Com->Control();
        // The button's width is taken off the edit even though the button stands on its left. With
        // a client width of 400, the edit at 100 and a button 20 wide, the edit is 279 wide and
        // the button starts at 77.
        EXPECT_EQ(C->Width(), Com->ClientWidth() - C->Left() - 1 - Com->nBtnClique->Width()) << Largura;
        EXPECT_EQ(Com->nBtnClique->Left(), C->Left() - Com->nBtnClique->Width() - 3) << Largura;
        EXPECT_EQ(Sem->Control()->Width(), Sem->ClientWidth() - Sem->Control()->Left() - 1) << Largura;
        EXPECT_EQ(ND->Control()->Width(), ND->Width() - ND->Control()->Left() - 1) << Largura;
    }
    // In the unbound frame a click handler is what brings the button out, and here it sits on the
    // right of the edit. At width 500, with the edit at 100 and a button of 20, the edit takes 379
    // and the button runs from 479 to 499.
    ND->SetOnButtonClick([](TObject*) {});
    ND->SetWidth(500);
    EXPECT_TRUE(ND->nBtnClique->Visible());
    EXPECT_EQ(ND->Control()->Width(), ND->Width() - ND->Control()->Left() - ND->nBtnClique->Width() - 1);
    EXPECT_EQ(ND->nBtnClique->Left(), ND->Control()->Left() + ND->Control()->Width());
}

// ---- Unbound frame -------------------------------------------------------------------------------

TEST_F(FraCtrlRichEditTest, AClickedAddressGoesToTheHandlerElseOnlyWebAndMailAreOpened) {
    auto* Fra = QuadroND<TnFraCtrlNDRichEdit>(ntcDBRichEditJedi);
    EXPECT_EQ(Fra->ClassType(), TnFraCtrlNDRichEdit::StaticClass());
    std::vector<QUrl> Abertos;
    // Replaces the real opener, so the clicks only record what would have been opened.
    nUtilHelp::DefinirAbridorUrl([&](const QUrl& U) {
        Abertos.push_back(U);
        return true;
    });
    Mostrar();
    Fra->nRichEdit->SetFocus();
    Janela->Type("nRichEdit", QStringLiteral("veja http://exemplo.com.br/a"));
    ASSERT_EQ(Fra->nRichEdit->Links().size(), 1u);
    // "veja " takes up positions 0 to 4.
    EXPECT_EQ(Fra->nRichEdit->Links()[0].Start, 5);
    QStringList Recebidos;
    Fra->SetOnClickLink([&](TObject* Sender, const QString& Url) {
        EXPECT_EQ(Sender, Fra);
        Recebidos << Url;
    });
    ClicarEm(Fra->nRichEdit, 12);
    EXPECT_EQ(S(Fra->nRichEdit->SelText()), "http://exemplo.com.br/a") << "the address selected";
    ClicarEm(Fra->nRichEdit, 2);  // not on the address
    EXPECT_EQ(S(Recebidos.join(u',')), "http://exemplo.com.br/a");
    EXPECT_TRUE(Abertos.empty());

    // Without a handler the frame falls back on opening the address itself.
    Fra->SetOnClickLink({});
    Fra->SetText(QStringLiteral("a www.exemplo.com b mailto:x@y.z c file:///bin/sh d https://s.t/u?v=1."));
    // The file: address is counted too: it is recognised as a link, and only the opening refuses
    // it.
    ASSERT_EQ(Fra->nRichEdit->Links().size(), 4u);
    // Goes through a copy, so the loop does not depend on the editor's own list staying put while
    // the clicks are handled.
    for (const auto& L : std::vector<TRichEdit::TLink>(Fra->nRichEdit->Links())) {
        ClicarEm(Fra->nRichEdit, L.Start + 1);
    }
    ASSERT_EQ(Abertos.size(), 3u) << "file: is never opened";
    EXPECT_EQ(S(Abertos[0].toString()), "http://www.exemplo.com");
    EXPECT_EQ(S(Abertos[1].toString()), "mailto:x@y.z");
    EXPECT_EQ(S(Abertos[2].toString()), "https://s.t/u?v=1") << "the full stop ends the sentence";

    // The frame keeps no state of its own here: setting it reaches the edit, and a change made on
    // the edit is what the frame reports.
    Fra->SetReadOnly(true);
    EXPECT_TRUE(Fra->nRichEdit->ReadOnly());
    Fra->nRichEdit->SetReadOnly(false);
    EXPECT_FALSE(Fra->ReadOnly());
}

// Tests the address filter alone, without form or fixture. It turns a text into an address that
// may be opened or into an empty one that stands for refusal.
TEST(FraCtrlNDRichEditUrl, OnlyWebAndMailAddressesCanBeOpened) {
    struct TCaso {
        const char* Texto;
        const char* Url;
    };
    for (const TCaso& C : {TCaso{"http://a.b/c", "http://a.b/c"}, TCaso{"HTTPS://a.b", "https://a.b"},
                           TCaso{"www.a.b", "http://www.a.b"}, TCaso{"mailto:x@y.z", "mailto:x@y.z"},
                           TCaso{"file:///etc/passwd", ""}, TCaso{"/usr/bin/xterm", ""}, TCaso{"ftp://a.b", ""},
                           TCaso{"javascript:alert(1)", ""}, TCaso{"http://", ""}, TCaso{"mailto:", ""},
                           TCaso{"", ""}}) {
        EXPECT_EQ(nFraCtrlNDRichEdit::UrlAbrivel(QString::fromLatin1(C.Texto)).toString().toStdString(), C.Url)
            << C.Texto;
    }
}

}  // namespace
