// The Page Designer window on a surface: creation, the section list, the placing page, the
// Layout page, help, the property grid, its cell editors and the caption editor. Headless,
// 96 pixels per inch, dialogs answered by script.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTableView>
#include <QFile>
#include <QTemporaryDir>

#include "core/nTypInfo.h"
#include "designer/nrwChartEdit.h"
#include "designer/nrwPage1.h"
#include "designer/nrwPage2.h"
#include "designer/nrwPage4.h"
#include "platform/widgets/FontDialog.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqParams.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Notebook.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "platform/widgets/TabSet.h"
#include "tests/designer/LayoutTestSupport.h"
#include "tests/report/ReportFixture.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"

namespace {

using reporttest::S;

// Glues the entries with commas so that a whole list, with its order, can be checked by one
// comparison. An entry that itself holds a comma would look like two.
std::string Join(const TStrings* Items) {
    QStringList Out;
    for (Integer i = 0; i < Items->Count(); ++i) {
        Out << Items->Strings(i);
    }
    return S(Out.join(u','));
}

// A data model whose lookups answer by script.
class LookupModel : public TnpqModel {
public:
    // Decides what both lookups return. With false the reference argument is left as it came, so a
    // caller that copies it back regardless changes nothing; the two Asked fields show that the
    // question was put at all.
    bool Answer = true;
    QString Tipo = QStringLiteral("VENDA");
    Integer Atividade = 42;
    QString AskedTipo;
    // Starts at -1 so that a lookup that was never made cannot pass for one made with 0.
    Integer AskedAtividade = -1;
    bool CheckTipoRelatorio(QString& Value, bool Lookup) override {
        // Value is both question and answer, so it is recorded before the scripted answer
        // overwrites it.
        AskedTipo = Value;
        EXPECT_TRUE(Lookup);
        if (Answer) {
            Value = Tipo;
        }
        return Answer;
    }
    bool CheckAtividade(Integer& Value, bool Lookup) override {
        AskedAtividade = Value;
        EXPECT_TRUE(Lookup);
        // Same pattern as the type lookup: the incoming number is already recorded, and only a
        // true answer replaces it.
        if (Answer) {
            Value = Atividade;
        }
        return Answer;
    }
};

// Each test gets its own surface L and the designer window D that L creates and owns. The host
// side is played by three callbacks that record what they are asked: Modified counts changes, Help
// lists contexts and Requests lists field modes. Tests act on D, or on L's popup commands, and
// then read the grids back as compact strings through Rows, Tabs and SectionRows.
class DesignTest : public reporttest::ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        // Fixed before the surface and its window exist, so that both are built under the same
        // resolution on each machine.
        rtl::Screen().SetPixelsPerInch(96);
        L = std::make_unique<TnrwLayout>();
        L->SetReport(R.get());
        L->SetGrid(nrwGridNone);
        // The count depends on how many steps an action takes, so tests set Modified to 0 just
        // before the action and check only for zero or more than zero.
        L->OnModifyReport = [this](TObject*) { ++Modified; };
        L->OnRequestHelp = [this](Integer Context) { Help.push_back(Context); };
        L->OnRequestFields = [this](QChar Mode, TListBox* List) {
            // Keeps the order of the requests as well as their modes. The creation test expects
            // "FPV" here: three requests, one per list.
            Requests += Mode;
            List->Items()->Clear();
            if (Mode == u'P') {
                // Handed over in reverse order on purpose: the list shows "ALFA,ZETA" only if the
                // window sorts it. The other modes get a single entry made of the mode letter,
                // such as "V1".
                List->Items()->Add(QStringLiteral("ZETA"));
                List->Items()->Add(QStringLiteral("ALFA"));
            } else {
                List->Items()->Add(QString(Mode) + QStringLiteral("1"));
            }
        };
        // Showing the designer is what creates the window and fills its lists, so the callbacks
        // above have to be in place first; set later, they would miss the first requests.
        L->SetDesigner(nrwDesignerShow);
        D = L->DesignerForm();
    }
    void TearDown() override {
        // The surface was given a bare pointer to the report, so it goes before the base fixture
        // tears down its own state. The window goes with it, and D must not be used after this
        // line.
        L.reset();
        ReportFixture::TearDown();
    }

    TnrwControl* Item(const QString& Name) const { return layouttest::ItemNamed(*L, Name); }
    // Selects the named items alone, in order.
    void Select(std::initializer_list<const char*> Names) {
        // SelectObject adds to the current selection, which is how several names end up selected
        // together. Without clearing first, items from an earlier call would stay in and change
        // the rows shown.
        L->ScanControls(nullptr, nrwScanSelectNone);
        for (const char* N : Names) {
            L->SelectObject(QString::fromLatin1(N));
        }
    }
    // "text=kind" of every non-empty row of the property grid.
    std::string Rows() const {
        // Column 0 holds the row's text and column 2 the number of its kind, with -1 for a
        // heading. The value in column 1 is left out, so a heading and its first row read "
        // Geral=-1|   Nome=0".
        QStringList Out;
        for (Integer r = 0; r < D->grdValues->RowCount(); ++r) {
            if (!D->grdValues->Cells(0, r).isEmpty()) {
                Out << D->grdValues->Cells(0, r) + u'=' + D->grdValues->Cells(2, r);
            }
        }
        return S(Out.join(u'|'));
    }
    std::string Tabs() const { return Join(D->tabValues->Tabs()); }
    // The grid row of a kind, or -1.
    Integer RowOf(TnrwValueType Kind) const {
        // The kind is kept in the grid as text, so the enum value is turned into its decimal form
        // before comparing. Value and Focus pass the result on unchecked, so they may be asked
        // only for a kind that the current selection shows.
        for (Integer r = 0; r < D->grdValues->RowCount(); ++r) {
            if (D->grdValues->Cells(2, r) == QString::number(static_cast<int>(Kind))) {
                return r;
            }
        }
        return -1;
    }
    QString Value(TnrwValueType Kind) const { return D->grdValues->Cells(1, RowOf(Kind)); }
    // Focuses the value cell of a kind (shows its editor).
    void Focus(TnrwValueType Kind) {
        // Column 1 is the value column. It is set before the row, so that by the time the row
        // changes the cell reached is a value cell, the one the editors belong to.
        D->grdValues->SetCol(1);
        D->grdValues->SetRow(RowOf(Kind));
    }
    void Choose(TComboBox* Box, const QString& Text, void (TfrmnrwDesign::*Handler)(TObject*)) {
        // IndexOf gives -1 for a text that is not in the box, and the assertion then leaves this
        // helper before the handler runs. It leaves only the helper: the calling test goes on. The
        // handler is called directly with the box as sender.
        Box->SetItemIndex(Box->Items()->IndexOf(Text));
        ASSERT_GE(Box->ItemIndex(), 0) << S(Text);
        (D->*Handler)(Box);
    }
    // Replaces the caption editor's text as typing would (the editor becomes modified).
    void UserEdit(const QString& Text) {
        D->memCaption->SelectAll();
        D->memCaption->SetSelText(Text);
    }
    void AnswerName(const QString& Name) {
        // Must be called before the rename starts: the answer is queued here and runs when the
        // dialog opens. Name is captured by value because the step runs after this method has
        // returned.
        Script.ExpectModal().Do([Name](TModalWindow& W) {
            auto* F = dynamic_cast<TForm*>(&W);
            ASSERT_NE(F, nullptr);
            TForm& Form = *F;
            EXPECT_EQ(S(Form.Caption()), "Mudar Nome");
            auto* Prompt = dynamic_cast<TLabel*>(Form.FindComponent(QStringLiteral("lblPrompt")));
            ASSERT_NE(Prompt, nullptr);
            EXPECT_EQ(S(Prompt->Caption()), "Mudar nome do objeto para:");
            auto* Edit = dynamic_cast<TEdit*>(Form.FindComponent(QStringLiteral("edtValue")));
            ASSERT_NE(Edit, nullptr);
            Edit->SetText(Name);
            TLiveWindow(W).Click(QStringLiteral("btnOK"));
        });
    }
    void Sections() {
        // Builds one section of each sort around a single detail. The footers are added before the
        // detail, yet the list shows slots 0, 2, 8, 49 and 51 in that order, so the order of the
        // calls does not decide the order of the rows.
        L->ResetLayout(false);
        L->AddSection(nrwReport, nrwHeader, 20, QString());
        L->AddSection(nrwReport, nrwFooter, 20, QString());
        L->AddSection(nrwGroup, nrwHeader, 20, QStringLiteral("CLIENTE"));
        L->AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("CLIENTE"));
        L->AddSection(nrwDetail, nrwHeader, 20, QString());
        D->LoadSections();
    }
    // "abbrev:indent:slot" of the section rows.
    std::string SectionRows() const {
        QStringList Out;
        for (Integer r = 0; r < D->grdSections->RowCount(); ++r) {
            const QString Name = D->grdSections->Cells(1, r);
            // Rows past the last section have no abbreviation and are skipped, so the result holds
            // just the sections.
            if (D->grdSections->Cells(0, r).isEmpty()) {
                continue;
            }
            Integer Indent = 0;
            // The nesting depth is visible only as leading blanks in the name, so they are
            // counted. The size check stops the loop on a name made of blanks alone.
            while (Indent < Name.size() && Name[Indent] == u' ') {
                ++Indent;
            }
            Out << QStringLiteral("%1:%2:%3").arg(D->grdSections->Cells(0, r)).arg(Indent).arg(D->grdSections->Cells(2, r));
        }
        return S(Out.join(u'|'));
    }

    QTemporaryDir Temp;
    // Members are initialised in the order of declaration, so Temp has to stand before Dir, which
    // reads its path.
    QDir Dir{Temp.path()};
    std::unique_ptr<TnrwLayout> L;
    // Not owned here: the window's owner is L. Closing only hides it, so the pointer stays good
    // for as long as L lives.
    TfrmnrwDesign* D = nullptr;
    int Modified = 0;
    std::vector<Integer> Help;
    QString Requests;
};

// ---- The window -------------------------------------------------------------------------------

TEST_F(DesignTest, CreationTextsListsAndClosing) {
    ASSERT_NE(D, nullptr);
    EXPECT_EQ(D->Owner(), L.get());
    EXPECT_EQ(S(D->Caption()), "Definição de Página");
    QStringList Pages;
    for (Integer i = 0; i < D->tabMain->PageCount(); ++i) {
        Pages << D->tabMain->Pages(i)->Caption();
    }
    EXPECT_EQ(S(Pages.join(u',')), "&Organizar,&Adicionar,&Personalizar,Layout");
    // The pointer button is not part of Tools(), so its hint is put in front by hand. That gives
    // 15 hints: the pointer and 14 tools.
    QStringList Hints{D->cmdPointer->Hint()};
    for (TSpeedButton* B : D->Tools()) {
        Hints << B->Hint();
    }
    EXPECT_EQ(S(Hints.join(u',')),
              "Ponteiro,Etiqueta,Memorando,Retângulo,Círculo,Linha horizontal,Linha Vertical,Imagem,Data,Tempo,"
              "Número de Página,Contador de Página,Gráfico,Barcode,RichEditor");
    EXPECT_TRUE(D->chkCaption->Checked());
    EXPECT_EQ(S(D->chkCaption->Caption()), "Etiqueta automática campos");
    EXPECT_EQ(S(D->chkCaption->Hint()), "Adicione uma etiqueta e objeto de campo");
    EXPECT_EQ(S(D->labCalculate->Caption()), "&Campo Calculado");
    EXPECT_EQ(Join(D->cmbCalculate->Items()),
              "Nenhum,Soma,Contar,Mínimo,Máximo,Média");
    EXPECT_EQ(S(D->cmbCalculate->Text()), "Nenhum");
    EXPECT_EQ(Join(D->TabSet1->Tabs()), "Campos,Parâmetros,Variáveis");
    QStringList Menu;
    for (Integer i = 0; i < D->popMenu->Items()->Count(); ++i) {
        Menu << D->popMenu->Items()->Items(i)->Caption();
    }
    EXPECT_EQ(S(Menu.join(u',')), "&Sempre visível,Oculto,-,Configuração do Relatório,&Fonte Padrão,-,&Ajuda");
    EXPECT_TRUE(D->mnuTop->Checked());
    // The window opens against the right edge of the screen and is centred vertically.
    EXPECT_EQ(D->Left(), rtl::Screen().Width() - D->Width());
    EXPECT_EQ(D->Top(), (rtl::Screen().Height() - D->Height()) / 2);
    // The lists through the host, parameters sorted; the Layout boxes from the surface.
    EXPECT_EQ(S(Requests), "FPV");
    EXPECT_EQ(Join(D->lstParams->Items()), "ALFA,ZETA");
    EXPECT_EQ(S(D->lstVars->Items()->Strings(0)), "V1");
    EXPECT_EQ(S(D->EditAtividade->Text()), "");
    EXPECT_TRUE(D->Visible());
    // The grids follow the window; the section button is hidden.
    const Integer Narrow = D->grdSections->ColWidths(1);
    // Shown by hand so that the resize has something to hide; otherwise the check below would hold
    // even if the resize never touched the button.
    D->cmdSections->SetVisible(true);
    D->SetBounds(D->Left(), D->Top(), D->Width() + 200, D->Height() + 100);
    EXPECT_GT(D->grdSections->ColWidths(1), Narrow + 100);
    EXPECT_FALSE(D->cmdSections->Visible());
    D->tabMain->SetActivePageIndex(2);
    D->FormResize(D);
    EXPECT_GT(D->grdValues->Width(), 400);
    // Closing hides and tells the surface; a new show finds the same window.
    D->Close();
    EXPECT_FALSE(D->Visible());
    EXPECT_EQ(L->Designer(), nrwDesignerClose);
    // Set while the window is hidden. The box must show 7 after the next show, which proves that
    // showing an existing window reads the surface's values again.
    L->SetAtividade(7);
    L->SetDesigner(nrwDesignerShow);
    EXPECT_EQ(L->DesignerForm(), D);
    EXPECT_EQ(S(D->EditAtividade->Text()), "7");
}

TEST_F(DesignTest, HelpByPageAndThePopupCommandsPickPages) {
    for (Integer Page = 0; Page < 4; ++Page) {
        D->tabMain->SetActivePageIndex(Page);
        // A fresh variable on each pass, so that whatever the handler does to the key on one page
        // cannot affect the next.
        Word Key = VK_F1;
        D->FormKeyDown(D, Key, {});
    }
    // Four pages but three contexts: one page asks for no help. The contexts stand in the order in
    // which the pages were visited.
    EXPECT_EQ(Help, (std::vector<Integer>{49, 48, 50}));
    L->popPlaceObjectsClick(nullptr);
    EXPECT_EQ(D->tabMain->ActivePageIndex(), 1);
    L->popArrangeSectionsClick(nullptr);
    EXPECT_EQ(D->tabMain->ActivePageIndex(), 0);
    L->popCustomizeObjectsClick(nullptr);
    EXPECT_EQ(D->tabMain->ActivePageIndex(), 2);
    // This command also brings the properties to the front inside the page, not the caption
    // editor, which is page 1 of the same notebook.
    EXPECT_EQ(D->nbkValues->PageIndex(), 0);
}

TEST_F(DesignTest, FontDialogsGiveThePageAndTheItemTheirFont) {
    // Queued before the click because the dialog is modal: the click handler returns only once the
    // dialog has been answered. The same order holds for the other scripted dialogs.
    Script.ExpectModal(QStringLiteral("dlgFont")).Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TFontDialogForm&>(W);
        F.txtSize->SetText(QStringLiteral("14"));
        TLiveWindow(W).Click("cmdOk");
    });
    D->mnuFontClick(nullptr);
    EXPECT_EQ(L->PagePanel()->Font()->Size(), 14);
    L->PlaceLabel(QStringLiteral("Lab1"), QStringLiteral("texto"), 10, 10, 20, 60, 255);
    Select({"Lab1"});
    Focus(nrwValueFont);
    EXPECT_TRUE(D->cmdFont->Visible());
    // Remembered before the dialog. Only size and bold are changed there, so the row, which shows
    // the face name, must still read the same afterwards.
    const QString Face = Item(QStringLiteral("Lab1"))->Font()->Name();
    Script.ExpectModal(QStringLiteral("dlgFont")).Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TFontDialogForm&>(W);
        F.txtSize->SetText(QStringLiteral("20"));
        F.chkBold->SetChecked(true);
        TLiveWindow(W).Click("cmdOk");
    });
    D->cmdFontClick(nullptr);
    EXPECT_EQ(Item(QStringLiteral("Lab1"))->Font()->Size(), 20);
    EXPECT_TRUE(D->Visible());
    EXPECT_EQ(S(Value(nrwValueFont)), S(Face));
    // "&Sempre visível" only toggles its mark; "Oculto" hides.
    D->mnuTopClick(nullptr);
    EXPECT_FALSE(D->mnuTop->Checked());
    D->mnuHideClick(nullptr);
    EXPECT_FALSE(D->Visible());
}

// ---- Sections ---------------------------------------------------------------------------------

TEST_F(DesignTest, SectionListIndentsByTheEnclosingHeaders) {
    Sections();
    // The indent grows by two blanks for each enclosing header: the report header stands at 0, the
    // group header at 2 and the detail inside both at 4. A footer lines up with its own header, so
    // GR is back at 2 and RR at 0.
    EXPECT_EQ(SectionRows(), " CR:0:0| GC:2:2| D0:4:8| GR:2:49| RR:0:51");
    // The first column is drawn navy (the abbreviation's pixels), the names black.
    const QImage Shot = D->grdSections->TableView()->viewport()->grab().toImage();
    bool Navy = false;
    for (int y = 0; y < 20 && !Navy; ++y) {
        for (int x = 0; x < 30 && !Navy; ++x) {
            Navy = Shot.pixelColor(x, y) == QColor(0, 0, 128);
        }
    }
    EXPECT_TRUE(Navy);
    // Slot 8 is the detail, shown in row 2. The mark is part of the row's text, so the list has to
    // be loaded again before it appears.
    L->Sections[8].PrintSection = false;
    D->LoadSections();
    EXPECT_TRUE(D->grdSections->Cells(1, 2).endsWith(QStringLiteral(" {Omitido}")));
    // An inactive group header with an active footer keeps the details inside.
    L->ResetLayout(false);
    L->AddSection(nrwReport, nrwHeader, 20, QString());
    L->AddSection(nrwReport, nrwFooter, 20, QString());
    // Only the group footer is added this time. The detail still stands at indent 4, as it did
    // with the header there, so either half of a group is enough to count as a level.
    L->AddSection(nrwGroup, nrwFooter, 20, QStringLiteral("CLIENTE"));
    L->AddSection(nrwDetail, nrwHeader, 20, QString());
    D->LoadSections();
    EXPECT_EQ(SectionRows(), " CR:0:0| D0:4:8| GR:2:49| RR:0:51");
}

TEST_F(DesignTest, SectionButtonOnlyOnSectionRowsAndDeleteAsksTheSurface) {
    Sections();
    D->grdSections->SetCol(1);
    // Row 1 is the group header, slot 2, which is why Sections[2] is the entry checked after the
    // dialog.
    D->grdSections->SetRow(1);
    EXPECT_TRUE(D->cmdSections->Visible());
    // The button opens the section editor on the row's slot and reloads the list.
    Script.ExpectModal(QStringLiteral("Editar Seção")).Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TfrmnrwEditSection&>(W);
        // Checking this box turns PrintSection off: it works as "omit", the opposite of what its
        // name suggests.
        F.chkPrint->SetChecked(true);
        TLiveWindow(W).Click("cmdOK");
    });
    Modified = 0;
    D->cmdSectionsClick(nullptr);
    EXPECT_FALSE(L->Sections[2].PrintSection);
    EXPECT_TRUE(D->grdSections->Cells(1, 1).endsWith(QStringLiteral(" {Omitido}")));
    EXPECT_GT(Modified, 0);
    // The five sections fill rows 0 to 4, so row 10 is an empty one.
    D->grdSections->SetRow(10);
    EXPECT_FALSE(D->cmdSections->Visible());
    // "Apagar" on an empty row does nothing; on a section row the surface asks.
    D->cmdDeleteClick(nullptr);
    // Row 4 is the report footer, slot 51. The same row is used for both answers: button1 leaves
    // the list as it was, so the second click asks about the same section again, and button0
    // removes it.
    D->grdSections->SetRow(4);
    Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("button1")); });
    D->cmdDeleteClick(nullptr);
    EXPECT_EQ(SectionRows(), " CR:0:0| GC:2:2| D0:4:8| GR:2:49| RR:0:51");
    Script.ExpectModal().Do([](TModalWindow& W) { TLiveWindow(W).Click(QStringLiteral("button0")); });
    D->cmdDeleteClick(nullptr);
    EXPECT_EQ(SectionRows(), " CR:0:0| GC:2:2| D0:4:8| GR:2:49");
}

// ---- Placing and Layout -----------------------------------------------------------------------

TEST_F(DesignTest, ToolsArmAndTheTabsSwitchTheLists) {
    D->cmdMemo->Click();
    // PlaceSender is the armed tool button, and null means that nothing will be placed. The
    // pointer button works by clearing it.
    EXPECT_EQ(D->PlaceSender, D->cmdMemo);
    D->cmdPointer->Click();
    EXPECT_EQ(D->PlaceSender, nullptr);
    D->TabSet1->SetTabIndex(1);
    EXPECT_FALSE(D->panFields2->Visible());
    EXPECT_FALSE(D->lstFields->Visible());
    EXPECT_TRUE(D->lstParams->Visible());
    D->TabSet1->SetTabIndex(2);
    EXPECT_TRUE(D->lstVars->Visible());
    EXPECT_FALSE(D->lstParams->Visible());
    D->TabSet1->SetTabIndex(0);
    EXPECT_TRUE(D->panFields2->Visible());
    EXPECT_TRUE(D->lstFields->Visible());
    // The hint of a parameter entry: its caption, " - " and its hint.
    TnpqParamItem Param;
    Param.SetCaption(QStringLiteral("Data inicial"));
    Param.SetHint(QStringLiteral("Primeiro dia"));
    // The entry made by the host is replaced by one that carries a parameter object, since the
    // hint is built from that object.
    D->lstParams->Items()->Clear();
    D->lstParams->Items()->AddObject(QStringLiteral("DATA"), &Param);
    D->TabSet1->SetTabIndex(1);
    // Half an item's height down lies inside the first entry, whatever the item height is.
    D->ListMouseMove(D->lstParams, {}, 2, D->lstParams->ItemHeight() / 2);
    EXPECT_EQ(S(D->lstParams->Hint()), "Data inicial - Primeiro dia");
    // The entry refers to the local Param, so the list is emptied before Param goes out of scope.
    D->lstParams->Items()->Clear();
}

TEST_F(DesignTest, LayoutBoxesReachTheSurfaceAtOnce) {
    D->EditTipoRelatorio->SetText(QStringLiteral("V"));
    EXPECT_EQ(S(L->TipoRelatorio()), "V");
    D->EditExpressao->SetText(QStringLiteral("CLIENTE"));
    EXPECT_EQ(S(L->ChaveQuebraPagina()), "CLIENTE");
    D->EditAtributosConfig->SetText(QStringLiteral("A=1"));
    EXPECT_EQ(S(L->AtributosConfigRep()), "A=1");
    D->EditAtividade->SetText(QStringLiteral("12"));
    EXPECT_EQ(L->Atividade(), 12);
    // Starts from 12, so the 0 shows that a text that is no number resets the activity instead of
    // keeping the last good value. The next text, 99999999999, is beyond the largest 32-bit
    // integer, 2147483647, and also ends as 0.
    D->EditAtividade->SetText(QStringLiteral("abc"));
    EXPECT_EQ(L->Atividade(), 0);
    D->EditAtividade->SetText(QStringLiteral("99999999999"));
    EXPECT_EQ(L->Atividade(), 0);
}

TEST_F(DesignTest, LayoutLookupsTakeTheModelsAnswerOnlyWhenTrue) {
    LookupModel Model;
    // The report is given the address of a local object. It is detached again at the end, so that
    // no pointer to it outlives the test.
    R->SetDataModel(&Model);
    D->EditTipoRelatorio->SetText(QStringLiteral("VE"));
    D->EditAtividade->SetText(QStringLiteral("5"));
    // The refusing round comes first, while the boxes still hold typed values. The Asked fields
    // prove that the model was really consulted, so the unchanged boxes come from the false answer
    // and not from a click that did nothing.
    Model.Answer = false;
    D->ButtonTipoRelatorioClick(nullptr);
    D->ButtonAtividadeClick(nullptr);
    EXPECT_EQ(S(Model.AskedTipo), "VE");
    EXPECT_EQ(Model.AskedAtividade, 5);
    EXPECT_EQ(S(D->EditTipoRelatorio->Text()), "VE");
    EXPECT_EQ(S(D->EditAtividade->Text()), "5");
    Model.Answer = true;
    // The accepted answer goes into the box and, through the box, on to the surface, so both are
    // checked.
    D->ButtonTipoRelatorioClick(nullptr);
    D->ButtonAtividadeClick(nullptr);
    EXPECT_EQ(S(D->EditTipoRelatorio->Text()), "VENDA");
    EXPECT_EQ(S(L->TipoRelatorio()), "VENDA");
    EXPECT_EQ(S(D->EditAtividade->Text()), "42");
    EXPECT_EQ(L->Atividade(), 42);
    R->SetDataModel(nullptr);
}

// ---- Property grid ----------------------------------------------------------------------------

TEST_F(DesignTest, RowsFollowTheSelection) {
    L->PlaceLabel(QStringLiteral("Lab1"), QStringLiteral("texto"), 10, 10, 20, 60, 255);
    L->PlaceLabel(QStringLiteral("Lab2"), QStringLiteral("outro"), 10, 40, 20, 60, 255);
    L->PlaceMemo(QStringLiteral("Mem1"), nullptr, 10, 70, 40, 60, 255);
    L->PlaceLine(QStringLiteral("Lin1"), 10, 120, 1, 100);
    L->PlaceBarcode(QStringLiteral("Bar1"), QStringLiteral("123"), 10, 130, 40, 100);
    L->PlaceImage(QStringLiteral("Img1"), QStringLiteral("<none>"), 10, 180, 40, 40);
    L->PlaceGrafico(QStringLiteral("Gra1"), 10, 230, 60, 100);
    L->PlaceRichEdit(QStringLiteral("Ric1"), QStringLiteral("rico"), 10, 300, 20, 60, 255);
    // A heading has one leading blank and kind -1. A property has three blanks, and its name is
    // cut to ten characters, which is why later pieces read "Alinhament" or "Estilo de " with a
    // blank at the end.
    const std::string Dim = " Dimensões=-1|   Habilitar=2|   Superior=3|   Esquerda=4|   Altura=5|   Largura=6";
    // Ends with the separator, while the colour piece begins with one, so the pieces can be strung
    // together around Dim without doubling it.
    const std::string Geral = " Geral=-1|   Nome=0|   Tipo=1|";
    const std::string Cor = "| Cor=-1|   Fundo=7|   Principal=8";
    struct TCase {
        std::initializer_list<const char*> Names;
        std::string Rows;
        std::string Tabs;
    };
    // Name and type appear only when a single item is selected. Two labels keep the colour and
    // label rows, but a label with a memo falls back to the dimensions and loses the second tab.
    // Images, charts and rich texts have no colour rows.
    const TCase Cases[] = {
        {{"Lab1"}, Geral + Dim + Cor + "| Etiqueta=-1|   Alinhament=9|   Fonte=12", "Propriedades,Legenda"},
        {{"Lab1", "Mem1"}, Dim, "Propriedades"},
        {{"Lab1", "Lab2"}, Dim + Cor + "| Etiqueta=-1|   Alinhament=9|   Fonte=12", "Propriedades,Legenda"},
        {{"Lin1"}, Geral + Dim + Cor + "| Forma=-1|   Estilo de =15|   Largura de=14", "Propriedades"},
        {{"Bar1"}, Geral + Dim + Cor + "| Barcode=-1|   Legenda=10|   Fonte=12|   Estilo=16", "Propriedades"},
        {{"Img1"}, Geral + Dim + "| Imagem=-1|   &Nome do A=13", "Propriedades"},
        {{"Gra1"}, Geral + Dim + "| Gráfico=-1|   Editar grá=17", "Propriedades"},
        {{"Ric1"}, Geral + Dim, "Propriedades,Texto Pequeno"},
        {{"Mem1"}, Geral + Dim + Cor + "| Memorando=-1|   Alinhament=9|   Fonte=12", "Propriedades,Memorando"},
    };
    for (const TCase& C : Cases) {
        Select(C.Names);
        // Names the first selected item in a failure message, since all cases share the same two
        // checks.
        SCOPED_TRACE(*C.Names.begin());
        EXPECT_EQ(Rows(), C.Rows);
        EXPECT_EQ(Tabs(), C.Tabs);
    }
    Select({"Lin1"});
    EXPECT_EQ(S(Value(nrwValueForeground)), "Preto");
    EXPECT_EQ(S(Value(nrwValueLineStyle)), "Sólido");
    Select({"Gra1"});
    EXPECT_EQ(S(Value(nrwValueGraficoEdit)), "( editar gráfico )");
    Select({"Bar1"});
    EXPECT_EQ(S(Value(nrwValueBarcodeStyle)), "EAN_13");
    // The box is compared with the enum's own list of names, so a new barcode type must show up in
    // both.
    EXPECT_EQ(D->cmbBarcodeStyle->Items()->Count(), static_cast<Integer>(nTypInfo::GetEnumNames<TBarcodeType>().size()));
    EXPECT_EQ(S(D->cmbBarcodeStyle->Items()->Strings(0)), "EAN_8");
    L->ScanControls(nullptr, nrwScanSelectNone);
    // Clearing the selection on the surface is followed by telling the window that it has no item.
    // The rows lose their texts, yet row 0 keeps -1 in its kind column, so it still counts as a
    // heading.
    D->SetSelectedObject(nullptr);
    EXPECT_EQ(Rows(), "");
    EXPECT_EQ(S(D->grdValues->Cells(2, 0)), "-1");
}

TEST_F(DesignTest, TypingNumbersAppliesEachKeyAndRefusesOverflow) {
    L->PlaceLabel(QStringLiteral("Lab1"), QStringLiteral("texto"), 10, 10, 20, 60, 255);
    Select({"Lab1"});
    TnrwControl* C = Item(QStringLiteral("Lab1"));
    Focus(nrwValueTop);
    // Emptied so that the typed digits form the whole number and are not added to the old top.
    D->grdValues->SetCells(1, D->grdValues->Row(), QString());
    std::vector<Integer> Tops;
    const Integer Row = D->grdValues->Row();
    for (QChar K : QStringLiteral("a120")) {
        // Repeats what the grid does for each key: the filter comes first and may set the key to
        // null; if it survives, the text grows and the edit event carries the whole new text. The
        // letter a is refused, so "a120" gives three positions: 1, 12 and 120.
        D->grdValuesKeyPress(D->grdValues, K);
        if (!K.isNull()) {
            const QString New = D->grdValues->Cells(1, Row) + K;
            D->grdValues->SetCells(1, Row, New);
            D->grdValuesSetEditText(D->grdValues, 1, Row, New);
            Tops.push_back(C->Top());
        }
    }
    EXPECT_EQ(Tops, (std::vector<Integer>{1, 12, 120}));
    // A key that would take the number past the integer range is refused.
    D->grdValues->SetCells(1, Row, QStringLiteral("214748364"));
    QChar Eight(u'8');
    D->grdValuesKeyPress(D->grdValues, Eight);
    EXPECT_TRUE(Eight.isNull());
    QChar Seven(u'7');
    D->grdValuesKeyPress(D->grdValues, Seven);
    EXPECT_EQ(Seven, QChar(u'7'));
    // A pasted text past the range changes nothing.
    D->grdValuesSetEditText(D->grdValues, 1, Row, QStringLiteral("99999999999"));
    EXPECT_EQ(C->Top(), 120);
}

TEST_F(DesignTest, CombosApplyTheirChoice) {
    L->PlaceLabel(QStringLiteral("Lab1"), QStringLiteral("texto"), 10, 10, 20, 60, 255);
    L->PlaceLine(QStringLiteral("Lin1"), 10, 120, 1, 100);
    Select({"Lab1"});
    auto* Lab = dynamic_cast<TnrwLabel*>(Item(QStringLiteral("Lab1")));
    Focus(nrwValueEnabled);
    EXPECT_TRUE(D->cmbEnabled->Visible());
    Choose(D->cmbEnabled, QStringLiteral("Não"), &TfrmnrwDesign::cmbEnabledChange);
    EXPECT_FALSE(Lab->EnabledEx());
    Focus(nrwValueAlignment);
    Choose(D->cmbAlign, QStringLiteral("Centro"), &TfrmnrwDesign::cmbAlignChange);
    EXPECT_EQ(Lab->Alignment(), npqaCenter);
    EXPECT_EQ(S(Value(nrwValueAlignment)), "Centro");
    Focus(nrwValueBackground);
    Choose(D->cmbColor, QStringLiteral("Amarelo"), &TfrmnrwDesign::cmbColorChange);
    EXPECT_EQ(Lab->Color(), rtl::RGB(255, 255, 0));
    // A colour outside the 16 shows "Personalizado"; the dialog starts with the item's colour.
    Lab->SetColor(rtl::RGB(1, 2, 3));
    // The colour was set on the item itself, behind the window's back, so the item is selected
    // again to fill the row afresh.
    Select({"Lab1"});
    EXPECT_EQ(S(Value(nrwValueBackground)), "Personalizado");
    Focus(nrwValueBackground);
    Script.ExpectModal(QStringLiteral("Cor")).Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TColorDialogForm&>(W);
        EXPECT_EQ(F.Cor(), rtl::RGB(1, 2, 3));
        // Pure blue is one of the named colours, so the row goes from "Personalizado" to "Azul"
        // although it was picked in the dialog.
        F.SetCor(rtl::RGB(0, 0, 255));
        TLiveWindow(W).Click("ButtonOK");
    });
    Choose(D->cmbColor, QStringLiteral("Personalizado"), &TfrmnrwDesign::cmbColorChange);
    EXPECT_EQ(Lab->Color(), rtl::RGB(0, 0, 255));
    EXPECT_EQ(S(Value(nrwValueBackground)), "Azul");
    Select({"Lin1"});
    auto* Line = dynamic_cast<TnrwShape*>(Item(QStringLiteral("Lin1")));
    Focus(nrwValueLineStyle);
    Choose(D->cmbShapeStyle, QStringLiteral("Traço Ponto"), &TfrmnrwDesign::cmbShapeStyleChange);
    EXPECT_EQ(Line->Pen()->Style(), psDashDot);
}

TEST_F(DesignTest, RenameChecksTheNameAndMarksTheReport) {
    L->PlaceLabel(QStringLiteral("Lab1"), QStringLiteral("texto"), 10, 10, 20, 60, 255);
    L->PlaceLabel(QStringLiteral("Outro"), QStringLiteral("x"), 10, 40, 20, 60, 255);
    Select({"Lab1"});
    // The item is held by pointer because its name changes below, and a lookup by the old name
    // would no longer find it.
    TnrwControl* C = Item(QStringLiteral("Lab1"));
    Focus(nrwValueName);
    EXPECT_TRUE(D->cmdName->Visible());
    AnswerName(QStringLiteral("   "));
    // The error appears after the name dialog has been answered, so it is queued second. A name
    // made only of blanks counts as empty.
    ExpectError(QStringLiteral("Erro: Não são permitidos nomes de objeto em branco."));
    D->cmdNameClick(nullptr);
    EXPECT_EQ(S(C->ObjectName()), "Lab1");
    // Differs from the other label's name "Outro" only in case and is still refused: names are
    // compared without regard to case.
    AnswerName(QStringLiteral("OUTRO"));
    ExpectError(QStringLiteral("Erro: O nome de objeto [OUTRO] já está uso."));
    D->cmdNameClick(nullptr);
    EXPECT_EQ(S(C->ObjectName()), "Lab1");
    // The same name in other case is stored as typed; a rename marks the report changed.
    Modified = 0;
    // Equal to the item's own name apart from case. It is accepted, so the check for duplicates
    // must leave out the item being renamed.
    AnswerName(QStringLiteral("LAB1"));
    D->cmdNameClick(nullptr);
    EXPECT_EQ(S(C->ObjectName()), "LAB1");
    EXPECT_GT(Modified, 0);
    AnswerName(QStringLiteral("Novo"));
    D->cmdNameClick(nullptr);
    EXPECT_EQ(S(C->ObjectName()), "Novo");
    EXPECT_EQ(S(Value(nrwValueName)), "Novo");
    EXPECT_EQ(Join(D->cmbNames->Items()), "Novo,Outro");
    // Choosing a name selects that item alone.
    D->cmbNames->SetItemIndex(D->cmbNames->Items()->IndexOf(QStringLiteral("Outro")));
    D->cmbNamesChange(nullptr);
    EXPECT_EQ(C->Selected(), nrwSelectedNone);
    EXPECT_EQ(Item(QStringLiteral("Outro"))->Selected(), nrwSelectedSingle);
    EXPECT_EQ(D->SelectedObject(), Item(QStringLiteral("Outro")));
}

TEST_F(DesignTest, CaptionEditorCommitsOnDeactivationAndKeepsTheLimit) {
    L->PlaceLabel(QStringLiteral("Lab1"), QStringLiteral("texto"), 10, 10, 20, 60, 255);
    Select({"Lab1"});
    TnrwControl* C = Item(QStringLiteral("Lab1"));
    EXPECT_EQ(S(D->memCaption->Text()), "texto");
    // Unmodified: nothing is committed.
    Modified = 0;
    // Leaving the window is one of the moments when the editor's text is written to the item, but
    // only if the user has changed it. Without that condition, merely switching windows would mark
    // the report as changed.
    D->FormDeactivate(D);
    EXPECT_EQ(Modified, 0);
    L->popEditCaptionClick(nullptr);
    EXPECT_EQ(D->nbkValues->PageIndex(), 1);
    UserEdit(QStringLiteral("novo texto"));
    D->FormDeactivate(D);
    EXPECT_EQ(S(C->Caption()), "novo texto");
    // At 240 characters only backspace is accepted; the commit cuts to 240.
    D->memCaption->SetText(QString(240, u'x'));
    QChar K(u'y');
    D->memCaptionKeyPress(D->memCaption, K);
    EXPECT_TRUE(K.isNull());
    QChar Back(u'\b');
    D->memCaptionKeyPress(D->memCaption, Back);
    EXPECT_EQ(Back, QChar(u'\b'));
    // Replacing the selection does not go through the key filter, much as a paste would not, so
    // 250 characters get in. The commit is the second guard and cuts them to 240.
    UserEdit(QString(250, u'z'));
    D->tabValues->SetTabIndex(0);  // back to the properties commits first
    EXPECT_EQ(C->Caption().size(), 240);
    EXPECT_EQ(D->nbkValues->PageIndex(), 0);
    // A memo's lines go through EditMemo and have no limit.
    L->PlaceMemo(QStringLiteral("Mem1"), nullptr, 10, 70, 40, 60, 255);
    Select({"Mem1"});
    L->popEditCaptionClick(nullptr);
    // 300 characters are well past the 240 allowed for a label; both the key filter and the commit
    // must let them through for a memo.
    UserEdit(QString(300, u'm'));
    QChar M(u'm');
    D->memCaptionKeyPress(D->memCaption, M);
    EXPECT_EQ(M, QChar(u'm'));
    L->popArrangeSectionsClick(nullptr);  // page 0 commits first
    EXPECT_EQ(dynamic_cast<TnrwMemo*>(Item(QStringLiteral("Mem1")))->Memo()->Strings(0).size(), 300);
}

TEST_F(DesignTest, PictureFileKeepsTheOldPictureWhenTheNewOneFails) {
    const QString Good = reporttest::WriteBitmap(Dir.filePath(QStringLiteral("a.bmp")), 30, 20);
    const QString Bad = Dir.filePath(QStringLiteral("b.bmp"));
    {
        // The inner block closes the file, and so writes it out, before the window tries to load
        // it. The text has the right extension but is no bitmap.
        QFile F(Bad);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("not a bitmap");
    }
    L->PlaceImage(QStringLiteral("Img1"), QStringLiteral("<none>"), 10, 10, 40, 40);
    Select({"Img1"});
    auto* Image = dynamic_cast<TnrwImage*>(Item(QStringLiteral("Img1")));
    Focus(nrwValueFileName);
    EXPECT_TRUE(D->cmdFile->Visible());
    Script.ExpectOpenFile(QStringLiteral("Selecionar Imagem")).AnswerFiles({Good});
    D->cmdFileClick(nullptr);
    EXPECT_EQ(S(Image->FileName()), S(Good));
    // The item was placed 40 wide and takes the width of the loaded picture, 30. This also gives
    // the failing attempt below something to preserve.
    EXPECT_EQ(Image->Width(), 30);
    EXPECT_EQ(S(Value(nrwValueFileName)), S(Good));
    // The item reports the failure itself; its picture and size stay.
    Script.ExpectOpenFile().AnswerFiles({Bad});
    // Two dialogs come in a row: the file choice and then the error message, queued in that order.
    Script.ExpectModal().OfType(mtError).Answer(mrOk);
    D->cmdFileClick(nullptr);
    EXPECT_EQ(S(Image->FileName()), S(Good));
    EXPECT_EQ(Image->Width(), 30);
    EXPECT_TRUE(D->Visible());
    // Cancelled: nothing.
    Script.ExpectOpenFile().Cancel();
    D->cmdFileClick(nullptr);
    EXPECT_EQ(S(Image->FileName()), S(Good));
}

// Sets the value of the row named Name in a two-column grid.
void SetNamed(TStringGrid* Grid, const char* Name, const QString& Value) {
    // Column 0 holds the property names and column 1 the values; the first match is written. A
    // name that is not found is recorded as a failure, but the test carries on.
    for (Integer r = 0; r < Grid->RowCount(); ++r) {
        if (Grid->Cells(0, r) == QLatin1String(Name)) {
            Grid->SetCells(1, r, Value);
            return;
        }
    }
    ADD_FAILURE() << Name;
}

TEST_F(DesignTest, ChartEditorAppliesItsCopyOnlyOnOK) {
    L->PlaceGrafico(QStringLiteral("Gra1"), 10, 10, 60, 100);
    Select({"Gra1"});
    // Taken once and used for the checks after both dialogs, so the editor has to fill this same
    // chart and not put another in its place.
    TnrwDBChart* Chart = dynamic_cast<TnrwGrafico*>(Item(QStringLiteral("Gra1")))->Chart();
    Chart->Title = QStringLiteral("Vendas");
    Focus(nrwValueGraficoEdit);
    EXPECT_TRUE(D->cmdEditGrafico->Visible());
    // Cancelled: the chart keeps its settings and series.
    Script.ExpectModal(QStringLiteral("Editar gráfico")).Do([](TModalWindow& W) {
        auto& F = dynamic_cast<TfrmnrwEditGrafico&>(W);
        SetNamed(F.grdChart, "Title", QStringLiteral("Outro"));
        F.cmdAddSeriesClick(nullptr);
        TLiveWindow(W).Click("cmdCancel");
    });
    // Reset once for both rounds: it must still be 0 after the cancel, so a count above 0 at the
    // end can come only from the OK.
    Modified = 0;
    D->cmdEditGraficoClick(nullptr);
    EXPECT_EQ(S(Chart->Title), "Vendas");
    EXPECT_EQ(Chart->SeriesCount(), 0);
    EXPECT_EQ(Modified, 0);
    // A bad number keeps the dialog open with its message; OK then applies settings and series.
    Script.ExpectModal(QStringLiteral("Editar gráfico")).Do([this](TModalWindow& W) {
        auto& F = dynamic_cast<TfrmnrwEditGrafico&>(W);
        EXPECT_EQ(S(F.Caption()), "Editar gráfico");
        SetNamed(F.grdChart, "Title", QStringLiteral("Mensal"));
        // The pie is added first and becomes entry 0; the class at index 0, the bar, follows. The
        // series grid shows the series added last, so the title and colour set below belong to the
        // bar.
        F.cmbSeriesClass->SetItemIndex(F.cmbSeriesClass->Items()->IndexOf(QStringLiteral("TPieSeries")));
        F.cmdAddSeriesClick(nullptr);
        F.cmbSeriesClass->SetItemIndex(0);
        F.cmdAddSeriesClick(nullptr);
        SetNamed(F.grdSeries, "Title", QStringLiteral("Barras"));
        SetNamed(F.grdSeries, "SeriesColor", QStringLiteral("abc"));
        // Queued before the click because the message opens inside the OK handler. ModalResult
        // then stays mrNone, which is what keeps the dialog open for the correction.
        ExpectError(QStringLiteral("Erro: valor inválido para SeriesColor."));
        F.cmdOKClick(nullptr);
        EXPECT_EQ(F.ModalResult(), mrNone);
        SetNamed(F.grdSeries, "SeriesColor", QStringLiteral("255"));
        // Moves the grid from the bar to the pie. The values just typed for the bar must be kept
        // at this moment, or they would be lost with the change of series.
        F.lstSeries->SetItemIndex(0);
        F.lstSeriesClick(nullptr);
        F.cmdRemoveSeriesClick(nullptr);  // the pie goes
        TLiveWindow(W).Click("cmdOK");
    });
    D->cmdEditGraficoClick(nullptr);
    EXPECT_EQ(S(Chart->Title), "Mensal");
    ASSERT_EQ(Chart->SeriesCount(), 1);
    EXPECT_EQ(S(Chart->Series(0)->ClassName()), "TBarSeries");
    EXPECT_EQ(S(Chart->Series(0)->Title), "Barras");
    EXPECT_EQ(Chart->Series(0)->SeriesColor, 255);
    EXPECT_GT(Modified, 0);
}

TEST_F(DesignTest, DeletingTheShownItemEmptiesTheGrid) {
    L->PlaceLabel(QStringLiteral("Lab1"), QStringLiteral("texto"), 10, 10, 20, 60, 255);
    Select({"Lab1"});
    // Makes sure that the grid has rows first; otherwise the empty result at the end would prove
    // nothing.
    ASSERT_NE(Rows(), "");
    // With the question switched off the deletion runs straight through, so no dialog needs a
    // scripted answer.
    L->ShowAskDeleteSelectedObjects = false;
    L->ScanControls(nullptr, nrwScanDeleteControls);
    // The deleted item was the one on show, so the window must let go of its pointer as well as
    // empty the rows.
    EXPECT_EQ(D->SelectedObject(), nullptr);
    EXPECT_EQ(Rows(), "");
}

}  // namespace
