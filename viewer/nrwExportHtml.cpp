#include "viewer/nrwExport.h"

// Placeholder bodies; the writer replaces them.

TnrwExportHtml::TnrwExportHtml() = default;
TnrwExportHtml::~TnrwExportHtml() = default;
QString TnrwExportHtml::GetDesc() {
    return QStringLiteral("Html (Publicar na internet e abrir no excel)");
}
QString TnrwExportHtml::GetExt() {
    return QStringLiteral("html");
}
void TnrwExportHtml::ExportPages() {
    TnrwExportBase::ExportPages();
}
void TnrwExportHtml::StartDocument() {}
void TnrwExportHtml::StartPage() {}
void TnrwExportHtml::FinishPage() {}
void TnrwExportHtml::FinishDocument() {
    TnrwExportBase::FinishDocument();
}
void TnrwExportHtml::WriteText(const QString&, const TRect&) {}
void TnrwExportHtml::WriteRichText(const TnrwItemRecord&) {}
