// The scroll-box record form over CLIENTE on embedded Firebird: one frame per visible field,
// top to bottom; a memo frame taking the box's free height on resize; a second Configurar
// keeping the frames it made; the box's name and value lists; an embedded form's shortcuts.
#include <gtest/gtest.h>

#include <memory>

#include "data/datasets/nClientDataSet_U.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFramesInicializacao.h"
#include "tests/forms/CadastroBanco.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"
#include "platform/widgets/ActnList.h"
#include "ui/nCoolBar_U.h"
#include "ui/nActionList_U.h"
#include "ui/nScrollBox_U.h"

namespace {

using cadastroteste::TTipoBanco;

// A scroll-box record form is bound to a CLIENTE dataset that its data module has already opened,
// and each test then calls Configurar itself. Field settings such as visibility or control type
// can therefore still be changed beforehand. Banco, Lista and Acao are declared ahead of DM and
// Form, so they are destroyed after the objects that use them.
class FrmCadScrollBoxTest : public testutil::TScriptedFixture {
protected:
    // Runs once, ahead of the first SetUp, which already constructs a form.
    static void SetUpTestSuite() {
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        cadastroteste::PrepararAcao(Lista, Acao);
        Banco.Banco.DM->SetUsuarioNaoNivel2(true);
        DM = std::make_unique<cadastroteste::TdmCadCliente>();
        DM->SetName(QStringLiteral("dmCadCliente"));
        CDS = DM->nClientDataSet;
        CDS->Open();
        Form.reset(new TnFrmCadScrollBox(nullptr, &Acao));
        Form->AfterConstruction();
        Form->SetClientDataSet(CDS);
    }
    void TearDown() override {
        // The form goes before the module whose dataset it is bound to. CDS keeps its old address
        // after DM.reset(), so nothing may use it from there on.
        Form.reset();
        DM.reset();
        testutil::TScriptedFixture::TearDown();
    }
    TnFieldDefinicao* Def(const char* Nome) const {
        return nClientDataSet_U::DefinicaoDe(CDS->FieldByName(QString::fromLatin1(Nome)));
    }
    QList<TControl*> Frames() const { return nGanchosFrame::FramesDe(Form->nScrollBox); }
    // The control must be a TnFraControle with a field, because the cast result is used directly.
    // Upper case makes the comparisons independent of how the database spells its names.
    static QString Campo(TControl* C) { return dynamic_cast<TnFraControle*>(C)->Field()->FieldName().toUpper(); }

    cadastroteste::TBanco Banco{TTipoBanco::FirebirdEmbutido};
    TnActionList Lista;
    TnAction Acao{&Lista};
    std::unique_ptr<cadastroteste::TdmCadCliente> DM;
    TnClientDataSet* CDS = nullptr;
    std::unique_ptr<TnFrmCadScrollBox> Form;
};

TEST_F(FrmCadScrollBoxTest, OneFramePerVisibleFieldTopToBottomAndConfiguredAgainNotMadeAgain) {
    CDS->FieldByName(QStringLiteral("ATIVO"))->SetVisible(false);
    EXPECT_FALSE(Form->nScrollBox->Visible());
    Form->Configurar();
    EXPECT_TRUE(Form->nScrollBox->Visible());
    const QList<TControl*> Antes = Frames();
    QStringList Nomes;
    for (int I = 0; I < Antes.size(); ++I) {
        Nomes << Campo(Antes[I]);
        if (I > 0) {
            EXPECT_GT(Antes[I]->Top(), Antes[I - 1]->Top());
        }
    }
    EXPECT_EQ(Nomes.mid(0, 4).join(u';').toStdString(), "CODIGO;NOME;CPF;UF");
    EXPECT_FALSE(Nomes.contains(QStringLiteral("ATIVO")));
    Form->Configurar();
    // The lists hold pointers, so equality means the very same frame objects in the same order,
    // not merely as many frames.
    EXPECT_EQ(Frames(), Antes);
    EXPECT_EQ(Form->CompAutoAlt(), 0);
}

TEST_F(FrmCadScrollBoxTest, AMemoFrameTakesTheFreeHeightOnResize) {
    // The type is set before Configurar because the frame is made there; afterwards NOME would
    // already have its ordinary frame.
    Def("NOME")->SetTipoControle(ntcMemo);
    Form->Configurar();
    TnFraCtrlDBMemo* Memo = nullptr;
    Integer Fixos = 0;
    for (TControl* C : Frames()) {
        if (auto* M = dynamic_cast<TnFraCtrlDBMemo*>(C)) {
            Memo = M;
        } else {
            // Sums the height of the frames that do not stretch; the memo gets what the box has
            // beyond this sum.
            Fixos += C->Height();
        }
    }
    ASSERT_NE(Memo, nullptr);
    EXPECT_EQ(Form->CompAutoAlt(), 1);
    EXPECT_EQ(Form->CompAltura(), Fixos);
    // An aligned box takes its height from its parent, so the alignment is dropped before a height
    // is set by hand.
    Form->nScrollBox->SetAlign(alNone);
    Form->nScrollBox->SetHeight(Fixos + 400);
    // The box is Fixos + 400 high, which leaves 400 for the memo; 5 are kept free, giving 395.
    EXPECT_EQ(Memo->Height(), 400 - 5);
    // Never below the memo's own minimum.
    Form->nScrollBox->SetHeight(Fixos + 50);
    // Here 50 are left, and 50 - 5 = 45 is under the minimum, so the memo stays at 122.
    EXPECT_EQ(Memo->Height(), 122);
}

TEST_F(FrmCadScrollBoxTest, TheNameAndValueListsAreTheScrollBoxs) {
    Form->Configurar();
    CDS->First();
    TnStringArray Campos;
    Form->PegarCampos(Campos);
    ASSERT_GE(Campos.size(), 3);
    // The first item marks the kind of list, "C" for names and "V" for values; from index 1 on,
    // both lists run in parallel, so CODIGO pairs with "1" and NOME with "Ana".
    EXPECT_EQ(Campos[0].toStdString(), "C");
    EXPECT_EQ(Campos[1].toUpper().toStdString(), "CODIGO");
    EXPECT_EQ(Campos[2].toUpper().toStdString(), "NOME");
    TnStringArray Valores;
    Form->PegarValores(Valores, {});
    ASSERT_GE(Valores.size(), 3);
    EXPECT_EQ(Valores[0].toStdString(), "V");
    EXPECT_EQ(Valores[1].toStdString(), "1");
    EXPECT_EQ(Valores[2].toStdString(), "Ana");
    // Written back into the frames: a list that is no value list is refused.
    EXPECT_FALSE(testutil::RaisedMessage([&] { Form->SetarValores(Campos, {}); }).isEmpty());
}

TEST_F(FrmCadScrollBoxTest, AnEmbeddedFormKeepsNoShortcutAndHidesItsCoolBar) {
    Form->Configurar();
    // Without a shortcut to begin with, the zeros checked after embedding would prove nothing.
    ASSERT_NE(Form->actDataSetInsert()->ShortCut(), 0);
    Form->SetFormPai(nullptr);
    EXPECT_NE(Form->actDataSetInsert()->ShortCut(), 0);
    TnFrmCadScrollBox Host(nullptr, &Acao);
    Host.AfterConstruction();
    Form->SetFormPai(&Host);
    EXPECT_EQ(Form->FormPai(), &Host);
    for (int I = 0; I < Form->nActionList()->ActionCount(); ++I) {
        auto* A = dynamic_cast<TCustomAction*>(Form->nActionList()->Actions(I));
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(A->ShortCut(), 0) << A->Name().toStdString();
    }
    EXPECT_FALSE(Form->nCoolBar()->Visible());
    // The host keeps its own.
    EXPECT_NE(Host.actDataSetInsert()->ShortCut(), 0);
}

}  // namespace
