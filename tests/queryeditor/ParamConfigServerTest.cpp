// The parameter configuration end to end on embedded Firebird's VENDAS table: a caption given in
// the configuration window is the one the parameter window shows when the definition runs, and
// the value typed there filters the rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqCfgParams.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/report/VendasScript.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"
#include "ui/nLabel_U.h"

namespace {

using tresbancos::TBanco;

// Gives UTF-8 text that gtest can compare with literals and print.
std::string S(const QString& Text) {
    return Text.toStdString();
}

class ParamConfigServer : public testutil::TScriptedFixture {
protected:
    // Copied when the fixture is constructed, which is before SetUp installs the dialogs, so
    // TearDown can restore the earlier hooks.
    npqEditor::THooks Hooks = npqEditor::Hooks();
    // Held by pointer because the database is created in the middle of SetUp, after the field
    // classes are initialised, and dropped at a fixed point of TearDown, once the connection is
    // closed.
    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TForm Form{nullptr};
    TnSQLConnection* Base = nullptr;
    TnSQLDataSet* DataSet = nullptr;
    TnpqDBXDataModel Model;
    TnpqPowerQuery Def;

    void SetUp() override {
        // The program's field classes, which the parameter window's frames are built of.
        nData::Inicializar();
        npqQueryEditor::InstallQueryEditorDialogs();
        TnpqPowerQuery::InstallSelectBuilder();
        Banco = std::make_unique<tresbancos::TBancoTeste>(TBanco::Firebird, QStringLiteral("cfgparam"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar(vendasteste::Statements(QStringLiteral("vendas-firebird.sql")));
        Base = qetest::OpenBase(Form, *Banco);
        TnpqTable* Vendas = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("VENDAS")));
        ASSERT_NE(Vendas, nullptr);
        DataSet = new TnSQLDataSet(&Form);
        DataSet->SetName(QStringLiteral("Principal"));
        DataSet->SetSQLConnection(Base);
        Def.SetDataModel(&Model);
        Def.SetDataQuery(DataSet);
        TnpqQuery* Q = Def.Queries(0);
        Q->AddTable(Vendas->TableAlias(), QStringLiteral("VENDAS"));
        const QString Cliente = qetest::FieldAlias(Vendas, QStringLiteral("CLIENTE"));
        // The order of the values is the order of the result's columns: ID becomes field 0 and
        // CLIENTE field 1, which is where the test reads the customer.
        Q->AddValue(Vendas->TableAlias(), qetest::FieldAlias(Vendas, QStringLiteral("ID")), QString());
        Q->AddValue(Vendas->TableAlias(), Cliente, QString());
        Integer Index = -1;
        TnpqFilterValue* V = Q->Filter()->AddValue(0, QString(), Cliente, Index);
        ASSERT_NE(V, nullptr);
        // The name in brackets makes the condition ask for the parameter pCliente at run time.
        // That is the parameter the test captions in one window and fills in the other.
        V->AddFilter(1, npqFilterEqual, QStringLiteral("[pCliente]|"), false, true);
        TnpqPowerOrderBy* O = Q->OrderBy();
        O->Seqs(O->AddSeq(QStringLiteral("Cliente"), false))->AddField(Cliente, npqSortFldAscending, false);
        for (const char* Alias : {"pUser1", "pUser2"}) {
            TnpqParamDef User;
            User.Alias = QString::fromLatin1(Alias);
            User.ParType = npqptUser;
            User.Visible = false;
            Def.Params()->AddParam(User);
        }
    }
    void TearDown() override {
        // From the user to the used: the dataset runs on Base, and Base is connected to Banco, so
        // the database goes after both are closed and the global connection pointer is cleared.
        DataSet->Close();
        Base->Close();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
        npqEditor::Hooks() = Hooks;
        testutil::TScriptedFixture::TearDown();
    }
};

// Two windows in sequence. The caption is set while configuring, then Execute builds the parameter
// window from the same set, where the test reads the caption back and gives the value to filter
// by.
TEST_F(ParamConfigServer, TheCaptionSetInTheWindowIsTheRunsFrameCaption) {
    Script.ExpectModal(QStringLiteral("npqFormCfgParam")).Do([](TModalWindow& W) {
        auto& F = testutil::FormOf<TnpqFormCfgParam>(W);
        TListItem* Row = nullptr;
        // Finds the row by caption, since its index depends on the parameters' positions. Row
        // stays null if there is no such row, and the assertion below then stops the steps.
        for (Integer I = 0; I < F.lvParams->Items()->Count(); ++I) {
            if (F.lvParams->Items()->Item(I)->Caption() == QStringLiteral("pCliente")) {
                Row = F.lvParams->Items()->Item(I);
            }
        }
        ASSERT_NE(Row, nullptr);
        F.lvParams->SetFocus();
        F.lvParams->SetSelected(Row);
        // Selecting from code is followed by a direct call of the click handler, in place of the
        // mouse event a user would cause; the editors must show pCliente before the caption is
        // typed.
        F.lvParamsClick(F.lvParams);
        F.edtCaption->SetFocus();
        F.edtCaption->SetText(QStringLiteral("Cliente"));
        TLiveWindow(W).Click(QStringLiteral("cmdOk"));
    });
    ASSERT_TRUE(Def.CompileParamsConfig(false));

    TnpqPowerParam* Set = Def.Params();
    QString Shown;
    // The caption is copied into Shown while the window is open, because the frame is that
    // window's. Capturing Shown by reference is sound: the steps run inside Execute, before this
    // function returns.
    Script.ExpectModal(QStringLiteral("frmnpqParams")).Do([Set, &Shown](TModalWindow& W) {
        TnFraCtrlND* Frame = Set->EdFindFieldControl(QStringLiteral("pCliente"));
        ASSERT_NE(Frame, nullptr);
        Shown = Frame->nLabel->Caption();
        Set->SetControlValue(QStringLiteral("pCliente"), QStringLiteral("ACME"));
        TLiveWindow(W).Click(QStringLiteral("cmdOk"));
    });
    Def.SetDisplayParams(true);
    ASSERT_TRUE(Def.Execute(QString()));
    EXPECT_EQ(S(Shown), "Cliente");
    ASSERT_TRUE(DataSet->Active());
    Integer Rows = 0;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        // Trimmed, so padding from the column cannot spoil the comparison. With an empty result
        // this loop checks nothing; the lower bound on Rows covers that case.
        EXPECT_EQ(S(DataSet->Fields()->Fields(1)->AsString().trimmed()), "ACME");
        ++Rows;
    }
    // ACME's sales only, of the 1,000.
    EXPECT_GT(Rows, 100);
    // Both bounds are strict, so 101 to 199 rows pass. The lower one rejects an empty or nearly
    // empty result, the upper one a run that ignored the filter.
    EXPECT_LT(Rows, 200);
}

}  // namespace
