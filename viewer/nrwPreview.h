#pragma once
// TnrwPreview: the preview of a generated report. It owns the report's page store, opens .nhz
// files into it and saves it as .nhz, shows one page at a time in its page frame with zoom,
// pages through the report, carries the reading band and the search hits, and is what the
// report engine writes pages into, printing prints and exports export.
//
//   auto* P = new TnrwPreview(Form);
//   P->SetParent(Form);
//   P->SetAlign(alClient);
//   if (P->OpenReport(Arquivo, "")) P->PageNext();
//
// While IsPrinting (the engine writing, an export running) opening, closing, zoom and page
// changes are refused. While a .nhz is read or written the store is closed and the message loop
// runs for the progress display: page changes, zoom, repaints and opening asked meanwhile are
// refused too and nothing is read from the store.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Controls.h"
#include "viewer/nrwFrame.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwScapes.h"

class QObject;
class TBitmap;
class TCustomForm;
class TStream;
class TnrwFontsMan;
class TnrwListLocate;
class TnrwPreview;
class TnrwPreviewEvents;
class TnrwPreviewToolbar;
class TnrwPrinterSetup;
class TRawPrinterJob;

TARNEX_ENUM(TnrwExportType, nrwexRtf, nrwexHtml, nrwexTxt, nrwexCSV, nrwexJpeg, nrwexPDF, nrwexNHZ,
            nrwexRtfPuro)

// What other subsystems reach a report through.
class IReportPreview {
public:
    virtual ~IReportPreview() = default;
    virtual QString GetTitulo() = 0;
    virtual QString GetAtributos() = 0;
    virtual bool SupportsExportType(TnrwExportType _AType) = 0;
    virtual QString GetTempPath(const QString& vTempFolder, TnrwTempMode vTempMode) = 0;
    // Header and footer lines to drop (text-like formats); _AIgnorarDatainfo is not used.
    virtual bool PrintReportTo(TnrwExportType _AExportType, const QString& _AFileName, bool _ASeparar,
                               Integer _AIgnorarCabecalho, Integer _AIgnorarRodape,
                               bool _AIgnorarDatainfo) = 0;
    virtual QString GetArquivosGerados() = 0;
    virtual TCustomForm* GetForm() = 0;
    virtual QString ListaSeparadoresCaption(QString& _AAtributos, const QString& _ASeparador,
                                            bool _AIgnorarDuplicados) = 0;
    virtual bool ExportReport(const QString& sFileName, const QString& sPassword, bool _APodeExportar) = 0;
    // The export dialog calls it after it has sent the generated files.
    virtual void SendingFinished() = 0;
    // Always empty (the report's file is the preview's FileName).
    virtual QString GetFileName() = 0;
};

using TnrwEventPreviewPrint =
    TEvent<void(TnrwPreview* Preview, const QString& _ANomeImpressora, const QString& _APorta,
                bool _AEhModoCaracter, Integer _AQuant, Integer _APaginaInicial, Integer _APaginaFinal)>;
using TnIniFimPagina = TEvent<void()>;
using TMouseWheelEvent =
    TEvent<void(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled)>;

class TnrwPreview : public TnrwFrame, public IReportPreview {
    TARNEX_CLASS(TnrwPreview, TnrwFrame)
public:
    // The vertical bar's small change, the step of one wheel move.
    static constexpr Integer WheelStep = 64;

    explicit TnrwPreview(TComponent* AOwner = nullptr);
    ~TnrwPreview() override;

    // ---- Reports (nrwPreview.cpp)
    // sFileName "" asks with the file dialog. False: refused, cancelled (silently) or failed
    // (the container's message shown).
    bool OpenReport(const QString& sFileName, const QString& sPassword);
    bool CloseReport();
    bool ExportReport(const QString& sFileName, const QString& sPassword, bool _APodeExportar) override;
    bool ExportReport(TStream& _AStream, const QString& sPassword, bool _APodeExportar);

    // ---- Pages and zoom (nrwPreview.cpp)
    bool PageFirst();
    bool PageNext();
    bool PagePrior();
    bool PageLast();
    bool Cancel();
    Integer PageNumber() const { return fPageNumber; }
    void SetPageNumber(Integer Value);
    Integer PageCount() const { return fPageCount; }
    void SetZoom(TnrwZoom Value) override;
    // Not owned (forgotten when it is freed); its page box, page label and zoom box follow the
    // preview. Setting applies the zoom and page number again.
    TnrwPreviewToolbar* Toolbar() const { return fToolbar; }
    void SetToolbar(TnrwPreviewToolbar* Value);

    // ---- Names
    QString Titulo() const;
    void SetTitulo(const QString& Value) { FTitulo = Value; }
    QString ReportName() const;
    void SetReportName(const QString& Value) { FReportName = Value; }
    const QString& FileName() const { return fFileName; }
    void SetFileName(const QString& Value) { fFileName = Value; }
    const QString& ReportFolder() const { return fReportFolder; }
    void SetReportFolder(const QString& Value) { fReportFolder = Value; }
    const QString& ClickedText() const { return FClickedText; }
    void SetClickedText(const QString& Value) { FClickedText = Value; }
    const QString& SeparadorCaption() const { return FPainter->fSeparadorCaption; }
    const QString& Atributos() const { return FPainter->fAtributos; }
    bool MostrarInformacoesAdicionais() const { return FPainter->FMostrarInformacoesAdicionais; }
    void SetMostrarInformacoesAdicionais(bool Value);

    // ---- IReportPreview (nrwPreview.cpp)
    QString GetTitulo() override { return Titulo(); }
    QString GetAtributos() override { return Atributos(); }
    bool SupportsExportType(TnrwExportType _AType) override;
    QString GetTempPath(const QString& vTempFolder, TnrwTempMode vTempMode) override;
    // The export of the open report (nrwExport.cpp): _AFileName "" asks with the save dialog.
    // False while printing or exporting, when the dialog is cancelled or no report is open; True
    // when the export ran to its end. Raises without the right to export.
    bool PrintReportTo(TnrwExportType _AExportType, const QString& _AFileName, bool _ASeparar,
                       Integer _AIgnorarCabecalho, Integer _AIgnorarRodape, bool _AIgnorarDatainfo) override;
    QString GetArquivosGerados() override { return ArquivosGerados; }
    TCustomForm* GetForm() override;
    QString ListaSeparadoresCaption(QString& _AAtributos, const QString& _ASeparador,
                                    bool _AIgnorarDuplicados) override;
    void SendingFinished() override {}
    QString GetFileName() override { return QString(); }

    // ---- Painting (nrwPreview.cpp, the painter does the work)
    void PaintPage();
    void ClearCanvas();
    void SetPageMapping();
    // Page size at the screen's resolution, zoomed size and the page bitmap.
    void SizePreviewBitmap();
    TnrwPagePainter& Painter() const { return *FPainter; }
    TBitmap* PreviewBitmap() const;

    // ---- Page display, mouse and wheel (nrwPreviewDisplay.cpp)
    // Page paint box's paint: the page bitmap, the current hit and the reading band.
    void PagePaint(TObject* Sender);
    // Right: next page; middle: previous page; left: the band to the pointer's line, the text
    // under it into ClickedText, then the preview starts dragging itself (rtl::BeginDrag).
    void PageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    // One wheel event (the key commands call it too with a small delta).
    void MouseWheel(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled);
    // The .nhz coder's progress while a file is read or written.
    void ArchiveProgress(Integer& Percent);
    // The band bitmap for width W: W x FaixaHeight in FaixaColor.
    void BuildBandBitmap(Integer W);
    TBitmap* BandBitmap() const { return FBitmap.get(); }

    // ---- Reading band (nrwPreviewDisplay.cpp)
    Integer FaixaHeight() const { return FFaixaHeight; }
    void SetFaixaHeight(Integer Value);
    Integer FaixaIntensity() const { return FFaixaIntensity; }
    void SetFaixaIntensity(Integer Value) { FFaixaIntensity = Value; }
    TColor FaixaColor() const { return FFaixaColor; }
    void SetFaixaColor(TColor Value);
    Integer FaixaTop() const { return FFaixaTop; }
    void SetFaixaTop(Integer Value);
    TColor FaixaLocateColor() const { return FFaixaLocateColor; }
    void SetFaixaLocateColor(TColor Value) { FFaixaLocateColor = Value; }
    Integer FaixaLocateTop() const { return FFaixaLocateTop; }
    void SetFaixaLocateTop(Integer Value);
    TnrwListLocate& Hits() const { return *FCds; }
    void ClearLocateCache();

    // ---- Search, reading band and keys (nrwPreviewSearch.cpp)
    // The hits of _AText on that page (the hit list emptied first); True when there are any.
    // Hits are where the painter draws the text: logical page units, whatever the store's
    // resolution (the page display scales them by the zoom).
    bool Locate(Integer _APageNumber, const QString& _AText);
    // The next (previous) hit of the toolbar's search text, on later (earlier) pages when the
    // shown page has no more; neither wraps.
    void LocateNext();
    void LocatePrior();
    // The incremental search: from the shown page on, the first page with a hit of _AText is
    // shown with its first hit. True when found.
    bool LocateFromShownPage(const QString& _AText);
    // The preview's key commands; the main form passes it every key.
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // The texts of the labels on the band's line, joined by one blank, on the clipboard.
    void CopyBandLine();
    // The full-screen view of the report, shown modally (nFrmFullScreenRelat_U.cpp).
    void ShowFullScreen();

    // ---- Text printing helpers (nrwPreviewText.cpp, nrwPreviewPrint.cpp)
    // Prints pages iFirstPage .. iLastPage (below 1: the first, the last page) with the dialog's
    // copies, or what the dialog chooses when bShowDialog. False when nothing was printed
    // (printing already, no report, dialog not confirmed); True when a job ran to its end or was
    // cancelled. Errors of the printer are raised after the job is ended and the preview restored.
    bool PrintReport(bool bShowDialog, Integer iFirstPage, Integer iLastPage);
    // The print dialog of this preview (created on first use).
    TnrwPrinterSetup& PrintDialog();
    // fPrintIsChar: a chosen escape set means text mode, else the current printer's kind.
    void DecidePrintIsChar();
    // The font manager emptied, then every distinct font of every page registered once.
    void CollectReportFonts();
    // OnAfterPrintInterno, then OnAfterPrint.
    void FireAfterPrint(const QString& _ANomeImpressora, const QString& _APorta, bool _AEhModoCaracter,
                        Integer _AQuant, Integer _APaginaInicial, Integer _APaginaFinal);
    void DoLoadScapes(TnrwScapesList* _AScapesList);
    void DoSaveScapes(TnrwScapesList* _AScapesList);

    TnrwPageStore& Store() const { return *FStore; }
    TnrwFontsMan& Fonts() const { return *fFonts; }
    TnrwScapesList& ScapesList() const { return *FScapesList; }
    TnrwScapes& ScapStr() const { return *fScapStr; }
    // True between a .nhz read or write's start and end (the store is closed then).
    bool InArchive() const { return FInArchive; }

    // Events.
    TNotifyEvent OnPageChange;
    TNotifyEvent OnOpenReport;
    TNotifyLoadScapes OnLoadScapes;
    TNotifySaveScapes OnSaveScapes;
    TnrwEventPreviewPrint OnAfterPrint;
    TnrwEventPreviewPrint OnAfterPrintInterno;
    TMouseWheelEvent OnMouseWheel;

    // Public state.
    bool IsPrinting = false;
    bool IsPageChange = false;
    bool Cancelar = false;
    QString ArquivosGerados;
    bool FPodeExportar = true;
    QString FRichText;

    // Printing state (printing and its dialog).
    bool FOEMConvert = false;
    bool fIgnoreStyles = false;
    bool fExcluiAcentos = false;
    bool fPrintIsChar = false;
    Integer FScapesIndex = 0;
    bool fCancel = false;

protected:
    void Loaded() override;
    // Forgets a toolbar that is freed.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TnrwPreviewEvents;
    // The writers set the page, the zoom and the status while they export.
    friend class TnrwExportBase;
    // The painter's geometry from the frame's fields.
    void SyncGeometry();
    // Page change, zoom, repaint and open are refused while this is true.
    bool Busy() const { return IsPrinting || FInArchive || FPrintJob; }
    // The toolbar's page box, page label and zoom list from the preview (nrwView.cpp).
    void UpdateToolbar();
    // Binds the page paint, page mouse-down and wheel handlers (nrwPreviewDisplay.cpp).
    void InstallDisplayHandlers();

    // Private members of nrwPreviewDisplay.cpp go here.
    // The current hit in paint-box pixels (empty without hits).
    TRect HitRectOnBox() const;
    // FClickedText := the text of the last label of the shown page under paint-box pixel (X, Y).
    void PickClickedText(Integer X, Integer Y);
    // Value is a new top a band of FaixaHeight can take on the page.
    bool BandTopFits(Integer Value, Integer Current) const;
    // Scrolls so that a band at Top is in view, lays out and repaints the page.
    void ShowBandTop(Integer Top);
    // Turns wheel events of the preview and of the page box into MouseWheel.
    std::unique_ptr<QObject> FWheelFilter;
    // (end of nrwPreviewDisplay.cpp's members)

    // Private members of nrwPreviewSearch.cpp go here.
    // LocateNext (Direction 1) and LocatePrior (-1).
    void StepHit(Integer Direction);
    // The bound toolbar's search text; empty without a toolbar.
    QString ToolbarSearchText() const;
    // A paint-box pixel row in stored page units (the zoom, then the store's resolution).
    Integer StoredFromBoxPixels(Integer Y) const;
    // Count wheel notifications with that delta (three make one scroll step).
    void WheelNotify(Integer Delta, Integer Count = 3);
    // The vertical scroll position set, the frame laid out, the ruler redrawn at 100 %.
    void ScrollPageTo(Integer Position);
    // (end of nrwPreviewSearch.cpp's members)

    // Private members of nrwPreviewText.cpp go here.
    // Printing (nrwPreviewPrint.cpp): the dialog, freed where its type is known.
    struct TPrintDialogDeleter {
        void operator()(TnrwPrinterSetup* Dialog) const;
    };
    std::unique_ptr<TnrwPrinterSetup, TPrintDialogDeleter> dlgPrint;
    // True while a print job runs.
    bool FPrintJob = false;
    // The dialog phase of PrintReport: false when it was not confirmed, else the range chosen.
    bool RunPrintDialog(Integer& First, Integer& Last);
    // Told each page composed in a job and each raw job before it is freed; set by the tests
    // through TnrwPrintProbe.
    std::function<void(Integer Copy, Integer Page)> FOnPrintPage;
    std::function<void(const TRawPrinterJob& Job)> FOnRawJobDone;
    friend struct TnrwPrintProbe;
    // (end of nrwPreviewText.cpp's members)

    // Members of nrwPreview.cpp follow.
    // The store's OnAbrir: page size from record 0, bitmap, mapping, page 1.
    void StoreOpened();
    // ExportReport's frame around Pack(folder, suffix): store closed, progress shown, reopened.
    bool PackStore(const std::function<void(const QString& Folder, const QString& Suffix)>& Pack);

    QString FTitulo;
    QString FReportName;
    Integer FFaixaHeight = 16;
    Integer FFaixaIntensity = 15;
    TColor FFaixaColor = static_cast<TColor>(0xFF0000);
    Integer FFaixaTop = 0;
    TColor FFaixaLocateColor = static_cast<TColor>(0x00FF00);
    Integer FFaixaLocateTop = 0;
    QString FClickedText;
    std::unique_ptr<TnrwListLocate> FCds;
    std::unique_ptr<TnrwPageStore> FStore;
    std::unique_ptr<TnrwFontsMan> fFonts;
    std::unique_ptr<TnrwPagePainter> FPainter;
    std::unique_ptr<TnrwScapesList> FScapesList;
    std::unique_ptr<TnrwScapes> fScapStr;
    std::unique_ptr<TBitmap> FBitmap;
    std::unique_ptr<TnrwPreviewEvents> FEvents;
    QString fFileName;
    Integer fPageNumber = 0;
    Integer fPageCount = 0;
    QString fReportFolder;
    QString fShowMsg;
    TnrwPreviewToolbar* fToolbar = nullptr;
    Integer FWheel = 0;
    bool FInArchive = false;
};
