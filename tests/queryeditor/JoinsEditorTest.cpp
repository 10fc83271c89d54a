// The joins canvas over schemas built in code: table windows, line geometry, painting, hit tests,
// the menu's messages and dialogs, the add-table window and drops. Headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <cmath>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmAddTable.h"
#include "queryeditor/npqFrmField.h"
#include "queryeditor/npqFrmJoin.h"
#include "queryeditor/npqFrmRename.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqTableForm.h"
#include "tests/query/SchemaFixture.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/support/MessageScript.h"

namespace {

// Model: CLIENTE (CLI: Codigo, Nome, F2..F11), PEDIDO (PED: CodCli, Numero), ITEM (ITE: Num)
// and the model join CLI.Codigo = PED.CodCli.
std::unique_ptr<TnpqModel> MakeModel() {
    auto Model = std::make_unique<TnpqModel>();
    // CreateField returns the index of the new field, which Fields turns into the object. The
    // object is evaluated before the argument of SetPosition, so FieldCount already counts the new
    // field: the first one gets position 0, the second 1, and the windows list them in order of
    // creation.
    const auto Field = [](TnpqTable* T, const QString& Name, const QString& Alias) {
        T->Fields(T->CreateField(Name, Alias, ftInteger, 4))->SetPosition(static_cast<Word>(T->FieldCount() - 1));
    };
    TnpqTable* Cli = Model->Tables(Model->CreateTable("BASE", "CLIENTE", "CLI"));
    Field(Cli, "CODIGO", "Codigo");
    Field(Cli, "NOME", "Nome");
    // Ten more fields bring CLIENTE to twelve. With the "*" row its window then has 13 rows, more
    // than fit into 165 pixels, which the tests of scrolled and cut-off rows need; the field
    // status test counts on the 13 as well.
    for (int I = 2; I <= 11; ++I) {
        Field(Cli, QStringLiteral("F%1").arg(I), QStringLiteral("F%1").arg(I));
    }
    TnpqTable* Ped = Model->Tables(Model->CreateTable("BASE", "PEDIDO", "PED"));
    Field(Ped, "CODCLI", "CodCli");
    Field(Ped, "NUMERO", "Numero");
    // Third and last table, at index 2. The tests rely on the order CLI 0, PED 1, ITE 2, for
    // instance when 3 is refused as a table index.
    Field(Model->Tables(Model->CreateTable("BASE", "ITEM", "ITE")), "NUM", "Num");
    const Integer J = Model->AddJoin("CLI", npqJoinInner, "PED", 0, "");
    Model->Joins(J)->AddField("Codigo", npqJoinEqual, "CodCli");
    return Model;
}

// A canvas on a shown 800 x 600 form.
struct TCanvasHost {
    TForm Form{nullptr};
    TnpqJoinsEditor* Joins = nullptr;
    // The canvas is built with the form as its owner and parent and is not deleted here. The form
    // is shown at once, so focus, visibility and screen coordinates can be tested.
    TCanvasHost() {
        Form.SetBounds(0, 0, 800, 600);
        Joins = new TnpqJoinsEditor(&Form);
        Joins->SetParent(&Form);
        Form.Show();
    }
};

// A query of the model with CLI at (10, 20) and PED at (300, 40), both 115 x 165, joined
// Cli.Codigo = Ped.CodCli.
struct TQueryCanvas : TCanvasHost {
    // Declared ahead of Def, so it is destroyed after it: the query goes before the model it was
    // given.
    std::unique_ptr<TnpqModel> Model = MakeModel();
    TnpqPowerQuery Def;
    TnpqQuery* Q = nullptr;
    // Load = false leaves the canvas without a schema, for a test that must change the query
    // before its windows are made.
    explicit TQueryCanvas(bool Load = true) {
        // With AutoJoin on, adding PED could create a join by itself. Off, the AddJoin below makes
        // the only one, and the tests can count on it being join 0 with a single pair.
        Model->AutoJoin = false;
        Def.SetDataModel(Model.get());
        Q = Def.Queries(0);
        Place(Q->AddTable("CLI", "Cli"), 10, 20);
        Place(Q->AddTable("PED", "Ped"), 300, 40);
        Q->Joins(Q->AddJoin("Cli", npqJoinInner, "Ped", 0, ""))->AddField("Codigo", npqJoinEqual, "CodCli");
        // The model has to be there before the schema: a schema set without a model shows no
        // windows.
        Joins->SetDataModel(Model.get());
        if (Load) {
            Joins->SetSchema(Q);
        }
    }
    // Writes to the query's table, not to a window, so it counts only when called before
    // SetSchema. Width and height are left alone, which is why the windows come out at the default
    // 115 x 165.
    void Place(Integer T, Integer Left, Integer Top) {
        Q->Tables(T)->SetLeft(Left);
        Q->Tables(T)->SetTop(Top);
    }
    // Looks the pair up by index on each call, so after joins were moved it returns whatever
    // stands at that index now.
    TnpqJoinField* Pair(Integer J = 0, Integer F = 0) const { return Q->Joins(J)->Fields(F); }
    // Null when no window has the alias, as for a deleted table; tests that expect a window must
    // check before using it.
    TnpqTableForm* Win(const char* Alias) const { return Joins->GetTableForm(QString::fromLatin1(Alias)); }
};

// The y at which a line should meet list row Row: the window's top, its caption and borders (Th),
// the rows above, and a quarter of a row. With an item height of 16, row 1 is met 16 + 4 = 20
// pixels below the top of the list. Holds only while the list is not scrolled and the row is in
// view.
Integer RowY(TnpqTableForm* W, Integer Row) {
    const Integer Ih = W->lstTable->ItemHeight();
    const Integer Th = W->Height() - W->ClientHeight();
    return W->Top() + Th + Row * Ih + Ih / 4;
}

// Turns the points into one text such as "(125,60)(135,60)", so that a single comparison covers
// them all and a failure prints them all.
std::string Points(const TnpqJoinField* F) {
    std::string Out;
    for (const TPoint& P : F->JoinPoints) {
        Out += "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
    }
    return Out;
}

// Must write exactly the format of Points, since expected values are built by joining these texts.
// Also used for a width and height pair.
std::string Pt(Integer X, Integer Y) {
    return "(" + std::to_string(X) + "," + std::to_string(Y) + ")";
}

// Paints into an image as large as the scroll ranges, 1000 x 1000, so that parts outside the
// visible 600 x 250 can be examined too. The white ground tells unpainted pixels from the grey the
// editor fills with.
QImage Paint(TnpqJoinsEditor* Joins) {
    QImage Image(1000, 1000, QImage::Format_RGB32);
    Image.fill(Qt::white);
    TCanvas Canvas(&Image);
    Joins->PaintJoins(&Canvas);
    // The canvas lets go of the image before it is returned, so that no painting is still open on
    // it.
    Canvas.ReleaseHandle();
    return Image;
}

// qRgb sets the alpha to 255, as does QImage::pixel for an RGB32 image, so the two can be compared
// directly.
QRgb Rgb(int R, int G, int B) {
    return qRgb(R, G, B);
}

// Dialogs are modal and would block a test, so each one is announced to Script before the call
// that opens it. The script then answers it from inside that call, in the order in which the
// expectations were made.
class JoinsEditor : public testutil::TScriptedFixture {
protected:
    // Text is read as UTF-8 because the messages carry accents. In the questions below button0
    // confirms and button1 declines; for a plain message button0 just closes it.
    void Message(const char* Text, const char* Button = "button0") {
        testutil::ExpectMessage(Script, QString::fromUtf8(Text), QString::fromLatin1(Button));
    }
};

TEST_F(JoinsEditor, CreationSizeRangesAndTheMenuInOrder) {
    TCanvasHost H;
    EXPECT_EQ(H.Joins->Width(), 600);
    EXPECT_EQ(H.Joins->Height(), 250);
    // The ranges exceed the 600 x 250 size in both directions, so the canvas can scroll from the
    // start.
    EXPECT_EQ(H.Joins->HorzScrollBar()->Range(), 1000);
    EXPECT_EQ(H.Joins->VertScrollBar()->Range(), 1000);
    TMenuItem* Root = H.Joins->popMenu->Items();
    QStringList Captions;
    QStringList Shown;
    // Captions takes each entry, Shown just the visible ones. In query mode the two differ by
    // "Editar Campos" and the separator after it, which data model mode brings back.
    for (int I = 0; I < Root->Count(); ++I) {
        Captions << Root->Items(I)->Caption();
        if (Root->Items(I)->Visible()) {
            Shown << Root->Items(I)->Caption();
        }
    }
    EXPECT_EQ(S(Captions.join('|')),
              "Adicionar Tabela|Remover Tabela|Renomear Tabela|-|Editar Junção|Remover Junção|-|Editar Campos|-|Ajuda");
    EXPECT_EQ(S(Shown.join('|')), "Adicionar Tabela|Remover Tabela|Renomear Tabela|-|Editar Junção|Remover Junção|-|Ajuda");
    H.Joins->SetIsDataModel(true);
    EXPECT_TRUE(H.Joins->popEditFields->Visible());
    EXPECT_TRUE(H.Joins->popLine3->Visible());
    // Query mode: the fields editor does nothing, not even its message.
    H.Joins->SetIsDataModel(false);
    H.Joins->ShowFieldsEditor();
}

TEST_F(JoinsEditor, LoadingAQueryShowsItsLiveTablesAsWindows) {
    TQueryCanvas C(false);
    const Integer Ite = C.Q->AddTable("ITE", "Ite");
    // A deleted table keeps its place in the query, here index 2, and must get no window.
    C.Q->Tables(Ite)->IsDeleted = true;
    // A size other than the default 115 x 165 shows that the window takes over what the table
    // holds.
    C.Q->Tables(1)->SetWidth(140);
    C.Q->Tables(1)->SetHeight(120);
    // Set by hand so that the check below proves that loading clears it.
    C.Joins->IsChanged = true;
    C.Joins->SetSchema(C.Q);
    EXPECT_FALSE(C.Joins->IsChanged);
    ASSERT_NE(C.Win("CLI"), nullptr);  // aliases compare ignoring case
    EXPECT_EQ(C.Win("Ite"), nullptr);
    TnpqTableForm* Ped = C.Win("Ped");
    ASSERT_NE(Ped, nullptr);
    EXPECT_EQ(S(Ped->Caption()), "Ped");
    EXPECT_EQ(Ped->Left(), 300);
    EXPECT_EQ(Ped->Top(), 40);
    EXPECT_EQ(Ped->Width(), 140);
    EXPECT_EQ(Ped->Height(), 120);
    EXPECT_EQ(Ped->TableIndex(), 1);
    EXPECT_EQ(S(Ped->Hint()), "Índice: 1");
    // One character per field row, '0' for unmarked; the length is fixed at 255 however few rows
    // the list has.
    EXPECT_EQ(S(Ped->FieldStatus), std::string(255, '0'));
    QStringList Rows;
    for (Integer I = 0; I < Ped->lstTable->Items()->Count(); ++I) {
        Rows << Ped->lstTable->Items()->Strings(I);
    }
    // Row 0 is the "*", so the field at position n stands in row n + 1. Item index 1 in the other
    // tests is therefore the first field.
    EXPECT_EQ(S(Rows.join('|')), "*|CodCli|Numero");
    EXPECT_EQ(Ped->Height() - Ped->ClientHeight(), TChildForm::CaptionHeight + 2 * TChildForm::BorderWidth);

    // A new schema replaces the windows; none leaves nothing.
    C.Joins->SetSchema(nullptr);
    EXPECT_EQ(C.Win("Cli"), nullptr);
}

TEST_F(JoinsEditor, AddingTablesDefaultsTheSizeCreatesNewOnesAndJoinsAutomatically) {
    TQueryCanvas C;
    // With false as second argument no table is created in the query, and the canvas does not
    // count as changed.
    C.Joins->AddTable("Cli", false, 5, 6, 0, 0);
    // Switched on only now, so that the join of the fixture stays the explicit one and the next
    // AddTable is what adds a second.
    C.Model->AutoJoin = true;
    EXPECT_FALSE(C.Joins->IsChanged);
    // A second PED joins along the model's join to the first table it meets.
    C.Joins->AddTable("PED", true, 400, 300, 0, 0);
    EXPECT_TRUE(C.Joins->IsChanged);
    // New tables go to the end of the query.
    const Integer New = C.Q->TableCount() - 1;
    TnpqTable* T = C.Q->Tables(New);
    EXPECT_EQ(S(T->TableName()), "PED");
    EXPECT_EQ(T->Left(), 400);
    EXPECT_EQ(T->Top(), 300);
    // The alias is read back from the table rather than written here: "Ped" is already taken, so
    // the new table needs another one.
    TnpqTableForm* W = C.Joins->GetTableForm(T->TableAlias());
    ASSERT_NE(W, nullptr);
    // The zeros passed for width and height became the default size.
    EXPECT_EQ(W->Width(), 115);
    EXPECT_EQ(W->Height(), 165);
    EXPECT_EQ(W->TableIndex(), New);
    EXPECT_EQ(C.Q->JoinCount(), 2);
    EXPECT_EQ(S(C.Q->Joins(1)->RightTableAlias()), S(T->TableAlias()));
}

TEST_F(JoinsEditor, LinePointsFollowTheRowsAndTheWindowsPlaces) {
    TQueryCanvas C;
    TnpqTableForm* L = C.Win("Cli");
    TnpqTableForm* R = C.Win("Ped");
    const Integer Ih = L->lstTable->ItemHeight();
    const Integer Th = L->Height() - L->ClientHeight();
    const Integer YL = RowY(L, 1);
    const Integer YR = RowY(R, 1);
    // Both fields are in row 1. The left window ends at 10 + 115 = 125 and its stub runs 10
    // further to 135; the right window starts at 300, so its stub comes in from 290. The slant
    // joins the two middle points.
    EXPECT_EQ(Points(C.Pair()), Pt(125, YL) + Pt(135, YL) + Pt(290, YR) + Pt(300, YR));

    // The right table left of the left one: stubs leave the left table's left edge and the
    // right table's right edge; the arrow still ends at the right table.
    R->SetLeft(-200);
    C.Joins->CalcJoins();
    // The right window now ends at -200 + 115 = -85, so its stub reaches to -75, while the left
    // one goes from the window's edge at 10 out to 0.
    EXPECT_EQ(Points(C.Pair()), Pt(10, YL) + Pt(0, YL) + Pt(-75, YR) + Pt(-85, YR));
    R->SetLeft(300);

    // Scrolled above the top row, below the last row shown, rolled up to the caption.
    C.Pair()->SetLeftFieldAlias("F11");
    C.Joins->CalcJoins();
    // F11 is in row 12, below what the list shows. The line is held 2 pixels above the lower edge
    // of the list instead of leaving the window.
    EXPECT_EQ(C.Pair()->JoinPoints[0].Y, L->Top() + L->lstTable->Height() - 2 + Th);
    C.Pair()->SetLeftFieldAlias("Codigo");
    // Row 1 is now above the first row shown, so the line is held near the top of the window. No
    // CalcJoins follows: the scroll itself must bring the points up to date.
    L->lstTable->SetTopIndex(3);
    ASSERT_EQ(L->lstTable->TopIndex(), 3);
    EXPECT_EQ(C.Pair()->JoinPoints[0].Y, L->Top() + Ih / 4 + Th / 3);  // the scroll recalculated
    L->lstTable->SetTopIndex(0);
    // A height of Th leaves caption and borders and no client area, so the line has to meet the
    // middle of that strip.
    L->SetHeight(Th);
    EXPECT_EQ(C.Pair()->JoinPoints[0].Y, L->Top() + Th / 2);  // the resize recalculated
    L->SetHeight(165);

    // A field alias the list does not hold keeps the pair's points.
    C.Joins->CalcJoins();
    // Taken after a fresh calculation. Moving the right window to 200 would change the last two
    // points if the pair were still calculated, so equal texts show that it was skipped as a
    // whole.
    const std::string Before = Points(C.Pair());
    C.Pair()->SetLeftFieldAlias("Sumiu");
    R->SetTop(200);
    C.Joins->CalcJoins();
    EXPECT_EQ(Points(C.Pair()), Before);
}

TEST_F(JoinsEditor, MovingAndSizingAWindowWritesTheTableInWorkspaceCoordinates) {
    TQueryCanvas C;
    // Scrolling shifts the child windows, 10 - 50 = -40, but must not be taken for a move by the
    // user: the table keeps its 10.
    C.Joins->HorzScrollBar()->SetPosition(50);
    C.Joins->VertScrollBar()->SetPosition(30);
    TnpqTableForm* L = C.Win("Cli");
    EXPECT_EQ(L->Left(), -40);  // children move with the positions
    EXPECT_EQ(C.Q->Tables(0)->Left(), 10);
    // Cleared so that the flag found below can only come from SetBounds.
    C.Joins->IsChanged = false;
    L->SetBounds(60, 70, 130, 150);
    // Window place plus scroll position: 60 + 50 = 110 and 70 + 30 = 100. Width and height are
    // taken as they are.
    EXPECT_EQ(C.Q->Tables(0)->Left(), 110);
    EXPECT_EQ(C.Q->Tables(0)->Top(), 100);
    EXPECT_EQ(C.Q->Tables(0)->Width(), 130);
    EXPECT_EQ(C.Q->Tables(0)->Height(), 150);
    EXPECT_TRUE(C.Joins->IsChanged);
    // Focusing a window never scrolls the canvas.
    C.Joins->HorzScrollBar()->SetPosition(0);
    C.Joins->VertScrollBar()->SetPosition(0);
    // Places the window beyond the visible 600 x 250, so that bringing the focused list into view
    // would need a scroll.
    L->SetBounds(700, 400, 115, 165);
    // A widget gets the keyboard focus only inside the active window, so the form is made active
    // first.
    QApplication::setActiveWindow(C.Form.Widget());
    // The focus goes to the other window first, so that giving it to Cli is a real change.
    C.Win("Ped")->lstTable->SetFocus();
    L->lstTable->SetFocus();
    ASSERT_TRUE(L->lstTable->Widget()->hasFocus());
    // Runs events still queued, so that a scroll arriving late would be caught as well.
    rtl::Application().ProcessMessages();
    EXPECT_EQ(C.Joins->HorzScrollBar()->Position(), 0);
    EXPECT_EQ(C.Joins->VertScrollBar()->Position(), 0);
}

TEST_F(JoinsEditor, PaintingFillsTheWorkspaceAndDrawsTheLinesInTheirColours) {
    TQueryCanvas C;
    // A reference, so it follows the pair if the points are calculated anew. The samples lie 5
    // pixels in from the outer ends, halfway along the 10 pixel stubs.
    const auto& P = C.Pair()->JoinPoints;
    QImage Image = Paint(C.Joins);
    // The far corner of the scroll range: the ground is filled there too, not just in the visible
    // part.
    EXPECT_EQ(Image.pixel(999, 999), Rgb(192, 192, 192));
    // The left stub is black and the right one purple, so the two ends of a line can be told
    // apart.
    EXPECT_EQ(Image.pixel(P[0].X + 5, P[0].Y), Rgb(0, 0, 0));
    EXPECT_EQ(Image.pixel(P[2].X + 5, P[2].Y), Rgb(128, 0, 128));
    // The arrowhead: from (P2.x + 5, P2.y +/- 5) to P3.
    EXPECT_EQ(Image.pixel(P[2].X + 5, P[2].Y + 5), Rgb(128, 0, 128));
    EXPECT_EQ(Image.pixel(P[2].X + 5, P[2].Y - 5), Rgb(128, 0, 128));
    // Ground directly above and below: an unselected line is one pixel wide.
    EXPECT_EQ(Image.pixel(P[0].X + 5, P[0].Y - 1), Rgb(192, 192, 192));
    EXPECT_EQ(Image.pixel(P[0].X + 5, P[0].Y + 1), Rgb(192, 192, 192));

    // A selected pair is two pixels wide.
    C.Pair()->IsSelected = true;
    Image = Paint(C.Joins);
    // A line two pixels wide cannot be centred on its row, so the extra pixel may lie on either
    // side.
    const bool Wide = Image.pixel(P[0].X + 5, P[0].Y - 1) == Rgb(0, 0, 0) ||
                      Image.pixel(P[0].X + 5, P[0].Y + 1) == Rgb(0, 0, 0);
    EXPECT_TRUE(Wide);

    // A detail join of the data model: blue, then aqua; in query mode the same join is not.
    C.Q->Joins(0)->StoreRightTableDetail(true);
    C.Pair()->IsSelected = false;
    // The flag is set, yet the line stays black, because detail joins have colours of their own
    // only in data model mode.
    Image = Paint(C.Joins);
    EXPECT_EQ(Image.pixel(P[0].X + 5, P[0].Y), Rgb(0, 0, 0));
    C.Joins->SetIsDataModel(true);
    Image = Paint(C.Joins);
    EXPECT_EQ(Image.pixel(P[0].X + 5, P[0].Y), Rgb(0, 0, 255));
    EXPECT_EQ(Image.pixel(P[2].X + 5, P[2].Y), Rgb(0, 255, 255));

    // The window's own paint goes through the control canvas.
    const QImage Shown = C.Joins->PaintImage();
    EXPECT_EQ(Shown.pixel(P[0].X + 5, P[0].Y), Rgb(0, 0, 255));
    // Outside a paint the control's canvas has nothing to draw on; it must have given the surface
    // back once PaintImage was done.
    EXPECT_FALSE(C.Joins->JoinsCanvas()->CanDraw());
}

TEST_F(JoinsEditor, HitTestsOfStubsAndSlants) {
    TQueryCanvas C;
    TnpqJoinField* F = C.Pair();
    // A copy, unlike in the painting test, because JoinPoints is replaced further down.
    const auto P = F->JoinPoints;
    struct TCase {
        const char* Name;
        Integer X, Y;
        bool Hit;
    };
    // A stub is hit on its own row and one pixel above or below; two pixels away is a miss.
    const TCase Stubs[] = {
        {"left stub row", P[0].X + 3, P[0].Y, true},      {"left stub y-1", P[0].X + 3, P[0].Y - 1, true},
        {"left stub y+1", P[1].X, P[0].Y + 1, true},      {"left stub y+2", P[0].X + 3, P[0].Y + 2, false},
        {"right stub y-2", P[3].X - 1, P[3].Y - 2, false}, {"right stub", P[3].X - 1, P[3].Y + 1, true},
        {"empty canvas", 500, 900, false},
    };
    for (const TCase& Case : Stubs) {
        EXPECT_EQ(C.Joins->HitTest(Case.X, Case.Y) == F, Case.Hit) << Case.Name;
        // HitTest also sets the selection: a hit marks the pair and a miss clears it, so the order
        // of the cases proves both directions.
        EXPECT_EQ(F->IsSelected, Case.Hit) << Case.Name;
    }

    // The slant from (0, 0) to (400, 300): distance |3x - 4y| / 5.
    F->JoinPoints = {TPoint(-10, 0), TPoint(0, 0), TPoint(400, 300), TPoint(410, 300)};
    // At (105, 75) the distance is |315 - 300| / 5 = 3.0, still a hit; at (108, 77) it is |324 -
    // 308| / 5 = 3.2, a miss. (405, 303) is only 0.6 from the extended line, but lies past its end
    // at x 400 and 3 below the right stub.
    const TCase Slants[] = {
        {"on the line", 200, 150, true},     {"distance 3.0", 105, 75, true}, {"distance 3.2", 108, 77, false},
        {"outside the rectangle", 405, 303, false},
    };
    for (const TCase& Case : Slants) {
        EXPECT_EQ(C.Joins->HitTest(Case.X, Case.Y) == F, Case.Hit) << Case.Name;
    }
    // A vertical slant measures |P1.x - X|.
    F->JoinPoints = {TPoint(40, 0), TPoint(50, 0), TPoint(50, 100), TPoint(60, 100)};
    EXPECT_EQ(C.Joins->HitTest(50, 40), F);
    // One pixel aside is less than the 3 a slant allows, but already outside the rectangle of the
    // two points, which here has no width.
    EXPECT_EQ(C.Joins->HitTest(51, 40), nullptr);

    // The first pair hit in join order wins; the earlier selection goes.
    TnpqJoin* Second = C.Q->Joins(C.Q->AddJoin("Ped", npqJoinInner, "Cli", 0, ""));
    Second->AddField("Numero", npqJoinEqual, "Nome");
    // Both pairs now lie on the same points and the second is selected beforehand, so the test
    // sees which one is found and that the other loses its mark.
    Second->Fields(0)->JoinPoints = F->JoinPoints;
    Second->Fields(0)->IsSelected = true;
    EXPECT_EQ(C.Joins->HitTest(50, 40), F);
    EXPECT_FALSE(Second->Fields(0)->IsSelected);
}

TEST_F(JoinsEditor, ClicksSelectClearAndOpenTheMenuAtTheScreenPoint) {
    TQueryCanvas C;
    const auto P = C.Pair()->JoinPoints;
    // The handler is called directly with canvas coordinates, so no real mouse event is needed.
    C.Joins->JoinsMouseDown(C.Joins, mbLeft, {}, P[0].X + 2, P[0].Y);
    EXPECT_TRUE(C.Pair()->IsSelected);
    C.Joins->JoinsMouseDown(C.Joins, mbLeft, {}, 500, 900);
    EXPECT_FALSE(C.Pair()->IsSelected);
    C.Joins->JoinsDblClick(C.Joins);  // opens nothing: the script expects no window

    C.Joins->JoinsMouseDown(C.Joins, mbRight, {}, 30, 40);
    // The click comes in canvas coordinates, but a popup menu is placed in those of the screen.
    const TPoint Screen = C.Joins->ClientToScreen(TPoint(30, 40));
    EXPECT_EQ(C.Joins->LastPopupPoint.X, Screen.X);
    EXPECT_EQ(C.Joins->LastPopupPoint.Y, Screen.Y);
    EXPECT_TRUE(C.Joins->popMenu->QtMenu()->isVisible());
    // The popup stays open after the handler returns, so it is closed by hand before the canvas
    // goes.
    C.Joins->popMenu->QtMenu()->hide();
}

TEST_F(JoinsEditor, MissingSelectionsSaySoAndChangeNothing) {
    TQueryCanvas C;
    Message("Selecionar uma junção para remover");
    EXPECT_FALSE(C.Joins->RemoveJoin());
    Message("Selecionar uma tabela para remover");
    EXPECT_FALSE(C.Joins->RemoveTable());
    Message("Selecionar uma tabela para mencionar novamente");
    C.Joins->ShowRenameEditor();
    // No message is queued for this call: with false the editor leaves quietly when no pair is
    // selected, with true it says so.
    C.Joins->ShowJoinsEditor(false);
    Message("Selecionar uma junção para editar");
    C.Joins->ShowJoinsEditor(true);
    // The fields editor speaks up only in data model mode; in query mode it does nothing, so the
    // mode is switched first.
    C.Joins->SetIsDataModel(true);
    Message("Selecionar uma tabela para editar campos");
    C.Joins->ShowFieldsEditor();
    EXPECT_FALSE(C.Joins->IsChanged);
}

TEST_F(JoinsEditor, RemovingTheSelectedJoinAsksFirst) {
    TQueryCanvas C;
    C.Pair()->IsSelected = true;
    Message("Remover a junção selecionada?", "button1");
    EXPECT_FALSE(C.Joins->RemoveJoin());
    // Declining keeps the pair and the flag. The selection survives too, so the second attempt
    // needs no new click.
    EXPECT_FALSE(C.Pair()->IsDeleted);
    EXPECT_FALSE(C.Joins->IsChanged);
    Message("Remover a junção selecionada?", "button0");
    EXPECT_TRUE(C.Joins->RemoveJoin());
    // Removing only marks the pair as deleted; the object stays in the query and can still be read
    // through its index.
    EXPECT_TRUE(C.Pair()->IsDeleted);
    EXPECT_TRUE(C.Joins->IsChanged);
}

TEST_F(JoinsEditor, RemovingATableAnswersTrueOnlyWhenItWent) {
    TQueryCanvas C;
    int Deleted = 0;
    C.Joins->OnDeleteTable = [&](TObject*) { ++Deleted; };
    // A selected row in a window's list is what makes its table the selected one for removing,
    // renaming and the fields editor.
    C.Win("Ped")->lstTable->SetItemIndex(1);
    Message("Apagar a tabela [Ped] ?", "button1");
    EXPECT_FALSE(C.Joins->RemoveTable());
    EXPECT_FALSE(C.Q->Tables(1)->IsDeleted);
    ASSERT_NE(C.Win("Ped"), nullptr);
    Message("Apagar a tabela [Ped] ?", "button0");
    EXPECT_TRUE(C.Joins->RemoveTable());
    EXPECT_TRUE(C.Q->Tables(1)->IsDeleted);
    // The join that used the table goes with it, again as a mark.
    EXPECT_TRUE(C.Q->Joins(0)->IsDeleted);
    EXPECT_TRUE(C.Joins->IsChanged);
    // One call in all: the declined attempt did not raise the event.
    EXPECT_EQ(Deleted, 1);
    EXPECT_EQ(C.Win("Ped"), nullptr);
    // The lookup forgets the window at once, but the object is freed later. The events have to run
    // before the components are counted, and then only the window of Cli is left.
    rtl::Application().ProcessMessages();
    int Windows = 0;
    for (int I = 0; I < C.Joins->ComponentCount(); ++I) {
        Windows += dynamic_cast<TnpqTableForm*>(C.Joins->Components(I)) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(Windows, 1);  // freed once the event was over
}

TEST_F(JoinsEditor, RenamingInQueryModeRenamesTheTableAndItsJoins) {
    TQueryCanvas C;
    QStringList Renames;
    C.Joins->OnRenameTable = [&](TObject* Sender, const QString& Old, const QString& New) {
        EXPECT_EQ(Sender, C.Joins);
        Renames << Old + u'>' + New;
    };
    TnpqTableForm* W = C.Win("Cli");
    W->lstTable->SetItemIndex(1);
    // Queues one rename dialog: Preset is the text it must open with, Text the one typed before
    // OK. Both pointers are copied into the step that runs later, which is fine for string
    // literals.
    const auto Answer = [this](const char* Preset, const char* Text) {
        Script.ExpectModal(QStringLiteral("Renomear Tabela")).Do([Preset, Text](TModalWindow& M) {
            auto* Form = dynamic_cast<TForm*>(&M);
            ASSERT_NE(Form, nullptr);
            auto* Edit = dynamic_cast<TEdit*>(Form->FindComponent(QStringLiteral("edtValue")));
            ASSERT_NE(Edit, nullptr);
            EXPECT_EQ(S(Edit->Text()), Preset);
            auto* Prompt = dynamic_cast<TLabel*>(Form->FindComponent(QStringLiteral("lblPrompt")));
            ASSERT_NE(Prompt, nullptr);
            EXPECT_EQ(S(Prompt->Caption()), "Digite o novo nome da tabela ");
            Edit->SetText(QString::fromLatin1(Text));
            TLiveWindow(M).Click(QStringLiteral("btnOK"));
        });
    };
    // Only the case changes. Aliases compare ignoring case, so the table's own alias must not
    // count as already in use.
    Answer("Cli", "CLI");
    C.Joins->ShowRenameEditor();
    EXPECT_EQ(S(W->Caption()), "CLI");
    EXPECT_EQ(S(C.Q->Tables(0)->TableAlias()), "CLI");
    EXPECT_EQ(S(C.Q->Joins(0)->LeftTableAlias()), "CLI");
    EXPECT_EQ(S(Renames.join('|')), "Cli>CLI");
    EXPECT_TRUE(C.Joins->IsChanged);

    // An alias in use: the model's error reaches the caller; the caption stays.
    Answer("CLI", "Ped");
    EXPECT_EQ(ErrorOf([&] { C.Joins->ShowRenameEditor(); }), "Erro: Apelido de tabela [Ped] já existe");
    EXPECT_EQ(S(W->Caption()), "CLI");
    // Still the one entry from the first rename: a refused alias raises no event.
    EXPECT_EQ(Renames.size(), 1);
}

TEST_F(JoinsEditor, TheJoinDialogIsFilledFromThePairAndWritesBackOnOk) {
    TQueryCanvas C;
    TnpqJoin* Second = C.Q->Joins(C.Q->AddJoin("Ped", npqJoinLeft, "Cli", 0, "pFiltro"));
    Second->AddField("Numero", npqJoinGT, "Nome");
    // The editor works on the selected pair, here the one of the second join.
    Second->Fields(0)->IsSelected = true;
    Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([](TModalWindow& M) {
        auto& D = dynamic_cast<TfrmnpqJoin&>(M);
        EXPECT_EQ(S(D.labLeftJoin->Caption()),
                  "Retorna todos os registros de \"Ped\" E só registros iguais de \"Cli\"");
        EXPECT_EQ(S(D.labRightJoin->Caption()),
                  "Retorna todos os registros de \"Cli\" E só registros iguais de \"Ped\"");
        EXPECT_EQ(S(D.labLeftTable->Caption() + u'.' + D.labLeftField->Caption() + u' ' +
                    D.labRightTable->Caption() + u'.' + D.labRightField->Caption()),
                  "Ped.Numero Cli.Nome");
        EXPECT_EQ(D.cmbJoinOper->ItemIndex(), 1);
        EXPECT_EQ(D.JoinType, npqJoinLeft);
        // The box shows the index of the join, which can be edited to move it.
        EXPECT_EQ(S(D.EditIndex->Text()), "1");
        EXPECT_EQ(S(D.EditParam->Text()), "pFiltro");
        EXPECT_FALSE(D.cboxLinkDetail->Visible());
        // Clicking one of the two labels chooses the join type; this one turns the left join into
        // a right join.
        D.labJoinClick(D.labRightJoin);
        D.cmbJoinOper->SetItemIndex(5);
        D.EditIndex->SetText("0");
        D.EditParam->SetText("pOutro");
        TLiveWindow(M).Click(QStringLiteral("cmdOk"));
    });
    C.Joins->ShowJoinsEditor(true);
    // The same object at its new place, so pointers to a join stay good when it is moved.
    ASSERT_EQ(C.Q->Joins(0), Second);  // moved to 0
    EXPECT_EQ(Second->JoinType(), npqJoinRight);
    EXPECT_EQ(Second->Fields(0)->JoinOper(), npqJoinNotEqual);
    EXPECT_EQ(S(Second->ParamForIgnored()), "pOutro");
    EXPECT_TRUE(C.Joins->IsChanged);
}

TEST_F(JoinsEditor, TheJoinIndexMovesOnlyToAJoinThatExists) {
    struct TCase {
        const char* Text;
        Integer Expected;  // where the edited join ends; -1: refused, nothing written
    };
    // There are two joins, so 0 and 1 are valid. Text that is no number and a negative one leave
    // the join at 1 without a message; 2, the first index past the end, is refused just like 7.
    for (const TCase& Case : {TCase{"x", 1}, TCase{"-1", 1}, TCase{"1", 1}, TCase{"0", 0}, TCase{"2", -1},
                              TCase{"7", -1}}) {
        TQueryCanvas C;
        TnpqJoin* Second = C.Q->Joins(C.Q->AddJoin("Ped", npqJoinInner, "Cli", 0, ""));
        Second->AddField("Numero", npqJoinEqual, "Nome");
        Second->Fields(0)->IsSelected = true;
        Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([&](TModalWindow& M) {
            auto& D = dynamic_cast<TfrmnpqJoin&>(M);
            D.cmbJoinOper->SetItemIndex(2);
            D.EditIndex->SetText(QString::fromLatin1(Case.Text));
            TLiveWindow(M).Click(QStringLiteral("cmdOk"));
        });
        // Queued after the dialog because it appears after it, once OK has been clicked.
        if (Case.Expected == -1) {
            Message(QStringLiteral("Erro: Índice da Junção [%1] não existe").arg(Case.Text).toUtf8().constData());
        }
        C.Joins->ShowJoinsEditor(true);
        if (Case.Expected == -1) {
            EXPECT_EQ(C.Q->Joins(1), Second) << Case.Text;
            // The operator chosen in the dialog was not written either: the index is checked
            // before the first change.
            EXPECT_EQ(Second->Fields(0)->JoinOper(), npqJoinEqual) << Case.Text;
            EXPECT_FALSE(C.Joins->IsChanged) << Case.Text;
        } else {
            EXPECT_EQ(C.Q->Joins(Case.Expected), Second) << Case.Text;
            EXPECT_EQ(Second->Fields(0)->JoinOper(), npqJoinGE) << Case.Text;
        }
    }
}

TEST_F(JoinsEditor, TheJoinDialogRefusesOuterJoinsOnAWhereModelAndCancelChangesNothing) {
    TQueryCanvas C;
    // The type chosen below is refused for a model with this join method.
    C.Model->JoinMethod = npqJoinWhere;
    C.Pair()->IsSelected = true;
    Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([this](TModalWindow& M) {
        auto& D = dynamic_cast<TfrmnpqJoin&>(M);
        D.labJoinClick(D.labLeftJoin);
        // Queued from inside the dialog's step, since the message opens on top of the dialog while
        // that is still running.
        testutil::ExpectMessage(Script, TnpqJoin::NotWritableMessage(), QStringLiteral("button0"));
        TLiveWindow(M).Click(QStringLiteral("cmdOk"));
        // OK was refused and the dialog is still open, so the step has to end it with Cancel or
        // ShowJoinsEditor would not return.
        EXPECT_EQ(M.ModalResult(), mrNone);
        TLiveWindow(M).Click(QStringLiteral("cmdCancel"));
    });
    C.Joins->ShowJoinsEditor(true);
    EXPECT_EQ(C.Q->Joins(0)->JoinType(), npqJoinInner);
    EXPECT_FALSE(C.Joins->IsChanged);
}

TEST_F(JoinsEditor, TheAddTableWindowListsTheModelAndIsPlacedOnTheActiveForm) {
    TQueryCanvas C;
    C.Joins->SetAddTableStatus(npqDialogShow);
    TfrmnpqAddTable* W = C.Joins->AddTableForm();
    ASSERT_NE(W, nullptr);
    EXPECT_TRUE(W->Visible());
    // A model without a name is listed under this default; once ModelName is set, the next show
    // uses it. Text ends each item with a line break.
    EXPECT_EQ(S(W->cmbDatabase->Items()->Text()), "Modelo de Dados\r\n");
    EXPECT_EQ(W->cmbDatabase->ItemIndex(), 0);
    // Sorted, not in the order of creation, in which PED comes before ITE.
    EXPECT_EQ(S(W->lstTables->Items()->Text()), "CLI\r\nITE\r\nPED\r\n");
    // The lower edge of the window is at half the form's height, 300, and sideways it is centred
    // on the form.
    EXPECT_EQ(W->Top(), C.Form.Height() / 2 - W->Height());
    EXPECT_EQ(W->Left(), C.Form.Width() / 2 - W->Width() / 2);
    C.Joins->SetAddTableStatus(npqDialogHide);
    // Hiding keeps the window object for the next show, while closing drops it and AddTableForm
    // answers null.
    EXPECT_EQ(C.Joins->AddTableForm(), W);
    EXPECT_FALSE(W->Visible());
    C.Model->ModelName = "Vendas";
    C.Joins->SetAddTableStatus(npqDialogShow);
    EXPECT_EQ(S(W->cmbDatabase->Items()->Text()), "Vendas\r\n");
    C.Joins->SetAddTableStatus(npqDialogClose);
    EXPECT_EQ(C.Joins->AddTableForm(), nullptr);
    EXPECT_EQ(C.Joins->AddTableStatus(), npqDialogClose);
    // Lets the closed window be freed before a new one is made.
    rtl::Application().ProcessMessages();

    // Closed by the user: it tells the canvas, which forgets it.
    C.Joins->SetAddTableStatus(npqDialogShow);
    C.Joins->AddTableForm()->Close();
    EXPECT_EQ(C.Joins->AddTableForm(), nullptr);
    EXPECT_EQ(C.Joins->AddTableStatus(), npqDialogClose);
    rtl::Application().ProcessMessages();
}

TEST_F(JoinsEditor, DropsFromTheAddTableListAddTheTableWhereItLands) {
    TQueryCanvas C;
    C.Joins->SetAddTableStatus(npqDialogShow);
    TListBox* List = C.Joins->AddTableForm()->lstTables;
    // Starts as true, so the false below must have been written by the handler.
    bool Accept = true;
    C.Joins->JoinsDragOver(C.Joins, C.Win("Cli")->lstTable, 1, 1, dsDragMove, Accept);
    EXPECT_FALSE(Accept);
    C.Joins->JoinsDragOver(C.Joins, List, 1, 1, dsDragMove, Accept);
    EXPECT_TRUE(Accept);
    // Another source, or no selected name: nothing.
    C.Joins->DragDropEvent(C.Joins, C.Win("Cli")->lstTable, 40, 60);
    // The list has no selected row yet, so there is no name to add.
    C.Joins->DragDropEvent(C.Joins, List, 40, 60);
    EXPECT_EQ(C.Q->TableCount(), 2);
    List->SetItemIndex(1);  // ITE
    C.Joins->DragDropEvent(C.Joins, List, 40, 60);
    ASSERT_EQ(C.Q->TableCount(), 3);
    EXPECT_EQ(S(C.Q->Tables(2)->TableName()), "ITE");
    TnpqTableForm* W = C.Joins->GetTableForm(C.Q->Tables(2)->TableAlias());
    ASSERT_NE(W, nullptr);
    // The window's corner lies where the drop was, at the default size.
    EXPECT_EQ(Pt(W->Left(), W->Top()) + Pt(W->Width(), W->Height()), Pt(40, 60) + Pt(115, 165));
    EXPECT_TRUE(C.Joins->IsChanged);
}

TEST_F(JoinsEditor, FieldStatusMarksOnlyRowsOfTheWindow) {
    TQueryCanvas C;
    TnpqTableForm* W = C.Win("Cli");
    C.Joins->UpdateFieldStatus("CLI", "NOME", true);
    // NOME is in list row 2 and its status at index 1: the "*" row has none, so the index is the
    // row minus one.
    EXPECT_EQ(W->FieldStatus[1], QLatin1Char('1'));
    EXPECT_EQ(W->FieldStatus.count(QLatin1Char('1')), 1);
    C.Joins->UpdateFieldStatus("cli", "Nome", false);
    EXPECT_EQ(W->FieldStatus.count(QLatin1Char('1')), 0);
    // Blank names, the "*" row, an unknown field or table change nothing.
    for (auto [Table, Field] : {std::pair{"", "Nome"}, std::pair{"Cli", " "}, std::pair{"Cli", "*"},
                                std::pair{"Cli", "Sumiu"}, std::pair{"Sumiu", "Nome"}}) {
        C.Joins->UpdateFieldStatus(QString::fromLatin1(Table), QString::fromLatin1(Field), true);
    }
    EXPECT_EQ(W->FieldStatus.count(QLatin1Char('1')), 0);
    // Rows past 255 have no status.
    for (int I = 0; I < 260; ++I) {
        W->lstTable->Items()->Add(QStringLiteral("X%1").arg(I));
    }
    C.Joins->UpdateFieldStatus("Cli", "X242", true);  // row 13 + 242 = 255
    C.Joins->UpdateFieldStatus("Cli", "X243", true);  // row 256
    EXPECT_EQ(W->FieldStatus.size(), 255);
    EXPECT_EQ(W->FieldStatus[254], QLatin1Char('1'));
    EXPECT_EQ(W->FieldStatus.count(QLatin1Char('1')), 1);
}

TEST_F(JoinsEditor, WithoutASchemaOrModelEverythingDoesNothing) {
    TCanvasHost H;
    auto Model = MakeModel();
    H.Joins->AddTable("CLI", true, 0, 0, 0, 0);
    H.Joins->CalcJoins();
    EXPECT_FALSE(H.Joins->RemoveJoin());
    EXPECT_FALSE(H.Joins->RemoveTable());
    // Not even the message about a missing selection comes, though true asks for it.
    H.Joins->ShowJoinsEditor(true);
    H.Joins->ShowRenameEditor();
    H.Joins->UpdateFieldStatus("CLI", "Nome", true);
    EXPECT_EQ(H.Joins->HitTest(1, 1), nullptr);
    H.Joins->JoinsMouseDown(H.Joins, mbLeft, {}, 1, 1);
    // Still the white of the test image: without a schema not even the grey ground is painted.
    EXPECT_EQ(Paint(H.Joins).pixel(5, 5), Rgb(255, 255, 255));
    H.Joins->SetAddTableStatus(npqDialogShow);
    EXPECT_EQ(H.Joins->AddTableForm(), nullptr);
    // A schema without a model shows no windows.
    H.Joins->SetSchema(Model.get());
    EXPECT_EQ(H.Joins->GetTableForm("CLI"), nullptr);
    EXPECT_FALSE(H.Joins->IsChanged);
}

TEST_F(JoinsEditor, DataModelRenameChecksEveryTextBeforeWriting) {
    TCanvasHost H;
    auto Model = MakeModel();
    H.Joins->SetIsDataModel(true);
    H.Joins->SetDataModel(Model.get());
    H.Joins->SetSchema(Model.get());
    TnpqTableForm* W = H.Joins->GetTableForm("PED");
    ASSERT_NE(W, nullptr);
    // Queues the rename dialog of data model mode, has Fill enter the texts and clicks OK.
    const auto Answer = [this](std::function<void(TfrmnpqRename&)> Fill) {
        Script.ExpectModal(QStringLiteral("frmnpqRename")).Do([Fill](TModalWindow& M) {
            auto& D = dynamic_cast<TfrmnpqRename&>(M);
            Fill(D);
            TLiveWindow Live(M);
            Live.Click(QStringLiteral("cmdOk"));
            // A blank required text keeps the dialog open after its own message.
            if (Live.ModalResult() == mrNone) {
                Live.Click(QStringLiteral("cmdCancel"));
            }
        });
    };
    // Error is null where the test only demands that some message appears and leaves its wording
    // open.
    struct TCase {
        const char* Name;
        std::function<void(TfrmnpqRename&)> Fill;
        const char* Error;
    };
    // The cases also enter a new alias, P2 or the taken "cli", so a write made before all the
    // texts were checked would show in the table. With three tables, index 3 is the first that
    // does not exist.
    const TCase Refused[] = {
        {"blank name", [](TfrmnpqRename& D) { D.txtTableAlias->SetText("P2"); D.txtTableName->SetText(""); },
         "Erro: Nome da Tabela não pode ser branco"},
        {"key count", [](TfrmnpqRename& D) { D.txtTableAlias->SetText("P2"); D.txtNumFldPK->SetText("x"); },
         nullptr},
        {"alias in use", [](TfrmnpqRename& D) { D.txtTableAlias->SetText("cli"); }, nullptr},
        {"index past the last", [](TfrmnpqRename& D) { D.txtTableAlias->SetText("P2"); D.txtIndex->SetText("3"); },
         "Erro: Índice de tabela [3] não existe"},
    };
    for (const TCase& Case : Refused) {
        W->lstTable->SetItemIndex(1);
        Answer(Case.Fill);
        QString Shown;
        // Expected without a title, since the message differs by case; its text is kept for the
        // check after the editor has returned.
        Script.ExpectModal().Do([&](TModalWindow& M) {
            if (auto* Msg = dynamic_cast<TnMessageForm*>(&M)) {
                Shown = Msg->GetMessage();
            }
            TLiveWindow(M).Click(QStringLiteral("button0"));
        });
        H.Joins->ShowRenameEditor();
        if (Case.Error != nullptr) {
            EXPECT_EQ(S(Shown), Case.Error) << Case.Name;
        }
        EXPECT_FALSE(Shown.isEmpty()) << Case.Name;
        EXPECT_EQ(S(Model->Tables(1)->TableAlias()), "PED") << Case.Name;
        EXPECT_EQ(S(Model->Tables(1)->TableName()), "PEDIDO") << Case.Name;
        EXPECT_EQ(S(W->Caption()), "PED") << Case.Name;
        EXPECT_FALSE(H.Joins->IsChanged) << Case.Name;
    }

    // Everything valid: written back, the table moved to 0 and the windows renumbered.
    W->lstTable->SetItemIndex(1);
    Answer([](TfrmnpqRename& D) {
        EXPECT_EQ(S(D.txtIndex->Text()), "1");
        EXPECT_EQ(S(D.txtDatabase->Text()), "BASE");
        D.txtTableAlias->SetText("P2");
        D.txtTableName->SetText("PEDIDOS");
        D.txtNumFldPK->SetText("2");
        D.txtIndex->SetText("0");
        D.rgrType->SetItemIndex(2);
        D.cboxRemote->SetChecked(true);
    });
    H.Joins->ShowRenameEditor();
    EXPECT_EQ(S(W->Caption()), "P2");
    TnpqTable* T = Model->Tables(0);
    EXPECT_EQ(S(T->TableAlias() + u'|' + T->TableName()), "P2|PEDIDOS");
    EXPECT_EQ(T->NumFldPK(), 2);
    EXPECT_EQ(T->TableType(), npqttTemporary);
    EXPECT_TRUE(T->IsRemote());
    // The window keeps its object and gets the new index. PED moved from 1 to 0, which pushes CLI
    // to 1.
    EXPECT_EQ(W->TableIndex(), 0);
    EXPECT_EQ(H.Joins->GetTableForm("CLI")->TableIndex(), 1);
    // The model's join refers to its tables by alias, so it has to follow the rename.
    EXPECT_EQ(S(Model->Joins(0)->RightTableAlias()), "P2");
    EXPECT_TRUE(H.Joins->IsChanged);
}

TEST_F(JoinsEditor, TheMenuRunsItsCommandsAndHelpOpensTopic1016) {
    TQueryCanvas C;
    // Takes the help calls for as long as it lives, so that they can be read from Opened.
    testutil::THelpRecorder Help;
    C.Joins->popHelp->Click();
    EXPECT_EQ(S(Help.Opened.join(u'|')), "npqUSER.HLP?contexto=1016");
    C.Joins->popAddTable->Click();
    ASSERT_NE(C.Joins->AddTableForm(), nullptr);
    EXPECT_EQ(C.Joins->AddTableStatus(), npqDialogShow);
    C.Pair()->IsSelected = true;
    // Declined, so that the selected pair is still there for the edit command after it.
    Message("Remover a junção selecionada?", "button1");
    C.Joins->popRemoveJoin->Click();
    Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([](TModalWindow& M) { TLiveWindow(M).Close(mrCancel); });
    C.Joins->popEditJoin->Click();
    EXPECT_FALSE(C.Joins->IsChanged);
    // The add-table window is closed and its freeing carried out before the canvas goes.
    C.Joins->SetAddTableStatus(npqDialogClose);
    rtl::Application().ProcessMessages();
}

TEST_F(JoinsEditor, DataModelModeEditsTheDetailFlagAndOpensTheFieldsEditor) {
    TCanvasHost H;
    auto Model = MakeModel();
    // A second join into PED: one detail join per right table.
    TnpqJoin* Second = Model->Joins(Model->AddJoin("ITE", npqJoinInner, "PED", 0, ""));
    Second->AddField("Num", npqJoinEqual, "Numero");
    H.Joins->SetIsDataModel(true);
    H.Joins->SetDataModel(Model.get());
    H.Joins->SetSchema(Model.get());
    ASSERT_TRUE(Model->Joins(0)->RightTableDetail());
    // Starts without the flag, so that ticking the box is what moves it from the first join to
    // this one.
    Second->StoreRightTableDetail(false);
    Second->Fields(0)->IsSelected = true;
    Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([](TModalWindow& M) {
        auto& D = dynamic_cast<TfrmnpqJoin&>(M);
        EXPECT_TRUE(D.cboxLinkDetail->Visible());
        EXPECT_FALSE(D.cboxLinkDetail->Checked());
        D.cboxLinkDetail->SetChecked(true);
        TLiveWindow(M).Click(QStringLiteral("cmdOk"));
    });
    H.Joins->ShowJoinsEditor(true);
    EXPECT_TRUE(Second->RightTableDetail());
    // Setting the flag on one join took it from the other join into PED.
    EXPECT_FALSE(Model->Joins(0)->RightTableDetail());

    TnpqTableForm* W = H.Joins->GetTableForm("PED");
    W->lstTable->SetItemIndex(2);
    // The join dialog has just set the flag; cleared, it shows what the fields editor does.
    H.Joins->IsChanged = false;
    Script.ExpectModal(QStringLiteral("frmnpqField")).Do([W](TModalWindow& M) {
        auto& D = dynamic_cast<TfrmnpqField&>(M);
        EXPECT_EQ(D.TableIndex, 1);
        // The dialog gets the window's own list, not a copy of its rows.
        EXPECT_EQ(D.TableList, W->lstTable);
        TLiveWindow(M).Close(mrCancel);
    });
    H.Joins->ShowFieldsEditor();
    EXPECT_TRUE(H.Joins->IsChanged);  // whatever the result
    TfrmnpqField* Kept = H.Joins->FieldForm();
    Script.ExpectModal(QStringLiteral("frmnpqField")).Do([](TModalWindow& M) { TLiveWindow(M).Close(mrCancel); });
    H.Joins->ShowFieldsEditor();
    // The form is kept after closing and shown again, not built anew.
    EXPECT_EQ(H.Joins->FieldForm(), Kept);
}

}  // namespace
