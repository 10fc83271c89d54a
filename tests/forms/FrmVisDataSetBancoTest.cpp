// The dataset form over table modules on embedded Firebird and PostgreSQL: its form made through
// the module's form-factory hook, the details fetched with the master's filter, emptied and
// deleted, and a detail's edit kept over the connection's LastAll.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/nDataInicializacao.h"
#include "forms/nFrmVisDataSet_U.h"
#include "forms/nUtilForm.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/forms/TeclasForm.h"
#include "tests/support/MessageScript.h"
#include "ui/nLabel_U.h"

namespace {

// The module constructors read these, as they take nothing but an owner. SetUp must fill them
// before any module is made, because the table names depend on the database under test.
QString SQLCliente, SQLItem;

// The master module, with one row per client. It sets its command, caption and form class in the
// constructor, so CriarForm needs nothing more from the test.
class TdmClienteMestre : public TnDMClientDataSet {
    TARNEX_CLASS(TdmClienteMestre, TnDMClientDataSet)
public:
    explicit TdmClienteMestre(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nClientDataSet->SetCommandText(SQLCliente);
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetTipoForm(ntfCadPersonalizado);
        nClientDataSet->ClassForm = TnFrmVisDataSet::StaticClass();
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmClienteMestre) {}
TARNEX_CLASS_OPERATIONS(TdmClienteMestre)

class TdmItemDetalhe : public TnDMClientDataSet {
    TARNEX_CLASS(TdmItemDetalhe, TnDMClientDataSet)
public:
    explicit TdmItemDetalhe(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nClientDataSet->SetCommandText(SQLItem);
        nClientDataSet->Caption = QStringLiteral("Itens");
        // CLIENTE comes first so that a master link on CODIGO pairs with it: with the master on
        // client 1, the detail shows items 1.1 and 1.2.
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CLIENTE;ITEM"));
        nClientDataSet->SetTipoForm(ntfCadPersonalizado);
        nClientDataSet->ClassForm = TnFrmVisDataSet::StaticClass();
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return Chave; }
    // A plain field rather than a constant, so a test can swap in a key that does not exist and
    // make the fetch of this one module fail.
    QString Chave = QStringLiteral("CLIENTE;ITEM");
};
TARNEX_IMPLEMENT_CLASS(TdmItemDetalhe) {}
TARNEX_CLASS_OPERATIONS(TdmItemDetalhe)

// A record form stand-in: deletes through its action unless told to refuse, and shows the
// flags the master switched while it did.
class TFrmCadastroDetalhe : public TnFrmVisDataSet, public InFrmCadastro {
    TARNEX_CLASS(TFrmCadastroDetalhe, TnFrmVisDataSet)
public:
    explicit TFrmCadastroDetalhe(TComponent* AOwner = nullptr) : TnFrmVisDataSet(AOwner) {}
    TComponent* ActConsultar() const override { return nullptr; }
    TComponent* actDataSetPost() const override { return nullptr; }
    // Serves as a token: ExecutarAcao compares this pointer and does the delete itself, without
    // running the refresh action.
    TComponent* actDataSetDelete() const override { return actDataSetRefresh(); }
    bool InsertProposital() const override { return false; }
    bool EstaEmActionInsert() const override { return false; }
    bool DMVirtual() const override { return false; }
    bool NaoApplyUpdate() const override { return false; }
    bool NaoApplyUpdateDelete() const override { return FNaoApplyUpdateDelete; }
    bool PodePerguntar() const override { return true; }
    void SetNaoApplyUpdateDelete(bool Value) override { FNaoApplyUpdateDelete = Value; }
    bool ConfirmaDelete() const override { return FConfirmaDelete; }
    void SetConfirmaDelete(bool Value) override { FConfirmaDelete = Value; }
    // Notes the flags before deleting, so Vistos holds what was in force during each call. With
    // Recusar set it returns normally and leaves the row in place, which the caller can notice
    // only by looking at the dataset.
    void ExecutarAcao(TComponent* AAcao) override {
        EXPECT_EQ(AAcao, actDataSetDelete());
        Vistos.push_back({FNaoApplyUpdateDelete, FConfirmaDelete});
        if (!Recusar) {
            ClientDataSet()->Delete();
        }
    }
    bool Recusar = false;
    // One pair for each call: first NaoApplyUpdateDelete, then ConfirmaDelete.
    std::vector<std::pair<bool, bool>> Vistos;

private:
    // The starting values, false here and true below, are the opposite of what the deletion
    // switches to, so the test can tell that both were given back.
    bool FNaoApplyUpdateDelete = false;
    bool FConfirmaDelete = true;
};
TARNEX_IMPLEMENT_CLASS(TFrmCadastroDetalhe) {}

// The order matters: a table comes before its rows, and ITEM before the PARTE that references it.
// Clients 1 and 3 are in PE and own items 1.1, 1.2 and 3.1; client 2 is in RN and owns 2.1. One
// item holds the text 't_t', the same letters as the alias used in the queries.
const QStringList Tabelas = {
    QStringLiteral("create table {s}CLIENTE (CODIGO integer not null primary key, NOME varchar(30), UF varchar(2))"),
    QStringLiteral("insert into {s}CLIENTE values (1, 'Ana', 'PE')"),
    QStringLiteral("insert into {s}CLIENTE values (2, 'Bia', 'RN')"),
    QStringLiteral("insert into {s}CLIENTE values (3, 'Caio', 'PE')"),
    QStringLiteral("create table {s}ITEM (CLIENTE integer not null, ITEM integer not null, DT_TIPO varchar(5), "
                   "primary key (CLIENTE, ITEM))"),
    QStringLiteral("insert into {s}ITEM values (1, 1, 't_t')"),
    QStringLiteral("insert into {s}ITEM values (1, 2, 'B')"),
    QStringLiteral("insert into {s}ITEM values (2, 1, 'A')"),
    QStringLiteral("insert into {s}ITEM values (3, 1, 'A')"),
    // Item (2, 1) cannot go while its part exists.
    QStringLiteral("create table {s}PARTE (CLIENTE integer not null, ITEM integer not null, "
                   "foreign key (CLIENTE, ITEM) references {s}ITEM (CLIENTE, ITEM))"),
    QStringLiteral("insert into {s}PARTE values (2, 1)"),
};

class FrmVisDataSetBancoTest : public ::testing::TestWithParam<bool> {
protected:
    // Runs once for the suite, before any fixture exists: the hooks have to be in place before a
    // module is asked for its form.
    static void SetUpTestSuite() {
        nData::Inicializar();
        nUtilForm::InstalarGanchosFabrica();
    }
    void SetUp() override {
        rtl::RegisterClasses({TdmClienteMestre::StaticClass(), TdmItemDetalhe::StaticClass()});
        // Texto fills in the {s} of the table names for the current database. This has to precede
        // the first module, whose constructor copies the command.
        SQLCliente = Banco.Texto(QStringLiteral("select t_t.CODIGO, t_t.NOME, t_t.UF from {s}CLIENTE t_t"));
        SQLItem = Banco.Texto(QStringLiteral("select t_t.CLIENTE, t_t.ITEM, t_t.DT_TIPO from {s}ITEM t_t"));
        Banco.DM->nSQLConnection->Open();
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global points to an object that the fixture owns, and it is set again for each test.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
    }
    void TearDown() override {
        // Collects the modules here because the tests create them with plain new and may stop
        // early at an ASSERT. The cast picks out the client-dataset modules and leaves others,
        // such as the one held by SQL, to their owners.
        for (TnDM* DM : TnDM::ModulosVivos()) {
            if (dynamic_cast<TnDMClientDataSet*>(DM) != nullptr) {
                // The form goes before its module, since it works on the module's dataset. Where a
                // test has already deleted the form, FForm is null and this does nothing.
                delete DM->FForm;
                delete DM;
            }
        }
        SQL.reset();
    }
    // A module of class T (on demand or not) and its form, made by the module as a program does.
    template <class T>
    std::pair<T*, TnFrmVisDataSet*> Modulo(const QString& ANome, bool ADemanda) {
        // The mode is set on the connection before the module is built and on the module
        // afterwards. The connection's value changes with each new module, so the module's own
        // setting is what keeps an on-demand module on demand when a normal one is made after it.
        Banco.DM->PerfCadNaoTrazNada = ADemanda ? nmfDemanda : nmfNormal;
        auto* M = new T;
        M->SetName(ANome);
        M->SetPerfCadNaoTrazNadaManual(ADemanda ? nmfDemanda : nmfNormal);
        // The form is left null on purpose here: callers make it later through Form or CriarForm,
        // which gives them room to change the packet size or ClassForm first.
        return {M, nullptr};
    }
    static TnFrmVisDataSet* Form(TnDMClientDataSet* M) {
        auto* F = dynamic_cast<TnFrmVisDataSet*>(M->CriarForm());
        // EXPECT rather than ASSERT, because gtest's fatal checks need a function that returns
        // void. A null can therefore reach the caller.
        EXPECT_NE(F, nullptr);
        return F;
    }
    // Links the detail module to the master form and registers a form for it.
    static void Ligar(TnFrmVisDataSet* AMestre, TnDMClientDataSet* ADetalhe, TnFrmVisDataSet* AForm) {
        // The fields are named before the source is attached, so the link is complete when it
        // takes effect. CODIGO pairs with CLIENTE, the first field of the detail's index.
        ADetalhe->nClientDataSet->SetMasterFields(QStringLiteral("CODIGO"));
        ADetalhe->nClientDataSet->SetMasterSource(AMestre->nDatasource());
        AMestre->DetalheRegister(AForm);
    }
    // "cliente.item" of every row the dataset holds, the master link set aside.
    static QString Linhas(TnClientDataSet* D) {
        // While linked, the dataset would show just the rows of the master's current client.
        // Detaching it lets the loop see all the rows held, for instance "1.1,1.2,3.1" for two
        // clients; the link is put back before returning.
        TDataSource* Fonte = D->MasterSource();
        D->SetMasterSource(nullptr);
        QStringList L;
        for (D->First(); !D->Eof(); D->Next()) {
            L << QStringLiteral("%1.%2").arg(D->FieldByName("CLIENTE")->AsInteger()).arg(D->FieldByName("ITEM")->AsInteger());
        }
        // Sorted so that the comparison does not depend on the order in which rows were fetched.
        L.sort();
        D->SetMasterSource(Fonte);
        return L.join(u',');
    }

    // GetParam is already available while members are initialised, so the database is chosen here.
    // Being declared first, Banco is destroyed after SQL.
    moduloteste::TBancoModulo Banco{GetParam(), Tabelas};
    std::unique_ptr<TnDMSQLDataSet> SQL;
};

TEST_P(FrmVisDataSetBancoTest, TheModuleMakesItsFormThroughTheFactoryHook) {
    auto [M, Nada] = Modulo<TdmClienteMestre>(QStringLiteral("dmCliente"), false);
    TnFrmVisDataSet* F = Form(M);
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->GetClientDataSet(), M->nClientDataSet);
    EXPECT_EQ(F->DM(), M);
    EXPECT_EQ(M->FForm, F);
    // The form's name is "frm" followed by the module's name, while the help keyword comes from
    // the class: TdmClienteMestre without its T.
    EXPECT_EQ(F->Name(), QStringLiteral("frmdmCliente"));
    EXPECT_EQ(F->Caption(), QStringLiteral("Cadastro Personalizado: Clientes"));
    EXPECT_EQ(F->HelpKeyword(), QStringLiteral("dmClienteMestre"));
    EXPECT_EQ(F->pRecordCount()->Caption(), QStringLiteral("1 de 3"));
    // Freed with the form: the module forgets it.
    delete F;
    EXPECT_EQ(M->FForm, nullptr);
    EXPECT_FALSE(M->PodeConfigurarVisual());
}

TEST_P(FrmVisDataSetBancoTest, OnDemandDetailsFetchTheMastersRowsAndAFailingDetailIsPassedOver) {
    auto [Mestre, N1] = Modulo<TdmClienteMestre>(QStringLiteral("dmCliente"), true);
    TnFrmVisDataSet* FormMestre = Form(Mestre);
    auto [Falho, N2] = Modulo<TdmItemDetalhe>(QStringLiteral("dmItemFalho"), true);
    TnFrmVisDataSet* FormFalho = Form(Falho);
    Falho->Chave = QStringLiteral("NAO_EXISTE");  // its join cannot be made
    auto [Item, N3] = Modulo<TdmItemDetalhe>(QStringLiteral("dmItem"), true);
    TnFrmVisDataSet* FormItem = Form(Item);
    auto [Normal, N4] = Modulo<TdmItemDetalhe>(QStringLiteral("dmItemNormal"), false);
    TnFrmVisDataSet* FormNormal = Form(Normal);
    // The failing detail is registered first. Had its error ended the loop, dmItem would have
    // stayed empty and the check of its rows below would fail.
    Ligar(FormMestre, Falho, FormFalho);
    Ligar(FormMestre, Item, FormItem);
    Ligar(FormMestre, Normal, FormNormal);
    EXPECT_EQ(Mestre->nClientDataSet->RecordCount(), 0) << "on demand: nothing at first";
    // Taken before the fetch, as the baseline for showing that this detail is neither refetched
    // nor emptied.
    const QString AntesNormal = Linhas(Normal->nClientDataSet);

    // The master's alias becomes the join's; DT_TIPO and the literal 't_t' stay.
    Mestre->FetchRegistros(QStringLiteral("t_t.UF = 'PE' and (t_t.NOME <> 't_t' or t_t.UF = 'DT_TIPO')"), QString(),
                           QString(), QString(), QString(), QString(), QString(), -1, -1);
    // Ana (1) and Caio (3) are in PE and neither is named t_t, so both pass the filter; Bia is in
    // RN and drops out.
    EXPECT_EQ(Mestre->nClientDataSet->RecordCount(), 2);
    // Item 2.1 is absent because client 2 was filtered out, and 3.1 is present although the master
    // stands on one client at a time.
    EXPECT_EQ(Linhas(Item->nClientDataSet), QStringLiteral("1.1,1.2,3.1")) << "exactly the master's rows";
    EXPECT_EQ(Linhas(Falho->nClientDataSet), QString());
    EXPECT_EQ(Linhas(Normal->nClientDataSet), AntesNormal) << "a detail that is not on demand is left alone";

    FormMestre->DetalheEmptyDataSetTodos();
    EXPECT_EQ(Item->nClientDataSet->RecordCount(), 0);
    // Emptying removes the rows but keeps the dataset open.
    EXPECT_TRUE(Item->nClientDataSet->Active());
    EXPECT_EQ(Linhas(Normal->nClientDataSet), AntesNormal);
}

TEST_P(FrmVisDataSetBancoTest, DeletingAllDetailRowsAppliesAndGivesHandlersAndFlagsBack) {
    auto [Mestre, N1] = Modulo<TdmClienteMestre>(QStringLiteral("dmCliente"), false);
    TnFrmVisDataSet* FormMestre = Form(Mestre);
    FormMestre->SetCaption(QStringLiteral("Clientes"));
    auto [Item, N2] = Modulo<TdmItemDetalhe>(QStringLiteral("dmItem"), false);
    // Must come before CriarForm, which makes the form from this class. The replacement is needed
    // because the deletion goes through the record form's interface.
    Item->nClientDataSet->ClassForm = TFrmCadastroDetalhe::StaticClass();
    auto* FormItem = dynamic_cast<TFrmCadastroDetalhe*>(Item->CriarForm());
    ASSERT_NE(FormItem, nullptr);
    Ligar(FormMestre, Item, FormItem);
    TnClientDataSet* Itens = Item->nClientDataSet;
    ASSERT_EQ(Itens->RecordCount(), 2) << "client 1's";
    // A std::function cannot be compared with another, so the test remembers just whether a
    // handler was set.
    const bool TinhaReconciliar = static_cast<bool>(Itens->OnReconcileError);

    FormMestre->DetalheDeletarTodos();
    EXPECT_EQ(Itens->RecordCount(), 0);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}ITEM where CLIENTE = 1")), 0) << "applied";
    // Two rows, two calls, each seeing {true, false}: the apply is held back and no confirmation
    // is asked while the rows are deleted. The changes are then sent to the database afterwards.
    EXPECT_EQ(FormItem->Vistos, (std::vector<std::pair<bool, bool>>{{true, false}, {true, false}}));
    EXPECT_FALSE(FormItem->NaoApplyUpdateDelete());
    EXPECT_TRUE(FormItem->ConfirmaDelete());
    EXPECT_EQ(static_cast<bool>(Itens->OnReconcileError), TinhaReconciliar);

    // A row the record form does not delete stops the loop with this form's caption.
    Mestre->nClientDataSet->Next();
    // The master has moved to client 2, and the link narrows the detail to item 2.1.
    ASSERT_EQ(Itens->RecordCount(), 1);
    FormItem->Recusar = true;
    try {
        FormMestre->DetalheDeletarTodos();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Não foi possível excluir o registro do detalhe (Clientes)"));
    }
    // The flags must come back on the way out of an exception too, not just after a successful
    // run.
    EXPECT_TRUE(FormItem->ConfirmaDelete());
    EXPECT_FALSE(FormItem->NaoApplyUpdateDelete());

    // Client 2's item has a part: the apply fails with the module's reconcile text.
    FormItem->Recusar = false;
    try {
        FormMestre->DetalheDeletarTodos();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
        // Only the beginning is compared, since the rest of the message is not fixed by this test.
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Erro ao postar registros em dmItem"))) << E.Message().toStdString();
    }
    EXPECT_EQ(static_cast<bool>(Itens->OnReconcileError), TinhaReconciliar);
    // The refused row is still in the database, so the failed apply removed nothing.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}ITEM where CLIENTE = 2")), 1);
}

TEST_P(FrmVisDataSetBancoTest, LastAllKeepsADetailsEditAndTheCaretAtTheEnd) {
    auto [Mestre, N1] = Modulo<TdmClienteMestre>(QStringLiteral("dmCliente"), false);
    // Set before the form is made, so that the first packet brings one client and leaves two
    // behind. The ASSERT below confirms that LastAll will have something to fetch.
    Mestre->nClientDataSet->SetPacketRecords(1);
    TnFrmVisDataSet* FormMestre = Form(Mestre);
    ASSERT_FALSE(Mestre->nClientDataSet->ProviderEOF()) << "rows left on the server";
    auto [Item, N2] = Modulo<TdmItemDetalhe>(QStringLiteral("dmItem"), false);
    TnFrmVisDataSet* FormItem = Form(Item);
    Ligar(FormMestre, Item, FormItem);
    TnClientDataSet* Itens = Item->nClientDataSet;
    // Moves to item 2 so that the later check means something: falling back to the first row would
    // give ITEM 1.
    Itens->Last();
    Itens->Edit();
    Itens->FieldByName("DT_TIPO")->SetAsString(QStringLiteral("novo"));
    // The master in edit too (after the detail: a detail's Edit posts its master).
    Mestre->nClientDataSet->Edit();
    Mestre->nClientDataSet->FieldByName("NOME")->SetAsString(QStringLiteral("Ana Maria"));

    // The master form owns this edit, so it is freed with the form.
    auto* Edit = new TEdit(FormMestre);
    Edit->SetParent(FormMestre);
    Edit->SetText(QStringLiteral("digitado"));
    FormMestre->Show();
    // Focus needs an active window. The pending events are flushed after showing and again after
    // SetFocus, so that focusWidget returns the inner line edit.
    QApplication::setActiveWindow(FormMestre->Widget());
    testforms::Flush();
    Edit->SetFocus();
    testforms::Flush();
    auto* Linha = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(Linha, nullptr);
    // Starts at 0 so that ending at 8, the length of "digitado", proves that the caret was moved.
    Linha->setCursorPosition(0);

    Banco.DM->LastAll(false);
    EXPECT_TRUE(Mestre->nClientDataSet->ProviderEOF());
    EXPECT_EQ(Mestre->nClientDataSet->RecordCount(), 3);
    // The rest of the rows arrived without posting or cancelling the master: it is still in edit
    // and still holds the unsaved name.
    EXPECT_EQ(Mestre->nClientDataSet->State(), dsEdit);
    EXPECT_EQ(Mestre->nClientDataSet->FieldByName("NOME")->AsString(), QStringLiteral("Ana Maria"));
    EXPECT_EQ(Itens->State(), dsEdit);
    EXPECT_EQ(Itens->FieldByName("ITEM")->AsInteger(), 2) << "the same row";
    EXPECT_EQ(Itens->FieldByName("DT_TIPO")->AsString(), QStringLiteral("novo"));
    EXPECT_EQ(Linha->cursorPosition(), 8);
    // Both edits are dropped so that neither dataset is still in edit when TearDown deletes the
    // modules.
    Mestre->nClientDataSet->Cancel();
    Itens->Cancel();
}

// Bool gives false and true, so each test runs once against each of the two databases, and
// NomeBanco supplies the name shown for the run.
INSTANTIATE_TEST_SUITE_P(Bancos, FrmVisDataSetBancoTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
