// Bulk save of a client dataset into a table on embedded Firebird and PostgreSQL
// (scripts/test-env): insert, update and existence test, the transaction and its savepoints,
// the routes of failing records and the progress texts (the performance counter is injected).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

#include "core/nUtilMini/Modos.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB/GravarCDS.h"
#include "data/util/nUtilDB/Registros.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

using bancoteste::ErroDe;

// The three text builders are checked alone, without a database. Field order matters because the
// column list and the parameter list are built from the same names and must pair up one to one.
TEST(GravarCDSTextos, StatementsFollowTheFieldOrder) {
    const QStringList Campos = {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("VALOR")};
    EXPECT_EQ(nUtilDB::TextoInsertGravar(QStringLiteral("T"), Campos),
              QStringLiteral("insert into T (CODIGO,NOME,VALOR) values ( :CODIGO, :NOME, :VALOR)"));
    // The key is cut from the column list with mid(1), so CODIGO appears only in the condition and
    // an update never rewrites the key it searches by.
    EXPECT_EQ(nUtilDB::TextoUpdateGravar(QStringLiteral("T"), Campos.mid(1), {QStringLiteral("CODIGO")}),
              QStringLiteral("update T set NOME = :NOME,VALOR = :VALOR where CODIGO = :CODIGO"));
    EXPECT_EQ(nUtilDB::TextoTesteGravar(QStringLiteral("T"), {QStringLiteral("CODIGO")}),
              QStringLiteral("select 1 testevazio from T where CODIGO = :CODIGO"));
    // Several keys are joined with "and" in the order given, each with a parameter named after its
    // column.
    EXPECT_EQ(nUtilDB::TextoTesteGravar(QStringLiteral("T"), {QStringLiteral("CODIGOEMPRESA"), QStringLiteral("CODIGO")}),
              QStringLiteral("select 1 testevazio from T where CODIGOEMPRESA = :CODIGOEMPRESA and CODIGO = :CODIGO"));
    // With no column left to set there is no valid update, so the builder answers with an empty
    // text. A source made only of key fields leads to this case.
    EXPECT_EQ(nUtilDB::TextoUpdateGravar(QStringLiteral("T"), {}, {QStringLiteral("CODIGO")}), QString());
}

// The progress calls as texts; each bar call moves the injected clock by Passo microseconds.
class TProgressoRoteiro : public InFraProgresso {
public:
    // Relogio is kept by reference and is the same variable the injected counter source reads, so
    // it must outlive this object. A larger Passo simulates slower records without any real
    // waiting.
    explicit TProgressoRoteiro(Int64& Relogio, Int64 Passo) : FRelogio(Relogio), FPasso(Passo) {}
    QStringList Chamadas;
    void IniciarTempoPostingData() override {}
    void SetarEventoIdHTTP(TObject*) override {}
    void IncProgressoTotal(Integer) override {}
    void IncProgressoTotal(const QString&, Integer) override {}
    // The call is noted first and the clock moved afterwards, so the time a record costs is seen
    // only when the next record is handled. The rates expected in the progress test depend on this
    // order.
    void IncProgressoParcial(Integer) override {
        Chamadas << QStringLiteral("+");
        FRelogio += FPasso;
    }
    void IncProgressoParcial(const QString& T, Integer) override {
        Chamadas << QStringLiteral("+ ") + T;
        FRelogio += FPasso;
    }
    // Notes the record count of the dataset as well as the text, which shows that the bar is sized
    // by the whole source even when a run starts at a later record. The clock stands still here.
    void ConfigurarProgressoParcial(TDataSet* D, const QString& T) override {
        Chamadas << QStringLiteral("config %1 %2").arg(T).arg(D->RecordCount());
    }
    // Positioning the bar costs a step of the clock too, so calls made before the first record
    // already count as elapsed time.
    void SetProgressoParcial(Integer V) override {
        Chamadas << QStringLiteral("pos %1").arg(V);
        FRelogio += FPasso;
    }
    void SetTextoParcial(const QString& T) override { Chamadas << T; }

private:
    Int64& FRelogio;
    Int64 FPasso;
};

// The parameter selects the database: true is PostgreSQL, false is embedded Firebird. googletest
// builds a new fixture object for each test and parameter, so Banco is set up again each time and
// no test depends on rows left by another.
class GravarCDSTest : public ::testing::TestWithParam<bool> {
protected:
    // Starting rows that the tests count on: T holds codes 1 to 3 with SEQ 501 to 503, so codes
    // from 4 up are free. SEMPK has no primary key, so the database itself would accept a
    // duplicate ID there. Changing these rows changes the expected counts in nearly all the tests
    // below.
    static QStringList Comandos(bool PostgreSQL) {
        // The two databases name their long text type differently; the rest of the commands is
        // common to both.
        const QString Texto = PostgreSQL ? QStringLiteral("text") : QStringLiteral("blob sub_type text");
        return {QStringLiteral("create table {s}T (CODIGO integer not null, NOME varchar(20), "
                               "VALOR integer, SEQ integer, constraint PK_T primary key (CODIGO))"),
                QStringLiteral("insert into {s}T values (1, 'a', 10, 501)"),
                QStringLiteral("insert into {s}T values (2, 'b', 20, 502)"),
                QStringLiteral("insert into {s}T values (3, 'c', 30, 503)"),
                QStringLiteral("create table {s}E (CODIGOEMPRESA integer not null, CODIGO integer not null, "
                               "EMPRESA varchar(10), primary key (CODIGOEMPRESA, CODIGO))"),
                QStringLiteral("insert into {s}E values (1, 1, 'velha')"),
                QStringLiteral("create table {s}TX (CODIGO integer not null primary key, TEXTO %1)").arg(Texto),
                QStringLiteral("create table {s}SEMPK (ID integer, NOME varchar(10))"),
                QStringLiteral("insert into {s}SEMPK values (1, 'um')")};
    }
    void TearDown() override {
        // The progress test installs a source that refers to a local variable of its body. It has
        // to be removed here, before later code reads the counter through a dead reference.
        rtl::SetPerformanceCounterSource({});
        // The current connection kind is kept outside the fixture. Resetting it stops a test for
        // one database from starting with the kind left by the other.
        nTipos::ResetTipoConAtual();
    }

    // Full name of table T as handed to GravarCDS. Linhas and Contar receive texts that still hold
    // the {s} mark.
    QString T() const { return Banco.Texto(QStringLiteral("{s}T")); }

    // CODIGO, NOME ("n" + code), VALOR (code * 100), EXTRA (Tag 1, in no table) and, with Seq,
    // SEQ as an automatic field; one record per code.
    static void Origem(TnClientDataSet& D, const QList<int>& Codigos, bool Seq = false) {
        D.SetName(QStringLiteral("cdsOrigem"));
        D.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        // The field allows 40 characters while the column is varchar(20). A name of 30 therefore
        // fits in the dataset and fails only in the database, which is how the error tests produce
        // a failure that is no key violation.
        D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 40);
        D.FieldDefs()->Add(QStringLiteral("VALOR"), ftInteger);
        D.FieldDefs()->Add(QStringLiteral("EXTRA"), ftInteger);
        if (Seq) {
            D.FieldDefs()->Add(QStringLiteral("SEQ"), ftInteger);
        }
        D.CreateDataSet();
        // The Tag can be set only after CreateDataSet, when the field objects exist. A Tag other
        // than 0 keeps the field out of the statements; without it the insert would name a column
        // EXTRA that the table lacks.
        D.FieldByName(QStringLiteral("EXTRA"))->SetTag(1);
        if (Seq) {
            // Marks SEQ as a field whose value comes from the provider function given to
            // GravarCDS; the loop below leaves it null.
            nUtilDB::Definicao(D.FieldByName(QStringLiteral("SEQ")))->SetAutoIncrementar(true);
        }
        for (int C : Codigos) {
            D.Append();
            D.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(C);
            D.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("n%1").arg(C));
            D.FieldByName(QStringLiteral("VALOR"))->SetAsInteger(C * 100);
            // The negative code makes a copied EXTRA easy to tell from the other values, as in the
            // check of the error dataset, where record 7 must carry -7.
            D.FieldByName(QStringLiteral("EXTRA"))->SetAsInteger(-C);
            D.Post();
        }
    }
    // Both ends are included: Intervalo(4, 6) gives 4, 5, 6. If De is greater than Ate the list is
    // empty.
    static QList<int> Intervalo(int De, int Ate) {
        QList<int> R;
        for (int I = De; I <= Ate; ++I) {
            R << I;
        }
        return R;
    }

    // The rows of a select read from a connection of its own, values joined with "|".
    QStringList Linhas(const QString& Select) const {
        // A separate connection sees only committed rows, so a comparison made through it also
        // proves that GravarCDS finished its transaction.
        TFDConnection C;
        Banco.Configurar(C);
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(Banco.Texto(Select));
        Q.Open();
        QStringList R;
        for (; !Q.Eof(); Q.Next()) {
            QStringList Valores;
            for (Integer I = 0; I < Q.FieldCount(); ++I) {
                TField* F = Q.Fields()->Fields(I);
                // A null is written as the word "null", so it can be told from an empty text in
                // the expected lines.
                Valores << (F->IsNull() ? QStringLiteral("null") : F->AsString());
            }
            R << Valores.join(u'|');
        }
        return R;
    }

    // Built from the test parameter while the fixture is constructed, which works because GetParam
    // is available by then and Comandos is static and needs no other member.
    moduloteste::TBancoModulo Banco{GetParam(), Comandos(GetParam())};
};

TEST_P(GravarCDSTest, InsertsMissingAndUpdatesExistingRecords) {
    TnClientDataSet Origem;
    GravarCDSTest::Origem(Origem, Intervalo(1, 10), true);
    Integer Proximo = 900;
    // Adds one before handing out the value, so the first record that asks gets 901. Codes 4 to 10
    // are the seven inserts and take 901 to 907; had the three updates asked as well, code 4 would
    // have got 904.
    const auto Seq = [&](QVariant& V, TField*) { V = ++Proximo; };
    // After the keys, the sixth argument turns on removal from the source and the seventh the
    // transaction. From the ninth on come progress, error list, statement connection, error
    // dataset, start record, field filter and value provider. The result counts updates and
    // inserts together: 3 + 7 = 10.
    EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, true, QStringLiteral("CODIGO"), true, false, true, true, nullptr,
                                 nullptr, nullptr, nullptr, 0, {}, Seq),
              10);
    // Updated rows keep their SEQ; inserted ones take the provider's values. EXTRA is in no statement.
    const QStringList Esperado = {QStringLiteral("1|n1|100|501"), QStringLiteral("2|n2|200|502"),
                                  QStringLiteral("3|n3|300|503"), QStringLiteral("4|n4|400|901"),
                                  QStringLiteral("10|n10|1000|907")};
    const QStringList Lidas = Linhas(QStringLiteral("select * from {s}T order by CODIGO"));
    ASSERT_EQ(Lidas.size(), 10);
    EXPECT_EQ((QStringList{Lidas[0], Lidas[1], Lidas[2], Lidas[3], Lidas[9]}), Esperado);
    EXPECT_EQ(Origem.RecordCount(), 10);

    // Start record 5: only 5..10 (here all updates).
    TnClientDataSet Parte;
    GravarCDSTest::Origem(Parte, Intervalo(1, 10));
    Parte.First();
    Parte.Edit();
    // Record 1 lies before the start record. Its changed name acts as a marker: if it were saved,
    // the table would show "antes" instead of "n1".
    Parte.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("antes"));
    Parte.Post();
    Parte.SetRecNo(5);
    Parte.Edit();
    Parte.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("depois"));
    Parte.Post();
    // Records 5 to 10 are saved, both ends included, which gives 6.
    EXPECT_EQ(nUtilDB::GravarCDS(T(), &Parte, true, QStringLiteral("CODIGO"), true, false, false, true, nullptr,
                                 nullptr, nullptr, nullptr, 5),
              6);
    EXPECT_EQ(Linhas(QStringLiteral("select NOME from {s}T where CODIGO in (1, 5) order by CODIGO")),
              (QStringList{QStringLiteral("n1"), QStringLiteral("depois")}));
}

TEST_P(GravarCDSTest, KeyNamesAreWholeWordsAndTheFilterDropsFieldsPerStatement) {
    // EMPRESA is no key although "CODIGOEMPRESA" holds it: it is updated.
    TnClientDataSet E;
    E.FieldDefs()->Add(QStringLiteral("CODIGOEMPRESA"), ftInteger);
    E.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    E.FieldDefs()->Add(QStringLiteral("EMPRESA"), ftString, 10);
    E.CreateDataSet();
    E.AppendRecord({1, 1, QStringLiteral("nova")});
    E.AppendRecord({1, 2, QStringLiteral("outra")});
    // The key list is matched without regard to case and with blanks after the comma. Were EMPRESA
    // taken as a key, the search for "nova" would find no row and the insert of (1, 1) would break
    // the primary key.
    EXPECT_EQ(nUtilDB::GravarCDS(Banco.Texto(QStringLiteral("{s}E")), &E, true, QStringLiteral("codigoempresa, CODIGO"),
                                 true, false, false, true),
              2);
    EXPECT_EQ(Linhas(QStringLiteral("select EMPRESA from {s}E order by CODIGO")),
              (QStringList{QStringLiteral("nova"), QStringLiteral("outra")}));

    // VALOR left out of the insert, NOME out of the update.
    TnClientDataSet Origem;
    GravarCDSTest::Origem(Origem, {2, 4});
    // The filter is asked separately for each kind of statement, with Insert telling which one;
    // returning false drops the field from that statement only.
    const auto Filtro = [](TField* F, bool Insert) {
        return F->FieldName() != (Insert ? QStringLiteral("VALOR") : QStringLiteral("NOME"));
    };
    EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, true, QStringLiteral("CODIGO"), true, false, false, true, nullptr,
                                 nullptr, nullptr, nullptr, 0, Filtro),
              2);
    // Code 2 exists, so it is updated: VALOR becomes 200 and NOME keeps "b". Code 4 is new, so it
    // is inserted with its name, and VALOR, missing from the insert, stays null.
    EXPECT_EQ(Linhas(QStringLiteral("select CODIGO, NOME, VALOR from {s}T where CODIGO in (2, 4) order by CODIGO")),
              (QStringList{QStringLiteral("2|b|200"), QStringLiteral("4|n4|null")}));
}

TEST_P(GravarCDSTest, KeyOnlySourcesSkipOrRemoveExistingRecords) {
    // Every field a key: no update statement; existing records skipped, or removed with removal.
    const auto Codigos = [](TnClientDataSet& D, const QList<int>& Valores) {
        D.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        D.CreateDataSet();
        for (int V : Valores) {
            D.AppendRecord({V});
        }
    };
    TnClientDataSet Origem;
    Codigos(Origem, Intervalo(1, 5));
    // Codes 1 to 3 exist and are skipped without being counted, so only the inserts of 4 and 5
    // make up the result.
    EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, true, QStringLiteral("codigo"), true, false, true, true), 2);
    EXPECT_EQ(Origem.RecordCount(), 5);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}T")), 5);

    TnClientDataSet Removidos;
    Codigos(Removidos, Intervalo(1, 8));
    // Only 6, 7 and 8 are inserted and counted, but the five existing records leave the source
    // too. With removal on, the result can therefore be smaller than the number of records
    // removed.
    EXPECT_EQ(nUtilDB::GravarCDS(T(), &Removidos, true, QStringLiteral("CODIGO"), true, true, true, true), 3);
    EXPECT_EQ(Removidos.RecordCount(), 0);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}T")), 8);

    // No keys, every insert succeeding: the result is the record count, the source ends empty.
    TnClientDataSet Novos;
    GravarCDSTest::Origem(Novos, Intervalo(11, 14));
    EXPECT_EQ(nUtilDB::GravarCDS(T(), &Novos, false, QString(), true, true, false, false), 4);
    EXPECT_EQ(Novos.RecordCount(), 0);
}

TEST_P(GravarCDSTest, NamesAndKeysAreCheckedBeforeAnythingIsSent) {
    TnSQLConnection* C = Banco.DM->nSQLConnection;
    // The connection is opened before the trace is set, so statements sent while connecting cannot
    // enter the list that must stay empty.
    C->Open();
    QStringList Enviados;
    C->SetTrace([&](const TFDTraceInfo& Info) {
        if (Info.Kind == TFDTraceKind::Execute || Info.Kind == TFDTraceKind::Open) {
            Enviados << Info.Text;
        }
    });
    TnClientDataSet Sem;
    Sem.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Sem.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    Sem.CreateDataSet();
    Sem.AppendRecord({1, QStringLiteral("novo")});
    const QString SemPK = Banco.Texto(QStringLiteral("{s}SEMPK"));
    // A table name carrying a second statement. Names cannot travel as parameters, so they have to
    // be checked before they become part of the SQL text.
    const QString Injecao = SemPK + QStringLiteral(" (ID) values (9); delete from ") + SemPK + QStringLiteral("; --");
    const struct {
        QString Tabela;
        QString Chaves;
        QString Erro;
    } Casos[] = {
        {Injecao, QStringLiteral("ID"), QStringLiteral("Exception: Nome de tabela inválido: ") + Injecao},
        {QString(300, u'T'), QString(), QStringLiteral("Exception: Nome de tabela inválido: ") + QString(300, u'T')},
        {SemPK, QStringLiteral("IDX"), QStringLiteral("Exception: Campo chave não encontrado: IDX")},
        {SemPK, QStringLiteral("ID, nomex"), QStringLiteral("Exception: Campo chave não encontrado: nomex")},
    };
    for (const auto& Caso : Casos) {
        // Each case runs with and without a transaction, because the check must come before the
        // transaction starts; otherwise a refused call could leave one open.
        for (const bool Transacao : {false, true}) {
            EXPECT_EQ(ErroDe([&] {
                          nUtilDB::GravarCDS(Caso.Tabela, &Sem, true, Caso.Chaves, true, false, Transacao, true);
                      }),
                      Caso.Erro);
        }
    }
    // A key with a Tag other than 0 takes no part: the condition would lose it.
    Sem.FieldByName(QStringLiteral("ID"))->SetTag(1);
    EXPECT_EQ(ErroDe([&] { nUtilDB::GravarCDS(SemPK, &Sem, true, QStringLiteral("ID"), true, false, false, true); }),
              QStringLiteral("Exception: Campo chave não encontrado: ID"));
    // The Tag goes back to 0 because the same dataset serves the valid run at the end of the test,
    // where ID has to be accepted as key.
    Sem.FieldByName(QStringLiteral("ID"))->SetTag(0);

    // A field name that is no column name.
    TnClientDataSet Ruim;
    // ID is a valid column, so the refusal must come from the second field: every field name that
    // enters the statement is checked, not just the first.
    Ruim.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
    Ruim.FieldDefs()->Add(QStringLiteral("NOME) values (1, 'x'); delete from ") + SemPK + QStringLiteral("; --"),
                          ftString, 10);
    Ruim.CreateDataSet();
    Ruim.AppendRecord({5, QStringLiteral("z")});
    EXPECT_EQ(ErroDe([&] { nUtilDB::GravarCDS(SemPK, &Ruim, false, QString(), true, false, false, false); }),
              QStringLiteral("Exception: Nome de coluna inválido: NOME) values (1, 'x'); delete from ") + SemPK +
                  QStringLiteral("; --"));
    // Ten refused calls lie behind this point, eight from the table of cases and two single ones,
    // and none has executed or opened a statement.
    EXPECT_EQ(Enviados, QStringList());
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);

    // The right key updates the row instead of adding a second one.
    EXPECT_EQ(nUtilDB::GravarCDS(SemPK, &Sem, true, QStringLiteral("id"), true, false, true, true), 1);
    C->SetTrace({});
    // The valid run must have filled the list. This shows that the trace was working and that the
    // empty list above was no accident.
    EXPECT_FALSE(Enviados.isEmpty());
    EXPECT_EQ(Linhas(QStringLiteral("select ID, NOME from {s}SEMPK")), QStringList{QStringLiteral("1|novo")});
}

TEST_P(GravarCDSTest, WithoutKeysEveryRecordIsInsertedAndTheFirstDuplicateRollsBackTheRun) {
    TnClientDataSet Origem;
    // Codes 4, 5 and 6 go in before code 1 collides with an existing row. The order matters: there
    // must be finished inserts for the rollback to undo.
    GravarCDSTest::Origem(Origem, {4, 5, 6, 1, 7});
    const QString Erro = ErroDe([&] {
        nUtilDB::GravarCDS(T(), &Origem, true, QString(), true, false, true, true);
    });
    EXPECT_NE(Erro, QStringLiteral("<none>"));
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}T")), 3);
    // Both the transaction counter of the module and the state of the connection are checked, as a
    // run that fails must leave neither behind.
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
    EXPECT_FALSE(Banco.DM->nSQLConnection->InTransaction());
}

TEST_P(GravarCDSTest, AnotherStatementConnectionCarriesTheTransaction) {
    Banco.DM->nSQLConnection->Open();  // the program's kind, by which errors are classified
    TnSQLConnection Outra;
    Banco.Configurar(Outra);
    TnClientDataSet Origem;
    GravarCDSTest::Origem(Origem, {4, 5, 1});
    // No error list is given, so the duplicate code 1 ends the run and the inserts of 4 and 5 are
    // undone on Outra, the connection that carried them.
    EXPECT_NE(ErroDe([&] {
                  nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, false, true, false, nullptr, nullptr,
                                     &Outra);
              }),
              QStringLiteral("<none>"));
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}T")), 3);
    EXPECT_FALSE(Outra.InTransaction());

    // With an error list the other rows are committed on that connection (savepoints on PostgreSQL).
    QStringList Comandos;
    Outra.SetTrace([&](const TFDTraceInfo& I) {
        if (I.Kind == TFDTraceKind::Execute && I.Text.contains(QStringLiteral("pontosalvo"))) {
            Comandos << QString(I.Text).remove(QStringLiteral("/**/ "));  // the logged statement's mark
        }
    });
    TStringList Erros;
    Origem.First();
    // The error list changes the outcome for the same records: 4 and 5 are kept, only code 1 is
    // lost, and T grows from 3 rows to 5.
    EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, false, true, false, nullptr, &Erros, &Outra), 2);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}T")), 5);
    EXPECT_EQ(Erros.Count(), 0) << Erros.Text().toStdString();  // a key violation adds nothing
    if (GetParam()) {
        // One savepoint per record: released after a successful insert, rolled back to after the
        // failing one. PostgreSQL refuses further statements in a transaction after an error until
        // such a rollback, so without it the commit would lose 4 and 5.
        EXPECT_EQ(Comandos, (QStringList{QStringLiteral("SAVEPOINT pontosalvo;"), QStringLiteral("RELEASE pontosalvo;"),
                                         QStringLiteral("SAVEPOINT pontosalvo;"), QStringLiteral("RELEASE pontosalvo;"),
                                         QStringLiteral("SAVEPOINT pontosalvo;"),
                                         QStringLiteral("ROLLBACK TO pontosalvo;")}));
    } else {
        EXPECT_TRUE(Comandos.isEmpty());
    }
}

TEST_P(GravarCDSTest, FailedRecordAfterADuplicateInTheModuleTransactionIsRolledBackToItsSavepoint) {
    TnClientDataSet Origem;
    // The duplicate is the fourth of six, so 7 and 8 must still be inserted after it. That works
    // on PostgreSQL only if the failed statement was undone to its savepoint first.
    GravarCDSTest::Origem(Origem, {4, 5, 6, 1, 7, 8});
    QStringList Comandos;
    Banco.DM->nSQLConnection->Open();
    Banco.DM->nSQLConnection->SetTrace([&](const TFDTraceInfo& I) {
        if (I.Kind == TFDTraceKind::Execute && I.Text.contains(QStringLiteral("pontosalvo"))) {
            Comandos << QString(I.Text).remove(QStringLiteral("/**/ "));  // the logged statement's mark
        }
    });
    TStringList Erros;
    EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, false, true, false, nullptr, &Erros), 5);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}T")), 8);
    // On PostgreSQL six records give six savepoints and one rollback; on Firebird the run uses
    // none.
    EXPECT_EQ(Comandos.count(QStringLiteral("ROLLBACK TO pontosalvo;")), GetParam() ? 1 : 0);
    EXPECT_EQ(Comandos.count(QStringLiteral("SAVEPOINT pontosalvo;")), GetParam() ? 6 : 0);
}

TEST_P(GravarCDSTest, FailingRecordsGoToTheErrorDatasetTheListOrTheLog) {
    // Record 4 of 10 has a name too long for the column: no key violation.
    const auto Fonte = [](TnClientDataSet& D, int De) {
        GravarCDSTest::Origem(D, Intervalo(De, De + 9));
        D.SetRecNo(4);
        D.Edit();
        D.FieldByName(QStringLiteral("NOME"))->SetAsString(QString(30, u'x'));
        D.Post();
    };
    const QString Log = nUtilMini::PegarDirTemp();
    ASSERT_TRUE(QDir().mkpath(Log));

    // Error dataset: the record copied (EXTRA too), a thread-log line.
    {
        TnClientDataSet Origem, Falhas;
        Fonte(Origem, 4);
        EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, false, true, false, nullptr, nullptr,
                                     nullptr, &Falhas),
                  9);
        ASSERT_EQ(Falhas.RecordCount(), 1);
        EXPECT_EQ(Falhas.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 7);
        EXPECT_EQ(Falhas.FieldByName(QStringLiteral("EXTRA"))->AsInteger(), -7);
        EXPECT_FALSE(Falhas.FieldByName(QStringLiteral("CODIGO"))->Required());
        const QStringList Arquivos =
            QDir(Log).entryList({QStringLiteral("*") + T() + QStringLiteral("ThID*.wog")}, QDir::Files);
        ASSERT_EQ(Arquivos.size(), 1);
        QFile F(Log + Arquivos[0]);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        const QString Texto = QString::fromLatin1(F.readAll());
        // The log line holds the kind of statement and the values of the record in field order,
        // which lets the lost record be rebuilt from the log.
        EXPECT_TRUE(Texto.contains(QStringLiteral(" no GravarCDS(") + T() + QStringLiteral("...) insert 7|") +
                                   QString(30, u'x') + QStringLiteral("|700")))
            << Texto.toStdString();
        F.close();
    }
    // Error list: the line names the dataset, the record and the second field.
    {
        TnClientDataSet Origem;
        Fonte(Origem, 24);
        TStringList Erros;
        EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, false, false, false, nullptr, &Erros), 9);
        ASSERT_EQ(Erros.Count(), 1);
        EXPECT_TRUE(Erros.Strings(0).endsWith(QStringLiteral("| CDS: cdsOrigem| Registro 4/10| Chave: ") +
                                              QString(30, u'x')))
            << Erros.Strings(0).toStdString();
    }
    // Removal: the log line, the failing record stays in the source; without any: the error.
    {
        TnClientDataSet Origem;
        Fonte(Origem, 44);
        // The nine saved records are removed from the source and only code 47, the fourth from 44,
        // is left, so what remains is exactly what still has to be saved.
        EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, true, false, false), 9);
        ASSERT_EQ(Origem.RecordCount(), 1);
        EXPECT_EQ(Origem.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 47);
        const QStringList Arquivos =
            QDir(Log).entryList({QStringLiteral("*") + T() + QStringLiteral("ThID*.wog")}, QDir::Files);
        // Still a single file, although a failure was already logged in the first block: the same
        // thread and table lead to the same log file.
        ASSERT_EQ(Arquivos.size(), 1);
        QFile F(Log + Arquivos[0]);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromLatin1(F.readAll()).contains(QStringLiteral("...) insert 47|")));
    }
    {
        TnClientDataSet Origem;
        Fonte(Origem, 64);
        // With no error dataset, no list and no removal, the failure reaches the caller and the
        // run stops there.
        EXPECT_NE(ErroDe([&] { nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, false, false, false); }),
                  QStringLiteral("<none>"));
        // The source stays on the failing record, 64 + 3 = 67, so the caller can tell which one it
        // was. Codes 64, 65 and 66 remain in the table because nothing rolls them back.
        EXPECT_EQ(Origem.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 67);
        EXPECT_EQ(Banco.Contar(QStringLiteral("{s}T where CODIGO >= 64")), 3);  // no transaction
    }
}

TEST_P(GravarCDSTest, KeyViolationsRetryWithTheProvidersNextValueAtMostAHundredTimes) {
    TnClientDataSet Origem;
    Origem.SetName(QStringLiteral("cdsOrigem"));
    Origem.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Origem.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    Origem.CreateDataSet();
    nUtilDB::Definicao(Origem.FieldByName(QStringLiteral("CODIGO")))->SetAutoIncrementar(true);
    // The null key of an automatic field makes GravarCDS ask the provider for the value.
    Origem.AppendRecord({rtl::Null(), QStringLiteral("novo")});

    Integer Chamadas = 0;
    Integer Proximo = 0;
    TStringList Erros;
    // The provider offers 1, 2 and 3, each a key violation that leads to another request, and then
    // 4, which is free. Retries that end well leave no line in the error list.
    EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, false, true, false, nullptr, &Erros, nullptr,
                                 nullptr, 0, {}, [&](QVariant& V, TField*) { ++Chamadas; V = ++Proximo; }),
              1);
    EXPECT_EQ(Chamadas, 4);  // 1, 2 and 3 exist
    EXPECT_EQ(Linhas(QStringLiteral("select NOME from {s}T where CODIGO = 4")), QStringList{QStringLiteral("novo")});
    EXPECT_EQ(Erros.Count(), 0);

    Chamadas = 0;
    // This provider repeats the taken key 1, so no attempt can succeed. The limit ends the loop,
    // the result is 0 and, unlike a plain duplicate, the record is reported in the error list.
    EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, false, true, false, nullptr, &Erros, nullptr,
                                 nullptr, 0, {}, [&](QVariant& V, TField*) { ++Chamadas; V = 1; }),
              0);
    EXPECT_EQ(Chamadas, nUtilDB::MaxTentativasChave);
    ASSERT_EQ(Erros.Count(), 1);
    EXPECT_TRUE(Erros.Strings(0).endsWith(QStringLiteral("| CDS: cdsOrigem| Registro 1/1| Chave: novo")));
}

TEST_P(GravarCDSTest, UnusualTextsTravelAsParameters) {
    // Quotes, a line break, comment marks and a whole statement, followed by 10000 characters. Put
    // straight into the SQL text it would break the statement; as a parameter it must come back
    // unchanged.
    const QString Longo = QStringLiteral("it's \"quoted\"\r\n-- ; '); drop table T; --") + QString(10000, u'y');
    TnClientDataSet Origem;
    Origem.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    Origem.FieldDefs()->Add(QStringLiteral("TEXTO"), ftMemo);
    Origem.CreateDataSet();
    Origem.AppendRecord({1, Longo});
    EXPECT_EQ(nUtilDB::GravarCDS(Banco.Texto(QStringLiteral("{s}TX")), &Origem, true, QStringLiteral("CODIGO"), true,
                                 false, true, true),
              1);
    EXPECT_EQ(Linhas(QStringLiteral("select TEXTO from {s}TX")), QStringList{Longo});
    // Table T still exists with its three starting rows, so the statement inside the text was
    // stored and not run.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}T")), 3);
}

TEST_P(GravarCDSTest, ProgressShowsTheRateAtMostOnceASecond) {
    Int64 Relogio = 0;
    // The clock is never set back between the two blocks, so the rates can rest only on time
    // differences and not on absolute values.
    rtl::SetPerformanceCounterSource([&] { return Relogio; });
    {
        TnClientDataSet Origem;
        GravarCDSTest::Origem(Origem, Intervalo(4, 13));
        // The step stands for 1.1 s, just over the one second limit, so each record is due a text
        // of its own.
        TProgressoRoteiro Prog(Relogio, 1100 * 1000 * 1000LL);
        EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, false, false, false, &Prog, nullptr,
                                     nullptr, nullptr, 5),
                  6);
        // The count starts at the start record, 5. No record is finished at the first text, which
        // gives the rate 0,0.
        EXPECT_EQ(Prog.Chamadas.mid(0, 5),
                  (QStringList{QStringLiteral("Configurar..."), QStringLiteral("config Importando... 10"),
                               QStringLiteral("pos 0"), QStringLiteral("pos 5"),
                               QStringLiteral("+ Importando... 5 a 0,0 reg/seg")}));
        // One record passed in the 1.1 s since the previous text: 1 / 1.1 = 0.909, shown as 0,9.
        EXPECT_EQ(Prog.Chamadas.at(5), QStringLiteral("+ Importando... 6 a 0,9 reg/seg"));
        // Four calls set up the bar and the six records from 5 to 10 add one each.
        EXPECT_EQ(Prog.Chamadas.size(), 10);
    }
    {
        // 0.4 s a record: a text every third record, the bar moves on the others.
        TnClientDataSet Origem;
        GravarCDSTest::Origem(Origem, Intervalo(20, 26));
        TProgressoRoteiro Prog(Relogio, 400 * 1000 * 1000LL);
        EXPECT_EQ(nUtilDB::GravarCDS(T(), &Origem, false, QString(), true, false, false, false, &Prog), 7);
        // The first three calls are the setup; with no start record there is no second position
        // call. The fourth record finds 3 finished in 3 * 0.4 = 1.2 s, so 3 / 1.2 = 2.5 per
        // second, and the next text comes three records later.
        EXPECT_EQ(Prog.Chamadas.mid(3),
                  (QStringList{QStringLiteral("+"), QStringLiteral("+"), QStringLiteral("+"),
                               QStringLiteral("+ Importando... 3 a 2,5 reg/seg"), QStringLiteral("+"),
                               QStringLiteral("+"), QStringLiteral("+ Importando... 6 a 2,5 reg/seg")}));
    }
}

// Runs every TEST_P twice, for false and true, with the name of the database in the test name. The
// plain TEST of the statement texts runs once.
INSTANTIATE_TEST_SUITE_P(Bancos, GravarCDSTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
