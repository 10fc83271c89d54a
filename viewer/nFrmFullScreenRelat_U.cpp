#include "viewer/nrwPreview.h"

// Placeholder body; the full-screen view replaces it.

void TnrwPreview::ShowFullScreen() {}
