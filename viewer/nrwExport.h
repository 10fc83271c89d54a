#pragma once
// Export writers: an open report's page store turned into another file. TnrwExportBase walks the
// pages item by item and calls hooks; each format overrides the hooks it needs. Writers are
// picked by TnrwExportType from the class table.
//
//   auto W = nrwExportClass(nrwexCSV)->Create();
//   W->SetFileName("/tmp/relatorio.csv");
//   W->SetPreview(&Preview);
//   W->SetSeparar(true);               // one file per separator caption
//   const bool Ok = W->PrintReportTo();
//
// Without a file name the output goes into a memory stream left in Destino() for the caller.
// During the run the preview is in exporting state (IsPrinting, zoom 100 %, progress shown);
// everything is put back at the end, also after an error.
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Geometry.h"
#include "platform/widgets/Graphics.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwRecords.h"

class TBitmap;
class TCanvas;
class TFont;
class TRichTextDocument;
class TStream;
class TStringList;
class TnrwExportBase;
class TnrwPagePainter;
class TnrwPageStore;

// The class of the export writers' preview and of the report-file writer's destination.
class TnrwPreviewLocal : public TnrwPreview {
    TARNEX_CLASS(TnrwPreviewLocal, TnrwPreview)
public:
    using TnrwPreview::TnrwPreview;
};

// A writer class as the class table holds it: its class functions and its constructor.
struct TnrwExportClassInfo {
    QString (*GetDesc)();
    QString (*GetExt)();
    TnrwTipoImpressao (*TipoExport)();
    // A new writer: no file name, no preview, Separar off. Null for a format not in this program.
    std::unique_ptr<TnrwExportBase> (*Create)();
};
using TnrwExportClass = const TnrwExportClassInfo*;

// The class table, indexed by TnrwExportType.
const std::array<TnrwExportClass, 8>& nrwExportClasses();
TnrwExportClass nrwExportClass(TnrwExportType Type);

namespace nrwExport {
// Separator between output groups in ArquivosGerados.
inline const QString SeparadorGrupos = QStringLiteral("{__Separador__}");
// "Exportando Página %d...".
QString ExportandoPagina(Integer Page);
}  // namespace nrwExport

class TnrwExportBase {
public:
    TnrwExportBase();
    virtual ~TnrwExportBase();
    TnrwExportBase(const TnrwExportBase&) = delete;
    TnrwExportBase& operator=(const TnrwExportBase&) = delete;

    // Class functions of the base (each writer declares its own GetDesc and GetExt).
    static TnrwTipoImpressao TipoExport() { return nrwtiIndepende; }
    // The writer's own row of the class table.
    virtual TnrwExportClass ExportClass() const = 0;

    // Exports every page of Preview into FileName (or a memory stream). True when the run came
    // to its end (also after a cancel); False without an open store. An incompatible print mode
    // ends in the silent abort (False in a session without a screen).
    bool PrintReportTo();
    // The output file of the group being written: with Separar and a file name, the name
    // without its extension + SeparatorSuffix(caption) + "." + extension.
    QString FileNameCompleto();

    bool Separar() const { return FSeparar; }
    void SetSeparar(bool Value) { FSeparar = Value; }
    TnrwPreview* Preview() const { return FPreview; }
    void SetPreview(TnrwPreview* Value) { FPreview = Value; }
    bool Silent() const { return FSilent; }
    void SetSilent(bool Value) { FSilent = Value; }
    const QString& LastExceptionMessage() const { return FLastExceptionMessage; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& Value) { FFileName = Value; }
    Integer IgnorarCabecalho() const { return FIgnorarCabecalho; }
    void SetIgnorarCabecalho(Integer Value) { FIgnorarCabecalho = Value; }
    Integer IgnorarRodape() const { return FIgnorarRodape; }
    void SetIgnorarRodape(Integer Value) { FIgnorarRodape = Value; }
    // The output object (owned): a stream, a bitmap or a preview.
    TObject* Destino() const { return FDestino.get(); }
    void SetDestino(std::unique_ptr<TObject> Value) { FDestino = std::move(Value); }
    // Destino given up to the caller (a memory stream after an export without file name).
    std::unique_ptr<TObject> TakeDestino() { return std::move(FDestino); }
    const QString& Certificados() const { return FCertificados; }
    TNotifyEvent OnException;

    // Hooks, in the order of the original slots.
    virtual void StartExport() {}
    virtual void AfterItem() {}
    // Walks the items of the current page.
    virtual void ExportPage();
    // Collects one chunk of a rich-text source.
    virtual void AddRichTextPart(const TnrwItemRecord& Item);
    virtual bool RichTextAsImage() { return false; }
    // The page loop.
    virtual void ExportPages();
    // Deletes FileNameCompleto when it exists (not called by the run).
    virtual void DeleteOutputFile();
    virtual void StartDocument() {}
    virtual void StartPage() {}
    virtual void FinishPage() {}
    // Clears SeparadorAnterior; writers call it first.
    virtual void FinishDocument();
    virtual void FontChanged() {}
    virtual void WriteText(const QString& Text, const TRect& Rect) {
        (void)Text;
        (void)Rect;
    }
    // The picture is in Picture().
    virtual void WriteImage(const TRect& Rect) { (void)Rect; }
    virtual void WriteRichText(const TnrwItemRecord& Item) { (void)Item; }
    virtual void WriteShape(const TRect& Rect, QChar ShapeType, TColor BrushColor, TColor PenColor,
                            TPenStyle PenStyle, Integer PenWidth) {
        (void)Rect;
        (void)ShapeType;
        (void)BrushColor;
        (void)PenColor;
        (void)PenStyle;
        (void)PenWidth;
    }
    // Chart (barcode) of the store drawn into Picture(), then WriteImage.
    virtual void WriteChart(const TRect& Rect);
    virtual void WriteBarcode(const TRect& Rect);
    // The caption as a file-name part.
    virtual QString SeparatorSuffix(const QString& Caption);

protected:
    // Output object: a file stream on FileNameCompleto (created, an existing file overwritten),
    // or a memory stream without a file name.
    void OpenDestination();
    // Frees Destino unless it is a memory stream.
    void CloseDestination();
    // Drops IgnorarCabecalho lines at the top of every page but the first and IgnorarRodape at
    // the bottom of every page but the last; at least one line stays.
    void DropHeaderFooterLines(TStringList& Lines);
    // OpenDestination, then FileNameCompleto listed in the preview's ArquivosGerados.
    void OpenAndListOutput();
    // Destino as a stream (nullptr when it is not one).
    TStream* Stream() const;

    // The preview's parts the writers work with.
    TnrwPreview& Pv() const { return *FPreview; }
    TnrwPageStore& Store() const;
    TnrwPagePainter& Painter() const;
    // The preview's canvas (the painter's target).
    TCanvas* GetCanvas() const;
    // The picture images, charts and barcodes are loaded or drawn into.
    TBitmap& Picture() const;
    // The item being walked (the label's Alignment, LineWrap...).
    const TnrwItemRecord& CurrentItem() const;
    // Page being exported, page count, and the character grid of the page.
    Integer PageNumber() const;
    Integer PageCount() const;
    Double GridX() const;
    Double GridY() const;
    // Style bits of the current font item: 1 bold, 2 italic, 4 underline, 8 strike-out.
    Byte Styles() const;
    // The preview's separator caption of the page being walked.
    QString SeparadorCaption() const;
    void SetSeparadorCaption(const QString& Value);
    // The preview's list of written files.
    QString& ArquivosGerados() const;
    // The screen's pixels per inch.
    static Integer ScreenPixelsPerInch();
    // The run met an error before its last FinishDocument (that document is incomplete).
    bool ExportacaoFalhou() const { return FExportacaoFalhou; }

    bool FSeparar = false;
    QString SeparadorAnterior;
    TnrwPreview* FPreview = nullptr;
    bool FSilent = true;
    QString FLastExceptionMessage;
    QString FFileName;
    // Courier New 10 at creation.
    std::unique_ptr<TFont> FontAtual;
    Integer iFirstPage = 1;
    Integer iLastPage = 0;
    TnrwPageRecord FGlobal;
    std::unique_ptr<TObject> FDestino;
    std::unique_ptr<TRichTextDocument> fRichEdit;
    std::vector<QString> FTextRich;
    QString FRichText;
    QString FCertificados;
    Integer FRichIndex = 0;
    Integer FIgnorarCabecalho = 0;
    Integer FIgnorarRodape = 0;

private:
    // Private members of nrwExport.cpp go here.
    // The group whose file-name part was given out last (its caption and part) and every part
    // given out in this run, so a caption that comes back gets a name of its own.
    bool FGrupoValido = false;
    QString FGrupoCaption;
    QString FGrupoSufixo;
    QStringList FSufixosUsados;
    // With Separar: an output group is open (pages before the first caption open one too).
    bool FDocumentoAberto = false;
    bool FExportacaoFalhou = false;
    // One item of the page walk; false when it was skipped (no AfterItem then).
    bool ExportItem(const TnrwItemRecord& Item);
    // A stored rectangle at the screen's resolution.
    TRect ScaleRect(SmallInt Left, SmallInt Top, SmallInt Right, SmallInt Bottom) const;
    // (end of nrwExport.cpp's members)
};

// The class-table row of writer T.
template <class T>
inline const TnrwExportClassInfo TnrwExportClassOf{
    &T::GetDesc, &T::GetExt, &T::TipoExport,
    []() -> std::unique_ptr<TnrwExportBase> { return std::make_unique<T>(); }};

// ---- Text, CSV (nrwExportText.cpp) and HTML (nrwExportHtml.cpp) --------------------------------

// The writers that keep one line per grid row of a page: the page's lines are trimmed, the
// header and footer lines dropped and the rest appended, Windows-1252, CR LF.
class TnrwExportLinhas : public TnrwExportBase {
public:
    TnrwExportLinhas();
    ~TnrwExportLinhas() override;

    void StartDocument() override;
    void StartPage() override;
    void FinishPage() override;
    void FinishDocument() override;

protected:
    // The lines of the current page, index = grid row.
    std::unique_ptr<TStringList> FStringList;
};

// Plain text on the report's character grid.
class TnrwExportText : public TnrwExportLinhas {
public:
    TnrwExportText();
    ~TnrwExportText() override;
    static QString GetDesc();
    static QString GetExt();
    static TnrwTipoImpressao TipoExport() { return nrwtiTexto; }
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TnrwExportText>; }

    void WriteText(const QString& Text, const TRect& Rect) override;
    void WriteRichText(const TnrwItemRecord& Item) override;

private:
    // Private members of nrwExportText.cpp (text writer) go here.
    std::unique_ptr<TStringList> FWordWrapString;
    // (end of the text writer's members)
};

// One line per grid row, fields separated by ";".
class TnrwExportCSV : public TnrwExportLinhas {
public:
    static QString GetDesc();
    static QString GetExt();
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TnrwExportCSV>; }

    void WriteText(const QString& Text, const TRect& Rect) override;
    void WriteRichText(const TnrwItemRecord& Item) override;
};

// An HTML table whose columns come from the texts' positions (two passes over the report).
class TnrwExportHtml : public TnrwExportBase {
public:
    TnrwExportHtml();
    ~TnrwExportHtml() override;
    static QString GetDesc();
    static QString GetExt();
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TnrwExportHtml>; }

    // The no-break space character in place of "&nbsp;".
    bool UsarA0() const { return FUsarA0; }
    void SetUsarA0(bool Value) { FUsarA0 = Value; }

    void ExportPages() override;
    void StartDocument() override;
    void StartPage() override;
    void FinishPage() override;
    void FinishDocument() override;
    void WriteText(const QString& Text, const TRect& Rect) override;
    void WriteRichText(const TnrwItemRecord& Item) override;

private:
    // Private members of nrwExportHtml.cpp go here.
    bool FUsarA0 = false;
    std::vector<std::vector<QString>> FTabela;
    bool FPreProcessar = false;
    Integer FFontSize = -1;
    Integer FAlturaLinha = 0;
    Integer FUltimaColuna = -1;
    Integer FUltimaColunaMaior = -1;
    Integer FLinhaAnterior = -1;
    std::vector<Integer> FColunasMaior;
    std::vector<Integer> FColunas;
    // An output is open and its head written (second pass).
    bool FCabecaEscrita = false;
    void MedirTexto(const TRect& Rect);
    void FecharLinhaMedida();
    void PreencherCelula(const QString& Text, const TRect& Rect);
    // (end of nrwExportHtml.cpp's members)
};

// ---- JPEG (nrwExportJpeg.cpp) --------------------------------------------------------------------

// One JPEG picture per page: name_001.jpg, name_002.jpg...
class TnrwExportJpeg : public TnrwExportBase {
public:
    TnrwExportJpeg();
    ~TnrwExportJpeg() override;
    static QString GetDesc();
    static QString GetExt();
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TnrwExportJpeg>; }

    // Destino as the page bitmap.
    TBitmap* Bitmap() const;

    void ExportPage() override;
    void StartDocument() override;
    void FinishDocument() override;

private:
    // Private members of nrwExportJpeg.cpp go here.
    QString SeparadorAnteriorJpeg;
    Integer PageSepararDiminui = 0;
    QString SeparadorArquivos;
    // The painter's page events point at this writer.
    bool FEventosLigados = false;
    // Caption of the page as the walk found it (painting replaces the painter's own).
    QString FCaptionPagina;
    // Output name (FileNameCompleto) of the picture group being numbered.
    QString FNomeGrupo;
    bool FGrupoIniciado = false;
    void LigarEventos();
    void DesligarEventos();
    // FOnIniciarPagina: the bitmap at the page's size at the screen's resolution (+ 2 pixels).
    void DimensionarBitmap(TObject* Sender);
    // FOnFinalizarPagina: the bitmap saved as name_NNN.ext, listed, replaced by an empty one.
    void SalvarFoto(TObject* Sender);
    // (end of nrwExportJpeg.cpp's members)
};

// ---- RTF (nrwExportRtf.cpp) ----------------------------------------------------------------------

// A continuation line of the RTF writer.
class TLabelPendente : public TObject {
public:
    TRect Rect;
    QString Tabs;
    QString Texto;
};

// RTF: one paragraph per line of text with tab stops, pictures as metafile shapes.
class TnrwExportRtf : public TnrwExportBase {
public:
    TnrwExportRtf();
    ~TnrwExportRtf() override;
    static QString GetDesc();
    static QString GetExt();
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TnrwExportRtf>; }

    void AddRichTextPart(const TnrwItemRecord& Item) override;
    bool RichTextAsImage() override { return true; }
    void StartDocument() override;
    void StartPage() override;
    void FinishPage() override;
    void FinishDocument() override;
    void FontChanged() override;
    void WriteText(const QString& Text, const TRect& Rect) override;
    void WriteImage(const TRect& Rect) override;
    void WriteRichText(const TnrwItemRecord& Item) override;

protected:
    // Private members of nrwExportRtf.cpp go here.
    bool FEhPrimeira = true;
    Integer FTabAnt = -1;
    Integer FFontSize = 0;
    Integer FLinhaTop = -1;
    Integer FLinhaBottom = -1;
    Integer FLinhaBottomAnt = -1;
    QString FTabs;
    QString FTabsAnt;
    QString FTextos;
    bool FIncluirQuebraPagina = true;
    std::vector<std::unique_ptr<TLabelPendente>> FListCaptionPendente;
    // Output of the document being written, handed to the stream page by page.
    QByteArray FSaida;
    bool FSaidaAberta = false;
    bool FPrimeiraPaginaDoc = true;
    // Point size of the text as the output stands (12 when no size word is in force).
    Integer FTamanhoEscrito = 12;
    // Writes the line being built when Rect starts a new one.
    void FlushLine(const TRect& Rect);
    // One paragraph of Textos with tab stops Tabs and Space pixels before it.
    void WriteParagraph(Integer Space, const QString& Tabs, const QString& Textos);
    // A continuation line of the label at Rect.
    void AddPendente(const TRect& Rect, const QString& TabWord, const QString& Texto);
    // FSaida given to the stream.
    void Descarregar();
    void WriteErro(Integer Code, const QString& Description, const QString& Origem);
    // Pixels to twips, 91 % of the true length.
    Integer Twips(Integer Pixels) const;
    // (end of nrwExportRtf.cpp's members)
};

// RTF with rich texts put in as their own RTF text.
class TnrwExportRtfPuro : public TnrwExportRtf {
public:
    static QString GetDesc();
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TnrwExportRtfPuro>; }

    void AddRichTextPart(const TnrwItemRecord& Item) override;
    bool RichTextAsImage() override { return false; }
    void WriteRichText(const TnrwItemRecord& Item) override;
};

// ---- Report file (nrwExportNHZ.cpp) ------------------------------------------------------------

// The pages and items copied into a second page store and saved as a .nhz report of their own
// (one per separator group with Separar).
class TnrwExportNHZ : public TnrwExportBase {
public:
    TnrwExportNHZ();
    ~TnrwExportNHZ() override;
    static QString GetDesc();
    static QString GetExt();
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TnrwExportNHZ>; }

    // Destino as the copy's preview.
    TnrwPreviewLocal* PreviewDest() const;

    void AfterItem() override;
    void StartDocument() override;
    void StartPage() override;
    void FinishPage() override;
    void FinishDocument() override;

private:
    // Private members of nrwExportNHZ.cpp go here.
    // The copy's page being written and the items saved into it so far.
    TnrwPageRecord FPaginaCopia;
    Integer FItensCopiados = 0;
    // A copy store is open (StartDocument ran, FinishDocument not yet).
    bool FCopiaAberta = false;
    // Pictures already carried in this document: source place -> copy place (the source keeps
    // one payload for identical pictures; so does the copy).
    std::vector<std::pair<std::pair<Int64, Integer>, Int64>> FImagensCopiadas;
    // A payload of the source's part 3 appended to the copy's; Start becomes its place there.
    // False (nothing written) when it lies outside part 3, is over Cap or cannot be read.
    bool CopiarConteudo(Int64& Start, Integer Length, Integer Cap);
    // As CopiarConteudo, once per distinct picture.
    bool CopiarImagem(Int64& Start, Integer Length);
    // (end of nrwExportNHZ.cpp's members)
};

// ---- PDF (nrwExportPDF.cpp) ----------------------------------------------------------------------

class TPdfCanvas;
class TPdfDoc;

// Every page drawn into a PDF document: texts with their own line breaking and justification,
// shapes as paths, pictures as image objects, rich texts rendered to pictures. Without a file
// name the document is left in a memory stream (Destino). A report naming certificates has its
// PDF file signed.
class TnrwExportPDF : public TnrwExportBase {
public:
    TnrwExportPDF();
    ~TnrwExportPDF() override;
    static QString GetDesc();
    static QString GetExt();
    TnrwExportClass ExportClass() const override { return &TnrwExportClassOf<TnrwExportPDF>; }

    void StartDocument() override;
    void StartPage() override;
    void FinishDocument() override;
    void FontChanged() override;
    void WriteText(const QString& Text, const TRect& Rect) override;
    void WriteImage(const TRect& Rect) override;
    void WriteRichText(const TnrwItemRecord& Item) override;
    void WriteShape(const TRect& Rect, QChar ShapeType, TColor BrushColor, TColor PenColor,
                    TPenStyle PenStyle, Integer PenWidth) override;

    // Flate compression of the documents started from now on (on at creation; off lets the
    // content streams be read as they are).
    bool Comprimir() const { return FComprimir; }
    void SetComprimir(bool Value);

private:
    // Private members of nrwExportPDF.cpp go here.
    Integer FCountImg = 0;
    TColor FFontColor = static_cast<TColor>(0x1FFFFFFF);
    std::unique_ptr<TPdfDoc> FDoc;
    bool FComprimir = true;
    // A document was started (StartDocument) and not yet saved.
    bool FDocumentoPdfAberto = false;
    // The user's answer to signing a report opened from a file: -1 not asked, 0 no, 1 yes (a
    // writer lives for one export).
    Integer FRespostaAssinar = -1;
    // FDoc replaced by a new one with the compression set.
    void NovoDocumentoPdf();
    // A page of the report's size added (once more when it fails), line width, font and colour
    // set again.
    void NovaPagina();
    // The current page's canvas; nullptr without an open document or a page.
    TPdfCanvas* CanvasPdf() const;
    // The font's colour given to the canvas when it changed.
    void CorDoTexto(TPdfCanvas& Canvas);
    // The written file signed with the report's certificates (asked first for a report opened
    // from a file).
    void AssinarArquivo(const QString& Arquivo);
    // (end of nrwExportPDF.cpp's members)
};
