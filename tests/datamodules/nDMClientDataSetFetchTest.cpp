// The table module's fetching on embedded Firebird and PostgreSQL: the fetch mode, the no-rows
// condition of the first open, fetches by filter and page, counts, locating with fetch and the
// not-found cache, and the on-demand refresh.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/db/DataSource.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// Read by the TdmClienteFetch constructor, so a test that wants another select assigns it before
// calling Modulo(). A later change does not reach modules already built.
QString SQLCliente;

// Overrides the key and the clock with plain fields, so a test can change either one on a live
// module. MontarFetchRegistros is made public to let the last test check the built SQL without
// running it.
class TdmClienteFetch : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteFetch, TnDMClientDataSet)
public:
    explicit TdmClienteFetch(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nClientDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return Chave; }
    // Time stands still until a test moves Relogio, which makes the one-minute rule testable
    // without waiting.
    TDateTime Agora() const override { return Relogio; }
    using TnDMClientDataSet::MontarFetchRegistros;
    // One field, although the table's primary key is CODIGOEMPRESA plus CODIGO. It is enough here
    // because the inserted rows all belong to company 1, so CODIGO alone is unique.
    QString Chave = QStringLiteral("CODIGO");
    TDateTime Relogio{45000.0};
};
TARNEX_IMPLEMENT_CLASS(TdmClienteFetch) {}
TARNEX_CLASS_OPERATIONS(TdmClienteFetch)

// A consultation of the clients of the selection's company.
class TdmConClienteFetch : public TdmClienteFetch {
    TARNEX_CLASS(TdmConClienteFetch, TdmClienteFetch)
public:
    using TdmClienteFetch::TdmClienteFetch;
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    // Names the selection's field. The fetch mode test gives the module this same name as its key,
    // in another letter case.
    static QString PegarVerificaSelecao() { return QStringLiteral("CodigoEmpresa"); }
};
TARNEX_IMPLEMENT_CLASS(TdmConClienteFetch) {}
TARNEX_CLASS_OPERATIONS(TdmConClienteFetch)

// The orders of a client, on demand.
class TdmPedidoFetch : public TnDMClientDataSet {
    TARNEX_CLASS(TdmPedidoFetch, TnDMClientDataSet)
public:
    // SQLPedido must already be filled when this runs; SetUp does that. The mode is requested here
    // because the detail test declares this module directly and does not go through Modulo().
    explicit TdmPedidoFetch(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nClientDataSet->SetCommandText(SQLPedido);
        // The detail link pairs master fields with index fields by position, so CODCLI has to come
        // first: it is matched with the master's CODIGO, and the second field orders the rows
        // within a client.
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODCLI;CODIGO"));
        SetPerfCadNaoTrazNadaManual(nmfDemanda);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODCLI;CODIGO"); }
    // Starts empty because the text depends on the database under test, which is known only once
    // the fixture exists.
    static inline QString SQLPedido;
};
TARNEX_IMPLEMENT_CLASS(TdmPedidoFetch) {}
TARNEX_CLASS_OPERATIONS(TdmPedidoFetch)

QStringList Tabelas(bool PostgreSQL) {
    // The {s} mark is left in these texts and resolved for the database under test, as Banco.Texto
    // does for the texts of the tests.
    QStringList L = {
        QStringLiteral("create table {s}CLIENTE (CODIGOEMPRESA integer not null, CODIGO integer not null, "
                       "NOME varchar(30), OBS varchar(10), constraint PK_CLIENTE primary key (CODIGOEMPRESA, CODIGO))"),
        QStringLiteral("create table {s}PEDIDO (CODCLI integer not null, CODIGO integer not null, "
                       "DESCR varchar(10), primary key (CODCLI, CODIGO))")};
    for (int I = 1; I <= 5; ++I) {
        // arg() replaces both %1 marks at once: I = 3 gives the values (7, 3, 'P3').
        L << QStringLiteral("insert into {s}PEDIDO values (7, %1, 'P%1')").arg(I);
    }
    // The one order of another client. Without it, a detail fetch that ignored its master would go
    // unnoticed.
    L << QStringLiteral("insert into {s}PEDIDO values (8, 6, 'P6')");
    // Codes 1 to 1000 with names N1 to N1000, company 1 and a null OBS. The counts in the tests
    // (960, 10, 999) and the null comparison rest on exactly these rows. One statement per
    // database generates them on the server.
    L << (PostgreSQL ? QStringLiteral("insert into {s}CLIENTE select 1, g, 'N' || g, null from generate_series(1, 1000) g")
                     : QStringLiteral("execute block as declare i integer = 1; begin while (i <= 1000) do begin "
                                      "insert into CLIENTE values (1, :i, 'N' || :i, null); i = i + 1; end end"));
    return L;
}

// The parameter is true for PostgreSQL and false for Firebird. Each test gets its own fixture
// object, and with it its own Banco, hook record and SQL module.
class nDMClientDataSetFetchTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        rtl::RegisterClasses(
            {TdmClienteFetch::StaticClass(), TdmConClienteFetch::StaticClass(), TdmPedidoFetch::StaticClass()});
        // Has to come before any TdmPedidoFetch is constructed, since the constructor copies the
        // text into its dataset.
        TdmPedidoFetch::SQLPedido = Banco.Texto(QStringLiteral("select CODCLI, CODIGO, DESCR from {s}PEDIDO"));
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        bancoteste::LigarLogs();
        SQLCliente = Banco.Texto(QStringLiteral("select c.CODIGO, c.NOME from {s}CLIENTE c"));
        Banco.DM->nSQLConnection->Open();
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global points at the object owned by this fixture, so modules that use it work only
        // between SetUp and TearDown.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        Conversor.Textos = &Vistos;
        // The hook calls into Conversor, a member of this fixture; Textos is set first because
        // Converter dereferences it without a check.
        nUtil::GanchoConverterSQL.Definir(MakeEvent(&Conversor, &TConversor::Converter));
        // On demand is the default for the whole suite. Tests of the normal mode overwrite it
        // before they build their module.
        Banco.DM->PerfCadNaoTrazNada = nmfDemanda;
    }
    void TearDown() override {
        // The hook is taken down here because its target, Conversor, dies with the fixture.
        nUtil::ReiniciarConverterSQL();
        SQL.reset();
        nUtilLogar::ReiniciarLogar();
    }
    template <class T = TdmClienteFetch>
    std::unique_ptr<T> Modulo(TnModoFetch Manual = nmfDemanda) {
        // Turns a wrong T into a clear compile error, before the calls below fail with a longer
        // one.
        static_assert(std::is_base_of_v<TnDMClientDataSet, T>);
        auto DM = std::make_unique<T>();
        // The name is part of the log line, which reads
        // "TdmClienteFetch.dmCliente.nClientDataSet", so the expected prefixes depend on it.
        DM->SetName(QStringLiteral("dmCliente"));
        DM->SetPerfCadNaoTrazNadaManual(Manual);
        return DM;
    }
    // The last log line of Prefixo, without PostgreSQL's dialect mark and upper-cased (the first
    // open upper-cases the schema too).
    QString Ultimo(const char* Prefixo = "FetchRegistros: ") const {
        // Takes the newest matching line, so it must be called right after the operation under
        // test. With nothing logged it returns an empty string, and the comparison fails without
        // reading past the list.
        const QStringList L = bancoteste::Geral().filter(QString::fromLatin1(Prefixo));
        return L.isEmpty() ? QString() : QString(L.last()).remove(QStringLiteral("/**/ ")).toUpper();
    }
    // Upper-cases the whole text, values in quotes included. That suits 'N7', but a value with
    // lower-case letters would be changed, which is why the updates to 'Sete' and 'Novo' use
    // Banco.Texto.
    QString T(const char* Texto) const { return Banco.Texto(QString::fromUtf8(Texto)).toUpper(); }
    static QString Texto(TnSQLDataSet* D) { return D->CommandText().remove(QStringLiteral("/**/ ")).toUpper(); }
    static Integer Codigo(TDataSet* D) { return D->FieldByName(QStringLiteral("CODIGO"))->AsInteger(); }
    // Every SQL text the hook was given.
    struct TConversor : TObject {
        QStringList* Textos = nullptr;
        // Records the text and leaves S as it is, so the SQL runs as if no conversion were
        // installed.
        void Converter(TDataSet*, QString& S) { *Textos << S; }
    } Conversor;
    QStringList Vistos;
    // GetParam() can be used in a member initializer because GoogleTest sets the parameter before
    // it constructs the fixture.
    moduloteste::TBancoModulo Banco{GetParam(), Tabelas(GetParam())};
    // Declared after Banco, so it would also be destroyed before the connection if TearDown had
    // not already released it.
    std::unique_ptr<TnDMSQLDataSet> SQL;
};

TEST_P(nDMClientDataSetFetchTest, FetchModeFollowsTheConnectionDefaultTheRequestAndTheModule) {
    struct TCaso {
        TnModoFetch Conexao, Manual;
        QString Chave;
        TnModoFetch Esperado;
    };
    // Unknown on the connection wins over a manual request for on demand. With a normal
    // connection, leaving the manual mode unknown gives on demand, while asking for normal gives
    // normal. In the last row the key "~" forces normal although both settings ask for on demand.
    const TCaso Casos[] = {
        {nmfDesconhecido, nmfDemanda, QStringLiteral("CODIGO"), nmfNormal},
        {nmfNormal, nmfDesconhecido, QStringLiteral("CODIGO"), nmfDemanda},
        {nmfNormal, nmfNormal, QStringLiteral("CODIGO"), nmfNormal},
        {nmfDemanda, nmfDemanda, QStringLiteral("CODIGO"), nmfDemanda},
        {nmfDemanda, nmfNormal, QStringLiteral("CODIGO"), nmfNormal},
        {nmfDemanda, nmfDemanda, QStringLiteral("~"), nmfNormal},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Chave.toStdString() + " " + std::to_string(C.Conexao) + " " + std::to_string(C.Manual));
        Banco.DM->PerfCadNaoTrazNada = C.Conexao;
        auto DM = Modulo(C.Manual);
        DM->Chave = C.Chave;
        EXPECT_EQ(DM->PegarModoFetch(), C.Esperado);
    }
    // A key that is the selection's field, a consultation kind and an open dataset: normal.
    Banco.DM->PerfCadNaoTrazNada = nmfDemanda;
    auto Con = Modulo<TdmConClienteFetch>();
    // Differs from PegarVerificaSelecao's "CodigoEmpresa" in case only, so the comparison must
    // ignore case.
    Con->Chave = QStringLiteral("codigoempresa");
    EXPECT_EQ(Con->PegarModoFetch(), nmfNormal);
    auto Grade = Modulo();
    Grade->nClientDataSet->SetTipoForm(ntfConGrid);
    EXPECT_EQ(Grade->PegarModoFetch(), nmfNormal);
    auto Aberto = Modulo();
    Aberto->nClientDataSetOpen();
    // The setting and the effective mode are separate: the setting still says on demand after the
    // open, while PegarModoFetch answers normal. Code that needs the mode for opening has to read
    // it before the open.
    EXPECT_EQ(Aberto->PerfCadNaoTrazNada(), nmfDemanda);
    EXPECT_EQ(Aberto->PegarModoFetch(), nmfNormal);
}

TEST_P(nDMClientDataSetFetchTest, OnDemandOpensEmptyAndFetchesByFilterEveryRowAndPage) {
    auto DM = Modulo();
    TnClientDataSet* CDS = DM->nClientDataSet;
    DM->nClientDataSetOpen();
    // No inserted client has the code -195, so the open brings the columns and no rows. The two
    // spaces before "where" belong to the expected text.
    const QString Base = T("SELECT C.CODIGO, C.NOME FROM {s}CLIENTE C  where C.CODIGO = -195");
    EXPECT_EQ(CDS->RecordCount(), 0);
    // With -1 a packet has no row limit, and with FetchOnDemand off the dataset does not ask for
    // further packets by itself. Rows therefore arrive through explicit fetches.
    EXPECT_EQ(CDS->PacketRecords(), -1);
    EXPECT_FALSE(CDS->FetchOnDemand());
    EXPECT_EQ(DM->nSQLDataSet->WhereNaoTrazNada, QStringLiteral("C.CODIGO = -195"));
    EXPECT_EQ(CDS->WhereNaoTrazNada, QStringLiteral("C.CODIGO = -195"));
    EXPECT_EQ(Texto(DM->nSQLDataSet), Base);
    // Built once.
    EXPECT_EQ(DM->WhereNaoTrazNada(QStringLiteral("NOME")), QStringLiteral("C.CODIGO = -195"));
    const QString Prefixo = QStringLiteral("FetchRegistros: TdmClienteFetch.dmCliente.nClientDataSet SQL: ").toUpper();
    // Runs a fetch and checks that it left no trace: the module's own text, the fetch mode and the
    // SQL hook must be back as they were. The five empty strings are the join arguments, unused
    // here; First is the page size and Skip the rows passed over, with -1 for no limit.
    const auto Fetch = [&](const QString& Filtro, const QString& Ordem, Integer First, Integer Skip) {
        DM->FetchRegistros(Filtro, Ordem, QString(), QString(), QString(), QString(), QString(), First, Skip);
        EXPECT_EQ(Texto(DM->nSQLDataSet), Base);
        EXPECT_EQ(DM->nSQLDataSet->FetchOptions()->Mode(), fmOnDemand);
        EXPECT_TRUE(nUtil::ConverterSQLLigado());
    };
    // Drops the texts of the open, so the loop further down judges the fetches alone.
    Vistos.clear();
    Fetch(QStringLiteral("c.NOME = 'N5' and c.OBS = null"), QString(), -1, -1);
    // "= null" has been rewritten to "is null". Left as typed, the comparison would be true for no
    // row and N5 would not be found, since OBS is null throughout the table.
    EXPECT_EQ(Ultimo(), Prefixo + T("SELECT C.CODIGO, C.NOME FROM {s}CLIENTE C  where c.NOME = 'N5' and c.OBS is null"));
    EXPECT_EQ(CDS->RecordCount(), 1);
    // The page joins the loaded row: rows 41 to 60 of the ordered table.
    Fetch(QString(), QStringLiteral("c.CODIGO"), 20, 40);
    // The escape takes the skip first and the row count second, the reverse of the arguments 20,
    // 40.
    EXPECT_TRUE(Ultimo().startsWith(Prefixo + QStringLiteral("SELECT{LIMIT(40,20)} C.CODIGO"))) << Ultimo().toStdString();
    // An empty filter replaces the no-rows condition with one that is true for every row; keeping
    // -195 would make the page empty.
    EXPECT_TRUE(Ultimo().contains(QStringLiteral("  WHERE 1 = 1"))) << Ultimo().toStdString();
    // One row from the first fetch plus the 20 of the page. An ASSERT, because the navigation
    // below means nothing on a wrong set.
    ASSERT_EQ(CDS->RecordCount(), 21);
    CDS->First();
    EXPECT_EQ(Codigo(CDS), 5);
    CDS->Last();
    EXPECT_EQ(Codigo(CDS), 60);
    EXPECT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 41));
    // Code 40 missing while 41 is present shows that Skip counts rows passed over: 40 skipped,
    // then 41 to 60.
    EXPECT_FALSE(CDS->Locate(QStringLiteral("CODIGO"), 40));
    // No limit after the 40th.
    auto Resto = Modulo();
    Resto->FetchRegistros(QString(), QStringLiteral("c.CODIGO"), QString(), QString(), QString(), QString(), QString(),
                          -1, 40);
    EXPECT_TRUE(Ultimo().contains(QStringLiteral("SELECT{LIMIT(40,-1)}"))) << Ultimo().toStdString();
    // 1000 rows less the 40 skipped. This module was never opened explicitly, so the fetch has to
    // open it too.
    EXPECT_EQ(Resto->nClientDataSet->RecordCount(), 960);
    // Every row, negative keys too (no "> -195").
    Fetch(QString(), QString(), -1, -1);
    EXPECT_EQ(Ultimo(), Prefixo + T("SELECT C.CODIGO, C.NOME FROM {s}CLIENTE C  where 1 = 1"));
    // The hook saw none of these texts.
    for (const QString& S : Vistos) {
        // One mark for each kind of fetch above: LIMIT for the pages, "1 = 1" for the empty
        // filter, N5 for the filtered row.
        EXPECT_FALSE(S.contains(QStringLiteral("LIMIT")) || S.contains(QStringLiteral("1 = 1")) ||
                     S.contains(QStringLiteral("N5")))
            << S.toStdString();
    }

    // A failing fetch puts everything back; the error reaches the caller.
    EXPECT_ANY_THROW(DM->FetchRegistros(QStringLiteral("c.NAOEXISTE = 1"), QString(), QString(), QString(), QString(),
                                        QString(), QString(), -1, -1));
    // The same three restorations as after a successful fetch, so they must also happen when an
    // exception leaves the method. Otherwise the next open would run the broken filter.
    EXPECT_EQ(Texto(DM->nSQLDataSet), Base);
    EXPECT_EQ(DM->nSQLDataSet->FetchOptions()->Mode(), fmOnDemand);
    EXPECT_TRUE(nUtil::ConverterSQLLigado());
}

TEST_P(nDMClientDataSetFetchTest, NormalModuleGetsTheFilterAddedAndANoKeyModuleNothing) {
    Banco.DM->PerfCadNaoTrazNada = nmfDesconhecido;
    // Set before Modulo(), whose constructor call reads it. There is no table alias here, so the
    // filter names the plain column NOME.
    SQLCliente = T("select * from {s}CLIENTE");
    auto DM = Modulo(nmfNormal);
    DM->FetchRegistros(QStringLiteral("NOME = 'N7'"), QString(), QString(), QString(), QString(), QString(), QString(),
                       -1, -1);
    EXPECT_TRUE(Ultimo().endsWith(T("SQL: SELECT * FROM {s}CLIENTE  where NOME = 'N7'"))) << Ultimo().toStdString();
    // Opened normally (its first packet) and the filtered row added.
    EXPECT_EQ(DM->nClientDataSet->RecordCount(), DM->nClientDataSet->PacketRecords() + 1);
    EXPECT_TRUE(DM->nClientDataSet->Locate(QStringLiteral("NOME"), QStringLiteral("N7")));
    // A normal open needs no impossible condition, so none is stored.
    EXPECT_TRUE(DM->nSQLDataSet->WhereNaoTrazNada.isEmpty());

    // Without key fields: "19 = 91", and "every row" still brings none.
    SQLCliente = T("select c.CODIGO, c.NOME from {s}CLIENTE c where 19 = 91");
    auto Outro = Modulo(nmfNormal);
    EXPECT_EQ(Outro->WhereNaoTrazNada(QString()), QStringLiteral("19 = 91"));
    EXPECT_EQ(Outro->nClientDataSet->WhereNaoTrazNada, QStringLiteral("19 = 91"));
    Outro->FetchRegistros(QString(), QString(), QString(), QString(), QString(), QString(), QString(), -1, -1);
    // With a key, an empty filter turns "C.CODIGO = -195" into "1 = 1". Here "19 = 91" becomes "19
    // > 91", which is just as false, so no row comes.
    EXPECT_TRUE(Ultimo().endsWith(QStringLiteral("WHERE 19 > 91"))) << Ultimo().toStdString();
    EXPECT_EQ(Outro->nClientDataSet->RecordCount(), 0);
    auto SemChave = Modulo();
    // "~" reads the key from the catalog (a name with its schema is not looked up).
    SemChave->Chave = QStringLiteral("~");
    EXPECT_EQ(SemChave->PegarPrimaryKey().toUpper(), GetParam() ? QString() : QStringLiteral("CODIGOEMPRESA;CODIGO"));
}

TEST_P(nDMClientDataSetFetchTest, CountsAndArbitraryFetchesKeepTheModuleText) {
    auto DM = Modulo();
    DM->nClientDataSetOpen();
    const QString Base = Texto(DM->nSQLDataSet);
    // Codes 991 to 1000. The dataset is open and empty at this point, so the 10 can come only from
    // the database.
    EXPECT_EQ(DM->QuantRegistros(QStringLiteral("c.CODIGO > 990"), QString(), QString(), QString(), QString(), QString()), 10);
    // The module's select, with the filter in place of the no-rows condition, is wrapped as a
    // subquery and counted.
    EXPECT_TRUE(Ultimo("QuantRegistros: ").endsWith(T("SQL: select count(1) from (SELECT C.CODIGO, C.NOME FROM {s}CLIENTE C  "
                                                       "where c.CODIGO > 990 ) tab ")))
        << Ultimo("QuantRegistros: ").toStdString();
    // Caught by hand because the message matters: it starts with the method, class, kind and
    // caption, and ends with the failing SQL after a blank line. ADD_FAILURE covers the case where
    // nothing is thrown.
    try {
        DM->QuantRegistros(QStringLiteral("c.NAOEXISTE = 1"), QString(), QString(), QString(), QString(), QString());
        ADD_FAILURE() << "counted";
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("TnDMClientDataSet.QuantRegistros TdmClienteFetch Cadastro: Clientes\r\n")))
            << E.Message().toStdString();
        EXPECT_TRUE(QString(E.Message()).remove(QStringLiteral("/**/ ")).toUpper().endsWith(
            QStringLiteral("\r\n\r\n") + T("select count(1) from (SELECT C.CODIGO, C.NOME FROM {s}CLIENTE C  "
                                               "where c.NAOEXISTE = 1 ) tab ")));
    }
    DM->FetchRegistros2(T("select c.CODIGO, c.NOME from {s}CLIENTE c where c.CODIGO <= 3"));
    DM->FetchRegistros2(T("select c.CODIGO, c.NOME from {s}CLIENTE c where c.CODIGO > 990"));
    // FetchRegistros2 takes a complete select and adds to what is loaded: 3 rows from the first
    // call and 10 from the second.
    EXPECT_EQ(DM->nClientDataSet->RecordCount(), 13);
    EXPECT_EQ(Texto(DM->nSQLDataSet), Base);
    EXPECT_ANY_THROW(DM->FetchRegistros2(QStringLiteral("select NADA from NENHUMA")));
    EXPECT_EQ(Texto(DM->nSQLDataSet), Base);
    EXPECT_EQ(DM->nSQLDataSet->FetchOptions()->Mode(), fmOnDemand);
    EXPECT_TRUE(nUtil::ConverterSQLLigado());
}

TEST_P(nDMClientDataSetFetchTest, LocateFetchBringsAnUnloadedKeyAndQuotesStayLiterals) {
    auto DM = Modulo();
    TnClientDataSet* CDS = DM->nClientDataSet;
    DM->nClientDataSetOpen();
    EXPECT_TRUE(DM->LocateFetch(QStringLiteral("CODIGO"), 500));
    EXPECT_EQ(Codigo(CDS), 500);
    EXPECT_EQ(CDS->RecordCount(), 1);
    // LocateFetch must not leave a handler attached to the dataset after it returns.
    EXPECT_FALSE(CDS->OnFetchLocate);
    // Loaded: no query.
    const qsizetype Antes = bancoteste::Geral().filter(QStringLiteral("FetchRegistros: ")).size();
    EXPECT_TRUE(DM->LocateFetch(QStringLiteral("CODIGO"), 500));
    // A null key on the key fields fetches nothing.
    EXPECT_FALSE(DM->LocateFetch(QStringLiteral("CODIGO"), rtl::Null()));
    // Covers both calls above: neither the loaded key nor the null one may add a fetch line to the
    // log.
    EXPECT_EQ(bancoteste::Geral().filter(QStringLiteral("FetchRegistros: ")).size(), Antes);
    // A quote stays inside the literal.
    EXPECT_FALSE(DM->LocateFetch(QStringLiteral("NOME"), QStringLiteral("x' or '1'='1")));
    // Each quote is doubled, so the whole value is compared as one name. Unescaped, the "or
    // '1'='1'" part would match every client.
    EXPECT_TRUE(Ultimo().endsWith(QStringLiteral("WHERE C.NOME = 'X'' OR ''1''=''1'"))) << Ultimo().toStdString();
    EXPECT_EQ(CDS->RecordCount(), 1);
    // A line break, a comment mark and a statement separator: each must reach the database as part
    // of the value.
    for (const QString& Valor : {QStringLiteral("a\r\nb"), QStringLiteral("x -- y"), QStringLiteral("'; delete from CLIENTE; --")}) {
        SCOPED_TRACE(Valor.toStdString());
        EXPECT_FALSE(DM->LocateFetch(QStringLiteral("NOME"), Valor));
        // The expected text is built by doubling the quotes and nothing else, so line breaks and
        // "--" must pass through unchanged.
        EXPECT_TRUE(Ultimo().endsWith(QStringLiteral("WHERE C.NOME = '") + QString(Valor).replace(u'\'', QStringLiteral("''")).toUpper() + u'\''))
            << Ultimo().toStdString();
    }
    // All the rows are still there, so the delete inside the last value was never executed.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 1000);
    // The handler that was there is asked when nothing came.
    QStringList Perguntas;
    struct TAnterior : TObject {
        QStringList* P;
        void Fetch(const QString& K, const QVariant& V) { *P << K + u'=' + V.toString(); }
    } Anterior;
    Anterior.P = &Perguntas;
    DM->FOnClientDataSetFetchLocate = MakeEvent(&Anterior, &TAnterior::Fetch);
    EXPECT_FALSE(DM->LocateFetch(QStringLiteral("CODIGO"), 5000));
    EXPECT_TRUE(DM->LocateFetch(QStringLiteral("CODIGO"), 7));
    // Code 5000 does not exist and is passed on to the handler; code 7 is fetched, so the handler
    // is not asked. One entry proves both.
    EXPECT_EQ(Perguntas, QStringList{QStringLiteral("CODIGO=5000")});
}

TEST_P(nDMClientDataSetFetchTest, ConsultationLocateSkipsKnownMissesForAMinute) {
    auto DM = Modulo<TdmConClienteFetch>();
    TnClientDataSet* CDS = DM->nClientDataSet;
    SQLCliente = T("select c.CODIGO, c.NOME from {s}CLIENTE c where c.CODIGOEMPRESA = 1");
    // The module was built with the text from SetUp, so changing SQLCliente alone would not reach
    // it.
    CDS->SetCommandText(SQLCliente);
    CDS->SetTipoForm(ntfConGrid);
    CDS->SetPacketRecords(-1);
    CDS->Open();
    // Leaves the dataset open with its columns but no rows, so each locate below has to go to the
    // database or to the record of misses.
    CDS->EmptyDataSet();
    // Counts the key lookups among the texts the hook saw. The select's own "CODIGOEMPRESA = 1"
    // does not match, because the pattern needs " = " right after CODIGO.
    const auto Consultas = [&] {
        return std::count_if(Vistos.begin(), Vistos.end(),
                             [](const QString& S) { return S.contains(QStringLiteral("CODIGO = ")); });
    };
    Vistos.clear();
    DM->nClientDataSetFetchLocate(QStringLiteral("CODIGO"), 77);
    EXPECT_EQ(CDS->RecordCount(), 1);
    EXPECT_EQ(Consultas(), 1);
    DM->nClientDataSetFetchLocate(QStringLiteral("SEQUENCIAL"), QString());
    EXPECT_EQ(Consultas(), 1);
    // A miss: once within the minute, again after it or a refresh.
    DM->nClientDataSetFetchLocate(QStringLiteral("CODIGO"), 5000);
    DM->nClientDataSetFetchLocate(QStringLiteral("CODIGO"), 5000);
    // One query for 77 and one for the first 5000; the second 5000 is answered from the remembered
    // miss.
    EXPECT_EQ(Consultas(), 2);
    // TDateTime counts days, so 61 seconds are 61/86400 of one, just past the minute.
    DM->Relogio = TDateTime{DM->Relogio.Value + 61.0 / 86400};
    DM->nClientDataSetFetchLocate(QStringLiteral("CODIGO"), 5000);
    EXPECT_EQ(Consultas(), 3);
    // The clock is not moved this time, so the fourth query can be due only to the refresh having
    // cleared the remembered miss.
    DM->Refresh();
    DM->nClientDataSetFetchLocate(QStringLiteral("CODIGO"), 5000);
    EXPECT_EQ(Consultas(), 4);
    try {
        // Two field names with a single value cannot be paired, and the call must raise an error
        // before it builds a condition.
        DM->nClientDataSetFetchLocate(QStringLiteral("A;B"), QVariant(QVariantList{1}));
        ADD_FAILURE() << "accepted";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("TdmConClienteFetch.nClientDataSetFetchLocate Campo \"A;B\" configurado errado, "
                                              "favor contatar o suporte."));
    }
}

TEST_P(nDMClientDataSetFetchTest, OnDemandRefreshRereadsTheRowAndDropsOneDeletedElsewhere) {
    auto DM = Modulo();
    TnClientDataSet* CDS = DM->nClientDataSet;
    DM->FetchRegistros(QStringLiteral("c.CODIGO in (7, 8)"), QStringLiteral("c.CODIGO"), QString(), QString(),
                       QString(), QString(), QString(), -1, -1);
    ASSERT_EQ(CDS->RecordCount(), 2);
    // A second connection plays another user: its changes reach the module's dataset only when
    // rows are read again.
    TFDConnection Outra;
    Banco.Configurar(Outra);
    Outra.ExecSQL(Banco.Texto(QStringLiteral("update {s}CLIENTE set NOME = 'Sete' where CODIGO = 7")));
    Outra.ExecSQL(Banco.Texto(QStringLiteral("update {s}CLIENTE set NOME = 'Oito' where CODIGO = 8")));
    // Refresh works on the current row, so the cursor has to be placed first.
    CDS->Locate(QStringLiteral("CODIGO"), 7);
    DM->Refresh();
    EXPECT_EQ(CDS->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Sete"));
    CDS->Locate(QStringLiteral("CODIGO"), 8);
    // Client 8 is already 'Oito' in the database. The old name shows that only the current row was
    // read again.
    EXPECT_EQ(CDS->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("N8"));
    // Gone: out of the grid, no error, nothing for the next apply.
    Outra.ExecSQL(Banco.Texto(QStringLiteral("delete from {s}CLIENTE where CODIGO = 8")));
    DM->Refresh();
    EXPECT_EQ(CDS->RecordCount(), 1);
    // The row must leave without being logged as a local deletion; otherwise the next apply would
    // try to delete a row that no longer exists.
    EXPECT_EQ(CDS->ChangeCount(), 0);
    EXPECT_EQ(CDS->ApplyUpdates(0), 0);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 999);
}

TEST_P(nDMClientDataSetFetchTest, CloseOpenRefreshRunsTheRefreshHandlersOnceWithTheOpenOnesSilent) {
    Banco.DM->PerfCadNaoTrazNada = nmfDesconhecido;
    auto DM = Modulo(nmfNormal);
    TnClientDataSet* CDS = DM->nClientDataSet;
    DM->nClientDataSetOpen();
    // From here on a refresh closes the dataset and opens it again, which would normally fire the
    // open events as well.
    DM->SetEhRefreshCloseOpen(true);
    QStringList Eventos;
    struct TOuvinte : TObject {
        QStringList* E;
        void Abrir(TDataSet*) { *E << QStringLiteral("open"); }
        void Antes(TDataSet*) { *E << QStringLiteral("before"); }
        void Depois(TDataSet*) { *E << QStringLiteral("after"); }
    } Ouvinte;
    Ouvinte.E = &Eventos;
    // Attached after the first open, so that open is not in the list.
    CDS->AfterOpen = MakeEvent(&Ouvinte, &TOuvinte::Abrir);
    CDS->BeforeRefresh = MakeEvent(&Ouvinte, &TOuvinte::Antes);
    CDS->AfterRefresh = MakeEvent(&Ouvinte, &TOuvinte::Depois);
    CDS->SetIndexFieldNames(QStringLiteral("NOME"));
    DM->Refresh();
    // No "open" between the two, although the dataset was reopened.
    EXPECT_EQ(Eventos, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    EXPECT_TRUE(CDS->Active());
    EXPECT_GT(CDS->RecordCount(), 0);
    EXPECT_EQ(CDS->IndexFieldNames(), QStringLiteral("NOME"));
    // The handler was only silenced for the refresh and has to be back in place afterwards.
    EXPECT_TRUE(CDS->AfterOpen);
}

TEST_P(nDMClientDataSetFetchTest, ADetailRefreshRereadsItsRowsAndFetchesOnlyTheMastersOthers) {
    auto Cliente = Modulo();
    Cliente->nClientDataSet->SetIndexFieldNames(QStringLiteral("CODIGO"));
    Cliente->nClientDataSetOpen();
    // The master must stand on client 7 before the detail is linked, because the link takes its
    // value from the master's current row.
    ASSERT_TRUE(Cliente->LocateFetch(QStringLiteral("CODIGO"), 7));
    // Declared before Pedido, so it outlives the dataset that refers to it.
    TDataSource Fonte;
    Fonte.SetDataSet(Cliente->nClientDataSet);
    TdmPedidoFetch Pedido;
    Pedido.SetName(QStringLiteral("dmPedido"));
    TnClientDataSet* CDS = Pedido.nClientDataSet;
    CDS->SetMasterFields(QStringLiteral("CODIGO"));
    CDS->SetMasterSource(&Fonte);
    // Loads three of the client's five orders on purpose, leaving 4 and 5 for the refresh to
    // bring.
    Pedido.FetchRegistros(QStringLiteral("CODCLI = 7 and CODIGO <= 3"), QString(), QString(), QString(), QString(),
                          QString(), QString(), -1, -1);
    ASSERT_EQ(CDS->RecordCount(), 3);
    TFDConnection Outra;
    Banco.Configurar(Outra);
    Outra.ExecSQL(Banco.Texto(QStringLiteral("update {s}PEDIDO set DESCR = 'Novo' where CODIGO = 2")));
    Pedido.Refresh();
    // CODCLI comes from the master's current row, so the exclusion list needs only the rest of the
    // key. Without the NOT part, orders 1 to 3 would arrive a second time.
    EXPECT_TRUE(Ultimo().endsWith(QStringLiteral("WHERE ((CODCLI=7)) AND NOT (CODIGO IN (1, 2, 3))"))) << Ultimo().toStdString();
    // Client 7's five orders, none twice, the loaded ones read again; client 8's stays out.
    EXPECT_EQ(CDS->RecordCount(), 5);
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODCLI;CODIGO"), QVariant(QVariantList{7, 2})));
    EXPECT_EQ(CDS->FieldByName(QStringLiteral("DESCR"))->AsString(), QStringLiteral("Novo"));
    // The link to the master must still be there after the refresh.
    EXPECT_EQ(CDS->MasterSource(), &Fonte);
}

TEST_P(nDMClientDataSetFetchTest, AConsultationOnDemandLocatesThroughLocateFetch2AndKeepsItsHandler) {
    // Consultations have their own connection default. Normal here with an unknown manual mode
    // gives on demand, as in the second row of the mode table.
    Banco.DM->PerfCadNaoTrazNadaCon = nmfNormal;
    auto DM = Modulo<TdmConClienteFetch>(nmfDesconhecido);
    TnClientDataSet* CDS = DM->nClientDataSet;
    CDS->SetTipoForm(ntfConGrid);
    // Called after SetTipoForm, so the module is already of the grid kind when it runs. The
    // handler found on the dataset afterwards is the one the open must keep.
    DM->AfterConstruction();
    const auto Anterior = CDS->OnFetchLocate;
    EXPECT_TRUE(Anterior);
    DM->nClientDataSetOpen();
    EXPECT_EQ(DM->PerfCadNaoTrazNada(), nmfDemanda);
    EXPECT_TRUE(CDS->nLogChanges());
    // The on-demand open moves the earlier handler to this field, the one LocateFetch asks when a
    // fetch brings nothing.
    EXPECT_TRUE(DM->FOnClientDataSetFetchLocate == Anterior);
    EXPECT_EQ(CDS->RecordCount(), 0);
    // A plain Locate on the empty dataset is enough: the row is fetched behind it, and the log
    // line below shows the query.
    EXPECT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 321));
    EXPECT_EQ(CDS->RecordCount(), 1);
    EXPECT_TRUE(Ultimo().endsWith(QStringLiteral("WHERE C.CODIGO = 321"))) << Ultimo().toStdString();
}

TEST_P(nDMClientDataSetFetchTest, TheJoinCaseAddsTheMasterTableAndEveryRowStaysEveryRow) {
    auto DM = Modulo();
    DM->nClientDataSetOpen();
    // Builds the text without running it. The join arguments are the table, its field, the field
    // of the module's select, and the two aliases in the same order. The local name hides the
    // fixture's SQL member.
    const QString SQL = DM->MontarFetchRegistros(QStringLiteral("p.DESCR = 'P1'"), QString(), T("{s}PEDIDO"),
                                                 QStringLiteral("CODCLI"), QStringLiteral("CODIGO"),
                                                 QStringLiteral("p"), QStringLiteral("C"), -1, -1);
    EXPECT_TRUE(QString(SQL).remove(QStringLiteral("/**/ ")).toUpper().contains(T(" LEFT JOIN {s}PEDIDO P ON P.CODCLI = C.CODIGO")))
        << SQL.toStdString();
    // The filter and the select's own condition are joined with AND, each in parentheses, so an
    // "or" in a filter could not spill over into the other part.
    EXPECT_TRUE(SQL.toUpper().contains(QStringLiteral("(P.DESCR = 'P1') AND ( 1 = 1)"))) << SQL.toStdString();
    // If the no-rows condition stayed beside the filter, the AND would make every result empty.
    EXPECT_FALSE(SQL.contains(QStringLiteral("-195"))) << SQL.toStdString();
}

// Bool() gives false and true, so each test runs once on Firebird and once on PostgreSQL, with
// NomeBanco supplying the name of each run.
INSTANTIATE_TEST_SUITE_P(Bancos, nDMClientDataSetFetchTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
