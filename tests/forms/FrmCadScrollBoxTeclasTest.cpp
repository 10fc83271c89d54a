// The scroll-box record form's keys over CLIENTE: Tab past the last frame saving (embedded Firebird
// and PostgreSQL), the automatic key of a new record, PgDn inside a memo frame, Ctrl+Up/Down and
// the wheel, the first control's focus, the active field, embedding (shortcuts, the shared last
// key, the host found from a frame), keys passed to a focused detail form, the box's help
// keyword, and a frame without field definition.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "forms/nUtilForm.h"
#include "frames/nFraCtrlDB_U.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/forms/TelaCadScrollBox.h"
#include "ui/nActionList_U.h"
#include "ui/nCoolBar_U.h"
#include "ui/nScrollBox_U.h"

namespace {

using cadastroteste::TTipoBanco;

// The last frame of the box whose input takes the focus.
TnFraControle* UltimoFrame(TnFrmCadScrollBox* Form) {
    // The list is walked from its end, and frames with no control, with TabStop off or unable to
    // take the focus are skipped. What is found is the frame from which Tab leaves the box, or
    // nullptr when none qualifies.
    const QList<TControl*> Frames = nGanchosFrame::FramesDe(Form->nScrollBox);
    for (auto I = Frames.size() - 1; I >= 0; --I) {
        auto* F = dynamic_cast<TnFraControle*>(Frames[I]);
        if (F != nullptr && F->Control() != nullptr && F->Control()->TabStop() && F->Control()->CanFocus()) {
            return F;
        }
    }
    return nullptr;
}

class FrmCadScrollBoxSalvarTest : public cadastroteste::TTelaCadScrollBox,
                                  public ::testing::WithParamInterface<TTipoBanco> {
protected:
    FrmCadScrollBoxSalvarTest() : TTelaCadScrollBox(GetParam()) {}
    // The last frame is looked up on each call, not remembered. A failed ASSERT returns only from
    // this helper, so the calling test carries on.
    void FocarUltimo() {
        TnFraControle* U = UltimoFrame(Form.get());
        ASSERT_NE(U, nullptr);
        U->Control()->SetFocus();
        Reativar();
    }
};

TEST_P(FrmCadScrollBoxSalvarTest, TabPastTheLastFrameSavesAndMovesOnAndTheMouseSavesNothing) {
    // Depois is the state number, a space and CODIGO: 1 is browse and 3 is insert. The fourth case
    // ends in "3 " because the next new record has no key yet.
    struct TCaso {
        bool AutoInsert;
        bool Novo;
        const char* Depois;  // state and CODIGO of the record shown after the Tab
    } Casos[] = {
        {false, false, "1 1"},  // edited: saved, stays
        {true, false, "1 2"},   // edited: saved, the next record
        {false, true, "1 10"},  // new: saved, stays
        {true, true, "3 "},     // new: saved, the next new one
    };
    AbrirCliente();
    // Grows by one per case, giving the names N10 to N13. A saved name therefore can't be mistaken
    // for one left by an earlier case.
    int Codigo = 10;
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(testing::Message() << C.AutoInsert << C.Novo);
        CDS->AutoInsert = C.AutoInsert;
        // Every case starts at record 1, so the edited cases save there, and with AutoInsert on
        // the record that follows is 2.
        CDS->First();
        const QString Nome = QStringLiteral("N%1").arg(Codigo);
        // Out of the key frame first: leaving it would search the key and drop the edit.
        FocarUltimo();
        if (C.Novo) {
            ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F3")));
            // The focus goes back to the last frame before CODIGO is filled. In the other order,
            // leaving the key frame with the new code in it would start a key search.
            FocarUltimo();
            CDS->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(Codigo);
        } else {
            CDS->Edit();
        }
        CDS->FieldByName(QStringLiteral("NOME"))->SetAsString(Nome);
        Tecla(Qt::Key_Tab);
        // For a new record that stays, the expected key comes from the running Codigo: the third
        // case runs with 12 and expects "1 12". The other cases compare with the table text as
        // written.
        EXPECT_EQ(QStringLiteral("%1 %2").arg(CDS->State()).arg(Valor("CODIGO")).toStdString(),
                  C.Novo && C.Depois[0] == '1' ? QStringLiteral("1 %1").arg(Codigo).toStdString() : C.Depois);
        // Asks the database for the row, by the new code or by 1, so a change held only in the
        // client dataset would not pass.
        EXPECT_EQ(Banco.Valor(QStringLiteral("NOME"), C.Novo ? Codigo : 1).toStdString(), Nome.toStdString());
        // Only the last case ends in a new record. Cancelling it leaves the dataset in browse for
        // the steps after the loop.
        if (CDS->State() == dsInsert) {
            Form->actDataSetCancel()->Execute();
        }
        ++Codigo;
    }
    // Leaving the last frame by the mouse, or without automatic saving: nothing saved.
    CDS->AutoInsert = false;
    CDS->First();
    FocarUltimo();
    CDS->Edit();
    CDS->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Mouse"));
    // The last frame loses the focus without a Tab, and the edit simply stays open.
    Focar("CODIGO");
    EXPECT_EQ(CDS->State(), dsEdit);
    FocarUltimo();
    // Going back leaves the key frame, which can search and drop the edit. The edit is therefore
    // opened again and NOME set again before the second half.
    CDS->Edit();
    CDS->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Mouse"));
    // With this switch off, the same Tab that saved in the cases above leaves the record in edit.
    // The final check reads the database and covers both halves.
    CDS->SalvarDadosAutomatico = false;
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(CDS->State(), dsEdit);
    EXPECT_NE(Banco.Valor(QStringLiteral("NOME"), 1).toStdString(), "Mouse");
}

TEST_P(FrmCadScrollBoxSalvarTest, ANewRecordGetsItsAutomaticKeySelectedInTheKeyFrame) {
    Abrir(new cadastroteste::TdmCadClienteBusca(), QStringLiteral("dmCadCliente"));
    // The key definition is changed between Abrir and Mostrar, so it is in place before the form
    // is shown and F3 is pressed.
    Def("CODIGO")->SetAutoIncrementar(true);
    Def("CODIGO")->SetNomeSequence(QStringLiteral("SEQ_CLIENTE"));
    Mostrar();
    Focar("CODIGO");
    ASSERT_TRUE(testforms::Pressionar(*Form, QStringLiteral("F3")));
    ASSERT_EQ(CDS->State(), dsInsert);
    // From the sequence (which starts at 100).
    EXPECT_GE(CDS->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 100);
    // The generated key does not count as a change, so a new record the user has not touched is
    // still unmodified.
    EXPECT_FALSE(CDS->Modified());
    auto* Edit = dynamic_cast<TEdit*>(Frame("CODIGO")->Control());
    ASSERT_NE(Edit, nullptr);
    EXPECT_TRUE(FocoEm("CODIGO"));
    // The whole key is selected, so the first digit typed replaces the generated value instead of
    // being added to it.
    EXPECT_EQ(Edit->SelText().toStdString(), Valor("CODIGO").toStdString());
}

INSTANTIATE_TEST_SUITE_P(Bancos, FrmCadScrollBoxSalvarTest,
                         ::testing::Values(TTipoBanco::FirebirdEmbutido, TTipoBanco::PostgreSQL), cadastroteste::NomeTipo);

// ---- The keys and the box, on embedded Firebird -------------------------------------------------

class FrmCadScrollBoxTeclasTest : public cadastroteste::TTelaCadScrollBox {
protected:
    FrmCadScrollBoxTeclasTest() : TTelaCadScrollBox(TTipoBanco::FirebirdEmbutido) {}
    // A second record form over another module of CLIENTE, configured, not shown.
    std::unique_ptr<TnFrmCadScrollBox> OutroForm(std::unique_ptr<TnDMClientDataSet>& AModulo, const QString& ANome) {
        // The module goes to the caller, who must keep it alive longer than the form using its
        // dataset. The tests declare the module first, so the form is destroyed before it.
        AModulo = std::make_unique<cadastroteste::TdmCadClienteBusca>();
        AModulo->SetName(ANome);
        AModulo->nClientDataSet->Open();
        auto F = std::make_unique<TnFrmCadScrollBox>(nullptr, &Acao);
        // make_unique runs only the constructor, so this step is called by hand, before the form
        // gets its dataset and builds its frames in Configurar.
        F->AfterConstruction();
        F->SetClientDataSet(AModulo->nClientDataSet);
        F->Configurar();
        return F;
    }
};

TEST_F(FrmCadScrollBoxTeclasTest, PgDnMovesTheCaretInAMemoFrameAndTheRecordElsewhere) {
    Abrir(new cadastroteste::TdmCadClienteBusca(), QStringLiteral("dmCadCliente"));
    // Set before Mostrar so that NOME gets a memo frame; the cast below confirms it.
    Def("NOME")->SetTipoControle(ntcMemo);
    Mostrar();
    ASSERT_NE(dynamic_cast<TnFraCtrlDBMemo*>(Frame("NOME")), nullptr);
    // Kept for comparison, because the action loses its shortcut while the memo has the focus. If
    // it were zero from the start, the check for a cleared shortcut would prove nothing.
    const TShortCut PgDn = Form->actDataSetNext()->ShortCut();
    ASSERT_NE(PgDn, 0);
    Focar("NOME");
    EXPECT_EQ(Form->actDataSetNext()->ShortCut(), 0);
    // The form remembers the shortcut it took from the action. PgDn then reaches the memo and the
    // record stays at 1.
    EXPECT_TRUE(Form->ShortCutEhRegistrado(PgDn));
    Tecla(Qt::Key_PageDown);
    EXPECT_EQ(Valor("CODIGO").toStdString(), "1");
    Focar("CPF");
    // Leaving the memo gives the shortcut back and clears the form's note of it, so the same key
    // now moves to record 2.
    EXPECT_EQ(Form->actDataSetNext()->ShortCut(), PgDn);
    EXPECT_FALSE(Form->ShortCutEhRegistrado(PgDn));
    Tecla(Qt::Key_PageDown);
    EXPECT_EQ(Valor("CODIGO").toStdString(), "2");
}

TEST_F(FrmCadScrollBoxTeclasTest, CtrlUpDownAndTheWheelScrollTheBoxButNotOverAnOpenCombo) {
    Abrir(new cadastroteste::TdmCadClienteBusca(), QStringLiteral("dmCadCliente"));
    Def("UF")->SetTipoControle(ntcComboBox);
    Def("UF")->NomesValores()->SetText(QStringLiteral("SP=SP\r\nRJ=RJ"));
    Mostrar();
    // Makes the form too low for its frames, so the vertical bar appears; without it there would
    // be nothing to scroll.
    Form->SetHeight(150);
    Reativar();
    TScrollBoxBar* Barra = Form->nScrollBox->VertScrollBar();
    ASSERT_TRUE(Barra->IsScrollBarVisible()) << Form->nScrollBox->Height();
    EXPECT_EQ(Barra->Increment(), 20);
    Focar("CODIGO");
    Tecla(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Barra->Position(), 20);
    Tecla(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Barra->Position(), 0);

    // The wheel event is sent to the widget that holds the box's client widget, not to a frame.
    QWidget* Viewport = Form->nScrollBox->ClientWidget()->parentWidget();
    const auto Rodar = [&](int Delta) {
        // Only the angle delta is filled, and 120 is one wheel notch in Qt. A negative value
        // scrolls down, so -120 moves the bar from 0 to 20. sendEvent delivers at once, so the
        // position can be read right after.
        QWheelEvent E(QPointF(5, 5), Viewport->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport, &E);
    };
    Rodar(-120);
    EXPECT_EQ(Barra->Position(), 20);
    Rodar(120);
    EXPECT_EQ(Barra->Position(), 0);
    auto* Combo = dynamic_cast<TComboBox*>(Frame("UF")->Control());
    ASSERT_NE(Combo, nullptr);
    Focar("UF");
    Combo->SetDroppedDown(true);
    ASSERT_TRUE(Combo->DroppedDown());
    // Read after the combo has the focus and is open, since focusing a frame may itself scroll the
    // box. The test then compares positions without assuming 0.
    const Integer Antes = Barra->Position();
    Rodar(-120);
    EXPECT_EQ(Barra->Position(), Antes);
    Combo->SetDroppedDown(false);
}

TEST_F(FrmCadScrollBoxTeclasTest, TheFirstControlIsFocusedOnlyInTheFormTheUserWorksIn) {
    Abrir(new cadastroteste::TdmCadClienteBusca(), QStringLiteral("dmCadCliente"));
    // Builds the frames without showing the form, so there is a first control to focus and only
    // the hidden form can be the reason it is not.
    Form->Configurar();
    Form->FocarPrimeiroControle();
    EXPECT_EQ(Form->FocusedControl(), nullptr) << "hidden";
    Form->SetBounds(0, 0, 640, 480);
    Form->Show();
    Reativar();
    Focar("NOME");
    // A second top-level window is made active, and Flush lets the change take effect before the
    // form is asked to move its focus.
    TForm Outra;
    Outra.Show();
    QApplication::setActiveWindow(Outra.Widget());
    testforms::Flush();
    Form->FocarPrimeiroControle();
    // Checks the form's own focused control, because the application's focus is now in the other
    // window. It is still NOME, so the call changed nothing.
    EXPECT_EQ(Form->FocusedControl(), Frame("NOME")->Control()) << "another window active";
    Reativar();
    Form->FocarPrimeiroControle();
    EXPECT_TRUE(FocoEm("CODIGO"));
    EXPECT_EQ(dynamic_cast<TEdit*>(Frame("CODIGO")->Control())->SelText().toStdString(), "1");
    // The active field follows the focus; the box and the form hold none.
    EXPECT_EQ(Form->ActiveField(), CDS->FieldByName(QStringLiteral("CODIGO")));
    Focar("NOME");
    EXPECT_EQ(Form->ActiveField(), CDS->FieldByName(QStringLiteral("NOME")));
    // The box is found from a frame inside it; the form lies outside the box, so the same lookup
    // gives nullptr.
    EXPECT_EQ(TnFrmCadScrollBox::GetScrollBox(Frame("NOME")), Form->nScrollBox);
    EXPECT_EQ(TnFrmCadScrollBox::GetScrollBox(Form.get()), nullptr);
    // The data module's name is the box's help keyword.
    EXPECT_EQ(Form->nScrollBox->HelpKeyword().toStdString(), "dmCadCliente");
}

TEST_F(FrmCadScrollBoxTeclasTest, AnEmbeddedFormSharesTheHostsLastKeyAndKeepsNoShortcut) {
    AbrirCliente();
    std::unique_ptr<TnDMClientDataSet> Modulo;
    std::unique_ptr<TnFrmCadScrollBox> Embutido = OutroForm(Modulo, QStringLiteral("dmCadCliente2"));
    Embutido->SetParent(Form->nScrollBox);
    // Parent and host are both set before FormShow, which is called directly here, so that it runs
    // on a form already embedded.
    Embutido->SetFormPai(Form.get());
    Embutido->FormShow(Embutido.get());
    EXPECT_EQ(Embutido->ActClose()->ShortCut(), 0);
    EXPECT_FALSE(Embutido->AtalhosSecundarios());
    EXPECT_TRUE(Form->AtalhosSecundarios());
    EXPECT_FALSE(Embutido->nCoolBar()->Visible());
    // The last key is written on one form and read on the other, in both directions, so the two
    // use a single value and not a copy made when embedding.
    Form->SetUltimoKey(VK_RETURN);
    EXPECT_EQ(Embutido->UltimoKey(), VK_RETURN);
    Embutido->SetUltimoKey(VK_TAB);
    EXPECT_EQ(Form->UltimoKey(), VK_TAB);
    TControl* Fra = nGanchosFrame::AcharControleCampo(Embutido->nScrollBox, QStringLiteral("NOME"), nullptr);
    ASSERT_NE(Fra, nullptr);
    // The search starts at a frame inside the embedded form and goes past that form to its host.
    EXPECT_EQ(nUtilForm::AcharFormPai(Fra), Form.get());
    // Taken out of the box before the unique_ptr destroys the form at the end of the test, while
    // the host still exists.
    Embutido->SetParent(nullptr);
}

TEST_F(FrmCadScrollBoxTeclasTest, KeysInAFocusedDetailFormGoToItsHandlerOnly) {
    AbrirCliente();
    std::unique_ptr<TnDMClientDataSet> Modulo;
    std::unique_ptr<TnFrmCadScrollBox> Detalhe = OutroForm(Modulo, QStringLiteral("dmCadCliente2"));
    Detalhe->SetParent(Form->nScrollBox);
    Detalhe->SetBounds(0, 300, 600, 150);
    Detalhe->SetVisible(true);
    // Registration is what sends the keys to the detail form. SetFormPai is not called in this
    // test, so each form keeps its own last key and the two can be told apart.
    Form->DetalheRegister(Detalhe.get());
    Reativar();
    auto* Fra = dynamic_cast<TnFraControle*>(
        nGanchosFrame::AcharControleCampo(Detalhe->nScrollBox, QStringLiteral("NOME"), nullptr));
    ASSERT_NE(Fra, nullptr);
    Fra->Control()->SetFocus();
    Reativar();
    ASSERT_EQ(Foco(), Fra->Control()->Widget());
    // Any value other than VK_F9 would do: if it is still there after the key, the host's handler
    // did not record it.
    Form->SetUltimoKey(1);
    Tecla(Qt::Key_F9);
    EXPECT_EQ(Detalhe->UltimoKey(), VK_F9);
    EXPECT_EQ(Form->UltimoKey(), 1);
    // The focus stays in the detail's NOME, so the change of receiver comes from the registration
    // alone: the second F9 is recorded by the host.
    Form->DetalheUnRegister(Detalhe.get());
    Tecla(Qt::Key_F9);
    EXPECT_EQ(Form->UltimoKey(), VK_F9);
    Detalhe->SetParent(nullptr);
}

TEST_F(FrmCadScrollBoxTeclasTest, AFrameWithoutFieldDefinitionFailsWithItsErrorAndTheFormCloses) {
    Abrir(new cadastroteste::TdmCadClienteBusca(), QStringLiteral("dmCadCliente"));
    // Created with Form as its owner, which is why no smart pointer holds it. Its place in the
    // scroll box is what makes Configurar come across it.
    auto* Solto = new TnFraCtrlDBEdit(Form.get());
    Solto->SetParent(Form->nScrollBox);
    const QString Erro = testutil::RaisedMessage([&] { Form->Configurar(); });
    // Only the prefix and the word "field" are compared, so the rest of the message may vary.
    EXPECT_TRUE(Erro.startsWith(QStringLiteral("Quadro:"))) << Erro.toStdString();
    EXPECT_TRUE(Erro.contains(QStringLiteral("field"))) << Erro.toStdString();
    // A failed configuration must not leave a form that can't be shown or closed. Flush lets the
    // pending events run before visibility is checked.
    Form->Show();
    Form->Close();
    testforms::Flush();
    EXPECT_FALSE(Form->Visible());
}

}  // namespace
