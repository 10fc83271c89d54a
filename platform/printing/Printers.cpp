/*
 * Keeps one process-wide list of printers behind a mutex and prints in two ways: drawn pages
 * through QPrinter, and raw bytes through a CUPS request or a file descriptor. The list is read
 * lazily by Load, which merges the source's printers with the added ones; the current printer is
 * worked out from it at each call. Both kinds of job copy the printer's description when they are
 * set up, so a later change of the list does not reach a running job. A drawn job goes BeginDoc,
 * drawing on Canvas with NewPage between pages, then EndDoc or Abort. A raw job goes Start, Write
 * with optional page marks, then End or Abort.
 */
#include "platform/printing/Printers.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/classes/Registry.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Graphics.h"

namespace {

// The port that selects file output over a CUPS queue, for drawn and raw jobs alike; it is
// compared ignoring case.
const QString FilePort = QStringLiteral("FILE:");

// Shared by TPrinter, TRawPrinterJob and the rtl functions. The mutex is not recursive, so code
// that holds it must not call a function that locks it again.
struct TPrinterState {
    std::mutex Mutex;
    // Empty means rtl::CupsPrinters. Load calls it with the mutex held, so a source that asks
    // TPrinter for its list would lock the same mutex twice.
    TPrinterSource Source;
    // Kept apart from List so that each new reading of the source can merge them in again.
    QList<TPrinterInfo> Added;
    QList<TPrinterInfo> List;
    // False makes the next Load read the source, whatever its Again argument says.
    bool Loaded = false;
    // The chosen printer by name, so it survives a new reading of the list; empty: the default.
    QString Chosen;
};

// Built on first use, so it is ready even for a caller that runs while other static objects are
// being constructed.
TPrinterState& State() {
    static TPrinterState Instance;
    return Instance;
}

// Returns the first match ignoring case, or -1. Lookup, choice and replacement by name all go
// through here, so "Laser" and "LASER" count as the same printer.
qsizetype IndexOfName(const QList<TPrinterInfo>& List, const QString& Name) {
    for (qsizetype I = 0; I < List.size(); ++I) {
        if (List[I].Name.compare(Name, Qt::CaseInsensitive) == 0) {
            return I;
        }
    }
    return -1;
}

// Caller holds the mutex.
void Load(TPrinterState& S, bool Again) {
    if (S.Loaded && !Again) {
        return;
    }
    // The new list is built in a local variable; if the source throws, the previous list stays in
    // place.
    QList<TPrinterInfo> List = S.Source ? S.Source() : rtl::CupsPrinters();
    for (const TPrinterInfo& Info : S.Added) {
        // An added printer takes the place of a source printer with the same name and keeps its
        // position; other added printers go to the end. With source A, B and added b, C the result
        // is A, b, C.
        const qsizetype At = IndexOfName(List, Info.Name);
        if (At >= 0) {
            List[At] = Info;
        } else {
            List.append(Info);
        }
    }
    S.List = std::move(List);
    S.Loaded = true;
}

// Caller holds the mutex; the list is loaded.
qsizetype CurrentIndex(const TPrinterState& S) {
    if (S.List.isEmpty()) {
        return -1;
    }
    // A chosen name that is no longer listed is passed over but not forgotten: the default stands
    // in for it, and the choice counts again once the name is back in the list.
    if (!S.Chosen.isEmpty()) {
        const qsizetype At = IndexOfName(S.List, S.Chosen);
        if (At >= 0) {
            return At;
        }
    }
    for (qsizetype I = 0; I < S.List.size(); ++I) {
        if (S.List[I].Default) {
            return I;
        }
    }
    // No entry is marked as default, so the first one serves; the list is known not to be empty
    // here.
    return 0;
}

// Answers false when the key is absent, the value is not an integer or the registry raises, so a
// printer is a text printer by registry only on a readable, nonzero integer.
bool RegistryMarksText(const QString& Name) {
    try {
        TRegistry Reg(KEY_READ);
        Reg.SetRootKey(HKEY_CURRENT_USER);
        // A backslash would separate registry keys, so the name \\srv\laser is looked up as the
        // single key ,,srv,laser.
        QString Key = Name;
        Key.replace(QLatin1Char('\\'), QLatin1Char(','));
        if (!Reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Tarnex\\Impressoras\\") + Key)) {
            return false;
        }
        const QString Value = QStringLiteral("Texto");
        // The type is tested first, so ReadInteger is reached only for an integer value.
        return Reg.GetDataType(Value) == rdInteger && Reg.ReadInteger(Value) != 0;
    } catch (const ERegistryException&) {
        return false;
    }
}

// The registry is consulted last, only when neither the raw flag nor the driver name has settled
// the question.
TPrinterKind KindOf(const TPrinterInfo& Info) {
    if (Info.Raw || Info.Driver.contains(QLatin1String("Generic Text-Only"), Qt::CaseInsensitive) ||
        RegistryMarksText(Info.Name)) {
        return pkText;
    }
    return pkGraphic;
}

// "600dpi", "300x600dpi".
void ParseResolution(const QString& Text, TPrinterInfo& Info) {
    static const QRegularExpression Pattern(QStringLiteral("^\\s*(\\d{1,5})(?:x(\\d{1,5}))?\\s*dpi\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch M = Pattern.match(Text);
    if (!M.hasMatch()) {
        return;
    }
    const Integer X = M.captured(1).toInt();
    const Integer Y = M.hasCaptured(2) ? M.captured(2).toInt() : X;
    if (X > 0 && Y > 0) {
        Info.XDpi = X;
        Info.YDpi = Y;
    }
}

// PWG self-describing names ("iso_a4_210x297mm", "na_letter_8.5x11in") and the common names.
void ParseMedia(const QString& Text, TPrinterInfo& Info) {
    static const QRegularExpression Pwg(
        QStringLiteral("_(\\d{1,4}(?:\\.\\d+)?)x(\\d{1,4}(?:\\.\\d+)?)(mm|in)$"));
    const QRegularExpressionMatch M = Pwg.match(Text);
    if (M.hasMatch()) {
        const double Unit = M.captured(3) == QLatin1String("in") ? 25.4 : 1.0;
        const double W = M.captured(1).toDouble() * Unit;
        const double H = M.captured(2).toDouble() * Unit;
        if (W > 0 && H > 0) {
            Info.PaperWidthMm = W;
            Info.PaperHeightMm = H;
        }
        // A name in the self-describing form is never looked up among the common names, even when
        // one of its sizes is zero.
        return;
    }
    struct TNamed {
        const char* Name;
        double W, H;
    };
    static constexpr TNamed Named[] = {{"A4", 210, 297},
                                       {"A3", 297, 420},
                                       {"A5", 148, 210},
                                       {"Letter", 215.9, 279.4},
                                       {"Legal", 215.9, 355.6}};
    for (const TNamed& N : Named) {
        if (Text.compare(QLatin1String(N.Name), Qt::CaseInsensitive) == 0) {
            Info.PaperWidthMm = N.W;
            Info.PaperHeightMm = N.H;
            return;
        }
    }
}

// The code is passed in rather than read from errno here, because callers may have to close a
// descriptor first, which can change errno.
[[noreturn]] void RaiseOSError(int Code) {
    throw EOSError(QStringLiteral("Erro de sistema. Código: %1.\r\n%2")
                       .arg(Code)
                       .arg(QString::fromLocal8Bit(std::strerror(Code))));
}

// Windows faces a Windows printer offers, listed under their own names when their stand-in is
// installed.
constexpr const char* WindowsFaces[] = {"Arial",   "Courier New",    "Times New Roman",      "Tahoma",
                                        "Verdana", "Lucida Console", "Microsoft Sans Serif", "Segoe UI"};

}  // namespace

// --- TPrinter ---------------------------------------------------------------------------------------

TPrinter::TPrinter() = default;
// Defined here, where QPrinter and TCanvas are complete types, as the unique_ptr members need for
// deletion.
TPrinter::~TPrinter() = default;

QStringList TPrinter::Printers() {
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    Load(S, false);
    QStringList Names;
    Names.reserve(S.List.size());
    for (const TPrinterInfo& Info : S.List) {
        Names.append(Info.Name);
    }
    return Names;
}

void TPrinter::Refresh() {
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    // Only the list is replaced; the chosen name stays, and CurrentIndex looks it up afresh in the
    // new list.
    Load(S, true);
}

Integer TPrinter::PrinterIndex() {
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    Load(S, false);
    return static_cast<Integer>(CurrentIndex(S));
}

// The index is turned into a name at once, so the choice follows the printer when a later reading
// puts it at another position.
void TPrinter::SetPrinterIndex(Integer Value) {
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    Load(S, false);
    if (Value == -1) {
        S.Chosen.clear();
        return;
    }
    if (Value < 0 || Value >= S.List.size()) {
        throw EPrinter(QStringLiteral("Índice de impressora fora dos limites"));
    }
    S.Chosen = S.List[Value].Name;
}

TPrinterInfo TPrinter::Info() {
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    Load(S, false);
    const qsizetype At = CurrentIndex(S);
    if (At < 0) {
        throw EPrinter(QStringLiteral("Não há impressora padrão selecionada"));
    }
    return S.List[At];
}

TPrinterInfo TPrinter::Info(Integer Index) {
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    Load(S, false);
    if (Index < 0 || Index >= S.List.size()) {
        throw EPrinter(QStringLiteral("Índice de impressora fora dos limites"));
    }
    return S.List[Index];
}

TPrinterKind TPrinter::Kind() {
    return KindOf(Info());
}

// During a job the answers come from the job's own printer and orientation; otherwise they come
// from the current printer and the orientation set for the next job.
Integer TPrinter::DeviceCaps(Integer Index) {
    const TPrinterInfo I = FJob ? FJobInfo : Info();
    const bool Landscape =
        FJob ? FJob->pageLayout().orientation() == QPageLayout::Landscape : FOrientation == poLandscape;
    // Landscape swaps the paper's sides but not the two resolutions.
    const double WidthMm = Landscape ? I.PaperHeightMm : I.PaperWidthMm;
    const double HeightMm = Landscape ? I.PaperWidthMm : I.PaperHeightMm;
    switch (Index) {
        case TECHNOLOGY:
            return KindOf(I) == pkText ? DT_CHARSTREAM : DT_RASPRINTER;
        case LOGPIXELSX:
            return I.XDpi;
        case LOGPIXELSY:
            return I.YDpi;
        case HORZRES:
        case PHYSICALWIDTH:
            // Without a job the size is computed from the paper: A4 at 300 dpi is 210 / 25.4 * 300
            // = 2480 pixels wide and 297 / 25.4 * 300 = 3508 high, after rounding.
            return FJob ? FJob->width() : qRound(WidthMm / 25.4 * I.XDpi);
        case VERTRES:
        case PHYSICALHEIGHT:
            return FJob ? FJob->height() : qRound(HeightMm / 25.4 * I.YDpi);
        default:
            return 0;
    }
}

QList<TPrinterFont> TPrinter::Fonts() {
    // QFontDatabase needs a QGuiApplication, so a process with only a core application gets an
    // empty list. Kind raises EPrinter when there is no printer at all.
    if (Kind() == pkText || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {};
    }
    QList<TPrinterFont> Fonts;
    QSet<QString> Seen;
    const auto Add = [&](const QString& Name, const QString& Family) {
        if (Seen.contains(Name.toLower())) {
            return;
        }
        Seen.insert(Name.toLower());
        Fonts.append({Name, QFontDatabase::isSmoothlyScalable(Family) ? TMPF_TRUETYPE : Byte(0)});
    };
    for (const QString& Family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(Family)) {
            Add(Family, Family);
        }
    }
    for (const char* Face : WindowsFaces) {
        const QString Name = QLatin1String(Face);
        const QString StandIn = rtl::FontFaceFor(Name);
        if (QFontDatabase::hasFamily(StandIn)) {
            Add(Name, StandIn);
        }
    }
    std::sort(Fonts.begin(), Fonts.end(), [](const TPrinterFont& A, const TPrinterFont& B) {
        return A.Name.compare(B.Name, Qt::CaseInsensitive) < 0;
    });
    return Fonts;
}

// During a job this is the job's drawing canvas. Otherwise it is the measuring canvas, brought to
// the current printer's resolution at each call, so a caller should ask again after choosing
// another printer.
TCanvas* TPrinter::Canvas() {
    if (FJobCanvas) {
        return FJobCanvas.get();
    }
    if (!FCanvas) {
        FCanvas = std::make_unique<TCanvas>(&FDevice);
        // Fonts must not outlive the application's font database.
        qAddPostRoutine([] { rtl::Printer().FCanvas.reset(); });
    }
    TPrinterState& S = State();
    // Stays 0 when there is no printer; the font then keeps its resolution and, unlike Info,
    // nothing is raised.
    Integer Dpi = 0;
    {
        std::lock_guard<std::mutex> Lock(S.Mutex);
        Load(S, false);
        const qsizetype At = CurrentIndex(S);
        if (At >= 0) {
            Dpi = S.List[At].YDpi;
        }
    }
    TFont* Font = FCanvas->Font();
    if (Dpi > 0 && Font->PixelsPerInch() != Dpi) {
        // The point size is read before the resolution changes and set again after it, so text
        // keeps its size in points while its size in pixels follows the printer.
        const Integer Size = Font->Size();
        Font->SetPixelsPerInch(Dpi);
        Font->SetSize(Size);
    }
    return FCanvas.get();
}

// --- Graphic jobs ----------------------------------------------------------------------------------

void TPrinter::CheckPrinting() const {
    if (!FJob) {
        throw EPrinter(QStringLiteral("A impressora não está imprimindo"));
    }
}

void TPrinter::DropJob() {
    // The canvas goes first because its painter works on the QPrinter that the next line deletes.
    FJobCanvas.reset();
    FJob.reset();
    FPageNumber = 0;
}

// The job is built in local variables and moved into the fields only once its painter is active,
// so a failure on the way leaves Printing false and the object ready for another try.
void TPrinter::BeginDoc() {
    if (FJob) {
        throw EPrinter(QStringLiteral("A impressora já está imprimindo"));
    }
    // Taken once, so the port, paper and resolution belong to the same printer even if the current
    // one changes meanwhile.
    const TPrinterInfo I = Info();
    auto Job = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (I.Port.compare(FilePort, Qt::CaseInsensitive) == 0) {
        if (I.FileName.isEmpty()) {
            throw EPrinter(QStringLiteral("Impressora sem arquivo de saída: %1").arg(I.Name));
        }
        Job->setOutputFormat(QPrinter::PdfFormat);
        Job->setOutputFileName(I.FileName);
    } else {
        Job->setOutputFormat(QPrinter::NativeFormat);
        Job->setPrinterName(I.Name);
    }
    // Resolution and page layout are set before the canvas asks for its painter, since QPrinter
    // wants them fixed by the time painting begins. The lower bound of 1 covers a source that
    // reports zero or less.
    Job->setResolution(std::max(I.XDpi, 1));
    // With the full page, coordinates start at the corner of the sheet and the printer's width and
    // height cover all of it, which is what DeviceCaps reports.
    Job->setFullPage(true);
    Job->setPageSize(QPageSize(QSizeF(I.PaperWidthMm, I.PaperHeightMm), QPageSize::Millimeter));
    Job->setPageOrientation(FOrientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    Job->setDocName(FTitle);
    auto JobCanvas = std::make_unique<TCanvas>(Job.get());
    JobCanvas->Font()->SetPixelsPerInch(std::max(I.YDpi, 1));
    JobCanvas->Font()->SetSize(10);
    // The painter begins the job; a device that refuses leaves no job behind.
    if (JobCanvas->Handle() == nullptr || !JobCanvas->Handle()->isActive()) {
        JobCanvas.reset();
        throw EPrinter(QStringLiteral("Não foi possível iniciar a impressão em %1").arg(I.Name));
    }
    FJobInfo = I;
    FJob = std::move(Job);
    FJobCanvas = std::move(JobCanvas);
    FPageNumber = 1;
}

void TPrinter::NewPage() {
    CheckPrinting();
    // QPrinter starts a new page only while a painter is active on it, so the handle is asked for
    // first. The page count goes up only after the device has accepted the page.
    FJobCanvas->Handle();
    if (!FJob->newPage()) {
        throw EPrinter(QStringLiteral("Não foi possível iniciar uma nova página em %1").arg(FJobInfo.Name));
    }
    ++FPageNumber;
}

void TPrinter::EndDoc() {
    CheckPrinting();
    // Ending the painter is what completes the output, so the error state is read after this and
    // before DropJob deletes the printer.
    FJobCanvas->ReleaseHandle();
    const bool Failed = FJob->printerState() == QPrinter::Error;
    const QString Name = FJobInfo.Name;
    // Dropped before any exception, so even a failed job leaves the object ready for the next
    // BeginDoc.
    DropJob();
    if (Failed) {
        throw EPrinter(QStringLiteral("Falha ao concluir a impressão em %1").arg(Name));
    }
}

void TPrinter::Abort() {
    CheckPrinting();
    // The printer is told to abort before the painter ends, as ending the painter first would
    // complete the document.
    FJob->abort();
    FJobCanvas->ReleaseHandle();
    const TPrinterInfo I = FJobInfo;
    DropJob();
    if (I.Port.compare(FilePort, Qt::CaseInsensitive) == 0) {
        // Nothing of an aborted job reaches the printer.
        QFile::remove(I.FileName);
    }
}

// --- Registry of printers --------------------------------------------------------------------------

namespace rtl {

TPrinter& Printer() {
    // No destructor runs for it at exit; the routine registered in Canvas releases the measuring
    // canvas while the application still exists.
    static TPrinter* Instance = new TPrinter;
    return *Instance;
}

// Combines the state and every known reason by OR, so repeated reasons do no harm and unknown ones
// add nothing. State 4 with "toner-low-warning" gives 0x400 | 0x20000 = 0x20400.
Cardinal CupsStatusFlags(Integer State, const QStringList& Reasons) {
    static const struct {
        const char* Reason;
        Cardinal Flag;
    } Table[] = {
        {"paused", PRINTER_STATUS_PAUSED},
        {"media-jam", PRINTER_STATUS_PAPER_JAM},
        {"media-empty", PRINTER_STATUS_PAPER_OUT},
        {"media-needed", PRINTER_STATUS_PAPER_OUT},
        {"input-tray-missing", PRINTER_STATUS_PAPER_PROBLEM},
        {"offline", PRINTER_STATUS_OFFLINE},
        {"offline-report", PRINTER_STATUS_OFFLINE},
        {"shutdown", PRINTER_STATUS_OFFLINE},
        {"output-area-full", PRINTER_STATUS_OUTPUT_BIN_FULL},
        {"warming-up", PRINTER_STATUS_WARMING_UP},
        {"toner-low", PRINTER_STATUS_TONER_LOW},
        {"marker-supply-low", PRINTER_STATUS_TONER_LOW},
        {"toner-empty", PRINTER_STATUS_NO_TONER},
        {"marker-supply-empty", PRINTER_STATUS_NO_TONER},
        {"moving-to-paused", PRINTER_STATUS_USER_INTERVENTION},
        {"cups-waiting-for-job-completed", PRINTER_STATUS_PROCESSING},
        {"door-open", PRINTER_STATUS_DOOR_OPEN},
        {"cover-open", PRINTER_STATUS_DOOR_OPEN},
        {"interlock-open", PRINTER_STATUS_DOOR_OPEN},
        {"spool-area-full", PRINTER_STATUS_OUT_OF_MEMORY},
        {"other", PRINTER_STATUS_ERROR},
    };
    Cardinal Flags = 0;
    if (State == 4) {
        Flags |= PRINTER_STATUS_PRINTING;
    } else if (State == 5) {
        Flags |= PRINTER_STATUS_PAUSED;
    }
    for (QString Reason : Reasons) {
        Reason = Reason.trimmed().toLower();
        if (Reason == QLatin1String("none")) {
            continue;
        }
        // At most one severity suffix is cut, so "media-empty-error" is looked up as
        // "media-empty". "offline-report" stays whole because the table holds it as a keyword of
        // its own.
        for (const char* Suffix : {"-error", "-warning", "-report"}) {
            if (Reason.endsWith(QLatin1String(Suffix)) && Reason != QLatin1String("offline-report")) {
                Reason.chop(static_cast<int>(std::strlen(Suffix)));
                break;
            }
        }
        for (const auto& Row : Table) {
            if (Reason == QLatin1String(Row.Reason)) {
                Flags |= Row.Flag;
                break;
            }
        }
    }
    return Flags;
}

QList<TPrinterInfo> CupsPrinters() {
    cups_dest_t* Dests = nullptr;
    const int Count = cupsGetDests2(CUPS_HTTP_DEFAULT, &Dests);
    QList<TPrinterInfo> List;
    for (int I = 0; I < Count; ++I) {
        const cups_dest_t& D = Dests[I];
        // An option the destination lacks comes back as an empty string, which the parsers ignore
        // and toInt reads as 0.
        const auto Option = [&D](const char* Name) {
            return QString::fromUtf8(cupsGetOption(Name, D.num_options, D.options));
        };
        TPrinterInfo Info;
        Info.Name = QString::fromUtf8(D.name);
        if (D.instance) {
            Info.Name += QLatin1Char('/') + QString::fromUtf8(D.instance);
        }
        Info.Default = D.is_default != 0;
        Info.Port = Option("device-uri");
        if (Info.Port.isEmpty()) {
            Info.Port = Option("printer-uri-supported");
        }
        Info.Driver = Option("printer-make-and-model");
        Info.Raw = Info.Driver.contains(QLatin1String("Raw Printer"), Qt::CaseInsensitive);
        Info.Comment = Option("printer-info");
        Info.Location = Option("printer-location");
        // Both option names are tried in turn; the second overrides the first only if it can be
        // parsed.
        ParseResolution(Option("printer-resolution"), Info);
        ParseResolution(Option("Resolution"), Info);
        ParseMedia(Option("media"), Info);
        const QString Reasons = Option("printer-state-reasons");
        Info.Status = CupsStatusFlags(Option("printer-state").toInt(),
                                      Reasons.split(QLatin1Char(','), Qt::SkipEmptyParts));
        Info.Jobs = Option("queued-job-count").toInt();
        List.append(Info);
    }
    // Everything in List is a QString or number copied out of the destinations, so they can be
    // freed before returning.
    cupsFreeDests(Count, Dests);
    return List;
}

TPrinterSource SetPrinterSource(TPrinterSource Source) {
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    // The swap leaves the previous source in the parameter, ready to be returned. The forced
    // reading happens under the same lock, so no other thread sees the new source with the old
    // list.
    std::swap(S.Source, Source);
    Load(S, true);
    return Source;
}

// A Dpi of zero or less keeps the default resolution of TPrinterInfo. The entry is never marked as
// default, so it becomes the default printer only by being first in a list where none is marked.
void AddFilePrinter(const QString& Name, const QString& FileName, TPrinterKind Kind, Integer Dpi) {
    TPrinterInfo Info;
    Info.Name = Name;
    Info.Port = FilePort;
    Info.FileName = FileName;
    if (Kind == pkText) {
        Info.Driver = QStringLiteral("Generic Text-Only");
        Info.Raw = true;
    }
    if (Dpi > 0) {
        Info.XDpi = Dpi;
        Info.YDpi = Dpi;
    }
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    const qsizetype At = IndexOfName(S.Added, Name);
    if (At >= 0) {
        S.Added[At] = Info;
    } else {
        S.Added.append(Info);
    }
    // Nothing is read now; the next call that needs the list merges the addition.
    S.Loaded = false;
}

void ResetPrinters() {
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    S.Source = nullptr;
    S.Added.clear();
    S.List.clear();
    S.Loaded = false;
    S.Chosen.clear();
}

// Ignores the printer chosen with SetPrinterIndex, unlike CurrentIndex: with B chosen and A marked
// as default, this returns A.
QString DefaultPrinterName() {
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    Load(S, false);
    for (const TPrinterInfo& Info : S.List) {
        if (Info.Default) {
            return Info.Name;
        }
    }
    return S.List.isEmpty() ? QString() : S.List.first().Name;
}

// The file is opened before the job exists, so an unreadable file leaves nothing in the queue. An
// exception during the loop destroys Job, whose destructor aborts the document.
void PrintFile(const QString& FileName, const QString& PrinterName) {
    QFile Arquivo(FileName);
    if (!Arquivo.open(QIODevice::ReadOnly)) {
        throw EPrinter(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(FileName, Arquivo.errorString()));
    }
    const QString Nome = PrinterName.isEmpty() ? DefaultPrinterName() : PrinterName;
    if (Nome.isEmpty()) {
        throw EPrinter(QStringLiteral("Não há impressora padrão selecionada"));
    }
    TRawPrinterJob Job(Nome);
    Job.Start(QFileInfo(FileName).fileName(), QStringLiteral("AUTO"));
    while (!Arquivo.atEnd()) {
        // Reads blocks of at most 64 KiB, so the size of the file does not decide the memory used:
        // 150000 bytes go out as 65536, 65536 and 18928.
        const QByteArray Bloco = Arquivo.read(65536);
        // An empty block alone is no failure; only together with a file error does it stop the
        // job.
        if (Bloco.isEmpty() && Arquivo.error() != QFileDevice::NoError) {
            throw EPrinter(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(FileName, Arquivo.errorString()));
        }
        Job.Write(Bloco);
    }
    Job.End();
}

}  // namespace rtl

// --- TRawPrinterJob ----------------------------------------------------------------------------------

TRawPrinterJob::TRawPrinterJob(const QString& PrinterName) {
    TPrinterState& S = State();
    std::lock_guard<std::mutex> Lock(S.Mutex);
    Load(S, false);
    const qsizetype At = IndexOfName(S.List, PrinterName);
    if (At < 0) {
        throw EPrinter(QStringLiteral("Impressora não encontrada: %1").arg(PrinterName));
    }
    FInfo = S.List[At];
}

TRawPrinterJob::~TRawPrinterJob() {
    if (FStarted) {
        // Abort can raise, and an exception leaving a destructor would end the process, so it is
        // swallowed here.
        try {
            Abort();
        } catch (...) {
        }
    }
    CloseSink(false);
}

void TRawPrinterJob::CheckStarted() const {
    if (!FStarted) {
        throw EPrinter(QStringLiteral("Nenhum documento iniciado"));
    }
}

void TRawPrinterJob::CloseSink(bool Raise) {
    if (FFd < 0) {
        return;
    }
    // errno is saved at once, and the descriptor is forgotten whatever close returns: its number
    // may already be in use elsewhere, so a second close could hit another file. An interrupted
    // close is not reported as a failure.
    const int Rc = ::close(FFd);
    const int Code = errno;
    FFd = -1;
    if (Rc != 0 && Raise && Code != EINTR) {
        RaiseOSError(Code);
    }
}

// Begin runs only after the CUPS document or the file is open, so a Start that raises leaves the
// job not started and the destructor has no document to abort.
void TRawPrinterJob::Start(const QString& DocName, const QString& DataType) {
    if (FStarted) {
        throw EPrinter(QStringLiteral("O documento já foi iniciado"));
    }
    const bool Auto = DataType.compare(QLatin1String("AUTO"), Qt::CaseInsensitive) == 0;
    if (!Auto && DataType.compare(QLatin1String("RAW"), Qt::CaseInsensitive) != 0) {
        throw EPrinter(QStringLiteral("Tipo de dados não suportado: %1").arg(DataType));
    }
    if (FInfo.Port.compare(FilePort, Qt::CaseInsensitive) != 0) {
        // CUPS knows the queue without its instance: "laser/draft" is sent to "laser".
        const QByteArray Queue = FInfo.Name.section(QLatin1Char('/'), 0, 0).toUtf8();
        const QByteArray Title = DocName.toUtf8();
        const int Job = cupsCreateJob(CUPS_HTTP_DEFAULT, Queue.constData(), Title.constData(), 0, nullptr);
        if (Job == 0) {
            RaiseCups(QStringLiteral("Não foi possível criar o trabalho de impressão em %1").arg(FInfo.Name));
        }
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, Queue.constData(), Job, Title.constData(),
                              Auto ? CUPS_FORMAT_AUTO : CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
            // The message is copied before the cancel request, which would replace the library's
            // last error. The cancel keeps an empty job from staying in the queue.
            const QString Message = QString::fromUtf8(cupsLastErrorString());
            cupsCancelJob2(CUPS_HTTP_DEFAULT, Queue.constData(), Job, 0);
            throw EPrinter(
                QStringLiteral("Não foi possível enviar o documento a %1: %2").arg(FInfo.Name, Message));
        }
        FCupsJob = Job;
        FCupsQueue = Queue;
        Begin(DocName);
        return;
    }
    if (FInfo.FileName.isEmpty()) {
        throw EPrinter(QStringLiteral("Impressora sem arquivo de saída: %1").arg(FInfo.Name));
    }
    const QByteArray Path = QFile::encodeName(FInfo.FileName);
    const int Fd = ::open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (Fd < 0) {
        RaiseOSError(errno);
    }
    FFd = Fd;
    Begin(DocName);
}

// Clears everything left by an earlier document, including the aborted mark, so one object can run
// several jobs in turn after End or Abort.
void TRawPrinterJob::Begin(const QString& DocName) {
    FDocName = DocName;
    FStarted = true;
    FInPage = false;
    FAborted = false;
    FBytesWritten = 0;
    FPages.clear();
}

void TRawPrinterJob::StartPage() {
    // The aborted mark is tested before CheckStarted, here and in the calls below, because Abort
    // also clears FStarted and the check would raise instead of letting the call pass quietly.
    if (FAborted) {
        return;
    }
    CheckStarted();
    if (FInPage) {
        throw EPrinter(QStringLiteral("A página já foi iniciada"));
    }
    // Offsets count from the start of the document, and the end is one past the last byte: 10
    // bytes written before the page and 25 inside it give 10 and 35.
    FPages.append({FBytesWritten, -1});
    FInPage = true;
}

void TRawPrinterJob::EndPage() {
    if (FAborted) {
        return;
    }
    CheckStarted();
    if (!FInPage) {
        throw EPrinter(QStringLiteral("Nenhuma página iniciada"));
    }
    FPages.last().End = FBytesWritten;
    FInPage = false;
}

void TRawPrinterJob::Write(const QByteArray& Data) {
    if (FAborted) {
        return;
    }
    CheckStarted();
    const char* P = Data.constData();
    qsizetype Left = Data.size();
    if (FCupsJob != 0) {
        // A CUPS block counts as written only once the library has accepted it whole; an empty
        // block makes no call.
        if (Left > 0 &&
            cupsWriteRequestData(CUPS_HTTP_DEFAULT, P, static_cast<size_t>(Left)) != HTTP_STATUS_CONTINUE) {
            RaiseCups(QStringLiteral("Falha ao enviar dados para %1").arg(FInfo.Name));
        }
        FBytesWritten += Left;
        return;
    }
    while (Left > 0) {
        // write may take only part of the data: if 60 of 100 bytes go out, the loop goes on with
        // the remaining 40. A call interrupted by a signal is repeated, and after a failure
        // FBytesWritten holds what did go out.
        const ssize_t N = ::write(FFd, P, static_cast<size_t>(Left));
        if (N < 0) {
            if (errno == EINTR) {
                continue;
            }
            RaiseOSError(errno);
        }
        P += N;
        Left -= N;
        FBytesWritten += N;
    }
}

void TRawPrinterJob::End() {
    if (FAborted) {
        return;
    }
    CheckStarted();
    // The page is closed while FStarted is still true, since EndPage checks it.
    if (FInPage) {
        EndPage();
    }
    FStarted = false;
    if (FCupsJob != 0) {
        // Cleared before the request is finished, so if that raises, the destructor does not try
        // to abort a document that has already ended.
        FCupsJob = 0;
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, FCupsQueue.constData()) != IPP_STATUS_OK) {
            RaiseCups(QStringLiteral("Falha ao concluir o trabalho de impressão em %1").arg(FInfo.Name));
        }
        return;
    }
    // A close can report a write error that was held back until then, so here, unlike in Abort,
    // the failure is raised.
    CloseSink(true);
}

// Reads the CUPS library's last error, so it must be called before another CUPS request replaces
// that text.
void TRawPrinterJob::RaiseCups(const QString& What) const {
    throw EPrinter(What + QStringLiteral(": ") + QString::fromUtf8(cupsLastErrorString()));
}

void TRawPrinterJob::Abort() {
    if (FAborted) {
        return;
    }
    CheckStarted();
    if (FCupsJob != 0) {
        // Finishing the document would let the server print it: the job is cancelled on a second
        // connection while the document is still open, and only then is the request closed.
        const int Job = FCupsJob;
        // The state is settled before the first network call, so a failure below cannot make the
        // destructor abort a second time.
        FCupsJob = 0;
        FStarted = false;
        FInPage = false;
        FAborted = true;
        // The default connection is busy with the open document and cannot carry another request.
        // The attempt to connect gives up after 30000 milliseconds.
        http_t* const Other =
            httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        ipp_status_t Status = Other != nullptr ? cupsCancelJob2(Other, FCupsQueue.constData(), Job, 0)
                                               : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
        httpClose(Other);
        // Its result is not checked, because the outcome that matters is that of the cancel. It
        // frees the default connection for the second attempt below.
        cupsFinishDocument(CUPS_HTTP_DEFAULT, FCupsQueue.constData());
        if (Status != IPP_STATUS_OK) {
            Status = cupsCancelJob2(CUPS_HTTP_DEFAULT, FCupsQueue.constData(), Job, 0);
        }
        if (Status != IPP_STATUS_OK) {
            RaiseCups(QStringLiteral("Falha ao cancelar o trabalho de impressão em %1").arg(FInfo.Name));
        }
        return;
    }
    struct stat St {};
    // Only a regular file can be emptied; bytes already written to a device or pipe cannot be
    // taken back, so there the descriptor is just closed.
    if (FFd >= 0 && ::fstat(FFd, &St) == 0 && S_ISREG(St.st_mode)) {
        // Nothing of an aborted job reaches the printer.
        if (::ftruncate(FFd, 0) != 0) {
            const int Code = errno;
            CloseSink(false);
            FStarted = false;
            FInPage = false;
            FAborted = true;
            RaiseOSError(Code);
        }
    }
    // FBytesWritten and FPages are left as they were, so they still tell how far the job had come
    // until the next Start.
    FStarted = false;
    FInPage = false;
    FAborted = true;
    CloseSink(false);
}
