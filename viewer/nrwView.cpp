#include "viewer/nrwView.h"

#include "viewer/nrwPreview.h"

// Placeholder bodies; the toolbar replaces them.

TARNEX_IMPLEMENT_CLASS(TnrwPreviewToolbar) {}

TnrwPreviewToolbar::TnrwPreviewToolbar(TComponent* AOwner) : TPanel(AOwner) {}
TnrwPreviewToolbar::~TnrwPreviewToolbar() = default;
void TnrwPreviewToolbar::Loaded() {
    TPanel::Loaded();
}
void TnrwPreviewToolbar::SetPreview(TnrwPreview* Value) {
    fPreview = Value;
}
void TnrwPreviewToolbar::SetTools(bool) {}
void TnrwPreviewToolbar::Print() {}
void TnrwPreviewToolbar::Exportar(Integer) {}
void TnrwPreviewToolbar::edtPageChange(TObject*) {}
void TnrwPreviewToolbar::edtPageExit(TObject*) {}
void TnrwPreviewToolbar::edtLocateChange(TObject*) {}
void TnrwPreviewToolbar::edtLocateEnter(TObject*) {}
void TnrwPreviewToolbar::cmdLocatePriorClick(TObject*) {}
void TnrwPreviewToolbar::cmdLocateNextClick(TObject*) {}
void TnrwPreviewToolbar::TimerTimer(TObject*) {}
void TnrwPreviewToolbar::Notification(TComponent* AComponent, TOperation Operation) {
    TPanel::Notification(AComponent, Operation);
}

void TnrwPreview::UpdateToolbar() {}
