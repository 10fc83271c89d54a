// The structure name filter as catalog-query conditions (the texts; the server runs are in
// TiposSQLServidorTest.cpp).
#include <gtest/gtest.h>

#include "core/nTipos.h"
#include "data/util/nFiltroEstruturaBuilder_U.h"
#include "tests/support/TestUtil.h"

namespace {

QString Filtro(const char* Valor, bool Negativo, const QStringList& Campos) {
    return TnFiltroEstruturaBuilder(QString::fromUtf8(Valor), Negativo).BuildFiltro(Campos);
}

TEST(FiltroEstruturaBuilder, BuildFiltroTexts) {
    const QStringList TFI{QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("I")};
    struct Case {
        const char* Valor;
        bool Negativo;
        QStringList Campos;
        const char* Esperado;
    };
    const Case Cases[] = {
        {"", false, TFI, ""},
        {"", true, TFI, ""},
        {"CLIENTE", false, {QStringLiteral("R.RDB$RELATION_NAME")}, " and ((R.RDB$RELATION_NAME = 'CLIENTE') )"},
        {"A;B", false, {QStringLiteral("C")}, " and ((C = 'A')  or (C = 'B') )"},
        // Two prefixes left out: both must hold.
        {"A;B", true, {QStringLiteral("C")}, " and ((C not like 'A%')  and (C not like 'B%') )"},
        {"HS.HS.HS", true, TFI,
         " and ((T not like 'HS%')  and (F not like 'HS%')  and (I not like 'HS%') )"},
        // Alternatives beside another level are grouped: " and " binds before " or ".
        {"A;B.X", false, TFI, " and (((T = 'A')  or (T = 'B') ) and (F = 'X') )"},
        {"A;B.X;Y", true, TFI, " and ((T not like 'A%')  and (T not like 'B%')  and (F not like 'X%')  and (F not like 'Y%') )"},
        {"O'X", false, {QStringLiteral("T")}, " and ((T = 'O''X') )"},
        {"O'X", true, {QStringLiteral("T")}, " and ((T not like 'O''X%') )"},
        // Empty items and levels are skipped; levels past the columns are not read.
        {";;A;;", false, {QStringLiteral("T")}, " and ((T = 'A') )"},
        {";;.;.X", false, TFI, " and ((I = 'X') )"},
        {"..", false, TFI, ""},
        {"A.B.C.D", false, TFI, " and ((T = 'A')  and (F = 'B')  and (I = 'C') )"},
        {"A.B.C", false, {QStringLiteral("T")}, " and ((T = 'A') )"},
        // A blank column drops its level; columns are used untrimmed.
        {"A.B.C", false, {QStringLiteral("T"), QStringLiteral("  "), QStringLiteral("I")}, " and ((T = 'A')  and (I = 'C') )"},
        {"A", false, {QStringLiteral(" T ")}, " and (( T  = 'A') )"},
        {"A", false, {}, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Valor) + (C.Negativo ? " (negative)" : ""));
        EXPECT_EQ(Filtro(C.Valor, C.Negativo, C.Campos), QString::fromUtf8(C.Esperado));
    }
}

// A negative prefix is literal on every kind: LIKE's "%" and "_" (SQL Server's "[" too) and the
// escape character itself are escaped, and only then the term gets its ESCAPE clause.
TEST(FiltroEstruturaBuilder, NegativePrefixesAreLiteralPerKind) {
    struct Case {
        TTipoCon Tipo;
        const char* Valor;
        bool Negativo;
        const char* Esperado;
    };
    const Case Cases[] = {
        {TTipoCon::FireBird, "TMP_", true, " and ((T not like 'TMP\\_%' escape '\\') )"},
        {TTipoCon::PostgreSQL, "tmp_", true, " and ((T not like 'tmp\\_%' escape '\\') )"},
        {TTipoCon::Oracle, "TMP_", true, " and ((T not like 'TMP\\_%' escape '\\') )"},
        {TTipoCon::MSSQL, "TMP_", true, " and ((T not like 'TMP\\_%' escape '\\') )"},
        {TTipoCon::OpenOdbc, "TMP_", true, " and ((T not like 'TMP\\_%' escape '\\') )"},
        {TTipoCon::FireBird, "50%", true, " and ((T not like '50\\%%' escape '\\') )"},
        {TTipoCon::PostgreSQL, "A\\B", true, " and ((T not like 'A\\\\B%' escape '\\') )"},
        // "[" is special on SQL Server only.
        {TTipoCon::MSSQL, "A[B", true, " and ((T not like 'A\\[B%' escape '\\') )"},
        {TTipoCon::FireBird, "A[B", true, " and ((T not like 'A[B%') )"},
        {TTipoCon::PostgreSQL, "A[B", true, " and ((T not like 'A[B%') )"},
        // The quote is doubled after the escaping; plain items stay without the clause.
        {TTipoCon::FireBird, "O'_;HS", true,
         " and ((T not like 'O''\\_%' escape '\\')  and (T not like 'HS%') )"},
        // Names of the positive filter are compared with "=": nothing to escape.
        {TTipoCon::FireBird, "TMP_;50%", false, " and ((T = 'TMP_')  or (T = '50%') )"},
        {TTipoCon::MSSQL, "A[B", false, " and ((T = 'A[B') )"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Valor) + " on kind " + std::to_string(int(C.Tipo)));
        EXPECT_EQ(TnFiltroEstruturaBuilder(QString::fromUtf8(C.Valor), C.Negativo, C.Tipo)
                      .BuildFiltroTabela(QStringLiteral("T")),
                  QString::fromUtf8(C.Esperado));
    }
    // Without a kind the builder takes the current one.
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    EXPECT_EQ(TnFiltroEstruturaBuilder(QStringLiteral("["), true).BuildFiltroTabela(QStringLiteral("T")),
              QStringLiteral(" and ((T not like '\\[%' escape '\\') )"));
    nTipos::ResetTipoConAtual();
}

TEST(FiltroEstruturaBuilder, TableFieldAndIndexFormsReadTheirOwnLevel) {
    const TnFiltroEstruturaBuilder Positivo(QStringLiteral("T1.F1;F2.I1"), false);
    EXPECT_EQ(Positivo.BuildFiltroTabela(QStringLiteral("C")), QStringLiteral(" and ((C = 'T1') )"));
    EXPECT_EQ(Positivo.BuildFiltroCampo(QStringLiteral("C")), QStringLiteral(" and ((C = 'F1')  or (C = 'F2') )"));
    EXPECT_EQ(Positivo.BuildFiltroIndice(QStringLiteral("C")), QStringLiteral(" and ((C = 'I1') )"));

    const TnFiltroEstruturaBuilder SoTabelas(QStringLiteral("HS"), true);
    EXPECT_EQ(SoTabelas.BuildFiltroTabela(QStringLiteral("C")), QStringLiteral(" and ((C not like 'HS%') )"));
    EXPECT_EQ(SoTabelas.BuildFiltroCampo(QStringLiteral("C")), QString());
    EXPECT_EQ(SoTabelas.BuildFiltroIndice(QStringLiteral("C")), QString());
}

TEST(FiltroEstruturaBuilder, ManyItemsGiveOneTermEach) {
    QStringList Itens;
    for (int I = 0; I < 300; ++I)
        Itens << QStringLiteral("T%1").arg(I);
    const QString Positivo = TnFiltroEstruturaBuilder(Itens.join(u';'), false).BuildFiltroTabela(QStringLiteral("C"));
    EXPECT_EQ(Positivo.count(QStringLiteral(") ")), 300);
    EXPECT_EQ(Positivo.count(QStringLiteral(" or ")), 299);
    EXPECT_TRUE(Positivo.endsWith(QStringLiteral("(C = 'T299') )")));
    const QString Negativo = TnFiltroEstruturaBuilder(Itens.join(u';'), true).BuildFiltroTabela(QStringLiteral("C"));
    EXPECT_EQ(Negativo.count(QStringLiteral(" not like ")), 300);
    EXPECT_EQ(Negativo.count(QStringLiteral(" and ")), 300);  // the leading one and 299 between items
}

}  // namespace
