#include "platform/widgets/Bitmap.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwPreview.h"

void TnrwPreview::PagePaint(TObject*) {}
void TnrwPreview::PageMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {}
void TnrwPreview::MouseWheel(TObject*, TShiftState, Integer, TPoint, bool&) {}
void TnrwPreview::ArchiveProgress(Integer&) {}
void TnrwPreview::BuildBandBitmap(Integer) {}
void TnrwPreview::SetFaixaHeight(Integer Value) {
    FFaixaHeight = Value;
}
void TnrwPreview::SetFaixaColor(TColor Value) {
    FFaixaColor = Value;
}
void TnrwPreview::SetFaixaTop(Integer Value) {
    FFaixaTop = Value;
}
void TnrwPreview::SetFaixaLocateTop(Integer Value) {
    FFaixaLocateTop = Value;
}
void TnrwPreview::ClearLocateCache() {
    FCds->EmptyDataSet();
}
void TnrwPreview::InstallDisplayHandlers() {}
