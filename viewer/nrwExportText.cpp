#include "platform/classes/StringList.h"
#include "viewer/nrwExport.h"

// Placeholder bodies; the writers replace them.

TnrwExportText::TnrwExportText() = default;
TnrwExportText::~TnrwExportText() = default;
QString TnrwExportText::GetDesc() {
    return QStringLiteral("Texto (simples)");
}
QString TnrwExportText::GetExt() {
    return QStringLiteral("txt");
}
void TnrwExportText::StartDocument() {}
void TnrwExportText::StartPage() {}
void TnrwExportText::FinishPage() {}
void TnrwExportText::FinishDocument() {
    TnrwExportBase::FinishDocument();
}
void TnrwExportText::WriteText(const QString&, const TRect&) {}
void TnrwExportText::WriteRichText(const TnrwItemRecord&) {}

TnrwExportCSV::TnrwExportCSV() = default;
TnrwExportCSV::~TnrwExportCSV() = default;
QString TnrwExportCSV::GetDesc() {
    return QStringLiteral("CSV (Somente os textos para abrir no excel)");
}
QString TnrwExportCSV::GetExt() {
    return QStringLiteral("csv");
}
void TnrwExportCSV::StartDocument() {}
void TnrwExportCSV::StartPage() {}
void TnrwExportCSV::FinishPage() {}
void TnrwExportCSV::FinishDocument() {
    TnrwExportBase::FinishDocument();
}
void TnrwExportCSV::WriteText(const QString&, const TRect&) {}
void TnrwExportCSV::WriteRichText(const TnrwItemRecord&) {}
