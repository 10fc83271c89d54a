#pragma once
// Call stacks as text for logs: one line per frame, nine blanks and the frame's function with its
// source file and line when the build carries debug information, lines joined by CR LF.
// Every Exception records the stack where it was created, for PegarPilhaExcecao.
#include <QString>
#include <cstddef>
#include <vector>

class Exception;

namespace nUtil {

// The current call stack, from this routine's frame outwards.
QString PegarPilhaChamadas();
// The stack recorded when the exception being handled on this thread was created. Outside a
// handler, or for an exception that is no Exception, the first line is
// "         Não tem Stack de Except" and the current stack follows.
QString PegarPilhaExcecao();

// Return addresses of a call stack: cheap to take, resolved to text only when needed.
using TPilhaEnderecos = std::vector<const void*>;
// The current stack without the caller's innermost APular frames (0: from the caller's frame).
TPilhaEnderecos CapturarPilha(std::size_t APular = 0);
// The text of a captured stack, in the form of PegarPilhaChamadas.
QString PilhaParaTexto(const TPilhaEnderecos& APilha);

// The stack recorded when E was created (empty when none was recorded).
TPilhaEnderecos PilhaDaExcecao(const Exception& E);

// Whether every Exception records its creation stack: on from the start of the program; off,
// PegarPilhaExcecao finds no stack for exceptions created meanwhile.
void LigarPilhaExcecao(bool ALigar);

}  // namespace nUtil
