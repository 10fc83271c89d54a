// The query builder panel over definitions built in code: its layout, the values grid's row map
// and captions, loading a selection or a model filter into the grid, the step tabs, change
// tracking, the value editor window and the canvas events. Headless at 96 dpi.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Notebook.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmValueEditor.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqTableForm.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/support/MessageScript.h"
#include "ui/npqCtrls.h"

namespace {

// CLIENTE (CLI: Codigo, Nome, Valor, F3..F9), PEDIDO (PED: CodCli, Numero), and the model join
// CLI.Codigo = PED.CodCli; AutoJoin on.
std::unique_ptr<TnpqModel> MakeModel() {
    auto Model = std::make_unique<TnpqModel>();
    // CreateField returns the new field's index, which Fields() turns into the object. C++17
    // evaluates that object expression before the argument, so FieldCount() already counts the new
    // field: VALOR is the third one created and gets position 3 - 1 = 2.
    const auto Field = [](TnpqTable* T, const QString& Name, const QString& Alias, TFieldType Type) {
        T->Fields(T->CreateField(Name, Alias, Type, 4))->SetPosition(static_cast<Word>(T->FieldCount() - 1));
    };
    TnpqTable* Cli = Model->Tables(Model->CreateTable("BASE", "CLIENTE", "CLI"));
    Field(Cli, "CODIGO", "Codigo", ftInteger);
    Field(Cli, "NOME", "Nome", ftString);
    Field(Cli, "VALOR", "Valor", ftFloat);
    // Seven more fields bring CLIENTE to ten. The tree test counts them, and the FieldStatus check
    // expects F3 in the fourth place, so adding or reordering fields here changes those numbers.
    for (int I = 3; I <= 9; ++I) {
        Field(Cli, QStringLiteral("F%1").arg(I), QStringLiteral("F%1").arg(I), ftInteger);
    }
    TnpqTable* Ped = Model->Tables(Model->CreateTable("BASE", "PEDIDO", "PED"));
    Field(Ped, "CODCLI", "CodCli", ftInteger);
    Field(Ped, "NUMERO", "Numero", ftInteger);
    // The join needs both table aliases to exist, so it comes after the two CreateTable calls.
    // AddJoin gives back an index, and the pair of fields is then added to the join found there.
    const Integer J = Model->AddJoin("CLI", npqJoinInner, "PED", 0, "");
    Model->Joins(J)->AddField("Codigo", npqJoinEqual, "CodCli");
    Model->AutoJoin = true;
    return Model;
}

// A panel on a shown form, a definition over the model with one selection of tables CLI (alias
// CLIENTE) and PED, not joined.
struct TPanelHost {
    // Members are destroyed in reverse order, so Def goes before the Model it points to and Form
    // goes last. Editor is a plain pointer because Form owns the panel and destroys it.
    TForm Form{nullptr};
    TnpqQueryEditor* Editor = nullptr;
    std::unique_ptr<TnpqModel> Model = MakeModel();
    TnpqPowerQuery Def;
    TnpqQuery* Q = nullptr;
    TPanelHost() {
        Form.SetBounds(0, 0, 900, 700);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Form.Show();
        Def.SetDataModel(Model.get());
        Q = Def.Queries(0);
        // With AutoJoin on, adding both tables could bring the model's CLI and PED join into the
        // selection. It is off while they go in and then put back, so Q starts with no joins but
        // loading still meets a model whose AutoJoin is true.
        const bool Auto = Model->AutoJoin;
        Model->AutoJoin = false;
        // The selection's alias CLIENTE differs from the model's alias CLI, while PED is the same
        // in both. Columns, canvas windows and renames must therefore go by the selection's alias,
        // which is also the default table of Add.
        Q->AddTable("CLI", "CLIENTE");
        Q->AddTable("PED", "PED");
        Model->AutoJoin = Auto;
    }
    TStringGrid* Grid() const { return Editor->grdValues; }
    QString Cell(Integer Col, Integer Row) const { return Grid()->Cells(Col, Row); }
    // A column of CLIENTE at position Pos.
    TnpqQueryValue* Add(const QString& Field, Integer Pos, const QString& Table = QStringLiteral("CLIENTE")) {
        // Expression and column alias are both the field's alias, so tests can look a column up by
        // the field name. The position is set separately from the order of insertion, which lets a
        // test add columns out of order.
        TnpqQueryValue* V = Q->Values(Q->AddValue(Table, Field, Field));
        V->SetPosition(Pos);
        return V;
    }
    // Adds an "equal" condition at Pos, counted from 1. Query mode shows position n in row 4 + n
    // and keeps its raw form in row 35 + n, so position 7 uses rows 11 and 42. A second call for
    // the same alias reuses the existing filter value, which lets one column hold several
    // conditions.
    void Condition(const QString& Alias, Integer Pos, const QString& Text, bool Deleted = false) {
        Integer Index = -1;
        // Not finding the alias is normal for the first condition on a column, so error reporting
        // is off during the lookup and on again straight after it.
        Q->Filter()->ShowError = false;
        TnpqFilterValue* FV = Q->Filter()->ValuesByAlias(QString(), Alias);
        Q->Filter()->ShowError = true;
        if (FV == nullptr) {
            FV = Q->Filter()->AddValue(0, QString(), Alias, Index);
        }
        const Integer I = FV->AddFilter(Pos, npqFilterEqual, Text, false, true);
        // A deleted condition stays in the list with its flag set. That is what a load has to
        // skip, which an absent condition would not show.
        FV->Filters(I)->IsDeleted = Deleted;
    }
};

// Reads the fixed column 0 from the top. The caller chooses the number of rows, so the hidden
// filter rows after the captions can be left out.
QStringList Captions(TStringGrid* Grid, Integer Rows) {
    QStringList Out;
    for (Integer R = 0; R < Rows; ++R) {
        Out << Grid->Cells(0, R);
    }
    return Out;
}

using QueryEditorPanel = testutil::TScriptedFixture;

TEST_F(QueryEditorPanel, LayoutOfTheControls) {
    TPanelHost H;
    TnpqQueryEditor* E = H.Editor;
    // Nothing aligns the panel, so it keeps its own 625 by 353 on a form of 900 by 700. The later
    // height check relies on that, because SetHeight is then the only thing that resizes it.
    EXPECT_EQ(E->Width(), 625);
    EXPECT_EQ(E->Height(), 353);
    EXPECT_EQ(E->panTables->Width(), 184);
    EXPECT_FALSE(E->panTables->Visible());
    EXPECT_FALSE(E->npqVertSplit->Visible());
    EXPECT_FALSE(E->ShowTables());
    EXPECT_TRUE(E->ShowJoins());
    ASSERT_EQ(E->nbkQuery->PageCount(), 2);
    EXPECT_EQ(E->nbkQuery->Pages(0)->Caption(), QStringLiteral("Seleção"));
    EXPECT_EQ(E->nbkQuery->Pages(1)->Caption(), QStringLiteral("Script"));
    EXPECT_EQ(E->nbkQuery->PageIndex(), 0);
    EXPECT_EQ(E->npqJoins->Parent(), E->nbkQuery->Pages(0));
    EXPECT_EQ(E->npqHorzSplit->Height(), 6);
    EXPECT_EQ(E->npqHorzSplit->TopControl(), E->npqJoins);
    EXPECT_EQ(E->npqHorzSplit->BottomControl(), E->grdValues);
    EXPECT_EQ(E->npqJoins->HorzScrollBar()->Range(), 1000);
    EXPECT_EQ(E->npqJoins->VertScrollBar()->Range(), 1000);
    // The splitter sits between its two controls: canvas above, grid below. Comparing the tops
    // proves the stacking order without fixing pixel positions.
    EXPECT_LT(E->npqJoins->Top(), E->npqHorzSplit->Top());
    EXPECT_LT(E->npqHorzSplit->Top(), E->grdValues->Top());
    EXPECT_EQ(E->labScript->Caption(), QStringLiteral("Visão de Script"));
    EXPECT_EQ(E->labDatabase->Caption(), QStringLiteral("Banco de dados"));
    ASSERT_EQ(E->tabSteps->Tabs()->Count(), 1);
    EXPECT_EQ(E->tabSteps->Tabs()->Strings(0), QStringLiteral("Step_1"));
    EXPECT_EQ(E->tabSteps->TabIndex(), 0);
    // The captions are collected into one list so that a single comparison covers their number,
    // order and text, including the "-" separator.
    QStringList Menu;
    for (int I = 0; I < E->popMenu->Items()->Count(); ++I) {
        Menu << E->popMenu->Items()->Items(I)->Caption();
    }
    EXPECT_EQ(Menu, (QStringList{"Inserir Coluna", "Remover Coluna", "Editar Propriedades", "-", "Ajuda"}));
    EXPECT_EQ(E->popMenu->Owner(), E->grdValues);

    // The query area follows the full new height and the canvas takes half of it, 400 / 2 = 200.
    E->SetHeight(400);
    EXPECT_EQ(E->panQuery->Height(), 400);
    EXPECT_EQ(E->npqJoins->Height(), 200);

    E->SetShowTables(true);
    EXPECT_TRUE(E->panTables->Visible());
    EXPECT_TRUE(E->npqVertSplit->Visible());
    // Going to 185 and back guarantees a real change of width, even if the panel already had 184.
    // The combo must end 72 narrower than its panel, 184 - 72 = 112, after the detour as well.
    E->panDatabase->SetWidth(184);
    E->panDatabase->SetWidth(185);
    E->panDatabase->SetWidth(184);
    EXPECT_EQ(E->cmbDatabase->Width(), 112);

    // The splitter has nothing to divide once the canvas is hidden, so one call must hide both.
    E->SetShowJoins(false);
    EXPECT_FALSE(E->npqJoins->Visible());
    EXPECT_FALSE(E->npqHorzSplit->Visible());
    EXPECT_FALSE(E->ShowJoins());
}

TEST_F(QueryEditorPanel, GridSettingsAndQueryModeCaptions) {
    // No definition is bound here, so these are the settings the constructor leaves behind. The 31
    // columns are one fixed caption column and 30 for data.
    TnpqQueryEditor E(nullptr);
    TStringGrid* G = E.grdValues;
    EXPECT_EQ(G->ColCount(), 31);
    EXPECT_EQ(G->RowCount(), 54);
    EXPECT_EQ(G->FixedCols(), 1);
    EXPECT_EQ(G->FixedRows(), 1);
    EXPECT_EQ(G->ColWidths(0), 50);
    EXPECT_EQ(G->ColWidths(1), 100);
    EXPECT_EQ(G->DefaultRowHeight(), 17);
    EXPECT_FALSE(G->Options().Contains(goEditing));
    EXPECT_TRUE(G->Options().Contains(goColSizing));
    EXPECT_TRUE(G->Options().Contains(goColMoving));
    QStringList Expected{" Apelido", " Tabela", " Campo", " Mostrar", " Ordenar"};
    // The filter captions take rows 5 to 24, after the five captions above. Eleven more follow,
    // which makes 5 + 20 + 11 = 36 captioned rows; the raw filter rows from 36 on are not
    // compared.
    for (int I = 1; I <= 20; ++I) {
        Expected << QStringLiteral(" Filtro%1").arg(I);
    }
    Expected << " Índice" << " Legenda" << " Mostrar" << " Ordenar" << " Alinhar" << " Tipo" << " Formatar"
             << " Largura" << " Pos" << " Itens Nomes" << " Itens Valores";
    EXPECT_EQ(Captions(G, 36), Expected);
    EXPECT_FALSE(E.IsChanged());
    EXPECT_EQ(E.SaveMethod, npqSaveFile);
    EXPECT_EQ(E.ValueEditorStatus(), npqDialogClose);
}

TEST_F(QueryEditorPanel, RowMapOfBothModes) {
    // Id is a row number in query mode numbering; Query and Cursor are the grid rows expected for
    // it in the two modes.
    struct Row {
        Integer Id, Query, Cursor;
    };
    // Query mode maps a row to itself. Cursor mode has fewer rows, so the shift grows from 2 (5 to
    // 3) to 5 (30 to 25) and then 6 (55 to 49). Some ids share a cursor row, such as 1 and 3 on
    // row 1 or 30 and 31 on row 25, so a cursor row can't be turned back into one id.
    for (const Row& R : {Row{0, 0, 0}, Row{1, 1, 1}, Row{2, 2, 2}, Row{3, 3, 1}, Row{5, 5, 3}, Row{24, 24, 22},
                         Row{25, 25, 23}, Row{26, 26, 24}, Row{27, 27, 22}, Row{30, 30, 25}, Row{31, 31, 25},
                         Row{32, 32, 26}, Row{33, 33, 27}, Row{35, 35, 29}, Row{36, 36, 30}, Row{55, 55, 49}}) {
        EXPECT_EQ(TnpqQueryEditor::IndexUseTable(nrwQuery, R.Id), R.Query) << R.Id;
        EXPECT_EQ(TnpqQueryEditor::IndexUseTable(nrwCursor, R.Id), R.Cursor) << R.Id;
    }
}

TEST_F(QueryEditorPanel, CursorModeCaptionsAndRowCount) {
    TPanelHost H;
    // The mode is set before the definition is bound, because binding is what lays out the rows
    // and hides the step tabs.
    H.Def.SetUseTable(nrwCursor);
    H.Editor->SetPowerQuery(&H.Def);
    TStringGrid* G = H.Grid();
    // Cursor mode has 47 rows, so row 49, where the map puts id 55, lies beyond RowCount, just as
    // row 55 does among the 54 rows of query mode.
    EXPECT_EQ(G->RowCount(), 47);
    EXPECT_EQ(H.Cell(0, 3), QStringLiteral(" Filtro1"));
    EXPECT_EQ(H.Cell(0, 22), QStringLiteral(" Filtro20"));
    EXPECT_EQ(H.Cell(0, 23), QStringLiteral(" Índice"));
    EXPECT_EQ(H.Cell(0, 25), QStringLiteral(" Tipo"));
    EXPECT_EQ(H.Cell(0, 26), QStringLiteral(" É Expressão"));
    EXPECT_EQ(H.Cell(0, 27), QStringLiteral(" Pos"));
    EXPECT_EQ(H.Cell(0, 28), QStringLiteral(" Itens Nomes"));
    EXPECT_EQ(H.Cell(0, 29), QStringLiteral(" Itens Valores"));
    EXPECT_FALSE(H.Editor->tabSteps->Visible());
    EXPECT_EQ(H.Editor->tabSteps->Tabs()->Count(), 0);
}

TEST_F(QueryEditorPanel, QueryTypeChoosesThePageAndStaysOutOfTheQuery) {
    TPanelHost H;
    H.Editor->SetPowerQuery(&H.Def);
    // The "x" replaces a caption to show when the layout is applied again: it survives as long as
    // the captions are not rewritten.
    H.Editor->grdValues->SetCells(0, 3, QStringLiteral("x"));
    H.Editor->SetQueryType(npqScript);
    EXPECT_EQ(H.Editor->nbkQuery->ActivePage(), QStringLiteral("Script"));
    for (TnpqQueryType T : {npqInsert, npqUpdate, npqDelete, npqCreate, npqTabulate}) {
        // Going back to the script page first makes the next check meaningful, since otherwise the
        // selection page would already be active from the previous round.
        H.Editor->SetQueryType(npqScript);
        H.Editor->SetQueryType(T);
        EXPECT_EQ(H.Editor->nbkQuery->ActivePage(), QStringLiteral("Seleção"));
        EXPECT_EQ(H.Cell(0, 3), QStringLiteral("x"));
        EXPECT_EQ(H.Editor->QueryType(), T);
    }
    // The panel keeps the query type to itself. After all those changes the query is still a plain
    // selection.
    EXPECT_EQ(H.Q->QueryType(), npqSelect);
    // Choosing npqSelect does apply the layout, so the overwritten caption comes back.
    H.Editor->SetQueryType(npqSelect);
    EXPECT_EQ(H.Cell(0, 3), QStringLiteral(" Mostrar"));

    // The select type works the other way: it is written straight to the current query and read
    // from it, so a change made on either side shows on the other.
    H.Editor->SetSelectType(npqsSelectDistinct);
    EXPECT_EQ(H.Q->SelectType(), npqsSelectDistinct);
    H.Q->SetSelectType(npqsSubQuery);
    EXPECT_EQ(H.Editor->SelectType(), npqsSubQuery);

    TnpqQueryEditor Unbound(nullptr);
    // Without a definition there is no current query to ask, so reading and writing the select
    // type both raise an error.
    EXPECT_THROW(Unbound.SelectType(), EnpqError);
    EXPECT_THROW(Unbound.SetSelectType(npqsSelect), EnpqError);
}

TEST_F(QueryEditorPanel, LoadQueryFillsColumnsInPositionOrder) {
    TPanelHost H;
    // Valor is added first but has position 2, so a load that followed the order of insertion
    // would put it in column 1 instead of column 3.
    TnpqQueryValue* Valor = H.Add("Valor", 2);
    Valor->SetShow(npqShowSum);
    Valor->SetSort(npqSortAscending);
    Valor->SetAlignment(taRightJustify);
    Valor->SetDataType(ftFloat);
    Valor->SetMask("#,##0.00");
    Valor->SetWidth(12);
    Valor->SetCaption("Valor total");
    Valor->SetCtrlNames("A\r\nB");
    Valor->SetCtrlValues("1\r\n2");
    H.Add("Codigo", 0);
    H.Add("Nome", 1);
    // Position 3 would give this value column 4. Being deleted it must get none, which the empty
    // cell and the fourth FieldStatus character check below.
    H.Add("F3", 3)->IsDeleted = true;
    // Positions 7 and 8 fall in the middle of the filter rows and one of them is deleted.
    // Positions 19 and 20 are the last two, and their raw forms land in rows 54 and 55, past the
    // grid's RowCount of 54.
    H.Condition("Nome", 7, "A|");
    H.Condition("Nome", 8, "B|", true);
    H.Condition("Codigo", 19, "5|");
    H.Condition("Codigo", 20, "6|");
    H.Editor->SetPowerQuery(&H.Def);

    EXPECT_EQ(H.Cell(1, 0), QStringLiteral("Codigo"));
    EXPECT_EQ(H.Cell(2, 0), QStringLiteral("Nome"));
    EXPECT_EQ(H.Cell(3, 0), QStringLiteral("Valor"));
    EXPECT_EQ(H.Cell(4, 0), QString());
    const QStringList Col3{"Valor", "CLIENTE", "Valor", "Soma", "Ascendente"};
    for (int R = 0; R < Col3.size(); ++R) {
        EXPECT_EQ(H.Cell(3, R), Col3[R]) << R;
    }
    // Nome has no sort order, which shows as an empty cell and not as a word for "none".
    EXPECT_EQ(H.Cell(2, 4), QString());
    // Row 25 holds the value's index in the selection, not its column. Valor sits in column 3
    // although it was the first value added, so mixing up the two numbers fails here.
    EXPECT_EQ(H.Cell(3, 25), QString::number(H.Q->GetValueAliasIndex("Valor")));
    EXPECT_EQ(H.Cell(3, 26), QStringLiteral("Valor total"));
    // Rows 27 to 30 keep show, sort, alignment and type as enum numbers, while rows 3 and 4 show
    // the first two as words. Both forms must describe the same setting.
    EXPECT_EQ(H.Cell(3, 27), QString::number(static_cast<int>(npqShowSum)));
    EXPECT_EQ(H.Cell(3, 28), QString::number(static_cast<int>(npqSortAscending)));
    EXPECT_EQ(H.Cell(3, 29), QString::number(static_cast<int>(taRightJustify)));
    EXPECT_EQ(H.Cell(3, 30), QString::number(static_cast<int>(ftFloat)));
    EXPECT_EQ(H.Cell(3, 31), QStringLiteral("#,##0.00"));
    EXPECT_EQ(H.Cell(3, 32), QStringLiteral("12"));
    EXPECT_EQ(H.Cell(3, 33), QStringLiteral("2"));
    EXPECT_EQ(H.Cell(3, 34), QStringLiteral("A\r\nB"));
    EXPECT_EQ(H.Cell(3, 35), QStringLiteral("1\r\n2"));

    // The raw row keeps the operator number and the text with its bars, and the visible row shows
    // the readable form. Nome is a string field, so its text is quoted; Codigo is an integer and
    // shows = 5.
    EXPECT_EQ(H.Cell(2, 42), QStringLiteral("10|A|"));
    EXPECT_EQ(H.Cell(2, 11), QStringLiteral("= \"A\""));
    EXPECT_EQ(H.Cell(2, 43), QString());
    EXPECT_EQ(H.Cell(2, 12), QString());
    // RowCount stays 54 although rows 54 and 55 hold text. The string grid keeps cells outside its
    // visible size, and the two last conditions depend on that.
    EXPECT_EQ(H.Grid()->RowCount(), 54);
    EXPECT_EQ(H.Cell(1, 54), QStringLiteral("10|5|"));
    EXPECT_EQ(H.Cell(1, 55), QStringLiteral("10|6|"));
    EXPECT_EQ(H.Cell(1, 23), QStringLiteral("= 5"));
    EXPECT_EQ(H.Cell(1, 24), QStringLiteral("= 6"));
    EXPECT_EQ(H.Grid()->ColCount(), 31);

    TnpqTableForm* Win = H.Editor->npqJoins->GetTableForm("CLIENTE");
    ASSERT_NE(Win, nullptr);
    // One character for each field in model order: Codigo, Nome and Valor are selected and F3 is
    // deleted, hence 1110.
    EXPECT_EQ(Win->FieldStatus.mid(0, 4), QStringLiteral("1110"));
    EXPECT_FALSE(H.Editor->IsChanged());
}

TEST_F(QueryEditorPanel, HiddenFilterRowsMoveWithTheirColumnAndTheNextLoadClearsThem) {
    TPanelHost H;
    H.Add("Codigo", 0);
    H.Add("Nome", 1);
    // These two positions are chosen because their raw rows, 54 and 55, lie past RowCount. Code
    // that moves or clears a column by looping up to RowCount would leave them behind.
    H.Condition("Nome", 19, "5|");
    H.Condition("Nome", 20, "6|");
    H.Editor->SetPowerQuery(&H.Def);
    // An empty column goes in at 1, so Nome moves from 2 to 3. Its hidden cells must move with it
    // and leave nothing in column 2.
    H.Editor->GridInsertCol(1);
    EXPECT_EQ(H.Cell(1, 0), QString());
    EXPECT_EQ(H.Cell(3, 0), QStringLiteral("Nome"));
    EXPECT_EQ(H.Cell(3, 54), QStringLiteral("10|5|"));
    EXPECT_EQ(H.Cell(3, 55), QStringLiteral("10|6|"));
    EXPECT_EQ(H.Cell(2, 54), QString());
    // The first call removes the inserted blank and the second removes Codigo, so Nome ends in
    // column 1.
    H.Editor->GridDeleteCol(1);
    H.Editor->GridDeleteCol(1);
    EXPECT_EQ(H.Cell(1, 0), QStringLiteral("Nome"));
    EXPECT_EQ(H.Cell(1, 54), QStringLiteral("10|5|"));
    EXPECT_EQ(H.Cell(1, 55), QStringLiteral("10|6|"));
    EXPECT_EQ(H.Cell(2, 55), QString());
    // Re-applying the layout keeps them too.
    H.Editor->SetQueryType(npqSelect);
    EXPECT_EQ(H.Cell(1, 54), QStringLiteral("10|5|"));

    // The conditions are removed from the selection and not from the grid, so only a load that
    // also clears the cells past RowCount can empty them.
    H.Q->Filter()->ValuesByAlias(QString(), "Nome")->DeleteFilters();
    H.Editor->LoadQuery();
    EXPECT_EQ(H.Cell(2, 54), QString());
    EXPECT_EQ(H.Cell(2, 55), QString());
}

TEST_F(QueryEditorPanel, ManyValuesWidenTheGridAndFewKeepIt) {
    TPanelHost H;
    // The values get no position, so they load in the order added. Forty of them need 42 columns:
    // the fixed one, 40 for data and one spare.
    for (int I = 0; I < 40; ++I) {
        H.Q->AddValue(QString(), QStringLiteral("%1").arg(I), QStringLiteral("E%1").arg(I));
    }
    H.Editor->SetPowerQuery(&H.Def);
    EXPECT_EQ(H.Grid()->ColCount(), 42);
    EXPECT_EQ(H.Cell(40, 0), QStringLiteral("E39"));

    TPanelHost Few;
    for (int I = 0; I < 5; ++I) {
        Few.Q->AddValue(QString(), QStringLiteral("%1").arg(I), QStringLiteral("E%1").arg(I));
    }
    Few.Editor->SetPowerQuery(&Few.Def);
    EXPECT_EQ(Few.Grid()->ColCount(), 31);
    EXPECT_EQ(Few.Cell(5, 0), QStringLiteral("E4"));
    // With five values the grid keeps its 31 columns. The unused ones must have neither an alias
    // nor an index in row 25, or they would look like columns of the selection.
    for (int C = 6; C <= 30; ++C) {
        EXPECT_EQ(Few.Cell(C, 0), QString()) << C;
        EXPECT_EQ(Few.Cell(C, 25), QString()) << C;
    }
}

TEST_F(QueryEditorPanel, LoadingAddsNoAutomaticJoinsAndClearsTheChangeFlag) {
    TPanelHost H;
    int Fired = 0;
    H.Editor->OnSetChanged = [&](TObject* Sender) {
        EXPECT_EQ(Sender, H.Editor);
        ++Fired;
    };
    // The canvas flag starts out true, so finding it false after the load proves that it was
    // cleared.
    H.Editor->npqJoins->IsChanged = true;
    H.Editor->SetPowerQuery(&H.Def);
    // The model's join links both tables and AutoJoin is on, so drawing the tables while loading
    // could add it. It must not, and the model's switch must be on again afterwards.
    EXPECT_EQ(H.Q->JoinCount(), 0);
    EXPECT_TRUE(H.Model->AutoJoin);
    EXPECT_FALSE(H.Editor->IsChanged());
    EXPECT_EQ(H.Editor->npqJoins->Schema(), H.Q);
    EXPECT_EQ(H.Editor->npqJoins->DataModel(), H.Model.get());
    // One write: rebuilding the tabs fired no step change.
    EXPECT_EQ(Fired, 1);
}

TEST_F(QueryEditorPanel, OnlyDllBindingLeavesEverythingAsItWas) {
    TPanelHost H;
    H.Add("Nome", 0);
    H.Def.SetUseTable(nrwOnlyDLL);
    // The marker, the raised change flag and the canvas without a schema would each show a partial
    // load, since an ordinary binding replaces all three.
    H.Editor->grdValues->SetCells(1, 0, QStringLiteral("kept"));
    H.Editor->SetIsChanged(true);
    H.Editor->SetPowerQuery(&H.Def);
    EXPECT_EQ(H.Cell(1, 0), QStringLiteral("kept"));
    EXPECT_EQ(H.Editor->npqJoins->Schema(), nullptr);
    EXPECT_TRUE(H.Editor->IsChanged());
}

TEST_F(QueryEditorPanel, StepTabsFollowTheQueries) {
    TPanelHost H;
    H.Q->SetQueryName("Clientes");
    H.Def.AddQuery("Pedidos");
    H.Def.AddQuery("Totais");
    // The current step is chosen before binding, so rebuilding the tabs must select tab 1 without
    // moving the definition back to step 0.
    H.Def.SetQueryIndex(1);
    H.Editor->SetPowerQuery(&H.Def);
    TTabSet* Tabs = H.Editor->tabSteps;
    ASSERT_EQ(Tabs->Tabs()->Count(), 3);
    EXPECT_EQ(Tabs->Tabs()->Strings(0), QStringLiteral("Clientes"));
    EXPECT_EQ(Tabs->Tabs()->Strings(2), QStringLiteral("Totais"));
    EXPECT_EQ(Tabs->TabIndex(), 1);
    EXPECT_EQ(H.Def.QueryIndex(), 1);
    EXPECT_EQ(H.Editor->npqJoins->Schema(), H.Def.Queries(1));

    // Choosing a tab loads that step and keeps the change flag.
    H.Editor->SetIsChanged(true);
    Tabs->SetTabIndex(0);
    EXPECT_EQ(H.Def.QueryIndex(), 0);
    EXPECT_EQ(H.Editor->npqJoins->Schema(), H.Q);
    EXPECT_TRUE(H.Editor->IsChanged());

    TnpqPowerQuery Empty;
    Empty.SetDataModel(H.Model.get());
    // This definition has one query without a name, so its tab gets the numbered default. The
    // three old tabs must be gone.
    H.Editor->SetPowerQuery(&Empty);
    ASSERT_EQ(Tabs->Tabs()->Count(), 1);
    EXPECT_EQ(Tabs->Tabs()->Strings(0), QStringLiteral("Step_1"));
}

TEST_F(QueryEditorPanel, ACanvasChangeLatchesUntilFalseIsWritten) {
    TPanelHost H;
    H.Editor->SetPowerQuery(&H.Def);
    int Fired = 0;
    H.Editor->OnSetChanged = [&](TObject*) { ++Fired; };
    // Reading IsChanged() while the canvas flag is up makes the panel remember it. Clearing the
    // canvas flag alone is not enough; writing false through the panel clears both.
    H.Editor->npqJoins->IsChanged = true;
    EXPECT_TRUE(H.Editor->IsChanged());
    H.Editor->npqJoins->IsChanged = false;
    EXPECT_TRUE(H.Editor->IsChanged());
    H.Editor->SetIsChanged(false);
    EXPECT_FALSE(H.Editor->IsChanged());
    EXPECT_FALSE(H.Editor->npqJoins->IsChanged);
    H.Editor->SetIsChanged(true);
    EXPECT_TRUE(H.Editor->npqJoins->IsChanged);
    H.Editor->SetIsChanged(true);
    // The three writes through SetIsChanged each fire, even the last one, which repeats true.
    // Picking up the canvas flag fires nothing.
    EXPECT_EQ(Fired, 3);
}

TEST_F(QueryEditorPanel, ValueEditorWindowLifecycle) {
    TPanelHost H;
    H.Add("Nome", 0);
    H.Add("Codigo", 1);
    H.Editor->SetPowerQuery(&H.Def);
    // Asking for "closed" when no window exists must not create one just to close it.
    H.Editor->SetValueEditorStatus(npqDialogClose);
    EXPECT_EQ(H.Editor->ValueEditor(), nullptr);
    EXPECT_EQ(H.Editor->ValueEditorStatus(), npqDialogClose);

    H.Editor->SetValueEditorStatus(npqDialogShow);
    TfrmnpqValueEditor* W = H.Editor->ValueEditor();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->Owner(), H.Editor);
    EXPECT_TRUE(W->Visible());
    EXPECT_EQ(W->cmbNames->Items()->Count(), 2);
    EXPECT_EQ(W->cmbNames->Items()->Strings(0), QStringLiteral("Codigo"));  // sorted
    EXPECT_EQ(W->tabMain->PageCount(), 3);
    // Show, hide and show again keep the same window; only closing makes the panel let go of it.
    H.Editor->SetValueEditorStatus(npqDialogShow);
    EXPECT_EQ(H.Editor->ValueEditor(), W);
    H.Editor->SetValueEditorStatus(npqDialogHide);
    EXPECT_FALSE(W->Visible());
    EXPECT_EQ(H.Editor->ValueEditorStatus(), npqDialogHide);
    H.Editor->SetValueEditorStatus(npqDialogShow);
    EXPECT_EQ(H.Editor->ValueEditor(), W);
    EXPECT_TRUE(W->Visible());

    // Closed by hand: the panel hears of it once and forgets the window, which frees itself.
    W->Close();
    EXPECT_EQ(H.Editor->ValueEditorStatus(), npqDialogClose);
    EXPECT_EQ(H.Editor->ValueEditor(), nullptr);
    // Shown again before the closed window is freed: the new window stays the panel's.
    H.Editor->SetValueEditorStatus(npqDialogShow);
    TfrmnpqValueEditor* Again = H.Editor->ValueEditor();
    ASSERT_NE(Again, nullptr);
    // W is compared before the posted events run, while it still exists, so the new window can't
    // have been given the same address.
    EXPECT_NE(Again, W);
    // This frees the first window. Its destruction must not clear the panel's pointer, which
    // already refers to the second one.
    QApplication::sendPostedEvents();
    EXPECT_EQ(H.Editor->ValueEditor(), Again);
    H.Editor->SetValueEditorStatus(npqDialogClose);
    EXPECT_EQ(H.Editor->ValueEditor(), nullptr);
    // The panel has forgotten the window, but the object lives until the next posted events, so
    // its flag can still be read here.
    EXPECT_TRUE(Again->IsClosing);
    QApplication::sendPostedEvents();
    // A shown window goes with the panel.
    H.Editor->SetValueEditorStatus(npqDialogShow);
}

TEST_F(QueryEditorPanel, DeletingATableOnTheCanvasDeletesItsColumns) {
    TPanelHost H;
    H.Add("Numero", 0, "PED");
    H.Add("CodCli", 1, "PED");
    H.Add("Codigo", 2);
    H.Add("Nome", 3);
    H.Add("Valor", 4);
    H.Editor->SetPowerQuery(&H.Def);
    H.Editor->SetValueEditorStatus(npqDialogShow);
    // The canvas's close of a window tells the panel with the window as Sender.
    TnpqTableForm* Win = H.Editor->npqJoins->GetTableForm("CLIENTE");
    ASSERT_NE(Win, nullptr);
    // The caption is changed to lower case so that the match with the Table cells has to ignore
    // case.
    Win->SetCaption("cliente");
    // Calling the event directly skips the canvas's question to the user, so no message has to be
    // scripted.
    H.Editor->npqJoins->OnDeleteTable(Win);
    EXPECT_EQ(H.Cell(1, 0), QStringLiteral("Numero"));
    EXPECT_EQ(H.Cell(2, 0), QStringLiteral("CodCli"));
    EXPECT_EQ(H.Cell(3, 0), QString());
    // Three columns are removed, yet ColCount goes from 31 to 30 and no lower. The window-closing
    // test removes two and also ends at 30.
    EXPECT_EQ(H.Grid()->ColCount(), 30);
    // The open value editor must drop the deleted columns as well, leaving the two of PED.
    EXPECT_EQ(H.Editor->ValueEditor()->cmbNames->Items()->Count(), 2);
    // The window is closed and the posted events run so that it is freed before the panel goes.
    H.Editor->SetValueEditorStatus(npqDialogClose);
    QApplication::sendPostedEvents();
}

TEST_F(QueryEditorPanel, RenamingATableRewritesTableCellsAndQualifiers) {
    TPanelHost H;
    H.Add("Nome", 0);
    // The qualifier appears twice in different case and inside a function call. The next value
    // starts with the longer name CLIENTES, which must stay as it is.
    H.Q->AddValue(QString(), "SUM(CLIENTE.Valor) + cliente.F3", "Total");
    H.Q->AddValue(QString(), "CLIENTES.X + 1", "Outro");
    H.Add("Numero", 3, "PED");
    H.Editor->SetPowerQuery(&H.Def);
    H.Editor->SetValueEditorStatus(npqDialogShow);
    // This alias exists in the grid but not in the selection. The value editor's count of five
    // after the rename, four loaded columns plus this one, shows that its list is filled from the
    // grid.
    H.Editor->grdValues->SetCells(5, 0, QStringLiteral("Novo"));
    H.Editor->npqJoins->OnRenameTable(H.Editor->npqJoins, "Cliente", "CLI");
    EXPECT_EQ(H.Cell(1, 1), QStringLiteral("CLI"));
    EXPECT_EQ(H.Cell(2, 2), QStringLiteral("SUM(CLI.Valor) + CLI.F3"));
    EXPECT_EQ(H.Cell(3, 2), QStringLiteral("CLIENTES.X + 1"));
    EXPECT_EQ(H.Cell(4, 1), QStringLiteral("PED"));
    EXPECT_EQ(H.Editor->ValueEditor()->cmbNames->Items()->Count(), 5);
    H.Editor->SetValueEditorStatus(npqDialogClose);
    QApplication::sendPostedEvents();
}

TEST_F(QueryEditorPanel, RenameQualifierReplacesWholeQualifiersOnly) {
    struct Case {
        const char* Text;
        const char* Old;
        const char* New;
        const char* Result;
    };
    // The risky cases are a new name that contains the old one (A to AA must not be replaced
    // again), longer names that begin or end with it (AREA, XA, A_1), and a name with no dot after
    // it, such as the last A in SUM(A.VALOR)/A. Case is ignored when matching, and empty text
    // stays empty.
    for (const Case& C : {Case{"A.X + A.Y", "A", "B", "B.X + B.Y"}, Case{"A.X", "A", "AA", "AA.X"},
                          Case{"AREA.X + a.Y", "A", "B", "AREA.X + B.Y"}, Case{"SUM(VALOR)", "A", "B", "SUM(VALOR)"},
                          Case{"SUM(A.VALOR)/A", "A", "B", "SUM(B.VALOR)/A"}, Case{"XA.Y", "A", "B", "XA.Y"},
                          Case{"A_1.X+A.X", "A", "C", "A_1.X+C.X"}, Case{"", "A", "B", ""}}) {
        EXPECT_EQ(npqQueryEditor::RenameQualifier(C.Text, C.Old, C.New), QString::fromUtf8(C.Result)) << C.Text;
    }
}

TEST_F(QueryEditorPanel, TableTreeListsTheCurrentQuerysTables) {
    TnpqQueryEditor Unbound(nullptr);
    // With no definition bound the tree stays empty and nothing is raised.
    Unbound.LoadTables();
    EXPECT_EQ(Unbound.outTables->ItemCount(), 0);

    TPanelHost H;
    H.Editor->SetPowerQuery(&H.Def);
    H.Editor->LoadTables();
    TnpqTableTree* Tree = H.Editor->outTables;
    // Two table nodes, CLIENTE's ten fields and PED's two make 14. Items count from 1: CLIENTE is
    // 1, its fields are 2 to 11 and PED is 12.
    ASSERT_EQ(Tree->ItemCount(), 2 + 10 + 2);
    EXPECT_EQ(Tree->Items(1)->Text(), QStringLiteral("CLIENTE"));
    EXPECT_EQ(Tree->Items(1)->Level(), 1);
    EXPECT_TRUE(Tree->Items(1)->Expanded());
    EXPECT_EQ(Tree->Items(2)->Text(), QStringLiteral("Codigo"));
    EXPECT_EQ(Tree->Items(3)->Text(), QStringLiteral("Nome"));
    EXPECT_EQ(Tree->Items(12)->Text(), QStringLiteral("PED"));
    EXPECT_EQ(Tree->Items(14)->Text(), QStringLiteral("Numero"));
    EXPECT_EQ(Tree->Items(14)->Level(), 2);
    // Loading again replaces the items.
    H.Editor->LoadTables();
    EXPECT_EQ(Tree->ItemCount(), 14);

    // Accept starts true, so the first false must have been written by the handler. Both handlers
    // take drags from the tree and refuse those from the grid.
    bool Accept = true;
    H.Editor->outTablesDragOver(Tree, H.Editor->grdValues, 0, 0, dsDragMove, Accept);
    EXPECT_FALSE(Accept);
    H.Editor->outTablesDragOver(Tree, Tree, 0, 0, dsDragMove, Accept);
    EXPECT_TRUE(Accept);
    H.Editor->memScriptDragOver(H.Editor->memScript, Tree, 0, 0, dsDragMove, Accept);
    EXPECT_TRUE(Accept);
    H.Editor->memScriptDragOver(H.Editor->memScript, H.Editor->grdValues, 0, 0, dsDragMove, Accept);
    EXPECT_FALSE(Accept);
}

TEST_F(QueryEditorPanel, HelpOpensQueryTopic34) {
    // The recorder is in place before the click and, declared first, it outlives the panel.
    testutil::THelpRecorder Help;
    TPanelHost H;
    H.Editor->SetPowerQuery(&H.Def);
    H.Editor->popHelp->Click();
    ASSERT_EQ(Help.Opened.size(), 1);
    // Only the end is compared, so the test doesn't depend on where the help is located.
    EXPECT_TRUE(Help.Opened[0].endsWith(QStringLiteral("contexto=34"))) << Help.Opened[0].toStdString();
}

TEST_F(QueryEditorPanel, StreamableByClassName) {
    // Loading a form finds component classes by name, so a class that is not registered would give
    // null here.
    EXPECT_NE(GetClass(QStringLiteral("TnpqQueryEditor")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TnpqJoinsEditor")), nullptr);
}

}  // namespace

namespace {
TEST_F(QueryEditorPanel, AnInconsistentDefinitionRaisesTheModelsAliasMessageAndAsksNothing) {
    TPanelHost H;
    H.Add("Nome", 0);
    TnpqQueryValue* V = H.Add("Codigo", 1);
    // The selection's alias index is built, then a column changes its alias behind its back.
    ASSERT_EQ(H.Q->GetValueAliasIndex("Codigo"), 1);
    // Without its parent the value can't report the new alias, so the selection's index still
    // lists Codigo. The load then looks for Outro and doesn't find it.
    V->SetParent(nullptr);
    V->SetValueAlias("Outro");
    V->SetParent(H.Q);
    try {
        H.Editor->SetPowerQuery(&H.Def);
        // Reached only if nothing was thrown; a try block is used because the message has to be
        // compared too.
        ADD_FAILURE() << "no error";
    } catch (const EnpqError& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Erro: Apelido de Coluna [Outro] não existe"));
    }
    // The load fails halfway, so this shows that AutoJoin is put back on the error path as well.
    EXPECT_TRUE(H.Model->AutoJoin);
    EXPECT_EQ(H.Q->JoinCount(), 0);
}
}  // namespace

namespace {
TEST_F(QueryEditorPanel, ClosingATableWindowRemovesItsColumnsAndMarksThePanelChanged) {
    TPanelHost H;
    H.Add("Numero", 0, "PED");
    H.Add("Nome", 1);
    H.Add("Valor", 2);
    H.Editor->SetPowerQuery(&H.Def);
    ASSERT_FALSE(H.Editor->IsChanged());
    // The question is scripted before the close that raises it. Unlike the direct OnDeleteTable
    // call, this goes through the window's own closing, and button0 agrees to the deletion.
    testutil::ExpectMessage(Script, QStringLiteral("Apagar a tabela [CLIENTE] ?"), QStringLiteral("button0"));
    H.Editor->npqJoins->GetTableForm("CLIENTE")->Close();
    EXPECT_EQ(H.Cell(1, 0), QStringLiteral("Numero"));
    EXPECT_EQ(H.Cell(2, 0), QString());
    EXPECT_EQ(H.Grid()->ColCount(), 30);
    // A deletion by the user counts as a change, and the flag was checked to be false after the
    // load.
    EXPECT_TRUE(H.Editor->IsChanged());
    QApplication::sendPostedEvents();
}
}  // namespace
