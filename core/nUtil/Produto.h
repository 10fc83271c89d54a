#pragma once
// Product and module identity of a program file: first the program-file registry
// (core/nUtil/RegistroProgramas.h), then the file's version information. Version information is
// an ini sidecar beside the file (its name + ".versioninfo", written by the build), whose
// sections are the string blocks ("041604E4": "ProductName", "Modulo", "FileVersion" ...) and
// "FixedFileInfo". Only the block "041604E4" is read.
//
// When a file serves several products ("A;B;C"), the product is narrowed to those with
// "<produto>.Pacotes.ini" beside the file; when more than one is left the user chooses once
// ("ProdutoEscolhido.txt" beside the file remembers the last choice), and the choice holds for
// the rest of the run.
#include <QString>

#include "core/nTipos.h"
#include "platform/rtl/Exceptions.h"

// The product cannot be settled: no product left with its package list, or a choice would be
// needed where nobody can answer.
TARNEX_DECLARE_EXCEPTION(EnEscolhaProduto, Exception)

namespace nUtil {

// The value PegarProduto gives when the name matches no product.
inline constexpr TnProduto npNenhumProduto = TnProduto(255);

// The value of Chave for the program file Arquivo (with its path); empty when unknown.
// "ProductName" and "Modulo" (case ignored) come from the registry when it holds the file.
QString PegarVersionInfoArquivo(const QString& Arquivo, const QString& Chave);
// PegarVersionInfoArquivo for the running program.
QString PegarVersionInfo(const QString& Chave);
// The product of the running program: the switch "Produto" (":" before the value), or else its
// "ProductName"; npNenhumProduto when "np" + that name is no member of TnProduto.
TnProduto PegarProduto();
// The product name as PegarProduto finds it; empty for the base product "Tarnex".
QString PegarNomeProduto();

// The running program's file: the program folder + the executable's file name.
QString ArquivoPrograma();
// Puts another file in place of the running program's (tests); empty restores it.
void DefinirArquivoPrograma(const QString& Arquivo);

// The product chosen in this run; empty until settled.
QString ProdutoEscolhido();
// Forgets the chosen product (the finalisation of the utility unit).
void LimparProdutoEscolhido();
// Forgets the chosen product and the program-file override (tests).
void ReiniciarProduto();

}  // namespace nUtil
