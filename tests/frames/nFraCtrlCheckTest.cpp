// Check-list, check-tree and check-box frames: texts, clicks, the popup, layouts and bad input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDCheck_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "ui/nCheckBox_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nCheckTreeView_U.h"
#include "ui/nLabel_U.h"

#include "tests/frames/CliqueLista.h"
#include "tests/frames/FormAviso.h"

namespace {

// Press and release are both sent because Qt buttons toggle on the release of Space while item
// views act on the press. sendEvent delivers synchronously and takes no ownership, so stack events
// are enough and the caller can check the result on its next line.
void Tecla(QWidget* W, int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QKeyEvent P(QEvent::KeyPress, Key, Mods);
    QApplication::sendEvent(W, &P);
    QKeyEvent R(QEvent::KeyRelease, Key, Mods);
    QApplication::sendEvent(W, &R);
}

// Each test gets its own form and scroll box, built in SetUp. Painel is the parent of the frames
// made by Quadro, which are created with Form as their owner, so tests hold plain pointers and
// delete nothing.
class FraCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before every test, so it is called repeatedly when the tests share one process.
        nData::Inicializar();
        Form = std::make_unique<TFormAviso>();
        Form->SetBounds(0, 0, 800, 600);
        Painel = new TScrollBox(Form.get());
        Painel->SetParent(Form.get());
        Painel->SetBounds(0, 0, 780, 580);
    }

    // A frame of the kind, its definition's lines given as "a;b".
    template <class T>
    T* Quadro(TnTipoControle Tipo, const QString& Lista = QString()) {
        // The factory returns a general frame pointer, so T has to be the class it builds for
        // Tipo; the cast is what checks that the pair matches.
        auto* Fra = dynamic_cast<T*>(nUtilFrame::CriarFraControleND(Tipo, Form.get()));
        EXPECT_NE(Fra, nullptr);
        Fra->SetParent(Painel);
        Fra->SetAlign(alTop);
        TField* F = Fra->CriarField(ftString);
        F->SetFieldName(QStringLiteral("Campo"));
        F->SetDisplayLabel(QStringLiteral("Campo"));
        TStringList Linhas;
        // Works on a copy, since replace changes the string in place. As each ";" becomes a line
        // break, a definition line in these tests cannot itself contain a semicolon.
        Linhas.SetText(QString(Lista).replace(u';', QLatin1String("\r\n")));
        Fra->FieldDefinicaoValido()->SetNomesValores(&Linhas);
        // Comes after the field name, the caption and the lines are set: tests read items and
        // captions as soon as Quadro returns.
        Fra->Configurar();
        return Fra;
    }

    std::unique_ptr<TFormAviso> Form;
    TScrollBox* Painel = nullptr;
};

// ---- Check list ------------------------------------------------------------------------------

TEST_F(FraCheckTest, UserClicksOnACheckListGiveTheValuesAndRunTheHandlerThenTheExpressions) {
    auto* Fra = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, "Sim=1;Não=2");
    QStringList Log;
    // Both handlers write to one log, so the check covers their order as well as their number.
    Fra->SetControlOnChange([&](TObject*) { Log << "change"; });
    Fra->FieldDefinicaoValido()->OnChangeExpressions = [&](TObject*) { Log << "expr"; };
    Form->Show();
    Fra->nCheckListBox->SetFocus();
    QApplication::processEvents();
    // Drops whatever showing the form and taking the focus may have logged, so only the clicks
    // below are counted.
    Log.clear();
    QListWidget* Lista = Fra->nCheckListBox->ListWidget();
    ClicarCaixa(Lista, 0);
    EXPECT_EQ(S(Log.join(u',')), "change,expr");
    ClicarCaixa(Lista, 1);
    EXPECT_EQ(S(Fra->Text()), "1;2");
    EXPECT_EQ(S(Fra->UnChecked()), "");
    ClicarCaixa(Lista, 0);
    EXPECT_EQ(S(Fra->Text()), "2");
    // Three clicks, each logging "change" and "expr", give 6 entries.
    EXPECT_EQ(Log.size(), 6);
    EXPECT_EQ(Fra->nCheckListBox->ItemHeight(), 13);
}

TEST_F(FraCheckTest, ACheckListTakesValuesOrCaptionsAndUnCheckedLeavesExactlyTheListed) {
    auto* Fra = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, "Sim=1;Não=2");
    struct TCaso {
        const char* Texto;
        const char* Lido;
    };
    // The cases share one frame, so each SetText must replace the marks of the one before: ""
    // after "2" leaves nothing. A caption matches whatever its case, accents included ("nÃO" reads
    // "2"), an unknown "9" checks nothing, and "2;1" reads back in item order as "1;2".
    for (const TCaso& C : {TCaso{"2", "2"}, TCaso{"Sim", "1"}, TCaso{"nÃO", "2"}, TCaso{"", ""},
                           TCaso{"9", ""}, TCaso{"2;1", "1;2"}}) {
        Fra->SetText(QString::fromUtf8(C.Texto));
        EXPECT_EQ(S(Fra->Text()), C.Lido) << C.Texto;
    }
    Integer Avisos = 0;
    // Set only after the loop, so that Avisos counts nothing but SetUnChecked. Both items are
    // checked at this point, left so by the last case.
    Fra->SetControlOnChange([&](TObject*) { ++Avisos; });
    Fra->SetUnChecked("1");
    EXPECT_FALSE(Fra->IsChecked(0));
    EXPECT_TRUE(Fra->IsChecked(1));
    EXPECT_EQ(S(Fra->UnChecked()), "1");
    EXPECT_EQ(S(Fra->Text()), "2");
    EXPECT_EQ(Avisos, 0) << "UnChecked notifies nothing";
    // With two items, indexes 10 and -1 are out of range and read as unchecked instead of failing.
    EXPECT_FALSE(Fra->IsChecked(10));
    EXPECT_FALSE(Fra->IsChecked(-1));
}

TEST_F(FraCheckTest, ThePopupChecksUnchecksAndInvertsNotifyingOnce) {
    auto* Fra = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, "Sim=1;Não=2;Talvez=3");
    Integer Avisos = 0;
    Fra->SetControlOnChange([&](TObject*) { ++Avisos; });
    ASSERT_EQ(Fra->PopupMenu->Items()->Count(), 3);
    struct TCaso {
        TMenuItem* Item;
        const char* Caption;
        const char* Antes;
        const char* Depois;
    };
    // Each starting text differs from the expected one, so an item that did nothing would fail.
    // Inverting "2" changes all three marks, to "1;3", yet must notify once.
    for (const TCaso& C : {TCaso{Fra->MarcarTodos1, "&Marcar Todos", "2", "1;2;3"},
                           TCaso{Fra->DesmarcarTodos1, "&Desmarcar Todos", "1;3", ""},
                           TCaso{Fra->InverterSeleo1, "&Inverter Seleção", "2", "1;3"}}) {
        EXPECT_EQ(S(C.Item->Caption()), C.Caption);
        Fra->SetText(C.Antes);
        // Reset after SetText, so a notification from preparing the case is not taken for the
        // click's.
        Avisos = 0;
        C.Item->Click();
        EXPECT_EQ(S(Fra->Text()), C.Depois) << C.Caption;
        EXPECT_EQ(Avisos, 1) << C.Caption;
    }
    Fra->SetText("1");
    Fra->SelectAll();
    EXPECT_EQ(S(Fra->Text()), "1") << "selecting rows leaves the marks";
}

TEST_F(FraCheckTest, ACheckListsItemsKeepTheirOwnValuesWhateverTheLinesMix) {
    struct TCaso {
        const char* Linhas;
        const char* Texto;
        const char* Lido;
    };
    for (const TCaso& C : {
             // Bare captions without the delimiter: the captions are stored.
             TCaso{"Azul;Verde;Rosa", "Verde;Rosa", "Verde;Rosa"},
             // A bare line among valued ones keeps its caption; the next keeps its own value.
             TCaso{"A=1;Bê;C=3", "Bê;3", "Bê;3"},
             TCaso{"A=1;Bê;C=3", "C", "3"},
             // With the delimiter in the list a bare line is its own value.
             TCaso{"a,b;c=3", "a,b", "a,b"},
         }) {
        // A new frame for each case, because the items come from the definition lines.
        auto* Fra = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, QString::fromUtf8(C.Linhas));
        Fra->SetText(QString::fromUtf8(C.Texto));
        EXPECT_EQ(S(Fra->Text()), C.Lido) << C.Linhas << " / " << C.Texto;
    }
}

TEST_F(FraCheckTest, BadTextsAreSkippedPartByPartWithoutAListError) {
    auto* Fra = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, "Um=1;Dois=\"2\";Três=a b;Quatro=4");
    struct TCaso {
        const char* Texto;
        const char* Lido;
    };
    // Empty parts are skipped and a repeated value checks its item once, so "4;4;1;4" reads "1;4".
    // Quotes and spaces belong to the value: "\"2\"" finds Dois with its quotes on. 9999999999,
    // too large for 32 bits, is just one more unknown text.
    for (const TCaso& C : {TCaso{";;1;;", "1"}, TCaso{"4;4;1;4", "1;4"}, TCaso{"a b;\"2\"", "\"2\";a b"},
                           TCaso{"x;;y;9999999999", ""}, TCaso{";", ""}}) {
        EXPECT_NO_THROW(Fra->SetText(QString::fromUtf8(C.Texto))) << C.Texto;
        EXPECT_EQ(S(Fra->Text()), C.Lido) << C.Texto;
    }
    // 500 parts over 1,000 items: every even value, and half the parts unknown.
    QStringList Linhas;
    QStringList Partes;
    QStringList Esperado;
    for (int I = 0; I < 1000; ++I) {
        // arg fills both places, so item 7 is "Item 7=7".
        Linhas << QStringLiteral("Item %1=%1").arg(I);
    }
    for (int I = 0; I < 500; ++I) {
        Partes << (I % 2 == 0 ? QString::number(I * 2) : QStringLiteral("x%1").arg(I));
    }
    for (int I = 0; I < 1000; I += 4) {
        Esperado << QString::number(I);
    }
    auto* Grande = Quadro<TnFraCtrlNDCheckListBox>(ntcCheckListBox, Linhas.join(u';'));
    Grande->SetText(Partes.join(u';'));
    EXPECT_EQ(S(Grande->Text()), S(Esperado.join(u';')));
}

TEST_F(FraCheckTest, AHorizontalCheckListLaysItsItemsInColumnsAfterLayoutAndResize) {
    auto* Fra = Quadro<TnFraCtrlNDCheckListBoxHorizontal>(ntcCheckListBoxHorizontal, "A=1;B=2;C=3;D=4;E=5;F=6");
    // Quadro aligns frames to the top, where the parent sets the width; without alignment the
    // widths set below hold.
    Fra->SetAlign(alNone);
    Fra->SetWidth(2000);
    Fra->Alinhar(40);
    EXPECT_EQ(Fra->nCheckListBox->Columns(), 6) << "all in one row";
    // With all six items in one row, a sixth of the list's width is one column; it is used below
    // to ask for room for exactly two.
    const Integer Coluna = Fra->nCheckListBox->Width() / 6;
    EXPECT_EQ(Fra->Height(), Fra->nCheckListBox->Height() + 4);
    // Room for two columns: three rows.
    Fra->SetWidth(Fra->nCheckListBox->Left() + 2 * Coluna + 5);
    // The change of width alone redoes the layout, with no second call to Alinhar. Six items in 2
    // columns need 3 rows, hence the height expected next.
    EXPECT_EQ(Fra->nCheckListBox->Columns(), 2);
    EXPECT_EQ(Fra->nCheckListBox->Height(), 3 * Fra->nCheckListBox->ItemHeight() + 4);
    Fra->SetText("2;6");
    EXPECT_EQ(S(Fra->Text()), "2;6");
}

// ---- Check tree ------------------------------------------------------------------------------

TEST_F(FraCheckTest, ATreeTakesItsDepthFromTheStarsAndItsValuesInIndexOrder) {
    auto* Fra = Quadro<TnFraCtrlNDCheckTreeView>(ntcCheckTreeView, "*Contas=1;**Ativo=2;**Passivo=3;*Resultado=4");
    TTreeNodes* Nos = Fra->nCheckTreeView->Items();
    // Stops the test on a wrong count, since the lines below follow node pointers without checking
    // them.
    ASSERT_EQ(Nos->Count(), 4);
    TTreeNode* Contas = Nos->GetFirstNode();
    EXPECT_EQ(S(Contas->Text()), "Contas");
    EXPECT_EQ(Contas->Count(), 2);
    EXPECT_EQ(S(Contas->Item(1)->Text()), "Passivo");
    EXPECT_EQ(S(Contas->getNextSibling()->Text()), "Resultado");
    EXPECT_EQ(Contas->getNextSibling()->getNextSibling(), nullptr) << "two top nodes";
    std::string Valores;
    // Joining the values as the nodes are walked shows the order: Contas, its children Ativo and
    // Passivo, then Resultado, giving "1234".
    for (TTreeNode* No : Fra->nCheckTreeView->Nos()) {
        Valores += S(Fra->GetValue(No));
    }
    EXPECT_EQ(Valores, "1234");

    // A jump of depth is a direct child; a line without "=" stands at the top without its stars
    // (depth 0, so the starred line after it is its child).
    auto* Saltos = Quadro<TnFraCtrlNDCheckTreeView>(ntcCheckTreeView, "*A=1;***B=2;**C=3;**Solto;*D=4");
    std::string Forma;
    for (TTreeNode* No : Saltos->nCheckTreeView->Nos()) {
        // Writes each node as level, text, "=" and value. B has three stars but lands at level 1
        // under A, and C with two stars is its sibling. Solto has an empty value and counts as
        // depth 0, so D with one star becomes its child at level 1.
        Forma += std::to_string(No->Level()) + S(No->Text()) + "=" + S(Saltos->GetValue(No)) + " ";
    }
    EXPECT_EQ(Forma, "0A=1 1B=2 1C=3 0Solto= 1D=4 ");
}

TEST_F(FraCheckTest, ATreeTextChecksOnlyTheListedNodesAndAUserCheckCascades) {
    auto* Fra = Quadro<TnFraCtrlNDCheckTreeView>(ntcCheckTreeView, "*Contas=1;**Ativo=2;**Passivo=3;*Resultado=4");
    Fra->Alinhar(40);
    Form->Show();
    Fra->SetText("2;3");
    QApplication::processEvents();  // the first paint
    EXPECT_EQ(S(Fra->Text()), "2;3") << "no cascade up to Contas";
    EXPECT_EQ(S(Fra->UnChecked()), "1;4");
    Fra->SetText("4");
    // SetText also selects the node it checked, here Resultado.
    ASSERT_NE(Fra->nCheckTreeView->Selected(), nullptr);
    EXPECT_EQ(S(Fra->nCheckTreeView->Selected()->Text()), "Resultado");
    EXPECT_EQ(S(Fra->Text()), "4");
    // Unlike the check list, the tree does not accept captions. The unknown text still clears the
    // earlier mark on "4".
    Fra->SetText("Ativo");
    EXPECT_EQ(S(Fra->Text()), "") << "node texts are no values";

    // Space on Contas checks it and its children, and tells the handler.
    Integer Avisos = 0;
    Fra->SetControlOnChange([&](TObject*) { ++Avisos; });
    // Space acts on the current node, so Contas is selected first. No node is checked at this
    // point, so the marks read below come from the key alone.
    Fra->nCheckTreeView->SetSelected(Fra->nCheckTreeView->Items()->GetFirstNode());
    Tecla(Fra->nCheckTreeView->TreeWidget(), Qt::Key_Space);
    EXPECT_EQ(S(Fra->Text()), "1;2;3");
    // Three marks change, but the handler runs once.
    EXPECT_EQ(Avisos, 1);

    Fra->InverterSelecao();
    EXPECT_EQ(S(Fra->Text()), "4") << "each node alone";
    // Checks every node not listed, even those unchecked before: from "4" alone it goes to
    // "1;3;4". The unknown "9" is ignored.
    Fra->SetUnChecked("2;9");
    EXPECT_EQ(S(Fra->Text()), "1;3;4");
    Fra->Clear();
    EXPECT_EQ(S(Fra->Text()), "");
    // Here SelectAll checks every node, while on a check list it leaves the marks alone.
    Fra->SelectAll();
    EXPECT_EQ(S(Fra->Text()), "1;2;3;4");
}

TEST_F(FraCheckTest, WithoutCheckBoxesATreeReadsTheSelectedNodesValue) {
    auto* Fra = Quadro<TnFraCtrlNDCheckTreeView>(ntcCheckTreeView, "*Contas=1;**Ativo=2;*Resultado=4");
    // From here Text reads the selection instead of the marks, so SetText("2") has to select Ativo
    // to read back "2".
    Fra->nCheckTreeView->SetCheckBoxes(false);
    EXPECT_EQ(S(Fra->Text()), "") << "nothing selected";
    Fra->SetText("2");
    EXPECT_EQ(S(Fra->Text()), "2");
    Fra->nCheckTreeView->SetSelected(Fra->nCheckTreeView->Items()->GetFirstNode());
    EXPECT_EQ(S(Fra->Text()), "1");
}

TEST_F(FraCheckTest, ATreeIsAsWideAsItsDeepestTextAndShowsFifteenRows) {
    QStringList Linhas;
    for (int I = 0; I < 20; ++I) {
        Linhas << QStringLiteral("*N%1=%1").arg(I);
    }
    const QString Longo = QString(60, u'W');
    // Two stars make this a child of N19, at level 1. It is also row 21, past the limit of
    // fifteen.
    Linhas << QStringLiteral("**%1=x").arg(Longo);
    auto* Fra = Quadro<TnFraCtrlNDCheckTreeView>(ntcCheckTreeView, Linhas.join(u';'));
    Fra->Alinhar(40);
    // Measured with the tree's own font, so the expected width follows the fonts of the machine
    // running the test.
    const Integer Texto = QFontMetrics(Fra->nCheckTreeView->TreeWidget()->font()).horizontalAdvance(Longo);
    // The text must pass the 400 minimum, or the next check would see the minimum width and not
    // the text's.
    ASSERT_GT(Texto + 55, 400);
    EXPECT_EQ(Fra->nCheckTreeView->Width(), Texto + 55 + 35) << "a level-1 node: its text + 55, + 35";
    EXPECT_EQ(Fra->nCheckTreeView->Height(), 13 * 15 + 9);
    EXPECT_EQ(Fra->ClientHeight(), 13 * 15 + 9);
    auto* Curto = Quadro<TnFraCtrlNDCheckTreeView>(ntcCheckTreeView, "A=1");
    Curto->Alinhar(40);
    EXPECT_EQ(Curto->nCheckTreeView->Width(), 435) << "at least 400";
    // One row of 13 plus 9 gives 22: the height follows the rows until it reaches fifteen of them.
    EXPECT_EQ(Curto->nCheckTreeView->Height(), 13 + 9);
}

// ---- Check box -------------------------------------------------------------------------------

TEST_F(FraCheckTest, ACheckBoxIsCheckedExactlyByOneAndReadsOneOrZero) {
    auto* Fra = Quadro<TnFraCtrlNDCheckBox>(ntcCheckBox);
    Integer Cliques = 0;
    Fra->SetControlOnChange([&](TObject*) { ++Cliques; });
    struct TCaso {
        const char* Texto;
        bool Marcado;
    };
    // "1" comes before nearly every other text so that each of those has a mark to remove.
    // Starting unchecked, the first eight cases each change the state; " 1" follows "S", finds the
    // box already unchecked and adds no click, hence 8.
    for (const TCaso& C : {TCaso{"1", true}, TCaso{"0", false}, TCaso{"1", true}, TCaso{"", false},
                           TCaso{"1", true}, TCaso{"true", false}, TCaso{"1", true}, TCaso{"S", false},
                           TCaso{" 1", false}}) {
        Fra->SetText(C.Texto);
        EXPECT_EQ(Fra->nCheckBox->Checked(), C.Marcado) << C.Texto;
        EXPECT_EQ(S(Fra->Text()), C.Marcado ? "1" : "0") << C.Texto;
    }
    EXPECT_EQ(Cliques, 8) << "each change by code runs the handler, as a click";
    Fra->SetText("1");
    // Has no effect on the mark, and Clear then reads "0", not an empty text.
    Fra->SelectAll();
    EXPECT_EQ(S(Fra->Text()), "1");
    Fra->Clear();
    EXPECT_EQ(S(Fra->Text()), "0");
    EXPECT_TRUE(Fra->AsBoolean() == false);
}

TEST_F(FraCheckTest, ACheckBoxTakesTheCaptionAndItsWidth) {
    auto* Fra = Quadro<TnFraCtrlNDCheckBox>(ntcCheckBox);
    EXPECT_EQ(S(Fra->nCheckBox->Caption()), "Campo");
    // The field's display label goes to the box itself, so the frame's separate label stays empty.
    EXPECT_EQ(S(Fra->nLabel->Caption()), "");
    Fra->nCheckBox->SetCaption("i");
    Fra->Alinhar(40);
    EXPECT_EQ(Fra->nCheckBox->Width(), 45) << "a caption under 20 pixels";
    EXPECT_EQ(Fra->ClientHeight(), Fra->nCheckBox->Height());
    Form->Show();
    Fra->nCheckBox->SetFocus();
    // Switched on after the focus is set and just before the key, whose toggle must hide the
    // balloon and then show it, once each and in that order.
    Fra->SetBalloonCtrlAtivo(true);
    Tecla(Fra->nCheckBox->Widget(), Qt::Key_Space);
    EXPECT_EQ(S(Fra->Text()), "1");
    EXPECT_EQ(S(Form->Balloon.join(u',')), "ocultar,exibir");
}

}  // namespace
