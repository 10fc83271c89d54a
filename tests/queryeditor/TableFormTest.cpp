// The table windows of the joins canvas and their field lists, driven with mouse and key events:
// row drawing, geometry written into the table, top-row changes, closing, presses, and joins
// made by dragging a field onto another. Headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <memory>

#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqTableForm.h"
#include "tests/support/MessageScript.h"

namespace {

// CLIENTE (CODIGO key, NOME, IDADE calculated) and PEDIDO (NUMERO key, CODCLI), no joins.
std::unique_ptr<TnpqModel> MakeModel(const QString& ClienteAlias = QStringLiteral("CLIENTE")) {
    auto Model = std::make_unique<TnpqModel>();
    Model->AutoJoin = false;
    const auto Field = [](TnpqTable* T, const char* Name, bool Key, bool Persistent) {
        TnpqField* F = T->Fields(T->CreateField(Name, Name, ftInteger, 4));
        // The position is the index of the field just created: the first gets 0, the second 1.
        F->SetPosition(static_cast<Word>(T->FieldCount() - 1));
        F->SetIsKey(Key);
        F->SetIsPersistent(Persistent);
    };
    TnpqTable* Cli = Model->Tables(Model->CreateTable("BASE", "CLIENTE", ClienteAlias));
    Field(Cli, "CODIGO", true, true);
    Field(Cli, "NOME", false, true);
    Field(Cli, "IDADE", false, false);
    TnpqTable* Ped = Model->Tables(Model->CreateTable("BASE", "PEDIDO", "PEDIDO"));
    Field(Ped, "NUMERO", true, true);
    Field(Ped, "CODCLI", false, true);
    return Model;
}

// Sent straight to the widget; during a drag Qt hands moves and the release to the one pressed.
void Mouse(QEvent::Type Type, QWidget* Receiver, const QPoint& Global,
           Qt::MouseButton Button = Qt::LeftButton) {
    // Qt reports a move with no causing button but with the held ones, and a release with its
    // button but nothing held any more. Handlers that test buttons() during a drag depend on this.
    const Qt::MouseButton B = Type == QEvent::MouseMove ? Qt::NoButton : Button;
    const Qt::MouseButtons Held =
        Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
    QMouseEvent E(Type, Receiver->mapFromGlobal(QPointF(Global)), QPointF(Global), B, Held, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &E);
}

void Key(QWidget* Receiver, int Code) {
    // The release goes to the same pointer, so the receiver has to survive whatever its press
    // triggers.
    QKeyEvent Press(QEvent::KeyPress, Code, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Code, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &Release);
}

// A query over the model on a shown canvas: CLIENTE at (10, 20), PEDIDO at (300, 40).
struct TQueryCanvas {
    // Declared before Def and Host so that it is destroyed after them; the definition and the
    // canvas are given its raw pointer.
    std::unique_ptr<TnpqModel> Model;
    TnpqPowerQuery Def;
    TnpqQuery* Q = nullptr;
    TForm Host{nullptr};
    TnpqJoinsEditor* Joins = nullptr;

    // Prepares the query and an empty canvas without loading the query's tables. Tests can still
    // add joins, change sizes or scroll before Load creates the windows from that state.
    explicit TQueryCanvas(const QString& ClienteAlias = QStringLiteral("CLIENTE"))
        : Model(MakeModel(ClienteAlias)) {
        Def.SetDataModel(Model.get());
        Q = Def.Queries(0);
        Place(Q->AddTable(ClienteAlias, ClienteAlias), 10, 20);
        Place(Q->AddTable("PEDIDO", "PEDIDO"), 300, 40);
        Host.SetBounds(0, 0, 800, 600);
        Joins = new TnpqJoinsEditor(&Host);
        Joins->SetParent(&Host);
        Host.Show();
        Joins->SetDataModel(Model.get());
    }
    void Load() {
        Joins->SetSchema(Q);
        // The host has to be the active window for the focus checks to work; pending events are
        // then handled so that a test starts from a settled canvas.
        QApplication::setActiveWindow(Host.Widget());
        rtl::Application().ProcessMessages();
    }
    // T is the table's index in the query: 0 for CLIENTE and 1 for PEDIDO, in the order they were
    // added.
    void Place(Integer T, Integer Left, Integer Top) {
        Q->Tables(T)->SetLeft(Left);
        Q->Tables(T)->SetTop(Top);
    }
    // Null when the canvas has no window for the alias. List, View and Row dereference the result,
    // so they need a live window.
    TnpqTableForm* Win(const char* Alias) const { return Joins->GetTableForm(QString::fromLatin1(Alias)); }
    TnpqTableList* List(const char* Alias) const { return Win(Alias)->lstTable; }
    QWidget* View(const char* Alias) const { return List(Alias)->ListWidget()->viewport(); }
    // Row Row of the list, on the screen (a point below the rows for Row == count).
    QPoint Row(const char* Alias, int Row) const {
        TnpqTableList* L = List(Alias);
        const int Ih = L->ItemHeight();
        // The middle of the row, counted from the first visible one. With 16-pixel rows and
        // TopIndex 1, row 3 gives y = 2 * 16 + 8 = 40 in the viewport.
        return View(Alias)->mapToGlobal(QPoint(20, (Row - L->TopIndex()) * Ih + Ih / 2));
    }
    // A left drag from one row to another, past the drag distance.
    void Drag(const char* From, int FromRow, const char* To, int ToRow) {
        QWidget* V = View(From);
        Mouse(QEvent::MouseButtonPress, V, Row(From, FromRow));
        // The sideways step starts the drag while the pointer is still at the source row's height.
        // The target comes into play with the next moves, and the release there is the drop.
        Mouse(QEvent::MouseMove, V, Row(From, FromRow) + QPoint(QApplication::startDragDistance() + 2, 0));
        Mouse(QEvent::MouseMove, V, Row(To, ToRow));
        Mouse(QEvent::MouseMove, V, Row(To, ToRow));
        Mouse(QEvent::MouseButtonRelease, V, Row(To, ToRow));
    }
    Integer LiveJoins() const {
        Integer N = 0;
        for (Integer J = 0; J < Q->JoinCount(); ++J) {
            N += Q->Joins(J)->IsDeleted ? 0 : 1;
        }
        return N;
    }
};

// Writes a join as text for comparison, such as "CLIENTE left PEDIDO: CODIGO>CODCLI
// NOME<=NUMERO(x)", where (x) marks a deleted pair. Deleted pairs stay in the text so that a test
// can see they were kept and turned along with the others.
std::string Pairs(const TnpqJoin* J) {
    std::string Out = J->LeftTableAlias().toStdString() +
                      (J->JoinType() == npqJoinInner  ? " inner "
                       : J->JoinType() == npqJoinLeft ? " left "
                                                      : " right ") +
                      J->RightTableAlias().toStdString() + ":";
    // Indexed by JoinOper(), so the order has to match the operator enumeration.
    static const char* const Oper[] = {"=", ">", ">=", "<", "<=", "<>"};
    for (Integer F = 0; F < J->FieldCount(); ++F) {
        const TnpqJoinField* P = J->Fields(F);
        Out += " " + P->LeftFieldAlias().toStdString() + Oper[P->JoinOper()] +
               P->RightFieldAlias().toStdString() + (P->IsDeleted ? "(x)" : "");
    }
    return Out;
}

// Fixture whose message boxes are answered from a script. An expected message has to be queued
// with Message before the action that asks it; in the deletion question button0 is Yes and button1
// is No.
class TableForm : public testutil::TScriptedFixture {
protected:
    void Message(const char* Text, const char* Button) {
        testutil::ExpectMessage(Script, QString::fromUtf8(Text), QString::fromLatin1(Button));
    }
};

// The lines of a list's row canvas while its rows paint.
QStringList PaintRows(TnpqTableList* L) {
    auto Recorder = std::make_unique<TRecordingCanvas>();
    // Kept because ownership moves to the list on the next line. The log has to be taken before
    // another canvas replaces this one.
    TRecordingCanvas* Log = Recorder.get();
    L->SetCanvas(std::move(Recorder));
    // Grabbing forces an immediate paint of the viewport; the picture itself is not needed.
    L->ListWidget()->viewport()->grab();
    QStringList Lines = Log->TakeLog();
    L->SetCanvas(std::make_unique<::TCanvas>());
    return Lines;
}

// Font lines are kept besides those with the prefix, so the number of lines is not the number of
// matches. Callers count or search for the prefix itself.
QString Filtered(const QStringList& Lines, const char* Prefix) {
    QStringList Out;
    for (const QString& S : Lines) {
        if (S.startsWith(QLatin1String(Prefix)) || S.startsWith(QLatin1String("Font"))) {
            Out << S;
        }
    }
    return Out.join(QLatin1Char('\n'));
}

TEST_F(TableForm, RowsDrawTheirTextStylesAndGlyphs) {
    TQueryCanvas C;
    C.Load();
    TnpqTableList* L = C.List("CLIENTE");
    // The "*" row comes first, so field rows start at 1.
    ASSERT_EQ(L->Items()->Count(), 4);
    EXPECT_EQ(L->RowStyle(0), TFontStyles{});
    EXPECT_EQ(L->RowStyle(1), TFontStyles{fsBold});    // CODIGO
    EXPECT_EQ(L->RowStyle(2), TFontStyles{});          // NOME
    EXPECT_EQ(L->RowStyle(3), TFontStyles{fsItalic});  // IDADE

    // FieldStatus has no entry for "*": index 1 belongs to row 2.
    C.Win("CLIENTE")->FieldStatus[1] = QLatin1Char('1');  // NOME used
    const Integer Ih = L->ItemHeight();
    QStringList Lines = PaintRows(L);
    const QString Text = Lines.join(QLatin1Char('\n'));
    // No text on "*"; the others at left + 12.
    EXPECT_FALSE(Text.contains(QLatin1String("\"*\""))) << Text.toStdString();
    for (int R = 1; R <= 3; ++R) {
        EXPECT_TRUE(
            Text.contains(QStringLiteral("TextOut(12,%1,\"%2\")").arg(R * Ih).arg(L->Items()->Strings(R))))
            << Text.toStdString();
    }
    // The star at (12, 4) of row 0, the used glyph at (2, top + 1) of NOME only.
    const QString Draws = Filtered(Lines, "Draw(");
    EXPECT_TRUE(Draws.contains(QStringLiteral("Draw(12,4,"))) << Draws.toStdString();
    EXPECT_TRUE(Draws.contains(QStringLiteral("Draw(2,%1,").arg(2 * Ih + 1))) << Draws.toStdString();
    // Exactly the star and one used glyph, which shows that CODIGO and IDADE got none.
    EXPECT_EQ(Draws.count(QLatin1String("Draw(")), 2) << Draws.toStdString();

    // The pictures: normal glyphs, and the selected-row ones on the selected row.
    const QImage Star1(QStringLiteral(":/TnpqBitmap/npq_TABLELIST_STAR1"));
    const QImage Star2(QStringLiteral(":/TnpqBitmap/npq_TABLELIST_STAR2"));
    const QImage Active1(QStringLiteral(":/TnpqBitmap/npq_TABLELIST_ACTIVE1"));
    const QImage Active2(QStringLiteral(":/TnpqBitmap/npq_TABLELIST_ACTIVE2"));
    for (const QImage* G : {&Star1, &Star2, &Active1, &Active2}) {
        ASSERT_FALSE(G->isNull());
    }
    EXPECT_NE(Star1, Star2);
    EXPECT_NE(Active1, Active2);
    // True when the glyph appears in the picture with its top left corner at X, Y. Only fully
    // opaque glyph pixels are compared, because the others let the row's background through and
    // would differ with its colour.
    const auto Shows = [](const QImage& Picture, const QImage& Glyph, int X, int Y) {
        const QImage G = Glyph.convertToFormat(QImage::Format_ARGB32);
        for (int J = 0; J < G.height(); ++J) {
            for (int I = 0; I < G.width(); ++I) {
                if (qAlpha(G.pixel(I, J)) == 255 && Picture.pixel(X + I, Y + J) != G.pixel(I, J)) {
                    return false;
                }
            }
        }
        return true;
    };
    const auto Grab = [&] {
        // Converted to the same format as the glyphs so that pixel values can be compared
        // directly.
        return L->ListWidget()->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    };
    QImage Picture = Grab();
    EXPECT_TRUE(Shows(Picture, Star1, 12, 4));
    EXPECT_TRUE(Shows(Picture, Active1, 2, 2 * Ih + 1));
    // Selecting NOME switches its glyph to the second picture while the star, on an unselected
    // row, keeps the first. Selecting row 0 afterwards switches the star.
    L->SetItemIndex(2);
    Picture = Grab();
    EXPECT_TRUE(Shows(Picture, Active2, 2, 2 * Ih + 1));
    EXPECT_TRUE(Shows(Picture, Star1, 12, 4));
    L->SetItemIndex(0);
    Picture = Grab();
    EXPECT_TRUE(Shows(Picture, Star2, 12, 4));

    // Bold CODIGO, italic IDADE, plain NOME: the font each text goes out with.
    L->SetItemIndex(-1);
    Lines = PaintRows(L);
    QString Font;
    QStringList Styles;
    for (const QString& S : Lines) {
        if (S.startsWith(QLatin1String("Font"))) {
            // A font line holds for the texts after it, so the latest one seen is the font of the
            // next TextOut.
            Font = S;
        } else if (S.startsWith(QLatin1String("TextOut"))) {
            // The text is what stands between the first two quotes: TextOut(12,16,"CODIGO") gives
            // CODIGO. A plain row still gets the space after its name, hence "NOME ," in the
            // expected string. The "*" row draws no text and has no entry.
            Styles << S.section(QLatin1Char('"'), 1, 1) + QLatin1Char(' ') +
                          (Font.contains(QLatin1String("fsBold")) ? QLatin1String("bold")
                                                                  : QLatin1String("")) +
                          (Font.contains(QLatin1String("fsItalic")) ? QLatin1String("italic")
                                                                    : QLatin1String(""));
        }
    }
    EXPECT_EQ(Styles.join(QLatin1String(", ")).toStdString(), "CODIGO bold, NOME , IDADE italic");
}

// The used glyph stops at row 255 even though the list and its status string go on. Rows 0 to 3
// exist already and X4 to X260 fill up to 261 rows, while 300 status marks cover them all, so a
// missing glyph cannot come from a missing mark.
TEST_F(TableForm, StatusPastRow255DrawsNoGlyph) {
    TQueryCanvas C;
    C.Load();
    TnpqTableForm* W = C.Win("CLIENTE");
    TnpqTableList* L = W->lstTable;
    for (int I = 4; I <= 260; ++I) {
        L->Items()->Add(QStringLiteral("X%1").arg(I));
    }
    W->FieldStatus = QString(300, QLatin1Char('1'));
    L->SetTopIndex(254);
    // Read back because the list may stop scrolling before the requested row. Glyph positions
    // count from the real top: with 254 on top, row 255 has its glyph at Ih + 1 and row 256 would
    // have it at 2 * Ih + 1.
    const Integer Top = L->TopIndex();
    ASSERT_LE(Top, 255);
    const QString Draws = Filtered(PaintRows(L), "Draw(");
    const Integer Ih = L->ItemHeight();
    EXPECT_TRUE(Draws.contains(QStringLiteral("Draw(2,%1,").arg((255 - Top) * Ih + 1)))
        << Draws.toStdString();
    EXPECT_FALSE(Draws.contains(QStringLiteral("Draw(2,%1,").arg((256 - Top) * Ih + 1)))
        << Draws.toStdString();
}

TEST_F(TableForm, MovingByTheCaptionAndResizingWriteTheTableButLoadingDoesNot) {
    TQueryCanvas C;
    // A workspace larger than the canvas gives the scroll bars room to move. They are set before
    // Load to show that loading does not write the scroll offset into the table.
    C.Joins->SetWorkspace(2000, 2000);
    C.Joins->HorzScrollBar()->SetPosition(50);
    C.Joins->VertScrollBar()->SetPosition(30);
    C.Load();
    EXPECT_EQ(C.Q->Tables(0)->Left(), 10);
    EXPECT_EQ(C.Q->Tables(0)->Top(), 20);
    EXPECT_EQ(C.Q->Tables(0)->Width(), 115);
    EXPECT_EQ(C.Q->Tables(0)->Height(), 165);
    EXPECT_FALSE(C.Joins->IsChanged);

    TnpqTableForm* W = C.Win("CLIENTE");
    QWidget* Frame = W->Widget();
    // A point on the caption bar, just inside the top border, where a press grabs the window
    // itself and not its list.
    const QPoint Bar = Frame->mapToGlobal(QPoint(40, TChildForm::BorderWidth + 5));
    Mouse(QEvent::MouseButtonPress, Frame, Bar);
    Mouse(QEvent::MouseMove, Frame, Bar + QPoint(25, 15));
    Mouse(QEvent::MouseButtonRelease, Frame, Bar + QPoint(25, 15));
    // The table stores workspace coordinates, the window's place plus the scroll offset. The drag
    // takes the window from 10, 20 to 35, 35, and with the bars at 50 and 30 the table gets 85,
    // 65.
    EXPECT_EQ(C.Q->Tables(0)->Left(), W->Left() + 50);
    EXPECT_EQ(C.Q->Tables(0)->Top(), W->Top() + 30);
    EXPECT_EQ(C.Q->Tables(0)->Left(), 10 + 25 + 50);
    EXPECT_EQ(C.Q->Tables(0)->Top(), 20 + 15 + 30);
    EXPECT_TRUE(C.Joins->IsChanged);

    // Cleared so that the last check sees the change made by resizing and not the one left by the
    // move. The bounds keep the same left and top for the same reason.
    C.Joins->IsChanged = false;
    W->SetBounds(W->Left(), W->Top(), 140, 90);
    EXPECT_EQ(C.Q->Tables(0)->Width(), 140);
    EXPECT_EQ(C.Q->Tables(0)->Height(), 90);
    EXPECT_TRUE(C.Joins->IsChanged);
}

// CLIENTE -> PEDIDO on CODIGO = CODCLI, CLIENTE's window short enough to scroll.
TEST_F(TableForm, ScrollingTheJoinedRowAwayMovesTheLineIntoTheCaptionBar) {
    TQueryCanvas C;
    C.Q->Joins(C.Q->AddJoin("CLIENTE", npqJoinInner, "PEDIDO", 0, ""))
        ->AddField("CODIGO", npqJoinEqual, "CODCLI");
    // Room for about two of CLIENTE's four rows, so that the list can scroll far enough to hide
    // CODIGO.
    C.Q->Tables(0)->SetHeight(TChildForm::CaptionHeight + 2 * TChildForm::BorderWidth + 2 * 16 + 4);
    C.Load();
    TnpqTableForm* W = C.Win("CLIENTE");
    TnpqTableList* L = W->lstTable;
    int Fired = 0;
    // Replaces the window's own handler with one that counts and then calls it. Without the
    // forwarded call the join point would not be recalculated.
    L->OnTopChanged = [&](TObject* Sender) {
        ++Fired;
        W->lstTableTopChanged(Sender);
    };
    TnpqJoinField* Pair = C.Q->Joins(0)->Fields(0);
    // The part of the window's height outside its client area. A join point above this limit lies
    // in the caption bar.
    const Integer Title = W->Height() - W->ClientHeight();
    const Integer Before = Pair->JoinPoints[0].Y;
    EXPECT_GT(Before, W->Top() + Title);

    L->ListWidget()->verticalScrollBar()->setValue(2);  // CODIGO (row 1) leaves the view
    ASSERT_EQ(L->TopIndex(), 2);
    EXPECT_EQ(Fired, 1);
    // A hidden row's point depends on the item height and the title, not on the row. With the
    // window at 20, rows of 16 and a title of 24 it is 20 + 4 + 8 = 32, above the title's lower
    // edge at 44.
    EXPECT_EQ(Pair->JoinPoints[0].Y, W->Top() + L->ItemHeight() / 4 + Title / 3);
    EXPECT_LT(Pair->JoinPoints[0].Y, W->Top() + Title);

    // A click on the half-shown last row scrolls it into view: one change, reported once.
    L->ListWidget()->verticalScrollBar()->setValue(0);
    // Scrolling back to the top is a change of its own, so the count restarts after it.
    Fired = 0;
    const QPoint Last =
        L->ListWidget()->viewport()->mapToGlobal(QPoint(20, L->ListWidget()->viewport()->height() - 2));
    QWidget* V = L->ListWidget()->viewport();
    Mouse(QEvent::MouseButtonPress, V, Last);
    Mouse(QEvent::MouseButtonRelease, V, Last);
    rtl::Application().ProcessMessages();
    // Whether the click scrolls depends on how the rows fit the viewport. If row 0 is still on top
    // there was no change to report.
    if (L->TopIndex() != 0) {
        EXPECT_EQ(Fired, 1);
        EXPECT_EQ(Pair->JoinPoints[0].Y, W->Top() + L->ItemHeight() / 4 + Title / 3);
        EXPECT_LT(Pair->JoinPoints[0].Y, W->Top() + Title);
    }
}

TEST_F(TableForm, CloseAndDeleteAskAndOnlyYesRemovesTheTableAndItsJoins) {
    TQueryCanvas C;
    C.Q->Joins(C.Q->AddJoin("CLIENTE", npqJoinInner, "PEDIDO", 0, ""))
        ->AddField("CODIGO", npqJoinEqual, "CODCLI");
    C.Load();
    TObject* Deleted = nullptr;
    C.Joins->OnDeleteTable = [&](TObject* Sender) { Deleted = Sender; };
    TnpqTableForm* W = C.Win("CLIENTE");
    // The points before any question, to show that refusing leaves the line where it was.
    const auto Points = C.Q->Joins(0)->Fields(0)->JoinPoints;

    // Close, then Delete in the list: No both times.
    Message("Apagar a tabela [CLIENTE] ?", "button1");
    W->Close();
    W->lstTable->SetFocus();
    Message("Apagar a tabela [CLIENTE] ?", "button1");
    Key(W->lstTable->ListWidget(), Qt::Key_Delete);
    // A window that had been queued for freeing in spite of the No would disappear here.
    rtl::Application().ProcessMessages();
    ASSERT_EQ(C.Win("CLIENTE"), W);
    EXPECT_FALSE(C.Q->Tables(0)->IsDeleted);
    EXPECT_FALSE(C.Q->Joins(0)->IsDeleted);
    EXPECT_EQ(C.Q->Joins(0)->Fields(0)->JoinPoints, Points);
    EXPECT_FALSE(C.Joins->IsChanged);
    EXPECT_EQ(Deleted, nullptr);

    // Yes: the table and its join go, the canvas hears of it, the window is freed.
    Message("Apagar a tabela [CLIENTE] ?", "button0");
    // The tables and joins are flagged at once, but the window is freed later, when messages are
    // processed. Until then W is valid as the sender passed to OnDeleteTable; after that it must
    // not be used.
    Key(W->lstTable->ListWidget(), Qt::Key_Delete);
    EXPECT_TRUE(C.Q->Tables(0)->IsDeleted);
    EXPECT_TRUE(C.Q->Joins(0)->IsDeleted);
    EXPECT_TRUE(C.Joins->IsChanged);
    EXPECT_EQ(Deleted, W);
    rtl::Application().ProcessMessages();
    EXPECT_EQ(C.Win("CLIENTE"), nullptr);
    int Windows = 0;
    for (int I = 0; I < C.Joins->ComponentCount(); ++I) {
        Windows += dynamic_cast<TnpqTableForm*>(C.Joins->Components(I)) != nullptr ? 1 : 0;
    }
    // PEDIDO's window is the one left. Components are counted because a failed lookup by alias
    // alone would not prove that the window is gone.
    EXPECT_EQ(Windows, 1);
}

TEST_F(TableForm, PressesRaiseTheWindowDragOnlyPastTheDistanceAndRightOpensTheMenu) {
    TQueryCanvas C;
    C.Load();
    TnpqTableForm* Cli = C.Win("CLIENTE");
    TnpqTableForm* Ped = C.Win("PEDIDO");
    // Qt keeps siblings in stacking order with the topmost last. Walking backwards, the first of
    // the two windows met is the upper one, and other children such as scroll bars are passed
    // over.
    const auto OnTop = [&](TnpqTableForm* W) {
        const QObjectList& Kids = W->Widget()->parentWidget()->children();
        for (auto It = Kids.rbegin(); It != Kids.rend(); ++It) {
            if (*It == Cli->Widget() || *It == Ped->Widget()) {
                return *It == W->Widget();
            }
        }
        return false;
    };
    // PEDIDO's window starts on top, so the press on CLIENTE has something to change.
    ASSERT_TRUE(OnTop(Ped));

    // Left press: on top, no drag until the pointer moves past the distance.
    QWidget* V = C.View("CLIENTE");
    Mouse(QEvent::MouseButtonPress, V, C.Row("CLIENTE", 2));
    EXPECT_TRUE(OnTop(Cli));
    // One pixel is less than the drag distance. The next move is measured from the press, not from
    // this point, and goes one pixel past the distance.
    Mouse(QEvent::MouseMove, V, C.Row("CLIENTE", 2) + QPoint(1, 0));
    EXPECT_FALSE(rtl::Dragging());
    Mouse(QEvent::MouseMove, V, C.Row("CLIENTE", 2) + QPoint(0, QApplication::startDragDistance() + 1));
    EXPECT_TRUE(rtl::Dragging());
    Mouse(QEvent::MouseButtonRelease, V, C.Row("CLIENTE", 2));
    EXPECT_FALSE(rtl::Dragging());
    EXPECT_EQ(C.Q->JoinCount(), 0);  // dropped on its own window

    // Right press: PEDIDO on top, focused, the row selected, the menu at the point.
    QWidget* PV = C.View("PEDIDO");
    Mouse(QEvent::MouseButtonPress, PV, C.Row("PEDIDO", 2), Qt::RightButton);
    Mouse(QEvent::MouseButtonRelease, PV, C.Row("PEDIDO", 2), Qt::RightButton);
    EXPECT_TRUE(OnTop(Ped));
    EXPECT_TRUE(Ped->lstTable->Focused());
    EXPECT_EQ(Ped->lstTable->ItemIndex(), 2);
    // The popup point is in screen coordinates, the same as Row returns.
    EXPECT_EQ(C.Joins->LastPopupPoint.X, C.Row("PEDIDO", 2).x());
    EXPECT_EQ(C.Joins->LastPopupPoint.Y, C.Row("PEDIDO", 2).y());
    EXPECT_TRUE(C.Joins->popMenu->QtMenu()->isVisible());
    C.Joins->popMenu->QtMenu()->hide();
    EXPECT_EQ(C.Joins->GetSelectedTableForm(), Ped);

    // The other list in use: PEDIDO's selection goes, the selected window follows.
    Cli->lstTable->SetFocus();
    // At most one list keeps a selection: choosing a row here clears PEDIDO's, which the right
    // press had set to 2.
    Cli->lstTable->SetItemIndex(1);
    EXPECT_EQ(Ped->lstTable->ItemIndex(), -1);
    EXPECT_EQ(C.Joins->GetSelectedTableForm(), Cli);

    // Below the last row: no row past the end.
    Mouse(QEvent::MouseButtonPress, PV, C.Row("PEDIDO", 6), Qt::RightButton);
    // PEDIDO has rows 0 to 2, so a press at row 6 must leave it without a selection instead of
    // picking the last row.
    EXPECT_EQ(Ped->lstTable->ItemIndex(), -1);
    Mouse(QEvent::MouseButtonRelease, PV, C.Row("PEDIDO", 6), Qt::RightButton);
    C.Joins->popMenu->QtMenu()->hide();
}

TEST_F(TableForm, DroppingAFieldOnAnotherWindowsFieldJoinsThemOnce) {
    TQueryCanvas C;
    C.Load();
    C.Drag("CLIENTE", 2, "PEDIDO", 2);  // NOME onto CODCLI
    ASSERT_EQ(C.Q->JoinCount(), 1);
    TnpqJoin* J = C.Q->Joins(0);
    EXPECT_EQ(Pairs(J), "CLIENTE inner PEDIDO: NOME=CODCLI");
    // A point different from the default shows that the line's ends were calculated for the new
    // pair, not just the pair added.
    EXPECT_NE(J->Fields(0)->JoinPoints[0], TPoint());
    EXPECT_TRUE(C.Joins->IsChanged);
    EXPECT_EQ(C.List("PEDIDO")->ItemIndex(), 2);

    // Repeating the same pair adds nothing, while a new pair between the same tables becomes a
    // second field of the existing join.
    C.Drag("CLIENTE", 2, "PEDIDO", 2);
    C.Drag("CLIENTE", 1, "PEDIDO", 2);  // CODIGO onto CODCLI
    ASSERT_EQ(C.Q->JoinCount(), 1);
    EXPECT_EQ(Pairs(J), "CLIENTE inner PEDIDO: NOME=CODCLI CODIGO=CODCLI");
    EXPECT_NE(J->Fields(1)->JoinPoints[0], TPoint());

    // Onto "*", below the rows, onto the own window, from "*": nothing.
    C.Joins->IsChanged = false;
    struct TCase {
        const char* From;
        int FromRow;
        const char* To;
        int ToRow;
    };
    // IDADE, row 3, is in no pair yet, so a drop accepted by mistake would show up as a new one.
    // With NOME or CODIGO it could pass unnoticed as a repeat. PEDIDO's row 5 lies past its last
    // row, 2.
    for (const TCase& K : {TCase{"CLIENTE", 3, "PEDIDO", 0}, TCase{"CLIENTE", 3, "PEDIDO", 5},
                           TCase{"CLIENTE", 3, "CLIENTE", 1}, TCase{"CLIENTE", 0, "PEDIDO", 1}}) {
        C.Drag(K.From, K.FromRow, K.To, K.ToRow);
        EXPECT_EQ(Pairs(J), "CLIENTE inner PEDIDO: NOME=CODCLI CODIGO=CODCLI")
            << K.From << K.FromRow << K.ToRow;
        EXPECT_FALSE(C.Joins->IsChanged) << K.From << K.FromRow << K.ToRow;
    }
    EXPECT_EQ(C.Q->JoinCount(), 1);
}

// A drop from PEDIDO onto CLIENTE reverses the existing join so that the dragged side becomes the
// left one. Left turns into right and each comparison is mirrored: CODIGO > CODCLI becomes CODCLI
// < CODIGO, and NOME <= NUMERO becomes NUMERO >= NOME. The new equality is added after the turn.
TEST_F(TableForm, DraggingTheOtherWayTurnsTheJoinAroundAndKeepsItsMeaning) {
    TQueryCanvas C;
    TnpqJoin* J = C.Q->Joins(C.Q->AddJoin("CLIENTE", npqJoinLeft, "PEDIDO", 0, ""));
    J->AddField("CODIGO", npqJoinGT, "CODCLI");
    J->AddField("NOME", npqJoinLE, "NUMERO");
    // A deleted pair has to be turned too, or it would name fields of the wrong tables if it were
    // used again.
    J->Fields(1)->IsDeleted = true;
    C.Load();
    C.Drag("PEDIDO", 1, "CLIENTE", 1);  // NUMERO onto CODIGO
    ASSERT_EQ(C.Q->JoinCount(), 1);
    EXPECT_EQ(Pairs(J), "PEDIDO right CLIENTE: CODCLI<CODIGO NUMERO>=NOME(x) NUMERO=CODIGO");
    EXPECT_TRUE(J->RightTableDetail());
    // The join must be found under the key it has after the turn, otherwise a later search by key
    // would miss it.
    EXPECT_EQ(C.Q->JoinBySearchKey(J->GetSearchKey()), J);
    EXPECT_NE(J->Fields(0)->JoinPoints[0], TPoint());
    // And back: the original join, the new pair aside.
    J->TurnAround();
    EXPECT_EQ(Pairs(J), "CLIENTE left PEDIDO: CODIGO>CODCLI NOME<=NUMERO(x) CODIGO=NUMERO");
}

// The caption has 131 characters and the alias 128, so the drop can find the existing join only if
// the surplus is cut off. The drag adds NOME = CODCLI as its second pair; with the uncut name the
// lookup would not match.
TEST_F(TableForm, ALongCaptionIsCutToTheAliasBeforeTheSchemaIsAsked) {
    const QString Alias(128, QLatin1Char('C'));
    TQueryCanvas C(Alias);
    C.Q->Joins(C.Q->AddJoin(Alias, npqJoinInner, "PEDIDO", 0, ""))
        ->AddField("CODIGO", npqJoinEqual, "CODCLI");
    C.Load();
    TnpqTableForm* W = C.Joins->GetTableForm(Alias);
    ASSERT_NE(W, nullptr);
    W->SetCaption(Alias + QStringLiteral("XYZ"));
    QWidget* V = W->lstTable->ListWidget()->viewport();
    const Integer Ih = W->lstTable->ItemHeight();
    // The middle of row 2, NOME, worked out by hand for a list that is not scrolled.
    const QPoint From = V->mapToGlobal(QPoint(20, 2 * Ih + Ih / 2));
    Mouse(QEvent::MouseButtonPress, V, From);
    Mouse(QEvent::MouseMove, V, From + QPoint(QApplication::startDragDistance() + 2, 0));
    Mouse(QEvent::MouseMove, V, C.Row("PEDIDO", 2));
    Mouse(QEvent::MouseButtonRelease, V, C.Row("PEDIDO", 2));
    ASSERT_EQ(C.Q->JoinCount(), 1);
    EXPECT_EQ(C.Q->Joins(0)->FieldCount(), 2);
}

TEST_F(TableForm, DoubleClickEndsTheDragAndHandsTheListOverOnlyInQueryMode) {
    TQueryCanvas C;
    C.Load();
    TObject* Clicked = nullptr;
    C.Joins->OnDblClickField = [&](TObject* Sender) { Clicked = Sender; };
    QWidget* V = C.View("CLIENTE");
    const QPoint P = C.Row("CLIENTE", 2);
    // Qt delivers a double click as press, release, double click and a second release. The first
    // press prepares a drag, so the whole sequence is sent.
    Mouse(QEvent::MouseButtonPress, V, P);
    Mouse(QEvent::MouseButtonRelease, V, P);
    Mouse(QEvent::MouseButtonDblClick, V, P);
    Mouse(QEvent::MouseButtonRelease, V, P);
    // The sender is the list, not its window, so the receiver can read the clicked row from it.
    EXPECT_EQ(Clicked, C.List("CLIENTE"));

    // A drag under way ends without a drop.
    rtl::BeginDrag(C.List("CLIENTE"));
    ASSERT_TRUE(rtl::Dragging());
    Clicked = nullptr;
    C.Win("CLIENTE")->lstTableDblClick(C.List("CLIENTE"));
    EXPECT_FALSE(rtl::Dragging());
    EXPECT_EQ(Clicked, C.List("CLIENTE"));
    EXPECT_EQ(C.Q->JoinCount(), 0);

    // In this mode the same four events must not reach OnDblClickField. Clicked is cleared first,
    // because it still holds the list from the call above.
    C.Joins->SetIsDataModel(true);
    Clicked = nullptr;
    Mouse(QEvent::MouseButtonPress, V, P);
    Mouse(QEvent::MouseButtonRelease, V, P);
    Mouse(QEvent::MouseButtonDblClick, V, P);
    Mouse(QEvent::MouseButtonRelease, V, P);
    EXPECT_EQ(Clicked, nullptr);
}

}  // namespace
