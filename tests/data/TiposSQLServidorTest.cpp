// Column types and the structure name filter on real servers: embedded Firebird 3 (files in
// TARNEX_TEST_FB_DIR) and the test environment's PostgreSQL, through the FD components. The
// column texts run in CREATE TABLE and the catalog reads them back as field types; the filter's
// conditions run in catalog queries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <iterator>

#include "core/nTipos.h"
#include "data/util/nFiltroEstruturaBuilder_U.h"
#include "data/util/nUtilDB.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "tests/db/DriverTestUtil.h"
#include "tests/support/TestUtil.h"

namespace {

// Runs each test once per server, with "FB" or "PG" as the parameter. SetUp points Db at the
// server and makes its kind the current one, Criar creates tables and notes their names in
// Criadas, Linhas runs a query and returns its rows as texts, and TearDown removes the tables or
// the whole database file. The builders read the current kind from outside the fixture, so it has
// to be set before any column text is asked for.
class TiposServidor : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (Firebird()) {
            Kind = TTipoCon::FireBird;
            const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
            // A parameterised test's name holds a slash, as in
            // "ColumnTextsRunAndReadBackFromTheCatalog/FB". Left in, it would be read as a
            // directory, so it becomes "_FB". The process id keeps runs in parallel processes on
            // separate files.
            File = testutil::RequireEnv("TARNEX_TEST_FB_DIR") +
                   QStringLiteral("/tipos_%1_%2.fdb")
                       .arg(getpid())
                       .arg(QString::fromLatin1(Info->name()).replace(u'/', u'_'));
            Db.Params()->SetText(drivertest::NewFBDatabase(File));
        } else {
            Kind = TTipoCon::PostgreSQL;
            Sufixo = QStringLiteral("_%1").arg(getpid());
            Db.Params()->SetText(drivertest::PGConnectionText());
        }
        // GetSQLTypeAtual takes no kind and follows this setting, so it must agree with the server
        // Db points at; otherwise the CREATE TABLE texts would be in another dialect.
        nTipos::SetTipoConAtual(Kind);
    }
    void TearDown() override {
        // The order differs by server: the Firebird file is removed after the connection that uses
        // it is closed, while the PostgreSQL drops need the connection and so come before the
        // close.
        if (Firebird()) {
            Db.Close();
            QFile::remove(File);
        } else {
            for (const QString& Tabela : Criadas)
                Db.ExecSQL(QStringLiteral("drop table if exists ") + Tabela);
            Db.Close();
        }
        // The current kind outlives the fixture, so it is put back for whichever test runs next in
        // the process.
        nTipos::ResetTipoConAtual();
    }
    // Compares the characters, not the pointers, because the parameter is a const char*. A
    // parameter other than "FB" takes the PostgreSQL branches.
    bool Firebird() const { return QString::fromLatin1(GetParam()) == u"FB"; }
    // The catalog's name of a table of this test (Firebird: upper case; PostgreSQL: lower case
    // with the process id, the server being shared).
    QString Nome(const QString& Base) const { return Firebird() ? Base.toUpper() : Base.toLower() + Sufixo; }
    // Creates a table from a base name and its column list. On the shared PostgreSQL server a
    // table left by an earlier process with the same id would make the create fail, so it is
    // dropped first; a Firebird test has its own new file.
    void Criar(const QString& Base, const QString& Colunas) {
        const QString Tabela = Nome(Base);
        if (!Firebird())
            Db.ExecSQL(QStringLiteral("drop table if exists ") + Tabela);
        Db.ExecSQL(QStringLiteral("create table ") + Tabela + QStringLiteral(" (") + Colunas + u')');
        // Kept in the catalog's own spelling, since the filter tests compare these names with what
        // the catalog returns and TearDown drops by them.
        Criadas << Tabela;
    }
    // The rows of SQL, each its columns' texts joined with "|" (trimmed).
    QStringList Linhas(const QString& SQL) {
        // The query is local, so it is gone before Db is closed in TearDown.
        TFDQuery Q;
        Q.SetConnection(&Db);
        Q.SQL()->SetText(SQL);
        Q.Open();
        QStringList Resultado;
        for (; !Q.Eof(); Q.Next()) {
            QStringList Valores;
            // A null column still adds its text to the list, so a row has as many parts as the
            // query has columns. Trimming removes the blanks that pad Firebird's CHAR catalog
            // names. A value that itself holds "|" would split into extra parts.
            for (TField* F : *Q.Fields())
                Valores << F->AsString().trimmed();
            Resultado << Valores.join(u'|');
        }
        return Resultado;
    }

    TTipoCon Kind = TTipoCon::FireBird;
    QString File;
    QString Sufixo;
    // Catalog names of the tables made so far; they also tell this test's tables from others in
    // the shared PostgreSQL schema.
    QStringList Criadas;
    TFDConnection Db;
};

// Every Firebird and PostgreSQL column text of the type table is a valid column, and reads back as
// the field type the structure tools expect, which writes the same text (numeric(15,2) as
// NUMERIC(15,2)).
TEST_P(TiposServidor, ColumnTextsRunAndReadBackFromTheCatalog) {
    // One column: the type, size and scale handed to the writer, then what the reader must give
    // back on each server. The two differ where a server has no separate type, such as
    // ftWideString, which is written as VARCHAR and comes back as ftString.
    struct Coluna {
        const char* Nome;
        TFieldType Tipo;
        SmallInt N, S;
        // Read back: Firebird, PostgreSQL.
        TFieldType TipoFB;
        SmallInt NFB, SFB;
        TFieldType TipoPG;
        SmallInt NPG, SPG;
    };
    // The three decimals cover Firebird's three storage sizes: 4 digits in a SHORT, 9 in a LONG
    // and 13 in an INT64. For PostgreSQL the size counts the digits before the point, so C_BCD
    // with 13 and 2 becomes NUMERIC(15,2), and the catalog's 15 reads back as 15 - 2 = 13.
    const Coluna Colunas[] = {
        {"C_STR", ftString, 40, 0, ftString, 40, 0, ftString, 40, 0},
        {"C_WSTR", ftWideString, 20, 0, ftString, 20, 0, ftString, 20, 0},
        {"C_SMALL", ftSmallint, 0, 0, ftSmallint, 0, 0, ftSmallint, 0, 0},
        {"C_INT", ftInteger, 0, 0, ftInteger, 0, 0, ftInteger, 0, 0},
        {"C_BOOL", ftBoolean, 0, 0, ftBoolean, 0, 0, ftBoolean, 0, 0},
        {"C_FLOAT", ftFloat, 0, 0, ftFloat, 0, 0, ftFloat, 0, 0},
        {"C_BIG", ftLargeint, 0, 0, ftLargeint, 0, 0, ftLargeint, 0, 0},
        {"C_BCD", ftBCD, 13, 2, ftFMTBcd, 13, 2, ftBCD, 13, 2},
        {"C_FMT", ftFMTBcd, 9, 4, ftFMTBcd, 9, 4, ftBCD, 9, 4},
        {"C_BCD4", ftBCD, 4, 1, ftFMTBcd, 4, 1, ftBCD, 4, 1},
        {"C_DATE", ftDate, 0, 0, ftDate, 0, 0, ftDate, 0, 0},
        {"C_TIME", ftTime, 0, 0, ftTime, 0, 0, ftTime, 0, 0},
        {"C_DT", ftDateTime, 0, 0, ftTimeStamp, 0, 0, ftDateTime, 0, 0},
        {"C_TS", ftTimeStamp, 0, 0, ftTimeStamp, 0, 0, ftDateTime, 0, 0},
        {"C_BLOB", ftBlob, 0, 0, ftBlob, 0, 0, ftBlob, 0, 0},
        {"C_MEMO", ftMemo, 80, 0, ftMemo, 0, 0, ftMemo, 0, 0},
        {"C_MEMO2", ftMemo, 4096, 0, ftMemo, 0, 0, ftMemo, 0, 0},
        {"C_CHAR", ftFixedChar, 3, 0, ftFixedChar, 3, 0, ftFixedChar, 3, 0},
        {"C_WCHAR", ftFixedWideChar, 5, 0, ftFixedChar, 5, 0, ftFixedChar, 5, 0},
    };
    QStringList Definicoes;
    // Gives for example "C_BCD NUMERIC(13,2)" on Firebird. One bad text fails the whole CREATE
    // TABLE, so the statement as a whole checks them all.
    for (const Coluna& C : Colunas)
        Definicoes << QString::fromLatin1(C.Nome) + u' ' + nUtilDB::GetSQLTypeAtual(C.Tipo, C.N, C.S);
    Criar(QStringLiteral("tipos"), Definicoes.join(QStringLiteral(", ")));

    // Name | type name | sub-type name | size | precision | scale.
    const QStringList Lidas = Linhas(
        Firebird()
            ? QStringLiteral(
                  "select rf.rdb$field_name, t.rdb$type_name, st.rdb$type_name, f.rdb$character_length, "
                  "f.rdb$field_precision, f.rdb$field_scale from rdb$relation_fields rf "
                  "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                  "join rdb$types t on t.rdb$field_name = 'RDB$FIELD_TYPE' and t.rdb$type = f.rdb$field_type "
                  "left join rdb$types st on f.rdb$field_type = 261 and st.rdb$field_name = 'RDB$FIELD_SUB_TYPE' "
                  "and st.rdb$type = f.rdb$field_sub_type "
                  "where rf.rdb$relation_name = 'TIPOS' order by rf.rdb$field_position")
            : QStringLiteral(
                  "select upper(column_name), data_type, '', character_maximum_length, numeric_precision, "
                  "numeric_scale from information_schema.columns where table_schema = current_schema() "
                  "and table_name = '%1' order by ordinal_position")
                  .arg(Nome(QStringLiteral("tipos"))));
    // Rows are matched to the table by position, which both queries' ordering by column position
    // allows; with a different count the loop could index past the end of Colunas.
    ASSERT_EQ(Lidas.size(), std::size(Colunas));
    for (qsizetype I = 0; I < Lidas.size(); ++I) {
        const Coluna& C = Colunas[I];
        SCOPED_TRACE(Lidas[I].toStdString());
        // The split keeps empty parts, so a column without length, precision or scale still gives
        // six texts.
        const QStringList V = Lidas[I].split(u'|');
        ASSERT_EQ(V.size(), 6);
        EXPECT_EQ(V[0], QString::fromLatin1(C.Nome));
        // Starting values that no row expects, so an output the reader leaves unset shows up as a
        // failure.
        TFieldType Tipo = ftUnknown;
        SmallInt N = -1, S = -1;
        // The reader takes name, size, precision, scale and then sub-type, while the query returns
        // the sub-type third; hence V[2] after V[5].
        nUtilDB::GetSQLType(V[1], V[3], V[4], V[5], V[2], Kind, Tipo, N, S);
        EXPECT_EQ(rtl::FieldTypeName(Tipo), rtl::FieldTypeName(Firebird() ? C.TipoFB : C.TipoPG));
        EXPECT_EQ(N, Firebird() ? C.NFB : C.NPG);
        EXPECT_EQ(S, Firebird() ? C.SFB : C.SPG);
        // What was read writes the column it was read from (the catalog keeps no memo segment size).
        if (C.Tipo != ftMemo) {
            // The field type may have changed on the way while the text may not: on Firebird
            // ftDateTime reads back as ftTimeStamp, and both write TIMESTAMP.
            EXPECT_EQ(nUtilDB::GetSQLType(Tipo, N, S, Kind), nUtilDB::GetSQLTypeAtual(C.Tipo, C.N, C.S));
        }
    }

    // The values the types stand for are stored and read back.
    Db.ExecSQL(QStringLiteral("insert into %1 (c_str, c_bool, c_bcd, c_memo, c_char) values "
                              "('abc', true, 12345678901.25, 'texto', 'xy')")
                   .arg(Nome(QStringLiteral("tipos"))));
    // The WHERE clause tests the boolean as well: if true had not been stored as true, no row
    // would come back.
    const QStringList Valores =
        Linhas(QStringLiteral("select c_str, c_bcd, c_memo, c_char from %1 where c_bool = true")
                   .arg(Nome(QStringLiteral("tipos"))));
    ASSERT_EQ(Valores.size(), 1);
    // 12345678901.25 has 11 + 2 = 13 digits, just filling Firebird's NUMERIC(13,2). The check
    // stops before the decimal point, leaving the form of the decimals open. 'xy' in a CHAR(3) is
    // padded to three characters, and Linhas trims it.
    EXPECT_TRUE(Valores[0].startsWith(QStringLiteral("abc|12345678901")));
    EXPECT_TRUE(Valores[0].endsWith(QStringLiteral("|texto|xy")));
}

// The filter's conditions in catalog queries: the positive filter lists exactly the names it
// names, the negative one leaves out every name with any of its prefixes, and quotes, empty items
// and many items keep the SQL valid.
TEST_P(TiposServidor, NameFilterConditionsSelectTablesAndFields) {
    for (const char* Base : {"aax_1", "aax_2", "bby_1", "ccz_1", "ccz_2"})
        Criar(QString::fromLatin1(Base), QStringLiteral("id integer not null, nome varchar(10)"));

    // Both queries end inside a WHERE clause, because the filter's text is appended to it as a
    // further condition and the ORDER BY follows that.
    const QString Tabelas = Firebird()
                                ? QStringLiteral("select r.rdb$relation_name from rdb$relations r "
                                                 "where r.rdb$system_flag = 0")
                                : QStringLiteral("select table_name from information_schema.tables "
                                                 "where table_schema = current_schema()");
    const QString ColunaTabela = Firebird() ? QStringLiteral("r.rdb$relation_name") : QStringLiteral("table_name");
    const auto Nosso = [&](const QString& T) { return Criadas.contains(T); };
    const auto ListarTabelas = [&](const QString& Valor, bool Negativo) {
        const QString Filtro = TnFiltroEstruturaBuilder(Valor, Negativo).BuildFiltroTabela(ColunaTabela);
        QStringList L = Linhas(Tabelas + Filtro + QStringLiteral(" order by 1"));
        return L;
    };

    // Three hundred names that match no table, to make the condition long without changing the
    // result.
    QStringList Muitos;
    for (int I = 0; I < 300; ++I)
        Muitos << Nome(QStringLiteral("nada_%1").arg(I));
    // Between the two real names stand an empty item, one with a quote and another empty one. The
    // closing "..X" sticks to the last name, giving NADA_299..X on Firebird, an item with two
    // dots.
    const QString Positivo = Nome(QStringLiteral("aax_1")) + QStringLiteral(";;O'X;") +
                             Nome(QStringLiteral("ccz_2")) + u';' + Muitos.join(u';') + QStringLiteral("..X");
    EXPECT_EQ(ListarTabelas(Positivo, false), (QStringList{Nome(QStringLiteral("aax_1")), Nome(QStringLiteral("ccz_2"))}));

    const QString Aax = Firebird() ? QStringLiteral("AAX") : QStringLiteral("aax");
    const QString Bby = Firebird() ? QStringLiteral("BBY") : QStringLiteral("bby");
    // The prefixes carry no process id, so on PostgreSQL they also exclude tables of other
    // processes; the loop below therefore checks the whole list, not just this test's tables.
    const QStringList SemPrefixos = ListarTabelas(Aax + QStringLiteral(";O'X;;") + Bby, true);
    for (const QString& T : SemPrefixos) {
        EXPECT_FALSE(T.startsWith(Aax)) << T.toStdString();
        EXPECT_FALSE(T.startsWith(Bby)) << T.toStdString();
    }
    QStringList Nossos = SemPrefixos;
    // The shared PostgreSQL schema may hold other tables, so the exact comparison is made on this
    // test's own.
    Nossos.removeIf([&](const QString& T) { return !Nosso(T); });
    EXPECT_EQ(Nossos, (QStringList{Nome(QStringLiteral("ccz_1")), Nome(QStringLiteral("ccz_2"))}));
    if (Firebird()) {
        EXPECT_EQ(SemPrefixos, Nossos);  // a fresh database holds only ours
    }

    // Two tables and one field: the field filter holds for both tables.
    const QString Campos = Firebird() ? QStringLiteral("select trim(rf.rdb$relation_name) || '.' || trim(rf.rdb$field_name) "
                                                       "from rdb$relation_fields rf where rf.rdb$system_flag = 0")
                                      : QStringLiteral("select table_name || '.' || column_name from "
                                                       "information_schema.columns where table_schema = current_schema()");
    // Table column first, then field column, in the order of the parts of a "table.field" item.
    const QStringList ColunasCampo = Firebird() ? QStringList{QStringLiteral("rf.rdb$relation_name"), QStringLiteral("rf.rdb$field_name")}
                                                : QStringList{QStringLiteral("table_name"), QStringLiteral("column_name")};
    const QString Nome1 = Firebird() ? QStringLiteral("NOME") : QStringLiteral("nome");
    // On Firebird this is "AAX_1;BBY_1.NOME". Both tables also have an ID column, so its absence
    // for AAX_1 shows that the field named in the second item limits the first table too.
    const QString Valor = Nome(QStringLiteral("aax_1")) + u';' + Nome(QStringLiteral("bby_1")) + u'.' + Nome1;
    EXPECT_EQ(Linhas(Campos + TnFiltroEstruturaBuilder(Valor, false).BuildFiltro(ColunasCampo) +
                     QStringLiteral(" order by 1")),
              (QStringList{Nome(QStringLiteral("aax_1")) + u'.' + Nome1, Nome(QStringLiteral("bby_1")) + u'.' + Nome1}));
}

// "_" and "%" of a negative prefix are plain characters: "tmp_" leaves out "tmp_a" but keeps
// "tmpxb", "t%" keeps "tx".
TEST_P(TiposServidor, NegativePrefixesWithLikeCharactersAreLiteral) {
    // In a LIKE pattern "tmp_" would also match "tmpxb", the "_" standing for the x; "tx" shares
    // just the first letter.
    for (const char* Base : {"tmp_a", "tmpxb", "tx"})
        Criar(QString::fromLatin1(Base), QStringLiteral("id integer"));
    const QString SQL = Firebird() ? QStringLiteral("select r.rdb$relation_name from rdb$relations r where r.rdb$system_flag = 0")
                                   : QStringLiteral("select table_name from information_schema.tables "
                                                    "where table_schema = current_schema()");
    const QString Coluna = Firebird() ? QStringLiteral("r.rdb$relation_name") : QStringLiteral("table_name");
    const auto Nossas = [&](const QString& Valor) {
        QStringList L = Linhas(SQL + TnFiltroEstruturaBuilder(Valor, true, Kind).BuildFiltroTabela(Coluna) +
                               QStringLiteral(" order by 1"));
        L.removeIf([&](const QString& T) { return !Criadas.contains(T); });
        L.sort();  // the catalogs' collations differ
        return L;
    };
    // Sorted by code instead of written out, because the case changes the order: "X" comes before
    // "_", so TMPXB precedes TMP_A on Firebird, while "x" comes after it, so tmp_a is first on
    // PostgreSQL.
    QStringList TodasOrdenadas{Nome(QStringLiteral("tmp_a")), Nome(QStringLiteral("tmpxb")), Nome(QStringLiteral("tx"))};
    TodasOrdenadas.sort();
    // Puts a prefix in the catalog's case, so that a prefix failing to match is due to its special
    // character and not to its letters.
    const auto Caixa = [&](const char* T) { return Firebird() ? QString::fromLatin1(T).toUpper() : QString::fromLatin1(T); };
    EXPECT_EQ(Nossas(Caixa("tmp_")), (QStringList{Nome(QStringLiteral("tmpxb")), Nome(QStringLiteral("tx"))}));
    // As patterns, "t%" and "t_" would remove all three tables; as plain text they begin none of
    // the names. The last prefix is a "t" and one backslash, PostgreSQL's default LIKE escape,
    // which must not swallow what follows it.
    for (const char* Literal : {"t%", "t_", "t\\"})
        EXPECT_EQ(Nossas(Caixa(Literal)), TodasOrdenadas) << Literal;
}

// The generator uses the parameter as the test's suffix, giving names ending in "/FB" and "/PG";
// SetUp builds the Firebird file name from it.
INSTANTIATE_TEST_SUITE_P(Servidores, TiposServidor, ::testing::Values("FB", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

}  // namespace
