// The order-by fields frame and the order-by configuration form: editing one sequence, the
// selections and their sequences in full mode through the definition's OrderByConfig, and the
// single-sequence mode that the "Personalizar" choice of an order parameter opens.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "platform/os/Keys.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqCfgOrderBy.h"
#include "queryeditor/npqCfgOrderByFld.h"
#include "queryeditor/npqQueryEditor.h"
#include "tests/query/SchemaFixture.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/VendasDefinition.h"
#include "tests/support/MessageScript.h"

namespace {

using qetest::ClickRow;
using qetest::DoubleClickRow;
using qetest::FieldsOf;
using qetest::ItemsOf;
using qetest::RowsOf;
using qetest::SeqsOf;
using testutil::FormOf;

// Turns the outcome of Work into a string, so one EXPECT_EQ covers both a wrong message and a
// missing error ("(nenhum)"). Only Exception is caught; another exception type passes through and
// fails the test.
std::string ErrorOf(const std::function<void()>& Work) {
    try {
        Work();
    } catch (const Exception& E) {
        return S(E.Message());
    }
    return "(nenhum)";
}

// The frame of a form that is not shown, on a sequence of its own, with CLIENTE, DATA and VALOR
// available.
class OrderByFrame : public testutil::TScriptedFixture {
protected:
    // Created without an owner, so the unique_ptr is what frees it. It must stay declared before
    // Frame, whose initializer reads it.
    std::unique_ptr<TnpqFormCfgOrderBy> Form{rtl::CreateForm<TnpqFormCfgOrderBy>(nullptr)};
    TnpqFrameCfgOrderByFld* Frame = Form->FraFld;
    TnpqOrderBySeq Seq;

    // The order of these names fixes the indexes the tests use: 0 is CLIENTE, 1 is DATA and 2 is
    // VALOR.
    void SetUp() override {
        for (const char* Alias : {"CLIENTE", "DATA", "VALOR"}) {
            Frame->lstFields->Items()->Add(QString::fromLatin1(Alias));
        }
    }
    void SelectRow(Integer Index) { Frame->lvwOrderBy->SetItemIndex(Index); }
    // The field list is multi-select, so setting one row would leave earlier ones selected; the
    // loop clears the others in the same pass.
    void SelectField(Integer Index) {
        for (Integer I = 0; I < Frame->lstFields->Items()->Count(); ++I) {
            Frame->lstFields->SetSelected(I, I == Index);
        }
    }
    // Every row's data names the field of its caption.
    void ExpectRowsPointAtTheirFields() {
        // A row carries the index of its entry in Seq, which differs from the row number once
        // removed entries stay in the sequence. With CLIENTE, PESO (removed) and DATA, the row of
        // DATA is 1 but its data must be 2.
        for (Integer R = 0; R < Frame->lvwOrderBy->Items()->Count(); ++R) {
            const TListItem* Row = Frame->lvwOrderBy->Items()->Item(R);
            // The caption is the bare alias, without the "-" that RowsOf appends for a descending
            // field, so it compares directly.
            EXPECT_EQ(S(Seq.Fields(TnpqFrameCfgOrderByFld::FieldIndexOf(Row))->Alias()), S(Row->Caption()));
        }
    }
};

// No SetSeq is called here: the frame is checked as it stands before a sequence is given to it.
TEST_F(OrderByFrame, LayoutAndTheSequenceEveryEditNeeds) {
    EXPECT_EQ(S(Frame->labFields->Caption() + u'|' + Frame->labOrderBy->Caption()), "Campos|Ordem");
    EXPECT_EQ(S(QStringList({Frame->cmdAdd->Caption(), Frame->cmdAddAll->Caption(), Frame->cmdDel->Caption(),
                             Frame->cmdDelAll->Caption(), Frame->cmdDown->Caption(), Frame->cmdUp->Caption()})
                    .join(u' ')),
              "> >> < << \\/ /\\");
    EXPECT_TRUE(Frame->lstFields->MultiSelect());
    TListView* List = Frame->lvwOrderBy;
    EXPECT_EQ(List->Columns()->Items(0)->Width(), List->Width() - 20);
    // Resizes the form rather than the list, so the check covers the whole chain from the form's
    // layout down to the column, which must stay 20 narrower than the list.
    Form->SetClientWidth(Form->ClientWidth() + 150);
    Form->SetClientHeight(Form->ClientHeight() + 40);
    EXPECT_GT(List->Width(), 150);
    EXPECT_EQ(List->Columns()->Items(0)->Width(), List->Width() - 20) << "after a resize";

    Integer Idx = -1;
    // Each edit is paired with a name that is printed on failure, as the loop below runs them
    // through a single expectation.
    const std::vector<std::pair<const char*, std::function<void()>>> Edits = {
        {">", [&] { Frame->AddOrderBy(); }},
        {">>", [&] { Frame->AddAllOrderBys(); }},
        {"<", [&] { Frame->DelOrderBy(); }},
        {"<<", [&] { Frame->DelAllOrderBys(); }},
        {"toggle", [&] { Frame->ToggleOrderBy(); }},
        {"load", [&] { Frame->LoadOrderBy(0); }},
        {"add one", [&] { Frame->AddOrderBy(Idx, QStringLiteral("DATA"), npqSortFldAscending); }},
    };
    for (const auto& [Name, Edit] : Edits) {
        EXPECT_EQ(ErrorOf(Edit), "É necessário selecionar um sequencia") << Name;
    }
    // The moves are kept out of the table because they raise nothing without a sequence: with no
    // row to move they just return. An exception here would fail the test.
    Frame->UpOrderBy();
    Frame->DownOrderBy();
    EXPECT_EQ(List->Items()->Count(), 0);
}

TEST_F(OrderByFrame, AddAllAddsEachAvailableFieldOnceAscending) {
    Frame->SetSeq(&Seq);
    Frame->AddAllOrderBys();
    EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE,DATA,VALOR");
    EXPECT_EQ(S(FieldsOf(&Seq)), "CLIENTE,DATA,VALOR");
    ExpectRowsPointAtTheirFields();
    // A second run finds the three fields already listed and must add neither rows nor entries to
    // the sequence.
    Frame->AddAllOrderBys();
    EXPECT_EQ(Frame->lvwOrderBy->Items()->Count(), 3);
    EXPECT_EQ(Seq.Count(), 3);

    // Must be a variable, as the frame could report a position through it; a refused add has to
    // leave it at -1.
    Integer Idx = -1;
    // Asks for descending on a field already listed as ascending: the call returns false and the
    // existing direction stays, as the last check of the test shows.
    EXPECT_FALSE(Frame->AddOrderBy(Idx, QStringLiteral("cliente"), npqSortFldDescending)) << "listed, case aside";
    EXPECT_FALSE(Frame->AddOrderBy(Idx, QStringLiteral("PESO"), npqSortFldAscending)) << "not available";
    EXPECT_EQ(Idx, -1);
    EXPECT_EQ(S(FieldsOf(&Seq)), "CLIENTE,DATA,VALOR");
}

// A field added again revives its removed slot, and still comes last in the sequence as in the list.
TEST_F(OrderByFrame, AFieldRemovedAndAddedAgainReusesItsEntryAndKeepsTheListsOrder) {
    Seq.AddField(QStringLiteral("CLIENTE"), npqSortFldAscending, false);
    Seq.AddField(QStringLiteral("DATA"), npqSortFldDescending, false);
    Seq.AddField(QStringLiteral("VALOR"), npqSortFldAscending, false);
    Frame->SetSeq(&Seq);
    EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE,DATA-,VALOR");
    // Kept to follow this one entry through removal and return: the flag is read on the same
    // object, which shows it was neither freed nor replaced.
    TnpqOrderByField* Data = Seq.Fields(1);

    SelectRow(1);
    // Removing marks the entry instead of erasing it, so the list drops to two rows while Seq
    // still counts three.
    Frame->DelOrderBy();
    EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE,VALOR");
    EXPECT_TRUE(Data->IsDeleted);
    EXPECT_EQ(Seq.Count(), 3);

    // Index 1 of the available fields is DATA; the list of available fields does not shrink when a
    // field is put in the order.
    SelectField(1);
    Frame->AddOrderBy();
    EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE,VALOR,DATA") << "ascending now";
    EXPECT_EQ(Seq.Count(), 3) << "the removed entry is reused";
    EXPECT_FALSE(Data->IsDeleted);
    // Reviving the entry where it stood would give CLIENTE,DATA,VALOR, and the saved order would
    // differ from the one on screen. The entry therefore has to end up after VALOR.
    EXPECT_EQ(S(FieldsOf(&Seq)), "CLIENTE,VALOR,DATA") << "the sequence sorts as the list shows";
    ExpectRowsPointAtTheirFields();

    // DATA is now row 2; one step up exchanges it with VALOR and brings back the initial order,
    // this time with DATA ascending.
    SelectRow(2);
    Frame->UpOrderBy();
    EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE,DATA,VALOR");
    EXPECT_EQ(S(FieldsOf(&Seq)), "CLIENTE,DATA,VALOR");
    ExpectRowsPointAtTheirFields();
}

TEST_F(OrderByFrame, MovesExchangeRowsAndFieldsAndStopAtTheEnds) {
    Frame->SetSeq(&Seq);
    Frame->AddAllOrderBys();
    SelectRow(0);
    // Makes CLIENTE descending so that the later moves also show that the direction travels with
    // its field.
    Frame->ToggleOrderBy();
    Frame->UpOrderBy();
    EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE-,DATA,VALOR") << "/\\ on the first row";
    SelectRow(2);
    Frame->DownOrderBy();
    EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE-,DATA,VALOR") << "\\/ on the last row";

    SelectRow(0);
    Frame->DownOrderBy();
    EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "DATA,CLIENTE-,VALOR");
    EXPECT_EQ(S(FieldsOf(&Seq)), "DATA,CLIENTE-,VALOR");
    EXPECT_EQ(Frame->lvwOrderBy->ItemIndex(), 1) << "the row moved into is selected";
    // A move exchanges the contents of rows and entries but not the row data. With no removed
    // entries, row R must still hold index R, and the entry at R is now the one that moved there.
    for (Integer R = 0; R < 3; ++R) {
        EXPECT_EQ(TnpqFrameCfgOrderByFld::FieldIndexOf(Frame->lvwOrderBy->Items()->Item(R)), R) << "data stay";
    }
    // Relies on the selection having followed CLIENTE to row 1; without that, this second step
    // would move a different field.
    Frame->DownOrderBy();
    EXPECT_EQ(S(FieldsOf(&Seq)), "DATA,VALOR,CLIENTE-");
    ExpectRowsPointAtTheirFields();
}

TEST_F(OrderByFrame, LoadingDropsFieldsNotAvailableOrListedTwice) {
    Seq.AddField(QStringLiteral("CLIENTE"), npqSortFldDescending, false);
    Seq.AddField(QStringLiteral("PESO"), npqSortFldAscending, false);
    Seq.AddField(QStringLiteral("DATA"), npqSortFldAscending, false);
    // Differs from the first entry only in case and goes in through LoadField, ending up as
    // Fields(3). The test does not free it, since the sequence holds it from then on.
    auto* Twice = new TnpqOrderByField();
    Twice->SetAlias(QStringLiteral("cliente"));
    Seq.LoadField(Twice);
    // Handing over the sequence loads it at once. PESO is dropped because the frame does not offer
    // it, and the second "cliente" because the first, descending one is already listed.
    Frame->SetSeq(&Seq);
    EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE-,DATA");
    // The dropped entries keep their places, 1 and 3, and are only marked, so DATA stays at index
    // 2 although it is shown in row 1.
    EXPECT_TRUE(Seq.Fields(1)->IsDeleted);
    EXPECT_TRUE(Seq.Fields(3)->IsDeleted);
    EXPECT_EQ(S(FieldsOf(&Seq)), "CLIENTE-,DATA") << "what a save keeps";
    ExpectRowsPointAtTheirFields();
}

TEST_F(OrderByFrame, ClicksAndDoubleClicksOfTheShownFrame) {
    Frame->SetSeq(&Seq);
    // Only registers the steps; they run inside the ShowModal call at the end of the test, while
    // the locals captured by reference are still alive.
    Script.ExpectModal(QStringLiteral("Configurar Ordenação")).Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        QListWidget* Fields = Frame->lstFields->ListWidget();
        QTreeWidget* Rows = Frame->lvwOrderBy->TreeWidget();
        // Puts the focus elsewhere first, so that finding it on the fields afterwards proves the
        // click on cmdAdd moved it.
        Frame->cmdDel->SetFocus();
        Live.Click(QStringLiteral("cmdAdd"));
        EXPECT_TRUE(Frame->lstFields->Focused()) << "nothing selected: the focus goes to the fields";
        EXPECT_EQ(Frame->lvwOrderBy->Items()->Count(), 0);

        ClickRow(Fields, 0);
        // The control key extends the selection to rows 0 and 2, and one add takes both in list
        // order, skipping DATA.
        ClickRow(Fields, 2, Qt::ControlModifier);
        Live.Click(QStringLiteral("cmdAdd"));
        EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE,VALOR");
        DoubleClickRow(Fields, 1);
        EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE,VALOR,DATA");

        // This click flips the direction of VALOR, in the row and in the sequence alike; the same
        // click again flips it back.
        ClickRow(Rows, 1, true);
        EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "CLIENTE,VALOR-,DATA");
        EXPECT_EQ(S(FieldsOf(&Seq)), "CLIENTE,VALOR-,DATA");
        ClickRow(Rows, 1, true);
        EXPECT_EQ(S(FieldsOf(&Seq)), "CLIENTE,VALOR,DATA") << "twice: ascending again";

        // DATA climbs from row 2 to row 0 in two clicks and then drops to row 1. The selection
        // follows it throughout, which is why cmdDel afterwards removes DATA with no new
        // selection.
        ClickRow(Rows, 2);
        Live.Click(QStringLiteral("cmdUp"));
        Live.Click(QStringLiteral("cmdUp"));
        EXPECT_EQ(S(RowsOf(Frame->lvwOrderBy)), "DATA,CLIENTE,VALOR");
        Live.Click(QStringLiteral("cmdDown"));
        EXPECT_EQ(S(FieldsOf(&Seq)), "CLIENTE,DATA,VALOR");
        Live.Click(QStringLiteral("cmdDel"));
        EXPECT_EQ(S(FieldsOf(&Seq)), "CLIENTE,VALOR");
        // Unlike cmdDel, which leaves a marked entry behind, this empties the sequence for real:
        // the count falls to 0, including the DATA entry removed just before.
        Live.Click(QStringLiteral("cmdDelAll"));
        EXPECT_EQ(Frame->lvwOrderBy->Items()->Count(), 0);
        EXPECT_EQ(Seq.Count(), 0) << "the fields are freed";
        Live.Click(QStringLiteral("cmdAddAll"));
        EXPECT_EQ(S(FieldsOf(&Seq)), "CLIENTE,DATA,VALOR");
        Live.Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
}

// ---- The form ------------------------------------------------------------------------------------

class OrderByForm : public testutil::TScriptedFixture {
protected:
    // The hooks are global, so they are copied before the dialogs are installed; copying them
    // later would make TearDown restore the installed ones.
    void SetUp() override {
        nData::Inicializar();
        FHooks = npqEditor::Hooks();
        npqQueryEditor::InstallQueryEditorDialogs();
        TnpqPowerQuery::InstallSelectBuilder();
    }
    // Undoes changes to the hooks, including a test that clears one of them, and then calls the
    // base explicitly, since this override replaces its TearDown.
    void TearDown() override {
        npqEditor::Hooks() = FHooks;
        testutil::TScriptedFixture::TearDown();
    }
    // The next prompt is the order form, on which Steps act.
    void ExpectForm(std::function<void(TnpqFormCfgOrderBy& Form, TLiveWindow& Live)> Steps) {
        // Steps is captured by value because this function returns before the form opens; a
        // reference would dangle by the time the script runs.
        Script.ExpectModal(QStringLiteral("Configurar Ordenação")).Do([Steps](TModalWindow& W) {
            TLiveWindow Live(W);
            Steps(FormOf<TnpqFormCfgOrderBy>(W), Live);
        });
    }
    // The next prompt is the name of a new sequence, answered with Name.
    void ExpectName(const QString& Name) {
        Script.ExpectModal(QStringLiteral("Adicionar Seqüência")).Do([Name](TModalWindow& W) {
            TLiveWindow Live(W);
            auto* Prompt = dynamic_cast<QLabel*>(Live.FindControl(QStringLiteral("lblPrompt")));
            // On failure this returns from the lambda, so the null label is never read.
            ASSERT_NE(Prompt, nullptr);
            EXPECT_EQ(S(Prompt->text()), "Nome");
            // An empty Name types nothing and confirms the prompt as it opened, which is how the
            // tests enter an empty name.
            if (!Name.isEmpty()) {
                Live.Type(QStringLiteral("edtValor"), Name);
            }
            Live.Click(QStringLiteral("btnOK"));
        });
    }

    npqEditor::THooks FHooks;
    qetest::TVendasDefinition V;
};

// Covers choosing, adding and deleting sequences, the messages on the way, and a cancel that
// discards it all.
TEST_F(OrderByForm, FullModeListsTheSelectQueriesAndTheirSequences) {
    testutil::THelpRecorder Help;
    // The help path is global: it is saved here and put back after the form closes.
    const QString HelpFolder = nUtilHelp::ArquivoAjuda();
    nUtilHelp::DefinirArquivoAjuda(QDir::tempPath());
    TnpqPowerOrderBy* O = V.Q1->OrderBy();
    // Adds to the "Data" sequence the definition starts with, so in Q1 "Data" is 0 and "Cliente"
    // is 1.
    O->Seqs(O->AddSeq(QStringLiteral("Cliente"), false))->AddField(QStringLiteral("CLIENTE"), npqSortFldDescending, false);
    ExpectForm([](TnpqFormCfgOrderBy& F, TLiveWindow& Live) {
        EXPECT_EQ(ItemsOf(F.lstSelection->Items()), QStringList({"Q1", "Q2"}));
        EXPECT_EQ(F.lstSequence->Items()->Count(), 0);
        EXPECT_EQ(F.FraFld->Seq(), nullptr);
        EXPECT_TRUE(F.cmdOK->Default());
        EXPECT_TRUE(F.cmdCancel->Cancel());
        // No selection is chosen yet, so this leads to the error message queued below and not to
        // the name prompt.
        Live.Click(QStringLiteral("cmdAddSeq"));

        ClickRow(F.lstSelection->ListWidget(), 0);
        EXPECT_EQ(ItemsOf(F.lstSequence->Items()), QStringList({"Data", "Cliente"}));
        EXPECT_EQ(F.lstSequence->ItemIndex(), 1) << "the last one listed";
        EXPECT_EQ(F.FraFld->Seq(), F.SequenceOf(1));
        EXPECT_EQ(S(RowsOf(F.FraFld->lvwOrderBy)), "CLIENTE-");
        EXPECT_EQ(ItemsOf(F.FraFld->lstFields->Items()), QStringList({"CLIENTE", "DATA", "VALOR"}));
        ClickRow(F.lstSequence->ListWidget(), 0);
        EXPECT_EQ(S(RowsOf(F.FraFld->lvwOrderBy)), "DATA");

        // Refused because "Data" exists and names are compared without regard to case; the list
        // stays as it was.
        Live.Click(QStringLiteral("cmdAddSeq"));  // "data"
        EXPECT_EQ(ItemsOf(F.lstSequence->Items()), QStringList({"Data", "Cliente"}));
        Live.Click(QStringLiteral("cmdAddSeq"));  // "Valor"
        EXPECT_EQ(ItemsOf(F.lstSequence->Items()), QStringList({"Data", "Cliente", "Valor"}));
        EXPECT_EQ(F.lstSequence->ItemIndex(), 2);
        EXPECT_EQ(F.FraFld->Seq(), F.SequenceOf(2));
        // The frame has switched to the new sequence, which has no fields yet.
        EXPECT_EQ(F.FraFld->lvwOrderBy->Items()->Count(), 0);

        Live.PressKey(VK_F1);
        ClickRow(F.lstSequence->ListWidget(), 1);
        // Removes "Cliente" at row 1, so "Valor" moves up into that row. The frame must let go of
        // the removed sequence instead of going on editing it.
        Live.Click(QStringLiteral("cmdDeleteSeq"));
        EXPECT_EQ(ItemsOf(F.lstSequence->Items()), QStringList({"Data", "Valor"}));
        EXPECT_EQ(F.FraFld->Seq(), nullptr);
        EXPECT_EQ(F.FraFld->lvwOrderBy->Items()->Count(), 0);
        Live.Click(QStringLiteral("cmdDeleteSeq"));  // none selected: nothing
        EXPECT_EQ(F.lstSequence->Items()->Count(), 2);
        EXPECT_TRUE(F.lstSequence->Focused());

        // A row that is not there leaves the frame without a sequence.
        ClickRow(F.lstSequence->ListWidget(), 0);
        // Clears the selection in code and then calls the handler directly, a state a click on a
        // row would not produce.
        F.lstSequence->SetItemIndex(-1);
        EXPECT_EQ(ErrorOf([&] { F.lstSequenceClick(nullptr); }), "Erro: Índice de seqüência [-1] não existe");
        EXPECT_EQ(F.FraFld->Seq(), nullptr);
        Live.Click(QStringLiteral("cmdCancel"));
    });
    // These expectations are queued in the order the form's clicks reach them: add without a
    // selection, add "data" and its refusal, then add "Valor".
    Script.ExpectMessage(QStringLiteral("É necessário selecionar uma seleção")).OfType(mtError);
    ExpectName(QStringLiteral("data"));
    Script.ExpectMessage(QStringLiteral("Erro: Já existe a seqüência [data] .")).OfType(mtError);
    ExpectName(QStringLiteral("Valor"));
    EXPECT_FALSE(V.Def.OrderByConfig(&V.Def));
    nUtilHelp::DefinirArquivoAjuda(HelpFolder);
    EXPECT_EQ(S(Help.Opened.join(u'|')), "Pemtor.html?");
    // The deletion of "Cliente" and the new "Valor" were made on the form's own copy, so after the
    // cancel Q1 still has its two initial sequences.
    EXPECT_EQ(S(SeqsOf(O)), "Data:DATA Cliente:CLIENTE-");
}

TEST_F(OrderByForm, SwitchingKeepsTheEditsAndOkRewritesEverySelectionOnly) {
    TnpqPowerOrderBy* O2 = V.Q2->OrderBy();
    O2->Seqs(O2->AddSeq(QStringLiteral("Velha"), false))->AddField(QStringLiteral("CLIENTE"), npqSortFldAscending, false);
    O2->Seqs(O2->AddSeq(QStringLiteral("Cli"), false))->AddField(QStringLiteral("CLIENTE"), npqSortFldDescending, false);
    // "Velha" is marked as removed but still counts: Q2 enters the form with two sequences, of
    // which the form must show "Cli" alone.
    O2->Seqs(0)->IsDeleted = true;
    TnpqPowerOrderBy* O3 = V.Q3->OrderBy();
    O3->Seqs(O3->AddSeq(QStringLiteral("Id"), false))->AddField(QStringLiteral("ID"), npqSortFldAscending, false);
    O3->Seqs(O3->AddSeq(QStringLiteral("Morta"), false))->IsDeleted = true;
    // Kept to prove that Q3 is not touched: a rewrite from a copy would drop the removed "Morta",
    // lowering the count to 1.
    const TnpqOrderBySeq* Q3Seq = O3->Seqs(0);

    ExpectForm([](TnpqFormCfgOrderBy& F, TLiveWindow& Live) {
        ClickRow(F.lstSelection->ListWidget(), 0);
        F.FraFld->lstFields->SetSelected(2, true);
        Live.Click(QStringLiteral("cmdAdd"));
        EXPECT_EQ(S(RowsOf(F.FraFld->lvwOrderBy)), "DATA,VALOR");

        ClickRow(F.lstSelection->ListWidget(), 1);
        EXPECT_EQ(ItemsOf(F.lstSequence->Items()), QStringList({"Cli"}));
        EXPECT_EQ(ItemsOf(F.FraFld->lstFields->Items()), QStringList({"CLIENTE"})) << "QTD sorts by itself";
        // Returning to Q1 must show its working copy, not reload the stored order, or the VALOR
        // just added would be lost.
        ClickRow(F.lstSelection->ListWidget(), 0);
        EXPECT_EQ(ItemsOf(F.lstSequence->Items()), QStringList({"Data"}));
        EXPECT_EQ(S(RowsOf(F.FraFld->lvwOrderBy)), "DATA,VALOR") << "as edited before the switch";
        Live.Click(QStringLiteral("cmdOK"));
    });
    EXPECT_TRUE(V.Def.OrderByConfig(&V.Def));
    EXPECT_EQ(S(SeqsOf(V.Q1->OrderBy())), "Data:DATA,VALOR");
    EXPECT_EQ(S(SeqsOf(O2)), "Cli:CLIENTE-");
    EXPECT_EQ(O2->Count(), 1) << "rewritten from its copy, the removed sequence gone";
    EXPECT_EQ(O3->Count(), 2) << "the sub-query is left alone";
    EXPECT_EQ(O3->Seqs(0), Q3Seq);
}

TEST_F(OrderByForm, CancelLeavesEveryOrderByAsItWas) {
    // The text of the whole definition is compared, so a change left behind anywhere in it is
    // caught, not just one in Q1.
    const QByteArray Before = ComponentText(V.Def);
    ExpectForm([](TnpqFormCfgOrderBy& F, TLiveWindow& Live) {
        ClickRow(F.lstSelection->ListWidget(), 0);
        Live.Click(QStringLiteral("cmdAddAll"));
        Live.Click(QStringLiteral("cmdAddSeq"));
        Live.Click(QStringLiteral("cmdAddAll"));
        ClickRow(F.lstSelection->ListWidget(), 1);
        Live.Click(QStringLiteral("cmdAddSeq"));
        Live.Click(QStringLiteral("cmdAddAll"));
        // Goes back to Q1 to empty and delete its initial "Data" sequence, so the cancel has
        // removals to discard as well as additions.
        ClickRow(F.lstSelection->ListWidget(), 0);
        ClickRow(F.lstSequence->ListWidget(), 0);
        Live.Click(QStringLiteral("cmdDelAll"));
        Live.Click(QStringLiteral("cmdDeleteSeq"));
        Live.Click(QStringLiteral("cmdCancel"));
    });
    ExpectName(QStringLiteral("Nova"));
    ExpectName(QStringLiteral("Outra"));
    EXPECT_FALSE(V.Def.OrderByConfig(&V.Def));
    EXPECT_EQ(ComponentText(V.Def).toStdString(), Before.toStdString());
}

// The order parameter lists the sequences as "name=index;": a name holding ";" or "=" would make
// the user's choice select another sequence.
TEST_F(OrderByForm, SequenceNamesThatWouldSplitTheOrderChoiceAreRefused) {
    ExpectForm([](TnpqFormCfgOrderBy& F, TLiveWindow& Live) {
        ClickRow(F.lstSelection->ListWidget(), 0);
        // One round for each name queued below, in the same order.
        for (int I = 0; I < 5; ++I) {
            const Integer Before = F.lstSequence->Items()->Count();
            Live.Click(QStringLiteral("cmdAddSeq"));
            // A refused name adds no row; without this check the field would go into whichever
            // sequence was selected before.
            if (F.lstSequence->Items()->Count() > Before) {
                for (Integer J = 0; J < 3; ++J) {
                    // Gives each accepted sequence its own field: rounds 2, 3 and 4 select 2
                    // (VALOR), 0 (CLIENTE) and 1 (DATA), which identifies them in the result even
                    // where the name is blank.
                    F.FraFld->lstFields->SetSelected(J, J == I % 3);
                }
                Live.Click(QStringLiteral("cmdAdd"));
            }
        }
        Live.Click(QStringLiteral("cmdOK"));
    });
    for (const char* Name : {"a;b", "a=b", "", "   ", "x'y"}) {
        ExpectName(QString::fromUtf8(Name));
        // The refusal is queued right after its own prompt, as the message appears before the next
        // name is asked for. Empty, blank and quoted names are accepted.
        if (QString::fromUtf8(Name).contains(u';') || QString::fromUtf8(Name).contains(u'=')) {
            Script.ExpectMessage(QStringLiteral("Erro: Nome de seqüência inválido.")).OfType(mtError);
        }
    }
    ASSERT_TRUE(V.Def.OrderByConfig(&V.Def));
    TnpqPowerOrderBy* O = V.Q1->OrderBy();
    EXPECT_EQ(S(SeqsOf(O)), "Data:DATA :VALOR    :CLIENTE x'y:DATA");
    O->ConfigParams();
    // The number is the position of the sequence, with -1 and -2 for the two fixed choices. A name
    // "a;b" would have made "a;b=1", which splits into "a" and "b=1".
    EXPECT_EQ(S(O->Param()->CtrlNameValues()), "Data=0;=1;   =2;x'y=3;Nenhum=-1;Personalizar=-2");

    // Chooses "x'y", the sequence on DATA. Its name must not reach the SQL, where the quote would
    // open a string.
    O->Param()->SetValue(QStringLiteral("3"));
    ASSERT_TRUE(V.Def.BuildQuery());
    const QString Sql = V.Q1->SQL()->Text();
    EXPECT_FALSE(Sql.contains(QStringLiteral("x'y"))) << S(Sql);
    EXPECT_TRUE(Sql.contains(QStringLiteral("Order By"), Qt::CaseInsensitive)) << S(Sql);
}

// The prompt of the user's own order comes only from the input of a frame showing "-2", and on
// a copy: a cancel the first time leaves an empty order named "Personalizar".
TEST_F(OrderByForm, TheUsersOrderOpensOnlyFromAFrameThatShowsPersonalizar) {
    V.Def.CompileParamsMake(false);
    // Host owns Box, so the box goes away with it at the end of the test.
    TForm Host(nullptr);
    auto* Box = new TScrollBox(&Host);
    Box->SetName(QStringLiteral("nScrollBoxParam"));
    Box->SetParent(&Host);
    ASSERT_TRUE(V.Def.Params()->DisplayParamsMake(Box));
    auto* Frame = dynamic_cast<TnFraCtrlNDComboBox*>(V.Def.Params()->EdFindFieldControl(QStringLiteral("oQ1")));
    ASSERT_NE(Frame, nullptr);
    TnpqPowerOrderBy* O = V.Q1->OrderBy();

    // Three calls that must not prompt: the right input but showing "0", the frame in place of its
    // inner combo box, and null.
    Frame->SetText(QStringLiteral("0"));
    O->EditCustomSeq(Frame->nComboBox);
    Frame->SetText(QStringLiteral("-2"));
    O->EditCustomSeq(Frame);  // its parent is the parameter box itself
    O->EditCustomSeq(nullptr);
    EXPECT_EQ(O->CustomSeq(), nullptr) << "no prompt so far";

    Script.ExpectModal(QStringLiteral("Configurar Ordenação")).Do([O](TModalWindow& W) {
        auto& F = FormOf<TnpqFormCfgOrderBy>(W);
        TLiveWindow Live(W);
        EXPECT_EQ(F.Owner(), O) << "the form belongs to the order-by";
        Live.Click(QStringLiteral("cmdAddAll"));
        Live.Click(QStringLiteral("cmdCancel"));
    });
    // The combo box inside the frame, with "-2" showing, is the case that opens the form; the
    // steps queued above run within this call.
    O->EditCustomSeq(Frame->nComboBox);
    ASSERT_NE(O->CustomSeq(), nullptr);
    EXPECT_EQ(S(O->CustomSeq()->Alias()), "Personalizar");
    // The fields added before the cancel went to the copy, so the new order is created but stays
    // empty.
    EXPECT_EQ(O->CustomSeq()->Count(), 0);

    // With the hook cleared, the same call that opened the form must raise an error rather than do
    // nothing. TearDown puts the hook back.
    npqEditor::Hooks().EditCustomSeq = nullptr;
    EXPECT_EQ(ErrorOf([&] { O->EditCustomSeq(Frame->nComboBox); }),
              "Erro: A ordenação personalizada precisa do editor de consultas");
}

}  // namespace
