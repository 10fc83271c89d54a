#pragma once
// A query builder panel on a shown form over the programs' data model (TnpqDBXDataModel) on a
// test database: the data model's table CLIENTES, the definition bound to it and its main dataset
// "Principal" for runs.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/TresBancos.h"

namespace qetest {

struct TServerPanel {
    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TForm Form{nullptr};
    TnSQLConnection* Base = nullptr;
    TnSQLDataSet* DataSet = nullptr;
    TnpqDBXDataModel Model;
    TnpqTable* Cli = nullptr;
    TnpqPowerQuery Def;
    TnpqQueryEditor* Editor = nullptr;

    // The database with the statements run (they create CLIENTES), the panel on a 1400 x 800 form.
    void Open(tresbancos::TBanco Kind, const QString& Name,
              const std::function<QStringList(const tresbancos::TBancoTeste&)>& Statements) {
        TnpqPowerQuery::InstallSelectBuilder();
        Banco = std::make_unique<tresbancos::TBancoTeste>(Kind, Name);
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar(Statements(*Banco));
        Base = OpenBase(Form, *Banco);
        Form.SetBounds(0, 0, 1400, 800);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Editor->SetAlign(alClient);
        Form.Show();
        Cli = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTES")));
        Def.SetDataModel(&Model);
        DataSet = new TnSQLDataSet(&Form);
        DataSet->SetName(QStringLiteral("Principal"));
        DataSet->SetSQLConnection(Base);
        Def.SetDataQuery(DataSet);
        Def.SetDisplayParams(false);
    }
    void Close() {
        delete Editor;
        Editor = nullptr;
        DataSet->Close();
        Base->Close();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }
    // Runs the definition; the model's notes about the fields' definitions are answered unseen.
    bool Execute() {
        THeadlessInteraction Quiet;
        const rtl::TInteractionGuard Unscripted(Quiet);
        const rtl::TInteractionLog Log = rtl::SetInteractionLog([](const QString&) {});
        const bool Ok = Def.Execute(QString());
        rtl::SetInteractionLog(Log);
        return Ok;
    }
};

}  // namespace qetest
