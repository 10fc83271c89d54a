// The text-mode page renderer, read back from a file printer's raw job.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/os/Process.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Graphics.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwScapes.h"
#include "viewer/nrwTextRender.h"

namespace {
struct TFonte {
    QString Nome;
    Byte Estilo;
};
struct TRotulo {
    QString Texto;
    SmallInt Top, Left, Right, Bottom;
    Byte Alignment = 0;
};
// An item of a page: a font or a label.
struct TItem {
    bool EhFonte;
    TFonte Fonte;
    TRotulo Rotulo;
};
TItem F(const QString& Nome, Byte Estilo) {
    return {true, {Nome, Estilo}, {}};
}
TItem L(const QString& T, SmallInt Top, SmallInt Left, SmallInt Right, SmallInt Bottom, Byte Al = 0) {
    return {false, {}, {T, Top, Left, Right, Bottom, Al}};
}

// Each test stores pages with Gravar, prints them with Imprimir to the file printer and compares
// the raw bytes read back from Arquivo.
class TextRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Store.OnErro = [this](const std::exception& E) { Erros << QString::fromUtf8(E.what()); };
        Lista.InitDefault();
        Arquivo = rtl::TempFolder() + "saida.prn";
        rtl::AddFilePrinter("Texto", Arquivo);
    }
    void TearDown() override {
        Store.EndTemp();
        rtl::ResetPrinters();
    }
    // Pages on a grid of GX x GY page pixels.
    void Gravar(const std::vector<std::vector<TItem>>& Paginas, Double GX = 8, Double GY = 16) {
        // The ASSERT macros return from the function they stand in, which must therefore return
        // void; a failure here ends Gravar but not the calling test.
        ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
        TnrwPageRecord P;
        Integer N = 0;
        for (const auto& Itens : Paginas) {
            P.Clear();
            P.SetPageType(nrwPagePage);
            P.SetPageNumber(++N);
            P.SetGridX(GX);
            P.SetGridY(GY);
            ASSERT_TRUE(Store.BeginPage(P));
            for (const TItem& It : Itens) {
                TnrwItemRecord I;
                Int64 Inicio = -1;
                if (It.EhFonte) {
                    I.SetItemType(nrwItemFont);
                    ASSERT_TRUE(Store.SaveString(It.Fonte.Nome, Inicio));
                    I.SetFontStart(Inicio);
                    I.SetFontLength(It.Fonte.Nome.size());
                    I.SetFontSize(10);
                    I.SetFontStyle(It.Fonte.Estilo);
                } else {
                    I.SetItemType(nrwItemLabel);
                    ASSERT_TRUE(Store.SaveString(It.Rotulo.Texto, Inicio));
                    I.SetLabelStart(Inicio);
                    I.SetLabelLength(It.Rotulo.Texto.size());
                    I.SetLabelTop(It.Rotulo.Top);
                    I.SetLabelLeft(It.Rotulo.Left);
                    I.SetLabelRight(It.Rotulo.Right);
                    I.SetLabelBottom(It.Rotulo.Bottom);
                    I.SetAlignment(It.Rotulo.Alignment);
                }
                ASSERT_TRUE(Store.SaveItem(I));
            }
            P.SetNumberOfObjects(Itens.size());
            ASSERT_TRUE(Store.EndPage(P));
        }
        // There is no Clear here, so the global record still holds the last page's fields; N now
        // equals the number of pages stored.
        P.SetPageType(nrwPageGlobal);
        P.SetPageCount(N);
        P.SetPixelsPerInch(96);
        ASSERT_TRUE(Store.SaveGlobalData(P));
        ASSERT_TRUE(Store.CloseTemp());
        ASSERT_TRUE(Store.OpenTemp());
    }
    // All pages through one job with set Indice; the file's bytes.
    QByteArray Imprimir(TnrwTextRender& R) {
        TRawPrinterJob Job("Texto");
        Job.Start("teste");
        // BeginJob comes after the job has started and before the first page; the file is read
        // only after Job.End.
        R.BeginJob();
        for (Integer P = 1; P <= Store.fPageCount; ++P) {
            R.PrintPageText(P, Job);
        }
        Job.End();
        return testutil::ReadAll(Arquivo);
    }
    // Altura is the page height in pixels; with 0 the tests expect the output to stop at the last
    // used line. The renderer is new on each call, so no font state carries over from an earlier
    // job.
    QByteArray Imprimir(Integer Indice = 0, Double Altura = 0) {
        TnrwTextRender R(Store, Fontes, *Lista.ScapesItem(Indice));
        R.fPixelHeight = Altura;
        R.OnErro = [this](const QString& M) { AvisosRender << M; };
        return Imprimir(R);
    }

    TnrwPageStore Store;
    TnrwFontsMan Fontes;
    TnrwScapesList Lista;
    QString Arquivo;
    QStringList Erros, AvisosRender;
};

// The expected bytes show the grid at work: with cells 8 wide, a left edge of 40 lands in the
// fifth column counting from 1, leaving two blanks after AB, and an edge of 8 in the first. A top
// of 16 is row 1, hence the empty line before EF. Naming the same font again, even on page 2,
// sends nothing more.
TEST_F(TextRenderTest, BoldTenCpiFontSendsItsSequencesOnceInFrontOfLineZero) {
    Gravar({{F("Normal (10cpp)", 1), L("AB", 0, 0, 16, 16), L("CD", 0, 40, 56, 16), F("Normal (10cpp)", 1)},
            {F("Normal (10cpp)", 1), L("EF", 16, 8, 24, 32)}});
    const QByteArray Bytes = Imprimir();
    EXPECT_EQ(Bytes, QByteArray("\x1B"
                                "P"
                                "\x12"
                                "\x1B"
                                "GAB  CD\r\n"
                                "\r\n"
                                "EF\r\n"));
}

TEST_F(TextRenderTest, FontNamesPickThePitchSequence) {
    struct {
        const char* Nome;
        bool Doze;  // sends the 12 cpi sequence
    } Casos[] = {
        {"ELITE (12CPP)", true},
        {"Elite Compactado (20cpp)", false},
        {"Arial", false},
    };
    // The expected sequence is taken from set 0 itself; were it empty, the first case would prove
    // nothing, hence the assertion.
    const QByteArray Doze = rtl::codepage::Encode(Lista.ScapesItem(0)->Scapes(nrwscEsc12cpp));
    ASSERT_FALSE(Doze.isEmpty());
    for (const auto& C : Casos) {
        Gravar({{F(C.Nome, 0), L("X", 0, 0, 8, 16)}});
        TnrwTextRender R(Store, Fontes, *Lista.ScapesItem(0));
        EXPECT_EQ(Imprimir(R), (C.Doze ? Doze : QByteArray()) + "X\r\n") << C.Nome;
        Store.EndTemp();
    }
}

TEST_F(TextRenderTest, TrailingBlanksStayOnlyWithTheFileSetAndThePageHasItsHeightInLines) {
    Gravar({{L("AB", 0, 0, 32, 16)}});
    // 48 pixels over rows of 16 give three lines, the unused ones empty; set 0 drops the blanks
    // after AB, while the file set below keeps them.
    EXPECT_EQ(Imprimir(0, 48), QByteArray("AB\r\n\r\n\r\n"));
    const Integer IArquivo = Lista.Find("Arquivo");
    ASSERT_GE(IArquivo, 0);
    EXPECT_EQ(Imprimir(IArquivo, 40), QByteArray("AB   \r\n\r\n"));  // 2.5 rows: ties to even
}

// The 48-pixel boxes are 6 columns wide. A height of 22 is 1.375 rows and gives one, so the text
// is cut to six characters; 26 is 1.625 and gives two, so it wraps. Justifying widens "aa bb" to
// six columns, but a line that ends a paragraph, such as "cc dd", or fills the last row of the box
// keeps its single blanks.
TEST_F(TextRenderTest, GridPlacement) {
    struct {
        const char* Caso;
        std::vector<TItem> Itens;
        QByteArray Esperado;
    } Casos[] = {
        {"1.4 rows: one row", {L("aaaa bbbb", 0, 0, 48, 22)}, "aaaa b\r\n"},
        {"1.6 rows: wrapped", {L("aaaa bbbb", 0, 0, 48, 26)}, "aaaa\r\nbbbb\r\n"},
        {"justified, four rows",
         {L("aa bb cc dd\r\nee ff gg", 0, 0, 48, 64, 7)},
         "aa  bb\r\ncc dd\r\nee  ff\r\ngg\r\n"},
        {"justified, last row of the box left",
         {L("aa bb cc dd\r\nee ff gg", 0, 0, 48, 48, 7)},
         "aa  bb\r\ncc dd\r\nee ff\r\n"},
        {"above row 0: dropped", {L("X", -32, 0, 8, -16), L("Y", 0, 0, 8, 16)}, "Y\r\n"},
    };
    for (auto& C : Casos) {
        Gravar({C.Itens});
        EXPECT_EQ(Imprimir(), C.Esperado) << C.Caso;
        Store.EndTemp();
    }
}

TEST_F(TextRenderTest, CodePagesOfLabelText) {
    Gravar({{L(QString::fromUtf8("Ação É"), 0, 0, 48, 16)}});
    TnrwTextRender R(Store, Fontes, *Lista.ScapesItem(0));
    // One renderer prints all three times, so the switches are read per job and not at
    // construction; ã goes out as E3, then C6, then a plain a.
    EXPECT_EQ(Imprimir(R), QByteArray("\x41\xE7\xE3\x6F \xC9\r\n"));
    R.FOEMConvert = true;
    EXPECT_EQ(Imprimir(R), QByteArray("\x41\x87\xC6\x6F \x90\r\n"));
    R.FOEMConvert = false;
    R.fExcluiAcentos = true;
    EXPECT_EQ(Imprimir(R), QByteArray("Acao E\r\n"));
}

TEST_F(TextRenderTest, AbsurdGeometryDropsTheLabelWithOneErrorPerPage) {
    // At 0.01 pixels per column B and C would each span 3,200,000 columns, against 800 for A, yet
    // the page reports only once. The height of 1e9 asks for 62,500,000 rows and is held at
    // MaxLines.
    Gravar({{L("A", 0, 0, 8, 16), L("B", 0, 0, 32000, 16), L("C", 0, 0, 32000, 16)}}, 0.01, 16);
    const QByteArray B = Imprimir(0, 1e9);
    EXPECT_EQ(AvisosRender.size(), 1);
    EXPECT_FALSE(B.contains('B'));
    EXPECT_EQ(B.count("\r\n"), TnrwTextRender::MaxLines);
    Store.EndTemp();
    AvisosRender.clear();
    Gravar({{L("A", 0, 0, 8, 16)}}, 0, 0);
    EXPECT_EQ(Imprimir(0, 100), QByteArray("\r\n"));
    EXPECT_EQ(AvisosRender.size(), 1);
}
}  // namespace
