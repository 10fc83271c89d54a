// The field frames' controls: the data-bound scroll box (with a frame's handler pair that shows
// the field's text as a check list), the data-bound image, the check list that can be locked,
// its horizontal layout, and the check tree with parents that follow their children.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <memory>

#include "data/datasets/nClientDataSet_U.h"
#include "platform/db/DataSource.h"
#include "platform/os/Keys.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/ui/CamposTeste.h"
#include "ui/nAlinharCheckListBoxHorizontal_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nCheckTreeView_U.h"
#include "ui/nDBImage_U.h"
#include "ui/nDBScrollBox_U.h"

namespace {

using camposui::Campo;

// A client dataset with a memo OPCOES and a blob OBS ("Observação"), and a form with a box
// whose frame handlers show OPCOES (or OBS) as checked items of "A;B;C" and write them back.
class nDBScrollBoxTeste : public ::testing::Test {
protected:
    // Fields are set up before CreateDataSet and the records come after it. First goes back to
    // record 1 because appending leaves the cursor on the last record, and the tests count on
    // OPCOES "A;C" and OBS "B" as the starting values.
    void SetUp() override {
        Opcoes = Campo<TnMemoField>(&CDS, "OPCOES");
        Obs = Campo<TnBlobField>(&CDS, "OBS");
        Obs->SetDisplayLabel(QStringLiteral("Observação"));
        CDS.CreateDataSet();
        CDS.AppendRecord({"A;C", "B"});
        CDS.AppendRecord({"B", "A;B"});
        CDS.First();
        Fonte.SetDataSet(&CDS);

        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 400, 300);
        // Antes comes before the box in creation order and is the only other control on the form,
        // so a Tab out of the list has just this place to go.
        Antes = new TEdit(Form.get());
        Antes->SetParent(Form.get());
        Caixa = new TnDBScrollBox(Form.get());
        Caixa->SetName(QStringLiteral("sbOpcoes"));
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 30, 300, 200);
        Lista = new TCheckListBox(Form.get());
        Lista->SetParent(Caixa);
        Lista->SetBounds(0, 0, 200, 150);
        for (const char* Item : {"A", "B", "C"}) {
            Lista->Items()->Add(QLatin1String(Item));
        }
        // A tick only tells the box that something changed; the text is built later, when the box
        // calls OnSaveData.
        Lista->OnClickCheck = [this](TObject*) { Caixa->DoChange(Lista); };
        // Checks exactly the items named in the text. An empty text splits into one empty string,
        // which matches no item, so the whole list ends up unchecked.
        Caixa->OnLoadData = [this](TObject*, const QString& Texto, bool& Carregado) {
            const QStringList Marcados = Texto.split(u';');
            for (Integer I = 0; I < Lista->Items()->Count(); ++I) {
                Lista->SetChecked(I, Marcados.contains(Lista->Items()->Strings(I)));
            }
            ++Cargas;
            // Reports a change in the middle of a load, as a control does when filling it fires
            // its own change event.
            if (MudarAoCarregar) {
                Caixa->DoChange(Caixa);
            }
            Carregado = true;
        };
        // The text follows the order of the list and not the order of the ticks: ticking C and
        // then A still gives "A;C".
        Caixa->OnSaveData = [this](TObject*, QString& Texto) {
            // Throws before Texto is touched, so a failed save hands no half-built text back to
            // the box.
            if (!ErroAoGravar.isEmpty()) {
                throw Exception(ErroAoGravar);
            }
            QStringList Marcados;
            for (Integer I = 0; I < Lista->Items()->Count(); ++I) {
                if (Lista->Checked(I)) {
                    Marcados << Lista->Items()->Strings(I);
                }
            }
            Texto = Marcados.join(u';');
        };
        // Keeps the value for the tests and disables the list with it, so a list loaded while
        // browsing does not react to the user.
        Caixa->OnSetReadOnly = [this](TObject*, bool Valor) {
            SomenteLeitura = Valor;
            Lista->SetEnabled(!Valor);
        };
        Form->Show();
    }
    // The handlers capture this and use members such as ErroAoGravar, which is declared after Form
    // and would be destroyed before it. Freeing the form here keeps the dataset, the source and
    // those members alive while the controls go away.
    void TearDown() override { Form.reset(); }

    // Uses the same format as the save handler, so a result can be compared directly with the
    // field's text.
    QString Marcados() const {
        QStringList M;
        for (Integer I = 0; I < Lista->Items()->Count(); ++I) {
            if (Lista->Checked(I)) {
                M << Lista->Items()->Strings(I);
            }
        }
        return M.join(u';');
    }
    // The user ticks item Index of the list (Space on it).
    void Marcar(Integer Index) {
        // Space acts on the current item, so the index has to be set first. The key goes straight
        // to the inner list widget and toggles the item: ticking a checked one unchecks it.
        Lista->SetItemIndex(Index);
        QTest::keyClick(Lista->ListWidget(), Qt::Key_Space);
    }

    TnClientDataSet CDS;
    TDataSource Fonte;
    TField* Opcoes = nullptr;
    TField* Obs = nullptr;
    std::unique_ptr<TForm> Form;
    TEdit* Antes = nullptr;
    TnDBScrollBox* Caixa = nullptr;
    TCheckListBox* Lista = nullptr;
    int Cargas = 0;
    bool MudarAoCarregar = false;
    bool SomenteLeitura = false;
    QString ErroAoGravar;
};

TEST_F(nDBScrollBoxTeste, LoadsOnEveryRecordEditsAndWritesBackOnPost) {
    Caixa->SetDataField(QStringLiteral("OPCOES"));
    Caixa->SetDataSource(&Fonte);
    EXPECT_TRUE(Caixa->MemoLoaded());
    EXPECT_EQ(Marcados(), "A;C");
    EXPECT_TRUE(SomenteLeitura);
    CDS.Next();
    EXPECT_EQ(Marcados(), "B");

    // The list is read-only while browsing; an edit of the dataset opens it.
    CDS.Edit();
    EXPECT_FALSE(SomenteLeitura);
    // Record 2 starts as "B"; toggling index 2 adds C. The field is read only after Post, which is
    // when the box must have handed over "B;C".
    Marcar(2);
    EXPECT_EQ(Marcados(), "B;C");
    CDS.Post();
    EXPECT_EQ(Opcoes->AsString(), "B;C");
    EXPECT_TRUE(SomenteLeitura);

    // A change by the user puts the dataset in edit by itself.
    CDS.First();
    // Post made the box read-only again and the handler disabled the list, so it is enabled by
    // hand to let the key through. The tick then has to start the edit without a call to CDS.Edit,
    // turning "A;C" into "A;B;C".
    Lista->SetEnabled(true);
    Marcar(1);
    EXPECT_EQ(CDS.State(), dsEdit);
    CDS.Post();
    EXPECT_EQ(Opcoes->AsString(), "A;B;C");
}

TEST_F(nDBScrollBoxTeste, ABlobWithoutAutoDisplayShowsItsLabelAndLoadsOnDoubleClick) {
    Caixa->SetAutoDisplay(false);
    Caixa->SetDataField(QStringLiteral("OBS"));
    Caixa->SetDataSource(&Fonte);
    EXPECT_FALSE(Caixa->MemoLoaded());
    // The placeholder is the field's display label in parentheses, not its name OBS, and the load
    // handler has not run yet.
    EXPECT_EQ(Caixa->Text(), "(Observação)");
    EXPECT_EQ(Cargas, 0);
    // The point lies inside the 300 by 200 box but beyond the 200 by 150 list, so it is bare box
    // surface.
    QTest::mouseDClick(Caixa->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 180));
    EXPECT_TRUE(Caixa->MemoLoaded());
    EXPECT_EQ(Marcados(), "B");
    CDS.Next();
    // The double click loads one record only; moving on brings the placeholder state back. Turning
    // AutoDisplay on then loads the current record at once, with no further click.
    EXPECT_FALSE(Caixa->MemoLoaded());
    Caixa->SetAutoDisplay(true);
    EXPECT_EQ(Marcados(), "A;B");
}

TEST_F(nDBScrollBoxTeste, AChangeInsideTheLoadHandlerDoesNotModifyTheRecord) {
    MudarAoCarregar = true;
    Caixa->SetDataField(QStringLiteral("OPCOES"));
    Caixa->SetDataSource(&Fonte);
    // One load, although the handler called DoChange: the call neither starts the load again nor
    // puts the dataset in edit, as the same call does when it comes from a tick. Otherwise just
    // browsing would modify records.
    EXPECT_EQ(Cargas, 1);
    EXPECT_EQ(CDS.State(), dsBrowse);
    CDS.Next();
    EXPECT_EQ(CDS.State(), dsBrowse);
}

TEST_F(nDBScrollBoxTeste, LeavingWithAFailingWriteKeepsTheFocusAndReports) {
    Caixa->SetDataField(QStringLiteral("OPCOES"));
    Caixa->SetDataSource(&Fonte);
    CDS.Edit();
    Lista->SetFocus();
    Marcar(1);
    // Set after the tick, so the change is already pending and the failure comes when leaving the
    // box tries to write it.
    ErroAoGravar = QStringLiteral("Opção inválida");
    TScriptedInteraction Roteiro;
    Roteiro.ExpectMessage(QStringLiteral("Opção inválida"));
    // The guard is declared after the script it refers to and so is destroyed first. An empty
    // Verify means the expected message was really shown.
    rtl::TInteractionGuard Guarda(Roteiro);
    QTest::keyClick(Lista->ListWidget(), Qt::Key_Tab);
    EXPECT_EQ(Roteiro.Verify(), "");
    // The focus may be on the box or on a control inside it; what counts is that it did not reach
    // Antes. The edit stays open, so the user's tick is not lost.
    EXPECT_TRUE(Caixa->ContainsControl(Form->FocusedControl()));
    EXPECT_EQ(CDS.State(), dsEdit);

    ErroAoGravar.clear();
    QTest::keyClick(Lista->ListWidget(), Qt::Key_Tab);
    EXPECT_EQ(Form->FocusedControl(), Antes);
    // Leaving the box is enough to write the field: nothing has called Post here, and the field
    // already holds the new text.
    EXPECT_EQ(Opcoes->AsString(), "A;B;C");
}

// The buffer writes directly into Dados, so the result is a complete PNG that an image control can
// decode from a blob field.
QByteArray Png() {
    QImage I(4, 4, QImage::Format_RGB32);
    I.fill(Qt::red);
    QByteArray Dados;
    QBuffer B(&Dados);
    B.open(QIODevice::WriteOnly);
    I.save(&B, "PNG");
    return Dados;
}

TEST(nDBImage, ShiftBackspaceClearsAnEditableFieldAndIsAlwaysConsumed) {
    TnClientDataSet CDS;
    TField* Foto = Campo<TnBlobField>(&CDS, "FOTO");
    CDS.CreateDataSet();
    CDS.AppendRecord({Png()});
    TDataSource Fonte;
    Fonte.SetDataSet(&CDS);
    // Declared after the dataset and the source, so the form and its bound image are destroyed
    // while both still exist.
    TForm Form;
    auto* Imagem = new TnDBImage(&Form);
    Imagem->SetParent(&Form);
    Imagem->SetDataSource(&Fonte);
    Imagem->SetDataField(QStringLiteral("FOTO"));
    Form.Show();
    Imagem->SetFocus();
    EXPECT_TRUE(Imagem->HasPicture());

    Imagem->SetReadOnly(true);
    Word Tecla = VK_BACK;
    // Called directly because the key is passed by reference: a 0 left in Tecla is the sign that
    // it was consumed. Read-only blocks the clearing but not the consuming.
    Imagem->KeyDown(Tecla, TShiftState{ssShift});
    EXPECT_EQ(Tecla, 0);
    EXPECT_FALSE(Foto->IsNull());
    EXPECT_EQ(CDS.State(), dsBrowse);

    Imagem->SetReadOnly(false);
    QTest::keyClick(Imagem->Widget(), Qt::Key_Backspace, Qt::ShiftModifier);
    EXPECT_TRUE(Foto->IsNull());
    // Clearing starts an edit and leaves it open; the null reaches the stored record only with a
    // later Post.
    EXPECT_EQ(CDS.State(), dsEdit);
    EXPECT_FALSE(Imagem->HasPicture());
}

TEST(nCheckListBox, ResizesOnlyWhileAllowed) {
    TForm Form;
    auto* L = new TnCheckListBox(&Form);
    L->SetParent(&Form);
    L->SetBounds(10, 10, 100, 50);
    L->SetPodeResize(false);
    // The position is unchanged here, so the call differs only in size, and both new sizes must be
    // dropped. SetLeft afterwards shows that the lock does not stop moves.
    L->SetBounds(10, 10, 300, 80);
    EXPECT_EQ(L->Width(), 100);
    EXPECT_EQ(L->Height(), 50);
    L->SetLeft(20);
    EXPECT_EQ(L->Left(), 20);
    L->SetPodeResize(true);
    L->SetWidth(300);
    EXPECT_EQ(L->Width(), 300);
}

TEST(nAlinharCheckListBoxHorizontal, ColumnsRowsAndSizes) {
    struct TCaso {
        int Itens;
        Integer LarguraFrame;
        Integer Colunas;
        Integer Linhas;  // 0: the one-row height 18
        Integer Largura;
    };
    // "Tarnex" is 40 pixels wide in Arial 10: columns of 100.
    for (const TCaso& C : {TCaso{7, 250, 2, 4, 200}, {2, 250, 2, 0, 200}, {3, 50, 1, 3, 100}, {5, 320, 3, 2, 300}}) {
        TForm Form;
        auto* Frame = new TPanel(&Form);
        Frame->SetParent(&Form);
        Frame->SetBounds(0, 0, C.LarguraFrame, 60);
        auto* L = new TnCheckListBox(&Form);
        L->SetParent(Frame);
        L->SetLeft(10);
        L->Font()->SetName(QStringLiteral("Arial"));
        L->Font()->SetSize(10);
        for (int I = 0; I < C.Itens; ++I) {
            L->Items()->Add(QStringLiteral("Tarnex"));
        }
        TnAlinharCheckListBoxHorizontal A;
        A.Alinhar(L, Frame);
        // Several rows take their item heights plus 4 pixels; a single row has the fixed height
        // 18. The frame gets 4 more than the list, so 22 for one row.
        const Integer Altura = C.Linhas == 0 ? 18 : C.Linhas * L->ItemHeight() + 4;
        EXPECT_EQ(L->Columns(), C.Colunas) << C.Itens << " in " << C.LarguraFrame;
        EXPECT_EQ(L->Height(), Altura) << C.Itens << " in " << C.LarguraFrame;
        EXPECT_EQ(L->Width(), C.Largura) << C.Itens << " in " << C.LarguraFrame;
        EXPECT_EQ(Frame->Height(), Altura + 4);
        // The alignment leaves the list locked, so later size changes do not undo the computed
        // layout.
        EXPECT_FALSE(L->PodeResize());
    }

    // An empty list is left alone.
    TForm Form;
    auto* L = new TnCheckListBox(&Form);
    L->SetParent(&Form);
    L->SetBounds(0, 0, 77, 33);
    TnAlinharCheckListBoxHorizontal A;
    A.Alinhar(L, &Form);
    EXPECT_EQ(L->Width(), 77);
    // Still unlocked, unlike the aligned lists above: with no items neither the size nor the lock
    // is touched.
    EXPECT_TRUE(L->PodeResize());
}

// Pai with children A and B, and Outro, in a shown form.
class nCheckTreeViewTeste : public ::testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 300, 300);
        Arvore = new TnCheckTreeView(Form.get());
        Arvore->SetParent(Form.get());
        Arvore->SetBounds(0, 0, 300, 300);
        Pai = Arvore->Items()->Add(nullptr, QStringLiteral("Pai"));
        A = Arvore->Items()->AddChild(Pai, QStringLiteral("A"));
        B = Arvore->Items()->AddChild(Pai, QStringLiteral("B"));
        Outro = Arvore->Items()->Add(nullptr, QStringLiteral("Outro"));
        Pai->Expand(false);
        // A wrong sender adds 100 instead of 1, so a single bad event spoils the expected totals.
        Arvore->OnCheckChange = [this](TObject* Sender) { Mudancas += Sender == Arvore ? 1 : 100; };
        Form->Show();
        Arvore->SetFocus();
    }
    void TearDown() override { Form.reset(); }
    // The user presses Space on Node.
    void Alternar(TTreeNode* Node) {
        Arvore->SetSelected(Node);
        QTest::keyClick(Arvore->TreeWidget(), Qt::Key_Space);
    }
    // One character each for Pai, A, B and Outro, in that order: ".x.." means that only A is
    // checked.
    QString Estado() const {
        QString S;
        for (TTreeNode* N : {Pai, A, B, Outro}) {
            S += Arvore->Checked(N) ? u'x' : u'.';
        }
        return S;
    }
    std::unique_ptr<TForm> Form;
    TnCheckTreeView* Arvore = nullptr;
    TTreeNode* Pai = nullptr;
    TTreeNode* A = nullptr;
    TTreeNode* B = nullptr;
    TTreeNode* Outro = nullptr;
    int Mudancas = 0;
};

TEST_F(nCheckTreeViewTeste, CheckAllAndClicksThatDoNothing) {
    int Cliques = 0;
    Arvore->OnClick = [&](TObject*) { ++Cliques; };
    EXPECT_EQ(Estado(), "....");
    // Item 1 at the top level is Outro. The click lands 5 pixels from the right end of its row,
    // away from its check box and text.
    const QRect Linha = Arvore->TreeWidget()->visualItemRect(Arvore->TreeWidget()->topLevelItem(1));
    QTest::mouseClick(Arvore->TreeWidget()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(Linha.right() - 5, Linha.center().y()));
    EXPECT_EQ(Cliques, 0);
    EXPECT_EQ(Estado(), "....");
    Arvore->CheckAll();
    EXPECT_EQ(Estado(), "xxxx");
    // Checking everything from code raises no OnCheckChange, unlike a key press.
    EXPECT_EQ(Mudancas, 0);
}

TEST_F(nCheckTreeViewTeste, ParentsFollowTheirChildrenWhileCascading) {
    // Without cascading only the node changes.
    Alternar(Pai);
    EXPECT_EQ(Estado(), "x...");
    Alternar(Pai);
    EXPECT_EQ(Mudancas, 2);

    Arvore->CheckBoxOptions()->SetCascadeLevels(-1);
    // From here a change of Pai goes down to A and B as well, while Outro, which is not its child,
    // stays as it was.
    Alternar(Pai);
    EXPECT_EQ(Estado(), "xxx.");
    Alternar(A);  // any child unchecked unchecks a checked parent
    EXPECT_EQ(Estado(), "..x.");
    Alternar(B);  // the last checked child unchecked
    EXPECT_EQ(Estado(), "....");
    Alternar(A);
    EXPECT_EQ(Estado(), ".x..");
    Alternar(B);  // the last unchecked child checked: the parent too, its children untouched
    EXPECT_EQ(Estado(), "xxx.");
    // The parent updates must leave the option as it was set. The 7 changes are the 2 presses
    // before cascading and the 5 after it: one event for each press, however many nodes it
    // changed.
    EXPECT_EQ(Arvore->CheckBoxOptions()->CascadeLevels(), -1);
    EXPECT_EQ(Mudancas, 7);
}

TEST(nCheckTreeView, AWheelStepScrollsOneLineMoreThanThePlatformTree) {
    // The scroll position after one wheel step down on a shown tree of 200 nodes.
    auto Rolar = [](auto* Arvore) {
        TForm Form;
        Form.SetBounds(0, 0, 200, 200);
        Arvore->SetParent(&Form);
        Arvore->SetBounds(0, 0, 200, 200);
        for (int I = 0; I < 200; ++I) {
            Arvore->Items()->Add(nullptr, QStringLiteral("No %1").arg(I));
        }
        Form.Show();
        // Lets the pending layout work run, since the scroll bar has no usable range before it.
        // The event then carries -120, one standard wheel notch downwards.
        QApplication::processEvents();
        QWidget* V = Arvore->TreeWidget()->viewport();
        QWheelEvent E(QPointF(20, 20), V->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(V, &E);
        return std::make_pair(Arvore->TreeWidget()->verticalScrollBar()->value(),
                              Arvore->TreeWidget()->verticalScrollBar()->singleStep());
    };
    const auto [DaPlataforma, Passo] = Rolar(new TJvCheckTreeView());
    // Makes sure the reference tree really scrolled before the other one is compared with it.
    EXPECT_GT(DaPlataforma, 0);
    EXPECT_EQ(Rolar(new TnCheckTreeView()).first, DaPlataforma + Passo);
}

}  // namespace
