// The data-model window over a TnpqDBXDataModel on embedded Firebird (tables CLIENTE and PEDIDO),
// owned by a host that publishes the component's model as DataModel: the tool bar and the canvas
// menu, New, Open, Save and Save As into ".ndm" files or into the host's model, closing in file
// and form mode, printing on a PDF file printer (read back with pdfinfo and pdftoppm) and help.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/TypeInfo.h"
#include "platform/os/Keys.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqDataModelForm.h"
#include "queryeditor/npqFrmAddTable.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqTableForm.h"
#include "queryeditor/npq_DBX.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/query/SchemaFixture.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"

// The component that shows the window: it publishes the model the window saves into.
class TDataModelHost : public TComponent {
    // Pairs with the TARNEX_IMPLEMENT_CLASS block below the class, which fills in the published
    // properties. A property added here must be registered there to be found by name.
    TARNEX_CLASS(TDataModelHost, TComponent)
public:
    explicit TDataModelHost(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TnpqModel* DataModel() const { return FModel; }
    void SetDataModel(TnpqModel* Value) { FModel = Value; }

private:
    // Borrowed, not owned: nothing here deletes it. In the fixture it points at the member Model,
    // declared before Host and so destroyed after it.
    TnpqModel* FModel = nullptr;
};

TARNEX_IMPLEMENT_CLASS(TDataModelHost) {
    // The fixture hands the window nothing but the host, so this published property is the link
    // between the window and the model it saves into. Getter and setter use the base type
    // TnpqModel, while the fixture stores a TnpqDBXDataModel.
    P.Component("DataModel", &TDataModelHost::DataModel, &TDataModelHost::SetDataModel);
}

namespace {

using qetest::Describe;
using qetest::Windows;

// The scripted answers, with every file request kept.
class TFileScript : public TScriptedInteraction {
public:
    // One entry per file dialog, in the order they opened. Tests also assert that it is empty,
    // which proves that a command finished without opening a dialog.
    std::vector<TFileRequest> Requests;

protected:
    std::optional<TFileSelection> DoSelectFiles(const TFileRequest& Request) override {
        // The request is copied before the scripted answer is looked up, so the title, filter and
        // folder can be checked after the dialog has gone.
        Requests.push_back(Request);
        return TScriptedInteraction::DoSelectFiles(Request);
    }
};

// Runs an external program and returns its standard output. A program that cannot start, or runs
// longer than 60 seconds, fails the test through EXPECT, which does not stop it: the caller still
// gets whatever text arrived and has to check it.
QString Tool(const QString& Program, const QStringList& Arguments) {
    QProcess P;
    P.start(Program, Arguments);
    EXPECT_TRUE(P.waitForFinished(60000)) << S(Program) << " (poppler-utils) must be installed";
    return QString::fromUtf8(P.readAllStandardOutput());
}

class DataModelForm : public ::testing::Test {
protected:
    // Builds from the bottom up: database, open connection, the host's model, the working model,
    // then the window and its canvas. The window is constructed last because it receives the host,
    // which must already publish its model by then.
    void SetUp() override {
        Banco = std::make_unique<tresbancos::TBancoTeste>(tresbancos::TBanco::Firebird, QStringLiteral("dmf"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar({
            QStringLiteral("create table CLIENTE (CODIGO integer, NOME %1)").arg(Banco->Texto(30)),
            QStringLiteral("create table PEDIDO (NUMERO integer, CODCLI integer)"),
        });
        // Owned by Screen, so it is never deleted by hand. The component name BASE set on the next
        // line is the connection name that the tests pass to AddTable.
        Base = new TnSQLConnection(&Screen);
        Base->SetName(QStringLiteral("BASE"));
        Banco->Configurar(*Base);
        Banco->Abrir(*Base);
        Model.ModelName = QStringLiteral("Vendas");
        Model.DefaultFolder = Dir.path();
        Host.SetDataModel(&Model);
        // There are two models on purpose: Model belongs to the host, Working is what the canvas
        // edits. Saving through the host's event copies Working into Model, and opening through it
        // copies Model into Working, so the tests compare the two with Describe.
        Working.Assign(&Model);
        Working.ModelName = Model.ModelName;
        Working.DefaultFolder = Model.DefaultFolder;
        Form = new TfrmnpqDataModel(&Host);
        Joins = Form->npqJoinsEditor;
        Joins->SetDataModel(&Working);
        Joins->SetSchema(&Working);
    }
    // The order matters. The window goes while its host, both models and the connection still
    // exist. The script guard is released next, and the connection is closed before the database
    // behind it is dropped. The two global values, nDMConexao and the current connection type, are
    // put back so that the next test starts clean.
    void TearDown() override {
        delete Form;
        Guarda.reset();
        // Verify answers with a text, and an empty one is the pass. Since this runs after each
        // test, a test has to script exactly the windows it causes.
        EXPECT_EQ(Script.Verify().toStdString(), "");
        Base->Close();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }
    // CLIENTE and PEDIDO from the connection, joined CODIGO = CODCLI, shown and unchanged.
    void Fill() {
        // AddTable returns the index of the new table, and a negative one means that it failed.
        // The indexes are checked before they are used to reach Tables.
        const Integer C = Working.AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE"));
        const Integer P = Working.AddTable(QStringLiteral("BASE"), QStringLiteral("PEDIDO"));
        ASSERT_GE(C, 0);
        ASSERT_GE(P, 0);
        Working.Tables(P)->SetLeft(200);
        // The aliases are read back from the model instead of being written as literals, because
        // the model chooses them. Window lists and joins are expressed in these aliases.
        Cliente = Working.Tables(C)->TableAlias();
        Pedido = Working.Tables(P)->TableAlias();
        const Integer J = Working.AddJoin(Cliente, npqJoinInner, Pedido, 0, QString());
        // The field indexes follow the column order of the create table statements: field 0 of
        // CLIENTE is CODIGO and field 1 of PEDIDO is CODCLI. Reordering those columns would
        // silently join other fields.
        Working.Joins(J)->AddField(Working.Tables(C)->Fields(0)->FieldAlias(), npqJoinEqual,
                                   Working.Tables(P)->Fields(1)->FieldAlias());
        // The tables were added behind the canvas's back, so the schema is set again to build
        // their windows. The tests rely on the state checked next: two windows in this order and
        // IsChanged false.
        Joins->SetSchema(&Working);
        ASSERT_EQ(S(Windows(Joins)), S(Cliente + u'|' + Pedido));
        ASSERT_FALSE(Joins->IsChanged);
    }
    // Queues the answer to the next message box with this text. In the save questions button0 is
    // Yes, button1 is No and button2 is Cancel. Call it before the action, because the box is
    // answered while the action is still running.
    void Message(const QString& Text, const char* Button) {
        testutil::ExpectMessage(Script, Text, QString::fromLatin1(Button));
    }
    // The next window is an error message (its text kept in Errors), closed with OK.
    void ExpectError() {
        Script.ExpectModal().Do([this](TModalWindow& W) {
            auto* M = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(M, nullptr);
            // The texts pile up in order over the whole test, so Errors.size() also counts how
            // many error windows were shown.
            Errors << M->GetMessage();
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }
    // A model file written by the window's own save.
    QString SavedFile() {
        const QString File = Dir.filePath(QStringLiteral("Vendas.ndm"));
        Form->fFileName = File;
        // FileSave does nothing on an unchanged canvas, so the flag is forced first. With
        // fFileName already set, the save writes there without a file dialog and leaves IsChanged
        // false.
        Joins->IsChanged = true;
        EXPECT_TRUE(Form->FileSave(false, false));
        return File;
    }

    TFileScript Script;
    // Declared after Script, which it refers to, so that it is also destroyed first if TearDown
    // did not release it.
    std::unique_ptr<rtl::TInteractionGuard> Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
    QTemporaryDir Dir;
    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TForm Screen{nullptr};
    TnSQLConnection* Base = nullptr;
    TnpqDBXDataModel Model;
    TnpqDBXDataModel Working;
    TDataModelHost Host;
    TfrmnpqDataModel* Form = nullptr;
    TnpqJoinsEditor* Joins = nullptr;
    QString Cliente, Pedido;
    QStringList Errors;
};

TEST_F(DataModelForm, CreationLaysOutTheToolBarAndExtendsTheCanvasMenu) {
    EXPECT_EQ(S(Form->Caption()), "Modelo de Dados");
    EXPECT_EQ(Form->Width(), 632);
    EXPECT_EQ(Form->Height(), 413);
    EXPECT_EQ(Form->Position(), poScreenCenter);
    EXPECT_EQ(Form->panToolbar->Height(), 33);
    EXPECT_EQ(Form->panToolbar->Align(), alTop);
    EXPECT_EQ(Joins->Align(), alClient);
    EXPECT_TRUE(Joins->IsDataModel());
    EXPECT_EQ(Joins->HorzScrollBar()->Range(), 1000);
    EXPECT_EQ(Joins->VertScrollBar()->Range(), 1000);
    // Buttons in a group start 24 pixels apart although they are 25 wide, so neighbours share one
    // pixel column: 3, 27, 51. The first group ends at 51 + 25 = 76, its bevel stands at 79 and
    // the next group begins at 84. Help ends at 596 + 25 = 621, inside the 632 pixel window.
    const struct {
        TSpeedButton* Button;
        Integer Left;
        const char* Hint;
        Integer Glyphs;
    } Buttons[] = {{Form->cmdNew, 3, "Novo", 2},
                   {Form->cmdOpen, 27, "Abrir", 2},
                   {Form->cmdSave, 51, "Salvar", 2},
                   {Form->cmdAddTable, 84, "Adicionar Tabela", 1},
                   {Form->cmdRemoveTable, 108, "Remover Tabela", 1},
                   {Form->cmdRenameTable, 132, "Renomear Tabela", 1},
                   {Form->cmdEditJoin, 166, "Editar Junção", 1},
                   {Form->cmdRemoveJoin, 190, "Remover Junção", 1},
                   {Form->cmdRenameFields, 224, "Renomear Campos", 1},
                   {Form->cmdHelp, 596, "Ajuda", 1}};
    for (const auto& B : Buttons) {
        EXPECT_EQ(B.Button->Left(), B.Left) << B.Hint;
        EXPECT_EQ(B.Button->Top(), 4) << B.Hint;
        EXPECT_EQ(B.Button->Width(), 25) << B.Hint;
        EXPECT_EQ(B.Button->Height(), 25) << B.Hint;
        EXPECT_EQ(S(B.Button->Hint()), B.Hint);
        EXPECT_TRUE(B.Button->ShowHint()) << B.Hint;
        EXPECT_EQ(B.Button->NumGlyphs(), B.Glyphs) << B.Hint;
        EXPECT_EQ(B.Button->Parent(), Form->panToolbar) << B.Hint;
    }
    for (auto [Bevel, Left] : {std::pair{Form->Bevel3, 79}, {Form->Bevel2, 160}, {Form->Bevel1, 218}}) {
        EXPECT_EQ(Bevel->Left(), Left);
        EXPECT_EQ(Bevel->Width(), 2);
        EXPECT_EQ(Bevel->Height(), 26);
    }
    QStringList Menu;
    for (int I = 0; I < Joins->popMenu->Items()->Count(); ++I) {
        Menu << Joins->popMenu->Items()->Items(I)->Caption();
    }
    // The first eight entries are the table, join and field commands; the window's file, print and
    // help commands follow after a separator. The order is part of the check, so a new item has to
    // be added at its place here.
    EXPECT_EQ(S(Menu.join(u'|')),
              "Adicionar Tabela|Remover Tabela|Renomear Tabela|-|Editar Junção|Remover Junção|-|Editar Campos|"
              "-|Novo|Abrir|Salvar|Salvar Como...|Impressão...|-|Ajuda");
    EXPECT_TRUE(Joins->popEditFields->Visible());
}

TEST_F(DataModelForm, ToolBarButtonsReachTheCanvasOperations) {
    Fill();
    Screen.SetBounds(0, 0, 800, 600);
    Form->Show();
    Form->cmdAddTable->Click();
    TfrmnpqAddTable* Add = Joins->AddTableForm();
    ASSERT_NE(Add, nullptr);
    EXPECT_EQ(Joins->AddTableStatus(), npqDialogShow);
    // IndexOf gives -1 when the table is not listed. The assertion on the next line then prints
    // the whole list, which shows what the connection did return.
    const Integer Row = Add->lstTables->Items()->IndexOf(QStringLiteral("CLIENTE"));
    ASSERT_GE(Row, 0) << S(Add->lstTables->Items()->Text());
    Add->lstTables->SetItemIndex(Row);
    Message(QStringLiteral("A tabela [CLIENTE] já existe no Modelo de Dados. \r\n\r\nAdicionar outra instância?"),
            "button0");
    // Drops the selected row on the canvas without real mouse events. CLIENTE is already in the
    // model, so the question queued above comes up, and button0 adds a second instance under an
    // alias of its own.
    Joins->DragDropEvent(Joins, Add->lstTables, 40, 220);
    ASSERT_EQ(Working.TableCount(), 3);
    const QString Second = Working.Tables(2)->TableAlias();
    EXPECT_EQ(S(Working.Tables(2)->TableName()), "CLIENTE");
    // Cuts the field list of the new table out of the description: the third piece between spaces,
    // then what follows its first bracket. A piece such as X(CODIGO,NOME) leaves "CODIGO,NOME)".
    EXPECT_EQ(S(Describe(Working).section(u' ', 2, 2).section(u'(', 1)), "CODIGO,NOME)");
    EXPECT_TRUE(Joins->IsChanged);

    TnpqTableForm* W = Joins->GetTableForm(Second);
    ASSERT_NE(W, nullptr);
    // Selecting a row in the new table's window gives the rename, field and remove commands below
    // their target; the remove question is expected to name this window's caption.
    W->lstTable->SetItemIndex(1);
    // The reaction is queued before the click, because the click does not return until the modal
    // window has closed. Closing with mrCancel proves that the button opens the right editor and
    // leaves the model as it is.
    Script.ExpectModal(QStringLiteral("frmnpqRename")).Do([](TModalWindow& M) { TLiveWindow(M).Close(mrCancel); });
    Form->cmdRenameTable->Click();
    Script.ExpectModal(QStringLiteral("frmnpqField")).Do([](TModalWindow& M) { TLiveWindow(M).Close(mrCancel); });
    Form->cmdRenameFields->Click();
    Message(QStringLiteral("Apagar a tabela [%1] ?").arg(W->Caption()), "button0");
    Form->cmdRemoveTable->Click();
    // Removing a table marks it and keeps its place, which is why index 2 can still be read here.
    // Code that walks the tables must look at IsDeleted.
    EXPECT_TRUE(Working.Tables(2)->IsDeleted);
    rtl::Application().ProcessMessages();

    // The join commands work on the selected join line. It is selected through the model here,
    // since no line is clicked on the canvas.
    Working.Joins(0)->Fields(0)->IsSelected = true;
    Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([](TModalWindow& M) { TLiveWindow(M).Close(mrCancel); });
    Form->cmdEditJoin->Click();
    Message(QStringLiteral("Remover a junção selecionada?"), "button0");
    Form->cmdRemoveJoin->Click();
    // Either mark counts as removed: the whole join, or its single field pair.
    EXPECT_TRUE(Working.Joins(0)->IsDeleted || Working.Joins(0)->Fields(0)->IsDeleted);
    Form->Hide();
    rtl::Application().ProcessMessages();
}

TEST_F(DataModelForm, NewClearsAnUnchangedModelAtOnceAndAsksTheSecondTime) {
    Fill();
    Form->fFileName = QStringLiteral("antigo.ndm");
    // No message is scripted, so a question here would fail the test. The old file name must go as
    // well, or a later save would overwrite antigo.ndm.
    EXPECT_TRUE(Form->FileNew(true, true));
    EXPECT_EQ(S(Describe(Working)), "");
    EXPECT_EQ(Working.TableCount(), 0);
    EXPECT_EQ(Working.JoinCount(), 0);
    EXPECT_EQ(S(Windows(Joins)), "");
    // An emptied model counts as changed, and that is why a second New, or an Open, asks about
    // saving first.
    EXPECT_TRUE(Joins->IsChanged);
    EXPECT_EQ(S(Form->fFileName), "");

    // Changed now: Cancel keeps it all and answers False; No clears without saving.
    Working.AddTable(QStringLiteral("BASE"), QStringLiteral("PEDIDO"));
    Joins->LoadSchema();
    Joins->IsChanged = true;
    // With fFileName empty the question says "Sem Título" instead of a path.
    Message(QStringLiteral("Salvar mudanças para:Sem Título"), "button2");
    Form->cmdNew->Click();
    EXPECT_EQ(Working.TableCount(), 1);
    EXPECT_EQ(S(Windows(Joins)), S(Working.Tables(0)->TableAlias()));
    EXPECT_TRUE(Joins->IsChanged);
    Message(QStringLiteral("Salvar mudanças para:Sem Título"), "button1");
    EXPECT_TRUE(Form->FileNew(true, false));
    EXPECT_EQ(Working.TableCount(), 0);
    EXPECT_TRUE(Script.Requests.empty());
}

TEST_F(DataModelForm, SaveAsksForAFileOnlyWhenChangedAndTheFileOpensAsItWasSaved) {
    Fill();
    // Saving an unchanged canvas succeeds at once, with or without the confirming flag. True
    // therefore means that nothing is left to save, not that a file was written.
    EXPECT_TRUE(Form->FileSave(false, false));
    EXPECT_TRUE(Form->FileSave(false, true));
    EXPECT_TRUE(Script.Requests.empty());

    Joins->IsChanged = true;
    const QString File = Dir.filePath(QStringLiteral("Novo.ndm"));
    // The answer has no extension on purpose: "Novo" has to come back as "Novo.ndm" in fFileName
    // and on disk.
    Script.ExpectSaveFile(QStringLiteral("Salvar Como")).Answer(Dir.filePath(QStringLiteral("Novo")));
    Form->cmdSave->Click();
    ASSERT_EQ(Script.Requests.size(), 1u);
    // A reference into the vector. Read it only before the next file dialog, because the push_back
    // for that request may move the elements.
    const TFileRequest& R = Script.Requests[0];
    EXPECT_TRUE(R.Save);
    EXPECT_EQ(S(R.Title), "Salvar Como");
    EXPECT_EQ(S(R.Filter), "N Data Model(*.ndm)|*.ndm|Todos(*.*)|*.*");
    EXPECT_EQ(S(R.DefaultExt), "ndm");
    EXPECT_EQ(S(R.InitialDir), S(Dir.path()));
    EXPECT_EQ(S(Form->fFileName), S(File));
    EXPECT_FALSE(Joins->IsChanged);
    QFile Saved(File);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    // The four-byte signature of a binary component stream, which shows that the model was not
    // written in the text form.
    EXPECT_TRUE(Saved.read(4) == "TPF0");
    Saved.close();

    const QString Before = Describe(Working);
    ASSERT_TRUE(Form->FileNew(false, true));
    // Set after the file was written, so the opened file could bring back another value. The check
    // after FileOpen shows that the window keeps the setting of the working model.
    Working.AutoJoin = false;
    // New left the canvas marked as changed, so Open asks first. The answer No leads on to the
    // file dialog.
    Message(QStringLiteral("Salvar mudanças para:Sem Título"), "button1");
    Script.ExpectOpenFile().Answer(File);
    EXPECT_TRUE(Form->FileOpen());
    EXPECT_EQ(S(Describe(Working)), S(Before));
    EXPECT_EQ(S(Windows(Joins)), S(Cliente + u'|' + Pedido));
    EXPECT_FALSE(Joins->IsChanged);
    EXPECT_EQ(S(Form->fFileName), S(File));
    EXPECT_FALSE(Working.AutoJoin);  // the model's own settings stay
    EXPECT_EQ(S(Working.ModelName), "Vendas");
    ASSERT_EQ(Script.Requests.size(), 2u);
    EXPECT_FALSE(Script.Requests[1].Save);
    EXPECT_EQ(S(Script.Requests[1].Title), "");
    EXPECT_EQ(S(Script.Requests[1].Filter), "N Data Model(*.ndm)|*.ndm|Todos(*.*)|*.*");
    EXPECT_EQ(S(Script.Requests[1].InitialDir), S(Dir.path()));
}

TEST_F(DataModelForm, TheHostsSaveEventTakesTheModelWithoutAFileDialog) {
    Fill();
    std::vector<std::pair<TObject*, bool>> Calls;
    // Once this event is assigned, saving goes to the host instead of a file. The flag tells Save
    // As from Save, and the recorded calls show both values.
    Working.OnSaveDialog = [&](TObject* Sender, bool SaveAs) { Calls.emplace_back(Sender, SaveAs); };
    Joins->IsChanged = true;
    Form->popSaveAs->Click();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].first, Joins);
    EXPECT_TRUE(Calls[0].second);
    EXPECT_EQ(S(Describe(Model)), S(Describe(Working)));
    EXPECT_FALSE(Joins->IsChanged);

    // Save of a changed model, confirming: Cancel and No copy nothing, Yes copies and names it.
    Working.ModelName = QStringLiteral("Compras");
    // The mark makes Working differ from Model, as the new name does, so a copy made after Cancel
    // or No would be noticed.
    Working.Tables(1)->IsDeleted = true;
    Joins->IsChanged = true;
    Message(QStringLiteral("Salvar mudanças?"), "button2");
    EXPECT_FALSE(Form->FileSave(false, true));
    Message(QStringLiteral("Salvar mudanças?"), "button1");
    // No also answers True: the caller may go on, although nothing was copied and the canvas stays
    // changed. Only Cancel gives False.
    EXPECT_TRUE(Form->FileSave(false, true));
    EXPECT_EQ(Calls.size(), 1u);
    EXPECT_EQ(S(Model.ModelName), "Vendas");
    EXPECT_TRUE(Joins->IsChanged);
    Message(QStringLiteral("Salvar mudanças?"), "button0");
    EXPECT_TRUE(Form->FileSave(false, true));
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_FALSE(Calls[1].second);
    EXPECT_EQ(S(Model.ModelName), "Compras");
    EXPECT_EQ(S(Describe(Model)), S(Describe(Working)));
    EXPECT_FALSE(Joins->IsChanged);
    EXPECT_TRUE(Script.Requests.empty());
}

TEST_F(DataModelForm, OpenAsksToSaveFirstAndTheTablesGoOnlyAfterYesOrNo) {
    Fill();
    const QString File = SavedFile();
    // The file on disk still holds both tables while the canvas now shows PEDIDO alone, so the
    // window list tells whether the file has been loaded again.
    Working.Tables(0)->IsDeleted = true;
    Joins->SetSchema(&Working);
    Joins->IsChanged = true;
    const QString Changed = Describe(Working);

    Message(QStringLiteral("Salvar mudanças para:") + File, "button2");
    EXPECT_FALSE(Form->FileOpen());
    EXPECT_EQ(S(Describe(Working)), S(Changed));
    EXPECT_EQ(S(Windows(Joins)), S(Pedido));
    Message(QStringLiteral("Salvar mudanças para:") + File, "button1");
    // Answering No does not discard anything yet. When the file dialog is cancelled afterwards,
    // the unsaved changes must still be there.
    Script.ExpectOpenFile().Cancel();
    EXPECT_FALSE(Form->FileOpen());
    EXPECT_EQ(S(Describe(Working)), S(Changed));

    Message(QStringLiteral("Salvar mudanças para:") + File, "button1");
    Script.ExpectOpenFile().Answer(File);
    Form->cmdOpen->Click();
    EXPECT_EQ(S(Windows(Joins)), S(Cliente + u'|' + Pedido));
    EXPECT_FALSE(Joins->IsChanged);

    // The host's open event loads the component's model; the working model copies it.
    Model.AddTable(QStringLiteral("BASE"), QStringLiteral("PEDIDO"));
    int Opened = 0;
    // With this event assigned, Open shows no file dialog. Model already holds one PEDIDO table,
    // and the canvas must end with that single window.
    Working.OnOpenDialog = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Joins);
        ++Opened;
    };
    Form->popOpen->Click();
    EXPECT_EQ(Opened, 1);
    EXPECT_EQ(S(Describe(Working)), S(Describe(Model)));
    EXPECT_EQ(S(Windows(Joins)), S(Model.Tables(0)->TableAlias()));
    EXPECT_FALSE(Joins->IsChanged);
    // Painting must be on again after the canvas has been rebuilt; a widget left with updates off
    // would no longer repaint.
    EXPECT_TRUE(Joins->Widget()->updatesEnabled());
}

TEST_F(DataModelForm, AFileThatIsNotAModelLeavesModelCanvasAndFileNameAsTheyWere) {
    Fill();
    const QString Good = SavedFile();
    QFile In(Good);
    ASSERT_TRUE(In.open(QIODevice::ReadOnly));
    const QByteArray Bytes = In.readAll();
    In.close();
    const QString Kept = QStringLiteral("guardado.ndm");
    // Each case breaks the load in a different way: half of a real file, a real file with bytes 20
    // to 31 overwritten at unchanged length, plain text, no content at all, and a well-formed text
    // object of another class.
    const struct {
        const char* Name;
        QByteArray Content;
    } Cases[] = {{"truncado.ndm", Bytes.left(Bytes.size() / 2)},
                 {"danificado.ndm", QByteArray(Bytes).replace(20, 12, QByteArray(12, '\xff'))},
                 {"texto.ndm", "isto nao e um modelo"},
                 {"vazio.ndm", ""},
                 {"relatorio.ndm", "object Relatorio: TnrwReport\nend\n"}};
    const QString Before = Describe(Working);
    for (const auto& C : Cases) {
        const QString File = Dir.filePath(QString::fromLatin1(C.Name));
        QFile Out(File);
        ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
        Out.write(C.Content);
        Out.close();
        // Both values are reset for each case, so a failure in one file cannot hide or cause a
        // failure in the next.
        Form->fFileName = Kept;
        Joins->IsChanged = false;
        Script.ExpectOpenFile().Answer(File);
        ExpectError();
        EXPECT_FALSE(Form->FileOpen()) << C.Name;
        EXPECT_EQ(S(Describe(Working)), S(Before)) << C.Name;
        EXPECT_EQ(S(Windows(Joins)), S(Cliente + u'|' + Pedido)) << C.Name;
        EXPECT_EQ(S(Form->fFileName), S(Kept)) << C.Name;
        EXPECT_FALSE(Joins->IsChanged) << C.Name;
        EXPECT_TRUE(Joins->Widget()->updatesEnabled()) << C.Name;
    }
    // A missing file is reported by the model too.
    Script.ExpectOpenFile().Answer(Dir.filePath(QStringLiteral("nao-existe.ndm")));
    ExpectError();
    EXPECT_FALSE(Form->FileOpen());
    EXPECT_EQ(S(Describe(Working)), S(Before));
    // Five broken files and one missing file, one error window each.
    ASSERT_EQ(Errors.size(), 6);
    EXPECT_EQ(S(Errors.last()), S(QStringLiteral("Erro: O arquivo %1 não existe").arg(Dir.filePath("nao-existe.ndm"))));
}

TEST_F(DataModelForm, AFolderThatCannotBeWrittenShowsTheErrorAndKeepsTheCanvasChanged) {
    Fill();
    // A plain file stands where the path needs a folder, so creating "arquivo/Modelo.ndm" fails
    // whatever rights the user has.
    QFile Plain(Dir.filePath(QStringLiteral("arquivo")));
    ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    const QString Unwritable = Dir.filePath(QStringLiteral("arquivo/Modelo.ndm"));
    Joins->IsChanged = true;
    Script.ExpectSaveFile(QStringLiteral("Salvar Como")).Answer(Unwritable);
    ExpectError();
    EXPECT_FALSE(Form->FileSave(true, false));
    EXPECT_TRUE(Joins->IsChanged);
    // The name chosen in the dialog is taken over only after a successful write. A failed Save As
    // leaves the document untitled.
    EXPECT_EQ(S(Form->fFileName), "");
    // With the name already set, the plain save goes straight to the write, so the error is
    // expected without a file dialog before it.
    Form->fFileName = Unwritable;
    ExpectError();
    EXPECT_FALSE(Form->FileSave(false, false));
    EXPECT_TRUE(Joins->IsChanged);
    ASSERT_EQ(Errors.size(), 2);
    EXPECT_FALSE(Errors[0].isEmpty());
    EXPECT_FALSE(QFile::exists(Unwritable));
}

TEST_F(DataModelForm, ClosingInFileModeSavesAndClosesWithOk) {
    Fill();
    const QString File = SavedFile();
    Form->Show();
    Joins->SetAddTableStatus(npqDialogShow);
    ASSERT_NE(Joins->AddTableForm(), nullptr);
    Joins->IsChanged = true;
    Message(QStringLiteral("Salvar mudanças para:") + File, "button0");
    Form->Close();
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Form->ModalResult(), mrOk);
    EXPECT_FALSE(Joins->IsChanged);
    // Closing the window also closes its modeless Add Table window, which was opened above for
    // this check.
    EXPECT_EQ(Joins->AddTableStatus(), npqDialogClose);
    rtl::Application().ProcessMessages();
}

TEST_F(DataModelForm, ClosingInFormModeAsksWhetherToKeepTheChanges) {
    Form->fSaveMethod = npqSaveForm;
    // The canvas is unchanged here, so just one question comes. Yes closes with mrOk, No closes
    // with mrCancel, and Cancel keeps the window open with no result.
    const struct {
        const char* Button;
        bool Visible;
        TModalResult Result;
    } Cases[] = {{"button0", false, mrOk}, {"button1", false, mrCancel}, {"button2", true, mrNone}};
    for (const auto& C : Cases) {
        // The result of the previous round would otherwise still be set, and the mrNone expected
        // after Cancel would prove nothing.
        Form->SetModalResult(mrNone);
        Form->Show();
        Message(QStringLiteral("Salvar mudanças para o Modelo de Dados atual?"), C.Button);
        Form->Close();
        EXPECT_EQ(Form->Visible(), C.Visible) << C.Button;
        EXPECT_EQ(Form->ModalResult(), C.Result) << C.Button;
        Form->Hide();
    }
    // After a cancelled save question the second question still comes and the window stays.
    Working.OnSaveDialog = [](TObject*, bool) {};
    for (const char* Button : {"button0", "button1", "button2"}) {
        Form->SetModalResult(mrNone);
        Form->Show();
        Joins->IsChanged = true;
        // Two questions in a fixed order: first whether to save, then whether to keep the changes.
        // Cancelling the first decides the outcome, so the second cannot close the window
        // whichever button it gets.
        Message(QStringLiteral("Salvar mudanças?"), "button2");
        Message(QStringLiteral("Salvar mudanças para o Modelo de Dados atual?"), Button);
        Form->Close();
        EXPECT_TRUE(Form->Visible()) << Button;
        EXPECT_EQ(Form->ModalResult(), mrNone) << Button;
        Form->Hide();
    }
}

TEST_F(DataModelForm, ShownModallyAnAnswerAfterACancelledSaveDoesNotCloseTheWindow) {
    Fill();
    Form->fSaveMethod = npqSaveForm;
    // Writes a name that the copy made after the event must overwrite. If the window copied before
    // calling the event, Model would end up as "salvo".
    Working.OnSaveDialog = [this](TObject*, bool) { Model.ModelName = QStringLiteral("salvo"); };
    Joins->IsChanged = true;
    Script.ExpectModal(QStringLiteral("frmnpqDataModel")).Do([this](TModalWindow& W) {
        TLiveWindow(W).Close(mrOk);
        // The first close used up the first two messages below, and the cancelled save cleared the
        // result. The same handler then closes again and uses the other two.
        EXPECT_EQ(W.ModalResult(), mrNone);
        EXPECT_TRUE(Form->Modal());
        EXPECT_TRUE(Joins->IsChanged);
        TLiveWindow(W).Close(mrOk);
    });
    // All four answers are queued before ShowModal, because the calls that need them run inside
    // it.
    Message(QStringLiteral("Salvar mudanças?"), "button2");
    Message(QStringLiteral("Salvar mudanças para o Modelo de Dados atual?"), "button0");
    Message(QStringLiteral("Salvar mudanças?"), "button0");
    Message(QStringLiteral("Salvar mudanças para o Modelo de Dados atual?"), "button0");
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_EQ(S(Model.ModelName), "Vendas");  // the working model's name, copied after the event
    EXPECT_EQ(S(Describe(Model)), S(Describe(Working)));
}

TEST_F(DataModelForm, MinimisingClosesAShownAddTableWindow) {
    Form->Show();
    Joins->SetAddTableStatus(npqDialogShow);
    ASSERT_EQ(Joins->AddTableStatus(), npqDialogShow);
    Form->SetWindowState(wsMinimized);
    // The reaction to minimising may arrive as a queued event, so the queue is run before the
    // status is read.
    rtl::Application().ProcessMessages();
    EXPECT_EQ(Joins->AddTableStatus(), npqDialogClose);
    Form->SetWindowState(wsNormal);
    Form->Hide();
    rtl::Application().ProcessMessages();
}

TEST_F(DataModelForm, PrintPutsTheWindowOnOnePageWithAWhiteCanvas) {
    Fill();
    const QString Pdf = Dir.filePath(QStringLiteral("janela.pdf"));
    TPrinterInfo Info;
    Info.Name = QStringLiteral("Gráfica");
    Info.Port = QStringLiteral("FILE:");
    Info.FileName = Pdf;
    Info.Default = true;
    // Printer, screen and the later rendering all use 96 dots per inch, so one window pixel
    // becomes one pixel of the page image and window coordinates can be used directly.
    Info.XDpi = Info.YDpi = 96;
    rtl::SetPrinterSource([Info] { return QList<TPrinterInfo>{Info}; });
    // Restores the printers when the test leaves by any way, including an ASSERT that returns
    // early.
    struct TReset {
        ~TReset() { rtl::ResetPrinters(); }
    } Reset;
    rtl::Screen().SetPixelsPerInch(96);
    Form->Show();
    rtl::Application().ProcessMessages();
    Form->popPrint->Click();
    // Printing switches the canvas to white for the page only. The colour must be back when the
    // command returns.
    EXPECT_EQ(Joins->JoinsCanvas()->Brush()->Color(), clSilver);
    ASSERT_TRUE(QFile::exists(Pdf));
    EXPECT_TRUE(Tool("pdfinfo", {Pdf}).contains(QRegularExpression("Pages:\\s+1\\n")));
    QTemporaryDir Out;
    // With -singlefile the program adds no page number, so the picture is named p.png.
    Tool("pdftoppm", {"-png", "-r", "96", "-singlefile", Pdf, Out.filePath("p")});
    const QImage Page(Out.filePath("p.png"));
    ASSERT_FALSE(Page.isNull());
    int Dark = 0;
    // The area is the tool bar: 33 pixels high, and 250 wide to reach the end of the last
    // left-hand button at 224 + 25 = 249.
    for (int Y = 0; Y < 33; ++Y) {
        for (int X = 0; X < 250; ++X) Dark += qGray(Page.pixel(X, Y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(Dark, 50);  // the tool bar's pictures
    // Beside and below the two table windows the canvas is white, not silver.
    for (const TPoint P : {TPoint{450, 100}, TPoint{600, 380}, TPoint{100, 300}}) {
        // The mask drops the alpha byte, so only red, green and blue are compared.
        EXPECT_EQ(Page.pixel(P.X, P.Y) & 0xffffff, 0xffffffu) << P.X << "," << P.Y;
    }
    // Without a printer the refusal reaches the caller and the canvas is silver again.
    rtl::SetPrinterSource([] { return QList<TPrinterInfo>{}; });
    // The colour has to be restored on this path too, although the exception leaves PrintModel
    // early.
    EXPECT_THROW(Form->PrintModel(), EPrinter);
    EXPECT_EQ(Joins->JoinsCanvas()->Brush()->Color(), clSilver);
    Form->Hide();
}

TEST_F(DataModelForm, HelpButtonAndF1OpenQueryHelpTopic5) {
    testutil::THelpRecorder Help;
    Form->cmdHelp->Click();
    Form->Show();
    rtl::Application().ProcessMessages();
    Form->SetFocus();
    // The key goes to the focused window, hence the SetFocus before it. The expected text holds
    // the same topic twice: once from the button and once from F1.
    TLiveWindow(*Form).PressKey(VK_F1);
    EXPECT_EQ(S(Help.Opened.join(u'|')), "npqUSER.HLP?contexto=5|npqUSER.HLP?contexto=5");
    Form->Hide();
}

}  // namespace
