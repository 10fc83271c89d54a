// Command blocks as texts: block openings per kind, the size limits, the insert builder and the
// error-ignoring clauses. Execution on real servers is in nUtilCommandServidorTest.cpp.
#include <gtest/gtest.h>

#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "data/commands/nUtilCommand.h"
#include "platform/db/Params.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "tests/data/BancosTeste.h"

namespace {

// Pins the exact SQL that the command builders produce, with no server involved: where a test
// executes a block, it does so with a null connection, expects the error and reads the text caught
// through OnLog. Bloco fills a TBlockSQL; Texto reads it as built and Envio as sent, so a
// difference between the two comes from the merging of inserts done for PostgreSQL. Each builder
// is told its connection kind, but literals follow the global current kind in nTipos, so the
// fixture puts that global back after each test.
class nUtilCommandTest : public ::testing::Test {
protected:
    void TearDown() override { nTipos::ResetTipoConAtual(); }
};

// The opening text is set as a field and the commands go in through AddCommand, in list order.
// With an empty list the block has no command at all, the case in which its text is empty.
TBlockSQL Bloco(TTipoCon Tipo, const QStringList& Comandos, const QString& Inicial) {
    TBlockSQL B(Tipo);
    B.FComandosInicial = Inicial;
    for (const QString& C : Comandos) {
        B.AddCommand(C);
    }
    return B;
}

QString Texto(TTipoCon Tipo, const QStringList& Comandos, const QString& Inicial = QString()) {
    return Bloco(Tipo, Comandos, Inicial).Sql();
}

// Takes the same input as Texto, so a test can compare both results directly and see whether
// sending changed the block.
QString Envio(TTipoCon Tipo, const QStringList& Comandos, const QString& Inicial = QString()) {
    return Bloco(Tipo, Comandos, Inicial).SqlEnvio();
}

// Each command gets ";" and a line break; only the opening and the closing depend on the kind. For
// Firebird, "a" and "b" become "execute block as begin " + "a;\r\n" + "b;\r\n" + "end;".
TEST_F(nUtilCommandTest, BlockTextPerKind) {
    const QStringList AB = {QStringLiteral("a"), QStringLiteral("b")};
    struct Caso {
        TTipoCon Tipo;
        const char* Esperado;
    };
    const Caso Casos[] = {
        {TTipoCon::FireBird, "execute block as begin a;\r\nb;\r\nend;"},
        {TTipoCon::PostgreSQL, "do $$ begin a;\r\nb;\r\nend $$ ;"},
        {TTipoCon::Oracle, "begin a;\r\nb;\r\nend;"},
        {TTipoCon::MSSQL, "begin a;\r\nb;\r\nend;"},
        {TTipoCon::OpenOdbc, "begin a;\r\nb;\r\nend;"},
    };
    for (const Caso& C : Casos) {
        EXPECT_EQ(Texto(C.Tipo, AB), QString::fromUtf8(C.Esperado)) << static_cast<int>(C.Tipo);
        // No commands must give no text at all; a begin/end pair around nothing would still look
        // like something to execute.
        EXPECT_EQ(Texto(C.Tipo, {}), QString());
    }
    // The opening text lands between "begin" and the first command, joined by a single space. No
    // ";" is added to it, so a text that needs a terminator has to bring it along.
    EXPECT_EQ(Texto(TTipoCon::FireBird, AB, QStringLiteral("x")), QStringLiteral("execute block as begin x a;\r\nb;\r\nend;"));
    TBlockSQL SemPonto(TTipoCon::Oracle);
    // With the flag off only the ";" after the command goes away. The line break stays, and so
    // does the ";" after "end".
    SemPonto.FIncluirPontoEVirgula = false;
    SemPonto.AddCommand(QStringLiteral("a"));
    EXPECT_EQ(SemPonto.Sql(), QStringLiteral("begin a\r\nend;"));
}

TEST_F(nUtilCommandTest, PostgreSQLBodyHoldingDollarQuotesGetsItsOwnTag) {
    // Inside "do $$ ... $$" a "$$" in the body would end the quoted text early, so a numbered tag
    // replaces the plain one. The number rises until the tag is absent from the body: the first
    // text holds only "$$" and gets $tnx1$, the second holds $tnx1$ as well and gets $tnx2$.
    EXPECT_EQ(Texto(TTipoCon::PostgreSQL, {QStringLiteral("x('$$')")}),
              QStringLiteral("do $tnx1$ begin x('$$');\r\nend $tnx1$ ;"));
    EXPECT_EQ(Texto(TTipoCon::PostgreSQL, {QStringLiteral("x('$$ $tnx1$')")}),
              QStringLiteral("do $tnx2$ begin x('$$ $tnx1$');\r\nend $tnx2$ ;"));
}

// Covers SqlEnvio, which joins neighbouring inserts with the same target into one statement. The
// merge must keep the order of the commands and the literals character for character, since it
// works on finished SQL.
TEST_F(nUtilCommandTest, PostgreSQLSendsRunsOfPlainInsertsAsMultiRowInserts) {
    struct Caso {
        QStringList Comandos;
        const char* Esperado;
    };
    // The first command of a run supplies the heading and the later ones add just their value
    // lists. Keyword case and spacing do not matter when headings are compared, but names do: T(A)
    // and T(a) stay apart. When a whole block shrinks to one insert, it is sent bare, without the
    // "do" wrapper and without ";", as in the first two rows; the third still has several
    // statements and keeps the wrapper.
    const Caso Casos[] = {
        // Literals travel as written: quotes, "$$", ";", line breaks, signs, exponents, null.
        {{QStringLiteral("insert into s.T(A,B) values(1,'d''a$$;\r\nb')"),
          QStringLiteral("INSERT  INTO s.T(A,B)\r\nVALUES ( -2.5 , null )"),
          QStringLiteral("insert into s.T(A,B) values(+1e-3,TRUE)")},
         "insert into s.T(A,B) values(1,'d''a$$;\r\nb'),( -2.5 , null ),(+1e-3,TRUE)"},
        {{QStringLiteral("insert into \"T x\"(\"A\") values(1)"),
          QStringLiteral("insert into \"T x\"(\"A\") values(2)")},
         "insert into \"T x\"(\"A\") values(1),(2)"},
        // Runs end at another table, other columns or another command.
        {{QStringLiteral("insert into T(A) values(1)"), QStringLiteral("insert into T(A) values(2)"),
          QStringLiteral("insert into U(A) values(3)"), QStringLiteral("insert into T(a) values(4)"),
          QStringLiteral("update T set A = 5"), QStringLiteral("insert into T(a) values(6)"),
          QStringLiteral("insert into T(a) values(7)")},
         "do $$ begin insert into T(A) values(1),(2);\r\ninsert into U(A) values(3);\r\ninsert into T(a) "
         "values(4);\r\nupdate T set A = 5;\r\ninsert into T(a) values(6),(7);\r\nend $$ ;"},
    };
    for (const Caso& C : Casos) {
        EXPECT_EQ(Envio(TTipoCon::PostgreSQL, C.Comandos), QString::fromUtf8(C.Esperado));
    }

    // What is not a plain insert of literals stays a command of its own.
    const QStringList Outros = {
        QStringLiteral("insert into T(A) values(NEXTVAL('s'))"),
        QStringLiteral("insert into T(A) values(DEFAULT)"),
        QStringLiteral("insert into T(A) values(1+1)"),
        QStringLiteral("insert into T(A) values(date '2024-01-01')"),
        QStringLiteral("insert into T(A) values(1) returning A"),
        QStringLiteral("insert into T(A) values(1) ON CONFLICT ON CONSTRAINT pk_t DO NOTHING"),
        QStringLiteral("insert into T(A) values(1);"),
        QStringLiteral("insert into T(A) values(1) -- x"),
        QStringLiteral("insert into T(A) values(1),(2)"),
        QStringLiteral("insert into T values(1)"),
        QStringLiteral("insert into T(A) select 1"),
        QStringLiteral("insert into T(A) values('a'b')"),
        QStringLiteral("insert into T(A) values(1a)"),
        QStringLiteral("insert into T(A) values(E'a')"),
        QStringLiteral("insert into T(A) values('unclosed)"),
    };
    // Every text is sent twice in a row, so it has a neighbour with an identical heading and would
    // be merged if it were taken for a plain insert. Equality with Sql() shows that both copies
    // stayed as they were.
    for (const QString& Outro : Outros) {
        const QStringList Comandos = {Outro, Outro};
        EXPECT_EQ(Envio(TTipoCon::PostgreSQL, Comandos), Texto(TTipoCon::PostgreSQL, Comandos))
            << Outro.toStdString();
    }

    // A body holding "$$" after the merge still gets its own tag; the opening text keeps the block.
    EXPECT_EQ(
        Envio(TTipoCon::PostgreSQL,
              {QStringLiteral("insert into T(A) values('$$')"),
               QStringLiteral("insert into T(A) values('b')"), QStringLiteral("select 1")}),
        QStringLiteral("do $tnx1$ begin insert into T(A) values('$$'),('b');\r\nselect 1;\r\nend $tnx1$ ;"));
    // Both inserts merge into one statement here too, but the opening text "x" needs a block to
    // stand in, so the bare form is not used.
    EXPECT_EQ(
        Envio(TTipoCon::PostgreSQL,
              {QStringLiteral("insert into T(A) values(1)"), QStringLiteral("insert into T(A) values(2)")},
              QStringLiteral("x")),
        QStringLiteral("do $$ begin x insert into T(A) values(1),(2);\r\nend $$ ;"));

    // Other kinds, a single command and blocks without ";" are sent as built.
    const QStringList Dois = {QStringLiteral("insert into T(A) values(1)"),
                              QStringLiteral("insert into T(A) values(2)")};
    // The expected value comes from Sql() of the same input, so this loop checks only that sending
    // changes nothing; the texts themselves are pinned in BlockTextPerKind.
    for (const TTipoCon Tipo : {TTipoCon::FireBird, TTipoCon::Oracle, TTipoCon::MSSQL, TTipoCon::OpenOdbc}) {
        EXPECT_EQ(Envio(Tipo, Dois), Texto(Tipo, Dois)) << static_cast<int>(Tipo);
    }
    // A lone insert has nothing to merge with and keeps its "do" block, unlike two inserts that
    // collapse into one bare statement.
    EXPECT_EQ(Envio(TTipoCon::PostgreSQL, {Dois[0]}), Texto(TTipoCon::PostgreSQL, {Dois[0]}));
    EXPECT_EQ(Envio(TTipoCon::PostgreSQL, {}), QString());
    TBlockSQL SemPonto(TTipoCon::PostgreSQL);
    // Without the added ";" the block leaves its commands as the caller wrote them, so even two
    // mergeable inserts go out unchanged.
    SemPonto.FIncluirPontoEVirgula = false;
    SemPonto.AddCommand(Dois[0]);
    SemPonto.AddCommand(Dois[1]);
    EXPECT_EQ(SemPonto.SqlEnvio(), SemPonto.Sql());
}

// A merged insert succeeds or fails as a whole, so one bad row would take the others with it.
// TConvBlockCommand therefore sends its commands unmerged, even with an empty error set, while
// TAutoExecBlockCommand sends the merged text.
TEST_F(nUtilCommandTest, ErrorIgnoringBlocksSendEachCommandOnItsOwn) {
    TConvBlockCommand Pg(nullptr, TTipoCon::PostgreSQL, 0, TnDBErrosSet{});
    Pg.AddCommand(QStringLiteral("insert into T(A) values(1)"));
    Pg.AddCommand(QStringLiteral("insert into T(A) values(2)"));
    QString Enviado;
    // The log callback runs before the missing connection raises, which is how the outgoing text
    // can be read without a server.
    Pg.OnLog = [&](const QString& Msg) { Enviado = Msg; };
    EXPECT_NE(bancoteste::ErroDe([&] { Pg.ExecuteBlock(); }), QStringLiteral("<none>"));
    EXPECT_EQ(Enviado, Pg.BlockList()[0]->Sql());

    TAutoExecBlockCommand A(nullptr, TTipoCon::PostgreSQL, 0);
    A.AddCommand(QStringLiteral("insert into T(A) values(1)"));
    A.AddCommand(QStringLiteral("insert into T(A) values(2)"));
    // Enviado still holds the text of the first block. The two expected texts differ, so a
    // callback that did not run here would be noticed.
    A.OnLog = [&](const QString& Msg) { Enviado = Msg; };
    EXPECT_NE(bancoteste::ErroDe([&] { A.ExecuteBlock(); }), QStringLiteral("<none>"));
    EXPECT_EQ(Enviado, QStringLiteral("insert into T(A) values(1),(2)"));
}

// Follows the count limit across the border: commands 0 to 99 share one block and number 100 opens
// the second. The texts are short enough to keep the character limit out of play.
TEST_F(nUtilCommandTest, BlockHoldsAtMostHundredCommands) {
    TBlockCommand B(TTipoCon::FireBird);
    EXPECT_FALSE(B.HasData());
    for (int I = 0; I < 100; ++I) {
        // The blanks around the text are deliberate: AddCommand trims them, so "  c0 " is stored
        // as "c0".
        B.AddCommand(QStringLiteral("  c%1 ").arg(I));
    }
    ASSERT_EQ(B.BlockList().size(), 1u);
    EXPECT_TRUE(B.HasData());
    EXPECT_EQ(B.BlockList()[0]->Commands().first(), QStringLiteral("c0"));
    B.AddCommand(QStringLiteral("c100"));
    ASSERT_EQ(B.BlockList().size(), 2u);
    EXPECT_EQ(B.BlockList()[1]->Commands(), QStringList{QStringLiteral("c100")});
    // The list has one finished text per block, not one per command: 101 commands give two
    // entries, and the second wraps c100 alone.
    const QStringList Linhas = B.ToCommandList();
    ASSERT_EQ(Linhas.size(), 2);
    EXPECT_EQ(Linhas[1], QStringLiteral("execute block as begin c100;\r\nend;"));
    // Clearing leaves one empty block rather than none. ToCommandList then returns one empty
    // string, so a caller should ask HasData and not rely on the length of the list.
    B.LimparCommands();
    EXPECT_EQ(B.BlockList().size(), 1u);
    EXPECT_FALSE(B.HasData());
    EXPECT_EQ(B.CommandCOUNT(), 0);
    EXPECT_EQ(B.ToCommandList(), QStringList{QString()});
}

// The default limit depends on the kind and on the builder: the insert builder for PostgreSQL
// stops at 30000, where the general one allows 300000000. A limit passed to the constructor, such
// as 55, replaces the default.
TEST_F(nUtilCommandTest, CharacterLimits) {
    EXPECT_EQ(TBlockCommand(TTipoCon::FireBird).LimiteComandos(), 20000);
    EXPECT_EQ(TBlockCommand(TTipoCon::MSSQL).LimiteComandos(), 20000);
    EXPECT_EQ(TBlockCommand(TTipoCon::OpenOdbc).LimiteComandos(), 20000);
    EXPECT_EQ(TBlockCommand(TTipoCon::Oracle).LimiteComandos(), 30000);
    EXPECT_EQ(TBlockCommand(TTipoCon::PostgreSQL).LimiteComandos(), 300000000);
    EXPECT_EQ(TBlockCommand(TTipoCon::PostgreSQL, 55).LimiteComandos(), 55);
    EXPECT_EQ(TCommandInsert(QStringLiteral("T"), {QStringLiteral("A")}, TTipoCon::PostgreSQL).LimiteComandos(), 30000);
    EXPECT_EQ(TCommandInsert(QStringLiteral("T"), {QStringLiteral("A")}, TTipoCon::FireBird).LimiteComandos(), 20000);

    // The command that reaches the limit opens the next block and is not counted there.
    TBlockCommand B(TTipoCon::FireBird);
    // Traced for Firebird with its limit of 20000: 10000 + 9999 = 19999 stays in the first block,
    // and one more character makes 20000, which moves "z" to a second block. The counter restarts
    // at 0 with "z" already inside, so the next 10000 characters give 10000 and not 10001. The ";"
    // and line breaks of the finished text are not counted either.
    const QString Metade(10000, u'x');
    B.AddCommand(Metade);
    EXPECT_EQ(B.CommandCOUNT(), 10000);
    B.AddCommand(QString(9999, u'y'));
    EXPECT_EQ(B.BlockList().size(), 1u);
    B.AddCommand(QStringLiteral("z"));
    ASSERT_EQ(B.BlockList().size(), 2u);
    EXPECT_EQ(B.CommandCOUNT(), 0);
    EXPECT_EQ(B.BlockList()[1]->Commands(), QStringList{QStringLiteral("z")});
    B.AddCommand(Metade);
    EXPECT_EQ(B.CommandCOUNT(), 10000);
    EXPECT_EQ(B.BlockList().size(), 2u);
}

// Runs each refusal on one builder with four columns, so the last check can show that none of the
// failed calls left a command behind.
TEST_F(nUtilCommandTest, InsertBuilderErrors) {
    TCommandInsert I(QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")},
                     TTipoCon::FireBird);
    // The numbers in the message are last indexes, not counts: three values show as 2 and four
    // columns as 3. The text is compared literally, including its single closing parenthesis.
    EXPECT_EQ(bancoteste::ErroDe([&] { I.AddValues(QVariantList{1, QStringLiteral("x"), rtl::Null()}); }),
              QStringLiteral("Exception: Numero de valores(2 difere do numero de campos(3)!"));
    // A scalar is not taken as a row of one value; this overload accepts only an array.
    EXPECT_EQ(bancoteste::ErroDe([&] { I.AddValues(QVariant(5)); }),
              QStringLiteral("Exception: Os valores precisam ser um array!"));
    // Three parameters against four columns. The overload for TParams has a message of its own,
    // which carries no numbers.
    TParams Tres;
    for (int K = 0; K < 3; ++K) {
        Tres.CreateParam(ftInteger, QStringLiteral("P%1").arg(K), ptInput)->SetValue(K);
    }
    EXPECT_EQ(bancoteste::ErroDe([&] { I.AddValues(Tres); }),
              QStringLiteral("Exception: Numero de valores difere do numero de parametros!"));
    // The column name "ID" is valid, so the error can come only from the sequence name, which is
    // checked because it is written into the SQL as text.
    EXPECT_EQ(bancoteste::ErroDe([&] { I.ConfigurarSequence(QStringLiteral("ID"), QStringLiteral("SEQ;drop")); }),
              QStringLiteral("Exception: Nome de sequência inválido: SEQ;drop"));
    EXPECT_FALSE(I.HasData());
}

// Table and column names go into the insert unescaped, so the constructor refuses whatever is not
// a name in the syntax of the given kind. The message repeats the refused text.
TEST_F(nUtilCommandTest, InsertNamesMustBeNamesOfTheKind) {
    struct Caso {
        TTipoCon Tipo;
        QString Tabela;
        QString Campo;
        bool Aceito;
    };
    // Pasted in as written, this would complete the insert, add a second statement and comment out
    // the rest.
    const QString Injecao = QStringLiteral("T(ID) values (1); delete from L; --");
    // Quoted names may hold blanks and a doubled quote, brackets pass for MSSQL but not for
    // Firebird, and a bare name must not start with a digit. A table may carry qualifiers, three
    // parts in the MSSQL row, but four are refused for Firebird, and a column takes none. 63
    // characters pass and 64 do not. The QStringView lengths are explicit so that the embedded
    // zero character stays in the text instead of ending it.
    const Caso Casos[] = {
        {TTipoCon::FireBird, QStringLiteral("T"), QStringLiteral("A$1_b"), true},
        {TTipoCon::PostgreSQL, QStringLiteral("esq.T"), QStringLiteral("\"Valor \"\"x\"\"\""), true},
        {TTipoCon::MSSQL, QStringLiteral("db.dbo.[T ]]1]"), QStringLiteral("[A B]"), true},
        {TTipoCon::Oracle, QStringLiteral("OWNER.T"), QStringLiteral("_A"), true},
        {TTipoCon::FireBird, QString(63, u'T'), QString(63, u'A'), true},
        {TTipoCon::FireBird, Injecao, QStringLiteral("A"), false},
        {TTipoCon::PostgreSQL, Injecao, QStringLiteral("A"), false},
        {TTipoCon::FireBird, QStringLiteral("T"), QStringLiteral(";"), false},
        {TTipoCon::FireBird, QStringLiteral("T"), QStringLiteral("A'"), false},
        {TTipoCon::FireBird, QStringLiteral("T"), QStringLiteral("\"A"), false},
        {TTipoCon::FireBird, QStringLiteral("T"), QStringLiteral("\"A\"\"); drop table L; --"), false},
        {TTipoCon::FireBird, QStringLiteral("T--"), QStringLiteral("A"), false},
        {TTipoCon::PostgreSQL, QStringLiteral("T"), QStringLiteral("A B"), false},
        {TTipoCon::PostgreSQL, QStringLiteral("T"), QStringLiteral(" A"), false},
        {TTipoCon::PostgreSQL, QStringLiteral("T"), QStringView(u"A\u0000B", 3).toString(), false},
        {TTipoCon::PostgreSQL, QStringLiteral("T"), QStringView(u"\"A\u0000\"", 4).toString(), false},
        {TTipoCon::PostgreSQL, QStringLiteral("T"), QString(), false},
        {TTipoCon::PostgreSQL, QStringLiteral("T"), QStringLiteral("\"\""), false},
        {TTipoCon::FireBird, QString(300, u'T'), QStringLiteral("A"), false},
        {TTipoCon::FireBird, QStringLiteral("T"), QString(64, u'A'), false},
        {TTipoCon::FireBird, QStringLiteral("a.b.c.d"), QStringLiteral("A"), false},
        {TTipoCon::FireBird, QStringLiteral("T"), QStringLiteral("T.A"), false},
        {TTipoCon::FireBird, QStringLiteral("T"), QStringLiteral("[A]"), false},
        {TTipoCon::FireBird, QStringLiteral("1T"), QStringLiteral("A"), false},
    };
    for (const Caso& C : Casos) {
        // The column under test comes second, after the valid "B", so a check that looked only at
        // the first column would fail here.
        const QString Erro = bancoteste::ErroDe([&] { TCommandInsert I(C.Tabela, {QStringLiteral("B"), C.Campo}, C.Tipo); });
        // Works out which name the message must show: a row whose column is plain "A" has its
        // fault in the table, any other refused row in the column. A new row with a bad table must
        // therefore use "A" as its column.
        const QString Invalido = C.Campo == u"A" ? C.Tabela : C.Campo;
        EXPECT_EQ(Erro, C.Aceito ? QStringLiteral("<none>")
                                 : QStringLiteral("Exception: Nome de tabela/coluna inválido: ") + Invalido)
            << C.Tabela.toStdString() << " " << C.Campo.toStdString();
    }

    TCommandInsert I(QStringLiteral("T"), {QStringLiteral("A")}, TTipoCon::FireBird);
    // The key column of a sequence passes the same check as the names given to the constructor.
    // The insert that follows has no ID column, so the refused call left no sequence configured.
    EXPECT_EQ(bancoteste::ErroDe([&] { I.ConfigurarSequence(QStringLiteral("ID) values (1); --"), QStringLiteral("S")); }),
              QStringLiteral("Exception: Nome de tabela/coluna inválido: ID) values (1); --"));
    I.AddValues(QVariantList{1});
    EXPECT_EQ(I.BlockList()[0]->Commands().first(), QStringLiteral("insert into T(A) values(1)"));
}

// Shows that a sequence applies from the moment it is configured: the row added before keeps its
// two columns, the row added after gets ID and the kind's expression in front.
TEST_F(nUtilCommandTest, InsertTextsWithSequencePerKind) {
    struct Caso {
        TTipoCon Tipo;
        const char* Expressao;
    };
    const Caso Casos[] = {
        {TTipoCon::FireBird, "GEN_ID(SEQ_T,1)"},
        {TTipoCon::OpenOdbc, "GEN_ID(SEQ_T,1)"},
        {TTipoCon::PostgreSQL, "NEXTVAL('SEQ_T')"},
        {TTipoCon::Oracle, "SEQ_T.NEXTVAL"},
        {TTipoCon::MSSQL, "NEXT VALUE FOR SEQ_T"},
    };
    for (const Caso& C : Casos) {
        TCommandInsert I(QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B")}, C.Tipo);
        I.AddValues(QVariantList{1, QStringLiteral("x")});
        I.ConfigurarSequence(QStringLiteral("ID"), QStringLiteral("SEQ_T"));
        I.AddValues(QVariantList{2, rtl::Null()});
        const QStringList Comandos = I.BlockList()[0]->Commands();
        ASSERT_EQ(Comandos.size(), 2);
        EXPECT_EQ(Comandos[0], QStringLiteral("insert into T(A,B) values(1,'x')"));
        // For Firebird this reads "insert into T(ID, A,B) values(GEN_ID(SEQ_T,1), 2,null)". The
        // blank after the first comma belongs to the sequence part and is compared like the rest.
        EXPECT_EQ(Comandos[1], QStringLiteral("insert into T(ID, A,B) values(%1, 2,null)").arg(QString::fromUtf8(C.Expressao)));
        EXPECT_EQ(I.ToString(), I.BlockList()[0]->Sql());
    }

    TCommandInsert P(QStringLiteral("T"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, TTipoCon::FireBird);
    // Values given as parameters follow the column order. The empty string parameter is written as
    // null, and the quote in "d'a" is doubled.
    TParams Valores;
    Valores.CreateParam(ftInteger, QStringLiteral("A"), ptInput)->SetValue(7);
    Valores.CreateParam(ftString, QStringLiteral("B"), ptInput)->SetAsString(QString());
    Valores.CreateParam(ftString, QStringLiteral("C"), ptInput)->SetAsString(QStringLiteral("d'a"));
    P.AddValues(Valores);
    EXPECT_EQ(P.BlockList()[0]->Commands().first(), QStringLiteral("insert into T(A,B,C) values(7, null,'d''a')"));
}

// Literals are written for the current kind, which is global, so a builder for another kind has to
// switch it while it writes and put it back afterwards.
TEST_F(nUtilCommandTest, InsertForAnotherKindWritesItsLiteralsAndRestoresTheKind) {
    const QVariant Data = rtl::VarFromDateTime(rtl::EncodeDate(2024, 12, 31));
    nTipos::SetTipoConAtual(TTipoCon::Oracle);
    const QString Oracle = nUtil::ValorParaSQL(Data);
    nTipos::SetTipoConAtual(TTipoCon::FireBird);
    // Without this the test would prove nothing: if both kinds wrote the date alike, a builder
    // that ignored its own kind would pass as well.
    ASSERT_NE(Oracle, nUtil::ValorParaSQL(Data));

    TCommandInsert I(QStringLiteral("T"), {QStringLiteral("D")}, TTipoCon::Oracle);
    I.AddValues(QVariantList{Data});
    EXPECT_EQ(I.BlockList()[0]->Commands().first(), QStringLiteral("insert into T(D) values(%1)").arg(Oracle));
    EXPECT_EQ(nTipos::TipoConAtual(), TTipoCon::FireBird);
    // Two values for one column raise inside AddValues. The current kind must be restored on that
    // path too, or later literals in the program would be written for Oracle.
    EXPECT_NE(bancoteste::ErroDe([&] { I.AddValues(QVariantList{1, 2}); }), QStringLiteral("<none>"));
    EXPECT_EQ(nTipos::TipoConAtual(), TTipoCon::FireBird);
}

// Compares the handler text that MontarWhen builds from a set of error kinds. neKeyViolation and
// neIndexUnico, tried separately on Firebird, lead to the same pair of unique-key codes.
TEST_F(nUtilCommandTest, ErrorIgnoringClauses) {
    const TnDBErrosSet Dup{neKeyViolation};
    const TnDBErrosSet Ambos{neIndexUnico, neFKViolation};
    const TnDBErrosSet FK{neFKViolation};
    // %1 receives the condition for raising the error again. It joins one "differs from" test per
    // ignored number with "and": for the foreign key set alone, error 547 makes (@ERRO <> 547)
    // false and is swallowed, while any other number is raised.
    const QString CatchMs = QStringLiteral(
        " BEGIN CATCH SELECT @ERRO = ERROR_NUMBER(), @ERRORMESSAGE = ERROR_MESSAGE(), @ERRORSEVERITY = "
        "ERROR_SEVERITY(), @ERRORSTATE = ERROR_STATE(); IF %1 RAISERROR (@ErrorMessage, @ErrorSeverity, "
        "@ErrorState); END CATCH ");
    struct Caso {
        TTipoCon Tipo;
        TnDBErrosSet Erros;
        QString Esperado;
    };
    // Oracle works the other way round from MSSQL: ignored codes end in "null" and the else branch
    // raises. The result is empty for PostgreSQL and OpenOdbc, for a set holding only
    // neRegistroNaoEncontrado and for an empty set, so callers must cope with having no clause.
    const Caso Casos[] = {
        {TTipoCon::FireBird, Dup, QStringLiteral(" when GDSCODE unique_key_violation, GDSCODE no_dup do begin end ")},
        {TTipoCon::FireBird, Ambos,
         QStringLiteral(" when GDSCODE unique_key_violation, GDSCODE no_dup, GDSCODE foreign_key do begin end ")},
        {TTipoCon::FireBird, FK, QStringLiteral(" when GDSCODE foreign_key do begin end ")},
        {TTipoCon::Oracle, Ambos,
         QStringLiteral("EXCEPTION when OTHERS then if SQLCODE = -1 then null;\r\nELSIF SQLCODE = -2291 then null;else "
                        "raise; end if;")},
        {TTipoCon::Oracle, FK, QStringLiteral("EXCEPTION when OTHERS then if SQLCODE = -2291 then null;else raise; end if;")},
        {TTipoCon::MSSQL, Ambos, CatchMs.arg(QStringLiteral("(@ERRO <> 2627) and (@ERRO <> 2601) and (@ERRO <> 547)"))},
        {TTipoCon::MSSQL, FK, CatchMs.arg(QStringLiteral("(@ERRO <> 547)"))},
        {TTipoCon::PostgreSQL, Ambos, QString()},
        {TTipoCon::OpenOdbc, Ambos, QString()},
        {TTipoCon::FireBird, TnDBErrosSet{neRegistroNaoEncontrado}, QString()},
        {TTipoCon::MSSQL, TnDBErrosSet{}, QString()},
    };
    for (const Caso& C : Casos) {
        EXPECT_EQ(TConvBlockCommand::MontarWhen(C.Tipo, C.Erros), C.Esperado) << static_cast<int>(C.Tipo);
    }
}

// Follows the clauses into complete blocks and shows the separate route that PostgreSQL needs.
TEST_F(nUtilCommandTest, ErrorIgnoringCommandsPerKind) {
    TConvBlockCommand Fb(nullptr, TTipoCon::FireBird, 0, TnDBErrosSet{neKeyViolation});
    Fb.AddCommand(QStringLiteral("insert into T values (1)"));
    Fb.AddCommand(QStringLiteral("insert into T values (2)"));
    // On Firebird each command sits in an inner begin/end with its own handler, so an ignored
    // error skips that command and the next one still runs. The inner "end" is followed by a line
    // break and no ";".
    const QString Um = QStringLiteral(
        "begin insert into T values (%1); when GDSCODE unique_key_violation, GDSCODE no_dup do begin end  end\r\n");
    EXPECT_EQ(Fb.BlockList()[0]->Sql(),
              QStringLiteral("execute block as begin ") + Um.arg(1) + Um.arg(2) + QStringLiteral("end;"));

    TConvBlockCommand Ms(nullptr, TTipoCon::MSSQL, 0, TnDBErrosSet{neKeyViolation});
    Ms.AddCommand(QStringLiteral("insert into T values (1)"));
    QString Enviado;
    Ms.OnLog = [&](const QString& Msg) { Enviado = Msg; };
    EXPECT_EQ(bancoteste::ErroDe([&] { Ms.ExecuteBlock(); }),
              QStringLiteral("Exception: TAutoExecBlockCommand.ExecuteBlock: nenhuma conexão."));
    // The variables used by the CATCH part are declared at the head of the block, before the first
    // TRY. The comparison stops at BEGIN CATCH, since the remaining text is pinned in
    // ErrorIgnoringClauses.
    EXPECT_TRUE(Enviado.startsWith(QStringLiteral(
        "begin DECLARE @ERRO INT; DECLARE @ERRORMESSAGE NVARCHAR(4000); DECLARE @ERRORSEVERITY INT; DECLARE "
        "@ERRORSTATE INT;  BEGIN TRY insert into T values (1) END TRY  BEGIN CATCH")))
        << Enviado.toStdString();
    // A failed execution keeps the commands, so they are not lost when the connection is missing.
    EXPECT_TRUE(Ms.HasData());

    // With an error set, PostgreSQL refuses plain commands; the way through is AddCommandInsert,
    // which appends ON CONFLICT with the constraint name given by the caller.
    TConvBlockCommand Pg(nullptr, TTipoCon::PostgreSQL, 0, TnDBErrosSet{neKeyViolation});
    const QString Insert = QStringLiteral("insert into T values (1)");
    EXPECT_EQ(bancoteste::ErroDe([&] { Pg.AddCommand(Insert); }),
              QStringLiteral("Exception: Não é possível ignorar erros na conexão PostgreSQL!"));
    Pg.AddCommandInsert(Insert, QStringLiteral("pk_t"));
    EXPECT_EQ(Pg.BlockList()[0]->Commands(),
              QStringList{QStringLiteral("insert into T values (1) ON CONFLICT ON CONSTRAINT pk_t DO NOTHING")});
    const QString Vazios = QStringLiteral(
        "Exception: Parâmetros \"_ACommand\", \"_AIgnoraErro\" e \"_AConstraint\" não podem ser vazios!");
    // A command of blanks counts as empty, just like an empty constraint name. Both raise the one
    // message that names all three inputs.
    EXPECT_EQ(bancoteste::ErroDe([&] { Pg.AddCommandInsert(QStringLiteral(" "), QStringLiteral("pk_t")); }), Vazios);
    EXPECT_EQ(bancoteste::ErroDe([&] { Pg.AddCommandInsert(Insert, QString()); }), Vazios);
    // The third input is the error set: when it is empty, AddCommandInsert is refused and
    // AddCommand accepts the same text, the reverse of the object above.
    TConvBlockCommand SemErros(nullptr, TTipoCon::PostgreSQL, 0, TnDBErrosSet{});
    EXPECT_EQ(bancoteste::ErroDe([&] { SemErros.AddCommandInsert(Insert, QStringLiteral("pk_t")); }), Vazios);
    SemErros.AddCommand(Insert);
    // The three inputs are filled here, so it is the update itself that is refused; the conflict
    // clause fits only an insert.
    EXPECT_EQ(bancoteste::ErroDe([&] { Pg.AddCommandInsert(QStringLiteral("update T set A = 1"), QStringLiteral("pk_t")); }),
              QStringLiteral("Exception: O método \"AddCommandInsert(_ACommand, _AConstraint: string)\", so pode ser "
                             "usado para Insert!"));
}

}  // namespace
