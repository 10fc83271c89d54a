// Label sheets printed over the VENDAS selection in embedded Firebird (query mode): the grid of
// cells, where the first label goes, what each label shows, and settings that give no cell.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QRegularExpression>

#include "tests/report/PrintFixture.h"
#include "viewer/nBarcode_U.h"

namespace {

using namespace printtest;

// 3 across, 10 down, 2.625 x 1 inch, gutters 0.125 and 0, margins 0.1875 and 0.5, at 96 ppi.
constexpr Integer Passo = 264;
// The steps take in the gutter: a column is (2.625 + 0.125) * 96 = 264 pixels, a row (1 + 0) * 96
// = 96. The margins give 0.1875 * 96 = 18 and 0.5 * 96 = 48.
constexpr Integer Linha = 96;
constexpr Integer Esquerda = 18;
constexpr Integer Topo = 48;

// One sheet as the store holds it: the cells' boundaries and the label texts as
// "text@left,top", both in writing order.
struct TFolha {
    // One entry per printed label, so its size is the number of labels on the sheet.
    std::vector<TnrwItemRecord> Celulas;
    QStringList Textos;
    // Kept as records because the code itself has to be loaded from the store through the start
    // and length they hold.
    std::vector<TnrwItemRecord> Barras;
};

class ReportLabelsTest : public PrintFixture {
protected:
    // Calls of OnBeforeReport and OnAfterReport. They add up over all the reports of a test, as
    // nothing resets them.
    Integer Antes = 0;
    Integer Depois = 0;

    void SetUp() override {
        // The base comes first because Etiquetas writes to the report, which has to exist by then.
        PrintFixture::SetUp();
        Etiquetas();
    }

    // A new report over the same selection, with the sheet above.
    void NovoRelatorio() {
        // Parameters and sheet settings belong to the report, so a new one starts without those of
        // the last case and has to be connected and set up again.
        R = std::make_unique<TnrwReport>();
        Ligar();
        Etiquetas();
    }

    // Can be called again on the same report: it assigns every setting the tests spoil and
    // replaces the two hooks instead of adding to them.
    void Etiquetas() {
        TnpqLabels* L = R->Labels();
        L->Active = true;
        L->NumberAcross = 3;
        L->NumberDown = 10;
        L->LabelWidth = 2.625;
        L->LabelHeight = 1;
        L->GutterAcross = 0.125;
        L->GutterDown = 0;
        R->Page()->SetMarginLeft(0.1875);
        R->Page()->SetMarginTop(0.5);
        R->OnBeforeReport = [this](TObject*) { ++Antes; };
        R->OnAfterReport = [this](TObject*) { ++Depois; };
    }

    // Reads the printed pages back from the store and sorts their items into cells, texts and
    // barcodes. Other items are left out, and a page without any of these still gives an empty
    // sheet.
    std::vector<TFolha> Folhas() {
        std::vector<TFolha> Lidas;
        for (const TPagina& P : Paginas()) {
            TFolha F;
            for (const TnrwItemRecord& I : P.Itens) {
                // Only shapes of type 'L' are taken as cell boundaries; other shapes on the page
                // are not counted as labels.
                if (I.ItemType() == nrwItemShape && I.ShapeType() == u'L') {
                    F.Celulas.push_back(I);
                } else if (I.ItemType() == nrwItemLabel) {
                    F.Textos << QStringLiteral("%1@%2,%3")
                                    .arg(Store().ReadString(I.LabelStart(), I.LabelLength()))
                                    .arg(I.LabelLeft())
                                    .arg(I.LabelTop());
                } else if (I.ItemType() == nrwItemBarcode) {
                    F.Barras.push_back(I);
                }
            }
            Lidas.push_back(std::move(F));
        }
        return Lidas;
    }

    // Both overloads write "left,top-right,bottom", so a printed cell and an expected one compare
    // as text and a failure shows the coordinates.
    static std::string Celula(const TnrwItemRecord& C) {
        return std::to_string(C.ShapeLeft()) + "," + std::to_string(C.ShapeTop()) + "-" +
               std::to_string(C.ShapeRight()) + "," + std::to_string(C.ShapeBottom());
    }
    // The boundary of a cell, 1-based.
    static std::string Celula(Integer Row, Integer Col) {
        // Row 2, column 2 gives left 18 + 264 = 282 and top 48 + 96 = 144, so "282,144-546,240".
        // The right edge is a full step away, so the boundary includes the gutter.
        const Integer L = Esquerda + (Col - 1) * Passo;
        const Integer T = Topo + (Row - 1) * Linha;
        return std::to_string(L) + "," + std::to_string(T) + "-" + std::to_string(L + Passo) + "," +
               std::to_string(T + Linha);
    }
};

TEST_F(ReportLabelsTest, SixtyFiveRecordsFillTwoSheetsAndFiveCellsOfAThird) {
    Abrir(QStringLiteral("where ID <= 65 order by ID"));
    // The text is placed at 20,50 for the first cell; each further cell adds its column and row
    // steps to that.
    R->AddLabel(QStringLiteral("Id"), QStringLiteral("[ID]"), true, 20, 50, 16, 200);
    ASSERT_TRUE(R->PrintLabels());

    EXPECT_EQ(R->FDelphiLabiWidth, Passo);
    EXPECT_EQ(R->FDelphiLabiHeight, Linha);
    EXPECT_EQ(R->FDelphiLabiLeft, Esquerda);
    EXPECT_EQ(R->FDelphiLabiTop, Topo);
    EXPECT_EQ(R->FDelphiLabiCount, 0);
    EXPECT_EQ(Antes, 1);
    EXPECT_EQ(Depois, 1);
    EXPECT_FALSE(Preview.IsPrinting);
    // The data back at its first record.
    EXPECT_EQ(Query.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    TnrwPageRecord G;
    ASSERT_TRUE(Store().ReadGlobalData(G));
    EXPECT_EQ(G.PageCount(), 3);

    const auto Fs = Folhas();
    ASSERT_EQ(Fs.size(), 3u);
    // 3 * 10 cells make 30 labels a sheet, and 65 - 30 - 30 leaves 5.
    const std::size_t Rotulos[] = {30, 30, 5};
    // Runs on from sheet to sheet, so a record skipped or repeated at a page change shifts every
    // text after it.
    Integer Id = 1;
    for (std::size_t N = 0; N < Fs.size(); ++N) {
        SCOPED_TRACE(N + 1);
        // ASSERT on both sizes, because the loop below indexes the two lists by K.
        ASSERT_EQ(Fs[N].Celulas.size(), Rotulos[N]);
        ASSERT_EQ(Fs[N].Textos.size(), qsizetype(Rotulos[N]));
        for (std::size_t K = 0; K < Rotulos[N]; ++K, ++Id) {
            // Cells fill across before down: K = 4 is row 4 / 3 + 1 = 2 and column 4 % 3 + 1 = 2.
            // On the second sheet that is record 35, with its text at 284,146.
            const Integer Row = Integer(K) / 3 + 1;
            const Integer Col = Integer(K) % 3 + 1;
            const TnrwItemRecord& C = Fs[N].Celulas[K];
            EXPECT_EQ(Celula(C), Celula(Row, Col)) << K;
            EXPECT_EQ(C.PenColor(), 0xC0C0C0);
            EXPECT_EQ(S(Fs[N].Textos[qsizetype(K)]), std::to_string(Id) + "@" + std::to_string(20 + (Col - 1) * Passo) +
                                                         "," + std::to_string(50 + (Row - 1) * Linha));
        }
    }
    // The last label, row 2 column 2 of the third sheet.
    EXPECT_EQ(R->DeltaPoint, TPoint(Passo, Linha));
}

TEST_F(ReportLabelsTest, TheFirstSheetStartsAtTheCellTheParametersName) {
    struct TCaso {
        const char* Linha;
        const char* Coluna;
        std::vector<std::size_t> Rotulos;  // labels per sheet
        Integer Row, Col;                  // cell of the first label
    };
    // Starting at row 3, column 2 skips 2 * 3 + 1 = 7 cells, which leaves 23 on the first sheet
    // and 17 of the 40 for the second. Text that is no number and values below 1 count as 1.
    const TCaso Casos[] = {
        {nullptr, nullptr, {30, 10}, 1, 1},
        {"3", "2", {23, 17}, 3, 2},
        {"x", " ", {30, 10}, 1, 1},
        {"0", "-3", {30, 10}, 1, 1},
        // Past the last column: the next row; past the last row: an empty first sheet.
        {"1", "4", {27, 13}, 2, 1},
        {"11", "1", {0, 30, 10}, 1, 1},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(std::string(C.Linha ? C.Linha : "-") + "/" + (C.Coluna ? C.Coluna : "-"));
        // A new report per case, so that the start cell of one case does not carry over into the
        // next, least of all into one that sets no parameters.
        NovoRelatorio();
        // Null stands for parameters that are not set at all, as opposed to set to something
        // unusable.
        if (C.Linha != nullptr) {
            R->Params()->SetValues(QStringLiteral("EtiLinha"), QString::fromUtf8(C.Linha));
            R->Params()->SetValues(QStringLiteral("EtiColuna"), QString::fromUtf8(C.Coluna));
        }
        Abrir(QStringLiteral("where ID <= 40 order by ID"));
        R->AddLabel(QStringLiteral("Id"), QStringLiteral("[ID]"), true, 20, 50, 16, 200);
        ASSERT_TRUE(R->PrintLabels());
        const auto Fs = Folhas();
        ASSERT_EQ(Fs.size(), C.Rotulos.size());
        bool Primeira = true;
        for (std::size_t N = 0; N < Fs.size(); ++N) {
            ASSERT_EQ(Fs[N].Celulas.size(), C.Rotulos[N]) << N;
            if (Fs[N].Celulas.empty()) {
                continue;
            }
            // The named cell applies to the first sheet that has labels; later sheets start at the
            // top left. With row 11 the empty first sheet is passed over and the check falls on
            // the second.
            EXPECT_EQ(Celula(Fs[N].Celulas.front()), Primeira ? Celula(C.Row, C.Col) : Celula(1, 1)) << N;
            Primeira = false;
        }
        // Whatever the start cell, the last text belongs to record 40, so no record is lost to the
        // skipped cells.
        EXPECT_TRUE(S(Fs.back().Textos.last()).starts_with("40@"));
    }
}

TEST_F(ReportLabelsTest, EachLabelShowsItsRecordTheRunningCountAndNoBlankLines) {
    // CLIENTE is a memo whose even records carry a line of blanks; PESO is null in records 2 and 5.
    Query.Close();
    // CLIENTE is "9" for odd records and the three lines "1", blanks, "2" for even ones.
    Query.SQL()->SetText(QStringLiteral(
        "select ID, cast(iif(mod(ID, 2) = 0, '1' || ascii_char(13) || ascii_char(10) || '  ' || ascii_char(13) || "
        "ascii_char(10) || '2', '9') as blob sub_type text) as CLIENTE, DATA, VALOR, QTD, PESO, OBS, FOTO from "
        "VENDAS where ID <= 5 order by ID"));
    Query.Open();
    R->AddLabel(QStringLiteral("Conta"), QStringLiteral("n @COUNT([ID])"), true, 20, 50, 16, 100);
    // A three-line template whose middle line comes out empty when PESO is null; that line is then
    // dropped and "fim" moves up.
    TStringList Linhas;
    Linhas.SetText(QStringLiteral("[ID]\r\n[PESO]\r\nfim"));
    R->AddMemo(QStringLiteral("Memo"), &Linhas, true, 130, 50, 60, 100);
    // AddBarcode returns the index of the new item, which is how its code is reached. The cast
    // relies on that index belonging to a barcode.
    const Integer B = R->AddBarcode(QStringLiteral("Barra"), true, 240, 50, 40, 40);
    static_cast<TnpqBarcode*>(R->GetObjects(B))->Barcode()->Bar_Caption = QStringLiteral("[ID]0[CLIENTE]");
    ASSERT_TRUE(R->PrintLabels());

    const auto Fs = Folhas();
    ASSERT_EQ(Fs.size(), 1u);
    const TFolha& F = Fs[0];
    ASSERT_EQ(F.Celulas.size(), 5u);
    // Per label: the count, then the memo's lines.
    QStringList Contas;
    QStringList Memos;
    for (const QString& T : F.Textos) {
        (T.startsWith(QStringLiteral("n ")) ? Contas : Memos) << T;
    }
    // The pattern strips the "@left,top" part of each text, leaving the count alone.
    EXPECT_EQ(S(Contas.join(u' ').remove(QRegularExpression(QStringLiteral("@\\S*")))), "n 1 n 2 n 3 n 4 n 5");
    // Lines per record from 1 to 5: three each, but two for records 2 and 5, which have no PESO.
    ASSERT_EQ(Memos.size(), 3 + 2 + 3 + 3 + 2);
    // Record 4 (row 2, column 1) and record 5 beside it: "fim" of 5 takes the place of its PESO.
    const auto Topo = [](const QString& T) { return T.section(u',', -1).toInt(); };
    // Both helpers cut from the right-hand end, so a comma or an at sign inside the label's own
    // text does not disturb the coordinates.
    const auto Esq = [](const QString& T) { return T.section(u'@', -1).section(u',', 0, 0).toInt(); };
    // Records 1 to 3 take 3 + 2 + 3 = 8 lines, so record 4 has the indexes 8 to 10 and record 5
    // has 11 and 12.
    EXPECT_TRUE(Memos[8].startsWith(QStringLiteral("4@")));
    EXPECT_TRUE(Memos[11].startsWith(QStringLiteral("5@")));
    EXPECT_TRUE(Memos[12].startsWith(QStringLiteral("fim@")));
    EXPECT_EQ(Topo(Memos[12]), Topo(Memos[9]));
    EXPECT_EQ(Esq(Memos[12]) - Esq(Memos[9]), Passo);

    ASSERT_EQ(F.Barras.size(), 5u);
    QStringList Codigos;
    for (const TnrwItemRecord& Bar : F.Barras) {
        // Each load fills the store's BarCode again, so the caption has to be read before the next
        // one.
        ASSERT_TRUE(Store().LoadBarCode(Bar.ImageStart(), Bar.ImageLength()));
        Codigos << Store().BarCode().Bar_Caption;
    }
    // Record 2 gives "2", "0" and the memo's "1" and "2" joined without breaks or blanks: 2012.
    // Record 1 gives "1", "0" and "9": 109.
    EXPECT_EQ(S(Codigos.join(u',')), "109,2012,309,4012,509");
}

TEST_F(ReportLabelsTest, NoRecordGivesOneEmptySheet) {
    Abrir(QStringLiteral("where ID < 0"));
    R->AddLabel(QStringLiteral("Id"), QStringLiteral("[ID]"), true, 20, 50, 16, 200);
    // An empty selection is a success, not a refusal: a page is written and OnAfterReport still
    // runs.
    ASSERT_TRUE(R->PrintLabels());
    const auto Fs = Folhas();
    ASSERT_EQ(Fs.size(), 1u);
    EXPECT_TRUE(Fs[0].Celulas.empty());
    EXPECT_TRUE(Fs[0].Textos.empty());
    EXPECT_EQ(Depois, 1);
}

TEST_F(ReportLabelsTest, SettingsWithoutACellOrWithABadLengthAreRefusedBeforeAnyPage) {
    const double Nan = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    // Each case spoils one setting, so a refusal can be traced to it.
    const std::function<void(TnrwReport&)> Casos[] = {
        [](TnrwReport& Rep) { Rep.Labels()->NumberAcross = 0; },
        [](TnrwReport& Rep) { Rep.Labels()->NumberDown = 0; },
        [Nan](TnrwReport& Rep) { Rep.Labels()->LabelWidth = Nan; },
        [Inf](TnrwReport& Rep) { Rep.Labels()->GutterDown = -Inf; },
        [Nan](TnrwReport& Rep) { Rep.Page()->SetMarginTop(Nan); },
        // Beyond the page's 16-bit coordinates.
        [](TnrwReport& Rep) { Rep.Labels()->LabelHeight = 1e12; },
    };
    Abrir(QStringLiteral("where ID <= 5 order by ID"));
    R->AddLabel(QStringLiteral("Id"), QStringLiteral("[ID]"), true, 20, 50, 16, 200);
    Integer N = 0;
    for (const auto& Estragar : Casos) {
        SCOPED_TRACE(N++);
        // Puts back what the last case spoiled before the next one spoils its own setting.
        Etiquetas();
        Estragar(*R);
        // Expected anew for each case and before the call, because the dialog opens inside
        // PrintLabels.
        testutil::ExpectMessage(
            Script, QStringLiteral("Erro: Configuração de etiquetas inválida: é preciso ao menos uma coluna e uma linha."),
            QStringLiteral("button0"));
        EXPECT_FALSE(R->PrintLabels());
        EXPECT_EQ(Store().fPageCount, 0);
        // OnBeforeReport has not run in this case or an earlier one, so the check comes before the
        // report begins and not just before its first page.
        EXPECT_EQ(Antes, 0);
    }
}

}  // namespace
