// Frames of a container found by field name, and the unbound link frame: its lookup dataset (given,
// or the one of a data module found by name, found again after it goes), the frames of its key
// fields and taking a record of the lookup into the key frames.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"

namespace {

// Puts frames on a live form and asks them for each other. Quadro creates a frame for a named
// field inside one shared scroll box, and Cliente adds the link settings, giving the lookup module
// only by its name. The tests search that box by field name, free a module or a key frame to see
// it found anew, and copy a lookup record into the key frames. Which frames exist, and in what
// order they were made, decides the results.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// A data module whose nClientDataSet holds the clients of two companies.
class TdmLinkClientes : public TnDM {
    TARNEX_CLASS(TdmLinkClientes, TnDM)
public:
    explicit TdmLinkClientes(TComponent* AOwner = nullptr) : TnDM(AOwner) {
        // The module owns the table, so deleting the module frees it too, and code holding only
        // the dataset can reach the module through Owner().
        Tabela = new TkbmMemTable(this);
        Tabela->SetName(QStringLiteral("nClientDataSet"));
        Tabela->FieldDefs()->Add(QStringLiteral("CODIGOEMPRESA"), ftInteger);
        Tabela->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        Tabela->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
        Tabela->Open();
        Tabela->AppendRecord({1, 10, QStringLiteral("Ana")});
        Tabela->AppendRecord({2, 20, QStringLiteral("Bia")});
    }
    TkbmMemTable* Tabela = nullptr;
};
TARNEX_IMPLEMENT_CLASS(TdmLinkClientes) {}

class FraLinkTest : public ::testing::Test {
protected:
    // No test creates the module itself; registering its class lets the link frame get one from
    // the name dmLinkClientes.
    static void SetUpTestSuite() { RegisterClasses({TdmLinkClientes::StaticClass()}); }
    void SetUp() override {
        nData::Inicializar();
        Form = std::make_unique<TForm>(nullptr);
        Painel = new TScrollBox(Form.get());
        Painel->SetParent(Form.get());
        Painel->SetBounds(0, 0, 600, 400);
    }
    // Frees the modules made by name, so that the next test starts without one. It runs before the
    // fixture's members are destroyed, hence while the frames still exist.
    void TearDown() override {
        for (TnDM* DM : TnDM::ModulosVivos()) {
            if (DM->Name() == QStringLiteral("dmLinkClientes")) {
                delete DM;
            }
        }
    }

    // The form owns the frame, while Painel is its parent and the container the searches are
    // given. The field must exist and carry its name before Configurar runs.
    template <class T = TnFraCtrlNDEdit>
    T* Quadro(const QString& Campo, TFieldType Tipo = ftInteger) {
        auto* Fra = new T(Form.get());
        Fra->SetParent(Painel);
        Fra->CriarField(Tipo)->SetFieldName(Campo);
        Fra->Configurar();
        return Fra;
    }
    // The two key lists pair by position. The frame itself stands for CODIGO, so a test that needs
    // the whole key must also create a CODIGOEMPRESA frame.
    TnFraCtrlNDLinkEdit* Cliente() {
        auto* Fra = Quadro<TnFraCtrlNDLinkEdit>(QStringLiteral("CODIGO"));
        TnFieldDefinicao* Def = Fra->FieldDefinicaoValido();
        Def->SetLinkKeyFields(QStringLiteral("CODIGOEMPRESA;CODIGO"));
        Def->SetLinkLookupKeyFields(QStringLiteral("CODIGOEMPRESA;CODIGO"));
        Def->SetLinkLookupDataSetNome(QStringLiteral("dmLinkClientes"));
        return Fra;
    }

    std::unique_ptr<TForm> Form;
    TScrollBox* Painel = nullptr;
};

TEST_F(FraLinkTest, AFieldFindsTheNearestFrameBeforeTheStartAndNeverASeparator) {
    TnFraCtrlNDEdit* Antes = Quadro(QStringLiteral("OUTRO"));
    TnFraCtrlNDEdit* Cli = Quadro(QStringLiteral("CLI_CODIGO"));
    TnFraCtrlNDEdit* For = Quadro(QStringLiteral("FOR_CODIGO"));
    auto* Grupo = new TnFraGrupoSeparador(Form.get(), For->Field(), QStringLiteral("Grupo"));
    Grupo->SetParent(Painel);
    // The start frame itself counts, letter case is ignored and the end of a longer name matches:
    // codigo finds FOR_CODIGO.
    EXPECT_EQ(nUtilFrame::AcharControleCampo(Painel, QStringLiteral("codigo"), For), For);
    // Nothing up to Antes matches, so the answer comes from the frames after it: CLI_CODIGO, the
    // first of the two that fit.
    EXPECT_EQ(nUtilFrame::AcharControleCampo(Painel, QStringLiteral("CODIGO"), Antes), Cli);
    EXPECT_EQ(nUtilFrame::AcharControleCampo(Painel, QStringLiteral("CODIGO"), nullptr), Cli);
    EXPECT_EQ(nUtilFrame::AcharControleCampo(Painel, QStringLiteral("for_codigo"), Grupo), For);
    EXPECT_EQ(nUtilFrame::AcharControleCampo(Painel, QStringLiteral("NADA"), nullptr), nullptr);
    EXPECT_EQ(nUtilFrame::AcharControleCampo(nullptr, QStringLiteral("CODIGO"), nullptr), nullptr);
}

TEST_F(FraLinkTest, AListOfFieldsRaisesOrAnswersFalseAtTheFirstNameWithoutFrame) {
    TnFraCtrlNDEdit* A = Quadro(QStringLiteral("A"));
    TnFraCtrlNDEdit* B = Quadro(QStringLiteral("B"));
    std::vector<TnFraControle*> Lista;
    // The result follows the order of the names, not of creation, and the blank after the
    // semicolon is ignored.
    nUtilFrame::PegarControlesCampos(&Lista, Painel, QStringLiteral("B; A"), nullptr);
    EXPECT_EQ(Lista, (std::vector<TnFraControle*>{B, A}));
    Lista.clear();
    try {
        nUtilFrame::PegarControlesCampos(&Lista, Painel, QStringLiteral("A;X;B"), nullptr);
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Controle do campo \"X\" não encontrado.");
    }
    EXPECT_EQ(Lista, std::vector<TnFraControle*>{A}) << "the frames found before stay";
    Lista.clear();
    EXPECT_TRUE(nUtilFrame::AcharControlesCampos(Lista, Painel, QStringLiteral("A;B"), nullptr));
    // Lista still holds A and B from the call above; a failed search leaves it empty, whereas
    // PegarControlesCampos keeps what it had found.
    EXPECT_FALSE(nUtilFrame::AcharControlesCampos(Lista, Painel, QStringLiteral("A;X"), nullptr));
    EXPECT_TRUE(Lista.empty());
}

TEST_F(FraLinkTest, TheLookupDatasetIsTheOneGivenElseTheNamedModulesAndIsFoundAgainAfterItGoes) {
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    TkbmMemTable Outra;
    Fra->SetClientDataSet(&Outra);
    EXPECT_EQ(Fra->ClientDataSet(), &Outra);
    Fra->SetClientDataSet(nullptr);
    TDataSet* DoModulo = Fra->ClientDataSet();
    ASSERT_NE(DoModulo, nullptr);
    EXPECT_EQ(S(DoModulo->Owner()->Name()), "dmLinkClientes");
    // From here on DoModulo points to freed memory. The check below counts records instead of
    // comparing pointers, since a new table may get the old address.
    delete DoModulo->Owner();
    TDataSet* DeNovo = Fra->ClientDataSet();
    ASSERT_NE(DeNovo, nullptr);
    EXPECT_EQ(DeNovo->RecordCount(), 2) << "a module made again, not the freed one";

    TnFraCtrlNDLink* SemNome = Quadro<TnFraCtrlNDLink>(QStringLiteral("X"));
    try {
        SemNome->ClientDataSet();
        ADD_FAILURE();
    } catch (const EnFraControle& E) {
        EXPECT_TRUE(E.Message().endsWith(QStringLiteral("falta a clientdataset"))) << S(E.Message());
    }
}

TEST_F(FraLinkTest, KeyFramesAreFoundBesideTheFrameAndDroppedWhenOneGoes) {
    TnFraCtrlNDEdit* Empresa = Quadro(QStringLiteral("CODIGOEMPRESA"));
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    const std::vector<TnFraControle*>* Chaves = Fra->KeyFieldControls();
    ASSERT_NE(Chaves, nullptr);
    EXPECT_EQ(*Chaves, (std::vector<TnFraControle*>{Empresa, Fra}));
    ASSERT_EQ(Fra->LookupKeyFields().size(), 2u);
    EXPECT_EQ(S(Fra->LookupKeyFields()[1]->FieldName()), "CODIGO");
    // One missing frame makes the whole answer null, although Fra still covers CODIGO. The list
    // has to be asked for again, not read through Chaves.
    delete Empresa;
    EXPECT_EQ(Fra->KeyFieldControls(), nullptr) << "a key field without frame";
    TnFraCtrlNDEdit* Nova = Quadro(QStringLiteral("CODIGOEMPRESA"));
    ASSERT_NE(Fra->KeyFieldControls(), nullptr);
    EXPECT_EQ(Fra->KeyFieldControls()->front(), Nova);
}

TEST_F(FraLinkTest, TakingTheCurrentRecordFillsTheKeyFramesAndTellsTheChange) {
    TnFraCtrlNDEdit* Empresa = Quadro(QStringLiteral("CODIGOEMPRESA"));
    TnFraCtrlNDLinkEdit* Fra = Cliente();
    int Mudancas = 0;
    Fra->SetControlOnChange([&Mudancas](TObject*) { ++Mudancas; });
    Fra->PrepararConsulta();
    ASSERT_NE(Fra->ClientDataSet(), nullptr);
    Fra->ClientDataSet()->Last();
    // Leaves out any change told during the preparation, so the count covers only the two
    // OkConsulta calls. The last record gives 2 and 20.
    Mudancas = 0;
    Fra->OkConsulta(false);
    EXPECT_EQ(S(Fra->Text()), "");
    Fra->OkConsulta(true);
    EXPECT_EQ(S(Empresa->Text()), "2");
    EXPECT_EQ(S(Fra->Text()), "20");
    EXPECT_GE(Mudancas, 1);
}

}  // namespace
