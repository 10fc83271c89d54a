// Table modules linked on embedded Firebird: two modules of CLIENTE kept in step, rows handed to a
// consultation, and an on-demand orders module following its client module, with the lookup
// datasets of its fields.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtilLogar.h"
#include "core/nUtil/Ganchos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/util/nUtilDB_Fields.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateTime.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/datamodules/FormDadosTeste.h"
#include "ui/nFrm_U.h"

namespace {

// Holds each message that Registrar receives, so a test can check both how many boxes were raised
// and their text. It is a global that outlives the fixture, hence the clear in SetUp.
QStringList Caixas;
// Takes the place of the message box through nUtil::PerguntarProc: it records the text and returns
// 0 at once, so an error path under test does not wait for a user.
Integer Registrar(const QString& Msg, TMsgDlgType, const QStringList&, Integer, Integer, Integer) {
    Caixas << Msg;
    return 0;
}

// Builds the script that Banco receives: clients 1 to 8 with OBS, VALOR and NASC null, and three
// orders each for clients 1 and 7. Clients 2 to 6 and 8 have no orders. The tests rely on these
// exact counts and keys.
QStringList Tabelas() {
    QStringList L = {
        QStringLiteral("create table CLIENTE (CODIGO integer not null primary key, NOME varchar(30), "
                       "OBS varchar(10), VALOR numeric(15,2), NASC date, ATIVO smallint)"),
        QStringLiteral("create table PEDIDO (CODCLI integer not null, CODIGO integer not null, DESCR varchar(10), "
                       "primary key (CODCLI, CODIGO))")};
    for (int I = 1; I <= 8; ++I) {
        // QString::arg replaces both %1 marks with the same number, so I = 3 inserts key 3 with
        // the name N3.
        L << QStringLiteral("insert into CLIENTE values (%1, 'N%1', null, null, null, 1)").arg(I);
    }
    for (int I = 1; I <= 3; ++I) {
        L << QStringLiteral("insert into PEDIDO values (7, %1, 'P7-%1')").arg(I);
        L << QStringLiteral("insert into PEDIDO values (1, %1, 'P1-%1')").arg(I);
    }
    return L;
}

// What ValidarDado refuses, and the refreshes the client modules made.
QString Recusar;
// Raised by TdmCliSinc::Refresh across all its instances, including the lookup module that the
// tests never hold by type, which is why it is a global and not a member.
int Refreshes = 0;

class TdmCliSinc : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCliSinc, TnDMClientDataSet)
public:
    explicit TdmCliSinc(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE"));
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODIGO"));
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
    // Throws only when Recusar is filled and equals the row's NOME. While Recusar is empty every
    // row passes, so a test switches the refusal on just for the step that needs it.
    void ValidarDado() override {
        if (!Recusar.isEmpty() && nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString() == Recusar) {
            throw Exception(QStringLiteral("Nome recusado"));
        }
    }
    // Counts before calling the base, so a refresh that fails in the base is counted as well.
    void Refresh() override {
        ++Refreshes;
        TnDMClientDataSet::Refresh();
    }
};
TARNEX_IMPLEMENT_CLASS(TdmCliSinc) {}
TARNEX_CLASS_OPERATIONS(TdmCliSinc)

// A consultation of the clients that shows only some of their columns.
class TdmConCliSinc : public TnDMClientDataSet {
    TARNEX_CLASS(TdmConCliSinc, TnDMClientDataSet)
public:
    explicit TdmConCliSinc(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        // The false condition makes the query deliver its columns but no rows, so rows seen later
        // in this module were copied in. NOME is left out on purpose: a filter on it cannot be
        // applied here.
        nSQLDataSet->SetCommandText(QStringLiteral("select CODIGO, OBS from CLIENTE where 1 = 0"));
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
    // Throws before the base copies anything when Falhar is set, which gives the caller a failure
    // in the middle of its row loop.
    void SincroCopiarDados(TDataSet* D) override {
        if (Falhar) {
            throw Exception(QStringLiteral("falhou"));
        }
        TnDMClientDataSet::SincroCopiarDados(D);
    }
    bool Falhar = false;
};
TARNEX_IMPLEMENT_CLASS(TdmConCliSinc) {}
TARNEX_CLASS_OPERATIONS(TdmConCliSinc)

// The orders of the current client, on demand.
class TdmPedSinc : public TnDMClientDataSet {
    TARNEX_CLASS(TdmPedSinc, TnDMClientDataSet)
public:
    explicit TdmPedSinc(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select CODCLI, CODIGO, DESCR from PEDIDO"));
        nClientDataSet->Caption = QStringLiteral("Pedidos");
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODCLI;CODIGO"));
        // Set in the constructor so that each instance is on demand from the start, the later
        // grandchild module included.
        SetPerfCadNaoTrazNadaManual(nmfDemanda);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODCLI;CODIGO"); }
    // The detail's own fields that match the master fields.
    QString PegarMasterFields() override { return QStringLiteral("CODCLI"); }
};
TARNEX_IMPLEMENT_CLASS(TdmPedSinc) {}
TARNEX_CLASS_OPERATIONS(TdmPedSinc)

using TfrmSinc = formteste::TfrmDados;

// Counts the calls of a notify or dataset event.
struct TContagem : TObject {
    int N = 0;
    void Notificar(TObject*) { ++N; }
    void DataSet(TDataSet*) { ++N; }
};

// A clear text for an enciphered field.
struct TDecifra : TObject {
    // Puts a prefix before the stored value, so an assertion can tell text obtained through
    // OnGetText from the raw content: cif becomes claro cif.
    void Texto(TField* F, QString& Text, bool) { Text = QStringLiteral("claro ") + F->AsString(); }
};

class nDMClientDataSetSincroTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The classes are registered before any module is created.
        rtl::RegisterClasses({TdmCliSinc::StaticClass(), TdmConCliSinc::StaticClass(), TdmPedSinc::StaticClass(),
                              TfrmSinc::StaticClass()});
        // These globals keep their values from one test to the next, so each test starts by
        // emptying them.
        Caixas.clear();
        Recusar.clear();
        Refreshes = 0;
        nUtil::PerguntarProc.Definir(&Registrar);
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        bancoteste::LigarLogs();
        Banco.DM->nSQLConnection->Open();
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global only borrows the module. The fixture's unique_ptr owns it, and TearDown sets
        // the global to null after freeing it.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        Conversor.Textos = &Vistos;
        // The hook holds pointers into this fixture (Conversor, and through it Vistos), so
        // TearDown must reset it before the fixture is destroyed.
        nUtil::GanchoConverterSQL.Definir(MakeEvent(&Conversor, &TConversor::Converter));
    }
    void TearDown() override {
        nUtil::ReiniciarConverterSQL();
        nUtil::PerguntarProc.Limpar();
        SQL.reset();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        nUtilLogar::ReiniciarLogar();
    }
    template <class T>
    std::unique_ptr<T> Modulo(const char* Nome) {
        // The caller owns the module. The name is given after construction, so constructors cannot
        // depend on it.
        auto DM = std::make_unique<T>();
        DM->SetName(QLatin1String(Nome));
        return DM;
    }
    static TField* F(TnDMClientDataSet* DM, const char* Nome) {
        return DM->nClientDataSet->FieldByName(QString::fromLatin1(Nome));
    }
    // The statements on PEDIDO the SQL hook saw.
    int SelectsPedido() const {
        // Counts the log lines that mention a fetch by TdmPedSinc and subtracts the baseline in
        // FetchAntes. With the baseline at its initial 0, it returns the total so far.
        return static_cast<int>(bancoteste::Geral().filter(QStringLiteral("FetchRegistros: TdmPedSinc")).size()) - FetchAntes;
    }
    int FetchAntes = 0;
    struct TConversor : TObject {
        QStringList* Textos = nullptr;
        // Only records the statement and leaves S unchanged, so the SQL that runs is the one the
        // module wrote. The texts serve as the failure message of the fetch count.
        void Converter(TDataSet*, QString& S) { *Textos << S; }
    } Conversor;
    QStringList Vistos;
    // Built with the fixture object, thus before SetUp opens its connection, and anew for each
    // test. Declared before SQL, so it is destroyed after it.
    moduloteste::TBancoModulo Banco{false, Tabelas()};
    std::unique_ptr<TnDMSQLDataSet> SQL;
};

// ---- Synchronisation ---------------------------------------------------------------------------

TEST_F(nDMClientDataSetSincroTest, ARowIsCopiedByNameWithReadOnlyLiftedAndAnEncipheredFieldAsItsClearText) {
    // Two instances of the same class, each with its own dataset, so a value can reach B only
    // through the copy.
    auto A = Modulo<TdmCliSinc>("dmCliA");
    auto B = Modulo<TdmCliSinc>("dmCliB");
    A->nClientDataSetOpen();
    B->nClientDataSetOpen();
    A->nClientDataSet->Locate(QStringLiteral("CODIGO"), 3, {});
    A->nClientDataSet->Edit();
    F(A.get(), "OBS")->SetAsString(QStringLiteral("cif"));
    TDecifra Decifra;
    // The field is marked as enciphered and also given a text handler. The copy is expected to
    // take the handler's text, so B receives claro cif and not the stored cif.
    nClientDataSet_U::DefinicaoDe(F(A.get(), "OBS"))->SetCriptografar(true);
    F(A.get(), "OBS")->OnGetText = MakeEvent(&Decifra, &TDecifra::Texto);
    F(B.get(), "NOME")->SetReadOnly(true);
    // B must be in edit state before the call, because SincroCopiarDados is used here only to fill
    // fields; finding the row and posting belong to SincroInserirOuAlterar.
    B->nClientDataSet->Edit();
    B->SincroCopiarDados(A->nClientDataSet);
    EXPECT_EQ(F(B.get(), "CODIGO")->AsInteger(), 3);
    EXPECT_EQ(F(B.get(), "NOME")->AsString(), QStringLiteral("N3")) << "read-only lifted for the copy";
    EXPECT_TRUE(F(B.get(), "NOME")->ReadOnly()) << "and restored";
    EXPECT_EQ(F(B.get(), "OBS")->AsString(), QStringLiteral("claro cif"));
    // B's row now carries the key 3 of another row, so the edit is dropped instead of posted.
    B->nClientDataSet->Cancel();
    A->nClientDataSet->Cancel();
}

TEST_F(nDMClientDataSetSincroTest, InsertOrReplaceFindsTheRowByItsIndexFillsRequiredNullsAndPosts) {
    auto A = Modulo<TdmCliSinc>("dmCliA");
    auto B = Modulo<TdmCliSinc>("dmCliB");
    A->nClientDataSetOpen();
    B->nClientDataSetOpen();
    int Buscas = 0;
    struct TContador : TObject {
        int* N = nullptr;
        void Buscar(const QString&, const QVariant&) { ++*N; }
    } Contador;
    Contador.N = &Buscas;
    // The counter must stay at 0 through the whole test: the synchronisation has to find rows
    // among those already loaded and not ask the database for them.
    B->nClientDataSet->OnFetchLocate = MakeEvent(&Contador, &TContador::Buscar);
    // An existing row: edited in place, no query.
    A->nClientDataSet->Locate(QStringLiteral("CODIGO"), 2, {});
    A->nClientDataSet->Edit();
    F(A.get(), "NOME")->SetAsString(QStringLiteral("Mudou"));
    A->nClientDataSet->Post();
    // The baseline for the three counts that follow: unchanged after an edit, one more after the
    // append, and back to this number after the delete.
    const int Linhas = B->nClientDataSet->RecordCount();
    B->SincroInserirOuAlterar(A->nClientDataSet);
    EXPECT_EQ(B->nClientDataSet->RecordCount(), Linhas);
    EXPECT_EQ(F(B.get(), "NOME")->AsString(), QStringLiteral("Mudou"));
    EXPECT_EQ(B->nClientDataSet->State(), dsBrowse);
    EXPECT_EQ(Buscas, 0) << "the fetch-locate handler is parked";
    EXPECT_TRUE(B->nClientDataSet->OnFetchLocate) << "and back";

    // A new row: appended, the required nulls filled by type.
    for (const char* C : {"NOME", "VALOR", "NASC", "ATIVO"}) {
        // Required is set on B alone, so A can still post a row with nulls and B has to fill them.
        // The four fields cover text, numeric, date and integer; OBS stays optional as the
        // counter-case.
        F(B.get(), C)->SetRequired(true);
    }
    A->nClientDataSet->Append();
    // Only the key is given, so the other fields of the new row reach B as null.
    F(A.get(), "CODIGO")->SetAsInteger(20);
    A->nClientDataSet->Post();
    B->SincroInserirOuAlterar(A->nClientDataSet);
    ASSERT_EQ(B->nClientDataSet->RecordCount(), Linhas + 1);
    ASSERT_EQ(F(B.get(), "CODIGO")->AsInteger(), 20);
    EXPECT_EQ(F(B.get(), "NOME")->AsString(), QStringLiteral("*"));
    EXPECT_EQ(F(B.get(), "VALOR")->AsFloat(), 0.0);
    EXPECT_EQ(F(B.get(), "ATIVO")->AsInteger(), 0);
    EXPECT_EQ(F(B.get(), "NASC")->AsDateTime(), rtl::EncodeDate(1900, 1, 1));
    EXPECT_TRUE(F(B.get(), "OBS")->IsNull()) << "not required: left null";
    EXPECT_TRUE(Caixas.isEmpty()) << Caixas.join(u'|').toStdString();

    // A refused row: the message, the row cancelled, nothing raised.
    A->nClientDataSet->Locate(QStringLiteral("CODIGO"), 4, {});
    A->nClientDataSet->Edit();
    F(A.get(), "NOME")->SetAsString(QStringLiteral("Recusado"));
    A->nClientDataSet->Post();
    // Set only after A has posted, because A is of the same class and goes through the same
    // ValidarDado.
    Recusar = QStringLiteral("Recusado");
    EXPECT_NO_THROW(B->SincroInserirOuAlterar(A->nClientDataSet));
    ASSERT_EQ(Caixas.size(), 1);
    // The message begins with the class and method that caught the error, then a line break, then
    // the error text.
    EXPECT_TRUE(Caixas[0].startsWith(QStringLiteral("TnDMClientDataSet.SincroInserirOuAlterar\r\n"))) << Caixas[0].toStdString();
    EXPECT_TRUE(Caixas[0].contains(QStringLiteral("Nome recusado")));
    EXPECT_EQ(B->nClientDataSet->State(), dsBrowse);
    EXPECT_TRUE(B->nClientDataSet->Locate(QStringLiteral("CODIGO"), 4, {}));
    // B still has the original N4 although A already holds the new name: the cancelled edit left
    // no partial value behind.
    EXPECT_EQ(F(B.get(), "NOME")->AsString(), QStringLiteral("N4"));
    EXPECT_EQ(Buscas, 0);

    // Deleting by key; a failing delete shows its message and raises nothing.
    B->SincroDeletar(QStringLiteral("CODIGO"), 20);
    EXPECT_EQ(Buscas, 0);
    EXPECT_EQ(B->nClientDataSet->RecordCount(), Linhas);
    Caixas.clear();
    // The unknown field name makes the search inside SincroDeletar fail, which tests that the
    // parked handler is put back on the error path too.
    EXPECT_NO_THROW(B->SincroDeletar(QStringLiteral("NAOEXISTE"), 1));
    ASSERT_EQ(Caixas.size(), 1);
    EXPECT_TRUE(Caixas[0].startsWith(QStringLiteral("TnDMClientDataSet.SincroDeletar\r\n"))) << Caixas[0].toStdString();
    EXPECT_TRUE(B->nClientDataSet->OnFetchLocate) << "restored also on failure";
}

// ---- The consultation --------------------------------------------------------------------------

TEST_F(nDMClientDataSetSincroTest, AFilterNamingAMissingFieldCopiesTheRowsIntoTheConsultationInstead) {
    auto A = Modulo<TdmCliSinc>("dmCliA");
    auto Con = Modulo<TdmConCliSinc>("dmConCli");
    A->nClientDataSetOpen();
    Con->nClientDataSetOpen();
    TnClientDataSet* CA = A->nClientDataSet;
    TnClientDataSet* CC = Con->nClientDataSet;
    struct TCaso {
        const char* Filtro;
        bool Esperado;
    };
    // The expected result is true only when every field in the filter exists in the consultation.
    // An empty filter names none and passes; nome fails because the consultation does not select
    // it; the lowercase codigo shows that case does not matter.
    for (const TCaso& C : {TCaso{"", true}, TCaso{"CODIGO = 1", true}, TCaso{"nome = 'N1'", false},
                           TCaso{"OBS is null and codigo > 2", true}}) {
        EXPECT_EQ(A->VerificarFieldFiltroExisteNaConsulta(CA, CC, QLatin1String(C.Filtro)), C.Esperado) << C.Filtro;
        EXPECT_FALSE(CA->ControlsDisabled());
    }
    // Moves A off its first row, so that RecNo 1 after the copy proves the method repositioned the
    // cursor.
    CA->Last();
    A->CopiarDadosFiltroCadastroParaConsulta(Con.get());
    EXPECT_EQ(CC->RecordCount(), CA->RecordCount());
    EXPECT_EQ(CC->RecNo(), 1);
    EXPECT_EQ(CA->RecNo(), 1);
    EXPECT_FALSE(CC->ControlsDisabled());
    CC->Last();
    EXPECT_EQ(CC->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 8);
    // Again: the consultation is emptied first.
    A->CopiarDadosFiltroCadastroParaConsulta(Con.get());
    EXPECT_EQ(CC->RecordCount(), CA->RecordCount());

    // From here the first copied row throws. The caller must turn that error into its own message
    // and still undo what it had begun on both datasets.
    Con->Falhar = true;
    try {
        A->CopiarDadosFiltroCadastroParaConsulta(Con.get());
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        // The whole text is compared, trailing space included, so a change to the module's message
        // must be made here as well.
        EXPECT_EQ(E.Message(), QStringLiteral("Não foi possível filtrar a consulta com os campos selecioandos no Ctrl + Alt + O "));
    }
    EXPECT_FALSE(CA->ControlsDisabled());
    EXPECT_FALSE(CC->ControlsDisabled());
    // A row begun before the failure must not stay pending in the consultation.
    EXPECT_EQ(CC->State(), dsBrowse);
}

// ---- Master and details ------------------------------------------------------------------------

class nDMClientDataSetDetalheTest : public nDMClientDataSetSincroTest {
protected:
    void SetUp() override {
        nDMClientDataSetSincroTest::SetUp();
        // The connection's setting is on demand, and the client module then overrides it with the
        // normal mode, so all clients are loaded while the orders are fetched as needed.
        Banco.DM->PerfCadNaoTrazNada = nmfDemanda;
        Cliente = Modulo<TdmCliSinc>("dmCliente");
        Cliente->SetPerfCadNaoTrazNadaManual(nmfNormal);
        Cliente->nClientDataSetOpen();
        Pedido = Modulo<TdmPedSinc>("dmPedido");
        for (const char* Nome : {"CODCLI", "CODIGO"}) {
            // The order fields are created by hand while the module is still closed, which lets a
            // test add lookup fields beside them before Ligar opens it. The module is their owner
            // and frees them.
            auto* C = new TnIntegerField(Pedido.get());
            C->SetFieldName(QLatin1String(Nome));
            C->SetDataSet(Pedido->nClientDataSet);
        }
        auto* Descr = new TnStringField(Pedido.get());
        Descr->SetFieldName(QStringLiteral("DESCR"));
        Descr->SetSize(10);
        Descr->SetDataSet(Pedido->nClientDataSet);
        FormCliente = std::make_unique<TfrmSinc>();
        FormPedido = std::make_unique<TfrmSinc>();
        FormCliente->CDS = Cliente->nClientDataSet;
        FormPedido->CDS = Pedido->nClientDataSet;
        // The client's form lists the form of its detail, and each form leads to its dataset
        // through CDS. The modules reach their details by this chain.
        FormCliente->Detalhes = {FormPedido.get()};
        Cliente->FForm = FormCliente.get();
        Pedido->FForm = FormPedido.get();
        Mestre = std::make_unique<TDataSource>();
        Mestre->SetDataSet(Cliente->nClientDataSet);
    }
    void TearDown() override {
        // The modules hold plain pointers to the forms, so these are cleared before anything is
        // freed. The orders go before the clients because their dataset is linked to the client's.
        Cliente->FForm = nullptr;
        Pedido->FForm = nullptr;
        Pedido.reset();
        Cliente.reset();
        for (TnDM* DM : TnDM::ModulosVivos()) {
            // The lookup test passes this module name to AddFieldLookup and no member of the
            // fixture owns such a module, so it is found by name and deleted here.
            if (DM->Name() == QStringLiteral("dmCliSinc")) {
                delete DM;
            }
        }
        nDMClientDataSetSincroTest::TearDown();
    }
    // Links the orders to the clients and opens them last, with the link already in place.
    // MasterFields names the field on the client side, CODIGO, while PegarMasterFields names its
    // match in the orders, CODCLI. Client 7 thus selects the orders with CODCLI 7.
    void Ligar() {
        Pedido->nClientDataSet->SetMasterFields(QStringLiteral("CODIGO"));
        Pedido->nClientDataSet->SetMasterSource(Mestre.get());
        Pedido->nClientDataSetOpen();
    }
    // Walks the rows visible under the current client in index order. It moves the cursor and
    // leaves it at the end, so callers must not count on the earlier position.
    QStringList Descricoes() const {
        QStringList L;
        TnClientDataSet* P = Pedido->nClientDataSet;
        for (P->First(); !P->Eof(); P->Next()) {
            L << P->FieldByName(QStringLiteral("DESCR"))->AsString();
        }
        return L;
    }
    std::unique_ptr<TdmCliSinc> Cliente;
    std::unique_ptr<TdmPedSinc> Pedido;
    std::unique_ptr<TfrmSinc> FormCliente, FormPedido;
    std::unique_ptr<TDataSource> Mestre;
};

TEST_F(nDMClientDataSetDetalheTest, ScrollingTheClientsMakesTheOnDemandOrdersFollowFetchedOnce) {
    EXPECT_EQ(Pedido->DmMaster(), nullptr);
    Ligar();
    EXPECT_EQ(Pedido->DmMaster(), Cliente.get());
    EXPECT_EQ(Cliente->DmMaster(), nullptr);
    ASSERT_EQ(Pedido->PerfCadNaoTrazNada(), nmfDemanda);
    // Moving to client 2 and back makes the master scroll, and the orders of client 1 are expected
    // to follow from that.
    Cliente->nClientDataSet->Locate(QStringLiteral("CODIGO"), 2, {});
    Cliente->nClientDataSet->First();
    EXPECT_EQ(Descricoes(), (QStringList{QStringLiteral("P1-1"), QStringLiteral("P1-2"), QStringLiteral("P1-3")}));
    // Stores all fetches so far as the baseline, so the next counts concern client 7 only. This
    // works because FetchAntes is still 0 when the right side is evaluated.
    FetchAntes = SelectsPedido();
    Cliente->nClientDataSet->Locate(QStringLiteral("CODIGO"), 7, {});
    EXPECT_EQ(Descricoes(), (QStringList{QStringLiteral("P7-1"), QStringLiteral("P7-2"), QStringLiteral("P7-3")}));
    EXPECT_EQ(SelectsPedido(), 1) << Vistos.join(u'|').toStdString();
    // Leaves client 7 and returns to it. Its three orders must show again with the count still at
    // 1, so they come from the rows already held.
    Cliente->nClientDataSet->First();
    Cliente->nClientDataSet->Locate(QStringLiteral("CODIGO"), 7, {});
    EXPECT_EQ(Descricoes().size(), 3);
    EXPECT_EQ(SelectsPedido(), 1) << "loaded once";
    EXPECT_EQ(Pedido->nClientDataSet->FieldByName(QStringLiteral("CODCLI"))->AsInteger(), 7);

    // The detail's own on-demand detail follows too: the orders of the same client again.
    auto Neto = Modulo<TdmPedSinc>("dmPedidoNeto");
    TfrmSinc FormNeto;
    FormNeto.CDS = Neto->nClientDataSet;
    Neto->FForm = &FormNeto;
    FormPedido->Detalhes = {&FormNeto};
    TDataSource MestreNeto;
    MestreNeto.SetDataSet(Pedido->nClientDataSet);
    // The master is now the orders dataset, where the client's key is called CODCLI, unlike the
    // CODIGO used in Ligar.
    Neto->nClientDataSet->SetMasterFields(QStringLiteral("CODCLI"));
    Neto->nClientDataSet->SetMasterSource(&MestreNeto);
    Neto->nClientDataSetOpen();
    ASSERT_EQ(Neto->PerfCadNaoTrazNada(), nmfDemanda);
    // Moves away and back so the scroll passes through two levels, from client to orders and from
    // orders to the grandchild.
    Cliente->nClientDataSet->Locate(QStringLiteral("CODIGO"), 1, {});
    Cliente->nClientDataSet->Locate(QStringLiteral("CODIGO"), 7, {});
    EXPECT_EQ(Neto->nClientDataSet->RecordCount(), 3);
    EXPECT_EQ(Neto->nClientDataSet->FieldByName(QStringLiteral("CODCLI"))->AsInteger(), 7);
    // FormNeto and MestreNeto are locals declared after Neto and are destroyed before it, while
    // FormPedido outlives this test. Each pointer to them is removed first.
    FormPedido->Detalhes.clear();
    Neto->nClientDataSet->SetMasterSource(nullptr);
    Neto->FForm = nullptr;

    // A refresh of the details brings the database's change.
    Banco.DM->nSQLConnection->ExecSQL(QStringLiteral("update PEDIDO set DESCR = 'novo' where CODCLI = 7 and CODIGO = 2"));
    Cliente->RefreshDetalhes();
    EXPECT_TRUE(Descricoes().contains(QStringLiteral("novo"))) << Descricoes().join(u',').toStdString();
}

TEST_F(nDMClientDataSetDetalheTest, TwoLookupFieldsSharingADatasetRefreshItOnceAndTheSwitchStopsIt) {
    // The list NOME+OBS yields one lookup field per name, both searching the same client module by
    // CODIGO.
    const TnFieldArray Campos = nUtilDB::AddFieldLookup(Pedido->nClientDataSet, QStringLiteral("CODCLI"),
                                                        QStringLiteral("dmCliSinc"), QStringLiteral("CODIGO"),
                                                        QStringLiteral("NOME+OBS"));
    ASSERT_EQ(Campos.size(), 2);
    ASSERT_NE(Campos[0], nullptr);
    ASSERT_NE(Campos[1], nullptr);
    TDataSet* Busca = Campos[0]->LookupDataSet();
    ASSERT_EQ(Campos[1]->LookupDataSet(), Busca);
    Ligar();
    // Reset after Ligar so that refreshes made while opening are not counted.
    Refreshes = 0;
    // Both lookup fields lead to one dataset, yet it may be refreshed only once. The check on Tag
    // shows that the mark used for this is cleared, or a later call would skip the dataset.
    Pedido->AtualizarDCLookup();
    EXPECT_EQ(Refreshes, 1);
    EXPECT_EQ(Busca->Tag(), 0) << "the marks are reset";
    // With this switch on, the call must leave the count at 1.
    Banco.DM->PerfConNaoAtualizarDCLookup = true;
    Pedido->AtualizarDCLookup();
    EXPECT_EQ(Refreshes, 1);
    Banco.DM->PerfConNaoAtualizarDCLookup = false;

    // The key field's companion lookup field gives its dataset unfiltered.
    TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F(Pedido.get(), "CODCLI"));
    Def->SetFieldLookup(Campos[0]);
    // A filter that would hide all clients but the first is set so that its removal by
    // PegarLookupDataSet can be seen.
    Busca->SetFilter(QStringLiteral("CODIGO = 1"));
    Busca->SetFiltered(true);
    EXPECT_EQ(Pedido->PegarLookupDataSet(F(Pedido.get(), "CODCLI")), Busca);
    EXPECT_FALSE(Busca->Filtered());
    EXPECT_TRUE(Busca->Filter().isEmpty());
    EXPECT_THROW(Pedido->PegarLookupDataSet(F(Pedido.get(), "DESCR")), Exception) << "no companion lookup field";
}

// ---- Fetching left-overs: the state notice, the empty reopen, a row by its index ----------------

TEST_F(nDMClientDataSetSincroTest, AStatementsRowsAreAddedWithOneStateNoticeAndTheModuleReopensEmptyQuietly) {
    // On demand, opening the module brings no rows, so the counts below consist only of what each
    // fetch added: 3, then 4, then 5.
    Banco.DM->PerfCadNaoTrazNada = nmfDemanda;
    auto DM = Modulo<TdmCliSinc>("dmCliFetch");
    DM->SetPerfCadNaoTrazNadaManual(nmfDemanda);
    TfrmSinc Form;
    TDataSource Fonte;
    TContagem Estados;
    // The form exposes this source through Fonte, and the counter shows how often the module
    // notifies it: one notice per fetch, however many rows arrive.
    Fonte.OnStateChange = MakeEvent(&Estados, &TContagem::Notificar);
    Form.Fonte = &Fonte;
    DM->FForm = &Form;
    DM->FetchRegistros2(QStringLiteral("select * from CLIENTE where CODIGO <= 3"));
    EXPECT_EQ(DM->nClientDataSet->RecordCount(), 3) << "opened first, then the rows";
    EXPECT_EQ(Estados.N, 1) << "the form hears of it once";
    DM->FetchRegistros2(QStringLiteral("select * from CLIENTE where CODIGO = 8"));
    EXPECT_EQ(DM->nClientDataSet->RecordCount(), 4);
    EXPECT_EQ(Estados.N, 2);
    EXPECT_TRUE(Form.FiltrosDetalhes.isEmpty()) << "a statement of its own asks no detail";
    // A filter fetch: the details with the same filter, then the one notice.
    DM->FetchRegistros(QStringLiteral("CODIGO = 5"), QString(), QString(), QString(), QString(), QString(), QString(),
                       -1, -1);
    EXPECT_EQ(DM->nClientDataSet->RecordCount(), 5);
    EXPECT_EQ(Form.FiltrosDetalhes, QStringList{QStringLiteral("CODIGO = 5")});
    EXPECT_EQ(Estados.N, 3);

    TContagem Aberturas;
    // Attached after the module is already open, so only a reopening could raise the counter.
    DM->nClientDataSet->AfterOpen = MakeEvent(&Aberturas, &TContagem::DataSet);
    DM->EmptyDataSetCadastro();
    EXPECT_TRUE(DM->nClientDataSet->Active());
    EXPECT_EQ(DM->nClientDataSet->RecordCount(), 0) << "on demand the reopen brings nothing";
    EXPECT_EQ(Aberturas.N, 0) << "the open handler stays silent";
    EXPECT_TRUE(DM->nClientDataSet->AfterOpen) << "and is back";
    EXPECT_FALSE(DM->nClientDataSet->ControlsDisabled());
    // Form is declared after the module and is destroyed before it, so the pointer is cleared
    // here.
    DM->FForm = nullptr;
}

TEST_F(nDMClientDataSetSincroTest, ARowIsTakenByItsIndexOrAppendedFromTheQueryOpenedWithTheValues) {
    auto DM = Modulo<TdmCliSinc>("dmCliReg");
    DM->nClientDataSetOpen();
    TnClientDataSet* CDS = DM->nClientDataSet;
    const int Linhas = CDS->RecordCount();
    // Row 3 is already loaded, so it is found by the index and the count does not change.
    EXPECT_TRUE(DM->PegarReg(3));
    EXPECT_EQ(F(DM.get(), "CODIGO")->AsInteger(), 3);
    EXPECT_EQ(CDS->RecordCount(), Linhas) << "loaded: located";
    CDS->Delete();
    // Clears the pending deletion from the change log. Nothing was applied to the database, so row
    // 3 still exists there for the query to bring back.
    CDS->MergeChangeLog();
    DM->nSQLDataSet->Close();
    // The parameter bears the name of the key field and receives the value given to PegarReg, so
    // the query returns that single row.
    DM->nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE where CODIGO = :CODIGO"));
    EXPECT_TRUE(DM->PegarReg(3));
    EXPECT_EQ(CDS->RecordCount(), Linhas) << "appended from the query";
    ASSERT_TRUE(CDS->Locate(QStringLiteral("CODIGO"), 3, {}));
    EXPECT_EQ(F(DM.get(), "NOME")->AsString(), QStringLiteral("N3"));
    // Key 99 is neither loaded nor in the table: the result is false and no empty row is left
    // behind.
    EXPECT_FALSE(DM->PegarReg(99));
    EXPECT_EQ(CDS->RecordCount(), Linhas);
}

}  // namespace

// TfrmDados belongs to the namespace formteste, so its class macro is expanded out here and not
// inside the anonymous namespace.
TARNEX_IMPLEMENT_CLASS(formteste::TfrmDados) {}
