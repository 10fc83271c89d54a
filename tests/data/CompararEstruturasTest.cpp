// Comparing structure datasets built by hand: the merge walk, comparisons between database kinds,
// bad datasets, saving the differences and logging in pieces.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <vector>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/structure/nCompararEstruturas.h"
#include "data/structure/nEstruturas_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "platform/db/Fields.h"
#include "tests/data/BancosTeste.h"
#include "tests/data/EstruturaTeste.h"
#include "tests/support/TestUtil.h"

namespace {

using bancoteste::ErroDe;
using estruturateste::Conjunto;
using estruturateste::Tabela;

// The first column of each row, in dataset order.
QString Chaves(TnClientDataSet* D) {
    // "nil" keeps a dataset that was not created apart from one without rows, which gives an empty
    // text.
    if (D == nullptr) {
        return QStringLiteral("nil");
    }
    QStringList R;
    // Columns are joined by "|" and rows by ",", so two rows come out as "A|1,B|2". The order is
    // that of the dataset's index, not the order in which rows were appended.
    for (D->First(); !D->Eof(); D->Next()) {
        QStringList Valores;
        for (TField* F : *D->Fields()) {
            // Null is written "~" so that it cannot pass for an empty string.
            Valores << (F->IsNull() ? QStringLiteral("~") : F->AsString());
        }
        R << Valores.join(u'|');
    }
    return R.join(u',');
}

class CompararEstruturasTest : public ::testing::Test {
protected:
    // The current connection kind is global state, so it is reset along with freeing M; otherwise
    // a test that sets it would affect the following ones.
    void TearDown() override {
        nEstruturas::LiberarEstruturas(M);
        nTipos::ResetTipoConAtual();
    }
    TnEstruturasComparacao M{};
};

// Atual and Certa are the input rows. The four texts after them are what Chaves must return for
// each difference dataset, with "" for one that exists but has no rows.
struct TCasoCaminho {
    const char* Nome;
    QStringList Atual;
    QStringList Certa;
    const char* Del;
    const char* Ins;
    const char* UpdAtual;
    const char* UpdCerta;
};

TEST_F(CompararEstruturasTest, MergeWalk) {
    // Both sides are walked in key order. A key found just on the current side goes to ncecDel,
    // one found just on the expected side to ncecIns, and equal keys with different values to the
    // update pair. With AB and A_C against A_C, "B" (0x42) sorts before "_" (0x5F), so AB is
    // deleted first and A_C then meets its partner.
    const TCasoCaminho Casos[] = {
        {"equal", {"A|1", "B|2"}, {"A|1", "B|2"}, "", "", "", ""},
        {"current rows after the last expected one", {"A|1", "B|1", "C|1", "D|1"}, {"A|1", "B|1"}, "C|1,D|1", "", "",
         ""},
        {"expected row after every current row", {"A|1", "B|1", "C|1"}, {"D|1"}, "A|1,B|1,C|1", "D|1", "", ""},
        {"expected rows after the last current one", {"A|1"}, {"A|1", "B|1", "C|1"}, "", "B|1,C|1", "", ""},
        {"underscore is an ordinary code unit", {"AB|1"}, {"A_B|1"}, "AB|1", "A_B|1", "", ""},
        {"underscore before a matching row", {"AB|1", "A_C|1"}, {"A_C|1"}, "AB|1", "", "", ""},
        {"changed pair", {"A|1", "B|1", "C|1"}, {"A|1", "B|2", "C|1"}, "", "", "B|1", "B|2"},
        {"rows appended out of order", {"C|1", "A|1", "B|1"}, {"B|1", "C|1", "A|1"}, "", "", "", ""},
        {"case matters", {"a|1"}, {"A|1"}, "a|1", "A|1", "", ""},
        {"null value sorts first", {"A|~"}, {"A|1"}, "", "", "A|~", "A|1"},
        {"empty current", {}, {"A|1"}, "", "A|1", "", ""},
        {"empty expected", {"A|1"}, {}, "A|1", "", "", ""},
    };
    for (const TCasoCaminho& C : Casos) {
        SCOPED_TRACE(C.Nome);
        // The number given to Conjunto is how many leading columns form the key. Here TAB_KEY is
        // the key and X the compared value, so "B|1" against "B|2" is a change and not a deletion
        // plus an insertion.
        M[ncecAtual][npeTabela] = Conjunto({"TAB_KEY", "X"}, 1, C.Atual);
        M[ncecCerta][npeTabela] = Conjunto({"TAB_KEY", "X"}, 1, C.Certa);
        const bool R = nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird);
        EXPECT_EQ(Chaves(M[ncecDel][npeTabela]), C.Del);
        EXPECT_EQ(Chaves(M[ncecIns][npeTabela]), C.Ins);
        EXPECT_EQ(Chaves(M[ncecUpdAtual][npeTabela]), C.UpdAtual);
        EXPECT_EQ(Chaves(M[ncecUpdCerta][npeTabela]), C.UpdCerta);
        // The result must be true exactly when at least one difference dataset has rows. Joining
        // the four texts tests that at once: the changed pair gives "B|1B|2", which is not empty.
        EXPECT_EQ(R, QString(C.Del) + C.Ins + C.UpdAtual + C.UpdCerta != u"");
        // The next round overwrites these pointers, so the datasets have to be freed here.
        nEstruturas::LiberarEstruturas(M);
    }
}

// Numbers order by value in the key, and the difference datasets take the current one's columns
// and index.
TEST_F(CompararEstruturasTest, NumericKeysAndDifferenceDatasets) {
    // The "#" suffix asks for an integer column and is not part of its name, as the checks below
    // on POS_KEY show. The keys then sort 2, 9, 10, where text would put 10 first. Position 2 has
    // no partner and is deleted, 9 is equal, and 10 differs in FLD, A against Z.
    M[ncecAtual][npeIndice] = Conjunto({"TAB_KEY", "IDX_KEY", "POS_KEY#", "FLD"}, 3,
                                       {"T|IX|10|A", "T|IX|9|B", "T|IX|2|C"});
    M[ncecCerta][npeIndice] = Conjunto({"TAB_KEY", "IDX_KEY", "POS_KEY#", "FLD"}, 3, {"T|IX|9|B", "T|IX|10|Z"});
    EXPECT_TRUE(nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird));
    EXPECT_EQ(Chaves(M[ncecDel][npeIndice]), "T|IX|2|C");
    EXPECT_EQ(Chaves(M[ncecUpdAtual][npeIndice]), "T|IX|10|A");
    EXPECT_EQ(Chaves(M[ncecUpdCerta][npeIndice]), "T|IX|10|Z");
    // All four are checked, with or without rows, because a difference dataset takes its layout
    // from the current one and not from the rows it receives.
    for (const TnCompareEstruturaCDS P : {ncecDel, ncecIns, ncecUpdAtual, ncecUpdCerta}) {
        TnClientDataSet* D = M[P][npeIndice];
        EXPECT_EQ(Tabela(D).first(), "TAB_KEY|IDX_KEY|POS_KEY|FLD");
        EXPECT_EQ(D->IndexFieldNames(), "TAB_KEY;IDX_KEY;POS_KEY");
        EXPECT_EQ(D->FieldByName("POS_KEY")->DataType(), ftInteger);
    }
    // The repair finds rows by their first key column.
    EXPECT_TRUE(M[ncecDel][npeIndice]->FindKey({QStringLiteral("T")}));
}

// Same database kinds: the last common column of a column row is not compared, sources compare
// without blanks and line ends.
TEST_F(CompararEstruturasTest, FullComparisonOfOneDatabaseKind) {
    // Row A differs in POS alone, 1 against 7, and POS is the last common column, so it is no
    // change. Row B differs in NULO and is one.
    M[ncecAtual][npeTabelaCampo] = Conjunto({"TAB_KEY", "FLD_KEY", "NULO", "POS"}, 2, {"T|A|0|1", "T|B|0|2"});
    M[ncecCerta][npeTabelaCampo] = Conjunto({"TAB_KEY", "FLD_KEY", "NULO", "POS"}, 2, {"T|A|0|7", "T|B|1|2"});
    // With blanks and line ends removed, both V sources read "selectA,BfromT" and are equal. W
    // still differs in its digit, which shows that sources are really compared.
    M[ncecAtual][npeVisao] = Conjunto({"VIE_KEY", "FONTE"}, 1, {"V|select A,\r\n  B from T\r\n", "W|select 1"});
    M[ncecCerta][npeVisao] = Conjunto({"VIE_KEY", "FONTE"}, 1, {"V|  select A, B\nfrom T", "W|select 2"});
    M[ncecAtual][npeProcedure] = Conjunto({"PRO_KEY", "PROCEDURE_SOURCE"}, 1, {"P|begin\r\n end"});
    M[ncecCerta][npeProcedure] = Conjunto({"PRO_KEY", "PROCEDURE_SOURCE"}, 1, {"P| begin end "});
    // TAB and TIP are equal here, so the trigger's result rests on its source, which differs in
    // line ends alone.
    M[ncecAtual][npeGatilho] = Conjunto({"TRI_KEY", "TAB", "TIP", "FONTE_FB"}, 1, {"G|T|X|as begin end"});
    M[ncecCerta][npeGatilho] = Conjunto({"TRI_KEY", "TAB", "TIP", "FONTE_FB"}, 1, {"G|T|X|as\nbegin\nend"});
    EXPECT_TRUE(nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird));
    // The pair keeps whole rows, including the POS column that the comparison itself leaves out.
    EXPECT_EQ(Chaves(M[ncecUpdAtual][npeTabelaCampo]), "T|B|0|2");
    EXPECT_EQ(Chaves(M[ncecUpdCerta][npeTabelaCampo]), "T|B|1|2");
    EXPECT_EQ(Chaves(M[ncecUpdCerta][npeVisao]), "W|select 2");
    EXPECT_EQ(Chaves(M[ncecUpdCerta][npeProcedure]), "");
    EXPECT_EQ(Chaves(M[ncecUpdCerta][npeGatilho]), "");
}

// A kind with any entry missing adds nothing; the difference datasets follow ncecAtual.
TEST_F(CompararEstruturasTest, KindWithAMissingEntryIsPassedOver) {
    // Each of the two kinds has one side only: npeTabela is missing the expected dataset and
    // npeSequencia the current one. Neither may be reported as all deleted or all inserted.
    M[ncecAtual][npeTabela] = Conjunto({"TAB_KEY"}, 1, {"A"});
    M[ncecCerta][npeSequencia] = Conjunto({"SEQ_KEY"}, 1, {"S"});
    // Stands for rows left by an earlier comparison. There is no current dataset of this kind, so
    // the entry must end up null instead of still showing them.
    auto* Velho = Conjunto({"X"}, 0, {"1"});
    M[ncecDel][npeSequencia] = Velho;
    EXPECT_FALSE(nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird));
    // An empty text, not "nil": the current dataset exists, so its difference dataset is created
    // even though nothing was compared.
    EXPECT_EQ(Chaves(M[ncecDel][npeTabela]), "");
    EXPECT_EQ(M[ncecDel][npeSequencia], nullptr);
    EXPECT_EQ(M[ncecIns][npeSequencia], nullptr);
}

// One row per side. Tipo says which kind is filled, K how many columns form its key, and Igual
// whether the two rows must count as the same.
struct TCasoTipos {
    const char* Nome;
    TnPegarEstrutura Tipo;
    QStringList Colunas;
    QStringList ColunasOracle;
    int K;
    const char* Firebird;
    const char* Oracle;
    bool Igual;
};

// Firebird's current rows against hand-built Oracle rows.
TEST_F(CompararEstruturasTest, DifferentDatabaseKinds) {
    // For NUMBER(15,2) the Oracle row has TAM 22, ESC 15 and PRE 2, so the digits are in ESC and
    // the scale in PRE. This matters when adding cases, since the column names suggest otherwise.
    const QStringList Campo{"TAB_KEY", "FLD_KEY", "NULO", "TIPO", "TAM", "ESC", "PRE", "S_TIPO", "POS"};
    const QStringList Indice{"TAB_KEY", "IDX_KEY", "POS_KEY", "UNICO", "TIPO", "FLD", "INDICE_UNICO"};
    // The Oracle layout ends in EXP where the Firebird one has INDICE_UNICO. When FLD is empty,
    // EXP supplies the column: "NOME" in quotes matches NOME, and "CODIGO" does not.
    const QStringList IndiceOracle{"TAB_KEY", "IDX_KEY", "POS_KEY", "UNICO", "TIPO", "FLD", "EXP"};
    // Between two database kinds the trigger's type is matched by meaning and its source is not
    // compared: POST_ERASE equals AFTER EACH ROW DELETE although the sources are x and y. BEFORE
    // differs even with equal sources.
    const QStringList Gatilho{"TRI_KEY", "TAB", "TIP", "FONTE"};
    // View sources ignore case, a leading blank and a final line end between two kinds, but a
    // doubled blank inside the text is a change. Within one kind all blanks are dropped, so the
    // two comparisons are not interchangeable.
    const QStringList Visao{"VIE_KEY", "FONTE"};
    // SHORT and LONG both match NUMBER with 38 digits and scale 0, whatever their byte sizes,
    // while scale 2 makes the column something other than an integer. The first case also has
    // positions 0 and 5, which do not count.
    const TCasoTipos Casos[] = {
        {"small integer and NUMBER(38,0)", npeTabelaCampo, Campo, Campo, 2, "T|C|0|SHORT|2|0|0|~|0",
         "T|C|0|NUMBER|22|38|0|~|5", true},
        {"integer and NUMBER(38,0)", npeTabelaCampo, Campo, Campo, 2, "T|C|0|LONG|4|0|0|~|0",
         "T|C|0|NUMBER|22|38|0|~|0", true},
        {"integer and NUMBER(15,2)", npeTabelaCampo, Campo, Campo, 2, "T|C|0|LONG|4|0|0|~|0",
         "T|C|0|NUMBER|22|15|2|~|0", false},
        {"NOT NULL differs", npeTabelaCampo, Campo, Campo, 2, "T|C|1|LONG|4|0|0|~|0", "T|C|0|NUMBER|22|38|0|~|0",
         false},
        {"index column ignoring case", npeIndice, Indice, IndiceOracle, 3, "T|IX|0|UNIQUE|ASC|NOME|0",
         "T|IX|0|UNIQUE|ASC|nome|~", true},
        {"Oracle expression for an empty column", npeIndice, Indice, IndiceOracle, 3, "T|IX|0|UNIQUE|ASC|NOME|0",
         "T|IX|0|UNIQUE|ASC||\"NOME\"", true},
        {"another Oracle expression", npeIndice, Indice, IndiceOracle, 3, "T|IX|0|UNIQUE|ASC|NOME|0",
         "T|IX|0|UNIQUE|ASC||\"CODIGO\"", false},
        {"index direction", npeIndice, Indice, IndiceOracle, 3, "T|IX|0|UNIQUE|ASC|NOME|0",
         "T|IX|0|UNIQUE|DESC|NOME|~", false},
        {"trigger kinds by code", npeGatilho, Gatilho, Gatilho, 1, "G|T|POST_ERASE|x", "G|T|AFTER EACH ROW DELETE|y",
         true},
        {"other trigger kind", npeGatilho, Gatilho, Gatilho, 1, "G|T|POST_ERASE|x", "G|T|BEFORE EACH ROW DELETE|x",
         false},
        {"view source ignoring case", npeVisao, Visao, Visao, 1, "V|select A from T\r\n", "V| SELECT a FROM t", true},
        {"view source with other blanks", npeVisao, Visao, Visao, 1, "V|select A from T", "V|select A  from T",
         false},
    };
    for (const TCasoTipos& C : Casos) {
        SCOPED_TRACE(C.Nome);
        M[ncecAtual][C.Tipo] = Conjunto(C.Colunas, C.K, {C.Firebird});
        M[ncecCerta][C.Tipo] = Conjunto(C.ColunasOracle, C.K, {C.Oracle});
        EXPECT_EQ(nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::Oracle), !C.Igual);
        // Both rows have the same key in each case, so a difference can appear just as an update
        // pair and never as a deletion or insertion.
        EXPECT_EQ(M[ncecUpdCerta][C.Tipo]->RecordCount(), C.Igual ? 0 : 1);
        nEstruturas::LiberarEstruturas(M);
    }
}

// Decimals of two kinds compare by precision and scale, whatever digits each catalog form counts.
TEST_F(CompararEstruturasTest, DecimalsBetweenKindsCompareByPrecision) {
    const QStringList Campo{"TAB_KEY", "FLD_KEY", "NULO", "TIPO", "TAM", "ESC", "PRE", "S_TIPO", "POS"};
    // Unlike TCasoTipos, each case names the database kind of both sides, because the way a
    // decimal is written depends on it.
    struct Caso {
        TTipoCon Atual, Certa;
        const char *LinhaAtual, *LinhaCerta;
        bool Igual;
    };
    // Firebird stores the scale as a negative number, so 15 and -2 must equal 15 and 2 elsewhere.
    // TAM is 8, 22, 0 or null for the same decimal and must not decide between kinds. Precision 15
    // against 13 is a change, and so is scale 2 against 3 within PostgreSQL.
    const Caso Casos[] = {
        {TTipoCon::FireBird, TTipoCon::PostgreSQL, "T|C|0|INT64|8|15|-2|BINARY|0", "T|C|0|numeric|~|15|2||1", true},
        {TTipoCon::FireBird, TTipoCon::PostgreSQL, "T|C|0|INT64|8|15|-2|BINARY|0", "T|C|0|numeric|~|13|2||1", false},
        {TTipoCon::FireBird, TTipoCon::Oracle, "T|C|0|INT64|8|15|-2|BINARY|0", "T|C|0|NUMBER|22|15|2||0", true},
        {TTipoCon::Oracle, TTipoCon::PostgreSQL, "T|C|0|NUMBER|22|15|2||0", "T|C|0|numeric|~|15|2||1", true},
        {TTipoCon::MSSQL, TTipoCon::PostgreSQL, "T|C|0|numeric|0|15|2||1", "T|C|0|numeric|~|15|2||1", true},
        {TTipoCon::PostgreSQL, TTipoCon::PostgreSQL, "T|C|0|numeric|~|15|2||1", "T|C|0|numeric|~|15|3||1", false},
    };
    // The cases are repeated under two current connection kinds, since the result must follow the
    // kinds passed as arguments and not the global one.
    for (const TTipoCon Corrente : {TTipoCon::FireBird, TTipoCon::PostgreSQL}) {
        nTipos::SetTipoConAtual(Corrente);
        for (const Caso& C : Casos) {
            SCOPED_TRACE(std::string(C.LinhaAtual) + " / " + C.LinhaCerta);
            M[ncecAtual][npeTabelaCampo] = Conjunto(Campo, 2, {C.LinhaAtual});
            M[ncecCerta][npeTabelaCampo] = Conjunto(Campo, 2, {C.LinhaCerta});
            EXPECT_EQ(nUtilDB::CompararEstruturas(M, C.Atual, C.Certa), !C.Igual);
            nEstruturas::LiberarEstruturas(M);
        }
    }
}

// Structure files of another kind, short rows or missing columns: compared by position, never past
// a row's columns; missing key or needed columns raise naming the kind.
TEST_F(CompararEstruturasTest, BadDatasets) {
    // The expected row has just the two key columns. There is no further common column to compare,
    // so the missing NULO and POS are not a change.
    M[ncecAtual][npeTabelaCampo] = Conjunto({"TAB_KEY", "FLD_KEY", "NULO", "POS"}, 2, {"T|A|0|1"});
    M[ncecCerta][npeTabelaCampo] = Conjunto({"TAB_KEY", "FLD_KEY"}, 2, {"T|A"});
    EXPECT_FALSE(nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird));
    nEstruturas::LiberarEstruturas(M);

    M[ncecAtual][npeTabelaCampo] = Conjunto({"TAB_KEY", "FLD_KEY", "NULO", "POS"}, 2, {"T|A|0|1"});
    // Columns are matched by position, so the reversed layout makes the expected key "1", "0"
    // while the current one is "T", "A". Nothing pairs, and the row is reported once as deleted
    // and once as inserted.
    M[ncecCerta][npeTabelaCampo] = Conjunto({"POS", "NULO", "FLD_KEY", "TAB_KEY"}, 2, {"1|0|A|T"});
    EXPECT_TRUE(nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird));
    EXPECT_EQ(Chaves(M[ncecDel][npeTabelaCampo]), "T|A|0|1");
    EXPECT_EQ(Chaves(M[ncecIns][npeTabelaCampo]), "1|0|A|T");
    nEstruturas::LiberarEstruturas(M);

    // The key of npeIndice has three columns and the expected dataset has two. Comparing fewer
    // would pair unrelated rows, so an exception is required.
    M[ncecAtual][npeIndice] = Conjunto({"TAB_KEY", "IDX_KEY", "POS_KEY"}, 3, {"T|I|0"});
    M[ncecCerta][npeIndice] = Conjunto({"TAB_KEY", "IDX_KEY"}, 2, {"T|I"});
    EXPECT_EQ(ErroDe([&] { nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird); }),
              "Exception: CompararEstruturas: npeIndice: a estrutura esperada não tem as 3 colunas chave.");
    // After an exception M still holds the input datasets. They are freed here, before the entries
    // are filled again.
    nEstruturas::LiberarEstruturas(M);

    // Between two kinds the current dataset must have the columns the comparison reads.
    M[ncecAtual][npeTabelaCampo] = Conjunto({"TAB_KEY", "FLD_KEY", "NULO"}, 2, {"T|A|0"});
    // These three columns would do within one database kind. Between two kinds the type columns
    // are read by name from the current dataset, and TIPO is the first one reported missing.
    M[ncecCerta][npeTabelaCampo] = Conjunto({"TAB_KEY", "FLD_KEY", "NULO"}, 2, {"T|A|0"});
    EXPECT_EQ(ErroDe([&] { nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::Oracle); }),
              "Exception: CompararEstruturas: npeTabelaCampo: coluna TIPO não encontrada.");
    nEstruturas::LiberarEstruturas(M);

    // An expected row shorter than the positions noted from the current one: a change, its row
    // copied as far as it goes.
    const QStringList Campo{"TAB_KEY", "FLD_KEY", "NULO", "TIPO", "TAM", "ESC", "PRE", "S_TIPO"};
    M[ncecAtual][npeTabelaCampo] = Conjunto(Campo, 2, {"T|A|0|LONG|4|0|0|~"});
    // The difference dataset has the current side's eight columns. The three expected values are
    // copied and the other five stay null, hence five "~" in the result.
    M[ncecCerta][npeTabelaCampo] = Conjunto({"TAB_KEY", "FLD_KEY", "NULO"}, 2, {"T|A|1"});
    EXPECT_TRUE(nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::Oracle));
    EXPECT_EQ(Chaves(M[ncecUpdCerta][npeTabelaCampo]), "T|A|1|~|~|~|~|~");
}

// One call of the notification hook. LogarEmPartes makes two for each piece, a start and an end.
struct TEvento {
    bool Inicio;
    Integer Valor;
    QString Texto;
    Byte Tipo;
    Int64 Tempo;
};

class LogarEmPartesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures this, so TearDown must clear the hook before the fixture is
        // destroyed, or a later notification would write into a dead object.
        nUtil::GanchoNotificarEvento.Definir(
            [this](TObject*, bool Inicio, Integer Valor, const QString& Texto, Byte Tipo, Int64 Tempo) {
                Eventos.push_back({Inicio, Valor, Texto, Tipo, Tempo});
            });
    }
    void TearDown() override {
        nUtil::GanchoNotificarEvento.Limpar();
        nTipos::ResetTipoConAtual();
    }
    // The pieces sent, each checked to come as a start with 0 then an end with 1 of kind Tipo.
    QStringList Partes(Byte Tipo) {
        QStringList R;
        EXPECT_EQ(Eventos.size() % 2, 0u);
        // Stepping by two with I + 1 inside the bound keeps an odd number of events from being
        // read past the end; the check above has already failed the test by then.
        for (std::size_t I = 0; I + 1 < Eventos.size(); I += 2) {
            EXPECT_TRUE(Eventos[I].Inicio);
            EXPECT_EQ(Eventos[I].Valor, 0);
            EXPECT_FALSE(Eventos[I + 1].Inicio);
            EXPECT_EQ(Eventos[I + 1].Valor, 1);
            EXPECT_EQ(Eventos[I].Texto, Eventos[I + 1].Texto);
            EXPECT_EQ(Eventos[I].Tipo, Tipo);
            EXPECT_EQ(Eventos[I + 1].Tipo, Tipo);
            EXPECT_EQ(Eventos[I].Tempo, 0);
            R << Eventos[I].Texto;
        }
        // Emptied so that the next log call in the same test is examined alone. This is also what
        // lets the tests check afterwards that nothing was logged.
        Eventos.clear();
        return R;
    }
    std::vector<TEvento> Eventos;
};

TEST_F(LogarEmPartesTest, PiecesFollowTheDatabaseKind) {
    // For Firebird a piece holds 32640 characters less the header. With the header "h" that leaves
    // 32639, so A + B, 65278 characters, must split exactly between the a's and the b's.
    const int Tamanho = 32640 - 1;
    const QString A(Tamanho, u'a');
    const QString B(Tamanho, u'b');
    const QString C(Tamanho / 2, u'c');
    nTipos::SetTipoConAtual(TTipoCon::FireBird);
    nUtilDB::LogarEmPartes(A + B, nullptr, 18, "h");
    EXPECT_EQ(Partes(18), (QStringList{"h\r\n\r\nParte 1 de 2\r\n" + A + "\r\nParte 1 de 2",
                                       "h\r\n\r\nParte 2 de 2\r\n" + B + "\r\nParte 2 de 2"}));
    // C adds 16319 characters, making 81597. Two pieces hold 65278, so the remainder needs a
    // third, shorter one.
    nUtilDB::LogarEmPartes(A + B + C, nullptr, 17, "h");
    const QStringList Tres = Partes(17);
    ASSERT_EQ(Tres.size(), 3);
    EXPECT_EQ(Tres[2], "h\r\n\r\nParte 3 de 3\r\n" + C + "\r\nParte 3 de 3");
    // Even an empty text is logged as one piece. Without a header the blank line after it goes as
    // well, so the piece starts at "Parte".
    nUtilDB::LogarEmPartes(QString(), nullptr, 17, QString());
    EXPECT_EQ(Partes(17), QStringList{"Parte 1 de 1\r\n\r\nParte 1 de 1"});

    // The header is empty in this loop, so the whole base is available. It is an inclusive limit:
    // 3880 characters fit in one Oracle piece and 3881 need two, and likewise 7880 and 7881 for
    // MSSQL.
    const struct {
        TTipoCon Tipo;
        int Base;
    } Bases[] = {{TTipoCon::Oracle, 3880}, {TTipoCon::MSSQL, 7880}};
    for (const auto& X : Bases) {
        nTipos::SetTipoConAtual(X.Tipo);
        nUtilDB::LogarEmPartes(QString(X.Base, u'x'), nullptr, 17, QString());
        EXPECT_EQ(Partes(17).size(), 1);
        nUtilDB::LogarEmPartes(QString(X.Base + 1, u'x'), nullptr, 17, QString());
        EXPECT_EQ(Partes(17).size(), 2);
    }
    // For these two kinds nothing is logged at all, so Eventos must still be empty as the last
    // Partes left it.
    for (const TTipoCon T : {TTipoCon::PostgreSQL, TTipoCon::OpenOdbc}) {
        nTipos::SetTipoConAtual(T);
        nUtilDB::LogarEmPartes("texto", nullptr, 17, "h");
        EXPECT_TRUE(Eventos.empty());
    }
}

// A header as long as the base leaves no room: one piece with the header and the whole text.
TEST_F(LogarEmPartesTest, HeaderWithoutRoom) {
    nTipos::SetTipoConAtual(TTipoCon::Oracle);
    // 3880 less a header of 3880 leaves room for 0 characters, and a split into pieces of that
    // size would never advance. The text is then sent whole, in a piece longer than the base.
    const QString Cabecalho(3880, u'h');
    nUtilDB::LogarEmPartes("abc", nullptr, 18, Cabecalho);
    EXPECT_EQ(Partes(18), QStringList{Cabecalho + "\r\n\r\nParte 1 de 1\r\nabc\r\nParte 1 de 1"});
}

TEST_F(LogarEmPartesTest, SavingTheDifferences) {
    nTipos::SetTipoConAtual(TTipoCon::FireBird);
    TnEstruturasComparacao M{};
    // A is deleted, C inserted and B equal. The column row below differs in NULO, so four of the
    // difference datasets have rows and four files are expected.
    M[ncecAtual][npeTabela] = Conjunto({"TAB_KEY"}, 1, {"A", "B"});
    M[ncecCerta][npeTabela] = Conjunto({"TAB_KEY"}, 1, {"B", "C"});
    M[ncecAtual][npeTabelaCampo] = Conjunto({"TAB_KEY", "FLD_KEY", "NULO", "POS"}, 2, {"B|X|0|1"});
    M[ncecCerta][npeTabelaCampo] = Conjunto({"TAB_KEY", "FLD_KEY", "NULO", "POS"}, 2, {"B|X|1|1"});
    ASSERT_TRUE(nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird));
    const QString Pasta = testutil::TempPath("difs/a/b/");
    QDir().mkpath(Pasta);
    // Nothing was deleted among the columns, so a file of that name is out of date and saving must
    // remove it.
    testutil::WriteAll(Pasta + "npeTabelaCampo_ncecDel.xml", "velho");
    // Arquivos is purely an output: the old value must not survive in the list, which is checked
    // as a whole below.
    QString Arquivos = "lixo";
    nUtilDB::SalvarDiferencasEstrutura(M, true, Pasta, Arquivos);
    // The order the list must have: by kind first, then ncecDel, ncecIns, ncecUpdAtual,
    // ncecUpdCerta, leaving out datasets without rows.
    const QStringList Nomes{"npeTabela_ncecDel.xml", "npeTabela_ncecIns.xml", "npeTabelaCampo_ncecUpdAtual.xml",
                            "npeTabelaCampo_ncecUpdCerta.xml"};
    QStringList Esperados;
    for (const QString& N : Nomes) {
        Esperados << Pasta + N;
    }
    EXPECT_EQ(Arquivos, Esperados.join(u';'));
    // Sorted by name, "npeTabelaCampo" comes before "npeTabela_" because "C" has a lower code than
    // "_". That is why indexes 2 and 3 precede 0 and 1. The exact list also proves that the old
    // file is gone.
    EXPECT_EQ(QDir(Pasta).entryList(QDir::Files, QDir::Name), (QStringList{Nomes[2], Nomes[3], Nomes[0], Nomes[1]}));
    // Each file loads back as its dataset, and its text went to the log under its bare name.
    TnClientDataSet Lido;
    Lido.LoadFromFile(Pasta + Nomes[1]);
    EXPECT_EQ(Tabela(&Lido), (QStringList{"TAB_KEY", "C"}));
    const QStringList Logados = Partes(18);
    ASSERT_EQ(Logados.size(), 4);
    for (int I = 0; I < 4; ++I) {
        QFile F(Esperados[I]);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        // Each saved text is short enough for one piece. The file name takes the header's place
        // and the content must match the file exactly.
        EXPECT_EQ(Logados[I], Nomes[I] + "\r\n\r\nParte 1 de 1\r\n" + QString::fromUtf8(F.readAll()) + "\r\nParte 1 de 1");
    }

    // Without the log flag nothing is logged; the files of datasets now empty go.
    nUtilDB::LiberarDataSet(M[ncecCerta][npeTabela]);
    // Both sides now have tables A and B, so the table differences vanish while the NULO change
    // remains. The two table files from the first save must then be deleted.
    M[ncecCerta][npeTabela] = Conjunto({"TAB_KEY"}, 1, {"A", "B"});
    // Comparing again on the same M replaces the earlier difference datasets, so the save below
    // works from the new result.
    nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird);
    nUtilDB::SalvarDiferencasEstrutura(M, false, Pasta, Arquivos);
    // The list is written anew on each save, so the table files of the first one do not appear.
    EXPECT_EQ(Arquivos, Esperados[2] + u';' + Esperados[3]);
    EXPECT_EQ(QDir(Pasta).entryList(QDir::Files, QDir::Name), (QStringList{Nomes[2], Nomes[3]}));
    EXPECT_TRUE(Eventos.empty());
    // M is local to this test, so the fixture's TearDown does not free it.
    nEstruturas::LiberarEstruturas(M);
}

}  // namespace
