// Area-averaging reduction, rounding, JPEG writing and in-place JPEG reduction on small fixtures.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "frames/nUtilImagem.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Jpeg.h"

namespace {

// Gives the tests a bitmap source of one known colour; fill is needed because a new QImage starts
// with uninitialised pixels.
QImage Uniforme(int W, int H, QRgb Cor) {
    QImage I(W, H, QImage::Format_RGB32);
    I.fill(Cor);
    return I;
}

// Rounding up ignores a fraction of about 0.0001 but not 0.0002, so float noise in a computed size
// does not add a pixel. Rounding down has no such leeway at 3.999, which gives 3.
TEST(UtilImagemTest, RoundingCountsATinyFractionAsWhole) {
    EXPECT_EQ(nUtilImagem::ArredondarAcima(2.0f), 2);
    EXPECT_EQ(nUtilImagem::ArredondarAcima(2.0001f), 2);
    EXPECT_EQ(nUtilImagem::ArredondarAcima(2.0002f), 3);
    EXPECT_EQ(nUtilImagem::ArredondarAcima(1.5f), 2);
    EXPECT_EQ(nUtilImagem::ArredondarAbaixo(3.999f), 3);
}

// 3 x 3 to 2 x 2 (s = 1.5, f = 4/9): the middle row and column weigh 0.5 in both target pixels.
TEST(UtilImagemTest, ThreeByThreeToTwoByTwoUsesTheBoxWeights) {
    struct Caso {
        int Linha, Coluna;
        int Esperado[4];  // target (0,0), (0,1), (1,0), (1,1)
    };
    // One white pixel on black shows its weight in each target directly. A corner gives 255 * 4/9
    // = 113.3, an edge pixel half of that, 56.7, and the centre a quarter, 28.3. The expected 56
    // shows that the result is truncated, not rounded.
    for (const Caso& C : {Caso{0, 0, {113, 0, 0, 0}}, Caso{0, 1, {56, 56, 0, 0}}, Caso{1, 1, {28, 28, 28, 28}},
                          Caso{2, 2, {0, 0, 0, 113}}, Caso{1, 2, {0, 56, 0, 56}}}) {
        QImage Fonte = Uniforme(3, 3, qRgb(0, 0, 0));
        // setPixel takes x before y, so the column goes first; swapping them would break the two
        // edge cases.
        Fonte.setPixel(C.Coluna, C.Linha, qRgb(255, 255, 255));
        TBitmap Origem;
        Origem.AssignImage(Fonte);
        TBitmap Destino;
        Destino.SetSize(2, 2);
        nUtilImagem::ReduzirBitmap(&Origem, &Destino);
        const QImage R = Destino.ToImage();
        ASSERT_EQ(R.size(), QSize(2, 2));
        for (int I = 0; I < 4; ++I) {
            EXPECT_EQ(qRed(R.pixel(I % 2, I / 2)), C.Esperado[I]) << C.Linha << "," << C.Coluna << " target " << I;
        }
    }
}

// The scale is 1000/300 = 3.33 on both axes, so boxes cut source pixels at fractions. The slack of
// one allows for weights that don't sum exactly, and the corner points catch a box that loses
// weight at the border.
TEST(UtilImagemTest, AUniformColourStaysWithinOne) {
    TBitmap Origem;
    Origem.AssignImage(Uniforme(1000, 600, qRgb(200, 100, 50)));
    TBitmap Destino;
    Destino.SetSize(300, 180);
    nUtilImagem::ReduzirBitmap(&Origem, &Destino);
    const QImage R = Destino.ToImage();
    for (const QPoint P : {QPoint(0, 0), QPoint(150, 90), QPoint(299, 179), QPoint(1, 178)}) {
        const QRgb C = R.pixel(P);
        EXPECT_LE(std::abs(qRed(C) - 200), 1) << P.x() << "," << P.y();
        EXPECT_LE(std::abs(qGreen(C) - 100), 1);
        EXPECT_LE(std::abs(qBlue(C) - 50), 1);
    }
}

TEST(UtilImagemTest, SavingIntoAMissingFolderFailsQuietly) {
    TBitmap B;
    B.AssignImage(Uniforme(4, 4, qRgb(1, 2, 3)));
    QTemporaryDir Dir;
    EXPECT_FALSE(nUtilImagem::SalvarBitmapJPEG(&B, Dir.path() + QStringLiteral("/falta/"), QStringLiteral("a.jpg"), 80));
    // The same bitmap and name succeed in an existing folder, so the failure above comes from the
    // missing folder alone.
    EXPECT_TRUE(nUtilImagem::SalvarBitmapJPEG(&B, Dir.path() + QStringLiteral("/"), QStringLiteral("a.jpg"), 80));
    EXPECT_TRUE(QFile::exists(Dir.path() + QStringLiteral("/a.jpg")));
}

TEST(UtilImagemTest, AJpegIsReducedInPlaceOnItsLongerSideAtQuality80) {
    QTemporaryDir Dir;
    struct Caso {
        int W, H, EsperadoW, EsperadoH;
    };
    // Both orientations scale by 5 and must keep their proportions: the limit of 800 applies to
    // the height when that is the longer side.
    for (const Caso& C : {Caso{4000, 3000, 800, 600}, Caso{3000, 4000, 600, 800}}) {
        const QString Arquivo = Dir.path() + QStringLiteral("/foto%1.jpg").arg(C.W);
        // Saved at 95, so a reading of 80 below can only come from the rewrite.
        ASSERT_TRUE(Uniforme(C.W, C.H, qRgb(30, 160, 90)).save(Arquivo, "JPEG", 95));
        nUtilImagem::ReduzirJPEG(Arquivo, 800);
        QImage R(Arquivo);
        EXPECT_EQ(R.size(), QSize(C.EsperadoW, C.EsperadoH));
        const QRgb Meio = R.pixel(R.width() / 2, R.height() / 2);
        EXPECT_LE(std::abs(qGreen(Meio) - 160), 2);
        // Needs ImageMagick's identify on the PATH; if it cannot start, waitForFinished returns
        // false and the test fails.
        QProcess Identify;
        Identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%Q"), Arquivo});
        ASSERT_TRUE(Identify.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(Identify.readAllStandardOutput()).trimmed().toStdString(), "80");
    }
}

TEST(UtilImagemTest, BadFilesRaiseAndStayUnchanged) {
    QTemporaryDir Dir;
    const QString Vazio = Dir.path() + QStringLiteral("/vazio.jpg");
    const QString Lixo = Dir.path() + QStringLiteral("/lixo.jpg");
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(Vazio).open(QIODevice::WriteOnly);
    {
        QFile F(Lixo);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("\xff\xd8 not really a jpeg");
    }
    for (const QString& A : {Vazio, Lixo, Dir.path() + QStringLiteral("/falta.jpg")}) {
        // The "-" marks a file that cannot be opened, which keeps a missing file distinct from an
        // empty one and also catches a failed call that creates it.
        const QByteArray Antes = [&] {
            QFile F(A);
            return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("-");
        }();
        EXPECT_THROW(nUtilImagem::ReduzirJPEG(A, 800), std::exception) << A.toStdString();
        QFile F(A);
        EXPECT_EQ(F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("-"), Antes);
    }
    // A real JPEG file 40,000 pixels high: refused before it is decoded, the file kept.
    const QString Alto = Dir.path() + QStringLiteral("/alto.jpg");
    {
        QImage I(4, 40000, QImage::Format_RGB32);
        I.fill(qRgb(10, 20, 30));
        ASSERT_TRUE(I.save(Alto, "JPEG"));
    }
    const QByteArray Original = [&] {
        QFile F(Alto);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    try {
        nUtilImagem::ReduzirJPEG(Alto, 800);
        // ADD_FAILURE records the failure without throwing, so reaching it means the call returned
        // normally.
        ADD_FAILURE() << "a 40000-pixel JPEG";
    } catch (const std::exception& E) {
        EXPECT_STREQ(E.what(), "Imagem maior que 32767 pixels.");
    }
    {
        QFile F(Alto);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_EQ(F.readAll(), Original);
    }
    // ReduzirBitmap enforces the same side limit itself, here on the width and without any file
    // involved.
    TBitmap Grande;
    Grande.SetSize(40000, 1);
    TBitmap Destino;
    Destino.SetSize(800, 1);
    try {
        nUtilImagem::ReduzirBitmap(&Grande, &Destino);
        ADD_FAILURE() << "a 40000-pixel side";
    } catch (const std::exception& E) {
        EXPECT_STREQ(E.what(), "Imagem maior que 32767 pixels.");
    }
}

}  // namespace
