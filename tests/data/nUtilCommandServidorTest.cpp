// Command blocks run on embedded Firebird and PostgreSQL (scripts/test-env): blocks through the
// module transaction, self-executing blocks, skipped duplicates and missing foreign keys, and
// values that must not end a block early.
#include <gtest/gtest.h>

#include <QVariantList>

#include "data/commands/nUtilCommand.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// Each test gets these tables afresh, and later counts build on the seeded rows: T starts with the
// single row 1, L with rows 1 and 2. T comes before F, whose foreign key refers to it. PK_T is
// named so that a test can pass that constraint by name. R and R2 have the same columns, so the
// same rows can be stored two ways and compared.
const QStringList Tabelas = {
    QStringLiteral("create table {s}T (ID integer not null, A varchar(60), constraint PK_T primary key (ID))"),
    QStringLiteral("create table {s}U (ID integer not null primary key, V integer, constraint UQ_U unique (V))"),
    QStringLiteral("create table {s}F (ID integer not null primary key, T_ID integer references {s}T (ID))"),
    QStringLiteral("insert into {s}T values (1, 'um')"),
    QStringLiteral("create table {s}L (ID integer)"),
    QStringLiteral("insert into {s}L values (1)"),
    QStringLiteral("insert into {s}L values (2)"),
    QStringLiteral(
        "create table {s}R (ID integer not null primary key, N numeric(15,2), D double precision, DT date, "
        "TS timestamp, V varchar(1000))"),
    QStringLiteral(
        "create table {s}R2 (ID integer not null primary key, N numeric(15,2), D double precision, DT date, "
        "TS timestamp, V varchar(1000))"),
};

// The parameter picks the server: true is PostgreSQL, false is Firebird. GoogleTest builds a new
// fixture object for each test, so Banco and its rows are never shared between tests.
class nUtilCommandServidorTest : public ::testing::TestWithParam<bool> {
protected:
    // Banco is already built here, with its connection set up but not open. Open() leaves
    // PostgreSQL's search_path alone, unlike AbrirNoEsquema(), so table names in these tests need
    // the "{s}" prefix.
    void SetUp() override {
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        bancoteste::LigarLogs();
        Banco.DM->nSQLConnection->Open();
    }
    // Runs before Banco is destroyed, so the connection module still exists while the log is
    // reset.
    void TearDown() override { nUtilLogar::ReiniciarLogar(); }
    TTipoCon Tipo() const { return GetParam() ? TTipoCon::PostgreSQL : TTipoCon::FireBird; }
    QString T(const QString& S) const { return Banco.Texto(S); }
    TnSQLConnection* Conexao() const { return Banco.DM->nSQLConnection; }
    // Counts from a connection of its own, so rows of a transaction still open in the module are
    // not seen: commit first. Tabela may already be expanded, since a text without "{s}" passes
    // through unchanged.
    Integer Linhas(const QString& Tabela) const { return Banco.Contar(Tabela); }
    // Gives one text per row, with the fields joined by "|"; a row holding 1 and a null becomes
    // "1|<null>". It reads through a separate connection and therefore sees committed data only.
    QStringList Valores(const QString& SQL) const {
        TFDConnection C;
        Banco.Configurar(C);
        // Declared after C so that the query is destroyed before the connection it uses.
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(T(SQL));
        Q.Open();
        QStringList R;
        for (; !Q.Eof(); Q.Next()) {
            QStringList Campos;
            for (Integer I = 0; I < Q.Fields()->Count(); ++I) {
                // The marker keeps a null apart from an empty text, which would otherwise compare
                // as equal.
                Campos << (Q.Fields()->Fields(I)->IsNull() ? QStringLiteral("<null>")
                                                           : Q.Fields()->Fields(I)->AsString());
            }
            R << Campos.join(u'|');
        }
        return R;
    }

    moduloteste::TBancoModulo Banco{GetParam(), Tabelas};
};

TEST_P(nUtilCommandServidorTest, InsertsRunAsBlocksInOneTransaction) {
    TCommandInsert I(T(QStringLiteral("{s}T")), {QStringLiteral("ID"), QStringLiteral("A")}, Tipo());
    // IDs start at 2 because row 1 is seeded. The 250 rows make three blocks (100, 100 and 50),
    // and the table ends with 251 rows.
    for (int K = 2; K <= 251; ++K) {
        I.AddValues(QVariantList{K, QStringLiteral("v%1").arg(K)});
    }
    ASSERT_EQ(I.BlockList().size(), 3u);
    I.ExecutarComTransacao();
    EXPECT_EQ(Linhas(T(QStringLiteral("{s}T"))), 251);
    EXPECT_EQ(bancoteste::Sumario().filter(QRegularExpression(QStringLiteral("^ExecutarTodos\\. "))).size(), 3);

    // A failing third block takes the first two along.
    TCommandInsert Falha(T(QStringLiteral("{s}T")), {QStringLiteral("ID"), QStringLiteral("A")}, Tipo());
    // These 200 rows fill two blocks, so the row added after them opens the third. Its ID 1
    // collides with the seeded row, and the error comes when the earlier blocks have already run.
    for (int K = 1000; K < 1200; ++K) {
        Falha.AddValues(QVariantList{K, QStringLiteral("n")});
    }
    Falha.AddValues(QVariantList{1, QStringLiteral("duplicada")});
    ASSERT_EQ(Falha.BlockList().size(), 3u);
    // Only the presence of an error is checked, as its text depends on the server.
    EXPECT_NE(bancoteste::ErroDe([&] { Falha.ExecutarComTransacao(); }), QStringLiteral("<none>"));
    EXPECT_EQ(Linhas(T(QStringLiteral("{s}T"))), 251);
    // ExecutarComTransacao has to end its own transaction on failure too; one left open would
    // carry over into the next statements on this connection.
    EXPECT_FALSE(Conexao()->InTransaction());
}

TEST_P(nUtilCommandServidorTest, ValuesWithQuotesDollarsSemicolonsAndLineBreaksArriveAsGiven) {
    // A quote can end a literal, "$$" or a "$tnx1$" tag can end a dollar-quoted PostgreSQL body,
    // and "; end;" looks like the end of a Firebird block. The line break must come back as CR LF.
    const QStringList Textos = {QStringLiteral("d'água"), QStringLiteral("a$$b"), QStringLiteral("x; end; y"),
                                QStringLiteral("l1\r\nl2"), QStringLiteral("$tnx1$ end $$ ;")};
    TCommandInsert I(T(QStringLiteral("{s}T")), {QStringLiteral("ID"), QStringLiteral("A")}, Tipo());
    for (int K = 0; K < Textos.size(); ++K) {
        I.AddValues(QVariantList{10 + K, Textos[K]});
    }
    I.ExecutarComTransacao();
    // Starting at ID 10 leaves the seeded row out, and ordering by ID gives the texts back in list
    // order.
    EXPECT_EQ(Valores(QStringLiteral("select A from {s}T where ID >= 10 order by ID")), Textos);
}

// Rows of every type, with texts that could end a statement or a block early.
QList<QVariantList> LinhasVariadas(int Quantas) {
    const QStringList Textos = {QStringLiteral("d'água"),          QStringLiteral("a$$b"),
                                QStringLiteral("x; end; y"),       QStringLiteral("l1\r\nl2"),
                                QStringLiteral("$tnx1$ end $$ ;"), QStringLiteral("'); drop")};
    QList<QVariantList> Linhas;
    for (int K = 0; K < Quantas; ++K) {
        // True for K = 3, 10, 17 and so on: such a row has nulls in all columns but the ID.
        const bool Nulos = K % 7 == 3;
        // For K = 1 the row is 11, -1000.75, about -6.79, 2024-02-02, 2023-12-31 01:01:59 and
        // "a$$b1". The N values have at most two decimals, so numeric(15,2) holds them without
        // rounding, and the day stays within 28, which is valid in every month.
        Linhas << QVariantList{
            K + 10,
            Nulos ? rtl::Null() : QVariant((K % 2 ? -1 : 1) * (K * 1000.25 + 0.5)),
            Nulos ? rtl::Null() : QVariant(K / 3.0 - 7.125),
            Nulos ? rtl::Null() : rtl::VarFromDateTime(rtl::EncodeDate(2024, 1 + K % 12, 1 + K % 28)),
            Nulos ? rtl::Null()
                  : rtl::VarFromDateTime(rtl::EncodeDateTime(2023, 12, 31, K % 24, K % 60, 59, 0)),
            Nulos ? rtl::Null() : QVariant(Textos[K % Textos.size()] + QString::number(K))};
    }
    return Linhas;
}

TEST_P(nUtilCommandServidorTest, BlocksStoreTheRowsThatSingleStatementsStore) {
    const QStringList Colunas = {QStringLiteral("ID"), QStringLiteral("N"),  QStringLiteral("D"),
                                 QStringLiteral("DT"), QStringLiteral("TS"), QStringLiteral("V")};
    const QList<QVariantList> Linhas = LinhasVariadas(130);
    // Both inserts receive the same rows; only the way of running them differs. R is filled
    // through blocks, R2 by sending each command on its own.
    TCommandInsert Blocos(T(QStringLiteral("{s}R")), Colunas, Tipo());
    TCommandInsert Avulsos(T(QStringLiteral("{s}R2")), Colunas, Tipo());
    for (const QVariantList& L : Linhas) {
        Blocos.AddValues(L);
        Avulsos.AddValues(L);
    }
    ASSERT_EQ(Blocos.BlockList().size(), 2u);
    Blocos.ExecutarComTransacao();
    Banco.DM->StartTransaction(1);
    for (const auto& Bloco : Avulsos.BlockList()) {
        for (const QString& Comando : Bloco->Commands()) {
            Conexao()->ExecuteDirect(Comando);
        }
    }
    // Valores reads from another connection, so R2 must be committed before the comparison.
    Banco.DM->Commit(1);
    const QString Consulta = QStringLiteral("select ID, N, D, DT, TS, V from {s}%1 order by ID");
    const QStringList Esperado = Valores(Consulta.arg(QStringLiteral("R2")));
    // Settles that all 130 rows arrived in R2, so two empty results cannot pass as equal.
    ASSERT_EQ(Esperado.size(), Linhas.size());
    EXPECT_EQ(Valores(Consulta.arg(QStringLiteral("R"))), Esperado);
    // One statement per block on PostgreSQL.
    if (GetParam()) {
        for (const QString& Linha :
             bancoteste::Sumario().filter(QRegularExpression(QStringLiteral("^ExecutarTodos\\. ")))) {
            // The rows of a block share one multi-row insert here, so the words appear once
            // however many rows it carries.
            EXPECT_EQ(Linha.count(QStringLiteral("insert into")), 1) << Linha.left(200).toStdString();
        }
    }
}

TEST_P(nUtilCommandServidorTest, CharacterLimitStillSplitsBlocksAndAFailingRowUndoesItsBlock) {
    // Rows of about 1,000 characters: 30 per block on PostgreSQL (30,000), 20 on Firebird (20,000).
    TCommandInsert Longos(T(QStringLiteral("{s}R")), {QStringLiteral("ID"), QStringLiteral("V")}, Tipo());
    for (int K = 0; K < 70; ++K) {
        // Each text has 150 + 840 + 1 = 991 characters. The final full stop makes the spaces inner
        // ones, so a length of 991 read back shows that none were trimmed.
        Longos.AddValues(QVariantList{K, QString(150, QChar(u'a' + K % 26)) + QString(840, u' ') + u'.'});
    }
    // The 70 rows split as 30, 30 and 10 on PostgreSQL, and as 20, 20, 20 and 10 on Firebird.
    EXPECT_EQ(Longos.BlockList().size(), GetParam() ? 3u : 4u);
    Longos.ExecutarComTransacao();
    EXPECT_EQ(Linhas(T(QStringLiteral("{s}R"))), 70);
    EXPECT_EQ(Valores(QStringLiteral("select count(*) from {s}R where char_length(V) = 991")),
              QStringList{QStringLiteral("70")});

    // A duplicate in the middle of a self-executing block: none of the block's rows stay.
    Banco.DM->StartTransaction(1);
    TAutoExecBlockCommand A(Conexao(), Tipo(), 0);
    for (int K = 100; K < 140; ++K) {
        // K = 120 reuses the seeded ID 1, which puts the duplicate 21st among 40 commands. Forty
        // are too few to fill a block, so nothing is sent before ExecuteBlock.
        A.AddCommand(T(QStringLiteral("insert into {s}T(ID,A) values(%1,'n')")).arg(K == 120 ? 1 : K));
    }
    EXPECT_NE(bancoteste::ErroDe([&] { A.ExecuteBlock(); }), QStringLiteral("<none>"));
    Banco.DM->RollBack(1);
    // The failed block still holds all its commands, the good ones included.
    EXPECT_EQ(A.BlockList()[0]->Commands().size(), 40);
    EXPECT_EQ(Linhas(T(QStringLiteral("{s}T"))), 1);
}

TEST_P(nUtilCommandServidorTest, SelfExecutingBlocksRunWhenFullAndKeepAFailedBlock) {
    Banco.DM->StartTransaction(1);
    TAutoExecBlockCommand A(Conexao(), Tipo(), 0);
    QStringList Enviados;
    // Called once per block sent, so the list's size counts the blocks run.
    A.OnLog = [&](const QString& Msg) { Enviados << Msg; };
    for (int K = 2; K <= 251; ++K) {
        A.AddCommand(T(QStringLiteral("insert into {s}T values (%1, 'a')")).arg(K));
    }
    // Of 250 commands, two full blocks of 100 went out during AddCommand; the last 50 wait for an
    // explicit ExecuteBlock. Without that call they would never reach the table.
    EXPECT_EQ(Enviados.size(), 2);
    EXPECT_EQ(A.BlockList().size(), 1u);
    EXPECT_EQ(A.BlockList()[0]->Commands().size(), 50);
    A.ExecuteBlock();
    EXPECT_EQ(Enviados.size(), 3);
    EXPECT_FALSE(A.HasData());
    A.ExecuteBlock();  // empty: nothing sent
    EXPECT_EQ(Enviados.size(), 3);
    Banco.DM->Commit(1);
    EXPECT_EQ(Linhas(T(QStringLiteral("{s}T"))), 251);

    Banco.DM->StartTransaction(1);
    A.AddCommand(T(QStringLiteral("insert into {s}T values (1, 'dup')")));
    EXPECT_NE(bancoteste::ErroDe([&] { A.ExecuteBlock(); }), QStringLiteral("<none>"));
    Banco.DM->RollBack(1);
    // The rollback undoes the server's side only; the command stays in A, unlike after a
    // successful run, which empties it.
    EXPECT_TRUE(A.HasData());
    EXPECT_EQ(A.BlockList()[0]->Commands().size(), 1);
}

TEST_P(nUtilCommandServidorTest, DuplicatesAndMissingForeignKeysArePassedOver) {
    Banco.DM->StartTransaction(1);
    const TnDBErrosSet Ignorar{neKeyViolation, neFKViolation};
    TConvBlockCommand C(Conexao(), Tipo(), 0, Ignorar);
    const QString Restricao = GetParam() ? QStringLiteral("pk_t") : QString();
    // On PostgreSQL the insert goes in with the name of the constraint whose violation is to be
    // passed over. Firebird takes the plain command and leaves Constraint unused.
    auto Inserir = [&](const QString& SQL, const QString& Constraint) {
        if (GetParam()) {
            C.AddCommandInsert(T(SQL), Constraint);
        } else {
            C.AddCommand(T(SQL));
        }
    };
    Inserir(QStringLiteral("insert into {s}T values (2, 'b')"), QStringLiteral("pk_t"));
    // Placed between two good rows to show that the row after a duplicate is still stored. The
    // seeded text "um" must survive, not become "dup".
    Inserir(QStringLiteral("insert into {s}T values (1, 'dup')"), QStringLiteral("pk_t"));
    Inserir(QStringLiteral("insert into {s}T values (3, 'c')"), QStringLiteral("pk_t"));
    // The primary key of U has no name in its create statement; u_pkey is the one PostgreSQL gives
    // it by default.
    Inserir(QStringLiteral("insert into {s}U values (1, 10)"), QStringLiteral("u_pkey"));
    Inserir(QStringLiteral("insert into {s}U values (2, 20)"), QStringLiteral("u_pkey"));
    C.ExecuteBlock();
    Banco.DM->Commit(1);
    EXPECT_EQ(Valores(QStringLiteral("select A from {s}T order by ID")),
              (QStringList{QStringLiteral("um"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(Linhas(T(QStringLiteral("{s}U"))), 2);

    if (!GetParam()) {
        // A duplicate of a unique index and a missing foreign key, within one Firebird block.
        Banco.DM->StartTransaction(1);
        // The ID is new, but V = 10 already belongs to row 1, so UQ_U rejects it and ID 3 is
        // missing from the result.
        C.AddCommand(T(QStringLiteral("insert into {s}U values (3, 10)")));
        C.AddCommand(T(QStringLiteral("insert into {s}U values (4, 40)")));
        // T has no row 99, so this one is passed over, while the next refers to row 1 and stays.
        C.AddCommand(T(QStringLiteral("insert into {s}F values (1, 99)")));
        C.AddCommand(T(QStringLiteral("insert into {s}F values (2, 1)")));
        C.ExecuteBlock();
        Banco.DM->Commit(1);
        EXPECT_EQ(Valores(QStringLiteral("select ID from {s}U order by ID")),
                  (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}));
        EXPECT_EQ(Valores(QStringLiteral("select ID from {s}F")), QStringList{QStringLiteral("2")});
    }
}

TEST_P(nUtilCommandServidorTest, ANameThatIsNotANameStopsTheInsertBeforeTheServerSeesIt) {
    QStringList Enviados;
    // Records only statements executed or opened on the module's connection. The counts made
    // through Linhas use other connections and do not show up here.
    Conexao()->SetTrace([&](const TFDTraceInfo& Info) {
        if (Info.Kind == TFDTraceKind::Execute || Info.Kind == TFDTraceKind::Open) {
            Enviados << Info.Text;
        }
    });
    const QString Injecao = T(QStringLiteral("{s}T(ID) values (1); delete from {s}L; --"));
    const QString Longo(300, u'C');
    // Invalido is the name the message must quote in full: the table in the first case, the column
    // in the others. The last name is built with an explicit length of 3 so that its NUL character
    // is kept as part of it.
    const struct {
        QString Tabela;
        QString Campo;
        QString Invalido;
    } Casos[] = {
        {Injecao, QStringLiteral("ID"), Injecao},
        {T(QStringLiteral("{s}T")), QStringLiteral("ID) values (1); delete from ") + T(QStringLiteral("{s}L")) + QStringLiteral("; --"),
         QStringLiteral("ID) values (1); delete from ") + T(QStringLiteral("{s}L")) + QStringLiteral("; --")},
        {T(QStringLiteral("{s}T")), Longo, Longo},
        {T(QStringLiteral("{s}T")), QStringView(u"ID\u0000", 3).toString(), QStringView(u"ID\u0000", 3).toString()},
    };
    for (const auto& C : Casos) {
        // Building, filling and running all sit inside the lambda, so the test does not depend on
        // which step raises the error.
        EXPECT_EQ(bancoteste::ErroDe([&] {
                      TCommandInsert I(C.Tabela, {C.Campo}, Tipo());
                      I.AddValues(QVariantList{5});
                      I.ExecutarComTransacao();
                  }),
                  QStringLiteral("Exception: Nome de tabela/coluna inválido: ") + C.Invalido);
    }
    EXPECT_EQ(Enviados, QStringList());
    EXPECT_EQ(Linhas(T(QStringLiteral("{s}L"))), 2);
    EXPECT_EQ(Linhas(T(QStringLiteral("{s}T"))), 1);

    // The trace sees what a good name sends.
    TCommandInsert Bom(T(QStringLiteral("{s}L")), {QStringLiteral("ID")}, Tipo());
    Bom.AddValues(QVariantList{3});
    Bom.ExecutarComTransacao();
    // The trace writes to the local list Enviados, while the connection lives on in the fixture,
    // so it is removed before the list goes out of scope.
    Conexao()->SetTrace({});
    // Finding this insert shows that the trace does record, which gives the empty list above its
    // meaning.
    EXPECT_EQ(Enviados.filter(QStringLiteral("values(3)")).size(), 1) << Enviados.join(u'\n').toStdString();
    EXPECT_EQ(Linhas(T(QStringLiteral("{s}L"))), 3);
}

// Bool() runs every test with false and with true, and NomeBanco turns these into the suffixes
// Firebird and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Bancos, nUtilCommandServidorTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
