// The preview's reports, pages, zoom, names and IReportPreview; painting is forwarded to the
// page painter with the frame's geometry.
#include "viewer/nrwPreview.h"

#include <cmath>
#include <exception>
#include <utility>

#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilLogar.h"
#include "platform/os/Process.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/Forms.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwComp.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwScapes.h"
#include "viewer/nrwView.h"

// Opening a report expands its container into the temporary files of the page store; the store's
// open callback then takes over paper size and page count and shows page 1. Page and zoom changes
// repaint through the painter, which first receives a copy of the frame's geometry. Exporting goes
// the other way: the store is closed, its files are packed and it is opened again. FInArchive
// marks the time the container holds the files and FPrintJob a running print job; screen painting
// is skipped during both.
class TnrwPreviewEvents {};

namespace {

// Paper sides beyond this (or not finite, or negative) come from a damaged record 0.
constexpr double MaxPaperInches = 1000.0;

// Both ends count as plausible, so 0 and 1000 pass, while NaN and the infinities already fail at
// isfinite.
bool PlausibleSide(double Inches) {
    return std::isfinite(Inches) && Inches >= 0.0 && Inches <= MaxPaperInches;
}

// The file name without folder (either separator) and without its last extension.
QString NameWithoutFolderAndExtension(const QString& FileName) {
    // Without a separator both searches give -1, so mid(0) keeps the whole name. The dot is looked
    // for after the folder is cut off, so a dot in a folder name does not count:
    // "C:\a.b\rel.v2.nhz" gives "rel.v2".
    const qsizetype Barra = std::max(FileName.lastIndexOf(u'/'), FileName.lastIndexOf(u'\\'));
    QString Nome = FileName.mid(Barra + 1);
    const qsizetype Ponto = Nome.lastIndexOf(u'.');
    if (Ponto >= 0) {
        Nome.truncate(Ponto);
    }
    return Nome;
}

// Runs Fn when it goes out of scope.
template <class F>
class TAoSair {
public:
    explicit TAoSair(F Fn) : FFn(std::move(Fn)) {}
    ~TAoSair() { FFn(); }
    // A copy would run the function a second time when it is destroyed.
    TAoSair(const TAoSair&) = delete;
    TAoSair& operator=(const TAoSair&) = delete;

private:
    F FFn;
};

// While the container's loop reads or writes a file: the word of the progress text set, the
// preview refusing its closed store, and its progress handler in place of the one before.
class TEmArquivo {
public:
    // SetProgressHandler hands back the handler it replaces; FAnterior keeps it until the
    // destructor puts it back, so nested uses unwind in order. The new handler refers to Preview,
    // which must outlive this object. The progress word is left as set.
    TEmArquivo(TnrwPreview& Preview, QString& ShowMsg, bool& InArchive, const QString& Palavra)
        : FInArchive(InArchive), FAnterior(nrwComp::SetProgressHandler([&Preview](Integer& Percent) {
              Preview.ArchiveProgress(Percent);
          })) {
        ShowMsg = Palavra;
        FInArchive = true;
    }
    ~TEmArquivo() {
        FInArchive = false;
        nrwComp::SetProgressHandler(std::move(FAnterior));
    }
    TEmArquivo(const TEmArquivo&) = delete;
    TEmArquivo& operator=(const TEmArquivo&) = delete;

private:
    bool& FInArchive;
    nrwComp::TProgressHandler FAnterior;
};

const QString FiltroRelatorio = QStringLiteral("Pemtor (*.nhz)|*.nhz|All Files (*.*)|*.*");

}  // namespace

// ---- Creation -----------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwPreview) {
    P.String("ClickedText", &TnrwPreview::ClickedText, &TnrwPreview::SetClickedText);
    P.String("ReportFolder", &TnrwPreview::ReportFolder, &TnrwPreview::SetReportFolder);
    P.Event("OnPageChange", &TnrwPreview::OnPageChange);
    P.Event("OnOpenReport", &TnrwPreview::OnOpenReport);
    P.Event("OnLoadScapes", &TnrwPreview::OnLoadScapes);
    P.Event("OnSaveScapes", &TnrwPreview::OnSaveScapes);
    P.Event("OnAfterPrint", &TnrwPreview::OnAfterPrint);
}

// The painter is constructed from the store and the font manager, so both must exist before it.
// The order in which the class declares these members decides that, not the order of this list.
TnrwPreview::TnrwPreview(TComponent* AOwner)
    : TnrwFrame(AOwner),
      FCds(std::make_unique<TnrwListLocate>()),
      FStore(std::make_unique<TnrwPageStore>()),
      fFonts(std::make_unique<TnrwFontsMan>()),
      FPainter(std::make_unique<TnrwPagePainter>(*FStore, *fFonts)),
      FScapesList(std::make_unique<TnrwScapesList>()),
      fScapStr(std::make_unique<TnrwScapes>()) {
    FPainter->SetOwnerControl(this);
    FStore->OnErro = [](const std::exception& E) { nDialogs::nShowException(E); };
    FStore->OnAbrir = [this](TObject*) { StoreOpened(); };
    SizePreviewBitmap();
    SetPageMapping();
    ClearCanvas();
    InstallDisplayHandlers();
}

TnrwPreview::~TnrwPreview() {
    // The painter and the store go before the frame's children: nothing may call back into them.
    OnPagePaint() = nullptr;
    OnPageMouseDown() = nullptr;
    FStore->OnAbrir = nullptr;
    FStore->EndTemp();
    FStore->LimparImageList();
}

void TnrwPreview::Loaded() {
    TnrwFrame::Loaded();
}

// The sides are checked one by one, so a bad width does not discard a good height. Size and page
// count must be in place before SetPageNumber, which checks the number against fPageCount and
// paints at once. With a count of zero that call does nothing.
void TnrwPreview::StoreOpened() {
    const TnrwPageStore& S = *FStore;
    // A damaged record 0 keeps the current page size.
    if (PlausibleSide(S.fPaperWidth)) {
        SetPageWidth(S.fPaperWidth);
    }
    if (PlausibleSide(S.fPaperHeight)) {
        SetPageHeight(S.fPaperHeight);
    }
    fPageCount = S.fPageCount;
    SizePreviewBitmap();
    SetPageMapping();
    SetPageNumber(1);
}

// ---- Reports ------------------------------------------------------------------------------------

bool TnrwPreview::OpenReport(const QString& sFileName, const QString& sPassword) {
    // True only when the report is open. The chosen name goes into fFileName before anything is
    // read, so it stays there even if opening fails later.
    if (Busy()) {
        return false;
    }
    if (sFileName.isEmpty()) {
        QString Escolhido;
        const QString Pasta = fReportFolder.isEmpty() ? rtl::ProgramFolder() : fReportFolder;
        if (!nUtilArquivo::SelecionarArquivo(Escolhido, FiltroRelatorio, QStringLiteral("nhz"),
                                             QStringLiteral("Abrir Relatório"), Pasta, false)) {
            return false;
        }
        fFileName = Escolhido;
    } else {
        fFileName = sFileName;
    }

    SetStatusMode(nrwStatusPreview);
    const bool Iniciado = FStore->BeginTemp(QString(), nrwTempOptional);
    // The previous report's store is gone either way.
    fPageNumber = 0;
    fPageCount = 0;
    if (!Iniciado) {
        SetStatusMode(nrwStatusNone);
        CloseReport();
        return false;
    }
    // The container writes the part files itself, so the store has to let go of them first.
    FStore->CloseTemp();
    const TnrwFilePtr F = FStore->pTempFile();
    const QString Pasta = F->FilePath;
    // Characters 5 to 7 of the page file name: "abcde123.xyz" gives "123". The same suffix goes to
    // the container, so that the store finds the parts under its own names; PackStore cuts it in
    // the same way.
    const QString Sufixo = F->PageFileName.mid(5, 3);

    Integer Versao = 0;
    bool PodeExportar = true;
    bool Expandido = false;
    try {
        // The guard lives only inside the try block. FInArchive is therefore false again before
        // OpenTemp below leads to the painting of page 1, which PaintPage would otherwise skip.
        const TEmArquivo Arquivo(*this, fShowMsg, FInArchive, QStringLiteral("Abrindo"));
        // The password is put in upper case here and in both ExportReport methods, so its letter
        // case makes no difference.
        Expandido =
            nrwComp::ExpandReport(fFileName, Pasta, Sufixo, sPassword.toUpper(), Versao, PodeExportar);
    } catch (const std::exception& E) {
        SetStatusMode(nrwStatusNone);
        nDialogs::nShowException(E);
        // The container deleted its parts; the store's folder goes with it.
        FStore->EndTemp();
        CloseReport();
        return false;
    }
    if (!Expandido) {
        // Password box cancelled: the empty store is reopened and closed, silently.
        SetStatusMode(nrwStatusNone);
        FStore->OpenTemp();
        CloseReport();
        return false;
    }
    FPodeExportar = PodeExportar;
    FStore->FPodeExportar = PodeExportar;
    if (!FStore->OpenTemp()) {
        // Shown by the store (a damaged record 0, a part that does not open).
        SetStatusMode(nrwStatusNone);
        CloseReport();
        return false;
    }
    CollectReportFonts();
    SetStatusMode(nrwStatusNone);
    rtl::Screen().SetCursor(crDefault);
    OnOpenReport(this);
    return true;
}

// Also used to clean up after a failed opening, so it accepts that no store is open. Both numbers
// are zero before OnPageChange, so a handler sees page 0 of 0. The file name is kept, and Titulo
// and ReportName still derive from it.
bool TnrwPreview::CloseReport() {
    if (Busy()) {
        return false;
    }
    if (FStore->pTempFile() != nullptr) {
        FStore->EndTemp();
    }
    fPageNumber = 0;
    fPageCount = 0;
    OnPageChange(this);
    ClearCanvas();
    RefreshPage();
    UpdateToolbar();
    return true;
}

bool TnrwPreview::PackStore(const std::function<void(const QString& Folder, const QString& Suffix)>& Pack) {
    // A call from inside the container's loop is refused quietly with false, whereas a missing
    // report is an exception. An exception from Pack itself reaches the caller after the guards
    // below have restored the preview.
    if (FInArchive) {
        return false;  // asked from inside the container's own loop
    }
    if (FStore->pTempFile() == nullptr) {
        throw EnrwPageStore(QStringLiteral("Nenhum relatório aberto para gravar."));
    }
    const TCursorGuard Ampulheta(crHourGlass);
    SetStatusMode(nrwStatusPreview);
    FStore->CloseTemp();
    const TnrwFilePtr F = FStore->pTempFile();
    const QString Pasta = F->FilePath;
    const QString Sufixo = F->PageFileName.mid(5, 3);
    // Whatever happens: the store reopened (page 1 shown) and the strip hidden.
    const TAoSair Reabrir([this] {
        // This runs inside a destructor, where an escaping exception would end the program, so a
        // failed reopening is shown here instead.
        try {
            FStore->OpenTemp();
        } catch (const std::exception& E) {
            nDialogs::nShowException(E);
        }
        SetStatusMode(nrwStatusNone);
    });
    // Must be declared after Reabrir. Locals are destroyed in reverse order, so FInArchive drops
    // first and the reopened store can paint page 1; the other way round, PaintPage would return
    // without drawing.
    const TEmArquivo Arquivo(*this, fShowMsg, FInArchive, QStringLiteral("Exportando"));
    Pack(Pasta, Sufixo);
    return true;
}

bool TnrwPreview::ExportReport(const QString& sFileName, const QString& sPassword, bool _APodeExportar) {
    const QString Senha = sPassword.toUpper();
    // Capturing by reference is fine because PackStore runs the function before it returns.
    return PackStore([&](const QString& Pasta, const QString& Sufixo) {
        nrwComp::PackReport(sFileName, Pasta, Sufixo, Senha, 0, 2, _APodeExportar);
    });
}

bool TnrwPreview::ExportReport(TStream& _AStream, const QString& sPassword, bool _APodeExportar) {
    const QString Senha = sPassword.toUpper();
    return PackStore([&](const QString& Pasta, const QString& Sufixo) {
        nrwComp::PackReportStream(_AStream, Pasta, Sufixo, Senha, 0, 2, _APodeExportar);
    });
}

// ---- Pages and zoom -----------------------------------------------------------------------------

void TnrwPreview::SetPageNumber(Integer Value) {
    // While the form is loading no page count is known, so the value is stored unchecked and
    // nothing is painted.
    if (ComponentState().Contains(csLoading)) {
        fPageNumber = Value;
        return;
    }
    // A number outside 1 to fPageCount is ignored and the current page stays; with no report every
    // number is outside.
    if (Busy() || Value < 1 || Value > fPageCount) {
        return;
    }
    FFaixaTop = 0;
    FFaixaLocateTop = 0;
    fPageNumber = Value;
    if (FStore->pTempFile() != nullptr) {
        PaintPage();
    }
    RefreshPage();
    OnPageChange(this);
    UpdateToolbar();
}

void TnrwPreview::SetZoom(TnrwZoom Value) {
    if (Busy()) {
        return;
    }
    // The order matters: the inherited setter changes the zoom, SizePreviewBitmap derives the
    // zoomed sizes and the bitmap from it, and only then can the mapping be set and the page
    // painted.
    ClearCanvas();
    TnrwFrame::SetZoom(Value);
    UpdateToolbar();
    SizePreviewBitmap();
    SetPageMapping();
    // 16 at 100 percent, so 24 at 150 and 8 at 50.
    SetFaixaHeight(rtl::MulDiv(16, fZoomPercent, 100));
    if (!ComponentState().Contains(csLoading)) {
        if (FStore->pTempFile() != nullptr) {
            PaintPage();
        }
        RefreshPage();
    }
}

bool TnrwPreview::PageFirst() {
    if (Busy()) {
        return false;
    }
    FCds->EmptyDataSet();
    IsPageChange = true;
    SetPageNumber(1);
    return true;
}

// True means only that the preview was not busy: without pages SetPageNumber ignores the 0 and the
// result is still true.
bool TnrwPreview::PageLast() {
    if (Busy()) {
        return false;
    }
    FCds->EmptyDataSet();
    IsPageChange = true;
    SetPageNumber(fPageCount);
    return true;
}

bool TnrwPreview::PageNext() {
    // At the last page, or with no report (0 of 0), the answer is false and nothing changes, so a
    // caller can step until it gets false.
    if (Busy() || fPageNumber >= fPageCount) {
        return false;
    }
    SetPageNumber(fPageNumber + 1);
    IsPageChange = true;
    FCds->EmptyDataSet();
    return true;
}

bool TnrwPreview::PagePrior() {
    if (Busy() || fPageNumber <= 1) {
        return false;
    }
    SetPageNumber(fPageNumber - 1);
    IsPageChange = true;
    FCds->EmptyDataSet();
    return true;
}

// Only raises flags; the running work stops when it looks at them. Cancelar is set in both cases,
// the other flag depends on whether a print is running.
bool TnrwPreview::Cancel() {
    if (IsPrinting) {
        FAbort = true;
    } else {
        fCancel = true;
    }
    Cancelar = true;
    return true;
}

void TnrwPreview::SetToolbar(TnrwPreviewToolbar* Value) {
    // Setting the current zoom and page again brings the new toolbar up to date, since both
    // setters end up in UpdateToolbar.
    SetReference(fToolbar, Value);
    SetZoom(fZoom);
    SetPageNumber(fPageNumber);
}

void TnrwPreview::Notification(TComponent* AComponent, TOperation Operation) {
    TnrwFrame::Notification(AComponent, Operation);
    // A toolbar destroyed elsewhere is forgotten here; otherwise UpdateToolbar would be left with
    // a dangling pointer.
    if (Operation == opRemove && fToolbar != nullptr && AComponent == fToolbar) {
        fToolbar = nullptr;
    }
}

// ---- Names --------------------------------------------------------------------------------------

QString TnrwPreview::Titulo() const {
    return FTitulo.isEmpty() ? NameWithoutFolderAndExtension(fFileName) : FTitulo;
}

QString TnrwPreview::ReportName() const {
    return FReportName.isEmpty() ? NameWithoutFolderAndExtension(fFileName) : FReportName;
}

void TnrwPreview::SetMostrarInformacoesAdicionais(bool Value) {
    // The painter reads the flag while it paints, so the shown page must be painted again. If the
    // preview is busy, the value is kept and takes effect at the next painting.
    FPainter->FMostrarInformacoesAdicionais = Value;
    if (!Busy() && FStore->pTempFile() != nullptr && fPageNumber >= 1) {
        PaintPage();
        RefreshPage();
    }
}

// ---- IReportPreview -----------------------------------------------------------------------------

bool TnrwPreview::SupportsExportType(TnrwExportType) {
    return true;
}

QString TnrwPreview::GetTempPath(const QString& vTempFolder, TnrwTempMode vTempMode) {
    return FStore->GetTempPath(vTempFolder, vTempMode);
}

TCustomForm* TnrwPreview::GetForm() {
    return rtl::GetParentForm(this);
}

QString TnrwPreview::ListaSeparadoresCaption(QString& _AAtributos, const QString&, bool) {
    QString Result;
    _AAtributos.clear();
    if (FInArchive) {
        return Result;  // the store is closed while the container runs
    }
    // Reading the other pages goes through the same store, so the page on display is remembered
    // and shown again at the end, also after an exception.
    const Integer Mostrada = fPageNumber;
    const TCursorGuard Ampulheta(crHourGlass);
    SetStatusMode(nrwStatusPreview);
    const TAoSair Fim([this, Mostrada] {
        SetStatusMode(nrwStatusNone);
        SetPageNumber(Mostrada);
    });

    TnrwPageStore& S = *FStore;
    // Attributes are JSON text in which a semicolon may occur, hence a longer marker than the one
    // between captions.
    const QString SeparadorAtributos = QStringLiteral("{__Separador__}");
    QString Ultima;
    for (Integer Pagina = 1; Pagina <= fPageCount; ++Pagina) {
        QString Caption;
        QString Atributos;
        TnrwPageRecord Registro;
        if (S.ReadPageData(Pagina, Registro)) {
            const Integer Itens = Registro.NumberOfObjects();
            for (Integer N = 0; N < Itens; ++N) {
                TnrwItemRecord Item;
                // ReadItem takes no index: items follow one another after ReadPageData, so the
                // others must be read too in order to reach a caption. If a page holds several
                // captions, the last one counts.
                if (!S.ReadItem(Item)) {
                    break;  // shown by the store
                }
                if (Item.ItemTypeByte() == nrwItemCaption) {
                    Caption = S.ReadString(Item.CaptionStart(), Item.CaptionLength());
                    Atributos = S.ReadString(Item.AtributosStart(), Item.AtributosLength());
                }
            }
        }
        if (Pagina % 10 == 0) {
            // Progress is shown at every tenth page; page 10 of 40 gives 25 percent. The cast
            // avoids an integer division, which would give 0 until the last page.
            UpdateStatus(QStringLiteral("Processando Página %1...").arg(Pagina), 0, 0,
                         nrwFrame::RoundEven(static_cast<double>(Pagina) / fPageCount * 100.0));
        }
        // Only a change from the page before adds an entry, so pages A, A, B, A give "A;B;A".
        // Attributes are taken from the first page of each run; a later change under the same
        // caption is not listed.
        if (Caption != Ultima) {
            nUtil::ConcatenarComSeparador(Result, Caption, QStringLiteral(";"));
            nUtil::ConcatenarComSeparador(_AAtributos, Atributos, SeparadorAtributos);
            Ultima = Caption;
        }
    }
    nUtil::EnviarDebug(QStringLiteral("ListaSeparadoresCaption result: ") + Result);
    nUtil::EnviarDebug(QStringLiteral("ListaSeparadoresCaption _AAtributos: ") + _AAtributos);
    return Result;
}

// ---- Painting -----------------------------------------------------------------------------------

void TnrwPreview::SyncGeometry() {
    // The painter works on this copy and does not see the frame's fields, so every call that
    // depends on size, zoom or page number needs a fresh copy first.
    TnrwPageGeometry& G = FPainter->Geometry;
    G.PixelWidth = fPixelWidth;
    G.PixelHeight = fPixelHeight;
    G.ZoomWidth = fZoomWidth;
    G.ZoomHeight = fZoomHeight;
    G.ZoomPercent = fZoomPercent;
    G.PageNumber = fPageNumber;
    FPainter->ScreenPixelsPerInch = rtl::Screen().PixelsPerInch();
}

void TnrwPreview::PaintPage() {
    // Nothing is read while the container has the store closed, without a store or a page; a
    // print job paints its own pages on the printer's canvas.
    if (FInArchive || FPrintJob || FStore->pTempFile() == nullptr || fPageNumber < 1 ||
        fPageNumber > fPageCount) {
        return;
    }
    SyncGeometry();
    FPainter->PaintPage();
}

void TnrwPreview::ClearCanvas() {
    // During a print job neither the painter's geometry nor its canvas may change under the job.
    if (FPrintJob)
        return;
    SyncGeometry();
    FPainter->ClearCanvas();
}

void TnrwPreview::SetPageMapping() {
    if (FPrintJob)
        return;
    SyncGeometry();
    FPainter->SetPageMapping();
}

void TnrwPreview::SizePreviewBitmap() {
    const Integer PPI = rtl::Screen().PixelsPerInch();
    // At 96 pixels per inch a width of 8.27 inches is 793.92, rounded to 794, plus 2 gives 796; at
    // 150 percent the zoomed width is 1194. The zoomed sizes come from the rounded pixel sizes, so
    // the 2 extra pixels are scaled too.
    fPixelHeight = nrwFrame::RoundEven(PPI * fPageHeight) + 2;
    fPixelWidth = nrwFrame::RoundEven(PPI * fPageWidth) + 2;
    fZoomHeight = nrwFrame::RoundEven(fPixelHeight * static_cast<double>(fZoomPercent) / 100.0);
    fZoomWidth = nrwFrame::RoundEven(fPixelWidth * static_cast<double>(fZoomPercent) / 100.0);
    // SizeBitmap takes its sizes from the painter's geometry, so the new ones must be copied
    // before it runs.
    SyncGeometry();
    try {
        FPainter->SizeBitmap();
    } catch (const std::exception& E) {
        nDialogs::nShowException(E);  // a page too large for a bitmap: the old one stays
    }
}

TBitmap* TnrwPreview::PreviewBitmap() const {
    return FPainter->Preview();
}
