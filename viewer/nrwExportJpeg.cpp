#include "platform/widgets/Bitmap.h"
#include "viewer/nrwExport.h"

// Placeholder bodies; the writer replaces them.

TnrwExportJpeg::TnrwExportJpeg() = default;
TnrwExportJpeg::~TnrwExportJpeg() = default;
QString TnrwExportJpeg::GetDesc() {
    return QStringLiteral("Jpeg (Uma foto de cada página)");
}
QString TnrwExportJpeg::GetExt() {
    return QStringLiteral("jpg");
}
TBitmap* TnrwExportJpeg::Bitmap() const {
    return nullptr;
}
void TnrwExportJpeg::ExportPage() {
    TnrwExportBase::ExportPage();
}
void TnrwExportJpeg::StartDocument() {}
void TnrwExportJpeg::FinishDocument() {
    TnrwExportBase::FinishDocument();
}
