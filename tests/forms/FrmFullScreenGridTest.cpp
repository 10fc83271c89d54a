// The full-screen grid over a client dataset, offscreen: columns configured and sized to the
// screen's width once the fade ends, the source grid's draw handlers, and type-to-find over every
// field (found text in black, a miss in red with its last character dropped, wrapping to the top).
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>

#include "data/datasets/nClientDataSet_U.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "core/nTimer_U.h"
#include "forms/nFrmFullScreenGrid_U.h"
#include "core/nUtilArquivo/Ini.h"
#include "forms/nUtilGrid.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/DesktopInteraction.h"
#include "tests/ui/CamposTeste.h"
#include "ui/nActionList_U.h"
#include "ui/nDBGrid_U.h"

namespace {

using camposui::Campo;

class FrmFullScreenGridTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { nDataModules::Inicializar(); }
    void SetUp() override {
        nFrmFullScreenBase_U::DefinirTamanhoTela(1200, 700);
        Campo<TnIntegerField>(&CDS, "CODIGO");
        Campo<TnStringField>(&CDS, "NOME", 30);
        Campo<TnStringField>(&CDS, "CIDADE", 20);
        CDS.CreateDataSet();
        const char* Linhas[][2] = {{"Bruno", "Recife"}, {"Ana", "Olinda"}, {"Carla", "Caruaru"},
                                   {"Mariana", "Recife"}, {"Zé", "Anápolis"}};
        int Codigo = 0;
        for (const auto& L : Linhas) {
            CDS.AppendRecord({++Codigo, QString::fromUtf8(L[0]), QString::fromUtf8(L[1])});
        }
        CDS.First();
        Fonte.SetDataSet(&CDS);
        F.reset(rtl::CreateForm<TnFrmFullScreenGrid>(nullptr));
        F->SetDataSource(&Fonte);
    }
    void TearDown() override {
        F.reset();
        nFrmFullScreenBase_U::DefinirTamanhoTela(0, 0);
    }
    void Mostrar() {
        F->Show();
        for (int I = 0; I < 6; ++I) {
            F->TimerTimer(F->Timer);
        }
    }
    void Digitar(const QString& Texto) { QTest::keyClicks(F->DBGrid->Widget(), Texto); }
    void Apagar() { QTest::keyClick(F->DBGrid->Widget(), Qt::Key_Backspace); }
    QString Nome() { return CDS.FieldByName("NOME")->AsString(); }
    TColor CorRotulo() const { return F->nLblFind->Font()->Color(); }

    TnClientDataSet CDS;
    TDataSource Fonte;
    std::unique_ptr<TnFrmFullScreenGrid> F;
};

TEST_F(FrmFullScreenGridTest, ColumnsAreConfiguredAndSizedOnceTheFadeEnds) {
    EXPECT_EQ(F->DataSource(), &Fonte);
    EXPECT_EQ(F->DBGrid->DataSource(), &Fonte);
    EXPECT_TRUE(F->GerenteGrid()->AutoSize());
    EXPECT_EQ(F->DBGrid->OnEditButtonClick, MakeEvent(F->GerenteGrid(), &TnGerenteDBGrid::nDBGridEditButtonClick));
    EXPECT_EQ(F->DBGrid->Width(), 1200);
    EXPECT_FALSE(F->DBGrid->Options().Contains(dgEditing));
    EXPECT_TRUE(F->DBGrid->Options().Contains(dgRowSelect));
    EXPECT_EQ(F->nActionList->ActionCount(), 1);
    EXPECT_EQ(F->actFindNext->ShortCut(), 0);

    Mostrar();
    ASSERT_EQ(F->GerenteGrid()->Count(), 3);
    TnDBGrid* G = F->DBGrid;
    Integer Soma = 0;
    for (int I = 0; I < G->Columns()->Count(); ++I) {
        Soma += G->Columns()->Items(I)->Width();
    }
    const Integer Livre = G->ClientWidth() - G->ColWidths(0) - G->ColCount() - 18;
    EXPECT_NEAR(Soma, Livre, 2);  // rounding of each column
    EXPECT_EQ(nUtilArquivo::PegarSecaoIni(F->Name()), QStringLiteral("nFrmFullScreenGrid"));
}

TEST_F(FrmFullScreenGridTest, TheSourceGridsDrawHandlersPaintTheCells) {
    int Colunas = 0;
    TnDBGrid Origem;
    Origem.SetOnDrawColumnCell([&](TObject*, const TRect&, Integer, TColumn*, TGridDrawState) { ++Colunas; });
    F->DBGrid->SetOnDrawColumnCell(Origem.GetOnDrawColumnCell());
    F->DBGrid->SetOnDrawDataCell(Origem.GetOnDrawDataCell());
    Mostrar();
    F->DBGrid->Widget()->grab();
    EXPECT_GT(Colunas, 0);
}

TEST_F(FrmFullScreenGridTest, TypingFindsAcrossFieldsAndAMissKeepsTheRecord) {
    Mostrar();
    Digitar(QStringLiteral("an"));
    EXPECT_EQ(Nome(), QStringLiteral("Ana"));
    EXPECT_EQ(F->nLblFind->Caption(), QStringLiteral("an"));
    EXPECT_EQ(CorRotulo(), clBlack);

    Digitar(QStringLiteral("x"));
    EXPECT_EQ(Nome(), QStringLiteral("Ana"));
    EXPECT_EQ(CorRotulo(), clRed);
    EXPECT_EQ(F->TextFind(), QStringLiteral("an"));
    EXPECT_EQ(F->nLblFind->Caption(), QStringLiteral("an"));

    // Next: another field's text counts (case and accents kept apart: "Anápolis" holds "an").
    F->actFindNext->Execute();
    EXPECT_EQ(Nome(), QStringLiteral("Mariana"));
    F->actFindNext->Execute();
    EXPECT_EQ(Nome(), QStringLiteral("Zé"));
    // From the last record the search wraps to the first match from the top.
    F->actFindNext->Execute();
    EXPECT_EQ(Nome(), QStringLiteral("Ana"));
    EXPECT_EQ(CorRotulo(), clBlack);

    Apagar();
    EXPECT_EQ(F->nLblFind->Caption(), QStringLiteral("a"));
    Apagar();
    EXPECT_EQ(F->TextFind(), QString());
    EXPECT_EQ(F->nLblFind->Caption(), QString());
    Apagar();  // on an empty text
    EXPECT_EQ(F->nLblFind->Caption(), QString());
    EXPECT_EQ(Nome(), QStringLiteral("Ana"));
}

TEST_F(FrmFullScreenGridTest, UpperCaseTypedFindsLowerCaseTextAndEscStillCloses) {
    Mostrar();
    Digitar(QStringLiteral("CARU"));
    EXPECT_EQ(Nome(), QStringLiteral("Carla"));
    EXPECT_TRUE(F->Visible());
    QTest::keyClick(F->DBGrid->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(F->Visible());
    EXPECT_EQ(F->TextFind(), QStringLiteral("CARU"));  // Esc is no text
}

// As the main-menu form does it: owned by the menu form, shown modally; the fade runs on its own
// timer, then the columns are sized; Esc ends the modal show.
TEST_F(FrmFullScreenGridTest, ShownModallyItFadesSizesFindsAndClosesOnEsc) {
    TForm Menu;
    F.reset(rtl::CreateForm<TnFrmFullScreenGrid>(&Menu));
    F->SetDataSource(&Fonte);
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    Script.ExpectModal().Do([this](TModalWindow& W) {
        EXPECT_TRUE(QTest::qWaitFor([this] { return F->AlphaBlendValue() == 240 && !F->Timer->Enabled(); }, 5000));
        EXPECT_EQ(F->GerenteGrid()->Count(), 3);
        Digitar(QStringLiteral("rla"));
        EXPECT_EQ(Nome(), QStringLiteral("Carla"));
        TLiveWindow(W).PressKey(VK_ESCAPE);
    });
    F->ShowModal();
    EXPECT_EQ(Script.Verify().toStdString(), "");
    EXPECT_FALSE(F->Visible());
    F.reset();  // before its owner
}

TEST_F(FrmFullScreenGridTest, AnEmptyOrClosedDatasetIsNotSearched) {
    Mostrar();
    CDS.Close();
    Digitar(QStringLiteral("a"));
    EXPECT_EQ(F->nLblFind->Caption(), QString());
    TnFrmFullScreenGrid Sem;
    Sem.Pesquisar(true);
    EXPECT_FALSE(Sem.PesquisarChave(QStringLiteral("a")));
}

}  // namespace
