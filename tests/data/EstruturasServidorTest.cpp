// Reading the structure of fixture schemas (tests/fixtures/estrutura) on embedded Firebird 3
// (WIN1252) and on a PostgreSQL database of the test's own (the catalog queries read the public
// schema of the current database, so each test makes and drops one).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <memory>

#include "core/nUtil/Ganchos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/structure/nEstruturas_U.h"
#include "data/util/nUtilDB.h"
#include "platform/db/Fields.h"
#include "tests/data/BancosTeste.h"
#include "tests/data/EstruturaTeste.h"
#include "tests/support/TestUtil.h"

namespace {

using bancoteste::ErroDe;
using estruturateste::Tabela;
using estruturateste::TBancoEstrutura;

using bancoteste::Caixas;

// The first column of each row.
QStringList Nomes(TnClientDataSet* D) {
    // D must not be null here, unlike in Tabela, which answers "nil" for it. The walk moves the
    // dataset's own cursor and leaves it at the end, so a caller that reads a row afterwards has
    // to call First again. Duplicates are kept: for a column list the result holds the table name
    // once per column, which the tests count.
    QStringList R;
    for (D->First(); !D->Eof(); D->Next()) {
        R << D->Fields()->Fields(0)->AsString().trimmed();
    }
    return R;
}

// The parameter picks the server, true for PostgreSQL and false for Firebird, so each test body
// runs once on each.
class EstruturasServidor : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The list of boxes is shared between tests, so one recorded earlier would break the
        // checks that it is empty.
        Caixas.clear();
        nUtil::PerguntarProc.Definir(&bancoteste::RegistrarCaixa);
    }
    void TearDown() override {
        // Runs even when an ASSERT ended the test early. The release sets the entries to null, so
        // it does no harm after a test's own release. Banco is local to the test body and already
        // gone here, so the datasets left in Linha outlive it.
        nEstruturas::LiberarEstruturas(Linha);
        nUtil::PerguntarProc.Limpar();
    }
    bool PG() const { return GetParam(); }
    // One entry per kind, indexed by TnPegarEstrutura. The braces make them all null, so releasing
    // a row that was never loaded is valid.
    TnEstruturas Linha{};
};

// Every kind of the fixture schema, as the datasets give it (key order, column names as the
// server spells them).
const QStringList EsperadoFB[] = {
    {"TAB_KEY", "CLIENTE", "PEDIDO", "USR_X"},
    {"TAB_KEY|FLD_KEY|NULO|TIPO|TAM|ESC|PRE|S_TIPO|POS",
     "CLIENTE|CODIGO|1|LONG|4|0|0|BINARY|1",
     "CLIENTE|CODIGOEMPRESA|1|LONG|4|0|0|BINARY|0",
     "CLIENTE|NOME|0|VARYING|60|0|0|BINARY|2",
     "CLIENTE|OBS|0|BLOB|8|0|0|TEXT|4",
     "CLIENTE|VALOR|0|INT64|8|15|-2|TEXT|3",
     "PEDIDO|CODCLI|0|LONG|4|0|0|BINARY|2",
     "PEDIDO|CODIGOEMPRESA|1|LONG|4|0|0|BINARY|0",
     "PEDIDO|DATA|0|DATE|4|0|0|BINARY|3",
     "PEDIDO|NUMERO|1|LONG|4|0|0|BINARY|1",
     "USR_X|ID|0|LONG|4|0|0|BINARY|0"},
    {"TAB_KEY|IDX_KEY|POS_KEY|FLD", "CLIENTE|PK_CLIENTE|0|CODIGOEMPRESA", "CLIENTE|PK_CLIENTE|1|CODIGO",
     "PEDIDO|PK_PEDIDO|0|CODIGOEMPRESA", "PEDIDO|PK_PEDIDO|1|NUMERO"},
    {"TAB_KEY|IDX_KEY|POS_KEY|UNICO|TIPO|FLD|INDICE_UNICO",
     "CLIENTE|IX_CLI_NOME|0|NONUNIQUE|DESC|NOME|0",
     "CLIENTE|UQ_CLIENTE_NOME|0|UNIQUE|ASC|CODIGOEMPRESA|0",
     "CLIENTE|UQ_CLIENTE_NOME|1|UNIQUE|ASC|NOME|0",
     "PEDIDO|UX_PED_CLI_DATA|0|UNIQUE|ASC|CODCLI|0",
     "PEDIDO|UX_PED_CLI_DATA|1|UNIQUE|ASC|DATA|0"},
    {"FK_KEY|TAB1|TAB2|IDX1|IDX2|DEL|UPD|INATIVO", "FK_PED_CLI|PEDIDO|CLIENTE|FK_PED_CLI|PK_CLIENTE|CASCADE|RESTRICT|0"},
    {"FK_KEY|FLD1_KEY|FLD2_KEY|POS1|POS2", "FK_PED_CLI|CODCLI|CODIGO|1|1",
     "FK_PED_CLI|CODIGOEMPRESA|CODIGOEMPRESA|0|0"},
    {"VIE_KEY|FONTE", "VW_CLIENTE|select CODIGO, NOME from CLIENTE"},
    {"TRI_KEY|TAB|TIP|FONTE_FB", "TR_CLIENTE_BIU|CLIENTE|BEFORE INSERT OR UPDATE|as\nbegin\n  new.NOME = upper(new.NOME);\nend",
     "TR_PEDIDO_AD|PEDIDO|AFTER DELETE|as\nbegin\nend"},
    {"SEQ_KEY", "GEN_CLIENTE"},
    {"PRO_KEY|PROCEDURE_INPUTS|PROCEDURE_OUTPUTS|PROCEDURE_SOURCE",
     "PR_AJUSTA|2|0|begin\n  update CLIENTE set VALOR = :PVALOR where CODIGO = :PCODIGO;\nend"},
    {"PRO_KEY|PAR_KEY|PARAMETER_NUMBER|PARAMETER_TYPE|TAM|ESC|PRE|TIPO|S_TIPO",
     "PR_AJUSTA|PCODIGO|0|0|4|0|0|LONG|BINARY", "PR_AJUSTA|PVALOR|1|0|8|15|-2|INT64|TEXT"},
};
// Indexed like EsperadoFB, by kind. Beyond the letter case the servers differ in numbering:
// positions start at 1 here and at 0 on Firebird, so codigoempresa has pos 1 against 0. The scale
// has another sign too: valor gives 15 and 2 here, 15 and -2 there. The last entry is what Tabela
// returns for a null dataset, since PostgreSQL has no query for npeProcedureCampo.
const QStringList EsperadoPG[] = {
    {"tab_key", "cliente", "pedido", "usr_x"},
    {"tab_key|fld_key|nulo|tipo|tam|esc|pre|s_tipo|pos",
     "cliente|codigo|1|integer|~|32|0||2",
     "cliente|codigoempresa|1|integer|~|32|0||1",
     "cliente|nome|0|character varying|60|~|~||3",
     "cliente|obs|0|text|~|~|~||5",
     "cliente|valor|0|numeric|~|15|2||4",
     "pedido|codcli|0|integer|~|32|0||3",
     "pedido|codigoempresa|1|integer|~|32|0||1",
     "pedido|data|0|date|~|~|~||4",
     "pedido|numero|1|integer|~|32|0||2",
     "usr_x|id|0|integer|~|32|0||1"},
    {"tab_key|idx_key|pos_key|fld", "cliente|pk_cliente|1|codigoempresa", "cliente|pk_cliente|2|codigo",
     "pedido|pk_pedido|1|codigoempresa", "pedido|pk_pedido|2|numero"},
    // One row per index column, DESC only where that column is descending.
    {"tab_key|idx_key|pos_key|unico|tipo|fld|indice_unico",
     "cliente|ix_cli_nome|1|NOUNIQUE|DESC|nome|0",
     "cliente|uq_cliente_nome|1|UNIQUE|ASC|codigoempresa|0",
     "cliente|uq_cliente_nome|2|UNIQUE|ASC|nome|0",
     "pedido|ux_ped_cli_data|1|UNIQUE|ASC|codcli|0",
     "pedido|ux_ped_cli_data|2|UNIQUE|DESC|data|0"},
    {"fk_key|tab1|tab2|idx1|idx2|del|upd", "fk_ped_cli|pedido|cliente|fk_ped_cli|pk_cliente|CASCADE|RESTRICT"},
    {"fk_key|fld1_key|fld2_key|pos1|pos2", "fk_ped_cli|codcli|codigo|2|2",
     "fk_ped_cli|codigoempresa|codigoempresa|1|1"},
    {"vie_key|fonte", "vw_cliente|SELECT cliente.codigo,\n    cliente.nome\n   FROM cliente;"},
    // One row per trigger, its events in one text.
    {"tri_key|tab|tip|fonte_pg",
     "tr_cliente_biu|cliente|BEFORE ROW INSERT OR UPDATE|CREATE TRIGGER tr_cliente_biu BEFORE INSERT OR UPDATE ON "
     "public.cliente FOR EACH ROW EXECUTE FUNCTION fn_gatilho()",
     "tr_pedido_ad|pedido|AFTER ROW DELETE|CREATE TRIGGER tr_pedido_ad AFTER DELETE ON public.pedido FOR EACH ROW "
     "EXECUTE FUNCTION fn_gatilho()"},
    {"seq_key", "gen_cliente"},
    {"pro_key|procedure_source",
     "fn_gatilho|CREATE OR REPLACE FUNCTION public.fn_gatilho()\n RETURNS trigger\n LANGUAGE plpgsql\nAS $function$ "
     "begin return new; end $function$",
     "pr_ajusta|CREATE OR REPLACE PROCEDURE public.pr_ajusta(IN pcodigo integer, IN pvalor numeric)\n LANGUAGE "
     "sql\nAS $procedure$\n  update cliente set valor = pvalor where codigo = pcodigo\n$procedure$"},
    {"nil"},
};

TEST_P(EstruturasServidor, EveryKindOfTheFixtureSchema) {
    // The load below is not handed this object, yet it needs its connection, so Banco has to be
    // built first and stay alive during the call.
    TBancoEstrutura Banco(PG());
    // An empty selection stands for every kind. The last argument leaves history objects out,
    // which is why CLIENTEHS is in neither expected list.
    nUtilDB::CarregarEstruturas({}, Linha, nullptr, QString(), false, false);
    for (int I = 0; I < TnPegarEstruturaCount; ++I) {
        // Tabela puts the column names before the rows, so this also checks column order and row
        // order, not just the values.
        EXPECT_EQ(Tabela(Linha[I]), (PG() ? EsperadoPG : EsperadoFB)[I]) << I;
    }
    // Columns are found by name whatever case the server gave them.
    Linha[npeTabelaCampo]->First();
    EXPECT_EQ(Linha[npeTabelaCampo]->FieldByName(QStringLiteral("TAB_KEY"))->AsString().trimmed(),
              PG() ? u"cliente" : u"CLIENTE");
    EXPECT_TRUE(Caixas.isEmpty());
}

TEST_P(EstruturasServidor, HistoryFlagAndNameFilters) {
    TBancoEstrutura Banco(PG());
    // Unquoted names are stored in lower case by PostgreSQL and in upper case by Firebird, so one
    // spelling in the test serves both: N("PEDIDO") is "pedido" on PostgreSQL.
    const auto N = [this](const char* Nome) {
        return PG() ? QString::fromLatin1(Nome).toLower() : QString::fromLatin1(Nome);
    };
    nUtilDB::CarregarEstruturas({npeTabela, npeTabelaCampo, npeTabelaChavePrimaria, npeGatilho}, Linha, nullptr,
                                QString(), false, true);
    EXPECT_EQ(Nomes(Linha[npeTabela]), (QStringList{N("CLIENTE"), N("CLIENTEHS"), N("PEDIDO"), N("USR_X")}));
    // The first column is the table name, so the count is the number of CLIENTEHS columns; the
    // next line counts the columns of its primary key the same way.
    EXPECT_EQ(Nomes(Linha[npeTabelaCampo]).count(N("CLIENTEHS")), 3);
    EXPECT_EQ(Nomes(Linha[npeTabelaChavePrimaria]).count(N("CLIENTEHS")), 2);
    // By code unit: '_' sorts after upper-case letters and before lower-case ones.
    EXPECT_EQ(Nomes(Linha[npeGatilho]),
              PG() ? (QStringList{N("TR_CLIENTE_BIU"), N("TR_CLIENTEHS"), N("TR_PEDIDO_AD")})
                   : (QStringList{N("TR_CLIENTEHS"), N("TR_CLIENTE_BIU"), N("TR_PEDIDO_AD")}));
    // npeIndice was not in the selection, so its entry is still null.
    EXPECT_EQ(Linha[npeIndice], nullptr);
    nEstruturas::LiberarEstruturas(Linha);

    // A filter in either case matches the catalog's names.
    for (const char* Filtro : {"cliente", "CLIENTE", "Cliente"}) {
        nUtilDB::CarregarEstruturas({npeTabela, npeTabelaCampo}, Linha, nullptr, QString::fromLatin1(Filtro), false,
                                    false);
        EXPECT_EQ(Nomes(Linha[npeTabela]), QStringList{N("CLIENTE")}) << Filtro;
        // Five rows for CLIENTE and five rows in all: together the two checks show that no other
        // table's columns came along.
        EXPECT_EQ(Nomes(Linha[npeTabelaCampo]).count(N("CLIENTE")), 5) << Filtro;
        EXPECT_EQ(Nomes(Linha[npeTabelaCampo]).size(), 5) << Filtro;
        nEstruturas::LiberarEstruturas(Linha);
    }
    // The negative flag turns the filter from a whole-name comparison into a prefix exclusion: USR
    // drops USR_X, while CLIENTE and PEDIDO stay.
    nUtilDB::CarregarEstruturas({npeTabela, npeTabelaCampo}, Linha, nullptr, QStringLiteral("USR.USR.USR"), true,
                                false);
    EXPECT_EQ(Nomes(Linha[npeTabela]), (QStringList{N("CLIENTE"), N("PEDIDO")}));
    EXPECT_FALSE(Nomes(Linha[npeTabelaCampo]).contains(N("USR_X")));
    EXPECT_TRUE(Caixas.isEmpty());
}

// Quotes, wildcards, empty items and long lists reach the queries only as literals.
TEST_P(EstruturasServidor, HostileFiltersRunAsLiterals) {
    TBancoEstrutura Banco(PG());
    // T0 to T299, none of them a fixture table. Joined twice below, they make a filter of 600
    // names.
    QStringList Muitos;
    for (int I = 0; I < 300; ++I) {
        Muitos << QStringLiteral("T%1").arg(I);
    }
    // Each text would change the query if it were pasted in raw: the lone quote would end the
    // literal, "%" would match every name under LIKE, and the fourth would close the condition and
    // add one that is true for every row.
    const QString Filtros[] = {QStringLiteral("CLI'ENTE"), QStringLiteral("%"), QStringLiteral("CLIENTE;;PEDIDO"),
                               QStringLiteral("x') or (1=1"), Muitos.join(u';') + u'.' + Muitos.join(u';')};
    for (const QString& Filtro : Filtros) {
        for (const bool Negativo : {false, true}) {
            ASSERT_EQ(ErroDe([&] { nUtilDB::CarregarEstruturas({}, Linha, nullptr, Filtro, Negativo, false); }),
                      u"<none>")
                << Filtro.left(40).toStdString() << Caixas.join(u'\n').toStdString();
            const QStringList Tabelas = Nomes(Linha[npeTabela]);
            // Only positive filters with a single item must find nothing, since no table bears
            // such a name. CLIENTE;;PEDIDO names real tables, and a negative filter keeps whatever
            // it does not exclude, so for those it is enough that the queries run.
            if (!Negativo && !Filtro.contains(u';')) {
                EXPECT_TRUE(Tabelas.isEmpty()) << Filtro.left(40).toStdString();
            }
            nEstruturas::LiberarEstruturas(Linha);
        }
    }
}

// Saved as XML data packets, the folder loads back into equal datasets, from the server's kind.
TEST_P(EstruturasServidor, StructureFolderRoundTrip) {
    TBancoEstrutura Banco(PG());
    nUtilDB::CarregarEstruturas({}, Linha, nullptr, QString(), false, false);
    // The parameter is part of the folder name, so the Firebird and PostgreSQL runs do not
    // overwrite each other's files.
    const QString Pasta = QDir::tempPath() + QStringLiteral("/estrutura_%1").arg(PG());
    QDir().mkpath(Pasta);
    for (int I = 0; I < TnPegarEstruturaCount; ++I) {
        // On PostgreSQL npeProcedureCampo is null and gets no file. It loads back as null, and
        // Tabela shows both sides as "nil".
        if (Linha[I] != nullptr) {
            Linha[I]->SaveToFile(Pasta + u'/' + nEstruturas::NomeArquivoEstrutura(TnPegarEstrutura(I)), dfXMLUTF8);
        }
    }
    TnEstruturas Lidas{};
    // The kind is worked out from the column widths in the files, so this also shows that saving
    // keeps them.
    EXPECT_EQ(nUtilDB::CarregarEstruturasXML(Pasta, {}, Lidas), PG() ? TTipoCon::PostgreSQL : TTipoCon::FireBird);
    for (int I = 0; I < TnPegarEstruturaCount; ++I) {
        EXPECT_EQ(Tabela(Lidas[I]), Tabela(Linha[I])) << I;
    }
    nEstruturas::LiberarEstruturas(Lidas);

    // A missing file leaves nil; unselected entries stay as they were.
    QFile::remove(Pasta + QStringLiteral("/npeSequencia.xml"));
    // Compared by address only, so it needs no columns. Lidas owns it from the next line on, and
    // the release below frees it.
    auto* Marca = new TnClientDataSet;
    Lidas[npeVisao] = Marca;
    nUtilDB::CarregarEstruturasXML(Pasta, {npeTabela, npeSequencia}, Lidas);
    EXPECT_EQ(Lidas[npeVisao], Marca);
    EXPECT_EQ(Lidas[npeSequencia], nullptr);
    EXPECT_EQ(Tabela(Lidas[npeTabela]), Tabela(Linha[npeTabela]));
    nEstruturas::LiberarEstruturas(Lidas);

    // A broken packet raises; the datasets loaded before it stay in the row.
    QFile Ruim(Pasta + QStringLiteral("/npeIndice.xml"));
    // ReadWrite keeps the content, where WriteOnly alone would empty the file before it could be
    // read and cut.
    ASSERT_TRUE(Ruim.open(QIODevice::ReadWrite));
    const QByteArray Inteiro = Ruim.readAll();
    // Half of the packet ends before its closing tags, so the reader meets an unfinished document.
    Ruim.resize(Inteiro.size() / 2);
    Ruim.close();
    EXPECT_NE(ErroDe([&] { nUtilDB::CarregarEstruturasXML(Pasta, {}, Lidas); }), u"<none>");
    // Kinds load in enum order: the primary keys come before npeIndice and are filled, while the
    // foreign keys come after it and were never reached.
    EXPECT_NE(Lidas[npeTabelaChavePrimaria], nullptr);
    EXPECT_EQ(Lidas[npeIndice], nullptr);
    EXPECT_EQ(Lidas[npeChaveEstrangeira], nullptr);
    // Lidas is local to the test, so TearDown, which releases only Linha, would not free it.
    nEstruturas::LiberarEstruturas(Lidas);
    QDir(Pasta).removeRecursively();
}

// The generator names the two runs Firebird and PostgreSQL instead of 0 and 1. GoogleTest needs
// these names unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Bancos, EstruturasServidor, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) {
                             return std::string(I.param ? "PostgreSQL" : "Firebird");
                         });

}  // namespace

namespace {

// The SQL module's row copy: a new dataset with the query's columns, rows appended to one given,
// errors with their lead text and no dataset left behind.
TEST(EstruturasFirebird, RowsOfASelectIntoAClientDataset) {
    TBancoEstrutura Banco(false);
    TnClientDataSet* D = nullptr;
    // False means that no row came. The dataset is created all the same, with the query's column.
    EXPECT_FALSE(Banco.SQL->PegarRegistroSQL(QStringLiteral("select ID from USR_X"), D));
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(Tabela(D), QStringList{QStringLiteral("ID")});
    // D is passed again, so its column must fit this query's, hence the alias ID. RDB$DATABASE
    // holds one row, so the union yields exactly 7 and 8.
    EXPECT_TRUE(Banco.SQL->PegarRegistroSQL(
        QStringLiteral("select 7 as ID from RDB$DATABASE union all select 8 from RDB$DATABASE"), D));
    EXPECT_EQ(Tabela(D), (QStringList{QStringLiteral("ID"), QStringLiteral("7"), QStringLiteral("8")}));
    delete D;
    // The caller owns the dataset. With D null again, the last check can tell that the failing
    // call left nothing behind.
    D = nullptr;
    // The driver's exception, its message after the module's text.
    const QString Erro = ErroDe([&] { Banco.SQL->PegarRegistroSQL(QStringLiteral("select NADA from USR_X"), D); });
    // ErroDe puts the exception's class name first, so this rules out a plain Exception in place
    // of the driver's own class.
    EXPECT_FALSE(Erro.startsWith(u"Exception:")) << Erro.toStdString();
    EXPECT_TRUE(Erro.contains(u": Problema com o SQL: select NADA from USR_X\r\n")) << Erro.toStdString();
    EXPECT_EQ(D, nullptr);
}

TEST(EstruturasFirebird, TableOfAnIndex) {
    TBancoEstrutura Banco(false);
    // Blanks around the name and its lower case do not matter: IX_CLI_NOME is found.
    EXPECT_EQ(nUtilDB::PegarTabelaDoIndice(QStringLiteral(" ix_cli_nome ")), u"CLIENTE");
    EXPECT_EQ(nUtilDB::PegarTabelaDoIndice(QStringLiteral("UX_PED_CLI_DATA")), u"PEDIDO");
    // An unknown index gives an empty string, not an error, and so does the name with a quote
    // below.
    EXPECT_EQ(nUtilDB::PegarTabelaDoIndice(QStringLiteral("NAO_EXISTE")), QString());
    EXPECT_EQ(nUtilDB::PegarTabelaDoIndice(QStringLiteral("x'y")), QString());
}

// A catalog query that fails is shown once and ends in the silent abort; the kinds loaded before
// it stay in the row. (A table named like a catalog view, found first on this session's path,
// breaks the index query.)
TEST(EstruturasPostgreSQL, FailingQueryIsShownAndLeavesEarlierKinds) {
    TBancoEstrutura Banco(true, {QStringLiteral("create table pg_tablespace (x integer)")});
    Caixas.clear();
    nUtil::PerguntarProc.Definir(&bancoteste::RegistrarCaixa);
    // PostgreSQL searches pg_catalog first unless the path names it, so without this the real
    // pg_tablespace would be found. The setting belongs to the session, so it has to run on the
    // connection the load uses.
    Banco.DM->nSQLConnection->ExecuteDirect(QStringLiteral("set search_path = public, pg_catalog"));
    TnEstruturas Linha{};
    EXPECT_TRUE(ErroDe([&] { nUtilDB::CarregarEstruturas({}, Linha, nullptr, QString(), false, false); })
                    .startsWith(u"EAbort"));
    ASSERT_EQ(Caixas.size(), 1);
    EXPECT_TRUE(Caixas[0].startsWith(u"column ts.oid does not exist")) << Caixas[0].toStdString();
    for (int I = 0; I < TnPegarEstruturaCount; ++I) {
        // npeIndice is kind 3, so entries 0 to 2 are filled and those from 3 on are null.
        EXPECT_EQ(Linha[I] != nullptr, I < npeIndice) << I;
    }
    nEstruturas::LiberarEstruturas(Linha);
    nUtil::PerguntarProc.Limpar();
}

}  // namespace
