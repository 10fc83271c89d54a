// Data-bound field frames over a client dataset of typed fields on an offscreen form, typed
// into through the live window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <memory>

#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Menus.h"
#include "tests/support/MessageScript.h"
#include "ui/nButton_U.h"
#include "ui/nDBEdit_U.h"
#include "ui/nDBMemo_U.h"
#include "ui/nDBScrollBox_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nListBox_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nLabel_U.h"
#include "ui/nScrollBox_U.h"

namespace {

std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// The cast gives null for a field class that does not implement ICampoDefinido, and the call would
// then go through a null pointer, so pass only fields created by the test dataset.
TnFieldDefinicao* Def(TField* F) {
    return dynamic_cast<ICampoDefinido*>(F)->Definicao();
}

// Two owners keep lifetimes apart: Form owns the scroll box and the frames, Dono owns the dataset
// and its source. A test can therefore free the data while the frames are still alive.
class FraCtrlDBTest : public testutil::TScriptedFixture {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }

    void SetUp() override {
        // The expected texts, such as 1.234,50 and 01/02/2026, depend on global format settings,
        // so each test starts from the same ones.
        rtl::ResetFormatSettings();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 500);
        Caixa = new TnScrollBox(Form.get());
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 0, 690, 490);
        Dono = std::make_unique<TComponent>(nullptr);
        Dados = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Dados);
        Dados->FieldDefs()->Add(QStringLiteral("TEXTO"), ftString, 60);
        Dados->FieldDefs()->Add(QStringLiteral("DATA"), ftDate);
        Dados->FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
        Dados->FieldDefs()->Add(QStringLiteral("CODIGO"), ftString, 1);
        // The field definitions must be complete before this call, which builds the dataset from
        // them.
        Dados->CreateDataSet();
        // DATA is null in both records and VALOR is null in the second. Tests rely on this to see
        // an empty control after Next and a null date after Cancel.
        Dados->AppendRecord({QStringLiteral("um"), QVariant(), 1.5, QStringLiteral("A")});
        Dados->AppendRecord({QStringLiteral("dois"), QVariant(), QVariant(), QStringLiteral("I")});
        // Appending leaves the cursor on the last record; the tests expect to start on "um".
        Dados->First();
    }

    // The live window refers to the form, so it goes first. The form then takes the frames with it
    // before the dataset they are bound to. Resetting a pointer that a test already emptied does
    // nothing.
    void TearDown() override {
        Janela.reset();
        Form.reset();
        Dono.reset();
        testutil::TScriptedFixture::TearDown();
    }

    TField* F(const char* Nome) { return Dados->FieldByName(QString::fromLatin1(Nome)); }
    // Turns a semicolon list into lines, so "Ativo=A;Inativo=I" becomes two lines. A line
    // therefore cannot itself contain a semicolon.
    static void Linhas(TField* Campo, const QString& Lista) {
        TStringList L;
        L.SetText(QString(Lista).replace(u';', QLatin1String("\r\n")));
        Def(Campo)->SetNomesValores(&L);
    }

    // Builds a frame of type T bound to one field. Ajuste changes the field and its definition,
    // not the frame, so its settings outlast the frame and are seen by later frames on the same
    // field.
    template <class T>
    T* Quadro(const char* Campo, const std::function<void(TField*, TnFieldDefinicao*)>& Ajuste = {}) {
        auto* Fra = new T(Form.get());
        Fra->SetParent(Caixa);
        Fra->SetAlign(alTop);
        if (Ajuste) {
            // Runs before the source and field are set, so that the frame finds the adjusted
            // definition when it binds.
            Ajuste(F(Campo), Def(F(Campo)));
        }
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QString::fromLatin1(Campo));
        // Each frame is laid out from its own label width, without levelling it against the other
        // frames in the box.
        Fra->Alinhar(Fra->nLabelMaxWidth());
        return Fra;
    }

    // Call this after building the frames a test needs and before any use of Janela, which is null
    // until then.
    void Mostrar() {
        Form->SetVisible(true);
        Janela = std::make_unique<TLiveWindow>(*Form);
    }

    std::unique_ptr<TForm> Form;
    TnScrollBox* Caixa = nullptr;
    // Dados and Fonte are plain pointers into this owner and dangle once it is reset.
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
    std::unique_ptr<TLiveWindow> Janela;
};

// ---- Edit frame ---------------------------------------------------------------------------------

TEST_F(FraCtrlDBTest, AnEditTakesItsLengthCaseAndPasswordFromTheDefinitionAndItsAlignmentFromTheField) {
    struct TCaso {
        const char* Campo;
        Integer MaxLength;
        TnTipoData TipoData;
        Integer Esperado;
    };
    // With no length in the definition, TEXTO falls back to its field size of 60, while a length
    // of 5 wins over it. A month and year such as 07/2023 needs 7 characters and a full date 10.
    // The number gets 0 even though its definition says 12.
    for (const TCaso& C : {TCaso{"TEXTO", 0, ntdNenhum, 60}, TCaso{"TEXTO", 5, ntdNenhum, 5},
                           TCaso{"DATA", 0, ntdMesAno, 7}, TCaso{"DATA", 0, ntdNenhum, 10},
                           TCaso{"VALOR", 12, ntdNenhum, 0}}) {
        auto* Fra = Quadro<TnFraCtrlDBEdit>(C.Campo, [&C](TField*, TnFieldDefinicao* D) {
            D->SetMaxLength(C.MaxLength);
            D->SetTipoData(C.TipoData);
        });
        EXPECT_EQ(Fra->nDBEdit->MaxLength(), C.Esperado) << C.Campo << " " << C.MaxLength;
        // Frees the frame early so that the next case has the field to itself; otherwise it would
        // live until the form is destroyed.
        delete Fra;
    }
    auto* Senha = Quadro<TnFraCtrlDBEdit>("TEXTO", [](TField*, TnFieldDefinicao* D) {
        D->SetCharCase(ecUpperCase);
        D->SetPasswordChar(QChar(u'*'));
    });
    EXPECT_EQ(Senha->nDBEdit->CharCase(), ecUpperCase);
    EXPECT_EQ(Senha->nDBEdit->PasswordChar(), QChar(u'*'));
    EXPECT_EQ(Senha->nDBEdit->Alignment(), taLeftJustify);
    EXPECT_EQ(Senha->nLabel->FocusControl(), Senha->nDBEdit);
    auto* Valor = Quadro<TnFraCtrlDBEdit>("VALOR");
    EXPECT_EQ(Valor->nDBEdit->Alignment(), taRightJustify) << "a number's alignment";
    EXPECT_EQ(Valor->Field(), F("VALOR"));
    EXPECT_EQ(Valor->DataSource(), Fonte);
}

TEST_F(FraCtrlDBTest, AnEditReadsDatesCompletedAndNumbersPlainAndWritesThroughTheFieldsConversion) {
    auto* Data = Quadro<TnFraCtrlDBEdit>("DATA");
    // Data and Mes share the one DATA definition, and Data is already bound when this adjustment
    // changes it.
    auto* Mes = Quadro<TnFraCtrlDBEdit>("DATA", [](TField*, TnFieldDefinicao* D) { D->SetTipoData(ntdMesAno); });
    auto* Valor = Quadro<TnFraCtrlDBEdit>("VALOR", [](TField* Campo, TnFieldDefinicao*) {
        dynamic_cast<TNumericField*>(Campo)->SetDisplayFormat(QStringLiteral("#,##0.00"));
    });
    Valor->SetText(QStringLiteral("1234,5"));
    EXPECT_EQ(Dados->State(), dsEdit) << "writing Text puts the dataset into edit";
    EXPECT_DOUBLE_EQ(F("VALOR")->AsFloat(), 1234.5);
    Dados->Post();
    EXPECT_EQ(S(Valor->nDBEdit->Text()), "1.234,50") << "shown in the display format";
    EXPECT_EQ(S(Valor->Text()), "1234,5") << "and read plain";

    Data->SetText(QStringLiteral("01/02/2026"));
    EXPECT_EQ(S(F("DATA")->AsString()), "01/02/2026");
    // Typed into the control instead of written through the frame, so the check on the frame's
    // Text covers the conversion from 7/2023.
    Mes->nDBEdit->SetText(QStringLiteral("7/2023"));
    EXPECT_EQ(S(Mes->Text()), "01/07/2023") << "a month and year read as its first day";
    // VALOR was posted earlier and survives; only the date is still pending, and it returns to the
    // null it was appended with.
    Dados->Cancel();
    EXPECT_TRUE(F("DATA")->IsNull()) << "Cancel drops what the frames wrote";

    // A text the field refuses: the data layer's message, the field unchanged.
    EXPECT_THROW(Valor->SetText(QStringLiteral("abc")), Exception);
    // Drops whatever edit the refused write may have opened, so the next check reads the posted
    // 1234.5.
    Dados->Cancel();
    EXPECT_DOUBLE_EQ(F("VALOR")->AsFloat(), 1234.5);
}

TEST_F(FraCtrlDBTest, KeysTypedIntoAnEditGoThroughTheFieldsKeyFilterAndReachTheFieldOnPost) {
    // As the dictionary leaves it: every character valid (the filter turns "." into ",").
    auto* Valor = Quadro<TnFraCtrlDBEdit>("VALOR", [](TField* Campo, TnFieldDefinicao*) {
        Campo->SetValidChars(TFieldChars());
    });
    Mostrar();
    Valor->nDBEdit->SetFocus();
    // Selecting the loaded "1,5" makes the typed characters replace it instead of joining it.
    Valor->nDBEdit->SelectAll();
    Janela->Type(QStringLiteral("nDBEdit"), QStringLiteral("12.75"));
    EXPECT_EQ(S(Valor->nDBEdit->Text()), "12,75") << "the decimal point becomes the comma";
    EXPECT_EQ(Dados->State(), dsEdit);
    Dados->Post();
    EXPECT_DOUBLE_EQ(F("VALOR")->AsFloat(), 12.75);
    // The second record has a null VALOR, which must show as empty text and not as zero.
    Dados->Next();
    EXPECT_EQ(S(Valor->nDBEdit->Text()), "");
}

TEST_F(FraCtrlDBTest, AnAcceleratorInTheCaptionFocusesTheFramesControl) {
    auto* Texto = Quadro<TnFraCtrlDBEdit>("TEXTO", [](TField* Campo, TnFieldDefinicao*) {
        Campo->SetDisplayLabel(QStringLiteral("&Texto"));
    });
    // The memo sits on CODIGO merely to give the second accelerator a different control to reach.
    auto* Memo = Quadro<TnFraCtrlDBMemo>("CODIGO", [](TField* Campo, TnFieldDefinicao*) {
        Campo->SetDisplayLabel(QStringLiteral("&Memo"));
    });
    Mostrar();
    // Focus starts on the edit, so Alt+M has to move it away before Alt+T can be seen to bring it
    // back.
    Texto->nDBEdit->SetFocus();
    Janela->PressKey(Word('M'), TShiftState{ssAlt});
    EXPECT_TRUE(Memo->nDBMemo->Focused());
    Janela->PressKey(Word('T'), TShiftState{ssAlt});
    EXPECT_TRUE(Texto->nDBEdit->Focused());
}

// ---- Multi-line frames --------------------------------------------------------------------------

TEST_F(FraCtrlDBTest, MultiLineFramesShareTheFreeHeightAtLeast122AndTheScrollBoxOneAtLeast195) {
    struct TCaso {
        Integer Fixos, Quantidade, Disponivel;
        bool Pode;
        Integer Memo, Caixa;
    };
    // The share is the available height less the fixed part, divided by the number of frames: (600
    // - 300) / 2 = 150. A share of 50 or -400 gives 122 for the memo and 195 for the box, yet a
    // share of 123 is kept by both. With nothing left over (300 - 300), or with Pode false, the
    // height stays at 140.
    for (const TCaso& C : {TCaso{300, 2, 600, true, 150, 150}, TCaso{300, 2, 400, true, 122, 195},
                           TCaso{0, 2, 246, true, 123, 123}, TCaso{300, 1, 300, true, 140, 140},
                           TCaso{0, 1, 900, false, 140, 140}, TCaso{900, 2, 100, true, 122, 195}}) {
        // These frames have no owner, form or dataset; the height depends on the three arguments
        // and the flag alone.
        TnFraCtrlDBMemo Memo;
        TnFraCtrlDBScrollBox Caixa;
        EXPECT_EQ(Memo.Height(), 122);
        // 140 differs from the starting 122, so a height left untouched can be told from one set
        // to the minimum.
        Memo.SetHeight(140);
        Caixa.SetHeight(140);
        Memo.SetPodeConfigurarAltura(C.Pode);
        Caixa.SetPodeConfigurarAltura(C.Pode);
        Memo.ConfigurarAltura(C.Fixos, C.Quantidade, C.Disponivel);
        Caixa.ConfigurarAltura(C.Fixos, C.Quantidade, C.Disponivel);
        EXPECT_EQ(Memo.Height(), C.Memo) << C.Fixos << "/" << C.Quantidade << "/" << C.Disponivel;
        EXPECT_EQ(Caixa.Height(), C.Caixa) << C.Fixos << "/" << C.Quantidade << "/" << C.Disponivel;
    }
    // With the button visible the box ends at it; without, one pixel before the edge.
    TnFraCtrlDBScrollBox Caixa;
    Caixa.SetWidth(500);
    Caixa.Alinhar(60);
    EXPECT_EQ(Caixa.nDBScrollBox->Left() + Caixa.nDBScrollBox->Width(), 499);
    Caixa.nBtnClique->SetVisible(true);
    // Showing the button does not move the box by itself here; the layout is run again to take the
    // button into account.
    Caixa.Alinhar(60);
    EXPECT_EQ(Caixa.nDBScrollBox->Left() + Caixa.nDBScrollBox->Width(), Caixa.nBtnClique->Left());
    EXPECT_EQ(Caixa.nBtnClique->Left() + Caixa.nBtnClique->Width(), 499);
}

// ---- Memo frame ----------------------------------------------------------------------------------

TEST_F(FraCtrlDBTest, AMemosListOfVariablesGoesInAtTheCaretFromItsFirstBracket) {
    QStringList Eventos;
    // Declared ahead because the OnEnter handler captures it by reference. It is null until Quadro
    // returns, so the handler can only be relied on for events after that.
    TnFraCtrlDBMemo* Memo = nullptr;
    Memo = Quadro<TnFraCtrlDBMemo>("TEXTO", [&](TField* Campo, TnFieldDefinicao* D) {
        // The bracket opens the second line but comes after "Total " in the first, so one choice
        // inserts its whole line and the other just "[VALOR]".
        Linhas(Campo, QStringLiteral("Total [VALOR];[DATA] Data atual"));
        D->OnEnter = [&](TObject* S) { Eventos << (S == Memo->nDBMemo ? "enter" : "enter?"); };
        D->OnChange = [&](TObject*) { Eventos << "change"; };
        D->OnExit = [&](TObject*) { Eventos << "exit"; };
    });
    // Gives the Tab key near the end of the test another control to move to.
    Quadro<TnFraCtrlDBEdit>("VALOR");
    ASSERT_EQ(Memo->PopupMenu(), Memo->nPopupMenu);
    TMenuItem* Itens = Memo->nPopupMenu->Items();
    // Two lines make three items, because the first item is a hidden one.
    ASSERT_EQ(Itens->Count(), 3);
    EXPECT_FALSE(Itens->Items(0)->Visible());
    EXPECT_EQ(S(Itens->Items(1)->Caption()), "[DATA] Data atual") << "sorted";
    EXPECT_EQ(S(Itens->Items(2)->Caption()), "Total [VALOR]");
    EXPECT_TRUE(Memo->nBtnClique->Visible());
    EXPECT_EQ(S(Memo->nBtnClique->Caption()), "[ ]");
    EXPECT_EQ(Memo->nBtnClique->Left() + Memo->nBtnClique->Width(), Memo->nLabel->Left() + Memo->nLabel->Width())
        << "right-aligned with the label";
    EXPECT_GT(Memo->nBtnClique->Top(), Memo->nLabel->Top()) << "under it";

    Mostrar();
    Memo->nDBMemo->SetFocus();
    // Drops the events caused by building and focusing, leaving those from the insertions.
    Eventos.clear();
    QTextCursor Cursor = Memo->nDBMemo->PlainTextEdit()->textCursor();
    Cursor.setPosition(1);  // "u|m"
    Memo->nDBMemo->PlainTextEdit()->setTextCursor(Cursor);
    struct TEscolha {
        const char* Item;
        bool Ok;
        const char* Texto;
    };
    // Texto is the whole memo after each step, and the steps build on each other. The caret ends
    // up after the inserted text, so "[VALOR]" lands directly behind "Data atual" and before the
    // "m". The cancelled third choice leaves the text as it was.
    for (const TEscolha& E : {TEscolha{"[DATA] Data atual", true, "u[DATA] Data atualm"},
                              TEscolha{"Total [VALOR]", true, "u[DATA] Data atual[VALOR]m"},
                              TEscolha{"Total [VALOR]", false, "u[DATA] Data atual[VALOR]m"}}) {
        // The answer has to be queued before the key press, since that press opens the modal list
        // and the test goes on only after it closes.
        Script.ExpectModal("Parâmetros").Do([&E](TModalWindow& W) {
            auto& Lista = dynamic_cast<TnListBoxForm&>(W);
            EXPECT_EQ(Lista.nListBox()->Items()->Count(), 2);
            Lista.nListBox()->SetItemIndex(Lista.nListBox()->Items()->IndexOf(QString::fromUtf8(E.Item)));
            if (E.Ok) {
                TLiveWindow(W).Click("ButtonOK");
            } else {
                // The item is selected in this case too, so the unchanged text comes from
                // cancelling and not from an empty selection.
                TLiveWindow(W).Close(mrCancel);
            }
        });
        Janela->PressKey(VK_DOWN, TShiftState{ssAlt});  // the button's shortcut
        EXPECT_EQ(S(Memo->nDBMemo->Text()), E.Texto) << E.Item << " " << E.Ok;
        EXPECT_EQ(Dados->State(), dsEdit);
    }
    EXPECT_TRUE(Memo->nDBMemo->Focused());
    Dados->Post();
    EXPECT_EQ(S(F("TEXTO")->AsString()), "u[DATA] Data atual[VALOR]m");
    EXPECT_TRUE(Eventos.contains("change"));
    // A menu item inserts its line the same way.
    Itens->Items(1)->Click();
    // The caret has stayed behind "[VALOR]" through the Post, so the new line goes in there.
    EXPECT_EQ(S(Memo->nDBMemo->Text()), "u[DATA] Data atual[VALOR][DATA] Data atualm") << "at the caret";
    Dados->Cancel();
    EXPECT_EQ(S(Memo->nDBMemo->Text()), "u[DATA] Data atual[VALOR]m");
    // Cleared so that the exact comparison below shows leaving the memo raises exit alone, with no
    // further change or enter.
    Eventos.clear();
    Janela->PressKey(VK_TAB);
    EXPECT_EQ(S(Eventos.join(u',')), "exit");

    // Without lines no menu and no button.
    auto* Simples = Quadro<TnFraCtrlDBMemo>("CODIGO");
    EXPECT_EQ(Simples->PopupMenu(), nullptr);
    EXPECT_FALSE(Simples->nBtnClique->Visible());
}

TEST_F(FraCtrlDBTest, AMemoTakesALargeTextAndARefusedOrVanishedDatasetBreaksNothing) {
    // The dataset is closed before its definitions are replaced, then created again with a single
    // memo field and no records.
    Dados->Close();
    Dados->FieldDefs()->Clear();
    Dados->FieldDefs()->Add(QStringLiteral("NOTA"), ftMemo);
    Dados->CreateDataSet();
    // There is no record to edit, so a new one is opened to receive the text.
    Dados->Append();
    auto* Memo = Quadro<TnFraCtrlDBMemo>("NOTA");
    const QString Grande(64 * 1024, u'x');
    Memo->SetText(Grande);
    Dados->Post();
    EXPECT_EQ(F("NOTA")->AsString().size(), Grande.size());
    EXPECT_EQ(Memo->Text().size(), Grande.size());
    Dados->Close();  // a closed dataset: an empty control
    EXPECT_EQ(S(Memo->Text()), "");
    EXPECT_EQ(Memo->Field(), nullptr);
    // The form still owns the frame, so it outlives its source and must drop its references. Dados
    // and Fonte must not be used from here on.
    Dono.reset();  // the dataset and its source freed while the frame shows them
    EXPECT_EQ(Memo->DataSource(), nullptr);
    EXPECT_EQ(S(Memo->Text()), "");
}

// ---- Combo frame ---------------------------------------------------------------------------------

TEST_F(FraCtrlDBTest, ACombosNamesShowTheStoredValuesAndAChoiceStoresTheValue) {
    int Mudancas = 0;
    auto* Combo = Quadro<TnFraCtrlDBComboBox>("CODIGO", [&](TField* Campo, TnFieldDefinicao* D) {
        // The name before the equals sign is what the list shows; the value after it is what the
        // field stores.
        Linhas(Campo, QStringLiteral("Ativo=A;Inativo=I"));
        D->SetComboBoxStyle(csDropDownList);
        D->OnChange = [&](TObject*) { ++Mudancas; };
    });
    ASSERT_EQ(Combo->nDBComboBox->Items()->Count(), 2);
    EXPECT_EQ(S(Combo->nDBComboBox->Items()->Strings(0)), "Ativo");
    EXPECT_EQ(S(Combo->nDBComboBox->Items()->Strings(1)), "Inativo");
    EXPECT_EQ(S(Combo->nDBComboBox->Text()), "Ativo") << "the stored A shows its name";
    EXPECT_EQ(S(Combo->Text()), "A");
    // The table module greys a disabled combo as it greys an edit.
    EXPECT_TRUE(Combo->SetCorEdicao(false));
    EXPECT_EQ(Combo->nDBComboBox->Color(), clBtnFace);
    EXPECT_TRUE(Combo->SetCorEdicao(true));
    EXPECT_EQ(Combo->nDBComboBox->Color(), clWindow);
    Dados->Next();
    EXPECT_EQ(S(Combo->nDBComboBox->Text()), "Inativo");
    Dados->First();
    const QFontMetrics Medida(Combo->nDBComboBox->Font()->ToQFont());
    // The width follows the longest name, "Inativo", plus 25 pixels. Measuring with the control's
    // own font keeps the check independent of the fonts installed.
    EXPECT_EQ(Combo->nDBComboBox->Width(), Medida.horizontalAdvance(QStringLiteral("Inativo")) + 25);

    Mostrar();
    // Qt emits activated for a user's choice but not when code changes the index, so the signal is
    // sent by hand. Index 1 is "Inativo", which stores I.
    emit Combo->nDBComboBox->ComboBox()->activated(1);  // the user's pick
    EXPECT_EQ(Dados->State(), dsEdit);
    EXPECT_EQ(S(F("CODIGO")->AsString()), "I");
    EXPECT_EQ(S(Combo->Text()), "I");
    EXPECT_GT(Mudancas, 0);
    Dados->Post();
    EXPECT_EQ(S(F("CODIGO")->AsString()), "I");

    // The frame's Text takes the stored value, not the name: "A" is written and "Ativo" appears.
    Combo->SetText(QStringLiteral("A"));
    EXPECT_EQ(S(Combo->nDBComboBox->Text()), "Ativo");
    EXPECT_EQ(S(F("CODIGO")->AsString()), "A");
    Dados->Post();

    // A read-only field keeps the list closed, without a message.
    F("CODIGO")->SetReadOnly(true);
    bool Abrir = true;
    // The handler answers through its second argument, so Abrir starts as true to show that the
    // handler itself refuses.
    Combo->nDBComboBox->OnDropDown(Combo->nDBComboBox, Abrir);
    EXPECT_FALSE(Abrir);
}

TEST_F(FraCtrlDBTest, AValueTheFieldRefusesRaisesTheDataLayersMessageAndTheHookNeverReenters) {
    int Expressoes = 0;
    TnFraCtrlDBComboBox* Combo = nullptr;
    Combo = Quadro<TnFraCtrlDBComboBox>("VALOR", [&](TField* Campo, TnFieldDefinicao* D) {
        Campo->SetDisplayLabel(QStringLiteral("Valor"));
        Linhas(Campo, QStringLiteral("Um=1;Dois=2"));
        D->SetComboBoxStyle(csDropDown);
        D->OnChangeExpressions = [&](TObject*) {
            ++Expressoes;
            // Calls the combo's change handler from inside the hook that handler runs. Without a
            // guard the two would call each other without end.
            Combo->nDBComboBox->OnChange(Combo->nDBComboBox);  // would re-enter
        };
    });
    // A text typed that names no line is stored as it is, and refused.
    Dados->Edit();
    Combo->nDBComboBox->SetText(QStringLiteral("X"));
    try {
        // The click handler is what carries the typed text to the field. "X" matches neither Um
        // nor Dois, so it goes on unchanged and the numeric field rejects it.
        Combo->nDBComboBox->OnClick(Combo->nDBComboBox);
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Valor 'X' inválido para o campo 'Valor'");
    }
    Dados->Cancel();
    EXPECT_DOUBLE_EQ(F("VALOR")->AsFloat(), 1.5);
    // The steps above may already have run the hook, so counting starts afresh for the single call
    // below.
    Expressoes = 0;
    Combo->nDBComboBox->OnChange(Combo->nDBComboBox);
    // One outer call and one nested call give a count of 1, so the nested one returned without
    // running the hook again.
    EXPECT_EQ(Expressoes, 1);
}

// ---- Scroll-box frame base ----------------------------------------------------------------------

// Spreads the field's text over one edit inside the box.
class TFraCaixaTeste : public TnFraCtrlDBScrollBox {
public:
    explicit TFraCaixaTeste(TComponent* AOwner) : TnFraCtrlDBScrollBox(AOwner) {
        Dentro = new TEdit(this);
        Dentro->SetParent(nDBScrollBox);
        // Logs before passing the change on through DoChange, so Ordem shows whether the edit's
        // event comes ahead of the frame's own handler.
        Dentro->OnChange = [this](TObject* S) {
            Ordem << "edit";
            DoChange(S);
        };
    }
    TEdit* Dentro;
    QStringList Ordem;

protected:
    QString GetFrameText() const override { return Dentro->Text(); }
    // Setting the edit's text also fires its OnChange, so loading a record reaches DoChange as
    // well. The base class has to tell that apart from a user's change, or moving between records
    // would put the dataset into edit.
    void SetFrameText(const QString& Value) override { Dentro->SetText(Value); }
};

TEST_F(FraCtrlDBTest, TheScrollBoxLoadsTheFieldIntoTheFrameAndPostsTheFramesText) {
    auto* Fra = Quadro<TFraCaixaTeste>("TEXTO");
    Fra->SetControlOnChange([Fra](TObject*) { Fra->Ordem << "frame"; });
    EXPECT_EQ(S(Fra->Dentro->Text()), "um") << "loaded";
    EXPECT_EQ(Dados->State(), dsBrowse) << "loading marks nothing";
    Dados->Next();
    EXPECT_EQ(S(Fra->Dentro->Text()), "dois");
    EXPECT_EQ(Dados->State(), dsBrowse);
    // Moving to the second record loaded the edit and may have logged events; only the change
    // below should be counted.
    Fra->Ordem.clear();
    Fra->Dentro->SetText(QStringLiteral("três"));  // a change inside
    EXPECT_EQ(S(Fra->Ordem.join(u',')), "edit,frame");
    EXPECT_EQ(Dados->State(), dsEdit);
    // The field receives the inner edit's text by the time Post is done, read back through
    // GetFrameText.
    Dados->Post();
    EXPECT_EQ(S(F("TEXTO")->AsString()), "três");
    EXPECT_EQ(Fra->Field(), F("TEXTO"));
}

}  // namespace
