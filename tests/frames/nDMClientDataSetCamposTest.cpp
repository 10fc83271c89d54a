// The table module driving its form's controls on embedded Firebird, offscreen: a record form of
// real field frames and a grid form with a TnDBGrid, the states set through the fields'
// definitions, the field expressions run while the user types, the record actions and the lookup
// value of a key field.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/nOperacoesClasse.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "frames/nFraCtrlDB_U.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/datamodules/FormDadosTeste.h"
#include "ui/nActionList_U.h"
#include "ui/nButtonControl_U.h"
#include "ui/nDBEdit_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nFrm_U.h"
#include "ui/nLabel_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nSplitter_U.h"

namespace {

// Registrar adds one entry to each of these two lists per box, so Caixas[0] and Botoes[0] belong
// to the same message. SetUp empties both, so no test sees boxes from an earlier one.
QStringList Caixas;
QStringList Botoes;
// Takes the place of the question dialog through nUtil::PerguntarProc. It answers 0 at once, so a
// warning is recorded instead of blocking a run with no user. The button captions are joined with
// commas to keep one string per box.
Integer Registrar(const QString& Msg, TMsgDlgType, const QStringList& ABotoes, Integer, Integer, Integer) {
    Caixas << Msg;
    Botoes << ABotoes.join(u',');
    return 0;
}

// The hook reads this variable at each call, so a test changes the key state by assigning it,
// without installing the hook again.
bool Shift = false;
bool ShiftInjetado() {
    return Shift;
}

// Each PEDIDO row points to one client: CODCLI 1, 5 and 9 go with order numbers 1, 2 and 3. The
// tests rely on the gaps too: client 1 has a null OBS, client 5 has OBS 'x' and a null VALOR. The
// doubled quote in the last rows is SQL escaping, so the stored text is O'Br --x, the same in NOME
// and DESCR.
const QStringList Tabelas = {
    QStringLiteral("create table CLIENTE (CODIGO integer not null primary key, NOME varchar(30), "
                   "OBS varchar(10), DOC varchar(10), VALOR numeric(15,2))"),
    QStringLiteral("insert into CLIENTE values (1, 'Ana', null, null, 1.5)"),
    QStringLiteral("insert into CLIENTE values (5, 'Caio', 'x', null, null)"),
    QStringLiteral("create table PEDIDO (CODCLI integer not null, CODIGO integer not null, DESCR varchar(10), "
                   "primary key (CODCLI, CODIGO))"),
    QStringLiteral("insert into PEDIDO values (1, 1, 'P1')"),
    QStringLiteral("insert into PEDIDO values (5, 2, 'P2')"),
    QStringLiteral("insert into CLIENTE values (9, 'O''Br --x', 'irl', null, null)"),
    QStringLiteral("insert into PEDIDO values (9, 3, 'O''Br --x')"),
};

// Fields PodeAlterarEnabled refuses.
QStringList Recusados;

// The module the fixture runs on. Its index field is also its primary key, which is what keeps
// CODIGO out of the bulk enabling of EdEnabledFields.
class TdmCliente : public TnDMClientDataSet {
    TARNEX_CLASS(TdmCliente, TnDMClientDataSet)
public:
    explicit TdmCliente(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select * from CLIENTE"));
        nClientDataSet->Caption = QStringLiteral("Clientes");
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODIGO"));
    }
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }
    QString ChavePrimaria() const override { return QStringLiteral("CODIGO"); }
    // Looks at the global list on each call, so a test can refuse a field after the module was
    // created. An empty list lets every field change.
    bool PodeAlterarEnabled(TField* F) override { return !Recusados.contains(F->FieldName()); }
    static inline int Criados = 0;
    static inline int Atualizados = 0;
};
TARNEX_IMPLEMENT_CLASS(TdmCliente) {}
TARNEX_CLASS_OPERATIONS(TdmCliente)

class TdmPedido : public TnDMClientDataSet {
    TARNEX_CLASS(TdmPedido, TnDMClientDataSet)
public:
    explicit TdmPedido(TComponent* AOwner = nullptr) : TnDMClientDataSet(AOwner) {
        nSQLDataSet->SetCommandText(QStringLiteral("select * from PEDIDO"));
        nClientDataSet->Caption = QStringLiteral("Pedidos");
        nClientDataSet->SetIndexFieldNames(QStringLiteral("CODCLI;CODIGO"));
    }
    // The object type decides how HabilitaDesabilitaActions acts: with ntoConsulta the state is
    // only recorded in the module and the form's actions are left alone, while ntoCadastro also
    // sets them.
    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString ChavePrimaria() const override { return QStringLiteral("CODCLI;CODIGO"); }
};
TARNEX_IMPLEMENT_CLASS(TdmPedido) {}
TARNEX_CLASS_OPERATIONS(TdmPedido)

// A record form with the actions the module enables by name; real frames go on it.
class TfrmRegistro : public formteste::TfrmDados {
    TARNEX_CLASS(TfrmRegistro, formteste::TfrmDados)
public:
    explicit TfrmRegistro(TComponent* AOwner = nullptr) : formteste::TfrmDados(AOwner) {
        auto* L = new TnActionList(this);
        L->SetName(QStringLiteral("nActionList"));
        Lista = L;
        // The names are the contract here: the tests, and the module through its form, reach these
        // actions by name, so a renamed action would no longer be found.
        for (const char* N : {"actDataSetInsert", "actDataSetDelete", "actDataSetPost", "ActConsultar"}) {
            auto* A = new TnAction(L);
            A->SetName(QLatin1String(N));
            A->SetActionList(L);
        }
    }
    // The cast is unchecked. It holds for the names created in the constructor, which are all
    // TnAction.
    TnAction* Acao(const char* N) const { return static_cast<TnAction*>(formteste::TfrmDados::Acao(N)); }
};
TARNEX_IMPLEMENT_CLASS(TfrmRegistro) {}

// Builds a fresh database, form and client module for each test, so edits and deleted rows do not
// carry over. Tests add frames or a grid first, then call Mostrar, and only then type.
class nDMClientDataSetCamposTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Googletest runs this once per suite, and nDMClientDataSetLookupTest inherits it as a
        // suite of its own. The four initialisations therefore run twice when both suites are in
        // one process and must bear repetition.
        nData::Inicializar();
        nDataModules::Inicializar();
        nForms::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        // Registration lets a class be found from its name. The lookup test depends on it: the
        // setting dmCliente leads to an instance of TdmCliente.
        rtl::RegisterClasses({TdmCliente::StaticClass(), TdmPedido::StaticClass(), TfrmRegistro::StaticClass()});
        Caixas.clear();
        Botoes.clear();
        Recusados.clear();
        Shift = false;
        // Both hooks go in before any module exists, so nothing done while opening or binding can
        // raise a real dialog or read the real keyboard.
        nUtil::PerguntarProc.Definir(&Registrar);
        nDMClientDataSet_U::GanchoShiftOuBotaoEsquerdo.Definir(&ShiftInjetado);
        Banco = std::make_unique<moduloteste::TBancoModulo>(false, Tabelas);
        Banco->DM->nSQLConnection->Open();
        SQL = std::make_unique<TnDMSQLDataSet>();
        // The global is a plain pointer to the module owned by SQL. It is set before the client
        // module is built and opened, and TearDown sets it back to null.
        nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        Form = std::make_unique<TfrmRegistro>();
        Form->SetBounds(0, 0, 700, 500);
        // Owned by the form, as is Fonte below. The fixture keeps plain pointers to them and must
        // not delete them.
        Caixa = new TnScrollBox(Form.get());
        Caixa->SetParent(Form.get());
        Caixa->SetAlign(alTop);
        Caixa->SetHeight(300);
        DM = std::make_unique<TdmCliente>();
        // Deliberately not dmCliente, the name the lookup test asks for. That test gets a module
        // of its own and deletes it, which must never be this one.
        DM->SetName(QStringLiteral("dmClienteForm"));
        // Opened before the form is linked, so the fields and their definitions exist when Quadro
        // and Grade look them up.
        DM->nClientDataSetOpen();
        DM->FForm = Form.get();
        Form->CDS = DM->nClientDataSet;
        Fonte = new TDataSource(Form.get());
        Fonte->SetDataSet(DM->nClientDataSet);
    }
    // The order follows who points to whom. The live window refers to the form, so it goes first.
    // The module then drops its form pointer, the form goes with its data source and frames while
    // the dataset still exists, and the database goes after the modules that read from it.
    void TearDown() override {
        Janela.reset();
        if (DM != nullptr) {
            DM->FForm = nullptr;
        }
        Form.reset();
        DM.reset();
        SQL.reset();
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
        Banco.reset();
        nUtil::PerguntarProc.Limpar();
        nDMClientDataSet_U::GanchoShiftOuBotaoEsquerdo.Limpar();
    }
    TField* F(const char* Nome) const { return DM->nClientDataSet->FieldByName(QString::fromLatin1(Nome)); }
    // The definition hangs on the field itself, so any TField is enough to reach its expressions,
    // control and link settings.
    static TnFieldDefinicao* Def(TField* C) { return nClientDataSet_U::DefinicaoDe(C); }
    // An edit frame of the field in the scroll box, bound through its definition.
    TnFraCtrlDBEdit* Quadro(const char* Campo) {
        auto* Fra = new TnFraCtrlDBEdit(Form.get());
        Fra->SetParent(Caixa);
        Fra->SetAlign(alTop);
        // The source comes before the field name, so the frame has a dataset to bind the name to.
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QString::fromLatin1(Campo));
        Fra->Alinhar(Fra->nLabelMaxWidth());
        // This link is what EdFindFieldControl follows. Without it the frame would show the data,
        // but the module's state methods would not find it.
        Def(F(Campo))->SetControl(Fra);
        return Fra;
    }
    TnDBGrid* Grade() {
        auto* G = new TnDBGrid(Form.get());
        G->SetParent(Form.get());
        G->SetAlign(alClient);
        G->SetDataSource(Fonte);
        // Columns of its own, as the grid forms lay them out.
        for (Integer I = 0; I < DM->nClientDataSet->FieldCount(); ++I) {
            TField* C = DM->nClientDataSet->Fields()->Fields(I);
            G->Columns()->Add()->SetFieldName(C->FieldName());
            // Every field's definition names the same grid, not a column. State changes must
            // therefore find the field's own column, or one field would change the whole grid.
            Def(C)->SetControl(G);
        }
        return G;
    }
    // The field must have a column in the grid made by Grade; the cast only gives access to the
    // column's own type.
    TnColumn* Coluna(const char* Campo) { return static_cast<TnColumn*>(DM->EdFindFieldColumn(F(Campo))); }
    // Call it once the controls are in place. Teclar works through the window created here and
    // would use a null pointer before it.
    void Mostrar() {
        Form->SetVisible(true);
        Janela = std::make_unique<TLiveWindow>(*Form);
    }
    // Sends one key per character, with a line feed standing for Return. The character code is
    // passed as the key code, which fits digits and capital letters, as '1' is 0x31 in both. Small
    // letters share their codes with other keys: 'a' is 0x61, the numeric keypad's 1.
    void Teclar(const QString& Texto) {
        for (QChar C : Texto) {
            Janela->PressKey(C == u'\n' ? VK_RETURN : static_cast<Word>(C.unicode()));
        }
    }

    // Left to themselves, members are destroyed in reverse order, which would take DM before Form.
    // TearDown resets them by hand so that the form goes first.
    std::unique_ptr<moduloteste::TBancoModulo> Banco;
    std::unique_ptr<TnDMSQLDataSet> SQL;
    std::unique_ptr<TfrmRegistro> Form;
    std::unique_ptr<TdmCliente> DM;
    TnScrollBox* Caixa = nullptr;
    TDataSource* Fonte = nullptr;
    std::unique_ptr<TLiveWindow> Janela;
};

// ---- Field states ------------------------------------------------------------------------------

TEST_F(nDMClientDataSetCamposTest, TheStatesOfAFramesFieldGoThroughItsDefinitionAndWritersReturnTheOldState) {
    // The creation order CODIGO, NOME, OBS matters below, where the focus moves from CODIGO to
    // NOME and back.
    auto* Codigo = Quadro("CODIGO");
    auto* Nome = Quadro("NOME");
    auto* Obs = Quadro("OBS");
    Mostrar();
    // Nil and missing fields: nothing changes, the writers answer the value.
    EXPECT_TRUE(DM->EdEnabledField(static_cast<TField*>(nullptr), true));
    // The reading overload has no value to fall back on, so it answers false for a nil field.
    EXPECT_FALSE(DM->EdEnabledField(static_cast<TField*>(nullptr)));
    EXPECT_TRUE(DM->EdVisibleField(QStringLiteral("NAOEXISTE"), true));
    // Read-only differs from the two writers above: true is passed, yet the answer for a missing
    // field is false.
    EXPECT_FALSE(DM->EdReadOnlyField(QStringLiteral("NAOEXISTE"), true));
    EXPECT_EQ(DM->EdFindFieldControl(static_cast<TField*>(nullptr)), nullptr);
    // A nil field gives a null control, but a name the dataset does not have raises an exception.
    EXPECT_THROW(DM->EdFindFieldControl(QStringLiteral("NAOEXISTE")), Exception);
    EXPECT_THROW(DM->EdFindFieldColumn(QStringLiteral("NAOEXISTE")), Exception);
    EXPECT_EQ(DM->EdFindFieldControl(QStringLiteral("NOME")), Nome);

    EXPECT_TRUE(DM->EdEnabledField(QStringLiteral("NOME")));
    // Traced through the calls: the first write finds true and returns it, the repeated write
    // changes nothing and returns the false it was given, and the third finds false, returns it
    // and enables the frame again.
    EXPECT_TRUE(DM->EdEnabledField(QStringLiteral("NOME"), false)) << "the old state";
    EXPECT_FALSE(Nome->Enabled());
    EXPECT_FALSE(Nome->nDBEdit->Enabled());
    EXPECT_FALSE(DM->EdEnabledField(QStringLiteral("NOME"), false)) << "no change: the value";
    EXPECT_FALSE(DM->EdEnabledField(QStringLiteral("NOME"), true));
    EXPECT_TRUE(Nome->Enabled());

    // Disabling the focused frame moves the focus on to the next tab stop first.
    Nome->nDBEdit->SetFocus();
    // An assertion, since the checks on where the focus went mean nothing if NOME never had it.
    ASSERT_TRUE(DM->EdFocusedField(QStringLiteral("NOME")));
    EXPECT_EQ(DM->FocusedField(), F("NOME"));
    // NOME stays disabled from here until it is enabled again before SelecionarProximoControl.
    DM->EdEnabledField(F("NOME"), false);
    EXPECT_FALSE(DM->EdFocusedField(QStringLiteral("NOME")));
    EXPECT_NE(DM->FocusedField(), nullptr);
    EXPECT_NE(DM->FocusedField(), F("NOME"));
    EXPECT_FALSE(DM->EdFocusedField(F("NOME"), true)) << "a disabled frame takes no focus";
    EXPECT_TRUE(DM->EdFocusedField(F("CODIGO"), true));
    EXPECT_TRUE(Codigo->nDBEdit->Focused());

    EXPECT_TRUE(DM->EdVisibleField(F("OBS")));
    DM->EdVisibleField(F("OBS"), false);
    EXPECT_FALSE(Obs->Visible());
    EXPECT_FALSE(F("OBS")->Visible()) << "the field follows the frame";

    // The old state comes back here too: false before the first write, true before the second. The
    // flag is kept on the field, not only on the edit.
    EXPECT_FALSE(DM->EdReadOnlyField(F("OBS"), true));
    EXPECT_TRUE(F("OBS")->ReadOnly());
    EXPECT_TRUE(DM->EdReadOnlyField(F("OBS"), false));
    EXPECT_TRUE(DM->EdTabStopField(F("OBS"), false));
    EXPECT_FALSE(Obs->nDBEdit->TabStop());
    EXPECT_FALSE(DM->EdTabStopField(F("OBS"), true));

    // Required is shown to the user as a bold label, so both the field's flag and the font are
    // checked, and turning it off must remove the bold.
    DM->EdRequiredField(F("CODIGO"), true);
    EXPECT_TRUE(F("CODIGO")->Required());
    EXPECT_TRUE(Codigo->nLabel->Font()->Style().Contains(fsBold));
    DM->EdRequiredField(F("CODIGO"), false);
    EXPECT_FALSE(Codigo->nLabel->Font()->Style().Contains(fsBold));

    // Only the edit's background is checked here: the button face colour for the disabled look and
    // the window colour for the enabled one.
    DM->EdEnabledFieldColor(F("CODIGO"), false);
    EXPECT_EQ(Codigo->nDBEdit->Color(), clBtnFace);
    DM->EdEnabledFieldColor(F("CODIGO"), true);
    EXPECT_EQ(Codigo->nDBEdit->Color(), clWindow);

    // Cleared only while editing.
    DM->EdClearField(F("NOME"), true);
    EXPECT_FALSE(F("NOME")->IsNull());
    // In edit state the second argument still decides: false leaves 'Ana' in place, true clears
    // it. The null left behind is what the IsSugerir checks start from.
    DM->nClientDataSet->Edit();
    DM->EdClearField(F("NOME"), false);
    EXPECT_FALSE(F("NOME")->IsNull());
    DM->EdClearField(F("NOME"), true);
    EXPECT_TRUE(F("NOME")->IsNull());

    // Proposing a value: editing, the field null, neither Shift nor the left button down.
    EXPECT_TRUE(DM->IsSugerir(F("NOME")));
    EXPECT_FALSE(DM->IsSugerir(F("CODIGO"))) << "filled";
    Shift = true;
    EXPECT_FALSE(DM->IsSugerir(F("NOME")));
    DM->nClientDataSet->Cancel();
    Shift = false;
    EXPECT_FALSE(DM->IsSugerir(F("NOME"))) << "browsing";

    // Selecting and moving on: forwards, and back with Shift held.
    DM->EdFocusedField(F("CODIGO"), true);
    DM->SelecionarConteudo(F("CODIGO"));
    EXPECT_EQ(Codigo->nDBEdit->SelText(), Codigo->nDBEdit->Text());
    // Enabled again because a disabled frame takes no focus, and the forward move has to land on
    // NOME.
    DM->EdEnabledField(F("NOME"), true);
    DM->SelecionarProximoControl(F("CODIGO"));
    EXPECT_EQ(DM->FocusedField(), F("NOME"));
    // The same method reads the Shift hook to choose the direction, so from NOME it returns to
    // CODIGO.
    Shift = true;
    DM->SelecionarProximoControl(F("NOME"));
    EXPECT_EQ(DM->FocusedField(), F("CODIGO"));
}

TEST_F(nDMClientDataSetCamposTest, OnAGridOnlyTheFieldsColumnChangesAndHidingAKeyHidesItsLookupColumn) {
    auto* G = Grade();
    Mostrar();
    ASSERT_NE(Coluna("NOME"), nullptr);
    EXPECT_EQ(Coluna("NOME")->Grid(), G);
    // Returns the column's old state. The grid is shared by all the fields, so disabling it would
    // lock the others as well.
    EXPECT_TRUE(DM->EdEnabledField(F("NOME"), false));
    EXPECT_FALSE(Coluna("NOME")->Enabled());
    EXPECT_EQ(Coluna("NOME")->Font()->Color(), clGrayText) << "grey text";
    EXPECT_TRUE(G->Enabled()) << "the grid stays";
    EXPECT_TRUE(Coluna("OBS")->Enabled());
    EXPECT_FALSE(DM->EdEnabledField(F("NOME")));

    // The key CODIGO has OBS as its companion lookup column here.
    Def(F("CODIGO"))->SetFieldLookup(F("OBS"));
    DM->EdVisibleField(F("CODIGO"), false);
    EXPECT_FALSE(Coluna("CODIGO")->Visible());
    EXPECT_FALSE(Coluna("OBS")->Visible());
    EXPECT_FALSE(DM->EdVisibleField(F("OBS")));
    DM->EdVisibleField(F("CODIGO"), true);
    EXPECT_TRUE(Coluna("OBS")->Visible());

    // In a grid the column title takes the part of the frame's label, and only the title of the
    // required field turns bold.
    DM->EdRequiredField(F("DOC"), true);
    EXPECT_TRUE(Coluna("DOC")->Title()->Font()->Style().Contains(fsBold));
    EXPECT_FALSE(Coluna("NOME")->Title()->Font()->Style().Contains(fsBold));

    // Focusing a field in a grid means selecting its column too, hence the check on SelectedField.
    DM->EdFocusedField(F("DOC"), true);
    EXPECT_TRUE(DM->EdFocusedField(F("DOC")));
    EXPECT_EQ(G->SelectedField(), F("DOC"));
}

TEST_F(nDMClientDataSetCamposTest, AllEditableFieldsLeaveKeysLookupsAndRefusedOnesAndGoIntoTheDetails) {
    Quadro("CODIGO");
    Quadro("NOME");
    Quadro("OBS");
    // Set before EdEnabledFields, which asks PodeAlterarEnabled about a field before changing it.
    Recusados = {QStringLiteral("OBS")};
    // A detail of orders whose module has a master (this one) and a detail form of its own.
    auto Pedido = std::make_unique<TdmPedido>();
    Pedido->nClientDataSetOpen();
    auto Detalhe = std::make_unique<TfrmRegistro>();
    Detalhe->CDS = Pedido->nClientDataSet;
    Pedido->FForm = Detalhe.get();
    // Owned by the detail form but fed by the client dataset. Through it DmMaster gets from the
    // orders module to DM, so it must be cut before the detail form goes.
    auto* FonteMestre = new TDataSource(Detalhe.get());
    FonteMestre->SetDataSet(DM->nClientDataSet);
    auto* FonteDetalhe = new TDataSource(Detalhe.get());
    FonteDetalhe->SetDataSet(Pedido->nClientDataSet);
    auto* Descr = new TnFraCtrlDBEdit(Detalhe.get());
    Descr->SetParent(Detalhe.get());
    Descr->SetDataSource(FonteDetalhe);
    Descr->SetarField(QStringLiteral("DESCR"));
    Def(Pedido->nClientDataSet->FieldByName(QStringLiteral("DESCR")))->SetControl(Descr);
    // By the usual client dataset rule, master fields pair with the index fields by position: the
    // client's CODIGO goes with CODCLI, so on client 1 the detail shows order 1.
    Pedido->nClientDataSet->SetMasterFields(QStringLiteral("CODIGO"));
    Pedido->nClientDataSet->SetMasterSource(FonteMestre);
    Form->Detalhes = {Detalhe.get()};
    ASSERT_EQ(Pedido->DmMaster(), DM.get());
    EXPECT_EQ(DM->DmMaster(), nullptr);
    // The detail's own detail, so that the detail module sets its actions too.
    auto Neto = std::make_unique<TfrmRegistro>();
    auto Obs = std::make_unique<TdmPedido>();
    Obs->nClientDataSetOpen();
    Neto->CDS = Obs->nClientDataSet;
    Detalhe->Detalhes = {Neto.get()};

    EXPECT_FALSE(DM->EdEnabledFields(false)) << "the previous state of the last field changed";
    EXPECT_TRUE(DM->EdFindFieldControl(F("CODIGO"))->InheritsFrom(TnFraCtrlDBEdit::StaticClass()));
    // One field of each kind: CODIGO is kept because it is in the index, NOME is changed, and OBS
    // is kept because it was refused. The detail's DESCR follows through the Detalhes list.
    EXPECT_TRUE(DM->EdEnabledField(F("CODIGO"))) << "an index field stays";
    EXPECT_FALSE(DM->EdEnabledField(F("NOME")));
    EXPECT_TRUE(DM->EdEnabledField(F("OBS"))) << "refused by PodeAlterarEnabled";
    EXPECT_FALSE(Descr->Enabled()) << "the detail's fields too";
    EXPECT_FALSE(Detalhe->Acao("actDataSetInsert")->Enabled()) << "a module with a master sets its actions";
    // The tag records that the module switched the action off: 1 when disabled, 0 again once
    // enabled.
    EXPECT_EQ(Detalhe->Acao("actDataSetDelete")->Tag(), 1);
    EXPECT_TRUE(Form->Acao("actDataSetInsert")->Enabled()) << "the master module has no master";
    DM->EdEnabledFields(true);
    EXPECT_TRUE(Descr->Enabled());
    EXPECT_TRUE(Detalhe->Acao("actDataSetInsert")->Enabled());
    EXPECT_EQ(Detalhe->Acao("actDataSetDelete")->Tag(), 0);
    // Locals die in reverse order, so the detail form goes before the orders module. Without these
    // two lines the module would still point to that form and to the source it owns.
    Pedido->nClientDataSet->SetMasterSource(nullptr);
    Pedido->FForm = nullptr;
}

TEST_F(nDMClientDataSetCamposTest, ADetailOnAPageShowsItsPageAndThePageControlAndHidingTheLastHidesIt) {
    auto* Paginas = new TPageControl(Form.get());
    Paginas->SetParent(Form.get());
    Paginas->SetTop(320);
    auto* Barra = new TStatusBar(Form.get());
    Barra->SetParent(Form.get());
    // Without alignment the bar and the splitter keep the tops the module gives them, which are
    // checked below.
    Barra->SetAlign(alNone);
    auto* Divisor = new TnSplitter(Form.get());
    Divisor->SetParent(Form.get());
    Divisor->SetAlign(alNone);
    std::vector<std::unique_ptr<TfrmRegistro>> Detalhes;
    // A page is matched to a module by name: TdmItem drops its T and gains the prefix tab, giving
    // tabdmItem.
    for (const char* Nome : {"tabdmItem", "tabdmObs"}) {
        auto* Pagina = new TTabSheet(Form.get());
        Pagina->SetName(QLatin1String(Nome));
        Pagina->SetPageControl(Paginas);
        // Both tabs and the page control start hidden, so whatever shows later was shown by
        // EdVisibleDetalhe.
        Pagina->SetTabVisible(false);
        Detalhes.push_back(std::make_unique<TfrmRegistro>());
        Detalhes.back()->SetParent(Pagina);
        Form->Detalhes.push_back(Detalhes.back().get());
    }
    Paginas->SetVisible(false);
    EXPECT_FALSE(DM->EdVisibleDetalhe(QStringLiteral("TdmItem")));
    // Showing the first page also brings up the page control. The splitter and the bar are placed
    // around its top of 320: 320 + 1 = 321 for the splitter and 320 - 1 = 319 for the bar.
    EXPECT_FALSE(DM->EdVisibleDetalhe(QStringLiteral("TdmItem"), true)) << "the previous value of the change";
    EXPECT_TRUE(Paginas->Visible());
    EXPECT_TRUE(DM->EdVisibleDetalhe(QStringLiteral("TdmItem")));
    EXPECT_FALSE(DM->EdVisibleDetalhe(QStringLiteral("TdmObs")));
    EXPECT_TRUE(Divisor->Visible());
    EXPECT_EQ(Divisor->Top(), 321);
    EXPECT_EQ(Barra->Top(), 319);
    // An unchanged detail answers false although its page is visible, so this answer cannot be
    // read as the current state. The overload without a value gives that.
    EXPECT_FALSE(DM->EdVisibleDetalhe(QStringLiteral("TdmItem"), true)) << "nothing changed";
    DM->EdVisibleDetalhe(QStringLiteral("TdmObs"), true);
    // Two pages show at this point. Hiding one leaves the other, so the page control stays; hiding
    // the second leaves none, and the page control and splitter go with it.
    DM->EdVisibleDetalhe(QStringLiteral("TdmItem"), false);
    EXPECT_TRUE(Paginas->Visible()) << "one page still shows";
    DM->EdVisibleDetalhe(QStringLiteral("TdmObs"), false);
    EXPECT_FALSE(Paginas->Visible()) << "the last visible page went";
    EXPECT_FALSE(Divisor->Visible());

    // Placed on the record form itself: shown or hidden whatever the name.
    auto Direto = std::make_unique<TfrmRegistro>();
    Direto->SetParent(Form.get());
    Direto->SetVisible(true);
    Form->Detalhes = {Direto.get()};
    // With no page to match, the name plays no part: TdmQualquer belongs to no module here, yet
    // the form is hidden and its old state, true, is returned.
    EXPECT_TRUE(DM->EdVisibleDetalhe(QStringLiteral("TdmQualquer"), false));
    EXPECT_FALSE(Direto->Visible());
    EXPECT_FALSE(DM->EdVisibleDetalhe(QStringLiteral("TdmOutro")));
    // The list holds plain pointers and Direto is destroyed at the end of the test, before the
    // fixture's form, so it is taken out first.
    Form->Detalhes.clear();
}

// ---- Expressions -------------------------------------------------------------------------------

TEST_F(nDMClientDataSetCamposTest, ExpressionsFollowWhatTheUserTypesAndKeepTheTextBeingTyped) {
    auto* Codigo = Quadro("CODIGO");
    auto* Nome = Quadro("NOME");
    auto* Obs = Quadro("OBS");
    for (const char* C : {"CODIGO", "NOME", "OBS", "DOC"}) {
        // Connects each field's change event to the same method the test calls directly. DOC is
        // included although it has no frame, so an expression on a field without a control runs
        // too.
        Def(F(C))->OnChangeExpressions = MakeEvent(DM.get(), &TnDMClientDataSet::DoOnChangeExpression);
    }
    // The two conditions are opposites around 10. With CODIGO 1, NOME is enabled and OBS is not
    // required; with 11 both turn over.
    Def(F("NOME"))->Expressoes()->SetExpressaoEnabled(QStringLiteral("MENORIGUAL(CODIGO, 10)"));
    Def(F("OBS"))->Expressoes()->SetExpressaoRequired(QStringLiteral("MAIORQUE(CODIGO, 10)"));
    Def(F("DOC"))->Expressoes()->SetExpressaoVisible(QStringLiteral("MAIORQUE(CODIGO, 10)"));
    QStringList Depois;
    // An event needs an object and one of its methods, so a small listener writes the sender's
    // field name into the list.
    struct TOuvinte : TObject {
        QStringList* L = nullptr;
        void Depois(TObject* S) { *L << static_cast<TField*>(S)->FieldName(); }
    } Ouvinte;
    Ouvinte.L = &Depois;
    Def(F("OBS"))->OnAfterExpression = MakeEvent(&Ouvinte, &TOuvinte::Depois);
    Mostrar();
    // Emptied after the form is shown, so only the entry made by the direct call is counted.
    Depois.clear();
    DM->DoOnChangeExpression(nullptr);
    EXPECT_TRUE(Nome->Enabled());
    EXPECT_FALSE(F("OBS")->Required());
    EXPECT_EQ(Depois, QStringList{QStringLiteral("OBS")}) << "once per field with the handler";

    Codigo->nDBEdit->SetFocus();
    // Selecting all makes the typed digits replace the 1 on screen instead of being added to it.
    Codigo->nDBEdit->SelectAll();
    Teclar(QStringLiteral("11"));
    EXPECT_EQ(DM->nClientDataSet->State(), dsEdit);
    DM->nClientDataSet->SetTipoForm(ntfCadScrollBox);
    DM->DoOnChangeExpression(nullptr);
    // The field still holds 1 at this point, so a true result of MENORIGUAL would mean the
    // expression had read the field and not the edit.
    EXPECT_FALSE(Nome->Enabled()) << "11 typed, not yet in the field";
    EXPECT_TRUE(F("OBS")->Required());
    EXPECT_TRUE(Obs->nLabel->Font()->Style().Contains(fsBold));
    EXPECT_EQ(Codigo->nDBEdit->Text(), QStringLiteral("11")) << "the text being typed survives";
    // Return moves the text from the edit into the field, and the state must stay the same now
    // that the value comes from there.
    Teclar(QStringLiteral("\n"));
    EXPECT_EQ(F("CODIGO")->AsInteger(), 11);
    EXPECT_FALSE(Nome->Enabled());
    // Cancelling brings CODIGO back to 1, and since 1 is at most 10 the next pass enables NOME
    // again.
    DM->nClientDataSet->Cancel();
    DM->DoOnChangeExpression(nullptr);
    EXPECT_TRUE(Nome->Enabled());
}

TEST_F(nDMClientDataSetCamposTest, ValueClearAndMaskExpressionsWorkOnTheRowBeingEdited) {
    // No frames and no window are used: these expressions act on the fields themselves, so the
    // dataset's state and row are enough.
    TnExpressoesField* Nome = Def(F("NOME"))->Expressoes();
    TnExpressoesField* Obs = Def(F("OBS"))->Expressoes();
    TnExpressoesField* Doc = Def(F("DOC"))->Expressoes();
    Nome->SetExpressaoValue(QStringLiteral("'Novo'"));
    // False on client 1 and true on client 5, so the clear takes effect only after the move to the
    // second row.
    Obs->SetExpressaoClear(QStringLiteral("IGUAL(CODIGO, 5)"));
    Doc->SetExpressaoMask(QStringLiteral("999.999"));
    // A mask lands in a different place by field type: a numeric field takes it as its display
    // format, a text field as its edit mask.
    Def(F("VALOR"))->Expressoes()->SetExpressaoMask(QStringLiteral("0.000"));
    // Browsing: neither values nor clears, the numeric display format all the same.
    DM->DoOnChangeExpression(nullptr);
    EXPECT_EQ(F("NOME")->AsString(), QStringLiteral("Ana"));
    EXPECT_EQ(dynamic_cast<TNumericField*>(F("VALOR"))->DisplayFormat(), QStringLiteral("0.000"));
    EXPECT_EQ(F("DOC")->EditMask(), QStringLiteral("999.999"));

    DM->nClientDataSet->Edit();
    DM->DoOnChangeExpression(nullptr);
    EXPECT_EQ(F("NOME")->AsString(), QStringLiteral("Ana")) << "filled: kept without ForcarValor";
    // The same expression on the same filled field now overwrites it, so the flag alone makes the
    // difference.
    Nome->SetForcarValor(true);
    DM->DoOnChangeExpression(nullptr);
    EXPECT_EQ(F("NOME")->AsString(), QStringLiteral("Novo")) << "quotes removed";
    // Cancelled before moving, because leaving a row in edit state would post 'Novo' into client
    // 1.
    DM->nClientDataSet->Cancel();
    DM->nClientDataSet->Locate(QStringLiteral("CODIGO"), 5, {});
    DM->nClientDataSet->Edit();
    // With the flag off and NOME emptied, the value can come back only through the rule for null
    // fields.
    Nome->SetForcarValor(false);
    F("NOME")->Clear();
    struct TCaso {
        const char* Digitado;
        const char* Esperado;
    };
    // The mask 999.999 has six places. "12" is filled from the left to 000012 and becomes 000.012;
    // "1234567" has seven digits, keeps the last six and becomes 234.567; "000.012" already fits
    // and must not change when the mask is applied again.
    for (const TCaso& C : {TCaso{"12", "000.012"}, TCaso{"1234567", "234.567"}, TCaso{"000.012", "000.012"}}) {
        F("DOC")->SetAsString(QString::fromLatin1(C.Digitado));
        DM->DoOnChangeExpression(nullptr);
        EXPECT_EQ(F("DOC")->AsString(), QString::fromLatin1(C.Esperado)) << C.Digitado;
    }
    // NOME was filled in the first pass of the loop and kept in the later ones. OBS held 'x' on
    // this row before the clear.
    EXPECT_EQ(F("NOME")->AsString(), QStringLiteral("Novo")) << "a null field is filled";
    EXPECT_TRUE(F("OBS")->IsNull()) << "the clear expression cleared the filled field";
    DM->nClientDataSet->Cancel();
}

TEST_F(nDMClientDataSetCamposTest, AnExpressionErrorReachesTheCallerAndTheFormStaysUsable) {
    auto* Nome = Quadro("NOME");
    Mostrar();
    // Four broken texts: a comparison with no right side, an unclosed call, SQL in place of an
    // expression, and a function short of an argument.
    for (const char* Texto : {"CODIGO >", "IF(CODIGO, 1", "'; drop table CLIENTE; --", "MAIORQUE(CODIGO)"}) {
        Def(F("NOME"))->Expressoes()->SetExpressaoEnabled(QString::fromLatin1(Texto));
        // Whether a given text raises is left open here. What must hold either way is that the
        // frame does not end up disabled.
        try {
            DM->DoOnChangeExpression(nullptr);
        } catch (const std::exception&) {
        }
        EXPECT_TRUE(Nome->Enabled()) << Texto;
    }
    Def(F("NOME"))->Expressoes()->SetExpressaoEnabled(QStringLiteral("CODIGO >"));
    // For this text the exception itself is required: it must come out of the method and not be
    // swallowed on the way.
    EXPECT_ANY_THROW(DM->DoOnChangeExpression(nullptr));
    EXPECT_NO_THROW(Nome->nDBEdit->SetFocus());
    // A key typed after the error must still put the dataset into edit state, although the broken
    // expression is still set.
    EXPECT_NO_THROW(Teclar(QStringLiteral("Z")));
    EXPECT_EQ(DM->nClientDataSet->State(), dsEdit);
    // The row's hooks run the expressions too: fixed, the row goes back.
    Def(F("NOME"))->Expressoes()->SetExpressaoEnabled(QString());
    DM->nClientDataSet->Cancel();
    EXPECT_EQ(F("NOME")->AsString(), QStringLiteral("Ana"));
}

// ---- Actions -----------------------------------------------------------------------------------

TEST_F(nDMClientDataSetCamposTest, RecordActionsAreRecordedAndAGridFormsToolButtonTakesTheState) {
    EXPECT_TRUE(DM->EhActionEnable(actDataSetDelete)) << "a fresh module";
    // The state is kept in the module and also applied to the form's action. Insert is not in the
    // list, so its record stays enabled.
    DM->HabilitaDesabilitaActions(QList<TDataSetAction>{actDataSetDelete}, false);
    EXPECT_FALSE(DM->EhActionEnable(actDataSetDelete));
    EXPECT_TRUE(DM->EhActionEnable(actDataSetInsert));
    EXPECT_FALSE(Form->Acao("actDataSetDelete")->Enabled()) << "ntoCadastro: by name";
    EXPECT_EQ(Form->Acao("actDataSetDelete")->Tag(), 1);
    DM->HabilitaDesabilitaActions(QList<TDataSetAction>{actDataSetDelete}, true);
    EXPECT_TRUE(Form->Acao("actDataSetDelete")->Enabled());
    // A consultation module records only.
    TdmPedido Pedido;
    // Borrows the fixture's form to show that its actions are not touched. The pointer is cleared
    // before this local module goes out of scope.
    Pedido.FForm = Form.get();
    Pedido.HabilitaDesabilitaActions(QList<TDataSetAction>{actDataSetInsert}, false);
    EXPECT_FALSE(Pedido.EhActionEnable(actDataSetInsert));
    EXPECT_TRUE(Form->Acao("actDataSetInsert")->Enabled());
    Pedido.FForm = nullptr;

    // Takes form action values instead of dataset actions and finds the matching action itself:
    // nActFInserir reaches actDataSetInsert. It is enabled again afterwards so the next part
    // starts clean.
    DM->ConfigurarActionForm({nActFInserir}, false);
    EXPECT_FALSE(Form->Acao("actDataSetInsert")->Enabled());
    EXPECT_EQ(Form->Acao("actDataSetInsert")->Tag(), 1);
    DM->ConfigurarActionForm({nActFInserir}, true);

    // A search-grid record form: the tool button loses its action and takes the state.
    DM->nClientDataSet->SetTipoForm(ntfCadGrid);
    auto* Barra = new TToolBar(Form.get());
    Barra->SetName(QStringLiteral("nToolBarCad"));
    Barra->SetParent(Form.get());
    auto* Botao = new TnButtonControl(Form.get());
    Botao->SetParent(Barra);
    // Linked to its action first, so that losing the link shows below.
    Botao->SetAction(Form->Acao("actDataSetDelete"));
    auto* Consultar = new TnButtonControl(Form.get());
    Consultar->SetParent(Barra);
    Consultar->SetAction(Form->Acao("ActConsultar"));
    // Both kinds in one call. For delete the button is detached from its action, which lets the
    // button be off while the action stays enabled; for the search the action itself is disabled
    // and its button stays linked.
    DM->ConfigurarActionForm({nActFExcluir, nActFConsultar}, false);
    EXPECT_EQ(Botao->Action(), nullptr);
    EXPECT_FALSE(Botao->Enabled());
    EXPECT_TRUE(Form->Acao("actDataSetDelete")->Enabled()) << "the action itself stays";
    EXPECT_EQ(Form->Acao("actDataSetDelete")->Tag(), 1);
    EXPECT_FALSE(Form->Acao("ActConsultar")->Enabled()) << "the search action is set itself";
    EXPECT_EQ(Consultar->Action(), Form->Acao("ActConsultar"));
    // The button has no action any more, yet it must still be found and enabled, and the action's
    // tag goes back to 0.
    DM->ConfigurarActionForm({nActFExcluir}, true);
    EXPECT_TRUE(Botao->Enabled());
    EXPECT_EQ(Form->Acao("actDataSetDelete")->Tag(), 0);
}

// ---- Lookup value ------------------------------------------------------------------------------

class nDMClientDataSetLookupTest : public nDMClientDataSetCamposTest {};

// Goes through the lookup in the order its settings are needed: the link keys, then the dataset
// name, then a row already loaded, and last a row that only the database still has.
TEST_F(nDMClientDataSetLookupTest, TheLookupValueComesFromTheLinkedModuleOrTheDatabaseAndBadSettingsWarn) {
    auto Pedido = std::make_unique<TdmPedido>();
    Pedido->SetName(QStringLiteral("dmPedidoLk"));
    Pedido->nClientDataSetOpen();
    TField* CodCli = Pedido->nClientDataSet->FieldByName(QStringLiteral("CODCLI"));
    TnFieldDefinicao* D = Def(CodCli);
    // Missing link settings: the warning, Null.
    EXPECT_TRUE(rtl::VarIsNull(Pedido->EdFindValueDataSetLookup(QStringLiteral("CODCLI"), QStringLiteral("NOME"))));
    // An assertion, because the next lines read the first entry and would run past an empty list.
    ASSERT_EQ(Caixas.size(), 1);
    EXPECT_EQ(Caixas[0], QStringLiteral("Há problema de configuração no módulo: Cadastro: Pedidos\r\nNão é recomendável "
                                        "utilizar o módulo, consulte o suporte.\r\nTnDMClientDataSet."
                                        "EdFindValueDataSetLookup(CODCLI, NOME)Msg Original: LinkKeyFields ou "
                                        "LinkLookupKeyFields esta nulo."));
    EXPECT_EQ(Botoes[0], QStringLiteral("Ok"));
    // Emptied so that the next size check counts only the next warning.
    Caixas.clear();
    D->SetLinkKeyFields(QStringLiteral("CODCLI"));
    D->SetLinkLookupKeyFields(QStringLiteral("CODIGO"));
    EXPECT_TRUE(rtl::VarIsNull(Pedido->EdFindValueDataSetLookup(QStringLiteral("CODCLI"), QStringLiteral("NOME"))));
    ASSERT_EQ(Caixas.size(), 1);
    // The key settings now pass, so the warning moves on to the next missing one, the lookup
    // dataset's name.
    EXPECT_TRUE(Caixas[0].endsWith(QStringLiteral("Msg Original: LinkLookupDataSetNome esta nulo")));
    Caixas.clear();

    D->SetLinkLookupDataSetNome(QStringLiteral("dmCliente"));
    // The first order has CODCLI 1, which finds client 1, 'Ana', among the loaded rows.
    Pedido->nClientDataSet->First();
    EXPECT_EQ(Pedido->EdFindValueDataSetLookup(QStringLiteral("CODCLI"), QStringLiteral("NOME")).toString(),
              QStringLiteral("Ana"));
    TDataSet* Lookup = D->DataSetLookup();
    ASSERT_NE(Lookup, nullptr);
    EXPECT_TRUE(Lookup->Owner()->InheritsFrom(TdmCliente::StaticClass())) << "module T + name";
    // Not loaded in the lookup dataset: read from its table by key, the filter restored.
    auto* Cliente = static_cast<TnDMClientDataSet*>(Lookup->Owner());
    // Takes client 5 out of memory only. MergeChangeLog drops the pending delete from the change
    // log, so the row stays in the database and nothing is left to apply.
    ASSERT_TRUE(Cliente->nClientDataSet->Locate(QStringLiteral("CODIGO"), 5, {}));
    Cliente->nClientDataSet->Delete();
    Cliente->nClientDataSet->MergeChangeLog();
    ASSERT_FALSE(Lookup->Locate(QStringLiteral("CODIGO"), 5, {})) << "not loaded";
    // A filter that hides client 5 is in force during the search, so the test can tell that text
    // and switch are put back afterwards.
    Lookup->SetFilter(QStringLiteral("CODIGO = 1"));
    Lookup->SetFiltered(true);
    // Moves to the order with CODCLI 5, whose client is no longer loaded, so 'Caio' can come only
    // from the table.
    Pedido->nClientDataSet->Next();
    EXPECT_EQ(Pedido->EdFindValueDataSetLookup(QStringLiteral("CODCLI"), QStringLiteral("NOME")).toString(),
              QStringLiteral("Caio"));
    EXPECT_EQ(Lookup->Filter(), QStringLiteral("CODIGO = 1"));
    EXPECT_TRUE(Lookup->Filtered());
    EXPECT_EQ(D->DataSetLookup(), Lookup) << "created once";
    EXPECT_TRUE(Caixas.isEmpty());

    // A text key with a quote and "--" reaches the database only as a literal.
    TnFieldDefinicao* DDescr = Def(Pedido->nClientDataSet->FieldByName(QStringLiteral("DESCR")));
    // This link goes from text to text, DESCR to NOME, not through the numeric key, so the value
    // in the search condition is a string.
    DDescr->SetLinkKeyFields(QStringLiteral("DESCR"));
    DDescr->SetLinkLookupKeyFields(QStringLiteral("NOME"));
    DDescr->SetLinkLookupDataSetNome(QStringLiteral("dmCliente"));
    ASSERT_TRUE(Pedido->nClientDataSet->Locate(QStringLiteral("CODCLI;CODIGO"), QVariantList{9, 3}, {}));
    ASSERT_EQ(Pedido->nClientDataSet->FieldByName(QStringLiteral("DESCR"))->AsString(), QStringLiteral("O'Br --x"));
    // The filter set earlier would hide client 9, and the row must be seen to be removed from
    // memory.
    Cliente->nClientDataSet->SetFiltered(false);
    ASSERT_TRUE(Cliente->nClientDataSet->Locate(QStringLiteral("CODIGO"), 9, {}));
    Cliente->nClientDataSet->Delete();
    Cliente->nClientDataSet->MergeChangeLog();
    // Client 9 is gone from memory, so the answer 'irl' shows that the whole text, quote and
    // dashes included, was matched in the database.
    EXPECT_EQ(Pedido->EdFindValueDataSetLookup(QStringLiteral("DESCR"), QStringLiteral("OBS")).toString(),
              QStringLiteral("irl"));
    EXPECT_EQ(DDescr->DataSetLookup(), Lookup) << "the same module's dataset";
    EXPECT_TRUE(Caixas.isEmpty()) << Caixas.join(u'|').toStdString();
    // The lookup created this module and no fixture member owns it, so the test deletes it here,
    // while the database is still open. Its dataset, Lookup, goes with it.
    delete Cliente;
}

}  // namespace

// Stands outside the unnamed namespace because C++ lets members of formteste::TfrmDados be defined
// only in a namespace that encloses the class.
TARNEX_IMPLEMENT_CLASS(formteste::TfrmDados) {}
