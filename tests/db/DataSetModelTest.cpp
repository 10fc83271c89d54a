/*
 * Drives TDataSetTableModel over a small vector dataset and checks that rows, columns, cell texts
 * and the current row follow the dataset, and that writes through the model reach its fields. In
 * the fixture Data feeds Source, and Source feeds both Model and Counter, so the model and the
 * scroll counter hear the same events. SetUp opens and fills the dataset, then zeroes the
 * counters, so a fixture test sees just the resets, repaints and row changes of its own steps.
 * Model rows count from 0 while RecNo counts from 1: row 1 is RecNo 2. The lifetime test builds
 * its own objects, because it destroys them in different orders.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db/DataSetModel.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Variant.h"
#include "tests/db/VectorDataSet.h"

namespace {

// Counts the scrolls its source passes on.
class TScrollCounter : public TDataLink {
public:
    int Scrolls = 0;

protected:
    void DataSetScrolled(Integer) override { ++Scrolls; }
};

class DataSetModelTest : public ::testing::Test {
protected:
    // Field definitions come first, because Open builds the default fields from them. The handlers
    // are attached before the fill, so opening and appending raise the counters too; OpenAndFill
    // wipes that at its end.
    void SetUp() override {
        Data.SetName(QStringLiteral("Tabela"));
        Data.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        Data.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
        Data.FieldDefs()->Add(QStringLiteral("OCULTO"), ftString, 10);
        Data.AfterScroll = [this](TDataSet*) { ++AfterScrolls; };
        Source.SetDataSet(&Data);
        Model.SetDataSource(&Source);
        Counter.SetDataSource(&Source);
        Model.OnCurrentRowChanged = [this](int Row) { CurrentRows.push_back(Row); };
        QObject::connect(&Model, &QAbstractItemModel::modelReset, [this] { ++Resets; });
        QObject::connect(&Model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& From, const QModelIndex& To) {
                             Changed.push_back({From.row(), From.column(), To.row(), To.column()});
                         });
        OpenAndFill();
    }

    // Leaves three records with IDs 1 to 3 and the cursor on the first. The label, the text
    // handler and the visibility are set after Open, since default fields exist just while the
    // dataset is open; closing and reopening loses these settings.
    void OpenAndFill() {
        Data.Open();
        Data.AppendRecord({1, QStringLiteral("Ana"), QStringLiteral("x")});
        Data.AppendRecord({2, QStringLiteral("Bia"), QStringLiteral("y")});
        // The null NOME gives the tests a cell without a value at row 2, column 1.
        Data.AppendRecord({3, QVariant(), QStringLiteral("z")});
        Data.First();
        Nome()->SetDisplayLabel(QStringLiteral("Nome do cliente"));
        // The brackets make the two texts of a field tell apart: "Ana" reads "<Ana>" as display
        // text and "Ana" as edit text. A null becomes "<>", because the handler wraps the empty
        // AsString as well.
        Nome()->OnGetText = [](TField* Sender, QString& Text, bool DisplayText) {
            Text = DisplayText ? QStringLiteral("<%1>").arg(Sender->AsString()) : Sender->AsString();
        };
        Data.FieldByName(QStringLiteral("OCULTO"))->SetVisible(false);
        // Must stay after the steps above, which raise resets and scrolls of their own.
        Resets = 0;
        Changed.clear();
        CurrentRows.clear();
        AfterScrolls = 0;
        Counter.Scrolls = 0;
    }

    // Looks the field up on each call, because Close frees the default fields and a stored pointer
    // would dangle after a reopen.
    TField* Nome() const { return Data.FieldByName(QStringLiteral("NOME")); }
    TField* Id() const { return Data.FieldByName(QStringLiteral("ID")); }
    QModelIndex Cell(int Row, int Column) const { return Model.index(Row, Column); }
    // An empty variant turns into "", so a null without a text handler and a cell beyond the
    // records read the same here. Tests that must tell them apart use data() directly.
    QString Display(int Row, int Column) const {
        return Model.data(Cell(Row, Column), Qt::DisplayRole).toString();
    }

    // The inclusive corners of one dataChanged signal: top left, then bottom right.
    struct TChange {
        int Row, Column, ToRow, ToColumn;
    };

    // The declaration order matters: members are destroyed in reverse, so Counter and Model go
    // before Source, and Source before Data.
    TVectorDataSet Data;
    TDataSource Source;
    TDataSetTableModel Model;
    TScrollCounter Counter;
    int Resets = 0;
    int AfterScrolls = 0;
    std::vector<TChange> Changed;
    std::vector<int> CurrentRows;
};

TEST_F(DataSetModelTest, ShowsVisibleFieldsAndRecords) {
    EXPECT_EQ(Model.rowCount(), 3);
    EXPECT_EQ(Model.columnCount(), 2);
    EXPECT_EQ(Model.Field(0), Id());
    EXPECT_EQ(Model.Field(1), Nome());
    // Columns number the visible fields only. The dataset has three fields, but OCULTO is hidden,
    // so column 2 has no field and OCULTO has column -1.
    EXPECT_EQ(Model.Field(2), nullptr);
    EXPECT_EQ(Model.FieldColumn(Nome()), 1);
    EXPECT_EQ(Model.FieldColumn(Data.FieldByName("OCULTO")), -1);
    EXPECT_EQ(Model.headerData(0, Qt::Horizontal).toString(), "ID");
    EXPECT_EQ(Model.headerData(1, Qt::Horizontal).toString(), "Nome do cliente");
    // The vertical header shows the record number counted from 1, so section 1 reads 2.
    EXPECT_EQ(Model.headerData(1, Qt::Vertical).toInt(), 2);
}

TEST_F(DataSetModelTest, CellsByRole) {
    struct Case {
        int Row, Column, Role;
        QVariant Expected;
    };
    const int Right = Qt::AlignRight | Qt::AlignVCenter;
    const int Left = Qt::AlignLeft | Qt::AlignVCenter;
    const Case Cases[] = {
        {0, 1, Qt::DisplayRole, "<Ana>"},  // DisplayText
        {0, 1, Qt::EditRole, "Ana"},       // Text
        {1, 1, Qt::DisplayRole, "<Bia>"},  // another record than the current one
        {1, 0, Qt::DisplayRole, "2"},         {2, 0, TDataSetTableModel::ValueRole, 3},
        {2, 1, Qt::DisplayRole, "<>"},  // null: empty text
        {0, 0, Qt::TextAlignmentRole, Right}, {0, 1, Qt::TextAlignmentRole, Left},
        {0, 1, Qt::ToolTipRole, QVariant()},  {3, 0, Qt::DisplayRole, QVariant()},  // beyond the records
    };
    for (const Case& C : Cases) {
        const QVariant Got = Model.data(Cell(C.Row, C.Column), C.Role);
        // Alignments are compared as numbers, whatever variant type carries the flags.
        if (C.Role == Qt::TextAlignmentRole) {
            EXPECT_EQ(Got.toInt(), C.Expected.toInt()) << C.Row << "," << C.Column;
        } else {
            EXPECT_EQ(Got, C.Expected) << C.Row << "," << C.Column << " role " << C.Role;
        }
    }
    EXPECT_TRUE(rtl::VarIsNull(Model.data(Cell(2, 1), TDataSetTableModel::ValueRole)));
    EXPECT_EQ(Model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), Right);
}

TEST_F(DataSetModelTest, ReadingCellsNeitherMovesNorScrolls) {
    // Puts the cursor on the middle record. The loop below reads row 0 first and row 2 last, so a
    // cursor dragged along by the reads could not end up on RecNo 2 by chance.
    Data.Next();
    // Next has just scrolled, so the counters start again from zero before the reads.
    AfterScrolls = 0;
    Counter.Scrolls = 0;
    CurrentRows.clear();
    for (int Row = 0; Row < Model.rowCount(); ++Row) {
        for (int Column = 0; Column < Model.columnCount(); ++Column) {
            Model.data(Cell(Row, Column));
        }
    }
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_EQ(Nome()->AsString(), "Bia");
    EXPECT_EQ(AfterScrolls, 0);
    EXPECT_EQ(Counter.Scrolls, 0);
    EXPECT_TRUE(CurrentRows.empty());
}

TEST_F(DataSetModelTest, CurrentRowOfAnEditShowsTheEditBuffer) {
    Data.Next();
    Data.Edit();
    Nome()->SetAsString("Eva");
    // Only the row being edited reads the edit buffer; rows 0 and 2 come from the stored records.
    // After Cancel row 1 reads "<Bia>" again.
    EXPECT_EQ(Display(1, 1), "<Eva>");
    EXPECT_EQ(Display(0, 1), "<Ana>");
    EXPECT_EQ(Display(2, 0), "3");
    // Reading the other rows kept the edit.
    EXPECT_EQ(Data.State(), dsEdit);
    EXPECT_EQ(Nome()->AsString(), "Eva");
    Data.Cancel();
    EXPECT_EQ(Display(1, 1), "<Bia>");
}

TEST_F(DataSetModelTest, FieldAndRecordChangesRepaintTheCurrentRow) {
    Data.Last();  // a dataset change: resets
    Resets = 0;
    Data.Edit();
    // Edit sends a record change of its own, so the list is emptied to keep just the repaint
    // caused by the field write.
    Changed.clear();
    Nome()->SetAsString("Rui");
    // Stops the test here, as calling back() on an empty vector is undefined.
    ASSERT_FALSE(Changed.empty());
    EXPECT_EQ(Changed.back().Row, 2);
    EXPECT_EQ(Changed.back().ToRow, 2);
    // The repaint spans the whole row, columns 0 to 1, although only NOME in column 1 was written.
    EXPECT_EQ(Changed.back().Column, 0);
    EXPECT_EQ(Changed.back().ToColumn, 1);
    EXPECT_EQ(Resets, 0);
    Data.Cancel();
}

TEST_F(DataSetModelTest, SetDataWritesTheFieldOfThatRow) {
    ASSERT_TRUE(Model.flags(Cell(1, 1)).testFlag(Qt::ItemIsEditable));
    // The cursor is on row 0, so this write first moves it to row 1, then starts an edit and sets
    // the field. Nothing is posted yet: the state stays dsEdit.
    EXPECT_TRUE(Model.setData(Cell(1, 1), "Eva"));
    EXPECT_TRUE(Model.LastError().isEmpty());
    EXPECT_EQ(Data.RecNo(), 2);
    EXPECT_EQ(Data.State(), dsEdit);
    EXPECT_EQ(Nome()->AsString(), "Eva");
    EXPECT_EQ(Display(1, 1), "<Eva>");
    EXPECT_EQ(Model.CurrentRow(), 1);

    // Another row: the edit is posted first.
    EXPECT_TRUE(Model.setData(Cell(0, 0), 10, TDataSetTableModel::ValueRole));
    EXPECT_EQ(Data.RecNo(), 1);
    EXPECT_EQ(Id()->AsInteger(), 10);
    Data.Post();
    // Nobody posted row 1 explicitly. The Post above belonged to RecNo 1, so "<Eva>" here shows
    // that moving to row 0 had stored the earlier edit.
    EXPECT_EQ(Display(1, 1), "<Eva>");
    EXPECT_EQ(Display(0, 0), "10");
}

TEST_F(DataSetModelTest, RefusedWritesReturnFalseWithTheMessage) {
    struct Case {
        const char* Name;
        std::function<void()> Prepare;
        int Column;
        QString Text;
        QString Error;  // contained in LastError
    };
    const Case Cases[] = {
        {"read-only field", [this] { Nome()->SetReadOnly(true); }, 1, "Eva",
         "Campo 'Nome do cliente' não pode ser modificado"},
        {"no auto edit", [this] { Source.SetAutoEdit(false); }, 1, "Eva",
         "Conjunto de dados não está em modo de edição ou inserção"},
        {"text the integer field refuses", [] {}, 0, "abc", "'abc'"},
    };
    for (const Case& C : Cases) {
        // The cases share one fixture, so both settings are restored first. Otherwise the
        // read-only field or the disabled auto edit of an earlier case would refuse the write for
        // the wrong reason.
        Source.SetAutoEdit(true);
        Nome()->SetReadOnly(false);
        C.Prepare();
        // Read before setData, because the write can change the state that the flags depend on.
        const bool Editable = Model.flags(Cell(1, C.Column)).testFlag(Qt::ItemIsEditable);
        EXPECT_FALSE(Model.setData(Cell(1, C.Column), C.Text)) << C.Name;
        EXPECT_TRUE(Model.LastError().contains(C.Error)) << C.Name << ": " << Model.LastError().toStdString();
        EXPECT_EQ(Editable, C.Column == 0) << C.Name;  // only the bad integer text looked editable
        // A refused write can leave the dataset editing, for instance when the text fails after
        // the edit began; the next case needs browse state.
        if (Data.State() != dsBrowse) {
            Data.Cancel();
        }
        Data.First();
        EXPECT_EQ(Display(1, 1), "<Bia>") << C.Name;
    }
    Nome()->SetReadOnly(false);
    EXPECT_TRUE(Model.setData(Cell(1, 1), "Eva"));
    // A write that succeeds also clears the message left by the refused ones.
    EXPECT_TRUE(Model.LastError().isEmpty());
    Data.Cancel();
}

TEST_F(DataSetModelTest, InsertShowsTheNewRecordAtItsPosition) {
    Data.Next();
    Resets = 0;
    Data.Insert();
    EXPECT_GE(Resets, 1);
    // The unposted record already counts as a row: three stored plus one makes 4. It takes row 1,
    // the cursor's place, and Bia moves down to row 2.
    EXPECT_EQ(Model.rowCount(), 4);
    EXPECT_EQ(Model.CurrentRow(), 1);
    EXPECT_EQ(CurrentRows.back(), 1);
    EXPECT_EQ(Display(0, 1), "<Ana>");
    EXPECT_EQ(Display(1, 1), "<>");
    EXPECT_EQ(Display(2, 1), "<Bia>");
    EXPECT_EQ(Display(3, 0), "3");

    EXPECT_TRUE(Model.setData(Cell(1, 1), "Nova"));
    // The row is already in an insert, so setData writes into that buffer and does not start an
    // edit.
    EXPECT_EQ(Data.State(), dsInsert);
    EXPECT_EQ(Display(1, 1), "<Nova>");
    Data.Post();
    EXPECT_EQ(Model.rowCount(), 4);
    EXPECT_EQ(Display(1, 1), "<Nova>");
    EXPECT_EQ(Display(2, 1), "<Bia>");

    Data.Append();
    EXPECT_EQ(Model.rowCount(), 5);
    // Append shows the new record after the four stored ones, at row 4. Its ID is null and ID has
    // no text handler, hence the plain "".
    EXPECT_EQ(Model.CurrentRow(), 4);
    EXPECT_EQ(Display(4, 0), "");
    EXPECT_EQ(Display(3, 0), "3");
    Data.Cancel();
    EXPECT_EQ(Model.rowCount(), 4);
}

TEST_F(DataSetModelTest, MovingOffAnInsertPostsItAndAddressesTheRowsAfter) {
    Data.Insert();
    // Modifies the new record, since leaving an unmodified one would cancel it and no post would
    // take place.
    Id()->SetAsInteger(7);
    ASSERT_EQ(Model.rowCount(), 4);
    // Row 3 before posting is Caio; after the post rows are 0..3 again with the new one at 0.
    EXPECT_TRUE(Model.SetCurrentRow(3));
    EXPECT_EQ(Data.State(), dsBrowse);
    EXPECT_EQ(Data.RecordCount(), 4);
    // The new record keeps row 0 when posted, so row 3 still means the record with ID 3, now RecNo
    // 4.
    EXPECT_EQ(Id()->AsInteger(), 3);
    EXPECT_EQ(Display(0, 0), "7");
}

TEST_F(DataSetModelTest, ResetsOnOpenCloseChangeAndLayout) {
    struct Case {
        const char* Name;
        std::function<void()> Act;
        int Rows, Columns;
    };
    // Applied in this order.
    const Case Cases[] = {
        {"dataset change (delete)", [this] { Data.Delete(); }, 2, 2},
        {"layout change (visibility)", [this] { Id()->SetVisible(false); }, 2, 1},
        {"close", [this] { Data.Close(); }, 0, 0},
        {"open: default fields again", [this] { Data.Open(); }, 2, 3},
        {"source disabled", [this] { Source.SetEnabled(false); }, 0, 0},
        {"source enabled", [this] { Source.SetEnabled(true); }, 2, 3},
        {"source removed", [this] { Model.SetDataSource(nullptr); }, 0, 0},
        {"source back", [this] { Model.SetDataSource(&Source); }, 2, 3},
    };
    // Each case starts from what the one before left. Delete takes three rows to 2, hiding ID
    // takes two columns to 1, and reopening brings fresh default fields, so OCULTO shows again and
    // the columns become 3. Reordering the cases changes the expected numbers.
    for (const Case& C : Cases) {
        Resets = 0;
        C.Act();
        // At least one, because a single action may cause several resets.
        EXPECT_GE(Resets, 1) << C.Name;
        EXPECT_EQ(Model.rowCount(), C.Rows) << C.Name;
        EXPECT_EQ(Model.columnCount(), C.Columns) << C.Name;
    }
}

TEST_F(DataSetModelTest, CurrentRowFollowsTheDataset) {
    Data.Next();
    Data.Last();
    Data.First();
    EXPECT_EQ(CurrentRows, std::vector<int>({1, 2, 0}));

    CurrentRows.clear();
    EXPECT_TRUE(Model.SetCurrentRow(2));
    EXPECT_EQ(Data.RecNo(), 3);
    EXPECT_EQ(CurrentRows, std::vector<int>({2}));
    EXPECT_TRUE(Model.SetCurrentRow(2));  // already there: no call
    EXPECT_EQ(CurrentRows, std::vector<int>({2}));

    EXPECT_FALSE(Model.SetCurrentRow(3));
    // The dataset's own message reaches LastError, prefixed with its name, and the cursor stays on
    // RecNo 3.
    EXPECT_EQ(Model.LastError(), "Tabela: Registro não encontrado");
    EXPECT_EQ(Data.RecNo(), 3);

    Data.Close();
    EXPECT_EQ(CurrentRows.back(), -1);
    EXPECT_EQ(Model.CurrentRow(), -1);
    EXPECT_FALSE(Model.SetCurrentRow(0));
}

TEST_F(DataSetModelTest, RefusedPostKeepsTheRowAndTheMessage) {
    Data.BeforePost = [](TDataSet*) { throw EDatabaseError(QStringLiteral("Recusado")); };
    EXPECT_TRUE(Model.setData(Cell(0, 1), "Eva"));
    // Leaving row 0 needs a post, which BeforePost refuses. The move fails, the edit stays open
    // and the row stays current. Writing to row 2 below fails in the same way, since it has to
    // leave row 0 too.
    EXPECT_FALSE(Model.SetCurrentRow(2));
    EXPECT_EQ(Model.LastError(), "Recusado");
    EXPECT_EQ(Model.CurrentRow(), 0);
    EXPECT_EQ(Data.State(), dsEdit);
    EXPECT_FALSE(Model.setData(Cell(2, 1), "Rui"));
    EXPECT_EQ(Model.LastError(), "Recusado");
    Data.BeforePost = TDataSetNotifyEvent();
    Data.Cancel();
}

TEST_F(DataSetModelTest, OverADatasetWithItsOwnSource) {
    TDataSetTableModel Own;
    Own.SetDataSet(&Data);
    EXPECT_EQ(Own.DataSet(), &Data);
    ASSERT_NE(Own.DataSource(), nullptr);
    // Given a dataset directly, the model works through a data source of its own and leaves the
    // fixture's alone.
    EXPECT_NE(Own.DataSource(), &Source);
    EXPECT_EQ(Own.rowCount(), 3);
    Own.SetDataSet(nullptr);
    EXPECT_EQ(Own.rowCount(), 0);
}

TEST(DataSetModelLifetime, FreeingSourceDatasetOrModelInAnyOrder) {
    // Order 0 frees the dataset first, 1 the source, 2 both models. The others live on and are
    // used afterwards, which would touch freed memory if a link had stayed registered.
    for (int Order = 0; Order < 3; ++Order) {
        auto Data = std::make_unique<TVectorDataSet>();
        Data->FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        Data->Open();
        Data->AppendRecord({1});
        auto Source = std::make_unique<TDataSource>();
        Source->SetDataSet(Data.get());
        auto Model = std::make_unique<TDataSetTableModel>();
        auto Own = std::make_unique<TDataSetTableModel>();
        Model->SetDataSource(Source.get());
        Own->SetDataSet(Data.get());
        int Resets = 0;
        QObject::connect(Model.get(), &QAbstractItemModel::modelReset, [&Resets] { ++Resets; });
        if (Order == 0) {
            Data.reset();
            EXPECT_EQ(Model->rowCount(), 0);
            EXPECT_EQ(Own->rowCount(), 0);
            EXPECT_EQ(Own->DataSet(), nullptr);
            EXPECT_GE(Resets, 1);
        } else if (Order == 1) {
            Source.reset();
            EXPECT_EQ(Model->DataSource(), nullptr);
            EXPECT_EQ(Model->rowCount(), 0);
            // Own still follows the dataset through its private source, so this move is passed on
            // to it while the freed source must no longer be reached.
            Data->Next();
        } else {
            Model.reset();
            Own.reset();
            // Model was the only link on this source; Own hangs on another one.
            EXPECT_EQ(Source->DataLinkCount(), 0);
            Data->Append();
            Data->Cancel();
        }
    }
}

// Has namespace scope because a Qt message handler is a plain function pointer and cannot capture
// a local list.
QStringList TesterWarnings;

void CollectWarnings(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
    if (Type != QtDebugMsg && Type != QtInfoMsg) {
        TesterWarnings << Message;
    }
}

TEST_F(DataSetModelTest, PassesTheModelTester) {
    TesterWarnings.clear();
    const QtMessageHandler Previous = qInstallMessageHandler(CollectWarnings);
    // In Warning mode the tester reports broken model rules through Qt's log and does not end the
    // process, so the handler installed above collects them. The steps below cover scrolling,
    // inserting, posting, cancelling, deleting, hiding a column, closing and reopening.
    auto Tester = std::make_unique<QAbstractItemModelTester>(
        &Model, QAbstractItemModelTester::FailureReportingMode::Warning);
    Data.Next();
    Data.Insert();
    Model.setData(Cell(1, 1), "Nova");
    Data.Post();
    Data.Append();
    Data.Cancel();
    Data.Edit();
    Nome()->SetAsString("Eva");
    Data.Post();
    Data.Delete();
    Id()->SetVisible(false);
    Data.Close();
    Data.Open();
    // Freed before the earlier handler returns, so nothing the tester reports can slip past the
    // list.
    Tester.reset();
    qInstallMessageHandler(Previous);
    EXPECT_EQ(Model.rowCount(), Data.RecordCount());
    EXPECT_TRUE(TesterWarnings.isEmpty()) << TesterWarnings.join('\n').toStdString();
}

}  // namespace
