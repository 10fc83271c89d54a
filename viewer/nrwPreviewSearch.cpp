#include "viewer/nrwPreview.h"

// Placeholder bodies; the search replaces them.

bool TnrwPreview::Locate(Integer, const QString&) {
    return false;
}
void TnrwPreview::LocateNext() {}
void TnrwPreview::LocatePrior() {}
bool TnrwPreview::LocateFromShownPage(const QString&) {
    return false;
}
void TnrwPreview::FormKeyDown(TObject*, Word&, TShiftState) {}
void TnrwPreview::CopyBandLine() {}
