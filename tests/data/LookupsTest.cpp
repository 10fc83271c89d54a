// Lookup fields from link properties on embedded Firebird: the module factory, the fields made
// per result item, their names and places, and the failures shown per item.
#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB_Fields.h"
#include "platform/db/MemTable.h"
#include "platform/os/UserInteraction.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// Destructor runs of TdmCliente over the whole test process. It is never reset, so tests save its
// value first and check the difference, such as Liberados + 1 for one module freed.
int ClientesLiberados = 0;

// The clients' table module: 50 rows read 10 at a time; cdsOutro is a second dataset of it.
class TdmCliente : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCliente, TnDMClientDataSet)
public:
    // The client table is set up but not opened here. With packets of 10, a plain open leaves 10
    // of the 50 rows in memory, which lets a test tell a partly read module from one fetched
    // whole.
    explicit TdmCliente(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select CODIGO, NOME, CIDADE from CLIENTE order by CODIGO"));
        nClientDataSet->SetPacketRecords(10);
        // The module owns this dataset, so FindComponent reaches it under its name and it goes
        // away with the module.
        auto* Outro = new TkbmMemTable(this);
        Outro->SetName(QStringLiteral("cdsOutro"));
        Outro->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        Outro->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 10);
        // Open but without rows. Its field definitions are enough for building a lookup field on
        // it.
        Outro->Open();
    }
    ~TdmCliente() override { ++ClientesLiberados; }
};
TARNEX_IMPLEMENT_CLASS(TdmCliente) {}

// Not a data module.
class TdmX : public TComponent {
    // Deriving from TComponent lets the class be registered and found by name, yet the factory
    // refuses it because it is no TnDM.
    TARNEX_CLASS(TdmX, TComponent)
public:
    using TComponent::TComponent;
};
TARNEX_IMPLEMENT_CLASS(TdmX) {}

// A module the user may not open.
class TdmRestrito : public TnDM {
    TARNEX_CLASS(TdmRestrito, TnDM)
public:
    explicit TdmRestrito(TComponent* AOwner = nullptr) : TnDM(AOwner) {
        // Thrown from the constructor, so no TdmRestrito ever finishes construction and every
        // attempt to make one ends in EnDireitoUsuario.
        throw EnDireitoUsuario(QStringLiteral("Sem direito"));
    }
};
TARNEX_IMPLEMENT_CLASS(TdmRestrito) {}

// The statements for both tables and their rows. 50 clients are more than one packet of 10, so a
// lookup has to fetch past the first packet to know them all.
QStringList Tabelas() {
    QStringList L = {QStringLiteral("create table CLIENTE (CODIGO integer not null primary key, NOME varchar(40), "
                                    "CIDADE varchar(30))"),
                     QStringLiteral("create table PEDIDO (CODIGO integer not null primary key, CODCLI integer)")};
    for (int I = 1; I <= 50; ++I) {
        // One arg call replaces every %1, so I = 7 gives the row (7, 'Cliente 7', 'Cidade 7').
        L << QStringLiteral("insert into CLIENTE values (%1, 'Cliente %1', 'Cidade %1')").arg(I);
    }
    // Order 1 belongs to client 7 and order 2 to client 3. The lookup values read on the first
    // order are therefore those of client 7.
    L << QStringLiteral("insert into PEDIDO values (1, 7)") << QStringLiteral("insert into PEDIDO values (2, 3)");
    return L;
}

class LookupsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The factory finds classes by name, so they must be registered before a test asks for
        // them. TdmNada is not in the list, which is what makes it the unknown class in the tests.
        RegisterClasses({TdmCliente::StaticClass(), TdmX::StaticClass(), TdmRestrito::StaticClass()});
    }

    // The member order matters: the database and its connection exist before Pedidos is built, and
    // Script before the guard that refers to it. Destruction runs the other way round. GoogleTest
    // builds a new fixture per test, so each test has a fresh database.
    moduloteste::TBancoModulo Banco{false, Tabelas()};
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda{Script};
    std::unique_ptr<TnDMClientDataSet> Pedidos = NovoPedidos();

    // Builds the orders module with its two fields already in place and the dataset still closed,
    // so lookups can be added before anything is read. The name dmPedido is the one that appears
    // after "DM: " in failure messages.
    static std::unique_ptr<TnDMClientDataSet> NovoPedidos() {
        auto DM = std::make_unique<TnDMClientDataSet>();
        DM->SetName(QStringLiteral("dmPedido"));
        DM->nSQLDataSet->SetCommandText(QStringLiteral("select CODIGO, CODCLI from PEDIDO order by CODIGO"));
        for (const char* Nome : {"CODIGO", "CODCLI"}) {
            // Owned by the module, which frees it; the raw pointer needs no delete here.
            auto* F = new TnIntegerField(DM.get());
            F->SetFieldName(QLatin1String(Nome));
            F->SetDataSet(DM->nClientDataSet);
        }
        return DM;
    }
    TDataSet* P() const { return Pedidos->nClientDataSet; }

    // Pedidos goes first because its lookup fields point into the dataset of dmCliente. That
    // module belongs to nUtilDB::DonoModulos(), not to the fixture, so it is deleted by name to
    // keep it from being reused by the next test.
    void TearDown() override {
        Pedidos.reset();
        for (TnDM* DM : TnDM::ModulosVivos()) {
            if (DM->Name() == QStringLiteral("dmCliente")) {
                delete DM;
            }
        }
        // Checked after the modules are gone and while the guard still stands, so the script also
        // covers their destruction.
        EXPECT_EQ(Script.Verify(), QString());
    }
};

TEST_F(LookupsTest, FactoryReusesTheNamedModuleAndRefusesOtherClasses) {
    bool Criado = false;
    // The instance name is the class name without its leading T, plus the suffix: TdmCliente gives
    // dmCliente, and with suffix "2" dmCliente2. Criado reports whether this call made the module.
    TnDM* DM = nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente"), nullptr, QString(), Criado);
    EXPECT_TRUE(Criado);
    EXPECT_EQ(DM->Name(), "dmCliente");
    EXPECT_EQ(DM->Owner(), nUtilDB::DonoModulos());
    // The same name yields the same pointer, and Criado is set back to false rather than left as
    // it was.
    EXPECT_EQ(nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente"), nullptr, QString(), Criado), DM);
    EXPECT_FALSE(Criado);
    TnDM* Outro = nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente"), nullptr, QStringLiteral("2"), Criado);
    EXPECT_NE(Outro, DM);
    EXPECT_EQ(Outro->Name(), "dmCliente2");
    // TearDown looks for exactly dmCliente, so a module with a suffix has to be deleted by the
    // test.
    delete Outro;
    EXPECT_THROW(nDM_U::CriarDMSufixo(QStringLiteral("TdmNada")), EClassNotFound);
    try {
        nDM_U::CriarDMSufixo(QStringLiteral("TdmX"));
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), "A classe TdmX não deriva de TnDM!");
    }
    // The action's rights through the hook.
    TComponent Acao;
    // The hook outlives this call, so it is cleared below; otherwise the next request with an
    // action would throw too.
    nDM_U::GanchoChecarDireitoAcao.Definir([](TComponent*) { throw EnDireitoUsuario(QStringLiteral("não")); });
    EXPECT_THROW(nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente"), &Acao, QStringLiteral("3")), EnDireitoUsuario);
    nDM_U::GanchoChecarDireitoAcao.Limpar();
    TnDM* ComAcao = nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente"), &Acao, QStringLiteral("3"));
    EXPECT_EQ(ComAcao->FAction, &Acao);
    // The module keeps a pointer to Acao, a local variable, so it is deleted before Acao goes out
    // of scope.
    delete ComAcao;
}

TEST_F(LookupsTest, ItemsMakeOneFieldEachFromTheTemplateOrAsADescription) {
    // The module is open already, 10 rows fetched, at its fifth.
    auto* Cliente = static_cast<TdmCliente*>(nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente")));
    Cliente->nClientDataSetOpen();
    TnClientDataSet* const Busca = Cliente->nClientDataSet;
    EXPECT_EQ(Busca->RecordCount(), 10);
    // From row 1 to row 5. The position is checked again after the lookup has fetched the
    // remaining rows.
    Busca->MoveBy(4);
    // Changed on the source field so that the new lookup field can be seen to copy it.
    Busca->FieldByName(QStringLiteral("NOME"))->SetDisplayLabel(QStringLiteral("Nome do cliente"));
    const int Liberados = ClientesLiberados;

    // A plus sign separates items and a semicolon joins the fields of one item. "NOME+CIDADE;NOME"
    // is thus two items, NOME and CIDADE;NOME, and the result has one slot for each.
    const TnFieldArray Campos = nUtilDB::AddFieldLookup(P(), QStringLiteral("CODCLI"), QStringLiteral("dmCliente"),
                                                        QStringLiteral("CODIGO"), QStringLiteral("NOME+CIDADE;NOME"));
    ASSERT_EQ(Campos.size(), 2);
    ASSERT_NE(Campos[0], nullptr);
    ASSERT_NE(Campos[1], nullptr);
    // The lookup reads the 40 rows still missing but leaves the cursor on client 5, so a module
    // already in use keeps its place.
    EXPECT_EQ(Busca->RecordCount(), 50);
    EXPECT_EQ(Busca->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 5);
    EXPECT_EQ(ClientesLiberados, Liberados);

    TField* const Nome = Campos[0];
    // An item of one field takes the source field as its template: class, label and size, here 40
    // from varchar(40).
    EXPECT_STREQ(Nome->ClassName(), Busca->FieldByName(QStringLiteral("NOME"))->ClassName());
    EXPECT_EQ(Nome->FieldName(), "NOME");
    EXPECT_EQ(Nome->DisplayLabel(), "Nome do cliente");
    EXPECT_EQ(Nome->Size(), 40);
    EXPECT_EQ(Nome->DisplayWidth(), 40);
    EXPECT_EQ(Nome->LookupResultField(), "NOME");
    TField* const Cidade = Campos[1];
    // An item of several fields has no single template. It becomes a string field of 200
    // characters with a general label, named after its first field.
    EXPECT_NE(dynamic_cast<TnStringField*>(Cidade), nullptr);
    EXPECT_EQ(Cidade->FieldName(), "CIDADE");
    EXPECT_EQ(Cidade->Size(), 200);
    EXPECT_EQ(Cidade->DisplayWidth(), 200);
    EXPECT_EQ(Cidade->DisplayLabel(), "Descrição");
    EXPECT_EQ(Cidade->LookupResultField(), "CIDADE;NOME");
    for (TField* F : Campos) {
        // The lookup field belongs to the module of the dataset it is added to, not to the module
        // it looks into.
        EXPECT_EQ(F->Owner(), Pedidos.get());
        EXPECT_EQ(F->DataSet(), P());
        EXPECT_TRUE(F->Lookup());
        EXPECT_EQ(F->LookupDataSet(), Busca);
        EXPECT_EQ(F->KeyFields(), "CODCLI");
        EXPECT_EQ(F->LookupKeyFields(), "CODIGO");
    }
    P()->Open();
    EXPECT_EQ(Nome->AsString(), "Cliente 7");
    // The values follow the order in the item, CIDADE before NOME, joined by " | ".
    EXPECT_EQ(Cidade->AsString(), "Cidade 7 | Cliente 7");
    P()->Close();

    // Again with the same keys: nothing. Other keys: suffixes 2, then 3.
    const TnFieldArray Mesmos = nUtilDB::AddFieldLookup(P(), QStringLiteral("codcli"), QStringLiteral("dmCliente"),
                                                        QStringLiteral("CODIGO"), QStringLiteral("NOME+CIDADE;NOME"));
    // The key comparison ignores case, so codcli counts as CODCLI. A repeat leaves its slots null
    // without a message, since none is scripted here.
    EXPECT_EQ(Mesmos, (TnFieldArray{nullptr, nullptr}));
    // Both passes send the same arguments. NOME is taken by the lookup on CODCLI, so the first
    // gets NOME2; the second is not treated as a repeat of it and gets NOME3.
    for (const char* Esperado : {"NOME2", "NOME3"}) {
        const TnFieldArray Outro = nUtilDB::AddFieldLookup(P(), QStringLiteral("CODIGO"), QStringLiteral("dmCliente"),
                                                           QStringLiteral("CODIGO"), QStringLiteral("NOME"));
        ASSERT_NE(Outro.value(0), nullptr);
        EXPECT_EQ(Outro[0]->FieldName(), Esperado);
    }
    // Two original fields, NOME and CIDADE from the first call, then NOME2 and NOME3.
    EXPECT_EQ(P()->Fields()->Count(), 6);
}

TEST_F(LookupsTest, ItemsStopAtAFieldJustMadeAnEmptyModuleOrTakeANamedDataset) {
    // The second item would also be called NOME and has the same keys as the field the first item
    // has just made, so its slot stays null. Two original fields and one new one give 3.
    const TnFieldArray Um = nUtilDB::AddFieldLookup(P(), QStringLiteral("CODCLI"), QStringLiteral("dmCliente"),
                                                    QStringLiteral("CODIGO"), QStringLiteral("NOME+NOME;CIDADE"));
    ASSERT_EQ(Um.size(), 2);
    EXPECT_NE(Um[0], nullptr);
    EXPECT_EQ(Um[1], nullptr);
    EXPECT_EQ(P()->Fields()->Count(), 3);
    // The module was made by the first call and fetched whole from closed.
    auto* Cliente = dynamic_cast<TdmCliente*>(nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente")));
    ASSERT_NE(Cliente, nullptr);
    // All 50 rows despite the packet size of 10, with the cursor on the first row.
    EXPECT_EQ(Cliente->nClientDataSet->RecordCount(), 50);
    EXPECT_EQ(Cliente->nClientDataSet->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 1);

    // Without a lookup module name nothing is made and no message is shown, but the result still
    // has one null slot per item.
    EXPECT_EQ(nUtilDB::AddFieldLookup(P(), QStringLiteral("CODCLI"), QString(), QStringLiteral("CODIGO"),
                                      QStringLiteral("CIDADE+CODIGO")),
              (TnFieldArray{nullptr, nullptr}));
    // A name after the dot selects a dataset inside the module instead of its main one. P()
    // already has a CODIGO, so the new field becomes CODIGO2.
    const TnFieldArray Outro = nUtilDB::AddFieldLookup(P(), QStringLiteral("CODCLI"), QStringLiteral("dmCliente.cdsOutro"),
                                                       QStringLiteral("CODIGO"), QStringLiteral("CODIGO"));
    ASSERT_NE(Outro.value(0), nullptr);
    EXPECT_EQ(Outro[0]->FieldName(), "CODIGO2");
    EXPECT_EQ(Outro[0]->LookupDataSet(), Cliente->FindComponent(QStringLiteral("cdsOutro")));
}

// Each failing item is shown with the call's arguments and leaves its slot empty; a module made
// for it is freed again; a missing right passes.
TEST_F(LookupsTest, FailuresAreShownPerItemAndFreeTheModuleMadeForThem) {
    // Builds the expected start of a failure message. Texts are compared with startsWith, so Causa
    // may be only the beginning of the cause, or empty to leave it unchecked.
    const auto Mensagem = [](const QString& Cabeca, const QString& Modulo, const QString& Chave,
                             const QString& Lista, const QString& Item, const QString& Causa) {
        return QStringLiteral("Falha ao incluir Lookup: \r\nAddFieldLookup\r\nDM: ") + Cabeca +
               QStringLiteral("\r\nLinkKeyFields: ") + Chave + QStringLiteral("\r\nLinkLookupDataSetNome: ") + Modulo +
               QStringLiteral("\r\nLinkLookupKeyFields: CODIGO\r\nLinkLookupResultField: ") + Lista +
               QStringLiteral(" : ") + Item + QStringLiteral("\r\n\r\n") + Causa;
    };
    // A missing template, then a good item: the module made stays for the good one.
    Script.ExpectMessage(QStringLiteral("Falha ao incluir Lookup")).Answer(mrOk);
    int Liberados = ClientesLiberados;
    const TnFieldArray Parcial = nUtilDB::AddFieldLookup(P(), QStringLiteral("CODCLI"), QStringLiteral("dmCliente"),
                                                         QStringLiteral("CODIGO"), QStringLiteral("NADA+NOME"));
    EXPECT_EQ(Parcial.value(0), nullptr);
    ASSERT_NE(Parcial.value(1), nullptr);
    EXPECT_EQ(ClientesLiberados, Liberados + 1);  // made for NADA and freed, made again for NOME
    ASSERT_EQ(Script.Records().size(), 1u);
    EXPECT_TRUE(Script.Records()[0].Text.startsWith(Mensagem(QStringLiteral("dmPedido"), QStringLiteral("dmCliente"),
                                                             QStringLiteral("CODCLI"), QStringLiteral("NADA+NOME"),
                                                             QStringLiteral("NADA"), QString())))
        << Script.Records()[0].Text.toStdString();

    // One failing call: Cabeca is the text expected after "DM: " and Causa the expected start of
    // the cause.
    struct Caso {
        TDataSet* DataSet;
        const char* Modulo;
        const char* Chave;
        const char* Cabeca;
        QString Causa;
    };
    // Gets the module kept by the good item above, so the cases on dmCliente run against one that
    // already exists.
    TDataSet* const Busca = static_cast<TnDMClientDataSet*>(nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente")))->nClientDataSet;
    // In order: a dataset looking up into itself, an unregistered class, a class that is no TnDM,
    // a key field the dataset lacks, and no dataset at all. The last has no module name to show,
    // so a fixed text takes its place.
    const Caso Casos[] = {
        {Busca, "dmCliente", "CIDADE", "dmCliente", QStringLiteral("DataSet loockup e linklookup são iguais!")},
        {P(), "dmNada", "CODCLI", "dmPedido", QStringLiteral("Classe TdmNada não encontrada")},
        {P(), "dmX", "CODCLI", "dmPedido", QStringLiteral("A classe TdmX não deriva de TnDM!")},
        {P(), "dmCliente", "NADA", "dmPedido", QStringLiteral("LinkKeyFields: ")},
        {nullptr, "dmCliente.cdsOutro", "CODCLI", "_ADataSet = nil ou _ADataSet.Owner = nil", QString()},
    };
    for (const Caso& C : Casos) {
        SCOPED_TRACE(C.Modulo);
        const int Antes = static_cast<int>(Script.Records().size());
        Script.ExpectMessage(QStringLiteral("Falha ao incluir Lookup")).Answer(mrOk);
        const TnFieldArray R = nUtilDB::AddFieldLookup(C.DataSet, QLatin1String(C.Chave), QLatin1String(C.Modulo),
                                                       QStringLiteral("CODIGO"), QStringLiteral("CIDADE"));
        EXPECT_EQ(R, (TnFieldArray{nullptr}));
        // Exactly one message per call. The assertion stops the test here, before back() is used
        // on a list that did not grow.
        ASSERT_EQ(static_cast<int>(Script.Records().size()), Antes + 1);
        const QString Texto = Script.Records().back().Text;
        EXPECT_TRUE(Texto.startsWith(Mensagem(QLatin1String(C.Cabeca), QLatin1String(C.Modulo), QLatin1String(C.Chave),
                                              QStringLiteral("CIDADE"), QStringLiteral("CIDADE"), C.Causa)))
            << Texto.toStdString();
    }
    // The module that existed stays; one made by the failing call is freed.
    EXPECT_NE(nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente")), nullptr);
    for (TnDM* DM : TnDM::ModulosVivos()) {
        if (DM->Name() == QStringLiteral("dmCliente")) {
            // Removed so that the next failing call has to make the module itself.
            delete DM;
        }
    }
    // Read after the deletion above, which also raised the counter.
    Liberados = ClientesLiberados;
    Script.ExpectMessage(QStringLiteral("Falha ao incluir Lookup")).Answer(mrOk);
    nUtilDB::AddFieldLookup(P(), QStringLiteral("CODCLI"), QStringLiteral("dmCliente"), QStringLiteral("CODIGO"),
                            QStringLiteral("NADA"));
    EXPECT_EQ(ClientesLiberados, Liberados + 1);
    for (TnDM* DM : TnDM::ModulosVivos()) {
        EXPECT_NE(DM->Name(), QStringLiteral("dmCliente"));
    }

    // A missing right leaves AddFieldLookup as an exception instead of becoming a message; no
    // answer is scripted for one.
    EXPECT_THROW(nUtilDB::AddFieldLookup(P(), QStringLiteral("CODCLI"), QStringLiteral("dmRestrito"),
                                         QStringLiteral("CODIGO"), QStringLiteral("CIDADE")),
                 EnDireitoUsuario);
    // The same refusal through a field's link properties: CriarFieldLookup lets the exception out
    // and the definition keeps no lookup dataset.
    TnFieldDefinicao* const Def = nUtilDB::Definicao(P()->FieldByName(QStringLiteral("CODCLI")));
    Def->SetLinkKeyFields(QStringLiteral("CODCLI"));
    Def->SetLinkLookupDataSetNome(QStringLiteral("dmRestrito"));
    Def->SetLinkLookupKeyFields(QStringLiteral("CODIGO"));
    Def->SetLinkLookupResultField(QStringLiteral("CIDADE"));
    EXPECT_THROW(nUtilDB::CriarFieldLookup(Def), EnDireitoUsuario);
    EXPECT_EQ(Def->DataSetLookup(), nullptr);
}

// Every visible linked field without a lookup yet gets its fields right after it.
TEST_F(LookupsTest, CriarFieldsLookupPlacesEachLookupAfterItsField) {
    // Fills the four link properties of a field as CriarFieldsLookup reads them, always towards
    // CODIGO of dmCliente, and returns the definition for later checks.
    const auto Ligar = [&](const char* Campo, const char* Chave, const char* Resultado) {
        TnFieldDefinicao* Def = nUtilDB::Definicao(P()->FieldByName(QLatin1String(Campo)));
        Def->SetLinkKeyFields(QLatin1String(Chave));
        Def->SetLinkLookupDataSetNome(QStringLiteral("dmCliente"));
        Def->SetLinkLookupKeyFields(QStringLiteral("CODIGO"));
        Def->SetLinkLookupResultField(QLatin1String(Resultado));
        return Def;
    };
    // These names are not columns of the query, which does no harm because this test never opens
    // the dataset.
    for (const char* Nome : {"CODVEND", "OCULTO", "FEITO"}) {
        auto* F = new TnIntegerField(Pedidos.get());
        F->SetFieldName(QLatin1String(Nome));
        F->SetDataSet(P());
    }
    TnFieldDefinicao* const Cli = Ligar("CODCLI", "CODCLI", "NOME+CIDADE");
    TnFieldDefinicao* const Vend = Ligar("CODVEND", "CODVEND", "CIDADE");
    Ligar("OCULTO", "OCULTO", "NOME");
    // Linked like the others, but hidden, so it gets no lookup field.
    P()->FieldByName(QStringLiteral("OCULTO"))->SetVisible(false);
    TnFieldDefinicao* const Feito = Ligar("FEITO", "FEITO", "NOME");
    // A lookup already set, whichever field it is, makes CriarFieldsLookup pass FEITO by.
    Feito->SetFieldLookup(P()->FieldByName(QStringLiteral("CODIGO")));

    nUtilDB::CriarFieldsLookup(P());
    QStringList Nomes;
    for (TField* F : *P()->Fields()) {
        Nomes << F->FieldName();
    }
    // CODCLI is followed by its NOME and CIDADE in item order. CODVEND also asks for CIDADE, which
    // is taken by then, so CIDADE2 follows it. OCULTO and FEITO gain nothing.
    EXPECT_EQ(Nomes.join(u','), "CODIGO,CODCLI,NOME,CIDADE,CODVEND,CIDADE2,OCULTO,FEITO");
    // With several items the definition keeps the first field made, here NOME and not CIDADE.
    EXPECT_EQ(Cli->FieldLookup(), P()->FieldByName(QStringLiteral("NOME")));
    EXPECT_EQ(Vend->FieldLookup(), P()->FieldByName(QStringLiteral("CIDADE2")));
    ASSERT_NE(Cli->DataSetLookup(), nullptr);
    EXPECT_EQ(Cli->DataSetLookup(), P()->FieldByName(QStringLiteral("NOME"))->LookupDataSet());
}

// Opening a table module's client dataset configures its fields: dictionaries (a missing one is
// shown) and valid characters.
TEST_F(LookupsTest, TableModuleConfiguresTheFieldsItOpens) {
    TField* const Cliente = P()->FieldByName(QStringLiteral("CODCLI"));
    // A dictionary that does not exist. Its message is answered below and the dataset must still
    // open.
    nUtilDB::Definicao(Cliente)->SetDicionario(QStringLiteral("SEMDICIONARIO"));
    TField* const Codigo = P()->FieldByName(QStringLiteral("CODIGO"));
    nUtilDB::Definicao(Codigo)->SetTipoControle(ntcComboBox);
    Script.ExpectMessage(QStringLiteral("Dicionário não encontrado: SEMDICIONARIO")).Answer(mrOk);
    // Opened through the module's own method, which is where the fields get configured.
    Pedidos->nClientDataSetOpen();
    ASSERT_TRUE(P()->Active());
    // A combo box accepts every character, more than an integer field's own.
    EXPECT_TRUE(Codigo->ValidChars().all());
    // CODCLI has no combo box setting and still refuses letters, so the wider character set
    // applies only to the field that asked for it.
    EXPECT_FALSE(Cliente->IsValidChar(u'a'));
}

}  // namespace
