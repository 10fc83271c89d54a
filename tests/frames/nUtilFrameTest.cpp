// The frame factory and the routines around it: widths in characters and the form of a control,
// the base frame's configuration and typed values, the class table, the frames of a dataset,
// of field names, of single values and of sentences, filter mode, and the lookup, required check
// and value lists of a container. Offscreen, with a scripted interaction.
#include <gtest/gtest.h>

#include <climits>

#include <QFontMetrics>
#include <QString>
#include <memory>

#include "core/nUtil/Modos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDicionario.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/db/Params.h"
#include "platform/os/Keys.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Graphics.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "ui/nButton_U.h"
#include "ui/nFrm_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nStaticText_U.h"

namespace {

// Turns a QString into UTF-8 std::string, so gtest prints it readably and accented literals in the
// expected texts compare byte for byte.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Recomputes the expected width independently of the code under test: N times the advance of "0"
// in the control's own font, plus 4 pixels. N = 0 therefore gives 4, not 0, and the tests hold
// whatever font is installed.
Integer Largura(const TWinControl* C, Integer N) {
    return N * QFontMetrics(C->Font()->ToQFont()).horizontalAdvance(QStringLiteral("0")) + 4;
}

// F must be of a field class that implements ICampoDefinido, as the TnXxxField classes used here
// do. The cast result is used at once.
TnFieldDefinicao* Def(TField* F) {
    return dynamic_cast<ICampoDefinido*>(F)->Definicao();
}

// A form shown inside a host form.
class TFormEmbutido : public TForm, public InFormPaiEmbutido {
public:
    TFormEmbutido() : TForm(nullptr) {}
    // Host may stay null; the test of the form lookup uses that state first and expects the
    // embedded form itself as the answer.
    TCustomForm* FormPai() const override { return Host; }
    TCustomForm* Host = nullptr;
};

// Dictionary fields of the sentence and single-frame tests.
void RegistrarDicionario() {
    // The initialiser of a static local runs once per process, so calling the function again
    // registers nothing twice. The table has no owner and is not deleted, so its fields outlive
    // the tests.
    static TkbmMemTable* Modelos = [] {
        auto* M = new TkbmMemTable();
        // Hands the field back so that a call can be chained, as the required flag and the valid
        // characters are below. Labels go through UTF-8 because of their accents; the names are
        // plain ASCII.
        const auto Campo = [M](TField* F, const char* Nome, const char* Rotulo) {
            F->SetFieldName(QString::fromLatin1(Nome));
            F->SetDisplayLabel(QString::fromUtf8(Rotulo));
            F->SetDataSet(M);
            return F;
        };
        Campo(new TnDateField(M), "FraDataIni", "Data inicial");
        Campo(new TnDateField(M), "FraDataFim", "Data final");
        Campo(new TnStringField(M), "FraA", "A");
        Campo(new TnStringField(M), "FraB", "B");
        TField* Obrig = Campo(new TnStringField(M), "FraObrig", "Obrigatório");
        // The one required field of the dictionary. The single-frame test overrides this flag or
        // leaves it, according to the argument it passes.
        Obrig->SetRequired(true);
        TFieldChars Digitos;
        for (char C = '0'; C <= '9'; ++C) {
            Digitos.set(static_cast<unsigned char>(C));
        }
        Campo(new TnStringField(M), "FraDigitos", "Dígitos")->SetValidChars(Digitos);
        // Registration comes last, when the names, labels, required flag and valid characters of
        // the fields are already set.
        nUtilDicionario::FieldsClassInfo()->RegistrarFields(M);
        return M;
    }();
    (void)Modelos;
}

class UtilFrameTest : public testutil::TScriptedFixture {
protected:
    // Runs once, before the first test of the suite, so the class tables and dictionary are shared
    // by the tests while the form and dataset are new for each.
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
        RegistrarDicionario();
    }

    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        // The names given to the form, the box and the data module are part of the expected error
        // text in AnErrorCarriesTheRunsDescriptionAndKeepsTheFramesBefore; renaming one here
        // breaks that test.
        Form->SetName(QStringLiteral("frmTeste"));
        Form->SetBounds(0, 0, 800, 600);
        // The form owns the box, and the module below owns the table and the source, which is why
        // the fixture keeps these as raw pointers.
        Caixa = new TnScrollBox(Form.get());
        Caixa->SetName(QStringLiteral("Caixa"));
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 0, 700, 500);
        DM = std::make_unique<TComponent>(nullptr);
        DM->SetName(QStringLiteral("dmPedido"));
        Dados = new TnClientDataSetMem(DM.get());
        Fonte = new TDataSource(DM.get());
        Fonte->SetDataSet(Dados);
    }

    void TearDown() override {
        // The form goes first because its frames refer to fields of the dataset, which is
        // destroyed with DM.
        Form.reset();
        DM.reset();
        testutil::TScriptedFixture::TearDown();
    }

    // Adds a field to the table (before CreateDataSet).
    void Campo(const char* Nome, TFieldType Tipo, Integer Tamanho = 0) {
        Dados->FieldDefs()->Add(QString::fromLatin1(Nome), Tipo, Tamanho);
    }
    // Looks the field up by name each time, so it works once the fields exist: after
    // CreateDataSet, or after persistent fields were attached.
    TField* F(const char* Nome) { return Dados->FieldByName(QString::fromLatin1(Nome)); }

    // Collects the direct children that are control frames, in child order. Separators are left
    // out although they pass the first cast, and frames inside an accordion do not appear because
    // their parent is the accordion.
    QList<TnFraControle*> Quadros(TWinControl* Pai) {
        QList<TnFraControle*> R;
        for (int I = 0; I < Pai->ControlCount(); ++I) {
            auto* Fra = dynamic_cast<TnFraControle*>(Pai->Controls(I));
            if (Fra != nullptr && dynamic_cast<TnFraGrupoSeparador*>(Fra) == nullptr) {
                R << Fra;
            }
        }
        return R;
    }
    int Separadores() {
        int N = 0;
        for (int I = 0; I < Caixa->ControlCount(); ++I) {
            N += dynamic_cast<TnFraGrupoSeparador*>(Caixa->Controls(I)) != nullptr ? 1 : 0;
        }
        return N;
    }

    // One unbound edit frame of its own field in the box.
    TnFraCtrlNDEdit* Edit(TFieldType Tipo, const QString& Rotulo = QStringLiteral("Campo"),
                          const QString& Nome = QStringLiteral("CAMPO")) {
        // The form owns the frame and the box is its parent. The tests therefore keep the returned
        // pointer without deleting it.
        auto* Fra = new TnFraCtrlNDEdit(Form.get());
        Fra->SetParent(Caixa);
        Fra->SetAlign(alTop);
        // The frame makes its own field, so no dataset is involved. Name, label and the link from
        // the definition back to the frame are set before Configurar, which takes the caption from
        // the field's label.
        TField* Campo = Fra->CriarField(Tipo);
        Campo->SetFieldName(Nome);
        Campo->SetDisplayLabel(Rotulo);
        Def(Campo)->SetControl(Fra);
        Fra->Configurar();
        return Fra;
    }

    std::unique_ptr<TForm> Form;
    TnScrollBox* Caixa = nullptr;
    std::unique_ptr<TComponent> DM;
    TnClientDataSetMem* Dados = nullptr;
    TDataSource* Fonte = nullptr;
};

// ---- Widths and forms -------------------------------------------------------------------------

TEST_F(UtilFrameTest, WidthsAreCharactersOfZeroAndRoundOnlyWithTheFlagAndAnInterface) {
    auto* Mask = new TnMaskEdit(Form.get());
    Mask->SetParent(Form.get());
    for (Integer N : {0, 1, 5, 120}) {
        EXPECT_EQ(nUtilForm::LarguraPorCaracteres(Mask, N), Largura(Mask, N)) << N;
    }
    // The width of 5 characters is the unit of the rounding. With a "0" of 8 pixels it is 5 * 8 +
    // 4 = 44.
    const Integer W5 = Largura(Mask, 5);
    // No connection module: unchanged.
    TnDMConexao* Antes = nDMConexao_U::nDMConexao;
    // The connection module is a global pointer, so the old value is kept and put back at the end.
    // The checks in between are EXPECT, not ASSERT, so a failed one does not skip the restoring
    // line.
    nDMConexao_U::nDMConexao = nullptr;
    EXPECT_EQ(nUtilForm::AjustarLarguraControle(Mask, 2 * W5 + 1), 2 * W5 + 1);
    TnDMConexao Conexao;
    nDMConexao_U::nDMConexao = &Conexao;
    EXPECT_EQ(nUtilForm::AjustarLarguraControle(Mask, 2 * W5 + 1), 2 * W5 + 1);  // flag off
    Conexao.ArredondarLarguraControles = true;
    struct TCaso {
        Integer Pedida;
        Integer Esperada;
    };
    // The steps double instead of growing by one unit, and stop at 120 characters. With W5 = 44, a
    // request of 1 gives 44, 44 stays 44, 45 gives 88, 89 gives 176 and not 132, and 100000 gives
    // 120 * 8 + 4 = 964.
    for (const TCaso& C : {TCaso{1, W5}, TCaso{W5, W5}, TCaso{W5 + 1, 2 * W5}, TCaso{2 * W5 + 1, 4 * W5},
                           TCaso{100000, Largura(Mask, 120)}}) {
        EXPECT_EQ(nUtilForm::AjustarLarguraControle(Mask, C.Pedida), C.Esperada) << C.Pedida;
    }
    // A frame's wanted width goes the same way.
    TnFraCtrlNDEdit* Fra = Edit(ftString);
    // The request is built from the mask edit's unit while the result is measured with the frame's
    // control, so the check counts on both having the same character width.
    Fra->SetInicialWidth(2 * W5 + 1);
    EXPECT_EQ(Fra->InicialWidth(), 4 * Largura(Fra->Control(), 5));
    // In the server mode without a screen the width stays as asked even though the rounding flag
    // is still on. The mode is set outside the fixture, so it must be switched off again for the
    // tests that follow.
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, true);
    EXPECT_EQ(nUtilForm::AjustarLarguraControle(Mask, 2 * W5 + 1), 2 * W5 + 1);
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, false);
    nDMConexao_U::nDMConexao = Antes;
}

TEST_F(UtilFrameTest, TheFormOfAControlIsTheFirstFormUpItsParentsOrTheEmbeddedFormsHost) {
    TnFraCtrlNDEdit* Fra = Edit(ftString);
    EXPECT_EQ(nUtilForm::AcharFormPai(Fra), Form.get());
    EXPECT_EQ(nUtilForm::AcharFormPai(Form.get()), Form.get());
    // A null control and a control without a parent both give null instead of raising.
    EXPECT_EQ(nUtilForm::AcharFormPai(nullptr), nullptr);
    TnButton Solto(nullptr);
    EXPECT_EQ(nUtilForm::AcharFormPai(&Solto), nullptr);

    TFormEmbutido Embutido;
    auto* Interno = new TnFraCtrlNDEdit(&Embutido);
    Interno->SetParent(&Embutido);
    // The embedded form now sits inside the box of the outer form, yet the search stops at the
    // embedded one because it is the first form on the way up.
    Embutido.SetParent(Caixa);
    EXPECT_EQ(nUtilForm::AcharFormPai(Interno), &Embutido);  // no host: itself
    TForm Host(nullptr);
    // Host is no parent of any control here; the answer can come from FormPai alone.
    Embutido.Host = &Host;
    EXPECT_EQ(nUtilForm::AcharFormPai(Interno), &Host);
    // Embutido lives on the stack while the box belongs to the fixture, so it is taken out of the
    // box before it is destroyed.
    Embutido.SetParent(nullptr);
}

TEST_F(UtilFrameTest, ShowModalFormShowsTheControlsTopFormAndGivesItsResult) {
    TnFrm Frm(nullptr);
    auto* Botao = new TnButton(&Frm);
    Botao->SetParent(&Frm);
    // The answer is scripted before the call, because ShowModalForm returns after the modal form
    // has been closed.
    Script.ExpectModal().Do([](TModalWindow& W) { W.SetModalResult(mrOk); });
    EXPECT_EQ(nUtilForm::ShowModalForm(Botao), mrOk);
    // A form of another class cannot be shown this way.
    EXPECT_THROW(nUtilForm::ShowModalForm(Caixa), EInvalidCast);
}

// ---- The base frame ----------------------------------------------------------------------------

TEST_F(UtilFrameTest, ConfigurarCapitalisesTheCaptionAndSizesTheControlInCharacters) {
    // The first letter of each word is raised except for the connective "de", which stays
    // lower-case.
    TnFraCtrlNDEdit* Fra = Edit(ftString, QString::fromUtf8("data de emissão"));
    EXPECT_EQ(S(Fra->nLabel->Caption()), "Data de Emissão");
    struct TCaso {
        Integer DisplayWidth;
        bool Multi;
        Integer Caracteres;
    };
    // A plain field gets its display width plus one, so 10 gives 11, but 3 gives 6 and not 4:
    // there is a minimum. With multiple selection 20 gives 3 * 20 + 1 = 61, while 50 stops at 101
    // instead of reaching 151.
    for (const TCaso& C : {TCaso{3, false, 6}, TCaso{10, false, 11}, TCaso{50, true, 101}, TCaso{20, true, 61}}) {
        Fra->Field()->SetDisplayWidth(C.DisplayWidth);
        Fra->FieldDefinicaoValido()->SetLinkLookupMultiSelecao(C.Multi);
        // Width and selection mode are read during configuration, so each case has to configure
        // the frame again.
        Fra->Configurar();
        EXPECT_EQ(Fra->InicialWidth(), Largura(Fra->Control(), C.Caracteres)) << C.DisplayWidth;
    }
    // Memo-like kinds fill the frame up to the button.
    for (TnTipoControle Tipo : {ntcMemo, ntcHtml, ntcMultData}) {
        Fra->FieldDefinicaoValido()->SetTipoControle(Tipo);
        Fra->FieldDefinicaoValido()->OnButtonClick = [](TObject*) {};
        Fra->Configurar();
        // The real width is worked out when the frame is aligned, here with a label column of 50.
        // InicialWidth stays at 99999, which is a request to fill and not the width on screen.
        Fra->Alinhar(50);
        EXPECT_EQ(Fra->InicialWidth(), 99999);
        EXPECT_EQ(Fra->Control()->Left() + Fra->Control()->Width(), Fra->ClientWidth() - Fra->nBtnClique->Width());
        EXPECT_EQ(Fra->nBtnClique->Left(), Fra->Control()->Left() + Fra->Control()->Width());
    }
}

TEST_F(UtilFrameTest, ExtrasGoRightOfTheWidestVisibleChildThatCounts) {
    TnFraCtrlNDEdit* Fra = Edit(ftString);
    Fra->Alinhar(40);
    // Marks where the control ends now, so that the two buttons below can be placed well beyond
    // it.
    const Integer FimControle = Fra->Control()->Left() + Fra->Control()->Width();
    auto* Oculto = new TnButton(Fra);
    Oculto->SetParent(Fra);
    Oculto->SetBounds(FimControle + 100, 0, 30, 20);
    // Were the hidden button counted, the extra would land past FimControle + 130 instead of
    // beside the control.
    Oculto->SetVisible(false);
    auto* Ignorado = new TnButton(Fra);
    Ignorado->SetParent(Fra);
    Ignorado->SetBounds(FimControle + 200, 0, 30, 20);
    // A tag of -1 takes a visible child out of the calculation; this button lies even farther
    // right than the hidden one.
    Ignorado->SetTag(-1);
    auto* Extra = new TnStaticText(Fra);
    Extra->SetName(QStringLiteral("Extra"));
    Extra->SetParent(Fra);
    Extra->SetWidth(20);
    Fra->AddComponenteExtra(QStringLiteral("Extra"), Extra);
    Fra->Control()->SetWidth(100);
    // The wanted width is set to the same 100 as the control's, so both agree when the extras are
    // aligned.
    Fra->SetInicialWidth(100);
    Fra->AlinharOutros(5);
    // The control's left edge plus its width of 100 plus the gap of 5 passed to AlinharOutros.
    EXPECT_EQ(Extra->Left(), Fra->Control()->Left() + 100 + 5);
}

TEST_F(UtilFrameTest, TypedValuesReadTheTextByTheFieldsType) {
    TnFraCtrlNDEdit* Texto = Edit(ftString);
    // The text must be exactly "1" to read as true. Not even "01", which is the same number,
    // counts.
    for (const char* T : {"true", "S", "01", ""}) {
        Texto->SetText(QString::fromLatin1(T));
        EXPECT_FALSE(Texto->AsBoolean()) << T;
    }
    Texto->SetText(QStringLiteral("1"));
    EXPECT_TRUE(Texto->AsBoolean());
    Texto->SetText(QStringLiteral("abc"));
    EXPECT_EQ(Texto->AsInteger(), 0);
    EXPECT_EQ(Texto->AsFloat(), 0.0);
    // AsDate raises on text that is no date, while AsDateDef gives 0 for the same text. The
    // numeric readers behave like the latter and give 0.
    EXPECT_THROW(Texto->AsDate(), EConvertError);
    EXPECT_EQ(Texto->AsDateDef().Value, 0.0);
    EXPECT_EQ(S(Texto->DisplayText()), "abc");
    EXPECT_EQ(Texto->AsVariant().toString().toStdString(), "abc");
    // A null variant empties the text, which is the reverse of the loop below, where an empty
    // frame reads as null.
    Texto->SetAsVariant(QVariant());
    EXPECT_EQ(S(Texto->Text()), "");
    Texto->SetAsBoolean(true);
    EXPECT_EQ(S(Texto->Text()), "1");

    // A new frame has no text, and for each of these types that is null rather than 0 or an empty
    // string.
    for (TFieldType Tipo : {ftString, ftInteger, ftLargeint, ftFloat, ftDate}) {
        EXPECT_TRUE(Edit(Tipo)->AsVariant().isNull()) << static_cast<int>(Tipo);
    }
    TnFraCtrlNDEdit* Grande = Edit(ftLargeint);
    // 9000000000 is beyond the 32-bit limit of 2147483647, so it would come back changed if the
    // value passed through an Integer.
    Grande->SetText(QStringLiteral("9000000000"));
    EXPECT_EQ(Grande->AsVariant().typeId(), QMetaType::LongLong);
    EXPECT_EQ(Grande->AsVariant().toLongLong(), 9000000000LL);
    TnFraCtrlNDEdit* Decimal = Edit(ftFloat);
    Decimal->SetAsFloat(2.5);
    EXPECT_EQ(Decimal->AsVariant().typeId(), QMetaType::Double);
    EXPECT_EQ(Decimal->AsVariant().toDouble(), 2.5);
    // The date is the part before the " - " that introduces the weekday; a text without that
    // suffix comes back whole.
    EXPECT_EQ(TnFraControle::ExtrairTextoData(QStringLiteral("15/03/2024 - sexta")).toStdString(), "15/03/2024");
    EXPECT_EQ(TnFraControle::ExtrairTextoData(QStringLiteral("15/03/2024")).toStdString(), "15/03/2024");
    TnFraCtrlNDEdit* Data = Edit(ftDate);
    Data->SetAsDate(rtl::EncodeDate(2024, 3, 15));
    EXPECT_EQ(Data->AsDate().Value, rtl::EncodeDate(2024, 3, 15).Value);
    EXPECT_EQ(rtl::VarToDateTime(Data->AsVariant()).Value, rtl::EncodeDate(2024, 3, 15).Value);
}

// An edit frame that answers a data source.
class TFraComFonte : public TnFraCtrlNDEdit {
public:
    using TnFraCtrlNDEdit::TnFraCtrlNDEdit;
    // Lets a test choose the source, or none, through a plain member. SetarField asks the frame
    // for its source by this method.
    TDataSource* DataSource() const override { return Fonte; }
    TDataSource* Fonte = nullptr;
};

// SetarField checks the source first, then its dataset, and then looks up the name, and each step
// fails in its own way.
TEST_F(UtilFrameTest, SetarFieldByNameNeedsADataSourceWithADataset) {
    Campo("NOME", ftString, 20);
    Dados->CreateDataSet();
    F("NOME")->SetDisplayLabel(QStringLiteral("Nome do cliente"));
    auto* Fra = new TFraComFonte(Form.get());
    Fra->SetParent(Caixa);
    // The caption is set by hand because the error text names the frame by it, and no field has
    // supplied one yet.
    Fra->nLabel->SetCaption(QStringLiteral("Nome"));
    TDataSource SemDados(nullptr);
    struct TCaso {
        TDataSource* Fonte;
        const char* Mensagem;
    };
    for (const TCaso& C : {TCaso{nullptr, "Quadro: Nome\r\nDataSource é nil, não é possivel setar o field"},
                           TCaso{&SemDados, "Quadro: Nome\r\nDataSource.DataSet é nil, não é possivel setar o field"}}) {
        Fra->Fonte = C.Fonte;
        try {
            Fra->SetarField(QStringLiteral("NOME"));
            // FAIL returns from the test instead of throwing, so the handler below does not catch
            // it.
            FAIL();
        } catch (const EnFraControle& E) {
            EXPECT_EQ(S(E.Message()), C.Mensagem);
        }
    }
    Fra->Fonte = Fonte;
    // With source and dataset in place the unknown name is what fails, so a general Exception is
    // enough here.
    EXPECT_THROW(Fra->SetarField(QStringLiteral("NADA")), Exception);
    Fra->SetarField(QStringLiteral("NOME"));
    EXPECT_EQ(Fra->Field(), F("NOME"));
    // Binding replaces the hand-set caption with the label of the field, capitalised as Configurar
    // does it.
    EXPECT_EQ(S(Fra->nLabel->Caption()), "Nome do Cliente");
}

TEST_F(UtilFrameTest, EnterWrapsThroughTheTabStopsAndValidCharsFilterTyping) {
    TnFraCtrlNDEdit* Um = Edit(ftString, QStringLiteral("Um"));
    // A third frame in the middle tells the directions apart: with two, going forward and going
    // back would end on the same frame.
    Edit(ftString, QStringLiteral("Dois"));
    TnFraCtrlNDEdit* Tres = Edit(ftString, QStringLiteral("Tres"));
    TFieldChars Digitos;
    for (char C = '0'; C <= '9'; ++C) {
        Digitos.set(static_cast<unsigned char>(C));
    }
    // Characters and button handler are set before Configurar runs again, so that the frame is
    // configured with both.
    Um->Field()->SetValidChars(Digitos);
    QStringList Ordem;
    Um->FieldDefinicaoValido()->OnButtonClick = [&](TObject*) { Ordem << "botao"; };
    Um->Configurar();
    // Records each key that reaches the outside handler, in the same list as the button click, so
    // the order of the two can be checked at the end.
    Um->ControlOnKeyDown = [&](TObject*, Word& Key, TShiftState) { Ordem << QString::number(Key); };
    Form->SetVisible(true);
    TLiveWindow Janela(*Form);
    Tres->SetFocus();
    Janela.PressKey(VK_RETURN);
    EXPECT_TRUE(Um->nMaskEdit->Focused()) << "the last tab stop wraps to the first";
    Janela.PressKey(VK_RETURN, TShiftState{ssShift});
    EXPECT_TRUE(Tres->nMaskEdit->Focused()) << "Shift+Enter goes back";
    Um->SetFocus();
    // The Enter keys pressed above were recorded too and are dropped here.
    Ordem.clear();
    // Backspace has to pass although it is not among the valid characters. If "a" were let in, the
    // text would be "a5" and then "a" after the erasing, so the empty result proves the filter as
    // well.
    for (Word K : {Word('A'), Word('5'), Word(VK_BACK)}) {
        Janela.PressKey(K);
    }
    EXPECT_EQ(S(Um->nMaskEdit->Text()), "");  // "a" swallowed, "5" typed, then erased
    Janela.PressKey(Word('7'));
    EXPECT_EQ(S(Um->nMaskEdit->Text()), "7");
    // Without valid characters everything passes.
    Tres->SetFocus();
    Janela.PressKey(Word('A'));
    EXPECT_EQ(S(Tres->nMaskEdit->Text()), "a");
    // The frame's own handling (Alt+Down clicks the button) comes first.
    Um->SetFocus();
    Ordem.clear();
    Janela.PressKey(VK_DOWN, TShiftState{ssAlt});
    // The click is followed by the key code: the frame handles Alt+Down first and the outside
    // handler still receives the key.
    EXPECT_EQ(S(Ordem.join(u',')), "botao," + std::to_string(VK_DOWN));
    Form->SetVisible(false);
}

// ---- The class table and one frame -------------------------------------------------------------

TEST_F(UtilFrameTest, AKindWithoutFrameIsToldAndTakesNoRoomOutsideFilterMode) {
    Campo("DATA", ftDate);
    Campo("NOME", ftString, 20);
    Dados->CreateDataSet();
    // This kind has no entry in the class table for either data mode, unlike the edit kind of
    // NOME.
    Def(F("DATA"))->SetTipoControle(ntcActcxData);
    int Depois = 0;
    // Counts the calls of the hook that follows configuration. It has to stay at 0, since a field
    // without a frame is not configured.
    Def(F("DATA"))->DepoisConfigurar = [&](TnFieldDefinicao*, TComponent*, TComponent*, Integer&, Integer&) {
        ++Depois;
    };
    // The message is expected before the run, because it appears while the frames are being built,
    // and is answered with its first button.
    testutil::ExpectMessage(Script, QStringLiteral("Não existe frame para o tipo ntcActcxData\r\npara tipo de dado ntcdNao"),
                            QStringLiteral("button0"));
    nUtilFrame::CriarControlsFraFields(Dados, Fonte, Form.get(), Caixa, ntcdNao, false);
    ASSERT_EQ(Quadros(Caixa).size(), 1);
    EXPECT_EQ(S(Quadros(Caixa)[0]->Field()->FieldName()), "NOME");
    EXPECT_EQ(Quadros(Caixa)[0]->Top(), 0);
    EXPECT_EQ(Depois, 0);
    // Data-bound: a kind without its frame builds none; in filter mode nothing is said.
    Integer LW = INT_MIN, Top = 0;
    // The last argument is filter mode. No message is scripted for this call, so the null result
    // has to come silently.
    EXPECT_EQ(nUtilFrame::CriarFraControle(F("DATA"), Fonte, Form.get(), Caixa, LW, Top, ntcdSim, false, alTop, true),
              nullptr);
    // The edit kind has its data-bound frame, bound to the source's field.
    TnFraControle* Fra =
        nUtilFrame::CriarFraControle(F("NOME"), Fonte, Form.get(), Caixa, LW, Top, ntcdSim, false, alTop, false);
    // ASSERT and not EXPECT, because the lines below use the pointer.
    ASSERT_NE(dynamic_cast<TnFraCtrlDBEdit*>(Fra), nullptr);
    EXPECT_EQ(Fra->Field(), F("NOME"));
    EXPECT_EQ(Fra->DataSource(), Fonte);
}

// ---- Frames of a dataset -----------------------------------------------------------------------

TEST_F(UtilFrameTest, VisibleFieldsGetStackedFramesWithSeparatorsAndAccordions) {
    for (const char* N : {"CODIGO", "NOME", "CIDADE", "UF", "OCULTO", "FONE"}) {
        Campo(N, ftString, 10);
    }
    Dados->CreateDataSet();
    F("OCULTO")->SetVisible(false);
    // A separator appears when a visible field's caption is not empty and differs from the current
    // one, ignoring case. CODIGO opens "A", NOME's "a" is the same group, CIDADE opens "B", UF has
    // none, and FONE opens "A" again, which makes three.
    const char* Seps[] = {"A", "a", "B", "", "", "A"};
    for (int I = 0; I < 6; ++I) {
        Def(Dados->Fields()->Fields(I))->SetCaptionSeparador(QString::fromLatin1(Seps[I]));
    }
    // Both fields carry the same caption, so they share one accordion.
    Def(F("CIDADE"))->SetCaptionAccordion(QStringLiteral("Dados Gerais"));
    Def(F("UF"))->SetCaptionAccordion(QStringLiteral("Dados Gerais"));
    nUtilFrame::CriarControlsFraFields(Dados, Fonte, Form.get(), Caixa, ntcdNao, false);
    EXPECT_EQ(Separadores(), 3);
    // The accordion holds its frames in order; the others stay in the box, stacked.
    TnFraAccordion* Acc = nullptr;
    for (int I = 0; I < Caixa->ControlCount(); ++I) {
        Acc = Acc != nullptr ? Acc : dynamic_cast<TnFraAccordion*>(Caixa->Controls(I));
    }
    ASSERT_NE(Acc, nullptr);
    EXPECT_EQ(S(Acc->Caption()), "Dados Gerais");
    ASSERT_EQ(Acc->Controles().size(), 2u);
    EXPECT_EQ(Acc->Controles()[0]->Field(), F("CIDADE"));
    EXPECT_EQ(Acc->Controles()[1]->Field(), F("UF"));
    const QList<TnFraControle*> Fora = Quadros(Caixa);
    // Six fields less the hidden OCULTO and the two in the accordion leave three in the box.
    ASSERT_EQ(Fora.size(), 3);
    EXPECT_EQ(Fora[0]->Field(), F("CODIGO"));
    EXPECT_EQ(Fora[1]->Field(), F("NOME"));
    EXPECT_EQ(Fora[2]->Field(), F("FONE"));
    // NOME follows directly under CODIGO because its separator caption repeats the group and puts
    // nothing between them.
    EXPECT_EQ(Fora[1]->Top(), Fora[0]->Top() + Fora[0]->Height());
    // One label column: every control starts at the same x.
    EXPECT_EQ(Fora[0]->Control()->Left(), Fora[2]->Control()->Left());
    // The definition of the dataset's field points to the frame that was built for it.
    EXPECT_EQ(Def(F("NOME"))->Control(), Fora[1]);
}

TEST_F(UtilFrameTest, AnInvisibleIndexFieldGetsAHiddenFrameThatTakesNoRoom) {
    Campo("EMPRESA", ftInteger);
    Campo("CODIGO", ftInteger);
    Dados->CreateDataSet();
    // Both fields belong to the index, and the invisible one still needs a frame because it is
    // part of the key.
    Dados->SetIndexFieldNames(QStringLiteral("EMPRESA;CODIGO"));
    F("EMPRESA")->SetVisible(false);
    nUtilFrame::CriarControlsFraFieldsDlg(Dados, Form.get(), Caixa, ntcdNao, true, true, true);
    const QList<TnFraControle*> Q = Quadros(Caixa);
    ASSERT_EQ(Q.size(), 2);
    EXPECT_FALSE(Q[0]->Visible());
    // The equal tops show that the hidden frame did not move the stacking position on.
    EXPECT_EQ(Q[1]->Top(), Q[0]->Top());
}

TEST_F(UtilFrameTest, AnErrorCarriesTheRunsDescriptionAndKeepsTheFramesBefore) {
    Campo("NOME", ftString, 10);
    Campo("CODIGO", ftInteger);
    Dados->CreateDataSet();
    // Fails on the second field, when the frame of the first is already finished.
    Def(F("CODIGO"))->AntesConfigurar = [](TnFieldDefinicao*, TComponent*, TComponent*, Integer&, Integer&) {
        throw Exception(QStringLiteral("falhou"));
    };
    try {
        nUtilFrame::CriarControlsFraFields(Dados, Fonte, Form.get(), Caixa, ntcdNao, false);
        FAIL();
    } catch (const Exception& E) {
        // The description is put in front of the original text, which stays last. Owner, parent
        // and module are given by name, and FieldName is the field being handled when the error
        // came.
        EXPECT_EQ(S(E.Message()), "CriarControlsFraFields\r\nDM: dmPedido\r\nOwner: frmTeste\r\nParent: Caixa\r\n"
                                  "EhTipoControleDados: False\r\nSoIndices: False\r\nFieldName: CODIGO\r\nfalhou");
    }
    // Nothing is rolled back: the frame of NOME stays in the box after the exception.
    ASSERT_EQ(Quadros(Caixa).size(), 1);
    EXPECT_EQ(Quadros(Caixa)[0]->Field(), F("NOME"));
}

TEST_F(UtilFrameTest, AThousandLongLabelledFieldsGetFramesUntilOneWithoutDefinition) {
    const QString Rotulo(255, u'r');
    for (int I = 0; I < 1000; ++I) {
        // Field 600 is a plain TStringField, which carries no definition. The cast gives both
        // branches of the conditional a common type.
        TField* Campo = I == 600 ? static_cast<TField*>(new TStringField(Dados)) : new TnStringField(Dados);
        Campo->SetFieldName(QStringLiteral("C%1").arg(I));
        Campo->SetDisplayLabel(Rotulo);
        Campo->SetDataSet(Dados);
    }
    Dados->CreateDataSet();
    try {
        nUtilFrame::CriarControlsFraFields(Dados, Fonte, Form.get(), Caixa, ntcdNao, false);
        FAIL();
    } catch (const Exception& E) {
        // The line breaks on both sides of the name make the check match the whole line, not a
        // part of another name.
        EXPECT_TRUE(E.Message().contains(QStringLiteral("\r\nFieldName: C600\r\n"))) << S(E.Message());
    }
    const QList<TnFraControle*> Q = Quadros(Caixa);
    // C0 to C599 are 600 frames; the run ends at C600 and does not go on to the fields after it.
    ASSERT_EQ(Q.size(), 600);
    EXPECT_EQ(Q[599]->Top(), 599 * Q[0]->Height());
    // The label of 255 characters arrives in the caption without being cut.
    EXPECT_EQ(Q[599]->nLabel->Caption().size(), 255);
}

TEST_F(UtilFrameTest, FilterModeTakesValueListsAndRangesInFramesOfTheirOwn) {
    Campo("TIPO", ftString, 10);
    Campo("NUMERO", ftInteger);
    Campo("EMISSAO", ftDate);
    Campo("NOME", ftString, 30);
    Dados->CreateDataSet();
    Def(F("TIPO"))->SetTipoControle(ntcComboBox);
    TStringList Itens;
    Itens.SetText(QStringLiteral("Pedido=P\r\nNota=N"));
    Def(F("TIPO"))->SetNomesValores(&Itens);
    int Mudancas = 0;
    // Change handler, disabled state, mask and valid characters are set on the dataset's field so
    // that the test can show the filter frame taking none of them over unchanged.
    Def(F("NUMERO"))->OnChange = [&](TObject*) { ++Mudancas; };
    Def(F("NUMERO"))->SetEnabled(false);
    F("NUMERO")->SetEditMask(QStringLiteral("999"));
    TFieldChars Digitos;
    // The dataset's field accepts nothing but "1", so the "." and ";" found later must have been
    // added for filtering.
    Digitos.set('1');
    F("NUMERO")->SetValidChars(Digitos);
    nUtilFrame::CriarControlsFraFieldsDlg(Dados, Form.get(), Caixa, ntcdNao, false, true, true);
    const QList<TnFraControle*> Q = Quadros(Caixa);
    ASSERT_EQ(Q.size(), 4);
    // A combo box holds one choice; in filter mode its value list becomes a check list, where
    // several can be marked.
    EXPECT_NE(dynamic_cast<TnFraCtrlNDCheckListBox*>(Q[0]), nullptr);
    // Own fields: the dataset's stay as they were.
    EXPECT_NE(Q[1]->Field(), F("NUMERO"));
    EXPECT_EQ(S(Q[1]->Field()->FieldName()), "NUMERO");
    // Multiple selection is switched on in the definition of the frame's own field, and the
    // definition of the dataset's field keeps its value.
    EXPECT_FALSE(Def(F("NUMERO"))->LinkLookupMultiSelecao());
    TnFieldDefinicao* D = Q[1]->FieldDefinicaoValido();
    EXPECT_TRUE(D->LinkLookupMultiSelecao());
    // A list or range can be longer than a single number: "1;5;7" would not fit the field's mask
    // of three digits.
    EXPECT_EQ(D->MaxLength(), 0);
    EXPECT_FALSE(static_cast<bool>(D->OnChange));
    EXPECT_TRUE(Q[1]->Enabled());
    EXPECT_EQ(S(Q[1]->Field()->EditMask()), "");
    EXPECT_TRUE(Q[1]->Field()->ValidChars().test('.'));
    EXPECT_TRUE(Q[1]->Field()->ValidChars().test(';'));
    // Dates accept lists and ranges like numbers do, while the plain text field in the next line
    // does not.
    EXPECT_TRUE(Q[2]->FieldDefinicaoValido()->LinkLookupMultiSelecao());
    EXPECT_FALSE(Q[3]->FieldDefinicaoValido()->LinkLookupMultiSelecao());
    for (const char* T : {"1;5;7", "1..9"}) {
        Q[1]->SetText(QString::fromLatin1(T));
        EXPECT_EQ(S(Q[1]->Text()), T);
    }
}

TEST_F(UtilFrameTest, AFilteredLookupIsCaptionedWithItsLastKeyFieldsLabel) {
    // Attaches a field to the dataset directly instead of through FieldDefs, which allows the
    // lookup kind and its key fields to be set on it.
    const auto Persistente = [this](TField* Campo, const char* Nome, const char* Rotulo) {
        Campo->SetFieldName(QString::fromLatin1(Nome));
        Campo->SetDisplayLabel(QString::fromUtf8(Rotulo));
        Campo->SetDataSet(Dados);
        return Campo;
    };
    Persistente(new TnIntegerField(Dados), "EMPRESA", "Empresa");
    Persistente(new TnIntegerField(Dados), "CLIENTE", "Código");
    TField* Busca = Persistente(new TnStringField(Dados), "NOMECLI", "Cliente");
    Busca->SetFieldKind(fkLookup);
    // The key has two fields and the last one counts: CLIENTE is labelled "Código", hence the
    // caption "Cliente Código".
    Busca->SetKeyFields(QStringLiteral("EMPRESA;CLIENTE"));
    nUtilFrame::CriarControlsFraCampos({QStringLiteral("NOMECLI"), QString(), QStringLiteral("EMPRESA")}, Fonte,
                                       Form.get(), Caixa, ntcdNao, -1, -1, true);
    const QList<TnFraControle*> Q = Quadros(Caixa);
    // Three names give two frames because the empty one is skipped.
    ASSERT_EQ(Q.size(), 2);
    EXPECT_EQ(S(Q[0]->nLabel->Caption()), "Cliente Código");
    // Outside filter mode the lookup gets no frame; an unknown name is the dataset's error.
    nUtilFrame::CriarControlsFraCampos({QStringLiteral("NOMECLI")}, Fonte, Form.get(), Caixa, ntcdNao);
    EXPECT_EQ(Quadros(Caixa).size(), 2);
    EXPECT_THROW(nUtilFrame::CriarControlsFraCampos({QStringLiteral("NADA")}, Fonte, Form.get(), Caixa, ntcdNao),
                 Exception);
}

TEST_F(UtilFrameTest, ReconfiguringRestacksAndRealigns) {
    Campo("A", ftString, 5);
    Campo("B", ftString, 5);
    Dados->CreateDataSet();
    nUtilFrame::CriarControlsFraFields(Dados, Fonte, Form.get(), Caixa, ntcdNao, false);
    const QList<TnFraControle*> Q = Quadros(Caixa);
    ASSERT_EQ(Q.size(), 2);
    // Puts the first frame below the second. It still ends at the top, so restacking goes by the
    // frames' order and not by their present positions.
    Q[0]->SetTop(300);
    // The longer label needs a wider label column, so the control of the other frame has to move
    // as well to stay in line.
    F("B")->SetDisplayLabel(QStringLiteral("Um rótulo bem mais comprido"));
    nUtilFrame::ReconfigurarControlsFra(Caixa);
    EXPECT_EQ(Q[0]->Top(), 0);
    EXPECT_EQ(Q[1]->Top(), Q[0]->Height());
    EXPECT_EQ(S(Q[1]->nLabel->Caption()), "Um Rótulo Bem Mais Comprido");
    EXPECT_EQ(Q[0]->Control()->Left(), Q[1]->Control()->Left());
}

// ---- Single frames and sentences ---------------------------------------------------------------

TEST_F(UtilFrameTest, ASingleFrameTakesOnlyWhatIsGiven) {
    // Top goes into each call and comes back as the position under the new frame, so the calls
    // below stack one under another.
    Integer LW = INT_MIN, Top = 10;
    struct TCaso {
        Integer Required;
        bool Esperado;
    };
    // 0 keeps what the dictionary says, which is required for FraObrig; 1 forces the flag off and
    // 2 forces it on.
    for (const TCaso& C : {TCaso{0, true}, TCaso{1, false}, TCaso{2, true}}) {
        TnFraControle* Fra = nUtilFrame::CriarFraCtrlND(QString(), ntcEdit, ftString, -1, Form.get(), Caixa, LW, Top,
                                                        alNone, QString(), QStringLiteral("FraObrig"), QString(),
                                                        C.Required, -1);
        EXPECT_EQ(Fra->Field()->Required(), C.Esperado) << C.Required;
        EXPECT_EQ(S(Fra->Field()->FieldName()), "FraObrig");
        EXPECT_EQ(Fra->Top() + Fra->Height(), Top);
    }
    // The hint is 300 characters long on purpose: it is cut to 255.
    const QString Dica(300, u'x');
    TnFraControle* Livre = nUtilFrame::CriarFraCtrlND(QStringLiteral("Valor"), ntcComboBox, ftInteger, 8, Form.get(),
                                                      Caixa, LW, Top, alNone, Dica, QString(),
                                                      QStringLiteral("Um=1\r\nDois=2"), 0, -1);
    ASSERT_NE(dynamic_cast<TnFraCtrlNDComboBox*>(Livre), nullptr);
    // Without a dictionary name the caption given also serves as the field's name.
    EXPECT_EQ(S(Livre->Field()->FieldName()), "Valor");
    EXPECT_EQ(S(Livre->nLabel->Caption()), "Valor");
    EXPECT_EQ(Livre->FieldDefinicaoValido()->Hint().size(), 255);
    // The text is set by the name shown in the list and read back as its value, so "Dois" becomes
    // "2".
    Livre->SetText(QStringLiteral("Dois"));
    EXPECT_EQ(S(Livre->Text()), "2");
    // Valid characters of the dictionary come along.
    TnFraControle* Digitos = nUtilFrame::CriarFraCtrlND(QString(), ntcEdit, ftString, -1, Form.get(), Caixa, LW, Top,
                                                        alNone, QString(), QStringLiteral("FraDigitos"), QString(), 0,
                                                        -1);
    EXPECT_TRUE(Digitos->Field()->ValidChars().test('5'));
    EXPECT_FALSE(Digitos->Field()->ValidChars().test('a'));
}

TEST_F(UtilFrameTest, ASentenceFlowsTextsAndFramesInRows) {
    // A part in square brackets names a dictionary field; a plain text before it becomes the label
    // of that frame. Four parts therefore give two frames and no separate text.
    nUtilFrame::CriarControlsFraFrase({QStringLiteral("De"), QStringLiteral("[FraDataIni]"), QString::fromUtf8("até"),
                                       QStringLiteral("[FraDataFim]")},
                                      Form.get(), Caixa, ntcdNao);
    QList<TnFraControle*> Q = Quadros(Caixa);
    ASSERT_EQ(Q.size(), 2);
    EXPECT_EQ(S(Q[0]->nLabel->Caption()), "De");
    // The text is used as written, without the capitals Configurar gives, and it replaces the
    // dictionary's label "Data final".
    EXPECT_EQ(S(Q[1]->nLabel->Caption()), "até");
    EXPECT_EQ(Q[0]->Top(), Q[1]->Top());
    // Frames of one row touch each other, with no gap between them.
    EXPECT_EQ(Q[1]->Left(), Q[0]->Left() + Q[0]->Width());
    EXPECT_EQ(S(Q[1]->Field()->FieldName()), "FraDataFim");

    TnScrollBox* Outra = new TnScrollBox(Form.get());
    Outra->SetParent(Form.get());
    // Only 100 wide, so that 200 letters cannot fit and the wrapping can be seen.
    Outra->SetBounds(0, 0, 100, 300);
    // A static text wider than the box stays on the first row; the next one wraps.
    nUtilFrame::CriarControlsFraFrase({QString(200, u'w'), QStringLiteral("fim")}, Form.get(), Outra, ntcdNao);
    QList<TnStaticText*> Textos;
    for (int I = 0; I < Outra->ControlCount(); ++I) {
        if (auto* T = dynamic_cast<TnStaticText*>(Outra->Controls(I))) {
            Textos << T;
        }
    }
    ASSERT_EQ(Textos.size(), 2);
    // The text keeps its full width beyond the edge. It stays in the first row because a wrap
    // would gain nothing at the start of a row.
    EXPECT_GT(Textos[0]->Width(), Outra->ClientWidth());
    EXPECT_EQ(Textos[0]->Top(), 5);
    EXPECT_EQ(Textos[0]->Left(), 0);
    EXPECT_EQ(Textos[1]->Left(), 0);
    // The rows have a margin of 5 above the first and a gap of 5 between them, so the second
    // starts 5 pixels under the end of the first text.
    EXPECT_EQ(Textos[1]->Top(), 5 + Textos[0]->Height() + 5);

    TnScrollBox* Terceira = new TnScrollBox(Form.get());
    Terceira->SetParent(Form.get());
    Terceira->SetBounds(0, 0, 600, 300);
    // Neither frame has a text before it, since the empty part adds none. Their labels are then
    // blank instead of showing the dictionary's "A" and "B".
    nUtilFrame::CriarControlsFraFrase({QStringLiteral("[FraA]"), QString(), QStringLiteral("[FraB]")}, Form.get(),
                                      Terceira, ntcdNao);
    Q = Quadros(Terceira);
    ASSERT_EQ(Q.size(), 2);
    EXPECT_EQ(S(Q[0]->nLabel->Caption()), "");
    EXPECT_EQ(S(Q[1]->nLabel->Caption()), "");
    EXPECT_EQ(Q[0]->Top(), Q[1]->Top());
    EXPECT_THROW(nUtilFrame::CriarControlsFraFrase({QStringLiteral("[FraNenhum]")}, Form.get(), Outra, ntcdNao),
                 Exception);
}

// ---- Lookup, required check, value lists -----------------------------------------------------

TEST_F(UtilFrameTest, NamesAndValuesOfAContainerRoundTripByNameAndCaption) {
    TnFraCtrlNDEdit* Codigo = Edit(ftInteger, QStringLiteral("Código"), QStringLiteral("C"));
    TnFraCtrlNDEdit* Nome = Edit(ftString, QStringLiteral("Nome"), QStringLiteral("NOME"));
    // This frame's field has no name, so the lists below can refer to it by its caption alone.
    TnFraCtrlNDEdit* Obs = Edit(ftString, QString::fromUtf8("Observação"), QString());
    Codigo->SetText(QStringLiteral("7"));
    Nome->SetText(QStringLiteral("Ana"));
    Obs->SetText(QStringLiteral("nada"));
    // The search ignores case, accented letters included.
    EXPECT_EQ(nUtilFrame::AcharControlePorLegenda(Caixa, QString::fromUtf8("OBSERVAÇÃO"), nullptr), Obs);
    EXPECT_EQ(nUtilFrame::AcharControlePorLegenda(Caixa, QStringLiteral("Outro"), nullptr), nullptr);

    QStringList Campos;
    nUtilFrame::PegarCamposControles(Caixa, Campos);
    // The first "C" marks a list of names and the second is the name of the first field. A frame
    // without a field name is listed as "*" and its caption.
    EXPECT_EQ(S(Campos.join(u'|')), "C|C|NOME|*Observação");
    QStringList Valores;
    // The leading "C" of the names is taken as the mark, not as the field called C. That is why
    // the value 7 is missing from the result.
    nUtilFrame::PegarValoresControles(Caixa, Valores, {QStringLiteral("C"), QStringLiteral("NOME"),
                                                       QString::fromUtf8("*Observação")});
    EXPECT_EQ(S(Valores.join(u'|')), "V|Ana|nada");
    // Without a list of names each of the three frames is read, and the result replaces what
    // Valores held before.
    nUtilFrame::PegarValoresControles(Caixa, Valores);
    EXPECT_EQ(S(Valores.join(u'|')), "V|7|Ana|nada");

    // Values and names are paired by position after their marks: "Bia" goes to NOME and "tudo" to
    // the frame found by its caption.
    nUtilFrame::SetarValoresControles(Caixa, {QStringLiteral("V"), QStringLiteral("Bia"), QStringLiteral("tudo")},
                                      {QStringLiteral("C"), QStringLiteral("NOME"), QString::fromUtf8("*Observação")});
    EXPECT_EQ(S(Nome->Text()), "Bia");
    EXPECT_EQ(S(Obs->Text()), "tudo");
    // A shorter list leaves the rest as it was.
    nUtilFrame::SetarValoresControles(Caixa, {QStringLiteral("V"), QStringLiteral("8")});
    EXPECT_EQ(S(Codigo->Text()), "8");
    EXPECT_EQ(S(Nome->Text()), "Bia");
    // A list of values has to begin with "V". The empty list and one marked "C" as names are
    // refused with the same message.
    for (const QStringList& Ruim : {QStringList{}, QStringList{QStringLiteral("C"), QStringLiteral("x")}}) {
        try {
            nUtilFrame::SetarValoresControles(Caixa, Ruim);
            FAIL();
        } catch (const Exception& E) {
            EXPECT_EQ(S(E.Message()), "Registro nao é de valores");
        }
    }
    // A null container raises nothing, but the old contents are cleared and not even the "V" mark
    // is written.
    nUtilFrame::PegarValoresControles(nullptr, Valores);
    EXPECT_TRUE(Valores.isEmpty());
}

TEST_F(UtilFrameTest, TheFirstEmptyRequiredFrameTakesTheFocusAndRaises) {
    TnFraCtrlNDEdit* Codigo = Edit(ftInteger, QStringLiteral("Código"), QStringLiteral("C"));
    TnFraCtrlNDEdit* Nome = Edit(ftString, QStringLiteral("Nome"), QStringLiteral("NOME"));
    TnFraCtrlNDEdit* Cidade = Edit(ftString, QStringLiteral("Cidade"), QStringLiteral("CIDADE"));
    Nome->Field()->SetRequired(true);
    Cidade->Field()->SetRequired(true);
    Codigo->SetText(QStringLiteral("1"));
    // The form is shown so that its controls can take the focus. Starting on Codigo makes the
    // later move to Nome visible.
    Form->SetVisible(true);
    Codigo->SetFocus();
    try {
        nUtilFrame::ValidarControlsFraObrigatorios(Caixa);
        FAIL();
    } catch (const EnFraControle& E) {
        EXPECT_EQ(S(E.Message()), "Quadro: Nome\r\nValor do campo Nome não pode ser Nulo!");
    }
    // Both Nome and Cidade are empty and required; the check stops at the first in order, and the
    // focus goes to the control inside that frame.
    EXPECT_EQ(Form->ActiveControl(), Nome->Control());
    Nome->SetText(QStringLiteral("Ana"));
    Cidade->SetText(QStringLiteral("Rio"));
    // Codigo is not required, so filling the other two is enough for the check to pass.
    EXPECT_NO_THROW(nUtilFrame::ValidarControlsFraObrigatorios(Caixa));
    Form->SetVisible(false);
}

}  // namespace
