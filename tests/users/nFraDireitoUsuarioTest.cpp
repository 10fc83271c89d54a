// The rights frames, offscreen, driven by clicks on their controls: the data-entry frame's
// exclusive radio buttons and check boxes, the three-state and yes/no groups, the company-filter
// text, the activity field frames from the field dictionary, the tree images of every class and
// the registry's frame classes.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDicionario.h"
#include "forms/nFormsInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/Forms.h"
#include "tests/support/TestUtil.h"
#include "ui/nCheckBox_U.h"
#include "ui/nMemo_U.h"
#include "ui/nRadioButton_U.h"
#include "ui/nRadioGroup_U.h"
#include "users/nDadosDireito_U.h"
#include "users/nFraDireitoUsuario_U.h"

namespace {

// The static local runs its lambda on the first call alone, so the dictionary is registered once
// however often this is called. The table is never deleted here and outlives every test that reads
// field information from it; its fields have it as owner.
void RegistrarDicionario() {
    static TkbmMemTable* Modelos = [] {
        auto* M = new TkbmMemTable();
        for (const char* Nome : {"CodigoAtividade", "CodigoTipoForm"}) {
            auto* F = new TnSmallIntField(M);
            F->SetFieldName(QString::fromLatin1(Nome));
            F->SetDataSet(M);
        }
        nUtilDicionario::FieldsClassInfo()->RegistrarFields(M);
        return M;
    }();
    (void)Modelos;
}

// Returns by value; callers keep the result in a local because SetDireito and PegarImagem take a
// pointer.
TnDadosDirWord Word_(Word V) {
    TnDadosDirWord W;
    W.Direito = V;
    return W;
}

class nFraDireitoUsuarioTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }

    // The form is shown before a frame is parented to it, so that the frames are visible when the
    // mouse events reach them.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
    }

    // The form is both owner and parent, so the raw pointer stays usable until the form goes at
    // the end of the test. The handler is attached after construction, and two frames created in
    // one test add to the same Mudancas.
    template <class T>
    T* Criar() {
        auto* F = new T(Form.get());
        F->SetParent(Form.get());
        F->OnChangeDados = [this](TObject*) { ++Mudancas; };
        return F;
    }

    // The point lies near the left edge, where the indicator of a box or radio button is drawn;
    // the middle of a wide control could miss its label and change nothing.
    static void Clicar(TControl* C) {
        QTest::mouseClick(C->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 8));
    }

    std::unique_ptr<TForm> Form;
    int Mudancas = 0;
};

TEST_F(nFraDireitoUsuarioTest, DataEntryBoxesAndButtonsExcludeEachOther) {
    auto* F = Criar<TnFraDirUsuCadastro>();
    // A null value clears every control without notifying. Direito() still returns an object,
    // reading 0, and DireitoEhNil() tells this state apart.
    F->SetDireito(nullptr);
    for (TControl* C : std::initializer_list<TControl*>{F->rbtnCadNao, F->rbtnCadNenhum, F->rbtnCadLeitura,
                                                        F->rbtnCadTotal}) {
        EXPECT_FALSE(static_cast<TRadioButton*>(C)->Checked()) << C->Name().toStdString();
    }
    EXPECT_FALSE(F->cboxCadInclusao->Checked());
    EXPECT_EQ(F->Direito()->AsInteger(), 0);
    EXPECT_TRUE(F->DireitoEhNil());
    EXPECT_EQ(Mudancas, 0);

    Clicar(F->cboxCadInclusao);
    Clicar(F->cboxCadExclusao);
    EXPECT_EQ(Mudancas, 2);
    // The boxes add up: 40 is 8 + 32, leaving out 16, which is the bit of the update box clicked
    // further down.
    EXPECT_EQ(F->Direito()->AsInteger(), 40);
    EXPECT_EQ(TnFraDirUsuCadastro::PegarImagem(F->Direito()), 141);

    // The button unchecks both boxes, yet the count goes from 2 to 3: one click is one
    // notification, however many controls it changes.
    Clicar(F->rbtnCadLeitura);
    EXPECT_EQ(Mudancas, 3);
    EXPECT_FALSE(F->cboxCadInclusao->Checked());
    EXPECT_FALSE(F->cboxCadExclusao->Checked());
    EXPECT_EQ(F->Direito()->AsInteger(), 4);

    // A box after a button clears the button.
    Clicar(F->cboxCadAtualizacao);
    // The value is 16 and not 4 + 16 = 20, so the button's value is dropped, not combined with the
    // box.
    EXPECT_FALSE(F->rbtnCadLeitura->Checked());
    EXPECT_EQ(F->Direito()->AsInteger(), 16);

    // Values written show without notifying; the bits become boxes.
    const int Antes = Mudancas;
    // 1, 2, 4 and 56 are whole choices, while 24 is 8 + 16 and 40 is 8 + 32. The order matters: 24
    // leaves the update box checked, and writing 40 last must uncheck it, which the checks after
    // the loop look at.
    for (Word V : {1, 2, 4, 56, 24, 40}) {
        TnDadosDirWord W = Word_(V);
        F->SetDireito(&W);
        EXPECT_EQ(F->Direito()->AsInteger(), V);
    }
    EXPECT_TRUE(F->cboxCadInclusao->Checked());
    EXPECT_FALSE(F->cboxCadAtualizacao->Checked());
    EXPECT_TRUE(F->cboxCadExclusao->Checked());
    EXPECT_EQ(Mudancas, Antes);

    // Tab order in the layout's sequence; only the radio buttons are tab stops.
    EXPECT_EQ(F->cboxCadInclusao->TabOrder(), 3);
    EXPECT_FALSE(F->cboxCadInclusao->TabStop());
    EXPECT_TRUE(F->rbtnCadTotal->TabStop());
    EXPECT_EQ(F->rbtnCadTotal->TabOrder(), 6);
}

TEST_F(nFraDireitoUsuarioTest, ThreeStateAndYesNoGroups) {
    auto* L = Criar<TnFraDirUsuLogico>();
    ASSERT_EQ(L->rgpLogico->Items()->Count(), 3);
    EXPECT_EQ(L->rgpLogico->Items()->Strings(0), QStringLiteral("Não &Informado"));
    EXPECT_EQ(L->rgpLogico->Items()->Strings(1), QStringLiteral("&Nenhum"));
    EXPECT_EQ(L->rgpLogico->Items()->Strings(2), QStringLiteral("&Total"));
    EXPECT_EQ(L->rgpLogico->Caption(), QStringLiteral("Lógico"));

    // A value with no item of its own shows none and reads back as it was.
    TnDadosDirWord Quatro = Word_(4);
    L->SetDireito(&Quatro);
    EXPECT_EQ(L->rgpLogico->ItemIndex(), -1);
    EXPECT_EQ(L->Direito()->AsInteger(), 4);
    EXPECT_EQ(Mudancas, 0);

    // The item index is not the stored value: items 0, 1 and 2 stand for 1, 2 and 56.
    const struct {
        Word Valor;
        int Item;
    } Casos[] = {{1, 0}, {2, 1}, {56, 2}};
    for (const auto& C : Casos) {
        TnDadosDirWord W = Word_(C.Valor);
        L->SetDireito(&W);
        EXPECT_EQ(L->rgpLogico->ItemIndex(), C.Item) << C.Valor;
    }
    EXPECT_EQ(Mudancas, 0);
    // A click goes the other way, from item 1 to the value 2, and unlike SetDireito it notifies.
    Clicar(L->rgpLogico->Buttons(1));
    EXPECT_EQ(Mudancas, 1);
    EXPECT_EQ(L->Direito()->AsInteger(), 2);
    L->SetDireito(nullptr);
    EXPECT_EQ(L->rgpLogico->ItemIndex(), -1);

    // The yes/no frame has captions of its own but the same values, so its third item also gives
    // 56.
    auto* S = Criar<TnFraDirUsuSimNao>();
    ASSERT_EQ(S->rgpLogico->Items()->Count(), 3);
    EXPECT_EQ(S->rgpLogico->Items()->Strings(1), QStringLiteral("&Não"));
    EXPECT_EQ(S->rgpLogico->Items()->Strings(2), QStringLiteral("&Sim"));
    Clicar(S->rgpLogico->Buttons(2));
    EXPECT_EQ(S->Direito()->AsInteger(), 56);
}

TEST_F(nFraDireitoUsuarioTest, ImagesOfEveryFrameClass) {
    // The data-entry images tell the bit sums apart, such as 48 = 16 + 32 with image 142. The
    // three-state rule knows only 1, 2 and 56 and gives 39 for the rest, 0 included.
    const struct {
        Word Valor;
        Integer Cadastro;
        Integer Logico;
    } Casos[] = {{1, 143, 143}, {2, 134, 134}, {4, 136, 39},  {8, 137, 39},  {16, 138, 39}, {32, 139, 39},
                 {56, 135, 135}, {24, 140, 39}, {40, 141, 39}, {48, 142, 39}, {0, 39, 39}};
    for (const auto& C : Casos) {
        TnDadosDirWord W = Word_(C.Valor);
        // The rule is chosen by the frame class passed in, so no frame has to be created to find a
        // node's image.
        EXPECT_EQ(nFraDireitoUsuario_U::PegarImagem(TnFraDirUsuCadastro::StaticClass(), &W), C.Cadastro) << C.Valor;
        EXPECT_EQ(nFraDireitoUsuario_U::PegarImagem(TnFraDirUsuLogico::StaticClass(), &W), C.Logico) << C.Valor;
        // The yes/no frame takes the three-state rule.
        EXPECT_EQ(nFraDireitoUsuario_U::PegarImagem(TnFraDirUsuSimNao::StaticClass(), &W), C.Logico) << C.Valor;
    }
    // The base rule: nil or not specified 89, else 39, also for other value classes.
    TnDadosDirString Texto;
    EXPECT_EQ(nFraDireitoUsuario_U::PegarImagem(TnFraDirUsuCadastro::StaticClass(), nullptr), 89);
    // A newly built text value counts as not specified, hence 89; once it holds a filter the image
    // becomes 39.
    EXPECT_EQ(nFraDireitoUsuario_U::PegarImagem(TnFraDirUsuInclusao::StaticClass(), &Texto), 89);
    Texto.Direito = QStringLiteral("CODIGOEMPRESA=1");
    EXPECT_EQ(nFraDireitoUsuario_U::PegarImagem(TnFraDirUsuLogico::StaticClass(), &Texto), 39);
    TnDadosDirWord2 Atividade;
    EXPECT_EQ(nFraDireitoUsuario_U::PegarImagem(TnFraTempoAtividade::StaticClass(), &Atividade), 89);
    Atividade.Direito = 3;
    EXPECT_EQ(nFraDireitoUsuario_U::PegarImagem(TnFraTempoAtividade::StaticClass(), &Atividade), 39);
}

TEST_F(nFraDireitoUsuarioTest, CompanyFilterIsTheMemoText) {
    auto* F = Criar<TnFraDirUsuInclusao>();
    EXPECT_EQ(F->nMemo->Font()->Name(), QStringLiteral("Courier New"));
    EXPECT_FALSE(F->nMemo->WordWrap());
    TnDadosDirString D;
    D.Direito = QStringLiteral("CODIGOEMPRESA=1\r\nCODIGOEMPRESA=2");
    F->SetDireito(&D);
    EXPECT_EQ(Mudancas, 0);
    EXPECT_EQ(F->nMemo->Lines()->Count(), 2);
    // Setting the memo's own text counts as an edit and notifies once, although SetDireito filled
    // the same memo silently just before.
    F->nMemo->SetText(QStringLiteral("CODIGOEMPRESA=7"));
    EXPECT_EQ(Mudancas, 1);
    EXPECT_EQ(F->Direito()->AsString(), QStringLiteral("CODIGOEMPRESA=7"));
    EXPECT_EQ(F->IntDireito(), QStringLiteral("CODIGOEMPRESA=7"));
    EXPECT_STREQ(F->Direito()->ClassName(), "TnDadosDirString");
}

TEST_F(nFraDireitoUsuarioTest, ActivityFramesReadTheirFieldFrames) {
    // This has to come before the frames are created, since they look up their fields in the
    // dictionary.
    RegistrarDicionario();
    auto* A = Criar<TnFraTempoAtividade>();
    ASSERT_NE(A->Campo(0), nullptr);
    // The activity frame has one field, and asking for an index past it gives null. The frame with
    // the form type has a second one at index 1.
    EXPECT_EQ(A->Campo(1), nullptr);
    // An empty field reads as 65535, which is -1 in an unsigned 16-bit word and means not
    // specified, so the image is 89.
    EXPECT_EQ(A->Direito()->AsInteger(), 65535);
    EXPECT_EQ(TnFraTempoAtividade::PegarImagem(A->Direito()), 89);
    A->Campo(0)->SetText(QStringLiteral("12"));
    EXPECT_EQ(Mudancas, 1);
    EXPECT_EQ(A->Direito()->AsInteger(), 12);
    // A new value starts as not specified, so writing it empties the field that held 12.
    TnDadosDirWord2 W;
    A->SetDireito(&W);
    EXPECT_TRUE(A->Campo(0)->Text().isEmpty());
    W.Direito = 30;
    A->SetDireito(&W);
    EXPECT_EQ(A->Campo(0)->Text(), QStringLiteral("30"));
    EXPECT_EQ(Mudancas, 1);

    auto* T = Criar<TnFraTempoAtividadeTipoForm>();
    ASSERT_NE(T->Campo(1), nullptr);
    TnDadosDirWordDuplo D;
    D.Atividade = 7;
    // In the pair, -1 marks a part without a value and shows as an empty field.
    D.TipoRelatorio = -1;
    T->SetDireito(&D);
    EXPECT_EQ(T->Campo(0)->Text(), QStringLiteral("7"));
    EXPECT_TRUE(T->Campo(1)->Text().isEmpty());
    T->Campo(1)->SetText(QStringLiteral("3"));
    EXPECT_EQ(T->Direito()->AsString(), QStringLiteral("7;3"));
    // The emptied activity turns back into -1, and the pair then counts as not specified even
    // though its second part is still 3.
    T->Campo(0)->Clear();
    EXPECT_EQ(T->Direito()->AsString(), QStringLiteral("-1;3"));
    EXPECT_TRUE(T->Direito()->EhNaoEspecificado());
}

TEST_F(nFraDireitoUsuarioTest, RegistryGivesEachTypeItsFrame) {
    // The registry is shared by the whole process, so it is emptied first; entries left by another
    // test would change the size and the indexes checked below.
    nDadosDireito_U::LimparTiposDireito();
    nDadosDireito_U::RegistrarTiposDireito();
    // The position is the type number that rights carry in Tipo. The seventh type, 6, is
    // registered without a frame class.
    const TClass Esperadas[] = {TnFraDirUsuLogico::StaticClass(), TnFraDirUsuCadastro::StaticClass(),
                                TnFraDirUsuInclusao::StaticClass(), TnFraDirUsuSimNao::StaticClass(),
                                TnFraTempoAtividade::StaticClass(), TnFraTempoAtividadeTipoForm::StaticClass(),
                                nullptr};
    ASSERT_EQ(nDadosDireito_U::TiposDireito().size(), 7u);
    for (int I = 0; I < 7; ++I) {
        EXPECT_EQ(nDadosDireito_U::TiposDireito()[I].Frame, Esperadas[I]) << I;
    }
    // Each frame's own value is of its type's class.
    for (int I = 0; I < 4; ++I) {
        // The loop ends at type 3: the frames of types 4 and 5 need the dictionary, which this
        // test does not register, and type 6 has no class to instantiate. Each frame is freed at
        // the end of its pass, before the form that owns it.
        std::unique_ptr<TObject> F(Esperadas[I]->CreateInstance(Form.get()));
        EXPECT_STREQ(static_cast<TnFraDireitoUsuario*>(F.get())->Direito()->ClassName(),
                     nDadosDireito_U::GetDireitoUsuarioFraClass(I)->Nome)
            << I;
    }
}

}  // namespace
