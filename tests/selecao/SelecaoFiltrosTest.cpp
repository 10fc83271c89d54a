// The selection's filter texts, its parameters and fixed entries applied to a dataset's SELECT
// (Abrir, Atualizar) and the insert check, without a database.
#include <gtest/gtest.h>

#include "core/nTipos.h"
#include "core/nUtil/ClausulasSQL.h"
#include "data/connection/nFDQuery_U.h"
#include "datamodules/nSelecao_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/db/Params.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

namespace {

// Separates the lines of a filter text and also ends a rewritten statement.
const QString CRLF = QStringLiteral("\r\n");

QString ErroDe(const std::function<void()>& F) {
    try {
        F();
    } catch (const Exception& E) {
        return QString::fromLatin1(E.ClassName()) + QStringLiteral(": ") + E.Message();
    }
    return QStringLiteral("<none>");
}

class SelecaoFiltros : public ::testing::Test {
protected:
    // Both settings are process-wide and would carry over into the next test.
    void TearDown() override {
        nUtil::UsaFixaBloqueio = true;
        nTipos::ResetTipoConAtual();
    }
    // A client dataset on CLIENTE's fields, open and empty, with its command text.
    static void Cliente(TClientDataSet& C, const QString& SQL) {
        // CreateDataSet opens the dataset in memory from these definitions, which gives Sel real
        // fields and types to look up and lets a test insert a row. CODIGOFILIAL is absent, and
        // the key entry cases rely on that.
        C.FieldDefs()->Add(QStringLiteral("CODIGOEMPRESA"), ftInteger);
        C.FieldDefs()->Add(QStringLiteral("CODIGOESTAB"), ftInteger);
        C.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
        C.CreateDataSet();
        C.SetCommandText(SQL);
    }
    TnSelecao Sel;
};

TEST_F(SelecaoFiltros, FilterTextsReadMergeAndWriteBack) {
    struct TCaso {
        QString Texto;
        QString Escrito;  // Fixa() afterwards
        qsizetype Entradas;
    };
    // Plus and minus may come in either order and are written back as "+-". Lines for the same
    // field and the same minus merge whatever their case, so 1 and 5..9 become "1;5..9"; a line
    // with a minus stays apart from one without. A line with no values, no "=" or no field name
    // gives no entry.
    const TCaso Casos[] = {
        {QStringLiteral("+CODIGOEMPRESA=1"), QStringLiteral("+CODIGOEMPRESA=1"), 1},
        {QStringLiteral("-+A=1"), QStringLiteral("+-A=1"), 1},
        {QStringLiteral("CODIGOEMPRESA=1") + CRLF + QStringLiteral("codigoempresa=5..9"),
         QStringLiteral("CODIGOEMPRESA=1;5..9"), 1},
        {QStringLiteral("CODIGOEMPRESA=1") + CRLF + QStringLiteral("-CODIGOEMPRESA=3"),
         QStringLiteral("CODIGOEMPRESA=1") + CRLF + QStringLiteral("-CODIGOEMPRESA=3"), 2},
        // The merged entry stays OR only when every line says so.
        {QStringLiteral("+A=1") + CRLF + QStringLiteral("A=2"), QStringLiteral("A=1;2"), 1},
        {QStringLiteral("A=") + CRLF + QStringLiteral("B=2"), QStringLiteral("B=2"), 1},
        {QStringLiteral("CODIGOEMPRESA;CODIGOESTAB=(1;2);(3;4)"),
         QStringLiteral("CODIGOEMPRESA;CODIGOESTAB=(1;2);(3;4)"), 1},
        // Empty lines are skipped; a second "=" stays in the values for the interval reader.
        {QStringLiteral("A=1") + CRLF + CRLF + QStringLiteral("B=2"),
         QStringLiteral("A=1") + CRLF + QStringLiteral("B=2"), 2},
        {QStringLiteral("A=1=2"), QStringLiteral("A=1=2"), 1},
        {QStringLiteral("sem igual") + CRLF + QStringLiteral("=5"), QString(), 0},
    };
    for (const TCaso& C : Casos) {
        // Replaces the earlier text altogether, so the counts of one case owe nothing to the case
        // before it. No blocking text is set, so the combined list has the same length as this
        // one.
        Sel.SetFixa(C.Texto);
        EXPECT_EQ(Sel.Fixa(), C.Escrito) << C.Texto.toStdString();
        EXPECT_EQ(Sel.ListaFixa().size(), C.Entradas) << C.Texto.toStdString();
        EXPECT_EQ(Sel.AllFixa().size(), C.Entradas) << "the combined list follows every text";
    }
    Sel.SetFixa(QStringLiteral("-+A=1"));
    ASSERT_EQ(Sel.ListaFixa().size(), 1);
    EXPECT_TRUE(Sel.ListaFixa()[0].EhOr);
    EXPECT_TRUE(Sel.ListaFixa()[0].EhNot);
    Sel.SetFixa(QStringLiteral("CODIGOEMPRESA;CODIGOESTAB=(1;2);(3;4)"));
    // The left side is split at its semicolons into the fields of a key. The values stay as text,
    // one parenthesised group for each key, and are read only when the filter is used.
    EXPECT_EQ(Sel.ListaFixa()[0].Campos,
              (QStringList{QStringLiteral("CODIGOEMPRESA"), QStringLiteral("CODIGOESTAB")}));
    EXPECT_EQ(Sel.ListaFixa()[0].Inclusao, QStringLiteral("(1;2);(3;4)"));
}

TEST_F(SelecaoFiltros, CombinedListFollowsTheBlockingSwitch) {
    Sel.SetFixa(QStringLiteral("CODIGOEMPRESA=1;2"));
    Sel.SetFixaBloqueio(QStringLiteral("-CODIGOEMPRESA=2"));
    // The fixed entries come first and the blocking ones after them. The order counts, because
    // conditions are joined from left to right.
    ASSERT_EQ(Sel.AllFixa().size(), 2);
    EXPECT_FALSE(Sel.AllFixa()[0].EhNot);
    EXPECT_TRUE(Sel.AllFixa()[1].EhNot);
    // Takes effect on the combined list at once, in both directions, without the texts having to
    // be set again.
    Sel.SetUsaFixaBloqueio(false);
    EXPECT_EQ(Sel.AllFixa().size(), 1);
    Sel.SetUsaFixaBloqueio(true);
    EXPECT_EQ(Sel.AllFixa().size(), 2);
    // The hook reads the process-wide switch at each call.
    QString SQL = QStringLiteral("select NOME from CLIENTE where CODIGOEMPRESA = 5");
    nUtil::UsaFixaBloqueio = false;
    Sel.DoSQLConverte(nullptr, SQL);
    // Read after the conversion, since that is the call that brings the list in line with the
    // process-wide switch.
    EXPECT_EQ(Sel.AllFixa().size(), 1);
    EXPECT_FALSE(SQL.contains(QStringLiteral("NOT"))) << SQL.toStdString();
    nUtil::UsaFixaBloqueio = true;
    // Set again because the call above rewrote the text in place.
    SQL = QStringLiteral("select NOME from CLIENTE where CODIGOEMPRESA = 5");
    Sel.DoSQLConverte(nullptr, SQL);
    EXPECT_EQ(Sel.AllFixa().size(), 2);
    EXPECT_TRUE(SQL.contains(QStringLiteral("NOT (CODIGOEMPRESA IN (2))"))) << SQL.toStdString();
}

TEST_F(SelecaoFiltros, ParameterOperatorsAndPieces) {
    // The part after the underscore picks the operator, in upper or lower case. An unknown one,
    // such as outro, gives "=". The two-word operators are written in one piece: MAIORIGUAL is
    // ">=", while menor_igual is read as "<".
    EXPECT_EQ(nSelecao_U::OperadorDoParametro(QStringLiteral("DATA_MAIORIGUAL")), QStringLiteral(">="));
    EXPECT_EQ(nSelecao_U::OperadorDoParametro(QStringLiteral("X_outro")), QStringLiteral("="));
    EXPECT_EQ(nSelecao_U::OperadorDoParametro(QStringLiteral("X_menor_igual")), QStringLiteral("<"));
    EXPECT_EQ(nSelecao_U::OperadorDoParametro(QStringLiteral("OBS_isnotnull")),
              QStringLiteral("IS NOT NULL"));
    EXPECT_EQ(nSelecao_U::CampoDoParametro(QStringLiteral("DATA_MAIORIGUAL")), QStringLiteral("DATA"));

    TParams P;
    P.CreateParam(ftDate, QStringLiteral("DATA_MAIORIGUAL"), ptInput);
    P.CreateParam(ftString, QStringLiteral("OBS_ISNULL"), ptInput);
    P.CreateParam(ftInteger, QStringLiteral("X_OUTRO"), ptInput);
    P.CreateParam(ftInteger, QStringLiteral("CODIGOEMPRESA"), ptInput);
    // CODIGOEMPRESA adds nothing, as the WHERE already holds :CODIGOEMPRESA. DATA takes the alias
    // T that the statement writes for it; OBS and X are not named there and stay bare. The null
    // test is joined with OR in its own parentheses. X_OUTRO compares the field X but keeps its
    // full name as the parameter.
    const QString R =
        Sel.IncluirFiltros(QStringLiteral("SELECT T.DATA FROM LCTO T WHERE T.CODIGOEMPRESA = :CODIGOEMPRESA"),
                           &P, QStringLiteral("x"), QString(), QString(), false);
    EXPECT_EQ(R, QStringLiteral("SELECT T.DATA  FROM LCTO T  WHERE( T.CODIGOEMPRESA = :CODIGOEMPRESA) AND "
                                "((T.DATA>=:DATA_MAIORIGUAL  OR (OBS IS NULL))  AND X=:X_OUTRO) \r\n"))
        << R.toStdString();
}

TEST_F(SelecaoFiltros, AbrirAddsTheSelectedParameters) {
    Sel.Params()->CreateParam(ftInteger, QStringLiteral("CodigoEmpresa"), ptInput)->SetAsInteger(7);
    // Not named in the calls below, so a count of 1 shows that it was left out.
    Sel.Params()->CreateParam(ftInteger, QStringLiteral("CodigoEstab"), ptInput)->SetAsInteger(3);
    struct TCaso {
        QString SQL;
        QString Esperado;
    };
    // The condition goes before GROUP BY and ORDER BY, and into each part of a UNION. An existing
    // WHERE is parenthesised first. The parameter is written in upper case along with the
    // statement, except where a single-quoted literal keeps the statement's case: there it stays
    // CodigoEmpresa.
    const TCaso Casos[] = {
        {QStringLiteral("select * from CLIENTE"),
         QStringLiteral("SELECT *  FROM CLIENTE WHERE (CODIGOEMPRESA=:CODIGOEMPRESA) \r\n")},
        {QStringLiteral("select * from CLIENTE where ATIVO = 1"),
         QStringLiteral("SELECT *  FROM CLIENTE  WHERE( ATIVO = 1) AND (CODIGOEMPRESA=:CODIGOEMPRESA) \r\n")},
        {QStringLiteral("select ATIVO, count(*) from CLIENTE where ATIVO = 1 group by ATIVO order by 1"),
         QStringLiteral("SELECT ATIVO, COUNT(*)  FROM CLIENTE  WHERE( ATIVO = 1 ) AND "
                        "(CODIGOEMPRESA=:CODIGOEMPRESA)  GROUP "
                        "BY ATIVO  ORDER BY 1\r\n")},
        {QStringLiteral("select ATIVO from CLIENTE group by ATIVO"),
         QStringLiteral(
             "SELECT ATIVO  FROM CLIENTE  WHERE (CODIGOEMPRESA=:CODIGOEMPRESA)  GROUP BY ATIVO\r\n")},
        // The WHERE of the sub-select is not the statement's.
        {QStringLiteral("select * from CLIENTE C where exists (select 1 from EMPRESA E where E.ID = C.ID)"),
         QStringLiteral(
             "SELECT *  FROM CLIENTE C  WHERE( EXISTS (SELECT 1  FROM EMPRESA E  WHERE E.ID = C.ID)) AND "
             "(CODIGOEMPRESA=:CODIGOEMPRESA) \r\n")},
        {QStringLiteral("select NOME from (select * from CLIENTE where ATIVO = 1) X"),
         QStringLiteral("SELECT NOME  FROM (SELECT *  FROM CLIENTE  WHERE ATIVO = 1) X WHERE "
                        "(CODIGOEMPRESA=:CODIGOEMPRESA) "
                        "\r\n")},
        // A statement holding a single quote keeps its literal's case; keywords in "where" inside
        // the literal are no clause.
        {QStringLiteral("select * from CLIENTE where NOME = 'Ana where (x'"),
         QStringLiteral("SELECT *  FROM CLIENTE  WHERE( NOME = 'Ana where (x') AND "
                        "(CodigoEmpresa=:CodigoEmpresa) \r\n")},
        // Double-quoted identifiers keep their case.
        {QStringLiteral("select \"Nome\" from \"Cliente\""),
         QStringLiteral("SELECT \"Nome\"  FROM \"Cliente\" WHERE (CODIGOEMPRESA=:CODIGOEMPRESA) \r\n")},
        {QStringLiteral("select NOME from CLIENTE union all select NOME from FORNECEDOR"),
         QStringLiteral("SELECT NOME  FROM CLIENTE WHERE (CODIGOEMPRESA=:CODIGOEMPRESA) \r\n UNION  ALL "
                        "SELECT NOME  FROM "
                        "FORNECEDOR WHERE (CODIGOEMPRESA=:CODIGOEMPRESA) \r\n")},
    };
    for (const TCaso& C : Casos) {
        // A new dataset for each case, so that its parameter count starts at zero.
        TClientDataSet CDS;
        CDS.SetCommandText(C.SQL);
        // The fifth argument applies the fixed entries and the sixth creates named parameters that
        // the selection does not hold. Both are off here, which leaves the condition for
        // CodigoEmpresa alone.
        Sel.Abrir(&CDS, QStringLiteral("CodigoEmpresa"), QString(), QString(), false, false);
        EXPECT_EQ(CDS.CommandText(), C.Esperado) << C.SQL.toStdString();
        ASSERT_EQ(CDS.Params()->Count(), 1) << "only the selected parameter";
        EXPECT_EQ(CDS.Params()->Items(0)->AsInteger(), 7);
        // A second Abrir adds nothing.
        const QString Uma = CDS.CommandText();
        // The statement now holds :CODIGOEMPRESA, which is recognised although the name asked for
        // is written CodigoEmpresa. Without that, each reopening would add the condition again.
        Sel.Abrir(&CDS, QStringLiteral("CodigoEmpresa"), QString(), QString(), false, false);
        EXPECT_EQ(CDS.CommandText(), Uma);
    }
}

TEST_F(SelecaoFiltros, AbrirPassesValuesAndCreatesTypedParameters) {
    Sel.Params()->CreateParam(ftInteger, QStringLiteral("CODIGOEMPRESA"), ptInput)->SetAsInteger(4);
    TnFDQuery Q;
    Q.SetCommandText(QStringLiteral("select * from CLIENTE"));
    Sel.Abrir(&Q, QStringLiteral("CODIGOEMPRESA"), QString(), QString(), false, false);
    // The same call serves a TnFDQuery: the parameter has to exist on the query itself and carry
    // the selection's value.
    ASSERT_NE(Q.Params()->FindParam(QStringLiteral("CODIGOEMPRESA")), nullptr);
    EXPECT_EQ(Q.ParamByName(QStringLiteral("CODIGOEMPRESA"))->AsInteger(), 4);

    // Every named parameter is created, typed as the dataset's field of that name.
    TClientDataSet CDS;
    Cliente(CDS, QStringLiteral("select * from CLIENTE"));
    // The selection holds only the first of these names. NOME is created as a string after the
    // field of that name, and OUTRO, which has no field, is created with an unknown type.
    Sel.Abrir(&CDS, QStringLiteral("CODIGOEMPRESA;NOME;OUTRO"), QString(), QString(), false, true);
    // The replace turns each line break followed by a space into two spaces, so the text compared
    // reads ":CODIGOEMPRESA  AND NOME=:NOME  AND OUTRO=:OUTRO". The final line break has no space
    // after it and stays.
    EXPECT_EQ(CDS.CommandText(),
              QStringLiteral("SELECT *  FROM CLIENTE WHERE (CODIGOEMPRESA=:CODIGOEMPRESA\r\n AND "
                             "NOME=:NOME\r\n AND OUTRO=:OUTRO) \r\n")
                  .replace(CRLF + u' ', QStringLiteral("  ")));
    ASSERT_EQ(CDS.Params()->Count(), 3);
    EXPECT_EQ(CDS.Params()->ParamByName(QStringLiteral("CODIGOEMPRESA"))->DataType(), ftInteger);
    EXPECT_EQ(CDS.Params()->ParamByName(QStringLiteral("CODIGOEMPRESA"))->AsInteger(), 4);
    EXPECT_EQ(CDS.Params()->ParamByName(QStringLiteral("NOME"))->DataType(), ftString);
    EXPECT_EQ(CDS.Params()->ParamByName(QStringLiteral("OUTRO"))->DataType(), ftUnknown);

    // Atualizar copies the named values only.
    Sel.Params()->ParamByName(QStringLiteral("CODIGOEMPRESA"))->SetAsInteger(9);
    Sel.Atualizar(&Q, QStringLiteral("CODIGOEMPRESA"));
    EXPECT_EQ(Q.ParamByName(QStringLiteral("CODIGOEMPRESA"))->AsInteger(), 9);
    Sel.Params()->ParamByName(QStringLiteral("CODIGOEMPRESA"))->SetAsInteger(10);
    // The selection now holds 10, but the name given is another one, so the query keeps 9. A name
    // that neither side has raises no error.
    Sel.Atualizar(&Q, QStringLiteral("CODIGOESTAB"));
    EXPECT_EQ(Q.ParamByName(QStringLiteral("CODIGOEMPRESA"))->AsInteger(), 9);
}

TEST_F(SelecaoFiltros, MasterModeJoinsTheMasterTable) {
    Sel.Params()->CreateParam(ftInteger, QStringLiteral("CODIGOEMPRESA"), ptInput)->SetAsInteger(1);
    // Needs no value: the suffix makes it a null test, and the finished statement does not refer
    // to it as a parameter.
    Sel.Params()->CreateParam(ftInteger, QStringLiteral("ENCERRADA_ISNULL"), ptInput);
    TClientDataSet CDS;
    // The table modules' statements name their table "t_t".
    CDS.SetCommandText(QStringLiteral("select * from PEDIDO t_t"));
    // Giving a master table changes where the conditions apply. EMPRESA becomes T_M, left-joined
    // to the statement's own T_T by CODIGOEMPRESA, and both conditions test columns of the master
    // and not of PEDIDO.
    Sel.Abrir(&CDS, QStringLiteral("CODIGOEMPRESA;ENCERRADA_ISNULL"), QStringLiteral("EMPRESA;CODIGOEMPRESA"),
              QStringLiteral("CODIGOEMPRESA"), false, false);
    EXPECT_EQ(CDS.CommandText(),
              QStringLiteral("SELECT * FROM PEDIDO T_T LEFT JOIN EMPRESA T_M ON T_M.CODIGOEMPRESA = "
                             "T_T.CODIGOEMPRESA  WHERE T_M.CODIGOEMPRESA = :CODIGOEMPRESA OR "
                             "(T_M.ENCERRADA IS NULL)"));
}

TEST_F(SelecaoFiltros, FixedEntriesOnADatasetsFields) {
    struct TCaso {
        QString Fixa;
        QString SQL;
        QString Esperado;
    };
    // Each entry is joined to everything before it, which is wrapped first. In the case with three
    // lines that gives ((A OR B) AND NOT C). Without the inner parentheses SQL would bind AND
    // before OR, and the NOT would restrict only the second entry.
    const TCaso Casos[] = {
        {QStringLiteral("CODIGOEMPRESA=1;2"),
         QStringLiteral("select * from CLIENTE C where C.CODIGOEMPRESA > 0"),
         QStringLiteral(
             "SELECT *  FROM CLIENTE C  WHERE( C.CODIGOEMPRESA > 0) AND ((C.CODIGOEMPRESA IN (1, 2))) \r\n")},
        // A key entry on a table with only its first field compares that field.
        {QStringLiteral("CODIGOEMPRESA;CODIGOFILIAL=(1;2)"), QStringLiteral("select * from CLIENTE"),
         QStringLiteral("SELECT *  FROM CLIENTE WHERE (((CODIGOEMPRESA = 1))) \r\n")},
        // "null" also admits null fields, in one piece with the condition.
        {QStringLiteral("CODIGOEMPRESA=5;null") + CRLF + QStringLiteral("-CODIGOEMPRESA=3"),
         QStringLiteral("select * from CLIENTE"),
         QStringLiteral(
             "SELECT *  FROM CLIENTE WHERE (((CODIGOEMPRESA IN (5)) OR (CODIGOEMPRESA IS NULL))  AND NOT "
             "(CODIGOEMPRESA IN (3))) \r\n")},
        // An OR entry joined to what came before; a later AND restricts both.
        {QStringLiteral("CODIGOEMPRESA=1") + CRLF + QStringLiteral("+CODIGOESTAB=2") + CRLF +
             QStringLiteral("-CODIGOEMPRESA=3"),
         QStringLiteral("select * from CLIENTE"),
         QStringLiteral(
             "SELECT *  FROM CLIENTE WHERE (((CODIGOEMPRESA IN (1))  OR (CODIGOESTAB IN (2)))  AND NOT "
             "(CODIGOEMPRESA IN (3))) \r\n")},
        // "5..;..5" admits every value: no restriction.
        {QStringLiteral("CODIGOEMPRESA=5..;..5"), QStringLiteral("select * from CLIENTE"),
         QStringLiteral("select * from CLIENTE")},
    };
    for (const TCaso& C : Casos) {
        Sel.SetFixa(C.Fixa);
        TClientDataSet CDS;
        Cliente(CDS, C.SQL);
        // No parameter names are given, so the fixed entries are the one source of conditions. A
        // case that ends up unrestricted leaves the text exactly as it was, lower case included.
        Sel.Abrir(&CDS, QString(), QString(), QString(), true, false);
        EXPECT_EQ(CDS.CommandText(), C.Esperado) << C.Fixa.toStdString();
    }
    Sel.SetFixa(QStringLiteral("CODIGOEMPRESA;CODIGOFILIAL=(1;2)"));
    TClientDataSet CDS;
    Cliente(CDS, QStringLiteral("select * from CLIENTE"));
    EXPECT_TRUE(Sel.PrepararAllFixa(&CDS, CDS.CommandText()));
    // CODIGOFILIAL is not among the dataset's fields, so of the two key fields just the first is
    // used. Its index is 0 because CODIGOEMPRESA is the first field defined, and its type is
    // numeric because that field is an integer.
    EXPECT_EQ(Sel.AllFixa()[0].Usar, 1);
    EXPECT_EQ(Sel.AllFixa()[0].Dados->ixCampos[0], 0);
    EXPECT_EQ(Sel.AllFixa()[0].Dados->Tipos[0], tiNumeric);
}

TEST_F(SelecaoFiltros, ChecarInclusaoAgainstTheFixedFilter) {
    Sel.SetFixa(QStringLiteral("-CODIGOEMPRESA=3"));
    TClientDataSet CDS;
    Cliente(CDS, QStringLiteral("select * from CLIENTE"));
    // Leaves a new row pending. ChecarInclusao reads the values of that row, which is never
    // posted, and the cases below go on overwriting it.
    CDS.Insert();
    CDS.FieldByName(QStringLiteral("CODIGOEMPRESA"))->SetAsInteger(3);
    EXPECT_EQ(
        ErroDe([&] { Sel.ChecarInclusao(&CDS); }),
        QStringLiteral(
            "EnDireitoUsuario: Você não possui direito de inclusão com o filtro:\r\n\"-CODIGOEMPRESA=3\" "
            "\r\nContate o administrador do sistema."));
    CDS.FieldByName(QStringLiteral("CODIGOEMPRESA"))->SetAsInteger(4);
    EXPECT_NO_THROW(Sel.ChecarInclusao(&CDS));
    // A null company is not 3, so an entry that only excludes 3 lets it through.
    CDS.FieldByName(QStringLiteral("CODIGOEMPRESA"))->Clear();
    EXPECT_NO_THROW(Sel.ChecarInclusao(&CDS));

    struct TCaso {
        QString Fixa;
        int Empresa;
        int Estab;
        bool Passa;
    };
    // 7 lies within 5..9, while 4 is neither 1 nor in that range. Keys are matched as a whole:
    // (3;4) is listed, but 3 with 2 mixes halves of two keys and fails. In the last case company 2
    // misses the first entry and establishment 8 meets the OR entry, so the row passes.
    const TCaso Casos[] = {
        {QStringLiteral("CODIGOEMPRESA=1;5..9"), 7, 0, true},
        {QStringLiteral("CODIGOEMPRESA=1;5..9"), 4, 0, false},
        {QStringLiteral("CODIGOEMPRESA=5;null"), 5, 0, true},
        {QStringLiteral("CODIGOEMPRESA=5;null"), 6, 0, false},
        {QStringLiteral("CODIGOEMPRESA;CODIGOESTAB=(1;2);(3;4)"), 3, 4, true},
        {QStringLiteral("CODIGOEMPRESA;CODIGOESTAB=(1;2);(3;4)"), 3, 2, false},
        // The first entry decides alone whatever its "+"; a later OR widens.
        {QStringLiteral("+CODIGOEMPRESA=1"), 2, 0, false},
        {QStringLiteral("CODIGOEMPRESA=1") + CRLF + QStringLiteral("+CODIGOESTAB=8"), 2, 8, true},
    };
    for (const TCaso& C : Casos) {
        Sel.SetFixa(C.Fixa);
        // Both fields are set in each case, so no value is left over from the one before. The
        // zeros belong to cases whose filter does not look at the establishment.
        CDS.FieldByName(QStringLiteral("CODIGOEMPRESA"))->SetAsInteger(C.Empresa);
        CDS.FieldByName(QStringLiteral("CODIGOESTAB"))->SetAsInteger(C.Estab);
        const QString Erro = ErroDe([&] { Sel.ChecarInclusao(&CDS); });
        EXPECT_EQ(Erro == u"<none>", C.Passa)
            << C.Fixa.toStdString() << " " << C.Empresa << ": " << Erro.toStdString();
    }
}

TEST_F(SelecaoFiltros, OtherDatasetClassesAreRefusedBeforeAnyChange) {
    Sel.Params()->CreateParam(ftInteger, QStringLiteral("CODIGOEMPRESA"), ptInput)->SetAsInteger(1);
    // Neither a TClientDataSet nor a TnFDQuery, the two classes these tests pass to Abrir with
    // success.
    TkbmMemTable M;
    // The message names the method and the class of the dataset. It differs from the one below by
    // an accent, incompatível against incompativel, and the comparison is exact, so altering
    // either text breaks this test.
    EXPECT_EQ(
        ErroDe([&] { Sel.Abrir(&M, QStringLiteral("CODIGOEMPRESA"), QString(), QString(), true, false); }),
        QStringLiteral("Exception: TnSelecao.Abrir _ADataSet TkbmMemTable que é incompatível."));
    EXPECT_EQ(ErroDe([&] { Sel.Atualizar(&M, QStringLiteral("CODIGOEMPRESA")); }),
              QStringLiteral("Exception: TnSelecao.Atualizar _ADataSet TkbmMemTable que é incompativel."));
    EXPECT_EQ(Sel.Params()->Items(0)->AsInteger(), 1);
}

TEST_F(SelecaoFiltros, BadFilterTextsRaiseTheIntervalErrorsAtUse) {
    TClientDataSet CDS;
    Cliente(CDS, QStringLiteral("select * from CLIENTE"));
    // In order: a quote that never closes, an empty item followed by a letter for an integer
    // field, a range that runs downwards, and a quote in the middle of a value.
    const QString Textos[] = {QStringLiteral("CODIGOEMPRESA='a"), QStringLiteral("CODIGOEMPRESA=1;;x"),
                              QStringLiteral("CODIGOEMPRESA=9..1"), QStringLiteral("CODIGOEMPRESA=x'y")};
    for (const QString& T : Textos) {
        // Takes each of these texts without raising. They are read when Abrir needs the condition,
        // which is why only that call is wrapped.
        Sel.SetFixa(T);
        CDS.SetCommandText(QStringLiteral("select * from CLIENTE"));
        const QString Erro = ErroDe([&] { Sel.Abrir(&CDS, QString(), QString(), QString(), true, false); });
        // Accepts an exception of any class whose name starts with E and leaves the wording open,
        // as the four texts fail in different ways.
        EXPECT_TRUE(Erro.startsWith(u"E") && Erro != u"<none>")
            << T.toStdString() << ": " << Erro.toStdString();
        EXPECT_EQ(CDS.CommandText(), QStringLiteral("select * from CLIENTE")) << "not changed";
    }
    // 10,000 lines of one field merge into one entry.
    QStringList Linhas;
    for (int I = 1; I <= 10000; ++I) {
        Linhas << QStringLiteral("CODIGOEMPRESA=%1").arg(I);
    }
    Sel.SetFixa(Linhas.join(CRLF));
    ASSERT_EQ(Sel.ListaFixa().size(), 1);
    // The dataset still has the plain statement that the loop put back, since none of the refused
    // texts changed it.
    Sel.Abrir(&CDS, QString(), QString(), QString(), true, false);
    // The last number followed by its closing parentheses shows that the list was written through
    // to the end. On failure only the first 200 characters are printed.
    EXPECT_TRUE(CDS.CommandText().contains(QStringLiteral("10000))")))
        << CDS.CommandText().left(200).toStdString();
}

}  // namespace
