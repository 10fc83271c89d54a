#include "viewer/nrwExport.h"

#include "platform/classes/StringList.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/widgets/Fonts.h"
#include "viewer/npqUtil.h"

// Placeholder bodies; the framework replaces them.

namespace {
struct TFormatoAusente {
    static TnrwTipoImpressao TipoExport() { return nrwtiIndepende; }
};
struct TPdfAusente : TFormatoAusente {
    static QString GetDesc() { return QStringLiteral("PDF"); }
    static QString GetExt() { return QStringLiteral("pdf"); }
};
struct TNhzAusente : TFormatoAusente {
    static QString GetDesc() { return QStringLiteral("Pemtor separado"); }
    static QString GetExt() { return QStringLiteral("nhz"); }
};
const TnrwExportClassInfo PdfInfo{&TPdfAusente::GetDesc, &TPdfAusente::GetExt, &TPdfAusente::TipoExport,
                                  nullptr};
const TnrwExportClassInfo NhzInfo{&TNhzAusente::GetDesc, &TNhzAusente::GetExt, &TNhzAusente::TipoExport,
                                  nullptr};
}  // namespace

const std::array<TnrwExportClass, 8>& nrwExportClasses() {
    static const std::array<TnrwExportClass, 8> Table{&TnrwExportClassOf<TnrwExportRtf>,
                                                      &TnrwExportClassOf<TnrwExportHtml>,
                                                      &TnrwExportClassOf<TnrwExportText>,
                                                      &TnrwExportClassOf<TnrwExportCSV>,
                                                      &TnrwExportClassOf<TnrwExportJpeg>,
                                                      &PdfInfo,
                                                      &NhzInfo,
                                                      &TnrwExportClassOf<TnrwExportRtfPuro>};
    return Table;
}

TnrwExportClass nrwExportClass(TnrwExportType Type) {
    return nrwExportClasses().at(static_cast<std::size_t>(Type));
}

QString nrwExport::ExportandoPagina(Integer Page) {
    return QStringLiteral("Exportando Página %1...").arg(Page);
}

TnrwExportBase::TnrwExportBase() : FontAtual(std::make_unique<TFont>()) {}
TnrwExportBase::~TnrwExportBase() = default;
bool TnrwExportBase::PrintReportTo() {
    return false;
}
QString TnrwExportBase::FileNameCompleto() {
    return FFileName;
}
void TnrwExportBase::ExportPage() {}
void TnrwExportBase::AddRichTextPart(const TnrwItemRecord&) {}
void TnrwExportBase::ExportPages() {}
void TnrwExportBase::DeleteOutputFile() {}
void TnrwExportBase::FinishDocument() {
    SeparadorAnterior.clear();
}
void TnrwExportBase::WriteChart(const TRect&) {}
void TnrwExportBase::WriteBarcode(const TRect&) {}
QString TnrwExportBase::SeparatorSuffix(const QString& Caption) {
    return Caption;
}
void TnrwExportBase::OpenDestination() {}
void TnrwExportBase::CloseDestination() {}
void TnrwExportBase::DropHeaderFooterLines(TStringList&) {}
void TnrwExportBase::OpenAndListOutput() {}
TStream* TnrwExportBase::Stream() const {
    return nullptr;
}
TnrwPageStore& TnrwExportBase::Store() const {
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
    return Painter().fSeparadorCaption;
}
void TnrwExportBase::SetSeparadorCaption(const QString& Value) {
    Painter().fSeparadorCaption = Value;
}
QString& TnrwExportBase::ArquivosGerados() const {
    return FPreview->ArquivosGerados;
}
Integer TnrwExportBase::ScreenPixelsPerInch() {
    return 96;
}

bool TnrwPreview::PrintReportTo(TnrwExportType, const QString&, bool, Integer, Integer, bool) {
    throw EnpqError(QStringLiteral("Erro: Exportação ainda não disponível."));
}
