#pragma once
// A report run end to end: a definition of tests/fixtures/report loaded with LoadFromFile, on the
// VENDAS fixture in embedded Firebird or the test environment's PostgreSQL (one database per
// test), through a connected data model whose connection "BASE" belongs to a form, into a
// preview with its toolbar; parameters are not asked unless a test shows the window.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "TarnexPaths.h"
#include "core/nTipos.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/nDataInicializacao.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/widgets/Forms.h"
#include "queryeditor/npq_DBX.h"
#include "report/nrwClass.h"
#include "tests/report/PrintFixture.h"
#include "tests/report/VendasScript.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwView.h"

namespace runtest {

using printtest::TPagina;
using tresbancos::TBanco;

inline std::string S(const QString& Text) {
    return Text.toStdString();
}

inline QString Fixture(const QString& Name) {
    return QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/report/") + Name;
}

class ReportRunFixture : public testutil::TScriptedFixture, public ::testing::WithParamInterface<TBanco> {
protected:
    tresbancos::TBancoTeste Banco{GetParam(), QStringLiteral("execucao")};
    TForm Form{nullptr};
    TnSQLConnection* Base = new TnSQLConnection(&Form);
    TFDQuery DataSet;
    TnpqDBXDataModel Model;
    TnrwPreview Preview;
    TnrwPreviewToolbar Toolbar;
    std::unique_ptr<TnrwReport> R = std::make_unique<TnrwReport>();

    void SetUp() override {
        // The program's field classes, each with its definition.
        nData::Inicializar();
        TnpqPowerQuery::InstallSelectBuilder();
        nTipos::SetTipoConAtual(Banco.Tipo());
        Banco.Executar(vendasteste::Statements(GetParam() == TBanco::Firebird ? QStringLiteral("vendas-firebird.sql")
                                                                             : QStringLiteral("vendas-postgresql.sql")));
        Base->SetName(QStringLiteral("BASE"));
        Banco.Configurar(*Base);
        Banco.Abrir(*Base);
        DataSet.SetName(QStringLiteral("Main"));
        DataSet.SetConnection(Base);
        TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"),
                                                      QStringLiteral("VENDAS")));
        T->CreateField(QStringLiteral("ID"), QStringLiteral("ID"), ftInteger, 0);
        T->CreateField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), ftString, 40);
        T->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 0);
        Toolbar.SetPreview(&Preview);
        Preview.SetToolbar(&Toolbar);
    }
    void TearDown() override {
        R.reset();
        DataSet.Close();
        Base->Close();
        nTipos::ResetTipoConAtual();
        testutil::TScriptedFixture::TearDown();
    }

    // The definition read from the fixture file, bound to the model, dataset and preview.
    void Load(const QString& Name) {
        R->SetDataModel(&Model);
        ASSERT_TRUE(R->LoadFromFile(Fixture(Name)));
        R->SetDataQuery(&DataSet);
        R->SetPreview(&Preview);
        R->SetDisplayParams(false);
    }

    // The loaded report driven by the test library of that name (tests/helpers), its
    // TipoRelatorio saying what the code does.
    void UseCode(const QString& Library, const QString& Acao) {
        TStringList Folders;
        Folders.Add(QStringLiteral(TARNEX_TEST_HELPERS_DIR));
        Model.SetDirBaseDLL(&Folders);
        R->SetDllName(Library);
        R->SetTipoRelatorio(Acao);
    }

    std::vector<TPagina> Pages() { return printtest::LerPaginas(Preview.Store()); }

    // Label records of a page whose text starts with Prefix, their texts in order.
    static QStringList Texts(const TPagina& P, const QString& Prefix = QString()) {
        QStringList Out;
        for (const QString& T : P.Textos) {
            if (T.startsWith(Prefix)) {
                Out << T.left(T.lastIndexOf(u'@'));
            }
        }
        return Out;
    }
    // Top of a label text ("text@top").
    static Integer TopOf(const QString& Entry) { return Entry.mid(Entry.lastIndexOf(u'@') + 1).toInt(); }

    // One value of an aggregate query, or the rows of a query as "a|b".
    QStringList Rows(const QString& Sql) {
        TFDQuery Q;
        Q.SetConnection(Base);
        Q.SQL()->SetText(Sql);
        Q.Open();
        QStringList Out;
        for (; !Q.Eof(); Q.Next()) {
            QStringList V;
            for (Integer F = 0; F < Q.FieldCount(); ++F) {
                V << Q.Fields()->Fields(F)->AsString();
            }
            Out << V.join(u'|');
        }
        return Out;
    }

    void Exec(const QString& Sql) { Banco.Executar({Sql}); }

    // The next prompt is an error dialog with exactly Text and an OK button, which is clicked.
    void ExpectError(const QString& Text) {
        Script.ExpectModal().Do([Text](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Form, nullptr);
            EXPECT_EQ(S(Form->GetMessage()), S(Text));
            EXPECT_EQ(Form->Botoes().size(), 1u);
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }
};

}  // namespace runtest
