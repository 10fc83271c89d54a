// Statement kinds, dataset casts and client dataset clones, in memory.
#include <gtest/gtest.h>

#include <memory>

#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "tests/data/BancosTeste.h"

namespace {

using bancoteste::ErroDe;

TEST(TipoComandoSQL, FirstStatementWordDecides) {
    // The codes, as the cases show: 1 select, 2 insert, 3 update, 4 delete, 5 for alter, create
    // and drop, 0 when no such word is found. Unknown words are passed over, so "with x as (select
    // 1)" gives 1. Text in quotes or comments does not count, and an unclosed quote swallows the
    // rest: "'aberta select" gives 0. An underscore belongs to the word, so "select_x" is not a
    // select.
    const std::vector<std::pair<QString, int>> Casos = {
        {QStringLiteral("update t set a = 'SELECT'"), 3},
        {QStringLiteral("EXECUTE PROCEDURE p"), 0},
        {QStringLiteral("with x as (select 1) select * from x"), 1},
        {QStringLiteral(" delete from t"), 4},
        {QStringLiteral("insert into t values (1)"), 2},
        {QStringLiteral("alter table t"), 5},
        {QStringLiteral("create table t (a integer)"), 5},
        {QStringLiteral("DROP TABLE T"), 5},
        {QStringLiteral("select"), 1},
        {QStringLiteral("'select'"), 0},
        {QStringLiteral("\"UPDATE\".x, 12.5e3, select"), 1},
        {QStringLiteral("-- update antes\r\nselect 1 from rdb$database"), 1},
        {QStringLiteral("/* delete */ insert into t"), 2},
        {QStringLiteral("select_x, delete_y"), 0},
        {QStringLiteral("update t set a = 'aberta"), 3},
        {QStringLiteral("'aberta select"), 0},
        {QString(), 0},
    };
    for (const auto& [SQL, Tipo] : Casos)
        EXPECT_EQ(nUtilDB::TipoComandoSQL(SQL), Tipo) << SQL.toStdString();
    EXPECT_TRUE(nUtilDB::EhSelect(QStringLiteral("select * from t")));
    EXPECT_FALSE(nUtilDB::EhSelect(QStringLiteral("update t set a = 1")));
}

TEST(Casts, ClearErrorsNameTheClass) {
    TnSQLDataSet SDS;
    TnClientDataSet CDS;
    TkbmMemTable Mem;
    // The casts hand back the very same object, while the Eh functions only answer yes or no and
    // take a null without raising.
    EXPECT_EQ(nUtilDB::CDS(&CDS), &CDS);
    EXPECT_EQ(nUtilDB::SDS(&SDS), &SDS);
    EXPECT_TRUE(nUtilDB::EhCDS(&CDS));
    EXPECT_FALSE(nUtilDB::EhCDS(&SDS));
    EXPECT_TRUE(nUtilDB::EhSDS(&SDS));
    EXPECT_FALSE(nUtilDB::EhSDS(nullptr));
    // ErroDe returns the exception's class and text joined by a colon, so these checks pin both.
    // The message names the class wanted and the class received.
    EXPECT_EQ(ErroDe([&] { nUtilDB::CDS(&SDS); }),
              QStringLiteral("Exception: nUtilDB.CDS: DataSet não é TnClientDataSet, é TnSQLDataSet"));
    EXPECT_EQ(ErroDe([&] { nUtilDB::CDS(nullptr); }), QStringLiteral("Exception: nUtilDB.CDS: DataSet é nil"));
    EXPECT_EQ(ErroDe([&] { nUtilDB::SDS(&Mem); }),
              QStringLiteral("Exception: nUtilDB.SDS: DataSet não é TnSQLDataSet, é TkbmMemTable"));
    EXPECT_EQ(ErroDe([&] { nUtilDB::SDS(nullptr); }), QStringLiteral("Exception: nUtilDB.SDS: DataSet é nil"));
}

// CODIGO integer, NOME string(10) with a hint on NOME's definition, three rows, index on NOME.
void Tabela(TnClientDataSet& D) {
    D.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    D.CreateDataSet();
    D.AppendRecord({1, QStringLiteral("c")});
    D.AppendRecord({2, QStringLiteral("b")});
    D.AppendRecord({3, QStringLiteral("a")});
    // Comes after CreateDataSet because the definition is reached through the field, which must
    // exist by then.
    nUtilDB::Definicao(D.FieldByName(QStringLiteral("NOME")))->SetHint(QStringLiteral("o nome"));
    D.SetIndexFieldNames(QStringLiteral("NOME"));
}

TEST(CloneCDS, CopyOrSharedCursor) {
    EXPECT_EQ(ErroDe([] { nUtilDB::CloneCDS(nullptr, false); }),
              QStringLiteral("Exception: CloneCDS: _ACDS não pode ser nil."));
    TnClientDataSet Origem;
    Tabela(Origem);
    // Turned on explicitly, so that LogChanges() being false on both results shows that cloning
    // switches it off.
    Origem.SetLogChanges(true);

    // With false the result has its own data. It has no owner, so the caller must delete it, here
    // through the unique_ptr.
    std::unique_ptr<TnClientDataSet> Copia(nUtilDB::CloneCDS(&Origem, false));
    EXPECT_EQ(Copia->Owner(), nullptr);
    EXPECT_EQ(Copia->ClassType(), Origem.ClassType());
    EXPECT_EQ(Copia->RecordCount(), 3);
    EXPECT_FALSE(Copia->LogChanges());
    EXPECT_EQ(Copia->IndexFieldNames(), QStringLiteral("NOME"));
    EXPECT_EQ(nUtilDB::Definicao(Copia->FieldByName(QStringLiteral("NOME")))->Hint(), QStringLiteral("o nome"));
    Copia->First();
    // The first row by NOME is "a" (CODIGO 3). Its new name "z" must not be found in the origin.
    Copia->Edit();
    Copia->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("z"));
    Copia->Post();
    EXPECT_FALSE(Origem.Locate(QStringLiteral("NOME"), QStringLiteral("z")));  // independent

    // With true the result is a second cursor on the origin's rows. It is declared after Origem
    // and therefore destroyed before the dataset whose data it shares.
    std::unique_ptr<TnClientDataSet> Clone(nUtilDB::CloneCDS(&Origem, true));
    EXPECT_FALSE(Clone->LogChanges());
    EXPECT_EQ(nUtilDB::Definicao(Clone->FieldByName(QStringLiteral("NOME")))->Hint(), QStringLiteral("o nome"));
    // The origin still has "a" in its first row, so the edit turns that row into "y" for both
    // cursors.
    Clone->First();
    Clone->Edit();
    Clone->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("y"));
    Clone->Post();
    EXPECT_TRUE(Origem.Locate(QStringLiteral("NOME"), QStringLiteral("y")));  // shared data
}

TEST(CopyDataCDS, PacketOrRowsFromTheFirstKeepingThePosition) {
    TnClientDataSet Origem;
    Tabela(Origem);
    // The message gives the state of both arguments, so each null case has its own text.
    EXPECT_EQ(ErroDe([&] { nUtilDB::CopyDataCDS(nullptr, &Origem); }),
              QStringLiteral("Exception: CopyDataCDS: CDSs não podem serem nil: Origem = nil e Destino <> nil."));
    EXPECT_EQ(ErroDe([&] { nUtilDB::CopyDataCDS(&Origem, nullptr); }),
              QStringLiteral("Exception: CopyDataCDS: CDSs não podem serem nil: Origem <> nil e Destino = nil."));

    // Without the connection module: the data packet, structure included.
    TnClientDataSet Pacote;
    // Pacote has no definitions and was never opened; the packet brings fields, rows and the
    // index, and leaves it active.
    nUtilDB::CopyDataCDS(&Origem, &Pacote);
    EXPECT_TRUE(Pacote.Active());
    EXPECT_EQ(Pacote.RecordCount(), 3);
    EXPECT_EQ(Pacote.IndexFieldNames(), QStringLiteral("NOME"));

    // With it and a type difference: rows field by field, all of them, origin left where it stood.
    auto* Modulo = new TnDMConexao;
    nDMConexao_U::nDMConexao = Modulo;
    TnClientDataSet Destino;
    // CODIGO is text here and integer in the origin, which is the difference that rules out the
    // packet. EXTRA has no counterpart in the origin and must stay null.
    Destino.FieldDefs()->Add(QStringLiteral("CODIGO"), ftString, 5);
    Destino.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    Destino.FieldDefs()->Add(QStringLiteral("EXTRA"), ftInteger);
    Destino.CreateDataSet();
    // CODIGO 2 is the middle row by NOME. A copy that began at the current row would carry two
    // rows instead of three, and one that did not restore the position would fail the check on the
    // origin.
    Origem.Locate(QStringLiteral("CODIGO"), 2);
    nUtilDB::CopyDataCDS(&Origem, &Destino);
    delete Modulo;
    EXPECT_EQ(Origem.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 2);
    EXPECT_EQ(Destino.RecordCount(), 3);
    EXPECT_EQ(Destino.IndexFieldNames(), QStringLiteral("NOME"));
    Destino.First();  // by NOME: a, b, c
    EXPECT_EQ(Destino.FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("3"));
    EXPECT_TRUE(Destino.FieldByName(QStringLiteral("EXTRA"))->IsNull());
    // The last row by NOME is "c", inserted first, so CODIGO is "1". It arrives converted to text,
    // as the destination keeps its own field types.
    Destino.Last();
    EXPECT_EQ(Destino.FieldByName(QStringLiteral("CODIGO"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(Destino.FieldByName(QStringLiteral("CODIGO"))->DataType(), ftString);
}

}  // namespace
