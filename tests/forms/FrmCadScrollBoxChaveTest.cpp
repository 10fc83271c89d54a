// The scroll-box record form driven by keys on embedded Firebird and PostgreSQL: typing a key
// finds the record (CLIENTE, key CODIGO; ITEM, keys CODEMP and CODIGO), the two questions, the
// insert action's typed values, the empty key, fetching an on-demand record, a search that
// raises, and the hostile key texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "data/datasets/nClientDataSet_U.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "tests/forms/CadastroBanco.h"
#include "tests/forms/TeclasForm.h"
#include "tests/forms/TelaCadScrollBox.h"
#include "tests/support/MessageScript.h"
#include "ui/nDBEdit_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nScrollBox_U.h"

namespace {

using cadastroteste::TTipoBanco;

// Of the two buttons scripted for this question, button0 turns the typed key into a new record and
// button1 keeps the current record in edit. The buttons are numbered separately for each question,
// so the same name means something else for JaExiste.
const QString NaoExiste = QStringLiteral("Não existe registro com esta chave.\r\nDeseja incluir um novo registro?");
// Here button0 starts a fresh, empty record and button1 abandons the insert and shows the stored
// record that has the typed key.
const QString JaExiste = QStringLiteral("Registro com esta chave já cadastrada por outro usuário.\r\nO deseja fazer?");

// ITEM: two key fields.
class TdmCadItem : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCadItem, TnDMClientDataSet)
public:
    // SQLItem is read during construction, so it must hold the final select before an instance is
    // created; AbrirItem assigns it first.
    explicit TdmCadItem(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(SQLItem);
        nClientDataSet->Caption = QStringLiteral("Itens");
        // The index has the same field order as the select and the primary key. With CODEMP 2
        // typed alone, rows (2, 5) and (2, 7) both match, and the expected "Arruela" is the first
        // of them in this order.
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODEMP;CODIGO"));
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    // The position in this list matters to the form: CODIGO comes last and completes the key,
    // while CODEMP alone is only a partial one.
    QString ChavePrimaria() const override { return QStringLiteral("CODEMP;CODIGO"); }
    static inline QString SQLItem;
};

}  // namespace

// The anonymous namespace is closed just before this line and opened again after it, so the macro
// expands at global scope. TdmCadItem can still be named here because it belongs to the same
// translation unit.
TARNEX_IMPLEMENT_CLASS(TdmCadItem) {}

namespace {

class FrmCadScrollBoxChaveTest : public cadastroteste::TTelaCadScrollBox,
                                 public ::testing::WithParamInterface<TTipoBanco> {
protected:
    // GetParam() can already be used here, since gtest sets the parameter before it constructs the
    // fixture.
    FrmCadScrollBoxChaveTest() : TTelaCadScrollBox(GetParam()) {}
    // Opens the module but does not show the form, so a test can still change field properties
    // before it calls Mostrar. Each CODEMP gets two rows, which makes a search by the first key
    // alone ambiguous on purpose.
    void AbrirItem() {
        Banco.Executar(QStringLiteral("create table {s}ITEM (CODEMP integer not null, CODIGO integer not null, "
                                      "DESCRICAO varchar(30), constraint PK_ITEM primary key (CODEMP, CODIGO))"));
        Banco.Executar(QStringLiteral("insert into {s}ITEM values (1, 1, 'Parafuso')"));
        Banco.Executar(QStringLiteral("insert into {s}ITEM values (1, 2, 'Porca')"));
        Banco.Executar(QStringLiteral("insert into {s}ITEM values (2, 5, 'Arruela')"));
        Banco.Executar(QStringLiteral("insert into {s}ITEM values (2, 7, 'Prego')"));
        // Texto is applied to the select at run time because its table name carries the {s} mark,
        // as the statements above do. It has to run before the next line, whose constructor copies
        // the text into the dataset.
        TdmCadItem::SQLItem = Banco.Banco.Texto(QStringLiteral("select * from {s}ITEM order by CODEMP, CODIGO"));
        Abrir(new TdmCadItem(), QStringLiteral("dmCadItem"));
    }
};

// The search runs when the key frame is left by Tab. A found key ends in browse on the other
// record, so the typed 3 is not left as an edit of record 1.
TEST_P(FrmCadScrollBoxChaveTest, AnotherCodeMovesThereAndAnUnknownOneAsksToInsert) {
    AbrirCliente();
    ASSERT_EQ(Valor("CODIGO").toStdString(), "1");
    Focar("CODIGO");
    Digitar(QStringLiteral("3"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(Valor("NOME").toStdString(), "Caio");
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_TRUE(FocoEm("NOME"));

    // "Não": the current record keeps editing with the typed code, the focus back in the key.
    Focar("CODIGO");
    // The answer is scripted before the typing because the question comes up while Tab is being
    // handled, and nothing after that call could reply to it.
    testutil::ExpectMessage(Script, NaoExiste, QStringLiteral("button1"));
    Digitar(QStringLiteral("9"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsEdit);
    EXPECT_EQ(Valor("CODIGO").toStdString(), "9");
    EXPECT_EQ(Valor("NOME").toStdString(), "Caio");
    EXPECT_TRUE(FocoEm("CODIGO"));
    EXPECT_FALSE(Form->EstaInserindo());

    // "Sim": a new record carrying the typed code.
    Form->actDataSetCancel()->Execute();
    Focar("CODIGO");
    testutil::ExpectMessage(Script, NaoExiste, QStringLiteral("button0"));
    Digitar(QStringLiteral("8"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_EQ(Valor("CODIGO").toStdString(), "8");
    EXPECT_EQ(Valor("NOME").toStdString(), "");
    EXPECT_TRUE(Form->EstaInserindo());
    // A record born from the question counts as inserting but not as a deliberate insert. This
    // flag decides whether an existing key later brings up the second question or a plain move.
    EXPECT_FALSE(Form->InsertProposital());
}

TEST_P(FrmCadScrollBoxChaveTest, InsertingAfterTheQuestionAnExistingCodeAsksWhatToDo) {
    AbrirCliente();
    // Leaves the form in the state the second question needs: inserting, but not by the insert
    // action. An ASSERT inside a lambda returns from the lambda only, so after a failure here the
    // test body still goes on.
    const auto NovoPelaPergunta = [this](const char* Codigo) {
        Focar("CODIGO");
        testutil::ExpectMessage(Script, NaoExiste, QStringLiteral("button0"));
        Digitar(QString::fromLatin1(Codigo));
        Tecla(Qt::Key_Tab);
        ASSERT_EQ(CDS->State(), dsInsert);
    };
    NovoPelaPergunta("8");
    // "Alterar este" shows the existing record.
    Focar("CODIGO");
    testutil::ExpectMessage(Script, JaExiste, QStringLiteral("button1"));
    Digitar(QStringLiteral("2"));
    Tecla(Qt::Key_Tab);
    // Browse on Bia means the pending record with code 8 was given up, not posted.
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Valor("NOME").toStdString(), "Bia");

    // "Inserir novo" starts a fresh record.
    NovoPelaPergunta("8");
    Focar("CODIGO");
    testutil::ExpectMessage(Script, JaExiste, QStringLiteral("button0"));
    Digitar(QStringLiteral("1"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsInsert);
    // The typed 1 belongs to an existing record and is not carried over: the fresh record starts
    // with a null key. It now counts as deliberate, although the insert it replaces came from the
    // question.
    EXPECT_TRUE(CDS->FieldByName(QStringLiteral("CODIGO"))->IsNull());
    EXPECT_TRUE(Form->InsertProposital());
    // Neither the 8 nor the fresh record reached the table, so the three original rows remain.
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 3);
}

TEST_P(FrmCadScrollBoxChaveTest, AfterTheInsertActionTheKeyAppendsAgainOrMovesWithoutAQuestion) {
    AbrirCliente();
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F3")));
    ASSERT_TRUE(Form->InsertProposital());
    // NOME is filled before the key so that the check after Tab can tell whether values already
    // typed survive when the unknown key 7 is accepted.
    Focar("NOME");
    Digitar(QStringLiteral("Zeca"));
    Focar("CODIGO");
    Digitar(QStringLiteral("7"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_EQ(Valor("CODIGO").toStdString(), "7");
    EXPECT_EQ(Valor("NOME").toStdString(), "Zeca");
    EXPECT_TRUE(Form->EstaInserindo());

    // Code 2 exists, and since the insert was deliberate the form moves there with no question
    // scripted. The count of 3 shows that the unsaved Zeca record left the dataset.
    Focar("CODIGO");
    Digitar(QStringLiteral("2"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Valor("NOME").toStdString(), "Bia");
    EXPECT_EQ(CDS->RecordCount(), 3);
}

TEST_P(FrmCadScrollBoxChaveTest, TheFirstOfTwoKeysFindsThePartialKeyAndIsAPlainExitWhileInserting) {
    AbrirItem();
    Mostrar();
    Focar("CODEMP");
    Digitar(QStringLiteral("2"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Valor("DESCRICAO").toStdString(), "Arruela");

    // While inserting CODEMP is not the last key: nothing is searched.
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F3")));
    Focar("CODEMP");
    Digitar(QStringLiteral("1"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsInsert);
    EXPECT_EQ(Valor("CODEMP").toStdString(), "1");
    EXPECT_TRUE(FocoEm("CODIGO"));
    // The last key searches the whole key.
    Digitar(QStringLiteral("2"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Valor("DESCRICAO").toStdString(), "Porca");
}

TEST_P(FrmCadScrollBoxChaveTest, AHiddenLaterKeyMakesTheLastShownOneTheLast) {
    AbrirItem();
    // Must come before Mostrar, so that the form is shown without a frame for CODIGO; the
    // assertion below confirms there is none.
    CDS->FieldByName(QStringLiteral("CODIGO"))->SetVisible(false);
    Mostrar();
    ASSERT_EQ(Frame("CODIGO"), nullptr);
    // A new record by the first question, then an existing CODEMP: the second question.
    Focar("CODEMP");
    testutil::ExpectMessage(Script, NaoExiste, QStringLiteral("button0"));
    Digitar(QStringLiteral("3"));
    Tecla(Qt::Key_Tab);
    ASSERT_EQ(CDS->State(), dsInsert);
    // The previous test leaves CODEMP during an insert without a search. Here it is the last key
    // shown, so the same exit searches: 2 matches (2, 5) first and the second question appears.
    Focar("CODEMP");
    testutil::ExpectMessage(Script, JaExiste, QStringLiteral("button1"));
    Digitar(QStringLiteral("2"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Valor("DESCRICAO").toStdString(), "Arruela");
}

TEST_P(FrmCadScrollBoxChaveTest, AnOnDemandModuleFetchesAKeyNotLoaded) {
    AbrirCliente();
    // Written straight to the table after the dataset was opened, so row 40 exists in the database
    // while only three records are loaded.
    Banco.Executar(QStringLiteral("insert into {s}CLIENTE (CODIGO, NOME) values (40, 'Dora')"));
    DM->SetPerfCadNaoTrazNada(nmfDemanda);
    ASSERT_EQ(CDS->RecordCount(), 3);
    Focar("CODIGO");
    Digitar(QStringLiteral("40"));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsBrowse);
    EXPECT_EQ(Valor("NOME").toStdString(), "Dora");
    // The fetched row joins the three already loaded; it does not replace them.
    EXPECT_EQ(CDS->RecordCount(), 4);
}

TEST_P(FrmCadScrollBoxChaveTest, AnEmptyKeyLeftWithEnterOrTabIsRefusedAndWithTheMouseAccepted) {
    AbrirCliente();
    const QString Mensagem = QStringLiteral("Valor do campo ") + CDS->FieldByName(QStringLiteral("CODIGO"))->DisplayLabel() +
                             QStringLiteral(" não pode ser Nulo!");
    // Tab and Enter must behave alike. Each round ends with a cancel, so the next one starts from
    // the record with its code restored.
    for (Qt::Key Key : {Qt::Key_Tab, Qt::Key_Return}) {
        Focar("CODIGO");
        // Removes the single digit of code 1, which empties the key and puts the dataset in edit.
        Tecla(Qt::Key_Backspace);
        ASSERT_EQ(CDS->State(), dsEdit);
        testutil::ExpectMessage(Script, Mensagem, QStringLiteral("button0"));
        Tecla(Key);
        EXPECT_TRUE(FocoEm("CODIGO")) << Key;
        EXPECT_EQ(CDS->State(), dsEdit);
        Form->actDataSetCancel()->Execute();
    }
    Focar("CODIGO");
    Tecla(Qt::Key_Backspace);
    // Focar moves the focus with no Tab or Enter, as a mouse click would. No message is scripted,
    // and the null key stays in the open edit.
    Focar("NOME");
    EXPECT_EQ(CDS->State(), dsEdit);
    EXPECT_TRUE(CDS->FieldByName(QStringLiteral("CODIGO"))->IsNull());
}

TEST_P(FrmCadScrollBoxChaveTest, ASearchThatRaisesGivesEverythingBackAndPassesTheError) {
    AbrirCliente();
    // The cast is unchecked and relies on AbrirCliente opening this module class. Falhar makes its
    // search raise, and Buscas counts the attempts.
    auto* M = static_cast<cadastroteste::TdmCadClienteBusca*>(DM.get());
    M->Falhar = true;
    const TDataSetNotifyEvent Rolagem = CDS->AfterScroll;
    const TDataSetNotifyEvent Cancelar = CDS->AfterCancel;
    int Rolagens = 0;
    // Counts the scroll and then calls the handler it replaces, if there was one, so the earlier
    // behaviour is kept while the test watches.
    CDS->AfterScroll = [&, Rolagem](TDataSet* D) {
        ++Rolagens;
        if (Rolagem) {
            Rolagem(D);
        }
    };
    TnFraControle* F = Frame("CODIGO");
    CDS->Edit();
    // The field and the frame text are set by hand and the exit handler is called directly, so the
    // exception reaches RaisedMessage instead of passing through Qt's event delivery.
    CDS->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(55);
    F->SetText(QStringLiteral("55"));
    EXPECT_EQ(testutil::RaisedMessage([&] { Form->ControleChaveExit(F->Control()); }).toStdString(), "busca falhou");
    EXPECT_EQ(M->Buscas, 1);
    EXPECT_EQ(Rolagens, 0) << "detached during the search";
    CDS->Next();
    // One move gives exactly one count, so the handler was put back once. The checks below cover
    // the other things the search suspends: first-control focus, visual configuration and the
    // cancel handlers.
    EXPECT_EQ(Rolagens, 1) << "attached again";
    EXPECT_TRUE(Form->PodeSetarFocoPrimeiro());
    EXPECT_TRUE(M->PodeConfigurarVisual());
    EXPECT_TRUE(static_cast<bool>(CDS->AfterCancel));
    EXPECT_TRUE(static_cast<bool>(CDS->BeforeCancel));
    (void)Cancelar;
}

TEST_P(FrmCadScrollBoxChaveTest, HostileKeyTextsBuildNoSQLAndANonNumberIsTheFieldsError) {
    AbrirCliente();
    // Letters in the integer key: the field refuses them when the edit writes, nothing moves.
    Focar("CODIGO");
    auto* Edit = dynamic_cast<TnDBEdit*>(Frame("CODIGO")->Control());
    ASSERT_NE(Edit, nullptr);
    CDS->Edit();
    Edit->SetText(QStringLiteral("12abc"));
    // Assigning the text is not typing, so the edit is marked as modified by hand to have its
    // content written to the field on exit.
    Edit->SetModified(true);
    Script.ExpectMessage(QStringLiteral("'12abc' não é um valor inteiro válido para o campo 'CODIGO'"))
        .OfType(mtError)
        .Answer(mrOk);
    Tecla(Qt::Key_Tab);
    EXPECT_TRUE(FocoEm("CODIGO"));
    // 10,000 digits: the edit keeps the field's width, the key is searched as a number.
    Edit->SetText(QString(10000, u'9'));
    Edit->SetModified(true);
    EXPECT_LE(Edit->Text().size(), 11);
    testutil::ExpectMessage(Script, NaoExiste, QStringLiteral("button1"));
    Tecla(Qt::Key_Tab);
    EXPECT_TRUE(FocoEm("CODIGO"));
    // After "Não" the field holds the same shortened number the edit shows. The cancel that
    // follows brings back code 1, and the count proves no row was added.
    EXPECT_EQ(Valor("CODIGO"), Edit->Text());
    Form->actDataSetCancel()->Execute();
    EXPECT_EQ(Valor("CODIGO").toStdString(), "1");
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}CLIENTE")), 3);

    // A text key through the on-demand fetch: the typed values are parameters.
    DM->SetPerfCadNaoTrazNada(nmfDemanda);
    // LocateFetch is called directly with NOME as the key. Spliced between quotes into the SQL,
    // the first text would make the condition true for every row; as a parameter it is just a name
    // nobody has, so the result is false.
    for (const QString& Texto : {QStringLiteral("1' or '1'='1"), QString(10000, u'9')}) {
        CDS->Edit();
        EXPECT_FALSE(DM->LocateFetch(QStringLiteral("NOME"), rtl::VarArrayOf({Texto}))) << Texto.size();
        CDS->Cancel();
        EXPECT_EQ(CDS->RecordCount(), 3);
    }
}

// Runs every test of this fixture once per database, with NomeTipo supplying the name of each
// variant.
INSTANTIATE_TEST_SUITE_P(Bancos, FrmCadScrollBoxChaveTest,
                         ::testing::Values(TTipoBanco::FirebirdEmbutido, TTipoBanco::PostgreSQL), cadastroteste::NomeTipo);

}  // namespace
