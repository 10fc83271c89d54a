#pragma once
// Picture helpers of the image frame: area-averaging reduction and JPEG writing.
//
//   nUtilImagem::ReduzirJPEG(Copia, 800);   // the longer side becomes 800, saved at quality 80
#include <QString>

#include "platform/rtl/Types.h"

class TBitmap;

namespace nUtilImagem {

// The message for pictures beyond the reduction's limit.
inline constexpr const char* MsgImagemGrande = "Imagem maior que 32767 pixels.";
inline constexpr Integer LadoMaximo = 32767;

// The bitmap as a JPEG of that quality in APasta + AArquivo; false on any failure, nothing shown.
bool SalvarBitmapJPEG(TBitmap* ABitmap, const QString& APasta, const QString& AArquivo, Integer AQualidade);
// The integer part of X.
Word ArredondarAbaixo(float X);
// The integer part, plus 1 when the fraction exceeds 0.0001 (compared at four decimals, so the
// single-precision error of 2.0001 still counts as whole).
Integer ArredondarAcima(float X);
// Fills the already sized target by area averaging the source (the scale of the widths both ways).
// Exception "Imagem maior que 32767 pixels." for a side beyond that.
void ReduzirBitmap(TBitmap* AOrigem, TBitmap* ADestino);
// The JPEG file in place: its longer side made ATamanho (larger enlarges), quality 80. The JPEG
// reader's error for a file that is no JPEG; a failing save leaves the file as it was.
void ReduzirJPEG(const QString& AArquivo, Integer ATamanho);

}  // namespace nUtilImagem
