// The value editor window over the programs' data model (TnpqDBXDataModel) on embedded Firebird,
// made by the query builder panel: its rows, loading and saving a column of the values grid, the
// cell editors, the names list, the window's life, help, the expression page and a column typed
// as an expression run on the server. The tables tree's quoting runs over a model built in code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTextCursor>
#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/nStringGrid.h"
#include "queryeditor/npqFilterText.h"
#include "queryeditor/npqFrmValueEditor.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqUnionsCfg.h"
#include "queryeditor/npq_DBX.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/queryeditor/ServerPanel.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"
#include "ui/nInputDlg_U.h"
#include "ui/nListBox_U.h"
#include "ui/npqCtrls.h"

namespace {

namespace R = npqGridRow;
using qetest::FieldAlias;
using TRow = TfrmnpqValueEditor::TValueRow;

const QString sBlankAlias = QStringLiteral("Erro: Não foi possível salvar uma coluna com um Cabeçalho em branco");

// Sends press and release straight to the widget and returns when both are handled. The press
// carries text just for printable codes: 0x41 gives "A", while Qt::Key_Down lies far above 0x7F
// and gives an empty text.
void Key(QWidget* Receiver, int Code) {
    QKeyEvent Press(QEvent::KeyPress, Code, Qt::NoModifier, Code >= 0x20 && Code < 0x7f ? QString(QChar(Code)) : QString());
    QApplication::sendEvent(Receiver, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Code, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &Release);
}

// A panel over the query "C" of CLIENTES (CODIGO, NOME, VALOR) on embedded Firebird, with the
// value editor made by the panel.
class ValueEditor : public testutil::TScriptedFixture, protected qetest::TServerPanel {
protected:
    // Two rows are enough for the arithmetic and filter tests: VALOR is 10.5 for Ana and 20 for
    // Bia. Kind() is asked here, at run time, so a derived fixture can run the same setup on
    // another database.
    void SetUp() override {
        Open(Kind(), QStringLiteral("qve"), [](const tresbancos::TBancoTeste&) {
            return QStringList{
                QStringLiteral("create table CLIENTES (CODIGO integer, NOME varchar(30), VALOR double precision)"),
                QStringLiteral("insert into CLIENTES values (1, 'Ana', 10.5)"),
                QStringLiteral("insert into CLIENTES values (2, 'Bia', 20)"),
            };
        });
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with Q still
        // null.
        ASSERT_NE(Cli, nullptr);
        Q = Def.Queries(0);
        Q->AddTable(Cli->TableAlias(), QStringLiteral("C"));
    }
    virtual tresbancos::TBanco Kind() const { return tresbancos::TBanco::Firebird; }
    void TearDown() override {
        // Closing the window normally saves first, and a refused save keeps it open, as Lifecycle
        // shows. A test may end with a blank alias or a refused filter in the window, so IsClosing
        // is set before Close() takes the panel's setup down.
        if (Editor->ValueEditor() != nullptr) {
            Editor->ValueEditor()->IsClosing = true;
        }
        Close();
        testutil::TScriptedFixture::TearDown();
    }
    TnpqQueryValue* AddValue(const QString& Field, const QString& Alias) {
        // AddValue returns an index, which Values() turns into the object. The position follows
        // the order of the calls, and grid column = position + 1: the first value added is edited
        // in column 1, the second in column 2.
        TnpqQueryValue* V = Q->Values(Q->AddValue(QStringLiteral("C"), FieldAlias(Cli, Field), Alias));
        V->SetPosition(Q->ValueCount() - 1);
        return V;
    }
    // The panel loads the definition and shows the window on column ACol.
    TfrmnpqValueEditor* Show(Integer ACol = 1) {
        // The definition is loaded only if the panel does not hold it yet. Tests that write grid
        // cells before showing the window call SetPowerQuery themselves first, and a second load
        // here would put the definition's contents over those cells.
        if (Editor->PowerQuery() != &Def) {
            Editor->SetPowerQuery(&Def);
        }
        // The column is made current before the window is shown, because the window opens on the
        // grid's current column. W is read again after each call, since the panel makes a new
        // window once the old one was closed.
        Editor->grdValues->SetCol(ACol);
        Editor->grdValues->SetRow(0);
        Editor->SetValueEditorStatus(npqDialogShow);
        W = Editor->ValueEditor();
        EXPECT_NE(W, nullptr);
        return W;
    }
    // Id is a row identity from npqGridRow, not a grid row. IndexUseTable turns it into the row of
    // the current layout, so the same ids serve query and cursor mode.
    QString Cell(Integer Col, Integer Id) const { return Editor->grdValues->Cells(Col, Editor->IndexUseTable(Id)); }
    void SetCell(Integer Col, Integer Id, const QString& Text) {
        Editor->grdValues->SetCells(Col, Editor->IndexUseTable(Id), Text);
    }
    // Every cell of the map's rows of a column, one per line.
    QString Column(Integer Col) const {
        // Gives a snapshot of a column. Tests compare two of them to prove that a save wrote
        // nothing, or that a column moved to the right unchanged.
        QStringList Lines;
        for (Integer Id = 0; Id <= R::Last; ++Id) {
            Lines << Cell(Col, Id);
        }
        return Lines.join(u'\n');
    }
    QString Row(TRow Row) const { return W->RowText(Row); }
    // Saves what the window is editing now: panel column, filter number and value index as
    // LoadValue left them. False means the save was refused, after a message was shown.
    bool Save() { return W->SaveValue(W->fGrid, W->fFilter, W->fValue); }
    // The memo as the user typed it.
    void Type(const QString& Text) {
        // The modified flag is raised by hand, as the text is set from code. A save depends on it:
        // in SaveValueCases a new column with an untouched memo stays as it was, while the same
        // column after Type() is written.
        W->memExpression->SetText(Text);
        W->SetExpressionModified(true);
    }
    TnpqQuery* Q = nullptr;
    // A borrowed pointer. The window is freed after it closes, so W must be fetched again, through
    // Show() or the panel, before it is used once more.
    TfrmnpqValueEditor* W = nullptr;
};

// Reads one grid column from top to bottom. In the editor's grids column 0 holds the captions,
// column 1 the values and column 2 the row markers.
QStringList Captions(const TnStringGrid* Grid, Integer Col) {
    QStringList Out;
    for (Integer R = 0; R < Grid->RowCount(); ++R) {
        Out << Grid->Cells(Col, R);
    }
    return Out;
}

// The values are added as Nome, Codigo, Bruto, but the names list comes back sorted. The grid
// columns keep the order of adding, so a row of the list says nothing about the column number.
TEST_F(ValueEditor, WindowAndTheRowsOfTheQueryLayout) {
    AddValue("NOME", "Nome");
    AddValue("CODIGO", "Codigo");
    AddValue("VALOR", "Bruto");
    ASSERT_NE(Show(), nullptr);
    EXPECT_EQ(W->Caption(), QStringLiteral("Editor de Coluna"));
    EXPECT_EQ(W->ClientWidth(), 237);
    EXPECT_EQ(W->ClientHeight(), 368);
    EXPECT_TRUE(W->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The window sits against the right edge of the screen and is centred from top to bottom.
    EXPECT_EQ(W->Left(), rtl::Screen().Width() - W->Width());
    EXPECT_EQ(W->Top(), (rtl::Screen().Height() - W->Height()) / 2);
    EXPECT_EQ(W->cmbNames->Items()->CommaText(), QStringLiteral("Bruto,Codigo,Nome"));

    EXPECT_EQ(Captions(W->grdValue, 0),
              (QStringList{" Seleção", "   Tipo", " Coluna", "   Apelido", "   Tabela", "   Campo", "   Tipo",
                           " Exibição", "   Legenda", "   Itens Nomes", "   Itens Valores", "   Mostrar", "   Ordenar",
                           "   Formatar", "   Largura", "   Alinhamento"}));
    // Column 2 marks the section headers with -1 and the editable rows with 0. Here the headers
    // are rows 0, 2 and 7. The column is for the code and not for the user, hence its width of -1
    // below.
    EXPECT_EQ(Captions(W->grdValue, 2), (QStringList{"-1", "0", "-1", "0", "0", "0", "0", "-1", "0", "0", "0", "0",
                                                     "0", "0", "0", "0"}));
    EXPECT_EQ(W->grdValue->ColWidths(2), -1);
    EXPECT_EQ(W->tabMain->ActivePage(), W->tsValue);
    EXPECT_EQ(W->tsValue->Caption(), QStringLiteral("&Coluna"));
    EXPECT_EQ(W->tsExpression->Caption(), QStringLiteral("&Expressão"));

    // The layout stays what it was at creation.
    Def.SetUseTable(nrwCursor);
    W->LoadValue(1, 0, 0);
    EXPECT_EQ(W->grdValue->RowCount(), 16);
}

// The mode is set before Show, because the set of rows is fixed when the window is created. Rows
// that this layout lacks, such as the width, have the row number -1, so code that uses ValueRow
// must allow for that.
TEST_F(ValueEditor, CursorLayoutHasFiveRows) {
    Def.SetUseTable(nrwCursor);
    ASSERT_NE(Show(), nullptr);
    EXPECT_TRUE(W->CursorLayout());
    EXPECT_EQ(Captions(W->grdValue, 0), (QStringList{" Coluna", "   Apelido", "   Tabela", "   Campo", "   Tipo"}));
    EXPECT_EQ(Captions(W->grdValue, 2), (QStringList{"-1", "0", "0", "0", "0"}));
    EXPECT_EQ(W->ValueRow(TRow::vrWidth), -1);
    // New column.
    W->LoadValue(3, 0, -1);
    EXPECT_EQ(Captions(W->grdValue, 1), (QStringList{"", "Personalizado", "", "{Expressão}", "String"}));
}

// A panel column without a value behind it loads as a new expression column: alias
// "Personalizado", field "{Expressão}", type String, width 25. Row 0 is a header without a value,
// so mid(1) leaves it out of the comparison.
TEST_F(ValueEditor, NewColumnDefaults) {
    AddValue("NOME", "Nome");
    ASSERT_NE(Show(), nullptr);
    const QStringList Defaults{"Seleção", "", "Personalizado", "", "{Expressão}", "String", "", "", "", "",
                               "Mostrar", "Sem ordem", "", "25", "Esquerda"};
    // A column without a value; also any column while the names list is empty.
    Editor->grdValues->SetCol(4);
    // Moving the panel's current column is enough to make the open window load it. fGrid is the
    // panel column being edited and fValue the value behind it, with -1 for none.
    EXPECT_EQ(W->fValue, -1);
    EXPECT_EQ(W->fGrid, 4);
    EXPECT_EQ(Captions(W->grdValue, 1).mid(1), Defaults);
    EXPECT_EQ(W->cmbNames->ItemIndex(), -1);
    EXPECT_TRUE(W->memExpression->Text().isEmpty());

    // Value 0 does exist, but with an empty names list the load ignores it and fills in the
    // defaults of a new column.
    W->cmbNames->Items()->Clear();
    W->LoadValue(1, 0, 0);
    EXPECT_EQ(W->fValue, -1);
    EXPECT_EQ(Captions(W->grdValue, 1).mid(1), Defaults);
}

// The panel's grid stores ordinals, and the editor shows the captions that belong to them. Type 7
// becomes "Currency", show 2 "Soma", sort 2 "Descendente" and align 1 "Direita", and each list is
// placed on the same index. Item lists are stored one per line and shown on one line with ";"
// between them.
TEST_F(ValueEditor, LoadingTurnsOrdinalsIntoCaptions) {
    AddValue("NOME", "Nome");
    AddValue("VALOR", "Valor");
    Editor->SetPowerQuery(&Def);
    SetCell(2, R::Caption, QStringLiteral("Valor bruto"));
    SetCell(2, R::ShowOrd, QStringLiteral("2"));
    SetCell(2, R::SortOrd, QStringLiteral("2"));
    SetCell(2, R::AlignOrd, QStringLiteral("1"));
    SetCell(2, R::Type, QStringLiteral("7"));
    SetCell(2, R::Width, QStringLiteral("40"));
    SetCell(2, R::Mask, QStringLiteral("#,##0.00"));
    SetCell(2, R::CtrlNames, QStringLiteral("Um\r\nDois"));
    SetCell(2, R::CtrlValues, QStringLiteral("1\r\n2"));
    // The selection type belongs to the query and not to the column, so it is set on Q while
    // everything else in this test goes into cells.
    Q->SetSelectType(npqsSelectDistinct);
    ASSERT_NE(Show(2), nullptr);
    EXPECT_EQ(W->fGrid, 2);
    EXPECT_EQ(Row(TRow::vrSelectType), QStringLiteral("Seleção Distinta"));
    EXPECT_EQ(Row(TRow::vrAlias), QStringLiteral("Valor"));
    EXPECT_EQ(Row(TRow::vrTable), QStringLiteral("C"));
    EXPECT_EQ(Row(TRow::vrField), FieldAlias(Cli, "VALOR"));
    EXPECT_EQ(Row(TRow::vrType), QStringLiteral("Currency"));
    EXPECT_EQ(Row(TRow::vrCaption), QStringLiteral("Valor bruto"));
    EXPECT_EQ(Row(TRow::vrItemNames), QStringLiteral("Um;Dois"));
    EXPECT_EQ(Row(TRow::vrItemValues), QStringLiteral("1;2"));
    EXPECT_EQ(Row(TRow::vrShow), QStringLiteral("Soma"));
    EXPECT_EQ(Row(TRow::vrSort), QStringLiteral("Descendente"));
    EXPECT_EQ(Row(TRow::vrMask), QStringLiteral("#,##0.00"));
    EXPECT_EQ(Row(TRow::vrWidth), QStringLiteral("40"));
    EXPECT_EQ(Row(TRow::vrAlign), QStringLiteral("Direita"));
    EXPECT_EQ(W->cmbNames->Items()->Strings(W->cmbNames->ItemIndex()), QStringLiteral("Valor"));
    EXPECT_EQ(W->cmbDistinct->ItemIndex(), 1);
    EXPECT_EQ(W->cmbTypes->ItemIndex(), 7);
    EXPECT_EQ(W->cmbShow->ItemIndex(), 2);
    EXPECT_EQ(W->cmbSort->ItemIndex(), 2);
    EXPECT_EQ(W->cmbAlign->ItemIndex(), 1);
    EXPECT_EQ(W->spnWidth->Value(), 40);
    EXPECT_TRUE(W->memExpression->Text().isEmpty());  // a field column
    EXPECT_FALSE(W->IsChanged);
}

// An ordinal no list item stands for loads as its number and is written back as stored when the
// row was not changed; choosing an item replaces it.
TEST_F(ValueEditor, OrdinalsWithoutAnItemSurviveASave) {
    AddValue("NOME", "Nome");
    Editor->SetPowerQuery(&Def);
    // One ordinal lies past the end of the lists and one below their start. In both cases the row
    // shows the number itself and the list has no item selected.
    for (const QString& Stored : {QStringLiteral("38"), QStringLiteral("-1")}) {
        SCOPED_TRACE(Stored.toStdString());
        SetCell(1, R::Type, Stored);
        SetCell(1, R::ShowOrd, QStringLiteral("99"));
        SetCell(1, R::Show, QStringLiteral("Mostrar"));
        SetCell(1, R::AlignOrd, Stored);
        // A width that is no number. The row keeps the text, the spin box falls back to 0, and the
        // save writes the row's text, so opening a column and saving it loses nothing.
        SetCell(1, R::Width, QStringLiteral("largo"));
        Editor->SetValueEditorStatus(npqDialogShow);
        W = Editor->ValueEditor();
        // On the second pass the window is already open on column 1. The explicit load makes it
        // read the cells written just above.
        W->LoadValue(1, 0, 0);
        EXPECT_EQ(Row(TRow::vrType), Stored);
        EXPECT_EQ(Row(TRow::vrShow), QStringLiteral("99"));
        EXPECT_EQ(Row(TRow::vrWidth), QStringLiteral("largo"));
        EXPECT_EQ(W->spnWidth->Text(), QStringLiteral("0"));  // its minimum
        EXPECT_EQ(W->cmbTypes->ItemIndex(), -1);
        ASSERT_TRUE(Save());
        EXPECT_EQ(Cell(1, R::Type), Stored);
        EXPECT_EQ(Cell(1, R::ShowOrd), QStringLiteral("99"));
        EXPECT_EQ(Cell(1, R::Show), QStringLiteral("Mostrar"));
        EXPECT_EQ(Cell(1, R::AlignOrd), Stored);
        EXPECT_EQ(Cell(1, R::Width), QStringLiteral("largo"));
    }
    // Once the row holds a caption from the list, the save stores that item's ordinal, here 3, in
    // place of the old number.
    W->SetRowText(TRow::vrType, QStringLiteral("Integer"));
    ASSERT_TRUE(Save());
    EXPECT_EQ(Cell(1, R::Type), QStringLiteral("3"));
}

// SaveValue on the grid's cells: each case sets the window up, saves and looks at the grid.
TEST_F(ValueEditor, SaveValueCases) {
    AddValue("NOME", "Nome");
    AddValue("VALOR", "Valor");
    // Edit changes the open window and scripts any message it expects, then the loop saves, and
    // Check reads the grid. Col 5 has no value behind it, so those cases begin from the defaults
    // of a new column.
    struct TCase {
        const char* Name;
        Integer Col;
        std::function<void()> Edit;
        bool Saved;
        std::function<void()> Check;
    };
    // The functions below capture this by reference, so each Check compares with the snapshot the
    // loop took for its own case.
    QString Before;
    const std::vector<TCase> Cases{
        {"blank alias", 1,
         [&] {
             // Spaces alone count as blank. The save is refused and the whole column must equal
             // its snapshot.
             W->SetRowText(TRow::vrAlias, QStringLiteral("  "));
             testutil::ExpectMessage(Script, sBlankAlias, QStringLiteral("button0"));
         },
         false, [&] { EXPECT_EQ(Column(1), Before); }},
        {"items", 1,
         [&] {
             // The numbers of names and values need not match: two names and three values are
             // stored as typed, split at ";" into lines.
             W->SetRowText(TRow::vrItemNames, QStringLiteral("A;B"));
             W->SetRowText(TRow::vrItemValues, QStringLiteral("1;2;3"));
         },
         true,
         [&] {
             EXPECT_EQ(Cell(1, R::CtrlNames), QStringLiteral("A\r\nB"));
             EXPECT_EQ(Cell(1, R::CtrlValues), QStringLiteral("1\r\n2\r\n3"));
             EXPECT_EQ(Row(TRow::vrItemNames), QStringLiteral("A;B"));  // reloaded
         }},
        {"sort none and ascending", 2,
         [&] {
             // Writes a text into the cell after the window has loaded, so the check can see it
             // removed: "Sem ordem" is stored as an empty text with ordinal 0, not as its caption.
             SetCell(2, R::Sort, QStringLiteral("Ascendente"));
             W->SetRowText(TRow::vrSort, QStringLiteral("Sem ordem"));
             W->SetRowText(TRow::vrShow, QStringLiteral("Máx (Oculto)"));
             W->SetRowText(TRow::vrAlign, QStringLiteral("Centro"));
         },
         true,
         [&] {
             EXPECT_EQ(Cell(2, R::Sort), QString());
             EXPECT_EQ(Cell(2, R::SortOrd), QStringLiteral("0"));
             EXPECT_EQ(Cell(2, R::Show), QStringLiteral("Máx (Oculto)"));
             EXPECT_EQ(Cell(2, R::ShowOrd), QStringLiteral("12"));
             EXPECT_EQ(Cell(2, R::AlignOrd), QStringLiteral("2"));
         }},
        {"new column, memo untouched", 5,
         [&] {
             // Without an expression the new column is not created, although its alias was edited
             // and the save reports success. The selection type is still applied, because it goes
             // to the query itself.
             W->SetRowText(TRow::vrAlias, QStringLiteral("Outro"));
             W->SetRowText(TRow::vrSelectType, QStringLiteral("Sub-Seleção"));
         },
         true,
         [&] {
             EXPECT_EQ(Column(5), Before);
             EXPECT_EQ(Q->SelectType(), npqsSubQuery);
         }},
        {"new column with an expression", 5, [&] { Type(QStringLiteral("VALOR * 2")); }, true,
         [&] {
             // An index of -2 marks an expression column. Its text is in the field cell, its table
             // cell is empty, and whatever the user left alone takes the defaults, such as width
             // 25.
             EXPECT_EQ(Cell(5, R::Index), QStringLiteral("-2"));
             EXPECT_EQ(Cell(5, R::Alias), QStringLiteral("Personalizado"));
             EXPECT_EQ(Cell(5, R::Table), QString());
             EXPECT_EQ(Cell(5, R::Field), QStringLiteral("VALOR * 2"));
             EXPECT_EQ(Cell(5, R::Width), QStringLiteral("25"));
             EXPECT_EQ(Cell(5, R::ShowOrd), QStringLiteral("0"));
         }},
        {"field column turned into an expression", 2, [&] { Type(QStringLiteral("C.VALOR + 1")); }, true,
         [&] {
             // Applying a memo to a field column does not overwrite the column. The expression is
             // inserted at column 2 under the default alias, and the field column moves to 3 with
             // its cells intact.
             EXPECT_EQ(Cell(2, R::Index), QStringLiteral("-2"));
             EXPECT_EQ(Cell(2, R::Alias), QStringLiteral("Personalizado"));
             EXPECT_EQ(Cell(2, R::Table), QString());
             EXPECT_EQ(Cell(2, R::Field), QStringLiteral("C.VALOR + 1"));
             EXPECT_EQ(Column(3), Before);  // the old column, one to the right
         }},
        {"expression column renamed keeps its place", 2,
         [&] {
             // The alias is set after the memo is typed and must win over the default name that
             // the case above ends up with. The column still goes in at 2.
             Type(QStringLiteral("C.VALOR + 1"));
             W->SetRowText(TRow::vrAlias, QStringLiteral("Mais1"));
         },
         true,
         [&] {
             EXPECT_EQ(Cell(2, R::Alias), QStringLiteral("Mais1"));
             EXPECT_EQ(Cell(2, R::Index), QStringLiteral("-2"));
             EXPECT_EQ(Column(3), Before);
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A save changes the panel's grid but not the query's columns, so LoadQuery drops what the
        // last case wrote. The selection type is the exception, since it reaches the query
        // directly, and has to be reset on its own.
        Q->SetSelectType(npqsSelect);
        Editor->LoadQuery();
        ASSERT_NE(Show(C.Col), nullptr);
        // Taken after the window has loaded and before Edit, so a difference found later comes
        // from the edit and its save.
        Before = Column(C.Col);
        C.Edit();
        EXPECT_EQ(Save(), C.Saved);
        C.Check();
        // Closes without going through the save that an ordinary close starts. The window is freed
        // by a posted event, so the events are delivered here and the next case gets a new window.
        W->IsClosing = true;
        Editor->SetValueEditorStatus(npqDialogClose);
        QApplication::sendPostedEvents();
    }
}

// In cursor mode the columns come from the model's filter instead of a query. AddValue returns the
// value's index through its last argument, and the header set here is what the alias row shows.
TEST_F(ValueEditor, CursorModeSaves) {
    const QString Nome = FieldAlias(Cli, "NOME");
    Integer Index = -1;
    Model.Filter()->AddValue(0, Cli->TableAlias(), Nome, Index)->SetHeader(QStringLiteral("Nome"));
    Def.SetUseTable(nrwCursor);
    ASSERT_NE(Show(1), nullptr);
    ASSERT_EQ(Row(TRow::vrAlias), QStringLiteral("Nome"));

    // A blank alias is no error here: nothing is written.
    const QString Before = Column(1);
    W->SetRowText(TRow::vrAlias, QString());
    EXPECT_TRUE(Save());
    EXPECT_EQ(Column(1), Before);

    // Loads the stored column again, because the blank alias typed above is still in the window.
    W->LoadValue(1, 0, Index);
    W->SetRowText(TRow::vrType, QStringLiteral("Integer"));
    EXPECT_TRUE(Save());
    // In this mode the width cell tells the two kinds of column apart: the save writes 0 for a
    // plain field and, further down, 1 for an applied expression.
    EXPECT_EQ(Cell(1, R::Width), QStringLiteral("0"));
    EXPECT_EQ(Cell(1, R::Type), QStringLiteral("3"));
    EXPECT_EQ(Cell(1, R::Caption), QString());

    // The memo applied keeps the table row.
    W->LoadValue(1, 0, Index);
    // Unlike in query mode, the expression replaces the field in the same column and no second
    // column is inserted. The table has to stay, because the expression belongs to one table.
    Type(QStringLiteral("UPPER(NOME)"));
    EXPECT_TRUE(Save());
    EXPECT_EQ(Cell(1, R::Width), QStringLiteral("1"));
    EXPECT_EQ(Cell(1, R::Table), Cli->TableAlias());
    EXPECT_EQ(Cell(1, R::Field), QStringLiteral("UPPER(NOME)"));
    // Loaded again, the column shows its expression.
    W->LoadValue(1, 0, Index);
    // The expression is filled in by the load, so it does not count as modified.
    EXPECT_EQ(W->memExpression->Text(), QStringLiteral("UPPER(NOME)"));
    EXPECT_FALSE(W->ExpressionModified());
}

TEST_F(ValueEditor, ChoosingANameSavesFirst) {
    AddValue("NOME", "Nome");
    AddValue("CODIGO", "Codigo");
    AddValue("VALOR", "Valor");
    ASSERT_NE(Show(1), nullptr);
    // Success: the panel moves to the column whose alias matches, ignoring case.
    SetCell(3, R::Alias, QStringLiteral("VALOR"));
    // The alias was changed in the panel's grid behind the window's back, so the names list has to
    // be refreshed before "VALOR" can be found in it.
    Editor->LoadValueEditorNames();
    W->SetRowText(TRow::vrCaption, QStringLiteral("Nome do cliente"));
    W->cmbNames->SetItemIndex(W->cmbNames->Items()->IndexOf(QStringLiteral("VALOR")));
    // The list index is set from code and the handler is called directly. It saves the column
    // being edited, and the panel moves just when that save succeeds.
    W->cmbNamesClick(W->cmbNames);
    EXPECT_EQ(Cell(1, R::Caption), QStringLiteral("Nome do cliente"));
    EXPECT_EQ(Editor->grdValues->Col(), 3);
    EXPECT_EQ(W->fGrid, 3);
    EXPECT_EQ(Row(TRow::vrAlias), QStringLiteral("VALOR"));

    // Failure: the box shows the edited column's alias again.
    W->SetRowText(TRow::vrAlias, QString());
    testutil::ExpectMessage(Script, sBlankAlias, QStringLiteral("button0"));
    W->cmbNames->SetItemIndex(W->cmbNames->Items()->IndexOf(QStringLiteral("Codigo")));
    W->cmbNamesClick(W->cmbNames);
    EXPECT_EQ(W->cmbNames->Items()->Strings(W->cmbNames->ItemIndex()), QStringLiteral("VALOR"));
    EXPECT_EQ(Editor->grdValues->Col(), 3);
}

TEST_F(ValueEditor, CellEditors) {
    AddValue("NOME", "Nome");
    ASSERT_NE(Show(1), nullptr);
    TnStringGrid* G = W->grdValue;
    bool Can = true;
    // The caption column can never become the current one.
    W->grdValueSelectCell(G, 0, 3, Can);
    EXPECT_FALSE(Can);

    // Moves the grid to the row's value cell, which is what brings up the cell editor. The check
    // makes sure that the grid accepted the row.
    const auto Select = [&](TRow Row) {
        G->SetCol(1);
        G->SetRow(W->ValueRow(Row));
        EXPECT_EQ(G->Row(), W->ValueRow(Row));
    };
    // Lists the names of all visible cell editors. A single expected name therefore also proves
    // that the editor of the row before was hidden, and an empty text stands for a row with no
    // control of its own.
    const auto Shown = [&] {
        QStringList Out;
        for (TControl* C : std::initializer_list<TControl*>{W->cmbDistinct, W->cmbTypes, W->cmbSort, W->cmbShow,
                                                            W->cmbAlign, W->spnWidth, W->cmdUnions}) {
            if (C->Visible()) {
                Out << C->Name();
            }
        }
        return Out.join(u',');
    };
    struct TListRow {
        TRow Row;
        const char* Editor;
    };
    // Changes the cell without touching the list. The loop then finds the list on "Date", so
    // selecting a row must place its list according to the cell.
    W->SetRowText(TRow::vrType, QStringLiteral("Date"));
    for (const TListRow& L : {TListRow{TRow::vrSelectType, "cmbDistinct"}, TListRow{TRow::vrType, "cmbTypes"},
                              TListRow{TRow::vrShow, "cmbShow"}, TListRow{TRow::vrSort, "cmbSort"},
                              TListRow{TRow::vrAlign, "cmbAlign"}}) {
        SCOPED_TRACE(L.Editor);
        Select(L.Row);
        EXPECT_EQ(Shown(), QString::fromLatin1(L.Editor));
        auto* List = dynamic_cast<TComboBox*>(W->FindComponent(QString::fromLatin1(L.Editor)));
        ASSERT_NE(List, nullptr);
        ASSERT_GE(List->ItemIndex(), 0);
        EXPECT_EQ(List->Items()->Strings(List->ItemIndex()), Row(L.Row));
        // Typing in place is switched off while a list covers the cell; otherwise two editors
        // would compete for it.
        EXPECT_FALSE(G->Options().Contains(goEditing));
    }
    // Choosing an item writes its caption and marks the window changed.
    Select(TRow::vrShow);
    W->IsChanged = false;
    // Setting the index from code is followed by an explicit OnChange, which copies the caption
    // into the cell. Item 3 is "Contar".
    W->cmbShow->SetItemIndex(3);
    W->cmbShow->OnChange(W->cmbShow);
    EXPECT_EQ(Row(TRow::vrShow), QStringLiteral("Contar"));
    EXPECT_TRUE(W->IsChanged);

    // Width: a blank cell is first "1"; spinning writes the number.
    W->SetRowText(TRow::vrWidth, QString());
    Select(TRow::vrWidth);
    EXPECT_EQ(Shown(), QStringLiteral("spnWidth"));
    EXPECT_EQ(Row(TRow::vrWidth), QStringLiteral("1"));
    W->IsChanged = false;
    W->spnWidth->UpClick(nullptr);
    EXPECT_EQ(Row(TRow::vrWidth), QStringLiteral("2"));
    EXPECT_TRUE(W->IsChanged);

    // A text typed in place counts for a save while its editor is still open: a blank alias.
    Select(TRow::vrAlias);
    // Opens the editor inside the cell and changes its text without committing it. Save has to
    // take in this pending text first; had it read the cell alone, it would have found "Nome" and
    // passed.
    G->TableView()->edit(G->TableView()->currentIndex());
    auto* Typing = qobject_cast<QLineEdit*>(G->InplaceEditor());
    ASSERT_NE(Typing, nullptr);
    Typing->setText(QString());
    testutil::ExpectMessage(Script, sBlankAlias, QStringLiteral("button0"));
    EXPECT_FALSE(Save());
    EXPECT_EQ(Cell(1, R::Alias), QStringLiteral("Nome"));
    W->SetRowText(TRow::vrAlias, QStringLiteral("Nome"));

    // Text rows edit in place; headers take nothing.
    for (TRow Text : {TRow::vrAlias, TRow::vrCaption, TRow::vrItemNames, TRow::vrItemValues, TRow::vrMask}) {
        Select(Text);
        EXPECT_EQ(Shown(), QString());
        EXPECT_TRUE(G->Options().Contains(goEditing));
    }
    // Table and field are shown but cannot be typed, as they follow from the column itself. The
    // headers have no value. Moving to any of them must also switch off the in-place editing left
    // on by the text rows.
    for (TRow Fixed : {TRow::vrTable, TRow::vrField, TRow::vrColumnHeader, TRow::vrDisplayHeader}) {
        Select(Fixed);
        EXPECT_EQ(Shown(), QString());
        EXPECT_FALSE(G->Options().Contains(goEditing));
    }

    // "Seleção": the unions button, which runs the unions routine.
    Select(TRow::vrSelection);
    EXPECT_EQ(Shown(), QStringLiteral("cmdUnions"));
    // Static, so that the function below, which captures nothing, can still reach it.
    static TfrmnpqValueEditor* Called = nullptr;
    // The routine is a global shared with the other tests. It is kept here and put back right
    // after the click.
    const npqFrmValueEditor::TUnionsRoutine Installed = npqFrmValueEditor::UnionsRoutine;
    npqFrmValueEditor::UnionsRoutine = [](TfrmnpqValueEditor& E) { Called = &E; };
    W->cmdUnions->Click();
    npqFrmValueEditor::UnionsRoutine = Installed;
    EXPECT_EQ(Called, W);

    // The rows fit the grid: a list far down shows where its cell is.
    Select(TRow::vrAlign);
    ASSERT_EQ(Shown(), QStringLiteral("cmbAlign"));
    // CellRect is relative to the grid while the list is placed in the grid's parent, so the
    // grid's own Top has to be added.
    EXPECT_EQ(W->cmbAlign->Top(), G->Top() + G->CellRect(1, W->ValueRow(TRow::vrAlign)).Top);
    // Scrolling and resizing hide the editors.
    G->SetHeight(60);
    QScrollBar* Bar = G->TableView()->verticalScrollBar();
    Bar->setValue(0);
    Select(TRow::vrAlias);
    Select(TRow::vrSelectType);
    ASSERT_EQ(Shown(), QStringLiteral("cmbDistinct"));
    ASSERT_GT(Bar->maximum(), 0);
    Bar->setValue(Bar->maximum());
    EXPECT_EQ(Shown(), QString());
    W->FormResize(W);
    // Brings an editor up again, so that the resize two lines down has something to hide.
    Select(TRow::vrSort);
    ASSERT_EQ(Shown(), QStringLiteral("cmbSort"));
    W->SetClientHeight(400);
    EXPECT_EQ(Shown(), QString());
}

TEST_F(ValueEditor, TheInstalledUnionsButtonShowsTheDefinitionsUnionsDialog) {
    npqQueryEditor::InstallQueryEditorDialogs();
    AddValue(QStringLiteral("NOME"), QStringLiteral("Nome"));
    Def.AddQuery(QStringLiteral("Q2"));
    Show();
    // Filled while the dialog is open and checked afterwards, because the dialog is gone once the
    // click returns. Q2 must be among the available names.
    QString Caption, Available;
    Script.ExpectModal(QStringLiteral("Configurar Uniões")).Do([&](TModalWindow& M) {
        TLiveWindow Live(M);
        auto& D = testutil::FormOf<TUnionsCfgDlg>(M);
        Caption = D.Caption();
        for (Integer I = 0; I < D.SrcList->Items()->Count(); ++I) {
            Available += D.SrcList->Items()->Strings(I) + u' ';
        }
        Live.Click(QStringLiteral("CancelBtn"));
    });
    W->cmdUnions->Click();
    EXPECT_TRUE(Caption.startsWith(QStringLiteral("Configurar Uniões ("))) << Caption.toStdString();
    EXPECT_TRUE(Available.contains(QStringLiteral("Q2"))) << Available.toStdString();
}

TEST_F(ValueEditor, KeysMarkTheWindowChangedButNotWhileLoading) {
    AddValue("NOME", "Nome");
    ASSERT_NE(Show(1), nullptr);
    // Both the grid and the memo must report keys. The same key is sent twice to each, first with
    // IsLoading set, so the flag alone decides whether the window counts as changed.
    for (QWidget* Target : {static_cast<QWidget*>(W->grdValue->TableView()),
                            static_cast<QWidget*>(W->memExpression->PlainTextEdit())}) {
        W->IsChanged = false;
        W->IsLoading = true;
        Key(Target, Qt::Key_Down);
        EXPECT_FALSE(W->IsChanged);
        W->IsLoading = false;
        Key(Target, Qt::Key_Down);
        EXPECT_TRUE(W->IsChanged);
    }
    // A load clears nothing but marks nothing either; a save hands the change to the panel.
    Editor->SetIsChanged(false);
    // A successful save clears the window's flag and raises the panel's, so the change is not
    // forgotten when the window closes.
    ASSERT_TRUE(Save());
    EXPECT_FALSE(W->IsChanged);
    EXPECT_TRUE(Editor->IsChanged());
}

// Follows one window through deactivation, a refused save, a refused close and the real close,
// then opens a second one. The blank alias stays in the window through all the refusals, and each
// of them expects its own message.
TEST_F(ValueEditor, Lifecycle) {
    AddValue("NOME", "Nome");
    ASSERT_NE(Show(1), nullptr);
    // Deactivating saves; a failed save keeps the window.
    W->SetRowText(TRow::vrCaption, QStringLiteral("Cliente"));
    W->OnDeactivate(W);
    EXPECT_EQ(Cell(1, R::Caption), QStringLiteral("Cliente"));
    W->SetRowText(TRow::vrAlias, QString());
    testutil::ExpectMessage(Script, sBlankAlias, QStringLiteral("button0"));
    W->OnDeactivate(W);
    EXPECT_TRUE(W->Visible());
    // The message takes the activation away: that deactivation saves nothing more.
    Script.ExpectModal().Do([this](TModalWindow& Message) {
        W->OnDeactivate(W);
        TLiveWindow(Message).Click(QStringLiteral("button0"));
    });
    EXPECT_FALSE(Save());

    // Closing saves first and stays open when the save fails.
    testutil::ExpectMessage(Script, sBlankAlias, QStringLiteral("button0"));
    // The refused close must leave the panel's view unchanged too: it still holds this window and
    // still reports it as shown.
    W->Close();
    EXPECT_TRUE(W->Visible());
    EXPECT_EQ(Editor->ValueEditor(), W);
    EXPECT_EQ(Editor->ValueEditorStatus(), npqDialogShow);

    // "Oculto" closes: the panel hears of it once and the window is freed.
    W->SetRowText(TRow::vrAlias, QStringLiteral("Nome"));
    // QPointer turns null when the widget is destroyed. The panel lets go of the window at once,
    // but the widget goes with the posted events, so they are delivered before the check.
    QPointer<QWidget> Window = W->Widget();
    W->mnuHide->Click();
    EXPECT_EQ(Editor->ValueEditor(), nullptr);
    EXPECT_EQ(Editor->ValueEditorStatus(), npqDialogClose);
    QApplication::sendPostedEvents();
    EXPECT_TRUE(Window.isNull());

    // "&Sempre visível" is hidden and toggles stay-on-top.
    ASSERT_NE(Show(1), nullptr);
    EXPECT_FALSE(W->mnuStayOnTop->Visible());
    EXPECT_EQ(W->mnuStayOnTop->Caption(), QStringLiteral("&Sempre visível"));
    // Qt hides a window when its flags change, so the toggle has to show it again. That is why
    // Visible is checked at the end.
    W->mnuStayOnTop->Click();
    EXPECT_FALSE(W->StayOnTop());
    EXPECT_FALSE(W->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    W->mnuStayOnTop->Click();
    EXPECT_TRUE(W->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(W->Visible());
}

TEST_F(ValueEditor, HelpTopicsAndTheMenuPerPage) {
    AddValue("NOME", "Nome");
    ASSERT_NE(Show(1), nullptr);
    // The values' items work on the filter page only.
    EXPECT_FALSE(W->mnuClearValues->Enabled());
    // The page is set and the change handler called, as a click on the tab would do. The clear and
    // restore items follow the active page: off at first, on for the filter page, off again after
    // leaving it.
    W->tabMain->SetActivePage(W->tsFilter);
    W->tabMainChange(W->tabMain);
    EXPECT_TRUE(W->mnuClearValues->Enabled());
    EXPECT_TRUE(W->mnuRestoreValues->Enabled());
    W->tabMain->SetActivePage(W->tsValue);
    W->tabMainChange(W->tabMain);
    EXPECT_FALSE(W->mnuRestoreValues->Enabled());

    testutil::THelpRecorder Help;
    // FormKeyDown takes the key by reference, so a variable is needed. Setting it to 0 marks the
    // key as handled.
    Word F1 = VK_F1;
    W->FormKeyDown(W, F1, TShiftState{});
    EXPECT_EQ(F1, 0);
    W->tabMain->SetActivePage(W->tsExpression);
    W->mnuHelp->Click();
    W->tabMain->SetActivePage(W->tsFilter);
    W->mnuHelp->Click();
    // F1 and the menu item share one route that looks at the active page: 1020 for the column
    // page, 1019 for the expression page and 9 for the filter page, in the order opened.
    ASSERT_EQ(Help.Opened.size(), 3);
    EXPECT_TRUE(Help.Opened[0].endsWith(QStringLiteral("?contexto=1020"))) << Help.Opened[0].toStdString();
    EXPECT_TRUE(Help.Opened[1].endsWith(QStringLiteral("?contexto=1019"))) << Help.Opened[1].toStdString();
    EXPECT_TRUE(Help.Opened[2].endsWith(QStringLiteral("?contexto=9"))) << Help.Opened[2].toStdString();
}

TEST_F(ValueEditor, FunctionCatalogueOperatorsAndTabs) {
    ASSERT_NE(Show(1), nullptr);
    // Empties the list first, to prove that activating the window fills it again.
    W->lstFunctions->Items()->Clear();
    W->OnActivate(W);
    TStrings* F = W->lstFunctions->Items();
    // The 68 rows count the separator lines too, such as row 21. IndexOf compares whole texts, so
    // the spaces inside an entry matter.
    ASSERT_EQ(F->Count(), 68);
    EXPECT_EQ(F->Strings(0), QStringLiteral("COUNT( Field )"));
    EXPECT_EQ(F->Strings(21), QStringLiteral("-----------------------------"));
    EXPECT_EQ(F->IndexOf(QStringLiteral("DIV ( INTEIRO , INTEIRO  )")), 36);
    EXPECT_EQ(F->IndexOf(QStringLiteral("GETEXACTDATAHORA")), 42);
    EXPECT_EQ(F->Strings(67), QStringLiteral("TRUNCATE ( INTEIRO )"));
    EXPECT_EQ(F->Count(), npqFrmValueEditor::FunctionRows().size());
    // The opening bracket carries a trailing space and is therefore quoted in the comma text.
    // There are seven entries, and index 6 is "||", which the memo test inserts.
    EXPECT_EQ(W->lstOperators->Items()->CommaText(), QStringLiteral("+,-,*,/,\"( \",),||"));

    EXPECT_EQ(W->tabExpression->Tabs()->CommaText(), QStringLiteral("&Tabelas,&Funções,&Operadores"));
    const auto Lists = [&] {
        // One digit each for the tables tree, the functions and the operators. A single 1 shows
        // that changing the tab also hid the list of the tab before.
        return QString::number(W->outTables->Visible()) + QString::number(W->lstFunctions->Visible()) +
               QString::number(W->lstOperators->Visible());
    };
    EXPECT_EQ(Lists(), QStringLiteral("100"));
    W->tabExpression->SetTabIndex(1);
    EXPECT_EQ(Lists(), QStringLiteral("010"));
    W->tabExpression->SetTabIndex(2);
    EXPECT_EQ(Lists(), QStringLiteral("001"));
}

// Inserted text is set apart with spaces where they are missing. Into an empty memo it goes as it
// is. After "A" it gets one on both sides, even at the end: 1 + 1 + 12 + 1 = 15. Between existing
// spaces none is added, so replacing B by "+" gives "A + C" with the caret at 3. At the start just
// the trailing one is added, which puts the caret at 2.
TEST_F(ValueEditor, InsertingIntoTheMemo) {
    ASSERT_NE(Show(1), nullptr);
    QPlainTextEdit* Edit = W->memExpression->PlainTextEdit();
    struct TCase {
        const char* Memo;
        int Start;
        int End;
        const char* Text;
        const char* Result;
        int Caret;
    };
    for (const TCase& C : {TCase{"", 0, 0, "SUM( Field )", "SUM( Field )", 12},
                           TCase{"A", 1, 1, "SUM( Field )", "A SUM( Field ) ", 15},
                           TCase{"A B C", 2, 3, "+", "A + C", 3},
                           TCase{"B", 0, 0, "(", "( B", 2}}) {
        SCOPED_TRACE(C.Memo);
        W->memExpression->SetText(QString::fromUtf8(C.Memo));
        W->SetExpressionModified(false);
        QTextCursor Cursor = Edit->textCursor();
        Cursor.setPosition(C.Start);
        // KeepAnchor makes a selection from Start to End. When both are equal it is a plain caret,
        // so the same code covers inserting and replacing.
        Cursor.setPosition(C.End, QTextCursor::KeepAnchor);
        Edit->setTextCursor(Cursor);
        W->InsertExpressionText(QString::fromUtf8(C.Text));
        EXPECT_EQ(W->memExpression->Text(), QString::fromUtf8(C.Result));
        EXPECT_EQ(Edit->textCursor().position(), C.Caret);
        EXPECT_TRUE(W->ExpressionModified());
    }
    // A double click on a list row inserts it unchanged and marks the window changed.
    W->memExpression->SetText(QString());
    W->IsChanged = false;
    W->lstOperators->SetItemIndex(6);
    // Row 6 is "||". The memo was emptied first, so no space is added around it.
    W->lstOperators->OnDblClick(W->lstOperators);
    EXPECT_EQ(W->memExpression->Text(), QStringLiteral("||"));
    EXPECT_TRUE(W->IsChanged);
}

TEST_F(ValueEditor, LongAndMultiLineExpressionsAreStoredWhole) {
    AddValue("NOME", "Nome");
    ASSERT_NE(Show(5), nullptr);
    const QString Long = QStringLiteral("C.VALOR + ").repeated(10000);  // 100,000 characters
    Type(Long);
    ASSERT_TRUE(Save());
    EXPECT_EQ(Cell(5, R::Field), Long);
    // -2 is the index of an expression column, as the save above stored it.
    W->LoadValue(5, 0, -2);
    EXPECT_EQ(W->memExpression->Text(), Long);

    // The line break must come back from the cell as CR LF, since the comparison covers the whole
    // text.
    const QString Lines = QStringLiteral("CASE WHEN C.VALOR > 0\r\nTHEN 1 END");
    ASSERT_NE(Show(6), nullptr);
    Type(Lines);
    W->SetRowText(TRow::vrAlias, QStringLiteral("Dois"));
    ASSERT_TRUE(Save());
    EXPECT_EQ(Cell(6, R::Field), Lines);
}

// A column typed as an expression goes through the panel's save into the SELECT and runs.
TEST_F(ValueEditor, ExpressionColumnRunsOnTheServer) {
    AddValue("NOME", "Nome");
    // With one value in the query, column 2 is free and loads as a new column, which the check on
    // fValue confirms before anything is typed.
    ASSERT_NE(Show(2), nullptr);
    ASSERT_EQ(W->fValue, -1);
    W->tabMain->SetActivePage(W->tsExpression);
    Type(QStringLiteral("VALOR * 2"));
    W->SetRowText(TRow::vrAlias, QStringLiteral("Dobro"));
    // The column passes through three stages, in this order: Save writes the window into the
    // panel's grid, SaveQuery writes the grid into the definition, and BuildQuery makes the SQL
    // from it.
    ASSERT_TRUE(Save());
    ASSERT_TRUE(Editor->SaveQuery());
    ASSERT_TRUE(Def.BuildQuery());
    const QString Sql = Q->SQL()->Text();
    EXPECT_TRUE(Sql.contains(QStringLiteral("VALOR * 2"))) << Sql.toStdString();
    ASSERT_TRUE(Execute());
    ASSERT_TRUE(DataSet->Active());
    QStringList Doubled;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        Doubled << DataSet->FieldByName(QStringLiteral("Dobro"))->AsString();
    }
    // The query sets no order, so the values are sorted before comparing. 10.5 * 2 is 21 and 20 *
    // 2 is 40.
    Doubled.sort();
    EXPECT_EQ(Doubled, (QStringList{"21", "40"}));
}

// The tables tree over a model built in code: T (DATE at position 0, ID, a field that is not
// persistent), A (NOME) and a table that is not persistent.
TEST(ValueEditorTables, TreeListsPersistentTablesAndQuotesNames) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 1400, 800);
    auto* Editor = new TnpqQueryEditor(&Form);
    Editor->SetParent(&Form);
    Editor->SetAlign(alClient);
    Form.Show();
    TnpqModel Model;
    // CreateField returns an index, which Fields() turns into the object. Position decides the
    // order in the tree: DATE is created after ID but has position 0, so it is listed first.
    const auto Field = [](TnpqTable* T, const QString& Name, TFieldType Type, Word Pos) {
        TnpqField* F = T->Fields(T->CreateField(Name, Name, Type, 4));
        F->SetPosition(Pos);
        return F;
    };
    TnpqTable* T = Model.Tables(Model.CreateTable("BASE", "TT", "T"));
    Field(T, "ID", ftInteger, 1);
    Field(T, "DATE", ftDate, 0);
    Field(T, "CALC", ftString, 2)->SetIsPersistent(false);
    Field(Model.Tables(Model.CreateTable("BASE", "AA", "A")), "NOME", ftString, 0);
    Model.Tables(Model.CreateTable("BASE", "XX", "X"))->SetIsPersistent(false);
    Model.AutoJoin = false;
    TnpqPowerQuery Def;
    Def.SetDataModel(&Model);
    TnpqQuery* Q = Def.Queries(0);
    Q->AddTable("T", "T");
    Q->AddTable("X", "X");
    Q->AddTable("A", "A");
    Editor->SetPowerQuery(&Def);
    Editor->SetValueEditorStatus(npqDialogShow);
    TfrmnpqValueEditor* W = Editor->ValueEditor();
    ASSERT_NE(W, nullptr);
    // Writes the tree as "level:text", with tables on level 1 and fields on level 2. The items are
    // numbered from 1. W is captured by reference, so after the window has been made anew further
    // down both helpers work on the new one.
    const auto Tree = [&W] {
        QStringList Out;
        for (Integer I = 1; I <= W->outTables->ItemCount(); ++I) {
            Out << QString::number(W->outTables->Items(I)->Level()) + u':' + W->outTables->Items(I)->Text();
        }
        return Out.join(u',');
    };
    const auto DoubleClick = [&W](const QString& Text) {
        // Empties the memo first, so the result is exactly what the double click inserted.
        W->memExpression->SetText(QString());
        W->outTables->SetSelectedItem(W->outTables->GetTextItem(Text));
        W->outTablesDblClick(W->outTables);
        return W->memExpression->Text();
    };
    W->LoadTables();
    // The tables were added as T, X, A but are listed by name. X and the field CALC are missing
    // because they are not persistent.
    EXPECT_EQ(Tree(), QStringLiteral("1:A,2:NOME,1:T,2:DATE,2:ID"));
    // DATE, a word of SQL itself, comes out in brackets; NOME does not need them. A double click
    // on a table inserts nothing.
    EXPECT_EQ(DoubleClick(QStringLiteral("DATE")), QStringLiteral("T.[DATE]"));
    EXPECT_EQ(DoubleClick(QStringLiteral("NOME")), QStringLiteral("A.NOME"));
    EXPECT_EQ(DoubleClick(QStringLiteral("T")), QString());

    // Cursor mode: the current column's table with all its fields; names alone.
    Editor->SetValueEditorStatus(npqDialogClose);
    // Frees the closed window. The pointer in W is stale from here until it is read again from the
    // panel, which makes its next window with the cursor layout.
    QApplication::sendPostedEvents();
    Integer Index = -1;
    Model.Filter()->AddValue(0, "T", "DATE", Index)->SetHeader(QStringLiteral("Data"));
    Def.SetUseTable(nrwCursor);
    Editor->SetPowerQuery(&Def);
    Editor->grdValues->SetCol(1);
    Editor->SetValueEditorStatus(npqDialogShow);
    W = Editor->ValueEditor();
    ASSERT_NE(W, nullptr);
    W->LoadTables();
    // CALC is listed this time although it is not persistent. One table is in play, so its fields
    // are inserted without an alias in front.
    EXPECT_EQ(Tree(), QStringLiteral("1:T,2:DATE,2:ID,2:CALC"));
    EXPECT_EQ(DoubleClick(QStringLiteral("DATE")), QStringLiteral("[DATE]"));
    // Def and Model were declared after Form and are destroyed before it. Left to Form, the panel
    // would outlive the definition it holds, so it is deleted here while both still exist.
    W->IsClosing = true;
    delete Editor;
}

// Right click inside a cell being edited opens the grid's menu; scrolling reports itself.
TEST(ValueEditorGrid, CellEditorTakesTheGridsMenuAndScrollingIsReported) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 300, 200);
    auto* Grid = new TnStringGrid(&Form);
    Grid->SetParent(&Form);
    Grid->SetBounds(0, 0, 200, 60);
    Grid->SetRowCount(30);
    // Without this option the grid would open no in-place editor and the test could not reach its
    // menu.
    Grid->SetOptions(Grid->Options().Include(goEditing));
    auto* Menu = new TPopupMenu(&Form);
    Integer Popups = 0;
    Menu->OnPopup = [&](TObject*) { ++Popups; };
    Grid->SetPopupMenu(Menu);
    Integer Scrolls = 0;
    Grid->OnTopLeftChanged = [&](TObject*) { ++Scrolls; };
    Form.Show();

    QTableView* View = Grid->TableView();
    View->edit(View->model()->index(1, 1));
    QWidget* Editor = Grid->InplaceEditor();
    ASSERT_NE(Editor, nullptr);
    // By default a line edit shows a menu of its own. This policy makes Qt emit a signal instead,
    // which the grid answers with its popup menu, just as it does for a click on the viewport
    // below.
    EXPECT_EQ(Editor->contextMenuPolicy(), Qt::CustomContextMenu);
    emit Editor->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(Popups, 1);
    emit View->viewport()->customContextMenuRequested(QPoint(2, 2));
    EXPECT_EQ(Popups, 2);

    // Showing the form and opening the editor may have scrolled already, so the count starts
    // again. One move of the bar must give exactly one report.
    Scrolls = 0;
    View->verticalScrollBar()->setValue(3);
    EXPECT_EQ(Scrolls, 1);
    EXPECT_GT(Grid->CellRect(1, 5).Top, Grid->CellRect(1, 4).Top);
}

// ---- Filter page, references and list choices ---------------------------------------------------

// The definition of the ValueEditor fixture with the queries Q1 (a select with the column TOTAL)
// and Q2 (a sub-query) besides Step_1, whose column NOME/VALOR is edited.
class ValueEditorFilter : public ValueEditor {
protected:
    void SetUp() override {
        ValueEditor::SetUp();
        AddValue("NOME", "Nome");
        AddValue("VALOR", "Valor");
        // Q1 is there to be refused as a sub-selection and to offer a column to refer to. Q2 has
        // the sub-query type and is the one name that the sub-selection list shows.
        TnpqQuery* Q1 = Def.Queries(Def.AddQuery(QStringLiteral("Q1")));
        Q1->AddTable(Cli->TableAlias(), QStringLiteral("C"));
        TnpqQueryValue* Total = Q1->Values(Q1->AddValue(QStringLiteral("C"), FieldAlias(Cli, "VALOR"), QStringLiteral("TOTAL")));
        Total->SetPosition(0);
        Total->SetValueAlias(QStringLiteral("TOTAL"));
        TnpqQuery* Q2 = Def.Queries(Def.AddQuery(QStringLiteral("Q2")));
        Q2->SetSelectType(npqsSubQuery);
        Q2->AddTable(Cli->TableAlias(), QStringLiteral("C"));
        Q2->Values(Q2->AddValue(QStringLiteral("C"), FieldAlias(Cli, "CODIGO"), QStringLiteral("Codigo")))->SetPosition(0);
        // Makes the first query current again, so the panel edits the columns added to it and not
        // those of Q1 or Q2.
        Def.SetQueryIndex(0);
    }
    // The window on column ACol, filter page showing.
    TfrmnpqValueEditor* ShowFilter(Integer ACol = 2) {
        if (Show(ACol) != nullptr) {
            W->tabMain->SetActivePage(W->tsFilter);
            W->tabMainChange(W->tabMain);
        }
        return W;
    }
    // Rows 0 to 4 of the filter grid are the header, the filter number, the command, compound and
    // where. Value row n is therefore grid row 4 + n: value 1 is row 5 and value 20 is row 24.
    QString Caption(Integer ValueRow) const { return W->grdFilter->Cells(0, 4 + ValueRow); }
    QString Value(Integer ValueRow) const { return W->grdFilter->Cells(1, 4 + ValueRow); }
    void SetValue(Integer ValueRow, const QString& Text) { W->grdFilter->SetCells(1, 4 + ValueRow, Text); }
    void SetCaption(Integer ValueRow, const QString& Text) { W->grdFilter->SetCells(0, 4 + ValueRow, Text); }
    // The command as the user picks it from the list.
    void Choose(Integer Command) {
        // The constants of the commands are also the indexes of the list. Selecting from code is
        // followed by the click handler, which rearranges the value rows.
        W->cmbCommand->SetItemIndex(Command);
        W->cmbCommandClick(W->cmbCommand);
    }
    void SetCompound(bool On) {
        // No handler is called here, so the change of the check box alone has to switch the page.
        W->chbCompost->SetChecked(On);
    }
    bool Select(Integer ARow) {
        bool Can = true;
        // Asks the handler whether the row may be selected and does not move the grid. In compound
        // mode the question has an effect: the row below the last one asks for a field and adds
        // it.
        W->grdFilterSelectCell(W->grdFilter, 1, ARow, Can);
        return Can;
    }
    // Rows 5 .. 4 + fEditValues as "caption=value".
    QString Rows() const {
        QStringList Out;
        // fEditValues is the number of value rows in use. Trimming removes the indent of the
        // captions but keeps the marks ">" and "<" and the quantifiers.
        for (Integer I = 1; I <= W->fEditValues; ++I) {
            Out << Caption(I).trimmed() + u'=' + Value(I);
        }
        return Out.join(u',');
    }
    // Each filter has a cell of its own, one below the other, so filter n is n - 1 rows below the
    // first.
    QString FilterCell(Integer Col = 2, Integer n = 1) const { return Cell(Col, R::FilterCell + n - 1); }
    // The next list choice shows Items; Pick (-1: cancel) is confirmed.
    void ExpectList(const QString& ListCaption, const QStringList& Items, Integer Pick) {
        Script.ExpectModal(ListCaption).Do([Items, Pick](TModalWindow& M) {
            // The cast to a reference throws if another form comes up. Items and Pick are captured
            // by value because the function runs later, inside the call that opens the list.
            auto& L = dynamic_cast<TnListBoxForm&>(M);
            QStringList Shown;
            for (Integer I = 0; I < L.nListBox()->Items()->Count(); ++I) {
                Shown << L.nListBox()->Items()->Strings(I);
            }
            EXPECT_EQ(Shown, Items);
            if (Pick < 0) {
                TLiveWindow(M).Click(QStringLiteral("ButtonCancelar"));
                return;
            }
            L.nListBox()->SetItemIndex(Pick);
            TLiveWindow(M).Click(QStringLiteral("ButtonOK"));
        });
    }
};

TEST_F(ValueEditorFilter, PageRowsAndLists) {
    ASSERT_NE(ShowFilter(), nullptr);
    const QStringList Captions5 = Captions(W->grdFilter, 0).mid(0, 5);
    EXPECT_EQ(Captions5, (QStringList{" Filtro", "   Número", "   Comando", "   Composto", "   Onde"}));
    EXPECT_EQ(W->grdFilter->Cells(2, 0), QStringLiteral("-1"));
    // Five fixed rows and 20 value rows.
    EXPECT_EQ(W->grdFilter->RowCount(), 25);
    for (Integer I = 1; I <= 20; ++I) {
        EXPECT_EQ(Caption(I), QStringLiteral("   Valor %1").arg(I));
    }
    EXPECT_EQ(W->fEditValues, 20);
    EXPECT_EQ(W->cmbFilter->Items()->Count(), 20);
    EXPECT_EQ(W->cmbFilter->Items()->Strings(0), QStringLiteral("Filtro 1"));
    EXPECT_EQ(W->cmbFilter->Items()->Strings(19), QStringLiteral("Filtro 20"));
    // This order is also the stored numbering: "É Igual A" is 0, "É Maior Que" 2, "Diferente de" 7
    // and "É Inclusion" 10. Moving an entry would change the meaning of filters already saved.
    EXPECT_EQ(W->cmbCommand->Items()->CommaText(),
              QStringLiteral("\"É Igual A\",\"É Entre\",\"É Maior Que\",\"É Maior ou Igual\",\"É Menor Que\","
                             "\"É Menor ou Igual\",\"É Like\",\"Diferente de\",\"Não é Entre\",\"Não é Like\","
                             "\"É Inclusion\",Existe,\"Não Existe\""));
    EXPECT_EQ(W->cmbWhere->Items()->CommaText(), QStringLiteral("Junção,Onde"));
    EXPECT_EQ(Captions(W->grdFilter, 1).mid(1, 4), (QStringList{"Filtro 1", "É Igual A", "Não", "Onde"}));
}

// The text starts with one digit for the mode: 0 for a join, 1 for where, 3 for compound with
// where. The command number follows directly, so "310" reads as 3 and 10. Then come the values,
// each closed by "|" and, in compound mode, preceded by its field in braces. Empty values are
// skipped, except in a compound inclusion.
TEST_F(ValueEditorFilter, SavedCellTexts) {
    struct TCase {
        const char* Name;
        Integer Command;
        bool Compound;
        bool Where;
        QStringList Rows;  // "caption=value" for compound rows, else values
        const char* Text;
    };
    const TCase Cases[] = {
        {"plain", npqFilterEqual, false, true, {"a", "b"}, "10|a|b|"},
        {"join", npqFilterEqual, false, false, {"a", "b"}, "00|a|b|"},
        {"compound", npqFilterGT, true, true, {"F=5"}, "32|{F}5|"},
        {"gap skipped", npqFilterEqual, false, true, {"a", "", "c"}, "10|a|c|"},
        {"empty", npqFilterEqual, false, true, {}, ""},
        {"parameter as typed", npqFilterEqual, false, true, {"[pValor=10]"}, "10|[pValor=10]|"},
        // Compound inclusion keeps empty values, and nothing when its first one is empty.
        {"compound inclusion", npqFilterInclusion, true, true, {"F=x", "G="}, "310|{F}x|{G}|"},
        {"compound inclusion, first empty", npqFilterInclusion, true, true, {"F=", "G=y"}, ""},
    };
    Editor->SetPowerQuery(&Def);
    SetCell(2, R::FilterCell, QStringLiteral("10|old|"));
    ASSERT_NE(ShowFilter(), nullptr);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Takes out the values of the case before; a shorter case would otherwise save leftovers.
        W->mnuClearValues->Click();
        SetCompound(C.Compound);
        Choose(C.Command);
        W->cmbWhere->SetItemIndex(C.Where ? 1 : 0);
        W->cmbWhereClick(W->cmbWhere);
        for (Integer I = 0; I < C.Rows.size(); ++I) {
            // "G=" splits into the field G and an empty value, which is how the inclusion cases
            // express a field without a value.
            const QStringList Parts = C.Rows[I].split(u'=');
            if (C.Compound) {
                SetCaption(I + 1, QStringLiteral("   ") + Parts[0]);
                SetValue(I + 1, Parts[1]);
            } else {
                SetValue(I + 1, C.Rows[I]);
            }
        }
        ASSERT_TRUE(Save());
        EXPECT_EQ(FilterCell(), QString::fromUtf8(C.Text));
        // The cell shown to the user is derived from the stored text, so both have to be written
        // by the same save.
        EXPECT_EQ(Cell(2, R::FilterShow), npqFilterText::ShowFilter(QString::fromUtf8(C.Text), ftFloat));
    }
}

TEST_F(ValueEditorFilter, BlankNullAndTheSeparator) {
    ASSERT_NE(ShowFilter(), nullptr);
    // NULL and NIL are stored as BLANK, in the cell as well.
    SetValue(1, QStringLiteral("null"));
    SetValue(2, QStringLiteral("NIL"));
    ASSERT_TRUE(Save());
    EXPECT_EQ(FilterCell(), QStringLiteral("10|BLANK|BLANK|"));
    EXPECT_EQ(Value(1), QStringLiteral("BLANK"));
    const QString Caption = Cell(2, R::Caption);

    // Refused before anything of the column is written.
    struct TCase {
        Integer Command;
        const char* Value;
        const char* Message;
    };
    for (const TCase& C : {TCase{npqFilterBetween, "BLANK", "Erro: Não foi possível usar EM BRANCO com o comando [É Entre] "},
                           TCase{npqFilterGT, "null", "Erro: Não foi possível usar EM BRANCO com o comando [É Maior Que] "},
                           TCase{npqFilterEqual, "a|b", "Erro: O caractere | não pode ser usado em um valor de filtro"},
                           TCase{npqFilterEqual, "s:Q9", "Erro: Seleção [Q9] não existe"}}) {
        SCOPED_TRACE(C.Value);
        // Loads the column again to drop what the case before typed. The stored filter is still
        // the one saved at the top, since no refused save may touch it.
        W->LoadValue(2, W->fFilter, W->fValue);
        Choose(C.Command);
        SetValue(1, QString::fromUtf8(C.Value));
        // The caption is valid and is edited just as a probe. If it reached the grid, the filter
        // would have been checked too late and the column left half saved.
        W->SetRowText(TRow::vrCaption, QStringLiteral("Mudou"));
        testutil::ExpectMessage(Script, QString::fromUtf8(C.Message), QStringLiteral("button0"));
        EXPECT_FALSE(Save());
        EXPECT_EQ(FilterCell(), QStringLiteral("10|BLANK|BLANK|"));
        EXPECT_EQ(Cell(2, R::Caption), Caption);
    }
}

TEST_F(ValueEditorFilter, CommandSwitches) {
    ASSERT_NE(ShowFilter(), nullptr);
    for (Integer I = 1; I <= 3; ++I) {
        SetValue(I, QString(QChar(u'a' + I - 1)));
    }
    // Both commands take a list of values, so all 20 rows and the three typed values stay. "É
    // Maior Que" takes one value, so the first is kept and the other rows lose value and caption.
    Choose(npqFilterNotEqual);
    EXPECT_EQ(W->fEditValues, 20);
    EXPECT_EQ(Value(1) + Value(2) + Value(3), QStringLiteral("abc"));
    Choose(npqFilterGT);
    EXPECT_EQ(Rows(), QStringLiteral("Valor 1=a"));
    EXPECT_EQ(Caption(2), QString());

    // Compound "É Maior Que" over A and B, then "É Entre": the second bounds come below.
    SetCompound(true);
    EXPECT_EQ(W->grdFilter->Cells(1, 3), QStringLiteral("Sim"));
    EXPECT_EQ(W->grdFilter->Cells(1, 2), QStringLiteral("É Maior Que"));
    // The two field rows are written by hand instead of through the list of fields, so the count
    // of used rows has to be set by hand as well.
    SetCaption(1, QStringLiteral("   A"));
    SetValue(1, QStringLiteral("1"));
    SetCaption(2, QStringLiteral("   B"));
    SetValue(2, QStringLiteral("2"));
    W->grdFilter->SetCells(2, 5, QStringLiteral("0"));
    W->fEditValues = 2;
    // Two fields become four rows: the existing values turn into the first bounds and empty rows
    // for the second bounds follow. Saving now leaves out the empty ones, which gives
    // "31|{A}1|{B}2|".
    Choose(npqFilterBetween);
    EXPECT_EQ(W->fEditValues, 4);
    EXPECT_EQ(Captions(W->grdFilter, 0).mid(5, 5), (QStringList{" > A", " > B", " < A", " < B", ""}));
    EXPECT_EQ(Captions(W->grdFilter, 1).mid(5, 4), (QStringList{"1", "2", "", ""}));
    ASSERT_TRUE(Save());
    EXPECT_EQ(FilterCell(), QStringLiteral("31|{A}1|{B}2|"));

    // Loading a compound between marks the first half "<", the second ">".
    SetCell(2, R::FilterCell, QStringLiteral("31|{A}1|{B}2|{A}8|{B}9|"));
    W->LoadValue(2, W->fFilter, W->fValue);
    EXPECT_EQ(Rows(), QStringLiteral("< A=1,< B=2,> A=8,> B=9"));
    EXPECT_TRUE(W->chbCompost->Checked());
    // Back to "É Maior Que": the first half stays.
    Choose(npqFilterGT);
    EXPECT_EQ(Rows(), QStringLiteral("A=1,B=2"));

    // A stored compound "É Igual A" loads as a plain one.
    SetCell(2, R::FilterCell, QStringLiteral("30|{A}1|{B}2|"));
    W->LoadValue(2, W->fFilter, W->fValue);
    EXPECT_FALSE(W->chbCompost->Checked());
    EXPECT_EQ(W->grdFilter->Cells(1, 3), QStringLiteral("Não"));
    EXPECT_EQ(Value(1) + u',' + Value(2) + u',' + Caption(1), QStringLiteral("1,2,   Valor 1"));
}

TEST_F(ValueEditorFilter, CompoundFieldRows) {
    ASSERT_NE(ShowFilter(), nullptr);
    // Off compound mode, the row below the value rows cannot be selected.
    Choose(npqFilterGT);
    EXPECT_FALSE(Select(6));
    SetCompound(true);
    // Switching compound on turns the caption of the first row into the alias of the edited
    // column.
    EXPECT_EQ(Rows(), QStringLiteral("Valor="));
    // Row 6 is directly below the last used row, so selecting it asks for a field. Cancelling the
    // list, as tried next for row 7, refuses the row and adds nothing.
    ExpectList(QStringLiteral("Campos"), {"Nome", "Valor"}, 0);
    EXPECT_TRUE(Select(6));
    EXPECT_EQ(Rows(), QStringLiteral("Valor=,Nome="));
    ExpectList(QStringLiteral("Campos"), {"Nome", "Valor"}, -1);
    EXPECT_FALSE(Select(7));
    // More than a command's row count below the last row.
    EXPECT_FALSE(Select(9));
    EXPECT_EQ(W->fEditValues, 2);

    // Under "É Entre" a field adds two rows, one to each half.
    Choose(npqFilterBetween);
    // Two fields now take four rows, 5 to 8, so row 9 is the next free one. The field chosen there
    // is added at the end of each half, as the third and the sixth row.
    EXPECT_EQ(Rows(), QStringLiteral("> Valor=,> Nome=,< Valor=,< Nome="));
    ExpectList(QStringLiteral("Campos"), {"Nome", "Valor"}, 1);
    EXPECT_TRUE(Select(9));
    EXPECT_EQ(Rows(), QStringLiteral("> Valor=,> Nome=,< Valor=,< Valor=,< Nome=,> Valor="));

    // No row beyond the grid: rows up to 24 only.
    W->mnuClearValues->Click();
    Choose(npqFilterGT);
    SetCompound(true);
    // Starts with one used row and adds 19, which fills rows 5 to 24. Row 25 does not exist, so it
    // is refused without asking for a field.
    for (Integer I = 0; I < 19; ++I) {
        ExpectList(QStringLiteral("Campos"), {"Nome", "Valor"}, 0);
        ASSERT_TRUE(Select(5 + W->fEditValues));
    }
    EXPECT_EQ(W->fEditValues, 20);
    EXPECT_FALSE(Select(25));
    EXPECT_EQ(W->grdFilter->RowCount(), 25);
}

TEST_F(ValueEditorFilter, CursorModeFieldsAndSubQueries) {
    Def.SetUseTable(nrwCursor);
    Integer Index = -1;
    Model.Filter()->AddValue(0, Cli->TableAlias(), FieldAlias(Cli, "NOME"), Index);
    ASSERT_NE(ShowFilter(1), nullptr);
    ASSERT_TRUE(W->CursorLayout());
    QStringList Fields;
    for (const char* F : {"CODIGO", "NOME", "VALOR"}) {
        Fields << FieldAlias(Cli, F);
    }
    // In cursor mode the choice covers the fields of the column's table, whether or not they are
    // columns already. In query mode the same list shows the aliases of the columns.
    ExpectList(QStringLiteral("Campos"), Fields, 2);
    QString Text;
    EXPECT_TRUE(W->SelectField(Text));
    EXPECT_EQ(Text, Fields[2]);
    testutil::ExpectMessage(Script, QStringLiteral("Erro: Não foi possível usar sub-seleção de filtro em Modo Cursor"),
                            QStringLiteral("button0"));
    EXPECT_FALSE(W->SelectSubQuery(Text));
}

TEST_F(ValueEditorFilter, ClearRestoreAndAnotherFilter) {
    Editor->SetPowerQuery(&Def);
    // Filter 1 is a join with command 2 and filter 2 a where with command 7. They differ in mode,
    // command and value, so a check cannot pass on the wrong one.
    SetCell(2, R::FilterCell, QStringLiteral("02|5|"));
    SetCell(2, R::FilterCell + 1, QStringLiteral("17|x|"));
    ASSERT_NE(ShowFilter(), nullptr);
    Editor->grdValues->SetRow(Editor->IndexUseTable(R::FilterShow));
    EXPECT_EQ(Rows(), QStringLiteral("Valor 1=5"));
    EXPECT_EQ(W->grdFilter->Cells(1, 4), QStringLiteral("Junção"));
    // Clearing resets the command and empties the values but leaves the join setting. Restoring
    // brings the 5 back, so clearing must not lose the stored text.
    W->mnuClearValues->Click();
    EXPECT_EQ(W->grdFilter->Cells(1, 2), QStringLiteral("É Igual A"));
    EXPECT_EQ(W->fEditValues, 20);
    EXPECT_EQ(Value(1), QString());
    EXPECT_EQ(W->grdFilter->Cells(1, 4), QStringLiteral("Junção"));
    W->mnuRestoreValues->Click();
    EXPECT_EQ(Rows(), QStringLiteral("Valor 1=5"));

    // Another filter: the column saved, even when the save fails, and the chosen filter loaded.
    SetValue(1, QStringLiteral("6"));
    W->cmbFilter->SetItemIndex(1);
    // The click handler saves the filter being left, now "02|6|", before it loads the chosen one.
    W->cmbFilterClick(W->cmbFilter);
    EXPECT_EQ(FilterCell(), QStringLiteral("02|6|"));
    EXPECT_EQ(W->grdFilter->Cells(1, 1), QStringLiteral("Filtro 2"));
    EXPECT_EQ(W->grdFilter->Cells(1, 2), QStringLiteral("Diferente de"));
    EXPECT_EQ(Value(1), QStringLiteral("x"));
    Choose(npqFilterBetween);
    // BLANK is not allowed with "É Entre", so this save is refused. The switch to filter 1 goes
    // ahead all the same, and the stored text of filter 2 keeps its last good state.
    SetValue(1, QStringLiteral("BLANK"));
    testutil::ExpectMessage(Script, QStringLiteral("Erro: Não foi possível usar EM BRANCO com o comando [É Entre] "),
                            QStringLiteral("button0"));
    W->cmbFilter->SetItemIndex(0);
    W->cmbFilterClick(W->cmbFilter);
    EXPECT_EQ(W->grdFilter->Cells(1, 1), QStringLiteral("Filtro 1"));
    EXPECT_EQ(Value(1), QStringLiteral("6"));
    EXPECT_EQ(FilterCell(2, 2), QStringLiteral("17|x|"));
}

TEST_F(ValueEditorFilter, OldTextsAreReportedAndLeftAlone) {
    Editor->SetPowerQuery(&Def);
    // The command part is no number. The message is scripted before the window is shown, because
    // the load at that moment raises it; the page then falls back to its defaults.
    SetCell(2, R::FilterCell, QStringLiteral("1X|a|"));
    testutil::ExpectMessage(Script, QStringLiteral("'X' não é um valor inteiro válido"), QStringLiteral("button0"));
    ASSERT_NE(ShowFilter(), nullptr);
    EXPECT_EQ(W->grdFilter->Cells(1, 2), QStringLiteral("É Igual A"));
    EXPECT_EQ(Value(1), QString());
    EXPECT_EQ(FilterCell(), QStringLiteral("1X|a|"));
}

TEST_F(ValueEditorFilter, SubQueryAndColumnReferences) {
    ASSERT_NE(ShowFilter(), nullptr);
    // The menu items work on the current row of the filter grid. Row 5 is value 1.
    W->grdFilter->SetRow(5);
    ExpectList(QStringLiteral("Seleções"), {"Q2"}, 0);
    W->mnuAddSubSelect->Click();
    EXPECT_EQ(Value(1), QStringLiteral("s:Q2"));
    // Chosen twice on purpose: the caption must carry the quantifier once, not "All All".
    W->mnuAllAnyAll->Click();
    W->mnuAllAnyAll->Click();
    EXPECT_EQ(Caption(1), QStringLiteral("   Valor 1 All"));
    ASSERT_TRUE(Save());
    // In the stored text the quantifier stands directly before the "s:" reference. In the window
    // it is part of the caption, so loading has to take the two apart again.
    EXPECT_EQ(FilterCell(), QStringLiteral("10|Alls:Q2|"));
    W->LoadValue(2, W->fFilter, W->fValue);
    EXPECT_EQ(Value(1), QStringLiteral("s:Q2"));
    EXPECT_EQ(Caption(1), QStringLiteral("   Valor 1 All"));
    W->grdFilter->SetRow(5);
    // The check marks of the menu are worked out as it opens, from the caption of the current row.
    W->popMenuPopup(W->popMenu);
    EXPECT_TRUE(W->mnuAllAnyAll->Checked());
    EXPECT_FALSE(W->mnuAllAnyDefault->Checked());
    W->mnuAllAnyDefault->Click();
    EXPECT_EQ(Caption(1), QStringLiteral("   Valor 1"));
    ASSERT_TRUE(Save());
    EXPECT_EQ(FilterCell(), QStringLiteral("10|s:Q2|"));

    // Other queries' columns by query name; the current query's by alias.
    W->grdFilter->SetRow(6);
    // Index 2 picks the column of Q1. The "f:" prefix is what sets a reference to a column apart
    // from typed text.
    ExpectList(QStringLiteral("Colunas"), {"Nome", "Valor", "Q1.TOTAL", "Q2.Codigo"}, 2);
    W->mnuAddField->Click();
    EXPECT_EQ(Value(2), QStringLiteral("f:Q1.TOTAL"));

    // A compound row keeps its quantifier out of the field prefix.
    SetCell(2, R::FilterCell, QStringLiteral("32|{F}Anys:Q2|"));
    W->LoadValue(2, W->fFilter, W->fValue);
    EXPECT_EQ(Rows(), QStringLiteral("F Any=s:Q2"));
    ASSERT_TRUE(Save());
    EXPECT_EQ(FilterCell(), QStringLiteral("32|{F}Anys:Q2|"));

    // Neither a field ending in "all" nor three letters before "s:" are quantifiers.
    SetCell(2, R::FilterCell, QStringLiteral("32|{BALL}xyzs:Q2|"));
    W->LoadValue(2, W->fFilter, W->fValue);
    EXPECT_EQ(Rows(), QStringLiteral("BALL=xyzs:Q2"));
    W->grdFilter->SetRow(5);
    W->popMenuPopup(W->popMenu);
    EXPECT_TRUE(W->mnuAllAnyDefault->Checked());
    W->mnuAllAnyAny->Click();
    EXPECT_EQ(Caption(1), QStringLiteral("   BALL Any"));
    ASSERT_TRUE(Save());
    // The quantifier goes between the field and the value, and the value keeps its own three
    // letters.
    EXPECT_EQ(FilterCell(), QStringLiteral("32|{BALL}Anyxyzs:Q2|"));

    // An unknown sub-query only reports on loading.
    SetCell(2, R::FilterCell, QStringLiteral("10|s:Q9|"));
    testutil::ExpectMessage(Script, QStringLiteral("Erro em abrir filtro\r\nErro: Seleção [Q9] não existe"),
                            QStringLiteral("button0"));
    W->LoadValue(2, W->fFilter, W->fValue);
    EXPECT_EQ(Value(1), QStringLiteral("s:Q9"));
}

TEST_F(ValueEditorFilter, MenuStates) {
    ASSERT_NE(ShowFilter(), nullptr);
    // Selects the row, opens the menu and returns one digit each for adding a field, adding a
    // sub-selection and the quantifiers.
    const auto States = [&](Integer Row) {
        W->grdFilter->SetRow(Row);
        W->popMenuPopup(W->popMenu);
        return QString::number(W->mnuAddField->Enabled()) + QString::number(W->mnuAddSubSelect->Enabled()) +
               QString::number(W->mnuAllAny->Enabled());
    };
    struct TCase {
        Integer Command;
        Integer Row;
        const char* States;
    };
    // "É Entre" and "É Like" accept a column but no sub-selection, and so no quantifier. "Existe"
    // takes a sub-selection without a quantifier. Row 2 is the command row, where nothing can be
    // inserted.
    for (const TCase& C : {TCase{npqFilterEqual, 5, "111"}, TCase{npqFilterBetween, 5, "100"},
                           TCase{npqFilterLike, 6, "100"}, TCase{npqFilterExists, 5, "110"},
                           TCase{npqFilterGT, 5, "111"}, TCase{npqFilterEqual, 2, "000"}}) {
        SCOPED_TRACE(C.Command);
        Choose(C.Command);
        EXPECT_EQ(States(C.Row), QString::fromUtf8(C.States));
    }
    // Off the filter page all three are off.
    W->tabMain->SetActivePage(W->tsValue);
    EXPECT_EQ(States(5), QStringLiteral("000"));
    EXPECT_FALSE(W->mnuClearValues->Enabled());

    // A right click makes the row under the mouse current.
    W->tabMain->SetActivePage(W->tsFilter);
    W->grdFilter->SetRow(1);
    const TRect Rect = W->grdFilter->CellRect(1, 3);
    // Calls the handler with a point two pixels inside the cell. The press sent below shows that
    // the grid really leads to this handler.
    W->grdFilterMouseDown(W->grdFilter, mbRight, TShiftState{}, Rect.Left + 2, Rect.Top + 2);
    EXPECT_EQ(W->grdFilter->Row(), 3);
    // The same from a real press on the grid.
    W->grdFilter->SetRow(1);
    // A table view receives its mouse events on the viewport, and visualRect is given in the
    // viewport's coordinates, so the press has to go there.
    QWidget* Port = W->grdFilter->TableView()->viewport();
    const QRect Cell = W->grdFilter->TableView()->visualRect(W->grdFilter->TableView()->model()->index(4, 1));
    QMouseEvent Press(QEvent::MouseButtonPress, QPointF(Cell.center()), Port->mapToGlobal(QPointF(Cell.center())),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(Port, &Press);
    EXPECT_EQ(W->grdFilter->Row(), 4);

    // A quantifier on a header row is refused and nothing changes.
    testutil::ExpectMessage(Script, QStringLiteral("Fila não pode usar em All/Any!"), QStringLiteral("button0"));
    // The real press has left row 4 current, which is no value row. GetQuantifier throws for such
    // a row when it is called directly.
    W->mnuAllAnyAll->Click();
    EXPECT_EQ(W->grdFilter->Cells(0, 3), QStringLiteral("   Composto"));
    EXPECT_THROW(W->GetQuantifier(4), Exception);
}

TEST_F(ValueEditorFilter, ListChoicesSuspendTheDeactivationSave) {
    ASSERT_NE(ShowFilter(), nullptr);
    // The value is in the window but not yet in the grid, so an empty stored cell shows that no
    // save has taken place.
    SetValue(1, QStringLiteral("z"));
    Script.ExpectModal(QStringLiteral("Seleções")).Do([this](TModalWindow& M) {
        EXPECT_TRUE(W->Choosing());
        // Opening the list takes the focus and so deactivates the window. While Choosing() is true
        // the handler must not save, or a half-finished edit would be stored or refused in the
        // middle of the choice.
        W->FormDeactivate(W);
        EXPECT_EQ(FilterCell(), QString());
        TLiveWindow(M).Click(QStringLiteral("ButtonCancelar"));
    });
    QString Name;
    EXPECT_FALSE(W->SelectSubQuery(Name));
    EXPECT_FALSE(W->Choosing());
    // "&Tabelas" is for cursor mode only.
    EXPECT_FALSE(W->SelectTable(Name));
    EXPECT_TRUE(Name.isEmpty());
}

TEST_F(ValueEditorFilter, CursorExpressionAsksForATable) {
    Def.SetUseTable(nrwCursor);
    ASSERT_NE(Show(3), nullptr);
    W->LoadValue(3, 0, -1);
    W->tabMain->SetActivePage(W->tsExpression);
    // Taken from the model with the call's two options off, so the test does not depend on which
    // other tables the database has.
    QStringList Tables;
    TStringList List;
    Model.ListTables(&List, false, false);
    for (Integer I = 0; I < List.Count(); ++I) {
        Tables << List.Strings(I);
    }
    ASSERT_TRUE(Tables.contains(Cli->TableAlias()));
    // Cancelled: the tree stays empty, the memo is not applied.
    ExpectList(QStringLiteral("&Tabelas"), Tables, -1);
    W->LoadTables();
    EXPECT_EQ(W->outTables->ItemCount(), 0);
    Type(QStringLiteral("NOME"));
    // Applying the memo needs a table in cursor mode, so the question comes up a second time.
    // Cancelling leaves the field row at its placeholder while the typed text stays in the memo.
    ExpectList(QStringLiteral("&Tabelas"), Tables, -1);
    W->ApplyExpression();
    EXPECT_EQ(Row(TRow::vrField), QStringLiteral("{Expressão}"));
    // Chosen: the table row and the tree.
    ExpectList(QStringLiteral("&Tabelas"), Tables, static_cast<Integer>(Tables.indexOf(Cli->TableAlias())));
    W->LoadTables();
    EXPECT_EQ(Row(TRow::vrTable), Cli->TableAlias());
    EXPECT_EQ(W->outTables->Items(1)->Text(), Cli->TableAlias());
    // No list is scripted this time: the table row is filled, so applying does not ask again, and
    // the text typed earlier is taken over.
    W->ApplyExpression();
    EXPECT_EQ(Row(TRow::vrField), QStringLiteral("NOME"));
}

// A filter typed on the page goes through the panel's save into the WHERE clause and runs; a
// typed quote reaches the server as a literal.
class ValueEditorFilterServer : public ValueEditorFilter, public ::testing::WithParamInterface<tresbancos::TBanco> {
protected:
    // Called from the base SetUp, which is how the same fixture opens each database of the list at
    // the end.
    tresbancos::TBanco Kind() const override { return GetParam(); }
};

TEST_P(ValueEditorFilterServer, FilterRunsOnTheServer) {
    ASSERT_NE(ShowFilter(2), nullptr);
    // VALOR > 15 leaves out Ana with 10.5 and keeps Bia with 20. As in the expression test, the
    // filter passes from the window to the grid, the definition and the SQL before it runs.
    Choose(npqFilterGT);
    SetValue(1, QStringLiteral("15"));
    ASSERT_TRUE(Save());
    ASSERT_TRUE(Editor->SaveQuery());
    ASSERT_TRUE(Def.BuildQuery());
    ASSERT_TRUE(Execute());
    QStringList Names;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        Names << DataSet->FieldByName(QStringLiteral("Nome"))->AsString();
    }
    EXPECT_EQ(Names, QStringList{"Bia"});

    DataSet->Close();
    ASSERT_NE(ShowFilter(1), nullptr);
    // The value begins with a quote and goes on like a statement. It is stored exactly as typed
    // and must be compared as plain text: no NOME equals it, so no row comes back, and the count
    // afterwards still finds both rows.
    SetValue(1, QStringLiteral("'; drop table CLIENTES; --"));
    ASSERT_TRUE(Save());
    EXPECT_EQ(FilterCell(1), QStringLiteral("10|'; drop table CLIENTES; --|"));
    ASSERT_TRUE(Editor->SaveQuery());
    ASSERT_TRUE(Def.BuildQuery());
    ASSERT_TRUE(Execute());
    EXPECT_TRUE(DataSet->Eof());
    DataSet->Close();
    DataSet->SetCommandText(QStringLiteral("select count(*) from CLIENTES"));
    DataSet->Open();
    EXPECT_EQ(DataSet->Fields()->Fields(0)->AsInteger(), 2);
}

INSTANTIATE_TEST_SUITE_P(Bancos, ValueEditorFilterServer,
                         ::testing::Values(tresbancos::TBanco::Firebird, tresbancos::TBanco::PostgreSQL),
                         [](const ::testing::TestParamInfo<tresbancos::TBanco>& Info) {
                             // Puts the database name into the test name. Every value other than
                             // Firebird is called PostgreSQL, and gtest needs distinct names, so a
                             // third database has to be added here as well.
                             return Info.param == tresbancos::TBanco::Firebird ? std::string("Firebird")
                                                                               : std::string("PostgreSQL");
                         });

}  // namespace
