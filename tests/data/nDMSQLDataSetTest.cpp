// The SQL data module's operations on embedded Firebird and PostgreSQL (scripts/test-env): the
// statements it builds, read back from its dataset; values, codes, counts and writes; the value
// cache; errors; copies into client datasets; its life cycle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QStringList>
#include <memory>

#include "core/nTimer_U.h"
#include "core/nUtil/Utilitarios.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// Builds the script each test's database starts from. The {s} marks are left in place here, to be
// replaced where the statements are run, and tables come before the rows that fill them. Only the
// memo type differs between the servers.
QStringList Comandos(bool PostgreSQL) {
    const QString Memo = PostgreSQL ? QStringLiteral("text") : QStringLiteral("blob sub_type text");
    // Each table serves one kind of check. VAZIA stays empty for the "no row" answers, GRANDE
    // holds the largest 32-bit value so that adding 1 no longer fits, and LCTOTESTE and
    // TRANSACAOCTB carry names that the value cache refuses.
    QStringList C = {
        QStringLiteral("create table {s}CLIENTE (CODIGO bigint, NOME varchar(40), ATIVO integer, OBS %1)")
            .arg(Memo),
        QStringLiteral("create table {s}VAZIA (CODIGO integer)"),
        QStringLiteral("create table {s}GRANDE (CODIGO bigint)"),
        QStringLiteral("insert into {s}GRANDE values (2147483647)"),
        QStringLiteral("create table {s}LCTOTESTE (CODIGO integer)"),
        QStringLiteral("create table {s}TRANSACAOCTB (CODIGO integer)"),
    };
    // Codes 6, 7 and 9 active after 5; codes 1, 1, 2 with ATIVO 2.
    const char* const Linhas[] = {
        "1, 'Ana', 1, 'Observação longa da Ana'",
        "2, 'D''Avila', 1, null",
        "5, 'Caio', 0, null",
        "6, 'Duda', 1, null",
        "7, 'Bia', 1, null",
        "9, 'Eva', 1, ''",
        "1, 'x', 2, null",
        "1, 'y', 2, null",
        "2, 'x', 2, null",
    };
    for (const char* L : Linhas) {
        // The rows are narrow literals holding UTF-8, so they are decoded explicitly; otherwise
        // the accented memo text compared later could be damaged.
        C << QStringLiteral("insert into {s}CLIENTE values (%1)").arg(QString::fromUtf8(L));
    }
    return C;
}

// The class, message and kind of an exception.
struct TErro {
    QString Classe;
    QString Mensagem;
    // Stays -1 unless the exception came from the database engine, so two errors can be compared
    // by kind even when neither has one.
    int Tipo = -1;
};

template <class F>
TErro ErroDe(F&& Chamada) {
    try {
        Chamada();
    } catch (const Exception& E) {
        // The cast is on a pointer so that an exception of another class gives null, and so kind
        // -1, instead of raising a bad_cast.
        const auto* Banco = dynamic_cast<const EFDDBEngineException*>(&E);
        return {QString::fromLatin1(E.ClassName()), E.Message(), Banco != nullptr ? int(Banco->Kind()) : -1};
    }
    return {QStringLiteral("<none>"), QString(), -1};
}

// Notes when its dataset goes while it lives.
class TDMContaLiberacao : public TnDMSQLDataSet {
public:
    // Counts the notices; the life cycle test expects 1 after the dataset is deleted by hand and 0
    // while it is intact.
    int Liberacoes = 0;

private:
    // Counts without calling the base method, so whatever the base does at this point does not
    // happen for this class.
    void DataSetLiberado() override { ++Liberacoes; }
};

// Every test runs against its own database, built from Comandos before the module exists. The
// parameter chooses the server: false is Firebird, true is PostgreSQL. Tests can therefore write
// freely, but within one test the order of the writes matters to the counts that follow.
class nDMSQLDataSetTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The connection must be open and, on PostgreSQL, its search path set before the module
        // runs anything, because the tests name tables without a schema.
        Banco.DM->nSQLConnection->Open();
        if (GetParam()) {
            // Plain table names on both servers.
            Banco.DM->nSQLConnection->ExecuteDirect(QStringLiteral("set search_path to ") + Esquema());
        }
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global only borrows the module; the fixture's unique_ptr stays the owner.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        // Each successful opening of the dataset adds one. This is how the tests tell a value read
        // from the server from one answered by the cache, so they reset the counter just before
        // the calls they measure.
        SQL->nSQLDataSet->AfterOpen = [this](TDataSet*) { ++Aberturas; };
    }
    // The module goes here, while the connection in Banco is still alive.
    void TearDown() override { SQL.reset(); }

    // Drops the last character of what {s} expands to, leaving the bare schema name that "set
    // search_path" wants. It is called only for PostgreSQL; chopped needs at least one character
    // to remove.
    QString Esquema() const { return Banco.Texto(QStringLiteral("{s}")).chopped(1); }
    QString Comando() const { return SQL->nSQLDataSet->CommandText(); }
    // A statement as the dataset holds it once prepared for the server (nUtil::PrepararSQL).
    QString Preparado(const QString& Texto) const {
        return GetParam() ? QStringLiteral("/**/ ") + Texto : Texto;
    }
    // The dataset as every operation leaves it.
    void EsperarFechado(const std::string& Onde) const {
        // The three checks are separate because a closed dataset can still be prepared, and an
        // unprepared one can still hold field definitions from its last statement.
        EXPECT_FALSE(SQL->nSQLDataSet->Active()) << Onde;
        EXPECT_FALSE(SQL->nSQLDataSet->Prepared()) << Onde;
        EXPECT_EQ(SQL->nSQLDataSet->FieldDefs()->Count(), 0) << Onde;
    }
    // What the statement raises when the module's dataset kind runs it directly.
    TErro ErroDireto(const QString& Texto, bool Abrir) {
        // A dataset of its own, apart from the module's, so that the module's handlers and its
        // error text play no part in the reference error.
        TnSQLDataSet Q;
        Q.SetSQLConnection(Banco.DM->nSQLConnection);
        Q.ParamCheck = false;
        Q.SetCommandText(Texto);
        // Both arms of the conditional must have the same type, hence the cast of ExecSQL's result
        // to void.
        return ErroDe([&] { Abrir ? Q.Open() : (void)Q.ExecSQL(); });
    }

    // Declared before SQL, so it is built first and destroyed last: the module must not outlive
    // the connection it uses.
    moduloteste::TBancoModulo Banco{GetParam(), Comandos(GetParam())};
    std::unique_ptr<TnDMSQLDataSet> SQL;
    int Aberturas = 0;
};

// Runs each operation and then reads back the text left in the dataset. Only the statement and the
// closed state are checked here; the answers are left to the other tests, so it does not matter
// that the earlier writes change the rows.
TEST_P(nDMSQLDataSetTest, EachOperationRunsItsStatementAndLeavesTheDatasetClosedAndUnprepared) {
    TnClientDataSet* CDS = nullptr;
    struct TCaso {
        const char* Nome;
        std::function<void()> Chamada;
        QString Esperado;
    };
    // The optional parts show in pairs. An empty filter drops the WHERE, and a previous code of -1
    // drops the lower bound while 0 keeps it as "CODIGO > 0". "= null" is rewritten to "is null",
    // and the table "~" means no table, which Firebird needs spelled as RDB$DATABASE.
    const TCaso Casos[] = {
        {"PegarPrimeiroCodigo", [&] { SQL->PegarPrimeiroCodigo("CLIENTE", "CODIGO", ""); },
         "SELECT MIN(CODIGO) FROM CLIENTE"},
        {"PegarPrimeiroCodigo filtro", [&] { SQL->PegarPrimeiroCodigo("CLIENTE", "CODIGO", "ATIVO = 1"); },
         "SELECT MIN(CODIGO) FROM CLIENTE WHERE ATIVO = 1"},
        {"PegarProximoCodigoSomente",
         [&] { SQL->PegarProximoCodigoSomente("CLIENTE", "CODIGO", "ATIVO = 1"); },
         "SELECT MAX(CODIGO) FROM CLIENTE WHERE ATIVO = 1"},
        {"PegarCodigoVago", [&] { SQL->PegarCodigoVago("CLIENTE", "CODIGO", "ATIVO = 1", 0, 1, 5); },
         "SELECT CODIGO FROM CLIENTE WHERE ATIVO = 1 and (CODIGO > 5) ORDER BY 1"},
        {"PegarCodigoVago sem filtro", [&] { SQL->PegarCodigoVago("CLIENTE", "CODIGO", "", 0, 1, 0); },
         "SELECT CODIGO FROM CLIENTE WHERE (CODIGO > 0) ORDER BY 1"},
        {"PegarCodigoVago -1", [&] { SQL->PegarCodigoVago("CLIENTE", "CODIGO", "ATIVO = 1", 0, 1, -1); },
         "SELECT CODIGO FROM CLIENTE WHERE ATIVO = 1 ORDER BY 1"},
        {"GetValorCampo", [&] { SQL->GetValorCampo("CLIENTE", "NOME", "CODIGO", 7); },
         "Select NOME From CLIENTE where CODIGO = 7"},
        {"PegarQtdRegistro", [&] { SQL->PegarQtdRegistro("CLIENTE", "CODIGO", "ATIVO = 1"); },
         "select Count(CODIGO) from CLIENTE where ATIVO = 1"},
        {"PegarTemRegistro", [&] { SQL->PegarTemRegistro("CLIENTE", "CODIGO", "ATIVO = 1"); },
         "select min(CODIGO) from CLIENTE where ATIVO = 1"},
        {"PegarValorCampo = null", [&] { SQL->PegarValorCampo("CLIENTE", "NOME", "OBS = null"); },
         "select NOME from CLIENTE where OBS is null"},
        {"UpDateValorCampo", [&] { SQL->UpDateValorCampo("CLIENTE", "NOME", "'X'", "CODIGO = 7"); },
         "UpDate CLIENTE Set NOME = 'X' WHERE CODIGO = 7"},
        {"InsertRegistro", [&] { SQL->InsertRegistro("CLIENTE", "CODIGO, NOME", "8, 'Y'"); },
         "Insert into CLIENTE ( CODIGO, NOME ) values ( 8, 'Y' )"},
        {"InsertRegistro sem campos", [&] { SQL->InsertRegistro("CLIENTE", "", "8, 'Y', 1, null"); },
         "Insert into CLIENTE values ( 8, 'Y', 1, null )"},
        {"LimpaRegistro", [&] { SQL->LimpaRegistro("CLIENTE", "CODIGO > 5"); },
         "Delete From CLIENTE WHERE CODIGO > 5"},
        {"PegarRegistro",
         [&] {
             // With no order given, the first column of the list is used: "CODIGO, NOME" is
             // ordered by CODIGO. The call creates the dataset because CDS is null, and the caller
             // owns it, so it is deleted and the pointer cleared for the next case.
             SQL->PegarRegistro("CLIENTE", "CODIGO, NOME", "", "", CDS);
             delete CDS;
             CDS = nullptr;
         },
         "select CODIGO, NOME from CLIENTE order by CODIGO"},
        {"PegarRegistro ordem e null",
         [&] {
             // The condition is corrected even without spaces around the sign, and an order that
             // is given replaces the default one.
             SQL->PegarRegistro("CLIENTE", "NOME", "OBS=null", "NOME desc", CDS);
             delete CDS;
             CDS = nullptr;
         },
         "select NOME from CLIENTE where OBS is null order by NOME desc"},
        {"~", [&] { SQL->PegarValorCampo("~", "CURRENT_TIMESTAMP", ""); },
         GetParam() ? QStringLiteral("select CURRENT_TIMESTAMP")
                    : QStringLiteral("select CURRENT_TIMESTAMP from RDB$DATABASE")},
    };
    for (const TCaso& Caso : Casos) {
        Caso.Chamada();
        // The text outlives the close, which is why it can be read after the operation has
        // finished.
        EXPECT_EQ(Comando(), Preparado(Caso.Esperado)) << Caso.Nome;
        EsperarFechado(Caso.Nome);
    }
}

// Reads come first, on the rows as created, and writes after them. The counts in the second half
// depend on each earlier write, so moving a line there changes the numbers expected further down.
TEST_P(nDMSQLDataSetTest, CodesCountsExistenceAndWritesAnswerWhatTheRowsSay) {
    // Active codes above 5 are 6, 7 and 9, so the first gap is 8.
    EXPECT_EQ(SQL->PegarCodigoVago("CLIENTE", "CODIGO", "ATIVO = 1", 0, 1, 5), 8);
    // The codes are 1, 1, 2. The repeated 1 must not be taken for a gap, so the answer is 3.
    EXPECT_EQ(SQL->PegarCodigoVago("CLIENTE", "CODIGO", "ATIVO = 2", 0, 1, -1), 3);
    // The minimum above the previous value: 10 is free whatever the rows below it.
    EXPECT_EQ(SQL->PegarCodigoVago("CLIENTE", "CODIGO", "", 0, 10, 5), 10);
    // With no rows the vacant code is the minimum itself, while the smallest code of an empty
    // table is reported as 0 and not as Null.
    EXPECT_EQ(SQL->PegarCodigoVago("VAZIA", "CODIGO", "", 0, 1, -1), 1);
    EXPECT_EQ(SQL->PegarPrimeiroCodigo("VAZIA", "CODIGO", ""), 0);
    // Code 5 is also above 2 but has ATIVO 0, so the answer is 6.
    EXPECT_EQ(SQL->PegarPrimeiroCodigo("CLIENTE", "CODIGO", "ATIVO = 1 and CODIGO > 2"), 6);
    EXPECT_EQ(SQL->PegarProximoCodigoInt("CLIENTE", "CODIGO", "", 0, 0), 10);
    // Rounded to nearest, then plus 1; past the bound, the first gap from the minimum.
    EXPECT_EQ(SQL->PegarProximoCodigoSomente("CLIENTE", "CODIGO + 0.6", "CODIGO = 9"), 11);
    // The next code would be 10, past the bound of 9, so the search falls back to gaps. From 1
    // over the codes 1, 2, 5, 6, 7, 9 it finds 3; from 6 over the active ones it finds 8.
    EXPECT_EQ(SQL->PegarProximoCodigo("CLIENTE", "CODIGO", "", 9, 1), 3);
    EXPECT_EQ(SQL->PegarProximoCodigo("CLIENTE", "CODIGO", "ATIVO = 1", 9, 6), 8);
    // Next codes never come from the cache.
    SQL->SetPegarValorCampoComCache(true);
    Aberturas = 0;
    // Two identical calls must open the dataset twice and store nothing, even with the cache on; a
    // remembered maximum would hand out the same code again after an insert.
    SQL->PegarProximoCodigoSomente("CLIENTE", "CODIGO", "");
    SQL->PegarProximoCodigoSomente("CLIENTE", "CODIGO", "");
    EXPECT_EQ(Aberturas, 2);
    EXPECT_EQ(SQL->QuantidadeCache(), 0);
    SQL->SetPegarValorCampoComCache(false);
    // The message formats the number with the global thousand separator, so it is fixed for this
    // call and put back right after. ErroDe catches the error, which lets the line that restores
    // the settings run.
    const TFormatSettings Antes = rtl::FormatSettings();
    rtl::FormatSettings().ThousandSeparator = u'.';
    // 2147483647 + 1 = 2147483648 exceeds a 32-bit integer; the call must raise instead of
    // wrapping to a negative code.
    const TErro Grande = ErroDe([&] { SQL->PegarProximoCodigoInt("GRANDE", "CODIGO", "", 0, 0); });
    rtl::FormatSettings() = Antes;
    EXPECT_EQ(Grande.Mensagem,
              QStringLiteral("Int64ToInt: 2.147.483.648 não pode ser convertido para inteiro."));

    EXPECT_TRUE(SQL->PegarTemRegistro("CLIENTE", "CODIGO", "ATIVO = 1"));
    EXPECT_FALSE(SQL->PegarTemRegistro("CLIENTE", "CODIGO", "ATIVO = 3"));
    EXPECT_EQ(SQL->PegarQtdRegistro("CLIENTE", "CODIGO", "ATIVO = 1"), 5);
    EXPECT_EQ(SQL->PegarQtdRegistro("VAZIA", "CODIGO", ""), 0);

    // An update that matches no row answers False without raising, so callers can tell that
    // nothing changed.
    EXPECT_FALSE(SQL->UpDateValorCampo("CLIENTE", "NOME", "'X'", "CODIGO = 99"));
    EXPECT_TRUE(SQL->UpDateValorCampo("CLIENTE", "NOME", "'X'", "ATIVO = 2"));
    // The three rows with ATIVO 2 were just renamed to 'X'. The original 'x' and 'y' were lower
    // case, so all three matches come from the update.
    EXPECT_EQ(SQL->PegarQtdRegistro("CLIENTE", "CODIGO", "NOME = 'X'"), 3);
    EXPECT_TRUE(SQL->InsertRegistro("CLIENTE", "CODIGO, NOME", "8, 'Y'"));
    EXPECT_EQ(SQL->GetValorCampo("CLIENTE", "NOME", "CODIGO", 8).toString(), u"Y");
    // A Null key means the rows whose key is null, not "= null", which matches nothing.
    EXPECT_EQ(SQL->GetValorCampo("CLIENTE", "count(*)", "OBS", rtl::Null()).toInt(), 8);
    // Rows 6, 7 and 9 plus the inserted 8 are deleted, and a second call finds none. Of the ten
    // rows, six remain for the count below.
    EXPECT_EQ(SQL->LimpaRegistro("CLIENTE", "CODIGO > 5"), 4);
    EXPECT_EQ(SQL->LimpaRegistro("CLIENTE", "CODIGO > 5"), 0);
    // The writes are committed: another connection sees them.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 6);
}

// One column answers with a plain value and several with a list in column order. When no row
// matches, the answer is a single Null in both forms, not a list of Nulls.
TEST_P(nDMSQLDataSetTest, ValuesOfOneOrSeveralColumnsNullsAndMemos) {
    struct TCaso {
        QString Tabela, Campo, Filtro;
        QVariant Esperado;
    };
    const QVariant Nulo = rtl::Null();
    // Code 1 occurs in three rows, so its cases add ATIVO = 1 to pin down Ana's row. Code 2 occurs
    // twice, but OBS is null in both, so either row gives the same answer.
    const TCaso Casos[] = {
        {"CLIENTE", "OBS", "CODIGO = 1 and ATIVO = 1", QStringLiteral("Observação longa da Ana")},
        {"CLIENTE", "OBS", "CODIGO = 2", Nulo},
        {"CLIENTE", "NOME", "CODIGO = 99", Nulo},
        {"CLIENTE", "NOME", "OBS = null and CODIGO = 7", QStringLiteral("Bia")},
        {"CLIENTE", "CODIGO, NOME, OBS", "CODIGO = 7",
         QVariantList{QVariant::fromValue<qlonglong>(7), QStringLiteral("Bia"), Nulo}},
        {"CLIENTE", "NOME, OBS", "CODIGO = 1 and ATIVO = 1",
         QVariantList{QStringLiteral("Ana"), QStringLiteral("Observação longa da Ana")}},
        {"CLIENTE", "CODIGO, NOME", "CODIGO = 99", Nulo},
        {"~", "1 + 1", "", 2},
    };
    for (const TCaso& Caso : Casos) {
        const QVariant Valor = SQL->PegarValorCampo(Caso.Tabela, Caso.Campo, Caso.Filtro);
        const std::string Onde = (Caso.Campo + u' ' + Caso.Filtro).toStdString();
        if (Caso.Esperado.typeId() == QMetaType::QVariantList) {
            const QVariantList L = Valor.toList(), E = Caso.Esperado.toList();
            // Fatal on purpose: the loop below indexes both lists by the size of the first.
            ASSERT_EQ(L.size(), E.size()) << Onde;
            for (qsizetype I = 0; I < L.size(); ++I) {
                // Null is compared apart from the text, because a Null and an empty string could
                // look the same once turned into text.
                EXPECT_EQ(rtl::VarIsNull(L[I]), rtl::VarIsNull(E[I])) << Onde << " " << I;
                EXPECT_EQ(L[I].toString(), E[I].toString()) << Onde << " " << I;
            }
        } else if (rtl::VarIsNull(Caso.Esperado)) {
            EXPECT_TRUE(rtl::VarIsNull(Valor)) << Onde;
        } else {
            // Compared as text, so the integer type that each server returns for an expression
            // such as 1 + 1 does not matter.
            EXPECT_EQ(Valor.toString(), Caso.Esperado.toString()) << Onde;
        }
    }
}

// Follows the opening counter and the number of stored values through one continuous sequence. The
// later totals build on the earlier lookups, so a lookup added in the middle shifts the numbers
// after it.
TEST_P(nDMSQLDataSetTest, CacheAnswersRepeatedLookupsExceptForLedgerTablesAndSequences) {
    // Off: every call reads.
    SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7");
    SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7");
    EXPECT_EQ(Aberturas, 2);
    EXPECT_EQ(SQL->QuantidadeCache(), 0);

    SQL->SetPegarValorCampoComCache(true);
    struct TCaso {
        QString Tabela, Campo;
        bool Guardado;
    };
    // The excluded tables are recognised in either case, but the sequence marks in the column text
    // only in capitals: "gen_id_x" is stored while "GEN_ID_X" is read each time.
    const TCaso Casos[] = {
        {"CLIENTE", "NOME", true},
        {"LCTOTESTE", "CODIGO", false},
        {"lctoteste", "CODIGO", false},
        {"TRANSACAOCTB", "CODIGO", false},
        {"transacaoctb", "CODIGO", false},
        {"CLIENTE", "CODIGO as GEN_ID_X", false},
        {"CLIENTE", "CODIGO as DYN_X", false},
        {"CLIENTE", "CODIGO as NEXTVAL_X", false},
        {"CLIENTE", "CODIGO as gen_id_x", true},
    };
    for (const TCaso& Caso : Casos) {
        Aberturas = 0;
        const QVariant Primeiro = SQL->PegarValorCampo(Caso.Tabela, Caso.Campo, "CODIGO = 7");
        const QVariant Segundo = SQL->PegarValorCampo(Caso.Tabela, Caso.Campo, "CODIGO = 7");
        // A stored value costs one opening for the two calls, an excluded one costs two.
        EXPECT_EQ(Aberturas, Caso.Guardado ? 1 : 2) << (Caso.Tabela + u' ' + Caso.Campo).toStdString();
        EXPECT_EQ(Primeiro, Segundo);
    }
    // Only the NOME lookup and the lower-case gen_id_x one were kept.
    EXPECT_EQ(SQL->QuantidadeCache(), 2);

    // The key is the texts as given, case ignored outside literals; the condition before its
    // correction.
    Aberturas = 0;
    EXPECT_EQ(SQL->PegarValorCampo("cliente", "nome", "codigo = 7").toString(), u"Bia");
    EXPECT_EQ(Aberturas, 0);
    // Three new keys: the spacing differs in the first, and "= null" and "is null" stay apart
    // although both run as the same statement.
    SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO=7");
    SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7 and OBS = null");
    SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7 and OBS is null");
    EXPECT_EQ(Aberturas, 3);
    EXPECT_EQ(SQL->PegarValorCampo("CLIENTE", "CODIGO", "NOME = 'Bia'").toInt(), 7);
    // Case counts inside quotes, so 'bia' is a new key. It matches no row, and that Null is stored
    // like a value, while the next line finds the 'Bia' entry. That makes 2 + 3 + 2 = 7 values.
    EXPECT_TRUE(rtl::VarIsNull(SQL->PegarValorCampo("CLIENTE", "CODIGO", "NOME = 'bia'")));
    EXPECT_EQ(SQL->PegarValorCampo("cliente", "codigo", "nome = 'Bia'").toInt(), 7);
    EXPECT_EQ(Aberturas, 5);
    EXPECT_EQ(SQL->QuantidadeCache(), 7);

    // A failing lookup leaves the cache as it was and the module usable.
    const TErro Erro = ErroDe([&] { SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = = 7"); });
    // Only the start is compared, since the server's own message follows the line break.
    EXPECT_TRUE(Erro.Mensagem.startsWith(
        QStringLiteral("Problema com o SQL: ") +
        Preparado(QStringLiteral("select NOME from CLIENTE where CODIGO = = 7\r\n"))))
        << Erro.Mensagem.toStdString();
    EsperarFechado("erro");
    EXPECT_EQ(SQL->QuantidadeCache(), 7);
    Aberturas = 0;
    EXPECT_EQ(SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7").toString(), u"Bia");
    // Code 7 is still answered from the cache after the failure and only code 6, which was not
    // asked before, opens the dataset.
    EXPECT_EQ(SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 6").toString(), u"Duda");
    EXPECT_EQ(Aberturas, 1);

    // Off empties it; on again starts empty.
    SQL->SetPegarValorCampoComCache(false);
    EXPECT_EQ(SQL->QuantidadeCache(), 0);
    SQL->SetPegarValorCampoComCache(true);
    Aberturas = 0;
    SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7");
    EXPECT_EQ(Aberturas, 1);
}

// Constant selects on "~" give as many distinct keys as needed without needing rows, which makes
// the limit cheap to reach.
TEST_P(nDMSQLDataSetTest, CacheNeverHoldsMoreThan501AndDropsOnlyItsNulls) {
    SQL->SetPegarValorCampoComCache(true);
    for (int I = 1; I <= 501; ++I) {
        SQL->PegarValorCampo("~", QString::number(I), "");
    }
    EXPECT_EQ(SQL->QuantidadeCache(), 501);
    Aberturas = 0;
    // The first key is still there with 501 stored, so reaching the limit by itself discards
    // nothing.
    SQL->PegarValorCampo("~", "1", "");
    EXPECT_EQ(Aberturas, 0);
    // The 502nd key empties the cache first.
    EXPECT_EQ(SQL->PegarValorCampo("~", "502", "").toInt(), 502);
    // Everything older was dropped and only 502 was stored, so asking for 1 again has to read: two
    // openings in all.
    EXPECT_EQ(SQL->QuantidadeCache(), 1);
    SQL->PegarValorCampo("~", "1", "");
    EXPECT_EQ(Aberturas, 2);

    SQL->LimparCache();
    SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 99");  // no row: Null
    SQL->PegarValorCampo("CLIENTE", "OBS", "CODIGO = 7");    // null: Null
    SQL->PegarValorCampo("CLIENTE", "OBS", "CODIGO = 9");    // '' (Firebird and PostgreSQL keep it)
    SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7");
    EXPECT_EQ(SQL->QuantidadeCache(), 4);
    // Of the four values the two Nulls go, whether they came from a missing row or from a null
    // column. The empty string of code 9 is a value and stays.
    SQL->LimparCacheNulos();
    EXPECT_EQ(SQL->QuantidadeCache(), 2);
    Aberturas = 0;
    EXPECT_EQ(SQL->PegarValorCampo("CLIENTE", "OBS", "CODIGO = 9").toString(), QString());
    EXPECT_EQ(SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7").toString(), u"Bia");
    EXPECT_EQ(Aberturas, 0);
    // The dropped Null is read again, and the answer is still Null.
    EXPECT_TRUE(rtl::VarIsNull(SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 99")));
    EXPECT_EQ(Aberturas, 1);
}

// Primes one value of the written table and one of another, writes, and checks that only the
// second survives. Without this a lookup after a write would keep answering the old value.
TEST_P(nDMSQLDataSetTest, WritesThroughTheModuleDropTheCachedValuesOfTheirTable) {
    SQL->SetPegarValorCampoComCache(true);
    struct TCaso {
        const char* Nome;
        std::function<void()> Escrita;
        QVariant Depois;
    };
    // The cases run in order and each starts from the row the previous one left: Bia becomes Bea,
    // is deleted, and returns as Bruna. The table names vary in case because the match must ignore
    // it.
    const TCaso Casos[] = {
        {"UpDateValorCampo", [&] { SQL->UpDateValorCampo("cliente", "NOME", "'Bea'", "CODIGO = 7"); },
         QStringLiteral("Bea")},
        {"LimpaRegistro", [&] { SQL->LimpaRegistro("Cliente", "CODIGO = 7"); }, rtl::Null()},
        {"InsertRegistro", [&] { SQL->InsertRegistro("CLIENTE", "CODIGO, NOME", "7, 'Bruna'"); },
         QStringLiteral("Bruna")},
    };
    for (const TCaso& Caso : Casos) {
        // In the insert case this entry is the Null stored after the deletion; it must go too, or
        // the new row would remain unseen.
        SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7");
        SQL->PegarValorCampo("VAZIA", "count(*)", "");
        Caso.Escrita();
        EXPECT_EQ(SQL->QuantidadeCache(), 1) << Caso.Nome;
        Aberturas = 0;
        const QVariant Valor = SQL->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7");
        EXPECT_EQ(Aberturas, 1) << Caso.Nome;
        EXPECT_EQ(Valor.toString(), Caso.Depois.toString()) << Caso.Nome;
        EXPECT_EQ(rtl::VarIsNull(Valor), rtl::VarIsNull(Caso.Depois)) << Caso.Nome;
        SQL->PegarValorCampo("VAZIA", "count(*)", "");
        // Still one opening: the other table's value came from the cache.
        EXPECT_EQ(Aberturas, 1) << Caso.Nome;
    }
}

// Each failing statement is run twice, once directly for the reference error and once through the
// module, and the two are compared. The module may add its text in front but must keep the
// exception's class and engine kind, so handlers that test them still work.
TEST_P(nDMSQLDataSetTest, ErrorsKeepTheirClassAndKindBehindTheModulesText) {
    TnClientDataSet* CDS = nullptr;
    struct TCaso {
        const char* Nome;
        std::function<void()> Chamada;
        QString Texto;
        bool Abre;
    };
    // Texto is both the statement run directly and the one expected inside the message, so it has
    // to match the module's own wording to the letter. Abre tells a query to open from a command
    // to execute.
    const TCaso Casos[] = {
        {"PegarValorCampo", [&] { SQL->PegarValorCampo("CLIENTE", "NAO_EXISTE", ""); },
         "select NAO_EXISTE from CLIENTE", true},
        {"GetValorCampo", [&] { SQL->GetValorCampo("NAO_EXISTE", "NOME", "CODIGO", 1); },
         "Select NOME From NAO_EXISTE where CODIGO = 1", true},
        {"UpDateValorCampo", [&] { SQL->UpDateValorCampo("CLIENTE", "NAO_EXISTE", "1", ""); },
         "UpDate CLIENTE Set NAO_EXISTE = 1", false},
        {"InsertRegistro", [&] { SQL->InsertRegistro("CLIENTE", "CODIGO", "1, 2"); },
         "Insert into CLIENTE ( CODIGO ) values ( 1, 2 )", false},
        {"LimpaRegistro", [&] { SQL->LimpaRegistro("CLIENTE", "CODIGO = = 1"); },
         "Delete From CLIENTE WHERE CODIGO = = 1", false},
        {"PegarRegistroSQL", [&] { SQL->PegarRegistroSQL("select NAO_EXISTE from CLIENTE", CDS); },
         "select NAO_EXISTE from CLIENTE", true},
    };
    for (const TCaso& Caso : Casos) {
        const TErro Direto = ErroDireto(Caso.Texto, Caso.Abre);
        // Guards the comparison: if the direct statement succeeded, there would be no reference
        // error to compare with.
        ASSERT_NE(Direto.Classe, u"<none>") << Caso.Nome;
        const TErro Erro = ErroDe(Caso.Chamada);
        EXPECT_EQ(Erro.Classe, Direto.Classe) << Caso.Nome;
        EXPECT_EQ(Erro.Tipo, Direto.Tipo) << Caso.Nome;
        EXPECT_EQ(Erro.Mensagem, QStringLiteral("Problema com o SQL: ") + Preparado(Caso.Texto) +
                                     QStringLiteral("\r\n") + Direto.Mensagem)
            << Caso.Nome;
        EsperarFechado(Caso.Nome);
    }
    // The failed copy must not leave a new dataset behind for the caller to free.
    EXPECT_EQ(CDS, nullptr);

    // The code searches pass the error as it came, the dataset closed and unprepared all the same.
    const TErro Primeiro = ErroDe([&] { SQL->PegarPrimeiroCodigo("NAO_EXISTE", "CODIGO", ""); });
    EXPECT_EQ(Primeiro.Mensagem, ErroDireto("SELECT MIN(CODIGO) FROM NAO_EXISTE", true).Mensagem);
    EsperarFechado("PegarPrimeiroCodigo");
    const TErro Vago = ErroDe([&] { SQL->PegarCodigoVago("CLIENTE", "NAO_EXISTE", "", 0, 1, -1); });
    EXPECT_EQ(Vago.Mensagem, ErroDireto("SELECT NAO_EXISTE FROM CLIENTE ORDER BY 1", true).Mensagem);
    EsperarFechado("PegarCodigoVago");
    // The same search as before still answers 8, so an error does not spoil later calls.
    EXPECT_EQ(SQL->PegarCodigoVago("CLIENTE", "CODIGO", "ATIVO = 1", 0, 1, 5), 8);
}

TEST_P(nDMSQLDataSetTest, ValuesReachTheStatementOnlyAsLiterals) {
    // The quote in the name is doubled in the statement, and the row with code 2 is found.
    EXPECT_EQ(SQL->GetValorCampo("CLIENTE", "CODIGO", "NOME", QStringLiteral("D'Avila")).toInt(), 2);
    EXPECT_EQ(Comando(), Preparado(QStringLiteral("Select CODIGO From CLIENTE where NOME = 'D''Avila'")));
    // Each whole text is compared as a name. No row has such a name, so the answer is Null; if the
    // quote in the second one ended the literal, its "or" would match every row and a code would
    // come back.
    EXPECT_TRUE(rtl::VarIsNull(
        SQL->GetValorCampo("CLIENTE", "CODIGO", "NOME", QStringLiteral("1; drop table CLIENTE"))));
    EXPECT_TRUE(
        rtl::VarIsNull(SQL->GetValorCampo("CLIENTE", "CODIGO", "NOME", QStringLiteral("x' or '1' = '1"))));
    // All nine rows are still there, so the text after the semicolon was not run.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 9);
    // Several columns, and a number as its literal.
    const QVariantList L = SQL->GetValorCampo("CLIENTE", "NOME, ATIVO", "CODIGO", 5).toList();
    ASSERT_EQ(L.size(), 2);
    EXPECT_EQ(L[0].toString(), u"Caio");
    EXPECT_EQ(L[1].toInt(), 0);
}

// A null pointer asks for a new dataset, which the caller then owns; a pointer to an existing one
// asks for rows to be appended to it. The result tells whether the select had rows.
TEST_P(nDMSQLDataSetTest, RowsOfASelectCopiedIntoANewOrderedDatasetOrAppendedSkippingRefusedRows) {
    TnClientDataSet* CDS = nullptr;
    ASSERT_TRUE(SQL->PegarRegistroSQL("select CODIGO, NOME from CLIENTE order by NOME desc, CODIGO", CDS));
    std::unique_ptr<TnClientDataSet> Novo(CDS);
    // The new dataset gets an index built from the select's ORDER BY, including the descending
    // part, and not just rows that happen to arrive sorted.
    ASSERT_EQ(CDS->IndexFieldCount(), 2);
    // PostgreSQL folds unquoted names to lower case and Firebird to upper, so the names are
    // compared in capitals.
    EXPECT_EQ(CDS->IndexFields(0)->FieldName().toUpper(), u"NOME");
    EXPECT_EQ(CDS->IndexFields(1)->FieldName().toUpper(), u"CODIGO");
    EXPECT_EQ(CDS->RecordCount(), 9);
    // Rows added later take their place by the index: NOME descending, then CODIGO ascending.
    CDS->AppendRecord({0, QStringLiteral("zz")});
    CDS->AppendRecord({0, QStringLiteral("y")});
    QStringList Ordem;
    for (CDS->First(); !CDS->Eof() && Ordem.size() < 4; CDS->Next()) {
        Ordem << CDS->Fields()->Fields(1)->AsString() + u'/' + CDS->Fields()->Fields(0)->AsString();
    }
    EXPECT_EQ(Ordem, (QStringList{"zz/0", "y/0", "y/1", "x/1"}));

    // An existing target: same-named fields, read-only ones too; a row it refuses is skipped.
    auto Alvo = std::make_unique<TnClientDataSet>();
    Alvo->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 40);
    Alvo->FieldDefs()->Add(QStringLiteral("CODIGO"), ftLargeint);
    Alvo->CreateDataSet();
    // The unique index is what refuses a row: the target already holds code 7, so Bia's row cannot
    // enter, while 6 and 9 can.
    Alvo->AddIndex(QStringLiteral("CHAVE"), QStringLiteral("CODIGO"), TIndexOptions{ixUnique});
    Alvo->SetIndexName(QStringLiteral("CHAVE"));
    Alvo->AppendRecord({QStringLiteral("já estava"), 7});
    // Set only once the first row is in. The copy must still fill NOME, as "6=Duda" shows below.
    Alvo->FieldByName(QStringLiteral("NOME"))->SetReadOnly(true);
    TnClientDataSet* P = Alvo.get();
    EXPECT_TRUE(
        SQL->PegarRegistroSQL("select CODIGO, NOME, ATIVO from CLIENTE where CODIGO in (6, 7, 9)", P));
    EXPECT_EQ(P, Alvo.get());
    QStringList Linhas;
    for (Alvo->First(); !Alvo->Eof(); Alvo->Next()) {
        Linhas << Alvo->FieldByName("CODIGO")->AsString() + u'=' + Alvo->FieldByName("NOME")->AsString();
    }
    EXPECT_EQ(Linhas, (QStringList{"6=Duda", "7=já estava", "9=Eva"}));
    // The refused row must be cancelled; otherwise the dataset would be left in the middle of an
    // insert.
    EXPECT_EQ(Alvo->State(), dsBrowse);

    // No row: False, and still a new empty dataset.
    CDS = nullptr;
    EXPECT_FALSE(SQL->PegarRegistro("CLIENTE", "CODIGO, NOME", "CODIGO = 99", "", CDS));
    ASSERT_NE(CDS, nullptr);
    EXPECT_EQ(CDS->RecordCount(), 0);
    EXPECT_EQ(CDS->FieldCount(), 2);
    delete CDS;
}

TEST_P(nDMSQLDataSetTest, TableListLeavesSystemTablesOut) {
    QString Publica;
    if (GetParam()) {
        // PostgreSQL lists the public schema.
        Publica = QStringLiteral("dmsql_lista_%1").arg(getpid());
        Banco.DM->nSQLConnection->ExecuteDirect(QStringLiteral("create table public.") + Publica +
                                                " (X integer)");
    }
    TStringList Lista;
    Lista.Add(QStringLiteral("antes"));
    const Integer Quantos = SQL->PegarListaTabelas(&Lista);
    if (GetParam()) {
        Banco.DM->nSQLConnection->ExecuteDirect(QStringLiteral("drop table public.") + Publica);
    }
    EXPECT_EQ(Quantos, Lista.Count());
    // The list is replaced and not added to, so what it held before the call is gone.
    EXPECT_EQ(Lista.IndexOf(QStringLiteral("antes")), -1);
    for (Integer I = 0; I < Lista.Count(); ++I) {
        EXPECT_FALSE(Lista[I].startsWith(u"RDB$") || Lista[I].startsWith(u"MON$") ||
                     Lista[I].startsWith(u"pg_"))
            << Lista[I].toStdString();
    }
    if (GetParam()) {
        EXPECT_NE(Lista.IndexOf(Publica), -1);
    } else {
        QStringList Nomes;
        for (Integer I = 0; I < Lista.Count(); ++I) {
            Nomes << Lista[I];
        }
        // Sorted first, so the test does not depend on the order in which tables are listed. The
        // five names are exactly those that Comandos creates.
        Nomes.sort();
        EXPECT_EQ(Nomes, (QStringList{"CLIENTE", "GRANDE", "LCTOTESTE", "TRANSACAOCTB", "VAZIA"}));
    }
}

// Covers three endings: a dataset closed by hand, a dataset deleted under a living module, and a
// module destroyed with its dataset.
TEST_P(nDMSQLDataSetTest, EveryCloseUnpreparesAndAFreedDatasetIsNoticedOnlyWhileTheModuleLives) {
    // The dataset is used directly, without any module operation, to show that closing alone is
    // enough to unprepare it.
    TnSQLDataSet* DS = SQL->nSQLDataSet;
    DS->SetCommandText(QStringLiteral("select CODIGO from CLIENTE"));
    DS->Open();
    EXPECT_TRUE(DS->Prepared());
    DS->Close();
    EXPECT_FALSE(DS->Prepared());

    auto Modulo = std::make_unique<TDMContaLiberacao>();
    // The module must clear its pointer and be notified once. A later operation then reports that
    // there is no connection instead of using a freed dataset.
    delete Modulo->nSQLDataSet;
    EXPECT_EQ(Modulo->nSQLDataSet, nullptr);
    EXPECT_EQ(Modulo->Liberacoes, 1);
    EXPECT_EQ(ErroDe([&] { Modulo->PegarPrimeiroCodigo("CLIENTE", "CODIGO", ""); }).Mensagem,
              u"TnDMSQLDataSet.PegarPrimeiroCodigo: nenhuma conexão disponível.");
    Modulo.reset();

    auto Outro = std::make_unique<TDMContaLiberacao>();
    Outro->SetPegarValorCampoComCache(true);
    Outro->PegarValorCampo("CLIENTE", "NOME", "CODIGO = 7");
    EXPECT_EQ(Outro->QuantidadeCache(), 1);
    // Points into the module, so it may be read only before the reset below.
    const int* Contagem = &Outro->Liberacoes;
    EXPECT_EQ(*Contagem, 0);
    Outro.reset();  // its dataset goes with it: no release is asked for
}

// Runs each of the fixture's tests twice, first on Firebird and then on PostgreSQL, with the
// server shown in the test's name.
INSTANTIATE_TEST_SUITE_P(Bancos, nDMSQLDataSetTest, ::testing::Bool(), moduloteste::NomeBanco);

// Needs no database. Deleting the dataset makes the module arm a timer that it owns, found here by
// its component name, with an interval of 2000 milliseconds.
TEST(nDMSQLDataSetSemConexao, AModuleWhoseDatasetIsFreedAsksToGoTwoSecondsLater) {
    TnDMSQLDataSet SQL;
    EXPECT_FALSE(SQL.LiberacaoPendente());
    delete SQL.nSQLDataSet;
    EXPECT_TRUE(SQL.LiberacaoPendente());
    auto* Timer = dynamic_cast<TnTimer*>(SQL.FindComponent(QStringLiteral("TimerLife")));
    ASSERT_NE(Timer, nullptr);
    EXPECT_EQ(Timer->Interval(), 2000u);
    SQL.CancelarLiberacao();  // the module is on the stack here
}

TEST(nDMSQLDataSetSemConexao, NewOperationsRaiseAsTheValueLookupDoes) {
    // A precondition for the whole test: with a connection module present, the calls below would
    // go on to run their statements on tables that do not exist.
    ASSERT_EQ(nDMConexao_U::nDMConexao, nullptr);
    TnDMSQLDataSet SQL;
    TnClientDataSet* CDS = nullptr;
    TStringList Lista;
    struct TCaso {
        const char* Nome;
        std::function<void()> Chamada;
    };
    // Nome is also part of the expected message, so it must be the method's exact name. The table
    // and column names are placeholders, since the missing connection is reported before they
    // matter.
    const TCaso Casos[] = {
        {"GetValorCampo", [&] { SQL.GetValorCampo("T", "A", "B", 1); }},
        {"PegarCodigoVago", [&] { SQL.PegarCodigoVago("T", "A", "", 0, 1, -1); }},
        {"PegarPrimeiroCodigo", [&] { SQL.PegarPrimeiroCodigo("T", "A", ""); }},
        {"PegarProximoCodigoSomente", [&] { SQL.PegarProximoCodigoSomente("T", "A", ""); }},
        {"UpDateValorCampo", [&] { SQL.UpDateValorCampo("T", "A", "1", ""); }},
        {"InsertRegistro", [&] { SQL.InsertRegistro("T", "", "1"); }},
        {"LimpaRegistro", [&] { SQL.LimpaRegistro("T", ""); }},
        {"PegarRegistro", [&] { SQL.PegarRegistro("T", "A", "", "", CDS); }},
        {"PegarListaTabelas", [&] { SQL.PegarListaTabelas(&Lista); }},
    };
    for (const TCaso& Caso : Casos) {
        const TErro Erro = ErroDe(Caso.Chamada);
        EXPECT_EQ(Erro.Classe + QStringLiteral(": ") + Erro.Mensagem,
                  QStringLiteral("Exception: TnDMSQLDataSet.") + QLatin1String(Caso.Nome) +
                      QStringLiteral(": nenhuma conexão disponível."));
    }
    // PegarRegistro raised before creating a dataset, so there is nothing to free.
    EXPECT_EQ(CDS, nullptr);
}

}  // namespace
