#include "viewer/nrwPreview.h"
#include "viewer/nrwScapes.h"

void TnrwPreview::DecidePrintIsChar() {}
void TnrwPreview::CollectReportFonts() {}
void TnrwPreview::FireAfterPrint(const QString&, const QString&, bool, Integer, Integer, Integer) {}
void TnrwPreview::DoLoadScapes(TnrwScapesList* _AScapesList) {
    if (OnLoadScapes)
        OnLoadScapes(_AScapesList);
}
void TnrwPreview::DoSaveScapes(TnrwScapesList* _AScapesList) {
    if (OnSaveScapes)
        OnSaveScapes(_AScapesList);
}
