// TnFDQuery and its companions on embedded Firebird (TARNEX_TEST_FB_DIR of scripts/test-env; the
// tests fail without it), and without a database where none is needed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "data/connection/nFDQuery_U.h"
#include "data/connection/nFieldMapper_U.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "tests/data/BancosTeste.h"

// Field maps as callers declare them: published field properties, one inherited.
class TCamposBase : public TObject {
    TARNEX_CLASS(TCamposBase, TObject)
public:
    TField* CODIGO = nullptr;
};
// Derives from the base map so that CODIGO has to be found among the inherited published
// properties.
class TCamposCliente : public TCamposBase {
    TARNEX_CLASS(TCamposCliente, TCamposBase)
public:
    TField* NOME = nullptr;
    TField* AUSENTE = nullptr;
};
class TIndicesCliente : public TObject {
    TARNEX_CLASS(TIndicesCliente, TObject)
public:
    // The starting values tell the outcomes apart: -1 has to be replaced by a real position, while
    // 7 must still be there when no field of that name exists.
    Integer NOME = -1;
    Integer CODIGO = -1;
    Integer AUSENTE = 7;
};
TARNEX_IMPLEMENT_CLASS(TCamposBase) {
    // The names registered here are what the mapper matches against the dataset's fields. A member
    // that is left out of the registration stays invisible to it.
    P.Component("CODIGO", &TCamposBase::CODIGO);
}
TARNEX_IMPLEMENT_CLASS(TCamposCliente) {
    P.Component("NOME", &TCamposCliente::NOME);
    P.Component("AUSENTE", &TCamposCliente::AUSENTE);
}
TARNEX_IMPLEMENT_CLASS(TIndicesCliente) {
    P.Integer("NOME", &TIndicesCliente::NOME);
    P.Integer("CODIGO", &TIndicesCliente::CODIGO);
    P.Integer("AUSENTE", &TIndicesCliente::AUSENTE);
}

namespace {

using bancoteste::ErroDe;
using testutil::RequireEnv;

// An owner that asks its queries to leave the fixed blocking filter out.
class TModuloSemFixa : public TComponent, public IIgnoraFixaBloqueio {
public:
    bool Ignora = true;
    bool IgnoraFixaBloqueio() const override { return Ignora; }
};

// Connection type, SQL hook and blocking flag are shared by the whole process. They are reset
// around each test so that one test's settings do not alter the SQL prepared in the next.
class nFDQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        nTipos::ResetTipoConAtual();
        nUtil::ReiniciarConverterSQL();
    }
    void TearDown() override {
        nUtil::ReiniciarConverterSQL();
        nUtil::UsaFixaBloqueio = true;
        nTipos::ResetTipoConAtual();
        // By now the connections declared in the test body have been destroyed, so the database
        // files are no longer held open by them.
        for (const QString& Arquivo : Arquivos) {
            QFile::remove(Arquivo);
        }
    }
    // A new embedded Firebird file with t (a, b, c integers) holding (1, 10, 100) and (2, 20, 200).
    QString Banco(const QStringList& Extras = {}) {
        // The process id keeps parallel runs apart and the sequence separates databases within one
        // run.
        const QString Caminho =
            RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/query_%1_%2.fdb").arg(getpid()).arg(++Sequencia);
        // Noted before the file is created, so that TearDown also removes one whose creation
        // failed halfway.
        Arquivos << Caminho;
        QStringList Comandos = {QStringLiteral("create table t (a integer, b integer, c integer)"),
                                QStringLiteral("insert into t values (1, 10, 100)"),
                                QStringLiteral("insert into t values (2, 20, 200)")};
        // The extra commands run after the table exists and is filled, so they may refer to t.
        bancoteste::CriarFirebirdEmbutido(Caminho, Comandos + Extras);
        return Caminho;
    }
    QStringList Arquivos;
    // Static because the framework builds a new fixture for each test; a plain member would begin
    // at 0 again and repeat the file names.
    static inline int Sequencia = 0;
};

// --- SQL preparation ----------------------------------------------------------------------------------

TEST_F(nFDQueryTest, EachNewTextIsPreparedOnceAndNeverOnOpenOrExecution) {
    const QString Caminho = Banco();
    int Preparacoes = 0;
    const TDataSet* Visto = nullptr;
    // The hook refers to locals of this test and must not outlive it. The text it appends also
    // marks each pass: preparing a text twice would leave the marker twice.
    nUtil::GanchoConverterSQL.Definir([&](TDataSet* D, QString& S) {
        ++Preparacoes;
        Visto = D;
        S += QStringLiteral(" /*h*/");
    });
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Caminho);
    TnFDQuery Q;
    Q.SetSQLConnection(&C);
    int Avisos = 0;
    // The user's handler runs beside the query's own preparation and does not replace it, so both
    // counters rise for one new text.
    Q.OnCommandChanged = [&](TObject* Sender) {
        ++Avisos;
        EXPECT_EQ(Sender, &Q);
    };

    Q.SetCommandText(QStringLiteral("  select * from t\r\n"));
    EXPECT_EQ(Preparacoes, 1);
    EXPECT_EQ(Visto, &Q);
    EXPECT_EQ(Avisos, 1);
    // The outer blanks and the line end are removed before the hook adds its marker; otherwise the
    // CRLF would stand in front of it.
    EXPECT_EQ(Q.CommandText(), QStringLiteral("select * from t /*h*/"));
    Q.Open();
    EXPECT_EQ(Q.RecordCount(), 2);
    Q.Close();
    Q.Open();
    EXPECT_EQ(Preparacoes, 1);

    Q.SetCommandText(QStringLiteral("update t set b = b"));
    // The result is the number of rows touched, here both rows of t. The second run repeats the
    // stored text without a further preparation.
    EXPECT_EQ(Q.ExecSQL(), 2);
    EXPECT_EQ(Q.ExecSQL(), 2);
    EXPECT_EQ(Preparacoes, 2);
    EXPECT_EQ(Avisos, 2);

    // An empty text reaches only the user's handler.
    Q.SetCommandText(QString());
    EXPECT_EQ(Preparacoes, 2);
    EXPECT_EQ(Avisos, 3);
}

// Quotes, comments, "::" and procedure bodies pass unchanged but for the dialect step.
TEST_F(nFDQueryTest, TextsPassUnchangedButForTheDialect) {
    const QString Textos[] = {
        QStringLiteral("select 'a  '' -- b', \"X\" from t /* c */ where d = :d -- e"),
        QStringLiteral("select a::text from t"),
        QStringLiteral("create procedure p as\r\ndeclare variable x integer;\r\nbegin\r\n  x = 1;\r\nend"),
    };
    TnFDQuery Q;
    for (const QString& Texto : Textos) {
        nTipos::SetTipoConAtual(TTipoCon::FireBird);
        Q.SetCommandText(Texto);
        EXPECT_EQ(Q.CommandText(), Texto);
        nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
        Q.SetCommandText(Texto);
        EXPECT_EQ(Q.CommandText(), QStringLiteral("/**/ ") + Texto);
    }
    // The type is still PostgreSQL after the loop, so this also shows that the parameter is found
    // in a text that received the prefix.
    Q.SetCommandText(QStringLiteral("select d from t where d = :d"));
    ASSERT_EQ(Q.Params()->Count(), 1);
    EXPECT_EQ(Q.Params()->Items(0)->Name(), QStringLiteral("d"));
}

TEST_F(nFDQueryTest, OwnerLeavesTheFixedBlockingOutForOneRewriteEvenWhenTheHookRaises) {
    QList<bool> Vistos;
    bool Falhar = false;
    nUtil::GanchoConverterSQL.Definir([&](TDataSet*, QString& S) {
        // Records the flag as the hook sees it during the rewrite. Looking after the call would
        // not do, as the flag has been restored by then.
        Vistos << nUtil::UsaFixaBloqueio.load();
        S += QStringLiteral(" x");
        // Raises after changing the text, so that the test can tell whether a half-done rewrite is
        // kept.
        if (Falhar) {
            throw Exception(QStringLiteral("recusado"));
        }
    });
    TModuloSemFixa Modulo;
    auto* Q = new TnFDQuery(&Modulo);
    // Has no owner to ask, so the flag must stay true for it even while Modulo wants it off.
    TnFDQuery Solta;

    Q->SetCommandText(QStringLiteral("select 1 from t"));
    Solta.SetCommandText(QStringLiteral("select 2 from t"));
    Modulo.Ignora = false;
    Q->SetCommandText(QStringLiteral("select 3 from t"));
    // False for the owned query, true for the one without an owner, and true for the owned query
    // once its owner no longer asks.
    EXPECT_EQ(Vistos, (QList<bool>{false, true, true}));
    EXPECT_TRUE(nUtil::UsaFixaBloqueio);

    Modulo.Ignora = true;
    Falhar = true;
    EXPECT_EQ(ErroDe([&] { Q->SetCommandText(QStringLiteral("select 4 from t")); }), QStringLiteral("Exception: recusado"));
    EXPECT_TRUE(nUtil::UsaFixaBloqueio);
    // The text assigned by the caller remains, without the " x" that the hook had added before
    // raising.
    EXPECT_EQ(Q->CommandText(), QStringLiteral("select 4 from t"));

    // The handler is attached again.
    Falhar = false;
    Q->SetCommandText(QStringLiteral("select 5 from t"));
    EXPECT_EQ(Q->CommandText(), QStringLiteral("select 5 from t x"));
    // Three earlier rewrites, the one that raised and this one. The last saw false because Modulo
    // asks for it again.
    EXPECT_EQ(Vistos.size(), 5);
    EXPECT_FALSE(Vistos.last());
    EXPECT_TRUE(nUtil::UsaFixaBloqueio);
}

// --- Default order --------------------------------------------------------------------------------------

TEST_F(nFDQueryTest, DefaultOrderComesFromTheOrderByAfterOpen) {
    const QString Caminho = Banco();
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Caminho);
    // The expected parts for one SQL text: the field names joined by ";", those among them that
    // sort downwards, and the combined form in which ":D" marks a descending field.
    struct Caso {
        const char* sql;
        const char* campos;
        const char* descendentes;
        const char* ordem;
    };
    // A name keeps the case used in the SQL, while a number takes the name of the field at that
    // position, counted from 1: "order by 2" gives "B". A table prefix is dropped, so "t.c"
    // becomes "c", and an "order by" inside a comment counts for nothing.
    const Caso Casos[] = {
        {"select * from t where (a = 1)order by b desc", "b", "b", "b:D"},
        {"select * from t order by 2", "B", "", "B"},
        {"select * from t", "", "", ""},
        {"select * from t /* order by a */", "", "", ""},
        {"select a, c from t order by t.c descending, A", "c;A", "c", "c:D;A"},
        {"select * from t where a in (select a from t) order by b, 1 desc", "b;A", "A", "b;A:D"},
    };
    for (const Caso& c : Casos) {
        TnFDQuery Q;
        Q.SetSQLConnection(&C);
        Q.SetCommandText(QString::fromLatin1(c.sql));
        // The query has to be open first, because a number in the "order by" can only be turned
        // into a name through the fields of the result.
        Q.Open();
        const TnOrdemSQL Ordem = nFDQuery_U::PegarIndicePeloOrderBy(Q.CommandText(), Q);
        EXPECT_EQ(Ordem.Campos, QLatin1String(c.campos)) << c.sql;
        EXPECT_EQ(Ordem.CamposDescendentes, QLatin1String(c.descendentes)) << c.sql;
        EXPECT_EQ(Q.PSGetDefaultOrder(), QLatin1String(c.ordem)) << c.sql;
        EXPECT_EQ(Q.PSGetKeyFields(), QString());
    }
    // A number beyond the three fields and definitions is skipped.
    TnFDQuery Q;
    Q.SetSQLConnection(&C);
    Q.SetCommandText(QStringLiteral("select * from t"));
    Q.Open();
    EXPECT_TRUE(nFDQuery_U::PegarIndicePeloOrderBy(QStringLiteral("select * from t order by 9"), Q).Vazia());
    // Skipping the 9 does not end the search: the 3 after it still gives the third field, "C".
    EXPECT_EQ(nFDQuery_U::PegarIndicePeloOrderBy(QStringLiteral("select * from t order by 9, 3"), Q).Campos,
              QStringLiteral("C"));
}

// --- Preparing, procedures, refresh ---------------------------------------------------------------------

TEST_F(nFDQueryTest, PreparingWithAnUntypedParameterWaitsForTheOpen) {
    const QString Caminho = Banco();
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Caminho);
    TnFDQuery Q;
    Q.SetSQLConnection(&C);
    Q.SetCommandText(QStringLiteral("select b from t where a = :a"));
    // The parameter has no type yet, so the query cannot be prepared. The request is accepted
    // without an error, and Prepared stays false until a value brings the type.
    EXPECT_NO_THROW(Q.SetPrepared(true));
    EXPECT_FALSE(Q.Prepared());
    Q.ParamByName(QStringLiteral("a"))->SetAsInteger(2);
    Q.Open();
    EXPECT_TRUE(Q.Prepared());
    EXPECT_EQ(Q.Fields()->Fields(0)->AsInteger(), 20);
    Q.SetPrepared(false);
    EXPECT_FALSE(Q.Prepared());
    // The parameter still has its type from the earlier value, so the same call that waited before
    // now prepares at once.
    Q.SetPrepared(true);
    EXPECT_TRUE(Q.Prepared());
}

TEST_F(nFDQueryTest, StoredProcedureCountsAsThePlatformAndChecksItsConnectionClass) {
    // Each run doubles b, and the test runs the procedure twice, once through the platform's class
    // and once through TnFDStoredProc. The 10 of the first row becomes 20 and then 40.
    const QString Caminho = Banco({QStringLiteral("create procedure dobrar as begin update t set b = b * 2; end")});
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Caminho);
    TFDConnection Nua;
    bancoteste::ConfigurarFirebird(Nua, Caminho);

    TFDStoredProc Plataforma;
    Plataforma.SetConnection(&Nua);
    // Firebird stores a name created without quotes in upper case, hence DOBRAR.
    Plataforma.SetStoredProcName(QStringLiteral("DOBRAR"));
    // The count is taken from the platform's own class instead of being written down, since the
    // two only have to agree.
    const Int64 Esperado = Plataforma.ExecProc();
    TnFDStoredProc P;
    EXPECT_EQ(P.SQLConnection(), nullptr);
    P.SetSQLConnection(&C);
    P.SetStoredProcName(QStringLiteral("DOBRAR"));
    EXPECT_EQ(P.ExecProc(), Esperado);
    EXPECT_EQ(P.SQLConnection(), &C);
    TnFDQuery Q;
    Q.SetSQLConnection(&C);
    Q.SetCommandText(QStringLiteral("select b from t order by a"));
    Q.Open();
    EXPECT_EQ(Q.Fields()->Fields(0)->AsInteger(), 40);

    TnSQLStoredProc Outra;
    Outra.SetConnection(&Nua);
    // With a connection of the platform's class the stored procedure raises, while the query below
    // answers null for the same situation. Callers cannot treat the two alike.
    EXPECT_THROW(Outra.SQLConnection(), EInvalidCast);
    TnFDQuery QNua;
    QNua.SetConnection(&Nua);
    EXPECT_EQ(QNua.SQLConnection(), nullptr);
}

TEST_F(nFDQueryTest, ForwardOnlyRefreshClosesAndOpens) {
    const QString Caminho = Banco();
    // The second connection adds a row from outside the query, so that the row can only appear if
    // the refresh really runs the statement again.
    TnSQLConnection C, Outra;
    bancoteste::ConfigurarFirebird(C, Caminho);
    bancoteste::ConfigurarFirebird(Outra, Caminho);
    TnFDQuery Q;
    Q.SetSQLConnection(&C);
    Q.FetchOptions()->SetUnidirectional(true);
    Q.SetCommandText(QStringLiteral("select a from t order by a"));
    int Aberturas = 0;
    Q.AfterOpen = [&](TDataSet*) { ++Aberturas; };
    Q.Open();
    // Leaves the first row. The list gathered below begins with 1 again only if the refresh
    // returned to the start.
    Q.Next();
    Outra.ExecSQL(QStringLiteral("insert into t values (3, 30, 300)"));
    Q.Refresh();
    // One opening by the test and one by the refresh. A forward-only cursor cannot go back to read
    // its rows again.
    EXPECT_EQ(Aberturas, 2);
    QList<Integer> Valores;
    for (; !Q.Eof(); Q.Next()) {
        Valores << Q.Fields()->Fields(0)->AsInteger();
    }
    EXPECT_EQ(Valores, (QList<Integer>{1, 2, 3}));
}

// --- Companions -------------------------------------------------------------------------------------------

TEST_F(nFDQueryTest, TransactionIsRegisteredWithTheMemoryCheckWhileItLives) {
    // The name of the report contains the date and time, so the clock is fixed to make the path
    // below predictable.
    rtl::SetClock([] { return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 59)); });
    // The check is switched on by this file beside the program, which here holds the class name to
    // be watched.
    const QString Lista = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("Check.memory");
    {
        QFile Arquivo(Lista);
        ASSERT_TRUE(Arquivo.open(QIODevice::WriteOnly));
        Arquivo.write("TnFDTransaction\r\n");
    }
    // The configuration is read anew after the file is written, so that values held from before do
    // not hide it.
    nUtilConfig::ReiniciarConfig();
    ASSERT_TRUE(nUtilConfig::nConfig().CheckMemory());
    TComponent Dono;
    Dono.SetName(QStringLiteral("Modulo"));
    auto* Viva = new TnFDTransaction(&Dono);
    Viva->SetName(QStringLiteral("TransViva"));
    // Created and freed at once. It must drop out of the register, so the report may name the
    // class just once, for the transaction still alive.
    delete new TnFDTransaction(&Dono);
    nUtil::GravarObjetosNaoDestruidos();
    const QString Relatorio = nUtil::PegarDirTemp() + QFileInfo(rtl::ParamStr(0)).completeBaseName() +
                              QStringLiteral("memoryleaknClass24_05_17_14_03_59.txt");
    const QString Texto = rtl::codepage::Decode(testutil::ReadAll(Relatorio));
    EXPECT_EQ(Texto.count(QStringLiteral("TnFDTransaction: ")), 1) << Texto.toStdString();
    // Freed only after the report was written, yet before the check is closed, so that it can
    // still take itself off the register.
    delete Viva;
    nUtil::FinalizarVerificacaoMemoria();
    QFile::remove(Lista);
    QFile::remove(Relatorio);
    // Configuration and clock are shared by the process. They are put back after the list file is
    // gone, so that later tests do not run with the check on or the time fixed.
    nUtilConfig::ReiniciarConfig();
    rtl::SetClock(nullptr);
}

TEST_F(nFDQueryTest, FieldMapperFillsFieldsAndIndicesByNameAndKeepsTheRest) {
    TClientDataSet D;
    // Field names in lower case against published names in upper case: the match must ignore case.
    D.FieldDefs()->Add(QStringLiteral("codigo"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("nome"), ftString, 20);
    D.CreateDataSet();
    // A field that belongs to no dataset, used as a marker. AUSENTE must still point to it
    // afterwards, not be cleared for want of a matching field.
    TIntegerField Avulso(nullptr);
    TCamposCliente Campos;
    Campos.AUSENTE = &Avulso;
    TnFieldMapper* Mapper = nFieldMapper_U::FieldMapper();
    EXPECT_EQ(nFieldMapper_U::FieldMapper(), Mapper);
    Mapper->MapearFields(&D, &Campos);
    EXPECT_EQ(Campos.CODIGO, D.FieldByName(QStringLiteral("codigo")));
    EXPECT_EQ(Campos.NOME, D.FieldByName(QStringLiteral("nome")));
    EXPECT_EQ(Campos.AUSENTE, &Avulso);

    TIndicesCliente Indices;
    Mapper->MapearIndices(&D, &Indices);
    // Positions count from 0 in the order in which the fields were defined, not in that of the
    // published properties, where NOME comes first.
    EXPECT_EQ(Indices.CODIGO, 0);
    EXPECT_EQ(Indices.NOME, 1);
    EXPECT_EQ(Indices.AUSENTE, 7);
}

}  // namespace

namespace {

// What stored forms hold comes back; the SQL read from the stream is prepared like any other.
TEST_F(nFDQueryTest, DbExpressSettingsStreamAndTheReadTextIsPrepared) {
    TnFDQuery Q;
    Q.SetName(QStringLiteral("Q"));
    Q.SetCommandText(QStringLiteral("select a from t"));
    Q.CommandType = ctTable;
    Q.DbxCommandType = QStringLiteral("Dbx.SQL");
    Q.MaxBlobSize = 5;
    Q.ParamCheck = false;
    TBytesStream Saida;
    rtl::WriteComponentText(Saida, &Q);
    const QByteArray Texto = Saida.Bytes();
    for (const char* Linha : {"CommandType = ctTable", "DbxCommandType = 'Dbx.SQL'", "MaxBlobSize = 5",
                              "ParamCheck = False", "GetMetadata = False", "'select a from t'"}) {
        EXPECT_TRUE(Texto.contains(Linha)) << Linha << "\n" << Texto.toStdString();
    }
    EXPECT_FALSE(Texto.contains("OnCommandChanged")) << "the query's own handler is not the user's";

    nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
    TBytesStream Entrada(Texto);
    TnFDQuery Lida;
    rtl::ReadComponentText(Entrada, &Lida);
    EXPECT_EQ(Lida.CommandType, ctTable);
    EXPECT_EQ(Lida.DbxCommandType, QStringLiteral("Dbx.SQL"));
    EXPECT_EQ(Lida.MaxBlobSize, 5);
    EXPECT_FALSE(Lida.ParamCheck);
    EXPECT_EQ(Lida.CommandText(), QStringLiteral("/**/ select a from t"));
}

}  // namespace
