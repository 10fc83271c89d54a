/*
 * Takes call stacks as raw addresses and resolves them to text only on request. A hook registered
 * during static initialisation supplies the stack stored with an Exception, and PilhaDaExcecao
 * reads it back. PegarPilhaExcecao prints that stack, or the current one under a notice when none
 * was recorded. The skip counts depend on the exact nesting of the calls.
 */
#include "core/nUtil/Pilha.h"

#include <boost/stacktrace.hpp>
#include <exception>
#include <memory>

#include "platform/rtl/Exceptions.h"

namespace nUtil {

namespace {

// Deeper stacks lose their outermost frames.
constexpr std::size_t MaximoQuadros = 128;
QString Recuo() {
    return QStringLiteral("         ");
}

// Runs while an exception is being built, so a failure here gives up the stack rather than
// throwing a second exception.
std::shared_ptr<const void> CapturarPilhaDaExcecao() noexcept {
    try {
        // Leaves out this hook and Exception's constructor.
        return std::make_shared<const TPilhaEnderecos>(CapturarPilha(2));
    } catch (...) {
        return nullptr;
    }
}

// Installed when the program starts, so the first exceptions already carry their stack.
const bool PilhaExcecaoLigada = (Exception::SetCaptureHook(&CapturarPilhaDaExcecao), true);

QString TextoDoQuadro(const void* Endereco) {
    const boost::stacktrace::frame Quadro(Endereco);
    QString Texto = QString::fromStdString(Quadro.name());
    // Without a symbol name, the raw address in hexadecimal still identifies the frame.
    if (Texto.isEmpty())
        Texto = QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(Endereco), 16);
    const std::string Fonte = Quadro.source_file();
    if (!Fonte.empty())
        Texto += QStringLiteral(" (") + QString::fromStdString(Fonte) + u':' +
                 QString::number(Quadro.source_line()) + u')';
    return Texto;
}

}  // namespace

// Must stay a real frame: if it were inlined, the extra 1 skipped would remove a frame of the
// caller.
__attribute__((noinline)) TPilhaEnderecos CapturarPilha(std::size_t APular) {
    // One more frame: this routine's own.
    const boost::stacktrace::stacktrace Pilha(APular + 1, MaximoQuadros);
    TPilhaEnderecos Enderecos;
    Enderecos.reserve(Pilha.size());
    for (const boost::stacktrace::frame& Quadro : Pilha)
        Enderecos.push_back(Quadro.address());
    return Enderecos;
}

QString PilhaParaTexto(const TPilhaEnderecos& APilha) {
    QString Texto;
    for (const void* Endereco : APilha) {
        if (!Texto.isEmpty())
            Texto += QStringLiteral("\r\n");
        Texto += Recuo() + TextoDoQuadro(Endereco);
    }
    return Texto;
}

__attribute__((noinline)) QString PegarPilhaChamadas() {
    return PilhaParaTexto(CapturarPilha());
}

TPilhaEnderecos PilhaDaExcecao(const Exception& E) {
    if (const std::shared_ptr<const void>& Dados = E.CaptureData())
        return *std::static_pointer_cast<const TPilhaEnderecos>(Dados);
    return {};
}

__attribute__((noinline)) QString PegarPilhaExcecao() {
    TPilhaEnderecos Pilha;
    if (const std::exception_ptr Atual = std::current_exception()) {
        // An exception_ptr gives no direct access to its object, so it is thrown again to be
        // caught by type.
        try {
            std::rethrow_exception(Atual);
        } catch (const Exception& E) {
            Pilha = PilhaDaExcecao(E);
        } catch (...) {
        }
    }
    if (!Pilha.empty())
        return PilhaParaTexto(Pilha);
    QString Texto = Recuo() + QStringLiteral("Não tem Stack de Except");
    const QString Corrente = PilhaParaTexto(CapturarPilha());
    if (!Corrente.isEmpty())
        Texto += QStringLiteral("\r\n") + Corrente;
    return Texto;
}

void LigarPilhaExcecao(bool ALigar) {
    (void)PilhaExcecaoLigada;
    Exception::SetCaptureHook(ALigar ? &CapturarPilhaDaExcecao : nullptr);
}

}  // namespace nUtil
