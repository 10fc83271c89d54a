// The PDF document and canvas: files checked with qpdf, pdfinfo and pdftotext, page
// contents read from uncompressed streams.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/pdf/PdfDoc.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Jpeg.h"
#include "tests/support/TestUtil.h"

namespace {

// Code stays -1 when there is no normal exit, a value distinct from the 0 that the helpers below
// take as success. A tool that is not installed therefore shows up as a failed expectation instead
// of passing as an empty answer.
struct TRun {
    int Code = -1;
    QString Out;
};

// Program run with Arguments: its exit code and its standard output and error together.
TRun RunTool(const QString& Program, const QStringList& Arguments) {
    QProcess P;
    // qpdf and pdfinfo put warnings on standard error. Merging the channels puts them into Out,
    // where QpdfProblems searches for them and where failure messages can print them.
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(Program, Arguments);
    // waitForFinished returns false both when the program could not start and when 60 seconds
    // pass. A crash is caught by the exitStatus test. All three cases end in the same marker text,
    // which names the program.
    if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit) {
        return {-1, QStringLiteral("<%1 did not finish>").arg(Program)};
    }
    return {P.exitCode(), QString::fromUtf8(P.readAll())};
}

// Serializes into memory and leaves the document open, so a test may call this, go on drawing and
// call it again. Several tests compare two results byte for byte and so rely on saving being
// repeatable.
QByteArray Bytes(TPdfDoc& Doc) {
    TBytesStream S;
    Doc.SaveToStream(S);
    return S.Bytes();
}

// The document saved as a file under TMPDIR.
QString Save(TPdfDoc& Doc, const QString& Name) {
    const QString Path = testutil::TempPath(Name);
    QFile File(Path);
    // Tests call Save repeatedly with one name inside a loop. Truncate drops the earlier content,
    // so a shorter document cannot keep the tail of a longer one. The QFile destructor closes and
    // flushes the file on return, before an external tool opens the path.
    EXPECT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
    File.write(Bytes(Doc));
    return Path;
}

// qpdf --check passes without warnings; the failure text otherwise.
QString QpdfProblems(const QString& Path) {
    const TRun R = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Path});
    // An empty string means success, so callers compare with QString() and a failing expectation
    // prints qpdf's own report. The search for WARNING stands beside the exit code test so that a
    // report with warnings counts as a problem too.
    return R.Code == 0 && !R.Out.contains(QLatin1String("WARNING")) ? QString() : R.Out;
}

// pdfinfo's value of Field ("Pages", "Page size").
QString Info(const QString& Path, const QString& Field) {
    const TRun R = RunTool(QStringLiteral("pdfinfo"), {Path});
    // MultilineOption lets ^ and $ match at the line breaks of pdfinfo's report instead of just at
    // its two ends. The colon after the escaped field name keeps "Pages" from matching a longer
    // field name.
    const QRegularExpression Re(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(Field)),
                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch M = Re.match(R.Out);
    // Without a match the whole report comes back, so the caller's comparison fails and shows what
    // pdfinfo really said.
    return M.hasMatch() ? M.captured(1).trimmed() : R.Out;
}

QString PlainText(const QString& Path) {
    // The "-" sends the text to standard output. pdftotext ends a page with a form feed, which
    // trimmed() removes as white space; form feeds between pages stay, so tests with several pages
    // look at the start and end of the result.
    return RunTool(QStringLiteral("pdftotext"), {Path, QStringLiteral("-")}).Out.trimmed();
}

// The file rewritten by qpdf with every stream uncompressed and no object streams.
QString Qdf(const QString& Path) {
    // The rewritten copy lies next to the original, which stays as it was for further checks.
    // Latin-1 maps one byte to one character, so binary stream data survives the conversion and
    // patterns can be matched against the file.
    const QString Out = Path + QStringLiteral(".qdf");
    const TRun R = RunTool(QStringLiteral("qpdf"),
                           {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), Path, Out});
    EXPECT_EQ(R.Code, 0) << R.Out.toStdString();
    return QString::fromLatin1(testutil::ReadAll(Out));
}

// A new uncompressed document with one letter page and Helvetica 10.
struct TPage {
    TPdfDoc Doc;
    TPdfCanvas* Canvas = nullptr;
    explicit TPage(TPdfCompressionMethod Method = TPdfCompressionMethod::cmNone) {
        // The method has to be set before NewDoc, because a document keeps the compression it was
        // started with. The canvas exists once the first page does, hence AddPage before Canvas().
        // Doc owns the canvas, and tests go on using this same pointer after further AddPage
        // calls.
        Doc.SetCompressionMethod(Method);
        Doc.NewDoc();
        Doc.AddPage();
        Canvas = Doc.Canvas();
        Canvas->SetFont(QStringLiteral("Helvetica"), 10);
    }
    // The page's content stream (the whole file, uncompressed).
    QString Content() { return QString::fromLatin1(Bytes(Doc)); }
};

// Counts matches that do not overlap. A pattern that consumes the newline on both sides misses a
// neighbour sharing one: "\nS\nS\n" counts as 1 for "\nS\n". Keep that in mind when operators may
// follow each other directly.
int CountOf(const QString& Text, const QRegularExpression& Re) {
    int N = 0;
    for (auto It = Re.globalMatch(Text); It.hasNext(); It.next()) {
        ++N;
    }
    return N;
}

std::string Str(const QString& S) {
    return S.toStdString();
}

void MakeSmall(TBitmap& B) {
    B.SetSize(5, 3);
}

}  // namespace

// --- Documents and pages ------------------------------------------------------------------------------

TEST(PdfDocFile, PagesHaveTheDefaultSizeClampedAndTheFileChecksClean) {
    struct Case {
        const char* Name;
        TPdfCompressionMethod Method;
        Integer Width, Height, Pages;
        const char* PageSize;
    };
    const Case Cases[] = {
        {"letter", TPdfCompressionMethod::cmNone, 612, 792, 1, "612 x 792 pts (letter)"},
        {"a4 compressed", TPdfCompressionMethod::cmFlateDecode, 595, 842, 3, "595 x 842 pts (A4)"},
        {"huge and tiny clamped", TPdfCompressionMethod::cmFlateDecode, 1000000, -5, 2, "14400 x 3 pts"},
    };
    for (const Case& C : Cases) {
        TPdfDoc Doc;
        Doc.SetCompressionMethod(C.Method);
        Doc.NewDoc();
        // The default size is set between NewDoc and AddPage, so the pages added below take it. In
        // the last case the width 1000000 comes out as 14400 and the height -5 as 3.
        Doc.SetDefaultPageWidth(C.Width);
        Doc.SetDefaultPageHeight(C.Height);
        for (Integer I = 0; I < C.Pages; ++I) {
            Doc.AddPage();
            Doc.Canvas()->SetFont(QStringLiteral("Arial"), 12);
            // The rectangle is given as left, top, right, bottom with y growing upwards, so top
            // 700 is above bottom 680. On the 3 point high page the text lies wholly outside the
            // page, and qpdf must still find nothing to report.
            Doc.Canvas()->TextRect({72, 700, 300, 680}, QStringLiteral("Página %1").arg(I + 1),
                                   TPdfAlignment::paLeftJustify, false);
        }
        EXPECT_EQ(Doc.PageCount(), C.Pages) << C.Name;
        const QString Path = Save(Doc, QStringLiteral("pages.pdf"));
        EXPECT_EQ(QpdfProblems(Path), QString()) << C.Name;
        EXPECT_EQ(Info(Path, QStringLiteral("Pages")), QString::number(C.Pages)) << C.Name;
        EXPECT_EQ(Info(Path, QStringLiteral("Page size")), QLatin1String(C.PageSize)) << C.Name;
    }
}

TEST(PdfDocFile, DocumentLifecycle) {
    TPdfDoc Doc;
    EXPECT_FALSE(Doc.HasDoc());
    EXPECT_EQ(Doc.CompressionMethod(), TPdfCompressionMethod::cmNone);
    EXPECT_EQ(Doc.DefaultPageWidth(), 612);
    EXPECT_EQ(Doc.DefaultPageHeight(), 792);
    // Before NewDoc there is nothing to add to or to save, and both calls must raise instead of
    // producing an empty file.
    EXPECT_THROW(Doc.AddPage(), EPdfError);
    TBytesStream S;
    EXPECT_THROW(Doc.SaveToStream(S), EPdfError);

    Doc.NewDoc();
    EXPECT_TRUE(Doc.HasDoc());
    EXPECT_EQ(Doc.Canvas(), nullptr);
    // A started document without pages has no canvas yet but can be saved. Its page tree is valid
    // with a count of 0.
    const QString Empty = Save(Doc, QStringLiteral("empty.pdf"));
    EXPECT_EQ(QpdfProblems(Empty), QString());
    EXPECT_EQ(Str(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Empty}).Out.trimmed()),
              "0");

    Doc.AddPage();
    Doc.AddPage();
    EXPECT_NE(Doc.Canvas(), nullptr);
    EXPECT_EQ(Doc.PageCount(), 2);
    // Saving twice gives the same file; NewDoc starts over.
    EXPECT_EQ(Bytes(Doc), Bytes(Doc));
    // The pointer is used again after NewDoc, so the canvas object has to outlive the document it
    // drew on. Without a current page SetFont is tolerated, while TextRect raises because there is
    // nowhere to put the text.
    TPdfCanvas* Stale = Doc.Canvas();
    Doc.NewDoc();
    EXPECT_EQ(Doc.PageCount(), 0);
    EXPECT_EQ(Doc.Canvas(), nullptr);
    Stale->SetFont(QStringLiteral("Arial"), 10);
    EXPECT_THROW(Stale->TextRect({0, 100, 100, 0}, QStringLiteral("x"), TPdfAlignment::paLeftJustify, false),
                 EPdfError);
    Doc.AddPage();
    const QString One = Save(Doc, QStringLiteral("again.pdf"));
    EXPECT_EQ(QpdfProblems(One), QString());
    EXPECT_EQ(Info(One, QStringLiteral("Pages")), QStringLiteral("1"));
}

TEST(PdfDocFile, PageTreeSplitsIntoNodesAndKeepsThePageOrder) {
    // One node holds 256 pages; 65,537 pages need three levels (qpdf --check would take seconds
    // there: the page count by walking the tree, the root's count and the marked pages' texts
    // tell the tree is right).
    for (const Integer Pages : {1, 256, 257, 65537}) {
        TPdfDoc Doc;
        Doc.SetCompressionMethod(TPdfCompressionMethod::cmFlateDecode);
        Doc.NewDoc();
        Doc.SetDefaultPageWidth(72);
        Doc.SetDefaultPageHeight(72);
        // The marks sit on both sides of the first node boundary and on the last page. The page
        // counts do the same for the tree: 256 fills one node, 257 opens a second, and 65537 is
        // one more than the 256 * 256 = 65536 pages two levels can hold. For 1, 256 and 257 pages
        // the list holds a duplicate, which just repeats a check.
        std::vector<Integer> Marked = {1, 256, 257, Pages};
        Marked.erase(std::remove_if(Marked.begin(), Marked.end(), [&](Integer M) { return M > Pages; }),
                     Marked.end());
        for (Integer I = 1; I <= Pages; ++I) {
            Doc.AddPage();
            // Pages without a mark stay blank. A page put in the wrong place would therefore read
            // back as empty text or as another number.
            if (std::find(Marked.begin(), Marked.end(), I) != Marked.end()) {
                Doc.Canvas()->SetFont(QStringLiteral("Courier"), 8);
                Doc.Canvas()->TextRect({4, 60, 70, 4}, QStringLiteral("p%1").arg(I),
                                       TPdfAlignment::paLeftJustify, false);
            }
        }
        const QString Path = Save(Doc, QStringLiteral("tree.pdf"));
        if (Pages < 1000) {
            EXPECT_EQ(QpdfProblems(Path), QString()) << Pages;
        }
        EXPECT_EQ(Str(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Path}).Out.trimmed()),
                  std::to_string(Pages));
        EXPECT_EQ(Info(Path, QStringLiteral("Pages")), QString::number(Pages));
        for (const Integer M : Marked) {
            // With 65537 pages the marks 1 and 256 are skipped, which leaves 257 and 65537: the
            // first page of the second node and the page that needs the third level. The smaller
            // documents check their full lists.
            if (Pages > 1000 && M < 257) {
                continue;
            }
            const QString N = QString::number(M);
            // The options -f and -l with the same number limit pdftotext to one page. It finds
            // that page through the tree, so the expected "p257" on page 257 shows that the order
            // was kept.
            const TRun R =
                RunTool(QStringLiteral("pdftotext"),
                        {QStringLiteral("-f"), N, QStringLiteral("-l"), N, Path, QStringLiteral("-")});
            EXPECT_EQ(R.Out.trimmed(), QStringLiteral("p") + N) << Pages;
        }
    }
}

TEST(PdfDocFile, TheTemporaryFileHasNoNameAndItsFolderMustExist) {
    const QByteArray Folder = qgetenv("TMPDIR");
    // Lists from the saved Folder value and not from the environment, so the lambda keeps looking
    // in the real folder whatever TMPDIR holds at the time.
    const auto TempEntries = [&] {
        return QDir(QString::fromLocal8Bit(Folder)).entryList({QStringLiteral("tarnex-pdf-*")}, QDir::Files);
    };
    {
        TPdfDoc Doc;
        Doc.NewDoc();
        Doc.AddPage();
        // The document is open and has a page here, yet its temporary file must not appear in the
        // folder. The save that follows shows that the data can still be read back through the
        // open file.
        EXPECT_EQ(TempEntries(), QStringList());
        TBytesStream S;
        Doc.SaveToStream(S);
        EXPECT_TRUE(S.Bytes().startsWith("%PDF-1.4\n"));
    }
    // The environment belongs to the whole process, so the old value must be put back before the
    // next NewDoc and before other tests run. NewDoc has to fail here because the subfolder does
    // not exist.
    qputenv("TMPDIR", Folder + "/nao-existe");
    TPdfDoc Doc;
    try {
        Doc.NewDoc();
        ADD_FAILURE() << "no error";
    } catch (const EPdfError& E) {
        EXPECT_TRUE(testutil::MessageOf(E).startsWith(
            QStringLiteral("Erro ao gerar o PDF: falha ao criar o arquivo temporário do documento em \"")))
            << Str(testutil::MessageOf(E));
    }
    qputenv("TMPDIR", Folder);
    // A NewDoc that failed leaves the object without a document, as if it had just been created.
    // The same object must then start normally once the folder exists again.
    EXPECT_FALSE(Doc.HasDoc());
    EXPECT_THROW(Doc.AddPage(), EPdfError);
    Doc.NewDoc();
    Doc.AddPage();
    EXPECT_EQ(Doc.PageCount(), 1);
}

TEST(PdfDocFile, AWriteFailureRaisesAndKeepsThePageWhole) {
    TPage P;
    // Over 64 KiB of content: the page cannot go out under the limit below.
    for (int I = 0; I < 2000; ++I) {
        P.Canvas->TextRect({72, 700, 500, 690}, QStringLiteral("linha %1 da primeira").arg(I),
                           TPdfAlignment::paLeftJustify, false);
    }
    rlimit Old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write fails with an error code that the document can turn into
    // EPdfError. It has to be ignored before the limit is lowered.
    const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Low = Old;
    // Just the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again later without special rights.
    Low.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Low), 0);
    // The part in parentheses carries the system's reason, whose wording depends on the platform
    // and locale. The pattern asks for some text there and nothing more specific.
    const QRegularExpression Message(
        QStringLiteral("^Erro ao gerar o PDF: falha ao gravar o arquivo temporário do documento \\(.+\\)$"));
    TBytesStream Out;
    // Both calls must write out the large current page, AddPage before opening the next one and
    // SaveToStream before copying the document. Running them in turn also shows that the first
    // failure does not spoil the second attempt.
    for (const bool Saving : {false, true}) {
        try {
            if (Saving) {
                P.Doc.SaveToStream(Out);
            } else {
                P.Doc.AddPage();
            }
            ADD_FAILURE() << "no error";
        } catch (const EPdfError& E) {
            EXPECT_TRUE(Message.match(testutil::MessageOf(E)).hasMatch()) << Str(testutil::MessageOf(E));
        }
    }
    // The limit is restored before the signal handler, so no write can meet the low limit while
    // the default action is back in force. The Save below also needs the normal limit.
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldSignal);
    // Nothing may reach the output when the page could not be stored, and the AddPage that failed
    // must not have counted a page.
    EXPECT_EQ(Out.Size(), 0);
    EXPECT_EQ(P.Doc.PageCount(), 1);
    // The page is still the current one, and the document goes on.
    P.Canvas->TextRect({72, 100, 500, 90}, QStringLiteral("ainda a primeira"), TPdfAlignment::paLeftJustify,
                       false);
    P.Doc.AddPage();
    P.Canvas->TextRect({72, 700, 500, 690}, QStringLiteral("segunda"), TPdfAlignment::paLeftJustify, false);
    const QString Path = Save(P.Doc, QStringLiteral("afterfailure.pdf"));
    EXPECT_EQ(QpdfProblems(Path), QString());
    EXPECT_EQ(Info(Path, QStringLiteral("Pages")), QStringLiteral("2"));
    const QByteArray Pdf = testutil::ReadAll(Path);
    // The first and last lines written before the failure, one added after it and one from the
    // next page must all be in the file. Together they show that the page lost neither its start
    // nor its end.
    for (const char* Line : {"(linha 0 da primeira) Tj", "(linha 1999 da primeira) Tj",
                             "(ainda a primeira) Tj", "(segunda) Tj"}) {
        EXPECT_TRUE(Pdf.contains(Line)) << Line;
    }
}

TEST(PdfDocFile, AnOutputThatFailsLeavesTheDocumentAsItWas) {
    // A stream that takes Limit bytes and refuses the rest.
    class TShortStream : public TBytesStream {
    public:
        explicit TShortStream(Int64 Limit) : FLimit(Limit) {}
        // Accepts a block whole or not at all. With a limit of 10, the 9 byte header "%PDF-1.4\n"
        // would fit as a block of its own, while a larger first block is refused. The returned 0
        // is a short write, which SaveToStream must report as EWriteError.
        Int64 Write(const void* Buffer, Int64 Count) override {
            return Size() + Count > FLimit ? 0 : TBytesStream::Write(Buffer, Count);
        }

    private:
        Int64 FLimit;
    };
    TPage P(TPdfCompressionMethod::cmFlateDecode);
    P.Canvas->TextRect({72, 700, 500, 690}, QStringLiteral("um"), TPdfAlignment::paLeftJustify, false);
    // The reference copy is taken before the failures. Since saving is repeatable, a difference in
    // a later copy means that the failed save changed something in the document, such as an offset
    // or an object count.
    const QByteArray Whole = Bytes(P.Doc);
    // In the copy of the finished pages, and in the cross-reference table.
    for (const Int64 Limit : {Int64(10), Int64(Whole.size() - 40)}) {
        TShortStream Short(Limit);
        EXPECT_THROW(P.Doc.SaveToStream(Short), EWriteError) << Limit;
        EXPECT_EQ(Bytes(P.Doc), Whole) << Limit;
    }
    // The document must still accept pages after the failed saves, and the text order below shows
    // that the new page follows the old one.
    P.Doc.AddPage();
    P.Canvas->TextRect({72, 700, 500, 690}, QStringLiteral("dois"), TPdfAlignment::paLeftJustify, false);
    const QString Path = Save(P.Doc, QStringLiteral("aftershort.pdf"));
    EXPECT_EQ(QpdfProblems(Path), QString());
    EXPECT_EQ(Info(Path, QStringLiteral("Pages")), QStringLiteral("2"));
    EXPECT_TRUE(PlainText(Path).startsWith(QStringLiteral("um"))) << Str(PlainText(Path));
    EXPECT_TRUE(PlainText(Path).endsWith(QStringLiteral("dois"))) << Str(PlainText(Path));
}

TEST(PdfDocFile, CompressionAppliesToDocumentsStartedAfter) {
    TPdfDoc Doc;
    Doc.NewDoc();
    // Set after NewDoc, the method leaves the current document alone and waits for the next one.
    // The text operator is therefore readable in the raw bytes of the first file and hidden in the
    // second, although the drawing calls are the same.
    Doc.SetCompressionMethod(TPdfCompressionMethod::cmFlateDecode);
    Doc.AddPage();
    Doc.Canvas()->SetFont(QStringLiteral("Courier"), 9);
    Doc.Canvas()->TextRect({10, 100, 200, 80}, QStringLiteral("claro"), TPdfAlignment::paLeftJustify, false);
    const QByteArray Plain = Bytes(Doc);
    EXPECT_TRUE(Plain.contains("(claro) Tj"));
    EXPECT_FALSE(Plain.contains("/FlateDecode"));

    Doc.NewDoc();
    Doc.AddPage();
    Doc.Canvas()->SetFont(QStringLiteral("Courier"), 9);
    Doc.Canvas()->TextRect({10, 100, 200, 80}, QStringLiteral("claro"), TPdfAlignment::paLeftJustify, false);
    const QByteArray Packed = Bytes(Doc);
    EXPECT_FALSE(Packed.contains("(claro) Tj"));
    EXPECT_TRUE(Packed.contains("/FlateDecode"));
    const QString Path = Save(Doc, QStringLiteral("packed.pdf"));
    EXPECT_EQ(QpdfProblems(Path), QString());
    EXPECT_EQ(PlainText(Path), QStringLiteral("claro"));
}

// Every packed stream of a document stands alone (the compressor is reused from one stream to
// the next) and has the bytes compress2 gives its content: pages of different sizes, a bitmap
// between them, and a second document from the same object.
TEST(PdfDocFile, EachPackedStreamStandsAloneAndHasCompress2sBytes) {
    TPdfDoc Doc;
    Doc.SetCompressionMethod(TPdfCompressionMethod::cmFlateDecode);
    // The second round reuses the same object, so state left in the compressor by the first
    // document would show up as different bytes or as a stream that does not unpack.
    for (int Documento = 0; Documento < 2; ++Documento) {
        Doc.NewDoc();
        QStringList Esperado;
        for (int Pagina = 1; Pagina <= 4; ++Pagina) {
            Doc.AddPage();
            Doc.Canvas()->SetFont(QStringLiteral("Courier"), 9);
            // A long page after short ones, then short ones again.
            const int Linhas = Pagina == 2 ? 400 : Pagina;
            for (int L = 0; L < Linhas; ++L) {
                Doc.Canvas()->TextRect({10, 780.0 - L, 600, 770.0 - L},
                                       QStringLiteral("d%1p%2l%3").arg(Documento).arg(Pagina).arg(L),
                                       TPdfAlignment::paLeftJustify, false);
            }
            Esperado << QStringLiteral("d%1p%2l0").arg(Documento).arg(Pagina);
            if (Pagina == 1) {
                TBitmap Bitmap;
                Bitmap.SetSize(64, 48);
                for (int Y = 0; Y < 48; ++Y) {
                    // A colour holds red in its low byte and green in the next. X * 4 reaches 63 *
                    // 4 = 252 and Y * 5 reaches 47 * 5 = 235, so both stay within their byte and
                    // the pixels form a gradient.
                    for (int X = 0; X < 64; ++X)
                        Bitmap.Canvas()->SetPixels(X, Y, TColor((X * 4) | (Y * 5) << 8));
                }
                const QString Nome = QStringLiteral("Img%1").arg(Documento);
                Doc.AddXObject(Nome, PdfImageCreator(QStringLiteral("Pdf-Bitmap"))->CreateImage(Doc, Bitmap));
                Doc.Canvas()->DrawXObject(72, 500, 64, 48, Nome);
            }
        }
        const QByteArray Pdf = Bytes(Doc);
        int Fluxos = 0;
        // The pattern matches a stream dictionary that ends in a direct /Length and captures that
        // number; [^>]* keeps the match inside one dictionary. The writer's key order and spacing
        // are part of the pattern, so a change there makes the count below fail.
        static const QRegularExpression Fluxo(
            QStringLiteral("/Filter /FlateDecode [^>]*/Length (\\d+) >>\nstream\n"));
        for (auto It = Fluxo.globalMatch(QString::fromLatin1(Pdf)); It.hasNext();) {
            const QRegularExpressionMatch M = It.next();
            // The text searched is the Latin-1 form of Pdf, one character to a byte, so
            // capturedEnd() is also the byte offset at which the packed data starts.
            const QByteArray Packed = Pdf.mid(M.capturedEnd(), M.captured(1).toInt());
            // One MiB is the room for an unpacked stream. A larger one makes uncompress return
            // Z_BUF_ERROR and ends the test, so raise this when adding bigger content. On success
            // Size holds the real length, which the second compression uses.
            std::vector<Bytef> Content(1 << 20);
            uLongf Size = static_cast<uLongf>(Content.size());
            ASSERT_EQ(uncompress(Content.data(), &Size, reinterpret_cast<const Bytef*>(Packed.constData()),
                                 static_cast<uLong>(Packed.size())),
                      Z_OK)
                << "stream " << Fluxos;
            std::vector<Bytef> Again(compressBound(Size));
            uLongf AgainSize = static_cast<uLongf>(Again.size());
            ASSERT_EQ(compress2(Again.data(), &AgainSize, Content.data(), Size, Z_DEFAULT_COMPRESSION), Z_OK);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(Again.data()), static_cast<int>(AgainSize)), Packed)
                << "stream " << Fluxos;
            ++Fluxos;
        }
        // Guards against a pattern that matches nothing, in which case the loop would pass without
        // checking a stream.
        EXPECT_EQ(Fluxos, 5) << "four pages and the bitmap";
        const QString Path = Save(Doc, QStringLiteral("fluxos%1.pdf").arg(Documento));
        EXPECT_EQ(QpdfProblems(Path), QString());
        const QString Texto = PlainText(Path);
        for (const QString& T : Esperado)
            EXPECT_TRUE(Texto.contains(T)) << Str(T);
    }
}

// --- Fonts and text -----------------------------------------------------------------------------------

TEST(PdfDocFonts, NamesMapToStandardFaces) {
    struct Case {
        const char* Name;
        const char* BaseFont;
        const char* Text = "abc";  // what "abc" reads as: Symbol and ZapfDingbats keep their own encodings
    };
    const Case Cases[] = {
        {"Arial", "Helvetica"},
        {"arial-bold", "Helvetica-Bold"},
        {"Arial-Italic", "Helvetica-Oblique"},
        {"ARIAL-BOLDITALIC", "Helvetica-BoldOblique"},
        {"Courier New", "Courier"},
        {"courier new-bold", "Courier-Bold"},
        {"Courier New-Italic", "Courier-Oblique"},
        {"Courier New-BoldItalic", "Courier-BoldOblique"},
        {"Times-Roman", "Times-Roman"},
        {"Times-Bold", "Times-Bold"},
        {"times-italic", "Times-Italic"},
        {"Times-BoldItalic", "Times-BoldItalic"},
        {"Helvetica-Oblique", "Helvetica-Oblique"},
        {"Courier-BoldOblique", "Courier-BoldOblique"},
        {"Symbol", "Symbol", "αβχ"},
        {"ZapfDingbats", "ZapfDingbats", "❁❂❃"},
    };
    for (const Case& C : Cases) {
        TPage P(TPdfCompressionMethod::cmFlateDecode);
        P.Canvas->SetFont(QLatin1String(C.Name), 11);
        P.Canvas->TextRect({10, 700, 300, 680}, QStringLiteral("abc"), TPdfAlignment::paLeftJustify, false);
        const QString Path = Save(P.Doc, QStringLiteral("font.pdf"));
        const QString Q = Qdf(Path);
        // The qdf form puts a dictionary key on a line of its own. The newline after the name
        // keeps "/Helvetica" from being satisfied by "/Helvetica-Bold".
        EXPECT_TRUE(Q.contains(QStringLiteral("/BaseFont /%1\n").arg(QLatin1String(C.BaseFont)))) << C.Name;
        // TPage has already selected Helvetica before the face under test. A count of 1 shows that
        // a font is written to the file when text uses it, not when it is merely selected.
        EXPECT_EQ(CountOf(Q, QRegularExpression(QStringLiteral("/BaseFont "))), 1) << C.Name;
        EXPECT_EQ(QpdfProblems(Path), QString()) << C.Name;
        const bool Symbolic = QLatin1String(C.Text) != QLatin1String("abc");
        // Symbol and ZapfDingbats have their own built-in encodings, so WinAnsiEncoding must be
        // absent for them and present for the other faces.
        EXPECT_EQ(Q.contains(QStringLiteral("/Encoding /WinAnsiEncoding")), !Symbolic) << C.Name;
        EXPECT_EQ(PlainText(Path), QString::fromUtf8(C.Text)) << C.Name;
    }
}

TEST(PdfDocFonts, RefusedFaceRaisesAndKeepsTheCurrentFont) {
    TPage P;
    P.Canvas->SetFont(QStringLiteral("Times-Bold"), 12);
    // The width serves as a probe for the current font. A refused call that had already changed
    // the face or taken the size 30 would give another width for the same word.
    const Double Before = P.Canvas->TextWidth(QStringLiteral("Total"));
    for (const char* Face : {"Verdana", "", "Arial Bold", "Helvetica-Black"}) {
        try {
            P.Canvas->SetFont(QLatin1String(Face), 30);
            ADD_FAILURE() << "accepted " << Face;
        } catch (const EPdfError& E) {
            EXPECT_TRUE(testutil::MessageOf(E).startsWith(QStringLiteral("Erro ao gerar o PDF: "))) << Face;
        }
        EXPECT_DOUBLE_EQ(P.Canvas->TextWidth(QStringLiteral("Total")), Before) << Face;
    }
    P.Canvas->TextRect({72, 700, 400, 680}, QStringLiteral("Total"), TPdfAlignment::paLeftJustify, false);
    const QString Path = Save(P.Doc, QStringLiteral("refused.pdf"));
    EXPECT_EQ(QpdfProblems(Path), QString());
    EXPECT_EQ(PlainText(Path), QStringLiteral("Total"));
    EXPECT_TRUE(Qdf(Path).contains(QStringLiteral("/BaseFont /Times-Bold\n")));
}

TEST(PdfDocFonts, TextWidthUsesWindows1252GlyphsAndTheClampedSize) {
    TPdfDoc Doc;
    Doc.NewDoc();
    Doc.AddPage();
    TPdfCanvas* C = Doc.Canvas();
    EXPECT_EQ(C->TextWidth(QStringLiteral("abc")), 0);  // no font yet
    EXPECT_THROW(C->TextRect({0, 100, 100, 0}, QStringLiteral("x"), TPdfAlignment::paLeftJustify, false),
                 EPdfError);

    struct Case {
        const char* Font;
        Double Size;
        QString Text;
        Double Width;
    };
    // The expected width is the sum of the glyph widths times the size over 1000. For Courier 12
    // one glyph gives 600 * 12 / 1000 = 7.2, so four characters give 28.8. The surrogate pair is
    // two QChars but counts as one "?".
    const Case Cases[] = {
        {"Helvetica", 10, QStringLiteral("A"), 6.67},  // 667 / 1000 of the size
        {"Helvetica", 10, QStringLiteral("AA"), 13.34},
        {"Courier", 12, QStringLiteral("ção€"), 4 * 7.2},              // every Courier glyph 600
        {"Courier", 12, QStringLiteral("\u2603\U0001F600"), 2 * 7.2},  // '?' each, a pair once
        {"Helvetica", 10, QStringLiteral("\u2603"), 5.56},             // as "?"
        {"Helvetica", 0, QStringLiteral("A"), 0.667},                  // size 1
        {"Helvetica", 5000, QStringLiteral("A"), 667},                 // size 1000
        {"Helvetica", 10, QString(), 0},
    };
    for (const Case& K : Cases) {
        C->SetFont(QLatin1String(K.Font), K.Size);
        EXPECT_NEAR(C->TextWidth(K.Text), K.Width, 1e-3) << K.Font << " " << Str(K.Text);
    }
}

TEST(PdfDocText, TextRectPlacesOneLineByAlignment) {
    struct Case {
        const char* Name;
        TPdfAlignment Alignment;
        Double Left, Right;
        QString Text;
        bool RightOfBox;  // x given from the right edge
        Double Factor;    // 0 left, 1 right, 0.5 centre
    };
    const Case Cases[] = {
        {"left", TPdfAlignment::paLeftJustify, 100, 300, QStringLiteral("Saldo"), false, 0},
        {"right", TPdfAlignment::paRightJustify, 100, 300, QStringLiteral("Saldo"), true, 1},
        {"centre", TPdfAlignment::paCenter, 100, 300, QStringLiteral("Saldo"), true, 0.5},
        {"right, wider than the box", TPdfAlignment::paRightJustify, 100, 110,
         QStringLiteral("um texto comprido"), true, 1},
    };
    for (const Case& C : Cases) {
        TPage P;
        // Measured with the font TPage set, Helvetica 10, which is also the one TextRect draws
        // with. The expected position below depends on the two agreeing.
        const Double W = P.Canvas->TextWidth(C.Text);
        P.Canvas->TextRect({C.Left, 700, C.Right, 650}, C.Text, C.Alignment, false);
        // The free space in the box is shared out by Factor. In the last case the text is wider
        // than the 10 point box, so the free space is negative and X falls left of 100 while the
        // right edge of the text stays at 110.
        const Double X = C.Left + (C.Right - C.Left - W) * C.Factor;
        // The top of the box less the ascent gives the baseline: 700 - 7.18 = 692.82. The bottom
        // of the box, 650, plays no part in it.
        const Double Y = 700 - 718 * 10.0 / 1000;  // Helvetica's ascent
        const QRegularExpression Re(QStringLiteral("1 0 0 1 ([-0-9.]+) ([-0-9.]+) Tm\\s*\\((.*)\\) Tj"));
        const QString Content = P.Content();
        const QRegularExpressionMatch M = Re.match(Content);
        ASSERT_TRUE(M.hasMatch()) << C.Name;
        EXPECT_NEAR(M.captured(1).toDouble(), X, 0.01) << C.Name;
        EXPECT_NEAR(M.captured(2).toDouble(), Y, 0.01) << C.Name;
        EXPECT_EQ(M.captured(3), C.Text) << C.Name;  // one line, nothing cut or wrapped
        EXPECT_EQ(CountOf(Content, QRegularExpression(QStringLiteral("\\bTj\\b"))), 1) << C.Name;
    }
}

TEST(PdfDocText, TextReadsBackWithQuestionMarksOutsideWindows1252) {
    TPage P(TPdfCompressionMethod::cmFlateDecode);
    P.Canvas->SetFont(QStringLiteral("Arial-Bold"), 14);
    // The accented letters, the dash and the euro sign exist in Windows-1252, and the snowman does
    // not. Parentheses and the backslash delimit and escape PDF strings, so they read back
    // correctly only if the writer escaped them.
    P.Canvas->TextRect({72, 720, 500, 700}, QStringLiteral("Ação nº 5 — €12 \u2603 (ok)\\"),
                       TPdfAlignment::paLeftJustify, false);
    P.Canvas->SetFont(QStringLiteral("Arial"), 1000);  // above the library's limit of 600
    P.Canvas->TextRect({0, 728, 600, 0}, QStringLiteral("W"), TPdfAlignment::paLeftJustify, false);
    // An empty text with clipping asked for must be accepted without a font problem or a stray
    // operator that qpdf would report.
    P.Canvas->TextRect({0, 400, 600, 0}, QString(), TPdfAlignment::paCenter, true);
    const QString Path = Save(P.Doc, QStringLiteral("text.pdf"));
    EXPECT_EQ(QpdfProblems(Path), QString());
    const QString Text = PlainText(Path);
    EXPECT_TRUE(Text.contains(QStringLiteral("Ação nº 5 — €12 ? (ok)\\"))) << Str(Text);
    EXPECT_TRUE(Text.contains(QLatin1Char('W'))) << Str(Text);
}

TEST(PdfDocText, ClippingSavesClipsAndRestores) {
    for (const bool Clipping : {false, true}) {
        TPage P;
        P.Canvas->TextRect({50, 500, 80, 490}, QStringLiteral("cortado aqui"), TPdfAlignment::paLeftJustify,
                           Clipping);
        P.Canvas->TextRect({50, 400, 80, 390}, QStringLiteral("depois"), TPdfAlignment::paLeftJustify, false);
        const QString Content = P.Content();
        // The box {50, 500, 80, 490} becomes "50 490 30 10 re": the lower left corner, then width
        // 80 - 50 and height 500 - 490. "W n" makes it the clip without painting it. [^Q]* ensures
        // that no restore comes between the clip and the text.
        const bool Clipped =
            Content.contains(QRegularExpression(QStringLiteral("q\\s+50 490 30 10 re\\s+W\\s+n\\s+BT\\b[^Q]*"
                                                               "\\(cortado aqui\\) Tj\\s+ET\\s+Q\\s+BT")));
        EXPECT_EQ(Clipped, Clipping) << Str(Content);
        EXPECT_EQ(Content.contains(QLatin1String(" re")), Clipping);
        // The font goes into the text object, again after a restore.
        EXPECT_TRUE(Content.contains(QRegularExpression(QStringLiteral("BT\\s+/F1 10 Tf\\s+1 0 0 1 50 "))))
            << Str(Content);
        // Q restores the graphics state from before q and so drops the font set inside it; the
        // second text has to set it again. Without clipping the font carries over from one text
        // object to the next, and one Tf is enough.
        EXPECT_EQ(CountOf(Content, QRegularExpression(QStringLiteral(" Tf\\b"))), Clipping ? 2 : 1);
        EXPECT_EQ(Content.contains(QRegularExpression(QStringLiteral("\\bW\\b"))), Clipping);
    }
}

// --- Colours, lines and paths -------------------------------------------------------------------------

TEST(PdfDocCanvas, StateAndPathOperators) {
    using TDraw = std::function<void(TPdfCanvas&)>;
    struct Case {
        const char* Name;
        TDraw Draw;
        QStringList Present;  // regular expressions, in this order
        QStringList Absent;
    };
    // Two sides of a triangle, left open on purpose of the cases below: the operators that close
    // the path (s, b) and those that do not (S, f) must each appear as asked.
    const auto Box = [](TPdfCanvas& C) {
        C.MoveTo(10, 10);
        C.LineTo(110, 10);
        C.LineTo(110, 60);
    };
    const Case Cases[] = {
        {"fill colour, bgr order",
         [&](TPdfCanvas& C) {
             // Colours are 0x00BBGGRR, so 0x000000FF is pure red and must be written as "1 0 0
             // rg". The stroke case below uses 0x00FF0000, which is blue.
             C.SetRGBFillColor(0x000000FF);
             Box(C);
             C.Fill();
         },
         {"1 0 0 rg", "10 10 m", "110 10 l", "110 60 l", "\\nf\\n"},
         {"RG"}},
        {"stroke colour and width",
         [&](TPdfCanvas& C) {
             C.SetRGBStrokeColor(0x00FF0000);
             C.SetLineWidth(2.5);
             Box(C);
             C.Stroke();
         },
         {"0 0 1 RG", "2.5 w", "10 10 m", "\\nS\\n"},
         {}},
        {"system colour resolved",
         [&](TPdfCanvas& C) {
             C.SetRGBFillColor(clWindow);
             Box(C);
             C.ClosepathFillStroke();
         },
         {"1 1 1 rg", "\\nb\\n"},
         {}},
        {"dash",
         [&](TPdfCanvas& C) {
             C.SetDash({16, 8}, 0);
             Box(C);
             C.ClosePathStroke();
         },
         {"\\[16 8\\] 0 d", "\\ns\\n"},
         {}},
        {"dash rounded, then [0] is solid",
         [&](TPdfCanvas& C) {
             C.SetDash({8.4, 6.6, 2, 7}, 0);
             Box(C);
             C.Stroke();
             C.SetDash({0}, 0);
             Box(C);
             C.Stroke();
         },
         {"\\[8 7 2 7\\] 0 d", "\\nS\\n", "\\[\\] 0 d", "\\nS\\n"},
         {}},
        {"empty dash after a dash is solid",
         [&](TPdfCanvas& C) {
             C.SetDash({3}, 0);
             Box(C);
             C.Stroke();
             C.SetDash({}, 0);
             Box(C);
             C.Stroke();
         },
         {"\\[3\\] 0 d", "\\[\\] 0 d"},
         {}},
        {"odd dash repeated",
         [&](TPdfCanvas& C) {
             // A dash array is written with an even number of entries, so three values are written
             // twice. The look is the same, since PDF goes through an odd array with dash and gap
             // swapped on the second pass.
             C.SetDash({3, 2, 1}, 0);
             Box(C);
             C.Stroke();
         },
         {"\\[3 2 1 3 2 1\\] 0 d"},
         {}},
        {"nothing repeated that did not change",
         [&](TPdfCanvas& C) {
             // The same colour and dash are set three times, but the state operators may appear
             // once. Inside a character class $ is an ordinary character, so [^$]* in the Absent
             // patterns also runs across line breaks.
             for (int I = 0; I < 3; ++I) {
                 C.SetRGBFillColor(0x0000FF00);
                 C.SetDash({16, 8}, 0);
                 Box(C);
                 C.ClosepathFillStroke();
             }
         },
         {"0 1 0 rg", "\\[16 8\\] 0 d", "\\nb\\n", "\\nb\\n", "\\nb\\n"},
         {"rg[^$]*rg", "d\\n[^$]* d\\n"}},
        {"ellipse from its box, negative height",
         [&](TPdfCanvas& C) {
             C.MoveTo(100, 300);
             // The box starts at (100, 300) and extends 200 to the right and 100 down. Its centre
             // is (200, 250), and the curve begins at the middle of the left side, "100 250 m",
             // followed by four Bézier segments.
             C.Ellipse(100, 300, 200, -100);
             C.ClosepathFillStroke();
         },
         {"100 300 m", "100 250 m", "(.* c\\n){4}b\\n"},
         {}},
        {"colour set inside a path applies to its painting",
         [&](TPdfCanvas& C) {
             C.MoveTo(1, 1);
             // PDF does not allow colour operators between building a path and painting it. The
             // colour must therefore come out ahead of the first point, although it was set after
             // MoveTo. 0x80 is 128 / 255, about 0.502.
             C.SetRGBStrokeColor(0x00808080);
             C.LineTo(5, 5);
             C.Stroke();
         },
         {"0.50\\d* 0.50\\d* 0.50\\d* RG\\n1 1 m\\n5 5 l\\nS"},
         {}},
    };
    for (const Case& C : Cases) {
        TPage P;
        C.Draw(*P.Canvas);
        // libharu writes a blank before a dash array's "]".
        const QString Content = P.Content().replace(QStringLiteral(" ] "), QStringLiteral("] "));
        // The search for a pattern starts where the previous match ended, which is what enforces
        // the order. After a failed match From stays put, so the remaining patterns are still
        // tried.
        qsizetype From = 0;
        for (const QString& Re : C.Present) {
            const QRegularExpressionMatch M = QRegularExpression(Re).match(Content, From);
            EXPECT_TRUE(M.hasMatch()) << C.Name << ": " << Str(Re) << " in\n" << Str(Content);
            From = M.hasMatch() ? M.capturedEnd() : From;
        }
        for (const QString& Re : C.Absent) {
            EXPECT_FALSE(Content.contains(QRegularExpression(Re))) << C.Name << ": " << Str(Re);
        }
    }
}

TEST(PdfDocCanvas, OperationsInvalidInTheCurrentModeAreIgnored) {
    TPage P;
    TPdfCanvas& C = *P.Canvas;
    C.Fill();  // no path
    C.Stroke();
    C.ClosePathStroke();
    C.ClosepathFillStroke();
    C.NewPath();
    C.Closepath();
    C.LineTo(40, 40);  // no current point
    C.MoveTo(10, 20);
    C.LineTo(30, 40);
    // Text cannot be placed inside an open path either. The clipped text must come out first and
    // the path after it in one piece, which is the "ET Q 10 20 m 30 40 l S" sequence expected
    // below.
    C.TextRect({0, 700, 100, 680}, QStringLiteral("no meio"), TPdfAlignment::paLeftJustify, true);
    C.Stroke();
    C.NewPath();  // after painting: nothing left to drop
    C.MoveTo(1, 2);
    C.NewPath();  // dropped unpainted
    C.Stroke();
    const QString Path = Save(P.Doc, QStringLiteral("tolerant.pdf"));
    EXPECT_EQ(QpdfProblems(Path), QString());
    const QString Content = P.Content();
    EXPECT_TRUE(Content.contains(QRegularExpression(QStringLiteral("ET\\s+Q\\s+10 20 m\\s+30 40 l\\s+S\\s"))))
        << Str(Content);
    EXPECT_FALSE(Content.contains(QLatin1String("40 40 l")));
    EXPECT_FALSE(Content.contains(QLatin1String("1 2 m")));
    // The ignored calls must leave no painting operator behind. What remains is the S of the one
    // real stroke and the n that ends the clip rectangle of the text.
    EXPECT_EQ(CountOf(Content, QRegularExpression(QStringLiteral("\\n(S|s|b|f|n)\\n"))),
              2);  // S and clip's n
    EXPECT_EQ(PlainText(Path), QStringLiteral("no meio"));
}

TEST(PdfDocCanvas, BadNumbersAreClamped) {
    const Double Inf = std::numeric_limits<Double>::infinity();
    const Double NaN = std::numeric_limits<Double>::quiet_NaN();
    TPage P(TPdfCompressionMethod::cmFlateDecode);
    TPdfCanvas& C = *P.Canvas;
    // None of these calls may raise. The last width, 1e9, is limited to 100, the value looked for
    // as "100 w" at the end.
    C.SetLineWidth(Inf);
    C.SetLineWidth(NaN);
    C.SetLineWidth(1e9);
    C.SetDash({NaN, -3, 1e9}, Inf);
    // NaN becomes 0 and the infinities become the largest number of their sign, which gives "0
    // 32767 m" here and "-32767 32767 l" for the next line. A NaN font size ends as 1.
    C.MoveTo(NaN, Inf);
    C.LineTo(-Inf, 1e300);
    C.Ellipse(Inf, 0, NaN, -Inf);
    C.Ellipse(0, 0, 0, 50);
    C.ClosepathFillStroke();
    C.SetFont(QStringLiteral("Arial"), NaN);
    C.TextRect({NaN, Inf, -Inf, 1e300}, QStringLiteral("x"), TPdfAlignment::paCenter, true);
    C.TextRect({0, 100, 50, 0}, QStringLiteral("y"), TPdfAlignment::paRightJustify, false);
    const QString Path = Save(P.Doc, QStringLiteral("clamped.pdf"));
    EXPECT_EQ(QpdfProblems(Path), QString());
    const QString Q = Qdf(Path);
    // The library writes numbers up to 32767.
    EXPECT_TRUE(Q.contains(QLatin1String("0 32767 m"))) << Str(Q);
    EXPECT_TRUE(Q.contains(QLatin1String("-32767 32767 l"))) << Str(Q);
    EXPECT_TRUE(Q.contains(QLatin1String("100 w"))) << Str(Q);
    EXPECT_TRUE(Q.contains(QLatin1String("/F1 1 Tf"))) << Str(Q);
}

// --- Images -------------------------------------------------------------------------------------------

TEST(PdfDocImages, CreatorsMakeImageObjectsUnderUniqueNames) {
    TPage P(TPdfCompressionMethod::cmFlateDecode);
    TBitmap Bitmap;
    MakeSmall(Bitmap);
    Bitmap.Canvas()->SetPixels(1, 1, clRed);
    TJPEGImage Jpeg;
    Jpeg.Assign(&Bitmap);

    const TPdfImageCreator* JpegCreator = PdfImageCreator(QStringLiteral("Pdf-Jpeg"));
    const TPdfImageCreator* BitmapCreator = PdfImageCreator(QStringLiteral("Pdf-Bitmap"));
    ASSERT_NE(JpegCreator, nullptr);
    ASSERT_NE(BitmapCreator, nullptr);
    // A class name without a creator gives a null pointer instead of an exception, so callers have
    // to test the result.
    EXPECT_EQ(PdfImageCreator(QStringLiteral("Pdf-Png")), nullptr);

    EXPECT_EQ(P.Doc.GetXObject(QStringLiteral("Img1")), nullptr);
    P.Doc.AddXObject(QStringLiteral("Img1"), JpegCreator->CreateImage(P.Doc, Jpeg));
    P.Doc.AddXObject(QStringLiteral("Img2"), BitmapCreator->CreateImage(P.Doc, Bitmap));
    ASSERT_NE(P.Doc.GetXObject(QStringLiteral("Img1")), nullptr);
    EXPECT_NE(P.Doc.GetXObject(QStringLiteral("Img1")), P.Doc.GetXObject(QStringLiteral("Img2")));
    // A name can be given once in a document. The image made for this refused call must not reach
    // the file either: the count of image objects below is 2, although CreateImage ran three
    // times.
    EXPECT_THROW(P.Doc.AddXObject(QStringLiteral("Img1"), BitmapCreator->CreateImage(P.Doc, Bitmap)),
                 EPdfError);

    P.Canvas->DrawXObject(72, 500, 100, 60, QStringLiteral("Img1"));
    // A negative width must be accepted as well. Img2 is drawn twice, so the page has three Do
    // operators for two stored images.
    P.Canvas->DrawXObject(200, 500, -50, 30, QStringLiteral("Img2"));
    P.Canvas->DrawXObject(200, 400, 50, 30, QStringLiteral("Img2"));
    EXPECT_THROW(P.Canvas->DrawXObject(0, 0, 10, 10, QStringLiteral("Img3")), EPdfError);

    const QString Path = Save(P.Doc, QStringLiteral("images.pdf"));
    EXPECT_EQ(QpdfProblems(Path), QString());
    const QString Q = Qdf(Path);
    EXPECT_EQ(CountOf(Q, QRegularExpression(QStringLiteral("/Subtype /Image"))), 2);
    EXPECT_TRUE(Q.contains(QLatin1String("/DCTDecode")));
    EXPECT_TRUE(Q.contains(QLatin1String("/ColorSpace /DeviceRGB")));
    EXPECT_EQ(CountOf(Q, QRegularExpression(QStringLiteral("/X\\d+ Do"))), 3);
    EXPECT_TRUE(Q.contains(QLatin1String("/Width 5")));
    EXPECT_TRUE(Q.contains(QLatin1String("/Height 3")));

    // Image names belong to one document, and NewDoc forgets them.
    P.Doc.NewDoc();
    EXPECT_EQ(P.Doc.GetXObject(QStringLiteral("Img1")), nullptr);
}

TEST(PdfDocImages, JpegBytesKeepTheirColoursAndScanKind) {
    struct Case {
        const char* Name;
        QImage::Format Format;
        bool Progressive;
        const char* Colour;  // as pdfimages -list names it
    };
    const Case Cases[] = {
        {"colour", QImage::Format_RGB32, false, "rgb"},
        {"grey", QImage::Format_Grayscale8, false, "gray"},
        {"progressive", QImage::Format_RGB32, true, "rgb"},
    };
    for (const Case& C : Cases) {
        QImage Picture(8, 6, C.Format);
        Picture.fill(Qt::darkCyan);
        QByteArray Bytes;
        // The buffer writes straight into the local Bytes, which hides the helper function of the
        // same name in this scope.
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        QImageWriter Writer(&Buffer, "jpeg");
        Writer.setProgressiveScanWrite(C.Progressive);
        ASSERT_TRUE(Writer.write(Picture)) << C.Name;
        // FF C2 is the marker that starts a progressive JPEG frame. Checking it here confirms that
        // the Qt writer produced the scan kind the case asks for before the PDF is judged.
        ASSERT_EQ(Bytes.contains(QByteArray("\xFF\xC2", 2)), C.Progressive) << C.Name;  // the frame marker
        TBytesStream In(Bytes);
        TJPEGImage Jpeg;
        Jpeg.LoadFromStream(In);

        TPage P(TPdfCompressionMethod::cmFlateDecode);
        P.Doc.AddXObject(QStringLiteral("Img1"),
                         PdfImageCreator(QStringLiteral("Pdf-Jpeg"))->CreateImage(P.Doc, Jpeg));
        P.Canvas->DrawXObject(72, 500, 80, 60, QStringLiteral("Img1"));
        const QString Path = Save(P.Doc, QStringLiteral("jpeg.pdf"));
        EXPECT_EQ(QpdfProblems(Path), QString()) << C.Name;
        // The JPEG must be embedded byte for byte, without being decoded or packed again, even
        // though the document uses Flate. That is how a grey or progressive picture keeps its
        // kind.
        EXPECT_TRUE(testutil::ReadAll(Path).contains(Bytes)) << C.Name << ": the bytes as they are";
        const QString List = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Path}).Out;
        EXPECT_TRUE(List.contains(QRegularExpression(
            QStringLiteral("\\bimage\\s+8\\s+6\\s+%1\\s+\\d+\\s+8\\s+jpeg\\b").arg(QLatin1String(C.Colour)))))
            << C.Name << "\n"
            << Str(List);
    }
}

TEST(PdfDocImages, RefusedPictures) {
    TPdfDoc Doc;
    TPdfDoc Other;
    TBitmap Bitmap;
    MakeSmall(Bitmap);
    TBitmap Empty;
    TJPEGImage Jpeg;
    const TPdfImageCreator& JpegCreator = *PdfImageCreator(QStringLiteral("Pdf-Jpeg"));
    const TPdfImageCreator& BitmapCreator = *PdfImageCreator(QStringLiteral("Pdf-Bitmap"));
    EXPECT_THROW(BitmapCreator.CreateImage(Doc, Bitmap), EPdfError);  // no document yet
    Doc.NewDoc();
    Other.NewDoc();
    // The two documents are open together and must have different serials, so that an image can be
    // told apart by the document it was made for.
    EXPECT_NE(Doc.Serial(), Other.Serial());
    struct Case {
        const char* Name;
        std::function<void()> Call;
    };
    const Case Cases[] = {
        {"bitmap to the jpeg creator", [&] { JpegCreator.CreateImage(Doc, Bitmap); }},
        {"empty jpeg", [&] { JpegCreator.CreateImage(Doc, Jpeg); }},
        {"jpeg to the bitmap creator", [&] { BitmapCreator.CreateImage(Doc, Jpeg); }},
        {"empty bitmap", [&] { BitmapCreator.CreateImage(Doc, Empty); }},
        {"image of another document",
         [&] { Doc.AddXObject(QStringLiteral("X"), BitmapCreator.CreateImage(Other, Bitmap)); }},
        {"image of a dropped document",
         [&] {
             // The image is made before NewDoc, so its document is gone when it is added, although
             // the TPdfDoc object is the same. The cases after this one run on the new document.
             auto Image = BitmapCreator.CreateImage(Doc, Bitmap);
             Doc.NewDoc();
             Doc.AddXObject(QStringLiteral("X"), std::move(Image));
         }},
        {"no image", [&] { Doc.AddXObject(QStringLiteral("X"), nullptr); }},
    };
    for (const Case& C : Cases) {
        EXPECT_THROW(C.Call(), EPdfError) << C.Name;
    }
    // The refused AddXObject calls all used the name X, so a null result shows that none of them
    // left an entry. The document must then still take a page and save without complaints.
    EXPECT_EQ(Doc.GetXObject(QStringLiteral("X")), nullptr);
    Doc.AddPage();
    const QString Path = Save(Doc, QStringLiteral("refusedimages.pdf"));
    EXPECT_EQ(QpdfProblems(Path), QString());
}
