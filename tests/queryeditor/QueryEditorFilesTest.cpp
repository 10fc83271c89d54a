// New, open and save of the query builder panel's definition over the programs' data model
// (TnpqDBXDataModel) on embedded Firebird, with every prompt scripted and the files in a
// temporary folder: the save and open dialogs, the close check, the host's events, the
// save-method question, and what a file that does not load or a write that fails leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "TarnexPaths.h"
#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmSave.h"
#include "queryeditor/npqFrmValueEditor.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqTableForm.h"
#include "queryeditor/npq_DBX.h"
#include "report/nrwClass.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"
#include "ui/nMessageDlg_U.h"
#include "ui/npqCtrls.h"

// A component class outside the query model: a definition file naming it must not make one.
class TFilesTestIntruder : public TComponent {
    TARNEX_CLASS(TFilesTestIntruder, TComponent)
public:
    // The counter rises whenever an instance is built, so a loader that creates the class by name
    // is caught even if it frees the object at once.
    explicit TFilesTestIntruder(TComponent* AOwner = nullptr) : TComponent(AOwner) { ++Made; }
    static inline int Made = 0;
};
TARNEX_IMPLEMENT_CLASS(TFilesTestIntruder) {}

namespace {

using qetest::FieldAlias;
using tresbancos::TBanco;
namespace R = npqGridRow;

std::string S(const QString& Text) {
    return Text.toStdString();
}

// A file that cannot be opened reads as empty, so tests that care about existence ask
// QFile::exists instead.
QByteArray Bytes(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// The function returns void so that ASSERT can end it when the file does not open; F closes on
// return, which makes the data complete on disk.
void Write(const QString& Path, const QByteArray& Data) {
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Data);
}

// The definition as its own file text: steps, tables, joins, values and conditions.
QString Text(TnpqPowerQuery& Def) {
    // SaveFileItems refills FileItems from the definition, so two definitions can be compared as
    // text without touching the disk.
    EXPECT_TRUE(Def.SaveFileItems());
    return Def.FileItems.Text();
}

// The panel edits Def, and Source plays the host's definition, which a test attaches when it needs
// one. Model, Def and Source are plain members and outlive the panel, which TearDown deletes.
class QueryEditorFiles : public testutil::TScriptedFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Banco = std::make_unique<tresbancos::TBancoTeste>(TBanco::Firebird, QStringLiteral("qef"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar({
            QStringLiteral("create table CLIENTES (CODIGO integer, NOME %1)").arg(Banco->Texto(30)),
            QStringLiteral("create table PEDIDOS (NUMERO integer, CODCLI integer)"),
        });
        Base = qetest::OpenBase(Form, *Banco);
        Form.SetBounds(0, 0, 1200, 700);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Editor->SetAlign(alClient);
        // The count lets the tests check that the window is told about a new file name, and that a
        // failed save leaves it alone.
        Editor->OnUpdateCaption = [this](TObject*) { ++Captions; };
        Form.Show();
        Cli = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTES")));
        Ped = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("PEDIDOS")));
        ASSERT_NE(Cli, nullptr);
        ASSERT_NE(Ped, nullptr);
        // Fill adds its join explicitly; with automatic joins the two tables could be joined
        // already and the definition would differ.
        Model.AutoJoin = false;
        // The file dialogs must start in this folder, which the tests read back as InitialDir.
        Model.DefaultFolder = Dir.path();
        Def.SetDataModel(&Model);
        Source.SetDataModel(&Model);
    }
    void TearDown() override {
        // The panel still refers to the definition and the model, so it goes first, before the
        // connection closes and the database is dropped.
        delete Editor;
        Base->Close();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
        testutil::TScriptedFixture::TearDown();
    }
    // Two steps: clients joined to their orders with two conditioned columns, and the orders.
    void Fill(TnpqPowerQuery& D) {
        // Fill expects a definition that has the data model and an untouched first selection; it
        // adds to what is there and clears nothing.
        TnpqQuery* Q = D.Queries(0);
        Q->AddTable(Cli->TableAlias(), QStringLiteral("C"));
        Q->AddTable(Ped->TableAlias(), QStringLiteral("P"));
        // The join ties CODIGO of CLIENTES to CODCLI of PEDIDOS, so a reloaded file must bring
        // back a join with its field pair, not just two tables.
        Q->Joins(Q->AddJoin(QStringLiteral("C"), npqJoinInner, QStringLiteral("P"), 0, QString()))
            ->AddField(FieldAlias(Cli, QStringLiteral("CODIGO")), npqJoinEqual, FieldAlias(Ped, QStringLiteral("CODCLI")));
        // Both columns get two conditions, which the grid shows in consecutive rows below the
        // column.
        const struct {
            const char* Table;
            QString Field;
            const char* Alias;
            const char* First;
            const char* Second;
        } Columns[] = {
            {"C", FieldAlias(Cli, QStringLiteral("NOME")), "Nome", "A|", "B|"},
            {"P", FieldAlias(Ped, QStringLiteral("NUMERO")), "Numero", "1|", "2|"},
        };
        for (const auto& C : Columns) {
            Q->AddValue(QString::fromLatin1(C.Table), C.Field, QString::fromLatin1(C.Alias));
            // AddValue reports the position through this variable; the tests use the returned
            // object and not the position.
            Integer Index = -1;
            TnpqFilterValue* F = Q->Filter()->AddValue(0, QString(), QString::fromLatin1(C.Alias), Index);
            F->AddFilter(1, npqFilterEqual, QString::fromLatin1(C.First), false, true);
            F->AddFilter(2, npqFilterEqual, QString::fromLatin1(C.Second), false, true);
        }
        TnpqQuery* Q2 = D.Queries(D.AddQuery(QStringLiteral("Pedidos")));
        Q2->AddTable(Ped->TableAlias(), QStringLiteral("P"));
        Q2->AddValue(QStringLiteral("P"), FieldAlias(Ped, QStringLiteral("CODCLI")), QStringLiteral("Cliente"));
        // The panel shows the current selection, so the first one is made current again after the
        // second has been filled.
        D.SetQueryIndex(0);
    }
    // The editor on a filled definition, changed by a new caption in the first column.
    void Changed(const QString& Caption = QStringLiteral("Nome do cliente")) {
        // The first call fills the definition and attaches it; later calls just put another
        // caption into the same panel. Tests can therefore call it repeatedly without adding the
        // tables twice.
        if (Editor->PowerQuery() == nullptr) {
            Fill(Def);
            Editor->SetPowerQuery(&Def);
        }
        // Column 0 holds the row titles, so column 1 is the first value. IndexUseTable turns the
        // row constant into the row the grid uses in its present mode.
        Editor->grdValues->SetCells(1, Editor->IndexUseTable(R::Caption), Caption);
        Editor->SetIsChanged(true);
    }
    // A saved definition file, the editor named after it and unchanged.
    QString Saved() {
        const QString Path = Dir.filePath(QStringLiteral("Vendas.npq"));
        Changed(QStringLiteral("Gravado"));
        // With the name set beforehand the plain save writes straight to the file and asks
        // nothing, so tests start with an empty list of file requests.
        Editor->FileName = Path;
        EXPECT_TRUE(Editor->FileSave(false, false));
        EXPECT_FALSE(Editor->IsChanged());
        return Path;
    }
    // The next message shows exactly Msg; Button (button0 Yes/OK, button1 No, button2 Cancel).
    void Answer(const QString& Msg, const char* Button) {
        testutil::ExpectMessage(Script, Msg, QString::fromLatin1(Button));
    }
    // The next message is an error dialog; its text lands in Into.
    void ExpectError(QString* Into = nullptr) {
        Script.ExpectModal().Do([Into](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Form, nullptr);
            // Tests that need no text may pass nothing; otherwise Into is filled while the later
            // call runs and must still exist then.
            if (Into != nullptr) {
                *Into = Form->GetMessage();
            }
            TLiveWindow(W).Click(QStringLiteral("button0"));
        });
    }
    // The save-method window answered by a click on Option (or none), then Button.
    void SaveMethodAnswer(const char* Option, const char* Button) {
        // Both pointers are kept until the window opens, so they have to be string literals or
        // live as long. Without an option the one the window has preselected is taken.
        Script.ExpectModal(QStringLiteral("frmnpqSave")).Do([Option, Button](TModalWindow& W) {
            TLiveWindow Live(W);
            if (Option != nullptr) {
                Live.Click(QString::fromLatin1(Option));
            }
            Live.Click(QString::fromLatin1(Button));
        });
    }
    Integer TableWindows() const {
        // The canvas owns other components too, so just those that are table windows are counted.
        Integer Count = 0;
        for (Integer I = 0; I < Editor->npqJoins->ComponentCount(); ++I) {
            Count += dynamic_cast<TnpqTableForm*>(Editor->npqJoins->Components(I)) != nullptr ? 1 : 0;
        }
        return Count;
    }
    // FileName, the first column and the canvas as one text.
    std::string State() {
        // After Saved this reads as the path of Vendas.npq followed by "|Nome|Gravado|2": the
        // alias, the caption and the windows of tables C and P.
        return S(Editor->FileName + u'|' + Editor->grdValues->Cells(1, R::Alias) + u'|' +
                 Editor->grdValues->Cells(1, Editor->IndexUseTable(R::Caption)) + u'|' +
                 QString::number(TableWindows()));
    }

    QTemporaryDir Dir;
    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TForm Form{nullptr};
    TnSQLConnection* Base = nullptr;
    // Declared before Def and Source, so it is destroyed after the definitions that refer to it.
    TnpqDBXDataModel Model;
    TnpqTable* Cli = nullptr;
    TnpqTable* Ped = nullptr;
    TnpqPowerQuery Def;
    TnpqPowerQuery Source;
    TnpqQueryEditor* Editor = nullptr;
    int Captions = 0;
};

// ---- Saving into files -------------------------------------------------------------------------

TEST_F(QueryEditorFiles, UnchangedDefinitionClosesWithoutAPrompt) {
    Fill(Def);
    Editor->SetPowerQuery(&Def);
    // With nothing changed even the close check returns true without a question, so the caller may
    // go on closing.
    EXPECT_TRUE(Editor->FileSave(false, true));
    EXPECT_TRUE(Editor->FileSave(false, false));
    EXPECT_EQ(Captions, 0);
    EXPECT_TRUE(Script.Records().empty());
}

TEST_F(QueryEditorFiles, NewQueryAsksForAFileOnItsFirstSaveAndReopensTheSame) {
    Changed();
    // The answer has no extension. The default one is added, so "Consulta" ends up as
    // Consulta.npq, which is the name the panel must show.
    Script.ExpectSaveFile(QStringLiteral("Salvar Como")).Answer(Dir.filePath(QStringLiteral("Consulta")));
    ASSERT_TRUE(Editor->FileSave(false, false));
    const QString Path = Dir.filePath(QStringLiteral("Consulta.npq"));
    ASSERT_EQ(Script.FileRequests().size(), 1u);
    const TFileRequest Asked = Script.FileRequests().front();
    EXPECT_TRUE(Asked.Save);
    EXPECT_EQ(S(Asked.Filter), "Zozur Ezuzi (*.npq)|*.npq|Arquivar Tudo (*.*)|*.*");
    EXPECT_EQ(S(Asked.DefaultExt), "npq");
    EXPECT_EQ(S(Asked.InitialDir), S(Dir.path()));
    EXPECT_TRUE(Asked.FileName.isEmpty());
    EXPECT_TRUE(Asked.OverwritePrompt);
    EXPECT_TRUE(Asked.ReportExtensionDifferent);
    EXPECT_TRUE(Asked.PathMustExist);
    EXPECT_TRUE(QFile::exists(Path));
    EXPECT_EQ(S(Editor->FileName), S(Path));
    // The panel got its name once, so the caption was updated once.
    EXPECT_EQ(Captions, 1);
    EXPECT_FALSE(Editor->IsChanged());
    // The grid went into the definition before it was written.
    EXPECT_EQ(S(Def.Queries(0)->Values(0)->GetCaption()), "Nome do cliente");
    // Taken after the save, this text is what the second panel's definition must reproduce.
    const QString Written = Text(Def);

    // Opened in a second panel: the same steps, tables, joins, columns and conditions.
    TnpqPowerQuery Again;
    Again.SetDataModel(&Model);
    // Declared after Again, so the panel is destroyed before the definition it shows, even though
    // Form owns it as well.
    const std::unique_ptr<TnpqQueryEditor> Other(new TnpqQueryEditor(&Form));
    Other->SetParent(&Form);
    Other->SetPowerQuery(&Again);
    Script.ExpectOpenFile().Answer(Path);
    // Opening asks for no save here, because the second panel has no changes.
    ASSERT_TRUE(Other->FileOpen());
    const TFileRequest Open = Script.FileRequests().back();
    EXPECT_FALSE(Open.Save);
    EXPECT_EQ(S(Open.Filter), "Zozur Ezuzi (*.npq)|*.npq|All Files (*.*)|*.*");
    EXPECT_EQ(S(Open.DefaultExt), "npq");
    EXPECT_TRUE(Open.Title.isEmpty());
    EXPECT_EQ(S(Open.InitialDir), S(Dir.path()));
    EXPECT_EQ(S(Other->FileName), S(Path));
    EXPECT_FALSE(Other->IsChanged());
    // Equal texts cover steps, tables, joins, columns and conditions together; the counts below
    // make a failure easier to read.
    EXPECT_EQ(S(Text(Again)), S(Written));
    ASSERT_EQ(Again.QueryCount(), 2);
    EXPECT_EQ(Again.Queries(0)->JoinCount(), 1);
    EXPECT_EQ(Again.Queries(1)->ValueCount(), 1);
    // Loaded into the panel: the tabs, the canvas and the conditions of the first column.
    EXPECT_EQ(Other->tabSteps->Tabs()->Count(), 2);
    EXPECT_NE(Other->npqJoins->GetTableForm(QStringLiteral("P")), nullptr);
    // The definition alone could be right while the panel shows something old, so the tabs, the
    // canvas and the grid are checked too. Both conditions of the first column must appear, one
    // row after the other.
    EXPECT_EQ(S(Other->grdValues->Cells(1, R::Alias)), "Nome");
    EXPECT_EQ(S(Other->grdValues->Cells(1, R::FilterCell)), "10|A|");
    EXPECT_EQ(S(Other->grdValues->Cells(1, R::FilterCell + 1)), "10|B|");
}

TEST_F(QueryEditorFiles, ReportsOfferTheirOwnFilesAndOpenBothLegacyFormats) {
    // The legacy samples name tables of a model of their own.
    TnpqModel Legacy;
    TnpqTable* Cliente = Legacy.Tables(
        Legacy.CreateTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE_TAB"), QStringLiteral("CLIENTE")));
    Cliente->CreateField(QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), ftInteger, 4);
    Cliente->CreateField(QStringLiteral("NOME"), QStringLiteral("NOME"), ftString, 40);
    Cliente->CreateField(QStringLiteral("DESDE"), QStringLiteral("DESDE"), ftDate, 8);
    Legacy.Tables(Legacy.CreateTable(QStringLiteral("BASE"), QStringLiteral("FATURAS.DB"), QStringLiteral("FATURA")))
        ->CreateField(QStringLiteral("NUMERO"), QStringLiteral("NUMERO"), ftInteger, 4);
    TnpqTable* Venda =
        Legacy.Tables(Legacy.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"), QStringLiteral("VENDA")));
    // The field name and its alias differ here, while the other fields use the same text for both.
    Venda->CreateField(QStringLiteral("CLIENTE_ID"), QStringLiteral("Cliente"), ftInteger, 4);
    Venda->CreateField(QStringLiteral("EMISSAO"), QStringLiteral("EMISSAO"), ftDate, 8);
    Legacy.DefaultFolder = Dir.path();

    TnrwReport Report;
    Report.SetDataModel(&Legacy);
    // The panel lets go of the report before it is freed.
    struct TUnbind {
        // Declared after Report and Legacy, so its destructor runs before theirs, also when an
        // ASSERT leaves the test early. The canvas holds its own reference to the schema, which is
        // cleared separately.
        TnpqQueryEditor* E;
        ~TUnbind() {
            E->SetPowerQuery(nullptr);
            E->npqJoins->SetSchema(nullptr);
        }
    } Unbind{Editor};
    Editor->SetPowerQuery(&Report);
    const QString Fixtures = QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/report/legacy/");
    const struct {
        const char* File;
        bool RefusedHeader;  // the sectioned sample holds a second report header
    } Cases[] = {{"Clientes.rpt", true}, {"Pedidos.rpt", false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.File);
        Script.ExpectOpenFile().Answer(Fixtures + QString::fromLatin1(C.File));
        QString Error;
        // The message about the second header does not stop the loading: FileOpen still returns
        // true, and the rest of the report has to be there. The answer is queued just for the
        // sample that raises it.
        if (C.RefusedHeader) {
            ExpectError(&Error);
        }
        ASSERT_TRUE(Editor->FileOpen());
        const TFileRequest Open = Script.FileRequests().back();
        EXPECT_EQ(S(Open.Filter), "Report (*.nrw;*.rpt)|*.nrw;*.rpt|");
        EXPECT_EQ(S(Open.DefaultExt), "nrw");
        EXPECT_EQ(S(Editor->FileName), S(Fixtures + QString::fromLatin1(C.File)));
        EXPECT_GT(Report.ObjectCount(), 0);
        ASSERT_GT(Report.Queries(0)->TableCount(), 0);
        // Every table gets its window, also the sectioned sample's PED, which the model lacks.
        for (Integer T = 0; T < Report.Queries(0)->TableCount(); ++T) {
            // The aliases are read from the loaded report, so a table the model does not know is
            // looked for on the canvas like the others.
            const QString Alias = Report.Queries(0)->Tables(T)->TableAlias();
            EXPECT_NE(Editor->npqJoins->GetTableForm(Alias), nullptr) << S(Alias);
        }
        EXPECT_FALSE(Editor->IsChanged());
        if (C.RefusedHeader) {
            EXPECT_TRUE(Error.startsWith(QStringLiteral("Erro: O número de máximo de Report Headers"))) << S(Error);
        }
    }
    // A legacy file is only read: even the plain save asks for a report definition's name.
    const QByteArray LegacyBytes = Bytes(Fixtures + QStringLiteral("Pedidos.rpt"));
    // The panel is named after the legacy file, so a plain save without a dialog would write over
    // it. The dialog is expected although SaveAs is false.
    Editor->SetIsChanged(true);
    Script.ExpectSaveFile(QStringLiteral("Salvar Como")).Cancel();
    EXPECT_FALSE(Editor->FileSave(false, false));
    // The offered name keeps folder and base name and changes the extension: Pedidos.rpt becomes
    // Pedidos.nrw.
    EXPECT_EQ(S(Script.FileRequests().back().FileName), S(Fixtures + QStringLiteral("Pedidos.nrw")));
    Script.ExpectSaveFile(QStringLiteral("Salvar Como")).Answer(Dir.filePath(QStringLiteral("Pedidos")));
    ASSERT_TRUE(Editor->FileSave(true, false));
    // Compared after a save that succeeded, to show that the new file was written beside the old
    // one and not into it.
    EXPECT_EQ(Bytes(Fixtures + QStringLiteral("Pedidos.rpt")), LegacyBytes);
    const TFileRequest Save = Script.FileRequests().back();
    EXPECT_EQ(S(Save.Filter), "Report (*.nrw)|*.nrw|Arquivar Tudo (*.*)|*.*");
    EXPECT_EQ(S(Save.DefaultExt), "nrw");
    const QString Nrw = Dir.filePath(QStringLiteral("Pedidos.nrw"));
    EXPECT_EQ(S(Editor->FileName), S(Nrw));
    // The new file is component text and starts with the word "object", whichever format it was
    // read from.
    EXPECT_TRUE(Bytes(Nrw).startsWith("object "));
    // And it opens again as the same layout.
    const Integer Items = Report.ObjectCount();
    Script.ExpectOpenFile().Answer(Nrw);
    ASSERT_TRUE(Editor->FileOpen());
    // The object count before the save must come back after reopening; Report is the same object,
    // so loading has to replace its contents and not add to them.
    EXPECT_EQ(Report.ObjectCount(), Items);
    EXPECT_EQ(S(Editor->FileName), S(Nrw));
}

TEST_F(QueryEditorFiles, CancelledOpenChangesNothing) {
    // The panel starts named and unchanged, so the first open goes straight to the file dialog,
    // which must offer the current name.
    const QString Path = Saved();
    const std::string Before = State();
    const QString Definition = Text(Def);
    Script.ExpectOpenFile().Cancel();
    EXPECT_FALSE(Editor->FileOpen());
    EXPECT_EQ(S(Script.FileRequests().back().FileName), S(Path));
    EXPECT_EQ(State(), Before);
    EXPECT_EQ(S(Text(Def)), S(Definition));
    EXPECT_FALSE(Editor->IsChanged());

    // With changes the close check comes first; its Cancel asks for no file.
    Changed(QStringLiteral("Mudado"));
    Answer(QStringLiteral("Salvar mudanças para:") + Path, "button2");
    EXPECT_FALSE(Editor->FileOpen());
    // The one request is the cancelled dialog from above. Saved wrote to a known name and asked
    // for nothing, and the Cancel here came before a second dialog.
    EXPECT_EQ(Script.FileRequests().size(), 1u);
    EXPECT_TRUE(Editor->IsChanged());
    EXPECT_EQ(S(Editor->FileName), S(Path));
}

TEST_F(QueryEditorFiles, CloseCheckAsksAboutTheNamedFile) {
    const QString Path = Saved();
    const QByteArray Original = Bytes(Path);
    const QString Question = QStringLiteral("Salvar mudanças para:") + Path;
    const struct {
        const char* Name;
        const char* Button;
        bool Result;
        bool Written;
    } Cases[] = {
        {"Cancel keeps the window", "button2", false, false},
        {"No closes unsaved", "button1", true, false},
        {"Yes saves", "button0", true, true},
    };
    // The order matters: the first two answers write nothing, so the file still equals Original
    // until the last case saves.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Changed(QString::fromLatin1(C.Name));
        Answer(Question, C.Button);
        // No and Yes both return true, which means that the window may close; Cancel returns false
        // and keeps it open.
        EXPECT_EQ(Editor->FileSave(false, true), C.Result);
        EXPECT_EQ(Bytes(Path) != Original, C.Written);
        // No does not clear the changed flag, so the next case still has changes to ask about.
        EXPECT_EQ(Editor->IsChanged(), !C.Written);
    }
    EXPECT_TRUE(Bytes(Path).contains("Yes saves"));
}

TEST_F(QueryEditorFiles, CloseCheckOfAnUnnamedDefinitionAsksThenNamesIt) {
    Changed();
    // Without a file name the question shows "Sem Título" in its place.
    Answer(QStringLiteral("Salvar mudanças para:Sem Título"), "button2");
    EXPECT_FALSE(Editor->FileSave(false, true));
    // Yes, then the name is asked; its Cancel keeps everything.
    Answer(QStringLiteral("Salvar mudanças para:Sem Título"), "button0");
    Script.ExpectSaveFile(QStringLiteral("Salvar Como")).Cancel();
    // Answering Yes is not enough: a cancelled file dialog turns the close check into false, so
    // the window stays and the work with it.
    EXPECT_FALSE(Editor->FileSave(false, true));
    EXPECT_TRUE(Editor->IsChanged());
    EXPECT_TRUE(Editor->FileName.isEmpty());
    Answer(QStringLiteral("Salvar mudanças para:Sem Título"), "button0");
    Script.ExpectSaveFile(QStringLiteral("Salvar Como")).Answer(Dir.filePath(QStringLiteral("Novo.npq")));
    EXPECT_TRUE(Editor->FileSave(false, true));
    EXPECT_EQ(S(Editor->FileName), S(Dir.filePath(QStringLiteral("Novo.npq"))));
    EXPECT_TRUE(QFile::exists(Editor->FileName));
}

TEST_F(QueryEditorFiles, DuplicateAliasStopsEverySave) {
    const QString Path = Saved();
    const QByteArray Original = Bytes(Path);
    Changed();
    // Column 2 was Numero; with the alias of column 1 the two columns can no longer be told apart.
    Editor->grdValues->SetCells(2, R::Alias, QStringLiteral("Nome"));
    int HostSaves = 0;
    const struct {
        bool SaveAs;
        bool Confirm;
        bool Host;  // OnSaveDialog assigned
    } Cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {false, true, true}, {true, false, true}};
    // The two host cases stand last, because the handler and the source stay attached once set. In
    // each case the error is the one window scripted, so the alias check has to come before the
    // question and the file dialog.
    for (const auto& C : Cases) {
        SCOPED_TRACE(::testing::Message() << C.SaveAs << C.Confirm << C.Host);
        if (C.Host) {
            Editor->SetSourceQuery(&Source);
            Def.OnSaveDialog = [&HostSaves](TObject*, bool) { ++HostSaves; };
        }
        QString Error;
        ExpectError(&Error);
        EXPECT_FALSE(Editor->FileSave(C.SaveAs, C.Confirm));
        EXPECT_EQ(S(Error), "Erro: O Cabeçalho [Nome]  é duplicado");
        EXPECT_TRUE(Editor->IsChanged());
    }
    // The handler is not called either: a host must not be told of a save that was refused.
    EXPECT_EQ(HostSaves, 0);
    EXPECT_EQ(Bytes(Path), Original);
}

// ---- The host's events ---------------------------------------------------------------------------

TEST_F(QueryEditorFiles, HostEventsReplaceTheFilePrompts) {
    Fill(Def);
    Editor->SetPowerQuery(&Def);
    Editor->SetSourceQuery(&Source);
    // Keeps the sender and the SaveAs flag of each call, so that a missing call and a repeated one
    // both show up.
    std::vector<std::pair<TObject*, bool>> Saves;
    Def.OnSaveDialog = [&Saves, this](TObject* Sender, bool SaveAs) {
        Saves.emplace_back(Sender, SaveAs);
        // Called after the copy: the host sees the edited definition.
        EXPECT_EQ(Source.QueryCount(), 2);
    };
    const struct {
        const char* Name;
        bool SaveAs;
        const char* Button;  // the "Salvar mudanças?" answer, nullptr: no question
        bool Result;
        bool Saved;
    } Cases[] = {
        {"close check, Cancel", false, "button2", false, false},
        {"close check, No", false, "button1", true, false},
        {"close check, Yes", false, "button0", true, true},
        {"save as", true, nullptr, true, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Saves.clear();
        // Emptied on each pass; otherwise the copy made by an earlier case would hide that this
        // one copied nothing.
        Source.FileNew();
        Changed(QString::fromLatin1(C.Name));
        if (C.Button != nullptr) {
            Answer(QStringLiteral("Salvar mudanças?"), C.Button);
        }
        // The close check and "save as" are opposites in this table: the first three rows call
        // FileSave(false, true), the last one FileSave(true, false), which asks no question.
        EXPECT_EQ(Editor->FileSave(C.SaveAs, !C.SaveAs), C.Result);
        EXPECT_EQ(Editor->IsChanged(), !C.Saved);
        if (C.Saved) {
            ASSERT_EQ(Saves.size(), 1u);
            EXPECT_EQ(Saves[0].first, Editor);
            EXPECT_EQ(Saves[0].second, C.SaveAs);
            // The caption carries the case's name, so it proves that Source received this pass's
            // edit.
            EXPECT_EQ(S(Source.Queries(0)->Values(0)->GetCaption()), C.Name);
        } else {
            EXPECT_TRUE(Saves.empty());
            EXPECT_EQ(Source.Queries(0)->ValueCount(), 0);
        }
    }
    EXPECT_TRUE(Script.FileRequests().empty());
    EXPECT_TRUE(Editor->FileName.isEmpty());

    // Open: the handler leaves the chosen definition in SourceQuery.
    int Opens = 0;
    Def.OnOpenDialog = [&Opens, this](TObject* Sender) {
        EXPECT_EQ(Sender, Editor);
        ++Opens;
        // The handler does not touch the panel. It leaves its choice in Source, and FileOpen then
        // copies that into Def and loads it.
        Source.FileNew();
        TnpqQuery* Q = Source.Queries(0);
        Q->AddTable(Cli->TableAlias(), QStringLiteral("K"));
        Q->AddValue(QStringLiteral("K"), FieldAlias(Cli, QStringLiteral("CODIGO")), QStringLiteral("Codigo"));
    };
    EXPECT_TRUE(Editor->FileOpen());
    EXPECT_EQ(Opens, 1);
    // Def had two steps before, so a single one shows that it was replaced and not added to.
    EXPECT_EQ(Def.QueryCount(), 1);
    EXPECT_EQ(S(Editor->grdValues->Cells(1, R::Alias)), "Codigo");
    EXPECT_NE(Editor->npqJoins->GetTableForm(QStringLiteral("K")), nullptr);
    EXPECT_FALSE(Editor->IsChanged());

    int News = 0;
    Def.OnNewDialog = [&News, this](TObject* Sender) {
        EXPECT_EQ(Sender, Editor);
        ++News;
    };
    // The call with true reaches the handler and the one with false does not, so the counter ends
    // at 1 although both return true.
    EXPECT_TRUE(Editor->FileNew(true, true));
    EXPECT_TRUE(Editor->FileNew(false, false));
    EXPECT_EQ(News, 1);
}

TEST_F(QueryEditorFiles, FormStorageNeedsASourceDefinition) {
    const struct {
        const char* Name;
        bool Host;
    } Cases[] = {{"save method form", false}, {"host save event", true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Changed(QString::fromLatin1(C.Name));
        // With the form as the target and no source there is nowhere to copy to. In the second
        // case the handler is present as well, and the error must still come before it is called.
        Editor->SaveMethod = npqSaveForm;
        Editor->SetSourceQuery(nullptr);
        int Calls = 0;
        if (C.Host) {
            Def.OnSaveDialog = [&Calls](TObject*, bool) { ++Calls; };
        }
        QString Error;
        ExpectError(&Error);
        EXPECT_FALSE(Editor->FileSave(false, false));
        EXPECT_TRUE(Error.startsWith(QStringLiteral("Erro: "))) << S(Error);
        EXPECT_TRUE(Editor->IsChanged());
        // Zero calls: the host is not informed when the copy could not be made.
        EXPECT_EQ(Calls, 0);
        // The grid's work went into the definition: nothing was lost.
        EXPECT_EQ(S(Def.Queries(0)->Values(0)->GetCaption()), C.Name);
    }
}

// ---- The save method -------------------------------------------------------------------------------

TEST_F(QueryEditorFiles, OpeningAFileInAFormBackedPanelAsksHowToSaveOnce) {
    const QString Path = Saved();
    // Switched after Saved has written the file, so a panel that saves into the host now opens a
    // file. That mismatch is what makes the question about the save method necessary.
    Editor->SaveMethod = npqSaveForm;
    Editor->SetSourceQuery(&Source);
    Script.ExpectOpenFile().Answer(Path);
    ASSERT_TRUE(Editor->FileOpen());
    // True means that the next save still has to ask where to save.
    EXPECT_TRUE(Editor->GetSaveMethod());
    const QByteArray Original = Bytes(Path);

    // Cancel and No leave it asking.
    Changed(QStringLiteral("Cancelado"));
    // The option chosen does not count unless OK confirms it: Cancel keeps the window open, No
    // lets it close unsaved, and neither changes SaveMethod.
    SaveMethodAnswer("optFile", "cmdCancel");
    EXPECT_FALSE(Editor->FileSave(false, true));
    SaveMethodAnswer("optFile", "cmdNo");
    EXPECT_TRUE(Editor->FileSave(false, true));
    EXPECT_EQ(Bytes(Path), Original);
    EXPECT_TRUE(Editor->GetSaveMethod());
    EXPECT_EQ(Editor->SaveMethod, npqSaveForm);

    // The file option saves into the opened file, and the question is not asked again.
    Changed(QStringLiteral("Arquivo"));
    SaveMethodAnswer("optFile", "cmdOK");
    // The question about the method comes even without the close check, because the target itself
    // is undecided.
    EXPECT_TRUE(Editor->FileSave(false, false));
    EXPECT_EQ(Editor->SaveMethod, npqSaveFile);
    EXPECT_FALSE(Editor->GetSaveMethod());
    EXPECT_EQ(S(Editor->FileName), S(Path));
    EXPECT_TRUE(Bytes(Path).contains("Arquivo"));
    // The file option leaves the host's definition empty.
    EXPECT_EQ(Source.Queries(0)->ValueCount(), 0);
    Changed(QStringLiteral("Depois"));
    // With the method settled the close check returns to its usual question, now naming the file.
    Answer(QStringLiteral("Salvar mudanças para:") + Path, "button0");
    EXPECT_TRUE(Editor->FileSave(false, true));
    EXPECT_TRUE(Bytes(Path).contains("Depois"));
}

TEST_F(QueryEditorFiles, TheFormOptionCopiesIntoTheHostsDefinition) {
    const QString Path = Saved();
    Editor->SaveMethod = npqSaveForm;
    Editor->SetSourceQuery(&Source);
    Script.ExpectOpenFile().Answer(Path);
    ASSERT_TRUE(Editor->FileOpen());
    const QByteArray Original = Bytes(Path);
    Changed(QStringLiteral("Na forma"));
    // No option is clicked, so OK confirms the preselected one, which the result shows to be the
    // form.
    SaveMethodAnswer(nullptr, "cmdOK");
    const int Before = Captions;
    EXPECT_TRUE(Editor->FileSave(false, true));
    EXPECT_EQ(Editor->SaveMethod, npqSaveForm);
    // The definition now lives in the host, so the panel gives up the file's name and updates its
    // caption once; the opened file keeps its old contents.
    EXPECT_TRUE(Editor->FileName.isEmpty());
    EXPECT_EQ(Captions, Before + 1);
    EXPECT_EQ(S(Source.Queries(0)->Values(0)->GetCaption()), "Na forma");
    EXPECT_EQ(Source.QueryCount(), 2);
    EXPECT_EQ(Bytes(Path), Original);
    EXPECT_FALSE(Editor->GetSaveMethod());
    // Later saves copy again, with the plain question.
    Changed(QStringLiteral("De novo"));
    // The question names no file because the name was emptied by the save before.
    Answer(QStringLiteral("Salvar mudanças para:Sem Título"), "button0");
    EXPECT_TRUE(Editor->FileSave(false, true));
    EXPECT_EQ(S(Source.Queries(0)->Values(0)->GetCaption()), "De novo");
}

// ---- New ---------------------------------------------------------------------------------------------

TEST_F(QueryEditorFiles, NewWithACancelledPromptTouchesNothing) {
    // Named and then changed, so FileNew has something to lose and must ask first.
    const QString Path = Saved();
    Changed(QStringLiteral("Mudado"));
    const std::string Before = State();
    Answer(QStringLiteral("Salvar mudanças para:") + Path, "button2");
    EXPECT_FALSE(Editor->FileNew(true, true));
    // State covers the name, the first column and the canvas, so a partly cleared panel would be
    // noticed.
    EXPECT_EQ(State(), Before);
    EXPECT_TRUE(Editor->IsChanged());
}

TEST_F(QueryEditorFiles, NewClearsThePanelAndResetsTheDefinition) {
    const QString Path = Saved();
    Changed(QStringLiteral("Descartado"));
    // Makes sure that there is something to clear; otherwise the zero checked below would prove
    // nothing.
    ASSERT_GT(TableWindows(), 0);
    const QString CaptionHeader = Editor->grdValues->Cells(0, R::Alias);
    ASSERT_FALSE(CaptionHeader.isEmpty());
    Def.Queries(1);
    Def.SetQueryIndex(1);  // the canvas must not keep a step the reset frees
    Editor->LoadQuery();
    Editor->SetIsChanged(true);
    // The value editor keeps its own list of columns, which has to be emptied along with the grid.
    Editor->SetValueEditorStatus(npqDialogShow);
    ASSERT_NE(Editor->ValueEditor(), nullptr);
    ASSERT_GT(Editor->ValueEditor()->cmbNames->Items()->Count(), 0);
    const int Before = Captions;
    // "button1" is No: the changes are dropped and the reset goes on.
    Answer(QStringLiteral("Salvar mudanças para:") + Path, "button1");
    ASSERT_TRUE(Editor->FileNew(true, true));
    EXPECT_TRUE(Editor->FileName.isEmpty());
    EXPECT_EQ(Captions, Before + 1);
    EXPECT_FALSE(Editor->IsChanged());
    EXPECT_EQ(TableWindows(), 0);
    EXPECT_EQ(Def.QueryCount(), 1);
    EXPECT_EQ(Def.QueryIndex(), 0);
    EXPECT_EQ(Def.Queries(0)->ValueCount(), 0);
    EXPECT_EQ(Def.Queries(0)->TableCount(), 0);
    // The reset makes a new first step, and the canvas has to point at that one and not at the
    // step it showed before.
    EXPECT_EQ(Editor->npqJoins->Schema(), Def.Queries(0));
    EXPECT_EQ(Editor->tabSteps->Tabs()->Count(), 1);
    // Checks columns 1 and 2 in the rows of the grid map; column 0 is left out because it holds
    // the titles, which must survive.
    for (Integer Row = 0; Row < TnpqQueryEditor::GridMapRows; ++Row) {
        EXPECT_TRUE(Editor->grdValues->Cells(1, Row).isEmpty()) << Row;
        EXPECT_TRUE(Editor->grdValues->Cells(2, Row).isEmpty()) << Row;
    }
    // The captions stay; the unsaved work never reached the file.
    EXPECT_EQ(S(Editor->grdValues->Cells(0, R::Alias)), S(CaptionHeader));
    EXPECT_FALSE(Bytes(Path).contains("Descartado"));
    EXPECT_EQ(Editor->outTables->ItemCount(), 0);
    // The value editor lists no column that is gone.
    EXPECT_EQ(Editor->ValueEditor()->cmbNames->Items()->Count(), 0);
    Editor->SetValueEditorStatus(npqDialogClose);
}

TEST_F(QueryEditorFiles, NewInCursorModeKeepsTheModelsTables) {
    Integer Index = -1;
    // In cursor mode the grid's columns come from the model's own filter, so one filter value
    // gives the first column to clear.
    Model.Filter()->AddValue(0, Cli->TableAlias(), FieldAlias(Cli, QStringLiteral("NOME")), Index);
    Def.SetUseTable(nrwCursor);
    Editor->SetPowerQuery(&Def);
    const Integer Windows = TableWindows();
    // One window for CLIENTES and one for PEDIDOS: the canvas shows the model itself here, not a
    // selection.
    ASSERT_EQ(Windows, 2);
    ASSERT_FALSE(Editor->grdValues->Cells(1, R::Alias).isEmpty());
    Editor->SetIsChanged(true);
    // The first argument is false, so nothing is asked although the panel is marked as changed.
    ASSERT_TRUE(Editor->FileNew(false, true));
    EXPECT_EQ(TableWindows(), Windows);
    EXPECT_EQ(Editor->npqJoins->Schema(), &Model);
    EXPECT_TRUE(Editor->grdValues->Cells(1, R::Alias).isEmpty());
    // Cursor mode has no steps, so the tabs stay hidden and empty after the reset too.
    EXPECT_FALSE(Editor->tabSteps->Visible());
    EXPECT_EQ(Editor->tabSteps->Tabs()->Count(), 0);
    EXPECT_FALSE(Editor->IsChanged());
}

// ---- Bad input -----------------------------------------------------------------------------------------

TEST_F(QueryEditorFiles, AFileThatDoesNotLoadLeavesANewUnnamedDefinition) {
    const QString Path = Saved();
    const QByteArray Original = Bytes(Path);
    const QString Damaged = Dir.filePath(QStringLiteral("Danificado.npq"));
    const QString Foreign = Dir.filePath(QStringLiteral("Estranho.npq"));
    const QString Cut = Dir.filePath(QStringLiteral("Cortado.npq"));
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // text at once: two bytes, the seven letters of "garbage" and one more byte make 10.
    Write(Damaged, QByteArray("\x00\x01garbage\xff", 10));
    // Well-formed text around a component class that does not belong in a definition, so the class
    // and not the syntax has to be refused.
    Write(Foreign, "object TnpqPowerQuery\r\n  object X: TFilesTestIntruder\r\n  end\r\nend\r\n");
    // The first half of a real file: it begins correctly and breaks off, so part of a definition
    // may have been read before the error.
    Write(Cut, Original.left(Original.size() / 2));
    TFilesTestIntruder::Made = 0;
    // The fourth name is a file that was never written, so opening it fails before any reading.
    for (const QString& File : {Damaged, Foreign, Cut, Dir.filePath(QStringLiteral("Sumiu.npq"))}) {
        SCOPED_TRACE(S(File));
        // Back to the saved definition, named after its file.
        Editor->FileName = Path;
        Script.ExpectOpenFile().Answer(Path);
        // Each pass starts from the loaded two-step definition; without it the later passes would
        // find the panel empty already.
        ASSERT_TRUE(Editor->FileOpen());
        ASSERT_EQ(Def.QueryCount(), 2);

        Script.ExpectOpenFile().Answer(File);
        QString Error;
        ExpectError(&Error);
        EXPECT_FALSE(Editor->FileOpen());
        EXPECT_FALSE(Error.isEmpty());
        // A failed load drops the name together with the contents. If the old path stayed, the
        // next plain save would write the empty definition over it.
        EXPECT_TRUE(Editor->FileName.isEmpty());
        EXPECT_FALSE(Editor->GetSaveMethod());
        EXPECT_EQ(Def.QueryCount(), 1);
        EXPECT_EQ(Def.Queries(0)->ValueCount(), 0);
        EXPECT_EQ(TableWindows(), 0);
        EXPECT_FALSE(Editor->IsChanged());
    }
    // No pass may have built the foreign component, not even for a moment.
    EXPECT_EQ(TFilesTestIntruder::Made, 0);
    // A later save asks for a name: the user's file is never overwritten with nothing.
    Editor->SetIsChanged(true);
    Script.ExpectSaveFile(QStringLiteral("Salvar Como")).Cancel();
    EXPECT_FALSE(Editor->FileSave(false, false));
    EXPECT_EQ(Bytes(Path), Original);
}

TEST_F(QueryEditorFiles, AWriteThatFailsIsNeverReportedAsSaved) {
    const QString Locked = Dir.filePath(QStringLiteral("Trancada"));
    ASSERT_TRUE(QDir().mkpath(Locked));
    // Read and enter rights without write: the folder can be looked into, but no file can be
    // created in it.
    ASSERT_EQ(chmod(Locked.toLocal8Bit().constData(), 0500), 0);
    // As root a folder without write permission still takes files: a missing folder always fails.
    const bool Root = geteuid() == 0;
    // For root the target lies in a subfolder that does not exist, so the write fails for a
    // different reason but with the same outcome.
    const QString Target = Root ? Dir.filePath(QStringLiteral("Sumiu/Consulta.npq")) : Locked + QStringLiteral("/Consulta.npq");
    const struct {
        const char* Name;
        bool Named;  // FileName set: the plain save; else the save dialog answers Target
    } Cases[] = {{"named file", true}, {"save as", false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Changed(QString::fromLatin1(C.Name));
        // The named case goes straight to the write, while the other gets its target from the save
        // dialog; the write error must be handled alike on both ways.
        Editor->FileName = C.Named ? Target : QString();
        if (!C.Named) {
            Script.ExpectSaveFile(QStringLiteral("Salvar Como")).Answer(Target);
        }
        const int Before = Captions;
        QString Error;
        ExpectError(&Error);
        EXPECT_FALSE(Editor->FileSave(false, false));
        EXPECT_FALSE(Error.isEmpty());
        EXPECT_TRUE(Editor->IsChanged());
        EXPECT_EQ(Captions, Before);
        // The name chosen in the dialog is taken over after a successful write, so here it stays
        // empty; the name that was set before is kept.
        EXPECT_EQ(S(Editor->FileName), C.Named ? S(Target) : std::string());
        EXPECT_FALSE(QFile::exists(Target));
    }
    // Write permission is given back before QTemporaryDir removes the folder at the end of the
    // test.
    chmod(Locked.toLocal8Bit().constData(), 0700);
}

}  // namespace
