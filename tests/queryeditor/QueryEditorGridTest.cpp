// The values grid's editing over definitions built in code: fields dropped from table windows,
// inserting and deleting columns, F11/F12, the value editor link, and SaveQuery (checks before
// writing, the write-back, round trips in both modes). Headless, real keys and mouse where the
// grid takes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableView>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFilterText.h"
#include "queryeditor/npqFrmValueEditor.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqTableForm.h"
#include "tests/support/MessageScript.h"
#include "ui/npqCtrls.h"

namespace {

namespace R = npqGridRow;

// T (A integer, B text, C float), CLIENTE (CLI: CODIGO, NOME), PEDIDO (PED: CODIGO, VALOR).
std::unique_ptr<TnpqModel> MakeModel() {
    // CreateTable and CreateField return indexes, and Tables and Fields turn them into pointers.
    // In the helper the field is created before FieldCount is read, since C++17 evaluates the
    // object of a call before its arguments. Positions therefore run from zero: A, B and C get 0,
    // 1 and 2.
    auto Model = std::make_unique<TnpqModel>();
    const auto Field = [](TnpqTable* T, const QString& Name, TFieldType Type) {
        T->Fields(T->CreateField(Name, Name, Type, 4))->SetPosition(static_cast<Word>(T->FieldCount() - 1));
    };
    TnpqTable* T = Model->Tables(Model->CreateTable("BASE", "TT", "T"));
    Field(T, "A", ftInteger);
    Field(T, "B", ftString);
    Field(T, "C", ftFloat);
    TnpqTable* Cli = Model->Tables(Model->CreateTable("BASE", "CLIENTE", "CLI"));
    Field(Cli, "CODIGO", ftInteger);
    Field(Cli, "NOME", ftString);
    TnpqTable* Ped = Model->Tables(Model->CreateTable("BASE", "PEDIDO", "PED"));
    Field(Ped, "CODIGO", ftInteger);
    Field(Ped, "VALOR", ftFloat);
    // Off so that putting tables into a selection brings in no joins of its own; these tests look
    // at columns and conditions only.
    Model->AutoJoin = false;
    return Model;
}

// sendEvent delivers at once, so the grid has finished handling the key when this returns. A
// question the key raises is answered inside the call, and its expected message must be queued
// beforehand.
void Key(QWidget* Receiver, int Code) {
    QKeyEvent Press(QEvent::KeyPress, Code, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Code, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &Release);
}

// Follows Qt's rule that button names what caused the event and buttons what is still held
// afterwards: a move has no button but the left one held, a release has the left button and
// nothing held. The point is global, so one drag can use points over different widgets.
void Mouse(QEvent::Type Type, QWidget* Receiver, const QPoint& Global) {
    const Qt::MouseButton B = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent E(Type, Receiver->mapFromGlobal(QPointF(Global)), QPointF(Global), B, Held, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &E);
}

// A wide panel on a shown form over a selection of T, CLIENTE and PEDIDO.
struct TGridHost {
    TForm Form{nullptr};
    TnpqQueryEditor* Editor = nullptr;
    // Declared before Def, which is given its raw pointer, so that Def is destroyed first.
    std::unique_ptr<TnpqModel> Model = MakeModel();
    TnpqPowerQuery Def;
    TnpqQuery* Q = nullptr;
    TGridHost() {
        Form.SetBounds(0, 0, 1600, 900);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Editor->SetAlign(alClient);
        Form.Show();
        Def.SetDataModel(Model.get());
        // A new definition already has query 0; it only needs its data model before tables are
        // added.
        Q = Def.Queries(0);
        // The first name is the model's alias, the second the alias inside this selection. In
        // query mode the table windows and columns go by the second (CLIENTE), in cursor mode by
        // the model's own (CLI).
        Q->AddTable("T", "T");
        Q->AddTable("CLI", "CLIENTE");
        Q->AddTable("PED", "PEDIDO");
    }
    TnpqValuesGrid* Grid() const { return Editor->grdValues; }
    // Id is a row id, not a grid row. IndexUseTable maps it for the mode in use: the Index id is
    // row 25 in query mode and row 23 in cursor mode. Grid()->Cells, by contrast, takes raw rows.
    QString Cell(Integer Col, Integer Id) const { return Grid()->Cells(Col, Editor->IndexUseTable(Id)); }
    void SetCell(Integer Col, Integer Id, const QString& Text) { Grid()->SetCells(Col, Editor->IndexUseTable(Id), Text); }
    // The value does not keep the field's spelling as its alias: CODIGO becomes Codigo, and a
    // second one Codigo_1. Condition and FilterOf need that spelling. Pos counts from zero, while
    // grid columns count from one.
    TnpqQueryValue* Add(const QString& Table, const QString& Field, Integer Pos) {
        TnpqQueryValue* V = Q->Values(Q->AddValue(Table, Field, Field));
        V->SetPosition(Pos);
        return V;
    }
    TnpqFilterValue* FilterOf(const QString& Alias) const {
        // With ShowError on, a miss would raise a message; off, it simply gives null, which the
        // callers test for. Afterwards the flag is set to true, whatever it was before. The table
        // part stays blank because a selection's filter columns are found by value alias alone.
        Q->Filter()->ShowError = false;
        TnpqFilterValue* FV = Q->Filter()->ValuesByAlias(QString(), Alias);
        Q->Filter()->ShowError = true;
        return FV;
    }
    void Condition(const QString& Alias, Integer Pos, TnpqFilterOper Op, const QString& Text) {
        TnpqFilterValue* FV = FilterOf(Alias);
        // The first condition on an alias also creates its filter column, at the position of the
        // value with that alias, or at 0 when there is none. Later conditions for the same alias
        // join the existing filter column. Pos is the Filtro number, from 1, and Text ends each
        // value with a bar, as in "A%|".
        if (FV == nullptr) {
            Integer Index = -1;
            Q->ShowError = false;
            const Integer At = Q->GetValueAliasIndex(Alias);
            Q->ShowError = true;
            FV = Q->Filter()->AddValue(At >= 0 ? Q->Values(At)->Position() : 0, QString(), Alias, Index);
        }
        FV->AddFilter(Pos, Op, Text, false, true);
    }
    // Kept out of the constructor so that a test can first add columns and conditions or switch
    // the mode; the grid is filled from what Def holds at this moment.
    void Load() { Editor->SetPowerQuery(&Def); }
    TnpqTableForm* Window(const QString& Alias) const { return Editor->npqJoins->GetTableForm(Alias); }
    TnpqTableList* List(const QString& Alias) const { return Window(Alias)->lstTable; }
    // The centre of cell (Col, Row) in the grid's client coordinates.
    QPoint CellPoint(Integer Col, Integer Row) const {
        // visualRect answers in viewport coordinates, but the grid's handlers take points measured
        // from the table view's own corner, so the centre is mapped from one to the other.
        QTableView* V = Grid()->TableView();
        const QRect Rect = V->visualRect(V->model()->index(Row, Col));
        return V->viewport()->mapTo(V, Rect.center());
    }
    void Drop(const QString& Alias, Integer Item, Integer Col) {
        // The handler gets only the list and a point, so the dragged field has to be the list's
        // current item. Item 0 is the star row, which stands for all the fields, and the fields
        // start at 1. Only Col decides where the drop lands; column 0 means the first free column.
        List(Alias)->SetItemIndex(Item);
        const QPoint P = CellPoint(Col, 1);
        Editor->grdValuesDragDrop(Grid(), List(Alias), P.x(), P.y());
    }
    // Live columns and their conditions, as one text.
    std::string Digest() const {
        // Deleted values, filter columns and conditions stay in their lists with IsDeleted set, so
        // they are skipped here. Comparing the text before and after an action shows whether it
        // changed anything live in the selection.
        QStringList Out;
        for (Integer I = 0; I < Q->ValueCount(); ++I) {
            const TnpqQueryValue* V = Q->Values(I);
            if (V->IsDeleted) {
                continue;
            }
            Out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7").arg(V->ValueAlias(), V->TableAlias(), V->Expression())
                       .arg(V->Position()).arg(V->Width()).arg(static_cast<int>(V->Show())).arg(V->GetCaption());
        }
        TnpqPowerFilter* F = Q->Filter();
        for (Integer I = 0; I < F->ValueCount(); ++I) {
            const TnpqFilterValue* FV = F->Values(I);
            if (FV->IsDeleted) {
                continue;
            }
            QString Line = FV->VFieldAlias() + QStringLiteral("@%1:").arg(FV->Position());
            for (Integer J = 0; J < FV->FilterCount(); ++J) {
                if (FV->Filters(J) != nullptr && !FV->Filters(J)->IsDeleted) {
                    Line += npqFilterText::FilterCellText(FV->Filters(J)) + QStringLiteral("@%1 ").arg(FV->Filters(J)->Position());
                }
            }
            Out << Line;
        }
        return Out.join(u'\n').toStdString();
    }
    QStringList Row(Integer Id, Integer Cols) const {
        // Starts at 1 because column 0 holds the row captions.
        QStringList Out;
        for (Integer C = 1; C <= Cols; ++C) {
            Out << Cell(C, Id);
        }
        return Out;
    }
};

using QueryEditorGrid = testutil::TScriptedFixture;

// Columns 1 to 3 are taken, 4 is free and 5 gets PEDIDO.CODIGO. The star drop then puts A, B and C
// side by side in 4, 5 and 6, and the occupied column is pushed from 5 to 7 instead of being
// overwritten.
TEST_F(QueryEditorGrid, StarDropFillsFreeColumnsAndShiftsAnOccupiedOne) {
    TGridHost H;
    H.Add("CLIENTE", "CODIGO", 0);
    H.Add("CLIENTE", "NOME", 1);
    H.Add("PEDIDO", "VALOR", 2);
    H.Load();
    H.Drop("PEDIDO", 1, 5);  // PEDIDO.CODIGO straight onto the blank column 5
    ASSERT_EQ(H.Cell(5, R::Field), QStringLiteral("CODIGO"));
    EXPECT_EQ(H.Cell(5, R::Alias), QStringLiteral("Codigo_1"));  // the model made it unique
    // The first drop has already set the flag; clearing it lets the check further down prove that
    // the star drop sets it too.
    H.Editor->SetIsChanged(false);
    const Integer Before = H.Q->ValueCount();

    H.Drop("T", 0, 0);
    EXPECT_EQ(H.Row(R::Field, 7), (QStringList{"CODIGO", "NOME", "VALOR", "A", "B", "C", "CODIGO"}));
    EXPECT_EQ(H.Row(R::Table, 7), (QStringList{"CLIENTE", "CLIENTE", "PEDIDO", "T", "T", "T", "PEDIDO"}));
    EXPECT_EQ(H.Grid()->Col(), 4);
    ASSERT_EQ(H.Q->ValueCount(), Before + 3);
    for (Integer C = 4; C <= 6; ++C) {
        // The Index cell is the only link from a grid column to its value in the selection; the
        // column number says nothing about it.
        const Integer Index = H.Cell(C, R::Index).toInt();
        TnpqQueryValue* V = H.Q->Values(Index);
        EXPECT_EQ(V->Expression(), H.Cell(C, R::Field));
        // Each pair is a row id and what the value behind the column says should stand there. Show
        // and Sort have two rows each, a text for the user and a code: the text "Mostrar" goes
        // with code 0, and an empty sort text also with code 0.
        struct { Integer Id; QString Want; } Cases[] = {
            {R::Alias, V->ValueAlias()}, {R::Pos, QString::number(V->Position())},
            {R::Type, QString::number(static_cast<int>(V->DataType()))}, {R::Caption, V->GetCaption()},
            {R::Show, QStringLiteral("Mostrar")}, {R::Sort, QString()}, {R::ShowOrd, "0"}, {R::SortOrd, "0"},
            {R::Mask, V->Mask()}, {R::Width, QString::number(V->Width())},
            {R::AlignOrd, QString::number(static_cast<int>(V->Alignment()))},
            {R::CtrlNames, V->CtrlNames()}, {R::CtrlValues, V->CtrlValues()},
        };
        for (const auto& K : Cases) {
            EXPECT_EQ(H.Cell(C, K.Id), K.Want) << "col " << C << " id " << K.Id;
        }
    }
    EXPECT_EQ(H.Cell(4, R::Type), QString::number(static_cast<int>(ftInteger)));
    // One character per field without the star row, so character 0 is A; '1' marks a field that is
    // used in the grid.
    EXPECT_EQ(H.Window("T")->FieldStatus.left(3), QStringLiteral("111"));
    EXPECT_TRUE(H.Editor->IsChanged());

    // No free column: a new one at the end, ten more behind it.
    for (Integer C = 1; C < H.Grid()->ColCount(); ++C) {
        // An empty Alias cell is what makes a column free, so filling that one cell is enough to
        // leave no room.
        if (H.Cell(C, R::Alias).isEmpty()) {
            H.SetCell(C, R::Alias, QStringLiteral("X%1").arg(C));
        }
    }
    // Read before the drop: the old last column is Cols - 1, so the added one has index Cols. With
    // 30 columns, the field would land in column 30 and the count would become 40.
    const Integer Cols = H.Grid()->ColCount();
    H.Drop("CLIENTE", 2, 0);
    EXPECT_EQ(H.Grid()->ColCount(), Cols + 10);
    EXPECT_EQ(H.Cell(Cols, R::Field), QStringLiteral("NOME"));
}

TEST_F(QueryEditorGrid, MouseDragDoubleClickAndWhatTheGridTakes) {
    TGridHost H;
    H.Add("CLIENTE", "NOME", 0);
    H.Load();
    // A real drag from T's row A onto the caption column: the first free column.
    TnpqTableList* L = H.List("T");
    QWidget* V = L->ListWidget()->viewport();
    const int Ih = L->ItemHeight();
    // One and a half item heights down is the middle of the second item, since the star row comes
    // first.
    const QPoint From = V->mapToGlobal(QPoint(20, Ih + Ih / 2));
    QTableView* G = H.Grid()->TableView();
    const QPoint To = G->mapToGlobal(H.CellPoint(0, 3));
    // The drag begins only once the pointer has moved beyond startDragDistance with the button
    // held, hence the short first move. All events go to the list's viewport, even those over the
    // grid, just as Qt delivers them to the widget that took the press.
    Mouse(QEvent::MouseButtonPress, V, From);
    Mouse(QEvent::MouseMove, V, From + QPoint(QApplication::startDragDistance() + 2, 0));
    Mouse(QEvent::MouseMove, V, To);
    Mouse(QEvent::MouseMove, V, To);
    Mouse(QEvent::MouseButtonRelease, V, To);
    EXPECT_EQ(H.Cell(2, R::Field), QStringLiteral("A"));
    EXPECT_EQ(H.Cell(2, R::Table), QStringLiteral("T"));

    // A double-clicked field lands in the first free column.
    L->SetItemIndex(3);
    // Item 3 is C, because item 0 is the star row. The handler is called directly, so no mouse
    // position is involved.
    H.Window("T")->lstTableDblClick(L);
    EXPECT_EQ(H.Cell(3, R::Field), QStringLiteral("C"));

    // A point on no cell counts as column 0.
    L->SetItemIndex(2);
    H.Editor->grdValuesDragDrop(H.Grid(), L, -50, -50);
    EXPECT_EQ(H.Cell(4, R::Field), QStringLiteral("B"));

    bool Accept = true;
    H.Editor->grdValuesDragOver(H.Grid(), L, 0, 0, dsDragMove, Accept);
    EXPECT_TRUE(Accept);
    // Accept is still true from the call above, so false here must have been written by the
    // handler: a source that is not a table window's list is turned away.
    H.Editor->grdValuesDragOver(H.Grid(), H.Editor->outTables, 0, 0, dsDragMove, Accept);
    EXPECT_FALSE(Accept);
    Integer C = 0, Row = 0;
    // Converts the point from CellPoint back to a cell, which confirms that Drop's coordinates
    // reach the column it was given.
    EXPECT_TRUE(H.Grid()->MouseToCell(H.CellPoint(3, 2).x(), H.CellPoint(3, 2).y(), C, Row));
    EXPECT_EQ(C, 3);
    EXPECT_EQ(Row, 2);
}

TEST_F(QueryEditorGrid, InsertKeyAndDeleteKeyWithItsQuestion) {
    TGridHost H;
    H.Add("CLIENTE", "CODIGO", 0);
    H.Add("PEDIDO", "CODIGO", 1);
    H.Add("CLIENTE", "NOME", 2);
    H.Condition("Nome", 1, npqFilterEqual, QStringLiteral("A|"));
    H.Load();
    H.Drop("CLIENTE", 2, 0);  // CLIENTE.NOME twice: columns 3 and 4
    QWidget* G = H.Grid()->TableView();
    H.Grid()->SetFocus();

    // The columns now are CLIENTE.CODIGO, PEDIDO.CODIGO, Nome and Nome_1. Insert on column 2 puts
    // a blank one there and moves the rest right, so Nome ends up in 4 and Nome_1 in 5.
    H.Grid()->SetCol(2);
    H.Grid()->SetRow(1);
    H.Editor->SetIsChanged(false);
    Key(G, Qt::Key_Insert);
    EXPECT_EQ(H.Grid()->Col(), 2);
    EXPECT_EQ(H.Cell(2, R::Alias), QString());
    EXPECT_EQ(H.Cell(3, R::Table), QStringLiteral("PEDIDO"));
    EXPECT_TRUE(H.Editor->IsChanged());

    // No: nothing.
    H.Grid()->SetCol(5);
    // Queued before the key because the question opens and closes inside Key. Here button1
    // declines and button0 confirms.
    testutil::ExpectMessage(Script, QStringLiteral("Apagar a coluna [Nome_1] ?"), QStringLiteral("button1"));
    Key(G, Qt::Key_Delete);
    EXPECT_EQ(H.Cell(5, R::Alias), QStringLiteral("Nome_1"));

    // Yes on the second NOME: the mark stays, the first NOME still uses it.
    const Integer Nome1 = H.Cell(5, R::Index).toInt();
    testutil::ExpectMessage(Script, QStringLiteral("Apagar a coluna [Nome_1] ?"), QStringLiteral("button0"));
    Key(G, Qt::Key_Delete);
    // The value is only marked deleted and keeps its place in the list, so the index read before
    // the deletion still reaches it.
    EXPECT_TRUE(H.Q->Values(Nome1)->IsDeleted);
    EXPECT_EQ(H.Window("CLIENTE")->FieldStatus.at(1), QLatin1Char('1'));
    // The first NOME goes with its filter column; now the mark clears.
    H.Grid()->SetCol(4);
    // Fetched before the deletion so that the same object can be inspected afterwards; it is
    // marked, not freed.
    TnpqFilterValue* NomeFilter = H.FilterOf("Nome");
    ASSERT_NE(NomeFilter, nullptr);
    testutil::ExpectMessage(Script, QStringLiteral("Apagar a coluna [Nome] ?"), QStringLiteral("button0"));
    // The menu item takes the same route as the Delete key, with the same question.
    H.Editor->popDelete->Click();
    EXPECT_TRUE(NomeFilter->IsDeleted);
    EXPECT_EQ(H.Window("CLIENTE")->FieldStatus.at(1), QLatin1Char('0'));
    // CLIENTE.CODIGO and PEDIDO.CODIGO are two marks: deleting one keeps the other's.
    H.Grid()->SetCol(1);
    testutil::ExpectMessage(Script, QStringLiteral("Apagar a coluna [Codigo] ?"), QStringLiteral("button0"));
    Key(G, Qt::Key_Delete);
    EXPECT_EQ(H.Window("CLIENTE")->FieldStatus.at(0), QLatin1Char('0'));
    EXPECT_EQ(H.Window("PEDIDO")->FieldStatus.at(0), QLatin1Char('1'));
    // Deleting columns does not shrink the grid below 30.
    EXPECT_GE(H.Grid()->ColCount(), 30);

    // A new ("-2") column leaves only the grid.
    const std::string Before = H.Digest();
    // The blank column made by Insert has moved to column 1 by now. An Index of "-2" means a
    // column that exists in the grid alone until SaveQuery creates its value, so deleting it must
    // leave the selection as it was.
    H.SetCell(1, R::Alias, QStringLiteral("Novo"));
    H.SetCell(1, R::Index, QStringLiteral("-2"));
    H.Grid()->SetCol(1);
    testutil::ExpectMessage(Script, QStringLiteral("Apagar a coluna [Novo] ?"), QStringLiteral("button0"));
    Key(G, Qt::Key_Delete);
    EXPECT_EQ(H.Digest(), Before);
    EXPECT_NE(H.Cell(1, R::Alias), QStringLiteral("Novo"));
}

TEST_F(QueryEditorGrid, SelectingAndTheValueEditorNames) {
    TGridHost H;
    H.Add("CLIENTE", "NOME", 0);
    H.Add("CLIENTE", "CODIGO", 1);
    H.Load();
    bool Can = false;
    // Row 24 is the last Filtro row in query mode and row 25 holds the Index. Users may not enter
    // the latter, since changing it would tie the column to another value.
    H.Editor->grdValuesSelectCell(H.Grid(), 1, 24, Can);
    EXPECT_TRUE(Can);
    H.Editor->grdValuesSelectCell(H.Grid(), 1, 25, Can);
    EXPECT_FALSE(Can);

    H.Grid()->SetCol(2);
    H.Grid()->SetRow(3);
    H.Editor->SetValueEditorStatus(npqDialogShow);
    TfrmnpqValueEditor* W = H.Editor->ValueEditor();
    ASSERT_NE(W, nullptr);
    // The names are in alphabetical order, not in grid order: Codigo is column 2 but item 0.
    EXPECT_EQ(W->cmbNames->Items()->CommaText(), QStringLiteral("Codigo,Nome"));
    EXPECT_EQ(W->cmbNames->ItemIndex(), 0);
    EXPECT_EQ(W->fGrid, 2);
    EXPECT_EQ(W->fValue, H.Cell(2, R::Index).toInt());

    // Moving the cursor with the value editor open carries it along. fGrid follows the grid column
    // and fValue the value's index, which is -1 for an empty column.
    H.Grid()->SetCol(5);
    EXPECT_EQ(W->fGrid, 5);
    EXPECT_EQ(W->fValue, -1);
    EXPECT_EQ(W->tabMain->ActivePageIndex(), 2);
    EXPECT_TRUE(W->panNames->Visible());
    H.Editor->LoadValueEditorNames();
    EXPECT_EQ(W->cmbNames->ItemIndex(), -1);  // column 5 has no value: no name

    // Cursor mode: the Index row is row 23.
    H.Editor->SetValueEditorStatus(npqDialogClose);
    // There is no reload after this: the handler goes by the definition's mode at the time of the
    // call.
    H.Def.SetUseTable(nrwCursor);
    H.Editor->grdValuesSelectCell(H.Grid(), 1, 22, Can);
    EXPECT_TRUE(Can);
    H.Editor->grdValuesSelectCell(H.Grid(), 1, 23, Can);
    EXPECT_FALSE(Can);
}

TEST_F(QueryEditorGrid, F11MarksARowsConditionsAndF12CopiesThem) {
    TGridHost H;
    H.Add("CLIENTE", "CODIGO", 0);
    H.Add("CLIENTE", "NOME", 1);
    H.Add("PEDIDO", "VALOR", 2);
    H.Condition("Codigo", 1, npqFilterEqual, QStringLiteral("1|"));
    H.Condition("Codigo", 3, npqFilterGT, QStringLiteral("5|"));
    H.Condition("Nome", 3, npqFilterLike, QStringLiteral("A%|"));
    H.Load();
    QWidget* G = H.Grid()->TableView();
    H.Grid()->SetFocus();
    H.Grid()->SetCol(1);

    H.Grid()->SetRow(7);  // Filtro3
    Key(G, Qt::Key_F11);
    // One entry per column, giving the place of the marked condition in that column's filter list,
    // not its position. Codigo's condition at position 3 is its second, so 1; Nome's is its first,
    // so 0; Valor has none, so -1.
    EXPECT_EQ(H.Editor->FilterIndex(), (std::vector<Integer>{1, 0, -1}));

    H.Grid()->SetRow(9);  // Filtro5
    Key(G, Qt::Key_F12);
    // FilterCell is the row of position 1, so + 4 is position 5. The text is the code, a bar and
    // the values; in the code the first digit is followed by the operator, so 10 is equal, 12
    // greater than and 16 like. FilterShow holds the readable form of the same condition.
    EXPECT_EQ(H.Cell(1, R::FilterCell + 4), QStringLiteral("12|5|"));
    EXPECT_EQ(H.Cell(2, R::FilterCell + 4), QStringLiteral("16|A%|"));
    EXPECT_EQ(H.Cell(1, R::FilterShow + 4), QStringLiteral("> 5"));
    EXPECT_EQ(H.Cell(3, R::FilterCell + 4), QString());
    EXPECT_EQ(H.Cell(1, R::FilterCell), QStringLiteral("10|1|"));
    TnpqFilterValue* Codigo = H.FilterOf("Codigo");
    // F12 writes to the selection at once, without waiting for SaveQuery, and must add the copy
    // exactly once.
    Integer AtFive = 0;
    for (Integer I = 0; I < Codigo->FilterCount(); ++I) {
        AtFive += Codigo->Filters(I)->Position() == 5 ? 1 : 0;
    }
    EXPECT_EQ(AtFive, 1);

    // Outside the Filtro rows both keys do nothing.
    const std::string Before = H.Digest();
    // Row 2 lies above the Filtro rows, which run from 5 to 24; row 25 is the Index, and row 40
    // holds the stored code of Filtro5, not its visible cell.
    for (const Integer Row : {2, 25, 40}) {
        H.Grid()->SetRow(Row);
        Key(G, Qt::Key_F11);
        Key(G, Qt::Key_F12);
    }
    EXPECT_EQ(H.Editor->FilterIndex(), (std::vector<Integer>{1, 0, -1}));
    EXPECT_EQ(H.Digest(), Before);
}

TEST_F(QueryEditorGrid, SaveQueryWritesTheGridBack) {
    TGridHost H;
    H.Add("CLIENTE", "CODIGO", 0);
    H.Add("CLIENTE", "NOME", 1);
    H.Condition("Codigo", 1, npqFilterEqual, QStringLiteral("1|"));
    H.Load();
    // Move NOME before CODIGO, edit its properties, give CODIGO a new condition instead of its old.
    H.Editor->GridInsertCol(1);
    // After the insert CODIGO is in column 2 and NOME in column 3. All mapped rows are copied, the
    // hidden ones included, so that the Index cell travels along and column 1 still points at
    // NOME's value.
    for (Integer Row = 0; Row < TnpqQueryEditor::GridMapRows; ++Row) {
        H.Grid()->SetCells(1, Row, H.Grid()->Cells(3, Row));
    }
    // Must come after the copy, and must not be left out: two columns would otherwise carry the
    // same alias and the same Index.
    H.Editor->GridDeleteCol(3);
    H.SetCell(1, R::Alias, QStringLiteral("Cliente"));
    H.SetCell(1, R::Width, QStringLiteral("40"));
    H.SetCell(1, R::Caption, QStringLiteral("Nome do cliente"));
    // SaveQuery goes by the code row and not by the visible Show text, which stays untouched here;
    // code 7 comes back as npqHide.
    H.SetCell(1, R::ShowOrd, QStringLiteral("7"));
    H.SetCell(1, R::FilterCell + 4, QStringLiteral("06|A%|"));  // row id 40: position 5
    // Emptying the cell removes the condition at position 1 on saving, while the next line creates
    // one at position 2.
    H.SetCell(2, R::FilterCell, QString());
    H.SetCell(2, R::FilterCell + 1, QStringLiteral("37|0|"));
    // A column made in the grid.
    H.SetCell(3, R::Alias, QStringLiteral("Total"));
    H.SetCell(3, R::Field, QStringLiteral("CODIGO * 2"));
    H.SetCell(3, R::Index, QStringLiteral("-2"));
    // SaveQuery has to write the cells back even with the flag cleared, as the checks below show.
    H.Editor->SetIsChanged(false);

    ASSERT_TRUE(H.Editor->SaveQuery());
    EXPECT_FALSE(H.Editor->IsChanged());
    // Positions are recounted from the column order, starting at zero, whatever the Pos cells held
    // before.
    EXPECT_EQ(H.Row(R::Pos, 3), (QStringList{"0", "1", "2"}));
    // Values 0 and 1 already exist, so the new one is appended as 2, and that replaces the "-2" in
    // the cell.
    const Integer New = H.Cell(3, R::Index).toInt();
    ASSERT_EQ(New, 2);
    TnpqQueryValue* Total = H.Q->Values(New);
    EXPECT_EQ(Total->Expression(), QStringLiteral("CODIGO * 2"));
    EXPECT_EQ(Total->TableAlias(), QString());
    EXPECT_EQ(H.Cell(3, R::Alias), Total->ValueAlias());
    // Moving a column changes its value's position only; NOME is still value 1 although it now
    // comes first.
    TnpqQueryValue* Nome = H.Q->Values(1);
    EXPECT_EQ(Nome->ValueAlias(), QStringLiteral("Cliente"));
    EXPECT_EQ(Nome->Width(), 40);
    EXPECT_EQ(Nome->Show(), npqHide);
    EXPECT_EQ(Nome->GetCaption(), QStringLiteral("Nome do cliente"));
    EXPECT_EQ(Nome->Position(), 0);
    EXPECT_EQ(H.Q->Values(0)->Position(), 1);
    TnpqFilterValue* NomeFilter = H.FilterOf("Cliente");
    ASSERT_NE(NomeFilter, nullptr);  // a column without a filter column got one
    ASSERT_EQ(NomeFilter->FilterCount(), 1);
    EXPECT_EQ(NomeFilter->Filters(0)->Position(), 5);
    EXPECT_EQ(NomeFilter->Filters(0)->Operator(), npqFilterLike);
    EXPECT_EQ(NomeFilter->Filters(0)->Filter(), QStringLiteral("A%|"));
    EXPECT_FALSE(NomeFilter->Filters(0)->InWhere());
    TnpqFilterValue* Codigo = H.FilterOf("Codigo");
    ASSERT_EQ(Codigo->FilterCount(), 1);  // replaced, not added to
    EXPECT_EQ(Codigo->Filters(0)->Position(), 2);
    EXPECT_EQ(Codigo->Filters(0)->Operator(), npqFilterNotEqual);
    EXPECT_TRUE(Codigo->Filters(0)->IsCompost());

    // The selection's order is the grid's.
    TStringList List;
    H.Q->ListValues(&List, true, false);
    EXPECT_EQ(List.CommaText(), QStringLiteral("Cliente,Codigo,") + Total->ValueAlias());

    H.Def.SetUseTable(nrwOnlyDLL);
    H.SetCell(1, R::Alias, QString());
    EXPECT_TRUE(H.Editor->SaveQuery());
}

TEST_F(QueryEditorGrid, RefusalsShowOneErrorAndWriteNothing) {
    struct TCase {
        const char* Name;
        Integer Col, Id;
        QString Text, Message;
    };
    // Each case spoils one cell of column 2. "TOTAL" against "Total" shows that duplicates ignore
    // case, and the message quotes the first spelling. The other messages give the column number,
    // its alias and the row's caption: FilterCell + 2 is Filtro3. Index 7 is refused because only
    // values 0 and 1 exist.
    const TCase Cases[] = {
        {"duplicate", 2, R::Alias, "TOTAL", "Erro: O Cabeçalho [Total]  é duplicado"},
        {"blank alias", 2, R::Alias, "  ", "Erro: Coluna 2: Cabeçalho não pode ser em branco"},
        {"type", 2, R::Type, "x", "Erro: Coluna 2 [Nome]: Tipo inválido \"x\""},
        {"width", 2, R::Width, "4a", "Erro: Coluna 2 [Nome]: Largura inválido \"4a\""},
        {"show code", 2, R::ShowOrd, "-1", "Erro: Coluna 2 [Nome]: Mostrar inválido \"-1\""},
        {"sort code", 2, R::SortOrd, "9", "Erro: Coluna 2 [Nome]: Ordenar inválido \"9\""},
        {"filter text", 2, R::FilterCell + 2, "1x|A|", "Erro: Coluna 2 [Nome]: Filtro3 inválido \"1x|A|\""},
        {"filter operator", 2, R::FilterCell, "199|A|", "Erro: Coluna 2 [Nome]: Filtro1 inválido \"199|A|\""},
        {"index", 2, R::Index, "7", "Erro: Coluna 2 [Nome]: índice inválido \"7\""},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        // A fresh host per case, so that no edit of one refused save reaches the next.
        TGridHost H;
        H.Add("CLIENTE", "CODIGO", 0)->SetValueAlias(QStringLiteral("Total"));
        H.Add("CLIENTE", "NOME", 1);
        H.Condition("Total", 1, npqFilterEqual, QStringLiteral("1|"));
        H.Condition("Nome", 2, npqFilterEqual, QStringLiteral("B|"));
        H.Load();
        // Edits of the first column come before the refused one: none may land.
        H.SetCell(1, R::FilterCell, QString());
        H.SetCell(1, R::Width, QStringLiteral("3"));
        // If saving created values while still checking, this new column would become one; its
        // Index staying "-2" shows that it did not.
        H.SetCell(3, R::Alias, QStringLiteral("Novo"));
        H.SetCell(3, R::Field, QStringLiteral("1"));
        H.SetCell(3, R::Index, QStringLiteral("-2"));
        H.SetCell(K.Col, K.Id, K.Text);
        const std::string Before = H.Digest();
        // One message is queued for one save, so checking has to stop at the first fault.
        testutil::ExpectMessage(Script, K.Message, QStringLiteral("button0"));
        EXPECT_FALSE(H.Editor->SaveQuery());
        EXPECT_EQ(H.Digest(), Before);
        EXPECT_EQ(H.Cell(3, R::Index), QStringLiteral("-2"));
    }
}

TEST_F(QueryEditorGrid, RoundTripInQueryMode) {
    TGridHost H;
    H.Add("CLIENTE", "NOME", 0)->SetMask(QStringLiteral("!>"));
    H.Add("", "CODIGO + 1", 1)->SetValueAlias(QStringLiteral("Mais"));
    H.Add("PEDIDO", "VALOR", 2)->SetWidth(12);
    for (const char* Alias : {"Nome", "Mais", "Valor"}) {
        // Fills all positions, with equal on the odd ones and like on the even ones, so that a
        // swapped or dropped position shows up.
        for (Integer P = 1; P <= npqFilterPositionMax; ++P) {
            H.Condition(Alias, P, P % 2 ? npqFilterEqual : npqFilterLike, QStringLiteral("v%1|").arg(P));
        }
    }
    H.Load();
    // Compares all mapped rows, so the hidden codes count as much as the visible texts.
    const auto Grid = [&] {
        QStringList Out;
        for (Integer C = 1; C <= 3; ++C) {
            for (Integer Row = 0; Row < TnpqQueryEditor::GridMapRows; ++Row) {
                Out << H.Grid()->Cells(C, Row);
            }
        }
        return Out;
    };
    const QStringList Cells = Grid();
    const std::string Model = H.Digest();
    // The codes start at row 36, so position 20 is row 36 + 19 = 55. Twenty is even, hence a like
    // condition, code 16.
    EXPECT_EQ(H.Grid()->Cells(1, 55), QStringLiteral("16|v20|"));
    ASSERT_TRUE(H.Editor->SaveQuery());
    // Refills the cells from the selection, so anything SaveQuery lost or altered shows as a
    // difference.
    H.Editor->LoadQuery();
    EXPECT_EQ(Grid().join(u'\n').toStdString(), Cells.join(u'\n').toStdString());
    EXPECT_EQ(H.Digest(), Model);
}

// Cursor mode: the data model's filter columns.
TEST_F(QueryEditorGrid, CursorModeDropSaveAndRoundTrip) {
    TGridHost H;
    // In cursor mode the grid edits this filter, which belongs to the data model, and not the one
    // of query 0.
    TnpqPowerFilter* F = H.Model->Filter();
    Integer Index = -1;
    TnpqFilterValue* Nome = F->AddValue(0, "CLI", "NOME", Index);
    Nome->SetHeader(QStringLiteral("Nome do cliente"));
    for (Integer P = 1; P <= npqFilterPositionMax; ++P) {
        Nome->AddFilter(P, npqFilterEqual, QStringLiteral("n%1|").arg(P), false, true);
    }
    F->AddValue(1, "CLI", "DOBRO", Index, QStringLiteral("CODIGO * 2"), ftInteger);
    H.Def.SetUseTable(nrwCursor);
    H.Load();
    ASSERT_EQ(H.Cell(1, R::Alias), QStringLiteral("Nome do cliente"));
    // Takes both sides in one text, the cells and the filter columns behind them, so that a loss
    // on either side is seen.
    const auto Snapshot = [&] {
        QStringList Out;
        for (Integer C = 1; C <= 4; ++C) {
            for (Integer Row = 0; Row < TnpqQueryEditor::GridMapRows; ++Row) {
                Out << H.Grid()->Cells(C, Row);
            }
        }
        for (Integer I = 0; I < F->ValueCount(); ++I) {
            const TnpqFilterValue* V = F->Values(I);
            Out << V->VTableAlias() + u'.' + V->VFieldAlias() + u'|' + V->Header() + u'|' + V->Expression() +
                       QStringLiteral("|%1|%2").arg(V->Position()).arg(V->FilterCount());
        }
        return Out.join(u'\n').toStdString();
    };
    const std::string Before = Snapshot();
    ASSERT_TRUE(H.Editor->SaveQuery());
    H.Editor->LoadQuery();
    EXPECT_EQ(Snapshot(), Before);

    // A drop adds a filtered column at the target column; header as its alias, flag "0".
    H.Drop("PED", 2, 1);  // the model's table windows go by the model's aliases
    EXPECT_EQ(H.Cell(1, R::Field), QStringLiteral("VALOR"));
    // In cursor mode the Width cell carries a flag instead of a width.
    EXPECT_EQ(H.Cell(1, R::Width), QStringLiteral("0"));
    TnpqFilterValue* Valor = F->Values(H.Cell(1, R::Index).toInt());
    EXPECT_EQ(Valor->VFieldAlias(), QStringLiteral("VALOR"));
    EXPECT_EQ(Valor->Position(), 1);
    EXPECT_EQ(H.Cell(1, R::Alias), Valor->Header());
    // The other columns' Index cells still name their own filter columns.
    EXPECT_EQ(F->Values(H.Cell(2, R::Index).toInt()), Nome);
    ASSERT_TRUE(H.Editor->SaveQuery());
    // The drop gave Valor position 1, but saving recounts from zero by grid column: Valor gets 0
    // and Nome, pushed to column 2, gets 1.
    EXPECT_EQ(Valor->Position(), 0);
    EXPECT_EQ(Nome->Position(), 1);
    EXPECT_EQ(Nome->FilterCount(), npqFilterPositionMax);
    // The index is read from the cell again, since inserting a filter column can shift the ones
    // after it.
    EXPECT_EQ(F->Values(H.Cell(3, R::Index).toInt())->Expression(), QStringLiteral("CODIGO * 2"));

    // A new column the filter refuses: its message, False, the column still new, nothing written.
    H.SetCell(4, R::Alias, QStringLiteral("Nada"));
    H.SetCell(4, R::Table, QStringLiteral("CLI"));
    H.SetCell(4, R::Field, QStringLiteral("NADA"));
    H.SetCell(4, R::Width, QStringLiteral("0"));
    H.SetCell(4, R::Index, QStringLiteral("-2"));
    // An edit to an earlier column that would be valid by itself; it must not reach the filter
    // when column 4 is refused.
    H.SetCell(1, R::Alias, QStringLiteral("Outro"));
    const Integer Count = F->ValueCount();
    testutil::ExpectMessage(Script, QStringLiteral("Erro: Apelido de Coluna [CLI.NADA] não existe"), QStringLiteral("button0"));
    EXPECT_FALSE(H.Editor->SaveQuery());
    EXPECT_EQ(H.Cell(4, R::Index), QStringLiteral("-2"));
    EXPECT_EQ(F->ValueCount(), Count);
    EXPECT_NE(Valor->Header(), QStringLiteral("Outro"));
}

}  // namespace
