// The SQL hook without a database: which statements it leaves alone, where conditions go in
// sub-selects, UNION parts, UPDATE, DELETE and MERGE, its errors, and the owner that leaves the
// blocking filter out.
#include <gtest/gtest.h>

#include "core/nTipos.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/LiteraisSQL.h"
#include "data/connection/nFDQuery_U.h"
#include "datamodules/nSelecao_U.h"
#include "platform/classes/Events.h"
#include "tests/support/TestUtil.h"

namespace {

// Ends a rewritten statement, or a rewritten part of one, which is why the expected texts add it
// after the condition.
const QString CRLF = QStringLiteral("\r\n");

QString ErroDe(const std::function<void()>& F) {
    try {
        F();
    } catch (const Exception& E) {
        return E.Message();
    }
    return QStringLiteral("<none>");
}

// An owner of the data dictionary's kind.
class TdicDDClientes : public TComponent {
    // Adds nothing to TComponent except a class of its own, so the class is all that DoSQLConverte
    // has to recognise this owner by.
    TARNEX_CLASS(TdicDDClientes, TComponent)
public:
    using TComponent::TComponent;
};
TARNEX_IMPLEMENT_CLASS(TdicDDClientes) {}

// An owner whose queries leave the blocking filter out.
class TDonoSemBloqueio : public TComponent, public IIgnoraFixaBloqueio {
    TARNEX_CLASS(TDonoSemBloqueio, TComponent)
public:
    using TComponent::TComponent;
    // Answered by the owner of the query, not by the query: the hook test gives a TnFDQuery this
    // owner and expects only the first filter.
    bool IgnoraFixaBloqueio() const override { return true; }
};
TARNEX_IMPLEMENT_CLASS(TDonoSemBloqueio) {}

class SelecaoConverte : public ::testing::Test {
protected:
    // One filter admits companies 1 and 2, the other blocks 2, so an expected text shows at once
    // whether both halves were written. The leading minus is what makes the second one AND NOT.
    void SetUp() override {
        Sel.SetFixa(QStringLiteral("CODIGOEMPRESA=1;2"));
        Sel.SetFixaBloqueio(QStringLiteral("-CODIGOEMPRESA=2"));
    }
    // All three are process-wide. The converter reset matters most: the hook test registers a
    // method of Sel, and Sel is destroyed right after this.
    void TearDown() override {
        nUtil::ReiniciarConverterSQL();
        nUtil::UsaFixaBloqueio = true;
        nTipos::ResetTipoConAtual();
    }
    QString Converter(const QString& SQL, TDataSet* DS = nullptr) {
        // DoSQLConverte rewrites its argument in place, so it gets a copy and the caller can still
        // compare with the input. With no dataset there is no owner to consult.
        QString R = SQL;
        Sel.DoSQLConverte(DS, R);
        return R;
    }
    TnSelecao Sel;
};

// The condition the two filters give, as written into a statement.
const QString Cond = QStringLiteral("((CODIGOEMPRESA IN (1, 2))  AND NOT (CODIGOEMPRESA IN (2))) ");

TEST_F(SelecaoConverte, StatementsLeftUnchanged) {
    // INSERT stays as it is even when it selects from a table by the field, and so do DDL and
    // procedure calls. In a SELECT the field counts only as a whole name outside literals and
    // comments, so CODIGOEMPRESAX, 'CODIGOEMPRESA' and a line comment naming it add nothing.
    const QString Intocados[] = {
        QStringLiteral("insert into CLIENTE (CODIGOEMPRESA, NOME) values (1, 'a')"),
        QStringLiteral("INSERT INTO CLIENTE SELECT * FROM CLIENTE2 WHERE CODIGOEMPRESA = 3"),
        QStringLiteral("create view V as select * from CLIENTE where CODIGOEMPRESA = 1"),
        QStringLiteral("/**/ drop table CLIENTE"),
        QStringLiteral("alter table CLIENTE add CODIGOEMPRESA2 integer"),
        QStringLiteral("select NOME from CLIENTE"),  // no field named, no connection to read the table
        QStringLiteral("select 'CODIGOEMPRESA' from RDB$DATABASE"),
        QStringLiteral("select X from T -- CODIGOEMPRESA"),
        QStringLiteral("select CODIGOEMPRESAX from T"),
        QStringLiteral("execute procedure RECALCULAR(CODIGOEMPRESA)"),
    };
    for (const QString& S : Intocados) {
        // Equality also rules out a mere reformatting, since a statement that is rewritten comes
        // back with changed spacing and, without literals, in upper case.
        EXPECT_EQ(Converter(S), S);
    }
    // The type stays set until TearDown, so the remaining checks of this test run under it too.
    // Both texts insert the field, the second from inside a DO block.
    nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
    for (const QString& S :
         {QStringLiteral("/**/ insert into CLIENTE (CODIGOEMPRESA) values (1)"),
          QStringLiteral("/**/ DO $$ BEGIN INSERT INTO CLIENTE (CODIGOEMPRESA) VALUES (1); END $$")}) {
        EXPECT_EQ(Converter(S), S);
    }
    // The data dictionary's modules.
    TdicDDClientes Dono;
    // Freed by Dono, its owner. The field stands in a plain select list, which is enough for a
    // condition elsewhere in these tests, so the owner is what keeps the text unchanged.
    TnFDQuery* Q = new TnFDQuery(&Dono);
    const QString S = QStringLiteral("select CODIGOEMPRESA from CLIENTE");
    EXPECT_EQ(Converter(S, Q), S);
    // No entries at all.
    TnSelecao Vazia;
    QString T = S;
    Vazia.DoSQLConverte(nullptr, T);
    EXPECT_EQ(T, S);
}

TEST_F(SelecaoConverte, ConditionsInEveryStatementThatNamesTheField) {
    struct TCaso {
        QString SQL;
        QString Esperado;
    };
    // An existing condition is put in parentheses before the new one is joined, so an OR inside it
    // could not escape the filter: "where CODIGOEMPRESA = 5" turns into "WHERE( CODIGOEMPRESA = 5)
    // AND ...". Without a WHERE the condition becomes one, ahead of any ORDER BY. The rewrite
    // upper-cases the text unless it holds a literal, as the update with 'x' shows.
    const TCaso Casos[] = {
        {QStringLiteral("select NOME from CLIENTE where CODIGOEMPRESA = 5"),
         QStringLiteral("SELECT NOME  FROM CLIENTE  WHERE( CODIGOEMPRESA = 5) AND ") + Cond + CRLF},
        {QStringLiteral("update CLIENTE set NOME = 'x' where CODIGOEMPRESA = 5"),
         QStringLiteral("update CLIENTE set NOME = 'x'  WHERE( CODIGOEMPRESA = 5) AND ") + Cond + CRLF},
        {QStringLiteral("delete from CLIENTE where CODIGOEMPRESA in (3, 4)"),
         QStringLiteral("DELETE  FROM CLIENTE  WHERE( CODIGOEMPRESA IN (3, 4)) AND ") + Cond + CRLF},
        // The alias the statement writes.
        {QStringLiteral("select c.NOME from CLIENTE c order by c.codigoempresa"),
         QStringLiteral(
             "SELECT C.NOME  FROM CLIENTE C  WHERE ((C.CODIGOEMPRESA IN (1, 2))  AND NOT (C.CODIGOEMPRESA IN "
             "(2)))  ORDER BY C.CODIGOEMPRESA\r\n")},
        // Double-quoted identifiers keep their case.
        {QStringLiteral("select \"CodigoEmpresa\" from \"Cliente\""),
         QStringLiteral(
             "SELECT \"CodigoEmpresa\"  FROM \"Cliente\" WHERE ((\"CodigoEmpresa\" IN (1, 2))  AND NOT "
             "(\"CodigoEmpresa\" IN (2))) \r\n")},
        // A block: each statement that names the field.
        {QStringLiteral(
             "EXECUTE BLOCK AS BEGIN\r\nUPDATE CLIENTE SET ATIVO = 0 WHERE CODIGOEMPRESA = 3;\r\nEND"),
         QStringLiteral(
             "EXECUTE BLOCK AS BEGIN UPDATE CLIENTE SET ATIVO = 0  WHERE( CODIGOEMPRESA = 3) AND ") +
             Cond + CRLF + QStringLiteral(" ;\r\n END")},
        // A line comment keeps its line break; comments keep their case.
        {QStringLiteral("select CODIGOEMPRESA -- empresa\r\nfrom CLIENTE"),
         QStringLiteral("SELECT CODIGOEMPRESA -- empresa\r\n FROM CLIENTE WHERE ") + Cond + CRLF},
    };
    for (const TCaso& C : Casos) {
        // Compared to the last character: the doubled spaces and the closing line break belong to
        // the result.
        EXPECT_EQ(Converter(C.SQL), C.Esperado) << C.SQL.toStdString();
    }
}

TEST_F(SelecaoConverte, SubSelectsUnionsAndMerge) {
    // Two sub-selects in the select list: each that names the field, and the outer statement.
    const QString Dois =
        Converter(QStringLiteral("select (select max(CODIGOEMPRESA) from EMPRESA), (select count(*) from "
                                 "TABELA), CODIGOEMPRESA from CLIENTE"));
    // The middle sub-select does not name the field and keeps its lower case, which shows that it
    // was not touched. The first one and the outer statement each carry the full condition, one
    // inside its parentheses and one at the end.
    EXPECT_EQ(Dois,
              QStringLiteral("SELECT (SELECT MAX(CODIGOEMPRESA)  FROM EMPRESA WHERE ") + Cond + CRLF +
                  QStringLiteral("), (select count(*) from TABELA), CODIGOEMPRESA  FROM CLIENTE WHERE ") +
                  Cond + CRLF)
        << Dois.toStdString();
    EXPECT_FALSE(Dois.contains(QStringLiteral("%!")));

    // A sub-select in the WHERE.
    const QString NoWhere = Converter(QStringLiteral(
        "select NOME from CLIENTE where ID in (select ID from PEDIDO where CODIGOEMPRESA = 3)"));
    // The outer statement does not name the field itself, so it gets no condition and keeps its
    // case; only the inner select is rewritten.
    EXPECT_EQ(NoWhere, QStringLiteral("select NOME from CLIENTE where ID in (SELECT ID  FROM PEDIDO  WHERE( "
                                      "CODIGOEMPRESA = 3) AND ") +
                           Cond + CRLF + u')')
        << NoWhere.toStdString();

    // A parenthesised UNION is cut at its UNION; each part converted inside its parentheses.
    const QString Uniao = Converter(QStringLiteral(
        "(select CODIGOEMPRESA from CLIENTE) union (select CODIGOEMPRESA from FORNECEDOR) order by 1"));
    // Each condition has to stand before its own closing parenthesis, as a WHERE after it would
    // belong to no select. The ORDER BY sorts the whole union and stays behind both parts.
    EXPECT_EQ(Uniao, QStringLiteral("(SELECT CODIGOEMPRESA  FROM CLIENTE WHERE ") + Cond + CRLF +
                         QStringLiteral(") UNION  (SELECT CODIGOEMPRESA  FROM FORNECEDOR WHERE ") + Cond +
                         CRLF + QStringLiteral(") order by 1"))
        << Uniao.toStdString();

    // UNION inside a literal or a comment does not cut.
    const QString Literal = Converter(QStringLiteral("select CODIGOEMPRESA, 'a union b' from T /* union */"));
    // The condition goes after the trailing comment. That works because a block comment ends by
    // itself, where a line comment would need its line break kept.
    EXPECT_EQ(Literal,
              QStringLiteral("select CODIGOEMPRESA, 'a union b'  FROM T /* union */ WHERE ") + Cond + CRLF)
        << Literal.toStdString();

    // MERGE: only inside its USING (...).
    const QString Merge =
        Converter(QStringLiteral("MERGE INTO DESTINO D USING (SELECT CODIGOEMPRESA, NOME FROM CLIENTE) C ON "
                                 "(D.CODIGOEMPRESA = C.CODIGOEMPRESA) "
                                 "WHEN NOT MATCHED THEN INSERT (CODIGOEMPRESA) VALUES (C.CODIGOEMPRESA)"));
    // The field also appears in the ON clause and in the column list of the INSERT, where a WHERE
    // has no place. Those stay as written, and just the source rows are limited.
    EXPECT_EQ(Merge,
              QStringLiteral("MERGE INTO DESTINO D USING (SELECT CODIGOEMPRESA, NOME  FROM CLIENTE WHERE ") +
                  Cond + CRLF +
                  QStringLiteral(") C ON (D.CODIGOEMPRESA = C.CODIGOEMPRESA) WHEN NOT MATCHED THEN INSERT "
                                 "(CODIGOEMPRESA) VALUES (C.CODIGOEMPRESA)"))
        << Merge.toStdString();
}

TEST_F(SelecaoConverte, UnclosedStatementsAreRefused) {
    // The parenthesis after USING never closes, so the end of the inner select cannot be found.
    // This path has a message of its own, followed by the whole statement.
    const QString Merge = QStringLiteral("MERGE INTO T USING (SELECT CODIGOEMPRESA FROM CLIENTE");
    EXPECT_EQ(ErroDe([&] { Converter(Merge); }),
              QStringLiteral(
                  "TnSelecao.DoSQLConverteSelectInterno: Parênteses final do select interno não encontrado, "
                  "revisar o comando: \r\n") +
                  Merge);
    const QString Aberto = QStringLiteral("select NOME, (select CODIGOEMPRESA from EMPRESA from CLIENTE");
    EXPECT_EQ(ErroDe([&] { Converter(Aberto); }),
              QStringLiteral(
                  "TnSelecao.DoSQLConverte: Não foi possível incluir os direitos de usuário em um comando "
                  "SQL. Contate o suporte.\r\nCommando: ") +
                  Aberto);
    // A ")" inside a literal closes nothing.
    const QString Literal = QStringLiteral("select (select CODIGOEMPRESA || ')' from EMPRESA from CLIENTE");
    // The quoted parenthesis is the only closing one in the text. Were it counted, the sub-select
    // would look complete and no error would come.
    EXPECT_TRUE(ErroDe([&] { Converter(Literal); }).startsWith(u"TnSelecao.DoSQLConverte: Não foi possível"));
    // Interval errors reach the caller, the statement is left as it was.
    TnSelecao Ruim;
    // The range runs downwards, from 9 to 1. SetFixa takes it without complaint, and the error
    // comes when the filter is first turned into SQL.
    Ruim.SetFixa(QStringLiteral("CODIGOEMPRESA=9..1"));
    QString Texto = QStringLiteral("select CODIGOEMPRESA from CLIENTE");
    EXPECT_TRUE(ErroDe([&] { Ruim.DoSQLConverte(nullptr, Texto); }).startsWith(u"Inclusão inválida"));
    EXPECT_EQ(Texto, QStringLiteral("select CODIGOEMPRESA from CLIENTE"));
    // Literals holding "(select" or ")" do not count.
    const QString S = QStringLiteral("select CODIGOEMPRESA, '(select x' , ')' from CLIENTE");
    EXPECT_EQ(Converter(S),
              QStringLiteral("select CODIGOEMPRESA, '(select x' , ')'  FROM CLIENTE WHERE ") + Cond + CRLF);
}

TEST_F(SelecaoConverte, HookLeavesTheBlockingFilterOutForOwnersThatAsk) {
    // From here on SetCommandText passes each text through Sel, for queries anywhere in the
    // process, until TearDown resets the converter.
    nUtil::GanchoConverterSQL.Definir(MakeEvent(&Sel, &TnSelecao::DoSQLConverte));
    TDonoSemBloqueio Dono;
    auto* Q = new TnFDQuery(&Dono);
    Q->SetCommandText(QStringLiteral("select NOME from CLIENTE where CODIGOEMPRESA = 5"));
    // Only the admitting half is there, with no AND NOT. CommandText comes back without the
    // trailing space and line break that Converter shows, hence the trimmed() further down.
    EXPECT_EQ(Q->CommandText(),
              QStringLiteral(
                  "SELECT NOME  FROM CLIENTE  WHERE( CODIGOEMPRESA = 5) AND ((CODIGOEMPRESA IN (1, 2)))"));
    // The exemption holds for that one query. Were the switch left off, Outra below would lose its
    // blocking filter as well.
    EXPECT_TRUE(nUtil::UsaFixaBloqueio);
    TnFDQuery Outra;
    Outra.SetCommandText(QStringLiteral("select NOME from CLIENTE where CODIGOEMPRESA = 5"));
    EXPECT_EQ(Outra.CommandText(),
              QStringLiteral("SELECT NOME  FROM CLIENTE  WHERE( CODIGOEMPRESA = 5) AND ") + Cond.trimmed());
}

TEST_F(SelecaoConverte, LargeStatementsAreNeverCutInsideALiteral) {
    // 1 MB of select list with literals holding the troublesome words.
    QString Lista;
    // Each piece is a single literal of 20 characters, because the doubled quote inside it is an
    // escaped quote and not its end. A piece is 27 characters long, so the loop stops after 38,837
    // of them.
    while (Lista.size() < 1024 * 1024) {
        Lista += QStringLiteral("'(select '' union )' || X, ");
    }
    const QString S =
        QStringLiteral("select ") + Lista + QStringLiteral("CODIGOEMPRESA from CLIENTE /* ) */");
    const QString R = Converter(S);
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of a megabyte each.
    EXPECT_TRUE(R == QStringLiteral("select ") + Lista +
                         QStringLiteral("CODIGOEMPRESA  FROM CLIENTE /* ) */ WHERE ") + Cond + CRLF);
    // Deep nesting is refused, not followed to the end of the stack.
    QString Fundo = QStringLiteral("CODIGOEMPRESA");
    // Each round adds one opening and one closing parenthesis, so the text is balanced at any
    // depth. The refusal below is therefore about the 300 levels and not about a missing
    // parenthesis.
    for (int I = 0; I < 300; ++I) {
        Fundo = QStringLiteral("(select ") + Fundo + QStringLiteral(" from T)");
    }
    EXPECT_TRUE(ErroDe([&] {
                    Converter(QStringLiteral("select ") + Fundo + QStringLiteral(" from T"));
                }).startsWith(u"TnSelecao.DoSQLConverte: Não foi possível"));
}

}  // namespace
