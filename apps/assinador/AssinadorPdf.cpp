#include "apps/assinador/AssinadorPdf.h"
