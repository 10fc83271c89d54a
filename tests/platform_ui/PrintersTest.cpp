// The printer object (list, current printer, kind, resolution, fonts, measuring canvas) and the
// raw channel with its file sink.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/classes/Registry.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Graphics.h"

namespace {

QString TempPath(const QString& Name) {
    return QDir(QString::fromLocal8Bit(std::getenv("TMPDIR"))).filePath(Name);
}

// The marker stands for a file that could not be opened, so a missing file cannot pass for an
// empty one.
QByteArray ReadAll(const QString& Path) {
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<unreadable>");
}

// The defaults describe a plain graphic queue; tests name only what they vary.
TPrinterInfo Queue(const QString& Name, const QString& Driver = QStringLiteral("HP LaserJet"),
                   bool Raw = false, bool Default = false) {
    TPrinterInfo Info;
    Info.Name = Name;
    Info.Port = QStringLiteral("ipp://localhost/printers/") + Name;
    Info.Driver = Driver;
    Info.Raw = Raw;
    Info.Default = Default;
    return Info;
}

// Runs Call on a new thread (CUPS keeps its server per thread) with CUPS_SERVER on a socket
// nobody listens on.
void WithoutCupsServer(const std::function<void()>& Call) {
    // The environment belongs to the whole process, so the thread is joined before the old value
    // is put back.
    const QByteArray Socket = QFile::encodeName(TempPath("sem-cups.sock"));
    const char* Old = std::getenv("CUPS_SERVER");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string Saved = Old ? Old : "";
    setenv("CUPS_SERVER", Socket.constData(), 1);
    // An exception that leaves a thread function ends the process, so Call has to catch its own
    // and hand results out through captured variables, which are read after the join.
    std::thread T(Call);
    T.join();
    // An unset variable is removed again rather than left behind with an empty value.
    if (Old) {
        setenv("CUPS_SERVER", Saved.c_str(), 1);
    } else {
        unsetenv("CUPS_SERVER");
    }
}

// Parent of the keys named after printers; TearDown deletes it under HKEY_CURRENT_USER, so a mark
// written by one test does not change the printer kind in the next.
const QString RegistryBase = QStringLiteral("\\Software\\Tarnex\\Impressoras");

// Base of the fixtures for raw and graphic jobs too. Printer list, current printer and registry
// marks outlive a test, so they are cleared around each one; a test then supplies queues through a
// source function, adds file printers, or does both.
class Printers : public ::testing::Test {
protected:
    void SetUp() override { rtl::ResetPrinters(); }
    void TearDown() override {
        rtl::ResetPrinters();
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        Reg.DeleteKey(RegistryBase);
    }
    static void UseQueues(QList<TPrinterInfo> List) {
        // The list is captured by value: the source is called later, when the caller's list may be
        // gone.
        rtl::SetPrinterSource([List] { return List; });
    }
    static TPrinter& P() { return rtl::Printer(); }
};

TEST_F(Printers, ListsSourceThenFilePrintersAndKeepsTheChoiceByName) {
    QList<TPrinterInfo> Source = {Queue("Laser"), Queue("Matricial", "Generic Text-Only", false, true)};
    // Captured by reference, unlike in UseQueues, so that the change to Source below shows up at
    // the next Refresh.
    rtl::SetPrinterSource([&Source] { return Source; });
    rtl::AddFilePrinter("Arquivo", TempPath("a.prn"));

    EXPECT_EQ(P().Printers(), QStringList({"Laser", "Matricial", "Arquivo"}));
    EXPECT_EQ(P().PrinterIndex(), 1) << "the source's default printer is current until one is chosen";
    EXPECT_EQ(P().DeviceName(), "Matricial");

    P().SetPrinterIndex(2);
    // For a file printer the port is a fixed word and the path is in FileName.
    EXPECT_EQ(P().Port(), "FILE:");
    EXPECT_EQ(P().Info().FileName, TempPath("a.prn"));

    // A new reading of the list keeps the printer by name, wherever it moved.
    Source.prepend(Queue("Nova"));
    // With Nova in front, Arquivo moves from position 2 to 3 and the current index moves with it.
    P().Refresh();
    EXPECT_EQ(P().PrinterIndex(), 3);
    EXPECT_EQ(P().DeviceName(), "Arquivo");

    // A file printer of an existing name replaces that printer in place.
    rtl::AddFilePrinter("laser", TempPath("l.prn"), pkGraphic);
    // "laser" matches "Laser" ignoring case: the list keeps its four entries and the position, but
    // takes the new spelling.
    EXPECT_EQ(P().Printers(), QStringList({"Nova", "laser", "Matricial", "Arquivo"}));

    // When the chosen printer goes, the default one is current again.
    P().SetPrinterIndex(1);
    // The new source has a Laser again, yet its default, Outra, becomes current: the choice made
    // before the reset does not carry over.
    rtl::ResetPrinters();
    UseQueues({Queue("Laser"), Queue("Outra", "HP", false, true)});
    EXPECT_EQ(P().DeviceName(), "Outra");
}

TEST_F(Printers, PrinterIndexBounds) {
    UseQueues({Queue("A"), Queue("B", "HP", false, true), Queue("C")});
    struct Case {
        Integer Index;
        bool Valid;
        QString Current;
    };
    // The rows depend on their order. A refused index must leave the current printer as it was, so
    // the last three expect C, which is put back after the -1 row.
    const Case Cases[] = {
        {0, true, "A"},  {2, true, "C"},   {-1, true, "B"},  // -1: the default printer
        {3, false, "C"}, {-2, false, "C"}, {1000, false, "C"},
    };
    P().SetPrinterIndex(2);
    for (const Case& C : Cases) {
        if (C.Index == -1) {
            P().SetPrinterIndex(-1);
        } else if (C.Valid) {
            P().SetPrinterIndex(C.Index);
        } else {
            try {
                P().SetPrinterIndex(C.Index);
                // ADD_FAILURE records the failure without throwing, so the catch below sees only
                // what SetPrinterIndex raised.
                ADD_FAILURE() << "index " << C.Index << " accepted";
            } catch (const EPrinter& E) {
                EXPECT_EQ(E.Message(), "Índice de impressora fora dos limites") << C.Index;
            }
        }
        EXPECT_EQ(P().DeviceName(), C.Current) << "after index " << C.Index;
        if (C.Index == -1) {
            P().SetPrinterIndex(2);
        }
    }

    // No printer at all: no current printer, and nothing to describe.
    UseQueues({});
    EXPECT_EQ(P().PrinterIndex(), -1);
    // -1 asks for the default printer and is accepted even with an empty list, while 0 already
    // names a printer that does not exist.
    EXPECT_NO_THROW(P().SetPrinterIndex(-1));
    EXPECT_THROW(P().SetPrinterIndex(0), EPrinter);
    try {
        P().DeviceName();
        ADD_FAILURE() << "a device name without printers";
    } catch (const EPrinter& E) {
        EXPECT_EQ(E.Message(), "Não há impressora padrão selecionada");
    }
    EXPECT_THROW(P().DeviceCaps(TECHNOLOGY), EPrinter);
}

TEST_F(Printers, KindFollowsTheQueueTheDriverAndTheRegistryValue) {
    struct Case {
        QString Name, Driver;
        bool Raw;
        QString RegistryKey;  // under Software\Tarnex\Impressoras; empty: no value written
        QVariant Texto;       // an int is written as an integer, a string as a string
        TPrinterKind Kind;
    };
    // A queue counts as text when it is raw, when its driver name contains "generic text-only" in
    // any case, or when the integer Texto is 1. A string "1" does not count.
    const Case Cases[] = {
        {"Laser", "HP LaserJet 4", false, "", {}, pkGraphic},
        {"Crua", "Local Raw Printer", true, "", {}, pkText},
        {"Tty", "Generic Text-Only Printer", false, "", {}, pkText},
        {"Tty2", "generic text-only", false, "", {}, pkText},
        {"Marcada", "HP LaserJet 4", false, "Marcada", 1, pkText},
        {"Zero", "HP LaserJet 4", false, "Zero", 0, pkGraphic},
        {"Texto em string", "HP LaserJet 4", false, "Texto em string", QStringLiteral("1"), pkGraphic},
        {"\\\\srv\\Epson", "HP LaserJet 4", false, ",,srv,Epson", 1, pkText},  // "\" is written ","
        {"CrLf", "Generic Text-Only", false, "CrLf", 0, pkText},  // a 0 does not make a text queue graphic
    };
    QList<TPrinterInfo> List;
    // Printers are added in row order, so the row number serves as the printer index in the loop
    // further down.
    for (const Case& C : Cases) {
        List.append(Queue(C.Name, C.Driver, C.Raw));
        if (!C.RegistryKey.isEmpty()) {
            TRegistry Reg;
            Reg.SetRootKey(HKEY_CURRENT_USER);
            // The second argument creates the key when it does not exist yet.
            ASSERT_TRUE(Reg.OpenKey(RegistryBase + "\\" + C.RegistryKey, true));
            if (C.Texto.typeId() == QMetaType::Int) {
                Reg.WriteInteger("Texto", C.Texto.toInt());
            } else {
                Reg.WriteString("Texto", C.Texto.toString());
            }
        }
    }
    UseQueues(List);
    for (qsizetype I = 0; I < List.size(); ++I) {
        const Case& C = Cases[I];
        P().SetPrinterIndex(static_cast<Integer>(I));
        EXPECT_EQ(P().Kind(), C.Kind) << C.Name.toStdString();
        // In the Windows headers DT_RASPRINTER is 2 and DT_CHARSTREAM is 4, so this bit tells the
        // two technologies apart and must agree with Kind.
        const bool CharStream = (P().DeviceCaps(TECHNOLOGY) & 4) != 0;
        EXPECT_EQ(CharStream, C.Kind == pkText) << C.Name.toStdString();
    }

    // The value is read when asked: marking the current printer takes effect at once.
    P().SetPrinterIndex(0);
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKey(RegistryBase + "\\Laser", true));
    // WriteBool stores an integer, so this counts like the 1 in the Marcada row; no Refresh is
    // needed.
    Reg.WriteBool("Texto", true);
    EXPECT_EQ(P().Kind(), pkText);
}

TEST_F(Printers, DeviceCapsFromResolutionAndPaper) {
    // Different resolutions for X and Y show that each measure uses its own: 215.9 mm is 8.5
    // inches, times 600 gives 5100, and 279.4 mm is 11 inches, times 1200 gives 13200.
    TPrinterInfo Letter = Queue("Carta");
    Letter.XDpi = 600;
    Letter.YDpi = 1200;
    Letter.PaperWidthMm = 215.9;
    Letter.PaperHeightMm = 279.4;
    UseQueues({Letter});
    // No paper size is given, so A4 applies: 210 / 25.4 * 180 = 1488.2 gives 1488, and 297 / 25.4
    // * 180 = 2104.7 gives 2105, rounded to the nearest dot.
    rtl::AddFilePrinter("Arquivo", TempPath("a.prn"), pkText, 180);
    struct Case {
        QString Printer;
        Integer Index, Value;
    };
    const Case Cases[] = {
        {"Carta", LOGPIXELSX, 600},
        {"Carta", LOGPIXELSY, 1200},
        {"Carta", HORZRES, 5100},
        {"Carta", VERTRES, 13200},
        {"Carta", PHYSICALWIDTH, 5100},
        {"Carta", PHYSICALOFFSETX, 0},
        {"Carta", TECHNOLOGY, DT_RASPRINTER},
        {"Arquivo", LOGPIXELSY, 180},
        {"Arquivo", HORZRES, 1488},
        {"Arquivo", VERTRES, 2105},  // A4
        {"Arquivo", TECHNOLOGY, DT_CHARSTREAM},
        {"Arquivo", 12345, 0},
    };
    for (const Case& C : Cases) {
        // A misspelled name in the table would give -1 here, which quietly selects the default
        // printer instead of failing.
        P().SetPrinterIndex(static_cast<Integer>(P().Printers().indexOf(C.Printer)));
        EXPECT_EQ(P().DeviceCaps(C.Index), C.Value) << C.Printer.toStdString() << " caps " << C.Index;
    }
    // The last row left Arquivo current, so page width and height must equal its HORZRES and
    // VERTRES.
    EXPECT_EQ(P().PageWidth(), 1488);
    EXPECT_EQ(P().PageHeight(), 2105);
}

TEST_F(Printers, GraphicPrinterOffersOutlineFamiliesAndTextPrinterNone) {
    rtl::AddFilePrinter("Gráfica", TempPath("g.prn"), pkGraphic);
    rtl::AddFilePrinter("Texto", TempPath("t.prn"), pkText);

    // File printers follow the queues of the source, so 0 is Gráfica only while no queue is
    // listed.
    P().SetPrinterIndex(0);
    const QList<TPrinterFont> Fonts = P().Fonts();
    // The pointer returned points into Fonts, which stays unchanged while it is in use.
    const auto Find = [&Fonts](const QString& Name) -> const TPrinterFont* {
        for (const TPrinterFont& F : Fonts) {
            if (F.Name == Name) {
                return &F;
            }
        }
        return nullptr;
    };
    for (const char* Name : {"Arial", "Courier New", "Times New Roman", "Liberation Sans", "DejaVu Sans"}) {
        const TPrinterFont* F = Find(QLatin1String(Name));
        // Stops the test here, before the null pointer would be followed.
        ASSERT_NE(F, nullptr) << Name;
        EXPECT_EQ(F->PitchAndFamily, TMPF_TRUETYPE) << Name;
    }
    for (qsizetype I = 0; I < Fonts.size(); ++I) {
        EXPECT_EQ(Fonts[I].PitchAndFamily & TMPF_DEVICE, 0) << Fonts[I].Name.toStdString();
        if (I > 0) {
            // Strictly less, ignoring case: this checks the order and also rejects two names that
            // differ only in case.
            EXPECT_LT(Fonts[I - 1].Name.compare(Fonts[I].Name, Qt::CaseInsensitive), 0)
                << "sorted, each once: " << Fonts[I].Name.toStdString();
        }
    }

    P().SetPrinterIndex(1);
    EXPECT_TRUE(P().Fonts().isEmpty());
}

TEST_F(Printers, MeasuringCanvasFollowsThePrinterResolution) {
    rtl::AddFilePrinter("Matricial", TempPath("m.prn"), pkText, 180);
    rtl::AddFilePrinter("Laser", TempPath("l.prn"), pkGraphic, 300);
    const QString Text = QStringLiteral("0123456789 Relatório de vendas");

    // The image only gives the canvas a surface to measure on; nothing is drawn.
    QImage Screen(8, 8, QImage::Format_RGB32);
    TCanvas Reference(&Screen);
    Reference.Font()->SetPixelsPerInch(96);
    Reference.Font()->SetName("Courier New");
    Reference.Font()->SetSize(10);
    const Integer At96 = Reference.TextWidth(Text);
    // A zero width would make both the expected values and the tolerances below zero, and the
    // comparisons would prove nothing.
    ASSERT_GT(At96, 0);

    P().SetPrinterIndex(0);
    TCanvas* Canvas = P().Canvas();
    EXPECT_EQ(Canvas->Font()->PixelsPerInch(), 180);
    Canvas->Font()->SetName("Courier New");
    Canvas->Font()->SetSize(10);
    // Height is the size in dots, negative as for a character height: 10 points * 180 / 72 = 25.
    EXPECT_EQ(Canvas->Font()->Height(), -25);
    // The width should grow with the resolution, here by 180 / 96 = 1.875; the 3 percent leaves
    // room for glyph widths rounded to whole pixels.
    EXPECT_NEAR(Canvas->TextWidth(Text), At96 * 180.0 / 96, At96 * 180.0 / 96 * 0.03);

    // Another printer: same canvas, same point size, the new resolution.
    P().SetPrinterIndex(1);
    EXPECT_EQ(P().Canvas(), Canvas);
    EXPECT_EQ(Canvas->Font()->PixelsPerInch(), 300);
    EXPECT_EQ(Canvas->Font()->Size(), 10);
    // 10 * 300 / 72 = 41.67, rounded to 42. The point size is what survives the change of printer,
    // and the height is worked out anew.
    EXPECT_EQ(Canvas->Font()->Height(), -42);
    EXPECT_NEAR(Canvas->TextWidth(Text), At96 * 300.0 / 96, At96 * 300.0 / 96 * 0.03);
}

TEST_F(Printers, NoCupsServerGivesAnEmptyList) {
    // Starts at -1 so that a call that never finished is not mistaken for an empty list.
    qsizetype Count = -1;
    bool Raised = false;
    WithoutCupsServer([&] {
        // Caught inside the lambda because it runs on another thread, where an escaping exception
        // would end the process.
        try {
            Count = rtl::CupsPrinters().size();
        } catch (...) {
            Raised = true;
        }
    });
    EXPECT_FALSE(Raised);
    EXPECT_EQ(Count, 0);
}

// --- Raw channel ---------------------------------------------------------------------------------

class RawPrinterJob : public Printers {
protected:
    void SetUp() override {
        // The base goes first: its reset would otherwise drop the file printer added next.
        Printers::SetUp();
        rtl::AddFilePrinter("Arquivo", Out);
    }
    const QString Out = TempPath("saida.prn");
};

TEST_F(RawPrinterJob, FilePrinterWritesExactlyTheBytesAndRecordsPages) {
    // The lengths are given because the data is binary: Page2 begins with a zero byte, at which a
    // plain C string would end.
    const QByteArray Start("\x1b\x30", 2);
    const QByteArray Page1("\x1bP\x12 A\xe7\xe3o\r\n", 10);
    const QByteArray Page2("\x00\xff\x90\r\n\x0c", 6);
    {
        // The inner block destroys the job before the file is read.
        TRawPrinterJob Job("arquivo");  // names compare ignoring case
        EXPECT_EQ(Job.Printer().Name, "Arquivo");
        Job.Start("Relatório", "raw");
        EXPECT_EQ(Job.DocName(), "Relatório");
        Job.Write(Start);
        Job.StartPage();
        Job.Write(Page1);
        Job.Write(QByteArray());
        Job.EndPage();
        Job.StartPage();
        Job.Write(Page2);
        Job.End();  // ends the open page too
        EXPECT_FALSE(Job.Started());
        // 2 + 10 + 6 bytes; the empty Write adds nothing. A page runs from the offset at StartPage
        // to the offset just after its last byte, so the first is 2 to 12 and the second 12 to 18.
        EXPECT_EQ(Job.BytesWritten(), 18);
        ASSERT_EQ(Job.Pages().size(), 2);
        EXPECT_EQ(Job.Pages()[0].Start, 2);
        EXPECT_EQ(Job.Pages()[0].End, 12);
        EXPECT_EQ(Job.Pages()[1].Start, 12);
        EXPECT_EQ(Job.Pages()[1].End, 18);
    }
    EXPECT_EQ(ReadAll(Out), Start + Page1 + Page2) << "a finished job keeps its bytes when freed";

    // The next job on the same printer starts an empty file, and a job may be started again.
    TRawPrinterJob Job("Arquivo");
    Job.Start("1");
    Job.Write("um");
    Job.End();
    Job.Start("2");
    Job.Write("dois");
    Job.End();
    // Only the second document is there: Start empties the file on the same job object as well.
    EXPECT_EQ(ReadAll(Out), "dois");
}

TEST_F(RawPrinterJob, MisuseRaisesEPrinter) {
    struct Case {
        const char* What;
        std::function<void(TRawPrinterJob&)> Call;
        QString Message;
    };
    // In the rows with several calls only the last one should raise; the expected message tells
    // its failure from one in the calls before it.
    const Case Cases[] = {
        {"write before start", [](TRawPrinterJob& J) { J.Write("x"); }, "Nenhum documento iniciado"},
        {"page before start", [](TRawPrinterJob& J) { J.StartPage(); }, "Nenhum documento iniciado"},
        {"end before start", [](TRawPrinterJob& J) { J.End(); }, "Nenhum documento iniciado"},
        {"abort before start", [](TRawPrinterJob& J) { J.Abort(); }, "Nenhum documento iniciado"},
        {"start twice",
         [](TRawPrinterJob& J) {
             J.Start("a");
             J.Start("b");
         },
         "O documento já foi iniciado"},
        {"other data type", [](TRawPrinterJob& J) { J.Start("a", "EMF"); },
         "Tipo de dados não suportado: EMF"},
        {"page twice",
         [](TRawPrinterJob& J) {
             J.Start("a");
             J.StartPage();
             J.StartPage();
         },
         "A página já foi iniciada"},
        {"end page without page",
         [](TRawPrinterJob& J) {
             J.Start("a");
             J.EndPage();
         },
         "Nenhuma página iniciada"},
    };
    for (const Case& C : Cases) {
        // A new job for each row, since some rows leave a document started.
        TRawPrinterJob Job("Arquivo");
        try {
            C.Call(Job);
            ADD_FAILURE() << C.What << ": accepted";
        } catch (const EPrinter& E) {
            EXPECT_EQ(E.Message(), C.Message) << C.What;
        }
    }

    try {
        // An unknown name already raises in the constructor, before any Start.
        TRawPrinterJob Job("Inexistente");
        ADD_FAILURE() << "opened a printer that is not listed";
    } catch (const EPrinter& E) {
        EXPECT_EQ(E.Message(), "Impressora não encontrada: Inexistente");
    }

    // A CUPS queue whose server does not answer: the job is refused with CUPS's reason.
    UseQueues({Queue("Fila")});
    QString Message;
    bool Started = true;
    WithoutCupsServer([&] {
        // Opening the job needs no server; the connection matters first in Start. Its state is
        // copied out below because the job dies with the lambda.
        TRawPrinterJob Job("Fila");
        try {
            Job.Start("a");
            ADD_FAILURE() << "a raw job on a CUPS queue without a server";
        } catch (const EPrinter& E) {
            Message = E.Message();
        }
        Started = Job.Started();
    });
    // Only the beginning is compared, as the reason after the colon comes from CUPS and its
    // wording may vary.
    EXPECT_TRUE(Message.startsWith("Não foi possível criar o trabalho de impressão em Fila: "))
        << Message.toStdString();
    EXPECT_FALSE(Started);
}

TEST_F(RawPrinterJob, SystemFailuresRaiseTheSystemMessage) {
    // An existing directory under the name of the output file makes the open fail with EISDIR,
    // while "falta" is not created and gives ENOENT. On Linux /dev/full opens normally and refuses
    // each write with ENOSPC.
    ASSERT_TRUE(QDir().mkpath(TempPath("pasta")));
    struct Case {
        QString File;
        bool FailsAtStart;
        int Code;
    };
    const Case Cases[] = {
        {"/dev/full", false, ENOSPC},
        {TempPath("falta/saida.prn"), true, ENOENT},
        {TempPath("pasta"), true, EISDIR},
    };
    for (const Case& C : Cases) {
        // The same name each time, so each row replaces the printer of the one before.
        rtl::AddFilePrinter("Falha", C.File);
        const QString Expected = QStringLiteral("Erro de sistema. Código: %1.\r\n%2")
                                     .arg(C.Code)
                                     .arg(QString::fromLocal8Bit(std::strerror(C.Code)));
        TRawPrinterJob Job("Falha");
        try {
            Job.Start("a");
            EXPECT_FALSE(C.FailsAtStart) << C.File.toStdString() << ": opened";
            Job.StartPage();
            // The error has to surface in this call, not wait in a buffer until End.
            Job.Write("linha\r\n");
            ADD_FAILURE() << C.File.toStdString() << ": written";
        } catch (const EOSError& E) {
            EXPECT_EQ(E.Message(), Expected) << C.File.toStdString();
        }
        // A failed Start leaves no document open, but a failed Write leaves the job started, and
        // the caller still has to abort it.
        EXPECT_EQ(Job.Started(), !C.FailsAtStart) << C.File.toStdString();
        if (Job.Started()) {
            // Bytes that the system refused are not counted.
            EXPECT_EQ(Job.BytesWritten(), 0);
            EXPECT_NO_THROW(Job.Abort()) << "a failed job can still be aborted";
        }
    }
}

TEST_F(RawPrinterJob, AbortDiscardsTheJob) {
    {
        TRawPrinterJob Job("Arquivo");
        Job.Start("a");
        Job.StartPage();
        Job.Write("pagina 1\r\n");
        Job.Abort();
        // Aborted is what sets this state apart from a job never started, on which the same calls
        // raise EPrinter.
        EXPECT_TRUE(Job.Aborted());
        EXPECT_FALSE(Job.Started());
        // What the print loop does after cancelling is harmless.
        EXPECT_NO_THROW(Job.Write("fim"));
        EXPECT_NO_THROW(Job.EndPage());
        EXPECT_NO_THROW(Job.End());
        EXPECT_NO_THROW(Job.Abort());
    }
    // The file still has to exist, or ReadAll would return its marker; a graphic job, in contrast,
    // leaves no file after Abort.
    EXPECT_EQ(ReadAll(Out), "");

    // Freeing an unfinished job aborts it.
    {
        TRawPrinterJob Job("Arquivo");
        Job.Start("b");
        Job.Write("meio trabalho");
    }
    EXPECT_EQ(ReadAll(Out), "");

    // A device is left alone.
    rtl::AddFilePrinter("Nulo", "/dev/null");
    // Abort must neither fail on a device nor remove it, as it could with an ordinary output file.
    TRawPrinterJob Job("Nulo");
    Job.Start("c");
    Job.Write("x");
    EXPECT_NO_THROW(Job.Abort());
    EXPECT_TRUE(QFile::exists("/dev/null"));
}

}  // namespace

// --- Graphic jobs --------------------------------------------------------------------------------

class GraphicPrinterJob : public Printers {
protected:
    void SetUp() override {
        Printers::SetUp();
        rtl::AddFilePrinter("PDF", Out, pkGraphic, 150);
        // Looked up by name, so the tests draw on PDF wherever it stands in the list.
        P().SetPrinterIndex(P().Printers().indexOf("PDF"));
    }
    void TearDown() override {
        // Abort raises outside a job, so it is called only when a failed test left one running.
        if (P().Printing())
            P().Abort();
        // The orientation is kept in the shared printer object; set back here, the landscape test
        // does not affect the one after it.
        P().SetOrientation(poPortrait);
        Printers::TearDown();
    }
    // Returns standard output only. If the program is missing or fails to start, the text is empty
    // and the checks on its content fail, so pdfinfo and pdftotext must be installed.
    static QString Run(const QStringList& Arguments) {
        QProcess Proc;
        Proc.start(Arguments.first(), Arguments.mid(1));
        Proc.waitForFinished(30000);
        return QString::fromUtf8(Proc.readAllStandardOutput());
    }
    const QString Out = TempPath("saida.pdf");
};

TEST_F(GraphicPrinterJob, PagesDrawnOnTheCanvasEndAsOnePdfPageEach) {
    P().SetTitle("Balancete");
    P().BeginDoc();
    EXPECT_TRUE(P().Printing());
    EXPECT_EQ(P().PageNumber(), 1);
    // A4 at 150 dpi, the whole sheet.
    EXPECT_EQ(P().PageWidth(), 1240);
    EXPECT_EQ(P().PageHeight(), 1754);
    // Fetched once and used for all three pages, so NewPage must keep the same canvas object.
    TCanvas* C = P().Canvas();
    ASSERT_NE(C, nullptr);
    bool Primeira = true;
    for (const char* Texto : {"Primeira", "Segunda", "Terceira"}) {
        // BeginDoc has already opened page 1; NewPage before the other two texts gives three
        // pages, not four.
        if (!Primeira)
            P().NewPage();
        Primeira = false;
        C->Font()->SetName("Arial");
        C->Font()->SetSize(12);
        C->TextOut(100, 100, Texto);
        C->Rectangle(50, 50, 600, 400);
    }
    EXPECT_EQ(P().PageNumber(), 3);
    P().EndDoc();
    EXPECT_FALSE(P().Printing());

    ASSERT_TRUE(QFile::exists(Out));
    // Run after EndDoc, when the PDF is complete. A4 in points is 210 / 25.4 * 72 = 595 by 842.
    const QString Info = Run({"pdfinfo", Out});
    EXPECT_TRUE(Info.contains(QRegularExpression("Pages:\\s+3\\b"))) << Info.toStdString();
    EXPECT_TRUE(Info.contains(QRegularExpression("Page size:\\s+595 x 842 pts"))) << Info.toStdString();
    EXPECT_TRUE(Info.contains(QRegularExpression("Title:\\s+Balancete"))) << Info.toStdString();
    const QString Text = Run({"pdftotext", "-layout", Out, "-"});
    const qsizetype A = Text.indexOf("Primeira"), B = Text.indexOf("Segunda"), D = Text.indexOf("Terceira");
    // The chain also proves that all three were found: a missing text gives -1 and breaks it.
    EXPECT_TRUE(A >= 0 && A < B && B < D) << Text.toStdString();
    // pdftotext ends each page with a form feed.
    EXPECT_EQ(Text.count(QChar('\f')), 3);
}

TEST_F(GraphicPrinterJob, LandscapeSwapsThePageAndTheMeasuringCanvasComesBackAfterTheJob) {
    // Taken before the job to check two things: printing uses a canvas of its own, and afterwards
    // the very same measuring canvas is back.
    TCanvas* Medida = P().Canvas();
    P().SetOrientation(poLandscape);
    EXPECT_EQ(P().PageWidth(), 1754);
    EXPECT_EQ(P().PageHeight(), 1240);
    P().BeginDoc();
    EXPECT_NE(P().Canvas(), Medida);
    EXPECT_EQ(P().PageWidth(), 1754);
    EXPECT_EQ(P().PageHeight(), 1240);
    P().Canvas()->TextOut(10, 10, "Paisagem");
    P().EndDoc();
    EXPECT_EQ(P().Canvas(), Medida);
    EXPECT_TRUE(Run({"pdfinfo", Out}).contains(QRegularExpression("Page size:\\s+842 x 595 pts")));
}

TEST_F(GraphicPrinterJob, AbortLeavesNoFileAndMisuseRaises) {
    P().BeginDoc();
    P().Canvas()->TextOut(10, 10, "Cancelado");
    try {
        // The refused call must not disturb the job already running, which the Abort below still
        // has to find.
        P().BeginDoc();
        ADD_FAILURE() << "a second job while printing";
    } catch (const EPrinter& E) {
        EXPECT_EQ(E.Message(), "A impressora já está imprimindo");
    }
    P().Abort();
    EXPECT_FALSE(P().Printing());
    EXPECT_FALSE(QFile::exists(Out));
    // The element type is spelled out because each lambda has a type of its own.
    for (const auto& Call : std::initializer_list<std::function<void()>>{
             [] { P().NewPage(); }, [] { P().EndDoc(); }, [] { P().Abort(); }}) {
        try {
            Call();
            ADD_FAILURE() << "accepted outside a job";
        } catch (const EPrinter& E) {
            EXPECT_EQ(E.Message(), "A impressora não está imprimindo");
        }
    }

    // A file that cannot be written: no job is left behind.
    rtl::AddFilePrinter("PDF", TempPath("sem-pasta/saida.pdf"), pkGraphic, 150);
    try {
        // The new printer replaced PDF under the same name and so is still the current one. Its
        // folder was never created, so the failure appears here and not when the printer is added.
        P().BeginDoc();
        ADD_FAILURE() << "started a job on a file that cannot be written";
    } catch (const EPrinter& E) {
        EXPECT_EQ(E.Message(), "Não foi possível iniciar a impressão em PDF");
    }
    EXPECT_FALSE(P().Printing());
}

TEST(PrinterStatus, CupsStatesAndReasonsMapOntoStatusFlags) {
    // In CUPS state 3 is idle, 4 processing and 5 stopped. Reasons may end in -error, -warning or
    // -report; the last row shows that flags add up and that spaces and case are ignored. An
    // unknown reason sets no flag.
    const struct {
        Integer State;
        QStringList Reasons;
        Cardinal Flags;
    } Cases[] = {
        {3, {"none"}, 0},
        {3, {}, 0},
        {4, {"none"}, PRINTER_STATUS_PRINTING},
        {5, {"paused"}, PRINTER_STATUS_PAUSED},
        {3, {"media-empty-error"}, PRINTER_STATUS_PAPER_OUT},
        {3, {"media-needed-warning"}, PRINTER_STATUS_PAPER_OUT},
        {3, {"media-jam-error"}, PRINTER_STATUS_PAPER_JAM},
        {3, {"toner-low-report"}, PRINTER_STATUS_TONER_LOW},
        {3, {"marker-supply-empty-error"}, PRINTER_STATUS_NO_TONER},
        {3, {"cover-open-error"}, PRINTER_STATUS_DOOR_OPEN},
        {3, {"offline-report"}, PRINTER_STATUS_OFFLINE},
        {3, {"other-error"}, PRINTER_STATUS_ERROR},
        {3, {"cups-unknown-reason"}, 0},
        {4,
         {"media-empty-error", " Toner-Low-Warning "},
         PRINTER_STATUS_PRINTING | PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_TONER_LOW},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(rtl::CupsStatusFlags(C.State, C.Reasons), C.Flags)
            << C.State << " " << C.Reasons.join(',').toStdString();
    }
}

namespace {

// A file printed as a detected-type job reaches the default printer as it is; a missing file or
// no printer raise before anything is sent.
TEST_F(RawPrinterJob, PrintFileSendsTheFileToTheDefaultPrinter) {
    const QString Pdf = TempPath("nota.pdf");
    QByteArray Conteudo("%PDF-1.4\n");
    // The pattern repeats every 251 bytes, which does not divide block sizes such as 4096 or
    // 65536, so a lost or repeated block would shift it and be noticed.
    for (int I = 0; I < 70000; ++I) {
        Conteudo += static_cast<char>(I % 251);
    }
    {
        // The block closes the file, so all its bytes are on disk before PrintFile reads it.
        QFile F(Pdf);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Conteudo);
    }
    // Without a printer name the default is used: Arquivo, though it was never marked or chosen as
    // such.
    rtl::PrintFile(Pdf);
    EXPECT_EQ(rtl::DefaultPrinterName().toStdString(), "Arquivo");
    // Compared inside EXPECT_TRUE, so a mismatch does not print 70,000 bytes.
    EXPECT_TRUE(ReadAll(Out) == Conteudo);
    EXPECT_THROW(rtl::PrintFile(TempPath("nao-existe.pdf")), EPrinter);
    EXPECT_THROW(rtl::PrintFile(Pdf, QStringLiteral("Nenhuma")), EPrinter);
    TRawPrinterJob Job(QStringLiteral("Arquivo"));
    // "auto" is accepted as a data type beside "raw", whereas "EMF" is refused.
    EXPECT_NO_THROW(Job.Start("auto", "auto"));
    Job.Abort();
}

}  // namespace
