// Unbound field frames: text of each kind, the frame's layout by its label, the separator's name
// and the accordion's growth.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"

namespace {

std::string S(const QString& Text) {
    return Text.toStdString();
}

class FraControleTest : public ::testing::Test {
protected:
    void SetUp() override {
        nData::Inicializar();
        Form = std::make_unique<TForm>(nullptr);
        Painel = new TScrollBox(Form.get());
        Painel->SetParent(Form.get());
        Painel->SetBounds(0, 0, 600, 400);
    }

    // A frame of the kind in the panel, its field named and labelled, its list given as "a;b".
    template <class T>
    T* Quadro(TnTipoControle Tipo, const QString& Lista = QString(), TFieldType Campo = ftString) {
        auto* Fra = dynamic_cast<T*>(nUtilFrame::CriarFraControleND(Tipo, Form.get()));
        EXPECT_NE(Fra, nullptr);
        Fra->SetParent(Painel);
        TField* F = Fra->CriarField(Campo);
        F->SetFieldName(QStringLiteral("Campo"));
        F->SetDisplayLabel(QStringLiteral("Campo"));
        TStringList Linhas;
        Linhas.SetText(QString(Lista).replace(u';', QLatin1String("\r\n")));
        Fra->FieldDefinicaoValido()->SetNomesValores(&Linhas);
        Fra->Configurar();
        return Fra;
    }

    std::unique_ptr<TForm> Form;
    TScrollBox* Painel = nullptr;
};

TEST_F(FraControleTest, TheTableGivesEachKindItsFrameAndTheEditFrameToKindsWithoutOne) {
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcEdit).ND, TnFraCtrlNDEdit::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcComboBox).ND, TnFraCtrlNDComboBox::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcCheckListBox).ND, TnFraCtrlNDCheckListBox::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcMemo).ND, TnFraCtrlNDEdit::StaticClass());
    EXPECT_EQ(nUtilFrame::ClassesFraControle(ntcLink).ND, TnFraCtrlNDEdit::StaticClass());
}

TEST_F(FraControleTest, AComboShowsTheNameAndReadsTheValue) {
    auto* Fra = Quadro<TnFraCtrlNDComboBox>(ntcComboBox, "Nome=0;Codigo=1");
    ASSERT_EQ(Fra->nComboBox->Items()->Count(), 2);
    struct TCaso {
        const char* Escrito;
        const char* Lido;
        const char* Mostrado;
    };
    Fra->FieldDefinicaoValido()->SetComboBoxStyle(csDropDown);
    Fra->Configurar();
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
    EXPECT_THROW(Fra->SetText("32/13/2026"), EConvertError);
    EXPECT_THROW(Fra->SetText("abc"), EConvertError);
    Fra->SetText(" ");
    EXPECT_EQ(S(Fra->Text().trimmed()), "");
}

TEST_F(FraControleTest, AnEditTakesMaskPasswordAndLengthFromItsFieldAndDefinition) {
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Fra->FieldValido()->SetEditMask("!99/99/0000;1;_");
    Fra->FieldValido()->SetSize(8);
    Fra->FieldDefinicaoValido()->SetPasswordChar(u'*');
    Fra->Configurar();
    EXPECT_EQ(S(Fra->nMaskEdit->EditMask()), "!99/99/0000;1;_");
    EXPECT_EQ(Fra->nMaskEdit->PasswordChar(), QChar(u'*'));
    EXPECT_EQ(Fra->nMaskEdit->MaxLength(), 8);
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
    EXPECT_EQ(S(Fra->Control()->Hint()), "Campo");
    Fra->FieldValido()->SetRequired(true);
    Fra->FieldDefinicaoValido()->SetHint("Dica");
    Fra->Configurar();
    EXPECT_TRUE(Fra->nLabel->Font()->Style().Contains(fsBold));
    EXPECT_EQ(S(Fra->Control()->Hint()), "Dica");
    EXPECT_GE(Fra->nLabelMaxWidth(), Fra->nLabel->Width());
    EXPECT_TRUE(Fra->nLabel->Font()->Style().Contains(fsBold)) << "measuring keeps the style";
}

TEST_F(FraControleTest, AlignedLabelsEndInOneColumnWithTheirControlsAfterThem) {
    auto* Curto = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Longo = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Longo->FieldValido()->SetDisplayLabel("Um texto bem mais longo");
    Longo->Configurar();
    const Integer W = std::max(Curto->nLabelMaxWidth(), Longo->nLabelMaxWidth());
    for (TnFraControle* Fra : {static_cast<TnFraControle*>(Curto), static_cast<TnFraControle*>(Longo)}) {
        Fra->Alinhar(W);
        EXPECT_EQ(Fra->nLabel->Left() + Fra->nLabel->Width(), W + 4);
        EXPECT_EQ(Fra->Control()->Left(), W + 8);
    }
}

TEST_F(FraControleTest, DisablingAFrameDisablesItsInput) {
    auto* Fra = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Fra->SetEnabled(false);
    EXPECT_FALSE(Fra->nMaskEdit->Enabled());
    Fra->SetEnabled(true);
    EXPECT_TRUE(Fra->nMaskEdit->Enabled());
}

TEST_F(FraControleTest, AFrameWithoutFieldRaisesWithItsCaption) {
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
    F->SetName("DataEmissao");
    F->SetFieldName("Data de emissão");
    Fra->FieldDefinicaoValido()->SetControl(Fra);
    auto* Sep = new TnFraGrupoSeparador(Form.get(), F, "Período");
    EXPECT_EQ(S(Sep->Name()), "nFraGrupo_Data_de_emissao_DataEmissao");
    Sep->Configurar();
    EXPECT_EQ(Sep->Parent(), Painel);
    EXPECT_EQ(S(Sep->nLabel->Caption()), "Período");
    EXPECT_LT(Sep->Top(), Fra->Top());
}

TEST_F(FraControleTest, AnAccordionGrowsByItsFramesAndForgetsThemOnClear) {
    auto* Um = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Dois = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    auto* Tres = Quadro<TnFraCtrlNDEdit>(ntcEdit);
    Tres->SetHeight(97);
    auto* Box = new TnFraAccordion(Painel);
    Box->AddControle(Um, false);
    Box->AddControle(Dois, true);
    Box->AddControle(Tres, false);
    Box->AddControle(new TLabel(Form.get()), false);
    EXPECT_EQ(Box->Height(), 18 + 24 + 24 + 18 + 97);
    EXPECT_EQ(Box->Controles().size(), 3u);
    EXPECT_EQ(Um->Parent(), Box);
    EXPECT_EQ(Box->Parent(), Painel);
    Box->Clear();
    EXPECT_EQ(Box->Height(), 18);
    EXPECT_TRUE(Box->Controles().empty());
    EXPECT_EQ(Um->Parent(), Box) << "the frames stay where they are";
}

}  // namespace
