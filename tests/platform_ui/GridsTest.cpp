// TStringGrid: defaults, sparse cells and resizing, row and column views, OnSelectCell on moves by
// code and by the user, Selection with the options, and painting through OnDrawCell.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/Canvas.h"
#include "platform/widgets/Grids.h"

namespace {
std::string Str(const TGridRect& R) {
    return QStringLiteral("(%1,%2,%3,%4)").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom).toStdString();
}
}  // namespace

TEST(GridsDefaults, AreThePlatforms) {
    TStringGrid Grid;
    EXPECT_EQ(Grid.ColCount(), 5);
    EXPECT_EQ(Grid.RowCount(), 5);
    EXPECT_EQ(Grid.FixedCols(), 1);
    EXPECT_EQ(Grid.FixedRows(), 1);
    EXPECT_EQ(Grid.DefaultColWidth(), 64);
    EXPECT_EQ(Grid.DefaultRowHeight(), 24);
    EXPECT_EQ(Grid.Col(), 1);
    EXPECT_EQ(Grid.Row(), 1);
    EXPECT_EQ(Str(Grid.Selection()), "(1,1,1,1)");
    EXPECT_TRUE(Grid.Options().Contains(goRangeSelect));
    EXPECT_FALSE(Grid.Options().Contains(goEditing));
    EXPECT_EQ(Grid.TableView()->model()->rowCount(), 5);
    EXPECT_EQ(Grid.TableView()->columnWidth(4), 64 + 1);  // and the grid line
    EXPECT_EQ(Grid.TableView()->rowHeight(4), 24 + 1);
    EXPECT_FALSE(Grid.TableView()->model()->flags(Grid.TableView()->model()->index(0, 2)) &
                 Qt::ItemIsSelectable);
}

TEST(GridsCells, AreSparseAndShrinkingDropsTheOutside) {
    TStringGrid Grid;
    TObject Data;
    Grid.SetCells(2, 3, "x");
    Grid.SetObjects(4, 4, &Data);
    Grid.SetCells(7, 1, "fora");  // outside the counts: kept, not shown
    EXPECT_EQ(Grid.Cells(2, 3).toStdString(), "x");
    EXPECT_EQ(Grid.Objects(4, 4), &Data);
    EXPECT_EQ(Grid.Cells(9, 9).toStdString(), "");
    EXPECT_EQ(Grid.TableView()->model()->index(3, 2).data().toString().toStdString(), "x");
    Grid.SetColCount(8);
    EXPECT_EQ(Grid.Cells(7, 1).toStdString(), "fora");
    Grid.SetRowCount(4);
    EXPECT_EQ(Grid.Objects(4, 4), nullptr);
    EXPECT_EQ(Grid.Cells(2, 3).toStdString(), "x");
    EXPECT_THROW(Grid.Cells(-1, 0), EInvalidGridOperation);
    EXPECT_THROW(Grid.SetCells(0, -1, "y"), EInvalidGridOperation);
}

TEST(GridsCounts, FixedCountsStayBelowTheCounts) {
    TStringGrid Grid;
    EXPECT_THROW(Grid.SetFixedCols(5), EInvalidGridOperation);
    EXPECT_THROW(Grid.SetFixedRows(-1), EInvalidGridOperation);
    Grid.SetColCount(1);
    EXPECT_EQ(Grid.FixedCols(), 0);
    EXPECT_EQ(Grid.Col(), 0);
    Grid.SetRowCount(0);
    EXPECT_EQ(Grid.RowCount(), 1);
    EXPECT_EQ(Grid.FixedRows(), 0);
    Grid.SetColCount(3);
    Grid.SetRowCount(3);
    Grid.SetFixedCols(2);
    EXPECT_EQ(Grid.Col(), 2);
    Grid.SetColWidths(1, 10);
    Grid.SetColCount(4);
    EXPECT_EQ(Grid.ColWidths(1), 10);
    EXPECT_EQ(Grid.ColWidths(3), 64);
    EXPECT_EQ(Grid.TableView()->columnWidth(1), 11);
    Grid.SetDefaultRowHeight(18);
    EXPECT_EQ(Grid.RowHeights(2), 18);
    EXPECT_THROW(Grid.ColWidths(4), EInvalidGridOperation);
}

TEST(GridsLines, RowsAndColsAreViewsOfTheCells) {
    TStringGrid Grid;
    Grid.Rows(0)->SetCommaText("Código,Nome,Valor");
    EXPECT_EQ(Grid.Cells(1, 0).toStdString(), "Nome");
    EXPECT_EQ(Grid.Rows(0)->Count(), 5);
    EXPECT_EQ(Grid.Rows(0)->CommaText().toStdString(), "Código,Nome,Valor,,");
    TStrings* Col = Grid.Cols(2);
    EXPECT_EQ(Col->Strings(0).toStdString(), "Valor");
    Col->Put(3, "10");
    EXPECT_EQ(Grid.Cells(2, 3).toStdString(), "10");
    EXPECT_EQ(Col->Add(""), 1);  // the first empty cell, as a space
    EXPECT_EQ(Grid.Cells(2, 1).toStdString(), " ");
    EXPECT_EQ(Col->Add("a"), 2);
    EXPECT_EQ(Col->Add("b"), 4);
    EXPECT_EQ(Col->Add("c"), -1);
    EXPECT_THROW(Col->Insert(0, "x"), EInvalidGridOperation);
    EXPECT_THROW(Col->Delete(0), EInvalidGridOperation);
    Col->Clear();
    EXPECT_EQ(Grid.Cells(2, 0).toStdString(), "");
    EXPECT_THROW(Grid.Rows(5), EInvalidGridOperation);
}

TEST(GridsSelect, OnSelectCellDecidesMovesByCodeAndByTheUser) {
    TStringGrid Grid;
    std::vector<std::string> Asked;
    Grid.OnSelectCell = [&](TObject*, Integer ACol, Integer ARow, bool& CanSelect) {
        Asked.push_back(std::to_string(ACol) + "," + std::to_string(ARow));
        CanSelect = ACol != 3;
    };
    struct Step {
        const char* What;
        std::function<void()> Do;
        Integer Col, Row;
    };
    QItemSelectionModel* View = Grid.TableView()->selectionModel();
    QAbstractItemModel* Model = Grid.TableView()->model();
    const Step Steps[] = {
        {"Col by code", [&] { Grid.SetCol(2); }, 2, 1},
        {"refused by code", [&] { Grid.SetCol(3); }, 2, 1},
        {"Row by code", [&] { Grid.SetRow(4); }, 2, 4},
        {"user", [&] { View->setCurrentIndex(Model->index(2, 4), QItemSelectionModel::ClearAndSelect); }, 4,
         2},
        {"refused user",
         [&] { View->setCurrentIndex(Model->index(1, 3), QItemSelectionModel::ClearAndSelect); }, 4, 2},
    };
    for (const Step& S : Steps) {
        S.Do();
        EXPECT_EQ(Grid.Col(), S.Col) << S.What;
        EXPECT_EQ(Grid.Row(), S.Row) << S.What;
        EXPECT_EQ(View->currentIndex().column(), S.Col) << S.What;
        EXPECT_EQ(View->currentIndex().row(), S.Row) << S.What;
    }
    EXPECT_EQ(Asked, (std::vector<std::string>{"2,1", "3,1", "2,4", "4,2", "3,1"}));
    EXPECT_THROW(Grid.SetCol(5), EInvalidGridOperation);
}

TEST(GridsSelect, SelectionFollowsTheOptions) {
    struct Case {
        TGridOptions Options;
        const char* Selection;
    };
    const Case Cases[] = {
        {TGridOptions{goRangeSelect}, "(1,2,3,4)"},
        {TGridOptions{}, "(3,4,3,4)"},
        {TGridOptions{goRowSelect, goRangeSelect}, "(1,2,4,4)"},
    };
    for (const Case& C : Cases) {
        TStringGrid Grid;
        Grid.SetOptions(C.Options);
        Grid.SetSelection({1, 2, 3, 4});
        EXPECT_EQ(Str(Grid.Selection()), C.Selection);
        EXPECT_EQ(Grid.Col(), 3);
        EXPECT_EQ(Grid.Row(), 4);
        const QModelIndexList Selected = Grid.TableView()->selectionModel()->selectedIndexes();
        const TGridRect R = Grid.Selection();
        EXPECT_EQ(Selected.size(), (R.Right - R.Left + 1) * (R.Bottom - R.Top + 1)) << C.Selection;
    }
}

TEST(GridsDraw, OnDrawCellSeesEveryVisibleCellWithItsState) {
    struct Case {
        bool DefaultDrawing;
        QRgb Corner;  // pixel of cell (2, 2), painted by the handler only when asked
    };
    for (const Case& C : {Case{true, qRgb(255, 255, 255)}, Case{false, qRgb(0, 0, 255)}}) {
        TStringGrid Grid;
        Grid.SetBounds(0, 0, 400, 200);
        Grid.SetDefaultDrawing(C.DefaultDrawing);
        Grid.SetCells(2, 2, "abc");
        int Fixed = 0, Selected = 0, Calls = 0;
        TRect Cell22;
        Grid.OnDrawCell = [&](TObject*, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State) {
            ++Calls;
            Fixed += State.Contains(gdFixed);
            Selected += State.Contains(gdSelected);
            if (ACol == 2 && ARow == 2) {
                Cell22 = Rect;
                if (!C.DefaultDrawing) {
                    Grid.Canvas()->Brush()->SetColor(clBlue);
                    Grid.Canvas()->FillRect(Rect);
                }
            }
        };
        const QImage Image = Grid.TableView()->viewport()->grab().toImage();
        EXPECT_EQ(Calls, 25) << C.DefaultDrawing;
        EXPECT_EQ(Fixed, 9);
        EXPECT_EQ(Selected, 1);
        EXPECT_EQ(Cell22.Width(), 64);
        EXPECT_EQ(Cell22.Height(), 24);
        EXPECT_EQ(Image.pixel(Cell22.Right - 3, Cell22.Bottom - 3), C.Corner) << C.DefaultDrawing;
    }
}

TEST(GridsEdit, OnSetEditTextHearsTheUsersTextAndNotTheCodes) {
    TStringGrid Grid;
    Grid.SetOptions(Grid.Options().Include(goEditing));
    std::vector<std::string> Heard;
    Grid.OnSetEditText = [&](TObject*, Integer ACol, Integer ARow, const QString& Value) {
        // The cell holds the text by then.
        EXPECT_EQ(Grid.Cells(ACol, ARow), Value);
        Heard.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + "=" + Value.toStdString());
    };
    Grid.SetCells(2, 2, QStringLiteral("código"));
    QAbstractItemModel* Model = Grid.TableView()->model();
    EXPECT_TRUE(Model->flags(Model->index(2, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Model->flags(Model->index(0, 2)) & Qt::ItemIsEditable);
    Model->setData(Model->index(2, 3), QStringLiteral("usuário"), Qt::EditRole);
    EXPECT_EQ(Heard, (std::vector<std::string>{"3,2=usuário"}));
    EXPECT_EQ(Grid.Cells(3, 2), QStringLiteral("usuário"));
}
