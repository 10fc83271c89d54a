// The field list editor of a data-model table, opened from the joins canvas: loading, the lists
// over the cells, adding and removing rows, validation, saving into the model and closing.
// Headless; dialogs answered by script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmField.h"
#include "queryeditor/npqFrmRename.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqTableForm.h"
#include "tests/query/SchemaFixture.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/support/MessageScript.h"
#include "viewer/npqUtil.h"

namespace {

using F = TfrmnpqField;

// CLIENTE (alias CLIENTE): CODIGO Integer, NOME String 60 (caption, mask, items), DATA Date;
// ORDENS: CODCLI; the join CLIENTE.CODIGO = ORDENS.CODCLI.
std::unique_ptr<TnpqModel> MakeModel() {
    // CLIENTE becomes table 0 and ORDENS table 1. The tests rely on these indexes, and on CODIGO,
    // NOME and DATA being fields 0, 1 and 2.
    auto Model = std::make_unique<TnpqModel>();
    TnpqTable* Cli = Model->Tables(Model->CreateTable("BASE", "CLIENTE", "CLIENTE"));
    const auto Add = [](TnpqTable* T, const char* Name, TFieldType Type, Integer Size) {
        TnpqField* Fld = T->Fields(T->CreateField(Name, Name, Type, Size));
        // Gives the field just added the next free position: the first gets 0, the second 1. The
        // editor lists fields by position, so a gap or a duplicate would change its rows.
        Fld->SetPosition(static_cast<Word>(T->FieldCount() - 1));
        return Fld;
    };
    Add(Cli, "CODIGO", ftInteger, 0);
    TnpqField* Nome = Add(Cli, "NOME", ftString, 60);
    Nome->SetCaption("Nome do cliente");
    Nome->SetMask("!");
    // The model keeps items one per line, while the grid shows them in one cell as "A;B". Saving
    // must convert them back.
    Nome->SetCtrlNames("A\r\nB");
    Nome->SetAlignment(taLeftJustify);
    Add(Cli, "DATA", ftDate, 0);
    TnpqTable* Ord = Model->Tables(Model->CreateTable("BASE", "ORDENS", "ORDENS"));
    Add(Ord, "CODCLI", ftInteger, 0);
    Add(Ord, "NUMERO", ftInteger, 0);
    // The join refers to its fields by alias, which lets the tests see whether a rename in the
    // editor also reaches the joins.
    Model->Joins(Model->AddJoin("CLIENTE", npqJoinInner, "ORDENS", 0, ""))->AddField("CODIGO", npqJoinEqual, "CODCLI");
    return Model;
}

// A model table whose CreateField raises once Fail is counted down to 0.
class TFailingTable : public TnpqDataModelTable {
public:
    // A negative value never fails. With 1, the first call passes and brings the count to 0, and
    // the second one raises. It then stays at 0, so further calls raise as well until a test
    // resets it.
    Integer FailAfter = -1;
    Integer CreateField(const QString& sFieldName, const QString& sFieldAlias, TFieldType ftDataType,
                        Integer iDataSize) override {
        if (FailAfter == 0) {
            throw EnpqError(QStringLiteral("Erro: sem espaço para o campo"));
        }
        if (FailAfter > 0) {
            --FailAfter;
        }
        return TnpqDataModelTable::CreateField(sFieldName, sFieldAlias, ftDataType, iDataSize);
    }
};

// By default this covers all twelve columns after the fixed one, including the three hidden ones
// at the end: field index, type ordinal and alignment ordinal. Empty cells appear as adjacent
// bars.
std::string Row(const TStringGrid* G, Integer R, Integer From = F::colAlias, Integer To = F::colAlignIndex) {
    QStringList Cells;
    for (Integer C = From; C <= To; ++C) {
        Cells << G->Cells(C, R);
    }
    return S(Cells.join(u'|'));
}

std::string Items(const TListBox* L) {
    // Trimming drops the line break after the last item, which would otherwise leave a bar at the
    // end.
    return S(L->Items()->Text().trimmed().replace(QStringLiteral("\n"), QStringLiteral("|")).remove(u'\r'));
}

// Sent straight to the widget; during a drag Qt hands moves and the release to the one pressed.
void Mouse(QEvent::Type Type, QWidget* Receiver, const QPoint& Local) {
    // Qt separates the button that caused an event from the buttons held during it. A move has no
    // cause but the left button is held; a release is caused by the left button and leaves none
    // held.
    const Qt::MouseButton B = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent E(Type, QPointF(Local), QPointF(Receiver->mapToGlobal(Local)), B, Held, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &E);
}

// Most tests work on Dlg directly, without a modal loop. Those about closing, or about the way the
// canvas opens the dialog, let the canvas make its own and answer it by script.
class FieldEditor : public testutil::TScriptedFixture {
protected:
    TForm Host{nullptr};
    TnpqJoinsEditor* Joins = nullptr;
    std::unique_ptr<TnpqModel> Model = MakeModel();
    TnpqTableForm* Win = nullptr;
    TfrmnpqField* Dlg = nullptr;

    void SetUp() override {
        Host.SetBounds(0, 0, 800, 600);
        Joins = new TnpqJoinsEditor(&Host);
        Joins->SetParent(&Host);
        Host.Show();
        // The canvas must have the model and the schema before it can be asked for the window of
        // CLIENTE below.
        Joins->SetIsDataModel(true);
        Joins->SetDataModel(Model.get());
        Joins->SetSchema(Model.get());
        Win = Joins->GetTableForm("CLIENTE");
        ASSERT_NE(Win, nullptr);
        // The dialog the canvas would make, loaded without showing it.
        Dlg = new TfrmnpqField(Joins);
        // The index and the list must be set before loading: the index says which table's fields
        // are read, and the list is the one rebuilt after a save.
        Dlg->TableIndex = 0;
        Dlg->TableList = Win->lstTable;
        Dlg->LoadFields();
    }
    TStringGrid* G() const { return Dlg->grdFields; }
    TnpqTable* Cli() const { return Model->Tables(0); }
    // Queues the answer to a message and so must come before the action that shows it. Despite its
    // name it serves questions too: button0 is OK or Yes, button1 is No and button2 is Cancel.
    void Error(const char* Text, const char* Button = "button0") {
        testutil::ExpectMessage(Script, QString::fromUtf8(Text), QString::fromLatin1(Button));
    }
    // Opens the canvas's dialog on CLIENTE; Body runs inside the modal window.
    void Open(std::function<void(TModalWindow&, TfrmnpqField&)> Body) {
        delete Dlg;  // the canvas makes its own
        Dlg = nullptr;
        // Item 0 of the list is "*", so 1 is the first field, CODIGO.
        Win->lstTable->SetItemIndex(1);
        Script.ExpectModal(QStringLiteral("frmnpqField")).Do([Body](TModalWindow& M) {
            Body(M, testutil::FormOf<TfrmnpqField>(M));
        });
        // Returns only after the window has closed, so Body has already run by then and the lines
        // after Open see the final state of the model.
        Joins->ShowFieldsEditor();
    }
};

TEST_F(FieldEditor, LoadShowsTheLayoutAndTheFieldsInPositionOrder) {
    EXPECT_EQ(S(Dlg->Caption()), "Editar Campos: CLIENTE");
    EXPECT_EQ(G()->FixedCols(), 1);
    EXPECT_EQ(G()->ColWidths(0), 12);
    EXPECT_EQ(G()->DefaultRowHeight(), 19);
    EXPECT_EQ(Row(G(), 0, 1, 12),
              "Apelido Campo|Nome do Campo|Legenda|Tipo|Tamanho|Alinhamento|Formatar|Itens Nomes|Itens Valores|"
              "Índice do Campo|Índice de tipo|Alinhe Índice");
    // Widths for columns 1 to 9, given before scaling to the screen. Column 0 is the fixed one,
    // hence the C - 1.
    const Integer Widths[] = {130, 132, 162, 74, 44, 50, 123, 124, 115};
    for (Integer C = 1; C <= 9; ++C) {
        EXPECT_EQ(G()->ColWidths(C), npqUtil::ScaleToScreen(Widths[C - 1])) << C;
    }
    // The last three columns have titles and values but no visible width. They carry the numbers
    // that saving needs.
    for (Integer C = 10; C <= 12; ++C) {
        EXPECT_LE(G()->ColWidths(C), 0) << C;
    }
    const TSpeedButton* Buttons[] = {Dlg->cmdAddField, Dlg->cmdRemoveField, Dlg->cmdRenameTable, Dlg->cmdHelp};
    QStringList Hints;
    for (const TSpeedButton* B : Buttons) {
        Hints << B->Hint();
        EXPECT_FALSE(B->Glyph() == nullptr || B->Glyph()->Empty()) << S(B->Hint());
    }
    EXPECT_EQ(S(Hints.join(u'|')), "Adicionar Campo|Remover Campo|Renomear Tabela|Ajuda");
    // The place of an entry in this list is the ordinal of its field type, so an entry added or
    // moved would shift the types behind the names.
    EXPECT_EQ(Dlg->cmbType->Items()->Count(), 38);
    EXPECT_EQ(S(Dlg->cmbType->Items()->Strings(37)), "FMTBcd");
    EXPECT_EQ(S(Dlg->cmbAlign->Items()->CommaText()), "Esquerda,Direita,Centro");

    ASSERT_EQ(G()->RowCount(), 4);
    // The last three cells read: field 0 of the model, type ordinal 3, alignment ordinal 1, which
    // is the "Direita" shown earlier in the row.
    EXPECT_EQ(Row(G(), 1), "CODIGO|CODIGO|CODIGO|Integer|0|Direita||||0|3|1");
    EXPECT_EQ(Row(G(), 2), "NOME|NOME|Nome do cliente|String|60|Esquerda|!|A;B||1|1|0");
    EXPECT_EQ(Row(G(), 3), "DATA|DATA|DATA|Date|0|Direita||||2|9|1");
    EXPECT_EQ(G()->Col(), 1);
    EXPECT_EQ(G()->Row(), 1);
    EXPECT_TRUE(G()->Options().Contains(goEditing));
    EXPECT_FALSE(Dlg->IsChanged);

    // Reordered positions, one shared and one past the count: those two are not listed.
    Cli()->Fields(0)->SetPosition(2);
    Cli()->Fields(2)->SetPosition(0);
    Cli()->CreateField("EXTRA", "EXTRA", ftInteger, 0);
    Cli()->Fields(3)->SetPosition(0);
    Cli()->CreateField("FORA", "FORA", ftInteger, 0);
    Cli()->Fields(4)->SetPosition(9);
    Cli()->Fields(1)->SetDataType(static_cast<TFieldType>(40));
    Dlg->LoadFields();
    // Five fields give five rows under the titles. Positions 0, 1 and 2 are DATA, NOME and CODIGO.
    // EXTRA loses position 0 to DATA, which has the lower index, and FORA is out of range, so the
    // rows for positions 3 and 4 stay blank.
    ASSERT_EQ(G()->RowCount(), 6);
    EXPECT_EQ(S(G()->Cols(1)->Text().remove(u'\r').replace(u'\n', u'|')), "Apelido Campo|DATA|NOME|CODIGO|||");
    // The list ends at ordinal 37, so a type without a name is shown as its number.
    EXPECT_EQ(S(G()->Cells(F::colType, 2)), "40");
}

TEST_F(FieldEditor, CellsPlaceTheirListsAndChoosingWritesNameAndOrdinal) {
    // The dialog is shown for real here, because the visibility and the place of the lists depend
    // on laid-out cells.
    Host.Hide();
    Dlg->Show();
    rtl::Application().ProcessMessages();
    G()->SetRow(2);
    G()->SetCol(F::colType);
    ASSERT_TRUE(Dlg->cmbType->Visible());
    EXPECT_FALSE(Dlg->cmbAlign->Visible());
    // The list opens on the type of the cell, with the ordinal serving directly as the index.
    EXPECT_EQ(Dlg->cmbType->ItemIndex(), ftString);
    QTableView* View = G()->TableView();
    const QRect Cell = View->visualRect(View->model()->index(2, F::colType));
    // The cell's rectangle is relative to the viewport, whereas the list is placed in the grid's
    // parent. The point is therefore moved into the view and then by the grid's own corner; the
    // extra pixel lets the list cover the border of the cell.
    const QPoint At = View->viewport()->mapTo(View, Cell.topLeft());
    EXPECT_EQ(Dlg->cmbType->Left(), G()->Left() + At.x() - 1);
    EXPECT_EQ(Dlg->cmbType->Top(), G()->Top() + At.y() - 1);
    // Typing is switched off while a list lies over the cell, so the name cannot come to differ
    // from its ordinal.
    EXPECT_FALSE(G()->Options().Contains(goEditing));

    Dlg->cmbType->SetItemIndex(16);
    // Choosing must write two cells, the visible name and the hidden ordinal, since saving works
    // from the ordinal.
    Dlg->cmbTypeChange(Dlg->cmbType);
    EXPECT_EQ(S(G()->Cells(F::colType, 2) + u'|' + G()->Cells(F::colTypeIndex, 2)), "Memo|16");
    EXPECT_TRUE(Dlg->IsChanged);

    // Moving to another column has to hide the list of the previous one before its own appears.
    G()->SetCol(F::colAlign);
    EXPECT_FALSE(Dlg->cmbType->Visible());
    ASSERT_TRUE(Dlg->cmbAlign->Visible());
    EXPECT_EQ(Dlg->cmbAlign->ItemIndex(), taLeftJustify);
    Dlg->cmbAlign->SetItemIndex(taCenter);
    Dlg->cmbAlignChange(Dlg->cmbAlign);
    EXPECT_EQ(S(G()->Cells(F::colAlign, 2) + u'|' + G()->Cells(F::colAlignIndex, 2)), "Centro|2");

    G()->SetCol(F::colIndex);
    EXPECT_FALSE(Dlg->cmbAlign->Visible());
    EXPECT_FALSE(G()->Options().Contains(goEditing));
    // A mask is free text, so typing in the cell is allowed again.
    G()->SetCol(F::colMask);
    EXPECT_TRUE(G()->Options().Contains(goEditing));
    G()->SetCol(F::colTypeIndex);  // hidden columns cannot be selected
    EXPECT_EQ(G()->Col(), F::colMask);

    // Narrows the grid so that its columns no longer fit; the check on the scroll bar's maximum
    // makes sure that there is something to scroll.
    G()->SetWidth(200);
    rtl::Application().ProcessMessages();
    G()->SetCol(F::colAlign);
    ASSERT_TRUE(Dlg->cmbAlign->Visible());
    ASSERT_GT(View->horizontalScrollBar()->maximum(), 0);
    View->horizontalScrollBar()->setValue(View->horizontalScrollBar()->maximum());
    // Going to the far end and back to 0 moves the bar at least once, wherever it started. The
    // list must go because of the scrolling itself, as it would otherwise float over the wrong
    // cell.
    View->horizontalScrollBar()->setValue(0);
    EXPECT_FALSE(Dlg->cmbAlign->Visible());
    Dlg->Hide();
}

TEST_F(FieldEditor, AddingAndRemovingRows) {
    // A new row goes in below the selected one: from row 2 it becomes row 3 and pushes DATA down
    // to row 4.
    G()->SetRow(2);
    Dlg->cmdAddField->Click();
    ASSERT_EQ(G()->RowCount(), 5);
    EXPECT_EQ(G()->Row(), 3);
    // The defaults are a left-aligned String of 25. The empty cell before the two ordinals is the
    // field index, which marks a row that has no field in the model yet.
    EXPECT_EQ(Row(G(), 3), "|||String|25|Esquerda|||||1|0");
    EXPECT_EQ(Row(G(), 4, 1, 1), "DATA");
    EXPECT_TRUE(Dlg->IsChanged);

    // The unsaved row goes without a question; nothing in the model changes.
    Dlg->cmdRemoveField->Click();
    EXPECT_EQ(G()->RowCount(), 4);
    // No keeps a saved field, Yes marks it deleted at once.
    G()->SetRow(2);
    Error("Remover [NOME] da tabela [CLIENTE] ?", "button1");
    Dlg->cmdRemoveField->Click();
    EXPECT_EQ(G()->RowCount(), 4);
    EXPECT_FALSE(Cli()->Fields(1)->IsDeleted);
    Error("Remover [NOME] da tabela [CLIENTE] ?", "button0");
    Dlg->cmdRemoveField->Click();
    EXPECT_EQ(G()->RowCount(), 3);
    // The field is only marked and keeps its slot, so the indexes held by the other rows stay
    // valid: DATA is still field 2.
    EXPECT_TRUE(Cli()->Fields(1)->IsDeleted);
    EXPECT_EQ(Row(G(), 2, 1, 1), "DATA");

    G()->SetRow(1);
    Error("Remover [CODIGO] da tabela [CLIENTE] ?", "button0");
    Dlg->cmdRemoveField->Click();
    // Only DATA is left at this point. The refusal comes instead of the question, not after it.
    Error("A tabela tem que ter um campo pelo menos");
    Dlg->cmdRemoveField->Click();
    EXPECT_EQ(G()->RowCount(), 2);
    EXPECT_FALSE(Cli()->Fields(2)->IsDeleted);
}

TEST_F(FieldEditor, ValidationShowsTheFirstFailure) {
    struct TCase {
        Integer Row;
        Integer Col;
        const char* Value;
        const char* Error;  // nullptr: valid
    };
    // Text, negative numbers and numbers that are too large get the same message, and spaces
    // around a number are ignored. A size of 0 is refused for the String in row 2 but accepted for
    // the Date in row 3. Aliases are compared without regard to case, so "codigo" clashes with
    // CODIGO in another row but not with the one it replaces.
    const TCase Cases[] = {
        {2, F::colSize, "abc", "Erro: O campo [NOME] contém um tamanho nulo."},
        {2, F::colSize, "-5", "Erro: O campo [NOME] contém um tamanho nulo."},
        {2, F::colSize, "99999999999", "Erro: O campo [NOME] contém um tamanho nulo."},
        {2, F::colSize, "70000", "Erro: O campo [NOME] contém um tamanho nulo."},
        {2, F::colSize, " 12 ", nullptr},
        {2, F::colSize, "0", "Erro: O campo [NOME] não pode ter um tamanho 0."},
        {3, F::colSize, "0", nullptr},
        {2, F::colAlias, " ", "Erro: Linha 2 contém um campo em branco pseudônimo."},
        {2, F::colName, "", "Erro: Linha 2 contém um nome de campo em branco."},
        {2, F::colAlias, "codigo", "Erro: O [CODIGO] pseudônimo de campo não é sem igual."},
        {1, F::colAlias, "codigo", nullptr},
    };
    for (const TCase& Case : Cases) {
        // Loads the grid afresh, so that the bad value of one case does not carry over into the
        // next.
        Dlg->LoadFields();
        G()->SetCells(Case.Col, Case.Row, QString::fromLatin1(Case.Value));
        if (Case.Error != nullptr) {
            Error(Case.Error);
        }
        EXPECT_EQ(Dlg->ValidateFields(), Case.Error == nullptr) << Case.Value;
    }

    // Aliases equal in their first 128 characters are the same alias.
    Dlg->LoadFields();
    // The two aliases differ only in character 129, past the compared length. The message still
    // shows the first one in full.
    const QString Long(128, u'X');
    G()->SetCells(F::colAlias, 1, Long + "A");
    G()->SetCells(F::colAlias, 2, Long + "B");
    Error(S(QStringLiteral("Erro: O [%1] pseudônimo de campo não é sem igual.").arg(Long + "A")).c_str());
    EXPECT_FALSE(Dlg->ValidateFields());

    // A blank size becomes 25.
    Dlg->LoadFields();
    // Validation does more than check: it writes the default into the cell, so a later save finds
    // a number there.
    G()->SetCells(F::colSize, 3, "");
    EXPECT_TRUE(Dlg->ValidateFields());
    EXPECT_EQ(S(G()->Cells(F::colSize, 3)), "25");
}

TEST_F(FieldEditor, SavingWritesEveryPropertyRenamesThroughTheModelAndRebuildsTheList) {
    G()->SetRow(3);
    Dlg->cmdAddField->Click();
    G()->SetCells(F::colAlias, 4, "FONE");
    G()->SetCells(F::colName, 4, "TELEFONE");
    // Left blank on purpose; ValidateFields fills in the 25 that the saved field must have.
    G()->SetCells(F::colSize, 4, "");
    G()->SetCells(F::colAlias, 1, "CODCLIENTE");
    G()->SetCells(F::colAlias, 2, "NOMECLI");
    G()->SetCells(F::colCaption, 2, "Cliente");
    G()->SetCells(F::colMask, 2, ">");
    G()->SetCells(F::colNames, 2, "X;Y;Z");
    G()->SetCells(F::colValues, 2, "1;2;3");
    G()->SetCells(F::colType, 2, "Memo");
    G()->SetCells(F::colTypeIndex, 2, "16");
    // Only the hidden ordinal changes, while the visible cell still says "Esquerda". The field is
    // saved as centred, so the ordinal is what counts.
    G()->SetCells(F::colAlignIndex, 2, "2");
    G()->SetCells(F::colSize, 2, " 80 ");
    // The third row (DATA) dragged onto the first.
    Dlg->DragRow = 3;
    const QRect First = G()->TableView()->visualRect(G()->TableView()->model()->index(1, 1));
    // Calls the drop handler directly. The row dropped on is found from the height, here the
    // middle of row 1; DragRow says which row is moved.
    Dlg->grdFieldsDragDrop(G(), G(), 5, First.center().y());
    EXPECT_EQ(Row(G(), 1, 1, 1) + Row(G(), 2, 1, 1) + Row(G(), 3, 1, 1), "DATACODCLIENTENOMECLI");
    ASSERT_TRUE(Dlg->ValidateFields());
    ASSERT_TRUE(Dlg->SaveFields());
    EXPECT_FALSE(Dlg->IsChanged);

    ASSERT_EQ(Cli()->FieldCount(), 4);
    // The new row now knows its field, so another save would update that field instead of creating
    // a second one.
    EXPECT_EQ(S(G()->Cells(F::colIndex, 4)), "3");
    const TnpqField* Fone = Cli()->Fields(3);
    EXPECT_EQ(S(Fone->FieldAlias() + u'|' + Fone->FieldName()), "FONE|TELEFONE");
    EXPECT_EQ(Fone->DataType(), ftString);
    EXPECT_EQ(Fone->DataSize(), 25);
    EXPECT_EQ(Fone->Alignment(), taLeftJustify);
    // Fields are reached by their index in the model, which dragging does not alter. Only the
    // positions change: DATA, field 2, goes to 0, CODIGO to 1, NOME to 2 and the new field to 3.
    const TnpqField* Nome = Cli()->Fields(1);
    EXPECT_EQ(S(Nome->FieldAlias() + u'|' + Nome->GetCaption() + u'|' + Nome->Mask()), "NOMECLI|Cliente|>");
    EXPECT_EQ(S(Nome->CtrlNames()), "X\r\nY\r\nZ");
    EXPECT_EQ(S(Nome->CtrlValues()), "1\r\n2\r\n3");
    EXPECT_EQ(Nome->DataType(), ftMemo);
    EXPECT_EQ(Nome->DataSize(), 80);
    EXPECT_EQ(Nome->Alignment(), taCenter);
    EXPECT_EQ(Cli()->Fields(2)->Position(), 0);
    EXPECT_EQ(Cli()->Fields(0)->Position(), 1);
    EXPECT_EQ(Nome->Position(), 2);
    EXPECT_EQ(Fone->Position(), 3);
    // The join was made with CODIGO and must follow the rename, or it would point to an alias that
    // no longer exists.
    EXPECT_EQ(S(Model->Joins(0)->Fields(0)->LeftFieldAlias()), "CODCLIENTE");
    // The list on the canvas follows the positions, not the indexes, with "*" always in front.
    EXPECT_EQ(Items(Win->lstTable), "*|DATA|CODCLIENTE|NOMECLI|FONE");

    // Saved, the model survives a data-model file.
    QTemporaryDir Dir;
    const QString File = Dir.filePath("m.ndm");
    ASSERT_TRUE(Model->SaveToFile(File));
    // A separate, empty model, so the values checked below can only have come from the file.
    TnpqModel Back;
    ASSERT_TRUE(Back.LoadFromFile(File));
    const TnpqTable* T = Back.TableByAlias("CLIENTE");
    ASSERT_NE(T, nullptr);
    const TnpqField* B = T->FieldByAlias("NOMECLI");
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(S(B->CtrlNames()), "X\r\nY\r\nZ");
    EXPECT_EQ(B->DataSize(), 80);
    EXPECT_EQ(B->Position(), 2);
    ASSERT_NE(T->FieldByAlias("FONE"), nullptr);
    EXPECT_EQ(S(Back.Joins(0)->Fields(0)->LeftFieldAlias()), "CODCLIENTE");
}

TEST_F(FieldEditor, AMouseDragPastTheDistanceMovesTheRowAndSavingRenumbers) {
    Host.Hide();
    Dlg->Show();
    QApplication::setActiveWindow(Dlg->Widget());
    rtl::Application().ProcessMessages();
    QTableView* View = G()->TableView();
    // Middle of the name cell in row R, in viewport coordinates, which is what Mouse expects for
    // V.
    const auto At = [View](int R) { return View->visualRect(View->model()->index(R, F::colName)).center(); };
    QWidget* V = View->viewport();
    // A press and a move short of the drag distance start nothing.
    Mouse(QEvent::MouseButtonPress, V, At(3));
    Mouse(QEvent::MouseMove, V, At(3) + QPoint(1, 0));
    EXPECT_FALSE(rtl::Dragging());
    // Far enough to start a drag, but sideways, so the pointer is still on row 3 and that is the
    // row picked up.
    Mouse(QEvent::MouseMove, V, At(3) + QPoint(QApplication::startDragDistance() + 2, 0));
    ASSERT_TRUE(rtl::Dragging());
    Mouse(QEvent::MouseMove, V, At(1));
    Mouse(QEvent::MouseMove, V, At(1));
    Mouse(QEvent::MouseButtonRelease, V, At(1));
    EXPECT_FALSE(rtl::Dragging());
    EXPECT_EQ(S(G()->Cols(F::colAlias)->Text().remove(u'\r').replace(u'\n', u'|')), "Apelido Campo|DATA|CODIGO|NOME|");
    EXPECT_TRUE(Dlg->IsChanged);
    ASSERT_TRUE(Dlg->SaveFields());
    // Read in the order of the rows now shown, DATA, CODIGO and NOME, the positions must be 0, 1
    // and 2.
    EXPECT_EQ(S(QStringLiteral("%1%2%3").arg(Cli()->Fields(2)->Position()).arg(Cli()->Fields(0)->Position())
                  .arg(Cli()->Fields(1)->Position())), "012");
    Dlg->Hide();
}

TEST_F(FieldEditor, AFailedCreationStopsTheSaveAndKeepsTheGrid) {
    auto* T = new TFailingTable;
    T->SetDatabaseName("BASE");
    T->SetTableName("CLIENTE2");
    T->SetTableAlias("CLIENTE2");
    T->Fields(T->CreateField("CODIGO", "CODIGO", ftInteger, 0))->SetPosition(0);
    // Puts the failing table in the place of one made just for this purpose. The test keeps using
    // T but does not delete it.
    Model->SetTables(Model->CreateTable("BASE", "OUTRA", "OUTRA"), T);
    // The schema is set again so that the canvas has a window for the table just added.
    Joins->SetSchema(Model.get());
    TnpqTableForm* W = Joins->GetTableForm("CLIENTE2");
    ASSERT_NE(W, nullptr);
    Dlg->TableIndex = W->TableIndex();
    Dlg->TableList = W->lstTable;
    Dlg->LoadFields();
    Dlg->cmdAddField->Click();
    G()->SetCells(F::colAlias, 2, "A");
    G()->SetCells(F::colName, 2, "A");
    Dlg->cmdAddField->Click();
    G()->SetCells(F::colAlias, 3, "B");
    G()->SetCells(F::colName, 3, "B");
    // An existing field is renamed in the same save, to show whether anything is written to it
    // when a creation fails.
    G()->SetCells(F::colAlias, 1, "COD");
    // Lets A be created and makes B fail, which stops the save between two new fields.
    T->FailAfter = 1;
    Error("Erro: sem espaço para o campo");
    EXPECT_FALSE(Dlg->SaveFields());
    // The field made before the failure stays and its row knows it; nothing else was written.
    EXPECT_EQ(T->FieldCount(), 2);
    // Row 2 has received index 1, the field made for A. Row 3 has none, so B is still to be
    // created.
    EXPECT_EQ(S(G()->Cells(F::colIndex, 2) + u'|' + G()->Cells(F::colIndex, 3)), "1|");
    // New fields are created before anything is written to existing ones, so the rename to COD has
    // not happened.
    EXPECT_EQ(S(T->Fields(0)->FieldAlias()), "CODIGO");
    EXPECT_EQ(Row(G(), 3, 1, 2), "B|B");
    EXPECT_EQ(Items(W->lstTable), "*|CODIGO");
    // Saved again once creating works: the first new field is reused.
    T->FailAfter = -1;
    ASSERT_TRUE(Dlg->SaveFields());
    // Three fields and not four: the retry used the field already made for A and created only B.
    ASSERT_EQ(T->FieldCount(), 3);
    EXPECT_EQ(S(T->Fields(0)->FieldAlias() + u'|' + T->Fields(1)->FieldAlias() + u'|' + T->Fields(2)->FieldAlias()),
              "COD|A|B");
    EXPECT_EQ(Items(W->lstTable), "*|COD|A|B");
}

TEST_F(FieldEditor, SwappedAliasesSaveAndAnAliasHeldOutsideTheGridIsRefused) {
    // During a swap each new alias is still held by the other field. Renaming one by one with a
    // check against the model would refuse the first, so the save must judge the final set of
    // aliases.
    G()->SetCells(F::colAlias, 1, "NOME");
    G()->SetCells(F::colAlias, 2, "CODIGO");
    ASSERT_TRUE(Dlg->ValidateFields());
    ASSERT_TRUE(Dlg->SaveFields());
    EXPECT_EQ(S(Cli()->Fields(0)->FieldAlias() + u'|' + Cli()->Fields(1)->FieldAlias()), "NOME|CODIGO");
    // The join still means field 0, which is now called NOME. Following the text instead of the
    // field would have left it on the wrong one.
    EXPECT_EQ(S(Model->Joins(0)->Fields(0)->LeftFieldAlias()), "NOME");

    // A live field the grid does not list (a shared position) keeps its alias.
    Cli()->CreateField("OCULTO", "OCULTO", ftInteger, 0);
    Cli()->Fields(3)->SetPosition(0);
    Dlg->LoadFields();
    ASSERT_EQ(G()->RowCount(), 5);
    // The clash is found without regard to case, and the message quotes the alias as it was typed.
    G()->SetCells(F::colAlias, 3, "oculto");
    // A harmless change in another row, there to show that a refused save writes nothing at all.
    G()->SetCells(F::colCaption, 1, "mudou");
    Error("Erro: Apelido de Campo [oculto] já existe");
    EXPECT_FALSE(Dlg->SaveFields());
    EXPECT_EQ(S(Cli()->Fields(2)->FieldAlias()), "DATA");
    EXPECT_EQ(S(Cli()->Fields(0)->GetCaption()), "CODIGO");  // the caption saved with the swap
    EXPECT_EQ(S(G()->Cells(F::colAlias, 3) + u'|' + G()->Cells(F::colCaption, 1)), "oculto|mudou");
}

TEST_F(FieldEditor, ClosingAChangedDialogValidatesThenAsks) {
    // Validation failure keeps it open, Cancel keeps it open, No closes without saving.
    Open([this](TModalWindow& M, TfrmnpqField& D) {
        EXPECT_EQ(&D, Joins->FieldForm());
        D.grdFields->SetCells(F::colSize, 2, "abc");
        // Writing cells from code does not count as an edit, so the flag is set by hand; without
        // it the dialog would close without asking.
        D.IsChanged = true;
        TLiveWindow Live(M);
        // Validation comes before the question, so an invalid grid is reported and the question is
        // not asked.
        Error("Erro: O campo [NOME] contém um tamanho nulo.");
        Live.Close(mrCancel);
        EXPECT_TRUE(D.Visible());
        D.grdFields->SetCells(F::colSize, 2, "61");
        Error("Salvar mudanças para a tabela [CLIENTE]?", "button2");
        Live.Close(mrCancel);
        EXPECT_TRUE(D.Visible());
        Error("Salvar mudanças para a tabela [CLIENTE]?", "button1");
        Live.Close(mrCancel);
    });
    // The 61 typed before answering No was dropped.
    EXPECT_EQ(Cli()->Fields(1)->DataSize(), 60);
    EXPECT_TRUE(Joins->IsChanged);

    // A second use loads again; Yes with a failing save stays open, then Yes saves and closes.
    Joins->IsChanged = false;
    Cli()->CreateField("OCULTO", "OCULTO", ftInteger, 0);
    // Position 0 already belongs to CODIGO, so the grid does not list this field and validation
    // cannot see its alias. Only the save can find the clash.
    Cli()->Fields(3)->SetPosition(0);
    Open([this](TModalWindow& M, TfrmnpqField& D) {
        // The size rejected the first time must not reappear: the dialog shows what the model
        // holds.
        EXPECT_EQ(S(D.grdFields->Cells(F::colSize, 2)), "60");
        TLiveWindow Live(M);
        D.grdFields->SetCells(F::colAlias, 2, "OCULTO");
        D.IsChanged = true;
        Error("Salvar mudanças para a tabela [CLIENTE]?", "button0");
        // One attempt to close shows two messages, the question and then the failure of the save,
        // so both are queued beforehand.
        Error("Erro: Apelido de Campo [OCULTO] já existe");
        Live.Close(mrCancel);
        EXPECT_TRUE(D.Visible());
        D.grdFields->SetCells(F::colAlias, 2, "NOMECLI");
        Error("Salvar mudanças para a tabela [CLIENTE]?", "button0");
        Live.Close(mrCancel);
    });
    EXPECT_EQ(S(Cli()->Fields(1)->FieldAlias()), "NOMECLI");
    EXPECT_TRUE(Joins->IsChanged);
}

TEST_F(FieldEditor, AFieldRemovedStaysRemovedWhenTheDialogClosesUnsaved) {
    Open([this](TModalWindow& M, TfrmnpqField& D) {
        TLiveWindow Live(M);
        D.grdFields->SetRow(3);
        Error("Remover [DATA] da tabela [CLIENTE] ?", "button0");
        Live.Click("cmdRemoveField");
        // Removing a field counts as a change, so closing asks. Answering No does not bring the
        // field back, because the mark went into the model at the moment of removal.
        Error("Salvar mudanças para a tabela [CLIENTE]?", "button1");
        Live.Close(mrCancel);
    });
    EXPECT_TRUE(Cli()->Fields(2)->IsDeleted);
}

TEST_F(FieldEditor, HelpAndRenameFromTheToolbar) {
    testutil::THelpRecorder Help;
    Open([this](TModalWindow& M, TfrmnpqField& D) {
        TLiveWindow Live(M);
        // The key and the button must lead to the same topic, which is why the recorder holds the
        // same entry twice.
        Live.PressKey(VK_F1);
        Live.Click("cmdHelp");
        Win->lstTable->SetItemIndex(1);
        // The rename window opens over this one, so its answer is queued just before the click.
        Script.ExpectModal(QStringLiteral("frmnpqRename")).Do([](TModalWindow& R) {
            auto& Rn = testutil::FormOf<TfrmnpqRename>(R);
            Rn.txtTableAlias->SetText("CLI");
            TLiveWindow(R).Click("cmdOk");
        });
        Live.Click("cmdRenameTable");
        // The title follows the new alias at once, and so does the question asked on closing.
        EXPECT_EQ(S(D.Caption()), "Editar Campos: CLI");
        // The keys released in the grid count as changes.
        Error("Salvar mudanças para a tabela [CLI]?", "button1");
        Live.Close(mrCancel);
    });
    EXPECT_EQ(S(Help.Opened.join(u'|')), "npqUSER.HLP?contexto=12|npqUSER.HLP?contexto=12");
    // The rename goes straight to the model and stays, although the question was answered with No.
    EXPECT_EQ(S(Cli()->TableAlias()), "CLI");
}

TEST_F(FieldEditor, TheCanvasMenuOpensTheEditorAndYesSaves) {
    delete Dlg;
    Win->lstTable->SetItemIndex(2);
    Script.ExpectModal(QStringLiteral("frmnpqField")).Do([this](TModalWindow& M) {
        auto& D = testutil::FormOf<TfrmnpqField>(M);
        TLiveWindow Live(M);
        D.grdFields->SetRow(2);
        Live.Click("cmdAddField");
        // Texts as the cell editor hands them to the grid; they mark the dialog changed.
        D.IsChanged = false;
        // Goes through the view's own model, as typing does, unlike SetCells, which leaves the
        // flag alone.
        QAbstractItemModel* Cells = D.grdFields->TableView()->model();
        Cells->setData(Cells->index(3, F::colAlias), QStringLiteral("EMAIL"), Qt::EditRole);
        Cells->setData(Cells->index(3, F::colName), QStringLiteral("EMAIL"), Qt::EditRole);
        EXPECT_TRUE(D.IsChanged);
        Error("Salvar mudanças para a tabela [CLIENTE]?", "button0");
        Live.Close(mrCancel);
    });
    // The whole script runs within this click, so the model can be checked right after it.
    Joins->popEditFields->Click();
    ASSERT_EQ(Cli()->FieldCount(), 4);
    EXPECT_EQ(S(Cli()->Fields(3)->FieldAlias()), "EMAIL");
    // The new field is the last in the model, index 3, but takes position 2 because it was
    // inserted below NOME; DATA moves on to 3.
    EXPECT_EQ(Cli()->Fields(3)->Position(), 2);
    EXPECT_EQ(Cli()->Fields(2)->Position(), 3);
    EXPECT_EQ(Items(Win->lstTable), "*|CODIGO|NOME|EMAIL|DATA");
}

}  // namespace
