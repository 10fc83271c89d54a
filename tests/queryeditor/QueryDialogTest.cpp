// The query editor dialog component over a definition on a TnpqDBXDataModel on embedded Firebird
// (CLIENTES), its DataQuery a query dataset on that database: the window shown modally by the
// script on a working copy of the host's definition or of a file, the saves that reach the host,
// the checks and errors before anything is shown, a file that does not load and an error while
// the window runs.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass.h"
#include "queryeditor/npqDataModelForm.h"
#include "queryeditor/npqQueryDialog.h"
#include "queryeditor/npqQueryDialogForm.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"
#include "tests/query/SchemaFixture.h"
#include "tests/queryeditor/ServerDataSet.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/queryeditor/VendasDefinition.h"
#include "tests/support/TresBancos.h"

namespace {

// The value aliases of a definition's first selection, "|" between.
std::string Columns(TnpqPowerQuery& Definition) {
    // A value flagged IsDeleted still counts in ValueCount, so it is skipped here. A selection
    // with live values Nome and Codigo gives "Nome|Codigo", and one with no live values gives an
    // empty string.
    QStringList Names;
    TnpqQuery* Q = Definition.Queries(0);
    for (Integer I = 0; I < Q->ValueCount(); ++I) {
        if (!Q->Values(I)->IsDeleted) Names << Q->Values(I)->ValueAlias();
    }
    return S(Names.join(u'|'));
}

// Host owns the model, the definition and the dialog, so the raw pointers below are borrowed. A
// test that deletes one of them itself sets its pointer to nullptr at once.
class QueryDialog : public qetest::TEditorFixture {
protected:
    void SetUp() override {
        qetest::TEditorFixture::SetUp();
        Banco = std::make_unique<tresbancos::TBancoTeste>(tresbancos::TBanco::Firebird, QStringLiteral("qdc"));
        // The connection type is process-wide state: it has to match the test database before the
        // model is used, and TearDown resets it for the next fixture.
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar({
            QStringLiteral("create table CLIENTES (CODCLI integer, NOME %1)").arg(Banco->Texto(30)),
            QStringLiteral("insert into CLIENTES values (1, 'Ana')"),
        });
        // The connection is opened after CLIENTES exists, because the model table and the field
        // aliases looked up below come from that table.
        TnSQLConnection* Base = qetest::OpenBase(Host, *Banco);
        Model = new TnpqDBXDataModel(&Host);
        Model->SetName(QStringLiteral("mdlVendas"));
        TnpqTable* C = Model->Tables(Model->AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTES")));
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_NE(C, nullptr);
        // The aliases are taken from the model rather than written out, so the tests do not depend
        // on how AddTable names things.
        Cli = C->TableAlias();
        Codigo = qetest::FieldAlias(C, QStringLiteral("CODCLI"));
        Nome = qetest::FieldAlias(C, QStringLiteral("NOME"));
        Def = new TnpqPowerQuery(&Host);
        Def->SetName(QStringLiteral("pqClientes"));
        Def->SetDataModel(Model);
        Def->SetDataQuery(qetest::NewServerDataSet(Host, Base));
        Def->SetDisplayParams(false);
        TnpqQuery* Q = Def->Queries(0);
        Q->AddTable(Cli, Cli);
        // The host starts with the single column Nome. Tests add or store Codigo, so the text from
        // Columns shows at once which definition is being looked at.
        Q->Values(Q->AddValue(Cli, Nome, QString()))->SetValueAlias(QStringLiteral("Nome"));
        Dialog = new TnpqQueryDialog(&Host);
        Dialog->SetName(QStringLiteral("dlgConsulta"));
        Dialog->SetPowerQuery(Def);
        // No owned component at this moment means that the window has not been created yet when
        // the event fires.
        Dialog->OnBeforeExecute = [this](TObject* Sender) {
            EXPECT_EQ(Sender, Dialog);
            EXPECT_EQ(Dialog->ComponentCount(), 0);
            Order << QStringLiteral("before");
        };
        // Form and the owned components are checked separately: the first is the reference the
        // dialog hands out, the second shows that the window has really left its owner.
        Dialog->OnAfterExecute = [this](TObject* Sender) {
            EXPECT_EQ(Sender, Dialog);
            EXPECT_EQ(Dialog->Form(), nullptr);
            EXPECT_EQ(Dialog->ComponentCount(), 0);  // window gone
            Order << QStringLiteral("after");
        };
    }
    // The teardown goes backwards through SetUp: the components leave while the database is still
    // there, then the global pointer is cleared, the database is dropped and the connection type
    // is reset.
    void TearDown() override {
        Host.DestroyComponents();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
        qetest::TEditorFixture::TearDown();
    }
    // The window shown next runs Action on its builder and closes.
    void RunWindow(std::function<void(TfrmnpqQueryDialog&, TnpqQueryEditor&)> Action) {
        // This merely queues the answer; it runs later, inside Execute. Action is therefore copied
        // into the handler, while anything Action captures by reference must live until Execute
        // returns.
        Script.ExpectModal(QStringLiteral("frmnpqQueryDialog")).Do([this, Action](TModalWindow& W) {
            auto* Form = dynamic_cast<TfrmnpqQueryDialog*>(&W);
            ASSERT_NE(Form, nullptr);
            Order << QStringLiteral("window");
            // RunWindow(nullptr) makes an empty std::function, and calling one throws, hence the
            // test before the call.
            if (Action) Action(*Form, *Form->npqQueryEditor);
            TLiveWindow(W).Close(mrOk);
        });
    }
    // The next message's text into Text, answered with OK.
    void ExpectError(QString* Text) {
        // Without a window name the expectation takes whichever window comes next, so the cast
        // below is what proves it is a message. Text is written during the later call and must
        // still exist then.
        Script.ExpectModal().Do([Text](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Form, nullptr);
            *Text = Form->GetMessage();
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }
    // A column CODCLI added in the builder, the grid reloaded and marked changed.
    void AddCodigo(TnpqQueryEditor& Editor) {
        // A save first puts the grid into the definition. A column added straight to the
        // definition must therefore be loaded into the grid too, and the changed flag is set last
        // so that it stands after the reload.
        TnpqQuery* Q = Editor.PowerQuery()->Queries(0);
        Q->Values(Q->AddValue(Cli, Codigo, QString()))->SetValueAlias(QStringLiteral("Codigo"));
        Editor.LoadQuery();
        Editor.SetIsChanged(true);
    }
    QString Write(const char* Name, const QByteArray& Text) {
        const QString Path = Dir.filePath(QString::fromLatin1(Name));
        QFile F(Path);
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // QString. F closes on return, so the file is complete for the caller.
        EXPECT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Text);
        return Path;
    }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TForm Host{nullptr};
    TnpqDBXDataModel* Model = nullptr;
    TnpqPowerQuery* Def = nullptr;
    TnpqQueryDialog* Dialog = nullptr;
    QString Cli, Codigo, Nome;
    // The handlers and RunWindow append to this list: a full run gives "before window after", and
    // a run stopped while loading a file gives "before".
    QStringList Order;
    QTemporaryDir Dir;
};

// Fresh shows the defaults of a dialog without an owner, and the fixture's Dialog shows the
// errors. Order staying empty proves that both errors come before OnBeforeExecute.
TEST_F(QueryDialog, StartsEmptyAndRaisesBeforeAnythingIsBuilt) {
    TnpqQueryDialog Fresh(nullptr);
    EXPECT_TRUE(Fresh.FileName().isEmpty());
    EXPECT_EQ(Fresh.SaveMethod, npqSaveFile);
    EXPECT_FALSE(Fresh.IsChanged());
    EXPECT_EQ(Fresh.PowerQuery(), nullptr);
    EXPECT_EQ(Fresh.Form(), nullptr);
    // Registered for streaming; the data-model tool reads the save method through the interface.
    EXPECT_EQ(FindClass(QStringLiteral("TnpqQueryDialog")), TnpqQueryDialog::StaticClass());
    Fresh.SaveMethod = npqSaveForm;
    EXPECT_EQ(static_cast<InpqSaveMethodOwner&>(Fresh).EditorSaveMethod(), npqSaveForm);

    // The missing file comes first, even without a definition; the name as given.
    const QString Missing = QStringLiteral("nada.npq");
    // With the definition cleared both errors are possible at once, so the message received shows
    // which check runs first.
    Dialog->SetPowerQuery(nullptr);
    EXPECT_EQ(ErrorOf([&] { Dialog->Execute(Missing); }), "Erro: O arquivo nada.npq não existe");
    EXPECT_EQ(ErrorOf([&] { Dialog->Execute(QString()); }),
              "Erro: A propriedade de PowerQuery de dlgConsulta não foi nomeada");
    // Freeing the host's definition empties the reference.
    Dialog->SetPowerQuery(Def);
    EXPECT_EQ(ErrorOf([&] { Dialog->Execute(Missing); }), "Erro: O arquivo nada.npq não existe");
    // Deleting a component takes it out of its owner, so Host does not free it again in TearDown.
    // The dialog has to drop its own reference as well, which the next checks confirm.
    delete Def;
    Def = nullptr;
    EXPECT_EQ(Dialog->PowerQuery(), nullptr);
    EXPECT_EQ(ErrorOf([&] { Dialog->Execute(QString()); }),
              "Erro: A propriedade de PowerQuery de dlgConsulta não foi nomeada");
    EXPECT_TRUE(Order.isEmpty());
    EXPECT_EQ(Dialog->ComponentCount(), 0);
    EXPECT_FALSE(Dialog->IsChanged());
}

TEST_F(QueryDialog, TheWindowEditsAWorkingCopyBoundToTheHost) {
    // The text is taken before the handlers are assigned and compared after the run, so equality
    // also requires that handlers set in code do not appear in it.
    const QByteArray Before = ComponentText(*Def);
    const TNotifyEvent Event = [](TObject*) {};
    const TnpqSaveDialogEvent SaveEvent = [](TObject*, bool) {};
    Def->OnBeforeParams = Event;
    Def->OnAfterParams = Event;
    Def->OnBeforeQuery = Event;
    Def->OnAfterQuery = Event;
    Def->OnNewDialog = Event;
    Def->OnOpenDialog = Event;
    Def->OnSaveDialog = SaveEvent;
    Dialog->SaveMethod = npqSaveForm;
    RunWindow([&](TfrmnpqQueryDialog& Form, TnpqQueryEditor& Editor) {
        EXPECT_EQ(Dialog->Form(), &Form);
        EXPECT_EQ(Form.Owner(), Dialog);
        TnpqPowerQuery* Work = Editor.PowerQuery();
        ASSERT_NE(Work, nullptr);
        // The builder gets a separate object, while SourceQuery stays the host's definition, the
        // place a form save copies to.
        EXPECT_NE(Work, Def);
        // The copy has no owner, so no component list frees it; releasing it is up to the run
        // itself.
        EXPECT_EQ(Work->Owner(), nullptr);
        EXPECT_EQ(Editor.SourceQuery(), Def);
        EXPECT_EQ(Editor.SaveMethod, npqSaveForm);
        EXPECT_TRUE(Editor.FileName.isEmpty());
        EXPECT_EQ(S(Form.Caption()), "Zozur Ezuzi");
        EXPECT_EQ(Form.srcQuery->DataSet(), Def->DataQuery());
        EXPECT_EQ(Columns(*Work), "Nome");
        EXPECT_EQ(Work->DataModel(), Model);
        EXPECT_EQ(Work->DataQuery(), Def->DataQuery());
        EXPECT_FALSE(Work->DisplayParams());
        for (const TNotifyEvent* E : {&Work->OnBeforeParams, &Work->OnAfterParams, &Work->OnBeforeQuery,
                                      &Work->OnAfterQuery, &Work->OnNewDialog, &Work->OnOpenDialog}) {
            EXPECT_TRUE(*E == Event);
        }
        EXPECT_TRUE(Work->OnSaveDialog == SaveEvent);
        // An edit the window does not save stays in the copy.
        TnpqQuery* Q = Work->Queries(0);
        Q->Values(Q->AddValue(Cli, Codigo, QString()))->SetValueAlias(QStringLiteral("Codigo"));
    });
    EXPECT_TRUE(Dialog->Execute(QString()));
    // The order shows that OnAfterExecute comes once the window has closed.
    EXPECT_EQ(S(Order.join(u' ')), "before window after");
    EXPECT_EQ(ComponentText(*Def), Before);
    // The flag tells that a run went through, not that the host's definition was altered: its text
    // is the same as before, yet the flag is set.
    EXPECT_TRUE(Dialog->IsChanged());
    EXPECT_TRUE(Dialog->FileName().isEmpty());
    EXPECT_EQ(Dialog->Form(), nullptr);
}

TEST_F(QueryDialog, AHostWithoutTheDbxKindGivesNoDataQueryToTheCopy) {
    // Any other kind keeps the working definition's own (none); the preview still shows the host's.
    Model->SetDatabaseType(npqInterBase);
    RunWindow([&](TfrmnpqQueryDialog& Form, TnpqQueryEditor& Editor) {
        EXPECT_EQ(Editor.PowerQuery()->DataModel(), Model);
        // In the test above the model keeps its own kind and the copy receives the host's dataset;
        // here the changed kind alone makes the difference.
        EXPECT_EQ(Editor.PowerQuery()->DataQuery(), nullptr);
        EXPECT_EQ(Form.srcQuery->DataSet(), Def->DataQuery());
    });
    EXPECT_TRUE(Dialog->Execute(QString()));
}

// The same edit is saved in three ways. The file save writes the working copy to disk and leaves
// the host at Nome, while the form save and the host's event both bring "Nome|Codigo" into the
// host's definition.
TEST_F(QueryDialog, SavesReachTheHostOnlyThroughTheFormSave) {
    const QByteArray Before = ComponentText(*Def);
    const QString File = Dir.filePath(QStringLiteral("clientes.npq"));
    const struct {
        const char* Name;
        TnpqSaveMethod Method;
        bool HostEvent;  // the host's OnSaveDialog takes the save
        std::string HostColumns;
        QString FileName;
    } Cases[] = {
        {"file", npqSaveFile, false, "Nome", File},
        {"form", npqSaveForm, false, "Nome|Codigo", QString()},
        {"host event", npqSaveFile, true, "Nome|Codigo", QString()},
    };
    // An untouched copy of the definition, because the form and host event cases write into Def
    // and the next case must start from Nome again.
    TnpqPowerQuery Original;
    Original.SetDataModel(Model);
    Original.Assign(Def);
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Def->Assign(&Original);
        // Guards the restore: a case that began with columns left from the one before could pass
        // for the wrong reason.
        ASSERT_EQ(ComponentText(*Def), Before);
        int HostSaves = 0;
        // Cleared on each pass, so that a handler bound to the previous pass's counter cannot be
        // called.
        Def->OnSaveDialog = nullptr;
        if (C.HostEvent) Def->OnSaveDialog = [&HostSaves](TObject*, bool) { ++HostSaves; };
        Dialog->SaveMethod = C.Method;
        RunWindow([&](TfrmnpqQueryDialog& Form, TnpqQueryEditor& Editor) {
            AddCodigo(Editor);
            // The save dialog opens inside the query window, so its answer is queued from within
            // that window's handler, and just for the case that asks for a file.
            if (C.Method == npqSaveFile && !C.HostEvent) Script.ExpectSaveFile().Answer(File);
            EXPECT_TRUE(Editor.FileSave(false, false));
            EXPECT_FALSE(Editor.IsChanged());
            if (!C.FileName.isEmpty()) EXPECT_EQ(S(Form.Caption()), S(QStringLiteral("Zozur Ezuzi: ") + File));
        });
        EXPECT_TRUE(Dialog->Execute(QString()));
        EXPECT_EQ(Columns(*Def), C.HostColumns);
        // The file case comes first and leaves its path in the dialog, so the two later cases also
        // prove that a run without a file empties the name again.
        EXPECT_EQ(S(Dialog->FileName()), S(C.FileName));
        EXPECT_EQ(HostSaves, C.HostEvent ? 1 : 0);
        EXPECT_TRUE(Dialog->IsChanged());
    }
    ASSERT_TRUE(QFile::exists(File));
}

// A file replaces what is edited, not where a form save goes: the builder shows the file's column
// while SourceQuery is still the host's definition. Closing without a save leaves the host as it
// was.
TEST_F(QueryDialog, AFileIsEditedInPlaceOfTheHostsDefinition) {
    // The file holds CODCLI; the host NOME.
    TnpqPowerQuery Stored;
    Stored.SetDataModel(Model);
    Stored.Queries(0)->AddTable(Cli, Cli);
    Stored.Queries(0)->Values(Stored.Queries(0)->AddValue(Cli, Codigo, QString()))->SetValueAlias(QStringLiteral("Codigo"));
    const QString File = Dir.filePath(QStringLiteral("arquivo.npq"));
    ASSERT_TRUE(Stored.SaveToFile(File));
    const QByteArray Before = ComponentText(*Def);
    Dialog->SaveMethod = npqSaveForm;
    RunWindow([&](TfrmnpqQueryDialog& Form, TnpqQueryEditor& Editor) {
        EXPECT_EQ(Columns(*Editor.PowerQuery()), "Codigo");
        EXPECT_EQ(Editor.PowerQuery()->DataModel(), Model);
        EXPECT_EQ(S(Editor.FileName), S(File));
        EXPECT_EQ(Editor.SourceQuery(), Def);
        EXPECT_EQ(S(Form.Caption()), S(QStringLiteral("Zozur Ezuzi: ") + File));
    });
    EXPECT_TRUE(Dialog->Execute(File));
    EXPECT_EQ(ComponentText(*Def), Before);
    EXPECT_EQ(S(Dialog->FileName()), S(File));
    EXPECT_TRUE(Dialog->IsChanged());
}

// A file that does not load stops the run: no window on an empty definition named after it.
TEST_F(QueryDialog, AFileThatDoesNotLoadShowsNoWindow) {
    // An empty definition is enough, since the file just has to load. This good run gives FileName
    // and IsChanged values that the failing runs must leave alone.
    TnpqPowerQuery Stored;
    Stored.SetDataModel(Model);
    const QString Good = Dir.filePath(QStringLiteral("bom.npq"));
    ASSERT_TRUE(Stored.SaveToFile(Good));
    RunWindow(nullptr);
    ASSERT_TRUE(Dialog->Execute(Good));
    Order.clear();
    const QByteArray Before = ComponentText(*Def);
    // The first text is no component at all; the second is a well-formed component, but a data
    // model instead of a query definition.
    const struct {
        const char* Name;
        QByteArray Text;
    } Cases[] = {
        {"texto.npq", "isto não é uma definição\n"},
        {"modelo.npq", "object mdlOutro: TnpqDBXDataModel\nend\n"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Bad = Write(C.Name, C.Text);
        const QByteArray BadBefore = C.Text;
        QString Message;
        ExpectError(&Message);
        EXPECT_FALSE(Dialog->Execute(Bad));
        EXPECT_FALSE(Message.isEmpty());
        // OnBeforeExecute has already fired when the file is loaded, so it is recorded although
        // the run stops there.
        EXPECT_EQ(S(Order.join(u' ')), "before");  // no window, no after
        Order.clear();
        EXPECT_EQ(S(Dialog->FileName()), S(Good));
        EXPECT_TRUE(Dialog->IsChanged());
        EXPECT_EQ(Dialog->ComponentCount(), 0);
        EXPECT_EQ(ComponentText(*Def), Before);
        // Read back from disk to show that a refused file is not rewritten.
        QFile F(Bad);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_EQ(F.readAll(), BadBefore);
    }
}

TEST_F(QueryDialog, AFailedCheckShowsItsOwnMessageAndNothingElse) {
    // The components are checked first: a definition without its dataset never reaches the tables.
    Def->Queries(0)->Tables(0)->SetTableName(QStringLiteral("NADA"));
    // Kept to be attached again below; SetDataQuery(nullptr) just drops the reference.
    TDataSet* Query = Def->DataQuery();
    Def->SetDataQuery(nullptr);
    QString Message;
    ExpectError(&Message);
    EXPECT_FALSE(Dialog->Execute(QString()));
    EXPECT_EQ(S(Message), "Erro: A propriedade de DataQuery de pqClientes não foi atribuída");
    // A table the model lacks: the synchronisation window, cancelled.
    Def->SetDataQuery(Query);
    // Cancelling this window makes Execute return false with no further message. A second window
    // would have no answer queued for it.
    Script.ExpectModal(QStringLiteral("frmnpqSync")).Do([](TModalWindow& W) { TLiveWindow(W).Close(mrCancel); });
    EXPECT_FALSE(Dialog->Execute(QString()));
    // Both checks come before OnBeforeExecute, unlike the loading of a file, which comes after it.
    EXPECT_TRUE(Order.isEmpty());
    EXPECT_FALSE(Dialog->IsChanged());
    EXPECT_TRUE(Dialog->FileName().isEmpty());
    EXPECT_EQ(Dialog->ComponentCount(), 0);
}

TEST_F(QueryDialog, TheDataModelToolOfTheWindowSavesAsTheComponent) {
    for (TnpqSaveMethod Method : {npqSaveForm, npqSaveFile}) {
        Dialog->SaveMethod = Method;
        // Starts as the other method, so the final comparison fails if the data model window was
        // never shown.
        TnpqSaveMethod Seen = Method == npqSaveForm ? npqSaveFile : npqSaveForm;
        RunWindow([&](TfrmnpqQueryDialog&, TnpqQueryEditor& Editor) {
            // Queued from inside the query window, as the data model tool opens its own window on
            // top of it.
            Script.ExpectModal(QStringLiteral("frmnpqDataModel")).Do([&Seen](TModalWindow& W) {
                auto* Form = dynamic_cast<TfrmnpqDataModel*>(&W);
                ASSERT_NE(Form, nullptr);
                Seen = Form->fSaveMethod;
                TLiveWindow(W).Close(mrCancel);
            });
            // Only a form-saving model window asks whether to keep its changes.
            if (Method == npqSaveForm) {
                testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para o Modelo de Dados atual?"),
                                        QStringLiteral("button1"));
            }
            Editor.EditorDataModel();
        });
        EXPECT_TRUE(Dialog->Execute(QString()));
        EXPECT_EQ(Seen, Method);
    }
}

TEST_F(QueryDialog, AHostFreedWhileTheWindowRunsLeavesTheFormSaveNowhereToGo) {
    Dialog->SaveMethod = npqSaveForm;
    RunWindow([&](TfrmnpqQueryDialog&, TnpqQueryEditor& Editor) {
        // The host's definition goes while its working copy is being edited. The dialog and the
        // editor must both let go of it, or the form save below would copy into freed memory.
        delete Def;
        Def = nullptr;
        EXPECT_EQ(Dialog->PowerQuery(), nullptr);
        EXPECT_EQ(Editor.SourceQuery(), nullptr);
        AddCodigo(Editor);
        QString Message;
        ExpectError(&Message);
        EXPECT_FALSE(Editor.FileSave(false, false));
        EXPECT_EQ(S(Message), "Erro: O editor de consultas não tem uma definição de origem");
        // The refused save leaves the definition marked as changed. The flag is cleared before
        // RunWindow closes the window, so there are no changes left to ask about.
        Editor.SetIsChanged(false);
    });
    EXPECT_TRUE(Dialog->Execute(QString()));
    EXPECT_TRUE(Dialog->IsChanged());
    EXPECT_EQ(Dialog->ComponentCount(), 0);
}

// An error while the window runs goes on to the caller; window and copy are freed all the same.
class TRaisingShow : public TScriptedInteraction {
protected:
    // Throws in place of showing, so the error rises at the point where the window and the working
    // copy already exist.
    TModalResult DoShowModal(TModalWindow&) override { throw EnpqError(QStringLiteral("Erro: falhou")); }
};

TEST_F(QueryDialog, AnErrorWhileShowingFreesEverythingAndGoesOn) {
    TRaisingShow Raising;
    {
        // The guard puts Raising in place for this block; leaving the block brings back the
        // scripted answers that the second run needs. Raising is declared outside, so it outlives
        // the guard.
        const rtl::TInteractionGuard Guard(Raising);
        EXPECT_EQ(ErrorOf([this] { Dialog->Execute(QString()); }), "Erro: falhou");
    }
    // An error skips OnAfterExecute, so a host cannot count on the two events coming in pairs.
    EXPECT_EQ(S(Order.join(u' ')), "before");
    EXPECT_EQ(Dialog->ComponentCount(), 0);
    EXPECT_EQ(Dialog->Form(), nullptr);
    EXPECT_FALSE(Dialog->IsChanged());
    // The next run works.
    RunWindow(nullptr);
    EXPECT_TRUE(Dialog->Execute(QString()));
}

}  // namespace
