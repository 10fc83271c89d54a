#include "viewer/nrwExport.h"

// Placeholder bodies; the writer replaces them.

TnrwExportNHZ::TnrwExportNHZ() = default;
TnrwExportNHZ::~TnrwExportNHZ() = default;
QString TnrwExportNHZ::GetDesc() {
    return QStringLiteral("Pemtor separado");
}
QString TnrwExportNHZ::GetExt() {
    return QStringLiteral("nhz");
}
TnrwPreviewLocal* TnrwExportNHZ::PreviewDest() const {
    return nullptr;
}
void TnrwExportNHZ::AfterItem() {}
void TnrwExportNHZ::StartDocument() {}
void TnrwExportNHZ::StartPage() {}
void TnrwExportNHZ::FinishPage() {}
void TnrwExportNHZ::FinishDocument() {
    TnrwExportBase::FinishDocument();
}
