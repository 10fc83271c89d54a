#include "viewer/nrwPreview.h"

#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Forms.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwScapes.h"

class TnrwPreviewEvents {};

TnrwPreview::TnrwPreview(TComponent* AOwner)
    : TnrwFrame(AOwner),
      FCds(std::make_unique<TnrwListLocate>()),
      FStore(std::make_unique<TnrwPageStore>()),
      fFonts(std::make_unique<TnrwFontsMan>()),
      FPainter(std::make_unique<TnrwPagePainter>(*FStore, *fFonts)),
      FScapesList(std::make_unique<TnrwScapesList>()),
      fScapStr(std::make_unique<TnrwScapes>()) {}

TnrwPreview::~TnrwPreview() = default;

void TnrwPreview::Loaded() {
    TnrwFrame::Loaded();
}
bool TnrwPreview::OpenReport(const QString&, const QString&) {
    return false;
}
bool TnrwPreview::CloseReport() {
    return false;
}
bool TnrwPreview::ExportReport(const QString&, const QString&, bool) {
    return false;
}
bool TnrwPreview::ExportReport(TStream&, const QString&, bool) {
    return false;
}
bool TnrwPreview::PageFirst() {
    return false;
}
bool TnrwPreview::PageNext() {
    return false;
}
bool TnrwPreview::PagePrior() {
    return false;
}
bool TnrwPreview::PageLast() {
    return false;
}
bool TnrwPreview::Cancel() {
    return false;
}
void TnrwPreview::SetPageNumber(Integer) {}
void TnrwPreview::SetZoom(TnrwZoom Value) {
    TnrwFrame::SetZoom(Value);
}
void TnrwPreview::SetToolbar(TnrwPreviewToolbar* Value) {
    fToolbar = Value;
}
QString TnrwPreview::Titulo() const {
    return FTitulo;
}
QString TnrwPreview::ReportName() const {
    return FReportName;
}
void TnrwPreview::SetMostrarInformacoesAdicionais(bool Value) {
    FPainter->FMostrarInformacoesAdicionais = Value;
}
bool TnrwPreview::SupportsExportType(TnrwExportType) {
    return true;
}
QString TnrwPreview::GetTempPath(const QString& vTempFolder, TnrwTempMode vTempMode) {
    return FStore->GetTempPath(vTempFolder, vTempMode);
}
bool TnrwPreview::PrintReportTo(TnrwExportType, const QString&, bool, bool, bool, bool) {
    return false;
}
TCustomForm* TnrwPreview::GetForm() {
    return rtl::GetParentForm(this);
}
QString TnrwPreview::ListaSeparadoresCaption(QString&, const QString&, bool) {
    return QString();
}
void TnrwPreview::PaintPage() {}
void TnrwPreview::ClearCanvas() {}
void TnrwPreview::SetPageMapping() {}
void TnrwPreview::SizePreviewBitmap() {}
TBitmap* TnrwPreview::PreviewBitmap() const {
    return FPainter->Preview();
}
void TnrwPreview::SyncGeometry() {}
void TnrwPreview::UpdateToolbar() {}
