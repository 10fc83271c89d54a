// TnDMClientDataSetFDSQLite over embedded Firebird and the PostgreSQL server of scripts/test-env
// (TARNEX_TEST_FB_DIR, TARNEX_TEST_PG); without them the tests fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtilMini/Modos.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDMClientDataSetFDSQLite_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/datasets/nFDTable_U.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "tests/data/BancosTeste.h"

namespace {

using bancoteste::ErroDe;
using testutil::RequireEnv;

// The rows of the source table T (A, B, N) in each database.
const QStringList Linhas = {QStringLiteral("insert into %1 values (1, 2, 'x')"), QStringLiteral("insert into %1 values (1, 1, 'y')"),
                            QStringLiteral("insert into %1 values (0, 5, 'z')")};

// The suite runs each test twice, the bool parameter choosing PostgreSQL when true and Firebird
// when false. SetUp builds a source table of three rows under a name holding the process id, so
// that test processes running side by side do not touch each other's data.
class nDMClientDataSetFDSQLiteTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Reset before any connection is made, because the two parameter values put different
        // kinds of database behind the same process.
        nTipos::ResetTipoConAtual();
        if (GetParam()) {
            Esquema = QStringLiteral("dmsqlite_%1").arg(getpid());
            // This connection serves the preparation only and ends with the branch; the tests work
            // through C, which is opened once the table exists.
            TFDConnection Pg;
            bancoteste::Configurar(Pg, bancoteste::PgParams());
            // A schema left under the same process id would make the create below fail.
            Pg.ExecSQL(QStringLiteral("drop schema if exists %1 cascade").arg(Esquema));
            Pg.ExecSQL(QStringLiteral("create schema %1").arg(Esquema));
            Tabela = Esquema + QStringLiteral(".t");
            Pg.ExecSQL(QStringLiteral("create table %1 (A integer, B integer, N varchar(5))").arg(Tabela));
            for (const QString& L : Linhas)
                Pg.ExecSQL(L.arg(Tabela));
            bancoteste::Configurar(C, bancoteste::PgParams());
        } else {
            Arquivo = RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/dmsqlite_%1.fdb").arg(getpid());
            Tabela = QStringLiteral("T");
            QStringList Comandos{QStringLiteral("create table T (A integer, B integer, N varchar(5))")};
            for (const QString& L : Linhas)
                Comandos << L.arg(Tabela);
            bancoteste::CriarFirebirdEmbutido(Arquivo, Comandos);
            bancoteste::ConfigurarFirebird(C, Arquivo);
        }
        C.Open();
    }
    // C is closed before its database is removed. Only one of Esquema and Arquivo is filled per
    // run, so the other side passes an empty name or an empty list.
    void TearDown() override {
        C.Close();
        bancoteste::ApagarBancos(Esquema, Arquivo.isEmpty() ? QStringList() : QStringList{Arquivo});
        nUtil::GanchoAtualizarProgRadial.Limpar();
    }
    // Returns a module that is set up but not yet loaded. Ordem is glued straight onto the table
    // name, so it must be empty or start with a space. The local table is called T in both runs,
    // even where the source is a schema-qualified name such as dmsqlite_123.t. The module keeps a
    // pointer to C and must not outlive the fixture.
    std::unique_ptr<TnDMClientDataSetFDSQLite> Modulo(const QString& Ordem) {
        auto DM = std::make_unique<TnDMClientDataSetFDSQLite>();
        DM->nSQLDataSet->SetSQLConnection(&C);
        DM->nSQLDataSet->SetCommandText(QStringLiteral("select A, B, N from ") + Tabela + Ordem);
        DM->nFDTable->SetTableName(QStringLiteral("T"));
        return DM;
    }
    QString Esquema, Arquivo, Tabela;
    TnSQLConnection C;
};

TEST_P(nDMClientDataSetFDSQLiteTest, CopiesRowsWithAUniqueIndexAndReloadsOnRefresh) {
    auto DM = Modulo(QStringLiteral(" order by A, B"));
    DM->nClientDataSetOpen();
    TnFDTable& T = *DM->nFDTable;
    ASSERT_TRUE(T.Active());
    EXPECT_EQ(T.RecordCount(), 3);
    // The ORDER BY columns "A, B" come back as the local index, joined by a semicolon.
    EXPECT_EQ(T.IndexFieldNames(), QStringLiteral("A;B"));
    T.First();
    // Sorted by A and then B the rows are (0,5,z), (1,1,y), (1,2,x), so the row inserted last
    // comes first.
    EXPECT_EQ(T.FieldByName(QStringLiteral("N"))->AsString(), QStringLiteral("z"));
    EXPECT_FALSE(DM->nSQLDataSet->Active());
    // Loading left the query closed, so it is opened again around the call that builds the index
    // statement.
    DM->nSQLDataSet->Open();
    EXPECT_EQ(DM->MontarIndiceUnico(), QStringLiteral("CREATE UNIQUE INDEX ixT_A_B ON T(A,B);"));
    DM->nSQLDataSet->Close();

    // The file is the module's own, in a private folder.
    const QFileInfo Info(DM->Arquivo());
    EXPECT_TRUE(Info.exists());
    EXPECT_TRUE(Info.absolutePath().startsWith(QDir(nUtilMini::PegarDirTemp()).absolutePath()));
    // The mask keeps just the group and other bits, and none of them may be set on the folder.
    EXPECT_EQ(QFile::permissions(Info.absolutePath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                        QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // A second module over the same source lives beside the first and must get a file of its own.
    // Without an ORDER BY it also gets no index.
    auto Outro = Modulo(QString());
    Outro->nClientDataSetOpen();
    EXPECT_NE(Outro->Arquivo(), DM->Arquivo());
    EXPECT_EQ(Outro->nFDTable->RecordCount(), 3);
    EXPECT_EQ(Outro->nFDTable->IndexFieldNames(), QString());

    // A reload replaces the rows instead of adding to them: the count stays 3 and does not become
    // 6. The second call shows that the reload can be repeated.
    DM->Refresh();
    EXPECT_EQ(T.RecordCount(), 3);
    DM->Refresh();
    EXPECT_EQ(T.RecordCount(), 3);

    // The path is copied first because the module that knows it is destroyed on the next line.
    const QString Caminho = DM->Arquivo();
    DM.reset();
    EXPECT_FALSE(QFile::exists(Caminho));
    // Destroying one module removes its own file and leaves the other's in place.
    EXPECT_TRUE(QFile::exists(Outro->Arquivo()));
}

TEST_P(nDMClientDataSetFDSQLiteTest, TheLocalTableKeepsTheSourcesFieldTypes) {
    const QString U = GetParam() ? Esquema + QStringLiteral(".u") : QStringLiteral("U");
    C.ExecSQL(QStringLiteral("create table %1 (G bigint, V varchar(10), X numeric(15,2), D timestamp)").arg(U));
    // 3000000000 is above 2147483647, the largest signed 32-bit integer, so a local column
    // narrowed to 32 bits could not return it.
    C.ExecSQL(QStringLiteral("insert into %1 values (3000000000, 'texto', 12.34, '2024-03-05 10:20:30')").arg(U));
    TnDMClientDataSetFDSQLite DM;
    DM.nSQLDataSet->SetSQLConnection(&C);
    DM.nSQLDataSet->SetCommandText(QStringLiteral("select G, V, X, D from ") + U);
    DM.nFDTable->SetTableName(QStringLiteral("U"));
    DM.nClientDataSetOpen();
    TnFDTable& T = *DM.nFDTable;
    ASSERT_EQ(T.RecordCount(), 1);
    auto Campo = [&](const char* Nome) { return T.FieldByName(QLatin1String(Nome)); };
    EXPECT_EQ(Campo("G")->AsLargeInt(), 3000000000LL);
    // The varchar must stay a sized text field of 10 characters and not turn into a blob.
    EXPECT_FALSE(Campo("V")->IsBlob());
    EXPECT_EQ(Campo("V")->Size(), 10);
    EXPECT_EQ(Campo("V")->AsString(), QStringLiteral("texto"));
    // The text form of a number uses the decimal comma, so 12.34 reads as "12,34".
    EXPECT_EQ(Campo("X")->AsString(), QStringLiteral("12,34"));
    EXPECT_EQ(Campo("D")->DataType(), ftTimeStamp);
    EXPECT_EQ(Campo("D")->AsDateTime(), rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0));
}

// Two source rows have A = 1, so a unique index on A alone cannot hold them and the load must
// fail.
TEST_P(nDMClientDataSetFDSQLiteTest, AnOrderByThatIsNotUniqueFailsWithTheLeadLine) {
    auto DM = Modulo(QStringLiteral(" order by A"));
    const QString Erro = ErroDe([&] { DM->nClientDataSetOpen(); });
    EXPECT_TRUE(Erro.contains(nDMClientDataSetFDSQLite_U::SOrderByUnico + QStringLiteral("UNIQUE constraint failed")))
        << Erro.toStdString();
    // The source query has to be closed on the failing path as well.
    EXPECT_FALSE(DM->nSQLDataSet->Active());
}

INSTANTIATE_TEST_SUITE_P(Bancos, nDMClientDataSetFDSQLiteTest, ::testing::Values(false, true),
                         [](const auto& I) { return I.param ? "PostgreSQL" : "Firebird"; });

TEST(nDMClientDataSetFDSQLiteSemBancoTest, AModuleNeverLoadedDeletesNothingAndProgressErrorsStop) {
    QDir().mkpath(nUtilMini::PegarDirTemp());
    const QString Pasta = QDir(nUtilMini::PegarDirTemp()).filePath(QStringLiteral("sqlite"));
    // The folder is listed before the module exists and again after its scope has ended, so a file
    // created or deleted by an unloaded module would show as a difference.
    const QStringList Antes = QDir(Pasta).entryList(QDir::Files);
    {
        TnDMClientDataSetFDSQLite DM;
        EXPECT_TRUE(DM.Arquivo().isEmpty());
        // The hook throws in place of a progress display. The handler must swallow the error, and
        // its text is looked for in the log further down.
        nUtil::GanchoAtualizarProgRadial.Definir([](TComponent*) { throw Exception(QStringLiteral("falhou")); });
        EXPECT_NO_THROW(DM.FDBatchMoveProgress(&DM));
        // The hook is global and this test has no fixture to clear it, so it is emptied as soon as
        // it has served.
        nUtil::GanchoAtualizarProgRadial.Limpar();
        // One call on the module has to reach both the local table and the source query.
        DM.SetIgnorarProgRadial(true);
        EXPECT_TRUE(DM.nFDTable->IgnorarProgRadial);
        EXPECT_TRUE(DM.nSQLDataSet->IgnorarProgRadial);
        EXPECT_FALSE(DM.nFDTable->PodeAlterarChave);
        EXPECT_TRUE(DM.nSQLDataSet->FetchOptions()->Unidirectional());
    }
    EXPECT_EQ(QDir(Pasta).entryList(QDir::Files), Antes);
    QString Log;
    for (const QString& Nome : QDir(nUtilMini::PegarDirTemp()).entryList({QStringLiteral("*ProgRadial_erroThID*.wog")}))
        Log += QString::fromLatin1(testutil::ReadAll(QDir(nUtilMini::PegarDirTemp()).filePath(Nome)));
    EXPECT_TRUE(Log.contains(QStringLiteral("falhou"))) << Log.toStdString();
}

// The helper is given a plain local table, with no database behind it. Its command text is the
// table name, and what such a table lacks comes back empty: an empty provider name and a null
// parameter list.
TEST(nDMClientDataSetFDSQLiteSemBancoTest, HelperReachesTheLocalTable) {
    TnFDTable T;
    T.Caption = QStringLiteral("Local");
    T.CadCons = QStringLiteral("cad");
    T.SetTipoForm(ntfConGrid);
    T.SetTableName(QStringLiteral("T"));
    TnDataSetHelper::SetIndexFieldNames(&T, QStringLiteral("A;B"));
    EXPECT_EQ(TnDataSetHelper::GetCaption(&T), QStringLiteral("Local"));
    EXPECT_EQ(TnDataSetHelper::GetCadCons(&T), QStringLiteral("cad"));
    EXPECT_EQ(TnDataSetHelper::GetTipoForm(&T), ntfConGrid);
    EXPECT_EQ(TnDataSetHelper::GetCommandText(&T), QStringLiteral("T"));
    EXPECT_EQ(TnDataSetHelper::GetIndexFieldNames(&T), QStringLiteral("A;B"));
    EXPECT_EQ(TnDataSetHelper::GetProviderName(&T), QString());
    EXPECT_EQ(TnDataSetHelper::GetParams(&T), nullptr);
}

}  // namespace
