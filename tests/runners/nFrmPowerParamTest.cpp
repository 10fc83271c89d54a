// The process form: registered under its name, caption and frames from the parameter set, the
// reports action, the stored height of the parameter box and the process freed with the form.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "core/nUtilArquivo/Ini.h"
#include "data/nDataInicializacao.h"
#include "forms/nUtilForm.h"
#include "platform/classes/IniFile.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "query/npqClass/npqParams.h"
#include "runners/nDMPowerParam_U.h"
#include "runners/nFrmPowerParam_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/runners/Marcadores.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nActionList_U.h"
#include "ui/nScrollBox_U.h"

namespace {

class TdmProcessoForm : public TnDMPowerParam {
    TARNEX_CLASS(TdmProcessoForm, TnDMPowerParam)
public:
    explicit TdmProcessoForm(TComponent* AOwner = nullptr, TComponent* AAction = nullptr)
        : TnDMPowerParam(AOwner, AAction) {
        for (const char* Alias : {"pEmpresa", "pCompetencia"}) {
            TnpqParamDef Def;
            Def.Alias = Alias;
            Def.Caption = Alias;
            npqPowerParam->AddParam(Def);
        }
        npqPowerParam->SetCaption("Folha de Pagamento");
        ++Vivos;
    }
    ~TdmProcessoForm() override { --Vivos; }
    QStringList PegarRelatorios() override { return Relatorios; }
    static inline int Vivos = 0;
    static inline QStringList Relatorios;
};
TARNEX_IMPLEMENT_CLASS(TdmProcessoForm) {}

class FrmPowerParam : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nRunners::Inicializar();
        nData::Inicializar();
        TdmProcessoForm::Relatorios.clear();
        Modulo.Definir(2);
    }
    runnerstest::TModuloPrograma Modulo;
    // A process on the heap: its form takes it along.
    TnFrmPowerParam* Criar(const QString& ANome) {
        auto* DM = new TdmProcessoForm();
        DM->SetName(ANome);
        auto* Form = dynamic_cast<TnFrmPowerParam*>(DM->CriarForm());
        EXPECT_NE(Form, nullptr);
        return Form;
    }
};

TEST_F(FrmPowerParam, ConfiguredFromTheParameterSetAndFreedWithItsProcess) {
    EXPECT_EQ(nUtilForm::AcharClasse("TnFrmPowerParam"), TnFrmPowerParam::StaticClass());
    {
        std::unique_ptr<TnFrmPowerParam> Form(Criar("dmFolhaForm"));
        ASSERT_NE(Form, nullptr);
        EXPECT_EQ(TdmProcessoForm::Vivos, 1);
        EXPECT_EQ(Form->Caption(), "Folha de Pagamento");
        EXPECT_NE(Form->FindComponent("P0"), nullptr);
        EXPECT_NE(Form->FindComponent("P1"), nullptr);
        EXPECT_FALSE(Form->ActRelatorios()->Enabled()) << "no reports";
        EXPECT_EQ(Form->ActRelatorios()->ShortCut(), rtl::TextToShortCut("F10"));
    }
    EXPECT_EQ(TdmProcessoForm::Vivos, 0);
}

TEST_F(FrmPowerParam, StoredBoxHeightIsAtLeastThirtyAndWrittenBackWhenTopAligned) {
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmAltura"));
    ASSERT_NE(Form, nullptr);
    {
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        Ini->WriteInteger(Form->Name(), "nScrollBoxParamHeight", 10);
        ASSERT_TRUE(nUtilArquivo::GravarIni(*Ini));
    }
    Form->SetBounds(0, 0, 400, 400);
    Form->nScrollBoxParam()->SetAlign(alTop);
    Form->Show();
    testforms::Flush();
    EXPECT_EQ(Form->nScrollBoxParam()->Height(), 30);
    Form->nScrollBoxParam()->SetHeight(120);
    bool Pode = false;
    Form->FormCloseQuery(Form.get(), Pode);
    EXPECT_TRUE(Pode);
    auto Ini = nUtilArquivo::AbrirIniPrograma();
    EXPECT_EQ(Ini->ReadInteger(Form->Name(), "nScrollBoxParamHeight", 0), 120);
    Ini->EraseSection(Form->Name());
    nUtilArquivo::GravarIni(*Ini);
}

TEST_F(FrmPowerParam, IgnoringTheIniSizesTheBoxToItsLastFrame) {
    std::unique_ptr<TnFrmPowerParam> Form(Criar("dmIgnorar"));
    ASSERT_NE(Form, nullptr);
    Form->SetIgnorarHeghtIni(true);
    Form->SetBounds(0, 0, 400, 400);
    Form->nScrollBoxParam()->SetAlign(alTop);
    Form->Show();
    testforms::Flush();
    TnScrollBox* Caixa = Form->nScrollBoxParam();
    ASSERT_GT(Caixa->ControlCount(), 0);
    TControl* Ultimo = Caixa->Controls(Caixa->ControlCount() - 1);
    EXPECT_EQ(Caixa->Height(), Ultimo->Top() + Ultimo->Height() + 5);
}

}  // namespace
