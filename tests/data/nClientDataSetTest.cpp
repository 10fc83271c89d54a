// TnClientDataSet through a provider on TnSQLDataSet over embedded Firebird (TARNEX_TEST_FB_DIR)
// and PostgreSQL (TARNEX_TEST_PG), and in memory where the database adds nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/db/Params.h"
#include "platform/db/Provider.h"
#include "platform/os/Process.h"
#include "platform/rtl/Variant.h"
#include "tests/data/BancosTeste.h"

namespace {

using bancoteste::ErroDe;
using testutil::RequireEnv;

// A data module: its published CDSCODIGO is pointed at the re-created field.
class TDMTeste : public TComponent {
    TARNEX_CLASS(TDMTeste, TComponent)
public:
    using TComponent::TComponent;
    // Published under its name so that re-creating the field called CDSCODIGO can find this member
    // and point it at the replacement.
    TField* CDSCODIGO = nullptr;
};

// An object of the class map.
class TMapaTeste : public TObject {
    TARNEX_CLASS(TMapaTeste, TObject)
public:
    // Filled by the dataset through the published name, so that name has to equal the field name.
    TField* CODIGO = nullptr;
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TDMTeste) {
    P.Component("CDSCODIGO", &TDMTeste::CDSCODIGO);
}
TARNEX_IMPLEMENT_CLASS(TMapaTeste) {
    P.Component("CODIGO", &TMapaTeste::CODIGO);
}

namespace {

// Global because RegistrarCaixa is a plain function without an object. SetUp empties it, so the
// sizes checked in a test count only that test's messages.
QStringList Caixas;
// Takes the place of the message dialog: the text is kept for the checks and 0 is returned at
// once, so nothing waits for a user.
Integer RegistrarCaixa(const QString& Msg, TMsgDlgType, const QStringList&, Integer, Integer, Integer) {
    Caixas << Msg;
    return 0;
}

// Connection, SQL dataset, provider "DSP" and client dataset "CDS" in the data module "DMTeste".
struct TModulo {
    // Declared first because members are initialised in declaration order and the four components
    // below take it as their owner.
    TDMTeste* DM = new TDMTeste(nullptr);
    TnSQLConnection* Con = new TnSQLConnection(DM);
    TnSQLDataSet* SQLDS = new TnSQLDataSet(DM);
    TDataSetProvider* DSP = new TDataSetProvider(DM);
    TnClientDataSet* CDS = new TnClientDataSet(DM);

    TModulo() {
        DM->SetName(QStringLiteral("DMTeste"));
        SQLDS->SetName(QStringLiteral("SQLDS"));
        DSP->SetName(QStringLiteral("DSP"));
        CDS->SetName(QStringLiteral("CDS"));
        // The chain runs from connection to SQL dataset to provider to client dataset; records
        // travel down it and the command text travels up.
        SQLDS->SetSQLConnection(Con);
        DSP->SetDataSet(SQLDS);
        // Without this option a provider refuses command text that comes from the client dataset,
        // and Abrir sends its select in just that way.
        DSP->SetOptions(TProviderOptions{poAllowCommandText});
        // The link is a name and not a pointer, so it must equal the one given to the provider
        // above.
        CDS->SetProviderName(QStringLiteral("DSP"));
    }
    ~TModulo() {
        // Closed while the provider and the connection still exist; deleting DM then frees every
        // component it owns.
        CDS->Close();
        delete DM;
    }
    TModulo(const TModulo&) = delete;
    TModulo& operator=(const TModulo&) = delete;
    // The connection is opened on the first call only, so a test may configure it after
    // construction and may call this more than once.
    void Abrir(const QString& Comando) {
        if (!Con->Connected()) {
            Con->Open();
        }
        CDS->SetCommandText(Comando);
        CDS->Open();
    }
};

// A field of class T named Nome on D, owned by Dono.
template <class T>
T* Campo(TDataSet* D, TComponent* Dono, const QString& Nome, TFieldKind Tipo = fkData) {
    // A field made this way exists before the dataset opens, so opening has to fit it to the
    // server's column instead of creating one of its own choice.
    auto* F = new T(Dono);
    F->SetFieldName(Nome);
    F->SetFieldKind(Tipo);
    // Attached last, so the dataset receives a field that already has its name and kind.
    F->SetDataSet(D);
    return F;
}

// A memory dataset CODIGO integer, NOME string(20) with the rows given, without provider.
void Memoria(TnClientDataSet& D, const std::vector<std::pair<Integer, QString>>& Linhas) {
    // Adds to the definitions instead of replacing them, so D should come without any.
    D.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    D.CreateDataSet();
    for (const auto& [C, N] : Linhas) {
        D.AppendRecord({C, N});
    }
    // Appending leaves the cursor on the last row, and the tests count on starting at the first.
    D.First();
}

Integer Codigo(TnClientDataSet& D) {
    return D.FieldByName(QStringLiteral("CODIGO"))->AsInteger();
}

class nClientDataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database kind, the logs and the hooks are process-wide, so each test starts by
        // resetting them instead of inheriting what the previous one left.
        nTipos::ResetTipoConAtual();
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        // The temporary directory is emptied and made anew, so a test that searches it for log
        // files finds its own only.
        QDir(nUtil::PegarDirTemp()).removeRecursively();
        QDir().mkpath(nUtil::PegarDirTemp());
        Caixas.clear();
        nUtil::PerguntarProc.Definir(&RegistrarCaixa);
    }
    void TearDown() override {
        nUtil::PerguntarProc.Limpar();
        // Handlers set by a test may capture its locals by reference, so they are removed before
        // another test can trigger them.
        nUtil::GanchoNotificarEvento.Limpar();
        // Works from Esquema and Arquivos, so a test that creates a schema or a database has to
        // record it there to get it removed.
        bancoteste::ApagarBancos(Esquema, Arquivos);
        bancoteste::RestaurarModos();
    }
    // Embedded Firebird with T (CODIGO, NOME, CIDADE, VALOR, DATA) and Linhas rows
    // (CODIGO i, NOME "N<i>"), then Extras.
    QString Firebird(Integer Linhas, const QStringList& Extras = {}) {
        // The process id separates test runs that go on at the same time, and the counter
        // separates databases within one run.
        const QString Caminho =
            RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/cds_%1_%2.fdb").arg(getpid()).arg(++Sequencia);
        // Recorded before the database is created, so a creation that fails halfway is still
        // cleaned up.
        Arquivos << Caminho;
        QStringList Comandos{QStringLiteral("create table T (CODIGO integer not null primary key, NOME varchar(40), "
                                            "CIDADE varchar(40), VALOR numeric(15,4), DATA timestamp)")};
        for (Integer i = 1; i <= Linhas; ++i) {
            // The placeholder is used twice, so row 3 is (3, 'N3'); CIDADE, VALOR and DATA stay
            // null.
            Comandos << QStringLiteral("insert into T (CODIGO, NOME) values (%1, 'N%1')").arg(i);
        }
        // The extra commands run last and may rely on the table and its rows.
        bancoteste::CriarFirebirdEmbutido(Caminho, Comandos + Extras);
        return Caminho;
    }
    void NoFirebird(TModulo& M, Integer Linhas, const QStringList& Extras = {}) {
        bancoteste::ConfigurarFirebird(*M.Con, Firebird(Linhas, Extras));
    }
    static void LigarUsoInterno() { bancoteste::LigarUsoInterno(); }

    QString Esquema;
    QStringList Arquivos;
    // Static because the framework builds a new fixture for each test; a counter in the object
    // would start again and repeat a file name.
    static inline int Sequencia = 0;
};

// --- Change log by form kind ------------------------------------------------------------------------

TEST_F(nClientDataSetTest, FormKindDecidesTheChangeLogAndAnOpenDatasetFollowsAtOnce) {
    // In this table the two ntfCon kinds switch the log off and the ntfCad kinds switch it on.
    const struct {
        TnTipoForm Tipo;
        bool Log;
    } Casos[] = {{ntfCadScrollBox, true},  {ntfCadGrid, true}, {ntfConGrid, false}, {ntfCadPersonalizado, true},
                 {ntfConPersonalizado, false}, {ntfCadPage, true}, {ntfCadCxGrid, true}};
    TnClientDataSet D;
    Memoria(D, {{1, QStringLiteral("a")}});
    for (const auto& C : Casos) {
        // Passing through ntfConGrid and ntfCadGrid makes every case start with the log on,
        // whatever the case before it left, so the two false results need a real change.
        D.SetTipoForm(ntfConGrid);
        D.SetTipoForm(ntfCadGrid);
        D.SetTipoForm(C.Tipo);
        EXPECT_EQ(D.nLogChanges(), C.Log) << C.Tipo;
        EXPECT_EQ(D.LogChanges(), C.Log) << C.Tipo;
    }

    // LogChanges reads the engine and stores into nLogChanges, also while closed.
    D.Close();
    // On a closed dataset the value is only remembered; CreateDataSet below puts it into force.
    D.SetLogChanges(true);
    EXPECT_TRUE(D.nLogChanges());
    D.CreateDataSet();
    EXPECT_TRUE(D.LogChanges());

    // A clone takes the source's wanted state, not the one it had.
    D.SetnLogChanges(false);
    TnClientDataSet Clone;
    // Set to the opposite of the source first, so the false found after cloning can only come from
    // D.
    Clone.SetnLogChanges(true);
    Clone.CloneCursor(&D, false);
    EXPECT_FALSE(Clone.nLogChanges());
    EXPECT_FALSE(Clone.LogChanges());
}

// --- Open: change log, declared index, writable fields ----------------------------------------------

TEST_F(nClientDataSetTest, OpenBuildsOnlyTheFirstDeclaredIndexWithItsOptions) {
    TModulo M;
    NoFirebird(M, 0,
               {QStringLiteral("insert into T (CODIGO, NOME) values (1, 'b')"),
                QStringLiteral("insert into T (CODIGO, NOME) values (2, 'A')"),
                QStringLiteral("insert into T (CODIGO, NOME) values (3, 'a')")});
    // The fourth argument makes CODIGO descending and the fifth makes NOME case-insensitive.
    M.CDS->Indexs()->Add(QStringLiteral("IDX_NOME"), QStringLiteral("NOME;CODIGO"), {}, QStringLiteral("CODIGO"),
                         QStringLiteral("NOME"));
    M.CDS->Indexs()->Add(QStringLiteral("IDX_2"), QStringLiteral("CODIGO"));
    M.CDS->Indexs()->Add(QStringLiteral("IDX_3"), QStringLiteral("NOME"));
    M.CDS->SetTipoForm(ntfCadGrid);
    // Runs during the open and locks the first field, so the check further down shows that fields
    // are made writable after this event and not before it.
    M.CDS->AfterOpen = [](TDataSet* D) { D->Fields()->Fields(0)->SetReadOnly(true); };
    M.Abrir(QStringLiteral("select CODIGO, NOME from T"));

    EXPECT_TRUE(M.CDS->LogChanges());
    // The flag is found off once the open has built its index.
    EXPECT_FALSE(M.CDS->PodeCriarIndexs);
    EXPECT_GE(M.CDS->IndexDefs()->IndexOf(QStringLiteral("IDX_NOME")), 0);
    EXPECT_LT(M.CDS->IndexDefs()->IndexOf(QStringLiteral("IDX_2")), 0);
    EXPECT_LT(M.CDS->IndexDefs()->IndexOf(QStringLiteral("IDX_3")), 0);
    EXPECT_FALSE(M.CDS->Fields()->Fields(0)->ReadOnly()) << "fields writable after the after-open event";
    // The definitions are unlocked along with the fields: none keeps the read-only attribute.
    for (Integer i = 0; i < M.CDS->FieldDefs()->Count(); ++i) {
        EXPECT_FALSE(M.CDS->FieldDefs()->Items(i)->Attributes().Contains(faReadonly));
    }

    // NOME case-insensitive, then CODIGO descending.
    M.CDS->SetIndexName(QStringLiteral("IDX_NOME"));
    QList<Integer> Ordem;
    for (M.CDS->First(); !M.CDS->Eof(); M.CDS->Next()) {
        Ordem << Codigo(*M.CDS);
    }
    // Ignoring case 'A' (2) and 'a' (3) are equal, so descending CODIGO puts 3 before 2, and 'b'
    // (1) follows.
    EXPECT_EQ(Ordem, (QList<Integer>{3, 2, 1}));
}

TEST_F(nClientDataSetTest, AFailingDeclaredIndexIsShownNotRaised) {
    TModulo M;
    NoFirebird(M, 2);
    // The result set has no such column, so building the index fails after the records have
    // arrived.
    M.CDS->Indexs()->Add(QStringLiteral("IDX"), QStringLiteral("NADA"));
    const QString Comando = QStringLiteral("select CODIGO, NOME from T");
    EXPECT_NO_THROW(M.Abrir(Comando));
    EXPECT_TRUE(M.CDS->Active());
    ASSERT_EQ(Caixas.size(), 1);
    // The message starts with owner class and dataset name, then the command text, then a blank
    // line before the error itself.
    EXPECT_TRUE(Caixas[0].startsWith(QStringLiteral("TDMTeste.CDS\r\n") + Comando + QStringLiteral("\r\n\r\n")))
        << Caixas[0].toStdString();
    EXPECT_TRUE(Caixas[0].contains(QStringLiteral("NADA")));
}

// --- Parameters and lookups at open -----------------------------------------------------------------

TEST_F(nClientDataSetTest, ADateTimeParameterKeepsItsTimeAtOpenExecuteAndRefresh) {
    TModulo M;
    NoFirebird(M, 0,
               {QStringLiteral("insert into T (CODIGO, DATA) values (1, '2019-03-05 00:00:00')"),
                QStringLiteral("insert into T (CODIGO, DATA) values (2, '2019-03-05 13:05:00')")});
    // If the time were cut off on the way, the parameter would become midnight and pick record 1
    // instead of record 2.
    M.CDS->Params()->CreateParam(ftDateTime, QStringLiteral("D"), ptInput)
        ->SetAsDateTime(rtl::EncodeDateTime(2019, 3, 5, 13, 5, 0, 0));
    M.Abrir(QStringLiteral("select CODIGO from T where DATA = :D"));
    ASSERT_EQ(M.CDS->RecordCount(), 1);
    EXPECT_EQ(Codigo(*M.CDS), 2);
    // A refresh sends the parameters to the provider again, so the time could be lost here even
    // when the open kept it.
    M.CDS->Refresh();
    ASSERT_EQ(M.CDS->RecordCount(), 1);
    EXPECT_EQ(Codigo(*M.CDS), 2);
}

TEST_F(nClientDataSetTest, ALookupFieldFetchesOneResultFieldWhileTheCursorOpens) {
    TModulo M;
    NoFirebird(M, 2);
    TnClientDataSet Nomes;
    // Lookup source in memory with the two codes that the server table holds.
    Memoria(Nomes, {{1, QStringLiteral("um")}, {2, QStringLiteral("dois")}});
    Campo<TnIntegerField>(M.CDS, M.DM, QStringLiteral("CODIGO"));
    auto* Busca = Campo<TnStringField>(M.CDS, M.DM, QStringLiteral("DESCR"), fkLookup);
    Busca->SetKeyFields(QStringLiteral("CODIGO"));
    Busca->SetLookupDataSet(&Nomes);
    Busca->SetLookupKeyFields(QStringLiteral("CODIGO"));
    // Two result fields are declared; while the cursor opens only the first one, NOME, may be in
    // force.
    Busca->SetLookupResultField(QStringLiteral("NOME;CODIGO"));
    QString Durante;
    // BeforeGetRecords fires in the middle of the open, the one moment at which the shortened
    // value can be seen from outside.
    M.CDS->BeforeGetRecords = [&](TObject*, QVariant&) { Durante = Busca->LookupResultField(); };
    M.Abrir(QStringLiteral("select CODIGO from T"));
    EXPECT_EQ(Durante, QStringLiteral("NOME"));
    EXPECT_EQ(Busca->LookupResultField(), QStringLiteral("NOME;CODIGO"));
}

// --- Field re-creation ------------------------------------------------------------------------------

TEST_F(nClientDataSetTest, PostgreSQLRecreatesAFieldWhoseServerTypeChanged) {
    // Kept in the fixture's member, since TearDown drops the schema by that name.
    Esquema = QStringLiteral("cds_%1_%2").arg(getpid()).arg(++Sequencia);
    {
        // The separate connection lives in its own block, so it is gone before the dataset under
        // test connects.
        TFDConnection C;
        bancoteste::Configurar(C, bancoteste::PgParams());
        C.ExecSQL(QStringLiteral("create schema %1").arg(Esquema));
        C.ExecSQL(QStringLiteral("create table %1.t (codigo bigint, nome varchar(40), extra integer)").arg(Esquema));
        C.ExecSQL(QStringLiteral("insert into %1.t values (7, 'sete', 1)").arg(Esquema));
    }
    // Set before the open because the rules for re-creating fields depend on the kind of database.
    nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
    TModulo M;
    bancoteste::Configurar(*M.Con, bancoteste::PgParams());
    // Declared as integer while the server column is bigint, which is the difference that forces a
    // replacement.
    auto* Cod = Campo<TnIntegerField>(M.CDS, M.DM, QStringLiteral("CODIGO"));
    // The same name as the member published by TDMTeste, which lets the replacement be written
    // back to it.
    Cod->SetName(QStringLiteral("CDSCODIGO"));
    Cod->SetDisplayLabel(QStringLiteral("Código"));
    TFieldChars Validos;
    Validos.set('1');
    Cod->SetValidChars(Validos);
    Cod->Definicao()->SetTipoControle(ntcComboBox);
    // Kept to prove that the definition object itself moves to the new field, with its settings,
    // and is not copied.
    TnFieldDefinicao* Definicao = Cod->Definicao();
    M.DM->CDSCODIGO = Cod;
    // A calculated field has no server column to be compared with, so it must come through as the
    // very same object.
    auto* Calc = Campo<TnStringField>(M.CDS, M.DM, QStringLiteral("CALC"), fkCalculated);
    Campo<TnStringField>(M.CDS, M.DM, QStringLiteral("NOME"))->SetSize(40);
    // Counts the requests that reach the provider, which tells a re-creation that really ran from
    // one that returned early.
    Integer Pedidos = 0;
    M.CDS->BeforeGetRecords = [&](TObject*, QVariant&) { ++Pedidos; };

    M.Abrir(QStringLiteral("select codigo, nome, extra from %1.t").arg(Esquema));
    auto* Novo = dynamic_cast<TnLargeIntField*>(M.CDS->FieldByName(QStringLiteral("CODIGO")));
    ASSERT_NE(Novo, nullptr);
    EXPECT_EQ(Novo->AsLargeInt(), 7);
    EXPECT_EQ(Novo->Name(), QStringLiteral("CDSCODIGO"));
    EXPECT_EQ(Novo->DisplayLabel(), QStringLiteral("Código"));
    EXPECT_EQ(Novo->ValidChars(), Validos);
    // The definition changes its owner too; if the old field still owned it, freeing that field
    // would take the definition with it.
    EXPECT_EQ(Novo->Definicao(), Definicao);
    EXPECT_EQ(Definicao->Owner(), Novo);
    EXPECT_EQ(Definicao->TipoControle(), ntcComboBox);
    // The class now fits bigint, but the declared type is remembered and the new field goes on
    // reporting ftInteger as its data type.
    EXPECT_EQ(Definicao->TipoDadoOriginal(), ftInteger);
    EXPECT_EQ(Novo->DataType(), ftInteger);
    EXPECT_EQ(M.DM->CDSCODIGO, Novo);
    EXPECT_EQ(M.CDS->FindField(QStringLiteral("CALC")), Calc);
    QStringList Ordem;
    for (TField* F : *M.CDS->Fields()) {
        Ordem << F->FieldName();
    }
    // The replacement takes the place of the old field, and the undeclared column is added at the
    // end, spelled as the server gives it.
    EXPECT_EQ(Ordem, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("CALC"), QStringLiteral("NOME"),
                                  QStringLiteral("extra")}));
    ASSERT_EQ(Caixas.size(), 1);
    // Only the column without a declared field is announced; the changed type of CODIGO is handled
    // without a message.
    EXPECT_EQ(Caixas[0], QStringLiteral("TnClientDataSet.ReCriarCampos\r\nField não encontrado:extra\r\nDMTeste.CDS"));
    EXPECT_TRUE(M.CDS->JaReCriarCampos);
    EXPECT_TRUE(M.CDS->FieldByName(QStringLiteral("extra"))->DataSet() == M.CDS);

    M.CDS->Close();
    const Integer Antes = Pedidos;
    // JaReCriarCampos is already on, so this call returns before it asks for anything.
    M.CDS->ReCriarCampos();
    EXPECT_EQ(Pedidos, Antes) << "a second run does nothing";
    // Passing true overrides that flag.
    M.CDS->ReCriarCampos(true);
    EXPECT_EQ(Pedidos, Antes + 1) << "a forced one asks the provider again";
    EXPECT_EQ(M.CDS->FindField(QStringLiteral("CODIGO")), Novo) << "nothing differs any more";
}

TEST_F(nClientDataSetTest, OracleRecreationKeepsIntegerFormatsIntegerAndDecimalsFromThePrecision) {
    // Only the kind of database is set, without a connection: a memory dataset behind the provider
    // supplies the column types.
    nTipos::SetTipoConAtual(TTipoCon::Oracle);
    TComponent Dono;
    TClientDataSet Fonte;
    // A size of 0 marks a number without decimals, while PRECO and TAXA below carry two.
    Fonte.FieldDefs()->Add(QStringLiteral("QTD"), ftFMTBcd, 0);
    Fonte.FieldDefs()->Add(QStringLiteral("PRECO"), ftBCD, 2);
    Fonte.FieldDefs()->Add(QStringLiteral("TAXA"), ftBCD, 2);
    Fonte.CreateDataSet();
    auto* DSP = new TDataSetProvider(&Dono);
    DSP->SetName(QStringLiteral("DSP"));
    DSP->SetDataSet(&Fonte);
    auto* D = new TnClientDataSet(&Dono);
    D->SetProviderName(QStringLiteral("DSP"));
    // Two decimals make no sense on a number of size 0, so the re-created field is expected to
    // show "#,##0".
    Campo<TnIntegerField>(D, &Dono, QStringLiteral("QTD"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
    // PRECO keeps its definition's initial precision and TAXA gets one of 2. Both start with the
    // edit format "#", so the different results come from the precision alone.
    auto* Preco = Campo<TnFloatField>(D, &Dono, QStringLiteral("PRECO"));
    Preco->SetEditFormat(QStringLiteral("#"));
    auto* Taxa = Campo<TnFloatField>(D, &Dono, QStringLiteral("TAXA"));
    Taxa->SetEditFormat(QStringLiteral("#"));
    Taxa->Definicao()->SetDadoPrecisao(2);
    D->Open();
    auto* Qtd = dynamic_cast<TFMTBCDField*>(D->FieldByName(QStringLiteral("QTD")));
    ASSERT_NE(Qtd, nullptr);
    EXPECT_EQ(Qtd->DisplayFormat(), QStringLiteral("#,##0"));
    auto* NovoPreco = dynamic_cast<TBCDField*>(D->FieldByName(QStringLiteral("PRECO")));
    auto* NovaTaxa = dynamic_cast<TBCDField*>(D->FieldByName(QStringLiteral("TAXA")));
    ASSERT_NE(NovoPreco, nullptr);
    ASSERT_NE(NovaTaxa, nullptr);
    EXPECT_EQ(NovoPreco->EditFormat(), QStringLiteral("#")) << "DadoPrecisao 32 is not set";
    // The precision of 2 adds ".##" to the format "#".
    EXPECT_EQ(NovaTaxa->EditFormat(), QStringLiteral("#.##"));
    // Closed while Fonte still exists: locals are destroyed in reverse order, so Fonte goes before
    // Dono and the components it owns.
    D->Close();
}

// --- Open failures and compatibility ----------------------------------------------------------------

TEST_F(nClientDataSetTest, AFailedOpenNotifiesRecreatesAndTriesOnceMore) {
    struct Evento {
        bool Inicio;
        Integer Valor;
        QString Texto;
        Byte Tipo;
    };
    std::vector<Evento> Eventos;
    // Collects each notification in order; the handler is removed in TearDown because Eventos is a
    // local.
    nUtil::GanchoNotificarEvento.Definir(nUtil::TNotificarEventoMetodo(
        [&](TObject*, bool I, Integer V, const QString& T, Byte K, Int64) { Eventos.push_back({I, V, T, K}); }));
    TModulo M;
    NoFirebird(M, 1);
    // An integer field over a varchar column makes the first attempt fail. The label is set
    // because the error names the field by it.
    Campo<TnIntegerField>(M.CDS, M.DM, QStringLiteral("NOME"))->SetDisplayLabel(QStringLiteral("Código"));
    M.Abrir(QStringLiteral("select NOME from T"));
    // A single event means a single failed attempt: the retry after the fields were re-created
    // went through.
    ASSERT_EQ(Eventos.size(), 1u);
    EXPECT_TRUE(Eventos[0].Inicio);
    EXPECT_EQ(Eventos[0].Valor, 1);
    EXPECT_EQ(Eventos[0].Tipo, 9);
    EXPECT_TRUE(Eventos[0].Texto.contains(QStringLiteral("Type mismatch for field 'Código'")));
    // The integer field was replaced by one that fits the column, and the record can be read
    // through it.
    EXPECT_NE(dynamic_cast<TnWideStringField*>(M.CDS->FieldByName(QStringLiteral("NOME"))), nullptr);
    EXPECT_EQ(M.CDS->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("N1"));
}

TEST_F(nClientDataSetTest, OnceRecreatedPersistentFieldsMustFitTheDefinitions) {
    TModulo M;
    NoFirebird(M, 1);
    M.Con->Open();
    // Marks the re-creation as already done, so the open cannot repair a mismatch and has to
    // report it.
    M.CDS->JaReCriarCampos = true;
    auto* Cod = Campo<TnIntegerField>(M.CDS, M.DM, QStringLiteral("NOME"));
    Cod->SetDisplayLabel(QStringLiteral("Código"));
    M.CDS->SetCommandText(QStringLiteral("select NOME from T"));
    const QString Tipo = ErroDe([&] { M.CDS->Open(); });
    EXPECT_TRUE(Tipo.contains(QStringLiteral("Type mismatch for field 'Código', expecting: Integer actual: ")))
        << Tipo.toStdString();
    EXPECT_TRUE(Tipo.endsWith(QStringLiteral("\r\nDetalhes: DMTeste.CDS"))) << Tipo.toStdString();
    // Freed so that it leaves the dataset's field list; otherwise the next open would stop at it
    // again, and its name is needed further down.
    delete Cod;

    auto* Valor = Campo<TnBCDField>(M.CDS, M.DM, QStringLiteral("VALOR"));
    Valor->SetDisplayLabel(QStringLiteral("Valor"));
    // The column is numeric(15,4), so a declared size of 2 is compared with 4.
    Valor->SetSize(2);
    M.CDS->SetCommandText(QStringLiteral("select VALOR from T"));
    const QString Erro = ErroDe([&] { M.CDS->Open(); });
    EXPECT_TRUE(Erro.contains(QStringLiteral("Size mismatch for field 'Valor', expecting: 2 actual: 4")))
        << Erro.toStdString();
    delete Valor;

    auto* Nome = Campo<TnWideStringField>(M.CDS, M.DM, QStringLiteral("NOME"));
    auto* Cidade = Campo<TnWideStringField>(M.CDS, M.DM, QStringLiteral("CIDADE"));
    // Both fields are declared as 60 over columns of 40. For texts this is no error: the open
    // brings NOME down to 40.
    Nome->SetSize(60);
    Cidade->SetSize(60);
    Cidade->SetReadOnly(true);
    M.CDS->SetCommandText(QStringLiteral("select NOME, CIDADE from T"));
    M.CDS->Open();
    EXPECT_EQ(Nome->Size(), 40);
    EXPECT_EQ(Cidade->Size(), 60) << "read-only fields keep their size";
}

TEST_F(nClientDataSetTest, PostFailuresNameTheOwnerClassOwnerAndDataset) {
    // With an owner the detail reads class, owner and dataset; without one only the dataset's name
    // is left.
    for (const bool ComDono : {true, false}) {
        TDMTeste Dono;
        Dono.SetName(QStringLiteral("DMTeste"));
        auto* D = ComDono ? new TnClientDataSet(&Dono) : new TnClientDataSet();
        D->SetName(QStringLiteral("CDS"));
        Memoria(*D, {{1, QStringLiteral("a")}});
        // The unique index turns the second record with CODIGO 1 into an error at post, without a
        // database.
        D->AddIndex(QStringLiteral("UNICO"), QStringLiteral("CODIGO"), TIndexOptions{ixUnique});
        const QString Erro = ErroDe([&] { D->AppendRecord({1, QStringLiteral("b")}); });
        EXPECT_TRUE(Erro.endsWith(ComDono ? QStringLiteral("\r\nDetalhes: TDMTeste.DMTeste.CDS")
                                          : QStringLiteral("\r\nDetalhes: CDS")))
            << Erro.toStdString();
        // With an owner the dataset is freed by Dono, which leaves scope at the end of each pass;
        // deleting it here as well would be a second owner's work.
        if (!ComDono) {
            delete D;
        }
    }
}

// --- Fetching, refreshing and emptying --------------------------------------------------------------

TEST_F(nClientDataSetTest, FetchRecordsBringsTheRestUnlessCancelledAndAlwaysEndsTheRefresh) {
    // Without a provider there is nothing to fetch, so the call returns before either refresh
    // event.
    TnClientDataSet SemProvedor;
    Memoria(SemProvedor, {{1, QStringLiteral("a")}});
    Integer Refrescos = 0;
    SemProvedor.BeforeRefresh = [&](TDataSet*) { ++Refrescos; };
    SemProvedor.AfterRefresh = [&](TDataSet*) { ++Refrescos; };
    SemProvedor.FetchRecords();
    EXPECT_EQ(Refrescos, 0);

    TModulo M;
    NoFirebird(M, 35);
    // The open brings one packet of 10 out of 35 records. With fetching on demand off, reading on
    // brings no more, so any growth comes from FetchRecords.
    M.CDS->SetPacketRecords(10);
    M.CDS->SetFetchOnDemand(false);
    Integer Antes = 0, Depois = 0;
    M.CDS->BeforeRefresh = [&](TDataSet*) { ++Antes; };
    M.CDS->AfterRefresh = [&](TDataSet*) { ++Depois; };
    M.Abrir(QStringLiteral("select CODIGO from T order by CODIGO"));
    EXPECT_EQ(M.CDS->RecordCount(), 10);

    // The flag is raised from inside the request, so the fetch is already under way when it is
    // cancelled.
    M.CDS->BeforeGetRecords = [&](TObject*, QVariant&) { M.CDS->CancelarFetchRecords = true; };
    M.CDS->FetchRecords();
    EXPECT_EQ(M.CDS->RecordCount(), 10) << "the packet is dropped";
    M.CDS->Close();
    // The handler must go before the next open, or it would raise the flag again.
    M.CDS->BeforeGetRecords = TRemoteEvent();
    M.CDS->Open();
    // The test never lowers CancelarFetchRecords itself, yet this fetch brings all 35 records, so
    // a cancellation does not carry over to it.
    M.CDS->FetchRecords();
    EXPECT_EQ(M.CDS->RecordCount(), 35);
    // One pair of events for the cancelled fetch and one for the complete fetch.
    EXPECT_EQ(Antes, 2);
    EXPECT_EQ(Depois, 2);

    M.CDS->SetProviderName(QStringLiteral("NADA"));
    EXPECT_THROW(M.CDS->FetchRecords(), EDatabaseError);
    EXPECT_EQ(Depois, 3) << "after-refresh fires on failure too";
}

TEST_F(nClientDataSetTest, RefreshRecordFetchesTheRestAndKeepsThePosition) {
    TModulo M;
    NoFirebird(M, 35);
    // Only 10 of the 35 records are loaded when the single record is refreshed.
    M.CDS->SetPacketRecords(10);
    Integer Antes = 0;
    M.CDS->BeforeRefreshRecord = [&](TDataSet*) { ++Antes; };
    M.Abrir(QStringLiteral("select CODIGO, NOME from T order by CODIGO"));
    M.CDS->SetRecNo(5);
    // The rest is fetched as part of this call: afterwards the provider has no more records and
    // the cursor is still on record 5.
    M.CDS->RefreshRecord();
    EXPECT_EQ(Antes, 1);
    EXPECT_TRUE(M.CDS->ProviderEOF());
    EXPECT_EQ(M.CDS->RecordCount(), 35);
    EXPECT_EQ(Codigo(*M.CDS), 5);
}

TEST_F(nClientDataSetTest, RefreshSuspendsSecondaryIndexesAndRestoresTheCurrentOne) {
    // The current index may be given by its name or by its fields, and the two take different ways
    // back after a refresh.
    for (const bool PorCampos : {false, true}) {
        TModulo M;
        NoFirebird(M, 5);
        M.CDS->SetTipoForm(ntfConGrid);
        // The descending index on CODIGO puts 5 first, while ordering by NOME puts "N1" first, so
        // the last check can tell them apart.
        M.CDS->Indexs()->Add(QStringLiteral("IDX_DESC"), QStringLiteral("CODIGO"), TIndexOptions{ixDescending});
        M.Abrir(QStringLiteral("select CODIGO, NOME from T"));
        if (PorCampos) {
            M.CDS->SetIndexFieldNames(QStringLiteral("NOME"));
        } else {
            M.CDS->SetIndexName(QStringLiteral("IDX_DESC"));
        }
        // Code 2 comes first in neither order, so a cursor that was merely reset would be noticed.
        ASSERT_TRUE(M.CDS->Locate(QStringLiteral("CODIGO"), 2));
        // Start values that the event cannot produce here: if it never fired, the checks below
        // would fail instead of passing on empty texts.
        QString NomeDurante = QStringLiteral("?"), CamposDurante = QStringLiteral("?");
        Integer ChaveDurante = -1;
        M.CDS->BeforeGetRecords = [&](TObject*, QVariant&) {
            NomeDurante = M.CDS->IndexName();
            CamposDurante = M.CDS->IndexFieldNames();
            ChaveDurante = M.CDS->IndexFieldCount();
        };
        M.CDS->Refresh();
        // While records are requested no index is current, by name or by fields.
        EXPECT_EQ(NomeDurante, QString()) << PorCampos;
        EXPECT_EQ(CamposDurante, QString()) << PorCampos;
        EXPECT_EQ(ChaveDurante, 0) << PorCampos;
        // Just the property that was in use gets its value back and the other stays empty.
        EXPECT_EQ(M.CDS->IndexName(), PorCampos ? QString() : QStringLiteral("IDX_DESC"));
        EXPECT_EQ(M.CDS->IndexFieldNames(), PorCampos ? QStringLiteral("NOME") : QString());
        EXPECT_EQ(Codigo(*M.CDS), 2) << PorCampos;
        M.CDS->First();
        EXPECT_EQ(Codigo(*M.CDS), PorCampos ? 1 : 5) << "the index is in force again";
    }
}

TEST_F(nClientDataSetTest, EmptyingWithoutProviderOrLogRecreatesQuietly) {
    TnClientDataSet D;
    Memoria(D, {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}});
    ASSERT_FALSE(D.LogChanges());
    QStringList Eventos;
    // Emptying works by closing and creating again, so the usual open and close events are
    // recorded to prove that they stay silent.
    D.BeforeOpen = [&](TDataSet*) { Eventos << QStringLiteral("BeforeOpen"); };
    D.AfterOpen = [&](TDataSet*) { Eventos << QStringLiteral("AfterOpen"); };
    D.BeforeClose = [&](TDataSet*) { Eventos << QStringLiteral("BeforeClose"); };
    D.AfterClose = [&](TDataSet*) { Eventos << QStringLiteral("AfterClose"); };
    D.AfterEmptyDataSet = [&](TDataSet* S) {
        // Active and empty are both written as 1, so "1 1" means that the handler already sees an
        // open dataset without records.
        Eventos << QStringLiteral("AfterEmptyDataSet %1 %2").arg(S->Active()).arg(S->IsEmpty());
    };
    D.EmptyDataSet();
    EXPECT_EQ(Eventos, QStringList{QStringLiteral("AfterEmptyDataSet 1 1")});
    EXPECT_TRUE(D.Active());
    EXPECT_FALSE(D.LogChanges());
    EXPECT_EQ(D.FieldCount(), 2);
    // The re-created dataset still accepts records with the same two fields.
    D.AppendRecord({3, QStringLiteral("c")});
    EXPECT_EQ(D.RecordCount(), 1);

    // With the log on the platform empties; the event still comes last.
    Eventos.clear();
    // Turns to the second way of emptying; the events seen from outside must be the same.
    D.SetLogChanges(true);
    D.EmptyDataSet();
    EXPECT_EQ(Eventos, QStringList{QStringLiteral("AfterEmptyDataSet 1 1")});
    EXPECT_TRUE(D.LogChanges());
}

TEST_F(nClientDataSetTest, ApplyingWithTheLogOffWarnsAndReportsAnError) {
    TModulo M;
    NoFirebird(M, 1);
    // This form kind switches the log off, so the edit below leaves no change that could be sent
    // to the server.
    M.CDS->SetTipoForm(ntfConGrid);
    M.Abrir(QStringLiteral("select CODIGO, NOME from T"));
    M.CDS->Edit();
    M.CDS->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("x"));
    M.CDS->Post();
    // The result counts one error although nothing was sent, so a caller that tests for zero does
    // not take the data as saved.
    EXPECT_EQ(M.CDS->ApplyUpdates(0), 1);
    ASSERT_EQ(Caixas.size(), 1);
    EXPECT_EQ(Caixas[0], QStringLiteral("TDMTeste(DMTeste).TnClientDataSet(CDS).ApplyUpdates Foi chamado com "
                                        "LogChanges desligado.\r\nIsto significa que alguns dados podem não ser "
                                        "gravados.\r\n\r\nFavor enviar esta mensagem para nosso suporte."));
}

// --- Editing, command text, filters, streaming and mappers ------------------------------------------

TEST_F(nClientDataSetTest, KeyFieldsOfTheCurrentIndexKeepTheirValueWhenProtected) {
    TnClientDataSet D;
    Memoria(D, {{1, QStringLiteral("a")}});
    // Makes CODIGO a key field of the current index, which is what the protection goes by.
    D.SetIndexFieldNames(QStringLiteral("CODIGO"));
    D.PodeAlterarChave = false;
    D.Edit();
    // The 5 is given up without an error when the record is posted, while the change of NOME in
    // the same edit is kept.
    D.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(5);
    D.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("b"));
    EXPECT_NO_THROW(D.Post());
    EXPECT_EQ(Codigo(D), 1);
    EXPECT_EQ(D.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("b"));

    // Inserting is free.
    D.AppendRecord({7, QStringLiteral("c")});
    EXPECT_TRUE(D.Locate(QStringLiteral("CODIGO"), 7));
}

TEST_F(nClientDataSetTest, SQLMirrorsTheCommandTextAndFiltersLoseTableAliases) {
    TnClientDataSet D;
    D.SetCommandText(QStringLiteral("select 1"));
    // A string list ends its text with a line break, hence the trimming before each comparison.
    EXPECT_EQ(D.SQL()->Text().trimmed(), QStringLiteral("select 1"));
    D.SQL()->SetText(QStringLiteral("select 2"));
    EXPECT_EQ(D.CommandText().trimmed(), QStringLiteral("select 2"));

    Memoria(D, {{1, QStringLiteral("a")}});
    // Built from the dataset's own text, so assigning it is no change and must not close the
    // dataset.
    TStringList Mesmo;
    Mesmo.SetText(D.SQL()->Text());
    D.SetSQL(&Mesmo);
    EXPECT_TRUE(D.Active()) << "the same text changes nothing";
    Mesmo.SetText(QStringLiteral("select 3"));
    D.SetSQL(&Mesmo);
    // A different text closes the dataset, since its records no longer belong to the command.
    EXPECT_FALSE(D.Active());
    EXPECT_EQ(D.CommandText().trimmed(), QStringLiteral("select 3"));

    // The prefix "T." belongs to the server's query; the dataset's own fields are known only by
    // their plain names.
    D.SetFilter(QStringLiteral("T.NOME = 'A'"));
    EXPECT_EQ(D.Filter(), QStringLiteral("NOME = 'A'"));
}

TEST_F(nClientDataSetTest, RecordingStreamsOwnedFieldsAndMappersFollowTheFieldList) {
    TComponent Dono;
    auto* D = new TnClientDataSet(&Dono);
    // Owned by the dataset itself and not by Dono, so it is not among the components that Dono
    // owns.
    auto* Proprio = Campo<TnIntegerField>(D, D, QStringLiteral("CODIGO"));
    auto Filhos = [&](TComponent* Raiz) {
        std::vector<TComponent*> Lista;
        // GetChildren hands over its children one by one, so they are gathered into a list to
        // compare.
        D->GetChildren([&](TComponent* C) { Lista.push_back(C); }, Raiz);
        return Lista;
    };
    EXPECT_TRUE(Filhos(&Dono).empty());
    // Only with this flag on is the dataset's own field reported to a root that does not own it.
    D->EmGravacao = true;
    EXPECT_EQ(Filhos(&Dono), std::vector<TComponent*>{Proprio});

    // Leaves the dataset without CODIGO, so the mapper registered next finds nothing to fill.
    delete Proprio;
    auto Mapa = std::make_unique<TMapaTeste>();
    TMapaTeste* M = Mapa.get();
    D->RegistrarMapper(std::move(Mapa));
    EXPECT_EQ(M->CODIGO, nullptr);
    // Attaching a field changes the field list, and that alone fills the mapper, without a new
    // registration or an open.
    auto* Outro = Campo<TnIntegerField>(D, D, QStringLiteral("CODIGO"));
    EXPECT_EQ(M->CODIGO, Outro) << "filled at the field-list change";
    // A mapper is looked up by its class, and the answer is the registered object itself.
    EXPECT_EQ(D->Mapper(TMapaTeste::StaticClass()), M);
    D->MapFree();
    EXPECT_EQ(D->Mapper(TMapaTeste::StaticClass()), nullptr);
}

TEST_F(nClientDataSetTest, StreamsItsSettingsAndReadsThemBack) {
    TComponent DM;
    DM.SetName(QStringLiteral("DM"));
    auto* D = new TnClientDataSet(&DM);
    D->SetName(QStringLiteral("CDS"));
    // Also switches the change log off, which explains the "nLogChanges = False" expected in the
    // text.
    D->SetTipoForm(ntfConGrid);
    D->Caption = QStringLiteral("Clientes");
    D->Acoes()->Add(QStringLiteral("ActImprimir"));
    D->Indexs()->Add(QStringLiteral("IDX"), QStringLiteral("NOME;CODIGO"), TIndexOptions{ixDescending});
    D->GridSettings()->GridDetail()->SetMasterKeyFields(QStringLiteral("CODIGO"));
    D->SetCommandText(QStringLiteral("select 1"));
    TBytesStream Saida;
    rtl::WriteComponentText(Saida, &DM);
    const QByteArray Texto = Saida.Bytes();
    // Values such as 0 and False are expected in the text as well, so they are written and not
    // left out as defaults.
    for (const char* Linha : {"TipoForm = ntfConGrid", "nLogChanges = False", "DataRowHeight = 0",
                              "GridSettings.GridDetail.MasterKeyFields = 'CODIGO'",
                              "GridSettings.GridDetail.OutsideGrid = False", "Acoes.Strings = (", "Indexs = <"}) {
        EXPECT_TRUE(Texto.contains(Linha)) << Linha << "\n" << Texto.toStdString();
    }
    EXPECT_FALSE(Texto.contains("Relatorios")) << "empty lists are not streamed";
    // SQL repeats the command text, so streaming it too would store the same value twice.
    EXPECT_FALSE(Texto.contains("SQL")) << Texto.toStdString();

    TComponent Lido;
    TBytesStream Entrada(Texto);
    // Read into another root, so nothing checked below can come from the original objects.
    rtl::ReadComponentText(Entrada, &Lido);
    auto* L = dynamic_cast<TnClientDataSet*>(Lido.FindComponent(QStringLiteral("CDS")));
    ASSERT_NE(L, nullptr);
    EXPECT_EQ(L->TipoForm(), ntfConGrid);
    EXPECT_FALSE(L->nLogChanges());
    EXPECT_EQ(L->Caption, QStringLiteral("Clientes"));
    EXPECT_EQ(L->Acoes()->Text(), D->Acoes()->Text());
    ASSERT_EQ(L->Indexs()->Count(), 1);
    EXPECT_EQ(L->Indexs()->Items(0)->Fields(), QStringLiteral("NOME;CODIGO"));
    EXPECT_EQ(L->Indexs()->Items(0)->Options(), TIndexOptions{ixDescending});
    EXPECT_EQ(L->GridSettings()->GridDetail()->MasterKeyFields(), QStringLiteral("CODIGO"));
    // Queried from a plain TComponent, so both interfaces must be reachable at run time without
    // knowing the dataset's class.
    IGridSettings* G = dynamic_cast<IGridSettings*>(static_cast<TComponent*>(L));
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(G->GetCaption(), QStringLiteral("Clientes"));
    EXPECT_EQ(G->GetAcoes(), L->Acoes());
    EXPECT_EQ(dynamic_cast<ITarnexDataset*>(static_cast<TComponent*>(L))->GetGridDetail(), L->GridSettings()->GridDetail());
}

// --- Field-name cache -------------------------------------------------------------------------------

TEST_F(nClientDataSetTest, FieldByNameCachesEachSpellingUntilTheFieldsChange) {
    TnClientDataSet D;
    Memoria(D, {{1, QStringLiteral("a")}});
    // The cache is kept by the text as it was asked for: "codigo" and "CODIGO" make two entries
    // that lead to the same field.
    TField* F = D.FieldByName(QStringLiteral("codigo"));
    EXPECT_EQ(D.FieldByName(QStringLiteral("CODIGO")), F);
    EXPECT_EQ(D.CamposEmCache(), 2);
    EXPECT_EQ(D.FieldByName(QStringLiteral("codigo")), F);
    EXPECT_EQ(D.CamposEmCache(), 2);
    // A name that is not found raises and is not stored.
    EXPECT_THROW(D.FieldByName(QStringLiteral("NADA")), EDatabaseError);
    EXPECT_EQ(D.CamposEmCache(), 2);
    // The search and the deletion that follow must work after the buffers were released.
    D.LimparBuffers();
    EXPECT_TRUE(D.Locate(QStringLiteral("CODIGO"), 1)) << "positions come back after the cache is released";
    D.Delete();
    EXPECT_TRUE(D.IsEmpty());
    D.Close();
    // The entries point at fields, so they have to go together with them; a leftover would lead to
    // a destroyed field.
    D.Fields()->Clear();
    EXPECT_EQ(D.CamposEmCache(), 0);
}

// --- Locate and Lookup ------------------------------------------------------------------------------

// A;B over rows (A, B, NOME): (1,1,x) (1,2,y) (2,1,Z) (2,2,w), current index on A;B.
void Indexado(TnClientDataSet& D) {
    D.FieldDefs()->Add(QStringLiteral("A"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("B"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
    D.CreateDataSet();
    D.AppendRecord({1, 1, QStringLiteral("x")});
    D.AppendRecord({1, 2, QStringLiteral("y")});
    D.AppendRecord({2, 1, QStringLiteral("Z")});
    D.AppendRecord({2, 2, QStringLiteral("w")});
    // The records were appended in index order, so their record numbers are the same with the
    // index in force.
    D.AddIndex(QStringLiteral("AB"), QStringLiteral("A;B"));
    D.SetIndexName(QStringLiteral("AB"));
}

TEST_F(nClientDataSetTest, LocateTakesTheKeyPathOnLeadingIndexFieldsAndAnswersLikeThePlatform) {
    TnClientDataSet D;
    Indexado(D);
    // Packs two key values into one variant, the form in which a search over several fields takes
    // them.
    const auto Par = [](Integer A, Integer B) { return QVariant(QVariantList{A, B}); };
    // The key path needs the leading fields of the current index, in index order and without
    // options; spelling does not matter. B alone and B;A fail the first rule. A value that is
    // absent, null or of the wrong type, such as "abc", still counts as a key search.
    const struct {
        QString Campos;
        QVariant Valores;
        TLocateOptions Opcoes;
        bool PelaChave;
    } Casos[] = {
        {QStringLiteral("A;B"), Par(2, 1), {}, true},
        {QStringLiteral("a;b"), Par(1, 2), {}, true},
        {QStringLiteral("A"), 2, {}, true},
        {QStringLiteral("A;B"), Par(3, 1), {}, true},
        {QStringLiteral("A"), QStringLiteral("abc"), {}, true},
        {QStringLiteral("A"), rtl::Null(), {}, true},
        {QStringLiteral("B"), 2, {}, false},
        {QStringLiteral("B;A"), Par(1, 2), {}, false},
        {QStringLiteral("A;B"), Par(2, 2), TLocateOptions{loCaseInsensitive}, false},
        {QStringLiteral("NOME"), QStringLiteral("z"), TLocateOptions{loCaseInsensitive}, false},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Campos.toStdString() + " " + nUtil::nVarToStr(C.Valores, QStringLiteral("|")).toStdString());
        D.First();
        bool Plataforma = false;
        Integer Onde = -1;
        const QString ErroPlataforma = ErroDe([&] {
            // The qualified call runs the base class's search on the same records, which gives the
            // answer to compare with.
            Plataforma = D.TClientDataSet::Locate(C.Campos, C.Valores, C.Opcoes);
            Onde = D.RecNo();
        });
        // Back to the same starting point, so that the first search cannot help the second one.
        D.First();
        // The counter only grows, so the difference over the call shows which path was taken.
        const Integer Antes = D.BuscasPorChave();
        const bool Nosso = D.Locate(C.Campos, C.Valores, C.Opcoes);
        EXPECT_EQ(D.BuscasPorChave() - Antes, C.PelaChave ? 1 : 0);
        if (ErroPlataforma == QStringLiteral("<none>")) {
            EXPECT_EQ(Nosso, Plataforma);
            if (Nosso) {
                EXPECT_EQ(D.RecNo(), Onde);
            }
        } else {
            // Where the base class raises over a value that the field refuses, this Locate answers
            // false.
            EXPECT_FALSE(Nosso) << "a refused key value clears the key field: " << ErroPlataforma.toStdString();
        }
    }
    D.EmptyDataSet();
    EXPECT_FALSE(D.Locate(QStringLiteral("A"), 1));
}

TEST_F(nClientDataSetTest, LocateAsksTheModuleForMissingRecordsAndLogsTheRepeatedSearchError) {
    // The general log has to be on for the last check to find its entry.
    nUtilLogar::LogGeral()->SetEh(true);
    TnClientDataSet D;
    D.SetName(QStringLiteral("CDS"));
    Indexado(D);
    D.SetTipoForm(ntfConGrid);
    // Shows only the record (1, 1, x); both records with A = 2 are loaded but hidden.
    D.SetFilter(QStringLiteral("NOME = 'x'"));
    D.SetFiltered(true);
    QStringList Pedidos;
    D.OnFetchLocate = [&](const QString& Campos, const QVariant& Valores) {
        Pedidos << Campos + u'=' + nUtil::nVarToStr(Valores, QStringLiteral("|"));
        // The search switches the filter off for a while, and the module must not be called in
        // that state.
        EXPECT_TRUE(D.Filtered()) << "the filter is on again";
    };
    // Hidden by the filter but loaded: found with the filter off, no request.
    EXPECT_TRUE(D.Locate(QStringLiteral("A"), 2));
    EXPECT_TRUE(Pedidos.isEmpty());
    EXPECT_TRUE(D.Filtered());

    // Not loaded: the module is asked, then searched again.
    EXPECT_FALSE(D.Locate(QStringLiteral("A"), 9));
    EXPECT_EQ(Pedidos, QStringList{QStringLiteral("A=9")});
    D.OnFetchLocate = [&](const QString&, const QVariant&) {
        // The name "novo" does not pass the filter, so the record is looked at with the filter
        // off.
        D.SetFiltered(false);
        D.AppendRecord({9, 9, QStringLiteral("novo")});
    };
    EXPECT_TRUE(D.Locate(QStringLiteral("A"), 9));
    EXPECT_EQ(D.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("novo"));

    // Closing the dataset makes the repeated search raise. The error goes to the log and the
    // caller just gets false.
    D.OnFetchLocate = [&](const QString&, const QVariant&) { D.Close(); };
    EXPECT_FALSE(D.Locate(QStringLiteral("A"), 8));
    const QStringList Log = bancoteste::Geral();
    ASSERT_FALSE(Log.isEmpty());
    EXPECT_TRUE(Log.last().contains(QStringLiteral("TnClientDataSet.Locate "))) << Log.last().toStdString();
}

TEST_F(nClientDataSetTest, LookupOfAKeyWithASemicolonSearchesNothing) {
    TnClientDataSet D;
    Indexado(D);
    const Integer Antes = D.BuscasPorChave();
    // One field is given a value with a semicolon, so no search is made and without a handler the
    // result is null.
    EXPECT_TRUE(rtl::VarIsNull(D.Lookup(QStringLiteral("A"), QStringLiteral("1;2"), QStringLiteral("NOME"))));
    // The handler supplies the result when nothing is found; its text shows which fields and
    // values it was given.
    D.OnNotFetchLocate = [](const QString& Campos, const QVariant& Valores) {
        return QVariant(Campos + u'?' + Valores.toString());
    };
    EXPECT_EQ(D.Lookup(QStringLiteral("A"), QStringLiteral("1;2"), QStringLiteral("NOME")), QVariant(QStringLiteral("A?1;2")));
    // Neither of the two calls moved the counter of key searches.
    EXPECT_EQ(D.BuscasPorChave(), Antes);

    // Starts on the last record, number 4, so that a lookup which moved the cursor would be
    // noticed.
    D.Last();
    EXPECT_EQ(D.Lookup(QStringLiteral("A;B"), QVariantList{1, 2}, QStringLiteral("NOME")), QVariant(QStringLiteral("y")));
    EXPECT_EQ(D.RecNo(), 4) << "the current record stays";
    EXPECT_EQ(D.BuscasPorChave(), Antes + 1);

    auto* B = dynamic_cast<TNumericField*>(D.FieldByName(QStringLiteral("B")));
    B->SetDisplayFormat(QStringLiteral("000"));
    // Several result fields come back as a list of values in the order asked for, here "Z" and the
    // number 1.
    const QVariant Valores = D.Lookup(QStringLiteral("A;B"), QVariantList{2, 1}, QStringLiteral("NOME;B"));
    EXPECT_EQ(Valores.toList(), (QVariantList{QStringLiteral("Z"), 1}));
    // With this on, the list holds display texts, so the format "000" turns the 1 into "001".
    D.LookupMultIsText = true;
    const QVariant Textos = D.Lookup(QStringLiteral("A;B"), QVariantList{2, 1}, QStringLiteral("NOME;B"));
    EXPECT_EQ(Textos.toList(), (QVariantList{QStringLiteral("Z"), QStringLiteral("001")})) << "texts";
    // No record has A = 5, so the handler answers after a real search as well.
    EXPECT_EQ(D.Lookup(QStringLiteral("A"), 5, QStringLiteral("NOME")), QVariant(QStringLiteral("A?5")));
}

// --- Approximate key search -------------------------------------------------------------------------

TEST_F(nClientDataSetTest, ApproximateKeySearchByMode) {
    // The keys are 10, 20 and 30 and the cursor starts on 20. gkaME takes the nearest key below,
    // gkaMEIG the same or below, gkaIG the same only, gkaMAIG the same or above and gkaMA the
    // nearest above. For 25, gkaME goes to 20 and gkaMAIG to 30. A failed search leaves the cursor
    // on 20.
    const struct {
        TgkaTipo Modo;
        Integer Chave;
        bool Resultado;
        Integer Fica;
    } Casos[] = {
        {gkaME, 20, true, 10},   {gkaME, 25, true, 20},    {gkaME, 35, true, 30},   {gkaME, 5, false, 20},
        {gkaMEIG, 20, true, 20}, {gkaMEIG, 25, true, 20},  {gkaMEIG, 5, false, 20}, {gkaIG, 25, false, 20},
        {gkaIG, 30, true, 30},   {gkaMAIG, 25, true, 30},  {gkaMAIG, 35, false, 20}, {gkaMAIG, 5, true, 10},
        {gkaMAIG, 30, true, 30}, {gkaMA, 20, true, 30},    {gkaMA, 30, false, 20},  {gkaMA, 5, true, 10},
    };
    TnClientDataSet D;
    Memoria(D, {{10, QStringLiteral("a")}, {20, QStringLiteral("b")}, {30, QStringLiteral("c")}});
    D.SetIndexFieldNames(QStringLiteral("CODIGO"));
    for (const auto& C : Casos) {
        SCOPED_TRACE(std::to_string(C.Modo) + " " + std::to_string(C.Chave));
        // Each case starts from the middle record, so both a move either way and a cursor left in
        // place can be told.
        D.SetRecNo(2);
        // From here until the search, values set on fields go into the search key and not into the
        // record.
        D.SetKey();
        D.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(C.Chave);
        EXPECT_EQ(D.GotoKeyAproximado(C.Modo), C.Resultado);
        EXPECT_EQ(Codigo(D), C.Fica);
    }

    // One record above the key: nothing is below it.
    TnClientDataSet Um;
    Memoria(Um, {{10, QStringLiteral("a")}});
    Um.SetIndexFieldNames(QStringLiteral("CODIGO"));
    Um.SetKey();
    Um.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(5);
    EXPECT_FALSE(Um.GotoKeyAproximado(gkaME));

    D.SetKey();
    D.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(25);
    // The index has one field and the dataset two, so three key fields are more than either can
    // supply.
    D.SetKeyFieldCount(3);
    EXPECT_EQ(ErroDe([&] { D.GotoKeyAproximado(gkaME); }),
              QStringLiteral("Exception: TnClientDataSet.GotoKeyAproximado.GetVal KeyFieldCount > FieldCount"));
}

// --- Position stacks --------------------------------------------------------------------------------

TEST_F(nClientDataSetTest, PositionStacksRestoreInReverseAndSkipGoneRecords) {
    TnClientDataSet D;
    Memoria(D, {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}});
    // Both stacks raise this same text when there is nothing to restore, including the bookmark
    // stack.
    const QString Mensagem = QStringLiteral("Exception: RestoreSavePoint: Não foi chamado o SetSavePoint");
    EXPECT_EQ(ErroDe([&] { D.RestoreSavePoint(); }), Mensagem);
    EXPECT_EQ(ErroDe([&] { D.RestoreBookmark(); }), Mensagem);

    // Saves the positions 1, 2 and 3, which have to come back as 3, 2 and 1.
    for (Integer i = 1; i <= 3; ++i) {
        D.SetRecNo(i);
        D.SetSavePoint();
    }
    D.First();
    for (Integer i = 3; i >= 1; --i) {
        D.RestoreSavePoint();
        EXPECT_EQ(Codigo(D), i);
    }
    // Each restore used up its entry, so the fourth finds the stack empty.
    EXPECT_EQ(ErroDe([&] { D.RestoreSavePoint(); }), Mensagem);

    D.SetRecNo(2);
    D.SaveBookmark();
    // The saved record is gone when its bookmark is restored: the cursor then stays where Last put
    // it, on 3, and no error is raised.
    D.Delete();
    D.Last();
    EXPECT_NO_THROW(D.RestoreBookmark());
    EXPECT_EQ(Codigo(D), 3);
    EXPECT_EQ(ErroDe([&] { D.RestoreBookmark(); }), Mensagem) << "the entry was removed";
    // An empty bookmark is reported as not valid.
    EXPECT_FALSE(D.BookmarkValid(TBookmark()));
    EXPECT_FALSE(D.IsRanged());
    D.SetIndexFieldNames(QStringLiteral("CODIGO"));
    // Needs the index set just above, since the bounds apply to the fields of the current index.
    D.SetRange({1}, {1});
    EXPECT_TRUE(D.IsRanged());
}

// --- Index fields -----------------------------------------------------------------------------------

TEST_F(nClientDataSetTest, InternalUseTimesNewIndexFieldNames) {
    // New index texts are written to a warning file only in this mode; TearDown puts the modes
    // back.
    LigarUsoInterno();
    TnClientDataSet D;
    D.SetName(QStringLiteral("CDS"));
    Memoria(D, {{2, QStringLiteral("a")}, {1, QStringLiteral("b")}});
    const QDir Pasta(nUtil::PegarDirTemp());
    // The process id is part of the file name, while the rest after it is left open by the
    // wildcard.
    const QString Padrao = QStringLiteral("* Advertencia IndexFieldNames %1ThID*.wog").arg(QCoreApplication::applicationPid());
    // Joins the contents of all matching files, so the whole output can be compared before and
    // after a call.
    auto Log = [&] {
        QString Texto;
        for (const QString& Nome : Pasta.entryList({Padrao}, QDir::Files)) {
            Texto += QString::fromLatin1(testutil::ReadAll(Pasta.filePath(Nome)));
        }
        return Texto;
    };
    D.SetIndexFieldNames(QStringLiteral("CODIGO"));
    const QString Primeiro = Log();
    EXPECT_TRUE(Primeiro.contains(QStringLiteral(" CDS CODIGO"))) << Primeiro.toStdString();
    // Compared with the value already in force, so setting it again is not timed and adds no line.
    D.SetIndexFieldNames(QStringLiteral("CODIGO"));
    EXPECT_EQ(Log(), Primeiro) << "the same value writes nothing";
    D.First();
    EXPECT_EQ(Codigo(D), 1);

    EXPECT_EQ(D.CamposIndice(), QStringLiteral("CODIGO"));
    // CamposIndice gives the fields of the current index whether it was chosen by fields, as
    // above, or by name, as here.
    D.AddIndex(QStringLiteral("NC"), QStringLiteral("NOME;CODIGO"));
    D.SetIndexName(QStringLiteral("NC"));
    EXPECT_EQ(D.CamposIndice(), QStringLiteral("NOME;CODIGO"));
    // Setting it works through IndexFieldNames, so the named index is no longer the current one.
    D.SetCamposIndice(QStringLiteral("NOME"));
    EXPECT_EQ(D.IndexFieldNames(), QStringLiteral("NOME"));
}

// --- Bad packets ------------------------------------------------------------------------------------

TEST_F(nClientDataSetTest, ARefusedPacketLeavesNothingHalfMade) {
    TnClientDataSet D;
    // The length 14 is given because the second packet contains zero bytes, and a plain text
    // constructor would stop at the first of them.
    for (const QByteArray& Pacote : {QByteArray("lixo"), QByteArray("TNXPACK\0\1\0\xff\xff\xff\xff", 14)}) {
        EXPECT_THROW(D.SetData(Pacote), EDatabaseError);
        // The same dataset is used for both packets, so a refusal must leave it closed and without
        // fields for the next attempt.
        EXPECT_FALSE(D.Active());
        EXPECT_EQ(D.FieldCount(), 0);
    }
}

}  // namespace
