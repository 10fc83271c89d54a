// The table data module on embedded Firebird and PostgreSQL (scripts/test-env): a registered
// TdmCliente over CLIENTE, its components and creation, its form made through the form factory
// (small offscreen TnFrm forms of the test), the user's field options, the notices, direct SQL,
// the idle-connection control around the open, the delayed release, the master link and the
// replicated shortcut actions.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/nFieldExpressions_U.h"
#include "core/nOperacoesClasse.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilAviso.h"
#include "core/nUtilConfig.h"
#include "core/nUtilMini/Modos.h"
#include "core/nUtilMini/Textos.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/util/nFraControleIntf.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DataSource.h"
#include "platform/db/Params.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/datamodules/LacoEventos.h"
#include "platform/widgets/Forms.h"
#include "ui/nActionList_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nEdit_U.h"
#include "ui/nFrm_U.h"

namespace {

// What the modules and forms did, in order.
QStringList Eventos;
// Opens of a closed client dataset by TdmCliente.
int Aberturas = 0;
// The command text every TdmCliente starts with.
QString SQLCliente;
// What TdmCliente::GetFormClass answers.
QString ClasseForm;
// Refreshes of the consultation module.
int Atualizacoes = 0;

using testedm::RodarLaco;
using testedm::Vivo;

// Each overridden step adds a word to Eventos, so a test can compare the whole order of module and
// form steps with one list. The open and the two configuring steps go on to the base; the two
// Checar hooks end here.
class TdmCliente : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCliente, TnDMClientDataSet)
public:
    // SQLCliente is read once, during construction, so SetUp has to fill it before a test builds a
    // module.
    explicit TdmCliente(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
    }
    // The kind decides what the base offers: with ntoCadastro the notices test finds two moments,
    // "Abrir=1" and "Antes gravar=2", while the consultation below gets the first alone.
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
    QString GetFormClass() override { return ClasseForm; }
    // "open" is logged on each call, but Aberturas rises only if the dataset is still closed. The
    // check must come before the base call, which opens it.
    void nClientDataSetOpen() override {
        Eventos << QStringLiteral("open");
        if (!nClientDataSet->Active()) {
            ++Aberturas;
        }
        TnDMClientDataSet::nClientDataSetOpen();
    }
    // AoConfigurar runs ahead of the base step. CriarForm has opened the dataset by then, so a
    // test can still change field definitions before the base works with them.
    void AntesConfigurar(TComponent* AForm) override {
        Eventos << QStringLiteral("AntesConfigurar");
        if (AoConfigurar) {
            AoConfigurar();
        }
        TnDMClientDataSet::AntesConfigurar(AForm);
    }
    // The suffix records PodeConfigurarVisual as it stands on entry: "DepoisConfigurar visual"
    // when it is on, plain "DepoisConfigurar" otherwise.
    void DepoisConfigurar(TComponent* AForm) override {
        Eventos << QStringLiteral("DepoisConfigurar") + (PodeConfigurarVisual() ? " visual" : "");
        TnDMClientDataSet::DepoisConfigurar(AForm);
    }
    // The question mark makes a list comparison fail if the hook is called with a sender other
    // than the module's own client dataset.
    void ChecarConfigurarTabela(TObject* Sender) override {
        Eventos << (Sender == nClientDataSet ? QStringLiteral("tabela") : QStringLiteral("tabela?"));
    }
    void ChecarConfigurarCampo(TObject* Sender) override {
        Eventos << (Sender == nClientDataSet ? QStringLiteral("campo") : QStringLiteral("campo?"));
    }
    // Matches the event signature of a field definition's DepoisConfigurarDM. The sender is cast
    // without a check, so connect it only where the sender is a TComponent or null; null is logged
    // as "nil".
    void DepoisConfigurarDMNome(TObject* Sender) {
        Eventos << QStringLiteral("DepoisConfigurarDM ") +
                       (Sender != nullptr ? static_cast<TComponent*>(Sender)->Name() : QStringLiteral("nil"));
    }
    // Empty unless a test sets it, which is why AntesConfigurar tests it before the call.
    std::function<void()> AoConfigurar;
};
TARNEX_IMPLEMENT_CLASS(TdmCliente) {}
TARNEX_CLASS_OPERATIONS(TdmCliente)

// A consultation over the same table, with totals in its grid.
class TdmClienteConsulta : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteConsulta, TnDMClientDataSet)
public:
    // Totals are switched on here on purpose: the creation steps that run after the constructor
    // must take goTotalizarValores out again, and the first test checks that it is gone.
    explicit TdmClienteConsulta(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLCliente);
        nClientDataSet->SetTipoForm(ntfConGrid);
        nTipos::TGridOptions Opcoes = nClientDataSet->GridSettings()->GridOptions();
        Opcoes.Include(nTipos::goTotalizarValores);
        nClientDataSet->GridSettings()->SetGridOptions(Opcoes);
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    // Counts the call and leaves the base out, so a refresh can be seen without reading the
    // database.
    void Refresh() override { ++Atualizacoes; }
};
TARNEX_IMPLEMENT_CLASS(TdmClienteConsulta) {}
TARNEX_CLASS_OPERATIONS(TdmClienteConsulta)

// A detail of TdmCliente: the items of a client.
class TdmItem : public TnDMClientDataSet {
    // Carries no SQL of its own. A test that opens it must set the command text, the index and the
    // master link before CriarForm.
    TARNEX_CLASS(TdmItem, TnDMClientDataSet)
public:
    using TnDMClientDataSet::TnDMClientDataSet;
};
TARNEX_IMPLEMENT_CLASS(TdmItem) {}

// The offscreen form the test's factory makes: a data-bound record form with an action list.
class TfrmTeste : public TnFrm, public InFrmVisDataSet, public InFrmCadastro {
    TARNEX_CLASS(TfrmTeste, TnFrm)
public:
    // The list, the action and the data source are owned by the form and go with it. The form also
    // enters itself in Vivos, through which AcharFormTeste finds it and TearDown frees it.
    explicit TfrmTeste(TComponent* AOwner = nullptr) : TnFrm(AOwner) {
        Lista = new TnActionList(this);
        Lista->SetName(QStringLiteral("nActionList"));
        Consultar = NovaAcao(QStringLiteral("ActConsultar"), 0);
        Fonte = new TDataSource(this);
        Vivos().push_back(this);
    }
    // Leaving the list here keeps the lookup from returning a dead form and lets the loop in
    // TearDown come to an end.
    ~TfrmTeste() override {
        auto& V = Vivos();
        V.erase(std::remove(V.begin(), V.end(), this), V.end());
    }
    // A static inside the function exists from its first use on, and both the lookup and the
    // cleanup read this same list.
    static std::vector<TfrmTeste*>& Vivos() {
        static std::vector<TfrmTeste*> V;
        return V;
    }
    // Nome is what the replication compares, and Atalho 0 means no shortcut. The action joins
    // Lista last, already named.
    TnAction* NovaAcao(const QString& Nome, TShortCut Atalho) {
        auto* A = new TnAction(this);
        A->SetName(Nome);
        A->SetShortCut(Atalho);
        A->SetActionList(Lista);
        return A;
    }

    TnClientDataSet* GetClientDataSet() const override { return FCDS; }
    // Moves the form's data source along with the pointer, so detail modules linked to Fonte
    // follow the dataset that was bound. "vincular" marks this moment in the event order.
    void SetClientDataSet(TnClientDataSet* Value) override {
        Eventos << QStringLiteral("vincular");
        FCDS = Value;
        Fonte->SetDataSet(Value);
    }
    void Configurar() override { Eventos << QStringLiteral("Configurar"); }
    void SetHelpKeyword(const QString& Value) override { Ajuda = Value; }
    TComponent* nActionList() const override { return Lista; }
    // Builds a fresh vector from the list's present content, so replicated actions added later
    // show up in the next call.
    std::vector<TComponent*> Acoes() const override {
        std::vector<TComponent*> R;
        for (int I = 0; I < Lista->ActionCount(); ++I) {
            R.push_back(Lista->Actions(I));
        }
        return R;
    }
    TDataSource* nDatasource() const override { return Fonte; }
    void SetOnChangeExpressions(const TNotifyEvent& Value) override { OnChangeExpressions = Value; }
    // The copy is created on this form's list and named by the caller. The dynamic_cast gives null
    // for a component that is not a TCustomAction.
    void CriarAcaoReplicada(TComponent* AAcaoMestre, const QString& ANome) override {
        auto* R = TnActionReplicada::CreateNew(Lista, dynamic_cast<TCustomAction*>(AAcaoMestre));
        R->SetName(ANome);
    }

    TComponent* ActConsultar() const override { return Consultar; }
    // Post and delete are answered with null: this form has neither action, unlike ActConsultar,
    // whose enabled state a test reads.
    TComponent* actDataSetPost() const override { return nullptr; }
    TComponent* actDataSetDelete() const override { return nullptr; }
    bool InsertProposital() const override { return false; }
    bool EstaEmActionInsert() const override { return false; }
    bool DMVirtual() const override { return false; }
    bool NaoApplyUpdate() const override { return false; }
    bool NaoApplyUpdateDelete() const override { return false; }
    bool PodePerguntar() const override { return true; }

    TnActionList* Lista = nullptr;
    TnAction* Consultar = nullptr;
    TDataSource* Fonte = nullptr;
    // Keeps the help keyword handed over by CriarForm, where the test expects the module's name.
    QString Ajuda;
    TNotifyEvent OnChangeExpressions;

private:
    // A plain reference: the form neither creates nor deletes the dataset.
    TnClientDataSet* FCDS = nullptr;
};
TARNEX_IMPLEMENT_CLASS(TfrmTeste) {}

// Counts calls of the factory, not living forms. A form that a test builds with new stays out of
// the count.
int FormsCriados = 0;
// Ignores its arguments and returns a form without owner or name. The module names it afterwards,
// and since nobody owns it, a test or TearDown must delete it.
TComponent* CriarFormTeste(TnClientDataSet*, TComponent*, const QString&) {
    ++FormsCriados;
    Eventos << QStringLiteral("form");
    return new TfrmTeste;
}
// Compares names without regard to case. Null tells the caller that no such form lives, and
// CriarForm then turns to the factory.
TComponent* AcharFormTeste(const QString& Nome) {
    for (TfrmTeste* F : TfrmTeste::Vivos()) {
        if (F->Name().compare(Nome, Qt::CaseInsensitive) == 0) {
            return F;
        }
    }
    return nullptr;
}

// The boxes shown, through the question hook the message dialogs fill.
QStringList Caixas;
// Stands in for the dialog: keeps the text and answers 0 at once, so a run never waits for a
// click.
Integer Registrar(const QString& Msg, TMsgDlgType, const QStringList&, Integer, Integer, Integer) {
    Caixas << Msg;
    return 0;
}

// A field frame with an inner edit.
class TFraTeste : public TComponent, public InFraControle {
public:
    // The edit starts with its tab stop on; a test that wants to see it being switched on must
    // turn it off first.
    explicit TFraTeste(TComponent* AOwner) : TComponent(AOwner) {
        Edit = new TnEdit(this);
        Edit->SetTabStop(true);
    }
    TField* Field() const override { return nullptr; }
    QString Text() const override { return QString(); }
    TnFieldDefinicao* FieldDefinicao() const override { return nullptr; }
    // The way from the frame to the control that takes the focus; forced user options change the
    // tab stop of this edit.
    TComponent* ControleInterno() const override { return Edit; }
    TnEdit* Edit;
};

// Banco.Texto fills in the {s} mark for the engine in use. Clients 1, 2 and 3 have two, one and no
// items, and the master and detail test counts 2, 1 and 0 while it walks the clients, so new rows
// here change its numbers.
const QStringList Tabelas = {
    QStringLiteral("create table {s}CLIENTE (CODIGO integer not null primary key, NOME varchar(30), "
                   "CIDADE varchar(30), UF varchar(2))"),
    QStringLiteral("insert into {s}CLIENTE values (1, 'Ana', 'Recife', 'PE')"),
    QStringLiteral("insert into {s}CLIENTE values (2, 'Bia', 'Natal', 'RN')"),
    QStringLiteral("insert into {s}CLIENTE values (3, 'Caio', 'Recife', 'PE')"),
    QStringLiteral("create table {s}ITEM (CLIENTE integer not null, ITEM integer not null, "
                   "primary key (CLIENTE, ITEM))"),
    QStringLiteral("insert into {s}ITEM values (1, 1)"),
    QStringLiteral("insert into {s}ITEM values (1, 2)"),
    QStringLiteral("insert into {s}ITEM values (2, 1)"),
};

// Runs once per engine: the parameter is true for PostgreSQL and false for Firebird. The event
// lists and counters above are globals shared by these runs, hence the reset in SetUp.
class nDMClientDataSetTabelaTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Modules are created from a class name in a string, and GetFormClass also answers with a
        // name. Without registration neither lookup would find the test's classes.
        rtl::RegisterClasses({TdmCliente::StaticClass(), TdmClienteConsulta::StaticClass(), TdmItem::StaticClass(),
                              TfrmTeste::StaticClass()});
        // Needs Banco, which exists already because members are built before SetUp. The text has
        // to be ready before the first module is constructed.
        SQLCliente = Banco.Texto(QStringLiteral("select * from {s}CLIENTE order by CODIGO"));
        Eventos.clear();
        Caixas.clear();
        Aberturas = 0;
        FormsCriados = 0;
        Atualizacoes = 0;
        ClasseForm.clear();
        // Both hooks work together: CriarForm looks for a living form by name through one and asks
        // the other to make it when there is none.
        nFrmDataSetIntf::GanchoCriarFormDataSet.Definir(&CriarFormTeste);
        nFrmDataSetIntf::GanchoAcharForm.Definir(&AcharFormTeste);
        nUtil::PerguntarProc.Definir(&Registrar);
    }
    // Modules go first, then forms, and the hooks last, so a module being destroyed still finds
    // the test's hooks in place.
    void TearDown() override {
        for (TnDM* DM : TnDM::ModulosVivos()) {
            // The cast picks out the table modules; modules of another kind stay untouched.
            if (dynamic_cast<TnDMClientDataSet*>(DM) != nullptr) {
                delete DM;
            }
        }
        // The destructor takes the form out of Vivos, so back() is a different form in each round.
        while (!TfrmTeste::Vivos().empty()) {
            delete TfrmTeste::Vivos().back();
        }
        nFrmDataSetIntf::GanchoCriarFormDataSet.Limpar();
        nFrmDataSetIntf::GanchoAcharForm.Limpar();
        nUtil::PerguntarProc.Limpar();
        // The folder one test puts in the ini's place (never an empty path: that is the cwd).
        if (!FIni.isEmpty()) {
            // Runs only if the test asked for the ini path. The remove deals with a plain file; it
            // does not delete a folder, which the next step removes with its content.
            QFile::remove(FIni);
            if (QFileInfo(FIni).isDir()) {
                QDir(FIni).removeRecursively();
            }
        }
    }
    // The per-program ini file the modules read.
    QString IniPrograma() {
        // Asked for once and kept. Later calls answer without opening the ini again, also when a
        // folder stands at its path, and a filled FIni tells TearDown that there is something to
        // delete.
        if (FIni.isEmpty()) {
            FIni = nUtilArquivo::AbrirIniPrograma()->FileName();
        }
        return FIni;
    }
    // The old file goes first, so the modules read exactly the content passed in and no keys of an
    // earlier case.
    void GravarIni(const QByteArray& Conteudo) {
        QFile::remove(IniPrograma());
        testutil::WriteAll(IniPrograma(), Conteudo);
    }
    QString FIni;
    // Goes through the module factory, which also names the module dmCliente and runs its creation
    // steps; a plain new does neither. The caller holds it in a unique_ptr or leaves it to
    // TearDown.
    static TdmCliente* Cliente() {
        return static_cast<TdmCliente*>(nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente")));
    }
    // The fields have to exist, so call it after the dataset is open.
    static TnFieldDefinicao* Def(TnDMClientDataSet* DM, const char* Campo) {
        return nClientDataSet_U::DefinicaoDe(DM->nClientDataSet->FieldByName(QString::fromLatin1(Campo)));
    }

    // Built before SetUp and destroyed after TearDown, so the database outlives the modules and
    // forms that TearDown frees.
    moduloteste::TBancoModulo Banco{GetParam(), Tabelas};
};

TEST_P(nDMClientDataSetTabelaTest, TheComponentsAndTheCreationDefaultsAreTheTablesOwn) {
    std::unique_ptr<TdmCliente> DM(Cliente());
    // The values below are the defaults set when the module creates its components; the
    // constructor of TdmCliente touches only the command text and the caption.
    EXPECT_EQ(DM->nSQLDataSet->MaxBlobSize, -1);
    EXPECT_FALSE(DM->nSQLDataSet->ParamCheck);
    EXPECT_EQ(DM->nSQLDataSet->SQLConnection(), Banco.DM->nSQLConnection);
    TnClientDataSet* CDS = DM->nClientDataSet;
    EXPECT_EQ(CDS->ProviderName(), QStringLiteral("nDataSetProvider"));
    EXPECT_EQ(CDS->Provider(), DM->nDataSetProvider);
    EXPECT_EQ(CDS->PacketRecords(), 10);
    EXPECT_TRUE(CDS->FilterOptions().Contains(foCaseInsensitive));
    EXPECT_TRUE(CDS->nLogChanges());
    EXPECT_FALSE(CDS->GridSettings()->GridDetail()->OutsideGrid());
    EXPECT_EQ(CDS->GridSettings()->DataSettings()->DataSend(), dsUpdated);
    EXPECT_EQ(CDS->GridSettings()->DataSettings()->ActionName(), QStringLiteral("ActSalvarProcesso"));
    EXPECT_TRUE(static_cast<bool>(CDS->OnReconcileError));

    EXPECT_FALSE(DM->NaoGravarIni());
    EXPECT_TRUE(DM->PodeManutencaoTela());
    EXPECT_FALSE(DM->SempreIncrementarChave());
    EXPECT_FALSE(DM->IgnoraFixaBloqueio());
    EXPECT_FALSE(DM->CloudFormRepeater());
    EXPECT_FALSE(DM->AtualizarDMOnShow());
    EXPECT_FALSE(DM->ModoDeletar());
    EXPECT_EQ(DM->PerfCadNaoTrazNadaManual(), nmfDesconhecido);
    // A record kind keeps its fetch-locate slot and its grid options.
    EXPECT_FALSE(static_cast<bool>(CDS->OnFetchLocate));
    // Null here because SetUp clears ClasseForm and GetFormClass therefore gives an empty name.
    EXPECT_EQ(CDS->ClassForm, nullptr);

    // The base answers of the contract.
    const TnDMClientDataSet& Base = *DM;
    // The qualified name steps around the override in TdmCliente, which would answer CODIGO
    // instead of the base's "~".
    EXPECT_EQ(Base.TnDMClientDataSet::ChavePrimaria(), QStringLiteral("~"));
    EXPECT_EQ(Base.CamposPesquisaChave(), QStringLiteral("~"));
    EXPECT_EQ(DM->GetFormClass(), QString());
    EXPECT_TRUE(DM->PegarJsonConteudo().isNull());
    EXPECT_FALSE(DM->BuscarRegistro(1));
    EXPECT_TRUE(DM->ValidarImportacao(nullptr));
    EXPECT_TRUE(DM->PodeAlterarEnabled(nullptr));

    // A consultation: the locate handler and no grid totals.
    std::unique_ptr<TnDM> Cons(nDM_U::CriarDMSufixo(QStringLiteral("TdmClienteConsulta")));
    auto* C = static_cast<TdmClienteConsulta*>(Cons.get());
    EXPECT_TRUE(static_cast<bool>(C->nClientDataSet->OnFetchLocate));
    EXPECT_FALSE(C->nClientDataSet->GridSettings()->GridOptions().Contains(nTipos::goTotalizarValores));
}

TEST_P(nDMClientDataSetTabelaTest, CreationClearsConstraintsTheExpressionCacheAndTakesTheRegisteredFormClass) {
    // The external functions' result cache is emptied by every new table module.
    TnFieldExpressionFunctions* Funcoes = nFieldExpressions_U::PegarFuncoes();
    QVariant Guardado;

    struct TCaso {
        QString Classe;
        TClass Esperada;
    };
    // The class is found by its exact name and in lower case; an unregistered name leaves
    // ClassForm null and raises nothing.
    for (const TCaso& Caso : {TCaso{QStringLiteral("TfrmTeste"), TfrmTeste::StaticClass()},
                              TCaso{QStringLiteral("tfrmteste"), TfrmTeste::StaticClass()},
                              TCaso{QStringLiteral("TfrmNaoExiste"), nullptr}}) {
        ClasseForm = Caso.Classe;
        // The entry is written and read back first, so that the miss at the end of the round
        // proves that creation emptied the cache.
        Funcoes->GravarCache(QStringLiteral("CONTAR|1"), 1);
        ASSERT_TRUE(Funcoes->LerCache(QStringLiteral("CONTAR|1"), Guardado));
        // make_unique leaves out the creation steps that the factory would run. That gives room to
        // add a field with a constraint before AfterConstruction is called by hand.
        auto DM = std::make_unique<TdmCliente>();
        auto* Campo = new TIntegerField(DM->nClientDataSet);
        Campo->SetFieldName(QStringLiteral("CODIGO"));
        Campo->SetDataSet(DM->nClientDataSet);
        // Something for creation to clear: after AfterConstruction the constraint must be empty.
        Campo->SetCustomConstraint(QStringLiteral("CODIGO > 0"));
        DM->AfterConstruction();
        EXPECT_EQ(DM->nClientDataSet->ClassForm, Caso.Esperada) << Caso.Classe.toStdString();
        EXPECT_EQ(Campo->CustomConstraint(), QString());
        EXPECT_FALSE(Funcoes->LerCache(QStringLiteral("CONTAR|1"), Guardado));
    }
}

TEST_P(nDMClientDataSetTabelaTest, ThePerformanceTableAsksForOnDemandFetchingOfTheSubclassesItNames) {
    // CFGPERFORMANCE under its plain name: on PostgreSQL in the public schema, held by the lock.
    TFDConnection C;
    // The public schema is shared, so the lock is taken before the table is touched. The drop then
    // removes a table left by an interrupted run; without it the create below would fail.
    if (GetParam()) {
        moduloteste::TTravaOpcoesPublicas::Adquirir();
        bancoteste::Configurar(C, bancoteste::PgParams());
        C.ExecSQL(QStringLiteral("drop table if exists public.CFGPERFORMANCE"));
    } else {
        Banco.Configurar(C);
    }
    // A destructor does the cleanup, so it also happens when an ASSERT leaves the test early. It
    // is declared after C and runs before the connection goes. On PostgreSQL the table is dropped
    // before the lock is given back.
    struct TLimpeza {
        TFDConnection& C;
        bool Pg;
        QString Marca;
        ~TLimpeza() {
            QFile::remove(Marca);
            nUtilConfig::nConfig().LimparCache();
            nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
            if (Pg) {
                C.ExecSQL(QStringLiteral("drop table if exists public.CFGPERFORMANCE"));
                moduloteste::TTravaOpcoesPublicas::Liberar();
            }
        }
    } Limpeza{C, GetParam(), nUtilConfig::nConfig().DirUsu() + QStringLiteral("config.performance")};
    C.ExecSQL(QStringLiteral("create table CFGPERFORMANCE (NOMEINTERNO varchar(60) not null)"));
    // One row names TdmCliente and one the base class; the consultation has none. These are the
    // three outcomes compared below.
    C.ExecSQL(QStringLiteral("insert into CFGPERFORMANCE values ('TdmCliente')"));
    C.ExecSQL(QStringLiteral("insert into CFGPERFORMANCE values ('TnDMClientDataSet')"));
    TnDMSQLDataSet SQL;
    nDMSQLDataSet_U::nDMSQLDataSet = &SQL;

    // Takes over the module, runs the creation steps by hand and frees it on return, so each call
    // judges a new module under the current settings.
    const auto Modo = [](TnDMClientDataSet* DM) {
        std::unique_ptr<TnDMClientDataSet> M(DM);
        M->AfterConstruction();
        return M->PerfCadNaoTrazNadaManual();
    };
    // Switch off: nothing asked.
    EXPECT_EQ(Modo(new TdmCliente), nmfDesconhecido);
    // The marker file is empty: its presence is the switch. The configuration keeps what it has
    // read, so without clearing the cache the new file would go unnoticed.
    testutil::WriteAll(Limpeza.Marca, QByteArray());
    nUtilConfig::nConfig().LimparCache();
    ASSERT_TRUE(nUtilConfig::nConfig().ConfigPerformance());
    EXPECT_EQ(Modo(new TdmCliente), nmfDemanda);
    EXPECT_EQ(Modo(new TdmClienteConsulta), nmfDesconhecido) << "no row";
    EXPECT_EQ(Modo(new TnDMClientDataSet), nmfDesconhecido) << "the base class is never looked for";
    // Without the SQL module nothing is asked either.
    nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
    // Switch and row are both still there, so the answer can only come from the absent SQL module.
    EXPECT_EQ(Modo(new TdmCliente), nmfDesconhecido);
    // The module factory runs the creation steps.
    nDMSQLDataSet_U::nDMSQLDataSet = &SQL;
    std::unique_ptr<TdmCliente> DM(Cliente());
    EXPECT_EQ(DM->PerfCadNaoTrazNadaManual(), nmfDemanda);
}

TEST_P(nDMClientDataSetTabelaTest, CriarFormNamesOpensBindsAndConfiguresTheFormInOrderAndReusesIt) {
    TdmCliente* DM = Cliente();
    ASSERT_EQ(DM->Name(), QStringLiteral("dmCliente"));
    // Turned off so that the later check shows CriarForm switching it on again.
    DM->SetPodeConfigurarVisual(false);
    TComponent* Form = DM->CriarForm();
    ASSERT_NE(Form, nullptr);
    auto* Frm = static_cast<TfrmTeste*>(Form);
    EXPECT_EQ(Form->Name(), QStringLiteral("frmdmCliente"));
    EXPECT_EQ(Frm->Ajuda, QStringLiteral("dmCliente"));
    EXPECT_EQ(Frm->GetClientDataSet(), DM->nClientDataSet);
    EXPECT_EQ(DM->FForm, Form);
    EXPECT_TRUE(DM->nClientDataSet->Active());
    EXPECT_EQ(DM->nClientDataSet->RecordCount(), 3);
    EXPECT_TRUE(DM->PodeConfigurarVisual());
    // "campo" after the open: the first row's scroll.
    EXPECT_EQ(Eventos, QStringList({"form", "open", "campo", "vincular", "AntesConfigurar", "Configurar",
                                    "DepoisConfigurar visual", "tabela", "campo"}));

    // The form on the screen is the answer: nothing is opened again and a pending release goes.
    Eventos.clear();
    // Schedules a release two seconds ahead. If CriarForm did not cancel it, the module would go
    // while its form is in use.
    DM->LiberarAposIntervalo(2000);
    EXPECT_EQ(DM->CriarForm(), Form);
    EXPECT_FALSE(DM->LiberacaoPendente());
    EXPECT_EQ(Aberturas, 1);
    EXPECT_EQ(FormsCriados, 1);
    EXPECT_TRUE(Eventos.isEmpty()) << Eventos.join(u',').toStdString();

    // Two unnamed modules: two forms, named by class and instance.
    TdmCliente Um;
    // Both live on the stack and end with the test, before TearDown looks for modules still alive.
    TdmCliente Dois;
    TComponent* F1 = Um.CriarForm();
    TComponent* F2 = Dois.CriarForm();
    EXPECT_NE(F1, F2);
    // With no module name, the form's name is built from the class and eight hexadecimal digits,
    // for example frmdmCliente0A1B2C3D. The digits keep two instances of one class from finding
    // each other's form.
    const QRegularExpression Nome(QStringLiteral("^frmdmCliente[0-9A-F]{8}$"));
    EXPECT_TRUE(Nome.match(F1->Name()).hasMatch()) << F1->Name().toStdString();
    EXPECT_TRUE(Nome.match(F2->Name()).hasMatch()) << F2->Name().toStdString();
    EXPECT_NE(F1->Name(), F2->Name());
    // The generated name is stable for an instance, so a second call finds the same form. The
    // count of 3 is the first module's form plus these two.
    EXPECT_EQ(Um.CriarForm(), F1);
    EXPECT_EQ(FormsCriados, 3);

    // Screen maintenance: configured, but no DepoisConfigurar.
    Eventos.clear();
    TdmCliente Manutencao;
    Manutencao.SetName(QStringLiteral("dmManutencao"));
    Manutencao.SetManutencaoTela(true);
    EXPECT_EQ(Manutencao.CriarForm()->Name(), QStringLiteral("frmdmManutencao"));
    // The list stops at "Configurar": in maintenance the three entries after it fall away, yet the
    // visual flag is on again at the end.
    EXPECT_EQ(Eventos, QStringList({"form", "open", "campo", "vincular", "AntesConfigurar", "Configurar"}));
    EXPECT_TRUE(Manutencao.PodeConfigurarVisual());
}

TEST_P(nDMClientDataSetTabelaTest, DepoisConfigurarRunsTheDefinitionsHooksAndEnablesConsultarByCadCons) {
    // Two rounds: an empty CadCons must leave ActConsultar disabled, a filled one must enable it.
    for (const QString& CadCons : {QString(), QStringLiteral("TfrmConsultaCliente")}) {
        Eventos.clear();
        auto* DM = new TdmCliente;
        DM->nClientDataSet->CadCons = CadCons;
        TComponent Controle;
        Controle.SetName(QStringLiteral("fraNome"));
        // The definitions appear with the open inside CriarForm, so they cannot be prepared
        // beforehand. This hook runs after the open and before the handlers are called.
        DM->AoConfigurar = [DM, &Controle] {
            TnFieldDefinicao* D = Def(DM, "NOME");
            D->SetControl(&Controle);
            D->DepoisConfigurarDM = MakeEvent(DM, &TdmCliente::DepoisConfigurarDMNome);
        };
        auto* Form = static_cast<TfrmTeste*>(DM->CriarForm());
        EXPECT_EQ(Form->Consultar->Enabled(), !CadCons.isEmpty()) << CadCons.toStdString();
        EXPECT_TRUE(static_cast<bool>(Form->OnChangeExpressions));
        EXPECT_TRUE(Eventos.contains(QStringLiteral("DepoisConfigurarDM fraNome"))) << Eventos.join(u',').toStdString();
        // Exactly one call: NOME is the one field given a handler, and the name in the entry shows
        // that the sender is the control, not the field.
        EXPECT_EQ(Eventos.filter(QStringLiteral("DepoisConfigurarDM")).size(), 1);
        // Freed before the round ends, because the definition of NOME still points to Controle, a
        // local of this round.
        delete DM;
        delete Form;
    }
}

TEST_P(nDMClientDataSetTabelaTest, AFailedOpenShowsTheErrorFreesFormAndModuleAndAborts) {
    TdmCliente* DM = Cliente();
    {
        // A separate connection drops the tables after the module was created, so the failure
        // comes from the open and not from creation. The block closes the connection before
        // CriarForm runs.
        TFDConnection C;
        Banco.Configurar(C);
        C.ExecSQL(Banco.Texto(QStringLiteral("drop table {s}ITEM")));
        C.ExecSQL(Banco.Texto(QStringLiteral("drop table {s}CLIENTE")));
    }
    nUtilLogar::CriarLogs();
    bancoteste::LigarLogs();
    // EAbort is the silent exception: the user has already been told in the box, so callers get no
    // second message.
    EXPECT_THROW(DM->CriarForm(), EAbort);
    ASSERT_EQ(Caixas.size(), 1);
    // "Clientes" is the caption set by the constructor. The fixed beginning alone is compared,
    // since the rest is the database's own text and differs between the engines.
    const QString Prefixo = QStringLiteral(
        "Ocorreu um problema desconhecido nesta ação, Cadastro: Clientes foi cancelado(a)!\r\nMsg Original: \r\n");
    EXPECT_TRUE(Caixas[0].startsWith(Prefixo)) << Caixas[0].toStdString();
    // Case is ignored because Firebird folds unquoted names to upper case and PostgreSQL to lower
    // case.
    EXPECT_TRUE(Caixas[0].contains(QStringLiteral("CLIENTE"), Qt::CaseInsensitive)) << Caixas[0].toStdString();
    // DM points to freed memory by now; hand it to Vivo and do not dereference it.
    EXPECT_FALSE(Vivo(DM));
    EXPECT_TRUE(TfrmTeste::Vivos().empty());
    // The idle control was switched on again after the failed open.
    const QStringList Geral = bancoteste::Geral();
    // indexOf with an expression matches whole lines in Qt, hence the ".*" on both sides. The
    // second search starts at the first hit, so an earlier "True" line does not count.
    const auto Desligou = Geral.indexOf(QRegularExpression(QStringLiteral(".*ControleConexaoFalse.*")));
    const auto Ligou = Geral.indexOf(QRegularExpression(QStringLiteral(".*ControleConexaoTrue.*")), Desligou);
    EXPECT_GE(Desligou, 0);
    EXPECT_GT(Ligou, Desligou);
    bancoteste::DesligarLogs();
}

TEST_P(nDMClientDataSetTabelaTest, OpeningSwitchesTheIdleControlOffAndOnAgainUnlessItIsDisabled) {
    nUtilLogar::CriarLogs();
    bancoteste::LigarLogs();
    // The "$" keeps lines that end with the switch. filter, unlike indexOf, also accepts a match
    // on part of a line.
    const auto Linhas = [] {
        return bancoteste::Geral().filter(QRegularExpression(QStringLiteral("ControleConexao(True|False)$")));
    };
    // The log may already hold such lines. Their number is the offset from which mid takes the new
    // ones.
    const QStringList Antes = Linhas();
    {
        std::unique_ptr<TdmCliente> DM(Cliente());
        DM->nClientDataSetOpen();
        DM->nClientDataSetOpen();  // open already: nothing
    }
    QStringList Novas = Linhas().mid(Antes.size());
    // Two calls of the open give two lines, off and on; four would mean that opening an open
    // dataset switches the control again.
    ASSERT_EQ(Novas.size(), 2) << Novas.join(u'|').toStdString();
    EXPECT_TRUE(Novas[0].endsWith(QStringLiteral("ControleConexaoFalse")));
    EXPECT_TRUE(Novas[1].endsWith(QStringLiteral("ControleConexaoTrue")));

    // With the control disabled it is switched off only.
    Banco.DM->SemControleConexao = true;
    // Counted anew, as the first half has added its own two lines.
    const QStringList Meio = Linhas();
    {
        std::unique_ptr<TdmCliente> DM(Cliente());
        DM->nClientDataSetOpen();
    }
    Novas = Linhas().mid(Meio.size());
    EXPECT_EQ(Novas.size(), 1) << Novas.join(u'|').toStdString();
    Banco.DM->SemControleConexao = false;
    bancoteste::DesligarLogs();
}

TEST_P(nDMClientDataSetTabelaTest, TheUsersFieldOptionsComeFromTheFormsSectionOfTheProgramIni) {
    // Copiar and Tab hold one digit per field in the order CODIGO, NOME, CIDADE: "011" means off
    // for CODIGO and on for the other two.
    struct TCaso {
        const char* Nome;
        QByteArray Ini;
        bool Forcado;
        // CopiarValor and TabStop of CODIGO, NOME, CIDADE.
        QString Copiar, Tab;
    };
    // One name of 65536 letters followed by NOME: the long part matches no field and must not keep
    // NOME from being read, so the tab stops are "101".
    const QByteArray Grande = "[frmdmCliente]\nTabStop=" + QByteArray(65536, 'X') + ";NOME\n";
    // The keys work in opposite ways: CopiarValor lists the fields that get the copy, TabStop
    // those that lose the stop. So TabStop=CODIGO gives "011". A section with CopiarValor alone
    // still sets the stops, "111", while one without keys changes nothing unless forced. In the
    // strings, a hexadecimal escape runs on through the letters A to F, so take care when changing
    // the name after \x01.
    const TCaso Casos[] = {
        {"lists", "[frmdmCliente]\nCopiarValor=NOME;CIDADE\nTabStop=CODIGO\n", false, "011", "011"},
        {"no section", "[Outra]\nTabStop=CODIGO\n", false, "000", "000"},
        {"no section, forced", "[Outra]\nTabStop=CODIGO\n", true, "000", "111"},
        {"forced without keys", "[frmdmCliente]\n", true, "000", "111"},
        {"section without keys", "[frmdmCliente]\n", false, "000", "000"},
        {"empty parts", "[frmdmCliente]\nCopiarValor=;;\nTabStop=;;NOME;;\n", false, "000", "101"},
        {"a part of a name is no name", "[frmdmCliente]\nTabStop=NOM;CODIGO2\n", false, "000", "111"},
        {"64 KB", Grande, false, "000", "101"},
        // The value is trimmed (the leading control character goes); inside, they are part of names.
        {"control characters", "[frmdmCliente]\nCopiarValor=\x01NOME;CIDADE\x7f;\tCODIGO\n", false, "010", "111"},
        {"control characters after a name", "[frmdmCliente]\nTabStop=NOME;CIDADE\x7f\n", false, "000", "101"},
        {"names in any case", "[frmdmCliente]\nCopiarValor=nome\n", false, "010", "111"},
    };
    // The ini is written before the module is made, and each case gets a module of its own, so no
    // option carries over.
    for (const TCaso& Caso : Casos) {
        GravarIni(Caso.Ini);
        std::unique_ptr<TdmCliente> DM(Cliente());
        DM->nClientDataSetOpen();
        // Starting state: no copy, no tab stop (so that "nothing happens" shows).
        for (const char* C : {"CODIGO", "NOME", "CIDADE", "UF"}) {
            Def(DM.get(), C)->SetCopiarValor(false);
            Def(DM.get(), C)->SetTabStop(false);
        }
        // UF is in no list, so as a visible field it would gain a tab stop in the cases that set
        // them; staying off shows that invisible fields are passed over.
        DM->nClientDataSet->FieldByName(QStringLiteral("UF"))->SetVisible(false);
        DM->ConfigurarOpcoesUsuario(Caso.Forcado);
        QString Copiar, Tab;
        for (const char* C : {"CODIGO", "NOME", "CIDADE"}) {
            Copiar += Def(DM.get(), C)->CopiarValor() ? u'1' : u'0';
            Tab += Def(DM.get(), C)->TabStop() ? u'1' : u'0';
        }
        EXPECT_EQ(Copiar, Caso.Copiar) << Caso.Nome;
        EXPECT_EQ(Tab, Caso.Tab) << Caso.Nome;
        EXPECT_FALSE(Def(DM.get(), "UF")->TabStop()) << Caso.Nome << ": an invisible field is left alone";
    }
}

TEST_P(nDMClientDataSetTabelaTest, ForcedOptionsReachTheFramesInnerControlAtOnceAndABadIniIsSwallowed) {
    GravarIni("[frmdmCliente]\nTabStop=CODIGO\n");
    std::unique_ptr<TdmCliente> DM(Cliente());
    DM->nClientDataSetOpen();
    TComponent Dono;
    auto* FraCodigo = new TFraTeste(&Dono);
    auto* FraNome = new TFraTeste(&Dono);
    // The two edits start opposite to what the ini asks for, CODIGO on and NOME off, so a change
    // can be told from no change.
    FraNome->Edit->SetTabStop(false);
    Def(DM.get(), "CODIGO")->SetControl(FraCodigo);
    Def(DM.get(), "NOME")->SetControl(FraNome);
    DM->ConfigurarOpcoesUsuario(false);
    EXPECT_TRUE(FraCodigo->Edit->TabStop()) << "not forced: the definitions only";
    EXPECT_FALSE(FraNome->Edit->TabStop());
    // Same ini, now forced: the edits follow at once, CODIGO to off and NOME to on.
    DM->ConfigurarOpcoesUsuario(true);
    EXPECT_FALSE(FraCodigo->Edit->TabStop());
    EXPECT_TRUE(FraNome->Edit->TabStop());
    // Dono is destroyed before the module, so the definitions must let go of its frames; they are
    // also about to be given the grid.
    Def(DM.get(), "CODIGO")->SetControl(nullptr);
    Def(DM.get(), "NOME")->SetControl(nullptr);

    // A field shown in a data grid: its column's tab stop.
    TDataSource Fonte;
    Fonte.SetDataSet(DM->nClientDataSet);
    TForm Form;
    auto* Grade = new TnDBGrid(&Form);
    Grade->SetParent(&Form);
    Grade->SetDataSource(&Fonte);
    for (const char* Campo : {"CODIGO", "NOME"}) {
        Grade->Columns()->Add()->SetFieldName(QString::fromLatin1(Campo));
    }
    // The hook's lambda captures nothing; a static pointer can be used inside it without a
    // capture.
    static TnDBGrid* GradeAtual = nullptr;
    GradeAtual = Grade;
    // Finds a definition's column by field name without regard to case. A definition that has no
    // column in this grid gets null.
    nClientDataSet_U::DefinirGanchoColuna([](const TnFieldDefinicao* D) -> TCollectionItem* {
        for (int I = 0; I < GradeAtual->Columns()->Count(); ++I) {
            if (GradeAtual->Columns()->Items(I)->FieldName().compare(D->Field()->FieldName(), Qt::CaseInsensitive) == 0) {
                return GradeAtual->Columns()->Items(I);
            }
        }
        return nullptr;
    });
    // Declared after the form and so destroyed before it: the hook is gone by the time the grid it
    // searches is freed.
    struct TSemGancho {
        ~TSemGancho() { nClientDataSet_U::DefinirGanchoColuna({}); }
    } SemGancho;
    Def(DM.get(), "CODIGO")->SetControl(Grade);
    Def(DM.get(), "NOME")->SetControl(Grade);
    // Again the opposite of the expected result: column 0 is CODIGO, which the ini takes out of
    // the tab order, and column 1 is NOME.
    Grade->Columns()->Items(0)->SetTabStop(true);
    Grade->Columns()->Items(1)->SetTabStop(false);
    ASSERT_TRUE(Grade->Columns()->Items(0)->TabStop());
    DM->ConfigurarOpcoesUsuario(true);
    EXPECT_FALSE(Grade->Columns()->Items(0)->TabStop());
    EXPECT_TRUE(Grade->Columns()->Items(1)->TabStop());
    Def(DM.get(), "CODIGO")->SetControl(nullptr);
    Def(DM.get(), "NOME")->SetControl(nullptr);

    // The ini's place is a folder: nothing is read and nothing fails.
    QFile::remove(IniPrograma());
    ASSERT_TRUE(QDir().mkpath(IniPrograma()));
    Def(DM.get(), "CODIGO")->SetTabStop(false);
    EXPECT_NO_THROW(DM->ConfigurarOpcoesUsuario(true));
    EXPECT_NO_THROW(DM->AntesConfigurar(nullptr));
}

TEST_P(nDMClientDataSetTabelaTest, NoticesListTheMomentsOfTheObjectTypeAndMomentTwoAsksWithTheModulesKeys) {
    // Asked of the class without creating a module. TdmItem declares no kind and gets the same
    // list as the base.
    EXPECT_EQ(nOperacoesClasse::De(TdmCliente::StaticClass()).ListaAvisos(),
              QStringLiteral("Abrir=1\r\nAntes gravar=2"));
    EXPECT_EQ(nOperacoesClasse::De(TdmClienteConsulta::StaticClass()).ListaAvisos(), QStringLiteral("Abrir=1"));
    EXPECT_EQ(nOperacoesClasse::De(TdmItem::StaticClass()).ListaAvisos(), QStringLiteral("Abrir=1"));
    EXPECT_EQ(TnDMClientDataSet::ListaAvisos(), QStringLiteral("Abrir=1"));

    struct TServico : TnUtilAviso {
        QStringList Pedidos;
        TnAvisos PegarAvisos(Int64 AObjeto, QChar AQuando, Integer C1, Integer C2, TDateTime, TDateTime) override {
            Pedidos << QStringLiteral("%1 %2 %3 %4").arg(AObjeto).arg(AQuando).arg(C1).arg(C2);
            return {TnAviso{7, QStringLiteral("Confira o cliente")}};
        }
        Integer ShowAvisos(const TnAvisos&, const QStringList&, Integer) override { return 0; }
        // The users subsystem's reading of the key values: CODIGO of the module.
        TnValoresAviso PegarValoresDM(TObject* DM) override {
            // Codigo1 keeps its starting value if the module has no CODIGO.
            TnValoresAviso V;
            QVariant Codigo;
            if (static_cast<TnDM*>(DM)->PegarValor(QStringLiteral("CODIGO"), Codigo)) {
                V.Codigo1 = Codigo.toInt();
            }
            return V;
        }
    } Servico;
    // The service is a local. The guard below is declared after it and so runs first, taking the
    // pointer back while the service still lives.
    nUtilAviso::DefinirUtilAviso(&Servico);
    struct TRestaurar {
        ~TRestaurar() {
            nUtilAviso::DefinirUtilAviso(nullptr);
        }
    } Restaurar;

    {
        // A module created without an action has no object to ask for, so the service gets no
        // request.
        std::unique_ptr<TdmCliente> SemAcao(Cliente());
        SemAcao->nClientDataSetOpen();
        EXPECT_TRUE(SemAcao->PegarAviso(u'2').isEmpty());
    }
    EXPECT_TRUE(Servico.Pedidos.isEmpty());

    TnActionList Lista;
    // Both are declared before the module and outlive it. The hash of this action is the object
    // number in the request.
    TnAction Acao(&Lista);
    Acao.SetName(QStringLiteral("actCliente"));
    Acao.SetActionList(&Lista);
    Acao.SetControlaDireito(false);
    std::unique_ptr<TnDM> DM(nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente"), &Acao));
    auto* Cli = static_cast<TdmCliente*>(DM.get());
    Cli->nClientDataSetOpen();
    // Moves to client 2, so the key in the request is a value read from the current row.
    Cli->nClientDataSet->Next();
    const TnAvisos Avisos = Cli->PegarAviso(u'2');
    ASSERT_EQ(Avisos.size(), 1);
    EXPECT_EQ(Avisos[0].Mensagem, QStringLiteral("Confira o cliente"));
    // After the hash come moment 2, CODIGO 2 of the current row and 0 for the second code, which
    // nothing filled.
    EXPECT_EQ(Servico.Pedidos, QStringList({QStringLiteral("%1 2 2 0").arg(Acao.GerarHash())}));
    // Every time, unlike the open moment.
    Cli->PegarAviso(u'2');
    EXPECT_EQ(Servico.Pedidos.size(), 2);
    // Moment 1 is the base's: once, with the selection's values.
    EXPECT_EQ(Cli->PegarAviso(u'1').size(), 1);
    EXPECT_TRUE(Cli->PegarAviso(u'1').isEmpty());

    // Values by field name; unknown names answer False and leave the value.
    QVariant V;
    EXPECT_TRUE(Cli->PegarValor(QStringLiteral("nome"), V));
    EXPECT_EQ(V.toString(), QStringLiteral("Bia"));
    // A value can be set only in edit state. Cancel then drops "Bea", so the row keeps its name.
    Cli->nClientDataSet->Edit();
    QVariant Novo = QStringLiteral("Bea");
    EXPECT_TRUE(Cli->SetarValor(QStringLiteral("NOME"), Novo));
    EXPECT_EQ(Cli->nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Bea"));
    Cli->nClientDataSet->Cancel();
    // The 5 is a marker: it must survive both failed calls.
    QVariant Intacto = 5;
    EXPECT_FALSE(Cli->PegarValor(QStringLiteral("NAOEXISTE"), Intacto));
    EXPECT_FALSE(Cli->SetarValor(QStringLiteral("NAOEXISTE"), Intacto));
    EXPECT_EQ(Intacto.toInt(), 5);
}

TEST_P(nDMClientDataSetTabelaTest, DirectSQLOpensSelectsOnTheClientDatasetAndRunsTheRestOnTheQuery) {
    // The script refers to the table through %1, filled here with the name for the engine in use,
    // so Prepare finds ready SQL under the name Consulta.
    bancoteste::Scripts(QStringLiteral("[('Consulta.sql', 'select NOME from %1 where CODIGO = :COD')]")
                            .arg(Banco.Texto(QStringLiteral("{s}CLIENTE"))));
    // Removes the script archive and makes the loader forget what it read; otherwise later tests
    // would still find Consulta.
    struct TLimpar {
        ~TLimpar() {
            QFile::remove(QDir(rtl::ProgramFolder()).filePath(QStringLiteral("sql.zip")));
            nUtilDB::ReiniciarScriptsSQL();
        }
    } Limpar;
    std::unique_ptr<TdmCliente> DM(Cliente());
    // Used by several statements below, with COD staying 2 throughout.
    TParams P;
    P.CreateParam(ftInteger, QStringLiteral("COD"), ptInput)->SetAsInteger(2);

    // A script name: both command texts, the query prepared.
    DM->Prepare(QStringLiteral("Consulta"));
    const QString Texto = Banco.Texto(QStringLiteral("select NOME from {s}CLIENTE where CODIGO = :COD"));
    EXPECT_EQ(DM->nClientDataSet->CommandText(), Texto);
    EXPECT_EQ(DM->nSQLDataSet->CommandText(), Texto);
    // The returned dataset tells which way was taken: the client dataset for a SELECT, the query
    // for anything else.
    EXPECT_EQ(DM->Execute(&P), DM->nClientDataSet);
    EXPECT_EQ(DM->nClientDataSet->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Bia"));

    // SQL itself: an UPDATE runs on the query with the parameters.
    DM->Prepare(Banco.Texto(QStringLiteral("update {s}CLIENTE set NOME = 'Beatriz' where CODIGO = :COD")));
    EXPECT_EQ(DM->Execute(&P), DM->nSQLDataSet);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE where NOME = 'Beatriz'")), 1);
    // A statement without parameters is prepared at once; the query's close unprepares it.
    DM->Prepare(Banco.Texto(QStringLiteral("select NOME from {s}CLIENTE")));
    EXPECT_TRUE(DM->nSQLDataSet->Prepared());
    DM->nSQLDataSet->Open();
    DM->nSQLDataSet->Close();
    EXPECT_FALSE(DM->nSQLDataSet->Prepared());

    // ExecDirect: a Variant array binds in order; a SELECT comes back open.
    EXPECT_EQ(DM->ExecDirect(Banco.Texto(QStringLiteral("update {s}CLIENTE set NOME = :N where CODIGO = :C")),
                             QVariant(QVariantList{QStringLiteral("Caio B"), 3})),
              DM->nSQLDataSet);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE where NOME = 'Caio B'")), 1);
    // Here the parameter is matched by its name. Client 2 is now "Beatriz", written by the UPDATE
    // above.
    TDataSet* R = DM->ExecDirect(Banco.Texto(QStringLiteral("select NOME from {s}CLIENTE where CODIGO = :COD")), &P);
    EXPECT_EQ(R, DM->nClientDataSet);
    EXPECT_EQ(R->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Beatriz"));
    // A single value that is not an array serves as the one parameter.
    R = DM->ExecDirect(Banco.Texto(QStringLiteral("select NOME from {s}CLIENTE where CODIGO = :COD")), QVariant(1));
    EXPECT_EQ(R->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ana"));

    // A missing script raises CarregarSQL's message unchanged.
    const QString Esperado = bancoteste::ErroDe([] { nUtilDB::CarregarSQL(QStringLiteral("Falta")); });
    EXPECT_EQ(bancoteste::ErroDe([&] { DM->Prepare(QStringLiteral("Falta")); }), Esperado);
    EXPECT_EQ(bancoteste::ErroDe([&] { DM->ExecDirect(QStringLiteral("Falta"), QVariant(1)); }), Esperado);
}

TEST_P(nDMClientDataSetTabelaTest, AFreedClientDatasetReleasesTheModuleLaterWithTheInternalUseMessage) {
    // The message about the freed dataset belongs to the internal mode; the guard puts the modes
    // back even when an ASSERT ends the test.
    bancoteste::LigarUsoInterno();
    struct TRestaurar {
        ~TRestaurar() { bancoteste::RestaurarModos(); }
    } Restaurar;
    // Static so that the lambda below can use it without a capture. The second engine's run finds
    // the first one's content, hence the clear.
    static QStringList Mensagens;
    Mensagens.clear();
    // The call returns the handler that was set before, and the guard gives it back at the end.
    const auto Anterior = nUtilMini::SetMostrarMensagemProc([](const QString& Msg) { Mensagens << Msg; });
    struct TVoltar {
        decltype(Anterior) Proc;
        ~TVoltar() { nUtilMini::SetMostrarMensagemProc(Proc); }
    } Voltar{Anterior};

    TdmCliente* DM = Cliente();
    // An easily recognised text, which must come back in the message.
    DM->nClientDataSet->SetCommandText(QStringLiteral("select 1"));
    // Deleting the dataset directly makes the module clear its pointer and schedule its own
    // release, instead of ending on the spot.
    delete DM->nClientDataSet;
    EXPECT_EQ(DM->nClientDataSet, nullptr);
    EXPECT_TRUE(DM->LiberacaoPendente());
    // Still alive after one second of the event loop, then gone within the next five: the release
    // is delayed, not immediate.
    EXPECT_FALSE(RodarLaco(1000, [&] { return !Vivo(DM); }));
    EXPECT_TRUE(RodarLaco(5000, [&] { return !Vivo(DM); }));
    ASSERT_EQ(Mensagens.size(), 1);
    // The lines are the dataset's class, the module's name and class, the caption and the command
    // text. The call stack behind them varies, so just the beginning is compared.
    const QString Inicio = QStringLiteral(
        "Problema em Destruir cursor, esta sendo usado Free e não DestruirSQL:\r\n"
        "TnClientDataSet\r\ndmCliente\r\nTdmCliente\r\nClientes\r\nselect 1\r\n\r\n");
    EXPECT_TRUE(Mensagens[0].startsWith(Inicio)) << Mensagens[0].toStdString();
    EXPECT_GT(Mensagens[0].size(), Inicio.size()) << "the call stack follows";
}

TEST_P(nDMClientDataSetTabelaTest, ADetailFollowsItsMasterAndItsFormGetsTheMastersShortcutsReplicated) {
    TdmCliente* Mestre = Cliente();
    auto* FormMestre = static_cast<TfrmTeste*>(Mestre->CriarForm());
    int Gravou = 0;
    // A member function of a local struct cannot use the enclosing function's ordinary locals, but
    // it can use a static; the counter is reached through this pointer.
    static int* PGravou = nullptr;
    PGravou = &Gravou;
    // The shortcut is what makes this action worth copying to a detail's form; the one without a
    // shortcut further down is the counterexample.
    TnAction* Gravar = FormMestre->NovaAcao(QStringLiteral("actGravar"), rtl::TextToShortCut(QStringLiteral("Ctrl+G")));
    struct TExec {
        void Executar(TObject*) { ++*PGravou; }
    } Exec;
    Gravar->OnExecute = MakeEvent(&Exec, &TExec::Executar);
    FormMestre->NovaAcao(QStringLiteral("actSemAtalho"), 0);

    auto* Item = new TdmItem;
    Item->SetName(QStringLiteral("dmItem"));
    Item->nSQLDataSet->SetCommandText(Banco.Texto(QStringLiteral("select * from {s}ITEM order by CLIENTE, ITEM")));
    // The master's CODIGO is matched against this index, so the index has to start with the
    // detail's link field.
    Item->nClientDataSet->SetIndexFieldNames(QStringLiteral("CLIENTE"));
    // -1 fetches the rows in one go instead of the default packets of 10, so the counts below do
    // not depend on what was fetched.
    Item->nClientDataSet->SetPacketRecords(-1);
    Item->nClientDataSet->SetMasterSource(FormMestre->Fonte);
    Item->nClientDataSet->SetMasterFields(QStringLiteral("CODIGO"));
    EXPECT_EQ(Item->PegarMasterFields(), QStringLiteral("CODIGO"));
    EXPECT_EQ(TnDataSetHelper::GetMasterFields(Item->nClientDataSet), QStringLiteral("CODIGO"));
    EXPECT_EQ(TnDataSetHelper::GetDataSource(Item->nClientDataSet), FormMestre->Fonte);

    auto* FormItem = static_cast<TfrmTeste*>(Item->CriarForm());
    EXPECT_EQ(Item->nClientDataSet->RecordCount(), 2) << "client 1's items";
    // Moving the master is enough: the detail follows through the data source without being opened
    // again.
    Mestre->nClientDataSet->Next();
    EXPECT_EQ(Item->nClientDataSet->RecordCount(), 1) << "client 2's";
    Mestre->nClientDataSet->Next();
    EXPECT_EQ(Item->nClientDataSet->RecordCount(), 0);

    TnActionReplicada* Replicada = nullptr;
    for (TComponent* A : FormItem->Acoes()) {
        // The name is put together from the master's action, the detail's class and a suffix:
        // actGravar, TdmItem, Replicada.
        if (A->Name() == u"actGravarTdmItemReplicada") {
            Replicada = dynamic_cast<TnActionReplicada*>(A);
        }
    }
    ASSERT_NE(Replicada, nullptr);
    EXPECT_EQ(Replicada->OriginalAction(), Gravar);
    // Runs the copy's own handler, which must pass on to the original; the counter shows that it
    // did, once.
    Replicada->OnExecute(Replicada);
    EXPECT_EQ(Gravou, 1);
    for (TComponent* A : FormItem->Acoes()) {
        EXPECT_FALSE(A->Name().startsWith(QStringLiteral("actSemAtalho"))) << "no shortcut, no copy";
        EXPECT_FALSE(A->Name().startsWith(QStringLiteral("ActConsultarT"))) << "no shortcut, no copy";
    }

    // A detail form with an action of the master's name keeps it and gets no copy.
    auto* Outro = new TdmItem;
    Outro->SetName(QStringLiteral("dmOutro"));
    Outro->nSQLDataSet->SetCommandText(Item->nSQLDataSet->CommandText());
    Outro->nClientDataSet->SetIndexFieldNames(QStringLiteral("CLIENTE"));
    Outro->nClientDataSet->SetMasterSource(FormMestre->Fonte);
    Outro->nClientDataSet->SetMasterFields(QStringLiteral("CODIGO"));
    // Carries the name Outro would give its form, so the lookup finds it and CriarForm uses it
    // without asking the factory.
    auto* Pronto = new TfrmTeste;
    Pronto->SetName(QStringLiteral("frmdmOutro"));
    // It has no shortcut, so the name alone is what keeps the copy away.
    Pronto->NovaAcao(QStringLiteral("actGravar"), 0);
    EXPECT_EQ(Outro->CriarForm(), Pronto);
    for (TComponent* A : Pronto->Acoes()) {
        EXPECT_FALSE(A->Name().endsWith(QStringLiteral("Replicada"))) << A->Name().toStdString();
    }

    // The master's master: a detail of the detail gets the first master's shortcut too.
    auto* Neto = new TdmItem;
    Neto->SetName(QStringLiteral("dmNeto"));
    Neto->nSQLDataSet->SetCommandText(Item->nSQLDataSet->CommandText());
    Neto->nClientDataSet->SetIndexFieldNames(QStringLiteral("CLIENTE"));
    // Linked to the item form and thereby to the first master two steps up. That master stands on
    // client 3, which has no items, but the actions do not depend on rows.
    Neto->nClientDataSet->SetMasterSource(FormItem->Fonte);
    Neto->nClientDataSet->SetMasterFields(QStringLiteral("CLIENTE"));
    auto* FormNeto = static_cast<TfrmTeste*>(Neto->CriarForm());
    QStringList Nomes;
    for (TComponent* A : FormNeto->Acoes()) {
        Nomes << A->Name();
    }
    // Class and suffix appear once in the name, as in the copy on the item form; the chain does
    // not pile them up.
    EXPECT_TRUE(Nomes.contains(QStringLiteral("actGravarTdmItemReplicada"))) << Nomes.join(u',').toStdString();
}

TEST_P(nDMClientDataSetTabelaTest, AtualizarDMOnShowRefreshesAConsultationAtOnce) {
    std::unique_ptr<TnDM> Cons(nDM_U::CriarDMSufixo(QStringLiteral("TdmClienteConsulta")));
    auto* C = static_cast<TdmClienteConsulta*>(Cons.get());
    // The setter calls the virtual Refresh, which the test's class counts.
    C->SetAtualizarDMOnShow(true);
    // Refreshed at once, which spends the flag.
    EXPECT_FALSE(C->AtualizarDMOnShow());
    EXPECT_EQ(Atualizacoes, 1);
    // Turning the flag off asks for no refresh, so the count stays at 1.
    C->SetAtualizarDMOnShow(false);
    EXPECT_EQ(Atualizacoes, 1);
    std::unique_ptr<TdmCliente> DM(Cliente());

    // VerificaSelecaoManual asks for normal fetching; IgnorarProgRadial reaches the client dataset.
    DM->SetVerificaSelecaoManual(QStringLiteral("CODIGOEMPRESA"));
    EXPECT_EQ(DM->PerfCadNaoTrazNadaManual(), nmfNormal);
    // Checked on the dataset and through the module's getter, so both have to agree.
    DM->SetIgnorarProgRadial(true);
    EXPECT_TRUE(DM->nClientDataSet->IgnorarProgRadial);
    EXPECT_TRUE(DM->GetIgnorarProgRadial());
}

// Bool gives false and true, so every test above runs on Firebird and on PostgreSQL, and NomeBanco
// supplies the name of each run.
INSTANTIATE_TEST_SUITE_P(Bancos, nDMClientDataSetTabelaTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
