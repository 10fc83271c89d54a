// What the schema and the data model offer reports and hosts: report-variables and report
// libraries from the plug-in folders only, the cursor defaults, library folders, export checks,
// external variables, report kind and activity lookups and field display setup.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>
#include <utility>

#include "TarnexPaths.h"
#include "core/nUtilDll.h"
#include "core/nUtilHelp.h"
#include "data/datasets/nClientDataSet_U.h"
#include "platform/db/MemTable.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/DesktopInteraction.h"
#include "tests/query/SchemaFixture.h"
#include "ui/nInputDlg_U.h"
#include "ui/nListBox_U.h"

namespace {

// The build supplies this folder, which holds the small libraries that the tests load.
const QString Helpers = QStringLiteral(TARNEX_TEST_HELPERS_DIR);

// Tells whether this process has a library loaded, by searching the list of mapped files that
// Linux keeps under /proc. Only the file name is compared, so a copy with the same name in another
// folder counts as well. It answers False if the list cannot be opened.
bool Mapped(const QString& File) {
    QFile Maps(QStringLiteral("/proc/self/maps"));
    return Maps.open(QIODevice::ReadOnly) && Maps.readAll().contains(QFileInfo(File).fileName().toUtf8());
}

// Runs the call and returns the message of the Exception it raises, or "none" if it returns
// normally. Exceptions of other types are not caught here and fail the test.
std::string RaisedText(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const Exception& E) {
        return S(E.Message());
    }
    return "none";
}

class ModelServicesTest : public ::testing::Test {
protected:
    // The plug-in folders are shared by the whole process, so they are narrowed to the helpers for
    // each test and restored in TearDown.
    void SetUp() override { nUtilDll::DefinirPastasPlugins({Helpers}); }
    void TearDown() override {
        nUtilDll::RestaurarPastasPlugins();
        // Verify answers an empty text when the script has nothing to complain about, so a problem
        // with the scripted dialogs fails the test even if its own checks passed.
        EXPECT_EQ(S(Script.Verify()), "");
    }

    TScriptedInteraction Script;
    // Installs Script as the one who answers dialogs. Declared after Script, it is destroyed
    // first, so the installed interaction is never a dead object.
    rtl::TInteractionGuard Guard{Script};
};

// ---- Report libraries ---------------------------------------------------------------------------

TEST_F(ModelServicesTest, ReportVariablesComeFromABareNameInThePluginFolders) {
    TnpqModel Model;
    // With no library named, the lookups give neutral answers instead of raising: -1 for an index,
    // a fixed text for a value, and a list left empty.
    EXPECT_EQ(Model.VariableIndex(QStringLiteral("EMPRESA")), -1);
    EXPECT_EQ(S(Model.VariableText(0, true, {})), "RepVar = nil");
    TStringList All;
    Model.VariableLoadAll(&All);
    EXPECT_EQ(All.Count(), 0);

    // Finds the real file behind the name. Checking it first matters: if the library were missing,
    // the refusals below would prove nothing.
    const QString File = nUtilDll::LocalizarDll(QStringLiteral("npq_variaveis.dll"));
    ASSERT_FALSE(File.isEmpty());
    // Only a bare name is accepted. The first two entries lead to the very library that is
    // accepted later, but are written as paths; the others are a subfolder, an absent file, and a
    // library that exists but offers no report variables.
    for (const QString& Refused :
         {File, Helpers + QStringLiteral("/../") + QFileInfo(Helpers).fileName() + QStringLiteral("/npq_variaveis.dll"),
          QStringLiteral("sub/npq_variaveis.dll"), QStringLiteral("npq_ausente.dll"), QStringLiteral("dll_classe.dll")}) {
        Model.SetRepVarDllName(Refused);
        EXPECT_EQ(Model.RepVar(), nullptr) << S(Refused);
        EXPECT_EQ(S(Model.VariableText(0, true, {})), "RepVar = nil") << S(Refused);
    }
    // A refused name must leave nothing loaded, including the library that was found but turned
    // out to be the wrong kind.
    EXPECT_FALSE(Mapped(File));
    EXPECT_FALSE(Mapped(QStringLiteral("libdll_classe.so")));

    Model.SetRepVarDllName(QStringLiteral("npq_variaveis.dll"));
    // Names are matched without regard to case, and indexes start at 0: "data" finds DATA, the
    // second variable.
    EXPECT_EQ(Model.VariableIndex(QStringLiteral("data")), 1);
    // The parameters reach the library in their order and come back joined by a comma.
    EXPECT_EQ(S(Model.VariableText(0, true, {QStringLiteral("a"), QStringLiteral("b")})), "EMPRESA:fim:a,b");
    Model.VariableLoadAll(&All);
    EXPECT_EQ(S(All.Text()), "EMPRESA\r\nDATA\r\n");
    TnpqRepVar* Vars = Model.RepVar();
    ASSERT_NE(Vars, nullptr);
    // The object is created once and then reused, and the model owns it, so callers must not free
    // it.
    EXPECT_EQ(Model.RepVar(), Vars);
    EXPECT_EQ(Vars->Owner(), &Model);
    EXPECT_TRUE(Mapped(File));
    // A copy takes no report-variables object.
    TnpqModel Copy;
    Copy.Assign(&Model);
    EXPECT_TRUE(Copy.RepVarDllName().isEmpty());
}

TEST_F(ModelServicesTest, TheReportVariablesLibraryGoesWithItsSchema) {
    const QString File = nUtilDll::LocalizarDll(QStringLiteral("npq_variaveis.dll"));
    {
        // The inner scope ends the model's life before the last check: the library has to stay
        // loaded while the model exists and be released with it. The name works without its
        // extension too.
        TnpqModel Model;
        Model.SetRepVarDllName(QStringLiteral("npq_variaveis"));
        ASSERT_NE(Model.RepVar(), nullptr);
        EXPECT_TRUE(Mapped(File));
    }
    EXPECT_FALSE(Mapped(File));
}

// The report of the test library: its handle, and a table whose SetParamValue and ReportarErro
// keep what the library gives.
class TTestReport : public TnpqReportCodeSource {
public:
    // Fills the function table handed to the library, with its size and version first. The entries
    // are plain function pointers, so the lambdas cannot capture this object and reach it through
    // Current instead.
    explicit TTestReport(std::int32_t Handle) : FHandle(Handle) {
        FApi.Size = sizeof(TnrwApi);
        FApi.Versao = NRW_API_VERSAO;
        // The value arrives as a pointer and a length, so the string is built from both and does
        // not depend on a terminator. The text must be a number, because std::stoi throws
        // otherwise.
        FApi.SetParamValue = [](std::int32_t, const char*, std::int32_t, const char* Value, std::int32_t Length) {
            Current->Seen = std::stoi(std::string(Value, static_cast<std::size_t>(Length)));
            return std::int32_t(nrwOk);
        };
        // Keeps the message, which arrives as UTF-8 with its length, until TakeReportCodeError
        // collects it.
        FApi.ReportarErro = [](std::int32_t, const char* Message, std::int32_t Length) {
            Current->Error = QString::fromUtf8(Message, Length);
            return std::int32_t(nrwOk);
        };
    }
    // Asking for the handle also makes this report the target of the callbacks. It must therefore
    // happen before the library calls back, and with several reports the one asked last receives
    // the results.
    std::int32_t ReportCodeHandle() const override {
        Current = const_cast<TTestReport*>(this);
        return FHandle;
    }
    const TnrwApi* ReportCodeApi() const override { return &FApi; }
    // Hands over the error and empties it in one step, so an old message cannot be reported again
    // for a later call. Error is mutable because this method is const.
    QString TakeReportCodeError() const override { return std::exchange(Error, QString()); }
    mutable std::int32_t Seen = 0;
    mutable QString Error;

private:
    // Shared by all the test reports, so only one of them can be in use at a time.
    static inline TTestReport* Current = nullptr;
    std::int32_t FHandle;
    // The empty braces zero the table, leaving the entries that the constructor does not fill as
    // null.
    TnrwApi FApi{};
};

TEST_F(ModelServicesTest, DLLExecuteRunsImprimirAndAlwaysUnloadsTheLibrary) {
    TnpqModel Model;
    const QString File = nUtilDll::LocalizarDll(QStringLiteral("npq_relatorio.dll"));
    ASSERT_FALSE(File.isEmpty());

    // The handle doubles as test data: the library sends it back through SetParamValue, so finding
    // 41 in Seen shows that Imprimir ran with this report.
    TTestReport Report(41);
    Model.DLLExecute(&Report, QStringLiteral("npq_relatorio.dll"));
    EXPECT_EQ(Report.Seen, 41);
    // The library must be gone as soon as the call returns. The same check follows the failing
    // calls, because unloading may not depend on success.
    EXPECT_FALSE(Mapped(File));
    // The path the plug-in loader itself finds is accepted.
    TTestReport ByPath(7);
    Model.DLLExecute(&ByPath, File);
    EXPECT_EQ(ByPath.Seen, 7);

    // An error status raises what the library reported.
    TTestReport Refused(0);
    EXPECT_EQ(RaisedText([&] { Model.DLLExecute(&Refused, QStringLiteral("npq_relatorio")); }), "Relatório recusado");
    EXPECT_FALSE(Mapped(File));

    // This failure comes after the library has already called back: Seen holds -3, and the error
    // text is still raised.
    TTestReport Failing(-3);
    EXPECT_EQ(RaisedText([&] { Model.DLLExecute(&Failing, QStringLiteral("npq_relatorio")); }), "Relatório falhou");
    EXPECT_EQ(Failing.Seen, -3);
    EXPECT_FALSE(Mapped(File));

    // The library loads but has no Imprimir, which is a different error from a file that is not
    // found. It has to be unloaded on this path too.
    EXPECT_EQ(RaisedText([&] { Model.DLLExecute(&Report, QStringLiteral("dll_classe.dll")); }),
              "Method \"Imprimir\" not found or not exported.");
    EXPECT_FALSE(Mapped(QStringLiteral("libdll_classe.so")));

    // Anything but the loader's own file for a name is never loaded.
    QTemporaryDir Outside;
    // A real copy that could be loaded, outside the plug-in folders, so its refusal is due to
    // where it lies and not to its content.
    const QString Copy = Outside.filePath(QStringLiteral("libnpq_relatorio.so"));
    ASSERT_TRUE(QFile::copy(File, Copy));
    // This path ends at the accepted file but goes up one folder and down again. Spelled
    // differently from what the loader finds, it has to be refused.
    const QString Climb = Helpers + QStringLiteral("/../") + QFileInfo(Helpers).fileName() +
                          QStringLiteral("/libnpq_relatorio.so");
    for (const QString& Name : {QStringLiteral("npq_ausente.dll"), Copy, Climb, QStringLiteral("helpers/npq_relatorio.dll"),
                                QStringLiteral("C:\\rel\\npq_relatorio.dll"), QString()}) {
        // Seen still holds the value of an earlier run, so it is reset; 0 afterwards shows that
        // Imprimir did not run. The message repeats the name as given, which for an empty name
        // leaves nothing after the colon.
        Report.Seen = 0;
        EXPECT_EQ(RaisedText([&] { Model.DLLExecute(&Report, Name); }), "Dll not found: " + S(Name));
        EXPECT_EQ(Report.Seen, 0);
    }
    EXPECT_FALSE(Mapped(Copy));
}

// ---- Cursor defaults and checks -----------------------------------------------------------------

TEST_F(ModelServicesTest, CursorOperationsShowTheirSignatureAndAnswerTheirDefault) {
    TnpqModel Model;
    // These start values differ from the defaults, so a change can be told from no change:
    // TabFieldIndex has to overwrite 5 and 6 with -1, while the Check calls have to leave "v" as
    // it is.
    SmallInt Tab = 5;
    SmallInt Fld = 6;
    QString Var = QStringLiteral("v");
    // Each row holds the signature that the call shows, the call itself and its answer as text.
    // Booleans become 0 or 1, and a call without a result gives an empty text. "0v" therefore
    // reads as False followed by the untouched variable.
    const struct {
        const char* Text;
        std::function<std::string()> Call;
        std::string Result;
    } Cases[] = {
        {"function TnpqSchema.GetTabActive: Boolean;", [&] { return std::to_string(Model.TabActive()); }, "0"},
        {"procedure TnpqSchema.SetTabActive(const Value: Boolean);", [&] { Model.SetTabActive(true); return std::string(); }, ""},
        {"procedure TnpqSchema.TabOpen;", [&] { Model.TabOpen(); return std::string(); }, ""},
        {"procedure TnpqSchema.TabClose;", [&] { Model.TabClose(); return std::string(); }, ""},
        {"function TnpqSchema.TabFieldCount(_ATable: Integer): Integer;", [&] { return std::to_string(Model.TabFieldCount(0)); }, "-1"},
        {"function TnpqSchema.TabEof: boolean;", [&] { return std::to_string(Model.TabEof()); }, "1"},
        {"function TnpqSchema.TabBof: boolean;", [&] { return std::to_string(Model.TabBof()); }, "1"},
        {"procedure TnpqSchema.TabPrior;", [&] { Model.TabPrior(); return std::string(); }, ""},
        {"procedure TnpqSchema.TabNext;", [&] { Model.TabNext(); return std::string(); }, ""},
        {"function TnpqSchema.TabRecordCount: Integer;", [&] { return std::to_string(Model.TabRecordCount()); }, "-1"},
        {"procedure TnpqSchema.TabLast;", [&] { Model.TabLast(); return std::string(); }, ""},
        {"procedure TnpqSchema.TabFirst;", [&] { Model.TabFirst(); return std::string(); }, ""},
        {"procedure TnpqSchema.TabFirstAll;", [&] { Model.TabFirstAll(); return std::string(); }, ""},
        {"procedure TnpqSchema.TabRefresh;", [&] { Model.TabRefresh(); return std::string(); }, ""},
        {"function TnpqSchema.TabFieldName(_ATab, _AFld: Integer): string;", [&] { return S(Model.TabFieldName(0, 0)); }, ""},
        {"function TnpqSchema.TabAsString(_ATab, _AFld: Integer): string;", [&] { return S(Model.TabAsString(0, 0)); }, ""},
        {"function TnpqSchema.TabDataType(_ATab, _AFld: Integer): TFieldType;",
         [&] { return std::to_string(static_cast<int>(Model.TabDataType(0, 0))); }, "255"},
        {"function TnpqSchema.TabDisplayText(_ATab, _AFld: Integer): string;", [&] { return S(Model.TabDisplayText(0, 0)); }, ""},
        {"function TnpqSchema.TabImage(_ATab, _AFld: Integer): TPicture;",
         [&] { return std::to_string(Model.TabImage(0, 0) == nullptr); }, "1"},
        {"function TnpqSchema.TabIsNull(_ATab, _AFld: Integer): boolean;", [&] { return std::to_string(Model.TabIsNull(0, 0)); }, "1"},
        {"function TnpqSchema.TabAsInteger(_ATab, _AFld: Integer): Integer;", [&] { return std::to_string(Model.TabAsInteger(0, 0)); }, "0"},
        {"function TnpqSchema.TabAsInt64(_ATab, _AFld: Integer): Int64;", [&] { return std::to_string(Model.TabAsInt64(0, 0)); }, "0"},
        {"function TnpqSchema.TabAsFloat(_ATab, _AFld: Integer): Double;", [&] { return std::to_string(Model.TabAsFloat(0, 0)); }, "0.000000"},
        {"function TnpqSchema.TabAsDateTime(_ATab, _AFld: Integer): TDateTime;",
         [&] { return std::to_string(static_cast<double>(Model.TabAsDateTime(0, 0))); }, "0.000000"},
        {"procedure TnpqSchema.TabFieldIndex(_ATabFldName: string; var _ATab, _AFld: SmallInt);",
         [&] { Model.TabFieldIndex(QStringLiteral("X"), Tab, Fld); return std::to_string(Tab) + "," + std::to_string(Fld); }, "-1,-1"},
        {"function TnpqSchema.TabFldFormatText(_ATab, _AFld: Integer; _AValue: string): string;",
         [&] { return S(Model.TabFldFormatText(0, 0, QStringLiteral("x"))); }, ""},
        {"function TnpqSchema.CheckDataModel(var _ADataModel: string; _ALookup: Boolean): Boolean;",
         [&] { return std::to_string(Model.CheckDataModel(Var, true)) + S(Var); }, "0v"},
        {"function TnpqSchema.CheckDataBase(var _ADataBase: string; _ALookup: Boolean): Boolean;",
         [&] { return std::to_string(Model.CheckDataBase(Var, true)) + S(Var); }, "0v"},
        {"function TnpqSchema.CheckFilter(var _AFilter: string; _ALookup: Boolean): Boolean;",
         [&] { return std::to_string(Model.CheckFilter(Var, false)) + S(Var); }, "0v"},
        {"function TnpqSchema.CheckReport(var _AReport: string; _ALookup: Boolean): Boolean;",
         [&] { return std::to_string(Model.CheckReport(Var, false)) + S(Var); }, "0v"},
        {"procedure TnpqSchema.ExecLinkedConsult(Sender: TObject);", [&] { Model.ExecLinkedConsult(nullptr); return std::string(); }, ""},
        {"procedure TnpqSchema.LoadScapes(_AScapesList: TObject);", [&] { Model.LoadScapes(nullptr); return std::string(); }, ""},
        {"procedure TnpqSchema.SaveScapes(_AScapesList: TObject);", [&] { Model.SaveScapes(nullptr); return std::string(); }, ""},
    };
    for (const auto& C : Cases) {
        // The message has to be announced before the call that shows it. Afterwards the last
        // record is compared in full with the signature.
        Script.ExpectMessage(QString::fromLatin1(C.Text));
        EXPECT_EQ(C.Call(), C.Result) << C.Text;
        ASSERT_FALSE(Script.Records().empty());
        EXPECT_EQ(S(Script.Records().back().Text), C.Text);
    }
    // These two answer True without a word.
    EXPECT_TRUE(Model.CheckCosult(Var, true));
    EXPECT_TRUE(Model.CheckDicionario(Var, true));
    // The number of records still equals the number of rows, which proves that the two calls above
    // showed nothing.
    EXPECT_EQ(Script.Records().size(), std::size(Cases));
    // A plain schema's external variable: its signature and nothing.
    TTestSchema Schema;
    Script.ExpectMessage(QStringLiteral("GetExternalVar"));
    EXPECT_EQ(S(Schema.GetExternalVar(QStringLiteral("A"))), "");
    EXPECT_EQ(S(Script.Records().back().Text), "function TnpqSchema.GetExternalVar(_AName: String): String;");
    // Catalogue operations of a connected model are abstract here.
    EXPECT_THROW(Model.GetDatabaseNames(&*std::make_unique<TStringList>()), EAbstractError);
    EXPECT_THROW(Model.AutoLoad(QStringLiteral("BASE"), false, nullptr), EnpqError);
}

// ---- Folders, exports, external variables -------------------------------------------------------

TEST_F(ModelServicesTest, PegarDirCompletoTakesTheFirstFolderHoldingTheFile) {
    QTemporaryDir A, B;
    TnpqModel Model;
    // With no folders set the answer is empty, not the bare file name.
    EXPECT_EQ(S(Model.PegarDirCompleto(QStringLiteral("Rel1.dll"))), "");
    TStringList Folders;
    // One folder is given without a final slash and one with it. The setter adds the missing one,
    // which is why the list read back differs from the list passed in.
    Folders.Add(A.path());
    Folders.Add(B.path() + u'/');
    Model.SetDirBaseDLL(&Folders);
    EXPECT_EQ(S(Model.DirBaseDLL()->Strings(0)), S(A.path() + u'/'));
    // Neither folder holds the file yet, so the first folder is used as the fallback. An empty
    // name gives that folder alone.
    EXPECT_EQ(S(Model.PegarDirCompleto(QStringLiteral("Rel1.dll"))), S(A.path() + QStringLiteral("/Rel1.dll")));
    EXPECT_EQ(S(Model.PegarDirCompleto(QString())), S(A.path() + u'/'));
    // An empty file is enough, since only its existence counts. Now the second folder wins over
    // the first, which still lacks the file.
    QFile File(B.filePath(QStringLiteral("Rel1.dll")));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.close();
    EXPECT_EQ(S(Model.PegarDirCompleto(QStringLiteral("Rel1.dll"))), S(B.filePath(QStringLiteral("Rel1.dll"))));
    // An absolute path is returned unchanged, and the file need not exist.
    EXPECT_EQ(S(Model.PegarDirCompleto(QStringLiteral("/abs/Rel1.dll"))), "/abs/Rel1.dll");

    // The final slash is added even to an empty folder, so clearing the setting gives "/", the
    // root, and not an empty text.
    Model.SetDirBaseFontes(QString());
    EXPECT_EQ(S(Model.DirBaseFontes()), "/");
    Model.SetDirBaseFontes(QStringLiteral("/fontes"));
    EXPECT_EQ(S(Model.DirBaseFontes()), "/fontes/");
}

TEST_F(ModelServicesTest, ExportQueryRefusesInAnErrorDialogAndCompletesBareNames) {
    TDialogRecorder Recorder;
    QStringList& Dialogs = Recorder.Texts;
    TnpqModel Model;
    TkbmMemTable Query;
    QString Name = QStringLiteral("saida.dbf");
    // The four refusals are a missing query, two export types that are not accepted, and a blank
    // name. Each answers False and adds one dialog, in this order; the messages give the export
    // type as its number.
    EXPECT_FALSE(Model.ExportQuery(nullptr, Name, npqExportDbase, false));
    EXPECT_FALSE(Model.ExportQuery(&Query, Name, npqExportText, false));
    EXPECT_FALSE(Model.ExportQuery(&Query, Name, npqExportUnknown, false));
    QString Blank = QStringLiteral("  ");
    EXPECT_FALSE(Model.ExportQuery(&Query, Blank, npqExportDbase, false));
    EXPECT_EQ(S(Dialogs.join('|')),
              "Erro: Parâmetro de cQuery de método de ExportQuery não pode ser em branco.|"
              "Erro: O método de ExportTable não aceita tipo de arquivo 14.|"
              "Erro: O método de ExportTable não aceita tipo de arquivo 0.|"
              "Erro: Nome de tabela não pode ser em branco.");
    // A refused call leaves the caller's file name as it was; only an accepted one completes it.
    EXPECT_EQ(S(Name), "saida.dbf");

    Dialogs.clear();
    for (const TnpqExportType Type : {npqExportAdvantage, npqExportParadox, npqexRtf, npqExportRichTextPuro}) {
        // Created anew for each type because the call rewrites its argument. A name reused from
        // the previous round would already contain a folder and would not test the completion.
        QString Bare = QStringLiteral("saida.dbf");
        EXPECT_TRUE(Model.ExportQuery(&Query, Bare, Type, true));
        EXPECT_EQ(S(Bare), S(rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("saida.dbf")));
    }
    // A name that already has a folder is kept as it stands.
    QString WithFolder = QStringLiteral("/tmp/saida.dbf");
    EXPECT_TRUE(Model.ExportQuery(&Query, WithFolder, npqExportClipper, false));
    EXPECT_EQ(S(WithFolder), "/tmp/saida.dbf");
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(ModelServicesTest, ExternalVariablesAskTheHostAndStoreWhatItSets) {
    TnpqModel Model;
    EXPECT_EQ(S(Model.GetExternalVar(QStringLiteral("Ausente"))), "");
    // Variables are kept as name=value lines and found without regard to case. With no handler
    // set, the stored value is the answer, and an unknown name gives an empty text.
    Model.ExternalVar()->Add(QStringLiteral("Empresa=1"));
    EXPECT_EQ(S(Model.GetExternalVar(QStringLiteral("empresa"))), "1");

    QString Given;
    bool Store = false;
    // The handler receives the stored value in Value and may replace it. What it leaves there is
    // the answer in any case; Assign only decides whether the list is changed as well.
    Model.OnGetExternalVar = [&](TObject* Sender, const QString& Name, QString& Value, bool& Assign) {
        EXPECT_EQ(Sender, &Model);
        Given = Name + u'=' + Value;
        Value = Name == QLatin1String("Empresa") ? QStringLiteral("2") : QString();
        Assign = Store;
    };
    EXPECT_EQ(S(Model.GetExternalVar(QStringLiteral("Empresa"))), "2");
    EXPECT_EQ(S(Given), "Empresa=1");
    // Store is still False, so the caller got "2" but the list keeps "1".
    EXPECT_EQ(S(Model.ExternalVar()->Values(QStringLiteral("Empresa"))), "1");
    Store = true;
    EXPECT_EQ(S(Model.GetExternalVar(QStringLiteral("Empresa"))), "2");
    EXPECT_EQ(S(Model.ExternalVar()->Text()), "Empresa=2\r\n");
    // The handler asks to store an empty value for a name that has no line. The answer is empty
    // and no line is added.
    EXPECT_EQ(S(Model.GetExternalVar(QStringLiteral("Filial"))), "");
    EXPECT_EQ(S(Model.ExternalVar()->Text()), "Empresa=2\r\n");
    // An empty value removes the line.
    Model.OnGetExternalVar = [](TObject*, const QString&, QString& Value, bool& Assign) {
        Value.clear();
        Assign = true;
    };
    EXPECT_EQ(S(Model.GetExternalVar(QStringLiteral("Empresa"))), "");
    EXPECT_EQ(Model.ExternalVar()->Count(), 0);
}

TEST_F(ModelServicesTest, ShowHelpOpensTheModesFileAtTheTopic) {
    QStringList Opened;
    // Replaces the function that opens addresses by one that only notes them, so no help viewer
    // starts. It refers to a local list, so the previous function is put back before the test
    // ends.
    const auto Previous = nUtilHelp::DefinirAbridorUrl([&](const QUrl& Url) {
        Opened.append(Url.toString());
        return true;
    });
    TnpqModel Model;
    const QString Folder = QUrl::fromLocalFile(rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder())).toString();
    // The topic number selects the form of the address: 0 opens the index, -1 the search, and a
    // positive number that context. The mode selects the file, one for queries and another for
    // reports.
    Model.ShowHelp(npqHelpQuery, 0);
    Model.ShowHelp(npqHelpReport, -1);
    Model.ShowHelp(npqHelpReport, 42);
    Model.About()->SetHelpFile(QStringLiteral("/ajuda/rel.chm"));
    Model.ShowHelp(npqHelpReport, 7);
    // A blank help file counts as none, so the standard file for reports in the program folder is
    // used again.
    Model.About()->SetHelpFile(QStringLiteral("  "));
    Model.ShowHelp(npqHelpReport, 0);
    nUtilHelp::DefinirAbridorUrl(Previous);
    EXPECT_EQ(S(Opened.join('|')), S(Folder + QStringLiteral("npqUSER.HLP?indice|") + Folder +
                                       QStringLiteral("nrwUSER.HLP?busca=|") + Folder +
                                       QStringLiteral("nrwUSER.HLP?contexto=42|file:///ajuda/rel.chm?contexto=7|") +
                                       Folder + QStringLiteral("nrwUSER.HLP?indice")));
}

// ---- Report kinds and activities ----------------------------------------------------------------

void ChooseItem(TModalWindow& W, const char* Expected, int Pick) {
    // Answers an open list dialog: checks its caption, selects a line and confirms. The cast to a
    // reference throws if another form was opened, so a wrong dialog cannot go unnoticed. The line
    // has to be selected before the click, which takes the selection as the answer.
    auto& Form = dynamic_cast<TnListBoxForm&>(W);
    EXPECT_EQ(S(Form.Caption()), Expected);
    Form.nListBox()->SetItemIndex(Pick);
    TLiveWindow(W).Click("ButtonOK");
}

TEST_F(ModelServicesTest, ReportKindsAndActivitiesAreCheckedAndPickedFromTheHostsList) {
    TnpqModel Model;
    QString Kind = QStringLiteral("X");
    Integer Activity = 9;
    // Without a handler there is no list to check against, so whatever value comes in is accepted
    // and kept, and no dialog opens even though a lookup was requested.
    EXPECT_TRUE(Model.CheckTipoRelatorio(Kind, true));
    EXPECT_TRUE(Model.CheckAtividade(Activity, true));
    EXPECT_EQ(S(Kind), "X");
    EXPECT_EQ(Activity, 9);

    // The handlers read this variable by reference, so the test can change the separator later
    // without installing them again.
    QString Separator = QStringLiteral(" - ");
    Model.OnGetTipoRelatorio = [&](TObject*, TStrings* Items, QString& Sep) {
        Items->Add(QStringLiteral("VEN - Vendas"));
        Items->Add(QStringLiteral("FIN - Financeiro"));
        Sep = Separator;
    };
    Model.OnGetAtividade = [&](TObject*, TStrings* Items, QString& Sep) {
        Items->Add(QStringLiteral("1 - Comércio"));
        Items->Add(QStringLiteral("22 - Indústria"));
        Items->Add(QStringLiteral("x - Nenhuma"));
        Sep = Separator;
    };
    // Without a lookup, the value is compared with the part of each line before the separator,
    // ignoring case: "fin" matches "FIN - Financeiro", while "OUT" matches nothing and is refused.
    Kind = QStringLiteral("fin");
    EXPECT_TRUE(Model.CheckTipoRelatorio(Kind, false));
    Kind = QStringLiteral("OUT");
    EXPECT_FALSE(Model.CheckTipoRelatorio(Kind, false));
    Activity = 22;
    EXPECT_TRUE(Model.CheckAtividade(Activity, false));

    // The dialog's answer has to be scripted before the call that opens it. With a lookup, even a
    // value already in the list leads to the dialog.
    Script.ExpectModal(QStringLiteral("Tipos de relatórios")).Do([](TModalWindow& W) {
        auto& Form = dynamic_cast<TnListBoxForm&>(W);
        EXPECT_EQ(Form.nListBox()->ItemIndex(), 1);  // opens on the line of the value
        ChooseItem(W, "Tipos de relatórios", 0);
    });
    Kind = QStringLiteral("FIN");
    EXPECT_TRUE(Model.CheckTipoRelatorio(Kind, true));
    // Only the part before the separator comes back, so picking "VEN - Vendas" gives "VEN".
    EXPECT_EQ(S(Kind), "VEN");

    Script.ExpectModal(QStringLiteral("Atividade do relatórios")).Do([](TModalWindow& W) {
        ChooseItem(W, "Atividade do relatórios", 1);
    });
    Activity = 1;
    EXPECT_TRUE(Model.CheckAtividade(Activity, true));
    // The second line is "22 - Indústria"; its part before the separator is converted to the
    // number 22.
    EXPECT_EQ(Activity, 22);
    Script.ExpectModal(QStringLiteral("Atividade")).Do([](TModalWindow& W) { ChooseItem(W, "Atividade do relatórios", 2); });
    EXPECT_TRUE(Model.CheckAtividade(Activity, true));
    // The picked line is "x - Nenhuma". "x" is not a number, so the activity becomes 0, and the
    // call still answers True.
    EXPECT_EQ(Activity, 0);
    Script.ExpectModal(QStringLiteral("Atividade")).Do([](TModalWindow& W) {
        TLiveWindow(W).Click("ButtonCancelar");
    });
    Activity = 1;
    EXPECT_FALSE(Model.CheckAtividade(Activity, true));
    // Cancelling answers False and keeps the value that the caller passed in.
    EXPECT_EQ(Activity, 1);

    // Without a separator the whole line is the value.
    Separator.clear();
    Script.ExpectModal(QStringLiteral("Tipos")).Do([](TModalWindow& W) { ChooseItem(W, "Tipos de relatórios", 1); });
    EXPECT_TRUE(Model.CheckTipoRelatorio(Kind, true));
    EXPECT_EQ(S(Kind), "FIN - Financeiro");
}

// ---- Field display ------------------------------------------------------------------------------

TEST_F(ModelServicesTest, ConfigFieldsSetsUpTheTypedFieldsDefinition) {
    TComponent Owner;
    TkbmMemTable Data(&Owner);
    // The fields are created with Owner as their owner, which frees them, so the test deletes
    // nothing itself.
    auto* Sim = new TnStringField(&Owner);
    Sim->SetFieldName(QStringLiteral("SIM"));
    Sim->SetSize(1);
    Sim->SetDataSet(&Data);
    auto* Plain = new TStringField(&Owner);
    Plain->SetFieldName(QStringLiteral("PLAIN"));
    Plain->SetSize(1);
    Plain->SetDataSet(&Data);
    // The fields have to be attached to the data set by now, because the table is created from
    // them.
    Data.CreateTable();
    Data.Open();
    // Starts a new row, so that the field can take a value to display. The row is never posted; it
    // is cancelled at the end.
    Data.Append();
    Sim->SetAsString(QStringLiteral("S"));

    TnpqModel Model;
    TnpqDataModelField Value;
    // Names and values are two lists with ";" between the items, paired by position: "Sim" with
    // "S" and "Não" with "N". A stored "S" is then displayed as "Sim".
    Value.SetCtrlNames(QStringLiteral("Sim;Não"));
    Value.SetCtrlValues(QStringLiteral("S;N"));
    Model.ConfigFields(Sim, 0, &Value);
    TnFieldDefinicao* Def = Sim->Definicao();
    EXPECT_EQ(S(Def->NomesValores()->Text()), "Sim=S\r\nNão=N\r\n");
    EXPECT_EQ(S(Sim->DisplayText()), "Sim");
    EXPECT_EQ(S(Model.QueDisplayText(Sim)), "Sim");

    // Line breaks when the names hold no ";".
    Value.SetCtrlNames(QStringLiteral("Sim\r\nNão"));
    Value.SetCtrlValues(QStringLiteral("S\r\nN"));
    Model.ConfigFields(Sim, 0, &Value);
    EXPECT_EQ(S(Def->NomesValores()->Text()), "Sim=S\r\nNão=N\r\n");

    // The same definition object is used again, so both lists are emptied first to let the mask be
    // tested alone.
    Value.SetCtrlNames(QString());
    Value.SetCtrlValues(QString());
    Value.SetMask(QStringLiteral("@1"));
    Model.ConfigFields(Sim, 0, &Value);
    // The number after "@" in the mask becomes the kind of date, here 1, and the date handler is
    // attached to the field.
    EXPECT_EQ(Def->TipoData(), static_cast<TnTipoData>(1));
    // Two events are equal when they hold the same object and the same method, so this also checks
    // that the handler belongs to this field's definition.
    EXPECT_TRUE(Sim->OnGetText == MakeEvent(Def, &TnFieldDefinicao::FieldDateGetTextEvent));

    // The mask "@1" is still set from the step before, so this also shows that "#" as the names
    // takes precedence over it.
    Value.SetCtrlNames(QStringLiteral("#"));
    Model.ConfigFields(Sim, 0, &Value);
    EXPECT_TRUE(Sim->OnGetText == MakeEvent(Def, &TnFieldDefinicao::FieldCriptografarGetTextEvent));

    // A plain TStringField has no definition to configure. The model reports that in a message and
    // leaves the field without a handler, instead of failing.
    Script.ExpectMessage(QStringLiteral("PegarDefinicao"));
    Model.ConfigFields(Plain, 0, &Value);
    EXPECT_EQ(S(Script.Records().back().Text), "TnpqModel.ConfigFields PegarDefinicao é nil");
    EXPECT_FALSE(static_cast<bool>(Plain->OnGetText));
    Data.Cancel();
}

}  // namespace
