// The JPEG writer: one picture per page, names numbered per separator group, the list of files
// written, the picture's size and quality, what is painted on it, and a file that cannot be
// written.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include "platform/widgets/Canvas.h"
#include "tests/support/ExportSupport.h"
#include "tests/support/TestUtil.h"
#include "viewer/nrwPagePainter.h"

namespace {

// A fresh folder under the run's temporary folder.
QString Folder(const QString& Name) {
    const QString Path = testutil::TempPath(Name);
    QDir(Path).removeRecursively();
    QDir().mkpath(Path);
    return Path;
}

QStringList Files(const QString& Path) {
    return QDir(Path).entryList(QDir::Files, QDir::Name);
}

// Pages with the given separator captions ("" for a page without a caption item), a label each.
void CaptionPages(testutil::TExportPreview& P, const QStringList& Captions,
                  const testutil::TReportHeader& Header = testutil::LetterHeader()) {
    auto& W = P.Begin();
    for (const QString& C : Captions) {
        W.StartPage();
        if (!C.isEmpty())
            W.Caption(C, QString());
        W.Font("Courier New", 10);
        W.Label(QStringLiteral("Texto"), 8, 16, 48, 32);
        W.EndPage();
    }
    ASSERT_TRUE(P.Finish(Header));
}

void Shape(testutil::TPageStoreWriter& W, QChar Tipo, SmallInt L, SmallInt T, SmallInt R, SmallInt B) {
    TnrwItemRecord I;
    I.SetItemType(nrwItemShape);
    I.SetShapeType(Tipo);
    I.SetShapeLeft(L);
    I.SetShapeTop(T);
    I.SetShapeRight(R);
    I.SetShapeBottom(B);
    I.SetPenColor(0);
    I.SetPenMode(pmCopy);
    I.SetPenStyle(psSolid);
    I.SetPenWidth(3);
    I.SetBrushColor(0);
    I.SetBrushStyle(bsSolid);
    W.Item(I);
}

// Pixels of Rect (clipped to the image) darker than 128 in every channel.
int DarkPixels(const QImage& Image, const QRect& Rect) {
    int N = 0;
    const QRect R = Rect & Image.rect();
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
        for (int X = R.left(); X <= R.right(); ++X) {
            const QRgb C = Image.pixel(X, Y);
            if (qRed(C) < 128 && qGreen(C) < 128 && qBlue(C) < 128)
                ++N;
        }
    return N;
}

// The darkest channel value in Rect (255: all white).
int Darkest(const QImage& Image, const QRect& Rect) {
    int Min = 255;
    const QRect R = Rect & Image.rect();
    for (int Y = R.top(); Y <= R.bottom(); ++Y)
        for (int X = R.left(); X <= R.right(); ++X) {
            const QRgb C = Image.pixel(X, Y);
            Min = std::min({Min, qRed(C), qGreen(C), qBlue(C)});
        }
    return Min;
}

TEST(ExportJpeg, OnePictureAPageNumberedFromTheName) {
    testutil::TExportPreview P;
    CaptionPages(P, {QString(), QString()});
    const QString Dir = Folder(QStringLiteral("jpeg-pages"));
    ASSERT_TRUE(P.Export(nrwexJpeg, Dir + QStringLiteral("/relat.jpg")));
    EXPECT_EQ(Files(Dir), (QStringList{QStringLiteral("relat_001.jpg"), QStringLiteral("relat_002.jpg")}));
    EXPECT_EQ(P.Preview().ArquivosGerados,
              Dir + QStringLiteral("/relat_001.jpg;") + Dir + QStringLiteral("/relat_002.jpg"));
    // The painter is given back as it was: screen canvas, no page events.
    const TnrwPagePainter& Pt = P.Preview().Painter();
    EXPECT_TRUE(Pt.IsScreenCanvas());
    EXPECT_FALSE(Pt.FOnIniciarPagina);
    EXPECT_FALSE(Pt.FOnFinalizarPagina);
    EXPECT_TRUE(P.Erros.isEmpty()) << P.Erros.join(QLatin1Char('\n')).toStdString();

    // A name without extension is numbered at its end; one with another extension keeps it.
    const QString Dir2 = Folder(QStringLiteral("jpeg-names"));
    ASSERT_TRUE(P.Export(nrwexJpeg, Dir2 + QStringLiteral("/sem")));
    ASSERT_TRUE(P.Export(nrwexJpeg, Dir2 + QStringLiteral("/rel.final")));
    EXPECT_EQ(Files(Dir2), (QStringList{QStringLiteral("rel_001.final"), QStringLiteral("rel_002.final"),
                                        QStringLiteral("sem_001"), QStringLiteral("sem_002")}));
}

TEST(ExportJpeg, AReportWithoutPagesWritesNoPicture) {
    testutil::TExportPreview P;
    CaptionPages(P, {});
    const QString Dir = Folder(QStringLiteral("jpeg-empty"));
    ASSERT_TRUE(P.Export(nrwexJpeg, Dir + QStringLiteral("/relat.jpg")));
    EXPECT_TRUE(Files(Dir).isEmpty());
    EXPECT_TRUE(P.Preview().ArquivosGerados.isEmpty());
    EXPECT_FALSE(P.Preview().Painter().FOnFinalizarPagina);
}

TEST(ExportJpeg, SeparatorGroupsAreNumberedAndListedApart) {
    const QString S = QStringLiteral("{__Separador__}");
    struct Case {
        QStringList captions;
        QStringList expected;  // file names, S between groups
    };
    const Case cases[] = {
        {{"A", "A", "B"}, {"relatA_001.jpg", ";", "relatA_002.jpg", S, "relatB_001.jpg"}},
        // A page without a caption stays in its group and goes on with its numbers.
        {{"A", "", "B"}, {"relatA_001.jpg", ";", "relatA_002.jpg", S, "relatB_001.jpg"}},
        // Pages before the first separator: the name without a caption.
        {{"", "", "A"}, {"relat_001.jpg", ";", "relat_002.jpg", S, "relatA_001.jpg"}},
        // A caption that comes back gets a group of its own, not the first group's files.
        {{"A", "B", "A"}, {"relatA_001.jpg", S, "relatB_001.jpg", S, "relatA_2_001.jpg"}},
    };
    int N = 0;
    for (const auto& c : cases) {
        testutil::TExportPreview P;
        CaptionPages(P, c.captions);
        const QString Dir = Folder(QStringLiteral("jpeg-sep%1").arg(++N));
        ASSERT_TRUE(P.Export(nrwexJpeg, Dir + QStringLiteral("/relat.jpg"), true));
        QString Expected;
        QStringList Names;
        for (const QString& E : c.expected) {
            if (E == S || E == QStringLiteral(";")) {
                Expected += E;
            } else {
                Expected += Dir + QLatin1Char('/') + E;
                Names << E;
            }
        }
        const std::string What = c.captions.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(P.Preview().ArquivosGerados, Expected) << What;
        Names.sort();
        EXPECT_EQ(Files(Dir), Names) << What;
    }
}

TEST(ExportJpeg, TheThousandthPageOfAGroupHasFourDigits) {
    testutil::TExportPreview P;
    // Small pages keep a thousand pictures quick.
    testutil::TReportHeader Header = testutil::LetterHeader();
    Header.PaperType = npqPageCustom;
    Header.PaperWidth = 0.5f;
    Header.PaperHeight = 0.5f;
    QStringList Captions{QStringLiteral("A")};
    for (int I = 0; I < 1000; ++I)
        Captions << QStringLiteral("B");
    CaptionPages(P, Captions, Header);
    const QString Dir = Folder(QStringLiteral("jpeg-1000"));
    ASSERT_TRUE(P.Export(nrwexJpeg, Dir + QStringLiteral("/r.jpg"), true));
    const QStringList Written = P.Preview().ArquivosGerados.split(QStringLiteral("{__Separador__}"));
    ASSERT_EQ(Written.size(), 2);
    const QStringList B = Written[1].split(QLatin1Char(';'));
    ASSERT_EQ(B.size(), 1000);
    EXPECT_EQ(B[0], Dir + QStringLiteral("/rB_001.jpg"));
    EXPECT_EQ(B[98], Dir + QStringLiteral("/rB_099.jpg"));
    EXPECT_EQ(B[99], Dir + QStringLiteral("/rB_100.jpg"));
    EXPECT_EQ(B[999], Dir + QStringLiteral("/rB_1000.jpg"));
    EXPECT_TRUE(QFile::exists(Dir + QStringLiteral("/rB_1000.jpg")));
    EXPECT_EQ(Files(Dir).size(), 1001);
}

TEST(ExportJpeg, LetterPageIsScreenSizedAtQuality80) {
    testutil::TExportPreview P;
    CaptionPages(P, {QString()});
    const QString Dir = Folder(QStringLiteral("jpeg-identify"));
    ASSERT_TRUE(P.Export(nrwexJpeg, Dir + QStringLiteral("/carta.jpg")));
    QProcess Identify;
    Identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %Q"),
                                                Dir + QStringLiteral("/carta_001.jpg")});
    if (!Identify.waitForFinished(60000) && Identify.error() == QProcess::FailedToStart)
        FAIL() << "identify did not start: scripts/install-deps installs ImageMagick";
    EXPECT_EQ(QString::fromUtf8(Identify.readAllStandardOutput()).trimmed(), QStringLiteral("818 1058 80"))
        << Identify.readAllStandardError().toStdString();
}

TEST(ExportJpeg, PaintsEachPageOnWhiteWithoutSectionFrames) {
    testutil::TExportPreview P;
    auto& W = P.Begin();
    // Page 1: text at the top, a section frame and a filled rectangle; page 2: text at the bottom.
    W.StartPage();
    W.Font("Courier New", 20);
    W.Label(QStringLiteral("XXXXXXXXXX"), 40, 40, 400, 80);
    Shape(W, QLatin1Char('L'), 40, 200, 400, 400);
    Shape(W, QLatin1Char('R'), 500, 200, 700, 400);
    W.EndPage();
    W.StartPage();
    W.Font("Courier New", 20);
    W.Label(QStringLiteral("XXXXXXXXXX"), 40, 900, 400, 940);
    W.EndPage();
    ASSERT_TRUE(P.Finish());
    const QString Dir = Folder(QStringLiteral("jpeg-paint"));
    ASSERT_TRUE(P.Export(nrwexJpeg, Dir + QStringLiteral("/p.jpg")));

    const QImage P1(Dir + QStringLiteral("/p_001.jpg"));
    const QImage P2(Dir + QStringLiteral("/p_002.jpg"));
    ASSERT_EQ(P1.size(), QSize(818, 1058));
    ASSERT_EQ(P2.size(), QSize(818, 1058));
    const QRect Top(40, 40, 360, 40);
    const QRect Bottom(40, 900, 360, 40);
    EXPECT_GT(DarkPixels(P1, Top), 200);
    EXPECT_EQ(DarkPixels(P1, Bottom), 0);
    EXPECT_GT(DarkPixels(P2, Bottom), 200);  // the exported page, not the shown one
    EXPECT_EQ(DarkPixels(P2, Top), 0);
    // The rectangle is drawn; the frame "L" is not, its area stays white.
    EXPECT_GT(DarkPixels(P1, QRect(520, 220, 160, 160)), 160 * 160 * 9 / 10);
    EXPECT_GE(Darkest(P1, QRect(30, 190, 380, 220)), 235);
    // White where nothing is drawn, borders included.
    EXPECT_GE(Darkest(P1, QRect(0, 500, 818, 558)), 235);
    EXPECT_GE(Darkest(P2, QRect(0, 0, 818, 880)), 235);
}

TEST(ExportJpeg, AFileThatCannotBeWrittenEndsTheExport) {
    testutil::TExportPreview P;
    CaptionPages(P, {QString(), QString()});
    const QString Name = testutil::TempPath(QStringLiteral("jpeg-missing-folder/relat.jpg"));
    try {
        P.Export(nrwexJpeg, Name);
        ADD_FAILURE() << "no error";
    } catch (const std::exception& E) {
        EXPECT_TRUE(testutil::MessageOf(E).contains(QStringLiteral("relat_001.jpg")))
            << testutil::MessageOf(E).toStdString();
    }
    EXPECT_TRUE(P.Preview().ArquivosGerados.isEmpty());
    const TnrwPagePainter& Pt = P.Preview().Painter();
    EXPECT_TRUE(Pt.IsScreenCanvas());
    EXPECT_FALSE(Pt.FOnIniciarPagina);
    EXPECT_FALSE(Pt.FOnFinalizarPagina);
    EXPECT_FALSE(P.Preview().IsPrinting);
    EXPECT_EQ(P.Preview().PageNumber(), 1);
}

}  // namespace
