/*
 * Runs a report export: the preview picks a writer class, settles the file name and hands control
 * to the writer, which walks the stored pages and turns each item record into a call such as
 * WriteText, WriteShape or WriteImage. Page, item, font, caption and picture live in the preview's
 * store and painter, so the writer borrows that state and puts zoom and page back afterwards.
 * Documents open once per run, or once per caption group when separating, and output names depend
 * on the caption current at that moment. Charts, barcodes and stored rich-text pictures all end in
 * WriteImage.
 */
#include "viewer/nrwExport.h"

#include <QFile>
#include <algorithm>
#include <exception>

#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilMini/Modos.h"
#include "core/nUtilMini/Textos.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/os/UserInteraction.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Fonts.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/nBarcode_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwDBChart.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwPageStore.h"

namespace {
// Longest file-name part a separator caption becomes.
constexpr int MaxSufixo = 100;

// A byte above nrwtiGrafico counts as nrwtiIndepende, which switches off the compatibility test in
// PrintReportTo instead of casting to a value outside the known modes.
TnrwTipoImpressao ModoDoRelatorio(Byte Valor) {
    return Valor <= nrwtiGrafico ? static_cast<TnrwTipoImpressao>(Valor) : nrwtiIndepende;
}

// A rectangle side for a chart or barcode drawn into the picture: 0 .. the painter's cap.
Integer LadoRenderer(Integer De, Integer Ate) {
    // Reversed edges give 0, which WriteChart and WriteBarcode take as nothing to draw.
    return std::clamp(Ate - De, 0, TnrwPagePainter::MaxRendererSide);
}

// Windows device names, which no file-name part may be (with or without extension).
bool EhNomeDispositivo(const QString& Parte) {
    // Only the part before the first dot counts, without outer spaces or case: "NUL.txt" and "con
    // .a.b" both match.
    const QString Base = Parte.section(QLatin1Char('.'), 0, 0).trimmed().toLower();
    static const QStringList Nomes = {QStringLiteral("con"), QStringLiteral("prn"), QStringLiteral("aux"),
                                      QStringLiteral("nul"), QStringLiteral("clock$")};
    if (Nomes.contains(Base)) {
        return true;
    }
    // Four characters exactly: "com1" and "lpt9" match, while "com10" and "comx" do not.
    return Base.size() == 4 &&
           (Base.startsWith(QLatin1String("com")) || Base.startsWith(QLatin1String("lpt"))) &&
           Base[3] >= QLatin1Char('0') && Base[3] <= QLatin1Char('9');
}

// FileName without the extension of its last component.
QString SemExtensao(const QString& Nome) {
    // The dot must come after the last separator of either kind, so "a.b/c" stays whole and
    // "a.b/c.d" becomes "a.b/c". With neither dot nor separator both positions are -1 and the name
    // is returned as it is.
    const qsizetype Barra = std::max(Nome.lastIndexOf(QLatin1Char('/')), Nome.lastIndexOf(QLatin1Char('\\')));
    const qsizetype Ponto = Nome.lastIndexOf(QLatin1Char('.'));
    return Ponto > Barra ? Nome.left(Ponto) : Nome;
}

// The last component of Nome has an extension.
bool TemExtensao(const QString& Nome) {
    // A bare trailing dot counts as an extension: "rel." differs from "rel".
    return SemExtensao(Nome) != Nome;
}
}  // namespace

const std::array<TnrwExportClass, 8>& nrwExportClasses() {
    // The position in this table is the numeric value of TnrwExportType, because nrwExportClass
    // indexes it by that value. Reordering entries without the enumeration would select the wrong
    // writer.
    static const std::array<TnrwExportClass, 8> Table{
        &TnrwExportClassOf<TnrwExportRtf>,  &TnrwExportClassOf<TnrwExportHtml>,
        &TnrwExportClassOf<TnrwExportText>, &TnrwExportClassOf<TnrwExportCSV>,
        &TnrwExportClassOf<TnrwExportJpeg>, &TnrwExportClassOf<TnrwExportPDF>,
        &TnrwExportClassOf<TnrwExportNHZ>,  &TnrwExportClassOf<TnrwExportRtfPuro>};
    return Table;
}

TnrwExportClass nrwExportClass(TnrwExportType Type) {
    // A type value beyond the table raises std::out_of_range rather than reading past its end.
    return nrwExportClasses().at(static_cast<std::size_t>(Type));
}

QString nrwExport::ExportandoPagina(Integer Page) {
    return QStringLiteral("Exportando Página %1...").arg(Page);
}

// ---- Writer ------------------------------------------------------------------------------------

TARNEX_IMPLEMENT_CLASS(TnrwPreviewLocal) {}

TnrwExportBase::TnrwExportBase()
    : FontAtual(std::make_unique<TFont>()), fRichEdit(std::make_unique<TRichTextDocument>()) {
    // Starting font of the writer. PrintReportTo copies it to the preview's backup font, so it
    // holds until the first font item.
    FontAtual->SetName(QStringLiteral("Courier New"));
    FontAtual->SetSize(10);
}

TnrwExportBase::~TnrwExportBase() = default;

bool TnrwExportBase::PrintReportTo() {
    if (FPreview == nullptr) {
        return false;
    }
    TnrwPreview& P = *FPreview;
    TnrwPageStore& S = P.Store();

    // Print mode of the report against the kind of this writer.
    const TnrwTipoImpressao Modo = ModoDoRelatorio(S.fLayoutTechnologyIsChar);
    const TnrwTipoImpressao Tipo = ExportClass()->TipoExport();
    // Only text against non-text is a conflict, and only when neither side is independent. A text
    // report sent to a graphic writer gives true != false and enters; a graphic report sent to a
    // graphic writer gives false != false and passes.
    if (Modo != nrwtiIndepende && Tipo != nrwtiIndepende && (Modo == nrwtiTexto) != (Tipo == nrwtiTexto)) {
        QStringList Lista;
        for (const TnrwExportClass C : nrwExportClasses()) {
            const TnrwTipoImpressao T = C->TipoExport();
            // The message offers the writers that would have passed: the independent ones and
            // those of the report's own mode.
            if (T == nrwtiIndepende || T == Modo) {
                Lista << C->GetDesc();
            }
        }
        const QString Compativeis =
            (Modo == nrwtiTexto ? QStringLiteral("Selecione um tipo de exportação (")
                                : QStringLiteral("Selecione um tipo de exportação GRÁFICO (")) +
            Lista.join(QStringLiteral(", ")) + QStringLiteral(")");
        const QString Inicio =
            QStringLiteral(
                "É necessário selecionar um tipo de exportação compatível com o tipo de relatório.\r\n\r\n") +
            Compativeis + QStringLiteral("\r\n\r\n") +
            QStringLiteral(
                "Ou altere nos parâmetros do relatório, o parâmetro \"Modo Impressão\" (Texto ou "
                "Gráfico) corretamente.");
        bool Continuar = false;
        // A text report may go on when the first button, index 0, is chosen. In the other
        // direction the message only informs and the export ends.
        if (Modo == nrwtiTexto) {
            Continuar =
                nDialogs::nMessageDlg(Inicio + QStringLiteral("\r\n\r\n") +
                                          QStringLiteral("Neste caso não será perdido informação. "
                                                         "Continuar assim mesmo?"),
                                      mtWarning, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) == 0;
        } else {
            nDialogs::nMessageDlg(Inicio + QStringLiteral("\r\n\r\nExportação será CANCELADA!!"), mtError,
                                  {QStringLiteral("Ok")}, 0);
        }
        if (!Continuar) {
            // Without a screen the refusal is reported by the return value; otherwise Abort leaves
            // through an exception, so the caller does not get false here.
            if (nUtilMini::EhCloudSemTela()) {
                return false;
            }
            rtl::Abort();
        }
    }

    if (S.pTempFile() == nullptr) {
        return false;
    }

    // Set-up: the exporting state of the preview.
    const Byte ZoomSalvo = P.fZoomPercent;
    const Integer PaginaSalva = P.fPageNumber;
    P.fZoomPercent = 100;
    P.ResizePage();
    P.SyncGeometry();
    P.IsPrinting = true;
    // Both cancel flags are cleared first, since ExportPages stops on either one and a leftover
    // value would end the run after its first page.
    P.Cancelar = false;
    P.fCancel = false;
    P.RefreshPage();
    iFirstPage = 1;
    iLastPage = P.fPageCount;
    // Font items change the backup font step by step, and one without a name keeps the name
    // already there. Seeding it here keeps the viewer's last font out of the export.
    P.Fonts().FontBackup()->Assign(FontAtual.get());
    // State of the previous run is dropped, so a second run with the same writer starts its
    // groups, suffixes and rich-text sources from nothing.
    SeparadorAnterior.clear();
    FDocumentoAberto = false;
    FGrupoValido = false;
    FGrupoCaption.clear();
    FGrupoSufixo.clear();
    FSufixosUsados.clear();
    FTextRich.clear();
    FRichText.clear();
    FRichIndex = 0;

    // Errors are held here instead of leaving at once, so that closing the document and restoring
    // the preview happen first.
    std::exception_ptr Erro;
    FExportacaoFalhou = false;
    {
        const TCursorGuard Ampulheta(crHourGlass);
        P.SetStatusMode(nrwStatusPreview);
        try {
            S.ReadGlobalData(FGlobal);
            StartExport();
            // When separating, the file name needs a caption, so ExportPage opens the document
            // once it has read the page's first item.
            if (!FSeparar) {
                StartDocument();
                FDocumentoAberto = true;
            }
            ExportPages();
        } catch (...) {
            Erro = std::current_exception();
            // Set before FinishDocument runs, so the closing code can tell a failed export from a
            // complete one. A cancelled run does not set it.
            FExportacaoFalhou = true;
        }
        // The document is closed in every case; the first error is the one raised.
        try {
            // This runs even when StartExport or StartDocument raised, so FinishDocument must cope
            // with no document being open.
            FinishDocument();
        } catch (...) {
            if (!Erro) {
                Erro = std::current_exception();
            }
        }
        // Clean-up, whatever happened.
        P.IsPrinting = false;
        P.Painter().UseScreenCanvas();
        P.SetStatusMode(nrwStatusNone);
    }
    P.fZoomPercent = ZoomSalvo;
    P.ResizePage();
    P.SyncGeometry();
    // A valid page goes through SetPageNumber. A number outside the range, as with no page
    // selected, is put back directly in the field, followed by a geometry update.
    if (PaginaSalva >= 1 && PaginaSalva <= P.fPageCount) {
        P.SetPageNumber(PaginaSalva);
    } else {
        P.fPageNumber = PaginaSalva;
        P.SyncGeometry();
    }
    // Raised only now, with zoom, page and status already restored. A cancel raises nothing, so it
    // ends in the true below.
    if (Erro) {
        std::rethrow_exception(Erro);
    }
    return true;
}

void TnrwExportBase::ExportPages() {
    TnrwPreview& P = *FPreview;
    const Integer Total = std::max<Integer>(P.fPageCount, 1);
    for (Integer Pagina = iFirstPage; Pagina <= iLastPage; ++Pagina) {
        // The page is set in the preview and in the painter's geometry, because PageNumber() reads
        // the first while the painter works from its own copy.
        P.fPageNumber = Pagina;
        P.Painter().Geometry.PageNumber = Pagina;
        // Progress is the page's share of the whole count: page 1 of 4 shows 25, page 4 shows 100.
        P.UpdateStatus(nrwExport::ExportandoPagina(Pagina), 0, 0,
                       nrwFrame::RoundEven(static_cast<double>(Pagina) / Total * 100));
        ExportPage();
        // The toolbar's cancel button gets its chance here.
        rtl::Application().ProcessMessages();
        // Tested after the page is complete, so a cancel never leaves a page half written.
        if (P.fCancel || P.Cancelar) {
            break;
        }
    }
}

void TnrwExportBase::ExportPage() {
    TnrwPageStore& S = Store();
    TnrwPagePainter& Pt = Painter();
    TnrwPageRecord& Page = S.rPageData;
    TnrwItemRecord& Item = S.rItemData;
    const Integer Pagina = FPreview->fPageNumber;

    // A store error is shown once per page.
    S.FOldMessage.clear();
    Page.SetPageType(nrwPagePage);
    bool Lida = S.ReadPageData(Pagina, Page);

    if (FSeparar && Lida && Page.NumberOfObjects() > 0) {
        // The caption that names a group is looked for in the page's first item only.
        if (S.ReadItem(Item) && Item.ItemType() == nrwItemCaption) {
            const QString Caption = S.ReadString(Item.CaptionStart(), Item.CaptionLength());
            // A new file starts when the caption changes or no document is open. Pages captioned
            // A, A, B give two files, the second starting at page three.
            if (Caption != SeparadorAnterior || !FDocumentoAberto) {
                if (FDocumentoAberto) {
                    // The old document is closed while the painter still holds its caption, as
                    // FileNameCompleto would otherwise move on to the next group. FinishDocument
                    // also clears SeparadorAnterior, so that field is set only after the new
                    // document is open.
                    FinishDocument();
                }
                Pt.fSeparadorCaption = Caption;
                StartDocument();
                FDocumentoAberto = true;
                SeparadorAnterior = Caption;
            } else {
                Pt.fSeparadorCaption = Caption;
            }
        } else {
            // A page without a caption continues the open document; an empty caption does not
            // start a new group in FileNameCompleto.
            Pt.fSeparadorCaption.clear();
        }
        // Back to the first item.
        Lida = S.ReadPageData(Pagina, Page);
    }
    if (FSeparar && !FDocumentoAberto) {
        // Pages before the first caption go into the file named FileName itself.
        Pt.fSeparadorCaption.clear();
        StartDocument();
        FDocumentoAberto = true;
    }

    // StartPage and FinishPage run even for a page that could not be read, so the output keeps its
    // page count.
    StartPage();
    if (Lida) {
        const Integer N = Page.NumberOfObjects();
        for (Integer I = 0; I < N; ++I) {
            if (!S.ReadItem(Item)) {
                break;  // the rest of the run cannot be read either
            }
            // False means the item's data could not be loaded: AfterItem is skipped for it and the
            // loop goes on with the next item.
            if (ExportItem(Item)) {
                AfterItem();
            }
        }
    }
    FinishPage();
}

TRect TnrwExportBase::ScaleRect(SmallInt Left, SmallInt Top, SmallInt Right, SmallInt Bottom) const {
    // When the stored pixels match, coordinates pass unchanged; otherwise each edge is converted
    // on its own, so neighbouring items sharing an edge still share it.
    if (Store().fPixelsMatch) {
        return TRect(Left, Top, Right, Bottom);
    }
    const TnrwPagePainter& Pt = Painter();
    return TRect(Pt.ConvertUnit(Left), Pt.ConvertUnit(Top), Pt.ConvertUnit(Right), Pt.ConvertUnit(Bottom));
}

bool TnrwExportBase::ExportItem(const TnrwItemRecord& Item) {
    TnrwPageStore& S = Store();
    TnrwPagePainter& Pt = Painter();
    TCanvas* Canvas = Pt.Canvas();
    switch (Item.ItemType()) {
        case nrwItemLabel: {
            Pt.fCaption = S.ReadString(Item.LabelStart(), Item.LabelLength());
            Pt.fRect = ScaleRect(Item.LabelLeft(), Item.LabelTop(), Item.LabelRight(), Item.LabelBottom());
            // Only a zero side drops the text. Unlike the IsEmpty test used for pictures, this
            // compares each side with zero alone.
            if (Pt.fRect.Width() != 0 && Pt.fRect.Height() != 0) {
                WriteText(Pt.fCaption, Pt.fRect);
            }
            break;
        }
        case nrwItemFont: {
            TFont* Backup = FPreview->Fonts().FontBackup();
            // Only the low four bits are styles here; the others are masked off before the set is
            // built.
            Pt.fStyles = Item.FontStyle() & 0x0F;
            const TFontStyles Estilos = TFontStyles::FromBits(Pt.fStyles);
            if (Item.FontLength() > 0) {
                Backup->SetName(S.ReadString(Item.FontStart(), Item.FontLength()));
            }
            // The size may be negative, so the limit is applied on both sides of zero.
            Backup->SetSize(std::clamp<Integer>(Item.FontSize(), -TnrwPagePainter::MaxFontSize,
                                                TnrwPagePainter::MaxFontSize));
            Backup->SetStyle(Estilos);
            // The backup font holds what the report asked for and is the key for the lookup. A
            // converted font, when one is found, goes into FontAtual only, so later font items
            // still build on the requested one.
            const Integer Indice = FPreview->Fonts().FindFont(Backup);
            TFont* Origem = Backup;
            if (Indice >= 0) {
                if (TFont* Conv = FPreview->Fonts().FontsConv(Indice)) {
                    Origem = Conv;
                }
            }
            FontAtual->Assign(Origem);
            // The colour comes after Assign, which would overwrite it with the source font's.
            FontAtual->SetColor(Item.FontColor());
            if (Canvas != nullptr) {
                Canvas->Font()->Assign(FontAtual.get());
            }
            FontChanged();
            break;
        }
        case nrwItemShape: {
            // A shape kind the painter does not draw still counts as handled, so AfterItem runs
            // for it.
            if (!Pt.ShapeDrawn(Item.ShapeType())) {
                return true;
            }
            Pt.ApplyShapeTools(Item);
            Pt.fRect = ScaleRect(Item.ShapeLeft(), Item.ShapeTop(), Item.ShapeRight(), Item.ShapeBottom());
            WriteShape(Pt.fRect, Item.ShapeType(), Item.BrushColor(), Item.PenColor(),
                       nrwPaint::PenStyleOf(Item.PenStyle()),
                       std::clamp<Integer>(Item.PenWidth(), 0, TnrwPagePainter::MaxPenWidth));
            break;
        }
        case nrwItemImage: {
            if (!S.LoadImage(Item.ImageStart(), Item.ImageLength(), Pt.Picture())) {
                return false;  // the store showed why
            }
            Pt.fRect = ScaleRect(Item.ImageLeft(), Item.ImageTop(), Item.ImageRight(), Item.ImageBottom());
            if (!Pt.fRect.IsEmpty()) {
                WriteImage(Pt.fRect);
            }
            break;
        }
        case nrwItemBarcode: {
            if (!S.LoadBarCode(Item.ImageStart(), Item.ImageLength())) {
                return false;
            }
            Pt.fRect = ScaleRect(Item.ImageLeft(), Item.ImageTop(), Item.ImageRight(), Item.ImageBottom());
            if (!Pt.fRect.IsEmpty()) {
                WriteBarcode(Pt.fRect);
            }
            break;
        }
        case nrwItemGrafico: {
            if (!S.LoadGrafico(Item.ImageStart(), Item.ImageLength())) {
                return false;
            }
            Pt.fRect = ScaleRect(Item.ImageLeft(), Item.ImageTop(), Item.ImageRight(), Item.ImageBottom());
            if (!Pt.fRect.IsEmpty()) {
                WriteChart(Pt.fRect);
            }
            break;
        }
        case nrwItemRichText: {
            // The stored picture is used by writers that want images, and by the others when no
            // source text has been collected. With sources present and RichTextAsImage false,
            // control goes straight to WriteRichText.
            if (RichTextAsImage() || Pt.FTextRich.empty()) {
                const bool Carregada =
                    S.LoadImage(Item.RichTextImageStart(), Item.RichTextImageLength(), Pt.Picture());
                // A writer that takes sources accepts the picture only when it is not empty;
                // otherwise it falls through to WriteRichText.
                if (Carregada && (RichTextAsImage() || !Pt.Picture().Empty())) {
                    Pt.fRect = ScaleRect(Item.RichTextLeft(), Item.RichTextTop(), Item.RichTextRight(),
                                         Item.RichTextBottom());
                    if (!Pt.fRect.IsEmpty()) {
                        WriteImage(Pt.fRect);
                    }
                    break;
                }
                if (RichTextAsImage()) {
                    return false;
                }
                // No stored picture: a writer that takes sources still gets the rich text.
            }
            WriteRichText(Item);
            break;
        }
        case nrwItemTextRichText:
            AddRichTextPart(Item);
            break;
        case nrwItemCertificateInfo:
            FCertificados = S.ReadString(Item.CertificateStart(), Item.CertificateLengt());
            break;
        default:
            break;  // angles, barcode fonts, captions, unknown kinds
    }
    return true;
}

void TnrwExportBase::AddRichTextPart(const TnrwItemRecord& Item) {
    const Integer Indice = Item.TextRichTextIndex();
    if (Indice < 1) {
        return;  // a damaged record: no source to put it in
    }
    // Indexes start at 1 and may arrive in any order: index 3 on an empty list makes three slots,
    // the first two empty until their own parts come.
    if (FTextRich.size() < static_cast<std::size_t>(Indice)) {
        FTextRich.resize(static_cast<std::size_t>(Indice));
    }
    // Parts are joined in arrival order until one is marked last: "ab" then "cd" marked last store
    // "abcd". The parts of one source must therefore not be mixed with those of another.
    FRichText += Store().ReadString(Item.TextRichTextTextStart(), Item.TextRichTextTextLength());
    FRichIndex = Indice - 1;
    if (Item.TextRichTextlast() == 1) {
        QString& Fonte = FTextRich[static_cast<std::size_t>(FRichIndex)];
        // The first complete copy of a source is kept; a later one with the same index is
        // discarded, but the buffer is emptied all the same.
        if (Fonte.isEmpty()) {
            Fonte = FRichText;
        }
        FRichText.clear();
    }
}

void TnrwExportBase::DeleteOutputFile() {
    // The name follows the current caption group, so this must be called before the caption
    // changes. An empty name means the output is in memory and there is no file to remove.
    const QString Nome = FileNameCompleto();
    if (!Nome.isEmpty() && QFile::exists(Nome)) {
        QFile::remove(Nome);
    }
}

void TnrwExportBase::FinishDocument() {
    // Marks the document closed; ExportPage relies on this to open the next one.
    SeparadorAnterior.clear();
    FDocumentoAberto = false;
}

void TnrwExportBase::WriteChart(const TRect& Rect) {
    TnrwDBChart& Chart = Store().DBChart();
    // The store's own chart object is resized to the item's rectangle, so its earlier size is
    // lost.
    Chart.Width = LadoRenderer(Rect.Left, Rect.Right);
    Chart.Height = LadoRenderer(Rect.Top, Rect.Bottom);
    if (Chart.Width <= 0 || Chart.Height <= 0) {
        return;
    }
    std::unique_ptr<TBitmap> Imagem;
    try {
        Imagem = Chart.CreateBitmap();
    } catch (const std::exception& E) {
        // A chart that cannot be drawn is reported and left out; the rest of the page is still
        // exported.
        Painter().ReportOnce(E);
        return;
    }
    if (!Imagem || Imagem->Empty()) {
        return;
    }
    Picture().Assign(Imagem.get());
    WriteImage(Rect);
}

void TnrwExportBase::WriteBarcode(const TRect& Rect) {
    TnBarcode& Barcode = Store().BarCode();
    Barcode.Width = LadoRenderer(Rect.Left, Rect.Right);
    Barcode.Height = LadoRenderer(Rect.Top, Rect.Bottom);
    if (Barcode.Width <= 0 || Barcode.Height <= 0) {
        return;
    }
    try {
        // Drawn on a separate bitmap first, so a barcode that raises while drawing leaves the
        // shared picture as it was.
        TBitmap Nova;
        Barcode.SaveToPicture(Nova);
        Picture().Assign(&Nova);
    } catch (const std::exception& E) {
        Painter().ReportOnce(E);
        return;
    }
    WriteImage(Rect);
}

QString TnrwExportBase::SeparatorSuffix(const QString& Caption) {
    // One harmless file-name component: no separators, no control or reserved characters, no
    // leading dots, no device names, a bounded length.
    QString Parte;
    Parte.reserve(Caption.size());
    for (const QChar C : Caption) {
        const char16_t U = C.unicode();
        // Each refused character becomes one underscore, so the length stays the same: "A/B: 1"
        // gives "A_B_ 1".
        if (U < 0x20 || U == 0x7F || (U >= 0x80 && U < 0xA0) || QStringLiteral("/\\<>:\"|?*").contains(C)) {
            Parte += QLatin1Char('_');
        } else {
            Parte += C;
        }
    }
    while (Parte.startsWith(QLatin1Char('.'))) {
        Parte.remove(0, 1);
    }
    if (Parte.size() > MaxSufixo) {
        qsizetype N = MaxSufixo;
        // A cut at 100 that would end on the first half of a surrogate pair moves back to 99, so
        // no broken character is left.
        if (Parte[N - 1].isHighSurrogate()) {
            --N;
        }
        Parte.truncate(N);
    }
    // Trimmed after the cut, since the cut itself can leave a space or dot at the end.
    while (Parte.endsWith(QLatin1Char(' ')) || Parte.endsWith(QLatin1Char('.'))) {
        Parte.chop(1);
    }
    // A caption made only of dots ends up empty here; the underscore keeps it apart from a page
    // with no caption, whose suffix stays empty.
    if (Parte.isEmpty() && !Caption.isEmpty()) {
        Parte = QStringLiteral("_");
    }
    // Last step, because the trimming above can produce a device name that was not there before.
    if (EhNomeDispositivo(Parte)) {
        Parte.prepend(QLatin1Char('_'));
    }
    return Parte;
}

QString TnrwExportBase::FileNameCompleto() {
    if (!FSeparar || FFileName.isEmpty()) {
        return FFileName;
    }
    const QString Caption = SeparadorCaption();
    // A page without a caption stays in the group it is in; another caption starts a group.
    if (!FGrupoValido || (!Caption.isEmpty() && Caption != FGrupoCaption)) {
        const QString Base = SeparatorSuffix(Caption);
        QString Sufixo = Base;
        // Different captions can give one suffix, and a caption can return later. "A/B" and "A:B"
        // both become "A_B", so the second gets "A_B_2"; Norte, Sul, Norte ends with "Norte_2".
        for (Integer N = 2; FSufixosUsados.contains(Sufixo); ++N) {
            Sufixo = Base + QStringLiteral("_%1").arg(N);
        }
        FSufixosUsados << Sufixo;
        FGrupoValido = true;
        FGrupoCaption = Caption;
        FGrupoSufixo = Sufixo;
    }
    // The caption is joined without a separator and the extension is always the writer's:
    // "out/rel.x" with caption "Norte" gives "out/relNorte" plus the extension.
    QString Nome = SemExtensao(FFileName) + FGrupoSufixo;
    // The whole last component must not be a device name (an empty name before the caption).
    const qsizetype Barra = std::max(Nome.lastIndexOf(QLatin1Char('/')), Nome.lastIndexOf(QLatin1Char('\\')));
    if (EhNomeDispositivo(Nome.mid(Barra + 1)) || Nome.mid(Barra + 1).isEmpty()) {
        Nome.insert(Barra + 1, QLatin1Char('_'));
    }
    return Nome + QLatin1Char('.') + ExportClass()->GetExt();
}

void TnrwExportBase::OpenDestination() {
    // The previous stream is released before the new one is created, so a file is not still held
    // when the same name is opened again.
    FDestino.reset();
    const QString Nome = FileNameCompleto();
    if (Nome.isEmpty()) {
        FDestino = std::make_unique<TMemoryStream>();
    } else {
        FDestino = std::make_unique<TFileStream>(Nome, fmCreate);
    }
}

void TnrwExportBase::CloseDestination() {
    // A memory stream is kept, because its content is the result and Stream() must still reach it.
    // A file stream is destroyed, which closes the file.
    if (dynamic_cast<TMemoryStream*>(FDestino.get()) == nullptr) {
        FDestino.reset();
    }
}

void TnrwExportBase::OpenAndListOutput() {
    // Opening comes first: when the file cannot be created, the exception keeps its name off the
    // list of generated files.
    OpenDestination();
    nUtilMini::ConcatenarComSeparador(ArquivosGerados(), FileNameCompleto(), nrwExport::SeparadorGrupos);
}

TStream* TnrwExportBase::Stream() const {
    return dynamic_cast<TStream*>(FDestino.get());
}

void TnrwExportBase::DropHeaderFooterLines(TStringList& Lines) {
    // The header stays on the first page and the footer on the last. With 60 lines, header 5 and
    // footer 3, a middle page keeps 52, the first 57 and the last 55.
    if (PageNumber() > 1 && FIgnorarCabecalho > 0) {
        // At least one line remains, however large the setting. For an empty list N is -1 and the
        // loop does not run.
        const Integer N = std::min(FIgnorarCabecalho, Lines.Count() - 1);
        for (Integer I = 0; I < N; ++I) {
            Lines.Delete(0);
        }
    }
    if (PageNumber() < PageCount() && FIgnorarRodape > 0) {
        const Integer N = std::min(FIgnorarRodape, Lines.Count() - 1);
        for (Integer I = 0; I < N; ++I) {
            Lines.Delete(Lines.Count() - 1);
        }
    }
}

// ---- The preview's parts -----------------------------------------------------------------------

TnrwPageStore& TnrwExportBase::Store() const {
    // FPreview is not tested here or in the accessors below, so SetPreview must come first;
    // PrintReportTo returns early without one.
    return FPreview->Store();
}
TnrwPagePainter& TnrwExportBase::Painter() const {
    return FPreview->Painter();
}
TCanvas* TnrwExportBase::GetCanvas() const {
    return Painter().Canvas();
}
TBitmap& TnrwExportBase::Picture() const {
    return Painter().Picture();
}
const TnrwItemRecord& TnrwExportBase::CurrentItem() const {
    // A reference to the shared record: the next ReadItem overwrites it, so values needed later
    // must be copied.
    return Store().rItemData;
}
Integer TnrwExportBase::PageNumber() const {
    return FPreview->fPageNumber;
}
Integer TnrwExportBase::PageCount() const {
    return FPreview->fPageCount;
}
Double TnrwExportBase::GridX() const {
    return Store().fGridX;
}
Double TnrwExportBase::GridY() const {
    return Store().fGridY;
}
Byte TnrwExportBase::Styles() const {
    return Painter().fStyles;
}
QString TnrwExportBase::SeparadorCaption() const {
    // The caption is kept in the painter, and FileNameCompleto reads it through here; changing it
    // can change the next file name.
    return Painter().fSeparadorCaption;
}
void TnrwExportBase::SetSeparadorCaption(const QString& Value) {
    Painter().fSeparadorCaption = Value;
}
QString& TnrwExportBase::ArquivosGerados() const {
    // Writers append to the preview's own string, so the list outlives the writer.
    return FPreview->ArquivosGerados;
}
Integer TnrwExportBase::ScreenPixelsPerInch() {
    return rtl::Screen().PixelsPerInch();
}

// ---- The viewer's entry ------------------------------------------------------------------------

bool TnrwPreview::PrintReportTo(TnrwExportType _AExportType, const QString& _AFileName, bool _ASeparar,
                                Integer _AIgnorarCabecalho, Integer _AIgnorarRodape, bool _AIgnorarDatainfo) {
    (void)_AIgnorarDatainfo;
    // ExportPages handles window messages between pages, so the user could start a second export
    // during the first; this turns it away.
    if (IsPrinting) {
        return false;
    }
    if (!FPodeExportar) {
        throw EnpqError(QStringLiteral(
            "Você não possui direito de gerar este relatório para outros formatos.\r\nSolicite para que seja "
            "gerado o relatório já no formato desejado ou então para que na geração do mesmo seja gerado com "
            "permissão para poder gerar em outros formatos."));
    }
    const TnrwExportClass Classe = nrwExportClass(_AExportType);
    // A format may be in the table without a writer; its null Create is caught before the user is
    // asked for a file.
    if (Classe->Create == nullptr) {
        throw EnpqError(QStringLiteral("Erro: Exportação ainda não disponível."));
    }
    if (FStore->pTempFile() == nullptr) {
        return false;  // no report: nothing to ask a file for
    }
    QString Arquivo = _AFileName;
    if (Arquivo.isEmpty()) {
        const QString Ext = Classe->GetExt();
        QString Proposto = Titulo();
        // A dot in the title would be read as the start of an extension: "Rel 1.2" is proposed as
        // "Rel 1_2".
        Proposto.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString Filtro = Classe->GetDesc() + QStringLiteral(" (*.") + Ext + QStringLiteral(")|*.") +
                               Ext + QStringLiteral("|Todos arquivos (*.*)|*.*");
        Arquivo = Proposto;
        if (!nUtilArquivo::SelecionarArquivo(Arquivo, Filtro, Ext, QStringLiteral("Exportar em Arquivo"),
                                             QString(), true)) {
            // A dismissed file dialog ends the export quietly, with ArquivosGerados still holding
            // the list of the previous run.
            return false;
        }
    }
    // An extension already given is respected, even one of another format; only a name without one
    // gets the writer's.
    if (!TemExtensao(Arquivo)) {
        Arquivo += QLatin1Char('.') + Classe->GetExt();
    }
    // The writer lives only for this call and all its settings are made before PrintReportTo,
    // which reads the preview at once.
    const std::unique_ptr<TnrwExportBase> W = Classe->Create();
    W->SetFileName(Arquivo);
    W->SetPreview(this);
    W->SetSeparar(_ASeparar);
    W->SetIgnorarCabecalho(_AIgnorarCabecalho);
    W->SetIgnorarRodape(_AIgnorarRodape);
    // Cleared just before the run, since OpenAndListOutput appends and earlier names would
    // otherwise stay in front.
    ArquivosGerados.clear();
    return W->PrintReportTo();
}
