#include "viewer/nAssinadorPDF_U.h"
