#include "platform/pdf/PdfDoc.h"
#include "viewer/nrwExport.h"
