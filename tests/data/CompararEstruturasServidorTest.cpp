// Comparing structures read from the fixture schemas on embedded Firebird and PostgreSQL, and the
// structure check after a conversion.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "TarnexPaths.h"
#include "core/nEnviarEmail.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtilArquivo/Suporte.h"
#include "data/structure/nCompararEstruturas.h"
#include "data/structure/nEstruturas_U.h"
#include "data/util/nUtilDB.h"
#include "tests/data/BancosTeste.h"
#include "tests/data/EstruturaTeste.h"
#include "tests/support/TestUtil.h"

namespace {

using bancoteste::ErroDe;
using estruturateste::TBancoEstrutura;

// The rows of a dataset, values trimmed, null as "~"; the column names left out.
QStringList Linhas(TnClientDataSet* D) {
    // Tabela puts the column line first even for a dataset without rows, so the list is never
    // empty here and removeFirst has something to take.
    QStringList R = estruturateste::Tabela(D);
    R.removeFirst();
    return R;
}

// The parameter picks the server: false is embedded Firebird, true is PostgreSQL. M is indexed by
// role and then by kind, and keeps the loaded datasets until TearDown.
class CompararServidor : public ::testing::TestWithParam<bool> {
protected:
    // Runs also when an ASSERT ends the test body early, so the datasets are freed on that path
    // too.
    void TearDown() override { nEstruturas::LiberarEstruturas(M); }
    bool PG() const { return GetParam(); }
    // Unquoted names are folded to lower case by PostgreSQL and to upper case by Firebird. Given
    // "PEDIDO", this returns "pedido" on the first and "PEDIDO" on the second.
    QString N(const char* Nome) const { return PG() ? QString::fromLatin1(Nome).toLower() : QString::fromLatin1(Nome); }
    // The structure of the fixture schema plus Extras into role Papel.
    void Ler(TnCompareEstruturaCDS Papel, const QStringList& Extras = {}) {
        // The database object lives for this call alone, while the rows read from it stay in
        // M[Papel]. Two calls with different Extras therefore give two independent structures to
        // compare.
        TBancoEstrutura Banco(PG(), Extras);
        nUtilDB::CarregarEstruturas({}, M[Papel], nullptr, QString(), false, false);
    }
    // Value-initialised, so an entry that was not loaded is null, which the tests use to tell a
    // missing kind from an empty one.
    TnEstruturasComparacao M{};
};

TEST_P(CompararServidor, SameDatabaseGivesNoDifference) {
    Ler(ncecAtual);
    Ler(ncecCerta);
    const TTipoCon Tipo = PG() ? TTipoCon::PostgreSQL : TTipoCon::FireBird;
    EXPECT_FALSE(nUtilDB::CompararEstruturas(M, Tipo, Tipo));
    for (int T = 0; T < TnPegarEstruturaCount; ++T) {
        for (const TnCompareEstruturaCDS P : {ncecDel, ncecIns, ncecUpdAtual, ncecUpdCerta}) {
            TnClientDataSet* D = M[P][T];
            // A kind that this server did not load has no current dataset, and then its difference
            // entries must be null as well. Otherwise they must exist, be empty and repeat the
            // current columns and index.
            if (M[ncecAtual][T] == nullptr) {
                EXPECT_EQ(D, nullptr) << T;
                continue;
            }
            ASSERT_NE(D, nullptr) << T;
            EXPECT_TRUE(D->IsEmpty()) << T << " " << P;
            EXPECT_EQ(estruturateste::Tabela(D).first(), estruturateste::Tabela(M[ncecAtual][T]).first());
            EXPECT_EQ(D->IndexFieldNames(), M[ncecAtual][T]->IndexFieldNames());
        }
    }
}

TEST_P(CompararServidor, CopyAlteredByDDL) {
    Ler(ncecAtual);
    // The statements run in list order, so the index and the view are dropped before they are
    // created again under the same name. The new index gains VALOR as a second column, and the new
    // view differs in blanks and line ends.
    const QStringList Alteracoes =
        PG() ? QStringList{"drop table pedido", "create table nova (id integer not null primary key)",
                           "alter table cliente alter column nome set not null", "drop index ix_cli_nome",
                           "create index ix_cli_nome on cliente (nome desc, valor)", "drop view vw_cliente",
                           "create view vw_cliente as select codigo,\n\n   nome   from cliente"}
             : QStringList{"drop table PEDIDO", "create table NOVA (ID integer not null primary key)",
                           "alter table CLIENTE alter NOME set not null", "drop index IX_CLI_NOME",
                           "create descending index IX_CLI_NOME on CLIENTE (NOME, VALOR)", "drop view VW_CLIENTE",
                           "create view VW_CLIENTE (CODIGO, NOME) as\n  select CODIGO,\r\n   NOME\n from CLIENTE  "};
    Ler(ncecCerta, Alteracoes);
    const TTipoCon Tipo = PG() ? TTipoCon::PostgreSQL : TTipoCon::FireBird;
    // The untouched schema is the current side and the altered one the expected side. PEDIDO,
    // which the expected side dropped, is thus a deletion, and NOVA an insertion.
    EXPECT_TRUE(nUtilDB::CompararEstruturas(M, Tipo, Tipo));
    EXPECT_EQ(Linhas(M[ncecDel][npeTabela]), QStringList{N("PEDIDO")});
    EXPECT_EQ(Linhas(M[ncecIns][npeTabela]), QStringList{N("NOVA")});
    // PEDIDO's parts go in their kinds.
    const auto Primeiras = [](TnClientDataSet* D) {
        // Rows sharing a first column collapse into one entry, so PEDIDO's four column rows give a
        // list of just "PEDIDO". The walk leaves the dataset at its end, so later reads must call
        // First() again.
        QStringList R;
        for (D->First(); !D->Eof(); D->Next()) {
            R << D->Fields()->Fields(0)->AsString().trimmed();
        }
        R.removeDuplicates();
        return R;
    };
    EXPECT_EQ(Primeiras(M[ncecDel][npeTabelaCampo]), QStringList{N("PEDIDO")});
    // Primeiras merges repeated names, so the count is what shows that the whole table is listed,
    // one row for each of its four columns.
    EXPECT_EQ(M[ncecDel][npeTabelaCampo]->RecordCount(), 4);
    EXPECT_EQ(Primeiras(M[ncecDel][npeTabelaChavePrimaria]), QStringList{N("PEDIDO")});
    EXPECT_EQ(Primeiras(M[ncecDel][npeIndice]), QStringList{N("PEDIDO")});
    // Foreign keys and triggers have their own name in the first column, not the table's, unlike
    // the column, primary key and index rows above.
    EXPECT_EQ(Primeiras(M[ncecDel][npeChaveEstrangeira]), QStringList{N("FK_PED_CLI")});
    EXPECT_EQ(Primeiras(M[ncecDel][npeGatilho]), QStringList{N("TR_PEDIDO_AD")});
    EXPECT_EQ(Primeiras(M[ncecIns][npeTabelaCampo]), QStringList{N("NOVA")});
    // NOME's expected and current rows at the same position.
    ASSERT_EQ(M[ncecUpdCerta][npeTabelaCampo]->RecordCount(), 1);
    // A changed row is stored as a pair, one half in each update dataset. Both counts are asserted
    // before any field is read.
    ASSERT_EQ(M[ncecUpdAtual][npeTabelaCampo]->RecordCount(), 1);
    M[ncecUpdCerta][npeTabelaCampo]->First();
    M[ncecUpdAtual][npeTabelaCampo]->First();
    EXPECT_EQ(M[ncecUpdCerta][npeTabelaCampo]->FieldByName("FLD_KEY")->AsString().trimmed(), N("NOME"));
    // NULO is 1 for a NOT NULL column: "set not null" was run on the expected side, so that row
    // has 1 and the current one 0.
    EXPECT_EQ(M[ncecUpdCerta][npeTabelaCampo]->FieldByName("NULO")->AsInteger(), 1);
    EXPECT_EQ(M[ncecUpdAtual][npeTabelaCampo]->FieldByName("FLD_KEY")->AsString().trimmed(), N("NOME"));
    EXPECT_EQ(M[ncecUpdAtual][npeTabelaCampo]->FieldByName("NULO")->AsInteger(), 0);
    // The added index column is new; the reformatted view is the same.
    QStringList Indices = Linhas(M[ncecIns][npeIndice]);
    // An index has one row per column. Recreating it leaves the NOME row with a partner on the
    // other side, so VALOR alone counts as inserted.
    ASSERT_EQ(Indices.size(), 1);
    EXPECT_TRUE(Indices[0].startsWith(N("CLIENTE|IX_CLI_NOME|"))) << Indices[0].toStdString();
    EXPECT_TRUE(Indices[0].contains(N("|VALOR|"))) << Indices[0].toStdString();
    EXPECT_TRUE(M[ncecUpdCerta][npeVisao]->IsEmpty());
    EXPECT_TRUE(M[ncecDel][npeVisao]->IsEmpty());
}

// Names with an underscore keep one order on every server and collation: AB before A_C.
TEST_P(CompararServidor, UnderscoresInNames) {
    // A_C exists on both sides and AB just on the current one. If rows were sorted by one rule and
    // compared by another, the walk could pass A_C without pairing it and report it as deleted and
    // inserted; the empty ncecIns checks exclude that.
    Ler(ncecAtual, {"create table AB (ID integer)", "create table A_C (ID integer)"});
    Ler(ncecCerta, {"create table A_C (ID integer)"});
    const TTipoCon Tipo = PG() ? TTipoCon::PostgreSQL : TTipoCon::FireBird;
    EXPECT_TRUE(nUtilDB::CompararEstruturas(M, Tipo, Tipo));
    EXPECT_EQ(Linhas(M[ncecDel][npeTabela]), QStringList{N("AB")});
    EXPECT_TRUE(M[ncecIns][npeTabela]->IsEmpty());
    // The catalogs describe the same integer column differently. PostgreSQL gives the type name,
    // no size, 32 bits and a position counted from 1, while Firebird gives LONG, 4 bytes and
    // position 0.
    EXPECT_EQ(Linhas(M[ncecDel][npeTabelaCampo]), QStringList{PG() ? "ab|id|0|integer|~|32|0|~|1" : "AB|ID|0|LONG|4|0|0|BINARY|0"});
    EXPECT_TRUE(M[ncecIns][npeTabelaCampo]->IsEmpty());
    EXPECT_TRUE(M[ncecUpdAtual][npeTabelaCampo]->IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Bancos, CompararServidor, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) {
                             return std::string(I.param ? "PostgreSQL" : "Firebird");
                         });

struct TCaixa {
    QString Texto;
    TMsgDlgType Tipo;
    QStringList Botoes;
};
// These two are at namespace level because Registrar is a plain function and cannot reach the
// fixture. SetUp must reset them, or a test would see the dialogs of the one before.
std::vector<TCaixa> Caixas;
// Index of the button the user is taken to press: with "Sim" and "Não" offered, 0 is "Sim" and 1
// is "Não".
Integer Resposta = 0;
Integer Registrar(const QString& Msg, TMsgDlgType Tipo, const QStringList& Botoes, Integer, Integer, Integer) {
    Caixas.push_back({Msg, Tipo, Botoes});
    return Resposta;
}

// Must agree with the last folder of Pendentes, since the check looks for waiting files under the
// program version.
QString Versao() {
    return QStringLiteral("2.4.1");
}

// The check on embedded Firebird, its expected folder saved from the same database.
class VerificarInconsistencia : public ::testing::Test {
protected:
    // Members are built before SetUp, so Banco is already open here. The hooks set below outlive
    // the test object, hence their removal in TearDown.
    void SetUp() override {
        Caixas.clear();
        Resposta = 0;
        nUtil::PerguntarProc.Definir(&Registrar);
        nUtilArquivo::GanchoLerVersaoPrograma.Definir(&Versao);
        nEnviarEmail::DefinirProgramaEmail(QStringLiteral(TARNEX_TEST_HELPERS_DIR "/tarnex_mail_registrar"));
        TnEstruturas Linha{};
        // Read before a test body alters the database, so later DDL shows up as a difference from
        // the saved files.
        nUtilDB::CarregarEstruturas({}, Linha, nullptr, QStringLiteral("USR.USR.USR"), true, false);
        QDir().mkpath(Certa);
        for (int I = 0; I < TnPegarEstruturaCount; ++I) {
            if (Linha[I] != nullptr) {
                Linha[I]->SaveToFile(Certa + nEstruturas::NomeArquivoEstrutura(TnPegarEstrutura(I)), dfXMLUTF8);
            }
        }
        nEstruturas::LiberarEstruturas(Linha);
    }
    void TearDown() override {
        nUtil::PerguntarProc.Limpar();
        nUtilArquivo::GanchoLerVersaoPrograma.Limpar();
        nEnviarEmail::ReiniciarEmail();
    }
    // The result tells whether differences or waiting files were found, not whether mail was sent:
    // answering "Não" still returns true.
    bool Verificar(const QString& Destinatario, bool Perguntar, const QString& Mensagem) {
        return nUtilDB::VerificarInconsistenciaConversao(Certa, Saida, Destinatario, Perguntar, Mensagem, false);
    }
    // The mail handler's arguments, or nothing when it did not run.
    QStringList Mail() {
        // The record is deleted once read, so each call covers just what was sent since the
        // previous one. Without that, an empty result could not prove that a step sent nothing.
        QFile F(Registro);
        if (!F.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList R = QString::fromUtf8(F.readAll()).split(u'\n');
        F.close();
        QFile::remove(Registro);
        return R;
    }
    // The value is the entry after its option. A missing or final option gives "<ausente>", so the
    // comparison fails without an index past the end.
    QString Argumento(const QStringList& A, const char* Nome) {
        const qsizetype I = A.indexOf(QString::fromLatin1(Nome));
        return I >= 0 && I + 1 < A.size() ? A[I + 1] : QStringLiteral("<ausente>");
    }

    TBancoEstrutura Banco{false};
    QString Certa = testutil::TempPath("certa/");
    QString Saida = testutil::TempPath("saida");
    // Lies under the program's folder, not the temporary path, so what a test puts here would
    // reach later tests unless removed.
    QString Pendentes = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + "inconsistenciaconversao/2.4.1/";
    QString Registro = testutil::TempPath("mail.txt");
    // Declared after Registro because members are built in declaration order and this one copies
    // its value into the environment.
    testutil::TScopedEnv Env{"TARNEX_MAIL_REGISTRO", Registro};
};

TEST_F(VerificarInconsistencia, SameStructureAndNothingWaiting) {
    EXPECT_FALSE(Verificar("suporte@x.com", true, "Diferenças."));
    EXPECT_TRUE(Caixas.empty());
    EXPECT_TRUE(Mail().isEmpty());
    // The output folder may be absent or present but empty; either shows that no difference was
    // saved.
    EXPECT_FALSE(QDir(Saida).exists() && !QDir(Saida).isEmpty());
}

TEST_F(VerificarInconsistencia, WaitingFileIsOfferedToSupport) {
    QDir().mkpath(Pendentes);
    testutil::WriteAll(Pendentes + "a.xml", "<x/>");
    testutil::WriteAll(Pendentes + "b.txt", "fora");

    // Asked, "Sim": mailed with the waiting file.
    EXPECT_TRUE(Verificar("suporte@x.com", true, "Diferenças."));
    ASSERT_EQ(Caixas.size(), 1u);
    EXPECT_EQ(Caixas[0].Texto, "Diferenças.\r\nDeseja enviar um email para o suporte?");
    EXPECT_EQ(Caixas[0].Tipo, mtWarning);
    EXPECT_EQ(Caixas[0].Botoes, (QStringList{"Sim", "Não"}));
    const QStringList A = Mail();
    ASSERT_FALSE(A.isEmpty());
    EXPECT_EQ(Argumento(A, "--subject"), "Diferenças Estrutura Base de Dados");
    EXPECT_TRUE(Argumento(A, "--body").contains("Inconsistência na estrutura da base de dados."));
    EXPECT_EQ(Argumento(A, "--attach"), Pendentes + "a.xml");
    EXPECT_TRUE(A.contains("suporte@x.com"));

    // "Não": nothing sent.
    Caixas.clear();
    Resposta = 1;
    EXPECT_TRUE(Verificar("suporte@x.com", true, "Diferenças."));
    EXPECT_EQ(Caixas.size(), 1u);
    EXPECT_TRUE(Mail().isEmpty());

    // No recipient: only "Ok", nothing mailed.
    Caixas.clear();
    Resposta = 0;
    EXPECT_TRUE(Verificar("", true, "Diferenças."));
    ASSERT_EQ(Caixas.size(), 1u);
    EXPECT_EQ(Caixas[0].Texto, "Diferenças.");
    EXPECT_EQ(Caixas[0].Botoes, QStringList{"Ok"});
    EXPECT_TRUE(Mail().isEmpty());

    // No message: no dialog, mailed when a recipient is given.
    Caixas.clear();
    EXPECT_TRUE(Verificar("suporte@x.com", true, ""));
    EXPECT_TRUE(Caixas.empty());
    EXPECT_FALSE(Mail().isEmpty());

    // Not asking: the message with "Ok", then mailed.
    EXPECT_TRUE(Verificar("suporte@x.com", false, "Diferenças."));
    ASSERT_EQ(Caixas.size(), 1u);
    EXPECT_EQ(Caixas[0].Botoes, QStringList{"Ok"});
    EXPECT_FALSE(Mail().isEmpty());

    // A failing mail handler raises to the caller.
    const testutil::TScopedEnv Falha("TARNEX_MAIL_SAIDA", "3");
    EXPECT_TRUE(ErroDe([&] { Verificar("suporte@x.com", false, ""); }).startsWith("EMapiError")) ;
    QDir(Pendentes).removeRecursively();
}

// Differences of the database are saved into the output folder and mailed with the waiting files.
TEST_F(VerificarInconsistencia, DifferencesAreSavedAndMailed) {
    // The expected folder was saved earlier, so NOVA exists in the database alone and lands in
    // ncecDel.
    Banco.DM->nSQLConnection->ExecuteDirect("create table NOVA (ID integer)");
    EXPECT_TRUE(Verificar("suporte@x.com", false, ""));
    const QString Del = rtl::IncludeTrailingPathDelimiter(Saida) + "npeTabela_ncecDel.xml";
    EXPECT_TRUE(QFile::exists(Del));
    const QStringList A = Mail();
    // Searches all the arguments, since NOVA's column is a difference too and its file may be
    // attached first.
    EXPECT_TRUE(A.contains(Del)) << A.join(u'\n').toStdString();
    // A structure file that does not load raises, the matrix freed.
    testutil::WriteAll(Certa + "npeIndice.xml", "<quebrado");
    EXPECT_NE(ErroDe([&] { Verificar("suporte@x.com", false, ""); }), "<none>");
}

}  // namespace
