// Unbound field frames: text of each kind, the frame's layout by its label, the separator's name
// and the accordion's growth.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Datas.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlDBHtml_U.h"
#include "frames/nFraCtrlNDHtml_U.h"
#include "frames/nFraCtrlNDRichEdit_U.h"
#include "frames/nFraCtrlDBRichEditEditor_U.h"
#include "frames/nFraCtrlDBRichEdit_U.h"
#include "frames/nFraCtrlRichEdit_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlDBMultData_U.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFraCtrlDBMemoAnnotation_U.h"
#include "frames/nFraCtrlNDMemoAnnotation_U.h"
#include "frames/nFraFieldDet_U.h"
#include "frames/nFraCtrlDBEditActBlob_U.h"
#include "frames/nFraCtrlDBGrid_U.h"
#include "frames/nFraCtrlDBImage_U.h"
#include "frames/nFraCtrlNDHistorio_U.h"
#include "frames/nFraCtrlNDScrollbox_U.h"
#include "frames/nFraCtrlEditAcao_U.h"
#include "frames/nFraCtrlDBCheck_U.h"
#include "frames/nFraCtrlDBCheckListBox_U.h"
#include "frames/nFraCtrlDBListBoxOrdem_U.h"
#include "frames/nFraCtrlNDCheck_U.h"
#include "frames/nFraCtrlLink_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nButton_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nMemo_U.h"

#include "tests/frames/FormAviso.h"

namespace {

// Builds field frames on a real form and checks how they show, read, lay out and focus their
// inputs. SetUp makes the form and a scroll box; Quadro asks nUtilFrame for a frame, gives it a
// field and a definition and calls Configurar, which carries both over to the inner control. A
// test that changes the field or the definition later calls Configurar again before it looks.
// Values go in through SetText, or straight into the inner control to imitate the user, and come
// back through Text(). Tests that move the focus show the form first.
class FraControleTest : public ::testing::Test {
protected:
    void SetUp() override {
        nData::Inicializar();
        Form = std::make_unique<TFormAviso>();
        // The form owns the scroll box, so Painel is a plain pointer that stays good as long as
        // Form does.
        Painel = new TScrollBox(Form.get());
        Painel->SetParent(Form.get());
        Painel->SetBounds(0, 0, 600, 400);
    }

    // A frame of the kind in the panel, its field named and labelled, its list given as "a;b".
    template <class T>
    T* Quadro(TnTipoControle Tipo, const QString& Lista = QString(), TFieldType Campo = ftString,
              std::function<void(TField*, TnFieldDefinicao*)> Ajuste = {}) {
        // The cast doubles as a check that the factory built the class the test expects for this
        // kind.
        auto* Fra = dynamic_cast<T*>(nUtilFrame::CriarFraControleND(Tipo, Form.get()));
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
        // compile in a function that returns a pointer.
        EXPECT_NE(Fra, nullptr);
        Fra->SetParent(Painel);
        Fra->SetAlign(alTop);
        TField* F = Fra->CriarField(Campo);
        F->SetFieldName(QStringLiteral("Campo"));
        F->SetDisplayLabel(QStringLiteral("Campo"));
        TStringList Linhas;
        // The semicolons become line ends, so "Nome=0;Codigo=1" turns into two name=value lines.
        // An item therefore cannot hold a semicolon itself.
        Linhas.SetText(QString(Lista).replace(u';', QLatin1String("\r\n")));
        Fra->FieldDefinicaoValido()->SetNomesValores(&Linhas);
        // Ajuste runs after the name, label and list are set and before Configurar, so it can
        // override them and its settings reach the control in the same pass.
        if (Ajuste) {
            Ajuste(F, Fra->FieldDefinicaoValido());
        }
        Fra->Configurar();
        return Fra;
    }

    std::unique_ptr<TFormAviso> Form;
    TScrollBox* Painel = nullptr;
};

// Compares the table of frame classes kind by kind, in its unbound column (ND) and its data-bound
// column (DB). A null cell is an expected result here, not a gap in the test: it states that the
// kind has no frame of that sort.
TEST_F(FraControleTest, TheTableGivesEachKindItsFrameAndEmptyCellsWhereNoneIsBuilt) {
    struct TCaso {
        TnTipoControle Tipo;
        const TMetaClass* ND;
    };
    const TMetaClass* Edit = TnFraCtrlNDEdit::StaticClass();
    const TMetaClass* CheckList = TnFraCtrlNDCheckListBox::StaticClass();
    // Several kinds share one class, such as ntcCheckListBox with ntcCheckListBoxScroll, or
    // ntcActEmail, ntcActBuscarCEP and ntcActBlob with the plain edit. The last four rows expect
    // null.
    for (const TCaso& C : {TCaso{ntcEdit, Edit}, TCaso{ntcComboBox, TnFraCtrlNDComboBox::StaticClass()},
                           TCaso{ntcCheckListBox, CheckList}, TCaso{ntcCheckListBoxScroll, CheckList},
                           TCaso{ntcLink, TnFraCtrlNDLink::StaticClass()},
                           TCaso{ntcLinkLookupComboBox, TnFraCtrlNDLink::StaticClass()},
                           TCaso{ntcLinkEdit, TnFraCtrlNDLinkEdit::StaticClass()}, TCaso{ntcActEmail, Edit},
                           TCaso{ntcActBuscarCEP, Edit}, TCaso{ntcActBlob, Edit},
                           TCaso{ntcMemo, TnFraCtrlNDMemo::StaticClass()},
                           TCaso{ntcCheckListBoxHorizontal, TnFraCtrlNDCheckListBoxHorizontal::StaticClass()},
                           TCaso{ntcCheckTreeView, TnFraCtrlNDCheckTreeView::StaticClass()},
                           TCaso{ntcCheckBox, TnFraCtrlNDCheckBox::StaticClass()},
                           TCaso{ntcRichEdit, TnFraCtrlNDRichEdit::StaticClass()},
                           TCaso{ntcDBRichEditJedi, TnFraCtrlNDRichEdit::StaticClass()},
                           TCaso{ntcHtml, TnFraCtrlNDHtml::StaticClass()},
                           TCaso{ntcGrid, TnFraCtrlNDGrid::StaticClass()},
                           TCaso{ntcScrollBox, TnFraCtrlNDScrollbox::StaticClass()},
                           TCaso{ntcHistorio, TnFraCtrlNDHistorio::StaticClass()},
                           TCaso{ntcMemoAnnotation, TnFraCtrlNDMemoAnnotation::StaticClass()},
                           TCaso{ntcFieldDet, nullptr},
                           TCaso{ntcActcxData, nullptr}, TCaso{ntcPowerParam, nullptr}, TCaso{ntcMultData, nullptr}}) {
        // The kind's number is printed on failure, since the class pointers alone would not tell
        // which row went wrong.
        EXPECT_EQ(nUtilFrame::ClassesFraControle(C.Tipo).ND, C.ND) << static_cast<int>(C.Tipo);
    }
    // The data-bound cells built so far; the others stay empty.
    const std::map<int, const TMetaClass*> DB = {{ntcEdit, TnFraCtrlDBEdit::StaticClass()},
                                                 {ntcActEmail, TnFraCtrlDBEditActEmail::StaticClass()},
                                                 {ntcActHomePage, TnFraCtrlDBEditActHomePage::StaticClass()},
                                                 {ntcActDataHora, TnFraCtrlDBEditActDataHora::StaticClass()},
                                                 {ntcActData, TnFraCtrlDBEditActData::StaticClass()},
                                                 {ntcActBlob, TnFraCtrlDBEditActBlob::StaticClass()},
                                                 {ntcComboBox, TnFraCtrlDBComboBox::StaticClass()},
                                                 {ntcMemo, TnFraCtrlDBMemo::StaticClass()},
                                                 {ntcCheckBox, TnFraCtrlDBCheckBox::StaticClass()},
                                                 {ntcListBoxOrdem, TnFraCtrlDBListBoxOrdem::StaticClass()},
                                                 {ntcCheckListBox, TnFraCtrlDBCheckListBox::StaticClass()},
                                                 {ntcCheckListBoxScroll, TnFraCtrlDBCheckListBox::StaticClass()},
                                                 {ntcCheckListBoxHorizontal, TnFraCtrlDBCheckListBoxHorizontal::StaticClass()},
                                                 {ntcRichEdit, TnFraCtrlRichEdit::StaticClass()},
                                                 {ntcDBRichEditJedi, TnFraCtrlDBRichEdit::StaticClass()},
                                                 {ntcDBRichEditEditor, TnFraCtrlDBRichEditEditor::StaticClass()},
                                                 {ntcHtml, TnFraCtrlDBHtml::StaticClass()},
                                                 {ntcMultData, TnFraCtrlDBMultData::StaticClass()},
                                                 {ntcGrid, TnFraCtrlDBGrid::StaticClass()},
                                                 {ntcImage, TnFraCtrlDBImage::StaticClass()},
                                                 {ntcHistorio, TnFraCtrlDBHistorio::StaticClass()},
                                                 {ntcMultDataJvInspector, TnFraCtrlDBMultDataJvInspector::StaticClass()},
                                                 {ntcFieldDet, TnFraFieldDet::StaticClass()},
                                                 {ntcMemoAnnotation, TnFraCtrlDBMemoAnnotation::StaticClass()},
                                                 {ntcLink, TnFraCtrlLink::StaticClass()},
                                                 {ntcLinkEdit, TnFraCtrlLinkEdit::StaticClass()},
                                                 {ntcLinkLookupComboBox, TnFraCtrlLinkLookupComboBox::StaticClass()},
                                                 {ntcLinkAnnotation, TnFraCtrlLinkAnnotation::StaticClass()}};
    // Every number from 0 up to ntcMemoAnnotation is tried, not just the keys of the map. A kind
    // absent from the map must give null, so filling a cell of the table without adding its line
    // above makes this loop fail. A kind numbered after ntcMemoAnnotation would not be visited.
    for (int T = 0; T <= static_cast<int>(ntcMemoAnnotation); ++T) {
        const auto It = DB.find(T);
        EXPECT_EQ(nUtilFrame::ClassesFraControle(static_cast<TnTipoControle>(T)).DB,
                  It != DB.end() ? It->second : nullptr)
            << T;
    }
    // The parameter screen still gets the edit frame for a kind without one.
    std::unique_ptr<TnFraControle> Fra(nUtilFrame::CriarFraControleND(ntcActcxData, nullptr));
    EXPECT_EQ(Fra->ClassType(), Edit);
}

// The combo keeps two texts for an item: the name it shows and the value it reads back. Written
// text may be either of them.
TEST_F(FraControleTest, AComboShowsTheNameAndReadsTheValue) {
    auto* Fra = Quadro<TnFraCtrlNDComboBox>(ntcComboBox, "Nome=0;Codigo=1");
    ASSERT_EQ(Fra->nComboBox->Items()->Count(), 2);
    struct TCaso {
        const char* Escrito;
        const char* Lido;
        const char* Mostrado;
    };
    // An editable style is needed for the last row below, whose "Outro" is no item of the list.
    // The style sits in the definition, so Configurar has to run again to bring it to the combo.
    Fra->FieldDefinicaoValido()->SetComboBoxStyle(csDropDown);
    Fra->Configurar();
    // "1" is matched as a value and shows "Codigo". "nome" is matched as a name whatever its case,
    // so it reads "0" and shows the item's own spelling, "Nome". "Outro" matches neither and stays
    // as written on both sides.
    for (const TCaso& C : {TCaso{"1", "1", "Codigo"}, TCaso{"nome", "0", "Nome"}, TCaso{"Outro", "Outro", "Outro"}}) {
        Fra->SetText(C.Escrito);
        EXPECT_EQ(S(Fra->Text()), C.Lido) << C.Escrito;
        EXPECT_EQ(S(Fra->nComboBox->Text()), C.Mostrado) << C.Escrito;
    }
    // Names without "=" and no comma anywhere: no values, the text is the name.
    auto* Cores = Quadro<TnFraCtrlNDComboBox>(ntcComboBox, "Azul;Verde");
    Cores->SetText("Verde");
    EXPECT_EQ(S(Cores->Text()), "Verde");
    EXPECT_EQ(Cores->Valores()->Count(), 0);
}

TEST_F(FraControleTest, ACheckListReadsTheCheckedValuesAndTakesNamesOrValues) {
    auto* Fra = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, "Ativo=A;Inativo=I;Bloqueado=B");
    // One value, one name and one unknown entry. "B" ticks Bloqueado, "Ativo" ticks the item whose
    // value is A, and "desconhecido" is dropped without an error. The result follows the order of
    // the items, not of the text, hence "A;B" although B was written first.
    Fra->SetText("B;Ativo;desconhecido");
    EXPECT_EQ(S(Fra->Text()), "A;B");
    EXPECT_FALSE(Fra->nCheckListBox->Checked(1));
    Fra->Clear();
    EXPECT_EQ(S(Fra->Text()), "");
}

TEST_F(FraControleTest, ADateFieldRefusesATextThatIsNoDateAndBlankClearsIt) {
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit, QString(), ftDate);
    Fra->SetText("01/02/2026");
    EXPECT_EQ(S(Fra->Text()), "01/02/2026");
    // A text shaped like a date but with day 32 and month 13 is refused just like plain letters; a
    // conversion error is raised in both cases.
    EXPECT_THROW(Fra->SetText("32/13/2026"), EConvertError);
    EXPECT_THROW(Fra->SetText("abc"), EConvertError);
    // A blank is the way to empty a date field, so it must not raise as other unreadable text
    // does. The result is trimmed before comparing because blanks left in the edit are acceptable.
    Fra->SetText(" ");
    EXPECT_EQ(S(Fra->Text().trimmed()), "");
}

TEST_F(FraControleTest, AnEditTakesMaskPasswordAndLengthFromItsFieldAndDefinition) {
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    // The mask and the size belong to the field, while the password character belongs to the
    // definition. None of them shows in the edit until Configurar runs.
    Fra->FieldValido()->SetEditMask("!99/99/0000;1;_");
    Fra->FieldValido()->SetSize(8);
    Fra->FieldDefinicaoValido()->SetPasswordChar(u'*');
    Fra->Configurar();
    EXPECT_EQ(S(Fra->nMaskEdit->EditMask()), "!99/99/0000;1;_");
    EXPECT_EQ(Fra->nMaskEdit->PasswordChar(), QChar(u'*'));
    EXPECT_EQ(Fra->nMaskEdit->MaxLength(), 8);
    // Multiple selection puts a list of keys into the edit, which may be longer than a single key,
    // so the field's size of 8 no longer limits it: MaxLength goes to 0, meaning no limit. The
    // mask is cleared as well before the list is written.
    Fra->FieldDefinicaoValido()->SetLinkLookupMultiSelecao(true);
    Fra->FieldValido()->SetEditMask(QString());
    Fra->Configurar();
    EXPECT_EQ(Fra->nMaskEdit->MaxLength(), 0);
    Fra->SetText("'1';'2'");
    EXPECT_EQ(S(Fra->nMaskEdit->Text()), "1;2") << "a list loses its quotes";
}

TEST_F(FraControleTest, ARequiredFieldHasABoldCaptionAndTheCaptionAsHint) {
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    EXPECT_FALSE(Fra->nLabel->Font()->Style().Contains(fsBold));
    // With no hint of its own in the definition, the control takes the caption; "Dica" replaces it
    // further down.
    EXPECT_EQ(S(Fra->Control()->Hint()), "Campo");
    Fra->FieldValido()->SetRequired(true);
    Fra->FieldDefinicaoValido()->SetHint("Dica");
    Fra->Configurar();
    EXPECT_TRUE(Fra->nLabel->Font()->Style().Contains(fsBold));
    EXPECT_EQ(S(Fra->Control()->Hint()), "Dica");
    // The label has become bold by now, so the measured width must cover the bold text. A smaller
    // figure would cut the caption once the frames are aligned by it.
    EXPECT_GE(Fra->nLabelMaxWidth(), Fra->nLabel->Width());
    EXPECT_TRUE(Fra->nLabel->Font()->Style().Contains(fsBold)) << "measuring keeps the style";
}

TEST_F(FraControleTest, AlignedLabelsEndInOneColumnWithTheirControlsAfterThem) {
    auto* Curto = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Longo = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Longo->FieldValido()->SetDisplayLabel("Um texto bem mais longo");
    Longo->Configurar();
    // The column is as wide as the widest label, and the same W goes to both frames; giving a
    // frame its own width would break the column.
    const Integer W = std::max(Curto->nLabelMaxWidth(), Longo->nLabelMaxWidth());
    for (TnFraControle* Fra : {static_cast<TnFraControle*>(Curto), static_cast<TnFraControle*>(Longo)}) {
        Fra->Alinhar(W);
        // Labels end at W + 4 and controls start at W + 8, a gap of 4. With W = 100, the label's
        // right edge is at 104 and the control's left at 108, however short the caption is.
        EXPECT_EQ(Fra->nLabel->Left() + Fra->nLabel->Width(), W + 4);
        EXPECT_EQ(Fra->Control()->Left(), W + 8);
    }
}

// Enabled is set on the frame but has to arrive at the inner edit, in both directions.
TEST_F(FraControleTest, DisablingAFrameDisablesItsInput) {
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Fra->SetEnabled(false);
    EXPECT_FALSE(Fra->nMaskEdit->Enabled());
    Fra->SetEnabled(true);
    EXPECT_TRUE(Fra->nMaskEdit->Enabled());
}

TEST_F(FraControleTest, AFrameWithoutFieldRaisesWithItsCaption) {
    // Constructed directly, without Quadro, so that CriarField is not called. Configurar needs a
    // field and raises when there is none; the caption in the message tells the user which frame
    // is meant.
    TnFraCtrlNDEdit Fra(nullptr);
    Fra.nLabel->SetCaption("Data");
    try {
        Fra.Configurar();
        FAIL() << "no field";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Quadro: Data\r\nfield é nil");
    }
}

TEST_F(FraControleTest, ASeparatorIsNamedAfterItsFieldAndStandsBeforeItsFrame) {
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Fra->SetTop(50);
    TField* F = Fra->FieldValido();
    // The component name and the field name are made different on purpose, since both go into the
    // separator's name. Spaces become underscores and accents are dropped: "Data de emissão" gives
    // "Data_de_emissao", followed by "_DataEmissao".
    F->SetName("DataEmissao");
    F->SetFieldName("Data de emissão");
    // This ties the field's definition to its frame. The separator receives just the field, and
    // finds through it the panel to sit in and the frame to stand before.
    Fra->FieldDefinicaoValido()->SetControl(Fra);
    auto* Sep = new TnFraGrupoSeparador(Form.get(), F, "Período");
    EXPECT_EQ(S(Sep->Name()), "nFraGrupo_Data_de_emissao_DataEmissao");
    Sep->Configurar();
    EXPECT_EQ(Sep->Parent(), Painel);
    EXPECT_EQ(S(Sep->nLabel->Caption()), "Período");
    // The separator was created after the frame, so creation order alone would put it below.
    EXPECT_LT(Sep->Top(), Fra->Top());
}

TEST_F(FraControleTest, AnAccordionGrowsByItsFramesAndForgetsThemOnClear) {
    auto* Um = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Dois = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Tres = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    // An odd height makes this frame's share recognisable in the sum below.
    Tres->SetHeight(97);
    auto* Box = new TnFraAccordion(Painel);
    Box->AddControle(Um, false);
    Box->AddControle(Dois, true);
    Box->AddControle(Tres, false);
    Box->AddControle(new TLabel(Form.get()), false);
    // The sum is 181. The first 18 is the box with nothing in it, the height Clear returns to; 24,
    // 24 and 97 are the three frames, with a further 18 on top. The label adds neither height nor
    // an entry, since it is not a field frame.
    EXPECT_EQ(Box->Height(), 18 + 24 + 24 + 18 + 97);
    EXPECT_EQ(Box->Controles().size(), 3u);
    EXPECT_EQ(Um->Parent(), Box);
    EXPECT_EQ(Box->Parent(), Painel);
    // Clear forgets the frames and shrinks the box, but does not move them to another parent or
    // free them.
    Box->Clear();
    EXPECT_EQ(Box->Height(), 18);
    EXPECT_TRUE(Box->Controles().empty());
    EXPECT_EQ(Um->Parent(), Box) << "the frames stay where they are";
}

TEST_F(FraControleTest, TheButtonShowsWithItsHandlerTouchesTheControlAndAltDownClicksIt) {
    Integer Cliques = 0;
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    EXPECT_FALSE(Fra->nBtnClique->Visible());
    EXPECT_FALSE(Fra->nBtnClique->TabStop());
    EXPECT_EQ(S(Fra->nBtnClique->Caption()), "...");
    // The handler is stored in the definition, so the button stays hidden until Configurar picks
    // it up.
    Fra->FieldDefinicaoValido()->OnButtonClick = [&](TObject*) { ++Cliques; };
    Fra->Configurar();
    // Alinhar does the placing: the button starts exactly where the control ends, with no gap.
    Fra->Alinhar(40);
    ASSERT_TRUE(Fra->nBtnClique->Visible());
    EXPECT_EQ(Fra->nBtnClique->Left(), Fra->Control()->Left() + Fra->Control()->Width());
    // The key handler is called directly, which avoids the need for a shown form and focus. Tecla
    // is assigned again before the second call because a handler may change the key it is given.
    Word Tecla = VK_DOWN;
    Fra->nMaskEdit->OnKeyDown(Fra->nMaskEdit, Tecla, TShiftState{ssAlt});
    Tecla = VK_DOWN;
    Fra->nMaskEdit->OnKeyDown(Fra->nMaskEdit, Tecla, TShiftState{});
    EXPECT_EQ(Cliques, 1) << "only Alt+Down";
    Fra->SetOnButtonClick({});
    EXPECT_TRUE(Fra->nBtnClique->Visible()) << "an empty handler leaves the button";

    // A narrow frame: the control gives way to the button.
    Fra->SetInicialWidth(5000);
    Fra->Alinhar(40);
    EXPECT_EQ(Fra->nBtnClique->Left() + Fra->nBtnClique->Width(), Fra->ClientWidth());
}

TEST_F(FraControleTest, ExtraComponentsFollowTheControlInTheOrderTheyCame) {
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Fra->SetOnButtonClick([](TObject*) {});
    auto* Um = new TnButton(Form.get());
    Um->SetParent(Fra);
    Um->SetWidth(30);
    auto* Dois = new TnButton(Form.get());
    Dois->SetParent(Fra);
    Dois->SetWidth(40);
    Fra->AddComponenteExtra("um", Um);
    Fra->AddComponenteExtra("dois", Dois);
    // Names are unique within a frame: a second "um" raises, even with a different component.
    EXPECT_THROW(Fra->AddComponenteExtra("um", Dois), Exception);
    Fra->Alinhar(40);
    const Integer FimBotao = Fra->nBtnClique->Left() + Fra->nBtnClique->Width();
    // A gap of 5 separates the button from the first extra; after that the extras touch. Um is 30
    // wide, so Dois starts at FimBotao + 35.
    EXPECT_EQ(Um->Left(), FimBotao + 5);
    EXPECT_EQ(Dois->Left(), Um->Left() + Um->Width());
    EXPECT_EQ(Fra->ComponenteExtra("dois"), Dois);
    EXPECT_EQ(Fra->ComponenteExtra("tres"), nullptr);

    // Removal works by name and touches the frame's list, not the component: Um keeps its parent.
    // AlinharOutros(5) then places the remaining extras again from the end of the button, with 5
    // as the leading gap, so Dois moves from FimBotao + 35 to FimBotao + 5.
    Fra->DeleteComponet("um");
    EXPECT_EQ(Fra->ComponenteExtra("um"), nullptr);
    Fra->AlinharOutros(5);
    EXPECT_EQ(Dois->Left(), FimBotao + 5) << "the one left takes the first place";
    EXPECT_EQ(Um->Parent(), Fra) << "forgetting frees nothing";
}

// The shown and the read text may differ: the display format affects what the edit shows, while
// Text() gives the value without it.
TEST_F(FraControleTest, AnEditShowsAndReadsValuesByTheFieldsTypeAndDateKind) {
    struct TCaso {
        const char* Nome;
        TFieldType Tipo;
        TnTipoData TipoData;
        const char* Formato;
        const char* Escrito;
        const char* Mostrado;
        const char* Lido;
    };
    // A dot groups thousands and a comma marks decimals, so "1234,5" shows as "1.234,50" but reads
    // "1234,5". A formula is worked out with the usual precedence, so 2+3*2 gives 8 and not 10.
    // 605 minutes are 10 hours and 5 minutes, shown as "010:05" and read as minutes again. An
    // unreadable integer empties the edit, where an unreadable date raises. Plain text keeps its
    // outer spaces.
    const TCaso Casos[] = {
        {"inteiro", ftInteger, ntdNenhum, "", "1.234", "1234", "1234"},
        {"inteiro inválido", ftInteger, ntdNenhum, "", "abc", "", ""},
        {"inteiro formatado", ftInteger, ntdNenhum, "#,##0", "1234", "1.234", "1234"},
        {"decimal formatado", ftFloat, ntdNenhum, "#,##0.00", "1234,5", "1.234,50", "1234,5"},
        {"fórmula", ftFloat, ntdNenhum, "", "2+3*2", "8", "8"},
        {"decimal vazio", ftFloat, ntdNenhum, "", "", "", ""},
        {"minutos", ftInteger, ntdMinutoParaHoras, "", "605", "010:05", "605"},
        {"data", ftDate, ntdNenhum, "", "1/2/2026", "01/02/2026", "01/02/2026"},
        {"data formatada", ftDate, ntdNenhum, "dd/mm/yy", "01/02/2026", "01/02/26", "01/02/2026"},
        {"hora", ftTime, ntdNenhum, "", "10:30", "10:30", "10:30"},
        {"texto", ftString, ntdNenhum, "", " livre ", " livre ", " livre "},
    };
    for (const TCaso& C : Casos) {
        // A new frame for each row keeps one row's text and format out of the next. Capturing C by
        // reference is fine because Ajuste runs before Quadro returns.
        auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit, QString(), C.Tipo, [&C](TField* F, TnFieldDefinicao* Def) {
            Def->SetTipoData(C.TipoData);
            // The display format belongs to the numeric and date field classes. The text row
            // matches neither cast and is left without one.
            if (auto* N = dynamic_cast<TNumericField*>(F)) {
                N->SetDisplayFormat(C.Formato);
            } else if (auto* D = dynamic_cast<TDateTimeField*>(F)) {
                D->SetDisplayFormat(C.Formato);
            }
        });
        Fra->SetText(C.Escrito);
        EXPECT_EQ(S(Fra->nMaskEdit->Text()), C.Mostrado) << C.Nome;
        EXPECT_EQ(S(Fra->Text()), C.Lido) << C.Nome;
    }
}

TEST_F(FraControleTest, AnEditsLengthComesFromTheTextSizeTheDefinitionOrTheDateKind) {
    struct TCaso {
        TFieldType Tipo;
        Integer Tamanho;
        Integer MaxLength;
        TnTipoData TipoData;
        Integer Esperado;
    };
    // For text the field's size counts unless the definition gives a length: 30 alone gives 30,
    // and 30 with 10 gives 10. For dates the kind decides by the characters it shows, such as 7
    // for "03/2019" or 10 for "01/02/2026". The decimal row stays at 0, no limit, although its
    // definition asks for 12.
    for (const TCaso& C : {TCaso{ftString, 30, 0, ntdNenhum, 30}, TCaso{ftString, 30, 10, ntdNenhum, 10},
                           TCaso{ftDate, 0, 0, ntdMesAno, 7}, TCaso{ftDate, 0, 0, ntdNenhum, 10},
                           TCaso{ftFloat, 0, 12, ntdNenhum, 0}, TCaso{ftDate, 0, 0, ntdDiaMes, 5},
                           TCaso{ftDate, 0, 0, ntdAno, 4}, TCaso{ftDate, 0, 0, ntdMinutoParaHoras, 7},
                           TCaso{ftDate, 0, 0, ntdMinutoPara2Horas, 6}, TCaso{ftDate, 0, 0, ntdMinutoParaHorasCent, 7},
                           TCaso{ftDate, 0, 0, ntdCodigoCFOP, 9}, TCaso{ftDate, 0, 0, ntdTempoHoraMin, 5},
                           TCaso{ftDate, 0, 0, ntdTempoHoraMinSeg, 8}, TCaso{ftDate, 0, 0, ntdSegundoParaHoras, 8}}) {
        auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit, QString(), C.Tipo, [&C](TField* F, TnFieldDefinicao* Def) {
            F->SetSize(C.Tamanho);
            Def->SetMaxLength(C.MaxLength);
            Def->SetTipoData(C.TipoData);
        });
        EXPECT_EQ(Fra->nMaskEdit->MaxLength(), C.Esperado) << C.Tamanho << " " << C.MaxLength;
    }
}

TEST_F(FraControleTest, LeavingAnEditWritesItsTextBackNormalisedThenCallsTheExitHandler) {
    QStringList Saidas;
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit, QString(), ftFloat, [&](TField*, TnFieldDefinicao* Def) {
        // The sender of OnExit is the inner edit, not the frame, which is why the cast to
        // TnMaskEdit holds.
        Def->OnExit = [&](TObject* Sender) { Saidas << static_cast<TnMaskEdit*>(Sender)->Text(); };
    });
    auto* Outro = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    // An input of a form that is not shown cannot take the focus, and without a change of focus
    // there is no leaving to test.
    Form->Show();
    Fra->nMaskEdit->SetFocus();
    // Written into the edit itself, as typing would, so that nothing is converted until the focus
    // leaves. 10/4 is then worked out and written back as "2,5".
    Fra->nMaskEdit->SetText("10/4");
    Outro->nMaskEdit->SetFocus();
    EXPECT_EQ(S(Fra->nMaskEdit->Text()), "2,5");
    EXPECT_EQ(S(Saidas.join(u',')), "2,5") << "the handler sees the edit, after the write-back";

    auto* Data = Quadro<TnFraCtrlNDEdit>(ntcEdit, QString(), ftDate);
    Data->nMaskEdit->SetFocus();
    Data->nMaskEdit->SetText("32/13/2026");
    // The error comes out of the call that focuses the other edit, since that is what makes the
    // date edit check its text. The move is given up and the bad text can be corrected.
    EXPECT_THROW(Outro->nMaskEdit->SetFocus(), EConvertError);
    EXPECT_TRUE(Data->nMaskEdit->Focused()) << "the user stays in the field";
}

TEST_F(FraControleTest, ACheckListNotifiesOnceForEachTextAndOnClear) {
    Integer Avisos = 0;
    auto* Fra = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, "Sim=1;Não=2");
    Fra->SetControlOnChange([&](TObject*) { ++Avisos; });
    // Two items are ticked by one text, yet one notice is expected. A notice per item would run
    // the listener while the list is half updated.
    Fra->SetText("1;2");
    EXPECT_EQ(Avisos, 1);
    Fra->Clear();
    EXPECT_EQ(Avisos, 2);
    EXPECT_EQ(S(Fra->Text()), "");
}

TEST_F(FraControleTest, ACheckListShowsAtMostFifteenRowsOfItsColumns) {
    struct TCaso {
        Integer Itens;
        Integer Colunas;
        Integer Linhas;
    };
    // Rows are the items divided by the columns, rounded up: 7 in 2 columns need 4. A column count
    // of 0 works as one column, so 30 items would need 30 rows and are cut to 15. 3 items in one
    // column need 3.
    for (const TCaso& C : {TCaso{7, 2, 4}, TCaso{30, 0, 15}, TCaso{3, 1, 3}}) {
        QStringList Nomes;
        for (Integer I = 0; I < C.Itens; ++I) {
            Nomes << QStringLiteral("Item %1=%1").arg(I);
        }
        auto* Fra = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, Nomes.join(u';'));
        // The columns are set on the list after Configurar, so Alinhar has to run to work the size
        // out again.
        Fra->nCheckListBox->SetColumns(C.Colunas);
        Fra->Alinhar(40);
        EXPECT_EQ(Fra->nCheckListBox->ItemHeight(), 13);  // 7 items in 2 columns: 61; 30 in one: 204
        // Each row takes the item height, and 9 more go to the whole list. The frame's client
        // height follows the list, so the next frame below moves with it.
        const Integer Altura = Fra->nCheckListBox->ItemHeight() * C.Linhas + 9;
        EXPECT_EQ(Fra->nCheckListBox->Height(), Altura) << C.Itens;
        EXPECT_EQ(Fra->ClientHeight(), Altura) << C.Itens;
    }
    auto* Um = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, "A=1");
    Um->Alinhar(40);
    auto* Dois = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, "A=1");
    Dois->nCheckListBox->SetColumns(2);
    Dois->Alinhar(40);
    // With the same single item, doubling the columns must double the width, whatever the font.
    EXPECT_EQ(Dois->InicialWidth(), 2 * Um->InicialWidth()) << "each column as wide as the widest item";
    auto* Vazio = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox);
    Vazio->Alinhar(40);
    // The empty list has a height of its own: 21, where the formula above would give 22 for one
    // row.
    EXPECT_EQ(Vazio->nCheckListBox->Height(), 21) << "no items: one line";
}

TEST_F(FraControleTest, TheFormsTabNoticeRunsTheExpressionsOfTheFrameWithTheFocus) {
    QStringList Expressoes;
    auto* Um = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Dois = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    for (TnFraControle* Fra : {static_cast<TnFraControle*>(Um), static_cast<TnFraControle*>(Dois)}) {
        // The sender here is the frame, which is how the two are told apart. Um is captured as a
        // pointer and just compared, not followed.
        Fra->FieldDefinicaoValido()->OnChangeExpressions = [&Expressoes, Um](TObject* Sender) {
            Expressoes << (Sender == Um ? "um" : "dois");
        };
    }
    // The frames put themselves on the form's list of observers without any call from the test.
    EXPECT_EQ(Form->Observadores.size(), 2u);
    Form->Show();
    Dois->nMaskEdit->SetFocus();  // entering runs the expressions once
    Expressoes.clear();
    // Both frames are told, but the one without the focus must stay quiet, so "um" does not
    // appear.
    Form->NotificarObservadores();
    EXPECT_EQ(S(Expressoes.join(u',')), "dois");
    // The frame has to take itself off the list when it is destroyed; otherwise the form's next
    // notice would go to a deleted object.
    delete Um;
    EXPECT_EQ(Form->Observadores.size(), 1u) << "a frame that goes leaves the list";
}

TEST_F(FraControleTest, EnterMovesOnWithoutRunningTheNextFramesExpressionsTwice) {
    QStringList Expressoes;
    auto* Um = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Dois = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Um->FieldDefinicaoValido()->OnChangeExpressions = [&](TObject*) { Expressoes << "um"; };
    Dois->FieldDefinicaoValido()->OnChangeExpressions = [&](TObject*) { Expressoes << "dois"; };
    Form->Show();
    Um->nMaskEdit->SetFocus();
    Expressoes.clear();
    // Character 13 is the carriage return that Enter sends. It lives in a variable because the key
    // handler takes it by reference.
    QChar Enter(13);
    // The key runs Um's expressions and moves the focus in one step. Entering Dois would normally
    // run its own too, but that is held back for this move.
    Um->nMaskEdit->OnKeyPress(Um->nMaskEdit, Enter);
    EXPECT_TRUE(Dois->nMaskEdit->Focused());
    EXPECT_EQ(S(Expressoes.join(u',')), "um") << "the frame left runs them, the one entered not";
    // The second "um" comes from entering Um again. Leaving Dois adds nothing, so the suppression
    // neither lasts beyond the one move nor catches up later.
    Um->nMaskEdit->SetFocus();
    EXPECT_EQ(S(Expressoes.join(u',')), "um,um") << "entering by other means runs them";
}

TEST_F(FraControleTest, ABalloonShowingIsHiddenOnLeavingAndRenewedOnAComboChoice) {
    auto* Combo = Quadro<TnFraCtrlNDComboBox>(ntcComboBox, "A=1;B=2");
    auto* Outro = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Form->Show();
    Combo->nComboBox->SetFocus();
    // The handler is called directly in place of a choice from the list. As long as no balloon is
    // marked active, neither a hide nor a show is asked for.
    Combo->nComboBox->OnClick(Combo->nComboBox);
    EXPECT_TRUE(Form->Balloon.isEmpty()) << "no balloon showing";
    // Marks a balloon as showing. From here a choice hides the old one and then shows it again, in
    // that order, while leaving the combo just hides it.
    Combo->SetBalloonCtrlAtivo(true);
    Combo->nComboBox->OnClick(Combo->nComboBox);
    EXPECT_EQ(S(Form->Balloon.join(u',')), "ocultar,exibir");
    Form->Balloon.clear();
    Outro->nMaskEdit->SetFocus();
    EXPECT_EQ(S(Form->Balloon.join(u',')), "ocultar");
}

TEST_F(FraControleTest, EnteringAFrameOfARecordBeingEditedFillsItFromTheValueExpression) {
    TnClientDataSetMem Dados(nullptr);
    Dados.FieldDefs()->Add("CODIGO", ftInteger, 0);
    Dados.FieldDefs()->Add("NOME", ftString, 20);
    Dados.CreateDataSet();
    // Insert puts the dataset into an editing state, which the frame requires before it fills a
    // field on entry.
    Dados.Insert();
    Dados.FieldByName("CODIGO")->SetAsInteger(7);
    TField* Nome = Dados.FieldByName("NOME");
    // Built by hand because Quadro would create a new field, and this test needs the frame to
    // adopt one that belongs to the dataset.
    auto* Fra = dynamic_cast<TnFraCtrlNDEdit*>(nUtilFrame::CriarFraControleND(ntcEdit, Form.get()));
    Fra->SetParent(Painel);
    Fra->SetarField(Nome);
    TnExpressoesField* Exp = Fra->FieldDefinicaoValido()->Expressoes();
    // The expression names another field of the same record, so entering writes CODIGO's 7 into
    // the empty NOME as the text "7".
    Exp->SetExpressaoValue("CODIGO");
    auto* Outro = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Form->Show();
    Fra->nMaskEdit->SetFocus();
    EXPECT_EQ(S(Nome->AsString()), "7");
    Nome->SetAsString("x");
    // The focus has to go elsewhere first; setting it where it already is would not count as
    // entering.
    Outro->nMaskEdit->SetFocus();
    Fra->nMaskEdit->SetFocus();
    EXPECT_EQ(S(Nome->AsString()), "x") << "a value stays";
    Exp->SetForcarValor(true);
    Outro->nMaskEdit->SetFocus();
    Fra->nMaskEdit->SetFocus();
    EXPECT_EQ(S(Nome->AsString()), "7") << "unless forced";
    // The frame goes before the dataset, which is a local and would otherwise end while the form
    // still held a frame using its field. The check that follows also shows that SetarField does
    // not hand over ownership.
    delete Fra;
    EXPECT_EQ(Dados.FieldByName("NOME"), Nome) << "an adopted field is not freed";
}

TEST_F(FraControleTest, ASeparatorsShortcutFocusesTheGroupsFirstEnabledInput) {
    auto* Um = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Dois = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    // The separator finds the frame through its field's definition, so this link must exist before
    // Configurar.
    Um->FieldDefinicaoValido()->SetControl(Um);
    Um->SetEnabled(false);
    Form->Show();
    // The last two arguments are the shortcut letter and the position: false stands before the
    // field's frame, true below it.
    auto* Sep = new TnFraGrupoSeparador(Form.get(), Um->FieldValido(), "Dados", "D", false);
    Sep->Configurar();
    // The letter is appended with "&" so that it works as an accelerator. The target is the first
    // enabled input at or after the separator's own field; Um is disabled, so Dois gets it.
    EXPECT_EQ(S(Sep->nLabel->Caption()), "Dados ( &D )");
    EXPECT_EQ(Sep->FocusControl(), Dois->Control()) << "past the disabled frame";
    EXPECT_TRUE(Form->DialogChar(u'D'));
    EXPECT_TRUE(Dois->nMaskEdit->Focused());

    // The caption already marks an accelerator of its own, so the "X" passed here is not appended.
    auto* Proprio = new TnFraGrupoSeparador(Form.get(), Dois->FieldValido(), "&Outros", "X", true);
    Dois->FieldDefinicaoValido()->SetControl(Dois);
    Proprio->Configurar();
    EXPECT_EQ(S(Proprio->nLabel->Caption()), "&Outros") << "a caption's own accelerator wins";
    // The search starts at the separator's own field even when the separator stands below it, so
    // Dois is still the target.
    EXPECT_EQ(Proprio->FocusControl(), Dois->Control());
    EXPECT_GT(Proprio->Top(), Dois->Top()) << "below its field";

    // Both frames are disabled now, so the search comes to the end with nothing to focus and the
    // answer is null.
    Dois->SetEnabled(false);
    auto* Ultimo = new TnFraGrupoSeparador(Form.get(), Dois->FieldValido(), "Fim", "F", false);
    Ultimo->Configurar();
    EXPECT_EQ(Ultimo->FocusControl(), nullptr) << "never back to an earlier input";
    // Without a shortcut letter no input is looked for, and the caption stays as given.
    auto* Sem = new TnFraGrupoSeparador(Form.get(), Um->FieldValido(), "Sem atalho");
    Sem->Configurar();
    EXPECT_EQ(Sem->FocusControl(), nullptr);
    EXPECT_EQ(S(Sem->nLabel->Caption()), "Sem atalho");
}

TEST_F(FraControleTest, CollapsingAnAccordionDisablesItsFramesAndExpandingBringsThemBack) {
    auto* Um = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Dois = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Box = new TnFraAccordion(Painel);
    // The closing words tell the user what a click will do. Collapsing swaps "Recolher" for
    // "Expandir", and the rest of the caption is kept.
    Box->SetCaption("Geral (Clique para Recolher)");
    Box->AddControle(Um, false);
    Box->AddControle(Dois, false);
    // Taken before collapsing, so that the expanded height can be compared without working it out
    // again.
    const Integer Altura = Box->Height();
    // Collapsing leaves the 18 of the caption and disables the frames down to their inner edits,
    // so hidden inputs cannot take the focus. Expanding has to undo all of it, including the order
    // of the frames.
    Box->SetCollapsed(true);
    EXPECT_EQ(S(Box->Caption()), "Geral (Clique para Expandir)");
    EXPECT_FALSE(Um->Enabled());
    EXPECT_FALSE(Dois->nMaskEdit->Enabled());
    EXPECT_EQ(Box->Height(), 18);
    Box->SetCollapsed(false);
    EXPECT_EQ(S(Box->Caption()), "Geral (Clique para Recolher)");
    EXPECT_TRUE(Um->Enabled());
    EXPECT_TRUE(Dois->nMaskEdit->Enabled());
    EXPECT_EQ(Box->Height(), Altura);
    EXPECT_LT(Um->Top(), Dois->Top()) << "in the order they came";

    // A click on the caption toggles; one below it does not.
    Form->Show();
    auto Clique = [Box](Integer Y) {
        const QPoint Ponto(20, Y);
        for (const QEvent::Type Tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // The event lists the buttons still held down, as Qt does: the left one on press and
            // none on release. The frame gets both at the same point, as in a real click.
            QMouseEvent Evento(Tipo, Ponto, Box->Widget()->mapToGlobal(Ponto), Qt::LeftButton,
                               Tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(Box->Widget(), &Evento);
        }
    };
    Clique(5);
    EXPECT_TRUE(Box->Collapsed());
    Clique(5);
    EXPECT_FALSE(Box->Collapsed());
    // Two pixels above the bottom of the expanded box is well below the caption of 18, so the box
    // stays as it is.
    Clique(Box->Height() - 2);
    EXPECT_FALSE(Box->Collapsed());
}

TEST_F(FraControleTest, AnEditTakesAlignmentFromTheFieldAndCaseFromTheDefinition) {
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit, QString(), ftString, [](TField* F, TnFieldDefinicao* Def) {
        F->SetAlignment(taRightJustify);
        Def->SetCharCase(ecUpperCase);
    });
    EXPECT_EQ(Fra->nMaskEdit->Alignment(), taRightJustify);
    Fra->SetText("abc");
    EXPECT_EQ(S(Fra->nMaskEdit->Text()), "ABC");
    Form->Show();
    Fra->nMaskEdit->SetFocus();
    // Typing takes another way in than SetText: the key goes to the inner QLineEdit. The
    // lower-case "d" must still arrive as "D", so the case rule has to work on both paths.
    QKeyEvent Tecla(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
    QApplication::sendEvent(Fra->nMaskEdit->LineEdit(), &Tecla);
    EXPECT_EQ(S(Fra->nMaskEdit->Text()), "ABCD");
}

// The combo's edited text takes the definition's case too, typed or written; its items keep theirs.
TEST_F(FraControleTest, AnEditableComboTakesItsCaseFromTheDefinition) {
    auto* Fra = Quadro<TnFraCtrlNDComboBox>(ntcComboBox, "Livre;Solto", ftString, [](TField*, TnFieldDefinicao* Def) {
        Def->SetCharCase(ecUpperCase);
        Def->SetComboBoxStyle(csDropDown);
    });
    EXPECT_EQ(Fra->nComboBox->CharCase(), ecUpperCase);
    Fra->nComboBox->SetText("abc");
    EXPECT_EQ(S(Fra->nComboBox->Text()), "ABC");
    EXPECT_EQ(S(Fra->nComboBox->Items()->Strings(0)), "Livre");
    Form->Show();
    Fra->nComboBox->SetFocus();
    // The inner line edit exists just when the combo is editable; with a fixed list QComboBox
    // returns null here. That is why csDropDown is set above and the pointer is checked before
    // use.
    auto* Edicao = qobject_cast<QComboBox*>(Fra->nComboBox->Widget())->lineEdit();
    ASSERT_NE(Edicao, nullptr);
    // Puts the cursor behind "ABC" and drops any selection made on entering, so the typed letter
    // is added and does not replace the text.
    Edicao->setCursorPosition(3);
    QKeyEvent Tecla(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
    QApplication::sendEvent(Edicao, &Tecla);
    EXPECT_EQ(S(Fra->nComboBox->Text()), "ABCD");
}

TEST_F(FraControleTest, AnEditsTextTableCoversPartialDatesFormatsAndUnreadableNumbers) {
    // A fixed reference date makes partial dates independent of the day the test runs. The setting
    // is shared beyond this test, so it is reset at the end.
    nTipos::SetDataReferencia(rtl::EncodeDate(2019, 3, 15));
    struct TCaso {
        const char* Nome;
        TFieldType Tipo;
        TnTipoData TipoData;
        const char* Formato;
        const char* Antes;
        const char* Escrito;
        const char* Mostrado;
    };
    // Two kinds of unreadable decimal behave differently: "1,2,3" leaves the earlier 7 in place,
    // while "abc" empties the edit. The month rows show that a display format can give "mar/2019"
    // from a full date, and that the month-year kind pads "3/2019" to "03/2019".
    const TCaso Casos[] = {
        {"mês e ano", ftDate, ntdNenhum, "mmm/yyyy", "", "01/03/2019", "mar/2019"},
        {"decimal ilegível", ftFloat, ntdNenhum, "", "7", "1,2,3", "7"},
        {"decimal de letras", ftFloat, ntdNenhum, "", "7", "abc", ""},
        {"mês-ano", ftDate, ntdMesAno, "", "", "3/2019", "03/2019"},
    };
    for (const TCaso& C : Casos) {
        auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit, QString(), C.Tipo, [&C](TField* F, TnFieldDefinicao* Def) {
            Def->SetTipoData(C.TipoData);
            if (auto* D = dynamic_cast<TDateTimeField*>(F)) {
                D->SetDisplayFormat(C.Formato);
            }
        });
        // The earlier text goes straight into the edit, past the frame's conversion, so it is
        // there whatever the row's type makes of it.
        Fra->nMaskEdit->SetText(C.Antes);
        Fra->SetText(C.Escrito);
        EXPECT_EQ(S(Fra->nMaskEdit->Text()), C.Mostrado) << C.Nome;
        delete Fra;
    }
    // A masked number reads without the mask.
    auto* Mascara = Quadro<TnFraCtrlNDEdit>(ntcEdit, QString(), ftInteger, [](TField* F, TnFieldDefinicao*) {
        F->SetEditMask("99.999;0;_");
    });
    // The mask puts a dot after the second digit for display, but the frame must read "12345",
    // since the dot is not part of the number.
    Mascara->nMaskEdit->SetText("12345");
    EXPECT_EQ(S(Mascara->Text()), "12345");

    // A day typed alone is that day of the reference month once the edit is left.
    auto* Data = Quadro<TnFraCtrlNDEdit>(ntcEdit, QString(), ftDate);
    auto* Outro = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Form->Show();
    Data->nMaskEdit->SetFocus();
    // A key press and not SetText, because the day is completed only when a typed text is left.
    // With March 2019 as the reference month, "5" becomes "05/03/2019".
    QKeyEvent Tecla(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QApplication::sendEvent(Data->nMaskEdit->LineEdit(), &Tecla);
    Outro->nMaskEdit->SetFocus();
    EXPECT_EQ(S(Data->nMaskEdit->Text()), "05/03/2019");
    nTipos::ResetDataReferencia();
}

TEST_F(FraControleTest, LeavingAnInvalidTimeKeepsTheFocusAndSkipsTheExitHandler) {
    int Saidas = 0;
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit, QString(), ftInteger, [&](TField*, TnFieldDefinicao* Def) {
        Def->SetTipoData(ntdTempoHoraMin);
        Def->OnExit = [&](TObject*) { ++Saidas; };
    });
    auto* Outro = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Form->Show();
    Fra->nMaskEdit->SetFocus();
    // 60 is one past the last minute, so the text has the right shape but is no time.
    Fra->nMaskEdit->SetText("8:60");
    // A try block in place of EXPECT_THROW, since the wording shown to the user is checked as well
    // as the error.
    try {
        Outro->nMaskEdit->SetFocus();
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Hora inválida");
    }
    EXPECT_TRUE(Fra->nMaskEdit->Focused());
    // The text is checked before OnExit runs, so the handler never sees an invalid time.
    EXPECT_EQ(Saidas, 0);
}

TEST_F(FraControleTest, SetTextGoesThroughOnSetTextUnlessTheFrameIsEditing) {
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Fra->SetText("antes");
    QStringList Vistos;
    // With a handler set, storing the text is the handler's job. This one just records it, so the
    // frame keeps "antes".
    Fra->OnSetText = [&](TnFraCtrlND*, QString& Texto) { Vistos << Texto; };
    Fra->SetAsString("x");
    EXPECT_EQ(S(Fra->Text()), "antes") << "the handler did not store it";
    EXPECT_EQ(S(Vistos.join(u',')), "x");
    Fra->OnSetText = [](TnFraCtrlND* Sender, QString& Texto) {
        // The handler stores by calling SetText while it is itself running. That inner call has to
        // write the text and not come back to the handler, or the two would call each other
        // without end.
        static_cast<TnFraControle*>(Sender)->SetText(Texto.toUpper());
    };
    Fra->SetAsString("y");
    EXPECT_EQ(S(Fra->Text()), "Y");
    // While the frame counts as editing, SetText goes past the handler. The lower-case "z" proves
    // it, as the handler would have stored "Z".
    Fra->SetEmEditText(true);
    Fra->SetText("z");
    EXPECT_EQ(S(Fra->Text()), "z");
}

TEST_F(FraControleTest, AMemoFrameTakesItsLengthKeepsEnterWhenItWantsReturnsAndFillsTheFrame) {
    auto* Fra = Quadro<TnFraCtrlNDMemo>(ntcMemo, QString(), ftString,
                                        [](TField*, TnFieldDefinicao* Def) { Def->SetMaxLength(3); });
    auto* Depois = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    EXPECT_EQ(Fra->Height(), 105);
    EXPECT_EQ(Fra->nMemo->MaxLength(), 3);
    Form->Show();
    // The text of the event is what gets inserted, so the same key code can serve for different
    // letters. The events go to the inner QPlainTextEdit, as real typing would.
    auto Digitar = [&](int Tecla, const QString& Texto) {
        QKeyEvent E(QEvent::KeyPress, Tecla, Qt::NoModifier, Texto);
        QApplication::sendEvent(Fra->nMemo->PlainTextEdit(), &E);
    };
    Fra->nMemo->SetFocus();
    for (const char* C : {"a", "b", "c", "d"}) {
        Digitar(Qt::Key_A, C);
    }
    // The fourth letter is refused by the limit of 3 that came from the definition.
    EXPECT_EQ(S(Fra->Text()), "abc");
    Fra->Clear();
    // With returns wanted, Enter belongs to the memo: the "\r" of the key is stored as "\n" and
    // the focus stays. Without them the same key leaves the text alone and goes to the next frame.
    Fra->nMemo->SetWantReturns(true);
    Digitar(Qt::Key_A, "a");
    Digitar(Qt::Key_Return, "\r");
    EXPECT_TRUE(Fra->nMemo->Focused());
    EXPECT_EQ(S(Fra->Text()), "a\n");
    Fra->nMemo->SetWantReturns(false);
    Digitar(Qt::Key_Return, "\r");
    EXPECT_TRUE(Depois->nMaskEdit->Focused()) << "Enter moves on";

    // A frame aligned to the top takes its width from the panel, so the alignment is removed
    // before a width is set by hand.
    Fra->SetAlign(alNone);
    Fra->SetWidth(400);
    // The memo ends one pixel before the frame's right edge, 399 of 400.
    EXPECT_EQ(Fra->nMemo->Left() + Fra->nMemo->Width(), 399);
    Fra->SetOnButtonClick([](TObject*) {});
    Fra->nBtnClique->SetVisible(true);
    // The width has to change for the layout to run again, hence 401. The button now takes the
    // place at the edge, ending at 400, and the memo gives up that much room.
    Fra->SetWidth(401);
    EXPECT_EQ(Fra->nBtnClique->Left(), Fra->nMemo->Left() + Fra->nMemo->Width());
    EXPECT_EQ(Fra->nBtnClique->Left() + Fra->nBtnClique->Width(), 400);
}

TEST_F(FraControleTest, AComboKeepsAValuePerItemShowsNamesAndSizesToItsWidestItem) {
    auto* Fra = Quadro<TnFraCtrlNDComboBox>(ntcComboBox, "Sim=S;Não=N");
    Fra->SetText("N");
    EXPECT_EQ(S(Fra->DisplayText()), "Não");
    // Lines with and without values: each item answers its own.
    auto* Misto = Quadro<TnFraCtrlNDComboBox>(ntcComboBox, "Livre;Um=1;Solto;Dois=2");
    for (const auto& [Escrito, Lido] : {std::pair{"Livre", "Livre"}, std::pair{"1", "1"}, std::pair{"Solto", "Solto"},
                                         std::pair{"dois", "2"}}) {
        Misto->SetText(Escrito);
        EXPECT_EQ(S(Misto->Text()), Lido) << Escrito;
    }
    // Four values for four items: as soon as one line has "=", the lines without it get their own
    // text as value. This keeps values and items in step by index.
    EXPECT_EQ(Misto->Valores()->Count(), 4);
    // A line without "=" in a list holding "," is its own value.
    auto* Virgula = Quadro<TnFraCtrlNDComboBox>(ntcComboBox, "a,b;Outro=9");
    Virgula->SetText("a,b");
    EXPECT_EQ(S(Virgula->Text()), "a,b");

    Fra->Alinhar(10);
    // Kept before the long item is added, so that the growth is checked without assuming a font.
    const Integer Largura = Fra->nComboBox->Width();
    // The value comes first and the name second, the reverse of the "name=value" lines.
    Fra->AddValorNomes("L", "Um nome de item bem mais largo que os outros");
    Fra->Alinhar(10);
    EXPECT_GT(Fra->nComboBox->Width(), Largura);
    auto* Vazio = Quadro<TnFraCtrlNDComboBox>(ntcComboBox, "");
    Vazio->Alinhar(10);
    EXPECT_EQ(Vazio->nComboBox->Width(), 45) << "at least 20 + 25";
    // Selecting text needs an editable combo, and Fra was built with the default style, so it is
    // changed and configured again.
    Fra->FieldDefinicaoValido()->SetComboBoxStyle(csDropDown);
    Fra->Configurar();
    Fra->SetText("Sim");
    Fra->SelectAll();
    auto* Edicao = qobject_cast<QComboBox*>(Fra->nComboBox->Widget())->lineEdit();
    ASSERT_NE(Edicao, nullptr);
    EXPECT_EQ(S(Edicao->selectedText()), "Sim");
    // A combo is made read-only by disabling it, so the state is visible in Enabled as well as in
    // ReadOnly.
    Fra->SetReadOnly(true);
    EXPECT_FALSE(Fra->nComboBox->Enabled());
    EXPECT_TRUE(Fra->ReadOnly());
}

}  // namespace
