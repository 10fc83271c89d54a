#include "platform/pdf/PdfDoc.h"

#include <hpdf.h>
