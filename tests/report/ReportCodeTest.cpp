// Report code in shared libraries: where libraries come from, Imprimir and the event object of
// ClassDll (the C++ library nrw_eventos and the Free Pascal libraries rel_pascal and rel_classe
// of tests/helpers, the last with its event object as a Pascal class), the message list,
// the screen's hooks, zebra bands, item captions and properties by name, fitting, and the
// service table's answers to bad calls.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cfenv>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <thread>

#include "TarnexPaths.h"
#include "core/nUtilDll.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass/npqEditorHooks.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqPage.h"
#include "query/npqClass/npqParams.h"
#include "tests/report/ReportFixture.h"
#include "ui/nFraListaMensagem_U.h"
#include "ui/nListView_U.h"

namespace {

using reporttest::S;

// Loads real helper libraries as report code and checks both directions of the traffic: the engine
// calling Imprimir or the event object, and the library calling back through the service table
// with the report's handle. Hidden parameters are the channel between test and library: a test
// writes orders such as an action or a failure text, and the library writes back what it saw. An
// event object belongs to the report's parameter set and keeps its library loaded, while
// DLLExecute loads for one run, so tests also check what is still mapped. Later fixtures add a
// parameter screen, page sections or named items to the same base.
const QString Helpers = QStringLiteral(TARNEX_TEST_HELPERS_DIR);

// Searches the process's own memory map for the file name. It is a plain substring test, so
// "libVendas.so" does not match a loaded "Vendas.so", but the shorter name would match both. A map
// that cannot be opened counts as not loaded.
bool Mapped(const QString& FileName) {
    QFile Maps(QStringLiteral("/proc/self/maps"));
    return Maps.open(QIODevice::ReadOnly) && Maps.readAll().contains(FileName.toUtf8());
}

// Turns an engine error into its text so that it can be compared in one line; a call that returns
// normally gives "none". Exceptions of other families pass through and fail the test.
std::string Raised(const std::function<void()>& Call) {
    try {
        Call();
    } catch (const Exception& E) {
        return S(E.Message());
    }
    return "none";
}

// Starts each test with R joined to a data model that looks for libraries in the helper folder.
// Tests declare the parameters they exchange with the library through Hidden, then read and write
// them with P and SetP.
class ReportCodeTest : public reporttest::ReportFixture {
protected:
    TnpqModel Model;

    void SetUp() override {
        ReportFixture::SetUp();
        R->SetDataModel(&Model);
        UseFolders({Helpers});
    }
    // Replaces the folder list instead of adding to it: once a test names two folders of its own,
    // the helper folder is no longer searched until it is set again.
    void UseFolders(const QStringList& Folders) {
        TStringList List;
        for (const QString& F : Folders) {
            List.Add(F);
        }
        Model.SetDirBaseDLL(&List);
    }
    // A parameter the library reads or writes, off the screen.
    void Hidden(const QString& Alias, const QString& Value = QString()) {
        TnpqParamDef Def;
        Def.Alias = Alias;
        Def.Value = Value;
        Def.ParType = npqptUser;
        Def.Visible = false;
        R->Params()->AddParam(Def);
    }
    QString P(const QString& Alias) { return R->Params()->Values(Alias); }
    void SetP(const QString& Alias, const QString& Value) { R->Params()->SetValues(Alias, Value); }
    // Names the library, then asks the parameter set to create the object. The returned pointer is
    // borrowed and goes stale when the set frees or replaces the object. The check here does not
    // stop the caller, which has to test for null itself.
    TnrwReportEvents* MakeEvents(const QString& Library = QStringLiteral("nrw_eventos")) {
        R->SetDllName(Library);
        EXPECT_TRUE(R->Params()->CriarObjetoEvento());
        return R->ReportEvents();
    }
};

// ---- Where report libraries come from -----------------------------------------------------------

TEST_F(ReportCodeTest, BareNamesLoadFromTheDataModelsFoldersInOrder) {
    QTemporaryDir First;
    QTemporaryDir Second;
    // "Vendas" is libVendas.so before Vendas.so, and the first folder that has one wins.
    ASSERT_TRUE(QFile::copy(Helpers + "/libnpq_relatorio.so", Second.filePath("Vendas.so")));
    // The two Vendas files are different libraries, so the outcome shows which one was taken:
    // nrw_eventos leaves "imprimir" in one parameter, npq_relatorio leaves the report's handle in
    // another.
    ASSERT_TRUE(QFile::copy(Helpers + "/libnrw_eventos.so", Second.filePath("libVendas.so")));
    ASSERT_TRUE(QFile::copy(Helpers + "/libnpq_relatorio.so", First.filePath("Relatorio.so")));
    UseFolders({First.path(), Second.path()});
    Hidden(QStringLiteral("handle"));
    Hidden(QStringLiteral("impresso"));

    // The first folder has no Vendas under either name, so the search must go on to the second.
    Model.DLLExecute(&R->ReportCode(), QStringLiteral("Vendas"));
    EXPECT_EQ(S(P("impresso")), "imprimir");
    // The .dll ending of a stored name is no obstacle: it finds Relatorio.so.
    Model.DLLExecute(&R->ReportCode(), QStringLiteral("Relatorio.dll"));
    EXPECT_EQ(S(P("handle")), std::to_string(R->Handle()));
    // DLLExecute keeps nothing loaded after its run. The event object below differs: its library
    // stays mapped until the object is released.
    EXPECT_FALSE(Mapped("libVendas.so"));

    R->SetDllName(QStringLiteral("Vendas"));
    EXPECT_TRUE(R->Params()->CriarObjetoEvento());
    EXPECT_TRUE(Mapped("libVendas.so"));
    R->Params()->LiberarObjetoEvento();
    EXPECT_FALSE(Mapped("libVendas.so"));

    // Only bare names, only from those folders; the working folder is never searched.
    const QString Here = QDir::currentPath();
    // The folder with the libraries becomes the working folder, so a loader that fell back on it,
    // or accepted a relative path, would find Vendas and fail the checks below. The last name is a
    // proper bare name that simply is in neither listed folder.
    ASSERT_TRUE(QDir::setCurrent(Second.path()));
    for (const QString& Name : {QStringLiteral("../x"), QStringLiteral("/usr/lib/x"), QStringLiteral("a/b"),
                                QStringLiteral("../") + QFileInfo(Second.path()).fileName() + "/Vendas",
                                QStringLiteral("nrw_eventos")}) {
        // The two routes report the same failure differently: DLLExecute raises with the name as
        // given, and creating the event object answers false.
        EXPECT_EQ(Raised([&] { Model.DLLExecute(&R->ReportCode(), Name); }), "Dll not found: " + S(Name));
        R->SetDllName(Name);
        EXPECT_FALSE(R->Params()->CriarObjetoEvento()) << S(Name);
    }
    // The working folder is restored before the temporary folders are removed at the end of the
    // test.
    QDir::setCurrent(Here);
    UseFolders({Helpers});
    // This library is found and loaded, so the error is about the entry point and not about the
    // file.
    EXPECT_EQ(Raised([&] { Model.DLLExecute(&R->ReportCode(), QStringLiteral("dll_classe")); }),
              "Method \"Imprimir\" not found or not exported.");
}

TEST_F(ReportCodeTest, OpeningADefinitionLoadsNoCode) {
    TnrwReport Source;
    Source.SetDllName(QStringLiteral("nrw_eventos"));
    // Saving writes the definition into FileItems, and the next line hands that text to R; no file
    // on disk is involved.
    ASSERT_TRUE(Source.SaveFileItems());
    R->FileItems.SetText(Source.FileItems.Text());
    ASSERT_TRUE(R->OpenFileItems(QStringLiteral("A.nrw"), false));
    // The name is carried over as data only. Code is loaded when something asks for the event
    // object or a run, so opening a definition cannot execute it.
    EXPECT_EQ(S(R->DllName()), "nrw_eventos");
    EXPECT_FALSE(Mapped("libnrw_eventos.so"));
    EXPECT_EQ(R->ReportEvents(), nullptr);
}

// ---- Imprimir and the event object ---------------------------------------------------------------

TEST_F(ReportCodeTest, ImprimirRunsOnTheReportAndAFailureRaisesItsMessage) {
    Hidden(QStringLiteral("impresso"));
    Model.DLLExecute(&R->ReportCode(), QStringLiteral("nrw_eventos"));
    EXPECT_EQ(S(P("impresso")), "imprimir");
    SetP(QStringLiteral("falhar"), QStringLiteral("falhou"));
    EXPECT_EQ(Raised([&] { Model.DLLExecute(&R->ReportCode(), QStringLiteral("nrw_eventos")); }), "falhou");
    // The library is released on the error path too, not just after a run that succeeds.
    EXPECT_FALSE(Mapped("libnrw_eventos.so"));
    // The report is still usable by report code.
    SetP(QStringLiteral("falhar"), QString());
    SetP(QStringLiteral("impresso"), QString());
    Model.DLLExecute(&R->ReportCode(), QStringLiteral("nrw_eventos"));
    EXPECT_EQ(S(P("impresso")), "imprimir");
}

TEST_F(ReportCodeTest, TheEventObjectComesFromClassDllAndGoesWithItsSet) {
    Hidden(QStringLiteral("impresso"));
    Hidden(QStringLiteral("secoes"));
    TnrwReportEvents* Events = MakeEvents();
    ASSERT_NE(Events, nullptr);
    EXPECT_EQ(Events->Report(), R.get());
    EXPECT_TRUE(Mapped("libnrw_eventos.so"));
    Events->Imprimir();
    EXPECT_EQ(S(P("impresso")), "evento");
    // The library appends each slot it hears about to one parameter, so both the values and their
    // order are checked by a single text.
    for (const Integer Slot : {0, 8, 51}) {
        Events->BeforeSection(R.get(), Slot);
    }
    EXPECT_EQ(S(P("secoes")), "0,8,51");
    SetP(QStringLiteral("falhar"), QStringLiteral("falhou"));
    EXPECT_EQ(Raised([&] { Events->Imprimir(); }), "falhou");

    // A second one replaces the first; the set's destruction frees it and unloads the library.
    ASSERT_TRUE(R->Params()->CriarObjetoEvento());
    // Events still holds the address of the replaced object and must not be used from here on,
    // which is why the report is asked again.
    EXPECT_NE(R->ReportEvents(), nullptr);
    R.reset();
    EXPECT_FALSE(Mapped("libnrw_eventos.so"));
}

TEST_F(ReportCodeTest, NoEventObjectWithoutALibraryClassDllOrInstance) {
    EXPECT_FALSE(R->Params()->CriarObjetoEvento());  // no DllName
    R->SetDllName(QStringLiteral("npq_relatorio"));  // no ClassDll
    EXPECT_FALSE(R->Params()->CriarObjetoEvento());
    EXPECT_FALSE(Mapped("libnpq_relatorio.so"));
    // Makes the library's factory answer without an instance. ClassDll exists in this case, so it
    // is a different failure from the one above, and the library still has to be unloaded.
    SetP(QStringLiteral("sem_objeto"), QStringLiteral("1"));
    R->SetDllName(QStringLiteral("nrw_eventos"));
    EXPECT_FALSE(R->Params()->CriarObjetoEvento());
    EXPECT_EQ(R->ReportEvents(), nullptr);
    EXPECT_FALSE(Mapped("libnrw_eventos.so"));
    // A plain definition has none, whatever it names.
    TnpqPowerQuery Query;
    Query.SetDataModel(&Model);
    Query.SetDllName(QStringLiteral("nrw_eventos"));
    EXPECT_FALSE(Query.Params()->CriarObjetoEvento());
}

TEST_F(ReportCodeTest, APascalEventClassPrintsAndHearsEverySlot) {
    Hidden(QStringLiteral("impresso"));
    Hidden(QStringLiteral("secoes"));
    TnrwReportEvents* Events = MakeEvents(QStringLiteral("rel_classe"));
    ASSERT_NE(Events, nullptr);
    EXPECT_TRUE(Mapped("librel_classe.so"));
    Events->Imprimir();
    EXPECT_EQ(S(P("impresso")), "classe");
    QStringList All;
    // Slots 0 to 51 are sent in order, 52 calls in all, and the same numbers are collected
    // locally; a slot lost or repeated by the Pascal side changes the joined text.
    for (Integer Slot = 0; Slot <= 51; ++Slot) {
        Events->BeforeSection(R.get(), Slot);
        All << QString::number(Slot);
    }
    EXPECT_EQ(P("secoes"), All.join(u','));
    // A Pascal exception of an operation reaches the engine as an error with its message.
    SetP(QStringLiteral("falhar"), QStringLiteral("classe falhou"));
    EXPECT_EQ(Raised([&] { Events->Imprimir(); }), "classe falhou");
    R.reset();
    EXPECT_FALSE(Mapped("librel_classe.so"));
}

TEST_F(ReportCodeTest, ReportCodeFillsTheMessageListAndWithoutOneNothingHappens) {
    for (const char* Alias : {"impresso", "conteudo", "limpar"}) {
        Hidden(QString::fromLatin1(Alias));
    }
    TnrwReportEvents* Events = MakeEvents(QStringLiteral("rel_classe"));
    ASSERT_NE(Events, nullptr);
    // The first run has no list attached. It must finish and write "classe" as usual, with its
    // message calls doing nothing and the content it reads back being empty.
    Events->Imprimir();
    EXPECT_EQ(S(P("impresso")), "classe");
    EXPECT_EQ(S(P("conteudo")), "");

    TnFraListaMensagem Mensagens;
    R->SetnFraListaMensagem(&Mensagens);
    Events->Imprimir();
    ASSERT_EQ(Mensagens.nListView->Columns()->Count(), 2);
    EXPECT_EQ(S(Mensagens.nListView->Columns()->Items(1)->Caption()), "Origem");
    TListItems* Itens = Mensagens.nListView->Items();
    const struct {
        const char* Caption;
        Integer Imagem;
        const char* SubItem;
    } Expected[] = {{"simples", 0, ""},
                    {"com imagem", 3, ""},
                    {"aviso", nListView_U::ImagemTipoMensagem(ntMsgAviso), ""},
                    {"erro", nListView_U::ImagemTipoMensagem(ntMsgErro), "código"}};
    // Stops the test on a wrong count, since the loop below indexes exactly four entries.
    ASSERT_EQ(Itens->Count(), 4);
    for (Integer I = 0; I < 4; ++I) {
        const TListItem* Item = Itens->Item(I);
        EXPECT_EQ(S(Item->Caption()), Expected[I].Caption);
        EXPECT_EQ(Item->ImageIndex(), Expected[I].Imagem) << Expected[I].Caption;
        // A message sent without details has no sub-items at all, so the count is tested before
        // the first one is read.
        EXPECT_EQ(S(Item->SubItems()->Count() > 0 ? Item->SubItems()->Strings(0) : QString()), Expected[I].SubItem);
    }
    // The library fetched this text through the report; it has to equal what the list itself
    // produces, accented characters included.
    EXPECT_EQ(P("conteudo"), Mensagens.GerarTxtConteudo());
    EXPECT_TRUE(P("conteudo").contains(QStringLiteral("código")));

    SetP(QStringLiteral("limpar"), QStringLiteral("1"));
    Events->Imprimir();
    EXPECT_EQ(Itens->Count(), 0);
    // Mensagens is a local and is detached while both sides are alive.
    R->SetnFraListaMensagem(nullptr);
}

TEST_F(ReportCodeTest, AnEngineWhoseTableLacksAnEntryIsToldApartByItsSize) {
    Hidden(QStringLiteral("impresso"));
    const TnrwApi* Api = R->ReportCode().ReportCodeApi();
    TnrwApi Older = *Api;
    // Shortens the declared size so that the table ends just before MsgConfigurar. The pointer is
    // still in memory, but by the size rule it does not exist, and callers must ask NRW_API_TEM
    // before using an entry. RepInterno lies earlier and so remains available.
    Older.Size = offsetof(TnrwApi, MsgConfigurar);
    EXPECT_TRUE(NRW_API_TEM(Api, MsgConfigurar));
    EXPECT_FALSE(NRW_API_TEM(&Older, MsgConfigurar));
    EXPECT_TRUE(NRW_API_TEM(&Older, RepInterno));

    // The Pascal binding runs on the older table and refuses only the entry it lacks.
    void* Library = dlopen((Helpers + QStringLiteral("/librel_classe.so")).toUtf8().constData(), RTLD_NOW);
    // The library is opened by hand here because the test has to pass its own shortened table; the
    // normal route would hand over the report's full one.
    ASSERT_NE(Library, nullptr) << dlerror();
    const auto ClassDll = reinterpret_cast<TnrwClassDllProc>(dlsym(Library, "ClassDll"));
    ASSERT_NE(ClassDll, nullptr);
    const TnrwEventosClasse* Classe = ClassDll();
    ASSERT_EQ(Classe->Size, sizeof(TnrwEventosClasse));
    ASSERT_EQ(Classe->Reservado1, nullptr);
    ASSERT_EQ(Classe->Reservado4, nullptr);
    // The shortened table is good enough to create an instance: a missing later entry matters only
    // when an operation needs it.
    void* Instancia = Classe->Criar(R->Handle(), &Older);
    ASSERT_NE(Instancia, nullptr);
    // Across the library boundary a failure is a status, not an exception. The text is left with
    // the report, and the next check takes it from there.
    EXPECT_EQ(Classe->Imprimir(Instancia), nrwErro);
    EXPECT_EQ(S(static_cast<const TnrwReportCode&>(R->ReportCode()).TakeReportCodeError()),
              "Operação MsgConfigurar não disponível neste programa");
    // The instance is freed by the library's own function, so this has to come before dlclose.
    Classe->Liberar(Instancia);
    // A table older than the binding's first entries makes no instance.
    Older.Size = offsetof(TnrwApi, RepInterno);
    EXPECT_EQ(Classe->Criar(R->Handle(), &Older), nullptr);
    dlclose(Library);
}

// ---- The parameter screen of a report -------------------------------------------------------------

class ReportCodeScreenTest : public ReportCodeTest {
protected:
    // Builds a real form for the parameter controls. Form owns Panel, so the raw pointer is valid
    // just as long as the form. The two parameters added last are left visible, unlike those made
    // with Hidden, and their order is the order of the change events the tests expect.
    void SetUp() override {
        ReportCodeTest::SetUp();
        nData::Inicializar();
        Form = std::make_unique<TForm>(nullptr);
        Panel = new TScrollBox(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(0, 0, 600, 800);
        R->SetDllName(QStringLiteral("nrw_eventos"));
        Hidden(QStringLiteral("eventos"));
        for (const char* Alias : {"pCliente", "pMes"}) {
            TnpqParamDef Def;
            Def.Alias = QString::fromLatin1(Alias);
            Def.ParType = npqptUser;
            Def.Caption = Def.Alias;
            R->Params()->AddParam(Def);
        }
    }
    // The form goes before the base cleans up, taking the panel and the controls built on it
    // along.
    void TearDown() override {
        Form.reset();
        ReportCodeTest::TearDown();
    }
    std::unique_ptr<TForm> Form;
    TScrollBox* Panel = nullptr;
};

TEST_F(ReportCodeScreenTest, TheEventObjectFramesTheBuildAndGetsTheParameterEvents) {
    int HostChanges = 0;
    // Set before the screen is built, so the event object finds a host handler in place. While the
    // object lives it receives the changes and the host counts none.
    R->Params()->OnParamChange = [&](TObject*, TnpqParamItem*) { ++HostChanges; };
    ASSERT_TRUE(R->Params()->DisplayParamsMake(Panel));
    ASSERT_NE(R->ReportEvents(), nullptr);
    // The build is framed by "antes" and "depois", each change event for the initial values comes
    // after both, and the event object was created by the build without a separate call.
    EXPECT_EQ(S(P("eventos")), "antes:,depois:,change:pCliente,change:pMes");
    EXPECT_EQ(HostChanges, 0);

    TnFraCtrlND* Frame = R->Params()->EdFindFieldControl(QStringLiteral("pMes"));
    ASSERT_NE(Frame, nullptr);
    R->Params()->DoParamEnter(Frame->Control());
    R->Params()->DoParamExit(Frame->Control());
    EXPECT_EQ(S(P("eventos")), "antes:,depois:,change:pCliente,change:pMes,enter:pMes,exit:pMes");

    // Freed, the host has its own handler back.
    R->Params()->LiberarObjetoEvento();
    EXPECT_FALSE(Mapped("libnrw_eventos.so"));
    // The same control now reaches the host's own handler, which raises the count to 1. Losing
    // that handler while the event object held its place would leave it at 0.
    R->Params()->DoParamChange(Frame->Control());
    EXPECT_EQ(HostChanges, 1);
}

TEST_F(ReportCodeScreenTest, APascalEventClassGetsTheScreenHooksAndTheParameterAliases) {
    // Overrides the library chosen in SetUp; the expected event text has the same form as for the
    // C++ library, so both bindings report parameters by alias.
    R->SetDllName(QStringLiteral("rel_classe"));
    ASSERT_TRUE(R->Params()->DisplayParamsMake(Panel));
    ASSERT_NE(R->ReportEvents(), nullptr);
    TnFraCtrlND* Frame = R->Params()->EdFindFieldControl(QStringLiteral("pCliente"));
    ASSERT_NE(Frame, nullptr);
    R->Params()->DoParamEnter(Frame->Control());
    R->Params()->DoParamExit(Frame->Control());
    EXPECT_EQ(S(P("eventos")), "antes:,depois:,change:pCliente,change:pMes,enter:pCliente,exit:pCliente");
    R->Params()->LiberarObjetoEvento();
    EXPECT_FALSE(Mapped("librel_classe.so"));
}

TEST_F(ReportCodeScreenTest, AScreenThatFailsToBuildFreesTheEventObject) {
    // Throws in the middle of the build, after the event object has heard "antes" and before
    // "depois". The object created for this screen must be released as the error passes through.
    R->Params()->OnConfigurarFieldDef = [](TnpqParamItem*, TnFieldDefinicao*) { throw EnpqError("sem tela"); };
    EXPECT_EQ(Raised([&] { R->Params()->DisplayParamsMake(Panel); }), "sem tela");
    EXPECT_EQ(R->ReportEvents(), nullptr);
    EXPECT_FALSE(Mapped("libnrw_eventos.so"));
    EXPECT_EQ(S(P("eventos")), "antes:");
}

TEST_F(ReportCodeScreenTest, TheParameterWindowKeepsTheEventObjectWhileItShows) {
    // The hooks are shared by the whole program, so a copy is kept and put back after the window
    // has closed; otherwise later tests would open this test's window.
    const npqEditor::THooks Before = npqEditor::Hooks();
    npqEditor::Hooks().ParamsWindow = [](TnpqPowerParam& Set) {
        // The window is owned by the parameter set and the scroll box by the window, so neither is
        // deleted here.
        auto* Window = new TForm(&Set);
        auto* Box = new TScrollBox(Window);
        Box->SetParent(Window);
        return npqEditor::TParamsWindow{Window, Box, [] { return false; }};
    };
    bool AliveWhileShown = false;
    // The answer to the modal window is scripted before DisplayParams opens it. The event object
    // is looked at from inside the window, as it is already gone when the call returns.
    Script.ExpectModal().Do([&](TModalWindow& W) {
        AliveWhileShown = R->ReportEvents() != nullptr;
        W.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(R->Params()->DisplayParams());
    npqEditor::Hooks() = Before;
    EXPECT_TRUE(AliveWhileShown);
    EXPECT_EQ(R->ReportEvents(), nullptr);
    EXPECT_FALSE(Mapped("libnrw_eventos.so"));
}

// ---- Zebra bands ----------------------------------------------------------------------------------

class ZebraTest : public ReportCodeTest {
protected:
    // Gives the page a known width and margins and adds a second detail section, which lands in
    // slot 9 beside the existing slot 8. The label stands for ordinary content that zebra
    // preparation must leave in place.
    void SetUp() override {
        ReportCodeTest::SetUp();
        TnpqPage* Page = R->Page();
        Page->SetPageWidth(8.5);
        Page->SetMarginLeft(0.5);
        Page->SetMarginRight(0.5);
        R->ClearSections(true);
        ASSERT_EQ(R->AddSection(npqDetail, npqHeader, 30, QString()), 9);
        R->AddLabel(QStringLiteral("lblTitulo"), QStringLiteral("Vendas"), true, 60, 5, 20, 100);
        Hidden(QStringLiteral("zebra"));
        Hidden(QStringLiteral("zebra_falhas"));
    }
    // The bands, "name left,top,width,height" joined by blanks.
    std::string Bands() const {
        // Picks the bands by name prefix and keeps the report's object order, so the label never
        // shows up and a test can see in which order bands were added.
        QStringList Parts;
        for (Integer I = 0; I < R->ObjectCount(); ++I) {
            const TnpqObject* Item = R->GetObjects(I);
            if (Item->Name().startsWith(QLatin1String("ZebraSection"))) {
                Parts << QStringLiteral("%1 %2,%3,%4,%5")
                             .arg(Item->Name())
                             .arg(Item->Left())
                             .arg(Item->Top())
                             .arg(Item->Width())
                             .arg(Item->Height());
            }
        }
        return S(Parts.join(u' '));
    }
};

TEST_F(ZebraTest, ListedSlotsGetAClearWhiteBandInsideTheMargins) {
    // Two of the five entries, 60 and -1, are no section and get no band, and the second 8 adds
    // none either. The list itself is kept as answered, as a later check shows.
    SetP(QStringLiteral("zebra"), QStringLiteral("8,9,60,-1,8"));
    TnrwReportEvents* Events = MakeEvents();
    ASSERT_NE(Events, nullptr);
    Events->PrepareZebra();
    ASSERT_TRUE(R->CompileSections());
    // The band runs from 52 to 52 + 716 = 768. That fits 96 units per page unit: the right margin
    // is at (8.5 - 0.5) * 96 = 768 and the left one at 0.5 * 96 = 48, with the band starting 4
    // further in. Tops and heights are read after compiling, when sections have their places.
    const std::string Expected = "ZebraSection8 52," + std::to_string(R->GetSectionTop(8)) + ",716," +
                                 std::to_string(R->GetSections(8)->Height) + " ZebraSection9 52," +
                                 std::to_string(R->GetSectionTop(9)) + ",716," +
                                 std::to_string(R->GetSections(9)->Height);
    EXPECT_EQ(Bands(), Expected);
    EXPECT_EQ(R->GetSections(9)->Height, 30);
    for (const char* Name : {"ZebraSection8", "ZebraSection9"}) {
        TnpqShape* Band = R->ShapeByName(QString::fromLatin1(Name));
        ASSERT_NE(Band, nullptr);
        EXPECT_EQ(Band->Brush()->Color(), clWhite);
        EXPECT_EQ(Band->Brush()->Style(), bsClear);
        EXPECT_EQ(Band->Pen()->Color(), clWhite);
        EXPECT_TRUE(Band->Enabled());
    }
    EXPECT_EQ(Events->FirstColor, clWhite);
    EXPECT_EQ(Events->SecondColor, static_cast<TColor>(14540253));
    EXPECT_EQ(Events->ZebraSectionList(), (std::vector<Integer>{8, 9, 60, -1, 8}));
    // Slot 7 is in the second list only, and no band was expected for it above: bands come from
    // the first list.
    EXPECT_EQ(Events->SecondList(), std::vector<Integer>{7});
    // A slot keeps the band it has.
    Events->PrepareZebra();
    EXPECT_EQ(Bands(), Expected);
}

TEST_F(ZebraTest, AFailingAnswerIsAskedOnceMore) {
    // The number says how many answers fail. With 1 the repeated question succeeds and the band
    // appears; with 2 the repeat fails as well, and preparation goes on without bands instead of
    // raising.
    const struct {
        const char* Falhas;
        const char* Bands;
    } Cases[] = {{"1", "ZebraSection8"}, {"2", ""}};
    for (const auto& C : Cases) {
        // A slot keeps a band it already has, so without this the band of the first case would
        // still be there in the second and hide the failure.
        R->ClearObjects();
        R->AddLabel(QStringLiteral("lblTitulo"), QStringLiteral("Vendas"), true, 60, 5, 20, 100);
        SetP(QStringLiteral("zebra"), QStringLiteral("8"));
        SetP(QStringLiteral("zebra_falhas"), QString::fromLatin1(C.Falhas));
        TnrwReportEvents* Events = MakeEvents();
        ASSERT_NE(Events, nullptr);
        auto* Title = R->LabelByName(QStringLiteral("lblTitulo"));
        // An impossible value as a marker: finding 0 afterwards proves that the sections were
        // compiled again and the label was placed in the first one.
        Title->SectionIndex = -7;
        Events->PrepareZebra();
        const std::string Got = Bands();
        // Compares the name only. With no band the text is empty, find returns npos and substr
        // gives the empty text back.
        EXPECT_EQ(Got.substr(0, Got.find(' ')), C.Bands) << C.Falhas;
        // Sections and captions are compiled either way.
        EXPECT_EQ(Title->SectionIndex, 0) << C.Falhas;
        EXPECT_GT(Title->TokenCount, 0) << C.Falhas;
    }
}

TEST_F(ZebraTest, APascalEventClassAnswersTheListsAndIsAskedOnceMoreAfterAFailure) {
    // The slots are listed as 9,8 so that the order of the bands shows they follow the list and
    // not the page. In the last case both failures fall on the first list, which stays empty,
    // while the second list is still answered with 7.
    const struct {
        const char* Falhas;
        std::vector<Integer> Slots;
        const char* Bands;
    } Cases[] = {{"0", {9, 8}, "ZebraSection9 ZebraSection8"},
                 {"1", {9, 8}, "ZebraSection9 ZebraSection8"},
                 {"2", {}, ""}};
    for (const auto& C : Cases) {
        R->ClearObjects();
        SetP(QStringLiteral("zebra"), QStringLiteral("9,8"));
        SetP(QStringLiteral("zebra_falhas"), QString::fromLatin1(C.Falhas));
        TnrwReportEvents* Events = MakeEvents(QStringLiteral("rel_classe"));
        ASSERT_NE(Events, nullptr);
        Events->PrepareZebra();
        EXPECT_EQ(Events->ZebraSectionList(), C.Slots) << C.Falhas;
        EXPECT_EQ(Events->SecondList(), std::vector<Integer>{7}) << C.Falhas;
        // No label is added in this test, so the names of all objects are exactly the bands.
        QStringList Names;
        for (Integer I = 0; I < R->ObjectCount(); ++I) {
            Names << R->GetObjects(I)->Name();
        }
        EXPECT_EQ(S(Names.join(u' ')), C.Bands) << C.Falhas;
    }
}

TEST_F(ZebraTest, LoadingADefinitionPreparesTheBandsWhileTheEventObjectExists) {
    TnrwReport Source;
    Source.Page()->SetPageWidth(8.5);
    Source.Page()->SetMarginLeft(0.5);
    Source.Page()->SetMarginRight(0.5);
    Source.ClearSections(true);
    Source.SetDllName(QStringLiteral("nrw_eventos"));
    TnpqParamDef Def;
    Def.Alias = QStringLiteral("zebra");
    Def.Value = QStringLiteral("8");
    Def.ParType = npqptUser;
    Def.Visible = false;
    Source.Params()->AddParam(Def);
    ASSERT_TRUE(Source.SaveFileItems());

    R->FileItems.SetText(Source.FileItems.Text());
    ASSERT_TRUE(R->OpenFileItems(QStringLiteral("A.nrw"), false));
    // The definition does ask for a band in slot 8, but at this first load no event object exists
    // to answer, so none is made.
    EXPECT_EQ(Bands(), "");
    ASSERT_NE(MakeEvents(), nullptr);
    // The same text is loaded a second time; the only difference is the event object created in
    // between.
    R->FileItems.SetText(Source.FileItems.Text());
    ASSERT_TRUE(R->OpenFileItems(QStringLiteral("A.nrw"), false));
    // Sixteen characters cover the name and the left edge, "ZebraSection8 52"; top and height are
    // left out of the comparison.
    EXPECT_EQ(Bands().substr(0, 16), "ZebraSection8 52");
}

// ---- Item captions and properties by name -------------------------------------------------------

class ItemsByNameTest : public ReportCodeTest {
protected:
    // Adds one item of each kind in a fixed order: label 0, memo 1, rich text 2 and rectangle 3.
    // Tests rely on that order when they fetch an item by position, and on the rectangle being the
    // one without a caption.
    void SetUp() override {
        ReportCodeTest::SetUp();
        R->ClearSections(true);
        R->AddLabel(QStringLiteral("lblTotal"), QStringLiteral("Total"), true, 10, 75, 15, 100);
        TStringList Lines;
        Lines.Add(QStringLiteral("a"));
        Lines.Add(QStringLiteral("b"));
        R->AddMemo(QStringLiteral("memo1"), &Lines, true, 10, 75, 30, 100);
        R->AddRichText(QStringLiteral("rich1"), &Lines, true, 10, 120, 30, 100);
        R->AddRectangle(QStringLiteral("shpCaixa"), true, 0, 70, 20, 200);
    }
};

TEST_F(ItemsByNameTest, CaptionsReadAndSetByKind) {
    // Memo lines come back joined by carriage return and line feed, with none after the last line.
    // The next check shows that names are found whatever their case.
    EXPECT_EQ(S(R->GetDelphiObjCaption("memo1")), "a\r\nb");
    EXPECT_EQ(S(R->GetDelphiObjCaption("RICH1")), "a\r\nb");
    EXPECT_EQ(S(R->GetDelphiObjCaption("lblTotal")), "Total");
    // An unknown name is no error and reads as empty, in contrast to the rectangle below, which
    // exists but has no caption and raises.
    EXPECT_EQ(S(R->GetDelphiObjCaption("nada")), "");
    const std::string NotCaptioned = "Erro: Nome de objeto [shpCaixa] não é uma Etiqueta ou objeto de Memorando";
    EXPECT_EQ(Raised([&] { R->GetDelphiObjCaption("shpCaixa"); }), NotCaptioned);
    EXPECT_EQ(Raised([&] { R->SetDelphiObjCaption("shpCaixa", "x"); }), NotCaptioned);

    auto* Memo = R->MemoByName("memo1");
    auto* Label = R->LabelByName("lblTotal");
    // Marks both items so that the reset to 0 made by setting a caption can be seen.
    Memo->SetTag(1);
    Label->SetTag(1);
    R->SetDelphiObjCaption("memo1", "x\r\n@PAGENO\r\nz");
    EXPECT_EQ(Memo->Memo()->Count(), 3);
    EXPECT_EQ(S(Memo->Memo()->Strings(1)), "@PAGENO");
    EXPECT_EQ(Memo->Tag(), 0);
    EXPECT_GT(Memo->TokenCount, 0);
    R->SetDelphiObjCaption("lblTotal", "Soma @PAGENO");
    EXPECT_EQ(S(Label->Caption()), "Soma @PAGENO");
    EXPECT_EQ(Label->Tag(), 0);
    // The caption splits into the fixed text "Soma " and the page number, so tokens are rebuilt at
    // once when the caption is set and a stale list would not print the new text.
    ASSERT_EQ(Label->TokenCount, 2);
    EXPECT_EQ(Label->Tokens[1].Kind, nrwtkPageNo);
    const Integer Count = R->ObjectCount();
    // Setting the caption of an unknown name is ignored and must not create an item.
    R->SetDelphiObjCaption("nada", "x");
    EXPECT_EQ(R->ObjectCount(), Count);

    EXPECT_EQ(R->RichByName("rich1"), R->GetObjects(2));
    EXPECT_EQ(R->RichByName("nada"), nullptr);
    // A typed lookup gives null for a name that does not exist, but raises when the name belongs
    // to an item of another kind.
    EXPECT_EQ(Raised([&] { R->RichByName("lblTotal"); }), "Erro: Nome de objeto [lblTotal] não é um objeto de Memorando");
}

TEST_F(ItemsByNameTest, PublishedPropertiesAsText) {
    const QString Handle = QString::number(R->Handle());
    // The rows run in order on one report, so a later row sees what an earlier one set: Self is
    // written as 99 in the first row and still reads as the handle in the second. Before is what
    // the call answers, After what a fresh read gives.
    const struct {
        const char* Obj;
        const char* Prop;
        const char* NewValue;  // nullptr: read only
        std::string Before;
        const char* After;  // read again; nullptr: not checked
    } Cases[] = {
        {"Report", "Self", "99", S(Handle), nullptr},
        {"report", "SELF", nullptr, S(Handle), nullptr},
        {"lblTotal", "Font.Size", "12", "8", "12"},
        {"lblTotal", "Alignment", "npqaCenter", "npqaLeftJustify", "npqaCenter"},
        {"lblTotal", "Font.Style", "fsBold,fsItalic", "", "fsBold,fsItalic"},
        {"lblTotal", "Enabled", "False", "True", "False"},
        {"lblTotal", "Caption", "Soma", "Total", "Soma"},
        {"memo1", "Font.Name", "Arial", S(R->LabelByName("memo1")->Font()->Name()), "Arial"},
        {"Report", "GridX", "9", "", ""},
        {"Report", "TipoRelatorio", "X", "", "X"},
        {"nada", "Caption", "x", "", ""},
    };
    for (const auto& C : Cases) {
        const QString Value = C.NewValue != nullptr ? QString::fromUtf8(C.NewValue) : QString();
        // Reading and writing are one call that always answers the value from before; a null
        // pointer means read only.
        EXPECT_EQ(S(R->DelphiObjProperty(C.Obj, C.Prop, C.NewValue != nullptr ? &Value : nullptr)), C.Before)
            << C.Obj << "." << C.Prop;
        if (C.After != nullptr) {
            EXPECT_EQ(S(R->DelphiObjProperty(C.Obj, C.Prop, nullptr)), C.After) << C.Obj << "." << C.Prop;
        }
    }
    EXPECT_EQ(R->LabelByName("lblTotal")->Font()->Size(), 12);
    // GridX cannot be reached by name: reading it gave an empty text, and the attempt to write 9
    // left the field as it was.
    EXPECT_EQ(R->GridX, 6.0);
    // The variant form: a null variant reads only.
    EXPECT_EQ(S(R->DelphiObjProperty("lblTotal", "Font.Size", QVariant())), "12");
    // Setting 14 answers the old 12, so the new size is checked on the font itself.
    EXPECT_EQ(S(R->DelphiObjProperty("lblTotal", "Font.Size", QVariant(14))), "12");
    EXPECT_EQ(R->LabelByName("lblTotal")->Font()->Size(), 14);
    EXPECT_EQ(Raised([&] { R->DelphiObjProperty("lblTotal", "Inexistente", nullptr); }),
              "Propriedade Inexistente não existe");
    // For a dotted name the error mentions the part that was not found, not the whole path.
    EXPECT_EQ(Raised([&] { R->DelphiObjProperty("lblTotal", "Font.Inexistente", nullptr); }),
              "Propriedade Inexistente não existe");
}

TEST_F(ItemsByNameTest, FittingCountsTheRoomLeftAboveTheFooter) {
    ASSERT_TRUE(R->CompileSections());
    const Integer Detail = R->GetSections(8)->Height;
    // Puts the section's end exactly on the footer line: Y + Detail equals FooterStart. The
    // single-slot form wants it to end before that line and refuses; the list form accepts a
    // section that just touches it.
    R->PagePoint.Y = R->FooterStart - Detail;
    EXPECT_FALSE(R->DelphiCanPrintSection(8));  // strictly below
    EXPECT_TRUE(R->DelphiCanPrintSection(std::vector<Integer>{8, 1}));  // not above
    R->PagePoint.Y -= 1;
    EXPECT_TRUE(R->DelphiCanPrintSection(8));
    R->IsPageEnd = true;
    EXPECT_FALSE(R->DelphiCanPrintSection(8));
    EXPECT_TRUE(R->DelphiCanPrintSection(51));
    EXPECT_TRUE(R->DelphiCanPrintSection(std::vector<Integer>{8, 1}));  // no page-end test
    R->IsPageEnd = false;
    R->PagePoint.Y = R->FooterStart - 3 * Detail;
    // The list is read as pairs of slot and number of times. Three details fill the room exactly,
    // and the trailing 9 has no count and adds nothing. Four would pass the footer, so the next
    // check is refused.
    EXPECT_TRUE(R->DelphiCanPrintSection(std::vector<Integer>{8, 3, 9}));
    EXPECT_FALSE(R->DelphiCanPrintSection(std::vector<Integer>{8, 4}));
    // A slot outside the sections answers false instead of reading past them.
    EXPECT_FALSE(R->DelphiCanPrintSection(60));
}

// ---- The service table ------------------------------------------------------------------------------

TEST_F(ItemsByNameTest, TheTableAnswersBadCallsWithAStatusAndTheReportStaysUsable) {
    const TnrwApi* Api = R->ReportCode().ReportCodeApi();
    ASSERT_EQ(Api->Size, sizeof(TnrwApi));
    ASSERT_EQ(Api->Versao, static_cast<uint32_t>(NRW_API_VERSAO));
    const std::int32_t H = R->Handle();
    EXPECT_NE(H, 0);
    EXPECT_EQ(TnrwReport::FindByHandle(H), R.get());
    // Fetches the text of the latest failure into a local buffer, so a test can check the reason
    // behind a status code.
    const auto LastError = [&] {
        char Buffer[256];
        std::int32_t Needed = 0;
        EXPECT_EQ(Api->UltimoErro(Buffer, sizeof Buffer, &Needed), nrwOk);
        return std::string(Buffer);
    };
    char Buffer[16];
    // Fills the buffer with a visible mark so that a write by a refused call could be noticed.
    std::memset(Buffer, '#', sizeof Buffer);
    std::int32_t Needed = 0;

    // "Total" needs 5 characters and a terminator, so 6 is reported for a buffer of 3 and nothing
    // is written. A caller can allocate that size and repeat the call, as the next one does with
    // exactly 6.
    EXPECT_EQ(Api->GetDelphiObjCaption(H, "lblTotal", 8, Buffer, 3, &Needed), nrwErroBuffer);
    EXPECT_EQ(Needed, 6);
    EXPECT_EQ(Buffer[0], '#');
    EXPECT_EQ(Api->GetDelphiObjCaption(H, "lblTotal", 8, Buffer, 6, &Needed), nrwOk);
    EXPECT_EQ(std::string(Buffer), "Total");

    // Each call has one thing wrong and must come back as a status, since no exception may cross
    // the table. A bad handle, a bad argument and an engine failure have different codes. The
    // property error has to stay the last row, because the text read after the loop is that of the
    // latest failure.
    const struct {
        const char* Case;
        std::function<std::int32_t()> Call;
        std::int32_t Status;
    } Cases[] = {
        {"no report", [&] { return Api->GetDelphiObjCaption(H + 1000, "lblTotal", 8, Buffer, 16, &Needed); }, nrwErroHandle},
        {"handle 0", [&] { return Api->SetDelphiIni(0, 1); }, nrwErroHandle},
        {"null name", [&] { return Api->GetDelphiObjCaption(H, nullptr, 8, Buffer, 16, &Needed); }, nrwErroArgumento},
        {"negative length", [&] { return Api->SetDelphiObjCaption(H, "lblTotal", -1, "x", 1); }, nrwErroArgumento},
        {"no size", [&] { return Api->GetDelphiObjCaption(H, "lblTotal", 8, Buffer, 16, nullptr); }, nrwErroArgumento},
        {"null result", [&] { return Api->DelphiCanPrintSection(H, 8, nullptr); }, nrwErroArgumento},
        {"bad kind", [&] { std::int32_t E; return Api->ItemPorNome(H, 99, "x", 1, &E); }, nrwErroArgumento},
        {"columns, negative count", [&] { return Api->MsgConfigurar(H, nullptr, nullptr, -1); }, nrwErroArgumento},
        {"columns without texts", [&] { return Api->MsgConfigurar(H, nullptr, nullptr, 2); }, nrwErroArgumento},
        {"null column", [&] { const char* C[] = {nullptr}; const std::int32_t L[] = {3}; return Api->MsgConfigurar(H, C, L, 1); }, nrwErroArgumento},
        {"message kind out of range", [&] { return Api->MsgMensagemTipo(H, nrwMsgRoboAlerta + 1, "x", 1, nullptr, nullptr, 0); }, nrwErroArgumento},
        {"negative message kind", [&] { return Api->MsgMensagemTipo(H, -1, "x", 1, nullptr, nullptr, 0); }, nrwErroArgumento},
        {"null message", [&] { return Api->MsgMensagem(H, nullptr, 3); }, nrwErroArgumento},
        {"message list text, no size", [&] { return Api->MsgGerarTxtConteudo(H, Buffer, 16, nullptr); }, nrwErroArgumento},
        {"engine error", [&] { return Api->SetDelphiObjCaption(H, "shpCaixa", 8, "x", 1); }, nrwErro},
        {"property error", [&] { return Api->DelphiObjProperty(H, "lblTotal", 8, "X", 1, nullptr, 0, Buffer, 16, &Needed); }, nrwErro},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(C.Call(), C.Status) << C.Case;
    }
    EXPECT_EQ(LastError(), "Propriedade X não existe");
    std::int32_t Result = -1;
    // The report's table works only on its own thread; elsewhere the call is refused. Result
    // starts at -1 to show it was written, and it is read after the join.
    std::thread Other([&] { Result = Api->DelphiCanPrintSection(H, 51, &Needed); });
    Other.join();
    EXPECT_EQ(Result, nrwErroThread);

    // Still usable: a caption set through the table with its own length (no terminator).
    EXPECT_EQ(Api->SetDelphiObjCaption(H, "lblTotalXYZ", 8, "SomaXYZ", 4), nrwOk);
    // The lengths 8 and 4 cut "lblTotalXYZ" to "lblTotal" and "SomaXYZ" to "Soma", so texts are
    // taken by length and need no terminator.
    EXPECT_EQ(S(R->LabelByName("lblTotal")->Caption()), "Soma");
    std::int32_t Exists = -1;
    EXPECT_EQ(Api->ItemPorNome(H, nrwObjetoMemo, "memo1", 5, &Exists), nrwOk);
    EXPECT_EQ(Exists, 1);
    EXPECT_EQ(Api->ItemPorNome(H, nrwObjetoRichText, "lblTotal", 8, &Exists), nrwErro);
    EXPECT_EQ(LastError(), "Erro: Nome de objeto [lblTotal] não é um objeto de Memorando");

    // A freed report's handle names nothing, and handles are not reused.
    TnrwReport* Gone = R.release();
    delete Gone;
    EXPECT_EQ(TnrwReport::FindByHandle(H), nullptr);
    // The table is called after its report is gone, so it has to outlive the report. It finds the
    // handle unknown and answers with a status.
    EXPECT_EQ(Api->SetDelphiIni(H, 1), nrwErroHandle);
    TnrwReport Next;
    EXPECT_NE(Next.Handle(), H);
}

// ---- Free Pascal report code --------------------------------------------------------------------

struct TSignalAndFloatState {
    // A snapshot of the floating-point environment and of four signal handlers, for comparing the
    // program's state before and after foreign code has run.
    std::fenv_t Env;
    std::array<struct sigaction, 4> Actions;
    static TSignalAndFloatState Now() {
        TSignalAndFloatState State{};
        std::fegetenv(&State.Env);
        const int Signals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL};
        for (std::size_t I = 0; I < 4; ++I) {
            // With no new action given, sigaction only reads the current handler and changes
            // nothing.
            sigaction(Signals[I], nullptr, &State.Actions[I]);
        }
        return State;
    }
    bool operator==(const TSignalAndFloatState& O) const {
        // glibc's restorer flag comes with any handler set, the default one too.
        constexpr int Restorer = 0x04000000;
        for (std::size_t I = 0; I < 4; ++I) {
            if (Actions[I].sa_handler != O.Actions[I].sa_handler ||
                (Actions[I].sa_flags & ~Restorer) != (O.Actions[I].sa_flags & ~Restorer)) {
                return false;
            }
        }
        // Compares the rounding and trap settings. The mask drops the lowest six bits of the SSE
        // register, the flags that ordinary arithmetic raises as it goes, which would make equal
        // settings look different.
        return Env.__control_word == O.Env.__control_word && (Env.__mxcsr & 0xFFC0) == (O.Env.__mxcsr & 0xFFC0);
    }
};

TEST_F(ItemsByNameTest, PascalReportCodeDrivesTheReportThroughTheBinding) {
    for (const char* Alias : {"acao", "tamanho", "self", "erro", "legenda", "rich", "float"}) {
        Hidden(QString::fromLatin1(Alias));
    }
    // The action parameter selects what the Pascal code does in this run; the other parameters
    // bring back what it read or caught.
    SetP("acao", "propriedades");
    Model.DLLExecute(&R->ReportCode(), QStringLiteral("rel_pascal"));
    // The library reported the size it found, 8, before it set 12, which the next check reads from
    // the label.
    EXPECT_EQ(S(P("tamanho")), "8");
    EXPECT_EQ(R->LabelByName("lblTotal")->Font()->Size(), 12);
    EXPECT_EQ(S(P("self")), std::to_string(R->Handle()));
    // This error was raised by the engine during the run, reached the Pascal code as an exception
    // and was caught there, so the run went on to fill the remaining parameters.
    EXPECT_EQ(S(P("erro")), "Propriedade Inexistente não existe");
    EXPECT_EQ(S(P("legenda")), "a\r\nb");
    EXPECT_EQ(S(R->GetDelphiObjCaption("memo1")), "linha A\r\nlinha B");
    EXPECT_EQ(S(P("rich")), "Erro: Nome de objeto [lblTotal] não é um objeto de Memorando");

    // A Pascal exception comes back as the run's error.
    SetP("acao", "falhar");
    // Nothing in the library catches this one. It travels back as a status and becomes an engine
    // error again, and the library is unloaded all the same.
    EXPECT_EQ(Raised([&] { Model.DLLExecute(&R->ReportCode(), QStringLiteral("rel_pascal")); }), "falhou");
    EXPECT_FALSE(Mapped("librel_pascal.so"));
}

TEST_F(ItemsByNameTest, APascalVariantNullReadsAndAnotherVariantSetsAsText) {
    Hidden(QStringLiteral("acao"), QStringLiteral("variante"));
    Hidden(QStringLiteral("variante"));
    Model.DLLExecute(&R->ReportCode(), QStringLiteral("rel_pascal"));
    // The three parts are the answers of three calls: a null variant reads 8, setting 14 answers
    // the old 8, and setting Enabled to False answers the old True.
    EXPECT_EQ(S(P("variante")), "8|8|True");
    EXPECT_EQ(R->LabelByName("lblTotal")->Font()->Size(), 14);
    EXPECT_FALSE(R->LabelByName("lblTotal")->Enabled());
}

TEST_F(ItemsByNameTest, APascalLibraryLeavesTheProgramsFloatingPointAndSignalStateAlone) {
    Hidden(QStringLiteral("acao"), QStringLiteral("float"));
    Hidden(QStringLiteral("float"));
    // Taken before loading, because a Pascal runtime sets up its own floating-point mode and
    // signal handlers while it starts.
    const TSignalAndFloatState Before = TSignalAndFloatState::Now();
    rtl::TSharedLibrary Library;
    ASSERT_TRUE(Library.Load(Helpers + "/librel_pascal.so"));
    EXPECT_TRUE(TSignalAndFloatState::Now() == Before);
    auto* Imprimir = reinterpret_cast<TnrwImprimirProc>(Library.Resolve("Imprimir"));
    ASSERT_NE(Imprimir, nullptr);
    const auto Run = [&] {
        // The guard covers just this call: the library runs with its own state, and the program's
        // is back when the guard is destroyed on return.
        rtl::TForeignCall Guard(Library);
        return Imprimir(R->Handle(), R->ReportCode().ReportCodeApi());
    };
    EXPECT_EQ(Run(), nrwOk);
    // The library reports the rounding it finds on entry and then changes it. The second run
    // therefore finds "truncate", although the program's state was checked as unchanged in
    // between.
    EXPECT_EQ(S(P("float")), "nearest");
    EXPECT_TRUE(TSignalAndFloatState::Now() == Before);
    // The library's own changes are its state in its next call, never the program's.
    EXPECT_EQ(Run(), nrwOk);
    EXPECT_EQ(S(P("float")), "truncate");
    EXPECT_TRUE(TSignalAndFloatState::Now() == Before);
    // The same through DLLExecute, which loads, runs and unloads.
    Model.DLLExecute(&R->ReportCode(), QStringLiteral("rel_pascal"));
    // This run starts from "nearest" again, not from the truncation that the two runs above left
    // behind.
    EXPECT_EQ(S(P("float")), "nearest");
    EXPECT_TRUE(TSignalAndFloatState::Now() == Before);
    Library.Unload();
    EXPECT_TRUE(TSignalAndFloatState::Now() == Before);
    // The program's own arithmetic is as it was: masked, no trap.
    volatile double Zero = 0;
    EXPECT_TRUE(std::isinf(1.0 / Zero));
}

}  // namespace
