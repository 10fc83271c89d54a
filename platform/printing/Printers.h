#pragma once
// The platform's printer object and raw spooler channel, for what reports need before a job:
// the printer list and the current printer, its device name, port and kind, its resolution
// and page size, a measuring canvas at its resolution with the fonts it offers, and raw jobs.
//
// Printers come from a source, by default the CUPS destinations (no CUPS server: an empty
// list, no error), followed by the printers added with rtl::AddFilePrinter. A printer on the
// port "FILE:" writes its raw jobs into its file and its graphic jobs as a PDF file; CUPS queues
// receive both through the CUPS server.
//
// A printer is a text printer (DeviceCaps(TECHNOLOGY) = DT_CHARSTREAM) when its queue is raw,
// when its driver is "Generic Text-Only", or when the integer value "Texto" under
// HKEY_CURRENT_USER "Software\Tarnex\Impressoras\<name>" (each "\" of the name written as ",")
// is not 0; otherwise it is a graphic printer (DT_RASPRINTER).
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class QPrinter;
class TCanvas;

TARNEX_DECLARE_EXCEPTION(EPrinter, Exception)

enum TPrinterKind { pkGraphic, pkText };
enum TPrinterOrientation { poPortrait, poLandscape };

// Indexes of TPrinter::DeviceCaps, with the platform's values.
inline constexpr Integer TECHNOLOGY = 2;
inline constexpr Integer HORZRES = 8;
inline constexpr Integer VERTRES = 10;
inline constexpr Integer LOGPIXELSX = 88;
inline constexpr Integer LOGPIXELSY = 90;
inline constexpr Integer PHYSICALWIDTH = 110;
inline constexpr Integer PHYSICALHEIGHT = 111;
inline constexpr Integer PHYSICALOFFSETX = 112;
inline constexpr Integer PHYSICALOFFSETY = 113;
// Values of TECHNOLOGY: bit 2 set means a character-stream device.
inline constexpr Integer DT_RASPRINTER = 2;
inline constexpr Integer DT_CHARSTREAM = 4;
// Pitch-and-family flags of a printer font.
inline constexpr Byte TMPF_TRUETYPE = 4;
inline constexpr Byte TMPF_DEVICE = 8;

// One printer as its source describes it.
struct TPrinterInfo {
    QString Name;
    // "FILE:" for a file printer; a CUPS queue's device URI.
    QString Port;
    // Make and model ("Generic Text-Only Printer", "Local Raw Printer").
    QString Driver;
    QString Comment;
    QString Location;
    bool Default = false;
    // The queue passes the bytes to the device as they are.
    bool Raw = false;
    Integer XDpi = 300;
    Integer YDpi = 300;
    double PaperWidthMm = 210;
    double PaperHeightMm = 297;
    // Where a printer on "FILE:" writes its raw jobs.
    QString FileName;
    // The platform's printer status flags (0 ready, PRINTER_STATUS_* values) and the jobs
    // waiting in its queue.
    Cardinal Status = 0;
    Integer Jobs = 0;
};

// The platform's printer status flags that CUPS states and reasons map onto.
inline constexpr Cardinal PRINTER_STATUS_PAUSED = 0x1;
inline constexpr Cardinal PRINTER_STATUS_ERROR = 0x2;
inline constexpr Cardinal PRINTER_STATUS_PAPER_JAM = 0x8;
inline constexpr Cardinal PRINTER_STATUS_PAPER_OUT = 0x10;
inline constexpr Cardinal PRINTER_STATUS_PAPER_PROBLEM = 0x40;
inline constexpr Cardinal PRINTER_STATUS_OFFLINE = 0x80;
inline constexpr Cardinal PRINTER_STATUS_PRINTING = 0x400;
inline constexpr Cardinal PRINTER_STATUS_OUTPUT_BIN_FULL = 0x800;
inline constexpr Cardinal PRINTER_STATUS_PROCESSING = 0x4000;
inline constexpr Cardinal PRINTER_STATUS_WARMING_UP = 0x10000;
inline constexpr Cardinal PRINTER_STATUS_TONER_LOW = 0x20000;
inline constexpr Cardinal PRINTER_STATUS_NO_TONER = 0x40000;
inline constexpr Cardinal PRINTER_STATUS_USER_INTERVENTION = 0x100000;
inline constexpr Cardinal PRINTER_STATUS_OUT_OF_MEMORY = 0x200000;
inline constexpr Cardinal PRINTER_STATUS_DOOR_OPEN = 0x400000;

struct TPrinterFont {
    QString Name;
    Byte PitchAndFamily = 0;
};

using TPrinterSource = std::function<QList<TPrinterInfo>()>;

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // Names in the source's order; read from the source on first use and on Refresh.
    QStringList Printers();
    // Reads the source again; the current printer stays when its name is still listed,
    // otherwise the default printer becomes current.
    void Refresh();

    // The current printer: the default one (the source's default, else the first) until one
    // is chosen; -1 when there is no printer.
    Integer PrinterIndex();
    // -1 chooses the default printer; EPrinter "Índice de impressora fora dos limites" for
    // any other index outside the list.
    void SetPrinterIndex(Integer Value);

    // The current printer's description; EPrinter "Não há impressora padrão selecionada"
    // when there is no printer (so for everything below that describes the current printer).
    TPrinterInfo Info();
    // The description of the printer at Index of Printers(); EPrinter "Índice de impressora
    // fora dos limites" outside the list.
    TPrinterInfo Info(Integer Index);
    QString DeviceName() { return Info().Name; }
    QString Port() { return Info().Port; }
    QString DriverName() { return Info().Driver; }
    TPrinterKind Kind();

    // The platform's GetDeviceCaps on the printer: resolution, printable and physical page
    // size in pixels (the whole sheet is printable here), TECHNOLOGY; 0 for other indexes.
    Integer DeviceCaps(Integer Index);
    Integer PageWidth() { return DeviceCaps(HORZRES); }
    Integer PageHeight() { return DeviceCaps(VERTRES); }

    // Fonts a graphic printer offers: the installed families and the Windows faces whose
    // stand-ins are installed (platform/widgets/Fonts.h), sorted, TMPF_TRUETYPE for outline
    // faces; no device fonts. A text printer offers none.
    QList<TPrinterFont> Fonts();

    // A canvas for measuring on the current printer: its font's PixelsPerInch follows the
    // printer's vertical resolution (the point size is kept). It draws nothing.
    TCanvas* Canvas();
    // The device behind Canvas, for another measuring canvas (set its font's PixelsPerInch
    // to DeviceCaps(LOGPIXELSY)).
    QImage* Handle() { return &FDevice; }

    // Graphic jobs. The title names the document; the orientation (also of DeviceCaps' page
    // sizes) applies to the next job.
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    TPrinterOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TPrinterOrientation Value) { FOrientation = Value; }
    // Between BeginDoc and EndDoc or Abort.
    bool Printing() const { return FJob != nullptr; }
    // Pages of the running job so far (1 after BeginDoc).
    Integer PageNumber() const { return FPageNumber; }
    // Starts a job on the current printer: a printer on "FILE:" writes a PDF into its file, a
    // CUPS queue receives it through Qt's print support. Canvas() draws on its page from then on,
    // at the printer's resolution, the whole sheet printable. EPrinter "A impressora já está
    // imprimindo" during a job, "Não foi possível iniciar a impressão em <name>" when the device
    // refuses.
    void BeginDoc();
    // The next page; EPrinter outside a job or when the device refuses.
    void NewPage();
    // Completes the job (the PDF file is complete when it returns).
    void EndDoc();
    // Ends the job without completing it: a file printer's file is removed.
    void Abort();

private:
    void CheckPrinting() const;
    void DropJob();

    QImage FDevice;
    std::unique_ptr<TCanvas> FCanvas;
    QString FTitle;
    TPrinterOrientation FOrientation = poPortrait;
    std::unique_ptr<QPrinter> FJob;
    std::unique_ptr<TCanvas> FJobCanvas;
    TPrinterInfo FJobInfo;
    Integer FPageNumber = 0;
};

namespace rtl {
// The process's printer object (never freed; its canvas goes with the application).
TPrinter& Printer();

// Status flags of a CUPS printer-state (3 idle, 4 processing, 5 stopped) and its
// printer-state-reasons ("media-empty-error", "toner-low-warning"...; suffixes ignored).
Cardinal CupsStatusFlags(Integer State, const QStringList& Reasons);
// The CUPS destinations ("name/instance" for instances); empty when no server answers.
QList<TPrinterInfo> CupsPrinters();
// Replaces the source of the printer list (an empty function: the CUPS destinations) and
// reads it; returns the previous source.
TPrinterSource SetPrinterSource(TPrinterSource Source);
// Adds, or replaces by name, a printer on the port "FILE:" whose raw jobs write FileName.
// A text printer has the driver "Generic Text-Only" and a raw queue.
void AddFilePrinter(const QString& Name, const QString& FileName, TPrinterKind Kind = pkText,
                    Integer Dpi = 300);
// Back to the CUPS source, without added printers, on the default printer.
void ResetPrinters();
// The listed default printer's name (else the first); empty without printers.
QString DefaultPrinterName();
// Sends the file's bytes as one job whose document type the server detects (the data type
// "AUTO") to the printer of that name, the default printer when empty; the job is titled with
// the file's name. EPrinter with the server's message when the printer cannot take the kind.
void PrintFile(const QString& FileName, const QString& PrinterName = QString());
}  // namespace rtl

// A raw job on the spooler: OpenPrinter at creation, StartDocPrinter (Start), StartPagePrinter,
// WritePrinter, EndPagePrinter, EndDocPrinter (End) or AbortPrinter (Abort), ClosePrinter when
// freed (which aborts an unfinished document). Misuse raises EPrinter; a failing system call
// raises EOSError "Erro de sistema. Código: <errno>.\r\n<system message>".
class TRawPrinterJob {
public:
    struct TPage {
        Int64 Start = 0;
        // -1 while the page is open.
        Int64 End = -1;
    };

    // EPrinter "Impressora não encontrada: <name>" when no listed printer has that name
    // (compared ignoring case).
    explicit TRawPrinterJob(const QString& PrinterName);
    ~TRawPrinterJob();
    TRawPrinterJob(const TRawPrinterJob&) = delete;
    TRawPrinterJob& operator=(const TRawPrinterJob&) = delete;

    const TPrinterInfo& Printer() const { return FInfo; }
    const QString& DocName() const { return FDocName; }
    bool Started() const { return FStarted; }
    bool InPage() const { return FInPage; }
    bool Aborted() const { return FAborted; }
    Int64 BytesWritten() const { return FBytesWritten; }
    // Byte offsets of the pages started so far, in order.
    const QList<TPage>& Pages() const { return FPages; }

    // The data type "RAW", or "AUTO" for a document whose type the CUPS server detects (any
    // case). A file printer creates or empties its file; a CUPS queue gets a job whose one
    // document is sent as it is written (EPrinter with CUPS's message when the server refuses).
    void Start(const QString& DocName, const QString& DataType = QStringLiteral("RAW"));
    void StartPage();
    void EndPage();
    // Writes all of Data or raises; bytes may be written outside pages.
    void Write(const QByteArray& Data);
    // Ends an open page and the document.
    void End();
    // Discards the job and ends the document: a regular file is emptied, a CUPS job cancelled,
    // and later Write, EndPage and End do nothing.
    void Abort();

private:
    void CheckStarted() const;
    void CloseSink(bool Raise);
    [[noreturn]] void RaiseCups(const QString& What) const;
    // The state of a document just started.
    void Begin(const QString& DocName);

    TPrinterInfo FInfo;
    QString FDocName;
    int FFd = -1;
    // The CUPS job and its queue (without "/instance"); 0 for a file printer.
    int FCupsJob = 0;
    QByteArray FCupsQueue;
    bool FStarted = false;
    bool FInPage = false;
    bool FAborted = false;
    Int64 FBytesWritten = 0;
    QList<TPage> FPages;
};
