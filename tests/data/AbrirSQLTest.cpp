// The ad-hoc query road on embedded Firebird and PostgreSQL (scripts/test-env): modules made,
// opened, released; errors shown and turned into the silent abort; statements run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <memory>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSetMem_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nUtilDB.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/db/Params.h"
#include "platform/os/Process.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

using bancoteste::ErroDe;

// The names sort differently from the codes: by CODIGO the first row is caio, by NOME it is ana,
// so a check on the first row also checks the order. Q has no row for code 3, so a join of the two
// drops bia.
const QStringList Tabelas = {
    QStringLiteral("create table {s}P (CODIGO integer not null primary key, NOME varchar(40))"),
    QStringLiteral("create table {s}Q (CODIGO integer not null primary key, DESCR varchar(20))"),
    QStringLiteral("insert into {s}P values (1, 'caio')"),
    QStringLiteral("insert into {s}P values (2, 'ana')"),
    QStringLiteral("insert into {s}P values (3, 'bia')"),
    QStringLiteral("insert into {s}Q values (1, 'um')"),
    QStringLiteral("insert into {s}Q values (2, 'dois')"),
};

// The boxes shown, through the question hook the message dialogs fill.
QStringList Caixas;
// Stands in for the message dialog: it keeps the text, ignores the other arguments and returns 0
// at once, so a test never waits for a user.
Integer Registrar(const QString& Msg, TMsgDlgType, const QStringList&, Integer, Integer, Integer) {
    Caixas << Msg;
    return 0;
}

using bancoteste::Scripts;

// Counts the data modules now alive. Tests compare it with an earlier count to find a module that
// was not freed.
size_t Modulos() { return TnDM::ModulosVivos().size(); }

// Each test runs twice, the parameter choosing the database server. The fixture owns the database,
// catches the message boxes in Caixas and checks at the end that the number of live modules is
// back where it began.
class AbrirSQLTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Caixas.clear();
        nUtil::PerguntarProc.Definir(&Registrar);
        // Banco is a member and is built before SetUp, so modules it holds are already part of
        // this count. Modules a test makes must be gone before TearDown, which is why they are
        // held in locals of the test body.
        Antes = Modulos();
    }
    void TearDown() override {
        nUtil::PerguntarProc.Limpar();
        // Just one test sets this hook, but clearing it here also covers that test ending early.
        nUtil::GanchoFormPrincipal.Limpar();
        // The program folder outlives the test, so the script archive is deleted and the script
        // state reset, or a later test could resolve names from this one.
        QFile::remove(QDir(rtl::ProgramFolder()).filePath(QStringLiteral("sql.zip")));
        nUtilDB::ReiniciarScriptsSQL();
        EXPECT_EQ(Modulos(), Antes);  // every module made here was freed
    }
    QString T(const QString& SQL) const { return Banco.Texto(SQL); }

    moduloteste::TBancoModulo Banco{GetParam(), Tabelas};
    size_t Antes = 0;
};

// The columns come from two tables, but the rows must still be editable in memory, and releasing
// the dataset must take its whole module with it.
TEST_P(AbrirSQLTest, ClientDatasetOfAJoinIsOpenWritableAndReleasedWithItsModule) {
    // Counted before the open, since without a main form the new module is expected to become a
    // child of DonoModulos.
    const int Filhos = nUtilDB::DonoModulos()->ComponentCount();
    TDataSet* D = nUtilDB::AbrirSQLParams(
        T(QStringLiteral("select P.CODIGO, P.NOME, Q.DESCR from {s}P P join {s}Q Q on Q.CODIGO = P.CODIGO "
                         "where P.CODIGO = 2")),
        nullptr, true);
    auto* CDS = nUtilDB::CDS(D);
    ASSERT_TRUE(CDS->Active());
    EXPECT_EQ(CDS->RecordCount(), 1);
    EXPECT_EQ(CDS->TipoForm(), ntfConGrid);
    // With the change log off, a Post alters the row without keeping the change for a later
    // update.
    EXPECT_FALSE(CDS->LogChanges());
    TnDMClientDataSet* DM = nUtilDB::DMCDS(D);
    EXPECT_EQ(DM->Owner(), nUtilDB::DonoModulos());
    EXPECT_EQ(nUtilDB::DonoModulos()->ComponentCount(), Filhos + 1);
    // The field and its definition each carry a read-only mark of their own, so both are checked
    // for each column.
    for (Integer I = 0; I < CDS->FieldCount(); ++I) {
        EXPECT_FALSE(CDS->Fields()->Fields(I)->ReadOnly()) << I;
        EXPECT_FALSE(CDS->FieldDefs()->Items(I)->Attributes().Contains(faReadonly)) << I;
    }
    CDS->Edit();
    // DESCR belongs to the joined table Q, not to the table the select starts from.
    CDS->FieldByName(QStringLiteral("DESCR"))->SetAsString(QStringLiteral("editado"));
    CDS->Post();
    EXPECT_EQ(CDS->FieldByName(QStringLiteral("DESCR"))->AsString(), QStringLiteral("editado"));

    // The pointer is passed by reference and comes back null. The two counts after it show that
    // the module left its owner and was destroyed.
    nUtilDB::LiberarDataSet(D);
    EXPECT_EQ(D, nullptr);
    EXPECT_EQ(nUtilDB::DonoModulos()->ComponentCount(), Filhos);
    EXPECT_EQ(Modulos(), Antes);
}

TEST_P(AbrirSQLTest, SQLDatasetWithParametersAndTheMainFormAsOwner) {
    // Static so that the hook's lambda can reach it without a capture, and so that it still exists
    // while the hook stays set, up to TearDown.
    static TComponent Principal;
    nUtil::GanchoFormPrincipal.Definir([]() -> TComponent* { return &Principal; });
    TParams Params;
    Params.CreateParam(ftInteger, QStringLiteral("C"), ptInput)->SetAsInteger(1);
    // The value 1 leaves codes 2 and 3, so the first row by code is ana.
    TDataSet* D = nUtilDB::AbrirSQLParams(T(QStringLiteral("select NOME from {s}P where CODIGO > :C order by CODIGO")),
                                          &Params, false, false, -1, QString(), nullptr, true);
    TnSQLDataSet* SDS = nUtilDB::SDS(D);
    // The chain has two steps: the dataset belongs to its module, and the module belongs to the
    // main form.
    EXPECT_EQ(SDS->Owner()->Owner(), &Principal);
    EXPECT_TRUE(SDS->IsUniDirectional());
    EXPECT_EQ(SDS->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("ana"));
    // Released through SDS, so D still holds the old address and must not be read until it is
    // assigned again.
    nUtilDB::LiberarDataSet(SDS);
    EXPECT_EQ(Principal.ComponentCount(), 0);

    // Values: a repeated name on the client dataset takes one value; an array on the SQL dataset.
    D = nUtilDB::AbrirSQL(
        T(QStringLiteral("select CODIGO from {s}P where CODIGO = :C or (CODIGO > :C and NOME = 'bia') order by 1")), 2,
        true);
    // The single value 2 fills both places of :C. Code 2 matches the equality and code 3 matches
    // as greater than 2 with the name bia, which makes two rows.
    EXPECT_EQ(D->RecordCount(), 2);
    EXPECT_EQ(D->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 2);
    nUtilDB::LiberarDataSet(D);
    // The array values go to the parameters in order, :A taking 1 and :B taking 2.
    D = nUtilDB::AbrirSQL(T(QStringLiteral("select CODIGO from {s}P where CODIGO between :A and :B")),
                          rtl::VarArrayOf({1, 2}));
    // Moving to the last row first makes RecNo tell how many rows there are: codes 1 and 2.
    D->Last();
    EXPECT_EQ(D->RecNo(), 2);
    nUtilDB::LiberarDataSet(D);
}

TEST_P(AbrirSQLTest, ScriptNamesAreResolvedAndNamedInTheCaption) {
    // Each pair is a script name and its text. The test then asks for "nomes", so the lookup has
    // to ignore case and supply the .sql ending.
    Scripts(T(QStringLiteral("[('Nomes.sql','select NOME from {s}P order by NOME')]")));
    TDataSet* D = nUtilDB::AbrirSQLParams(QStringLiteral("nomes"), nullptr, true);
    // The caption keeps the name as the caller typed it, not the spelling in the archive.
    EXPECT_EQ(nUtilDB::CDS(D)->Caption, QStringLiteral("nomes"));
    EXPECT_EQ(D->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("ana"));
    nUtilDB::LiberarDataSet(D);
    // Plain SQL has no script name, so the caption stays empty.
    D = nUtilDB::AbrirSQLParams(T(QStringLiteral("select 1 as UM from {s}P")), nullptr, true);
    EXPECT_EQ(nUtilDB::CDS(D)->Caption, QString());
    nUtilDB::LiberarDataSet(D);
}

TEST_P(AbrirSQLTest, ErrorsAreShownWithTheSQLAndEndInTheSilentAbort) {
    const QString SQL = T(QStringLiteral("select NAO_EXISTE from {s}P"));
    for (const bool UsarCDS : {true, false}) {
        // The list gathers boxes from both rounds, so it is emptied before each one to make the
        // count of 1 meaningful.
        Caixas.clear();
        // ErroDe returns the exception class, a colon and the message; the section before the
        // first colon is the class. The user has already seen the box, so the caller gets EAbort,
        // which by convention is not shown again.
        EXPECT_EQ(ErroDe([&] { nUtilDB::AbrirSQL(SQL, rtl::Null(), UsarCDS); }).section(u':', 0, 0),
                  QStringLiteral("EAbort"));
        // Fatal on purpose: the lines below read the first element, which would not exist in an
        // empty list.
        ASSERT_EQ(Caixas.size(), 1);
        // Through the connection module's translation, which may add its own text after it.
        EXPECT_TRUE(Caixas[0].contains(QStringLiteral("\r\n") + SQL)) << Caixas[0].toStdString();
        // PostgreSQL folds unquoted names to lower case and Firebird to upper case, so the column
        // name is compared without regard to case.
        EXPECT_TRUE(Caixas[0].contains(QStringLiteral("NAO_EXISTE"), Qt::CaseInsensitive));
        // An open that fails must free the module it had already made.
        EXPECT_EQ(Modulos(), Antes);
    }
    // Wrong number of values; a script missing from the archive.
    Caixas.clear();
    // The text has one parameter and the array two values, which is refused with the first message
    // checked below.
    EXPECT_ANY_THROW(nUtilDB::AbrirSQL(T(QStringLiteral("select * from {s}P where CODIGO = :C")),
                                       rtl::VarArrayOf({1, 2})));
    Scripts(QStringLiteral("[]"));
    // The archive has no scripts at this point, so the single word is looked up as falta.sql and
    // not found.
    EXPECT_ANY_THROW(nUtilDB::AbrirSQLParams(QStringLiteral("falta"), nullptr, true));
    ASSERT_EQ(Caixas.size(), 2);
    EXPECT_TRUE(Caixas[0].startsWith(QStringLiteral("SetarParamSQL quantidade de parametros menor que de valores.\r\n")));
    // The text ends with the command as the caller gave it, here the bare script name, followed by
    // a full stop.
    EXPECT_EQ(Caixas[1], QStringLiteral("GerarDBModel ()\r\nArquivo não encontrado no arquivo sql.zip : falta.sql\r\n\r\nfalta."));
}

// GerarDBModel throws the detailed message itself, where AbrirSQL shows a box and ends in the
// silent abort. The message puts the script name in the parentheses and the command at the end.
TEST_P(AbrirSQLTest, GerarDBModelFailuresNameTheScriptAndTheCommand) {
    Scripts(QStringLiteral("[('Ruim.sql','update NADA set X = 1')]"));
    // The caller passes just the name Ruim, but the error must end with the script's SQL, since
    // that is what failed.
    const QString Erro = ErroDe([] { nUtilDB::GerarDBModel(QStringLiteral("Ruim"), false, true, true, QString(), nullptr); });
    EXPECT_TRUE(Erro.contains(QStringLiteral(": GerarDBModel (Ruim)\r\n"))) << Erro.toStdString();
    EXPECT_TRUE(Erro.endsWith(QStringLiteral("\r\n\r\nupdate NADA set X = 1"))) << Erro.toStdString();
    // The hyphen makes TMP-P unusable as a table name. The command was given as text and not as a
    // script, so the parentheses stay empty.
    const QString Temporaria = ErroDe([this] {
        nUtilDB::GerarDBModel(T(QStringLiteral("select * from {s}P")), true, false, false, QStringLiteral("TMP-P"), nullptr);
    });
    EXPECT_TRUE(Temporaria.startsWith(QStringLiteral(
        "Exception: GerarDBModel ()\r\nMontarCreateTableDoSelect: nome de tabela inválido: TMP-P\r\n")))
        << Temporaria.toStdString();
    EXPECT_TRUE(Temporaria.endsWith(QStringLiteral("\r\n\r\n") + T(QStringLiteral("select * from {s}P"))));

    // Executed at once; an empty text gives a bare module on the given connection.
    std::unique_ptr<TnDMClientDataSet> DM(
        nUtilDB::GerarDBModel(T(QStringLiteral("update {s}P set NOME = NOME where CODIGO < 3")), false, false, true,
                              QString(), nullptr));
    // Codes 1 and 2 are below 3, hence two rows, and the count is there without a further call to
    // run the command.
    EXPECT_EQ(DM->nSQLDataSet->RowsAffected(), 2);
    // The new module is built before reset destroys the old one, so for a moment both exist.
    DM.reset(nUtilDB::GerarDMClientDataSet(QString(), true, false, false, QString(), Banco.DM->nSQLConnection));
    EXPECT_EQ(DM->nSQLDataSet->SQLConnection(), Banco.DM->nSQLConnection);
    EXPECT_EQ(DM->nClientDataSet->TipoForm(), ntfConGrid);
}

TEST_P(AbrirSQLTest, StackMarkerNamesModulesAndWritesAPrivateTrace) {
    // The mere presence of this empty file in the program folder switches the tracing on.
    const QString Marca = QDir(rtl::ProgramFolder()).filePath(QStringLiteral("ativar.stack.dbmodel"));
    QFile(Marca).open(QIODevice::WriteOnly);
    // The configuration is reset after the marker appears and again after it is removed, so that
    // each change is noticed.
    nUtilConfig::ReiniciarConfig();
    // A fixed tick makes the names predictable and forces three modules onto the same number. The
    // first takes X4242 and the next ones add _2 and _3.
    rtl::SetTickSource([] { return UInt64(4242); });
    const QString SQL = T(QStringLiteral("select * from {s}P"));
    std::unique_ptr<TnDMClientDataSet> A(nUtilDB::GerarDBModel(SQL, true, false, false, QString(), nullptr));
    std::unique_ptr<TnDMClientDataSet> B(nUtilDB::GerarDBModel(SQL, true, false, false, QString(), nullptr));
    std::unique_ptr<TnDMClientDataSet> C(nUtilDB::GerarDBModel(SQL, true, false, false, QString(), nullptr));
    // The clock, the marker and the configuration are shared with later tests, so they are put
    // back before the checks begin.
    rtl::SetTickSource({});
    QFile::remove(Marca);
    nUtilConfig::ReiniciarConfig();
    EXPECT_EQ(A->Name(), QStringLiteral("X4242"));
    EXPECT_EQ(B->Name(), QStringLiteral("X4242_2"));
    EXPECT_EQ(C->Name(), QStringLiteral("X4242_3"));
    const QString Arquivo = nUtil::PegarDirTemp() + QStringLiteral("StackDBModel/X4242_2.txt");
    const QString Texto = QString::fromLatin1(testutil::ReadAll(Arquivo));
    EXPECT_TRUE(Texto.endsWith(QStringLiteral("\r\n") + SQL)) << Texto.toStdString();
    // The file has to hold more than the line break and the SQL, which means that something was
    // written ahead of them.
    EXPECT_GT(Texto.size(), SQL.size() + 2);
    const QFileDevice::Permissions Modo = QFileInfo(Arquivo).permissions();
    EXPECT_TRUE(Modo.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Together with the check above, this allows reading and writing by the owner and nothing
    // else.
    EXPECT_FALSE(Modo & (QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                         QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
                         QFileDevice::ExeOther));
}

// The return value tells whether the dataset was opened or its parameters changed, not whether
// rows were read again: a forced refresh with the same value still returns false.
TEST_P(AbrirSQLTest, AbrirOuAtualizarRefreshesOnlyOnChangeOrForce) {
    for (const bool UsarCDS : {true, false}) {
        TDataSet* D = nUtilDB::AbrirSQL(T(QStringLiteral("select CODIGO from {s}P where CODIGO >= :C order by CODIGO")),
                                        1, UsarCDS);
        const Integer Linhas = D->RecordCount();
        // Rows stay in the table between the two rounds and CODIGO is the primary key, so each
        // round needs its own code: 11 in the first, 10 in the second. Linhas is read anew in each
        // round for the same reason.
        Banco.DM->nSQLConnection->ExecuteDirect(T(QStringLiteral("insert into {s}P values (%1, 'novo')")).arg(10 + UsarCDS));
        // Leaves the first row, so that RecNo 1 after the forced refresh shows that the dataset
        // went back to the start.
        D->Last();
        EXPECT_FALSE(nUtilDB::AbrirOuAtualizar(D, 1, false));
        EXPECT_EQ(D->RecordCount(), Linhas) << UsarCDS;  // not refreshed
        EXPECT_FALSE(nUtilDB::AbrirOuAtualizar(D, 1, true));
        EXPECT_EQ(D->RecordCount(), Linhas + 1) << UsarCDS;
        EXPECT_EQ(D->RecNo(), 1) << UsarCDS;
        EXPECT_TRUE(nUtilDB::AbrirOuAtualizar(D, 2, false));
        EXPECT_EQ(D->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 2) << UsarCDS;
        // A closed dataset opens; Null counts as a change.
        D->Close();
        // Comparing with null matches no row, so the test checks that the dataset is active and
        // not what it holds.
        EXPECT_TRUE(nUtilDB::AbrirOuAtualizar(D, rtl::Null(), false));
        EXPECT_TRUE(D->Active());
        TParams P;
        P.CreateParam(ftInteger, QStringLiteral("C"), ptInput)->SetAsInteger(3);
        EXPECT_TRUE(nUtilDB::AbrirOuAtualizarParams(D, &P, false));
        EXPECT_EQ(D->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 3) << UsarCDS;
        // The same list with the same value 3 is no change; a null list after it is one.
        EXPECT_FALSE(nUtilDB::AbrirOuAtualizarParams(D, &P, false));
        EXPECT_TRUE(nUtilDB::AbrirOuAtualizarParams(D, nullptr, false));
        nUtilDB::LiberarDataSet(D);
    }
}

TEST_P(AbrirSQLTest, ExecutarSQLDirectOrPreparedWithValuesAsParametersOnly) {
    // Without values the statement runs directly and returns the number of rows touched, here the
    // three rows created at the start.
    EXPECT_EQ(nUtilDB::ExecutarSQL(T(QStringLiteral("update {s}P set NOME = NOME"))), 3);
    // Calls with values need the global SQL module, where calls without them use the connection
    // module, so one is set up here.
    TnDMSQLDataSet Global;
    nDMSQLDataSet_U::nDMSQLDataSet = &Global;
    // The quote, the semicolon, the comment mark and the line break would change the statement if
    // the text were pasted into it. Sent as a parameter, it must come back character for
    // character.
    const QString Perigoso = QStringLiteral("a'); delete from P; --\r\nx");
    EXPECT_EQ(nUtilDB::ExecutarSQL(T(QStringLiteral("insert into {s}P (CODIGO, NOME) values (:C, :N)")),
                                   rtl::VarArrayOf({9, Perigoso})),
              1);
    Scripts(T(QStringLiteral("[('Apagar.sql','delete from {s}P where CODIGO = :C')]")));
    // The single value 1 goes to :C, so this removes code 1.
    EXPECT_EQ(nUtilDB::ExecutarSQL(QStringLiteral("apagar"), 1), 1);
    EXPECT_EQ(Global.PegarValorCampo(T(QStringLiteral("{s}P")), QStringLiteral("NOME"), QStringLiteral("CODIGO = 9")).toString(),
              Perigoso);
    // Three rows at the start, plus code 9, minus code 1 leaves three; a delete hidden in the text
    // would show here.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}P")), 3);
    // Database errors pass unchanged.
    EXPECT_NE(ErroDe([this] { nUtilDB::ExecutarSQL(T(QStringLiteral("update {s}NADA set X = 1"))); }),
              QStringLiteral("<none>"));
}

// A table module that counts the opens it is asked for.
class TDMContado : public TnDMClientDataSet {
public:
    using TnDMClientDataSet::TnDMClientDataSet;
    // Counts first and then runs the inherited open, so the table really opens and its rows can be
    // checked too.
    void nClientDataSetOpen() override {
        ++Aberturas;
        TnDMClientDataSet::nClientDataSetOpen();
    }
    int Aberturas = 0;
};

TEST_P(AbrirSQLTest, AbrirDataSetSuspendsTheIdleControlOrLetsTheModuleOpen) {
    TnDMConexao& Con = *Banco.DM;
    TnSQLDataSet Solto;
    Solto.SetSQLConnection(Con.nSQLConnection);
    Solto.SetCommandText(T(QStringLiteral("select * from {s}P")));
    // -1 is neither of the values expected later, so a BeforeOpen that never ran would show.
    Integer Durante = -1;
    // The counter is raised just while the open is running, so it has to be read from inside the
    // event.
    Solto.BeforeOpen = [&](TDataSet*) { Durante = Con.ContadorControleConexao; };
    nUtilDB::AbrirDataSet(&Solto);
    EXPECT_TRUE(Solto.Active());
    // The idle control exists for connections that may be closed; for others there is nothing to
    // suspend and the counter stays 0.
    EXPECT_EQ(Durante, Con.PodeDesconectar() ? 1 : 0);
    EXPECT_EQ(Con.ContadorControleConexao, 0);
    EXPECT_EQ(Con.TimerControleConexao != nullptr, Con.PodeDesconectar());  // resumed afterwards

    TnSQLDataSet Ruim;
    Ruim.SetSQLConnection(Con.nSQLConnection);
    Ruim.SetCommandText(T(QStringLiteral("select NAO_EXISTE from {s}P")));
    EXPECT_ANY_THROW(nUtilDB::AbrirDataSet(&Ruim));
    // The counter must come down after a failed open as well, or the idle control would stay
    // suspended.
    EXPECT_EQ(Con.ContadorControleConexao, 0);

    TDMContado DM;
    DM.nSQLDataSet->SetCommandText(T(QStringLiteral("select * from {s}P")));
    // This dataset belongs to a table module, so the open has to go through the module's virtual
    // method, and exactly once.
    nUtilDB::AbrirDataSet(DM.nClientDataSet);
    EXPECT_EQ(DM.Aberturas, 1);
    EXPECT_EQ(DM.nClientDataSet->RecordCount(), 3);
    EXPECT_EQ(ErroDe([] { nUtilDB::AbrirDataSet(nullptr); }),
              QStringLiteral("Exception: nUtilDB.AbrirDataSet: DataSet é nil"));
}

// Bool gives false and true, one run for each server, and NomeBanco turns the value into the
// test's name.
INSTANTIATE_TEST_SUITE_P(Bancos, AbrirSQLTest, ::testing::Bool(), moduloteste::NomeBanco);

TEST(LiberarDataSet, OwnDatasetsAloneModulesWhole) {
    const size_t Antes = Modulos();
    TDataSet* Nenhum = nullptr;
    // A null pointer is accepted and nothing happens.
    nUtilDB::LiberarDataSet(Nenhum);
    TkbmMemTable* Solto = new TkbmMemTable;
    nUtilDB::LiberarDataSet(Solto);
    EXPECT_EQ(Solto, nullptr);
    TComponent Dono;
    // The owner is not a data module, so just the dataset may go. Dono is a local object and must
    // not be deleted.
    TnClientDataSet* DoDono = new TnClientDataSet(&Dono);
    nUtilDB::LiberarDataSet(DoDono);
    EXPECT_EQ(Dono.ComponentCount(), 0);

    auto* Mem = new TnDMClientDataSetMem;
    TnClientDataSetMem* Tabela = Mem->nClientDataSetMem;
    // The table is the module's own, so the whole module is destroyed and Mem must not be used
    // afterwards.
    nUtilDB::LiberarDataSet(Tabela);
    EXPECT_EQ(Modulos(), Antes);
    // A dataset of a table module that is not one of its own two: only that dataset goes.
    TnDMClientDataSet DM;
    // DM is a local object, so releasing it together with this extra dataset would delete
    // something that was never allocated with new.
    TnClientDataSet* Outro = new TnClientDataSet(&DM);
    nUtilDB::LiberarDataSet(Outro);
    EXPECT_EQ(Modulos(), Antes + 1);
    EXPECT_EQ(DM.FindComponent(QStringLiteral("nClientDataSet")), DM.nClientDataSet);
}

TEST(AbrirSQLSemModulo, GivenConnectionAndTheDataLayersErrorBox) {
    // No global connection module may exist, or the test could not tell that the connection passed
    // in was the one used.
    ASSERT_EQ(nDMConexao_U::nDMConexao, nullptr);
    // The process number in the name keeps test runs at the same time from sharing a database
    // file.
    const QString Arquivo = testutil::RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/abrirsql_%1.fdb").arg(getpid());
    bancoteste::CriarFirebirdEmbutido(Arquivo, {QStringLiteral("create table P (CODIGO integer)"),
                                                QStringLiteral("insert into P values (7)")});
    Caixas.clear();
    nUtil::PerguntarProc.Definir(&Registrar);
    {
        // The inner block destroys the connection before the database file is removed.
        TnSQLConnection Con;
        bancoteste::ConfigurarFirebird(Con, Arquivo);
        TDataSet* D = nUtilDB::AbrirSQL(QStringLiteral("select CODIGO from P"), rtl::Null(), true, false, -1, QString(), &Con);
        EXPECT_EQ(D->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 7);
        nUtilDB::LiberarDataSet(D);
        const QString SQL = QStringLiteral("select NAO_EXISTE from P");
        EXPECT_TRUE(ErroDe([&] { nUtilDB::AbrirSQL(SQL, rtl::Null(), false, false, -1, QString(), &Con); })
                        .startsWith(QStringLiteral("EAbort")));
        ASSERT_EQ(Caixas.size(), 1);
        // With no connection module to translate the error, nothing is added after the SQL, so the
        // end of the text can be checked exactly.
        EXPECT_TRUE(Caixas[0].endsWith(QStringLiteral("\r\n") + SQL + QStringLiteral("."))) << Caixas[0].toStdString();
    }
    nUtil::PerguntarProc.Limpar();
    QFile::remove(Arquivo);
}

TEST(ExecutarSQL, NeedsTheConnectionModule) {
    ASSERT_EQ(nDMConexao_U::nDMConexao, nullptr);
    // The two calls differ by the value alone, which decides which of the two modules is reported
    // as absent.
    EXPECT_EQ(ErroDe([] { nUtilDB::ExecutarSQL(QStringLiteral("delete from P")); }),
              QStringLiteral("Exception: ExecutarSQL: não há módulo de conexão (nDMConexao) para executar o comando."));
    EXPECT_EQ(ErroDe([] { nUtilDB::ExecutarSQL(QStringLiteral("delete from P"), 1); }),
              QStringLiteral("Exception: ExecutarSQL: não há módulo SQL (nDMSQLDataSet) para executar o comando."));
}

TEST(DMCDS, OwnerCasts) {
    TnDMClientDataSet DM;
    // The module is found through the dataset's owner, so either of its own datasets leads to it.
    EXPECT_EQ(nUtilDB::DMCDS(DM.nSQLDataSet), &DM);
    EXPECT_TRUE(nUtilDB::EhDMCDS(DM.nClientDataSet));
    TnClientDataSet Solto;
    EXPECT_FALSE(nUtilDB::EhDMCDS(&Solto));
    // The question answers false for null, where the cast DMCDS throws.
    EXPECT_FALSE(nUtilDB::EhDMCDS(nullptr));
    EXPECT_EQ(ErroDe([] { nUtilDB::DMCDS(nullptr); }), QStringLiteral("Exception: nUtilDB.DMCDS: DataSet é nil"));
    EXPECT_EQ(ErroDe([&] { nUtilDB::DMCDS(&Solto); }), QStringLiteral("Exception: nUtilDB.DMCDS: DataSet.Owner é nil"));
    TComponent Dono;
    auto* DoDono = new TnClientDataSet(&Dono);
    // DMCDS has a message of its own for each failure: no dataset, no owner, or an owner of
    // another class, which is then named. DoDono is freed by its owner.
    EXPECT_EQ(ErroDe([&] { nUtilDB::DMCDS(DoDono); }),
              QStringLiteral("Exception: nUtilDB.DMCDS: DataSet.Owner não é TnDMClientDataSet, é TComponent"));
}

}  // namespace
