// Round trips on embedded Firebird and PostgreSQL through a plain-DDL conversion module: a
// structure created into an empty database, and a database repaired to another's structure,
// compare equal to it, the repaired database keeping its rows.
#include <gtest/gtest.h>

#include <map>

#include "data/connection/nDMConexao_U.h"
#include "data/structure/nCompararEstruturas.h"
#include "data/structure/nCriarEstruturas.h"
#include "data/structure/nEstruturas_U.h"
#include "data/util/nUtilDB.h"
#include "tests/data/BancosTeste.h"
#include "tests/data/EstruturaTeste.h"
#include "tests/support/ConvDDL.h"

namespace {

using estruturateste::TBancoEstrutura;

// Every kind the plain-DDL module makes.
const TnPegarEstruturas Tipos{npeTabela,           npeTabelaCampo,           npeTabelaChavePrimaria, npeIndice,
                              npeChaveEstrangeira, npeChaveEstrangeiraCampo, npeVisao,               npeSequencia};

// Database A: the expected structure.
QStringList EsquemaA(bool PG) {
    // PEDIDO refers to CODIGO alone while the primary key of CLIENTE has two columns, so the
    // unique constraint on CODIGO is what makes the foreign key valid. The order matters, as
    // CLIENTE must exist before PEDIDO, the index and the view. For a descending index PostgreSQL
    // marks the column and Firebird the index itself.
    return {"create table CLIENTE (CODIGOEMPRESA integer not null, CODIGO integer not null, NOME varchar(60) not null, "
            "VALOR numeric(15,2), constraint PKCLIENTE primary key (CODIGOEMPRESA, CODIGO), "
            "constraint UQCLI_CODIGO unique (CODIGO))",
            "create table PEDIDO (CODIGOEMPRESA integer not null, NUMERO integer not null, CODCLI integer, "
            "constraint PKPEDIDO primary key (CODIGOEMPRESA, NUMERO), "
            "constraint FK_PED_CLI foreign key (CODCLI) references CLIENTE (CODIGO) on delete cascade)",
            "create table NOVA (ID integer not null, DESCRICAO varchar(20), constraint PKNOVA primary key (ID))",
            PG ? "create index IX_CLI_NOME on CLIENTE (NOME desc)" : "create descending index IX_CLI_NOME on CLIENTE (NOME)",
            "create view VW_CLIENTE as select CODIGO, NOME from CLIENTE", "create sequence GEN_CLIENTE"};
}

// Database B: a column to drop, NOVA missing, the index ascending, the foreign key on two columns
// and NOME nullable with null rows.
QStringList EsquemaB() {
    // The rows are chosen to obstruct the repair: client 1 has a null NOME, which blocks not null
    // until it is filled, and order 10 points to client 2, which is valid under both the old
    // two-column key and the new one on CODIGO.
    return {"create table CLIENTE (CODIGOEMPRESA integer not null, CODIGO integer not null, NOME varchar(60), "
            "VALOR numeric(15,2), OBS varchar(10), constraint PKCLIENTE primary key (CODIGOEMPRESA, CODIGO), "
            "constraint UQCLI_CODIGO unique (CODIGO))",
            "create table PEDIDO (CODIGOEMPRESA integer not null, NUMERO integer not null, CODCLI integer, "
            "constraint PKPEDIDO primary key (CODIGOEMPRESA, NUMERO), "
            "constraint FK_PED_CLI foreign key (CODIGOEMPRESA, CODCLI) references CLIENTE (CODIGOEMPRESA, CODIGO) "
            "on delete cascade)",
            "create index IX_CLI_NOME on CLIENTE (NOME)",
            "create view VW_CLIENTE as select CODIGO, NOME from CLIENTE", "create sequence GEN_CLIENTE",
            "insert into CLIENTE (CODIGOEMPRESA, CODIGO, NOME, OBS) values (1, 1, null, 'a')",
            "insert into CLIENTE (CODIGOEMPRESA, CODIGO, NOME, OBS) values (1, 2, 'Maria', 'b')",
            "insert into PEDIDO (CODIGOEMPRESA, NUMERO, CODCLI) values (1, 10, 2)"};
}

// Turns a result into one line of text, with a bar between columns and a comma between rows, such
// as "1|?,2|Maria". Values are trimmed and an empty result gives an empty string. Rows keep the
// order of the query, so a query with several rows needs an order by.
QString Valores(TnSQLConnection& C, const QString& SQL) {
    TFDQuery Q;
    Q.SetConnection(&C);
    Q.SQL()->SetText(SQL);
    Q.Open();
    QStringList R;
    for (; !Q.Eof(); Q.Next()) {
        QStringList Linha;
        for (TField* F : *Q.Fields()) {
            Linha << F->AsString().trimmed();
        }
        R << Linha.join(u'|');
    }
    return R.join(u',');
}

// M holds one set of datasets for each role. A test loads the expected structure, then the actual
// one, and compares them, which fills the difference sets that Diferencas prints.
class RoundTrip : public ::testing::TestWithParam<bool> {
protected:
    // The datasets in M are freed here, also when an assertion ended the test early.
    void TearDown() override { nEstruturas::LiberarEstruturas(M); }
    bool PG() const { return GetParam(); }
    TTipoCon Tipo() const { return PG() ? TTipoCon::PostgreSQL : TTipoCon::FireBird; }
    // Database A lives just for this method; the datasets read into M outlast it, and the next
    // database is created after A is gone.
    void LerA() {
        TBancoEstrutura A(PG(), EsquemaA(PG()), false);
        nUtilDB::CarregarEstruturas(Tipos, M[ncecCerta], nullptr, QString(), false, false);
    }
    // The differences as "kind role: rows" lines, for a failure message.
    QString Diferencas() const {
        QStringList R;
        for (int T = 0; T < TnPegarEstruturaCount; ++T) {
            // Kinds that were not loaded have null entries and are skipped.
            for (const TnCompareEstruturaCDS P : {ncecDel, ncecIns, ncecUpdAtual, ncecUpdCerta}) {
                if (M[P][T] != nullptr && !M[P][T]->IsEmpty()) {
                    R << QString::number(T) + u' ' + QString::number(P) + u' ' +
                             estruturateste::Tabela(M[P][T]).join(u';');
                }
            }
        }
        return R.join(u'\n');
    }
    // The braces start the entries as null, which is what the check in Diferencas relies on.
    TnEstruturasComparacao M{};
};

TEST_P(RoundTrip, CreatedIntoAnEmptyDatabase) {
    LerA();
    TBancoEstrutura Vazio(PG(), {}, false);
    TConvDDL Conv(*Vazio.DM->nSQLConnection, Tipo());
    QStringList Erros;
    // Errors arrive through the callback and are collected, so one failure message can list them
    // next to the commands that were run.
    nUtilDB::GerarScriptCriacao(M[ncecCerta], &Conv, Tipo(), [&](const QString& T) { Erros << T; });
    EXPECT_EQ(Erros, QStringList{}) << Conv.Comandos.join(u'\n').toStdString();
    nUtilDB::CarregarEstruturas(Tipos, M[ncecAtual], nullptr, QString(), false, false);
    // The comparison returns true when it finds a difference, so false is the good result.
    EXPECT_FALSE(nUtilDB::CompararEstruturas(M, Tipo(), Tipo())) << Diferencas().toStdString();
}

// Each column written back with the type text its catalog row reads as (numeric(15,2) as
// NUMERIC(15,2)) gives the same columns.
TEST_P(RoundTrip, ColumnsWrittenFromTheirCatalogTypesCompareEqual) {
    LerA();
    TnClientDataSet* F = M[ncecCerta][npeTabelaCampo];
    ASSERT_NE(F, nullptr);
    // Ordered maps, by table and then by column position, so the columns are written in catalog
    // order whatever order the rows come in.
    std::map<QString, std::map<int, QString>> Tabelas;
    for (F->First(); !F->Eof(); F->Next()) {
        const auto Texto = [&](const char* C) { return F->FieldByName(QString::fromLatin1(C))->AsString().trimmed(); };
        TFieldType T = ftUnknown;
        SmallInt N = 0;
        SmallInt S = 0;
        // The catalog texts become a field type with its size and scale, and the overload below
        // turns those back into SQL. A scale lost on the way would make numeric(15,2) differ in
        // the comparison.
        nUtilDB::GetSQLType(Texto("TIPO"), Texto("TAM"), Texto("ESC"), Texto("PRE"), Texto("S_TIPO"), Tipo(), T, N, S);
        Tabelas[Texto("TAB_KEY")][Texto("POS").toInt()] = Texto("FLD_KEY") + u' ' + nUtilDB::GetSQLType(T, N, S, Tipo()) +
                                                           (Texto("NULO") == u"1" ? QStringLiteral(" not null") : QString());
    }
    QStringList Comandos;
    for (const auto& [Tabela, Colunas] : Tabelas) {
        QStringList Lista;
        for (const auto& [Posicao, Coluna] : Colunas) {
            Lista << Coluna;
        }
        Comandos << QStringLiteral("create table %1 (%2)").arg(Tabela, Lista.join(QStringLiteral(", ")));
    }
    // Makes sure that the precision and scale really reached the command. The column name is in
    // lower case on PostgreSQL because its catalog stores unquoted names that way.
    EXPECT_TRUE(Comandos.join(u'\n').contains(PG() ? QStringLiteral("valor NUMERIC(15,2)") : QStringLiteral("VALOR NUMERIC(15,2)")))
        << Comandos.join(u'\n').toStdString();
    TBancoEstrutura B(PG(), Comandos, false);
    // The commands carry no keys, indexes or views, so just tables and columns are read back. The
    // kinds left unread must not count as differences.
    nUtilDB::CarregarEstruturas({npeTabela, npeTabelaCampo}, M[ncecAtual], nullptr, QString(), false, false);
    EXPECT_FALSE(nUtilDB::CompararEstruturas(M, Tipo(), Tipo())) << Diferencas().toStdString();
}

TEST_P(RoundTrip, RepairedToTheExpectedStructure) {
    LerA();
    TBancoEstrutura B(PG(), EsquemaB(), false);
    nUtilDB::CarregarEstruturas(Tipos, M[ncecAtual], nullptr, QString(), false, false);
    // The two structures must differ at first, or the equality after the repair would prove
    // nothing.
    ASSERT_TRUE(nUtilDB::CompararEstruturas(M, Tipo(), Tipo()));
    TConvDDL Conv(*B.DM->nSQLConnection, Tipo());
    QString Relatorio;
    nUtilDB::ArrumaEstrutura(Relatorio, M, &Conv, Tipo(), Tipo());
    // An empty report means that no step of the repair had an error to tell.
    EXPECT_EQ(Relatorio, "") << Conv.Comandos.join(u'\n').toStdString();
    // The structure read before the repair is out of date, and its datasets are freed before the
    // same place in M is filled again.
    nEstruturas::LiberarEstruturas(M[ncecAtual]);
    nUtilDB::CarregarEstruturas(Tipos, M[ncecAtual], nullptr, QString(), false, false);
    EXPECT_FALSE(nUtilDB::CompararEstruturas(M, Tipo(), Tipo()))
        << Diferencas().toStdString() << "\n" << Conv.Comandos.join(u'\n').toStdString();
    // The rows stay; the null names got the default.
    EXPECT_EQ(Valores(*B.DM->nSQLConnection, "select CODIGO, NOME from CLIENTE order by CODIGO"), "1|?,2|Maria");
    // The order hangs on client 2 by a key that deletes in cascade, so a repair that emptied
    // CLIENTE, even for a moment, could lose this row.
    EXPECT_EQ(Valores(*B.DM->nSQLConnection, "select NUMERO, CODCLI from PEDIDO"), "10|2");
}

INSTANTIATE_TEST_SUITE_P(Bancos, RoundTrip, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) {
                             // Without these names the runs would be numbered 0 and 1 in the test
                             // output.
                             return std::string(I.param ? "PostgreSQL" : "Firebird");
                         });

}  // namespace
