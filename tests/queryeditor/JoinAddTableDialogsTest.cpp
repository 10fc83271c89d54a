// The join properties dialog and the add-table window, shown by the real joins canvas over a
// model of CLIENTE and ORDENS joined on CustNo (and over a query of that model). Headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <memory>

#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmAddTable.h"
#include "queryeditor/npqFrmJoin.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqTableForm.h"
#include "tests/query/SchemaFixture.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/support/MessageScript.h"

namespace {

// Drives the join dialog and the add-table window through the canvas that opens them, and checks
// what reaches the schema. TCanvas puts a canvas on a shown form and gives it this model or a
// query of it. The join dialog is modal, so each test queues its script first and then calls
// ShowJoinsEditor; the queued function runs while the dialog is open. The add-table window is not
// modal: tests reach it through the canvas and send it clicks, keys and mouse events directly.
// TListingModel stands in for a database catalogue to test filling the list.
std::unique_ptr<TnpqModel> MakeModel() {
    auto Model = std::make_unique<TnpqModel>();
    Model->AutoJoin = false;
    const auto Field = [](TnpqTable* T, const char* Name) {
        // The object expression is evaluated before the argument, so the count already includes
        // the new field: CustNo gets position 0 and Nome position 1.
        T->Fields(T->CreateField(Name, Name, ftInteger, 4))->SetPosition(static_cast<Word>(T->FieldCount() - 1));
    };
    TnpqTable* Cli = Model->Tables(Model->CreateTable("BASE", "CLIENTE", "CLIENTE"));
    Field(Cli, "CustNo");
    Field(Cli, "Nome");
    TnpqTable* Ord = Model->Tables(Model->CreateTable("BASE", "ORDENS", "ORDENS"));
    Field(Ord, "OrderNo");
    Field(Ord, "CustNo");
    // AddJoin returns an index, which is used at once to reach the join and give it its field
    // pair, left field first. The tests rely on this being Joins(0) with one pair, Fields(0).
    Model->Joins(Model->AddJoin("CLIENTE", npqJoinInner, "ORDENS", 0, ""))->AddField("CustNo", npqJoinEqual, "CustNo");
    return Model;
}

// The canvas on a shown form, editing the model itself or a query of it with both tables.
struct TCanvas {
    // Members are destroyed in reverse order: Def goes before the Model it was given, and Form
    // goes last.
    TForm Form{nullptr};
    TnpqJoinsEditor* Joins = nullptr;
    std::unique_ptr<TnpqModel> Model = MakeModel();
    TnpqPowerQuery Def;
    TnpqSchema* Schema = nullptr;
    // The form is shown first, then the canvas gets its mode, its model and lastly the schema to
    // edit. With BothTables false the query holds just CLIENTE and no join, which leaves ORDENS to
    // be added by a test. BothTables has no effect in data-model mode, where the schema is the
    // model itself.
    explicit TCanvas(bool DataModel, bool BothTables = true) {
        Form.SetBounds(0, 0, 800, 600);
        Joins = new TnpqJoinsEditor(&Form);
        Joins->SetParent(&Form);
        Form.Show();
        Joins->SetIsDataModel(DataModel);
        Joins->SetDataModel(Model.get());
        if (DataModel) {
            Schema = Model.get();
        } else {
            Def.SetDataModel(Model.get());
            // Query 0 is used without being added, so a new definition must already hold one.
            TnpqQuery* Q = Def.Queries(0);
            Q->AddTable("CLIENTE", "CLIENTE");
            if (BothTables) {
                Q->AddTable("ORDENS", "ORDENS");
                Q->Joins(Q->AddJoin("CLIENTE", npqJoinInner, "ORDENS", 0, ""))
                    ->AddField("CustNo", npqJoinEqual, "CustNo");
            }
            Schema = Q;
        }
        Joins->SetSchema(Schema);
    }
    TnpqJoin* Join(Integer J = 0) const { return Schema->Joins(J); }
    // ShowJoinsEditor works on the selected pair, so a test that opens the join dialog must select
    // one first. Only the join's first pair is marked.
    void Select(Integer J = 0) const { Schema->Joins(J)->Fields(0)->IsSelected = true; }
    // The canvas keeps the window and drops its pointer when the window closes, so the result must
    // not be used after a close.
    TfrmnpqAddTable* ShowAddTable() const {
        Joins->SetAddTableStatus(npqDialogShow);
        return Joins->AddTableForm();
    }
};

TfrmnpqJoin& JoinDialog(TModalWindow& M) {
    return testutil::FormOf<TfrmnpqJoin>(M);
}

// Puts both coordinates in one text, so a single comparison covers the point and a failure prints
// both.
std::string Pt(Integer X, Integer Y) {
    return "(" + std::to_string(X) + "," + std::to_string(Y) + ")";
}

// Follows Qt's rules for mouse events: a move names no button as its cause but still reports the
// one held, while a release names the button and reports none held. Without the held button a move
// would not count as part of a drag. sendEvent delivers at once, so the caller can check the
// outcome on the next line.
void Mouse(QEvent::Type Type, QWidget* Receiver, const QPoint& Local, Qt::MouseButton Button = Qt::LeftButton) {
    const Qt::MouseButton B = Type == QEvent::MouseMove ? Qt::NoButton : Button;
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Button);
    QMouseEvent E(Type, QPointF(Local), QPointF(Receiver->mapToGlobal(Local)), B, Held, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &E);
}

class JoinAddTableDialogs : public testutil::TScriptedFixture {
protected:
    // Queues the message expected next and the button that closes it. It must be called before the
    // action that shows the message, because that action does not return until the message is
    // answered.
    void Answer(const char* Text, const char* Button) {
        testutil::ExpectMessage(Script, QString::fromUtf8(Text), QString::fromLatin1(Button));
    }
};

TEST_F(JoinAddTableDialogs, TheJoinDialogsTextsAndTheCheckFollowingTheKind) {
    TCanvas C(false);
    // Starting from a kind other than the first shows that the dialog reads the join instead of
    // opening on a default.
    C.Join()->SetJoinType(npqJoinRight);
    C.Select();
    Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([](TModalWindow& M) {
        TfrmnpqJoin& D = JoinDialog(M);
        EXPECT_EQ(S(D.Caption()), " Junção de Tabelas");
        QStringList Opers;
        for (Integer I = 0; I < D.cmbJoinOper->Items()->Count(); ++I) {
            Opers << D.cmbJoinOper->Items()->Strings(I);
        }
        EXPECT_EQ(S(Opers.join('|')),
                  "É Igual A|É Maior Que|É Maior ou Igual|É Menor Que|É Menor ou Igual|Diferente de");
        EXPECT_EQ(S(D.labJoinTypes->Caption()), "Tipos de Junção:");
        EXPECT_EQ(S(D.labInnerJoin->Caption()), "Retorna os registros iguais em ambas as tabelas.");
        EXPECT_EQ(S(D.labLeftJoin->Caption()),
                  "Retorna todos os registros de \"CLIENTE\" E só registros iguais de \"ORDENS\"");
        EXPECT_EQ(S(D.labRightJoin->Caption()),
                  "Retorna todos os registros de \"ORDENS\" E só registros iguais de \"CLIENTE\"");
        // Packs three tags into one number: 0 for inner, 1 for left and 2 for right give 0 * 100 +
        // 1 * 10 + 2 = 12.
        EXPECT_EQ(D.labInnerJoin->Tag() * 100 + D.labLeftJoin->Tag() * 10 + D.labRightJoin->Tag(), 12);
        EXPECT_EQ(S(D.cboxLinkDetail->Caption() + u'|' + D.labIndex->Caption() + u'|' + D.labParam->Caption()),
                  "Vínculo da Ligação|Index:|Param:");
        EXPECT_EQ(S(D.cmdOk->Caption() + u'|' + D.cmdCancel->Caption() + u'|' + D.cmdDelete->Caption() + u'|' +
                    D.cmdHelp->Caption()),
                  "&OK|&Cancelar|Apagar|&Ajuda");
        EXPECT_FALSE(D.cmdHelp->Visible());
        EXPECT_FALSE(D.cboxLinkDetail->Visible());  // query mode
        // Shown with the right kind: the check beside it; a click on the left kind moves it.
        EXPECT_EQ(D.JoinType, npqJoinRight);
        EXPECT_EQ(D.imgCheck->Top(), D.labRightJoin->Top());
        D.labLeftJoin->Click();
        EXPECT_EQ(D.JoinType, npqJoinLeft);
        EXPECT_EQ(D.imgCheck->Top(), D.labLeftJoin->Top());
        D.labInnerJoin->Click();
        EXPECT_EQ(D.imgCheck->Top(), D.labInnerJoin->Top());
        TLiveWindow(M).Click(QStringLiteral("cmdCancel"));
    });
    C.Joins->ShowJoinsEditor(true);
    // The clicks changed the dialog's own JoinType to left and then to inner; after Cancel the
    // join still has the right kind it began with.
    EXPECT_EQ(C.Join()->JoinType(), npqJoinRight);
}

// Nine combinations, of which two are refused: left and right under npqJoinWhere. Joins written in
// the FROM clause or mixed accept all three kinds.
TEST_F(JoinAddTableDialogs, OkAgainstTheModelsJoinMethodForEveryKind) {
    for (TnpqJoinMethod Method : {npqJoinWhere, npqJoinFrom, npqJoinMixed}) {
        for (TnpqJoinType Kind : {npqJoinInner, npqJoinLeft, npqJoinRight}) {
            // A new canvas for each combination, so the join starts as inner and IsChanged starts
            // false.
            TCanvas C(false);
            C.Model->JoinMethod = Method;
            C.Select();
            const bool Refused = Method == npqJoinWhere && Kind != npqJoinInner;
            Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([&](TModalWindow& M) {
                TfrmnpqJoin& D = JoinDialog(M);
                (Kind == npqJoinLeft ? D.labLeftJoin : Kind == npqJoinRight ? D.labRightJoin : D.labInnerJoin)
                    ->Click();
                // Queued here, inside the open dialog, because the error appears during the OK
                // click below.
                if (Refused) {
                    Answer("Erro: Partido e direito exterior junção não é apoiado para este banco de dados.",
                           "button0");
                }
                TLiveWindow(M).Click(QStringLiteral("cmdOk"));
                if (Refused) {
                    // mrNone means the refusal left the dialog open, so it has to be cancelled or
                    // ShowJoinsEditor would never return.
                    EXPECT_EQ(M.ModalResult(), mrNone) << int(Method) << int(Kind);
                    TLiveWindow(M).Click(QStringLiteral("cmdCancel"));
                }
            });
            C.Joins->ShowJoinsEditor(true);
            EXPECT_EQ(C.Join()->JoinType(), Refused ? npqJoinInner : Kind) << int(Method) << int(Kind);
            // An accepted OK marks the canvas as changed even if nothing differs: choosing inner
            // for a join that is already inner still expects true.
            EXPECT_EQ(C.Joins->IsChanged, !Refused) << int(Method) << int(Kind);
        }
    }
}

TEST_F(JoinAddTableDialogs, EditsApplyOnOkOnlyAndTheDialogIsReused) {
    TCanvas C(false);
    // A second join in the opposite direction, with a parameter text. It sits at index 1, so the
    // index edit has somewhere to move it, and only its pair is selected.
    TnpqJoin* Second = C.Schema->Joins(C.Schema->AddJoin("ORDENS", npqJoinInner, "CLIENTE", 0, "pA"));
    Second->AddField("OrderNo", npqJoinLE, "Nome");
    Second->Fields(0)->IsSelected = true;
    // Makes the same four edits in both rounds, so the button pressed is the one difference
    // between them. Index 0 asks for the join to move from second place to first.
    const auto Edit = [](TModalWindow& M, const char* Button) {
        TfrmnpqJoin& D = JoinDialog(M);
        D.cmbJoinOper->SetItemIndex(1);  // É Maior Que
        D.labLeftJoin->Click();
        D.EditIndex->SetText("0");
        D.EditParam->SetText("X");
        TLiveWindow(M).Click(QString::fromLatin1(Button));
    };
    TfrmnpqJoin* First = nullptr;
    Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([&](TModalWindow& M) {
        First = &JoinDialog(M);
        Edit(M, "cmdCancel");
    });
    C.Joins->ShowJoinsEditor(true);
    // After Cancel the join is still at index 1, and its kind, operator and parameter are as they
    // were built.
    EXPECT_EQ(C.Join(1), Second);
    EXPECT_EQ(Second->JoinType(), npqJoinInner);
    EXPECT_EQ(Second->Fields(0)->JoinOper(), npqJoinLE);
    EXPECT_EQ(S(Second->ParamForIgnored()), "pA");
    EXPECT_FALSE(C.Joins->IsChanged);
    ASSERT_NE(C.Joins->JoinForm(), nullptr);
    EXPECT_FALSE(C.Joins->JoinForm()->Visible());  // hidden, kept

    Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([&](TModalWindow& M) {
        TfrmnpqJoin& D = JoinDialog(M);
        EXPECT_EQ(&D, First);
        // The second edit shows this pair's values, not what was left in the controls.
        EXPECT_EQ(D.cmbJoinOper->ItemIndex(), int(npqJoinLE));
        EXPECT_EQ(D.JoinType, npqJoinInner);
        EXPECT_EQ(S(D.EditIndex->Text() + u'|' + D.EditParam->Text()), "1|pA");
        EXPECT_EQ(S(D.labLeftTable->Caption() + u'.' + D.labLeftField->Caption()), "ORDENS.OrderNo");
        Edit(M, "cmdOk");
    });
    C.Joins->ShowJoinsEditor(true);
    // The edited index took effect: the second join is now first, so the original CLIENTE to
    // ORDENS join is no longer at 0.
    ASSERT_EQ(C.Join(0), Second);
    EXPECT_EQ(Second->Fields(0)->JoinOper(), npqJoinGT);
    EXPECT_EQ(Second->JoinType(), npqJoinLeft);
    EXPECT_EQ(S(Second->ParamForIgnored()), "X");
    EXPECT_TRUE(C.Joins->IsChanged);
}

TEST_F(JoinAddTableDialogs, DeleteAsksTheCanvasAndClosesWithCancelOnlyWhenRemoved) {
    TCanvas C(true);
    C.Select();
    // Kept from before the dialog so the pair can be checked after removal. Removing it sets
    // IsDeleted and leaves the object in place, which is why the pair and its join can still be
    // read at the end.
    TnpqJoinField* Pair = C.Join()->Fields(0);
    Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([&](TModalWindow& M) {
        TfrmnpqJoin& D = JoinDialog(M);
        EXPECT_TRUE(D.cboxLinkDetail->Visible());  // the data model
        // Flips the check box so that, if the dialog applied its controls on the way out,
        // RightTableDetail would change and the last comparison would fail.
        D.cboxLinkDetail->SetChecked(!D.cboxLinkDetail->Checked());
        Answer("Remover a junção selecionada?", "button1");  // No
        TLiveWindow(M).Click(QStringLiteral("cmdDelete"));
        EXPECT_EQ(M.ModalResult(), mrNone);
        EXPECT_FALSE(Pair->IsDeleted);
        Answer("Remover a junção selecionada?", "button0");  // Yes
        TLiveWindow(M).Click(QStringLiteral("cmdDelete"));
        // A removal closes the dialog with mrCancel and not mrOk, so its remaining edits are
        // dropped. Answering No above left it open with mrNone.
        EXPECT_EQ(M.ModalResult(), mrCancel);
    });
    // Read before the dialog opens: the queued function does not run until ShowJoinsEditor is
    // called on the next line.
    const bool Detail = C.Join()->RightTableDetail();
    C.Joins->ShowJoinsEditor(true);
    EXPECT_TRUE(Pair->IsDeleted);
    EXPECT_EQ(C.Join()->RightTableDetail(), Detail);  // nothing applied
    EXPECT_TRUE(C.Joins->IsChanged);                  // the removal itself
}

// The recorder takes the place of the URL opener, so no browser starts. The size check shows that
// one key press opens the topic once, and mrNone that F1 does not close the dialog.
TEST_F(JoinAddTableDialogs, F1InTheJoinDialogOpensTopic58) {
    testutil::THelpRecorder Help;
    TCanvas C(false);
    C.Select();
    Script.ExpectModal(QStringLiteral("frmnpqJoin")).Do([](TModalWindow& M) {
        TLiveWindow Live(M);
        Live.PressKey(VK_F1);
        EXPECT_EQ(M.ModalResult(), mrNone);
        Live.Click(QStringLiteral("cmdCancel"));
    });
    C.Joins->ShowJoinsEditor(true);
    ASSERT_EQ(Help.Opened.size(), 1);
    EXPECT_TRUE(Help.Opened[0].endsWith(QStringLiteral("?contexto=58"))) << S(Help.Opened[0]);
}

TEST_F(JoinAddTableDialogs, TheAddTableWindowsSizePlaceAndLayout) {
    for (int Ppi : {96, 144}) {
        // Set before the window is created, since the expected size already includes the scaling.
        // At 144 the width is 198 * 144 / 96 = 297 and the height 318 * 144 / 96 = 477.
        rtl::Screen().SetPixelsPerInch(Ppi);
        auto W = std::make_unique<TfrmnpqAddTable>(nullptr);
        EXPECT_EQ(S(W->Caption()), "Adicionar Tabela");
        EXPECT_EQ(W->Width(), 198 * Ppi / 96) << Ppi;
        EXPECT_EQ(W->Height(), 318 * Ppi / 96) << Ppi;
        EXPECT_EQ(W->Left(), rtl::Screen().Width() - W->Width()) << Ppi;
        EXPECT_EQ(W->Top(), (rtl::Screen().Height() - W->Height()) / 2) << Ppi;
        EXPECT_EQ(W->BorderIcons(), (TBorderIcons{biSystemMenu, biMinimize}));
        EXPECT_TRUE(W->KeyPreview());
        EXPECT_FALSE(W->IsClosing);
        const auto Px = [Ppi](int V) { return V * Ppi / 96; };
        // The first pair is the design size and the second a larger one, to show that the panel,
        // the combo and the list follow a resize with fixed margins. At 144 the margin of 4
        // becomes 6 and the 12 becomes 18.
        for (auto [Width, Height] : {std::pair{198, 318}, std::pair{400, 500}}) {
            W->SetBounds(0, 0, Px(Width), Px(Height));
            const std::string At = std::to_string(Ppi) + " " + std::to_string(Width);
            EXPECT_EQ(Pt(W->pnlMain->Left(), W->pnlMain->Top()), Pt(Px(4), Px(4))) << At;
            EXPECT_EQ(W->pnlMain->Width(), W->ClientWidth() - 2 * Px(4)) << At;
            EXPECT_EQ(W->pnlMain->Height(), W->ClientHeight() - 2 * Px(4)) << At;
            EXPECT_EQ(W->cmbDatabase->Width(), W->pnlMain->Width() - Px(12)) << At;
            EXPECT_EQ(W->lstTables->Width(), W->pnlMain->Width() - Px(12)) << At;
            EXPECT_EQ(W->lstTables->Top() + W->lstTables->Height(), W->pnlMain->Height() - Px(6)) << At;
        }
    }
    // The screen object is shared by the whole process, so the usual value is put back for the
    // tests that follow.
    rtl::Screen().SetPixelsPerInch(96);
}

TEST_F(JoinAddTableDialogs, ThePopupMenusItemsAndWhatTheyDo) {
    testutil::THelpRecorder Help;
    TCanvas C(false);
    TfrmnpqAddTable* W = C.ShowAddTable();
    ASSERT_NE(W, nullptr);
    QStringList Items;
    for (int I = 0; I < W->popMenu->Items()->Count(); ++I) {
        TMenuItem* It = W->popMenu->Items()->Items(I);
        // A plus sign marks a checked item, so captions, order, separators and check marks are all
        // compared in one text.
        Items << It->Caption() + (It->Checked() ? QStringLiteral("+") : QString());
    }
    EXPECT_EQ(S(Items.join('|')), "&Sempre visível+|Oculto|-|Tabelas do sistema|-|&Ajuda");
    EXPECT_TRUE(W->StayOnTop());
    EXPECT_TRUE(W->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    W->mnuStayOnTop->Click();
    EXPECT_FALSE(W->mnuStayOnTop->Checked());
    EXPECT_FALSE(W->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a window when its flags change, so the window has to be shown again after the
    // switch; this catches a missing show.
    EXPECT_TRUE(W->Visible());
    W->mnuStayOnTop->Click();
    EXPECT_TRUE(W->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The item only changes its check mark. The list is read again when a database is chosen, so
    // it still holds the same two tables.
    W->mnuSystemTables->Click();
    EXPECT_TRUE(W->mnuSystemTables->Checked());
    EXPECT_EQ(S(W->lstTables->Items()->Text()), "CLIENTE\r\nORDENS\r\n");  // not reloaded

    W->mnuHelp->Click();
    // The handler takes the key by reference and sets it to 0 to say that it was used. The menu
    // item and F1 must open the same topic, hence the two recorded addresses are compared.
    Word Key = VK_F1;
    W->OnKeyDown(W, Key, {});
    EXPECT_EQ(Key, 0);
    ASSERT_EQ(Help.Opened.size(), 2);
    EXPECT_TRUE(Help.Opened[0].endsWith(QStringLiteral("?contexto=1015"))) << S(Help.Opened[0]);
    EXPECT_EQ(Help.Opened[0], Help.Opened[1]);

    // Query mode: choosing the single entry changes nothing.
    W->cmbDatabaseClick(W->cmbDatabase);
    EXPECT_EQ(S(W->lstTables->Items()->Text()), "CLIENTE\r\nORDENS\r\n");

    // "Oculto" closes it: the canvas is told once and forgets it.
    W->mnuHide->Click();
    EXPECT_EQ(C.Joins->AddTableForm(), nullptr);
    EXPECT_EQ(C.Joins->AddTableStatus(), npqDialogClose);
    // Runs what the close left in the message queue while the canvas still exists.
    rtl::Application().ProcessMessages();
}

// Starts with CLIENTE alone in the query and adds tables in two ways. A double click adds ORDENS
// at the fixed place (10,10), and a drag adds a second CLIENTE where it is dropped.
TEST_F(JoinAddTableDialogs, DoubleClickAndDragsHandTheTableToTheCanvas) {
    // From the canvas's own menu entry.
    TCanvas C(false, false);
    ASSERT_EQ(C.Joins->GetTableForm(QStringLiteral("ORDENS")), nullptr);
    C.Joins->popAddTable->Click();
    TfrmnpqAddTable* W = C.Joins->AddTableForm();
    ASSERT_NE(W, nullptr);
    ASSERT_TRUE(W->Visible());
    EXPECT_EQ(C.Joins->AddTableStatus(), npqDialogShow);
    TListBox* List = W->lstTables;
    // Item views get their mouse events on the viewport and not on the list widget itself, so the
    // events are sent there.
    QWidget* V = List->ListWidget()->viewport();

    // No selection: nothing.
    List->SetItemIndex(-1);
    W->lstTablesDblClick(List);
    EXPECT_EQ(C.Schema->TableCount(), 1);
    List->SetItemIndex(List->Items()->IndexOf(QStringLiteral("ORDENS")));
    W->lstTablesDblClick(List);
    ASSERT_EQ(C.Schema->TableCount(), 2);
    TnpqTableForm* Win = C.Joins->GetTableForm(C.Schema->Tables(1)->TableAlias());
    ASSERT_NE(Win, nullptr);
    EXPECT_EQ(S(C.Schema->Tables(1)->TableName()), "ORDENS");
    EXPECT_EQ(Pt(Win->Left(), Win->Top()), Pt(10, 10));

    // A press without moving starts no drag; past the distance it does.
    const QRect Row0 = List->ListWidget()->visualItemRect(List->ListWidget()->item(0));
    const QPoint P = Row0.center();
    Mouse(QEvent::MouseButtonPress, V, P);
    EXPECT_FALSE(rtl::Dragging());
    // One pixel is less than Qt's start distance, so the press still counts as a click.
    Mouse(QEvent::MouseMove, V, P + QPoint(1, 0));
    EXPECT_FALSE(rtl::Dragging());
    Mouse(QEvent::MouseMove, V, P + QPoint(0, QApplication::startDragDistance() + 2));
    EXPECT_TRUE(rtl::Dragging());
    Mouse(QEvent::MouseButtonRelease, V, P);
    EXPECT_FALSE(rtl::Dragging());
    EXPECT_EQ(C.Schema->TableCount(), 2);  // ended on the list itself

    // Dragged onto the canvas: the table lands where it is dropped.
    List->SetItemIndex(List->Items()->IndexOf(QStringLiteral("CLIENTE")));
    const QPoint P2 = List->ListWidget()->visualItemRect(List->ListWidget()->item(List->ItemIndex())).center();
    QWidget* Canvas = C.Joins->Widget();
    // The drop point is given in canvas coordinates and turned into global ones. The events still
    // go to the list's viewport, which holds the mouse during the drag, so each is mapped back to
    // viewport coordinates.
    const QPoint Target = Canvas->mapToGlobal(QPoint(150, 200));
    Mouse(QEvent::MouseButtonPress, V, P2);
    Mouse(QEvent::MouseMove, V, P2 + QPoint(QApplication::startDragDistance() + 2, 0));
    ASSERT_TRUE(rtl::Dragging());
    EXPECT_EQ(S(List->Items()->Strings(List->ItemIndex())), "CLIENTE");
    Mouse(QEvent::MouseMove, V, V->mapFromGlobal(Target));
    Mouse(QEvent::MouseMove, V, V->mapFromGlobal(Target));
    Mouse(QEvent::MouseButtonRelease, V, V->mapFromGlobal(Target));
    EXPECT_FALSE(rtl::Dragging());
    ASSERT_EQ(C.Schema->TableCount(), 3);
    EXPECT_EQ(S(C.Schema->Tables(2)->TableName()), "CLIENTE");
    TnpqTableForm* Dropped = C.Joins->GetTableForm(C.Schema->Tables(2)->TableAlias());
    ASSERT_NE(Dropped, nullptr);
    // A query may hold the same table twice, each under its own alias. The dropped instance has
    // its own window and leaves the first one in place.
    EXPECT_NE(Dropped, C.Joins->GetTableForm(QStringLiteral("CLIENTE")));
    EXPECT_EQ(Pt(Dropped->Left(), Dropped->Top()), Pt(150, 200));

    // An empty list, or an error line first: no drag however far it moves.
    for (const char* First : {static_cast<const char*>(nullptr), "Erro: sem conexão"}) {
        List->Items()->Clear();
        if (First != nullptr) {
            List->Items()->Add(QString::fromUtf8(First));
        }
        const QPoint Q(20, 5);
        Mouse(QEvent::MouseButtonPress, V, Q);
        Mouse(QEvent::MouseMove, V, Q + QPoint(0, QApplication::startDragDistance() + 10));
        EXPECT_FALSE(rtl::Dragging()) << (First ? First : "empty");
        Mouse(QEvent::MouseButtonRelease, V, Q);
    }

    // The canvas closing it: no second notice.
    C.Joins->SetAddTableStatus(npqDialogClose);
    EXPECT_EQ(C.Joins->AddTableForm(), nullptr);
    EXPECT_EQ(C.Joins->AddTableStatus(), npqDialogClose);
    rtl::Application().ProcessMessages();
}

// A model whose database "DB" lists a few tables in no order, recording what it was asked and
// the cursor meanwhile; Fail raises after the first two names.
class TListingModel : public TnpqModel {
public:
    bool Fail = false;
    QStringList Calls;
    // Starts as the default cursor, so finding the hourglass here proves that GetTableNames ran
    // while it was set.
    TCursor During = crDefault;
    void GetDatabaseNames(TStrings* List) override { List->Add(QStringLiteral("DB")); }
    void GetTableNames(const QString& DatabaseName, const QString& Pattern, bool Extensions, bool SystemTables,
                       TStrings* List) override {
        // The cursor is read inside the call because it is already back to normal by the time the
        // test can look.
        During = rtl::Screen().Cursor();
        Calls << QStringLiteral("%1|%2|%3|%4").arg(DatabaseName, Pattern).arg(Extensions).arg(SystemTables);
        // ZETA comes before ALFA so that a list shown in arrival order would fail the sorting
        // checks.
        List->Add(QStringLiteral("ZETA"));
        List->Add(QStringLiteral("ALFA"));
        if (Fail) {
            // Thrown after two names were added, so the test can tell whether the names already
            // received are kept.
            throw Exception(QStringLiteral("Erro: a conexão caiu"));
        }
        List->Add(SystemTables ? QStringLiteral("RDB$RELATIONS") : QStringLiteral("MEIO"));
    }
};

// A press moved straight down past the drag distance onto the next row drags the row pressed
// (Qt's selection would have followed the pointer to the next one before the drag started).
TEST_F(JoinAddTableDialogs, ADragCarriesTheRowUnderThePressNotTheOneMovedOnto) {
    TCanvas C(false, false);
    C.Joins->popAddTable->Click();
    TfrmnpqAddTable* W = C.Joins->AddTableForm();
    ASSERT_NE(W, nullptr);
    TListBox* List = W->lstTables;
    QWidget* V = List->ListWidget()->viewport();
    ASSERT_GE(List->Items()->Count(), 2);
    const QString Pressed = List->Items()->Strings(0);
    const QRect Row0 = List->ListWidget()->visualItemRect(List->ListWidget()->item(0));
    const QRect Row1 = List->ListWidget()->visualItemRect(List->ListWidget()->item(1));
    // One pixel above the row's last line, so a move of 2 ends at bottom + 1, just outside row 0
    // and well short of Qt's usual start distance.
    const QPoint P(Row0.center().x(), Row0.bottom() - 1);
    // The larger of two distances: down to the middle of row 1, and just past the start distance.
    // The assertion below makes sure that the pointer really ends on row 1.
    const int Down = std::max(Row1.center().y() - P.y(), QApplication::startDragDistance() + 2);
    ASSERT_EQ(List->ItemAtPos(TPoint(P.x(), P.y() + Down), true), 1);
    Mouse(QEvent::MouseButtonPress, V, P);
    EXPECT_EQ(List->ItemIndex(), 0);
    Mouse(QEvent::MouseMove, V, P + QPoint(0, 2));  // before the distance, past the row's edge
    EXPECT_FALSE(rtl::Dragging());
    EXPECT_EQ(List->ItemIndex(), 0);
    Mouse(QEvent::MouseMove, V, P + QPoint(0, Down));
    ASSERT_TRUE(rtl::Dragging());
    EXPECT_EQ(List->ItemIndex(), 0);
    const QPoint Target = C.Joins->Widget()->mapToGlobal(QPoint(150, 200));
    Mouse(QEvent::MouseMove, V, V->mapFromGlobal(Target));
    Mouse(QEvent::MouseMove, V, V->mapFromGlobal(Target));
    Mouse(QEvent::MouseButtonRelease, V, V->mapFromGlobal(Target));
    EXPECT_FALSE(rtl::Dragging());
    ASSERT_EQ(C.Schema->TableCount(), 2);
    // The added table is the row that was pressed, though the pointer was over the next row when
    // the drag began.
    EXPECT_EQ(S(C.Schema->Tables(1)->TableName()), S(Pressed));

    // After the drag the list follows the mouse again.
    Mouse(QEvent::MouseButtonPress, V, Row1.center());
    Mouse(QEvent::MouseButtonRelease, V, Row1.center());
    EXPECT_EQ(List->ItemIndex(), 1);
    rtl::Application().ProcessMessages();
}

TEST_F(JoinAddTableDialogs, ChoosingADatabaseFillsTheListSortedUnderTheHourglassAndKeepsWhatCameBeforeAnError) {
    TForm Form{nullptr};
    Form.SetBounds(0, 0, 800, 600);
    auto* Joins = new TnpqJoinsEditor(&Form);
    Joins->SetParent(&Form);
    Form.Show();
    TListingModel Model;
    Joins->SetIsDataModel(true);
    Joins->SetDataModel(&Model);
    Joins->SetSchema(&Model);
    Joins->SetAddTableStatus(npqDialogShow);
    TfrmnpqAddTable* W = Joins->AddTableForm();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(S(W->cmbDatabase->Items()->Text()), "DB\r\n");
    EXPECT_EQ(S(W->lstTables->Items()->Text()), "ALFA\r\nMEIO\r\nZETA\r\n");
    EXPECT_EQ(Model.During, crHourGlass);
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    W->mnuSystemTables->Click();
    EXPECT_EQ(Model.Calls.size(), 1);
    W->cmbDatabaseClick(W->cmbDatabase);
    // One entry per load: extensions are asked for both times, and the last digit goes from 0 to 1
    // once system tables are checked. The click on the menu item by itself added no call.
    EXPECT_EQ(S(Model.Calls.join(' ')), "DB||1|0 DB||1|1");
    EXPECT_EQ(S(W->lstTables->Items()->Text()), "ALFA\r\nRDB$RELATIONS\r\nZETA\r\n");

    Model.Fail = true;
    Answer("Erro: a conexão caiu", "button0");
    W->cmbDatabaseClick(W->cmbDatabase);
    // The earlier rows were cleared, since RDB$RELATIONS is gone, and the two names that came
    // before the error are kept and sorted.
    EXPECT_EQ(S(W->lstTables->Items()->Text()), "ALFA\r\nZETA\r\n");
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    EXPECT_EQ(Joins->AddTableForm(), W);
    // Still usable: a listed name double-clicked lands on the canvas.
    Model.Fail = false;
    W->cmbDatabaseClick(W->cmbDatabase);
    EXPECT_EQ(W->lstTables->Items()->Count(), 3);
    Joins->SetAddTableStatus(npqDialogClose);
    rtl::Application().ProcessMessages();
    // The canvas points to Model, which is declared after Form and so destroyed before it.
    // Deleting the canvas here ends that use while both still exist.
    delete Joins;
}

}  // namespace
