// The report's parameters on the real parameter window: the print-mode parameter "ReportFor"
// and, in cursor mode, the data model filter's parameters, each keeping what the user chose.
#include <gtest/gtest.h>

#include "core/nUtilArquivo/Ini.h"
#include "data/nDataInicializacao.h"
#include "platform/classes/IniFile.h"
#include "frames/nFraControle_U.h"
#include "query/npqClass/npqEditorHooks.h"
#include "query/npqClass/npqFilter.h"
#include "queryeditor/npqQueryEditor.h"
#include "tests/report/CaptionFixture.h"
#include "ui/nLabel_U.h"

namespace {

using namespace captiontest;

class ReportParamsTest : public CaptionFixture {
protected:
    npqEditor::THooks Hooks = npqEditor::Hooks();
    TnpqFilterItem* Condition = nullptr;

    void SetUp() override {
        CaptionFixture::SetUp();
        nData::Inicializar();
        npqQueryEditor::InstallQueryEditorDialogs();
        R->Params()->Clear();
        EraseIni();
        // The print mode is offered only to reports with memo text.
        TStringList Lines;
        Lines.Add(QStringLiteral("[OBS]"));
        R->AddMemo(QStringLiteral("Notas"), &Lines, true, 0, 0, 20, 100);
    }
    void TearDown() override {
        EraseIni();
        npqEditor::Hooks() = Hooks;
        CaptionFixture::TearDown();
    }

    // The screen keeps entered values in the program's ini under "Padrao".
    static void EraseIni() {
        auto File = nUtilArquivo::AbrirIniPrograma();
        File->EraseSection(QStringLiteral("Padrao"));
        nUtilArquivo::GravarIni(*File);
    }
    // The next parameter window: Check sees its values, Answer types into it before OK.
    void ExpectWindow(std::function<void(TnpqPowerParam&)> Check, const QString& Button = QStringLiteral("cmdOk")) {
        TnpqPowerParam* Set = R->Params();
        Script.ExpectModal().Do([Set, Check, Button](TModalWindow& W) {
            Check(*Set);
            TLiveWindow(W).Click(Button);
        });
    }
    // A catalogue table VENDAS whose CLIENTE column the model's filter asks as [pCliente].
    TnpqParamItem* FilterOnCliente() {
        TnpqTable* T = Model.TnpqSchema::Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"), QStringLiteral("VENDAS")));
        T->CreateField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), ftString, 40);
        Integer Index = -1;
        TnpqFilterValue* V = Model.Filter()->AddValue(0, QStringLiteral("VENDAS"), QStringLiteral("CLIENTE"), Index);
        EXPECT_NE(V, nullptr);
        Condition = V->Filters(V->AddFilter(1, npqFilterEqual, QStringLiteral("[pCliente]|"), false, true));
        EXPECT_TRUE(Model.Filter()->CompileParams());
        return Model.Filter()->Params()->Param(QStringLiteral("pCliente"));
    }
};

TEST_F(ReportParamsTest, ThePrintModeIsOfferedAsGraphicAndKeepsTheUsersChoice) {
    ExpectWindow([](TnpqPowerParam& Set) {
        TnFraCtrlND* Frame = Set.EdFindFieldControl(QStringLiteral("ReportFor"));
        ASSERT_NE(Frame, nullptr);
        EXPECT_EQ(S(Frame->nLabel->Caption()), "Modo Impressão");
        EXPECT_EQ(S(Set.ControlValue(QStringLiteral("ReportFor"))), "1");
        auto* Combo = dynamic_cast<TnFraCtrlNDComboBox*>(Frame);
        ASSERT_NE(Combo, nullptr);
        EXPECT_EQ(S(Combo->nComboBox->Text()), "Gráfico");
        Set.SetControlValue(QStringLiteral("ReportFor"), QStringLiteral("2"));
    });
    ASSERT_TRUE(R->CompileParams(false));
    // The window showed the merged value: the ini entry it writes must not be what comes back.
    EraseIni();
    TnpqParamItem* Own = R->ReportForParam();
    EXPECT_EQ(S(Own->Value()), "2");
    EXPECT_EQ(Own->ParType(), npqptReportFor);
    EXPECT_EQ(S(Own->CtrlNameValues()), "Gráfico=1;Texto=2");
    EXPECT_TRUE(Own->Hint().startsWith(QStringLiteral("Para impressão do relatório em \"laser\"")));

    // The next run of the same report offers "Texto"; Cancel keeps it.
    ExpectWindow(
        [](TnpqPowerParam& Set) {
            EXPECT_EQ(S(Set.ControlValue(QStringLiteral("ReportFor"))), "2");
            auto* Combo = dynamic_cast<TnFraCtrlNDComboBox*>(Set.EdFindFieldControl(QStringLiteral("ReportFor")));
            ASSERT_NE(Combo, nullptr);
            EXPECT_EQ(S(Combo->nComboBox->Text()), "Texto");
        },
        QStringLiteral("cmdCancel"));
    EXPECT_FALSE(R->CompileParams(false));
    EXPECT_EQ(S(R->ReportForParam()->Value()), "2");
    EXPECT_EQ(R->Params()->Count(), 1) << "one print-mode parameter however often it is merged";
}

TEST_F(ReportParamsTest, CursorModeAsksTheFiltersParametersAndABlankDefinitionKeepsTheLastValue) {
    TnpqParamItem* Defined = FilterOnCliente();
    ASSERT_NE(Defined, nullptr);
    TnpqParamDef User;
    User.Alias = QStringLiteral("pUser");
    User.ParType = npqptUser;
    R->Params()->AddParam(User);
    TnpqParamDef Stale;
    Stale.Alias = QStringLiteral("pVelho");
    R->Params()->AddParam(Stale);

    ExpectWindow([](TnpqPowerParam& Set) {
        ASSERT_NE(Set.EdFindFieldControl(QStringLiteral("pCliente")), nullptr);
        EXPECT_FALSE(Set.ParamExists(QStringLiteral("pVelho"))) << "left from another definition";
        EXPECT_TRUE(Set.ParamExists(QStringLiteral("pUser")));
        Set.SetControlValue(QStringLiteral("pCliente"), QStringLiteral("ACME"));
    });
    ASSERT_TRUE(R->CompileParams(false));
    EXPECT_EQ(S(Defined->Value()), "ACME") << "the filter takes the value back";
    EXPECT_EQ(Defined->ParType(), npqptFilter);

    // A condition without a value gives " ": the value entered before stays; a value wins.
    R->SetDisplayParams(false);
    for (const auto& [Text, Offered] : {std::pair{"[pCliente]|", "ACME"}, {"[pCliente]=Zé|", "Zé"}}) {
        Condition->SetFilter(QString::fromUtf8(Text));
        R->CompileParamsMake(false);
        EXPECT_EQ(S(R->Params()->Values(QStringLiteral("pCliente"))), Offered) << Text;
    }
}

TEST_F(ReportParamsTest, ReportCodeModeAsksOnlyThePrintMode) {
    FilterOnCliente();
    R->SetUseTable(nrwOnlyDLL);
    R->SetDisplayParams(false);
    R->CompileParamsMake(true);
    QStringList Live;
    for (Integer I = 0; I < R->Params()->Count(); ++I) {
        if (!R->Params()->Params(I)->IsDeleted) {
            Live << R->Params()->Params(I)->Alias();
        }
    }
    EXPECT_EQ(Live, QStringList{QStringLiteral("ReportFor")});
}

}  // namespace
