// TnListView: message lines with their kind's image and the title, number and date prefixes, and
// the sharing of the free width among automatic-width columns.
#include <gtest/gtest.h>

#include <QDateTime>
#include <string>

#include "core/nTipos.h"
#include "platform/os/Clock.h"
#include "tests/support/TestUtil.h"
#include "ui/nListView_U.h"

namespace {
// The process clock at 2024-05-01 10:20:30 while it lives.
struct TFixedClock {
    TFixedClock() {
        // A fixed time makes the date prefix predictable, here "01/05/2024 10:20:30".
        rtl::SetClock([] { return QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30)); });
    }
    // Runs even when an ASSERT leaves the test early, so the fixed time does not reach the next
    // test.
    ~TFixedClock() { rtl::SetClock(nullptr); }
};

// Owner keeps the list, so callers hold a bare pointer that lives as long as Owner. Three columns
// make room for the caption and two further values.
TnListView* MessageList(TComponent* Owner) {
    auto* List = new TnListView(Owner);
    List->SetViewStyle(vsReport);
    for (const char* Caption : {"Mensagem", "A", "B"}) {
        List->Columns()->Add()->SetCaption(Caption);
    }
    return List;
}

// Flattens an item into one comparable line: the caption, the image in brackets, each further
// column after a bar, and an asterisk when selected, as in "x [9] | a | b *".
std::string Row(const TListItem* Item) {
    std::string S = Item->Caption().toStdString() + " [" + std::to_string(Item->ImageIndex()) + "]";
    for (int I = 0; I < Item->SubItems()->Count(); ++I) {
        S += " | " + Item->SubItems()->Strings(I).toStdString();
    }
    return S + (Item->Selected() ? " *" : "");
}
}  // namespace

TEST(nListView_UTest, AddMensagemAddsOneItemPerLineWithThePrefixes) {
    // Needs a name: an unnamed object would be destroyed at once and the real time would be back
    // before the messages are added.
    const TFixedClock Clock;
    TComponent Owner;
    TnListView* List = MessageList(&Owner);
    List->SetMostrarTutiloMensagem(true);
    List->SetMostrarNumeroMensagem(true);
    List->SetMostrarDataHoraMensagem(true);
    // The prefixes come in the order number, date, title. Number and date are repeated on each
    // line, while the title and the column values go to the first one alone, and the last line
    // ends up selected.
    List->AddMensagem(ntMsgErro, "falha\r\nlinha 2\r\nlinha 3", {"a", "b"});
    ASSERT_EQ(List->Items()->Count(), 3);
    EXPECT_EQ(Row(List->Items()->Item(0)), "1 01/05/2024 10:20:30 Erro: falha [9] | a | b");
    EXPECT_EQ(Row(List->Items()->Item(1)), "2 01/05/2024 10:20:30 linha 2 [9]");
    EXPECT_EQ(Row(List->Items()->Item(2)), "3 01/05/2024 10:20:30 linha 3 [9] *");

    List->SetMostrarDataHoraMensagem(false);
    List->AddMensagem(ntMsgAviso, "  mais uma  ", {});
    EXPECT_EQ(Row(List->Items()->Item(3)), "4 Aviso:   mais uma [89] *")
        << "numbered by position; the message is trimmed after the title is put in front";
    // The third item was selected by the earlier message, so adding the fourth must also have
    // cleared that selection.
    EXPECT_EQ(List->SelCount(), 1);
}

TEST(nListView_UTest, AddMensagemSplitsAtCarriageReturnLineFeedOnly) {
    struct Case {
        const char* Mensagem;
        int Items;
        const char* Last;
    };
    // A lone line feed or carriage return stays inside the caption. An empty line in the middle
    // still becomes an item, giving 3 for the third case, but line ends at either edge are trimmed
    // before the split.
    const Case Cases[] = {
        {"um\ndois", 1, "um\ndois"},
        {"um\rdois", 1, "um\rdois"},
        {"um\r\n\r\ndois", 3, "dois"},
        {"\r\num\r\n", 1, "um"},  // trimmed first
        {"", 0, ""},
        {"   ", 0, ""},
    };
    for (const Case& C : Cases) {
        // A new owner and list per case, so each count starts at zero.
        TComponent Owner;
        TnListView* List = MessageList(&Owner);
        List->AddMensagem(5, C.Mensagem);
        ASSERT_EQ(List->Items()->Count(), C.Items) << testing::PrintToString(std::string(C.Mensagem));
        // A blank message adds no item, and index C.Items - 1 would then be -1.
        if (C.Items > 0) {
            EXPECT_EQ(List->Items()->Item(C.Items - 1)->Caption(), C.Last);
            EXPECT_EQ(List->Items()->Item(0)->ImageIndex(), 5);
        }
    }
    TComponent Owner;
    TnListView* List = MessageList(&Owner);
    List->AddMensagem(1, "a");
    // Clears the selection made by the first message, so the one checked below can only come from
    // the blank message.
    List->Items()->Item(0)->SetSelected(false);
    List->AddMensagem(1, "");
    EXPECT_TRUE(List->Items()->Item(0)->Selected()) << "a blank message still selects the last item";
}

TEST(nListView_UTest, KindsGiveTheirTitleAndImage) {
    struct Case {
        TnTipoMensagem Tipo;
        const char* Caption;
        Integer Image;
    };
    // Each kind fixes both the title put before the text and the image index; all go into one
    // list, so the last item is the one to check.
    const Case Cases[] = {
        {ntMsgErro, "Erro: x", 9},
        {ntMsgAviso, "Aviso: x", 89},
        {ntMsgIncosistencia, "Inconsistência: x", 90},
        {ntMsgSQL, "SQL: x", 96},
        {ntMsgInformacao, "Informação: x", 95},
        {ntMsgConfirmacao, "Confirmação: x", 39},
        {ntMsgExclusao, "Exclusão: x", 6},
        {ntMsgRobo, "Zuvi: x", 350},
        {ntMsgRoboAlerta, "Alerta do Zuvi: x", 352},
    };
    TComponent Owner;
    TnListView* List = MessageList(&Owner);
    List->SetMostrarTutiloMensagem(true);
    for (const Case& C : Cases) {
        List->AddMensagem(C.Tipo, "x");
        const TListItem* Item = List->Items()->Item(List->Items()->Count() - 1);
        EXPECT_EQ(Item->Caption(), QString::fromUtf8(C.Caption));
        EXPECT_EQ(Item->ImageIndex(), C.Image) << C.Caption;
    }
    List->SetMostrarTutiloMensagem(false);
    List->AddMensagem(ntMsgSQL, "select");
    EXPECT_EQ(List->Items()->Item(List->Items()->Count() - 1)->Caption(), "select") << "title off";
}

TEST(nListView_UTest, AutoSizeRecalcSharesTheFreeWidth) {
    TComponent Owner;
    auto* List = new TnListView(&Owner);
    List->SetViewStyle(vsReport);
    TListColumn* Fixed = List->Columns()->Add();
    Fixed->SetWidth(40);
    TListColumn* A = List->Columns()->Add();
    TListColumn* B = List->Columns()->Add();
    // Adds the frame, Width less ClientWidth, so that the client area is 141 pixels wide whatever
    // the style: 40 for the fixed column and 101 to share.
    List->SetWidth(List->Width() - List->ClientWidth() + 40 + 101);
    A->SetAutoSize(true);
    B->SetAutoSize(true);
    // Both start at 5, so the widths checked below must come from the recalculation.
    A->SetWidth(5);
    B->SetWidth(5);
    List->AutoSizeRecalc();
    // 101 does not divide evenly by two, and the odd pixel goes to the first column: 51 + 50.
    EXPECT_EQ(A->Width(), 51);
    EXPECT_EQ(B->Width(), 50);
    // A share of about 50 is now below the minimum of A, so A keeps 90 and B gets what is left,
    // 101 - 90 = 11.
    A->SetMinWidth(90);
    List->AutoSizeRecalc();
    EXPECT_EQ(A->Width(), 90) << "the limit refuses the share";
    EXPECT_EQ(B->Width(), 11) << "the rest is shared again";
}
