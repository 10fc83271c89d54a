// TBitmap's BMP files (layout, round trips, bad files), pixel formats, canvas and copies;
// TJPEGImage; TPicture by extension, signature and component streams.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>

#include "TarnexPaths.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Jpeg.h"

namespace {

QString FixturePath(const char* Name) {
    return QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/bitmaps/") +
           QLatin1String(Name);
}

QString TempPath(const QString& Name) {
    return QDir(QString::fromLocal8Bit(qgetenv("TMPDIR"))).filePath(Name);
}

QByteArray ReadFile(const QString& Path) {
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
    return File.readAll();
}

QByteArray Save(TGraphic& Graphic) {
    TBytesStream Stream;
    Graphic.SaveToStream(Stream);
    return Stream.Bytes();
}

void Load(TGraphic& Graphic, const QByteArray& Bytes) {
    TBytesStream Stream(Bytes);
    Graphic.LoadFromStream(Stream);
}

Cardinal U32At(const QByteArray& Data, int At) {
    return Cardinal(Byte(Data[At])) | (Cardinal(Byte(Data[At + 1])) << 8) |
           (Cardinal(Byte(Data[At + 2])) << 16) | (Cardinal(Byte(Data[At + 3])) << 24);
}
Word U16At(const QByteArray& Data, int At) {
    return static_cast<Word>(Byte(Data[At]) | (Byte(Data[At + 1]) << 8));
}
void Put32At(QByteArray& Data, int At, Cardinal Value) {
    for (int I = 0; I < 4; ++I) {
        Data[At + I] = char((Value >> (8 * I)) & 0xFF);
    }
}

// A small picture in the colours every palette format holds exactly.
void PaintPattern(TBitmap& Bitmap) {
    const TColor Colors[] = {clBlack, clWhite, clRed, clLime, clBlue, clYellow, clGray, clNavy};
    TCanvas* Canvas = Bitmap.Canvas();
    for (int Y = 0; Y < Bitmap.Height(); ++Y) {
        for (int X = 0; X < Bitmap.Width(); ++X) {
            const bool Mono = Bitmap.PixelFormat() == pf1bit;
            Canvas->SetPixels(X, Y, Mono ? ((X + Y) % 2 ? clWhite : clBlack) : Colors[(X * 3 + Y) % 8]);
        }
    }
}

std::string Hex(const QByteArray& Data) {
    return Data.toHex(' ').toStdString();
}

}  // namespace

TEST(BitmapFile, TwentyFourBitLayoutIsThePlatforms) {
    TBitmap Bitmap;
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(2, 2);
    Bitmap.Canvas()->SetPixels(0, 0, clRed);
    Bitmap.Canvas()->SetPixels(1, 0, clLime);
    Bitmap.Canvas()->SetPixels(0, 1, clBlue);
    const QByteArray Expected = QByteArray::fromHex(
        "424d460000000000000036000000"                                                      // file header
        "28000000020000000200000001001800000000001000000000000000000000000000000000000000"  // info header
        "ff0000ffffff0000"    // bottom row first: blue, white, padding
        "0000ff00ff000000");  // top row: red, lime, padding
    EXPECT_EQ(Hex(Save(Bitmap)), Hex(Expected));
}

TEST(BitmapFile, EveryPixelFormatRoundTripsByteForByte) {
    struct Case {
        TPixelFormat Format;
        int Bits;
        int PaletteEntries;
        int Width;
        int Height;
    };
    const Case Cases[] = {
        {pf1bit, 1, 2, 13, 3},  {pf4bit, 4, 16, 5, 4},  {pf8bit, 8, 256, 7, 3}, {pf15bit, 16, 0, 3, 5},
        {pf16bit, 16, 0, 3, 2}, {pf24bit, 24, 0, 5, 3}, {pf32bit, 32, 0, 3, 3}, {pfDevice, 32, 0, 4, 2},
    };
    for (const Case& C : Cases) {
        const std::string Name = rtl::GetEnumName(EnumInfoOf(TPixelFormat{}), C.Format).toStdString();
        TBitmap Bitmap;
        Bitmap.SetPixelFormat(C.Format);
        Bitmap.SetSize(C.Width, C.Height);
        PaintPattern(Bitmap);
        const QByteArray First = Save(Bitmap);
        const int Masks = C.Format == pf16bit ? 12 : 0;
        const int Stride = ((C.Width * C.Bits + 31) / 32) * 4;
        const int OffBits = 14 + 40 + Masks + 4 * C.PaletteEntries;
        ASSERT_EQ(First.size(), OffBits + Stride * C.Height) << Name;
        EXPECT_EQ(U32At(First, 2), Cardinal(First.size())) << Name << ": bfSize";
        EXPECT_EQ(U32At(First, 10), Cardinal(OffBits)) << Name << ": bfOffBits";
        EXPECT_EQ(U32At(First, 14), 40u) << Name;
        EXPECT_EQ(static_cast<Integer>(U32At(First, 22)), C.Height) << Name << ": bottom-up";
        EXPECT_EQ(U16At(First, 28), C.Bits) << Name;
        EXPECT_EQ(U32At(First, 30), C.Format == pf16bit ? 3u : 0u) << Name << ": compression";
        EXPECT_EQ(U32At(First, 34), Cardinal(Stride * C.Height)) << Name << ": biSizeImage";

        TBitmap Reloaded;
        Load(Reloaded, First);
        EXPECT_EQ(Reloaded.Width(), C.Width);
        EXPECT_EQ(Reloaded.Height(), C.Height);
        EXPECT_EQ(Reloaded.PixelFormat(), C.Format == pfDevice ? pf32bit : C.Format) << Name;
        // Colours drawn on a 15 or 16-bit bitmap keep eight bits until it is saved.
        const int Tolerance = C.Bits == 16 ? 8 : 0;
        for (int Y = 0; Y < C.Height; ++Y) {
            for (int X = 0; X < C.Width; ++X) {
                const TColor Got = Reloaded.Canvas()->Pixels(X, Y);
                const TColor Drawn = Bitmap.Canvas()->Pixels(X, Y);
                ASSERT_NEAR(rtl::GetRValue(Got), rtl::GetRValue(Drawn), Tolerance)
                    << Name << " at " << X << "," << Y;
                ASSERT_NEAR(rtl::GetGValue(Got), rtl::GetGValue(Drawn), Tolerance)
                    << Name << " at " << X << "," << Y;
                ASSERT_NEAR(rtl::GetBValue(Got), rtl::GetBValue(Drawn), Tolerance)
                    << Name << " at " << X << "," << Y;
            }
        }
        const QByteArray Second = Save(Reloaded);
        EXPECT_EQ(Second, First) << Name;
        TBitmap Again;
        Load(Again, Second);
        EXPECT_EQ(Save(Again), First) << Name;
    }
}

TEST(BitmapFile, FilesOfOtherWritersLoad) {
    TBitmap Indexed;
    Indexed.LoadFromFile(FixturePath("indexed4-12colors.bmp"));
    EXPECT_EQ(Indexed.PixelFormat(), pf4bit);
    EXPECT_EQ(Indexed.ColorTable().size(), 12);
    EXPECT_EQ(Indexed.Canvas()->Pixels(1, 0), clMaroon);
    EXPECT_EQ(Indexed.Canvas()->Pixels(4, 1), clRed);
    EXPECT_EQ(Indexed.Canvas()->Pixels(1, 2), clWhite);
    EXPECT_EQ(Save(Indexed), ReadFile(FixturePath("indexed4-12colors.bmp")))
        << "palette size and resolution are kept";

    TBitmap Fields;
    Fields.LoadFromFile(FixturePath("bitfields565-v5-topdown.bmp"));
    EXPECT_EQ(Fields.PixelFormat(), pf16bit);
    ASSERT_EQ(Fields.Width(), 3);
    ASSERT_EQ(Fields.Height(), 2);
    const TColor Top[] = {clRed, clLime, clBlue};
    for (int X = 0; X < 3; ++X) {
        EXPECT_EQ(Fields.Canvas()->Pixels(X, 0), Top[X]) << "top-down rows, column " << X;
    }
    EXPECT_EQ(Fields.Canvas()->Pixels(2, 1), rtl::RGB(132, 130, 132));
    const QByteArray Resaved = Save(Fields);
    EXPECT_EQ(U32At(Resaved, 14), 40u);
    TBitmap Back;
    Load(Back, Resaved);
    EXPECT_EQ(Save(Back), Resaved);

    TBitmap Mono;
    Mono.LoadFromFile(FixturePath("mono-red-blue.bmp"));
    EXPECT_EQ(Mono.PixelFormat(), pf1bit);
    EXPECT_TRUE(Mono.Monochrome());
    EXPECT_EQ(Mono.Canvas()->Pixels(0, 0), clBlue);
    EXPECT_EQ(Mono.Canvas()->Pixels(1, 0), clRed);
    EXPECT_EQ(Mono.Canvas()->Pixels(9, 1), clBlue);
    EXPECT_EQ(Save(Mono), ReadFile(FixturePath("mono-red-blue.bmp")));
}

TEST(BitmapFile, BadFilesRaiseAndLeaveTheBitmapAlone) {
    TBitmap Source;
    Source.SetPixelFormat(pf8bit);
    Source.SetSize(4, 3);
    PaintPattern(Source);
    const QByteArray Good = Save(Source);
    struct Case {
        const char* Name;
        std::function<void(QByteArray&)> Spoil;
    };
    const Case Cases[] = {
        {"signature", [](QByteArray& D) { D[0] = 'X'; }},
        {"core header", [](QByteArray& D) { Put32At(D, 14, 12); }},
        {"header past the end", [](QByteArray& D) { Put32At(D, 14, 0x7FFFFFFF); }},
        {"zero width", [](QByteArray& D) { Put32At(D, 18, 0); }},
        {"negative width", [](QByteArray& D) { Put32At(D, 18, Cardinal(-4)); }},
        {"zero height", [](QByteArray& D) { Put32At(D, 22, 0); }},
        {"absurd size",
         [](QByteArray& D) {
             Put32At(D, 18, 100000);
             Put32At(D, 22, 100000);
         }},
        {"absurd top-down size",
         [](QByteArray& D) {
             Put32At(D, 18, 65536);
             Put32At(D, 22, Cardinal(-65536));
         }},
        {"planes", [](QByteArray& D) { D[26] = 2; }},
        {"bit count", [](QByteArray& D) { D[28] = 7; }},
        {"run-length compression", [](QByteArray& D) { Put32At(D, 30, 1); }},
        {"bit fields on 8 bits", [](QByteArray& D) { Put32At(D, 30, 3); }},
        {"palette too large", [](QByteArray& D) { Put32At(D, 46, 257); }},
        {"pixels past the end", [](QByteArray& D) { Put32At(D, 10, Cardinal(D.size())); }},
        {"pixels inside the palette", [](QByteArray& D) { Put32At(D, 10, 60); }},
        {"truncated", [](QByteArray& D) { D.chop(1); }},
        {"header only", [](QByteArray& D) { D.truncate(54); }},
        {"tiny", [](QByteArray& D) { D.truncate(3); }},
    };
    for (const Case& C : Cases) {
        QByteArray Bad = Good;
        C.Spoil(Bad);
        TBitmap Bitmap;
        Bitmap.SetSize(2, 2);
        Bitmap.Canvas()->SetPixels(0, 0, clRed);
        try {
            Load(Bitmap, Bad);
            ADD_FAILURE() << C.Name << ": loaded";
        } catch (const EInvalidGraphic& E) {
            EXPECT_EQ(E.Message(), QStringLiteral("Imagem bitmap inválida")) << C.Name;
        }
        EXPECT_EQ(Bitmap.Width(), 2) << C.Name;
        EXPECT_EQ(Bitmap.Canvas()->Pixels(0, 0), clRed) << C.Name;
    }
}

TEST(BitmapFile, FuzzedFilesLoadOrRaiseNeverCrash) {
    std::vector<QByteArray> Seeds;
    for (const TPixelFormat Format : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit}) {
        TBitmap Bitmap;
        Bitmap.SetPixelFormat(Format);
        Bitmap.SetSize(5, 3);
        PaintPattern(Bitmap);
        Seeds.push_back(Save(Bitmap));
    }
    Seeds.push_back(ReadFile(FixturePath("bitfields565-v5-topdown.bmp")));
    QRandomGenerator Random(20240605);
    int Loaded = 0;
    int Refused = 0;
    auto Try = [&](const QByteArray& Data) {
        TBitmap Bitmap;
        try {
            Load(Bitmap, Data);
            ++Loaded;
            TBitmap Copy;
            Load(Copy, Save(Bitmap));
            EXPECT_EQ(Copy.Width(), Bitmap.Width());
        } catch (const EInvalidGraphic&) {
            ++Refused;
        }
    };
    for (const QByteArray& Seed : Seeds) {
        for (qsizetype Length = 0; Length < Seed.size(); ++Length) {
            Try(Seed.left(Length));
        }
        for (int Round = 0; Round < 400; ++Round) {
            QByteArray Data = Seed;
            const int Changes = 1 + Random.bounded(4);
            for (int I = 0; I < Changes; ++I) {
                const int At = Random.bounded(std::min<int>(Data.size(), 80));
                Data[At] = char(Random.bounded(256));
            }
            Try(Data);
        }
    }
    EXPECT_GT(Loaded, 0);
    EXPECT_GT(Refused, 0);
}

TEST(BitmapFile, EmptyBitmapsSaveNothingAndEmptyStreamsLoadEmpty) {
    TBitmap Bitmap;
    EXPECT_TRUE(Bitmap.Empty());
    EXPECT_TRUE(Save(Bitmap).isEmpty());
    Bitmap.SetSize(3, 3);
    Load(Bitmap, QByteArray());
    EXPECT_TRUE(Bitmap.Empty());
    const QString Path = TempPath(QStringLiteral("vazio.bmp"));
    Bitmap.SetSize(1, 1);
    Bitmap.SaveToFile(Path);
    TBitmap FromFile;
    FromFile.LoadFromFile(Path);
    EXPECT_EQ(FromFile.Width(), 1);
    EXPECT_THROW(FromFile.LoadFromFile(TempPath(QStringLiteral("nao-existe.bmp"))), EFOpenError);
}

TEST(Bitmap, SizeAndPixelFormat) {
    TBitmap Bitmap;
    EXPECT_EQ(Bitmap.PixelFormat(), pfDevice);
    Bitmap.SetSize(3, 2);
    EXPECT_EQ(Bitmap.Canvas()->Pixels(2, 1), clWhite) << "new pixels are white";
    Bitmap.Canvas()->SetPixels(0, 0, clRed);
    Bitmap.SetWidth(5);
    EXPECT_EQ(Bitmap.Canvas()->Pixels(0, 0), clRed) << "resizing keeps the top left";
    EXPECT_EQ(Bitmap.Canvas()->Pixels(4, 1), clWhite);
    Bitmap.SetHeight(-1);
    EXPECT_TRUE(Bitmap.Empty()) << "negative sizes count as zero";
    EXPECT_THROW(Bitmap.SetSize(100000, 100000), EInvalidGraphic);
    EXPECT_TRUE(Bitmap.Empty());

    struct Case {
        TPixelFormat Format;
        TColor In;
        TColor Out;
    };
    const Case Cases[] = {
        {pf1bit, rtl::RGB(200, 200, 200), clWhite},
        {pf1bit, rtl::RGB(50, 60, 40), clBlack},
        {pf4bit, rtl::RGB(250, 10, 10), clRed},
        {pf4bit, rtl::RGB(190, 190, 195), clSilver},
        {pf8bit, rtl::RGB(51, 102, 153), rtl::RGB(51, 102, 153)},
        {pf15bit, rtl::RGB(13, 200, 255), rtl::RGB(8, 206, 255)},
        {pf16bit, rtl::RGB(13, 201, 255), rtl::RGB(8, 202, 255)},
        {pf24bit, rtl::RGB(13, 201, 255), rtl::RGB(13, 201, 255)},
    };
    for (const Case& C : Cases) {
        TBitmap B;
        B.SetSize(1, 1);
        B.Canvas()->SetPixels(0, 0, C.In);
        B.SetPixelFormat(C.Format);
        EXPECT_EQ(rtl::ColorToString(B.Canvas()->Pixels(0, 0)), rtl::ColorToString(C.Out))
            << rtl::GetEnumName(EnumInfoOf(TPixelFormat{}), C.Format).toStdString();
    }
}

TEST(Bitmap, PalettesKeepIndexesAndMapDrawingToTheNearestColour) {
    TBitmap Bitmap;
    Bitmap.LoadFromFile(FixturePath("indexed4-12colors.bmp"));
    QList<QRgb> Colors = Bitmap.ColorTable();
    Colors[1] = qRgb(1, 2, 3);
    Bitmap.SetColorTable(Colors);
    EXPECT_EQ(Bitmap.Canvas()->Pixels(1, 0), rtl::RGB(1, 2, 3)) << "the pixel keeps its index";
    Bitmap.Canvas()->Brush()->SetColor(rtl::RGB(250, 5, 5));
    Bitmap.Canvas()->FillRect(TRect(0, 0, 2, 1));
    TBitmap Reloaded;
    Load(Reloaded, Save(Bitmap));
    EXPECT_EQ(Reloaded.Canvas()->Pixels(0, 0), clRed) << "drawn colours become palette colours";
    EXPECT_EQ(Reloaded.Canvas()->Pixels(2, 0), clGreen);
    EXPECT_EQ(Reloaded.ColorTable().size(), 12);
}

TEST(Bitmap, CanvasDrawingFiresOnChange) {
    TBitmap Bitmap;
    Bitmap.SetSize(4, 4);
    int Changes = 0;
    Bitmap.OnChange = [&](TObject*) { ++Changes; };
    Bitmap.SetModified(false);
    Bitmap.Canvas()->Rectangle(0, 0, 4, 4);
    Bitmap.Canvas()->MoveTo(0, 0);
    EXPECT_EQ(Changes, 1);
    EXPECT_TRUE(Bitmap.Modified());
    EXPECT_EQ(Bitmap.Canvas()->Pixels(0, 0), clBlack);
}

TEST(Bitmap, AssignCopiesAndTransparentColour) {
    TBitmap Source;
    Source.SetPixelFormat(pf8bit);
    Source.SetSize(3, 2);
    PaintPattern(Source);
    Source.SetTransparent(true);
    TBitmap Copy;
    Copy.Assign(&Source);
    EXPECT_EQ(Save(Copy), Save(Source));
    EXPECT_TRUE(Copy.Transparent());
    Copy.Canvas()->SetPixels(0, 0, clFuchsia);
    EXPECT_NE(Source.Canvas()->Pixels(0, 0), clFuchsia) << "the copy is independent";
    EXPECT_EQ(Copy.TransparentMode(), tmAuto);
    EXPECT_EQ(Copy.TransparentColor(), Copy.Canvas()->Pixels(0, 1) | 0x02000000) << "bottom-left pixel";
    Copy.SetTransparentColor(clLime);
    EXPECT_EQ(Copy.TransparentMode(), tmFixed);
    EXPECT_EQ(Copy.TransparentColor(), clLime | 0x02000000);
    Copy.SetTransparentMode(tmAuto);
    EXPECT_EQ(Copy.TransparentColor(), Copy.Canvas()->Pixels(0, 1) | 0x02000000);
    Copy.Assign(nullptr);
    EXPECT_TRUE(Copy.Empty());
    TPen Pen;
    EXPECT_THROW(Copy.Assign(&Pen), EConvertError);
}

TEST(Jpeg, KeepsItsBytesAndConvertsToAndFromBitmaps) {
    TBitmap Bitmap;
    Bitmap.SetSize(16, 8);
    Bitmap.Canvas()->Brush()->SetColor(clRed);
    Bitmap.Canvas()->FillRect(TRect(0, 0, 8, 8));
    TJPEGImage Jpeg;
    Jpeg.Assign(&Bitmap);
    EXPECT_EQ(Jpeg.Width(), 16);
    EXPECT_EQ(Jpeg.CompressionQuality(), 90);
    const QByteArray Bytes = Save(Jpeg);
    ASSERT_GT(Bytes.size(), 2);
    EXPECT_EQ(Byte(Bytes[0]), 0xFF);
    EXPECT_EQ(Byte(Bytes[1]), 0xD8);
    TJPEGImage Reloaded;
    Load(Reloaded, Bytes);
    EXPECT_EQ(Save(Reloaded), Bytes) << "the bytes read are saved back unchanged";
    TBitmap Back;
    Back.Assign(&Reloaded);
    EXPECT_EQ(Back.PixelFormat(), pf24bit);
    EXPECT_EQ(Back.Width(), 16);
    const TColor Left = Back.Canvas()->Pixels(2, 4);
    EXPECT_GT(rtl::GetRValue(Left), 200);
    EXPECT_LT(rtl::GetGValue(Left), 60);
    EXPECT_GT(rtl::GetGValue(Back.Canvas()->Pixels(13, 4)), 200);
    EXPECT_THROW(Jpeg.SetWidth(3), EInvalidGraphicOperation);

    QByteArray Bad = Bytes.left(Bytes.size() / 3);
    Bad[Bad.size() - 1] = 0;
    for (const QByteArray& Data : {QByteArray("\xFF\xD8garbage", 9), QByteArray("BM"), Bad.left(4)}) {
        TJPEGImage Image;
        Image.Assign(&Reloaded);
        EXPECT_THROW(Load(Image, Data), EInvalidGraphic);
        EXPECT_EQ(Image.Width(), 16) << "a failed load keeps the image";
    }
}

TEST(Picture, LoadsByExtensionAndSignature) {
    TBitmap Bitmap;
    Bitmap.SetPixelFormat(pf24bit);
    Bitmap.SetSize(3, 2);
    PaintPattern(Bitmap);
    const QString BmpPath = TempPath(QStringLiteral("figura.bmp"));
    Bitmap.SaveToFile(BmpPath);
    TJPEGImage Jpeg;
    Jpeg.Assign(&Bitmap);
    const QString JpegPath = TempPath(QStringLiteral("FOTO.JPG"));
    Jpeg.SaveToFile(JpegPath);

    TPicture Picture;
    int Changes = 0;
    Picture.OnChange = [&](TObject*) { ++Changes; };
    Picture.LoadFromFile(BmpPath);
    ASSERT_NE(dynamic_cast<TBitmap*>(Picture.Graphic()), nullptr);
    EXPECT_EQ(Picture.Width(), 3);
    Picture.LoadFromFile(JpegPath);
    ASSERT_NE(dynamic_cast<TJPEGImage*>(Picture.Graphic()), nullptr) << "extensions ignore case";
    EXPECT_EQ(Changes, 2);
    try {
        Picture.LoadFromFile(TempPath(QStringLiteral("desenho.xyz")));
        ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("Extensão de arquivo de imagem desconhecida (.xyz)"));
    }
    QFile Broken(TempPath(QStringLiteral("quebrada.bmp")));
    ASSERT_TRUE(Broken.open(QIODevice::WriteOnly));
    Broken.write("BM nada");
    Broken.close();
    EXPECT_THROW(Picture.LoadFromFile(Broken.fileName()), EInvalidGraphic);
    EXPECT_NE(dynamic_cast<TJPEGImage*>(Picture.Graphic()), nullptr) << "a failed load keeps the picture";

    TBytesStream Stream(ReadFile(BmpPath));
    Picture.LoadFromStream(Stream);
    EXPECT_NE(dynamic_cast<TBitmap*>(Picture.Graphic()), nullptr);
    TBytesStream Unknown(QByteArray("GIF89a"));
    EXPECT_THROW(Picture.LoadFromStream(Unknown), EInvalidGraphic);

    EXPECT_EQ(TPicture::GraphicFilter(TBitmap::StaticClass()), QStringLiteral("Bitmaps (*.bmp)|*.bmp"));
    EXPECT_TRUE(
        TPicture::GraphicFilter().startsWith(QStringLiteral("Todos (*.bmp;*.jpg;*.jpeg;*.jpe;*.jfif)|")));
}

TEST(Picture, GraphicsAreCopiesAndBitmapReplacesOtherKinds) {
    TBitmap Bitmap;
    Bitmap.SetSize(2, 2);
    TPicture Picture;
    Picture.SetGraphic(&Bitmap);
    ASSERT_NE(Picture.Graphic(), nullptr);
    EXPECT_NE(Picture.Graphic(), &Bitmap);
    Bitmap.SetWidth(7);
    EXPECT_EQ(Picture.Width(), 2);
    int Changes = 0;
    Picture.OnChange = [&](TObject*) { ++Changes; };
    Picture.Bitmap()->Canvas()->Rectangle(0, 0, 2, 2);
    EXPECT_EQ(Changes, 1) << "drawing on the picture's bitmap changes the picture";

    TJPEGImage Jpeg;
    Jpeg.Assign(&Bitmap);
    Picture.SetGraphic(&Jpeg);
    TBitmap* Replaced = Picture.Bitmap();
    EXPECT_TRUE(Replaced->Empty()) << "another kind of graphic gives way to an empty bitmap";
    TPicture Other;
    Other.Assign(&Picture);
    EXPECT_NE(dynamic_cast<TBitmap*>(Other.Graphic()), nullptr);
    Other.Assign(nullptr);
    EXPECT_EQ(Other.Graphic(), nullptr);
    EXPECT_THROW(Other.SaveToFile(TempPath(QStringLiteral("x.bmp"))), EInvalidGraphic);
}

namespace {
class TTestImage : public TComponent {
    TARNEX_CLASS(TTestImage, TComponent)
public:
    explicit TTestImage(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TPicture* Picture() const { return FPicture.get(); }

private:
    std::unique_ptr<TPicture> FPicture = std::make_unique<TPicture>();
};
TARNEX_IMPLEMENT_CLASS(TTestImage) {
    P.Object("Picture", &TTestImage::Picture);
}
}  // namespace

TEST(Picture, StreamsItsGraphicAsData) {
    RegisterClass(TTestImage::StaticClass());
    for (const bool UseJpeg : {false, true}) {
        TTestImage Source;
        Source.SetName(QStringLiteral("Imagem1"));
        TBitmap Bitmap;
        Bitmap.SetPixelFormat(pf8bit);
        Bitmap.SetSize(5, 4);
        PaintPattern(Bitmap);
        if (UseJpeg) {
            TJPEGImage Jpeg;
            Jpeg.Assign(&Bitmap);
            Source.Picture()->SetGraphic(&Jpeg);
        } else {
            Source.Picture()->SetGraphic(&Bitmap);
        }
        TBytesStream Stream;
        rtl::WriteComponent(Stream, &Source);
        const QByteArray ClassName = UseJpeg ? "TJPEGImage" : "TBitmap";
        EXPECT_TRUE(Stream.Bytes().contains("Picture.Data")) << ClassName.toStdString();
        EXPECT_TRUE(Stream.Bytes().contains(char(ClassName.size()) + ClassName)) << ClassName.toStdString();

        TTestImage Target;
        Stream.SetPosition(0);
        rtl::ReadComponent(Stream, &Target);
        ASSERT_NE(Target.Picture()->Graphic(), nullptr) << ClassName.toStdString();
        EXPECT_EQ(QByteArray(Target.Picture()->Graphic()->ClassName()), ClassName);
        EXPECT_EQ(Save(*Target.Picture()->Graphic()), Save(*Source.Picture()->Graphic()));
    }
    TTestImage Empty;
    TBytesStream Stream;
    rtl::WriteComponent(Stream, &Empty);
    EXPECT_FALSE(Stream.Bytes().contains("Picture.Data")) << "an empty picture writes no data";
    UnRegisterClass(TTestImage::StaticClass());
}

namespace {
// Writes a few bytes, then fails, as a graphic whose encoder breaks halfway.
class TGraficoQuebrado : public TBitmap {
public:
    void SaveToStream(TStream& Stream) override {
        Stream.WriteBuffer("BM..", 4);
        throw EInvalidGraphic(QStringLiteral("falhou"));
    }
};
}  // namespace

TEST(BitmapFile, AGraphicThatFailsToSaveLeavesTheOldFileAlone) {
    const QString Path = TempPath(QStringLiteral("antigo.bmp"));
    TBitmap Antigo;
    Antigo.SetSize(2, 2);
    Antigo.SaveToFile(Path);
    const qint64 Tamanho = QFileInfo(Path).size();
    ASSERT_GT(Tamanho, 0);

    TGraficoQuebrado Quebrado;
    EXPECT_THROW(Quebrado.SaveToFile(Path), EInvalidGraphic);
    EXPECT_EQ(QFileInfo(Path).size(), Tamanho);
    EXPECT_THROW(Quebrado.SaveToFile(TempPath(QStringLiteral("novo.bmp"))), EInvalidGraphic);
    EXPECT_FALSE(QFileInfo::exists(TempPath(QStringLiteral("novo.bmp"))));
}
