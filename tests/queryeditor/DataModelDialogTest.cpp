// The data-model dialog component over a TnpqDBXDataModel on embedded Firebird (CLIENTES and
// PEDIDOS) and over models in memory: the window shown modally by the script on a working copy,
// what comes back on OK, on Cancel and for a read-only model, errors while the window runs, and
// the reference to the model emptied when the model goes.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/Stream.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqDataModelDialog.h"
#include "queryeditor/npqDataModelForm.h"
#include "queryeditor/npqFrmAddTable.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqTableForm.h"
#include "queryeditor/npq_DBX.h"
#include "tests/query/SchemaFixture.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"

// A model class nobody registered.
class TUnlistedModel : public TnpqModel {
    TARNEX_CLASS(TUnlistedModel, TnpqModel)
public:
    explicit TUnlistedModel(TComponent* AOwner = nullptr) : TnpqModel(AOwner) {}
};

// Gives the type its class information, with no properties of its own. That does not make the
// class known by name, so a dialog that has to create a copy of it fails.
TARNEX_IMPLEMENT_CLASS(TUnlistedModel) {}

namespace {

using qetest::Describe;
using qetest::FieldAlias;
using qetest::Windows;

// The scripted answers; a window given to RaiseIn runs that action outside the script, so what it
// raises leaves ShowModal as a handler's error would.
class TDialogScript : public TScriptedInteraction {
public:
    // Good for one window: DoShowModal empties it before the action runs.
    std::function<void(TModalWindow&)> RaiseIn;

protected:
    // Without a pending action the window goes to the script as usual. Otherwise the action runs
    // here between BeginModal and EndModal, and what it throws passes straight through to the
    // caller of ShowModal.
    TModalResult DoShowModal(TModalWindow& Window) override {
        if (!RaiseIn) {
            return TScriptedInteraction::DoShowModal(Window);
        }
        const auto Action = std::move(RaiseIn);
        // A moved-from std::function has no defined content, so it is emptied explicitly; a window
        // opened by the action itself then falls to the script.
        RaiseIn = nullptr;
        Window.BeginModal();
        // The destructor ends the modal state during stack unwinding too, so a throwing action
        // does not leave the window modal.
        struct TEnd {
            TModalWindow& W;
            ~TEnd() { W.EndModal(); }
        } End{Window};
        Action(Window);
        // Reached when the action returns without throwing.
        return mrCancel;
    }
};

// The model's component text.
QByteArray ComponentText(TnpqModel& Model) {
    // Comparing this text from before and after a run reveals a change to anything the model
    // stores, not just to the parts a test names.
    TBytesStream Text;
    Model.SaveToStreamText(Text);
    return Text.Bytes();
}

// Sets up a database with two tables, a model that knows just PEDIDOS, and a dialog on that model.
// A test queues what the window will do with RunWindow or RaiseIn and then calls Execute, which
// shows the window on a copy of the model.
class DataModelDialog : public ::testing::Test {
protected:
    void SetUp() override {
        Banco = std::make_unique<tresbancos::TBancoTeste>(tresbancos::TBanco::Firebird, QStringLiteral("dmd"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar({
            QStringLiteral("create table CLIENTES (CODCLI integer, NOME %1, FONE %2)").arg(Banco->Texto(30), Banco->Texto(15)),
            QStringLiteral("create table PEDIDOS (NUMERO integer, CODCLI integer, VALOR integer)"),
        });
        qetest::OpenBase(Host, *Banco);
        // Host owns both the model and the dialog, so TearDown frees them with DestroyComponents
        // and tests need not delete them.
        Model = new TnpqDBXDataModel(&Host);
        Model->ModelName = QStringLiteral("Vendas");
        // Kept as the key by which a test later finds the window of PEDIDOS on the canvas.
        Pedidos = Model->Tables(Model->AddTable(QStringLiteral("BASE"), QStringLiteral("PEDIDOS")))->TableAlias();
        Dialog = new TnpqDataModelDialog(&Host);
        Dialog->SetName(QStringLiteral("dlgModelo"));
        Dialog->SetDataModel(Model);
    }
    void TearDown() override {
        // The guard goes first so that the script is no longer in use when it is verified; an
        // empty result means that nothing expected was left over. The components are freed before
        // the database they work on.
        Guarda.reset();
        EXPECT_EQ(Script.Verify().toStdString(), "");
        nDMConexao_U::nDMConexao = nullptr;
        Host.DestroyComponents();
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }
    // The window shown next runs Action and then closes; the questions of its closing are
    // answered in turn ("salvar": the save question of a changed canvas; "atual": in form mode
    // whether to keep the changes, Yes giving OK and No Cancel).
    void RunWindow(std::function<void(TfrmnpqDataModel&)> Action,
                   std::initializer_list<std::pair<const char*, const char*>> Answers = {}) {
        // This only queues the step, so it has to be called before Execute. Action is captured by
        // value because it runs after RunWindow has returned.
        Script.ExpectModal(QStringLiteral("frmnpqDataModel")).Do([this, Action](TModalWindow& W) {
            auto* Form = dynamic_cast<TfrmnpqDataModel*>(&W);
            ASSERT_NE(Form, nullptr);
            if (Action) Action(*Form);
            TLiveWindow(W).Close(mrOk);
        });
        // Questions are expected in the order given. A changed canvas in form mode asks "salvar"
        // first and "atual" second, so the answers must be listed that way round.
        for (const auto& [Question, Button] : Answers) {
            const QString Text = QString::fromLatin1(Question) == QLatin1String("atual")
                                     ? QStringLiteral("Salvar mudanças para o Modelo de Dados atual?")
                                     : QStringLiteral("Salvar mudanças para:Sem Título");
            testutil::ExpectMessage(Script, Text, QString::fromLatin1(Button));
        }
    }
    // Adds CLIENTES from the connection in the window's add-table window and moves PEDIDOS.
    void AddClientes(TfrmnpqDataModel& Form) {
        TnpqJoinsEditor* Joins = Form.npqJoinsEditor;
        Form.cmdAddTable->Click();
        TfrmnpqAddTable* Add = Joins->AddTableForm();
        ASSERT_NE(Add, nullptr);
        // IndexOf gives -1 for a missing name; the assertion then prints the list the window did
        // offer.
        const Integer Row = Add->lstTables->Items()->IndexOf(QStringLiteral("CLIENTES"));
        ASSERT_GE(Row, 0) << S(Add->lstTables->Items()->Text());
        Add->lstTables->SetItemIndex(Row);
        // Calls the drop handler directly, as if the selected list entry had been released at 300,
        // 40 on the canvas.
        Joins->DragDropEvent(Joins, Add->lstTables, 300, 40);
        TnpqTableForm* W = Joins->GetTableForm(Pedidos);
        ASSERT_NE(W, nullptr);
        // Only the position changes; 150 and 120 are the values looked for in the model after OK.
        W->SetBounds(150, 120, W->Width(), W->Height());
        rtl::Application().ProcessMessages();
        // Taken while the window is open, because the copy is freed with it. After OK the model
        // must give the same description.
        CopyText = Describe(*Joins->DataModel());
    }

    TDialogScript Script;
    // Held by pointer so that TearDown can end it early, and declared after Script, which it
    // refers to.
    std::unique_ptr<rtl::TInteractionGuard> Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TForm Host{nullptr};
    TnpqDBXDataModel* Model = nullptr;
    TnpqDataModelDialog* Dialog = nullptr;
    QString Pedidos;
    QString CopyText;
};

TEST_F(DataModelDialog, StartsEmptyAndWithoutAModelRaisesBeforeAnything) {
    TnpqDataModelDialog Fresh(nullptr);
    EXPECT_FALSE(Fresh.IsChanged());
    EXPECT_EQ(Fresh.DataModel(), nullptr);
    EXPECT_FALSE(Fresh.ReadOnly());
    EXPECT_EQ(Fresh.SaveMethod(), npqSaveFile);
    EXPECT_EQ(Fresh.Form(), nullptr);

    Dialog->SetDataModel(nullptr);
    int Events = 0;
    Dialog->OnBeforeExecute = [&](TObject*) { ++Events; };
    Dialog->OnAfterExecute = [&](TObject*) { ++Events; };
    // The missing model is found before OnBeforeExecute is called, hence no events and no
    // components left in the dialog.
    EXPECT_EQ(ErrorOf([this] { Dialog->Execute(); }), "Erro: A propriedade de DataModel de dlgModelo não foi atribuída");
    EXPECT_EQ(Events, 0);
    EXPECT_EQ(Dialog->ComponentCount(), 0);
}

TEST_F(DataModelDialog, TheWindowGetsACopyOfTheModelsClassBetweenTheEvents) {
    // Kept in variables so that the handlers found on the copy can be compared with the ones given
    // to the model.
    const TNotifyEvent Open = [](TObject*) {};
    const TnpqSaveDialogEvent Save = [](TObject*, bool) {};
    Model->OnOpenDialog = Open;
    Model->OnSaveDialog = Save;
    // Deliberately the opposite of the model's flag: Execute replaces it, and inside the window
    // the dialog reports false.
    Dialog->SetReadOnly(true);
    Dialog->SetSaveMethod(npqSaveForm);
    QStringList Order;
    Dialog->OnBeforeExecute = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Dialog);
        // The window does not exist yet at this point, and in the event after the run it is
        // already gone.
        EXPECT_EQ(Dialog->Form(), nullptr);
        Order << QStringLiteral("before");
    };
    Dialog->OnAfterExecute = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Dialog);
        EXPECT_EQ(Dialog->Form(), nullptr);
        EXPECT_EQ(Dialog->ComponentCount(), 0);  // window and copy gone
        Order << QStringLiteral("after");
    };
    RunWindow(
        [&](TfrmnpqDataModel& Form) {
            Order << QStringLiteral("window");
            EXPECT_EQ(Dialog->Form(), &Form);
            EXPECT_EQ(Form.Owner(), Dialog);
            EXPECT_FALSE(Dialog->ReadOnly());  // the model's own flag
            EXPECT_EQ(Form.fSaveMethod, npqSaveForm);
            EXPECT_TRUE(Form.fFileName.isEmpty());
            TnpqModel* Copy = Form.npqJoinsEditor->DataModel();
            ASSERT_NE(Copy, nullptr);
            EXPECT_NE(Copy, Model);
            // The editor works on the copy throughout, while ComponentModel still names the
            // original that receives the result on OK.
            EXPECT_EQ(Form.npqJoinsEditor->Schema(), Copy);
            EXPECT_EQ(Copy->Owner(), Dialog);
            EXPECT_NE(dynamic_cast<TnpqDBXDataModel*>(Copy), nullptr);
            EXPECT_EQ(S(Copy->ModelName), "Vendas");
            EXPECT_TRUE(Copy->OnOpenDialog == Open);
            EXPECT_TRUE(Copy->OnSaveDialog == Save);
            EXPECT_EQ(S(Describe(*Copy)), S(Describe(*Model)));
            EXPECT_EQ(S(Windows(Form.npqJoinsEditor)), S(Pedidos));
            EXPECT_EQ(Form.ComponentModel(), Model);
            EXPECT_EQ(S(Form.Caption()), "Modelo de Dados");
            EXPECT_TRUE(Form.panToolbar->Visible());
            EXPECT_TRUE(Form.npqJoinsEditor->Enabled());
        },
        {{"atual", "button1"}});
    // Execute returns true although the question was answered No. Whether the model was changed is
    // told by IsChanged, not by this result.
    EXPECT_TRUE(Dialog->Execute());
    EXPECT_EQ(S(Order.join(u',')), "before,window,after");
}

TEST_F(DataModelDialog, CancelLeavesTheModelByteForByte) {
    const QByteArray Before = ComponentText(*Model);
    Dialog->SetSaveMethod(npqSaveForm);
    // The first No declines saving the changed canvas, the second No is the Cancel that drops the
    // edited copy.
    RunWindow([this](TfrmnpqDataModel& Form) { AddClientes(Form); }, {{"salvar", "button1"}, {"atual", "button1"}});
    EXPECT_TRUE(Dialog->Execute());
    EXPECT_FALSE(Dialog->IsChanged());
    EXPECT_EQ(ComponentText(*Model), Before);
    EXPECT_EQ(Dialog->ComponentCount(), 0);
}

TEST_F(DataModelDialog, OkTakesBackTheNewTableAndTheMovedWindow) {
    Dialog->SetSaveMethod(npqSaveForm);
    // These two settings differ from plain editing content: they are given to the model here to
    // show that taking back the copy leaves them alone.
    Model->AutoJoin = false;
    Model->DefaultFolder = QStringLiteral("/dados");
    // The same actions as in the Cancel test; the last answer, button0 for Yes, makes the
    // difference.
    RunWindow([this](TfrmnpqDataModel& Form) { AddClientes(Form); }, {{"salvar", "button1"}, {"atual", "button0"}});
    EXPECT_TRUE(Dialog->Execute());
    EXPECT_TRUE(Dialog->IsChanged());
    EXPECT_EQ(S(Describe(*Model)), S(CopyText));
    ASSERT_EQ(Model->TableCount(), 2);
    TnpqTable* Clientes = Model->Tables(1);
    EXPECT_EQ(S(Clientes->TableName()), "CLIENTES");
    // The new table arrives with its three columns, which the loop below finds by name.
    EXPECT_EQ(Clientes->FieldCount(), 3);
    for (const char* Column : {"CODCLI", "NOME", "FONE"}) {
        EXPECT_FALSE(FieldAlias(Clientes, QString::fromLatin1(Column)).isEmpty()) << Column;
    }
    // PEDIDOS keeps index 0 and has the position set in AddClientes.
    EXPECT_EQ(Model->Tables(0)->Left(), 150);
    EXPECT_EQ(Model->Tables(0)->Top(), 120);
    // The model's own settings stay.
    EXPECT_FALSE(Model->AutoJoin);
    EXPECT_EQ(S(Model->DefaultFolder), "/dados");
    EXPECT_EQ(S(Model->ModelName), "Vendas");

    // In file mode closing is OK too (the save question answered No).
    Dialog->SetSaveMethod(npqSaveFile);
    RunWindow(
        [](TfrmnpqDataModel& Form) {
            // CLIENTES is marked directly in the copy, behind the editor's back, so the changed
            // flag is set by hand to bring up the save question.
            Form.npqJoinsEditor->DataModel()->Tables(1)->IsDeleted = true;
            Form.npqJoinsEditor->IsChanged = true;
        },
        {{"salvar", "button1"}});
    EXPECT_TRUE(Dialog->Execute());
    // The mark on the copy turns into a real removal: the model goes from two tables to one.
    EXPECT_EQ(Model->TableCount(), 1);
}

TEST_F(DataModelDialog, AReadOnlyModelIsShownMarkedAndNeverChanges) {
    Model->ReadOnly = true;
    const QByteArray Before = ComponentText(*Model);
    // No answers are queued: closing a read-only window asks nothing.
    RunWindow([this](TfrmnpqDataModel& Form) {
        EXPECT_TRUE(Dialog->ReadOnly());
        EXPECT_EQ(S(Form.Caption()), "Modelo de Dados (Somente leitura)");
        EXPECT_FALSE(Form.panToolbar->Visible());
        EXPECT_FALSE(Form.npqJoinsEditor->Enabled());
        // Moves a table in the copy even though the editor is disabled, to show that the result is
        // not taken back from a read-only model.
        Form.npqJoinsEditor->DataModel()->Tables(0)->SetLeft(400);
    });
    EXPECT_TRUE(Dialog->Execute());
    EXPECT_FALSE(Dialog->IsChanged());
    EXPECT_EQ(ComponentText(*Model), Before);
}

TEST_F(DataModelDialog, AnErrorInsideTheWindowFreesWindowAndCopyAndReachesTheCaller) {
    const QByteArray Before = ComponentText(*Model);
    int After = 0;
    Dialog->OnAfterExecute = [&](TObject*) { ++After; };
    // The host's open event fails while the user opens a model.
    Model->OnOpenDialog = [](TObject*) { throw EnpqError(QStringLiteral("Erro: abrir falhou")); };
    // RunWindow would not do here, since the error has to leave ShowModal the way one from a real
    // handler would.
    Script.RaiseIn = [](TModalWindow& W) {
        auto* Form = dynamic_cast<TfrmnpqDataModel*>(&W);
        ASSERT_NE(Form, nullptr);
        // Changes the copy before the failure, so the comparison at the end can show that nothing
        // of it reached the model.
        Form->npqJoinsEditor->DataModel()->Tables(0)->IsDeleted = true;
        Form->cmdOpen->Click();
    };
    EXPECT_EQ(ErrorOf([this] { Dialog->Execute(); }), "Erro: abrir falhou");
    // OnAfterExecute is skipped when the window ends in an error, but window and copy are freed
    // all the same.
    EXPECT_EQ(After, 0);
    EXPECT_EQ(Dialog->Form(), nullptr);
    EXPECT_EQ(Dialog->ComponentCount(), 0);
    EXPECT_FALSE(Dialog->IsChanged());
    EXPECT_EQ(ComponentText(*Model), Before);
}

TEST_F(DataModelDialog, TheFileNameIsNotUsedAndAnUnlistedClassFailsBeforeTheWindow) {
    QTemporaryDir Dir;
    TnpqModel Other;
    // The file holds a table called OUTRA; if Execute loaded it, the canvas would show that window
    // instead of the one for PEDIDOS.
    Other.CreateTable(QStringLiteral("BASE"), QStringLiteral("OUTRA"), QString());
    const QString File = Dir.filePath(QStringLiteral("Outro.ndm"));
    ASSERT_TRUE(Other.SaveToFile(File));
    RunWindow([this](TfrmnpqDataModel& Form) {
        EXPECT_TRUE(Form.fFileName.isEmpty());
        EXPECT_EQ(S(Windows(Form.npqJoinsEditor)), S(Pedidos));
    });
    EXPECT_TRUE(Dialog->Execute(File));

    TUnlistedModel Unlisted;
    Dialog->SetDataModel(&Unlisted);
    // Caught by type, since the class of the error matters here as well as its text. No window is
    // scripted because the copy cannot be created.
    try {
        Dialog->Execute();
        ADD_FAILURE() << "no error";
    } catch (const EClassNotFound& E) {
        EXPECT_EQ(S(E.Message()), "Classe TUnlistedModel não encontrada");
    }
    EXPECT_EQ(Dialog->ComponentCount(), 0);
    // Unlisted dies at the end of this test while the dialog lives on until TearDown, so the
    // reference is dropped first.
    Dialog->SetDataModel(nullptr);
}

TEST_F(DataModelDialog, AFreedModelEmptiesTheReferenceWhoeverOwnsIt) {
    // Owned by the dialog's owner.
    delete Model;
    // The fixture's own pointer is not cleared by the deletion, unlike the dialog's reference
    // checked next.
    Model = nullptr;
    EXPECT_EQ(Dialog->DataModel(), nullptr);
    EXPECT_THROW(Dialog->Execute(), EnpqError);

    // Owned by another form: only the free notification can tell.
    auto Other = std::make_unique<TForm>(nullptr);
    auto* Foreign = new TnpqDBXDataModel(Other.get());
    Dialog->SetDataModel(Foreign);
    // Freeing the form frees the model it owns. The dialog belongs to Host, so the two share no
    // owner that could pass the news on.
    Other.reset();
    EXPECT_EQ(Dialog->DataModel(), nullptr);
    EXPECT_EQ(ErrorOf([this] { Dialog->Execute(); }), "Erro: A propriedade de DataModel de dlgModelo não foi atribuída");
}

}  // namespace
