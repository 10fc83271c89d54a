// The definition editors' menu and tool bar over an owner window with a query builder bound to a
// definition on a TnpqDBXDataModel on embedded Firebird: the items and buttons it builds, the
// rules of its modes, its events and the commands it runs on the builder and the definition.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtilHelp.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Notebook.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/npqMenu.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"

// A window that tells the menu its builder: a report window or a filter wizard.
class TMenuOwnerForm : public TForm, public InpqMenuOwner {
    TARNEX_CLASS(TMenuOwnerForm, TForm)
public:
    explicit TMenuOwnerForm(TComponent* AOwner = nullptr) : TForm(AOwner) {}
    TnpqQueryEditor* MenuQueryEditor() const override { return Editor; }
    bool IsReportWindow() const override { return Report; }
    // Keeps the argument of each call, so a test can check both how often the menu asked for a
    // refresh and what it passed.
    void RefreshUseTable(bool ACanDelete) override { Refreshed << ACanDelete; }
    void CompileCode() override { ++Compiled; }
    TnpqQueryEditor* Editor = nullptr;
    bool Report = false;
    QList<bool> Refreshed;
    int Compiled = 0;
};

TARNEX_IMPLEMENT_CLASS(TMenuOwnerForm) {}

// A report definition whose printing is recorded.
class TPrintedDefinition : public TnpqPowerQuery {
    TARNEX_CLASS(TPrintedDefinition, TnpqPowerQuery)
public:
    explicit TPrintedDefinition(TComponent* AOwner = nullptr) : TnpqPowerQuery(AOwner) {}
    bool PrintReport(bool bShowDialog, Integer iFirstPage, Integer iLastPage) override {
        // The flag is formatted as a number, so a call with the dialog and pages 1 to 999 reads "1
        // 1 999". Returning true without printing keeps the test free of a printer.
        Printed = QStringLiteral("%1 %2 %3").arg(bShowDialog).arg(iFirstPage).arg(iLastPage);
        return true;
    }
    QString Printed;
};

TARNEX_IMPLEMENT_CLASS(TPrintedDefinition) {}

namespace {

// Turns the text into a std::string so that a failed comparison prints readable text.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// The captions of Item's children, "|" between.
std::string Captions(TMenuItem* Item) {
    QStringList Names;
    // Takes the items whether they are visible or not, so the result describes the menu as built,
    // not as the current mode shows it.
    for (int I = 0; I < Item->Count(); ++I) Names << Item->Items(I)->Caption();
    return S(Names.join(u'|'));
}

// The step name box: its caption and prompt checked, Name entered, OK.
void AnswerStepName(TScriptedInteraction& Script, const QString& Name) {
    // Name is captured by value, because the handler runs later, when the button's click opens the
    // box. Call this before the click.
    Script.ExpectModal(QStringLiteral("frmInputQueryBox")).Do([Name](TModalWindow& W) {
        auto& Form = testutil::FormOf<TForm>(W);
        EXPECT_EQ(S(Form.Caption()), "Seleção");
        auto* Prompt = dynamic_cast<TLabel*>(Form.FindComponent(QStringLiteral("lblPrompt")));
        ASSERT_NE(Prompt, nullptr);
        EXPECT_EQ(S(Prompt->Caption()), "Nome da Seleção: ");
        auto* Edit = dynamic_cast<TEdit*>(Form.FindComponent(QStringLiteral("edtValue")));
        ASSERT_NE(Edit, nullptr);
        // The box must start empty on each use, so a name typed for an earlier step is not offered
        // again.
        EXPECT_EQ(S(Edit->Text()), "");
        Edit->SetText(Name);
        TLiveWindow(W).Click(QStringLiteral("btnOK"));
    });
}

class EditorMenu : public testutil::TScriptedFixture {
protected:
    // The parts are joined in dependency order: database, window, connection, builder, definition
    // with one table and one value, and last the menu. The menu gets its builder before its first
    // mode, since setting a mode also adjusts the builder's canvas.
    void SetUp() override {
        Banco = std::make_unique<tresbancos::TBancoTeste>(tresbancos::TBanco::Firebird, QStringLiteral("emn"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar({QStringLiteral("create table CLIENTES (CODCLI integer, NOME %1)").arg(Banco->Texto(30))});
        Window = new TMenuOwnerForm(&Root);
        Window->SetBounds(0, 0, 800, 600);
        TnSQLConnection* Base = qetest::OpenBase(*Window, *Banco);
        Editor = new TnpqQueryEditor(Window);
        Editor->SetParent(Window);
        Editor->SetAlign(alClient);
        // The window has to know its builder too, because it answers MenuQueryEditor for the menu.
        Window->Editor = Editor;
        TnpqTable* C = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTES")));
        ASSERT_NE(C, nullptr);
        Def.SetDataModel(&Model);
        auto* DataSet = new TnSQLDataSet(Window);
        DataSet->SetSQLConnection(Base);
        Def.SetDataQuery(DataSet);
        // The definition starts with one step that uses CLIENTES and shows NOME. The tests that
        // add or remove steps count from this one.
        Def.Queries(0)->AddTable(C->TableAlias(), C->TableAlias());
        Def.Queries(0)->AddValue(C->TableAlias(), qetest::FieldAlias(C, QStringLiteral("NOME")), QString());
        Editor->SetPowerQuery(&Def);
        Menu = new TnpqMenu(Window);
        Menu->SetQueryEditor(Editor);
        Menu->SetToolbarMode(npqToolbarQuery);
        Window->Show();
    }
    void TearDown() override {
        // Destroys the window with its builder, menu, data set and connection while Def and Model
        // are still alive. Left to the member destructors, Def and Model would go first, because
        // they are declared after Root. The database is dropped only after its connection has
        // gone.
        Root.DestroyComponents();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
        // The help file's location is global state, as the connection type is, and must not carry
        // over into the next test.
        nUtilHelp::ReiniciarAjuda();
        testutil::TScriptedFixture::TearDown();
    }
    void Mode(TXisType Kind, TnpqToolbarMode M, TnrwType Data = nrwQuery) {
        // The window kind and the data mode are set first, because SetToolbarMode is the call that
        // works out the rules from them. Changing either one later has no effect until the mode is
        // set again.
        Menu->IsReport = Kind;
        Def.SetUseTable(Data);
        Menu->SetToolbarMode(M);
    }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    // Owner of the window, and through it of the other components created with new. The raw
    // pointers below are borrowed from it.
    TComponent Root;
    TMenuOwnerForm* Window = nullptr;
    TnpqQueryEditor* Editor = nullptr;
    TnpqMenu* Menu = nullptr;
    TnpqDBXDataModel Model;
    TnpqPowerQuery Def;
};

TEST_F(EditorMenu, BuildsTheMenuBarWithItsCaptionsShortcutsAndTags) {
    // Compares the menus as built, hidden items included. A new item has to be added at its place
    // in these strings, separators too.
    EXPECT_EQ(Captions(Menu->Items()), "Arquivo|Editar|Exibir|Inserir|Ajuda");
    EXPECT_EQ(Captions(Menu->mnuFile), "Novo|Abrir...|Salvar|Salvar Como...|Exportar...|-|Modo Cursor?|Recompilar|"
                                       "Configuração de Página...|Imprimir Visualização|Impressão...|-|&Fechar");
    EXPECT_EQ(Captions(Menu->mnuEdit), "Recortar|Copiar|Colar|-|Apagar|Selecionar Tudo|-|&Limpar|-|Renomear Tabela|"
                                       "Remover Tabela|Remover Junção|Remover Coluna");
    EXPECT_EQ(Captions(Menu->mnuView),
              "Seleção|Leiaute|SQL|Visualizar|-|Primeira Página|Próxima Página|Página Anterior|Última Página|-|"
              "Zoom + 5%|Zoom - 5%|-|Definição de Página|Editor de Junção...|Editor de Coluna...|"
              "Configurar Parâmetro...|Configurar Ordenação...|Modelo de Dados|-|Junções da Tabela");
    EXPECT_EQ(Captions(Menu->mnuInsert), "Tabela|Coluna|Campo|Assistente|-|Etiqueta|Memorando|Retângulo|Círculo|"
                                         "Linha horizontal|Linha Vertical|Imagem|-|Data|Tempo|Número de Página|"
                                         "Contador de Página");
    EXPECT_EQ(Captions(Menu->mnuHelp), "Ajuda");
    const auto Ctrl = [](char K) { return rtl::ShortCut(static_cast<Word>(K), TShiftState{ssCtrl}); };
    const std::pair<TMenuItem*, char> Keys[] = {{Menu->mnuFileNew, 'N'},  {Menu->mnuFileOpen, 'O'},
                                                {Menu->mnuFileSave, 'S'}, {Menu->mnuFilePrint, 'P'},
                                                {Menu->mnuEditCut, 'X'},  {Menu->mnuEditCopy, 'C'},
                                                {Menu->mnuEditPaste, 'V'}, {Menu->mnuEditSelect, 'A'}};
    for (const auto& [Item, K] : Keys) EXPECT_EQ(Item->ShortCut(), Ctrl(K)) << S(Item->Caption());
    // The edit items carry the tags 1 to 5 in this order. Owners receive the clicked item in the
    // layout events and can tell the command by its tag, so the numbers are part of the interface.
    Int64 Tag = 1;
    for (TMenuItem* I : {Menu->mnuEditCut, Menu->mnuEditCopy, Menu->mnuEditPaste, Menu->mnuEditDelete,
                         Menu->mnuEditSelect}) {
        EXPECT_EQ(I->Tag(), Tag++);
    }
    EXPECT_EQ(Menu->mnuInsertWizard->Tag(), 13);
    EXPECT_EQ(Menu->mnuInsertPageCount->Tag(), 12);
    EXPECT_EQ(Menu->mnuViewPageDesigner->Tag(), 8);
    // A menu without an owner and before any mode was set, which shows the starting state that the
    // fixture's own menu has already left behind.
    TnpqMenu Fresh(nullptr);
    EXPECT_TRUE(Fresh.mnuViewTableJoins->Checked());
    EXPECT_FALSE(Fresh.mnuFilePreview->Visible());
    EXPECT_FALSE(Fresh.mnuViewLayout->Visible());
}

TEST_F(EditorMenu, BuildsTheToolBarAtItsPlaces) {
    TPanel* Bar = Menu->panToolbar;
    EXPECT_EQ(Bar->Parent(), Window);
    EXPECT_EQ(Bar->Align(), alTop);
    EXPECT_EQ(Bar->Height(), 33);
    EXPECT_EQ(Menu->Bevel1->Top(), 0);
    EXPECT_EQ(Menu->Bevel3->Top(), 31);
    const std::pair<TSpeedButton*, Integer> Fixed[] = {
        {Menu->cmdNew, 2}, {Menu->cmdOpen, 26}, {Menu->cmdSave, 50}, {Menu->cmdSetup, 84}, {Menu->cmdExecute, 108}};
    for (const auto& [B, Left] : Fixed) {
        EXPECT_EQ(B->Left(), Left) << S(B->Name());
        EXPECT_EQ(B->Top(), 4);
    }
    EXPECT_EQ(S(Menu->cmdExecute->Hint()), "Executar");
    EXPECT_EQ(S(Menu->cmdHelp->Hint()), "Ajuda de exibição");
    // The notebook starts after the fixed buttons, whose last one ends at 108 + 25 = 133, and
    // reaches 142 + 518 = 660, which leaves room before Help at 760.
    EXPECT_EQ(Menu->nbkToolbar->Left(), 142);
    EXPECT_EQ(Menu->nbkToolbar->Width(), 518);
    EXPECT_EQ(Menu->nbkToolbar->Height(), 25);
    QStringList Pages;
    for (int I = 0; I < Menu->nbkToolbar->PageCount(); ++I) Pages << Menu->nbkToolbar->Pages(I)->Caption();
    EXPECT_EQ(S(Pages.join(u'|')), "Seleção|Leiaute|Código|Visualizar");
    // Placed from the right edge: the window is 800 wide and the button starts 40 before its end.
    EXPECT_EQ(Menu->cmdHelp->Left(), 800 - 40);
    // Buttons inside a group are 24 apart, and a new group starts 33 after the last button: 57
    // leads to 90, 138 to 171 and 195 to 228.
    const std::pair<TControl*, Integer> QueryPage[] = {
        {Menu->btnDataModel, 0},   {Menu->btnUnionsAdd, 33},   {Menu->btnUnionsDel, 57},  {Menu->cmdAddTable, 90},
        {Menu->cmdRemoveTable, 114}, {Menu->cmdRenameTable, 138}, {Menu->cmdEditJoin, 171}, {Menu->cmdRemoveJoin, 195},
        {Menu->cmdEditValue, 228}, {Menu->cmdAddValue, 252},   {Menu->cmdRemoveValue, 276}};
    for (const auto& [C, Left] : QueryPage) EXPECT_EQ(C->Left(), Left) << S(C->Name());
    EXPECT_EQ(Menu->cmbFontSize->Items()->Count(), 19);
    EXPECT_EQ(S(Menu->cmbFontSize->Text()), "12");
    // From 25% to 200% in steps of 5 makes (200 - 25) / 5 + 1 = 36 entries, matching the 5% of the
    // zoom commands.
    EXPECT_EQ(Menu->cmbZoom->Items()->Count(), 36);
    EXPECT_EQ(S(Menu->cmbZoom->Items()->Strings(0)), "25%");
    EXPECT_EQ(S(Menu->cmbZoom->Items()->Strings(35)), "200%");
    EXPECT_EQ(S(Menu->cmbZoom->Text()), "100%");
    EXPECT_EQ(S(Menu->labPage->Caption()), "Pronto");
    EXPECT_TRUE(Menu->cmdPreview->Down());
    EXPECT_FALSE(Menu->cmdRecords->Down());
    // Both view buttons share one group, so pressing one releases the other.
    EXPECT_EQ(Menu->cmdPreview->GroupIndex(), 7);
    EXPECT_EQ(Menu->cmdRecords->GroupIndex(), 7);
    // Every button has its picture.
    for (TSpeedButton* B : {Menu->cmdNew, Menu->cmdSetup, Menu->cmdExecute, Menu->cmdHelp, Menu->btnDataModel,
                            Menu->btnUnionsAdd, Menu->cmdEditValue, Menu->cmdCutLayout, Menu->cmdAlignCtrls,
                            Menu->cmdUnderline, Menu->cmdRight, Menu->cmdRefreshCode, Menu->cmdPrint,
                            Menu->cmdRecords, Menu->cmdLast}) {
        ASSERT_NE(B->Glyph(), nullptr) << S(B->Name());
        EXPECT_FALSE(B->Glyph()->Empty()) << S(B->Name());
    }
}

// One case of the mode rules: what shows and what is enabled.
struct TRuleCase {
    const char* Name;
    TXisType Kind;
    TnpqToolbarMode Mode;
    TnrwType Data;
    // Runs after the mode has been set. It may press buttons and set the mode again, as the report
    // preview case does, but should leave the menu as the next case can use it.
    std::function<void(TnpqMenu&)> Check;
};

TEST_F(EditorMenu, ModeRulesFollowKindModeAndDataMode) {
    const TRuleCase Cases[] = {
        {"query window, query mode", xisQuery, npqToolbarQuery, nrwQuery,
         [](TnpqMenu& M) {
             for (TMenuItem* I : {M.mnuEditCut, M.mnuEditCopy, M.mnuEditPaste}) EXPECT_FALSE(I->Enabled());
             EXPECT_TRUE(M.mnuInsert->Enabled());
             QStringList Shown;
             // Lists what the user would see: of the whole Insert menu only the table and the
             // column are left in query mode.
             for (int I = 0; I < M.mnuInsert->Count(); ++I)
                 if (M.mnuInsert->Items(I)->Visible()) Shown << M.mnuInsert->Items(I)->Caption();
             EXPECT_EQ(S(Shown.join(u'|')), "Tabela|Coluna");
             for (TMenuItem* I : {M.mnuFileExport, M.mnuFilePrint}) {
                 // Shown but disabled: these commands belong to the window kind, yet have nothing
                 // to work on in this mode. The filter wizard case below hides them instead.
                 EXPECT_TRUE(I->Visible());
                 EXPECT_FALSE(I->Enabled());
             }
             EXPECT_EQ(M.nbkToolbar->PageIndex(), 0);
             for (TControl* C : std::initializer_list<TControl*>{M.btnUnionsAdd, M.cmdAddTable, M.cmdRemoveJoin,
                                                                  M.cmdEditValue, M.cmdRemoveValue})
                 EXPECT_TRUE(C->Visible()) << S(C->Name());
             EXPECT_FALSE(M.mnuUseTable->Visible());
         }},
        {"query window, preview", xisQuery, npqToolbarPreview, nrwQuery,
         [](TnpqMenu& M) {
             // The page index follows the order of the notebook's pages: 0 Seleção, 1 Leiaute, 2
             // Código, 3 Visualizar.
             EXPECT_EQ(M.nbkToolbar->PageIndex(), 3);
             EXPECT_TRUE(M.cmdPrint->Visible());
             // The paging and zoom controls belong to a report's page view; a query window's
             // preview shows none of them and keeps printing.
             for (TControl* C : std::initializer_list<TControl*>{M.cmdPreview, M.cmdRecords, M.cmdFirst, M.cmdLast,
                                                                  M.labPage, M.cmbZoom})
                 EXPECT_FALSE(C->Visible()) << S(C->Name());
             EXPECT_TRUE(M.mnuFilePrint->Enabled());
             EXPECT_FALSE(M.mnuInsert->Enabled());
         }},
        {"report window, preview", xisReport, npqToolbarPreview, nrwQuery,
         [](TnpqMenu& M) {
             for (TControl* C : std::initializer_list<TControl*>{M.cmdFirst, M.cmdPrev, M.cmdNext, M.cmdLast, M.labPage,
                                                                  M.cmbZoom})
                 EXPECT_TRUE(C->Visible()) << S(C->Name());
             EXPECT_TRUE(M.mnuViewZoomPlus->Visible());
             // The rules also read which view button is down. Setting the same mode again hides
             // the zoom box for the grid view, and pressing the page view brings it back.
             M.cmdRecords->SetDown(true);
             M.SetToolbarMode(npqToolbarPreview);
             EXPECT_FALSE(M.cmbZoom->Visible());
             M.cmdPreview->SetDown(true);
             M.SetToolbarMode(npqToolbarPreview);
             EXPECT_TRUE(M.cmbZoom->Visible());
         }},
        {"filter wizard", xisFilter, npqToolbarQuery, nrwQuery,
         [](TnpqMenu& M) {
             for (TMenuItem* I : {M.mnuFileExport, M.mnuFilePrint, M.mnuViewPreview, M.mnuFileSetup,
                                  M.mnuViewConfigOrderBy})
                 EXPECT_FALSE(I->Visible()) << S(I->Caption());
             EXPECT_FALSE(M.cmdSetup->Visible());
         }},
        {"cursor data, query mode", xisReport, npqToolbarQuery, nrwCursor,
         [](TnpqMenu& M) {
             // With cursor data there are no tables or joins to edit, so their buttons disappear
             // while the value buttons stay.
             for (TControl* C : std::initializer_list<TControl*>{M.btnUnionsAdd, M.btnUnionsDel, M.cmdAddTable,
                                                                  M.cmdRemoveTable, M.cmdRenameTable, M.cmdEditJoin,
                                                                  M.cmdRemoveJoin})
                 EXPECT_FALSE(C->Visible()) << S(C->Name());
             for (TMenuItem* I : {M.mnuEditRenameTable, M.mnuViewJoinEditor, M.mnuInsertTable})
                 EXPECT_FALSE(I->Visible());
             // The value buttons close the gap left by the hidden ones. All three move 195 pixels
             // to the left: 228 to 33, 252 to 57 and 276 to 81.
             EXPECT_EQ(M.cmdEditValue->Left(), 33);
             EXPECT_EQ(M.cmdAddValue->Left(), 57);
             EXPECT_EQ(M.cmdRemoveValue->Left(), 81);
         }},
        {"DLL data, code mode", xisReport, npqToolbarCode, nrwOnlyDLL,
         [](TnpqMenu& M) {
             EXPECT_FALSE(M.cmdRefreshCode->Visible());
             EXPECT_TRUE(M.mnuEditCut->Enabled());
         }},
        {"query data, code mode", xisReport, npqToolbarCode, nrwQuery,
         [](TnpqMenu& M) { EXPECT_TRUE(M.cmdRefreshCode->Visible()); }},
        {"DLL data, layout", xisReport, npqToolbarLayout, nrwOnlyDLL,
         [](TnpqMenu& M) {
             EXPECT_TRUE(M.mnuViewConfigParam->Visible());
             EXPECT_TRUE(M.mnuInsertField->Visible());
             EXPECT_TRUE(M.mnuViewLine3->Visible());
             EXPECT_FALSE(M.mnuViewConfigOrderBy->Visible());
         }},
    };
    for (const TRuleCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The cases share one menu and run in order, so each sets kind, data mode and tool bar
        // mode afresh.
        Mode(C.Kind, C.Mode, C.Data);
        C.Check(*Menu);
        // The canvas's six action items follow the data mode.
        TnpqJoinsEditor* Canvas = Editor->npqJoins;
        for (TMenuItem* I : {Canvas->popAddTable, Canvas->popRemoveTable, Canvas->popRenameTable, Canvas->popEditJoin,
                             Canvas->popRemoveJoin, Canvas->popEditFields})
            EXPECT_EQ(I->Visible(), C.Data == nrwQuery) << S(I->Caption());
    }
    // Setting the same mode again re-evaluates: the report's data mode changed meanwhile.
    Mode(xisReport, npqToolbarQuery, nrwQuery);
    // Changes the definition directly, without telling the menu. Setting the mode that is already
    // active must therefore not be skipped as a change to the same value.
    Def.SetUseTable(nrwCursor);
    Menu->SetToolbarMode(npqToolbarQuery);
    EXPECT_FALSE(Menu->cmdAddTable->Visible());
}

TEST_F(EditorMenu, LayoutFillsTheFontNamesOnce) {
    Mode(xisReport, npqToolbarLayout);
    ASSERT_GT(Menu->cmbFontName->Items()->Count(), 0);
    EXPECT_EQ(S(Menu->cmbFontName->Text()), "Courier New");
    // A marker entry no font list would supply. If the second visit to the layout page filled the
    // box again, the count would change, either by losing the marker or by growing.
    Menu->cmbFontName->Items()->Add(QStringLiteral("Marca"));
    const int Count = Menu->cmbFontName->Items()->Count();
    Menu->SetToolbarMode(npqToolbarQuery);
    Menu->SetToolbarMode(npqToolbarLayout);
    EXPECT_EQ(Menu->cmbFontName->Items()->Count(), Count);
}

TEST_F(EditorMenu, LayoutEventsGetTheClickedControlAndItsTag) {
    Mode(xisReport, npqToolbarPreview);
    QList<std::pair<TObject*, Int64>> View, Insert, Edit;
    // Starts as true so that the false expected later can only come from the event, run after the
    // box was hidden.
    bool ZoomShownAtEvent = true;
    Menu->OnViewLayout = TNotifyEvent([&](TObject* Sender) {
        // The handler gets a plain TObject, so the tag is read through a cast to TComponent. The
        // sender is the control that was clicked, not the menu.
        View << std::make_pair(Sender, dynamic_cast<TComponent*>(Sender)->Tag());
        ZoomShownAtEvent = Menu->cmbZoom->Visible();
    });
    Menu->OnInsertLayout = TNotifyEvent(
        [&](TObject* Sender) { Insert << std::make_pair(Sender, dynamic_cast<TComponent*>(Sender)->Tag()); });
    Menu->OnEditLayout = TNotifyEvent(
        [&](TObject* Sender) { Edit << std::make_pair(Sender, dynamic_cast<TComponent*>(Sender)->Tag()); });
    // The grid view button: the zoom box is gone by the time the owner runs.
    Menu->cmdRecords->Click();
    // Stops the test before the entries are indexed if the event did not come exactly once.
    ASSERT_EQ(View.size(), 1);
    EXPECT_EQ(View[0].first, Menu->cmdRecords);
    EXPECT_EQ(View[0].second, 21);
    EXPECT_FALSE(ZoomShownAtEvent);
    Menu->mnuViewFirst->Click();
    Menu->cmdAlignCtrls->Click();
    // View[0] is the grid button, so these are entries 1 and 2: the menu's first-page item with
    // tag 2 and the alignment button with tag 77. Menu items and tool bar buttons arrive through
    // the same event.
    EXPECT_EQ(View[1].second, 2);
    EXPECT_EQ(View[2].first, Menu->cmdAlignCtrls);
    EXPECT_EQ(View[2].second, 77);

    // Switches to the layout mode, because the preview mode disables the Insert menu and the edit
    // commands go to the layout only here.
    Mode(xisReport, npqToolbarLayout);
    Menu->mnuInsertField->Click();
    Menu->mnuInsertWizard->Click();
    ASSERT_EQ(Insert.size(), 2);
    EXPECT_EQ(Insert[0].second, 1);
    EXPECT_EQ(Insert[1].first, Menu->mnuInsertWizard);
    EXPECT_EQ(Insert[1].second, 13);
    for (TMenuItem* I : {Menu->mnuEditCut, Menu->mnuEditCopy, Menu->mnuEditPaste, Menu->mnuEditDelete,
                         Menu->mnuEditSelect})
        I->Click();
    Menu->cmdPasteLayout->Click();
    ASSERT_EQ(Edit.size(), 6);
    for (int I = 0; I < 5; ++I) EXPECT_EQ(Edit[I].second, I + 1);
    EXPECT_EQ(Edit[5].first, Menu->cmdPasteLayout);

    // The other events get the menu.
    TObject* Got = nullptr;
    Menu->OnExecute = TNotifyEvent([&](TObject* Sender) { Got = Sender; });
    Menu->cmdExecute->Click();
    EXPECT_EQ(Got, Menu);
}

TEST_F(EditorMenu, FileCommandsReachTheBuilderAndTheEvents) {
    QStringList Log;
    Menu->OnFileNew = TNotifyEvent([&](TObject*) { Log << "new"; });
    // Notes the builder's state at the moment of the event, which is what shows whether the owner
    // is called before or after the write.
    Menu->OnFileSave = TNotifyEvent([&](TObject*) { Log << QStringLiteral("save changed=%1").arg(Editor->IsChanged()); });
    Menu->OnRefreshLayout = TNotifyEvent([&](TObject*) { Log << "refresh"; });
    // New with changes: the builder's question first (No), then the event.
    Editor->SetIsChanged(true);
    testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para:Sem Título"), QStringLiteral("button1"));
    Menu->mnuFileNew->Click();
    EXPECT_EQ(S(Log.join(u',')), "new");
    // Clear: no question, the file name stays.
    Editor->FileName = QStringLiteral("vendas.npq");
    Editor->SetIsChanged(true);
    // Clear raises the same OnFileNew event as New, hence the second "new", but skips the save
    // question and keeps the file name, so a later save goes to the same file.
    Menu->mnuEditClear->Click();
    EXPECT_EQ(S(Editor->FileName), "vendas.npq");
    EXPECT_EQ(S(Log.join(u',')), "new,new");
    // Save: the event first (the builder still changed), then the write under the same name.
    QTemporaryDir Dir;
    Editor->FileName = Dir.filePath(QStringLiteral("vendas.npq"));
    Editor->SetIsChanged(true);
    Menu->mnuFileSave->Click();
    // The owner hears of the save while the builder is still changed, so it can bring its own data
    // into the definition before the file is written.
    EXPECT_EQ(S(Log.last()), "save changed=1");
    EXPECT_TRUE(QFileInfo::exists(Editor->FileName));
    EXPECT_FALSE(Editor->IsChanged());
    // Print: a report with the page view down prints the report.
    TPrintedDefinition Report;
    Report.IsReport = true;
    // Report is a local object, so the fixture's definition is set back below before Report goes
    // out of scope. The builder must not keep a pointer to it.
    Editor->SetPowerQuery(&Report);
    Menu->cmdPrint->Click();
    // The print dialog is asked for, and the range 1 to 999 stands for the whole report.
    EXPECT_EQ(S(Report.Printed), "1 1 999");
    Editor->SetPowerQuery(&Def);
    // Close: the owner window goes.
    ASSERT_TRUE(Window->Visible());
    Menu->mnuFileClose->Click();
    EXPECT_FALSE(Window->Visible());
}

TEST_F(EditorMenu, StepButtonsAddAndRemoveSelections) {
    AnswerStepName(Script, QStringLiteral("Pedidos"));
    Editor->SetIsChanged(false);
    Menu->btnUnionsAdd->Click();
    ASSERT_EQ(Def.QueryCount(), 2);
    // The new step becomes the current one, and the definition, the step tabs and the changed flag
    // must all agree on that.
    EXPECT_EQ(Def.QueryIndex(), 1);
    EXPECT_EQ(Editor->tabSteps->TabIndex(), 1);
    EXPECT_TRUE(Editor->IsChanged());

    // A name that exists: the model's error, the steps as they were.
    AnswerStepName(Script, QStringLiteral("Pedidos"));
    try {
        Menu->btnUnionsAdd->Click();
        // Without this line the test would pass if the click raised nothing, because the catch
        // block would simply not run.
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "Erro: Já existe a seleção [Pedidos].");
    }
    EXPECT_EQ(Def.QueryCount(), 2);

    // A long name is cut before the model keeps its share.
    AnswerStepName(Script, QString(300, u'x'));
    // 300 characters go in and 128 are kept as the step's name, without an error.
    Menu->btnUnionsAdd->Click();
    ASSERT_EQ(Def.QueryCount(), 3);
    EXPECT_EQ(Def.Queries(2)->QueryName().size(), 128);

    // The first step is not removed.
    Def.SetQueryIndex(0);
    Def.Queries(0)->SetQueryName(QStringLiteral("Clientes"));
    try {
        Menu->btnUnionsDel->Click();
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        // The text is built from the step's component Name, not from the QueryName "Clientes" set
        // above, so the two must not be confused.
        EXPECT_EQ(S(E.Message()), S(QStringLiteral("Não é possível excluir a seleção [0] ") + Def.Queries(0)->Name()));
    }
    EXPECT_EQ(Def.QueryCount(), 3);
    // Removal works on the current step, so the index is moved from 0 to the last step first.
    // Afterwards the tabs must follow the definition's new index.
    Def.SetQueryIndex(2);
    Menu->btnUnionsDel->Click();
    EXPECT_EQ(Def.QueryCount(), 2);
    EXPECT_EQ(Editor->tabSteps->TabIndex(), Def.QueryIndex());
}

TEST_F(EditorMenu, DataModeChooserOfAReportWindow) {
    TPrintedDefinition Report;
    Report.IsReport = true;
    Editor->SetPowerQuery(&Report);
    Window->Report = true;
    // Queues one answer to the mode question and then clicks the menu item. Passing nullptr closes
    // the box without a choice, as its close button would.
    const auto Choose = [this](const char* Button) {
        Script.ExpectModal().Do([Button](TModalWindow& W) {
            auto* Form = dynamic_cast<TnMessageForm*>(&W);
            ASSERT_NE(Form, nullptr);
            EXPECT_EQ(S(Form->GetMessage()), "Modo do Relatório\nSelecione o Modo?");
            if (Button != nullptr) {
                TLiveWindow(W).Click(QString::fromLatin1(Button));
            } else {
                TLiveWindow(W).Close(mrCancel);
            }
        });
        Menu->mnuUseTable->Click();
    };
    Choose("button1");
    EXPECT_EQ(Report.UseTable(), nrwCursor);
    EXPECT_EQ(Window->Refreshed, QList<bool>{true});
    // Choosing the mode that is already set, or closing the box, must neither change the report
    // nor refresh the window: the count of refreshes stays at one.
    Choose("button1");
    Choose(nullptr);
    EXPECT_EQ(Report.UseTable(), nrwCursor);
    EXPECT_EQ(Window->Refreshed.size(), 1);
    Menu->mnuRecompiler->Click();
    EXPECT_EQ(Window->Compiled, 1);
    // Not a report window: nothing shows.
    Window->Report = false;
    // No answer is queued, so a box shown here would make the scripted fixture report it.
    Menu->mnuUseTable->Click();
    // Report ends with this test, while the builder lives on until TearDown; it has to let go of
    // the local definition first.
    Editor->SetPowerQuery(&Def);
}

TEST_F(EditorMenu, TableJoinsAndHelp) {
    // The item starts checked, so the first click hides the joins and the second shows them again.
    // The check mark and the builder's ShowJoins must move together.
    Menu->mnuViewTableJoins->Click();
    EXPECT_FALSE(Menu->mnuViewTableJoins->Checked());
    EXPECT_FALSE(Editor->ShowJoins());
    Menu->mnuViewTableJoins->Click();
    EXPECT_TRUE(Editor->ShowJoins());
    // The program folder has no help file.
    EXPECT_THROW(
        {
            try {
                Menu->mnuHelpContents->Click();
            } catch (const Exception& E) {
                EXPECT_EQ(S(E.Message()), "Arquivo de ajuda não encontrado!");
                // EXPECT_THROW checks just the type of the exception. The inner block reads the
                // message and throws again so that the outer check still sees it.
                throw;
            }
        },
        Exception);
    EXPECT_TRUE(nUtilHelp::ArquivoAjuda().endsWith(QStringLiteral("/Tarnex.chm")));
}

TEST_F(EditorMenu, WithoutABuilderTheCommandsDoNothing) {
    // No owner, no builder and no events assigned: each command has to notice that and return
    // quietly.
    TnpqMenu Loose(nullptr);
    Loose.SetToolbarMode(npqToolbarQuery);
    for (TMenuItem* I : {Loose.mnuFileNew, Loose.mnuFileOpen, Loose.mnuFileSave, Loose.mnuFileExport,
                         Loose.mnuFileSetup, Loose.mnuEditClear, Loose.mnuEditRemoveValue, Loose.mnuInsertValue})
        EXPECT_NO_THROW(I->Click()) << S(I->Caption());
    for (TSpeedButton* B : {Loose.btnUnionsAdd, Loose.btnUnionsDel, Loose.cmdPrint, Loose.cmdSetup})
        EXPECT_NO_THROW(B->Click()) << S(B->Name());
    // Without an owner window there is no width to measure from, so Help stays at a fixed place
    // instead of 40 pixels before the right edge.
    EXPECT_EQ(Loose.cmdHelp->Left(), 500);
    // Disabled: the menus and the tool bar.
    Menu->SetEnabled(false);
    for (TMenuItem* I : {Menu->mnuFile, Menu->mnuEdit, Menu->mnuView, Menu->mnuInsert}) EXPECT_FALSE(I->Enabled());
    EXPECT_FALSE(Menu->panToolbar->Enabled());
    // Neither a shortcut nor a click on a button reaches a command.
    EXPECT_EQ(Menu->Items()->FindShortCut(rtl::ShortCut('N', TShiftState{ssCtrl})), nullptr);
    // Asks the Qt widget for its effective state: a child counts as disabled when its parent is,
    // so disabling the panel is enough to block its buttons.
    EXPECT_FALSE(Menu->cmdExecute->Widget()->isEnabled());
    Menu->SetEnabled(true);
    EXPECT_TRUE(Menu->cmdExecute->Widget()->isEnabled());
    EXPECT_NE(Menu->Items()->FindShortCut(rtl::ShortCut('N', TShiftState{ssCtrl})), nullptr);
    // Enabling must bring back what the query mode allows, and the Insert menu is part of that.
    EXPECT_TRUE(Menu->mnuInsert->Enabled());
}

}  // namespace
