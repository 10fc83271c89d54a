// The ordering list and check-box frames over a client dataset: loading, moves by buttons, keys
// and the mouse, the record marked, the default order and the layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <memory>

#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraCtrlDBCheck_U.h"
#include "frames/nFraCtrlDBListBoxOrdem_U.h"
#include "platform/widgets/DBCtrls.h"
#include "ui/nLabel_U.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Drag.h"
#include "platform/widgets/Forms.h"
#include "ui/nListBox_U.h"
#include "ui/nPanel_U.h"
#include "ui/nScrollBox_U.h"
#include "ui/nSpeedButton_U.h"

namespace {

// UTF-8 std::string, so that gtest prints readable text on a mismatch and non-ASCII expectations
// such as "1º" compare byte for byte with the literals.
std::string Txt(const QString& T) {
    return T.toStdString();
}

// Delivers one left-button event synchronously at a global point, mapping it to the receiver's own
// coordinates. As Qt reports them, a move has no causing button but the left one held, while a
// release is caused by the left button and leaves none held.
void Mouse(QEvent::Type Type, QWidget* Receiver, const QPoint& Global) {
    const Qt::MouseButton Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons Buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent E(Type, Receiver->mapFromGlobal(QPointF(Global)), QPointF(Global), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Receiver, &E);
}

// Two owners split the objects: Form holds the scroll box and the frames, Dono the table and its
// data source. Both are rebuilt for each test, so an order left in a list or a record left in edit
// does not carry over.
class FraOrdemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        nData::Inicializar();
        nFrames::Inicializar();
    }
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 500);
        Painel = new TnScrollBox(Form.get());
        Painel->SetParent(Form.get());
        Painel->SetBounds(0, 0, 690, 490);
        Dono = std::make_unique<TComponent>(nullptr);
        Tabela = new TnClientDataSetMem(Dono.get());
        Fonte = new TDataSource(Dono.get());
        Fonte->SetDataSet(Tabela);
        Tabela->FieldDefs()->Add(QStringLiteral("ORDEM"), ftString, 200);
        Tabela->FieldDefs()->Add(QStringLiteral("ATIVO"), ftString, 1);
        Tabela->CreateDataSet();
        // The four ORDEM texts cover a partial order, an unknown value, repeats with empty and
        // unknown parts, and a complete order. ATIVO holds "1", "0", null and "0", so the
        // check-box test meets a null as well.
        Tabela->AppendRecord({QStringLiteral("3;1"), QStringLiteral("1")});
        Tabela->AppendRecord({QStringLiteral("9;3"), QStringLiteral("0")});
        Tabela->AppendRecord({QStringLiteral("3;3;3;3;3;;x"), QVariant()});
        Tabela->AppendRecord({QStringLiteral("1;2;3"), QStringLiteral("0")});
        Tabela->First();
    }
    void TearDown() override {
        // The form goes first: its frames are bound to Fonte, which Dono owns, so they must be
        // gone before the data source and the table are.
        Form.reset();
        Dono.reset();
    }
    TField* Campo() { return Tabela->FieldByName(QStringLiteral("ORDEM")); }
    // Builds the frame registered for a data-bound ordering list and binds it to ORDEM. Lista
    // gives the entries as Name=Value separated by |, stored as CRLF lines. Names and default go
    // into the field before binding, because the frame takes its entries from the definition and
    // fills in a default where the field has none.
    TnFraCtrlDBListBoxOrdem* Quadro(const QString& Lista, const QString& Padrao = QString()) {
        auto* Fra = dynamic_cast<TnFraCtrlDBListBoxOrdem*>(
            nUtilFrame::ClasseFraControle(ntcListBoxOrdem, ntcdSim)->CreateInstance(Form.get()));
        EXPECT_NE(Fra, nullptr);
        Fra->SetParent(Painel);
        Fra->SetAlign(alTop);
        TStringList L;
        L.SetText(QString(Lista).replace(u'|', QLatin1String("\r\n")));
        dynamic_cast<ICampoDefinido*>(Campo())->Definicao()->SetNomesValores(&L);
        // Set even when Padrao is empty, which clears what an earlier frame in the same test left
        // on the shared field.
        Campo()->SetDefaultExpression(Padrao);
        Fra->SetDataSource(Fonte);
        Fra->SetarField(QStringLiteral("ORDEM"));
        Fra->Alinhar(Fra->nLabelMaxWidth());
        return Fra;
    }
    // The list's text ends its last line with CRLF too, so the result has a trailing comma: three
    // entries read "A,B,C,".
    static std::string Entradas(TnFraCtrlDBListBoxOrdem* Fra) {
        return Txt(Fra->nListBox->Items()->Text().replace(QLatin1String("\r\n"), QLatin1String(",")));
    }

    std::unique_ptr<TForm> Form;
    TnScrollBox* Painel = nullptr;
    std::unique_ptr<TComponent> Dono;
    TnClientDataSetMem* Tabela = nullptr;
    TDataSource* Fonte = nullptr;
};

TEST_F(FraOrdemTest, EachRecordReordersTheEntriesAndLoadingMarksNothing) {
    auto* Fra = Quadro("A=1|B=2|C=3");
    EXPECT_EQ(Txt(Fra->nListBoxIndex->Items()->Text()), "1º\r\n2º\r\n3º\r\n");
    // Values 3 and 1 name C and A, which take the first two places; B is not mentioned and
    // follows.
    EXPECT_EQ(Entradas(Fra), "C,A,B,") << "3;1";
    EXPECT_EQ(Txt(Fra->Text()), "3;1;2");
    Tabela->Next();
    // A part moves the entry it names to the part's own position in the order shown before, not in
    // the definition's. Over C, A, B the unknown 9 moves nothing and 3 puts C at index 1, which
    // leaves A in front.
    EXPECT_EQ(Entradas(Fra), "A,C,B,") << "9;3 over C, A, B: the first stays, C second";
    Tabela->First();
    Tabela->Next();
    EXPECT_EQ(Tabela->State(), dsBrowse);
    Tabela->Next();
    EXPECT_EQ(Tabela->State(), dsBrowse) << "a text of repeats and empty parts";
    EXPECT_EQ(Txt(Fra->nListBoxIndex->Items()->Text()), "1º\r\n2º\r\n3º\r\n") << "the ordinals stay";
}

// Feeds order texts straight to the frame, without a record, to pin how unknown, empty, repeated
// and surplus parts are read.
TEST_F(FraOrdemTest, TextsOverTheDefinitionOrderFollowTheKnownParts) {
    auto* Fra = Quadro("A=1|B=2|C=3");
    struct TCaso {
        const char* Texto;
        const char* Lido;
    };
    // In ";;2" the two empty parts still count as positions, so 2 goes to the third place and
    // gives 1;3;2. In "3;3;3;3;3" the first 3 moves the entry to the front and the repeats leave
    // it there.
    for (const TCaso& C : {TCaso{"3;1", "3;1;2"}, TCaso{"9;3", "1;3;2"}, TCaso{"", "1;2;3"},
                           TCaso{"3;3;3;3;3", "3;1;2"}, TCaso{";;2", "1;3;2"}, TCaso{"2;1;3;4;5", "2;1;3"}}) {
        // A text is applied over the order already shown, so the order is reset before each case.
        // Without it the empty text would keep the 1;3;2 left by "9;3" instead of 1;2;3.
        Fra->SetText("1;2;3");
        EXPECT_NO_THROW(Fra->SetText(C.Texto)) << C.Texto;
        EXPECT_EQ(Txt(Fra->Text()), C.Lido) << C.Texto;
    }
}

TEST_F(FraOrdemTest, TheDefaultIsThePlainTextOfTheDefinitionUnlessTheFieldHasOne) {
    // The blank and the quotes are there because a delimited text would wrap or double them, while
    // the default joins the bare values with semicolons.
    Quadro("A=1|B=x y|C=\"q\"");
    EXPECT_EQ(Txt(Campo()->DefaultExpression()), "1;x y;\"q\"") << "as Text gives it, not quoted";
    Quadro("A=1|B=2", QStringLiteral("2;1"));
    EXPECT_EQ(Txt(Campo()->DefaultExpression()), "2;1");
}

TEST_F(FraOrdemTest, ButtonsAndAltArrowsMoveTheSelectedEntryRoundAndMarkTheRecord) {
    // The last record holds the complete order 1;2;3, so the moves below start from the definition
    // order.
    Tabela->Last();
    auto* Fra = Quadro("A=1|B=2|C=3");
    Fra->SBUp->Click();
    EXPECT_EQ(Txt(Fra->Text()), "1;2;3") << "nothing selected";
    EXPECT_EQ(Tabela->State(), dsBrowse);
    Integer Avisos = 0;
    // The handler is set after the click that moved nothing, so the count at the end covers real
    // moves.
    Fra->SetControlOnChange([&](TObject*) { ++Avisos; });
    Fra->nListBox->SetItemIndex(0);
    Fra->SBUp->Click();
    // A, B, C becomes B, C, A: the entry is taken out and appended, not swapped with the last,
    // which would read 3;2;1. The selection follows it to index 2, and the next click relies on
    // that.
    EXPECT_EQ(Txt(Fra->Text()), "2;3;1") << "the first goes last";
    EXPECT_EQ(Fra->nListBox->ItemIndex(), 2);
    EXPECT_EQ(Tabela->State(), dsEdit);
    Fra->SBdown->Click();
    EXPECT_EQ(Txt(Fra->Text()), "1;2;3") << "the last goes first";
    Form->Show();
    QWidget* Lista = Fra->nListBox->ListWidget();
    // Sent straight to the inner list widget. The entry selected at index 0 goes down one place
    // with Alt+Down and back with Alt+Up.
    for (const auto& [Tecla, Lido] : {std::pair{Qt::Key_Down, "2;1;3"}, std::pair{Qt::Key_Up, "1;2;3"}}) {
        QKeyEvent E(QEvent::KeyPress, Tecla, Qt::AltModifier);
        QApplication::sendEvent(Lista, &E);
        EXPECT_EQ(Txt(Fra->Text()), Lido);
    }
    // Two button clicks and two keys, one notice for each move.
    EXPECT_EQ(Avisos, 4);
    Tabela->Post();
    EXPECT_EQ(Txt(Campo()->AsString()), "1;2;3");
}

TEST_F(FraOrdemTest, DraggingAnEntryOntoAnotherMovesItAndBelowTheLastNothing) {
    auto* Fra = Quadro("A=1|B=2|C=3");
    // The first record shows C, A, B, so a plain order is set before the rows are addressed by
    // index.
    Fra->SetText("1;2;3");
    Form->Show();
    // The rows must be laid out before visualItemRect gives the points the mouse events use.
    QApplication::processEvents();
    QListWidget* Lista = Fra->nListBox->ListWidget();
    QWidget* Vista = Lista->viewport();
    const auto Linha = [&](int I) { return Vista->mapToGlobal(Lista->visualItemRect(Lista->item(I)).center()); };
    Mouse(QEvent::MouseButtonPress, Vista, Linha(1));
    Mouse(QEvent::MouseMove, Vista, Linha(0));
    // Pressing on B and moving to A's row has to start a drag; without one the release below would
    // be an ordinary click and prove nothing.
    ASSERT_TRUE(rtl::Dragging());
    Mouse(QEvent::MouseButtonRelease, Vista, Linha(0));
    EXPECT_EQ(Entradas(Fra), "B,A,C,");
    EXPECT_EQ(Tabela->State(), dsEdit);
    // Three pixels under the last row is still inside the list's viewport but over no entry, so
    // the drop has no target and the order stays.
    const QPoint Abaixo = Vista->mapToGlobal(QPoint(5, Lista->visualItemRect(Lista->item(2)).bottom() + 3));
    Mouse(QEvent::MouseButtonPress, Vista, Linha(0));
    Mouse(QEvent::MouseMove, Vista, Abaixo);
    Mouse(QEvent::MouseButtonRelease, Vista, Abaixo);
    EXPECT_EQ(Entradas(Fra), "B,A,C,");
}

TEST_F(FraOrdemTest, ThePanelShowsFifteenEntriesAndTheButtonsSplitItsHeight) {
    // More entries than the panel shows, so its height comes from the cap and not from the number
    // of entries.
    QStringList Linhas;
    for (int I = 0; I < 20; ++I) {
        Linhas << QStringLiteral("Item %1=%1").arg(I);
    }
    auto* Fra = Quadro(Linhas.join(u'|'));
    EXPECT_EQ(Fra->nPanel->Height(), 200);
    EXPECT_EQ(Fra->ClientHeight(), 203);
    // Half the panel's height is rounded to the even number: 71 / 2 = 35.5 gives 36, but 69 / 2 =
    // 34.5 gives 34. Truncating would fail the first of these and rounding up the second. The
    // lower button starts three pixels inside the upper one.
    for (const auto& [Painel, Botao] : {std::pair{70, 35}, std::pair{71, 36}, std::pair{69, 34}}) {
        Fra->nPanel->SetHeight(Painel);
        Fra->SetWidth(Fra->Width() + 1);  // a resize lays the buttons out
        EXPECT_EQ(Fra->SBUp->Height(), Botao) << Painel;
        EXPECT_EQ(Fra->SBdown->Height(), Botao) << Painel;
        EXPECT_EQ(Fra->SBdown->Top(), Fra->SBUp->Top() + Botao - 3);
        EXPECT_EQ(Fra->SBUp->Left(), Fra->nPanel->Left() + Fra->nPanel->Width());
    }
    // With no entries the frame still takes a line's height, and the panel keeps a width of 65.
    auto* Vazio = Quadro("");
    EXPECT_EQ(Vazio->Height(), 24);
    EXPECT_EQ(Vazio->nPanel->Width(), 65);
}

TEST_F(FraOrdemTest, ABoundCheckBoxShowsTheRecordsOneOrZeroAndWritesWhatCodeOrTheUserSets) {
    auto* Fra = dynamic_cast<TnFraCtrlDBCheckBox*>(
        nUtilFrame::ClasseFraControle(ntcCheckBox, ntcdSim)->CreateInstance(Form.get()));
    ASSERT_NE(Fra, nullptr);
    Fra->SetParent(Painel);
    Fra->SetAlign(alTop);
    Fra->SetDataSource(Fonte);
    Fra->SetarField(QStringLiteral("ATIVO"));
    Fra->Alinhar(Fra->nLabelMaxWidth());
    Integer Cliques = 0;
    Fra->SetControlOnChange([&](TObject*) { ++Cliques; });
    EXPECT_EQ(Txt(Fra->LabelCaption()), "");
    EXPECT_FALSE(Fra->DBCheckBox->Caption().isEmpty()) << "the caption moved into the box";
    EXPECT_EQ(Fra->Height(), 24);
    // The third record's field is null and shows as "0", like an unchecked one.
    for (const char* Esperado : {"1", "0", "0"}) {
        EXPECT_EQ(Txt(Fra->Text()), Esperado);
        Tabela->Next();
    }
    EXPECT_EQ(Tabela->State(), dsBrowse) << "showing records edits none";
    Tabela->First();
    // Moving through the records may have run the handler, so counting starts again just before
    // the change made by code.
    Cliques = 0;
    // "S" is not "1", so it unchecks the box. The first record held "1", which makes this a real
    // change, and the field has it before any post or loss of focus.
    Fra->SetText("S");
    EXPECT_EQ(Txt(Fra->Text()), "0");
    EXPECT_EQ(Txt(Tabela->FieldByName(QStringLiteral("ATIVO"))->AsString()), "0") << "written at once";
    EXPECT_EQ(Cliques, 1) << "a change by code runs the handler";
    // Cancel drops that edit; the next record holds "0", so SelectAll has a box to check and a
    // field to turn into "1".
    Tabela->Cancel();
    Tabela->Next();
    Fra->SelectAll();
    EXPECT_EQ(Tabela->State(), dsEdit);
    EXPECT_EQ(Txt(Tabela->FieldByName(QStringLiteral("ATIVO"))->AsString()), "1");
    Fra->DBCheckBox->SetCaption("i");
    Fra->Alinhar(40);
    EXPECT_EQ(Fra->DBCheckBox->Width(), 45);
}

}  // namespace
