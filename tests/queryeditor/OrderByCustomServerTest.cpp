// The user's own sort order: on the parameter screen of a run, "Personalizar" in "Ordenar Q1"
// opens the order-by form on a copy of the order, and the confirmed order sorts the run's rows
// (VENDAS fixture in embedded Firebird).
#include <gtest/gtest.h>

#include <memory>

#include "TarnexPaths.h"
#include "core/nTipos.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "platform/db/FDQuery.h"
#include "platform/os/Keys.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqCfgOrderBy.h"
#include "queryeditor/npqCfgOrderByFld.h"
#include "queryeditor/npqQueryEditor.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/queryeditor/VendasDefinition.h"
#include "tests/report/VendasScript.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"
#include "ui/nLabel_U.h"

namespace {

using qetest::ClickRow;
using qetest::FieldsOf;
using qetest::ItemsOf;
using qetest::RowsOf;
using testutil::FormOf;

// Converts to UTF-8, so expectations compare with plain string literals and a failed one prints
// the text itself.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// The members are destroyed in reverse order of declaration: V goes first, then Form, and Banco
// after them, so the test database outlives the form that the connection was opened with. Base is
// a plain pointer filled in by SetUp.
class OrderByCustomServer : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        nData::Inicializar();
        // The hooks are shared by the whole process, and the copy is taken before the editor's
        // dialogs are installed. TearDown assigns it back, so a later test starts with the hooks
        // this one found.
        FHooks = npqEditor::Hooks();
        npqQueryEditor::InstallQueryEditorDialogs();
        TnpqPowerQuery::InstallSelectBuilder();
        // The current connection type is global too. It is set from the test database before the
        // script runs and the connection opens, and TearDown resets it.
        nTipos::SetTipoConAtual(Banco.Tipo());
        Banco.Executar(vendasteste::Statements(QStringLiteral("vendas-firebird.sql")));
        Base = qetest::OpenBase(Form, Banco);
        // Both BuildQuery calls of the test have to pass through the parameter window, since that
        // is where the custom order is chosen.
        V.Def.SetDisplayParams(true);
    }
    void TearDown() override {
        Base->Close();
        nTipos::ResetTipoConAtual();
        npqEditor::Hooks() = FHooks;
        testutil::TScriptedFixture::TearDown();
    }

    // The first rows of a statement on the server, "CLIENTE|VALOR".
    QStringList Rows(const QString& Sql, Integer Count) {
        TFDQuery Q;
        Q.SetConnection(Base);
        Q.SQL()->SetText(Sql);
        Q.Open();
        QStringList Out;
        // Stops at the end of the result or after Count rows, whichever comes first, so a short
        // result gives a short list. Sql must return columns named CLIENTE and VALOR, because the
        // values are fetched by name and not by position.
        for (; !Q.Eof() && Out.size() < Count; Q.Next()) {
            Out << Q.FieldByName(QStringLiteral("CLIENTE"))->AsString() + u'|' + Q.FieldByName(QStringLiteral("VALOR"))->AsString();
        }
        return Out;
    }

    // The next prompt is the parameter window: "Personalizar" is chosen in "Ordenar Q1" with the
    // keyboard (Home first, so that End changes the choice), then Button closes it.
    void ExpectParamsChoosingCustom(const char* Button) {
        // The steps run later, when BuildQuery opens the window, so the lambda keeps the pointer
        // Button and not a copy of the text. Callers must pass a string that lives that long, such
        // as a literal.
        Script.ExpectModal(QStringLiteral("frmnpqParams")).Do([this, Button](TModalWindow& W) {
            TLiveWindow Live(W);
            // The frame is looked up by the parameter's name, oQ1. A missing frame and one that is
            // not a combo box both give null here; the assertion then leaves this lambda, not the
            // test function.
            auto* Frame = dynamic_cast<TnFraCtrlNDComboBox*>(V.Def.Params()->EdFindFieldControl(QStringLiteral("oQ1")));
            ASSERT_NE(Frame, nullptr);
            // rfind with position 0 is a prefix test: it yields 0 if the caption starts with
            // "Ordenar Q1" and npos otherwise, so text after the prefix is accepted.
            EXPECT_EQ(S(Frame->nLabel->Caption()).rfind("Ordenar Q1", 0), 0u);
            Frame->nComboBox->SetFocus();
            Live.PressKey(VK_HOME);
            Live.PressKey(VK_END);
            // -2 is the value that stands for the user's own order. The test meets it again as
            // OrderBy's Selected() once the run is confirmed.
            EXPECT_EQ(S(Frame->Text()), "-2");
            Live.Click(QString::fromLatin1(Button));
        });
    }

    npqEditor::THooks FHooks;
    tresbancos::TBancoTeste Banco{tresbancos::TBanco::Firebird, QStringLiteral("ordem")};
    TForm Form{nullptr};
    TnSQLConnection* Base = nullptr;
    qetest::TVendasDefinition V;
};

// Each run is scripted before its BuildQuery call: first the parameter window, then the order form
// that opens from it. The first run confirms both windows and checks the SQL and its rows; the
// second cancels both and checks that nothing was lost.
TEST_F(OrderByCustomServer, PersonalizarEditsACopyOfTheUsersOrderThatSortsTheRun) {
    ExpectParamsChoosingCustom("cmdOk");
    Script.ExpectModal(QStringLiteral("Configurar Ordenação")).Do([](TModalWindow& W) {
        auto& F = FormOf<TnpqFormCfgOrderBy>(W);
        TLiveWindow Live(W);
        EXPECT_FALSE(F.panLeft->Visible()) << "no lists";
        EXPECT_FALSE(F.splLeft->Visible());
        EXPECT_FALSE(F.splSelection->Visible());
        EXPECT_TRUE(F.FraFld->Visible());
        EXPECT_EQ(ItemsOf(F.FraFld->lstFields->Items()), QStringList({"CLIENTE", "DATA", "VALOR"}));
        EXPECT_EQ(F.FraFld->lvwOrderBy->Items()->Count(), 0) << "the first time: empty";
        // Rows are counted from 0 in the list CLIENTE, DATA, VALOR, so 2 picks VALOR and the 0
        // below picks CLIENTE.
        ClickRow(F.FraFld->lstFields->ListWidget(), 2);
        Live.Click(QStringLiteral("cmdAdd"));
        // This click on the order's first row is what makes VALOR descending: no other step
        // touches the direction, and the list then reads "VALOR-,CLIENTE", with the minus sign on
        // VALOR.
        ClickRow(F.FraFld->lvwOrderBy->TreeWidget(), 0, true);
        ClickRow(F.FraFld->lstFields->ListWidget(), 0);
        Live.Click(QStringLiteral("cmdAdd"));
        EXPECT_EQ(S(RowsOf(F.FraFld->lvwOrderBy)), "VALOR-,CLIENTE");
        Live.Click(QStringLiteral("cmdOK"));
    });
    ASSERT_TRUE(V.Def.BuildQuery());
    TnpqPowerOrderBy* O = V.Q1->OrderBy();
    ASSERT_NE(O->CustomSeq(), nullptr);
    EXPECT_EQ(S(O->CustomSeq()->Alias()), "Personalizar");
    EXPECT_EQ(S(FieldsOf(O->CustomSeq())), "VALOR-,CLIENTE");
    EXPECT_EQ(O->Selected(), -2);
    const QString Sql = V.Q1->SQL()->Text().trimmed();
    // Searches backwards from the end, so an "Order By" nested earlier in the statement is not
    // mistaken for the final one.
    const qsizetype OrderAt = Sql.lastIndexOf(QStringLiteral("Order By"), -1, Qt::CaseInsensitive);
    ASSERT_GE(OrderAt, 0) << S(Sql);
    const QString Order = Sql.mid(OrderAt).simplified();
    EXPECT_TRUE(Order.contains(QStringLiteral("VALOR"), Qt::CaseInsensitive)) << S(Order);
    // Also fails if CLIENTE is missing: indexOf would give -1, which is below VALOR's position,
    // already known to be 0 or more.
    EXPECT_LT(Order.indexOf(QStringLiteral("VALOR"), 0, Qt::CaseInsensitive),
              Order.indexOf(QStringLiteral("CLIENTE"), 0, Qt::CaseInsensitive))
        << S(Order);
    EXPECT_TRUE(Order.contains(QStringLiteral("Desc"), Qt::CaseInsensitive)) << S(Order);
    // The server judges the order, not the SQL text. Rows that tie on both columns read the same
    // as "CLIENTE|VALOR", so their relative order cannot upset the comparison.
    EXPECT_EQ(Rows(Sql, 5), Rows(QStringLiteral("select CLIENTE, VALOR from VENDAS order by VALOR desc, CLIENTE"), 5))
        << S(Sql);

    // Again, cancelled after emptying it: the order confirmed last stays.
    ExpectParamsChoosingCustom("cmdCancel");
    Script.ExpectModal(QStringLiteral("Configurar Ordenação")).Do([](TModalWindow& W) {
        auto& F = FormOf<TnpqFormCfgOrderBy>(W);
        TLiveWindow Live(W);
        EXPECT_EQ(S(RowsOf(F.FraFld->lvwOrderBy)), "VALOR-,CLIENTE") << "the order confirmed last";
        // Emptying touches the form's copy. The cancel that follows must leave CustomSeq with both
        // of its fields, which is checked after the run.
        Live.Click(QStringLiteral("cmdDelAll"));
        EXPECT_EQ(F.FraFld->lvwOrderBy->Items()->Count(), 0);
        Live.Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_FALSE(V.Def.BuildQuery());
    EXPECT_EQ(S(FieldsOf(O->CustomSeq())), "VALOR-,CLIENTE");
}

}  // namespace
