#include "viewer/nrwExport.h"

// Placeholder bodies; the writers replace them.

TnrwExportRtf::TnrwExportRtf() = default;
TnrwExportRtf::~TnrwExportRtf() = default;
QString TnrwExportRtf::GetDesc() {
    return QStringLiteral("Rich Text (Abrir no Word)");
}
QString TnrwExportRtf::GetExt() {
    return QStringLiteral("rtf");
}
void TnrwExportRtf::AddRichTextPart(const TnrwItemRecord&) {}
void TnrwExportRtf::StartDocument() {}
void TnrwExportRtf::StartPage() {}
void TnrwExportRtf::FinishPage() {}
void TnrwExportRtf::FinishDocument() {
    TnrwExportBase::FinishDocument();
}
void TnrwExportRtf::FontChanged() {}
void TnrwExportRtf::WriteText(const QString&, const TRect&) {}
void TnrwExportRtf::WriteImage(const TRect&) {}
void TnrwExportRtf::WriteRichText(const TnrwItemRecord&) {}

QString TnrwExportRtfPuro::GetDesc() {
    return QStringLiteral("Rich Text Puro (Abrir no Word)");
}
void TnrwExportRtfPuro::AddRichTextPart(const TnrwItemRecord& Item) {
    TnrwExportBase::AddRichTextPart(Item);
}
void TnrwExportRtfPuro::WriteRichText(const TnrwItemRecord&) {}
