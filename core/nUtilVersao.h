#pragma once
// Version texts as packed numbers: one byte a part, the first part in the highest byte, so
// packed versions compare as numbers; the version of a program file; and the version file
// "[<prefix>.]Versao.ini" ([Versao] Versao) that records the installed version of a product.
//
//   nUtilVersao::ConverterVersao("2.5.9.27139", 4);   // 0x020509FF: 27139 counts as 255
//   nUtilVersao::FormatarVersao(0x0A020300, 3);      // "10.2.3.X"
//   nUtilVersao::GravarVersaoPrograma("3.2.1.5");    // beside the program, named by its product
#include <QString>

#include "platform/rtl/Types.h"

namespace nUtilVersao {
// The first Partes (clamped to 0..4) dot-separated parts of Versao, the first in bits 24-31,
// missing parts 0. A part that is no number counts as 0, one above 255 as 255 (stored versions
// have parts below 256).
Cardinal ConverterVersao(const QString& Versao, Integer Partes = 4);
// Always four parts, the highest byte first: the first Partes (clamped to 0..4) as numbers,
// the others "X" (0x03020105 with 2: "3.2.X.X").
QString FormatarVersao(Cardinal Numero, Integer Partes = 4);
// The file's version (nUtilArquivoMini::PegarVersaoArquivo), only its first two parts with
// DuasPartes; empty without one.
QString PegarVersaoArquivo(const QString& Arquivo, bool DuasPartes = false);

// The version file's name: "Versao.ini", or Prefixo + ".Versao.ini" ("/", "\" and ".." in the
// prefix made "_", so it names a file of the folder).
QString NomeArquivoVersao(const QString& Prefixo);
// [Versao] Versao of the version file in Pasta; empty when absent. Opening errors are
// nUtilArquivo::AbrirIni's.
QString LerVersaoIni(const QString& Prefixo, const QString& Pasta);
// Writes it, a read-only file made writable first (nUtilArquivo::GravarIni's rules and errors).
void GravarVersaoIni(const QString& Prefixo, const QString& Pasta, const QString& Versao);
// The same with the product's name as prefix (nUtil::PegarNomeProduto: "Versao.ini" for the
// base product).
QString LerVersaoPasta(const QString& Pasta);
void GravarVersaoPasta(const QString& Pasta, const QString& Versao);
// The same in the running program's folder.
QString LerVersaoPrograma();
void GravarVersaoPrograma(const QString& Versao);
}  // namespace nUtilVersao
