// The page store: record layouts, the bytes of a small two-page store, the grid carried by
// record 0, part names and the private folder, the life cycle, payload sizes and texts, the
// barcode and chart payloads, and damaged stores, whose every offset, length and count must be
// refused with one message and nothing read outside the files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/nUtilObjectText.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/DesktopInteraction.h"
#include "tests/support/TestUtil.h"
#include "viewer/nBarcode_U.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace {

// Lets gtest print a QString as readable text in a failure message, since its printer knows
// std::string.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Bytes as spaced upper-case pairs, so a mismatch shows which byte differs: the three bytes of
// "Olá" in part 3 come out as "4F 6C E1".
QByteArray Hex(const QByteArray& B) {
    return B.toHex(' ').toUpper();
}

// Counts its constructions: a payload naming it must be refused before one is built.
class TPsIntruso : public TComponent {
    // Registering this class in SetUp is what gives the counter its meaning: a loader that skipped
    // its class check could find TPsIntruso by name and build it, and Criados would then leave
    // zero.
    TARNEX_CLASS(TPsIntruso, TComponent)
public:
    explicit TPsIntruso(TComponent* AOwner = nullptr) : TComponent(AOwner) { ++Criados; }
    // Shared by all instances and kept across tests, so a test that reads it sets it to zero
    // first.
    static inline int Criados = 0;
};
TARNEX_IMPLEMENT_CLASS(TPsIntruso) {}

// A store whose errors are collected instead of shown.
class PageStoreTest : public ::testing::Test {
public:
    void SetUp() override {
        // The handler keeps one entry per reported error, and the tests count entries to prove
        // that a failure is told once. It captures the fixture, which outlives no test but does
        // outlive the calls made on Store.
        Store.OnErro = [this](const std::exception& E) { Erros << rtl::ExceptionMessage(E); };
        // SetUp runs before each test while the class registry belongs to the process, so the
        // class is registered by the first test to get here and found by the later ones.
        if (!rtl::GetClass("TPsIntruso")) {
            rtl::RegisterClass(TPsIntruso::StaticClass());
        }
    }
    // EndTemp also answers True with nothing open, so tests that have already ended their store
    // pass here too. A test that puts something of its own in the process folder must remove it
    // before this runs.
    void TearDown() override { EXPECT_TRUE(Store.EndTemp()); }

    // Needs a begun store: pTempFile() is null before BeginTemp and after EndTemp. FilePath ends
    // in a slash, so the name is simply appended.
    QString Parte(const QString& Nome) const { return Store.pTempFile()->FilePath + Nome; }
    QByteArray Bytes(const QString& Nome) const { return testutil::ReadAll(Parte(Nome)); }
    // Rebuilds the expected folder independently of the store, from the program's file name and
    // process id. For a program named t with process 12 it is the temp folder followed by
    // "t_12.~nhz/". The final slash matters to callers, who append names or chop it off.
    QString PastaProcesso() const {
        return rtl::TempFolder() + QFileInfo(rtl::ParamStr(0)).fileName() + "_" +
               QString::number(::getpid()) + ".~nhz/";
    }

    // One page of labels; the store is closed and reopened for reading.
    void UmaPagina(const QStringList& Textos) {
        // A store still open from an earlier call is replaced by BeginTemp, so a test may build
        // several in a row.
        ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
        TnrwPageRecord P;
        P.SetPageType(nrwPagePage);
        P.SetPageNumber(1);
        ASSERT_TRUE(Store.BeginPage(P));
        for (const QString& T : Textos) {
            Rotulo(T);
        }
        // The count is set after BeginPage and must be in the record when EndPage receives it,
        // because ReadPageData later hands this number to the reader as the number of ReadItem
        // calls to make.
        P.SetNumberOfObjects(Textos.size());
        ASSERT_TRUE(Store.EndPage(P));
        // The page's own variable is passed on to become record 0, so its bytes from 19 onwards
        // travel with it.
        Fechar(P, 1);
    }
    // Order matters: the text goes to part 3 first because SaveString supplies the start that the
    // item must carry, and only then is the item written to part 2.
    void Rotulo(const QString& T) {
        TnrwItemRecord I;
        I.SetItemType(nrwItemLabel);
        Int64 Inicio = -1;
        ASSERT_TRUE(Store.SaveString(T, Inicio));
        I.SetLabelStart(Inicio);
        I.SetLabelLength(T.size());
        ASSERT_TRUE(Store.SaveItem(I));
    }
    // Record 0 built in the last page's variable (bytes 0..18 only), then closed and reopened.
    void Fechar(TnrwPageRecord& G, Integer Paginas) {
        // Record 0 and the page records share one 33-byte layout with different meanings per type.
        // Setting the global fields therefore overwrites bytes 0 to 18 of the page data, including
        // the first two bytes of GridX at 17 and 18, while GridY at 25 to 32 is left alone.
        G.SetPageType(nrwPageGlobal);
        G.SetPaperType(npqPageA4);
        G.SetPaperOrientation(0);
        G.SetPaperHeight(11.69f);
        G.SetPaperWidth(8.27f);
        G.SetPageCount(Paginas);
        G.SetPixelsPerInch(96);
        G.SetOptions(0);
        G.SetLayoutTechnologyIsChar(nrwtiGrafico);
        // The order is fixed: record 0 has to be written while the store is open for writing, then
        // the parts are closed, then opened for reading, which is when the store takes its page
        // count and grid from record 0.
        ASSERT_TRUE(Store.SaveGlobalData(G));
        ASSERT_TRUE(Store.CloseTemp());
        ASSERT_TRUE(Store.OpenTemp()) << S(Erros.join("|"));
    }
    // Appends raw bytes to part 3 of the closed store and reopens it; answers their offset.
    Int64 AnexarBruto(const QByteArray& Dados) {
        // EXPECT is used throughout because gtest's ASSERT macros need a void function and this
        // one returns the offset. The store is closed first so that the bytes are added behind its
        // back and seen on reopening.
        EXPECT_TRUE(Store.CloseTemp());
        QFile F(Parte(Store.pTempFile()->BinaryFileName));
        EXPECT_TRUE(F.open(QIODevice::Append));
        // Taken before the write, so the size of the file so far is the offset of the new bytes.
        // Starting with an empty part 3, the first payload is at 0 and a second one after a 3-byte
        // payload is at 3.
        const Int64 Inicio = F.size();
        F.write(Dados);
        F.close();
        EXPECT_TRUE(Store.OpenTemp());
        return Inicio;
    }
    // Damages a part in place. Callers close the store first, and the bytes are flushed when F
    // goes out of scope at the end of this function.
    void Sobrescrever(const QString& Nome, qint64 Posicao, const QByteArray& Dados) {
        QFile F(Parte(Nome));
        // ReadWrite keeps the existing contents, whereas WriteOnly alone would truncate the file
        // and leave nothing around the damaged bytes.
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        F.seek(Posicao);
        F.write(Dados);
    }

    TnrwPageStore Store;
    QStringList Erros;
};

// A small picture whose width and height differ, so that a swapped size would be noticed on
// reading it back as 7x5.
void Desenhar(TBitmap& B) {
    B.SetSize(7, 5);
    B.Canvas()->Brush()->SetColor(clRed);
    B.Canvas()->FillRect(TRect(1, 1, 4, 3));
}

// Pins the on-disk layout one field at a time. Item fields of different types share bytes
// (LabelStart begins at 15, AngleStart at 16, ImageLength at 17), so an item is meaningful only
// through the fields of its own type, and moving a field breaks stores written earlier.
TEST(NrwRecords, FieldsLieAtTheirOffsetsLittleEndian) {
    struct Case {
        const char* Campo;
        std::function<void(TnrwPageRecord&, TnrwItemRecord&)> Definir;
        // Chooses which of the two records is dumped: the 45-byte item when true, the 33-byte page
        // record when false.
        bool Item;
        int Offset;
        QByteArray Esperado;
    };
    // Lengths are given explicitly for byte strings holding zeros, as a plain literal would stop
    // at the first one. Negative values check two's complement: -2 in the 2-byte PenWidth is FE
    // FF. FirstObject 135 is 87 hex, followed by seven zero bytes.
    const Case Cases[] = {
        {"PageCount", [](auto& P, auto&) { P.SetPageCount(2); }, false, 11, QByteArray("\x02\0\0\0", 4)},
        {"PixelsPerInch", [](auto& P, auto&) { P.SetPixelsPerInch(96); }, false, 15, QByteArray("\x60\0", 2)},
        {"PageNumber", [](auto& P, auto&) { P.SetPageNumber(2); }, false, 1, QByteArray("\x02\0\0\0", 4)},
        {"FirstObject", [](auto& P, auto&) { P.SetFirstObject(135); }, false, 5,
         QByteArray("\x87\0\0\0\0\0\0\0", 8)},
        {"NumberOfObjects", [](auto& P, auto&) { P.SetNumberOfObjects(-1); }, false, 13,
         QByteArray(4, '\xFF')},
        {"PaperHeight", [](auto& P, auto&) { P.SetPaperHeight(1.0f); }, false, 3,
         QByteArray("\0\0\x80\x3F", 4)},
        {"GridY", [](auto& P, auto&) { P.SetGridY(2.0); }, false, 25, QByteArray("\0\0\0\0\0\0\0\x40", 8)},
        {"LabelLength", [](auto&, auto& I) { I.SetLabelLength(3); }, true, 23, QByteArray("\x03\0\0\0", 4)},
        {"LabelStart", [](auto&, auto& I) { I.SetLabelStart(0x0102); }, true, 15,
         QByteArray("\x02\x01\0\0\0\0\0\0", 8)},
        {"ShapeType", [](auto&, auto& I) { I.SetShapeType(u'R'); }, true, 9, QByteArray("R\0", 2)},
        {"PenWidth", [](auto&, auto& I) { I.SetPenWidth(-2); }, true, 22, QByteArray("\xFE\xFF", 2)},
        {"AngleStart", [](auto&, auto& I) { I.SetAngleStart(1); }, true, 16,
         QByteArray("\x01\0\0\0\0\0\0\0", 8)},
        {"ImageLength", [](auto&, auto& I) { I.SetImageLength(9); }, true, 17, QByteArray("\x09\0\0\0", 4)},
        {"AtributosLength", [](auto&, auto& I) { I.SetAtributosLength(1); }, true, 21,
         QByteArray("\x01\0\0\0", 4)},
        {"ModoRich", [](auto&, auto& I) { I.SetModoRich(mrNovo); }, true, 41, QByteArray("\x01\0\0\0", 4)},
        {"TextRichTextLastPage", [](auto&, auto& I) { I.SetTextRichTextLastPage(1); }, true, 17,
         QByteArray("\x01")},
        {"CertificateLengt", [](auto&, auto& I) { I.SetCertificateLengt(5); }, true, 9,
         QByteArray("\x05\0\0\0", 4)},
    };
    for (const Case& C : Cases) {
        // Fresh records for each case, since the comparison below relies on a new record being all
        // zeros.
        TnrwPageRecord P;
        TnrwItemRecord I;
        C.Definir(P, I);
        const QByteArray Todos = C.Item ? QByteArray(reinterpret_cast<const char*>(I.Data()), 45)
                                        : QByteArray(reinterpret_cast<const char*>(P.Data()), 33);
        // The expected image is the whole record, zero except for the field. A setter that wrote
        // one byte too many, or at a second place, fails even when its own bytes are right.
        QByteArray Esperado(Todos.size(), '\0');
        Esperado.replace(C.Offset, C.Esperado.size(), C.Esperado);
        EXPECT_EQ(Hex(Todos), Hex(Esperado)) << C.Campo;
    }
    TnrwPageRecord P;
    // GridX occupies bytes 17 to 24 and Options byte 17, so the value survives until Options is
    // set. This is why a global record cannot hold an exact GridX.
    P.SetGridX(7.5);
    EXPECT_EQ(P.GridX(), 7.5);
    P.SetOptions(0xAB);  // overlaps the low byte of GridX
    EXPECT_NE(P.GridX(), 7.5);
}

TEST(NrwRecords, PayloadsFollowTheItemType) {
    TnrwItemRecord I;
    // Two slots suffice for the items here: a caption, with its text and its attributes, fills
    // both.
    nrwRecords::TnrwPayload Out[2];
    I.SetItemType(nrwItemCaption);
    I.SetCaptionStart(10);
    I.SetCaptionLength(2);
    I.SetAtributosStart(12);
    I.SetAtributosLength(3);
    ASSERT_EQ(nrwRecords::PayloadsOf(I, Out), 2);
    // The second payload is the attributes run, which here starts at 12, right after the caption's
    // 2 bytes at 10.
    EXPECT_EQ(Out[1].Start, 12);
    EXPECT_EQ(Out[1].Length, 3);
    I.SetItemType(nrwItemShape);
    EXPECT_EQ(nrwRecords::PayloadsOf(I, Out), 0);
    // Writes the type byte directly, as a damaged file could hold it. A type that matches no known
    // item yields no payloads instead of having its bytes read as offsets.
    I.Data()[0] = 200;
    EXPECT_EQ(nrwRecords::PayloadsOf(I, Out), 0);
}

// Builds page 1 from a font, a label and a shape, and page 2 from a nameless font and the same
// picture twice. It then checks the raw parts, and finally reads everything back through the store
// in the order it was written.
TEST_F(PageStoreTest, TwoPagesGiveTheDocumentedBytes) {
    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    TBitmap Imagem;
    Desenhar(Imagem);
    TnrwPageRecord P;
    P.SetPageType(nrwPagePage);
    P.SetPageNumber(1);
    ASSERT_TRUE(Store.BeginPage(P));
    TnrwItemRecord Fonte;
    Fonte.SetItemType(nrwItemFont);
    Fonte.SetFontSize(10);
    Int64 Inicio = -1;
    ASSERT_TRUE(Store.SaveString("Arial", Inicio));
    Fonte.SetFontStart(Inicio);
    Fonte.SetFontLength(5);
    ASSERT_TRUE(Store.SaveItem(Fonte));
    Rotulo("Olá");
    TnrwItemRecord Forma;
    Forma.SetItemType(nrwItemShape);
    Forma.SetShapeType(u'R');
    ASSERT_TRUE(Store.SaveItem(Forma));
    P.SetNumberOfObjects(3);
    ASSERT_TRUE(Store.EndPage(P));

    P.SetPageNumber(2);
    ASSERT_TRUE(Store.BeginPage(P));
    // FirstObject is a byte offset into part 2, not an item index, and BeginPage fills it in: the
    // three items of page 1 take 3 * 45 = 135 bytes.
    EXPECT_EQ(P.FirstObject(), 135);
    // FontStart still points at "Arial" from page 1, but a length of 0 means no name, so the
    // reader must go by the length and not by the start.
    Fonte.SetFontLength(0);
    ASSERT_TRUE(Store.SaveItem(Fonte));
    Int64 Inicios[2];
    // Starts at -1 so that a length which SaveImage failed to fill in cannot pass for a real one.
    Integer Tamanhos[2] = {-1, -1};
    for (int K = 0; K < 2; ++K) {
        ASSERT_TRUE(Store.SaveImage(Imagem, Inicios[K], Tamanhos[K]));
        TnrwItemRecord Img;
        Img.SetItemType(nrwItemImage);
        Img.SetImageStart(Inicios[K]);
        Img.SetImageLength(Tamanhos[K]);
        ASSERT_TRUE(Store.SaveItem(Img));
    }
    P.SetNumberOfObjects(3);
    ASSERT_TRUE(Store.EndPage(P));
    Fechar(P, 2);

    const QByteArray P1 = Bytes(Store.pTempFile()->PageFileName);
    // Three records of 33 bytes: record 0, page 1 at 33 and page 2 at 66. Page N thus lies at 33 *
    // N, with no separate index.
    ASSERT_EQ(P1.size(), 99);
    // PageCount of record 0, at offset 11.
    EXPECT_EQ(Hex(P1.mid(11, 4)), "02 00 00 00");
    EXPECT_EQ(Hex(P1.mid(66, 5)), "01 02 00 00 00");
    // FirstObject of page 2: record start 66 plus field offset 5 is 71, and 87 hex is 135.
    EXPECT_EQ(Hex(P1.mid(71, 8)), "87 00 00 00 00 00 00 00");
    EXPECT_EQ(Bytes(Store.pTempFile()->ItemFileName).size(), 6 * 45);

    TMemoryStream Bmp;
    Imagem.SaveToStream(Bmp);
    const QByteArray P3 = Bytes(Store.pTempFile()->BinaryFileName);
    EXPECT_EQ(Hex(P3.mid(5, 3)), "4F 6C E1");
    // The same picture saved twice in a row is stored once: both items point at the same run of
    // part 3. The size check below confirms it, with 5 bytes for "Arial", 3 for "Olá" and a single
    // bitmap.
    EXPECT_EQ(Inicios[0], Inicios[1]);
    EXPECT_EQ(Tamanhos[0], Tamanhos[1]);
    EXPECT_EQ(Tamanhos[0], Bmp.Size());
    EXPECT_EQ(P3.size(), 5 + 3 + Bmp.Size());

    // Read back as a reader does: a font item without a name keeps the current one.
    QString FonteAtual;
    QStringList Lidos;
    for (Integer N = 1; N <= Store.fPageCount; ++N) {
        TnrwPageRecord Pg;
        // Reading a page also places the item reader at the page's first item. ReadItem takes no
        // index and moves on by one record per call, so these calls must not be interleaved with
        // another page's.
        ASSERT_TRUE(Store.ReadPageData(N, Pg));
        for (Integer K = 0; K < Pg.NumberOfObjects(); ++K) {
            TnrwItemRecord I;
            ASSERT_TRUE(Store.ReadItem(I));
            if (I.ItemType() == nrwItemFont) {
                // On page 2 this is false and FonteAtual keeps "Arial", which has to outlive the
                // page loop for that reason.
                if (I.FontLength() > 0) {
                    FonteAtual = Store.ReadString(I.FontStart(), I.FontLength());
                }
                Lidos << "font " + FonteAtual;
            } else if (I.ItemType() == nrwItemLabel) {
                EXPECT_EQ(I.LabelLength(), 3);
                Lidos << Store.ReadString(I.LabelStart(), I.LabelLength());
            } else if (I.ItemType() == nrwItemShape) {
                Lidos << QString("shape ") + I.ShapeType();
            } else if (I.ItemType() == nrwItemImage) {
                TBitmap B;
                ASSERT_TRUE(Store.LoadImage(I.ImageStart(), I.ImageLength(), B));
                Lidos << QString("image %1x%2").arg(B.Width()).arg(B.Height());
            }
        }
    }
    EXPECT_EQ(Lidos, QStringList({"font Arial", "Olá", "shape R", "font Arial", "image 7x5", "image 7x5"}));
    EXPECT_EQ(Store.fPageCount, 2);
    EXPECT_EQ(Store.fPaperType, npqPageA4);
    EXPECT_FLOAT_EQ(Store.fPaperHeight, 11.69f);
    EXPECT_EQ(Store.fLayoutTechnologyIsChar, nrwtiGrafico);
    EXPECT_TRUE(Store.fPixelsMatch);
    EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
}

// The grid has no field of its own in a global record. It arrives there because record 0 is made
// in the variable of the last page, whose tail is not overwritten.
TEST_F(PageStoreTest, RecordZeroCarriesTheLastPagesGrid) {
    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    TnrwPageRecord P;
    P.SetPageType(nrwPagePage);
    P.SetPageNumber(1);
    P.SetGridX(7.5);
    P.SetGridY(12.25);
    ASSERT_TRUE(Store.BeginPage(P));
    ASSERT_TRUE(Store.EndPage(P));
    Fechar(P, 1);
    const QByteArray R0 = Bytes(Store.pTempFile()->PageFileName).left(33);
    // Bytes 19 to 32 of record 0 equal those of page 1, which starts at 33. Bytes 17 and 18 are
    // left out because Options and the layout technology replaced them.
    EXPECT_EQ(R0.mid(19, 14), Bytes(Store.pTempFile()->PageFileName).mid(33 + 19, 14));
    double Esperado;
    // The expected GridX is decoded from record 0 as stored, since it need not be exactly 7.5 once
    // its two low bytes have been replaced. GridY was untouched and is compared with 12.25 itself.
    std::memcpy(&Esperado, R0.constData() + 17, 8);
    EXPECT_EQ(Store.fGridY, 12.25);
    EXPECT_EQ(Store.fGridX, Esperado);
}

// Zero, negative, NaN and infinite grids in record 0 are each unusable, and the store then falls
// back to the grid of page 1.
TEST_F(PageStoreTest, ARecordZeroWithoutAGridTakesPageOnes) {
    const double Ruins[] = {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
    for (double Ruim : Ruins) {
        ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
        TnrwPageRecord P;
        P.SetPageType(nrwPagePage);
        P.SetPageNumber(1);
        P.SetGridX(7.5);
        P.SetGridY(12.25);
        ASSERT_TRUE(Store.BeginPage(P));
        ASSERT_TRUE(Store.EndPage(P));
        // A separate record is used here, not the page's own P, so that the bad grid reaches
        // record 0 while page 1 keeps 7.5 and 12.25.
        TnrwPageRecord G;
        G.SetGridX(Ruim);
        G.SetGridY(Ruim);
        Fechar(G, 1);
        EXPECT_EQ(Store.fGridX, 7.5) << Ruim;
        EXPECT_EQ(Store.fGridY, 12.25) << Ruim;
    }
}

// The suffix counts down from fff and must be free for the four names together. One leftover file
// of any part moves the whole set to ffe, so parts of two stores never mix under one suffix.
TEST_F(PageStoreTest, PartNamesShareOneFreeSuffix) {
    struct Case {
        const char* Caso;
        QStringList Presentes;
        QString Sufixo;
    };
    const Case Cases[] = {
        {"empty folder", {}, "fff"},
        {"a whole store", {"~nhz1fff.tmp", "~nhz2fff.tmp", "~nhz3fff.tmp", "~nhz4fff.bmp"}, "ffe"},
        {"only a stale item file", {"~nhz2fff.tmp"}, "ffe"},
        {"only a stale scratch file", {"~nhz4fff.bmp"}, "ffe"},
    };
    const QString Pasta = PastaProcesso();
    for (const Case& C : Cases) {
        // The folder must exist before the stale files can be planted, and the EndTemp of the
        // previous round may have removed it.
        ASSERT_TRUE(QDir().mkpath(Pasta));
        for (const QString& N : C.Presentes) {
            testutil::WriteAll(Pasta + N, "stale");
        }
        ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional)) << C.Caso;
        const TnrwFileNames& F = *Store.pTempFile();
        EXPECT_EQ(F.FilePath, Pasta);
        EXPECT_EQ(QStringList({F.PageFileName, F.ItemFileName, F.BinaryFileName, F.TempBmpFilename}),
                  QStringList({"~nhz1" + C.Sufixo + ".tmp", "~nhz2" + C.Sufixo + ".tmp",
                               "~nhz3" + C.Sufixo + ".tmp", "~nhz4" + C.Sufixo + ".bmp"}))
            << C.Caso;
        for (const QString& N : C.Presentes) {
            // Leftovers are neither overwritten nor deleted by BeginTemp. They are removed here,
            // before EndTemp, so that the folder can be empty when the store is ended.
            EXPECT_EQ(testutil::ReadAll(Pasta + N), "stale") << C.Caso;
            QFile::remove(Pasta + N);
        }
        ASSERT_TRUE(Store.EndTemp());
    }
    ASSERT_TRUE(QDir().mkpath(Pasta));
    // GetTempName looks at one part only, unlike the shared choice above: with part 1 taken it
    // gives ffe for part 1 and still fff for part 2.
    EXPECT_EQ(Store.GetTempName(Pasta, "1", ".tmp"), "~nhz1fff.tmp");
    testutil::WriteAll(Pasta + "~nhz1fff.tmp", "x");
    EXPECT_EQ(Store.GetTempName(Pasta, "1", ".tmp"), "~nhz1ffe.tmp");
    EXPECT_EQ(Store.GetTempName(Pasta, "2", ".tmp"), "~nhz2fff.tmp");
    QFile::remove(Pasta + "~nhz1fff.tmp");
    QDir().rmdir(Pasta);
}

TEST_F(PageStoreTest, EndTempAndASecondBeginTempRemoveTheStore) {
    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    Int64 Inicio;
    TBitmap B;
    Desenhar(B);
    Integer Tam;
    ASSERT_TRUE(Store.SaveImage(B, Inicio, Tam));  // creates part 4 too
    const TnrwFileNames& F = *Store.pTempFile();
    const QString Pasta = F.FilePath;
    // The names are copied while the first store is open, because its name record is not to be
    // relied on after the next BeginTemp and is gone after EndTemp.
    const QStringList Partes = {F.PageFileName, F.ItemFileName, F.BinaryFileName, F.TempBmpFilename};
    for (const QString& N : Partes) {
        EXPECT_TRUE(QFileInfo::exists(Pasta + N)) << S(N);
    }
    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    // Getting fff again shows that the files of the first store were deleted before the names of
    // the second were chosen. Otherwise the suffix would be ffe.
    EXPECT_EQ(Store.pTempFile()->PageFileName, "~nhz1fff.tmp");
    EXPECT_EQ(QFileInfo(Pasta + Partes[2]).size(), 0);  // the new store's, empty
    // A count set by hand, as no page was written, so that the zero after EndTemp must come from
    // EndTemp itself.
    Store.fPageCount = 7;
    ASSERT_TRUE(Store.EndTemp());
    EXPECT_EQ(Store.pTempFile(), nullptr);
    EXPECT_EQ(Store.fPageCount, 0);  // an ended store has no pages
    for (const QString& N : Partes) {
        EXPECT_FALSE(QFileInfo::exists(Pasta + N)) << S(N);
    }
    EXPECT_FALSE(QFileInfo::exists(Pasta));
    EXPECT_TRUE(Store.EndTemp());  // nothing open: True at once
    EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
}

// Covers three states of the process folder: absent, present but too open, and replaced by a link.
// The first two end with mode 0700, the third is refused.
TEST_F(PageStoreTest, TheProcessFolderIsPrivateAndRefusedWhenNotTheUsers) {
    const QString Pasta = PastaProcesso();
    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    struct stat Info;
    ASSERT_EQ(::lstat(QFile::encodeName(Pasta).constData(), &Info), 0);
    // The mask 07777 includes the set-id and sticky bits, so the mode must be exactly 0700. For
    // the file below, 077 checks just that group and others have no access.
    EXPECT_EQ(Info.st_mode & 07777, 0700u);
    ASSERT_EQ(::lstat(QFile::encodeName(Pasta + "~nhz1fff.tmp").constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 077, 0u);
    ASSERT_TRUE(Store.EndTemp());

    // An open folder of ours is closed again.
    ASSERT_EQ(::mkdir(QFile::encodeName(Pasta).constData(), 0755), 0);
    ::chmod(QFile::encodeName(Pasta).constData(), 0777);
    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    ASSERT_EQ(::lstat(QFile::encodeName(Pasta).constData(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, 0700u);
    ASSERT_TRUE(Store.EndTemp());

    // A link planted where the folder goes is refused, and nothing is written through it.
    const QString Alvo = testutil::TempPath("alvo-ps");
    ASSERT_TRUE(QDir().mkpath(Alvo));
    // The final slash is chopped off because the link itself must bear the folder's name. With a
    // slash the path would mean the folder behind a link.
    ASSERT_EQ(::symlink(QFile::encodeName(Alvo).constData(), QFile::encodeName(Pasta.chopped(1)).constData()),
              0);
    EXPECT_FALSE(Store.BeginTemp("", nrwTempOptional));
    // A refused BeginTemp leaves no half-open store, so the EndTemp in TearDown has nothing to
    // remove.
    EXPECT_EQ(Store.pTempFile(), nullptr);
    ASSERT_EQ(Erros.size(), 1);
    EXPECT_TRUE(Erros[0].contains("não pertence ao usuário")) << S(Erros[0]);
    EXPECT_TRUE(QDir(Alvo).isEmpty());
    ::unlink(QFile::encodeName(Pasta.chopped(1)).constData());
}

// In optional mode the temp folder wins over the given one; in required mode the given folder is
// used. A leading backslash puts it below the program's folder, and an empty one falls back to the
// temp folder. The process folder is appended in each case.
TEST_F(PageStoreTest, TheGivenFolderFollowsTheMode) {
    const QString Programa =
        QFileInfo(rtl::ParamStr(0)).fileName() + "_" + QString::number(::getpid()) + ".~nhz/";
    const QString Dada = testutil::TempPath("dada");
    struct Case {
        QString Pasta;
        TnrwTempMode Modo;
        QString Esperada;
    };
    const Case Cases[] = {
        {Dada, nrwTempOptional, rtl::TempFolder() + Programa},  // TMPDIR is set
        {Dada, nrwTempRequired, Dada + "/" + Programa},
        {"\\relat", nrwTempRequired, rtl::ProgramFolder() + "/relat/" + Programa},
        {"", nrwTempRequired, rtl::TempFolder() + Programa},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Store.GetTempPath(C.Pasta, C.Modo), C.Esperada) << S(C.Pasta);
        // Removes the process folder if the call left one. rmdir takes empty folders only, so it
        // cannot delete files.
        QDir().rmdir(C.Esperada);
    }
    EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
}

// A part 1 without even a record 0 is a valid empty store, not a damaged one: it opens, tells
// OnAbrir once and has a count of 0. Asking it for page 1 is then an error.
TEST_F(PageStoreTest, AStoreWithoutPagesOpensEmpty) {
    int Aberturas = 0;
    Store.OnAbrir = [&Aberturas](TObject*) { ++Aberturas; };
    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    ASSERT_TRUE(Store.CloseTemp());
    ASSERT_TRUE(Store.OpenTemp());
    EXPECT_EQ(Store.fPageCount, 0);
    EXPECT_EQ(Aberturas, 1);
    TnrwPageRecord P;
    EXPECT_FALSE(Store.ReadPageData(1, P));
    EXPECT_EQ(Erros.size(), 1);
}

// The sizes lie on both sides of 8192 and go well past it, so a copy done in blocks is tried with
// an empty run, a short one, an exact one, one byte over and several blocks.
TEST_F(PageStoreTest, PayloadsOfEverySizeReadBackWhole) {
    QString Base;
    for (int K = 0; K < 256; ++K) {
        const char16_t C = rtl::codepage::ToChar(static_cast<unsigned char>(K));
        // Bytes for which ToChar answers a question mark are left out, except the real one at 3F,
        // because they would not come back as the same byte. The rest, control characters
        // included, must survive, so a text cannot be taken to end at a zero.
        if (C != u'?' || K == '?') {
            Base += QChar(C);
        }
    }
    const int Tamanhos[] = {0, 1, 8191, 8192, 8193, 20000};
    QStringList Textos;
    for (int N : Tamanhos) {
        QString T;
        while (T.size() < N) {
            T += Base;
        }
        Textos << T.left(N);
    }
    UmaPagina(Textos);
    TnrwPageRecord P;
    ASSERT_TRUE(Store.ReadPageData(1, P));
    for (const QString& Esperado : Textos) {
        TnrwItemRecord I;
        ASSERT_TRUE(Store.ReadItem(I));
        EXPECT_EQ(I.LabelLength(), Esperado.size());
        // Compared inside EXPECT_TRUE, so a failure prints the size and not up to 20000
        // characters.
        EXPECT_TRUE(Store.ReadString(I.LabelStart(), I.LabelLength()) == Esperado) << Esperado.size();
        // The same bytes copied through part 4.
        const QString Arquivo = Store.ReadImage(I.LabelStart(), I.LabelLength());
        // A run of length 0 still yields a file name, for an empty file. An empty name is how
        // ReadImage reports failure.
        ASSERT_FALSE(Arquivo.isEmpty());
        EXPECT_EQ(testutil::ReadAll(Arquivo), rtl::codepage::Encode(Esperado)) << Esperado.size();
    }
    EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
}

TEST_F(PageStoreTest, TextsAreWindows1252WithQuestionMarks) {
    UmaPagina({"ação €", "日本"});
    TnrwPageRecord P;
    ASSERT_TRUE(Store.ReadPageData(1, P));
    TnrwItemRecord I;
    ASSERT_TRUE(Store.ReadItem(I));
    EXPECT_EQ(Store.ReadString(I.LabelStart(), I.LabelLength()), "ação €");
    ASSERT_TRUE(Store.ReadItem(I));
    EXPECT_EQ(Store.ReadString(I.LabelStart(), I.LabelLength()), "??");
    // The two texts lie end to end without separators or lengths: six bytes for "ação €", with the
    // euro sign as 80, then 3F 3F for the two characters the code page lacks.
    EXPECT_EQ(Hex(Bytes(Store.pTempFile()->BinaryFileName)), "61 E7 E3 6F 20 80 3F 3F");
}

// Each case damages a good store or asks for a bad range, and must give one failed read and one
// message. Limits follow from the data: part 2 is 2 * 45 = 90 bytes and part 3 is 4 bytes.
TEST_F(PageStoreTest, DamagedRecordsAreRefusedWithOneMessage) {
    // Page 1: two labels (items at 0 and 45); part 3 holds "ab" "cd".
    struct Case {
        const char* Caso;
        std::function<void(PageStoreTest&)> Danificar;
        std::function<bool(TnrwPageStore&)> Ler;
    };
    const auto Pagina1 = [](PageStoreTest& T, const QByteArray& Bytes, int Offset) {
        // Page 1 starts at 33, after record 0, so offset 5 is its FirstObject and offset 13 its
        // NumberOfObjects.
        T.Sobrescrever(T.Store.pTempFile()->PageFileName, 33 + Offset, Bytes);
    };
    const auto LerPagina = [](Integer N) {
        return [N](TnrwPageStore& S) {
            TnrwPageRecord P;
            return S.ReadPageData(N, P);
        };
    };
    const auto LerTexto = [](Int64 Inicio, Integer Tam) {
        // A refused text is a null string, which is told apart here from an empty one.
        return [Inicio, Tam](TnrwPageStore& S) { return !S.ReadString(Inicio, Tam).isNull(); };
    };
    const auto LerImagem = [](Int64 Inicio, Integer Tam) {
        return [Inicio, Tam](TnrwPageStore& S) { return !S.ReadImage(Inicio, Tam).isEmpty(); };
    };
    const auto Nada = [](PageStoreTest&) {};
    // Values sit just past a limit or where arithmetic would overflow. First item 5B hex is 91,
    // one past 90; three items need 135; 2147483647 items times 45 do not fit 32 bits; text (3, 2)
    // ends at 5, past 4; and the largest 64-bit start plus 1 would wrap to a negative end.
    const Case Cases[] = {
        {"page 0", Nada, LerPagina(0)},
        {"page past the count", Nada, LerPagina(2)},
        {"negative page", Nada, LerPagina(-1)},
        {"negative first item", [&](PageStoreTest& T) { Pagina1(T, QByteArray(8, '\xFF'), 5); },
         LerPagina(1)},
        {"first item past part 2",
         [&](PageStoreTest& T) { Pagina1(T, QByteArray("\x5B\0\0\0\0\0\0\0", 8), 5); }, LerPagina(1)},
        {"huge first item", [&](PageStoreTest& T) { Pagina1(T, QByteArray("\0\0\0\0\0\0\0\x7F", 8), 5); },
         LerPagina(1)},
        {"one item too many", [&](PageStoreTest& T) { Pagina1(T, QByteArray("\x03\0\0\0", 4), 13); },
         LerPagina(1)},
        {"negative item count", [&](PageStoreTest& T) { Pagina1(T, QByteArray(4, '\xFF'), 13); },
         LerPagina(1)},
        {"huge item count", [&](PageStoreTest& T) { Pagina1(T, QByteArray("\xFF\xFF\xFF\x7F", 4), 13); },
         LerPagina(1)},
        {"negative text start", Nada, LerTexto(-1, 1)},
        {"negative text length", Nada, LerTexto(0, -1)},
        {"text past the end", Nada, LerTexto(3, 2)},
        {"text start past the end", Nada, LerTexto(5, 0)},
        {"huge text start", Nada, LerTexto(std::numeric_limits<Int64>::max(), 1)},
        {"text over the cap", Nada, LerTexto(0, TnrwPageStore::MaxTextLength + 1)},
        {"image past the end", Nada, LerImagem(1, 4)},
        {"image over the cap", Nada, LerImagem(0, TnrwPageStore::MaxImageLength + 1)},
    };
    for (const Case& C : Cases) {
        UmaPagina({"ab", "cd"});
        // Damage is done with the store closed, so that the reopened store works from the altered
        // bytes.
        ASSERT_TRUE(Store.CloseTemp());
        C.Danificar(*this);
        ASSERT_TRUE(Store.OpenTemp());
        // Cleared after opening, so the count below belongs to the read alone.
        Erros.clear();
        EXPECT_FALSE(C.Ler(Store)) << C.Caso;
        EXPECT_EQ(Erros.size(), 1) << C.Caso << ": " << S(Erros.join("|"));
        // If part 4 exists it may hold no more than the 4 bytes that part 3 has, so a refused
        // image must not have brought in anything beyond them.
        EXPECT_FALSE(QFileInfo::exists(Parte(Store.pTempFile()->TempBmpFilename)) &&
                     QFileInfo(Parte(Store.pTempFile()->TempBmpFilename)).size() > 4)
            << C.Caso;
        ASSERT_TRUE(Store.EndTemp());
    }
}

TEST_F(PageStoreTest, ACountBeyondThePageFileRefusesTheStore) {
    UmaPagina({"a"});
    ASSERT_TRUE(Store.CloseTemp());
    // Claims two pages in a file of 66 bytes, where record 0 and two pages would need 99. The
    // count is checked on opening, before a page is asked for.
    Sobrescrever(Store.pTempFile()->PageFileName, 11, QByteArray("\x02\0\0\0", 4));
    Erros.clear();
    EXPECT_FALSE(Store.OpenTemp());
    ASSERT_EQ(Erros.size(), 1);
    Sobrescrever(Store.pTempFile()->PageFileName, 11, QByteArray(4, '\xFF'));
    // A refused opening keeps the file names, so the same store can be damaged further and tried
    // again. Errors are not cleared in between and add up to 2 and then 3.
    EXPECT_FALSE(Store.OpenTemp());
    EXPECT_EQ(Erros.size(), 2);
    // Shorter than the 33 bytes of record 0, yet not empty, so it does not pass for a store
    // without pages.
    QFile(Parte(Store.pTempFile()->PageFileName)).resize(20);
    EXPECT_FALSE(Store.OpenTemp());
    EXPECT_EQ(Erros.size(), 3);
}

TEST_F(PageStoreTest, AnItemStreamEndingEarlyShowsItsErrorOnce) {
    UmaPagina({"a", "b"});
    TnrwPageRecord P;
    ASSERT_TRUE(Store.ReadPageData(1, P));
    ASSERT_TRUE(Store.CloseTemp());
    // Leaves one whole item of 45 bytes and 20 bytes of the second, so the page's two items, 90
    // bytes, no longer fit.
    QFile(Parte(Store.pTempFile()->ItemFileName)).resize(45 + 20);
    ASSERT_TRUE(Store.OpenTemp());
    Erros.clear();
    EXPECT_FALSE(Store.ReadPageData(1, P));  // the page's run no longer fits
    Erros.clear();
    TnrwItemRecord I;
    Store.ReadGlobalData(P);
    // Read on past the end as a careless reader would: one message for all.
    ASSERT_TRUE(Store.CloseTemp());
    ASSERT_TRUE(Store.OpenTemp());
    // At most one of the five reads can find a whole record in 65 bytes. The others fail, and
    // together they reach OnErro once, so a reader that ignores the result does not flood the
    // user.
    for (int K = 0; K < 5; ++K) {
        Store.ReadItem(I);
    }
    EXPECT_EQ(Erros.size(), 1) << S(Erros.join("|"));
    EXPECT_FALSE(Store.FOldMessage.isEmpty());
}

TEST_F(PageStoreTest, ErrorsGoToTheErrorDialog) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    TnrwPageStore Proprio;  // no OnErro: the dialog
    // The expectation has to be set before the failing call, since the dialog is modal and is
    // answered by this script while SaveItem is still running.
    Script.ExpectModal("Nenhum relatório aberto").Do([](TModalWindow& W) {
        TLiveWindow(W).Click("button0");
    });
    TnrwItemRecord I;
    // Fails because no store was begun. The message goes through the dialog because this store has
    // no handler, unlike the fixture's.
    EXPECT_FALSE(Proprio.SaveItem(I));
    EXPECT_TRUE(Script.Verify().isEmpty()) << S(Script.Verify());
}

// A barcode payload is the component's text holding just the properties that differ from a fresh
// one, without position and size, which are not part of it.
TEST_F(PageStoreTest, BarcodesRoundTripWithoutGeometry) {
    TnBarcode Fresco;
    // The starting value is false, so finding true after the load proves that the property
    // travelled.
    EXPECT_FALSE(Fresco.Bar_HumanReadable);
    EXPECT_EQ(Fresco.Owner(), nullptr);
    TnBarcode B;
    B.Bar_Caption = "7891234567895";
    B.Bar_CodeAddon = "12";
    B.Bar_CodeType = CODE128_B;
    B.Bar_HumanReadable = true;
    B.Bar_Ratio = 2.5;
    B.Bar_Rotation = 90;
    B.Bar_ZoomSize = 3;
    B.Left = 10;
    B.Width = 200;
    const QString Texto = nUtilObjectText::ComponenteParaTexto(&B);
    EXPECT_FALSE(Texto.contains("Left")) << S(Texto);
    EXPECT_FALSE(Texto.contains("Width")) << S(Texto);
    EXPECT_FALSE(Texto.contains("Bar_Fontname")) << S(Texto);  // as a fresh one
    EXPECT_TRUE(Texto.contains("Bar_CodeType = CODE128_B")) << S(Texto);

    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    Int64 Inicio;
    Integer Tam;
    ASSERT_TRUE(Store.SaveBarCode(B, Inicio, Tam));
    EXPECT_GT(Tam, 0);
    ASSERT_TRUE(Store.CloseTemp());
    ASSERT_TRUE(Store.OpenTemp());
    ASSERT_TRUE(Store.LoadBarCode(Inicio, Tam)) << S(Erros.join("|"));
    // The load fills the store's own barcode object. Left stays 0 although the saved barcode had
    // 10, because the geometry was not written.
    const TnBarcode& L = Store.BarCode();
    EXPECT_EQ(L.Bar_Caption, "7891234567895");
    EXPECT_EQ(L.Bar_CodeAddon, "12");
    EXPECT_EQ(L.Bar_CodeType, CODE128_B);
    EXPECT_TRUE(L.Bar_HumanReadable);
    EXPECT_EQ(L.Bar_Ratio, 2.5);
    EXPECT_EQ(L.Bar_Rotation, 90);
    EXPECT_EQ(L.Bar_ZoomSize, 3.0);
    EXPECT_EQ(L.Left, 0);
    EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
}

// The payload's classes are checked before anything is built or changed: a barcode must be one
// TnBarcode without children, and a chart needs its exact signature line, a TnrwDBChart and no
// foreign or nested chart inside.
TEST_F(PageStoreTest, ForeignBarcodeAndChartPayloadsAreRefusedBeforeBuilding) {
    struct Case {
        const char* Caso;
        QByteArray Dados;
        bool Grafico;
    };
    const Case Cases[] = {
        {"another class", "object TPsIntruso\r\nend\r\n", false},
        {"a named other class", "object X: TPsIntruso\r\nend\r\n", false},
        {"a chart as barcode", "object TnrwDBChart\r\nend\r\n", false},
        {"a child inside", "object TnBarcode\r\n  object TPsIntruso\r\n  end\r\nend\r\n", false},
        {"a barcode inside", "object TnBarcode\r\n  object TnBarcode\r\n  end\r\nend\r\n", false},
        {"garbage", "\x01\x02\x03", false},
        {"empty", "", false},
        {"chart without signature", "object TnrwDBChart\r\nend\r\n", true},
        {"chart of another version", "TARNEX-CHART 2\r\nobject TnrwDBChart\r\nend\r\n", true},
        {"chart of another class", "TARNEX-CHART 1\r\nobject TPsIntruso\r\nend\r\n", true},
        {"chart with a foreign series",
         "TARNEX-CHART 1\r\nobject TnrwDBChart\r\n  object TPsIntruso\r\n  end\r\nend\r\n", true},
        {"chart with a chart inside",
         "TARNEX-CHART 1\r\nobject TnrwDBChart\r\n  object TnrwDBChart\r\n  end\r\nend\r\n", true},
        {"chart in binary form", QByteArray("TARNEX-CHART 1\r\nTPF0\x0bTnrwDBChart\0\0\0", 33), true},
    };
    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    // Marks the current barcode and chart, with one series added, so that a refused load which had
    // already cleared or half filled them would be seen.
    Store.BarCode().Bar_Caption = "antes";
    Store.DBChart().Title = "antes";
    Store.DBChart().AddSeries(TLineSeries::StaticClass());
    for (const Case& C : Cases) {
        const Int64 Inicio = AnexarBruto(C.Dados);
        Erros.clear();
        // Reset for each case, so a construction is charged to the payload that caused it.
        TPsIntruso::Criados = 0;
        const int Componentes = Store.DBChart().ComponentCount();
        const bool Lido =
            C.Grafico ? Store.LoadGrafico(Inicio, C.Dados.size()) : Store.LoadBarCode(Inicio, C.Dados.size());
        EXPECT_FALSE(Lido) << C.Caso;
        EXPECT_EQ(Erros.size(), 1) << C.Caso;
        EXPECT_EQ(TPsIntruso::Criados, 0) << C.Caso;
        EXPECT_EQ(Store.BarCode().Bar_Caption, "antes") << C.Caso;
        EXPECT_EQ(Store.DBChart().Title, "antes") << C.Caso;
        EXPECT_EQ(Store.DBChart().ComponentCount(), Componentes) << C.Caso;
    }
    // These bytes really exist in part 3, so the run is in bounds and the length cap is what has
    // to refuse it. Part 4 staying smaller shows that the run was not copied in full first.
    const QByteArray Grande(TnrwPageStore::MaxBarCodeLength + 1, ' ');
    const Int64 Inicio = AnexarBruto(Grande);
    Erros.clear();
    EXPECT_TRUE(Store.ReadBarCode(Inicio, Grande.size()).isEmpty());
    EXPECT_EQ(Erros.size(), 1);
    EXPECT_LT(QFileInfo(Parte(Store.pTempFile()->TempBmpFilename)).size(), Grande.size());
}

// Covers values that a text form can lose: accents in a series title, a negative value, a
// per-point colour and 1e-9, which must come back exactly.
TEST_F(PageStoreTest, ChartsKeepSettingsSeriesAndData) {
    TnrwDBChart C;
    C.Title = "Vendas 2026";
    C.LegendVisible = false;
    C.BackColor = 0x00FF00;
    C.LeftAxisTitle = "R$";
    TChartSeries* Barras = C.AddSeries(TBarSeries::StaticClass());
    Barras->Title = "Loja ção";
    Barras->AddXY(1, 10.5, "Jan");
    Barras->AddXY(2, -3, "Fev", 0xFF);
    TChartSeries* Pizza = C.AddSeries(TPieSeries::StaticClass());
    Pizza->AddXY(0, 1e-9);

    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    Int64 Inicio;
    Integer Tam;
    ASSERT_TRUE(Store.SaveGrafico(C, Inicio, Tam));
    ASSERT_TRUE(Store.CloseTemp());
    ASSERT_TRUE(Store.OpenTemp());
    EXPECT_TRUE(testutil::ReadAll(Store.ReadGrafico(Inicio, Tam)).startsWith("TARNEX-CHART 1\r\nobject "));
    // A load replaces the series instead of adding to them: with this one kept, the count below
    // would be 3.
    Store.DBChart().AddSeries(TLineSeries::StaticClass());  // freed by the load
    ASSERT_TRUE(Store.LoadGrafico(Inicio, Tam)) << S(Erros.join("|"));
    const TnrwDBChart& L = Store.DBChart();
    EXPECT_EQ(L.Title, "Vendas 2026");
    EXPECT_FALSE(L.LegendVisible);
    EXPECT_EQ(L.BackColor, 0x00FF00);
    EXPECT_EQ(L.LeftAxisTitle, "R$");
    ASSERT_EQ(L.SeriesCount(), 2);
    // Series come back with their own classes and in the order they were added.
    EXPECT_STREQ(L.Series(0)->ClassName(), "TBarSeries");
    EXPECT_STREQ(L.Series(1)->ClassName(), "TPieSeries");
    EXPECT_EQ(L.Series(0)->Title, "Loja ção");
    ASSERT_EQ(L.Series(0)->Count(), 2);
    EXPECT_EQ(L.Series(0)->Values(1)->Y, -3);
    EXPECT_EQ(L.Series(0)->Values(1)->Label, "Fev");
    EXPECT_EQ(L.Series(0)->Values(1)->Color, 0xFF);
    EXPECT_EQ(L.Series(1)->Values(0)->Y, 1e-9);
    EXPECT_TRUE(Erros.isEmpty()) << S(Erros.join("|"));
}

// Fixes the payload character by character, because stores already written depend on it.
// Properties equal to a fresh chart's, such as BackColor here, are left out, and so is Data for
// the pie series without points.
TEST(NrwDBChart, PayloadTextIsSignatureAndComponentText) {
    TnrwDBChart C;
    C.Title = "Vendas";
    C.LegendVisible = false;
    TChartSeries* Barras = C.AddSeries(TBarSeries::StaticClass());
    Barras->AddXY(1, 10.5, "Jan");
    C.AddSeries(TPieSeries::StaticClass());
    TBytesStream Saida;
    nrwDBChart::GravarGrafico(C, Saida);
    EXPECT_EQ(S(QString::fromLatin1(Saida.Bytes())), S("TARNEX-CHART 1\r\n"
                                                       "object TnrwDBChart\r\n"
                                                       "  Title = 'Vendas'\r\n"
                                                       "  LegendVisible = False\r\n"
                                                       "  object TBarSeries\r\n"
                                                       "    Data = <\r\n"
                                                       "      item\r\n"
                                                       "        X = 1\r\n"
                                                       "        Y = 10.5\r\n"
                                                       "        Label = 'Jan'\r\n"
                                                       "      end>\r\n"
                                                       "  end\r\n"
                                                       "  object TPieSeries\r\n"
                                                       "  end\r\n"
                                                       "end\r\n"));
    TnrwDBChart Lido;
    // Writing left the position at the end, so without this rewind the reader would find nothing.
    Saida.SetPosition(0);
    nrwDBChart::LerGrafico(Saida, Lido);
    EXPECT_EQ(Lido.Title, "Vendas");
    EXPECT_EQ(Lido.SeriesCount(), 2);
}

TEST_F(PageStoreTest, AFailedCopyLeavesTheStartAndTheLength) {
    ASSERT_TRUE(Store.BeginTemp("", nrwTempOptional));
    Int64 Inicio = -7;
    // Sets Inicio to 0 and makes part 3 three bytes long, which gives the number checked below.
    ASSERT_TRUE(Store.SaveString("abc", Inicio));
    // A folder where part 4 goes: the copy fails.
    ASSERT_TRUE(QDir().mkdir(Parte(Store.pTempFile()->TempBmpFilename)));
    TBitmap B;
    Desenhar(B);
    Integer Tam = -7;
    EXPECT_FALSE(Store.SaveImage(B, Inicio, Tam));
    // SaveImage sets the start, the end of part 3 at 3, before the copy is tried, but the length
    // only once it succeeds. A caller must therefore go by the result and not by the start.
    EXPECT_EQ(Inicio, 3);
    EXPECT_EQ(Tam, -7);
    EXPECT_EQ(Erros.size(), 1);
    // Removed before TearDown, whose EndTemp has to be able to clear the process folder.
    QDir().rmdir(Parte(Store.pTempFile()->TempBmpFilename));
}

}  // namespace
